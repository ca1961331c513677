// Page "Resize": the length shown in a unit, the typed size read strictly,
// the question, and the length set without ever cutting the file on opening.
#include "app/BoxAnswers.h"
#include "app/FileLength.h"
#include "app/TarvelFixture.h"

#include "core/TempDir.h"
#include "core/Unprivileged.h"
#include "gui/ChosenPath.h"

#include "zul/gui/GCombo.h"
#include "zul/gui/GEdit.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ResourceIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <deque>
#include <fstream>

namespace {

constexpr std::int64_t GB = std::int64_t(1) << 30;

// A length moves to the next unit at 1024 of the one before: 1023 stays in bytes, 1024 becomes
// "1.00". Bytes are shown whole, the other units with two decimals. Unit 3 is the last one, so
// 4096 GB stays in it.
TEST(FileLength, ShownInTheLargestFittingUnit)
{
    struct ShowCase
    {
        std::int64_t length;
        int unit;
        const char *text;
    };
    const ShowCase cases[] = {
        {0, 0, "0"}, {1023, 0, "1023"}, {1024, 1, "1.00"}, {1536, 1, "1.50"},
        {1572864, 2, "1.50"}, {5 * GB, 3, "5.00"}, {4096 * GB, 3, "4096.00"},
    };
    for (const ShowCase &c : cases) {
        EXPECT_EQ(LargestUnit(c.length), c.unit) << c.length;
        EXPECT_EQ(LengthInUnit(c.length, c.unit), c.text) << c.length;
        // Starts at -1 and is only passed along: the check is that the text parses, as two
        // decimals can't carry every length exactly.
        std::int64_t back = -1;
        EXPECT_EQ(ParseSize(c.text, c.unit, back), SizeParse::OK) << "a shown length is read back: " << c.text;
    }
    EXPECT_EQ(LengthInUnit(1536, 0), "1536");
}

// The result names the reason of a refusal, and the page words its message by it. A length is
// compared only for OK.
TEST(FileLength, TypedSizesAreReadStrictly)
{
    struct ParseCase
    {
        const char *text;
        int unit;
        SizeParse result;
        std::int64_t length;
    };
    // Beyond a double's range either way.
    const std::string nines(400, '9'), huge = nines + ".5", tiny = "0." + std::string(400, '0') + "1";
    // Fractions of a byte are dropped: 0.3 KB is 307.2 bytes and gives 307. A mark followed by
    // exactly three digits could group thousands, so "1,000" KB is ambiguous, while "1,00" and
    // "1,0005" are decimals. In bytes a mark is refused before the size is looked at, which is why
    // huge gives PART_OF_A_BYTE for unit 0 and TOO_LARGE for unit 1. 8589934592 GB is 2^33 times
    // 2^30, or 2^63, one more than INT64_MAX.
    const ParseCase cases[] = {
        {"2", 2, SizeParse::OK, 2097152},
        {"0.3", 1, SizeParse::OK, 307},
        {"1.5", 3, SizeParse::OK, 1610612736},
        {"1,5", 3, SizeParse::OK, 1610612736},
        {"4.5", 3, SizeParse::OK, 4831838208},
        {" 12 ", 0, SizeParse::OK, 12},
        {"1.9", 0, SizeParse::PART_OF_A_BYTE, 0},
        {"1,000", 0, SizeParse::PART_OF_A_BYTE, 0},
        {"1,000", 1, SizeParse::AMBIGUOUS, 0},
        {"2.500", 3, SizeParse::AMBIGUOUS, 0},
        {"1,00", 1, SizeParse::OK, 1024},
        {"1,0005", 1, SizeParse::OK, 1024},
        {".500", 1, SizeParse::OK, 512},  // no whole part: nothing to group
        {"0", 0, SizeParse::OK, 0},
        {"9223372036854775807", 0, SizeParse::OK, INT64_MAX},
        {"9223372036854775808", 0, SizeParse::TOO_LARGE, 0},
        {"8589934592", 3, SizeParse::TOO_LARGE, 0},
        {"12abc", 0, SizeParse::NOT_A_NUMBER, 0},
        {"-3", 1, SizeParse::NOT_A_NUMBER, 0},
        {"+3", 1, SizeParse::NOT_A_NUMBER, 0},
        {"nan", 3, SizeParse::NOT_A_NUMBER, 0},
        {"inf", 3, SizeParse::NOT_A_NUMBER, 0},
        {"1e3", 0, SizeParse::NOT_A_NUMBER, 0},
        {"1.2.3", 1, SizeParse::NOT_A_NUMBER, 0},
        {"1 000", 0, SizeParse::NOT_A_NUMBER, 0},
        {"", 0, SizeParse::NOT_A_NUMBER, 0},
        {".", 1, SizeParse::NOT_A_NUMBER, 0},
        {huge.c_str(), 1, SizeParse::TOO_LARGE, 0},
        {huge.c_str(), 0, SizeParse::PART_OF_A_BYTE, 0},
        {nines.c_str(), 0, SizeParse::TOO_LARGE, 0},
        {tiny.c_str(), 3, SizeParse::OK, 0},
    };
    // The decimal mark must not depend on the locale: try one that writes ",".
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the text setlocale returns may be overwritten by the next setlocale call.
    std::string restore = previous ? previous : "C";
    for (const char *locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // A locale that is not installed gives null and is passed over; "C" always exists, so the
        // cases run at least once.
        if (!std::setlocale(LC_NUMERIC, locale))
            continue;
        for (const ParseCase &c : cases) {
            std::int64_t length = 0;
            EXPECT_EQ(ParseSize(c.text, c.unit, length), c.result) << c.text << " in " << locale;
            if (c.result == SizeParse::OK) {
                EXPECT_EQ(length, c.length) << c.text << " in " << locale;
            }
        }
    }
    // The locale belongs to the whole process, so later tests would otherwise run in the last one
    // tried.
    std::setlocale(LC_NUMERIC, restore.c_str());
}

TEST(FileLength, OnlyARegularFileIsResizedAndNeverCutByOpening)
{
    TempDir dir;
    std::string file = dir.Write("a.bin", "0123456789");
    bool opened = false;
    // 2^62 bytes fit the integer but not the file system, so the failure comes after the file was
    // opened, and opened tells the two stages apart.
    EXPECT_EQ(SetFileLength(file, std::int64_t(1) << 62, opened), EFBIG);
    EXPECT_TRUE(opened);
    EXPECT_EQ(TempDir::Contents(file), "0123456789") << "a failed size leaves the content";

    // A plain open of a fifo for writing waits until a reader comes. None comes here, so the call
    // must return by itself with EINVAL.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    EXPECT_EQ(SetFileLength(dir / "fifo", 0, opened), EINVAL);
    // opened was still true from the first call, so this also shows that the call resets it.
    EXPECT_FALSE(opened);
    EXPECT_EQ(SetFileLength(dir / "missing", 0, opened), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing")) << "never created";

    // The length is set through the link: the target shrinks to four bytes and the link stays a
    // link.
    std::filesystem::create_symlink(file, dir / "link");
    EXPECT_EQ(SetFileLength(dir / "link", 4, opened), 0);
    EXPECT_EQ(TempDir::Contents(file), "0123");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));

    // The folder may be entered by everyone, so the refusal below comes from the file's own mode
    // 0444.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // Root is not held back by mode bits, so the check needs an unprivileged user. tried starts as
    // true to show that the call clears it.
    EXPECT_TRUE(AsUnprivileged([&] {
        bool tried = true;
        return SetFileLength(file, 0, tried) == EACCES && !tried;
    }));
    EXPECT_EQ(TempDir::Contents(file), "0123");
}

// The page through the window, with the chooser and the message boxes answered.
class ResizePageTest : public TarvelFixture
{
protected:
    void SetUp() override
    {
        TarvelFixture::SetUp();
        window = Open();
        window->Tabs->Value(PAGE_RESIZE);
        units = dynamic_cast<GCombo *>(window->FindControl(IDC_RESIZE_UNIT));
        ASSERT_NE(units, nullptr);
        // A message box holds up the call that opened it, so the answers must come from a timer
        // running inside the box's own event loop.
        answerer.Start();
    }
    void TearDown() override
    {
        // The polling ends first, so no box is looked for while the fixture takes the window down.
        answerer.Stop();
        TarvelFixture::TearDown();
    }

    // Puts path in through the Browse button. The chooser must have been asked exactly once, and
    // for opening. A failed ASSERT leaves only this helper, not the test that called it.
    void Choose(const std::string &path)
    {
        ChosenPath chosen(path);
        Notify(IDC_RESIZE_BROWSE);
        ASSERT_EQ(chosen.Asked.size(), 1u);
        EXPECT_EQ(chosen.Asked[0].Mode, GFileSelect::Mode::OPEN);
    }
    // Hands the event to the window directly, so a test decides when, and whether, the window
    // hears of a change.
    void Notify(int id, int flags = 0) { window->OnNotify(window->FindControl(id), flags); }
    // The path put into the file field as the user's typing does.
    void Type(const std::string &path)
    {
        window->SetCtrlName(IDC_RESIZE_FILE, path.c_str());
        Notify(IDC_RESIZE_FILE, GEdit::TEXT_CHANGED);
    }
    // "?" stands for a control that gives no text, to keep it apart from an empty field.
    std::string Shown() { return window->GetCtrlName(IDC_RESIZE_SIZE).value_or("?"); }
    // Sends no unit event on purpose: that one writes the file's length into the size field, over
    // the text just put there.
    void Set(const char *size, int unit)
    {
        window->SetCtrlName(IDC_RESIZE_SIZE, size);
        units->Index(unit);
        Notify(IDC_RESIZE_SET);
    }

    Tarvel *window = nullptr;
    GCombo *units = nullptr;
    TempDir dir;
    std::vector<std::string> texts;
    // Each box is noted before it is answered, so texts holds questions and error messages in the
    // order they came up.
    BoxAnswers answerer{[this](const QMessageBox &box) {
        texts.push_back(box.text().toStdString());
        EXPECT_EQ(box.windowTitle().toStdString(), "Tarvel");
    }};
};

TEST_F(ResizePageTest, UnitChangesConvertTheChosenLength)
{
    Notify(IDC_RESIZE_UNIT);
    EXPECT_EQ(Shown(), "") << "no file chosen yet";
    std::string file = dir.Write("a.bin", std::string(1536, 'a'));
    Choose(file);
    EXPECT_EQ(window->GetCtrlName(IDC_RESIZE_FILE), file);
    EXPECT_EQ(window->Resize->FileLength, 1536);
    // 1536 bytes are 1.5 KB, so choosing the file also moves the unit to 1.
    EXPECT_EQ(units->Index(), 1);
    EXPECT_EQ(Shown(), "1.50");
    units->Index(0);
    Notify(IDC_RESIZE_UNIT);
    EXPECT_EQ(Shown(), "1536");
}

TEST_F(ResizePageTest, SparseFileOfFiveGigabytesIsCutToTheAskedLength)
{
    std::string file = dir.Write("big.bin", "start");
    // truncate extends the five bytes to 5 GB with a hole, which takes hardly any disk space.
    ASSERT_EQ(::truncate(file.c_str(), 5 * GB), 0);
    Choose(file);
    EXPECT_EQ(Shown(), "5.00");
    EXPECT_EQ(units->Index(), 3);

    // One answer for each Set below: the first is refused, the second confirmed.
    answerer.Answers = {QMessageBox::No, QMessageBox::Yes};
    Set("4.5", 3);
    EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t(5 * GB)) << "No leaves the file";
    // The comma is read as a decimal mark, and 4.5 times 2^30 is 4831838208. The question shows
    // the number as read, with a point, so both questions are the same.
    Set("4,5", 3);
    std::string question = "Do you really want to set the size of '" + file + "'\nto 4831838208 bytes (4.5 GB)?";
    EXPECT_EQ(texts, (std::vector<std::string>{question, question}));
    EXPECT_EQ(std::filesystem::file_size(file), 4831838208u);
    char start[5] = {};
    std::ifstream(file, std::ios::binary).read(start, 5);
    EXPECT_EQ(std::string(start, 5), "start");
    EXPECT_EQ(window->Resize->FileLength, 4831838208) << "read again after setting";
}

TEST_F(ResizePageTest, RefusedSizesAskNothing)
{
    std::string file = dir.Write("a.txt", "keep me");
    Choose(file);
    struct RefusedCase
    {
        const char *size;
        int unit;
        std::string text;
    };
    // 9000000000 GB are about 9.66e18 bytes, beyond the 9.22e18 that a 64-bit length can hold.
    const RefusedCase cases[] = {
        {"12abc", 0, "'12abc' is not a size.\nType a number such as 12, 1.5 or 1,5."},
        {"-3", 1, "'-3' is not a size.\nType a number such as 12, 1.5 or 1,5."},
        {"nan", 3, "'nan' is not a size.\nType a number such as 12, 1.5 or 1,5."},
        {"", 0, "'' is not a size.\nType a number such as 12, 1.5 or 1,5."},
        {"9000000000", 3, "'9000000000' GB is too large for the size of a file."},
        {"1,000", 0, "'1,000' is not a whole number of bytes.\nType the bytes without a decimal mark, such as 1536."},
        {"1.5", 0, "'1.5' is not a whole number of bytes.\nType the bytes without a decimal mark, such as 1536."},
        {"1,000", 1,
         "'1,000' KB is ambiguous: the mark may separate thousands or decimals.\n"
         "Type a thousand as 1000, decimals as 1.5 or 1,25."},
    };
    for (const RefusedCase &c : cases) {
        texts.clear();
        answerer.Answers = {QMessageBox::Yes};  // would confirm a question, were one asked
        Set(c.size, c.unit);
        // Exactly one box: the refusal. A question after it would add a second text.
        EXPECT_EQ(texts, std::vector<std::string>{c.text});
    }
    EXPECT_EQ(TempDir::Contents(file), "keep me");
}

// The length shown, converted and set is always that of the file the field
// names now, not of one named before.
TEST_F(ResizePageTest, TypedPathShowsItsOwnLength)
{
    std::string small = dir.Write("a.bin", std::string(1536, 'a')), big = dir.Write("big.bin", "start");
    ASSERT_EQ(::truncate(big.c_str(), 5 * GB), 0);
    struct TypedCase
    {
        std::string path;
        int unit;
        std::string shown;
        std::int64_t length;
    };
    // The order matters. After big, a path without a length must empty the field and give -1,
    // while the unit stays at 3; the last case shows that a good path then brings back both length
    // and unit.
    const TypedCase cases[] = {
        {small, 1, "1.50", 1536},
        {big, 3, "5.00", 5 * GB},
        {dir / "missing", 3, "", -1},
        {dir.Path(), 3, "", -1},  // a folder has no length to set
        {small, 1, "1.50", 1536},
    };
    for (const TypedCase &c : cases) {
        Type(c.path);
        EXPECT_EQ(Shown(), c.shown) << c.path;
        EXPECT_EQ(units->Index(), c.unit) << c.path;
        EXPECT_EQ(window->Resize->FileLength, c.length) << c.path;
    }
}

TEST_F(ResizePageTest, UnitChangeAndSettingUseTheFileNamedNow)
{
    std::string small = dir.Write("a.bin", std::string(1536, 'a')), big = dir.Write("big.bin", "start");
    ASSERT_EQ(::truncate(big.c_str(), 5 * GB), 0);
    Type(small);
    // Put in with no edit notification: only the unit change reads it.
    window->SetCtrlName(IDC_RESIZE_FILE, big.c_str());
    // Had the length of small been kept, 1536 bytes in GB would show as "0.00".
    units->Index(3);
    Notify(IDC_RESIZE_UNIT);
    EXPECT_EQ(Shown(), "5.00");
    EXPECT_EQ(window->Resize->FileLength, 5 * GB);

    // The field still holds "5.00" in GB, so the file is set to the length it already has. The
    // question proves which file is meant, and small must keep its content.
    answerer.Answers = {QMessageBox::Yes};
    Notify(IDC_RESIZE_SET);
    EXPECT_EQ(texts, std::vector<std::string>{"Do you really want to set the size of '" + big +
                                              "'\nto 5368709120 bytes (5.0 GB)?"});
    EXPECT_EQ(std::filesystem::file_size(big), std::uintmax_t(5 * GB));
    EXPECT_EQ(TempDir::Contents(small), std::string(1536, 'a'));
}

TEST_F(ResizePageTest, FailuresAreReportedWithTheirReason)
{
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    std::string file = dir.Write("a.txt", "keep me");
    Choose(file);
    window->SetCtrlName(IDC_RESIZE_FILE, (dir / "fifo").c_str());
    // Each attempt brings up two boxes, the question and then the error, so the questions are
    // texts[0] and texts[2].
    answerer.Answers = {QMessageBox::Yes, QMessageBox::Ok};
    Set("0", 0);
    window->SetCtrlName(IDC_RESIZE_FILE, file.c_str());
    answerer.Answers = {QMessageBox::Yes, QMessageBox::Ok};
    // 4194304 GB are 2^22 times 2^30, or 2^52 bytes. That fits a 64-bit length, so it passes the
    // parser and the question, and only setting the length fails.
    Set("4194304", 3);
    // ASSERT, since the lines below would otherwise read past the end of texts.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "Couldn't open '" + (dir / "fifo") + "' for writing.\nOnly the size of a regular file can be set.");
    EXPECT_EQ(texts[3], "Couldn't set the size of '" + file + "'.\nFile too large.");
    EXPECT_EQ(TempDir::Contents(file), "keep me");
}

}  // namespace
