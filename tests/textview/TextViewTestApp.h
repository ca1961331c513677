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

// Code pages the tests use, and "Привет" in KOI8-R and in UTF-8.
inline constexpr int WINDOWS1252 = 3;
inline constexpr int KOI8R = 11;
inline constexpr char Koi8Hello[] = "\xF0\xD2\xC9\xD7\xC5\xD4";
inline constexpr char Utf8Hello[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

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
