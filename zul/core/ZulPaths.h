// Paths and sizes of files.
#pragma once

#include <cstdint>
#include <string>

// The folder that holds the running program, without a trailing slash;
// empty if it cannot be found.
std::string ZulGetExePath();

// The size of the file at path in bytes (of a link: its target), or -1 when
// there is no such file or it is a folder.
std::int64_t FileSize(const std::string &path);

// A short readable size in binary units: "512 bytes", "1.5 KB", "12 MB",
// "3.2 GB". One decimal below 10 units, none from 10 on.
std::string FormatSize(std::int64_t size);

// The file:// address of a local path, a relative one taken from the current
// folder, written as the desktop's libraries write it: every byte but letters,
// digits and -._~!$&'()*+,/:=@ percent-encoded, so that a name that is not
// valid UTF-8 reaches the desktop as it is and the desktop's shared
// thumbnail cache (which names entries by the address) finds the same file.
// The path is not otherwise changed: ".." after a link stays for the system
// to resolve.
std::string FileUrl(const std::string &path);
