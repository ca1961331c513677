// A drop-down list of texts. Choosing an entry notifies with code 0;
// Index(index) does not notify. Name() is the selected entry's text.
#pragma once

#include "zul/gui/GView.h"

class GCombo : public GView
{
public:
    GCombo(int id, int x, int y, int width, int height, const char *text = nullptr);

    // Adds an entry at where (-1: at the end); false when where is out of range.
    bool Insert(const char *text, int where = -1);
    bool Delete(int index);
    void Empty();
    int Length();
    int Index();  // -1 when nothing is selected
    void Index(int index);
    int Value() override { return Index(); }
    void Value(int index) override { Index(index); }

protected:
    std::string WidgetText() override;
    void SetWidgetText(const std::string &text) override;
};
