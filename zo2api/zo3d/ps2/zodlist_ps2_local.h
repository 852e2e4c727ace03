#pragma once
// The display-list back end's state: where material packets are written.
#include <cstdint>

#include "zodlist.h"
#include "zorndr.h"

struct DListPs2State {
    uint8_t **cursor = &ZoRndrPacketCursor; // the display-list packet cursor
    uint8_t *cursorEnd = nullptr; // the end of the buffer the cursor points into; may be null
    void Reset() { *this = DListPs2State{}; }
};
extern DListPs2State dlistPs2;
