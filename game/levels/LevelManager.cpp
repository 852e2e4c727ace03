// The level manager: the level's lights and burnouts, shadows, and the order
// in which the level's features are set up, reset, updated and drawn.
#include "LevelManager.h"
#include "game/player/PickupManager.h"
#include "sunflare.h"
#include <cstdio>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "gameapi/rtl/rtl.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "zoqfnt.h"
#include "game/framework/lev.h"
#include "levelmgr_local.h"
#include "game/framework/spline.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomemblk.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial.h"
#include "zospline.h"
#include "zoapi.h"
#include "zotrig.h"

// Runs a level's features through one object: the constructor claims the objective pool and calls
// Setup, which builds the features from the level pool and ends in ResetPart. PostLoad then
// applies the level record's weather and burnout values, sets up the remaining areas and ends in
// Reset. Update, PreUpdate and Render pass each frame on to the features in a fixed order. The
// set-ups share one pool through poolTop, which moves up as memory is taken, while LevelMgr holds
// state that outlives a single manager.
LevelManager *TheLevelManager;
LevelManagerState LevelMgr;

// Overwrites the whole state, so the editor and run-report callbacks become null and must be
// installed again, and the spline dump is due once more. The objective pool pointer is only
// dropped, not freed.
void LevelManagerReset() {
    LevelMgr = LevelManagerState{};
    LevelQuit = {-1};
}

namespace {
constexpr int GF_NO_SHADOWS = 79, GF_DRAW_EDGE_COLLISION = 34;
// Works out to 6.25; SetupShadows writes it negated into y, giving the direction (-2, -6.25, -5).
constexpr float SHADOW_HEIGHT = 25.0f / 4.0f;
const VuVec ShadowTemplate = {-2.0f, 0.0f, -5.0f, 1.0f};

// The specials that the first water level hides on every reset.
const char *const WaterFlowers[] = {
    "Shoot2Tessiv_flowerHead1_2",  "Shoot2Tessiv_flowerHead2_2",  "Shoot2Tessiv_flowerHead3_2",
    "Shoot2Tessiv_flowerStalk1_3", "Shoot2Tessiv_flowerStalk2_2", "Shoot2Tessiv_flowerStalk3_2",
    "Shoot2Tessiv_flowerHead1_1",  "Shoot2Tessiv_flowerHead2_1",  "Shoot2Tessiv_flowerHead3_1",
    "Shoot2Tessiv_flowerStalk1_2", "Shoot2Tessiv_flowerStalk2_1", "Shoot2Tessiv_flowerStalk3_1",
};

// Gives empty text in place of null, because the result goes straight into a "%s" format.
const char *LevelPathText() {
    return LevelWorld && LevelWorld->path ? LevelWorld->path : "";
}
const char *SceneNameText() {
    return LevelWorld && LevelWorld->sceneName ? LevelWorld->sceneName : "";
}
bool NoAmbientSound() {
    return GenFlags[GF_NoAmbSfx] != 0;
}

// A plain function for the Pickups hook. It looks up the manager at call time, so it answers 0
// when none exists.
int PickupsInAutoPickupArea(const VuVec &position) {
    return TheLevelManager ? TheLevelManager->InAutoPickupArea(position) : 0;
}

// The level list's unlock position of the level loaded last; -1 none.
int PickupsUnlockPosition() {
    // The index is checked against both ends before unlockBonus is read.
    const LevelList *list = Levels.list;
    if (!list || list->current < 0 || list->current >= LEVELLIST_MAX)
        return -1;
    return list->unlockBonus[list->current];
}

} // namespace

LevelManager::LevelManager(PoolRecord *poolTop, uint32_t poolEnd)
    : SoleThing(this, QF_LEVELMANAGER) {
    objectives = {};
    Pickups.hooks.inAutoPickupArea = PickupsInAutoPickupArea;
    Pickups.hooks.unlockPosition = PickupsUnlockPosition;
    uint32_t size = ZoMemBlkSize(sizeof(ObjectiveNode), LEVELMGR_OBJECTIVES, 15);
    // Pool addresses are 32-bit numbers, rounded up here to a multiple of 16: 0x1001 becomes
    // 0x1010, and 0x1010 stays. A null poolTop gives 0 and takes the error branch below.
    uint32_t top = poolTop ? (*poolTop + 15) & ~15u : 0;
    if (!poolTop || top + size > poolEnd) {
        ZoErrorProlog("BlockAllocator",
                      __LINE__)("BLKINIT : buffer to small to create memory pool");
        // If the error call returns, construction ends here with no Setup run and poolTop unmoved.
        return;
    }
    ZoDebugMsgProlog("BlockAllocator", __LINE__)("BLKINIT : allocated %dk", int(size / 1024));
    ZoMemBlk *pool = ZoMemBlkInit(sizeof(ObjectiveNode), LEVELMGR_OBJECTIVES, 15,
                                  reinterpret_cast<void *>(uintptr_t(top)));
    // Only the registered manager publishes its pool; the destructor makes the same test before
    // clearing the pointer.
    if (TheLevelManager == this)
        LevelMgr.objectivePool = pool;
    *poolTop = top + size;
    maskGreenCount = 0;
    oscAngle = 0;
    sin2 = 0;
    // Must come last: Setup allocates from poolTop, which by now lies past the objective block.
    Setup(0, poolTop, poolEnd);
}

LevelManager::~LevelManager() {
    rtlClearDynamicLights();
    ReleaseConstructionEffects();
    ForgetDefaultShootable();
    // Forgets the pointer without freeing anything, since the block lies in the level pool.
    if (LevelMgr.objectivePool && TheLevelManager == this)
        LevelMgr.objectivePool = nullptr;
    GameSys.screenTintOn = 0;
    GameSys.burnoutIntensity = 0;
}

// A nonzero resetOnly skips all building and goes straight to ResetPart, leaving the pool
// untouched.
void LevelManager::Setup(int resetOnly, PoolRecord *poolTop, uint32_t poolEnd) {
    if (!resetOnly) {
        ClearObjectives();
        shadowsOn = 0;
        SetupShadows();
        SetupLightFades(&fades, poolTop, poolEnd);
        if (!NoAmbientSound())
            AmbientAreasInit(&ambient, poolTop, poolEnd);
        SetupConstructionCutScenes(poolTop, poolEnd);
        SetupShootables(poolTop, poolEnd); // orders the constructions first
        SetupTemplateConstructions(poolTop, poolEnd);
        SetupBossVortices(poolTop, poolEnd);
        SetupAutoPickupAreas(poolTop, poolEnd);
        SetupLevelComplete(poolTop, poolEnd);
        SetupContextCameras(poolTop, poolEnd);
        SetupCheckpoints(poolTop, poolEnd);
        SetupNoRespawnAreas(poolTop, poolEnd);
        SetupLevelProgress(poolTop, poolEnd);
        SetupCutSceneAreas(poolTop, poolEnd);
        SetupCameraPoints(poolTop, poolEnd);
        SetupGlints(poolTop, poolEnd);
        // A fresh level scene: its sun glow and glint paths are looked up anew
        // (not on a reset, whose scene already holds the prepared paths).
        SunFlareReset();
        SetupReflectionBoxes(poolTop, poolEnd);
        SetupContextMoves(poolTop, poolEnd);
        SetupCreatureAreas(poolTop, poolEnd);
        SetupElementRays(poolTop, poolEnd);
        SetupVortices();
        SetupHaloShaft();
        FindHaloSpecials();
        SetupConstructions(poolTop, poolEnd);
        setupDone = 1;
        // Sorting waits until shootables, element rays and constructions, the three kinds of
        // objective, are set up. It must also precede ResetPart, which makes the head of the list
        // the current objective.
        SortObjectives();
        SetupTintZones(&fades, poolTop, poolEnd);
        if (!NoAmbientSound())
            AmbientAreasBuildSplines(poolTop, poolEnd);
        // Stays null without a pool or when the dynamic lights fail to start; Update then skips
        // the light update.
        lightSet = nullptr;
        char name[256];
        if (poolTop && rtlInitDynamicLights(poolTop, poolEnd, LEVELMGR_DYNAMIC_LIGHTS)) {
            std::snprintf(name, sizeof name, "%s/%s.rtl", LevelPathText(), SceneNameText());
            // A level without the file runs without a light set.
            lightSet = ZoFileExists(name) ? rtlLoadLightSet(name, poolTop, poolEnd) : nullptr;
        }
        // Named after the level path alone, unlike the light set, whose file also carries the
        // scene name.
        std::snprintf(name, sizeof name, "%s/level.bur", LevelPathText());
        burnouts = poolTop ? rtlLoadBurnouts(name, poolTop, poolEnd) : nullptr;
    }
    ResetPart();
}

// Shared by Setup and Reset. It rewinds features already built and allocates nothing from the
// pool.
void LevelManager::ResetPart() {
    for (float &v : hudValues)
        v = 0;
    ResetContextMoves();
    ResetContextCameras();
    ResetCheckpoints();
    ResetCameraPoints();
    ResetShootables();
    ResetAllConstructions();
    ResetCreatureAreas();
    ResetElementRays();
    ClearHalos();
    // Null selects the head of the objective list, or nothing when the list is empty.
    SetCurrentObjective(nullptr);
    ResetCutSceneAreas();
    std::memset(collected, 0, sizeof collected);
    if (LevelWorld && LevelWorld->name && std::strcmp(LevelWorld->name, "water1") == 0) {
        for (const char *name : WaterFlowers) {
            ZoHSpecial h{};
            // A flower missing from the scene is skipped.
            if (ZoSpecialFind(LevelScene(), &h, name, 0))
                ZoSpecialSetVisible(&h, 0);
        }
    }
}

// Also rewinds the oscillator. The sin1 and sin3 values keep their last result until the next
// Update computes them again.
void LevelManager::Reset() {
    ResetPart();
    oscAngle = 0;
    sin2 = 0;
}

// Expects the constructor's Setup to have run. With a null level, the fog, rain and burnout values
// in GameSys stay as they were.
void LevelManager::PostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) {
    if (ZoSpecialFind(LevelScene(), &maskGreen, "maskgreen", 1))
        maskGreenCount++;
    if (level) {
        GameSys.fogAlpha = level->fog;
        // Rain of 0.2 switches it on; 0 or a negative amount switches it off, though the amount is
        // stored either way.
        GameSys.rainOn = level->rain > 0.0f;
        GameSys.rainAmount = level->rain;
        // The size comes from the destination, so the record's colour must hold at least that many
        // bytes.
        std::memcpy(GameSys.fogColour, &level->fogColour, sizeof GameSys.fogColour);
        GameSys.fogNear = level->fogNear;
        GameSys.fogFar = level->fogFar;
        GameSys.burnoutIntensity = level->burnoutIntensity;
        GameSys.burnoutThreshold = level->burnoutThreshold;
    }
    GameSys.forcedDayNight = -1;
    SetupSkyDomes();
    PostLoadShootables();
    const uint32_t end = poolEnd ? *poolEnd : 0;
    SetupAbilityEdges(poolTop, end);
    SetupActionAreas(poolTop, end);
    SetupNoRadarAreas(poolTop, end);
    LoadCollectedCounts();
    // Comes last so that the areas set up just above also start from their reset state.
    Reset();
}

void LevelManager::Unload(LevelRecord *, int) {
    ReleaseConstructionEffects();
    ForgetDefaultShootable();
    // The tint materials are made at each set-up; a level cycle must not keep them.
    for (ZoMtl *&m : fades.tintMtl) {
        if (m)
            ZoMtlRelease(m);
        // Clearing the slot keeps a second Unload from releasing the same material again.
        m = nullptr;
    }
    GameSys.burnoutThreshold = 0;
    GameSys.burnoutIntensity = 0;
}

// Update calls this every frame, so a change made elsewhere to the direction, colour or distances
// lasts only until the next Update. The no-shadows flag is likewise read afresh each frame.
void LevelManager::SetupShadows() {
    shadowsOn = GenFlags[GF_NO_SHADOWS] ? 0 : 1;
    shadowDir = ShadowTemplate;
    shadowDir.y = -SHADOW_HEIGHT;
    shadowColour = LEVELMGR_SHADOW_COLOUR;
    shadowNear = LEVELMGR_SHADOW_NEAR;
    shadowFar = LEVELMGR_SHADOW_FAR;
    ZoRndrSetShadowParams(&shadowDir.x, shadowColour, shadowNear, shadowFar);
    ZoRndrSetShadowsEnabled(shadowsOn);
}

void LevelManager::ResetShadows() {
    shadowsOn = 0;
    SetupShadows();
}

// Sends the fields as they stand, without restoring the constants or touching the on/off switch,
// so changed values can reach the renderer between two Updates.
void LevelManager::ApplyShadowSettings() {
    ZoRndrSetShadowParams(&shadowDir.x, shadowColour, shadowNear, shadowFar);
}

void LevelManager::Update(GameControls *controls, ZoPad **) {
    // A frameTime of 0.5 adds 16384, half of the 32768-entry sine table. For each 1.0 of frame
    // time sin2 therefore runs through the table once, sin1 half and sin3 one and a half times.
    oscAngle += int32_t(ZoFrame.frameTime * 32768.0f);
    // The mask keeps the index within 0 to 32767 however far the angle has grown.
    auto sine = [](uint32_t a) { return ZoSinTable[a & 0x7FFF]; };
    sin1 = sine(uint32_t(oscAngle) >> 1);
    sin2 = sine(uint32_t(oscAngle));
    sin3 = sine(uint32_t(oscAngle * 3) >> 1);
    // The timer runs only while an edge is set; when it ends the edge is forgotten, and
    // DebugDisplay stops naming it.
    if (currentEdge && TimerCountDown(&edgeTimer))
        currentEdge = nullptr;
    UpdateTintZones(&fades);
    if (!NoAmbientSound())
        AmbientSoundsUpdate(&ambient);
    UpdateHudAngles();
    SetupShadows();
    // The step is per frame, not per second: a full fade takes 13 frames, as 12 steps reach only
    // 0.96 and the clamp catches the last.
    haloAlpha += haloRequest ? 0.08f : -0.08f;
    haloAlpha = haloAlpha < 0 ? 0 : haloAlpha > 1 ? 1 : haloAlpha;
    // Cleared after use and before the feature updates below, so a request they make survives to
    // the next Update. A feature must ask again each frame to keep the halo lit.
    haloRequest = 0;
    UpdateActionAreas();
    UpdateContextMoves();
    if (contextCameraCount > 0)
        UpdateContextCameras();
    UpdateCheckpoints();
    UpdateCreatureAreas();
    UpdateCameraPoints();
    UpdateGlints();
    UpdateShootables();
    UpdateConstructions(controls);
    UpdateRadarZones();
    UpdateHalos();
    UpdateLightShaft();
    if (lightSet)
        rtlUpdateLights(lightSet, ZoFrame.frameTime);
    if (LevelMgr.dumpSplines) {
        // Cleared before the scene is tested, so the single dump is used up even when there is no
        // scene.
        LevelMgr.dumpSplines = 0;
        if (LevelScene())
            ZoSplineListDump(LevelScene());
    }
}

void LevelManager::PreUpdate(GameControls *, ZoPad **) {
    MarkConstructionSounds();
    if (!NoAmbientSound())
        AmbientAreasUpdate(&ambient);
}

// Light fades and sky domes are drawn before the halo, shaft and shootables. Only the context
// camera and creature area debug drawings depend on switches in LevelMgr.
void LevelManager::Render(uint32_t) {
    DrawLightFades(&fades);
    DrawSkyDomes();
    DrawContextMoveDebug();
    if (LevelMgr.contextCameraDebug)
        DrawContextCameraDebug();
    DrawElementRayDebug();
    if (LevelMgr.creatureAreaDebug)
        DrawCreatureAreaDebug();
    DrawCheckpointDebug();
    DrawLevelProgressDebug();
    DrawGlintDebug();
    // The level is its own polished object: its "carshine" paths lie in
    // world space.
    SunFlareDraw(&ZoMtxIdentityConst, LevelScene());
    DrawBuildHalo();
    DrawLightShaft();
    RenderShootables();
    RenderShootableExtras();
    DrawConstructionDebug();
    DrawHalos();
}

// Prints only when the edge-collision flag and debug drawing are both on and an edge with a spline
// is current.
void LevelManager::DebugDisplay() {
    if (!GenFlags[GF_DRAW_EDGE_COLLISION] || !DebugSettings.draw || !currentEdge ||
        !currentEdge->edge)
        return;
    int kind = currentEdge->edge->kind;
    ZoQFnt *font = ZoQFntDefault;
    ZoQFntPushMode(2);
    int coord = ZoQFntPushCoordMode(3);
    (void)coord;
    ZoQFntSetRenderState(font);
    ZoQFntSetScale(font, 1.0f, 1.0f);
    ZoQFntSetColour(font, 0x40808080);
    ZoQFntSetPos(font, -0.8f, 0.8f, 0.0f);
    char line[160];
    std::snprintf(line, sizeof line, "Spline Name:- [%s] from %s",
                  currentEdge->edge->name ? currentEdge->edge->name : "",
                  kind == 0   ? "Scene Spline"
                  : kind == 1 ? "Editor Spline"
                              : "Unknown");
    ZoQFntPrint(font, line);
    // The modes are popped in the reverse order of their pushes, leaving the font state as it was
    // found.
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}

const char *LevelManager::GetLevelPath() {
    static char path[256];
    const char *p = LevelWorld && LevelWorld->path ? LevelWorld->path : "";
    size_t n = std::strlen(p);
    // Testing the length first keeps an empty path from reading before its start. "levels/a"
    // becomes "levels/a/", a path already ending in either slash is kept, and an empty one becomes
    // "/".
    bool ends = n > 0 && (p[n - 1] == '/' || p[n - 1] == '\\');
    std::snprintf(path, sizeof path, ends ? "%s" : "%s/", p);
    return path;
}

// Unlike SceneNameText this can return null, when there is no world or it has no scene name, so
// callers must check.
const char *LevelManager::GetSceneName() {
    return LevelWorld ? LevelWorld->sceneName : nullptr;
}
