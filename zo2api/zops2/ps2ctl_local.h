#pragma once
// The pad layer's state: the language setting (ZoLanguage names it) and the
// recording or replay in progress.
#include <cstdint>

#include "zopad.h"

struct Ps2CtlState {
    int language = 1;
    ZoPadRecordHeader *record = nullptr; // the recording or replay buffer; may be null
    uint32_t recordEntries = 0; // entries the buffer holds (the replay never reads past them)
    int replayEnded = 0;
    uint32_t replayAbortMask = 0xFFFF; // buttons that end a replay
    void Reset() { *this = Ps2CtlState{}; }
};
extern Ps2CtlState ps2ctl;
