// The program's entry routine. The console model's start code boots the
// console and runs it on the main console thread; the game reaches the
// console only through the engine. Until the game's start-up exists it sets
// up the engine's memory and reporting and says what it did.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ps2api.h"
#include "ps2video.h"
#include "vu1man.h"
#include "zoapi.h"
#include "zodat.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zofpar.h"
#include "zoerror.h"
#include "zomem.h"

namespace {

// One line of the program's own account of what it did.
void Say(const char *format, ...) ZO_PRINTF(1, 2);
void Say(const char *format, ...) {
    char text[160] = "tarnevox: ";
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + 10, sizeof text - 11, format, args);
    va_end(args);
    std::strcat(text, "\n");
    ZoConsolePrintf("%s", text);
}

int GameMain(int, char **) {
    Say("console model booted");
    if (!ZoHeapInitLargest()) {
        ZO_ERROR("no memory for the engine heap");
        return 1;
    }
    void *probe = ZO_MALLOC(64);
    Say("engine heap installed, tracked block at 0x%08x",
        static_cast<unsigned>(reinterpret_cast<uintptr_t>(probe)));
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
    Say("archive open, \"Tarnevox.cfg\" holds %d bytes", ZoFileSize("Tarnevox.cfg"));
    ZoFParInit();
    if (ZoFPar *cfg = ZoFParCreate("Tarnevox.cfg")) {
        int lines = 0;
        while (ZoFParGetLine(cfg))
            lines++;
        ZoFParDestroy(cfg);
        Say("\"Tarnevox.cfg\" parsed, %d configuration lines", lines);
    }
    ZoDatSetCurrent(nullptr);
    ZoDatClose(archive);

    // The display, a few frames of the cleared screen, and a picture of it.
    ZoApiInit();
    ZoTimeInit();
    ZoVideoResetDevices();
    ZoVideoSetSwapMode(2);
    ZoVideoSetMode(2);
    ZoVideoInit(640, 224, 0, 0, 2);
    ZoVu1LoadDefault();
    float seconds = 0;
    constexpr int kFrames = 5;
    for (int i = 0; i < kFrames; i++) {
        ZoFrameBegin();
        seconds += ZoFrameEnd();
    }
    Say("%d frames shown in %.3f s, %u swaps", kFrames, double(seconds), ZoVideo.swapCounter);
    ZoVideoScreenshot("host0:screen", 0, 0, 1.0f, 1.0f);
    Say("screenshot of the cleared screen written to \"SCREEN0.BMP\" on host0:");
    ZoMemDumpBlocks(0);
    Say("nothing more to run yet");
    return 0;
}

} // namespace

// Called by the console's start code with the console's argument words; its
// status ends the program.
int BootstrapMain(int argc, char **argv) {
    return GameMain(argc, argv);
}
