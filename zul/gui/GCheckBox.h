// A check box: Value() is 1 when set, 0 when clear; a click notifies with
// code 0. Setting the value does not notify.
#pragma once

#include "zul/gui/GView.h"

class GCheckBox : public GView
{
public:
    GCheckBox(int id, int x, int y, int width, int height, const char *text);

    int Value() override;
    void Value(int value) override;

protected:
    std::string WidgetText() override;
    void SetWidgetText(const std::string &text) override;
};
