// The context menu of a text view, its clipboard commands and the link
// commands.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "textview/CodePageText.h"
#include "textview/GTextView.h"
#include "zul/gui/GClipBoard.h"
#include "zul/gui/GMenuItem.h"
#include "zul/gui/GSubMenu.h"
#include "zul/gui/GdcCodePage.h"
#include "zul/gui/ZulLoadString.h"

namespace
{
// Texts used when the string table has none.
constexpr std::array<std::pair<int, const char *>, 8> BuiltInTexts = {{
    {TEXTVIEW_STR_NEW_EMAIL, "New Email to..."},
    {TEXTVIEW_STR_AUTO_INDENT, "Auto Indent"},
    {TEXTVIEW_STR_CODE_PAGE, "Code page"},
    {TEXTVIEW_STR_OPEN_URL, "Open URL"},
    {TEXTVIEW_STR_COPY_LINK, "Copy link location"},
    {TEXTVIEW_STR_CUT, "Cut"},
    {TEXTVIEW_STR_COPY, "Copy"},
    {TEXTVIEW_STR_PASTE, "Paste"},
}};

// The clipboard of the platform ends lines with CR LF.
#ifdef _WIN32
constexpr bool ClipboardCrLf = true;
#else
constexpr bool ClipboardCrLf = false;
#endif
}  // namespace

// The string table comes first, then the built-in texts. An id found in neither gives an empty
// string, so callers need no null check.
const char *GTextView::MenuText(int id)
{
    if (const char *text = ZulLoadString(id))
        return text;
    for (const auto &[key, text] : BuiltInTexts)
    {
        if (key == id)
            return text;
    }
    return "";
}

std::string GTextView::ToCrLf(std::string_view text)
{
    std::string out;
    // Each newline grows by one byte, so this is room enough for the whole result.
    out.reserve(text.size() + std::size_t(std::count(text.begin(), text.end(), '\n')));
    for (char c : text)
    {
        // Existing CRs are dropped and every LF gets a new one, so a text that already has CR LF
        // does not end up with two CRs.
        if (c == '\n')
            out += "\r\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

bool GTextView::PutOnClipboard(std::string_view bytes)
{
    // The clipboard is given UTF-8, while the buffer holds bytes of the current code page;
    // TypeText converts the other way on a paste.
    std::string text = CodePageToUtf8(bytes, CodePageIndex);
    if constexpr (ClipboardCrLf)
        text = ToCrLf(text);
    return GClipBoard(this).Text(text.c_str());
}

bool GTextView::CopyToClipboard()
{
    // Nothing selected counts as success and leaves the clipboard as it was, which is why
    // CutToClipboard has to test the selection itself.
    if (!HasSelection())
        return true;
    const int lo = std::min(SelFrom, SelTo), hi = std::max(SelFrom, SelTo);
    return PutOnClipboard(Text().substr(std::size_t(lo), std::size_t(hi - lo)));
}

bool GTextView::CutToClipboard()
{
    // The copy must succeed before the selection is removed, or a failing clipboard would lose the
    // text.
    if (!HasSelection() || !CopyToClipboard())
        return false;
    RemoveSelection();
    return true;
}

void GTextView::PasteFromClipboard()
{
    TypeText(GClipBoard(this).Text());
}

void GTextView::ShowContextMenu(const GMouse &m)
{
    GSubMenu menu("", true);
    if (!menu.Handle())
        return;
    const bool canPaste = !GClipBoard(this).Text().empty();
    // What the link commands need is copied now: the text may change while
    // the menu is open (a file dropped on the window).
    std::unique_ptr<GTextStyle> link;
    // A negative position finds no run, so a click outside the text gives a menu without link
    // commands. The detached copy is owned here and outlives the menu and the command run from it.
    if (GTextStyle *run = RunAt(PositionAt(m.x, m.y)))
        link = run->Detached();
    if (link && link->FillMenu(&menu))
        menu.AddSeparator();
    menu.AddItem(MenuText(TEXTVIEW_STR_CUT), TEXTVIEW_CMD_CUT, HasSelection());
    menu.AddItem(MenuText(TEXTVIEW_STR_COPY), TEXTVIEW_CMD_COPY, HasSelection());
    menu.AddItem(MenuText(TEXTVIEW_STR_PASTE), TEXTVIEW_CMD_PASTE, canPaste);
    menu.AddSeparator();
    if (GMenuItem *indent = menu.AddItem(MenuText(TEXTVIEW_STR_AUTO_INDENT), TEXTVIEW_CMD_AUTO_INDENT))
        indent->Checked(KeepIndent);
    if (GSubMenu *pages = menu.AddSubMenu(MenuText(TEXTVIEW_STR_CODE_PAGE)))
    {
        // Each page's command id is the base plus its index, which DoContextCommand subtracts
        // again. Pages that are not implemented are still listed.
        for (int i = 0; i < GDC_CODE_PAGES; ++i)
        {
            const char *name = GdcGetCodePageDescription(i);
            GMenuItem *item = pages->AddItem(name ? name : "<NoDescription>", TEXTVIEW_CMD_CODE_PAGE + i,
                                             GdcIsCodePageImplemented(i));
            if (item && i == CodePageIndex)
                item->Checked(true);
        }
    }
    GMouse at;
    if (!GetMouse(at, true))
        return;
    DoContextCommand(menu.Float(this, at.x, at.y, false), link.get());
}

void GTextView::DoContextCommand(int id, GTextStyle *link)
{
    switch (id)
    {
    case TEXTVIEW_CMD_COPY: CopyToClipboard(); break;
    case TEXTVIEW_CMD_CUT: CutToClipboard(); break;
    case TEXTVIEW_CMD_PASTE: PasteFromClipboard(); break;
    case TEXTVIEW_CMD_AUTO_INDENT: KeepIndent = !KeepIndent; break;
    default:
        // The link is offered every id not handled above, code page ids included; the range test
        // below runs whether or not there is a link.
        if (link)
            link->DoMenuCommand(id);
        // The upper bound is exclusive: the base id plus 3 selects page 3, and the base plus
        // GDC_CODE_PAGES is no page.
        if (id >= TEXTVIEW_CMD_CODE_PAGE && id < TEXTVIEW_CMD_CODE_PAGE + GDC_CODE_PAGES)
            SetCodePage(id - TEXTVIEW_CMD_CODE_PAGE);
        break;
    }
}
