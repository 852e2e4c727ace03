// The main loop and the frame. Everything here runs on the main thread but
// the level loader and the once-only set-up, which the loading screen posts
// to the background thread; while they run the main thread only runs the
// loading screen's frames, so the pool top, the thing registry and the game
// system need no lock.
#include "gameloop.h"
#include "game/levels/levshootable.h"
#include "game/editors/editors.h"

#include "game/creatures/CreatureManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/player/Camera.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/DebugSettings.h"
#include "game/player/FPSPlayer.h"
#include "game/player/dbugcam.h"
#include "game/framework/GlobalAllocator.h"
#include "game/levels/GameGuiFuncs.h"
#include "game/levels/Hub.h"
#include "game/levels/LevelManager.h"
#include "gameapi/rtl/rtl.h"
#include "game/levels/LoadingScreen.h"
#include "game/levels/RadarManager.h"
#include "game/services/SoundManager.h"
#include "game/world/TargetManager.h"
#include "game/world/levelworld.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/ptlfile.h"
#include "gameapi/vfx/vfx_sys.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra.h"
#include "zorain.h"
#include "zoobject.h"
#include "zowind.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/lev.h"
#include "main.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "game/framework/readcfg.h"
#include "game/framework/screenshot.h"
#include "game/framework/support.h"
#include "game/framework/things.h"
#include "zoapi.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofmv.h"
#include "zomtl.h"
#include "zogscn.h"
#include "zomath.h"
#include "zopad.h"
#include "zoplane.h"
#include "zoportal.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortfx.h"
#include "zotexanm.h"
#include "zothread.h"
#include "zotimebar.h"

// Runs the game as a series of level cycles: movies, a load behind the loading screen, frames
// until GameSys.quit is set, then unloading. The big buffer is used as a stack: OnceOnlyInit
// records its top in poolMark after the permanent data, and LoadLevelBackground drops the top back
// to that mark before a level is loaded. GameFrame updates the game once, then draws the views one
// by one and the overlay after them. GameLoopRun carries the mark, the counters and the fog fade
// between these steps; its stopping flag outlives a level and ends a host run.
GameLoopState GameLoopRun;

namespace {

constexpr uint32_t kBlankColour = 0x80000000u;
constexpr int kClearMask = 2816;
constexpr int kBlankFrames = 5;
// Not zero, so pool memory that is read before it is written does not pass for a cleared record or
// a null pointer.
constexpr uint8_t kFreePoolFill = 0xCD;
constexpr float kShakeAngle = 364.0f;
constexpr char kLanguageScript[] = "GUI\\game_language.gui";
constexpr char kEmergencyScript[] = "GUI\\game_emergency.gui";
constexpr char kGlobalScript[] = "GUI\\game_global.gui";
constexpr char kTexAnimList[] = "ats/ATS.cfg";

GUIMaker *Gui() {
    return GuiMaker.maker;
}

uint32_t PoolTop() {
    return BigBufferTop;
}

void FillFreePool(uint8_t value) {
    // Does nothing before the buffer exists or once it is full, where the unsigned difference
    // would otherwise wrap to a huge length.
    if (BigBufferTop && BigBufferEnd > BigBufferTop)
        std::memset(reinterpret_cast<void *>(static_cast<uintptr_t>(BigBufferTop)), value,
                    BigBufferEnd - BigBufferTop);
}

void Status(const char *label) {
    LoadingProgressStep(label);
}

void EndFrame() {
    // The new dt must be stored first: GameLoopCountFrame adds it to the virtual time.
    FrameTiming.dt = ZoFrameEnd();
    UpdateFrameTime();
    GameLoopCountFrame();
}

ZoPad *Pad(int port) {
    // May be null for a port without a record, so callers test the result.
    return GamePadRecords[port];
}

} // namespace

void GameLoopReset() {
    GameLoopRun = GameLoopState{};
}

const char *GameBuildString() {
    return GameLoopRun.buildString;
}

void GameLoopCountFrame() {
    GameLoopState &g = GameLoopRun;
    // Counted at the end of a frame, so the first frame is number 1. Reports made while a frame
    // still runs print frames + 1 to give the same number.
    g.frames++;
    g.virtualTime += FrameTiming.dt;
    // The list ends with a negative number and is searched whole, so its entries need no order.
    for (const int32_t *f = g.shotFrames; f && *f >= 0; f++)
        if (*f == g.frames) {
            ZoVideoScreenshot("host0:frame", 0, g.frames, 1.0f, 1.0f);
            if (const FPSPlayer *p = thePlayer)
                ZoConsolePrintf("Player at frame %d: %.3f %.3f %.3f\n", g.frames,
                                static_cast<double>(p->Position().x),
                                static_cast<double>(p->Position().y),
                                static_cast<double>(p->Position().z));
            // The creatures' positions and states are detail, kept with the
            // debug messages.
            if (TheCreatureManager)
                for (const Creature *c = TheCreatureManager->creatures.head; c; c = c->link.next) {
                    ZO_DEBUGMSG("Creature %d at frame %d: %.3f %.3f %.3f", c->id, g.frames,
                                static_cast<double>(c->aiBody.position.x),
                                static_cast<double>(c->aiBody.position.y),
                                static_cast<double>(c->aiBody.position.z));
                    const AIScriptState *state = c->ai.inst.state;
                    ZO_DEBUGMSG("Creature %d in state %s at frame %d", c->id,
                                state && state->name ? state->name : "none", g.frames);
                }
        }
    // The hub's map mode and map cursor as they change.
    if (const Hub *h = TheHub)
        if (h->mapMode != g.hubMapMode || h->currentNode != g.hubNode) {
            // The last printed values are kept, so a line appears only when the mode or the node
            // changes.
            g.hubMapMode = h->mapMode;
            g.hubNode = h->currentNode;
            // The cursor can stand on no node, so the index is checked before the name is read.
            const bool known = h->currentNode >= 0 && h->currentNode < h->nodeCount;
            ZoConsolePrintf("Hub at frame %d: map mode %d, node %s\n", g.frames, h->mapMode,
                            known ? h->nodes[h->currentNode].name : "none");
        }
    // A host run's progress, on a terminal only.
    if (g.frameLimit > 0 && !g.stopping) {
        const LevelList *l = GameSys.levelList;
        // While a level runs the name comes from the list's current entry; before that, from the
        // level about to be loaded.
        const int i = GameSys.levelRunning && l ? l->current : GameSys.targetLevel;
        const char *name = l && i >= 0 && i < l->count && l->names[i] ? l->names[i] : "";
        ZoConsoleStatusf("frame %d of %d, %s %s", g.frames, g.frameLimit,
                         !name[0]               ? "starting"
                         : GameSys.levelRunning ? "level"
                                                : "loading",
                         name);
    }
    if (g.frameLimit > 0 && g.frames >= g.frameLimit && !g.stopping) {
        // LevelLoop clears quit when it starts but not stopping, so this flag is what keeps the
        // run from going on with another level.
        g.stopping = 1;
        GameSys.quit = 1;
    }
    // Runs last, so the hook sees the frame's final count and the stop decision.
    if (g.frameHook)
        g.frameHook();
}

void GameLoopReportShot(const Target *owner, const Target *hit, const VuVec &at) {
    const GameLoopState &g = GameLoopRun;
    // Reports only in a run with a list of frames to capture, and only for shots whose owner is
    // the player's own record, compared by address.
    if (!g.shotFrames || !thePlayer || owner != &thePlayer->character.owner)
        return;
    // A target without a creature in its first link is reported as -1.
    const Creature *c = hit ? hit->creatureLinks[0] : nullptr;
    if (hit)
        ZoConsolePrintf("Shot hit target %d at frame %d: %.3f %.3f %.3f\n", c ? c->id : -1,
                        g.frames + 1, static_cast<double>(at.x), static_cast<double>(at.y),
                        static_cast<double>(at.z));
    else
        ZoConsolePrintf("Shot hit wall at frame %d: %.3f %.3f %.3f\n", g.frames + 1,
                        static_cast<double>(at.x), static_cast<double>(at.y),
                        static_cast<double>(at.z));
}

void GameLoopReportCreatureHit(const Creature *c, int damage, int health) {
    // A creature record with playerOwner set stands for the player, so the message gives no
    // creature id.
    if (c->playerOwner)
        ZoConsolePrintf("Player hit for %d at frame %d: health %d\n", damage,
                        GameLoopRun.frames + 1, health);
    else
        ZoConsolePrintf("Creature %d hit for %d at frame %d: health %d\n", c->id, damage,
                        GameLoopRun.frames + 1, health);
}

void GameLoopReportCreatureSpawn(const Creature *c) {
    ZoConsolePrintf(
        "Creature %d spawned at frame %d: %s at %.3f %.3f %.3f\n", c->id, GameLoopRun.frames + 1,
        c->def && c->def->Name ? c->def->Name : "", static_cast<double>(c->aiBody.position.x),
        static_cast<double>(c->aiBody.position.y), static_cast<double>(c->aiBody.position.z));
}

void GameLoopReportCreatureDeath(const Creature *c) {
    ZoConsolePrintf("Creature %d died at frame %d\n", c->id, GameLoopRun.frames + 1);
}

void GameLoopReportShootableDestroyed(const ShootableInstance *s) {
    ZoConsolePrintf("Shootable %s destroyed at frame %d: %.3f %.3f %.3f\n", s->name ? s->name : "",
                    GameLoopRun.frames + 1, static_cast<double>(s->placement.m[3][0]),
                    static_cast<double>(s->placement.m[3][1]),
                    static_cast<double>(s->placement.m[3][2]));
}

void GameLoopReportCollect(int category, int index) {
    static const char *const kNames[] = {"Cogrin", "Canister", "Health", "Kelo", "Pelzo", "Mask"};
    // The category is the index into kNames, 0 to 5; one outside the table prints nothing. A new
    // category needs its name at the matching place.
    if (category < 0 || category >= int(sizeof kNames / sizeof kNames[0]))
        return;
    ZoConsolePrintf("Collected %s %d at frame %d\n", kNames[category], index,
                    GameLoopRun.frames + 1);
}

void CalcNumFrames() {
    ZO_ERROR("Do Not use CalcNumFrames, use ZoFrameBegin,ZoFrameEnd");
    // Never returns: a caller is held here after the error message.
    for (;;) {
    }
}

void LoadTexAnimConfig(const char *fileName, uint32_t *poolTop, uint32_t poolEnd) {
    const int size = ZoFileSize(fileName);
    if (size <= 0) {
        ZO_DEBUGMSG("could not load texanim cfg file \"%s\"", fileName);
        return;
    }
    // The file and then its names, below the pool end; a file that leaves
    // no room for its names is refused as one that does not load.
    const uint32_t room = poolEnd - *poolTop;
    if (static_cast<uint32_t>(size) * 2 + 2 > room) {
        ZO_DEBUGMSG("could not load texanim cfg file \"%s\"", fileName);
        return;
    }
    // The text sits at the top end of the pool with the name list right below it, while the
    // scripts load upwards from poolTop. Both are scratch: poolTop is not moved past them, so
    // later loads may overwrite them.
    char *text = reinterpret_cast<char *>(static_cast<uintptr_t>(poolEnd - size - 1));
    char *names = text - size - 2;
    if (ZoFileLoadBuffer(fileName, text, size) != size) {
        ZO_DEBUGMSG("could not load texanim cfg file \"%s\"", fileName);
        return;
    }
    // Ends the text for the scans below, as the file brings no terminator of its own.
    text[size] = 0;
    char *out = names;
    int line = 1;
    for (char *p = text; *p;) {
        char *end = p;
        while (*end && *end != '\n')
            end++;
        char *w = p;
        while (w < end && (*w == ' ' || *w == '\t' || *w == '\r'))
            w++;
        char *we = w;
        // A name stops at the first blank or comma and the rest of its line is ignored: "fire.ats,
        // 2" gives "fire.ats".
        while (we < end && *we != ' ' && *we != '\t' && *we != '\r' && *we != ',')
            we++;
        // An empty line, or one that starts with a comma, ends the whole read before a script is
        // loaded. A newline at the very end of the file does no harm, as the loop stops at the
        // terminator.
        if (we == w) {
            ZO_ERROR("texanim cfg file - errm at %d!", line);
            return;
        }
        // Names are packed one after another, each ended by a zero, and an empty name ends the
        // list.
        std::memcpy(out, w, static_cast<size_t>(we - w));
        out += we - w;
        *out++ = 0;
        line++;
        p = *end ? end + 1 : end;
    }
    *out = 0;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*poolTop));
    // Scripts may fill the pool only up to the name list, which is still being read while they
    // load.
    uint8_t *limit = reinterpret_cast<uint8_t *>(names);
    // A script that fails is reported and the next one is tried.
    for (const char *n = names; *n; n += std::strlen(n) + 1)
        if (!ZoTexAnimScriptLoad(&cursor, limit, n))
            ZO_DEBUGMSG("Unable to load animated texture script \"%s\"", n);
    *poolTop = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cursor));
    // Starting values for the texture animations, which GameUpdate passes on each frame: the
    // paused state while play is frozen, else the running one. The early returns above leave them
    // as they were.
    GameSys.texAnimSwitches = 65535;
    GameSys.texAnimPaused = 65535;
    GameSys.texAnimRunning = 0;
    GameSys.mtlWordPaused = 0xFFFFFF;
    GameSys.mtlWordRunning = 0xFFFFFFFF;
    *poolTop = (*poolTop + 15) & ~15u;
}

// Loads what stays in memory for the whole run. The order matters, as each step takes its memory
// from the pool top that the step before it left.
void OnceOnlyInit() {
    GameSystem &g = GameSys;
    g.MemWatchBegin();
    Status("ATS");
    LoadTexAnimConfig(kTexAnimList, &BigBufferTop, BigBufferEnd);
    g.MemWatchEnd("ATS");
    Status("Debris");
    // The particle materials live on render plane 14.
    const int plane = ZoMtlSetCurrentRenderPlane(14);
    DebrisInit(&BigBufferTop, BigBufferEnd, "misc\\particle", 256, 128, 310);
    // The former plane is put back, so materials made later do not land on the particle plane.
    ZoMtlSetCurrentRenderPlane(plane);
    DebrisSetRefPoint(&ZoViewerPos);
    DebrisDistortionSetup();
    edgraSetup(&BigBufferTop, BigBufferEnd, 512, 32, 64);
    g.MemWatchEnd("Debris Stuff");
    Status("Editors");
    GameEditorsInit();
    edSetDataPaths("misc", "general", nullptr, "misc", "Level", nullptr);
    g.MemWatchEnd("Editors");
    PtlReset();
    // The general particle file may be missing; nothing is read then.
    if (ZoFileSize("misc\\general.ptl") > 0)
        PtlReadFile("misc\\general.ptl", PTL_LIST_GENERAL, nullptr);
    g.MemWatchEnd("General particles");
    g.MemWatchEnd("Other bits");
    g.MemWatchEnd("Creature Init");
    Status("CFG");
    const uint32_t start = ZoTimeGetMs();
    // Both readers take the same file name and pool, and condensedConfig picks the one that fits
    // the file's form.
    if (g.condensedConfig)
        ReadConfigCondensed(&BigBufferTop, BigBufferEnd, g.configFileName);
    else
        ReadConfig(&BigBufferTop, BigBufferEnd, g.configFileName);
    ZO_DEBUGMSG("Read CFG took %d", static_cast<int>(ZoTimeGetMs() - start));
    g.MemWatchEnd("ReadCFG");
    Status("Once Only");
    g.CreatePermanentThings(&BigBufferTop, BigBufferEnd);
    g.MemWatchEnd("Once Only");
    // Pool memory taken before this line stays for the run. Whatever is taken from the pool after
    // it is handed to the next level when LoadLevelBackground resets the top, so permanent data
    // must be allocated above.
    GameLoopRun.poolMark = PoolTop();
    Status("Done");
    g.OnceInitThings();
    g.onceDone = 1;
}

namespace {
// The designers' objects and splines of the level, then the wind and
// swaying objects cleared for the grass that the effects manager builds.
void LoadLevelEditorData(LevelRecord *level, uint32_t *end) {
    if (level) {
        TheEdLevel.scene = level->scene;
        char name[EDLEVEL_NAME];
        const int n = std::snprintf(name, sizeof name, "%s/%s.led", level->path ? level->path : "",
                                    level->name ? level->name : "");
        // snprintf returns the full length even when it had to cut the name; a cut name could open
        // the wrong file, so it is not used.
        if (n > 0 && n < int(sizeof name))
            EdLevelReadData(&TheEdLevel, name, &BigBufferTop, end);
        else
            ZO_DEBUGMSG("Level editor file name too long for %s", level->name ? level->name : "");
    }
    ZoWindClearAll();
    ZoObjectClearAll();
}
} // namespace

void LoadLevelBackground(BackgroundRequest *) {
    GameSystem &g = GameSys;
    // Music stops and the loading state is set for as long as the pool is rebuilt; it is cleared
    // once the level's things have finished loading.
    if (TheSoundManager) {
        Audio_StopMusic();
        TheSoundManager->SetLoading(1);
    }
    // The first load also does the permanent set-up, which has to come before the pool is reset,
    // since it sets the mark used below.
    if (!GameLoopRun.onceOnlyDone) {
        GameLoopRun.onceOnlyDone = 1;
        OnceOnlyInit();
    }
    DataPoolMark();
    // The interface's free blocks past the mark (windows cloned during the
    // last level) lie in memory the new level takes over.
    if (GuiMaker.maker)
        GuiMaker.maker->ForgetBlocksFrom(GameLoopRun.poolMark);
    // Drops the whole of the last level in one step; nothing in it is freed piece by piece, so no
    // pointer into that memory may be used after this.
    BigBufferTop = GameLoopRun.poolMark;
    // Also overwrites what the last level left, so old data cannot be mistaken for new.
    FillFreePool(kFreePoolFill);
    Status("Level");
    LevelWorld = LoadLevelWorld(g.targetLevel, &BigBufferTop, BigBufferEnd);
    Status("Level Pre Load");
    // A local copy of the pool's end, passed by address: loaders can take memory from the top
    // downwards and BigBufferEnd still starts whole for the next level.
    uint32_t end = BigBufferEnd;
    g.LoadThings(LevelWorld, &BigBufferTop, &end);
    LoadLevelEditorData(LevelWorld, &end);
    g.MemWatchEnd("Level Editor Load");
    Status("Add Level Only");
    g.AddLevelThings(&BigBufferTop, BigBufferEnd);
    g.PostLoadThings(LevelWorld, &BigBufferTop, &end);
    // The memory figures are kept per level, so the index is checked against the list before they
    // are stored.
    if (LevelList *list = g.levelList; list && g.targetLevel >= 0 && g.targetLevel < list->count) {
        list->memUsed[g.targetLevel] = static_cast<int32_t>(PoolTop() - BigBufferStart);
        list->dataPoolUsed[g.targetLevel] = DataPoolGetUsed();
    }
    if (TheSoundManager)
        TheSoundManager->SetLoading(0);
    Status("Done");
    // Counted only after the whole load is done; GameLoopHost prints the total.
    GameLoopRun.levelsLoaded++;
}

namespace {
// A movie plays in the free pool above the pool mark: a word holding the
// mark is handed over, and the mark is left as it was.
void PlayMovie(const char *slotName, int skippable) {
    // Stored before playback starts, because MovieSkipCheck reads it while the movie runs.
    GameLoopRun.movieSkippable = skippable;
    char name[80];
    std::snprintf(name, sizeof name, "%s.pss", slotName);
    uint32_t mark = GameLoopRun.poolMark;
    ZoFmvPlayV(ZOFMV_PLAYTOK_FILENAME, name, ZOFMV_PLAYTOK_AUDIO, ZOFMV_PLAYTOK_BUFFER, &mark,
               BigBufferEnd, ZOFMV_PLAYTOK_MODE, 1, ZOFMV_PLAYTOK_ABORTFN, MovieSkipCheck,
               ZOFMV_PLAYTOK_END);
}
} // namespace

void PlayLevelMovie(int kind) {
    // Movies use the free pool above the mark as their buffer, so none can play before the first
    // load has set it. The intro of the very first cycle is therefore passed over.
    if (!GameSys.genFlags[GF_FMV] || !GameLoopRun.poolMark)
        return;
    // Each filled slot of the wanted kind plays, in the order of the table.
    for (const MovieSlot &m : GameSys.movies)
        if (m.name[0] && m.kind == kind)
            PlayMovie(m.name, m.skippable);
}

namespace {
// A host run writes the screen of the listed movie pictures as they show,
// as "movie<N>.bmp" on host0:, from the skip check that runs once a picture.
void MovieShotStep() {
    GameLoopState &g = GameLoopRun;
    const int32_t *at = g.moviePictures;
    if (!at)
        return;
    // Looks for the end mark among the entries already used before reading the next one, so the
    // list is not read past its end once all its pictures are done.
    for (int i = 0; i < g.movieShot; i++)
        if (at[i] < 0)
            return;
    const int32_t want = at[g.movieShot];
    // Only the next entry is waited for, so the picture numbers must be in rising order. The test
    // is for at least that many pictures, so a number stepped over between two checks is still
    // taken.
    if (want < 0 || ZoFmvPicturesShown() < want)
        return;
    // The movie's pictures are drawn from the vertical blank: held off, and
    // its last frame finished, while the screen is read back.
    ZoVBlankLock();
    // Waits until both transfers have drained, so the screen holds the finished picture.
    while (ZoDmaVif1Busy() || ZoDmaGifBusy()) {
    }
    ZoVideoScreenshot("host0:movie", 0, want, 1.0f, 1.0f);
    ZoVBlankUnlock();
    ZoConsolePrintf("Movie picture %d shown\n", want);
    g.movieShot++;
}
} // namespace

int MovieSkipCheck() {
    // Comes before the skippable test, so pictures are also captured from a movie that cannot be
    // skipped.
    MovieShotStep();
    // Both pads are read even when skipping is off, which keeps their pressed bits up to date
    // during the movie.
    for (int port = 0; port < 2; port++)
        if (ZoPad *p = Pad(port))
            ZoPadUpdate(p);
    if (!GameLoopRun.movieSkippable)
        return 0;
    // The status word is the flags byte after the edge words: its bit 2 says
    // this update read the controller.
    for (ZoPad *p : {Pad(0), Pad(1)})
        if (p && (p->flags & ZOPAD_VALID) && (p->pressed & (ZOPAD_START | ZOPAD_CROSS)))
            return 1;
    return 0;
}

void GameReadPads() {
    GameSystem &g = GameSys;
    // Time is added first and thrown away below if there was input, so the total is the time since
    // the last input.
    g.inactivityTime += FrameTiming.dt;
    ZoPad *p0 = Pad(0), *p1 = Pad(1);
    if (p1)
        ZoPadUpdate(p1);
    // The hold setting freezes the first pad's record at its last state, unless the override is on
    // as well.
    if (p0 && !(DebugSettings.pad0Hold && !DebugSettings.pad0Override))
        ZoPadUpdate(p0);
    // A stick counts as at rest from 64 to 192, a wide band around its middle at 128, so slight
    // drift does not count as input.
    auto centred = [](int v) { return v >= 64 && v <= 192; };
    // Without a first pad, or during loading, this is false and the inactivity time stays at 0.
    const bool idle = p0 && !p0->pressed && !g.loading && centred(p0->leftX) &&
                      centred(p0->leftY) && centred(p0->rightX) && centred(p0->rightY);
    if (!idle)
        g.inactivityTime = 0;
    GameControls &c = GameLoopRun.controls;
    // The editor uses the same pad, so the game gets empty controls while it is open.
    if (EditorActive)
        std::memset(&c, 0, sizeof c);
    else
        g.ReadControls(&c, GamePadRecords);
    // Start has two uses: with Select held in a debug run it opens the editor and hides the
    // interface; otherwise it pauses the game and opens the pause menu. The second needs
    // levelMayPause and a game that is not already paused.
    if (p0 && (p0->pressed & ZOPAD_START) && !g.loading && g.genFlags[GF_ATTRACT_STATE] == 0) {
        if (DebugSettings.debug && (p0->buttons & ZOPAD_SELECT) && !g.genFlags[GF_Demo]) {
            EditorActive = 1;
            if (Gui())
                Gui()->m_flags &= ~GUIF_VISIBLE;
        } else if (!EditorActive && !g.IsPaused() && g.levelMayPause && Gui()) {
            g.RequestPause(1);
            Gui()->SetWindowState("PauseMenu", 1);
        }
    }
    // Set again on each frame while L2 is held; GameUpdate pauses the game and hides the interface
    // as long as the count is not zero.
    if (Startup.screenshots && !EditorActive && p0 && (p0->buttons & ZOPAD_L2))
        Screenshots.countdown = 3;
}

void GameUpdate() {
    // The things offer their blobs afresh every frame.
    if (TheRadarManager)
        TheRadarManager->ClearBlobs();
    GameSystem &g = GameSys;
    g.UpdateTimers();
    // Restarts the level from what is already in memory, without a new load. It comes before the
    // pads are read, so this frame's input goes to the restarted level.
    if (g.softReset) {
        ZO_DEBUGMSG("Soft Reset");
        ZoPadRecordSetFrame(0);
        g.StartLevel();
        g.softReset = 0;
    }
    GameReadPads();
    // Tested once a frame and only after the fact: it reports that the pool has run over but does
    // not undo the writes.
    if (PoolTop() >= BigBufferEnd)
        ZO_ERROR("Exceeded bigbuffer end!");
    if (Gui())
        Gui()->Update(FrameTiming.dt);
    if (EditorActive) {
        ZoPad *p0 = GamePadRecords[0];
        // A result of 1 means the editor was left. The buttons are cleared so that the press that
        // closed it is not also taken as a game command later in this frame.
        if (edmanUpdate(p0, FrameTiming.dt) == 1) {
            EditorActive = 0;
            if (p0)
                p0->buttons = p0->pressed = 0;
            if (Gui())
                Gui()->m_flags |= GUIF_VISIBLE;
        }
    }
    if (Gui()) {
        // A pending screenshot holds the game still and takes the interface out of the picture;
        // the flag is set again once the count is back at zero.
        if (Screenshots.countdown) {
            g.RequestPause(1);
            Gui()->m_flags &= ~GUIF_VISIBLE;
        } else {
            Gui()->m_flags |= GUIF_VISIBLE;
        }
    } else if (Screenshots.countdown) {
        // Without an interface there is nothing to hide, but the game must still hold still for
        // the picture.
        g.RequestPause(1);
    }
    // The level scene's animated instances, at the video standard's speed.
    if (LevelWorld && LevelWorld->scene)
        ZoGScnUpdateInstances(LevelWorld->scene, FrameTiming.speedScale);
    // Read once, so the things and the texture animations agree on whether this frame is frozen.
    const int frozen = g.IsPaused() || EditorActive;
    g.Update(&GameLoopRun.controls, GamePadRecords, frozen);
    // The texture animations' switch bits and the state of running or frozen play.
    ZoTexAnimSetTriggers(g.texAnimSwitches);
    ZoTexAnimSetGlobalState(frozen ? g.texAnimPaused : g.texAnimRunning);
    // Grass and swaying objects are updated around the player's position, so they stand still
    // while there is no player.
    if (thePlayer) {
        const VuVec p = thePlayer->Position();
        const ZoVec at{p.x, p.y, p.z};
        ZoWindUpdate(&at);
        ZoObjectUpdate(&at);
    }
    // Comes after the interface, the screenshot step and the things have run, so one call covers
    // the pause requests they made this frame.
    g.ApplyPause();
}

void DrawView(const ViewRecord *view) {
    GameSystem &g = GameSys;
    LevelApplyLights();
    if ((view->flags & VIEW_WORLD) && LevelWorld && LevelWorld->scene && !VFX_IsLevelHidden()) {
        if (!g.halted && g.cameraShake > 0) {
            // The shake is applied to a copy of the current camera, so the camera thing's own
            // matrix does not drift from frame to frame.
            ZoCamera shaken;
            ZoCameraGetCurrentCopy(&shaken);
            VuMtx &m = shaken.mtx;
            // Each axis turns by a random amount between -s and s. A shake of 0.5 gives s = 182,
            // about one degree with 65536 units to a turn.
            const float s = g.cameraShake * kShakeAngle;
            ZoMtxPreRotateX(&m, static_cast<ZoAngle>((2 * ZoRandFloat() - 1) * s));
            ZoMtxPreRotateY(&m, static_cast<ZoAngle>((2 * ZoRandFloat() - 1) * s));
            ZoMtxPreRotateZ(&m, static_cast<ZoAngle>((2 * ZoRandFloat() - 1) * s));
            ZoCameraSet(&shaken);
        }
        // The sky is optional; a level without one is drawn by the plain scene call.
        if (LevelWorld->skyScene)
            ZoGScnDrawWithSky(LevelWorld->scene, LevelWorld->skyScene, LevelWorld->mtlSortTable);
        else
            ZoGScnDraw(LevelWorld->scene);
        ZoWindDraw(); // grass after the scene and sky
        ZoObjectDraw();
    }
    if (view->flags & VIEW_WORLD)
        g.RenderFxThings();
    if (view->flags & VIEW_3D)
        DebugDrawFlush();
    g.RenderThings(view);
    if (view->flags & VIEW_3D)
        VFX_UpdateAttachments(0.0f);
    g.RenderLateThings(view);
    // The editor's placed instances show whether or not editing is on.
    if (view->flags & VIEW_3D)
        EdSubSystemRenderAll(&TheEdSubSystems);
    if (view->flags & VIEW_3D)
        DebrisUpdate(g.IsPaused() || EditorActive);
}

// The debris lists of the view: before the fog (list 1), then after it
// (list 0). Their batches go into the view's scene, which renders them; the
// fog values are set after the scene has ended.
void DrawViewDebris() {
    DebrisDrawList(0, 1);
    DebrisDrawList(0, 0);
}

// After the view's scene: the glass pass (the fog is the post-scene step's).
void DrawWorldEffects() {
    DebrisDrawLate();
}

void GameBlendFog(const RtlFogZone *target, float frameTime) {
    GameLoopState &g = GameLoopRun;
    static const RtlFogZone none{};
    if (target != g.fogTarget) {
        // A new target restarts the fade from the fog as it stands now, not from the former
        // target, so a change in the middle of a fade does not jump. Zones are compared by
        // address.
        g.fogTarget = target;
        g.fogFrom = g.fog;
        g.fogFactor = 0;
    }
    // No zone means a fade to an all-zero record.
    const RtlFogZone &to = target ? *target : none;
    // The last step blends at exactly 1, so the fade ends on the target.
    if (g.fogFactor <= 1.0f) {
        const float f = g.fogFactor;
        auto mix = [f](float a, float b) { return a * (1.0f - f) + b * f; };
        uint32_t colour = 0;
        // Each byte of the colour is mixed by itself, as blending the whole word would carry from
        // one channel into the next.
        for (int shift = 0; shift < 32; shift += 8)
            colour |= uint32_t(int(mix(float((g.fogFrom.colour >> shift) & 0xFFu),
                                       float((to.colour >> shift) & 0xFFu))))
                      << shift;
        g.fog.colour = colour;
        g.fog.start = mix(g.fogFrom.start, to.start);
        g.fog.end = mix(g.fogFrom.end, to.end);
        g.fog.density = mix(g.fogFrom.density, to.density);
        // With a frame time of 0.4 the blend runs at 0, 0.4, 0.8 and 1. The value 2 then marks the
        // fade as finished, so the mixing is skipped until the target changes.
        g.fogFactor = f < 1.0f ? std::min(f + frameTime, 1.0f) : 2.0f;
    }
    // Set on each call, also after the fade has ended.
    ZoRtFxSetFog(g.fog.start, g.fog.end, g.fog.colour, 0, 0);
}

void GameUpdateFog() {
    const ZoCamera *camera = ZoCameraGetCurrent();
    // Before a level world exists there is no light set, and the zone lookup is given null.
    const RtlLightSet *set = TheLevelWorld ? TheLevelWorld->GetLightSet() : nullptr;
    // While editing, the fog editor chooses the zone shown.
    const RtlFogZone *zone = edmanIsActive() ? rtlEditorFogZone()
                             : camera        ? rtlGetFogZone(set, camera->mtx.m[3])
                                             : nullptr;
    GameBlendFog(zone, FrameTiming.dt);
}

void DrawPostScene(int firstView) {
    GameSystem &g = GameSys;
    // The fade moves once a frame; every view gets the fog as it stands.
    if (firstView)
        GameUpdateFog();
    const RtlFogZone &fog = GameLoopRun.fog;
    // Set again for each view, since only the first one goes through GameUpdateFog.
    ZoRtFxSetFog(fog.start, fog.end, fog.colour, 0, 0);
    const ZoCamera *camera = ZoCameraGetCurrent();
    // The fourth row of the camera matrix is its position; it stays null when no camera is set,
    // and DrawBurnout passes that null on.
    const ZoVec *at = camera ? reinterpret_cast<const ZoVec *>(camera->mtx.m[3]) : nullptr;
    ZoRndrFrameEffects(g.IsPaused(), at);
    // This flag drops only the glow: the fog and the frame effects above have already been done.
    if (g.genFlags && g.genFlags[GF_NoPostFX])
        return;
    DrawBurnout(at);
}

// The level's burnset gives the glow for the camera's position; without one
// the game system's default glow, only while it is on with some intensity.
void DrawBurnout(const ZoVec *at) {
    GameSystem &g = GameSys;
    float threshold = 0, intensity = 0, flare = 0;
    Burnset *set = TheLevelManager ? TheLevelManager->burnouts : nullptr;
    if (set && set->loaded) {
        rtlBurnoutUpdate(set, &threshold, &intensity, &flare, at ? &at->x : nullptr,
                         FrameTiming.dt);
    } else if (g.burnoutOn && g.burnoutIntensity > 0) {
        threshold = g.burnoutThreshold;
        // The default intensity is doubled here; the values from a burnset are used as they come.
        intensity = 2.0f * g.burnoutIntensity;
        flare = g.burnoutThird;
    } else {
        // Leaves before a scene is begun, so there is none to end.
        return;
    }
    ZoRndrSetFieldStep(8);
    ZoRndrBeginScene(-1, -2, 1);
    ZoRtFxBurnoutPass(g.IsPaused(), threshold, intensity, flare);
    ZoRndrEndScene();
}

void DrawOverlay() {
    GameSystem &g = GameSys;
    ZoRndrBeginScene(-1, -2, 1);
    // The day and night tint and the screen tint are drawn before the interface, so they colour
    // the view but not the windows.
    if (LevelManager *m = TheLevelManager) {
        m->UpdateDayNight(&m->fades);
        m->DrawTintOverlay(&m->fades);
    }
    if (g.screenTintOn)
        ZoRndr2DRect(0, 0, 10240, 3840, g.screenTint, nullptr);
    if (Gui()) {
        // The flag only stops the interface from being made visible again here; Draw is still
        // called and goes by the visible bit as it stands.
        if (!g.genFlags[GF_NoGui])
            Gui()->m_flags |= GUIF_VISIBLE;
        Gui()->Draw();
        g.DebugDisplayThings();
    }
    ZoRainUpdate(EditorActive);
    // Drawn after the interface, so the editor's display lies over it.
    if (EditorActive)
        edmanDraw(0, 0);
    if (Screenshots.timeBarMode != 0 && DebugSettings.page == 0)
        ZoTimeBarDraw(Screenshots.timeBarMode >= 2 ? ThingRegistry.timeBarSet : 0);
    ZoRndrEndScene();
}

// The default view's camera this frame: the debug camera while it is on,
// else the cut-scene's while a cut-scene drives the view, else the game
// camera.
Thing *GameViewCamera() {
    if (DebugSettings.cameraActive && TheDebugCamera)
        return TheDebugCamera;
    if (TheCutSceneManager && TheCutSceneManager->DrivesView())
        return TheCutSceneManager->CameraThing();
    return MainGameCamera;
}

void GameFrame() {
    GameSystem &g = GameSys;
    // CurrentCamera is still the one set at the end of the last frame. Portals are switched off
    // for the debug camera and the editor, whose view is not the game camera's.
    ZoPortalSetEnable(!EditorActive && CurrentCamera == MainGameCamera);
    ZoFrameBegin();
    // With no fog alpha the rain level is left as it was.
    if (g.fogAlpha > 0.0f)
        ZoRainSetLevel(g.rainOn ? g.rainAmount : 0.0f);
    // The update is complete before the view list is started, so each view of the frame shows the
    // same state.
    GameUpdate();
    ViewListBegin(GameViewCamera());
    int firstView = 1;
    while (ViewRecord *view = ViewListNext()) {
        // Set before the view is drawn, so code that asks for the current camera gets the one of
        // this view.
        CurrentCamera = view->camera;
        ZoRndrBeginScene(-1, -2, 1);
        CameraThing *camera = static_cast<CameraThing *>(view->camera);
        if (camera)
            camera->ApplyView(EditorActive);
        if ((view->flags & VIEW_SECOND_PASS) && camera)
            camera->ApplyView(EditorActive);
        // Read after ApplyView, as the effects need the matrix that was really applied for this
        // view.
        const ZoCamera *applied = ZoCameraGetCurrent();
        if ((view->flags & VIEW_3D) && camera && applied)
            ZoRtFxSetViewMatrix(&applied->mtx);
        LevelApplyLights();
        if (view->flags & VIEW_CLEAR)
            ZoRndrClear(kClearMask, g.clearColour, 1.0f);
        LevelApplyLights();
        DrawView(view);
        LevelApplyLights();
        ZoRndrDebugLinesFlush();
        DrawViewDebris();
        if (view->flags & VIEW_3D)
            ZoRtFxOverlayPass(g.IsPaused());
        ZoRndrEndScene();
        DrawWorldEffects();
        // Comes after the scene has ended and works on the finished picture. firstView lets the
        // fog fade advance on the first view only; otherwise it would run faster with more views.
        DrawPostScene(firstView);
        firstView = 0;
        if (!g.genFlags[GF_NoAmaGlow]) {
            // These things get a scene of their own after the post effects, so the glow pass does
            // not touch them.
            ZoRndrBeginScene(-1, -2, 1);
            LevelApplyLights();
            g.RenderOverlayThings(view);
            ZoRndrEndScene();
        }
    }
    // Once the views are done the camera goes back to the debug or game camera, leaving out a
    // cut-scene's, both for the overlay and for the portal test at the start of the next frame.
    Thing *main = DebugSettings.cameraActive && TheDebugCamera
                      ? static_cast<Thing *>(TheDebugCamera)
                      : static_cast<Thing *>(MainGameCamera);
    CurrentCamera = main;
    if (main)
        static_cast<CameraThing *>(main)->ApplyView(EditorActive);
    DrawOverlay();
    ZoTimeBarSlotStop(0, 2);
    ZoVideoSetSwapMode(4);
    ZoTimeBarSlotFlip(0, 2);
    ZoTimeBarSlotStart(0, 2, "Frame");
    FrameDumpStep();
    ScreenshotStep();
    // Ends and counts the frame last; reaching the frame limit here sets quit, which LevelLoop
    // tests next.
    EndFrame();
}

void LevelLoop() {
    GameSystem &g = GameSys;
    g.quit = 0;
    // Puts quit back for a run that has already used up its frames, so no further frame is drawn.
    if (GameLoopRun.stopping)
        g.quit = 1;
    while (!g.quit)
        GameFrame();
    // The pause and the open windows belong to the level that has ended and must not carry over
    // into what comes next.
    g.RequestPause(0);
    if (Gui())
        Gui()->DeactivateAllExceptNow(nullptr);
    // Blank frames that replace the level's last picture. They skip EndFrame, so they add to the
    // virtual time but not to the frame count, and neither captures nor the frame hook run for
    // them.
    for (int i = 0; i < kBlankFrames; i++) {
        ZoFrameBegin();
        ZoRndrBeginScene(-1, -2, 1);
        ZoRndrClear(kClearMask, kBlankColour, 1.0f);
        ZoRndrEndScene();
        FrameTiming.dt = ZoFrameEnd();
        UpdateFrameTime();
        GameLoopRun.virtualTime += FrameTiming.dt;
    }
}

void PlayLevelCycle() {
    GameSystem &g = GameSys;
    g.levelWon = 0;
    // Settles the target level first, as both the choice of movies and the load go by it.
    KeepTargetLevelOnTheList();
    PrepareLevelMovies();
    PlayLevelMovie(MOVIE_INTRO);
    // A host run that has counted its frames ends here, before loading again.
    if (GameLoopRun.stopping)
        return;
    g.RequestPause(0);
    // GameReadPads opens the pause menu only while this is set.
    g.levelMayPause = 1;
    GameGui.dialog.open = 0;
    // The load runs on the background thread behind this call, so StartLevel may only come after
    // it.
    ShowLoadingScreen(LoadLevelBackground, 0);
    g.StartLevel();
    LevelLoop();
    // Things are unloaded while LevelWorld and its scenes still exist; the scene handles are
    // released only afterwards.
    g.UnloadThings(LevelWorld, 0);
    g.RemoveLevelThings();
    if (LevelWorld) {
        ReleaseSceneHandle(&LevelWorld->scene);
        ReleaseSceneHandle(&LevelWorld->skyScene);
    }
    // Cleared so that GameUpdate and DrawView, which test it, do not reach for the released
    // scenes.
    LevelWorld = nullptr;
    NewTerrainSetCurrent(nullptr);
    Screenshots.levelEnded = 1;
    GameLoopRun.firstLoad = 1;
    // A demo shows its splash window in place of the won or lost movie; the general outro below is
    // tried in both cases.
    if (g.genFlags[GF_Demo]) {
        if (Gui())
            Gui()->SetWindowState("DemoSplash", 1);
    } else {
        PlayLevelMovie(g.levelWon ? MOVIE_OUTRO_WON : MOVIE_OUTRO_LOST);
    }
    PlayLevelMovie(MOVIE_OUTRO);
}

namespace {

void StartInterface() {
    GameSystem &g = GameSys;
    // The names are filled in only when none was set earlier, so a chosen file is kept.
    if (!g.configFileName)
        g.configFileName = "Tarnevox.cfg";
    if (!g.levelsAvailName)
        g.levelsAvailName = "default";
    g.clearColour = kBlankColour;
    // An empty name means no language screen. The emergency script replaces either choice, even
    // when the language is already known.
    const char *language = g.languageChosen ? "" : kLanguageScript;
    if (g.emergency)
        language = kEmergencyScript;
    // The interface takes its memory from the big buffer and reads the
    // game's editor flag, language and first pad.
    g_bigBufferPool = {&BigBufferTop, BigBufferEnd, 0, BigBufferEnd - BigBufferTop};
    // The interface gets the addresses, so it sees later changes of the editor flag and the
    // language without being told.
    GuiMaker.editorActive = &EditorActive;
    GuiMaker.language = &Startup.language;
    GuiMaker.pads = GamePadRecords;
    GUIMaker::Create(2);
    GUIMaker *gui = g_guiMaker;
    RegisterGameGuiActions(gui);
    RegisterGameGuiQueries(gui);
    g.MemWatchEnd("GUIMaker");
    if (gui) {
        gui->m_guiMode = g.guiScriptMode;
        if ((language[0] && !g.languageChosen) || g.emergency) {
            // The language or emergency screen is only needed for a moment. Its data set is
            // loaded, run and cleared, and then the pool top is put back, so the global script
            // loads over the same memory. The data set must be cleared before its memory is given
            // up.
            const uint32_t saved = BigBufferTop;
            gui->ClearAll();
            uint32_t end = BigBufferEnd;
            gui->LoadDataset(0, &BigBufferTop, &end, language);
            RunSplashScreen();
            gui->ClearDataset(0);
            BigBufferTop = saved;
        }
        gui->ClearAll();
        ZO_DEBUGMSG("Loading status: Gui Data");
        // A fresh copy of the pool's end, as the load before may have moved its own.
        uint32_t end = BigBufferEnd;
        gui->LoadDataset(0, &BigBufferTop, &end, kGlobalScript);
        g.MemWatchEnd("GuiScript");
        // Comes after the global script is loaded, since the icons are looked up in its data.
        CacheHudIcons();
        gui->SetWindowState("Splash", 1);
    }
    // Started before the first level cycle, whose loading screen hands its work to the background
    // thread.
    bgProcStart();
    if (g.genFlags[GF_Demo] && g.genFlags[GF_FMV]) {
        // A temporary mark, as PlayMovie hands the pool above it to the player. It goes back to 0
        // afterwards, so PlayLevelMovie stays off until OnceOnlyInit sets the real one.
        GameLoopRun.poolMark = PoolTop();
        const char *movies[2] = {Startup.pal ? "movies/publisher_PAL" : "movies/publisher_NTSC",
                                 Startup.pal ? "movies/studio_full_PAL"
                                             : "movies/studio_full_NTSC"};
        for (const char *m : movies)
            PlayMovie(m, 1);
        FillFreePool(0);
        GameLoopRun.poolMark = 0;
    }
    FillFreePool(kFreePoolFill);
}

} // namespace

void GameLoop() {
    StartInterface();
    // Never returns: a finished level leads straight into the next cycle.
    for (;;)
        PlayLevelCycle();
}

int GameLoopHost() {
    StartInterface();
    while (!GameLoopRun.stopping)
        PlayLevelCycle();
    // The level cycle plays a level's movies once the first load has set the
    // pool mark, so the start level's intro comes with the next cycle: the
    // run goes on to it and ends before that cycle loads the level.
    GameLoopRun.movieShot = 0;
    // With stopping set, this cycle returns right after the intro movie. movieShot was put back to
    // 0 above, so the wanted pictures are counted from the start of the list for this movie.
    PlayLevelCycle();
    ZoConsolePrintf("Run done: %d frames, %d levels loaded, %.3f s of virtual time\n",
                    GameLoopRun.frames, GameLoopRun.levelsLoaded,
                    static_cast<double>(GameLoopRun.virtualTime));
    return 0;
}
