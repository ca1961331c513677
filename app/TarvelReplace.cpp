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
    // One run at a time may touch the files: a click that reaches us while
    // one runs (a double click) starts nothing.
    if (ReplaceWorker && ReplaceWorker->IsRunning())
        return;
    ReplaceWorker.reset();
    // Disabled here, before the worker exists, so no second click can start another.
    SetCtrlEnabled(IDC_REPLACE_START, false);
    ReplaceWorker = std::make_unique<GSearchReplace>(ReplacePage);
    if (!ReplacePage)
        SetCtrlEnabled(IDC_REPLACE_START, true);
}
