// Level set-up from scene files written by the tools: the terrain image,
// the physics block and the "Kovo_" specials become the world's terrain,
// bodies and joints; bad blocks are refused with a message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameapi/KovoSDK/Engine/BallJoint.h"
#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "gameapi/KovoSDK/Engine/HingeJoint.h"
#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/CompoundGeom.h"
#include "gameapi/KovoSDK/Geoms/ConvexMesh.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Engine/TerrainHook.h"
#include "gscfile.h"
#include "gscsample.h"
#include "kdtfile.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"
#include "kovofile.h"
#include "mtl_fixture.h"
#include "zodll.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zorndr.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kovotest::Has;
using kovotest::Trapped;

// Defaults give a visible, unscaled special at the origin, so a test names just what it needs:
// {"Lid", 3, 4, 5} sets a position and keeps scale 1.
struct Special {
    std::string name;
    float x = 0, y = 0, z = 0;
    float scale = 1;
    bool visible = true;
};

// A scene of one object (a box from -1 to 1 on each axis, 2 on y), the
// given specials over it and the given terrain and physics images.
Bytes SceneFile(const Bytes &terrain, const Bytes &physics, const std::vector<Special> &specials) {
    zotools::GscWriter w;
    std::vector<int32_t> names;
    // The names go in before NameTable() writes them out. What Name() returns is kept, because the
    // special records further down refer to their names by it.
    for (const Special &s : specials)
        names.push_back(w.Name(s.name));
    w.NameTable();
    w.MaterialSet({zotools::GscPlainMaterial()});
    w.ObjectSet({zotools::GscEmptyObject({-1, -2, -1}, {1, 2, 1})});
    std::vector<zotools::GscInstance> instances;
    std::vector<zotools::GscSpecial> records;
    for (size_t i = 0; i < specials.size(); i++) {
        zotools::GscInstance in;
        const Special &s = specials[i];
        // Elements 0, 5 and 10 are the diagonal, so the scale is uniform. Elements 12 to 14 are
        // the translation, which the tests read back from a body as m[3][0] to m[3][2].
        for (int k = 0; k < 3; k++)
            in.matrix[5 * k] = s.scale;
        in.matrix[12] = s.x, in.matrix[13] = s.y, in.matrix[14] = s.z;
        in.flags = s.visible ? 1 : 0;
        instances.push_back(in);
        // Special i points at instance i, so the position in the caller's list is the index by
        // which a physics block refers to a special.
        records.push_back({int32_t(i), names[i]});
    }
    // An empty list or image leaves its chunk out of the file altogether, so passing {} tests a
    // scene that lacks the block, not one with a block of size zero.
    if (!instances.empty()) {
        w.InstanceSet(instances);
        w.SpecialSet(records);
    }
    if (!terrain.empty()) {
        w.Chunk("NKDT", terrain);
    }
    if (!physics.empty()) {
        w.Chunk("KOVO", physics);
    }
    return w.Bytes();
}

// Version 3 is the one the loader accepts; the version test passes 2 and 4 to be refused.
Bytes Ground(int32_t version = 3) {
    zotools::KdtOptions o;
    o.version = version;
    return zotools::WriteKdTerrain(zotools::KdtSampleFaces(), o).bytes;
}

// Gives each test an empty world and memory to load a scene into. Load() or LoadLevel() fills
// scene_, and the helpers below read the world back as plain lists and counts. A test that loads
// more than once must destroy scene_ and clear it in between, since TearDown() destroys whatever
// scene_ still holds.
class LevelPhysics : public zotest::MtlSystem {
  protected:
    static constexpr int kSceneBytes = 1 << 20;
    void SetUp() override {
        MtlSystem::SetUp();
        ZoDisplayListsInit();
        ZoTrigInit();
        // Addresses are kept as 32-bit values here and for the scene memory, so both buffers have
        // to lie where 32 bits can hold their address.
        poolTop_ = uint32_t(uintptr_t(kovotest::PoolBuffer()));
        KovoMemInit(&poolTop_, poolTop_ + kovotest::kPoolBytes);
        sceneMemory_ = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
        // The loader gets top_ by address and end_ as its limit. The fixture does not rewind top_
        // between loads, so the scenes of a looping test all have to fit in the one block.
        top_ = uint32_t(uintptr_t(sceneMemory_));
        end_ = top_ + kSceneBytes;
        world_ = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
        // The lambda captures nothing, so it cannot reach the fixture object; that is why the
        // pointer it writes is static.
        KovoSetTerrainBuiltHook([](KdTerrain *t) { reported = t; });
    }
    // What the terrain hook was last told; a mark while it was told nothing.
    static KdTerrain *Unreported() { return reinterpret_cast<KdTerrain *>(uintptr_t(16)); }
    // Holds one of three things: the mark (the hook was not called), null (called, but there is no
    // terrain) or the terrain built. The mark is an address made up for comparing and must not be
    // dereferenced.
    static KdTerrain *reported;
    // The scene goes before the memory it was read into is freed. The rest puts back global state,
    // which would otherwise reach the next test.
    void TearDown() override {
        if (scene_)
            ZoGScnDestroy(scene_);
        ZO_FREE(sceneMemory_);
        fwtest::ResetFramework();
        // A static outlives the fixture object, so the mark has to be restored by hand for the
        // next test.
        reported = Unreported();
        KovoMemInit(nullptr, 0);
        ZoErrorStatus = 0;
        ZoRndrEffectReset();
        ZoDisplayListsInit();
        MtlSystem::TearDown();
    }
    // Overwrites scene_ without destroying the scene it held.
    ZoGScn *Load(const Bytes &file) {
        scene_ = ZoGScnReadFromMem(&top_, end_, file.data(), int32_t(file.size()));
        return scene_;
    }
    // Returns the text caught while the level was being built, so an empty string means that
    // nothing was reported. The load is checked with EXPECT because the ASSERT macros cannot be
    // used in a function that returns a value.
    std::string LoadLevel(const Bytes &file) {
        EXPECT_NE(Load(file), nullptr);
        return Trapped([&] { KovoScene::LoadLevelPhysics(world_, scene_); }).text;
    }
    // The 64 slots bound what GetBodies() may write. Bodies outside the world, such as mesh-link
    // bodies not yet switched on, are not in the list.
    std::vector<RigidBody *> Bodies() {
        RigidBody *out[64];
        const int n = world_->GetBodies(64, out);
        return std::vector<RigidBody *>(out, out + n);
    }
    // Joints hang from the islands, so the total comes from walking each island's own list.
    int Joints() {
        int n = 0;
        for (Island *i = world_->islands; i; i = i->next)
            for (Joint *j = i->joints; j; j = j->next)
                ++n;
        return n;
    }
    // The world's body whose shape of that type sits at x.
    RigidBody *BodyOf(int type) {
        // Matches on the shape type alone and gives the first body found, so the answer is
        // definite only where a test has one body of that type. A body without a shape is skipped.
        for (RigidBody *b : Bodies())
            if (b->geom && b->geom->type == type)
                return b;
        return nullptr;
    }
    uint32_t poolTop_ = 0;
    uint8_t *sceneMemory_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
    ZoGScn *scene_ = nullptr;
    KovoScene *world_ = nullptr;
};

KdTerrain *LevelPhysics::reported = LevelPhysics::Unreported();

// The fourth component is 1 for the start point and 0 for the direction; the ray reaches 100 units
// down.
KovoRay Down(float x, float y, float z) {
    return kovotest::Ray({x, y, z, 1}, {0, -1, 0, 0}, 100);
}

TEST_F(LevelPhysics, TheSampleSceneGivesItsGroundAsTerrainAndItsBodies) {
    ASSERT_NE(Load(zotools::GscSampleScene()), nullptr);
    KovoScene::LoadLevelPhysics(world_, scene_);
    ASSERT_NE(world_->terrain, nullptr);
    EXPECT_EQ(world_->terrain->type, GEOM_TERRAIN);
    // The hook reports a KdTerrain while the world holds a Geom, so the pointer is converted
    // before the two are compared.
    EXPECT_EQ(static_cast<Geom *>(reported), world_->terrain);
    KovoHit hit{};
    // Starting at height 10 and hitting after 10 units puts the ground at height 0.
    EXPECT_EQ(world_->RayCast(Down(5, 10, 5), hit, KOVORAY_POINT, 0xFFFF), world_->terrain);
    EXPECT_FLOAT_EQ(hit.distance, 10);
    EXPECT_NEAR(hit.normal.y, 1, 1e-6f);
    EXPECT_EQ(hit.surface, 1);
    EXPECT_EQ(Bodies().size(), zotools::KovoSampleFile().bodies.size());
    EXPECT_EQ(Joints(), 1);
}

TEST_F(LevelPhysics, ASceneWithoutBlocksReportsNoTerrain) {
    EXPECT_EQ(LoadLevel(SceneFile({}, {}, {})), "");
    EXPECT_EQ(world_->terrain, nullptr);
    // Null is not the mark: the hook is called even when there is no terrain, to say so.
    EXPECT_EQ(reported, nullptr);
    EXPECT_TRUE(Bodies().empty());
    // The mark is set again so that the next check can tell a hook that was not called from one
    // called with null.
    reported = Unreported();
    KovoScene::LoadLevelPhysics(world_, nullptr); // a null scene builds nothing
    EXPECT_EQ(reported, Unreported());
}

TEST_F(LevelPhysics, ATerrainOfAnotherVersionStopsTheProgram) {
    const struct {
        int32_t version;
        const char *message;
    } cases[] = {{2, "Terrain Version 2 - Code Version 3 : Re-Convert"},
                 {4, "Terrain Version 4 - Code Version 3 : Update Code"}};
    // An older file asks for the data to be converted again, a newer one for newer code. Both trap
    // once and leave the world without terrain.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_NE(Load(SceneFile(Ground(c.version), {}, {})), nullptr);
        const kovotest::Report r = Trapped([&] { KovoScene::CreateTerrain(world_, scene_); });
        EXPECT_EQ(r.traps, 1);
        EXPECT_TRUE(Has(r.text, c.message)) << r.text;
        EXPECT_EQ(world_->terrain, nullptr);
        // Clearing the pointer keeps TearDown() from destroying the same scene a second time.
        ZoGScnDestroy(scene_);
        scene_ = nullptr;
    }
}

// Body 0: two primitives and a convex mesh, placed by transforms 0, 1 and
// -1; body 1: one box whose transform index is not applied; body 2: a
// capsule with no special.
zotools::KovoFile Fixture(int32_t version = 9) {
    zotools::KovoFile f;
    f.version = version;
    // Each record is a mass and a special index: mass 4 on special 0, mass 2 on special 5, and
    // mass 1 with -1 for no special.
    f.bodies = {{4, 0}, {2, 5}, {1, -1}};
    // Fields are kind, owner, transform index and size. The owner is matched with a body's special
    // index, not its place in the list: the box with owner 5 goes to body 1, and the capsule with
    // owner -1 to body 2. Kind 1 makes a sphere, 2 a capsule and 3 a box.
    f.primitives = {{1, 0, 0, {0.5f, 0, 0}},
                    {3, 0, 1, {0.5f, 0.25f, 0.5f}},
                    {3, 5, 1, {1, 1, 1}},
                    {2, -1, -1, {0.25f, 1, 0.5f}},
                    {9, 0, -1, {1, 1, 1}}}; // no such kind: nothing
    f.convexes = zotools::KovoSampleFile().convexes;
    f.convexes[0].owner = 0;
    // Two entries make 0 and 1 the valid indices. An index of -1 means no transform, while 2 and
    // -2 are refused by the bad-block test.
    f.transforms = {zotools::KovoTranslation(0, 1, 0), zotools::KovoTranslation(2, 0, 0)};
    // The last two fields are places in the body list, unlike a primitive's owner. With three
    // bodies the highest is 2. Of these six records the first, third and fourth become joints.
    f.joints = {{1, {0, 1, 2}, {}, 0, 1},         // two bodies
                {1, {0, 0, 0}, {}, 0, -1},        // one missing: none
                {2, {1, 2, 3}, {}, 1, -1},        // to the world
                {3, {0, 0, 0}, {0, 1, 0}, 0, 2},  // hinge
                {3, {0, 0, 0}, {0, 1, 0}, -1, 2}, // hinge missing a body: none
                {7, {0, 0, 0}, {}, 0, 1}};        // no such kind
    zotools::KovoFileMesh floor;
    // A fifth corner below gives the slab the thickness a broad-phase box needs.
    floor.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, -1, 0}};
    floor.indices = {0, 1, 2, 0, 2, 3}; // facing up
    // Special 1 is "Lift" and special 2 is "Gate" in LinkSpecials(). The mesh with -1 gets no
    // link, so three meshes give two links.
    floor.specialIndex = 1;
    zotools::KovoFileMesh unlinked = floor;
    unlinked.specialIndex = -1;
    zotools::KovoFileMesh second = floor;
    second.specialIndex = 2;
    f.meshes = {floor, unlinked, second};
    return f;
}

TEST_F(LevelPhysics, AVersion9BlockBuildsItsBodiesCompoundsAndJoints) {
    const std::string out =
        LoadLevel(SceneFile(Ground(), zotools::WriteKovoFile(Fixture()),
                            {{"Crate"}, {"a"}, {"b"}, {"c"}, {"d"}, {"Lid", 3, 4, 5}}));
    EXPECT_TRUE(Has(out, "Loaded Rigid Body (Crate)")) << out;
    EXPECT_TRUE(Has(out, "Loaded Rigid Body (Lid)")) << out;
    ASSERT_EQ(Bodies().size(), 3u);
    RigidBody *compoundBody = BodyOf(GEOM_COMPOUND);
    ASSERT_NE(compoundBody, nullptr);
    auto *compound = static_cast<CompoundGeom *>(compoundBody->geom);
    // Sphere, box and convex mesh; the primitive of kind 9 has the same owner but adds no child.
    // The primitives come first in record order, then the convex mesh.
    ASSERT_EQ(compound->GetChildCount(), 3);
    EXPECT_EQ(compound->GetChild(0)->type, GEOM_SPHERE);
    EXPECT_EQ(compound->GetChild(1)->type, GEOM_BOX);
    EXPECT_EQ(compound->GetChild(2)->type, GEOM_CONVEXMESH);
    // Row 3 holds the translation: transform 0 lifts the sphere by 1 and transform 1 shifts the
    // box by 2 along x, while the convex mesh, with index -1, stays at 0.
    EXPECT_EQ(compound->locals[0].m[3][1], 1);
    EXPECT_EQ(compound->locals[1].m[3][0], 2);
    EXPECT_EQ(compound->locals[2].m[3][0], 0);
    EXPECT_EQ(static_cast<ConvexMesh *>(compound->GetChild(2))->polygonCount, 4);
    ASSERT_NE(compoundBody->mass, nullptr);
    EXPECT_FLOAT_EQ(compoundBody->mass->GetMass(), 4);
    // The lone box stays at its special's place, not moved by its index.
    RigidBody *lid = nullptr;
    for (RigidBody *b : Bodies())
        if (b->geom && b->geom->type == GEOM_BOX)
            lid = b;
    ASSERT_NE(lid, nullptr);
    // With transform 1 applied, x would be 5 instead of the special's own 3.
    EXPECT_EQ(lid->transform.m[3][0], 3);
    EXPECT_EQ(lid->transform.m[3][2], 5);
    EXPECT_FLOAT_EQ(static_cast<BoxGeom *>(lid->geom)->halfExtents.x, 1);
    RigidBody *loose = BodyOf(GEOM_CAPSULE);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->controller, nullptr);
    // r = the larger of x and z, core length 2 (y - r).
    auto *capsule = static_cast<CapsuleGeom *>(loose->geom);
    // The size in the file is (0.25, 1, 0.5). The radius is the larger of 0.25 and 0.5, so 0.5;
    // the core length is 2 * (1 - 0.5) = 1, and half of that is 0.5.
    EXPECT_FLOAT_EQ(capsule->GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(capsule->GetHalfLength(), 0.5f);
    EXPECT_EQ(Joints(), 3);
    int hinges = 0;
    for (Island *i = world_->islands; i; i = i->next)
        for (Joint *j = i->joints; j; j = j->next)
            hinges += dynamic_cast<HingeJoint *>(j) != nullptr;
    EXPECT_EQ(hinges, 1);
}

TEST_F(LevelPhysics, AVersion8BlockBuildsNoBodiesOrJoints) {
    // The empty text shows that the older block is passed over quietly and not refused.
    EXPECT_EQ(LoadLevel(SceneFile(Ground(), zotools::WriteKovoFile(Fixture(8)), {{"Crate"}})), "");
    EXPECT_NE(world_->terrain, nullptr);
    EXPECT_TRUE(Bodies().empty());
    EXPECT_EQ(Joints(), 0);
    int links = 0;
    for (MeshBodyLink *l = world_->meshLinks; l; l = l->next)
        ++links;
    // Mesh links are still made for version 8, and even though the scene has just one special
    // while the meshes name specials 1 and 2.
    EXPECT_EQ(links, 2);
}

TEST_F(LevelPhysics, ABadBlockIsRefusedWithAMessage) {
    const struct {
        const char *name;
        void (*spoil)(zotools::KovoFile *);
        const char *message;
    } cases[] = {
        {"too many bodies", [](zotools::KovoFile *f) { f->bodies.resize(1001); },
         "more than 1000 bodies"},
        {"joint past the bodies", [](zotools::KovoFile *f) { f->joints[0].bodyB = 3; },
         "joint body index past the bodies"},
        {"transform past the table", [](zotools::KovoFile *f) { f->primitives[1].transform = 2; },
         "primitive transform index outside the block"},
        {"negative transform", [](zotools::KovoFile *f) { f->primitives[1].transform = -2; },
         "primitive transform index outside the block"},
        {"21 shapes",
         [](zotools::KovoFile *f) {
             // Growing from 5 records to 24 appends 19 spheres owned by special 0. With that
             // body's own sphere and box this makes 21, one over the limit, before the convex mesh
             // is counted.
             f->primitives.resize(24, {1, 0, -1, {1, 0, 0}});
         },
         "more than 20 shapes on one body"},
        {"polygon past the index list",
         [](zotools::KovoFile *f) {
             // A polygon is a corner count and its first place in the index list. Three corners
             // from 10 need entries 10, 11 and 12, which runs past the end of the list.
             f->convexes[0].polygons[3] = {3, 10};
         },
         "convex-mesh arrays, polygons or indices outside the block"},
        {"polygon of two corners", [](zotools::KovoFile *f) { f->convexes[0].polygons[0][0] = 2; },
         "convex-mesh arrays, polygons or indices outside the block"},
        {"convex index past its vertices",
         [](zotools::KovoFile *f) { f->convexes[0].indices[5] = 4; },
         "convex-mesh arrays, polygons or indices outside the block"},
        {"more shapes than colliders",
         [](zotools::KovoFile *f) {
             // The 57 added bodies all name special 0, so its sphere, box and convex mesh count
             // again for each of them. Sixty bodies are far below the limit of 1000, but their
             // shapes are more than the world can take.
             f->bodies.resize(60, {1, 0});
         },
         "more shapes than the world has room for"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils its own copy of the fixture, so one message cannot come from the damage
        // done by another case.
        zotools::KovoFile f = Fixture();
        c.spoil(&f);
        const std::string out = LoadLevel(SceneFile(Ground(), zotools::WriteKovoFile(f), {}));
        EXPECT_TRUE(Has(out, std::string("Physics block refused: ") + c.message)) << out;
        EXPECT_TRUE(Bodies().empty());
        EXPECT_EQ(Joints(), 0);
        EXPECT_NE(world_->terrain, nullptr); // the terrain still loads
        ZoGScnDestroy(scene_);
        scene_ = nullptr;
        // A new world for the next case; in the old one the terrain is already set, and the
        // terrain check would pass without a load.
        world_ = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
    }
}

TEST_F(LevelPhysics, CountsAndArraysMustLieInsideTheImage) {
    const Bytes image = zotools::WriteKovoFile(Fixture());
    // Placed as a scene file's chunk contents are: 8 past a 16-byte boundary.
    std::vector<VuVec> store(image.size() / 16 + 2);
    // The phase shifts the image by 8 bytes, which the spare vectors leave room for: an image of
    // 100 bytes gets 6 + 2 vectors, or 128 bytes, and needs 108.
    uint8_t *at = reinterpret_cast<uint8_t *>(store.data()) + zotools::KOVOFILE_VECTOR_PHASE;
    // Relocation works in place on the shared store, so the raw bytes are copied in afresh every
    // time. A call overwrites the block the previous one returned.
    const auto relocate = [&](const Bytes &bytes) {
        std::memcpy(at, bytes.data(), bytes.size());
        return static_cast<KovoPhysicsBlock *>(ZoRelocateImage(at, int(bytes.size())));
    };
    // These counts are changed in the raw image, before relocation. The negative count and the
    // largest 32-bit value are there because a plain comparison, or a count multiplied by a record
    // size in 32 bits, could let them through.
    const struct {
        const char *name;
        size_t field;
        int32_t value;
        const char *message;
    } cases[] = {
        {"bodies", 4, 400, "body records outside the block"},
        {"joints", 12, 300, "joint records outside the block"},
        {"negative joints", 12, -1, "joint records outside the block"},
        {"primitives", 20, 0x7FFFFFFF, "primitive records outside the block"},
        {"convexes", 36, 200, "convex-mesh records outside the block"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes copy = image;
        // Field offsets count from the start of the block, which lies 4 bytes into the image: the
        // body count at 4 is written at byte 8.
        std::memcpy(&copy[4 + c.field], &c.value, 4);
        KovoPhysicsBlock *b = relocate(copy);
        ASSERT_NE(b, nullptr);
        const kovotest::Report r =
            Trapped([&] { EXPECT_EQ(KovoPhysicsCheck(b, KovoImageEnd(b), 100), 0); });
        EXPECT_TRUE(Has(r.text, c.message)) << r.text;
    }
    // Arrays the records point at, cut by their counts.
    const struct {
        const char *name;
        void (*spoil)(KovoPhysicsBlock *);
        const char *message;
    } records[] = {
        {"mesh triangles", [](KovoPhysicsBlock *b) { b->meshLinks[0].triangleCount = 5000; },
         "mesh-link arrays outside the block"},
        {"mesh links", [](KovoPhysicsBlock *b) { b->meshLinkCount = 50; },
         "mesh-link records outside the block"},
        {"convex vertices", [](KovoPhysicsBlock *b) { b->convexes[0].vertexCount = 900; },
         "convex-mesh arrays, polygons or indices outside the block"},
        {"convex polygons", [](KovoPhysicsBlock *b) { b->convexes[0].polygonCount = 900; },
         "convex-mesh arrays, polygons or indices outside the block"},
    };
    for (const auto &c : records) {
        SCOPED_TRACE(c.name);
        KovoPhysicsBlock *b = relocate(image);
        ASSERT_NE(b, nullptr);
        // These counts sit in records reached through pointers, so they are spoiled after
        // relocation, when the pointers can be followed.
        c.spoil(b);
        const kovotest::Report r =
            Trapped([&] { EXPECT_EQ(KovoPhysicsCheck(b, KovoImageEnd(b), 100), 0); });
        EXPECT_TRUE(Has(r.text, c.message)) << r.text;
    }
    // Relocated once more, since the last case left its damage in the store. The untouched block
    // has to pass, or the refusals above would prove nothing.
    KovoPhysicsBlock *good = relocate(image);
    EXPECT_EQ(KovoPhysicsCheck(good, KovoImageEnd(good), 100), 1);
    // With the end set at the block's own start, not even the header fits. The check returns 0
    // here without a trap.
    EXPECT_EQ(Trapped([&] { EXPECT_EQ(KovoPhysicsCheck(good, good, 100), 0); }).traps, 0);
}

TEST_F(LevelPhysics, KovoSpecialsBecomeBodiesByTheirNames) {
    LoadLevel(SceneFile({}, {},
                        {{"kovo_box_crate", 1, 0, 0, 2},
                         {"Level_KOVO_Hinge_door", 2},
                         {"KOVO_seesaw_1", 3},
                         {"KOVO_SphereMesh_2", 4},
                         {"KOVO_SphereMesh_1", 5},
                         {"KOVO_Sphere_51", 6, 0, 0, 3},
                         {"KOVO_Sphere_9", 7},
                         {"KOVO_Box_hidden", 8, 0, 0, 1, false},
                         {"KOVO_Cone_1", 9}}));
    std::vector<RigidBody *> bodies = Bodies();
    // Nine specials give five bodies: three boxes, an ellipsoid and a sphere. The two SphereMesh
    // names, the invisible box and the cone give none. Letter case does not matter, and "KOVO_"
    // may stand inside a name, as in "Level_KOVO_Hinge_door".
    ASSERT_EQ(bodies.size(), 5u);
    int boxes = 0;
    for (RigidBody *b : bodies) {
        ASSERT_NE(b->controller, nullptr);
        ASSERT_NE(b->mass, nullptr);
        EXPECT_FLOAT_EQ(b->mass->GetMass(), 5);
        const char *name = ZoSpecialGetName(&b->controller->special);
        const std::string n = name;
        const float x = b->transform.m[3][0];
        if (b->geom->type == GEOM_BOX) {
            ++boxes;
            // Half the bounding box times the special's scale.
            const float s = n == "kovo_box_crate" ? 2.0f : 1.0f;
            // The object reaches from -2 to 2 on y, so half its height is 2; the crate, scaled by
            // 2, gets 4, and the other two boxes keep 2.
            EXPECT_FLOAT_EQ(static_cast<BoxGeom *>(b->geom)->halfExtents.y, 2 * s) << n;
            EXPECT_FLOAT_EQ(static_cast<BoxGeom *>(b->geom)->halfExtents.x, 1 * s) << n;
        } else if (b->geom->type == GEOM_ELLIPSE) {
            EXPECT_EQ(n, "KOVO_Sphere_51");
            // This special is scaled by 3, so sizing it as the boxes are would give 3 across.
            // Radius 1 shows that the ellipsoid does not take its size that way.
            EXPECT_FLOAT_EQ(static_cast<EllipseGeom *>(b->geom)->radius, 1);
            EXPECT_FLOAT_EQ(static_cast<EllipseGeom *>(b->geom)->verticalScale, 1.5f);
            EXPECT_EQ(ZoSpecialGetVisible(&b->controller->special), 0);
            EXPECT_EQ(x, 6);
        } else {
            EXPECT_EQ(b->geom->type, GEOM_SPHERE);
            EXPECT_EQ(n, "KOVO_Sphere_9");
            EXPECT_FLOAT_EQ(static_cast<SphereGeom *>(b->geom)->radius, 1);
        }
    }
    EXPECT_EQ(boxes, 3);
    ZoHSpecial h;
    // Neither SphereMesh special has a body, but their visibility differs after the load: the one
    // ending in 1 is hidden, the one ending in 2 is still shown.
    ASSERT_EQ(ZoSpecialFind(scene_, &h, "KOVO_SphereMesh_2", 0), 1);
    EXPECT_EQ(ZoSpecialGetVisible(&h), 1);
    ASSERT_EQ(ZoSpecialFind(scene_, &h, "KOVO_SphereMesh_1", 0), 1);
    EXPECT_EQ(ZoSpecialGetVisible(&h), 0);
}

TEST_F(LevelPhysics, TheSingleBodyMakersGiveBodiesOutsideAnyWorld) {
    // The box maker takes its mass last, after the three sizes; the other three makers take it
    // first.
    const struct {
        RigidBody *body;
        int type;
        float mass;
    } cases[] = {{KovoCreateBoxBody(1, 2, 3, 4), GEOM_BOX, 4},
                 {KovoCreateSphereBody(2, 0.5f), GEOM_SPHERE, 2},
                 {KovoCreateCapsuleBody(6, 0.5f, 2), GEOM_CAPSULE, 6},
                 {KovoCreateEllipseBody(3, 0.5f, 2), GEOM_ELLIPSE, 3}};
    for (const auto &c : cases) {
        ASSERT_NE(c.body, nullptr);
        EXPECT_EQ(c.body->geom->type, c.type);
        EXPECT_FLOAT_EQ(c.body->mass->GetMass(), c.mass);
        // The makers do not add the body to a world; that is left to the caller.
        EXPECT_FALSE(c.body->Is(RIGIDBODY_INSCENE));
    }
}

// The capsule body's mass carries the capsule's own inertia for its mass.
TEST_F(LevelPhysics, ACapsuleBodyTakesItsShapesInertia) {
    RigidBody *b = KovoCreateCapsuleBody(6, 0.5f, 2);
    ASSERT_NE(b, nullptr);
    const CapsuleGeom *g = static_cast<const CapsuleGeom *>(b->geom);
    EXPECT_EQ(g->GetRadius(), 0.5f);
    VuMtx want, got;
    // The shape is asked for its inertia at the body's own mass of 6, so the two tensors must
    // agree entry by entry over the 3 by 3 part.
    b->geom->GetInertia(6, &want);
    b->mass->GetInertiaTensor(&got);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(got.m[r][c], want.m[r][c]) << r << c;
    EXPECT_GT(got.m[0][0], got.m[1][1]); // long along Y: harder to turn about X
}

// The order matters: it makes "Lift" special 1 and "Gate" special 2, the indices the fixture's
// meshes name. The floors reach 5 to each side, so at 20 and -20 they are well apart.
std::vector<Special> LinkSpecials() {
    return {{"Crate"}, {"Lift", 20, 0, 0}, {"Gate", -20, 0, 0}};
}

TEST_F(LevelPhysics, AMeshLinkBodyFollowsItsAnimatedSpecial) {
    LoadLevel(SceneFile({}, zotools::WriteKovoFile(Fixture()), LinkSpecials()));
    ASSERT_NE(world_->meshLinks, nullptr);
    // Pushed at the head: the last record's link comes first.
    MeshBodyLink *gate = world_->meshLinks, *lift = gate->next;
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->next, nullptr);
    EXPECT_EQ(lift->body->geom->type, GEOM_MESH);
    EXPECT_EQ(lift->body->transform.m[3][0], 20);
    EXPECT_FALSE(lift->body->Is(RIGIDBODY_INSCENE)); // not until its special switches it on
    ZoHSpecial h;
    ASSERT_EQ(ZoSpecialFind(scene_, &h, "Lift", 0), 1);
    // The user flag is the switch, but the body enters the world at the next UpdateMeshLinks(),
    // not when the flag is set. The gate's flag stays clear, so its body stays out.
    ZoSpecialSetUserFlag(&h, 1);
    world_->UpdateMeshLinks();
    EXPECT_TRUE(lift->body->Is(RIGIDBODY_INSCENE));
    EXPECT_FALSE(gate->body->Is(RIGIDBODY_INSCENE));
    VuMtx m = kovotest::At(20, 3, 1);
    // Moving the special does not move the body by itself; the update that follows copies the new
    // place over.
    ZoSpecialSetMatrix(&h, &m);
    world_->UpdateMeshLinks();
    EXPECT_EQ(lift->body->transform.m[3][1], 3);
    EXPECT_EQ(lift->body->transform.m[3][2], 1);
    KovoHit hit{};
    EXPECT_EQ(world_->RayCast(Down(20, 10, 1), hit, KOVORAY_POINT, 0xFFFF), lift->body->geom);
    // From height 10 down to the floor, now lifted to 3, is 7. The cast therefore sees the moved
    // body and not its old place.
    EXPECT_FLOAT_EQ(hit.distance, 7);
}

TEST_F(LevelPhysics, MeshLinksSwitchedOffTogetherLeaveOnePerFrame) {
    LoadLevel(SceneFile({}, zotools::WriteKovoFile(Fixture()), LinkSpecials()));
    ZoHSpecial lift, gate;
    ASSERT_EQ(ZoSpecialFind(scene_, &lift, "Lift", 0), 1);
    ASSERT_EQ(ZoSpecialFind(scene_, &gate, "Gate", 0), 1);
    ZoSpecialSetUserFlag(&lift, 1);
    ZoSpecialSetUserFlag(&gate, 1);
    world_->UpdateMeshLinks();
    const auto inScene = [&] {
        int n = 0;
        for (MeshBodyLink *l = world_->meshLinks; l; l = l->next)
            n += l->body->Is(RIGIDBODY_INSCENE);
        return n;
    };
    // Taken while both link bodies are in the world, so the count after the next update can be
    // compared with it.
    const uint32_t bodies = world_->bodyCount;
    EXPECT_EQ(inScene(), 2);
    ZoSpecialSetUserFlag(&lift, 0);
    ZoSpecialSetUserFlag(&gate, 0);
    world_->UpdateMeshLinks();
    // Switching on took both bodies in one update, but switching off removes one per update: 2,
    // then 1, then 0. Code that clears several flags together must expect the others to stay solid
    // for some frames.
    EXPECT_EQ(inScene(), 1);
    EXPECT_EQ(world_->bodyCount, bodies - 1);
    world_->UpdateMeshLinks();
    EXPECT_EQ(inScene(), 0);
}

TEST_F(LevelPhysics, AnEllipsoidStartingInsideAMeshBodyReportsThePenetration) {
    LoadLevel(SceneFile({}, zotools::WriteKovoFile(Fixture()), LinkSpecials()));
    ZoHSpecial h;
    ASSERT_EQ(ZoSpecialFind(scene_, &h, "Lift", 0), 1);
    ZoSpecialSetUserFlag(&h, 1);
    world_->UpdateMeshLinks();
    // Runs with the broad phase on and then off; both paths have to report the same penetration.
    for (uint32_t broad : {1u, 0u}) {
        SCOPED_TRACE(broad);
        world_->SetUseBroadPhase(broad);
        KovoRay ray = kovotest::Ray({20, 0.3f, 0, 1}, {0, -1, 0, 0}, 1, 0.5f);
        // A height scale of 1 makes the ellipsoid a sphere of radius 0.5. Its centre is at height
        // 0.3 and its lowest point at -0.2, so it is 0.2 deep in a floor whose top is at 0.
        ray.heightScale = 1;
        KovoHit hit{};
        Geom *got = world_->EllipseCastEx(ray, hit, KOVORAY_TRACK_NEAREST, 0xFFFF);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->type, GEOM_MESH);
        EXPECT_EQ(hit.inside, 1u);
        EXPECT_EQ(hit.touching, 0u);
        EXPECT_NEAR(hit.depth, 0.2f, 1e-5f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
        EXPECT_NEAR(hit.point.y, 0, 1e-5f);
        EXPECT_EQ(hit.distance, 0);
        // Without the option a start inside is no penetration report.
        KovoRay plain = kovotest::Ray({20, 0.3f, 0, 1}, {0, -1, 0, 0}, 1, 0.5f);
        plain.heightScale = 1;
        KovoHit other{};
        // The geometry returned is left unchecked, because the point here is just that the inside
        // flag stays clear without the option.
        world_->EllipseCastEx(plain, other, 0, 0xFFFF);
        EXPECT_EQ(other.inside, 0u);
    }
}

} // namespace
