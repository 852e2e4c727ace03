/*
 * Loads short script texts through the World fixture and checks the parsed node tree, the messages
 * logged while running, and the effect on a trigger instance's params. Scripts() writes and parses
 * the text, ScriptRun or ScriptRunByName then walks the commands, and Said checks the log in
 * order. Nodes live in the fixture's memory, so they are only good for the test that loaded them.
 */
#include <cstring>

#include "world_fixture.h"

namespace {

using worldtest::World;

std::string applied;
// The callbacks are plain function pointers and cannot capture, so they append to the shared
// string. The table is passed without a length, so the null pair has to stay last. A null argument
// is spelled out because a std::string cannot be built from a null pointer.
const ScriptAppFunction kApp[] = {
    {"Open", [](const char *a) { applied += std::string("Open:") + (a ? a : "null") + ";"; }},
    {nullptr, nullptr}};

TEST_F(World, ScriptsLoadInFileOrderAndRunByName) {
    Script *s = Scripts("; comment\nnoise line\nSCRIPT first\nSETPARAM 1 5\nENDSCRIPT\n"
                        "script Second\nSETPARAM 2 6\nENDSCRIPT\n");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "first");
    ASSERT_NE(s->next, nullptr);
    EXPECT_STREQ(s->next->name, "Second");
    EXPECT_EQ(uintptr_t(cursor) % 16, 0u);
    EXPECT_EQ(uintptr_t(s->commands) % 16, 0u);
    EXPECT_EQ(s->commands->kind, SCRIPT_SETPARAM);
    TriggerInstance inst{};
    // Lookup ignores case, so SECOND finds the script stored as Second, and the message repeats
    // the name as the caller spelled it.
    ScriptRunByName(s, "SECOND", nullptr, &inst);
    EXPECT_EQ(inst.params[2], 6);
    EXPECT_TRUE(Said({"Found script <SECOND>, running script commands", "SETPARAM 2 6"}));
    ScriptRunByName(s, "third", nullptr, &inst);
    EXPECT_TRUE(Said({"Could not find script <third>"}));
    EXPECT_EQ(ScriptFileLoad("host0:missing.txt", &cursor, end), nullptr);
}

TEST_F(World, TheDirectionWordMatchesInAnyCase) {
    Script *s = Scripts("SCRIPT a\nPLAYCUTSCENEINST one FORWARD\nPLAYCUTSCENEINST two Backward\n"
                        "PLAYCUTSCENEINST three sideways\nENDSCRIPT\n");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Said({"PLAYCUTSCENEINST: expecting forward or backward"}));
    const ScriptNode *n = s->commands;
    // Forward is held as 1 and backward as 0. The unknown word is reported while loading, yet its
    // node stays in the list with 0.
    EXPECT_EQ(n->b, 1);
    EXPECT_EQ(n->next->b, 0);
    EXPECT_EQ(n->next->next->b, 0);
    ScriptRun(s->commands, nullptr, nullptr);
    // No such instances: each command reports, then fails.
    EXPECT_TRUE(Said({"ZOCOMMAND_PLAYCUTSCENEINST one forward", "Command FAILED",
                      "ZOCOMMAND_PLAYCUTSCENEINST two backward", "Command FAILED"}));
}

TEST_F(World, ParametersAreSignedBytesOfThirtyTwo) {
    Script *s = Scripts("SCRIPT a\nSETPARAM 40 1\nIFPARAM 40 0\nSETPARAM 1 1\nENDIF\n"
                        "SETPARAM 3 255\nIFPARAM 3 255\nSETPARAM 4 1\nELSE\nSETPARAM 4 2\n"
                        "ENDIF\nIFPARAM 3 -1\nSETPARAM 5 $10\nENDIF\nENDSCRIPT\n");
    TriggerInstance inst{};
    ScriptRun(s->commands, nullptr, &inst);
    // The value 255 is stored in a signed byte as -1, so the test against 255 is false and the one
    // against -1 is true. $10 is read as hexadecimal, giving 16.
    EXPECT_TRUE(Said({"SETPARAM 40 1", "Command FAILED", "IFPARAM 40 0  <TESTED FALSE>", "ENDIF",
                      "SETPARAM 3 255", "IFPARAM 3 255  <TESTED FALSE>", "SETPARAM 4 2", "ENDIF",
                      "IFPARAM 3 -1  <TESTED TRUE>", "SETPARAM 5 16", "ENDIF"}));
    // Index 40 lies outside 0 to 31: setting it fails, while testing it is merely false, so one
    // failure is counted.
    EXPECT_EQ(Count("Command FAILED"), 1);
    EXPECT_EQ(inst.params[1], 0);
    EXPECT_EQ(inst.params[3], -1);
    EXPECT_EQ(inst.params[4], 2);
    EXPECT_EQ(inst.params[5], 16);
}

TEST_F(World, EndScriptInsideAnIfEndsOnlyThatBlock) {
    Script *s = Scripts("SCRIPT a\nIFPARAM 0 0\nSETPARAM 1 1\nENDSCRIPT\nSETPARAM 2 2\n"
                        "ENDSCRIPT\nSCRIPT b\nENDSCRIPT\n");
    ASSERT_NE(s, nullptr);
    const ScriptNode *n = s->commands;
    ASSERT_EQ(n->kind, SCRIPT_IFPARAM);
    EXPECT_EQ(n->then->kind, SCRIPT_SETPARAM);
    EXPECT_EQ(n->otherwise, nullptr);
    // The first ENDSCRIPT closed the open IFPARAM, so SETPARAM 2 2 follows it in script a; the
    // second ENDSCRIPT closes the script itself.
    ASSERT_NE(n->next, nullptr);
    EXPECT_EQ(n->next->a, 2);
    ASSERT_NE(s->next, nullptr);
    EXPECT_STREQ(s->next->name, "b");
}

TEST_F(World, TriggerTestsPickTheirBlocks) {
    zotools::TriggerFileDesc d;
    d.triggers = {{.name = "Door", .kind = 1, .volumes = {}}};
    Script *s = Scripts("SCRIPT a\nIFTRIGGERNOTPULLED door\nSETPARAM 1 1\nELSE\nSETPARAM 1 2\n"
                        "ENDIF\nIFTRIGGERPULLED door\nSETPARAM 2 1\nENDIF\nENDSCRIPT\n");
    TriggerInstance *inst = Bind(d, s);
    ASSERT_NE(inst, nullptr);
    TriggerPull(inst, "DOOR");
    ScriptRun(s->commands, nullptr, inst);
    EXPECT_EQ(inst->params[1], 2);
    EXPECT_EQ(inst->params[2], 1);
    // The negated test is logged under the plain name with the pulled state, here TRUE, and then
    // runs its ELSE block, which sets parameter 1 to 2.
    EXPECT_TRUE(Said({"IFTRIGGERPULLED door  <TESTED TRUE>", "SETPARAM 1 2", "ENDIF",
                      "IFTRIGGERPULLED door  <TESTED TRUE>", "SETPARAM 2 1", "ENDIF"}));
}

TEST_F(World, CommandsOnTriggersWithoutAnInstanceFail) {
    Script *s =
        Scripts("SCRIPT a\nSETTRIGGERFLAG 1 door ON\nRESETTRIGGER door\nENABLETRIGGER door\n"
                "IFTRIGGERPULLED door\nAPPCOMMAND Open x\nELSE\nSETPARAM 1 1\nENDIF\n"
                "IFPARAM 0 0\nAPPCOMMAND Open y\nENDIF\nENDSCRIPT\n");
    // With no instance the trigger test is false and its ELSE block runs, but SETPARAM has no
    // params to write and fails. Each IF also reports a failure of its own after ENDIF, even when
    // no block ran.
    ScriptRun(s->commands, nullptr, nullptr);
    EXPECT_TRUE(
        Said({"SETTRIGGERFLAG 1 door ON", "Command FAILED", "RESETTRIGGER door", "Command FAILED",
              "ENABLETRIGGER door", "Command FAILED", "IFTRIGGERPULLED door  <TESTED FALSE>",
              "SETPARAM 1 1", "Command FAILED", "ENDIF", "Command FAILED",
              "IFPARAM 0 0  <TESTED FALSE>", "ENDIF", "Command FAILED"}))
        << All();
}

TEST_F(World, ApplicationFunctionsRunByCommandAndByFnNames) {
    applied.clear();
    Script *s = Scripts("SCRIPT a\nAPPCOMMAND open \"the arg\"\nAPPCOMMAND Shut x\nENDSCRIPT\n");
    ScriptRun(s->commands, nullptr, nullptr);
    // Fn followed by a table name calls that function with a null argument.
    ScriptRunByName(s, "FnOpen", nullptr, nullptr);
    EXPECT_EQ(applied, ""); // no table yet: nothing found
    ScriptSetAppFunctions(kApp);
    ScriptRun(s->commands, nullptr, nullptr);
    ScriptRunByName(s, "fnopen", nullptr, nullptr);
    EXPECT_EQ(applied, "Open:the arg;Open:null;");
    EXPECT_TRUE(Said({"APPCOMMAND open", "APPCOMMAND Shut", "Command FAILED",
                      "Found app fn <fnopen>, running app fn."}));
    EXPECT_EQ(Count("Could not find script"), 0);
}

TEST_F(World, ParsingStopsWhereTheRoomRunsOut) {
    std::string text = "SCRIPT a\n";
    // No ELSE is ever closed, so each IFPARAM nests inside the one before it, 200 levels deep.
    for (int i = 0; i < 200; i++)
        text += "IFPARAM 1 1\nSTARTCUTSCENEINST some_long_instance_name\nELSE\n";
    Script *s = nullptr;
    memory.assign(4096, 0xCD);
    cursor = memory.data();
    // The room ends at 1024 while the buffer goes on to 4096, so the 3072 bytes behind it keep
    // 0xCD unless the parser writes too far.
    end = memory.data() + 1024;
    s = Scripts(text);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(cursor, end);
    for (size_t i = 1024; i < memory.size(); i++)
        ASSERT_EQ(memory[i], 0xCD) << i;
    EXPECT_TRUE(Said({"no room left"}));
    ScriptRun(s->commands, nullptr, nullptr); // what fitted runs
}

} // namespace
