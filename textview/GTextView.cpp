/*
 * Keeps the text in one NUL-terminated buffer together with its fonts. InsertAt, DeleteAt and
 * ReplaceAt clamp their range, choose a capacity and meet in Splice, which moves the bytes and
 * then has TextChanged update rows, links and listeners. Setting the whole text takes another
 * path, SetText, which swaps in a new buffer and wraps and scans from scratch. Font and code page
 * changes end in MeasureFont, which the row geometry depends on.
 */
#include "textview/GTextView.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "textview/GUrl.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GdcFontType.h"

namespace
{
// Gives null instead of throwing, so callers can report a failed allocation as false.
char *NewBuffer(std::size_t size)
{
    return new (std::nothrow) char[size];
}
}  // namespace

GTextView::GTextView(int id, int x, int y, int cx, int cy, int viewValue, int reserved, GdcFontType *fontType)
{
    (void)viewValue;
    (void)reserved;
    FindReplaceParent(this);
    TextInput(true);
    Buffer.reset(NewBuffer(CapacityStep));
    if (Buffer)
    {
        Buffer[0] = 0;
        Capacity = CapacityStep;
    }
    SetId(id);
    SetPos(GRegion(x, y, x + cx - 1, y + cy - 1));
    if (fontType)
    {
        TextFont.reset(fontType->CreateFont(0));
    }
    else
    {
        TextFont = std::make_unique<GFont>(nullptr, -1);
        TextFont->Create("Courier New", 10, 0);
    }
    if (TextFont)
    {
        LinkFont = std::make_unique<GFont>(nullptr, -1);
        MakeLinkFont();
        LinkFont->Create(nullptr, -1, 0);
        // Virtual, but during construction this class's own version runs, not an override.
        MeasureFont();
    }
}

GTextView::~GTextView() = default;

bool GTextView::Name(const char *text)
{
    if (!text)
        return false;
    // The call moves to the UI thread with its own copy of the text, so it doesn't lean on the
    // caller's pointer.
    if (!GUiThread::IsCurrent())
        return GUiThread::Get([this, copy = std::string(text)] { return SetText(copy.c_str(), copy.size()); });
    return SetText(text, std::strlen(text));
}

std::string GTextView::Name()
{
    if (!GUiThread::IsCurrent())
        return GUiThread::Get([this] { return Name(); });
    return Buffer ? std::string(Buffer.get(), std::size_t(Length)) : std::string();
}

// When the text is too long or memory runs out, the view ends up empty and the result is false.
// The bound on length keeps length + 1 within an int.
bool GTextView::SetText(const char *text, std::size_t length)
{
    // Copied before the old buffer goes: the text may be the view's own.
    std::unique_ptr<char[]> fresh(length < std::size_t(INT_MAX) ? NewBuffer(length + 1) : nullptr);
    bool stored = fresh != nullptr;
    Length = 0;
    Capacity = 0;
    if (stored)
    {
        char *end = std::remove_copy(text, text + length, fresh.get(), '\r');
        *end = 0;
        Length = int(end - fresh.get());
        // Counts the bytes allocated, not those kept: "a\r\nb" gives Length 3 and Capacity 5.
        Capacity = int(length + 1);
    }
    Buffer = std::move(fresh);
    CaretPos = 0;
    WrapText();
    ScanLinks();
    SelFrom = SelTo = -1;
    SyncScrollBar(true);
    Invalidate();
    return stored;
}

std::string GTextView::TextRange(int pos, int len) const
{
    // pos is clamped first so that Length - pos cannot be negative as the upper bound for len.
    pos = std::clamp(pos, 0, Length);
    len = std::clamp(len, 0, Length - pos);
    return Buffer ? std::string(Buffer.get() + pos, std::size_t(len)) : std::string();
}

// Capacity must exceed Length to leave room for the terminator. On failure the old buffer stays as
// it was.
bool GTextView::Reallocate(int capacity)
{
    char *bigger = NewBuffer(std::size_t(capacity));
    if (!bigger)
        return false;
    if (Buffer && Length > 0)
        std::memcpy(bigger, Buffer.get(), std::size_t(Length));
    bigger[Length] = 0;
    Buffer.reset(bigger);
    Capacity = capacity;
    return true;
}

bool GTextView::InsertAt(int pos, const char *data, int len)
{
    if (!data || len < 0)
        return false;
    // Summed in 64 bits so that it cannot overflow; the margin of one step below INT_MAX leaves
    // room for rounding the capacity up.
    long long needed = (long long)Length + len + 1;
    if (needed > INT_MAX - CapacityStep)
        return false;
    // Rounds up to a whole step beyond the need: 63 bytes give 64, 64 give 128. The result may
    // also be smaller than the present capacity, in which case the buffer shrinks.
    return Splice(std::clamp(pos, 0, Length), 0, data, len, CapacityStep * (int(needed) / CapacityStep + 1));
}

bool GTextView::DeleteAt(int pos, int len)
{
    pos = std::clamp(pos, 0, Length);
    len = std::min(len, Length - pos);
    return len > 0 && Splice(pos, len, "", 0, Capacity);
}

bool GTextView::ReplaceAt(int pos, int len, const char *data, int dataLen)
{
    if (!data || dataLen < 0)
        return false;
    pos = std::clamp(pos, 0, Length);
    len = std::clamp(len, 0, Length - pos);
    long long needed = (long long)Length - len + dataLen + 1;
    if (needed > INT_MAX - CapacityStep)
        return false;
    // A buffer that is already large enough is kept, so a replacement that fits needs no
    // allocation.
    const int capacity = needed <= Capacity ? Capacity : CapacityStep * (int(needed) / CapacityStep + 1);
    return Splice(pos, len, data, dataLen, capacity);
}

bool GTextView::Splice(int pos, int removed, const char *data, int added, int capacity)
{
    // The data may be a part of the text itself, which reallocating frees.
    std::string own;
    if (Buffer && data >= Buffer.get() && data < Buffer.get() + Capacity)
    {
        own.assign(data, std::size_t(added));
        data = own.data();
    }
    // Done before any byte moves, so a failure leaves the text unchanged.
    if (capacity != Capacity && !Reallocate(capacity))
        return false;
    // The tail moves before the new bytes are written, or they could overwrite it; the ranges may
    // overlap, hence memmove. In "abcdef" with pos 1, removed 2 and "X" added, "def" moves from 3
    // to 2 and the text becomes "aXdef".
    std::memmove(Buffer.get() + pos + added, Buffer.get() + pos + removed, std::size_t(Length - pos - removed));
    std::memcpy(Buffer.get() + pos, data, std::size_t(added));
    Length += added - removed;
    Buffer[Length] = 0;
    TextChanged(pos, removed, added);
    return true;
}

// The notification goes out last, once rows and links have been brought up to date. The caret is
// left to the callers, which move it after the edit.
void GTextView::TextChanged(int pos, int removed, int added)
{
    RewrapChange(pos, removed, added);
    RescanLinks(pos, removed, added);
    TextInputChanged();
    SendNotify(NOTIFY_TEXT_CHANGED);
}

void GTextView::MeasureFont()
{
    if (!TextFont)
        return;
    int old = RowHeight;
    int height = 0;
    TextFont->Size(nullptr, &height, "A");
    // A font that failed to load reports 0; rows are still one pixel high so
    // that the scroll arithmetic never divides by zero.
    RowHeight = std::max(1, height);
    // A tab stop is four "A" widths of the text font; the link font gets the same value so that
    // tabs agree in both.
    int tab = TextFont->X("AAAA");
    TextFont->TabSize(tab);
    if (LinkFont)
        LinkFont->TabSize(tab);
    if (old > 0 && old != RowHeight)
        WrapText();
}

// Needs both fonts. The assignment overwrites the whole link font, so underline and colour must be
// set again after it.
void GTextView::MakeLinkFont()
{
    *LinkFont = *TextFont;
    LinkFont->Underline(true);
    LinkFont->Fore(LINK_COLOUR);
}

void GTextView::SetFont(GFont *font)
{
    if (!font)
        return;
    if (TextFont)
        *TextFont = *font;
    else
        TextFont = std::make_unique<GFont>(*font);
    // The chosen code page stays, whatever the new font was set to.
    TextFont->CodePage(CodePageIndex);
    if (LinkFont)
        MakeLinkFont();
    // This font is a copy of the old text font; PreeditFont makes a new one when next needed.
    preeditFont_.reset();
    MeasureFont();
}

// Only the display changes: the stored bytes stay the same and are shown as other characters.
void GTextView::SetCodePage(int index)
{
    CodePageIndex = index;
    if (TextFont)
        TextFont->CodePage(index);
    if (LinkFont)
        LinkFont->CodePage(index);
    SendNotify(NOTIFY_CODEPAGE_CHANGED);
    MeasureFont();
    Invalidate();
}

const char *GTextView::MapForDisplay(const char *bytes, int len)
{
    // The fonts carry the code page: they draw and measure each stored byte
    // as that code page's character, so the bytes are drawn as they are.
    (void)len;
    return bytes;
}
