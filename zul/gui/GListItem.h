// A row of a GList: one text per column. A row may be filled on any thread;
// once inserted it belongs to the list.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "zul/gui/GMouse.h"

class GList;

class GListItem
{
public:
    GListItem();
    virtual ~GListItem();
    GListItem(const GListItem &) = delete;
    GListItem &operator=(const GListItem &) = delete;

    // The text of a column: valid until that column is set again; "" when unset.
    const char *GetText(int column);
    std::string GetTextCopy(int column);
    bool SetText(const char *text, int column = 0);

    GList *GetList() const;
    bool Select();
    void Select(bool selected);
    void ScrollTo();  // makes the row visible

    // A click on the row (flags of GMouse; DOUBLE for a double click), on the
    // user interface thread. The list has already selected the row.
    virtual void OnMouseClick(GMouse &m) { (void)m; }

private:
    friend class GList;
    friend class GListModel;
    mutable std::mutex mutex_;  // the texts may be read and written on two threads
    std::vector<std::string> texts_;
    GList *list_ = nullptr;
    bool selected_ = false;
};
