// A text label.
#pragma once

#include "zul/gui/GView.h"

class GText : public GView
{
public:
    GText(int id, int x, int y, int width, int height, const char *text);

protected:
    // Empty when the handle is no QLabel; SetWidgetText then does nothing.
    std::string WidgetText() override;
    void SetWidgetText(const std::string &text) override;
};
