// The game system. Everything here runs on the main thread except the thing
// creation and load wrappers and the memory-watch steps of the level loader,
// which run on the background thread while the main thread only runs the
// loading screen.
#include "gamesys.h"

#include <cstdlib>
#include <cstring>

#include <cstdio>

#include "DebugSettings.h"
#include "GlobalAllocator.h"
#include "gamepart.h"
#include "startup.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "lev.h"
#include "things.h"
#include "unlock.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomemfile.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zopad.h"
#include "zoplane.h"
#include "zoportal.h"
#include "zosound.h"
#include "zostring.h"
#include "zotex.h"
#include "zothread.h"

// Runs the game's frame and level stages: flags, timers, controls and level changes are handled
// here, and the rest is passed on to the parts and the things. A level change is a request that
// UpdateTimers counts down before it raises quit. ReadControls fills the controls from the pad and
// records or replays them by level frame number, which Update advances while the level runs
// unhalted. The stages that build a level share one pool cursor that moves up, while the splash
// pictures borrow the pool's end until AddLevelThings releases them.
uint8_t GenFlags[INITGENFLAGS_BUFFMAX];
int EditorActive;

// Each id is an index into GenFlags and the row with -1 ends the table. The rows are in no id
// order, so look through all of them before giving out a new id.
const NameTableRow GenFlagNames[] = {
    {81, "Map Hack"},
    {69, "LotsKelo"},
    {75, "MaskInfo"},
    {2, "NoPlayerDeath"},
    {4, "DieNow"},
    {5, "AllAma"},
    {84, "LevelComplete"},
    {77, "PermGoldMode"},
    {83, "PickUnlocks"},
    {72, "HealthPickup"},
    {112, "NoGui"},
    {79, "NoShadows"},
    {82, "PlayerShadow"},
    {22, "Coords"},
    {27, "NoAutoStraffe"},
    {3, "RenderPlayerHealthBar"},
    {23, "SeeAllRadar"},
    {45, "UpgradeAma"},
    {44, "FreePlay"},
    {18, "ContextSplineCentre"},
    {19, "OverHeat"},
    {16, "NoFreeLookStick"},
    {0, "FaceOff"},
    {6, "ClockDeath"},
    {7, "CheckPointDeath"},
    {8, "WeaponPoi"},
    {9, "NoFreeLookMove"},
    {10, "NoAutoMaskSelect"},
    {11, "RenderLevelProgress"},
    {12, "CreatureDebug1"},
    {26, "CreatureSet"},
    {57, "CreatureSphere"},
    {58, "CreatureGeom"},
    {65, "CreatureFacing"},
    {66, "CreatureLocator"},
    {93, "CreatureMoveP"},
    {94, "CreatureGoalP"},
    {101, "NoKovoFancyCast"},
    {59, "KovoTerrain"},
    {60, "KovoColliders"},
    {61, "KovoGeoms"},
    {62, "KovoContact"},
    {63, "KovoIslands"},
    {13, "DrawCollisionShootable"},
    {14, "RenderContextMovement"},
    {15, "AutoSelectAma"},
    {17, "RayCastSplashDamage"},
    {20, "ShowNumPartKeys"},
    {21, "ScaleVortex"},
    {24, "ContextWideScreen"},
    {25, "RenderCheckPoints"},
    {28, "AiOnScreenToShoot"},
    {29, "NotAiOnScreenToDamage"},
    {30, "DrawPathsSolid"},
    {31, "DrawPathsAll"},
    {32, "DrawPathsLevelPath"},
    {33, "DrawAbility"},
    {34, "DrawEdgeCollision"},
    {35, "NoAbilityRetHint"},
    {36, "InitialHelp"},
    {37, "DrawPoi"},
    {38, "DrawTargets"},
    {39, "DrawSFXMem"},
    {40, "DrawActiveTargets"},
    {41, "NoRadar"},
    {42, "Border"},
    {43, "DrawCam"},
    {44, "FreePlay"},
    {46, "DontCombineKeloFire"},
    {47, "AllowAviDump"},
    {48, "NoToy"},
    {49, "NoJiggy"},
    {50, "LaserCross"},
    {51, "Demo"},
    {52, "FMV"},
    {53, "Editors"},
    {54, "CreEdit"},
    {55, "LevEdit"},
    {56, "RtlEdit"},
    {64, "Music"},
    {67, "AIMessage"},
    {68, "GuiMakeDbg"},
    {70, "DrawBodyBitsPoi"},
    {71, "NoVykDeath"},
    {73, "NoRadarMap"},
    {74, "OldKeloMode"},
    {76, "NoHeadDeath"},
    {1, "NoAmaGlow"},
    {78, "BackFaceFlash"},
    {80, "Grass"},
    {85, "TestStatusLoad"},
    {86, "SoakTest"},
    {87, "AllowSkip"},
    {88, "NoPostFX"},
    {89, "DrawSpinePoi"},
    {90, "NoVorsek"},
    {91, "TestA"},
    {92, "TestB"},
    {95, "Hints"},
    {96, "NoAmbSfx"},
    {97, "AmbSfxDebug"},
    {98, "NoStatus"},
    {99, "SfxLoading"},
    {110, "FxEdit"},
    {111, "OldAnims"},
    {113, "OldPelzoWin"},
    {102, "ATTRACT_INTERRUPTED"},
    {103, "ATTRACT_COMPLETE"},
    {104, "PLAYABLE_INACTIVITY_TIMEOUT"},
    {105, "PLAYABLE_GAMEPLAY_TIMEOUT"},
    {106, "PLAYABLE_COMPLETE"},
    {107, "PLAYABLE_QUIT"},
    {108, "NETCONFIG_REQUEST"},
    {109, "NETCONFIG_COMPLETE"},
    {-1, nullptr},
};

GameSystem GameSys;

namespace {

constexpr char kRecordingFile[] = "Test.Rec";
constexpr float kDeadZone = 42.0f;
constexpr float kPressureScale = 1.3f;
// The analogue difference is taken from the last two of the pad's twelve
// pressure bytes (the two lower shoulder buttons).
constexpr int kPressureFirst = ZOPAD_RAW_PRESSURE + 10;

float Clamp1(float v) {
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Maps a raw stick byte to -1..1 around 127. Deflections up to 42 give 0, and the rest is rescaled
// to start from 0 at that edge instead of jumping. Raw 200 is 73 off centre: (73 - 42) * 1.02 / 86
// = 0.37. The 1.02 makes both ends reach the clamp, as raw 0 lies only 127 from the centre and
// would otherwise stop at -0.99.
float Stick(uint8_t raw) {
    float v = static_cast<float>(raw) - 127.0f;
    if (v > kDeadZone)
        v = (v - kDeadZone) * 1.02f / (128.0f - kDeadZone);
    else if (v < -kDeadZone)
        v = (v + kDeadZone) * 1.02f / (128.0f - kDeadZone);
    else
        v = 0;
    return Clamp1(v);
}

// Mode 0 holds no recording: no size and no buffer.
void RecordingOff(GameSystem &g) {
    g.recordMode = 0;
    g.recordSize = 0;
    g.recordBuffer = nullptr;
}

// A null and an empty name both fall back to the fixed one. Reading and saving both come through
// here, so they use the same file.
const char *RecordingFile(const GameSystem &g) {
    return g.recordingName && g.recordingName[0] ? g.recordingName : kRecordingFile;
}

uint32_t PoolTop() {
    // Before the allocator has a cursor this gives 0, so the memory watch can run that early
    // without reading through null.
    return GlobalAllocator.top ? *GlobalAllocator.top : 0;
}

constexpr uint32_t kSplashAreaBytes = 276481;
constexpr int kSoakFrames = 100;
constexpr char kSoakLog[] = "SoakLog_PS2.txt";
constexpr const char *kStatusNames[] = {"NotStarted",    "Completed",       "Demo",
                                        "BlockedOutWIP", "BlockedOutFinal", "GraphicsWIP",
                                        "GraphicsFinal"};

const char *StatusName(int status) {
    // The range test keeps a status outside 0 to 6 from reading past the table.
    return status >= 0 && status < 7 ? kStatusNames[status] : "";
}

// One line of the soak log: fields at fixed columns, 100 characters.
void SoakLine(ZoFileHandle f, const LevelList &list, int i) {
    char line[101];
    std::memset(line, ' ', 100);
    line[100] = 0;
    // Copies without the terminator and stops at column 100. Later fields overwrite earlier ones:
    // a level name of 30 characters fills columns 5 to 34, and the status then replaces what lies
    // from column 25 on.
    auto put = [&](int column, const char *text) {
        for (int k = 0; text[k] && column + k < 100; k++)
            line[column + k] = text[k];
    };
    char field[48];
    std::snprintf(field, sizeof field, i == list.current ? "%d>>" : "%d)", i);
    put(0, field);
    put(5, list.names[i] ? list.names[i] : "");
    put(25, StatusName(list.status[i]));
    // SoakStep passes over levels of status 0, so their lines carry no memory figures.
    if (list.status[i] != 0) {
        std::snprintf(field, sizeof field, "Mem -- %d", static_cast<int>(list.memUsed[i]));
        put(40, field);
        // The factor is 1 / 1048576, bytes to megabytes: 3145728 bytes print as (3.00M).
        std::snprintf(field, sizeof field, "(%1.2fM)",
                      static_cast<double>(list.memUsed[i] * 9.536743e-7f));
        put(60, field);
    }
    ZoFileWriteString(f, line);
    ZoFileWriteString(f, "\r\n");
}

void WriteSoakLog(const GameSystem &g) {
    const LevelList &list = *g.levelList;
    ZoFileHandle f = ZoFileOpen(kSoakLog, 1);
    // A log that cannot be opened is skipped and the soak goes on, since SoakStep requests the
    // next level either way.
    if (!f)
        return;
    ZoFilePrintf(f, "NumLevels SoFar %d\r\n", static_cast<int>(g.soakLevels));
    for (int i = 0; i < list.count; i++)
        SoakLine(f, list, i);
    GamePartsSoakLog(f); // the permanent creature slots' line
    ZoFileClose(f);
}

// The soak test walks the levels whose status is not 0, a hundred frames each.
void SoakStep(GameSystem &g) {
    const LevelList &list = *g.levelList;
    if (list.count <= 0)
        return;
    int next = -1;
    // Searches from the level after the current one and comes to the current one last: with 5
    // levels and current 3 the order is 4, 0, 1, 2, 3. Adding the count before the second
    // remainder keeps the index in range when current is negative.
    for (int k = 1; k <= list.count; k++) {
        const int i = (list.current + k) % list.count;
        if (list.status[(i + list.count) % list.count] != 0) {
            next = (i + list.count) % list.count;
            break;
        }
    }
    // Once a change has been requested, the level found equals the target until the list's current
    // level moves on, so the frame count rests meanwhile. With a single level to walk, the soak
    // stays on it.
    if (next < 0 || next == g.targetLevel)
        return;
    if (g.soakFrames++ > kSoakFrames) {
        WriteSoakLog(g);
        g.soakFrames = 0;
        g.soakLevels++;
        RequestLevelChange(next);
    }
}

} // namespace

// Runs for the global object and again when the framework's reset assigns a fresh GameSystem. Each
// run clears the shared GenFlags array, so flags set earlier are lost and have to be set again.
GameSystem::GameSystem() {
    genFlagCount = static_cast<int16_t>(NameTableMaxId(GenFlagNames) + 1);
    // The count is the highest id plus one, and the check already objects when it equals the array
    // size. With 113 as the highest id the count is 114, so the array needs at least 115 entries.
    if (genFlagCount >= INITGENFLAGS_BUFFMAX)
        ZO_ERROR("Increase INITGENFLAGS_BUFFMAX\n");
    // Points at the static array, not into the object, so the pointer stays valid when a temporary
    // GameSystem is copied over the global one.
    genFlags = GenFlags;
    std::memset(GenFlags, 0, sizeof GenFlags);
    GenFlags[GF_RayCastSplashDamage] = 1;
    cameraShake = 0;
    fogAlpha = 1.0f;
    fogNear = 50.0f;
    fogFar = 500.0f;
    burnoutOn = 1;
    burnoutIntensity = 0;
    clearColour = 0x80000000u;
    creatureFactor = 1;
    targetLevel = -1;
    std::memset(remapLevels, 0xFF, sizeof remapLevels);
}

void GameSystem::Init(PoolRecord *poolTop) {
    DebugDrawBufferAlloc(&DebugSettings, poolTop);
    levelFrameCount = 0;
    levelRunning = 0;
    recordSize = 0;
    recordBuffer = nullptr;
    // The recording mode and file name must be set before this call, because the buffer is taken
    // only here. A failed allocation, or a missing file in mode 2, falls back to mode 0 and the
    // game runs from the pad.
    if (recordMode == 0)
        return;
    recordSize = RECORDING_BYTES;
    recordBuffer = static_cast<uint8_t *>(AllocMem16(RECORDING_BYTES));
    if (!recordBuffer) {
        RecordingOff(*this);
        return;
    }
    // Cleared before the read, so a file shorter than the buffer plays on as zeroed controls, not
    // as leftover memory.
    std::memset(recordBuffer, 0, RECORDING_BYTES);
    if (recordMode == 2) {
        ZoFileHandle f = ZoFileOpen(RecordingFile(*this), 0);
        if (!f) {
            RecordingOff(*this);
            return;
        }
        ZoFileRead(f, recordBuffer, RECORDING_BYTES);
        ZoFileClose(f);
    }
}

// Gives 0 for an unknown name and changes nothing. The value is cut to one byte, so 256 would
// store 0.
int GameSystem::SetGenFlag(const char *name, int value) {
    int id = NameTableGetId(GenFlagNames, name);
    if (id < 0)
        return 0;
    genFlags[id] = static_cast<uint8_t>(value);
    return 1;
}

void GameSystem::RequestLevelChange(int level) {
    // The first request wins: while a countdown runs or quit is raised, later ones are dropped and
    // the target stays. From 10, the tenth call of UpdateTimers raises quit.
    if (levelChangeCountdown > 0 || quit)
        return;
    targetLevel = level;
    levelChangeCountdown = 10;
}

void GameSystem::UpdateTimers() {
    if (!EditorActive && !halted)
        playTime += FrameTiming.dt;
    // Unlike playTime this goes on while the game is halted or the editor is open, so a paused
    // demo still reaches the launcher's gameplay limit.
    demoGameplayTime += FrameTiming.dt;
    if (levelChangeCountdown > 0 && --levelChangeCountdown == 0)
        quit = 1;
    // The shake falls by 0.05 a call, whatever the frame's length, so a shake of 1 lasts about 20
    // calls. What remains below 0.001 becomes exactly 0, which removes rounding remnants and
    // negative values.
    if (cameraShake > 0) {
        cameraShake -= 0.05f;
        if (cameraShake < 0.001f)
            cameraShake = 0;
    }
    if (Launcher && demoGameplayTime > static_cast<float>(Launcher->values[4])) {
        genFlags[GF_PLAYABLE_GAMEPLAY_TIMEOUT] = 1;
        QuitLevel();
    }
    if (Launcher && inactivityTime > static_cast<float>(Launcher->values[3])) {
        genFlags[GF_PLAYABLE_INACTIVITY_TIMEOUT] = 1;
        QuitLevel();
    }
    // In debug mode out of demo mode the same two buttons open the editor
    // manager over the level, which must stay.
    const bool editors = DebugSettings.debug && !genFlags[GF_Demo];
    const ZoPad *pad0 = GamePadRecords[0];
    // Comparing the masked bits with both buttons means that both must be down together; either
    // one alone leaves the level running. They are read as held, so the order of pressing does not
    // matter.
    if (pad0 && !editors &&
        (pad0->buttons & (ZOPAD_SELECT | ZOPAD_START)) == (ZOPAD_SELECT | ZOPAD_START))
        QuitLevel();
}

void GameSystem::Update(GameControls *controls, ZoPad **pads, int frozen) {
    if (genFlags[GF_SoakTest] && levelList)
        SoakStep(*this);
    frameNumber++;
    // The demo attract window: no interface window exists to show, so a
    // window that is to be shown is found missing and the state ends.
    uint8_t &attract = genFlags[GF_ATTRACT_STATE];
    // State 1 is not touched here and keeps the game halted through the test below. State 2 ends
    // at once, and state 3 waits for the triangle.
    if (attract == 2)
        attract = 0;
    else if (attract == 3 && controls && (controls->buttons & CONTROL_TRIANGLE))
        attract = 0;
    const int debugFreeze =
        GamePartsFrameControls(frozen, pads ? pads[0] : nullptr, pads ? pads[1] : nullptr);
    // Worked out after the parts' controls and before the things update, so the things see this
    // frame's value.
    halted = (debugFreeze || attract != 0 || paused) ? 1 : 0;
    ThingsUpdate(controls, pads);
    // The count stands still during a halt, so ReadControls writes the same recorded frame again,
    // or replays it, until play goes on. Counting halted frames would use up the recording's
    // limited length.
    if (levelRunning && !halted)
        levelFrameCount++;
    ViewListAge();
}

void GameSystem::StartLevel() {
    // A recording holds controls and no random numbers, so a replay can match only if the random
    // sources start from the same values. The fixed seeds here and the zeroed frame count below
    // belong together for that reason.
    std::srand(0);
    randomValue = 12345;
    ZoRandSetSeed(0);
    ZoRandMinStdSetSeed(nullptr, 0);
    levelRunning = 1;
    playTime = 0;
    cameraShake = 0;
    levelFrameCount = 0;
    DebugOptionsLevelReset(&DebugSettings);
    if (genFlags[GF_Demo]) {
        // Without the menu window the state becomes 2, which the next Update clears before it
        // works out halted, so a missing menu does not hold the demo up.
        genFlags[GF_ATTRACT_STATE] = 1;
        GUIMaker *gui = GuiMaker.maker;
        GUIWindow *menu = gui ? gui->FindWindow("MainMenu", 0) : nullptr;
        if (menu)
            menu->SetState(1);
        else
            genFlags[GF_ATTRACT_STATE] = 2;
    }
    // The debris seed and the demo's music are the world's and the sound
    // manager's part of the start.
    GamePartsStartLevel();
    ThingsReset();
    genFlags[GF_TestStatusLoad] = 0;
    levelCounters[0] = levelCounters[1] = 0;
}

void GameSystem::CreatePermanentThings(PoolRecord *poolTop, uint32_t poolEnd) {
    MemWatchBegin();
    if (evReserve > 0) {
        // The sum is made in 64 bits because a 32-bit one could wrap: 0xFFFFF000 plus 0x2000 would
        // give 0x1000 and pass the test. When the reserve does not fit, the cursor stays where it
        // is.
        if (static_cast<uint64_t>(*poolTop) + static_cast<uint32_t>(evReserve) > poolEnd)
            ZO_ERROR("Exceeded bigbuffer end!");
        else
            *poolTop += static_cast<uint32_t>(evReserve);
    }
    MemWatchEnd("Evreser");
    // The list has to be assigned before the start level is looked up by name. A name that is not
    // found leaves a negative target and only a debug message.
    levelList = LevelListAssignSets();
    MemWatchEnd("Asses Levels");
    targetLevel = LevelListLookup(startLevelName);
    if (targetLevel < 0)
        ZO_DEBUGMSG("Level not found: %s", startLevelName ? startLevelName : "");
    GamePartsCreatePermanent(poolTop, poolEnd); // the sound engine and its audio set-up
    ThingsCreatePermanent(poolTop, poolEnd);
    // Marks where the permanent records end. RemoveLevelThings returns to this count, so the next
    // level's records take the place of the last one's.
    memWatchSaved = memWatchCount;
}

void GameSystem::AddLevelThings(PoolRecord *poolTop, uint32_t poolEnd) {
    GamePartsLevelThings(); // the loading screen's fade hand-over
    // The parts' hook above runs while the pictures still exist. They are released before the
    // level's own things are made, which also gives BigBufferEnd its old value back.
    ReleaseSplashImages(poolEnd);
    MemWatchBegin();
    // Cleared first, so a level without a world, without rooms or without space for the list does
    // not keep the last level's pointer. The list takes one byte a room straight from the cursor.
    roomCount = 0;
    roomVis = nullptr;
    if (LevelWorld && LevelWorld->scene) {
        const int rooms = ZoPortalGetRoomCount(LevelWorld->scene);
        if (rooms > 0) {
            if (static_cast<uint64_t>(*poolTop) + static_cast<uint32_t>(rooms) > poolEnd) {
                ZO_ERROR("Exceeded bigbuffer end!");
            } else {
                roomVis = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*poolTop));
                std::memset(roomVis, 0, static_cast<size_t>(rooms));
                roomCount = rooms;
                *poolTop += static_cast<uint32_t>(rooms);
            }
        }
    }
    MemWatchEnd("RoomVisList");
    if (GUIMaker *gui = GuiMaker.maker; gui && LevelWorld) {
        // The loader gets a copy of the end, so a change it makes there stays local; only the
        // cursor carries used space on to ThingsCreateLevel.
        uint32_t end = poolEnd;
        gui->LoadDataset(1, poolTop, &end, LevelWorld->guiScript);
    }
    ThingsCreateLevel(poolTop, poolEnd);
}

void GameSystem::RemoveLevelThings() {
    memWatchCount = memWatchSaved;
    ThingsRemoveLevel();
    if (GUIMaker *gui = GuiMaker.maker)
        gui->ClearDataset(1);
    // The list lies in the pool and is not freed here; the pointer is dropped so that nothing
    // reads the bytes once the pool is used again.
    roomCount = 0;
    roomVis = nullptr;
}

void GameSystem::LoadSplashImage(const char *fileName, PoolRecord *poolTop, uint32_t poolEnd,
                                 int slot) {
    // A slot that already holds a picture is left as it is, so showing another one there needs
    // ReleaseSplashImages first.
    if (slot < 0 || slot > 1 || splashMtl[slot] || !fileName)
        return;
    if (!splashStart) {
        // The pictures' area comes off the pool's end: a pool without the
        // room (or none at all) keeps its end and shows no picture.
        const uint32_t top = poolTop ? *poolTop : 0;
        if (!poolTop || poolEnd < top || poolEnd - top < kSplashAreaBytes)
            return;
        splashSavedEnd = poolEnd;
        // Rounding down to 16 only enlarges the area: an end of 16777216 gives 16500735, rounded
        // to 16500720. Lowering BigBufferEnd keeps its other users out of the area. This happens
        // for the first picture only, and the second continues at splashCursor.
        splashStart = (poolEnd - kSplashAreaBytes) & ~15u;
        splashCursor = splashStart;
        BigBufferEnd = splashStart;
    }
    // The texture reader adds the extension itself.
    char name[256];
    std::snprintf(name, sizeof name, "%s", fileName);
    // Only a final .pnt is cut off, so a name with another dot in it keeps that part.
    if (char *dot = std::strrchr(name, '.'); dot && ZoStrICmp(dot, ".pnt") == 0)
        *dot = 0;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(splashCursor));
    uint8_t *end = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(splashSavedEnd));
    const int tex = ZoTexReadPnt(name, &cursor, end);
    if (!tex)
        return;
    ZoMtl *mtl = ZoMtlCreate(1);
    if (!mtl) {
        ZoTexRelease(tex);
        return;
    }
    mtl->texture = tex;
    ZoMtlUpdate(mtl);
    // The cursor moves only once both texture and material exist, so the next picture reuses the
    // space of one that failed.
    splashCursor = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cursor));
    splashTex[slot] = tex;
    splashMtl[slot] = mtl;
}

void GameSystem::ReleaseSplashImages(uint32_t) {
    for (int slot = 0; slot < 2; slot++) {
        if (splashTex[slot])
            ZoTexRelease(splashTex[slot]);
        if (splashMtl[slot])
            ZoMtlRelease(splashMtl[slot]);
        splashTex[slot] = 0;
        splashMtl[slot] = nullptr;
    }
    // splashStart doubles as the sign that the end was borrowed. Clearing it makes a second call
    // harmless, which would otherwise write the zeroed saved end into BigBufferEnd.
    if (splashStart) {
        BigBufferEnd = splashSavedEnd;
        splashStart = splashCursor = splashSavedEnd = 0;
    }
}

void GameSystem::LoadThings(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) {
    ThingsLoad(level, poolTop, poolEnd);
}

void GameSystem::PostLoadThings(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) {
    DebugOptionsLoadReset(&DebugSettings);
    ThingsPostLoad(level, poolTop, poolEnd);
    // Pending unlocks wait until here because the things must have finished their post-load first.
    Unlock.ApplyPendingAfterLoad();
    levelRunning = 1;
}

void GameSystem::UnloadThings(LevelRecord *level, int flag) {
    // Lowered before the things unload, so Update stops counting level frames and ReadControls
    // stops recording or replaying while the level is taken down.
    levelRunning = 0;
    ThingsUnload(level, flag);
}

void GameSystem::OnceInitThings() {
    ThingsOnceInit();
}

bool GameSystem::RemoveThingDependancies(int kind, void *object) {
    return ThingsRemoveDependancies(kind, object);
}

void GameSystem::RenderThings(const ViewRecord *view) {
    // The recorded shapes are replayed for each view with flags set, ahead of the things; a view
    // without flags shows none.
    if (view->flags)
        DebugDrawRender(&DebugSettings);
    ThingsRender(view);
}

void GameSystem::RenderOverlayThings(const ViewRecord *view) {
    ThingsRenderOverlay(view);
}

void GameSystem::RenderLateThings(const ViewRecord *view) {
    ThingsRenderLate(view);
}

void GameSystem::RenderFxThings() {
    ThingsRenderFx();
}

void GameSystem::DebugDisplayThings() {
    DebugStatusBox();
    ThingsDebugDisplay();
}

void GameSystem::MemWatchBegin() {
    uint32_t top = PoolTop();
    // Memory taken between the last end and this begin belongs to no label. The message reports
    // it, and moving the mark keeps it from being charged to the next label.
    if (top != memWatchMark)
        ZO_DEBUGMSG("Memwatch - global pointer moved outside memwatch block!");
    memWatchMark = top;
}

void GameSystem::MemWatchEnd(const char *label) {
    uint32_t top = PoolTop();
    // The unsigned difference is turned into a signed number, so a cursor that has moved back
    // shows as negative use.
    int used = static_cast<int>(top - memWatchMark);
    ZO_DEBUGMSG("Mem used for %s is %dk", label, used / 1024);
    // When the table is full only the record is dropped; the message still appears and the mark
    // still moves.
    if (memWatchCount < MEMWATCH_MAX) {
        MemWatchRecord &r = memWatch[memWatchCount++];
        ZoStrNCpy(r.label, label, sizeof r.label);
        // A copy in the manner of strncpy leaves a label that fills the field without a
        // terminator, so the last byte is set here.
        r.label[sizeof r.label - 1] = 0;
        r.used = used;
        r.start = memWatchMark;
        r.end = top;
    }
    // Moving the mark lets several ends follow one begin, each measuring the stretch since the one
    // before.
    memWatchMark = top;
}

void GameSystem::ReadControls(GameControls *c, ZoPad **pads) {
    if (!c)
        return;
    ZoPad *pad = pads ? pads[0] : nullptr;
    if (!pad) {
        c->moveX = c->moveY = c->analogue = c->lookX = c->lookY = 0;
        // Only the pad's bits are cleared, so bits that other code keeps in buttons stay set.
        c->buttons &= ~CONTROL_PAD_BITS;
    } else {
        c->moveX = Stick(pad->raw[ZOPAD_RAW_LEFT_X]);
        // The raw byte grows downwards, so the sign is turned to make pushing up positive.
        c->moveY = -Stick(pad->raw[ZOPAD_RAW_LEFT_Y]);
        if (genFlags[GF_NoFreeLookStick]) {
            c->lookX = c->lookY = 0;
        } else {
            c->lookX = Stick(pad->raw[ZOPAD_RAW_RIGHT_X]);
            c->lookY = -Stick(pad->raw[ZOPAD_RAW_RIGHT_Y]);
        }
        float first = pad->raw[kPressureFirst], second = pad->raw[kPressureFirst + 1];
        // One button pulls against the other, and pressing both equally gives 0. A difference of
        // 100 gives 0.51, and from 197 on the result is held at 1.
        c->analogue = Clamp1((second - first) * kPressureScale / 255.0f);

        const uint32_t held = pad->buttons, pressed = pad->pressed;
        // A cross still held when a halt ends, for example from accepting a menu row, must not
        // fire. The latch is set in halted frames and falls only in an unhalted one with the cross
        // up, so the player has to let go first.
        if (halted)
            controlsLatch |= CONTROLS_LATCH_HALTED;
        else if (!(held & ZOPAD_CROSS))
            controlsLatch &= ~CONTROLS_LATCH_HALTED;
        uint32_t b = 0;
        if (pressed & (ZOPAD_R2 | ZOPAD_TRIANGLE))
            b |= CONTROL_NEXT_HERO;
        if (pressed & ZOPAD_L2)
            b |= CONTROL_PREV_HERO;
        if ((held & ZOPAD_CROSS) && !(controlsLatch & CONTROLS_LATCH_HALTED))
            b |= CONTROL_FIRE;
        if ((held & ZOPAD_DOWN) && DebugSettings.debug)
            b |= CONTROL_BOOST;
        static constexpr struct {
            uint32_t pressed, bit;
        } kEdges[] = {{ZOPAD_UP, CONTROL_UP},         {ZOPAD_RIGHT, CONTROL_RIGHT},
                      {ZOPAD_DOWN, CONTROL_DOWN},     {ZOPAD_LEFT, CONTROL_LEFT},
                      {ZOPAD_CROSS, CONTROL_CROSS},   {ZOPAD_TRIANGLE, CONTROL_TRIANGLE},
                      {ZOPAD_CIRCLE, CONTROL_ACTION}, {ZOPAD_SQUARE, CONTROL_GOLD}};
        for (const auto &e : kEdges)
            if (pressed & e.pressed)
                b |= e.bit;
        // The order counts: square must be newly pressed while circle is held, and pressing circle
        // second does not set this bit.
        if ((pressed & ZOPAD_SQUARE) && (held & ZOPAD_CIRCLE))
            b |= CONTROL_CIRCLE_SQUARE;
        if (held & ZOPAD_CIRCLE)
            b |= CONTROL_ACTION_HELD;
        // The pad's bits are replaced as a group, which drops last frame's presses while bits from
        // other sources stay.
        c->buttons = (c->buttons & ~CONTROL_FROM_PAD) | b;
    }
    if (c->moveX != 0 || c->moveY != 0 || c->lookX != 0 || c->lookY != 0)
        c->buttons |= CONTROL_STICKS;
    else
        c->buttons &= ~CONTROL_STICKS;
    c->playTime = playTime;
    c->frameCount = levelFrameCount;

    // Beyond the last recorded frame a replay hands control back to the live pad and a recording
    // stops growing. The range test also keeps the frame offset below inside the buffer.
    if (recordMode == 0 || !levelRunning || !recordBuffer || levelFrameCount < 0 ||
        levelFrameCount >= RECORDING_FRAMES)
        return;
    uint8_t *frame = recordBuffer + levelFrameCount * CONTROLS_RECORDED_BYTES;
    if (recordMode == 2) {
        // The raw bytes tie a recording to the layout at the start of GameControls: moving fields
        // there makes existing recordings play back wrongly.
        std::memcpy(c, frame, CONTROLS_RECORDED_BYTES);
        // The recording plays in place of pad 0, and the interface reads the
        // pad itself: a recorded cross press accepts its focused row too.
        if (pad && (c->buttons & CONTROL_CROSS))
            pad->pressed |= ZOPAD_CROSS;
        return;
    }
    std::memcpy(frame, c, CONTROLS_RECORDED_BYTES);
    constexpr uint32_t kRecordSaveButtons = 0x7FFFFFF; // any new press among the low 27 bits
    ZoPad *pad1 = pads ? pads[1] : nullptr;
    // A press on the second pad writes the whole buffer, including the zeroed frames not reached
    // yet. Recording then goes on, so a later press saves a longer run.
    if (pad1 && (pad1->pressed & kRecordSaveButtons)) {
        if (ZoFileHandle f = ZoFileOpen(RecordingFile(*this), 1)) {
            ZoFileWrite(f, recordBuffer, RECORDING_BYTES);
            ZoFileClose(f);
        }
    }
}

// The background unit's hook before the exit does nothing.
void GameSystem::ExitDemo(int reason) {
    if (!soundOff) {
        Audio_StopAllMusic();
        ZoSoundClearStreams();
    }
    edmanClose();
    DemoDiscExit(reason);
}

int GameSystem::Random() {
    // A 16-bit sequence that depends only on the last value: from the 12345 set by StartLevel,
    // 12345 * 9421 + 1 = 116302246, whose low 16 bits are 41382. It passes through all 65536
    // values before it repeats, and an extra call anywhere shifts every later result.
    randomValue = static_cast<uint16_t>(randomValue * 9421u + 1u);
    return randomValue;
}

namespace {

struct GameParam {
    const char *name;
    float *value;
};
// These point into the global GameSys. A reset assigns to that object in place, so the pointers
// stay valid.
const GameParam kGameParams[] = {
    {"BurnoutIntensity", &GameSys.burnoutIntensity},
    {"BurnoutThreshold", &GameSys.burnoutThreshold},
    {"CameraShake", &GameSys.cameraShake},
};

} // namespace

int GameParamCount() {
    return static_cast<int>(sizeof kGameParams / sizeof kGameParams[0]);
}

int GameParamGet(int index, const char **name, float **pointer) {
    // An index out of range gives 0 and leaves both outputs unwritten, so the caller must test the
    // result before using them.
    if (index < 0 || index >= GameParamCount())
        return 0;
    *name = kGameParams[index].name;
    *pointer = kGameParams[index].value;
    return 1;
}

// When no name matches, the result is 0 and the pointer is left unwritten.
int GameParamFind(const char *name, float **pointer) {
    for (const GameParam &p : kGameParams)
        if (ZoStrICmp(p.name, name) == 0) {
            *pointer = p.value;
            return 5;
        }
    return 0;
}

// Each three-byte form becomes one byte; the rest of the text moves up.
void FoldFullWidth(char *text) {
    // Reading and writing share one buffer; this works because each step writes one byte and reads
    // one or three, so the output cannot overtake the input.
    uint8_t *s = reinterpret_cast<uint8_t *>(text);
    uint8_t *out = s;
    while (*s) {
        // The sum wraps at 256 to give the plain character. Full-width A is EF BC A1: 161 + 160 =
        // 321, less 256 is 65. Full-width a is EF BD 81: 129 + 224 = 353, giving 97. The wide
        // space E3 80 80 gives 32.
        int add = -1;
        if (s[0] == 0xEF && s[1] == 0xBC && s[2])
            add = 160;
        else if (s[0] == 0xEF && s[1] == 0xBD && s[2])
            add = 224;
        else if (s[0] == 0xE3 && s[1] == 0x80 && s[2])
            add = 160;
        // Testing that the third byte is not zero matters here: a form cut short by the end of the
        // text is copied byte by byte, and s cannot step over the terminator.
        if (add >= 0) {
            *out++ = static_cast<uint8_t>(s[2] + add);
            s += 3;
        } else {
            *out++ = *s++;
        }
    }
    *out = 0;
}
