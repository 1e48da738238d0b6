// The cell store: where a cell lies in the PC's layout, and that a place off
// the screen is neither written nor read from the store.
#include "console/screen.h"

#include <gtest/gtest.h>

namespace {

// Checks the cell store against byte positions worked out by hand. The fixture fills the shared
// screen_cells with a varied pattern before each test and zeroes it afterwards, so no test sees
// another's bytes. Writes through screen_put are checked on the raw bytes and raw bytes are read
// back through screen_get, so neither function vouches for the other.
class CellStore : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < screen_bytes; ++i)
            screen_cells[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    void TearDown() override { screen_cells.fill(0); }
};

// Row after row of 80 cells, character then attribute.
TEST_F(CellStore, ACellLiesWhereThePcTextBufferHasIt) {
    struct Case {
        int column, row;
        std::size_t byte;
    };
    // The byte is ((row - 1) * 80 + column - 1) * 2: column 40 of row 13 gives (960 + 39) * 2 =
    // 1998.
    const Case cases[] = {{1, 1, 0},   {2, 1, 2},      {80, 1, 158},
                          {1, 2, 160}, {40, 13, 1998}, {80, 25, 3998}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        const ScreenCells before = screen_cells;
        screen_put(c.column, c.row, {0xC4, 0x1E});
        EXPECT_EQ(screen_cells[c.byte], 0xC4);
        EXPECT_EQ(screen_cells[c.byte + 1], 0x1E);
        for (std::size_t i = 0; i < screen_bytes; ++i) {
            if (i == c.byte || i == c.byte + 1) continue;
            ASSERT_EQ(screen_cells[i], before[i]) << i;
        }

        screen_cells[c.byte] = 'k';
        screen_cells[c.byte + 1] = 0x4F;
        EXPECT_EQ(screen_get(c.column, c.row), (Cell{'k', 0x4F}));
    }
}

TEST_F(CellStore, PlacesOffTheScreenAreIgnored) {
    const ScreenCells before = screen_cells;
    // By the plain layout sum, column 81 of row 1 would land on byte 160, the first cell of row 2,
    // so the column needs a bound of its own.
    const int places[][2] = {{0, 1},   {81, 1}, {1, 0},    {1, 26}, {0, 0},
                             {81, 26}, {-1, 5}, {5, -100}, {200, 3}};
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        EXPECT_FALSE(screen_contains(p[0], p[1]));
        screen_put(p[0], p[1], {'X', 0x70});
        EXPECT_TRUE(screen_cells == before);
        EXPECT_EQ(screen_get(p[0], p[1]), (Cell{0, 0}));
    }
    EXPECT_TRUE(screen_contains(1, 1));
    EXPECT_TRUE(screen_contains(80, 25));
}

}  // namespace
