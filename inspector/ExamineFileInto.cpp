/*
 * Shows a file's inspection in two panes that may vanish midway: each is watched through its
 * widget across one event pass, and a pane whose widget has gone is skipped afterwards.
 */
#include "inspector/ExamineFileInto.h"

#include <QPointer>
#include <QWidget>

#include "inspector/FileInspection.h"
#include "inspector/GPreview.h"
#include "zul/gui/GApp.h"

namespace
{
// A pane's widget, to tell whether the pane survived the event pass (closing
// the window there deletes it).
QPointer<QWidget> Watch(GView *pane)
{
    return pane ? QPointer<QWidget>(pane->Handle()) : QPointer<QWidget>();
}
}  // namespace

void ExamineFileInto(GView *textPane, GPreview *preview, const std::string &name)
{
    if (preview)
        preview->SetImage(nullptr);
    if (textPane)
        textPane->Name("Examining file...");

    // Must be taken before the pass: a QPointer turns null when its widget is deleted, the plain
    // pane pointers do not.
    QPointer<QWidget> textWidget = Watch(textPane);
    QPointer<QWidget> previewWidget = Watch(preview);
    if (GApp::TheApp)
        GApp::TheApp->Run(false);
    if (textPane && !textWidget)
        textPane = nullptr;
    if (preview && !previewWidget)
        preview = nullptr;

    FileInspection result = InspectFile(name);
    if (textPane)
        textPane->Name(result.Text.c_str());
    // Without an image the preview stays cleared, as set above.
    if (preview && result.Image)
        preview->SetImage(std::move(result.Image));
}
