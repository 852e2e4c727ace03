// The program's entry: boots the console model and runs the game's main
// routine on the main console thread. Until the game's start-up exists it
// sets up the engine's memory and reporting and says what it did.
#include <cstdio>

#include "platform/machine.h"
#include "ps2api.h"
#include "zodat.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zofpar.h"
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

    // The file system on the disc, and the data archive as the first place names are found.
    ZoFileInitDevicesPs2();
    ZoFileSetSystemDir("TARNEVOX\\SYS300");
    ZoFileInit(2, 1, 1);
    ZoFileSetCurrentDir("TARNEVOX");
    ZoDat *archive = ZoDatOpen("tarnevox.dat", nullptr, nullptr);
    if (!archive) {
        ZO_ERROR("the data archive \"tarnevox.dat\" is missing from the disc");
        return 1;
    }
    ZoDatSetCurrent(archive);
    int size = ZoFileSize("Tarnevox.cfg");
    std::snprintf(text, sizeof text, "tarnevox: archive open, \"Tarnevox.cfg\" holds %d bytes\n",
                  size);
    hw::ConsolePrint(text);
    ZoFParInit();
    if (ZoFPar *cfg = ZoFParCreate("Tarnevox.cfg")) {
        int lines = 0;
        while (ZoFParGetLine(cfg))
            lines++;
        ZoFParDestroy(cfg);
        std::snprintf(text, sizeof text,
                      "tarnevox: \"Tarnevox.cfg\" parsed, %d configuration lines\n", lines);
        hw::ConsolePrint(text);
    }
    ZoDatSetCurrent(nullptr);
    ZoDatClose(archive);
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
