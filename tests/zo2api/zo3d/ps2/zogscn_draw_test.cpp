// A level scene without a display list drawn through its sort table and
// whole: box culling with the drawn flag, level of detail, per-instance
// far clip distances and animated instances, read back from the material's
// stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "gscfile.h"
#include "gscsample.h"
#include "stream_tags.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"

namespace {

using zotest::StreamTags;
using zotest::TagId;

// Instances of the level: what each is, where it stands and its clip value.
enum : int16_t { kNear, kBehind, kFarClipped, kLodFar, kAnimated, kHidden, kCount };

std::vector<uint8_t> LevelFixture() {
    zotools::GscWriter w;
    const int32_t path = w.Name("path");
    w.NameTable();
    w.MaterialSet({zotools::GscPlainMaterial(true)});
    const std::vector<uint8_t> square = zotools::GscSampleSquarePacket();
    // Object 0 gives way to object 1 nearer than 6; object 2 stands alone.
    zotools::GscObject lodFar, lodNear, plain;
    for (zotools::GscObject *o : {&lodFar, &lodNear, &plain}) {
        o->geoms = {{0, square}};
        o->min = {-1, -1, -1};
        o->max = {1, 1, 1};
    }
    lodFar.flags = ZOGOBJ_FLAG_LOD;
    lodFar.offset = {6.0f, 0, 0};
    w.ObjectSet({lodFar, lodNear, plain});
    std::vector<zotools::GscInstance> inst(kCount);
    auto at = [&](int i, float x, float z, int16_t object, int16_t clip) {
        inst[size_t(i)].matrix[12] = x;
        inst[size_t(i)].matrix[14] = z;
        inst[size_t(i)].object = object;
        inst[size_t(i)].clip = clip;
        inst[size_t(i)].flags = ZOGSCN_INST_SHOWN | ZOGSCN_INST_VISIBLE;
    };
    at(kNear, 0, 4, 0, 0);             // object 1 in place of 0
    at(kBehind, 0, -10, 2, 0);         // culled
    at(kFarClipped, 1, 12, 2, 8 * 16); // beyond its own far distance of 8
    at(kLodFar, -1, 20, 0, 0);         // object 0 itself
    at(kAnimated, 0, -30, 2, 0);       // drawn at its record's matrix
    at(kHidden, 0, 4, 2, 0);
    inst[kHidden].flags = ZOGSCN_INST_VISIBLE;
    w.InstanceSet(inst);
    w.InstAnimBlock(1, {kAnimated});
    w.SplineSet({{path, {{-1, 0, 4}, {1, 0, 4}, {1, 1, 5}}}});
    return w.Bytes();
}

class LevelDraw : public zotest::FrameSystem {
  protected:
    static constexpr int kPool = 128 * 1024;
    LevelDraw() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        ZoDisplayListsInit();
        FrameSystem::SetUp();
        pool_ = ZO_MALLOC(kPool);
        file_ = LevelFixture();
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        scene_ = ZoGScnReadFromMem(&top, top + kPool, file_.data(), int32_t(file_.size()));
        ASSERT_NE(scene_, nullptr);
        ASSERT_EQ(scene_->instanceCount, kCount);
        ZoRndrBeginSceneTarget(-1);
        // The animated record's matrix puts its instance in view.
        scene_->instAnims[0].matrix = ZoMtxIdentityConst;
        scene_->instAnims[0].matrix.m[3][2] = 6.0f;
        for (int i = 0; i < kCount; i++)
            scene_->instances[i].flags |= ZOGSCN_INST_DRAWN; // to see who clears it
    }
    void TearDown() override {
        ZoRndrEndScene();
        if (scene_)
            ZoGScnDestroy(scene_);
        ZO_FREE(pool_);
        FrameSystem::TearDown();
        ZoDisplayListsInit();
    }
    uint32_t Packet(int object) const {
        return uint32_t(reinterpret_cast<uintptr_t>(scene_->objects[object]->geom->packet));
    }
    std::vector<uint32_t> Calls() const {
        std::vector<uint32_t> out;
        for (const ZoDmaTag *t : StreamTags(&scene_->materials[0]->stream))
            if (TagId(t) == ZODMA_CALL && t->mark == ZODMA_GEOMCALL)
                out.push_back(t->addr);
        return out;
    }
    bool Drawn(int i) const { return scene_->instances[i].flags & ZOGSCN_INST_DRAWN; }
    void *pool_ = nullptr;
    std::vector<uint8_t> file_;
    ZoGScn *scene_ = nullptr;
};

TEST_F(LevelDraw, TheSortedDrawCullsPicksLevelsAndFollowsClipValues) {
    int16_t table[kCount];
    ASSERT_EQ(ZoGScnBuildSortTable(scene_, table), kCount);
    EXPECT_EQ(table[0], kFarClipped); // the only clip value: drawn last
    const float far = ZoCameraGetCurrent()->clipfar;
    ZoGScnDrawSorted(scene_, table, kCount);
    EXPECT_EQ(ZoCameraGetCurrent()->clipfar, far); // put back
    EXPECT_EQ(ZoRndrSceneClipHint, 0);
    EXPECT_TRUE(Drawn(kNear));
    EXPECT_FALSE(Drawn(kBehind));
    EXPECT_FALSE(Drawn(kFarClipped));
    EXPECT_TRUE(Drawn(kLodFar));
    EXPECT_TRUE(Drawn(kAnimated));
    EXPECT_TRUE(Drawn(kHidden)); // not visited: its flag stays
    // Last table entry first: the animated, the far level, the near one.
    EXPECT_EQ(Calls(), (std::vector<uint32_t>{Packet(2), Packet(0), Packet(1)}));
}

TEST_F(LevelDraw, AFarClipValueLargeEnoughLetsTheInstanceDraw) {
    scene_->instances[kFarClipped].clipPass = 30 * 16;
    int16_t table[kCount];
    ZoGScnBuildSortTable(scene_, table);
    ZoGScnDrawSorted(scene_, table, kCount);
    EXPECT_TRUE(Drawn(kFarClipped));
    EXPECT_EQ(Calls().size(), 4u);
}

TEST_F(LevelDraw, TheWholeDrawVisitsEveryInstanceByIndex) {
    ZoGScnDraw(scene_);
    EXPECT_FALSE(Drawn(kBehind));
    EXPECT_FALSE(Drawn(kFarClipped));
    EXPECT_EQ(Calls(), (std::vector<uint32_t>{Packet(2), Packet(0), Packet(1)}));
}

TEST_F(LevelDraw, TheListDrawTestsEachInstanceItself) {
    const int32_t list[] = {kNear, kBehind, kAnimated};
    const float defaultClip = 0.0f;
    int32_t last = 0;
    ZoGScnDrawList(scene_, 3, list, &defaultClip, &last);
    EXPECT_TRUE(Drawn(kNear));
    EXPECT_FALSE(Drawn(kBehind));
    EXPECT_EQ(Calls(), (std::vector<uint32_t>{Packet(2), Packet(1)}));
}

TEST_F(LevelDraw, TheSplineDisplayDrawsTheScenesSplinesOnlyWhenSwitchedOn) {
    // The lines go to the 2D stream.
    const uint32_t *before = ZoRndr2DStream->tail;
    ZoGScnDraw(scene_);
    EXPECT_EQ(ZoRndr2DStream->tail, before); // off by default
    EXPECT_EQ(ZoGScnSetSplineDisplay(2), 0);
    ZoGScnDraw(scene_);
    EXPECT_NE(ZoRndr2DStream->tail, before);
    EXPECT_EQ(ZoGScnSetSplineDisplay(0), 2);
}

} // namespace
