// Handing files, folders, links and programs to the desktop. Nothing here
// goes through a shell.
#pragma once

#include <string>

// With empty args: opens file (a path, folder or address such as http:, mailto:)
// with the desktop's default handler. With args: starts file as a program with
// the arguments (split at spaces, quotes group) in folder dir. True when
// started.
bool ZulExecute(const char *file, const char *args = "", const char *dir = ".");

// The command of the desktop program for a type, with %1 where the item goes;
// "application/email" gives the mail composer when one is installed. False
// when there is none.
bool ZulGetAppForMimeType(const char *mimeType, std::string &command);

// The platform, as the original platform's codes: 2 (NT family) with major
// version 5, meaning a system whose pointing hand cursor exists.
inline constexpr int ZUL_OS_NT = 2;
int ZulGetOs(int *majorVersion = nullptr);
