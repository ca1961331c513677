// Rewriting a user's file so that no failure (a full disk, a crash, a failed
// write) can leave it cut or half-written, and no other user can read the new
// content on the way: the new file is private from its creation and takes the
// old file's owner and permissions before anything is written to it. The
// functions return 0 on success and otherwise the system's error number, with
// the old file as it was. ESTALE: the file is no longer the one expected.
#pragma once

#include "zul/core/FileAccess.h"

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

// Writes fd, the new file; true when all was written.
using UserFileWriter = std::function<bool(int fd)>;

// Writes the new content to a new file in folder, flushes it and renames it
// over name, which is never followed: a link there is replaced. The new file
// takes like's owner, group and permissions when given (a backup is never
// open to more people than the file it copies), else those of the old file.
// With expected, name must still be that file just before the rename.
int WriteUserFileAt(int folder, const std::string &name, const UserFileWriter &write,
                    const struct stat *like = nullptr, const FileId *expected = nullptr);
int WriteUserFileAt(int folder, const std::string &name, std::string_view content,
                    const struct stat *like = nullptr, const FileId *expected = nullptr);

// For a file the user named (the settings file): a link at path stays a link
// and the file it points to is rewritten.
int WriteUserFile(const std::string &path, const UserFileWriter &write);

// For a file that must keep its identity (one with several hard links), open
// as fd: oldContent, its present content, is first copied to a flushed private
// file in folder; then newContent is written in place and flushed, and the
// copy removed. Should the file be left damaged all the same, keptCopy names
// the copy (in folder) that holds its old content; otherwise it is cleared.
int WriteUserFileInPlace(int folder, int fd, std::string_view oldContent, std::string_view newContent,
                         std::string &keptCopy);

// Writes all of content to fd at offset at; false with errno set otherwise
// (ENOSPC when the device took nothing).
bool WriteAll(int fd, std::string_view content, off_t at);
