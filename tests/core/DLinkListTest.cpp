/*
 * Checks a list of pointers that carries its own cursor, through a typed and an untyped interface.
 * First, Next, Prev and Current share that cursor, so the tests look at what insertions and
 * deletions do to a walk in progress. The fixture's items belong to the test and the list merely
 * points at them; DeleteObjects is the call that also frees what the list points at.
 */
#include "zul/core/DLinkList.h"
#include "zul/core/List.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Item
{
    std::string name;
    int rank;
};

// Uses the list's own cursor, so a call here ends any walk the caller had under way.
std::vector<std::string> Walk(List<Item> &list)
{
    std::vector<std::string> names;
    for (Item *item = list.First(); item; item = list.Next())
        names.push_back(item->name);
    return names;
}

class ListTest : public testing::Test
{
protected:
    // b and d share rank 1, which lets the sort test see whether equal items keep their order.
    Item a{"a", 3}, b{"b", 1}, c{"c", 2}, d{"d", 1};
    List<Item> list;
};

TEST_F(ListTest, InsertsAtPositionsAndAppends)
{
    list.Insert(&b);
    list.Insert(&d, -1);
    list.Insert(&a, 0);
    list.Insert(&c, 2);
    // The same pointer may be in the list twice; IndexOf then gives the first place, 2 rather than
    // 4.
    list.Insert(&c, 99);  // past the end appends
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"a", "b", "c", "d", "c"}));
    EXPECT_EQ(list.Length(), 5);
    EXPECT_EQ(list.ItemAt(3), &d);
    EXPECT_EQ(list.ItemAt(5), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);
    EXPECT_EQ(list.IndexOf(&c), 2);
}

TEST_F(ListTest, DeletingWhileWalkingVisitsEveryOtherItemOnce)
{
    for (Item *item : {&a, &b, &c, &d})
        list.Insert(item);
    std::vector<std::string> seen;
    for (Item *item = list.First(); item; item = list.Next())
    {
        seen.push_back(item->name);
        // This removes the item under the cursor, yet Next must still give its follower: c comes
        // after the deleted b.
        if (item->rank == 1)
            list.Delete(item);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(list.Delete(&b));
    EXPECT_FALSE(list.DeleteAt(2));
}

TEST_F(ListTest, InsertingBeforeTheCursorKeepsItsPlace)
{
    list.Insert(&a);
    list.Insert(&b);
    EXPECT_EQ(list.First(), &a);
    list.Insert(&c, 0);
    EXPECT_EQ(list.Current(), &a);
    EXPECT_EQ(list.Next(), &b);
    // Running off the end is repeatable, and Prev from there returns to the last item.
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Prev(), &b);
}

TEST_F(ListTest, SortIsStableAndPassesData)
{
    for (Item *item : {&a, &b, &c, &d})
        list.Insert(item);
    list.Sort([](Item *x, Item *y, std::intptr_t sign) { return int(sign) * (x->rank - y->rank); }, 1);
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"b", "d", "c", "a"}));
    // The data value flips the comparison, turning b d c a into a c b d. The ranks now fall, but b
    // stays ahead of d.
    list.Sort([](Item *x, Item *y, std::intptr_t sign) { return int(sign) * (x->rank - y->rank); }, -1);
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"a", "c", "b", "d"}));
}

TEST(List, DeleteObjectsDeletesAndEmpties)
{
    List<std::string> owned;
    owned.Insert(new std::string("x"));
    owned.Insert(new std::string("y"));
    owned.DeleteObjects();  // the leak checker sees anything left
    EXPECT_EQ(owned.Length(), 0);
    EXPECT_EQ(owned.First(), nullptr);
}

TEST(DLinkList, UntypedSortWithDataPointer)
{
    int values[] = {5, 1, 4};
    DLinkList list;
    for (int &v : values)
        list.Insert(&v);
    list.Sort([](void *x, void *y, std::intptr_t) { return *static_cast<int *>(x) - *static_cast<int *>(y); });
    EXPECT_EQ(*static_cast<int *>(list.First()), 1);
    EXPECT_EQ(*static_cast<int *>(list.Last()), 5);
    // Empty is an action, not a question: the list held three entries, and afterwards its length
    // is 0.
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Length(), 0);
}

}  // namespace
