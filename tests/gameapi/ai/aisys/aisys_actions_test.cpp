// The engine's actions against the test level: each case calls its row as
// the run time does (first call, then one call an update of 0.5 s) and checks
// when it finishes and what it left behind.
#include <cstring>
#include <set>
#include <string>

#include "ai_fixture.h"
#include "ai_world.h"
#include "tests/gameapi/framework_fixture.h"

namespace aitest {
namespace {

using Setup = void (*)(AIWorld &);
using Check = void (*)(AIWorld &);

// One call sequence for one row. The words are split as a script line would be, setup changes a
// fresh world before the first call, and check, which may be null, looks at the world after the
// last one.
struct ActionCase {
    const char *name;
    const char *words;
    Setup setup;
    int finishesAt; // the call that answers finished; 0: none of kCalls
    Check check;
};

// Must stay above 256, the call at which the longest Idle case finishes; otherwise that case would
// look as if it never ended.
constexpr int kCalls = 300;
constexpr float kDt = 0.5f;

void None(AIWorld &) {}
// The foe stands at (0, 3, 8), the target expected wherever a case uses it without a path position
// or an offset.
void Foe(AIWorld &w) {
    w.ai.opponent = &w.foe;
}
// Gives the creature a home and a placement index together. The cases that set the index alone
// show that GoToOrigin then finishes at once and ResetToOrigin leaves the body where it is.
void Home(AIWorld &w) {
    w.self.flags |= AIBODY_HAS_HOME;
    w.ai.placed_index = 0;
}
// Just the mode bits, so that the option bits in the same word do not disturb the comparison; 0
// means that the action chose no movement.
int Mode(const AIWorld &w) {
    return static_cast<int>(w.ai.move_flags & AIMOVE_MODE_MASK);
}
void ExpectAt(const ZoVec &v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}
// Shifts first and masks after, as the operators bind. The cases go up to bit 51, so the flags
// need a type wider than 32 bits.
bool BodyBit(const AIWorld &w, int bit) {
    return w.self.flags >> bit & 1;
}
bool MoveBit(const AIWorld &w, int bit) {
    return w.ai.move_flags >> bit & 1;
}

// The call numbers follow from the step of 0.5 s. FacePlayer with 2 seconds finishes at call 4,
// since 4 * 0.5 = 2, and FollowPath with 1 at call 2, whereas Idle takes one call more: 1 second
// ends at call 3 and 3 frames at call 4. A row that sets a flag or a value finishes at call 1, and
// a movement without a time limit or an arrival stays at 0.
const ActionCase kCases[] = {
    {"Idle", "frames=3", None, 4, nullptr},
    {"Idle", "frames=400", None, 256, nullptr}, // held at 255 updates
    {"Idle", "", None, 0, nullptr},
    {"Idle", "1", None, 3, nullptr},
    {"ResetTimer", "time=2", None, 1, [](AIWorld &w) { EXPECT_EQ(w.ai.inst.timer, 2.0f); }},
    {"ResetTimer", "mintime=1 maxtime=3", None, 1,
     [](AIWorld &w) {
         // The time is drawn at random between the two words, so the check is for the range, with
         // the upper end left out.
         EXPECT_GE(w.ai.inst.timer, 1.0f);
         EXPECT_LT(w.ai.inst.timer, 3.0f);
     }},
    {"RetreatFromNearestOpponent", "", [](AIWorld &w) { w.ai.nearest_opponent = &w.foe; }, 0,
     [](AIWorld &w) {
         // Without a number the outer range is 1, and the inner one is 0.5; the target is the
         // foe's position at the call.
         EXPECT_EQ(Mode(w), AIMODE_RETREAT);
         EXPECT_EQ(w.ai.goal_range_a, 0.5f);
         EXPECT_EQ(w.ai.goal_range_b, 1.0f);
         ExpectAt(w.ai.goal_target_pos, 0, 3, 8);
     }},
    {"RetreatFromOpponent", "4", Foe, 0,
     [](AIWorld &w) {
         EXPECT_EQ(Mode(w), AIMODE_RETREAT);
         EXPECT_EQ(w.ai.goal_range_b, 4.0f);
         EXPECT_EQ(w.ai.face_target, nullptr);
     }},
    {"MoveAwayFromPlayer", "face", None, 0,
     [](AIWorld &w) {
         EXPECT_EQ(Mode(w), AIMODE_RETREAT);
         // The address of the player's own position is stored, not a copy, so the facing follows
         // the player. The test clears the pointer before each call, so the action has to set it
         // again every time.
         EXPECT_EQ(w.ai.face_target, &w.player.position);
     }},
    {"MoveAwayFromPlayer2", "", None, 0, [](AIWorld &w) { EXPECT_EQ(Mode(w), 0); }},
    {"MoveAwayFromOpponent", "face 3", Foe, 0,
     [](AIWorld &w) {
         // The number is found although it stands after the word "face"; the words are not bound
         // to fixed places here.
         EXPECT_EQ(w.ai.goal_range_b, 3.0f);
         EXPECT_EQ(w.ai.face_target, &w.foe.position);
     }},
    {"SetCircleDirection", "AntiClockwise Reverse", None, 1,
     [](AIWorld &w) { EXPECT_TRUE(MoveBit(w, 9)); }},
    {"SetCircleDirection", "Clockwise Reverse", None, 1,
     [](AIWorld &w) { EXPECT_FALSE(MoveBit(w, 9)); }},
    {"Circle", "locator=Door 5 facing", None, 0,
     [](AIWorld &w) {
         // The locator gives the centre and the bare number the radius, and "facing" turns the
         // creature toward that same locator.
         EXPECT_EQ(Mode(w), AIMODE_CIRCLE);
         ExpectAt(w.ai.goal_target_pos, 0, 0, 5);
         EXPECT_EQ(w.ai.goal_range_b, 5.0f);
         EXPECT_EQ(w.ai.face_target, &w.locators[0].pos);
     }},
    {"Circle", "origin CLOCKWISE", [](AIWorld &w) { w.ai.position = {2, 0, 2}; }, 0,
     [](AIWorld &w) { // not placed: its position at the first call
         ExpectAt(w.ai.goal_target_pos, 2, 0, 2);
         // Bit 9 stands for clockwise. In the SetCircleDirection rows Reverse flips it after the
         // direction word has set it, so AntiClockwise Reverse ends with the bit set and Clockwise
         // Reverse with it clear.
         EXPECT_TRUE(MoveBit(w, 9));
     }},
    {"Circle", "origin currentdist", Home, 0,
     [](AIWorld &w) {
         ExpectAt(w.ai.goal_target_pos, 0, 0, -6);
         // With "currentdist" the radius is the distance at the start: from (0, 0, 0) to the home
         // at (0, 0, -6) that is 6. The player at (3, 0, 4) gives 5 in the same way.
         EXPECT_FLOAT_EQ(w.ai.action_range, 6.0f);
     }},
    {"CircleOpponent", "3", None, 0, [](AIWorld &w) { EXPECT_EQ(Mode(w), 0); }},
    {"CircleOpponent", "3 can_go_off_path", Foe, 0,
     [](AIWorld &w) {
         EXPECT_EQ(Mode(w), AIMODE_CIRCLE);
         ExpectAt(w.ai.goal_target_pos, 0, 3, 8);
         EXPECT_EQ(w.ai.goal_range_a, 0.5f);
     }},
    {"CirclePlayer", "", [](AIWorld &w) { w.level.player_body = nullptr; }, 1, nullptr},
    {"CirclePlayer", "currentdist", None, 0,
     [](AIWorld &w) { EXPECT_FLOAT_EQ(w.ai.action_range, 5.0f); }},
    {"FollowPlayer", "2", None, 0,
     [](AIWorld &w) {
         EXPECT_EQ(Mode(w), AIMODE_APPROACH);
         ExpectAt(w.ai.goal_target_pos, 3, 0, 4);
         EXPECT_EQ(w.ai.goal_range_a, 0.5f);
         EXPECT_EQ(w.ai.goal_range_b, 2.0f);
     }},
    {"FollowPlayer", "ignore_radius", None, 0, [](AIWorld &w) { EXPECT_EQ(w.ai.goal_range_a, 0); }},
    {"FollowOpponent", "3 can_go_off_path", Foe, 0, // the foe is on no path
     [](AIWorld &w) {
         // The foe has no path position, so with leave to go off the path the creature heads
         // straight for its body.
         EXPECT_EQ(Mode(w), AIMODE_DIRECT);
         ExpectAt(w.ai.goal_target_pos, 0, 3, 8);
     }},
    {"FollowOpponent", "can_go_off_path",
     [](AIWorld &w) {
         Foe(w);
         // Copies the creature's own path position first and then changes the connection, which
         // puts the foe on the same path but on another connection.
         w.foeAI.path_pos = w.ai.path_pos;
         w.foeAI.path_pos.cnx = &w.cnx[1];
         w.foeAI.path_point = {10, 0, 5};
     },
     0,
     [](AIWorld &w) {
         EXPECT_EQ(Mode(w), AIMODE_APPROACH); // the next-hop table leads there
         // The goal is the foe's point on the path, not its body at (0, 3, 8).
         ExpectAt(w.ai.goal_target_pos, 10, 0, 5);
     }},
    {"FacePlayer", "2", None, 4,
     [](AIWorld &w) { EXPECT_EQ(w.ai.face_target, &w.player.position); }},
    {"FacePlayer", "", None, 0, nullptr},
    {"FaceOpponent", "faceoffset=2", Foe, 0,
     [](AIWorld &w) {
         // The offset of 2 is added to x, from (0, 3, 8) to (2, 3, 8), so the pointer leads to a
         // computed point and cannot be the foe's own position.
         ASSERT_NE(w.ai.face_target, nullptr);
         ExpectAt(*w.ai.face_target, 2, 3, 8);
     }},
    {"FaceOpponent", "1", None, 2, nullptr},
    {"IgnoreWallSplines", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(MoveBit(w, 7)); }},
    {"CheckWallSplines", "", None, 1,
     [](AIWorld &w) { EXPECT_TRUE(MoveBit(w, 8) && MoveBit(w, 7)); }},
    {"CheckWallSplines", "false", None, 1,
     [](AIWorld &w) { EXPECT_FALSE(MoveBit(w, 8) || MoveBit(w, 7)); }},
    {"RequiresLOS", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(MoveBit(w, 17)); }},
    {"NoTerrain", "false", None, 1, [](AIWorld &w) { EXPECT_FALSE(BodyBit(w, 37)); }},
    {"NoTerrain", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 37)); }},
    {"FlatTerrain", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 36)); }},
    {"ShadowTerrain", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 35)); }},
    {"DontUseShadowTerrain", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 38)); }},
    {"DontPush", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 33)); }},
    {"CanSeeBehind", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 43)); }},
    {"NoLosCheck", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 42)); }},
    {"NoShadows", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 13)); }},
    {"SetFullPathSearch", "", [](AIWorld &w) { w.self.flags = AIBODY_NO_SCAN; }, 1,
     [](AIWorld &w) { EXPECT_FALSE(BodyBit(w, 51)); }},
    {"SetFullPathSearch", "false", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 51)); }},
    {"SetViewDistance", "default", Home, 1,
     [](AIWorld &w) { EXPECT_EQ(w.self.view_distance, 7.0f); }},
    {"SetViewDistance", "3", Home, 1, [](AIWorld &w) { EXPECT_EQ(w.self.view_distance, 3.0f); }},
    {"SetHearDistance", "", None, 1, [](AIWorld &w) { EXPECT_EQ(w.self.hear_distance, 1.0f); }},
    {"SetMaxViewHeight", "default", None, 1,
     [](AIWorld &w) { EXPECT_EQ(w.self.max_view_height, 1.0f); }},
    {"SetMinViewHeight", "2.5", None, 1,
     [](AIWorld &w) { EXPECT_EQ(w.self.min_view_height, 2.5f); }},
    {"SetMoveRadius", "", None, 1, [](AIWorld &w) { EXPECT_EQ(w.ai.radius, 1.0f); }},
    {"GoToNode", "C 2", [](AIWorld &w) { w.ai.position = {10, 0, 9.5f}; }, 1,
     [](AIWorld &w) {
         // The creature starts at z 9.5, half a unit from node C and inside the range of 2, so the
         // action finishes in its first call and has still filled in the goal.
         EXPECT_EQ(Mode(w), AIMODE_APPROACH);
         ExpectAt(w.ai.goal_target_pos, 10, 0, 10);
         EXPECT_EQ(w.ai.goal_range_b, 2.0f);
         EXPECT_EQ(w.ai.goal_target.cnx, &w.cnx[1]);
         EXPECT_EQ(w.ai.goal_target.along, 1.0f); // C is the far end of its connection
         EXPECT_TRUE(w.ai.goal_target.flags & AIPATHPOS_LOCATED);
     }},
    {"GoToNode", "C", None, 0, [](AIWorld &w) { EXPECT_EQ(w.ai.goal_target.along, 1.0f); }},
    {"GoToNode", "Gate", None, 1, [](AIWorld &w) { EXPECT_EQ(Mode(w), 0); }},
    {"GoToNode", "", None, 0, nullptr},
    {"GoToNode", "B", [](AIWorld &w) { w.ai.path_pos.cnx = nullptr; }, 1, nullptr},
    {"GoToNodeRandom", "B", None, 0,
     [](AIWorld &w) {
         // B is the far end of the first connection, hence along 1.
         ExpectAt(w.ai.goal_target_pos, 10, 0, 0);
         EXPECT_EQ(w.ai.goal_target.along, 1.0f);
     }},
    {"MoveAwayFromNode", "A", None, 1, [](AIWorld &w) { EXPECT_EQ(Mode(w), AIMODE_RETREAT); }},
    {"GoToOrigin", "", [](AIWorld &w) { Home(w), w.ai.position = {0, 0, -6}; }, 3,
     [](AIWorld &w) {
         ExpectAt(w.ai.goal_target_pos, 0, 0, -6);
         EXPECT_FLOAT_EQ(w.ai.goal_range_b, 0.2f);
         // the face point, one unit ahead of the origin, kept in the scratch
         ZoVec face;
         // Copies the bytes out, since the scratch is shared storage that each action lays out for
         // itself; here the face point comes first in it.
         std::memcpy(&face, w.ai.inst.actionScratch, sizeof face);
         ExpectAt(face, 0, 0, -5);
     }},
    {"GoToOrigin", "waittime=1", [](AIWorld &w) { Home(w), w.ai.position = {0, 0, -6}; }, 4,
     nullptr},
    {"GoToOrigin", "", Home, 0, nullptr}, // six away, it never arrives
    {"GoToOrigin", "", [](AIWorld &w) { w.ai.placed_index = 0; }, 1, nullptr}, // no home
    {"GoToLocator", "indexed name Door", [](AIWorld &w) { w.self.name_index = 2; }, 0,
     [](AIWorld &w) { ExpectAt(w.ai.goal_target_pos, 3, 0, 4); }},
    {"GoToLocator", "name Door indexed", [](AIWorld &w) { w.self.name_index = 2; }, 0,
     [](AIWorld &w) { ExpectAt(w.ai.goal_target_pos, 0, 0, 5); }},
    {"GoToLocator", "personal name Door", [](AIWorld &w) { w.self.name = "2"; }, 0,
     [](AIWorld &w) { ExpectAt(w.ai.goal_target_pos, 3, 0, 4); }},
    {"GoToLocator", "name Gate", None, 1, nullptr},
    {"GoToLocator", "teleport Spawn", None, 1,
     [](AIWorld &w) { ExpectAt(w.self.position, 5, 0, 0); }},
    {"GoToLocator", "name Door ignore_path goalrange=2", [](AIWorld &w) { w.ai.position = {0, 0, 4}; },
     3,
     [](AIWorld &w) {
         // The creature stands one unit from the locator, within the goal range of 2, so it counts
         // as arrived. With "ignore_path" it goes straight there and does not use the path.
         EXPECT_EQ(Mode(w), AIMODE_DIRECT);
         EXPECT_EQ(w.ai.goal_range_b, 2.0f);
     }},
    {"GoToLocator", "name Door on_ground", [](AIWorld &w) { w.ai.position = {0, 0, 5}; }, 0,
     nullptr},
    {"SetLocator", "name=Door indexed", [](AIWorld &w) { w.self.name_index = 2; }, 1,
     [](AIWorld &w) { EXPECT_EQ(w.ai.locator, &w.locators[1]); }},
    {"SetLocator", "indexed", [](AIWorld &w) { w.ai.locator = &w.locators[0]; }, 1,
     [](AIWorld &w) { EXPECT_EQ(w.ai.locator, nullptr); }},
    {"SetRespawnLocator", "locator=Spawn", None, 1,
     [](AIWorld &w) { EXPECT_EQ(w.ai.respawn_locator, &w.locators[2]); }},
    {"SetRespawnLocator", "locator", [](AIWorld &w) { w.ai.locator = &w.locators[1]; }, 1,
     [](AIWorld &w) { EXPECT_EQ(w.ai.respawn_locator, &w.locators[1]); }},
    {"FollowPath", "", None, 0, [](AIWorld &w) { EXPECT_EQ(Mode(w), AIMODE_WANDER); }},
    {"FollowPath", "1", None, 2, nullptr},
    {"OverrideAnimation", "", None, 1, nullptr},
    {"BlockPath", "from=A to=B", None, 1,
     [](AIWorld &w) {
         // A block is one-way unless "bothways" is given: from A to B touches flags_ab alone, and
         // from B to A touches flags_ba alone.
         EXPECT_TRUE(w.cnx[0].flags_ab & AICNX_TEMPORARY_BLOCK);
         EXPECT_FALSE(w.cnx[0].flags_ba & AICNX_TEMPORARY_BLOCK);
     }},
    {"BlockPath", "from=B to=A", None, 1,
     [](AIWorld &w) { EXPECT_EQ(w.cnx[0].flags_ba, AICNX_TEMPORARY_BLOCK); }},
    {"BlockPath", "from=A to=B bothways", None, 1,
     [](AIWorld &w) {
         // The two flag words are combined with the mask, so the result is nonzero only when both
         // directions carry the bit.
         EXPECT_TRUE(w.cnx[0].flags_ab & w.cnx[0].flags_ba & AICNX_TEMPORARY_BLOCK);
     }},
    {"BlockPath", "from=A to=B bothways FALSE",
     [](AIWorld &w) { w.cnx[0].flags_ab = w.cnx[0].flags_ba = AICNX_TEMPORARY_BLOCK | 1; }, 1,
     [](AIWorld &w) { EXPECT_EQ(w.cnx[0].flags_ab | w.cnx[0].flags_ba, 1u); }},
    {"BlockPath", "from=A to=C", None, 1,
     [](AIWorld &w) { EXPECT_EQ(w.cnx[0].flags_ab | w.cnx[1].flags_ab, 0u); }},
    {"PathConnectionObstacle", "from=A to=B open",
     [](AIWorld &w) { w.cnx[0].flags_ab = AICNX_LINK_OBSTACLE; }, 1,
     [](AIWorld &w) { EXPECT_EQ(w.cnx[0].open, 1); }},
    {"PathConnectionObstacle", "from=A to=B open", None, 1,
     [](AIWorld &w) { EXPECT_EQ(w.cnx[0].open, 0); }},
    {"PathConnectionMaxLength", "from=A to=B length=5", None, 1,
     [](AIWorld &w) {
         EXPECT_EQ(w.cnx[0].length_limit, 5.0f);
         // The limit applies to both directions whichever way round the nodes are named. A limit
         // of 5 marks the connection too long, and in the next row 9, given from B to A, takes the
         // mark off both.
         EXPECT_TRUE(w.cnx[0].flags_ab & w.cnx[0].flags_ba & AICNX_TOO_LONG);
     }},
    {"PathConnectionMaxLength", "from=B to=A length=9",
     [](AIWorld &w) { w.cnx[0].flags_ab = w.cnx[0].flags_ba = AICNX_TOO_LONG; }, 1,
     [](AIWorld &w) { EXPECT_EQ(w.cnx[0].flags_ab | w.cnx[0].flags_ba, 0u); }},
    {"ResetToOrigin", "", Home, 1, [](AIWorld &w) { ExpectAt(w.self.position, 0, 0, -6); }},
    {"ResetToOrigin", "", [](AIWorld &w) { w.ai.placed_index = 0; }, 1,
     [](AIWorld &w) { ExpectAt(w.self.position, 0, 0, 0); }},
    {"SetIgnoreAntinodes", "", None, 1, [](AIWorld &w) { EXPECT_TRUE(BodyBit(w, 49)); }},
    {"SetIgnoreAntinodes", "FALSE", [](AIWorld &w) { w.self.flags = AIBODY_IGNORE_ANTINODES; }, 1,
     [](AIWorld &w) { EXPECT_FALSE(BodyBit(w, 49)); }},
};

class AIEngineActionsTest : public testing::TestWithParam<ActionCase> {};

// Runs a row until it answers finished or the calls run out, in which case finished stays 0 and
// matches the rows that are never done. The world belongs to this one case, so nothing carries
// over to the next.
TEST_P(AIEngineActionsTest, FinishesWhenItsRowSaysAndLeavesItsMark) {
    const ActionCase &c = GetParam();
    AIWorld w;
    c.setup(w);
    const AIActionRow *row = EngineAction(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    // Holds the split words for the whole loop, because the row gets the same pointers again in
    // each call.
    Words words(c.words);
    int finished = 0;
    for (int call = 1; call <= kCalls && !finished; call++) {
        w.ai.face_target = nullptr; // as every movement update clears it
        // The sixth argument is 1 in the first call alone; that is when an action reads its words
        // and sets its starting values.
        if (row->run(&w.level, &w.ai.inst, &w.ai, words.ptrs.data(),
                     static_cast<int>(words.ptrs.size()), call == 1, kDt))
            finished = call;
    }
    EXPECT_EQ(finished, c.finishesAt) << c.name << " " << c.words;
    if (c.check)
        c.check(w);
}

INSTANTIATE_TEST_SUITE_P(Rows, AIEngineActionsTest, testing::ValuesIn(kCases),
                         RowCaseName<ActionCase>);

TEST(AIEngineActions, TheTableHoldsFiftyRowsInItsOrderAndAllFinishWithoutARecord) {
    int rows = 0;
    for (const AIActionRow *r = AIEngineActions; r->name; r++, rows++) {
        // Called with no words and no level, instance or creature, a row must answer 1 at once and
        // touch nothing. SetIgnoreAntinodes is left out; it can work on a body found by name and
        // is tested separately below.
        char *none[1] = {nullptr};
        if (ZoStrCmp(r->name, "SetIgnoreAntinodes") != 0) {
            EXPECT_EQ(r->run(nullptr, nullptr, nullptr, none, 0, 1, kDt), 1) << r->name;
        }
    }
    // The fixed positions tie the order down as well as the number: a row put in or taken out
    // before one of them moves its name to another index.
    EXPECT_EQ(rows, 50);
    EXPECT_STREQ(AIEngineActions[3].name, "RetreatFromNearestOpponent");
    EXPECT_STREQ(AIEngineActions[31].name, "GoToNode");
    EXPECT_STREQ(AIEngineActions[39].name, "OverrideAnimation");
    EXPECT_STREQ(AIEngineActions[49].name, "SetParam");
}

TEST(AIEngineActions, SpeedWordsAreOfferedToTheGameFirst) {
    AIWorld w;
    // The hook takes RUN and answers 1, which sets the speed mode and ends the matter for that
    // word. It declines the 3 with 0, so the action goes on to read it as the range.
    AISysSetMoveModeFromNameHook([](const char *word, uint8_t *mode, int) {
        if (ZoStrICmp(word, "RUN") != 0)
            return 0;
        *mode = 0x20;
        return 1;
    });
    Words words("RUN 3");
    w.ai.opponent = &w.foe;
    EngineAction("FollowOpponent")->run(&w.level, &w.ai.inst, &w.ai, words.ptrs.data(), 2, 1, kDt);
    EXPECT_EQ(w.ai.speed_mode, 0x20);
    EXPECT_EQ(w.ai.action_range, 3.0f);
    // Hooks are global and outlive the world, so they are cleared before the next test.
    fwtest::ResetFramework();
}

TEST(AIEngineActions, PerceptionDefaultsComeFromTheGameForUnplacedCreatures) {
    AIWorld w;
    w.self.type = 4;
    // The body has type 4, so the hook gives 10 * 4 = 40. Without a hook the same empty line gives
    // 1, as the table case shows.
    AISysSetAITypeHearDistanceHook([](int type) { return 10.0f * static_cast<float>(type); });
    Words none("");
    EngineAction("SetHearDistance")->run(&w.level, &w.ai.inst, &w.ai, none.ptrs.data(), 0, 1, kDt);
    EXPECT_EQ(w.self.hear_distance, 40.0f);
    fwtest::ResetFramework();
}

TEST(AIEngineActions, SetIgnoreAntinodesActsOnTheBodyTheGameNames) {
    // The hook is a plain function pointer, so its lambda cannot capture w and reaches it through
    // this static. The pointer is good only while w lives, which is why the hook is removed at the
    // end of the test.
    static AIWorld *world;
    AIWorld w;
    world = &w;
    // Starts with the flag set, so that FALSE has something to clear.
    w.foe.flags = AIBODY_IGNORE_ANTINODES;
    AISysSetIAmHook([](AILevelData *, const char *name, int) {
        return ZoStrCmp(name, "Guard") == 0 ? &world->foe : nullptr;
    });
    Words words("character=Guard FALSE");
    // The instance and the creature are null: the body comes from the "character=" word alone.
    EXPECT_EQ(EngineAction("SetIgnoreAntinodes")
                  ->run(&w.level, nullptr, nullptr, words.ptrs.data(), 2, 1, kDt),
              1);
    EXPECT_FALSE(w.foe.flags & AIBODY_IGNORE_ANTINODES);
    // Neither word names a body and there is no FALSE, so an action that matched one of them by
    // mistake would set the flag again.
    Words shortWord("chara character");
    EngineAction("SetIgnoreAntinodes")
        ->run(&w.level, nullptr, nullptr, shortWord.ptrs.data(), 2, 1, kDt);
    EXPECT_FALSE(w.foe.flags & AIBODY_IGNORE_ANTINODES); // "character" alone names nobody
    fwtest::ResetFramework();
}

// The rows that work on the running script.
class AIScriptActions : public AIScriptTest {
  protected:
    // Loads, binds and then starts the script, in that order, because the instance takes its state
    // and parameter values from the bound script. Speed is slot 0 with 1, Range is slot 1 with 2,
    // and each test calls this first.
    void Start() {
        Write({{"m.scp", "PARAM 0 Speed 1\nPARAM 1 Range 2\nSTATE Base\n}\nSTATE Hide\n}\n"
                         "STATE Flee\n}\n"}});
        LoadGlobal();
        AIScriptBindLevel(&world.level);
        AIScriptInstInit(&world.level, &world.ai.inst, nullptr, "m", nullptr, 0, nullptr, nullptr);
    }
    // Makes one call with the first-call flag set and returns its answer, enough for rows that do
    // their work at once.
    int Run(const char *name, const char *line) {
        Words words(line);
        return EngineAction(name)->run(&world.level, &world.ai.inst, &world.ai, words.ptrs.data(),
                                       static_cast<int>(words.ptrs.size()), 1, kDt);
    }
    AIWorld world;
};

// An interrupt needs a state it can find. In the first line the state word is taken for an id, so
// none is set; in the second, Flee contains no other name and the priority and time are stored
// with it.
TEST_F(AIScriptActions, SetInterruptReadsEachWordByTheFirstNameItContains) {
    Start();
    Run("SetInterrupt", "state=Hide priority=2"); // "state=Hide" holds "id"
    EXPECT_EQ(world.ai.inst.interruptState, nullptr);
    Run("SetInterrupt", "priority=2 state=Flee time=1.5");
    ASSERT_NE(world.ai.inst.interruptState, nullptr);
    EXPECT_STREQ(world.ai.inst.interruptState->name, "Flee");
    EXPECT_EQ(world.ai.inst.interruptPriority, 2);
    EXPECT_EQ(world.ai.inst.interruptTime, 1.5f);
    Run("ClearInterrupt", "state=flee"); // case counts
    EXPECT_NE(world.ai.inst.interruptState, nullptr);
    Run("ClearInterrupt", "state=Flee");
    EXPECT_EQ(world.ai.inst.interruptState, nullptr);
}

TEST_F(AIScriptActions, SetParamSkipsUnknownWordsAndAddsOrRestores) {
    Start();
    Run("SetParam", "Speed inc=1 Range 5");
    // A plain number replaces the value and "inc=" adds to it, so Speed goes from 1 to 2 and Range
    // from 2 to 5.
    EXPECT_EQ(world.ai.inst.params[0], 2.0f);
    EXPECT_EQ(world.ai.inst.params[1], 5.0f);
    Run("SetParam", "Foo Speed 7 Range");
    EXPECT_EQ(world.ai.inst.params[0], 7.0f);
    EXPECT_EQ(world.ai.inst.params[1], 5.0f); // a name in the last place has no value
    // Parameter names ignore case. Range goes from 5 to 3.5, and "default" brings Speed back to
    // the 1 declared in the script, whatever was set in between.
    Run("SetParam", "range dec=1.5 speed default");
    EXPECT_EQ(world.ai.inst.params[1], 3.5f);
    EXPECT_EQ(world.ai.inst.params[0], 1.0f);
}

TEST_F(AIScriptActions, SetStateSetsThePendingStateOrWarnsOnce) {
    Start();
    // The row answers 0 although it has done its work: the change is left in pendingState, and the
    // current state is not replaced within the call.
    EXPECT_EQ(Run("SetState", "Hide"), 0);
    ASSERT_NE(world.ai.inst.pendingState, nullptr);
    EXPECT_STREQ(world.ai.inst.pendingState->name, "Hide");
    // Cleared so that the next check shows that an unknown name sets nothing, and is not misled by
    // the earlier Hide.
    world.ai.inst.pendingState = nullptr;
    EXPECT_EQ(Run("SetState", "Attack"), 0);
    EXPECT_EQ(world.ai.inst.pendingState, nullptr);
    EXPECT_TRUE(Saw("State 'Attack' not found in 'm/Base"));
}

} // namespace
} // namespace aitest

namespace aitest {
namespace {

// The engine's rows through the loader, the level binding and the run time.
class AIEngineRowsInAScript : public AIScriptTest {};

TEST_F(AIEngineRowsInAScript, ConditionsBindToTheLevelAndActionsRunAcrossUpdates) {
    AIWorld w;
    // In Base the first Idle lets two updates pass, then SetLocator picks Door_2 through the name
    // index, and the last Idle, having no limit, holds the state. From then on the condition is
    // true and leads to Near, whose one action sets the interrupt.
    Write(
        {{"g.scp", "STATE Base\nCONDITIONS\nIF CurrentLocatorIs Door_2 = 1 goto Near\n}\n"
                   "ACTIONS\nIdle frames=2\nSetLocator name=Door indexed\nIdle\n}\n}\n"
                   "STATE Near\nACTIONS\nSetInterrupt priority=1 id=3 state=Base time=5\n}\n}\n"}});
    LoadGlobal();
    // Binding uses the test world's level, not the fixture's, since "Door_2" has to be looked up
    // among the locators of the level the script runs in.
    AIScriptBindLevel(&w.level);
    w.self.name_index = 2;
    AIScriptInstInit(&w.level, &w.ai.inst, nullptr, "g", nullptr, 0, nullptr, nullptr);
    // Six updates leave room for the two idle frames, the locator, the change of state and the
    // action in Near.
    for (int i = 0; i < 6; i++)
        AIScriptUpdate(&w.level, &w.ai, &w.ai.inst, 0.5f);
    EXPECT_EQ(w.ai.locator, &w.locators[1]);
    ASSERT_NE(w.ai.inst.state, nullptr);
    EXPECT_STREQ(w.ai.inst.state->name, "Near");
    EXPECT_EQ(w.ai.inst.interruptId, 3);
    // The condition row reads back the id that the action row stored, so the two tables are
    // checked against each other.
    EXPECT_EQ(EngineCondition("InterruptID")->evaluate(&w.level, &w.ai.inst, &w.ai, nullptr, 0),
              3.0f);
}

} // namespace
} // namespace aitest
