#pragma once
// The loading screen: shown between two levels while the level loader runs
// on the background thread (or inline with background loading off); its
// windows, progress bar and splash pictures, the fade hand-over with the
// loader, and the splash-screen loop of the language page.
#include <cstdint>

#include "zothread.h"

struct GUIWindow;

constexpr int LOADING_WINDOWS = 12;
// Fade stages shared with the loader's hand-over step.
constexpr int LOADING_FADE_REQUESTED = 2;
constexpr int LOADING_FADED = 5;
constexpr int LOADING_NOTHING_TO_FADE = 100;
constexpr int LOADING_STEP = 10000; // progress per loader step

struct LoadingScreenState {
    GUIWindow *windows[LOADING_WINDOWS];
    volatile int32_t done;
    volatile int32_t fadeStage;
    volatile int32_t progress;
    int32_t progressTotal;
    uint32_t clearColour;
    int32_t frames; // frames the screens ran, for the run's count
};
extern LoadingScreenState Loading;
void LoadingScreenReset();

void LoadingProgressStep(const char *label); // status text and 10000 more progress
void ShowLoadingScreen(BgRequestFn loader, int total);
void ShowLoadingScreenInline(BgRequestFn loader);
void RunSplashScreen();
void LoadingScreenClear();
void CheckBuildInfoCombo(int32_t *state);
void LoadingDoneCallback(BackgroundRequest *request);
