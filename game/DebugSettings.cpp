// The debug settings record. The argument words set its switches; the debug
// drawing's buffer is taken from the game pool at start-up.
#include "DebugSettings.h"

DebugSettingsRecord DebugSettings;

void DebugSettingsInit(PoolRecord *poolTop) {
    uint32_t at = *poolTop;
    DebugSettings.drawBuffer = at;
    *poolTop = at + DEBUGSETTINGS_DRAW_BYTES;
}

// The debug cameras keep no per-level state of their own yet.
void DebugSettingsLevelStart() {}

void DebugSettingsPostLoad() {}

// The selected debug camera holds the view and the game stands still.
int DebugSettingsUpdate(int, ZoPad *, ZoPad *) {
    return DebugSettings.cameraSelect && DebugSettings.debugCamera ? 1 : 0;
}
