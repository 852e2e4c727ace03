// Creature drawing and debug display: the hit flash's white light and its
// hold over the glass pass, the shield bubble's pulse and matrix, the
// mirrored matrix of the reflection box, the attack slots' edges, the debug
// text lines and the set lines, and the locator visibility pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/creatures/CreatureManager.h"
#include "game/levels/LevelManager.h"
#include "game/creatures/creature.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "view_camera.h"
#include "game/framework/debugdraw.h"
#include "game/creatures/gameaigroups.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "zomtl.h"

namespace {

using gametest::Trapped;

// The bit of Creature::flags that asks for the glass pass. Render clears it once it has been
// served, so a test sets it by hand before the call.
constexpr uint32_t kGlassRequest = 1u << 9;

// A started renderer, which the level manager's lights need, under the
// creature pool and a manager with one definition.
class CreatureDrawTest : public gametest::GameFrameTest {
  protected:
    // The base fixture goes first because the creature pool is set up from its memory range, top_
    // to end_. A trap there ends the set-up before mgr_ exists.
    void SetUp() override {
        GameFrameTest::SetUp();
        SeekTableInit();
        auto [traps, text] = Trapped([&] { CreatureOnceInit(&top_, end_); });
        ASSERT_EQ(traps, 0) << text;
        gametest::AddCreatureDef(def_, "Skarel", 10, 0.5f);
        mgr_ = new CreatureManager();
        // A start well above zero lets tests place end times just after it, such as 100.5.
        GameSys.playTime = 100.0f;
        // The instance is static and shared by all tests of this class, so it is cleared before
        // each one.
        inst_ = CHARINST{};
    }
    void TearDown() override {
        // The creatures point at the static inst_, which the manager does not own, so the pointers
        // are dropped before the manager is deleted. The null check covers a set-up that stopped
        // early.
        for (Creature *c = mgr_ ? mgr_->creatures.head : nullptr; c; c = c->link.next)
            c->charInst = nullptr;
        Trapped([&] { delete level_; });
        level_ = nullptr;
        delete mgr_;
        mgr_ = nullptr;
        GameFrameTest::TearDown();
    }
    Creature *New() { return CreatureManager::NewCreature(mgr_, 0); }
    // Like New, but with a character instance attached, so that Render has one to work on.
    Creature *Drawn() {
        Creature *c = New();
        EXPECT_NE(c, nullptr);
        c->charInst = &inst_; // no model: the draw calls do nothing
        return c;
    }
    // Only tests that need lights or the reflection box call this; TearDown deletes the level
    // manager, and deleting the null pointer of the other tests does nothing.
    LevelManager *Level() {
        auto [traps, text] = Trapped([&] { level_ = new LevelManager(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
        return level_;
    }
    alignas(16) static CHARINST inst_;
    LevelManager *level_ = nullptr;
    CreatureDef def_{};
    CreatureManager *mgr_{};
};
alignas(16) CHARINST CreatureDrawTest::inst_;

// The flash lasts while the play time is below flashUntil; at exactly 100.5 it is over. White
// comes from an ambient of 2 with all directional colours at 0.
TEST_F(CreatureDrawTest, AHitFlashLightsTheModelWhiteUntilItEnds) {
    Level();
    Creature *c = Drawn();
    c->flashUntil = 100.5f;
    struct Case {
        float now;
        float ambient;
    } cases[] = {{100.0f, 2.0f}, {100.49f, 2.0f}, {100.5f, 0.0f}, {101.0f, 0.0f}};
    for (const Case &k : cases) {
        GameSys.playTime = k.now;
        // Bytes of 0x3f make each float about 0.75, so the zeros found afterwards must have been
        // written by Render.
        std::memset(c->lights.colour, 0x3f, sizeof c->lights.colour); // stale values
        Creature::Render(c);
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(c->lights.ambient[i], k.ambient) << k.now;
            for (int j = 0; j < 3; j++)
                EXPECT_FLOAT_EQ(c->lights.colour[i][j], 0.0f) << k.now;
        }
    }
}

// The request must survive the frames in which the flash replaces the glass, or it would be lost
// by the time the flash ends. The play time is 100 in the first call and 101, exactly the end, in
// the second.
TEST_F(CreatureDrawTest, AFlashingGlassCreatureKeepsItsGlassRequestUntilTheFlashEnds) {
    Creature *c = Drawn();
    alignas(16) static ZoMtl glass;
    c->glassMtl = &glass;
    c->glassFade = 0.5f;
    c->flashUntil = 101.0f;
    c->flags |= kGlassRequest;
    Creature::Render(c); // flashing: drawn plainly (white), not through the glass
    EXPECT_NE(c->flags & kGlassRequest, 0u);
    GameSys.playTime = 101.0f;
    Creature::Render(c);
    EXPECT_EQ(c->flags & kGlassRequest, 0u);
}

// Each Render call is one step, although the play time stands still. The pulse rises by 0.1 up to
// shieldFlashMax, so the third step stops at 0.25 and not 0.3. It falls by 0.2 and stops at 0:
// 0.25, 0.05, 0.
TEST_F(CreatureDrawTest, TheShieldBubbleGrowsWhileHeldAndShrinksAfter) {
    Creature *c = Drawn();
    c->shieldFlashMax = 0.25f;
    c->invulnFlags = 1 << 2; // the scripted shield stays from frame to frame
    const float rising[] = {0.1f, 0.2f, 0.25f, 0.25f};
    for (float want : rising) {
        Creature::Render(c);
        EXPECT_NEAR(c->shieldFlash, want, 1e-6f);
    }
    c->invulnFlags = 0;
    const float falling[] = {0.05f, 0.0f, 0.0f};
    for (float want : falling) {
        Creature::Render(c);
        EXPECT_NEAR(c->shieldFlash, want, 1e-6f);
    }
    // A mark (bit 0) holds it for the frame it is set in only.
    c->invulnFlags = 1 << 0;
    Creature::Render(c);
    EXPECT_NEAR(c->shieldFlash, 0.0f, 1e-6f);
}

// The scale is twice the half extents, so 0.5, 1.5, 0.5 gives 1, 3, 1. The position is the body's
// plus the joint's offset: 10 + 0.25, 2 + 1 and -4 - 0.5.
TEST_F(CreatureDrawTest, TheShieldMatrixScalesByTheBodyAndStandsOnTheJoint) {
    Creature *c = Drawn();
    c->terr.extents = VuVec{0.5f, 1.5f, 0.5f, 0.0f};
    c->aiBody.position = ZoVec{10.0f, 2.0f, -4.0f};
    VuMtx joint = ZoMtxIdentityConst;
    joint.m[0][0] = 0.0f; // the joint's own rotation is not taken
    joint.m[3][0] = 0.25f, joint.m[3][1] = 1.0f, joint.m[3][2] = -0.5f;
    Creature::ShieldMatrix(c, &joint);
    const VuMtx &m = c->shieldMtx;
    // The joint has 0 here, so a product of the two matrices would not give 1.
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], 3.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(m.m[0][1], 0.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 10.25f);
    EXPECT_FLOAT_EQ(m.m[3][1], 3.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], -4.5f);
}

// Mirroring about the height y = 1 negates the y column and moves the origin to 2 * 1 - 4 = -2.
// Columns x and z are kept, which is why the 0.5 in m[1][2] comes back unchanged.
TEST_F(CreatureDrawTest, InsideTheReflectionBoxTheModelIsMirroredAboutItsFloor) {
    LevelManager *lm = Level();
    alignas(16) static VuVec lo[1], hi[1];
    lo[0] = VuVec{-10, 1.0f, -10, 1};
    hi[0] = VuVec{10, 20.0f, 10, 1};
    lm->reflectionMin = lo;
    lm->reflectionMax = hi;
    lm->reflectionBoxCount = 1;
    Creature *c = Drawn();
    c->drawMtx = ZoMtxIdentityConst;
    c->drawMtx.m[1][2] = 0.5f; // a tilt that the mirror turns over
    c->drawMtx.m[3][0] = 2.0f, c->drawMtx.m[3][1] = 4.0f, c->drawMtx.m[3][2] = 3.0f;
    // The box test goes by this centre, not by the position in drawMtx; the two heights differ
    // here, 5 and 4.
    c->terr.centre = VuVec{2.0f, 5.0f, 3.0f, 1.0f};
    Creature::UpdateMirror(c);
    ASSERT_NE(c->flags & 1u, 0u);
    const VuMtx &m = c->mirrorMtx;
    EXPECT_FLOAT_EQ(m.m[1][1], -1.0f);
    EXPECT_FLOAT_EQ(m.m[1][2], 0.5f);
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 2.0f * 1.0f - 4.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    Creature::Render(c); // the mirrored pass runs inside the box
    // Cleared by hand, so the last check shows that a creature at height 25, above the box top of
    // 20, does not get the flag set.
    c->flags &= ~1u;
    c->terr.centre = VuVec{2.0f, 25.0f, 3.0f, 1.0f}; // above the box
    Creature::UpdateMirror(c);
    EXPECT_EQ(c->flags & 1u, 0u);
    // The two arrays belong to this test, so the level manager must let go of them before TearDown
    // deletes it.
    lm->reflectionBoxCount = 0;
    lm->reflectionMin = lm->reflectionMax = nullptr;
}

// The edge is set when the active bit is on now and was off in prevFlags. The first Render stores
// the bit there, so the second finds no change and the edge drops to 0 while the slot is still
// firing.
TEST_F(CreatureDrawTest, AttackSlotsGetAnEdgeOnlyInTheFrameTheyBecomeActive) {
    Creature *c = Drawn();
    CreatureAttackState &s = c->attackState[2];
    s.fireUntil = 100.2f;
    s.flags = 1; // a mark set the slot going this frame
    Creature::Render(c);
    EXPECT_EQ(s.fireEdge, 1u);
    EXPECT_EQ(s.prevFlags, 1u);
    EXPECT_EQ(s.flags & 1u, 1u); // still firing
    Creature::Render(c);
    EXPECT_EQ(s.fireEdge, 0u);
    // The fire time ends at equality, as the flash does: at exactly 100.2 the active bit is
    // cleared.
    GameSys.playTime = 100.2f;
    Creature::Render(c);
    EXPECT_EQ(s.flags & 1u, 0u); // fire time over
    EXPECT_EQ(c->attackState[0].fireEdge, 0u);
}

TEST_F(CreatureDrawTest, TheDebugTextNamesScriptStateActionAndAnimation) {
    Creature *c = Drawn();
    char scriptName[] = "Grunt", stateName[] = "Patrol", actionName[] = "MoveTo";
    AIScript script{};
    script.name = scriptName;
    AIScriptState state{};
    state.name = stateName;
    AIActionRow row{actionName, nullptr};
    AIScriptAction action{};
    action.row = &row;
    static char strings[] = "!\0walk\0turn";
    CHARDEF def{};
    def.strings = strings;
    // The first field is the offset of the name in the string block: the exclamation mark and its
    // terminator take 0 and 1, walk starts at 2 and turn at 7.
    CHARANIMGROUP walk{2, 0, 0}, turn{7, 0, 0};
    struct Case {
        bool withAction, playing, locked;
        std::string lines;
    } cases[] = {
        {false, false, false, "script Grunt|state Patrol|action None|"},
        {true, false, false, "script Grunt|state Patrol|action MoveTo|"},
        {true, true, false, "script Grunt|state Patrol|action MoveTo|walk (turn) t:3.50|"},
        {true, true, true, "script Grunt|state Patrol|action MoveTo|walk (turn) LOCKED t:3.50|"},
    };
    for (const Case &k : cases) {
        c->ai.inst.script = &script;
        c->ai.inst.state = &state;
        c->ai.inst.action = k.withAction ? &action : nullptr;
        inst_.def = &def;
        // Group -1 means that nothing plays, and the animation line is then left out.
        inst_.cur.group = k.playing ? 0 : -1;
        inst_.cur.groupRec = &walk;
        inst_.next.groupRec = &turn;
        inst_.cur.time = 3.5f;
        // The animation counts as locked while its time is below lockBefore: 3.5 is below 4 but
        // not below 1.
        inst_.cur.lockBefore = k.locked ? 4.0f : 1.0f;
        char lines[CREATURE_DEBUG_LINES][CREATURE_DEBUG_LINE];
        const int n = CreatureDebugLines(c, lines);
        std::string all;
        for (int i = 0; i < n; i++)
            all += std::string(lines[i]) + "|";
        EXPECT_EQ(all, k.lines);
    }
    // The definition, script and state are locals of this test, so the instance and the creature
    // drop their pointers before TearDown walks over them.
    inst_.def = nullptr;
    c->ai.inst = AIScriptInst{};
}

TEST_F(CreatureDrawTest, TheSetLinesShowOnlyActiveSets) {
    char line[160];
    EXPECT_EQ(CreatureSetDebugLine(mgr_, 3, line, sizeof line), 0); // waiting
    // The state sits above CREATURESET_STATE_SHIFT and the respawn bit shares the same word. That
    // bit is the digit at the end of the line, 1 when set and 0 when cleared.
    mgr_->sets[3].Flags = (CREATURESET_ACTIVE << CREATURESET_STATE_SHIFT) | CREATURESET_RESPAWN;
    mgr_->sets[3].Deactivate.SetNumber = 7;
    ASSERT_EQ(CreatureSetDebugLine(mgr_, 3, line, sizeof line), 1);
    EXPECT_STREQ(line, "Set 3 - a(none), d(7), r(none)=1");
    mgr_->sets[3].Flags &= ~CREATURESET_RESPAWN;
    ASSERT_EQ(CreatureSetDebugLine(mgr_, 3, line, sizeof line), 1);
    EXPECT_STREQ(line, "Set 3 - a(none), d(7), r(none)=0");
    // A finished set gives no line, just like a waiting one; the return value is the number of
    // lines written.
    mgr_->sets[3].Flags = CREATURESET_DONE << CREATURESET_STATE_SHIFT;
    EXPECT_EQ(CreatureSetDebugLine(mgr_, 3, line, sizeof line), 0);
    EXPECT_EQ(CreatureSetDebugLine(mgr_, 0, line, sizeof line), 0);
    EXPECT_EQ(CreatureSetDebugLine(mgr_, 33, line, sizeof line), 0);
}

// Alignment 0 keeps the given x, 1 takes off the whole width (300 - 80 = 220) and 2 takes off half
// of it (300 - 40 = 260).
TEST(DebugTextBoxTest, TheBoxMovesLeftByItsAlignment) {
    EXPECT_EQ(DebugTextBoxLeft(300, 80, 0), 300);
    EXPECT_EQ(DebugTextBoxLeft(300, 80, 1), 220);
    EXPECT_EQ(DebugTextBoxLeft(300, 80, 2), 260);
}

// The pass resumes from a group and item cursor and stops after two rays. A locator beyond sight
// range is marked hidden without using up a ray, so all three slots of group 0 fit into one frame.
TEST_F(CreatureDrawTest, TheLocatorPassMarksFarLocatorsHiddenTwoRaysAFrame) {
    alignas(16) static LocatorGroupSet set;
    set = LocatorGroupSet{};
    static AILocator locs[5];
    const float xs[5] = {1.0f, 150.0f, 2.0f, 3.0f, 4.0f}; // the second is out of sight range
    for (int i = 0; i < 5; i++) {
        locs[i] = AILocator{};
        locs[i].pos = ZoVec{xs[i], 0.0f, 0.0f};
    }
    set.count = 2;
    set.groups[0].count = 3;
    set.groups[1].count = 2;
    for (int i = 0; i < 3; i++) {
        set.groups[0].locators[i] = &locs[i];
        set.groups[0].slotFlags[i] = i == 0 ? LOCATORSLOT_FLAG : 0; // stale: once hidden
    }
    for (int i = 0; i < 2; i++)
        set.groups[1].locators[i] = &locs[3 + i];
    const VuVec eye{0.0f, 1.5f, 0.0f, 1.0f};
    // Frame 1: two rays (slot 0 seen, slot 1 far without a ray, slot 2 seen).
    mgr_->UpdateLocatorVisibilityFrom(eye, &set);
    EXPECT_EQ(set.groups[0].slotFlags[0], 0);
    EXPECT_EQ(set.groups[0].slotFlags[1], LOCATORSLOT_FLAG);
    EXPECT_EQ(set.groups[0].slotFlags[2], 0);
    EXPECT_EQ(mgr_->locCursorGroup, 0);
    // Item 3 is one past the end of group 0; the next call sees this and moves on to group 1.
    EXPECT_EQ(mgr_->locCursorItem, 3);
    // Set beforehand, so that the zeros below prove that the pass cleared them.
    set.groups[1].slotFlags[0] = set.groups[1].slotFlags[1] = LOCATORSLOT_FLAG;
    mgr_->UpdateLocatorVisibilityFrom(eye, &set); // frame 2: the second group
    EXPECT_EQ(set.groups[1].slotFlags[0], 0);
    EXPECT_EQ(set.groups[1].slotFlags[1], 0);
    mgr_->UpdateLocatorVisibilityFrom(eye, &set); // frame 3: back at the head
    // After the last group the walk wraps round, and the third call ends with the same cursor as
    // the first.
    EXPECT_EQ(mgr_->locCursorGroup, 0);
    EXPECT_EQ(mgr_->locCursorItem, 3);
    // No groups: nothing walked, no loop.
    set.count = 0;
    mgr_->UpdateLocatorVisibilityFrom(eye, &set);
    mgr_->UpdateLocatorVisibilityFrom(eye, nullptr);
}

} // namespace

namespace {

TEST_F(CreatureDrawTest, GlassMaterialsStartWhiteNearlyClearAndBlended) {
    // This fills the global CreatureMgr, not the fixture's mgr_, so the checks below read the
    // global.
    auto [traps, text] = Trapped([] { CreatureManagerOnceInit(); });
    ASSERT_EQ(traps, 0) << text;
    ASSERT_NE(CreatureMgr.sharedMaterial, nullptr);
    for (ZoMtl *m : CreatureMgr.glass) {
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->colour[0], 1.0f);
        // The starting alpha is 1/16.
        EXPECT_FLOAT_EQ(m->alpha, 0.0625f);
        EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_ALPHA), uint32_t(ZOMTL_ALPHAMOD));
    }
}

TEST_F(CreatureDrawTest, ResetRestartsEveryVisibilityCursor) {
    // Values other than zero, so that the checks see Reset write each cursor.
    mgr_->nodeCursorPath = 3, mgr_->nodeCursorNode = 4;
    mgr_->locCursorGroup = 2, mgr_->locCursorItem = 9;
    mgr_->Reset();
    EXPECT_EQ(mgr_->nodeCursorPath, 0);
    EXPECT_EQ(mgr_->nodeCursorNode, 0);
    EXPECT_EQ(mgr_->locCursorGroup, 0);
    EXPECT_EQ(mgr_->locCursorItem, 0);
}

} // namespace

namespace {

// A camera at the origin looking along +z: text only in front of it, and
// anchored symmetrically about the view's centre.
TEST_F(CreatureDrawTest, TheDebugTextIsAnchoredOnlyInFrontOfTheCamera) {
    // The returned camera must go back to ViewCameraDown at the end of the test.
    ZoCamera *camera = zotest::ViewCameraUp();
    Creature *c = Drawn();
    c->terr.localOffset = VuVec{0, 1.0f, 0, 0};
    float x = 0, y = 0, xl = 0, yl = 0, xr = 0, yr = 0;
    c->terr.centre = VuVec{0, 1.0f, -10.0f, 1};
    EXPECT_FALSE(CreatureDebugAnchor(c, &x, &y));
    // In front of the camera but only 0.2 away, so being on the right side is not enough for an
    // anchor.
    c->terr.centre = VuVec{0, 1.0f, 0.2f, 1}; // nearer than the text's depth
    EXPECT_FALSE(CreatureDebugAnchor(c, &x, &y));
    c->terr.centre = VuVec{-2.0f, 1.0f, 10.0f, 1};
    ASSERT_TRUE(CreatureDebugAnchor(c, &xl, &yl));
    c->terr.centre = VuVec{2.0f, 1.0f, 10.0f, 1};
    ASSERT_TRUE(CreatureDebugAnchor(c, &xr, &yr));
    c->terr.centre = VuVec{0.0f, 1.0f, 10.0f, 1};
    ASSERT_TRUE(CreatureDebugAnchor(c, &x, &y));
    // The check asks only that the two sides differ, so it does not depend on which way screen x
    // runs. The middle creature must then land halfway between them, and all at the same height
    // left and right.
    EXPECT_NE(xl, xr);
    EXPECT_NEAR(x, 0.5f * (xl + xr), 0.01f);
    EXPECT_NEAR(yl, yr, 0.01f);
    zotest::ViewCameraDown(camera);
}

} // namespace

namespace {

// Render copies the flags on each call, zeros included, so turning one off takes effect at the
// next frame.
TEST_F(CreatureDrawTest, ThePathFlagsReachTheAIDrawingSwitchesEachFrame) {
    GenFlags[GF_DrawPathsAll] = 1;
    mgr_->Render(1);
    EXPECT_EQ(AISysPathDebug.all, 1);
    EXPECT_EQ(AISysPathDebug.solid, 0);
    GenFlags[GF_DrawPathsAll] = 0;
    GenFlags[GF_DrawPathsLevelPath] = 1;
    mgr_->Render(1);
    EXPECT_EQ(AISysPathDebug.all, 0);
    EXPECT_EQ(AISysPathDebug.levelPath, 1);
    GenFlags[GF_DrawPathsLevelPath] = 0;
    // A last call with both flags off leaves the global drawing switches clear for other tests.
    mgr_->Render(1);
}

} // namespace
