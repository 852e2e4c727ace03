#pragma once
// Screenshots and frame dumps at the end of every frame, and two small
// editors of the game's main unit: the texture viewer and the time-bar
// toggle.
#include <cstdint>

struct ZoPad;

struct ScreenshotState {
    int32_t countdown = 0; // set to 3 by the screenshot button
    float grabA = 0.9f, grabB = 1.2f;
    // Frame dumps.
    int32_t capture = 0; // the capture handle; 0 when not capturing
    int32_t fileNumber = 0;
    const char *baseName = nullptr; // "tarnevox" unless the argument word AVI names another
    int32_t levelEnded = 0;         // stops a running frame dump; set at every unload
    int32_t timeBarMode = 0;        // the time bars the overlay draws (the debug toggle)
    // Texture viewer.
    int32_t texIndex = 0, texMode = 0;
    float texScale = 1.0f;
};
extern ScreenshotState Screenshots;
void ScreenshotReset();

void ScreenshotStep();
void FrameDumpStep();
int AviCaptureHandle();
int TexViewerUpdate(const ZoPad *pad); // 1: close
void TexViewerDraw();
int TimeBarToggle(); // 2: done at once
