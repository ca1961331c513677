/*
 * Keeps a Qt tree view, its GListModel and the GListItem rows in step while several threads change
 * the list. On the user interface thread, calls such as Insert and Length first run Flush, so that
 * older queued work goes ahead of them; inserts, selections, scrolls and text changes from another
 * thread pass through Queue, which gathers them for one delayed Flush. The selection lives in Qt's
 * selection model, and SyncSelection copies it into the rows. queueMutex_ guards queue_ and
 * flushPosted_. The list owns its rows: Empty deletes them, while Remove hands one back to the
 * caller.
 */
#include "zul/gui/GList.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include "zul/gui/GControl.h"
#include "zul/gui/GListItem.h"
#include "zul/gui/GListModel.h"
#include "zul/gui/GViewWidget.h"

namespace
{
// A worker's work waits this long for more to join it, which bounds the list's
// relayouts and repaints to a few dozen a second however fast rows come.
constexpr int FlushDelayMs = 25;
// A worker that runs this far ahead of the user interface waits for it.
constexpr std::size_t MaxQueued = 20000;

QTreeView *Tree(QWidget *widget)
{
    return qobject_cast<QTreeView *>(widget);
}
}  // namespace

GList::GList(int id, int x, int y, int width, int height, const char *name)
    : GView(NewControlWidget<QTreeView>())
{
    GUiThread::Call([this] {
        QTreeView *tree = Tree(Handle());
        if (!tree)
            return;
        model_ = new GListModel;
        // The tree owns the model from here on and deletes it with itself.
        model_->setParent(tree);
        tree->setModel(model_);
        tree->setRootIsDecorated(false);
        // Lets Qt measure one row and use its height for the rest, which matters for long lists.
        tree->setUniformRowHeights(true);
        tree->setItemsExpandable(false);
        tree->setAllColumnsShowFocus(true);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->header()->setStretchLastSection(true);
        // Must follow setModel, which gives the tree a new selection model; a connection made
        // earlier would listen to the old one.
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, tree,
                         [this](const QItemSelection &selected, const QItemSelection &deselected) {
                             SyncSelection(deselected, false);
                             SyncSelection(selected, true);
                         });
        QObject::connect(tree, &QAbstractItemView::pressed, tree, [this](const QModelIndex &index) {
            OnActivated(index.row(), GMouse::DOWN);
        });
        QObject::connect(tree, &QAbstractItemView::doubleClicked, tree, [this](const QModelIndex &index) {
            OnActivated(index.row(), GMouse::DOWN | GMouse::DOUBLE | GMouse::LEFT);
        });
    });
    SetUpControl(this, id, x, y, width, height, name);
}

GList::~GList()
{
    GUiThread::Teardown([this] {
        Empty();
        // The rows are gone: nothing may reach them through the view any more.
        if (QTreeView *tree = Tree(Handle()))
            QObject::disconnect(tree->selectionModel(), nullptr, tree, nullptr);
    });
}

void GList::AddColumn(const char *name, int width, int where)
{
    GUiThread::Call([this, n = std::string(name ? name : ""), width, where] {
        QTreeView *tree = Tree(Handle());
        if (!tree || !model_)
            return;
        // Worked out here as well as in the model, because resizeSection needs the real position:
        // with two columns, a where of -1 or 5 both become 2.
        int at = where < 0 || where > model_->columnCount() ? model_->columnCount() : where;
        model_->AddColumn(ToQt(n), at);
        if (width > 0)
            tree->header()->resizeSection(at, width);
    });
}

int GList::GetColumns()
{
    return GUiThread::Get([this] { return model_ ? model_->columnCount() : 0; });
}

bool GList::Insert(GListItem *item, int where, bool update)
{
    (void)update;
    if (!item)
        return false;
    {
        // Test and claim happen under one lock, so two threads that insert the same row cannot
        // both succeed.
        std::lock_guard lock(item->mutex_);
        if (item->list_)
            return false;
        // Claimed now, so that what the caller does with the row next reaches
        // this list even while the insert itself is still queued.
        item->list_ = this;
    }
    if (!GUiThread::IsCurrent())
    {
        Queue({Op::INSERT, item, where});
        return true;
    }
    // Rows queued earlier by workers go in first; otherwise this one would overtake them and where
    // would count against an outdated list.
    Flush();
    if (model_)
        model_->InsertRows({item}, where);
    // A row can be marked selected before it has a list, when only its own flag records it. Now
    // that the model knows the row, the mark is carried over to the view.
    if (item->Select())
        SelectItem(item, true);
    return true;
}

bool GList::Remove(GListItem *item)
{
    return GUiThread::Get([this, item] {
        // A row that is still queued is not in the model yet, so without this Find would miss it.
        Flush();
        int row = model_ ? model_->Find(item) : -1;
        if (row < 0)
            return false;
        model_->RemoveRow(row);
        // Locked only after RemoveRow: taking out a selected row makes Qt report a deselection,
        // and SyncSelection then locks this same non-recursive mutex.
        std::lock_guard lock(item->mutex_);
        item->list_ = nullptr;
        item->selected_ = false;
        return true;
    });
}

// Gathers the rows from both the model and the queue before deleting them. The other queued
// operations are dropped with the swapped queue, as they point at rows that are about to go.
void GList::Empty()
{
    GUiThread::Call([this] {
        std::deque<Op> pending;
        {
            std::lock_guard lock(queueMutex_);
            pending.swap(queue_);
        }
        std::vector<GListItem *> rows = model_ ? model_->TakeAll() : std::vector<GListItem *>();
        for (const Op &op : pending)
        {
            if (op.kind == Op::INSERT)
                rows.push_back(op.item);
        }
        for (GListItem *item : rows)
        {
            // Cleared before the delete, so that the row's destructor finds no list and does not
            // call Remove for a row already taken out.
            item->list_ = nullptr;
            delete item;
        }
    });
}

int GList::Length()
{
    return GUiThread::Get([this] {
        Flush();
        return model_ ? model_->Rows() : 0;
    });
}

GListItem *GList::ItemAt(int index)
{
    return GUiThread::Get(
        [this, index]() -> GListItem * {
            Flush();
            return model_ ? model_->At(index) : nullptr;
        },
        static_cast<GListItem *>(nullptr));
}

void GList::Select(GListItem *item)
{
    if (!GUiThread::IsCurrent())
    {
        // Queued as two steps in this order, since a clear discards the selections queued before
        // it but keeps those after it.
        Queue({Op::CLEAR_SELECTION});
        if (item)
            Queue({Op::SELECT, item});
        return;
    }
    Flush();
    QTreeView *tree = Tree(Handle());
    if (!tree)
        return;
    tree->selectionModel()->clearSelection();
    if (item)
        SelectItem(item, true);
}

GListItem *GList::GetSelected()
{
    return GUiThread::Get(
        [this]() -> GListItem * {
            Flush();
            QTreeView *tree = Tree(Handle());
            if (!tree || !model_)
                return nullptr;
            QModelIndexList rows = tree->selectionModel()->selectedRows();
            // Qt does not promise the selected rows in list order, so the lowest is searched for:
            // 7, 2, 5 gives 2. With nothing selected, first stays -1 and At returns null.
            int first = -1;
            for (const QModelIndex &index : rows)
            {
                if (first < 0 || index.row() < first)
                    first = index.row();
            }
            return model_->At(first);
        },
        static_cast<GListItem *>(nullptr));
}

void GList::SelectItem(GListItem *item, bool selected)
{
    if (!GUiThread::IsCurrent())
    {
        Queue({selected ? Op::SELECT : Op::UNSELECT, item});
        return;
    }
    Flush();
    ApplySelect(item, selected);
}

// Changes Qt's selection only; the row's own flag follows through selectionChanged and
// SyncSelection. The caller must not hold the row's mutex, which SyncSelection takes. A row that
// is not in the model is ignored.
void GList::ApplySelect(GListItem *item, bool selected)
{
    QTreeView *tree = Tree(Handle());
    int row = model_ ? model_->Find(item) : -1;
    if (!tree || row < 0)
        return;
    // Rows widens the single index in column 0 to the whole row.
    auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                 QItemSelectionModel::Rows;
    tree->selectionModel()->select(model_->index(row, 0), flags);
}

void GList::ScrollToItem(GListItem *item)
{
    if (!GUiThread::IsCurrent())
    {
        Queue({Op::SCROLL_TO, item});
        return;
    }
    Flush();
    ApplyScroll(item);
}

void GList::ApplyScroll(GListItem *item)
{
    QTreeView *tree = Tree(Handle());
    int row = model_ ? model_->Find(item) : -1;
    if (tree && row >= 0)
        tree->scrollTo(model_->index(row, 0));
}

void GList::ItemChanged(GListItem *item)
{
    if (!GUiThread::IsCurrent())
    {
        Queue({Op::CHANGED, item});
        return;
    }
    Flush();
    if (model_)
        model_->RowChanged(model_->Find(item));
}

// Adds one operation from a worker and makes sure a flush is on its way. The first operation of a
// batch sets flushPosted_ and starts the timer, and later ones just join: 500 rows appended within
// the 25 ms delay share one timer and one model insert.
void GList::Queue(Op op)
{
    // The mutex is held just for each size check, not across the wait, so that Flush can take it
    // and empty the queue.
    GUiThread::WaitFor([this] {
        std::lock_guard lock(queueMutex_);
        return queue_.size() < MaxQueued;
    });
    std::lock_guard lock(queueMutex_);
    queue_.push_back(op);
    if (flushPosted_)
        return;
    flushPosted_ = true;
    PostUi([this] {
        // With the widget as its context, the timer does not fire once the widget has been
        // destroyed.
        if (Handle())
            QTimer::singleShot(FlushDelayMs, Handle(), [this] { Flush(); });
    });
}

// Swaps the queue out under the lock and works on its own copy, so workers can go on queueing
// meanwhile. A direct call may empty the queue before the timer fires; the timer's call then finds
// nothing and returns.
void GList::Flush()
{
    std::deque<Op> ops;
    {
        std::lock_guard lock(queueMutex_);
        // Whatever comes after this needs a flush of its own.
        flushPosted_ = false;
        if (queue_.empty())
            return;
        ops.swap(queue_);
    }
    if (!model_)
        return;
    // Consecutive appends become one insert; of the selection changes only
    // the outcome is applied, and only the last scroll.
    std::vector<GListItem *> appends;
    auto appendNow = [&] {
        model_->InsertRows(appends, -1);
        appends.clear();
    };
    bool clear = false;
    std::vector<std::pair<GListItem *, bool>> selection;
    std::vector<GListItem *> changed;
    GListItem *scrollTo = nullptr;
    for (const Op &op : ops)
    {
        switch (op.kind)
        {
        case Op::INSERT:
            if (op.where < 0)
            {
                appends.push_back(op.item);
                break;
            }
            // The position counts the rows queued before it, so pending appends go in first. With
            // three rows and the queue append A, append B, insert C at 1, append D, A and B land
            // at 3 and 4, C then pushes them to 4 and 5, and D ends at 6.
            appendNow();
            model_->InsertRows({op.item}, op.where);
            break;
        case Op::CLEAR_SELECTION:
            clear = true;
            // Selections queued before a clear have no effect on the outcome; those queued after
            // it are kept and applied in order, so the last one for a row wins.
            selection.clear();
            break;
        case Op::SELECT:
        case Op::UNSELECT: selection.emplace_back(op.item, op.kind == Op::SELECT); break;
        case Op::SCROLL_TO: scrollTo = op.item; break;
        case Op::CHANGED: changed.push_back(op.item); break;
        }
    }
    // Every queued row must be in the model before the steps below, because they look rows up with
    // Find and skip those it cannot locate.
    appendNow();
    QTreeView *tree = Tree(Handle());
    if (!tree)
        return;
    if (clear)
        tree->selectionModel()->clearSelection();
    // Not the public forms: those would flush again, and work queued since
    // would overtake this.
    for (auto [item, selected] : selection)
        ApplySelect(item, selected);
    for (GListItem *item : changed)
        model_->RowChanged(model_->Find(item));
    if (scrollTo)
        ApplyScroll(scrollTo);
}

// Mirrors a change of Qt's selection into the rows, so that GListItem::Select can answer on
// another thread without asking the view.
void GList::SyncSelection(const QItemSelection &rows, bool selected)
{
    if (!model_)
        return;
    for (const QItemSelectionRange &range : rows)
    {
        for (int row = range.top(); row <= range.bottom(); ++row)
        {
            if (GListItem *item = model_->At(row))
            {
                std::lock_guard lock(item->mutex_);
                item->selected_ = selected;
            }
        }
    }
}

void GList::OnActivated(int row, unsigned flags)
{
    GListItem *item = model_ ? model_->At(row) : nullptr;
    if (!item)
        return;
    GMouse m;
    // The signals carry no button or modifier state, so the current state is read from Qt and
    // added to the flags passed in.
    m.Flags = flags | ZulMouseFlags(QApplication::mouseButtons(), QApplication::keyboardModifiers());
    m.Target = this;
    if (QTreeView *tree = Tree(Handle()))
    {
        // The cursor is in screen coordinates; the row receives them relative to the viewport, the
        // area below the header.
        QPoint at = tree->viewport()->mapFromGlobal(QCursor::pos());
        m.x = at.x();
        m.y = at.y();
    }
    item->OnMouseClick(m);
}
