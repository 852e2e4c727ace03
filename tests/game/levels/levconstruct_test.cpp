// Constructions: the set-up from the level's PUZZLE blocks (the gold
// template and its pool, the template constructions, colours and links) and
// the build machine run frame by frame with the action button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cu2file.h"
#include "fatal_trap.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/levcontrol.h"
#include "game/framework/readcfg.h"
#include "game/levels/levconstruct.h"
#include "game/player/FPSPlayer.h"
#include "gcutscn.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "zoanim.h"
#include "zoapi.h"
#include "zogscn.h"
#include "zomem.h"

namespace {
using gametest::Trapped;

// Set in both FrameTiming and ZoFrame, so that constructions and cut-scenes step by the same time.
// Thirty calls of Frame make one second.
constexpr float kDt = 1.0f / 30.0f;

// Owns the names and points that the scene's spline records point into, so it must live as long as
// the scene is used.
struct Splines {
    std::vector<std::vector<float>> points;
    std::vector<std::string> names;
    std::vector<ZoGScnSpline> recs;
    void Add(const std::string &name, std::vector<float> p) {
        names.push_back(name);
        points.push_back(std::move(p));
    }
    // Takes the pointers only now, because a later Add can move the strings when the vector grows.
    // After another Add the records must be built again. Points are triples, so six floats give a
    // count of 2.
    void Build(ZoGScn *scene) {
        recs.assign(names.size(), ZoGScnSpline{});
        for (size_t i = 0; i < names.size(); i++)
            recs[i] = {int16_t(points[i].size() / 3), 12, names[i].c_str(), points[i].data()};
        scene->splines = recs.data();
        scene->splineCount = int32_t(recs.size());
    }
};

class ConstructionTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        VpPoolTop = &top_;
        VpPoolEnd = end_;
        animPool_ = static_cast<uint8_t *>(ZO_MALLOC(8192));
        // Pool addresses are handed on as 32-bit numbers, so the block has to lie where its
        // address fits in 32 bits.
        uint32_t a = uint32_t(uintptr_t(animPool_));
        ZoAnimInit(64, &a, a + 8192);
        FrameTiming.dt = kDt;
        ZoFrame.frameTime = kDt;
    }
    // The order matters: the managers and the player go while LevelWorld and the animation pool
    // still exist, and the fixture's own end comes last. Members a test did not make are null, and
    // deleting null does nothing.
    void TearDown() override {
        Trapped([&] { delete manager_; });
        Trapped([&] { delete player_; });
        Trapped([&] { delete cutscenes_; });
        LevelWorld = nullptr;
        ZO_FREE(animPool_);
        GameFrameTest::TearDown();
    }
    // A cut-scene of that many frames with a build spot and a halo at x.
    void CutScene(const std::string &name, float frames, float x) {
        zotools::Cu2Scene s;
        s.frames = frames;
        s.locatorTable = true;
        s.kinds = {{"puzzleTrigger", ZOGCUTKIND_GAME}, {"halo", ZOGCUTKIND_GAME}};
        zotools::Cu2Locator trigger, halo;
        trigger.rest = zotools::Cu2Translation(x, 0, 0);
        // Index 1 in the kinds table above, the halo. The trigger leaves its kind at the default.
        halo.kind = 1;
        halo.rest = zotools::Cu2Translation(x, 2, 0);
        s.locators = {trigger, halo};
        const zotools::Cu2Bytes b = zotools::WriteCu2(s);
        zotest::WriteHostFile(name + ".cu2", std::string(b.begin(), b.end()));
        // The table holds eight nodes and there is no check here, so a test may add at most eight
        // cut-scenes.
        CutSceneNode &n = nodes_[count_++];
        n = CutSceneNode{};
        n.name = names_.emplace_back(name).c_str();
        n.file = files_.emplace_back("host0:" + name + ".cu2").c_str();
        n.rate = 30.0f;
        // Appends the node at the tail. With an empty list there is no previous node and the head
        // is set instead, so the first node is both head and tail.
        CutSceneNode *prev = lists_.cutScenes.tail;
        n.link.prev = prev;
        (prev ? prev->link.next : lists_.cutScenes.head) = &n;
        lists_.cutScenes.tail = &n;
        lists_.cutScenes.count++;
    }
    // Reads the CONTROL body, loads the cut-scenes and makes the level manager.
    void Load(const std::string &control) {
        // Cut-scenes and splines must be added before Load, since the lists and spline records are
        // handed to the managers here. A failed ASSERT leaves this helper but not the test that
        // called it.
        zotest::WriteHostFile("level.cfg",
                              "LEVEL Test1\nCONTROL\n" + control + "ENDCONTROL\nENDLEVEL\n");
        int result = 0;
        auto [traps, text] = Trapped([&] { result = ReadConfig(&top_, end_, "host0:level.cfg"); });
        ASSERT_EQ(traps, 0) << text;
        ASSERT_EQ(result, 1);
        LevelWorld = &Level.record;
        // The scene, the lists and the loaded cut-scenes must all be in place before the level
        // manager is made, because its constructor does the set-up that the tests check without
        // running a frame.
        splines_.Build(&scene_);
        Level.record.scene = &scene_;
        Level.record.cutSceneLists = &lists_;
        cutscenes_ = new CutSceneManager();
        cutscenes_->Load(&Level.record, &top_, nullptr);
        auto [traps2, text2] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        text_ = text2;
        EXPECT_EQ(traps2, 0) << text2;
    }
    // The slot is set to brown because that is the colour a stage has when its block names none. A
    // test with coloured stages changes the slot afterwards.
    void MakePlayer() {
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] { player_ = new FPSPlayer(&top_, end_); });
        ASSERT_EQ(traps, 0) << text;
        player_->currentSlot = COLOUR_BROWN;
    }
    // One frame: the cut-scenes step, then the constructions with the buttons.
    void Frame(uint32_t buttons) {
        cutscenes_->PreUpdate(nullptr, nullptr);
        GameControls in{};
        in.buttons = buttons;
        // The text of every frame is added up, so Count sees the whole run since Load. The number
        // of traps is dropped here; a test that cares must look at the text.
        text_ += Trapped([&] { manager_->UpdateConstructions(&in); }).second;
    }
    // The player stands at the stage with it as its action target.
    void StandAt(PuzzleStage *s) {
        // Row 3 of the hotspot matrix is its position. The player is put one unit further along z
        // at height 0, and the action target is set directly, so no aiming has to find it.
        StageRun &run = StageRunOf(s);
        player_->Terr().centre = {run.hotspot.m[3][0], 0, run.hotspot.m[3][2] + 1, 1};
        player_->aim.actionTarget = &run.target;
    }
    Puzzle *Find(const char *name) { return LevelManager::FindConstruction(name); }
    // The search goes on one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa". The number at the end of a phrase needs text after it, or "stage 1"
    // would also match "stage 10".
    int Count(const std::string &what) const {
        int n = 0;
        for (size_t at = text_.find(what); at != std::string::npos; at = text_.find(what, at + 1))
            n++;
        return n;
    }

    uint8_t *animPool_ = nullptr;
    CutSceneManager *cutscenes_ = nullptr;
    LevelManager *manager_ = nullptr;
    FPSPlayer *player_ = nullptr;
    CreatureDef playerDef_{};
    ZoGScn scene_{};
    Splines splines_;
    CutSceneLists lists_{};
    CutSceneNode nodes_[8]{};
    int count_ = 0;
    // The nodes keep c_str pointers into these strings. Tests that add cut-scenes reserve 8
    // entries first; without that a growing vector would move short strings and leave the earlier
    // nodes with dangling names.
    std::vector<std::string> names_, files_;
    std::string text_;
};

// A press carries both bits and a hold only the second, so a test starts a build with one kPress
// frame and keeps it going with kHold.
constexpr uint32_t kHold = CONTROL_ACTION_HELD, kPress = CONTROL_ACTION | CONTROL_ACTION_HELD;

TEST_F(ConstructionTest, TheGoldTemplateComesWithSixPooledInstancesAndGoesLast) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("GOLDTEMP1", 20, 0);
    CutScene("Build1", 10, 3);
    Load("PUZZLE Bridge\nCUTSCENEBEGIN Build1\nEND\nEND\n");
    // The level text holds only Bridge; the template is made by the manager because a cut-scene of
    // that name exists. The lookup ignores case.
    Puzzle *gold = LevelManager::FindRefOnlyConstruction("goldtemp1");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(FirstTemplateConstruction(), gold);
    EXPECT_EQ(Level.record.controlLists.puzzles, Find("Bridge")) << "the template moved behind";
    EXPECT_EQ(ConstructionColour(gold), COLOUR_GOLD);
    PuzzleStage *s = gold->firstStage;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(StageColour(s), COLOUR_GOLD);
    EXPECT_EQ(s->rate, 10.0f);
    const StageRun &run = StageRunOf(s);
    ASSERT_NE(run.pool, nullptr);
    for (ZoGCutSceneInst *inst : run.pool->instances)
        EXPECT_NE(inst, nullptr);
    EXPECT_EQ(run.instance, run.pool->instances[0]);
    EXPECT_EQ(run.pool->instances[3]->rate, 10.0f) << "the extra instances take RATE";
    EXPECT_TRUE(run.pool->instances[1]->flags & ZOGCUTF_FINISHED) << "the built pile";
}

// The cut-scene is there, but without a PUZZLE block nothing is added and the list stays null.
TEST_F(ConstructionTest, ALevelWithoutConstructionsGetsNoGoldTemplate) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("GOLDTEMP1", 20, 0);
    Load("");
    EXPECT_EQ(Level.record.controlLists.puzzles, nullptr);
}

// Templates are named "TCons..." (five characters, case-sensitive); the
// seventh character of the name picks the colour.
TEST_F(ConstructionTest, TemplateConstructionsArePlacedAtTheirSplineWithTheirColour) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("GOLDTEMP1", 20, 0);
    CutScene("Build1", 10, 3);
    // All three lines run from (10, 0, 0) to (20, 0, 4), so the expected place is the midpoint:
    // (10 + 20) / 2 = 15 and (0 + 4) / 2 = 2. Build1's own trigger stands at x 3, which shows that
    // the position does not come from it.
    for (const char *n : {"TConstB1", "TConsXC", "tConstB2"})
        splines_.Add(n, {10, 0, 0, 20, 0, 4});
    // The seventh character is B in TConstB1 and C in TConsXC, giving colours 1 and gold. The last
    // name starts with a small t and so stays an ordinary brown construction. TConsXC has no stage
    // of its own and must still end up with one.
    Load("PUZZLE TConstB1\nSETMESSAGE Opened 2\nCUTSCENEBEGIN Build1\nEND\nEND\n"
         "PUZZLE TConsXC\nEND\n"
         "PUZZLE tConstB2\nCUTSCENEBEGIN Build1\nEND\nEND\n");
    struct Case {
        const char *name;
        bool placed;
        int colour;
    };
    for (Case c : {Case{"TConstB1", true, 1}, Case{"TConsXC", true, COLOUR_GOLD},
                   Case{"tConstB2", false, COLOUR_BROWN}}) {
        Puzzle *t = Find(c.name);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ((t->flags & PUZZLE_INSTANCED) != 0, c.placed) << c.name;
        ASSERT_NE(t->firstStage, nullptr) << c.name;
        EXPECT_EQ(StageColour(t->firstStage), c.colour) << c.name;
        if (!c.placed)
            continue;
        const StageRun &run = StageRunOf(t->firstStage);
        EXPECT_FLOAT_EQ(run.hotspot.m[3][0], 15.0f) << "the gold trigger moved to the midpoint";
        EXPECT_FLOAT_EQ(run.hotspot.m[3][2], 2.0f);
        EXPECT_EQ(run.target.matrix, &run.hotspot);
        EXPECT_EQ(t->firstStage->radius, 10.0f);
        EXPECT_NE(t->firstStage->flags & STAGE_NO_HOLD, 0u);
        // The copies must be usable constructions, so the reference-only mark of the template may
        // not be carried over to them.
        EXPECT_EQ(t->flags & PUZZLE_REFONLY, 0u);
    }
    EXPECT_STREQ(Find("TConstB1")->firstStage->message, "Opened");
}

TEST_F(ConstructionTest, SeventeenTemplatesLeaveTheLastOutWithAMessage) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("GOLDTEMP1", 20, 0);
    std::string control;
    for (int i = 0; i < 17; i++) {
        // Counting from 10 keeps the number at two digits, and G stays the seventh character in
        // all the names.
        const std::string name = "TConstG" + std::to_string(i + 10);
        splines_.Add(name, {float(i), 0, 0, float(i), 0, 2});
        control += "PUZZLE " + name + "\nEND\n";
    }
    // Load expects no traps, so refusing the template beyond sixteen must be a message and not a
    // stop.
    Load(control);
    EXPECT_NE(text_.find("refused"), std::string::npos) << text_;
    int placed = 0;
    for (Puzzle *c = Level.record.controlLists.puzzles; c; c = c->next)
        placed += (c->flags & PUZZLE_INSTANCED) ? 1 : 0;
    EXPECT_EQ(placed, 16);
}

TEST_F(ConstructionTest, StageColoursAndHiddenLinks) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("Build1", 10, 3);
    // Plain names Golden before that block has been read, so the links can only be resolved once
    // all blocks are in. This level has no gold cut-scene either, and Load accepts that without a
    // trap.
    Load("PUZZLE Plain\nHIDDEN Golden\nCUTSCENEBEGIN Build1\nEND\nEND\n"
         "PUZZLE Golden\nHIDDEN Plain\nCOLOUR Gold\nCUTSCENEBEGIN Build1\nEND\nEND\n");
    Puzzle *plain = Find("Plain"), *golden = Find("Golden");
    ASSERT_TRUE(plain && golden);
    EXPECT_EQ(StageColour(plain->firstStage), COLOUR_BROWN);
    EXPECT_EQ(StageColour(golden->firstStage), COLOUR_GOLD);
    // COLOUR Gold brings a pickup delay with it, both the value and its flag, though the block
    // asks for neither.
    EXPECT_EQ(golden->firstStage->delayPickup, 100.0f);
    EXPECT_NE(golden->firstStage->flags & STAGE_DELAY_PICKUP, 0u);
    EXPECT_EQ(ConstructionRunOf(plain).hiddenBy, golden);
    EXPECT_EQ(ConstructionRunOf(golden).hiddenBy, plain);
}

TEST_F(ConstructionTest, TooSmallAPoolStopsNamingWhatDidNotFit) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("GOLDTEMP1", 20, 0);
    CutScene("Build1", 10, 3);
    // Repeats the steps of Load by hand, because Load expects the manager to be made without traps
    // and gives it the whole pool.
    zotest::WriteHostFile("level.cfg",
                          "LEVEL Test1\nCONTROL\nPUZZLE P\nCUTSCENEBEGIN Build1\nEND\nEND\n"
                          "ENDCONTROL\nENDLEVEL\n");
    int result = 0;
    Trapped([&] { result = ReadConfig(&top_, end_, "host0:level.cfg"); });
    ASSERT_EQ(result, 1);
    LevelWorld = &Level.record;
    Level.record.cutSceneLists = &lists_;
    Level.record.scene = &scene_;
    cutscenes_ = new CutSceneManager();
    cutscenes_->Load(&Level.record, &top_, nullptr);
    // Room for the manager and its objective pool and a little more, not
    // for the gold template.
    const uint32_t end = ((top_ + 15) & ~15u) + uint32_t(sizeof(LevelManager)) + 16 + 1100;
    auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end); });
    EXPECT_GE(traps, 1);
    EXPECT_NE(text.find("no room in the level pool for the gold template"), std::string::npos)
        << text;
    // The pool top must not pass the limit even when the set-up has stopped for lack of room.
    EXPECT_LE(top_, end);
}

// Held: forward; let go: backward with one interrupt sound; held to the end:
// built, the reward dropped once and the next stage due.
TEST_F(ConstructionTest, BuildingGoesForwardWhileHeldAndBackOnRelease) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("Build1", 31, 3);
    CutScene("Build2", 31, 6);
    Load("PUZZLE Bridge\nPROGRESS\nCUTSCENEBEGIN Build1\nSTAGE 1\nEND\n"
         "CUTSCENEBEGIN Build2\nSTAGE 2\nEND\nEND\n");
    MakePlayer();
    Puzzle *c = Find("Bridge");
    ASSERT_NE(c, nullptr);
    // Starts at the lowest stage number and names the stage that can be built now.
    EXPECT_EQ(c->minStage, 1);
    ASSERT_NE(manager_->GetCurrentObjective(), nullptr);
    EXPECT_EQ(manager_->GetCurrentObjective()->item, c) << "PROGRESS makes it an objective";
    PuzzleStage *one = c->firstStage;
    StageRun &run = StageRunOf(one);
    ASSERT_NE(run.instance, nullptr);
    EXPECT_FLOAT_EQ(run.hotspot.m[3][0], 3.0f);
    StandAt(one);
    Frame(kPress);
    EXPECT_TRUE(run.instance->flags & ZOGCUTF_PLAYING);
    for (int i = 0; i < 10; i++)
        Frame(kHold);
    EXPECT_GT(run.instance->rate, 0.0f);
    EXPECT_EQ(player_->building, 1);
    // Kept to show later that the cut-scene ran back and was not merely stopped.
    const float before = instZoGCutSceneGetTimePlayed(run.instance);
    // Three released frames but one interrupt message: the manager's flag holds it to once until
    // the next press clears it.
    for (int i = 0; i < 3; i++)
        Frame(0);
    EXPECT_LT(run.instance->rate, 0.0f) << "let go: it plays backward";
    EXPECT_EQ(Count("stage 1 interrupted"), 1) << text_;
    EXPECT_EQ(manager_->constructionInterruptPlayed, 1);
    Frame(kPress);
    EXPECT_GT(run.instance->rate, 0.0f) << "pressed again: forward from where it is";
    EXPECT_EQ(manager_->constructionInterruptPlayed, 0);
    // The press goes on from where the backward run had got to. Three frames back and one forward
    // leave it short of the earlier time.
    EXPECT_LT(instZoGCutSceneGetTimePlayed(run.instance), before);
    // The loop ends as soon as the stage is built. The limit of 60 frames makes a build that never
    // ends fail the checks below instead of hanging.
    for (int i = 0; i < 60 && !(run.flags & STAGERUN_BUILT); i++)
        Frame(kHold);
    EXPECT_TRUE(run.flags & STAGERUN_BUILT) << text_;
    EXPECT_EQ(Count("stage 1 reward"), 1);
    EXPECT_EQ(c->minStage, 2);
    PuzzleStage *two = one->next;
    // The second stage has its own hotspot and target, so the player has to be moved before the
    // button counts for it.
    StandAt(two);
    Frame(kPress);
    for (int i = 0; i < 60 && !(c->flags & PUZZLE_COMPLETE); i++)
        Frame(kHold);
    EXPECT_TRUE(c->flags & PUZZLE_COMPLETE) << text_;
    EXPECT_EQ(Count("construction Bridge: complete"), 1);
    EXPECT_TRUE(IsConstructionBuilt(c));
    EXPECT_EQ(manager_->GetCurrentObjective(), nullptr) << "the objective moved on";
}

// With stages 1 and 3 only the current number stops at 2; stage 3, started
// out of order with a fail time longer than its cut-scene, reaches its end,
// pays once and is never built.
TEST_F(ConstructionTest, AGapInTheStageNumbersIsNeverBuiltAndPaysOnce) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("Build1", 7, 3);
    CutScene("Build2", 7, 6);
    Load("PUZZLE Gap\nCUTSCENEBEGIN Build1\nSTAGE 1\nEND\n"
         "CUTSCENEBEGIN Build2\nSTAGE 3\nFAILTIME 5\nEND\nEND\n");
    MakePlayer();
    Puzzle *c = Find("Gap");
    PuzzleStage *one = c->firstStage, *three = one->next;
    StandAt(one);
    Frame(kPress);
    for (int i = 0; i < 30; i++)
        Frame(kHold);
    // The number goes up by one and does not jump to the next stage that exists, so it now names a
    // stage the construction does not have.
    EXPECT_EQ(c->minStage, 2);
    StandAt(three);
    Frame(kPress);
    // Thirty frames are one second, well inside the fail time of 5.
    for (int i = 0; i < 30; i++)
        Frame(kHold);
    EXPECT_FALSE(StageRunOf(three).flags & STAGERUN_BUILT);
    EXPECT_EQ(c->minStage, 2);
    EXPECT_EQ(Count("stage 3 reward"), 1) << "the reward-dropped flag holds it to once";
    EXPECT_FALSE(c->flags & PUZZLE_COMPLETE);
}

TEST_F(ConstructionTest, SameNumberedStagesBuildInEitherOrder) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("Build1", 7, 3);
    CutScene("Build2", 7, 6);
    Load("PUZZLE Pair\nCUTSCENEBEGIN Build1\nSTAGE 1\nEND\n"
         "CUTSCENEBEGIN Build2\nSTAGE 1\nEND\nEND\n");
    MakePlayer();
    Puzzle *c = Find("Pair");
    PuzzleStage *a = c->firstStage, *b = a->next;
    // The second stage in the list goes first. Building it must not move the current number past
    // 1, or the other stage could no longer be built. Once both are done the number is 2 and the
    // construction complete.
    for (PuzzleStage *s : {b, a}) {
        StandAt(s);
        Frame(kPress);
        for (int i = 0; i < 20; i++)
            Frame(kHold);
        EXPECT_TRUE(StageRunOf(s).flags & STAGERUN_BUILT);
    }
    EXPECT_TRUE(c->flags & PUZZLE_COMPLETE);
    EXPECT_EQ(c->minStage, 2);
}

// REPEAT 0 starts the construction again for ever; an AUTO stage starts by itself.
TEST_F(ConstructionTest, RepeatZeroStartsAgainForEver) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("Build1", 4, 3);
    // No player is made in this test: an AUTO stage needs neither a target nor a button.
    Load("PUZZLE Loop\nREPEAT 0\nCUTSCENEBEGIN Build1\nAUTO\nEND\nEND\n");
    Puzzle *c = Find("Loop");
    // 0 in the text is stored as 255, the value that is not counted down.
    EXPECT_EQ(c->repeat[1], 255);
    for (int i = 0; i < 300; i++)
        Frame(0);
    EXPECT_EQ(c->repeat[1], 255) << "for ever stays for ever";
    // Twenty rounds in 300 frames leave at most 15 frames for each build and restart.
    EXPECT_GE(Count("construction Loop: complete"), 20) << text_;
}

// A REPEAT stage is built again and again; its build counter stops at 16.
TEST_F(ConstructionTest, ARepeatStagesBuildCounterStopsAtSixteen) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("Build1", 4, 3);
    CutScene("Build2", 4, 6);
    Load("PUZZLE Loop\nCUTSCENEBEGIN Build1\nAUTO\nREPEAT\nEND\n"
         "CUTSCENEBEGIN Build2\nSTAGE 2\nEND\nEND\n");
    Puzzle *c = Find("Loop");
    StageRun &run = StageRunOf(c->firstStage);
    EXPECT_EQ(run.buildCounter, 1);
    for (int i = 0; i < 300; i++)
        Frame(0);
    // More than sixteen builds are needed here, or the counter of 16 below could simply be as far
    // as it had got. Stage 2 is not AUTO, so with no button pressed it stays unbuilt.
    EXPECT_GE(Count("stage 1 built"), 17) << text_;
    EXPECT_EQ(run.buildCounter, 16);
    EXPECT_EQ(c->minStage, 1) << "a repeating stage keeps its number current";
}

TEST_F(ConstructionTest, ATemplateCopyWithoutAFreeSlotStops) {
    names_.reserve(8);
    files_.reserve(8);
    CutScene("GOLDTEMP1", 20, 0);
    std::string control;
    for (int i = 0; i < 5; i++) {
        const std::string name = "TConstP" + std::to_string(i);
        // The copies stand three units apart, so each has its own place for the player.
        splines_.Add(name, {float(i * 3), 0, 0, float(i * 3), 0, 2});
        control += "PUZZLE " + name + "\nEND\n";
    }
    Load(control);
    MakePlayer();
    // Replaces the brown slot from MakePlayer, for copies with P as the seventh character.
    player_->currentSlot = 4;
    // Gives one press and returns the slot the copy took. A single frame does not finish the
    // 20-frame cut-scene, so the earlier copies still hold their slots when the next one starts.
    auto startAt = [&](int i) {
        PuzzleStage *s = Find(("TConstP" + std::to_string(i)).c_str())->firstStage;
        StandAt(s);
        Frame(kPress);
        return StageRunOf(s).slot;
    };
    // The slots are handed out in order, 0 to 3, which leaves none for the fifth copy.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(startAt(i), i);
    startAt(4);
    EXPECT_NE(text_.find("Out of Play cutscenes... How? I just don't know"), std::string::npos)
        << text_;
}

} // namespace
