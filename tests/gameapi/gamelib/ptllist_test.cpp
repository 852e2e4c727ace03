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
#include "ptlfile.h"
#include "zomem.h"

namespace {

using zotools::PtlEmitterDesc;
using zotools::PtlTypeDesc;

class PtlList : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        DebrisReset();
        PtlReset();
        edfileReset();
        Audio_Reset();
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 32, 64);
    }
    void TearDown() override {
        Audio_Reset();
        edfileReset();
        PtlReset();
        DebrisReset();
        ZO_FREE(pool_);
        std::remove((zotest::HostRoot() + "/LEVEL.PTL").c_str());
        MtlSystem::TearDown();
    }
    int Level(const std::vector<PtlTypeDesc> &types, const std::vector<PtlEmitterDesc> &e) {
        const std::vector<uint8_t> b = zotools::WritePtlFile(types, true, e);
        zotest::WriteHostFile("LEVEL.PTL", std::string(b.begin(), b.end()));
        return PtlReadFile("host0:LEVEL.PTL", PTL_LIST_LEVEL, nullptr);
    }
    static constexpr int kPool = 1024 * 1024;
    uint8_t *pool_ = nullptr;
};

TEST_F(PtlList, TheParticleCountWalksOneLife) {
    struct Case {
        float life, on, randomOn, off;
        int rate, ghosts, count;
    };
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
    EXPECT_EQ(DebrisKeysInUse(), keys - 2);
    PtlStartList(page);
    EXPECT_GE(PtlGetEmitter(1)->key, 0);
    PtlFreeList(page);
    EXPECT_EQ(PtlEmittersInUse(), 0);
    EXPECT_EQ(PtlGetEmitter(0)->key, -1);
    EXPECT_FALSE(PtlPageLoaded(page));
    EXPECT_EQ(DebrisFindType("Smoke"), -1);
}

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
    a.type = "Gone";
    Level({t}, {a});
    EXPECT_EQ(PtlOrphanCount(), 1);
    PtlDeleteOrphans();
    EXPECT_EQ(PtlEmittersInUse(), 0);
    const ZoVec at = {1, 2, 3};
    PtlSetCursor(&at);
    PtlSetCurrentType(DebrisFindType("Drip"));
    const int slot = PtlPlace();
    ASSERT_GE(slot, 0);
    EXPECT_GE(PtlGetEmitter(slot)->key, 0);
    EXPECT_EQ(PtlGetEmitter(slot)->basePriority, 30000);
    PtlSelectNearest(1.0f);
    EXPECT_EQ(PtlSelectedEmitter(), slot);
    const ZoVec there = {1, 2, 3};
    const int copy = PtlCopyEmitter(slot, &there);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(PtlGetEmitter(copy)->duplicateMark, 1);
    PtlDeleteSelected();
    EXPECT_EQ(PtlEmittersInUse(), 1);
}

} // namespace
