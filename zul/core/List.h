// A typed view of DLinkList for lists of T pointers. The list does not own
// its items unless asked to delete them with DeleteObjects.
#pragma once

#include "zul/core/DLinkList.h"

template <typename T> class List : public DLinkList
{
public:
    using TypedCompare = int (*)(T *a, T *b, std::intptr_t data);

    bool Insert(T *item, int where = -1) { return DLinkList::Insert(item, where); }
    bool Delete(T *item) { return DLinkList::Delete(item); }
    bool HasItem(T *item) const { return DLinkList::HasItem(item); }
    int IndexOf(T *item) const { return DLinkList::IndexOf(item); }
    T *ItemAt(int index) const { return static_cast<T *>(DLinkList::ItemAt(index)); }
    T *First() { return static_cast<T *>(DLinkList::First()); }
    T *Last() { return static_cast<T *>(DLinkList::Last()); }
    T *Next() { return static_cast<T *>(DLinkList::Next()); }
    T *Prev() { return static_cast<T *>(DLinkList::Prev()); }
    T *Current() const { return static_cast<T *>(DLinkList::Current()); }

    void Sort(TypedCompare compare, std::intptr_t data = 0)
    {
        if (compare)
            DLinkList::Sort([&](void *a, void *b) { return compare(static_cast<T *>(a), static_cast<T *>(b), data); });
    }

    // Deletes every item and empties the list.
    void DeleteObjects()
    {
        for (int i = 0; i < Length(); i++)
            delete ItemAt(i);
        Empty();
    }
};
