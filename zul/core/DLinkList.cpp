/*
 * Holds the items in a vector with one cursor index that every walk shares, so a walk nested in
 * another over the same list moves the outer one's place. The cursor may stand just before the
 * first item or just past the last, where Current gives null.
 */
#include "zul/core/DLinkList.h"

#include <algorithm>

bool DLinkList::Empty()
{
    items_.clear();
    cursor_ = -1;
    return true;
}

bool DLinkList::Insert(void *item, int where)
{
    std::size_t at = where < 0 || std::size_t(where) > items_.size() ? items_.size() : std::size_t(where);
    items_.insert(items_.begin() + std::ptrdiff_t(at), item);
    // With the cursor at 2, an insert at 2 or earlier pushes its item to 3, and the cursor
    // follows.
    if (cursor_ >= std::ptrdiff_t(at))
        cursor_++;
    return true;
}

bool DLinkList::Delete(void *item)
{
    // An item not in the list gives -1, which DeleteAt refuses with false.
    return DeleteAt(IndexOf(item));
}

bool DLinkList::DeleteAt(int index)
{
    if (index < 0 || index >= Length())
        return false;
    items_.erase(items_.begin() + index);
    // Stepping back on deletion at or before the cursor lets Next continue
    // with the item that followed the deleted one.
    if (cursor_ >= index)
        cursor_--;
    return true;
}

int DLinkList::IndexOf(void *item) const
{
    auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : int(found - items_.begin());
}

void *DLinkList::ItemAt(int index) const
{
    if (index < 0 || index >= Length())
        return nullptr;
    return items_[std::size_t(index)];
}

void *DLinkList::First()
{
    cursor_ = 0;
    return Current();
}

void *DLinkList::Last()
{
    cursor_ = std::ptrdiff_t(items_.size()) - 1;
    return Current();
}

void *DLinkList::Next()
{
    // The cursor stops one past the end, so further calls keep giving null and a single Prev
    // returns to the last item.
    if (cursor_ < std::ptrdiff_t(items_.size()))
        cursor_++;
    return Current();
}

void *DLinkList::Prev()
{
    if (cursor_ >= 0)
        cursor_--;
    return Current();
}

void *DLinkList::Current() const
{
    return cursor_ >= 0 && cursor_ < std::ptrdiff_t(items_.size()) ? items_[std::size_t(cursor_)] : nullptr;
}

void DLinkList::Sort(Compare compare, std::intptr_t data)
{
    if (compare)
        Sort([&](void *a, void *b) { return compare(a, b, data); });
}

void DLinkList::Sort(const std::function<int(void *a, void *b)> &compare)
{
    if (compare)
        std::stable_sort(items_.begin(), items_.end(), [&](void *a, void *b) { return compare(a, b) < 0; });
    // The old index could now name another item; from -1, Next gives the first.
    cursor_ = -1;
}
