// The hub: nodes from the level scene's specials, their links, the map
// cursor, the exit areas and the arena's spawns.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/creatures/CreatureManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/levels/Hub.h"
#include "game/player/FPSPlayer.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "samplelevel.h"
#include "zogscn.h"
#include "zomem.h"
#include "zospecial.h"

namespace {
using gametest::Trapped;

// Collects named splines and specials and turns them into a scene for the hub to read. The scene's
// records point into these vectors, so the builder has to outlive the hub that uses it.
struct HubScene {
    std::vector<std::vector<float>> points;
    std::vector<std::string> splineNames, specialNames;
    std::vector<ZoGScnSpline> splines;
    std::vector<ZoSpecialRec> specials;
    std::vector<std::array<float, 3>> at;
    ZoGScn scene{};
    void Line(const char *name, std::vector<float> p) {
        splineNames.emplace_back(name);
        points.push_back(std::move(p));
    }
    // Stores the four corners as x, y, z triples at height 0, without repeating the first one. A
    // square at 10, 0 of size 4 covers x from 10 to 14 and z from 0 to 4.
    void Square(const char *name, float x0, float z0, float size) {
        Line(name, {x0, 0, z0, x0 + size, 0, z0, x0 + size, 0, z0 + size, x0, 0, z0 + size});
    }
    void Special(const char *name, float x, float z) {
        specialNames.emplace_back(name);
        at.push_back({x, 0, z});
    }
    // Pointers are taken here and not while adding, because a growing vector moves its strings and
    // points. Lines or specials added afterwards need another Build.
    ZoGScn *Build() {
        splines.assign(splineNames.size(), ZoGScnSpline{});
        // Points are stored as three floats each, so a line of 12 floats has 4 points.
        for (size_t i = 0; i < splineNames.size(); i++)
            splines[i] = {int16_t(points[i].size() / 3), 12, splineNames[i].c_str(),
                          points[i].data()};
        specials.assign(specialNames.size(), ZoSpecialRec{});
        for (size_t i = 0; i < specialNames.size(); i++) {
            // The matrix starts as the identity, and row 3 then takes the position.
            for (int k = 0; k < 4; k++)
                specials[i].base[k][k] = 1;
            specials[i].base[3][0] = at[i][0];
            specials[i].base[3][2] = at[i][2];
            specials[i].name = specialNames[i].c_str();
        }
        scene.splines = splines.data();
        scene.splineCount = int32_t(splines.size());
        scene.specials = specials.data();
        scene.specialCount = int32_t(specials.size());
        return &scene;
    }
};

// Runs a hub without a player over a hand-made scene and a list of three levels. Tests add their
// splines and specials first and then call Make.
class HubTest : public gametest::CreatureMgrFixture {
  protected:
    void SetUp() override {
        CreatureMgrFixture::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
        list_ = LevelList{};
        list_.count = 3;
        list_.names[0] = "Water1";
        list_.names[1] = "Water2";
        // Close to the node name HubMain but not equal to it. That node must still end up without
        // a level, which shows that names are compared whole.
        list_.names[2] = "HubMain2";
        list_.status[0] = LEVEL_GRAPHICSWIP;
        list_.status[1] = LEVEL_NOTSTARTED;
        Levels.list = &list_;
        GameSys.levelList = &list_;
        LevelWorld = &Level.record;
    }
    void TearDown() override {
        // A test whose hub trapped during construction leaves the pointer null, and the delete
        // then does nothing.
        Trapped([&] { delete hub_; });
        std::memset(GenFlags, 0, sizeof GenFlags);
        CreatureMgrFixture::TearDown();
    }
    // The scene has to be in Level before the hub is constructed, since the constructor reads its
    // nodes and links from it. The trap count and text go back to the caller because one test
    // expects a fatal error.
    std::pair<int, std::string> Make() {
        Level.record.scene = scene_.Build();
        return Trapped([&] { hub_ = new Hub(nullptr, 0, &top_, end_); });
    }
    int Node(const char *name) const {
        for (int i = 0; i < hub_->nodeCount; i++)
            if (std::strcmp(hub_->nodes[i].name, name) == 0)
                return i;
        return -1;
    }
    void Frame(uint32_t buttons) {
        GameControls c{};
        c.buttons = buttons;
        hub_->Update(&c, nullptr);
    }
    LevelList list_{};
    HubScene scene_;
    Hub *hub_ = nullptr;
};

// The direction of a link comes from the piece of spline next to each node, not from a straight
// line between the two, which would be diagonal here. The spline starts along +x, so Water1 gets
// exit 1. It arrives from (10, 5) at (10, 10), so Water2 leads back towards -z through exit 0.
TEST_F(HubTest, ALinkSplineJoinsBothNodesEachByItsOwnEnd) {
    scene_.Special("HubMain", 0, 0);
    scene_.Special("Water1", 0, 0);
    scene_.Special("Water2", 10, 10);
    // Leaves Water1 along +x and reaches Water2 from below (-z).
    scene_.Line("Water1_Water2", {0, 0, 0, 5, 0, 0, 10, 0, 5, 10, 0, 10});
    // This name does not give two node names joined by an underscore, so it must make no link,
    // although it leaves Water1 along +z.
    scene_.Line("Water1Other", {0, 0, 0, 0, 0, 5, 0, 0, 10});
    auto [traps, text] = Make();
    ASSERT_EQ(traps, 0) << text;
    const int a = Node("Water1"), b = Node("Water2");
    ASSERT_GE(a, 5);
    ASSERT_GE(b, 5);
    // Five fixed nodes that exist in any case, plus Water1 and Water2. This is also why their
    // indices start at 5.
    EXPECT_EQ(hub_->nodeCount, 7);
    EXPECT_EQ(hub_->nodes[a].exits[1], b); // right
    EXPECT_EQ(hub_->nodes[b].exits[0], a); // up: towards -z from Water2
    for (int d : {0, 2, 3})
        EXPECT_EQ(hub_->nodes[a].exits[d], -1) << d;
    EXPECT_EQ(hub_->nodes[a].level, 0);
    EXPECT_EQ(hub_->nodes[b].level, 1);
}

// The fixed nodes keep their places even without a special in the scene. Such a node has no name,
// no level and no exits, so -1 has to be handled wherever a level or exit is used. HubMain is node
// 1, where the cursor and the camera start.
TEST_F(HubTest, MissingFixedNodesHaveNoLinksAndNoLevel) {
    scene_.Special("HubMain", 3, 4);
    auto [traps, text] = Make();
    ASSERT_EQ(traps, 0) << text;
    EXPECT_EQ(hub_->nodeCount, 5);
    EXPECT_EQ(hub_->nodes[1].position.x, 3.0f);
    EXPECT_EQ(hub_->nodes[1].level, -1);
    for (int n : {0, 2, 3, 4}) {
        EXPECT_EQ(hub_->nodes[n].level, -1) << n;
        EXPECT_STREQ(hub_->nodes[n].name, "") << n;
        for (int d = 0; d < HUB_DIRECTIONS; d++)
            EXPECT_EQ(hub_->nodes[n].exits[d], -1) << n;
    }
    EXPECT_EQ(hub_->currentNode, 1);
    EXPECT_EQ(hub_->cameraFocus.x, 3.0f);
}

// Both splines leave Water1 mainly along +x, one through (5, 0) and the other through (5, 1), so
// both claim its right exit. A node holds one link per direction, and the second claim is fatal.
TEST_F(HubTest, TwoLinksLeavingOneWayAreFatal) {
    scene_.Special("Water1", 0, 0);
    scene_.Special("Water2", 10, 0);
    scene_.Special("Water3", 10, 5);
    scene_.Line("Water1_Water2", {0, 0, 0, 5, 0, 0, 10, 0, 0});
    scene_.Line("Water1_Water3", {0, 0, 0, 5, 0, 1, 10, 0, 5});
    auto [traps, text] = Make();
    EXPECT_GE(traps, 1);
    EXPECT_NE(text.find("Exit already used"), std::string::npos) << text;
}

TEST_F(HubTest, CursorMovesAlongLinksAndCrossStartsOnlyPlayableLevels) {
    scene_.Special("HubMain", 0, 0);
    scene_.Special("Water1", 10, 0);
    scene_.Special("Water2", 10, 10);
    scene_.Line("HubMain_Water1", {0, 0, 0, 5, 0, 0, 10, 0, 0});
    scene_.Line("Water1_Water2", {10, 0, 0, 10, 0, 5, 10, 0, 10});
    auto [traps, text] = Make();
    ASSERT_EQ(traps, 0) << text;
    Frame(0); // no player: map mode
    EXPECT_EQ(hub_->mapMode, 1);
    EXPECT_EQ(hub_->viewFlag[0], 1);
    struct Case {
        uint32_t buttons;
        const char *node;
    } steps[] = {{CONTROL_LEFT, "HubMain"}, {CONTROL_RIGHT, "Water1"},
                 {CONTROL_RIGHT, "Water1"}, {CONTROL_UP | CONTROL_LEFT | CONTROL_DOWN, "Water2"},
                 {CONTROL_UP, "Water1"},    {CONTROL_LEFT, "HubMain"}};
    // A button without a link in its direction leaves the cursor alone, as Left does at HubMain
    // and the second Right at Water1. With Up, Left and Down held together at Water1, Up has no
    // link, and Down wins over the link to the left.
    for (const Case &c : steps) {
        Frame(c.buttons);
        EXPECT_STREQ(hub_->nodes[hub_->currentNode].name, c.node) << c.buttons;
    }
    // Water2 has not started: nothing; HubMain has no level: nothing.
    GameSys.levelChangeCountdown = 0;
    hub_->currentNode = Node("Water2");
    Frame(CONTROL_CROSS);
    EXPECT_EQ(GameSys.levelChangeCountdown, 0);
    hub_->currentNode = Node("HubMain");
    Frame(CONTROL_CROSS);
    EXPECT_EQ(GameSys.levelChangeCountdown, 0);
    // Water1 is entry 0 of the list and its status allows it to start, so Cross sets the countdown
    // and the target level.
    hub_->currentNode = Node("Water1");
    Frame(CONTROL_CROSS);
    EXPECT_GT(GameSys.levelChangeCountdown, 0);
    EXPECT_EQ(GameSys.targetLevel, 0);
}

// Two teams of three need six places and the scene has four. Places are filled team by team: team
// 0 takes 0 to 2, team 1 gets only place 3, and 4 and 5 stay null.
TEST_F(HubTest, FourSpawnPointsLeaveTeamOnesLastMembersUnspawned) {
    for (int i = 1; i <= 4; i++)
        scene_.Special(("spawn" + std::to_string(i)).c_str(), float(i), 0);
    // A single creature is enough, because all six members are given the same one.
    Level.record.creatures[0] = &def_;
    Level.record.creatureCount = 1;
    auto [traps, text] = Make();
    ASSERT_EQ(traps, 0) << text;
    EXPECT_EQ(hub_->spawnCount, 4);
    for (int team = 0; team < 2; team++)
        for (int member = 0; member < 3; member++) {
            // The team and member have to be selected first, as SetArenaMemberCreature writes to
            // whichever pair is current.
            hub_->SetArenaTeam(team);
            hub_->SetArenaTeamMember(member);
            hub_->SetArenaMemberCreature(1);
        }
    auto [t2, text2] = Trapped([&] { hub_->EnterArena(); });
    EXPECT_EQ(t2, 0) << text2;
    EXPECT_EQ(hub_->arenaActive, 1);
    for (int i = 0; i < 4; i++)
        EXPECT_NE(hub_->spawned[i], nullptr) << i;
    EXPECT_EQ(hub_->spawned[4], nullptr);
    EXPECT_EQ(hub_->spawned[5], nullptr);
    // Leaving has to null the spawned pointers as well as end the arena, or they would outlast the
    // creatures' use there.
    Trapped([&] { hub_->LeaveArena(); });
    for (void *s : hub_->spawned)
        EXPECT_EQ(s, nullptr);
    EXPECT_EQ(hub_->arenaActive, 0);
}

// Teams run from 0 to 1 and members from 0 to 2, with -1 for none selected. The rows try -1 in
// either place and the first value past each end. None of them may store the 5, and asking for a
// name gives null.
TEST_F(HubTest, NoTeamOrMemberSelectedStoresAndNamesNothing) {
    auto [traps, text] = Make();
    ASSERT_EQ(traps, 0) << text;
    const int cases[][2] = {{-1, 0}, {0, -1}, {-1, -1}, {2, 0}, {0, 3}};
    for (const auto &c : cases) {
        hub_->SetArenaTeam(c[0]);
        hub_->SetArenaTeamMember(c[1]);
        hub_->SetArenaMemberCreature(5);
        EXPECT_EQ(hub_->GetArenaMemberCreatureName(0), nullptr);
    }
    for (const auto &team : hub_->memberCreatures)
        for (int id : team)
            EXPECT_EQ(id, 0);
    EXPECT_EQ(hub_->GetArenaMemberCreatureName(-1), nullptr);
}

TEST_F(HubTest, DemoModePicksWaterThreeAndSpinsTheCamera) {
    // The name is replaced before the hub is made. The scene is empty, so the demo level is found
    // in the level list, at index 2, and not through a map node.
    list_.names[2] = "Water3";
    GenFlags[GF_Demo] = 1;
    auto [traps, text] = Make();
    ASSERT_EQ(traps, 0) << text;
    // The demo's level and camera are read after PostLoad. The update that follows turns the
    // camera by one step of HUB_DEMO_SPIN and carries the focus into the view matrix.
    hub_->PostLoad(nullptr, nullptr, nullptr);
    EXPECT_STREQ(GameSys.startLevelName, "Water3");
    EXPECT_EQ(GameSys.targetLevel, 2);
    EXPECT_EQ(hub_->cameraFocus.x, 9.7f);
    const int before = hub_->demoSpin;
    Frame(0);
    EXPECT_EQ(hub_->demoSpin, before + HUB_DEMO_SPIN);
    EXPECT_EQ(hub_->viewMatrix[0].m[3][0], 9.7f);
}

} // namespace

namespace {
// Runs a hub with a player over two square exit areas. The map area covers 0 to 4 on x and z, and
// the other starts at x 10, so a point such as (6, 6) lies in neither.
class HubWalkTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
        scene_.Square("mapSpline", 0, 0, 4);
        scene_.Square("newSpline", 10, 0, 4);
        Level.record.scene = scene_.Build();
        LevelWorld = &Level.record;
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] {
            player_ = new FPSPlayer(&top_, end_);
            hub_ = new Hub(nullptr, 0, &top_, end_);
        });
        ASSERT_EQ(traps, 0) << text;
    }
    void TearDown() override {
        // The hub goes before the player, in the reverse order of their creation.
        Trapped([&] {
            delete hub_;
            delete player_;
        });
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    // Places the player's centre and runs one update without buttons, which is when the hub
    // notices the area he is in.
    void StandAt(float x, float z) {
        player_->character.terr.centre = VuVec{x, 0, z, 1};
        GameControls c{};
        hub_->Update(&c, nullptr);
    }
    HubScene scene_;
    CreatureDef playerDef_{};
    FPSPlayer *player_ = nullptr;
    Hub *hub_ = nullptr;
};

// Entering the map area opens the map and stops the player, and Triangle gives control back while
// he still stands inside. Moving to (2, 3) must not open the map again, or he could never walk
// out. Only after (6, 6) has reset currentExit to -1 does a new visit count.
TEST_F(HubWalkTest, AnExitAreaRunsItsFunctionOncePerVisit) {
    ASSERT_NE(hub_->exitAreas[0].area, nullptr);
    EXPECT_EQ(hub_->exitAreas[1].area, nullptr); // no "saveSpline"
    StandAt(2, 2);
    EXPECT_EQ(hub_->currentExit, 0);
    EXPECT_EQ(hub_->mapMode, 1);
    EXPECT_EQ(player_->active, 0);
    GameControls back{};
    back.buttons = CONTROL_TRIANGLE;
    hub_->Update(&back, nullptr);
    EXPECT_EQ(hub_->mapMode, 0);
    EXPECT_EQ(player_->active, 1);
    StandAt(2, 3); // still inside: nothing runs again
    EXPECT_EQ(hub_->mapMode, 0);
    StandAt(6, 6);
    EXPECT_EQ(hub_->currentExit, -1);
    StandAt(2, 2);
    EXPECT_EQ(hub_->mapMode, 1);
}
} // namespace

namespace {
// The sample disc's hub scene under the hub as its level makes it.
class SampleHubTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
        list_ = LevelList{};
        list_.count = 3;
        list_.names[0] = "Hub";
        list_.names[1] = "Water1";
        list_.names[2] = "FrontEnd_Hub";
        for (int i = 0; i < 3; i++)
            list_.status[i] = LEVEL_GRAPHICSWIP;
        Levels.list = &list_;
        GameSys.levelList = &list_;
        sceneMemory_ = ConsoleMemory(1 << 20);
        // Rounds the start up to a multiple of 128, so 0x1001 becomes 0x1080. The end passed to
        // the reader is still that of the whole block, so rounding costs at most 127 bytes. The
        // address is held in 32 bits, so the block has to lie within that range.
        uint32_t sceneTop = (uint32_t(uintptr_t(sceneMemory_)) + 127) & ~127u;
        file_ = zotools::HubLevelScene();
        scene_ = ZoGScnReadFromMem(&sceneTop, uint32_t(uintptr_t(sceneMemory_)) + (1 << 20),
                                   file_.data(), int32_t(file_.size()));
        ASSERT_NE(scene_, nullptr);
        Level.record.scene = scene_;
        LevelWorld = &Level.record;
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] {
            player_ = new FPSPlayer(&top_, end_);
            hub_ = new Hub(nullptr, 0, &top_, end_);
        });
        ASSERT_EQ(traps, 0) << text;
    }
    void TearDown() override {
        Trapped([&] {
            // Order matters here: the hub that was built from the scene goes first, then the
            // scene, then the memory it was read into. The null checks below cover a set-up that
            // stopped early.
            delete hub_;
            delete player_;
        });
        if (scene_)
            ZoGScnDestroy(scene_);
        if (sceneMemory_)
            ZO_FREE(sceneMemory_);
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    // The position is written again on each call, so the player stays in the exit area while the
    // buttons move the map cursor.
    void Frame(float x, float z, uint32_t buttons) {
        player_->character.terr.centre = VuVec{x, 0, z, 1};
        GameControls c{};
        c.buttons = buttons;
        hub_->Update(&c, nullptr);
    }
    const char *Current() const { return hub_->nodes[hub_->currentNode].name; }
    LevelList list_{};
    std::vector<uint8_t> file_;
    uint8_t *sceneMemory_ = nullptr;
    ZoGScn *scene_ = nullptr;
    CreatureDef playerDef_{};
    FPSPlayer *player_ = nullptr;
    Hub *hub_ = nullptr;
};

TEST_F(SampleHubTest, EveryExitAreaNodeAndSpawnPointIsFound) {
    for (int i = 0; i < HUB_EXITS; i++)
        EXPECT_NE(hub_->exitAreas[i].area, nullptr) << hub_->exitAreas[i].splineName;
    // The five fixed places and the six zones, with the Water zone's level.
    EXPECT_EQ(hub_->nodeCount, HUB_FIXED_NODES + 7);
    // A fixed node missing from the scene would have an empty name, so a first character other
    // than 0 shows that its special was found.
    for (int i = 0; i < HUB_FIXED_NODES; i++)
        EXPECT_NE(hub_->nodes[i].name[0], 0) << i;
    EXPECT_EQ(hub_->spawnCount, HUB_SPAWNS);
    EXPECT_EQ(hub_->arenaCamera.m[3][0], -8.0f);
    for (int status = 0; status < HUB_STATUSES; status++)
        EXPECT_TRUE(ZoSpecialExists(&hub_->statusSpecials[status])) << status;
}

// The hub run's way: into the map's exit area ahead of the start, then
// right, down and right on the map to the Water zone's level, where cross
// asks for it.
TEST_F(SampleHubTest, TheMapLeadsFromTheExitAreaToTheWaterLevel) {
    // The start lies outside the map's exit area, so the map stays closed. Three units along z the
    // player is inside it and the map opens at HubMain.
    Frame(0, 0, 0);
    EXPECT_EQ(hub_->mapMode, 0);
    Frame(0, 3, 0);
    ASSERT_EQ(hub_->mapMode, 1);
    EXPECT_STREQ(Current(), "HubMain");
    const struct {
        uint32_t buttons;
        const char *node;
    } steps[] = {{CONTROL_RIGHT, "HubRight"}, {CONTROL_DOWN, "Water"}, {CONTROL_RIGHT, "Water1"}};
    for (const auto &step : steps) {
        Frame(0, 3, step.buttons);
        EXPECT_STREQ(Current(), step.node) << step.buttons;
    }
    // Water1 is entry 1 of this fixture's level list, not 0 as in HubTest, and Cross must hand on
    // that same index as the target level.
    EXPECT_EQ(hub_->nodes[hub_->currentNode].level, 1);
    // Cleared just before the press, so a countdown above zero can only come from Cross.
    GameSys.levelChangeCountdown = 0;
    Frame(0, 3, CONTROL_CROSS);
    EXPECT_GT(GameSys.levelChangeCountdown, 0);
    EXPECT_EQ(GameSys.targetLevel, 1);
}
} // namespace
