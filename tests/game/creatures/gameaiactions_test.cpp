// The game's combat, spawning and movement script actions, run directly on
// creatures of a test manager: engaging at a goal range, shot limits and
// holds, the grounded quarters, jumps toward nodes, spins and facings,
// random nodes within a range, locator spawns and creature-set settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/creatures/gameaihooks.h"
#include "game/creatures/gameaiscript.h"
#include "game/creatures/gameaiscript_local.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "tests/game/creatures/creature_combat.h"
#include "zoplane.h"

using namespace gametest;

namespace {

// The shared signature of the script actions: level, script instance, the creature's AI, its words
// and their count, a flag for the first call, and the frame time. A result of 1 means finished, 0
// means call again next frame.
typedef int (*ActionFn)(AILevelData *, AIScriptInst *, AICreature *, char **, int, int, float);

// Tests drive one action the way a script would: a first call that parses the words, then further
// calls until it returns 1. The action's effects are read from the creature's fields. Nothing else
// updates the creature, so a test moves it, lands it or advances the clock by hand.
class GameAIActionsTest : public CreatureCombatFixture {
  protected:
    void SetUp() override {
        CreatureCombatFixture::SetUp();
        level_ = std::make_unique<AILevelData>();
        *level_ = AILevelData{};
    }
    // The action's words stay alive while it runs.
    int Run(ActionFn fn, Creature *c, const std::vector<std::string> &words, bool first,
            float dt = 0.05f) {
        // Words are taken only on the first call; later calls reuse the stored ones, so passing {}
        // there is fine. The action's scratch state is cleared as at a fresh start. ai.move_flags
        // and the goal fields are not, so a test that checks for an unchanged mode clears the mode
        // bits itself.
        if (first) {
            words_ = words;
            AIScriptInst &i = c->ai.inst;
            std::memset(i.actionScratch, 0, sizeof i.actionScratch);
            i.actionPath = AIPathPos{};
            i.actionTime = 0.0f;
            i.actionFrames = i.actionByte = 0;
            c->ai.speed_mode = 0;
            c->ai.action_range = 0.0f;
            c->ai.face_target = nullptr;
        }
        // The pointer array is rebuilt per call, but it points into the same strings, so a word
        // pointer kept by the action stays valid until the next first call.
        std::vector<char *> p;
        for (std::string &w : words_)
            p.push_back(w.data());
        return fn(level_.get(), &c->ai.inst, &c->ai, p.data(), static_cast<int>(p.size()),
                  first ? 1 : 0, dt);
    }
    // Opponent t of c, seen or not.
    void Face(Creature *c, Creature *t, bool seen) {
        // Sets both views of the opponent, the AI body and the creature, in place of
        // ChooseOpponent. Sight is the bit of t in the row of c.
        c->ai.opponent = &t->aiBody;
        c->opponent = t;
        if (seen)
            mgr_->seesMatrix[c->id] |= 1ull << t->id;
        else
            mgr_->seesMatrix[c->id] &= ~(1ull << t->id);
    }
    // The move mode sits in the low three bits of ai.move_flags, beside unrelated flags.
    static int Mode(const Creature *c) { return static_cast<int>(c->ai.move_flags & 7); }
    std::unique_ptr<AILevelData> level_;
    std::vector<std::string> words_;
};

TEST_F(GameAIActionsTest, TheTableHoldsTheRowsUnderTheirNames) {
    static const char *const kNames[] = {"EngageOpponent",   "CreateCreatures",     "CreatureSet",
                                         "JumpToGoalPos",    "SpinAround",          "FaceDirection",
                                         "MoveToRandomNode", "SulvaneGroundedState"};
    for (const char *n : kNames) {
        bool found = false;
        // The table ends at a row with a null name. A row counts as found only if it also has a
        // function.
        for (const AIActionRow *r = GameAIActions; r->name; r++)
            found |= std::strcmp(r->name, n) == 0 && r->run;
        EXPECT_TRUE(found) << n;
    }
}

TEST_F(GameAIActionsTest, TheRowsStandInTheirNumberedOrder) {
    // Pins rows by number as well as by name, so inserting or moving a row in the table shows up
    // here.
    static const struct {
        int index;
        const char *name;
    } kRows[] = {{0, "SetMessage"},          {1, "EngageOpponent"}, {6, "PlayCutscene"},
                 {29, "SkarelFlyingAttack"}, {54, "YastrelMove"},   {70, "CreatureSet"},
                 {73, "FaceDirection"},      {83, "ResetPuzzle"}};
    for (const auto &row : kRows) {
        // Checked first because a null name would mean the table ended early, and the string
        // comparison below needs a real one to be useful.
        ASSERT_NE(GameAIActions[row.index].name, nullptr) << row.index;
        EXPECT_STREQ(GameAIActions[row.index].name, row.name) << row.index;
    }
    // Row 83 is the last, so 84 holds the end mark.
    EXPECT_EQ(GameAIActions[84].name, nullptr);
}

TEST_F(GameAIActionsTest, EngageKeepsItsGoalRangeBand) {
    Creature *c = At(0, 0, 0), *t = At(0, 0, 0);
    Face(c, t, true);
    struct Case {
        const char *word;
        float distance;
        int mode;
    };
    // With a goal range of 3 the creature backs off at 1.5, holds at 5 and closes in at 9. At 0.2
    // with a goal of 5 it does not back off. The words static and minrange=3 keep it in place even
    // at 20.
    const Case cases[] = {
        {"goalrange=3", 1.5f, AIMODE_RETREAT}, {"goalrange=3", 9.0f, AIMODE_APPROACH},
        {"goalrange=3", 5.0f, AIMODE_NONE},    {"goalrange=5", 0.2f, AIMODE_NONE},
        {"static", 20.0f, AIMODE_NONE},        {"minrange=3", 20.0f, AIMODE_NONE},
    };
    for (const Case &k : cases) {
        t->aiBody.position = ZoVec{k.distance, 0, 0};
        // Run leaves the mode alone, so without this a case expecting AIMODE_NONE would see the
        // previous case's mode.
        c->ai.move_flags &= ~7ull;
        Run(GameAIActEngageOpponent, c, {k.word}, true);
        EXPECT_EQ(Mode(c), k.mode) << k.word << " at " << k.distance;
        // The face target is the address of the opponent's live position, so the facing follows a
        // moving opponent without being set again.
        EXPECT_EQ(c->ai.face_target, &t->aiBody.position) << k.word;
    }
    // An unseen target is approached to touching distance.
    Face(c, t, false);
    t->aiBody.position = ZoVec{30, 0, 0};
    Run(GameAIActEngageOpponent, c, {"goalrange=10"}, true);
    EXPECT_EQ(Mode(c), AIMODE_APPROACH);
    // The goal range of 10 from the words is overruled while the target is out of sight.
    EXPECT_FLOAT_EQ(c->ai.goal_range_b, 0.1f);
}

TEST_F(GameAIActionsTest, EngageFinishesAtItsLastShotAndFiresAtOnceWhenInstant) {
    // Setting Anim is what makes the slot usable; a later test leaves the slots undefined and gets
    // no shot.
    def_.AttackSlots[0].Anim = 0;
    // One second between shots, which is ten calls at 0.1.
    def_.AttackSlots[0].Rate = 1.0f;
    Creature *c = At(0, 0, 0), *t = At(6, 0, 0);
    t->aiBody.position = ZoVec{6, 0, 0};
    Face(c, t, true);
    int shots = 0, frames = 0, done = 0;
    // The frame limit keeps a failing action from looping for ever.
    for (bool first = true; !done && frames < 200; first = false, frames++) {
        // The action requests an attack by setting a bit, one per slot, so the bits are cleared
        // before each call to see that call's request alone. Slot 0 gives the value 1.
        c->attackTriggers = 0;
        done = Run(GameAIActEngageOpponent, c, {"shots=3", "instant"}, first, 0.1f);
        if (c->attackTriggers == 1)
            shots++;
        if (frames == 0) {
            EXPECT_EQ(c->attackTriggers, 1);
        }
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(shots, 3);
    // The third shot falls in call 20 counted from 0, which makes 21 calls. The margin covers
    // rounding in the summed frame times.
    EXPECT_NEAR(frames, 21, 2); // shots at 0, 1 and 2 seconds
    // Without a limit it goes on while the opponent exists, and finishes without one.
    EXPECT_EQ(Run(GameAIActEngageOpponent, c, {}, true), 0);
    c->ai.opponent = nullptr;
    EXPECT_EQ(Run(GameAIActEngageOpponent, c, {}, false), 1);
}

TEST_F(GameAIActionsTest, EngageHoldRetriggersTheSlotForItsSeconds) {
    def_.AttackSlots[1].Anim = 0;
    Creature *c = At(0, 0, 0), *t = At(4, 0, 0);
    t->aiBody.position = ZoVec{4, 0, 0};
    Face(c, t, true);
    std::vector<int> fired;
    // Forty calls of 0.1 make four seconds: two of holding, one of waiting and some to spare.
    for (int f = 0; f < 40; f++) {
        c->attackTriggers = 0;
        Run(GameAIActEngageOpponent, c, {"attack=1", "hold=2", "fireinterval=1", "instant"}, f == 0,
            0.1f);
        fired.push_back(c->attackTriggers);
    }
    // Fired at frame 0, held every frame for two seconds, then the interval.
    int held = 0;
    // Slot 1 shows as the value 2. Two seconds of holding are 20 calls, and the one-second
    // interval that follows is 10 without a trigger.
    while (held < 40 && fired[held] == 2)
        held++;
    EXPECT_NEAR(held, 20, 1);
    int quiet = 0;
    for (int f = held; f < 40 && fired[f] == 0; f++)
        quiet++;
    EXPECT_NEAR(quiet, 10, 1);
}

TEST_F(GameAIActionsTest, EngageWithoutADefinedSlotFiresNothing) {
    Creature *c = At(0, 0, 0), *t = At(4, 0, 0);
    t->aiBody.position = ZoVec{4, 0, 0};
    Face(c, t, true);
    for (int f = 0; f < 30; f++) {
        c->attackTriggers = 0;
        // With no slot to fire, the shot count never reaches its limit of one, so the action keeps
        // running instead of finishing.
        EXPECT_EQ(Run(GameAIActEngageOpponent, c, {"instant", "shots=1"}, f == 0, 0.1f), 0);
        EXPECT_EQ(c->attackTriggers, 0);
    }
}

TEST_F(GameAIActionsTest, GroundedStateEndsAtTheNextQuarterBelow) {
    struct Case {
        int max, health, end;
    };
    // A quarter of 100 is 25, and the end is the next multiple strictly below the starting health.
    // So 80 ends at 75, but 75 itself ends at 50.
    const Case cases[] = {{100, 100, 75}, {100, 80, 75}, {100, 75, 50}};
    Creature *c = At(0, 0, 0);
    c->terr.onGround = 1;
    for (const Case &k : cases) {
        c->maxHealth = k.max;
        c->health = k.health;
        EXPECT_EQ(Run(GameAIActSulvaneGroundedState, c, {}, true), 0);
        // One point above the end it still runs. The end was fixed by the first call, so the
        // falling health does not move it.
        c->health = k.end + 1;
        EXPECT_EQ(Run(GameAIActSulvaneGroundedState, c, {}, false), 0);
        c->health = k.end;
        EXPECT_EQ(Run(GameAIActSulvaneGroundedState, c, {}, false), 1) << k.health;
    }
    // Airborne it is shielded; grounded not.
    c->terr.onGround = 0;
    Run(GameAIActSulvaneGroundedState, c, {}, false);
    // The shield is the value 2 in invulnFlags.
    EXPECT_EQ(c->invulnFlags, 2);
    // A maximum below four has no quarter: finished at once.
    c->maxHealth = 3;
    // In whole numbers 3 / 4 is 0.
    c->health = 3;
    EXPECT_EQ(Run(GameAIActSulvaneGroundedState, c, {}, true), 1);
}

// A path of the given nodes, every one reaching every other through its
// first connection, which joins node 0 to node 1.
struct TestPath {
    // The path points into this object's own members, so a TestPath must not be copied or moved,
    // and its node list must not grow after construction.
    explicit TestPath(const std::vector<ZoVec> &at) : nodes(at.size()), hops(at.size()) {
        cnx.node_a = 0;
        cnx.node_b = 1;
        list[0] = &cnx;
        for (size_t i = 0; i < at.size(); i++) {
            nodes[i] = AIPathNode{};
            nodes[i].pos = at[i];
            nodes[i].radius = 1.0f;
            // The squared radius is stored beside the radius, so a test that changes one has to
            // change both.
            nodes[i].radius_sq = 1.0f;
            nodes[i].num_cnx = 1;
            nodes[i].cnx_list = list;
            // A hop entry is an index into the node's cnx_list, so 0 means its single connection.
            // The entry from a node to itself is AIPATH_NO_NODE.
            hops[i].assign(at.size(), 0);
            hops[i][i] = AIPATH_NO_NODE;
            rows.push_back(hops[i].data());
        }
        path = AIPath{};
        path.num_nodes = static_cast<uint8_t>(at.size());
        path.nodes = nodes.data();
        path.cnx = &cnx;
        // Taken after the loop, because push_back may move the rows while they are still being
        // added.
        path.next_hop = rows.data();
    }
    // Places c on the connection without AIPATHPOS_LOCATED; a test that needs a located creature
    // adds that flag itself.
    void Put(Creature *c) {
        c->ai.path_pos = AIPathPos{};
        c->ai.path_pos.path = &path;
        c->ai.path_pos.cnx = &cnx;
        c->ai.node_index = -1;
    }
    std::vector<AIPathNode> nodes;
    std::vector<std::vector<uint8_t>> hops;
    std::vector<uint8_t *> rows;
    AIPathCnx cnx{};
    AIPathCnx *list[1];
    AIPath path{};
};

TEST_F(GameAIActionsTest, JumpToGoalPosGoesNoFartherThanFive) {
    TestPath p({{0, 0, 0}, {12, 0, 0}});
    Creature *c = At(0, 0, 0);
    p.Put(c);
    EXPECT_EQ(Run(GameAIActJumpToGoalPos, c, {}, true), 0);
    ASSERT_NE(c->jumpTarget, nullptr);
    // The far node is 12 away, but the jump target is set only 5 along the way to it.
    EXPECT_FLOAT_EQ(c->jumpTarget->x, 5.0f);
    EXPECT_FLOAT_EQ(c->jumpTarget->z, 0.0f);
    // Bit 3 of moveFlags is the request for the scripted jump.
    EXPECT_TRUE(c->moveFlags & (1ull << 3));
    // The jump itself does not run here, so its state is played by hand: the action waits while it
    // is 1 and finishes once it is back at 0.
    c->jumpState = 1;
    EXPECT_EQ(Run(GameAIActJumpToGoalPos, c, {}, false), 0);
    c->jumpState = 0;
    EXPECT_EQ(Run(GameAIActJumpToGoalPos, c, {}, false), 1);
}

TEST_F(GameAIActionsTest, SpinAroundTurnsItsAngleInItsTime) {
    Creature *c = At(0, 0, 0);
    c->yaw = 0;
    int done = 0, frames = 0;
    for (bool first = true; !done; first = false, frames++)
        done = Run(GameAIActSpinAround, c, {"clockwise", "angle=90", "time=2"}, first, 0.5f);
    // Four calls of half a second fill the two seconds, and the finishing call is counted.
    EXPECT_EQ(frames, 4);
    // 90 degrees are 16384 of 65536. The margin allows for rounding at each step.
    EXPECT_NEAR(c->yaw, 16384, 4);
    ASSERT_NE(c->ai.face_target, nullptr);
    EXPECT_NEAR(c->ai.face_target->x, -1.0f, 1e-3f); // facing minus Z turned a quarter
    c->yaw = 0;
    // The call is the loop condition, so the body stays empty and the loop ends with the call that
    // returns 1.
    for (bool first = true;
         !Run(GameAIActSpinAround, c, {"anticlockwise", "angle=90", "time=2"}, first, 0.5f);
         first = false) {
    }
    // The yaw wraps around as an unsigned value; read as a signed one, the three-quarter turn
    // becomes -16384.
    EXPECT_NEAR(static_cast<int16_t>(c->yaw), -16384, 4);
}

TEST_F(GameAIActionsTest, FaceDirectionFacesForItsTimeOrForEver) {
    Creature *c = At(0, 0, 0);
    // Away from the origin, so that a target given as a bare direction would differ from one
    // measured from the creature.
    c->aiBody.position = ZoVec{1, 0, 1};
    int frames = 0;
    for (bool first = true; !Run(GameAIActFaceDirection, c, {"90", "time=2"}, first, 0.5f);
         first = false)
        frames++;
    // The loop does not count the finishing call: three calls go on and the fourth completes two
    // seconds.
    EXPECT_EQ(frames, 3);
    ASSERT_NE(c->ai.face_target, nullptr);
    // Direction 90 is +X, and the point lies 5 units out: 1 + 5 = 6, with z unchanged.
    EXPECT_NEAR(c->ai.face_target->x, 6.0f, 1e-3f);
    EXPECT_NEAR(c->ai.face_target->z, 1.0f, 1e-3f);
    EXPECT_EQ(Run(GameAIActFaceDirection, c, {"90"}, true), 0);
    // Fifty seconds without a time= word and it still has not finished.
    for (int f = 0; f < 100; f++)
        EXPECT_EQ(Run(GameAIActFaceDirection, c, {"90"}, false, 0.5f), 0);
}

TEST_F(GameAIActionsTest, RandomNodeRangesAreSquared) {
    // The limit of 100 is compared with squared distances: 25 and 64 pass, while 225 and 900 do
    // not.
    TestPath p({{0, 0, 0}, {5, 0, 0}, {0, 0, 8}, {15, 0, 0}, {0, 0, 30}});
    Creature *c = At(0, 0, 0);
    std::set<int> picked;
    // The pick is random, so many draws are needed for every permitted node to turn up.
    for (int k = 0; k < 40; k++) {
        // Puts the creature back on the same connection, so that node 1 is the one it is heading
        // to in every draw.
        p.Put(c);
        c->ai.position = ZoVec{0, 0, 0};
        EXPECT_EQ(Run(GameAIActMoveToRandomNode, c, {"max_range=100"}, true), 0);
        const AIPathNode *goal = nullptr;
        // The goal is known only by its position, so the node is found again by matching x and z
        // exactly.
        for (const AIPathNode &n : p.nodes)
            if (n.pos.x == c->ai.goal_target_pos.x && n.pos.z == c->ai.goal_target_pos.z)
                goal = &n;
        ASSERT_NE(goal, nullptr);
        picked.insert(static_cast<int>(goal - p.nodes.data()));
    }
    // Node 1 is the far node it stands heading to; 3 and 4 lie beyond 10.
    EXPECT_EQ(picked, (std::set<int>{0, 2}));
    // Without words: nothing to go to, finished at the next call.
    EXPECT_EQ(Run(GameAIActMoveToRandomNode, c, {}, true), 0);
    EXPECT_EQ(Run(GameAIActMoveToRandomNode, c, {}, false), 1);
}

TEST_F(GameAIActionsTest, MoveToLocatorArrivesThenWaits) {
    TestPath p({{0, 0, 0}, {12, 0, 0}});
    Creature *c = At(0, 0, 0);
    p.Put(c);
    AILocator l{};
    l.pos = ZoVec{10, 0, 0};
    c->ai.locator = &l;
    c->ai.position = ZoVec{0, 0, 0};
    // The bare number is the arrival range, and waittime= is the pause after arriving.
    EXPECT_EQ(Run(GameAIActMoveToLocator, c, {"waittime=1", "1.5"}, true), 0);
    EXPECT_EQ(Mode(c), AIMODE_APPROACH);
    EXPECT_FLOAT_EQ(c->ai.goal_target_pos.x, 10.0f);
    EXPECT_EQ(Run(GameAIActMoveToLocator, c, {}, false, 0.5f), 0);
    EXPECT_TRUE(c->moveFlags & (1ull << 1));
    c->ai.position = ZoVec{9, 0, 0}; // within the range of 1.5
    // The finishing call is included in the count, and the limit of 10 stops a failing action.
    int calls = 1;
    while (!Run(GameAIActMoveToLocator, c, {}, false, 0.5f) && calls < 10)
        calls++;
    EXPECT_EQ(calls, 3); // arrival, half a second, the other half
    c->ai.locator = nullptr;
    // With no locator there is nowhere to go, so the first call already finishes.
    EXPECT_EQ(Run(GameAIActMoveToLocator, c, {}, true), 1);
}

TEST_F(GameAIActionsTest, SetVelocityAndSetLocator) {
    Creature *c = At(0, 0, 0);
    c->terr.velocity = VuVec{1, 1, 1, 1};
    GameSys.playTime = 10.0f;
    // A plain = replaces the component, += and -= change it: x is 1 + 2 = 3, y is 5, z is 1 - 3 =
    // -2. The word jump marks the creature as launched and sets jumpTime half a second ahead of
    // the clock.
    EXPECT_EQ(Run(GameAIActSetVelocity, c, {"y=5", "x+=2", "z-=3", "jump"}, true), 1);
    EXPECT_FLOAT_EQ(c->terr.velocity.x, 3.0f);
    EXPECT_FLOAT_EQ(c->terr.velocity.y, 5.0f);
    EXPECT_FLOAT_EQ(c->terr.velocity.z, -2.0f);
    EXPECT_TRUE(c->flags & (1u << 17));
    EXPECT_FLOAT_EQ(c->jumpTime, 10.5f);
    c->ai.path_point = ZoVec{1, 2, 3};
    EXPECT_EQ(Run(GameAIActSetLocator, c, {}, true), 1);
    // The locator is the creature's own member, filled from ai.path_point, so the AI's pointer to
    // it is good for as long as the creature is.
    ASSERT_EQ(c->ai.locator, &c->ownLocator);
    EXPECT_STREQ(c->ownLocator.name, "CreaturePos");
    EXPECT_FLOAT_EQ(c->ownLocator.pos.z, 3.0f);
}

TEST_F(GameAIActionsTest, FlyingAttackAndDefendKeepTheirTimes) {
    Creature *c = At(0, 0, 0), *t = At(5, 0, 0);
    Face(c, t, true);
    std::vector<int> shots;
    for (int f = 0; f < 45; f++) {
        c->attackTriggers = 0;
        Run(GameAIActSkarelFlyingAttack, c, {"delaytime=2"}, f == 0, 0.1f);
        if (c->attackTriggers)
            shots.push_back(f);
    }
    // At once, then every two seconds and a frame.
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0], 0);
    // A delay of two seconds is 20 calls, and the shot comes in the call after that, so the second
    // falls at 21 and the third at 42.
    EXPECT_NEAR(shots[1], 21, 1);
    EXPECT_NEAR(shots[2], 42, 2);
    int frames = 0;
    // Counts the calls before the finishing one, with a limit in case it never comes.
    for (bool first = true; !Run(GameAIActDefend, c, {"delay=2"}, first, 0.1f) && frames < 100;
         first = false)
        frames++;
    EXPECT_NEAR(frames, 20, 1);
}

TEST_F(GameAIActionsTest, ChargeEndsBehindItsGoalOrAtItsTime) {
    // The charge goal lies 4 units toward the opponent, which stands at z = -10, so it is at z =
    // -4.
    def_.ChargeAttack.Range = 4.0f;
    def_.ChargeAttack.PauseTime = 0.5f;
    Creature *c = At(0, 0, 0), *t = At(0, 0, -10);
    Face(c, t, true);
    GameSys.playTime = 0.0f;
    EXPECT_EQ(Run(GameAIActChargeAttack, c, {}, true), 0);
    ASSERT_NE(c->ai.face_target, nullptr); // winding up toward the goal
    EXPECT_FLOAT_EQ(c->ai.face_target->z, -4.0f);
    // Past the wind-up of 0.5 seconds, so this call starts the run.
    GameSys.playTime = 1.0f; // facing minus Z, the goal at -4 lies ahead
    EXPECT_EQ(Run(GameAIActChargeAttack, c, {}, false), 0);
    EXPECT_EQ(Mode(c), 7);
    // Speed mode 2 is the one for which MoveSpeedFor gives the charge speed.
    EXPECT_EQ(c->ai.speed_mode, 2);
    c->contactPartner = t; // touching its opponent
    EXPECT_EQ(Run(GameAIActChargeAttack, c, {}, false), 1);
    // The contact is taken away again, so that the next finish can only come from passing the
    // goal.
    c->contactPartner = nullptr;
    c->terr.centre = VuVec{0, 0, -5, 1}; // past the goal
    EXPECT_EQ(Run(GameAIActChargeAttack, c, {}, false), 1);
    // Back in front of the goal and out of contact, which leaves the elapsed time as the only
    // reason to finish.
    c->terr.centre = VuVec{0, 0, 0, 1};
    GameSys.playTime = 6.0f;
    EXPECT_EQ(Run(GameAIActChargeAttack, c, {}, false), 1);
}

TEST_F(GameAIActionsTest, ViewNodesLieInTheConeAndTheRange) {
    // Node 0 is where the path position starts (and the near end of node 1's
    // connection); 1 lies ahead, 2 aside, 3 too far.
    TestPath p({{0, 0, 1}, {0, 0, 4}, {4, 0, 0}, {0, 0, 20}});
    AIPathPos pos{};
    pos.path = &p.path;
    pos.cnx = &p.cnx;
    const ZoVec centre{0, 0, 0}, facing{0, 0, 1};
    // 65536 / 360 is about 182.04, so 45 degrees come to 8192.
    const int fov = static_cast<int>(45 * 182.04445f);
    EXPECT_EQ(GameAIFindViewNode(&centre, &facing, &pos, 0.0f, 10.0f, fov), 1);
    EXPECT_TRUE(pos.flags & AIPATHPOS_LOCATED);
    AIPathPos none{};
    none.path = &p.path;
    none.cnx = &p.cnx;
    const ZoVec back{0, 0, -1};
    // Nothing lies behind the viewer, and the result is 0.
    EXPECT_EQ(GameAIFindViewNode(&centre, &back, &none, 0.0f, 10.0f, fov), 0);
    // With a minimum of 5, node 1 at 4 is too near while node 3 at 20 is still too far.
    EXPECT_EQ(GameAIFindViewNode(&centre, &facing, &none, 5.0f, 10.0f, fov), 0);
}

TEST_F(GameAIActionsTest, ShortAttackFiresInItsBandAndClawsUpClose) {
    Creature *c = At(0, 0, 0), *t = At(0, 0, 0);
    Face(c, t, true);
    struct Case {
        float distance;
        int triggers, mode;
    };
    // At 3 and at 2 slot 0 fires; at 30 the creature closes in without firing. A mode of -1 means
    // the case does not check it.
    const Case cases[] = {{3.0f, 1, -1}, {30.0f, 0, AIMODE_APPROACH}, {2.0f, 1, -1}};
    for (const Case &k : cases) {
        t->aiBody.position = ZoVec{k.distance, 0, 0};
        c->attackTriggers = 0;
        c->ai.move_flags &= ~7ull;
        EXPECT_EQ(Run(GameAIActThrenixAttackShort, c, {"firerange=2"}, true), 0);
        EXPECT_EQ(c->attackTriggers, k.triggers) << k.distance;
        if (k.mode >= 0) {
            EXPECT_EQ(Mode(c), k.mode) << k.distance;
        }
    }
    // Up close, once the first swing is out, the claw slot.
    c->attackTriggers = 0;
    // The last case left the opponent at 2, which is close enough for the follow-up.
    EXPECT_EQ(Run(GameAIActThrenixAttackShort, c, {}, false), 0);
    // The value 4 is the bit of slot 2.
    EXPECT_EQ(c->attackTriggers, 4);
    c->ai.opponent = nullptr;
    EXPECT_EQ(Run(GameAIActThrenixAttackShort, c, {}, false), 1);
}

TEST_F(GameAIActionsTest, ATurretFacingItsOpponentRapidFires) {
    Creature *c = At(0, 0, 0), *t = At(0, 0, 0);
    t->aiBody.position = ZoVec{0, 0, 5};
    Face(c, t, true);
    for (int f = 0; f < 5; f++) {
        c->attackTriggers = 0;
        EXPECT_EQ(
            Run(GameAIActSkarelStaticAttack, c, {"faceopponent", "rapidfire", "sweep=30"}, f == 0),
            0);
        // Slot 1 is triggered in every call, with no interval between them.
        EXPECT_EQ(c->attackTriggers, 2) << f;
        ASSERT_NE(c->ai.face_target, nullptr);
        // The sweep word does not turn the turret away while it is told to face its opponent.
        EXPECT_FLOAT_EQ(c->ai.face_target->z, 5.0f);
    }
    // Without an opponent a turret keeps watching.
    c->ai.opponent = nullptr;
    // This differs from the engage and short attack actions, which finish when the opponent is
    // gone.
    EXPECT_EQ(Run(GameAIActSkarelStaticAttack, c, {}, true), 0);
}

// Adds three locators and a creature that runs the spawn actions, so that a test can count what
// appears and clear it before the next round.
class GameAISpawnTest : public GameAIActionsTest {
  protected:
    void SetUp() override {
        GameAIActionsTest::SetUp();
        // The type= word of a spawn is looked up through these hooks, so they must be in place
        // before the first spawn runs.
        AISysSetAITypeFromNameHook(GameAITypeFromName);
        AISysSetRouteUserFromNameHook(GameAIRouteUserFromName);
        AISysSetRouteUserAITypeHook(GameAIRouteUserAIType);
        const ZoVec at[3] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
        for (int i = 0; i < 3; i++) {
            locators_[i] = AILocator{};
            // Builds Spawn1 to Spawn3 with the closing zero, the names used by the locator= words.
            const char name[] = {'S', 'p', 'a', 'w', 'n', static_cast<char>('1' + i), '\0'};
            std::memcpy(locators_[i].name, name, sizeof name);
            locators_[i].pos = at[i];
            // A quarter turn at each locator, so a spawn offset comes out visibly rotated.
            locators_[i].yaw = 16384;
        }
        level_->locators = locators_;
        level_->num_locators = 3;
        // Stands well away from the locators. It is in the same creature list as the spawned ones,
        // so Spawned has to leave it out.
        spawner_ = At(50, 0, 50);
    }
    // Every creature but the spawner.
    std::vector<Creature *> Spawned() {
        std::vector<Creature *> out;
        for (Creature *c = mgr_->creatures.head; c; c = c->link.next)
            if (c != spawner_)
                out.push_back(c);
        return out;
    }
    void Clear() {
        // Spawned returns a copy of the list, so removing creatures does not disturb the walk over
        // them.
        for (Creature *c : Spawned())
            CreatureManager::RemoveCreature(mgr_, c);
        // Empties the group slots as well, so the next round does not find the last one's members
        // in them.
        for (AIGroup &g : level_->groups)
            g = AIGroup{};
    }
    AILocator locators_[3];
    Creature *spawner_{};
};

TEST_F(GameAISpawnTest, GroupSizesAreDrawnBetweenTheirBounds) {
    std::set<size_t> sizes;
    for (int k = 0; k < 30; k++) {
        Clear();
        EXPECT_EQ(Run(GameAIActCreateCreatures, spawner_,
                      {"locator=Spawn1", "type=Skarel", "mingroupsize=2", "maxgroupsize=4"}, true),
                  1);
        // Collects the distinct sizes over the rounds: each must lie from 2 to 4, and more than
        // one must occur, or the size would not be drawn at all.
        sizes.insert(Spawned().size());
    }
    for (size_t n : sizes)
        EXPECT_TRUE(n >= 2 && n <= 4) << n;
    EXPECT_GT(sizes.size(), 1u);
    Clear();
    // Equal bounds leave one possible size.
    Run(GameAIActCreateCreatures, spawner_,
        {"locator=Spawn1", "type=Skarel", "mingroupsize=3", "maxgroupsize=3"}, true);
    EXPECT_EQ(Spawned().size(), 3u);
}

TEST_F(GameAISpawnTest, AGroupStandsTogetherAndUngroupedOnesSpread) {
    Run(GameAIActCreateCreatures, spawner_,
        {"locator=Spawn1", "locator=Spawn2", "locator=Spawn3", "type=Skarel", "groupsize=5"}, true);
    std::vector<Creature *> got = Spawned();
    ASSERT_EQ(got.size(), 5u);
    AIGroup *g = got[0]->ai.group;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->num_members, 5);
    // The first creature in the manager's list leads the group.
    EXPECT_EQ(g->leader, &got[0]->aiBody);
    for (Creature *c : got) {
        EXPECT_EQ(c->ai.group, g);
        // Three locators are offered, but the whole group takes the same one and shares a single
        // point.
        EXPECT_EQ(c->ai.locator, got[0]->ai.locator);
        EXPECT_FLOAT_EQ(c->aiBody.position.x, got[0]->aiBody.position.x);
        EXPECT_FLOAT_EQ(c->aiBody.position.z, got[0]->aiBody.position.z);
    }
    Clear();
    Run(GameAIActCreateCreatures, spawner_,
        {"locator=Spawn1", "locator=Spawn2", "locator=Spawn3", "type=Skarel", "groupsize=5",
         "not_grouped"},
        true);
    got = Spawned();
    // Five are asked for, but ungrouped creatures take a locator each, so three locators yield
    // three creatures.
    ASSERT_EQ(got.size(), 3u);
    std::set<const AILocator *> places;
    for (Creature *c : got) {
        places.insert(c->ai.locator);
        EXPECT_EQ(c->ai.group, nullptr);
    }
    EXPECT_EQ(places.size(), 3u);
}

TEST_F(GameAISpawnTest, EachLocatorTurnsTheOffsetAsGiven) {
    // Three locators with the same yaw show that each starts from the offset as written. Were the
    // turned result carried on, the second would get (-1, 0, 0) and the third (0, 0, 1).
    Run(GameAIActCreateCreatures, spawner_,
        {"locator=Spawn1", "locator=Spawn2", "locator=Spawn3", "type=Skarel", "groupsize=3",
         "not_grouped", "xoffset=1"},
        true);
    const std::vector<Creature *> got = Spawned();
    ASSERT_EQ(got.size(), 3u);
    for (Creature *c : got) {
        const AILocator *l = c->ai.locator;
        ASSERT_NE(l, nullptr);
        // (1, 0, 0) turned a quarter about Y is (0, 0, -1) at every locator.
        EXPECT_NEAR(c->aiBody.position.x - l->pos.x, 0.0f, 1e-4f) << l->name;
        EXPECT_NEAR(c->aiBody.position.z - l->pos.z, -1.0f, 1e-4f) << l->name;
    }
}

TEST_F(GameAISpawnTest, ALongScriptNameAndAnUnknownType) {
    // 107 characters in one word. The creature must still be made.
    const std::string longName = "script=" + std::string(100, 'x');
    Run(GameAIActCreateCreatures, spawner_, {"locator=Spawn1", "type=Skarel", longName}, true);
    EXPECT_EQ(Spawned().size(), 1u);
    Clear();
    // An unknown type raises one trap that names it, and no creature is made.
    auto [traps, text] = Trapped([&] {
        Run(GameAIActCreateCreatures, spawner_, {"locator=Spawn1", "type=Nobody"}, true);
    });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Creature type Nobody not loaded"), std::string::npos) << text;
    EXPECT_TRUE(Spawned().empty());
}

TEST_F(GameAISpawnTest, CreatureSetSettings) {
    // A reference, so the checks read what the action wrote into the manager.
    CreatureSet &s = mgr_->sets[3];
    // Cleared first, to show that the action turns the check on when the words do not mention it.
    // The word portalcheck=0 then turns it off.
    s.Flags &= ~CREATURESET_PORTAL_CHECK;
    Run(GameAIActCreatureSet, spawner_, {"set=3", "maxalive=4"}, true);
    EXPECT_EQ(s.MaxAlive, 4);
    EXPECT_TRUE(s.Flags & CREATURESET_PORTAL_CHECK);
    Run(GameAIActCreatureSet, spawner_, {"set=3", "portalcheck=0", "onempty"}, true);
    EXPECT_FALSE(s.Flags & CREATURESET_PORTAL_CHECK);
    EXPECT_TRUE(s.Flags & CREATURESET_RESPAWN_WHEN_EMPTIED);
    // The state= word picks which of the set's two conditions is written, and val= and obj= fill
    // it. As values, activate is stored as 1 and deactivate as 2.
    Run(GameAIActCreatureSet, spawner_, {"set=3", "state=deactivate", "val=deactivate", "obj=5"},
        true);
    EXPECT_EQ(s.Deactivate.Value, 2);
    EXPECT_EQ(s.Deactivate.SetNumber, 5);
    Run(GameAIActCreatureSet, spawner_, {"set=3", "state=activate", "val=activate"}, true);
    EXPECT_EQ(s.Activate.Value, 1);
    // A copy taken beforehand. Set 33 must be ignored, not squeezed into the last set.
    const CreatureSet before = mgr_->sets[CREATURESET_COUNT - 1];
    Run(GameAIActCreatureSet, spawner_, {"set=33", "maxalive=9"}, true);
    EXPECT_EQ(mgr_->sets[CREATURESET_COUNT - 1].MaxAlive, before.MaxAlive);
}

TEST_F(GameAIActionsTest, DodgeStepsAsideForItsTimeOrEndsWithoutAPoint) {
    // The creature stands midway between two nodes 20 apart. With a radius of 6 there is room for
    // a step of 2 to either side.
    TestPath p({{0, 0, -10}, {0, 0, 10}});
    for (AIPathNode &n : p.nodes) {
        n.radius = 6.0f;
        n.radius_sq = 36.0f;
        // The band from -5 to 5 contains the creature's height of 0.
        n.floor_y = -5.0f;
        n.ceil_y = 5.0f;
    }
    p.cnx.open = 1;
    p.cnx.length = p.cnx.length3d = 20.0f;
    Creature *c = At(0, 0, 0);
    p.Put(c);
    // Put leaves this flag out, and without it the dodge finds no point, as the end of the test
    // shows.
    c->ai.path_pos.flags |= AIPATHPOS_LOCATED;
    c->moveFlags = 0;
    EXPECT_EQ(Run(GameAIDodge, c, {"time=1", "dist=2"}, true, 0.25f), 0);
    EXPECT_TRUE(c->moveFlags & 1u) << "the dodge jump is asked for";
    EXPECT_EQ(c->ai.move_flags & AIMOVE_MODE_MASK, 1u) << "approach";
    const ZoVec at = GameAIPosition(c), &goal = c->ai.goal_target_pos;
    EXPECT_NEAR(std::hypot(goal.x - at.x, goal.z - at.z), 2.0f, 1e-3f)
        << "a point 2 units to one side";
    // Starts at 1 for the first call above, whose quarter second counts too: 4 x 0.25 = 1.
    int calls = 1;
    do
        calls++;
    while (!Run(GameAIDodge, c, {}, false, 0.25f));
    EXPECT_EQ(calls, 4) << "one second of quarter frames";

    c->ai.path_pos.flags &= ~AIPATHPOS_LOCATED; // off the network: no point
    c->moveFlags = 0;
    // It finishes in the first call in spite of its five seconds, and does not ask for the jump.
    EXPECT_EQ(Run(GameAIDodge, c, {"time=5"}, true), 1);
    EXPECT_FALSE(c->moveFlags & 1u);
}

} // namespace
