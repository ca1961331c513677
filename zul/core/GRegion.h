// A rectangle whose four edges are all inclusive.
#pragma once

class GRegion
{
public:
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    GRegion() = default;
    GRegion(int left, int top, int right, int bottom) : x1(left), y1(top), x2(right), y2(bottom) {}
    int X() const { return x2 - x1 + 1; }
    int Y() const { return y2 - y1 + 1; }
    bool Valid() const { return x2 >= x1 && y2 >= y1; }
    void ZOff(int right, int bottom) { x1 = y1 = 0; x2 = right; y2 = bottom; }
    void Offset(int dx, int dy) { x1 += dx; x2 += dx; y1 += dy; y2 += dy; }
    // True when both are valid and share at least one pixel; false for null.
    bool Overlap(const GRegion *other) const;
    bool Overlap(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    void Bound(const GRegion &limit);  // intersects with limit; may leave it invalid
    bool operator==(const GRegion &) const = default;
};
