// The dialogs of the resource set: each is a table of controls placed on a
// grid that a Qt layout keeps tidy when the page is resized.
#pragma once

#include <span>

class GView;
class QWidget;

struct GDialogControl
{
    enum Kind { LABEL, EDIT, BUTTON, CHECKBOX, COMBO, LIST };
    int id;            // -1 for a caption that nobody looks up
    Kind kind;
    const char *text;  // caption, button text or initial text
    int row, column, columnSpan;
    int value;         // initial value (check boxes)
};

class GDialogResource
{
public:
    int Id;
    const char *Title;
    std::span<const GDialogControl> Controls;
    int StretchRow;  // the row that takes the extra height, or -1 for none

    // The dialog with that resource id, or null.
    static const GDialogResource *Find(int id);
    // Creates the controls as children of parent, laid out in parent's widget.
    bool Build(GView *parent) const;
};
