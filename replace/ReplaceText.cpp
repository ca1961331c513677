/*
 * Replaces text either in one piece (ReplaceAll) or chunk by chunk (StreamReplacer), both using
 * Finder for the search and Bounded for whole words. ReplaceStream drives the second way: it reads
 * a descriptor, feeds each chunk and passes the text decided so far to the sink, with Finish
 * releasing the rest at the end. Between chunks, held_ keeps the undecided tail and one byte
 * before it.
 */
#include "replace/ReplaceText.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

namespace
{

// The next place of one byte at or after from, remembered, so that looking for
// two bytes in turn stays linear however rare one of them is.
class ByteCursor
{
public:
    ByteCursor(std::string_view text, char byte) : text_(text), byte_(byte) {}

    // from must not go back between calls: a remembered place is returned for any from up to it,
    // even if an earlier one exists. A remembered npos ends all further searching.
    std::size_t NextFrom(std::size_t from)
    {
        if (from > found_ || !valid_)
        {
            const void *hit = from < text_.size() ? memchr(text_.data() + from, byte_, text_.size() - from) : nullptr;
            found_ = hit ? std::size_t(static_cast<const char *>(hit) - text_.data()) : std::string_view::npos;
            valid_ = true;
        }
        return found_;
    }

private:
    std::string_view text_;
    char byte_;
    std::size_t found_ = 0;
    bool valid_ = false;
};

// Finds occurrences of a needle in one text.
class Finder
{
public:
    // The needle must not be empty, as its first byte is read here; both users check that before.
    // Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41) but spoils other bytes, so upper_ is used
    // only when twoCases_ is set.
    Finder(std::string_view text, const ReplaceOptions &options)
        : text_(text), needle_(options.Find), matchCase_(options.MatchCase),
          twoCases_(!matchCase_ && IsAsciiLetter(needle_[0])), lower_(text, LowerAscii(needle_[0])),
          upper_(text, char(LowerAscii(needle_[0]) & ~0x20))
    {
    }

    std::size_t Next(std::size_t from)
    {
        if (matchCase_)
        {
            if (from > text_.size())
                return std::string_view::npos;
            const void *hit = memmem(text_.data() + from, text_.size() - from, needle_.data(), needle_.size());
            return hit ? std::size_t(static_cast<const char *>(hit) - text_.data()) : std::string_view::npos;
        }
        while (true)
        {
            std::size_t at = lower_.NextFrom(from);
            if (twoCases_)
                at = std::min(at, upper_.NextFrom(from));
            // Any later place would leave even less room for the needle, so the search can end
            // here.
            if (at == std::string_view::npos || text_.size() - at < needle_.size())
                return std::string_view::npos;
            if (EqualIgnoringAsciiCase(text_.substr(at + 1, needle_.size() - 1), needle_.substr(1)))
                return at;
            from = at + 1;
        }
    }

private:
    std::string_view text_;
    std::string_view needle_;
    bool matchCase_;
    bool twoCases_;  // the first byte is a letter: look for both of its cases
    ByteCursor lower_, upper_;
};

// The ends of the text count as boundaries: "cat" is bounded in "cat," but not in "cats".
bool Bounded(std::string_view text, std::size_t at, std::size_t length)
{
    bool before = at > 0 && IsWordByte(static_cast<unsigned char>(text[at - 1]));
    bool after = at + length < text.size() && IsWordByte(static_cast<unsigned char>(text[at + length]));
    return !before && !after;
}

}  // namespace

// Gives the number of replacements, or -1 when the added text would exceed limit; out may then
// hold a partial result. With a count of 0 nothing is added to out, not even the unchanged text.
std::int64_t ReplaceAll(std::string_view text, const ReplaceOptions &options, std::string &out, std::size_t limit)
{
    if (options.Find.empty())
        return 0;
    const std::size_t findLength = options.Find.size();
    Finder finder(text, options);
    std::int64_t count = 0;
    std::size_t copied = 0;  // text before this is in out
    std::size_t at = finder.Next(0);
    const std::size_t start = out.size();
    while (at != std::string_view::npos)
    {
        if (!options.WholeWords || Bounded(text, at, findLength))
        {
            if (out.size() - start + (at - copied) + options.Replace.size() > limit)
                return -1;
            out.append(text.substr(copied, at - copied));
            out.append(options.Replace);
            ++count;
            copied = at + findLength;
            at = finder.Next(copied);
        }
        else
        {
            // Moves on one byte only, since a valid occurrence may overlap the rejected one: for
            // "a a" in "xa a a", place 1 follows a word byte, but place 3 is accepted.
            at = finder.Next(at + 1);
        }
    }
    if (count > 0)
    {
        if (out.size() - start + (text.size() - copied) > limit)
            return -1;
        out.append(text.substr(copied));
    }
    return count;
}

StreamReplacer::StreamReplacer(ReplaceOptions options) : options_(std::move(options)) {}

StreamReplacer::Step StreamReplacer::Feed(std::string_view chunk, std::string &out)
{
    // Once a zero byte is seen, every later call is refused and Finish adds nothing.
    if (zeroByte_ || chunk.find('\0') != std::string_view::npos)
    {
        zeroByte_ = true;
        return Step::ZERO_BYTE;
    }
    held_.append(chunk);
    Pass(false, out);
    return Step::GOING;
}

void StreamReplacer::Finish(std::string &out)
{
    if (!zeroByte_)
        Pass(true, out);
}

// Example: finding "cat" without whole words, held_ "xxca" gives stop 2, so "xx" goes out and
// "xca" stays, its x being context. After "t" arrives, the search begins at 1 and finds the whole
// word.
void StreamReplacer::Pass(bool end, std::string &out)
{
    const std::size_t begin = context_ ? 1 : 0;
    // An occurrence that may go on in the next chunk, or be followed by a word
    // byte there, waits for it. With nothing to find, all is decided.
    const std::size_t needed = options_.Find.size() + (end ? 0 : options_.WholeWords);
    std::size_t stop = held_.size() >= needed ? held_.size() - needed + 1 : 0;
    if (options_.Find.empty())
        stop = held_.size();
    std::size_t copied = begin;
    const std::size_t searched = ReplaceBefore(begin, stop, copied, out);
    // An occurrence starting before stop may reach beyond it; what it covers is decided as well
    // and must not be searched again.
    const std::size_t decided = end ? held_.size() : std::max(searched, stop);
    out.append(held_, copied, decided - copied);
    if (decided > 0)
    {
        // The last decided byte stays although it was already dealt with, so that Bounded can look
        // at the input byte before the next occurrence.
        held_.erase(0, decided - 1);
        context_ = true;
    }
}

// Replaces the occurrences that start before stop and returns where the search stands. copied
// moves past each replaced one, leaving the caller to append the text from there on.
std::size_t StreamReplacer::ReplaceBefore(std::size_t from, std::size_t stop, std::size_t &copied, std::string &out)
{
    if (options_.Find.empty())
        return stop;
    const std::size_t length = options_.Find.size();
    Finder finder(held_, options_);
    for (std::size_t at = finder.Next(from); at < stop; at = finder.Next(from))
    {
        if (options_.WholeWords && !Bounded(held_, at, length))
        {
            from = at + 1;
            continue;
        }
        out.append(held_, copied, at - copied);
        out.append(options_.Replace);
        ++count_;
        copied = from = at + length;
    }
    return from;
}

namespace
{

// Reads what comes next into buffer: the bytes read, 0 at the end, -1 with errno set.
ssize_t ReadSome(int fd, char *buffer, std::size_t size)
{
    ssize_t got;
    do
        got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

}  // namespace

StreamResult ReplaceStream(int in, const ReplaceOptions &options, const TextSink &sink)
{
    StreamReplacer replacer(options);
    StreamResult result;
    // Not cleared first: for the many small files, that would cost more than reading them.
    const auto chunk = std::make_unique_for_overwrite<char[]>(StreamChunk);
    std::string text;
    // The round that reads 0 bytes still reaches the sink, with the text Finish released.
    for (ssize_t got = 1; got > 0; text.clear())
    {
        got = ReadSome(in, chunk.get(), StreamChunk);
        if (got < 0)
        {
            result.Error = errno;
            break;
        }
        if (got == 0)
            replacer.Finish(text);
        else if (replacer.Feed({chunk.get(), std::size_t(got)}, text) == StreamReplacer::Step::ZERO_BYTE)
        {
            // Text of earlier chunks may already be with the sink, so the caller must discard it.
            result.ZeroByte = true;
            break;
        }
        // Cleared so that a sink failing without an error number is reported as ECANCELED, not
        // with a stale one.
        errno = 0;
        if (!sink(text))
        {
            result.Error = errno ? errno : ECANCELED;
            break;
        }
    }
    result.Count = replacer.Count();
    return result;
}
