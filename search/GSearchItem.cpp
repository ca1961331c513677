/*
 * Builds a result row from a hit's path and opens its folder on a double click. The constructor
 * splits the path into shown texts and the target to open; Target puts the two cases back
 * together.
 */
#include "search/GSearchItem.h"

#include "search/SearchNames.h"
#include "zul/core/FileAccess.h"
#include "zul/core/ZulPaths.h"
#include "zul/gui/ZulExecute.h"

namespace
{

// The folder that holds path; a share's folder keeps at least "smb://server".
std::string Parent(const std::string &path)
{
    std::string folder = FolderOfPath(path);
    // A result shorter than the scheme has lost the server, so the path itself is used.
    return IsSmbPath(path) && folder.size() < SmbScheme.size() ? path : folder;
}

}  // namespace

GSearchItem::GSearchItem(const std::string &path, bool folder, std::int64_t size)
{
    std::string target = folder ? path : Parent(path);
    std::string shown = DisplayPath(target);
    SetText(shown.c_str(), COL_DIR);
    // An empty target_ means that the "Dir" text is itself the path to open.
    if (shown != target)
        target_ = std::move(target);
    if (folder)
        return;
    std::string name = NameOfPath(path);
    SetText(DisplayName(IsSmbPath(path) ? SmbDecode(name) : name).c_str(), COL_NAME);
    SetText(FormatSize(size).c_str(), COL_SIZE);
}

std::string GSearchItem::Target()
{
    return target_.empty() ? GetTextCopy(COL_DIR) : target_;
}

void GSearchItem::OnMouseClick(GMouse &m)
{
    std::string target = Target();
    if ((m.Flags & GMouse::DOUBLE) && m.Left() && !target.empty())
        ZulExecute(target.c_str(), "", ".");
}
