// Page "View": the text and image panes that show what a file is.
#pragma once

#include <memory>
#include <string>

class FileExaminer;
class GPreview;
class GSplitter;
class GTabPage;
class GTabView;
class GTextView;

class InspectorController
{
public:
    InspectorController();
    // A running examination must not show its result in panes that are going.
    ~InspectorController();
    InspectorController(const InspectorController &) = delete;
    InspectorController &operator=(const InspectorController &) = delete;

    // Appends the page to tabs; its panes are made when it is first shown.
    void Build(GTabView *tabs);
    // Examines a file and shows what it is; returns at once, the file is read
    // on a worker. Nothing happens before the page was shown.
    void Examine(const std::string &name);

    GTabPage *Page = nullptr;
    GSplitter *Splitter = nullptr;
    GTextView *TextView = nullptr;  // the text pane, control 102
    GPreview *Preview = nullptr;    // the image pane
    std::unique_ptr<FileExaminer> Examiner;  // reads dropped files into the two panes

private:
    void Fill();
};
