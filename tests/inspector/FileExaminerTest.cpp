// The examination as the panes see it: what they show while the file is read
// on a worker, which result counts, and an examiner that goes mid-way.
#include "inspector/FileExaminer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "inspector/GPreview.h"
#include "inspector/InspectorFiles.h"
#include "zul/core/GSurface.h"

namespace
{
// A text pane that remembers every text it was given, and whether the
// preview still held an image at that moment.
class RecordingPane : public GView
{
public:
    explicit RecordingPane(const GPreview *preview = nullptr) : preview_(preview) {}
    using GView::Name;
    bool Name(const char *text) override
    {
        Texts.push_back(text);
        ImageShown.push_back(preview_ && preview_->GetImage());
        return GView::Name(text);
    }
    std::vector<std::string> Texts;
    std::vector<bool> ImageShown;

private:
    const GPreview *preview_;
};

using Texts = std::vector<std::string>;
constexpr std::uintmax_t FourGigabytes = std::uintmax_t(4) << 30;

class FileExaminerTest : public InspectorFolder
{
protected:
    static bool Finished(const FileExaminer &examiner)
    {
        return PumpUntil([&] { return !examiner.Busy(); });
    }
};

TEST_F(FileExaminerTest, ReturnsAtOnceShowingExaminingThenTheResult)
{
    GPreview preview;
    preview.SetImage(std::make_unique<GMemDC>(5, 5, 24));
    RecordingPane pane(&preview);
    FileExaminer examiner(&pane, &preview);
    WriteText(PathOf("a.gif"), "not an image");

    examiner.Examine(PathOf("a.gif"));
    EXPECT_EQ(pane.Texts, Texts{"Examining file..."});
    EXPECT_EQ(preview.GetImage(), nullptr) << "the old image must go first";

    ASSERT_TRUE(Finished(examiner));
    EXPECT_EQ(pane.Texts, (Texts{"Examining file...", "Unknown type"}));
    EXPECT_EQ(pane.ImageShown, (std::vector<bool>{false, false}));
}

TEST_F(FileExaminerTest, AnImageGoesToThePreview)
{
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), TestGif{}));
    GPreview preview;
    RecordingPane pane;
    FileExaminer examiner(&pane, &preview);
    examiner.Examine(PathOf("bands.gif"));
    ASSERT_TRUE(Finished(examiner));
    EXPECT_EQ(pane.Name(), GifText40x30);
    ASSERT_NE(preview.GetImage(), nullptr);
    EXPECT_EQ(preview.GetImage()->X(), 40);
}

TEST_F(FileExaminerTest, WorksWithoutPanes)
{
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), TestGif{}));
    FileExaminer none(nullptr, nullptr);
    none.Examine(PathOf("bands.gif"));
    ASSERT_TRUE(Finished(none));
    RecordingPane pane;
    FileExaminer textOnly(&pane, nullptr);
    textOnly.Examine(PathOf("bands.gif"));
    ASSERT_TRUE(Finished(textOnly));
    EXPECT_EQ(pane.Name(), GifText40x30);
}

TEST_F(FileExaminerTest, OnlyTheLatestResultIsShown)
{
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), TestGif{}));
    WriteBytes(PathOf("song.mp3"), Mp3Stream(40));
    GPreview preview;
    RecordingPane pane;
    FileExaminer examiner(&pane, &preview);

    examiner.Examine(PathOf("bands.gif"));
    // Time for the first result to be handed over; it must still not show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    examiner.Examine(PathOf("song.mp3"));
    ASSERT_TRUE(Finished(examiner));
    PumpUntil([] { return false; }, 300);  // anything late would show now

    EXPECT_EQ(pane.Texts, (Texts{"Examining file...", "Examining file...", Mp3Text40}));
    EXPECT_EQ(preview.GetImage(), nullptr);
}

TEST_F(FileExaminerTest, ANewExaminationCancelsALongOne)
{
    WriteSparse(PathOf("film.mpg"), FourGigabytes);
    WriteBytes(PathOf("song.mp3"), Mp3Stream(40));
    RecordingPane pane;
    FileExaminer examiner(&pane, nullptr);
    examiner.Examine(PathOf("film.mpg"));
    examiner.Examine(PathOf("song.mp3"));
    ASSERT_TRUE(Finished(examiner));
    EXPECT_EQ(pane.Texts, (Texts{"Examining file...", "Examining file...", Mp3Text40}));
}

TEST_F(FileExaminerTest, ExaminerAndPanesMayGoWhileAFileIsRead)
{
    // As when the window is closed during the examination of a large file.
    WriteSparse(PathOf("film.mpg"), FourGigabytes);
    auto preview = std::make_unique<GPreview>();
    auto pane = std::make_unique<RecordingPane>(preview.get());
    auto examiner = std::make_unique<FileExaminer>(pane.get(), preview.get());
    examiner->Examine(PathOf("film.mpg"));
    // The user interface goes on meanwhile.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 5; }));
    EXPECT_TRUE(examiner->Busy()) << "4 GB were read before five timer ticks";
    examiner.reset();
    pane.reset();
    preview.reset();
    PumpUntil([] { return false; }, 300);  // ASan reports any use of what went
}
}  // namespace
