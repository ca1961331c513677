// A set of non-overlapping rectangles.
#pragma once

#include <cstddef>
#include <vector>

#include "zul/core/GRegion.h"

class GComplexRegion
{
public:
    GComplexRegion() = default;
    explicit GComplexRegion(const GRegion &rect);  // empty for an invalid rect
    void Union(const GRegion &rect);     // adds the part of rect not yet covered
    void Subtract(const GRegion &rect);  // cuts rect out, splitting what it crosses
    // Iteration over the rectangles; the pointers stay valid until the next
    // Union or Subtract, and a caller may change the rectangle they point at.
    GRegion *First();  // null when empty
    GRegion *Next();   // null after the last
    int Length() const { return int(rects_.size()); }

private:
    std::vector<GRegion> rects_;
    std::size_t cursor_ = 0;
};
