/*
 * Supplies the conditions and actions that test scripts call, and the set-up that ties them to the
 * running test. The row functions are plain function pointers with no link to the fixture, so they
 * reach it through the globals rows and reportLines, which SetUp aims at the fixture's members. A
 * test first writes its scripts as loose files or as a pack, then loads them with the fixture's
 * loaders, and afterwards reads what the rows and the report hooks recorded.
 */
#include "ai_fixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "gameapi/ai/aisys/aiscript.h"
#include "tests/gameapi/framework_fixture.h"

namespace aitest {

Rows *rows;

namespace {

// The report hooks push through this pointer. TearDown removes those hooks before the fixture, and
// the vector with it, goes away.
std::vector<std::string> *reportLines;

float Timer(AILevelData *, AIScriptInst *inst, AICreature *, const char *, uint32_t) {
    return inst->timer;
}

float Flag(AILevelData *, AIScriptInst *, AICreature *, const char *arg, uint32_t) {
    const std::string name = arg ? arg : "";
    // A name that was not set is created by the lookup, so it answers 0.0 and its count starts
    // from 0. LocatorRange and PlayerRange share this function, so their calls are counted under
    // the argument, not under the condition's name.
    rows->evaluated[name]++;
    return rows->flags[name];
}

float Random(AILevelData *, AIScriptInst *, AICreature *, const char *, uint32_t) {
    rows->evaluated["Random"]++;
    // Each call uses up the front answer: with {0.2, 0.7} the calls give 0.2, 0.7 and from then on
    // 0.
    const float v = rows->randoms.empty() ? 0.0f : rows->randoms.front();
    if (!rows->randoms.empty())
        rows->randoms.erase(rows->randoms.begin());
    return v;
}

float Where(AILevelData *, AIScriptInst *, AICreature *, const char *, uint32_t parsed) {
    return static_cast<float>(parsed);
}

uint32_t ParseWhere(AILevelData *level, const char *arg) {
    rows->parsed.push_back(arg ? arg : "");
    // The result tells whether a level was passed. Where returns it unchanged, so a test can read
    // 7 or 3 as the condition's value.
    return level ? 7u : 3u;
}

const AIConditionRow kConditions[] = {
    {"Timer", Timer, nullptr},       {"Flag", Flag, nullptr},
    {"LocatorRange", Flag, nullptr}, {"PlayerRange", Flag, nullptr},
    {"Random", Random, nullptr},     {"PreviousResult", nullptr, nullptr},
    {"Where", Where, ParseWhere},    {nullptr, nullptr, nullptr},
};

std::string Joined(char **params, int count) {
    std::string s;
    for (int i = 0; i < count; i++)
        s += (i ? " " : "") + std::string(params[i] ? params[i] : "");
    return s;
}

int Log(AILevelData *, AIScriptInst *, AICreature *, char **params, int count, int, float) {
    rows->log.push_back(Joined(params, count));
    return 1;
}

// Wait n: finishes at its n-th call.
int Wait(AILevelData *, AIScriptInst *inst, AICreature *, char **params, int count, int first,
         float) {
    rows->log.push_back(std::string("wait:") + (first ? "first" : "again"));
    // With "Wait 3" and a counter starting at 0 the calls return 0, 0 and 1. Without a word the
    // limit is 1, so the first call finishes.
    inst->actionFrames++;
    return inst->actionFrames >= (count > 0 ? std::atoi(params[0]) : 1);
}

// Interrupt priority id state time
int Interrupt(AILevelData *, AIScriptInst *inst, AICreature *, char **params, int count, int,
              float) {
    // Any other number of words raises and logs nothing, yet the action still finishes.
    if (count == 4)
        rows->log.push_back(AISysRaiseInterrupt(inst, std::atoi(params[0]), std::atoi(params[1]),
                                                params[2], std::strtof(params[3], nullptr))
                                ? "raised"
                                : "refused");
    return 1;
}

int Goto(AILevelData *, AIScriptInst *inst, AICreature *, char **params, int count, int, float) {
    if (count > 0)
        AIScriptGotoState(inst, params[0]);
    return 1;
}

const AIActionRow kActions[] = {
    {"Log", Log}, {"Wait", Wait}, {"Interrupt", Interrupt}, {"Goto", Goto}, {nullptr, nullptr},
};

} // namespace

void AIScriptTest::SetUp() {
    rows = &seen;
    reportLines = &lines;
    // Only a lambda without captures converts to a plain function pointer, hence the detour
    // through reportLines.
    ZoErrorHook = ZoWarningHook = ZoDebugMsgHook = [](const char *l) { reportLines->push_back(l); };
    fwtest::ResetFramework();
    AIScriptSetGameConditions(kConditions);
    AIScriptSetGameActions(kActions);
    // The buffer starts as 0xCD bytes, not zeros, so a field the loader leaves unset does not pass
    // for 0.
    memory.assign(1 << 20, 0xCD);
    cursor = memory.data();
    end = memory.data() + memory.size();
}

void AIScriptTest::TearDown() {
    fwtest::ResetFramework();
    ZoErrorHook = ZoWarningHook = ZoDebugMsgHook = nullptr;
    ZoErrorStatus = 0;
    rows = nullptr;
}

std::string Listing(const Files &files) {
    std::string list;
    for (const auto &[name, text] : files)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".scp") == 0)
            list += name.substr(0, name.size() - 4) + "\n";
    return list;
}

namespace {
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}
} // namespace

void AIScriptTest::Write(const Files &files, const std::string &dir) {
    std::filesystem::create_directories(zotest::HostRoot() + "/" + dir);
    for (const auto &[name, text] : files)
        zotest::WriteHostFile(dir + "/" + Upper(name), text);
    // The lookup uses the lower-case key. A list given as "SCRIPT.TXT" would be written above and
    // then replaced by the generated one.
    if (!files.count("script.txt"))
        zotest::WriteHostFile(dir + "/SCRIPT.TXT", Listing(files));
}

void AIScriptTest::WritePak(const Files &files, const std::string &dir) {
    std::vector<zotools::PakItem> items;
    // Names go into the pack as given, while Write turns them to upper case.
    for (const auto &[name, text] : files)
        items.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
    if (!files.count("script.txt")) {
        const std::string list = Listing(files);
        items.push_back({"script.txt", std::vector<uint8_t>(list.begin(), list.end())});
    }
    const std::vector<uint8_t> pak = zotools::WritePak(2, items);
    std::filesystem::create_directories(zotest::HostRoot() + "/" + dir);
    zotest::WriteHostFile(dir + "/AI.PAK", std::string(pak.begin(), pak.end()));
}

bool AIScriptTest::Saw(const std::string &text) const {
    for (const std::string &l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

std::string AIScriptTest::Reports() const {
    std::string s;
    for (const std::string &l : lines)
        s += l + "\n";
    return s;
}

int CountList(const ZoList *list) {
    int n = 0;
    for (void *p = ZoListGetHead(list); p; p = ZoListGetNext(list, p))
        n++;
    return n;
}

} // namespace aitest
