// Blend-shape weights: the slot array and the VU1 uploads of each slot's
// channel values, for both formats, single and blended.
#include <cstring>

#include "anim_fixture.h"
#include "frame_fixture.h"

namespace {

using namespace animtest;

// Weights are worked out inside an open scene, so SetUp brings up the frame system, then the
// animation pool, then opens the scene, and TearDown undoes the three in reverse.
class Weights : public zotest::FrameSystem, protected AnimPool {
  protected:
    Weights() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        StartAnim();
        ZoRndrBeginSceneTarget(-1);
    }
    void TearDown() override {
        ZoRndrEndScene();
        StopAnim();
        FrameSystem::TearDown();
    }
};

// A new-format animation of constants: nodes x channels, value 10 x node + channel + 1.
zotools::NewAnim Constant(int nodes, int channels, float scale = 1.0f) {
    zotools::NewAnim a;
    a.frames = 10;
    a.nodes = int16_t(nodes);
    a.channels = int16_t(channels);
    a.flags.assign(size_t(nodes), 0);
    // Entries run node by node, so channel c of node n is entry n x channels + c. With a scale of
    // 2, node 1 starts at 2 x 11 = 22.
    for (int n = 0; n < nodes; n++)
        for (int c = 0; c < channels; c++) {
            zotools::NewAnimChannel e;
            e.constant = scale * float(10 * n + c + 1);
            a.entries.push_back(e);
        }
    return a;
}

// An upload's values, after checking its count and its unpack to VU 99.
std::vector<float> Values(const void *upload) {
    const uint32_t *w = static_cast<const uint32_t *>(upload);
    const uint32_t n = w[5];
    // Word 4 is the unpack code and word 5 the number of values, which are floats from word 6 on.
    // The count word travels with them, hence n + 1: three channels make an unpack of four words.
    EXPECT_EQ(w[4], ZoVifUnpack(ZOVIF_S_32, n + 1, 0x63));
    std::vector<float> v(n);
    for (uint32_t k = 0; k < n; k++)
        std::memcpy(&v[k], w + 6 + k, 4);
    return v;
}

using V = std::vector<float>;

TEST_F(Weights, EachSlotGetsItsNodesChannels) {
    const void *a = Load(zotools::WriteNewAnimImage(Constant(2, 3)));
    ASSERT_NE(a, nullptr);
    // Without a remap table one slot, node 0.
    void **w = ZoAnimEvalChannelWeights(4, nullptr, a, 1.0f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Values(w[0]), (V{1, 2, 3}));
    // -1 stays null; a node past the animation's gives no values.
    const int16_t remap[3] = {1, -1, 5};
    w = ZoAnimEvalChannelWeights(3, remap, a, 1.0f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Values(w[0]), (V{11, 12, 13}));
    EXPECT_EQ(w[1], nullptr);
    // Node 5 does not exist, yet its slot gets an upload with a count of 0; a null slot comes from
    // -1.
    EXPECT_EQ(Values(w[2]), V{});
    // Nothing to evaluate.
    EXPECT_EQ(ZoAnimEvalChannelWeights(0, remap, a, 1.0f), nullptr);
    EXPECT_EQ(ZoAnimEvalChannelWeights(3, remap, nullptr, 1.0f), nullptr);
    EXPECT_EQ(ZoAnimBlendChannelWeights(3, remap, nullptr, nullptr, 1.0f, 1.0f, 0.5f), nullptr);
}

TEST_F(Weights, BlendsCountAMissingChannelAsZero) {
    const void *a = Load(zotools::WriteNewAnimImage(Constant(1, 3)));
    const void *b = Load(zotools::WriteNewAnimImage(Constant(2, 2, 2.0f)), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int16_t remap[2] = {0, 1};
    struct Case {
        const void *a, *b;
        float w;
        V slot0, slot1;
    } const cases[] = {
        {a,
         b,
         0.25f,
         {1 * 0.75f + 2 * 0.25f, 2 * 0.75f + 4 * 0.25f, 3 * 0.75f},
         {22 * 0.25f, 24 * 0.25f}},
        {nullptr, b, 0.5f, {1, 2}, {11, 12}},
        {a, nullptr, 0.5f, {0.5f, 1, 1.5f}, {}},
    };
    // The mix is a x (1 - w) + b x w, as long as the longer side. Slot 0 at 0.25 gives 1.25, 2.5
    // and 2.25, the third with nothing from b; a has no node 1, so slot 1 is b x 0.25. The weight
    // still applies when one animation is null.
    for (const Case &c : cases) {
        void **w = ZoAnimBlendChannelWeights(2, remap, c.a, c.b, 1.0f, 1.0f, c.w);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Values(w[0]), c.slot0);
        EXPECT_EQ(Values(w[1]), c.slot1);
    }
}

// Two blocks; node 0 in both, node 1 only in the second, which holds a
// curve on channel 1.
zotools::OldAnim OldWeights() {
    zotools::OldAnim a;
    a.frames = 60;
    for (int k = 0; k < 2; k++) {
        zotools::OldAnimBlock b;
        b.present = {true, k == 1};
        zotools::OldAnimNode n;
        n.constants = {float(k + 1), float(k + 2)};
        n.curves = {-1, -1};
        b.nodes = {n, n};
        b.nodes[1].constants = {5, 0, 7};
        // Curve index 0 is set for the first block too, which has no curves; present is false
        // there, so this node is left out of it.
        b.nodes[1].curves = {-1, 0, -1};
        if (k == 1)
            b.curves.push_back({0x1u, 1, {{33, 0, 0, 9}}}); // a step
        a.blocks.push_back(b);
    }
    return a;
}

TEST_F(Weights, OldAnimationsTakeTheNodeOfTheTimesBlock) {
    ZoAnimData *a = LoadOld(OldWeights());
    ASSERT_NE(a, nullptr);
    const int16_t remap[2] = {0, 1};
    void **w = ZoAnimEvalChannelWeightsOld(2, remap, a, 5.0f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Values(w[0]), (V{1, 2}));
    EXPECT_EQ(Values(w[1]), V{}); // no node 1 in the first block
    w = ZoAnimEvalChannelWeightsOld(2, remap, a, 40.0f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Values(w[0]), (V{2, 3}));
    // Channels 0 and 2 are constants, and channel 1 takes the step of 9, whose mask bit 0 is frame
    // 33 in this block.
    EXPECT_EQ(Values(w[1]), (V{5, 9, 7}));
    // One animation is blended with itself at two times, so each side must pick its own block.
    // Slot 1 has no node at time 5 and comes out as half of 5, 9 and 7.
    w = ZoAnimBlendChannelWeightsOld(2, remap, a, a, 5.0f, 40.0f, 0.5f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Values(w[0]), (V{1.5f, 2.5f}));
    EXPECT_EQ(Values(w[1]), (V{2.5f, 4.5f, 3.5f}));
    w = ZoAnimEvalChannelWeightsOld(1, nullptr, a, 40.0f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Values(w[0]), (V{2, 3}));
    EXPECT_EQ(ZoAnimEvalChannelWeightsOld(1, nullptr, nullptr, 1.0f), nullptr);
}

TEST_F(Weights, SampledDataIsRefusedWithAWarning) {
    const void *v3 = Load(zotools::WriteV3Anim(zotools::SampleWalkV3(2)));
    ASSERT_NE(v3, nullptr);
    zotest::ConsoleCapture console;
    EXPECT_EQ(ZoAnimEvalChannelWeights(1, nullptr, v3, 1.0f), nullptr);
    EXPECT_NE(console.text().find("no blend-shape weights"), std::string::npos) << console.text();
}

} // namespace
