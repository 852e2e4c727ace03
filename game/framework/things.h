#pragma once
// Things: every manager of the game is one, lives in the game pool and is
// driven by the registry's broadcasts, each calling one virtual operation on
// every registered thing in registry order. Permanent things come first and
// live for the whole run; level things follow them from a level's load to
// its unload.
#include <cstdint>

#include "VPAllocator.h"

struct ZoPad;
struct LevelRecord;
struct GameControls;

enum ThingType : int32_t {
    QF_THING,
    QF_SUPPORT,
    QF_BASECAM,
    QF_DBUGCAM1,
    QF_DBUGCAM2,
    QF_CUTSCENEMANAGER,
    QF_PARTICLETHING,
    QF_FPSPLAYER,
    QF_SCENEMANAGER,
    QF_CHARACTERMANAGER,
    QF_TARGETMANAGER,
    QF_WEAPONMANAGER,
    QF_LEVELMANAGER,
    QF_EFFECTSMANAGER,
    QF_HUB,
    QF_FRONTEND,
    QF_HELP,
    QF_GAMEMANAGER,
    QF_DOWNLOADMANAGER,
    QF_SOUNDMANAGER,
    QF_RADAR,
    QF_GAMECAMERA,
    QF_JIGGYMANAGER,
    QF_PICKUPMANAGER,
    QF_GAMEAI,
    QF_COUNT
};
const char *ThingTypeName(int type); // "QF_THING" ...; null outside the table

// Storage comes from the game pool (zero-filled); delete frees nothing.
class Thing : public VpAllocated {
  public:
    explicit Thing(int32_t type) : thingType(type) {}
    virtual ~Thing() = default;
    virtual void Load(LevelRecord *, PoolRecord *, uint32_t *) {}
    virtual void PostLoad(LevelRecord *, PoolRecord *, uint32_t *) {}
    virtual void Unload(LevelRecord *, int) {}
    // kind 0: a character instance; 1 and 2: what a creature's removal releases.
    virtual bool RemoveDependancies(int, void *) { return true; }
    virtual void Update(GameControls *, ZoPad **) {}
    virtual void PreUpdate(GameControls *, ZoPad **) {}
    virtual void PausedUpdate(GameControls *, ZoPad **) {}
    virtual void PostUpdate(GameControls *, ZoPad **) {}
    virtual void Render(uint32_t) {} // the view's flags
    virtual void RenderOverlay(uint32_t) {}
    virtual void RenderLate(uint32_t) {}
    virtual void OnceInit() {}
    virtual void Reset() {}
    virtual void RenderFx() {}
    virtual void DebugDisplay() {}
    virtual void *GetSubThing(int, int) { return nullptr; } // filter, index
    virtual int GetNumSubThings() { return 0; }

    int32_t thingType;
};

// A thing reached through one global pointer: the constructor sets the
// pointer unless another one holds it (with Takeover, always: the newest one
// is the global one), and the destructor clears it only while it still
// points to this one. The derived class hands in its own `this`, so the
// pointer is set without casting a half-built object.
template <typename T, T *&Global, bool Takeover = false> class SoleThing : public Thing {
  protected:
    SoleThing(T *self, int32_t type) : Thing(type) {
        if (Takeover || !Global)
            Global = self;
    }
    ~SoleThing() override {
        if (Global == this)
            Global = nullptr;
    }
};

// Cameras add the view set-up the frame calls on each view's camera.
class CameraThing : public Thing {
  public:
    using Thing::Thing;
    virtual void ApplyView(int editorActive) = 0;
};

constexpr int THINGS_MAX = 75;

struct ThingRegistryState {
    Thing *slots[THINGS_MAX];
    int count;                       // slots 0 .. count-1 in use
    int permanentCount;              // level things start here
    int reserveAhead;                // slots reserved behind the next added thing
    int subSlot, subIndex, subCount; // sub-thing iteration
    int timedSlot;                   // the thing whose calls are timed; -1 none
    int timeBarSet;
};
extern ThingRegistryState ThingRegistry;

Thing *ThingsAdd(Thing *thing);   // null is skipped; fatal "Too many things" at 75
void ThingsReserve(Thing *thing); // goes into slot count + reserve-ahead count
// Things are made by the makers the game's folders lend, in the sets the
// program names (GamePartsInstall); the permanent set's name:
constexpr const char *THINGSET_PERMANENT = "Permanent";
void ThingsCreatePermanent(PoolRecord *poolTop, uint32_t poolEnd);
void ThingsCreateSet(LevelRecord *level, const char *setName, int setArgument, PoolRecord *poolTop,
                     uint32_t poolEnd);
// The thing sets of the current level (LevelWorld), in order.
void ThingsCreateLevel(PoolRecord *poolTop, uint32_t poolEnd);
void ThingsRemoveLevel();
Thing *ThingsFind(int32_t type); // the first registered thing of the type; null none
void ThingsClear(); // destroys every registered thing, last first; the registry as at start

// Broadcasts, over slots 0 .. count-1, the count read again after every call.
void ThingsUpdate(GameControls *controls, ZoPad **pads);
struct ViewRecord;
void ThingsRender(const ViewRecord *view);
void ThingsRenderOverlay(const ViewRecord *view);
void ThingsRenderLate(const ViewRecord *view);
void ThingsLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd);
void ThingsPostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd);
void ThingsUnload(LevelRecord *level, int flag);
void ThingsOnceInit();
bool ThingsRemoveDependancies(int kind, void *object); // the AND of the answers
void ThingsDebugDisplay();
void ThingsReset();
void ThingsRenderFx();
void *ThingsNextSubThing(int restart, int filter);
