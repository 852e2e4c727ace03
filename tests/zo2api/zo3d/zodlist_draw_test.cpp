#include <gtest/gtest.h>

#include <cstring>

#include "camera_fixture.h"
#include "zodlist.h"

namespace {

class DisplayDrawing : public zotest::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        ZoDisplayListsInit();
    }
    void TearDown() override {
        ZoDisplayListsInit();
        CameraTest::TearDown();
    }
};

TEST(DisplayLod, LevelIsTheCountOfLeadingDistancesAboveTheSquare) {
    const float d[] = {10000, 2500, 0};
    const float one[] = {0};
    struct Case {
        float range;
        int level;
    } cases[] = {{120, 0}, {70, 1}, {50, 1}, {10, 2}, {0, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoDlistLodLevel(d, c.range * c.range), c.level) << c.range;
    EXPECT_EQ(ZoDlistLodLevel(one, 1e9f), 0);
    EXPECT_EQ(ZoDlistLodLevel(d, -5.0f), 2);
}

// One object owning a run of three groups (far, middle, near) at the distances
// [10000, 2500, 0]: the pass marks the group of the camera's range.
TEST_F(DisplayDrawing, ClipPassChoosesTheGroupOfTheRunAtTheRange) {
    MakeCurrent();
    ZoDisplayScene s{};
    ZoDisplayClipGroup groups[3]{};
    int32_t blockIds[3] = {0, 1, 2};
    for (int g = 0; g < 3; g++) {
        groups[g].blockCount = 1;
        groups[g].blocks = &blockIds[g];
    }
    float dist[3] = {10000, 2500, 0};
    alignas(16) float bounds[8];
    uint8_t objectFlags[1] = {1};
    alignas(16) uint8_t clip[2][16]{}, bits[2][16]{};
    s.groupCount = 3;
    s.groups = groups;
    s.groupDistances = dist;
    s.objectBounds = bounds;
    s.objectFlags = objectFlags;
    s.clipStates[0] = clip[0];
    s.clipStates[1] = clip[1];
    s.blockBits[0] = bits[0];
    s.blockBits[1] = bits[1];
    s.blockCount = 3;
    struct Case {
        float z;
        int group;
    } cases[] = {{120, 0}, {70, 1}, {10, 2}};
    for (const Case &c : cases) {
        const float box[8] = {-1, -1, c.z - 1, 1, 1, 1, c.z + 1, 1};
        std::memcpy(bounds, box, sizeof box);
        std::memset(clip, 0, sizeof clip);
        std::memset(bits, 0, sizeof bits);
        ZoDisplaySceneClipPass(&s, nullptr);
        const int cur = (s.flags & ZODS_BUFFER) ? 1 : 0;
        for (int g = 0; g < 3; g++)
            EXPECT_EQ((clip[cur][0] >> (2 * g)) & 3, g == c.group ? 1 : 0) << c.z << " " << g;
        EXPECT_EQ(bits[cur][0], 1 << c.group) << c.z;
    }
    objectFlags[0] = 0; // disabled objects are not tested
    std::memset(clip, 0, sizeof clip);
    ZoDisplaySceneClipPass(&s, nullptr);
    EXPECT_EQ(clip[0][0] | clip[1][0], 0);
}

} // namespace
