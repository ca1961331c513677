/*
 * Lets the user pick or type a path, shows that file's length and changes it after a confirmation.
 * Notifications enter through OnNotify: a new path picks the best unit, while a new unit only
 * rewrites the number. Both read the length from disk again. Setting takes path, number and unit
 * from the controls, and FileLength.h does the parsing and the change itself.
 */
#include "app/ResizeController.h"

#include "app/FileLength.h"

#include "zul/core/ZulPaths.h"
#include "zul/core/ZulString.h"
#include "zul/gui/GCombo.h"
#include "zul/gui/GEdit.h"
#include "zul/gui/GFileSelect.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ResourceIds.h"
#include "zul/gui/ZulMsg.h"

#include <cerrno>
#include <cinttypes>

namespace {

const char *const Title = "Tarvel";

std::string Reason(int error)
{
    // SetFileLength gives EINVAL for anything but a regular file, where the system's own text
    // would tell the user little.
    if (error == EINVAL)
        return "Only the size of a regular file can be set.";
    return ErrorText(error) + ".";
}

}  // namespace

ResizeController::ResizeController(GView *owner) : owner_(owner)
{
}

void ResizeController::Build(GTabView *tabs)
{
    Page = tabs->Append("Resize", -1, [this] { Fill(); });
}

void ResizeController::Fill()
{
    if (!Page->AppendDialogFromResource(IDD_RESIZE))
        return;
    if (auto *units = dynamic_cast<GCombo *>(Page->FindControl(IDC_RESIZE_UNIT))) {
        // The order must match the unit indexes in FileLength.h, because the chosen index goes
        // straight to LengthInUnit and ParseSize.
        for (const char *unit : {"bytes", "KB", "MB", "GB"})
            units->Insert(unit, -1);
    }
}

bool ResizeController::OnNotify(GView *ctrl, int flags)
{
    if (!Page)
        return false;
    switch (ctrl->GetId()) {
    case IDC_RESIZE_FILE:
        // Other notifications of the field are still reported as handled, but cause no reading of
        // the file.
        if (flags == GEdit::TEXT_CHANGED)
            ShowNamedFile();
        return true;
    case IDC_RESIZE_BROWSE:
        ChooseFile();
        return true;
    case IDC_RESIZE_UNIT:
        ShowFileLength();
        return true;
    case IDC_RESIZE_SET:
        SetFileSize();
        return true;
    default:
        return false;
    }
}

void ResizeController::ChooseFile()
{
    GFileSelect select;
    select.Parent(owner_);
    if (!select.Open())
        return;
    Page->SetCtrlName(IDC_RESIZE_FILE, select.Name());
    ShowNamedFile();
}

// The length shown is always that of the file the field names now, read
// again each time: a path typed after choosing must not keep the chosen
// file's length, which setting would then give it.
std::int64_t ResizeController::ReadFileLength()
{
    // A missing field counts as an empty path.
    FileLength = FileSize(Page->GetCtrlName(IDC_RESIZE_FILE).value_or(""));
    return FileLength;
}

void ResizeController::ShowNamedFile()
{
    auto *units = dynamic_cast<GCombo *>(Page->FindControl(IDC_RESIZE_UNIT));
    if (!units)
        return;
    // Without a readable file the size is cleared, so no earlier file's number stays beside the
    // new path.
    if (ReadFileLength() < 0) {
        Page->SetCtrlName(IDC_RESIZE_SIZE, "");
        return;
    }
    // For 1536 bytes this selects KB and shows "1.50".
    int unit = LargestUnit(FileLength);
    units->Index(unit);
    Page->SetCtrlName(IDC_RESIZE_SIZE, LengthInUnit(FileLength, unit).c_str());
}

void ResizeController::ShowFileLength()
{
    auto *units = dynamic_cast<GCombo *>(Page->FindControl(IDC_RESIZE_UNIT));
    // With no file or no unit chosen the size field is left alone, so a typed number survives a
    // change of unit.
    if (!units || ReadFileLength() < 0 || units->Index() < 0)
        return;
    Page->SetCtrlName(IDC_RESIZE_SIZE, LengthInUnit(FileLength, units->Index()).c_str());
}

// Each check returns before the file is touched: first the controls, then the typed size, then the
// user's answer. The order matters because cutting a file loses the data beyond the new end.
void ResizeController::SetFileSize()
{
    auto *units = dynamic_cast<GCombo *>(Page->FindControl(IDC_RESIZE_UNIT));
    std::optional<std::string> path = Page->GetCtrlName(IDC_RESIZE_FILE);
    std::optional<std::string> sizeText = Page->GetCtrlName(IDC_RESIZE_SIZE);
    if (!units || !path || !sizeText || units->Index() < 0)
        return;
    // Used only after OK; the other results return below.
    std::int64_t length = 0;
    switch (ParseSize(*sizeText, units->Index(), length)) {
    case SizeParse::OK:
        break;
    case SizeParse::NOT_A_NUMBER:
        ZulMsg(owner_, "'%s' is not a size.\nType a number such as 12, 1.5 or 1,5.", Title, MB_OK, sizeText->c_str());
        return;
    case SizeParse::PART_OF_A_BYTE:
        ZulMsg(owner_, "'%s' is not a whole number of bytes.\nType the bytes without a decimal mark, such as 1536.",
               Title, MB_OK, sizeText->c_str());
        return;
    case SizeParse::AMBIGUOUS:
        ZulMsg(owner_,
               "'%s' %s is ambiguous: the mark may separate thousands or decimals.\n"
               "Type a thousand as 1000, decimals as 1.5 or 1,25.",
               Title, MB_OK, sizeText->c_str(), units->Name().c_str());
        return;
    case SizeParse::TOO_LARGE:
        ZulMsg(owner_, "'%s' %s is too large for the size of a file.", Title, MB_OK, sizeText->c_str(),
               units->Name().c_str());
        return;
    }
    // Shows the exact byte count that will be set, since the typed number may have been rounded
    // down: "1,5" in KB asks about 1536 bytes.
    if (ZulMsg(owner_, "Do you really want to set the size of '%s'\nto %" PRId64 " bytes (%s)?", Title, MB_YESNO,
               path->c_str(), length, FormatSize(length).c_str()) != IDYES)
        return;
    bool opened = false;
    int error = SetFileLength(*path, length, opened);
    if (!opened)
        ZulMsg(owner_, "Couldn't open '%s' for writing.\n%s", Title, MB_OK, path->c_str(), Reason(error).c_str());
    else if (error)
        ZulMsg(owner_, "Couldn't set the size of '%s'.\n%s", Title, MB_OK, path->c_str(), Reason(error).c_str());
    else
        ReadFileLength();
}
