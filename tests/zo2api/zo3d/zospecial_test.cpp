#include <gtest/gtest.h>

#include "zospecial.h"

#include <cstring>

#include "fatal_trap.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomtl.h"

namespace {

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
    r.inst.external = &external;
    EXPECT_EQ(ZoSpecialGetMatrix(&r.handle), &external);
    r.rec.instance = nullptr;
    EXPECT_EQ(ZoSpecialGetMatrix(&r.handle), nullptr);
}

TEST(Special, EmptyHandlesAnswerNothing) {
    Records r;
    ZoSpecialClear(&r.handle);
    EXPECT_EQ(r.handle.scene, nullptr);
    const ZoHSpecial *handles[] = {nullptr, &r.handle};
    for (const ZoHSpecial *h : handles) {
        EXPECT_EQ(ZoSpecialExists(h), 0);
        EXPECT_EQ(ZoSpecialGetRecord(h), nullptr);
        EXPECT_EQ(ZoSpecialGetName(h), nullptr);
        EXPECT_EQ(ZoSpecialGetMatrix(h), nullptr);
        EXPECT_EQ(ZoSpecialGetUserFlag(h), 0u);
    }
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
    const char *names[5] = {"Door_A", "door_b", "Lamp", "DOOR_averyveryverylongsuffix_x",
                            "trapdoor"};
    void SetUp() override {
        for (int i = 0; i < 5; i++) {
            instances[i].name = names[i];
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
    EXPECT_EQ(ZoSpecialFind(&scene, &h, "OnlyStatic", 1), 0);
    EXPECT_EQ(ZoSpecialExists(&h), 0);
    ASSERT_EQ(ZoSpecialGetFirst(&scene, &h, 0), 1);
    EXPECT_EQ(h.special, &statics[0]);
    EXPECT_EQ(ZoSpecialFind(nullptr, &h, "Lamp", 0), 0);
}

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
    std::memset(m, 0x55, sizeof m);
    ASSERT_EQ(ZoSpecialFindMultiWild(&scene, h, m, "door_*", 5, 0), 3);
    EXPECT_STREQ(m[0].text, "A");
    EXPECT_STREQ(m[1].text, "b");
    EXPECT_EQ(std::strlen(m[2].text), 19u); // cut to the record
    EXPECT_EQ(std::memcmp(m[2].text, "averyveryverylongsu", 19), 0);
    EXPECT_EQ(uint8_t(m[3].text[0]), 0x55); // untouched past the matches
    EXPECT_EQ(h[2].instance, &instances[3]);
    EXPECT_EQ(ZoSpecialFindMultiWild(&scene, nullptr, nullptr, "*door", 5, 0), 1);
}

TEST_F(DisplaySpecials, VisibilitySetsDrawBitAndUserFlagTogether) {
    ZoHSpecial h;
    ASSERT_EQ(ZoSpecialFind(&scene, &h, "door_b", 0), 1);
    uint8_t objectFlags[5] = {};
    display.objectFlags = objectFlags;
    display.flags = ZODS_BAKED;
    ZoSpecialSetVisible(&h, 1);
    EXPECT_EQ(instances[1].flags, 0x202u);
    EXPECT_EQ(ZoSpecialGetVisible(&h), 1);
    EXPECT_EQ(ZoSpecialGetUserFlag(&h), 0x200u);
    EXPECT_EQ(objectFlags[1], 1);
    ZoSpecialSetVisible(&h, 0);
    EXPECT_EQ(instances[1].flags, 0u);
    EXPECT_EQ(objectFlags[1], 0);
    instances[1].external = 0xFFFFFFFFu;
    EXPECT_EQ(static_cast<void *>(ZoSpecialGetMatrix(&h)), static_cast<void *>(instances[1].drawn));
}

} // namespace

namespace {

struct DrawState : ::testing::Test {
    void TearDown() override { ZoSpecialResetDrawState(); }
};

TEST_F(DrawState, SettersKeepTheFlagsWordAndForcedClipReturnsThePrevious) {
    const ZoDlistDrawState *s = ZoSpecialDrawState();
    EXPECT_EQ(s->forcedClip, -1);
    EXPECT_EQ(s->renderValue, 1.0f);
    EXPECT_EQ(ZoSpecialForceClipResult(1, 2), -1);
    EXPECT_EQ(ZoSpecialForceClipResult(1, 2), 2);
    EXPECT_EQ(ZoSpecialForceClipResult(0, 7), 2);
    EXPECT_EQ(s->forcedClip, -1);
    alignas(16) static ZoMtl mtl;
    ZoMtl *table[2] = {};
    int param = 0;
    EXPECT_EQ(ZoSpecialSetOverrideMtl(&mtl), ZOSPECIAL_DS_OVERRIDE_MTL);
    EXPECT_EQ(ZoSpecialSetReplaceTable(&param, table), 12u);
    EXPECT_EQ(ZoSpecialSetRenderParam(&param, 0.5f), 13u);
    EXPECT_EQ(s->renderValue, 0.5f);
    EXPECT_EQ(ZoSpecialSetReplaceTable(nullptr, table), 9u);
    EXPECT_EQ(s->replaceTable, nullptr);
    EXPECT_EQ(ZoSpecialSetOverrideMtl(nullptr), ZOSPECIAL_DS_RENDER_PARAM);
    EXPECT_EQ(ZoSpecialSetRenderParam(nullptr, 0.0f), 0u);
}

TEST_F(DrawState, SubstitutionAppliesTheOverrideThenTheTableSkippingNullEntries) {
    alignas(16) static ZoMtl own, over, spare;
    own = over = spare = {};
    ZoMtl *table[4] = {nullptr, &spare, nullptr, &spare};
    EXPECT_EQ(ZoSpecialSubstMtl(&own), &own);
    ZoSpecialSetReplaceTable(table, table);
    own.replaceIndex = 2; // a null entry leaves the material
    EXPECT_EQ(ZoSpecialSubstMtl(&own), &own);
    own.replaceIndex = 3;
    EXPECT_EQ(ZoSpecialSubstMtl(&own), &spare);
    ZoSpecialSetOverrideMtl(&over); // the override is replaced too
    EXPECT_EQ(ZoSpecialSubstMtl(&own), &over);
    over.replaceIndex = 1;
    EXPECT_EQ(ZoSpecialSubstMtl(nullptr), &spare);
}

TEST_F(DrawState, VertexStatesAreCarvedAlignedAndCheckedOnEveryStore) {
    alignas(16) uint8_t buffer[96];
    std::memset(buffer, 0xEE, sizeof buffer);
    uint8_t *cursor = buffer + 1;
    ZoVertexStates *v = ZoVertexStatesCreate(17, &cursor);
    EXPECT_EQ(v->groups, 17);
    EXPECT_EQ(v->quadwords, 2);
    EXPECT_EQ(uintptr_t(v->states) % 16, 0u);
    EXPECT_EQ(cursor, v->states + 32);
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(v->states[i], 0);
    ZoVertexStatesSetGroupState(v, 16, 9);
    EXPECT_EQ(v->states[16], 9);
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
    EXPECT_EQ(v->states[17], 0); // nothing stored past the groups
}

} // namespace
