// The application and helpers shared by the text view tests.
#pragma once

#include <vector>

#include "textview/GTextView.h"
#include "zul/gui/GView.h"

#include "gui/GuiTestApp.h"

// The palette of the tests, as 0xRRGGBB.
inline constexpr unsigned TestBase = 0xFFFFFF;
inline constexpr unsigned TestText = 0x000000;
inline constexpr unsigned TestHighlight = 0x008000;
inline constexpr unsigned TestHighlightedText = 0xFFFF00;

// The test application (TestApp) with the palette above.
GApp *TextViewApp();

// A text view whose inner state the tests may set and read.
class TestTextView : public GTextView
{
public:
    explicit TestTextView(int width = 200, int height = 100) : GTextView(102, 0, 0, width, height, 0, 0, nullptr) {}
    using GTextView::Capacity;
    using GTextView::CaretPos;
    using GTextView::SelFrom;
    using GTextView::SelTo;
    using GTextView::StyleRuns;
    using GTextView::TopRowY;
};

// Records the notification codes it receives.
class NotifyRecorder : public GView
{
public:
    int OnNotify(GView *ctrl, int flags) override
    {
        (void)ctrl;
        Codes.push_back(flags);
        return 0;
    }
    std::vector<int> Codes;
};
