#pragma once
// The debug options: debugging and debug drawing, the debug page, the debug
// camera's hold on the main view, the debugging freeze and its single steps,
// and the framework's pad-0 hold. The argument words set the switches.
#include <cstdint>

#include "VPAllocator.h"
#include "debugdraw.h"

struct DebugOptions {
    uint32_t pressed;      // pad 1's buttons pressed this frame
    uint32_t notHeld;      // complement of pad 1's held buttons of the last frame
    int32_t debug;         // debugging on
    int32_t draw;          // debug drawing on
    int32_t page;          // debug page
    int32_t cameraActive;  // the debug camera draws the main view; survives levels
    int32_t frozen;        // the game is frozen by debugging
    int32_t step;          // one frame runs although frozen
    int32_t frame;         // the level's frame count
    int32_t freezeAtFrame; // "STEP@n": the frame count that freezes the game; 0 none
    int32_t pad0Hold;      // pad 0 is not read while held and not overridden
    int32_t pad0Override;
};
extern DebugOptions DebugSettings;

// At every level start and after every level load: the per-frame words and
// the freeze are cleared, the switches kept.
void DebugOptionsLevelReset(DebugOptions *options);
void DebugOptionsLoadReset(DebugOptions *options);
