// The screenshot and frame-dump steps. A screenshot is taken in the frame
// in which the countdown the button keeps at 3 reaches 1, so one press
// gives one picture, without the interface, and the game resumes after it.
#include "screenshot.h"

#include <cstdio>

#include "gamesys.h"
#include "startup.h"
#include "ps2video.h"
#include "zofile.h"
#include "zopad.h"

// Steps a pending screenshot, a running video capture and the texture viewer's settings, with
// their progress kept in one shared state between calls. The screenshot step acts on a countdown
// set elsewhere and lifts the pause once the picture is taken. The capture step is a small state
// machine: a button opens a numbered file, later calls add frames, and the button or the end of
// the level closes it.
ScreenshotState Screenshots;

namespace {

constexpr char kShotName[] = "pictures\\scr";
constexpr char kHiResName[] = "pictures\\scr_hires";

const char *BaseName() {
    // A name set in the state wins over the startup name; the fixed name is the last resort.
    if (Screenshots.baseName)
        return Screenshots.baseName;
    return Startup.aviName && Startup.aviName[0] ? Startup.aviName : "tarnevox";
}

void AviName(char *out, int size, int n) {
    std::snprintf(out, static_cast<size_t>(size), "%s%03d.avi", BaseName(), n);
}

int OpenNumbered(int n) {
    char name[256];
    AviName(name, sizeof name, n);
    return ZoAviOpen(-3, name, 720, 480, 60, 1, 0, 1.0f, 1.0f);
}

} // namespace

void ScreenshotReset() {
    Screenshots = ScreenshotState{};
}

void ScreenshotStep() {
    ScreenshotState &s = Screenshots;
    if (Startup.hiResGrab) {
        if (s.countdown) {
            // Here the countdown holds the tiled grab's progress instead of a frame count: the
            // call returns its next value, and the pause is lifted when that is 0.
            s.countdown = ZoVideoScreenshotTiled(kHiResName, 4, -1, s.grabA, 0.0f, s.grabB);
            if (!s.countdown)
                GameSys.RequestPause(0);
        }
        return;
    }
    if (!s.countdown)
        return;
    // From 3, two calls merely count down and the third takes the picture and leaves 0, so later
    // calls do nothing.
    if (s.countdown == 1) {
        ZoVideoScreenshot(kShotName, 1, -1, s.grabA, s.grabB);
        GameSys.RequestPause(0);
    }
    s.countdown--;
}

void FrameDumpStep() {
    ScreenshotState &s = Screenshots;
    if (!GameSys.genFlags[GF_AllowAviDump])
        return;
    ZoPad *p0 = GamePadRecords[0], *p1 = GamePadRecords[1];
    const bool trigger =
        (GameSys.aviPad1 && p0 && (p0->pressed & ZOPAD_R1)) || (p1 && (p1->pressed & ZOPAD_DOWN));
    // The end of a level matters only to a running capture; it cannot start one.
    const bool stop = s.capture && s.levelEnded;
    if (!s.capture) {
        if (!trigger)
            return;
        char saved[256];
        ZoFileGetCurrentDir(saved);
        ZoFileSetCurrentDir("");
        int n = 0;
        char name[256];
        // Looks for the first number whose file is absent or empty: with 000 and 001 in use, n is
        // 2 and the next file after it will be 3.
        for (;; n++) {
            AviName(name, sizeof name, n);
            if (ZoFileSize(name) <= 0)
                break;
        }
        s.fileNumber = n + 1;
        ZoFileSetCurrentDir(saved);
        s.capture = ZoAviOpen(-3, name, 720, 480, 60, 1, 0, 1.0f, 1.0f);
        // The marker is for captures that outlive their level.
        s.levelEnded = 0;
        // The first frame is written by the next call. A failed open leaves the capture at 0, and
        // the trigger can be tried again.
        return;
    }
    if (trigger || stop) {
        ZoAviClose();
        s.capture = 0;
        return;
    }
    // When a frame cannot be added, the capture goes on in the next numbered file and the frame is
    // tried once more there. If that file does not open, the capture is over.
    if (!ZoAviFrame()) {
        ZoAviClose();
        s.capture = OpenNumbered(s.fileNumber++);
        if (s.capture)
            ZoAviFrame();
    }
}

int AviCaptureHandle() {
    return Screenshots.capture;
}

int TexViewerUpdate(const ZoPad *pad) {
    ScreenshotState &s = Screenshots;
    if (!pad)
        return 0;
    const uint32_t pressed = pad->pressed, held = pad->buttons;
    // R1 and L1 move one texture per press, R2 and L2 one per call while held. The index does not
    // go below 0.
    if ((pressed & ZOPAD_R1) || (held & ZOPAD_R2))
        s.texIndex++;
    if (((pressed & ZOPAD_L1) || (held & ZOPAD_L2)) && s.texIndex > 0)
        s.texIndex--;
    if (pressed & ZOPAD_UP)
        s.texScale += 0.1f;
    if (pressed & ZOPAD_DOWN)
        s.texScale -= 0.1f;
    if (pressed & ZOPAD_CIRCLE)
        s.texMode = (s.texMode + 1) % 8;
    return (pressed & ZOPAD_START) ? 1 : 0;
}

// The engine's texture view comes with the texture debugging tools.
void TexViewerDraw() {}

int TimeBarToggle() {
    Screenshots.timeBarMode = Screenshots.timeBarMode ? 0 : 1;
    return 2;
}
