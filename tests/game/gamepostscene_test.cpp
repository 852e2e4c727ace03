// The fog of each view: the zone holding the camera, faded to over a second
// and handed to the fog pass as start, end, colour and no blur or haze; and
// the light requests aged after each view's scene.
#include <gtest/gtest.h>

#include "game/gameloop.h"
#include "game/world/levelworld.h"
#include "game_state.h"
#include "tests/game/quiet_world.h"
#include "zocamera.h"
#include "zortfx.h"

namespace {

using gametest::GameTest;

// A level world of a light set alone.
using SetWorld = gametest::QuietWorld;

RtlFogZone Zone(float start, float end, uint32_t colour) {
    RtlFogZone z{};
    z.type = 1;
    z.start = start;
    z.end = end;
    z.colour = colour;
    z.blur = 100;
    z.haze = 0x80FFFFFFu; // neither goes to the fog pass
    return z;
}

void ExpectFog(float start, float end, uint32_t colour) {
    const ZoRtFxFogValues *f = ZoRtFxGetFog();
    EXPECT_FLOAT_EQ(f->fogStart, start);
    EXPECT_FLOAT_EQ(f->fogEnd, end);
    EXPECT_EQ(f->fogColour, colour);
    EXPECT_EQ(f->blur, 0u);
    EXPECT_EQ(f->haze, 0u);
}

// Over one second to the zone and, leaving every zone, back to nothing.
TEST_F(GameTest, TheFogFadesToTheZoneAndBackToNothingInASecond) {
    const RtlFogZone zone = Zone(10.0f, 100.0f, 0x80402010u);
    const float starts[] = {0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 10.0f};
    for (float s : starts) {
        GameBlendFog(&zone, 0.25f);
        EXPECT_FLOAT_EQ(ZoRtFxGetFog()->fogStart, s);
    }
    ExpectFog(10.0f, 100.0f, 0x80402010u);
    for (int i = 0; i < 3; i++)
        GameBlendFog(nullptr, 0.5f);
    ExpectFog(0.0f, 0.0f, 0u);
}

// A new target mid-fade starts again from the partly faded values.
TEST_F(GameTest, ANewTargetMidFadeStartsFromWhereTheFogIs) {
    const RtlFogZone a = Zone(0.0f, 100.0f, 0x00000080u), b = Zone(0.0f, 20.0f, 0x00008000u);
    GameBlendFog(&a, 0.5f);
    GameBlendFog(&a, 0.5f); // half way: end 50, red 0x40
    ExpectFog(0.0f, 50.0f, 0x00000040u);
    GameBlendFog(&b, 0.5f);
    ExpectFog(0.0f, 50.0f, 0x00000040u);
    GameBlendFog(&b, 0.5f);
    ExpectFog(0.0f, 35.0f, 0x00004020u);
}

// The zone is the one holding the current camera's position.
TEST_F(GameTest, TheFogZoneIsTheOneHoldingTheCamera) {
    RtlLightSet set{};
    set.fog[0] = Zone(5.0f, 50.0f, 0x80000080u);
    set.fog[0].radius = 10.0f;
    set.fog[0].centre[0] = 100.0f;
    SetWorld world(&set);
    ZoCamera *camera = ZoCameraGetCurrent();
    ASSERT_NE(camera, nullptr);
    camera->mtx.m[3][0] = 95.0f;
    for (int i = 0; i < 3; i++)
        GameUpdateFog();
    EXPECT_EQ(GameLoopRun.fogTarget, &set.fog[0]);
    camera->mtx.m[3][0] = 89.0f;
    GameUpdateFog();
    EXPECT_EQ(GameLoopRun.fogTarget, nullptr);
}

// The light pass's place in the frame ages the point-light requests once:
// a bullet's one-frame request is gone after it, the tint back to neutral.
TEST_F(GameTest, ThePostScenePartAgesTheLightRequests) {
    static const ZoVec bullet{1, 2, 3}, glow{4, 5, 6};
    ZoRtFxSetTint(0x10101010u);
    ZoRtFxAddLight(&bullet, 0x80000080u, 0, 0, 0, 2.0f);
    ZoRtFxAddLight(&glow, 0x80000080u, 0, 0x4000, 0x1000, 2.0f);
    DrawPostScene();
    const ZoRtFxLightReq *r = ZoRtFxGetLightRequests();
    EXPECT_EQ(r[0].inUse, 0);
    EXPECT_EQ(r[1].inUse, 1);
    EXPECT_EQ(r[1].level, 0x3000);
    ZoRtFxAddLight(&bullet, 0x000000FFu, 0, 0, 0, 2.0f);
    EXPECT_EQ(r[0].colour, 0x000000FFu); // no tint any more
}

} // namespace
