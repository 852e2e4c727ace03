/*
 * Checks the limits of the data pool, where strings and aligned blocks share one count of used
 * bytes. A request that does not fit traps, returns null and leaves the count as it was. A mark
 * gives back everything taken after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game_state.h"
#include "readcfg.h"

namespace {

using gametest::GameTest;
using gametest::Trapped;

TEST_F(GameTest, DataPoolCopiesUpToItsLastByte) {
    std::string fill(DATAPOOL_SIZE - 2, 'x'); // with its zero: used becomes 76799
    char *copy = DataPoolStrDup(fill.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(DataPoolGetUsed(), DATAPOOL_SIZE - 1);
    EXPECT_EQ(std::string(copy), fill);
    DataPoolReset();
    // With its zero the string now needs DATAPOOL_SIZE bytes, one too many even for an empty pool.
    fill += 'x';
    auto [traps, text] = Trapped([&] { EXPECT_EQ(DataPoolStrDup(fill.c_str()), nullptr); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("DataPool overflow"), std::string::npos);
    EXPECT_EQ(DataPoolGetUsed(), 0);
}

TEST_F(GameTest, DataPoolAlignsBlocksAndReturnsToItsMark) {
    char *a = DataPoolStrDup("abc"); // 4 bytes
    // The 4 used bytes are rounded up to 16, and 8 more make 24.
    uint8_t *b = static_cast<uint8_t *>(DataPoolAlloc(8, 16));
    EXPECT_EQ(b - reinterpret_cast<uint8_t *>(a), 16);
    EXPECT_EQ(DataPoolGetUsed(), 24);
    DataPoolMark(); // the first call marks
    DataPoolAlloc(100, 4);
    DataPoolMark(); // later calls return to the mark
    EXPECT_EQ(DataPoolGetUsed(), 24);
    DataPoolAlloc(50, 1);
    DataPoolMark();
    EXPECT_EQ(DataPoolGetUsed(), 24);
    auto [traps, text] = Trapped([] { EXPECT_EQ(DataPoolAlloc(DATAPOOL_SIZE - 24, 1), nullptr); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(DataPoolAlloc(DATAPOOL_SIZE - 25, 1), nullptr);
}

} // namespace
