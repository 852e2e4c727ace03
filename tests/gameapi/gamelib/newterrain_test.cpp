// The terrain queries against the sample ground and small made-up terrains.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "gameapi/KovoSDK/Engine/TerrainHook.h"
#include "gameapi/KovoSDK/Engine/TerrainMover.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "kdtfile.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::KdtFace;

// A terrain made current for one test.
class NewTerrainTest : public testing::Test {
  protected:
    // The members are destroyed after this runs, so the module lets go of its pointer to terrain_
    // first.
    void TearDown() override { fwtest::ResetFramework(); }
    void Use(const std::vector<KdtFace> &faces) {
        loaded_ = std::make_unique<kovotest::LoadedTerrain>(zotools::WriteKdTerrain(faces));
        ASSERT_NE(loaded_->data, nullptr);
        terrain_.emplace(loaded_->data); // on the stack: no physics pool is needed
        NewTerrainSetCurrent(&*terrain_);
    }
    // Declared before terrain_ because members are destroyed in reverse order: the terrain must go
    // before the data it was built on.
    std::unique_ptr<kovotest::LoadedTerrain> loaded_;
    std::optional<KdTerrain> terrain_;
};

KdtFace Flat(float y, float x0, float x1, float z0, float z1, uint16_t flags = 0,
             uint8_t surface = 1) {
    KdtFace f;
    f.quad = true;
    f.surface = surface;
    f.flags = flags;
    f.corners = {{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}};
    return f;
}

// A floor through (0, y, 0) rising along x.
KdtFace Tilted(float y, uint8_t surface) {
    KdtFace f;
    f.quad = true;
    f.surface = surface;
    f.corners = {{{-1, y - 0.5f, -1}, {1, y + 0.5f, -1}, {1, y + 0.5f, 1}, {-1, y - 0.5f, 1}}};
    return f;
}

// A hit shortens the move so that it ends at the contact, and a miss leaves it whole. The normal,
// surface and flags of a miss are not compared.
struct CastCase {
    const char *name;
    ZoVec start, move;
    int mask;
    float radius;
    int result;
    ZoVec moved; // the move afterwards
    ZoVec normal;
    int surface, flags;
};

TEST_F(NewTerrainTest, CastsMeetTheSampleFloorWallAndSlope) {
    Use(zotools::KdtSampleFaces());
    // The floor is at y 0, so a ray from 10 keeps 10 of its 20 units, while a sphere of radius 1
    // stops with its centre at 1 and keeps 9. The wall stands at x 10 and carries flag 2, so mask
    // 0 passes through it and mask 1 meets it. The slope is at y 2 where z is 16, leaving 8 of the
    // ray.
    const CastCase cases[] = {
        {"ray to the floor", {5, 10, 5}, {0, -20, 0}, 0, 0, 1, {0, -10, 0}, {0, 1, 0}, 1, 0},
        {"sphere to the floor", {5, 10, 5}, {0, -20, 0}, 0, 1, 1, {0, -9, 0}, {0, 1, 0}, 1, 0},
        {"ray to the wall", {5, 2, 0}, {10, 0, 0}, 1, 0, 1, {5, 0, 0}, {-1, 0, 0}, 2, 2},
        {"the wall skipped by default", {5, 2, 0}, {10, 0, 0}, 0, 0, 0, {10, 0, 0}, {}, 0, 0},
        {"ray to the slope",
         {0, 10, 16},
         {0, -20, 0},
         1,
         0,
         1,
         {0, -8, 0},
         {0, 0.894427f, -0.447214f},
         3,
         4},
    };
    for (const CastCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cast writes its answer over the move, so each case works on a copy.
        ZoVec move = c.move;
        EXPECT_EQ(NewTerrainCast(&c.start, &move, 0, c.mask, c.radius, 0), c.result);
        EXPECT_NEAR(move.x, c.moved.x, 1e-4f);
        EXPECT_NEAR(move.y, c.moved.y, 1e-4f);
        EXPECT_NEAR(move.z, c.moved.z, 1e-4f);
        if (!c.result)
            continue;
        ZoVec n;
        NewTerrainImpactNormal(&n);
        EXPECT_NEAR(n.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(n.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(n.z, c.normal.z, 1e-4f);
        EXPECT_EQ(NewTerrainImpactSurface(), float(c.surface));
        EXPECT_EQ(NewTerrainImpactData()->flags, c.flags);
    }
}

TEST_F(NewTerrainTest, AnyVerticalScaleSelectsTheEllipsoidCast) {
    Use(zotools::KdtSampleFaces());
    const ZoVec start{5, 10, 5};
    ZoVec sphere{0, -20, 0}, half{0, -20, 0}, flat{0, -20, 0};
    EXPECT_EQ(NewTerrainCast(&start, &sphere, 0, 0, 1, 0), 1);
    EXPECT_NEAR(sphere.y, -9, 1e-4f);
    // The vertical half-height is radius times scale, 0.5, so the centre stops at y 0.5 after 9.5
    // units instead of 9.
    EXPECT_EQ(NewTerrainEllipseCast(&start, &half, 0, 1, 0.5f), 1);
    EXPECT_NEAR(half.y, -9.5f, 1e-3f);
    // A scale this close to zero must still go to the ellipsoid cast. Treating it as no scale
    // would give the sphere's -9.
    NewTerrainEllipseCast(&start, &flat, 0, 1, 1e-17f); // not the sphere's answer
    EXPECT_GT(std::fabs(flat.y - sphere.y), 0.5f);
}

TEST_F(NewTerrainTest, ASphereStartingOnTheFloorStepsBackATenthOfItsRadius) {
    Use(zotools::KdtSampleFaces());
    // The centre is exactly one radius above the floor, so the sphere touches without overlapping.
    // The answer is a move of 0.05 along the normal, a tenth of 0.5, reported as a negative
    // distance and a result of its own.
    const ZoVec start{5, 0.5f, 5};
    ZoVec move{0, -2, 0};
    EXPECT_EQ(NewTerrainSphereCast(&start, &move, 0, 0.5f), NEWTERRAIN_TOUCHING);
    EXPECT_FLOAT_EQ(NewTerrainImpactData()->distance, -0.05f);
    EXPECT_NEAR(move.x, 0, 1e-6f);
    EXPECT_NEAR(move.y, 0.05f, 1e-6f);
    EXPECT_NEAR(move.z, 0, 1e-6f);
    EXPECT_EQ(NewTerrainImpactDistPos(), 0);
    EXPECT_FLOAT_EQ(NewTerrainImpactDistNeg(), -0.05f);
}

TEST_F(NewTerrainTest, ASphereStartingInsideStepsBackByItsDepth) {
    Use(zotools::KdtSampleFaces());
    // The centre is 0.3 up with a radius of 0.5, so the sphere already overlaps the floor. The
    // result is then an ordinary hit with a negative distance, and the move is that distance
    // turned round to lead out.
    const ZoVec start{5, 0.3f, 5};
    ZoVec move{0, -2, 0};
    EXPECT_EQ(NewTerrainSphereCast(&start, &move, 0, 0.5f), 1);
    const float d = NewTerrainImpactData()->distance;
    EXPECT_LT(d, 0);
    EXPECT_NEAR(move.y, -d, 1e-6f);
}

TEST_F(NewTerrainTest, WithoutATerrainEveryQueryMisses) {
    const ZoVec start{5, 10, 5};
    ZoVec move{0, -20, 0};
    EXPECT_EQ(NewTerrainCast(&start, &move, 0, 0, 0, 0), 0);
    EXPECT_EQ(move.y, -20);
    EXPECT_EQ(NewTerrainGetHeight(&start, 0, 0, 5), NEWTERRAIN_NO_HEIGHT);
    EXPECT_EQ(NewTerrainProbeFloorId(), -1);
    ZoVec pos{0, 1, 0}, vel{1, 0, 0};
    // An arbitrary value that shows whether the move wrote the state: with no terrain the position
    // and the state must both stay as they were.
    uint8_t state = 9;
    NewTerrainMoveEllipsoid(&pos, &vel, &state, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(state, 9);
    TerrainProbe probe;
    NewTerrainProbe(nullptr, &start, 0, &probe, 5, 5);
    // A probe that finds nothing still fills in every entry, with an upward normal and surface -1,
    // so a caller can read them without checking for a hit.
    for (const TerrainProbeHit &h : probe.hit) {
        EXPECT_EQ(h.height, NEWTERRAIN_NO_HEIGHT);
        EXPECT_EQ(h.normal[1], 1);
        EXPECT_EQ(h.surface, -1);
    }
}

TEST_F(NewTerrainTest, ProbesOnTheSampleGround) {
    Use(zotools::KdtSampleFaces());
    const ZoVec onFloor{5, 3, 5}, onSlope{0, 10, 16};
    EXPECT_FLOAT_EQ(NewTerrainGetHeight(&onFloor, 0, 0, 5), 0);
    EXPECT_EQ(NewTerrainProbeFloorId(), 1);
    EXPECT_EQ(NewTerrainProbeResult.groundNormal[1], 1);
    EXPECT_EQ(NewTerrainProbeSurfaceId(), -1); // flagged faces are skipped by default
    // Unmasked, the flagged slope is the surface and there is no ground.
    EXPECT_EQ(NewTerrainGetHeight(&onSlope, 1, 0, 5), NEWTERRAIN_NO_HEIGHT);
    EXPECT_FLOAT_EQ(NewTerrainProbeResult.surfaceHeight, 2);
    EXPECT_EQ(NewTerrainProbeSurfaceId(), 3);
    // With the default mask the flagged slope is skipped, and no unflagged floor lies under this
    // point, so neither a ground nor a surface is found.
    EXPECT_EQ(NewTerrainGetHeight(&onSlope, 0, 0, 5), NEWTERRAIN_NO_HEIGHT);
    EXPECT_EQ(NewTerrainProbeSurfaceId(), -1);
}

struct ProbeCase {
    const char *name;
    float y, floorReach;
    float ground;
    int surface;
};

TEST_F(NewTerrainTest, TheGroundIsBelowUnlessAFloorLiesWithinReachAbove) {
    // Floors at 0 and 4. From y 2 the upper one is 2 above, so a reach of 1 leaves the lower as
    // ground and a reach of 3 takes the upper. From -0.5 the floor at 0 is within a reach of 1,
    // but from -3 it is not.
    Use({Flat(0, -5, 5, -5, 5, 0, 1), Flat(4, -5, 5, -5, 5, 0, 2)});
    const ProbeCase cases[] = {
        {"under the overhang", 2, 1, 0, 1},
        {"the overhang within reach", 2, 3, 4, 2},
        {"a little below the floor", -0.5f, 1, 0, 1},
        {"on top", 6, 1, 4, 2},
        {"below everything, out of reach", -3, 1, NEWTERRAIN_NO_HEIGHT, -1},
    };
    for (const ProbeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ZoVec p{1, c.y, 1};
        EXPECT_EQ(NewTerrainGetHeightEx(&p, 0, 0, c.floorReach, 5), c.ground);
        EXPECT_EQ(NewTerrainProbeFloorId(), c.surface);
    }
}

TEST_F(NewTerrainTest, OfTwoFloorsAtOneHeightTheSteeperIsTheGround) {
    // Both orders are tried because the answer must not depend on which face the query meets
    // first.
    for (bool flatFirst : {true, false}) {
        SCOPED_TRACE(flatFirst ? "flat first" : "tilted first");
        if (flatFirst)
            Use({Flat(1, -1, 1, -1, 1, 0, 1), Tilted(1, 2)});
        else
            Use({Tilted(1, 2), Flat(1, -1, 1, -1, 1, 0, 1)});
        const ZoVec p{0, 0.5f, 0};
        EXPECT_FLOAT_EQ(NewTerrainGetHeightEx(&p, 0, 0, 1, 1), 1);
        EXPECT_EQ(NewTerrainProbeFloorId(), 2);
        // The tilted floor rises 1 over a width of 2, so its normal has a y of about 0.894, while
        // the flat one would give 1.
        EXPECT_LT(NewTerrainProbeResult.groundNormal[1], 0.99f);
    }
}

TEST_F(NewTerrainTest, AFlaggedSurfaceGivesWayToAHigherUnflaggedFloor) {
    // An unflagged floor at 2 lies over a flagged one at 1. From y 3 the upper floor hides the
    // flagged surface, so no surface is reported.
    Use({Flat(2, -5, 5, -5, 5, 0, 1), Flat(1, -5, 5, -5, 5, 2, 7)});
    const ZoVec p{1, 3, 1};
    EXPECT_FLOAT_EQ(NewTerrainGetHeightEx(&p, 1, 0, 1, 1), 2);
    EXPECT_EQ(NewTerrainProbeSurfaceId(), -1);
    const ZoVec low{1, 0.5f, 1}; // the flagged floor above within the overhead reach
    // From y 0.5 the floor at 2 is beyond the floor reach of 0.1, so there is no ground to hide
    // the flagged face, which is 0.5 above and within the overhead reach of 1.
    EXPECT_FLOAT_EQ(NewTerrainGetHeightEx(&low, 1, 0, 0.1f, 1), NEWTERRAIN_NO_HEIGHT);
    EXPECT_EQ(NewTerrainProbeSurfaceId(), 7);
    EXPECT_FLOAT_EQ(NewTerrainProbeResult.surfaceHeight, 1);
}

TEST_F(NewTerrainTest, AProbeOnAGivenTerrainLeavesTheModuleAlone) {
    Use(zotools::KdtSampleFaces());
    KdTerrain *current = &*terrain_;
    // With no current terrain, a floor can only be found through the pointer passed in, and the
    // module's own result must still read -1 afterwards.
    NewTerrainSetCurrent(nullptr);
    TerrainProbe probe;
    const ZoVec p{5, 3, 5};
    NewTerrainProbe(current, &p, 0, &probe, 5, 5);
    EXPECT_EQ(probe.hit[TERRAINPROBE_GROUND].height, 0);
    EXPECT_EQ(probe.hit[TERRAINPROBE_GROUND].surface, 1);
    EXPECT_EQ(NewTerrainProbeFloorId(), -1);
    EXPECT_EQ(current->GetSkipMask(), 0); // the query's mask is put back
}

TEST_F(NewTerrainTest, ReflectAndSlide) {
    const ZoVec n{0, 1, 0}, v{1, -2, 3};
    ZoVec out;
    NewTerrainReflect(&n, &v, &out);
    EXPECT_FLOAT_EQ(out.x, 1);
    EXPECT_FLOAT_EQ(out.y, 2);
    EXPECT_FLOAT_EQ(out.z, 3);
    NewTerrainSlide(&n, &v, &out);
    // Slide takes out the part of the vector going into the surface but leaves a tiny part
    // pointing away from it, so the result is slightly above 0. Reflect turns -2 into 2.
    EXPECT_NEAR(out.y, 0.0003f, 1e-7f);
    EXPECT_FLOAT_EQ(out.z, 3);
}

// A unit ellipsoid moved from pos by vel; where it ended, what was left and its state.
struct Moved {
    ZoVec pos, vel;
    uint8_t state = 9;
};
Moved Move(ZoVec pos, ZoVec vel, int mask, float minSpeed) {
    Moved m{pos, vel};
    NewTerrainMoveEllipsoid(&m.pos, &m.vel, &m.state, 0, 0, 0, mask, minSpeed, 1, 1);
    return m;
}

TEST_F(NewTerrainTest, AnEllipsoidMoveStopsAtTheWallAndFillsTheArmedBuffer) {
    Use(zotools::KdtSampleFaces());
    TerrainContact contacts[4] = {};
    int32_t count = -1;
    NewTerrainSetContactBuffer(contacts, &count, 4);
    const Moved m = Move({5, 0.01f, 0}, {10, 0, 0}, 1, 0.001f);
    EXPECT_EQ(m.state, 0);
    // The wall is at x 10 and the ellipsoid has radius 1, so its centre can get no further than
    // about 9.
    EXPECT_LT(m.pos.x, 9.01f);
    EXPECT_GT(m.pos.x, 8.5f);
    EXPECT_GE(count, 1);
    bool wall = false;
    for (int i = 0; i < count; ++i) {
        // The first two bytes of a contact's surface field are the face's surface and its flags,
        // both 2 for the sample wall.
        const auto *bytes = reinterpret_cast<const uint8_t *>(&contacts[i].surface);
        wall = wall || (bytes[0] == 2 && bytes[1] == 2);
    }
    EXPECT_TRUE(wall);
    // Set to a value no move would store, so that it shows whether the second move touches the
    // counter.
    count = -1;
    Move({5, 0.01f, 0}, {10, 0, 0}, 1, 0.001f);
    EXPECT_EQ(count, -1); // the buffer served one move only
}

TEST_F(NewTerrainTest, AMoveBelowTheMinimumSpeedStaysPut) {
    Use(zotools::KdtSampleFaces());
    const Moved m = Move({0, 0, 0}, {0.001f, 0, 0}, 0, 0.01f);
    // A speed of 0.001 is under the minimum of 0.01, so the move ends at once with state 1 and the
    // velocity is cleared.
    EXPECT_EQ(m.state, 1);
    EXPECT_EQ(m.pos.x, 0);
    EXPECT_EQ(m.vel.x, 0);
}

TEST_F(NewTerrainTest, TheInstalledHookMakesABuiltTerrainCurrent) {
    KdTerrain terrain;
    KovoTerrainBuilt(&terrain);
    // Before the install, building a terrain must not change the current one.
    EXPECT_EQ(NewTerrainGetCurrent(), nullptr);
    NewTerrainInstall();
    KovoTerrainBuilt(&terrain);
    EXPECT_EQ(NewTerrainGetCurrent(), &terrain);
    // A null terrain clears the current one, which matters here because the terrain is a local
    // that ends with the test.
    KovoTerrainBuilt(nullptr);
    EXPECT_EQ(NewTerrainGetCurrent(), nullptr);
}

} // namespace
