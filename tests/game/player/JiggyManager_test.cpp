// The jiggy manager: its pools and the refusal that raises the next frame's
// minimum, the wobble chance's floor, "NoJib" parts, and parts that come
// back to rest exactly where they were.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/player/JiggyManager.h"
#include "tests/game/game_state.h"

namespace {

using gametest::GameTest;

// A level object of n parts, each a static special with its own matrix.
struct TestObject {
    explicit TestObject(int n, float size = 1.0f) : parts(n), recs(n), insts(n), handles(n) {
        // The records keep c_str() pointers into these strings, so the vector must not reallocate
        // once the loop has started; reserving n places first prevents that.
        names.reserve(n);
        for (int i = 0; i < n; i++) {
            names.push_back("Part" + std::to_string(i));
            insts[i] = {};
            insts[i].matrix = ZoMtxIdentityConst;
            recs[i] = {};
            recs[i].instance = &insts[i];
            recs[i].name = names[i].c_str();
            // The scene pointer is just the address of an int. It is non-null and distinct for
            // each object, but nothing may read a scene through it.
            handles[i] = {reinterpret_cast<ZoGScn *>(&scene), &recs[i], nullptr};
            parts[i] = {0};
        }
        // The model and the object point into this instance's own vectors and members. A copied or
        // moved TestObject would still refer to the old one, so it has to stay where it was built.
        model = {int16_t(n), parts.data()};
        object = {&model, handles.data(), size, 0.25f, 0, &anchor};
    }
    int scene = 0;
    std::vector<JigglePart> parts;
    std::vector<ZoSpecialRec> recs;
    std::vector<ZoSpecialInstRec> insts;
    std::vector<ZoHSpecial> handles;
    std::vector<std::string> names;
    JiggleModel model{};
    VuVec anchor{10, 20, 30, 1};
    JiggleObject object{};
};

class Jiggy : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        FrameTiming.dt = 1.0f / 30.0f;
        // The manager is built on top_ and end_, so UsePool has to run first.
        mgr = static_cast<JiggyManager *>(ThingsAdd(new JiggyManager(&top_, end_)));
    }
    void Frame() { mgr->Update(nullptr, nullptr); }
    // Looks for the object's address among the live owner records. The accepted bit in the
    // object's flags cannot be used instead, since a refused object can carry it too.
    bool Accepted(const TestObject &o) const {
        for (int i = 0; i < mgr->ownerCount; i++)
            if (mgr->owners[i].key == &o.object)
                return true;
        return false;
    }
    JiggyManager *mgr = nullptr;
};

TEST_F(Jiggy, PoolsAreCarvedAlignedAndLinked) {
    EXPECT_EQ(TheJiggyManager, mgr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mgr->bits) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mgr->owners) % 16, 0u);
    EXPECT_EQ(mgr->freeCount, JIGGY_BITS);
    EXPECT_EQ(mgr->frame, JIGGY_FRAME_START);
    // Walks the free list to its null end, so a broken link shows up even when freeCount is right.
    int n = 0;
    for (JiggyBit *b = mgr->freeBits; b; b = b->next)
        n++;
    EXPECT_EQ(n, JIGGY_BITS);
}

TEST_F(Jiggy, TwelveObjectsAndARefusalRaisesTheNextMinimum) {
    std::vector<std::unique_ptr<TestObject>> objs;
    for (int i = 0; i < 13; i++)
        objs.push_back(std::make_unique<TestObject>(1));
    for (int i = 0; i < 12; i++)
        mgr->Jiggle(&objs[i]->object, 0.2f);
    for (int i = 0; i < 12; i++)
        EXPECT_TRUE(Accepted(*objs[i])) << i;
    // All twelve records are taken. The new request is refused although 0.7 beats the 0.2 of each
    // holder: strength evicts nobody within the frame.
    mgr->Jiggle(&objs[12]->object, 0.7f);
    EXPECT_FALSE(Accepted(*objs[12]));
    EXPECT_EQ(mgr->maxRefused, 0.7f);
    EXPECT_NE(objs[12]->object.flags & (uint64_t(1) << JIGGY_ACCEPTED_BIT), 0u);
    Frame();
    EXPECT_EQ(mgr->minStrength, 0.7f);
    // Weaker requests are ignored this frame, even for objects holding a record.
    TestObject weak(1);
    mgr->Jiggle(&weak.object, 0.5f);
    EXPECT_EQ(weak.object.flags, 0u);
    // This object still has its record from the first round, but 0.5 is under the minimum of 0.7,
    // so its stamp stays at the older frame.
    mgr->Jiggle(&objs[0]->object, 0.5f);
    EXPECT_NE(mgr->owners[0].stamp, mgr->frame);
    mgr->Jiggle(&objs[0]->object, 0.8f);
    EXPECT_EQ(mgr->owners[0].stamp, mgr->frame);
    EXPECT_EQ(mgr->owners[0].strength, 0.8f);
}

TEST_F(Jiggy, AnObjectWithMorePartsThanFreeBitsIsRefused) {
    // The sizes straddle what the first object leaves: 100 + 44 uses up the pool exactly, while
    // 100 + 45 is one too many.
    TestObject big(100), tooMany(45), fits(44);
    mgr->Jiggle(&big.object, 1.0f);
    EXPECT_EQ(mgr->freeCount, JIGGY_BITS - 100);
    mgr->Jiggle(&tooMany.object, 0.3f);
    EXPECT_FALSE(Accepted(tooMany));
    EXPECT_EQ(mgr->maxRefused, 0.3f);
    mgr->Jiggle(&fits.object, 0.3f);
    EXPECT_TRUE(Accepted(fits));
    EXPECT_EQ(mgr->freeCount, 0);
    mgr->Release(&big.object);
    EXPECT_EQ(mgr->freeCount, 100);
    EXPECT_FALSE(Accepted(big));
}

TEST_F(Jiggy, NoJibPartsAndSmallObjectsGetNoBits) {
    TestObject o(3), tiny(2, 0.05f);
    // The mixed case shows that the name test ignores case. Of three parts, two then get bits.
    o.recs[1].name = "nOjIb_Handle";
    mgr->Jiggle(&o.object, 0.0f); // strength 0 passes a minimum of 0
    ASSERT_TRUE(Accepted(o));
    EXPECT_EQ(mgr->owners[0].count, 2);
    EXPECT_EQ(mgr->freeCount, JIGGY_BITS - 2);
    mgr->Jiggle(&tiny.object, 1.0f);
    EXPECT_FALSE(Accepted(tiny));
    // An object that is too small is turned away before its flags are touched, unlike one refused
    // because the records are full.
    EXPECT_EQ(tiny.object.flags, 0u);
}

// 30 bits at strength 0 give (6536 - 3930) x 0.25 = 651: the floor of 654 holds.
TEST_F(Jiggy, TheWobbleChanceNeverFallsBelowTheFloor) {
    struct Case {
        uint16_t seed; // the first roll is 652, then 654
        // A roll starts a wobble only when it is below the chance. 652 is above the computed 651
        // and still starts, which needs the floor, while 654 equals the floor and does not.
        bool starts;
    } cases[] = {{33975, true}, {21697, false}};
    for (const Case &c : cases) {
        // The last pass's object is gone by now, so its record is dropped first; owners[0] is then
        // this pass's object.
        mgr->Reset();
        TestObject o(30);
        mgr->Jiggle(&o.object, 0.0f);
        ASSERT_EQ(mgr->owners[0].count, 30);
        // Seeded right before the update, so that the first roll goes to the first bit in the
        // list.
        GameSys.randomValue = c.seed;
        Frame();
        EXPECT_EQ(mgr->owners[0].list->timer > 0.0f, c.starts) << c.seed;
    }
}

TEST_F(Jiggy, PartsReturnToTheirRestMatrixWithItsScale) {
    TestObject o(2);
    for (ZoSpecialInstRec &inst : o.insts) {
        inst.matrix = ZoMtxIdentityConst;
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                inst.matrix.m[r][c] *= 2.0f;
        inst.matrix.m[3][0] = 5.0f;
    }
    const VuMtx original = o.insts[0].matrix;
    o.parts[1].flags = JIGGY_PART_DRAWN;
    GameSys.randomValue = 0; // first roll 1: the drawn part starts at once
    bool moved = false;
    // Twenty frames of requests are followed by twenty without, which lets the record go stale and
    // the wobble settle.
    for (int f = 0; f < 40; f++) {
        if (f < 20)
            mgr->Jiggle(&o.object, 1.0f);
        Frame();
        // Remembers any movement along the way. Without it, a part that was never touched would
        // pass the rest check below.
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                moved |= std::fabs(o.insts[0].matrix.m[r][c] - original.m[r][c]) > 1e-4f;
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(Accepted(o)); // stale and settled: freed
    EXPECT_EQ(mgr->freeCount, JIGGY_BITS);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(o.insts[0].matrix.m[r][c], original.m[r][c], 1e-5f) << r << c;
    // The drawn part's special is never written.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(o.insts[1].matrix.m[r][c], original.m[r][c]);
}

TEST_F(Jiggy, DrawnPartsSitAtTheAnchor) {
    TestObject o(1);
    o.parts[0].flags = JIGGY_PART_DRAWN;
    o.insts[0].matrix.m[3][0] = 1.0f;
    GameSys.randomValue = 11227; // the first roll is 60000: no wobble yet
    mgr->Jiggle(&o.object, 0.0f);
    Frame();
    const JiggyBit *b = mgr->owners[0].list;
    ASSERT_EQ(b->drawn, 1);
    EXPECT_EQ(b->timer, 0.0f);
    // The anchor is added to the part's own translation: 10 + 1 in x, and 20 and 30 unchanged in y
    // and z.
    EXPECT_EQ(b->drawMatrix.m[3][0], 11.0f);
    EXPECT_EQ(b->drawMatrix.m[3][1], 20.0f);
    EXPECT_EQ(b->drawMatrix.m[3][2], 30.0f);
}

} // namespace
