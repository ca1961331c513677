// Two views side by side (a vertical bar between them) or one above the
// other, with a bar the user can drag.
#pragma once

#include "zul/gui/GView.h"

class GSplitter : public GView
{
public:
    GSplitter();

    // The size in pixels of the first view along the split.
    void Split(int pixels);
    int Split();
    // True: the bar is vertical and the views lie left and right.
    void IsVertical(bool vertical);
    bool IsVertical();
    // Places a view in either side; the splitter owns it, and a view already
    // there is deleted. border gives the view a sunken frame.
    void SetViewA(GView *view, bool border = false);
    void SetViewB(GView *view, bool border = false);
    GView *GetViewA() const { return a_; }
    GView *GetViewB() const { return b_; }

    bool Pour(GComplexRegion &free) override;

protected:
    void OnChildrenChanged() override;

private:
    void SetView(GView *&slot, int index, GView *view, bool border);
    GView *a_ = nullptr;
    GView *b_ = nullptr;
    int split_ = -1;
};
