// The download manager: its regions, its job queue and the jobs of the
// player's model (faces, spine, weapons, the seventh slot's material). The
// creature slots and areas are in DownloadCreatures.cpp.
#include "DownloadManager.h"

#include <cstdio>
#include <cstring>

#include "FPSPlayer.h"
#include "GenWeapon.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zothread.h"

// Streams character models into fixed memory regions while the game runs, one background job at a
// time. Init carves the regions and loads the heroes' weapons on the spot; afterwards PreUpdate
// lets each part offer jobs, keeps the best offer and posts it. RunJob executes a job and leaves
// its result in shared state words, which the next PreUpdate reads to decide what to offer next.
// For the seventh slot that word is toy.chain, which leads from material to weapon, spine and
// face. An offer may be lost at any time, so progress has to be read from those words and not from
// having queued something.
DownloadManager *TheDownloadManager;

namespace {
constexpr int GF_NO_TOY = 48;
constexpr int WEAPON_JOB_RUNNING = 10000;
constexpr int WEAPON_RETRY_FRAMES = 5;
constexpr int POST_DELAY = 2;
// The higher number wins in QueueRequest. Ordinary reloads and chain steps share priority 1, so
// between them the first one offered in a frame is kept.
constexpr int PRIORITY_INITIAL_WEAPON = 4, PRIORITY_CHAIN = 1;
constexpr int RECORD_VORSEK = 6;

// Ids 0 to 5 and 6 to 11 run through the same six colours, so ids 1 and 7 both give "Blue". The
// material job builds a file name from these strings and looks up a special by them, so their
// spelling must match the data.
const char *const ColourNames[CHAR_IDS] = {"Red",   "Blue",  "Green", "White", "Brown",
                                           "Black", "Red",   "Blue",  "Green", "White",
                                           "Brown", "Black", "7th"};

// CHAR_NONE equals CHAR_IDS (13), so this one range test also rejects "no character".
bool ValidId(int id) {
    return id >= 0 && id < CHAR_IDS;
}

WeaponEntry *EntryOf(int character, int level) {
    if (!ValidId(character) || !DownloadHooks.weaponEntry)
        return nullptr;
    return DownloadHooks.weaponEntry(character, level);
}
CHARDEF **FaceOf(int character) {
    return ValidId(character) && DownloadHooks.faceChar ? DownloadHooks.faceChar(character)
                                                        : nullptr;
}
CHARDEF **SpineOf(int character) {
    return ValidId(character) && DownloadHooks.spineChar ? DownloadHooks.spineChar(character)
                                                         : nullptr;
}
void LoadAssets(CHARDEF *def, uint32_t *cursor, uint32_t end) {
    if (def && DownloadHooks.loadAssets)
        DownloadHooks.loadAssets(def, cursor, end);
}
CHARINST *CreateInstance(CHARDEF *def) {
    return def && DownloadHooks.createInstance ? DownloadHooks.createInstance(def) : nullptr;
}
void DestroyInstance(CHARINST **inst) {
    if (*inst && DownloadHooks.destroyInstance)
        DownloadHooks.destroyInstance(*inst);
    *inst = nullptr;
}

// A hero's weapon level from the unlock state; out-of-range heroes have none.
int WeaponLevel(int hero) {
    return hero >= 0 && hero < 6 ? Unlock.weaponUpgrade[hero] : 0;
}

// Drops an instance and releases its character: true once nothing of it is left.
template <class T> bool ReleaseLoaded(CHARINST **inst, T **loaded, CHARDEF *def) {
    if (!*loaded)
        return true;
    DestroyInstance(inst);
    if (DownloadReleaseCharacter(def) == 0)
        *loaded = nullptr;
    return *loaded == nullptr;
}

// The job function gets the address of the copy inside the request, not of postedJob. Clearing
// both words afterwards is what makes IsBusy false and lets PreUpdate accept the next job.
void DownloadWork(BackgroundRequest *request) {
    DownloadJob job;
    std::memcpy(&job, request->data, sizeof job);
    if (job.function)
        job.function(reinterpret_cast<DownloadJob *>(request->data));
    if (DownloadManager *m = TheDownloadManager) {
        m->postedJob.kind = DLJOB_NONE;
        m->jobHandle = nullptr;
    }
}

void DownloadDone(BackgroundRequest *) {
    if (DownloadManager *m = TheDownloadManager) {
        m->postedJob.kind = DLJOB_NONE;
        m->jobHandle = nullptr;
    }
}
} // namespace

namespace {
// The character attributes' models as the manager's records: a weapon entry
// per character and level, refreshed from the attributes when asked for.
struct AttribWeapons {
    WeaponEntry entries[CHARATTRIB_COUNT][CHARATTRIB_WEAPONS];
};
AttribWeapons AttribWeaponTable;

// Returns the same address for a given character and level on every call. The weapon records rely
// on that: they compare wanted and loaded as pointers to see whether a reload is due, so a
// temporary entry would look like a new weapon each time.
WeaponEntry *AttribWeaponEntry(int character, int level) {
    CharAttrib *a = CharAttribGet(character);
    if (!a || level < 0 || level >= CHARATTRIB_WEAPONS || !a->Weapons[level].Model)
        return nullptr;
    WeaponEntry &e = AttribWeaponTable.entries[character][level];
    e.character = a->Weapons[level].Model;
    for (int i = 0; i < 3; i++)
        e.cutScenes[i] = a->Weapons[level].CutsceneNames[i];
    return &e;
}
CHARDEF **AttribFace(int character) {
    CharAttrib *a = CharAttribGet(character);
    return a ? &a->FaceChar : nullptr;
}
CHARDEF **AttribSpine(int character) {
    CharAttrib *a = CharAttribGet(character);
    return a ? &a->SpineChar : nullptr;
}
int LoadCharacter(CHARDEF *def, uint32_t *cursor, uint32_t end) {
    return charbaseLoadAssets(def, cursor, end);
}
// The values follow the member order of DownloadCharacterHooks. The two nulls at the end are
// resolveCreature and releaseCharacter; without the latter, DownloadReleaseCharacter falls back to
// DeleteCharacterInstance.
const DownloadCharacterHooks StartHooks = {
    AttribWeaponEntry,       AttribFace, AttribSpine, LoadCharacter, charbaseCreateInstance,
    charbaseDestroyInstance, nullptr,    nullptr};
} // namespace

// The game starts with the real hooks; only tests put others in.
DownloadCharacterHooks DownloadHooks = StartHooks;

void DownloadManagerReset() {
    AttribWeaponTable = {};
    DownloadHooks = StartHooks;
}

int DownloadReleaseCharacter(CHARDEF *def) {
    return DownloadHooks.releaseCharacter ? DownloadHooks.releaseCharacter(def)
                                          : DeleteCharacterInstance(def);
}

const char *CharacterColourName(int id) {
    return ValidId(id) ? ColourNames[id] : nullptr;
}

// With the top at 100 and a size of 50, the region starts at 112 and both end and top become 162.
// The end is not rounded, and the pool's own limit is not tested here.
uint32_t DownloadCarve(PoolRecord *poolTop, uint32_t size, uint32_t *end) {
    const uint32_t start = (*poolTop + 15) & ~15u;
    *poolTop = start + size;
    *end = *poolTop;
    return start;
}

// ---- The manager and its queue ----

DownloadManager::DownloadManager(PoolRecord *poolTop, uint32_t poolEnd)
    : SoleThing(this, QF_DOWNLOADMANAGER) {
    // The owner pointers must be in place before Init, because RequestAll already queues through
    // its owner.
    toy.owner = this;
    spine.owner = this;
    faces.owner = this;
    weapons.owner = this;
    creatures.owner = this;
    faces.flags = ~uint64_t(0);
    Init(0, poolTop, poolEnd);
}

void DownloadManager::Init(int, PoolRecord *poolTop, uint32_t poolEnd) {
    // While this is set, QueueRequest runs a job inside the call, so whatever is requested during
    // Init is loaded by the time the request returns.
    synchronous = 1;
    // Must come before the weapon loop, which copies toy.regionEnd into records without a region,
    // and before RequestAll, which reads toy.pendingId.
    toy.Init(poolTop, poolEnd);
    for (int r = 0; r < 7; r++) {
        WeaponRecord &w = weapons.records[r];
        uint32_t size = uint32_t(GameSys.permWeaponMem[r]);
        // The same rounding as in DownloadCarve, so the room is measured from where the region
        // would really start: top 1000 and pool end 1200 give start 1008 and room 192. The
        // comparison on the next line keeps the unsigned subtraction from wrapping when the
        // rounded top is past the end.
        const uint32_t start = (*poolTop + 15) & ~15u;
        const uint32_t room = poolEnd > start ? poolEnd - start : 0;
        if (GameSys.permWeaponMem[r] < 0 || size > room) {
            // A negative size would move the pool top back over regions
            // already carved; one too big would run past the pool.
            ZO_WARNING("PERMWEAPONMEM_PS2 region %d of %d bytes does not fit the pool (%u left), "
                       "left without a region",
                       r, GameSys.permWeaponMem[r], room);
            size = 0;
        }
        if (size == 0) {
            // No region of its own: it loads into the player region, so
            // that region's end bounds it.
            w.start = w.cursor = 0;
            w.end = toy.regionEnd;
        } else {
            w.start = DownloadCarve(poolTop, size, &w.end);
            w.cursor = w.start;
        }
    }
    weapons.RequestAll();
    weapons.settled = 1;
    faces.Init();
    spine.Init();
    creatures.Init(poolTop, poolEnd);
    synchronous = 0;
    pendingPriority = -1;
}

// The result is the job's own only in synchronous mode; a queued offer returns 0 whether it was
// kept or not. Because the test is strictly greater, an equal priority does not replace the
// earlier offer.
int DownloadManager::QueueRequest(int priority, const DownloadJob &job) {
    if (synchronous) {
        DownloadJob copy = job;
        return copy.function ? copy.function(&copy) : 0;
    }
    if (priority > pendingPriority) {
        pendingPriority = priority;
        pendingJob = job;
    }
    return 0;
}

int DownloadManager::QueueRequestGlobal(int priority, const DownloadJob &job) {
    return TheDownloadManager ? TheDownloadManager->QueueRequest(priority, job) : 0;
}

int DownloadManager::QueueJob(int priority, int kind, uintptr_t arg0, uintptr_t arg1) {
    return QueueRequest(priority, DownloadJob{&DownloadManager::RunJob, kind, arg0, arg1});
}

int DownloadManager::IsBusy() const {
    return postDelay != 0 || jobHandle != nullptr || postedJob.kind != DLJOB_NONE;
}

// The player's active hero slot comes with the player's heroes; until then
// no seventh-slot hero is active.
int DownloadManager::IsVorsekActive() {
    return thePlayer && thePlayer->currentSlot >= HERO_SEVENTH ? 1 : 0;
}

void DownloadManager::PreUpdate(GameControls *, ZoPad **) {
    if (!GenFlags[GF_NO_TOY]) {
        weapons.Update();
        // The chain word names the step that has finished, so "spine" here means the face is next.
        // The offer is repeated every frame until the job itself moves the word on.
        if (toy.chain == TOYCHAIN_SPINE) {
            faces.entries[RECORD_VORSEK].wanted = FaceOf(toy.pendingId);
            QueueJob(PRIORITY_CHAIN, DLJOB_FACE, 0, 0);
        }
        if (toy.chain == TOYCHAIN_WEAPON) {
            spine.wanted = SpineOf(toy.pendingId);
            QueueJob(PRIORITY_CHAIN, DLJOB_SPINE, 0, 0);
        }
        toy.UpdateLoading(this);
        creatures.Update();
    }
    // The offer is taken out of the queue even when the manager is busy. Keeping it could later
    // post a job whose arguments no longer fit the current state.
    const int priority = pendingPriority;
    pendingPriority = -1;
    if (priority >= 0 && !IsBusy()) {
        postedJob = pendingJob;
        postDelay = POST_DELAY;
    }
    // This also runs in the frame that accepted the job: the delay drops from 2 to 1 there,
    // reaches 0 in the next PreUpdate, and that call posts the job.
    if (postDelay > 0)
        postDelay--;
    if (!jobHandle && postDelay == 0 && postedJob.kind != DLJOB_NONE)
        jobHandle = bgPostRequest(DownloadWork, DownloadDone, &postedJob, sizeof postedJob);
}

void DownloadManager::Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *) {
    synchronous = 1;
    if (!GenFlags[GF_NO_TOY]) {
        toy.head[0] = ZoMtxIdentityConst;
        toy.weapon[0] = ZoMtxIdentityConst;
        creatures.Load(level, poolTop);
    }
    synchronous = 0;
}

int DownloadManager::RunJob(DownloadJob *job) {
    DownloadManager *m = TheDownloadManager;
    if (!m || !job)
        return 0;
    PlayerToy &toy = m->toy;
    switch (job->kind) {
    // The step counts as done even when there is no face character. The chain would otherwise stop
    // here, and UpdateLoading would never get past its chain test.
    case DLJOB_FACE: {
        FaceEntry &e = m->faces.entries[RECORD_VORSEK];
        if (e.wanted && *e.wanted) {
            LoadAssets(*e.wanted, &toy.regionCursor, toy.regionEnd);
            e.instance = CreateInstance(*e.wanted);
        }
        e.loaded = e.wanted;
        toy.chain = TOYCHAIN_FACE;
        return 1;
    }
    case DLJOB_SPINE: {
        DownloadSpine &s = m->spine;
        if (s.wanted && *s.wanted) {
            LoadAssets(*s.wanted, &toy.regionCursor, toy.regionEnd);
            s.instance = CreateInstance(*s.wanted);
        }
        s.loaded = s.wanted;
        toy.chain = TOYCHAIN_SPINE;
        return 1;
    }
    // First job of the chain, so it rewinds the player region; weapon, spine and face then load
    // behind the material scene. For pending id 1 it reads "Toys\Vorsek\Vorsek_Material_Blue.Gsc"
    // and takes the material of the special named "Blue".
    case DLJOB_MATERIAL: {
        toy.busy = 1;
        toy.regionCursor = toy.regionStart;
        const char *colour = CharacterColourName(toy.pendingId);
        if (!toy.colourScene && colour) {
            char name[64];
            std::snprintf(name, sizeof name, "Toys\\Vorsek\\Vorsek_Material_%s.Gsc", colour);
            toy.colourScene = ZoGScnRead(&toy.regionCursor, toy.regionEnd, name);
        }
        if (toy.colourScene && colour) {
            ZoHSpecial h;
            if (ZoSpecialFind(toy.colourScene, &h, colour, 0))
                toy.materials[toy.pendingId] = ZoSpecialGetGeomMtl(&h, 0);
        }
        // Makes DownloadWeapons::Update go over the heroes' records again.
        m->weapons.settled = 0;
        toy.materialWanted = 0;
        toy.chain = TOYCHAIN_MATERIAL;
        toy.busy = 0;
        return 1;
    }
    case DLJOB_WEAPON:
        return m->weapons.LoadRecord(int(job->arg0), int(job->arg1));
    case DLJOB_AREA_CREATURE:
        return m->creatures.LoadAreaCreature(reinterpret_cast<CreatureDef *>(job->arg0));
    case DLJOB_SLOT_CREATURE:
        return m->creatures.LoadSlot(reinterpret_cast<CreatureSlot *>(job->arg0));
    default:
        return 0;
    }
}

// ---- The player's model record ----

void PlayerToy::Init(PoolRecord *poolTop, uint32_t poolEnd) {
    currentId = pendingId = CHAR_NONE;
    // Only the requested id is set. It differs from the pending CHAR_NONE, and that difference
    // makes the first UpdateLoading start the chain.
    requestedId = CHAR_VORSEK_WATER; // changed only by the debug menus
    chain = TOYCHAIN_IDLE;
    const uint32_t size = uint32_t(GameSys.vorsekMem);
    if (GenFlags[GF_NoVorsek] || size == 0) {
        regionStart = regionCursor = regionEnd = 0;
    } else {
        regionStart = DownloadCarve(poolTop, size, &regionEnd);
        // Rounds the end up as well, so an end of 162 becomes 176, and the pool top has to move
        // with it.
        regionEnd = (regionEnd + 15) & ~15u;
        *poolTop = regionEnd;
        regionCursor = regionStart;
    }
    InitModel(poolTop, poolEnd);
}

// Starts a change of the seventh slot's character and closes a finished one. It acts only when the
// chain is idle or the face step is done; in between, pendingId must stay put because the weapon,
// spine and face steps look up their data by it.
void PlayerToy::UpdateLoading(DownloadManager *m) {
    if (!regionStart)
        return;
    if (chain != TOYCHAIN_IDLE && chain != TOYCHAIN_FACE)
        return;
    // The chain is over at this point, so the distance of the cursor from the region start is what
    // the current character took up.
    if (currentId != CHAR_NONE && ValidId(currentId)) {
        used[currentId] = int32_t(regionCursor - regionStart);
        if (used[currentId] > peak)
            peak = used[currentId];
    }
    currentId = pendingId;
    pendingId = requestedId;
    chain = TOYCHAIN_IDLE;
    // A start that lost its offer is offered again until its job has run;
    // otherwise the new id would count as current with nothing loaded.
    if (materialWanted) {
        m->QueueJob(PRIORITY_CHAIN, DLJOB_MATERIAL, 0, 0);
        return;
    }
    if (pendingId == currentId || !ValidId(pendingId) || busy)
        return;
    // The colour material belongs to this scene, so the pointer kept for the current id is cleared
    // along with it.
    ReleaseSceneHandle(&colourScene);
    if (ValidId(currentId))
        materials[currentId] = nullptr;
    if (colourScene)
        return;
    FaceEntry &face = m->faces.entries[RECORD_VORSEK];
    if (!ReleaseLoaded(&face.instance, &face.loaded, face.loaded ? *face.loaded : nullptr))
        return;
    WeaponRecord &w = m->weapons.records[RECORD_VORSEK];
    if (!ReleaseLoaded(&w.instance, &w.loaded, w.loaded ? w.loaded->character : nullptr))
        return;
    DownloadSpine &s = m->spine;
    if (!ReleaseLoaded(&s.instance, &s.loaded, s.loaded ? *s.loaded : nullptr))
        return;
    currentId = CHAR_NONE;
    // Rewinding is allowed only after scene, face, weapon and spine are all released, since the
    // next loads overwrite the region from its start.
    regionCursor = regionStart;
    materialWanted = 1;
    m->QueueJob(PRIORITY_CHAIN, DLJOB_MATERIAL, 0, 0);
}

// Entries are cleared without releasing anything. The flags are left alone, so the value set in
// the constructor survives.
void DownloadFaces::Init() {
    placement = ZoMtxIdentityConst;
    link = ZoMtxIdentityConst;
    for (FaceEntry &e : entries)
        e = {};
}

void DownloadSpine::Init() {
    instance = nullptr;
    wanted = loaded = nullptr;
}

// ---- Weapon records ----

void DownloadWeapons::RequestAll() {
    for (int k = 0; k < 6; k++) {
        WeaponRecord &r = records[k];
        const int level = WeaponLevel(k);
        r.wanted = EntryOf(k, level);
        if (r.wanted != r.loaded && r.wanted && r.wanted->character)
            owner->QueueJob(PRIORITY_INITIAL_WEAPON, DLJOB_WEAPON, uintptr_t(level), uintptr_t(k));
    }
    const int pending = owner->toy.pendingId;
    if (pending != CHAR_NONE) {
        WeaponRecord &r = records[RECORD_VORSEK];
        r.wanted = EntryOf(pending, 0);
        if (r.wanted != r.loaded && r.wanted && r.wanted->character)
            owner->QueueJob(PRIORITY_INITIAL_WEAPON, DLJOB_WEAPON, 0, uintptr_t(pending));
    }
}

void DownloadWeapons::Update() {
    if (!settled) {
        // Assumes all is well until a record proves otherwise; any record that is waiting or needs
        // a load sets it back to 0, so the loop runs again next frame.
        settled = 1;
        for (int k = 0; k < 6; k++) {
            WeaponRecord &r = records[k];
            if (r.countdown != 0) {
                r.countdown--;
                settled = 0;
                continue;
            }
            const int level = WeaponLevel(k);
            r.wanted = EntryOf(k, level);
            if (!r.wanted || r.wanted == r.loaded || !r.wanted->character)
                continue;
            settled = 0;
            if (ReleaseLoaded(&r.instance, &r.loaded, r.loaded ? r.loaded->character : nullptr)) {
                // Keeps this record from offering again at once, which gives others of the same
                // priority a turn. If the offer was lost, five updates count down to 0 and the
                // sixth offers it anew; if the job ran, LoadRecord has already set the countdown
                // to 0.
                r.countdown = WEAPON_RETRY_FRAMES;
                owner->QueueJob(PRIORITY_CHAIN, DLJOB_WEAPON, uintptr_t(level), uintptr_t(k));
            }
        }
    }
    if (owner->toy.chain == TOYCHAIN_MATERIAL) {
        const int pending = owner->toy.pendingId;
        records[RECORD_VORSEK].wanted = EntryOf(pending, 0);
        owner->QueueJob(PRIORITY_CHAIN, DLJOB_WEAPON, 0, uintptr_t(pending));
    }
}

// Runs as the job's body. Characters 0 to 6 use the record of their own number and 7 to 12 share
// record 6, so character 9 loads into record 6.
int DownloadWeapons::LoadRecord(int level, int character) {
    if (!ValidId(character))
        return 0;
    PlayerToy &toy = owner->toy;
    const int index = character < 7 ? character : RECORD_VORSEK;
    WeaponRecord &r = records[index];
    WeaponEntry *entry = EntryOf(character, level);
    // Without a region of its own a record loads into the player region;
    // without that either there is nowhere to load.
    if (!entry || !entry->character || (!r.start && !toy.regionStart)) {
        r.countdown = 0;
        if (index == RECORD_VORSEK)
            toy.chain = TOYCHAIN_WEAPON;
        return 1;
    }
    // Weapon cut-scenes come with the cut-scene manager's weapon records.
    r.cutScene = nullptr;
    // A nonzero countdown makes Update skip the record, so a hero's weapon is not released or
    // offered again while it is being loaded.
    r.countdown = WEAPON_JOB_RUNNING;
    // A record with its own region starts over at the beginning, which is why the previous weapon
    // must be released first. Otherwise the weapon goes behind what the player region already
    // holds.
    r.cursor = r.start ? r.start : toy.regionCursor;
    const uint32_t end = r.start ? r.end : toy.regionEnd;
    LoadAssets(entry->character, &r.cursor, end);
    if (r.wanted && r.wanted->character) {
        r.instance = CreateInstance(r.wanted->character);
        ResolveDoEffects(r.wanted->character);
        r.loaded = r.wanted;
    }
    if (r.start) {
        r.used = int32_t(r.cursor - r.start);
        if (r.used > r.peak)
            r.peak = r.used;
    } else {
        // Hands the advanced cursor back, so that the spine and face load after the weapon and not
        // over it.
        toy.regionCursor = r.cursor;
    }
    r.countdown = 0;
    if (index == RECORD_VORSEK)
        toy.chain = TOYCHAIN_WEAPON;
    return 1;
}
