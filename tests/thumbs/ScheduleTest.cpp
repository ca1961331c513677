// The order in which pictures are made: the view, then ahead of it in the
// scrolling direction, then the rest while memory allows.
#include "thumbs/ThumbSchedule.h"

#include <gtest/gtest.h>

#include "thumbs/GThumb.h"

namespace {

// A hundred cells without a view or loader. The tests set each State by hand, so the answer
// depends only on those states, the ranges given to Seen and the room flag.
class Schedule : public testing::Test
{
protected:
    Schedule()
    {
        for (int i = 0; i < 100; ++i)
            cells_.push_back(std::make_unique<GThumb>(nullptr, std::to_string(i), ThumbLater{}));
    }
    void MarkMade(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            cells_[std::size_t(i)]->State = ThumbState::MADE;
    }
    // The index of the cell to make next, or -1 if there is none; room says whether memory allows
    // more.
    int Next(bool room = true)
    {
        const auto next = schedule_.Next(cells_, room);
        return next ? int(*next) : -1;
    }

    std::vector<std::unique_ptr<GThumb>> cells_;
    ThumbSchedule schedule_;
};

TEST_F(Schedule, TheCellsInViewComeFirstWhereverTheViewIs)
{
    EXPECT_EQ(Next(), 0) << "a view never painted starts at the top";
    schedule_.Seen(50, 59, 5);
    EXPECT_EQ(Next(), 50) << "cells scrolled past are passed over";
    MarkMade(50, 52);
    cells_[53]->State = ThumbState::MAKING;
    // Cells 50 to 52 are made and 53 is already being made, so 54 is the first one left.
    EXPECT_EQ(Next(), 54);
}

TEST_F(Schedule, AheadFollowsTheScrollingDirectionAtAnyMemoryCost)
{
    schedule_.Seen(20, 29, 5);
    // The direction comes from comparing two calls: the first cell moved from 20 to 40.
    schedule_.Seen(40, 49, 5);  // down
    MarkMade(40, 49);
    EXPECT_EQ(Next(false), 50);
    MarkMade(50, 69);  // two screens ahead
    EXPECT_EQ(Next(false), -1) << "no room: nothing beyond the rows ahead";
    EXPECT_EQ(Next(true), 70);

    schedule_.Seen(30, 39, 5);  // up
    MarkMade(30, 39);
    // Going up, the cell nearest the view comes first, so the order runs backwards from 29.
    EXPECT_EQ(Next(false), 29);
    MarkMade(10, 29);
    EXPECT_EQ(Next(false), -1);
    EXPECT_EQ(Next(true), 9) << "onward in the scrolling direction first";
    MarkMade(0, 9);
    EXPECT_EQ(Next(true), 70) << "then the other way";
    MarkMade(70, 99);
    EXPECT_EQ(Next(true), -1);
}

}  // namespace
