/*
 * Builds a page with a text pane and an image pane side by side, and passes file names to an
 * examiner that fills both. The panes appear in Fill, on first showing, and the examiner on the
 * first request after that.
 */
#include "app/InspectorController.h"

#include "inspector/FileExaminer.h"
#include "inspector/GPreview.h"
#include "textview/GTextView.h"

#include "zul/gui/GSplitter.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ResourceIds.h"

InspectorController::InspectorController() = default;

InspectorController::~InspectorController()
{
    Examiner.reset();
}

void InspectorController::Build(GTabView *tabs)
{
    Page = tabs->Append("View", -1, [this] { Fill(); });
}

void InspectorController::Fill()
{
    Splitter = new GSplitter;
    Splitter->Sunken(false);
    Splitter->Split(150);
    Splitter->IsVertical(true);
    TextView = new GTextView(IDC_TEXT_VIEW, 0, 0, 100, 100, 0, 0, nullptr);
    Splitter->SetViewA(TextView, true);
    Preview = new GPreview;
    Splitter->SetViewB(Preview, true);
    Page->Append(Splitter);
}

void InspectorController::Examine(const std::string &name)
{
    if (!TextView)
        return;
    // Made once and kept, since it is bound to panes that exist only after Fill.
    if (!Examiner)
        Examiner = std::make_unique<FileExaminer>(TextView, Preview);
    Examiner->Examine(name);
}
