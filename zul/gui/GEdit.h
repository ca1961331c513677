// A one-line text field; an edit by the user notifies with code
// GEdit::TEXT_CHANGED. Value() is the leading number of the text.
#pragma once

#include "zul/gui/GView.h"

class GEdit : public GView
{
public:
    static constexpr int TEXT_CHANGED = 1;

    GEdit(int id, int x, int y, int width, int height, const char *text);

    int Value() override;
    void Value(int value) override;

protected:
    std::string WidgetText() override;
    void SetWidgetText(const std::string &text) override;
};
