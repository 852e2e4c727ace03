// Movement goals, paths and lookups, separation, formation groups and the
// AI debug drawing, on the test level.
#include <cmath>
#include <cstring>
#include <map>

#include "ai_fixture.h"
#include "ai_world.h"
#include "aifile.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "pakfile.h"
#include "zorndr2d.h"
#include "tests/gameapi/framework_fixture.h"

namespace aitest {
namespace {

// The mode shares `move_flags` with flags such as AIMOVE_FORMATION_SLOT, so it has to be masked
// out before it is compared.
int Mode(const AICreature &ai) {
    return static_cast<int>(ai.move_flags & AIMOVE_MODE_MASK);
}

// A formation group of the creature (member 0, the leader) and the player's
// record (member 1) on one slot on the connection B - C.
struct Formation : AIWorld {
    AIGroup *g = nullptr;
    // The base class has already built the level when this runs. The group, its slot and the
    // records point at members of this same object, so a Formation must not be copied.
    Formation() {
        // The 1.5 is the spacing between neighbouring ranks, from which the side offsets in the
        // rank test follow.
        g = AISysGroupAlloc(&level, 2, 1.5f, 2.0f, 4.0f);
        g->flags |= AIGROUP_FORMATION;
        g->leader = &self;
        g->num_slots = 1;
        g->num_members = 2;
        g->members[0] = &self;
        g->members[1] = &player;
        g->turn_rate = 4096;
        g->half_width = 0.5f;
        AIGroupSlot &s = g->slots[0];
        s.path_pos.path = &path;
        s.path_pos.cnx = &cnx[1];
        // Half a unit short of C, which lies at z = 10, so that a wandering slot meets the end of
        // the connection straight away.
        s.pos = {10, 0, 9.5f};
        s.slot_members = 3;
        ai.group = playerAI.group = g;
        // Has to agree with the player's place in `members`.
        playerAI.group_member = 1;
    }
};

// Without a group the arguments are kept as given: the position, the locator's place on the path,
// the ranges, and the idle mode, which a formation would change.
TEST(AISysSetMoveGoal, StoresTheGoalOutsideAFormation) {
    AIWorld w;
    const ZoVec at = {1, 2, 3};
    AISysSetMoveGoal(&w.ai, &at, &w.locators[0].path_pos, AIMODE_IDLE, 0.5f, 2.0f);
    EXPECT_EQ(Mode(w.ai), AIMODE_IDLE);
    EXPECT_EQ(w.ai.goal_target_pos.z, 3.0f);
    EXPECT_EQ(w.ai.goal_target.cnx, &w.cnx[0]);
    EXPECT_EQ(w.ai.goal_range_b, 2.0f);
}

// The offered goal of (50, 0, 50) must not reach the player's record. Its target comes from the
// slot instead, while the mode is still stored.
TEST(AISysSetMoveGoal, AFormationMemberOnlyRenewsItsPlace) {
    Formation f;
    const ZoVec at = {50, 0, 50};
    AISysSetMoveGoal(&f.playerAI, &at, nullptr, AIMODE_APPROACH, 0.0f, 0.0f);
    EXPECT_NE(f.playerAI.goal_target_pos.x, 50.0f);
    EXPECT_TRUE(f.playerAI.move_flags & AIMOVE_FORMATION_SLOT);
    EXPECT_EQ(Mode(f.playerAI), AIMODE_APPROACH);
    // mode 5 is stored as 1 and leaves the slots alone
    const ZoVec slot = f.g->slots[0].pos;
    AISysSetMoveGoal(&f.ai, &at, nullptr, AIMODE_IDLE, 0.0f, 0.0f);
    EXPECT_EQ(Mode(f.ai), AIMODE_APPROACH);
    EXPECT_EQ(f.ai.goal_target_pos.x, 50.0f);
    // The idle call took x = 50 as the leader's own goal, so the slot's position has to be the
    // same byte for byte.
    EXPECT_EQ(std::memcmp(&slot, &f.g->slots[0].pos, sizeof slot), 0);
}

TEST(AISysFormationGoal, RanksAlternateSidesOfTheSlot) {
    Formation f;
    // With the slot at the origin, a member's goal x is its sideways offset itself.
    f.g->slots[0].pos = {0, 0, 0};
    std::map<int, float> side;
    // Odd ranks go to the negative side and even ones to the positive, (rank + 1) / 2 spacings out
    // in whole numbers: rank 1 gives -1.5, rank 3 gives 2 * 1.5 = 3 on the negative side, and rank
    // 4 the same on the positive.
    for (int rank : {0, 1, 2, 3, 4}) {
        f.playerAI.group_rank = static_cast<uint8_t>(rank);
        AISysFormationGoal(&f.playerAI);
        side[rank] = f.playerAI.goal_target_pos.x;
    }
    EXPECT_FLOAT_EQ(side[0], 0.0f);
    EXPECT_FLOAT_EQ(side[1], -1.5f);
    EXPECT_FLOAT_EQ(side[3], -3.0f); // rank 3: two spacings to the negative side
    EXPECT_FLOAT_EQ(side[4], 3.0f);
    ASSERT_NE(f.playerAI.face_target, nullptr);
    // The member faces a point 100 units ahead of the slot in the direction B to C, not the slot
    // itself.
    EXPECT_FLOAT_EQ(f.playerAI.face_target->z, 100.0f);
    // The record still has rank 4 from the loop. Reversing the group mirrors the sides, so its +3
    // becomes -3.
    f.g->flags |= AIGROUP_REVERSED;
    AISysFormationGoal(&f.playerAI);
    EXPECT_FLOAT_EQ(f.playerAI.goal_target_pos.x, -3.0f);
    // Only slot 0 is in use, so the call must leave the record alone. The 9 is a marker that would
    // be overwritten otherwise.
    f.playerAI.group_slot = 1; // past the slots in use
    f.playerAI.goal_target_pos.x = 9.0f;
    AISysFormationGoal(&f.playerAI);
    EXPECT_EQ(f.playerAI.goal_target_pos.x, 9.0f);
}

// The leader's move goal in wander mode is what drives the slot here, and it needs no target. The
// slot is half a unit from C, where no other connection goes on, so the group turns round.
TEST(AISysGroupWanderSlot, ADeadEndTurnsTheGroupAndTheOtherEndLeads) {
    Formation f;
    f.player.flags = (1ull << 32) | (1ull << 44);
    AISysSetMoveGoal(&f.ai, nullptr, nullptr, AIMODE_WANDER, 0.0f, 0.0f);
    const AIGroupSlot &s = f.g->slots[0];
    EXPECT_TRUE(f.g->flags & AIGROUP_REVERSED);
    EXPECT_EQ(s.path_pos.reverse, 1);
    // Half of a 65536 turn: the slot now looks back from C to B.
    EXPECT_EQ(s.yaw, 32768);
    // After the turn the member at the other end is in front, so leadership passes from the
    // creature to the player.
    EXPECT_EQ(f.g->leader, &f.player);
}

TEST(AISysGroupWanderSlot, ASlotMovesOnByTheLeadersDistance) {
    Formation f;
    f.g->slots[0].pos = {10, 0, 2};
    f.g->slots[0].path_pos.along = 0.2f;
    f.cnx[1].flags_ba = 1; // no way back at C: it never turns there
    // A fixed step makes the sums exact: z goes from 2 to 3, and on a connection 10 long that is a
    // tenth of the way, so `along` goes from 0.2 to 0.3.
    AISysSetMoveDistanceHook([](AIBody *) { return 1.0f; });
    EXPECT_EQ(AISysGroupWanderSlot(f.g, &f.g->slots[0], nullptr, &f.self), 0);
    EXPECT_FLOAT_EQ(f.g->slots[0].pos.z, 3.0f);
    EXPECT_FLOAT_EQ(f.g->slots[0].path_pos.along, 0.3f);
    fwtest::ResetFramework();
}

// A group for no members and a group without a level are both refused, and neither attempt may use
// up a group: the loop below still expects to start at index 0.
TEST(AISysGroupAlloc, TakesFreeGroupsUntilAllSixteenAreUsed) {
    AIWorld w;
    EXPECT_EQ(AISysGroupAlloc(&w.level, 0, 1, 1, 1), nullptr);
    EXPECT_EQ(AISysGroupAlloc(nullptr, 2, 1, 1, 1), nullptr);
    for (int i = 0; i < AINUM_GROUPS; i++) {
        AIGroup *g = AISysGroupAlloc(&w.level, 2, 1.5f, 2.0f, 3.0f);
        ASSERT_EQ(g, &w.level.groups[i]);
        EXPECT_EQ(g->flags, AIGROUP_IN_USE);
        EXPECT_EQ(g->spacing, 1.5f);
    }
    EXPECT_EQ(AISysGroupAlloc(&w.level, 2, 1, 1, 1), nullptr);
    // Clearing a group in the middle frees just that one, and the next request finds it again.
    AISysGroupClear(&w.level.groups[3]);
    EXPECT_EQ(AISysGroupAlloc(&w.level, 2, 1, 1, 1), &w.level.groups[3]);
    AISysGroupClear(nullptr);
}

// A route is usable when its mask shares a bit with the creature's `type_bits`. Bit 5 matches
// route 0 and the everyone mask of route 1 but not route 2, so `route_mask` is 1 | 2 = 3.
TEST(AISysSetPath, ANewPathResetsThePlaceAndChoosesUsableRoutes) {
    AIWorld w;
    AIRoute routes[3]{};
    routes[0].user_mask = 1ull << 5;
    routes[1].user_mask = ~0ull; // everyone
    routes[2].user_mask = 1ull << 6;
    AIPath other{};
    other.num_routes = 3;
    other.routes = routes;
    w.ai.type_bits = 1ull << 5;
    w.ai.node_index = 2;
    // Has to come before the change of path: it shows that setting the current path again does not
    // lose the creature's connection.
    AISysSetPath(&w.ai, &w.path); // the same path: kept
    EXPECT_EQ(w.ai.path_pos.cnx, &w.cnx[0]);
    AISysSetPath(&w.ai, &other);
    EXPECT_EQ(w.ai.path_pos.path, &other);
    EXPECT_EQ(w.ai.path_pos.cnx, nullptr);
    // The old node and route numbers would mean nothing on the new path, so they go to -1 and 255.
    EXPECT_EQ(w.ai.node_index, -1);
    EXPECT_EQ(w.ai.route, 255);
    EXPECT_EQ(w.ai.route_mask, 3);
}

TEST(AISysLookups, FindByNameWithoutRegardToCase) {
    AIWorld w;
    EXPECT_EQ(AISysFindLocator(&w.level, "door_2"), &w.locators[1]);
    // The whole name has to match. "Door_" is only the start of "Door_2" and finds nothing.
    EXPECT_EQ(AISysFindLocator(&w.level, "Door_"), nullptr);
    EXPECT_EQ(AISysFindArea(&w.level, "YARD"), &w.areas[0]);
    EXPECT_EQ(AISysFindPath(&w.level, "main"), &w.path);
    // Without a path the lookup still finds the node through the level.
    EXPECT_EQ(AISysFindPathNode(&w.level, nullptr, "c"), &w.nodes[2]);
    // A node may have no name, and the search has to pass over it without reading it.
    w.nodes[0].name = nullptr;
    EXPECT_EQ(AISysFindPathNode(&w.level, &w.path, "A"), nullptr);
    EXPECT_EQ(AISysFindLocator(nullptr, "Door"), nullptr);
    EXPECT_EQ(AISysFindArea(&w.level, nullptr), nullptr);
    // a full name of sixteen characters keeps no terminator
    std::memcpy(w.locators[2].name, "ABCDEFGHIJKLMNOP", 16);
    EXPECT_EQ(AISysFindLocator(&w.level, "abcdefghijklmnop"), &w.locators[2]);
    // Seventeen characters must not match on the strength of the first sixteen that the field can
    // hold.
    EXPECT_EQ(AISysFindLocator(&w.level, "ABCDEFGHIJKLMNOPQ"), nullptr);
}

// The result says whether the current path changed, not whether the name was found. A null name
// stands for the first path.
TEST(AISysSetCurrentPath, ChangesOnlyToAnotherPath) {
    AIWorld w;
    AIPath second{};
    std::memcpy(second.name, "Side", 5);
    AIPath *paths[2] = {&w.path, &second};
    w.net.paths = paths;
    w.net.num_paths = 2;
    EXPECT_EQ(AISysSetCurrentPath(&w.level, nullptr), 0); // the first is current
    EXPECT_EQ(AISysSetCurrentPath(&w.level, "SIDE"), 1);
    EXPECT_EQ(w.net.current_path, &second);
    EXPECT_EQ(AISysSetCurrentPath(&w.level, "Nowhere"), 0);
    // Gives 1 only because Side was still current, which also shows that the unknown name before
    // it changed nothing.
    EXPECT_EQ(AISysSetCurrentPath(&w.level, nullptr), 1);
    EXPECT_EQ(w.net.current_path, &w.path);
}

// Two bodies whose steps lie 0.6 apart with radii 0.5 each.
struct Pair : AIWorld {
    // The order matters: AISysSeparate gets this array with a count, and by default the foe in
    // third place is left out.
    AIBody *bodies[3] = {&self, &player, &foe};
    uint32_t flags[3] = {};
    Pair() {
        // Sets the bodies 100 apart by index, which keeps the foe out of reach, and gives them the
        // same height from 0 to 2 so that they overlap vertically. The creature and the player are
        // then moved together below.
        for (AIBody *b : bodies) {
            b->extent_low = {0, 0, 0};
            b->extent_high = {0, 2, 0};
            b->ai->step_point = {100.0f * b->index, 0, 0};
        }
        ai.step_point = {0, 0, 0};
        playerAI.step_point = {0.6f, 0, 0};
    }
    // The last argument is the time step, 0.5, by which the push timers run down.
    void Separate(int n = 2) { AISysSeparate(&level, n, bodies, flags, 0.5f); }
};

// The lower uid gives way. The radii add up to 1, so the creature moves from 0 to 0.6 - 1 = -0.4,
// the player stays, and `pushed_by` records the uid of the stronger body.
TEST(AISysSeparate, TheWeakerOfTwoOverlappingBodiesIsPushedOut) {
    Pair p; // uid 1 and 2
    p.Separate();
    EXPECT_FLOAT_EQ(p.ai.step_point.x, -0.4f);
    EXPECT_FLOAT_EQ(p.playerAI.step_point.x, 0.6f);
    EXPECT_EQ(p.self.pushed_by, 2);
}

// Three reasons not to push, each in a fresh pair: equal uids, the weaker body being immovable,
// and heights that do not meet (3 to 4 against 0 to 2).
TEST(AISysSeparate, EqualOrImmovableBodiesStand) {
    Pair p;
    p.player.uid = 1;
    p.Separate();
    EXPECT_EQ(p.ai.step_point.x, 0.0f);
    Pair q;
    q.self.flags |= AIBODY_IMMOVABLE;
    q.Separate();
    EXPECT_EQ(q.ai.step_point.x, 0.0f);
    Pair r;
    r.self.extent_low.y = 3; // above the other
    r.self.extent_high.y = 4;
    r.Separate();
    EXPECT_EQ(r.ai.step_point.x, 0.0f);
}

TEST(AISysSeparate, APushedBodyIsNotPushedAgainByAWeakerOne) {
    Pair p;
    p.foe.uid = 9;
    p.foeAI.step_point = {-0.5f, 0, 0};
    AIBody *order[3] = {&p.foe, &p.player, &p.self};
    p.bodies[0] = order[0], p.bodies[1] = order[1], p.bodies[2] = order[2];
    p.Separate(3);
    EXPECT_EQ(p.self.pushed_by, 9);
    EXPECT_FLOAT_EQ(p.ai.step_point.x, 0.5f); // out of the foe's reach only
}

// With no distance between the bodies there is no direction to push in, and dividing by it would
// give NaN. The push then goes along +x by the full sum of the radii, 1.
TEST(AISysSeparate, BodiesOnOnePointArePushedApartAlongX) {
    Pair p;
    p.playerAI.step_point = {0, 0, 0};
    p.Separate();
    EXPECT_FLOAT_EQ(p.ai.step_point.x, 1.0f);
    EXPECT_FALSE(std::isnan(p.ai.step_point.z));
}

// The creature's timer runs from 2 to 1.5. The player's 0.2 would not last the step by itself; it
// ends at 1.5 too because the pair shares the longer time, together with the creature's avoiding
// side.
TEST(AISysSeparate, TimersRunDownAndSidesAreShared) {
    Pair p;
    p.ai.push_timer = 2.0f;
    p.ai.move_flags = AIMOVE_AVOID_SIDE;
    p.playerAI.push_timer = 0.2f;
    p.player.flags = 1; // the other side
    p.Separate();
    EXPECT_FLOAT_EQ(p.ai.push_timer, 1.5f);
    EXPECT_FLOAT_EQ(p.playerAI.push_timer, 1.5f);
    EXPECT_TRUE(p.playerAI.move_flags & AIMOVE_AVOID_SIDE);
    EXPECT_TRUE(p.ai.move_flags & AIMOVE_PUSH_SIDE);
    EXPECT_TRUE(p.playerAI.move_flags & AIMOVE_PUSH_SIDE);
}

class AIEditorModulesTest : public AIScriptTest {};

// Registering returns the module's index until the table is full. After that it gives -1 and one
// fatal message, and control comes back to the test.
TEST_F(AIEditorModulesTest, TheNinthModuleIsFatal) {
    for (int i = 0; i < MAXAIEDITORMODULES; i++)
        EXPECT_EQ(aieditor_Register("AIEDITOR_PATHS_AND_A_VERY_LONG_NAME", nullptr, nullptr,
                                    nullptr, nullptr),
                  i);
    // The name is cut to its 32 bytes with no terminator left, so it has to be compared by length
    // and not as a string.
    EXPECT_EQ(std::memcmp(AIEditorModules.modules[0].name, "AIEDITOR_PATHS_AND_A_VERY_LONG_N", 32),
              0);
    EXPECT_EQ(aieditor_Register("X", nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Fatals(), 1);
    EXPECT_TRUE(Saw("aieditor_Register:Too many modules registered. Increase MAXAIEDITORMODULES."));
    fwtest::ResetFramework();
    EXPECT_EQ(AIEditorModules.num_modules, 0);
}

// The debug lines queued since the start, by colour.
std::map<uint32_t, int> LinesByColour() {
    // Counts the whole queue from index 0, not from a mark, so lines of the same colours left by
    // earlier drawing would be counted too.
    std::map<uint32_t, int> n;
    for (int i = 0; i < ZoRndrDebugLineCount(); i++)
        n[ZoRndrDebugLineAt(i)->colour]++;
    return n;
}

// Each segment gives a bottom chord, a top chord and an upright, so four segments make 4 * 3 = 12
// lines.
TEST(AISysDrawCylinder, FourSegmentsDrawASquarePrism) {
    const int before = ZoRndrDebugLineCount();
    const ZoVec c = {0, 0, 0};
    // The drawing takes its sines from the tables that this fills, so it has to run first.
    ZoTrigInit();
    AISysDrawCylinder(&c, 0xff00ff00u, 0, 4, 2.0f, 1.0f, 3.0f);
    ASSERT_EQ(ZoRndrDebugLineCount() - before, 12);
    const ZoRndrDebugLine *l = ZoRndrDebugLineAt(before); // bottom chord, 0 to a quarter turn
    // Angle 0 points along +z and a quarter turn along +x, so the first chord goes from (0, 2) to
    // (2, 0) at radius 2.
    EXPECT_NEAR(l->x1, 0.0f, 1e-5f);
    EXPECT_NEAR(l->z1, 2.0f, 1e-5f);
    EXPECT_NEAR(l->x2, 2.0f, 1e-5f);
    EXPECT_NEAR(l->z2, 0.0f, 1e-5f);
    EXPECT_EQ(l->y1, 1.0f);
    // Zero or negative segment counts must draw nothing, so the total stays at 12.
    AISysDrawCircle(&c, 0, 0, 0, 1.0f);
    AISysDrawRotatedCylinder(&c, 0, 0, 0, -1, 1.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(ZoRndrDebugLineCount() - before, 12);
}

TEST(AISysDrawPath, TheCreaturesConnectionIsPickedOut) {
    AIWorld w;
    ZoTrigInit();
    const int before = ZoRndrDebugLineCount();
    AISysDrawPath(&w.level, &w.path, 0x50505050u, 0, &w.ai);
    // `at` throws for a colour that was never drawn, so a missing colour fails the test instead of
    // reading as 0.
    const auto n = LinesByColour();
    ASSERT_GT(ZoRndrDebugLineCount(), before);
    // cross: 3 white lines; A and B markers (8 each) and cnx 0 outlines (2 x 2) in the
    // creature's colour, twice; C's marker and cnx 1's outlines in the path's colour.
    EXPECT_EQ(n.at(0xffffffffu), 3);
    EXPECT_EQ(n.at(0xff0000ffu), 16 + 4 + 4);
    EXPECT_EQ(n.at(0x50505050u), 8 + 4);
}

// The circles have radius 1 at x = 0 and radius 2 at x = 10, so the squared distances of a line's
// ends from their centres must be 1 and 4. Unless solid is asked for, there is one pair of lines
// at a single height.
TEST(AISysDrawConnection, UnequalRadiiGiveTheOuterTangents) {
    AIWorld w;
    ZoTrigInit();
    w.nodes[1].radius = 2.0f;
    const int before = ZoRndrDebugLineCount();
    AISysDrawConnection(&w.nodes[0], &w.nodes[1], 1, 0);
    ASSERT_EQ(ZoRndrDebugLineCount() - before, 2);
    for (int i = 0; i < 2; i++) {
        const ZoRndrDebugLine *l = ZoRndrDebugLineAt(before + i);
        // each end on its own circle
        EXPECT_NEAR(l->x1 * l->x1 + l->z1 * l->z1, 1.0f, 1e-3f);
        EXPECT_NEAR((l->x2 - 10) * (l->x2 - 10) + l->z2 * l->z2, 4.0f, 1e-3f);
        EXPECT_FLOAT_EQ(l->y1, 0.25f);
    }
    w.nodes[1].pos = w.nodes[0].pos; // one circle in the other: no tangents
    AISysDrawConnection(&w.nodes[0], &w.nodes[1], 1, 0);
    EXPECT_EQ(ZoRndrDebugLineCount() - before, 2);
    // Equal radii still draw, even on one point. Solid doubles the pair into two lines at the
    // floor and two at the ceiling, which takes the count from 2 to 6.
    w.nodes[1].radius = 1.0f;
    AISysDrawConnection(&w.nodes[0], &w.nodes[1], 1, 1); // solid: floor and ceiling
    EXPECT_EQ(ZoRndrDebugLineCount() - before, 6);
    EXPECT_EQ(ZoRndrDebugLineAt(before + 2)->y1, -1.0f);
    EXPECT_EQ(ZoRndrDebugLineAt(before + 3)->y1, 2.0f);
}

// The flag is global, so it has to be cleared again at the end, or later tests would draw paths as
// well.
TEST(AISysDrawPaths, DrawsOnlyWhenAPathFlagIsSet) {
    AIWorld w;
    const int before = ZoRndrDebugLineCount();
    AISysDrawPaths(&w.level, nullptr);
    EXPECT_EQ(ZoRndrDebugLineCount(), before);
    AISysPathDebug.levelPath = 1;
    AISysDrawPaths(&w.level, nullptr);
    EXPECT_GT(ZoRndrDebugLineCount(), before);
    EXPECT_EQ(ZoRndrDebugLineAt(before)->colour, 0x50505050u);
    fwtest::ResetFramework();
    EXPECT_EQ(AISysPathDebug.levelPath, 0);
}

} // namespace
} // namespace aitest

namespace aitest {
namespace {

class AISysLoadLevelTest : public AIScriptTest {};

TEST_F(AISysLoadLevelTest, WithoutAPackTheLevelIsReadFromItsFolder) {
    // The loader moves `cursor` forward past what it allocates, so the old start is kept for
    // comparison.
    uint8_t *const start = cursor;
    AILevelData *level = AISysLoadLevel(&cursor, end, 4096, nullptr, "nowhere", "sub", "level");
    ASSERT_NE(level, nullptr);
    EXPECT_GE(reinterpret_cast<uint8_t *>(level), start);
    EXPECT_GT(cursor, reinterpret_cast<uint8_t *>(level));
    // A missing level file is not an error: the caller gets a level with no network and no fatal
    // message.
    EXPECT_EQ(level->network, nullptr); // no file
    EXPECT_EQ(Fatals(), 0);
}

// Writes a real pack holding one area to the host folder and loads it back through the normal
// call.
TEST_F(AISysLoadLevelTest, TheLevelsPackIsLoadedAtThePoolsTopAndRead) {
    zotools::AiLevel file;
    file.areas.push_back({});
    file.areas[0].name = "Yard";
    const std::vector<uint8_t> ai2 = zotools::AiLevelFile(file);
    const std::vector<uint8_t> pak = zotools::WritePak(2, {{"base.ai2", ai2}});
    std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/L/S");
    zotest::WriteHostFile("LEVELS/L/S/AI.PAK", std::string(pak.begin(), pak.end()));
    AILevelData *level = AISysLoadLevel(&cursor, end, 4096, nullptr, "L", "S", "base");
    // Removed before the checks, because a failing ASSERT leaves the test at once and would leave
    // the folder behind.
    std::filesystem::remove_all(zotest::HostRoot() + "/LEVELS");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->num_areas, 1);
    EXPECT_NE(AISysFindArea(level, "yard"), nullptr);
    // The pack occupies the top of the pool while it is read, so level data growing up from
    // `cursor` must end before it.
    EXPECT_LT(cursor, end - pak.size()); // the data stays below the pack
}

class AIEditorCnxTypesTest : public AIScriptTest {};

TEST_F(AIEditorCnxTypesTest, TypesRegisterOnceEachAndBadOnesAreFatal) {
    aieditor_RegisterPathCnxType("Permanent Block", AICNX_PERMANENT_BLOCK, nullptr, 0);
    aieditor_RegisterPathCnxType("Temporary Block", AICNX_TEMPORARY_BLOCK, nullptr, 0);
    EXPECT_EQ(AIEditorCnxTypes.count, 2);
    // Sharing a single bit with a registered type is enough to be refused; the flags need not be
    // equal.
    aieditor_RegisterPathCnxType("Again", AICNX_PERMANENT_BLOCK | 1, nullptr, 0);
    EXPECT_TRUE(Saw("Problem calling aieditor_RegisterPathCnxType, flag already used registered."));
    // A null name, empty flags and a name of 64 characters are refused in turn. With the overlap
    // above that makes four fatal messages, and the count stays at 2.
    aieditor_RegisterPathCnxType(nullptr, 4, nullptr, 0);
    aieditor_RegisterPathCnxType("None", 0, nullptr, 0);
    aieditor_RegisterPathCnxType(std::string(64, 'x').c_str(), 8, nullptr, 0);
    EXPECT_EQ(Fatals(), 4);
    EXPECT_EQ(AIEditorCnxTypes.count, 2);
    fwtest::ResetFramework();
    EXPECT_EQ(AIEditorCnxTypes.count, 0);
}

// With both block flags set the marker has 4 lines, as for the permanent block alone, so that one
// wins over the temporary block's 5.
TEST_F(AIEditorCnxTypesTest, TheBuiltInMarkerShowsBlocksAndObstacles) {
    ZoTrigInit();
    const ZoVec a = {0, 0, 0}, b = {10, 0, 0};
    const struct {
        uint32_t flags;
        int lines;
    } cases[] = {
        {0, 0},
        {1, 3}, // the line and the arrow head
        {AICNX_PERMANENT_BLOCK, 4},
        {AICNX_TEMPORARY_BLOCK, 5},
        {AICNX_TEMPORARY_BLOCK | AICNX_PERMANENT_BLOCK, 4},
        {AICNX_LINK_OBSTACLE, 6},
    };
    for (const auto &c : cases) {
        const int before = ZoRndrDebugLineCount();
        aieditor_DrawPathCnxType(&a, &b, c.flags, 0x80402010u, 1.0f);
        EXPECT_EQ(ZoRndrDebugLineCount() - before, c.lines) << std::hex << c.flags;
    }
    // Static so that the callback can count without a capture, and set to 0 separately so that a
    // repeated run starts afresh.
    static int drawn;
    drawn = 0;
    aieditor_RegisterPathCnxType(
        "Jump", 1, [](const ZoVec *, const ZoVec *, uint32_t, uint32_t, float) { drawn++; }, 0);
    const int before = ZoRndrDebugLineCount();
    // A registered type takes over the drawing entirely: its callback runs once, and the built-in
    // marker adds no lines even though the permanent block flag is set as well.
    aieditor_DrawPathCnxType(&a, &b, 1 | AICNX_PERMANENT_BLOCK, 0, 1.0f);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(ZoRndrDebugLineCount(), before);
}

} // namespace
} // namespace aitest
