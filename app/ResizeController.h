// Page "Resize": choosing a file, showing its length in a unit and setting it.
#pragma once

#include <cstdint>

class GTabPage;
class GTabView;
class GView;

class ResizeController
{
public:
    // owner: the window that parents the page's dialogs and message boxes.
    explicit ResizeController(GView *owner);

    // Appends the page to tabs; its controls are made when it is first shown.
    void Build(GTabView *tabs);
    // A notification of one of the page's controls; false for any other control.
    bool OnNotify(GView *ctrl, int flags);

    GTabPage *Page = nullptr;
    std::int64_t FileLength = -1;  // length of the file named on the page, -1 for none

private:
    void Fill();
    void ChooseFile();
    // FileLength read again from the path in the file field (-1 for no file).
    std::int64_t ReadFileLength();
    // The named file's length in its largest unit; nothing for no file.
    void ShowNamedFile();
    // The named file's length in the chosen unit.
    void ShowFileLength();
    void SetFileSize();

    GView *owner_;
};
