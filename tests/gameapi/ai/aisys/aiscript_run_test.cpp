// Running scripts: actions across updates, conditions and chains, sub-scripts
// and interrupts.
#include <string>
#include <vector>

#include "ai_fixture.h"
#include "gameapi/ai/aisys/aiscript.h"

namespace aitest {
namespace {

using Log = std::vector<std::string>;

// Runs a single creature's script instance by hand. A test writes its script files through Start,
// steps the instance with Update, and reads what the test actions and conditions did from seen.
class AIScriptRun : public AIScriptTest {
  protected:
    // Loads the global scripts, binds them and starts an instance of name.
    void Start(const Files &files, const char *name = "m") {
        // The files must be written before they are loaded, and loaded and bound before an
        // instance can find its script by name.
        Write(files);
        LoadGlobal();
        AIScriptBindLevel(&level);
        // A fresh creature makes sure that nothing from an earlier Start carries over.
        ai = AICreature{};
        ai.placed_index = 255;
        AIScriptInstInit(&level, &ai.inst, nullptr, name, nullptr, 0, nullptr, nullptr);
    }
    // The step of half a second is what the timer values in these tests are worked out from.
    void Update(float dt = 0.5f) { AIScriptUpdate(&level, &ai, &ai.inst, dt); }
    // Without a state this gives an empty string, so a test compares text instead of reading
    // through a null state.
    const char *StateName() const { return ai.inst.state ? ai.inst.state->name : ""; }
    AICreature ai{};
};

// The test's Wait counts updates and not seconds: Wait 2 holds the list for two updates. When it
// finishes, the actions after it run within that same update.
TEST_F(AIScriptRun, ActionsRunInOrderAcrossUpdates) {
    Start({{"m.scp", "STATE Base\nACTIONS\nWait 2\nLog a\nLog b\n}\n}\n"}});
    Update();
    EXPECT_EQ(seen.log, (Log{"wait:first"}));
    Update();
    EXPECT_EQ(seen.log, (Log{"wait:first", "wait:again", "a", "b"}));
    Update();
    EXPECT_EQ(seen.log.size(), 4u); // the list has run out until the state is entered again
    EXPECT_EQ(ai.inst.action, nullptr);
}

// Wait 1 ends in the update it starts in, so both actions start in one update and the reset must
// happen twice, once for each.
TEST_F(AIScriptRun, AnActionStartsWithCleanScratchAndAResetRecord) {
    Start({{"m.scp", "STATE Base\nACTIONS\nWait 1\nWait 1\n}\n}\n"}});
    static int resets;
    resets = 0;
    AISysSetScriptStateResetHook([](AILevelData *, AICreature *, AIScriptInst *) { resets++; });
    // These are given values other than 0 so that the reset has something visible to clear.
    ai.speed_mode = 2;
    ai.action_range = 5.0f;
    Update();
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(ai.speed_mode, 0);
    EXPECT_EQ(ai.action_range, 0.0f);
    EXPECT_EQ(seen.log, (Log{"wait:first", "wait:first"})); // frames cleared for the second
}

// Conditions are tested after the actions of an update. The timer reads 0.5, 1.0 and 1.5 over
// three updates, and only 1.5 is above 1. Attack is entered then, but its actions wait for the
// next update.
TEST_F(AIScriptRun, AConditionWithGotoEntersItsState) {
    Start({{"m.scp", "STATE Base\nCONDITIONS\nIF Timer > 1 goto Attack\n}\n}\n"
                     "STATE Attack\nACTIONS\nLog attack\n}\n}\n"}});
    Update();
    Update();
    EXPECT_STREQ(StateName(), "Base");
    Update();
    EXPECT_STREQ(StateName(), "Attack");
    EXPECT_TRUE(seen.log.empty());
    Update();
    EXPECT_EQ(seen.log, (Log{"attack"}));
}

// A line ending in and makes one condition with the line after it. Once a fails, b is not even
// evaluated, and testing goes on with c, the first line after the chain.
TEST_F(AIScriptRun, AFailedFirstLineSkipsTheRestOfItsChain) {
    Start({{"m.scp", "STATE Base\nCONDITIONS\nIF Flag a = 1 and\nIF Flag b = 1 goto X\n"
                     "IF Flag c = 1 goto Y\n}\n}\nSTATE X\n}\nSTATE Y\n}\n"}});
    seen.flags = {{"a", 0}, {"b", 1}, {"c", 1}};
    Update();
    EXPECT_STREQ(StateName(), "Y");
    EXPECT_EQ(seen.evaluated["b"], 0);
    EXPECT_EQ(seen.evaluated["c"], 1);

    // The script is put back in its first state to try the same conditions with a holding.
    AIScriptSetState(&ai.inst, "Base");
    seen.flags["a"] = 1;
    Update();
    EXPECT_STREQ(StateName(), "X"); // the whole chain holds
}

// The value 0.6 fails the first test and passes the second. A second draw would give 0.1 and enter
// B as well, so the count of evaluations is what proves that the first value was used again.
TEST_F(AIScriptRun, PreviousResultComparesTheSameRandomValue) {
    Start({{"m.scp", "STATE Base\nCONDITIONS\nIF Random < 0.5 goto A\n"
                     "IF PreviousResult < 0.8 goto B\n}\n}\nSTATE A\n}\nSTATE B\n}\n"}});
    seen.randoms = {0.6f, 0.1f};
    Update();
    EXPECT_STREQ(StateName(), "B");
    EXPECT_EQ(seen.evaluated["Random"], 1);
}

// Level + Speed is 2 + 1.5 = 3.5. It is worked out when the state is entered and kept in
// exprValues, so eight updates of comparing against it ask the hook just once.
TEST_F(AIScriptRun, ExpressionComparandsAreWorkedOutOncePerEntry) {
    static int asked;
    asked = 0;
    AISysSetScriptVariableHook([](AICreature *, AIScriptInst *inst, const char *name, float *v) {
        // Returning 0 leaves the name to the script's own lookup, which is how Speed is found as a
        // parameter.
        if (!inst || std::string(name) != "Level")
            return 0;
        asked++;
        *v = 2.0f;
        return 1;
    });
    Start({{"m.scp", "PARAM 0 Speed 1.5\nSTATE Base\nCONDITIONS\nIF Timer > Level+Speed goto X\n"
                     "}\n}\nSTATE X\n}\n"}});
    // Seven updates of 0.5 bring the timer to exactly 3.5, which is not yet above the limit; the
    // eighth makes it 4.0.
    for (int i = 0; i < 7; i++)
        Update();
    EXPECT_STREQ(StateName(), "Base"); // 3.5 is not above 2 + 1.5
    Update();
    EXPECT_STREQ(StateName(), "X");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ai.inst.exprValues[0], 3.5f);
}

// A parameter starts from the default in the script and is replaced by the placed creature's value
// where its option bit is set. Expressions can name it either by its name or by its slot.
TEST_F(AIScriptRun, ParamsComeFromThePlacedCreatureWhereItOverrides) {
    Start({{"m.scp", "PARAM 0 A 1\nPARAM 1 B 2\nPARAM 2 C 3\nSTATE Base\n}\n"}});
    AIPlacedCreature placed{};
    placed.params[0] = 10, placed.params[1] = 20, placed.params[2] = 30;
    // The bit for slot n is n + 1, so bit 2 picks slot 1. The 10 and 30 in the other slots must be
    // ignored.
    placed.option_bits = 1 << 2; // slot 1 only
    AIScriptInst inst{};
    AIScriptInstInit(&level, &inst, &placed, "m", nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(inst.params[0], 1.0f);
    EXPECT_EQ(inst.params[1], 20.0f);
    EXPECT_EQ(inst.params[2], 3.0f);
    EXPECT_EQ(AIScriptParamValue(&inst, "B"), 20.0f);
    EXPECT_EQ(AIScriptParamValue(&inst, "param2"), 3.0f);
    // A parameter that does not exist reads as 0.
    EXPECT_EQ(AIScriptParamValue(&inst, "param9"), 0.0f);
    // B is 20 and param0 is 1, so this is 20 * 2 + 1 = 41.
    EXPECT_EQ(AIScriptParamFloat(nullptr, &inst, "B*2+param0"), 41.0f);
    EXPECT_EQ(AIScriptParamFloat(nullptr, &inst, "-2.5"), -2.5f);
    EXPECT_EQ(AIScriptParamFloat(nullptr, &inst, "true+true"), 2.0f);
}

TEST_F(AIScriptRun, UnknownScriptsFallBackToDefaultOnlyWhenAsked) {
    Start({{"default.scp", "STATE Base\n}\n"}}, "ghost");
    EXPECT_EQ(ai.inst.script, nullptr);
    // The argument after the null is now 1, which allows the default script to stand in for a
    // missing one; Start passes 0.
    AIScriptInstInit(&level, &ai.inst, nullptr, "ghost", nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(ai.inst.script, Global("default"));
}

// A main script whose Base state refers to sub; sub takes over from its Base
// state when Flag go holds and hands back when it reaches Base again.
const Files kSubScripts = {
    {"m.scp", "STATE Base\nREFERENCESCRIPT Script=sub ReturnState=Back }\n}\n"
              "STATE Back\nACTIONS\nLog back\n}\n}\n"},
    {"sub.scp", "PARAM 0 P 7\nSTATE Base\nCONDITIONS\nIF Flag go = 1 goto Run\n}\n}\n"
                "STATE Run\nACTIONS\nLog run\n}\nCONDITIONS\nIF Flag done = 1 goto Base\n}\n}\n"},
};

// The sub-script is entered when its own Base condition holds, not as soon as the main script
// reaches the reference. On the way back the main script goes to the ReturnState named in the
// reference.
TEST_F(AIScriptRun, ASubScriptReturnsAtItsBase) {
    Start(kSubScripts);
    Update();
    EXPECT_EQ(ai.inst.refDepth, 0);
    seen.flags["go"] = 1;
    Update();
    ASSERT_EQ(ai.inst.refDepth, 1);
    EXPECT_EQ(ai.inst.script, Global("sub"));
    EXPECT_EQ(ai.inst.baseScript, Global("m"));
    // While the sub-script runs, its own parameters fill the slots.
    EXPECT_EQ(ai.inst.params[0], 7.0f);
    seen.flags["done"] = 1;
    Update();
    EXPECT_EQ(seen.log, (Log{"run"}));
    // This is still the sub-script's Base, since both scripts have a state of that name. The
    // return happens in the next update, which also runs the actions of Back.
    EXPECT_STREQ(StateName(), "Base");
    Update();
    EXPECT_EQ(ai.inst.refDepth, 0);
    EXPECT_EQ(ai.inst.script, Global("m"));
    EXPECT_EQ(seen.log, (Log{"run", "back"}));
}

// A reference can carry conditions of its own, and they are tested again while the sub-script
// runs. When keep drops to 0 the sub-script is left in the middle of Run and the main script goes
// on in Back.
TEST_F(AIScriptRun, ASubScriptEndsWhenItsReferenceStopsHolding) {
    Files files = kSubScripts;
    files["m.scp"] = "STATE Base\nREFERENCESCRIPT Script=sub ReturnState=Back\nCONDITIONS\n"
                     "IF Flag keep = 1\n}\n}\n}\nSTATE Back\n}\n";
    Start(files);
    seen.flags = {{"go", 1}, {"keep", 1}};
    Update();
    ASSERT_EQ(ai.inst.refDepth, 1);
    Update();
    EXPECT_EQ(ai.inst.refDepth, 1);
    seen.flags["keep"] = 0;
    Update();
    EXPECT_EQ(ai.inst.refDepth, 0);
    EXPECT_EQ(ai.inst.script, Global("m"));
    EXPECT_STREQ(StateName(), "Back");
}

// SetState looks for the state in the base script and leaves a running sub-script to enter it,
// while GotoState looks in the script that is running.
TEST_F(AIScriptRun, SetStateLeavesASubScriptButKeepsTheBaseScriptsParams) {
    Files files = kSubScripts;
    files["m.scp"] = "PARAM 0 Q 1\n" + files["m.scp"];
    Start(files);
    ai.inst.params[0] = 5.0f;
    EXPECT_EQ(AIScriptSetState(&ai.inst, "Back"), 1);
    // With no sub-script to leave, changing state does not touch the parameters, so the value set
    // by hand stays.
    EXPECT_EQ(ai.inst.params[0], 5.0f);
    seen.flags["go"] = 1;
    AIScriptSetState(&ai.inst, "Base");
    Update();
    ASSERT_EQ(ai.inst.refDepth, 1);
    EXPECT_EQ(AIScriptSetState(&ai.inst, "Run"), 0); // not a state of the base script
    EXPECT_EQ(AIScriptGotoState(&ai.inst, "Run"), 1);
    EXPECT_EQ(AIScriptSetState(&ai.inst, "Back"), 1);
    EXPECT_EQ(ai.inst.refDepth, 0);
    EXPECT_EQ(ai.inst.script, Global("m"));
    // After leaving the sub-script the slot holds the 1 declared in the main script, neither the
    // sub-script's 7 nor the 5 set earlier.
    EXPECT_EQ(ai.inst.params[0], 1.0f);
}

// The first interrupt is accepted and the two after it are refused, so the one that fires is
// number 7.
TEST_F(AIScriptRun, TimedInterruptsEnterTheirStateWhenDue) {
    Start({{"m.scp", "STATE Base\nACTIONS\nInterrupt 2 7 Flee 2\nInterrupt 1 8 Flee 1\n"
                     "Interrupt 3 9 Nowhere 1\n}\n}\nSTATE Flee\nACTIONS\nLog flee\n}\n}\n"}});
    Update(0.5f);
    EXPECT_EQ(seen.log, (Log{"raised", "refused", "refused"}));
    // With the update above this makes four steps of 0.5, which is the two seconds after which the
    // interrupt is due.
    for (int i = 0; i < 3; i++)
        Update(0.5f);
    EXPECT_STREQ(StateName(), "Flee");
    // The id stays readable after the interrupt has fired, while its priority and state are
    // cleared to make room for another.
    EXPECT_EQ(ai.inst.interruptId, 7);
    EXPECT_EQ(ai.inst.interruptPriority, 0);
    EXPECT_EQ(ai.inst.interruptState, nullptr);

    EXPECT_EQ(AISysRaiseInterrupt(&ai.inst, 1, 2, "Base", 0.0f), 1);
    for (int i = 0; i < 4; i++)
        Update(0.5f);
    EXPECT_STREQ(StateName(), "Flee");     // a time of 0 never fires
    AISysClearInterrupt(&ai.inst, "base"); // case counts
    EXPECT_NE(ai.inst.interruptState, nullptr);
    AISysClearInterrupt(&ai.inst, "Base");
    EXPECT_EQ(ai.inst.interruptState, nullptr);
}

// Entering Base restarts its action list, whose first action enters Base again. The update has to
// limit how often it follows this, and the real check is that the call returns at all.
TEST_F(AIScriptRun, AnActionThatKeepsEnteringItsStateDoesNotHangTheUpdate) {
    Start({{"m.scp", "STATE Base\nACTIONS\nGoto Base\n}\n}\n"}});
    Update();
    EXPECT_STREQ(StateName(), "Base");
}

} // namespace
} // namespace aitest
