/*
 * Looks up menu texts by number, scanning a small compile-time table from the top.
 */
#include "zul/gui/ZulLoadString.h"

#include <array>
#include <utility>

namespace
{
// The text view's context menu.
constexpr std::array<std::pair<int, const char *>, 8> Strings = {{
    {29001, "New Email to..."},
    {29002, "Auto Indent"},
    {29003, "Code page"},
    {29004, "Open URL"},
    {29005, "Copy link location"},
    {29006, "Cut"},
    {29007, "Copy"},
    {29008, "Paste"},
}};
}  // namespace

const char *ZulLoadString(int id)
{
    for (const auto &[key, text] : Strings)
    {
        // The texts are string literals, so the pointer stays valid for the whole run and must not
        // be freed.
        if (key == id)
            return text;
    }
    return nullptr;
}
