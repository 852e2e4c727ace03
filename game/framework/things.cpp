// The thing registry. It is filled, and its Load, PostLoad and OnceInit
// broadcasts run, on the background thread during a level load, while the
// main thread only runs the loading screen, which broadcasts nothing; so no
// lock is taken. Every broadcast reads the count again after each call, so a
// thing added during a broadcast is reached by it.
#include "things.h"

#include <cstdio>

#include "DebugSettings.h"
#include "GlobalAllocator.h"
#include "gamepart.h"
#include "gamesys.h"
#include "lev.h"
#include "zoerror.h"
#include "zostring.h"

// Keeps the game's things in one array of slots, creates them from named sets and passes each
// broadcast to them in slot order. ThingsCreatePermanent must come first, since it restarts the
// count and marks where level things begin; ThingsCreateLevel appends behind that mark and
// ThingsRemoveLevel cuts back to it. Creation goes through Make, which asks the maker for the
// object and hands it to ThingsAdd. The registry also holds the position of the sub-thing walk, so
// only one such walk can run at a time.
ThingRegistryState ThingRegistry = {{}, 0, 0, 0, 0, 0, 0, -1, 0};

namespace {

// Indexed by the type's value, so the names must keep the order of the ThingType enum.
constexpr const char *kTypeNames[QF_COUNT] = {
    "QF_THING",
    "QF_SUPPORT",
    "QF_BASECAM",
    "QF_DBUGCAM1",
    "QF_DBUGCAM2",
    "QF_CUTSCENEMANAGER",
    "QF_PARTICLETHING",
    "QF_FPSPLAYER",
    "QF_SCENEMANAGER",
    "QF_CHARACTERMANAGER",
    "QF_TARGETMANAGER",
    "QF_WEAPONMANAGER",
    "QF_LEVELMANAGER",
    "QF_EFFECTSMANAGER",
    "QF_HUB",
    "QF_FRONTEND",
    "QF_HELP",
    "QF_GAMEMANAGER",
    "QF_DOWNLOADMANAGER",
    "QF_SOUNDMANAGER",
    "QF_RADAR",
    "QF_GAMECAMERA",
    "QF_JIGGYMANAGER",
    "QF_PICKUPMANAGER",
    "QF_GAMEAI",
};

ThingRegistryState &R = ThingRegistry;

// One creation by the maker its folder lends: pool storage (zero-filled,
// fatal without a pool), the constructor, the registry, and a memory-watch
// step with the label.
void Make(int32_t type, const ThingMakeArgs &args) {
    const ThingMaker *m = GamePartsFindMaker(type);
    // A type without a maker, or one whose maker does not want it now, is skipped silently.
    if (!m || (m->wanted && !m->wanted()))
        return;
    GameSys.MemWatchBegin();
    // The object is built before it gets its slot, so things it reserves while being constructed
    // end up behind it.
    ThingsAdd(m->make(args));
    GameSys.MemWatchEnd(m->label ? m->label : args.setName);
}

void MakeSet(const char *setName, const ThingMakeArgs &args) {
    // An unknown set name creates nothing.
    if (const ThingSet *set = GamePartsFindSet(setName))
        for (int i = 0; i < set->count; i++)
            Make(set->types[i], args);
}

// Render, RenderOverlay and RenderLate go to the view's single thing when it names one.
template <class Op> void ForViewThings(const ViewRecord *view, Op op) {
    // The single thing is called directly, whether or not it is registered.
    if (view->singleThing) {
        op(view->singleThing, view->flags);
        return;
    }
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i])
            op(t, view->flags);
}

} // namespace

const char *ThingTypeName(int type) {
    return type >= 0 && type < QF_COUNT ? kTypeNames[type] : nullptr;
}

Thing *ThingsAdd(Thing *thing) {
    if (thing) {
        if (R.count < THINGS_MAX)
            R.slots[R.count++] = thing;
        else
            ZO_ERROR("Too many things");
    }
    // Takes in the slots filled by ThingsReserve. With count 5 and one reservation, the reserved
    // thing sits in slot 6, the added one goes into slot 5, and the count becomes 7.
    R.count += R.reserveAhead;
    R.reserveAhead = 0;
    return thing;
}

void ThingsReserve(Thing *thing) {
    if (!thing)
        return;
    // The sum is the slot about to be written, one further on than the count because the next
    // added thing still needs its own. At count 73 slot 74 is the last that fits; at 74 the
    // reservation is refused.
    if (R.count + R.reserveAhead + 1 >= THINGS_MAX) {
        ZO_ERROR("Too many things");
        return;
    }
    R.reserveAhead++;
    R.slots[R.count + R.reserveAhead] = thing;
}

void ThingsClear() {
    // Last first, so a thing is destroyed before those registered ahead of it.
    for (int i = R.count - 1; i >= 0; i--)
        delete R.slots[i];
    R = ThingRegistryState{{}, 0, 0, 0, 0, 0, 0, -1, 0};
}

void ThingsCreatePermanent(PoolRecord *poolTop, uint32_t poolEnd) {
    // Restarts the count without destroying anything, so things still registered must be cleared
    // beforehand.
    R.count = 0;
    R.reserveAhead = 0;
    MakeSet(THINGSET_PERMANENT, ThingMakeArgs{nullptr, THINGSET_PERMANENT, 0, poolTop, poolEnd});
    // Whatever is registered by now survives ThingsRemoveLevel.
    R.permanentCount = R.count;
}

void ThingsCreateSet(LevelRecord *level, const char *setName, int setArgument, PoolRecord *poolTop,
                     uint32_t poolEnd) {
    MakeSet(setName, ThingMakeArgs{level, setName, setArgument, poolTop, poolEnd});
}

void ThingsCreateLevel(PoolRecord *poolTop, uint32_t poolEnd) {
    LevelRecord *level = LevelWorld;
    if (!level)
        return;
    // The level's own count is limited to the size of its arrays.
    const int n =
        level->extraThingCount < LEVEL_EXTRATHINGS ? level->extraThingCount : LEVEL_EXTRATHINGS;
    for (int i = 0; i < n; i++)
        if (level->extraThingNames[i])
            ThingsCreateSet(level, level->extraThingNames[i], level->extraThingValues[i], poolTop,
                            poolEnd);
    // Added after permanentCount was fixed, so this camera goes away with the level's things.
    if (DebugSettings.debug)
        Make(QF_DBUGCAM2, ThingMakeArgs{level, nullptr, 0, poolTop, poolEnd});
}

Thing *ThingsFind(int32_t type) {
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i]; t && t->thingType == type)
            return t;
    return nullptr;
}

void ThingsRemoveLevel() {
    ZO_DEBUGMSG("Remove Level only things %d %d", R.count, R.permanentCount);
    for (int i = R.count - 1; i >= R.permanentCount; i--) {
        delete R.slots[i];
        // The count still covers this slot until the loop ends, so clearing it keeps ThingsFind
        // and the null-checking broadcasts off the destroyed thing if a later destructor calls
        // them.
        R.slots[i] = nullptr;
    }
    R.count = R.permanentCount;
}

void ThingsUpdate(GameControls *controls, ZoPad **pads) {
    // Three full passes: every PreUpdate is done before the first Update, and every update before
    // the first PostUpdate.
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i])
            t->PreUpdate(controls, pads);
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i]) {
            // Read anew for each thing, so one that changes it affects the things after it in the
            // same pass.
            if (GameSys.halted)
                t->PausedUpdate(controls, pads);
            else
                t->Update(controls, pads);
        }
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i])
            t->PostUpdate(controls, pads);
}

void ThingsRender(const ViewRecord *view) {
    ForViewThings(view, [](Thing *t, uint32_t flags) { t->Render(flags); });
}

void ThingsRenderOverlay(const ViewRecord *view) {
    ForViewThings(view, [](Thing *t, uint32_t flags) { t->RenderOverlay(flags); });
}

void ThingsRenderLate(const ViewRecord *view) {
    ForViewThings(view, [](Thing *t, uint32_t flags) { t->RenderLate(flags); });
}

// Load, PostLoad, Unload and OnceInit rely on every slot below the count
// holding a thing (a reservation is always followed by an addition).
void ThingsLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) {
    for (int i = 0; i < R.count; i++) {
        Thing *t = R.slots[i];
        char label[32];
        const char *name = ThingTypeName(t->thingType);
        std::snprintf(label, sizeof label, "LD %s", name ? name : "?");
        GameSys.MemWatchBegin();
        // All things get the same poolEnd pointer, so a change one of them makes to the value is
        // seen by the next.
        t->Load(level, poolTop, poolEnd);
        GameSys.MemWatchEnd(label);
    }
}

void ThingsPostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) {
    for (int i = 0; i < R.count; i++)
        R.slots[i]->PostLoad(level, poolTop, poolEnd);
}

void ThingsUnload(LevelRecord *level, int flag) {
    for (int i = 0; i < R.count; i++)
        R.slots[i]->Unload(level, flag);
}

void ThingsOnceInit() {
    for (int i = 0; i < R.count; i++)
        R.slots[i]->OnceInit();
}

bool ThingsRemoveDependancies(int kind, void *object) {
    bool all = true;
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i])
            all = t->RemoveDependancies(kind, object) && all;
    return all;
}

void ThingsDebugDisplay() {
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i])
            t->DebugDisplay();
}

void ThingsReset() {
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i])
            t->Reset();
}

void ThingsRenderFx() {
    for (int i = 0; i < R.count; i++)
        if (Thing *t = R.slots[i])
            t->RenderFx();
}

// A walk that resumes where it stopped: call with restart set, then with 0 until null comes back.
// If a thing has three sub-things and its filter refuses index 1, successive calls give 0, then 2,
// then move on to the next thing.
void *ThingsNextSubThing(int restart, int filter) {
    if (restart) {
        R.subSlot = 0;
        R.subIndex = 0;
        // -1 means the thing at subSlot has not been asked for its count yet.
        R.subCount = -1;
    }
    for (; R.subSlot < R.count; R.subSlot++, R.subIndex = 0, R.subCount = -1) {
        Thing *t = R.slots[R.subSlot];
        if (!t)
            continue;
        // Asked once per thing and kept between calls, so a count that grows during the walk is
        // not noticed.
        if (R.subCount < 0)
            R.subCount = t->GetNumSubThings();
        // The index moves on before the return, so the next call starts behind the sub-thing just
        // given.
        while (R.subIndex < R.subCount)
            if (void *sub = t->GetSubThing(filter, R.subIndex++))
                return sub;
    }
    return nullptr;
}
