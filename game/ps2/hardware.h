#pragma once
// The hardware start-up: the launcher's paths and limits, the big buffer,
// the engine's and the character system's token lists, and the
// once-per-run initialisers they feed.
#include <cstdint>

#include "game/framework/startup.h"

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

// The character system's token list, as GameHardwareTokens.
int CharBaseTokens(uint32_t *out, int max);
void InitCharBase();

// The big buffer: the requested size, else 4 MB with the emergency switch
// set; fatal when neither can be had. Sets the pool variables above.
void AllocBigBuffer();
