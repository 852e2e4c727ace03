/*
 * Checks how a mesh record of the level becomes a rigid body tied to a special of the scene, an
 * object with its own matrix and user flag. Building a MeshBodyLink makes the mesh geom and the
 * body and takes the special's placement, but leaves the body out of the world. UpdateMeshLinks
 * then walks world_->meshLinks, moves each body to its special and adds or removes it by the
 * special's flag. Ray casts from above show what the world holds at each point.
 */
#include <gtest/gtest.h>

#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/MeshBodyLink.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/MeshGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"
#include "zogscn.h"

namespace {

using kovotest::Has;
using kovotest::Trapped;

// A floor square of two triangles facing up, x and z in -1 .. 1, and a
// vertex no triangle uses below it: the broad phase refuses a box of no
// thickness.
const VuVec kVertices[5] = {
    {-1, 0, -1, 1}, {1, 0, -1, 1}, {1, 0, 1, 1}, {-1, 0, 1, 1}, {0, -0.5f, 0, 1}};
// Both triangles wind the same way, so both face up, and they share the diagonal from vertex 0 to
// vertex 2.
const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

class MeshLinks : public kovotest::SceneTest {
  protected:
    void SetUp() override {
        // The base sets up first; after that the scene gets a list of one special, which makes 0
        // the only valid index.
        SceneTest::SetUp();
        scene_.specialCount = 1;
        scene_.specials = &special_.rec;
    }
    static MeshLinkRecord Record(int16_t special) {
        return {kVertices, kIndices, 5, 2, special, 0};
    }
    // The distance down to the world's nearest shape below (x, 10, z); -1 for none.
    float Below(float x, float z) {
        // The ray starts at y = 10, so a floor at height h answers 10 - h: 8 for a floor at 2 and
        // 11 for one at -1.
        KovoHit hit{};
        const KovoRay ray = kovotest::Ray(KovoVec(x, 10, z), KovoVec(0, -1, 0, 0), 100);
        return world_->RayCast(ray, hit, KOVORAY_POINT, 0xFFFF) ? hit.distance : -1;
    }
    // Placed at (5, 2, 0) with its axes scaled by 2.
    kovotest::TestSpecial special_{"Lift_1",
                                   {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {5, 2, 0, 1}}}};
    ZoGScn scene_{};
};

// The special's axes have length 2, yet the body's rows come out with length 1 and only the
// position (5, 2, 0) is kept. The scale must not reach the body, whose matrix has to stay a pure
// rotation and translation.
TEST_F(MeshLinks, AMeshBodyTakesItsSpecialsPlacementWithoutScale) {
    MeshBodyLink *link = KovoNew<MeshBodyLink>(Record(0), &scene_, false);
    RigidBody *b = link->body;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(link->next, nullptr);
    EXPECT_EQ(b->mass, nullptr); // the level's mesh bodies are massless
    ASSERT_NE(b->controller, nullptr);
    EXPECT_EQ(b->controller->drawAt, 0u);
    ASSERT_NE(b->geom, nullptr);
    EXPECT_EQ(b->geom->type, GEOM_MESH);
    const MeshGeom *mesh = static_cast<const MeshGeom *>(b->geom);
    // The geom points into the record's arrays, so these must outlive the body.
    EXPECT_EQ(mesh->vertices, kVertices); // read in place
    EXPECT_EQ(mesh->triangleCount, 2);
    const float want[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 2, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(b->transform.m[r][c], want[r][c]) << r << c;
    EXPECT_FALSE(b->Is(RIGIDBODY_INSCENE)); // the world adds it when its special says so
    // The last argument asks for a mass; the same record then gives a body that has one.
    MeshBodyLink *massive = KovoNew<MeshBodyLink>(Record(0), &scene_, true);
    ASSERT_NE(massive->body, nullptr);
    EXPECT_NE(massive->body->mass, nullptr);
}

TEST_F(MeshLinks, AMeshBodyFollowsItsSpecialInAndOutOfTheWorld) {
    MeshBodyLink *link = KovoNew<MeshBodyLink>(Record(0), &scene_, false);
    world_->meshLinks = link;
    // The link is in the list already, but nothing is hit before the first update adds the body.
    EXPECT_EQ(Below(5.5f, 0.5f), -1);
    world_->UpdateMeshLinks();
    ASSERT_TRUE(link->body->Is(RIGIDBODY_INSCENE));
    EXPECT_FLOAT_EQ(Below(5.5f, 0.5f), 8);
    // The floor is found only around the special, not around the origin where its vertices are
    // written.
    EXPECT_EQ(Below(0, 0), -1);
    // The special moves: the body and its shape go with it.
    special_.inst.matrix.m[3][0] = 20;
    // Only the special's matrix is written here. The update carries the change to the body and to
    // the bounds the ray cast relies on, so the old spot turns empty and the new one answers 10 -
    // (-1) = 11.
    special_.inst.matrix.m[3][1] = -1;
    world_->UpdateMeshLinks();
    EXPECT_EQ(link->body->transform.m[3][0], 20);
    EXPECT_EQ(Below(5.5f, 0.5f), -1);
    EXPECT_FLOAT_EQ(Below(20.5f, -0.5f), 11);
    // Clearing the flag takes the body out of the world but does not destroy it: the link still
    // holds it.
    special_.SetUserFlag(false);
    world_->UpdateMeshLinks();
    EXPECT_FALSE(link->body->Is(RIGIDBODY_INSCENE));
    EXPECT_EQ(Below(20.5f, -0.5f), -1);
}

TEST_F(MeshLinks, AMissingSpecialLeavesTheBodyAtTheIdentity) {
    // Index 1 is the first one past a list of one special, 400 one far beyond it.
    for (int16_t index : {int16_t(1), int16_t(400)}) {
        MeshBodyLink *link = KovoNew<MeshBodyLink>(Record(index), &scene_, false);
        ASSERT_NE(link->body, nullptr);
        EXPECT_EQ(link->body->controller, nullptr);
        EXPECT_EQ(link->body->transform.m[3][0], 0);
        EXPECT_EQ(link->body->transform.m[0][0], 1);
        world_->meshLinks = link;
        world_->UpdateMeshLinks(); // no controller: nothing switches it in
        EXPECT_FALSE(link->body->Is(RIGIDBODY_INSCENE));
    }
}

TEST_F(MeshLinks, ARecordWithoutAUsableMeshMakesNoBody) {
    // The last index is 4 while the record declares 4 vertices, so 3 is the highest allowed. The
    // array itself holds five, which shows that the declared count decides and not the storage
    // behind it.
    const uint16_t past[6] = {0, 1, 2, 0, 2, 4};
    struct Case {
        const char *name;
        MeshLinkRecord record;
        const char *message;
    } cases[] = {
        {"index past the vertices",
         {kVertices, past, 4, 2, 0, 0},
         "index 4 of triangle 1 past its 4"},
        {"no vertices", {nullptr, kIndices, 4, 2, 0, 0}, "no mesh"},
        {"no indices", {kVertices, nullptr, 4, 2, 0, 0}, "no mesh"},
        {"no triangles", {kVertices, kIndices, 4, 0, 0, 0}, "no mesh"},
    };
    for (const Case &c : cases) {
        MeshBodyLink *link = nullptr;
        kovotest::Report r =
            Trapped([&] { link = KovoNew<MeshBodyLink>(c.record, &scene_, false); });
        // An unusable record is reported without a trap, and the link is still made. Code that
        // walks the links must therefore expect a null body.
        EXPECT_EQ(r.traps, 0) << c.name;
        EXPECT_TRUE(Has(r.text, c.message)) << c.name << ": " << r.text;
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->body, nullptr) << c.name;
    }
}

} // namespace
