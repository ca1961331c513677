// A folder listing of a network share (smb:// addresses), for the same walk
// as local folders. Works on the context it is given, on that context's thread.
#pragma once

#include <functional>

#include "search/SmbContext.h"
#include "zul/core/VDirectory.h"

class SmbDirectory : public VDirectory
{
public:
    explicit SmbDirectory(SmbContext &context) : context_(context) {}
    ~SmbDirectory() override;

    // Told of a folder that cannot be listed or whose listing broke off,
    // with its address and an errno value.
    std::function<void(const std::string &url, int error)> OnError;
    // Asked when the server refused the login for a folder: true when there
    // is a new login to try.
    std::function<bool(const std::string &url)> NewLogin;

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
    // The share and the server's id of the folder, asked of the server (one
    // round trip): not every server lists a folder's "." entry.
    std::optional<FolderKey> FolderId() override;

private:
    void Failed();

    SmbContext &context_;
    std::string address_;  // of the folder being listed
    SmbEntry entry_;
    bool open_ = false;
};
