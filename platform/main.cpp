// The host program's entry, where the console's start code stands: boots the
// machine and runs the program's entry routine on the main console thread
// with the host's arguments; the routine's status ends the process.
#include <cstdlib>

#include "platform/machine.h"

// The program's entry routine (the game defines it).
int BootstrapMain(int argc, char **argv);

int main(int argc, char **argv) {
    hw::Config config;
    if (const char *wav = std::getenv("ZO_SOUND_WAV")) // the run's mix, as a WAV file
        config.soundWav = wav;
    if (const char *marks = std::getenv("ZO_SOUND_MARKS")) // the printed lines at the mix's frames
        config.soundMarks = marks;
    hw::Boot(config);
    int status = hw::RunOnMainThread(BootstrapMain, argc, argv);
    hw::Halt();
    return status;
}
