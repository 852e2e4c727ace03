#pragma once
// The game's start-up: the entry routine, the argument words and the command
// file, the big buffer, the engine's start through its token list, and the
// once-per-run initialisers in their fixed order.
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

// The words the game always runs on, and their count.
constexpr int GAME_ARGC = 12;
extern const char *const GameArgv[GAME_ARGC];

// The command-file word table: at most 64 words in a 1024-byte text pool,
// appended across every command file of a run.
constexpr int CMDFILE_MAX_WORDS = 64;
constexpr int CMDFILE_POOL_BYTES = 1024;
void ReadCommandFile(const char *fileName, char ***wordsOut, int *countOut);
void CommandFileReset(); // empty table and pool, as at start

void ParseCommandLine(int argc, const char *const *argv);

// The launcher's five parameters; the game reads the inactivity limit
// (values[3]) and the gameplay limit (values[4]), in seconds.
struct LauncherParams {
    uint16_t values[5];
};
extern LauncherParams *Launcher; // null before BootstrapMain
LauncherParams *EngineBootPaths(const char *currentDir, const char *systemDir, const char *altDir,
                                int argc, char **argv);
void RaiseLauncherLimits(LauncherParams *params); // at least 300 and 1800 seconds

// The engine's token list: written to out (at most max words), its length
// returned. The pool words come first: the pool-top variable, the end, the
// heap size.
int GameHardwareTokens(uint32_t *out, int max, PoolRecord *poolTop, uint32_t poolEnd,
                       const uint32_t *colourTable);
constexpr int GAME_HARDWARE_TOKENS_MAX = 64;
void GameInitHardware(const uint32_t *colourTable);
struct ZoPad;
extern ZoPad *GamePadRecords[2]; // where the engine stores the pad records of ports 0, 1

// The character system's token list, as GameHardwareTokens.
int CharBaseTokens(uint32_t *out, int max);
void InitCharBase();
void CreateScreenMaterials(PoolRecord *poolTop, uint32_t poolEnd);
[[noreturn]] void DemoDiscExit(int reason);

// The pool the big buffer gives.
extern PoolRecord BigBufferTop;
extern uint32_t BigBufferStart, BigBufferEnd;
// The big buffer: the requested size, else 4 MB with the emergency switch
// set; fatal when neither can be had. Sets the pool variables above.
void AllocBigBuffer();
