#pragma once
// The scene manager: the level's physics world, with its terrain as the
// current terrain of the terrain queries, a game record on every body, and
// the shockwaves that push bodies, damage things and shake the camera.
#include <cstdint>

#include "game/framework/things.h"
#include "zomath.h"

class KdTerrain;
class KovoScene;
class RigidBody;
struct KovoHit;
struct KovoRay;
struct ZoFPar;
struct ZoMemBlk;

// The kind bits of the rest of the line's words; unknown words add nothing.
uint32_t ReadKindMask(ZoFPar *parser);

// The game's record on every physical body of the level.
constexpr uint8_t BODYREC_SHOCKWAVE = 0x02; // shockwaves may push the body
constexpr uint8_t BODYREC_PHYSICAL = 0x04;
struct BodyGameRecord {
    void *owner; // the game object owning the body; null after load
    uint8_t bytes[3];
    uint8_t flags; // BODYREC_*
    uint32_t further[2];
    VuVec bounceDir; // along which shockwaves bounce the body
};
static_assert(sizeof(BodyGameRecord) == 32 && __builtin_offsetof(BodyGameRecord, bounceDir) == 16);

// One SHOCKWAVE line of the GLOBAL section.
struct ShockWaveDef {
    const char *name;
    float duration; // seconds to reach the full radius
    float innerRadius;
    float radius;
    float strength;
    float scatter; // engine angle units
    float restitution;
    float cameraShake;
    float damage;
    uint32_t targetMask;
};

struct ShockWave {
    ShockWave *next, *prev;
    VuVec pos;
    float radius; // grows to the definition's radius
    const ShockWaveDef *def;
    void *owner;
    uint32_t mask;
};

struct ShockWaveList {
    ShockWave *head, *tail;
    int count;
};

constexpr int SCENE_SHOCKWAVES = 8;    // blocks of the shockwave pool
constexpr int SCENE_BODY_VISITS = 500; // bodies a step or the load looks at

class SceneManager;
extern SceneManager *TheSceneManager; // null while none exists

class SceneManager : public SoleThing<SceneManager, TheSceneManager> {
  public:
    explicit SceneManager();
    ~SceneManager() override;

    // Builds the level's physics world from LevelWorld's scene in the game
    // pool; its terrain becomes the current terrain.
    void Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    // Returns the shockwaves and clears the current terrain if it is the world's.
    void Unload(LevelRecord *level, int flag) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void Reset() override;

    int FindShockWave(const char *name) const; // -1 when none
    void AddShockWave(int id, const VuVec &pos, void *owner, uint32_t extraMask);
    void AddShockWaveByName(const char *name, const VuVec &pos, void *owner);
    void ShakeCameraNear(const VuVec &pos, float strength, float range);
    KdTerrain *GetTerrain() const;

    // The physics world's operations for other units.
    int AddBody(RigidBody *body);
    void RemoveBody(RigidBody *body);
    void Step();
    int RayCast(const KovoRay &ray, KovoHit *hit, uint16_t mask); // hit may be null
    int SphereCast(KovoRay &ray, KovoHit &hit, uint16_t mask);
    int EllipseCastEx(KovoRay &ray, KovoHit &hit, uint16_t mask);
    float FindClosestPoint(const VuVec &point, VuVec *closest, float radius) const;
    RigidBody *FindBody(const char *specialName);
    static RigidBody *CreateBoxBody(float hx, float hy, float hz, float mass);
    static RigidBody *CreateSphereBody(float mass, float radius);
    static RigidBody *CreateEllipseBody(float mass, float radius, float verticalScale);
    static void DeleteBody(RigidBody *body);

    KovoScene *scene; // null while no level is loaded
    ShockWaveList shockWaves;
    uint32_t loadWord; // cleared at load
    ZoMemBlk *shockWavePool;

  private:
    void StepShockWave(ShockWave *wave, RigidBody **bodies, int count);
};

// The physics limits the GLOBAL section sets, read when a level loads.
struct PhysicsLimits {
    int32_t maxPairs = 2048;
    int32_t maxContacts = 2048;
    int32_t maxConstraints = 2048;
    int32_t maxBodies = 100;
    int32_t maxBoxes = 50;
    int32_t maxSpheres = 0;
    int32_t maxEllipses = 100;
};
extern PhysicsLimits SceneLimits;

struct SceneState {
    KovoScene *world;    // the current physics world for other units
    ShockWaveDef **defs; // MAXSHOCKWAVES slots in the configuration pool; null until set
    int32_t defCount;
    int32_t defCapacity;
};
extern SceneState Scene;
void SceneStateReset(); // no world, no shockwave definitions

// GLOBAL keywords: MAXSHOCKWAVES n, SHOCKWAVE name duration innerRadius
// radius strength scatterDegrees cameraShake damage kind...
void SceneReadMaxShockWaves(ZoFPar *parser);
void SceneReadShockWave(ZoFPar *parser);
struct ZoFParCommand;
extern const ZoFParCommand SceneGlobalRows[]; // the physics limits and shockwaves of GLOBAL
