// The radar's map tiles: grid, ids and names, which tiles are wanted, the
// slots' loads and evictions, and the octagon clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/framework/worldmap.h"
#include "zotrig.h"

namespace {

struct LoadCall {
    int id;
    WorldMapTile *slot;
};
std::vector<LoadCall> loads;
void Loader(int id, WorldMapTile *slot) {
    loads.push_back({id, slot});
}

class WorldMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZoTrigInit();
        loads.clear();
        buffer_.assign(64 * 1024, 0);
        cursor_ = buffer_.data();
        std::memset(static_cast<void *>(&map_), 0, sizeof map_);
        WorldMapInit(&map_, &cursor_, buffer_.data() + buffer_.size(), "LEVELS/WATER", "water", "",
                     Loader, 0);
    }
    void TearDown() override { loads.clear(); }
    std::vector<uint8_t> buffer_;
    uint8_t *cursor_ = nullptr;
    WorldMap map_;
};

TEST(WorldMapGrid, FloorsAndIds) {
    EXPECT_EQ(WorldMapGridIndex(-0.1f, WORLDMAP_TILE_SIZE), -1);
    EXPECT_EQ(WorldMapGridIndex(0.1f, -WORLDMAP_TILE_SIZE), -1);
    EXPECT_EQ(WorldMapGridIndex(0.1f, WORLDMAP_TILE_SIZE), 0);
    EXPECT_EQ(WorldMapGridIndex(-0.1f, -WORLDMAP_TILE_SIZE), 0);
    EXPECT_EQ(WorldMapTileId(0, 0), 500500);
    EXPECT_EQ(WorldMapTileId(-1, 0), 500500 - 1000);
    EXPECT_EQ(WorldMapTileId(0, 1), 500501);
}

TEST_F(WorldMapTest, PrefixAndTileNames) {
    ASSERT_EQ(map_.ready, 1);
    EXPECT_STREQ(map_.pathPrefix, "LEVELS/WATER/map/water_");
    char name[64];
    ASSERT_TRUE(WorldMapTileName(name, sizeof name, map_.pathPrefix, -3, 12));
    EXPECT_STREQ(name, "LEVELS/WATER/map/water_m003p012");
    char tiny[8];
    EXPECT_FALSE(WorldMapTileName(tiny, sizeof tiny, map_.pathPrefix, -3, 12));
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            const WorldMapTile &t = map_.tiles[i][j];
            EXPECT_EQ(t.id, WORLDMAP_NO_TILE);
            EXPECT_EQ(t.delay, 2);
            EXPECT_EQ(uintptr_t(t.bufStart) % 16, 0u);
            EXPECT_EQ(t.bufEnd - t.bufStart, 11 * 1024);
        }
    EXPECT_LE(cursor_, buffer_.data() + buffer_.size());
}

TEST_F(WorldMapTest, QuadrantPicksTheNeighbours) {
    struct Case {
        float x, z;
        int quadrant, w01, w10, w11;
    } cases[] = {
        {0.1f * WORLDMAP_TILE_SIZE, -0.1f * WORLDMAP_TILE_SIZE, 1, -1000, -1001, -1},
        {0.5f * WORLDMAP_TILE_SIZE, -0.1f * WORLDMAP_TILE_SIZE, 2, -1, 999, 1000},
        {0.1f * WORLDMAP_TILE_SIZE, -0.75f * WORLDMAP_TILE_SIZE, 3, 1, -999, -1000},
        {0.75f * WORLDMAP_TILE_SIZE, -0.75f * WORLDMAP_TILE_SIZE, 4, 1000, 1001, 1},
    };
    for (const Case &c : cases) {
        WorldMapSetPosition(&map_, 0, c.x, c.z);
        WorldMapUpdate(&map_);
        EXPECT_EQ(map_.quadrant, c.quadrant);
        EXPECT_EQ(map_.wanted[0][0], 500500);
        EXPECT_EQ(map_.wanted[0][1] - 500500, c.w01);
        EXPECT_EQ(map_.wanted[1][0] - 500500, c.w10);
        EXPECT_EQ(map_.wanted[1][1] - 500500, c.w11);
    }
}

TEST_F(WorldMapTest, FreshSlotCountsDownThenLoadsInOneSlot) {
    WorldMapSetPosition(&map_, 16384, 1, -1);
    EXPECT_FLOAT_EQ(map_.headingDeg, 270.0f);
    WorldMapFrame(&map_);
    // Every missing tile goes to the first free slot: the first two count
    // its delay down, the other two are asked for in it.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].slot, &map_.tiles[0][0]);
    EXPECT_EQ(loads[1].slot, &map_.tiles[0][0]);
    EXPECT_EQ(loads[0].id, map_.wanted[1][0]);
    EXPECT_EQ(loads[1].id, map_.wanted[1][1]);
    EXPECT_EQ(map_.tiles[0][1].delay, 2);
}

TEST_F(WorldMapTest, StaleSlotIsEvictedAndReusedInOneUpdate) {
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            map_.tiles[i][j].delay = 0;
    WorldMapSetPosition(&map_, 0, 1, -1); // quadrant 1 around 500500
    WorldMapUpdate(&map_);
    // Fill the slots as a loader that failed to find pictures would.
    for (int w = 0; w < 4; w++) {
        WorldMapTile *slot = &(&map_.tiles[0][0])[w];
        slot->id = (&map_.wanted[0][0])[w];
    }
    // The slot of 499499 (x - 1, z - 1) goes stale when the centre moves
    // to the other quadrant: 500501 and 501500 ... are missing.
    WorldMapSetPosition(&map_, 0, 0.75f * WORLDMAP_TILE_SIZE, -0.75f * WORLDMAP_TILE_SIZE);
    loads.clear();
    WorldMapUpdate(&map_);
    EXPECT_EQ(map_.quadrant, 4);
    // Three wanted tiles are missing and three slots are stale: the first
    // stale slot is evicted, then the second missing tile loads into it.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].slot, loads[1].slot);
    EXPECT_EQ(loads[0].id, map_.wanted[1][0]);
    EXPECT_EQ(loads[1].id, map_.wanted[1][1]);
}

TEST(WorldMapNoDir, IgnoresEveryCall) {
    WorldMap m{};
    uint8_t *cursor = nullptr;
    WorldMapInit(&m, &cursor, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(m.ready, 0);
    loads.clear();
    WorldMapFrame(&m);
    WorldMapDraw(&m, nullptr, 32, 0, 0, 1, 1.3f);
    WorldMapRelease(&m);
    EXPECT_EQ(m.radius, 0.0f);
    EXPECT_TRUE(loads.empty());
}

TEST_F(WorldMapTest, LoadOfAMissingPictureKeepsTheId) {
    WorldMapLoadTile(&map_, 499512, &map_.tiles[0][1]);
    EXPECT_EQ(map_.tiles[0][1].id, 499512);
    EXPECT_EQ(map_.tiles[0][1].ix, -1);
    EXPECT_EQ(map_.tiles[0][1].iz, 12);
    EXPECT_EQ(map_.tiles[0][1].material, nullptr);
}

TEST_F(WorldMapTest, ClipKeepsTheOctagonInsideTheSquare) {
    ZoTrigInit();
    map_.radius = 32;
    for (int k = 0; k < 8; k++) {
        map_.octagon[k][0] = 32 + 32 * ZoSinTable[(k * 8192 >> 1) & 0x7fff];
        map_.octagon[k][1] = 32 - 32 * ZoSinTable[((k * 8192 + 16384) >> 1) & 0x7fff];
    }
    WorldMapPoly whole;
    WorldMapClipTile(&map_, -100, -100, 100, 100, &whole);
    ASSERT_GE(whole.count, 8);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(whole.from[k], k);
    // The top-left quarter: vertices 6, 7 and 0 lie in it, the clip adds
    // the points where the outline leaves it.
    WorldMapPoly quarter;
    WorldMapClipTile(&map_, -100, -100, 32, 32, &quarter);
    ASSERT_GE(quarter.count, 4);
    for (int i = 0; i < quarter.count; i++) {
        EXPECT_LE(quarter.pts[i][0], 32.0f);
        EXPECT_LE(quarter.pts[i][1], 32.0f);
    }
    WorldMapPoly none;
    WorldMapClipTile(&map_, 200, 200, 300, 300, &none);
    EXPECT_EQ(none.count, 0);
}

} // namespace
