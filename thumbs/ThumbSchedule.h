// Which cell's picture to make next: those in view first, then the rows
// ahead in the direction the user scrolls, then (while memory allows) the
// rest, outward from the view in that direction first. Cells that scrolled
// out of view before their turn are simply passed over.
//
// Used under the view's lock; holds no pointers into the cells.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class GThumb;

class ThumbSchedule
{
public:
    // The cells first to last (inclusive) were painted, perRow to a row;
    // first is -1 when none was.
    void Seen(int first, int last, int perRow);
    // Forgets the view (a new folder): the cells from the first on come first.
    void Reset();

    // The next cell without a picture, or none; beyond the view and the rows
    // ahead only when more fits in memory (roomLeft).
    std::optional<std::size_t> Next(const std::vector<std::unique_ptr<GThumb>> &cells, bool roomLeft);

private:
    // Screens of rows ahead of the view that are made at any memory cost.
    static constexpr int ScreensAhead = 2;

    int first_ = 0;
    int last_ = -1;
    int perRow_ = 1;
    int direction_ = 1;  // +1 down, -1 up
    // Where the search beyond the rows ahead goes on, each way.
    std::size_t down_ = 0;
    std::ptrdiff_t up_ = -1;
};
