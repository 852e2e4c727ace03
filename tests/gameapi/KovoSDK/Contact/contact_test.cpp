/*
 * Calls the contact routines directly on shapes the fixture places and compares the records with
 * values worked out by hand. A routine returns a list from the pool, or pushes onto one that the
 * caller starts at null; Take copies that list into a vector and frees it, so the checks read
 * copies. Normals point from the second shape towards the first, and from a shape towards a
 * triangle. Trapped wraps the calls whose reports or traps are being checked. Touching at exactly
 * zero depth is tested pair by pair, because the routines differ on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Engine/Agent.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Geoms/CompoundGeom.h"
#include "gameapi/KovoSDK/Geoms/MeshGeom.h"
#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"
#include "tests/gameapi/KovoSDK/Contact/contact_fixture.h"

namespace {

using kovotest::At;
using kovotest::Has;
using kovotest::Trapped;
using Records = std::vector<ContactResult>;

class ContactRoutines : public kovotest::ContactTest {};

// A set drops order and duplicates, so comparing keys alone does not show how many records there
// are.
std::set<uint32_t> Keys(const Records &r) {
    std::set<uint32_t> k;
    for (const ContactResult &c : r)
        k.insert(c.key);
    return k;
}

void ExpectNormal(const ContactResult &c, float x, float y, float z) {
    EXPECT_NEAR(c.normal.x, x, 1e-4f);
    EXPECT_NEAR(c.normal.y, y, 1e-4f);
    EXPECT_NEAR(c.normal.z, z, 1e-4f);
}

TEST_F(ContactRoutines, PairTableHoldsTheListedRoutinesAndNothingElse) {
    zotest::ConsoleCapture quiet;
    KovoScene *w = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
    // The index is the type of the first shape, then of the second. Pairs of unlike types stand in
    // one order only, except 6 with 7, which has both. The loop below also demands null for every
    // pair not listed, so a new routine has to be added here.
    const std::map<std::pair<int, int>, KovoPairFunction> want = {
        {{0, 3}, ContactTerrainConvex},  {{0, 4}, ContactTerrainBox},
        {{0, 5}, ContactTerrainSphere},  {{0, 6}, ContactTerrainConvex},
        {{0, 7}, ContactTerrainEllipse}, {{1, 4}, ContactMeshBox},
        {{1, 5}, ContactMeshSphere},     {{1, 7}, ContactMeshEllipse},
        {{3, 3}, ContactConvexConvex},   {{3, 4}, ContactConvexConvex},
        {{3, 5}, ContactConvexConvex},   {{3, 6}, ContactConvexConvex},
        {{3, 7}, ContactConvexConvex},   {{4, 4}, ContactBoxBox},
        {{4, 5}, ContactBoxSphere},      {{4, 6}, ContactConvexConvex},
        {{4, 7}, ContactBoxEllipse},     {{5, 5}, ContactSphereSphere},
        {{5, 6}, ContactSphereCapsule},  {{5, 7}, ContactSphereEllipse},
        {{6, 6}, ContactCapsuleCapsule}, {{6, 7}, ContactConvexConvex},
        {{7, 7}, ContactEllipseEllipse}, {{7, 6}, ContactConvexConvex},
    };
    for (int a = 0; a < GEOM_TYPES; ++a)
        for (int b = 0; b < GEOM_TYPES; ++b) {
            auto it = want.find({a, b});
            EXPECT_EQ(w->pairFunctions[a][b], it == want.end() ? nullptr : it->second)
                << a << ", " << b;
        }
    // An ellipse and a capsule meet as (capsule, ellipse).
    EllipseGeom *e = Ellipse(At(0, 0, 0), 1, 2);
    CapsuleGeom *c = Capsule(At(0.5f, 0, 0), 0.5f, 2);
    // The shapes go in as ellipse, capsule and come out swapped, although the table has an entry
    // for that order too. Code that reads geomA and geomB cannot rely on the order it passed in.
    Agent *agent = Agent::Create(e, c);
    EXPECT_EQ(agent->geomA, c);
    EXPECT_EQ(agent->geomB, e);
    KovoFree(agent);
}

TEST_F(ContactRoutines, ABoxRestingOnABoxGivesFourKeyedContacts) {
    BoxGeom *ground = Box(At(0, -0.5f, 0), 5, 0.5f, 5);
    // The bottom face is at 0.49 - 0.5 = -0.01 and the ground's top at 0, which gives the depth of
    // 0.01. The smaller face lies wholly on the larger, so the four contacts are its own corners.
    BoxGeom *box = Box(At(0, 0.49f, 0), 0.5f, 0.5f, 0.5f);
    const Records r = Take(ContactBoxBox(ground, box));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(Keys(r), (std::set<uint32_t>{0, 1, 2, 3}));
    for (const ContactResult &c : r) {
        ExpectNormal(c, 0, -1, 0); // from the box (B) towards the ground (A)
        EXPECT_NEAR(c.depth, 0.01f, 1e-4f);
        EXPECT_NEAR(std::fabs(c.position.x), 0.5f, 1e-4f);
        EXPECT_NEAR(c.position.y, 0.0f, 1e-4f); // on the ground's face
        EXPECT_EQ(c.surfaceA, nullptr);
    }
}

TEST_F(ContactRoutines, BoxPairsThatDoNotTouch) {
    // Same centre, whatever the sizes.
    EXPECT_EQ(ContactBoxBox(Box(At(1, 2, 3), 1, 1, 1), Box(At(1, 2, 3), 3, 0.2f, 2)), nullptr);
    // Apart by 0.05 along x: within the axis margin, so the axis test passes,
    // but every clipped corner lies outside.
    BoxGeom *a = Box(At(0, 0, 0), 1, 1, 1), *b = Box(At(2.05f, 0.3f, 0), 1, 1, 1);
    int axis = -1;
    // The half sizes sum to 2 and the centres are 2.05 apart. A result of 1 from the axis test
    // therefore does not prove contact; the clipping has the last word.
    EXPECT_EQ(BoxBoxSeparatingAxis(*a, *b, &axis), 1);
    EXPECT_EQ(ContactBoxBox(a, b), nullptr);
    // Far apart on a face axis.
    EXPECT_EQ(BoxBoxSeparatingAxis(*a, *Box(At(0, 3, 0), 1, 1, 1), &axis), 0);
    // A miss takes nothing from the pool.
    const uint32_t taken = KovoPool.allocatedBytes, listed = KovoPool.freeListBytes;
    EXPECT_EQ(ContactBoxBox(a, Box(At(0, 3, 0), 1, 1, 1)), nullptr);
    EXPECT_EQ(ContactSphereSphere(Sphere(At(0, 0, 0), 1), Sphere(At(0, 3, 0), 1)), nullptr);
    EXPECT_EQ(KovoPool.allocatedBytes - taken, 64u + 2 * 48u) << "the three shapes only";
    EXPECT_EQ(KovoPool.freeListBytes, listed);
}

TEST_F(ContactRoutines, TouchingBoxesGiveContactsOfDepthZero) {
    // The centres are 2 apart and the half sizes sum to 2. Faces that just meet still give a full
    // set of contacts, and these values are exact in floating point, so the depth can be compared
    // with ==.
    const Records r = Take(ContactBoxBox(Box(At(0, 0, 0), 1, 1, 1), Box(At(0, 2, 0), 1, 1, 1)));
    ASSERT_EQ(r.size(), 4u);
    for (const ContactResult &c : r)
        EXPECT_EQ(c.depth, 0.0f);
}

TEST_F(ContactRoutines, ATiltedBoxOverAnEdgeKeepsItsPolygonKeys) {
    BoxGeom *ground = Box(At(0, -1, 0), 1, 1, 1);
    BoxGeom *box = Box(kovotest::TiltedZ(20, 1.0f, 0.45f, 0), 0.5f, 0.5f, 0.5f);
    const Records r = Take(ContactBoxBox(ground, box));
    ASSERT_FALSE(r.empty());
    for (const ContactResult &c : r) {
        EXPECT_GE(c.depth, 0.0f);
        // A face of four corners clipped by four side planes gains at most one corner per plane, 4
        // + 4 = 8, so the polygon keys stay in 0 to 7.
        EXPECT_LT(c.key, 8u);
        EXPECT_LE(c.position.x, 1.0f + 1e-4f); // inside the ground's top face
    }
}

TEST_F(ContactRoutines, BoxAgainstSphereAndEllipse) {
    BoxGeom *box = Box(At(0, 0, 0), 1, 1, 1);
    Records r = Take(ContactBoxSphere(box, Sphere(At(0.2f, 1.4f, 0), 0.5f)));
    ASSERT_EQ(r.size(), 1u);
    ExpectNormal(r[0], 0, -1, 0);
    // The sphere's lowest point is 1.4 - 0.5 = 0.9, which is 0.1 under the top face. The contact
    // is the point of the box nearest the centre, so it keeps the sphere's x of 0.2.
    EXPECT_NEAR(r[0].depth, 0.1f, 1e-5f);
    EXPECT_NEAR(r[0].position.y, 1.0f, 1e-6f);
    EXPECT_NEAR(r[0].position.x, 0.2f, 1e-6f);
    EXPECT_EQ(r[0].key, 1u);
    // Unlike two boxes, a box and a sphere that only touch give no record.
    EXPECT_EQ(ContactBoxSphere(box, Sphere(At(0, 1.5f, 0), 0.5f)), nullptr); // exactly touching
    // A centre inside goes out through the nearest face.
    r = Take(ContactBoxSphere(box, Sphere(At(0.9f, 0, 0), 0.5f)));
    ASSERT_EQ(r.size(), 1u);
    ExpectNormal(r[0], -1, 0, 0);
    // The centre is 0.1 inside the +x face. Getting out takes that 0.1 plus the radius of 0.5.
    EXPECT_NEAR(r[0].depth, 0.6f, 1e-5f);
    // s below 1: one sphere, (s - r) below the centre.
    r = Take(ContactBoxEllipse(box, Ellipse(At(0, 1.1f + 0.3f, 0), 0.5f, 0.8f)));
    ASSERT_EQ(r.size(), 1u);
    // The sphere's centre is 0.8 - 0.5 = 0.3 below 1.4, at 1.1, so its bottom is at 0.6, which is
    // 0.4 under the top face.
    EXPECT_NEAR(r[0].depth, 0.4f, 1e-5f);
    // s of 2 with the box beside it: all three spheres touch the side.
    r = Take(ContactBoxEllipse(Box(At(0, 0, 0), 1, 3, 1), Ellipse(At(1.4f, 0, 0), 0.5f, 2)));
    // The box spans y from -3 to 3, so each sphere lies beside its x face and not over a corner.
    // They are 1.4 - 1 = 0.4 from that face, inside the radius of 0.5.
    EXPECT_EQ(r.size(), 3u);
}

TEST_F(ContactRoutines, SpheresAndEllipses) {
    // The distance of 1.5 equals the radii 0.5 + 1. Two spheres count this as a contact of depth
    // 0, where a box and a sphere give none.
    Records r = Take(ContactSphereSphere(Sphere(At(0, 1.5f, 0), 0.5f), Sphere(At(0, 0, 0), 1)));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].depth, 0.0f); // at exactly the sum
    ExpectNormal(r[0], 0, 1, 0);
    EXPECT_NEAR(r[0].position.y, 1.0f, 1e-6f);
    // Spheres with one centre have no direction for a normal. The routine reports it and returns
    // null, but does not trap.
    kovotest::Report rep = Trapped([&] {
        EXPECT_EQ(ContactSphereSphere(Sphere(At(1, 1, 1), 1), Sphere(At(1, 1, 1), 2)), nullptr);
    });
    EXPECT_EQ(rep.traps, 0);
    EXPECT_TRUE(Has(rep.text, "Two Concentric Spheres!!")) << rep.text;
    // Centres 0.0005 apart already count as coincident for ellipses, so deep overlap can still
    // return null.
    EXPECT_EQ(ContactEllipseEllipse(Ellipse(At(0, 0, 0), 1, 2), Ellipse(At(0.0005f, 0, 0), 1, 2)),
              nullptr);
    // Tall ellipses side by side touch by their radii only.
    EXPECT_EQ(
        ContactEllipseEllipse(Ellipse(At(0, 0, 0), 0.5f, 4), Ellipse(At(1.01f, 0, 0), 0.5f, 4)),
        nullptr);
    // The radii sum to 1.0, so 0.9 apart touches where 1.01 did not; the large s of 4 adds nothing
    // sideways.
    r = Take(
        ContactEllipseEllipse(Ellipse(At(0, 0, 0), 0.5f, 4), Ellipse(At(0.9f, 0, 0), 0.5f, 4)));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].key, 0u);
    // A sphere under an ellipse: scaled space, normal from the ellipse.
    r = Take(ContactSphereEllipse(Sphere(At(0, 0, 0), 0.5f), Ellipse(At(0, 1.2f, 0), 0.5f, 2)));
    ASSERT_EQ(r.size(), 1u);
    ExpectNormal(r[0], 0, -1, 0);
    // The 1 is the sum of the two radii. The depth is measured in the scaled space, so it is not
    // the overlap in world units.
    EXPECT_NEAR(r[0].depth, 0.7f, 1e-5f); // 1 - 1.2 / 4
    EXPECT_NEAR(r[0].position.y, 0.5f, 1e-6f);
}

TEST_F(ContactRoutines, CapsulesAndSpheres) {
    CapsuleGeom *lying = Capsule(kovotest::TiltedZ(90, 0, 0, 0), 0.5f, 4); // axis along -x
    Records r = Take(ContactSphereCapsule(Sphere(At(0.3f, 0.9f, 0), 0.5f), lying));
    ASSERT_EQ(r.size(), 1u);
    ExpectNormal(r[0], 0, 1, 0);
    // The sphere is beside the straight part, so only the height counts: 0.5 + 0.5 - 0.9 = 0.1.
    EXPECT_NEAR(r[0].depth, 0.1f, 1e-5f);
    EXPECT_EQ(r[0].key, 0u);
    // Parallel: two contacts of one normal and depth; crossed: one.
    r = Take(ContactCapsuleCapsule(lying, Capsule(kovotest::TiltedZ(90, 0.5f, 0.9f, 0), 0.5f, 4)));
    ASSERT_EQ(r.size(), 2u);
    for (const ContactResult &c : r) {
        ExpectNormal(c, 0, -1, 0);
        EXPECT_NEAR(c.depth, 0.1f, 1e-5f);
    }
    // The two records agree in normal and depth, so the positions must differ for them to hold the
    // capsule at two places.
    EXPECT_NE(r[0].position.x, r[1].position.x);
    VuMtx crossed = kovotest::TiltedX(90, 0, 0.9f, 0);
    EXPECT_EQ(Take(ContactCapsuleCapsule(lying, Capsule(crossed, 0.5f, 4))).size(), 1u);
    // Axes that meet have no direction between them.
    EXPECT_EQ(ContactCapsuleCapsule(lying, Capsule(kovotest::TiltedX(90, 0, 0, 0), 0.5f, 4)),
              nullptr);
}

TEST_F(ContactRoutines, ParallelSegmentsGiveASecondPair) {
    float s, t, s2, t2;
    const VuVec p1 = KovoVec(0, 0, 0), d1 = KovoVec(2, 0, 0);
    EXPECT_EQ(
        ClosestPointsSegmentSegment(p1, d1, KovoVec(1, 1, 0), KovoVec(2, 0, 0), &s, &t, &s2, &t2),
        2);
    // The directions are whole segment vectors, not unit ones. The segments share x from 1 to 2,
    // and the second pair is its far end: x = 2 is 1.0 along the first and (2 - 1) / 2 = 0.5 along
    // the second.
    EXPECT_EQ(s2, 1.0f);
    EXPECT_NEAR(t2, 0.5f, 1e-6f);
    EXPECT_EQ(
        ClosestPointsSegmentSegment(p1, d1, KovoVec(1, 1, -1), KovoVec(0, 0, 2), &s, &t, &s2, &t2),
        1);
    // These two cross at right angles above x = 1, halfway along both, so there is a single
    // closest pair.
    EXPECT_NEAR(s, 0.5f, 1e-6f);
    EXPECT_NEAR(t, 0.5f, 1e-6f);
}

TEST_F(ContactRoutines, ConvexFeaturesOfACapsuleOnABox) {
    BoxGeom *box = Box(At(0, -0.5f, 0), 2, 0.5f, 2);
    // Lying along x, sunk 0.05 into the box's top.
    const Records r =
        Take(ContactConvexConvex(box, Capsule(kovotest::TiltedZ(90, 0, 0.45f, 0), 0.5f, 2)));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(Keys(r), (std::set<uint32_t>{1, 2}));
    for (const ContactResult &c : r) {
        ExpectNormal(c, 0, -1, 0);
        // The lowest line of the capsule is at 0.45 - 0.5 = -0.05 and the box's top is at 0. The
        // contacts lie under the ends of the core, at x -1 and 1.
        EXPECT_NEAR(c.depth, 0.05f, 2e-3f);
        EXPECT_NEAR(c.position.y, -0.05f, 2e-3f); // moved by the radius towards the box
        EXPECT_NEAR(std::fabs(c.position.x), 1.0f, 1e-3f);
    }
    // Within the skin: nothing.
    EXPECT_EQ(ContactConvexConvex(box, Capsule(kovotest::TiltedZ(90, 0, 0.4995f, 0), 0.5f, 2)),
              nullptr);
}

TEST_F(ContactRoutines, ClipPolygonDropsWhatLiesOutside) {
    const VuVec square[4] = {KovoVec(-1, -1, 0), KovoVec(1, -1, 0), KovoVec(1, 1, 0),
                             KovoVec(-1, 1, 0)};
    // Inside where x < 0.5; then where -x < 5 (everything).
    const VuVec planes[2] = {KovoVec(1, 0, 0, 0.5f), KovoVec(-1, 0, 0, 5)};
    VuVec out[CONTACT_CLIP_VERTICES];
    ASSERT_EQ(ClipPolygon(2, 4, square, planes, out), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(out[i].x, 0.5f);
    // Here only x < -2 is inside. The whole square is outside, and the result is a count of 0
    // rather than a sliver.
    const VuVec away[1] = {KovoVec(1, 0, 0, -2)};
    EXPECT_EQ(ClipPolygon(1, 4, square, away, out), 0);
}

TEST_F(ContactRoutines, TriangleSetCopiesCornersAndComputesThePlane) {
    // The plane is (b - a) x (c - a), normalised. In the first case (0, 0, 1) x (1, 0, 0) gives
    // +y, and the second swaps b and c and gives -y. The odd w values of the corners show whether
    // all four floats are copied.
    struct Case {
        VuVec a, b, c, plane;
    } cases[] = {
        {KovoVec(0, 0, 0, 5), KovoVec(0, 0, 1, 6), KovoVec(1, 0, 0, 7), KovoVec(0, 1, 0, 1)},
        {KovoVec(0, 0, 0, 5), KovoVec(1, 0, 0, 6), KovoVec(0, 0, 1, 7), KovoVec(0, -1, 0, 1)},
        {KovoVec(2, 2, 2, 0), KovoVec(2, 5, 2, 0), KovoVec(2, 2, 7, 0), KovoVec(1, 0, 0, 1)},
        {KovoVec(1, 0, 0, 0), KovoVec(0, 1, 0, 0), KovoVec(0, 0, 1, 0),
         KovoVec(0.57735f, 0.57735f, 0.57735f, 1)},
    };
    for (const Case &k : cases) {
        TerrainTriangle t;
        // The normal is filled with 9s first, so a component that Set leaves alone fails the
        // comparison below.
        t.normal = KovoVec(9, 9, 9, 9);
        Triangle::Set(&t, k.a, k.b, k.c);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ((&t.c0.x)[i], (&k.a.x)[i]);
            EXPECT_EQ((&t.c1.x)[i], (&k.b.x)[i]);
            EXPECT_EQ((&t.c2.x)[i], (&k.c.x)[i]);
            EXPECT_NEAR((&t.normal.x)[i], (&k.plane.x)[i], 1e-5f) << i;
        }
        // Moving a corner and recomputing turns the plane with it.
        std::swap(t.c1, t.c2);
        Triangle::ComputePlane(&t);
        EXPECT_NEAR(t.normal.x, -k.plane.x, 1e-5f);
        EXPECT_NEAR(t.normal.y, -k.plane.y, 1e-5f);
        EXPECT_NEAR(t.normal.z, -k.plane.z, 1e-5f);
        // The w of the normal is always 1 and is not the plane's distance; the third triangle, for
        // example, lies at x = 2.
        EXPECT_EQ(t.normal.w, 1.0f);
    }
}

TEST_F(ContactRoutines, TriangleAgainstSphereBoxAndEllipse) {
    const VuVec a = KovoVec(-10, 0, -10), b = KovoVec(0, 0, 10), c = KovoVec(10, 0, -10);
    ContactResult *list = nullptr;
    // The depth from this routine is the difference of squares, 4 - 3.61 = 0.39, and not the
    // length of overlap, which would be 0.1. The key of 7 is passed through to the record.
    ContactTriangleSphere(&list, a, b, c, Sphere(At(1, 1.9f, 0), 2), 7, 0);
    Records r = Take(list);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].depth, 0.39f, 1e-5f); // 2^2 - 1.9^2
    EXPECT_EQ(r[0].key, 7u);
    ExpectNormal(r[0], 0, -1, 0);
    list = nullptr;
    ContactTriangleSphere(&list, a, b, c, Sphere(At(1, 2, 0), 2), 7, 0);
    r = Take(list);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].depth, 0.0f);
    // A box lying flat on the triangle: the triangle clipped by its bottom face.
    list = nullptr;
    // The box's bottom is at 0.45 - 0.5 = -0.05 and well inside the triangle, so the clipped
    // polygon is the whole bottom face. Its corners are numbered from 1 here, not from 0 as for
    // two boxes.
    ContactTriangleBox(&list, a, b, c, Box(At(0, 0.45f, -2), 1, 0.5f, 1), 0, 0);
    r = Take(list);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(Keys(r), (std::set<uint32_t>{1, 2, 3, 4}));
    for (const ContactResult &k : r) {
        ExpectNormal(k, 0, -1, 0);
        EXPECT_NEAR(k.depth, 0.05f, 1e-5f);
    }
    list = nullptr;
    // The bottom is at 0.1, above the plane. The second box reaches in height but starts at x 29,
    // while the triangle ends at 10. Neither call may touch the list, which is why one check
    // serves both.
    ContactTriangleBox(&list, a, b, c, Box(At(0, 0.6f, -2), 1, 0.5f, 1), 0, 0);  // above
    ContactTriangleBox(&list, a, b, c, Box(At(30, 0.45f, 0), 1, 0.5f, 1), 0, 0); // beyond
    EXPECT_EQ(list, nullptr);
    // The ellipse: only from the front, which is (b - a) x (c - a), here +y.
    list = nullptr;
    ContactTriangleEllipse(&list, a, b, c, Ellipse(At(0, 0.9f, 0), 0.5f, 2), 3, 0);
    r = Take(list);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].depth, 0.05f, 1e-5f);
    ExpectNormal(r[0], 0, -1, 0);
    list = nullptr;
    // The ellipse still crosses the triangle here, but its centre is 0.1 behind the front face,
    // and that alone rules the contact out.
    ContactTriangleEllipse(&list, a, b, c, Ellipse(At(0, -0.1f, 0), 0.5f, 2), 3, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(ContactRoutines, TriangleAgainstCapsule) {
    // The ellipse's front (+y) is where the capsule's heights are positive.
    const VuVec a = KovoVec(-10, 0, -10), b = KovoVec(0, 0, 10), c = KovoVec(10, 0, -10);
    ContactResult *list = nullptr;
    ContactTriangleCapsule(&list, a, b, c, Capsule(kovotest::TiltedZ(90, 0, 0.4f, 0), 0.5f, 2), 5,
                           0);
    const Records r = Take(list);
    ASSERT_EQ(r.size(), 2u);
    for (const ContactResult &k : r) {
        EXPECT_NEAR(k.depth, 0.1f, 1e-5f);
        // Both ends carry the key passed in, so unlike the box's corners these two contacts cannot
        // be told apart by key.
        EXPECT_EQ(k.key, 5u);
        ExpectNormal(k, 0, -1, 0);
        EXPECT_NEAR(k.position.y, -0.1f, 1e-5f);
    }
}

TEST_F(ContactRoutines, DepthZeroIsAcceptedANegativeOneIsFatal) {
    ContactResult *list = nullptr;
    kovotest::Report rep =
        Trapped([&] { ContactPush(&list, KovoVec(0, 0, 0), KovoVec(0, 1, 0), 0, 1); });
    EXPECT_EQ(rep.traps, 0);
    // The trap does not stop the record from being added: the list holds two afterwards, with the
    // negative one at its head.
    rep = Trapped([&] { ContactPush(&list, KovoVec(0, 0, 0), KovoVec(0, 1, 0), -0.01f, 2); });
    EXPECT_EQ(rep.traps, 1);
    EXPECT_TRUE(Has(rep.text, "Negative Depth")) << rep.text;
    EXPECT_TRUE(Has(rep.text, "ContactResult.h")) << rep.text;
    const Records r = Take(list);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].key, 2u); // pushed in front
}

TEST_F(ContactRoutines, FilesCannotReachTheNegativeDepthReport) {
    // Sizes no routine checks: negative radii and extents never make a record.
    BoxGeom *box = Box(At(0, 0, 0), 1, 1, 1);
    // Each size here makes the reach negative or zero; the two spheres, for instance, sum to -1 +
    // 0.2 = -0.8 against a distance of 0.5. The routines must give up before they push a record,
    // since a negative depth is what traps.
    kovotest::Report rep = Trapped([&] {
        EXPECT_EQ(ContactBoxSphere(box, Sphere(At(0, 1.2f, 0), -0.5f)), nullptr);
        EXPECT_EQ(ContactBoxEllipse(box, Ellipse(At(0, 1.2f, 0), -0.5f, 2)), nullptr);
        EXPECT_EQ(ContactSphereSphere(Sphere(At(0, 0, 0), -1), Sphere(At(0, 0.5f, 0), 0.2f)),
                  nullptr);
        EXPECT_EQ(ContactBoxBox(box, Box(At(0, 1.5f, 0), -1, -1, -1)), nullptr);
        ContactResult *list = nullptr;
        ContactTriangleEllipse(&list, KovoVec(-5, 0, -5), KovoVec(0, 0, 5), KovoVec(5, 0, -5),
                               Ellipse(At(0, 0.2f, 0), -0.5f, 1), 0, 0);
        EXPECT_EQ(list, nullptr);
    });
    EXPECT_EQ(rep.traps, 0) << rep.text;
}

TEST_F(ContactRoutines, TerrainQuadKeysAndSkippedFaces) {
    using kovotest::Quad;
    kovotest::TestTerrain t({Quad({-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}),
                             Quad({3, 0, -1}, {5, 0, -1}, {5, 0, 1}, {3, 0, 1}, 8)});
    ASSERT_NE(t.loaded.data, nullptr);
    KdTerrain terrain(t.loaded.data);
    // On the diagonal a - c: both triangles of the face.
    Records r = Take(ContactTerrainSphere(&terrain, Sphere(At(0, 0.4f, 0), 0.5f)));
    // The terrain writer may change the order of the faces, so the expected key is looked up from
    // the input face instead of being taken as 0.
    const uint32_t k = uint32_t(t.FaceIndex(0));
    // The low part of the key is the face and 0x20000 marks the quad's second triangle. Without
    // that bit the two contacts of one face would share a key.
    EXPECT_EQ(Keys(r), (std::set<uint32_t>{k, k | 0x20000}));
    for (const ContactResult &c : r)
        ExpectNormal(c, 0, -1, 0);
    // The mask is matched against the face flags. Only the second quad was given 8, and both
    // routines have to pass over it.
    terrain.SetSkipMask(8);
    EXPECT_EQ(ContactTerrainSphere(&terrain, Sphere(At(4, 0.4f, 0), 0.5f)), nullptr);
    EXPECT_EQ(ContactTerrainBox(&terrain, Box(At(4, 0.4f, 0), 0.5f, 0.5f, 0.5f)), nullptr);
    terrain.SetSkipMask(0);
    // With the mask cleared the same quad counts again. At z 0.5 the centre is about 0.35 from the
    // diagonal, while a sphere 0.4 above the plane reaches sqrt(0.25 - 0.16) = 0.3 across it, so
    // only one triangle is met.
    EXPECT_EQ(Take(ContactTerrainSphere(&terrain, Sphere(At(4, 0.4f, 0.5f), 0.5f))).size(), 1u);
    // A box across the face: the clip keys of each triangle it meets.
    r = Take(ContactTerrainBox(&terrain, Box(At(0, 0.45f, 0), 0.5f, 0.5f, 0.5f)));
    EXPECT_GE(r.size(), 4u);
    for (const ContactResult &c : r) {
        ExpectNormal(c, 0, -1, 0);
        EXPECT_GE(c.key, 1u);
    }
    // A capsule within the first triangle through the convex routine, and an ellipse.
    r = Take(ContactTerrainConvex(&terrain,
                                  Capsule(kovotest::TiltedZ(90, 0.1f, 0.45f, -0.7f), 0.5f, 0.6f)));
    // The capsule spans x -0.2 to 0.4 at z -0.7, clear of the diagonal, so one triangle gives both
    // contacts. The convex routine keys them by feature, 1 and 2, and not by face.
    EXPECT_EQ(Keys(r), (std::set<uint32_t>{1, 2}));
    EXPECT_EQ(r.size(), 2u);
    r = Take(ContactTerrainEllipse(&terrain, Ellipse(At(0.7f, 0.9f, -0.5f), 0.5f, 2)));
    ASSERT_EQ(r.size(), 1u);
    // At x 0.7, z -0.5 the ellipse is over the first triangle, so the key is the plain face index
    // without the 0x20000 bit.
    EXPECT_EQ(r[0].key, k);
}

TEST_F(ContactRoutines, AnEllipseOverDenseTerrainTakesFiftyFaces) {
    std::vector<zotools::KdtFace> faces;
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 12; ++k) {
            // This makes 12 x 12 = 144 quads of side 0.1 covering -0.6 to 0.6, far more than the
            // 50 faces the ellipse routine takes.
            const float x = -0.6f + 0.1f * float(i), z = -0.6f + 0.1f * float(k);
            faces.push_back(kovotest::Quad({x, 0, z}, {x + 0.1f, 0, z}, {x + 0.1f, 0, z + 0.1f},
                                           {x, 0, z + 0.1f}));
        }
    kovotest::TestTerrain t(faces);
    ASSERT_NE(t.loaded.data, nullptr);
    KdTerrain terrain(t.loaded.data);
    // Low enough for almost every face of its box to touch it.
    auto touched = [&](ContactResult *list) {
        // Cutting the key to 16 bits removes the triangle bit, so a quad touched by both of its
        // triangles counts as one face.
        std::set<uint32_t> seen;
        for (const ContactResult &c : Take(list))
            seen.insert(c.key & 0xFFFF);
        return seen.size();
    };
    const size_t ellipse =
        touched(ContactTerrainEllipse(&terrain, Ellipse(At(0, 0.1f, 0), 0.6f, 1)));
    EXPECT_LE(ellipse, 50u);
    EXPECT_GT(ellipse, 30u);
    // A sphere of the same radius at the same place meets over 100 faces. That shows the terrain
    // offers more than 50 and that the limit belongs to the ellipse routine.
    EXPECT_GT(touched(ContactTerrainSphere(&terrain, Sphere(At(0, 0.1f, 0), 0.6f))), 100u);
}

TEST_F(ContactRoutines, MeshTrianglesAreAllTried) {
    alignas(16) static const VuVec verts[4] = {KovoVec(-2, 0, -2), KovoVec(2, 0, -2),
                                               KovoVec(2, 0, 2), KovoVec(-2, 0, 2)};
    static const uint16_t tris[6] = {0, 1, 2, 0, 2, 3}; // front towards +y
    MeshGeom *mesh = Place(new MeshGeom(4, verts, 2, tris), At(0, 0, 0));
    // The centre is over the shared edge, where x equals z, so both triangles answer, each keyed
    // by its index.
    Records r = Take(ContactMeshSphere(mesh, Sphere(At(0.5f, 0.4f, 0.5f), 0.5f)));
    EXPECT_EQ(Keys(r), (std::set<uint32_t>{0, 1}));
    // The box covers x 0 to 1 and z -1.3 to -0.3, all on the first triangle's side of the shared
    // edge, so four contacts come from one triangle.
    EXPECT_EQ(Take(ContactMeshBox(mesh, Box(At(0.5f, 0.45f, -0.8f), 0.5f, 0.5f, 0.5f))).size(), 4u);
    EXPECT_EQ(Take(ContactMeshEllipse(mesh, Ellipse(At(0.5f, 0.9f, -1), 0.5f, 2))).size(), 1u);
    EXPECT_EQ(ContactMeshBox(mesh, Box(At(50, 0, 0), 0.5f, 0.5f, 0.5f)), nullptr);
    // The sphere would touch the plane of the vertices. With a triangle count of 0 the mesh has
    // nothing to hit and the result is null.
    MeshGeom *empty = Place(new MeshGeom(4, verts, 0, tris), At(0, 0, 0));
    EXPECT_EQ(ContactMeshSphere(empty, Sphere(At(0, 0, 0), 1)), nullptr);
}

} // namespace

namespace {

// Which surfaces each routine gives its records: 1 the first shape's, 2 the
// second's, 0 none. A triangle routine's one shape is its second.
TEST_F(ContactRoutines, RecordsCarryTheSurfacesTheirRoutineNames) {
    SurfaceMaterial s1, s2;
    // The numbers in the table's last two columns index this array, so 0 asks for a null surface.
    SurfaceMaterial *const named[3] = {nullptr, &s1, &s2};
    // The corners are static so that the lambdas below can use them without a capture. A lambda
    // that captures does not convert to the plain function pointer that Routine is.
    static const VuVec a = KovoVec(-10, 0, -10), b = KovoVec(0, 0, 10), c = KovoVec(10, 0, -10);
    CapsuleGeom *lying = Capsule(kovotest::TiltedZ(90, 0, 0, 0), 0.5f, 4);
    using Routine = ContactResult *(*)(Geom *, Geom *);
    // The triangle routines take one shape and fill a caller's list. These wrappers give them the
    // two-shape form of the others and ignore the first shape, which the table still has to supply
    // because its surface is set.
    const Routine triangleSphere = [](Geom *, Geom *g) {
        ContactResult *list = nullptr;
        ContactTriangleSphere(&list, a, b, c, static_cast<SphereGeom *>(g), 7, 0);
        return list;
    };
    const Routine triangleEllipse = [](Geom *, Geom *g) {
        ContactResult *list = nullptr;
        ContactTriangleEllipse(&list, a, b, c, static_cast<EllipseGeom *>(g), 3, 0);
        return list;
    };
    const Routine triangleCapsule = [](Geom *, Geom *g) {
        ContactResult *list = nullptr;
        ContactTriangleCapsule(&list, a, b, c, static_cast<CapsuleGeom *>(g), 5, 0);
        return list;
    };
    const struct {
        const char *name;
        Geom *first, *second;
        Routine run;
        int surfaceA, surfaceB;
    } cases[] = {
        {"box box", Box(At(0, 0, 0), 1, 1, 1), Box(At(0, 1.9f, 0), 1, 1, 1), ContactBoxBox, 1, 2},
        {"box sphere", Box(At(0, 0, 0), 1, 1, 1), Sphere(At(0, 1.4f, 0), 0.5f), ContactBoxSphere, 1,
         2},
        {"box ellipse", Box(At(0, 0, 0), 1, 1, 1), Ellipse(At(0, 1.4f, 0), 0.5f, 0.8f),
         ContactBoxEllipse, 1, 2},
        {"sphere sphere", Sphere(At(0, 1.4f, 0), 0.5f), Sphere(At(0, 0, 0), 1), ContactSphereSphere,
         0, 0},
        {"ellipse ellipse", Ellipse(At(0, 0, 0), 0.5f, 4), Ellipse(At(0.9f, 0, 0), 0.5f, 4),
         ContactEllipseEllipse, 1, 2},
        {"sphere ellipse", Sphere(At(0, 0, 0), 0.5f), Ellipse(At(0, 1.2f, 0), 0.5f, 2),
         ContactSphereEllipse, 1, 2},
        {"sphere capsule", Sphere(At(0.3f, 0.9f, 0), 0.5f), lying, ContactSphereCapsule, 1, 2},
        {"capsule capsule", lying, Capsule(kovotest::TiltedX(90, 0, 0.9f, 0), 0.5f, 4),
         ContactCapsuleCapsule, 1, 2},
        {"triangle sphere", Sphere(At(9, 9, 9), 1), Sphere(At(1, 1.9f, 0), 2), triangleSphere, 2,
         0},
        {"triangle ellipse", Sphere(At(9, 9, 9), 1), Ellipse(At(0, 0.9f, 0), 0.5f, 2),
         triangleEllipse, 2, 0},
        {"triangle capsule", Sphere(At(9, 9, 9), 1),
         Capsule(kovotest::TiltedZ(90, 0, 0.4f, 0), 0.5f, 2), triangleCapsule, 2, 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        k.first->SetSurface(&s1);
        k.second->SetSurface(&s2);
        const Records r = Take(k.run(k.first, k.second));
        // Without this check a case whose shapes miss each other would pass, as the loop below
        // would have no record to look at.
        ASSERT_FALSE(r.empty());
        for (const ContactResult &x : r) {
            EXPECT_EQ(x.surfaceA, named[k.surfaceA]);
            EXPECT_EQ(x.surfaceB, named[k.surfaceB]);
        }
        // The capsule named lying is the second shape of one case and the first of the next, so
        // the surfaces are cleared to start each case from none.
        k.first->SetSurface(nullptr);
        k.second->SetSurface(nullptr);
    }
}

} // namespace

namespace {

TEST_F(ContactRoutines, AnAxisStepKeepsTheLeastOverlapAndStopsWhenSeparated) {
    const struct {
        float overlap;
        int result;
        float best;
        int axis;
    } steps[] = {{0.5f, 1, 0.5f, 0},
                 {0.7f, 1, 0.5f, 0},
                 {0.5f, 1, 0.5f, 0}, // a tie keeps the first
                 {0.0f, 1, 0.0f, 3},
                 {-0.1f, 0, 0.0f, 3}};
    // The least overlap so far and its axis carry over from step to step. Starting from the
    // largest float lets the first overlap win whatever its size.
    float best = KOVO_FLT_MAX;
    int axis = -1;
    for (int i = 0; i < int(std::size(steps)); ++i) {
        SCOPED_TRACE(i);
        // An overlap of 0 still returns 1 and becomes the best, since touching is not separated.
        // The -0.1 returns 0 and leaves best and axis as they were.
        EXPECT_EQ(UpdateAxisOverlap(steps[i].overlap, i, &best, &axis), steps[i].result);
        EXPECT_EQ(best, steps[i].best);
        EXPECT_EQ(axis, steps[i].axis);
    }
}

TEST_F(ContactRoutines, ATriangleIsClippedToABoxFace) {
    BoxGeom *box = Box(At(0, 0, 0), 1, 1, 2);
    // Across the y face: clipped to |x| < 1, |z| < 2.
    const VuVec big[3] = {KovoVec(-3, 1, -3), KovoVec(0, 1, 6), KovoVec(3, 1, -3)};
    // Three corners cut by four side planes give at most 3 + 4 = 7, so 16 places are enough.
    VuVec out[16];
    const int n = ClipTriangleToBoxFace(*box, 1, big, out);
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(std::fabs(out[i].x), 1 + 1e-5f);
        EXPECT_LE(std::fabs(out[i].z), 2 + 1e-5f);
        EXPECT_EQ(out[i].y, 1);
    }
    // This triangle lies in the middle of the box, at y 0, and not on the face. The clip looks
    // only at the two other axes, so it comes back whole and in the same order.
    const VuVec small[3] = {KovoVec(-0.5f, 0, 0), KovoVec(0, 0, 1), KovoVec(0.5f, 0, 0)};
    ASSERT_EQ(ClipTriangleToBoxFace(*box, 1, small, out), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i].x, small[i].x);
    const VuVec beside[3] = {KovoVec(2, 0, 0), KovoVec(3, 0, 1), KovoVec(4, 0, 0)};
    EXPECT_EQ(ClipTriangleToBoxFace(*box, 1, beside, out), 0);
}

TEST_F(ContactRoutines, ABoxAgainstACapsuleByItsCore) {
    BoxGeom *box = Box(At(0, 0, 0), 2, 1, 2);
    // Lying on the top face, 0.1 into it: a contact under each end.
    Records r =
        Take(ContactBoxCapsule(box, Capsule(kovotest::TiltedZ(90, 0.5f, 1.4f, 0), 0.5f, 2)));
    // The core is 2 long, so its ends are at x -0.5 and 1.5, both over the face. Each end's bottom
    // is at 1.4 - 0.5 = 0.9, which is 0.1 under the top.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(Keys(r), (std::set<uint32_t>{0, 1}));
    for (const ContactResult &c : r) {
        ExpectNormal(c, 0, -1, 0);
        EXPECT_NEAR(c.depth, 0.1f, 1e-5f);
        EXPECT_NEAR(c.position.y, 1.0f, 1e-6f);
    }
    EXPECT_NE(r[0].position.x, r[1].position.x);
    // Standing on it: the lower end only.
    r = Take(ContactBoxCapsule(box, Capsule(At(0, 2.4f, 0), 0.5f, 2)));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].key, 0u);
    // The lower end of the core is at 2.4 - 1 = 1.4, so the depth is the same 0.1 as when lying.
    // The upper end is out of reach.
    EXPECT_NEAR(r[0].depth, 0.1f, 1e-5f);
    // Lying along the box's top edge, just outside it: the round part meets
    // the edge.
    r = Take(ContactBoxCapsule(box, Capsule(kovotest::TiltedX(90, 2.3f, 1.3f, 0), 0.5f, 2)));
    ASSERT_EQ(r.size(), 1u);
    // The core passes the edge at 0.3 in x and 0.3 in y, a distance of sqrt(0.18), about 0.424,
    // which leaves a depth of about 0.076. The contact lies on the edge itself, at (2, 1).
    EXPECT_NEAR(r[0].depth, 0.5f - std::sqrt(0.18f), 1e-5f);
    EXPECT_NEAR(r[0].position.x, 2, 1e-5f);
    EXPECT_NEAR(r[0].position.y, 1, 1e-5f);
    // Apart on a face axis, and apart only on the axis across the core.
    EXPECT_EQ(ContactBoxCapsule(box, Capsule(At(0, 3, 0), 0.5f, 2)), nullptr);
    // On the x and y axes this pair overlaps: 2.4 - 0.5 = 1.9 is under 2, and 1.4 - 0.5 = 0.9 is
    // under 1. The distance to the edge is sqrt(0.32), about 0.566, more than the radius, so
    // without the axis from edge to core it would wrongly count as a contact.
    EXPECT_EQ(ContactBoxCapsule(box, Capsule(kovotest::TiltedX(90, 2.4f, 1.4f, 0), 0.5f, 2)),
              nullptr);
}

} // namespace
