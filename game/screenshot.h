#pragma once
// Screenshots and frame dumps at the end of every frame, and two small
// editors of the game's main unit: the texture viewer and the time-bar
// toggle.
#include <cstdint>

struct ZoPad;

struct ScreenshotState {
    int32_t countdown; // set to 3 by the screenshot button
    float grabA, grabB; // 0.9, 1.2
    // Frame dumps.
    int32_t capture; // the capture handle; 0 when not capturing
    int32_t fileNumber;
    const char *baseName; // "tarnevox" unless the argument word AVI names another
    // Texture viewer.
    int32_t texIndex, texMode;
    float texScale;
};
extern ScreenshotState Screenshots;
void ScreenshotReset();

void ScreenshotStep();
void FrameDumpStep();
int AviCaptureHandle();
int TexViewerUpdate(const ZoPad *pad); // 1: close
void TexViewerDraw();
int TimeBarToggle(); // 2: done at once
