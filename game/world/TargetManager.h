#pragma once
// The target manager: everything that can be shot, aimed at or damaged
// announces its Target record here every frame. Announcements go into one
// of two lists; the frame's flip makes the filled list the query list, so
// every query of a frame sees one complete list. It also keeps the floating
// health bars over targets.
#include <cstdint>

#include "game/framework/things.h"
#include "zomath.h"

struct RuntimeSpline;
struct GUIWindow;
struct Target;
class Geom;
struct Creature;

typedef void (*TargetPrepareFn)(Target *target);
// (target, amount, source, part index -1, instigator, 0, push vector or null)
typedef void (*TargetDamageFn)(Target *target, int amount, void *source, int part, void *instigator,
                               int zero, const VuVec *push);

// A named object behind a target, whose name the debug label shows.
struct TargetNamed {
    const char *name;
};

// A level feature behind a target: its name and its element list, the
// editor objects whose specials count as the target's own.
class EditorObject;
struct LevelFeature {
    const char *name;
    int32_t elementCount;
    EditorObject **elements; // entries may be null
};

// Filled and owned by the announcer; the manager keeps only pointers.
struct Target {
    float radius;        // debug marker and label sphere
    float radiusSq;      // the hit sphere of ray and sphere casts
    float verticalScale; // the ellipsoid's y scale; 1.0 for a sphere
    float maxAimRange;   // 0: the caller's default
    float extraAimWidth; // added to the horizontal aim ratio limit
    int32_t subTargetCount;
    const VuVec *box;                   // half extents of an oriented box, or null
    const ZoVec *boundsMin, *boundsMax; // an axis-aligned box, or null
    uint32_t flags;                     // TARGET_*
    int32_t touchWord;                  // what TouchTargets returns
    const float (*subTargets)[4];       // centre x, y, z and radius
    const VuMtx *matrix;                // its translation is the position
    const VuVec *direction;             // drawn by the debug display, or null
    TargetPrepareFn prepare;
    TargetDamageFn damage;
    const TargetNamed *owner; // named for owner kinds 1 and 2
    int32_t ownerKind;
    const TargetNamed *secondOwner;   // set: left out of casts and splash damage
    const LevelFeature *featureOwner; // the level feature behind the target, or null
    // A creature's own part: the creature and its four sub-targets, its
    // velocity, its event handler, its side (1 creatures, 2 the player) and
    // this frame's aim points.
    Creature *creatureLinks[1 + 4];
    const VuVec *velocity;
    void (*event)(Target *target, int event, void *data);
    int32_t team;
    int32_t aimCount;
    struct {
        VuVec position;
        float radius;
        int32_t subTarget;
    } aim[4];
};
static_assert(__builtin_offsetof(Target, flags) == 36 && __builtin_offsetof(Target, matrix) == 48 &&
              __builtin_offsetof(Target, featureOwner) == 76);

constexpr uint32_t TARGET_SELECTABLE = 0x1;
constexpr uint32_t TARGET_AIMABLE = 0x2;
constexpr uint32_t TARGET_AREA_COUNTED = 0x8;
constexpr uint32_t TARGET_MODE5_A = 0x20, TARGET_MODE5_B = 0x40;
constexpr uint32_t TARGET_NO_AIM_ASSIST = 0x80;
constexpr uint32_t TARGET_PRIORITY = 0x100;
constexpr uint32_t TARGET_MODE6 = 0x200;
constexpr uint32_t TARGET_NO_LINE_OF_SIGHT = 0x800;
constexpr uint32_t TARGET_ASSIST_ABOVE = 0x1000;
constexpr uint32_t TARGET_MODE6_ANY = 0x2000;
constexpr uint32_t TARGET_TOUCH_KILLS = 0x10000;

constexpr int TARGET_LIST_MAX = 128;
constexpr int TARGET_HEALTHBARS = 10;
constexpr int TARGET_CANDIDATES = 16;

struct HealthBarSlot {
    Target *target;
    GUIWindow *window; // null: the slot is free
    int32_t kind;      // 0 health bar, 1 vortex counter, else the caller's template
    float value;
    VuVec position; // stored, not read
    float displayTime;
};

class TargetManager;
extern TargetManager *TheTargetManager; // null while none exists

class TargetManager : public SoleThing<TargetManager, TheTargetManager> {
  public:
    explicit TargetManager(PoolRecord *poolTop, uint32_t poolEnd);
    bool RemoveDependancies(int kind, void *object) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void Reset() override;
    void DebugDisplay() override {}

    void AddTarget(Target *target);
    void ShowHealthBar(Target *target, int kind, GUIWindow *windowTemplate, float previous,
                       float value);
    void ForgetWindow(const GUIWindow *window);
    void UpdateHealthBars();

    // Queries over the query list.
    Target *RayCastTargets(const VuVec &start, const VuVec &dir, float *length,
                           const Target *excluded, int *subTarget);
    // The target nearest along the segment among those whose centre lies
    // within radius of it; *length becomes its distance along the ray.
    Target *NearestToRay(const VuVec &start, const VuVec &dir, float *length,
                         const Target *excluded, float radius);
    Target *SphereCastTargets(const VuVec &start, const VuVec &dir, float *length,
                              const Target *excluded, float radius);
    // The target whose feature owner has an element with the special of the
    // hit geom's body controller; null for none.
    Target *FindTargetByGeom(const Geom *geom);
    void SplashDamage(const VuVec &centre, void *source, const Target *instigator, float fullRadius,
                      float zeroRadius, float minRadius, float maxRadius, float damage);
    int TouchTargets(const VuMtx &m, const VuVec &halfExtents);
    // Modes 1 and 4: the candidate count; 2: the new pitch with bit 16 set,
    // or 0; the others: the chosen target (as a pointer), or null.
    intptr_t SelectTarget(const VuMtx &reference, const VuMtx &view, int mode, float *strength,
                          float ratioLimit, float range);
    Target *IsTargetListed(const Target *target) const;
    static float AimRatio(const Target *target, const VuMtx &view);
    static VuMtx *AimMatrix(VuMtx *out, const VuVec *point, const VuMtx &source);
    static VuMtx *AimMatrixAtTarget(VuMtx *out, const Target *target, const VuMtx &source);
    static void WorldToScreen(const VuVec *position, const VuMtx *view, float *x, float *y);
    static void TargetScreenPos(const Target *target, const VuMtx *view, float *x, float *y);

    // Last flip's targets inside the area (with flag8Only, only those with
    // flag 0x8); 0 without a target manager.
    static int CountTargetsInArea(const RuntimeSpline *area, int flag8Only);
    // The scene manager's shock waves: splash damage in the ring between
    // the old and the new radius.
    static void ShockWaveHit(const VuVec &centre, uint32_t mask, void *owner, float innerRadius,
                             float radius, float oldRadius, float newRadius, float damage);

    Target *lists[2][TARGET_LIST_MAX];
    int32_t counts[2];
    int32_t filling; // the list being filled; the other is the query list
    HealthBarSlot bars[TARGET_HEALTHBARS];

    Target **QueryList() { return lists[filling ^ 1]; }
    int QueryCount() const { return counts[filling ^ 1]; }
};

void TargetReset(Target *target);                     // nothing to reset
const VuVec *TargetGetPosition(const Target *target); // null for no target

// The team bit a hit carries for its owner: 0x40000 for the hero's,
// 0x20000 for any other, 0 without an owner.
uint32_t TargetOwnerTeam(const void *owner);
