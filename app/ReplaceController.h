// Page "Text Search/Replace": its controls, their notifications and its run.
#pragma once

#include <memory>

class GSearchReplace;
class GTabPage;
class GTabView;
class GView;

class ReplaceController
{
public:
    // owner: the window that parents the page's dialogs.
    explicit ReplaceController(GView *owner);
    // A running replacement stops after the file it is writing; the window
    // does not wait for a slow one, which no longer reaches the page.
    ~ReplaceController();
    ReplaceController(const ReplaceController &) = delete;
    ReplaceController &operator=(const ReplaceController &) = delete;

    // Appends the page to tabs; its controls are made when it is first shown.
    void Build(GTabView *tabs);
    // A notification of one of the page's controls; false for any other control.
    bool OnNotify(GView *ctrl, int flags);

    GTabPage *Page = nullptr;
    std::unique_ptr<GSearchReplace> Worker;  // the last run (replace/)

private:
    void Fill();
    void ChooseFolder();
    void Start();

    GView *owner_;
};
