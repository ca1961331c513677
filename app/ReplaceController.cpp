#include "app/ReplaceController.h"

#include "replace/GSearchReplace.h"

#include "zul/gui/GFileSelect.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ResourceIds.h"

ReplaceController::ReplaceController(GView *owner) : owner_(owner)
{
}

ReplaceController::~ReplaceController()
{
    GSearchReplace::Release(std::move(Worker));
}

void ReplaceController::Build(GTabView *tabs)
{
    Page = tabs->Append("Text Search/Replace", -1, [this] { Fill(); });
}

void ReplaceController::Fill()
{
    if (!Page->AppendDialogFromResource(IDD_REPLACE))
        return;
    Page->SetCtrlValue(IDC_REPLACE_WHOLE_WORDS, 1);
    Page->SetCtrlValue(IDC_REPLACE_MATCH_CASE, 1);
    Page->SetCtrlName(IDC_REPLACE_MASKS, "*.cpp *.h");
    Page->SetCtrlName(IDC_REPLACE_BACKUP_EXT, ".bak");
}

bool ReplaceController::OnNotify(GView *ctrl, int flags)
{
    (void)flags;
    switch (ctrl->GetId()) {
    case IDC_REPLACE_BROWSE:
        ChooseFolder();
        return true;
    case IDC_REPLACE_START:
        Start();
        return true;
    default:
        return false;
    }
}

void ReplaceController::ChooseFolder()
{
    GFileSelect select;
    select.Parent(owner_);
    if (select.OpenFolder() && Page)
        Page->SetCtrlName(IDC_REPLACE_FOLDER, select.Name());
}

void ReplaceController::Start()
{
    if (!Page)
        return;
    // While a run goes on the button stops it, after the file it is writing;
    // the run gives the button back when it ends.
    if (Worker && Worker->IsRunning()) {
        Worker->StopAfterFile();
        Page->SetCtrlEnabled(IDC_REPLACE_START, false);
        return;
    }
    Worker.reset();
    // Changed here, before the worker exists, so no second click can start another.
    Page->SetCtrlName(IDC_REPLACE_START, GSearchReplace::StopLabel);
    Worker = std::make_unique<GSearchReplace>(Page);
}
