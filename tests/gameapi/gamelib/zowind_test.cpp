/*
 * Drives the wind-blown grass over hand-filled records: carving the pool from a memory range,
 * animating clump matrices with and without pushers, and the packet words written for the fade.
 * Set-up must come before creating or animating. Pool therefore sets up and clears the records
 * first, Field then fills one in, and ZoWindAnimate changes the clump matrices in place, where the
 * tests read the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/gamelib/zowind.h"
#include "line_fixture.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zotrig.h"

namespace {

// The pool's records are filled here directly, as the grass editor's data
// would give them.
class Wind : public ::testing::Test {
  protected:
    void SetUp() override {
        ZoTrigInit();
        ZoWindStateReset();
        memory.assign(4096, 0);
    }
    void TearDown() override {
        ZoWindStateReset();
        ZoErrorStatus = 0;
    }
    ZoWindInst *Pool(int count) {
        // The start is moved on by 4 bytes so that set-up has to round it up to a multiple of 16.
        // The returned pointer repeats that rounding to find the first record.
        uint32_t top = ZoAddr(memory.data()) + 4;
        ZoWindSetup(&top, ZoAddr(memory.data() + memory.size()), 2048, count);
        ZoWindClearAll();
        return ZoPtr<ZoWindInst>(ZoAlignUp(ZoAddr(memory.data()) + 4, 16));
    }
    // The matrix doubles as the clump's record: m[3] holds the ground position and, in its last
    // element, the size. The animation later leaves a divisor in m[2][3].
    static VuMtx Clump(float x, float z, float size = 1) {
        VuMtx m;
        ZoMtxIdentity(&m);
        m.m[1][1] = 0;
        m.m[3][0] = x, m.m[3][2] = z, m.m[3][3] = size;
        m.m[2][3] = 1;
        return m;
    }
    ZoWindInst *Field(ZoWindInst *r, VuMtx *clumps, int count, int interactive) {
        *r = ZoWindInst{};
        r->inUse = 1, r->interactive = int16_t(interactive), r->clumps = clumps;
        r->count = int16_t(count), r->drawn = 1, r->heightDivisor = 2, r->modelHeight = 1;
        r->centre = {0, 0, 0}, r->boundRadiusSq = 4, r->nearDist = 1, r->farDist = 1000;
        // Some fields are derived and must agree with the others: fadeRange is 1000 - 1 = 999, and
        // maxStepSq is 0.025 squared, 0.000625.
        r->activeDistSq = 1e12f, r->fadeRange = 999, r->maxStep = 0.025f;
        r->maxStepSq = 0.000625f, r->response = 0.2f;
        return r;
    }
    std::vector<uint8_t> memory;
};

TEST_F(Wind, BeforeSetUpEverythingDoesNothing) {
    VuMtx c = Clump(0, 0);
    const ZoVec at{0, 0, 0};
    ZoWindUpdate(&at);
    ZoWindDraw();
    ZoWindClearAll();
    EXPECT_EQ(ZoWindCreate(nullptr, &c, 1, 0, 1, 1, 1, 2), nullptr);
}

TEST_F(Wind, SetUpCarvesThePoolOrIsFatal) {
    uint32_t top = ZoAddr(memory.data()) + 4;
    const uint32_t end = ZoAddr(memory.data()) + 100;
    {
        zotest::FatalTrap trap;
        std::vector<std::string> seen;
        // The hook's lambda captures nothing, so it reaches the local vector through a static
        // pointer. The hook is removed before the vector goes out of scope.
        static std::vector<std::string> *lines;
        lines = &seen;
        ZoErrorHook = [](const char *l) { lines->push_back(l); };
        ZoWindSetup(&top, end, 2048, 2);
        ZoErrorHook = nullptr;
        EXPECT_EQ(trap.count(), 1);
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(seen[0].find("ZoWindSetup - Buffer is too small by 60 bytes"), std::string::npos)
            << seen[0];
    }
    // The same top is passed again, so the failed call must not have moved it. Adding the 60 bytes
    // named in the message makes the pool fit exactly.
    ZoWindSetup(&top, end + 60, 2048, 2);
    EXPECT_EQ(top, ZoAlignUp(ZoAddr(memory.data()) + 4, 16) + 2 * sizeof(ZoWindInst));
    // A null clump array takes no record.
    ZoWindClearAll();
    EXPECT_EQ(ZoWindCreate(nullptr, nullptr, 1, 0, 1, 1, 1, 2), nullptr);
    EXPECT_EQ(ZoPtr<ZoWindInst>(top - 2 * sizeof(ZoWindInst))->inUse, 0);
}

TEST_F(Wind, TheFreePathLeansShrinksAndRemembers) {
    ZoWindInst *pool = Pool(2);
    VuMtx clumps[2] = {Clump(0, 0, 2), Clump(1, 1, 2)};
    VuMtx frozen[1] = {Clump(0, 0, 2)};
    Field(&pool[0], clumps, 2, 1);
    // With interactive and heightDivisor both 0, this field's matrix must stay the same byte for
    // byte, though the field is still marked visible.
    Field(&pool[1], frozen, 1, 0)->heightDivisor = 0;
    const ZoVec *none[ZOWIND_PUSHERS] = {};
    ZoWindAnimate(none); // only null pushers: the free path
    const VuMtx &c = clumps[0];
    EXPECT_NE(c.m[1][0], 0.0f);
    const float k = 1.0f / c.m[2][3];
    EXPECT_GT(k, 0.05f);
    EXPECT_LE(k, 1.0f);
    // The height is size over heightDivisor, here 2 / 2 = 1, times the shrink factor, which is
    // held at 0.19 or more: a factor of 0.1 would still give 0.19.
    EXPECT_FLOAT_EQ(c.m[1][1], 2.0f / 2 * (k > 0.19f ? k : 0.19f));
    EXPECT_EQ(std::memcmp(&frozen[0], &pool[1].clumps[0], sizeof(VuMtx)), 0);
    const VuMtx still = Clump(0, 0, 2);
    EXPECT_EQ(std::memcmp(&frozen[0], &still, sizeof(VuMtx)), 0); // never animated
    EXPECT_TRUE(pool[1].visible);
}

TEST_F(Wind, OfTwoPushersAtOneDistanceTheFirstWins) {
    auto run = [&](std::vector<ZoVec> at) {
        // Resetting for each run makes the pushers the one difference between the results.
        ZoWindStateReset();
        ZoWindInst *pool = Pool(1);
        static VuMtx c[1];
        c[0] = Clump(0, 0);
        Field(pool, c, 1, 1);
        const ZoVec *list[ZOWIND_PUSHERS] = {};
        for (size_t i = 0; i < at.size(); i++)
            list[i] = &at[i];
        ZoWindAnimate(list);
        return std::vector<float>{c[0].m[1][0], c[0].m[1][2]};
    };
    const ZoVec low{0.2f, 0.1f, 0}, high{-0.2f, 1.5f, 0}; // same ground distance, above the top
    EXPECT_EQ(run({low, high}), run({low}));
    EXPECT_EQ(run({high, low}), run({high}));
    // Without this check the equalities above would prove nothing, since both pushers might bend
    // the clump alike.
    EXPECT_NE(run({low}), run({high}));
}

class WindPacket : public zotest::LineScene {};

TEST_F(WindPacket, TheFadeQuadwordMatchesTheGoldenBytes) {
    ZoWindStateReset();
    ZoRndrStream s{};
    uint32_t *at = reinterpret_cast<uint32_t *>(ZoRndrPacketCursor);
    s.tail = at;
    VuMtx m;
    ZoMtxIdentity(&m);
    m.m[2][3] = 0; // nearer than nearDist
    ZoWindDrawCallback(&s, &m, 1);
    // One clump adds eight words, two quadwords, to the stream. Being nearer than nearDist, it
    // gets 1.0 in all four fade values.
    ASSERT_EQ(s.tail, at + 8);
    const uint32_t one = 0x3F800000;
    const std::vector<uint32_t> golden = {0x10000001, 0, 0, 0x6C010013, one, one, one, one};
    EXPECT_EQ(std::vector<uint32_t>(at, at + 8), golden);
}

} // namespace
