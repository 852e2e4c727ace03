// The effects manager: the object particles with their General and Level
// lists, the VFX system with its hooks into the game, the level's particle
// page, the beams and the arcs. The things scene comes from the cut-scene
// manager's scenes, which do not load it yet.
#include "EffectsManager.h"

#include <cmath>
#include <cstdio>

#include "game/framework/bulletdef.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/levcutscene.h"
#include "game/framework/startup.h"
#include "game/world/SceneMgr.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/effects/objects/parted.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/ptlfile.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zofile.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "game/framework/support.h"
#include "zoplane.h"
#include "zortfx.h"
#include "zostring.h"

EffectsManager *theEffectsManager;

namespace {

struct SpecialRow {
    int entry;
    const char *name;
};
const SpecialRow kThingSpecials[] = {
    {0, "KeloAmmo_A_Lvl1"},  {1, "KeloAmmo_B_Lvl1"},  {2, "KeloAmmo_C_Lvl1"},
    {3, "KeloAmmo_D_Lvl1"},  {4, "KeloAmmo_E_Lvl1"},  {5, "KeloAmmo_F_Lvl1"},
    {6, "KeloAmmo_A_Lvl2"},  {7, "KeloAmmo_B_Lvl2"},  {8, "KeloAmmo_C_Lvl2"},
    {9, "KeloAmmo_D_Lvl2"},  {10, "KeloAmmo_E_Lvl2"}, {11, "KeloAmmo_F_Lvl2"},
    {12, "KeloAmmo_A_Lvl3"}, {13, "KeloAmmo_B_Lvl3"}, {14, "KeloAmmo_C_Lvl3"},
    {15, "KeloAmmo_D_Lvl3"}, {16, "KeloAmmo_E_Lvl3"}, {17, "KeloAmmo_F_Lvl3"},
    {18, "Canister_Chrome"}, {19, "Canister_Blue"},   {20, "Tarnevox_HealthHeart"},
    {24, "Pelzo_Silver"},    {25, "Pelzo_Gold"},      {26, "Pelzo_Black"},
    {-1, nullptr},
};

// A beam without a definition never flickers off.
const float kDefaultSettings[12] = {0.5f, 1.0f, 0.0f,          0.2f, 1.1f, 0.5f,
                                    0.8f, 0.2f, 3.4028235e38f, 0.0f, 0.0f, 0.0f};

float Sin(float turns) {
    return ZoSinTable[(int(turns * 65536.0f) >> 1) & 0x7fff];
}

void Refresh(TrackedEffect &t, const VuVec &start, const VuVec &end, float life) {
    t.start = start;
    t.end = end;
    t.lifeTotal = t.lifeLeft = life;
}

void StartTracked(TrackedEffect &t, int owner, const VuVec &start, const VuVec &end,
                  const BulletDef *def, float life) {
    Refresh(t, start, end, life);
    t.owner = owner;
    t.pathPosition = t.wobblePhase = 0.0f;
    if (def) {
        t.style = def->TendrilMtlSlot;
        const float s[12] = {def->Segment[0],  def->Segment[1],  def->Segment[2],
                             def->Segment[3],  def->Beam[0],     def->Beam[1],
                             def->Beam[2],     def->Beam[3],     def->FlickerMin,
                             def->FlickerSpan, def->Flicker2Min, def->Flicker2Span};
        for (int i = 0; i < 12; i++)
            t.settings[i] = s[i];
    } else {
        t.style = -1;
        for (int i = 0; i < 12; i++)
            t.settings[i] = kDefaultSettings[i];
    }
    t.flags |= TRACKED_ON;
    t.flickerTimer = t.settings[8] + ZoRandFloat() * t.settings[9];
}

// The VFX hooks: the cut-scenes of the global set, then the level's.
int CountCutScenes(const CutSceneLists *set) {
    int n = 0;
    for (const CutSceneNode *c = set ? set->cutScenes.head : nullptr; c; c = c->link.next)
        n++;
    return n;
}
int CutSceneHookCount() {
    return CountCutScenes(CutScenes.global) +
           CountCutScenes(theEffectsManager ? theEffectsManager->levelCutScenes : nullptr);
}
void CutSceneHookGet(int i, char **name, void **data) {
    const CutSceneLists *sets[2] = {
        CutScenes.global, theEffectsManager ? theEffectsManager->levelCutScenes : nullptr};
    for (const CutSceneLists *set : sets)
        for (const CutSceneNode *c = set ? set->cutScenes.head : nullptr; c; c = c->link.next)
            if (i-- == 0) {
                *name = const_cast<char *>(c->name);
                *data = c->image;
                return;
            }
}
int ParamHookCount() {
    return GameParamCount();
}
void ParamHookGet(int i, char **name, float **value) {
    const char *n = nullptr;
    if (GameParamGet(i, &n, value))
        *name = const_cast<char *>(n);
}

VuVec Translation(const VuMtx *m) {
    return {m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
}

void Shockwave(VuMtx *m) {
    if (TheSceneManager)
        TheSceneManager->AddShockWaveByName("Shockwave", Translation(m), nullptr);
}

// The screen's flash window, when the position lies within 45 degrees of
// the view. The flash timer that closes the window again is the
// interface's own.
void FlashScreen(VuMtx *m) {
    if (!g_guiMaker || !m)
        return;
    ZoCamera cam;
    ZoCameraGetCurrentCopy(&cam);
    ZoVec d = {m->m[3][0] - cam.mtx.m[3][0], m->m[3][1] - cam.mtx.m[3][1],
               m->m[3][2] - cam.mtx.m[3][2]};
    ZoVecNormalise(&d, &d);
    const ZoVec view = {cam.mtx.m[2][0], cam.mtx.m[2][1], cam.mtx.m[2][2]};
    if (ZoVecDot(&d, &view) > 0.70710677f)
        g_guiMaker->FlashWindow();
}

void Tremor(VuMtx *m) {
    if (TheSceneManager)
        TheSceneManager->ShakeCameraNear(Translation(m), 5.0f, 50.0f);
}

} // namespace

const ScreenEventRow ScreenEventTable[] = {
    {"Shockwave", Shockwave},
    {"FlashScreen", FlashScreen},
    {"Tremor", Tremor},
    {nullptr, nullptr},
};

int ScreenEventCount() {
    int n = 0;
    while (ScreenEventTable[n].name)
        n++;
    return n;
}

void ScreenEventGet(int i, char **name, void (**function)(VuMtx *)) {
    if (i < 0 || i >= ScreenEventCount())
        return;
    *name = const_cast<char *>(ScreenEventTable[i].name);
    *function = ScreenEventTable[i].function;
}

EffectsManager::EffectsManager() : SoleThing(this, QF_EFFECTSMANAGER) {
    arcs.Init();
    thingsScene = nullptr;
    for (ZoHSpecial &h : thingSpecials)
        ZoSpecialClear(&h);
    for (const SpecialRow *r = kThingSpecials; r->name; r++) {
        ZoHSpecial h;
        if (ZoSpecialFind(thingsScene, &h, r->name, 0))
            thingSpecials[r->entry] = h;
    }
    arcs.Reset();
    edSetThingsScene(thingsScene);
    // The object particles and the VFX system live in the game pool; a
    // program without one (a test of the beams alone) has neither.
    if (BigBufferEnd <= BigBufferTop || BigBufferEnd - BigBufferTop < (1u << 20))
        return;
    InitParts(110, &BigBufferTop, BigBufferEnd);
    if (ZoFileExists("Misc\\General.PAR")) {
        generalPartPage = PartLoadList("Misc\\General.PAR", PART_LIST_GENERAL, thingsScene);
        PartPageStart(generalPartPage);
    }
    const uint32_t before = BigBufferTop;
    VFX_Init(&BigBufferTop, BigBufferEnd, 20, 4096);
    VFX_SetSpecialScene(thingsScene);
    VFX_SetHook(VFX_HOOK_PARAM_COUNT, reinterpret_cast<VfxHookFn>(ParamHookCount));
    VFX_SetHook(VFX_HOOK_PARAM_GET, reinterpret_cast<VfxHookFn>(ParamHookGet));
    VFX_SetHook(VFX_HOOK_CUTSCENE_COUNT, reinterpret_cast<VfxHookFn>(CutSceneHookCount));
    VFX_SetHook(VFX_HOOK_CUTSCENE_GET, reinterpret_cast<VfxHookFn>(CutSceneHookGet));
    VFX_SetHook(VFX_HOOK_CALLBACK_COUNT, reinterpret_cast<VfxHookFn>(ScreenEventCount));
    VFX_SetHook(VFX_HOOK_CALLBACK_GET, reinterpret_cast<VfxHookFn>(ScreenEventGet));
    LoadVFXData("VFX.cfg", &BigBufferTop, BigBufferEnd, edGetEditMode());
    ZO_DEBUGMSG("VFX system using %dk (exc. data)", int((BigBufferTop - before) / 1024));
}

void EffectsManager::Load(LevelRecord *level, PoolRecord *, uint32_t *) {
    ZoGScn *scene = level ? level->scene : nullptr;
    levelCutScenes = level ? level->cutSceneLists : nullptr;
    edSetLevelScene(scene);
    edSetDataPaths("misc", "general", nullptr, level ? level->path : nullptr, "Level", nullptr);
    if (!level || !level->path)
        return;
    char name[300];
    std::snprintf(name, sizeof name, "%s\\Level.ptl", level->path);
    if (ZoFileSize(name) > 0) {
        levelPtlPage = PtlReadFile(name, PTL_LIST_LEVEL, scene);
        PtlStartList(levelPtlPage);
    }
    std::snprintf(name, sizeof name, "%s/Level.par", level->path);
    if (ZoFileExists(name)) {
        if (levelPartPage != -1)
            ZO_ERROR("LevelPartPage already set");
        levelPartPage = PartLoadList(name, PART_LIST_LEVEL, scene);
        PartPageStart(levelPartPage);
    }
}

void EffectsManager::Unload(LevelRecord *, int) {
    if (levelPartPage != -1) {
        PartPageStop(levelPartPage);
        PartUnloadPage(levelPartPage);
        levelPartPage = -1;
    }
    if (levelPtlPage != -1) {
        PtlStopList(levelPtlPage);
        PtlFreeList(levelPtlPage);
        levelPtlPage = -1;
    }
    levelCutScenes = nullptr;
}

void EffectsManager::PreUpdate(GameControls *, ZoPad **) {
    PartUpdate(GameSys.halted && !state ? 0.0f : FrameTiming.dt);
}

void EffectsManager::Render(uint32_t) {
    VFX_DrawSpecials(0);
    PartDraw(!state);
}

void EffectsManager::PostLoad(LevelRecord *, PoolRecord *, uint32_t *) {
    Reset();
}

void EffectsManager::Update(GameControls *, ZoPad **) {
    const float dt = FrameTiming.dt;
    VFX_Update(GameSys.halted ? 0.0f : dt);
    for (TrackedEffect &t : tracked)
        if (t.lifeLeft != 0.0f)
            UpdateTrackedEffect(&t, dt);
    arcs.Update(dt);
}

void EffectsManager::RenderLate(uint32_t) {
    for (const TrackedEffect &t : tracked)
        if (t.lifeLeft != 0.0f)
            DrawTrackedEffect(t);
}

void EffectsManager::Reset() {
    PartClearInstances();
    VFX_StopAll();
    for (TrackedEffect &t : tracked)
        t.lifeTotal = t.lifeLeft = 0.0f;
    arcs.Reset();
}

int EffectsManager::FindParticleType(const char *name) const {
    return PartFindType(name);
}

int EffectsManager::FindParticleTypeIn(const char *name, int list) const {
    return PartFindTypeInList(name, list);
}

int EffectsManager::StartParticles(int type, const VuVec &position) {
    const ZoVec at = {position.x, position.y, position.z};
    return PartStartEmitter(type, &at, 1);
}

int EffectsManager::KeepTrackedEffect(TrackedEffect *slots, int owner, int32_t *cursor,
                                      const VuVec &start, const VuVec &end, const BulletDef *def,
                                      float life) {
    if (*cursor >= 0 && *cursor < EFFECTS_TRACKED && slots[*cursor].lifeLeft != 0.0f &&
        slots[*cursor].owner == owner) {
        Refresh(slots[*cursor], start, end, life);
        return 1;
    }
    const int was = *cursor;
    *cursor = 0;
    if (was == -2) {
        for (; *cursor < EFFECTS_TRACKED; ++*cursor)
            if (slots[*cursor].lifeLeft != 0.0f && slots[*cursor].owner == owner) {
                Refresh(slots[*cursor], start, end, life);
                return 1;
            }
        *cursor = 0;
    }
    for (; *cursor < EFFECTS_TRACKED; ++*cursor)
        if (slots[*cursor].lifeLeft == 0.0f) {
            StartTracked(slots[*cursor], owner, start, end, def, life);
            return 1;
        }
    *cursor = -1;
    return 0;
}

void EffectsManager::UpdateTrackedEffect(TrackedEffect *t, float dt) {
    t->flickerTimer -= dt;
    t->lifeLeft = std::fmax(0.0f, t->lifeLeft - dt);
    if (t->flickerTimer <= 0.0f) {
        t->flags ^= TRACKED_ON;
        const float *s = t->settings;
        t->flickerTimer =
            (t->flags & TRACKED_ON) ? s[8] + ZoRandFloat() * s[9] : s[10] + ZoRandFloat() * s[11];
    }
    t->pathPosition += dt * t->settings[4] * (1.0f + t->settings[5] * Sin(t->wobblePhase));
    if (t->pathPosition > 1.0f)
        t->pathPosition -= 1.0f;
    else if (t->pathPosition < 0.0f)
        t->pathPosition += 1.0f;
    t->wobblePhase += dt * t->settings[6];
    if (t->wobblePhase > 1.0f)
        t->wobblePhase -= 1.0f;
}

// A beam bows out at its middle, the bend turning about the beam with the
// path position and breathing with the wobble; it fades over its life.
void EffectsManager::DrawTrackedEffect(const TrackedEffect &t) {
    if (!(t.flags & TRACKED_ON))
        return;
    const VuVec mid = t.start + (t.end - t.start) * 0.5f;
    VuVec axis = t.end - mid;
    const float l = std::sqrt(KovoDot(axis, axis));
    axis = l > 0.0f ? axis * (1.0f / l) : VuVec{0, 0, 0, 0};
    // (0, 1, 0) turned about the axis by the path position.
    const float c = Sin(t.pathPosition + 0.25f), s = Sin(t.pathPosition);
    const VuVec up = {0, 1, 0, 0};
    const VuVec turned = up * c + KovoCross(axis, up) * s + axis * (KovoDot(axis, up) * (1.0f - c));
    const float breath = 0.7f + 0.3f * Sin(t.wobblePhase + 0.25f);
    const VuVec bent = mid + turned * (breath * t.settings[7]);
    const VuVec centre = (t.start + t.end) * 0.5f;
    const VuVec offset = bent - centre;
    int alpha = t.lifeTotal > 0.0f ? int(t.lifeLeft / t.lifeTotal * 127.0f) : 0;
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    const uint32_t colour = uint32_t(alpha) << 24 | 0x00FFFFFFu;
    const ZoVec a = {t.start.x, t.start.y, t.start.z}, b = {t.end.x, t.end.y, t.end.z};
    const ZoVec o = {offset.x, offset.y, offset.z};
    ZoRtFxArcAdd(0, &a, &b, &o, t.settings[0], t.settings[1], t.settings[2], t.settings[3], colour,
                 t.style);
}
