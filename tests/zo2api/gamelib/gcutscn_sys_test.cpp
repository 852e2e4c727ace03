// Cut-scene systems: debris locators, rigid objects, characters, triggers,
// chunk streaming, and the material presets.
#include "cutscene_fixture.h"
#include "glutils.h"
#include "zomtl.h"
#include "zohgobj.h"
#include <cmath>

namespace {

using namespace cuttest;
using zotools::Cu2Scene;

// Time stands at 0 after a start, so n steps of 1 bring a scene to frame n. The two zeros leave
// holding and skipping off.
void Step(int n = 1, float step = 1.0f) {
    for (int i = 0; i < n; ++i)
        ZoGCutSceneUpdateAll(0, 0, step);
}

// ---- Locators ----

// One debris locator; its kind stands resolved to type 0 (the debris lists
// are the particle code's).
Cu2Scene DebrisLocator(uint8_t flags, int anim, float rate) {
    // The animation is an index into a list which the caller fills in afterwards; -1 means none.
    Cu2Scene s;
    s.frames = 11;
    s.locatorTable = true;
    s.kinds = {{"spark", 1}};
    zotools::Cu2Locator l;
    l.flags = flags;
    l.anim = anim;
    l.rate = rate;
    s.locators = {l};
    return s;
}

// The fraction of the rate is cut off and not carried over: 3.6 gives 3 three times, where a
// running sum would give 3, 4 and 3.
TEST_F(CutScene, APlainDebrisLocatorBurstsItsRateEachUpdate) {
    ZoGCutSceneData *h = Load(DebrisLocator(ZOGCUTLOC_STATIC, -1, 3.6f));
    ASSERT_NE(h, nullptr);
    // Set by hand in place of the fix-up, which would find no debris list and mark the kind
    // unresolved.
    h->locators->kinds[0].index = 0;
    ZoGCutSceneInst *a = Make(h);
    for (float t : {1.0f, 2.0f, 3.0f})
        EXPECT_EQ(instZoGCutDebrisLocatorUpdate(h->locators, &a->locators[0],
                                                &h->locators->locators[0], nullptr, t),
                  3);
    h->locators->kinds[0].index = 65535; // unresolved: nothing
    EXPECT_EQ(instZoGCutDebrisLocatorUpdate(h->locators, &a->locators[0], &h->locators->locators[0],
                                            nullptr, 1.0f),
              0);
}

// The entry's word1 remembers that the burst was made. It stays set while the switch is on and is
// cleared by an update that finds it off.
TEST_F(CutScene, AOneShotLocatorBurstsAgainOnlyAfterAnUpdateOff) {
    Cu2Scene s = DebrisLocator(ZOGCUTLOC_ONESHOT, 0, 0);
    // Packed rows hold four samples each: the switches fall on row starts.
    zotools::Cu2Anim on = Channel(8, 12, 7, {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1});
    zotools::Cu2Set(on, 0, 6, {2});
    s.anims = {on};
    ZoGCutSceneData *h = Load(s);
    ASSERT_NE(h, nullptr);
    h->locators->kinds[0].index = 0;
    ZoGCutSceneInst *a = Make(h);
    ZoGCutLocatorEntry &e = a->locators[0];
    // Frames 1 and 2 read the first row, 5 and 6 the row of zeros, 9 and 10 the last row. The
    // second frame of each pair shows that the state holds.
    const std::pair<float, uint32_t> steps[] = {{1, 1}, {2, 1}, {5, 0}, {6, 0}, {9, 1}, {10, 1}};
    for (const auto &[t, made] : steps) {
        instZoGCutDebrisLocatorUpdate(h->locators, &e, &h->locators->locators[0], nullptr, t);
        EXPECT_EQ(e.word1, made) << t;
    }
}

// Counters have to be static, because a callback given as a plain function pointer can't capture
// locals.
TEST_F(CutScene, GameTypeLocatorsRunWhileHeldAndDebrisOnesDoNot) {
    static int runs = 0, held = 0;
    static const ZoGCutLocatorType types[] = {{"shakeBig", 0, nullptr, 0,
                                               [](ZoGCutSceneInst *, ZoGCutLocatorSys *, uint32_t *,
                                                  ZoGCutLocator *, const VuMtx *, int hold, float) {
                                                   ++runs;
                                                   held += hold;
                                               }},
                                              {}};
    ZoGCutSceneInit(types);
    Cu2Scene s = DebrisLocator(ZOGCUTLOC_STATIC, -1, 5);
    // Spelled in another case than the type's name, and still resolved to type 0.
    s.kinds.push_back({"shakebig", 2});
    zotools::Cu2Locator game;
    game.kind = 1;
    s.locators.push_back(game);
    ZoGCutSceneData *h = Load(s);
    // The fix-up is what links the kind to the type table, so it has to come before the instance
    // runs.
    ZoGCutSceneFixUp(h, nullptr, nullptr, 0);
    EXPECT_EQ(h->locators->kinds[1].index, 0);
    ZoGCutSceneInst *a = Make(h);
    instZoGCutSceneStart(a);
    // Cleared after the start, so a call made by the start itself would not be counted.
    runs = held = 0;
    // The first argument holds the scene; the callback receives it as its hold value.
    ZoGCutSceneUpdateAll(1, 0, 1.0f);
    ZoGCutSceneRenderAll(1);
    // One call for the update and the drawing together: the two passes must not both run the
    // locator.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(held, 1);
}

// ---- Rigid objects ----

Cu2Scene DoorScene() {
    // The sample for frame f is f - 1, so the door's x is 1 at frame 2 and 5 at frame 6. The
    // visibility track hides it from frame 3 up to frame 6.
    Cu2Scene s;
    s.frames = 11;
    s.rigidTable = true;
    zotools::Cu2Rigid door;
    door.name = "Door";
    door.flags = ZOGCUTRIGID_VISIBLE;
    door.rest = zotools::Cu2Translation(5, 0, 0);
    door.anim = 0;
    door.visibility = zotools::Cu2Steps({{1, 1}, {3, 0}, {6, 1}});
    s.rigids = {door};
    s.anims = {Channel(9, 11, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})};
    return s;
}

// Moving a hidden object is put off, but the update that shows it has to place it first, or it
// would be drawn at its old position for a frame.
TEST_F(CutScene, AHiddenObjectStaysWhereItWasAndIsPlacedAtOnceWhenShown) {
    ASSERT_NE(LoadScene({"Crate", "Door"}), nullptr);
    ZoGCutSceneData *h = Load(DoorScene());
    // The fix-up resolves the name to the scene's object; the instance has nothing to move without
    // it.
    ZoGCutSceneFixUp(h, scene, nullptr, 0);
    ZoGCutSceneInst *a = Make(h);
    ZoHSpecial door;
    ASSERT_TRUE(ZoSpecialFind(scene, &door, "Door", 0));
    // The matrix is fetched anew at each call, so the checks see the object's present place.
    auto x = [&] { return ZoSpecialGetMatrix(&door)->m[3][0]; };
    instZoGCutSceneStart(a);
    Step(2); // frame 2
    // The tolerance allows for the packing of the animation's samples.
    EXPECT_NEAR(x(), 1.0f, 0.05f);
    // The track would have carried x from 2 to 4 over these frames; it has to stay at 1.
    Step(3); // frames 3 to 5: hidden
    EXPECT_FALSE(ZoSpecialGetVisible(&door));
    EXPECT_NEAR(x(), 1.0f, 0.05f);
    Step(); // frame 6: shown and placed there
    EXPECT_TRUE(ZoSpecialGetVisible(&door));
    EXPECT_NEAR(x(), 5.0f, 0.05f);
    // The reset puts it back at its rest matrix with the visibility of flags bit 0.
    Step(); // frame 7
    // One step past frame 6 is needed because the track's x there equals the rest x of 5. At frame
    // 7 it is 6, so a return to exactly 5 must come from the rest matrix.
    instZoGCutSceneReset(a);
    EXPECT_TRUE(ZoSpecialGetVisible(&door));
    EXPECT_EQ(x(), 5.0f);
}

TEST_F(CutScene, AResetShowsAndPlacesAHiddenObject) {
    ASSERT_NE(LoadScene({"Door"}), nullptr);
    Cu2Scene s = DoorScene();
    // The track runs from 0 to 10, so -3 can come only from the rest matrix.
    s.rigids[0].rest = zotools::Cu2Translation(-3, 0, 0);
    ZoGCutSceneData *h = Load(s);
    ZoGCutSceneFixUp(h, scene, nullptr, 0);
    ZoGCutSceneInst *a = Make(h);
    ZoHSpecial door;
    ASSERT_TRUE(ZoSpecialFind(scene, &door, "Door", 0));
    instZoGCutSceneStart(a);
    // Frame 4 lies in the hidden span, which the next check makes sure of before the reset is
    // tried.
    Step(4);
    ASSERT_FALSE(ZoSpecialGetVisible(&door));
    instZoGCutSceneReset(a);
    EXPECT_TRUE(ZoSpecialGetVisible(&door));
    EXPECT_EQ(ZoSpecialGetMatrix(&door)->m[3][0], -3.0f);
}

// ---- Characters ----

TEST_F(CutScene, ACharacterWithoutAnimationIsVisibleExactlyWithFlagBitZero) {
    // Flag values 2 and 3 differ from 0 and 1 only in bit 1, which must have no effect on the
    // result.
    for (uint8_t flags : {0, 1, 2, 3}) {
        Cu2Scene s;
        s.charTable = true;
        zotools::Cu2Char c;
        c.name = "Hero";
        c.flags = flags;
        c.animIndex = 4;
        c.rest = zotools::Cu2Translation(1, 2, 3);
        s.chars = {c};
        ZoGCutSceneData *h = Load(s);
        ASSERT_NE(h, nullptr);
        VuMtx m;
        // Neither start value is a valid answer, so an output left unwritten would fail the
        // checks.
        int visible = -1, index = -1;
        // Outputs the caller doesn't want are passed as null. Without an animation the index and
        // the matrix come straight from the record.
        ZoGCutCharEvaluate(&h->chars->records[0], &m, &visible, &index, nullptr, nullptr, nullptr,
                           nullptr, 5);
        EXPECT_EQ(visible, flags & 1) << int(flags);
        EXPECT_EQ(index, 4);
        EXPECT_EQ(m.m[3][1], 2.0f);
    }
}

TEST_F(CutScene, AnIndexChannelOfMinusOneGives255AndNoChannelTen) {
    Cu2Scene s;
    s.charTable = true;
    zotools::Cu2Char c;
    c.name = "Hero";
    // Channel 6 gives the visibility and channel 7 the index, so the animation decides both in
    // place of the record.
    c.anim[0] = 0;
    c.channel10 = 9;
    s.chars = {c};
    // Eleven channels are declared so that number 10 exists, and its 0.5 could be read by mistake.
    zotools::Cu2Anim a = Channel(11, 2, 6, {1});
    zotools::Cu2Set(a, 0, 7, {-1});
    zotools::Cu2Set(a, 0, 10, {0.5f});
    s.anims = {a};
    ZoGCutSceneData *h = Load(s);
    ASSERT_NE(h, nullptr);
    VuMtx m;
    int visible = 0, index = 0;
    // Three wrong answers can be told apart: 7 is an output left unwritten, 9 the record's own
    // value, and 0.5 the animation's sample.
    float ten = 7;
    ZoGCutCharEvaluate(&h->chars->records[0], &m, &visible, &index, nullptr, nullptr, &ten, nullptr,
                       1);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(index, 255);
    EXPECT_EQ(ten, 0.0f);
}

TEST_F(CutScene, TheCharacterHooksRunAtCreationDrawingAndStop) {
    static int created = 0, drawn = 0, released = 0;
    // The counters outlive the test, so they are cleared in case it runs again in the same
    // process.
    created = drawn = released = 0;
    // The address serves only as an object pointer that isn't null; the hook has nothing real to
    // create.
    ZoGCutSetCharCreateFn([](ZoGCutChar *, ZoGCutCharEntry *, uint8_t **) -> void * {
        ++created;
        return &created;
    });
    // A draw counts only if the entry's first mark is 255, so this checks what the hook receives
    // as well as the call.
    ZoGCutSetCharDrawFn([](ZoGCutSceneInst *, ZoGCutSceneData *, ZoGCutCharEntry *e, ZoGCutChar *,
                           int, float) { drawn += e->marks[0] == 255; });
    ZoGCutSetCharReleaseFn([](ZoGCutCharEntry *, ZoGCutChar *) { ++released; });
    Cu2Scene s = TwoCameras();
    s.charTable = true;
    zotools::Cu2Char c;
    c.name = "Hero";
    // This flag hands the character to the game's hooks. The second character lacks it, which is
    // why one creation is expected for two records.
    c.flags = ZOGCUTCHAR_GAME;
    zotools::Cu2Char still;
    still.name = "Extra";
    s.chars = {c, still};
    ZoGCutSceneInst *a = Make(Load(s));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(a->chars[1].object, nullptr); // a file holds no object of ours
    instZoGCutSceneStart(a);
    Step();
    ZoGCutSceneRenderAll(0);
    EXPECT_EQ(drawn, 1);
    instZoGCutSceneStop(a);
    EXPECT_EQ(released, 1);
}

// ---- Triggers ----

TEST_F(CutScene, ATriggerKeyOfZeroAtFrameOneDisablesItAtTheFirstUpdate) {
    // The track holds 0 from frame 1 and 1 from frame 4. The record for "Gate" sits at index 1, so
    // a mix-up of the two indices would change the wrong state.
    Cu2Scene s = TwoCameras();
    s.triggerTable = true;
    s.triggers = {{"Gate", zotools::Cu2Steps({{1, 0}, {4, 1}})}};
    ZoGCutSceneData *h = Load(s);
    TriggerRec records[2] = {};
    records[0].name = "Lamp";
    records[1].name = "Gate";
    TriggerFile file{1, 0, 2, records};
    ZoGCutSceneFixUp(h, nullptr, &file, 0);
    // The middle value is the enable byte, with its eight flags all set at the start.
    TriggerState states[2] = {{0, 255, 0}, {0, 255, 0}};
    TriggerInstance triggers{};
    triggers.file = &file;
    triggers.states = states;
    // Created directly, since the trigger instance has to be handed over here.
    ZoGCutSceneInst *a = instZoGCutSceneCreate(h, nullptr, &triggers, "t", &cursor, 0);
    ASSERT_NE(a->triggers, nullptr);
    instZoGCutSceneStart(a);
    Step();
    // Clearing bit 0 of 0xFF gives 0xFE; the other seven flags belong to someone else and must
    // survive.
    EXPECT_EQ(states[1].enable, 0xFE); // only the first flag follows the track
    EXPECT_EQ(states[0].enable, 0xFF);
    Step(3); // frame 4
    EXPECT_EQ(states[1].enable, 0xFF);
    instZoGCutSceneReset(a);
    // The reset applies the value of frame 1 again, so the trigger goes back to disabled and
    // doesn't keep the state of frame 4.
    EXPECT_EQ(states[1].enable, 0xFE);
    // Without a trigger instance there is no trigger system.
    EXPECT_EQ(Make(h)->triggers, nullptr);
}

// ---- Streaming ----

TEST_F(CutScene, ChunkNamesTakeTheNumberBeforeTheFirstDot) {
    // The number is written without padding and may have at most two digits; a name without a dot
    // has no place for it. Both failures are told by a false result.
    char out[32];
    ASSERT_TRUE(ZoGCutSceneChunkName(out, sizeof out, "a.cu2", 10));
    EXPECT_STREQ(out, "a10.cu2");
    ASSERT_TRUE(ZoGCutSceneChunkName(out, sizeof out, "a.cu2", 9));
    EXPECT_STREQ(out, "a9.cu2");
    EXPECT_FALSE(ZoGCutSceneChunkName(out, sizeof out, "noext", 1));
    EXPECT_FALSE(ZoGCutSceneChunkName(out, sizeof out, "a.cu2", 100));
    // The tool that writes chunks must build the same name as the loader, or the files would not
    // be found.
    EXPECT_EQ(zotools::Cu2ChunkName("a.cu2", 10), "a10.cu2");
}

class Streaming : public CutScene {
  protected:
    // A main file of two chunks after it, each of frames F.
    ZoGCutSceneInst *Streamed(float frames = 11, uint32_t flags = ZOGCUT_STREAMED) {
        // The chunks are plain images without the stream flag; only the main file asks for
        // buffers.
        const Bytes chunk = zotools::WriteCu2(TwoCameras(frames));
        Host(chunk, "s1.cu2");
        Host(chunk, "s2.cu2");
        Cu2Scene s = TwoCameras(frames);
        s.flags = flags;
        s.lastChunk = 2;
        // This sizes both stream buffers, so it may not be less than the largest chunk file.
        s.chunkSize = uint32_t(chunk.size());
        ZoGCutSceneData *h = Load(s, "s.cu2");
        // A failed load is passed on as null for the test to check.
        return h ? Make(h) : nullptr;
    }
};

// The update only asks for the next chunk by taking the stream; the service does the reading and
// then lets the stream go.
TEST_F(Streaming, AChunkChangeCarriesTheOvershootAndCountsThePlayedFrames) {
    ZoGCutSceneInst *a = Streamed();
    ASSERT_NE(a, nullptr);
    instZoGCutSceneStart(a);
    Step();
    EXPECT_EQ(ZoGCutScene.streamOwner, a);
    ZoGCutSceneStreamService();
    EXPECT_TRUE(a->flags & ZOGCUTF_CHUNKLOADED);
    EXPECT_EQ(ZoGCutScene.streamOwner, nullptr);
    Step(8); // 9.0
    // From 9 this reaches 10.5, which is 0.5 past the last frame 10. The new chunk begins at frame
    // 1, so its time becomes 1.5.
    Step(1, 1.5f);
    EXPECT_EQ(a->chunk, 1);
    EXPECT_EQ(a->time, 1.5f);
    EXPECT_NE(a->image, a->first);
    // The first chunk goes to the second buffer.
    EXPECT_EQ(a->image, reinterpret_cast<ZoGCutSceneData *>(a->bufferB));
    // The 11 frames of the main file count as played, which gives 11.5.
    EXPECT_FLOAT_EQ(instZoGCutSceneGetTimePlayed(a), (1.5f + 11.0f - 1.0f));
}

// The service is not called, so the chunk asked for can't arrive. The scene must wait at frame 10
// instead of running past its image.
TEST_F(Streaming, ALateChunkHoldsTheLastFrameWithAMessage) {
    ZoGCutSceneInst *a = Streamed();
    instZoGCutSceneStart(a);
    zotest::ConsoleCapture out;
    Step(12);
    EXPECT_EQ(a->time, 10.0f);
    EXPECT_EQ(a->chunk, 0);
    EXPECT_NE(out.text().find("Streaming cutscene host0:s.cu2 could not load in time, use bigger "
                              "chunks."),
              std::string::npos);
}

// The chunk has arrived, but a load in progress forbids the swap. Chunk number and start frame
// have to change together with the image, or the played time would jump.
TEST_F(Streaming, AFailedSwapKeepsTheChunkAndItsStartFrame) {
    ZoGCutSceneInst *a = Streamed();
    instZoGCutSceneStart(a);
    Step();
    ZoGCutSceneStreamService();
    a->options |= ZOGCUTO_LOADING; // a further load still runs
    // These steps reach 11, past the end, so a swap is tried and refused and the time is held at
    // 10.
    Step(10);
    EXPECT_EQ(a->chunk, 0);
    EXPECT_EQ(a->chunkStart, 0.0f);
    EXPECT_EQ(a->time, 10.0f);
    a->options &= ~ZOGCUTO_LOADING;
    // The next update tries again by itself; the start frame is now the length of the first part.
    Step();
    EXPECT_EQ(a->chunk, 1);
    EXPECT_EQ(a->chunkStart, 11.0f);
}

// There is one stream for all instances. A refused preload must leave its owner alone, or the
// owner's load would be lost.
TEST_F(Streaming, PreloadWithTheStreamBusyChangesNothing) {
    ZoGCutSceneInst *busy = Streamed();
    ZoGCutSceneInst *a = Streamed(11, ZOGCUT_PRELOAD);
    ASSERT_NE(a, nullptr);
    ZoGCutScene.streamOwner = busy;
    EXPECT_EQ(instZoGCutScenePreload(a), 0);
    EXPECT_EQ(ZoGCutScene.streamOwner, busy);
    ZoGCutScene.streamOwner = nullptr;
    EXPECT_EQ(instZoGCutScenePreload(a), 1);
    EXPECT_EQ(ZoGCutScene.streamOwner, a);
}

// A skip has to land on the end of the last chunk, so the chunks in between are passed over and
// the picture waits for the last one.
TEST_F(Streaming, AStreamedSkipSwapsOnlyOnceTheLastChunkArrived) {
    ZoGCutSceneInst *a = Streamed();
    instZoGCutSceneStart(a);
    Step();
    ZoGCutSceneStreamService(); // chunk 1 arrives
    a->options |= ZOGCUTO_SKIP;
    ZoGCutSceneUpdateAll(0, 1, 1.0f);
    // The skip drops chunk 1 and asks for the last one.
    EXPECT_TRUE(a->options & ZOGCUTO_STREAMSKIP);
    // The next load is the current number plus one, so 1 makes the service fetch chunk 2, the
    // last.
    EXPECT_EQ(a->chunk, 1);
    EXPECT_EQ(ZoGCutScene.streamOwner, a);
    EXPECT_FALSE(a->flags & ZOGCUTF_CHUNKLOADED);
    // The request is taken away, yet the skip goes on: its own option carries it until the chunk
    // is there.
    a->options &= ~ZOGCUTO_SKIP;
    ZoGCutSceneUpdateAll(0, 1, 1.0f); // not arrived yet: no swap
    // The old image stays in use, since switching now would show a buffer whose contents are not
    // complete.
    EXPECT_EQ(a->image, a->first);
    ZoGCutSceneStreamService();
    ZoGCutSceneUpdateAll(0, 1, 1.0f);
    EXPECT_EQ(a->chunk, 2);
    EXPECT_NE(a->image, a->first);
    EXPECT_FALSE(a->options & ZOGCUTO_STREAMSKIP);
    EXPECT_EQ(instZoGCutSceneIsFinished(a), -1);
}

TEST_F(Streaming, TheServiceRefusesAMainFileWithoutADot) {
    ZoGCutSceneInst *a = Streamed();
    static char bare[] = "host0:nodot";
    a->first->fileName = bare;
    // The stream is claimed by hand, so the service finds a request without any update before it.
    ZoGCutScene.streamOwner = a;
    zotest::ConsoleCapture out;
    uint8_t *before = a->nextLoad;
    ZoGCutSceneStreamService();
    // An unchanged load address shows that the refusal came before any buffer was used.
    EXPECT_EQ(a->nextLoad, before);
    // The stream is let go even on failure; otherwise no other instance could load again.
    EXPECT_EQ(ZoGCutScene.streamOwner, nullptr);
    EXPECT_NE(out.text().find("cannot name chunk 1"), std::string::npos);
}

// ---- Material presets ----

TEST_F(CutScene, PresetMaterialsTakeTheirFixedSettings) {
    // Three bytes off on purpose: the material has to align its own memory, and the check below
    // finds the pointer at a multiple of 16 afterwards.
    uint8_t *top = cursor + 3;
    // No such file exists, so this also shows that a missing texture gives a usable material with
    // texture 0 instead of a null result.
    ZoMtl *m = GlutilsMaterialFromPnt(&top, end, "host0:none", 1, 18, 256, 5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(uint32_t(uintptr_t(top)) % 16, 0u);
    uint32_t alpha;
    // The field is compared as raw bits, so its packed settings are checked all at once.
    std::memcpy(&alpha, &m->alpha, 4);
    EXPECT_EQ(alpha, 0x3F7FBE77u);
    EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_ALPHA), 2u);
    EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_DEPTH), 1u);
    EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_KEPT), 2u);
    EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_LIGHTING), 2u);
    EXPECT_EQ(ZoMtlGet(m->attr2, ZOMTL_B_FST), 1u);
    EXPECT_EQ(m->sortLevel, 256);
    EXPECT_EQ(m->texture, 0);
    EXPECT_EQ(m->colour[1], 1.0f);
    // This preset differs from the one above in its alpha mode, 3 instead of 2, and shares the
    // depth setting.
    ZoMtl *i = GlutilsMaterialFromImage("host0:none.bmp");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(ZoMtlGet(i->attr, ZOMTL_A_ALPHA), 3u);
    EXPECT_EQ(ZoMtlGet(i->attr, ZOMTL_A_DEPTH), 1u);
    EXPECT_EQ(i->texture, 0);
}

} // namespace

namespace {

using namespace cuttest;

// The bind hook returns this object's address, so it has to live outside the test's stack for a
// hook without captures to reach it.
ZoGCutLookAtObject lookObject;
int lookBinds = 0;

// The locator finds its character by number 7, and the bound object's parts 3 and 4 by the
// locator's eyelid and eye values.
TEST_F(CutScene, ALookAtLocatorTurnsTheEyesAndWorksTheEyelids) {
    Cu2Scene s = TwoCameras(20);
    s.charTable = true;
    zotools::Cu2Char c;
    c.name = "Face";
    c.flags = ZOGCUTCHAR_VISIBLE;
    c.number = 7;
    s.chars = {c};
    s.locatorTable = true;
    s.kinds = {{"eyes", 8}};
    zotools::Cu2Locator l;
    l.anim = 0;
    l.charNumber = 7;
    l.eyelid = 3;
    l.eye = 4;
    s.locators = {l};
    // Ahead of the face (z is mirrored), looking on, eyes open for four frames.
    zotools::Cu2Anim a = Channel(5, 12, 0, {1});
    // Together with x = 1 this puts the target 10 ahead and 1 to the side of a head standing at
    // the origin.
    zotools::Cu2Set(a, 0, 2, {-10});
    zotools::Cu2Set(a, 0, 3, {1});
    zotools::Cu2Set(a, 0, 4, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    s.anims = {a};
    ZoGCutSceneData *h = Load(s);
    ASSERT_NE(h, nullptr);

    ZoMtl *lid = ZoMtlCreate(1);
    ZoMtl *eye = ZoMtlCreate(1);
    ZoMtl *materials[2] = {lid, eye};
    const uint8_t parts[2] = {3, 4}, codes[1] = {0};
    const int32_t textures[4] = {1, 2, 3, 4}; // slots of the texture table
    // The eyelid picks a texture by its position, so position 3 (fully open) gives slot 4 and
    // position 2 gives slot 3.
    const ZoGCutLookAtFrames sets[1] = {{lid, 4, textures}};
    ZoHGobj model{};
    // One joint with an identity matrix keeps the head at the origin, so the direction depends on
    // the locator alone.
    ZoHGobjJoint joint{};
    joint.matrix = ZoMtxIdentityConst;
    joint.parent = 255;
    model.joints = &joint;
    model.jointCount = 1;
    lookObject = ZoGCutLookAtObject{&model, codes, 1, materials, parts, 2, sets, 1};
    lookBinds = 0;
    ZoGCutSetLookAtBindFn(
        [](ZoGCutSceneInst *, int character, uint8_t *, ZoGCutCharSys *, int number) -> void * {
            // Counts the calls, to show that a later update uses the object already found.
            ++lookBinds;
            return character == 0 && number == 7 ? &lookObject : nullptr;
        });
    ZoGCutSceneInst *inst = Make(h);
    inst->frameStep = 0.1f;
    inst->chars[0].time = 1;
    ZoGCutLocatorEntry &e = inst->locators[0];
    // The entry keeps the address of its state block in a 32-bit word.
    ZoGCutLookAt *block = reinterpret_cast<ZoGCutLookAt *>(uintptr_t(e.word1));
    instZoGCutLookAtLocatorUpdate(h->locators, &e, &h->locators->locators[0], nullptr, inst, 1);
    EXPECT_EQ(block->bound, 1);
    // The found places are stored counted from 1: material 0 becomes 1, material 1 becomes 2, and
    // the texture set and head joint likewise.
    EXPECT_EQ(block->eyelidMtl, 1);
    EXPECT_EQ(block->eyeMtl, 2);
    EXPECT_EQ(block->eyelidSet, 1);
    EXPECT_EQ(block->headJoint, 1);
    EXPECT_EQ(block->eyelid, 3.0f);
    EXPECT_EQ(lid->texture, 4);
    // Half the sideways direction, approached by an eighth.
    EXPECT_NEAR(eye->uOffset, std::sin(std::atan2(1.0f, 10.0f)) * 0.5f * 0.125f, 1e-3f);
    // The target is level with the head, so there is nothing to turn up or down.
    EXPECT_NEAR(eye->vOffset, 0.0f, 1e-6f);
    // At frame 5 the track says closed. The lid moves one position in this update, from 3 to 2,
    // and does not shut at once.
    instZoGCutLookAtLocatorUpdate(h->locators, &e, &h->locators->locators[0], nullptr, inst, 5);
    EXPECT_EQ(lookBinds, 1); // bound once
    EXPECT_FLOAT_EQ(block->eyelid, 2.0f);
    EXPECT_EQ(lid->texture, 3);
    // The hook is shared by all scenes, so it is removed to keep this test's object out of later
    // ones.
    ZoGCutSetLookAtBindFn(nullptr);
}

} // namespace
