// Particle pages and the emitter table: the particle count of a type, the
// start, stop and clear of a page, duplicates and orphans, and placement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/ptlfile.h"
#include "fatal_trap.h"
#include "mtl_fixture.h"
#include "parfile.h"
#include "ptlfile.h"
#include "zomem.h"
#include "zorndr2d.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::PtlEmitterDesc;
using zotools::PtlTypeDesc;

// Each test writes a PTL file into the host root and reads it back through PtlReadFile, so the
// file writer and the reader are both exercised before the page calls under test run. The debris
// system lives in a pool owned here, and the framework is reset before and after a test so that no
// type, key or emitter carries over.
class PtlList : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        fwtest::ResetFramework();
        // DebrisInitEx takes the free memory as a 32-bit start address, passed by pointer, and an
        // end address. The narrowing cast relies on the pool's address fitting in 32 bits.
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 32, 64);
    }
    // The framework is reset while the pool still exists, because the debris system was handed
    // that memory. The files go too, so a later test cannot read a list it did not write.
    void TearDown() override {
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        std::remove((zotest::HostRoot() + "/LEVEL.PTL").c_str());
        std::remove((zotest::HostRoot() + "/GENERAL.PTL").c_str());
        MtlSystem::TearDown();
    }
    // Returns what PtlReadFile gives: the page number, which the tests expect to be 0 or more. The
    // level list is written together with its emitters, while General writes types alone.
    int Level(const std::vector<PtlTypeDesc> &types, const std::vector<PtlEmitterDesc> &e) {
        const std::vector<uint8_t> b = zotools::WritePtlFile(types, true, e);
        zotest::WriteHostFile("LEVEL.PTL", std::string(b.begin(), b.end()));
        return PtlReadFile("host0:LEVEL.PTL", PTL_LIST_LEVEL, nullptr);
    }
    int General(const std::vector<PtlTypeDesc> &types) {
        const std::vector<uint8_t> b = zotools::WritePtlFile(types, false, {});
        zotest::WriteHostFile("GENERAL.PTL", std::string(b.begin(), b.end()));
        return PtlReadFile("host0:GENERAL.PTL", PTL_LIST_GENERAL, nullptr);
    }
    static PtlTypeDesc Named(const char *name) {
        PtlTypeDesc t;
        t.name = name;
        return t;
    }
    static constexpr int kPool = 1024 * 1024;
    uint8_t *pool_ = nullptr;
};

TEST_F(PtlList, TheParticleCountWalksOneLife) {
    struct Case {
        float life, on, randomOn, off;
        int rate, ghosts, count;
    };
    // With life 2, on 0.5 and off 0.5, two on phases fit, so 1 second at rate 10 gives 10
    // particles, and two ghosts for each make 30. An on time of 2 in a life of 1 counts just the 1
    // second, giving 25. With life 1.2 the on phases are 0.5 and 0.2 seconds, and 0.7 at rate 60
    // gives 42. A zero life, or an on time cancelled by its random part, still yields 1.
    const Case cases[] = {
        {2.0f, 0.5f, 0.0f, 0.5f, 10, 0, 10}, {2.0f, 0.5f, 0.0f, 0.5f, 10, 2, 30},
        {1.0f, 2.0f, 0.0f, 0.0f, 25, 0, 25}, {0.0f, 1.0f, 0.0f, 0.0f, 25, 0, 1},
        {1.2f, 0.5f, 0.0f, 0.5f, 60, 0, 42}, // the last on phase is cut at the life's end
        {1.0f, 0.5f, -0.5f, 0.0f, 10, 0, 1}, // a walk that gains nothing ends
    };
    for (const Case &c : cases) {
        DebrisType t;
        DebrisTypeBlank(&t);
        t.life = c.life;
        t.onTime = c.on;
        t.randomOnTime = c.randomOn;
        t.offTime = c.off;
        t.rate = int16_t(c.rate);
        t.numGhosts = int16_t(c.ghosts);
        PtlTypeRecount(&t);
        EXPECT_EQ(t.maxParticles, c.count) << c.life << " " << c.on << " " << c.ghosts;
    }
}

TEST_F(PtlList, StoppingAPageKeepsItsEmittersAndClearingFreesThem) {
    PtlTypeDesc t;
    t.name = "Smoke";
    PtlEmitterDesc a, b;
    a.type = b.type = "Smoke";
    b.pos[0] = 3.0f;
    const int page = Level({t}, {a, b});
    ASSERT_GE(page, 0);
    // Loading fills the slots without starting them. PTL_KEY_UNSTARTED marks a slot that holds an
    // emitter with no running key, whereas -1 marks a free slot, so the two must not be mixed up.
    EXPECT_EQ(PtlGetEmitter(0)->key, PTL_KEY_UNSTARTED);
    PtlStartList(page);
    EXPECT_TRUE(PtlPageRunning(page));
    ASSERT_GE(PtlGetEmitter(0)->key, 0);
    ASSERT_GE(PtlGetEmitter(1)->key, 0);
    const int keys = DebrisKeysInUse();
    PtlStopList(page);
    EXPECT_FALSE(PtlPageRunning(page));
    EXPECT_EQ(PtlGetEmitter(0)->key, PTL_KEY_UNSTARTED);
    EXPECT_EQ(PtlEmittersInUse(), 2);
    // Stopping gives back both debris keys but leaves the two emitters in the table, which is why
    // the same page can be started again below.
    EXPECT_EQ(DebrisKeysInUse(), keys - 2);
    PtlStartList(page);
    EXPECT_GE(PtlGetEmitter(1)->key, 0);
    PtlFreeList(page);
    EXPECT_EQ(PtlEmittersInUse(), 0);
    EXPECT_EQ(PtlGetEmitter(0)->key, -1);
    EXPECT_FALSE(PtlPageLoaded(page));
    // Freeing the page takes its types along with its emitters, so the name no longer resolves.
    EXPECT_EQ(DebrisFindType("Smoke"), -1);
}

// Slots 0 and 1 are identical, while slot 2 differs in its time offset alone, which is enough to
// make it no duplicate. The first of a group is marked 2, a later copy 1 and a unique emitter 0.
// PtlDuplicateCount counts the surplus copies and not the whole group, so deleting them frees slot
// 1 and leaves two emitters.
TEST_F(PtlList, DuplicatesAreMarkedAndDeleted) {
    PtlTypeDesc t;
    t.name = "Drip";
    PtlEmitterDesc a;
    a.type = "Drip";
    a.pos[1] = 1.0f;
    PtlEmitterDesc other = a;
    other.timeOffset = 0.5f;
    const int page = Level({t}, {a, a, other});
    PtlStartList(page);
    PtlRecountDuplicates();
    EXPECT_EQ(PtlGetEmitter(0)->duplicateMark, 2);
    EXPECT_EQ(PtlGetEmitter(1)->duplicateMark, 1);
    EXPECT_EQ(PtlGetEmitter(2)->duplicateMark, 0);
    EXPECT_EQ(PtlDuplicateGroups(), 1);
    EXPECT_EQ(PtlDuplicateCount(), 1);
    PtlDeleteAllDuplicates();
    EXPECT_EQ(PtlGetEmitter(1)->key, -1);
    EXPECT_EQ(PtlEmittersInUse(), 2);
    EXPECT_EQ(PtlDuplicateCount(), 0);
}

TEST_F(PtlList, OrphansArePlacedAndDeletedAndPlacementStartsAKey) {
    PtlTypeDesc t;
    t.name = "Drip";
    PtlEmitterDesc a;
    // No type of this name is in the list, so the emitter loads as an orphan: it takes a slot but
    // has no type to start.
    a.type = "Gone";
    Level({t}, {a});
    EXPECT_EQ(PtlOrphanCount(), 1);
    PtlDeleteOrphans();
    EXPECT_EQ(PtlEmittersInUse(), 0);
    const ZoVec at = {1, 2, 3};
    // PtlPlace takes its position from the cursor and its type from the current type, so both must
    // be set first.
    PtlSetCursor(&at);
    PtlSetCurrentType(DebrisFindType("Drip"));
    const int slot = PtlPlace();
    ASSERT_GE(slot, 0);
    EXPECT_GE(PtlGetEmitter(slot)->key, 0);
    EXPECT_EQ(PtlGetEmitter(slot)->basePriority, 30000);
    // The new emitter sits exactly at the cursor, well inside the search radius of 1.
    PtlSelectNearest(1.0f);
    EXPECT_EQ(PtlSelectedEmitter(), slot);
    // Copying onto the same spot makes an exact duplicate, and the copy is marked 1 at once,
    // without a call to PtlRecountDuplicates.
    const ZoVec there = {1, 2, 3};
    const int copy = PtlCopyEmitter(slot, &there);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(PtlGetEmitter(copy)->duplicateMark, 1);
    PtlDeleteSelected();
    EXPECT_EQ(PtlEmittersInUse(), 1);
}

TEST_F(PtlList, AddedAndCopiedTypesAreNamedByTheirIndex) {
    ASSERT_GE(Level({Named("Spark")}, {}), 0);
    PtlSetCurrentList(PTL_LIST_LEVEL);
    const int used = PtlTypeSlotsUsed;
    const int added = PtlAddType();
    ASSERT_GT(added, 0);
    EXPECT_EQ(PtlCurrentType(), added);
    EXPECT_EQ(PtlTypeSlotsUsed, used + 1);
    const DebrisType *t = DebrisGetType(added);
    EXPECT_EQ(std::string(t->name), "New" + std::to_string(added));
    EXPECT_EQ(t->listKind, PTL_LIST_LEVEL);
    EXPECT_EQ(t->page, PtlLevelPage());
    // A new type already has its particle count worked out, and that count is at least 1.
    EXPECT_GE(t->maxParticles, 1);
    // A 16-character name with no terminator: its first 12 and the index.
    DebrisType *src = DebrisGetType(added);
    std::memcpy(src->name, "ABCDEFGHIJKLMNOP", 16);
    const int copy = PtlCopyType();
    ASSERT_GT(copy, 0);
    // Twelve characters, three digits and the terminator fill the 16 bytes exactly: index 5 would
    // give ABCDEFGHIJKL005.
    char want[16];
    std::snprintf(want, sizeof want, "ABCDEFGHIJKL%03d", copy);
    EXPECT_STREQ(DebrisGetType(copy)->name, want);
    // The copy does not take over an envelope table, so two types never share one here.
    EXPECT_EQ(DebrisGetType(copy)->envelopeTable, nullptr);
    EXPECT_EQ(PtlCurrentType(), copy);
    // Short names are kept whole.
    std::memcpy(src->name, "Fog\0", 4);
    // The first copy made itself the current type, so the source has to be chosen again, or the
    // next copy would be made from the copy. Its name now ends at the fourth byte with old letters
    // still behind it, and those must not reach the new name.
    PtlSetCurrentType(added);
    const int again = PtlCopyType();
    std::snprintf(want, sizeof want, "Fog%03d", again);
    EXPECT_STREQ(DebrisGetType(again)->name, want);
    // Every index in use: neither adds.
    while (PtlAddType() > 0) {
    }
    EXPECT_EQ(PtlTypeSlotsUsed, DebrisTypeCount());
    EXPECT_EQ(PtlCopyType(), -1);
}

// Both lists hold a type named Smoke, and the level's emitter starts out bound to the level's own.
// Deleting that type moves the emitter and its running key over to the general one. The key's
// handle stays the same, so the effect is rebound and not restarted.
TEST_F(PtlList, ADeletedTypeHandsItsEmittersToATypeOfTheSameName) {
    ASSERT_EQ(General({Named("Smoke")}), 0);
    PtlEmitterDesc a, b;
    a.type = "Smoke";
    b.type = "Drip";
    const int page = Level({Named("Smoke"), Named("Drip")}, {a, b});
    PtlStartList(page);
    const int general = DebrisFindTypeInList("Smoke", 0);
    const int level = PtlGetEmitter(0)->typeIndex;
    ASSERT_GT(level, 0);
    ASSERT_NE(level, general);
    const int key = PtlGetEmitter(0)->key;
    ASSERT_GE(key, 0);
    PtlDeleteType(level);
    EXPECT_EQ(DebrisGetType(level), nullptr);
    EXPECT_EQ(PtlGetEmitter(0)->typeIndex, general);
    EXPECT_EQ(PtlGetEmitter(0)->key, key);
    EXPECT_EQ(DebrisGetKey(key)->typeIndex, general);
    // No other type of its name: the emitter goes with it.
    const int drip = PtlGetEmitter(1)->typeIndex;
    // Counted after the first deletion, so the difference of one below belongs to the Drip
    // emitter's key alone.
    const int keys = DebrisKeysInUse();
    PtlDeleteType(drip);
    EXPECT_EQ(PtlGetEmitter(1)->key, -1);
    EXPECT_EQ(PtlEmittersInUse(), 1);
    EXPECT_EQ(DebrisKeysInUse(), keys - 1);
}

// A cut type keeps its index and its page, and just its list kind changes to PTL_KIND_CLIPBOARD.
// Pasting gives it the kind of the current list, here the general one, while the page stays the
// one it was loaded with.
TEST_F(PtlList, CutPasteAndEmptyTheClipboard) {
    ASSERT_GE(Level({Named("Spark"), Named("Ash")}, {}), 0);
    const int spark = DebrisFindType("Spark"), ash = DebrisFindType("Ash");
    PtlSetCurrentType(spark);
    PtlCutType();
    EXPECT_EQ(PtlClipboardType(), spark);
    EXPECT_EQ(DebrisGetType(spark)->listKind, PTL_KIND_CLIPBOARD);
    const int page = DebrisGetType(spark)->page;
    PtlSetCurrentList(PTL_LIST_GENERAL);
    PtlPasteType();
    EXPECT_EQ(PtlClipboardType(), -1);
    EXPECT_EQ(DebrisGetType(spark)->listKind, PTL_LIST_GENERAL);
    EXPECT_EQ(DebrisGetType(spark)->page, page);
    // Emptying deletes the cut type; the current type stays unless it was that one.
    PtlCutType();
    // Ash is made current after Spark was cut, so emptying deletes Spark without touching the
    // current type. The next cut takes Ash itself, and emptying then leaves no current type, shown
    // as -1.
    PtlSetCurrentType(ash);
    PtlEmptyClipboard();
    EXPECT_EQ(DebrisGetType(spark), nullptr);
    EXPECT_EQ(PtlCurrentType(), ash);
    PtlCutType();
    PtlEmptyClipboard();
    EXPECT_EQ(DebrisGetType(ash), nullptr);
    EXPECT_EQ(PtlCurrentType(), -1);
    PtlEmptyClipboard(); // nothing on it: nothing happens
    EXPECT_EQ(PtlClipboardType(), -1);
}

// Slots 0 to 9 lie 0.01 apart from the origin and slot 10 lies at 0.5, so more emitters are near
// the cursor than the group can hold. Collecting fills the group in table order and stops at
// PTL_GROUP_MAX, and asking for a slot past the end gives -1.
TEST_F(PtlList, TheMultipleCopyKeepsEightAndTurnsThePaste) {
    std::vector<PtlEmitterDesc> e(10);
    for (int i = 0; i < 10; i++) {
        e[i].type = "Drip";
        e[i].pos[0] = 0.01f * float(i);
    }
    PtlEmitterDesc far;
    far.type = "Drip";
    far.pos[0] = 0.5f;
    e.push_back(far);
    PtlStartList(Level({Named("Drip")}, e));
    const ZoVec origin = {0, 0, 0};
    PtlSetCursor(&origin);
    PtlCollectGroup();
    ASSERT_EQ(PtlGroupCount(), PTL_GROUP_MAX);
    for (int i = 0; i < PTL_GROUP_MAX; i++)
        EXPECT_EQ(PtlGroupSlot(i), i);
    EXPECT_EQ(PtlGroupSlot(PTL_GROUP_MAX), -1);
    // A quarter turn about Y pasted at (10, 0, 0): +x becomes -z.
    const ZoVec there = {10, 0, 0};
    PtlSetCursor(&there);
    PtlSetGroupRotation(16384);
    const int before = PtlEmittersInUse();
    PtlPasteGroup();
    EXPECT_EQ(PtlEmittersInUse(), before + PTL_GROUP_MAX);
    // This is the last emitter of the group, 0.07 along +x from the cursor it was collected
    // around. Turned and pasted it lands at about (10, 0, -0.07). The expected offset comes from
    // ZoVecRotateY and the same float product as the source position, so the exact comparison
    // below can hold.
    ZoVec d = {0.01f * 7.0f, 0, 0}, turned;
    ZoVecRotateY(&turned, &d, ZoAngle(16384));
    bool found = false;
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *p = PtlGetEmitter(i);
        if (p->key != -1 && p->pos[0] == 10.0f + turned.x && p->pos[2] == turned.z) {
            found = true;
            // The paste turns the emitter's own direction too: 0 plus the group's quarter turn.
            EXPECT_EQ(p->emitRotY, 16384);
        }
    }
    EXPECT_TRUE(found);
    PtlClearGroup();
    EXPECT_EQ(PtlGroupCount(), 0);
    // An emptied group pastes nothing, so the count stays as it was.
    PtlPasteGroup();
    EXPECT_EQ(PtlEmittersInUse(), before + PTL_GROUP_MAX);
}

TEST_F(PtlList, TheDrawingHooksShowLiveSpheresAndTheTorus) {
    PtlEmitterDesc a;
    a.type = "Burst";
    PtlStartList(Level({Named("Burst")}, {a}));
    const int h = PtlGetEmitter(0)->key;
    ASSERT_GE(h, 0);
    DebrisType *t = DebrisGetType(PtlGetEmitter(0)->typeIndex);
    DebrisKey *k = DebrisGetKey(h);
    // The trail and torus times are set relative to the debris clock, so the ages below are exact
    // whatever the clock reads.
    const float now = DebrisClock(0);
    t->life = 1.0f;
    t->gravity = -1.0f;
    t->numSpheres = 2;
    // Both ends of the envelope hold a radius of 2, so the sphere has that size at any age.
    t->collisionEnvelope[0] = {0.0f, 2.0f};
    t->collisionEnvelope[1] = {1.0f, 2.0f};
    k->trail[0] = {{1, 2, 3}, {2, 0, 0}, now - 0.5f}; // half its life
    k->trail[1] = {{0, 0, 0}, {0, 0, 0}, now - 2.0f}; // past it
    const int lines = ZoRndrDebugLineCount();
    PtlDrawCollisionSpheres(t, h);
    // Two spheres are allowed, but the second trail entry is 2 seconds old with a life of 1, so
    // one sphere's 70 lines are added and not 140.
    ASSERT_EQ(ZoRndrDebugLineCount(), lines + 70); // one wire sphere
    const ZoRndrDebugLine *l = ZoRndrDebugLineAt(lines);
    // At age 0.5 the centre is x = 1 + 2 * 0.5 = 2 and y = 2 - 1 * 0.5 * 0.5 = 1.75. Gravity is
    // multiplied by the squared age without a factor of one half.
    EXPECT_EQ(l->colour, PTL_WIRE_COLOUR);
    // The first circle around (2, 1.75, 3) of radius 2.
    const float dx = l->x1 - 2.0f, dz = l->z1 - 3.0f;
    EXPECT_NEAR(l->y1, 1.75f, 1e-5f);
    EXPECT_NEAR(dx * dx + dz * dz, 4.0f, 1e-4f);
    t->torusLife = 0.0f;
    PtlDrawCollisionTorus(t, h);
    EXPECT_EQ(ZoRndrDebugLineCount(), lines + 70);
    t->torusLife = 2.0f;
    // The on phase began 1 second ago, inside the torus life of 2, so 150 lines are drawn. With a
    // torus life of 0 there were none.
    k->onStart = now - 1.0f;
    PtlDrawCollisionTorus(t, h);
    EXPECT_EQ(ZoRndrDebugLineCount(), lines + 70 + 150);
    // A null type or a negative key handle draws nothing.
    PtlDrawCollisionSpheres(nullptr, h);
    PtlDrawCollisionTorus(t, -1);
    EXPECT_EQ(ZoRndrDebugLineCount(), lines + 220);
}

TEST_F(PtlList, MovingSteppingAndRestartingEmitters) {
    std::vector<PtlEmitterDesc> e(3);
    for (int i = 0; i < 3; i++) {
        e[i].type = "Drip";
        e[i].pos[0] = float(i);
    }
    PtlStartList(Level({Named("Drip")}, e));
    const int drip = PtlGetEmitter(0)->typeIndex;
    PtlStopEmitter(1);
    EXPECT_EQ(PtlGetEmitter(1)->key, PTL_KEY_UNSTARTED);
    // Stepping skips the placed slot and wraps at the table's end.
    PtlSelectNext();
    EXPECT_EQ(PtlSelectedEmitter(), 0);
    PtlSelectNext();
    EXPECT_EQ(PtlSelectedEmitter(), 2);
    PtlSelectNext();
    EXPECT_EQ(PtlSelectedEmitter(), 0);
    PtlSelectPrevious();
    EXPECT_EQ(PtlSelectedEmitter(), 2);
    // Moving takes the cursor and the new angles and keeps the time offset.
    const PtlAngles a = {1, 2, 3, 4, 5, 0.25f, 6, 7};
    PtlSetNewAngles(&a);
    const ZoVec to = {5, 6, 7};
    PtlSetCursor(&to);
    PtlMoveSelected();
    const PtlEmitter *m = PtlGetEmitter(2);
    EXPECT_EQ(m->pos[1], 6.0f);
    // The running key is moved along with the emitter's record, so the effect follows at once.
    EXPECT_EQ(DebrisGetKey(m->key)->pos.z, 7.0f);
    EXPECT_EQ(m->emitRotX, 5);
    EXPECT_EQ(m->reflectRot2, 7);
    EXPECT_EQ(m->timeOffset, 0.0f);
    // Placing gives the new angles and time offset too.
    PtlSetCurrentType(drip);
    const int placed = PtlPlace();
    ASSERT_GE(placed, 0);
    EXPECT_EQ(PtlGetEmitter(placed)->rotY, 2);
    EXPECT_EQ(PtlGetEmitter(placed)->timeOffset, 0.25f);
    // A restart around a change of the type: every emitter of it comes back.
    PtlStopTypeKeys(drip);
    EXPECT_EQ(PtlGetEmitter(0)->key, PTL_KEY_UNSTARTED);
    EXPECT_EQ(PtlGetEmitter(placed)->key, PTL_KEY_UNSTARTED);
    PtlStartTypeKeys(drip);
    // Slot 1 was stopped by hand earlier, yet it starts again too: the restart goes by type and
    // does not remember who stopped a key.
    for (int slot : {0, 1, 2, placed})
        EXPECT_GE(PtlGetEmitter(slot)->key, 0) << slot;
    PtlDeleteAllEmitters();
    EXPECT_EQ(PtlEmittersInUse(), 0);
    EXPECT_EQ(PtlSelectedEmitter(), -1);
}

TEST_F(PtlList, TypeChangesClearsAndTheSoundEmitterList) {
    PtlEmitterDesc a, b;
    a.type = "Drip";
    b.type = "Hum";
    b.pos[1] = 4.0f;
    const int page = Level({Named("Drip"), Named("Hum")}, {a, b});
    PtlStartList(page);
    const int hum = PtlGetEmitter(1)->typeIndex;
    // The humming key carries sounds 7, 8, 9 and -1.
    DebrisType *t = DebrisGetType(hum);
    for (int c = 0; c < DEBRIS_SOUNDS; c++)
        t->sounds[c].sound = c < 3 ? 7 + c : -1;
    // The key was started before the type got its sounds, so its flag is set by hand.
    DebrisGetKey(PtlGetEmitter(1)->key)->hasSounds = 1;
    float pos[6] = {};
    int sfx[8] = {};
    // Page -1 takes in all pages. The arrays have room for two emitters, three floats and four
    // sounds for each, but just the humming one is reported. The calls below with a different page
    // or a count of 0 find none.
    ASSERT_EQ(PtlSoundEmitters(-1, 0, 2, pos, sfx), 1);
    EXPECT_EQ(pos[1], 4.0f);
    EXPECT_EQ(sfx[0], 7);
    EXPECT_EQ(sfx[3], -1);
    EXPECT_EQ(PtlSoundEmitters(page, 2, 2, pos, sfx), 0);
    EXPECT_EQ(PtlSoundEmitters(page + 1, 0, 2, pos, sfx), 0);
    EXPECT_EQ(PtlSoundEmitters(page, 0, 0, pos, sfx), 0);
    // A changed type: a new key of the new type in the same slot.
    PtlChangeEmitterType(0, hum);
    EXPECT_EQ(PtlGetEmitter(0)->typeIndex, hum);
    ASSERT_GE(PtlGetEmitter(0)->key, 0);
    EXPECT_EQ(DebrisGetKey(PtlGetEmitter(0)->key)->typeIndex, hum);
    EXPECT_EQ(PtlEmittersInUse(), 2);
    // Clearing the types ends the keys but keeps the emitters in their slots, unstarted and with
    // type -1. One type slot still counts as used. The slots become free when the pages are
    // cleared.
    PtlClearAllTypes();
    EXPECT_EQ(PtlTypeSlotsUsed, 1);
    EXPECT_EQ(DebrisGetType(hum), nullptr);
    EXPECT_EQ(DebrisKeysInUse(), 0);
    EXPECT_EQ(PtlGetEmitter(0)->key, PTL_KEY_UNSTARTED);
    EXPECT_EQ(PtlGetEmitter(1)->typeIndex, -1);
    PtlClearAllPages();
    EXPECT_EQ(PtlEmittersInUse(), 0);
    EXPECT_FALSE(PtlPageLoaded(page));
}

TEST_F(PtlList, TheSampleGeneralListHoldsTheGlintAndTheSixRays) {
    // The effect and game samples are joined into one general list, since the names looked up
    // below may come from either.
    std::vector<PtlTypeDesc> types = zotools::SampleEffectGeneralTypes();
    for (const PtlTypeDesc &t : zotools::SampleGameGeneralTypes())
        types.push_back(t);
    ASSERT_GE(General(types), 0);
    for (const char *name : {"sniper_glint", "ray_red", "ray_blue", "ray_green", "ray_white",
                             "ray_brown", "ray_black"})
        EXPECT_GE(DebrisFindTypeInList(name, PTL_LIST_GENERAL), 0) << name;
}

} // namespace
