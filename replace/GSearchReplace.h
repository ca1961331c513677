// The worker of page "Text Search/Replace": takes copies of its parameters
// from the page when it is made, finds the files below the folder that match
// the masks and replaces the text in each. It never touches the page: its
// progress, its end and its questions to the user are messages of its run
// (GRun), carried out on the user interface thread; the progress coalesces,
// so the run never waits for the window between files.
#pragma once

#include "replace/RunTally.h"
#include "zul/core/GThread.h"
#include "zul/gui/GRun.h"

#include <atomic>
#include <memory>
#include <string>

class GView;
struct FileResult;
struct ListedFile;

class GSearchReplace final : public GThread
{
public:
    // Reads the page's controls and starts the run at once, on the user
    // interface thread. The starter owns the worker and disables the start
    // button before; the run enables it again when it ends. Deleting the
    // worker ends its run, asks it to stop after the current file and waits
    // for it; an owner that is going releases it instead (Release), and the
    // run then finishes its file on its own.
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
    // For an owner that is going: nothing of the run reaches the page any
    // more, and the run is left to finish its file on its own.
    static void Release(std::unique_ptr<GSearchReplace> worker);
    // For the end of the process, once every run was asked to stop: waits
    // until none is writing files, however long that takes, so that no file
    // is left half written. A run asked to stop starts no other file and
    // puts in place those it has written.
    static void WaitForWrites();

    // Copies of the page's controls, taken when the run starts.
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

private:
    void ReadParameters(GView &page);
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
    // Shows a message box on the page and waits until the user closes it;
    // IDNO when the run was stopped or ended first.
    template <class... Args>
    int Ask(int type, const char *format, const Args &...args);

    // Asked to end, by the user or by the owner.
    bool Ending() const { return userStop_.load() || StopRequested(); }

    RunTally tally_;
    std::atomic<bool> userStop_{false};
    GView *page_;  // used only by messages of run_, on the user interface thread
    GRun run_;
    GRunBatch<std::string> progress_;  // the status label's text
};
