/*
 * Appends a page and leaves its view to the callback Fill, which needs Page already set; until
 * then View is null and ShowFolder does nothing.
 */
#include "app/ThumbsController.h"

#include "thumbs/GThumbView.h"

#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"

ThumbsController::ThumbsController(ObjProperties &settings) : settings_(settings)
{
}

void ThumbsController::Build(GTabView *tabs)
{
    Page = tabs->Append("Thumbs", -1, [this] { Fill(); });
}

void ThumbsController::Fill()
{
    View = new GThumbView(&settings_);
    Page->Append(View);
}

void ThumbsController::ShowFolder(const std::string &folder)
{
    if (View)
        View->OpenFolder(folder.c_str());
}
