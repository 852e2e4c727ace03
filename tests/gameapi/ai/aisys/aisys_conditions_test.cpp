// The engine's conditions against the test level's bodies: one case a row
// (or a few where a fallback or a missing object matters).
#include <cfloat>
#include <cmath>
#include <set>
#include <string>

#include "ai_world.h"
#include "tests/gameapi/framework_fixture.h"

namespace aitest {
namespace {

using Setup = void (*)(AIWorld &);

// One row is one test. `arg` goes as text to both the row's parser and its evaluator and may be
// null, `setup` changes a freshly built world, and an `expected` of kFar asks for an exact match
// instead of a near one.
struct ConditionCase {
    const char *name;
    const char *arg;
    Setup setup;
    float expected;
};

// The answer of the range conditions when there is nothing to measure to, such as OpponentRange
// without an opponent. It is not shared by every condition: LocatorRangeY and OriginRange fall
// back to 0, YawToOpponent to -180.
constexpr float kFar = FLT_MAX;

void None(AIWorld &) {}
// Sets the creature's opponent only. The same body becomes a player only through `player_body2`,
// which is why some rows set both.
void Foe(AIWorld &w) {
    w.ai.opponent = &w.foe;
}
// Due +x of the creature and level with it, so the yaw is 90 degrees and OpponentBelow stays 0.
void FoeEast(AIWorld &w) {
    Foe(w);
    w.foe.position = {8, 0, 0};
}
// Makes Spawn the current locator, which LocatorRange also falls back to when the name it is given
// is not found.
void AtSpawn(AIWorld &w) {
    w.ai.locator = &w.locators[2];
}
void Placed(AIWorld &w) {
    w.ai.placed_index = 0;
}
// `occupants` has one bit per body index: bits 1 and 2 put the creature and the player inside, and
// an index of 200 cannot be in the mask. `occupancy` is a separate mask of sides, where 4 answers
// the Baddy condition and 2 the Goody one.
void InYard(AIWorld &w) {
    w.areas[0].occupants = (1ull << 1) | (1ull << 2);
    w.areas[0].occupancy = 4;
}
// Replaces the occupants instead of adding to them, so only the foe, bit 3, is left in the area.
void FoeIsPlayer2(AIWorld &w) {
    w.level.player_body2 = &w.foe;
    w.areas[0].occupants = 1ull << 3;
}

// The setups are plain function pointers, so the lambdas here cannot capture. Expected values
// follow from the level's geometry: the foe is 3 from Door in XZ and 3 in Y, hence sqrt(9 + 9) =
// sqrt(18) in full. A yaw of 16384 is a quarter of 65536, so a creature turned that far towards a
// foe at 90 degrees reads 0.
const ConditionCase kCases[] = {
    {"AlwaysTrue", nullptr, None, 1.0f},
    {"AlwaysTrue", "0", None, 0.0f},
    {"Timer", nullptr, [](AIWorld &w) { w.ai.inst.timer = 2.5f; }, 2.5f},
    {"Param", "4", None, 4.0f},
    {"InterruptID", nullptr, [](AIWorld &w) { w.ai.inst.interruptId = 3; }, 3.0f},
    {"LocatorRange", "Door", None, 5.0f},
    {"LocatorRange", "Gate", None, kFar},    // no such locator, no current one
    {"LocatorRange", "Gate", AtSpawn, 5.0f}, // the current locator instead
    {"LocatorRangeXZ", "Door_2", [](AIWorld &w) { w.ai.position.y = 9; }, 5.0f},
    {"LocatorRangeY", "Door", [](AIWorld &w) { w.self.position.y = 2; }, 2.0f},
    {"LocatorRangeY", "Gate", None, 0.0f},
    {"GotLocator", nullptr, AtSpawn, 1.0f},
    {"GotLocator", nullptr, None, 0.0f},
    {"CurrentLocatorIs", "Spawn", AtSpawn, 1.0f},
    {"CurrentLocatorIs", "Gate", AtSpawn, 0.0f},
    {"OpponentToLocator", "Door", Foe, std::sqrt(18.0f)},
    {"OpponentToLocator", "Door", None, kFar},
    {"OpponentToLocatorXZ", "Door", Foe, 3.0f},
    {"OpponentToLocatorY", "Door", Foe, 3.0f},
    {"OpponentToLocatorY", "Gate", Foe, kFar},
    {"PlayerToLocator", "Spawn", None, std::sqrt(20.0f)},
    {"NearestPlayerToLocator", "Spawn", [](AIWorld &w) { w.level.player_body2 = &w.foe; },
     std::sqrt(20.0f)},
    {"NearestPlayerToLocator", "Door", [](AIWorld &w) { w.level.player_body2 = &w.foe; },
     std::sqrt(10.0f)},
    {"PlayerRange", nullptr, None, 5.0f},
    {"PlayerRange", nullptr, [](AIWorld &w) { w.level.player_body = nullptr; }, kFar},
    {"NearestPlayerRange", nullptr, [](AIWorld &w) { w.level.player_body2 = &w.foe; }, 5.0f},
    {"NearestPlayerXZRange", nullptr, [](AIWorld &w) { w.player.position.y = 50; }, 5.0f},
    {"OriginRange", nullptr, None, 0.0f}, // not placed
    {"OriginRange", nullptr, Placed, 6.0f},
    {"OriginRange", nullptr, [](AIWorld &w) { w.ai.placed_index = 7; }, 0.0f}, // past the count
    {"OpponentToOrigin", nullptr, [](AIWorld &w) { Foe(w), Placed(w); }, std::sqrt(205.0f)},
    {"PlayerToOrigin", nullptr, Placed, std::sqrt(109.0f)},
    {"PlayerToOrigin", nullptr, None, kFar},
    {"GotOpponent", nullptr, Foe, 1.0f},
    {"OpponentIsAThreat", nullptr, [](AIWorld &w) { Foe(w), w.ai.move_flags = 1ull << 11; }, 1.0f},
    {"OpponentIsAThreat", nullptr, [](AIWorld &w) { w.ai.move_flags = 1ull << 11; }, 0.0f},
    {"OpponentOnSamePath", nullptr, [](AIWorld &w) { Foe(w), w.foeAI.path_pos.path = &w.path; },
     1.0f},
    {"OpponentOnSamePath", nullptr, Foe, 0.0f},
    {"OpponentRange", nullptr, [](AIWorld &w) { Foe(w), w.ai.opponent_range = 7; }, 7.0f},
    {"OpponentRange", nullptr, None, kFar},
    {"NearestOpponentRange", nullptr,
     [](AIWorld &w) { w.ai.nearest_opponent = &w.foe, w.ai.nearest_opponent_range = 4; }, 4.0f},
    {"YawToOpponent", nullptr, FoeEast, 90.0f},
    {"YawToOpponent", nullptr, [](AIWorld &w) { FoeEast(w), w.self.yaw = 16384; }, 0.0f},
    {"YawToOpponent", nullptr, None, -180.0f},
    {"OpponentBelow", nullptr, FoeEast, 0.0f},
    {"OpponentBelow", nullptr, [](AIWorld &w) { Foe(w), w.foe.position.y = -1; }, 1.0f},
    {"InTriggerArea", "Yard", InYard, 1.0f},
    {"InTriggerArea", "Gate", InYard, 0.0f}, // no area named, none current
    {"InTriggerArea", "Gate", [](AIWorld &w) { InYard(w), w.ai.area = &w.areas[0]; }, 1.0f},
    {"InTriggerArea", "Yard", [](AIWorld &w) { InYard(w), w.self.index = 200; }, 0.0f},
    {"GotTriggerArea", nullptr, [](AIWorld &w) { w.ai.area = &w.areas[0]; }, 1.0f},
    {"PlayerInTriggerArea", "Yard", InYard, 1.0f},
    {"Player2InTriggerArea", "Yard", FoeIsPlayer2, 1.0f},
    {"Player2InTriggerArea", "Yard", InYard, 0.0f},
    {"EitherPlayerInTriggerArea", "Yard", FoeIsPlayer2, 1.0f},
    {"BaddyInTriggerArea", "Yard", InYard, 1.0f},
    {"GoodyInTriggerArea", "Yard", InYard, 0.0f},
    {"GoodyInTriggerArea", "Yard", [](AIWorld &w) { w.areas[0].occupancy = 2; }, 1.0f},
    {"OpponentInTriggerArea", "Yard", [](AIWorld &w) { Foe(w), FoeIsPlayer2(w); }, 1.0f},
    {"OpponentInTriggerArea", "Yard", FoeIsPlayer2, 0.0f},
    {"InLevelNode", "B", [](AIWorld &w) { w.ai.node_index = 1; }, 1.0f},
    {"InLevelNode", "Z", [](AIWorld &w) { w.ai.node_index = -1; }, 0.0f},
    {"PlayerInLevelNode", "C", [](AIWorld &w) { w.playerAI.node_index = 2; }, 1.0f},
    {"EitherPlayerInLevelNode", "A",
     [](AIWorld &w) { w.level.player_body2 = &w.foe, w.foeAI.node_index = 0; }, 1.0f},
    {"EitherPlayerInLevelNode", "A", None, 0.0f},
    {"NodeRange", "C", None, std::sqrt(200.0f)},
    {"NodeRange", "Z", None, kFar},
    {"OnPath", nullptr, None, 1.0f},
    {"PlayerOnPath", nullptr, None, 0.0f},
    {"PlayerOnPath", nullptr, [](AIWorld &w) { w.playerAI.path_pos.flags = AIPATHPOS_LOCATED; },
     1.0f},
    {"OpponentOnPath", nullptr,
     [](AIWorld &w) { Foe(w), w.foeAI.path_pos.flags = AIPATHPOS_LOCATED; }, 1.0f},
    {"TimeOffPath", nullptr, [](AIWorld &w) { w.ai.time_off_path = 1.5f; }, 1.5f},
    {"PathBlocked", nullptr, [](AIWorld &w) { w.ai.move_flags = 1ull << 22; }, 1.0f},
    {"IAm", "guard", None, 1.0f},
    {"IAm", "Hero", None, 0.0f},
    {"StuckTime", nullptr, [](AIWorld &w) { w.self.stuck_time = 0.75f; }, 0.75f},
    {"StuckTime", nullptr, [](AIWorld &w) { w.ai.body = nullptr; }, 0.0f},
};

class AIEngineConditionsTest : public testing::TestWithParam<ConditionCase> {};

// Takes the steps in the order a condition needs them: find the row by name, parse the argument
// once, then evaluate with the parsed number.
TEST_P(AIEngineConditionsTest, GivesItsValue) {
    const ConditionCase &c = GetParam();
    AIWorld w;
    // Must come before the parse, which is given the level and so has to see what the setup
    // changed in it.
    c.setup(w);
    const AIConditionRow *row = EngineCondition(c.name);
    // Stops here on an unknown name, since the next line reads through `row`. This also catches a
    // case whose name is not in the engine's table.
    ASSERT_NE(row, nullptr) << c.name;
    // Not every row has a parser. Those without one get 0 and still receive the raw text.
    const uint32_t parsed = row->parse ? row->parse(&w.level, c.arg) : 0;
    const float v = row->evaluate(&w.level, &w.ai.inst, &w.ai, c.arg, parsed);
    // Neighbouring floats near FLT_MAX lie about 2e31 apart, so a tolerance of 0.001 would mean
    // nothing there. The roots and angles do need it.
    if (c.expected == kFar)
        EXPECT_EQ(v, kFar);
    else
        EXPECT_NEAR(v, c.expected, 1e-3f);
}

// Condition names repeat between rows, while GoogleTest wants a unique name per parameter, so the
// name generator has to tell such rows apart.
INSTANTIATE_TEST_SUITE_P(Rows, AIEngineConditionsTest, testing::ValuesIn(kCases),
                         RowCaseName<ConditionCase>);

// Guards the case list against the table: a condition added to the engine fails here until it has
// a case above and the count is raised.
TEST(AIEngineConditions, TheTableHoldsFortyEightRowsAndEachIsTested) {
    // These two have no case above: PreviousResult has no evaluator to call, and Random has no
    // fixed value and is tested by its range below.
    std::set<std::string> tested = {"PreviousResult", "Random"};
    for (const ConditionCase &c : kCases)
        tested.insert(c.name);
    int rows = 0;
    // The table ends at a row with a null name, which is not counted.
    for (const AIConditionRow *r = AIEngineConditions; r->name; r++, rows++)
        EXPECT_TRUE(tested.count(r->name)) << r->name;
    EXPECT_EQ(rows, 48);
    EXPECT_EQ(EngineCondition("PreviousResult")->evaluate, nullptr);
    // Pins two positions as well as the count, so inserting or moving rows is noticed. Index 47 is
    // the last of the 48.
    EXPECT_STREQ(AIEngineConditions[29].name, "YawToOpponent");
    EXPECT_STREQ(AIEngineConditions[47].name, "Param");
}

// The range is half open: 0 may occur, 1 may not.
TEST(AIEngineConditions, RandomStaysInTheUnitRange) {
    AIWorld w;
    for (int i = 0; i < 50; i++) {
        const float r =
            EngineCondition("Random")->evaluate(&w.level, &w.ai.inst, &w.ai, nullptr, 0);
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
}

TEST(AIEngineConditions, IAmTakesTheBodyTheGameNames) {
    // Static so that the hook's lambda can reach the world without a capture. It is assigned
    // separately below because an initialiser would run only once and leave a stale pointer when
    // the test is repeated in one process.
    static AIWorld *world;
    AIWorld w;
    world = &w;
    AISysSetIAmHook([](AILevelData *, const char *name, int) {
        return ZoStrCmp(name, "boss") == 0 ? &world->self : nullptr;
    });
    // The hook answers "boss" with the creature's own body, so the same row gives 1 for the
    // creature's record and 0 for the player's.
    const AIConditionRow *row = EngineCondition("IAm");
    EXPECT_EQ(row->evaluate(&w.level, &w.ai.inst, &w.ai, "boss", row->parse(&w.level, "boss")),
              1.0f);
    EXPECT_EQ(
        row->evaluate(&w.level, &w.ai.inst, &w.playerAI, "boss", row->parse(&w.level, "boss")),
        0.0f);
    // `world` points at a local that ends with this test, so the hook must not stay installed
    // after it.
    fwtest::ResetFramework();
}

// Calls the parsers and evaluators with nothing but null pointers. The value itself is free as
// long as it is a number; a row that reads through a null would bring down the whole run.
TEST(AIEngineConditions, MissingRecordsGiveTheirFallbacks) {
    AIWorld w;
    for (const AIConditionRow *r = AIEngineConditions; r->name; r++) {
        // PreviousResult is in the table without an evaluator.
        if (!r->evaluate)
            continue;
        const uint32_t parsed = r->parse ? r->parse(nullptr, nullptr) : 0;
        const float v = r->evaluate(nullptr, nullptr, nullptr, nullptr, parsed);
        EXPECT_FALSE(std::isnan(v)) << r->name;
    }
}

} // namespace
} // namespace aitest
