/*
 * Builds trigger files in memory, loads them through the World fixture and drives the resulting
 * instances through relocation, refusal of bad files, pulling, resetting, hits, attachment and
 * debug drawing. Bind loads a file and creates an instance from it; TriggerUpdate and TriggerHit
 * then reach the instances without being handed them, so the module's state has to be reset
 * between tests. Results are read from the pulled state, the log and params[0].
 */
#include <cstring>

#include "line_fixture.h"
#include "world_fixture.h"

namespace {

using worldtest::World;
using zotools::TriggerDesc;
using zotools::TriggerFileDesc;

// Parameter 0 tells which script ran last: 1 after a pull, 2 after a reset. The reset script is
// found by putting reset_ before the trigger's name.
const char kScripts[] = "SCRIPT zone\nSETPARAM 0 1\nENDSCRIPT\n"
                        "SCRIPT reset_zone\nSETPARAM 0 2\nENDSCRIPT\n";

TriggerFileDesc OneZone(uint32_t flags) {
    TriggerFileDesc d;
    d.triggers = {{.name = "zone",
                   .kind = 1,
                   .flags = flags,
                   .volumes = {zotools::TriggerSphere(0, 0, 0, 1)}}};
    return d;
}

// kOutside is 5 from the centre of the unit sphere in OneZone, so 4 from its surface: a reach of 0
// misses it and one of 4.5 touches it.
const ZoVec kInside{0, 0, 0}, kOutside{5, 0, 0};

TEST_F(World, TheLoaderRelocatesEveryPointer) {
    TriggerFileDesc d;
    // Pointers in the file are written as if it were loaded at this base; the loader shifts them
    // to where the file really lies.
    d.base = 0x12340000;
    d.triggers = {{.name = "a", .volumes = {zotools::TriggerBox({0, 0, 0}, {1, 1, 1})}},
                  {.name = "bee", .kind = 2, .threshold = 3, .volumes = {}}};
    TriggerFile *f = LoadTriggers(zotools::WriteTriggerFile(d));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(uintptr_t(f) % 16, 0u);
    EXPECT_EQ(f->count, 2);
    EXPECT_STREQ(f->table[0].name, "a");
    EXPECT_STREQ(f->table[1].name, "bee");
    EXPECT_EQ(f->table[1].threshold, 3);
    ASSERT_EQ(f->table[0].volumeCount, 1);
    EXPECT_EQ(f->table[0].volumes[0].kind, TRIGGER_VOL_BOX);
    EXPECT_EQ(f->table[0].volumes[0].data[16], -0.5f);
    // The shift is kept in the header and wraps in 32 bits: a load at 0x00200000 would give
    // 0x00200000 - 0x12340000 = 0xEDEC0000.
    EXPECT_EQ(f->base, ZoAddr(f) - 0x12340000u);
    // An empty list's null pointer must stay null; adding the shift to it would make it look like
    // a real address.
    EXPECT_EQ(f->table[1].volumes, nullptr);
    // A table pointer of 0 ends the loading.
    d.table = false;
    TriggerFile *g = LoadTriggers(zotools::WriteTriggerFile(d), "u.trg");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->table, nullptr);
    EXPECT_EQ(TriggerInstanceCreate(g, &scene, nullptr, &cursor, end, 0), nullptr);
}

TEST_F(World, AnOutOfDateVersionIsFatal) {
    TriggerFileDesc d = OneZone(0);
    d.version = 2;
    // The trap has to be in place before the load, so that the fatal error is caught and counted
    // and the loader can go on to return null.
    zotest::FatalTrap trap;
    EXPECT_EQ(LoadTriggers(zotools::WriteTriggerFile(d), "old.trg"), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_TRUE(
        Said({"Out of date version of trigger file <host0:old.trg>, you have version <2>"}));
}

TEST_F(World, BadFilesAreRefusedWithAMessage) {
    const std::vector<uint8_t> good = zotools::WriteTriggerFile(OneZone(0));
    // Each case overwrites one word of a good file, whose addresses count from 0x00100000. So
    // 0x00100001 is one byte off a word boundary, 0x00200000 points a megabyte past the start, and
    // 0x000FFFF0 lies 16 bytes before it.
    struct Case {
        size_t at;
        uint32_t word;
    } cases[] = {
        {8, 0x7FFFFFFF},       // count
        {8, 0xFFFFFFFF},       // negative count
        {12, 0x00100001},      // table off its words
        {16, 0x00200000},      // name
        {16 + 44, 0x7FFF},     // volume count
        {16 + 48, 0x000FFFF0}, // volume list
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[c.at], &c.word, 4);
        // Without this the count below would include the messages of earlier cases.
        seen.clear();
        EXPECT_EQ(LoadTriggers(b), nullptr) << c.at;
        EXPECT_EQ(Count("is not a sound trigger file"), 1) << c.at;
    }
    // A sphere whose data runs past the end.
    std::vector<uint8_t> b = good;
    b.resize(b.size() - 4);
    uint32_t list;
    std::memcpy(&list, &b[16 + 48], 4);
    // Taking off the base turns the list's address into an offset in the bytes. A volume is a kind
    // word followed by its data word, hence the 4.
    const uint32_t dataWord = list - 0x00100000 + 4;
    // The data now starts inside the file but with 8 bytes left, too few for a sphere, so a check
    // of the start address alone would not catch it.
    const uint32_t past = 0x00100000 + uint32_t(b.size()) - 8;
    std::memcpy(&b[dataWord], &past, 4);
    EXPECT_EQ(LoadTriggers(b), nullptr);
    EXPECT_EQ(LoadTriggers(std::vector<uint8_t>(good.begin(), good.begin() + 10)), nullptr);
    EXPECT_EQ(TriggerFileLoad("host0:none.trg", &cursor, &end), nullptr);
}

// Only the three known kinds name data: the data word of any other kind is
// never followed, here to the first page, which is never mapped.
TEST_F(World, AVolumeOfAnUnknownKindMatchesNothingAndIsNeverRead) {
    Script *s = Scripts(kScripts);
    ZoGScnInstance placed[1] = {};
    ZoMtxIdentity(&placed[0].matrix);
    placed[0].flags = 1;
    scene.instances = placed;
    scene.instanceCount = 1;
    // Instance -1 leaves the trigger in world space and 0 attaches it to the placed instance, so
    // each unknown kind is tried both ways.
    for (int16_t instance : {int16_t(-1), int16_t(0)})
        for (int32_t kind : {0, 4, -1}) {
            TriggerFileDesc d;
            d.triggers = {
                {.name = "zone", .radius = 10, .instance = instance, .volumes = {{kind, {}}}}};
            std::vector<uint8_t> b = zotools::WriteTriggerFile(d);
            // This has to predict where the loader puts the file, which is the cursor rounded up
            // to 16: 0x1004 becomes 0x1010, for example. Relocation adds at - base to the data
            // word, so storing 0x10 less that shift makes it come out as address 0x10.
            uint8_t *at = reinterpret_cast<uint8_t *>((uintptr_t(cursor) + 15) & ~uintptr_t(15));
            const uint32_t word = 0x10u - (ZoAddr(at) - d.base);
            std::memcpy(&b[zotools::kTriggerHeader + zotools::kTriggerRecord + 4], &word, 4);
            TriggerFile *f = LoadTriggers(b);
            ASSERT_NE(f, nullptr) << kind;
            TriggerInstance *inst = TriggerInstanceCreate(f, &scene, s, &cursor, end, 0);
            ASSERT_NE(inst, nullptr);
            TriggerUpdate(kInside, 1, 1);
            EXPECT_EQ(TriggerHit(kInside, 1, 1), 0);
            EXPECT_FALSE(TriggerTestByName(inst, "zone", kInside, 1, 1));
            // Debug drawing walks the volumes too, so it is switched on to show that it leaves the
            // data word alone as well.
            TriggerSetDebugSwitches(1, 0, 1);
            TriggerDebugDraw();
            EXPECT_FALSE(TriggerIsPulled(inst, "zone")) << kind << " " << instance;
            // Drops this pass's instance, so that the next update and hit deal only with the new
            // one.
            TriggerStateReset();
        }
}

TEST_F(World, CreationTakesTheRoomItNeedsOrNothing) {
    Script *s = Scripts(kScripts);
    TriggerFile *f = LoadTriggers(zotools::WriteTriggerFile(OneZone(0)));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(TriggerInstanceCreate(f, nullptr, s, &cursor, end, 0), nullptr);
    // Forty bytes are too few for the instance and its states. The refusal leaves the cursor
    // usable, as the next call succeeds from it.
    EXPECT_EQ(TriggerInstanceCreate(f, &scene, s, &cursor, cursor + 40, 0), nullptr);
    TriggerInstance *inst = TriggerInstanceCreate(f, &scene, s, &cursor, end, 0);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(uintptr_t(inst) % 16, 0u);
    EXPECT_EQ(static_cast<void *>(inst->states), static_cast<void *>(inst + 1));
    EXPECT_EQ(inst->states[0].enable, 255);
    // The buffer was filled with 0xCD beforehand, so a zero in the last param shows that creation
    // clears them.
    EXPECT_EQ(inst->params[31], 0);
}

TEST_F(World, AVolumeTriggerPullsOnEnteringAndResetsOnLeaving) {
    Script *s = Scripts(kScripts);
    TriggerInstance *inst = Bind(OneZone(TRIGGERF_RESETTABLE), s);
    ASSERT_NE(inst, nullptr);
    TriggerUpdate(kOutside, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    TriggerUpdate(kOutside, 0, 4.5f); // the radius reaches in
    EXPECT_TRUE(TriggerIsPulled(inst, "ZONE"));
    EXPECT_EQ(inst->params[0], 1);
    EXPECT_TRUE(Said({"Trigger <zone> pulled, running script <zone>"}));
    // Leaving resets the trigger because it is flagged resettable. The log line for a reset says
    // pulled as well; only the script's name tells the two apart.
    TriggerUpdate(kOutside, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    EXPECT_EQ(inst->params[0], 2);
    EXPECT_TRUE(Said({"Trigger <zone> pulled, running script <reset_zone>"}));
}

TEST_F(World, ADisabledResettablePulledTriggerResetsAtTheNextUpdate) {
    Script *s = Scripts(kScripts);
    TriggerInstance *inst = Bind(OneZone(TRIGGERF_RESETTABLE), s);
    TriggerUpdate(kInside, 0, 0);
    ASSERT_TRUE(TriggerIsPulled(inst, "zone"));
    // Flags count from 1, so flag 8 is bit 7 and 255 becomes 0x7F. With a bit missing the trigger
    // is disabled, and the next update resets it although the point is still inside.
    TriggerSetEnableFlag(inst, "zone", 8, 0);
    EXPECT_EQ(inst->states[0].enable, 0x7F);
    TriggerUpdate(kInside, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    EXPECT_EQ(inst->params[0], 2);
    TriggerSetEnableFlag(inst, "zone", 8, 1);
    EXPECT_EQ(inst->states[0].enable, 0xFF);
    TriggerSetEnableFlag(inst, "zone", 9, 0); // not a flag
    EXPECT_EQ(inst->states[0].enable, 0xFF);
}

TEST_F(World, AnImmediateTriggerPullsAtTheFirstUpdateAfterItsFlags) {
    Script *s = Scripts(kScripts);
    TriggerFileDesc d;
    // Kind 0 needs no volume and pulls wherever the point is, but 0x0F lacks four enable bits, so
    // the first update leaves it alone.
    d.triggers = {{.name = "zone", .kind = 0, .enable = 0x0F, .volumes = {}}};
    TriggerInstance *inst = Bind(d, s);
    TriggerUpdate(kOutside, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    TriggerEnable(inst, "zone");
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    TriggerUpdate(kOutside, 0, 0);
    EXPECT_TRUE(TriggerIsPulled(inst, "zone"));
    // Reset puts back the enable byte given by the file, 0x0F, so the trigger has to be enabled
    // again before it can pull once more.
    TriggerReset(inst, "zone");
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    EXPECT_EQ(inst->states[0].enable, 0x0F);
    TriggerReset(nullptr, "zone");
}

TEST_F(World, AnActionTriggerStaysPulledOnlyWhileInside) {
    Script *s = Scripts(kScripts);
    TriggerInstance *inst = Bind(OneZone(TRIGGERF_ACTION | TRIGGERF_RESETTABLE), s);
    TriggerUpdate(kInside, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    EXPECT_FALSE(TriggerTestByName(inst, "zone", kInside, 0, 0));
    EXPECT_TRUE(TriggerTestByName(inst, "zone", kInside, 1, 0));
    TriggerUpdate(kInside, 1, 0);
    EXPECT_TRUE(TriggerIsPulled(inst, "zone"));
    // The action is needed to pull but not to hold: the trigger stays pulled without it until the
    // point leaves the volume.
    TriggerUpdate(kInside, 0, 0);
    EXPECT_TRUE(TriggerIsPulled(inst, "zone"));
    TriggerUpdate(kOutside, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
}

TEST_F(World, OnlyTheFirstMatchingHitTriggerTakesTheAmount) {
    Script *s = Scripts(kScripts);
    TriggerFileDesc d;
    TriggerDesc hit{.name = "zone",
                    .kind = 2,
                    .threshold = 5,
                    .volumes = {zotools::TriggerCylinder(0, -1, 0, 2, 1)}};
    // The twins share a name, so their states are checked by index. Hits add up, 3 + 2 reaching
    // the threshold of 5, and only a pulled trigger lets the next one in the table take an amount.
    d.triggers = {hit, hit};
    TriggerInstance *inst = Bind(d, s);
    EXPECT_EQ(TriggerHit(kOutside, 3, 0), 0);
    EXPECT_EQ(TriggerHit(kInside, 3, 0), 1);
    EXPECT_EQ(inst->states[0].hits, 3);
    EXPECT_EQ(inst->states[1].hits, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    EXPECT_EQ(TriggerHit(kInside, 2, 0), 1);
    EXPECT_TRUE(inst->states[0].bits & 1);
    EXPECT_EQ(inst->params[0], 1);
    EXPECT_EQ(TriggerHit(kInside, 1, 0), 1); // the first is pulled: the second takes it
    EXPECT_EQ(inst->states[1].hits, 1);
}

TEST_F(World, PassiveAndSuspendedInstancesAreLeftOutOfTheTests) {
    Script *s = Scripts(kScripts);
    TriggerInstance *passive = Bind(OneZone(0), s, 1);
    TriggerInstance *active = Bind(OneZone(0), s);
    active->suspend = 1;
    TriggerUpdate(kInside, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(passive, "zone"));
    EXPECT_FALSE(TriggerIsPulled(active, "zone"));
    // Passive instances are skipped by the general update but still answer when asked by name.
    EXPECT_TRUE(TriggerTestByName(passive, "zone", kInside, 0, 0));
    active->suspend = 0;
    TriggerUpdate(kInside, 0, 0);
    EXPECT_TRUE(TriggerIsPulled(active, "zone"));
}

TEST_F(World, AttachedTriggersFollowTheirInstanceWhileDrawn) {
    Script *s = Scripts(kScripts);
    ZoGScnInstance placed[1] = {};
    ZoMtxIdentity(&placed[0].matrix);
    // Row 3 holds the translation, so in the world the box spans 9 to 11 in x. The point at 10.5
    // is 0.5 in local terms and inside; the origin is -10 and outside.
    placed[0].matrix.m[3][0] = 10;
    scene.instances = placed;
    scene.instanceCount = 1;
    TriggerFileDesc d;
    d.triggers = {{.name = "zone",
                   .flags = TRIGGERF_LOCALBOX | TRIGGERF_RESETTABLE,
                   .radius = 3,
                   .instance = 0,
                   .volumes = {zotools::TriggerBox({-1, -1, -1}, {1, 1, 1})}}};
    TriggerInstance *inst = Bind(d, s);
    const ZoVec at{10.5f, 0, 0};
    TriggerUpdate(at, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone")); // not drawn
    placed[0].flags = 1;
    TriggerUpdate(kInside, 0, 0);
    EXPECT_FALSE(TriggerIsPulled(inst, "zone"));
    TriggerUpdate(at, 0, 0);
    EXPECT_TRUE(TriggerIsPulled(inst, "zone"));
}

TEST_F(World, AFiredTriggerRunsItsScriptWhateverItsState) {
    Script *s = Scripts(kScripts);
    TriggerInstance *inst = Bind(OneZone(0), s);
    // Firing skips the volume and state tests. A last argument of 0 runs the reset script even on
    // a trigger that was never pulled, while 1 runs the pull script and sets the pulled bit.
    TriggerFire(inst, &inst->file->table[0], &inst->states[0], 0);
    EXPECT_EQ(inst->params[0], 2);
    TriggerFire(inst, &inst->file->table[0], &inst->states[0], 1);
    EXPECT_EQ(inst->params[0], 1);
    EXPECT_TRUE(inst->states[0].bits & 1);
}

// Drawing needs the line scene in place of World, so the test below makes its own buffer and does
// its own state resets at both ends.
class TriggerDraw : public zotest::LineScene {};

TEST_F(TriggerDraw, EnabledUnpulledTriggersAreDrawnWhileSwitchedOn) {
    TriggerStateReset();
    TriggerFileDesc d;
    d.triggers = {{.name = "a",
                   .boxMin = {-1, -1, 19},
                   .boxMax = {1, 1, 21},
                   .volumes = {zotools::TriggerSphere(0, 0, 20, 1),
                               zotools::TriggerBox({-1, -1, 19}, {1, 1, 21}),
                               zotools::TriggerCylinder(0, -1, 20, 2, 1)}}};
    const std::vector<uint8_t> bytes = zotools::WriteTriggerFile(d);
    zotest::WriteHostFile("d.trg", std::string(bytes.begin(), bytes.end()));
    std::vector<uint8_t> memory(4096);
    uint8_t *cursor = memory.data(), *end = cursor + memory.size();
    TriggerFile *f = TriggerFileLoad("host0:d.trg", &cursor, &end);
    ASSERT_NE(f, nullptr);
    ZoGScn scene{};
    Script scripts{};
    TriggerInstance *inst = TriggerInstanceCreate(f, &scene, &scripts, &cursor, end, 0);
    ASSERT_NE(inst, nullptr);
    TriggerDebugDraw();
    EXPECT_EQ(zotest::DrawnLineColours().size(), 0u); // off from the start
    TriggerSetDebugSwitches(1, 0, 1);
    TriggerDebugDraw();
    // The tally runs on from draw to draw. The three volumes add 3 + 6 + 1 = 10, the other switch
    // setting adds 6 to make 16, and once the trigger is pulled nothing more is added.
    EXPECT_EQ(zotest::DrawnLineColours().size(), 3u + 6 + 1);
    TriggerSetDebugSwitches(1, 1, 0);
    TriggerDebugDraw();
    EXPECT_EQ(zotest::DrawnLineColours().size(), 10u + 6);
    TriggerPull(inst, "a");
    TriggerDebugDraw();
    EXPECT_EQ(zotest::DrawnLineColours().size(), 16u);
    TriggerStateReset();
}

} // namespace
