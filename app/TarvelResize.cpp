// Page "Resize": choosing a file, showing its length in a unit and setting it.
#include "app/Tarvel.h"

#include "app/FileLength.h"

#include "zul/core/ZulPaths.h"
#include "zul/gui/GCombo.h"
#include "zul/gui/GFileSelect.h"
#include "zul/gui/ResourceIds.h"
#include "zul/gui/ZulMsg.h"

#include <cinttypes>
#include <system_error>

namespace {

const char *const Title = "Tarvel";

// error is an errno value. EINVAL gets its own sentence, since the system's text would not tell
// the user what to change.
std::string Reason(int error)
{
    if (error == EINVAL)
        return "Only the size of a regular file can be set.";
    return std::error_code(error, std::generic_category()).message() + ".";
}

}  // namespace

void Tarvel::ChooseResizeFile()
{
    auto *units = dynamic_cast<GCombo *>(FindControl(IDC_RESIZE_UNIT));
    GFileSelect select;
    select.Parent(this);
    // Without the unit list the file dialog does not open at all.
    if (!units || !select.Open())
        return;
    SetCtrlName(IDC_RESIZE_FILE, select.Name());
    // A negative FileLength means that no length is known: the size field and unit stay as they
    // were, and ShowFileLength does nothing.
    FileLength = FileSize(select.Name());
    if (FileLength < 0)
        return;
    int unit = LargestUnit(FileLength);
    units->Index(unit);
    SetCtrlName(IDC_RESIZE_SIZE, LengthInUnit(FileLength, unit).c_str());
}

// Converts the stored byte count into the selected unit, so a size typed but not yet set is
// overwritten.
void Tarvel::ShowFileLength()
{
    auto *units = dynamic_cast<GCombo *>(FindControl(IDC_RESIZE_UNIT));
    if (!units || FileLength < 0 || units->Index() < 0)
        return;
    SetCtrlName(IDC_RESIZE_SIZE, LengthInUnit(FileLength, units->Index()).c_str());
}

// Works on the path and size now in the controls, not on the file last chosen.
void Tarvel::SetFileSize()
{
    auto *units = dynamic_cast<GCombo *>(FindControl(IDC_RESIZE_UNIT));
    std::optional<std::string> path = GetCtrlName(IDC_RESIZE_FILE);
    std::optional<std::string> sizeText = GetCtrlName(IDC_RESIZE_SIZE);
    if (!units || !path || !sizeText || units->Index() < 0)
        return;
    std::int64_t length = 0;
    // length is used only after OK; both other results leave the file untouched.
    switch (ParseSize(*sizeText, units->Index(), length)) {
    case SizeParse::OK:
        break;
    case SizeParse::NOT_A_NUMBER:
        ZulMsg(this, "'%s' is not a size.\nType a number such as 12, 1.5 or 1,5.", Title, MB_OK, sizeText->c_str());
        return;
    case SizeParse::TOO_LARGE:
        ZulMsg(this, "'%s' %s is too large for the size of a file.", Title, MB_OK, sizeText->c_str(),
               units->Name().c_str());
        return;
    }
    // Shows the parsed size in bytes, so the user sees the exact result of the unit and any
    // fraction before agreeing.
    if (ZulMsg(this, "Do you really want to set the size of '%s'\nto %" PRId64 " bytes (%s)?", Title, MB_YESNO,
               path->c_str(), length, FormatSize(length).c_str()) != IDYES)
        return;
    // Tells a failed open from a failed resize, as error alone does not. FileLength is read again
    // only after success.
    bool opened = false;
    int error = SetFileLength(*path, length, opened);
    if (!opened)
        ZulMsg(this, "Couldn't open '%s' for writing.\n%s", Title, MB_OK, path->c_str(), Reason(error).c_str());
    else if (error)
        ZulMsg(this, "Couldn't set the size of '%s'.\n%s", Title, MB_OK, path->c_str(), Reason(error).c_str());
    else
        FileLength = FileSize(*path);
}
