#include "app/ThumbsController.h"

#include "thumbs/GThumbView.h"

#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"

ThumbsController::ThumbsController(ObjProperties &settings) : settings_(settings)
{
}

void ThumbsController::Build(GTabView *tabs)
{
    Page = tabs->Append("Thumbs", -1);
    if (!Page)
        return;
    View = new GThumbView(&settings_);
    Page->Append(View);
}

bool ThumbsController::ShowFolder(const std::string &folder)
{
    if (!View)
        return false;
    View->OpenFolder(folder.c_str());
    return true;
}
