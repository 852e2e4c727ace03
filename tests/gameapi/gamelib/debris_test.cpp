// Debris particles over a small material system and a camera: the set-up's
// packets, keys and their chunk pools, lookups, spawn shapes, the update's
// clocks and records, envelope tables, bursts and the hazard queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gameapi/gamelib/debris.h"
#include "mtl_fixture.h"
#include "tests/common/fatal_trap.h"
#include "view_camera.h"
#include "zoapi.h"
#include "zomem.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Set-up needs 256 * 1072 + 32 * 432 + 64 * 2176 = 427520 bytes for its three sets of buffers, so
// 2 MiB leaves ample room.
constexpr int kPoolBytes = 2 * 1024 * 1024;

// Copies the bytes rather than casting the pointer, so any byte offset can be read without
// alignment or aliasing trouble. Offsets are in bytes, not words.
uint32_t Word(const void *p, int offset) {
    uint32_t w;
    std::memcpy(&w, static_cast<const uint8_t *>(p) + offset, 4);
    return w;
}
float FloatAt(const void *p, int offset) {
    float f;
    std::memcpy(&f, static_cast<const uint8_t *>(p) + offset, 4);
    return f;
}
// The particles start 32 bytes into a chunk, after its header words. A particle takes 32 bytes, so
// a big chunk is 32 + 32 * 32 + 16 = 1072 bytes and a small one 32 + 12 * 32 + 16 = 432.
DebrisParticle *Slots(void *chunk) {
    return reinterpret_cast<DebrisParticle *>(static_cast<uint8_t *>(chunk) + 32);
}

// Each test gets a fresh pool, a reset framework and 256 big chunks. Type fills type slots
// directly, so no particle file has to be read.
class Debris : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        camera_ = zotest::ViewCameraUp();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPoolBytes));
        fwtest::ResetFramework();
        Init(256);
    }
    // Undoes SetUp in reverse. The framework is reset while the pool still exists, because the
    // debris buffers lie inside it.
    void TearDown() override {
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        zotest::ViewCameraDown(camera_);
        MtlSystem::TearDown();
    }
    // Takes the pool from its start on each call, so a test may initialise again over the same
    // memory after a framework reset. The address is cut to 32 bits, which needs a pool below 4
    // GiB.
    void Init(int big) {
        top_ = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top_, top_ + kPoolBytes, nullptr, 0xFFFFFFFFu, "misc\\particle", big, 128,
                     310);
    }
    // A type in slot i of a loaded page.
    DebrisType *Type(int i, const char *name, int page = 0, int kind = 0) {
        // Blanking comes first, or it would wipe the fields set below it. The name is copied
        // without a length check and has to fit the record.
        DebrisType *t = DebrisTypeRecord(i);
        DebrisTypeBlank(t);
        std::strcpy(t->name, name);
        t->page = uint8_t(page);
        t->renderKind = uint8_t(kind);
        t->life = 1.0f;
        t->alphaKeys[0].value = 64.0f;
        DebrisSetTypeSlot(i, t);
        // Lookups skip types whose list is not loaded, so the page is marked here; a test that
        // wants it unloaded clears the flag afterwards.
        PtlListLoaded[page] = 1;
        return t;
    }
    // Advances both clocks by s seconds in one update.
    void Advance(float s, bool paused = false) {
        // The old step is put back, so later plain DebrisUpdate calls go on at the normal frame
        // step.
        const float step = DebrisStep();
        DebrisSetStep(s);
        DebrisUpdate(paused);
        DebrisSetStep(step);
    }
    void Updates(int n, bool paused = false) {
        for (int i = 0; i < n; i++)
            DebrisUpdate(paused);
    }
    ZoCamera *camera_ = nullptr;
    uint8_t *pool_ = nullptr;
    uint32_t top_ = 0;
};

TEST_F(Debris, SetUpBuildsThePacketsOfTheLayouts) {
    ASSERT_EQ(DebrisBigCount(), 256);
    for (int i = 0; i < 256; i++) {
        const void *c = DebrisBigBuffer(i);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
        EXPECT_EQ(Word(c, 12), 0x6c418000u);
        // The two words are joined with the lower address as the low half, to compare them as one
        // 64-bit value.
        EXPECT_EQ(Word(c, 16) | uint64_t(Word(c, 20)) << 32, 0x9002400000008020ull);
        EXPECT_EQ(Word(c, 24), 0x35353513u);
        EXPECT_EQ(Word(c, 28), 5u);
        EXPECT_EQ(Word(c, 1056), 0x17000000u);
        EXPECT_EQ(Word(c, 1068), 0u);
    }
    for (int i = 0; i < DEBRIS_SMALL_CHUNKS; i++) {
        const void *c = DebrisSmallBuffer(i);
        // The small chunks follow the big ones in one block without a gap: the first lies 256 *
        // 1072 = 274432 bytes after big buffer 0.
        EXPECT_EQ(static_cast<const uint8_t *>(c) -
                      static_cast<const uint8_t *>(DebrisBigBuffer(0)),
                  256 * 1072 + i * 432);
        EXPECT_EQ(Word(c, 12), 0x6c198000u);
        EXPECT_EQ(Word(c, 16) | uint64_t(Word(c, 20)) << 32, 0xd002400000008018ull);
        EXPECT_EQ(Word(c, 24), 0x52152512u);
        EXPECT_EQ(Word(c, 28), 0x00052521u);
        EXPECT_EQ(Word(c, 416), 0x17000000u);
    }
    const void *e = DebrisEnvelopeBuffer(0);
    EXPECT_EQ(Word(e, 8), 0x11000000u);
    EXPECT_EQ(Word(e, 12), 0x6c02003bu);
    EXPECT_EQ(Word(e, 60), 0x6c83003du);
    EXPECT_EQ(Word(e, 2160), 0x14000302u);
    // Slot 0 is taken by the set-up itself, which is why the tests put their own types in slot 1
    // and up.
    EXPECT_STREQ(DebrisGetType(0)->name, "null");
    EXPECT_EQ(PtlTypeSlotsUsed, 1);
}

TEST_F(Debris, ATooSmallTrashBufferIsFatal) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // Starts 1 MiB into the pool, past the buffers that SetUp has already laid out at its
    // beginning.
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_)) + kPoolBytes / 2;
    DebrisTrashableSetup(&top, top + 1000, 256);
    // The trap counts the fatal error and lets the test go on, so the message can be checked as
    // well.
    EXPECT_EQ(trap.count(), 1);
    // Only 1000 bytes are offered, so the reported shortfall is 427520 - 1000 = 426520.
    const int need = 256 * 1072 + 32 * 432 + 64 * 2176 - 1000;
    EXPECT_NE(out.text().find("DebrisTrashableSetup - trash buffer is too small by " +
                              std::to_string(need) + " bytes"),
              std::string::npos);
}

TEST_F(Debris, KeysStartReleaseAndKill) {
    Type(1, "Sparks");
    const ZoVec at{1, 2, 3};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    ASSERT_NE(h, -1);
    // Release and kill both set the caller's handle to -1, so the number is kept here to try a
    // second release with a stale handle.
    const int first = h;
    // Starting a key gives it no chunks yet; they are handed out by the next update.
    DebrisUpdate(false);
    ASSERT_GT(DebrisKeyGetChunkCount(h), 0);
    const int chunks = DebrisKeyGetChunkCount(h);
    EXPECT_EQ(DebrisBigInUse(), chunks);
    ASSERT_NE(DebrisCategoryHead(0), nullptr);
    DebrisKeyRelease(&h);
    EXPECT_EQ(h, -1);
    // The orphans keep drawing from where the key was.
    DebrisDrawRecord *d = DebrisCategoryHead(0);
    ASSERT_NE(d, nullptr);
    // The draw record has lost its key but holds the key's position, so the orphaned chunks no
    // longer depend on a key that may be reused.
    EXPECT_EQ(d->key, nullptr);
    EXPECT_EQ(d->pos[0], 1.0f);
    int again = first;
    DebrisKeyRelease(&again); // released twice: harmless
    EXPECT_EQ(again, -1);
    EXPECT_EQ(DebrisKeysInUse(), 0);
    DebrisKeyStart(&h, 1, &at, 0);
    ASSERT_NE(h, -1);
    DebrisUpdate(false);
    // Unlike a release, a kill leaves no orphan group of its own behind: the list still holds just
    // the group from the first release.
    DebrisKeyKill(&h);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(DebrisCategoryHead(0), d); // only the orphan group is left
    EXPECT_EQ(d->next, nullptr);
}

TEST_F(Debris, LookupsPreferTheListThenGeneralAndCharThenAny) {
    Type(1, "Smoke", 2);
    Type(2, "smoke", 3);
    Type(3, "Dust", 5);
    // Type has just marked list 5 as loaded; clearing the flag makes Dust present in a slot but
    // out of reach for lookups.
    PtlListLoaded[5] = 0;
    // Both spellings match because case is ignored, and slot 2 wins over the earlier slot 1
    // because it belongs to the list asked for.
    EXPECT_EQ(DebrisFindTypeInList("SMOKE", 3), 2);
    EXPECT_EQ(DebrisFindTypeInList("Smoke", 4), 1); // any loaded list, slot order
    EXPECT_EQ(DebrisFindType("Dust"), -1);          // only in a list not loaded
    EXPECT_EQ(DebrisFindType(nullptr), -1);
    Type(4, "Smoke", 1);
    EXPECT_EQ(DebrisFindTypeInList("Smoke", 7), 4); // Char before other lists
    EXPECT_EQ(DebrisFindTypeNoFallback("Smoke", 6), 4);
    EXPECT_EQ(DebrisFindTypeByNameEx("Smoke", 1, 4), 1);
    Type(5, "Only", 3);
    EXPECT_EQ(DebrisFindTypeNoFallback("Only", 6), -1);
    // Only sits in slot 5, so the last argument is a slot limit that is itself left out of the
    // search.
    EXPECT_EQ(DebrisFindTypeByNameEx("Only", 3, 5), -1);
    EXPECT_FLOAT_EQ(DebrisGetTypeDuration(0), 1.0f);
    EXPECT_EQ(DebrisGetTypeDuration(310), 0.0f);
}

TEST_F(Debris, ChunkWantsAndTheStrictGrowthTest) {
    Type(1, "Glass", 0, 7)->maxParticles = 1000;
    Type(2, "Big")->maxParticles = 2000;
    const ZoVec at{0, 0, 0};
    int glass = -1, big = -1;
    DebrisKeyStart(&glass, 1, &at, 0);
    DebrisKeyStart(&big, 2, &at, 0);
    DebrisUpdate(false);
    DebrisKey *g = DebrisGetKey(glass), *b = DebrisGetKey(big);
    // 1000 particles at 12 to a small chunk would need 84 chunks. The want is capped at 32, which
    // gives a capacity of 32 * 12 = 384.
    EXPECT_EQ(g->wantedChunks, 32);
    EXPECT_EQ(g->wantedCapacity, 384);
    EXPECT_EQ(g->chunkCount, 0); // 0 + 32 is not below 32
    // 2000 particles at 32 to a big chunk would need 63, again capped at 32, for 32 * 32 = 1024.
    // Here the growth test passes, since 0 + 32 is below the 256 big chunks.
    EXPECT_EQ(b->wantedChunks, 32);
    EXPECT_EQ(b->wantedCapacity, 1024);
    EXPECT_EQ(b->chunkCount, 32);
    EXPECT_EQ(DebrisTypeKindLimit(2), 30000);
    Type(3, "Kind1", 0, 1);
    int k1 = -1;
    DebrisKeyInit(&k1, 3, 0, 0, 0);
    EXPECT_EQ(DebrisTypeKindLimit(3), 0);
    EXPECT_EQ(DebrisGetKey(k1)->priority, 30000);
}

TEST_F(Debris, WithAllButOneBigBufferInUseNothingGrows) {
    // Exactly 31 full chunks, one below the cap of 32 chunks a key, so each of the seven keys gets
    // all it wants.
    Type(1, "Big")->maxParticles = 32 * 31;
    Type(2, "One")->maxParticles = 32 * 7;
    Type(3, "More")->maxParticles = 1;
    const ZoVec at{0, 0, 0};
    int keys[8];
    for (int i = 0; i < 7; i++) {
        keys[i] = -1;
        DebrisKeyStart(&keys[i], 1, &at, 0);
    }
    keys[7] = -1;
    DebrisKeyStart(&keys[7], 2, &at, 0);
    DebrisUpdate(false);
    // 7 * 31 + 7 = 224 in use, which leaves 31 single-chunk keys to reach 255.
    ASSERT_EQ(DebrisBigInUse(), 7 * 31 + 7);
    while (DebrisBigInUse() < 255) { // keys of one chunk each up to 255 in use
        int k = -1;
        DebrisKeyStart(&k, 3, &at, 0);
        DebrisUpdate(false);
        // Also ends the loop on failure: a key without a chunk would leave the count in use
        // unchanged for good.
        ASSERT_GT(DebrisKeyGetChunkCount(k), 0);
    }
    int last = -1;
    DebrisKeyStart(&last, 3, &at, 0);
    DebrisUpdate(false);
    // One more chunk would make 255 + 1 = 256, which is not below 256. The strict test therefore
    // keeps the last big chunk out of use.
    EXPECT_EQ(DebrisKeyGetChunkCount(last), 0);
    EXPECT_EQ(DebrisBigInUse(), 255);
}

TEST_F(Debris, TheCursorWrapsAtTheCapacity) {
    Type(1, "Ring")->maxParticles = 40;
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    DebrisKey *k = DebrisGetKey(h);
    DebrisKeySetParticleCount(k, 40);
    ASSERT_EQ(k->chunkCount, 2);
    // The capacity is the particle count of 40, not the 64 slots of the two chunks, so slots 8 to
    // 31 of the second chunk stay unused.
    ASSERT_EQ(k->capacity, 40);
    k->cursor = 39;
    DebrisParticle *p = DebrisSpawnNormal(k, DebrisGetType(1), 1.0f);
    // Cursor 39 is chunk 39 / 32 = 1, slot 39 - 32 = 7. The cursor then reaches 40 and wraps to
    // the first slot of chunk 0.
    EXPECT_EQ(p, Slots(k->chunks[1]) + 7);
    p = DebrisSpawnNormal(k, DebrisGetType(1), 1.0f);
    EXPECT_EQ(p, Slots(k->chunks[0]));
}

TEST_F(Debris, SpawnShapesWriteTheirStartValues) {
    DebrisType *t = Type(1, "Shape");
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    DebrisKey *k = DebrisGetKey(h);
    DebrisKeySetParticleCount(k, 64);
    t->emitterVel = 2.0f;
    t->numGhosts = 2;
    t->ghostSeparation = 0.1f;
    DebrisSetRandomSeed(0);
    DebrisParticle *p = DebrisSpawnNormal(k, t, 5.0f);
    EXPECT_EQ(p->birth, 5.0f);
    // The rate of 64 goes with the life of 1 second that Type sets.
    EXPECT_FLOAT_EQ(p->rate, 64.0f);
    EXPECT_FLOAT_EQ(p->vel[1], 2.0f);
    // The two ghosts follow in the next slots as copies born 0.1 s apart, so one spawn moves the
    // cursor by three.
    EXPECT_FLOAT_EQ(p[1].birth, 5.1f);
    EXPECT_FLOAT_EQ(p[2].birth, 5.2f);
    EXPECT_EQ(p[2].vel[1], p->vel[1]);
    EXPECT_EQ(k->cursor, 3);
    // Radial: a shell of the ramped radius.
    t->numGhosts = 0;
    t->genSort = 6;
    t->randStart[0] = 4.0f;
    t->rampTime = 2.0f;
    // Half a second into a 2 second ramp is a quarter of the way, so the radius is 4 * 0.25 = 1.
    k->startTime = DebrisClock(0) - 0.5f;
    p = DebrisSpawnRadial(k, t, 1.0f);
    EXPECT_NEAR(std::sqrt(p->pos[0] * p->pos[0] + p->pos[1] * p->pos[1] + p->pos[2] * p->pos[2]),
                1.0f, 1e-4);
    // PosRevTree lowers a particle at (3, 0, 4) by 2.
    DebrisParticle q{{3, 0, 4}, 0, {0, 0, 0}, 64};
    DebrisVelStyleHandler(5)(k, t, &q);
    EXPECT_FLOAT_EQ(q.pos[1], -2.0f);
    // Glass with a radial shape writes nothing.
    t->renderKind = 7;
    // The refused spawn has to leave the cursor alone too, or the key would skip a slot that was
    // never written.
    const int cursor = k->cursor;
    EXPECT_EQ(DebrisSpawnRadial(k, t, 1.0f), nullptr);
    EXPECT_EQ(k->cursor, cursor);
}

// Every shape with a fixed seed: where it puts the start offset.
struct ShapeCase {
    // Used both as the type's own shape number and to pick the spawn handler, so the two agree in
    // each case.
    int genSort;
    float radius; // |offset| for the shell shapes; < 0: inside the unit box / ellipsoid
};

TEST_F(Debris, EveryShapeWritesItsStartValuesWithAFixedSeed) {
    const ShapeCase cases[] = {{0, -1}, {3, -1},  {6, 2},  {7, 2},  {8, -1},
                               {9, -1}, {10, -1}, {11, 2}, {12, -1}};
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.genSort);
        // The same slot is blanked again on each pass, so no setting leaks from one shape into the
        // next.
        DebrisType *t = Type(1, "Shape");
        t->genSort = uint8_t(c.genSort);
        t->starPoints = 5;
        t->starRadiusRatio = 0.5f;
        for (int i = 0; i < 3; i++)
            t->randStart[i] = 1.0f;
        // Shell shapes take their radius from the first component alone; the other two are cleared
        // so that they cannot add to it.
        if (c.radius > 0)
            t->randStart[0] = c.radius, t->randStart[1] = t->randStart[2] = 0.0f;
        t->randEmit[0] = 0.5f;
        const ZoVec at{0, 0, 0};
        int h = -1;
        DebrisKeyStart(&h, 1, &at, 0);
        DebrisKey *k = DebrisGetKey(h);
        DebrisKeySetParticleCount(k, 32);
        DebrisSetRandomSeed(7);
        // Copied by value, because the second spawn is sent back to cursor 0 and writes over the
        // same slot.
        DebrisParticle first = *DebrisSpawnHandler(c.genSort)(k, t, 2.0f);
        DebrisSetRandomSeed(7);
        k->cursor = 0;
        const DebrisParticle *again = DebrisSpawnHandler(c.genSort)(k, t, 2.0f);
        EXPECT_EQ(std::memcmp(&first, again, sizeof first), 0); // the seed decides
        EXPECT_EQ(first.birth, 2.0f);
        EXPECT_FLOAT_EQ(first.rate, 64.0f);
        const float r = std::sqrt(first.pos[0] * first.pos[0] + first.pos[1] * first.pos[1] +
                                  first.pos[2] * first.pos[2]);
        // Shells must lie on their radius. The others are only bounded by the corner of the unit
        // box, sqrt(3) or about 1.732 from the centre.
        if (c.radius > 0)
            EXPECT_NEAR(r, c.radius, 1e-3);
        else
            EXPECT_LE(r, std::sqrt(3.0f) + 1e-4);
        DebrisKeyKill(&h);
    }
}

TEST_F(Debris, BlankStarPointsAndZeroLifeEmitNothingInfinite) {
    DebrisType *t = Type(1, "Star");
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    DebrisKey *k = DebrisGetKey(h);
    DebrisKeySetParticleCount(k, 32);
    t->genSort = 12;
    t->randStart[0] = 1.0f;
    ASSERT_EQ(t->starPoints, 0);
    DebrisParticle *p = DebrisSpawnStarRadial(k, t, 1.0f); // 0 points taken as 1
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::isfinite(p->pos[1]));
    t->life = 0.0f;
    // A life of 0 yields no particle at all, so callers of the spawn functions have to expect a
    // null return.
    EXPECT_EQ(DebrisSpawnNormal(k, t, 1.0f), nullptr);
    DebrisTypeBakeEnvelopes(t);
    // Covers all 64 rows: they start at byte 112 and are 32 bytes long, so the last one begins at
    // 112 + 32 * 63 = 2128.
    for (int i = 0; i < 64; i++)
        EXPECT_FALSE(std::isnan(FloatAt(t->envelopeTable, 112 + 32 * i)));
}

TEST_F(Debris, BounceYFilesAFloorContact) {
    DebrisType *t = Type(1, "Bounce");
    t->genSort = 9;
    t->gravity = -10.0f;
    t->emitterVel = 0.0f;
    t->life = 2.0f;
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    DebrisKey *k = DebrisGetKey(h);
    DebrisKeySetParticleCount(k, 32);
    k->planeOffset = -5.0f;
    // Counted beforehand so that the checks measure just what the two bounce spawns add.
    const int before = DebrisRecordsInUse();
    DebrisSpawnBounceY(k, t, 1.0f);
    ASSERT_EQ(DebrisRecordsInUse(), before + 1);
    const DebrisChunkRecord *r = DebrisRecordListHead(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, 5);
    // The contact age is the root of -5 / -10, about 0.707 s, with no factor of a half in the
    // fall.
    EXPECT_NEAR(r->hitAge, std::sqrt(0.5f), 1e-5);
    // The particle now dies at 0.5 s, before it would reach the floor at 0.707 s, so no contact is
    // filed.
    t->life = 0.5f;
    DebrisSpawnBounceY(k, t, 1.0f);
    EXPECT_EQ(DebrisRecordsInUse(), before + 1);
}

TEST_F(Debris, UpdateEmitsAtTheStepAndChunksGoBackThroughTheRecords) {
    DebrisType *t = Type(1, "Puff");
    // At a step of 1/60 s this gives one particle an update, hence a cursor of 10 after ten
    // updates.
    t->rate = 60;
    t->maxParticles = 32;
    t->life = 0.5f;
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    Updates(10);
    DebrisKey *k = DebrisGetKey(h);
    EXPECT_EQ(k->cursor, 10);
    EXPECT_EQ(DebrisBigInUse(), 1);
    DebrisKeyRelease(&h);
    // Each orphaned chunk is tracked by one record, whose kind tells how far its return has come:
    // 0 while drawn, then 2, then 3, one stage an update. The chunk counts as in use until the
    // last stage is done.
    EXPECT_EQ(DebrisRecordsInUse(), 1);
    EXPECT_EQ(DebrisRecordListHead(0)->kind, 0);
    Advance(0.5f); // life and ghosts: dying
    EXPECT_EQ(DebrisRecordListHead(0)->kind, 2);
    EXPECT_EQ(DebrisCategoryHead(0), nullptr);
    Advance(0.1f); // cut out of the chain
    EXPECT_EQ(DebrisRecordListHead(0)->kind, 3);
    EXPECT_EQ(DebrisBigInUse(), 1);
    Advance(0.1f); // back to the pool
    EXPECT_EQ(DebrisBigInUse(), 0);
    EXPECT_EQ(DebrisRecordsInUse(), 0);
    // Slot 5 was one of the ten written, so this shows that a returned chunk is blanked. A birth
    // of 1e10 lies far beyond any time the clock reaches.
    EXPECT_EQ(Slots(DebrisBigBuffer(0))[5].birth, 1.0e10f);
    EXPECT_EQ(Slots(DebrisBigBuffer(0))[5].rate, 128.0f);
}

TEST_F(Debris, TheStepIsAFiftiethInVideoMode3) {
    ZoVideoSetMode(3);
    // The step is set during initialisation, so a new video mode needs a reset and another Init to
    // show.
    fwtest::ResetFramework();
    Init(256);
    EXPECT_FLOAT_EQ(DebrisStep(), 0.02f);
    // Going back to mode 2 checks the 1/60 s step and also leaves that mode set at the end of the
    // test.
    ZoVideoSetMode(2);
    fwtest::ResetFramework();
    Init(256);
    EXPECT_FLOAT_EQ(DebrisStep(), 1.0f / 60.0f);
}

TEST_F(Debris, WhilePausedOnlyPanelKeysRun) {
    Type(1, "World")->maxParticles = 32;
    DebrisType *panel = Type(2, "Panel");
    panel->maxParticles = 32;
    // This flag, not the type's name, makes it a panel type, which runs on clock 1 and so keeps
    // emitting during a pause.
    panel->drawFlag = 4;
    const ZoVec at{0, 0, 0};
    int w = -1, p = -1;
    DebrisKeyStart(&w, 1, &at, 0);
    DebrisKeyStart(&p, 2, &at, 0);
    Updates(5, true);
    EXPECT_EQ(DebrisGetKey(w)->cursor, 0);
    EXPECT_GT(DebrisGetKey(p)->cursor, 0);
    EXPECT_EQ(DebrisClock(0), 0.0f);
    EXPECT_GT(DebrisClock(1), 0.0f);
}

TEST_F(Debris, ASwitchPulseFiresOnceAndClears) {
    DebrisType *t = Type(1, "Switched");
    t->maxParticles = 32;
    t->rate = 240;
    t->onTime = 0.005f; // one particle, then the pulse ends within its frame
    t->offTime = 0.5f;
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    // Ties the key to entry 7 of the switch table; with that entry at 0 the key stays idle.
    DebrisKeySetSwitch(h, 1, 7, 0.0f);
    DebrisSwitchTable()[7] = 0;
    DebrisUpdate(false);
    EXPECT_EQ(DebrisGetKey(h)->state, 0);
    DebrisSwitchTable()[7] = 2;
    DebrisUpdate(false);
    EXPECT_GT(DebrisGetKey(h)->cursor, 0); // fired
    EXPECT_EQ(DebrisGetKey(h)->state, 0);  // for one on-phase
    // A pulse of 2 is marked 3 by the update that acts on it and cleared by the next one, so it
    // cannot fire twice.
    EXPECT_EQ(DebrisSwitchTable()[7], 3);
    DebrisUpdate(false);
    EXPECT_EQ(DebrisSwitchTable()[7], 0);
}

TEST_F(Debris, CyclesThreeReleasesAtTheFourthOnPhase) {
    DebrisType *t = Type(1, "Pulse");
    t->onTime = 0.1f;
    t->offTime = 0.1f;
    t->maxParticles = 32;
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 3);
    // Kept apart from h, because the key is watched by its slot number until selfIndex turns -1,
    // the mark of a freed key.
    const int key = h;
    int phases = 0;
    float lastOn = DebrisGetKey(key)->onStart;
    // On phases start 0.2 s apart, so the fourth falls at about 0.6 s; 60 updates cover a full
    // second, and the bound stops the loop if the release never comes.
    for (int i = 0; i < 60 && DebrisGetKey(key)->selfIndex != -1; i++) {
        DebrisUpdate(false);
        // Within a phase onEnd is 0.1 s after lastOn, and in the next one 0.3 s after it. The 0.15
        // s threshold lies between, so each new phase counts once.
        if (DebrisGetKey(key)->selfIndex != -1 && DebrisGetKey(key)->onEnd > lastOn + 0.15f) {
            lastOn = DebrisGetKey(key)->onStart;
            phases++;
        }
    }
    EXPECT_EQ(DebrisGetKey(key)->selfIndex, -1);
    EXPECT_EQ(phases, 2); // two more on phases after the first, then the release
    EXPECT_EQ(h, key);    // the caller's handle is not touched by that release
    EXPECT_NE(DebrisCategoryHead(0), nullptr);
}

TEST_F(Debris, ATimeOffsetWithAZeroPeriodStartsNow) {
    DebrisType *t = Type(1, "NoPeriod");
    t->onTime = 0.0f;
    t->offTime = 0.0f;
    // Moves the clock off 0, so a start time equal to the clock cannot be mistaken for one left at
    // zero.
    Advance(3.0f);
    int h = -1;
    DebrisKeyInit(&h, 1, 0, 0, 0); // would divide by zero and loop
    ASSERT_NE(h, -1);
    EXPECT_EQ(DebrisGetKey(h)->onStart, DebrisClock(0));
}

TEST_F(Debris, TheClockRebasesAfter900Seconds) {
    Type(1, "Long")->maxParticles = 32;
    const ZoVec at{0, 0, 0};
    int h = -1;
    Advance(900.5f);
    // The draw clock drops by 800 s first, 900.5 to 100.5, while the main clock still runs on the
    // old scale; the key below is started in between.
    DebrisFrameEndHook(); // lowers the draw clock
    EXPECT_FLOAT_EQ(DebrisDrawClock(0), 100.5f);
    DebrisKeyStart(&h, 1, &at, 0);
    DebrisUpdate(false);
    // Both times are read on the old scale, before the next hook shifts them. Start and birth
    // times must fall by the same 800 s as the clock, or every particle's age would jump.
    const float start = DebrisGetKey(h)->startTime;
    const float birth = Slots(DebrisGetKey(h)->chunks[0])[0].birth;
    DebrisFrameEndHook(); // the draw clock is behind: rebase
    EXPECT_NEAR(DebrisClock(0), DebrisDrawClock(0), 1e-4);
    EXPECT_NEAR(DebrisGetKey(h)->startTime, start - 800.0f, 1e-3);
    EXPECT_NEAR(Slots(DebrisGetKey(h)->chunks[0])[0].birth, birth - 800.0f, 1e-3);
}

TEST_F(Debris, ExhaustedEnvelopeTablesAreRecycledAfterFiveSeconds) {
    // One type more than there are tables, so the 65th bake finds none free and leaves its pointer
    // null.
    for (int i = 1; i <= 65; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "T%d", i);
        DebrisTypeBakeEnvelopes(Type(i, name));
    }
    EXPECT_EQ(DebrisEnvelopeTablesInUse(), 64);
    EXPECT_EQ(DebrisGetType(65)->envelopeTable, nullptr);
    Advance(5.5f);
    // 420 updates are about 7 more seconds. Tables need not all come back in the update that
    // passes the five second limit.
    Updates(6 * 70);
    EXPECT_EQ(DebrisEnvelopeTablesInUse(), 0);
    DebrisTypeBakeEnvelopes(DebrisGetType(65));
    EXPECT_NE(DebrisGetType(65)->envelopeTable, nullptr);
}

TEST_F(Debris, BakedRowsFollowTheFormula) {
    DebrisType *t = Type(1, "Rows");
    // Both keys of each envelope get the same value, so the curve is flat and any row would serve;
    // row 10 starts at byte 112 + 320 = 432.
    t->widthEnvelope[0].value = t->widthEnvelope[1].value = 2.0f;
    t->heightEnvelope[0].value = t->heightEnvelope[1].value = 4.0f;
    t->rotationEnvelope[0].value = t->rotationEnvelope[1].value = 16384.0f; // a quarter turn
    t->colourKeys[0] = {0.0f, 200, 100, 50, 0};
    t->colourKeys[1] = {1.0f, 200, 100, 50, 0};
    t->alphaKeys[0].value = t->alphaKeys[1].value = 128.0f;
    DebrisTypeBakeEnvelopes(t);
    const uint8_t *row = static_cast<const uint8_t *>(t->envelopeTable) + 112 + 32 * 10;
    // s = 1, k = 0: float 0 = (-b/2) x 2.5, float 3 = 0, float 2 = b x 2.5.
    EXPECT_NEAR(FloatAt(row, 0), -5.0f, 1e-3);
    EXPECT_NEAR(FloatAt(row, 4), 1.0f, 1e-3);
    EXPECT_NEAR(FloatAt(row, 8), 10.0f, 1e-3);
    EXPECT_NEAR(FloatAt(row, 16), -5.0f + 10.0f, 1e-3);
    EXPECT_NEAR(FloatAt(row, 20), -1.0f, 1e-3);
    // The colour and alpha bytes share the row with the floats: each takes the lowest byte of one
    // of the first four. That shifts 10.0 by at most about 0.00024, which is why the floats are
    // compared within 0.001.
    EXPECT_EQ(row[0], 200);
    EXPECT_EQ(row[4], 100);
    EXPECT_EQ(row[8], 50);
    EXPECT_EQ(row[12], 128);
    EXPECT_EQ(Word(t->envelopeTable, 72), uint32_t(256 * 16));
}

TEST_F(Debris, TwoBurstsOfOneRateShareAKeyOnACommonGrid) {
    Type(1, "Burst");
    const ZoVec a{0, 0, 5}, b{1, 0, 5};
    Advance(10.0f);
    // Particles fall on a common grid of 1/30 s. Nothing is due in the 1/60 s after 10.0, so not
    // even a key is made.
    DebrisBurst(1, &a, nullptr, 30, nullptr, nullptr, 1.0f / 60.0f);
    EXPECT_EQ(DebrisKeysInUse(), 0);
    // From 10.02 the same window reaches to about 10.037 and takes in the grid point 301 / 30 =
    // 10.0333.
    Advance(0.02f);
    DebrisBurst(1, &a, nullptr, 30, nullptr, nullptr, 1.0f / 60.0f);
    ASSERT_EQ(DebrisKeysInUse(), 1);
    DebrisKey *k = DebrisGetKey(DebrisGetType(1)->burstKeys[0]);
    ASSERT_EQ(k->cursor, 1);
    EXPECT_NEAR(Slots(k->chunks[0])[0].birth, 10.0333f, 1e-3);
    DebrisBurst(1, &b, nullptr, 30, nullptr, nullptr, 1.0f / 60.0f);
    EXPECT_EQ(DebrisKeysInUse(), 1);
    EXPECT_EQ(k->cursor, 2);
    // The second burst joined the same key from another place, so each particle has to carry its
    // own offset: b lies 1 to the right of a.
    EXPECT_FLOAT_EQ(Slots(k->chunks[0])[1].pos[0] - Slots(k->chunks[0])[0].pos[0], 1.0f);
    // A rate of 0 has no grid and emits nothing.
    DebrisBurstStd(1, &a, nullptr, 0, nullptr, nullptr);
    DebrisBurst(1, &a, nullptr, -5, nullptr, nullptr, 0.1f);
    EXPECT_EQ(k->cursor, 2);
    // The burst key frees itself one life after its last burst.
    Advance(1.1f);
    Advance(0.1f);
    Advance(0.1f);
    EXPECT_EQ(DebrisKeysInUse(), 0);
    EXPECT_EQ(DebrisGetType(1)->burstKeys[0], -1);
    EXPECT_EQ(DebrisBigInUse(), 0);
}

TEST_F(Debris, HazardTestsAtTheirEdges) {
    DebrisType *t = Type(1, "Ring");
    t->torusLife = 1.0f;
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    DebrisKey *k = DebrisGetKey(h);
    const ZoVec onRing{1, 0, 0};
    // The ring is live strictly between age 0 and torusLife: both ends miss, and halfway through
    // it passes over the point.
    k->onStart = DebrisClock(0); // age 0
    EXPECT_EQ(DebrisKeyTorusHit(h, &onRing, 3, 0.1f, 1.0f), 0);
    k->onStart = DebrisClock(0) - 1.0f; // age torusLife
    EXPECT_EQ(DebrisKeyTorusHit(h, &onRing, 3, 0.1f, 1.0f), 0);
    k->onStart = DebrisClock(0) - 0.5f;
    EXPECT_EQ(DebrisKeyTorusHit(h, &onRing, 3, 0.1f, 1.0f), 1);
    // Before any collection every key slot is tested; unbound ones never hit.
    EXPECT_EQ(DebrisFindTorusHazardAny(&onRing, 0.1f), h);
    EXPECT_EQ(DebrisFindTorusHazardMasked(&onRing, 0, 0.1f), -1);
    t->damageFlags = 0;
    EXPECT_EQ(DebrisFindTorusHazardAny(&onRing, 0.1f), -1);
    t->damageFlags = 3;
    t->numSpheres = 0;
    k->trail[0] = {{1, 0, 0}, {0, 0, 0}, DebrisClock(0)};
    // The point lies right on the trail entry, yet a type with no spheres cannot hit.
    EXPECT_EQ(DebrisKeySphereHit(h, &onRing, 3, 1.0f, 1.0f), 0);
    t->numSpheres = 1;
    t->collisionEnvelope[0].value = t->collisionEnvelope[1].value = 1.0f;
    k->trail[0].time = DebrisClock(0) - 0.2f;
    EXPECT_EQ(DebrisKeySphereHit(h, &onRing, 3, 0.5f, 1.0f), 1);
    // This call has to come after the direct searches above, because once hazards are collected
    // the searches no longer go through every key slot.
    EXPECT_EQ(DebrisCollectHazards(&onRing, 0.1f), 2);
    EXPECT_EQ(DebrisFindHazard(&onRing, 3, 0.1f, 1.0f), h);
}

TEST_F(Debris, ACollectedKeyWithoutTypeDropsItsGlassIntoTheSmallPool) {
    Type(1, "Glass", 0, 7)->maxParticles = 12;
    const ZoVec at{0, 0, 0};
    int h = -1;
    DebrisKeyStart(&h, 1, &at, 0);
    DebrisUpdate(false);
    ASSERT_EQ(DebrisSmallInUse(), 1);
    // The key still points at slot 1, so collecting finds it without a type and frees it. Its
    // chunk must still be known as a small one, though the type that said so is gone.
    DebrisSetTypeSlot(1, nullptr); // the slot empties under the key
    DebrisCollectHazards(&at, 1.0f);
    EXPECT_EQ(DebrisKeysInUse(), 0);
    Advance(0.1f);
    Advance(0.1f);
    EXPECT_EQ(DebrisSmallInUse(), 0);
    EXPECT_EQ(DebrisBigInUse(), 0);
}

TEST_F(Debris, AReleaseWithNoRecordFreeTakesABounceRecordsPlace) {
    DebrisType *bouncy = Type(1, "Bouncy");
    bouncy->genSort = 9;
    bouncy->gravity = -10.0f;
    bouncy->life = 5.0f;
    Type(2, "Plain")->maxParticles = 64;
    const ZoVec at{0, 0, 0};
    int a = -1, b = -1;
    DebrisKeyStart(&a, 1, &at, 0);
    DebrisKeyStart(&b, 2, &at, 0);
    DebrisUpdate(false);
    DebrisKey *ka = DebrisGetKey(a);
    // Set low enough for a hit at about 0.707 s, well within the life of 5 s, so each spawn in the
    // loop files one record and the loop ends.
    ka->planeOffset = -5.0f;
    // Every record of the pool taken by bounces of the other key.
    while (DebrisRecordsInUse() < DebrisRecordCount())
        DebrisSpawnBounceY(ka, bouncy, DebrisClock(0));
    // Saved before the release, since afterwards the key can no longer be asked which chunks it
    // had.
    void *chunks[2] = {DebrisGetKey(b)->chunks[0], DebrisGetKey(b)->chunks[1]};
    DebrisKeyRelease(&b);
    EXPECT_EQ(b, -1);
    int orphans = 0;
    for (const DebrisChunkRecord *r = DebrisRecordListHead(0); r; r = r->next)
        orphans += r->kind == 0 && (r->chunk == chunks[0] || r->chunk == chunks[1]);
    EXPECT_EQ(orphans, 2);
    // The count stays at the full pool: the two orphan records took over places held by bounce
    // records, and no chunk was lost for want of one.
    EXPECT_EQ(DebrisRecordsInUse(), DebrisRecordCount());
}

} // namespace
