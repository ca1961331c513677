// Replacing every occurrence of one text by another in a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "zul/core/ZulString.h"

struct ReplaceOptions
{
    std::string Find;     // never empty
    std::string Replace;
    bool WholeWords = false;  // only occurrences with no word character on either side
    bool MatchCase = false;   // else ASCII letters match in either case
};

// Letters, digits, '_' and every byte of 0x80 and above (a part of a UTF-8
// character), so that a replacement never splits a word.
inline bool IsWordByte(unsigned char c)
{
    return IsAsciiAlnum(char(c)) || c == '_' || c >= 0x80;
}

// Finds the occurrences left to right, never overlapping; the inserted text
// is not searched again. When there is at least one, appends the new text to
// out. Returns the number of replacements, or -1 (out then undefined) when the
// new text would grow beyond limit bytes.
std::int64_t ReplaceAll(std::string_view text, const ReplaceOptions &options, std::string &out,
                        std::size_t limit = std::numeric_limits<std::size_t>::max());

// ReplaceAll for a text that comes in chunks (a file read piece by piece),
// with the same result, occurrences across chunk borders included. Between
// chunks it keeps only the last few bytes, so memory stays bounded whatever
// the size of the text. Driven from a loop:
//
//   StreamReplacer replacer(options);
//   std::string out;
//   while (reading a chunk) {
//       if (replacer.Feed(chunk, out) == StreamReplacer::Step::ZERO_BYTE)
//           leave the file alone (binary, UTF-16): stop;
//       write out; out.clear();
//   }
//   replacer.Finish(out); write out;  // replacer.Count() replacements
//
// ReplaceStream below is that loop over a file descriptor.
class StreamReplacer
{
public:
    enum class Step
    {
        GOING,
        ZERO_BYTE  // the chunk holds a zero byte: nothing of it was taken, nor will more be
    };

    explicit StreamReplacer(ReplaceOptions options);

    // Takes the next chunk and appends to out the new text that is final so
    // far: the text up to near the chunk's end, each occurrence replaced.
    Step Feed(std::string_view chunk, std::string &out);
    // The text has ended: appends the rest of the new text.
    void Finish(std::string &out);
    // The replacements in the new text handed out so far.
    std::int64_t Count() const { return count_; }

private:
    // Hands out what is decided of held_; at the end of the text, all of it.
    void Pass(bool end, std::string &out);
    // Replaces the occurrences in held_ that start at from or later, before stop.
    // Returns where the search stopped; held_ is in out up to copied.
    std::size_t ReplaceBefore(std::size_t from, std::size_t stop, std::size_t &copied, std::string &out);

    ReplaceOptions options_;
    std::string held_;      // the text not yet handed out, after one byte of context when context_
    bool context_ = false;  // held_ starts with the byte before it, for whole words
    bool zeroByte_ = false;
    std::int64_t count_ = 0;
};

struct StreamResult
{
    std::int64_t Count = 0;
    bool ZeroByte = false;  // the text holds a zero byte
    int Error = 0;          // the system's error number of a failed read, or the sink's
};

// Takes each piece of the new text in turn (one may be empty). False stops
// the stream, with errno set (a failed write) or else as ECANCELED (a run
// that is stopping).
using TextSink = std::function<bool(std::string_view text)>;

// The size of the chunks ReplaceStream reads.
inline constexpr std::size_t StreamChunk = 256 * 1024;

// Reads in to its end and hands the new text to sink after each chunk: all of
// the text, also when nothing is replaced. What sink took is the whole new
// text only without ZeroByte and Error.
StreamResult ReplaceStream(int in, const ReplaceOptions &options, const TextSink &sink);
