/*
 * Tests helpers around files and paths: sizes as readable text, the size of a file, the program's
 * own folder and file addresses. The file tests work on real files in a temporary folder, while
 * the size texts and addresses are compared with tables.
 */
#include "zul/core/ZulPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/TempDir.h"

namespace
{

TEST(FormatSize, Table)
{
    struct Case
    {
        std::int64_t size;
        const char *text;
    };
    // One decimal is shown below 10 and none from there on, judged after rounding: 10188 / 1024 is
    // 9.949 and gives "9.9 KB", while 10189 / 1024 is 9.9502, rounds to 10.0 and gives "10 KB".
    const Case cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {10 * 1024 - 52, "9.9 KB"},
        {10 * 1024 - 51, "10 KB"},
        {12 * 1024 * 1024, "12 MB"},
        {1024 * 1024 - 1, "1.0 MB"},  // rounds up into the next unit
        {5'000'000'000, "4.7 GB"},
        {std::int64_t(4) << 40, "4.0 TB"},
        {INT64_MAX, "8.0 EB"},
        {-5, "-5 bytes"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatSize(c.size), c.text) << c.size;
}

TEST(FileSize, SizesOfFilesAndNothingElse)
{
    TempDir dir;
    std::string file = dir.Write("f", "12345");
    EXPECT_EQ(FileSize(file), 5);
    // Failure is -1 and not 0, because 0 is also the size of an empty file.
    EXPECT_EQ(FileSize(dir / "missing"), -1);
    EXPECT_EQ(FileSize(dir.Path()), -1);
    EXPECT_EQ(FileSize(""), -1);

    // Sizes past 4 GB keep all their bits (a sparse file takes no space).
    std::string big = dir.Write("big");
    // Cut to 32 bits, 5 GB + 3 would come out as 1073741827.
    std::filesystem::resize_file(big, (std::uintmax_t(5) << 30) + 3);
    EXPECT_EQ(FileSize(big), (std::int64_t(5) << 30) + 3);
}

TEST(ZulGetExePath, IsTheFolderOfThisProgram)
{
    std::string folder = ZulGetExePath();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    // On Linux /proc/self/exe is a link to the running program, which gives an answer independent
    // of the function under test.
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::canonical("/proc/self/exe").parent_path());
}

// The address hands the desktop the very bytes of the path.
TEST(FileUrl, EncodesEveryByteThatIsNotPlain)
{
    struct Case
    {
        std::string path, url;
    };
    const std::string here = std::filesystem::current_path().native();
    // Encoding goes byte by byte, so the two bytes of é become %C3%A9, and FF FE, which is not
    // valid UTF-8, passes the same way. "%" itself turns into %25; "#" and "?" must be encoded
    // because in an address they would end the path.
    const Case cases[] = {
        {"/tmp/a.gif", "file:///tmp/a.gif"},
        {"/tmp/100% sure/\xff\xfe.txt", "file:///tmp/100%25%20sure/%FF%FE.txt"},
        {"/home/u/caf\xc3\xa9#1?.png", "file:///home/u/caf%C3%A9%231%3F.png"},
        {"/p/!$&'()*+,:=@;[]\"<>\\^`{|}.png", "file:///p/!$&'()*+,:=@%3B%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D.png"},
        {"/", "file:///"},
        {"b c", "file://" + here + "/b%20c"},  // relative: from the current folder
    };
    // The relative case expects the current folder to appear unchanged in the address. The test
    // stops here if that folder has a character outside this plain set.
    ASSERT_EQ(here.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/"),
              std::string::npos)
        << "the test's own folder needs no encoding";
    for (const Case &c : cases)
        EXPECT_EQ(FileUrl(c.path), c.url) << c.path;
}

}  // namespace
