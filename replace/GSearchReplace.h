// The worker of page "Text Search/Replace": reads its parameters from the
// page once, finds the files below the folder that match the masks and
// replaces the text in each, showing its progress in the page's status label.
#pragma once

#include "zul/core/GThread.h"

#include <string>

class FileReplacer;
class GView;
struct FileResult;

class GSearchReplace final : public GThread
{
public:
    // Starts the run at once. The starter owns the worker and disables the
    // start button before; the run enables it again when it ends. Deleting the
    // worker asks it to stop after the current file and waits for it.
    explicit GSearchReplace(GView *page);
    ~GSearchReplace() override;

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

private:
    void ReadParameters();
    void Status(const std::string &text);
    // Processes one file; false ends the run.
    bool ProcessFile(FileReplacer &replacer, const std::string &path);
    // Asks whether to go on after a file that was passed over.
    bool KeepGoing(const char *format, const std::string &path);
    // Says why a file could not be written; the run then ends.
    void WriteFailed(const std::string &path, const FileResult &result);
    void Finish();

    int zeroByteFiles_ = 0;
};
