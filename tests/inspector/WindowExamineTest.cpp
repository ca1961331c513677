// Files dropped on the main window, or named on its command line, examined
// on page "View" of the real window (offscreen platform).
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "app/Tarvel.h"
#include "inspector/FileExaminer.h"
#include "inspector/GPreview.h"
#include "inspector/InspectorFiles.h"
#include "textview/GTextView.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ZulColour.h"

namespace
{
class WindowExamineTest : public InspectorFolder
{
protected:
    void SetUp() override
    {
        InspectorFolder::SetUp();
        window_ = new Tarvel(PathOf("tarvel.r"));
        handle_ = window_->Handle();
        ProcessEvents();
        ASSERT_NE(window_->Tabs, nullptr);
        window_->Tabs->Value(PAGE_VIEW);  // its panes are made when first shown
        ASSERT_NE(window_->Inspector->TextView, nullptr);
        ASSERT_NE(window_->Inspector->Preview, nullptr);
    }

    void TearDown() override
    {
        if (handle_)
            handle_->close();  // the window deletes itself
        ProcessEvents();
        InspectorFolder::TearDown();
    }

    static void ProcessEvents()
    {
        for (int i = 0; i < 3; ++i)
            GApp::TheApp->Run(false);
    }

    std::string Text() const { return window_->Inspector->TextView->Name(); }

    // Waits until the examination the window runs has shown its result.
    bool Examined() const
    {
        return PumpUntil([this] { return window_->Inspector->Examiner && !window_->Inspector->Examiner->Busy(); });
    }

    // The preview pane as it is on the screen.
    QImage PreviewShown()
    {
        ProcessEvents();
        return window_->Inspector->Preview->Handle()->grab().toImage();
    }

    static QColor AsQColor(COLOUR c) { return QColor(R24(c), G24(c), B24(c)); }

    Tarvel *window_ = nullptr;
    QPointer<QWidget> handle_;  // null once the window is gone
};

TEST_F(WindowExamineTest, DroppedGifShowsItsTypeAndPicture)
{
    TestGif gif;
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), gif));
    window_->OnFilesDropped({PathOf("bands.gif")});
    ASSERT_TRUE(Examined());

    EXPECT_EQ(window_->Tabs->Value(), PAGE_VIEW);
    EXPECT_EQ(Text(), GifText40x30);
    QImage shown = PreviewShown();
    ASSERT_GT(shown.width(), 50);
    ASSERT_GT(shown.height(), 40);
    for (auto [x, y] : {std::pair{0, 0}, {15, 5}, {39, 29}, {25, 12}, {5, 25}})
        EXPECT_EQ(QColor(shown.pixel(x, y)), AsQColor(gif.ColourAt(x, y))) << x << ", " << y;
    EXPECT_EQ(QColor(shown.pixel(45, 5)), AsQColor(ZulColour(11)));
    EXPECT_EQ(QColor(shown.pixel(5, 35)), AsQColor(ZulColour(11)));
}

TEST_F(WindowExamineTest, TextNamedGifAfterAnImageEndsAsUnknownType)
{
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), TestGif{}));
    WriteText(PathOf("a.gif"), "hello, this is no picture\n");
    window_->OnFilesDropped({PathOf("bands.gif")});
    ASSERT_TRUE(Examined());
    ASSERT_NE(window_->Inspector->Preview->GetImage(), nullptr);

    window_->OnFilesDropped({PathOf("a.gif")});
    ASSERT_TRUE(Examined());
    EXPECT_EQ(Text(), "Unknown type");
    EXPECT_EQ(window_->Inspector->Preview->GetImage(), nullptr);
    // "Preview: n/a" on the background, where the picture was.
    QImage shown = PreviewShown();
    const QColor background = AsQColor(ZulColour(11));
    EXPECT_EQ(QColor(shown.pixel(0, 0)), background);
    EXPECT_EQ(QColor(shown.pixel(39, 29)), background);
    bool textDrawn = false;
    for (int y = 4; y < 24 && !textDrawn; ++y)
    {
        for (int x = 4; x < 60 && !textDrawn; ++x)
            textDrawn = QColor(shown.pixel(x, y)) != background;
    }
    EXPECT_TRUE(textDrawn);
}

TEST_F(WindowExamineTest, DroppedMp3ReportsTheStream)
{
    WriteBytes(PathOf("song.mp3"), Mp3Stream(40));
    window_->OnFilesDropped({PathOf("song.mp3"), PathOf("bands.gif")});  // only the first counts
    ASSERT_TRUE(Examined());
    EXPECT_EQ(window_->Tabs->Value(), PAGE_VIEW);
    EXPECT_EQ(Text(), Mp3Text40);
    EXPECT_EQ(window_->Inspector->Preview->GetImage(), nullptr);
}

TEST_F(WindowExamineTest, FileOnTheCommandLineIsExamined)
{
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), TestGif{}));
    GApp::TheApp->OnCmdLine({PathOf("bands.gif")});
    ASSERT_TRUE(Examined());
    EXPECT_EQ(window_->Tabs->Value(), PAGE_VIEW);
    EXPECT_EQ(Text(), GifText40x30);
    EXPECT_NE(window_->Inspector->Preview->GetImage(), nullptr);
}

TEST_F(WindowExamineTest, DropOfAHugeFileReturnsAtOnceAndClosingCancelsIt)
{
    WriteSparse(PathOf("x.mpg"), std::uintmax_t(4) << 30);
    window_->OnFilesDropped({PathOf("x.mpg")});
    EXPECT_EQ(window_->Tabs->Value(), PAGE_VIEW);
    EXPECT_EQ(Text(), "Examining file...");
    EXPECT_TRUE(window_->Inspector->Examiner->Busy());

    // Closing the window while the file is read: the window goes at once,
    // and nothing is shown in its panes afterwards (ASan would see it).
    handle_->close();
    ASSERT_TRUE(PumpUntil([&] { return handle_.isNull(); }));
    PumpUntil([] { return false; }, 300);
}
}  // namespace
