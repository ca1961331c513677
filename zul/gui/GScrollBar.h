// A scroll bar. When the user moves it, it notifies its notify target or its
// parent: OnNotify(bar, 0).
#pragma once

#include "zul/gui/GView.h"

class GScrollBar : public GView
{
public:
    explicit GScrollBar(bool vertical = true, int id = -1);

    int Pos() { return Value(); }
    int Value() override;
    void Value(int position) override;  // clamped to the limits; does not notify
    void SetLimits(int min, int max);
    void GetLimits(int &min, int &max);
    void SetPage(int size);
    int Page();
    bool IsVertical() const { return vertical_; }

private:
    void Apply();  // hands the limits, page and position to the Qt bar
    bool vertical_;
    bool quiet_ = false;  // set while the program moves the bar
    int min_ = 0, max_ = 0, page_ = 1, value_ = 0;
};
