// The one way the program opens user files and folders. Its rules:
// - only regular files are opened as files: a FIFO, socket or device named
//   like a file is refused at once, never waited on;
// - inside a folder tree, every step is taken relative to the folder's
//   descriptor and never through a symbolic link, so a folder swapped for a
//   link during a run leads nowhere;
// - a file is identified by device and inode, so that a caller can check it
//   is still the file it listed;
// - new files are private (0600) from their creation.
// Functions return a descriptor, or -1 with errno set; EINVAL means "not a
// regular file" (or not a folder), ELOOP "a link where none is followed".
#pragma once

#include <sys/stat.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Owns one descriptor and closes it.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.Release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

struct FileId
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    static FileId Of(const struct stat &info) { return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)}; }
    auto operator<=>(const FileId &) const = default;
};

// An existing regular file at a path the user named (links in it are
// followed, as the user may mean them); flags: O_RDONLY, O_WRONLY or O_RDWR,
// plus O_NONBLOCK to leave the descriptor as it was opened (reads of a
// regular file do not block on it anyway: a mere peek saves two calls).
// info, when given, receives the file's status.
int OpenRegularFile(const std::string &path, int flags, struct stat *info = nullptr);
// The regular file name in folder, never through a link.
int OpenRegularAt(int folder, const std::string &name, int flags, struct stat *info = nullptr);

// A folder the user named (links followed), for walking below it.
int OpenFolder(const std::string &path);
// The sub-folder name of folder, never through a link.
int OpenFolderAt(int folder, const std::string &name);
// The folder relative (parts separated by '/', empty for root itself) below
// root, one part at a time, never through a link.
int OpenFolderBelow(int root, std::string_view relative);

// A new, empty, private (0600) file in folder under a hidden name no other
// writer uses, which is returned in name. Its owner may widen it later.
int CreatePrivateAt(int folder, std::string &name);

// The folder part and the last part of a path ("/a/b" -> "/a", "b";
// "b" -> ".", "b"; "/b" -> "/", "b").
std::string FolderOfPath(const std::string &path);
std::string NameOfPath(const std::string &path);
// folder ending in one '/' it may already have ("" -> "/"), for names to go after.
std::string WithSlash(std::string folder);
// The path of name in folder; in an empty folder, name itself.
std::string PathInFolder(const std::string &folder, std::string_view name);

// Reads size bytes of fd from offset at into out, fewer only at the file's
// end; got: the bytes read, also on failure. False with errno set on failure.
bool ReadAll(int fd, void *out, std::size_t size, off_t at, std::size_t &got);
// Writes all of content to fd at offset at; false with errno set otherwise
// (ENOSPC when the device took nothing).
bool WriteAll(int fd, std::string_view content, off_t at);
