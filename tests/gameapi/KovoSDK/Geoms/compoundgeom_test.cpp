/*
 * Checks a shape built from child shapes, alone and as the geom of a body in a world. The compound
 * keeps a local transform for each child and works out the child's world matrix when it is placed
 * or its bounds are updated. Closest-point and ray queries then pick the nearest child, and
 * volume, centre and inertia are summed over the children. Accepted children belong to the
 * compound and go with it, so the tests hand it shapes made with new.
 */
#include "gameapi/KovoSDK/Geoms/CompoundGeom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"

namespace {

using kovotest::At;
using kovotest::ExpectVec;
using kovotest::Ray;

using Compound = kovotest::SceneTest;

TEST_F(Compound, WithoutChildrenItIsEmpty) {
    CompoundGeom c(0);
    VuMtx m = At(1, 2, 3);
    c.SetTransform(&m);
    EXPECT_EQ(c.GetType(), GEOM_COMPOUND);
    EXPECT_FALSE(c.IsConvex());
    VuVec lo, hi;
    c.GetAABB(&lo, &hi);
    // The empty box is inside out, the lowest corner at +max and the highest at -max, so that
    // merging any real box into it gives just that box.
    ExpectVec(lo, KOVO_FLT_MAX, KOVO_FLT_MAX, KOVO_FLT_MAX);
    ExpectVec(hi, -KOVO_FLT_MAX, -KOVO_FLT_MAX, -KOVO_FLT_MAX);
    EXPECT_EQ(c.GetVolume(), 0);
    VuVec q = KovoVec(5, 5, 5);
    // With no child in reach the answer is the limit plus 0.001, so a result above the limit means
    // that no point was found and q is left alone.
    EXPECT_FLOAT_EQ(c.GetClosestPoint(KovoVec(0, 0, 0), &q, 4), 4.001f);
    ExpectVec(q, 5, 5, 5);
    KovoHit hit{};
    EXPECT_EQ(c.RayCast(Ray(KovoVec(0, 0, 0), KovoVec(1, 0, 0, 0), 50), hit, 0), 0);
    // Even a miss writes the distance: it is set to the ray's length.
    EXPECT_EQ(hit.distance, 50);
    // No volume to share: the centre is the origin and the tensor empty.
    VuVec com;
    c.GetCentreOfMass(&com);
    ExpectVec(com, 0, 0, 0);
    EXPECT_EQ(com.w, 1);
    VuMtx t;
    c.GetInertia(5, &t);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(t.m[r][k], 0);
}

TEST_F(Compound, ChildrenArePlacedByTheirLocalTransformsAtTheNextUpdate) {
    CompoundGeom *c = new CompoundGeom(3);
    c->AddChild(new SphereGeom(1), At(2, 0, 0));
    c->AddChildAt(new BoxGeom(1, 1, 1), KovoVec(-3, 0, 0));
    c->AddChild(nullptr); // nothing
    EXPECT_EQ(c->GetChildCount(), 2);
    // Row 0 = (0, 0, -1) and row 2 = (1, 0, 0). The local offset (2, 0, 0) becomes (0, 0, -2) and
    // (-3, 0, 0) becomes (0, 0, 3), each then raised by 10 in y.
    VuMtx m = At(0, 10, 0);
    m.m[0][0] = 0;
    m.m[0][2] = -1;
    m.m[2][0] = 1;
    m.m[2][2] = 0; // turned a quarter about y: local x goes to world -z
    c->SetTransform(&m);
    ExpectVec(KovoRow(*c->GetChild(0)->GetTransform(), 3), 0, 10, -2);
    ExpectVec(KovoRow(*c->GetChild(1)->GetTransform(), 3), 0, 10, 3);
    VuVec lo, hi;
    c->GetAABB(&lo, &hi);
    // The sphere covers z from -3 to -1 and the box z from 2 to 4, and the compound's box is the
    // union of both.
    ExpectVec(lo, -1, 9, -3);
    ExpectVec(hi, 1, 11, 4);
    c->SetChildPosition(0, KovoVec(0, 0, 5));
    c->SetChildPosition(7, KovoVec(9, 9, 9)); // out of range: ignored
    c->SetChildTransform(-1, At(9, 9, 9));
    // Changing a local transform does not move the child yet. Its world matrix stays as it was
    // until UpdateBounds, after which local z = 5 shows up as world x = 5.
    ExpectVec(KovoRow(*c->GetChild(0)->GetTransform(), 3), 0, 10, -2);
    c->UpdateBounds();
    ExpectVec(KovoRow(*c->GetChild(0)->GetTransform(), 3), 5, 10, 0);
    VuVec q;
    // The result is a squared distance: the point is 2 from the face at z = 4, and 2² = 4.
    EXPECT_FLOAT_EQ(c->GetClosestPoint(KovoVec(0, 10, 6), &q, 100), 4); // the box's face
    ExpectVec(q, 0, 10, 4);
    delete c;
}

TEST_F(Compound, RayCastKeepsTheNearestChildAndTheEarlierOfEquals) {
    CompoundGeom c(3);
    c.AddChild(new SphereGeom(1), At(0, 0, 5));
    c.AddChild(new SphereGeom(1), At(0, 0, -5));
    c.AddChild(new SphereGeom(1), At(0, 0, 5)); // the same distance as the first
    VuMtx m = At(0, 0, 0);
    c.SetTransform(&m);
    KovoHit hit{};
    ASSERT_EQ(c.RayCast(Ray(KovoVec(0, 0, 20), KovoVec(0, 0, -1, 0), 100), hit, KOVORAY_POINT), 1);
    // The near side of the sphere at z = 5 is at z = 6, so 20 - 6 = 14. The sphere at z = -5 would
    // be met at 24 and loses.
    EXPECT_FLOAT_EQ(hit.distance, 14);
    ExpectVec(hit.normal, 0, 0, 1);
    EXPECT_EQ(c.RayCast(Ray(KovoVec(0, 0, 20), KovoVec(0, 0, -1, 0), 10), hit, 0), 0);
    EXPECT_EQ(hit.distance, 10);
    // From the other side the second child is the nearest, so the choice goes by distance and not
    // by order in the list: -6 - (-20) = 14.
    ASSERT_EQ(c.RayCast(Ray(KovoVec(0, 0, -20), KovoVec(0, 0, 1, 0), 100), hit, 0), 1);
    EXPECT_FLOAT_EQ(hit.distance, 14);
}

TEST_F(Compound, CloneLeavesOutChildrenThatCannotBeCopied) {
    CompoundGeom c(3);
    c.AddChild(new BoxGeom(1, 2, 3), At(1, 0, 0));
    // An ellipsoid's Clone returns null, so this child is skipped and the later ones close up. The
    // capsule moves from index 2 to index 1 and its local transform moves with it, so indices into
    // a copy need not match the source.
    c.AddChild(new EllipseGeom(1, 2), At(0, 5, 0));
    c.AddChild(new CapsuleGeom(0.5f, 3), At(0, 0, 7));
    CompoundGeom *copy = static_cast<CompoundGeom *>(c.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->capacity, 3);
    ASSERT_EQ(copy->GetChildCount(), 2);
    EXPECT_EQ(copy->GetChild(0)->GetType(), GEOM_BOX);
    EXPECT_EQ(copy->GetChild(1)->GetType(), GEOM_CAPSULE);
    ExpectVec(KovoRow(copy->locals[0], 3), 1, 0, 0);
    ExpectVec(KovoRow(copy->locals[1], 3), 0, 0, 7);
    EXPECT_EQ(copy->GetTransform(), nullptr);
    delete copy;
}

TEST_F(Compound, MassPropertiesCombineTheChildren) {
    CompoundGeom c(2);
    c.AddChild(new BoxGeom(1, 1, 1), At(3, 0, 0));  // volume 8
    c.AddChild(new BoxGeom(1, 1, 1), At(0, -1, 0)); // volume 8
    // A refused child stays with the caller. This one lives on the stack, and the compound would
    // delete it had it been accepted.
    EllipseGeom extra(1, 1);
    c.AddChild(&extra, At(0, 0, 0)); // past the capacity: refused
    EXPECT_EQ(c.GetChildCount(), 2);
    EXPECT_FLOAT_EQ(c.GetVolume(), 16);
    VuVec com;
    c.GetCentreOfMass(&com);
    // Weighted by volume: x = (8 · 3 + 8 · 0) / 16 = 1.5 and y = (8 · 0 + 8 · -1) / 16 = -0.5.
    ExpectVec(com, 1.5f, -0.5f, 0);
    VuMtx t;
    // The mass of 4 is shared by volume, 2 for each box. The tensor is taken about the compound's
    // origin, not the centre of mass, so the offsets that count are the children's own positions.
    c.GetInertia(4, &t);
    // Each box of mass 2 has 2 (4 + 4) / 12 about each axis, shifted by its offset.
    const float own = 2 * 8.0f / 12;
    EXPECT_FLOAT_EQ(t.m[0][0], own + own + 2 * 1);
    EXPECT_FLOAT_EQ(t.m[1][1], own + 2 * 9 + own);
    EXPECT_FLOAT_EQ(t.m[2][2], own + 2 * 9 + own + 2 * 1);
    // Each offset lies on a single axis, so the products x · y are zero.
    EXPECT_FLOAT_EQ(t.m[0][1], 0);
    EXPECT_EQ(t.m[3][3], 0);
    VuMtx p = {};
    // The diagonal holds m (y² + z²) = 2 · 13 = 26, then 2 · 10 = 20 and 2 · 5 = 10. The other
    // entries are m times the product of two coordinates with a plus sign, such as 2 · 1 · 2 = 4,
    // added symmetrically.
    CompoundGeom::AddPointMassInertia(&p, KovoVec(1, 2, 3), 2);
    EXPECT_FLOAT_EQ(p.m[0][0], 26);
    EXPECT_FLOAT_EQ(p.m[1][1], 20);
    EXPECT_FLOAT_EQ(p.m[2][2], 10);
    EXPECT_FLOAT_EQ(p.m[0][1], 4);
    EXPECT_FLOAT_EQ(p.m[1][0], 4);
    EXPECT_FLOAT_EQ(p.m[0][2], 6);
    EXPECT_FLOAT_EQ(p.m[2][1], 12);
}

TEST_F(Compound, TheWorldSeesTheChildrenWithTheBodysOwnerAndGroup) {
    CompoundGeom *c = new CompoundGeom(2);
    c->AddChild(new SphereGeom(1), At(0, 0, 4));
    c->AddChild(new BoxGeom(1, 1, 1), At(0, 0, -4));
    RigidBody *b = new RigidBody(nullptr, c);
    b->SetTransform(At(10, 0, 0));
    // Setting the group on the compound passes it on to the children, which are what the world
    // tests against a ray's mask.
    c->SetGroup(3);
    EXPECT_EQ(c->GetChild(1)->GetGroup(), 3);
    ASSERT_EQ(world_->AddBody(b), 1);
    // The compound gets no collider itself. Each child has its own, which is why the world's ray
    // cast below returns the child and not the compound.
    EXPECT_EQ(c->collider, nullptr);
    EXPECT_NE(c->GetChild(0)->collider, nullptr);
    EXPECT_EQ(c->GetChild(1)->GetOwner(), b);
    KovoHit hit{};
    Geom *g = world_->RayCast(Ray(KovoVec(10, 10, -4), KovoVec(0, -1, 0, 0), 100), hit, 0, 1 << 3);
    EXPECT_EQ(g, c->GetChild(1));
    // The box's top is at y = 1, so a ray from y = 10 travels 9. Mask 1 below admits group 0 alone
    // and passes through the same box.
    EXPECT_FLOAT_EQ(hit.distance, 9);
    EXPECT_EQ(world_->RayCast(Ray(KovoVec(10, 10, -4), KovoVec(0, -1, 0, 0), 100), hit, 0, 1),
              nullptr);
    world_->RemoveBody(b);
    EXPECT_EQ(c->GetChild(0)->collider, nullptr);
    delete b; // the compound and its children with it
}

TEST_F(Compound, DebugDrawIsEachChildsDrawing) {
    CompoundGeom c(2);
    c.AddChild(new SphereGeom(1), At(0, 0, 4));
    c.AddChild(new CapsuleGeom(0.5f, 2), At(0, 0, -4));
    VuMtx m = At(0, 0, 0);
    c.SetTransform(&m);
    kovotest::DrawRecorder rec;
    c.DebugDraw();
    EXPECT_EQ(rec.Count(kovotest::Drawn::kSphere), 1);
    EXPECT_EQ(rec.Count(kovotest::Drawn::kLine), 8 * 4 * 2 + 4);
}

} // namespace
