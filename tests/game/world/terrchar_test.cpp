// Terrain characters on small fixture worlds built with the terrain writer:
// ground states and velocity corrections of the move, and the edge-spline
// walls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/player/FPSPlayer.h"
#include "game/creatures/creaturedata.h"
#include "game/world/SceneMgr.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "tests/game/game_state.h"
#include "tests/game/quiet_world.h"
#include "kdtfile.h"
#include "game/world/levelworld.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "game/world/terrchar.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"

namespace {

using zotools::KdtFace;

constexpr auto Floor = kovotest::FaceFloor;
constexpr auto Quad = kovotest::FaceQuad;
constexpr auto WallX = kovotest::FaceWallX;

// A test that skips Build runs with manager_ null and no terrain of its own; the hurting-wall test
// does so, which leaves the edge spline as the one obstacle it sets up.
class TerrCharTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        physics_.assign(kPhysicsBytes + 16, 0);
        // The start is rounded up to a 16-byte boundary, so an address ending in 4 moves on by 12.
        // The 16 extra bytes allocated above keep ptop_ + kPhysicsBytes inside the vector even
        // when the rounding skips 15.
        ptop_ = (Address(physics_.data()) + 15) & ~15u;
        KovoMemInit(&ptop_, ptop_ + kPhysicsBytes);
        UsePool();
        FrameTimingInit(0);
        // Tests turn distances into speeds with this step: a move of 0.3 in one step is a speed of
        // 9. A test that changes dt has to put it back before it relies on it again.
        FrameTiming.dt = 1.0f / 30.0f;
        UpdateFrameTime();
    }
    // The scene manager's world over the faces.
    void Build(const std::vector<KdtFace> &faces) {
        // The image is held in a member so that its data stays loaded after Build returns. A
        // failed ASSERT below leaves only Build, not the test that called it, so the test body
        // would go on with manager_ null.
        terrainImage_ = std::make_unique<kovotest::LoadedTerrain>(zotools::WriteKdTerrain(faces));
        ASSERT_NE(terrainImage_->data, nullptr);
        manager_ = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
        manager_->scene = new KovoScene(16, 64);
        manager_->scene->terrain = new KdTerrain(terrainImage_->data);
        manager_->scene->terrain->SetGroup(1); // the ground probes ask groups 1 and 2
    }
    // A grounded character of radius 0.5 standing at (x, y, z) on its feet.
    TerrChar Standing(float x, float y, float z) {
        // The centre lies one radius above the feet, so y = 0 puts it at 0.5. onGround is set by
        // hand because no move has run yet that could find the floor.
        TerrChar c{};
        TerrCharInit(&c);
        TerrCharSetup(&c, 0.5f, 1.0f);
        const VuVec at = {x, y + 0.5f, z, 1};
        TerrCharSetYawPosition(&c, &at, 0);
        c.onGround = 1;
        return c;
    }

    static constexpr uint32_t kPhysicsBytes = 1 << 20;
    std::vector<uint8_t> physics_;
    uint32_t ptop_ = 0;
    std::unique_ptr<kovotest::LoadedTerrain> terrainImage_;
    SceneManager *manager_ = nullptr;
};

TEST_F(TerrCharTest, StandingStillStepsUpAndSettlesOnTheGround) {
    Build({Floor(-10, 10, -10, 10, 0)});
    TerrChar c = Standing(0, 0, 0);
    VuVec s;
    const VuVec up = {0, 1, 0, 0};
    // Nothing lies above the character, so the sweep covers the whole step height and s.y comes
    // out as 0.3. The move then uses nine tenths of it, 0.27, as its step-up.
    EXPECT_EQ(TerrCharSweep(&c, &c.centre, &s, &up, 0, c.stepHeight), TERRCHAR_NONE);
    EXPECT_NEAR(s.y * 0.9f, 0.27f, 1e-5f); // the step-up of a grounded move

    // Even a zero move goes up by the step and has to come down again. A centre left near 0.77
    // would mean that the way down is missing.
    c.delta = {0, 0, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    EXPECT_EQ(c.onGround, 1);
    EXPECT_NEAR(c.centre.y, 0.5f, 0.02f);
    EXPECT_NEAR(c.centre.x, 0.0f, 1e-4f);
    EXPECT_FALSE(c.moveResult & TERRCHAR_BLOCKED);
}

TEST_F(TerrCharTest, ALowCeilingLimitsTheStepUp) {
    Build({Floor(-10, 10, -10, 10, 0),
           Quad({-10, 1.2f, -10}, {-10, 1.2f, 10}, {10, 1.2f, 10}, {10, 1.2f, -10})});
    // The character's top is at 0.5 + 0.5 = 1.0 and the ceiling at 1.2, so the sweep is cut from
    // 0.3 to the 0.2 of free space. The ceiling's corners run the opposite way round to those of
    // the slope quads below, which makes it face down.
    TerrChar c = Standing(0, 0, 0);
    VuVec s;
    const VuVec up = {0, 1, 0, 0};
    EXPECT_NE(TerrCharSweep(&c, &c.centre, &s, &up, 0, c.stepHeight), TERRCHAR_NONE);
    EXPECT_NEAR(s.y, 0.2f, 0.02f);
}

TEST_F(TerrCharTest, ABlockedWalkKeepsTheVerticalSpeedAndTakesTheMoveMade) {
    Build({Floor(-10, 10, -10, 10, 0), WallX(2, -10, 10, 0, 5)});
    TerrChar c = Standing(1.2f, 0, 0); // 0.3 from the wall
    c.velocity = {30, -1, 0, 0};
    c.delta = {1, 0, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    ASSERT_TRUE(c.moveResult & TERRCHAR_BLOCKED);
    EXPECT_LT(c.centre.x, 1.5f + 1e-3f); // stopped at the wall
    const float dt = FrameTiming.dt;
    // TerrCharMove writes the move really made back into delta. At most about 0.3 of the wished
    // 1.0 is possible, so the speed drops from 30 to about 9 or less.
    EXPECT_NEAR(c.velocity.x, c.delta.x / dt, 1e-3f);
    EXPECT_NEAR(c.velocity.z, c.delta.z / dt, 1e-3f);
    // Grounded: the vertical speed eases from -1 toward the vertical move made.
    float v = -1;
    // The expected value comes from the same easing function and rate entry that the character
    // uses, so the test keeps holding if the rate table is retuned.
    SeekFloat(&v, c.delta.y / dt, FrameTiming.seek[SEEK_0_1]);
    EXPECT_NEAR(c.velocity.y, v, 1e-3f);
    EXPECT_EQ(c.onGround, 1);
}

TEST_F(TerrCharTest, StepsOntoALowStep) {
    Build({Floor(-10, 10, -10, 10, 0), Floor(1, 10, -10, 10, 0.2f), WallX(1, -10, 10, 0, 0.2f)});
    // The step is 0.2 high, under the 0.27 step-up, so its riser at x 1 does not stop the walk.
    // The character should get nearly all of 0.4 + 0.8 = 1.2 and end with its centre at 0.2 + 0.5
    // = 0.7.
    TerrChar c = Standing(0.4f, 0, 0);
    c.delta = {0.8f, 0, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    EXPECT_EQ(c.onGround, 1);
    EXPECT_NEAR(c.centre.y, 0.7f, 0.02f);
    EXPECT_GT(c.centre.x, 1.15f);
}

TEST_F(TerrCharTest, WalkingOffADropGoesAirborneWithOnlyItsOwnVerticalMove) {
    Build({Floor(-10, 0, -10, 10, 0), Floor(-10, 10, -10, 10, -2)});
    TerrChar c = Standing(-0.1f, 0, 0);
    // The target x of 1.4 leaves the whole body past the ledge at x 0, with the next floor 2
    // below. The step-up has to be undone in full and the character must not be pulled down to
    // that floor, so only the -0.05 of its own move remains.
    c.delta = {1.5f, -0.05f, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    EXPECT_EQ(c.onGround, 0);
    EXPECT_NEAR(c.centre.y, 0.5f - 0.05f, 1e-3f);
    EXPECT_NEAR(c.centre.x, 1.4f, 1e-3f);
}

TEST_F(TerrCharTest, ASteepSlopeSlidesAndLeavesTheGround) {
    // 50 degrees: dot(normal, up) = 0.64, below the walkable 0.7.
    const float rise = std::tan(50.0f * 3.14159265f / 180.0f) * 10.0f;
    Build({Quad({0, 0, -10}, {10, rise, -10}, {10, rise, 10}, {0, 0, 10})});
    TerrChar c{};
    TerrCharInit(&c);
    TerrCharSetup(&c, 0.5f, 1.0f);
    // Resting against the slope at x 2 with its centre 0.5 out along the normal.
    const float nx = -std::sin(50.0f * 3.14159265f / 180.0f),
                ny = std::cos(50.0f * 3.14159265f / 180.0f);
    // The offset of 0.52 is 0.02 more than the radius, so the character starts just clear of the
    // slope. The move has to find the face although delta is zero.
    const VuVec at = {2 + 0.52f * nx, 2 * std::tan(50.0f * 3.14159265f / 180.0f) + 0.52f * ny, 0,
                      1};
    TerrCharSetYawPosition(&c, &at, 0);
    c.onGround = 1;
    c.delta = {0, 0, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    EXPECT_EQ(c.onGround, 0);
    EXPECT_NEAR(c.firstNormal.y, ny, 0.02f);
}

TEST_F(TerrCharTest, AnAirborneSweepLandingOnGroundGrounds) {
    Build({Floor(-10, 10, -10, 10, 0)});
    TerrChar c = Standing(0, 1, 0);
    c.onGround = 0;
    // The centre starts at 1.5 and the wish would take it to -0.5, below the floor. The sweep must
    // stop it at 0.5, one radius above the floor, and set onGround from that hit.
    c.delta = {0, -2, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    EXPECT_EQ(c.onGround, 1);
    EXPECT_NEAR(c.centre.y, 0.5f, 0.02f);
}

TEST_F(TerrCharTest, AZeroTimeStepOrABrokenWishKeepsTheLastGoodValues) {
    Build({Floor(-10, 10, -10, 10, 0)});
    TerrChar c = Standing(0, 0, 0);
    c.velocity = {1, 0, 2, 0};
    // The velocity is the move made divided by dt, so a step of 0 would give infinity or NaN. The
    // velocity from before the move has to survive instead.
    FrameTiming.dt = 0;
    c.delta = {0.1f, 0, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(c.velocity.x) && std::isfinite(c.velocity.y));
    EXPECT_EQ(c.velocity.x, 1);
    EXPECT_EQ(c.velocity.z, 2);

    FrameTiming.dt = 1.0f / 30.0f;
    // This is read after the zero-step move, so the check below measures only what the broken wish
    // does to the position.
    const VuVec before = c.centre;
    c.delta = {NAN, 0, INFINITY, 0};
    TerrCharMove(&c, nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(c.centre.x) && std::isfinite(c.centre.z));
    EXPECT_NEAR(c.centre.x, before.x, 0.02f);
    EXPECT_NEAR(c.centre.z, before.z, 0.02f);
}

TEST_F(TerrCharTest, TheUpDirectionFollowsTheGroundOnlyWhenAligned) {
    const float rise = std::tan(20.0f * 3.14159265f / 180.0f) * 20.0f;
    Build({Quad({-10, -rise / 2, -10}, {10, rise / 2, -10}, {10, rise / 2, 10},
                {-10, -rise / 2, 10})});
    TerrChar c = Standing(0, 0, 0);
    c.flags |= TERRCHAR_ALIGN_TO_GROUND;
    // One call only eases the up direction part of the way. Two hundred calls bring it close
    // enough to the slope's normal for the 1e-3 tolerance.
    for (int i = 0; i < 200; i++)
        TerrCharUpdateUp(&c);
    // The 20-degree slope's normal: (-sin 20, cos 20, 0).
    EXPECT_NEAR(c.up.x, -std::sin(20.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_NEAR(c.up.y, std::cos(20.0f * 3.14159265f / 180.0f), 1e-3f);
    // The feet lie one radius from the centre against the up direction, so the offset has to tilt
    // along with it.
    EXPECT_NEAR(c.feetOffset.x, -c.up.x * 0.5f, 1e-5f);
    EXPECT_EQ(c.stickToGround, 1); // grounded with no unstick time

    c.flags &= ~TERRCHAR_ALIGN_TO_GROUND;
    for (int i = 0; i < 200; i++)
        TerrCharUpdateUp(&c);
    EXPECT_EQ(c.up.y, 1.0f); // snapped straight once near enough
    EXPECT_EQ(c.up.x, 0.0f);
}

TEST_F(TerrCharTest, AnAirborneCharacterMeasuresItsHeightAboveTheGround) {
    Build({Floor(-10, 10, -10, 10, 0)});
    TerrChar c = Standing(0, 3, 0); // its bottom 3 above the floor
    c.onGround = 0;
    TerrCharUpdateUp(&c);
    EXPECT_NEAR(c.heightAboveGround, 3.0f, 1e-3f);
    // The character has not moved since the 3.0 was measured. The flag alone makes the height 0.
    c.onGround = 1;
    TerrCharUpdateUp(&c);
    EXPECT_EQ(c.heightAboveGround, 0);
}

TEST_F(TerrCharTest, ThePlayersCreaturePushesACreatureUnlessTheAIIsOff) {
    Build({Floor(-10, 10, -10, 10, 0)});
    TerrChar hero = Standing(0, 0, 0);
    // The last argument is the push radius. 3.0 for the hero and 0.5 for the other creature give
    // the 3.5 expected below, more than the 2.0 they start apart.
    TerrCharSetEllipse(&hero, 0.8f, 1.0f, 3.0f);
    static CreatureDef playerDef{}; // the player's creature, definition 0
    CreatureDefs.Add(&playerDef);
    ThingsAdd(new FPSPlayer(&top_, end_));
    TerrChars.player.terr = &hero;
    for (int aiOff : {0, 1}) {
        SCOPED_TRACE(aiOff);
        GameSys.aiOff = aiOff;
        // The creature is built anew in each pass, so the push from the first pass cannot carry
        // over into the one with the AI off.
        TerrChar c = Standing(2, 0, 0);
        c.flags |= TERRCHAR_PUSH_OTHERS;
        c.owner = reinterpret_cast<Creature *>(&c); // only tested for being set
        c.delta = {0, 0, 0, 0};
        TerrCharMove(&c, nullptr, nullptr);
        // Pushed out to the sum of the push radii, 3.5, along +x.
        EXPECT_NEAR(c.centre.x, aiOff ? 2.0f : 3.5f, 0.02f);
    }
}

// The level world's side of the edges: one wall for every mover, and the
// wall that last stopped the player.
class EdgeWorld : public gametest::QuietWorld {
  public:
    // The wall is offered for every box asked about; TerrCharEdgeCrossing itself drops it when the
    // boxes do not overlap.
    void CrossAbilityEdges(const VuVec *lo, const VuVec *hi, const TerrChar *) override {
        TerrCharEdgeCrossing(wall, lo, hi);
    }
    void AbilityEdgeStopped(const EdgeSpline *e) override { stopped = e; }
    const EdgeSpline *wall = nullptr, *stopped = nullptr;
};

// Edge splines: one wall along z at x 0 facing -x, flat.
class EdgeTest : public TerrCharTest {
  protected:
    // The spline only points at the fixture's arrays, so a second call rewrites the wall that an
    // earlier call returned. The character's side, its front, is x < 0.
    EdgeSpline *Wall(uint32_t classFlags) {
        points_[0] = {0, 0, -5, 1};
        points_[1] = {0, 0, 5, 1};
        segMin_ = {-1, -1, -6, 1};
        segMax_ = {1, 2, 6, 1};
        normal_ = {-1, 0, 0, 1};
        corner_ = 0;
        edge_ = EdgeSpline{};
        edge_.bbMin = segMin_;
        edge_.bbMax = segMax_;
        // The count is of points, not segments: two points make one segment, hence one box, one
        // normal and one corner byte.
        edge_.count = 2;
        edge_.points = points_;
        edge_.segMin = &segMin_;
        edge_.segMax = &segMax_;
        edge_.normals = &normal_;
        edge_.corners = &corner_;
        edge_.singleRail = 1;
        edge_.classFlags = classFlags;
        world_.wall = &edge_;
        return &edge_;
    }
    // The player table takes plain function pointers, so these are static and so is the state they
    // use. That state outlives a test, and each test that fills the table sets index and health
    // first.
    static int Index(const FPSPlayer *) { return index; }
    static float Health(const FPSPlayer *) { return health; }
    static void SetHealth(FPSPlayer *, float h) { health = h; }
    inline static int index = 0;
    inline static float health = 100;

    VuVec points_[2];
    VuVec segMin_, segMax_, normal_;
    uint8_t corner_;
    EdgeSpline edge_;
    EdgeWorld world_;
};

struct CrossingCase {
    const char *name;
    float posX, deltaX; // the wall's plane is x 0, its back x > 0
    bool counts;
};

TEST_F(EdgeTest, OnlyATargetBehindTheWallWithinReachCrosses) {
    Wall(0);
    const CrossingCase cases[] = {
        {"ending on the wall plane: d = 0", -0.3f, 0.3f, false},
        {"ending in front of the wall", -0.3f, 0.2f, false},
        {"ending just behind it", -0.3f, 0.5f, true},
        {"0.5 behind with reach 0.6", 0.4f, 0.1f, true},
        {"0.65 behind with reach 0.6", 0.55f, 0.1f, false},
    };
    // In the last two cases the start is already behind the plane: 0.4 + 0.1 = 0.5 still counts as
    // a crossing, 0.55 + 0.1 = 0.65 does not.
    for (const CrossingCase &k : cases) {
        SCOPED_TRACE(k.name);
        const VuVec pos = {k.posX, 0.5f, 0, 1};
        VuVec delta = {k.deltaX, 0, 0, 0};
        const VuVec lo = {-2, -1, -2, 1}, hi = {2, 2, 2, 1};
        // The crossing table is global, so it is emptied for each case; otherwise the count of 1
        // below would fail from the second case on.
        TerrChars.crossingCount = 0;
        TerrChars.lastAdded = nullptr;
        TerrCharEdgeCrossing(&edge_, &lo, &hi);
        ASSERT_EQ(TerrChars.crossingCount, 1);
        const int got = TerrCharApplyEdgeCrossings(&pos, &delta, nullptr, nullptr, nullptr);
        EXPECT_EQ(got != 0, k.counts);
        if (k.counts) { // pushed back onto the wall's plane
            // Only delta is changed. From -0.3 the 0.5 is cut to 0.3, and from 0.4 the 0.1 turns
            // into -0.4.
            EXPECT_NEAR(pos.x + delta.x, 0.0f, 1e-5f);
        }
    }
}

TEST_F(EdgeTest, AHurtingWallPushesThePlayerBackAndCostsTen) {
    EdgeSpline *e = Wall(EDGECLASS_HURTS | EDGECLASS_CONTACT1);
    health = 100;
    index = 1; // kind-1 walls let only character 0 pass
    TerrChars.player = {nullptr, Index, Health, SetHealth, nullptr, nullptr};
    TerrChar c = Standing(-0.8f, 0, 0);
    c.player = reinterpret_cast<FPSPlayer *>(&c); // only compared, never read
    c.useEdgeSplines = 1;
    c.velocity = {6, 0, 0, 0};
    c.delta = {1.0f, 0, 0, 0};
    VuVec normals[TERRCHAR_CONTACT_KINDS] = {};
    // The times start at 1 so that the 0 written for kind 1 shows that the wall filled that slot.
    float times[TERRCHAR_CONTACT_KINDS] = {1, 1, 1, 1, 1, 1, 1};
    TerrCharMove(&c, normals, times);
    EXPECT_EQ(health, 90);
    EXPECT_EQ(world_.stopped, e);
    EXPECT_EQ(times[1], 0);
    EXPECT_EQ(normals[1].x, -1);
    EXPECT_LE(c.centre.x, 1e-3f);   // pushed back to the wall's plane
    EXPECT_LE(c.velocity.x, 1e-4f); // the part into the wall removed
}

TEST_F(EdgeTest, APassableWallLetsItsCharacterThrough) {
    Wall(EDGECLASS_HURTS | EDGECLASS_CONTACT1);
    health = 100;
    index = 0;
    TerrChars.player = {nullptr, Index, Health, SetHealth, nullptr, nullptr};
    const VuVec pos = {-0.3f, 0.5f, 0, 1};
    VuVec delta = {0.5f, 0, 0, 0};
    const VuVec lo = {-2, -1, -2, 1}, hi = {2, 2, 2, 1};
    TerrCharEdgeCrossing(&edge_, &lo, &hi);
    auto *player = reinterpret_cast<FPSPlayer *>(&delta);
    // The target is 0.2 behind the plane, a crossing that pushes back in the test above. Letting
    // the character through still returns a nonzero result; only the push and the cost are left
    // out.
    EXPECT_EQ(TerrCharApplyEdgeCrossings(&pos, &delta, nullptr, nullptr, player), 1 | 2);
    EXPECT_EQ(delta.x, 0.5f);
    EXPECT_EQ(health, 100);
}

TEST_F(EdgeTest, AnAirborneCrossingEasesTheFallTowardFive) {
    Build({Floor(-10, 10, -10, 10, -20)});
    Wall(0);
    TerrChar c = Standing(-0.8f, 0, 0);
    // The floor is 20 below, out of reach of this move, so the character stays airborne and the
    // fall easing applies. The move from -0.8 to 0.2 crosses the wall.
    c.onGround = 0;
    c.useEdgeSplines = 1;
    c.velocity = {0, 2, 0, 0};
    c.delta = {1.0f, 0, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    float v = 2;
    SeekFloat(&v, -5, FrameTiming.seek[SEEK_0_05]);
    EXPECT_NEAR(c.velocity.y, v, 1e-4f);
}

TEST_F(EdgeTest, TheTableHoldsSixteenAndLinksNeighbours) {
    VuVec pts[20], mins[19], maxs[19], normals[19];
    uint8_t corners[19] = {};
    for (int i = 0; i < 20; i++)
        pts[i] = {float(i) * 0.1f, 0, 0, 1};
    for (int i = 0; i < 19; i++) {
        // All segments share one box that overlaps the query, so 19 of them ask for a place. The
        // table takes 16 and the last three are dropped without harm to the links.
        mins[i] = {-1, -1, -1, 1};
        maxs[i] = {3, 2, 1, 1};
        normals[i] = {0, 0, -1, 1};
    }
    EdgeSpline e{};
    e.bbMin = {-1, -1, -1, 1};
    e.bbMax = {3, 2, 1, 1};
    e.count = 20;
    e.points = pts;
    e.segMin = mins;
    e.segMax = maxs;
    e.normals = normals;
    e.corners = corners;
    const VuVec lo = {0, 0, -0.5f, 1}, hi = {1, 1, 0.5f, 1};
    TerrCharEdgeCrossing(&e, &lo, &hi);
    ASSERT_EQ(TerrChars.crossingCount, TERRCHAR_CROSSINGS);
    EXPECT_EQ(TerrChars.crossings[0].prev, nullptr);
    EXPECT_EQ(TerrChars.crossings[1].prev, &TerrChars.crossings[0]);
    EXPECT_EQ(TerrChars.crossings[0].next, &TerrChars.crossings[1]);
    // Touching boxes do not overlap.
    TerrChars.crossingCount = 0;
    // The query starts at x 3, exactly where the spline's box ends. The overlap test is strict, so
    // nothing is added.
    const VuVec edgeLo = {3, 0, 0, 1}, edgeHi = {4, 1, 1, 1};
    TerrCharEdgeCrossing(&e, &edgeLo, &edgeHi);
    EXPECT_EQ(TerrChars.crossingCount, 0);
}

} // namespace
