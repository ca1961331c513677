// A multi-line text control: a single-byte text in a fixed font, always
// wrapped at the width of the view, with web and e-mail links underlined.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "textview/GTextLine.h"
#include "textview/GTextStyle.h"
#include "zul/gui/GFindReplace.h"
#include "zul/gui/GLayout.h"

class GdcFontType;
class GFont;
class GSurface;

// Notification codes the control sends to its notify target (or its parent).
inline constexpr int NOTIFY_TEXT_CHANGED = 1;
inline constexpr int NOTIFY_CARET_MOVED = 2;
inline constexpr int NOTIFY_CODEPAGE_CHANGED = 4;
// The id of the vertical scroll bar.
inline constexpr int TEXTVIEW_SCROLL_ID = 1000;

class GTextView : public GLayout, public GFindReplace
{
public:
    // viewValue and reserved are kept for callers of the original control and
    // not used. Without a font type the text font is "Courier New" 10 (or the
    // desktop's fixed-width font).
    GTextView(int id, int x, int y, int cx, int cy, int viewValue = 0, int reserved = 0,
              GdcFontType *fontType = nullptr);
    ~GTextView() override;

    // Replaces the whole text (carriage returns are dropped); false for null.
    bool Name(const char *text) override;
    // A copy of the text, from any thread.
    std::string Name() override;
    int GetLength() const { return Length; }
    // A copy of up to len bytes of the text from pos (clamped to the text).
    std::string TextRange(int pos, int len) const;

    // The editing primitives; every change re-wraps, rescans the links and
    // sends NOTIFY_TEXT_CHANGED.
    bool InsertAt(int pos, const char *data, int len);
    bool DeleteAt(int pos, int len);

    // Fonts. SetFont copies font into the text font (the link font follows).
    GFont *GetFont() { return TextFont.get(); }
    virtual void SetFont(GFont *font);
    GFont *GetLinkFont() { return LinkFont.get(); }

    // Code pages (GdcCodePage.h): the fonts show bytes of 0x80 and above in
    // the chosen code page, while positions and widths stay byte-based.
    void SetCodePage(int index);
    int GetCodePage() const { return CodePageIndex; }
    const char *MapForDisplay(const char *bytes, int len);

    // Layout upkeep.
    virtual void WrapText();
    virtual void MeasureFont();
    void SyncScrollBar(bool reset);

    // Rows: the row holding pos (the byte after a row belongs to its end) and
    // its index, or null.
    const GTextLine *RowAt(int pos, int *index = nullptr) const;
    const std::vector<GTextLine> &GetRows() const { return Rows; }
    int GetRowCount() const { return RowCount; }
    int GetRowHeight() const { return RowHeight; }
    int GetLeftMargin() const { return LeftMargin; }
    // The first visible row (the vertical scroll position), 0 without a bar.
    int ScrollPos();

    // Link runs, sorted by start.
    virtual void ScanLinks();
    void AddRun(std::unique_ptr<GTextStyle> run);
    GTextStyle *RunAt(int pos) const;
    // The next run to draw: from >= 0 starts with the first run that does not
    // end before from, -1 continues after the run returned last. Runs wholly
    // inside the selection are skipped (they are drawn as selected text).
    GTextStyle *NextRun(int from);
    std::size_t RunCount() const { return StyleRuns.size(); }
    // Pixel width of len bytes drawn from startX (tab stops count from 0).
    int MeasureRun(GFont *font, const char *bytes, int len, int startX);

    // Opens a link text: a web address with the desktop, an e-mail address
    // with the mail composer.
    virtual void OpenLink(const char *link);

    // Event hooks.
    void OnPaint(GSurface *surface) override;
    void OnFocus(bool focus) override;
    void OnPosChange() override;
    int OnNotify(GView *ctrl, int flags) override;
    void OnMouseWheel(double lines) override;

protected:
    int CodePageIndex = 0;     // display code page, 0: none
    bool KeepIndent = false;   // "Auto Indent"
    std::unique_ptr<GFont> TextFont;
    std::unique_ptr<GFont> LinkFont;  // TextFont underlined, in the link colour
    int RowHeight = 1;
    int RowCount = 1;
    int LeftMargin = 4;
    int SelFrom = -1;          // selection anchor, -1: none
    int SelTo = -1;            // selection moving end, -1: none
    bool Dragging = false;
    int TopRowY = 0;           // document y of the first visible row at the last paint
    std::vector<GTextLine> Rows;
    std::vector<std::unique_ptr<GTextStyle>> StyleRuns;
    std::unique_ptr<char[]> Buffer;  // the text, NUL-terminated at Length
    int CaretPos = 0;
    int Length = 0;
    int Capacity = 0;

private:
    bool SetText(const char *text, std::size_t length);
    bool Reallocate(int capacity);
    void TextChanged();
    void MakeLinkFont();
    void WrapRows(int available);
    void ShowScrollBar();
    struct PaintState;
    void PaintRow(GSurface *surface, const GTextLine &row, int dy, int rowY, PaintState &state);
    void SwitchSelection(PaintState &state);
    std::size_t SkipSelectedRuns(std::size_t index) const;

    std::size_t nextRun_ = 0;  // where NextRun(-1) goes on
};
