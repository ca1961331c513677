// Stream examination: the examiners tried, in order, on a file that no image
// filter could read. Window-free; the inspector shows what they return.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// The file is read in chunks of this many bytes (512 KiB and 4): the kernel's
// copy of a chunk and the search of it then stay within a processor's level-2
// cache, which on recent processors is 1 MiB.
inline constexpr std::size_t STREAM_CHUNK_SIZE = 524292;

// Scans the whole file at path for MP3 audio frames and MPEG-1/2 video start
// codes. Returns the text describing the stream, ready for the text pane:
//   "Type: MP3 stream\nBit Rate: ...", or "Type: MPEG 1 stream\nSize: ..." (or 2);
// nothing when the file is neither, is not a regular file, or cannot be opened
// or read.
// Reads the whole file on a few worker threads and waits for them; safe to
// call from any thread. On a GThread asked to stop it gives up between chunks
// and returns nothing.
std::optional<std::string> ExamineStream(const std::string &path);

// ExamineStream reading chunks of chunkSize bytes (more than the scanner's
// look-ahead) on `workers` threads, or on the caller's alone with none.
std::optional<std::string> ExamineStreamIn(const std::string &path, std::size_t chunkSize,
                                           std::size_t workers);

// A stream examiner: the description of the file at path, or nothing when it
// does not recognise the file.
using StreamExaminer = std::optional<std::string> (*)(const std::string &path);

// Tried in order until one recognises the file.
inline constexpr std::array<StreamExaminer, 1> StreamExaminers = {&ExamineStream};
