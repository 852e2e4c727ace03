// The platform-neutral pad record: made without a library port, sticks
// centred, then handed to the platform's hooks.
#include <cstring>

#include "zoapi.h"
#include "zomem.h"
#include "zopad.h"

ZoPad *ZoPadCreate(int port, int slot) {
    auto *pad = static_cast<ZoPad *>(ZO_MALLOC(ZOPAD_RECORD_SIZE));
    if (!pad)
        return nullptr;
    std::memset(pad, 0, ZOPAD_RECORD_SIZE);
    pad->port = port;
    pad->slot = slot;
    pad->raw[ZOPAD_RAW_RIGHT_X] = pad->raw[ZOPAD_RAW_RIGHT_Y] = 128;
    pad->raw[ZOPAD_RAW_LEFT_X] = pad->raw[ZOPAD_RAW_LEFT_Y] = 128;
    if (ZoPlatform.padOpen)
        ZoPlatform.padOpen(pad);
    if (ZoPlatform.padInit)
        ZoPlatform.padInit(pad);
    return pad;
}

void ZoPadDestroy(ZoPad *pad) {
    if (ZoPlatform.padClose)
        ZoPlatform.padClose(pad);
    ZO_FREE(pad);
}
