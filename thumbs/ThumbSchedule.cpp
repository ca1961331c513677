/*
 * Picks the next cell by looking through the caller's cells in three stages: the view, the rows
 * ahead, then the rest. Seen records the view and restarts the cursors down_ and up_ beside it.
 * Next moves them only past cells that are not UNMADE, so a cell is offered again until its State
 * changes.
 */
#include "thumbs/ThumbSchedule.h"

#include <algorithm>

#include "thumbs/GThumb.h"

namespace {

bool Unmade(const std::vector<std::unique_ptr<GThumb>> &cells, std::ptrdiff_t i)
{
    return i >= 0 && std::size_t(i) < cells.size() && cells[std::size_t(i)]->State == ThumbState::UNMADE;
}

}  // namespace

void ThumbSchedule::Seen(int first, int last, int perRow)
{
    if (first < 0)
        return;
    if (first != first_)
        direction_ = first > first_ ? 1 : -1;
    if (first == first_ && last == last_)
        return;
    first_ = first;
    last_ = last;
    perRow_ = std::max(perRow, 1);
    down_ = std::size_t(last_) + 1;
    up_ = std::ptrdiff_t(first_) - 1;
}

void ThumbSchedule::Reset()
{
    *this = ThumbSchedule();
}

std::optional<std::size_t> ThumbSchedule::Next(const std::vector<std::unique_ptr<GThumb>> &cells, bool roomLeft)
{
    for (std::ptrdiff_t i = first_; i <= last_; ++i) {
        if (Unmade(cells, i))
            return std::size_t(i);
    }
    const int rows = std::max((last_ - first_ + 1) / perRow_, 1);
    // With cells 10 to 21 in view, 4 to a row, rows is 3 and ahead is 24: scrolling down tries
    // cells 22 to 45.
    const std::ptrdiff_t ahead = std::ptrdiff_t(rows) * perRow_ * ScreensAhead;
    for (std::ptrdiff_t k = 1; k <= ahead; ++k) {
        const std::ptrdiff_t i = direction_ > 0 ? last_ + k : first_ - k;
        if (Unmade(cells, i))
            return std::size_t(i);
    }
    if (!roomLeft)
        return std::nullopt;
    for (int pass = 0; pass < 2; ++pass) {
        // True in the first pass when scrolling down, in the second when scrolling up, so both
        // ways get searched.
        if ((direction_ > 0) == (pass == 0)) {
            while (down_ < cells.size() && !Unmade(cells, std::ptrdiff_t(down_)))
                ++down_;
            if (down_ < cells.size())
                return down_;
        } else {
            while (up_ >= 0 && !Unmade(cells, up_))
                --up_;
            if (up_ >= 0)
                return std::size_t(up_);
        }
    }
    return std::nullopt;
}
