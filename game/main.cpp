// The program's entry routine and the game's main routine. The console's start code calls
// BootstrapMain with the console's own words; they are only echoed and shown to the demo-disc
// launcher, and the game always runs on its fixed list of words. Everything here runs once, on
// the main thread, before the background thread exists. The entry registers the services of
// every engine library the program links before anything starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/editors/edshootable.h"
#include "game/editors/editors.h"
#include "game/framework/DebugSettings.h"
#include "game/framework/GlobalAllocator.h"
#include "game/player/PickupManager.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/creature.h"
#include "game/levels/LevelManager.h"
#include "gameloop.h"
#include "gameparts.h"
#include "game/framework/gamesys.h"
#include "main.h"
#include "ps2api.h"
#include "ps2video.h"
#include "game/framework/support.h"
#include "zoapi.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogamelib.h"
#include "zogscn.h"
#include "zomath.h"
#include "zomem.h"
#include "zonet.h"
#include "zopad.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zosound.h"

namespace {

const char kTestText[] = "TEST99999";

// Time-bar colours {red, green, blue, alpha}, one byte each, red lowest.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}
constexpr int kTimeBarColours = 15;
constexpr uint32_t kTimeBarColourTable[kTimeBarColours] = {
    Rgba(0, 0, 255, 128),     Rgba(0, 255, 0, 128),     Rgba(255, 0, 0, 128),
    Rgba(0, 255, 255, 128),   Rgba(255, 0, 255, 128),   Rgba(255, 255, 0, 128),
    Rgba(255, 255, 255, 128), Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 255),
    Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 255),
    Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 255),
};

// Frames of a host run whose picture is written, as "frame<N>.bmp" on host0:.
// The run starts at the front end: its walk into the map room, the Water
// zone's level chosen and the level change take the first kLevelStart frames,
// then the sample level plays its recording from its own frame 0.
constexpr int32_t kLevelStart = 89;
constexpr int32_t kShotFrames[] = {
    70,                // the map room with the Water zone's window
    kLevelStart + 50,  // collected pieces fly to the head-up display
    kLevelStart + 100, // the intro cinematic
    kLevelStart + 200, // the frail creature's death flash
    kLevelStart + 295, // a hero's shot lighting the wall and the ground
    kLevelStart + 300,
    kLevelStart + 310, // the crate shot
    kLevelStart + 340,
    kLevelStart + 510, // on the damaging ground
    kLevelStart + 602,
    kLevelStart + 702, // the construction built
    kLevelStart + 730,
    kLevelStart + 820, // held by the edge
    kLevelStart + 830,
    kLevelStart + 890,
    -1,
};
// Pictures of the intro movie whose screen a host run writes, as "movie<N>.bmp".
constexpr int32_t kMoviePictures[] = {10, 40, 70, -1};

int GameMain(int argc, const char *const *argv) {
    // The engine's set has 16 slots and takes a colour for each: the last is black.
    uint32_t colourTable[kTimeBarColours + 1] = {};
    std::memcpy(colourTable, kTimeBarColourTable, sizeof kTimeBarColourTable);
    ParseCommandLine(argc, argv);
    ApplyHostStartLevel();
    // A host run plays back the disc's controls recording when it carries one.
    if (GameLoopRun.frameLimit > 0)
        GameSys.recordMode = 2;
    std::snprintf(GameLoopRun.buildString, sizeof GameLoopRun.buildString, "Build on %s at %s (%s)",
                  __DATE__, __TIME__, Startup.pal ? "PAL" : "NTSC");
    GameSys.testText = kTestText;
    ZO_DEBUGMSG("BIGBUFFER is %d bytes", Startup.bigBufferSize);
    AllocBigBuffer();
    if (!BigBufferStart)
        return 1;
    if (!DataRoot[0] && Startup.deviceMode == 0)
        std::snprintf(DataRoot, sizeof DataRoot, "%s", SafeDataRoot);
    ZoConsolePrintf("path %s\n", DataRoot);
    ZoFileSetCurrentDir(DataRoot);
    ZoFileSetSystemDir(ModuleDir);
    ZoFileSetAltDir(AltDir);

    GlobalAllocatorInit(&BigBufferTop, BigBufferEnd);
    GameSys.memWatchCount = 0;
    GameSys.MemWatchBegin();
    GameInitHardware(colourTable);
    GameSys.MemWatchEnd("Init Hardware");
    GameDebugFont = ZoQFntDefault;
    ZoQFntSetRenderState(GameDebugFont);
    GameSys.MemWatchEnd("Fonts");
    InitCharBase();
    GameSys.MemWatchEnd("Init CharBase");
    GameSys.Init(&BigBufferTop);
    GameSys.MemWatchEnd("GameInit");
    // A start level that no level list of the disc names ends the run before
    // the game starts.
    if (!HostStartLevelKnown())
        return 2;
    CreatureOnceInit(&BigBufferTop, BigBufferEnd);
    CreatureManagerOnceInit();
    GameSys.MemWatchEnd("Creature Once");
    PickupOnceInit(&BigBufferTop, BigBufferEnd);
    GameSys.MemWatchEnd("Pickup Once");
    if (Startup.padRecordMode == 1 || Startup.padRecordMode == 2) {
        constexpr int kFrames = 7200;
        void *area = AllocMem16(16 + kFrames * ZOPAD_RAW_SIZE);
        if (!area)
            ZO_ERROR("Not enough mem for zopad record");
        else
            ZoPadRecordInit(Startup.padRecordFile, Startup.padRecordMode, kFrames, area, 1);
    }
    GameSys.MemWatchEnd("PadRecord");
    FrameTimingInit(Startup.pal);
    CreatureSoundSetupA(&BigBufferTop, BigBufferEnd, 1, 0);
    CreatureSoundSetupB(&BigBufferTop, BigBufferEnd);
    GameLoopRun.shotFrames = kShotFrames;
    GameLoopRun.moviePictures = kMoviePictures;
    Pickups.onCollect = GameLoopReportCollect;
    Creatures.onHit = GameLoopReportCreatureHit;
    Creatures.onDeath = GameLoopReportCreatureDeath;
    Creatures.onSpawn = GameLoopReportCreatureSpawn;
    LevelMgr.onShootableDestroyed = GameLoopReportShootableDestroyed;
    LevelMgr.editorShootableCount = EdShootableCount;
    LevelMgr.editorShootableRecord = EdShootableToRecord;
    if (GameLoopRun.frameLimit > 0)
        return GameLoopHost();
    GameLoop();
}

} // namespace

int BootstrapMain(int argc, char **argv) {
    // Each library has its slot, so the order here is free.
    const ZoServices *libraries[] = {&ZoCoreServices,   &ZoMathServices, &ZoPs2Services,
                                     &ZoNetServices,    &Zo3dServices,   &ZoSound3Services,
                                     &ZoGameLibServices};
    for (const ZoServices *library : libraries)
        ZoServicesRegister(library);
    GameInstall();
    // A host run stops after the frames a word "frames=N" or TARNEVOX_FRAMES
    // gives, and "level=NAME" starts it there instead of the demo's level.
    // A word the host does not take ends the program here, as "--help" does.
    if (const char *env = std::getenv("TARNEVOX_FRAMES"))
        GameLoopRun.frameLimit = std::atoi(env);
    int status = 0;
    if (!ReadHostWords(argc, argv, &status))
        return status;
    char line[512] = "";
    for (int i = 0; i < argc && argv && argv[i]; i++) {
        std::strncat(line, argv[i], sizeof line - std::strlen(line) - 2);
        std::strncat(line, " ", sizeof line - std::strlen(line) - 1);
    }
    ZoConsolePrintf("Bootstrap %s\n", line);
    Launcher = EngineBootPaths(DataRoot, ModuleDir, nullptr, argc, argv);
    RaiseLauncherLimits(Launcher);
    Startup.bootstrapped = 1;
    int count = 0;
    const char *const *words = GameRunWords(&count);
    return GameMain(count, words);
}
