// Strings, system colours, the graphics device and the platform code.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QDesktopServices>
#include <QPalette>
#include <QUrl>
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "core/TempDir.h"
#include "zul/gui/GClipBoard.h"
#include "zul/gui/GdcDevice.h"
#include "zul/gui/ZulColour.h"
#include "zul/gui/ZulExecute.h"
#include "zul/gui/ZulLoadString.h"

TEST(ZulLoadString, TextViewMenuStrings)
{
    EXPECT_STREQ(ZulLoadString(29001), "New Email to...");
    EXPECT_STREQ(ZulLoadString(29004), "Open URL");
    EXPECT_STREQ(ZulLoadString(29008), "Paste");
    // An id without a string gives a null pointer, not an empty string, so a caller has to check
    // before using the result. These two ids lie just outside the range tried above.
    EXPECT_EQ(ZulLoadString(29000), nullptr);
    EXPECT_EQ(ZulLoadString(29009), nullptr);
}

TEST(ZulColour, ComesFromThePaletteWithRedInTheLowByte)
{
    TestApp();
    // The palette belongs to the whole application. It is put back at the end, or later tests in
    // the same process would see these colours.
    QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(200, 100, 50));
    QApplication::setPalette(p);
    // Red is the lowest byte: 1 + (2 << 8) + (3 << 16) = 0x030201. Index 11 follows the palette's
    // Base and index 13 its Highlight; an index outside the table gives 0.
    EXPECT_EQ(ZulColour(11), 0x030201u);
    EXPECT_EQ(ZulColour(13), Rgb24(200, 100, 50));
    EXPECT_EQ(ZulColour(-1), 0u);
    EXPECT_EQ(ZulColour(99), 0u);
    QApplication::setPalette(saved);
}

TEST(GdcDevice, OneInstanceReportsTheScreen)
{
    TestApp();
    EXPECT_EQ(GdcDevice::Instance(), nullptr);
    {
        // The constructor registers the device and the destructor clears it again, so the inner
        // block ends its life before the last check.
        GdcDevice device;
        EXPECT_EQ(GdcDevice::Instance(), &device);
        EXPECT_GE(device.GetBits(), 16);
        EXPECT_GT(device.X(), 0);
        EXPECT_GT(device.Y(), 0);
    }
    EXPECT_EQ(GdcDevice::Instance(), nullptr);
}

TEST(ZulGetOs, ReportsASystemWithAHandCursor)
{
    int major = 0;
    // The version comes back through the pointer. It starts at 0, so a call that left it alone
    // would fail the next check.
    EXPECT_EQ(ZulGetOs(&major), ZUL_OS_NT);
    EXPECT_GE(major, 5);
}

TEST(ZulExecute, RefusesWhatItCannotStart)
{
    TestApp();
    EXPECT_FALSE(ZulExecute(nullptr, "", "."));
    EXPECT_FALSE(ZulExecute("", "", "."));
    EXPECT_FALSE(ZulExecute("no-such-program-anywhere", "--help", "."));
}

TEST(ZulExecute, StartsAProgramWithAnArgumentListAndNoShell)
{
    TestApp();
    std::string out = std::string(TARVEL_BINARY_DIR) + "/zul_execute_out";
    // The name is the same on every run. An old file would end the wait below before the program
    // has written anything.
    std::remove(out.c_str());
    // A shell would run the second command; an argument list just prints it.
    std::string args = "-c 'printf %s \"$0\" > " + out + "' 'x; touch " + out + ".shell'";
    // The single quotes make three arguments: -c, the script, and the text starting with x;. The
    // started sh takes the last one as $0 and prints it unchanged.
    ASSERT_TRUE(ZulExecute("sh", args.c_str(), "."));
    // ZulExecute does not wait for the program to finish, so the file is polled for, at most 200
    // times.
    for (int i = 0; i < 200 && !std::ifstream(out).good(); ++i)
        PumpEvents(10);
    // The redirection creates the file before printf fills it, so finding it is not enough; this
    // gives the text time to arrive.
    PumpEvents(50);
    std::ifstream result(out);
    std::string written((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "x; touch " + out + ".shell");
    EXPECT_FALSE(std::ifstream(out + ".shell").good());
}

namespace
{
// Stands in for the desktop: keeps the addresses it is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    std::vector<std::string> urls;

public slots:
    // setUrlHandler finds this slot by its name, which is why the class needs Q_OBJECT and the
    // .moc file included at the end. The encoded form keeps bytes that are not valid UTF-8
    // comparable, as percent escapes.
    void Open(const QUrl &url) { urls.push_back(url.toEncoded().toStdString()); }
};
}  // namespace

// A path reaches the desktop byte for byte, also when it is not valid UTF-8.
TEST(ZulExecute, OpensALocalFileByItsBytes)
{
    TestApp();
    TempDir dir;
    const std::string file = dir.Write("100% \xff\xfe.txt", "x");
    UrlCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "Open");
    EXPECT_TRUE(ZulExecute(file.c_str(), "", "."));
    EXPECT_TRUE(ZulExecute(("\"" + dir.Path() + "\"").c_str(), "", "."));  // quoted, as a command line has it
    // The handler is registered for the whole process and points to a local object, so it has to
    // go before desktop does.
    QDesktopServices::unsetUrlHandler("file");
    // In the expected address % becomes %25, the space %20, and the two raw bytes %FF and %FE.
    EXPECT_EQ(desktop.urls, (std::vector<std::string>{"file://" + dir.Path() + "/100%25%20%FF%FE.txt",
                                                       "file://" + dir.Path()}));
}

TEST(GClipBoard, TextRoundTrip)
{
    TestApp();
    GClipBoard clip;
    // A null text is refused. Without an argument Text reads the clipboard, and the line break
    // must come back as \r\n.
    EXPECT_FALSE(clip.Text(nullptr));
    ASSERT_TRUE(clip.Text("line one\r\nline two"));
    EXPECT_EQ(clip.Text(), "line one\r\nline two");
}

#include "ZulMiscTest.moc"
