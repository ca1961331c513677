// A multi-line text control: a single-byte text in a fixed font, always
// wrapped at the width of the view, with web and e-mail links underlined.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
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

// Context menu commands.
enum TextViewCommand
{
    TEXTVIEW_CMD_OPEN_URL = 1,
    TEXTVIEW_CMD_NEW_EMAIL = 2,
    TEXTVIEW_CMD_COPY = 3,
    TEXTVIEW_CMD_CUT = 4,
    TEXTVIEW_CMD_PASTE = 5,
    TEXTVIEW_CMD_COPY_LINK = 6,
    TEXTVIEW_CMD_AUTO_INDENT = 7,
    TEXTVIEW_CMD_CODE_PAGE = 100,  // + the code page's index
};

// The string ids of the context menu's texts (ZulLoadString).
enum TextViewString
{
    TEXTVIEW_STR_NEW_EMAIL = 29001,
    TEXTVIEW_STR_AUTO_INDENT = 29002,
    TEXTVIEW_STR_CODE_PAGE = 29003,
    TEXTVIEW_STR_OPEN_URL = 29004,
    TEXTVIEW_STR_COPY_LINK = 29005,
    TEXTVIEW_STR_CUT = 29006,
    TEXTVIEW_STR_COPY = 29007,
    TEXTVIEW_STR_PASTE = 29008,
};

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
    // sends NOTIFY_TEXT_CHANGED. ReplaceAt puts dataLen bytes in place of the
    // len bytes at pos as one change.
    bool InsertAt(int pos, const char *data, int len);
    bool DeleteAt(int pos, int len);
    bool ReplaceAt(int pos, int len, const char *data, int dataLen);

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

    // Link runs, sorted by start. Edits rescan only the links round the change.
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

    // Caret and selection. MoveCaret is the one way the caret moves: extend
    // selects from where it was; positions outside the text are ignored.
    void MoveCaret(int pos, bool extend, bool repaintAll);
    int GetCaret() const { return CaretPos; }
    int GetSelFrom() const { return SelFrom; }
    int GetSelTo() const { return SelTo; }
    // A selection of at least one byte.
    bool HasSelection() const;
    // Deletes the selected bytes; copy (when given) receives them.
    void RemoveSelection(std::string *copy = nullptr);
    // The text position under a view point, -1 for none.
    int PositionAt(int x, int y);
    // Selects the word at pos (a double click); the caret stays.
    void SelectWordAt(int pos);
    // kind 1: start of the next newline-delimited line, 2: start of the line
    // holding pos, 3: end of that line.
    int LogicalLineBound(int pos, int kind) const;
    // Tab and Shift+Tab on a selection: indents every non-empty line it
    // touches by a tab, or takes up to four columns of blanks off each.
    bool ShiftLines(bool outdent);
    bool GetKeepIndent() const { return KeepIndent; }
    void SetKeepIndent(bool keep) { KeepIndent = keep; }

    // The clipboard holds Unicode text: the selected bytes are converted
    // from the code page, pasted text back to it ('?' for what it lacks).
    bool CopyToClipboard();  // true without a selection (nothing to do)
    bool CutToClipboard();   // deletes only what reached the clipboard
    void PasteFromClipboard();
    bool PutOnClipboard(std::string_view bytes);
    // Every line feed as CR LF, CRs already there dropped: for a clipboard
    // whose platform ends lines so.
    static std::string ToCrLf(std::string_view text);
    // A context menu text by string id (TextViewString).
    static const char *MenuText(int id);

    // Event hooks.
    bool OnKey(GKey &k) override;
    // Input methods: the commit goes in like pasted text, the preedit is
    // drawn at the caret until the input method ends or commits it.
    void OnTextInput(const GTextInput &in) override;
    GTextInputState TextInputState() override;
    const std::string &GetPreedit() const { return preedit_; }
    void OnMouseClick(GMouse &m) override;
    void OnMouseMove(GMouse &m) override;
    int OnHitTest(int x, int y) override;
    GMessage::Result OnEvent(GMessage *msg) override;
    // The find and replace dialogs' requests: select the next match from the
    // caret; replace the selected match and select the next; replace every
    // match in the text as one change.
    bool OnFindNext() override;
    bool OnReplaceNext() override;
    int OnReplaceAll() override;
    // Called after Enter (and on Ctrl+Enter); does nothing here.
    virtual void OnEnterKey(GKey &k) { (void)k; }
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
    // Keys.
    bool OnCharacter(const GKey &k);
    bool OnKeyCode(GKey &k);
    bool OnCtrlLetter(int letter);
    void TypeByte(char byte);
    void TypeUtf8Byte(unsigned char byte);
    void Backspace();
    void Enter(GKey &k);
    void DeleteKey(bool shift);
    bool DeleteSelection();
    int HomeTarget() const;
    int RowMoveTarget(int rows) const;
    void GoToRow();
    // Scrolling and repainting for the caret.
    int VisibleRows();
    bool ScrollToRow(int index);
    void InvalidateRow(const GTextLine &row);
    bool RowLengthIs(int pos, int length) const;
    // The context menu.
    void ShowContextMenu(const GMouse &m);
    void DoContextCommand(int id, GTextStyle *link);
    std::string_view Text() const;

    // Unicode text typed, pasted or put in by the replace dialog, as the
    // view's bytes: in the code page, cut at a 0, without CRs.
    std::string UnicodeToText(std::string_view utf8) const;
    // That text in place of the selection, the caret after it.
    void TypeText(std::string_view utf8);
    bool DialogFindOptions(struct FindOptions &options) const;

    static constexpr int CapacityStep = 64;  // the buffer grows in steps of this
    bool SetText(const char *text, std::size_t length);
    bool Reallocate(int capacity);
    // The added bytes of data in place of the removed bytes at pos, in a
    // buffer of the given capacity.
    bool Splice(int pos, int removed, const char *data, int added, int capacity);
    void TextChanged(int pos, int removed, int added);
    // Re-wraps after the bytes [pos, pos + removed) became [pos, pos + added):
    // from the row before the change up to the first row start after it that
    // a full wrap also has; the rows after it only move.
    void RewrapChange(int pos, int removed, int added);
    void RescanLinks(int pos, int removed, int added);
    void MakeLinkFont();
    void WrapRows(int available);
    struct TextWrapMetrics Metrics(int available, std::array<int, 256> &whole) const;
    void ShowScrollBar();
    struct PaintState;
    void PaintRow(GSurface *surface, const GTextLine &row, int dy, int rowY, PaintState &state);
    void SwitchSelection(PaintState &state);
    void PaintPreedit(GSurface *surface, const PaintState &state);
    // The x of the caret in its row.
    int CaretX(const GTextLine &row);
    GFont *PreeditFont();
    std::size_t SkipSelectedRuns(std::size_t index) const;

    std::size_t nextRun_ = 0;  // where NextRun(-1) goes on
    std::string typedUtf8_;    // the start of a character typed as several bytes
    std::string preedit_;      // UTF-8 an input method is composing at the caret
    int preeditCaret_ = 0;     // byte offset in preedit_, -1: none
    std::unique_ptr<GFont> preeditFont_;  // made when needed
    // The metrics of the last wrap, so that a change re-wraps only its rows
    // while they are the same.
    std::array<int, 256> wrapWidths_{};
    int wrapTab_ = 0, wrapAvailable_ = 0, wrapRowHeight_ = 0;
};
