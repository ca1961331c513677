// Examines dropped files on page "View": the text pane shows what a file is
// and the preview pane its image, if it has one. The file is read on a worker
// thread, so the window stays responsive however large it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class GPreview;
class GThread;
class GView;
struct FileInspection;

class FileExaminer
{
public:
    // Either pane may be none. The panes must outlive the examiner.
    FileExaminer(GView *textPane, GPreview *preview);
    // Cancels the running examination without waiting for it.
    ~FileExaminer();
    FileExaminer(const FileExaminer &) = delete;
    FileExaminer &operator=(const FileExaminer &) = delete;

    // Clears the preview, shows "Examining file..." and starts reading the
    // file (InspectFile) on a worker; returns at once. A running examination
    // is cancelled and its result dropped: only the latest is shown. Runs on
    // the user interface thread.
    void Examine(const std::string &path);

    // True from Examine until its result is shown.
    bool Busy() const { return worker_ != nullptr; }

private:
    struct Alive;
    void Cancel();
    void Show(std::uint64_t examination, FileInspection &result);

    GView *textPane_;
    GPreview *preview_;
    std::shared_ptr<Alive> alive_;  // lets a late result see that the examiner is gone
    std::uint64_t examination_ = 0;  // the number of the latest examination
    std::unique_ptr<GThread> worker_;  // the running examination
};
