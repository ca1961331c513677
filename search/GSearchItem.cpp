#include "search/GSearchItem.h"

#include "search/SearchNames.h"
#include "zul/core/ZulPaths.h"
#include "zul/gui/ZulExecute.h"

namespace
{

// The folder that holds path: the text before its last '/', or "/" for an
// entry of the root folder. A share's folder keeps at least "smb://server".
std::string Parent(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    if (IsSmbPath(path) && slash < SmbScheme.size())
        return path;
    return path.substr(0, slash);
}

}  // namespace

GSearchItem::GSearchItem(const std::string &path, bool folder, std::int64_t size)
{
    std::string target = folder ? path : Parent(path);
    std::string shown = DisplayPath(target);
    SetText(shown.c_str(), COL_DIR);
    if (shown != target)
        target_ = std::move(target);
    if (folder)
        return;
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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
