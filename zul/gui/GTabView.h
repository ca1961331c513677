// A tab control. When the user selects another page it notifies with the
// code GTabView::PAGE_CHANGED.
#pragma once

#include "zul/gui/GView.h"

#include <atomic>
#include <functional>
#include <memory>

class GTabPage;

class GTabView : public GView
{
public:
    static constexpr int PAGE_CHANGED = 2;

    explicit GTabView(int id = -1);
    ~GTabView() override;

    // A new, empty page at where (-1: at the end); null on failure. fill, when
    // given, runs once, when the page is first shown (it is the current page
    // of a shown tab control), so that a page nobody looks at costs nothing
    // but its tab.
    GTabPage *Append(const char *name, int where = -1, std::function<void()> fill = nullptr);
    int GetTabs();
    GTabPage *TabAt(int index);
    // The index of the current page; Value(index) selects a page without notifying.
    int Value() override;
    void Value(int index) override;

    // Takes the largest free rectangle: a tab control fills what it is given.
    bool Pour(GComplexRegion &free) override;

protected:
    void OnChildrenChanged() override;

private:
    bool quiet_ = false;
    // Cleared when the tab control goes: deleting the pages makes each next
    // one current, and none may be filled for views that may be gone.
    std::shared_ptr<std::atomic<bool>> filling_ = std::make_shared<std::atomic<bool>>(true);
};

using GTabLayout = GTabView;
