#pragma once
// The physics world of a level: islands of bodies, the broad phase, the set
// of overlapping geom pairs with their agents, the terrain geom, the step's
// settings and the table of contact routines. It lives in the physics pool
// and is never torn down: the pool goes with the level's memory.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Agent.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Engine/MeshBodyLink.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"

class BroadPhase;
class RigidBody;
class BodyController;
class Joint;
struct ConstraintRow;
struct Island;
struct ContactResult;
struct KovoPhysicsBlock;
struct ZoGScn;

// The GLOBAL configuration's defaults for the world's capacities.
constexpr int32_t KOVOSCENE_MAXBODIES = 100;
constexpr uint16_t KOVOSCENE_MAXPAIRS = 2048;
// End-point indices are 16-bit: two per collider on each axis.
constexpr int32_t KOVOSCENE_BODY_LIMIT = 16383;

struct SurfaceMaterial {
    SurfaceMaterial() : owner(0), reserved(0), friction(0.5f), spare(0) {}
    uint32_t owner; // left to the material's owner
    uint32_t reserved;
    float friction;
    uint32_t spare;
};
static_assert(sizeof(SurfaceMaterial) == 16);

typedef ContactResult *(*KovoPairFunction)(Geom *a, Geom *b);
typedef void (*KovoContactCallback)(Agent *agent, ContactResult *records);

class KovoScene : public KovoMem<KovoScene> {
  public:
    KovoScene(int32_t maxBodies, uint16_t maxPairs);
    ~KovoScene(); // gives back the broad phase, the pair array and the island blocks

    int AddBody(RigidBody *body); // 1 added, 0 refused (null, already in, geom refused)
    void RemoveBody(RigidBody *body);
    int AddGeom(Geom *geom); // nonzero added
    void RemoveGeom(Geom *geom);
    void Evolve();
    // Once a frame: mesh bodies follow their specials in and out of the world
    // (at most one removal a frame) and to where the specials now are.
    void UpdateMeshLinks();
    void Reset(); // level restart: every body back to its placement

    void SetGravity(float g) { gravity = g; }
    void SetTimeStep(float t);
    void SetIterations(int32_t n) { iterations = n; }
    void SetUseBroadPhase(uint32_t on) { useBroadPhase = on; }
    void SetGroupEnabled(int group, uint32_t on);
    void ResetGroupMasks();
    void SetMeshLinkGroup(int8_t group);
    // The scene manager's set-up and per-frame calls. Detailed casts are the
    // queries that take their candidates from the broad phase.
    void SetFancyCast(uint32_t on) { SetUseBroadPhase(on); }
    // SetGroup(mode) on the geom of every collider in the broad phase and of
    // every mesh-link body, in the world or not.
    void SetColliderMode(int8_t mode);
    // Every draw-at controller's special drawn at its body's transform;
    // only between the renderer's begin and end of a scene.
    void DrawControllers();
    void RenderBodies() { DrawControllers(); }
    // Bodies island by island, each island's in list order; at most n (n >= 1).
    int GetBodies(int n, RigidBody **out);
    int GetBodiesNear(const VuVec &point, int n, RigidBody **out, float radiusSq);
    RigidBody *FindBodyBySpecialName(const char *name); // case-blind; null when none
    Geom *GetTerrain() const { return terrain; }
    static void InitPool(uint32_t *topWord, const uint32_t *end);

    // Level set-up from the scene's terrain and physics blocks and its
    // "Kovo_" specials (LevelPhysics.cpp); a null scene builds nothing.
    static void LoadLevelPhysics(KovoScene *world, ZoGScn *scene);
    static void CreateTerrain(KovoScene *world, ZoGScn *scene);
    static void CreateMeshLinks(KovoScene *world, ZoGScn *scene);
    static void CreateBodiesFromBlock(KovoScene *world, ZoGScn *scene);
    static Geom *BuildBodyGeom(int i, const KovoPhysicsBlock *block); // null: no shape
    static void CreateBodiesFromSpecials(KovoScene *world, ZoGScn *scene);
    void ReportSizes();

    // Pairs and agents.
    void ProcessEncounters();
    void AddTerrainPair(Geom *geom);
    void RemoveTerrainPair(Geom *geom);
    void RemoveGeomPairs(Geom *geom);
    void RefilterPairs();
    void InitPairFunctions();
    void FreeAgent(Agent *agent); // leaves its island first

    // Islands.
    void AddAgentToIsland(Agent *agent);
    void AddJointToIsland(Joint *joint); // null: nothing
    void RemoveAgentFromIsland(Agent *agent);
    void SplitIslands();
    void PushIsland(Island *island);
    // Projected Gauss-Seidel over rows[0 .. rowCount - 1], warm-started from
    // their forces; the masses' force and torque words gather the
    // constraint accelerations that Integrate adds.
    void SolveRows();

    // Queries: the nearest shape along the ray whose groupMask shares a bit
    // with mask (null: none) and its hit; the bodies are asked first, the
    // terrain last. RayCast leaves the caller's ray as it was; the sweeps
    // lower its maxDistance to the nearest hit.
    Geom *RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask);
    Geom *SphereCast(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask);
    Geom *EllipseCast(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask);
    Geom *EllipseCastEx(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask);
    // The same over every body of every island instead of the broad phase.
    Geom *RayCastNoBroadPhase(const KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask);
    Geom *SphereCastNoBroadPhase(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask);
    Geom *EllipseCastNoBroadPhase(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask);
    Geom *EllipseCastExNoBroadPhase(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask);
    // The first fraction (below the one passed in, at most 1) of the motion
    // at which the convex geom comes within 0.01 of a queryable convex body
    // geom; 1 when it fell below 1. The terrain is not looked at.
    int SweepGeom(Geom *geom, const VuVec &motion, float *fraction);
    void UnlinkIsland(Island *island);

    uint32_t bodyCount;
    Island *islands;
    MeshBodyLink *meshLinks;
    BodyController *controllers; // draw-at controllers of the world's bodies
    SurfaceMaterial defaultMaterial;
    uint32_t useBroadPhase; // queries take candidates from the broad phase
    float timeStep;
    float invTimeStep;
    uint32_t inEvolve; // adding or removing is refused while set
    BroadPhase *broadPhase;
    GeomPairSet pairs;
    uint32_t groupEnableMask;
    uint32_t groupMasks[32]; // bit b of [a]: groups a and b may pair
    Geom *terrain;
    int32_t iterations;
    int32_t timeBar; // -1 none
    int32_t rowCount;
    int32_t rowCapacity;
    ConstraintRow *rows;
    float gravity; // along y
    KovoContactCallback contactCallback;
    KovoPairFunction pairFunctions[GEOM_TYPES][GEOM_TYPES];

  private:
    typedef int (Geom::*Cast)(const KovoRay &, KovoHit &, uint32_t);
    int Candidates(const KovoRay &ray, const VuVec &extents, bool broad, uint16_t mask, Geom **out);
    Geom *Sweep(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask, const VuVec &extents,
                bool broad, Cast shapeCast, Cast terrainCast);
    Geom *RayQuery(const KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask, bool broad);
    Geom *EllipseExQuery(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask, bool broad);
    Island *JoinIslands(RigidBody *bA, RigidBody *bB);
    Geom *SphereQuery(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask, bool broad);
    Geom *EllipseQuery(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask, bool broad);
    GeomPair *FindPair(Geom *a, Geom *b);
    void RemovePairAt(int i);
    void AddPair(Geom *a, Geom *b);
};
static_assert(sizeof(KovoScene) == 548);
static_assert(offsetof(KovoScene, defaultMaterial) == 16 && offsetof(KovoScene, pairs) == 52 &&
              offsetof(KovoScene, groupMasks) == 64 && offsetof(KovoScene, gravity) == 216 &&
              offsetof(KovoScene, pairFunctions) == 224);
