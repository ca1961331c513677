/*
 * Tests that a store of named ints and texts survives a trip through a file, and that a damaged
 * file is refused without touching the store. Saved and Load use real files in a temporary folder,
 * with the same Serialize call writing on true and reading on false. Framed and IntEntry build
 * file bytes by hand, so that a wrong body can be offered behind a correct checksum. Tests of
 * failing loads start from Guarded and end with ExpectUntouched, which together show that no
 * half-read data got in.
 */
#include "zul/core/ObjProperties.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/TempDir.h"
#include "zul/core/GFile.h"

namespace
{

// The file is closed before its bytes are read back, so that buffered output has reached it; the
// bytes are copied out before the folder is removed.
std::string Saved(ObjProperties &store)
{
    TempDir dir;
    GFile file;
    EXPECT_TRUE(file.Open(dir / "store", O_WRITE));
    EXPECT_TRUE(store.Serialize(file, true));
    EXPECT_TRUE(file.Close());
    return TempDir::Contents(dir / "store");
}

// Hands back the result of reading instead of expecting success, because many callers want the
// load to fail.
bool Load(ObjProperties &store, const std::string &bytes)
{
    TempDir dir;
    GFile file;
    EXPECT_TRUE(file.Open(dir.Write("store", bytes), O_READ));
    return store.Serialize(file, false);
}

// Values at the edges of the format: both int limits, a negative number, an empty key, an empty
// text, bytes beyond ASCII, and a text of 100000 bytes, whose length does not fit in 16 bits.
ObjProperties Sample()
{
    ObjProperties store;
    store.Set("Pos.x", -120);
    store.Set("Zoom", INT_MAX);
    store.Set("Min", INT_MIN);
    store.Set("ThumbFolder", std::string("/home/u/Pictures/Ünïcode folder"));
    store.Set("", std::string("empty key"));
    store.Set("Empty", std::string());
    // The explicit length 4 keeps the zero byte and what follows; without it the text would end
    // after "a".
    store.Set("Binary", std::string("a\0b\xff", 4));
    store.Set("Long", std::string(100000, 'q'));
    return store;
}

void ExpectUntouched(const ObjProperties &store)
{
    int value = 0;
    EXPECT_EQ(store.Count(), 1);
    EXPECT_TRUE(store.Get("Keep", value));
    EXPECT_EQ(value, 7);
}

ObjProperties Guarded()
{
    ObjProperties store;
    store.Set("Keep", 7);
    return store;
}

// Lowest byte first, whatever the machine's own byte order: LittleEndian(0x7fffffff, 4) gives FF
// FF FF 7F.
std::string LittleEndian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; i++)
        out += char(value >> (8 * i));
    return out;
}

// A file with a correct header and checksum around any body.
std::string Framed(const std::string &body, std::uint16_t version = 1)
{
    // 32-bit FNV-1a: XOR the byte in, then multiply, letting the unsigned product wrap. The loop
    // takes unsigned char because a negative char would be sign-extended and change the upper 24
    // bits as well.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : body)
        hash = (hash ^ c) * 16777619u;
    // The header is 14 bytes: four of magic, two of version, four of body length and four of hash.
    // The hash covers the body alone.
    return "ZPRP" + LittleEndian(version, 2) + LittleEndian(std::uint32_t(body.size()), 4) +
           LittleEndian(hash, 4) + body;
}

// An int entry is the kind byte 1, a two-byte key length, the key and a four-byte value, so
// IntEntry("a", 1) is the eight bytes 01 01 00 61 01 00 00 00.
std::string IntEntry(const std::string &key, int value)
{
    return std::string(1, '\1') + LittleEndian(std::uint32_t(key.size()), 2) + key +
           LittleEndian(std::uint32_t(value), 4);
}

TEST(ObjProperties, RoundTripKeepsEveryValueAndKind)
{
    ObjProperties original = Sample();
    std::string bytes = Saved(original);

    ObjProperties loaded;
    // A load replaces the contents and does not merge with them, so this key must be gone
    // afterwards.
    loaded.Set("Stale", 1);
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.Count(), original.Count());

    int number = 0;
    std::string text;
    EXPECT_FALSE(loaded.Get("Stale", number));
    EXPECT_TRUE(loaded.Get("Pos.x", number));
    EXPECT_EQ(number, -120);
    EXPECT_TRUE(loaded.Get("Zoom", number));
    EXPECT_EQ(number, INT_MAX);
    EXPECT_TRUE(loaded.Get("Min", number));
    EXPECT_EQ(number, INT_MIN);
    EXPECT_FALSE(loaded.Get("Zoom", text));  // an int is not a text
    EXPECT_TRUE(loaded.Get("Binary", text));
    EXPECT_EQ(text, std::string("a\0b\xff", 4));
    EXPECT_TRUE(loaded.Get("", text));
    EXPECT_EQ(text, "empty key");
    EXPECT_TRUE(loaded.Get("Empty", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(loaded.Get("Long", text));
    EXPECT_EQ(text.size(), 100000u);
    // Saving the loaded store again must give identical bytes, which also pins down the order in
    // which entries are written.
    EXPECT_EQ(Saved(loaded), bytes);
}

TEST(ObjProperties, EveryTruncationFailsAndLeavesTheStoreAlone)
{
    ObjProperties original = Sample();
    // The loop writes and loads a new file for each byte of the saved store; with the long text
    // that would be over 100000 rounds.
    original.Remove("Long");
    std::string bytes = Saved(original);
    for (std::size_t length = 0; length < bytes.size(); length++)
    {
        ObjProperties store = Guarded();
        EXPECT_FALSE(Load(store, bytes.substr(0, length))) << "length " << length;
        ExpectUntouched(store);
    }
}

TEST(ObjProperties, EveryFlippedByteIsNoticed)
{
    ObjProperties original = Sample();
    original.Remove("Long");
    std::string bytes = Saved(original);
    for (std::size_t at = 0; at < bytes.size(); at++)
    {
        std::string damaged = bytes;
        // XOR with a non-zero value changes the byte whatever it was. The loop also reaches the
        // header, where version 1 becomes 17, for example.
        damaged[at] = char(damaged[at] ^ 0x10);
        ObjProperties store = Guarded();
        EXPECT_FALSE(Load(store, damaged)) << "byte " << at;
        ExpectUntouched(store);
    }
}

TEST(ObjProperties, RefusesForeignAndMalformedFiles)
{
    struct Case
    {
        const char *what;
        std::string bytes;
    };
    // A valid entry, so the cases built from it are wrong just in the way their name says.
    std::string one = IntEntry("a", 1);
    // Framed gives the count, kind, key and text cases a matching checksum, so they must be
    // refused for what the body says. In "unknown kind" the entry's first byte is swapped for 3,
    // while the rest stays valid.
    std::vector<Case> cases = {
        {"empty file", ""},
        {"text file", "Zoom=4\nPage=2\n"},
        {"PNG file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"newer version", Framed(LittleEndian(1, 4) + one, 2)},
        {"body longer than the file", "ZPRP" + LittleEndian(1, 2) + LittleEndian(0x7fffffff, 4) + LittleEndian(0, 4) + one},
        {"body over the limit", "ZPRP" + LittleEndian(1, 2) + LittleEndian(ObjProperties::kMaxBody + 1, 4) +
                                    LittleEndian(0, 4) + std::string(ObjProperties::kMaxBody + 1, '\0')},
        {"count far beyond the entries", Framed(LittleEndian(0xffffffff, 4) + one)},
        {"fewer entries than counted", Framed(LittleEndian(2, 4) + one)},
        {"bytes after the entries", Framed(LittleEndian(1, 4) + one + "x")},
        {"unknown kind", Framed(LittleEndian(1, 4) + "\3" + one.substr(1))},
        {"repeated key", Framed(LittleEndian(2, 4) + one + one)},
        {"key running past the body", Framed(LittleEndian(1, 4) + "\1" + LittleEndian(0xffff, 2) + "abc")},
        {"text running past the body",
         Framed(LittleEndian(1, 4) + "\2" + LittleEndian(1, 2) + "k" + LittleEndian(0xfffffff0, 4) + "abc")},
    };
    for (const Case &c : cases)
    {
        ObjProperties store = Guarded();
        EXPECT_FALSE(Load(store, c.bytes)) << c.what;
        ExpectUntouched(store);
    }
}

// Shows that Framed and IntEntry produce loadable files; without this, the refusals above could
// come from a mistake in the helpers. The value -5 is stored as FB FF FF FF.
TEST(ObjProperties, ReadsAHandMadeFile)
{
    ObjProperties store;
    ASSERT_TRUE(Load(store, Framed(LittleEndian(2, 4) + IntEntry("a", -5) + IntEntry("b", 9))));
    int value = 0;
    EXPECT_TRUE(store.Get("a", value));
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(store.Get("b", value));
    EXPECT_EQ(value, 9);
}

TEST(ObjProperties, SetReplacesKindAndRemoveForgets)
{
    ObjProperties store;
    // A key holds one value of one kind, so the text set next pushes the int out.
    store.Set("k", 3);
    store.Set("k", std::string("three"));
    int number = 0;
    std::string text;
    EXPECT_FALSE(store.Get("k", number));
    EXPECT_TRUE(store.Get("k", text));
    EXPECT_TRUE(store.Remove("k"));
    EXPECT_FALSE(store.Remove("k"));
    EXPECT_EQ(store.Count(), 0);
}

TEST(ObjProperties, SerializeNeedsAnOpenFile)
{
    ObjProperties store = Guarded();
    GFile closed;
    EXPECT_FALSE(store.Serialize(closed, true));
    EXPECT_FALSE(store.Serialize(closed, false));
    ExpectUntouched(store);
}

}  // namespace
