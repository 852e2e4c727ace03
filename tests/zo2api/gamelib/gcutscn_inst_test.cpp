// Cut-scene instances: starting, warm-up, repeats, chains, stopping, the
// queries, and the camera's cuts and look-at turns.
#include <cmath>

#include "cutscene_fixture.h"

namespace {

using namespace cuttest;
using zotools::Cu2Scene;

// One update of the whole runtime at one frame per update.
void Step(int n = 1, float step = 1.0f) {
    // After a start, the first pass only shows frame 1, so Step(n) at the default step leaves a
    // rate 1 instance at time n: Step(3) gives 1, 2, 3. Step(1, 1.5f) is a single update that
    // moves by a frame and a half.
    for (int i = 0; i < n; ++i)
        ZoGCutSceneUpdateAll(0, 0, step);
}

TEST_F(CutScene, AStartedInstanceShowsFrameOneFirstThenAdvances) {
    ZoGCutSceneInst *a = Make(Load(TwoCameras()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rate, 1.0f);
    instZoGCutSceneStart(a);
    Step();
    EXPECT_EQ(a->time, 1.0f);
    EXPECT_TRUE(a->flags & ZOGCUTF_STARTED);
    Step();
    EXPECT_EQ(a->time, 2.0f);
    // The same frame stamp does not update twice.
    instZoGCutSceneUpdate(a, 0, 0, 1.0f);
    EXPECT_EQ(a->time, 3.0f);
    ZoGCutSceneUpdateAll(0, 0, 0.0f);
    EXPECT_EQ(a->time, 3.0f);
}

TEST_F(CutScene, TheFrameCounterWrapsFrom255ToOne) {
    ZoGCutSceneInst *a = Make(Load(TwoCameras(1000)));
    instZoGCutSceneStart(a);
    // The counter is 1 after the fixture's reset, so 300 updates are enough to pass 255 and wrap.
    // The scene is 1000 frames long so that the instance cannot reach its end meanwhile.
    for (int i = 0; i < 300; ++i) {
        const float before = a->time;
        Step();
        ASSERT_GE(ZoGCutScene.frame, 1);
        // The first update holds frame 1 instead of adding a step, so the advance is checked from
        // the second one on.
        if (i > 0) {
            ASSERT_EQ(a->time, before + 1.0f) << i;
        }
    }
}

// A game locator type that counts its updates.
int typeUpdates = 0;
// The name must equal the scene's locator kind "count", which is what ties that kind to this
// callback. No length is passed with the table, so the empty entry has to stay last.
const ZoGCutLocatorType kCounting[] = {
    {"count", 0, nullptr, 0,
     [](ZoGCutSceneInst *, ZoGCutLocatorSys *, uint32_t *, ZoGCutLocator *, const VuMtx *, int,
        float) { ++typeUpdates; }},
    {}};

TEST_F(CutScene, WarmUpHoldsFrameOneForTenUpdatesWithoutLocators) {
    Cu2Scene s = TwoCameras(40);
    s.locatorTable = true;
    s.kinds = {{"count", 2}};
    s.locators = {zotools::Cu2Locator{}};
    ZoGCutSceneInit(kCounting);
    ZoGCutSceneData *h = Load(s);
    ZoGCutSceneFixUp(h, nullptr, nullptr, 0);
    ZoGCutSceneInst *a = Make(h);
    a->warmup = 1;
    instZoGCutSceneStart(a);
    // The counter is a global that outlives a test, so it is cleared just before the updates that
    // are measured.
    typeUpdates = 0;
    for (int i = 0; i < 10; ++i) {
        Step();
        ZoGCutSceneRenderAll(0);
        ASSERT_EQ(a->time, 1.0f) << i;
        ASSERT_TRUE(a->flags & ZOGCUTF_WARMUP);
    }
    EXPECT_EQ(typeUpdates, 0);
    // The eleventh update ends the warm-up and runs the locator for the first time, but does not
    // advance. Only the twelfth reaches 2.0.
    Step();
    ZoGCutSceneRenderAll(0);
    EXPECT_FALSE(a->flags & ZOGCUTF_WARMUP);
    EXPECT_EQ(a->time, 1.0f); // the start frame shown once more
    EXPECT_EQ(typeUpdates, 1);
    Step();
    EXPECT_EQ(a->time, 2.0f);
}

TEST_F(CutScene, ARepeatCountPlaysAgainCarryingTheOvershoot) {
    ZoGCutSceneInst *a = Make(Load(TwoCameras(11)));
    instZoGCutSceneSetRepeat(a, 2);
    instZoGCutSceneStart(a);
    int restarts = 0;
    float last = 0;
    Step();
    // A repeat count of 2 means three plays. Each covers nine frames in steps of 1.5, about six
    // updates, so 40 is ample and only keeps the loop finite if the playing flag never clears.
    for (int i = 0; i < 40 && (a->flags & ZOGCUTF_PLAYING); ++i) {
        Step(1, 1.5f);
        // Time falls only when a new play begins. The final stop moves it up to 11.0 and so is not
        // counted as a restart.
        if (a->time < last) {
            ++restarts;
            // 10.0 is the end: the frame past it carries into the next play.
            EXPECT_FLOAT_EQ(a->time, 1.0f + (last + 1.5f - 10.0f));
        }
        last = a->time;
    }
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(instZoGCutSceneIsFinished(a), -1);
    EXPECT_EQ(a->time, 11.0f);
}

TEST_F(CutScene, StopLeavesTheFrameCountAndNoTimeLeft) {
    ZoGCutSceneInst *a = Make(Load(TwoCameras(11)));
    instZoGCutSceneStart(a);
    Step(3);
    // Time left is measured to the frame count and time played from frame 1: at time 3 they are 8
    // and 2, which add up to 10 and not to the length of 11.
    EXPECT_FLOAT_EQ(instZoGCutSceneGetTimeLeft(a), 11.0f - 3.0f);
    EXPECT_FLOAT_EQ(instZoGCutSceneGetLength(a), 11.0f);
    EXPECT_FLOAT_EQ(instZoGCutSceneGetTimePlayed(a), 2.0f);
    instZoGCutSceneStop(a);
    EXPECT_EQ(a->time, 11.0f);
    EXPECT_EQ(instZoGCutSceneGetTimeLeft(a), 0.0f);
    EXPECT_EQ(instZoGCutSceneIsFinished(a), -1);
    // Backward on a finished instance starts at F - 1; on a stopped one it does nothing.
    instZoGCutScenePlay(a, 0);
    EXPECT_EQ(a->time, 10.0f);
    EXPECT_LT(a->rate, 0.0f);
    instZoGCutSceneStopAtStart(a);
    instZoGCutScenePlay(a, 0);
    EXPECT_FALSE(a->flags & ZOGCUTF_PLAYING);
}

// The option bit holds an instance on its last frame, finished but playing;
// cleared, the instance stops at its end.
TEST_F(CutScene, TheOptionBitHoldsTheLastFrame) {
    for (int on : {1, 0}) {
        ZoGCutSceneInst *a = Make(Load(TwoCameras(5)));
        // The opposite value is set first, so the next call has to change the bit whichever way it
        // started.
        instZoGCutSceneSetOption(a, 1 - on);
        instZoGCutSceneSetOption(a, on);
        EXPECT_EQ(a->options & ZOGCUTO_HOLDEND, on ? ZOGCUTO_HOLDEND : 0u) << on;
        instZoGCutSceneStart(a);
        // With five frames the updates give 1, 2, 3, 4 and then meet the end at 4.0. A held
        // instance stays there, while a stopped one is set to the frame count, 5.0.
        Step(6);
        EXPECT_EQ(instZoGCutSceneIsFinished(a), -1) << on;
        EXPECT_EQ((a->flags & ZOGCUTF_PLAYING) != 0, on == 1) << on;
        EXPECT_EQ(a->time, on ? 4.0f : 5.0f) << on;
        // The held instance still has its playing flag, so it is taken out before the next pass
        // updates everything again.
        instZoGCutSceneRemove(a);
    }
}

TEST_F(CutScene, AChainedInstanceShowsItsFirstFramePlusTheOvershootAtOnce) {
    ZoGCutSceneData *h = Load(TwoCameras(11));
    ZoGCutSceneInst *b = Make(h, "b");
    ZoGCutSceneInst *a = Make(h, "a");
    instZoGCutSceneChain(a, b);
    instZoGCutSceneStart(a);
    Step(9); // frames 1 to 9.0
    EXPECT_EQ(a->time, 9.0f);
    Step(1, 1.5f); // 10.5: half a frame past the end
    EXPECT_EQ(instZoGCutSceneIsFinished(a), -1);
    EXPECT_TRUE(b->flags & ZOGCUTF_PLAYING);
    // The overshoot is 10.5 - 10.0, added to the first frame: 1.0 + 0.5. The chained instance gets
    // this within the same update and is not advanced a second time.
    EXPECT_EQ(b->time, 1.5f);
    // The link is used up when it fires, so playing the pair again needs a new chain call.
    EXPECT_EQ(a->chained, nullptr);
    Step();
    EXPECT_EQ(b->time, 2.5f);
}

TEST_F(CutScene, RepeatsAboveThirtyOneAreReportedAndStoredAsThirtyOne) {
    ZoGCutSceneInst *a = Make(Load(TwoCameras()));
    zotest::ConsoleCapture out;
    instZoGCutSceneSetRepeat(a, 32);
    EXPECT_EQ((a->flags & ZOGCUTF_REPEAT) >> ZOGCUTF_REPEAT_SHIFT, 31u);
    EXPECT_NE(out.text().find("instZoGCutSceneSetRepeat: <32> exceeds max num of repeats <32>"),
              std::string::npos);
    // A lower count after the highest one shows that the field is replaced: merging 5 into the old
    // bits of 31 would still read 31.
    instZoGCutSceneSetRepeat(a, 5);
    EXPECT_EQ((a->flags & ZOGCUTF_REPEAT) >> ZOGCUTF_REPEAT_SHIFT, 5u);
}

TEST_F(CutScene, ListsPendingActivationFindAndRemove) {
    ZoGCutSceneData *h = Load(TwoCameras());
    ZoGCutSceneInst *p1 = instZoGCutSceneCreate(h, nullptr, nullptr, "one", &cursor, 1);
    ZoGCutSceneInst *p2 = instZoGCutSceneCreate(h, nullptr, nullptr, "two", &cursor, 1);
    zotest::ConsoleCapture out;
    // The search covers activated instances only. Case is not the cause of this miss, since "TWO"
    // finds "two" once the pending list is activated.
    EXPECT_EQ(instZoGCutSceneFind("ONE"), nullptr);
    EXPECT_NE(out.text().find("instZoGCutSceneFind: Failed to find <ONE>"), std::string::npos);
    ZoGCutSceneActivatePending();
    EXPECT_EQ(ZoGCutScene.pending, nullptr);
    EXPECT_EQ(ZoGCutScene.active, p1); // the last pending one ends first
    EXPECT_EQ(p1->next, p2);
    EXPECT_EQ(instZoGCutSceneFind("TWO"), p2);
    instZoGCutSceneStart(p1);
    instZoGCutSceneRemove(p1);
    EXPECT_EQ(ZoGCutScene.active, p2);
    // The removed instance can still be read because its memory comes from the fixture's pool,
    // which lives until TearDown.
    EXPECT_EQ(instZoGCutSceneIsFinished(p1), -1);
}

TEST_F(CutScene, PlacementMovesTheCentre) {
    Cu2Scene s = TwoCameras();
    s.hasBounds = true;
    s.bounds = {0, 0, 0, 2, 4, 6};
    ZoGCutSceneInst *a = Make(Load(s));
    // The centre is the middle of the bounds, (1, 2, 3) here. The placement is added to it, so x
    // becomes 1 + 10 and, after the move, 1 + 10 + 10.
    EXPECT_EQ(a->centre.y, 2.0f);
    const ZoVec at{10, 0, 0};
    instZoGCutSceneSetPosition(a, &at);
    EXPECT_EQ(a->centre.x, 11.0f);
    instZoGCutSceneMove(a, &at);
    EXPECT_EQ(a->centre.x, 21.0f);
    EXPECT_TRUE(a->flags & ZOGCUTF_PLACED);
    ZoVec v{7, 7, 7};
    ZoGCutAxisVector(2, &a->placement, &v);
    EXPECT_EQ(v.y, -1.0f);
    ZoGCutAxisVector(7, &a->placement, &v);
    EXPECT_EQ(v.z, 1.0f);
    ZoGCutAxisVector(9, &a->placement, &v);
    EXPECT_EQ(v.z, 1.0f);
}

// ---- Camera ----

TEST_F(CutScene, ACutAtFrameOneSwitchesAtTheFirstUpdate) {
    Cu2Scene s = TwoCameras();
    // The pair is a frame and a camera index. Index 1 is the second camera, resting at x = 2,
    // which is the translation expected in the matrix below.
    s.cuts = zotools::Cu2Steps({{1, 1}});
    ZoGCutSceneInst *a = Make(Load(s));
    instZoGCutSceneStart(a);
    Step();
    EXPECT_EQ(a->camera->current, 1);
    EXPECT_EQ(ZoGCutScene.camera.active, 1);
    EXPECT_EQ(ZoGCutScene.camera.live, 1);
    EXPECT_EQ(ZoGCutScene.camera.matrix.m[3][0], 2.0f);
    EXPECT_TRUE(a->options & ZOGCUTO_CUT);
}

TEST_F(CutScene, NoStartCameraAndNoCutPublishNothing) {
    ZoGCutSceneInst *a = Make(Load(TwoCameras()));
    instZoGCutSceneStart(a);
    Step(3);
    EXPECT_EQ(a->camera->current, -1);
    EXPECT_EQ(ZoGCutScene.camera.active, 0);
    EXPECT_EQ(ZoGCutScene.camera.live, 0);
}

TEST_F(CutScene, BeforeACutTheCameraIsSampledOneFrameAhead) {
    Cu2Scene s = TwoCameras();
    s.startCamera = 0;
    s.cuts = zotools::Cu2Steps({{5.5f, 1}});
    ZoGCutSceneInst *a = Make(Load(s));
    instZoGCutSceneStart(a);
    Step(5); // 1, 2, 3, 4, 5: the cut lies less than a frame ahead
    EXPECT_EQ(a->time, 5.0f);
    // Within a frame of the cut, the evaluated frame is the cut's less one, 5.5 - 1 = 4.5, while
    // time itself stays at 5.0. Past the cut the two agree again at 6.0.
    EXPECT_EQ(a->evaluated, 4.5f);
    EXPECT_EQ(a->camera->current, 0);
    Step();
    EXPECT_EQ(a->camera->current, 1);
    EXPECT_EQ(a->evaluated, 6.0f);
}

TEST_F(CutScene, PlayingBackAcrossACutRestoresThePreviousCamera) {
    Cu2Scene s = TwoCameras();
    s.cuts = zotools::Cu2Steps({{1, 0}, {4, 1}});
    ZoGCutSceneInst *a = Make(Load(s));
    instZoGCutSceneStart(a);
    Step(5);
    EXPECT_EQ(a->camera->current, 1);
    // Reversing a running instance continues from where it is, here 5.0, and its first update
    // already moves. A finished one starts from F - 1 instead.
    instZoGCutScenePlay(a, 0);
    Step(2); // 4.0, 3.0
    EXPECT_EQ(a->time, 3.0f);
    EXPECT_EQ(a->camera->current, 0);
    EXPECT_EQ(ZoGCutScene.camera.matrix.m[3][0], 1.0f);
}

TEST_F(CutScene, ALookAtTurnStaysWholeAfterItsSpan) {
    Cu2Scene s = TwoCameras();
    s.startCamera = 0;
    s.lookMap[0] = 0;
    s.cameras[0].rest = zotools::Cu2Identity();
    ZoGCutSceneInst *a = Make(Load(s));
    // Room for the events is taken from the pool before any event is added.
    instZoGCutCamSysAllocEvents(a, 2, &cursor);
    static const ZoVec target{10, 0, 0};
    // The turn starts at frame 1 and lasts two frames, so it is complete at frame 3.
    ASSERT_EQ(instZoGCutCamSysAddEvent(a, &target, 0, 1.0f, 2.0f), 1);
    instZoGCutSceneStart(a);
    Step(3); // frame 3: the turn is complete
    // A copy is kept because later updates write the shared camera matrix again.
    const VuMtx done = ZoGCutScene.camera.matrix;
    // The camera sits at the origin and the target on the x axis, so after a whole turn its third
    // row points along +x.
    EXPECT_NEAR(done.m[2][0], 1.0f, 1e-3f);
    Step(3); // frame 6: four spans in, the turn holds
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ZoGCutScene.camera.matrix.m[r][c], done.m[r][c], 1e-4f) << r << c;
}

} // namespace

namespace {

// The program runs before any reset: the state's own start values count.
TEST(CutSceneState, TheStateHoldsItsStartValuesBeforeAnyReset) {
    // A newly built state is checked because earlier tests may have changed the global one.
    const ZoGCutSceneState fresh;
    EXPECT_EQ(fresh.frame, 1);
    EXPECT_EQ(fresh.evalCamera + fresh.evalRigid + fresh.evalChars + fresh.evalLocators, 4);
    EXPECT_EQ(fresh.streamMode, 2);
    EXPECT_EQ(fresh.streamLevel, 2);
    // A value other than the start value is stored first, so that the check fails if the reset
    // leaves the counter alone.
    ZoGCutScene.frame = 9;
    ZoGCutSceneStateReset();
    EXPECT_EQ(ZoGCutScene.frame, 1);
    EXPECT_EQ(ZoGCutScene.evalLocators, 1);
}

} // namespace
