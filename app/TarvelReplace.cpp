// Page "Text Search/Replace": the folder chooser and the start of a run.
#include "app/Tarvel.h"

#include "replace/GSearchReplace.h"

#include "zul/gui/GFileSelect.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/ResourceIds.h"

void Tarvel::ChooseReplaceFolder()
{
    GFileSelect select;
    select.Parent(this);
    if (select.OpenFolder())
        SetCtrlName(IDC_REPLACE_FOLDER, select.Name());
}

void Tarvel::StartReplace()
{
    // While a run goes on the button stops it, after the file it is writing;
    // the run gives the button back when it ends.
    if (ReplaceWorker && ReplaceWorker->IsRunning())
    {
        ReplaceWorker->StopAfterFile();
        SetCtrlEnabled(IDC_REPLACE_START, false);
        return;
    }
    ReplaceWorker.reset();
    // Changed here, before the worker exists, so no second click can start another.
    SetCtrlName(IDC_REPLACE_START, GSearchReplace::StopLabel);
    ReplaceWorker = std::make_unique<GSearchReplace>(ReplacePage);
    if (!ReplacePage)
        SetCtrlName(IDC_REPLACE_START, GSearchReplace::StartLabel);
}
