/*
 * Tests and intersects rectangles with inclusive edges: columns 0 to 4 and 4 to 9 overlap, sharing
 * column 4.
 */
#include "zul/core/GRegion.h"

#include <algorithm>

bool GRegion::Overlap(const GRegion *other) const
{
    return other && Valid() && other->Valid() && x1 <= other->x2 && other->x1 <= x2 && y1 <= other->y2 &&
           other->y1 <= y2;
}

void GRegion::Bound(const GRegion &limit)
{
    x1 = std::max(x1, limit.x1);
    y1 = std::max(y1, limit.y1);
    x2 = std::min(x2, limit.x2);
    y2 = std::min(y2, limit.y2);
}
