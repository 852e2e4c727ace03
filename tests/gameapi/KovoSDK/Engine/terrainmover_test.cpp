/*
 * Drives an ellipsoid over triangle and quad terrain, checking where TerrainMover stops, slides
 * and finds ground. The fixture writes a list of faces into the terrain format, loads it and
 * builds a KdTerrain from the result. A test then sets a start and a wanted move, calls Move or
 * MoveAndDrop, and reads the outcome from the mover itself: position, the move that is left, the
 * result code and the ground's surface. Contacts met on the way come back through an optional
 * array and count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/TerrainMover.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "kdtfile.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::ExpectVec;
using zotools::KdtFace;

// The tolerance is wide enough for the rounding that builds up over several sweeps and slides.
void ExpectNear(const VuVec &v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// A trough of two 60-degree slopes meeting along the z axis at y 0.
std::vector<KdtFace> Trough() {
    // A rise of 5 x sqrt(3), about 8.66, over a run of 5 gives the 60 degree slope.
    const float h = 5 * std::sqrt(3.0f);
    KdtFace right, left;
    right.quad = left.quad = true;
    right.corners = {{{0, 0, -10}, {5, h, -10}, {5, h, 10}, {0, 0, 10}}};
    // Both quads wind the same way round, so their normals face up into the trough. The different
    // surface numbers let a test tell which slope was touched.
    left.corners = {{{-5, h, -10}, {0, 0, -10}, {0, 0, 10}, {-5, h, 10}}};
    right.surface = 4;
    left.surface = 5;
    return {right, left};
}

class Mover : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        Load(zotools::KdtSampleFaces());
    }
    // A test may call this again to swap the sample faces loaded by SetUp for its own.
    void Load(const std::vector<KdtFace> &faces) {
        loaded_ = std::make_unique<kovotest::LoadedTerrain>(zotools::WriteKdTerrain(faces));
        ASSERT_NE(loaded_->data, nullptr);
        terrain_ = std::make_unique<KdTerrain>(loaded_->data);
    }
    // A mover of radius 0.5 at p wanting move m.
    TerrainMover Make(VuVec p, VuVec m, float heightScale = 1) {
        TerrainMover t;
        t.position = p;
        t.move = KovoVec(m.x, m.y, m.z, 0);
        t.radius = 0.5f;
        t.heightScale = heightScale;
        // Move gives up on anything shorter than this, so tests that want a zero move processed
        // set it back to 0.
        t.minMove = 0.01f;
        return t;
    }
    std::unique_ptr<kovotest::LoadedTerrain> loaded_;
    // Built from the data in loaded_ and declared after it, so it is destroyed first.
    std::unique_ptr<KdTerrain> terrain_;
};

// With minMove at 0 no move counts as too small, not even a zero one.
TEST_F(Mover, ConstructionDefaults) {
    TerrainMover t;
    ExpectVec(t.position, 0, 0, 0);
    ExpectVec(t.facing, 0, 0, 1);
    EXPECT_EQ(t.radius, 1);
    EXPECT_EQ(t.heightScale, 1);
    EXPECT_EQ(t.body, nullptr);
    EXPECT_EQ(t.minMove, 0);
}

// A length of 0.001 is under the 0.01 threshold. Move returns 0, clears the wanted move and sets
// result to 1, but does not write the count, so a caller must not read the count after a return of
// 0.
TEST_F(Mover, AMoveTooSmallIsNotMade) {
    TerrainMover t = Make(KovoVec(1, 2, 3), KovoVec(0.001f, 0, 0));
    int count = 7;
    EXPECT_EQ(t.Move(*terrain_, nullptr, &count, 0), 0);
    ExpectVec(t.position, 1, 2, 3);
    ExpectVec(t.move, 0, 0, 0);
    EXPECT_EQ(t.result, 1u);
    EXPECT_EQ(count, 7); // nothing was swept
}

TEST_F(Mover, AWallStopsTheMoveAcrossItAndKeepsTheMoveAlongIt) {
    // The sample's wall at x 10 faces -x.
    TerrainMover t = Make(KovoVec(8, 2, 0), KovoVec(3, 0, 1));
    TerrainContact contacts[4];
    int count = -1;
    EXPECT_EQ(t.Move(*terrain_, contacts, &count, 4), 1);
    ASSERT_EQ(count, 1);
    // The sphere touches at x 9.5, halfway through the move, where z is 0.5. It is held 0.01 off
    // the wall, and the slid move (0, 0, 1) is then made in full, not just its unused half, which
    // brings z to 1.5.
    ExpectNear(t.position, 9.49f, 2, 1.5f);
    ExpectNear(t.move, 0, 0, 1);
    EXPECT_NEAR(contacts[0].normal[0], -1, 1e-5f);
    EXPECT_NEAR(contacts[0].point[0], 10, 1e-4f);
    EXPECT_EQ(contacts[0].surface, 2);
    EXPECT_EQ(contacts[0].faceFlags, 2);
    EXPECT_EQ(t.result, 0u);
    EXPECT_EQ(t.surface, 0); // no ground within reach below
    EXPECT_EQ(t.faceFlags, 0);
    // Head on, nothing is left to slide: the move ends at the wall.
    TerrainMover head = Make(KovoVec(8, 2, 0), KovoVec(3, 0, 0));
    // Both the contact array and the count may be null.
    EXPECT_EQ(head.Move(*terrain_, nullptr, nullptr, 0), 1);
    ExpectNear(head.position, 9.49f, 2, 0);
    ExpectNear(head.move, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(head.position.x));
}

TEST_F(Mover, FallingOntoTheFloorKeepsTheHorizontalMove) {
    // Twice as tall as wide: the centre stops 1 above the floor.
    TerrainMover t = Make(KovoVec(0, 3, 0), KovoVec(1, -4, 0.5f), 2);
    EXPECT_EQ(t.Move(*terrain_, nullptr, nullptr, 0), 1);
    // The floor is met after 2 of the 4 units of fall, at x 0.5 and z 0.25. The flattened move (1,
    // 0, 0.5) is then added whole, giving 1.5 and 0.75, with a gap of 0.01 above the stopping
    // height.
    ExpectNear(t.position, 1.5f, 1.01f, 0.75f);
    ExpectNear(t.move, 1, 0, 0.5f);
    EXPECT_EQ(t.surface, 1); // the probe finds the floor 0.01 below
    EXPECT_EQ(t.result, 0u);
}

TEST_F(Mover, ContactsAreKeptUpToTheCapacityAndCountedWithoutAnArray) {
    Load(Trough());
    // Starting at x 0.3, off the middle, makes the right slope the first one touched.
    const TerrainMover start = Make(KovoVec(0.3f, 3, 0), KovoVec(0, -3, 0));
    TerrainMover all = start;
    int n = 0;
    all.Move(*terrain_, nullptr, &n, 0);
    // At least 5 contacts are needed for a capacity of 2 to cut the list short, and at most 8 for
    // the big array to hold them.
    ASSERT_GE(n, 5);
    TerrainContact big[8], two[2];
    TerrainMover full = start, capped = start;
    int nBig = 0, nTwo = 0;
    full.Move(*terrain_, big, &nBig, 8);
    capped.Move(*terrain_, two, &nTwo, 2);
    EXPECT_EQ(nBig, n);
    EXPECT_EQ(nTwo, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(two[i].normal[0], big[i].normal[0]) << i;
        EXPECT_EQ(two[i].point[1], big[i].point[1]) << i;
    }
    // The slopes take turns: the normals alternate sides.
    EXPECT_LT(big[0].normal[0], 0);
    EXPECT_GT(big[1].normal[0], 0);
    EXPECT_EQ(big[0].surface, 4);
    // The capacity limits only what is reported; the path taken must not depend on it.
    ExpectVec(full.position, capped.position.x, capped.position.y, capped.position.z);
}

TEST_F(Mover, AZeroMoveOnlyProbesForGround) {
    TerrainMover t = Make(KovoVec(0, 0.505f, 0), KovoVec(0, 0, 0));
    t.minMove = 0;
    int count = 3;
    // Zero is not below a minMove of 0, so the call succeeds and writes a count of 0. The floor
    // lies 0.005 under the sphere, close enough for the probe.
    EXPECT_EQ(t.Move(*terrain_, nullptr, &count, 0), 1);
    EXPECT_EQ(count, 0);
    ExpectVec(t.position, 0, 0.505f, 0);
    EXPECT_EQ(t.surface, 1);
    TerrainMover away = Make(KovoVec(60, 5, 60), KovoVec(0, 0, 0));
    away.minMove = 0;
    // Stale values from an earlier call must be cleared when no ground is found.
    away.surface = away.faceFlags = 99;
    EXPECT_EQ(away.Move(*terrain_, nullptr, nullptr, 0), 1);
    EXPECT_EQ(away.surface, 0);
    EXPECT_EQ(away.faceFlags, 0);
}

TEST_F(Mover, MoveAndDropSlidesThenFallsToTheFloor) {
    TerrainMover open = Make(KovoVec(0, 0.6f, 0), KovoVec(2, 0, 0));
    // The second argument is the vertical drop made after the slide. A fall of 1 from y 0.6 is cut
    // short by the floor, and the gap kept here is 0.0005, smaller than in the Move tests above.
    open.MoveAndDrop(*terrain_, -1);
    ExpectNear(open.position, 2, 0.5005f, 0);
    TerrainMover wall = Make(KovoVec(8, 2, 0), KovoVec(3, 0, 1));
    wall.MoveAndDrop(*terrain_, -5);
    ExpectNear(wall.position, 9.4995f, 0.5005f, 1.5f);
    EXPECT_NEAR(wall.move.y, 0, 1e-5f); // the floor took the drop
}

TEST_F(Mover, AnAttachedBodyIsPlacedAtTheMover) {
    TerrainMover t = Make(KovoVec(3, 4, 5), KovoVec(0, 0, 0));
    RigidBody *b = new RigidBody();
    // Attaching writes the mover's position into row 3 of the body's transform at once, without
    // waiting for a move. The test still deletes the body itself.
    t.AttachBody(b);
    EXPECT_EQ(t.body, b);
    EXPECT_EQ(b->transform.m[3][0], 3);
    EXPECT_EQ(b->transform.m[3][2], 5);
    EXPECT_EQ(b->transform.m[3][3], 1);
    delete b;
}

TEST_F(Mover, DrawsItsEllipsoidAndFacing) {
    TerrainMover t = Make(KovoVec(1, 2, 3), KovoVec(0, 0, 0), 2);
    kovotest::DrawRecorder rec;
    t.DebugDraw();
    ASSERT_GT(rec.items().size(), 1u);
    // The last item is the facing line, from the position to one unit along facing, so the loop
    // stops before it. Writing i + 1 < size keeps the unsigned bound from wrapping on an empty
    // list.
    for (size_t i = 0; i + 1 < rec.items().size(); ++i)
        ASSERT_EQ(rec.items()[i].colour, 0xFFFF0000u) << i;
    const kovotest::Drawn &facing = rec.items().back();
    EXPECT_EQ(facing.colour, 0xFF00FF00u);
    ExpectVec(facing.a, 1, 2, 3);
    ExpectVec(facing.b, 1, 2, 4);
}

} // namespace
