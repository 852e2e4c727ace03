// Ability edges and context moves on small scenes of named splines: which
// edges stop which mover, their links, and how a context move is entered,
// finished and steers the player.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/game_frame.h"
#include "game/player/FPSPlayer.h"
#include "game/player/player_local.h"
#include "tests/game/creature_fixture.h"
#include "game/creatures/creaturedata.h"
#include "game/creatures/gameaihooks.h"
#include "gameapi/ai/aisys/aisys.h"
#include "game/framework/levcontrol.h"
#include "game/levels/levconstruct.h"
#include "game/levels/levelmgr_local.h"
#include "game/levels/levshootable.h"
#include "game/framework/spline.h"
#include "game/world/terrchar.h"
#include "zogscn.h"

namespace {
using gametest::GameFrameTest;
using gametest::Trapped;

constexpr uint64_t kClimbing = 0x400000000ull, kWater = 0x800000000ull, kFire = 0x1000000000ull;

// Named splines of a test scene.
struct Splines {
    std::vector<std::vector<float>> points;
    std::vector<std::string> names;
    std::vector<ZoGScnSpline> recs;
    ZoGScn scene{};
    void Add(const char *name, std::vector<float> p) {
        names.emplace_back(name);
        points.push_back(std::move(p));
    }
    void Square(const char *name, float x0, float z0, float size) {
        Add(name, {x0, 0, z0, x0 + size, 0, z0, x0 + size, 0, z0 + size, x0, 0, z0 + size});
    }
    // A wall along z at x, from z -1 to 1.
    void Wall(const char *name, float x, float y) { Add(name, {x, y, -1, x, y, 1}); }
    ZoGScn *Build() {
        recs.assign(names.size(), ZoGScnSpline{});
        for (size_t i = 0; i < names.size(); i++)
            recs[i] = {int16_t(points[i].size() / 3), 12, names[i].c_str(), points[i].data()};
        scene.splines = recs.data();
        scene.splineCount = int32_t(recs.size());
        return &scene;
    }
};

VuVec At(float x, float z) {
    return {x, 0, z, 1};
}

class SteeringTest : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
    }
    void TearDown() override {
        // The tests' constructions and records lived on their stacks: the
        // manager's end must not walk them.
        level_.controlLists.puzzles = nullptr;
        level_.controlLists.shootables = nullptr;
        Trapped([&] {
            delete manager_;
            delete player_;
        });
        LevelWorld = nullptr;
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    void Use(Splines *s) {
        level_.scene = s->Build();
        LevelWorld = &level_;
    }
    LevelManager *Make() {
        auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
        return manager_;
    }
    FPSPlayer *MakePlayer() {
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] { player_ = new FPSPlayer(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
        return player_;
    }
    // The number of edge segments the mover's box at x meets.
    int Crossings(float x, uint64_t abilities) {
        TerrChar mover{};
        mover.flags = abilities;
        const VuVec lo = {x - 0.5f, 0, -0.5f, 1}, hi = {x + 0.5f, 2, 0.5f, 1};
        TerrChars.crossingCount = 0;
        TerrChars.lastAdded = nullptr;
        manager_->CrossAbilityEdges(&lo, &hi, &mover);
        return TerrChars.crossingCount;
    }
    LevelRecord level_{};
    LevelManager *manager_ = nullptr;
    FPSPlayer *player_ = nullptr;
    CreatureDef playerDef_{};
};

// The names choose the edges: pairs by the rest of the name, in any case;
// walls only from their own prefix; element rays' entries as one rail.
TEST_F(SteeringTest, EdgesPairByTheirNamesAndWallsStandApart) {
    Splines s;
    s.Wall("EdgeA7", 0, 0);
    s.Wall("EdgeB7", 0, 2);
    s.Wall("edgea8", 10, 0);
    s.Wall("EdgeA9", 20, 0);
    s.Add("EdgeB9", {20, 2, -1, 20, 2, 0, 20, 2, 1}); // another point count: no edge
    s.Wall("WallEdgeA2", 30, 0);
    s.Wall("WallEdgeB2", 30, 2);
    s.Wall("EnterAbilityFire1", 40, 0);
    s.Wall("EnterAbilityWaterA", 50, 0);
    s.Add("EdgeA1", {60, 0, 0}); // one point: no edge
    Use(&s);
    LevelManager *m = Make();
    m->SetupAbilityEdges(&top_, end_);
    ASSERT_EQ(m->abilityEdgeCount, 4);
    EXPECT_STREQ(m->abilityEdges[0].edge->name, "EdgeA7");
    EXPECT_EQ(m->abilityEdges[0].edge->singleRail, 0);
    EXPECT_STREQ(m->abilityEdges[1].edge->name, "edgea8");
    EXPECT_EQ(m->abilityEdges[1].edge->singleRail, 1);
    EXPECT_EQ(m->abilityEdges[2].flags, EDGE_NOT_FIRE);
    EXPECT_EQ(m->abilityEdges[3].flags, EDGE_NOT_WATER);
    ASSERT_EQ(m->wallEdgeCount, 1);
    EXPECT_STREQ(m->wallEdges[0].edge->name, "WallEdgeA2");
    EXPECT_EQ(m->wallEdges[0].flags, EDGE_WALL);
    // A walker meets the ability edges, a climber the walls only.
    EXPECT_GT(Crossings(0, 0), 0);
    EXPECT_EQ(Crossings(30, 0), 0);
    EXPECT_EQ(Crossings(0, kClimbing), 0);
    EXPECT_GT(Crossings(30, kClimbing), 0);
}

struct BlockCase {
    const char *name;
    uint64_t abilities;
    bool blocks[4]; // NotFire, OnlyFire, NotWater, OnlyWater
};

TEST_F(SteeringTest, ElementEdgesStopTheHeroesTheyName) {
    Splines s;
    s.Wall("EdgeANotFire", 0, 0);
    s.Wall("EdgeAOnlyFire", 10, 0);
    s.Wall("EdgeANotWater", 20, 0);
    s.Wall("EdgeAOnlyWater", 30, 0);
    Use(&s);
    LevelManager *m = Make();
    m->SetupAbilityEdges(&top_, end_);
    ASSERT_EQ(m->abilityEdgeCount, 4);
    const BlockCase cases[] = {
        {"a plain walker", 0, {true, false, true, false}},
        {"a fire walker", kFire, {false, true, true, false}},
        {"a water walker", kWater, {true, false, false, true}},
    };
    for (const BlockCase &k : cases) {
        SCOPED_TRACE(k.name);
        for (int e = 0; e < 4; e++)
            EXPECT_EQ(Crossings(float(e) * 10, k.abilities) > 0, k.blocks[e]) << e;
    }
}

// A "Puzzle" edge opens the frame its construction is built, a "Shoot" edge
// when its shootable falls; names that find nothing keep the edge shut.
TEST_F(SteeringTest, LinkedEdgesOpenWhenTheirLinksAreDone) {
    Splines s;
    s.Wall("EdgeA1PuzzleBridge", 0, 0);
    s.Wall("EdgeA2ShootRock", 10, 0);
    s.Wall("EdgeA3PuzzleNothing", 20, 0);
    s.Wall("EdgeA4Damage", 30, 0);
    Use(&s);
    Puzzle bridge{};
    bridge.name = "Bridge";
    PuzzleStage stage{};
    bridge.firstStage = &stage;
    level_.controlLists.puzzles = &bridge;
    LevelManager *m = Make();
    // After the manager's set-up, which resets the constructions' runs.
    int cutScene = 0;
    StageRunOf(&stage).instance = reinterpret_cast<ZoGCutSceneInst *>(&cutScene); // only tested
    std::vector<ShootableInstance> shootables(2);
    shootables[1].name = "rock";
    shootables[1].enabled = 1;
    m->shootables = shootables.data();
    m->shootableSize = 2;
    m->SetupAbilityEdges(&top_, end_);
    ASSERT_EQ(m->abilityEdgeCount, 4);
    EXPECT_EQ(m->abilityEdges[0].construction, &bridge);
    EXPECT_EQ(m->abilityEdges[1].shootable, &shootables[1]);
    EXPECT_EQ(m->abilityEdges[2].construction, nullptr);
    EXPECT_GT(Crossings(0, 0), 0);
    EXPECT_GT(Crossings(10, 0), 0);
    StageRunOf(&stage).flags |= STAGERUN_BUILT;
    shootables[1].enabled = 0;
    EXPECT_EQ(Crossings(0, 0), 0);
    EXPECT_EQ(Crossings(10, 0), 0);
    EXPECT_GT(Crossings(20, 0), 0);
    // A damaging edge hurts through the terrain movement; the edge that
    // stopped the player stays current for two seconds.
    EdgeSpline *damage = m->abilityEdges[3].edge;
    EXPECT_EQ(m->abilityEdges[3].flags, EDGE_DAMAGE);
    EXPECT_NE(damage->classFlags & EDGECLASS_HURTS, 0u);
    m->AbilityEdgeStopped(damage);
    EXPECT_EQ(m->currentEdge, &m->abilityEdges[3]);
    EXPECT_EQ(m->edgeTimer, 2.0f);
    m->shootables = nullptr;
    m->shootableSize = 0;
}

// The terrain movement reaches the level manager's edges: a walk into an
// edge stops at its wall.
TEST_F(SteeringTest, ThePlayersWalkStopsAtAnEdge) {
    Splines s;
    s.Add("EdgeAGate", {1, 0, -5, 1, 0, 5});
    s.Add("EdgeBGate", {1, 3, -5, 1, 3, 5});
    Use(&s);
    LevelManager *m = Make();
    m->SetupAbilityEdges(&top_, end_);
    ASSERT_EQ(m->abilityEdgeCount, 1);
    TerrChar c{};
    TerrCharInit(&c);
    TerrCharSetup(&c, 0.5f, 1.0f);
    c.centre = {0.4f, 1, 0, 1};
    c.useEdgeSplines = 1;
    c.delta = {1.0f, 0, 0, 0};
    TerrCharMove(&c, nullptr, nullptr);
    EXPECT_LE(c.centre.x, 1.0f + 1e-3f);
}

// With three moves and the player in the last one's area, the round-robin
// finds it within three frames.
TEST_F(SteeringTest, AMoveIsEnteredWithinAsManyFramesAsThereAreMoves) {
    Splines s;
    s.Square("BoundsA", 20, 20, 4);
    s.Square("BoundsC", 0, 0, 4);
    s.Add("PointC", {2, 0, 2, 3, 0, 2});
    Use(&s);
    ContextMove moves[3]{};
    const char *bounds[3] = {"BoundsA", "BoundsA", "BoundsC"};
    for (int i = 0; i < 3; i++) {
        moves[i].name = bounds[i];
        moves[i].bounds = bounds[i];
        moves[i].point = "PointC";
        moves[i].active = 1;
        moves[i].next = i < 2 ? &moves[i + 1] : nullptr;
    }
    level_.controlLists.contextMoves = &moves[0];
    MakePlayer()->Terr().centre = At(1, 1);
    LevelManager *m = Make();
    ASSERT_EQ(m->contextMoveCount, 3);
    for (int start = 0; start < 3; start++) {
        SCOPED_TRACE(start);
        m->currentContextMove = nullptr;
        m->contextMoveCursor = start;
        int frames = 0;
        while (!m->currentContextMove && frames < 10) {
            m->UpdateContextMoves();
            frames++;
        }
        EXPECT_LE(frames, 3);
        EXPECT_EQ(m->currentContextMove, &m->contextMoves[2]);
        EXPECT_EQ(m->contextMoveIndex, 2);
    }
}

// WaitEndMessage ends the move in the frame it matches; a TargetShootable
// ends it one second after it falls.
TEST_F(SteeringTest, AMoveEndsByItsMessageAtOnceAndByItsShootableAfterASecond) {
    Splines s;
    s.Square("Bounds", 0, 0, 10);
    s.Add("Front", {0, 0, 8, 10, 0, 8});
    s.Add("Back", {0, 0, 2, 10, 0, 2});
    Use(&s);
    ContextMove byMessage{}, byShootable{};
    byMessage.name = "ByMessage";
    byMessage.bounds = "Bounds";
    byMessage.front = "Front";
    byMessage.back = "Back";
    byMessage.waitEndMessage = "DoorOpen";
    byMessage.waitEndValue = 2;
    byMessage.setMessage = "Strafing";
    byMessage.setValue = 5;
    byMessage.active = 1;
    byMessage.next = &byShootable;
    byShootable = byMessage;
    byShootable.name = "ByShootable";
    byShootable.waitEndMessage = nullptr;
    byShootable.targetShootable = "Rock";
    byShootable.next = nullptr;
    level_.controlLists.contextMoves = &byMessage;
    std::vector<uint8_t> memory(8192);
    uint8_t *cursor = memory.data();
    AIMessageBoard *board = AISysCreateMessageBoard(&cursor, memory.data() + memory.size(), 16);
    ASSERT_NE(board, nullptr);
    GameAISetMessageBoard(board);
    MakePlayer()->Terr().centre = At(5, 5);
    LevelManager *m = Make();
    ASSERT_EQ(m->contextMoveCount, 2);
    FrameTiming.dt = 0.25f;
    m->UpdateContextMoves();
    ASSERT_EQ(m->currentContextMove, &m->contextMoves[0]);
    EXPECT_EQ(AISysGetMessage(board, "Strafing", nullptr), 5.0f);
    AISysSetMessage(board, "DoorOpen", nullptr, 2.0f);
    m->UpdateContextMoves();
    EXPECT_EQ(m->contextMoves[0].enabled, 0);
    EXPECT_EQ(AISysGetMessage(board, "Strafing", nullptr), 0.0f);

    // The second move's shootable, standing, then fallen.
    std::vector<ShootableInstance> shootables(1);
    shootables[0].name = "Rock";
    shootables[0].enabled = 1;
    LevelContextMove &second = m->contextMoves[1];
    second.targetShootable = &shootables[0];
    m->UpdateContextMoves(); // loses the first
    for (int frame = 0; frame < 4 && m->currentContextMove != &second; frame++)
        m->UpdateContextMoves();
    ASSERT_EQ(m->currentContextMove, &second);
    m->UpdateContextMoves();
    EXPECT_EQ(second.doneTimer, 0.0f);
    shootables[0].enabled = 0;
    for (int frame = 0; frame < 3; frame++)
        m->UpdateContextMoves();
    EXPECT_EQ(second.enabled, 1);
    EXPECT_EQ(second.doneTimer, 0.75f);
    m->UpdateContextMoves();
    EXPECT_EQ(second.enabled, 0);
    GameAISetMessageBoard(nullptr);
}

// Kind 2 holds the player at the Point while the blend is 0; within 0.3 it
// blends and faces the current Interest point; its interest targets are
// offered to the target manager while it runs.
TEST_F(SteeringTest, APointMoveHoldsThePointThenTurnsToTheInterest) {
    Splines s;
    s.Square("Room", -5, -5, 10);
    s.Add("Stand", {0, 0, 0, 4, 0, 0});
    s.Add("Look", {0, 0, 0, 0, 0, 3, 3, 0, 0});
    Use(&s);
    ContextMove room{};
    room.name = "Room";
    room.bounds = "Room";
    room.point = "Stand";
    room.interest = "Look";
    room.active = 1;
    level_.controlLists.contextMoves = &room;
    FPSPlayer *p = MakePlayer();
    p->Terr().centre = At(2, 0);
    auto *targets = new TargetManager(&top_, end_);
    LevelManager *m = Make();
    LevelContextMove &move = m->contextMoves[0];
    EXPECT_EQ(move.kind, CONTEXT_POINT);
    ASSERT_EQ(move.interestCount, 2);
    const Target &t = move.interestTargets[1].target;
    EXPECT_EQ(t.maxAimRange, 160.0f);
    EXPECT_EQ(t.matrix->m[3][0], 3.0f);
    EXPECT_EQ(t.boundsMin->x, 2.0f);
    EXPECT_EQ(t.boundsMax->z, 1.0f);
    m->UpdateContextMoves();
    ASSERT_EQ(m->currentContextMove, &move);
    EXPECT_EQ(targets->counts[targets->filling], 2);

    FrameTiming.dt = 0.1f;
    VuMtx player = ZoMtxIdentityConst, out{};
    player.m[3][0] = 2.0f;
    ASSERT_EQ(m->ApplyContextMove(player, &out), 1);
    EXPECT_FLOAT_EQ(out.m[3][0], 0.0f); // at the point, facing it
    EXPECT_FLOAT_EQ(out.m[2][0], -1.0f);
    EXPECT_FLOAT_EQ(out.m[1][1], 1.0f);
    EXPECT_EQ(m->contextMoveBlend, 0.0f);
    player.m[3][0] = 0.29f;
    move.interestIndex = 2;
    ASSERT_EQ(m->ApplyContextMove(player, &out), 1);
    EXPECT_FLOAT_EQ(m->contextMoveBlend, 0.1f);
    EXPECT_FLOAT_EQ(out.m[3][0], 0.29f); // at the player, facing Interest point 2
    EXPECT_FLOAT_EQ(out.m[2][0], 1.0f);
    // Once blending it stays with the player even away from the point.
    player.m[3][0] = 2.0f;
    move.interestIndex = 7; // no such point: the player's own matrix
    ASSERT_EQ(m->ApplyContextMove(player, &out), 1);
    EXPECT_FLOAT_EQ(m->contextMoveBlend, 0.2f);
    EXPECT_FLOAT_EQ(out.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(out.m[3][0], 2.0f);
    // The exit request aims at the second point and holds the blend at 0.
    move.exitRequest = 1;
    ASSERT_EQ(m->ApplyContextMove(player, &out), 1);
    EXPECT_FLOAT_EQ(out.m[3][0], 4.0f);
    EXPECT_EQ(m->contextMoveBlend, 0.0f);
    GenFlags[27] = 1; // NoAutoStraffe
    EXPECT_EQ(m->ApplyContextMove(player, &out), 0);
    EXPECT_EQ(m->currentContextMove, nullptr);
    Trapped([&] { delete targets; });
}

// A corridor holds the player between its Front and Back splines.
TEST_F(SteeringTest, ACorridorHoldsThePlayerBetweenFrontAndBack) {
    Splines s;
    s.Square("Hall", 0, 0, 10);
    s.Add("HallFront", {0, 0, 8, 10, 0, 8});
    s.Add("HallBack", {0, 0, 2, 10, 0, 2});
    Use(&s);
    ContextMove hall{};
    hall.name = "Hall";
    hall.bounds = "Hall";
    hall.front = "HallFront";
    hall.back = "HallBack";
    hall.active = 1;
    level_.controlLists.contextMoves = &hall;
    MakePlayer()->Terr().centre = At(5, 5);
    LevelManager *m = Make();
    m->UpdateContextMoves();
    ASSERT_NE(m->currentContextMove, nullptr);
    FrameTiming.dt = 0.5f;
    VuMtx player = ZoMtxIdentityConst, out{};
    player.m[3][0] = 5;
    player.m[3][2] = 1; // behind the Back spline: held at it
    ASSERT_EQ(m->ApplyContextMove(player, &out), 1);
    EXPECT_NEAR(out.m[3][2], 2.0f, 1e-4f);
    EXPECT_NEAR(out.m[2][2], 1.0f, 1e-4f);
    EXPECT_EQ(m->contextMoveBlend, 0.0f);
    player.m[3][2] = 5; // between: projected onto the line, blending
    ASSERT_EQ(m->ApplyContextMove(player, &out), 1);
    EXPECT_NEAR(out.m[3][2], 5.0f, 1e-4f);
    EXPECT_NEAR(out.m[3][0], 5.0f, 1e-4f);
    EXPECT_EQ(m->contextMoveBlend, 0.5f);
}

// The player's guide rail comes from the current move's steering: a Point
// move pulls along its facing, a corridor or centre line along its side; the
// rail point lies far out along the side from where the move stands.
TEST_F(SteeringTest, TheGuideRailFollowsTheCurrentMovesMatrix) {
    Splines s;
    s.Square("Room", -5, -5, 10);
    s.Add("Stand", {0, 0, 0, 4, 0, 0});
    s.Add("Look", {0, 0, 0, 0, 0, 3, 3, 0, 0});
    s.Square("Hall", 20, 0, 10);
    s.Add("HallFront", {20, 0, 8, 30, 0, 8});
    s.Add("HallBack", {20, 0, 2, 30, 0, 2});
    s.Square("Line", 40, 0, 10);
    s.Add("LineCentre", {40, 0, 5, 50, 0, 5});
    Use(&s);
    ContextMove room{}, hall{}, line{};
    room.name = room.bounds = "Room";
    room.point = "Stand";
    room.interest = "Look";
    hall.name = hall.bounds = "Hall";
    hall.front = "HallFront";
    hall.back = "HallBack";
    line.name = line.bounds = "Line";
    line.centre = "LineCentre";
    room.active = hall.active = line.active = 1;
    room.next = &hall;
    hall.next = &line;
    level_.controlLists.contextMoves = &room;
    LevelManager *m = Make();
    ASSERT_EQ(m->contextMoveCount, 3);
    GenFlags[18] = 1; // ContextSplineCentre: the centre line steers as one
    FrameTiming.dt = 0.1f;
    struct Case {
        int move, interest; // -1: no current move
        float x, z;         // the player
        int kind;
        VuVec point, direction;
        float blend;
    } cases[] = {
        {-1, -1, 2, 0, 0, {}, {}, 0},
        // Away from the Point: pulled along the facing towards it.
        {0, -1, 2, 0, 2, {0, 0, 100, 1}, {-1, 0, 0, 0}, 0},
        // At the Point: turned to Interest point 2 where it stands.
        {0, 2, 0.29f, 0, 2, {0.29f, 0, -100, 1}, {1, 0, 0, 0}, 0.1f},
        // Between Front and Back: strafing along the corridor, facing Front.
        {1, -1, 25, 5, 1, {125, 0, 5, 1}, {1, 0, 0, 0}, 0.1f},
        // On the centre line's frame: its side is the rail.
        {2, -1, 45, 4, 1, {45, 0, -95, 1}, {0, 0, -1, 0}, 0.1f},
    };
    for (const Case &c : cases) {
        m->currentContextMove = c.move < 0 ? nullptr : &m->contextMoves[c.move];
        m->contextMoveBlend = 0;
        if (c.move >= 0)
            m->contextMoves[c.move].interestIndex = c.interest;
        if (c.interest >= 0)
            m->contextMoveBlend = 0.0001f; // the blend has begun
        VuMtx player = ZoMtxIdentityConst;
        player.m[3][0] = c.x;
        player.m[3][2] = c.z;
        VuVec point{}, direction{};
        int kind = -1, flag = -1;
        float factor = -1;
        const int got = PlayerContextGuide(&player, &point, &direction, &kind, &factor, &flag);
        ASSERT_EQ(got, c.move < 0 ? 0 : 1) << c.move;
        if (!got)
            continue;
        EXPECT_EQ(kind, c.kind) << c.move;
        EXPECT_EQ(flag, 0) << c.move;
        EXPECT_NEAR(factor, c.blend, 1e-3f) << c.move;
        const float *want = &c.point.x, *have = &point.x;
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(have[k], want[k], 1e-3f) << c.move << " point " << k;
        want = &c.direction.x;
        have = &direction.x;
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(have[k], want[k], 1e-4f) << c.move << " direction " << k;
    }
    // Without automatic strafing there is no move to follow.
    m->currentContextMove = &m->contextMoves[0];
    GenFlags[27] = 1; // NoAutoStraffe
    VuMtx player = ZoMtxIdentityConst;
    VuVec point{}, direction{};
    int kind = 0, flag = 0;
    float factor = 0;
    EXPECT_EQ(PlayerContextGuide(&player, &point, &direction, &kind, &factor, &flag), 0);
    EXPECT_EQ(m->currentContextMove, nullptr);
}

} // namespace
