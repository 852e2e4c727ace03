#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zomemfile.h"

namespace {

class MemFiles : public testing::Test {
  protected:
    void SetUp() override { ZoMemFileInit(); }
    void TearDown() override { ZoMemFileInit(); }
};

TEST_F(MemFiles, ReadsClampAtTheEnd) {
    uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ZoFileHandle h = ZoMemFileOpen(data, 10, 0);
    ASSERT_EQ(h, 1024);
    uint8_t out[16] = {};
    EXPECT_EQ(ZoMemFileRead(h, out, 16), 10);
    EXPECT_EQ(std::memcmp(out, data, 10), 0);
    EXPECT_EQ(ZoMemFileSeek(h, 0, ZOFILE_SEEK_END), 10);
    EXPECT_EQ(ZoMemFileRead(h, out, 1), 0);
    EXPECT_EQ(ZoMemFileSeek(h, 3, ZOFILE_SEEK_END), 7);
    EXPECT_EQ(ZoMemFileSeek(h, -2, ZOFILE_SEEK_CUR), 5);
    EXPECT_EQ(ZoMemFileGetPtr(h), data + 5);
    EXPECT_EQ(ZoMemFileSeek(h, 4, 7), 4); // any other origin counts from the start
    EXPECT_EQ(ZoMemFilePos(h), 4);
    EXPECT_EQ(ZoMemFileSize(h), 10);
    ZoMemFileClose(h);
    EXPECT_EQ(ZoMemFileSize(h), 0);
    EXPECT_EQ(ZoMemFileGetPtr(h), nullptr);
    EXPECT_EQ(ZoMemFileRead(h, out, 1), 0);
}

// Seeks outside the buffer stop at its ends, so nothing reads or writes past them.
TEST_F(MemFiles, PositionStaysInsideTheBuffer) {
    uint8_t guard[24];
    std::memset(guard, 0xEE, sizeof guard);
    uint8_t *data = guard + 8;
    ZoFileHandle h = ZoMemFileOpen(data, 8, 1);
    EXPECT_EQ(ZoMemFileSeek(h, -5, ZOFILE_SEEK_SET), 0);
    EXPECT_EQ(ZoMemFileSeek(h, 100, ZOFILE_SEEK_CUR), 8);
    EXPECT_EQ(ZoMemFileSeek(h, -100, ZOFILE_SEEK_END), 8);
    const uint8_t src[16] = {};
    EXPECT_EQ(ZoMemFileWrite(h, src, 4), 0);
    ZoMemFileSeek(h, 6, ZOFILE_SEEK_SET);
    EXPECT_EQ(ZoMemFileWrite(h, src, 16), 2);
    for (int k = 0; k < 24; k++)
        EXPECT_EQ(guard[k], (k >= 14 && k < 16) ? 0 : 0xEE) << k;
    ZoMemFileClose(h);
}

TEST_F(MemFiles, OpenRefusals) {
    uint8_t data[4];
    EXPECT_EQ(ZoMemFileOpen(data, 0, 0), 0);
    EXPECT_EQ(ZoMemFileOpen(data, -1, 0), 0);
    EXPECT_EQ(ZoMemFileOpen(data, 4, 2), 0);
    std::vector<ZoFileHandle> open;
    for (int k = 0; k < ZOMEMFILE_SLOTS; k++)
        open.push_back(ZoMemFileOpen(data, 4, k & 1));
    EXPECT_EQ(open.front(), 1024);
    EXPECT_EQ(open.back(), 1024 + ZOMEMFILE_SLOTS - 1);
    EXPECT_EQ(ZoMemFileOpen(data, 4, 0), 0);
    ZoMemFileClose(open[3]);
    EXPECT_EQ(ZoMemFileOpen(data, 4, 0), open[3]);
}

} // namespace
