// The effects manager: the things scene and its specials, the palette, the
// object particles with their General and Level lists, the VFX system with
// its hooks into the game, the level's particle list, the beams and the arcs.
#include "EffectsManager.h"

#include <cmath>
#include <cstdio>

#include "game/framework/bulletdef.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/readcfg_global.h"
#include "game/framework/startup.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/effects/objects/parted.h"
#include "gameapi/gamelib/edbits.h"
#include "game/framework/VPAllocator.h"
#include "game/world/SceneMgr.h"
#include "gameapi/gamelib/edgra.h"
#include "gameapi/gamelib/ptlfile.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zomtl.h"
#include "zogscn.h"
#include "zorndr.h"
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
// Brick entries follow (group - 1) x 6 + k, so piece 2 of group 2 is entry 8. Entries 21 to 23
// have no row, 27 to 34 belong to the rigid explosions, and the null name ends the walk.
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

// Takes turns, not radians: 0.25 reads entry 8192 of 32768, a quarter of the way round. Adding
// 0.25 to the argument therefore gives the cosine.
float Sin(float turns) {
    return ZoSinTable[(int(turns * 65536.0f) >> 1) & 0x7fff];
}

// Path position, wobble, flicker and settings are left alone, so a renewed beam moves on without a
// jump. Its definition is not read again either.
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
        // The order is fixed, because UpdateTrackedEffect and DrawTrackedEffect read the settings
        // by index. Copying them means a live beam no longer needs its definition.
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
    // A new beam starts lit, for the minimum on-time plus a random part of the range.
    t.flickerTimer = t.settings[8] + ZoRandFloat() * t.settings[9];
}

struct EffectRow {
    int id;
    const char *name;
};
// The id is the index into effectTypes. Index 0 has no row, so it stays at -1.
const EffectRow kEffectNames[] = {{1, "LEV01"}, {2, "GEN01"}, {3, "NOTHERE"}, {0, nullptr}};

int ParamHookCount() {
    return GameParamCount();
}
// Both results are cleared first, so a parameter that can't be read gives a null name.
void ParamHookGet(int i, char **name, float **value) {
    const char *n = nullptr;
    *name = nullptr;
    *value = nullptr;
    if (GameParamGet(i, &n, value))
        *name = const_cast<char *>(n);
}

// Gives null when no material can be created. A caller that changes the material further has to do
// so before ZoMtlUpdate, as MakePalette does.
ZoMtl *NewMaterial(float r, float g, float b) {
    ZoMtl *m = ZoMtlCreate(1);
    if (!m)
        return nullptr;
    m->colour[0] = r, m->colour[1] = g, m->colour[2] = b;
    m->attr &= ~(uint64_t(1) << 50);
    return m;
}

// The material of the first geometry of a things-scene special.
ZoMtl *SpecialMaterial(ZoGScn *scene, const char *name) {
    ZoHSpecial h;
    if (!scene || !ZoSpecialFind(scene, &h, name, 0))
        return nullptr;
    return ZoSpecialGetGeomMtl(&h, 0);
}

} // namespace

EffectsManager::EffectsManager() : SoleThing(this, QF_EFFECTSMANAGER) {
    arcs.Init();
    // BindRigidExplosions takes a handle with a null scene for a free entry, so the handles are
    // cleared before anything is bound.
    for (ZoHSpecial &h : thingSpecials)
        ZoSpecialClear(&h);
    // The program without a pool (a test of the beams alone) has no effect engines.
    const bool pool = BigBufferEnd > BigBufferTop && BigBufferEnd - BigBufferTop >= (1u << 20);
    if (pool) {
        InitParts(110, &BigBufferTop, BigBufferEnd);
        // Rounds the pool top up to a multiple of 64: 1000 becomes 1024.
        BigBufferTop = (BigBufferTop + 63u) & ~63u;
    }
    // Without a cut-scene manager there is no set to hold the things scene.
    if (TheCutSceneManager) {
        // The specials, the palette, the General list and the VFX system all use this scene, so it
        // is looked up before them.
        thingsScene = TheCutSceneManager->FindScene("misc/things.gsc");
        if (!thingsScene)
            ZO_ERROR("things scene not found in cutscene manager");
    }
    edSetThingsScene(thingsScene);
    BindThingSpecials();
    if (pool)
        MakePalette();
    if (pool) {
        // Plane 15 is current just while the General list loads. It goes back to 0 below so that
        // later loads are not affected.
        ZoMtlSetCurrentRenderPlane(15);
        if (ZoFileExists("Misc\\General.PAR")) {
            generalPartPage = PartLoadList("Misc\\General.PAR", PART_LIST_GENERAL, thingsScene);
            if (generalPartPage >= 0)
                PartPageStart(generalPartPage);
        }
        ZoMtlSetCurrentRenderPlane(0);
    }
    // The names are looked up among the loaded PART types, so this follows the General list.
    // PostLoad and Unload repeat it because the level's list changes what can be found.
    FindEffectTypes();
    if (pool) {
        const uint32_t before = BigBufferTop;
        VFX_Init(&BigBufferTop, BigBufferEnd, 20, 4096);
        VFX_SetSpecialScene(thingsScene);
        // The hooks have different signatures and are stored under one function type, so each must
        // be cast back to its own type before it is called.
        VFX_SetHook(VFX_HOOK_CUTSCENE_COUNT, reinterpret_cast<VfxHookFn>(CutSceneCount));
        VFX_SetHook(VFX_HOOK_CUTSCENE_GET, reinterpret_cast<VfxHookFn>(CutSceneEnumerate));
        VFX_SetHook(VFX_HOOK_PARAM_COUNT, reinterpret_cast<VfxHookFn>(ParamHookCount));
        VFX_SetHook(VFX_HOOK_PARAM_GET, reinterpret_cast<VfxHookFn>(ParamHookGet));
        VFX_SetHook(VFX_HOOK_CALLBACK_COUNT, reinterpret_cast<VfxHookFn>(ScreenEventCount));
        VFX_SetHook(VFX_HOOK_CALLBACK_GET, reinterpret_cast<VfxHookFn>(ScreenEventGetRow));
        LoadVFXData("VFX.cfg", &BigBufferTop, BigBufferEnd, edGetEditMode());
        ZO_DEBUGMSG("VFX system using %dk (exc. data)", int((BigBufferTop - before) >> 10));
    }
    if (thingsScene)
        ZoSpecialFind(thingsScene, &greenLaser, "green_laser", 0);
    // Init emptied the slots, but it is Reset that gives them the pointer to the arc system that
    // building needs.
    arcs.Reset();
}

// A name the scene lacks leaves its entry as it was, which is empty after the constructor's
// clearing.
void EffectsManager::BindThingSpecials() {
    for (const SpecialRow *r = kThingSpecials; r->name; r++) {
        ZoHSpecial h;
        if (thingsScene && ZoSpecialFind(thingsScene, &h, r->name, 0))
            thingSpecials[r->entry] = h;
    }
    BindRigidExplosions();
}

// Gives each configured explosion an entry from 27 to 34. Explosions of the same name share one,
// whatever the case: for A, B, a, the first takes 27, B takes 28 and the third gets 27 again. This
// also makes repeated calls settle on the entries already held. When all eight hold other names,
// the explosion's slot is left unchanged.
void EffectsManager::BindRigidExplosions() {
    for (RigidExplosion *d = GlobalConfig.explosions; d; d = d->next) {
        for (int e = EFFECTS_RIGID_FIRST; e <= EFFECTS_RIGID_LAST; ++e) {
            ZoHSpecial &slot = thingSpecials[e];
            const char *held = ZoSpecialGetName(&slot);
            // Entries fill from the front, so the first free one proves that the name is not held
            // further on. The walk stops here even when the scene lacks the object, and the entry
            // stays free for the next explosion.
            if (!slot.scene) {
                ZoHSpecial h;
                if (thingsScene && d->name && ZoSpecialFind(thingsScene, &h, d->name, 0)) {
                    slot = h;
                    d->slot = e;
                }
                break;
            }
            if (held && d->name && !ZoStrICmp(held, d->name)) {
                d->slot = e;
                break;
            }
        }
    }
}

RigidExplosion *EffectsManager::FindRigidExplosion(const char *name) {
    // A null name ends the loop at once and gives null.
    for (RigidExplosion *d = GlobalConfig.explosions; d && name; d = d->next)
        if (d->name && !ZoStrICmp(d->name, name))
            return d;
    return nullptr;
}

int EffectsManager::FindThing(const char *name, ZoHSpecial *out) const {
    ZoSpecialClear(out);
    return thingsScene && name && ZoSpecialFind(thingsScene, out, name, 0) ? 1 : 0;
}

// Entries 3 to 5 prefer the things scene's own materials and fall back to plain colours when those
// are missing. Entry 8 is null on purpose of the loop, so users of the palette must allow for
// null.
void EffectsManager::MakePalette() {
    const float plain[10][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 0}, {0, 2, 0},
                                {0, 0, 2}, {2, 2, 2}, {2, 2, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    const char *named[10] = {nullptr, nullptr, nullptr, "Silver", "Gold", "Blue"};
    for (int i = 0; i < EFFECTS_PALETTE; ++i) {
        palette[i] = nullptr;
        if (i == 8)
            continue;
        if (named[i] && (palette[i] = SpecialMaterial(thingsScene, named[i])))
            continue; // a scene's material is used as it is
        ZoMtl *m = NewMaterial(plain[i][0], plain[i][1], plain[i][2]);
        // The last entry is the translucent one, grey at an alpha of one sixteenth.
        if (m && i == 9) {
            m->alpha = 0.0625f;
            m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAMOD);
            m->effectType = 130;
            m->sortLevel = 10;
        }
        // The update comes after the changes to alpha, attributes and sort level, so that it
        // covers them.
        if (m)
            ZoMtlUpdate(m);
        palette[i] = m;
    }
}

// Entries are cleared first, so that no type number from an earlier lookup remains where the table
// has no row.
void EffectsManager::FindEffectTypes() {
    for (int32_t &t : effectTypes)
        t = -1;
    for (const EffectRow *r = kEffectNames; r->name; ++r)
        effectTypes[r->id] = PartFindType(r->name);
}

void EffectsManager::Load(LevelRecord *level, PoolRecord *, uint32_t *) {
    if (!level || !level->scene)
        return;
    ZoGScn *scene = level->scene;
    edSetLevelScene(scene);
    // Unload puts the list back to -1, so anything else here means that the last level was not
    // unloaded before this one.
    if (particleList != -1)
        ZO_ERROR("ParticlePage already set");
    char name[300];
    std::snprintf(name, sizeof name, "%s\\Level.ptl", level->path ? level->path : ".");
    edSetDataPaths("misc", "general", nullptr, level->path, "Level", nullptr);
    if (ZoFileExists(name)) {
        particleList = PtlReadFile(name, PTL_LIST_LEVEL, scene);
        PtlStartList(particleList);
    }
    if (levelPartPage != -1)
        ZO_ERROR("LevelPartPage already set");
    std::snprintf(name, sizeof name, "%s/Level.par", level->path ? level->path : ".");
    if (ZoFileExists(name)) {
        levelPartPage = PartLoadList(name, PART_LIST_LEVEL, scene);
        if (levelPartPage >= 0)
            PartPageStart(levelPartPage);
    }
}

// Runs after Load, when the level's PART types are present, so the effect names can now resolve to
// them. Reset comes first and ends whatever still plays.
void EffectsManager::PostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) {
    Reset();
    FindEffectTypes();
    ZoHSpecial h;
    // When the scene has no such object, the handle found earlier is kept.
    if (thingsScene && ZoSpecialFind(thingsScene, &h, "ENEMY_SHIELD", 0))
        enemyShield = h;
    grassId = -1;
    edgraClearAll();
    if (level && level->scene) {
        char path[300];
        std::snprintf(path, sizeof path, "%s/level.gra", level->path ? level->path : ".");
        // An empty grass file is skipped, and the grass id then stays at -1.
        if (ZoFileSize(path) >= 1) {
            KdTerrain *terrain = TheSceneManager ? TheSceneManager->GetTerrain() : nullptr;
            // Without a pool from the caller, the shared VpPoolTop is used.
            grassId =
                edgraReadFile(path, level->scene, terrain, poolTop ? poolTop : VpPoolTop, poolEnd);
            if (grassId >= 0)
                edgraBuildSet(grassId);
        }
    }
    for (TrackedEffect &t : tracked)
        t.lifeTotal = t.lifeLeft = 0.0f;
}

// Lists are stopped before they are freed, and their ids return to -1 so that the next Load finds
// them unset. The General page is not touched and lasts across levels.
void EffectsManager::Unload(LevelRecord *, int) {
    if (levelPartPage >= 0) {
        PartPageStop(levelPartPage);
        PartUnloadPage(levelPartPage);
        levelPartPage = -1;
    }
    if (particleList >= 0) {
        PtlStopList(particleList);
        PtlFreeList(particleList);
        particleList = -1;
    }
    // Follows the removal of the level's page, so that no effect entry keeps a type number from
    // it.
    FindEffectTypes();
    if (grassId >= 0)
        edgraUnbuildSet(grassId);
    grassId = -1;
}

// Both particle engines step by this, PART in PreUpdate and VFX in Update, so they freeze together
// at a step of 0.
float EffectsManager::TimeStep() {
    return Paused() ? 0.0f : FrameTiming.dt;
}

bool EffectsManager::Paused() {
    return GameSys.halted && !GameSys.runWhileHalted;
}

void EffectsManager::PreUpdate(GameControls *, ZoPad **) {
    PartUpdate(TimeStep());
}

void EffectsManager::Update(GameControls *, ZoPad **) {
    // Beams and arcs go on with the frame while the game is halted.
    const float dt = FrameTiming.dt;
    // Comparing with exactly 0 works because UpdateTrackedEffect clamps the remaining life there.
    for (TrackedEffect &t : tracked)
        if (t.lifeLeft != 0.0f)
            UpdateTrackedEffect(&t, dt);
    // Arcs go first, so an arc nobody kept is stopped before the VFX system takes its step.
    arcs.Update(dt);
    VFX_Update(TimeStep());
    // The tint lasts until the next Update, so whoever wants it longer must set it again each
    // time.
    GameSys.screenTintOn = 0;
}

void EffectsManager::Render(uint32_t) {
    VFX_DrawSpecials(Paused());
    PartDraw(true);
}

// Drawing takes the beams as const and does not advance them, so it can be repeated for several
// views in a frame.
void EffectsManager::RenderLate(uint32_t) {
    for (const TrackedEffect &t : tracked)
        if (t.lifeLeft != 0.0f)
            DrawTrackedEffect(t);
}

// The effects are stopped before arcs.Reset, which drops its flicker handles without stopping
// them. Zeroing the lives frees the beam slots.
void EffectsManager::Reset() {
    VFX_StopAll();
    PartClearInstances();
    for (TrackedEffect &t : tracked)
        t.lifeTotal = t.lifeLeft = 0.0f;
    arcs.Reset();
}

int EffectsManager::FindParticleType(const char *name) const {
    return name && *name ? PartFindType(name) : -1;
}

int EffectsManager::FindParticleTypeIn(const char *name, int list) const {
    return name && *name ? PartFindTypeInList(name, list) : -1;
}

// Rejects just the value -1. StartParticlesByName turns away any negative type before it gets
// here.
int EffectsManager::StartParticles(int type, const VuVec &position) {
    if (type == -1)
        return -1;
    const ZoVec at = {position.x, position.y, position.z};
    return PartStartEmitter(type, &at, 1);
}

int EffectsManager::StartParticlesByName(const char *name, const VuVec &position) {
    const int type = FindParticleType(name);
    return type < 0 ? -1 : StartParticles(type, position);
}

int EffectsManager::StartEffect(int i, const VuVec &position) {
    if (i < 0 || i >= EFFECTS_EFFECT_TYPES || effectTypes[i] == -1)
        return -1;
    return StartParticles(effectTypes[i], position);
}

// A known name whose type is not loaded also gives -1, through StartEffect. A null name skips the
// loop.
int EffectsManager::StartNamedEffect(const char *name, const VuVec &position) {
    for (const EffectRow *r = kEffectNames; r->name && name; ++r)
        if (!ZoStrICmp(r->name, name))
            return StartEffect(r->id, position);
    return -1;
}

// A beam that is no longer renewed fades out within 0.2 seconds, about 12 frames at 60 a second.
int EffectsManager::KeepTrackedEffectShort(int owner, int32_t *cursor, const VuVec &start,
                                           const VuVec &end, const BulletDef *def) {
    return KeepTrackedEffect(tracked, owner, cursor, start, end, def, 0.2f);
}

// Builds the matrix in a fixed order: scale, quarter turn about z, position, then the turn of z
// towards the end point. The position is written after the scale and the quarter turn so that
// neither acts on it.
void EffectsManager::DrawSpecialBeam(const ZoHSpecial *special, const VuVec &start,
                                     const VuVec &end, const float scale[3], float drawArgument) {
    const ZoVec d = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    VuMtx m = ZoMtxIdentityConst;
    // The length goes into z, the axis that is aligned with the beam: a length of 5 with a scale
    // of 0.5 gives 2.5.
    const ZoVec s = {scale[0], scale[1], length * scale[2]};
    ZoMtxScale(&m, &s);
    ZoMtxRotateZ(&m, 0x4000);
    m.m[3][0] = start.x, m.m[3][1] = start.y, m.m[3][2] = start.z;
    // Equal end points give no direction to align to, so the alignment is skipped.
    if (length > 0.0f)
        ZoMtxAlignZ(&m, &d);
    ZoRndrSpecialDrawAt(special, &m, drawArgument);
}

// Tries the cursor's slot, then with -2 the owner's slots, then the first free one. The cursor is
// left on the slot used, so passing it back next frame takes the short way. Without -2 the owner's
// other slots are not searched, which lets one owner hold several beams through separate cursors.
int EffectsManager::KeepTrackedEffect(TrackedEffect *slots, int owner, int32_t *cursor,
                                      const VuVec &start, const VuVec &end, const BulletDef *def,
                                      float life) {
    // Unlike KeepArc, this asks for a live slot. A beam that has run out goes through StartTracked
    // again and gets fresh phases and settings.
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
    // Live beams are not pushed out. With all eight slots taken, the call fails until one of them
    // runs out.
    for (; *cursor < EFFECTS_TRACKED; ++*cursor)
        if (slots[*cursor].lifeLeft == 0.0f) {
            StartTracked(slots[*cursor], owner, start, end, def, life);
            return 1;
        }
    *cursor = -1;
    return 0;
}

// Steps one beam's flicker, life and two phases. It reads nothing but the beam's own settings, so
// the definition may be null or gone by now.
void EffectsManager::UpdateTrackedEffect(TrackedEffect *t, float dt) {
    t->flickerTimer -= dt;
    // Clamping gives exactly 0, the value the other methods test for to find a free slot.
    t->lifeLeft = std::fmax(0.0f, t->lifeLeft - dt);
    if (t->flickerTimer <= 0.0f) {
        t->flags ^= TRACKED_ON;
        const float *s = t->settings;
        // The flag has just been flipped, so the time drawn is for the new state: settings 8 and 9
        // when lit, 10 and 11 when dark.
        t->flickerTimer =
            (t->flags & TRACKED_ON) ? s[8] + ZoRandFloat() * s[9] : s[10] + ZoRandFloat() * s[11];
    }
    // The wobble modulates the speed. With the default 1.1 and 0.5 it swings between 0.55 and 1.65
    // turns a second.
    t->pathPosition += dt * t->settings[4] * (1.0f + t->settings[5] * Sin(t->wobblePhase));
    // Wrapped both ways, because a modulation above 1 or a negative speed moves the position
    // backwards. One correction is enough for steps below a whole turn.
    if (t->pathPosition > 1.0f)
        t->pathPosition -= 1.0f;
    else if (t->pathPosition < 0.0f)
        t->pathPosition += 1.0f;
    // At the default 0.8 a second, one wobble takes 1.25 seconds.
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
    // Rotation of a vector about a unit axis. For a beam along x, position 0 bends it towards y
    // and position 0.25 towards z.
    const VuVec turned = up * c + KovoCross(axis, up) * s + axis * (KovoDot(axis, up) * (1.0f - c));
    // The cosine keeps this between 0.4 and 1, so the default amplitude of 0.2 gives a bow of 0.08
    // to 0.2.
    const float breath = 0.7f + 0.3f * Sin(t.wobblePhase + 0.25f);
    const VuVec bent = mid + turned * (breath * t.settings[7]);
    const VuVec centre = (t.start + t.end) * 0.5f;
    // The line queue takes the bend relative to the middle of the beam, not as a point in the
    // world.
    const VuVec offset = bent - centre;
    // A freshly renewed beam gets 127, and one with half its life left gets 63. The test on the
    // total avoids a division by zero.
    int alpha = t.lifeTotal > 0.0f ? int(t.lifeLeft / t.lifeTotal * 127.0f) : 0;
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    // Alpha fills the top byte over plain white, so the fade changes the opacity and not the
    // colour.
    const uint32_t colour = uint32_t(alpha) << 24 | 0x00FFFFFFu;
    const ZoVec a = {t.start.x, t.start.y, t.start.z}, b = {t.end.x, t.end.y, t.end.z};
    const ZoVec o = {offset.x, offset.y, offset.z};
    ZoRtFxArcAdd(0, &a, &b, &o, t.settings[0], t.settings[1], t.settings[2], t.settings[3], colour,
                 t.style);
}
