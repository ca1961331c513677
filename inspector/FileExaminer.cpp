#include "inspector/FileExaminer.h"

#include <atomic>
#include <functional>
#include <utility>

#include "inspector/FileInspection.h"
#include "inspector/GPreview.h"
#include "zul/core/GThread.h"
#include "zul/gui/GUiThread.h"

// Shared with the workers' results: owner is cleared when the examiner goes.
struct FileExaminer::Alive
{
    std::atomic<FileExaminer *> owner;
};

namespace
{
// Reads one file and hands the result over; stopping it drops the result.
// A stream scan stops early when asked to, an image read runs to its end.
class ExamineWorker : public GThread
{
public:
    using Done = std::function<void(std::shared_ptr<FileInspection>)>;
    ExamineWorker(std::string path, Done done) : path_(std::move(path)), done_(std::move(done)) {}
    ~ExamineWorker() override { Terminate(); }

protected:
    int Main() override
    {
        RunInBackground();  // and the scan threads it starts
        auto result = std::make_shared<FileInspection>(InspectFile(path_));
        if (!StopRequested())
            done_(std::move(result));
        return 0;
    }

private:
    const std::string path_;
    const Done done_;
};
}  // namespace

FileExaminer::FileExaminer(GView *textPane, GPreview *preview)
    : textPane_(textPane), preview_(preview), alive_(std::make_shared<Alive>())
{
    alive_->owner = this;
}

FileExaminer::~FileExaminer()
{
    alive_->owner = nullptr;
    Cancel();
}

void FileExaminer::Cancel()
{
    // It stops, or finishes its image, on its own and then deletes itself.
    if (worker_)
        worker_.release()->Abandon();
}

void FileExaminer::Examine(const std::string &path)
{
    Cancel();
    const std::uint64_t examination = ++examination_;
    if (preview_)
        preview_->SetImage(nullptr);
    if (textPane_)
        textPane_->Name("Examining file...");
    worker_ = std::make_unique<ExamineWorker>(
        path, [alive = alive_, examination](std::shared_ptr<FileInspection> result) {
            GUiThread::Post([alive, examination, result] {
                if (FileExaminer *owner = alive->owner)
                    owner->Show(examination, *result);
            });
        });
    if (!worker_->Run(true))
    {
        // No thread to be had: read it here rather than not at all.
        Cancel();
        FileInspection result = InspectFile(path);
        Show(examination, result);
    }
}

void FileExaminer::Show(std::uint64_t examination, FileInspection &result)
{
    if (examination != examination_)
        return;  // a later examination replaced this one
    worker_.reset();  // its body ends right after handing this over
    if (textPane_)
        textPane_->Name(result.Text.c_str());
    if (preview_ && result.Image)
        preview_->SetImage(std::move(result.Image));
}
