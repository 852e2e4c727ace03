#pragma once
// What the start-up leaves for the whole game: the settings the argument
// words set, the data and module folders, the launcher's parameters, the
// big buffer's pool, the pad records the engine fills, and the exit back
// to the launcher.
#include <cstdint>

#include "VPAllocator.h"

// Settings of the engine and the subsystems that the argument words set.
struct StartSettings {
    int deviceMode;          // 0 host, 2 disc
    const char *archiveName; // "" for none
    int pal;                 // 0: NTSC
    int profiler;
    int bgLoading; // 0: background requests run on the main thread
    int soundOff, musicOff;
    int language; // 1 English, 0 Japanese
    int screenshots, hiResGrab;
    int bigBufferSize; // bytes
    int padRecordMode; // 0 off, 1 record, 2 play
    char padRecordFile[64];
    const char *aviName;
    int minFComp, maxFComp;     // stored, not used
    int bootstrapped;           // 1 when started by BootstrapMain
    char dataRootOverride[256]; // "" for none
    int haveDataRootOverride;
};
extern StartSettings Startup;
void StartSettingsReset(); // the values before any word is parsed

constexpr int DIR_MAX = 256;
extern char DataRoot[DIR_MAX];    // "TARNEVOX" at start
extern char ModuleDir[DIR_MAX];   // "TARNEVOX\SYS300"
extern char AltDir[DIR_MAX];      // "" at start
extern const char SafeDataRoot[]; // the development host's data root

// The launcher's five parameters; the game reads the inactivity limit
// (values[3]) and the gameplay limit (values[4]), in seconds.
struct LauncherParams {
    uint16_t values[5];
};
extern LauncherParams *Launcher; // null before BootstrapMain

struct ZoPad;
extern ZoPad *GamePadRecords[2]; // where the engine stores the pad records of ports 0, 1

// The pool the big buffer gives.
extern PoolRecord BigBufferTop;
extern uint32_t BigBufferStart, BigBufferEnd;

[[noreturn]] void DemoDiscExit(int reason);
