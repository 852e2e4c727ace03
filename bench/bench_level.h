#pragma once
// What the benchmark level's programs share: the game played on the demo's
// fixed words under a frame hook, and the benchmark level asked for once the
// start level runs, playing its own recording from its first frame.
#include <cstdio>

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/gameloop.h"
#include "platform/machine.h"
#include "zofile.h"

int BootstrapMain(int argc, char **argv);

namespace benchlevel {

constexpr const char *kLevel = "Bench1";
constexpr const char *kRecording = "Bench.Rec";

// Boots the machine and plays the game with hook called every frame, the
// game's own lines kept out of the output; the game's status.
inline int Play(const hw::Config &config, void (*hook)(), const char *argv0) {
    hw::Machine &machine = hw::Boot(config);
    machine.console.SetSink([](const char *) {});
    GameLoopRun.frameHook = hook;
    char *words[] = {const_cast<char *>(argv0),
                     const_cast<char *>("0"),
                     const_cast<char *>("0"),
                     const_cast<char *>("1"),
                     const_cast<char *>("300"),
                     const_cast<char *>("1800"),
                     const_cast<char *>("frames=100000"),
                     nullptr};
    const int status = hw::RunOnMainThread(BootstrapMain, 7, words);
    machine.console.SetSink(nullptr);
    hw::Halt();
    return status;
}

inline bool InLevel() {
    const int bench = LevelListLookup(kLevel);
    return bench >= 0 && Levels.list && Levels.list->current == bench && GameSys.levelRunning;
}

enum class Step { kWaiting, kPlaying, kNoRecording };

// Called every frame: asks for the level once the start level runs, loads
// its recording in its first frame, then answers kPlaying. who names the
// program in the message of a recording that can't be read.
inline Step Advance(bool *switched, bool *recordingLoaded, const char *who) {
    if (!*switched && GameSys.levelRunning) {
        *switched = RequestLevelChangeByName(kLevel) != 0;
        return Step::kWaiting;
    }
    if (!InLevel())
        return Step::kWaiting;
    if (!*recordingLoaded) {
        *recordingLoaded = true;
        if (!GameSys.recordBuffer ||
            ZoFileLoadBuffer(kRecording, GameSys.recordBuffer, GameSys.recordSize) <= 0) {
            std::fprintf(stderr, "%s: cannot read %s\n", who, kRecording);
            return Step::kNoRecording;
        }
        return Step::kWaiting;
    }
    return Step::kPlaying;
}

} // namespace benchlevel
