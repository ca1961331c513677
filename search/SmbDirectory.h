// A folder listing of a network share (smb:// addresses), for the same walk
// as local folders. Works on the context it is given, on that context's thread.
#pragma once

#include "search/SmbContext.h"
#include "zul/core/VDirectory.h"

class SmbDirectory : public VDirectory
{
public:
    explicit SmbDirectory(SmbContext &context) : context_(context) {}
    ~SmbDirectory() override;

    // spec: a folder's address, optionally followed by "/*" or "/*.*".
    bool FirstEntry(const std::string &spec) override;
    // Shares have no descriptors: the folder is listed by its address.
    bool FirstEntryAt(int, const std::string &, const std::string &path) override { return FirstEntry(path); }
    int TakeFolder() override { return -1; }
    bool NextEntry() override;
    bool EndListing() override;

    const std::string &EntryName() const override { return entry_.Name; }
    bool IsFolder() override { return open_ && entry_.Type == SmbEntry::FOLDER; }
    bool IsLink() override { return false; }
    bool IsFile() override { return open_ && entry_.Type == SmbEntry::FILE; }
    std::optional<FileId> EntryId() override { return std::nullopt; }
    std::int64_t EntrySize() override { return open_ && entry_.Type == SmbEntry::FILE ? entry_.Size : 0; }
    bool IsMountPoint() override { return false; }

private:
    SmbContext &context_;
    SmbEntry entry_;
    bool open_ = false;
};
