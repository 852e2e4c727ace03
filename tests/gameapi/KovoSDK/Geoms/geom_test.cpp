/*
 * Checks what the base geom class does by itself: group and mask, flags, the user's data word, the
 * surface, and the default answers to queries. A bare subclass shows the base behaviour, and a
 * simple test box shows what the convex base adds or leaves alone. Outputs are filled with marker
 * values beforehand, so that an untouched result can be told from a written one.
 */
#include <gtest/gtest.h>

#include <new>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::TestBox;

// Overrides nothing, so each call reaches the base class's own version.
class PlainGeom : public Geom {};

TEST(Geom, SetGroupTakesOnlyZeroToFifteen) {
    struct Case {
        int8_t value;
        int8_t group;
        uint16_t mask;
    } cases[] = {{15, 15, 0x8000}, {16, 3, 0x0008}, {-1, 3, 0x0008}, {0, 0, 0x0001}};
    for (const Case &c : cases) {
        PlainGeom g;
        // Group 3 is set first so that a refused value can be told from the default 0. The mask is
        // 1 << group and has 16 bits: 15 gives 0x8000, while 16 and -1 are refused and leave group
        // 3 with mask 0x0008.
        g.SetGroup(3);
        g.SetGroup(c.value);
        EXPECT_EQ(g.GetGroup(), c.group) << int(c.value);
        EXPECT_EQ(g.groupMask, c.mask) << int(c.value);
    }
}

TEST(Geom, FreshShapesAreQueryableAndPairWithTheTerrain) {
    PlainGeom g;
    EXPECT_TRUE(g.IsQueryable());
    EXPECT_TRUE(g.HasTerrainPair());
    EXPECT_FALSE(g.IsConvex());
    EXPECT_FALSE(g.IsFast());
    EXPECT_EQ(g.GetGroup(), 0);
    EXPECT_EQ(g.groupMask, 1);
    EXPECT_EQ(g.GetSurface(), nullptr);
    TestBox b(1, 1, 1);
    EXPECT_TRUE(b.IsConvex());
    EXPECT_TRUE(b.IsQueryable());
    b.SetQueryable(false);
    EXPECT_FALSE(b.IsQueryable());
    EXPECT_TRUE(b.IsConvex()); // the setter changes only its bit
}

TEST(Geom, TheDataWordIsTheUsersAndTheSurfaceIsKeptBeside) {
    SurfaceMaterial ice, mud;
    // The word with all bits set shows that none of them is taken for a flag or for the surface.
    for (uint32_t word : {0x12345678u, 0xFFFFFFFFu, 1u}) {
        PlainGeom g, h;
        EXPECT_EQ(g.GetData(), 0u);
        g.SetData(word);
        g.SetSurface(&ice);
        h.SetSurface(&mud);
        EXPECT_EQ(g.GetData(), word); // a surface leaves the word alone
        EXPECT_EQ(g.GetSurface(), &ice);
        EXPECT_EQ(h.GetSurface(), &mud);
        EXPECT_EQ(h.GetData(), 0u);
        g.SetSurface(nullptr);
        EXPECT_EQ(g.GetSurface(), nullptr);
        EXPECT_EQ(h.GetSurface(), &mud);
        EXPECT_EQ(g.GetData(), word);
    }
    // A shape built where a destroyed one stood starts without its surface.
    alignas(PlainGeom) unsigned char room[sizeof(PlainGeom)];
    PlainGeom *first = new (room) PlainGeom;
    // The second shape gets the same address as the first. The destructor has to drop the surface,
    // or the new shape would find ice there.
    first->SetSurface(&ice);
    first->~PlainGeom();
    PlainGeom *second = new (room) PlainGeom;
    EXPECT_EQ(second->GetSurface(), nullptr);
    second->~PlainGeom();
}

TEST(Geom, BaseOperationsAnswerNothing) {
    PlainGeom g;
    VuVec closest = {7, 7, 7, 7};
    // The largest float loses every comparison for the nearest shape, so a caller looking for a
    // minimum needs no special case.
    EXPECT_EQ(g.GetClosestPoint({1, 2, 3, 1}, &closest, 10), 3.4028235e38f);
    EXPECT_EQ(closest.x, 7.0f);
    EXPECT_EQ(g.GetVolume(), 1.0f);
    VuVec c = {5, 5, 5, 5};
    g.GetCentreOfMass(&c);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.w, 1.0f);
    // Starting from zeros proves that the identity is really written. The mass of 50 has no
    // influence on it.
    VuMtx m = ZoMtxZeroConst;
    g.GetInertia(50, &m);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(m.m[r][k], r == k ? 1.0f : 0.0f);
    EXPECT_EQ(g.ReservedCast(), 0);
    EXPECT_EQ(g.Clone(), nullptr);
    TestBox b(1, 1, 1);
    EXPECT_EQ(b.ReservedCast(), 0);
    EXPECT_EQ(b.GetMargin(), 0.0f);
}

TEST(Geom, OverlapsAABBIsStrict) {
    VuMtx at = kovotest::At(0, 0, 0);
    TestBox b(1, 1, 1);
    b.SetTransform(&at);
    // The box spans -1 to 1 and shares 0.5 to 1 with the first range. The second begins at x = 1,
    // where the boxes have just a face in common, and that does not count as overlap.
    EXPECT_EQ(b.OverlapsAABB({0.5f, 0.5f, 0.5f, 1}, {3, 3, 3, 1}), 1);
    EXPECT_EQ(b.OverlapsAABB({1, -1, -1, 1}, {3, 1, 1, 1}), 0); // touching only
}

TEST(Geom, CastsOfTheBasesNeverHit) {
    VuMtx at = kovotest::At(0, 0, 0);
    TestBox b(1, 1, 1);
    b.SetTransform(&at);
    PlainGeom g;
    // The ray runs from x = -5 straight at the box, so the misses come from the base casts and not
    // from the aim.
    KovoRay ray = {{-5, 0, 0, 1}, {1, 0, 0, 0}, 10, 0, 10, 0.5f, 1};
    KovoHit hit = {};
    hit.distance = 42;
    for (Geom *shape : {static_cast<Geom *>(&b), static_cast<Geom *>(&g)}) {
        EXPECT_EQ(shape->SphereCast(ray, hit, 0x01), 0);
        EXPECT_EQ(shape->EllipseCast(ray, hit, 0x10), 0);
        EXPECT_EQ(shape->EllipseCastEx(ray, hit, 0x10), 0);
    }
    EXPECT_EQ(g.RayCast(ray, hit, 0), 0);
    // A miss leaves the distance alone here, whereas a compound's ray cast writes the ray's
    // length.
    EXPECT_EQ(hit.distance, 42.0f);
}

} // namespace
