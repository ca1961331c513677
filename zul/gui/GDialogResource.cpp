#include "zul/gui/GDialogResource.h"

#include <algorithm>
#include <array>

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include "zul/gui/GButton.h"
#include "zul/gui/GCheckBox.h"
#include "zul/gui/GCombo.h"
#include "zul/gui/GEdit.h"
#include "zul/gui/GList.h"
#include "zul/gui/GText.h"
#include "zul/gui/GUiThread.h"

namespace
{
using C = GDialogControl;

// Every dialog uses the same four columns: captions, two field columns that
// share the extra width, and buttons.
constexpr int Columns = 4;
// The margin round a dialog; a list stretched over its page keeps the same.
constexpr int Margin = 9;

// "File Search".
constexpr std::array FileSearch = {
    C{-1, C::LABEL, "Name &pattern:", 0, 0, 1, 0},
    C{3, C::EDIT, "", 0, 1, 2, 0},
    C{4, C::BUTTON, "&Search", 0, 3, 1, 0},
    C{5, C::CHECKBOX, "&Local drives", 1, 0, 1, 1},
    C{6, C::CHECKBOX, "&Network shares", 1, 1, 2, 0},
    C{7, C::BUTTON, "S&top", 1, 3, 1, 0},
    C{11, C::LABEL, "", 2, 0, 3, 0},
    C{12, C::BUTTON, "S&kip", 2, 3, 1, 0},
    C{8, C::LIST, "", 3, 0, 4, 0},
};

// "Resize".
constexpr std::array Resize = {
    C{-1, C::LABEL, "&File:", 0, 0, 1, 0},
    C{15, C::EDIT, "", 0, 1, 2, 0},
    C{16, C::BUTTON, "&Browse...", 0, 3, 1, 0},
    C{-1, C::LABEL, "New &size:", 1, 0, 1, 0},
    C{18, C::EDIT, "", 1, 1, 1, 0},
    C{19, C::COMBO, "", 1, 2, 1, 0},
    C{20, C::BUTTON, "Set si&ze", 1, 3, 1, 0},
};

// "Text Search/Replace": the texts and the folder first, then one option a line.
constexpr std::array Replace = {
    C{-1, C::LABEL, "&Find:", 0, 0, 1, 0},
    C{24, C::EDIT, "", 0, 1, 2, 0},
    C{-1, C::LABEL, "&Replace with:", 1, 0, 1, 0},
    C{28, C::EDIT, "", 1, 1, 2, 0},
    C{-1, C::LABEL, "F&older:", 2, 0, 1, 0},
    C{31, C::EDIT, "", 2, 1, 2, 0},
    C{32, C::BUTTON, "&Browse...", 2, 3, 1, 0},
    C{-1, C::LABEL, "File &masks:", 3, 0, 1, 0},
    C{34, C::EDIT, "", 3, 1, 2, 0},
    C{25, C::CHECKBOX, "&Whole words only", 4, 1, 2, 0},
    C{26, C::CHECKBOX, "Match &case", 5, 1, 2, 0},
    C{36, C::CHECKBOX, "Keep &backup copies", 6, 1, 2, 1},
    C{-1, C::LABEL, "Backup e&xtension:", 7, 0, 1, 0},
    C{37, C::EDIT, "", 7, 1, 1, 0},
    C{38, C::LABEL, "", 8, 0, 3, 0},
    C{35, C::BUTTON, "S&tart", 8, 3, 1, 0},
};

const std::array<GDialogResource, 3> Dialogs = {{
    {1, "File Search", FileSearch, 3},
    {13, "Resize", Resize, -1},
    {22, "Text Search/Replace", Replace, -1},
}};

GView *NewControl(const GDialogControl &c)
{
    switch (c.kind)
    {
    case C::LABEL: return new GText(c.id, 0, 0, 0, 0, c.text);
    case C::EDIT: return new GEdit(c.id, 0, 0, 0, 0, c.text);
    case C::BUTTON: return new GButton(c.id, 0, 0, 0, 0, c.text);
    case C::CHECKBOX: return new GCheckBox(c.id, 0, 0, 0, 0, c.text);
    case C::COMBO: return new GCombo(c.id, 0, 0, 0, 0, c.text);
    case C::LIST: return new GList(c.id, 0, 0, 0, 0, c.text);
    }
    return nullptr;
}
}  // namespace

const GDialogResource *GDialogResource::Find(int id)
{
    for (const GDialogResource &d : Dialogs)
    {
        if (d.Id == id)
            return &d;
    }
    return nullptr;
}

bool GDialogResource::Build(GView *parent) const
{
    return GUiThread::Get([this, parent] {
        QWidget *page = parent ? parent->Handle() : nullptr;
        if (!page || page->layout())
            return false;
        auto *grid = new QGridLayout(page);
        grid->setContentsMargins(Margin, Margin, Margin, Margin);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        int rows = 0;
        QLabel *caption = nullptr;  // waits for the field it names
        for (const GDialogControl &c : Controls)
        {
            GView *control = NewControl(c);
            if (!control || !control->Handle())
            {
                delete control;
                continue;
            }
            if (c.kind == C::CHECKBOX)
                control->Value(c.value);
            control->SetLayoutManaged(true);
            control->Attach(parent);
            grid->addWidget(control->Handle(), c.row, c.column, 1, std::min(c.columnSpan, Columns - c.column));
            // A caption's mnemonic moves the focus to the field after it.
            if (caption)
                caption->setBuddy(control->Handle());
            caption = c.kind == C::LABEL && c.id < 0 ? qobject_cast<QLabel *>(control->Handle()) : nullptr;
            rows = std::max(rows, c.row + 1);
        }
        // Without a row that takes the extra height, the controls stay together at the top.
        grid->setRowStretch(StretchRow >= 0 ? StretchRow : rows, 1);
        return true;
    });
}
