// Character assets, instances, animation control, drawing and the event
// channels, against the sample object and walk loaded from a pack.
#include <cfloat>
#include <cstring>

#include "inst_fixture.h"
#include "zoanim.h"
#include "zohgobj.h"
#include "zohgobjeval.h"

namespace {

using chartest::InstTest;

// Two looping groups that many tests refer to by index: 0 is Walk, playing SAMPLE with end time
// 33, and 1 is Run, playing TEN with end time 10.
const std::string kWalkRun =
    "ANIMGROUP Walk\nANIMENTRY W SAMPLE\nLOOP\nENDANIMENTRY\nENDANIMGROUP\n"
    "ANIMGROUP Run\nANIMENTRY R TEN\nLOOP\nENDANIMENTRY\nENDANIMGROUP\n";

TEST_F(InstTest, APackLoadsItsNamedEntriesAndGivesBackTheRest) {
    std::vector<zotools::PakItem> items = Items();
    WritePack("T", items);
    // Rounds up to a multiple of 128: 130 becomes 256, and 256 stays. Padding inside the block
    // would otherwise depend on where it starts, and the two sizes could not be compared.
    assetCursor = (assetCursor + 127) & ~127u; // both loads from the same alignment
    ASSERT_NE(Load(Character(kWalkRun)), nullptr) << reports_;
    CHARDEF *d = Def();
    const uint32_t plainEnd = assetCursor;
    EXPECT_EQ(d->useCount, 1);
    ASSERT_NE(d->model, nullptr);
    EXPECT_EQ(d->model->jointCount, 3);
    ASSERT_EQ(d->animFileCount, 2);
    EXPECT_NE(d->animFiles[0].data, nullptr);
    EXPECT_EQ(ZoAnimDataEndTime(d->animFiles[1].data), 10.0f);
    EXPECT_EQ(Addr(d->assetStart) % 64, 0u);
    EXPECT_EQ(Addr(d->assetEnd), plainEnd);
    // A second load counts a use only.
    EXPECT_EQ(charbaseLoadAssets(d, &assetCursor, assetEnd), 2);
    // The cursor has not moved, so the second user shares the block and takes no memory.
    EXPECT_EQ(assetCursor, plainEnd);
    const uint32_t plainSize = plainEnd - Addr(d->assetStart);

    // The same character from a pack with 40000 bytes of extras ends at the same place.
    Restart();
    items.push_back({"EXTRA.bin", std::vector<uint8_t>(40000, 0xAB), 16, false});
    WritePack("T", items);
    assetCursor = (assetCursor + 127) & ~127u;
    ASSERT_NE(Load(Character(kWalkRun)), nullptr) << reports_;
    // Had the space of the extra entry been kept, the second block would be larger by about its
    // 40000 bytes.
    EXPECT_EQ(Addr(Def()->assetEnd) - Addr(Def()->assetStart), plainSize);
}

// The same items as in the pack are written as single files under Chars. The missing pack is
// reported, but the load still finds the model and the animations.
TEST_F(InstTest, WithoutAPackTheFilesAreReadOneByOne) {
    for (const zotools::PakItem &i : Items()) {
        zotest::WriteHostFile("Chars/" + i.name, std::string(i.data.begin(), i.data.end()));
        hostFiles_.push_back("Chars/" + i.name);
    }
    ASSERT_NE(Load(Character(kWalkRun)), nullptr) << reports_;
    EXPECT_TRUE(Saw("Could not find PAKfile Chars\\T_PS2.pak - falling back to separate files"))
        << reports_;
    EXPECT_NE(Def()->model, nullptr);
    EXPECT_NE(Def()->animFiles[1].data, nullptr);
}

TEST_F(InstTest, APackWithoutANamedAnimationIsFatal) {
    std::vector<zotools::PakItem> items = Items();
    // Drops the item that holds TEN, which the Run group names.
    items.pop_back();
    WritePack("T", items);
    // Reading the script succeeds, since the pack is opened only by the load below.
    ASSERT_EQ(Read(Character(kWalkRun)), 0);
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    charbaseLoadAssets(Def(), &assetCursor, assetEnd);
    // The trap counts and lets the code run on, so one missing file may lead to more than one
    // fatal report.
    EXPECT_GE(trap.count(), 1);
    EXPECT_NE(out.text().find("Pakfile does not contain the anim file 'TEN.an3'"),
              std::string::npos)
        << out.text();
}

TEST_F(InstTest, ANewInstancePlaysGroupZeroAtTimeOne) {
    ASSERT_EQ(Read(Character(kWalkRun)), 0);
    // A definition that was read but not loaded gives no instance; the same definition gives one
    // after the load below.
    EXPECT_EQ(charbaseCreateInstance(Def()), nullptr); // not loaded
    WritePack("T", Items());
    zotest::FatalTrap trap;
    charbaseLoadAssets(Def(), &assetCursor, assetEnd);
    // The character is called T and the group below Run: names are matched without regard to case.
    CHARINST *inst = charbaseCreateInstanceByName("t");
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->cur.group, 0);
    EXPECT_EQ(inst->cur.entry, &Def()->entries[0]);
    EXPECT_EQ(inst->cur.time, 1.0f);
    // A next group of -1 means that no blend is under way.
    EXPECT_EQ(inst->next.group, -1);
    // Stands for no position known yet, so the first update cannot take the distance from the
    // origin for movement.
    EXPECT_EQ(inst->lastPos.x, FLT_MAX);
    EXPECT_EQ(inst->terrA, 0.3f);
    EXPECT_EQ(inst->centre.x, 0.75f); // the box -1..2.5
    EXPECT_EQ(inst->flat, 0);
    EXPECT_EQ(charbaseFindInstAnimGroup(inst, "RUN"), 1);
    EXPECT_EQ(charbaseFindInstAnimGroup(inst, "Swim"), -1);
    EXPECT_EQ(charbaseFindJoint(inst, "arm"), 0);
    EXPECT_EQ(charbaseFindInstPOI(inst, "hand"), 0);
    charbaseDestroyInstance(inst);
}

// ---- Requests ----

class Requests : public InstTest {
  protected:
    // Writes the pack, loads the character and makes its instance, in that order, since the load
    // reads the pack. Gives null when loading fails; the tests then print reports_ to show why.
    CHARINST *Make(const std::string &groups) {
        WritePack("T", Items());
        if (!Load(Character(groups)))
            return nullptr;
        return charbaseCreateInstance(Def());
    }
};

TEST_F(Requests, TheFlagsOfARequest) {
    CHARINST *inst = Make(kWalkRun);
    ASSERT_NE(inst, nullptr) << reports_;
    // The rows run in order on one instance, each starting from the state the row before left. The
    // sixth switches to group 1 and ends the blend, so the seventh asks for the group already
    // playing; the restart flag makes it blend with itself instead of being ignored like the first
    // row.
    struct Case {
        int group, flags;
        int result, cur, next;
    } cases[] = {
        {0, 0, 0, 0, -1},                  // the playing group: nothing
        {-1, 0, 0, 0, -1},                 // negative: nothing
        {5, 0, 0, 0, -1},                  // past the groups: refused
        {1, 0, 0, 0, 1},                   // blended in
        {1, 0, 0, 0, 1},                   // already coming in
        {1, CHARSETANIM_DIRECT, 1, 1, -1}, // direct
        {1, CHARSETANIM_RESTART, 1, 1, 1}, // restart, blended
    };
    for (const Case &c : cases) {
        EXPECT_EQ(charbaseSetAnim(inst, c.group, c.flags), c.result) << c.group << " " << c.flags;
        EXPECT_EQ(inst->cur.group, c.cur);
        EXPECT_EQ(inst->next.group, c.next);
    }
    // A null instance gives -1, which tells it apart from the 0 of a request that did not switch
    // at once.
    EXPECT_EQ(charbaseSetAnim(nullptr, 0, 0), -1);
    charbaseSetAnim(inst, 0, CHARSETANIM_DIRECT | CHARSETANIM_SHOWEND);
    // Only the shown time and the phase go to the end, 33 for SAMPLE; the running time starts at 1
    // as usual.
    EXPECT_EQ(inst->cur.shownTime, 33.0f);
    EXPECT_EQ(inst->cur.phase, 1.0f);
    EXPECT_EQ(inst->cur.time, 1.0f);
}

TEST_F(Requests, LockBeforeAndBlendPriorityRefuse) {
    CHARINST *inst = Make("ANIMGROUP Walk\nANIMENTRY W SAMPLE\nLOCKBEFORE 0.5\nBLENDPRIORITY 2\n"
                          "ENDANIMENTRY\nENDANIMGROUP\n"
                          "ANIMGROUP Run\nANIMENTRY R TEN\nBLENDPRIORITY 1\nENDANIMENTRY\n"
                          "ENDANIMGROUP\nANIMGROUP Jump\nANIMENTRY J TEN\nENDANIMENTRY\n"
                          "ENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    EXPECT_EQ(charbaseSetAnim(inst, 1, 0), 0);
    EXPECT_EQ(inst->next.group, -1); // locked: phase 1/33 < 0.5
    // The force flag gets past the lock, yet the change is still blended, so the result stays 0.
    EXPECT_EQ(charbaseSetAnim(inst, 1, CHARSETANIM_FORCE), 0);
    EXPECT_EQ(inst->next.group, 1);
    // Walk leads the blend; Jump (priority 0) is below Run's 1.
    inst->cur.lockBefore = -1;
    // The lock is off by now, so it cannot be what turns Jump away. The refused request leaves the
    // blend to Run as it was.
    EXPECT_EQ(charbaseSetAnim(inst, 2, 0), 0);
    EXPECT_EQ(inst->next.group, 1);
}

TEST_F(Requests, ARequestDuringABlendAtSevenTenthsStartsAtThreeTenths) {
    CHARINST *inst =
        Make(kWalkRun + "ANIMGROUP Jump\nANIMENTRY J TEN\nENDANIMENTRY\nENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    charbaseSetAnim(inst, 1, 0);
    inst->blend = 0.7f;
    EXPECT_EQ(charbaseSetAnim(inst, 2, 0), 0);
    EXPECT_EQ(inst->next.group, 2);
    // 1 - 0.7 = 0.3: the new blend carries on from the weight left over instead of starting at 0.
    EXPECT_FLOAT_EQ(inst->blend, 0.3f);
}

TEST_F(Requests, ACyclingEntryWrapsAndClearsItsOnceMasks) {
    CHARINST *inst = Make("ANIMGROUP Run\nANIMENTRY R TEN\nLOOP\nRATE 1\nPLAYSFX Step 0\n"
                          "PLAYSFX Step 0.5\nENDANIMENTRY\nENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    inst->cur.time = 10.0f;
    inst->cur.phase = 1.0f;
    // 5 sets bits 0 and 2 in each mask, so that clearing them can be seen.
    inst->cur.oncePOI = inst->cur.onceSEM = 5;
    charbaseUpdate(inst, 0.5f);
    // Half a second at rate 1 goes 0.5 past the end at 10, which becomes 0.5 past the start at 1.
    EXPECT_FLOAT_EQ(inst->cur.time, 1.5f);
    EXPECT_EQ(inst->cur.cycles, 1);
    EXPECT_EQ(inst->cur.oncePOI, 0u);
    EXPECT_EQ(inst->cur.onceSEM, 0u);
    EXPECT_TRUE(sounds.empty()); // the wrap's interval is empty
    // Phase 0.15 to 1.0 in steps: only the record at 0.5 plays, never the one at 0.
    for (int i = 0; i < 17; i++)
        charbaseUpdate(inst, 0.5f);
    // 17 steps of 0.5 take the time from 1.5 to 10, through 5 (phase 0.5) once and without a
    // second wrap.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].first, 7u);
}

TEST_F(Requests, AHeldEntryStopsAtItsEnd) {
    CHARINST *inst =
        Make("ANIMGROUP Run\nANIMENTRY R TEN\nHOLD\nRATE 30\nENDANIMENTRY\nENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    // One second at rate 30 would reach 31, far past the end at 10, where the entry is held. The
    // cycle count still goes up, so it can tell that the entry has played through.
    charbaseUpdate(inst, 1.0f);
    EXPECT_EQ(inst->cur.time, 10.0f);
    EXPECT_GE(inst->cur.cycles, 1);
}

// ---- Drawing ----

TEST_F(Requests, TheRecordingRendererSeesLayersMatrixAndPose) {
    CHARINST *inst =
        Make("ANIMGROUP Walk\nANIMENTRY W SAMPLE\nACTIVELAYERSMASKON 0.0 0.4 1 2\n"
             "ENDANIMENTRY\nENDANIMGROUP\n"
             "ANIMGROUP Back\nANIMENTRY B TEN\nRATE -30\nENDANIMENTRY\nENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    inst->matrix.m[3][2] = 5.0f;
    EXPECT_EQ(charbaseDraw(inst, nullptr), 1);
    ASSERT_EQ(renders.size(), 1u);
    // Phase 1/33 lies in the window 0.0 to 0.4, so both layers named in the script are drawn.
    EXPECT_EQ(renders[0].parts, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(renders[0].matrix.m[3][2], 5.0f);
    EXPECT_EQ(renders[0].blends, nullptr);
    std::vector<VuMtx> want(3);
    // Poses the skeleton directly at time 1 as the reference. The comparison is byte for byte, 64
    // bytes for each of the 3 joints, so the draw must go through the same evaluation.
    ZoHGobjEvalAnimJoints(Def()->model, nullptr, nullptr, 0, Def()->animFiles[0].data, want.data(),
                          nullptr, nullptr, 1.0f);
    EXPECT_EQ(std::memcmp(want.data(), renders[0].joints.data(), 3 * 64), 0);
    // The layers stay on after the window; a given matrix wins.
    inst->cur.phase = 0.9f;
    // The identity has 0 where the instance's own matrix has 5, which shows which of the two was
    // used.
    const VuMtx at = ZoMtxIdentityConst;
    charbaseDraw(inst, &at);
    EXPECT_EQ(renders[1].parts, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(renders[1].matrix.m[3][2], 0.0f);
    // A reversed entry of end time 10 shown at 3 poses at 7.
    charbaseSetAnim(inst, 1, CHARSETANIM_DIRECT);
    inst->cur.shownTime = 3.0f;
    charbaseDraw(inst, nullptr);
    ZoHGobjEvalAnimJoints(Def()->model, nullptr, nullptr, 0, Def()->animFiles[1].data, want.data(),
                          nullptr, nullptr, 7.0f);
    EXPECT_EQ(std::memcmp(want.data(), renders[2].joints.data(), 3 * 64), 0);
}

int overrideCalls;
// Puts the joint at x = 1, so a pose in which an override ran differs from the plain one.
void Override(CHARINST *, VuMtx *m, void *) {
    overrideCalls++;
    m->m[3][0] = 1.0f;
}

TEST_F(Requests, MoreThanThirtyTwoOverridesGiveNoneButAllThatRanHaveRun) {
    CHARINST *inst = Make(kWalkRun);
    ASSERT_NE(inst, nullptr) << reports_;
    std::vector<VuMtx> plain(3);
    charbaseDraw(inst, nullptr);
    plain = renders[0].joints;
    overrideCalls = 0;
    ASSERT_EQ(charbaseAddJointOverride(inst, 0, Override, nullptr), 1);
    charbaseDraw(inst, nullptr);
    EXPECT_EQ(overrideCalls, 1);
    EXPECT_NE(std::memcmp(plain.data(), renders[1].joints.data(), 3 * 64), 0);
    // The index counts the joints defined in the script, not those of the model: the model has 3,
    // yet index 1 is refused.
    EXPECT_EQ(charbaseAddJointOverride(inst, 1, Override, nullptr), 0); // no such JOINTDEF
    overrideCalls = 0;
    // All 33 are accepted, because the limit of 32 applies when drawing. The first 32 are called
    // there, but the pose that reaches the renderer is the plain one.
    for (int i = 0; i < 33; i++)
        ASSERT_EQ(charbaseAddJointOverride(inst, 0, Override, nullptr), 1);
    charbaseDraw(inst, nullptr);
    EXPECT_EQ(overrideCalls, 32);
    EXPECT_EQ(std::memcmp(plain.data(), renders[2].joints.data(), 3 * 64), 0);
    // The nodes went back: the next draw runs none.
    overrideCalls = 0;
    charbaseDraw(inst, nullptr);
    EXPECT_EQ(overrideCalls, 0);
}

// ---- Event channels ----

TEST_F(Requests, AOnceOnlyPoiFiresOncePerCycle) {
    CHARINST *inst = Make("ANIMGROUP Run\nANIMENTRY R TEN\nLOOP\nRATE 1\n"
                          "ACTIVATEPOIONCE Hand 0.5 REC\nENDANIMENTRY\nENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    int perCycle[2] = {0, 0};
    size_t firedAt = 0;
    // 36 updates of half a frame make two cycles: 18 take the time from 1 to 10, the 19th wraps it
    // to 1.5 and the other 17 bring it back to 10.
    for (int i = 0; i < 36; i++) {
        charbaseUpdate(inst, 0.5f);
        // Taken between update and draw, so only what the draw itself fires is counted.
        const size_t before = fires.size();
        charbaseDraw(inst, nullptr);
        if (fires.size() > before) {
            perCycle[inst->cur.cycles < 2 ? inst->cur.cycles : 1]++;
            // Holds the number of draws up to and including the first that fired, with 0 for none
            // yet; the pose of that draw is therefore at firedAt - 1.
            firedAt = firedAt ? firedAt : renders.size();
        }
    }
    EXPECT_EQ(perCycle[0], 1);
    EXPECT_EQ(perCycle[1], 1);
    // Fired at the hand: the arm joint's world matrix.
    VuMtx want;
    ASSERT_GT(firedAt, 0u);
    ZoHGobjJointMatrix(Def()->model, 1, renders[firedAt - 1].joints.data(), &want);
    EXPECT_EQ(std::memcmp(&want, &fires[0].matrix, 48), 0);
}

TEST_F(Requests, ASemFiresOnceForEachStateOfASameEntryBlend) {
    CHARINST *inst = Make("ANIMGROUP Run\nANIMENTRY R TEN\nLOOP\nACTIVATEFUNCTION 0.0 1.0 Bang\n"
                          "ACTIVATEPOI Hand 0.0 1.0 REC\nENDANIMENTRY\nENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    // Restarting the playing group blends the entry with itself, so both states carry the same
    // records at the same phase. The function record then runs for each state, while the POI
    // record is fired once for the pair.
    charbaseSetAnim(inst, 0, CHARSETANIM_RESTART);
    ASSERT_EQ(inst->next.group, 0);
    charbaseDraw(inst, nullptr);
    int sems = 0, pois = 0;
    for (const chartest::FireCall &f : fires)
        (f.sem ? sems : pois)++;
    EXPECT_EQ(sems, 2);
    EXPECT_EQ(pois, 1);
}

TEST_F(Requests, TakingAThirtyThirdPoiIsFatal) {
    std::string body;
    // The windows cover the whole entry, so all 33 records are active at once, one more than the
    // 32 that can be taken.
    for (int i = 0; i < 33; i++)
        body += "ACTIVATEPOI Hand 0.0 1.0 REC\n";
    CHARINST *inst =
        Make("ANIMGROUP Run\nANIMENTRY R TEN\n" + body + "ENDANIMENTRY\nENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    charbaseFirePOIs(inst, CharBase.joints);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Too many POI channels"), std::string::npos);
    // Records are collected before any is fired, so going over the limit fires none, not the first
    // 32.
    EXPECT_TRUE(fires.empty());
}

TEST_F(Requests, AnimationFlagEdges) {
    // The flag is made known before the script that names it is read.
    charbaseAddAnimFlag("F");
    CHARINST *inst =
        Make("ANIMGROUP Run\nANIMENTRY R TEN\nRATE 1\nSETANIMFLAG 0.0 0.3 F\nENDANIMENTRY\n"
             "ENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    charbaseUpdateAnimFlags(inst);
    const uint32_t f = inst->animFlags;
    EXPECT_NE(f, 0u);
    EXPECT_EQ(inst->animFlagsOn, f);
    // Just past the window's end at 0.3. The on and off masks hold only what changed in the latest
    // call, so the third call, with the phase unchanged, leaves both empty.
    inst->cur.phase = 0.31f;
    charbaseUpdateAnimFlags(inst);
    EXPECT_EQ(inst->animFlagsOff, f);
    charbaseUpdateAnimFlags(inst);
    EXPECT_EQ(inst->animFlagsOff | inst->animFlagsOn, 0u);
}

TEST_F(Requests, NextPoiDataWalksTheHandlersRecords) {
    CHARINST *inst = Make("ANIMGROUP Run\nANIMENTRY R TEN\nACTIVATEPOI Hand 0.0 1.0 REC\n"
                          "ENDANIMENTRY\nANIMENTRY S TEN\nACTIVATEPOI Hand 0.0 1.0 REC\n"
                          "ENDANIMENTRY\nENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    // The walk keeps its place here between calls and starts from all zeros. Each of the two
    // entries has one record for this handler, so the third call finds nothing.
    int16_t it[3] = {0, 0, 0};
    void *data = nullptr;
    const CharPoiFireFn fire = CharBase.poiHandlers[0].fire;
    EXPECT_EQ(charbaseNextPOIData(Def(), fire, it, &data), 1);
    EXPECT_EQ(charbaseNextPOIData(Def(), fire, it, &data), 1);
    EXPECT_EQ(charbaseNextPOIData(Def(), fire, it, &data), 0);
    int16_t fresh[3] = {0, 0, 0};
    EXPECT_EQ(charbaseNextPOIData(Def(), nullptr, fresh, &data), 0);
}

} // namespace

namespace {

int callbackCalls;
VuMtx callbackAt;
// Adds its argument, 1 in the test, so the count also shows that the argument arrived. The matrix
// is copied to be compared after the draw.
void Callback(CHARINST *, const VuMtx *m, void *, uint32_t argument) {
    callbackCalls += int(argument);
    callbackAt = *m;
}

TEST_F(Requests, HooksRunAtOneDrawAndAnUnloadedDrawDropsOnlyOverrides) {
    CHARINST *inst = Make(kWalkRun);
    ASSERT_NE(inst, nullptr) << reports_;
    callbackCalls = overrideCalls = 0;
    EXPECT_EQ(charbaseAddJointCallback(inst, 1, Callback, nullptr, 1), 0); // no second POI
    ASSERT_EQ(charbaseAddJointCallback(inst, 0, Callback, nullptr, 1), 1);
    ASSERT_EQ(charbaseAddJointOverride(inst, 0, Override, nullptr), 1);
    // With a use count of 0 the draw treats the character as not loaded: it returns 0 and runs
    // neither hook. The count is put back to 1 below to show which of the two is still queued.
    Def()->useCount = 0;
    EXPECT_EQ(charbaseDraw(inst, nullptr), 0);
    EXPECT_EQ(overrideCalls + callbackCalls, 0);
    Def()->useCount = 1;
    charbaseDraw(inst, nullptr);
    EXPECT_EQ(overrideCalls, 0); // dropped
    EXPECT_EQ(callbackCalls, 1); // still queued, run once
    VuMtx hand;
    ZoHGobjJointMatrix(Def()->model, 1, renders.back().joints.data(), &hand);
    EXPECT_EQ(std::memcmp(&hand, &callbackAt, 48), 0);
    charbaseDraw(inst, nullptr);
    EXPECT_EQ(callbackCalls, 1);
}

TEST_F(Requests, ABlendAtWeightZeroPosesAsTheCurrentAnimation) {
    CHARINST *inst = Make(kWalkRun);
    ASSERT_NE(inst, nullptr) << reports_;
    charbaseDraw(inst, nullptr);
    charbaseSetAnim(inst, 1, 0);
    ASSERT_EQ(inst->next.group, 1);
    ASSERT_EQ(inst->blend, 0.0f);
    charbaseDraw(inst, nullptr);
    // No update runs between the draws, so the weight is still 0. The match must be exact: an
    // incoming animation without weight may not change a single bit.
    EXPECT_EQ(std::memcmp(renders[0].joints.data(), renders[1].joints.data(), 3 * 64), 0);
}

TEST_F(Requests, ARuleWithBlendZeroSwitchesAtOnce) {
    CHARINST *inst = Make("ANIMGROUP Walk\nANIMENTRY W SAMPLE\nNEXTANIM Run BLEND 0\nENDANIMENTRY\n"
                          "ENDANIMGROUP\nANIMGROUP Run\nANIMENTRY R TEN\nENDANIMENTRY\n"
                          "ENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    // The result is 1, as for a direct request, because a blend of length 0 leaves nothing to wait
    // for.
    EXPECT_EQ(charbaseSetAnim(inst, 1, 0), 1);
    EXPECT_EQ(inst->cur.group, 1);
    EXPECT_EQ(inst->next.group, -1);
}

TEST_F(Requests, ACycleDistancePlaysOneCyclePerDistance) {
    CHARINST *inst = Make("ANIMGROUP Run\nANIMENTRY R TEN\nLOOP\nSPEEDRATECYCLE 2.0\nENDANIMENTRY\n"
                          "ENDANIMGROUP\n");
    ASSERT_NE(inst, nullptr) << reports_;
    charbaseUpdate(inst, 0.1f); // the first update only learns the position
    EXPECT_EQ(inst->cur.time, 1.0f);
    inst->matrix.m[3][0] = 0.5f;
    charbaseUpdate(inst, 0.1f);
    // Moving 0.5 of the cycle distance 2.0 is a quarter of a cycle, 2.5 frames of 10, so the time
    // becomes 3.5. The distance sets the pace here, not the 0.1 seconds.
    EXPECT_FLOAT_EQ(inst->cur.time, 1.0f + 10.0f * 0.25f);
    // Null starts the walk over the definitions, and null comes back after the last one.
    EXPECT_EQ(charbaseNextCharDef(nullptr), Def());
    EXPECT_EQ(charbaseNextCharDef(Def()), nullptr);
}

} // namespace

namespace {

TEST_F(Requests, AChannelAnimationGivesTheRendererItsWeights) {
    std::vector<zotools::PakItem> items = Items();
    items.push_back(
        {"SHAPES.bsa", zotools::WriteNewAnimImage(zotools::NewAnimSample()), 16, false});
    WritePack("T", items);
    ASSERT_NE(Load(Character("ANIMGROUP Walk\nANIMENTRY W SAMPLE SHAPES\n"
                             "ACTIVELAYERS 0.0 1.0 0 1\nENDANIMENTRY\nENDANIMGROUP\n")),
              nullptr)
        << reports_;
    ASSERT_EQ(Def()->animFileCount, 2);
    EXPECT_EQ(Def()->animFiles[1].kind, 1);
    CHARINST *inst = charbaseCreateInstance(Def());
    ASSERT_NE(inst, nullptr);
    charbaseDraw(inst, nullptr);
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].parts, (std::vector<int16_t>{0, 1}));
    EXPECT_NE(renders[0].blends, nullptr);
    // Compares addresses, not contents: the renderer is handed the shared array of last weights,
    // which the redraw below uses again.
    EXPECT_EQ(renders[0].blends, const_cast<const void *const *>(CharBase.lastWeights));
    // A second pass draws the same again.
    charbaseRedrawLast(inst);
    // The redraw relies on the pose and weights kept from the draw just before it.
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[1].parts, renders[0].parts);
    EXPECT_EQ(renders[1].blends, renders[0].blends);
    EXPECT_EQ(std::memcmp(renders[0].joints.data(), renders[1].joints.data(), 3 * 64), 0);
}

} // namespace

#include "gameapi/charsys/cstbr_local.h"
#include "view_camera.h"

namespace {

// Adds a view camera and a small table of time-based objects to the instance fixture. TearDown
// undoes this in reverse order, before the base fixture resets the framework.
class TimeBased : public chartest::InstTest {
  protected:
    void SetUp() override {
        InstTest::SetUp();
        camera_ = zotest::ViewCameraUp();
        window_.assign(16 * 1024, 0);
        uint32_t cursor = Addr(window_.data());
        tbrInit(&cursor, 0, CSTBR_BAND, 4, 0);
    }
    void TearDown() override {
        tbrShutdown();
        zotest::ViewCameraDown(camera_);
        InstTest::TearDown();
    }
    ZoCamera *camera_ = nullptr;
    std::vector<uint8_t> window_;
};

TEST_F(TimeBased, AnImpostorIsDrawnIntoItsSlotOnTheViewAxis) {
    WritePack("T", Items());
    ASSERT_NE(Load(Character("TBRSCALE 1 1 1\n" + kWalkRun)), nullptr) << reports_;
    CHARINST *inst = charbaseCreateInstance(Def());
    ASSERT_NE(inst, nullptr);
    inst->matrix.m[3][2] = 5.0f; // nearer than 8.5: drawn directly
    // Result 0 means that no impostor is wanted at this distance, so the time-based draw that
    // follows renders nothing.
    EXPECT_EQ(tbrUpdateObject(&inst->matrix, CharTbr(inst)), 0);
    charbaseDrawTimeBased(inst);
    EXPECT_TRUE(renders.empty());
    inst->matrix.m[3][2] = 30.0f;
    EXPECT_EQ(tbrUpdateObject(&inst->matrix, CharTbr(inst)), 2);
    // Slots are handed out here, between the update that asks for one and the draw that fills it.
    ManageSlots();
    charbaseDrawTimeBased(inst);
    ASSERT_EQ(renders.size(), 1u);
    // The model's centre lands on the view axis at band 0's distance.
    ZoVec c;
    // The renderer's matrix must carry the model's centre, not its origin, to x = 0, y = 0 and
    // depth 8, so that the model sits in the middle of its slot.
    ZoVecMtxTransform(&c, &inst->centre, &renders[0].matrix);
    EXPECT_NEAR(c.x, 0.0f, 1e-4f);
    EXPECT_NEAR(c.y, 0.0f, 1e-4f);
    EXPECT_NEAR(c.z, 8.0f, 1e-4f);
    // The instance keeps its object number counted from 1, hence the - 1 for the index.
    EXPECT_EQ(::Tbr.objects[inst->tbr - 1].rendered, 0);
    charbaseDestroyInstance(inst);
    // Destroying the instance also gives back its object entry, which can then be used again.
    EXPECT_EQ(::Tbr.objects[0].inUse, 0);
}

} // namespace
