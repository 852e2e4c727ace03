// The debug options record. The argument words set its switches; the debug
// controls and the debug camera change them while the game runs.
#include "DebugSettings.h"

DebugOptions DebugSettings;

namespace {

void ClearFrameWords(DebugOptions *o) {
    o->pressed = 0;
    o->notHeld = 0;
    o->frozen = 0;
    o->step = 0;
    o->frame = 0;
}

} // namespace

void DebugOptionsLevelReset(DebugOptions *options) {
    ClearFrameWords(options);
}

void DebugOptionsLoadReset(DebugOptions *options) {
    ClearFrameWords(options);
}
