// The cut-scene manager: the level's set read into the game pool at load,
// an instance per cut-scene, playing by name, the runtime's frame steps and
// its camera, and the hooks that draw model characters.
#include "CutSceneManager.h"

#include <cstring>

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "gameapi/gamelib/gcutscn.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zorndr.h"
#include "zostring.h"
#include "zoviewport.h"

CutSceneManager *TheCutSceneManager;

namespace {

constexpr int kMaxJoints = 64;
VuMtx jointBuffer[kMaxJoints];

const ZoGCutLocatorType kLocatorTypes[] = {
    {"puzzleTrigger", 0, nullptr, 0, nullptr}, {"playerLock", 0, nullptr, 0, nullptr},
    {"shakeBig", 0, nullptr, 0, nullptr},      {"shakeSmall", 0, nullptr, 0, nullptr},
    {"halo", 0, nullptr, 0, nullptr},          {"deathshockwave", 0, nullptr, 0, nullptr},
    {nullptr, 0, nullptr, 0, nullptr}};

template <typename T> T *First(const CSListHeader<T> &list) {
    return list.head;
}
template <typename T> T *Next(T *node) {
    return node->link.next;
}

// The file name without its folders and extension.
bool SameBase(const char *file, const char *name) {
    if (!file || !name)
        return false;
    const char *base = file;
    for (const char *p = file; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    const char *dot = std::strchr(base, '.');
    const int n = dot ? int(dot - base) : ZoStrLen(base);
    return ZoStrLen(name) == n && ZoStrNICmp(base, name, n) == 0;
}

void CharFixUp(ZoGCutSceneData *image) {
    CutSceneManager *m = TheCutSceneManager;
    if (!m || !image->chars)
        return;
    for (int i = 0; i < image->chars->count; ++i) {
        ZoGCutChar &c = image->chars->records[i];
        if (void *object = m->FindObject(c.name)) {
            c.spare95 = CUTSCENE_CHAR_MODEL;
            c.object = object;
        } else {
            c.spare95 = CUTSCENE_CHAR_LIVE;
            c.object = m->FindBinding(c.name);
        }
    }
}

void *CharCreate(ZoGCutChar *record, ZoGCutCharEntry *entry, uint8_t **) {
    if (record->spare95 == CUTSCENE_CHAR_MODEL || record->spare95 == CUTSCENE_CHAR_LIVE)
        entry->object = record->object;
    return entry->object;
}

void CharReset(ZoGCutSceneInst *inst) {
    const ZoGCutCharSys *chars = inst->image ? inst->image->chars : nullptr;
    for (int i = 0; chars && inst->chars && i < chars->count; ++i) {
        ZoGCutCharEntry &e = inst->chars[i];
        e.game1 = 0;
        e.game[0] = 0;
        e.game[1] = 0xFF;
        if (chars->records[i].spare95 == CUTSCENE_CHAR_LIVE)
            e.time = 1.0f;
    }
}

void DrawModel(ZoHGobj *object, const void *anim, const VuMtx &matrix, float t) {
    if (!object || object->jointCount > kMaxJoints)
        return;
    if (anim)
        ZoHGobjEvalAnimJoints(object, nullptr, nullptr, 0, anim, jointBuffer, nullptr, nullptr, t);
    else
        for (int j = 0; j < object->jointCount; ++j)
            jointBuffer[j] = ZoMtxIdentityConst;
    const int16_t part = 0;
    ZoRndrHGobj(object, &matrix, 1, &part, jointBuffer, nullptr, 0);
}

void CharDraw(ZoGCutSceneInst *inst, ZoGCutSceneData *, ZoGCutCharEntry *entry, ZoGCutChar *record,
              int, float t) {
    VuMtx m = ZoMtxIdentityConst;
    int visible = 0;
    ZoGCutCharEvaluate(record, &m, &visible, nullptr, nullptr, nullptr, nullptr, nullptr, t);
    if (!visible)
        return;
    if (inst->flags & ZOGCUTF_PLACED) {
        VuMtx placed;
        ZoMtxMulAffine(&placed, &m, &inst->placement);
        m = placed;
    }
    if (record->spare95 == CUTSCENE_CHAR_MODEL) {
        entry->time = t;
        DrawModel(static_cast<ZoHGobj *>(entry->object), record->anim[1], m, t);
    } else if (record->spare95 == CUTSCENE_CHAR_LIVE) {
        CutSceneBinding *b = static_cast<CutSceneBinding *>(entry->object);
        if (!b->creature) {
            b->flags |= 2;
            DrawModel(static_cast<ZoHGobj *>(b->model), record->anim[1], m, t);
        }
    }
}

} // namespace

ZoGCutSceneData *&CutSceneImage(CutSceneNode *node) {
    return node->image;
}
ZoGCutSceneInst *&CutSceneInstance(CutSceneNode *node) {
    return node->instance;
}

// ---- The camera ----

CutSceneCamera::CutSceneCamera() : CameraThing(QF_BASECAM), camera(ZoCameraCreate()), viewport{} {
    ZoViewportGetRect(viewport);
    if (camera) {
        camera->aspect = 0.75f;
        camera->nearclip = 0.15f;
        camera->farclip = 3000.0f;
        camera->scale[0] = 1.0f;
    }
}

CutSceneCamera::~CutSceneCamera() {
    ZoCameraDestroy(camera);
}

void CutSceneCamera::ApplyView(int editorActive) {
    if (editorActive || !camera)
        return;
    ZoViewportSet(viewport);
    ZoViewportUpdate();
    ZoCameraSet(camera);
    // The lighting block's matrix as the game camera gives it.
    const VuMtx &c = ZoCameraGetCurrentRecord()->mtx;
    VuMtx light{};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            light.m[r][k] = c.m[k][r] * 0.5f;
    light.m[3][0] = 0.5f;
    light.m[3][1] = 0.5f;
    light.m[3][3] = 1.0f;
    ZoRndrSetFxMatrix(&light);
}

// ---- The manager ----

CutSceneManager::CutSceneManager() : SoleThing(this, QF_CUTSCENEMANAGER), state(0) {
    ClearBindings();
    ZoGCutSceneInit(kLocatorTypes);
    ZoGCutSetCharFixUpFn(CharFixUp);
    ZoGCutSetCharCreateFn(CharCreate);
    ZoGCutSetCharResetFn(CharReset);
    ZoGCutSetCharDrawFn(CharDraw);
    enabled = 1;
    setReady = 1;
    ClearControllers();
}

CutSceneManager::~CutSceneManager() {
    ZoGCutSceneInit(nullptr);
    ZoGCutSetCharFixUpFn(nullptr);
    ZoGCutSetCharCreateFn(nullptr);
    ZoGCutSetCharResetFn(nullptr);
    ZoGCutSetCharDrawFn(nullptr);
}

void CutSceneManager::ClearBindings() {
    bindingCount = 0;
    std::memset(bindings, 0, sizeof bindings);
}

CutSceneBinding *CutSceneManager::FindBinding(const char *name) {
    for (int i = bindingCount - 1; i >= 0; --i)
        if (bindings[i].name && name && !ZoStrICmp(bindings[i].name, name))
            return &bindings[i];
    if (bindingCount >= CUTSCENE_BINDINGS)
        return nullptr;
    CutSceneBinding &b = bindings[bindingCount++];
    b = CutSceneBinding{nullptr, nullptr, name, 1};
    return &b;
}

void *CutSceneManager::FindObject(const char *name) {
    if (!currentSet || !currentSet->loaded)
        return nullptr;
    for (auto *o = First<CutSceneObjectNode>(currentSet->objects); o; o = Next(o))
        if (SameBase(o->file, name))
            return o->loaded;
    return nullptr;
}

void CutSceneManager::ReadSet(CutSceneLists *set, int pending, ZoGScn *defaultScene) {
    set->loaded = 1;
    uint32_t top = *windowTop;
    for (auto *s = First<CutSceneSceneNode>(set->scenes); s; s = Next(s)) {
        ZoGScn *scene = ZoGScnRead(&top, windowEnd, s->name);
        s->loaded = scene;
    }
    for (auto *o = First<CutSceneObjectNode>(set->objects); o; o = Next(o)) {
        ZoHGobj *object = ZoGHGRead(o->file, &top, windowEnd);
        o->loaded = object;
    }
    for (auto *c = First<CutSceneNode>(set->cutScenes); c; c = Next(c)) {
        if (!c->file)
            continue;
        uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
        uint8_t *end = reinterpret_cast<uint8_t *>(uintptr_t(windowEnd));
        ZoGCutSceneData *image = ZoGCutSceneLoad(c->file, &cursor, &end, 0);
        top = uint32_t(uintptr_t(cursor));
        CutSceneImage(c) = image;
        if (!image)
            continue;
        ZoGScn *scene = nullptr;
        if (c->scene) {
            scene = c->scene->loaded;
            if (!scene)
                scene = defaultScene;
        }
        if (!scene && LevelWorld)
            scene = LevelWorld->scene;
        if (ZoGCutCharSys *chars = image->chars)
            for (int i = 0; i < chars->count; ++i) {
                ZoGCutChar &k = chars->records[i];
                if (c->flags & CUTSCENE_INSTANCED)
                    k.flags |= ZOGCUTCHAR_GAME;
                if (c->search && c->replace && k.name && !ZoStrICmp(k.name, c->search))
                    k.name = const_cast<char *>(c->replace);
            }
        c->flags |= CUTSCENE_USABLE;
        ZoGCutSceneFixUp(image, scene, nullptr, 0);
        if (defaultScene) {
            ZoGCutSceneInst *inst =
                instZoGCutSceneCreate(image, nullptr, nullptr, c->name, &cursor, pending);
            top = uint32_t(uintptr_t(cursor));
            CutSceneInstance(c) = inst;
            if (inst)
                inst->rate = c->rate;
        }
    }
    *windowTop = top;
}

void CutSceneManager::Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *) {
    ClearBindings();
    if (!level || !level->cutSceneLists)
        return;
    windowTop = poolTop ? poolTop : VpPoolTop;
    windowEnd = VpPoolEnd;
    if (!windowTop)
        return;
    CutSceneLists *set = level->cutSceneLists;
    if (set->loaded) {
        ZO_ERROR("info->loaded==FALSE");
        return;
    }
    currentSet = set;
    ReadSet(set, 0, level->scene);
}

void CutSceneManager::Unload(LevelRecord *, int) {
    if (CutSceneLists *set = currentSet) {
        for (auto *c = First<CutSceneNode>(set->cutScenes); c; c = Next(c)) {
            if (ZoGCutSceneData *image = CutSceneImage(c))
                ZoGCutSceneRelease(image);
            CutSceneImage(c) = nullptr;
            if (ZoGCutSceneInst *inst = CutSceneInstance(c))
                instZoGCutSceneRemove(inst);
            CutSceneInstance(c) = nullptr;
        }
        for (auto *s = First<CutSceneSceneNode>(set->scenes); s; s = Next(s))
            s->loaded = nullptr;
        for (auto *o = First<CutSceneObjectNode>(set->objects); o; o = Next(o))
            o->loaded = nullptr;
        set->loaded = 0;
    }
    currentSet = nullptr;
    currentCinematic = nullptr;
}

ZoGCutSceneInst *CutSceneManager::GetCutSceneInstance(const char *name) {
    if (!currentSet || !currentSet->loaded || !name)
        return nullptr;
    for (auto *c = First<CutSceneNode>(currentSet->cutScenes); c; c = Next(c)) {
        if (!c->name || ZoStrICmp(c->name, name))
            continue;
        ZoGCutSceneData *image = CutSceneImage(c);
        if (!image)
            return nullptr;
        if (ZoGCutSceneInst *inst = CutSceneInstance(c))
            return inst;
        if (!(c->flags & CUTSCENE_USABLE) || !windowTop)
            return nullptr;
        ZoGScn *scene = c->scene ? c->scene->loaded : nullptr;
        if (!scene && LevelWorld)
            scene = LevelWorld->scene;
        ZoGCutSceneFixUp(image, scene, nullptr, 0);
        uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(*windowTop));
        ZoGCutSceneInst *inst = instZoGCutSceneCreate(image, nullptr, nullptr, c->name, &cursor, 1);
        *windowTop = uint32_t(uintptr_t(cursor));
        // Made on the main thread: the next update takes it onto the active list.
        setReady = 1;
        if (inst)
            inst->rate = c->rate;
        CutSceneInstance(c) = inst;
        return inst;
    }
    return nullptr;
}

int CutSceneManager::PlayInstance(ZoGCutSceneInst *inst, int, int forward, int holdAtEnd,
                                  int reset) {
    if (!inst)
        return 0;
    if (reset) {
        instZoGCutSceneReset(inst);
        if (!forward)
            instZoGCutSceneSkipToEnd(inst);
    }
    instZoGCutSceneSetHoldAtEnd(inst, holdAtEnd);
    instZoGCutScenePlay(inst, forward);
    SetCurrent(inst);
    return 1;
}

int CutSceneManager::PlayByName(const char *name, int unused, int forward, int holdAtEnd,
                                int reset) {
    ZoGCutSceneInst *inst = GetCutSceneInstance(name);
    return inst ? PlayInstance(inst, unused, forward, holdAtEnd, reset) : 0;
}

void CutSceneManager::SetCurrent(ZoGCutSceneInst *inst) {
    if (!inst || !inst->camera)
        return;
    if (currentCinematic && currentCinematic != inst)
        instZoGCutSceneHalt(currentCinematic);
    currentCinematic = inst;
    if (inst->name[0])
        signalName = inst->name;
}

void CutSceneManager::PreUpdate(GameControls *, ZoPad **) {
    if (enabled)
        ZoGCutSceneUpdateAll(GameSys.halted, 0, FrameTiming.dt);
}

void CutSceneManager::Update(GameControls *, ZoPad **) {
    if (setReady) {
        setReady = 0;
        ZoGCutSceneActivatePending();
    }
    ZoGCutCamera3 &cam = ZoGCutScene.camera;
    if (cam.active) {
        if (embeddedCamera.camera)
            embeddedCamera.camera->mtx = cam.matrix;
        cinematicCountdown = 3;
        cam.active = 0;
    } else {
        if (cinematicCountdown >= 1)
            --cinematicCountdown;
        currentCinematic = nullptr;
        signalName = nullptr;
    }
    state = cinematicCountdown;
    scriptStarted = 0;
    StepControllers(FrameTiming.dt);
}

void CutSceneManager::RenderLate(uint32_t) {
    if (setReady || !currentSet || !enabled)
        return;
    LevelApplyLights();
    ZoGCutSceneRenderAll(GameSys.halted);
}

void CutSceneManager::Reset() {
    ZoGCutScene.camera.active = 0;
    ClearControllers();
    if (!currentSet)
        return;
    for (auto *c = First<CutSceneNode>(currentSet->cutScenes); c; c = Next(c))
        if (CutSceneImage(c) && CutSceneInstance(c))
            instZoGCutSceneReset(CutSceneInstance(c));
}
