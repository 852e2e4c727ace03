// The program's entry: boots the console model and runs the game's main
// routine on the main console thread.
#include <cstdio>

#include "platform/machine.h"

namespace {
int GameMain(int, char **) {
    hw::ConsolePrint("tarnevox: console model booted\n");
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    hw::Boot();
    int status = hw::RunOnMainThread(GameMain, argc, argv);
    hw::Halt();
    return status;
}
