// A page of a tab control: holds views placed by position (laid out with
// Pour when the page is resized) or a dialog from the resource set.
#pragma once

#include "zul/gui/GView.h"

class GTabView;

class GTabPage : public GView
{
public:
    explicit GTabPage(const char *name);

    std::string Name() override;
    bool Name(const char *text) override;

    // Adds a view to the page; the page owns it.
    bool Append(GView *view);
    // Fills the page with the controls of dialog resource id (laid out by the
    // dialog's layout); false when there is no such dialog.
    bool AppendDialogFromResource(int id);

private:
    friend class GTabView;
    GTabView *tabs_ = nullptr;
    std::string title_;
};
