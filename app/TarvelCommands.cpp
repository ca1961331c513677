// The menu commands of the main window.
#include "app/AboutText.h"
#include "app/Tarvel.h"

#include "zul/gui/GApp.h"
#include "zul/gui/GMenuItem.h"
#include "zul/gui/ZulMsg.h"

// Each switch is guarded by its own item, because a menu item may be missing. Returns 0 for every
// id, known or not.
int Tarvel::OnCommand(int id, int event, GView *source)
{
    (void)event;
    (void)source;
    switch (id) {
    case IDM_GRID:
        if (GridItem) {
            ToggleSwitch(GridItem, "Grid");
            UpdateZoomView();
        }
        break;
    case IDM_ON_TOP:
        if (OnTopItem)
            SetAlwaysOnTop(ToggleSwitch(OnTopItem, "AlwaysOnTop"));
        break;
    case IDM_UPDATE:
        if (UpdateItem)
            SetPulse(ToggleSwitch(UpdateItem, "Update") ? UpdatePulseMs : -1);
        break;
    case IDM_EXIT:
        // Closes this window, which saves the settings as closing it does.
        if (GApp::TheApp)
            GApp::TheApp->Exit(0);
        break;
    case IDM_ABOUT:
        ZulMsg(this, "%s", "About", MB_OK, AboutText().c_str());
        break;
    default:
        // Accepts ids 200 to 207, one for each slot of ZoomItems; ChooseZoom ignores slots without
        // an item.
        if (id >= IDM_ZOOM && id < IDM_ZOOM + int(std::size(ZoomItems)))
            ChooseZoom(id - IDM_ZOOM);
        break;
    }
    return 0;
}

// item must not be null; the callers check it.
bool Tarvel::ToggleSwitch(GMenuItem *item, const char *key)
{
    bool on = !item->Checked();
    item->Checked(on);
    Settings.Set(key, on ? 1 : 0);
    return on;
}

void Tarvel::ChooseZoom(int index)
{
    // Choosing the checked item again leaves it checked.
    if (!ZoomItems[index] || index == ZoomIndex)
        return;
    if (ZoomIndex >= 0 && ZoomItems[ZoomIndex])
        ZoomItems[ZoomIndex]->Checked(false);
    ZoomItems[index]->Checked(true);
    ZoomIndex = index;
    // Id 203, for example, gives index 3 and so a zoom of 8. UpdateZoomView reads Zoom, so it
    // comes last.
    Zoom = ZoomLevels[index];
    UpdateZoomView();
}
