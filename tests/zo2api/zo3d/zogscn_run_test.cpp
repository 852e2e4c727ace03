// The scene at run time without drawing: the sort table, the clocks of
// animated instances and the colour mix spread over frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zoanim.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"

namespace {

TEST(SceneSortTable, LargestClipValueFirstEqualValuesInIndexOrder) {
    ZoGScnInstance inst[4] = {};
    const int16_t clips[4] = {0, 32, 16, 32};
    for (int i = 0; i < 4; i++)
        inst[i].clipPass = clips[i];
    ZoGScn s{};
    s.instances = inst;
    s.instanceCount = 4;
    int16_t table[4] = {};
    EXPECT_EQ(ZoGScnBuildSortTable(&s, table), 4);
    EXPECT_EQ(std::vector<int16_t>(table, table + 4), (std::vector<int16_t>{1, 3, 2, 0}));
}

// One animated scene instance over an animation of length 10 whose node 0
// the data lacks (identity), the instance at (4, 0, 0).
class InstanceClock : public testing::Test {
  protected:
    void SetUp() override {
        anim_ = ZoAnimDataCreate(1);
        anim_->frames = 10.0f;
        anim_->blocks[0] = ZoAnimBlockCreate(1);
        anim_->blocks[0]->nodes[0] = nullptr;
        table_[0] = anim_;
        inst_.matrix = ZoMtxIdentityConst;
        inst_.matrix.m[3][0] = 4.0f;
        inst_.flags = ZOGSCN_INST_SHOWN | ZOGSCN_INST_VISIBLE;
        scene_.instances = &inst_;
        scene_.instanceCount = 1;
        scene_.anims = table_;
        scene_.animCount = 1;
        scene_.instAnims = &rec_;
        scene_.instAnimMatrices = &matrix_;
        scene_.instAnimCount = 1;
        rec_.speed = 1.0f;
    }
    void TearDown() override {
        ZO_FREE(anim_->blocks[0]->nodes);
        ZO_FREE(anim_->blocks[0]);
        ZO_FREE(anim_);
    }
    ZoAnimData *anim_ = nullptr;
    void *table_[1] = {};
    ZoGScnInstance inst_{};
    alignas(16) ZoGScnInstAnim rec_{};
    alignas(16) VuMtx matrix_{};
    ZoGScn scene_{};
};

struct ClockCase {
    const char *what;
    uint32_t flags;
    float time, dt;
    float lastTime; // the time evaluated
    float after;    // the record's clock
    uint32_t flagsAfter;
};

const ClockCase clockCases[] = {
    {"looping wraps 12.5 to 3.5", 1 | 8, 12.0f, 0.5f, 3.5f, 3.5f, 1 | 8},
    {"not looping stops at the end", 1, 12.0f, 0.5f, 10.0f, 10.0f, 0},
    {"backwards at 3 evaluates 8", 1 | 2, 2.5f, 0.5f, 8.0f, 3.0f, 1 | 2},
    {"stopped keeps its time", 0, 5.0f, 0.5f, 5.0f, 5.0f, 0},
    {"below 1 stops at 1", 1, 0.0f, 0.5f, 1.0f, 1.0f, 0},
    {"waiting starts once past its start", 1 | 4, 2.5f, 0.5f, 2.0f, 2.0f, 1},
};

class InstanceClocks : public InstanceClock, public testing::WithParamInterface<ClockCase> {};

TEST_P(InstanceClocks, OneFrame) {
    const ClockCase &c = GetParam();
    rec_.flags = c.flags;
    rec_.time = c.time;
    rec_.startTime = 2.0f; // for the waiting case: 3 - (2 - 1) = 2
    ZoGScnUpdateInstances(&scene_, c.dt);
    EXPECT_FLOAT_EQ(rec_.lastTime, c.lastTime) << c.what;
    EXPECT_FLOAT_EQ(rec_.time, c.after) << c.what;
    EXPECT_EQ(rec_.flags, c.flagsAfter) << c.what;
    EXPECT_FLOAT_EQ(rec_.matrix.m[3][0], 4.0f) << c.what; // the instance's own translation
}

INSTANTIATE_TEST_SUITE_P(Cases, InstanceClocks, testing::ValuesIn(clockCases));

TEST_F(InstanceClock, AnUnchangedTimeIsNotEvaluatedButTheMatrixStillFollows) {
    rec_.flags = 0;
    rec_.time = 5.0f;
    ZoGScnUpdateInstances(&scene_, 0.1f);
    ASSERT_FLOAT_EQ(rec_.lastTime, 5.0f);
    matrix_.m[0][0] = 7.0f; // would be overwritten by an evaluation
    inst_.matrix.m[3][1] = 2.0f;
    ZoGScnUpdateInstances(&scene_, 0.1f);
    EXPECT_FLOAT_EQ(rec_.matrix.m[0][0], 7.0f);
    EXPECT_FLOAT_EQ(rec_.matrix.m[3][1], 2.0f);
}

TEST_F(InstanceClock, AHiddenInstanceIsSkippedOnceEvaluated) {
    rec_.flags = 1;
    rec_.time = 2.0f;
    inst_.flags = 0;
    ZoGScnUpdateInstances(&scene_, 1.0f); // never evaluated: runs once
    EXPECT_FLOAT_EQ(rec_.lastTime, 3.0f);
    ZoGScnUpdateInstances(&scene_, 1.0f);
    EXPECT_FLOAT_EQ(rec_.time, 3.0f);
}

TEST_F(InstanceClock, ARecordNamingNoAnimationIsSkipped) {
    rec_.flags = 1;
    rec_.time = 2.0f;
    rec_.anim = 5; // beyond the table
    ZoGScnUpdateInstances(&scene_, 1.0f);
    EXPECT_FLOAT_EQ(rec_.time, 2.0f);
}

// Two objects whose lists mix into a colour array: object 0 two records of
// 2 and 1 colours, object 1 one record of 3.
class ColourMix : public testing::Test {
  protected:
    void SetUp() override {
        std::memset(dst_, 0x11, sizeof dst_);
        Build(list0_, {{&dst_[0], 2}, {&dst_[2], 1}});
        Build(list1_, {{&dst_[3], 3}});
        objs_[0].colourMix = list0_.data();
        objs_[1].colourMix = list1_.data();
        ptrs_[0] = &objs_[0];
        ptrs_[1] = &objs_[1];
        scene_.objects = ptrs_;
        scene_.objectCount = 2;
    }
    struct Rec {
        uint32_t *dst;
        uint32_t count;
    };
    // Colour A white, colour B (0, 0x40, 0x80).
    static void Build(std::vector<uint32_t> &list, std::initializer_list<Rec> recs) {
        for (const Rec &r : recs) {
            list.push_back(uint32_t(reinterpret_cast<uintptr_t>(r.dst)));
            list.push_back(r.count);
            for (uint32_t i = 0; i < r.count; i++) {
                list.push_back(0xFFFFFFFFu);
                list.push_back(0x00804000u);
            }
        }
        list.push_back(0);
        list.push_back(0);
    }
    uint32_t dst_[6];
    std::vector<uint32_t> list0_, list1_;
    ZoGobj objs_[2]{};
    ZoGobj *ptrs_[2];
    ZoGScn scene_{};
};

TEST_F(ColourMix, WeightsMixEachChannelAndLeaveTheFourthByte) {
    void *cursor = nullptr;
    // Mode 0, amount 64: (255 x 191 + B x 64) >> 8.
    EXPECT_EQ(ZoGobjColourMix(&objs_[1], 64, 10, &cursor, 0, 0, 0), 7);
    EXPECT_EQ(dst_[3], 0x11DECEBEu);
    // A darkened mode: k = 64 x 128 >> 8 = 32, w0 = 64 x 224 >> 8 = 56, w1 = 191 x 224 >> 8 = 167.
    cursor = nullptr;
    ZoGobjColourMix(&objs_[1], 64, 10, &cursor, 1, 99, 128);
    EXPECT_EQ(dst_[3], 0x11C2B4A6u);
    cursor = nullptr;
    EXPECT_EQ(ZoGobjColourMix(&objs_[0], 0, 5, &cursor, 0, 0, 0), 2);
    ZoGobj none{};
    EXPECT_EQ(ZoGobjColourMix(&none, 0, 5, &cursor, 0, 0, 0), 5);
}

TEST_F(ColourMix, ABudgetSpreadsAPassOverFramesAndThePassEnds) {
    ZoGScnSetColourMix(&scene_, 255, 2); // every colour nearly B: B x 255 >> 8
    EXPECT_EQ(scene_.mixActive, 1);
    ZoGScnColourMixUpdate(&scene_); // object 0's first record
    EXPECT_EQ(dst_[0], 0x117F3F00u);
    EXPECT_EQ(dst_[2], 0x11111111u);
    ZoGScnColourMixUpdate(&scene_); // its second record, then object 1's
    EXPECT_EQ(dst_[2], 0x117F3F00u);
    EXPECT_EQ(dst_[5], 0x117F3F00u);
    EXPECT_EQ(scene_.mixActive, 0);      // back at the object it started from
    ZoGScnSetColourMix(&scene_, 255, 7); // the same amount: only the budget
    EXPECT_EQ(scene_.mixActive, 0);
    EXPECT_EQ(scene_.mixBudget, 7);
    ZoGScnSetColourMixMode(&scene_, 0, 5, 5); // mode 0 starts nothing
    EXPECT_EQ(scene_.mixActive, 0);
    ZoGScnSetColourMixMode(&scene_, 1, 5, 5); // values stored by the mode-0 call
    EXPECT_EQ(scene_.mixActive, 0);
    ZoGScnSetColourMixMode(&scene_, 1, 5, 6);
    EXPECT_EQ(scene_.mixActive, 1);
}

TEST_F(ColourMix, ListsWithNothingToMixDoNotHoldTheFrame) {
    objs_[0].colourMix = nullptr;
    objs_[0].colourMixAux = 1;
    objs_[1].colourMix = nullptr;
    ZoGScnSetColourMix(&scene_, 10, 100);
    ZoGScnColourMixUpdate(&scene_);
    EXPECT_EQ(scene_.mixActive, 0);
}

} // namespace
