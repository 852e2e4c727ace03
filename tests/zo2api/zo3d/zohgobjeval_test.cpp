// Joint evaluation: a two-joint object posed and blended to matrices worked
// out by hand, scale compensation, modifier clamps, adjustments, the hook.
#include "anim_fixture.h"
#include "zovu0.h"

namespace {

using namespace animtest;

constexpr float kQuarter = 1.5708f; // 16384 ZoAngle units, truncated
constexpr float kDeg = 3.14159265f / 180.0f;

// Node 0 turned a quarter about z and moved to (1, 2, 3); node 1 one up.
zotools::NewAnim PoseA() {
    return Constants({{1, 2, 3, 0, 0, kQuarter, 1, 1, 1}, {0, 1, 0, 0, 0, 0, 1, 1, 1}},
                     {ZOANIM_ROT, 0});
}
zotools::NewAnim PoseB() {
    return Constants({{3, 2, 1, 0, 0, 0, 1, 1, 1}, {0, 3, 0, 0, 0, 0, 1, 1, 1}}, {ZOANIM_ROT, 0});
}

struct HookLog {
    int calls = 0;
    float rootA[3] = {}, weight = -1;
    bool hadB = false;
};
void Hook(VuMtx *, void *data, const float *rootA, const float *rootB, const float *, float w) {
    HookLog *log = static_cast<HookLog *>(data);
    log->calls++;
    if (rootA)
        std::memcpy(log->rootA, rootA, 12);
    log->hadB = rootB != nullptr;
    log->weight = w;
}

TEST_F(Anim, TwoJointsPoseToTheirWorldMatrices) {
    Object o({255, 0});
    const void *a = Load(zotools::WriteNewAnimImage(PoseA()));
    ASSERT_NE(a, nullptr);
    VuMtx out[2];
    HookLog log;
    ZoHGobjEvalAnimJoints(&o.obj, nullptr, nullptr, 0, a, out, Hook, &log, 1.0f);
    EXPECT_EQ(log.calls, 1);
    // A quarter turn about z; translation z negated by the change of handedness.
    ExpectRow(out[0], 0, 0, 1, 0);
    ExpectRow(out[0], 1, -1, 0, 0);
    ExpectRow(out[0], 2, 0, 0, 1);
    ExpectRow(out[0], 3, 1, 2, -3);
    // The child one up in its parent's turned axes.
    ExpectRow(out[1], 0, 0, 1, 0);
    ExpectRow(out[1], 3, 0, 2, -3);
    // Joints past the nodes get the identity, not chained.
    Object three({255, 0, 1});
    VuMtx out3[3];
    ZoHGobjEvalAnimJoints(&three.obj, nullptr, nullptr, 0, a, out3, nullptr, nullptr, 1.0f);
    ExpectRow(out3[2], 3, 0, 0, 0);
    ExpectRow(out3[2], 0, 1, 0, 0);
}

TEST_F(Anim, TwoJointsBlendToTheirWorldMatrices) {
    Object o({255, 0});
    const void *a = Load(zotools::WriteNewAnimImage(PoseA()));
    const void *b = Load(zotools::WriteNewAnimImage(PoseB()));
    ASSERT_TRUE(a && b);
    VuMtx out[2];
    ZoHGobjBlendAnimJoints(&o.obj, nullptr, nullptr, 0, a, b, out, nullptr, nullptr, 1.0f, 1.0f,
                           0.5f);
    const float h = 0.70710677f; // an eighth turn: 8192 units
    ExpectRow(out[0], 0, h, h, 0);
    ExpectRow(out[0], 1, -h, h, 0);
    ExpectRow(out[0], 3, 2, 2, -2);
    ExpectRow(out[1], 3, 2 - 2 * h, 2 + 2 * h, -2);
    // The modifier variant hands the hook both roots and the weight.
    HookLog log;
    ZoHGobjBlendAnimMods(&o.obj, a, b, 0, nullptr, out, Hook, &log, 1.0f, 1.0f, 0.25f);
    EXPECT_EQ(log.calls, 1);
    EXPECT_TRUE(log.hadB);
    EXPECT_EQ(log.weight, 0.25f);
    EXPECT_NEAR(log.rootA[2], -3.0f, 1e-6); // node A's own translation, z negated
}

TEST_F(Anim, ABlendOf170And190DegreesTurnsTheShortWay) {
    Object o({255});
    const void *a = Load(zotools::WriteNewAnimImage(
        Constants({{0, 0, 0, 0, 0, 170 * kDeg, 1, 1, 1}}, {ZOANIM_ROT})));
    const void *b = Load(zotools::WriteNewAnimImage(
        Constants({{0, 0, 0, 0, 0, -170 * kDeg, 1, 1, 1}}, {ZOANIM_ROT})));
    ASSERT_TRUE(a && b);
    VuMtx out[1];
    ZoHGobjBlendAnimJoints(&o.obj, nullptr, nullptr, 0, a, b, out, nullptr, nullptr, 1, 1, 0.5f);
    EXPECT_NEAR(out[0].m[0][0], -1.0f, 1e-3); // 180 degrees, not 0
}

TEST_F(Anim, ScaleCompensationDividesOutTheParentsScale) {
    for (float parentScale : {2.0f, 0.0f}) {
        Object o({255, 0});
        const float s = parentScale;
        const void *a = Load(zotools::WriteNewAnimImage(
            Constants({{0, 0, 0, 0, 0, 0, s, s, s}, {0, 1, 0, 0, 0, 0, 1, 1, 1}},
                      {ZOANIM_SCALE, ZOANIM_SCALECOMP})));
        ASSERT_NE(a, nullptr);
        VuMtx out[2];
        ZoHGobjEvalAnimJoints(&o.obj, nullptr, nullptr, 0, a, out, nullptr, nullptr, 1.0f);
        if (s == 2.0f) {
            ExpectRow(out[1], 0, 1, 0, 0);
            ExpectRow(out[1], 1, 0, 1, 0);
            ExpectRow(out[1], 2, 0, 0, 1);
        } else {
            ExpectRow(out[1], 0, 0, 0, 0);
            ExpectRow(out[1], 1, 0, 0, 0);
        }
        // The joint's own output scale: 1 under a parent of 2, 0 under 0.
        const ZoAnimData2 *r = static_cast<const ZoAnimData2 *>(a);
        ZoAnimTime t;
        ZoAnimData2CalcTime(r, &t, 1.0f);
        const ZoVec parent = {s, s, s};
        ZoVec scale;
        VuMtx m;
        ZoAnimJoint2EvalBasic(r->channelTable + 9, r->keyTypes + 9, ZOANIM_SCALECOMP, &t,
                              &o.joints[1], &scale, &parent, &m, nullptr);
        EXPECT_EQ(scale.x, s == 2.0f ? 1.0f : 0.0f);
    }
}

TEST_F(Anim, ARotationClampReadsTheAnglesLow16Bits) {
    Object o({255});
    ZoJointMod mod{};
    mod.flags = ZOJOINTMOD_ROT | ZOJOINTMOD_CLAMPX;
    mod.rotMax[0] = 16384; // 90 degrees
    mod.rotMin[0] = -16384;
    struct {
        float degrees;
        int expect; // ZoAngle units of the clamped angle
    } cases[] = {{370, 1820}, {100, 16384}, {-100, -16384}, {45, 8192}};
    for (const auto &c : cases) {
        const void *a = Load(zotools::WriteNewAnimImage(
            Constants({{0, 0, 0, c.degrees * kDeg, 0, 0, 1, 1, 1}}, {ZOANIM_ROT})));
        ASSERT_NE(a, nullptr);
        VuMtx out[1];
        ZoHGobjEvalAnimMods(&o.obj, a, 1, &mod, out, nullptr, nullptr, 1.0f);
        VuMtx want;
        const int angles[3] = {c.expect, 0, 0};
        ZoMtxFromAnglesXYZ(&want, angles);
        EXPECT_NEAR(out[0].m[1][1], want.m[1][1], 2e-4) << c.degrees;
        EXPECT_NEAR(out[0].m[1][2], -want.m[1][2], 2e-4) << c.degrees; // handedness
    }
}

TEST_F(Anim, AdjustmentsApplyToTheJointTheirIdNames) {
    Object o({255, 0});
    o.map[1] = 1;
    const void *a = Load(zotools::WriteNewAnimImage(PoseA()));
    ASSERT_NE(a, nullptr);
    VuMtx adjust[3];
    for (VuMtx &m : adjust)
        m = ZoMtxIdentityConst;
    adjust[1].m[3][0] = 5; // joint 1 moved 5 along its own x first
    const int16_t ids[3] = {7, 1, -1};
    adjust[0].m[3][0] = 100, adjust[2].m[3][0] = 100; // ids beyond the table: ignored
    VuMtx out[2];
    ZoHGobjEvalAnimJoints(&o.obj, adjust, ids, 3, a, out, nullptr, nullptr, 1.0f);
    ExpectRow(out[0], 3, 1, 2, -3);
    ExpectRow(out[1], 3, 0, 2 + 5, -3); // (5, 1, 0) in the turned axes: (-1, 5) + (1, 2)
}

TEST_F(Anim, RestPosesChainTheRestMatrices) {
    Object o({255, 0});
    VuMtx out[2];
    ZoHGobjEvalRest(&o.obj, nullptr, nullptr, 0, out, nullptr, nullptr);
    ExpectRow(out[1], 3, 0, 1, 0);
    ZoJointMod mod{};
    mod.jointId = 1;
    mod.trans[0] = 2;
    ZoHGobjEvalRestMods(&o.obj, 1, &mod, out);
    ExpectRow(out[1], 3, 2, 1, 0);
}

// An old-format animation with no blocks poses nothing: the rest stays.
TEST_F(Anim, AnOldBlendOfAnimationsWithoutBlocksKeepsTheRest) {
    Object o({255, 0});
    ZoAnimData *empty = ZoAnimDataCreate(0);
    VuMtx rest[2], out[2];
    ZoHGobjEvalRest(&o.obj, nullptr, nullptr, 0, rest, nullptr, nullptr);
    ZoHGobjBlendAnimOld(&o.obj, empty, empty, 0, nullptr, out, 3.0f, 5.0f, 0.5f);
    EXPECT_EQ(std::memcmp(rest, out, sizeof out), 0);
    ZoAnimDataDestroy(empty);
}

} // namespace
