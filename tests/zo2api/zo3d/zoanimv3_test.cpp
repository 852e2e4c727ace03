// V3 decoding and the animation buffer: packed samples decoded to values
// worked out by hand, the end sample, the row crossing, blends, subtrees.
#include "anim_fixture.h"
#include "zoanimv3.h"

namespace {

using namespace animtest;

// Counts hook calls from a lambda that captures nothing, so the counter lives at namespace scope;
// reset it before each use.
int HookCalls = 0;

// One node, nine samples over nine frames (sample = 0-based frame):
// channel 0 code 6, channel 1 code 7, the rest constants; translation only.
zotools::V3Anim Packed() {
    zotools::V3Anim a;
    a.samples = 9, a.frames = 9, a.nodes = 1;
    a.constants = {500, 0, 7, 3};
    a.constScale = 0.01f, a.constOffset = -1.0f;
    // A row is a base and four fractions of the way to the next row's base. Code 6 counts the way
    // in 63rds: 10 + (40 - 10) x 21 / 63 = 20. Code 7 counts it in 4095ths: 1000 + 3000 x 1365 /
    // 4095 = 2000. Changing one base therefore also changes the samples of the row before it.
    zotools::V3Channel c6;
    c6.code = 6, c6.scale = 0.5f, c6.offset = 1.0f;
    // v: 10 20 30 40 | 60 80 100 100 | 100 | (163)
    c6.rows = {{10, 0, 21, 42, 63}, {40, 21, 42, 63, 63}, {100, 63, 0, 0, 0}, {163, 0, 0, 0, 0}};
    zotools::V3Channel c7;
    c7.code = 7, c7.scale = 0.01f;
    // v: 1000 2000 3000 4000 | 4000 ...
    c7.rows = {{1000, 0, 1365, 2730, 4095}, {4000, 0, 0, 0, 0}};
    zotools::V3Channel k;
    k.code = 16; // 500 x 0.01 - 1 = 4
    a.entries = {c6, c7, k};
    for (int c = 3; c < 9; c++) {
        zotools::V3Channel z;
        z.code = 17; // 0 x 0.01 - 1 = -1
        a.entries.push_back(z);
    }
    a.presence = {ZOANIM_TRANS};
    return a;
}

// Repeats the scale and offset that Packed gives channel 0; change both together.
float Ch6(float v) {
    return v * 0.5f + 1.0f;
}

TEST_F(Anim, PackedSamplesDecodeAndInterpolate) {
    const ZoAnimV3 *v = static_cast<const ZoAnimV3 *>(Load(zotools::WriteV3Anim(Packed())));
    ASSERT_NE(v, nullptr);
    float out[9];
    // tau counts frames from 0, so 1.5 is halfway from sample 1 to sample 2: 20 to 30 gives 25. At
    // 3.25 the two samples are 40 and 60, from different rows: 45.
    struct {
        float tau, six, seven;
    } cases[] = {
        {0.0f, Ch6(10), 10.0f},
        {1.5f, Ch6(25), 25.0f},
        {3.25f, Ch6(45), 40.0f},                 // sample 3 towards sample 4, across the row
        {-5.0f, Ch6(10), 10.0f},                 // before the first frame: sample 0
        {20.0f, Ch6(100 + 63 * 0.9999f), 40.0f}, // the end: sample 7 with 0.9999
    };
    for (const auto &c : cases) {
        ZoAnimV3EvalNodeChannels(v, out, 0, nullptr, c.tau);
        EXPECT_NEAR(out[0], c.six, 2e-4) << c.tau;
        EXPECT_NEAR(out[1], c.seven, 1e-3) << c.tau;
        EXPECT_NEAR(out[2], 4.0f, 1e-5);
    }
    // The bulk decoder reads code 7 as the node evaluation does.
    ZoAnimV3DecodeSet(v, ZoAnimDefaultBuffer, 1, 0, 1.5f);
    const ZoAnimJoint &j = ZoAnimDefaultBuffer->joints[0];
    EXPECT_NEAR(j.translate[0], Ch6(25), 2e-4);
    EXPECT_NEAR(j.translate[1], 25.0f, 1e-3);
    // Channels 3 to 8 have constants that decode to -1, but the presence flags name translation
    // alone, so rotation and scale take their neutral 0 and 1.
    EXPECT_EQ(j.rotate[0], 0.0f); // absent groups
    EXPECT_EQ(j.scale[2], 1.0f);
    EXPECT_EQ(ZoAnimDefaultBuffer->flags[0], ZOANIM_TRANS);
}

TEST_F(Anim, AChannelListAndTheHoldFlagShapeTheNodeEvaluation) {
    zotools::V3Anim a = Packed();
    a.entries[0].hold = 1;
    a.constBias = 2; // constants read entry + 2 in the node evaluation
    const ZoAnimV3 *v = static_cast<const ZoAnimV3 *>(Load(zotools::WriteV3Anim(a)));
    ASSERT_NE(v, nullptr);
    float out[9];
    for (float &f : out)
        f = 99.0f;
    // The list names channels and ends with -1. Channel 0 has hold set, so 1.5 loses its fraction;
    // channel 2 has code 16, which is entry 0, and with the bias reads entry 2, the 7.
    const int8_t list[] = {0, 2, -1};
    ZoAnimV3EvalNodeChannels(v, out, 0, list, 1.5f);
    EXPECT_NEAR(out[0], Ch6(20), 2e-4); // held at sample 1
    EXPECT_EQ(out[1], 99.0f);           // not listed: untouched
    EXPECT_NEAR(out[2], 7 * 0.01f - 1.0f, 1e-5);
    EXPECT_EQ(out[3], 99.0f);
}

TEST_F(Anim, OneSampleEvaluatesSampleZero) {
    zotools::V3Anim a = Packed();
    a.samples = 1;
    const ZoAnimV3 *v = static_cast<const ZoAnimV3 *>(Load(zotools::WriteV3Anim(a)));
    ASSERT_NE(v, nullptr);
    float out[9];
    ZoAnimV3EvalNodeChannels(v, out, 0, nullptr, 5.0f);
    // With one sample there is nothing to interpolate towards, so time 5 gives sample 0 though
    // frames is still 9.
    EXPECT_NEAR(out[0], Ch6(10), 1e-5);
    // The end jump stays inside the samples.
    ZoAnimEndJumpFlag = 1;
    zotools::V3Anim j = Packed();
    j.endOffset = 200;
    const ZoAnimV3 *w = static_cast<const ZoAnimV3 *>(Load(zotools::WriteV3Anim(j)));
    ASSERT_NE(w, nullptr);
    ZoAnimV3EvalNodeChannels(w, out, 0, nullptr, 0.0f);
    // An endOffset of 200 points far past the nine samples, and the result must equal that of a
    // time past the end: sample 7 with 0.9999.
    EXPECT_NEAR(out[0], Ch6(100 + 63 * 0.9999f), 2e-4);
    // The flag is global, so it goes back to 0 for the tests that follow.
    ZoAnimEndJumpFlag = 0;
}

zotools::V3Anim Rotations(float x, uint8_t presence) {
    zotools::V3Anim a;
    a.nodes = 1;
    a.constScale = 0.001f, a.constOffset = -32.768f;
    // Rounds x to a 16-bit count of 0.001 steps above -32.768: 3.0 becomes 35768 and decodes to
    // 3.0 again. x must lie from -32.768 to 32.767. All nine default entries read this one
    // constant.
    a.constants = {uint16_t((x + 32.768f) / 0.001f + 0.5f)};
    a.entries.resize(9);
    a.presence = {presence};
    return a;
}

TEST_F(Anim, BlendsTurnTheShortWayAndMoveAbsentScaleTowardsOne) {
    Object o({255});
    const ZoAnimV3 *v =
        static_cast<const ZoAnimV3 *>(Load(zotools::WriteV3Anim(Rotations(3.0f, ZOANIM_ROT))));
    ASSERT_NE(v, nullptr);
    ZoAnimJoint &j = ZoAnimDefaultBuffer->joints[0];
    j = {{0, 0, 0}, {-3.0f, 0, 0}, {3, 3, 3}};
    ASSERT_TRUE(ZoAnimBufferDecodeV3(nullptr, v, 0, 0, &o.obj, nullptr, 1.0f, 0.5f));
    // 3.0 is 6 away from -3.0 going up but 0.283 going down through -pi, so the target counts as 3
    // - 2 x pi = -3.283 and halfway is -3.1416. A plain average would give 0.
    EXPECT_NEAR(j.rotate[0], -3.1416f, 2e-3);
    EXPECT_NEAR(j.scale[0], 2.0f, 1e-5); // 3 x 0.5 + 0.5
}

TEST_F(Anim, ASubtreeDecodeKeepsTheOtherJoints) {
    Object o({255, 0, 1, 0}); // joint 1's subtree: joints 1 and 2
    zotools::V3Anim a = Rotations(0.5f, ZOANIM_ROT);
    a.nodes = 4;
    a.entries.resize(36);
    a.presence = {1, 1, 1, 1};
    const ZoAnimV3 *v = static_cast<const ZoAnimV3 *>(Load(zotools::WriteV3Anim(a)));
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 4; i++)
        ZoAnimDefaultBuffer->joints[i] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    // Joint 3 hangs from joint 0, so it follows the subtree in number order without being part of
    // it and must keep its 9s, as joint 0 does. In joints 1 and 2 the decoded 0.5 replaces the 9
    // outright.
    ASSERT_TRUE(ZoAnimBufferDecodeV3(nullptr, v, 1, 1, &o.obj, nullptr, 1.0f, 0.0f));
    EXPECT_EQ(ZoAnimDefaultBuffer->joints[0].rotate[0], 9.0f);
    EXPECT_NEAR(ZoAnimDefaultBuffer->joints[1].rotate[0], 0.5f, 1e-3);
    EXPECT_NEAR(ZoAnimDefaultBuffer->joints[2].rotate[0], 0.5f, 1e-3);
    EXPECT_EQ(ZoAnimDefaultBuffer->joints[3].rotate[0], 9.0f);
}

TEST_F(Anim, TheSampleWalkPosesTheSampleObject) {
    Object o({255, 0, 0});
    void *image = nullptr;
    const void *walk = Load(zotools::WriteAni5Image(zotools::SampleWalkV3(3)), &image);
    ASSERT_NE(walk, nullptr);
    VuMtx out[3];
    HookCalls = 0;
    ZoHGobjEvalAnimJoints(
        &o.obj, nullptr, nullptr, 0, walk, out,
        [](VuMtx *, void *, const float *, const float *, const float *, float) { HookCalls++; },
        nullptr, 9.0f);
    // Three joints are posed, yet the hook runs once per pose and not once per joint.
    EXPECT_EQ(HookCalls, 1);
    // The arm hangs at (1.5, 0.5, 0) from the body, the tail 1.5 below it.
    EXPECT_NEAR(out[1].m[3][0] - out[0].m[3][0], 1.5f, 0.2f);
    EXPECT_NEAR(out[2].m[3][1] - out[0].m[3][1], -1.5f, 0.2f);
    // Half a cycle on, the arm has swung the other way.
    VuMtx later[3];
    ZoHGobjEvalAnimJoints(&o.obj, nullptr, nullptr, 0, walk, later, nullptr, nullptr, 25.0f);
    // A negative product means opposite signs, whatever the size of the swing.
    EXPECT_LT(out[1].m[1][2] * later[1].m[1][2], 0.0f);
}

TEST_F(Anim, HostileV3DataIsRefusedWithAMessage) {
    const zotools::AnimBytes good = zotools::WriteV3Anim(Packed());
    ASSERT_NE(Load(good), nullptr);
    auto patched = [&](size_t at, uint16_t v) {
        zotools::AnimBytes b = good;
        std::memcpy(&b[at], &v, 2);
        return b;
    };
    // The word at byte 44 gives the place of the 16-bit codes, so the code of channel c is at
    // codes + 2 x c. Channel 3 opens the rotation group, which Packed leaves absent.
    uint32_t codes;
    std::memcpy(&codes, &good[44], 4);
    const zotools::AnimBytes cases[] = {
        patched(4, 4000),             // nodes beyond the codes
        patched(6, 60000),            // samples beyond the rows
        patched(8, 2),                // rows narrower than the packed channels
        patched(codes, 3),            // a code without a decoder
        patched(codes + 2 * 3, 6),    // packed rotation in an absent group
        patched(codes + 2 * 2, 9000), // a constant past the table
    };
    for (const auto &c : cases) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture console;
        EXPECT_EQ(Load(c), nullptr);
        EXPECT_EQ(trap.count(), 0);
        EXPECT_NE(console.text().find("refused"), std::string::npos) << console.text();
    }
    for (size_t cut = 4; cut < good.size(); cut += 3) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture console;
        EXPECT_EQ(Load(zotools::AnimBytes(good.begin(), good.begin() + long(cut))), nullptr) << cut;
        EXPECT_EQ(trap.count(), 0) << cut;
    }
}

TEST_F(Anim, AnObjectLargerThanTheBufferIsRefused) {
    Object o({255, 0, 0});
    ZoAnimBuffer small = *ZoAnimDefaultBuffer;
    // Just the copy's capacity is lowered. The object has three joints, one more than fits, while
    // the animation's single node would fit.
    small.capacity = 2;
    const ZoAnimV3 *v =
        static_cast<const ZoAnimV3 *>(Load(zotools::WriteV3Anim(Rotations(1.0f, 1))));
    ASSERT_NE(v, nullptr);
    zotest::ConsoleCapture console;
    EXPECT_FALSE(ZoAnimBufferDecodeV3(&small, v, 1, 0, &o.obj, nullptr, 1.0f, 0.0f));
    EXPECT_NE(console.text().find("does not fit the animation buffer"), std::string::npos);
}

} // namespace

namespace {

using namespace animtest;

int Hooks = 0;
float HookRootB = 0;
void CountHook(VuMtx *, void *, const float *, const float *rootB, const float *, float) {
    Hooks++;
    // -1 stands for a call without a second root, so it cannot be mistaken for a root at 0.
    HookRootB = rootB ? rootB[0] : -1;
}

TEST_F(Anim, TheTranslationFlaggedBuildIgnoresUnflaggedTranslations) {
    Object o({255, 0});
    ZoAnimBuffer *b = ZoAnimDefaultBuffer;
    b->inUse = 2;
    b->joints[0] = b->joints[1] = {{4, 5, 6}, {0, 0, 0}, {1, 1, 1}};
    b->flags[0] = ZOANIM_TRANS;
    b->flags[1] = 0;
    zotools::V3Anim a = Rotations(0, 0);
    a.nodes = 2;
    a.entries.resize(18);
    a.presence = {0, 0};
    const void *v = Load(zotools::WriteV3Anim(a));
    ASSERT_NE(v, nullptr);
    VuMtx out[2];
    Hooks = 0;
    ZoAnimBufferToJoints(nullptr, &o.obj, out, v, CountHook, nullptr, nullptr);
    EXPECT_EQ(Hooks, 1);
    // Row 3 is the position, with z negated. If joint 1's own translation counted, its row would
    // be (8, 10, -12).
    ExpectRow(out[0], 3, 4, 5, -6);
    ExpectRow(out[1], 3, 4, 5, -6); // its own (4, 5, 6) left out: only the parent's
}

TEST_F(Anim, ABlendOfTwoV3AnimationsCallsTheHookOnceWithBothRoots) {
    Object o({255, 0});
    zotools::V3Anim a = Rotations(2.0f, ZOANIM_TRANS | ZOANIM_ROT);
    a.nodes = 2;
    a.entries.resize(18);
    // Replaces the flags given to Rotations: with rotation absent, the shared constant 2 does not
    // act as an angle, and joint 1 simply adds its translation to the root's.
    a.presence = {ZOANIM_TRANS, ZOANIM_TRANS};
    const void *v = Load(zotools::WriteV3Anim(a));
    ASSERT_NE(v, nullptr);
    VuMtx out[2];
    Hooks = 0;
    ZoHGobjBlendAnimJoints(&o.obj, nullptr, nullptr, 0, v, v, out, CountHook, nullptr, 1, 1, 0.5f);
    EXPECT_EQ(Hooks, 1);
    EXPECT_NEAR(HookRootB, 2.0f, 1e-3);
    ExpectRow(out[1], 3, 4, 4, -4, 1e-3f); // (2, 2, -2) twice over
}

} // namespace
