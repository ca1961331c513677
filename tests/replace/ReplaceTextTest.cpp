// Replacing in a buffer: whole words, case, overlaps and the ends of the text;
// and the same in a text streamed in chunks, against the whole text's result.
#include "replace/ReplaceText.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <vector>

#include "PeakHeap.h"
#include "core/TempDir.h"

namespace {

struct TextCase
{
    const char *text, *find, *replace;
    bool wholeWords, matchCase;
    std::int64_t count;
    const char *expected;  // null when nothing is replaced
};

const TextCase TextCases[] = {
    {"cat concat cat_x (cat)", "cat", "dog", true, true, 2, "dog concat cat_x (dog)"},
    {"cat concat cat_x (cat)", "cat", "dog", false, true, 4, "dog condog dog_x (dog)"},
    {"cat", "cat", "dog", true, true, 1, "dog"},                // the whole text is a word
    {"cat sat", "cat", "dog", true, true, 1, "dog sat"},        // bounded at the start
    {"sat cat", "cat", "dog", true, true, 1, "sat dog"},        // and at the end
    {"cat9 9cat", "cat", "dog", true, true, 0, nullptr},        // digits are word characters
    {"Foo FOO foo fOo", "Foo", "Bar", false, false, 4, "Bar Bar Bar Bar"},
    {"Foo FOO foo", "Foo", "Bar", false, true, 1, "Bar FOO foo"},
    {"xFOOx FOO", "foo", "bar", true, false, 1, "xFOOx bar"},
    {"aaa", "a", "aa", false, true, 3, "aaaaaa"},               // inserted text is not searched again
    {"aaa", "a", "aa", true, true, 0, nullptr},
    {"aaaa", "aa", "b", false, true, 2, "bb"},                  // occurrences never overlap
    {"café caf", "caf", "tea", true, true, 1, "café tea"},      // a UTF-8 letter is a word byte
    {"über", "ber", "x", true, true, 0, nullptr},
    {"a . b", ".", "-", true, true, 1, "a - b"},                // a needle of no word bytes
    {"no match here", "zebra", "x", false, false, 0, nullptr},
    {"1x2X3", "x", "", false, false, 2, "123"},
    {"zZz", "Z", "y", false, false, 3, "yyy"},
    {"@@a@", "@a", "!", false, false, 1, "@!@"},                // a first byte that is not a letter
};

TEST(ReplaceText, Cases)
{
    for (const TextCase &c : TextCases) {
        ReplaceOptions options{c.find, c.replace, c.wholeWords, c.matchCase};
        std::string out;
        EXPECT_EQ(ReplaceAll(c.text, options, out), c.count) << c.text << " / " << c.find;
        EXPECT_EQ(out, c.expected ? c.expected : "") << c.text << " / " << c.find;
    }
}

TEST(ReplaceText, LimitStopsAGrowingText)
{
    ReplaceOptions options{"a", "aaaa", false, true};
    std::string out;
    EXPECT_EQ(ReplaceAll("aaaa", options, out, 15), -1);
    out.clear();
    EXPECT_EQ(ReplaceAll("aaaa", options, out, 16), 4);
    EXPECT_EQ(out.size(), 16u);
}

TEST(ReplaceText, RareSecondCaseStaysLinear)
{
    // Many lower-case candidates and one upper-case one far away.
    std::string text(1 << 20, 'x');
    text += "XyZ";
    ReplaceOptions options{"xyz", "!", false, false};
    std::string out;
    EXPECT_EQ(ReplaceAll(text, options, out), 1);
    EXPECT_EQ(out.substr(out.size() - 2), "x!");
}

struct NewText
{
    std::string text;
    std::int64_t count;
    bool operator==(const NewText &) const = default;
};

// ReplaceAll's result for the whole text: the text itself when nothing is replaced.
NewText Whole(std::string_view text, const ReplaceOptions &options)
{
    std::string out;
    const std::int64_t count = ReplaceAll(text, options, out);
    return {count > 0 ? out : std::string(text), count};
}

// The text fed in chunks of the given sizes, taken in turn.
NewText Streamed(std::string_view text, const ReplaceOptions &options, const std::vector<std::size_t> &sizes)
{
    StreamReplacer replacer(options);
    std::string out;
    std::size_t at = 0;
    for (std::size_t i = 0; at < text.size(); ++i) {
        const std::size_t size = sizes[i % sizes.size()];
        EXPECT_EQ(replacer.Feed(text.substr(at, size), out), StreamReplacer::Step::GOING);
        at += size;
    }
    replacer.Finish(out);
    return {out, replacer.Count()};
}

std::string Describe(std::string_view text, const ReplaceOptions &options, const std::vector<std::size_t> &sizes)
{
    std::string chunks;
    for (std::size_t size : sizes)
        chunks += " " + std::to_string(size);
    return "\"" + std::string(text) + "\" find \"" + options.Find + "\" words " + std::to_string(options.WholeWords) +
           " case " + std::to_string(options.MatchCase) + " in chunks of" + chunks;
}

// Every chunk size from 1 to past the whole text, and uneven chunks.
void ExpectStreamedAsWhole(std::string_view text, const ReplaceOptions &options)
{
    const NewText whole = Whole(text, options);
    std::vector<std::vector<std::size_t>> splits{{1, 2, 3}, {3, 1}};
    for (std::size_t size = 1; size <= text.size() + 1; ++size)
        splits.push_back({size});
    for (const std::vector<std::size_t> &sizes : splits) {
        const NewText streamed = Streamed(text, options, sizes);
        if (streamed != whole) {
            ADD_FAILURE() << Describe(text, options, sizes) << ": \"" << streamed.text
                          << "\" (" << streamed.count << "), whole \"" << whole.text << "\" (" << whole.count << ")";
            return;
        }
    }
}

TEST(StreamReplacer, GivesTheWholeTextsResultAtEveryChunkSize)
{
    for (const TextCase &c : TextCases) {
        ExpectStreamedAsWhole(c.text, {c.find, c.replace, c.wholeWords, c.matchCase});
        ExpectStreamedAsWhole(c.text, {c.find, c.replace, !c.wholeWords, !c.matchCase});
    }
    ExpectStreamedAsWhole("a cat", {"", "x", false, false});  // nothing to find: the text as it is
}

TEST(StreamReplacer, GivesTheWholeTextsResultOnRandomTexts)
{
    // Few bytes, so that occurrences, near misses and word borders abound;
    // 0xC3 is a word byte, as a part of a UTF-8 character.
    const std::string bytes = "aAb _\xc3";
    const char *const replacements[] = {"", "x", "aa b"};
    std::mt19937 random(7);
    auto pick = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += bytes[random() % bytes.size()];
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        const std::string text = pick(random() % 40);
        const ReplaceOptions options{pick(1 + random() % 4), replacements[random() % 3], random() % 2 == 0,
                                     random() % 2 == 0};
        ExpectStreamedAsWhole(text, options);
    }
}

TEST(StreamReplacer, StopsAtAZeroByteInALaterChunk)
{
    const std::string text("cat cat\0cat", 11);
    for (std::size_t size = 1; size <= 8; ++size) {
        StreamReplacer replacer({"cat", "dog", true, true});
        std::string out;
        std::size_t at = 0;
        for (; text.substr(at, size).find('\0') == std::string::npos; at += size)
            ASSERT_EQ(replacer.Feed(text.substr(at, size), out), StreamReplacer::Step::GOING) << size;
        const std::string before = out;
        EXPECT_EQ(replacer.Feed(text.substr(at, size), out), StreamReplacer::Step::ZERO_BYTE) << size;
        EXPECT_EQ(replacer.Feed("cat", out), StreamReplacer::Step::ZERO_BYTE) << "and it takes no more";
        replacer.Finish(out);
        EXPECT_EQ(out, before) << size;
    }
}

TEST(StreamReplacer, HoldsLittleOfALongText)
{
    if (!PeakHeap::Available())
        GTEST_SKIP() << "heap counted only under a sanitizer";
    std::string chunk;
    while (chunk.size() < StreamChunk)
        chunk += "cat ";
    const int chunks = 64;  // 16 MB
    std::int64_t count = 0;
    const std::int64_t peak = PeakHeap::Of([&] {
        StreamReplacer replacer({"cat", "dog", true, false});
        std::string out;
        for (int i = 0; i < chunks; ++i) {
            replacer.Feed(chunk, out);
            out.clear();
        }
        replacer.Finish(out);
        count = replacer.Count();
    });
    EXPECT_EQ(count, chunks * std::int64_t(StreamChunk / 4));
    // A few chunks (the growing strings' spare room included), far from the whole text.
    EXPECT_LT(peak, 8 * std::int64_t(StreamChunk)) << "bytes held at once";
}

// A text of several chunks for ReplaceStream, with occurrences across and at
// the borders of the chunks it reads.
std::string SeveralChunks()
{
    std::string text(3 * StreamChunk + 100, '.');
    const std::size_t places[] = {0, StreamChunk - 1, StreamChunk * 2 - 3, StreamChunk * 3 - 7};
    for (std::size_t place : places)
        text.replace(place, 8, "cat cats");
    text.replace(text.size() - 3, 3, "cat");
    return text;
}

class ReplaceStreamTest : public testing::Test
{
protected:
    // A file of the given content (or the folder) open for reading, closed at the end of the test.
    int Open(const std::optional<std::string> &content)
    {
        const int fd = ::open(content ? dir_.Write("in", *content).c_str() : dir_.Path().c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        fds_.push_back(fd);
        return fd;
    }
    void TearDown() override
    {
        for (int fd : fds_)
            ::close(fd);
    }

    TempDir dir_;
    std::vector<int> fds_;
    const ReplaceOptions options_{"cat", "dog", true, true};
    std::string out_;
    const TextSink collect_ = [this](std::string_view text) {
        out_ += text;
        return true;
    };
};

TEST_F(ReplaceStreamTest, HandsOutTheWholeNewTextOfAFileOfSeveralChunks)
{
    for (const std::string &text : {SeveralChunks(), std::string(StreamChunk + 5, 'x'), std::string()}) {
        out_.clear();
        const StreamResult result = ReplaceStream(Open(text), options_, collect_);
        EXPECT_EQ(result.Error, 0);
        EXPECT_FALSE(result.ZeroByte);
        const NewText whole = Whole(text, options_);
        EXPECT_EQ(result.Count, whole.count);
        EXPECT_TRUE(out_ == whole.text) << "differs, of " << text.size() << " bytes";
    }
}

TEST_F(ReplaceStreamTest, ReportsAZeroByteInALaterChunk)
{
    std::string text = SeveralChunks();
    text[StreamChunk + 10] = '\0';
    const StreamResult result = ReplaceStream(Open(text), options_, collect_);
    EXPECT_TRUE(result.ZeroByte);
    EXPECT_EQ(result.Error, 0);
}

TEST_F(ReplaceStreamTest, ReportsAFailedReadAndStopsWhenTheSinkFails)
{
    EXPECT_EQ(ReplaceStream(Open(std::nullopt), options_, collect_).Error, EISDIR);

    struct Case
    {
        int error, expected;  // expected: a sink that sets no errno is taken as stopped
    };
    for (const Case c : {Case{ENOSPC, ENOSPC}, Case{0, ECANCELED}}) {
        int calls = 0;
        const StreamResult result = ReplaceStream(Open(SeveralChunks()), options_, [&](std::string_view) {
            errno = c.error;
            return ++calls < 2;
        });
        EXPECT_EQ(result.Error, c.expected);
        EXPECT_EQ(calls, 2) << "read on after the sink failed";
    }
}

}  // namespace
