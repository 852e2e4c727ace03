/*
 * Checks the CONTROL block of a level section: shootables, puzzles with their cutscene stages,
 * ability places, context moves and cameras, and force fields. Control wraps the lines in a block,
 * ReadLevel parses it, and the tests walk the linked lists in Rec().controlLists. Lists of one
 * kind have the newest entry at the head, so the last one in the file comes first, whereas the
 * stages of a puzzle keep file order. Defaults that depend on other lines are filled in when an
 * entry is finished.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/game/cfg_fixture.h"
#include "game/framework/levcontrol.h"

namespace {

using gametest::CfgTest;

// The body must end in a line break, or ENDCONTROL would run into its last line.
std::string Control(const std::string &body) {
    return "CONTROL\n" + body + "ENDCONTROL\n";
}

TEST_F(CfgTest, ShootablesListLastFirstWithTheFinishingDefaults) {
    auto [traps, text] =
        ReadLevel(Control("SHOOTABLE First\nOBJ a b\nOBJ c\nEND\n"
                          "SHOOTABLE Second\nVULNERABLE Red\nEND\n"
                          "SHOOTABLE Third\nVORTEX BOMB\nEND\n"
                          "SHOOTABLE Fourth\nVULNERABLE Blue\nVULNERABLE ai\nVULNERABLE Freeze\n"
                          "KELOTARGET 7\nNOTTARGETABLE\nCOLLRADIUS 2\nKELOPICKUPS 5 2\nEND\n"));
    EXPECT_EQ(traps, 0);
    Shootable *s = Rec().controlLists.shootables;
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "Fourth");
    // Here the mask is just the three kinds named; compare Second below, where Red alone is
    // widened by four more kinds.
    EXPECT_EQ(s->vulnerable, 0x2u | KIND_AI | KIND_FREEZE);
    EXPECT_EQ(s->keloTarget, 7);
    EXPECT_EQ(s->flags, SHOOT_DEFAULT);
    EXPECT_EQ(s->collRadius, 2.0f);
    EXPECT_EQ(s->collRadiusScale, 1.0f);
    EXPECT_EQ(s->keloPickupsMax, 5);
    s = s->next;
    EXPECT_STREQ(s->name, "Third");
    // Third names no target, and with VORTEX and BOMB set it ends up with 3 and with KIND_KELO
    // added to the default mask; Second has neither and gets 0.
    EXPECT_EQ(s->keloTarget, 3);
    EXPECT_EQ(s->flags & (SHOOT_VORTEX | SHOOT_BOMB), SHOOT_VORTEX | SHOOT_BOMB);
    EXPECT_EQ(s->vulnerable, SHOOT_VULNERABLE_DEFAULT | KIND_KELO);
    s = s->next;
    EXPECT_STREQ(s->name, "Second");
    EXPECT_EQ(s->vulnerable,
              KIND_RED | KIND_PLAYER | KIND_FREEZE | KIND_MAKEBOUNCE | KIND_BLOWBACK);
    EXPECT_EQ(s->keloTarget, 0);
    s = s->next;
    EXPECT_STREQ(s->name, "First");
    // With no VULNERABLE line at all the entry gets the full default mask.
    EXPECT_EQ(s->vulnerable, 0xE4007Fu);
    EXPECT_EQ(s->objectCount, 2);
    EXPECT_STREQ(s->objects[0][1], "b");
    // The second name of an OBJ line is optional and null when left out.
    EXPECT_EQ(s->objects[1][1], nullptr);
    EXPECT_EQ(s->wobbleScale, 1.0f);
    EXPECT_EQ(s->next, nullptr);
}

TEST_F(CfgTest, ShootableListsAreBounded) {
    std::string objs;
    for (int i = 0; i < 9; i++)
        objs += "OBJ o" + std::to_string(i) + "\n";
    auto [traps, text] = ReadLevel(Control("SHOOTABLE S\n" + objs + "SPAWN 1 2 a b c d e\nEND\n"));
    // One trap comes from the nine OBJ lines and one from the five spawn names. Parsing goes on
    // after each, so both counts end exactly at their limits.
    EXPECT_EQ(traps, 2);
    EXPECT_NE(text.find("Max OBJs reached"), std::string::npos);
    EXPECT_NE(text.find("SPAWN with too many critters!"), std::string::npos);
    const Shootable *s = Rec().controlLists.shootables;
    EXPECT_EQ(s->objectCount, SHOOT_OBJS);
    EXPECT_EQ(s->spawnCount, SPAWN_NAMES);
    EXPECT_STREQ(s->spawnNames[3], "d");
}

TEST_F(CfgTest, EachDetonateParticleLineTakesTheNextFreeSlot) {
    const struct {
        const char *lines;
        const char *slots[3];
    } cases[] = {
        {"", {nullptr, nullptr, nullptr}},
        {"DETONATEPARTICLE d1\n", {"d1", nullptr, nullptr}},
        {"DETONATEPARTICLE d1\nDETONATEPARTICLE d2\n", {"d1", "d2", nullptr}},
        {"DETONATEPARTICLE d1\nDETONATEPARTICLE d2\nDETONATEPARTICLE d3\nDETONATEPARTICLE d4\n",
         {"d1", "d2", "d3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        auto [traps, text] = ReadLevel(Control(std::string("SHOOTABLE S\n") + c.lines + "END\n"));
        // A fourth DETONATEPARTICLE line is dropped without a trap, unlike an OBJ too many, and
        // the three names already stored stay as they are.
        EXPECT_EQ(traps, 0) << text;
        const Shootable *s = Rec().controlLists.shootables;
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 3; i++) {
            if (c.slots[i])
                EXPECT_STREQ(s->detonateParticles[i], c.slots[i]) << i;
            else
                EXPECT_EQ(s->detonateParticles[i], nullptr) << i;
        }
    }
}

struct PuzzleCase {
    const char *line;
    const char *name;
    float value;
};

// The line may carry several pairs of name and value, each replacing the one before. A value can
// be a quoted expression: "2*3" is stored as 6.
TEST_F(CfgTest, BecomePuzzleKeepsTheLastPairAndItsValue) {
    const PuzzleCase cases[] = {
        {"BECOMEPUZZLE pz1 1.5\n", "pz1", 1.5f},
        {"BECOMEPUZZLE pz1 1.5 pz2 \"2*3\"\n", "pz2", 6.0f},
    };
    for (const PuzzleCase &c : cases) {
        SCOPED_TRACE(c.line);
        auto [traps, text] = ReadLevel(Control(std::string("SHOOTABLE S\n") + c.line + "END\n"));
        EXPECT_EQ(traps, 0) << text;
        const Shootable *s = Rec().controlLists.shootables;
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->becomePuzzle, c.name);
        EXPECT_FLOAT_EQ(s->becomePuzzleValue, c.value);
    }
}

TEST_F(CfgTest, ProgressNumbersRunAcrossKindsAndRestartAtTheNextLevel) {
    // One counter serves all kinds in file order: Wall gets 1, S gets 2, P gets 3 and Gap gets 4.
    // The cutscene stages take no number.
    const std::string body =
        Control("ABILITYCLIMB Wall PROGRESS SplineStrafe s1 s2 hidden H\n"
                "SHOOTABLE S\nPROGRESS\nEND\n"
                "PUZZLE P\nPROGRESS\nCOLOUR White\n"
                "CUTSCENEBEGIN one\nSTAGE 4\nEND\nCUTSCENEBEGIN two\nSTAGE 2\nNOHOLD 3\nEND\n"
                "END\nABILITYJUMP Gap PROGRESS SplineStrafe\n");
    auto [traps, text] = ReadLevel(body);
    EXPECT_EQ(traps, 0);
    const ControlLists &c = Rec().controlLists;
    ASSERT_NE(c.abilities, nullptr);
    EXPECT_STREQ(c.abilities->name, "Gap");
    EXPECT_EQ(c.abilities->progress, 4);
    EXPECT_NE(c.abilities->extra, nullptr);
    // Gap has SplineStrafe without any spline names, so strafe stays 0.
    EXPECT_EQ(c.abilities->strafe, 0);
    const AbilityPlace *wall = c.abilities->next;
    EXPECT_EQ(wall->progress, 1);
    EXPECT_EQ(wall->strafe, 3);
    EXPECT_STREQ(wall->strafeSplines[1], "s2");
    EXPECT_STREQ(wall->hidden, "H");
    EXPECT_EQ(wall->extra, nullptr);
    // The number shares the flags word with other bits, so it must be masked out: the low 8 bits
    // for a shootable, the low 16 for a puzzle.
    EXPECT_EQ(c.shootables->flags & 0xFF, 2u);
    const Puzzle *p = c.puzzles;
    EXPECT_EQ(p->flags & 0xFFFF, 3u);
    EXPECT_EQ((p->flags >> 32) & 0xFF, 3u);
    EXPECT_EQ(p->stageCount, 2);
    // minStage is the lowest STAGE among the cutscenes, here 2 from 4 and 2, and not that of the
    // first one.
    EXPECT_EQ(p->minStage, 2);
    const PuzzleStage *one = p->firstStage;
    EXPECT_EQ(one->flags & STAGE_REPEAT, 0u);
    EXPECT_EQ(one->flags & 0xFF, 4u);
    EXPECT_EQ(one->hopScale, 8.0f);
    const PuzzleStage *two = one->next;
    // Stages are linked both ways and point back to their puzzle, so moving or removing one means
    // mending all three links.
    EXPECT_EQ(two->prev, one);
    EXPECT_EQ(two->puzzle, p);
    EXPECT_NE(two->flags & STAGE_REPEAT, 0u);
    EXPECT_NE(two->flags & STAGE_NO_HOLD, 0u);
    EXPECT_EQ(two->noHoldValue, 3.0f);

    // A new level starts the numbering again at 1; without that, this entry would carry on from
    // the 4 reached above.
    ReadLevel(Control("SHOOTABLE Again\nPROGRESS\nEND\n"));
    EXPECT_EQ(Rec().controlLists.shootables->flags & 0xFF, 1u);
}

TEST_F(CfgTest, ContextMovesCamerasAndForceFields) {
    auto [traps, text] =
        ReadLevel(Control("CONTEXTMOVE M\nBounds b\nSetMessage go 3\nInactive\nClosed\n"
                          "TargetWidth 2.5\nEND\nCONTEXTCAMERA C\nCAMDIST 4\nSpline sp\nEND\n"
                          "FORCEFIELD F\nOBJ o\nDEACTIVETIME x 6\nDEACTIVEMESSAGE m 1 2\nEND\n"));
    EXPECT_EQ(traps, 0);
    const ControlLists &c = Rec().controlLists;
    EXPECT_STREQ(c.contextMoves->bounds, "b");
    EXPECT_EQ(c.contextMoves->setValue, 3);
    // No line sets this value, and it defaults to -1, which keeps it apart from a message value of
    // 0.
    EXPECT_EQ(c.contextMoves->waitEndValue, -1);
    // Entries are active unless the file says Inactive, as the camera below shows.
    EXPECT_EQ(c.contextMoves->active, 0);
    EXPECT_EQ(c.contextMoves->closed, 1);
    EXPECT_EQ(c.contextMoves->targetWidth, 2.5f);
    EXPECT_EQ(c.contextCameras->camDist, 4.0f);
    EXPECT_EQ(c.contextCameras->active, 1);
    EXPECT_STREQ(c.contextCameras->spline, "sp");
    // The time is the second word after the keyword, 6, following the name x.
    EXPECT_EQ(c.forceFields->deactiveTime, 6.0f);
    EXPECT_EQ(c.forceFields->deactiveMessageValues[1], 2.0f);
}

} // namespace
