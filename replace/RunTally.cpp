/*
 * Sorts the results of a run into counters and words the totals as one status line. Add is called
 * with one file's result at a time; Summary reads the counters without changing them and joins the
 * nonzero ones through AddPart.
 */
#include "replace/RunTally.h"

#include "replace/FileReplacer.h"

namespace
{

// "1 link", "2 links"
std::string Count(std::int64_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void AddPart(std::string &parts, int n, const char *one, const char *many)
{
    if (n == 0)
        return;
    // An empty parts marks the first entry, which opens the list; later ones follow a comma. Two
    // links and one failure give " Passed over: 2 links, 1 file that could not be changed".
    parts += parts.empty() ? " Passed over: " : ", ";
    parts += Count(n, one, many);
}

}  // namespace

void RunTally::Add(const FileResult &result)
{
    switch (result.Outcome)
    {
    case FileOutcome::REPLACED:
        Changed++;
        Replacements += result.Count;
        break;
    case FileOutcome::ZERO_BYTE: ZeroBytes++; break;
    case FileOutcome::LINK: Links++; break;
    case FileOutcome::SPECIAL: Special++; break;
    case FileOutcome::CHANGED: Moved++; break;
    case FileOutcome::CANNOT_OPEN:
    case FileOutcome::CANNOT_READ:
    case FileOutcome::BACKUP_FAILED:
    case FileOutcome::WRITE_FAILED: Failed++; break;
    // Neither outcome is counted, so such files do not show in the summary.
    case FileOutcome::UNCHANGED:
    case FileOutcome::SEEN: break;
    }
}

std::string RunTally::Summary(bool stopped) const
{
    std::string text = std::string(stopped ? "Stopped: " : "Done: ") +
                       Count(Changed, "file changed, ", "files changed, ") +
                       Count(Replacements, "replacement.", "replacements.");
    std::string passed;
    AddPart(passed, Links, "link", "links");
    AddPart(passed, Special, "special file", "special files");
    AddPart(passed, ZeroBytes, "file holding a zero byte", "files holding a zero byte");
    AddPart(passed, Moved, "file changed during the run", "files changed during the run");
    AddPart(passed, Failed, "file that could not be changed", "files that could not be changed");
    // The text already ends with a period, so another is added only after a list.
    return passed.empty() ? text : text + passed + ".";
}
