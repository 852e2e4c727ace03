#pragma once
// The game's start-up: the entry routine, the argument words and the command
// file; the settings they leave are the framework's (startup.h), the
// hardware start-up the console folder's (hardware.h).
#include <cstdint>

#include "game/framework/startup.h"
#include "game/ps2/hardware.h"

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
// A host run's own words among the console's, which the fixed words never
// see: "frames=N" (the run's frame limit), "level=NAME" (its start level)
// and "rec=NAME" (the controls recording it plays back); "debug" and
// "pad=NAME" for a debug run (GameRunWords). The console's first five words
// are the launcher's when they are numbers. False when the program ends
// here with *status: 0 after "--help" printed the words, 2 after a word that
// is none of these was refused in one line on standard error (then no word
// is taken).
bool ReadHostWords(int argc, const char *const *argv, int *status);
// True unless a host start level is given that no level list of the disc's
// configuration names; then the refusal is printed in one line on standard
// error, with the names the lists give.
bool HostStartLevelKnown();
// The argument words the run starts on: the fixed ones, or in a debug run
// those without "demo" and with debug mode, the editors' flags and the pad
// replay; their count in *count.
const char *const *GameRunWords(int *count);
// After the fixed words: a host run's start level and recording replace
// theirs; demo mode and everything else they set stay.
void ApplyHostStartLevel();
void CreateScreenMaterials(PoolRecord *poolTop, uint32_t poolEnd);
