/*
 * Checks handles that name either a static record of a scene or an instance of its display scene,
 * from lookup and accessors through visibility, bounds and drawing. Both kinds go through the same
 * calls, so each fixture wires up one kind of scene by hand and the tests compare results with the
 * addresses and fields it set. A handle pairs a scene with a special or an instance, and a lookup
 * that finds nothing leaves it empty. The draw state is shared by the whole process, so its tests
 * put it back afterwards. Fatal errors are trapped and counted, which lets a test go on past them.
 */
#include <gtest/gtest.h>

#include "zospecial.h"

#include <cmath>
#include <cstring>

#include "fatal_trap.h"
#include "zodlist.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"

namespace {

// The handle's scene is only the address of an int, so use this type with calls that test the
// scene pointer but do not read its fields. The handle and record also point at the object's own
// members, so a copy would still refer to the first object.
struct Records {
    Records() {
        inst = {};
        inst.matrix = ZoMtxIdentityConst;
        inst.matrix.m[3][0] = 4;
        rec = {};
        rec.instance = &inst;
        rec.name = "Door_1";
        rec.flags = ZOSPECIAL_USER_FLAG;
        handle = {reinterpret_cast<ZoGScn *>(&scene), &rec, nullptr};
    }
    ZoSpecialInstRec inst;
    ZoSpecialRec rec;
    ZoHSpecial handle;
    int scene = 0;
};

TEST(Special, StaticRecordAccessors) {
    Records r;
    EXPECT_EQ(ZoSpecialExists(&r.handle), 1);
    EXPECT_EQ(ZoSpecialGetRecord(&r.handle), &r.rec);
    EXPECT_STREQ(ZoSpecialGetName(&r.handle), "Door_1");
    EXPECT_EQ(ZoSpecialGetMatrix(&r.handle), &r.inst.matrix);
    EXPECT_EQ(ZoSpecialGetUserFlag(&r.handle), ZOSPECIAL_USER_FLAG); // 0x200, not 1
    alignas(16) VuMtx external = ZoMtxIdentityConst;
    // An external matrix wins over the one held in the instance record, and the getter returns its
    // address, not a copy.
    r.inst.external = &external;
    EXPECT_EQ(ZoSpecialGetMatrix(&r.handle), &external);
    r.rec.instance = nullptr;
    EXPECT_EQ(ZoSpecialGetMatrix(&r.handle), nullptr);
}

TEST(Special, EmptyHandlesAnswerNothing) {
    Records r;
    ZoSpecialClear(&r.handle);
    EXPECT_EQ(r.handle.scene, nullptr);
    // A null handle and a cleared one must give the same answers, so callers need no test of their
    // own before asking.
    const ZoHSpecial *handles[] = {nullptr, &r.handle};
    for (const ZoHSpecial *h : handles) {
        EXPECT_EQ(ZoSpecialExists(h), 0);
        EXPECT_EQ(ZoSpecialGetRecord(h), nullptr);
        EXPECT_EQ(ZoSpecialGetName(h), nullptr);
        EXPECT_EQ(ZoSpecialGetMatrix(h), nullptr);
        EXPECT_EQ(ZoSpecialGetUserFlag(h), 0u);
    }
    // The record here still has a matrix and the flag 0x200, yet without a scene neither is
    // reported.
    ZoHSpecial sceneless = {nullptr, &r.rec, nullptr};
    EXPECT_EQ(ZoSpecialGetMatrix(&sceneless), nullptr);
    EXPECT_EQ(ZoSpecialGetUserFlag(&sceneless), 0u);
}

} // namespace

namespace {

// A scene whose display scene holds five instances, and one static special.
struct DisplaySpecials : ::testing::Test {
    ZoGScn scene{};
    ZoDisplayScene display{};
    ZoDisplayInstance instances[5]{};
    ZoSpecialRec statics[1]{};
    // Mixed case tests case folding, "trapdoor" has the word at its end, and the fourth name is
    // too long for a match record.
    const char *names[5] = {"Door_A", "door_b", "Lamp", "DOOR_averyveryverylongsuffix_x",
                            "trapdoor"};
    void SetUp() override {
        for (int i = 0; i < 5; i++) {
            instances[i].name = names[i];
            // Ties instance i to entry i of the per-object tables that the visibility and bounds
            // tests attach.
            instances[i].object = i;
        }
        display.instances = instances;
        display.instanceCount = 5;
        statics[0].name = "OnlyStatic";
        scene.specials = statics;
        scene.specialCount = 1;
        scene.displayScene = &display;
    }
};

TEST_F(DisplaySpecials, FindByNameSearchesOnlyTheDisplayInstances) {
    ZoHSpecial h;
    ASSERT_EQ(ZoSpecialFind(&scene, &h, "LAMP", 0), 1);
    EXPECT_EQ(h.instance, &instances[2]);
    EXPECT_STREQ(ZoSpecialGetName(&h), "Lamp");
    // The static record is in the scene but this search passes it by. The failure also empties the
    // handle, which named Lamp until now.
    EXPECT_EQ(ZoSpecialFind(&scene, &h, "OnlyStatic", 1), 0);
    EXPECT_EQ(ZoSpecialExists(&h), 0);
    // Unlike the search by name, this call does reach the static records, even with a display
    // scene attached.
    ASSERT_EQ(ZoSpecialGetFirst(&scene, &h, 0), 1);
    EXPECT_EQ(h.special, &statics[0]);
    EXPECT_EQ(ZoSpecialFind(nullptr, &h, "Lamp", 0), 0);
}

// Four names contain "door", at 0, 1, 3 and 4. Lamp is skipped without using up a place, so the
// third result is instance 3, and a limit of 5 returns the true count of 4.
TEST_F(DisplaySpecials, SubstringSearchStopsAtMax) {
    ZoHSpecial h[5];
    EXPECT_EQ(ZoSpecialFindMulti(&scene, h, "door", 3, 0), 3);
    EXPECT_EQ(h[2].instance, &instances[3]);
    EXPECT_EQ(ZoSpecialFindMulti(&scene, h, "door", 5, 0), 4);
    EXPECT_EQ(h[3].instance, &instances[4]);
    EXPECT_EQ(ZoSpecialFindMulti(nullptr, h, "door", 5, 0), 0);
}

TEST_F(DisplaySpecials, WildcardFillsMatchRecordsWithinTheirTwentyBytes) {
    ZoHSpecial h[5];
    ZoSpecialMatch m[5];
    // A known fill shows which records the search writes.
    std::memset(m, 0x55, sizeof m);
    // Each record receives the text that the star stood for, in the case of the instance's name:
    // Door_A gives "A" and door_b gives "b".
    ASSERT_EQ(ZoSpecialFindMultiWild(&scene, h, m, "door_*", 5, 0), 3);
    EXPECT_STREQ(m[0].text, "A");
    EXPECT_STREQ(m[1].text, "b");
    EXPECT_EQ(std::strlen(m[2].text), 19u); // cut to the record
    // The full suffix has 25 characters; 19 are kept so that the terminator fits in the twentieth
    // byte.
    EXPECT_EQ(std::memcmp(m[2].text, "averyveryverylongsu", 19), 0);
    EXPECT_EQ(uint8_t(m[3].text[0]), 0x55); // untouched past the matches
    EXPECT_EQ(h[2].instance, &instances[3]);
    // Both output arrays may be null when only the count is wanted. The pattern must match the
    // whole name, so "*door" takes trapdoor but not Door_A.
    EXPECT_EQ(ZoSpecialFindMultiWild(&scene, nullptr, nullptr, "*door", 5, 0), 1);
}

TEST_F(DisplaySpecials, VisibilitySetsDrawBitAndUserFlagTogether) {
    ZoHSpecial h;
    ASSERT_EQ(ZoSpecialFind(&scene, &h, "door_b", 0), 1);
    uint8_t objectFlags[5] = {};
    display.objectFlags = objectFlags;
    display.flags = ZODS_BAKED;
    ZoSpecialSetVisible(&h, 1);
    // 0x202 is the user flag 0x200 plus the draw bit 0x002; hiding the instance clears both.
    EXPECT_EQ(instances[1].flags, 0x202u);
    EXPECT_EQ(ZoSpecialGetVisible(&h), 1);
    EXPECT_EQ(ZoSpecialGetUserFlag(&h), 0x200u);
    // The display scene keeps its own flag per object, which must follow the instance's bits in
    // both directions.
    EXPECT_EQ(objectFlags[1], 1);
    ZoSpecialSetVisible(&h, 0);
    EXPECT_EQ(instances[1].flags, 0u);
    EXPECT_EQ(objectFlags[1], 0);
    // All ones in this field means no external matrix, so the getter falls back to the instance's
    // own drawn matrix.
    instances[1].external = 0xFFFFFFFFu;
    EXPECT_EQ(static_cast<void *>(ZoSpecialGetMatrix(&h)), static_cast<void *>(instances[1].drawn));
}

} // namespace

namespace {

struct DrawState : ::testing::Test {
    // The state outlives a test, so a material or table left set here would reach the tests that
    // follow.
    void TearDown() override { ZoSpecialResetDrawState(); }
};

TEST_F(DrawState, SettersKeepTheFlagsWordAndForcedClipReturnsThePrevious) {
    const ZoDlistDrawState *s = ZoSpecialDrawState();
    EXPECT_EQ(s->forcedClip, -1);
    EXPECT_EQ(s->renderValue, 1.0f);
    // Each call returns the value in force before it: -1 at first, then the 2 just stored. A first
    // argument of 0 switches forcing off, so the 7 is ignored and -1 is stored.
    EXPECT_EQ(ZoSpecialForceClipResult(1, 2), -1);
    EXPECT_EQ(ZoSpecialForceClipResult(1, 2), 2);
    EXPECT_EQ(ZoSpecialForceClipResult(0, 7), 2);
    EXPECT_EQ(s->forcedClip, -1);
    alignas(16) static ZoMtl mtl;
    ZoMtl *table[2] = {};
    int param = 0;
    // Each setter returns the whole flags word. The override adds 8, the table 4 and the render
    // parameter 1, making 13; a null first argument takes away only that setter's bit, so 13 falls
    // to 9, then 1, then 0.
    EXPECT_EQ(ZoSpecialSetOverrideMtl(&mtl), ZOSPECIAL_DS_OVERRIDE_MTL);
    EXPECT_EQ(ZoSpecialSetReplaceTable(&param, table), 12u);
    EXPECT_EQ(ZoSpecialSetRenderParam(&param, 0.5f), 13u);
    EXPECT_EQ(s->renderValue, 0.5f);
    // The null first argument decides: the table passed with it is not kept.
    EXPECT_EQ(ZoSpecialSetReplaceTable(nullptr, table), 9u);
    EXPECT_EQ(s->replaceTable, nullptr);
    EXPECT_EQ(ZoSpecialSetOverrideMtl(nullptr), ZOSPECIAL_DS_RENDER_PARAM);
    EXPECT_EQ(ZoSpecialSetRenderParam(nullptr, 0.0f), 0u);
}

TEST_F(DrawState, SubstitutionAppliesTheOverrideThenTheTableSkippingNullEntries) {
    alignas(16) static ZoMtl own, over, spare;
    own = over = spare = {};
    // Null entries at 0 and 2 let a material's index point at an entry that replaces nothing.
    ZoMtl *table[4] = {nullptr, &spare, nullptr, &spare};
    EXPECT_EQ(ZoSpecialSubstMtl(&own), &own);
    ZoSpecialSetReplaceTable(table, table);
    own.replaceIndex = 2; // a null entry leaves the material
    EXPECT_EQ(ZoSpecialSubstMtl(&own), &own);
    own.replaceIndex = 3;
    EXPECT_EQ(ZoSpecialSubstMtl(&own), &spare);
    ZoSpecialSetOverrideMtl(&over); // the override is replaced too
    // The override's own index is 0, a null entry, so it comes through unchanged.
    EXPECT_EQ(ZoSpecialSubstMtl(&own), &over);
    over.replaceIndex = 1;
    // With an override set even a null material gets a result: the override stands in first, then
    // its index 1 selects spare.
    EXPECT_EQ(ZoSpecialSubstMtl(nullptr), &spare);
}

TEST_F(DrawState, VertexStatesAreCarvedAlignedAndCheckedOnEveryStore) {
    alignas(16) uint8_t buffer[96];
    std::memset(buffer, 0xEE, sizeof buffer);
    // Starting one byte past an aligned address forces the create call to align by itself.
    uint8_t *cursor = buffer + 1;
    ZoVertexStates *v = ZoVertexStatesCreate(17, &cursor);
    EXPECT_EQ(v->groups, 17);
    // One byte per group, rounded up to whole quadwords: 17 groups take 2 quadwords, or 32 bytes.
    // The cursor is left just past them, ready for the next block, and the padding is zeroed too.
    EXPECT_EQ(v->quadwords, 2);
    EXPECT_EQ(uintptr_t(v->states) % 16, 0u);
    EXPECT_EQ(cursor, v->states + 32);
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(v->states[i], 0);
    ZoVertexStatesSetGroupState(v, 16, 9);
    EXPECT_EQ(v->states[16], 9);
    // One case for null, one for the first group past the end and one for a negative group.
    struct Case {
        ZoVertexStates *states;
        int group;
        const char *text;
    } cases[] = {
        {nullptr, 0, "ZoVertexStatesSetGroupState - Error: The vertex states can not be NULL\n"},
        {v, 17, "ZoVertexStatesSetGroupState - Error: The group is out of range\n"},
        {v, -1, "ZoVertexStatesSetGroupState - Error: The group is out of range\n"},
    };
    for (const Case &c : cases) {
        zotest::ConsoleCapture console;
        zotest::FatalTrap trap;
        ZoVertexStatesSetGroupState(c.states, c.group, 5);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(console.text().find(c.text), std::string::npos) << c.group;
    }
    // Group 17 lies inside the 32 bytes reserved, so the limit is the group count and not the
    // rounded size.
    EXPECT_EQ(v->states[17], 0); // nothing stored past the groups
}

} // namespace

namespace {

// A static special over instance 1 of two, whose object heads a chain of two.
struct StaticScene : ::testing::Test {
    ZoGScn scene{};
    ZoGScnInstance instances[2]{};
    ZoSpecialRec rec{};
    ZoGobj near{}, far{};
    ZoGobj *objects[2] = {&near, &far};
    ZoGeom geoms[3]{};
    alignas(16) ZoMtl mtls[3];
    ZoHSpecial h{&scene, &rec, nullptr};
    // The sphere is set on near, and the box and geometry on far, so each answer shows which
    // object of the chain was read.
    void SetUp() override {
        near.nextObject = &far;
        near.centre[2] = 2;
        near.centreRadius = 3;
        near.centreRadiusSq = 9;
        far.min[0] = -5;
        far.max[0] = 5;
        far.geom = &geoms[0];
        geoms[0].next = &geoms[1];
        geoms[1].next = &geoms[2];
        for (int k = 0; k < 3; k++)
            geoms[k].mtl = &mtls[k];
        instances[1].matrix = ZoMtxIdentityConst;
        instances[1].objectIndex = 0;
        scene.instances = instances;
        scene.instanceCount = 2;
        scene.objects = objects;
        scene.objectCount = 2;
        scene.specials = &rec;
        scene.specialCount = 1;
        // The record sees the scene's instance through a second type, so both layouts must agree
        // on the fields used here.
        rec.instance = reinterpret_cast<ZoSpecialInstRec *>(&instances[1]);
        rec.name = "Crate";
    }
};

TEST_F(StaticScene, HandleOperationsReadTheRecordItsInstanceAndObjectChain) {
    // The index is the instance's place in scene.instances, not the special's place in
    // scene.specials, which would be 0.
    EXPECT_EQ(ZoSpecialGetIndex(&h), 1);
    ZoHSpecial same = h, other{&scene, nullptr, nullptr};
    EXPECT_EQ(ZoSpecialIsSame(&h, &same), 1);
    EXPECT_EQ(ZoSpecialIsSame(&h, &other), 0);
    EXPECT_EQ(ZoSpecialIsSame(&other, &other), 0); // nothing named
    VuMtx base = ZoMtxIdentityConst;
    base.m[3][1] = 6;
    ZoSpecialSetBaseMatrix(&h, &base);
    EXPECT_EQ(ZoSpecialGetPos(&h)[1], 6.0f);
    const float pos[3] = {1, 2, 3};
    // The position goes into the translation row of the instance's matrix, and the getter returns
    // a pointer to that row.
    ZoSpecialSetDrawnPos(&h, pos);
    EXPECT_EQ(instances[1].matrix.m[3][2], 3.0f);
    EXPECT_EQ(ZoSpecialGetDrawnPos(&h), instances[1].matrix.m[3]);
    EXPECT_EQ(ZoSpecialHasMatrixPtr(&h), 0);
    float lo[3], hi[3], c[3], r = 0;
    ZoSpecialGetBoundingBox(&h, lo, hi); // the chain's last object
    EXPECT_EQ(lo[0], -5.0f);
    EXPECT_EQ(hi[0], 5.0f);
    ZoSpecialGetBoundingSphere(&h, c, &r); // its first
    EXPECT_EQ(c[2], 2.0f);
    EXPECT_EQ(r, 3.0f);
    // For this static special the reach is the squared value 9, not the radius 3. A display
    // instance gives a plain distance, so the two must not be compared directly.
    EXPECT_EQ(ZoSpecialGetReach(&h), 9.0f);
    // near has no geometry, so the three counted are those on far's list.
    EXPECT_EQ(ZoSpecialGetGeomCount(&h), 3);
    EXPECT_EQ(ZoSpecialGetGeomMtl(&h, 2), &mtls[2]);
    EXPECT_EQ(ZoSpecialGetGeomMtl(&h, 3), nullptr); // the list is shorter
    ZoSpecialSetUserFlag(&h, 1);
    EXPECT_EQ(rec.flags, ZOSPECIAL_USER_FLAG);
    instances[1].objectIndex = 2; // outside the object table: no object
    EXPECT_EQ(ZoSpecialGetGeomCount(&h), 0);
    EXPECT_EQ(ZoSpecialGetReach(&h), 0.0f);
}

TEST_F(StaticScene, ObjectIsTheTableEntryAtTheInstanceRecordsIndex) {
    EXPECT_EQ(ZoSpecialGetObject(&h), &near);
    EXPECT_EQ(ZoSpecialGetObject(nullptr), nullptr);
    ZoHSpecial sceneless{nullptr, &rec, nullptr};
    EXPECT_EQ(ZoSpecialGetObject(&sceneless), nullptr);
    // The table has two entries, so 2 is the first index past its end; -1 below covers the other
    // side.
    instances[1].objectIndex = 2; // outside the object table
    EXPECT_EQ(ZoSpecialGetObject(&h), nullptr);
    instances[1].objectIndex = -1;
    EXPECT_EQ(ZoSpecialGetObject(&h), nullptr);
    rec.instance = nullptr;
    EXPECT_EQ(ZoSpecialGetObject(&h), nullptr);
}

TEST_F(StaticScene, DrawingOutsideAnOpenSceneIsFatal) {
    // The checks below hold only while no scene is open, so stop at once if an earlier test left
    // one open.
    ASSERT_EQ(ZoRndrInScene(), 0);
    const VuMtx m = ZoMtxIdentityConst;
    zotest::ConsoleCapture console;
    zotest::FatalTrap trap;
    EXPECT_EQ(ZoSpecialDrawAt(&h, &m), 0);
    EXPECT_EQ(ZoSpecialDrawAtLocal(&h, &m), 0);
    ZoSpecialDrawManyAt(&h, 1, &m, 1);
    EXPECT_EQ(trap.count(), 3);
    EXPECT_NE(console.text().find("ZoSpecialDrawAt Called outside begin end scene"),
              std::string::npos);
    EXPECT_EQ(ZoSpecialDrawSkinnedAt(&h, nullptr, &m, nullptr), 0); // no check, no display
    EXPECT_EQ(trap.count(), 3);
}

TEST_F(DisplaySpecials, HandleOperationsOfDisplayInstances) {
    ZoHSpecial h;
    ASSERT_EQ(ZoSpecialFind(&scene, &h, "Lamp", 0), 1);
    EXPECT_EQ(ZoSpecialGetIndex(&h), 2);
    instances[2].external = 0xFFFFFFFFu; // none in every accessor
    EXPECT_EQ(ZoSpecialGetMatrixPtr(&h), nullptr);
    EXPECT_EQ(ZoSpecialHasMatrixPtr(&h), 0);
    EXPECT_EQ(ZoSpecialGetDrawnPos(&h), instances[2].drawn[3]);
    alignas(16) VuMtx external = ZoMtxIdentityConst;
    // The field has 32 bits, so this works only while the address of the matrix fits in them.
    instances[2].external = uint32_t(uintptr_t(&external));
    EXPECT_EQ(ZoSpecialGetMatrixPtr(&h), &external);
    EXPECT_EQ(ZoSpecialGetDrawnPos(&h), external.m[3]);
    instances[2].centre[0] = 3;
    instances[2].centre[1] = 4;
    instances[2].radius = 1;
    // The centre (3, 4, 0) is 5 from the origin, and the radius 1 makes 6.
    EXPECT_EQ(ZoSpecialGetReach(&h), 6.0f); // |centre| + radius
    // Levels [100, 0]: the nearest is level 1; a first distance of 0 means level 0.
    int32_t blocks0[2] = {0, 1}, blocks1[1] = {1}, items[2] = {0, 0};
    // Level 0 lists blocks 0 and 1, level 1 only block 1, so the count shows which level was read.
    // The block number then selects the material, which is why the first geometry of level 1 gives
    // m1.
    ZoDisplayLod lods[2] = {{2, blocks0, items}, {1, blocks1, items}};
    float twoLevels[2] = {100, 0};
    alignas(16) ZoMtl m0, m1;
    ZoMtl *mtls[2] = {&m0, &m1};
    display.materials = mtls;
    display.blockCount = 2;
    instances[2].lods = lods;
    instances[2].lodDistances = twoLevels;
    EXPECT_EQ(ZoSpecialGetGeomCount(&h), 1);
    EXPECT_EQ(ZoSpecialGetGeomMtl(&h, 0), &m1);
    // The distances are read at each call, so the change takes effect without a refresh.
    twoLevels[0] = 0;
    EXPECT_EQ(ZoSpecialGetGeomCount(&h), 2);
    EXPECT_EQ(ZoSpecialGetGeomMtl(&h, 1), &m1);
    EXPECT_EQ(ZoSpecialGetGeomMtl(&h, 2), nullptr);
    // This sets the user flag alone; the draw bit stays clear, unlike with ZoSpecialSetVisible.
    ZoSpecialSetUserFlag(&h, 1);
    EXPECT_EQ(instances[2].flags, ZOSPECIAL_USER_FLAG);
}

// Moving a baked instance moves its object's bounds entry: rotated a quarter
// turn about y, the fast and the exact forms agree; at an eighth turn the
// fast form is the looser box.
TEST_F(DisplaySpecials, SetMatrixRefreshesABakedObjectsBounds) {
    ZoHSpecial h;
    ASSERT_EQ(ZoSpecialFind(&scene, &h, "door_b", 0), 1);
    const float lo[3] = {-1, -2, -3}, hi[3] = {1, 2, 3};
    std::memcpy(instances[1].boxMin, lo, 12);
    std::memcpy(instances[1].boxMax, hi, 12);
    // Eight floats per object, the minimum in 0 to 2 and the maximum in 4 to 6. door_b is object
    // 1, so its entry is bounds[1].
    alignas(16) float bounds[2][8] = {};
    display.objectBounds = bounds[0];
    display.boundsCount = 2;
    display.flags = ZODS_BAKED;
    // The turn maps x to z + 10 and z to -x. The box's z range of -3 to 3 becomes 7 to 13 in x,
    // and its x range becomes -1 to 1 in z.
    VuMtx quarter = ZoMtxIdentityConst;
    quarter.m[0][0] = quarter.m[2][2] = 0;
    quarter.m[0][2] = -1;
    quarter.m[2][0] = 1;
    quarter.m[3][0] = 10;
    ZoSpecialSetMatrix(&h, &quarter);
    const float want[8] = {7, -2, -1, 0, 13, 2, 1, 0};
    for (int k = 0; k < 8; k++)
        EXPECT_FLOAT_EQ(bounds[1][k], want[k]) << k;
    ZoDisplayInstanceUpdateBoundsExact(&h);
    for (int k = 0; k < 8; k++)
        EXPECT_FLOAT_EQ(bounds[1][k], want[k]) << k;
    display.flags |= ZODS_CENTRE_EXTENT; // centre and half extents
    // Half extents 1 in x and 3 in z, each scaled by s, add up to 4s on both axes; y keeps its 2.
    const float s = std::sqrt(0.5f);
    VuMtx eighth = ZoMtxIdentityConst;
    eighth.m[0][0] = eighth.m[2][2] = s;
    eighth.m[0][2] = -s;
    eighth.m[2][0] = s;
    ZoSpecialSetMatrix(&h, &eighth);
    EXPECT_FLOAT_EQ(bounds[1][4], 4 * s);
    EXPECT_FLOAT_EQ(bounds[1][6], 4 * s);
    EXPECT_FLOAT_EQ(bounds[1][5], 2);
    display.boundsCount = 1; // an object outside the table is left alone
    // Zeroed so that a write would show; the entry of object 0 is checked as well, in case the
    // index were clamped.
    bounds[1][4] = 0;
    ZoDisplayInstanceUpdateBounds(&h);
    EXPECT_EQ(bounds[1][4], 0.0f);
    EXPECT_EQ(bounds[0][4], 0.0f);
}

TEST_F(DisplaySpecials, EnumerationIgnoresTheStaticCountWithADisplayScene) {
    // Five and not six: the static record is left out of the count, not added to it.
    EXPECT_EQ(ZoSpecialGetCount(&scene), 5);
    ZoHSpecial h;
    ZoSpecialGetByIndex(&h, &scene, 4);
    EXPECT_EQ(h.instance, &instances[4]);
    EXPECT_EQ(h.special, nullptr);
    // An index equal to the count empties the handle, which named instance 4 until now.
    ZoSpecialGetByIndex(&h, &scene, 5);
    EXPECT_EQ(ZoSpecialExists(&h), 0);
    scene.displayScene = nullptr;
    EXPECT_EQ(ZoSpecialGetCount(&scene), 1);
    ZoSpecialGetByIndex(&h, &scene, 0);
    EXPECT_EQ(h.special, &statics[0]);
    EXPECT_EQ(ZoSpecialGetCount(nullptr), 0);
}

TEST_F(DisplaySpecials, ListDumpNamesStaticsThenDisplayInstances) {
    zotest::ConsoleCapture console;
    ZoSpecialListDump(&scene);
    ZoSpecialListDump(nullptr);
    const std::string &t = console.text();
    // Numbering starts again at 0 for the display instances, so each search text includes the
    // name.
    const size_t a = t.find("Obj 0) <OnlyStatic>"), b = t.find("Obj 0) <Door_A>"),
                 c = t.find("Obj 4) <trapdoor>");
    ASSERT_NE(a, std::string::npos) << t;
    ASSERT_NE(b, std::string::npos) << t;
    EXPECT_LT(a, b);
    EXPECT_NE(c, std::string::npos);
}

} // namespace
