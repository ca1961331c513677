/*
 * Holds the texts and the selection mark of one row behind its own mutex, and passes changes on to
 * the list that has claimed it. Calls into the list are made after the mutex is released, because
 * the list and its model lock the same row again.
 */
#include "zul/gui/GListItem.h"

#include "zul/gui/GList.h"
#include "zul/gui/GUiThread.h"

GListItem::GListItem() = default;

// A row that is still queued is covered too, since Remove flushes before it searches.
GListItem::~GListItem()
{
    // Also when a stopping worker deletes the row: the list must not keep it.
    if (GList *list = GetList())
        GUiThread::Teardown([this, list] { list->Remove(this); });
}

const char *GListItem::GetText(int column)
{
    std::lock_guard lock(mutex_);
    if (column < 0 || column >= int(texts_.size()))
        return "";
    return texts_[column].c_str();
}

std::string GListItem::GetTextCopy(int column)
{
    std::lock_guard lock(mutex_);
    if (column < 0 || column >= int(texts_.size()))
        return {};
    return texts_[column];
}

bool GListItem::SetText(const char *text, int column)
{
    if (column < 0)
        return false;
    GList *list;
    {
        std::lock_guard lock(mutex_);
        // Skipped columns become empty: setting column 2 of a new row makes three texts, the first
        // two "".
        if (column >= int(texts_.size()))
            texts_.resize(column + 1);
        texts_[column] = text ? text : "";
        list = list_;
    }
    // Outside the lock, since a worker may wait here for room in the queue while the user
    // interface thread needs this mutex to read the text.
    if (list)
        list->ItemChanged(this);
    return true;
}

GList *GListItem::GetList() const
{
    std::lock_guard lock(mutex_);
    return list_;
}

bool GListItem::Select()
{
    std::lock_guard lock(mutex_);
    return selected_;
}

void GListItem::Select(bool selected)
{
    GList *list;
    {
        std::lock_guard lock(mutex_);
        // Without a list the mark is just stored, and Insert reads it later. With a list,
        // selected_ is left to SyncSelection, so that it matches what the view shows.
        list = list_;
        if (!list)
            selected_ = selected;
    }
    if (list)
        list->SelectItem(this, selected);
}

void GListItem::ScrollTo()
{
    if (GList *list = GetList())
        list->ScrollToItem(this);
}
