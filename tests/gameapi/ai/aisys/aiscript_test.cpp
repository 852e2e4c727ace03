// Loading scripts: the grammar, the records it builds, derivation and binding.
#include <string>

#include "ai_fixture.h"
#include "gameapi/ai/aisys/aiscript.h"
#include "tests/gameapi/framework_fixture.h"

namespace aitest {
namespace {

AIScriptState *State(AIScript *s, const char *name) {
    return AIScriptFindState(name, s);
}

// Null for a missing state as well as for an empty condition list, so a test can assert on the
// result without checking the state first.
AIScriptCondition *FirstCondition(AIScriptState *state) {
    return state ? static_cast<AIScriptCondition *>(ZoListGetHead(&state->conditions)) : nullptr;
}

// Lets a null name be compared and printed: building a std::string from a null pointer is
// undefined, and "(none)" on both sides means that neither has a name.
std::string Str(const char *s) {
    return s ? s : "(none)";
}

// One condition line and the record it must give. The comparand takes one of three forms: a
// literal stands in value, a script parameter sets isParam with its slot in index, and an
// expression sets isExpr with its number within the block in index. So "param2" gives isParam 1
// and index 2, while "param7" is taken as an expression with index 0.
struct ConditionCase {
    const char *line;
    const char *arg;
    int op;
    float value;
    int isParam, isExpr, index;
    // Null for a line that ends in "and", and for a line refused while it is read; in a fatal case
    // it therefore also tells whether a record may remain.
    const char *gotoName;
    const char *fatal; // "" when the line is accepted
};

class ConditionLines : public AIScriptTest, public testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionLines, ReadAsTheGrammarSays) {
    const ConditionCase &c = GetParam();
    // The script around the line supplies what the cases refer to. Speed is declared in slot 1, so
    // "Timer != Speed" must give index 1, and Attack, Open and X exist as states, which leaves
    // Nowhere as the one goto target that cannot be found.
    Write({{"cond.scp", std::string("PARAM 1 Speed 2.5\nSTATE S\nCONDITIONS\n") + c.line +
                            "\n}\n}\nSTATE Attack\n}\nSTATE Open\n}\nSTATE X\n}\n"}});
    LoadGlobal();
    AIScriptCondition *k = FirstCondition(State(Global("cond"), "S"));
    if (*c.fatal) {
        EXPECT_EQ(Fatals(), 1);
        EXPECT_TRUE(Saw(c.fatal)) << Reports();
        if (!c.gotoName) { // a line refused at once; a missing target is found later
            EXPECT_EQ(k, nullptr);
        }
        return;
    }
    EXPECT_EQ(Fatals(), 0) << Reports();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(Str(k->arg), Str(c.arg));
    EXPECT_EQ(k->op, c.op);
    EXPECT_EQ(k->value, c.value);
    EXPECT_EQ(k->isParam, c.isParam);
    EXPECT_EQ(k->isExpr, c.isExpr);
    EXPECT_EQ(k->index, c.index);
    EXPECT_EQ(Str(k->gotoName), Str(c.gotoName));
    // The target stands after the line's own state in the file, so it can be linked only once the
    // later states have been read. For the line ending in "and" the name is null and the lookup on
    // the right is made with null too.
    EXPECT_EQ(k->gotoState, State(Global("cond"), c.gotoName));
}

INSTANTIATE_TEST_SUITE_P(
    AIScript, ConditionLines,
    testing::Values(ConditionCase{"IF Timer > 5 goto Attack", nullptr, AISCRIPT_OP_GREATER, 5, 0, 0,
                                  0, "Attack", ""},
                    ConditionCase{"IF LocatorRange Door < 3 goto Open", "Door", AISCRIPT_OP_LESS, 3,
                                  0, 0, 0, "Open", ""},
                    ConditionCase{"IF PlayerRange Near 10 goto X", nullptr, 0, 0, 0, 0, 0, nullptr,
                                  "Script parse error 'cond/S' (IF PlayerRange Near 10 goto X)"},
                    ConditionCase{"IF Timer > param2 goto X", nullptr, AISCRIPT_OP_GREATER, 0, 1, 0,
                                  2, "X", ""},
                    ConditionCase{"IF Timer != Speed goto X", nullptr, AISCRIPT_OP_NOTEQUAL, 0, 1,
                                  0, 1, "X", ""},
                    ConditionCase{"IF Timer == param7 goto X", nullptr, AISCRIPT_OP_EQUAL, 0, 0, 1,
                                  0, "X", ""},
                    ConditionCase{"IF Timer = -0.5 goto X", nullptr, AISCRIPT_OP_EQUAL, -0.5f, 0, 0,
                                  0, "X", ""},
                    ConditionCase{"IF LocatorRange Door = 2 and", "Door", AISCRIPT_OP_EQUAL, 2, 0,
                                  0, 0, nullptr, ""},
                    ConditionCase{"IF Timer > 5", nullptr, 0, 0, 0, 0, 0, nullptr,
                                  "Script parse error 'cond/S' (IF Timer > 5)"},
                    ConditionCase{"IF Timer > 5 then X", nullptr, 0, 0, 0, 0, 0, nullptr,
                                  "Script parse error 'cond/S' (IF Timer > 5 then X)"},
                    ConditionCase{"IF Frobnicate > 5 goto X", nullptr, 0, 0, 0, 0, 0, nullptr,
                                  "Condition not found (Frobnicate)"},
                    ConditionCase{"IF Timer > 5 goto Nowhere", nullptr, AISCRIPT_OP_GREATER, 5, 0,
                                  0, 0, "Nowhere", "State 'Nowhere' not found from 'cond/S'"}));

// A block has room for four expressions. The five lines of A give records with index 0 to 3 and
// one fatal for the fifth, and the single expression in B gets index 0 again, because the
// numbering is per condition block.
TEST_F(AIScriptTest, AFifthExpressionInOneBlockIsFatalAndTheNextBlockStartsAgain) {
    std::string lines;
    for (int i = 0; i < 5; i++)
        lines += "IF Timer > Rand*" + std::to_string(i + 1) + " goto A\n";
    Write({{"expr.scp", "STATE A\nCONDITIONS\n" + lines +
                            "}\n}\nSTATE B\nCONDITIONS\nIF Timer > Rand goto A\n}\n}\n"}});
    LoadGlobal();
    EXPECT_EQ(Fatals(), 1);
    EXPECT_TRUE(Saw("Too many complex params in condition, increase AINUMCOMPLEXNPARAMS"))
        << Reports();
    ASSERT_NE(Global("expr"), nullptr);
    AIScript *s = Global("expr");
    int index = 0;
    // Walks the list in file order, so the counter also checks that expression numbers follow the
    // order of the lines.
    for (void *p = ZoListGetHead(&State(s, "A")->conditions); p;
         p = ZoListGetNext(&State(s, "A")->conditions, p), index++) {
        auto *k = static_cast<AIScriptCondition *>(p);
        EXPECT_TRUE(k->isExpr);
        EXPECT_EQ(k->index, index);
    }
    EXPECT_EQ(index, 4);
    AIScriptCondition *b = FirstCondition(State(s, "B"));
    EXPECT_TRUE(b->isExpr);
    EXPECT_EQ(b->index, 0);
    EXPECT_STREQ(b->expr, "Rand");
}

TEST_F(AIScriptTest, ANameTheGameKnowsWhileReadingIsAFixedValue) {
    // The hook has to be in place before LoadGlobal, since it is asked during reading. With Limit
    // known as 4, "Limit*2" is worked out at once to 8 and stored as a plain value, so no
    // expression is left to evaluate at run time.
    AISysSetScriptVariableHook([](AICreature *, AIScriptInst *inst, const char *name, float *v) {
        // A null instance marks the call made while a script is read. Answering 0 says that the
        // name is not known here; a name unknown at this point leaves its comparand an expression,
        // as Rand does in the test above.
        if (inst || std::string(name) != "Limit")
            return 0;
        *v = 4.0f;
        return 1;
    });
    Write({{"fixed.scp", "STATE A\nCONDITIONS\nIF Timer > Limit*2 goto A\n}\n}\n"}});
    LoadGlobal();
    AIScriptCondition *k = FirstCondition(State(Global("fixed"), "A"));
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->isExpr);
    EXPECT_EQ(k->value, 8.0f);
}

struct ActionCase {
    int words;
    int length;
    const char *fatal;
};

class ActionLines : public AIScriptTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(ActionLines, KeepTheirWordsWithinTheLimits) {
    const ActionCase &c = GetParam();
    std::string line = "Log";
    // Word i repeats one letter, 'a' for the first and 'p' for the sixteenth, so a lost, swapped
    // or cut word shows up in the comparison at the end.
    for (int i = 0; i < c.words; i++)
        line += " " + std::string(size_t(c.length), char('a' + i));
    // The unknown action stands in front of Log, to show that dropping it neither stops the block
    // nor leaves its words with the next action.
    Write({{"act.scp", "STATE A\nACTIONS\nFrobnicate 1 2\n" + line + "\n}\n}\n"}});
    LoadGlobal();
    EXPECT_EQ(Fatals(), *c.fatal ? 1 : 0) << Reports();
    if (*c.fatal) {
        EXPECT_TRUE(Saw(c.fatal)) << Reports();
    }
    AIScriptState *a = State(Global("act"), "A");
    ASSERT_EQ(CountList(&a->actions), 1); // the unknown action is dropped
    auto *action = static_cast<AIScriptAction *>(ZoListGetHead(&a->actions));
    // The two limits act differently. Of 17 words the first 16 are kept and the extra one is
    // refused, whereas a single word of 63 characters is dropped whole and not cut short, so the
    // action stays with 0 words; 62 characters still fit.
    const int kept = c.words > AISCRIPT_MAX_ACTION_PARAMS    ? AISCRIPT_MAX_ACTION_PARAMS
                     : c.length >= AISCRIPT_MAX_PARAM_LENGTH ? 0
                                                             : c.words;
    ASSERT_EQ(action->count, kept);
    for (int i = 0; i < kept; i++)
        EXPECT_EQ(std::string(action->params[i]), std::string(size_t(c.length), char('a' + i)));
}

INSTANTIATE_TEST_SUITE_P(AIScript, ActionLines,
                         testing::Values(ActionCase{16, 3, ""},
                                         ActionCase{17, 3, "Too many AI script params"},
                                         ActionCase{1, 62, ""},
                                         ActionCase{1, 63, "AI script param string too long"}));

TEST_F(AIScriptTest, AnUnknownActionIsDroppedWithoutAMessage) {
    Write({{"quiet.scp", "STATE A\nACTIONS\nFrobnicate 1 2\n}\n}\n"}});
    LoadGlobal();
    EXPECT_EQ(CountList(&State(Global("quiet"), "A")->actions), 0);
    EXPECT_FALSE(Saw("Frobnicate")) << Reports();
}

// A word that merely begins with a keyword is reported with the script and state it stands in.
// STATEX comes after the closing brace of S, hence 'p/' with an empty state name. Foo resembles no
// keyword and is passed over silently.
TEST_F(AIScriptTest, PartialKeywordsAreFatalInGlobalScriptsOnly) {
    const Files files = {
        {"p.scp", "STATE S\nACTIONS2\nFoo\n}\nSTATEX\nFoo bar\n"},
    };
    Write(files);
    LoadGlobal();
    EXPECT_EQ(Fatals(), 2) << Reports();
    EXPECT_TRUE(Saw("Partial match found on 'ACTIONS2' in 'p/S'"));
    EXPECT_TRUE(Saw("Partial match found on 'STATEX' in 'p/'"));
    EXPECT_FALSE(Saw("'Foo'"));

    Write(files, "LEVEL");
    LoadLevel();
    // The count runs on from the global load, so still 2 means that the same text added no fatal
    // as a level script.
    EXPECT_EQ(Fatals(), 2);
    ASSERT_EQ(CountList(&level.scripts), 1);
}

// Base is moved to the head of the list wherever it stands in the file, and the others keep their
// order. State names compare without regard to case, both for Base and for duplicates: "base" is
// recognized, and "one" clashes with "One".
TEST_F(AIScriptTest, BaseGoesFirstAndAStateNameIsUsedOnce) {
    Write({{"order.scp", "STATE One\n}\nSTATE base\n}\nSTATE Two\n}\n"},
           {"dup.scp", "STATE One\n}\nSTATE one\n}\n"}});
    LoadGlobal();
    AIScript *s = Global("order");
    auto *first = static_cast<AIScriptState *>(ZoListGetHead(&s->states));
    EXPECT_STREQ(first->name, "base");
    EXPECT_STREQ(static_cast<AIScriptState *>(ZoListGetTail(&s->states))->name, "Two");
    EXPECT_EQ(Fatals(), 1);
    EXPECT_TRUE(Saw("Duplicated script state 'One' in 'dup'")) << Reports();
}

TEST_F(AIScriptTest, ParamsAndReferenceBlocks) {
    // Covers the accepted spellings: a reference block may open with a brace on its own line or
    // run on behind the keyword, and its closing brace may share a line with the last setting. A
    // slot number may be hexadecimal with a leading $, a missing value reads as 0, and the
    // out-of-range slot 9 raises no fatal.
    Write({{"refs.scp", "PARAM 0 Range 4.5\nPARAM 9 Lost 1\nPARAM $2 Hex\n"
                        "REFERENCESCRIPT Script=Top }\n"
                        "STATE Patrol\nREFERENCESCRIPT\n{\nScript=Flee ReturnState=Patrol\n"
                        "Source=Level\nCONDITIONS\nIF Timer > 2\n}\n}\n"
                        "REFERENCESCRIPT ReturnState=Patrol }\n}\n"}});
    LoadGlobal();
    AIScript *s = Global("refs");
    EXPECT_STREQ(s->params[0].name, "Range");
    EXPECT_EQ(s->params[0].value, 4.5f);
    EXPECT_STREQ(s->params[2].name, "Hex");
    EXPECT_EQ(s->params[2].value, 0.0f);
    EXPECT_EQ(s->params[1].name, nullptr);
    ASSERT_EQ(CountList(&s->refs), 1);
    auto *top = static_cast<AIScriptRef *>(ZoListGetHead(&s->refs));
    EXPECT_STREQ(top->scriptName, "Top");
    // Without a Source word a reference looks among both global and level scripts; Source=Level,
    // as in the Flee block, narrows it to the level's own.
    EXPECT_EQ(top->sources, AISCRIPTREF_GLOBAL | AISCRIPTREF_LEVEL);
    AIScriptState *patrol = State(s, "Patrol");
    // The state holds two reference blocks, but the second gives just a ReturnState and no script,
    // so one record is left.
    ASSERT_EQ(CountList(&patrol->refs), 1);
    auto *flee = static_cast<AIScriptRef *>(ZoListGetHead(&patrol->refs));
    EXPECT_STREQ(flee->scriptName, "Flee");
    EXPECT_STREQ(flee->returnName, "Patrol");
    EXPECT_EQ(flee->sources, AISCRIPTREF_LEVEL);
    ASSERT_EQ(CountList(&flee->conditions), 1); // a reference's line may end after the comparand
    EXPECT_EQ(Fatals(), 0) << Reports();
    EXPECT_TRUE(Saw("xRefScript")); // the nameless block is dropped
}

TEST_F(AIScriptTest, IncludeReadsAnotherFileIntoTheScript) {
    // The list names main alone. The states of more.scp join it between A and C, giving three, and
    // the included file does not become a script in its own right.
    Write({{"main.scp", "STATE A\n}\nINCLUDE more.scp\nSTATE C\n}\n"},
           {"more.scp", "STATE B\n}\n"},
           {"script.txt", "main\n"}});
    LoadGlobal();
    AIScript *s = Global("main");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CountList(&s->states), 3);
    EXPECT_NE(State(s, "B"), nullptr);
    EXPECT_EQ(Global("more"), nullptr);
}

TEST_F(AIScriptTest, PacksAreUsedWhenTheSettingsSaySo) {
    // The pack and the loose file share a script name but hold differently named states, so the
    // state that is found tells which source was read.
    WritePak({{"a.scp", "STATE FromPak\n}\n"}});
    Write({{"a.scp", "STATE FromDir\n}\n"}});
    LoadGlobal();
    ASSERT_NE(Global("a"), nullptr);
    EXPECT_NE(State(Global("a"), "FromPak"), nullptr);
    // The pack stays at the buffer's top only while the scripts load.
    EXPECT_LT(cursor, end - 64);

    // Starts the second load from a fresh framework, with packs turned off afterwards; the same
    // script name must now give the state of the loose file.
    fwtest::ResetFramework();
    AIScriptSetGameConditions(nullptr);
    AISysSetUsePakFiles(0);
    LoadGlobal();
    ASSERT_NE(Global("a"), nullptr);
    EXPECT_NE(State(Global("a"), "FromDir"), nullptr);
}

// The list in the pack names b, which the pack lacks. By default that leaves a message and loading
// goes on with the other names; with the report setting on, the same pack gives a fatal.
TEST_F(AIScriptTest, AFileMissingFromThePackIsFatalOnlyWhenAskedFor) {
    WritePak({{"a.scp", "STATE A\n}\n"}, {"script.txt", "a\nb\n"}});
    LoadGlobal();
    EXPECT_EQ(Fatals(), 0);
    EXPECT_TRUE(Saw("Pakfile does not contain b.scp")) << Reports();
    EXPECT_NE(Global("a"), nullptr);

    fwtest::ResetFramework();
    AISysSetReportMissingFiles(1);
    LoadGlobal();
    EXPECT_EQ(Fatals(), 1);
    EXPECT_TRUE(Saw("File b.scp not found in packfile")) << Reports();
}

TEST_F(AIScriptTest, TheListStopsAt128NamesWithAWarning) {
    std::string list;
    for (int i = 0; i < 130; i++)
        list += "s" + std::to_string(i) + "\n";
    // Names s0 to s127 make up the 128 that are taken, so s127 is the last one loaded and s128 the
    // first one left out. Files are written for just these two; the other listed names have none,
    // which is no fatal by default.
    Write({{"script.txt", list}, {"s127.scp", "STATE A\n}\n"}, {"s128.scp", "STATE A\n}\n"}});
    LoadGlobal();
    EXPECT_NE(Global("s127"), nullptr);
    EXPECT_EQ(Global("s128"), nullptr);
    EXPECT_TRUE(Saw("script.txt names more than 128 scripts")) << Reports();
    EXPECT_EQ(Fatals(), 0);
}

TEST_F(AIScriptTest, ListedNamesAndPathsAreBounded) {
    // The first name has 16 characters and is refused with a fatal, but the line after it is still
    // read. The 300-character directory then checks the path limit apart from the name limit.
    Write({{"script.txt", "abcdefghijklmnop\nok\n"}, {"ok.scp", "STATE A\n}\n"}});
    LoadGlobal();
    EXPECT_EQ(Fatals(), 1);
    EXPECT_TRUE(Saw("Script name too long"));
    EXPECT_NE(Global("ok"), nullptr);

    const std::string dir(300, 'd');
    AIScriptLoadAll(dir.c_str(), &cursor, end, nullptr);
    EXPECT_TRUE(Saw("AI script path too long")) << Reports();
}

// The loader is given 40 bytes of the memory, too few for even this small script. More than one
// allocation may fail, hence at least one fatal, and the cursor must never have moved beyond the
// end it was given.
TEST_F(AIScriptTest, TheBufferIsChecked) {
    Write({{"a.scp", "STATE A\n}\n"}});
    uint8_t *small = memory.data();
    AIScriptLoadAll("Scripts", &small, memory.data() + 40, nullptr);
    EXPECT_GE(Fatals(), 1);
    EXPECT_TRUE(Saw("AIScriptBufferAlloc: Buffer not big enough!!!!!!!!!!!!")) << Reports();
    EXPECT_LE(small, memory.data() + 40);
}

TEST_F(AIScriptTest, LevelScriptsDeriveFromTheirBases) {
    // The base is a global script and both kids belong to the level. Kid overrides slot 1 and Walk
    // and inherits slot 0 and the Base state, so each kind of merge has one item to check.
    Write({{"base.scp", "PARAM 0 Range 3\nPARAM 1 Speed 2\nSTATE Base\nCONDITIONS\n"
                        "IF Timer > 1 goto Walk\n}\n}\nSTATE Walk\nACTIONS\nLog base\n}\n}\n"}});
    LoadGlobal();
    Write({{"kid.scp", "DERIVEFROMSCRIPT\nScript=base\n}\nPARAM 1 Fast 9\n"
                       "STATE Walk\nACTIONS\nLog kid\n}\n}\n"},
           {"kid2.scp", "DERIVEFROMSCRIPT Script=kid Source=Level }\nSTATE Extra\n}\n"}},
          "LEVEL");
    LoadLevel();
    EXPECT_EQ(Fatals(), 0) << Reports();
    AIScript *kid = AIScriptFind(&level, "kid", 0, 1, 0);
    ASSERT_NE(kid, nullptr);
    EXPECT_TRUE(kid->flags & AISCRIPT_LEVEL);
    EXPECT_FALSE(kid->flags & AISCRIPT_DERIVE_PENDING);
    // Its own Walk and the copied Base: a state of the same name is not added a second time.
    EXPECT_EQ(CountList(&kid->states), 2);
    auto *walk = static_cast<AIScriptAction *>(ZoListGetHead(&State(kid, "Walk")->actions));
    EXPECT_STREQ(walk->params[0], "kid"); // its own state replaces the base's
    EXPECT_STREQ(kid->params[0].name, "Range");
    EXPECT_STREQ(kid->params[1].name, "Fast");
    // The copied goto leads to the derived script's own state.
    EXPECT_EQ(FirstCondition(State(kid, "Base"))->gotoState, State(kid, "Walk"));
    // Kid2 has one state of its own and must end with three, Extra, Walk and Base. Base reaches it
    // only through kid, so kid has to be complete before kid2 copies from it.
    AIScript *kid2 = AIScriptFind(&level, "kid2", 0, 1, 0);
    EXPECT_EQ(CountList(&kid2->states), 3);
}

TEST_F(AIScriptTest, DerivationThatCanNeverFinishIsFatalInsteadOfEndless) {
    // Three awkward chains at once. The level's a and b wait for each other, and c derives from a
    // global script whose own base does not exist. The single fatal is for the a and b circle;
    // neither g nor c adds one.
    Write({{"g.scp", "DERIVEFROMSCRIPT Script=nothing }\nSTATE A\n}\n"}});
    LoadGlobal();
    Write({{"a.scp", "DERIVEFROMSCRIPT Script=b Source=Level }\nSTATE A\n}\n"},
           {"b.scp", "DERIVEFROMSCRIPT Script=a Source=Level }\nSTATE B\n}\n"},
           {"c.scp", "DERIVEFROMSCRIPT Script=g }\nSTATE C\n}\n"}},
          "LEVEL");
    LoadLevel();
    EXPECT_EQ(Fatals(), 1);
    EXPECT_TRUE(Saw("Failed to derive 'a' from 'b'")) << Reports();
    // After giving up, no level script may be left marked as pending, whether it was in the circle
    // or not.
    for (void *p = ZoListGetHead(&level.scripts); p; p = ZoListGetNext(&level.scripts, p))
        EXPECT_FALSE(static_cast<AIScript *>(p)->flags & AISCRIPT_DERIVE_PENDING);
}

TEST_F(AIScriptTest, AMissingBaseIsFatal) {
    Write({{"a.scp", "DERIVEFROMSCRIPT Script=ghost }\nSTATE A\n}\n"}}, "LEVEL");
    LoadLevel();
    EXPECT_EQ(Fatals(), 1);
    EXPECT_TRUE(Saw("Failed to find 'a' from 'ghost'")) << Reports();
}

TEST_F(AIScriptTest, BindingResolvesReferencesAndParsesArguments) {
    // One state holds what binding has to settle: a condition argument to parse, a reference to a
    // script that does not exist, and a reference with a return state that does. The argument is
    // kept as text by the loader and is turned into a number here.
    Write({{"m.scp",
            "STATE Base\nCONDITIONS\nIF Where Door = 7 goto Base\n}\n"
            "REFERENCESCRIPT Script=ghost }\nREFERENCESCRIPT Script=sub ReturnState=Base }\n}\n"},
           {"sub.scp", "STATE Base\n}\n"}});
    LoadGlobal();
    AIScriptBindLevel(&level);
    AIScript *m = Global("m");
    EXPECT_EQ(m->baseState, State(m, "Base"));
    EXPECT_EQ(FirstCondition(m->baseState)->parsed, 7u);
    EXPECT_EQ(seen.parsed, std::vector<std::string>{"Door"});
    // No "default" script: the reference to a script that exists nowhere is removed for good.
    ASSERT_EQ(CountList(&m->baseState->refs), 1);
    auto *sub = static_cast<AIScriptRef *>(ZoListGetHead(&m->baseState->refs));
    EXPECT_EQ(sub->script, Global("sub"));
    EXPECT_EQ(sub->returnState, m->baseState);
    AIScriptBindLevel(nullptr);
    EXPECT_EQ(FirstCondition(m->baseState)->parsed, 3u); // per level, replaced at each binding
    // A "default" that comes later does not bring the removed reference back.
    Write({{"default.scp", "STATE Base\n}\n"}}, "MORE");
    // Adds to the global scripts that are already loaded, so m keeps its earlier binding result
    // when the level is bound again.
    AIScriptLoadList(nullptr, "More", &cursor, end, nullptr);
    ASSERT_NE(Global("default"), nullptr);
    AIScriptBindLevel(&level);
    EXPECT_EQ(CountList(&m->baseState->refs), 1);
}

TEST_F(AIScriptTest, AMissingReferenceFallsBackToDefault) {
    // The bad reference has two faults that are handled apart. The unknown script is replaced by
    // default without a fatal, while the unknown return state is reported, and the reference still
    // stays in the list.
    Write({{"m.scp", "STATE Base\nREFERENCESCRIPT Script=ghost ReturnState=Nowhere }\n}\n"},
           {"default.scp", "STATE Base\n}\n"}});
    LoadGlobal();
    AIScriptBindLevel(&level);
    AIScript *m = Global("m");
    ASSERT_EQ(CountList(&m->baseState->refs), 1);
    EXPECT_EQ(static_cast<AIScriptRef *>(ZoListGetHead(&m->baseState->refs))->script,
              Global("default"));
    EXPECT_EQ(Fatals(), 1);
    EXPECT_TRUE(Saw("Return state 'Nowhere' not found in 'm/Base'")) << Reports();
}

TEST_F(AIScriptTest, ScriptNamesByIndexPutTheLevelFirst) {
    Write({{"a.scp", "STATE A\n}\n"}, {"b.scp", "STATE B\n}\n"}});
    LoadGlobal();
    Write({{"b.scp", "STATE B\n}\n"}, {"c.scp", "STATE C\n}\n"}}, "LEVEL");
    LoadLevel();
    std::vector<std::string> names;
    for (int i = 0; const char *n = AIScriptGetNameByIndex(&level, i); i++)
        names.push_back(n);
    // Counts through the level's scripts first and the global ones after them. The b that exists
    // in both is listed once, in the level's place, so the global list adds just a.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "a"}));
    // The lookup ignores case and, when a name exists in both lists, gives the level's script.
    EXPECT_EQ(AIScriptFind(&level, "B", 0, 1, 1)->flags & AISCRIPT_LEVEL, AISCRIPT_LEVEL);
    EXPECT_EQ(AIScriptFind(&level, "nothing", 1, 1, 1), nullptr);
}

} // namespace
} // namespace aitest
