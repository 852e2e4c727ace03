// Set-up from the token list, the module table and the registries.
#include <gtest/gtest.h>

#include "char_fixture.h"
#include "zolistman.h"
#include "zomem.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using chartest::CharTest;
using zotest::ConsoleCapture;
using zotest::FatalTrap;

// A list holding nothing but its closing 0 leaves the built-in sizes: 16 definitions, 16
// instances, 64 records for eight of the tables and none for sems, sfxs and layers.
TEST_F(CharTest, OnlyTheEndTokenGivesTheDefaults) {
    charbaseInit(&cursor_, end_, 0);
    const CharBaseState &s = CharBase;
    EXPECT_EQ(s.maxChars, 16);
    EXPECT_EQ(s.maxInstances, 16);
    EXPECT_EQ(s.instances->count, 16);
    for (int cap :
         {s.animFiles.capacity, s.nexts.capacity, s.entries.capacity, s.groups.capacity,
          s.poiDefs.capacity, s.pois.capacity, s.jointDefs.capacity, s.animFlags.capacity})
        EXPECT_EQ(cap, 64);
    EXPECT_EQ(s.sems.capacity, 0);
    EXPECT_EQ(s.sfxs.capacity, 0);
    EXPECT_EQ(s.layers.capacity, 0);
    EXPECT_EQ(s.moduleCount, 0);
    EXPECT_EQ(charbaseModuleDataSize(), 0);
    EXPECT_EQ(s.pakEnabled, 1);
    EXPECT_EQ(s.pakRequired, 0);
    // The definition pool is one free chain of 16.
    int free = 0;
    for (CHARDEF *d = s.freeDefs; d; d = d->next)
        free++;
    EXPECT_EQ(free, 16);
    ConsoleCapture capture;
    FatalTrap trap;
    // Without a CB_POIDATAHANDLERS entry the table has no room, so the very first handler is one
    // too many. The trap counts the fatal error and lets the call return, which is why the test
    // can go on to the SEM table.
    charbaseAddPOIDataHandler("SFX", nullptr, nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("Too many POI data handlers - increase the CB_POIDATAHANDLERS "
                                  "entry at charbaseInit"),
              std::string::npos);
    charbaseAddSEMHandler("X", nullptr, nullptr);
    EXPECT_NE(capture.text().find("Too many SEM data handlers - increase the CB_SEMHANDLERS entry "
                                  "at charbaseInit"),
              std::string::npos);
}

// The game's limits: every table carved at its size, one after another, each at a multiple of 4.
TEST_F(CharTest, TheGameLimitsCarveEveryTableInOrder) {
    // Read before the init, which moves cursor_ past what it carves.
    const uint32_t start = cursor_;
    // Tokens and sizes in pairs, closed by 0. The order of the pairs does not set the order of the
    // tables: the two handler sizes of 32 stand before the 800 layers, yet the layers are carved
    // first. No pair names the anim flags, overrides or sfxs, so these come out at 64, 64 and 0.
    charbaseInit(&cursor_, end_, 1, 90, 2, 1400, 3, 400, 4, 128, 5, 1100, 6, 1000, 8, 600, 20, 32,
                 21, 32, 19, 800, 11, 80, 7, 78, 9, 384, 10, 1400, 0);
    const CharBaseState &s = CharBase;
    auto at = [](const void *p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); };
    auto up = [](uint32_t v) { return (v + 3) & ~3u; };
    uint32_t c = start;
    // c holds the end of the previous table, so the calls below must follow the carving order, and
    // a table of the wrong size shows up as a wrong address at the next one. An end at 0x1005, for
    // example, puts the next table at 0x1008.
    auto expectNext = [&](const void *table, uint32_t bytes) {
        EXPECT_EQ(at(table), up(c));
        c = up(c) + bytes;
    };
    expectNext(s.defs, 90 * sizeof(CHARDEF));
    expectNext(s.animFiles.records, 1400 * sizeof(CHARANIMFILE));
    expectNext(s.nexts.records, 400 * sizeof(CHARANIMNEXT));
    expectNext(s.sems.records, 128 * sizeof(ACTIVESEM));
    expectNext(s.animFlags.records, 64 * sizeof(ACTIVEANIMFLAG));
    expectNext(s.entries.records, 1100 * sizeof(CHARANIMENTRY));
    expectNext(s.groups.records, 1000 * sizeof(CHARANIMGROUP));
    expectNext(s.poiDefs.records, 600 * sizeof(POIDEF));
    // The head of the free list equals the start of the table only while no node has been taken,
    // so this has to be checked straight after the init. The same goes for overrideFree below.
    expectNext(s.jointCbFree, 384 * sizeof(CHARJOINTCB));
    expectNext(s.jointDefs.records, 80 * sizeof(JOINTDEF));
    expectNext(s.overrideFree, 64 * sizeof(CHARJOINTOVERRIDE));
    expectNext(s.pois.records, 1400 * sizeof(ACTIVEPOI));
    // A table of no records still gets an aligned address, and the layers then start at that same
    // address.
    expectNext(s.sfxs.records, 0);
    expectNext(s.layers.records, 800 * sizeof(ACTIVELAYER));
    expectNext(s.poiHandlers, 32 * sizeof(POIDATAHANDLER));
    expectNext(s.semHandlers, 32 * sizeof(SEMHANDLER));
    EXPECT_EQ(s.instances->count, 78);
    // A lower bound only: at least 78 bare instances must fit behind the last table. What the pool
    // adds to that is left open.
    EXPECT_GE(cursor_, c + 78 * sizeof(CHARINST));
    // The joint-callback nodes chain through their first field, the last ending it.
    int nodes = 0;
    for (CHARJOINTCB *n = s.jointCbFree; n; n = n->next)
        nodes++;
    EXPECT_EQ(nodes, 384);
}

TEST_F(CharTest, PackSwitchesAndUnknownTokens) {
    charbaseInit(&cursor_, end_, CB_PAKREQUIRED, 1, 0);
    EXPECT_EQ(CharBase.pakEnabled, 1);
    EXPECT_EQ(CharBase.pakRequired, 1);
    // CB_NOPAK 1 turns packs off and also drops the CB_PAKREQUIRED that stands before it in the
    // same list, so packs are not both disabled and required.
    charbaseInit(&cursor_, end_, CB_PAKREQUIRED, 1, CB_NOPAK, 1, 0);
    EXPECT_EQ(CharBase.pakEnabled, 0);
    EXPECT_EQ(CharBase.pakRequired, 0);
    charbaseInit(&cursor_, end_, CB_NOPAK, 0, 0);
    EXPECT_EQ(CharBase.pakEnabled, 1);
    ConsoleCapture capture;
    FatalTrap trap;
    // The message names the token. A count of exactly 1 shows that the 5 behind it sets off no
    // second fatal error.
    charbaseInit(&cursor_, end_, 99, 5, 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("Unknown token 99 in charbaseInit"), std::string::npos);
}

TEST_F(CharTest, TheDefaultCallbacksAnnounceThemselves) {
    charbaseInit(&cursor_, end_, 0);
    ConsoleCapture capture;
    FatalTrap trap;
    // The default allocator has nothing to give: it raises a fatal error and returns null. The
    // default string allocator below does work and merely prints a notice.
    EXPECT_EQ(CharBase.alloc(16, 16), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("CHARSYS - Default Allocator Used but not set"),
              std::string::npos);
    char *copy = CharBase.stringAlloc("Bob");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Bob");
    // The copy belongs to the caller and goes back through ZO_FREE.
    ZO_FREE(copy);
    EXPECT_NE(capture.text().find("CHARSYS - Default String Allocator Used - you really should "
                                  "supply your own at charsysInit"),
              std::string::npos);
    EXPECT_EQ(CharBase.sfxLookup("Step"), -1);
    EXPECT_EQ(CharBase.appDataCreate(), nullptr);
}

// sizeMask has a size and an alignment mask for each module in order of registration, offsets the
// place expected for each, and dataSize the total for one instance.
struct ModuleCase {
    std::vector<std::pair<uint32_t, uint32_t>> sizeMask;
    std::vector<uint32_t> offsets;
    int dataSize;
};

TEST_F(CharTest, ModuleOffsetsRoundToTheNextModulesAlignment) {
    // In the first case the offsets are 0, 16 and 16 + 64 = 80, and the total 80 + 576 = 656. In
    // the second the first module ends at 10, which the next one's mask 15 rounds up to 16; its
    // end at 26 becomes a total of 32. The third shows that the total is rounded to 16 even when
    // the mask is 0.
    const ModuleCase cases[] = {
        {{{16, 15}, {64, 15}, {576, 15}}, {0, 16, 80}, 656},
        {{{10, 0}, {10, 15}}, {0, 16}, 32},
        {{{3, 0}}, {0}, 16},
    };
    for (const ModuleCase &c : cases) {
        fwtest::ResetFramework();
        // Filled completely before an address is taken, since push_back may move the elements and
        // leave earlier pointers dangling.
        std::vector<CHARMODULE> mods;
        for (auto [size, mask] : c.sizeMask)
            mods.push_back({"M", size, mask, nullptr, nullptr, nullptr, nullptr, 0});
        charbaseInit(&cursor_, end_, 0);
        for (size_t i = 0; i < mods.size(); i++)
            EXPECT_EQ(charbaseAddModule(&mods[i]), int(i));
        for (size_t i = 0; i < mods.size(); i++)
            EXPECT_EQ(CharBase.modules[i].offset, c.offsets[i]);
        EXPECT_EQ(charbaseModuleDataSize(), c.dataSize);
    }
}

// The init hooks store index + 1, so 0 means that a hook was not called.
int initCalls[3];
void ModInit0(int index, uint32_t *, uint32_t) {
    initCalls[0] = index + 1;
}
void ModInit2(int index, uint32_t *cursor, uint32_t) {
    initCalls[2] = index + 1;
    *cursor += 16; // takes memory of its own
}
// Pairs the number of a hook, 0 for create and 2 for update, with the data pointer it was given.
// Both hooks add to one list so that their order can be checked.
std::vector<std::pair<int, void *>> moduleCalls;
void ModCreate(CHARINST *, void *data) {
    moduleCalls.push_back({0, data});
}
void ModUpdate(CHARINST *, void *data) {
    moduleCalls.push_back({2, data});
}

TEST_F(CharTest, ModulesThroughTheTokenAreInitialisedAndCalledInOrder) {
    const CHARMODULE a{"SFX", 16, 15, ModInit0, ModCreate, nullptr, ModUpdate, 0};
    const CHARMODULE b{"PTL", 64, 15, nullptr, nullptr, nullptr, nullptr, 0};
    const CHARMODULE c{"VFX", 576, 15, ModInit2, ModCreate, nullptr, nullptr, 0};
    initCalls[0] = initCalls[1] = initCalls[2] = 0;
    moduleCalls.clear();
    charbaseInit(&cursor_, end_, CB_MODULE, Addr(&a), CB_MODULE, Addr(&b), CB_MODULE, Addr(&c), 0);
    EXPECT_EQ(initCalls[0], 1);
    EXPECT_EQ(initCalls[2], 3);
    // The same three sizes as in the first case above, so 656 bytes of module data follow the
    // instance in each pool element.
    EXPECT_EQ(CharBase.instances->elementSize, sizeof(CHARINST) + 656);
    // Aligned to 16 because the modules' masks ask for it. The bytes may stay unset, as the hooks
    // here ignore the instance.
    alignas(16) uint8_t inst[sizeof(CHARINST) + 656];
    CHARINST *i = reinterpret_cast<CHARINST *>(inst);
    charbaseModulesCreate(i);
    charbaseModulesUpdate(i);
    charbaseModulesDestroy(i);
    // Two creates and one update: a null hook is skipped, b has none, and the destroy hook is null
    // in all three. The data of c lies at 16 + 64 = 80.
    ASSERT_EQ(moduleCalls.size(), 3u);
    EXPECT_EQ(moduleCalls[0].second, inst + sizeof(CHARINST));
    EXPECT_EQ(moduleCalls[1].second, inst + sizeof(CHARINST) + 80);
    EXPECT_EQ(moduleCalls[2].first, 2);
}

TEST_F(CharTest, TheThirtyThirdModuleIsRefused) {
    charbaseInit(&cursor_, end_, 0);
    const CHARMODULE m{"M", 4, 3, nullptr, nullptr, nullptr, nullptr, 0};
    // The same module goes in again and again, so duplicates are accepted and the table's length
    // is the limit.
    for (int i = 0; i < MaxCharModules; i++)
        ASSERT_EQ(charbaseAddModule(&m), i);
    // Taken with the table full, to show that the refused call changes neither the count nor the
    // data size.
    const int size = charbaseModuleDataSize();
    ConsoleCapture capture;
    FatalTrap trap;
    EXPECT_EQ(charbaseAddModule(&m), -1);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("MaxCharModules reached!"), std::string::npos);
    EXPECT_EQ(CharBase.moduleCount, MaxCharModules);
    EXPECT_EQ(charbaseModuleDataSize(), size);
}

TEST_F(CharTest, AttributesAndFlags) {
    charbaseInit(&cursor_, end_, 0);
    EXPECT_EQ(charbaseAddAnimAttr("ATTACK", 3), 1);
    {
        ConsoleCapture capture;
        FatalTrap trap;
        // One id is out of range and the other already taken. Both are fatal, and slot 3 keeps its
        // first name.
        charbaseAddAnimAttr("X", 16);
        charbaseAddAnimAttr("Y", 3);
        EXPECT_EQ(trap.count(), 2);
        EXPECT_NE(capture.text().find("charbaseAddAnimAttr - id out of range 16"),
                  std::string::npos);
        EXPECT_NE(capture.text().find("charbaseAddAnimAttr - duplicate attr id 3"),
                  std::string::npos);
    }
    EXPECT_STREQ(CharBase.animAttrs[3], "ATTACK");
    // Static, with a buffer for each flag, so that pointers to the names stay valid beyond the
    // loop and the test body.
    static char names[33][16];
    for (int i = 0; i < 32; i++) {
        std::snprintf(names[i], sizeof names[i], "F%d", i);
        EXPECT_EQ(charbaseAddAnimFlag(names[i]), i);
    }
    // Names match without regard to case, and the result is the flag's index.
    EXPECT_EQ(charbaseFindAnimFlag("f7"), 7);
    EXPECT_EQ(charbaseFindAnimFlag("none"), -1);
    ConsoleCapture capture;
    FatalTrap trap;
    charbaseAddAnimFlag("extra");
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("charbaseAddAnimFlag: Too many animflags - up to 32 may be "
                                  "defined"),
              std::string::npos);
}

void ParseA(ZoFPar *, ACTIVEPOI *) {}
void ParseB(ZoFPar *, ACTIVEPOI *) {}

TEST_F(CharTest, HandlerLookupFindsTheLaterOneAndFallsBackToDefault) {
    Init();
    charbaseAddPOIDataHandler("PTL", ParseA, nullptr);
    charbaseAddPOIDataHandler("ptl", ParseB, nullptr);
    // Case is ignored and the later of two equal names wins, giving 1 and not 0. The set call
    // below changes that same entry, whose parser was ParseB until then.
    EXPECT_EQ(CharBaseFindPoiHandler("Ptl"), 1);
    EXPECT_EQ(CharBaseFindPoiHandler("nothing"), -1);
    EXPECT_EQ(charbaseSetPOIDataHandler("PTL", ParseA, nullptr), 1);
    EXPECT_EQ(CharBase.poiHandlers[1].parse, ParseA);
    EXPECT_EQ(CharBase.poiHandlers[0].parse, ParseA);
    EXPECT_EQ(charbaseSetPOIDataHandler("none", ParseA, nullptr), 0);
    charbaseAddPOIDataHandler("default", nullptr, nullptr);
    // The same name gave -1 above; now the lookup falls back to "default", the third entry.
    EXPECT_EQ(CharBaseFindPoiHandler("nothing"), 2);
    charbaseAddSEMHandler("default", nullptr, nullptr);
    EXPECT_EQ(CharBaseFindSemHandler("anything"), 0);
}

TEST_F(CharTest, AttributesOfAnInstance) {
    Init();
    charbaseAddAnimAttr("ATTACK", 3);
    ASSERT_EQ(Read("CHARACTER A\nANIMGROUP G\nANIMENTRY E e\nANIMATTR attack none\n"
                   "ENDANIMENTRY\nENDANIMGROUP\nENDCHARACTER\n"),
              0);
    alignas(16) CHARINST inst{};
    inst.def = Def();
    // cur.entry is still null, so the attributes come from the definition by index. Attribute 3
    // sets bit 3, 1 << 3 = 8, and the unknown "none" adds nothing.
    EXPECT_EQ(charbaseGetAnimAttrs(&inst, 0), 8);
    // Index -1 asks for the current entry: 0 while there is none, 8 once it is set below. An index
    // past the end gives 0 as well.
    EXPECT_EQ(charbaseGetAnimAttrs(&inst, -1), 0);
    inst.cur.entry = &Def()->entries[0];
    EXPECT_EQ(charbaseGetAnimAttrs(&inst, -1), 8);
    EXPECT_EQ(charbaseGetAnimAttrs(&inst, 5), 0);
}

} // namespace
