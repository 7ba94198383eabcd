// The neighbour grid: cell numbers of positions, list order after placements, the
// out-of-range rules, and bounded walks over a damaged list.
#include <gtest/gtest.h>

#include <limits>

#include "swarm_test_support.h"

namespace {

TEST(GridCellOf, SlabsOfEachAxis)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec3 position;
        int32_t cell;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0},
        {{1.0f, 1.0f, 1.0f}, 999},
        {{0.05f, 0.15f, 0.95f}, 19},
        {{-0.3f, 0.47f, 1.2f}, 49},
        {{1.34f, -0.34f, 0.5f}, 905},
        {{0.7f, 0.7f, 0.7f}, 666},  // the float nearest 0.7 lies just below it
        {{0.1f, 0.2f, 0.3f}, 123},  // 0.1f, 0.2f, 0.3f lie just above, above, above
        {{0.99999994f, 1.0000001f, -0.0f}, 990},
        {{nan, 0.55f, 0.55f}, 55},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridCellOf(c.position), c.cell)
            << c.position.x << ", " << c.position.y << ", " << c.position.z;
    }
}

class GridPlaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CreateNeighbourGrid(&owned->grid, 1000, 3), 0); }
    NeighbourGrid& grid() { return owned->grid; }
    OwnedSwarm owned;
};

TEST_F(GridPlaceTest, CreateLeavesEveryEntryUnlisted)
{
    EXPECT_EQ(grid().cellCount, 1000);
    EXPECT_EQ(grid().entryCount, 3);
    for (int32_t c = 0; c < 1000; ++c) {
        ASSERT_EQ(grid().cellHeads[c], nullptr);
    }
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(grid().entries[i].index, i);
        EXPECT_EQ(grid().entries[i].cell, -1);
        EXPECT_EQ(grid().entries[i].next, nullptr);
    }
}

TEST_F(GridPlaceTest, AppendsAtTheTailAndMovesBetweenLists)
{
    GridPlace(&grid(), 0, 5);
    GridPlace(&grid(), 1, 5);
    GridPlace(&grid(), 2, 5);
    EXPECT_EQ(ListOf(grid(), 5), (std::vector<int32_t>{0, 1, 2}));

    GridPlace(&grid(), 0, 5);  // its own cell again: moves behind the others
    EXPECT_EQ(ListOf(grid(), 5), (std::vector<int32_t>{1, 2, 0}));

    GridPlace(&grid(), 2, 7);  // from the middle of one list to another
    EXPECT_EQ(ListOf(grid(), 5), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(ListOf(grid(), 7), (std::vector<int32_t>{2}));
    EXPECT_EQ(grid().entries[2].cell, 7);

    GridPlace(&grid(), 0, 7);  // from the tail
    GridPlace(&grid(), 1, 7);  // the head, leaving the list empty
    EXPECT_EQ(ListOf(grid(), 5), (std::vector<int32_t>{}));
    EXPECT_EQ(ListOf(grid(), 7), (std::vector<int32_t>{2, 0, 1}));
}

TEST_F(GridPlaceTest, OutOfRangeIndexOrCellChangesNothing)
{
    GridPlace(&grid(), 0, 5);
    GridPlace(&grid(), 1, 5);
    struct Case {
        int32_t index;
        int32_t cell;
    };
    const Case cases[] = {{0, 1000}, {0, -1}, {1, 5000}, {3, 5}, {-1, 5}, {3, 7}};
    for (const Case& c : cases) {
        GridPlace(&grid(), c.index, c.cell);
        EXPECT_EQ(ListOf(grid(), 5), (std::vector<int32_t>{0, 1})) << c.index << " " << c.cell;
        EXPECT_EQ(grid().entries[0].cell, 5);
        EXPECT_EQ(grid().entries[1].cell, 5);
        EXPECT_EQ(grid().entries[2].cell, -1);
    }
    EXPECT_EQ(ListOf(grid(), 7), (std::vector<int32_t>{}));
}

TEST_F(GridPlaceTest, DamagedListsCannotHoldAPlacementInALoop)
{
    // Entries 0 and 1 point at each other: a cycle in cell 5.
    GridPlace(&grid(), 0, 5);
    GridPlace(&grid(), 1, 5);
    grid().entries[1].next = &grid().entries[0];
    GridPlace(&grid(), 2, 5);  // the tail walk must stop after entryCount steps
    GridPlace(&grid(), 2, 6);  // and so must the unlink walk
    EXPECT_EQ(grid().entries[2].cell, 6);
    EXPECT_EQ(ListOf(grid(), 6), (std::vector<int32_t>{2}));
}

}  // namespace
