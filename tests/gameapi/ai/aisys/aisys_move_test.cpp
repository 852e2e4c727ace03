// Path search, planning and the step point on the sample network: a loop
// SW(-6,-6) SE(6,-6) NE(6,6) NW(-6,6) with the branch SE - E(9,0) - FarE(9,8).
#include <cmath>
#include <random>

#include "ai_level_fixture.h"
#include "tests/gameapi/framework_fixture.h"

namespace aitest {
namespace {

float Dist(const ZoVec &a, const ZoVec &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Reads the sample level anew for each test, so blocks and lengths that one test writes into the
// network do not reach the next. The base SetUp has to run before ReadLevel.
class AIMove : public AILevelTest {
  protected:
    void SetUp() override {
        AILevelTest::SetUp();
        level = ReadLevel(zotools::AiSampleLevel());
        ASSERT_NE(level->network, nullptr);
        path = level->network->current_path;
    }
    AILevelData *level = nullptr;
    AIPath *path = nullptr;
};

TEST_F(AIMove, ABodyLocatesPlansThroughTheTablesAndSteps) {
    // Halfway from SW to SE: (0 + 6) / 12 gives along 0.5. The goal is FarE, the far end of
    // connection 5, so the way leads over connections 0, 4 and 5.
    Place(level, 0.0f, -6.0f);
    Goal(AIMODE_APPROACH, {9.0f, 0.0f, 8.0f}, &path->cnx[5], 1.0f);
    Update(level);
    EXPECT_TRUE(ai.path_pos.flags & AIPATHPOS_LOCATED);
    EXPECT_EQ(ai.path_pos.cnx, &path->cnx[0]);
    EXPECT_EQ(ai.path_pos.reverse, 0);
    EXPECT_NEAR(ai.path_pos.along, 0.5f, 1e-5f);
    EXPECT_EQ(ai.goal_node, &path->nodes[4]); // E, through SE
    EXPECT_NEAR(ai.goal_point.x, 6.0f, 1e-4f);
    EXPECT_NEAR(ai.step_point.x, 1.0f, 1e-4f);
    EXPECT_NEAR(ai.step_point.z, -6.0f, 1e-4f);
    EXPECT_EQ(ai.move_flags & AIMOVE_MODE_MASK, 0u); // consumed
    EXPECT_FALSE(ai.move_flags & AIMOVE_BLOCKED);
    // Going the other way round turns the creature.
    Goal(AIMODE_APPROACH, {-6.0f, 0.0f, 2.0f}, &path->cnx[3], 1.0f / 3.0f);
    // The first Update cleared the mode, hence the new goal. Connection 3 runs from z 6 down to z
    // -6, so z 2 is (6 - 2) / 12, a third along. Through SW the goal is 6 + 8 = 14 away, through
    // SE 34.
    Update(level);
    EXPECT_EQ(ai.path_pos.reverse, 1);
    EXPECT_LT(ai.step_point.x, -0.9f);
}

TEST_F(AIMove, ATemporaryBlockAheadStopsTheCreature) {
    // The block is on SE to E, not on the connection the creature stands on. It still stops where
    // it is, and blocked_flags tells which flag caused it.
    path->cnx[4].flags_ab = AICNX_TEMPORARY_BLOCK;
    Place(level, 0.0f, -6.0f);
    Goal(AIMODE_APPROACH, {9.0f, 0.0f, 8.0f}, &path->cnx[5], 1.0f);
    Update(level);
    EXPECT_TRUE(ai.move_flags & AIMOVE_BLOCKED);
    EXPECT_EQ(ai.blocked_flags, AICNX_TEMPORARY_BLOCK);
    EXPECT_NEAR(ai.step_point.x, 0.0f, 1e-4f);
    // A kept connection that became blocked: back to the node it entered by.
    path->cnx[4].flags_ab = 0;
    path->cnx[0].flags_ab = AICNX_TEMPORARY_BLOCK;
    // Holds the creature to connection 0 although that is now blocked. Its goal point then becomes
    // SW at x -6, behind it.
    body.flags |= AIBODY_KEEP_CNX;
    Goal(AIMODE_APPROACH, {9.0f, 0.0f, 8.0f}, &path->cnx[5], 1.0f);
    Update(level);
    EXPECT_EQ(ai.path_pos.cnx, &path->cnx[0]);
    EXPECT_TRUE(ai.move_flags & AIMOVE_BLOCKED);
    EXPECT_NEAR(ai.goal_point.x, -6.0f, 1e-4f);
}

TEST_F(AIMove, RangeBStopsShortOnTheGoalsConnection) {
    struct Case {
        float goalX, expectGoalX;
    };
    // With a range of 3, the goal at x 4 is approached to 4 - 3 = 1. The goal at x -2 is only 2
    // from the body at -4, already in range, so the body stays put and does not back off to -5.
    for (const Case &c : {Case{4.0f, 1.0f}, Case{-2.0f, -4.0f}}) {
        Place(level, -4.0f, -6.0f);
        Goal(AIMODE_APPROACH, {c.goalX, 0.0f, -6.0f}, &path->cnx[0], (c.goalX + 6.0f) / 12.0f, 0.0f,
             3.0f);
        Update(level);
        EXPECT_NEAR(ai.goal_point.x, c.expectGoalX, 1e-4f) << c.goalX;
    }
}

TEST_F(AIMove, ACircleGoalKeepsToTheLargerRange) {
    for (bool clockwise : {false, true}) {
        Place(level, 0.0f, -6.0f);
        ai.move_flags |= clockwise ? AIMOVE_CLOCKWISE : 0;
        Goal(AIMODE_CIRCLE, {0.0f, 0.0f, -2.0f}, nullptr, 0.0f, 2.0f, 4.0f);
        Update(level);
        // The body already stands on the larger circle: from z -2 to z -6 is 4. The goal point
        // lies half a unit along the tangent, towards +x when clockwise and -x otherwise.
        const ZoVec rim{0.0f, 0.0f, -6.0f};
        EXPECT_NEAR(Dist(ai.goal_point, rim), 0.5f, 1e-4f);
        EXPECT_NEAR(ai.goal_point.x, clockwise ? 0.5f : -0.5f, 1e-4f);
        EXPECT_TRUE(ai.move_flags & AIMOVE_CIRCLING);
    }
}

TEST_F(AIMove, TheLeashHoldsAtItsEdgeAndSendsHomeBeyondIt) {
    struct Case {
        float x;
        bool held, sent;
    };
    // The leash is 5 from a home at x 0. At 5.3 the goal becomes the creature's own position; at
    // 5.6 it is far enough out to be sent back; at 4.0 the leash does nothing.
    for (const Case &c :
         {Case{5.3f, true, false}, Case{5.6f, false, true}, Case{4.0f, false, false}}) {
        SCOPED_TRACE(c.x);
        Place(level, c.x, -6.0f);
        ai.locator = &level->locators[0]; // Gate at (0, 0, -6)
        ai.move_flags |= uint64_t(2) << AIMOVE_HOME_SHIFT;
        ai.leash = 5.0f;
        body.flags |= AIBODY_HAS_HOME;
        Goal(AIMODE_DIRECT, {9.0f, 0.0f, -6.0f}, nullptr, 0.0f);
        Update(level);
        EXPECT_EQ(ai.goal_point.x == body.position.x, c.held);
        EXPECT_EQ((ai.move_flags & AIMOVE_RETURNING) != 0, c.sent);
        if (!c.sent)
            continue;
        // No goal is set for this frame: AIMOVE_RETURNING alone leads home. It is cleared once the
        // body is back inside the leash, as at 4.9.
        Update(level); // the next frame heads home
        EXPECT_LT(ai.step_point.x, c.x);
        body.position.x = 4.9f;
        Update(level);
        EXPECT_FALSE(ai.move_flags & AIMOVE_RETURNING);
    }
}

TEST_F(AIMove, CorridorCases) {
    // Two nodes whose radii differ by more than the length: the larger circle.
    zotools::AiLevel s;
    // Nodes 0 and 1 are 2 apart with radii 5 and 1, so the small circle lies wholly inside the
    // large one and no strip joins them. Nodes 1 and 2 are 10 apart with equal radii, which gives
    // a strip reaching 1 to either side.
    zotools::AiPath p;
    p.name = "P";
    zotools::AiNode a, b, c;
    a.pos = {0.0f, 0.0f, 0.0f};
    a.radius = 5.0f;
    b.pos = {2.0f, 0.0f, 0.0f};
    b.radius = 1.0f;
    c.pos = {12.0f, 0.0f, 0.0f};
    c.radius = 1.0f;
    p.nodes = {a, b, c};
    p.cnx = {{0, 1}, {1, 2}};
    s.paths = {p};
    AILevelData *l = ReadLevel(s);
    AIPath *q = l->network->paths[0];
    AIPathPos pos{};
    struct Case {
        ZoVec at;
        int cnx;
        float margin;
        int on;
        bool narrow;
    };
    // The margin comes off the radius: 5 - 0.5 = 4.5 no longer reaches z 4.8, and 1 - 0.9 = 0.1 no
    // longer reaches z 0.9. Where 0.05 or less would remain, the full width counts and the
    // position is marked AIPATHPOS_NARROW.
    const Case cases[] = {
        {{-4.0f, 0.0f, 0.0f}, 0, 0.0f, 1, false}, // inside the larger circle only
        {{0.0f, 0.0f, 4.8f}, 0, 0.0f, 1, false},
        {{0.0f, 0.0f, 4.8f}, 0, 0.5f, 0, false}, // the margin shrinks it
        {{7.0f, 0.0f, 0.9f}, 1, 0.0f, 1, false}, // the strip
        {{7.0f, 0.0f, 0.9f}, 1, 0.96f, 1, true}, // 1 - 0.96 <= 0.05: kept whole
        {{7.0f, 0.0f, 0.9f}, 1, 0.9f, 0, false},
        {{7.0f, 3.0f, 0.0f}, 1, 0.0f, 0, false}, // above the ceiling
    };
    for (const Case &k : cases) {
        pos = AIPathPos{};
        EXPECT_EQ(
            AISysTestConnection(l, &k.at, q, &q->cnx[k.cnx], 0, nullptr, 255, 0, &pos, 0, k.margin),
            k.on)
            << k.at.x << "," << k.at.z << " m " << k.margin;
        if (k.on) {
            EXPECT_EQ((pos.flags & AIPATHPOS_NARROW) != 0, k.narrow);
        }
    }
    // Stamps: 255 advances to 1, and a stamped connection is refused once.
    q->stamp = 254;
    pos = AIPathPos{};
    // Too far off to be on a connection, so these calls show just the stamp moving on. It skips 0,
    // the value that stands below for a connection not yet tried.
    const ZoVec far{50.0f, 0.0f, 50.0f};
    AISysLocateOnPath(l, &far, &pos, q, 3);
    EXPECT_EQ(q->stamp, 255);
    AISysLocateOnPath(l, &far, &pos, q, 3);
    EXPECT_EQ(q->stamp, 1);
    const ZoVec on{7.0f, 0.0f, 0.0f};
    q->cnx[1].stamp = 0;
    // The 1 before the margin turns stamping on. The cases above passed 0 and so could test one
    // connection repeatedly.
    EXPECT_EQ(AISysTestConnection(l, &on, q, &q->cnx[1], 0, nullptr, 255, 0, nullptr, 1, 0.0f), 1);
    EXPECT_EQ(AISysTestConnection(l, &on, q, &q->cnx[1], 0, nullptr, 255, 0, nullptr, 1, 0.0f), 0);
    // The distance cache answers even after the network changed.
    EXPECT_FLOAT_EQ(AIPathNodeDistanceToPathNode(q, 0, 2, 255, 0), 12.0f);
    // 0 to 2 was worked out as 2 + 10 = 12 and now comes from the cache; afresh it would be 102. 1
    // to 2 was not asked before, so it sees the new 100.
    q->cnx[1].length3d = 100.0f;
    EXPECT_FLOAT_EQ(AIPathNodeDistanceToPathNode(q, 0, 2, 255, 0), 12.0f);
    EXPECT_FLOAT_EQ(AIPathNodeDistanceToPathNode(q, 1, 2, 255, 0), 100.0f);
    EXPECT_EQ(AIPathNodeDistanceToPathNode(q, 2, 2, 255, 0), 0.0f);
}

TEST_F(AIMove, TheWritersTablesAgreeWithShortestWays) {
    // The fixed seed repeats the same networks on each run. The distances expected of them are
    // worked out below by Floyd-Warshall, independently of the tables in the file.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-40.0f, 40.0f);
    for (int round = 0; round < 4; round++) {
        zotools::AiLevel s;
        zotools::AiPath p;
        p.name = "R";
        const int n = 20 + round * 20;
        for (int i = 0; i < n; i++) {
            zotools::AiNode node;
            node.pos = {coord(rng), coord(rng) * 0.1f, coord(rng)};
            p.nodes.push_back(node);
        }
        // A random forest plus chords; the last five nodes stay apart.
        for (int i = 1; i < n - 5; i++)
            p.cnx.push_back({uint8_t(rng() % i), uint8_t(i)});
        for (int k = 0; k < n / 2; k++) {
            const uint8_t a = uint8_t(rng() % (n - 5)), b = uint8_t(rng() % (n - 5));
            if (a != b)
                p.cnx.push_back({a, b});
        }
        // Joins two of the five nodes left apart. With three lone nodes beside this pair, the
        // comparison also covers pairs that have no way between them.
        p.cnx.push_back({uint8_t(n - 2), uint8_t(n - 1)});
        s.paths = {p};
        AILevelData *l = ReadLevel(s);
        AIPath *q = l->network->paths[0];
        const float inf = AIPATH_UNREACHABLE;
        std::vector<std::vector<float>> d(n, std::vector<float>(n, inf));
        for (int i = 0; i < n; i++)
            d[i][i] = 0.0f;
        for (int c = 0; c < q->num_cnx; c++) {
            const AIPathCnx &x = q->cnx[c];
            d[x.node_a][x.node_b] = std::min(d[x.node_a][x.node_b], x.length3d);
            d[x.node_b][x.node_a] = d[x.node_a][x.node_b];
        }
        // The middle node k must be the outermost loop: each round builds on the finished
        // distances through all lower k. Unreachable legs are kept out of the sums.
        for (int k = 0; k < n; k++)
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++)
                    if (d[i][k] < inf && d[k][j] < inf)
                        d[i][j] = std::min(d[i][j], d[i][k] + d[k][j]);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                const float got = AIPathNodeDistanceToPathNode(q, i, j, 255, 0);
                if (d[i][j] >= inf)
                    EXPECT_EQ(got, inf) << i << "->" << j;
                else
                    EXPECT_NEAR(got, d[i][j], 1e-3f * (1.0f + d[i][j])) << i << "->" << j;
            }
    }
}

TEST_F(AIMove, AnAntinodeBendsTheStepAroundIt) {
    for (uint8_t shape : {AIANTINODE_CIRCLE, AIANTINODE_ELLIPSE, AIANTINODE_RECTANGLE}) {
        SCOPED_TRACE(int(shape));
        Place(level, 0.0f, -6.0f);
        Goal(AIMODE_APPROACH, {9.0f, 0.0f, 8.0f}, &path->cnx[5], 1.0f);
        Update(level);
        AIAntinode &a = AISysDynamicAntinodes[0];
        a = AIAntinode{};
        // The rim is 0.5 plus the creature's radius of 1.0, so the step point goes from x 1.0 to
        // 1.2 - 1.5 = -0.3, behind the body. On this axis the three shapes give the same result.
        a.pos = {1.2f, 0.0f, -6.0f};
        a.radius = a.half_x = a.half_z = 0.5f;
        a.floor_y = -1.0f;
        a.ceil_y = 2.0f;
        a.active = 1;
        a.shape = shape;
        a.flags = AIANTINODE_DYNAMIC | AIANTINODE_ONE_FRAME;
        AIBody *bodies[] = {&body};
        uint32_t push[1] = {};
        AISysCreatureAntinodeInteraction(level, 1, bodies, push);
        // Pushed straight back to the rim grown by the creature's radius.
        EXPECT_NEAR(ai.step_point.x, -0.3f, 1e-3f);
        EXPECT_NEAR(ai.step_point.z, -6.0f, 1e-3f);
        EXPECT_TRUE(body.flags & AIBODY_AVOIDED);
        EXPECT_EQ(AISysDynamicAntinodes[0].active, 0); // lived one frame
        // The dynamic antinodes are a global array, so the slot is emptied for the next shape and
        // for later tests.
        AISysDynamicAntinodes[0] = AIAntinode{};
    }
    // Out of its height range an antinode does nothing.
    Place(level, 0.0f, -6.0f);
    ai.step_point = {1.0f, 0.0f, -6.0f};
    AIAntinode high{};
    high.pos = {1.2f, 3.0f, -6.0f};
    high.radius = 0.5f;
    high.floor_y = 2.0f;
    high.ceil_y = 4.0f;
    high.active = 1;
    AILevelData one{};
    one.antinodes = &high;
    one.num_antinodes = 1;
    AIBody *bodies[] = {&body};
    AISysCreatureAntinodeInteraction(&one, 1, bodies, nullptr);
    EXPECT_EQ(ai.step_point.x, 1.0f);
}

TEST_F(AIMove, TheAvoidanceSideHoldsUnlessStuckAndFlipsOnce) {
    AIAntinode a{};
    a.pos = {1.2f, 0.0f, -6.0f};
    a.radius = 0.5f;
    const float reach = 1.5f;
    // One look-ahead along a circle of radius reach spans AISysLookAhead / reach radians; the
    // factor puts it in the units of the angles below.
    const int32_t limit = int32_t(AISysLookAhead / reach * 10430.378f);
    for (bool memory : {true, false}) {
        SCOPED_TRACE(memory);
        a.flags = memory ? 0 : AIANTINODE_NO_SIDE_MEMORY;
        Place(level, 0.0f, -6.0f);
        const int32_t a1 = int32_t(std::atan2(-1.2f, 0.0f) * 10430.378f);
        // Starts each time from the same step, with o as its offset from the antinode, and returns
        // how far the result is turned from the body's angle a1. What differs between calls is the
        // side flag, the timer and the stuck time.
        auto push = [&] {
            ai.step_point = {1.0f, 0.0f, -5.9f};
            const ZoVec o{-0.2f, 0.0f, 0.1f};
            AISysAvoidCircle(&body, &a, &o, reach);
            return int32_t(std::atan2(ai.step_point.x - a.pos.x, ai.step_point.z - a.pos.z) *
                           10430.378f) -
                   a1;
        };
        EXPECT_NEAR(push(), limit, 2); // the side of the step, limited
        EXPECT_TRUE(ai.move_flags & AIMOVE_AVOID_SIDE);
        EXPECT_EQ(ai.push_timer, memory ? 1.0f : 0.0f);
        if (!memory)
            continue;
        // Stuck for 1.5 with the timer at 0.5, the creature changes side and the timer goes to
        // 2.0. The next call is just as stuck but keeps the side, so it does not swing back and
        // forth.
        body.stuck_time = 1.5f;
        ai.push_timer = 0.5f;           // counted down by the separation step
        EXPECT_NEAR(push(), -limit, 2); // flipped and forced to the new side
        EXPECT_FALSE(ai.move_flags & AIMOVE_AVOID_SIDE);
        EXPECT_EQ(ai.push_timer, 2.0f);
        EXPECT_NEAR(push(), -limit, 2); // holds: the timer is above 1
        EXPECT_EQ(ai.push_timer, 2.0f);
    }
}

TEST_F(AIMove, TooManyAntinodesAreFatal) {
    // 143 active antinodes still fit and 144 do not. No bodies are passed, so the count alone
    // decides.
    for (int count : {143, 144}) {
        lines.clear();
        std::vector<AIAntinode> many(static_cast<size_t>(count));
        for (AIAntinode &a : many)
            a.active = 1;
        AILevelData l{};
        l.antinodes = many.data();
        l.num_antinodes = count;
        const int before = Fatals();
        AISysCreatureAntinodeInteraction(&l, 0, nullptr, nullptr);
        EXPECT_EQ(Fatals() - before, count == 144 ? 1 : 0);
        EXPECT_EQ(Saw("AISysCreatureAntinodeInteraction: expand active_antinodes array"),
                  count == 144);
    }
}

TEST_F(AIMove, TheLevelUpdateClearsTheNodeMarksEveryFrame) {
    // The body stands on SW, node 0, which sets bit 0 of occupied[0]. refreshed is filled by hand
    // so that its clearing shows.
    Place(level, -6.0f, -6.0f);
    Update(level);
    EXPECT_TRUE(path->occupied[0] & 1u);
    path->refreshed[0] = 0xff;
    AIBody player{};
    AISysLevelUpdate(level, &player, nullptr);
    EXPECT_EQ(level->player_body, &player);
    EXPECT_EQ(path->occupied[0], 0u);
    EXPECT_EQ(path->refreshed[0], 0u);
    // A group in use without members is marked AIGROUP_EMPTY by the next level update.
    level->groups[2].flags = AIGROUP_IN_USE;
    AISysLevelUpdate(level, &player, nullptr);
    EXPECT_TRUE(level->groups[2].flags & AIGROUP_EMPTY);
}

TEST_F(AIMove, TheAIResetEmptiesTheDynamicAntinodes) {
    AISysDynamicAntinodes[3].active = 1;
    AISysDynamicAntinodes[3].flags = AIANTINODE_DYNAMIC;
    fwtest::ResetFramework();
    EXPECT_EQ(AISysDynamicAntinodes[3].active, 0);
    EXPECT_EQ(AISysDynamicAntinodes[3].flags, 0);
}

TEST_F(AIMove, AConnectionIsFoundByItsNodeNames) {
    int end = -1;
    // Names match without regard to case and in either order. Connection 5 runs from E to FarE, so
    // naming FarE first gives end 1. SW and NE lie across the loop with no connection between
    // them.
    EXPECT_EQ(AISysFindPathConnection(level, nullptr, "fare", "E", &end), &path->cnx[5]);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(AISysFindPathConnection(level, nullptr, "SW", "NE", &end), nullptr);
    EXPECT_EQ(AISysFindPathConnection(level, nullptr, "SW", "SW", &end), nullptr);
}

} // namespace
} // namespace aitest
