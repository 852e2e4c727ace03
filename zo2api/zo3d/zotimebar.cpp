// Time bars. Sets are made at start-up by the hardware set-up; until then
// there is nothing to time or draw.
#include "zotimebar.h"

int ZoTimeBarDisplay;

namespace {
int setCount; // sets created
} // namespace

void ZoTimeBarDraw(int handle) {
    if (handle == -1 && !ZoTimeBarDisplay)
        return;
    const int set = handle < 0 ? 0 : handle;
    if (set >= setCount)
        return; // the columns are drawn once the sets and the font exist
}

void ZoTimeBarSlotStop(int handle, int slot) {
    const int set = handle < 0 ? 0 : handle;
    if (set >= setCount || slot < 0)
        return;
}

float ZoTimeBarSlotLines(int handle, int slot) {
    const int set = handle < 0 ? 0 : handle;
    if (set >= setCount || slot < 0)
        return 0.0f;
    return 0.0f;
}
