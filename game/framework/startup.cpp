// The start-up's shared state, and the exit back to the launcher.
#include "startup.h"

#include "ps2demo.h"
#include "ps2dma.h"
#include "zoerror.h"
#include "zostring.h"

StartSettings Startup;
char DataRoot[DIR_MAX] = "TARNEVOX";
char ModuleDir[DIR_MAX] = "TARNEVOX\\SYS300";
char AltDir[DIR_MAX] = "";
const char SafeDataRoot[] = "host0:tarnevoxdata\\";
LauncherParams *Launcher;
ZoPad *GamePadRecords[2];
PoolRecord BigBufferTop;
uint32_t BigBufferStart, BigBufferEnd;

void StartSettingsReset() {
    // Puts back the member initialisers first, so fields not named below lose earlier values too.
    Startup = StartSettings{};
    Startup.bgLoading = 1;
    Startup.language = 1;
    Startup.bigBufferSize = 0x1880000;
    ZoStrCpy(Startup.padRecordFile, "PadRec.Rec");
    Startup.aviName = "tarnevox";
    Startup.archiveName = "";
}

namespace {
struct StartSettingsInit {
    // Runs during static initialisation. Startup is defined above it in the same file, so it is
    // already constructed here.
    StartSettingsInit() { StartSettingsReset(); }
} startSettingsInit;
} // namespace

void DemoDiscExit(int reason) {
    // Blocks until the poll returns 0, with no timeout, so the exit calls come after that.
    while (ZoDmaVif1Poll()) {
    }
    ZoConsolePrintf("Calling sceDemoEnd(%d)\n", reason);
    ZoDemoEnd(reason);
    ZoConsolePrintf("Calling exit(0)\n");
    ZoDemoExit(0);
}
