// The loading screen. It runs on the main thread while the loader runs on
// the background thread; the two share the fade stage, the done word, the
// progress and the splash slots as plain words: the loader only raises the
// stage from 0 to 2, the screen only raises it further, and the done word
// is written once by the request's done function.
#include "LoadingScreen.h"

#include <cstring>

#include "game/framework/GlobalAllocator.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamepart.h"
#include "game/framework/gamesys.h"
#include "loadingstatus.h"
#include "game/framework/startup.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "zoapi.h"
#include "zoerror.h"
#include "zopad.h"
#include "zoqfnt.h"
#include "zorndr.h"

// Keeps the game drawing while a level loads. ShowLoadingScreen loads the splash pictures, looks
// up its windows, posts the loader and runs frames until the loader is done, the splash material
// is gone and the windows are off. With no background thread, ShowLoadingScreenInline draws frames
// before and after a blocking load instead. RunSplashScreen is a separate loop for the splash
// windows, and CheckBuildInfoCombo watches the first pad for the sequence that shows the build
// text.
LoadingScreenState Loading;

namespace {

// Indexed by window slot. Slot 8 is null because its window depends on the mode: StatusLoadingDone
// with status on, otherwise LoadingDone.
constexpr const char *kWindowNames[LOADING_WINDOWS] = {"Loading",
                                                       "LoadingInfo",
                                                       "StatusCompleted",
                                                       "LoadingStatusMaskUnlock",
                                                       "LoadingStatusCharacterUnlock",
                                                       "StatusLevel",
                                                       "LoadingStatus",
                                                       "StatusLoadingBar",
                                                       nullptr,
                                                       "StatusLoadingUnlockCharacter",
                                                       "StatusLoadingUnlockMask",
                                                       "StatusLoadingUnlockLevel"};
constexpr int kBarSlot = 7, kDoneSlot = 8, kInlineFrames = 30;
constexpr int kStatusCompletedSlot = 2, kStatusLevelSlot = 5;
constexpr char kControllerPicture[] = "gui\\gfx\\SplashScreen\\ps2_cntrlcfg.pnt";
constexpr char kRatingPicture[] = "gui\\gfx\\splashscreen\\rating.pnt";
constexpr char kOutroPal[] = "gui\\gfx\\SplashScreen\\outro_splash#PAL.pnt";
constexpr char kOutroNtsc[] = "gui\\gfx\\SplashScreen\\outro_splash#NTSC.pnt";
constexpr float kOutroSeconds = 10.0f;
constexpr uint32_t kShoulders = ZOPAD_L1 | ZOPAD_L2 | ZOPAD_R1 | ZOPAD_R2; // hidden sequence
// Entry n is the chord wanted in state 2n + 1 of CheckBuildInfoCombo: state 5 wants entry 2, L2
// alone.
constexpr uint32_t kChords[6] = {
    ZOPAD_L1, ZOPAD_R1, ZOPAD_L2, ZOPAD_R2, ZOPAD_L1 | ZOPAD_R1, ZOPAD_L2 | ZOPAD_R2};

GUIMaker *Gui() {
    return GuiMaker.maker;
}

void SetWindow(const char *name, int on) {
    if (Gui())
        Gui()->SetWindowState(name, on);
}

uint32_t Held0() {
    return GamePadRecords[0] ? GamePadRecords[0]->buttons : 0;
}

// One frame of the screen: the interface over a cleared screen.
void ScreenFrame() {
    if (Gui())
        Gui()->Update(FrameTiming.dt);
    ZoFrameBegin();
    ZoRndrBeginScene(-1, -2, 1);
    ZoRndrClear(0xB00, Loading.clearColour, 1.0f);
    if (Gui())
        Gui()->Draw();
    if (GameSys.buildInfoFrames > 0) {
        GameSys.buildInfoFrames--;
        ZoQFntSetScale(nullptr, 0.75f, 0.75f);
        ZoQFntSetPos(nullptr, 1000.0f, 500.0f, 0.0f);
        ZoQFntPrint(nullptr, ProgramBuildString());
        ZoQFntSetScale(nullptr, 1.0f, 1.0f);
    }
    ZoRndrEndScene();
    FrameTiming.dt = ZoFrameEnd();
    UpdateFrameTime();
    Loading.frames++;
    ProgramCountFrame();
}

bool AllWindowsOff() {
    // Empty slots count as off, so with no GUI maker the answer is yes at once.
    for (GUIWindow *w : Loading.windows)
        if (w && (w->m_state))
            return false;
    return true;
}

} // namespace

void LoadingScreenReset() {
    std::memset(const_cast<LoadingScreenState *>(&Loading), 0, sizeof Loading);
}

void LoadingProgressStep(const char *label) {
    ZO_DEBUGMSG("Loading status: %s", label);
    Loading.progress = Loading.progress + LOADING_STEP;
}

void LoadingDoneCallback(BackgroundRequest *) {
    Loading.done = 1;
}

void ShowLoadingScreen(BgRequestFn loader, int total) {
    int status = GameSys.genFlags[GF_TestStatusLoad] != 0;
    // waiting holds the screen after the load until cross is pressed or, in the outro, the timer
    // runs out. Nothing sets it again once the loop has started.
    int outro = 0, waiting = 0, ratingShown = 0;
    Loading.fadeStage = 0;
    if (!bgThreadEnabled) {
        ShowLoadingScreenInline(loader);
        return;
    }
    if (status && GameSys.genFlags[GF_NoStatus]) {
        status = 0;
        outro = 1;
        GameSys.LoadSplashImage(Startup.pal ? kOutroPal : kOutroNtsc, &BigBufferTop, BigBufferEnd,
                                0);
        waiting = 1;
        GameSys.demoEnd = 1;
    } else if (status) {
        waiting = 1;
    } else {
        GameSys.LoadSplashImage(kControllerPicture, &BigBufferTop, BigBufferEnd, 0);
        if (!Startup.pal) {
            GameSys.LoadSplashImage(kRatingPicture, &BigBufferTop, BigBufferEnd, 1);
            ratingShown = 1;
        }
        waiting = GameSys.genFlags[GF_Demo] && !(Launcher && Launcher->values[2] == 1);
    }
    GameSys.loading = 1;
    Loading.progressTotal = total;
    Loading.progress = 0;
    // Has to be cleared before the request is posted: a later reset could wipe out a done word
    // already written, and the loop would not end.
    Loading.done = 0;
    std::memset(Loading.windows, 0, sizeof Loading.windows);
    if (GUIMaker *gui = Gui()) {
        for (int slot : {0, 1, kBarSlot}) {
            if (slot == 0 && !GameSys.splashMtl[0])
                continue;
            Loading.windows[slot] = gui->FindWindow(kWindowNames[slot], 1);
        }
        if (status) {
            for (int slot : {6, 3, 4, 5, 2, 9, 10, 11})
                Loading.windows[slot] = gui->FindWindow(kWindowNames[slot], 1);
            Loading.windows[kDoneSlot] = gui->FindWindow("StatusLoadingDone", 1);
        } else if (waiting) {
            Loading.windows[kDoneSlot] = gui->FindWindow("LoadingDone", 1);
        }
        if (outro)
            Loading.windows[kBarSlot] = Loading.windows[kDoneSlot] = nullptr;
        gui->DeactivateAllExceptNow(nullptr);
        // Slot 5 is left out because the loop handles it together with slot 2, and slot 8 waits
        // for the load to finish.
        for (int slot : {0, 1, 6, 2, 3, 4, 7})
            if (Loading.windows[slot])
                Loading.windows[slot]->SetState(1);
    }
    if (!bgPostRequest(loader, LoadingDoneCallback, nullptr, 0))
        ZO_ERROR("bgPostRequest Failed!!");
    float elapsed = 0, outroTimer = kOutroSeconds, stepTimer = 0;
    int unlockStep = 0;
    int32_t alternate = 0;
    if (status) {
        Unlock.NextQueued(-1);
        stepTimer = 1.0f;
    }
    if (ratingShown)
        SetWindow("rating", 1);
    int loadFinished = 0, closing = 0, closed = 0, finished = 0;
    int32_t combo = 0;
    while (!finished) {
        elapsed += FrameTiming.dt;
        if (Launcher && static_cast<float>(Launcher->values[3]) < elapsed)
            GameSys.ExitDemo(2);
        if ((Held0() & (ZOPAD_SELECT | ZOPAD_START)) == (ZOPAD_SELECT | ZOPAD_START))
            GameSys.ExitDemo(5);
        // A fade request can arrive while the loader is still running, so loadFinished means that
        // the screen may close, not that the loader has returned.
        if (Loading.fadeStage >= LOADING_FADE_REQUESTED || Loading.done)
            loadFinished = 1;
        const int showDone = loadFinished && !closing;
        if (GUIWindow *bar = Loading.windows[kBarSlot])
            bar->SetState(!loadFinished);
        if (GUIWindow *d = Loading.windows[kDoneSlot]; d && showDone && !d->m_state)
            d->SetState(1);
        // Closing starts only once waiting is 0, so from the next pass this block is skipped and
        // does not touch the status windows while they close.
        if (status && (!closing || waiting)) {
            GUIWindowAlternate(Loading.windows[kStatusLevelSlot],
                               Loading.windows[kStatusCompletedSlot], &alternate);
            if (TimerCountDown(&stepTimer))
                stepTimer = LoadingUnlockStep(&unlockStep);
        }
        if (outro && TimerCountDown(&outroTimer))
            waiting = 0;
        if (Loading.fadeStage >= LOADING_FADE_REQUESTED && !waiting) {
            if (!GameSys.splashMtl[0]) {
                Loading.fadeStage = LOADING_NOTHING_TO_FADE;
            } else {
                GUIWindow *splash = Loading.windows[0];
                if (splash)
                    splash->SetState(0);
                // The stage moves only when the splash window reports itself off. It then rises by
                // one a pass, 2 to 3, 4 and 5 (LOADING_FADED), and goes on rising while the splash
                // material exists.
                if (!splash || !splash->m_state)
                    Loading.fadeStage = Loading.fadeStage + 1;
                if (Loading.windows[1])
                    Loading.windows[1]->SetState(0);
            }
        }
        if (outro && Loading.fadeStage >= LOADING_FADED) {
            const uint8_t *f = GameSys.genFlags;
            // The first match decides: with both timeout flags set the value is 3; with neither it
            // is 4 for a completed demo, else 5.
            GameSys.ExitDemo(f[GF_PLAYABLE_GAMEPLAY_TIMEOUT]     ? 3
                             : f[GF_PLAYABLE_INACTIVITY_TIMEOUT] ? 2
                             : GameSys.demoCompleted             ? 4
                                                                 : 5);
        }
        if (loadFinished && !closing && !waiting) {
            for (GUIWindow *w : Loading.windows)
                if (w)
                    w->SetState(0);
            closing = 1;
        }
        // The splash material must be gone as well as the windows. closed then stays set, so
        // Fadein is started a single time.
        if (!closed && closing && !GameSys.splashMtl[0]) {
            closed = AllWindowsOff();
            if (closed)
                SetWindow("Fadein", 1);
        }
        // The windows can close on a fade request alone, so the done word is tested too; without
        // it the caller could go on while the loader still runs.
        if (closed && Loading.done)
            finished = 1;
        ProgramReadPads();
        CheckBuildInfoCombo(&combo);
        if (showDone && (Held0() & ZOPAD_CROSS))
            waiting = 0;
        ScreenFrame();
    }
    GameSys.loading = 0;
}

void ShowLoadingScreenInline(BgRequestFn loader) {
    SetWindow("LoadingStatus", 1);
    // No frames run during the loader call to raise the stage step by step, so it is put at its
    // end value beforehand.
    Loading.fadeStage = LOADING_NOTHING_TO_FADE;
    for (int i = 0; i < kInlineFrames; i++)
        ScreenFrame();
    // Blocks the main thread until the load is over. The done word is then set by hand, as no
    // request is posted that would call the done function.
    loader(nullptr);
    Loading.done = 1;
    if (Gui())
        Gui()->DeactivateAllExcept(nullptr);
    SetWindow("Fadein", 1);
    for (int i = 0; i < kInlineFrames; i++)
        ScreenFrame();
}

void RunSplashScreen() {
    GameSys.DebugDisplayThings();
    SetWindow("Splash", 1);
    while (Gui() && Gui()->HasOpenWindows()) {
        ZoFrameBegin();
        ZoRndrBeginScene(-1, -2, 1);
        ZoRndrClear(0xB00, Loading.clearColour, 1.0f);
        Gui()->Draw();
        ZoRndrEndScene();
        FrameTiming.dt = ZoFrameEnd();
        UpdateFrameTime();
        ProgramCountFrame();
        ProgramReadPads();
        // Runs after the pads are read and dt is renewed, so the windows work from this pass's
        // input before the loop tests whether one is still open.
        Gui()->Update(FrameTiming.dt);
    }
}

void LoadingScreenClear() {
    ZoRndrClear(0xB00, Loading.clearColour, 1.0f);
}

// Even states wait for the shoulder buttons to be released, odd ones for a chord. From 0 the
// chords are L1, R1, L2, R2, L1 with R1, and in state 11 L2 with R2 plus triangle. Other wrong
// chords leave the state as it is; L1 alone can reset it.
void CheckBuildInfoCombo(int32_t *state) {
    const uint32_t held = Held0(), chord = held & kShoulders;
    int s = *state;
    if (s < 0 || s > 11)
        s = 0;
    // State 2 is left out because L1 is still held there from the step before. In state 9 L1 seen
    // alone also resets, so R1 has to go down first or in the same read.
    if (s >= 3 && s <= 10 && chord == kChords[0]) {
        *state = 0;
        return;
    }
    if (s % 2 == 0) {
        if (chord == 0)
            s++;
    } else if (s == 11) {
        // The state stays at 11, so holding the chord keeps renewing the 60 frames and a second
        // press shows the text again.
        if (chord == kChords[5] && (held & ZOPAD_TRIANGLE))
            GameSys.buildInfoFrames = 60;
    } else if (chord == kChords[s / 2]) {
        s++;
    }
    *state = s;
}
