#pragma once
// The reporters' state: the switches and hooks callers set (the public
// ZoDebug... and Zo...Hook names are its fields), the shared report
// position, the counters and the host debug channels.
#include <cstdint>

#include "zoerror.h"

struct ZoErrorState {
    static constexpr int kTTYAreaSize = 1024;
    // One host debug channel: a packet being sent, and a sink for what arrives.
    struct TTYChannel {
        int socket;    // negative: no host channel
        int remaining; // bytes still to send; -1 idle or finished
        uint8_t *sendPos;
        alignas(16) uint8_t sendArea[kTTYAreaSize];
        alignas(16) uint8_t recvArea[kTTYAreaSize];
    };

    int debugLogToFile = 0;
    int debugConsoleOutput = 1;
    int debugMsgDisabled = 0;
    int debugMsgQuiet = 0;
    char debugMsgFilter[32] = {};
    ZoReportHook errorHook = nullptr, warningHook = nullptr, debugMsgHook = nullptr;
    uint32_t errorStatus = 0;

    const char *reportFile = "";
    int reportLine = 0;
    int started = 0; // the first report has created or emptied the log
    int debugCount = 0;
    int debugTTYCount = 0;
    // Set while a report opens, writes or closes the log: the file layer's own
    // debug messages meanwhile, of either level, count as writing the log.
    int logReentry = 0;
    // No channel is open before the first report.
    TTYChannel channels[ZOTTY_CHANNELS] = {{-1, -1, nullptr, {}, {}}, {-1, -1, nullptr, {}, {}},
                                           {-1, -1, nullptr, {}, {}}, {-1, -1, nullptr, {}, {}},
                                           {-1, -1, nullptr, {}, {}}, {-1, -1, nullptr, {}, {}},
                                           {-1, -1, nullptr, {}, {}}, {-1, -1, nullptr, {}, {}},
                                           {-1, -1, nullptr, {}, {}}, {-1, -1, nullptr, {}, {}}};
};
extern ZoErrorState zoerror;

// Back to the start state.
void ZoErrorStateReset();
