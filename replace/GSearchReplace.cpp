/*
 * Runs one search and replace on a worker thread, with all dealings with the page sent as messages
 * through run_. The constructor copies the controls before the thread starts; Main then lists the
 * files and hands them to ReplaceInBatches, whose hooks lead back here for progress, results and
 * stopping. Results add up in tally_, whose summary becomes the closing status. A count of writing
 * runs, shared by the whole process, lets WaitForWrites block until it drops to zero.
 */
#include "replace/GSearchReplace.h"

#include "replace/FileReplacer.h"
#include "replace/ReplaceFiles.h"
#include "replace/ReplaceInBatches.h"
#include "replace/RunTally.h"

#include "zul/core/TokenParser.h"
#include "zul/core/ZulString.h"
#include "zul/gui/GView.h"
#include "zul/gui/ResourceIds.h"
#include "zul/gui/ZulMsg.h"

#include <condition_variable>
#include <vector>

namespace
{

const char *const Title = "Text Search/Replace";

// The files runs are writing, so that the end of the process can wait for them.
struct FileWrites
{
    std::mutex mutex;
    std::condition_variable ended;
    int active = 0;
} writes;

// Holds a place for writing files, unless the run was asked to stop:
// taken under the lock, so that a wait for the writes that starts after the
// stop was asked sees every file that is still to be finished.
class WriteSlot
{
public:
    explicit WriteSlot(const GThread &run)
    {
        // Checking for a stop and raising the count are one step under the lock. Apart,
        // WaitForWrites could see zero and return between them, just before this run begins to
        // write.
        std::lock_guard lock(writes.mutex);
        held_ = !run.StopRequested();
        writes.active += held_;
    }
    ~WriteSlot()
    {
        // A refused slot never raised the count, so it must not lower it.
        if (!held_)
            return;
        std::lock_guard lock(writes.mutex);
        --writes.active;
        writes.ended.notify_all();
    }
    explicit operator bool() const { return held_; }

private:
    bool held_;
};

// index is the number of files before the current one: 50 of 200 gives 25%, and 2 of 3 rounds down
// to 66%. count must not be zero; Main returns early on an empty list.
std::string Progress(std::size_t index, std::size_t count)
{
    return std::to_string(index) + " of " + std::to_string(count) + " (" +
           std::to_string(index * 100 / count) + "%)";
}

}  // namespace

GSearchReplace::GSearchReplace(GView *page)
    : page_(page), progress_(run_, [page](std::vector<std::string> &&texts) {
          if (page && !texts.empty())
              page->SetCtrlName(IDC_REPLACE_STATUS, texts.back().c_str());
      })
{
    if (page)
        ReadParameters(*page);
    // Comes last, since the new thread reads the fields filled above without a lock.
    Run(true);
}

void GSearchReplace::Release(std::unique_ptr<GSearchReplace> worker)
{
    if (worker)
        worker->run_.End();
    GThread::Release(std::move(worker), StopWaitMs);
}

void GSearchReplace::WaitForWrites()
{
    // Stops must have been asked before: a run not yet stopped could still take a slot after this
    // returns.
    std::unique_lock lock(writes.mutex);
    writes.ended.wait(lock, [] { return writes.active == 0; });
}

GSearchReplace::~GSearchReplace()
{
    // Ending the run first releases a worker that waits in Ask for an answer. The thread must then
    // be finished here, while the members Main uses still exist.
    run_.End();
    Terminate();
}

int GSearchReplace::Main()
{
    Status("Initializing...");
    if (!page_)
        return 0;
    TokenParser tokens(Masks, " ,;");
    std::vector<std::string> masks;
    for (int i = 0; i < tokens.Length(); ++i)
        masks.push_back(tokens[i]);
    // From here on every return passes through Finish, which makes the start button usable again.
    if (!ValidStr(Find) || !ValidStr(Replace) || !ValidStr(Folder) || masks.empty())
    {
        Message("Please fill out all the parameters for the search/replace.");
        Finish("Idle");
        return 0;
    }

    Status("Searching for files...");
    FileListing listing = ListFilesToReplace(Folder, masks, [this] { return Ending(); });
    tally_.Links = listing.Links;
    tally_.Special = listing.Special;
    if (!listing.Listed || listing.Files.empty())
    {
        // A stopped walk can leave the list empty although files would match, so the message is
        // kept for runs nobody stopped.
        if (!Ending())
            Message("No files matched the criteria.");
        Finish(tally_.Summary(Ending()));
        return 0;
    }
    UniqueFd root(OpenFolder(Folder));
    // The options are filled by position: swapping the two flags would compile and silently change
    // the search.
    FileReplacer replacer({Find, Replace, WholeWords, MatchCase}, MakeBackups, BackupExt);
    const std::vector<ListedFile> &files = listing.Files;
    // Held over the batches: a stop ends the run after the batch being written.
    if (const WriteSlot slot(*this); slot)
    {
        // A user's stop does not refuse the slot; hooks.Ending then ends the run before its first
        // file.
        BatchHooks hooks;
        hooks.Ending = [this] { return Ending(); };
        hooks.Starting = [&](std::size_t i) { Status(Progress(i, files.size())); };
        hooks.Done = [this](const ListedFile &file, const FileResult &result) { return FileDone(file, result); };
        ReplaceInBatches(replacer, root.Get(), files, hooks);
    }
    Finish(tally_.Summary(Ending()));
    return 0;
}

void GSearchReplace::ReadParameters(GView &page)
{
    Find = page.GetCtrlName(IDC_REPLACE_FIND).value_or("");
    Replace = page.GetCtrlName(IDC_REPLACE_WITH).value_or("");
    WholeWords = page.GetCtrlValue(IDC_REPLACE_WHOLE_WORDS) != 0;
    MatchCase = page.GetCtrlValue(IDC_REPLACE_MATCH_CASE) != 0;
    Folder = page.GetCtrlName(IDC_REPLACE_FOLDER).value_or("");
    Masks = page.GetCtrlName(IDC_REPLACE_MASKS).value_or("");
    MakeBackups = page.GetCtrlValue(IDC_REPLACE_BACKUP) != 0;
    BackupExt = page.GetCtrlName(IDC_REPLACE_BACKUP_EXT).value_or("");
}

void GSearchReplace::Status(const std::string &text)
{
    progress_.Set(text);
}

// Each argument must be a std::string, as c_str() is called on the copies. format is kept as a
// bare pointer and has to outlive the question, as a literal does.
template <class... Args>
int GSearchReplace::Ask(int type, const char *format, const Args &...args)
{
    // The texts are copied into the question: it may run after this returns.
    std::optional<int> answer = run_.Ask<int>(StopToken(), [page = page_, type, format, args...] {
        return ZulMsg(page, format, Title, type, args.c_str()...);
    });
    return answer.value_or(IDNO);
}

void GSearchReplace::Message(const std::string &text)
{
    // Passed as an argument so that a percent sign in text is not taken for a format.
    Ask(MB_OK, "%s", text);
}

bool GSearchReplace::FileDone(const ListedFile &file, const FileResult &result)
{
    // Counted before any question, so a file that ends the run is in the summary too.
    tally_.Add(result);
    switch (result.Outcome)
    {
    case FileOutcome::CANNOT_OPEN:
        return KeepGoing("Couldn't open '%s' with read/write access. Keep going?", file.Path);
    case FileOutcome::CANNOT_READ:
        return KeepGoing("Error reading '%s' into memory.\nFile was not processed. Keep going?", file.Path);
    case FileOutcome::BACKUP_FAILED:
        return KeepGoing("Couldn't write the backup '%s'. Keep going?", result.Backup);
    case FileOutcome::WRITE_FAILED:
        WriteFailed(file.Path, result);
        return false;
    default:
        return true;
    }
}

bool GSearchReplace::KeepGoing(const char *format, const std::string &path)
{
    // A stop while the box is open yields IDNO, which also ends the run.
    return Ask(MB_YESNO, format, path) == IDYES;
}

void GSearchReplace::WriteFailed(const std::string &path, const FileResult &result)
{
    const std::string reason = ErrorText(result.Error);
    if (result.KeptCopy.empty())
        Ask(MB_OK, "Couldn't write '%s': %s.\nThe file is unchanged.", path, reason);
    else
        Ask(MB_OK, "Couldn't write '%s': %s.\nIts old content is kept in '%s'.", path, reason, result.KeptCopy);
}

void GSearchReplace::Finish(const std::string &status)
{
    // page and status are captured by value, because the message may run after this call has
    // returned.
    run_.Post([page = page_, status] {
        page->SetCtrlName(IDC_REPLACE_STATUS, status.c_str());
        page->SetCtrlName(IDC_REPLACE_START, StartLabel);
        page->SetCtrlEnabled(IDC_REPLACE_START, true);
    });
}
