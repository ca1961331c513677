// The worker of page "Text Search/Replace": reads its parameters from the
// page once, finds the files below the folder that match the masks and
// replaces the text in each, showing its progress in the page's status label.
#pragma once

#include "replace/RunTally.h"
#include "zul/core/GThread.h"

#include <atomic>
#include <mutex>
#include <string>

class GView;
struct FileResult;
struct ListedFile;

class GSearchReplace final : public GThread
{
public:
    // Starts the run at once. The starter owns the worker and disables the
    // start button before; the run enables it again when it ends. Deleting the
    // worker asks it to stop after the current file and waits for it; an
    // owner that is going releases it instead (GThread::Release), and the run
    // then finishes its file on its own.
    explicit GSearchReplace(GView *page);
    ~GSearchReplace() override;

    // The user's stop: the run ends after the batch of files it is writing and says so.
    // Unlike a stop of the thread, the run still shows its end on the page.
    void StopAfterFile() { userStop_.store(true); }

    // The start button's texts: while a run goes on, the button stops it.
    static constexpr const char *StartLabel = "S&tart";
    static constexpr const char *StopLabel = "S&top";

    // How long a going owner waits for the run to stop.
    static constexpr int StopWaitMs = 50;
    // For the end of the process, once every run was asked to stop: waits
    // until none is writing files, however long that takes, so that no file
    // is left half written. A run asked to stop starts no other file and
    // puts in place those it has written.
    static void WaitForWrites();

    // Copies of the page's controls, taken when the run starts.
    GView *Page;
    std::string Find;
    std::string Replace;
    bool WholeWords = false;
    bool MatchCase = false;
    std::string Folder;
    std::string Masks;
    bool MakeBackups = false;
    std::string BackupExt;

protected:
    int Main() override;
    void DropOwner() override;

private:
    // False when the page was dropped before the run could read it.
    bool ReadParameters();
    void Status(const std::string &text);
    void Message(const std::string &text);
    // Tells what became of one file; false ends the run.
    bool FileDone(const ListedFile &file, const FileResult &result);
    // Asks whether to go on after a file that was passed over.
    bool KeepGoing(const char *format, const std::string &path);
    // Says why a file could not be written; the run then ends.
    void WriteFailed(const std::string &path, const FileResult &result);
    // Shows status, and the start button ready for the next run.
    void Finish(const std::string &status);
    // Runs use(page) while holding the page; false, without running it, once
    // the page was dropped.
    template <class Use>
    bool WithPage(Use use)
    {
        std::lock_guard lock(pageMutex_);
        if (!Page)
            return false;
        use(*Page);
        return true;
    }

    // Asked to end, by the user or by the owner.
    bool Ending() const { return userStop_.load() || StopRequested(); }

    RunTally tally_;
    std::atomic<bool> userStop_{false};
    std::mutex pageMutex_;  // held while the page is used; Page is null once dropped
};
