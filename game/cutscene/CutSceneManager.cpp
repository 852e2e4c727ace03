// The cut-scene manager: the global set read once, the level's set read at
// load with an instance per cut-scene, the characters' set, the look-ups,
// playing and stopping, the cinematic countdown and the runtime's frame
// steps and camera.
#include "CutSceneManager.h"

#include <cstring>

#include "game/framework/VPAllocator.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/charsys/charbase.h"
#include "gcutscn.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "zoanim.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogscn.h"
#include "zohgobj.h"
#include "zorndr.h"
#include "zospecial.h"
#include "zostring.h"
#include "zothread.h"
#include "zoviewport.h"

// Reads sets of cut-scenes into a memory pool, makes their instances and runs the cinematic on
// screen. A set is read in a fixed order (scenes, objects, cut-scenes), and the callbacks that
// Init installs must be in place first, because each image is fixed up as it is read. SetCurrent
// keeps one instance with a camera as the current cinematic, and Update follows the runtime's
// camera through the state counter to switch letterbox, HUD and messages. setReady and
// pendingRequest hold back activation and rendering until a read is over.
CutSceneManager *TheCutSceneManager;
CutSceneLinks CutSceneGame;

namespace {

template <typename T> T *First(const CSListHeader<T> &list) {
    return list.head;
}
template <typename T> T *Next(T *node) {
    return node->link.next;
}
// The node must not be in a list already, as its links are overwritten. In an empty list the tail
// is null, so the head is set instead.
template <typename T> void Append(CSListHeader<T> *list, T *node) {
    node->link.next = nullptr;
    node->link.prev = list->tail;
    (list->tail ? list->tail->link.next : list->head) = node;
    list->tail = node;
    list->count++;
}
// The node must belong to this list: at either end it rewrites the head or tail. Its memory is not
// given back.
template <typename T> void Unlink(CSListHeader<T> *list, T *node) {
    (node->link.prev ? node->link.prev->link.next : list->head) = node->link.next;
    (node->link.next ? node->link.next->link.prev : list->tail) = node->link.prev;
    node->link.next = node->link.prev = nullptr;
    list->count--;
}

// The flag is raised when a read begins, even if no image comes of it, so look-ups still test the
// image.
bool Loaded(const CutSceneLists *set) {
    return set && set->loaded;
}

// The game pool as a set's window.
void PointAtPool(CutSceneLists *set, PoolRecord *poolTop, uint32_t poolEnd) {
    // The window holds a pointer to the pool's top, not a copy, so taking from the window moves
    // the pool itself.
    set->window.cursor = poolTop;
    set->window.end = poolEnd;
    set->window.used = 0;
    // A top at or past the end gives 0; the plain unsigned subtraction would wrap to a huge size.
    set->window.left = poolTop && poolEnd > *poolTop ? poolEnd - *poolTop : 0;
}

// A record or string taken from a window: 16-byte aligned, zero-filled,
// null when the window lacks room.
void *Take(CutSceneWindow *w, uint32_t size) {
    if (!w->cursor) {
        ZO_ERROR("Uninitialised Memory Pool");
        return nullptr;
    }
    // Rounds up to 16: 0x1001 becomes 0x1010, while 0x1010 stays.
    const uint32_t at = (*w->cursor + 15u) & ~15u;
    // The first test catches a round-up that wrapped past 32 bits. The size is compared with end -
    // at only once at is known to be within the end, so no sum can overflow.
    if (at < *w->cursor || at > w->end || w->end - at < size)
        return nullptr;
    void *p = reinterpret_cast<void *>(uintptr_t(at));
    std::memset(p, 0, size);
    // Padding counts as used, so this must come before the cursor moves: 0x20 bytes taken at
    // 0x1001 start at 0x1010 and add 0x2F.
    w->used += at + size - *w->cursor;
    *w->cursor = at + size;
    w->left = w->end - *w->cursor;
    return p;
}

// The terminator is included, so "abc" takes 4 bytes. The text must not be null.
const char *TakeString(CutSceneWindow *w, const char *text) {
    const uint32_t n = uint32_t(ZoStrLen(text)) + 1;
    char *p = static_cast<char *>(Take(w, n));
    if (p)
        std::memcpy(p, text, n);
    return p;
}

// The record's scene, else the level's.
ZoGScn *SceneOf(const CutSceneNode *c) {
    ZoGScn *scene = c->scene ? c->scene->loaded : nullptr;
    if (!scene && LevelWorld)
        scene = LevelWorld->scene;
    return scene;
}

int ParticleList() {
    return CutSceneGame.particleList ? CutSceneGame.particleList() : 0;
}

AIMessageBoard *Board() {
    return CutSceneGame.messageBoard ? CutSceneGame.messageBoard() : nullptr;
}

// The name is null when no cinematic has set one, and nothing is sent then. Callers pass 1 when a
// cinematic begins and 2 when it ends.
void Signal(const char *name, float value) {
    if (name)
        AISysSetMessage(Board(), name, nullptr, value);
}

// With the hook unset there is no player, so letterbox, HUD and cinematic messages are all left
// out.
bool HasPlayer() {
    return CutSceneGame.hasPlayer && CutSceneGame.hasPlayer();
}

bool LevelComplete() {
    return CutSceneGame.levelComplete && CutSceneGame.levelComplete() > 0.0f;
}

void Fadeout() {
    if (g_guiMaker)
        g_guiMaker->SetWindowState("Fadeout", 1);
}

// The path up to and including its last "\", else its last "/".
int DirectoryLength(const char *path) {
    // "chars\hero.cut" gives 6. A path without a separator gives 0, so names built from it have no
    // folder.
    const char *slash = std::strrchr(path, '\\');
    if (!slash)
        slash = std::strrchr(path, '/');
    return slash ? int(slash - path) + 1 : 0;
}

// Each character's optional blend-shape animation beside the cut-scene file.
void LoadBlendShapes(const CutSceneNode *c, ZoGCutSceneData *image, uint32_t *top, uint32_t end) {
    ZoGCutCharSys *chars = image->chars;
    const int dir = DirectoryLength(c->file);
    for (int i = 0; chars && i < chars->count; ++i) {
        ZoGCutChar &k = chars->records[i];
        if (!k.name)
            continue;
        char path[256];
        // The 5 is ".bsa" and its terminator. A path that does not fit is skipped, not cut short.
        if (dir + ZoStrLen(k.name) + 5 > int(sizeof path))
            continue;
        std::memcpy(path, c->file, size_t(dir));
        path[dir] = 0;
        ZoStrCat(path, k.name);
        ZoStrCat(path, ".bsa");
        if (ZoFileExists(path))
            k.anim[2] = ZoAnimDataLoadNamed(path, top, end);
    }
}

// Steps 3 to 5 of reading one cut-scene: names, fix-up, blend shapes.
void PrepareImage(CutSceneNode *c, ZoGCutSceneData *image, ZoGScn *scene, uint32_t *top,
                  uint32_t end) {
    // The names and flags are changed before the fix-up, because CutSceneCharFixUp looks
    // characters up by them.
    if (ZoGCutCharSys *chars = image->chars)
        for (int i = 0; i < chars->count; ++i) {
            ZoGCutChar &k = chars->records[i];
            if (c->flags & CUTSCENE_INSTANCED)
                k.flags |= ZOGCUTCHAR_GAME;
            // The image keeps this pointer, so the replacement string must live as long as the
            // image does.
            if (c->search && c->replace && k.name && !ZoStrICmp(k.name, c->search))
                k.name = const_cast<char *>(c->replace);
        }
    // CreateInstanceInBuffer makes no instance for a record without this flag.
    c->flags |= CUTSCENE_USABLE;
    ZoGCutSceneFixUp(image, scene, nullptr, ParticleList());
    // This comes after the renaming, so the file looked for bears the replacement name.
    LoadBlendShapes(c, image, top, end);
}

// The top is written back even when no image results, so whatever the loader took stays taken.
ZoGCutSceneData *LoadImage(CutSceneNode *c, uint32_t *top, uint32_t end) {
    uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(*top));
    uint8_t *stop = reinterpret_cast<uint8_t *>(uintptr_t(end));
    ZoGCutSceneData *image = ZoGCutSceneLoad(c->file, &cursor, &stop, 0);
    *top = uint32_t(uintptr_t(cursor));
    return image;
}

void ListSpecials(const ZoGScn *scene) {
    for (int i = 0; scene && scene->specials && i < scene->specialCount; ++i)
        ZO_DEBUGMSG("  special %d: %s", i,
                    scene->specials[i].name ? scene->specials[i].name : "(none)");
}

// A set's n-th record (from 0, in list order).
CutSceneNode *RecordAt(const CutSceneLists *set, int n) {
    // A null set, a negative n or one past the end gives null.
    for (CutSceneNode *c = set && n >= 0 ? set->cutScenes.head : nullptr; c; c = c->link.next)
        if (n-- == 0)
            return c;
    return nullptr;
}

} // namespace

// Returns a reference, so that callers can store the image through it as well as read it.
ZoGCutSceneData *&CutSceneImage(CutSceneNode *node) {
    return node->image;
}
ZoGCutSceneInst *&CutSceneInstance(CutSceneNode *node) {
    return node->instance;
}

// ---- The camera ----

CutSceneCamera::CutSceneCamera() : CameraThing(QF_BASECAM), camera(ZoCameraCreate()), viewport{} {
    // The rectangle is taken once, at construction, and ApplyView sets that same one each time.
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
    // The camera's 3x3 part is transposed, which inverts a pure rotation, and halved. With the 0.5
    // offsets in row 3, the x and y of a unit normal move from -1..1 to 0..1: -1 gives 0, 0 gives
    // 0.5 and 1 gives 1.
    VuMtx light{};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            light.m[r][k] = c.m[k][r] * 0.5f;
    light.m[3][0] = 0.5f;
    light.m[3][1] = 0.5f;
    light.m[3][3] = 1.0f;
    ZoRndrSetFxMatrix(&light);
}

// ---- Making and the sets ----

CutSceneManager::CutSceneManager() : SoleThing(this, QF_CUTSCENEMANAGER), state(0) {
    Init();
    ClearControllers();
}

CutSceneManager::~CutSceneManager() {
    // Takes back what Init installed, so that the runtime keeps no pointer to these functions. A
    // callback added in Init needs its line here as well.
    ZoGCutSceneInit(nullptr);
    ZoGCutSetCharFixUpFn(nullptr);
    ZoGCutSetCharCreateFn(nullptr);
    ZoGCutSetCharResetFn(nullptr);
    ZoGCutSetCharUpdateFn(nullptr);
    ZoGCutSetCharDrawFn(nullptr);
    ZoGCutSetLocatorLookupFn(nullptr);
    ZoGCutSetLocatorUpdateFn(nullptr);
}

void CutSceneManager::Init() {
    // The bindings are emptied before any set is read, since reading adds the live characters to
    // them.
    ClearBindings();
    ZoGCutSceneInit(CutSceneLocatorTypes);
    ZoGCutSetCharFixUpFn(CutSceneCharFixUp);
    ZoGCutSetCharCreateFn(CutSceneCharCreate);
    ZoGCutSetCharResetFn(CutSceneCharReset);
    ZoGCutSetCharUpdateFn(CutSceneCharUpdate);
    ZoGCutSetCharDrawFn(CutSceneCharDraw);
    ZoGCutSetLocatorLookupFn(CutSceneSoundLookup);
    ZoGCutSetLocatorUpdateFn(CutSceneSoundUpdate);
    // The global set lives in the pool below the level mark for the run.
    for (CutSceneLists *set : {CutScenes.global, characterSet})
        if (set && VpPoolTop) {
            // Both sets draw on the same pool, so the second starts where the first left the top.
            PointAtPool(set, VpPoolTop, VpPoolEnd);
            // Without a default scene the images are read but ReadSet makes no instances.
            LoadSet(set, nullptr);
            setReady = 1;
        }
    state = 0;
    signalName = nullptr;
    enabled = 1;
    setReady = 1;
}

void CutSceneManager::ClearBindings() {
    bindingCount = 0;
    std::memset(bindings, 0, sizeof bindings);
}

// Searched from the newest back, so of two bindings with one name the later is found.
CutSceneBinding *CutSceneManager::FindBinding(const char *name) {
    for (int i = bindingCount - 1; i >= 0; --i)
        if (bindings[i].name && name && !ZoStrICmp(bindings[i].name, name))
            return &bindings[i];
    return nullptr;
}

CutSceneBinding *CutSceneManager::AddBinding(const char *name) {
    if (bindingCount >= CUTSCENE_BINDINGS) {
        ZO_DEBUGMSG("CutSceneManager: no room for live character %s", name ? name : "");
        return nullptr;
    }
    CutSceneBinding &b = bindings[bindingCount++];
    // The name is kept as a pointer and must outlive the binding. The model stays null until
    // RefreshBindingModels fills it.
    b = CutSceneBinding{nullptr, nullptr, name, CUTSCENE_BINDING_MADE};
    return &b;
}

// A creature without a model is refused, since drawing takes the model from the creature once it
// is bound.
int CutSceneManager::BindCreature(const char *name, void *creature) {
    CutSceneBinding *b = FindBinding(name);
    if (!b || !creature || !CutSceneGame.creatureModel || !CutSceneGame.creatureModel(creature))
        return 0;
    b->creature = creature;
    return 1;
}

ZoHGobj *CutSceneManager::FindCreatureModel(const char *name) {
    return CutSceneGame.aiCreatureModel ? CutSceneGame.aiCreatureModel(name) : nullptr;
}

// Names that are not found get a null model, which replaces any earlier one.
void CutSceneManager::RefreshBindingModels() {
    for (int i = bindingCount - 1; i >= 0; --i)
        bindings[i].model = FindCreatureModel(bindings[i].name);
}

void *CutSceneManager::FindObject(const char *name, int gameCreated) {
    if (Loaded(currentSet) && name)
        for (auto *o = First<CutSceneObjectNode>(currentSet->objects); o; o = Next(o)) {
            if (!o->file)
                continue;
            // The file name without folders and extension names the character.
            const char *base = o->file;
            // For "chars\Hero.low.x" the base starts at "Hero", and the cut at the first dot
            // leaves 4 characters to compare with the name.
            for (const char *p = o->file; *p; ++p)
                if (*p == '\\' || *p == '/')
                    base = p + 1;
            const char *dot = std::strchr(base, '.');
            const int n = dot ? int(dot - base) : ZoStrLen(base);
            if (ZoStrLen(name) == n && ZoStrNICmp(base, name, n) == 0) {
                if (o->loaded)
                    return o->loaded;
                // The file matched but is not loaded: the search of the objects ends and only the
                // character definitions are left to try.
                break;
            }
        }
    if (gameCreated && name)
        if (CHARDEF *def = charbaseFindCharDef(name))
            return def->model;
    return nullptr;
}

// A set already loaded is refused, as reading it again would overwrite the pointers to its loaded
// data.
void CutSceneManager::LoadSet(CutSceneLists *set, ZoGScn *defaultScene) {
    if (set->loaded) {
        ZO_ERROR("info->loaded==FALSE");
        return;
    }
    // Set before reading, because the fix-up of each image searches currentSet for its characters'
    // models.
    currentSet = set;
    ReadSet(set, 0, defaultScene);
}

void CutSceneManager::ReadSet(CutSceneLists *set, int pending, ZoGScn *defaultScene) {
    // Raised at the start, not the end: FindObject ignores a set that is not loaded, and the
    // fix-ups below depend on it.
    set->loaded = 1;
    CutSceneWindow &w = set->window;
    if (!w.cursor)
        return;
    // The read works on a copy of the top and stores it once at the end, so nothing else may take
    // from this pool in the meantime.
    uint32_t top = *w.cursor;
    const uint32_t start = top;
    // Scenes and objects come first, since the cut-scenes are fixed up against both.
    for (auto *s = First<CutSceneSceneNode>(set->scenes); s; s = Next(s)) {
        s->loaded = ZoGScnRead(&top, w.end, s->name);
        ListSpecials(s->loaded);
    }
    for (auto *o = First<CutSceneObjectNode>(set->objects); o; o = Next(o))
        o->loaded = ZoGHGRead(o->file, &top, w.end);
    for (auto *c = First<CutSceneNode>(set->cutScenes); c; c = Next(c)) {
        if (!c->file)
            continue;
        ZoGCutSceneData *image = LoadImage(c, &top, w.end);
        CutSceneImage(c) = image;
        if (!image)
            continue;
        // The record's own scene is preferred. If it names one that did not load, the default
        // scene is used; failing that, or with none named, the level world's scene.
        ZoGScn *scene = nullptr;
        if (c->scene) {
            scene = c->scene->loaded;
            if (!scene)
                scene = defaultScene;
        }
        if (!scene && LevelWorld)
            scene = LevelWorld->scene;
        PrepareImage(c, image, scene, &top, w.end);
        // The instance is placed in the pool directly behind its image. Reads without a default
        // scene leave this to CreateInstanceInBuffer.
        if (defaultScene) {
            uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
            ZoGCutSceneInst *inst =
                instZoGCutSceneCreate(image, nullptr, nullptr, c->name, &cursor, pending);
            top = uint32_t(uintptr_t(cursor));
            CutSceneInstance(c) = inst;
            if (inst)
                inst->rate = c->rate;
        }
    }
    *w.cursor = top;
    // Counts all that was taken since the start: scenes, objects, images, blend shapes and
    // instances.
    w.used += top - start;
    w.left = w.end > top ? w.end - top : 0;
}

// Reads a single record into the caller's window and makes no instance. Only the record's own
// scene is used here; the level's scene can still come in at the second fix-up, when an instance
// is made.
void CutSceneManager::ReadCutScene(CutSceneNode *record, CutSceneWindow *window) {
    if (!record || !window || !window->cursor || !record->file)
        return;
    uint32_t top = *window->cursor;
    ZoGCutSceneData *image = LoadImage(record, &top, window->end);
    CutSceneImage(record) = image;
    if (image)
        PrepareImage(record, image, record->scene ? record->scene->loaded : nullptr, &top,
                     window->end);
    // The amount used is worked out from the old cursor, so it has to come before the cursor is
    // stored.
    window->used += top - *window->cursor;
    *window->cursor = top;
    window->left = window->end > top ? window->end - top : 0;
}

void CutSceneManager::PostLoadSet(CutSceneLists *set) {
    if (set->loaded) {
        ZO_ERROR("info->loaded==FALSE");
        return;
    }
    currentSet = set;
    // The request carries the bytes of the set's pointer, not the set, and BackgroundReadSet
    // copies them back out. While pendingRequest is set, Update activates nothing and RenderLate
    // draws nothing.
    pendingRequest = bgPostRequest(BackgroundReadSet, BackgroundReadDone, &set, sizeof set);
}

void CutSceneManager::BackgroundReadSet(BackgroundRequest *request) {
    CutSceneLists *set;
    std::memcpy(&set, request->data, sizeof set);
    // Pending is 1 and the default scene null, so this read makes no instances; they are made on
    // demand later.
    if (TheCutSceneManager)
        TheCutSceneManager->ReadSet(set, 1, nullptr);
}

void CutSceneManager::BackgroundReadDone(BackgroundRequest *) {
    if (TheCutSceneManager) {
        // Update needs both changes before it activates anything: no request pending and setReady
        // raised.
        TheCutSceneManager->pendingRequest = nullptr;
        TheCutSceneManager->setReady = 1;
    }
}

void CutSceneManager::ReleaseSet(CutSceneLists *set) {
    ReleaseCutSceneAssets(set);
}

void ReleaseCutSceneAssets(CutSceneLists *set) {
    if (!set)
        return;
    for (auto *s = First<CutSceneSceneNode>(set->scenes); s; s = Next(s))
        ReleaseSceneHandle(&s->loaded);
    for (auto *o = First<CutSceneObjectNode>(set->objects); o; o = Next(o)) {
        ZoHGobjDestroy(o->loaded);
        o->loaded = nullptr;
    }
    for (auto *c = First<CutSceneNode>(set->cutScenes); c; c = Next(c)) {
        if (ZoGCutSceneData *image = CutSceneImage(c)) {
            ZoGCutSceneRelease(image);
            CutSceneImage(c) = nullptr;
            if (ZoGCutSceneInst *inst = CutSceneInstance(c))
                instZoGCutSceneRemove(inst);
            CutSceneInstance(c) = nullptr;
        }
    }
    // Lets LoadSet accept the set again. The list of records is kept, and the pool's top is not
    // moved back here.
    set->loaded = 0;
}

void CutSceneManager::ResetSetInstances(CutSceneLists *set) {
    for (auto *c = set ? First<CutSceneNode>(set->cutScenes) : nullptr; c; c = Next(c))
        if (CutSceneImage(c) && CutSceneInstance(c))
            instZoGCutSceneReset(CutSceneInstance(c));
}

// The bindings are emptied first because the read fills them anew. A level without cut-scene lists
// therefore ends with none.
void CutSceneManager::Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *) {
    ClearBindings();
    if (!level || !level->cutSceneLists)
        return;
    PoolRecord *top = poolTop ? poolTop : VpPoolTop;
    if (!top)
        return;
    CutSceneLists *set = level->cutSceneLists;
    PointAtPool(set, top, VpPoolEnd);
    LoadSet(set, level->scene);
    // Must follow LoadSet, as locators are found through the instances it makes.
    ResolveLocators();
}

void CutSceneManager::Unload(LevelRecord *level, int) {
    // The level's set only: the global set stays read for the whole run.
    CutSceneLists *set = level ? level->cutSceneLists : currentSet;
    if (set != CutScenes.global)
        ReleaseCutSceneAssets(set);
    if (characterSet)
        ReleaseCutSceneAssets(characterSet);
    // Controllers hold pointers to instances of the set just released, so they are cleared with
    // it.
    ClearControllers();
    currentSet = nullptr;
    ResolveLocators(); // unset until the next level's cut-scenes hold them
    currentCinematic = nullptr;
    signalName = nullptr;
}

// With the camera inactive, the next Update ends a cinematic still marked as running, unless a
// camera is raised again before it.
void CutSceneManager::Reset() {
    ZoGCutScene.camera.active = 0;
    ClearControllers();
    ResetSetInstances(currentSet);
}

// ---- The characters' set ----

CutSceneLists *CutSceneManager::CreateCharacterSet(uint32_t start, uint32_t end) {
    uint32_t cursor = start;
    CutSceneWindow w{&cursor, end, 0, end > start ? end - start : 0};
    auto *set = static_cast<CutSceneLists *>(Take(&w, sizeof(CutSceneLists)));
    if (set) {
        // A null cursor makes ReadSet mark the set loaded and read nothing, so a window must be
        // pointed at a pool before the set is read.
        set->window = CutSceneWindow{};
        set->window.end = end;
    }
    // When the record does not fit, this stores null and the characters' set is absent.
    characterSet = set;
    return set;
}

CutSceneNode *CutSceneManager::AddCharacterCutScene(const char *name, const char *path,
                                                    const char *sceneName, uint32_t start,
                                                    uint32_t end) {
    if (!name || !path || !sceneName || !characterSet)
        return nullptr;
    uint32_t cursor = start;
    CutSceneWindow w{&cursor, end, 0, end > start ? end - start : 0};
    auto *c = static_cast<CutSceneNode *>(Take(&w, sizeof(CutSceneNode)));
    if (!c)
        return nullptr;
    // Both strings are copied into the buffer, so the caller's need not last. One that finds no
    // room is null, and ReadSet skips a record without a file.
    c->name = TakeString(&w, name);
    c->file = TakeString(&w, path);
    c->rate = 30.0f;
    CutSceneSceneNode *scene = nullptr;
    // Cut-scenes naming the same scene share one scene record, so that the scene is read once.
    for (auto *s = First<CutSceneSceneNode>(characterSet->scenes); s && !scene; s = Next(s))
        if (s->name && !ZoStrICmp(s->name, sceneName))
            scene = s;
    if (!scene) {
        scene = static_cast<CutSceneSceneNode *>(Take(&w, sizeof(CutSceneSceneNode)));
        if (scene) {
            scene->name = TakeString(&w, sceneName);
            Append(&characterSet->scenes, scene);
        }
    }
    // Null if there was no room for the scene record; the level's scene is used in that case.
    c->scene = scene;
    Append(&characterSet->cutScenes, c);
    return c;
}

int CutSceneManager::RemoveCharacterCutScene(CutSceneNode *record) {
    if (!characterSet)
        return 0;
    // With a null record nothing is removed and the call only reports the number of scenes, which
    // is what is returned in either case.
    if (record) {
        Unlink(&characterSet->cutScenes, record);
        for (auto *s = First<CutSceneSceneNode>(characterSet->scenes); s; s = Next(s))
            if (s == record->scene) {
                Unlink(&characterSet->scenes, s);
                break;
            }
    }
    return int(characterSet->scenes.count);
}

// ---- Look-ups ----

ZoGCutSceneData *CutSceneManager::FindCutSceneData(const char *name) {
    // The global set is searched first, so its cut-scene wins over one of the same name in the
    // level's set. A record without an image does not end the search.
    for (CutSceneLists *set : {CutScenes.global, currentSet, characterSet})
        if (Loaded(set))
            if (const CutSceneNode *c = set->FindRecord(name))
                if (c->image)
                    return c->image;
    return nullptr;
}

ZoGScn *CutSceneManager::FindScene(const char *name) {
    for (CutSceneLists *set : {CutScenes.global, currentSet, characterSet})
        if (Loaded(set))
            if (ZoGScn *scene = set->FindScene(name))
                return scene;
    return nullptr;
}

// Only the current set is searched. The first request for a record may make its instance, which
// takes pool memory.
ZoGCutSceneInst *CutSceneManager::GetCutSceneInstance(const char *name) {
    if (!Loaded(currentSet) || !name)
        return nullptr;
    CutSceneNode *c = currentSet->FindRecord(name);
    return c ? CreateInstance(c) : nullptr;
}

ZoGCutSceneInst *CutSceneManager::CreateInstance(CutSceneNode *record) {
    if (!Loaded(currentSet) || !currentSet->window.cursor || !record)
        return nullptr;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(*currentSet->window.cursor));
    ZoGCutSceneInst *inst = CreateInstanceInBuffer(record, &cursor);
    *currentSet->window.cursor = uint32_t(uintptr_t(cursor));
    return inst;
}

ZoGCutSceneInst *CutSceneManager::CreateInstanceInBuffer(CutSceneNode *record, uint8_t **cursor) {
    if (!record || !CutSceneImage(record))
        return nullptr;
    // A record has one instance, and later requests share it without taking any memory.
    if (ZoGCutSceneInst *inst = CutSceneInstance(record))
        return inst;
    if (!(record->flags & CUTSCENE_USABLE))
        return nullptr;
    ZoGCutSceneData *image = CutSceneImage(record);
    // Fixed up again because a scene that was absent when the image was read may be there now.
    ZoGCutSceneFixUp(image, SceneOf(record), nullptr, ParticleList());
    ZoGCutSceneInst *inst = instZoGCutSceneCreate(image, nullptr, nullptr, record->name, cursor,
                                                  bgThreadEnabled ? 1 : 0);
    // Made after the load: the next update takes it onto the active list.
    setReady = 1;
    if (inst)
        inst->rate = record->rate;
    // A failure stores null, so the next request tries again.
    CutSceneInstance(record) = inst;
    return inst;
}

// Matches the text within the kind's name and returns the first hit. The locator belongs to the
// image, so its rest matrix does not include the instance's placement.
ZoGCutLocator *CutSceneManager::FindLocator(ZoGCutSceneInst *inst, const char *text) {
    const ZoGCutLocatorSys *l = inst && inst->image ? inst->image->locators : nullptr;
    for (int i = 0; l && l->locators && text && i < l->count; ++i) {
        const ZoGCutLocatorKind &k = l->kinds[l->locators[i].kind];
        if (k.name && ZoStrIStr(k.name, text))
            return &l->locators[i];
    }
    return nullptr;
}

// ---- Named locators ----

CutSceneNamedLocator *CutSceneManager::LookupLocator(const char *name) {
    if (!name || !name[0])
        return nullptr;
    // The name is cut to the stored length before comparing. Otherwise an overlong name would
    // never match its own entry and would take a new slot on each call.
    char held[CUTSCENE_NAME_SIZE];
    ZoStrNCpy(held, name, sizeof held);
    for (CutSceneNamedLocator &l : namedLocators)
        if (l.name[0] && ZoStrICmp(l.name, held) == 0)
            return &l;
    // A free slot is taken only after the whole table has been searched, which keeps names unique.
    // When the table is full the result is null.
    for (CutSceneNamedLocator &l : namedLocators)
        if (!l.name[0]) {
            std::memcpy(l.name, held, sizeof l.name);
            ResolveLocator(&l);
            return &l;
        }
    return nullptr;
}

// The first cut-scene of the level's set holding a locator of that kind.
void CutSceneManager::ResolveLocator(CutSceneNamedLocator *l) {
    // A set of -1 with a zero position means not found.
    l->set = -1;
    l->position = ZoVec{};
    for (auto *c = currentSet ? First<CutSceneNode>(currentSet->cutScenes) : nullptr; c;
         c = Next(c)) {
        ZoGCutSceneInst *inst = CutSceneInstance(c);
        const ZoGCutLocator *found = inst ? FindLocator(inst, l->name) : nullptr;
        if (!found)
            continue;
        const ZoVec rest{found->rest.m[3][0], found->rest.m[3][1], found->rest.m[3][2]};
        l->position = rest;
        if (inst->flags & ZOGCUTF_PLACED)
            ZoVecMtxTransform(&l->position, &rest, &inst->placement);
        // The index of the locator in its image's table: the third one gives 2.
        l->set = static_cast<int32_t>(found - inst->image->locators->locators);
        return;
    }
}

void CutSceneManager::ResolveLocators() {
    for (CutSceneNamedLocator &l : namedLocators)
        if (l.name[0])
            ResolveLocator(&l);
}

// Record n of the global set, then of the characters' set.
CutSceneNode *CutSceneManager::RecordByIndex(int n) {
    // With 5 global records, n = 7 is record 2 of the characters' set. A negative n goes to the
    // global set and gives null.
    const int global = CutScenes.global ? int(CutScenes.global->cutScenes.count) : 0;
    return n < global ? RecordAt(CutScenes.global, n) : RecordAt(characterSet, n - global);
}

const char *CutSceneManager::GetCutSceneNameByIndex(int n) {
    const CutSceneNode *c = RecordByIndex(n);
    return c ? c->name : nullptr;
}

ZoGCutSceneData *CutSceneManager::GetCutSceneDataByIndex(int n) {
    CutSceneNode *c = RecordByIndex(n);
    return c ? CutSceneImage(c) : nullptr;
}

// Counts the same two sets that RecordByIndex walks, so valid indices run from 0 to this count
// less one; the level's set is not included.
int CutSceneCount() {
    int n = CutScenes.global ? int(CutScenes.global->cutScenes.count) : 0;
    if (TheCutSceneManager && TheCutSceneManager->characterSet)
        n += int(TheCutSceneManager->characterSet->cutScenes.count);
    return n;
}

void CutSceneEnumerate(int n, char **name, void **image) {
    CutSceneManager *m = TheCutSceneManager;
    if (name)
        *name = m ? const_cast<char *>(m->GetCutSceneNameByIndex(n)) : nullptr;
    if (image)
        *image = m ? m->GetCutSceneDataByIndex(n) : nullptr;
}

// ---- Playing ----

int CutSceneManager::PlayInstance(ZoGCutSceneInst *inst, int, int forward, int holdAtEnd,
                                  int reset) {
    if (!inst)
        return 0;
    // Playing backward from a reset has to start at the end. Without a reset the instance goes on
    // from where it stands.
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

int CutSceneManager::PlayBackward(ZoGCutSceneInst *inst) {
    if (!inst)
        return 0;
    instZoGCutScenePlay(inst, 0);
    SetCurrent(inst);
    return 1;
}

// An instance without a camera never becomes current, so it can play beside a cinematic without
// halting it.
void CutSceneManager::SetCurrent(ZoGCutSceneInst *inst) {
    if (!inst || !inst->camera)
        return;
    if (currentCinematic && currentCinematic != inst)
        instZoGCutSceneHalt(currentCinematic);
    currentCinematic = inst;
    // This points into the instance, so it must be cleared before the instance goes, as Unload
    // does. An unnamed instance leaves the pointer as it was.
    if (inst->name[0])
        signalName = inst->name;
}

void CutSceneManager::StopInstance(ZoGCutSceneInst *inst) {
    if (!inst)
        return;
    instZoGCutSceneStop(inst);
    // Stopping any other instance leaves the HUD, the letterbox and the messages alone.
    if (inst != currentCinematic)
        return;
    if (LevelComplete())
        Fadeout();
    if (HasPlayer()) {
        if (CutSceneGame.showHud)
            CutSceneGame.showHud(1);
        if (CutSceneGame.showLetterbox)
            CutSceneGame.showLetterbox(0);
    }
    Signal(signalName, 2.0f);
    // State 3 makes the next Update without a camera run its ending steps too; with the name
    // cleared, the message is not sent twice.
    signalName = nullptr;
    state = 3;
    currentCinematic = nullptr;
}

// ---- The frame ----

void CutSceneManager::PreUpdate(GameControls *, ZoPad **) {
    if (enabled)
        ZoGCutSceneUpdateAll(GameSys.halted, 0, FrameTiming.dt);
}

void CutSceneManager::Update(GameControls *, ZoPad **) {
    // Instances made during a background read wait here until it has finished.
    if (setReady && !pendingRequest) {
        setReady = 0;
        ZoGCutSceneActivatePending();
    }
    ZoGCutCamera3 &cam = ZoGCutScene.camera;
    if (cam.active) {
        if (embeddedCamera.camera)
            embeddedCamera.camera->mtx = cam.matrix;
        // State 0 means no cinematic has run lately, so this is the opening frame; on later frames
        // only the fade-out is looked at.
        if (state == 0) {
            if (HasPlayer()) {
                if (CutSceneGame.showLetterbox)
                    CutSceneGame.showLetterbox(1);
                Signal(signalName, 1.0f);
            }
        } else if (currentCinematic) {
            // The fade starts in the last 0.35 of the length: for a length of 10, once more than
            // 9.65 has been played.
            if (LevelComplete() && instZoGCutSceneGetLength(currentCinematic) - 0.35f <
                                       instZoGCutSceneGetTimePlayed(currentCinematic))
                Fadeout();
        }
        state = 3;
        // Lowered after use, so the camera has to be raised again before the next Update to count
        // as active.
        cam.active = 0;
    } else {
        // The first frame without a camera finds 3 and runs the ending once. The state then falls
        // through 2 and 1 to 0, and a camera returning before 0 does not run the opening steps
        // again.
        if (state == 3) {
            if (HasPlayer()) {
                if (CutSceneGame.showHud && CutSceneGame.hudTimer &&
                    CutSceneGame.hudTimer() == 0.0f)
                    CutSceneGame.showHud(1);
                if (CutSceneGame.showLetterbox)
                    CutSceneGame.showLetterbox(0);
                Signal(signalName, 2.0f);
            }
            if (CutSceneGame.playLevelMusic)
                CutSceneGame.playLevelMusic();
        }
        if (state >= 1)
            --state;
        // Cleared only after the closing message above has used the name.
        currentCinematic = nullptr;
        signalName = nullptr;
    }
    scriptStarted = 0;
    // Stepped last, because the branch above clears currentCinematic and signalName and would drop
    // a cinematic that a controller starts in this frame.
    StepControllers(FrameTiming.dt);
}

void CutSceneManager::RenderLate(uint32_t) {
    // Nothing is drawn while a read is running or instances still wait for activation in Update.
    if (pendingRequest || setReady || !currentSet || !enabled)
        return;
    LevelApplyLights();
    ZoGCutSceneRenderAll(GameSys.halted);
}
