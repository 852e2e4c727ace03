// The game's AI script tables and the handlers of its conditions, small
// actions, controllers and events, run on creatures of a test level.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "aifile.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/GameAI.h"
#include "game/creatures/gameaiscript.h"
#include "game/creatures/gameaiscript_local.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/lev.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gamelib/debris.h"
#include "tests/game/creatures/creature_combat.h"

using namespace gametest;

namespace {

// Runs single rows of the script tables on one creature, without a script around them. Run and
// Cond look a row up by name and call its handler as the engine would. Tests that need the message
// board or the cutscene links also make the game AI thing.
class GameAIScriptTest : public CreatureCombatFixture {
  protected:
    void SetUp() override {
        CreatureCombatFixture::SetUp();
        // A failed assertion in the base SetUp returns from that function alone, so the failure
        // has to be asked for here before the creature is made.
        if (HasFatalFailure())
            return;
        AIScriptSetGameActions(GameAIActions);
        AIScriptSetGameConditions(GameAIConditions);
        c_ = At(0, 0, 0);
        ASSERT_NE(c_, nullptr);
        // Forty is the base of the health fractions in the tests below: 0.25 is 10 and 0.5 is 20.
        c_->maxHealth = c_->health = 40;
    }
    void TearDown() override {
        std::filesystem::remove_all(zotest::HostRoot() + "/SCRIPTS");
        CreatureCombatFixture::TearDown();
    }
    // The game AI thing over the global script "default" (it installs the links).
    GameAI *MakeGameAI() {
        std::filesystem::create_directories(zotest::HostRoot() + "/SCRIPTS");
        zotest::WriteHostFile("SCRIPTS/DEFAULT.SCP",
                              "STATE Base\n{\nACTIONS\n{\nResetTimer\n}\n}\n");
        zotest::WriteHostFile("SCRIPTS/SCRIPT.TXT", "default\n");
        // Both switches and the files must be in place before the thing is added, as that is when
        // the scripts are read.
        AISysSetUsePakFiles(0);
        GameSys.noPak = 1;
        return static_cast<GameAI *>(ThingsAdd(new GameAI()));
    }
    // The action's handler on the creature's record with the words.
    int Run(const char *name, std::vector<std::string> words, int first = 1, float dt = 0.05f,
            Creature *c = nullptr, AILevelData *level = nullptr) {
        c = c ? c : c_;
        const AIActionRow *row = AIScriptFindAction(name);
        EXPECT_NE(row, nullptr) << name;
        if (!row)
            return -1;
        if (first) // the run time starts every action with clean scratch
            std::memset(c->ai.inst.actionScratch, 0, sizeof c->ai.inst.actionScratch);
        // The words are kept in the fixture, so pointers a handler may store in its scratch stay
        // valid until the next Run replaces them.
        words_ = std::move(words);
        std::vector<char *> ptrs;
        // Handlers take writable text, so they get the strings' own buffers and not literals.
        for (std::string &w : words_)
            ptrs.push_back(w.data());
        // The handler answers 1 when the action is finished and 0 when it wants to be called
        // again. Such a further call is made with first at 0, which keeps the scratch.
        return row->run(level, &c->ai.inst, &c->ai, ptrs.data(), static_cast<int>(ptrs.size()),
                        first, dt);
    }
    float Cond(const char *name, const char *arg = nullptr, Creature *c = nullptr,
               AILevelData *level = nullptr) {
        c = c ? c : c_;
        const AIConditionRow *row = AIScriptFindCondition(name);
        EXPECT_NE(row, nullptr) << name;
        if (!row)
            return -1.0f;
        // A row without a parse function gets 0. The others turn the argument into a number once,
        // and evaluate receives that number together with the text.
        const uint32_t parsed = row->parse ? row->parse(level, arg) : 0;
        return row->evaluate(level, &c->ai.inst, &c->ai, arg, parsed);
    }
    // The creature's AI opponent is other, at its AI position.
    void Oppose(Creature *c, Creature *other) {
        // The opponent is held twice, as a body for the AI and as a creature for the game. Both
        // are set so that a handler finds the same one whichever it reads.
        c->ai.opponent = &other->aiBody;
        c->opponent = other;
    }
    Creature *c_ = nullptr;
    std::vector<std::string> words_;
};

TEST_F(GameAIScriptTest, GameRowsAreFoundBeforeTheEnginesOfTheSameName) {
    int conditions = 0, actions = 0;
    for (const AIConditionRow *r = GameAIConditions; r->name; r++)
        conditions++;
    for (const AIActionRow *r = GameAIActions; r->name; r++)
        actions++;
    EXPECT_EQ(conditions, 44);
    EXPECT_EQ(actions, 84);
    // Comparing the row's address, not its name, shows that the game's row wins. It also fails if
    // a name occurs twice in the table, because the lookup can return just one of them.
    for (const AIConditionRow *r = GameAIConditions; r->name; r++)
        EXPECT_EQ(AIScriptFindCondition(r->name), r) << r->name;
    for (const AIActionRow *r = GameAIActions; r->name; r++)
        EXPECT_EQ(AIScriptFindAction(r->name), r) << r->name;
    // At least one name must be in both tables, otherwise the checks above would say nothing about
    // which table is searched first.
    bool shadows = false;
    for (const AIConditionRow *r = AIEngineConditions; r->name; r++)
        shadows |= ZoStrICmp(r->name, "YawToOpponent") == 0;
    EXPECT_TRUE(shadows) << "the engine has its own YawToOpponent";
}

TEST_F(GameAIScriptTest, TheGameAIThingInstallsTheTablesBeforeTheScriptsLoad) {
    std::filesystem::create_directories(zotest::HostRoot() + "/SCRIPTS");
    zotest::WriteHostFile("SCRIPTS/GAMEROWS.SCP",
                          "STATE Base\n{\nCONDITIONS\n{\nIF NearlyDead > 0 goto Base\n}\n"
                          "ACTIONS\n{\nSetMovementMode alwaysrun\n}\n}\n");
    zotest::WriteHostFile("SCRIPTS/SCRIPT.TXT", "gamerows\n");
    AISysSetUsePakFiles(0);
    GameSys.noPak = 1;
    auto [traps, text] = Trapped([&] { ThingsAdd(new GameAI()); });
    EXPECT_EQ(traps, 0) << text;
    AIScript *s = AIScriptFind(nullptr, "gamerows", 0, 0, 1);
    ASSERT_NE(s, nullptr);
    AIScriptState *base = AIScriptFindState("Base", s);
    ASSERT_NE(base, nullptr);
    // The lists hold links, and the cast relies on the link standing at the start of the condition
    // or action record.
    auto *cond = reinterpret_cast<AIScriptCondition *>(base->conditions.head);
    auto *act = reinterpret_cast<AIScriptAction *>(base->actions.head);
    ASSERT_TRUE(cond && act);
    EXPECT_EQ(cond->row, AIScriptFindCondition("NearlyDead"));
    EXPECT_EQ(act->row, AIScriptFindAction("SetMovementMode"));
}

TEST_F(GameAIScriptTest, CreatureConditions) {
    // The limit lies between 25 and 26 health points. 25 is also the value that SetHealth gives
    // for the word NearlyDead.
    c_->health = 25;
    EXPECT_EQ(Cond("NearlyDead"), 1.0f);
    c_->health = 26;
    EXPECT_EQ(Cond("NearlyDead"), 0.0f);
    // 26 of 40 is 65 percent.
    EXPECT_EQ(Cond("PercentageHealth"), 65.0f);
    def_.AttackSlots[2].NumShots = 0;
    EXPECT_EQ(Cond("NumShotsRemaining", "2"), 1000.0f) << "no limit";
    def_.AttackSlots[2].NumShots = 3;
    c_->attackState[2].shots = 1;
    // Three shots allowed and one fired leave two. With five fired the difference would be -2, and
    // the answer stops at 0.
    EXPECT_EQ(Cond("NumShotsRemaining", "2"), 2.0f);
    c_->attackState[2].shots = 5;
    EXPECT_EQ(Cond("NumShotsRemaining", "2"), 0.0f) << "past the limit";
    EXPECT_EQ(Cond("NumShotsRemaining", "8"), 0.0f) << "a slot past the eight";
    EXPECT_EQ(Cond("NumShotsRemaining", "-1"), 0.0f);
    EXPECT_EQ(Cond("BeenHit"), 0.0f);
    // Any attacker counts, so the creature itself will do.
    c_->lastAttacker = c_;
    EXPECT_EQ(Cond("BeenHit"), 1.0f);
    EXPECT_EQ(Cond("NumInArea", "nowhere"), 0.0f) << "no player body";
}

TEST_F(GameAIScriptTest, SetConditionsTakeOnlySetsOneTo32) {
    // The state is kept in the upper part of the flags, hence the shift.
    mgr_->sets[3].Flags = CREATURESET_ACTIVE << CREATURESET_STATE_SHIFT;
    mgr_->sets[3].Alive = 2;
    // As many alive as there are placements makes the set full.
    mgr_->sets[3].Placements = 2;
    struct Case {
        const char *name, *arg;
        float want;
    };
    const Case cases[] = {{"IsSetAlive", "3", 1.0f},    {"IsSetAlive", "33", 0.0f},
                          {"IsSetAlive", "0", 0.0f},    {"IsSetFull", "3", 1.0f},
                          {"IsSetEmpty", "3", 0.0f},    {"IsSetEmpty", "4", 1.0f},
                          {"NumInSetAlive", "3", 2.0f}, {"NumInSetAlive", "33", 0.0f}};
    for (const Case &k : cases)
        EXPECT_EQ(Cond(k.name, k.arg), k.want) << k.name << " " << k.arg;
    const AIConditionRow *row = AIScriptFindCondition("IsSetAlive");
    // Parsing lets 33 through, and it is the evaluation that answers 0 for it, as the cases above
    // show. 34 already parses to 0.
    EXPECT_EQ(row->parse(nullptr, "33"), 33u) << "33 parses";
    EXPECT_EQ(row->parse(nullptr, "34"), 0u);
}

TEST_F(GameAIScriptTest, OpponentConditions) {
    Creature *o = At(3, 5, 4);
    ASSERT_NE(o, nullptr);
    // Without an opponent the conditions still answer: a very large range and a yaw of -180.
    EXPECT_EQ(Cond("OpponentRangeY"), GAMEAI_FAR);
    EXPECT_EQ(Cond("YawToOpponent"), -180.0f);
    c_->aiBody.position = {0, 0, 0};
    // Three across and four along give a flat distance of 5. The opponent is also 5 higher, which
    // must not enter that distance and makes the height difference negative.
    o->aiBody.position = {3, 5, -4};
    Oppose(c_, o);
    EXPECT_LT(Cond("OpponentRangeY"), 0.0f) << "the opponent is above";
    EXPECT_FLOAT_EQ(Cond("OpponentRangeXZ"), 5.0f);
    // At yaw 0 a creature looks along negative z, so an opponent at z -7 is straight ahead.
    o->aiBody.position = {0, 0, -7};
    c_->aiBody.yaw = 0;
    EXPECT_NEAR(Cond("YawToOpponent"), 0.0f, 0.01f) << "straight ahead";
    def_.ShortRange = 7.0f;
    // The short range is measured to the terrain centre and not to the AI position, which is still
    // 7 away. 6.9 is inside and 7.0 is not.
    o->terr.centre = VuVec{0, 0, 6.9f, 1};
    EXPECT_EQ(Cond("ShortRange"), 1.0f);
    o->terr.centre = VuVec{0, 0, 7.0f, 1};
    EXPECT_EQ(Cond("ShortRange"), 0.0f) << "strictly within";
    EXPECT_EQ(Cond("PlayerIsOpponent"), 0.0f);
}

TEST_F(GameAIScriptTest, NumInAreaCountsThePlayerAndTwoCreatures) {
    // Centred on the origin and reaching 5 to each side. The player, the fixture's creature and
    // the one at (1, 1) are inside, the one at x 50 is not, which makes 3.
    AIArea area{};
    area.half_x = area.half_z = 5.0f;
    area.height = 2.0f;
    AILevelData level{};
    level.areas = &area;
    level.num_areas = 1;
    AIBody player{};
    player.index = PLAYERID;
    level.player_body = &player;
    Creature *b = At(1, 0, 1), *far = At(50, 0, 0);
    ASSERT_TRUE(b && far);
    c_->aiBody.position = {0, 0, 0};
    b->aiBody.position = {1, 0, 1};
    far->aiBody.position = {50, 0, 0};
    std::strcpy(area.name, "Room");
    GameAI *ai = MakeGameAI();
    // The level is a local, so the game AI has it just for the counting below and gives it up
    // straight after.
    ai->levelData = &level;
    // The count is made here and stored; the condition afterwards only reads it.
    GameAIAreaOccupancy(ai, &area, false);
    ai->levelData = nullptr;
    EXPECT_EQ(Cond("NumInArea", "Room", c_, &level), 3.0f);
    c_->ai.area = &area;
    EXPECT_EQ(Cond("NumInArea", "Elsewhere", c_, &level), 3.0f) << "the record's own area";
}

TEST_F(GameAIScriptTest, SmallActionsSetTheirValues) {
    EXPECT_EQ(Run("SetMovementMode", {"alwaysrun"}), 1);
    EXPECT_EQ(c_->moveMode, 2);
    // The words are applied in order, so the last one decides the mode.
    Run("SetMovementMode", {"alwaysrun", "nomove"});
    EXPECT_EQ(c_->moveMode, 0) << "two words";
    // A set number that rounds to 4 is not accepted and leaves set 0, while 2.4 rounds to 2 and is
    // taken.
    Run("AnimSet", {"3.6"});
    EXPECT_EQ(c_->animSet, 0) << "3.6 rounds to 4";
    Run("AnimSet", {"set=2.4"});
    EXPECT_EQ(c_->animSet, 2);
    // A quarter of the maximum of 40 is 10. Without words the minimum becomes the full 40.
    Run("SetMinHealth", {"percent=0.25"});
    EXPECT_EQ(c_->minHealth, 10);
    Run("SetMinHealth", {});
    EXPECT_EQ(c_->minHealth, 40);
    // Angles are stored with 65536 units to a full turn, so 90 degrees is 65536 / 4 = 16384.
    // Without words the clamp goes back to 0.
    Run("ClampTurnSpeed", {"90"});
    EXPECT_EQ(c_->turnSpeedClamp, 16384.0f);
    Run("ClampTurnSpeed", {});
    EXPECT_EQ(c_->turnSpeedClamp, 0.0f);
    Run("SetPushable", {"false"});
    EXPECT_FALSE(c_->flags & CREATURE_PUSHABLE);
    // Only the words are understood here, so "0" counts as no word and the default of true
    // applies. SetTargetable below does read "0" as false.
    Run("SetPushable", {"0"});
    EXPECT_TRUE(c_->flags & CREATURE_PUSHABLE) << "numbers are not read";
    c_->gravity = -3.0f;
    // With these two words the creature keeps its gravity value and only the flag is set. Without
    // words the value goes back to -19.6.
    Run("SetGravity", {"1", "2"});
    EXPECT_EQ(c_->gravity, -3.0f);
    EXPECT_TRUE(c_->flags & (1u << 17));
    Run("SetGravity", {});
    EXPECT_FLOAT_EQ(c_->gravity, -19.6f);
    Run("SetTargetable", {"0"});
    EXPECT_FALSE(c_->flags & CREATURE_TARGETABLE);
    Run("SetTargetable", {});
    EXPECT_TRUE(c_->flags & CREATURE_TARGETABLE);
    Run("SetMovementMode", {"ALWAYSRUN"});
    // With first at 0 the words are not applied again, but the action still reports that it is
    // finished.
    EXPECT_EQ(Run("SetMovementMode", {"alwayswalk"}, 0), 1);
    EXPECT_EQ(c_->moveMode, 2) << "later calls do nothing";
}

TEST_F(GameAIScriptTest, KothmarHideWithNoTimeFinishesAtOnce) {
    EXPECT_EQ(Run("KothmarHide", {"maxtime=0"}), 1);
    // Equal bounds leave just one possible time, one second, so the action must still be running
    // after its first call.
    EXPECT_EQ(Run("KothmarHide", {"mintime=1", "maxtime=1"}), 0);
}

TEST_F(GameAIScriptTest, SetEventTakesTheLowestBit) {
    // Set beforehand so that the clearing can be seen. 2 has its lowest bit clear and counts as
    // off, while 1 and 3 both count as on.
    c_->flags |= 1u << 21;
    Run("SetEvent", {"OnHit=2", "OnDead=1", "OnResurrected=3"});
    EXPECT_FALSE(c_->flags & (1u << 21));
    EXPECT_TRUE(c_->flags & (1u << 20));
    EXPECT_TRUE(c_->flags & (1u << 19));
}

TEST_F(GameAIScriptTest, SetHealthWords) {
    struct Case {
        std::vector<std::string> words;
        int before, want;
    };
    // With if_higher the target is half of 40, so 20: a health of 30 is above it and stays, a
    // health of 10 is raised to 20. No words at all means full health.
    const Case cases[] = {{{}, 10, 40},
                          {{"percent=0.5"}, 10, 20},
                          {{"if_higher=0.5"}, 30, 30},
                          {{"if_higher=0.5"}, 10, 20},
                          {{"NearlyDead", "nodisplay"}, 40, 25},
                          {{"value=7"}, 40, 7},
                          {{"12"}, 40, 12}};
    for (const Case &k : cases) {
        c_->health = k.before;
        Run("SetHealth", k.words);
        EXPECT_EQ(c_->health, k.want) << k.words.size() << " " << k.before;
    }
}

TEST_F(GameAIScriptTest, WaitDrawsItsTimeBetweenTheBoundsWhateverTheOrder) {
    // The time is drawn at random, so the bounds are tried twenty times.
    for (int i = 0; i < 20; i++) {
        GameSys.playTime = 50.0f;
        // The bounds win over the plain time even though it comes last: the end must lie between
        // 51 and 53, not at 60.
        Run("Wait", {"mintime=1", "maxtime=3", "time=10"});
        // The third float of the scratch holds the moment at which the wait ends, not the time
        // left.
        const float end = GameAIScratch<float>(&c_->ai.inst)[2];
        EXPECT_GE(end - 50.0f, 1.0f);
        EXPECT_LE(end - 50.0f, 3.0f);
    }
    GameSys.playTime = 50.0f;
    // The wait ends at 50 + 2 = 52, or earlier once the creature has lost 0.25 * 40 = 10 health
    // points.
    EXPECT_EQ(Run("Wait", {"time=2", "healthdrop=0.25"}), 0);
    GameSys.playTime = 52.0f;
    EXPECT_EQ(Run("Wait", {}, 0), 0) << "the end time must lie strictly before now";
    // The clock still stands at 52, so only the lost health can end the wait here. It is put back
    // to 40 below so that only the time can.
    c_->health = 29;
    EXPECT_EQ(Run("Wait", {}, 0), 1) << "a quarter of 40 lost";
    c_->health = 40;
    GameSys.playTime = 52.1f;
    EXPECT_EQ(Run("Wait", {}, 0), 1);
}

TEST_F(GameAIScriptTest, SetGlassFadesAndRefusesABadFadeTime) {
    // A fade of 2 seconds stepped by 1 second gets halfway in the first call, 0.5, and reaches 1
    // and finishes in the second.
    EXPECT_EQ(Run("SetGlass", {"srcalpha=0", "dstalpha=1", "time=2", "wait=0"}, 1, 1.0f), 0);
    EXPECT_FLOAT_EQ(c_->glassFade, 0.5f);
    EXPECT_EQ(Run("SetGlass", {}, 0, 1.0f), 1);
    EXPECT_FLOAT_EQ(c_->glassFade, 1.0f);
    // Both ends of the fade are cut to 1, so the value in between is 1 as well.
    Run("SetGlass", {"srcalpha=3", "dstalpha=5"}, 1, 0.1f);
    EXPECT_EQ(c_->glassFade, 1.0f) << "alpha stays within 0 and 1";
    auto [traps, text] = Trapped([&] { Run("SetGlass", {"time=0"}); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Bad fade time for SetGlass script command"), std::string::npos) << text;
}

TEST_F(GameAIScriptTest, CnxControllerFrameRanges) {
    struct Case {
        const char *text;
        bool marks;
        int first, last; // as handed to the frame setter
    };
    // Frames counted from the end are negative: -1 is the last frame and -2 the one before it. A
    // range running backwards or a single number marks nothing.
    const Case cases[] = {{"20to10", false, 0, 0},
                          {"10to20", true, 10, 20},
                          {"lastframe-1tolastframe", true, -2, -1},
                          {"5tolastframe", true, 5, -1},
                          {"5TO7", true, 5, 7},
                          {"12", false, 0, 0}};
    for (const Case &k : cases) {
        // The expected bits come from the frame setter itself, so the test checks the reading of
        // the text and not the layout of the bits. Where nothing should be marked they stay zero.
        PathCnxController want{}, got{};
        if (k.marks)
            PathCnxControllerSetFrames(&want, k.first, k.last);
        GameAIMarkFrames(&c_->ai, &c_->ai.inst, &got, k.text);
        EXPECT_EQ(std::memcmp(got.frameBits, want.frameBits, sizeof got.frameBits), 0) << k.text;
    }
    // A text past 63 characters is cut there, never overrun: its "to" is lost.
    const std::string longText = std::string(70, '1') + "to5";
    PathCnxController got{};
    GameAIMarkFrames(&c_->ai, &c_->ai.inst, &got, longText.c_str());
    for (uint32_t w : got.frameBits)
        EXPECT_EQ(w, 0u);
}

TEST_F(GameAIScriptTest, SetMessageCreatesAndChangesTheMessage) {
    GameAI &ai = *MakeGameAI();
    ASSERT_NE(ai.messageBoard, nullptr);
    // The message does not exist yet, so the change starts from 0: adding gives 1 and, for the
    // second door, subtracting gives -2.
    Run("SetMessage", {"name=Door1", "increment=1"});
    EXPECT_EQ(AISysGetMessage(ai.messageBoard, "Door1", nullptr), 1.0f);
    Run("SetMessage", {"name=Door2", "decrement=2"});
    EXPECT_EQ(AISysGetMessage(ai.messageBoard, "Door2", nullptr), -2.0f);
    // A name without a slot reads as 0 and replaces the -2 from before.
    Run("SetMessage", {"name=Door2", "param=Speed"});
    EXPECT_EQ(AISysGetMessage(ai.messageBoard, "Door2", nullptr), 0.0f) << "no such PARAM slot";
    // No command has set this message, so the find call itself has to add it to the board.
    AIMessage *m = AISysFindMessage(ai.messageBoard, "Door3", nullptr);
    const AIConditionRow *row = AIScriptFindCondition("Message");
    AILevelData level{};
    // The level is a local of this test. It is taken back at the end so that the game AI does not
    // keep its address.
    ai.levelData = &level;
    m->value = 4.0f;
    const uint32_t parsed = row->parse(&level, "Door3");
    EXPECT_EQ(row->evaluate(&level, nullptr, nullptr, "Door3", parsed), 4.0f);
    ai.levelData = nullptr;
}

TEST_F(GameAIScriptTest, CutsceneControllerArmsASetWithoutDelayAndTheNinthIsRefused) {
    MakeGameAI();
    auto *cm = new CutSceneManager();
    Run("CutsceneController", {"cutscene=boss", "set=3"});
    CutSceneController &first = cm->controllers[0];
    // Without a delay word the controller gets the smallest float step above 1 instead of 0, so
    // the delay is set but passes at once.
    EXPECT_EQ(first.delay, 1.1920929e-7f);
    EXPECT_EQ(first.creatureSet, &mgr_->sets[3]);
    Run("CutsceneController", {"cutscene=boss", "uniquename=Gate", "delay=2"});
    EXPECT_EQ(cm->FindController("gate"), nullptr) << "a unique name is only found, never taken";
    // The name is written directly, because the command looks for a controller of that name and
    // does not give the name to a free one. The same command then finds controller 1 and fills it.
    std::strcpy(cm->controllers[1].uniqueName, "Gate");
    Run("CutsceneController",
        {"cutscene=boss", "uniquename=Gate", "delay=2", "setmessage=Door1", "messageval=3"});
    EXPECT_EQ(cm->controllers[1].delay, 2.0f);
    EXPECT_STREQ(cm->controllers[1].messageName, "Door1");
    EXPECT_EQ(cm->controllers[1].messageValue, 3.0f);
    // From here every controller carries a name: this one, Gate in the second, and the loop names
    // the rest. A named controller does not count as free.
    std::strcpy(first.uniqueName, "First");
    for (int i = 2; i < CUTSCENE_DELAYED_PLAYS; i++)
        std::strcpy(cm->controllers[i].uniqueName, "Taken");
    EXPECT_EQ(cm->FreeController(), nullptr);
    // Without a unique name the command asks for a free controller. There is none, so no
    // controller may end up with a delay of 4.
    Run("CutsceneController", {"cutscene=boss", "delay=4"});
    for (const CutSceneController &c : cm->controllers)
        EXPECT_NE(c.delay, 4.0f) << "a ninth controller is refused";
    Trapped([&] { delete cm; });
}

TEST_F(GameAIScriptTest, TheControllersSetLinkAnswersAliveEqualToPlacements) {
    MakeGameAI();
    CreatureSet &s = mgr_->sets[5];
    EXPECT_EQ(CutSceneControllerHooks.creatureSet(5), &s);
    EXPECT_EQ(CutSceneControllerHooks.creatureSet(33), nullptr);
    // Equal counts are not enough on their own: the set is not active yet, so it must still answer
    // 0. Once it is active, 2 of 2 is complete and 1 of 2 is not.
    s.Alive = s.Placements = 2;
    EXPECT_EQ(CutSceneControllerHooks.setComplete(&s), 0) << "waiting";
    s.Flags = CREATURESET_ACTIVE << CREATURESET_STATE_SHIFT;
    EXPECT_EQ(CutSceneControllerHooks.setComplete(&s), 1);
    s.Alive = 1;
    EXPECT_EQ(CutSceneControllerHooks.setComplete(&s), 0);
}

TEST_F(GameAIScriptTest, RequestAnimForceStartsTheGroupItsWaitAwaits) {
    static const char strings[] = "!\0idle\0shoot\0";
    // The first number of a group is the offset of its name in the string table: "idle" starts at
    // 2 and "shoot" at 7. The expected index 1 therefore cannot be confused with that offset.
    CHARANIMGROUP groups[2] = {{2, 0, 0}, {7, 0, 0}};
    CHARDEF chars{};
    chars.strings = const_cast<char *>(strings);
    chars.groups = groups;
    chars.groupCount = 2;
    def_.CharDef = &chars;
    CHARINST inst{};
    inst.def = &chars;
    // No group is playing or waiting, so the group found after the command must come from it.
    inst.cur.group = inst.next.group = -1;
    c_->charInst = &inst;
    EXPECT_EQ(Run("RequestAnim", {"anim=shoot", "force", "wait"}), 0);
    EXPECT_EQ(inst.cur.group, 1) << "the group index, not the kind id";
    // The wait lasts until the animation has all but run out: half way it goes on, at 0.995 it is
    // over.
    inst.cur.phase = 0.5f;
    EXPECT_EQ(Run("RequestAnim", {}, 0), 0);
    inst.cur.phase = 0.995f;
    EXPECT_EQ(Run("RequestAnim", {}, 0), 1);
    // Without wait the action is finished at once, whether or not the request has been played yet.
    EXPECT_EQ(Run("RequestAnim", {"anim=shoot", "priority=20", "expires=2"}), 1);
    ASSERT_EQ(c_->animRequests.count, 1) << "without force the request list takes it";
    EXPECT_EQ(c_->animRequests.requests[0].anim, 1);
    EXPECT_EQ(c_->animRequests.requests[0].priority, 20);
    // The character data are locals of this test, so the creature and its definition let go of
    // them before the teardown.
    c_->charInst = nullptr;
    def_.CharDef = nullptr;
}

TEST_F(GameAIScriptTest, MsgControllerTakesAFreeTrigger) {
    Run("MsgController", {"cond=then", "message=AVeryLongMessageName"});
    EXPECT_EQ(mgr_->msgTriggers[0].Type, 2);
    EXPECT_STREQ(mgr_->msgTriggers[0].Message, "AVeryLongMessag") << "15 characters kept";
    mgr_->msgTriggers[1] = CreatureMsgTrigger{};
    Run("MsgController", {"cond=xor"});
    EXPECT_EQ(mgr_->msgTriggers[0].Type, 0) << "an unknown condition leaves the default";
}

TEST_F(GameAIScriptTest, DebrisAndCameraShake) {
    GameSys.cameraShake = 0.5f;
    Run("CameraShake", {"0.25"});
    EXPECT_EQ(GameSys.cameraShake, 0.5f) << "the larger stays";
    Run("CameraShake", {"2"});
    EXPECT_EQ(GameSys.cameraShake, 2.0f);
    GameSys.cameraShake = 0.0f;
    Run("TriggerDebris", {"7"});
    EXPECT_EQ(DebrisSwitchTable()[7], 2);
    // The switch table is shared by the whole program, so the entry is put back for later tests.
    DebrisSwitchTable()[7] = 0;
    Run("TriggerDebris", {"999"}); // past the table: nothing
}

TEST_F(GameAIScriptTest, InvulnerabilityAndShieldWords) {
    GameSys.playTime = 10.0f;
    Run("SetInvulnerable", {"NoDamage", "time=3"});
    EXPECT_EQ(c_->invulnFlags, (1 << 1) | (1 << 4));
    // The end is stored as a moment: 10 now and 3 seconds give 13. The word false clears the flags
    // and the end together.
    EXPECT_EQ(c_->invulnUntil, 13.0f);
    Run("SetInvulnerable", {"false"});
    EXPECT_EQ(c_->invulnFlags, 0);
    EXPECT_EQ(c_->invulnUntil, 0.0f);
    c_->invulnFlags = 0;
    Run("SetShield", {"30", "poi=4", "shieldeffect"});
    EXPECT_EQ(c_->shield, 30);
    EXPECT_EQ(c_->shieldJoint, 4);
    EXPECT_EQ(c_->invulnFlags, 1 << 2);
    // A shield of 0 also takes away the flag that shieldeffect had set.
    Run("SetShield", {"0"});
    EXPECT_EQ(c_->shield, 0);
    EXPECT_EQ(c_->invulnFlags, 0) << "no shield and no flash guard";
}

TEST_F(GameAIScriptTest, YastrelFiresInTheFirstFrameItsOpponentIsSeenAlive) {
    Creature *o = At(0, 0, -5);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Run("YastrelEngageOpponent", {}), 0) << "no opponent";
    Oppose(c_, o);
    mgr_->seesMatrix[c_->id] = 0;
    EXPECT_EQ(Run("YastrelEngageOpponent", {}, 0), 0) << "not seen";
    // The matrix has one 64 bit row for each creature, and a bit in it for the id of each creature
    // it sees. The one has to be 64 bits wide, or ids from 32 on could not be shifted.
    mgr_->seesMatrix[c_->id] = 1ull << o->id;
    o->aiBody.dead = 1;
    EXPECT_EQ(Run("YastrelEngageOpponent", {}, 0), 0) << "dead";
    o->aiBody.dead = 0;
    // Seen and alive for the first time, so this call fires and finishes the action. The calls
    // before it had one condition missing each and kept it running.
    EXPECT_EQ(Run("YastrelEngageOpponent", {}, 0), 1);
    // The target is the address of the opponent's position and not a copy, so the facing follows
    // as the opponent moves.
    EXPECT_EQ(c_->ai.face_target, &o->aiBody.position);
}

} // namespace
