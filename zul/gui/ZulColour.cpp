/*
 * Maps the library's colour numbers to roles of the Qt palette and gives the colour as a 24-bit
 * value. The palette is read at each call, so a changed palette shows in the next result.
 */
#include "zul/gui/ZulColour.h"

#include <array>

#include <QApplication>
#include <QPalette>

#include "zul/gui/GUiThread.h"

namespace
{
struct Role
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The position in the table is the colour number, so entries must keep their order; a new one goes
// at the end, with the array size raised.
constexpr std::array<Role, 18> Roles = {{
    {QPalette::Active, QPalette::WindowText},       // 0
    {QPalette::Active, QPalette::Dark},             // 1
    {QPalette::Active, QPalette::Mid},              // 2
    {QPalette::Active, QPalette::Midlight},         // 3
    {QPalette::Active, QPalette::Light},            // 4
    {QPalette::Active, QPalette::Shadow},           // 5
    {QPalette::Active, QPalette::Button},           // 6
    {QPalette::Disabled, QPalette::Text},           // 7
    {QPalette::Active, QPalette::ButtonText},       // 8
    {QPalette::Active, QPalette::AlternateBase},    // 9
    {QPalette::Active, QPalette::Window},           // 10
    {QPalette::Active, QPalette::Base},             // 11
    {QPalette::Active, QPalette::Text},             // 12
    {QPalette::Active, QPalette::Highlight},        // 13
    {QPalette::Active, QPalette::HighlightedText},  // 14
    {QPalette::Active, QPalette::ToolTipBase},      // 15
    {QPalette::Active, QPalette::ToolTipText},      // 16
    {QPalette::Active, QPalette::Link},             // 17
}};
}  // namespace

COLOUR ZulColour(int index)
{
    // The cast also turns away a plain QCoreApplication or QGuiApplication: the palette is asked
    // of QApplication, and without one the result is 0.
    if (index < 0 || index >= int(Roles.size()) || !qobject_cast<QApplication *>(QApplication::instance()))
        return 0;
    // The palette belongs to the user interface thread.
    return GUiThread::Get([index] {
        QColor c = QApplication::palette().color(Roles[index].group, Roles[index].role);
        return Rgb24(c.red(), c.green(), c.blue());
    });
}
