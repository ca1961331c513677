// Page "Thumbs": the thumbnail view of a folder.
#pragma once

#include <string>

class GTabPage;
class GTabView;
class GThumbView;
class ObjProperties;

class ThumbsController
{
public:
    // settings: the window's settings, which the view keeps its own keys in;
    // they outlive the controller.
    explicit ThumbsController(ObjProperties &settings);

    // Appends the page to tabs; its view is made when it is first shown.
    void Build(GTabView *tabs);
    // Shows the thumbnails of a folder; nothing before the page was shown.
    void ShowFolder(const std::string &folder);

    GTabPage *Page = nullptr;
    GThumbView *View = nullptr;

private:
    void Fill();

    ObjProperties &settings_;
};
