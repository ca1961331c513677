/*
 * Keeps an area as separate rectangles with inclusive corners. Subtract replaces each rectangle it
 * hits by up to four pieces, and Union relies on it to add only uncovered area. Both reset the
 * iteration.
 */
#include "zul/core/GComplexRegion.h"

#include <algorithm>

namespace {

// Appends what is left of r with cut removed: a full-width band above and
// below the cut, and the parts left and right of it in between.
void AppendRemainder(std::vector<GRegion> &out, const GRegion &r, const GRegion &cut)
{
    // Cutting (3,3)-(5,5) from (0,0)-(9,9) leaves rows 0-2 and 6-9 in full width, then columns 0-2
    // and 6-9 of rows 3-5.
    if (cut.y1 > r.y1)
        out.emplace_back(r.x1, r.y1, r.x2, cut.y1 - 1);
    if (cut.y2 < r.y2)
        out.emplace_back(r.x1, cut.y2 + 1, r.x2, r.y2);
    int top = std::max(r.y1, cut.y1), bottom = std::min(r.y2, cut.y2);
    if (cut.x1 > r.x1)
        out.emplace_back(r.x1, top, cut.x1 - 1, bottom);
    if (cut.x2 < r.x2)
        out.emplace_back(cut.x2 + 1, top, r.x2, bottom);
}

}  // namespace

GComplexRegion::GComplexRegion(const GRegion &rect)
{
    if (rect.Valid())
        rects_.push_back(rect);
}

void GComplexRegion::Union(const GRegion &rect)
{
    // The new rectangle is trimmed, not the stored ones, which keeps the set free of overlaps.
    GComplexRegion added(rect);
    for (const GRegion &r : rects_)
        added.Subtract(r);
    rects_.insert(rects_.end(), added.rects_.begin(), added.rects_.end());
    cursor_ = 0;
}

void GComplexRegion::Subtract(const GRegion &rect)
{
    if (!rect.Valid())
        return;
    std::vector<GRegion> out;
    out.reserve(rects_.size() + 4);
    for (const GRegion &r : rects_)
    {
        // AppendRemainder is only right for rectangles that overlap.
        if (r.Overlap(&rect))
            AppendRemainder(out, r, rect);
        else
            out.push_back(r);
    }
    rects_ = std::move(out);
    cursor_ = 0;
}

GRegion *GComplexRegion::First()
{
    cursor_ = 0;
    return Next();
}

GRegion *GComplexRegion::Next()
{
    return cursor_ < rects_.size() ? &rects_[cursor_++] : nullptr;
}
