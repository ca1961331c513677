// A list of rows with columns. Rows may be inserted from any thread: inserts,
// selections and scrolling from a worker are queued and carried out in
// batches on the user interface thread, so that a worker appending many rows
// never costs one repaint per row and never waits for the user interface.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "zul/gui/GView.h"

class GListItem;
class GListModel;
class QItemSelection;

class GList : public GView
{
public:
    GList(int id, int x, int y, int width, int height, const char *name = nullptr);
    ~GList() override;  // deletes the rows

    // Adds a column at where (-1: at the end).
    void AddColumn(const char *name, int width, int where = -1);
    int GetColumns();

    // Takes the row at where (-1: at the end); false for null or a row that
    // is already in a list. update is kept for the callers' sake: the list
    // always repaints what changed.
    bool Insert(GListItem *item, int where = -1, bool update = true);
    // Takes a row out without deleting it; false when it is not in this list.
    bool Remove(GListItem *item);
    // Deletes every row, queued ones included.
    void Empty();
    int Length();
    GListItem *ItemAt(int index);
    // Selects only item; null clears the selection.
    void Select(GListItem *item);
    GListItem *GetSelected();  // the first selected row, or null

private:
    friend class GListItem;
    friend class GListModel;
    struct Op
    {
        enum Kind { INSERT, CLEAR_SELECTION, SELECT, UNSELECT, SCROLL_TO, CHANGED } kind;
        GListItem *item = nullptr;
        int where = -1;
    };
    void Queue(Op op);
    void Flush();  // carries out the queued work (user interface thread)
    void SelectItem(GListItem *item, bool selected);
    void ScrollToItem(GListItem *item);
    void ApplySelect(GListItem *item, bool selected);  // user interface thread, no flush
    void ApplyScroll(GListItem *item);
    void ItemChanged(GListItem *item);
    void OnActivated(int row, unsigned flags);
    void SyncSelection(const QItemSelection &rows, bool selected);

    GListModel *model_ = nullptr;
    std::mutex queueMutex_;
    std::deque<Op> queue_;
    bool flushPosted_ = false;
};
