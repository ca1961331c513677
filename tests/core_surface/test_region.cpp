// Rectangles and sets of rectangles.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "zul/core/GSurface.h"

namespace {

TEST(GRegion, OverlapAndBound)
{
    const GRegion a(0, 0, 9, 9);
    struct Case
    {
        GRegion other;
        bool overlaps;
        GRegion bounded;
    };
    // Bound takes the larger of the two x1 and y1 and the smaller of the two x2 and y2, even when
    // nothing is left. For 10,0,12,9 that gives x1 = 10 and x2 = 9, an invalid rectangle, which is
    // how a caller can tell that the two did not meet.
    const Case cases[] = {
        {GRegion(5, 5, 20, 20), true, GRegion(5, 5, 9, 9)},
        {GRegion(9, 9, 9, 9), true, GRegion(9, 9, 9, 9)},  // edges are inclusive
        {GRegion(10, 0, 12, 9), false, GRegion(10, 0, 9, 9)},
        {GRegion(-5, -5, -1, 3), false, GRegion(0, 0, -1, 3)},
        {GRegion(-5, 2, 20, 3), true, GRegion(0, 2, 9, 3)},
        {GRegion(4, 4, 3, 3), false, GRegion(4, 4, 3, 3)},  // invalid
        {GRegion(INT_MIN, INT_MIN, INT_MAX, INT_MAX), true, a},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.other.x1 << "," << c.other.y1 << "," << c.other.x2 << "," << c.other.y2);
        EXPECT_EQ(a.Overlap(&c.other), c.overlaps);
        // Overlap has to give the same answer whichever rectangle is asked.
        EXPECT_EQ(c.other.Overlap(&a), c.overlaps);
        GRegion bounded = c.other;
        bounded.Bound(a);
        EXPECT_EQ(bounded, c.bounded);
        EXPECT_EQ(bounded.Valid(), c.overlaps);
    }
    EXPECT_FALSE(a.Overlap(nullptr));
    // A default rectangle is invalid and so overlaps nothing, not even a rectangle that contains
    // the origin.
    EXPECT_FALSE(GRegion().Overlap(&a));
}

TEST(GRegion, ZOffOffsetAndPoints)
{
    GRegion r;
    EXPECT_FALSE(r.Valid());
    // ZOff puts the first corner at 0,0 and takes the inclusive far corner, so the width is 95 - 0
    // + 1 = 96 and the height 48.
    r.ZOff(95, 47);
    EXPECT_EQ(r, GRegion(0, 0, 95, 47));
    EXPECT_EQ(r.X(), 96);
    EXPECT_EQ(r.Y(), 48);
    r.Offset(100, -2);
    EXPECT_EQ(r, GRegion(100, -2, 195, 45));
    EXPECT_TRUE(r.Overlap(195, 45));
    EXPECT_FALSE(r.Overlap(196, 45));
    EXPECT_FALSE(r.Overlap(100, -3));
}

// The union test reaches from -2 to 12, so the grid leaves at least one point outside it on each
// side, where a stray rectangle would show.
constexpr int GridMin = -3, GridMax = 14;

std::vector<GRegion> Rects(GComplexRegion &region)
{
    std::vector<GRegion> rects;
    // The position of the walk is kept in the region itself: First restarts it and Next moves it
    // on. Two walks over one region therefore cannot be nested, and the rectangles are copied out
    // before the checks.
    for (GRegion *r = region.First(); r; r = region.Next())
        rects.push_back(*r);
    return rects;
}

// Checks on a grid round the rectangles that they are valid, never overlap,
// and cover exactly the points of `inside`.
void ExpectCovers(GComplexRegion &region, const std::function<bool(int, int)> &inside)
{
    std::vector<GRegion> rects = Rects(region);
    EXPECT_EQ(int(rects.size()), region.Length());
    for (const GRegion &r : rects)
        EXPECT_TRUE(r.Valid());
    for (int y = GridMin; y <= GridMax; y++)
        for (int x = GridMin; x <= GridMax; x++)
        {
            // Counting the covering rectangles tests two rules at once: 0 at an inside point means
            // a gap, and 2 or more means that rectangles overlap.
            int covers = 0;
            for (const GRegion &r : rects)
                covers += r.Overlap(x, y);
            ASSERT_EQ(covers, inside(x, y) ? 1 : 0) << x << "," << y;
        }
}

TEST(GComplexRegion, SubtractLeavesNonOverlappingRemainders)
{
    const GRegion whole(0, 0, 9, 7);
    const GRegion cuts[] = {
        GRegion(3, 2, 5, 4),       // a hole in the middle: four pieces
        GRegion(-2, -2, 4, 3),     // the top-left corner
        GRegion(6, -1, 20, 20),    // the right side
        GRegion(-1, 3, 10, 4),     // a band right across
        GRegion(4, -5, 4, 20),     // a column right across
        GRegion(0, 0, 9, 7),       // all of it
        GRegion(-5, -5, 30, 30),   // more than all of it
        GRegion(10, 0, 12, 7),     // beside it
        GRegion(5, 5, 4, 4),       // invalid: nothing
        GRegion(9, 7, 9, 7),       // the last pixel
    };
    for (const GRegion &cut : cuts)
    {
        SCOPED_TRACE(testing::Message() << cut.x1 << "," << cut.y1 << "," << cut.x2 << "," << cut.y2);
        GComplexRegion region(whole);
        region.Subtract(cut);
        // An invalid cut must remove nothing, so the expected shape ignores it explicitly instead
        // of relying on the point test.
        ExpectCovers(region, [&](int x, int y) { return whole.Overlap(x, y) && !(cut.Valid() && cut.Overlap(x, y)); });
    }
    GComplexRegion hole(whole);
    hole.Subtract(GRegion(3, 2, 5, 4));
    // ExpectCovers accepts any split that covers the right points, so the number of pieces is
    // checked separately here.
    EXPECT_EQ(hole.Length(), 4);
}

TEST(GComplexRegion, RepeatedSubtractsAndUnions)
{
    const GRegion a(0, 0, 9, 9), b(5, 5, 12, 12), c(2, 2, 3, 8), d(-2, 6, 1, 7);
    GComplexRegion region(a);
    // b shares the square 5,5 to 9,9 with a. Union may add only the part not yet covered, or those
    // points would be counted twice.
    region.Union(b);
    region.Subtract(c);
    region.Union(d);
    region.Subtract(GRegion(11, 0, 11, 13));
    region.Union(GRegion(6, 6, 7, 7));  // already covered: no change
    // The expected shape repeats the steps in their order: a or b, without c, then with d, and
    // last without column 11.
    ExpectCovers(region, [&](int x, int y) {
        bool in = (a.Overlap(x, y) || b.Overlap(x, y)) && !c.Overlap(x, y);
        in = (in || d.Overlap(x, y)) && x != 11;
        return in;
    });
}

TEST(GComplexRegion, IterationAndChangesThroughIt)
{
    GComplexRegion empty;
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.Next(), nullptr);
    // Building a region from an invalid rectangle gives an empty region, not one with an invalid
    // member.
    EXPECT_EQ(GComplexRegion(GRegion(3, 3, 2, 2)).Length(), 0);

    GComplexRegion region(GRegion(0, 0, 9, 9));
    // Cutting off rows 5 to 9 leaves a single rectangle, so the test does not depend on the order
    // in which pieces are stored.
    region.Subtract(GRegion(0, 5, 9, 9));
    GRegion *first = region.First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, GRegion(0, 0, 9, 4));
    EXPECT_EQ(region.Next(), nullptr);
    // First returns a pointer to the stored rectangle, not to a copy, so the new y1 of 3 shows up
    // in the next walk.
    first->y1 += 3;  // callers may move a rectangle where it lies
    EXPECT_EQ(*region.First(), GRegion(0, 3, 9, 4));
}

}  // namespace
