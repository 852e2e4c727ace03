// The electric bolt's joints and the effects manager's arcs and beams that
// draw it: laying, easing, anchoring, fading and the slot tables.
#include <gtest/gtest.h>

#include "game/services/EffectsManager.h"
#include "game/services/ElectricWeaponArc.h"
#include "game/framework/bulletdef.h"
#include "tests/game/game_state.h"
#include "game/framework/support.h"
#include "zortfx.h"

namespace {

class ArcTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        FrameTimingInit(0);
        FrameTiming.dt = 0.05f; // the easing closes half the gap each frame
        UpdateFrameTime();
        effects_ = static_cast<EffectsManager *>(ThingsAdd(new EffectsManager()));
        arc_ = new ElectricWeaponArc();
    }
    void TearDown() override {
        delete arc_;
        GameTest::TearDown();
    }
    void Late() {
        arc_->Update(nullptr, nullptr);
        arc_->SpawnEndEffects();
    }
    EffectsManager *effects_ = nullptr;
    ElectricWeaponArc *arc_ = nullptr;
};

void ExpectAt(const VuVec &v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

TEST_F(ArcTest, TheFirstStartSnapsAndLaterOnesEase) {
    Late(); // never started: dark, no slot kept
    EXPECT_EQ(effects_->arcs.intensity, 0.0f);
    for (const ArcSlot &s : effects_->arcs.slots)
        EXPECT_EQ(s.life, 0.0f);
    arc_->Start({0, 0, 0, 1}, {8, 0, 0, 1}, 0);
    for (int j = 0; j < ARC_JOINTS; j++)
        ExpectAt(arc_->joints[j], 2.0f * j, 0, 0);
    Late();
    arc_->Start({0, 0, 0, 1}, {8, 4, 0, 1}, 0);
    ExpectAt(arc_->joints[4], 8, 2, 0); // half way to the new end
    ExpectAt(arc_->endGoal, 8, 4, 0);
    // An inner joint eases from where it stood toward its new line position.
    ExpectAt(arc_->joints[2], 4, 0.5f, 0);
    EXPECT_EQ(arc_->IsNear({0, 0, 0, 1}, 0.5f), 0); // the start joint does not count
    EXPECT_EQ(arc_->IsNear({8, 2.3f, 0, 1}, 0.5f), 1);
}

TEST_F(ArcTest, HeldTheBoltBrightensAndReleasedItFades) {
    const float rising[] = {0.6f, 1.2f, 1.2f}; // 12 per second until at least 1
    for (float expected : rising) {
        arc_->Start({0, 0, 0, 1}, {8, 0, 0, 1}, 0);
        Late();
        EXPECT_FLOAT_EQ(arc_->life, ARC_LIFE - 0.05f);
        EXPECT_NEAR(effects_->arcs.intensity, expected, 1e-5f);
    }
    int frames = 0;
    while (arc_->life > 0.0f && frames < 20) {
        const float before = arc_->life;
        Late();
        EXPECT_NEAR(effects_->arcs.intensity, before * 3.3333333f, 1e-4f);
        frames++;
    }
    EXPECT_LE(frames, 6); // 0.25 s left
    Late();
    EXPECT_EQ(effects_->arcs.intensity, 0.0f);
}

TEST_F(ArcTest, AnchorsKeepTheirJointAndFreeThemselves) {
    arc_->Start({0, 0, 0, 1}, {8, 0, 0, 1}, 1);
    arc_->AttachPoint({5.5f, 1, 0, 1}, 7); // nearest rest position: joint 3 at x 6
    EXPECT_EQ(arc_->anchors[2], 7);
    ExpectAt(arc_->joints[3], 5.5f, 1, 0);
    Late();
    arc_->Start({0, 0, 0, 1}, {8, 0, 0, 1}, 1);
    arc_->AttachPoint({1, 1, 0, 1}, 7); // the same thing keeps its joint
    EXPECT_EQ(arc_->anchors[2], 7);
    EXPECT_EQ(arc_->anchors[0], -1);
    arc_->AttachPoint({1, 1, 0, 1}, 8);
    arc_->AttachPoint({4, 1, 0, 1}, 9);
    arc_->AttachPoint({4, 1, 0, 1}, 10); // all three held: nothing
    EXPECT_EQ(arc_->anchors[0], 8);
    EXPECT_EQ(arc_->anchors[1], 9);
    EXPECT_EQ(arc_->anchors[2], 7);
    // An anchored joint not attached again is laid at 3/3 of the way: the end.
    Late();
    arc_->Start({0, 0, 0, 1}, {8, 0, 0, 1}, 0);
    const float before = arc_->joints[3].x;
    Late();
    arc_->Start({0, 0, 0, 1}, {8, 0, 0, 1}, 0);
    EXPECT_GT(arc_->joints[3].x, before);
    // Without Start the holds run out and the anchors free themselves.
    for (int f = 0; f < 8; f++)
        Late();
    for (int k = 0; k < ARC_INNER; k++)
        EXPECT_EQ(arc_->anchors[k], -1);
}

TEST_F(ArcTest, PointsAlongTheBolt) {
    arc_->Start({0, 0, 0, 1}, {8, 0, 0, 1}, 0);
    VuVec p;
    arc_->PointAlong(0.5f, &p);
    ExpectAt(p, 4, 0, 0);
    arc_->PointAlong(1.0f, &p);
    ExpectAt(p, 8, 0, 0);
    arc_->PointAlong(-1.0f, &p);
    ExpectAt(p, 0, 0, 0);
    arc_->PointAlong(0.3f, &p);
    ExpectAt(p, 2.4f, 0, 0);
}

TEST_F(ArcTest, NineBeamsDoNotFitInEight) {
    TrackedEffect *slots = effects_->tracked;
    int32_t cursors[9];
    for (int i = 0; i < 9; i++) {
        cursors[i] = -2;
        const int kept = EffectsManager::KeepTrackedEffect(slots, 100 + i, &cursors[i],
                                                           {0, 0, 0, 1}, {1, 0, 0, 1}, nullptr, 1);
        EXPECT_EQ(kept, i < 8 ? 1 : 0);
        EXPECT_EQ(cursors[i], i < 8 ? i : -1);
    }
    // Renewed by its owner, a beam keeps its slot; another owner cannot take it.
    EXPECT_EQ(EffectsManager::KeepTrackedEffect(slots, 103, &cursors[3], {0, 0, 0, 1}, {2, 0, 0, 1},
                                                nullptr, 0.5f),
              1);
    EXPECT_EQ(cursors[3], 3);
    EXPECT_FLOAT_EQ(slots[3].end.x, 2.0f);
    EXPECT_FLOAT_EQ(slots[3].lifeLeft, 0.5f);
    // A default beam never flickers off and frees its slot when its life ends.
    for (int f = 0; f < 10; f++) {
        effects_->Update(nullptr, nullptr);
        EXPECT_TRUE(slots[3].flags & TRACKED_ON);
    }
    EXPECT_EQ(slots[3].lifeLeft, 0.0f);
    // All expired, one owner's old slot taken by another since: its next
    // keep starts a new beam in the first free slot.
    for (int f = 0; f < 20; f++)
        effects_->Update(nullptr, nullptr);
    int32_t other = -2;
    EXPECT_EQ(EffectsManager::KeepTrackedEffect(slots, 999, &other, {0, 0, 0, 1}, {1, 0, 0, 1},
                                                nullptr, 1),
              1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(EffectsManager::KeepTrackedEffect(slots, 100, &cursors[0], {0, 0, 0, 1}, {1, 0, 0, 1},
                                                nullptr, 1),
              1);
    EXPECT_EQ(cursors[0], 1);
    EXPECT_EQ(slots[0].owner, 999);
}

TEST_F(ArcTest, ABeamCopiesItsDefinitionsLook) {
    BulletDef d;
    BulletDefInit(&d);
    d.TendrilMtlSlot = 2;
    d.FlickerMin = 0.01f; // goes off almost at once
    d.Flicker2Min = 5.0f;
    int32_t cursor = -1;
    TrackedEffect *slots = effects_->tracked;
    ASSERT_EQ(
        EffectsManager::KeepTrackedEffect(slots, 1, &cursor, {0, 0, 0, 1}, {1, 0, 0, 1}, &d, 1), 1);
    EXPECT_EQ(slots[cursor].style, 2);
    EXPECT_FLOAT_EQ(slots[cursor].settings[0], d.Segment[0]);
    EXPECT_FLOAT_EQ(slots[cursor].settings[4], d.Beam[0]);
    effects_->Update(nullptr, nullptr);
    EXPECT_FALSE(slots[cursor].flags & TRACKED_ON);
    EXPECT_NEAR(slots[cursor].flickerTimer, 5.0f, 1e-4f);
}

TEST_F(ArcTest, AnArcWithoutAnEffectIsKeptButTakesNoSlot) {
    BulletDef d;
    BulletDefInit(&d); // no plasma effect
    int32_t cursor = -1;
    EXPECT_EQ(effects_->arcs.KeepArc(0, &cursor, {0, 0, 0, 1}, {4, 0, 0, 1}, &d, 0.2f), 1);
    EXPECT_EQ(effects_->arcs.slots[cursor].life, 0.0f);
    EXPECT_EQ(effects_->arcs.slots[cursor].vfx, -1);
    const VuMtx *joints = nullptr;
    EXPECT_EQ(effects_->arcs.GetArcJoints(0, 9, &joints), 9);
    EXPECT_EQ(joints, effects_->arcs.slots[0].segments);
    EXPECT_EQ(effects_->arcs.GetArcJoints(8, 9, &joints), 0);
    EXPECT_EQ(effects_->arcs.GetArcJoints(0, 11, &joints), 0);
}

} // namespace

namespace {

TEST_F(ArcTest, ALiveBeamIsQueuedBowedUpAndFading) {
    int32_t cursor = -1;
    ASSERT_EQ(EffectsManager::KeepTrackedEffect(effects_->tracked, 1, &cursor, {0, 0, 0, 1},
                                                {4, 0, 0, 1}, nullptr, 1.0f),
              1);
    effects_->RenderLate(1);
    const ZoRtFxArcQueue *q = ZoRtFxGetArcs();
    ASSERT_EQ(q->count, 1);
    const ZoRtFxArc &a = q->arcs[0];
    EXPECT_EQ(a.colour, 0x7fffffffu); // full life: alpha 127
    EXPECT_EQ(a.group, -1);           // no definition: no strip slot
    EXPECT_FLOAT_EQ(a.width, 0.5f);
    EXPECT_NEAR(a.bulgeDir.x, 0.0f, 1e-5f);
    EXPECT_NEAR(a.bulgeDir.y, 0.2f, 1e-5f); // the bend amplitude, straight up at first
    EXPECT_NEAR(a.end.x, 4.0f, 1e-5f);
    effects_->tracked[cursor].lifeLeft = 0.5f;
    effects_->RenderLate(1);
    EXPECT_EQ(q->arcs[1].colour >> 24, 63u);
    effects_->tracked[cursor].lifeLeft = 0.0f; // a free slot is not drawn
    effects_->RenderLate(1);
    EXPECT_EQ(q->count, 2);
}

} // namespace

namespace {

TEST_F(ArcTest, AnArcWhoseEffectFailsIsLaidButLeavesItsSlotFree) {
    BulletDef d;
    BulletDefInit(&d);
    d.PlasmaVfx = 0; // no effect description is loaded, so it cannot start
    d.PlasmaB = 0;   // no kinks
    ArcSystem &arcs = effects_->arcs;
    arcs.intensity = 1.0f;
    arcs.Update(0.0f);
    int32_t cursor = -1;
    EXPECT_EQ(arcs.KeepArc(0, &cursor, {0, 0, 0, 1}, {9, 0, 0, 1}, &d, 0.2f), 1);
    const ArcSlot &slot = arcs.slots[cursor];
    EXPECT_EQ(slot.vfx, -1);
    EXPECT_EQ(slot.life, 0.0f);
    EXPECT_EQ(slot.kept, 0);
    // Joints taper in over the first 2 units of reach: the first has none,
    // the next (1 unit) half its size, which swells with the wave.
    EXPECT_FLOAT_EQ(slot.segments[0].m[0][0], 0.0f);
    EXPECT_FLOAT_EQ(slot.segments[0].m[3][0], 0.0f);
    EXPECT_NEAR(slot.segments[1].m[1][1], (1.0f + 0.1f * arcs.wave[1]) * 0.5f, 1e-5f);
    for (int i = 0; i < 8; i++) { // every slot can still be had
        int32_t c = -1;
        d.PlasmaVfx = -1;
        EXPECT_EQ(arcs.KeepArc(10 + i, &c, {0, 0, 0, 1}, {1, 0, 0, 1}, &d, 0.2f), 1);
        EXPECT_EQ(c, 0);
    }
}

} // namespace
