// Character scripts read into definitions: the records each keyword writes,
// the next-animation rules, the timed activations, and every refusal.
#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <sstream>

#include "char_fixture.h"
#include "zoanim.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using chartest::CharTest;
using chartest::InEntry;

// Feeds short character scripts through Read and compares the resulting CHARDEF with exact
// numbers. Read returns 0 when the script is accepted and at least 1 when it is refused, while a
// mere warning leaves the result at 0 and shows up only in reports_, which Saw searches. Init has
// to run before handlers are registered and before any Read, and Def gives the definition that was
// read last. Tests that try several scripts mostly reset the framework and call Init again between
// them, so record indices start from zero in each case.
TEST_F(CharTest, AnEmptyCharacterHasItsDefaults) {
    Init();
    ASSERT_EQ(Read("CHARACTER Bob\nENDCHARACTER\n"), 0);
    const CHARDEF *d = Def();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->strings, "!");
    // Names are byte offsets into strings. The block opens with "!" and its terminator, so Bob
    // lands at offset 2, and its four bytes bring stringBytes to 6.
    EXPECT_EQ(d->name, 2);
    EXPECT_EQ(d->stringBytes, 6);
    EXPECT_STREQ(Str(d->name), "Bob");
    // Offset 0 means no name was given; Str would yield the leading "!".
    EXPECT_EQ(d->path, 0);
    EXPECT_EQ(d->groupCount, 0);
    EXPECT_FLOAT_EQ(d->friction, 0.9f);
    EXPECT_EQ(d->tbrScale[0], 1.0f);
    EXPECT_EQ(d->tbrScale[2], 1.0f);
    EXPECT_FLOAT_EQ(d->terrA, 0.3f);
    EXPECT_EQ(d->terrB, 1.0f);
    EXPECT_EQ(d->flags & CHARDEF_IN_USE, 1u);
    EXPECT_EQ(d->blockStart, nullptr);
    // The definition under construction is cleared once ENDCHARACTER has closed it.
    EXPECT_EQ(CharBase.def, nullptr);
}

TEST_F(CharTest, TheFixtureScriptGivesExactRecords) {
    Init();
    // HIT and JUMP are registered before the read because the script names them; both are the
    // first of their kind, which gives handler index 0 and flag bit 0 below.
    charbaseAddSEMHandler("HIT", nullptr, nullptr);
    charbaseAddAnimFlag("JUMP");
    // RATE and BLEND stand ahead of the groups, so they set defaults that the entries inherit.
    // Walk also names Run before Run is defined, which makes the rule depend on a lookup made
    // after the groups are known.
    ASSERT_EQ(Read("CHARACTER Hero\nPATH Chars\\Hero\nOBJECT hero.ghg\nFRICTION 0.5\n"
                   "TBRSCALE 2 3 4\nDEFINEPOI Hand 3\nDEFINEPOI Foot 4\nDEFINEJOINT Neck 7\n"
                   "BLEND 0.25\nRATE 30\n"
                   "ANIMGROUP Walk\n"
                   "ANIMENTRY Walk1 walk.an3 walkw.bsa\nLOOPFRAME 12\nBLENDPRIORITY 2\n"
                   "NEXTANIM Run BETWEEN 0.5 0.75 BLEND 0.2\nNEXTANIMAUTO Walk AFTER 3\n"
                   "ACTIVATEPOI Hand 0.2 0.6\nACTIVATEPOIONCE Foot 12\n"
                   "ACTIVATEFUNCTION 0.1 0.9 HIT\nACTIVATESEM HIT 0.5\n"
                   "SETANIMFLAG 0 0.5 JUMP NOSUCHFLAG\n"
                   "ACTIVELAYERS 0 1 1 2 clear 3\nACTIVELAYERS 0.5 1 4\n"
                   "ACTIVELAYERSMASKON 0 1 5\nHOLD\nTRACKROOT\n"
                   "ENDANIMENTRY\n"
                   "ANIMENTRY Walk2 WALK\nLOOP\nENDANIMENTRY\nENDANIMGROUP\n"
                   "ANIMGROUP Run\nANIMENTRY Run1 run.an3\nSPEEDRATECYCLE 2.5\nENDANIMGROUP\n"
                   "ENDCHARACTER\n"),
              0)
        << reports_;
    const CHARDEF *d = Def();
    EXPECT_STREQ(Str(d->path), "Chars\\Hero");
    // The extension is cut from file names, so hero.ghg is kept as hero.
    EXPECT_STREQ(Str(d->objectName), "hero");
    EXPECT_FLOAT_EQ(d->friction, 0.5f);
    EXPECT_EQ(d->tbrScale[1], 3.0f);
    ASSERT_EQ(d->groupCount, 2);
    EXPECT_STREQ(Str(d->groups[1].name), "Run");
    EXPECT_EQ(d->groups[0].entryCount, 2);
    // Entries of all groups sit in one array, and a group owns a run of it: Walk has 0 and 1, so
    // Run starts at 2.
    EXPECT_EQ(d->groups[1].firstEntry, 2);
    ASSERT_EQ(d->entryCount, 3);
    // walk.an3 and WALK share one file; the second file has kind 1.
    ASSERT_EQ(d->animFileCount, 3);
    // The spelling of the first use is kept. The later WALK matches it without regard to case or
    // extension and adds no file, which leaves walk, walkw and run.
    EXPECT_STREQ(Str(d->animFiles[0].name), "walk");
    EXPECT_EQ(d->animFiles[1].kind, 1);
    EXPECT_STREQ(Str(d->animFiles[1].name), "walkw");
    const CHARANIMENTRY &e = d->entries[0];
    EXPECT_EQ(e.animFile, 0);
    EXPECT_EQ(e.animFile2, 1);
    EXPECT_EQ(d->entries[1].animFile, 0);
    // An entry with one file name holds -1 for the second.
    EXPECT_EQ(d->entries[1].animFile2, -1);
    EXPECT_EQ(e.rate, 30.0f);
    EXPECT_EQ(e.blend, 0.25f);
    EXPECT_EQ(e.loopFrame, 12);
    EXPECT_EQ(e.blendPriority, 2);
    // This is an exact comparison, so it also proves that CHARANIM_CYCLE is absent from an entry
    // with HOLD.
    EXPECT_EQ(e.flags, CHARANIM_HOLD | CHARANIM_TRACKROOT);
    EXPECT_EQ(d->entries[1].flags, CHARANIM_CYCLE);
    EXPECT_EQ(d->entries[2].flags, CHARANIM_CYCLE | CHARANIM_DIST_CYCLE);
    EXPECT_EQ(d->entries[2].distance, 2.5f);
    // Without a RATECONTROL line the control id is -1 and the limits are wide open, so a reader
    // must test for -1 before using it as an index.
    EXPECT_EQ(e.rateControl, -1);
    EXPECT_EQ(e.rateMin, -FLT_MAX);
    EXPECT_EQ(e.lockBefore, -1.0f);
    // Rules.
    ASSERT_EQ(d->nextAnimCount, 2);
    EXPECT_EQ(e.nextCount, 2);
    const CHARANIMNEXT &r = d->nextAnims[0];
    EXPECT_STREQ(Str(r.target), "Run");
    EXPECT_EQ(r.targetGroup, 1);
    // Here -1 means that the rule names no transition entry; only the target group is resolved.
    EXPECT_EQ(r.entry, -1);
    EXPECT_EQ(r.windowStart, 0.5f);
    EXPECT_EQ(r.windowEnd, 0.75f);
    EXPECT_FLOAT_EQ(r.blend, 0.2f);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(d->nextAnims[1].flags, CHARNEXT_AUTO);
    EXPECT_EQ(d->nextAnims[1].after, 3);
    EXPECT_EQ(d->nextAnims[1].targetGroup, 0);
    // A rule without BLEND stores -1, which keeps it apart from a real blend time of 0.
    EXPECT_EQ(d->nextAnims[1].blend, -1.0f);
    // POIs.
    ASSERT_EQ(d->activePoiCount, 2);
    const ACTIVEPOI &p0 = d->activePois[0];
    EXPECT_EQ(p0.poi, 0);
    EXPECT_FLOAT_EQ(p0.start, 0.2f);
    EXPECT_FLOAT_EQ(p0.end, 0.6f);
    // A window of 0.2 to 0.6 is taken as fractions of the animation, so no frame mark is set.
    EXPECT_EQ(p0.poiFlags, 0);
    EXPECT_EQ(p0.handler, -1);
    // The record carries its owner as a group number and an entry index, both 0 for Walk1.
    EXPECT_EQ(p0.group, 0);
    EXPECT_EQ(p0.entryIndex, 0);
    const ACTIVEPOI &p1 = d->activePois[1];
    EXPECT_EQ(p1.poi, 1);
    EXPECT_EQ(p1.start, 12.0f);
    EXPECT_EQ(p1.end, 1.0f);
    // A start of 12 is taken as a frame number and marked CHARACT_FRAMES. The end stays 1.0
    // because the ONCE form has a single time.
    EXPECT_EQ(p1.poiFlags, CHARACT_ONCE | CHARACT_FRAMES);
    // SEMs.
    ASSERT_EQ(d->activeSemCount, 2);
    EXPECT_FLOAT_EQ(d->activeSems[0].start, 0.1f);
    EXPECT_FLOAT_EQ(d->activeSems[0].end, 0.9f);
    EXPECT_EQ(d->activeSems[0].semFlags, 0);
    EXPECT_EQ(d->activeSems[0].handler, 0);
    EXPECT_EQ(d->activeSems[1].start, 0.5f);
    EXPECT_EQ(d->activeSems[1].end, 1.0f);
    // ACTIVATESEM is the one-shot form and sets CHARACT_ONCE, while ACTIVATEFUNCTION above takes a
    // window and leaves the flags at 0.
    EXPECT_EQ(d->activeSems[1].semFlags, CHARACT_ONCE);
    // Flags.
    ASSERT_EQ(d->animFlagSetCount, 1);
    // JUMP gives bit 0. The unregistered NOSUCHFLAG adds no bit and does not make the read fail.
    EXPECT_EQ(d->animFlagSets[0].mask, 1u);
    EXPECT_EQ(d->animFlagSets[0].flagFlags, 0u);
    // Layers: two of the first list, then one of the second.
    ASSERT_EQ(d->layerCount, 3);
    EXPECT_EQ(e.firstLayer, 0);
    EXPECT_EQ(e.layerCount, 2);
    // Layer n is bit n: layers 1 and 2 give 0x2 + 0x4 = 0x6, and the 3 after "clear" goes to the
    // other mask as 0x8.
    EXPECT_EQ(d->layers[0].setMask, 0x6);
    EXPECT_EQ(d->layers[0].clearMask, 0x8);
    EXPECT_EQ(d->layers[1].setMask, 0x10);
    EXPECT_EQ(d->layers[1].start, 0.5f);
    // Both lists share the layers array, so the mask-on list starts right after the two records of
    // the first list.
    EXPECT_EQ(e.firstLayerOn, 2);
    EXPECT_EQ(d->layers[2].setMask, 0x20);
    // Joints.
    ASSERT_EQ(d->jointDefCount, 1);
    EXPECT_EQ(d->jointDefs[0].value, 7);
    // The string block ends with the closing copy of "!".
    EXPECT_STREQ(d->strings + d->stringBytes, "!");
}

TEST_F(CharTest, NegativeRateInsideAndOutsideAnEntry) {
    Init();
    ASSERT_EQ(Read("CHARACTER A\nRATE -30\nANIMGROUP G\nANIMENTRY E e\nENDANIMENTRY\n"
                   "ANIMENTRY F f\nRATE -30\nENDANIMENTRY\nENDANIMGROUP\nENDCHARACTER\n"),
              0);
    // As a default ahead of the groups, -30 is handed to the entry with its sign and without the
    // backwards flag.
    EXPECT_EQ(Def()->entries[0].rate, -30.0f);
    EXPECT_EQ(Def()->entries[0].flags & CHARANIM_BACKWARDS, 0);
    // Inside an entry the sign is split off: -30 becomes a rate of 30 plus CHARANIM_BACKWARDS.
    EXPECT_EQ(Def()->entries[1].rate, 30.0f);
    EXPECT_EQ(Def()->entries[1].flags & CHARANIM_BACKWARDS, CHARANIM_BACKWARDS);
}

// One RATECONTROL line and the fields it must leave in the entry.
struct LineCase {
    const char *line;
    uint16_t flags; // of the entry, CYCLE left out
    int16_t rateControl;
    float rateScale, rateMin, rateMax;
};

TEST_F(CharTest, RateControlForms) {
    // X, Y, Z and ANIM are bits 1, 2, 4 and 8, in either letter case. Naming no axis selects all
    // three, so ANIM alone gives 7 + 8 = 0xF, and a line with none of the words gives 0xF as well.
    // "YZ ANIM" gives 2 + 4 + 8 = 0xE, whereas "X" alone leaves ANIM out.
    const LineCase cases[] = {
        {"RATECONTROL 2 0.5", 0xF, 2, 0.5f, -FLT_MAX, FLT_MAX},
        {"RATECONTROL 2 0.5 X", 0x1, 2, 0.5f, -FLT_MAX, FLT_MAX},
        {"RATECONTROL 1 2 YZ ANIM", 0xE, 1, 2.0f, -FLT_MAX, FLT_MAX},
        {"RATECONTROL 0 1 MIN 0.5 MAX 4 z", 0x4, 0, 1.0f, 0.5f, 4.0f},
        {"RATECONTROL 0 1 ANIM", 0xF, 0, 1.0f, -FLT_MAX, FLT_MAX},
    };
    for (const LineCase &c : cases) {
        fwtest::ResetFramework();
        Init();
        ASSERT_EQ(Read(InEntry(c.line)), 0) << c.line << reports_;
        const CHARANIMENTRY &e = Def()->entries[0];
        // CYCLE is masked out because only the rate control bits are under test.
        EXPECT_EQ(e.flags & ~CHARANIM_CYCLE, c.flags) << c.line;
        EXPECT_EQ(e.rateControl, c.rateControl) << c.line;
        EXPECT_EQ(e.rateScale, c.rateScale) << c.line;
        EXPECT_EQ(e.rateMin, c.rateMin) << c.line;
        EXPECT_EQ(e.rateMax, c.rateMax) << c.line;
    }
    fwtest::ResetFramework();
    Init();
    EXPECT_EQ(Read(InEntry("RATECONTROL 8 1")), 1);
    EXPECT_TRUE(Saw("Character test.cfg Line 5 - Ratecontrol ID out of range (0 - 8)")) << reports_;
    EXPECT_EQ(Def()->entries[0].rateControl, -1);
}

TEST_F(CharTest, VelocityForms) {
    Init();
    ASSERT_EQ(Read(InEntry("VEL current 0 2.5 SIN Y 4 0.5 FROM 0.25 TO 0.75")), 0) << reports_;
    const CHARANIMENTRY &e = Def()->entries[0];
    // The word "current" is stored as FLT_MAX, so code that reads vel has to check for that value
    // before using it as a speed.
    EXPECT_EQ(e.vel[0], FLT_MAX);
    EXPECT_EQ(e.vel[1], 0.0f);
    EXPECT_EQ(e.vel[2], 2.5f);
    // SIN takes an optional axis word before its two numbers: Y gives bit 2.
    EXPECT_EQ(e.sinAxes, 2);
    EXPECT_EQ(e.sinFreq, 4.0f);
    EXPECT_EQ(e.sinOffset, 0.5f);
    EXPECT_EQ(e.velFrom, 0.25f);
    EXPECT_EQ(e.velTo, 0.75f);
    fwtest::ResetFramework();
    Init();
    ASSERT_EQ(Read(InEntry("VEL 0 0 0 SIN 4 0.5")), 0);
    // With no axis word the first number is already the frequency, and all axes are chosen: 1 + 2
    // + 4 = 7.
    EXPECT_EQ(Def()->entries[0].sinAxes, 7);
    EXPECT_EQ(Def()->entries[0].sinFreq, 4.0f);
    EXPECT_EQ(Def()->entries[0].sinOffset, 0.5f);
    // Without FROM and TO the range still ends at 1.0, the end of the animation.
    EXPECT_EQ(Def()->entries[0].velTo, 1.0f);
}

TEST_F(CharTest, TerrainInfoForms) {
    Init();
    ASSERT_EQ(Read("CHARACTER A\nTERRINFO 0.5 2 1\nANIMGROUP G\nANIMENTRY E e\nENDANIMENTRY\n"
                   "ANIMENTRY F f\nTERRINFO 0.5 2 1 3 4\nENDANIMENTRY\nENDANIMGROUP\n"
                   "ENDCHARACTER\n"),
              0);
    const CHARDEF *d = Def();
    EXPECT_EQ(d->terrA, 0.5f);
    EXPECT_EQ(d->terrB, 2.0f);
    // The number of values decides their meaning. A single third value is the Y offset, so "0.5 2
    // 1" gives (0, 1, 0).
    EXPECT_EQ(d->terrOffset[0], 0.0f);
    EXPECT_EQ(d->terrOffset[1], 1.0f);
    EXPECT_EQ(d->terrOffset[2], 0.0f);
    // The entry takes the definition's values, then its own line.
    EXPECT_EQ(d->entries[0].terrA, 0.5f);
    EXPECT_EQ(d->entries[0].terrOffset[1], 1.0f);
    // With five values the last three are X, Y and Z, so the same 1 now lands in X and the offset
    // becomes (1, 3, 4).
    EXPECT_EQ(d->entries[1].terrOffset[0], 1.0f);
    EXPECT_EQ(d->entries[1].terrOffset[1], 3.0f);
    EXPECT_EQ(d->entries[1].terrOffset[2], 4.0f);
    fwtest::ResetFramework();
    Init();
    ASSERT_EQ(Read("CHARACTER A\nTERRINFO 0.5 2 1 3 4\nENDCHARACTER\n"), 0);
    EXPECT_EQ(Def()->terrOffset[0], 1.0f);
    EXPECT_EQ(Def()->terrOffset[2], 4.0f);
}

// A rule line with the indices it must resolve to; -1 stands for unresolved or not given, and a
// null warning means that none is checked.
struct NextCase {
    const char *line;
    int16_t targetGroup, group, entry;
    const char *warning; // or null
};

TEST_F(CharTest, NextAnimNamesResolveAtTheEnd) {
    // Entries: 0 W, 1 WalkToRun (group Walk), 2 Start, 3 Sprint (group Run).
    const NextCase cases[] = {
        {"NEXTANIM Run BETWEEN 0.5 0.75 BLEND 0.2", 1, -1, -1, nullptr},
        {"NEXTANIM Run GROUPENTRY WalkToRun", 1, -1, 1, nullptr},
        {"NEXTANIM Run GROUP Run GROUPENTRY Sprint", 1, 1, 3, nullptr},
        {"NEXTANIM Run GROUP Run", 1, 1, 2, nullptr},
        {"NEXTANIM Jump", -1, -1, -1, "Unknown anim group \"Jump\""},
        {"NEXTANIM Run GROUP Fly", 1, -1, -1, "Unknown anim entry \"Fly\" in group def \"Run\""},
        {"NEXTANIM Run GROUPENTRY Sprint", 1, -1, -1,
         "Unknown anim entry \"Sprint\" in group def \"Walk\""},
        {"IFNEXTANIM run 5 RATE 3 ALWAYS", 1, -1, -1, nullptr},
    };
    for (const NextCase &c : cases) {
        fwtest::ResetFramework();
        Init();
        reports_.clear();
        // The result is 0 even for unknown names: a failed lookup leaves -1 in the rule and only
        // warns.
        ASSERT_EQ(Read(InEntry(c.line)), 0) << c.line << reports_;
        const CHARANIMNEXT &r = Def()->nextAnims[0];
        EXPECT_EQ(r.targetGroup, c.targetGroup) << c.line;
        EXPECT_EQ(r.group, c.group) << c.line;
        EXPECT_EQ(r.entry, c.entry) << c.line;
        if (c.warning) {
            EXPECT_TRUE(Saw(c.warning)) << c.line << reports_;
        }
    }
    // Def still refers to the last case of the loop, the IFNEXTANIM line that ends in ALWAYS.
    EXPECT_EQ(Def()->nextAnims[0].flags, CHARNEXT_ALWAYS);
    // A rule into an empty group names no entry.
    fwtest::ResetFramework();
    Init();
    ASSERT_EQ(Read("CHARACTER A\nANIMGROUP G\nANIMENTRY E e\nNEXTANIM H GROUP H\nENDANIMENTRY\n"
                   "ENDANIMGROUP\nANIMGROUP H\nENDANIMGROUP\nENDCHARACTER\n"),
              0);
    // The group itself is found, so an empty group is told apart from an unknown one by group
    // being 1 while entry is -1.
    EXPECT_EQ(Def()->nextAnims[0].group, 1);
    EXPECT_EQ(Def()->nextAnims[0].entry, -1);
    fwtest::ResetFramework();
    Init();
    ASSERT_EQ(Read(InEntry("NEXTANIM Run BETWEENFRAME 2 8 MATCHCYCLE FREEZE HOLD BLENDVEL 1 2 3 "
                           "LOCKBEFORE 0.5 FROM 0.25")),
              0);
    const CHARANIMNEXT &r = Def()->nextAnims[0];
    // BETWEENFRAME fills the same window fields as BETWEEN; CHARNEXT_FRAMES alone tells the reader
    // that 2 and 8 are frame numbers.
    EXPECT_EQ(r.flags, CHARNEXT_FRAMES | CHARNEXT_MATCHCYCLE | CHARNEXT_FREEZE | CHARNEXT_HOLD |
                           CHARNEXT_BLENDVEL);
    EXPECT_EQ(r.windowEnd, 8.0f);
    EXPECT_EQ(r.blendVel[2], 3.0f);
    EXPECT_EQ(r.lockBefore, 0.5f);
    EXPECT_EQ(r.from, 0.25f);
}

TEST_F(CharTest, FrameNumbersTruncateAndOnesOutOfRangeAreNone) {
    Init();
    ASSERT_EQ(Read(InEntry("EXITFRAME 10.9\nLOOPFRAME 888888812")), 0);
    // The fraction is dropped, not rounded: 10.9 becomes 10.
    EXPECT_EQ(Def()->entries[0].exitFrame, 10);
    // An oversized number is not fatal. It falls back to -1, the value for no loop frame.
    EXPECT_EQ(Def()->entries[0].loopFrame, -1);
    EXPECT_TRUE(Saw("Frame number out of range"));
}

TEST_F(CharTest, FromFrameIsFatal) {
    Init();
    // Unlike the other rule options, this one stops the read with an error.
    EXPECT_EQ(Read(InEntry("NEXTANIM Run FROMFRAME 3")), 1);
    EXPECT_TRUE(Saw("FROMFRAME unsupported at present"));
}

TEST_F(CharTest, FrameTimesBecomeFractionsOnce) {
    Init();
    charbaseAddSEMHandler("HIT", nullptr, nullptr);
    ASSERT_EQ(Read(InEntry("LOOPFRAME 12\nACTIVATEPOI Hand 5 10\nACTIVATEPOIONCE Foot 12\n"
                           "ACTIVATEFUNCTION 2 4 HIT\nACTIVATEPOI Hand 0.1 0.2\n"
                           "SETANIMFLAG 2 4")),
              0);
    CHARDEF *d = Def();
    ZoAnimData2 anim{};
    // The division uses this length, so with 20 frames a window of 5 to 10 becomes 0.25 to 0.5.
    anim.frames = 20.0f;
    d->animFiles[d->entries[0].animFile].data = reinterpret_cast<ZoAnimData *>(&anim);
    // The second pass proves that resolving twice is harmless. A repeated division would turn 0.25
    // into 0.0125.
    for (int pass = 0; pass < 2; pass++) {
        charbaseResolveEntryTimes(d);
        const CHARANIMENTRY &e = d->entries[0];
        // These lines hold no EXITFRAME, yet the exit frame reads 12, the same as the loop frame.
        EXPECT_EQ(e.exitFrame, 12);
        EXPECT_FLOAT_EQ(e.exitTime, 12.0f / 20.0f);
        EXPECT_EQ(e.loopFrameF, 12.0f);
        EXPECT_FLOAT_EQ(d->activePois[0].start, 0.25f);
        EXPECT_FLOAT_EQ(d->activePois[0].end, 0.5f);
        // The frame mark is cleared together with the division, and that is what stops a second
        // pass from dividing again.
        EXPECT_EQ(d->activePois[0].poiFlags, 0);
        EXPECT_FLOAT_EQ(d->activePois[1].start, 0.6f);
        // Only the start of a one-shot is converted; its end of 1.0 is already a fraction.
        EXPECT_EQ(d->activePois[1].end, 1.0f);
        EXPECT_EQ(d->activePois[1].poiFlags, CHARACT_ONCE);
        // A window given as fractions has no frame mark and is left alone.
        EXPECT_FLOAT_EQ(d->activePois[2].start, 0.1f);
        EXPECT_FLOAT_EQ(d->activeSems[0].start, 0.1f);
        EXPECT_FLOAT_EQ(d->activeSems[0].end, 0.2f);
        EXPECT_EQ(d->animFlagSets[0].start, 2.0f); // windows stay in frames
        EXPECT_EQ(d->animFlagSets[0].flagFlags, 1u);
        // Entries without a loaded animation keep exit time 1.
        EXPECT_EQ(d->entries[1].exitTime, 1.0f);
        EXPECT_EQ(d->entries[1].loopFrameF, -1.0f);
    }
    // The animation is a local of this test, so the pointer to it is dropped before the definition
    // outlives it.
    d->animFiles[d->entries[0].animFile].data = nullptr;
}

TEST_F(CharTest, GlobalPoiActivations) {
    Init();
    charbaseAddPOIDataHandler("VFX", nullptr, nullptr);
    ASSERT_EQ(Read("CHARACTER A\nDEFINEPOI Head 1\nACTIVATEGLOBALPOI Head VFX Glow\n"
                   "ANIMGROUP G\nANIMENTRY E e\nACTIVATEPOI Head 0 1\nENDANIMENTRY\nENDANIMGROUP\n"
                   "ENDCHARACTER\n"),
              0);
    EXPECT_EQ(Def()->globalPoiCount, 1);
    EXPECT_EQ(Def()->activePoiCount, 2);
    // Global activations come first in the shared array and carry group -1, since no entry owns
    // them. The entry's own run therefore starts at index 1.
    EXPECT_EQ(Def()->activePois[0].group, -1);
    EXPECT_EQ(Def()->activePois[0].handler, 0);
    EXPECT_EQ(Def()->activePois[0].end, 1.0f);
    EXPECT_EQ(Def()->entries[0].firstPoi, 1);
    struct {
        const char *script, *message;
    } const refusals[] = {
        {"CHARACTER B\nDEFINEPOI Head 1\nANIMGROUP G\nENDANIMGROUP\nACTIVATEGLOBALPOI Head VFX\n"
         "ENDCHARACTER\n",
         "ActivateGlobalPOI must appear before all anim groups"},
        {"CHARACTER B\nDEFINEPOI Head 1\nACTIVATEGLOBALPOI Head\nENDCHARACTER\n",
         "ActivateGlobalPOI without handler - kinda pointless"},
        {"CHARACTER B\nACTIVATEGLOBALPOI Head VFX\nENDCHARACTER\n", "Unkown POI"},
    };
    // The first script has its group ahead of the global line, which would break the rule that
    // global records lead the array. Def now gives the refused definition, and its zero counts
    // show that no half-written record was kept.
    for (const auto &r : refusals) {
        reports_.clear();
        EXPECT_EQ(Read(r.script), 1) << r.script;
        EXPECT_TRUE(Saw(r.message)) << reports_;
        EXPECT_EQ(Def()->globalPoiCount, 0);
        EXPECT_EQ(Def()->activePoiCount, 0);
    }
}

ZoFPar *parsedBy;
std::string parsedWords;
// Called with the handler's own name as the current word, so the collected text begins with PTL.
// It reads until the line has no more words and stores a pointer to the global string as the
// record's data.
void ParseWords(ZoFPar *p, ACTIVEPOI *poi) {
    parsedBy = p;
    parsedWords = p->word;
    while (ZoFParGetWord(p) > 0)
        parsedWords += std::string(" ") + p->word;
    poi->data = &parsedWords;
}
int semParsed;
// Here the current word is already the one after the handler name, so "INVULNERABLE 42" gives 42.
void ParseSem(ZoFPar *p, ACTIVESEM *sem) {
    semParsed++;
    sem->data = uint32_t(ZoAToI(p->word));
}

TEST_F(CharTest, HandlersReadTheirOwnWords) {
    Init();
    charbaseAddPOIDataHandler("PTL", ParseWords, nullptr);
    charbaseAddSEMHandler("INVULNERABLE", ParseSem, nullptr);
    semParsed = 0;
    parsedWords.clear();
    ASSERT_EQ(Read(InEntry("ACTIVATEPOI Hand 0.2 0.6 PTL Sparks ATTACHED\n"
                           "ACTIVATEPOI Foot 0.2 0.6 NOBODY\n"
                           "ACTIVATEFUNCTION 0.1 0.9 INVULNERABLE\n"
                           "ACTIVATEFUNCTIONONCE 3 INVULNERABLE 42")),
              0);
    EXPECT_EQ(parsedWords, "PTL Sparks ATTACHED");
    EXPECT_EQ(Def()->activePois[0].handler, 0);
    EXPECT_EQ(Def()->activePois[0].data, &parsedWords);
    EXPECT_TRUE(Saw("Unknown POI data handler NOBODY")) << reports_;
    // An unknown POI handler is only a warning, and the record stays with handler -1. An unknown
    // SEM handler, tested below, fails the read and leaves no record.
    EXPECT_EQ(Def()->activePois[1].handler, -1);
    EXPECT_EQ(Def()->activePoiCount, 2);
    // Two lines name INVULNERABLE but only the one with a further word calls the parser.
    EXPECT_EQ(semParsed, 1);
    EXPECT_EQ(Def()->activeSems[0].semFlags, 0);
    EXPECT_EQ(Def()->activeSems[1].data, 42u);
    EXPECT_EQ(Def()->activeSems[1].semFlags, CHARACT_ONCE | CHARACT_FRAMES);
    fwtest::ResetFramework();
    Init();
    EXPECT_EQ(Read(InEntry("ACTIVATESEM NOBODY 0.5")), 1);
    EXPECT_TRUE(Saw("Unknown sem"));
    EXPECT_EQ(Def()->activeSemCount, 0);
    EXPECT_EQ(Read(InEntry("ACTIVATEFUNCTION 0 1 NOBODY")), 1);
    EXPECT_TRUE(Saw("Unknown Function"));
}

struct RefusalCase {
    const char *body;
    const char *message;
};

TEST_F(CharTest, EveryRefusalHasItsText) {
    // InEntry has already opened a group and an entry, so a body that begins with ENDANIMENTRY
    // puts its next line outside the entry. In the last case a mask-on record would split a list
    // that is stored as a first index and a count, so it must be refused.
    const RefusalCase cases[] = {
        {"ACTIVELAYERS 0 1 16", "Valid layer indices must lie between 0 and 15"},
        {"ACTIVATEPOI Nose 0 1", "Character test.cfg Line 5 - Unkown POI"},
        {"ENDANIMENTRY\nTRACKROOT", "Character test.cfg Line 6 - Missing \"AnimEntry\""},
        {"ENDANIMENTRY\nENDANIMENTRY", "ENDANIMENTRY at line 6"},
        {"ANIMENTRY X x", "Missing ENDANIMENTRY at line 5"},
        {"ANIMGROUP X", "Missing ENDANIMGROUP at line 5"},
        {"ENDANIMENTRY\nNEXTANIM Run", "Missing \"AnimEntry\""},
        {"ACTIVELAYERS 0 1 1\nACTIVELAYERSMASKON 0 1 2\nACTIVELAYERS 0 1 3",
         "ACTIVELAYERS lines of one entry must follow one another"},
    };
    for (const RefusalCase &c : cases) {
        fwtest::ResetFramework();
        Init();
        reports_.clear();
        // At least one error is asked for, not an exact number, because one bad line may upset the
        // lines after it.
        EXPECT_GE(Read(InEntry(c.body)), 1) << c.body;
        EXPECT_TRUE(Saw(c.message)) << c.body << "\n" << reports_;
    }
    // The refused layer line leaves no record behind.
    fwtest::ResetFramework();
    Init();
    // Layer 2 is valid and only 16 is refused, so the record has been begun by then and must be
    // taken back as a whole.
    Read(InEntry("ACTIVELAYERS 0 1 2 16"));
    EXPECT_EQ(Def()->layerCount, 0);
    EXPECT_EQ(CharBase.layers.count, 0);
}

// One table at its capacity: the next record is refused with the message
// and nothing is written past the table.
struct CapacityCase {
    // The charbaseInit option that is set to 1 for this case, so the second record of its kind is
    // the one refused.
    uint32_t token;
    const char *script;
    const char *message;
};

TEST_F(CharTest, EveryTableStopsAtItsCapacity) {
    // The scripts keep to one record of any other kind needed, so the limited table is the one
    // that overflows. For MAXCHARANIMS the second entry reuses file e as E.AN3 and takes no slot;
    // only the third entry, with file g, goes over the limit.
    const CapacityCase cases[] = {
        {CB_MAXANIMGROUPS, "CHARACTER A\nANIMGROUP G\nENDANIMGROUP\nANIMGROUP H\nENDANIMGROUP\n",
         "Too many CHARANIMGROUPS defined"},
        {CB_MAXANIMENTRIES,
         "CHARACTER A\nANIMGROUP G\nANIMENTRY E e\nENDANIMENTRY\n"
         "ANIMENTRY F f\nENDANIMENTRY\nENDANIMGROUP\n",
         "Too many CHARANIMENTRY's"},
        {MAXCHARANIMS,
         "CHARACTER A\nANIMGROUP G\nANIMENTRY E e\nENDANIMENTRY\n"
         "ANIMENTRY F E.AN3\nENDANIMENTRY\nANIMENTRY G g\nENDANIMENTRY\n",
         "Too many charanims - increase MAXCHARANIMS in charbaseInit call - current value = 1"},
        {CB_MAXANIMNEXTS, "CHARACTER A\nANIMGROUP G\nANIMENTRY E e\nNEXTANIM G\nNEXTANIM G\n",
         "Too many CHARANIMNEXTS"},
        {CB_MAXPOIDEFS, "CHARACTER A\nDEFINEPOI A 1\nDEFINEPOI B 2\n", "Too many POI defs"},
        {CB_MAXJOINTDEFS, "CHARACTER A\nDEFINEJOINT A 1\nDEFINEJOINT B 2\n", "Too many joint defs"},
        {CB_MAXACTIVEPOIS,
         "CHARACTER A\nDEFINEPOI A 1\nANIMGROUP G\nANIMENTRY E e\n"
         "ACTIVATEPOI A 0 1\nACTIVATEPOIONCE A 0\n",
         "Too many ACTIVEPOI's"},
        {CB_MAXACTIVESEMS,
         "CHARACTER A\nANIMGROUP G\nANIMENTRY E e\nACTIVATESEM S 0\n"
         "ACTIVATESEM S 0\n",
         "Too many ACTIVEPOI's"},
        {CB_CHARMAXANIMFLAGS,
         "CHARACTER A\nANIMGROUP G\nANIMENTRY E e\nSETANIMFLAG 0 1\n"
         "SETANIMFLAG 0 1\n",
         "ANIMFLAG: too many animflags at line 4, increase the CB_CHARMAXANIMFLAGS entry in "
         "charbaseInit"},
        {CB_MAXACTIVELAYERS,
         "CHARACTER A\nANIMGROUP G\nANIMENTRY E e\nACTIVELAYERS 0 1 1\n"
         "ACTIVELAYERSMASKOFF 0 1 1\n",
         "Too many ACTIVELAYERSMASKOFF"},
        {CB_MAXCHARS, "CHARACTER A\nENDCHARACTER\nCHARACTER B\nENDCHARACTER\n",
         "Too many characters defined"},
    };
    for (const CapacityCase &c : cases) {
        fwtest::ResetFramework();
        Init(c.token, 1);
        // The ACTIVATESEM case needs a known handler; otherwise it would fail for that reason
        // before reaching the capacity check.
        charbaseAddSEMHandler("S", nullptr, nullptr);
        reports_.clear();
        EXPECT_GE(Read(c.script), 1) << c.message;
        EXPECT_TRUE(Saw(c.message)) << c.message << "\n" << reports_;
        const CharBaseState &s = CharBase;
        // A loose ceiling on all ten counts that catches a runaway one; exact counts follow for
        // three of the limited tables.
        for (int count :
             {s.groups.count, s.entries.count, s.animFiles.count, s.nexts.count, s.poiDefs.count,
              s.jointDefs.count, s.pois.count, s.sems.count, s.animFlags.count, s.layers.count})
            EXPECT_LE(count, 64);
        if (c.token == CB_MAXANIMGROUPS) {
            EXPECT_EQ(s.groups.count, 1);
        }
        if (c.token == CB_MAXACTIVELAYERS) {
            EXPECT_EQ(s.layers.count, 1);
        }
        if (c.token == CB_MAXANIMENTRIES) {
            EXPECT_EQ(s.entries.count, 1);
        }
    }
    // Sounds: with no sound records every PLAYSFX line is dropped with a warning.
    fwtest::ResetFramework();
    Init();
    reports_.clear();
    EXPECT_EQ(Read(InEntry("PLAYSFX Step 3")), 0);
    EXPECT_TRUE(Saw("Too many PLAYSFX's"));
    EXPECT_EQ(Def()->sfxCount, 0);
}

// Lets the first string through and fails afterwards, so the block has its base but the name
// cannot be stored.
char *RefuseAfterBase(const char *s) {
    return chartest::Strings.used == 0 ? chartest::PoolCopy(s) : nullptr;
}
char *FarAway(const char *s) {
    // The copy goes into the last 64 bytes, so a string must fit there with its terminator.
    static char far[40000];
    if (chartest::Strings.used == 0)
        return chartest::PoolCopy(s);
    // A copy beyond 32767 bytes of the base cannot be named by an offset.
    std::strcpy(far + sizeof far - 64, s);
    return far + sizeof far - 64;
}

TEST_F(CharTest, AStringOutOfReachIsRefused) {
    using chartest::Strings;
    for (auto copier : {RefuseAfterBase, FarAway}) {
        fwtest::ResetFramework();
        // Both copiers recognise the first string by an empty pool, so the pool has to be emptied
        // before charbaseInit.
        Strings.used = 0;
        charbaseInit(&cursor_, end_, CB_STRINGALLOC, Addr(reinterpret_cast<void *>(copier)), 0);
        EXPECT_GE(Read("CHARACTER Bob\nENDCHARACTER\n"), 1);
        // The definition falls back to the offset for no name and keeps no string bytes.
        EXPECT_EQ(Def()->name, 0);
        EXPECT_EQ(Def()->stringBytes, 0);
    }
}

TEST_F(CharTest, TheSampleCharacterReads) {
    std::ifstream in(std::string(ZO_DATA_DIR) + "/Chars/Sample.cfg");
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened yields empty text, so the test stops here instead of failing
    // later on the records.
    ASSERT_FALSE(text.str().empty());
    Init();
    ASSERT_EQ(Read(text.str()), 0) << reports_;
    const CHARDEF *d = Def();
    EXPECT_STREQ(Str(d->name), "Sample");
    EXPECT_STREQ(Str(d->objectName), "SAMPLE");
    ASSERT_EQ(d->groupCount, 2);
    EXPECT_STREQ(Str(d->groups[0].name), "Walk");
    EXPECT_STREQ(Str(d->groups[1].name), "Run");
    // Both groups draw on the single file SAMPLE, which is stored once.
    EXPECT_EQ(d->animFileCount, 1);
    EXPECT_STREQ(Str(d->animFiles[0].name), "SAMPLE");
    // The two rules lead to opposite groups: the first to Run at index 1, the second to Walk at
    // index 0.
    EXPECT_EQ(d->nextAnims[0].targetGroup, 1);
    EXPECT_EQ(d->nextAnims[1].targetGroup, 0);
    EXPECT_EQ(d->poiDefs[0].value, 2);
    EXPECT_EQ(d->activePois[0].poiFlags, CHARACT_FRAMES);
}

} // namespace
