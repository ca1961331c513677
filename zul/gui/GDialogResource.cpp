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
#include "zul/gui/ResourceIds.h"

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
    C{IDC_SEARCH_PATTERN, C::EDIT, "", 0, 1, 2, 0},
    C{IDC_SEARCH_START, C::BUTTON, "&Search", 0, 3, 1, 0},
    C{IDC_SEARCH_LOCAL, C::CHECKBOX, "&Local drives", 1, 0, 1, 1},
    C{IDC_SEARCH_NETWORK, C::CHECKBOX, "&Network shares", 1, 1, 2, 0},
    C{IDC_SEARCH_STOP, C::BUTTON, "S&top", 1, 3, 1, 0},
    // Beside the status rather than the check boxes: a row of both check
    // boxes and two buttons does not fit the window's default width.
    C{IDC_SEARCH_STATUS, C::LABEL, "", 2, 0, 2, 0},
    C{IDC_SEARCH_SERVERS, C::BUTTON, "Ser&vers...", 2, 2, 1, 0},
    C{IDC_SEARCH_SKIP, C::BUTTON, "S&kip", 2, 3, 1, 0},
    C{IDC_SEARCH_RESULTS, C::LIST, "", 3, 0, 4, 0},
};

// "Resize".
constexpr std::array Resize = {
    C{-1, C::LABEL, "&File:", 0, 0, 1, 0},
    C{IDC_RESIZE_FILE, C::EDIT, "", 0, 1, 2, 0},
    C{IDC_RESIZE_BROWSE, C::BUTTON, "&Browse...", 0, 3, 1, 0},
    C{-1, C::LABEL, "New &size:", 1, 0, 1, 0},
    C{IDC_RESIZE_SIZE, C::EDIT, "", 1, 1, 1, 0},
    C{IDC_RESIZE_UNIT, C::COMBO, "", 1, 2, 1, 0},
    C{IDC_RESIZE_SET, C::BUTTON, "Set si&ze", 1, 3, 1, 0},
};

// "Text Search/Replace": the texts and the folder first, then one option a line.
constexpr std::array Replace = {
    C{-1, C::LABEL, "&Find:", 0, 0, 1, 0},
    C{IDC_REPLACE_FIND, C::EDIT, "", 0, 1, 2, 0},
    C{-1, C::LABEL, "&Replace with:", 1, 0, 1, 0},
    C{IDC_REPLACE_WITH, C::EDIT, "", 1, 1, 2, 0},
    C{-1, C::LABEL, "F&older:", 2, 0, 1, 0},
    C{IDC_REPLACE_FOLDER, C::EDIT, "", 2, 1, 2, 0},
    C{IDC_REPLACE_BROWSE, C::BUTTON, "&Browse...", 2, 3, 1, 0},
    C{-1, C::LABEL, "File &masks:", 3, 0, 1, 0},
    C{IDC_REPLACE_MASKS, C::EDIT, "", 3, 1, 2, 0},
    C{IDC_REPLACE_WHOLE_WORDS, C::CHECKBOX, "&Whole words only", 4, 1, 2, 0},
    C{IDC_REPLACE_MATCH_CASE, C::CHECKBOX, "Match &case", 5, 1, 2, 0},
    C{IDC_REPLACE_BACKUP, C::CHECKBOX, "Keep &backup copies", 6, 1, 2, 1},
    C{-1, C::LABEL, "Backup e&xtension:", 7, 0, 1, 0},
    C{IDC_REPLACE_BACKUP_EXT, C::EDIT, "", 7, 1, 1, 0},
    C{IDC_REPLACE_STATUS, C::LABEL, "", 8, 0, 3, 0},
    C{IDC_REPLACE_START, C::BUTTON, "S&tart", 8, 3, 1, 0},
};

const std::array<GDialogResource, 3> Dialogs = {{
    {IDD_FILE_SEARCH, "File Search", FileSearch, 3},
    {IDD_RESIZE, "Resize", Resize, -1},
    {IDD_REPLACE, "Text Search/Replace", Replace, -1},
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
