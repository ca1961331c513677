// A push button; a click notifies with code 0.
#pragma once

#include "zul/gui/GView.h"

class GButton : public GView
{
public:
    GButton(int id, int x, int y, int width, int height, const char *text);

protected:
    std::string WidgetText() override;
    void SetWidgetText(const std::string &text) override;
};
