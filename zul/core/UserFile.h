// Rewriting a user's file so that no failure (a full disk, a crash, a failed
// write) can leave it cut or half-written. The functions return 0 on success
// and otherwise the system's error number, with the old file as it was.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

// Writes fd, a new file whose name is given too; true when all was written.
using UserFileWriter = std::function<bool(int fd, const std::string &name)>;

enum class UserFileLinks
{
    FOLLOW,  // a symbolic link stays a link: the file it points to is rewritten
    REPLACE  // a symbolic link is replaced by the new file
};

// Writes the new content to a new file in the same folder, flushes it and
// renames it over path. The new file takes the old one's permissions, and its
// owner and group where the system allows.
int WriteUserFile(const std::string &path, const UserFileWriter &write,
                  UserFileLinks links = UserFileLinks::FOLLOW);
int WriteUserFile(const std::string &path, std::string_view content,
                  UserFileLinks links = UserFileLinks::FOLLOW);
// The same for a copy of another file (a backup): the new file takes the
// owner, group and permissions that like describes, so that the copy is never
// open to more people than the file it copies.
int WriteUserFileLike(const std::string &path, std::string_view content, const struct stat &like,
                      UserFileLinks links);

// For a file that must keep its identity (one with several hard links):
// oldContent, the file's present content, is first copied to a flushed file
// beside it; then newContent is written in place and flushed, and the copy
// removed. Should the file be left damaged all the same, keptCopy names the
// copy that holds its old content; otherwise it is cleared. Links are followed.
int WriteUserFileInPlace(const std::string &path, std::string_view oldContent,
                         std::string_view newContent, std::string &keptCopy);
