// What one replacement run did, told in its final status.
#pragma once

#include <cstdint>
#include <string>

struct FileResult;

struct RunTally
{
    int Changed = 0;
    std::int64_t Replacements = 0;
    int Links = 0;      // links passed over: never followed
    int Special = 0;    // FIFOs, sockets, devices passed over
    int ZeroBytes = 0;  // files holding a zero byte, left unchanged
    int Moved = 0;      // files replaced or moved since they were listed
    int Failed = 0;     // files that could not be read, written or backed up

    void Add(const FileResult &result);
    // "Done: 3 files changed, 7 replacements." with what was passed over and
    // why; "Stopped: ..." for a run that was stopped.
    std::string Summary(bool stopped) const;
};
