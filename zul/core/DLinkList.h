// An ordered list of pointers that does not own its items, with a built-in
// cursor for First/Next walks. Deleting or inserting items while walking keeps
// the cursor on the item it stood on (or, for the current item, makes Next
// give the one behind it). Not thread-safe: a list shared between threads
// needs its owner's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class DLinkList
{
public:
    // Negative: a before b. Data is handed through from Sort.
    using Compare = int (*)(void *a, void *b, std::intptr_t data);

    int Length() const { return int(items_.size()); }
    bool Empty();  // removes every item

    // Inserts before position where; -1 or a position past the end appends.
    bool Insert(void *item, int where = -1);
    bool Delete(void *item);  // the first occurrence
    bool DeleteAt(int index);
    bool HasItem(void *item) const { return IndexOf(item) >= 0; }
    int IndexOf(void *item) const;
    void *ItemAt(int index) const;

    void *First();
    void *Last();
    void *Next();
    void *Prev();
    void *Current() const;

    // A stable sort; the cursor goes back to the start.
    void Sort(Compare compare, std::intptr_t data = 0);
    void Sort(const std::function<int(void *a, void *b)> &compare);

private:
    std::vector<void *> items_;
    std::ptrdiff_t cursor_ = -1;  // index of the current item, may be out of range
};
