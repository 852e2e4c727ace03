// The program's entry: boots the console model and runs the game's main
// routine on the main console thread. Until the game's start-up exists it
// sets up the engine's memory and reporting and says what it did.
#include <cstdio>

#include "platform/machine.h"
#include "ps2api.h"
#include "zoerror.h"
#include "zoheap.h"
#include "zomem.h"

namespace {

int GameMain(int, char **) {
    char text[160];
    hw::ConsolePrint("tarnevox: console model booted\n");
    if (!ZoHeapInitLargest()) {
        ZO_ERROR("no memory for the engine heap");
        return 1;
    }
    void *probe = ZO_MALLOC(64);
    std::snprintf(text, sizeof text, "tarnevox: engine heap installed, tracked block at 0x%08x\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(probe)));
    hw::ConsolePrint(text);
    ZO_DEBUGMSG("reporting started; the log \"zo2.err\" is on host0:");
    ZO_FREE(probe);
    ZoMemDumpBlocks(0);
    hw::ConsolePrint("tarnevox: nothing more to run yet\n");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    hw::Boot();
    int status = hw::RunOnMainThread(GameMain, argc, argv);
    hw::Halt();
    return status;
}
