/*
 * Checks the specular and light state the renderer computes for the current camera by copying the
 * finished packets out and reading their rows. State packets are built before the camera is made
 * current, and each test sets its lights before it copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../camera_fixture.h"
#include "zodlist.h"
#include "zorndr.h"

namespace {

class RndrState : public zotest::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        ZoRndrBuildStatePackets();
        MakeCurrent();
    }
    // The specular packet's five data rows.
    void SpecRows(float rows[5][4]) {
        // 28 words are one tag, five data rows and a closing tag; the copy below skips the first
        // four words.
        alignas(16) uint32_t buffer[28];
        ZoRndrSpecStateCopy(buffer, sizeof buffer);
        std::memcpy(rows, buffer + 4, 80);
    }
};

TEST_F(RndrState, SpecularAlongTheViewTakesTheDegenerateBranch) {
    struct Case {
        ZoVec dir;
    } cases[] = {{{0, 0, 1}}, {{0, 0, -1}}, {{1, 0, 0}}};
    // The first two directions lie along the view axis and the third across it; none may leave a
    // NaN or infinity in the rows.
    for (const Case &c : cases) {
        const float colour[4] = {0.25f, 0.5f, 0.75f, 0};
        ZoRndrSetSpecular(&c.dir, colour);
        float rows[5][4];
        SpecRows(rows);
        for (int r = 0; r < 5; r++)
            for (int i = 0; i < 4; i++)
                EXPECT_TRUE(std::isfinite(rows[r][i])) << r << i;
        EXPECT_EQ(rows[3][0], 0.5f);
        EXPECT_EQ(rows[3][1], 0.5f);
        EXPECT_EQ(rows[3][3], 1.0f);
        EXPECT_EQ(rows[4][2], 0.75f);
        EXPECT_EQ(rows[4][3], 1.0f);
    }
}

TEST_F(RndrState, LightsToCameraWorksFromTheSavedDirections) {
    // Under the identity camera d' = Z (Z . d) + d x Z: z stays, x turns to -y.
    const float d0[3] = {1, 0, 0}, d1[3] = {0, 0, 1}, d2[3] = {0, 1, 0}, c[3] = {1, 1, 1};
    ZoRndrSetDirLights(d0, c, d1, c, d2, c);
    const float want[3][3] = {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}};
    // The second call must give the same result. Turning the already turned x light (0, -1, 0)
    // again would give (-1, 0, 0).
    for (int call = 0; call < 2; call++) {
        const int16_t version = ZoRndrStatCurrent()->state.lightVersion;
        ZoRndrLightsToCamera();
        EXPECT_EQ(ZoRndrStatCurrent()->state.lightVersion, version + 1); // display lists told
        alignas(16) float light[56];
        ZoRndrLightStateCopy(light, sizeof light);
        // Lights are stored as columns: component r of light l is in row r, after the four words
        // of the tag.
        for (int l = 0; l < 3; l++)
            for (int r = 0; r < 3; r++)
                EXPECT_EQ(light[4 + 4 * r + l], want[l][r]) << call << l << r;
    }
}

} // namespace
