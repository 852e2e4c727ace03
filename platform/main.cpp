// The host program's entry, where the console's start code stands: boots the
// machine and runs the program's entry routine on the main console thread
// with the host's arguments; the routine's status ends the process.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine.h"
#ifdef ZO_HOST_WINDOW
#include "platform/host/host.h"
#endif

// The program's entry routine (the game defines it).
int BootstrapMain(int argc, char **argv);

namespace {

// The data root the program is started with, a folder of the host's.
constexpr char kDataFolder[] = "TARNEVOX";

bool WordSet(const char *name) {
    const char *value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace

int main(int argc, char **argv) {
    hw::Config config;
    // The engine's debug messages go to a log beside the run's pictures, in
    // the program's data folder on the host, unless ZO_DEBUG_TERMINAL keeps
    // them on the terminal.
    if (!WordSet("ZO_DEBUG_TERMINAL"))
        config.debugLog = config.hostRoot + "/" + kDataFolder + "/DEBUG.LOG";
    if (const char *wav = std::getenv("ZO_SOUND_WAV")) // the run's mix, as a WAV file
        config.soundWav = wav;
    if (const char *marks = std::getenv("ZO_SOUND_MARKS")) // the printed lines at the mix's frames
        config.soundMarks = marks;
    if (const char *cards = std::getenv("ZO_CARD_ROOT")) // the memory cards' folder
        if (*cards)
            config.cardRoot = cards;
    // ZO_WINDOW: the console's screen, controller and speaker on the host;
    // ZO_WINDOW_PACE=0 lets virtual time run as fast as it goes.
    const bool window = WordSet("ZO_WINDOW");
#ifndef ZO_HOST_WINDOW
    if (window) {
        std::fprintf(stderr, "no window: this build has no host front end (SDL2 was not found)\n");
        return 2;
    }
#endif
    hw::Machine &machine = hw::Boot(config);
#ifdef ZO_HOST_WINDOW
    if (window) {
        hw::HostOptions options;
        const char *pace = std::getenv("ZO_WINDOW_PACE");
        options.pace = !(pace && std::strcmp(pace, "0") == 0);
        options.linear = WordSet("ZO_WINDOW_LINEAR");
        if (const char *keys = std::getenv("ZO_WINDOW_KEYS"))
            options.keyLog = keys;
        if (const char *log = std::getenv("ZO_WINDOW_PAD_LOG"))
            options.padLog = log;
        const hw::HostUnits units = {&machine.clock,          &machine.timing, &machine.gs,
                                     &machine.display,        &machine.pads,   &machine.spu,
                                     !config.soundWav.empty()};
        if (!hw::HostStart(units, options)) {
            hw::Halt();
            return 2;
        }
    }
#else
    (void)machine;
#endif
    int status = hw::RunOnMainThread(BootstrapMain, argc, argv);
#ifdef ZO_HOST_WINDOW
    hw::HostStop();
#endif
    hw::Halt();
    return status;
}
