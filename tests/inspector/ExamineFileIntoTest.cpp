// The examination as the panes see it: the order of what they show, and
// panes that go away during the event pass.
#include "inspector/ExamineFileInto.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <string>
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

class ExamineFileIntoTest : public InspectorFolder
{
};

TEST_F(ExamineFileIntoTest, ShowsExaminingFirstThenTheResult)
{
    GPreview preview;
    preview.SetImage(std::make_unique<GMemDC>(5, 5, 24));
    RecordingPane pane(&preview);
    WriteText(PathOf("a.gif"), "not an image");

    // What the pane holds while the waiting events are handled.
    std::string duringEvents;
    QTimer::singleShot(0, [&] { duringEvents = pane.Name(); });
    ExamineFileInto(&pane, &preview, PathOf("a.gif"));

    EXPECT_EQ(duringEvents, "Examining file...");
    EXPECT_EQ(pane.Texts, (std::vector<std::string>{"Examining file...", "Unknown type"}));
    EXPECT_EQ(pane.ImageShown, (std::vector<bool>{false, false})) << "the old image must go first";
    EXPECT_EQ(preview.GetImage(), nullptr);
}

TEST_F(ExamineFileIntoTest, AnImageGoesToThePreview)
{
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), TestGif{}));
    GPreview preview;
    RecordingPane pane;
    ExamineFileInto(&pane, &preview, PathOf("bands.gif"));
    EXPECT_EQ(pane.Name(), GifText40x30);
    ASSERT_NE(preview.GetImage(), nullptr);
    EXPECT_EQ(preview.GetImage()->X(), 40);
}

TEST_F(ExamineFileIntoTest, WorksWithoutPanes)
{
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), TestGif{}));
    ExamineFileInto(nullptr, nullptr, PathOf("bands.gif"));
    RecordingPane pane;
    ExamineFileInto(&pane, nullptr, PathOf("bands.gif"));
    EXPECT_EQ(pane.Name(), GifText40x30);
}

TEST_F(ExamineFileIntoTest, PanesDeletedDuringTheEventPassAreLeftAlone)
{
    // As when the window is closed while the examination lets events through.
    ASSERT_TRUE(WriteGifWithGiflib(PathOf("bands.gif"), TestGif{}));
    auto *preview = new GPreview;
    auto *pane = new RecordingPane(preview);
    bool deleted = false;
    QTimer::singleShot(0, [&] {
        delete pane;
        delete preview;
        deleted = true;
    });
    ExamineFileInto(pane, preview, PathOf("bands.gif"));  // ASan reports any use
    EXPECT_TRUE(deleted) << "the panes were to go during the examination";
}
}  // namespace
