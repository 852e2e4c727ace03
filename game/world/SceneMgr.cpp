// The scene manager: the level's physics world and its shockwaves.
#include "SceneMgr.h"

#include <cmath>
#include <cstring>

#include "game/framework/bulletdef.h"
#include "TargetManager.h"
#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/edbits.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/levcontrol.h"
#include "game/framework/readcfg.h"
#include "game/framework/support.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zogscn.h"
#include "zomemblk.h"
#include "zostring.h"

// Reads shockwave definitions and physics limits from the configuration, then runs a level's
// physics world with its shockwaves. Load builds the world in the level's pool, hangs a game
// record on the bodies it visits and sets aside the block pool the waves live in. AddShockWave
// appends a wave to a linked list; Update grows the waves, lets them push bodies, and only then
// advances the physics. Definitions, limits and the current world are globals, so the
// configuration has to be read before Load and before a wave is started.
SceneManager *TheSceneManager;
PhysicsLimits SceneLimits;
SceneState Scene;

// Nothing is freed: the definitions sit in the configuration pool, so only the pointers and counts
// are dropped. Clearing defs also lets MAXSHOCKWAVES be accepted again, since it refuses while
// defs is set.
void SceneStateReset() {
    Scene = SceneState{};
}

uint32_t ReadKindMask(ZoFPar *p) {
    uint32_t mask = 0;
    for (const char *word = CfgNextWord(p); word; word = CfgNextWord(p)) {
        // The table's ids are themselves bit values, so they are ORed in without a shift, and a
        // repeated word changes nothing.
        const int id = NameTableGetId(DamageFlagNames, word);
        if (id != -1)
            mask |= uint32_t(id);
    }
    return mask;
}

namespace {

constexpr float kDegreesToAngle = 182.044f; // 65536 / 360
// The game flags of the physics debug views.
constexpr int kFlagKovoTerrain = 59, kFlagKovoGeoms = 61, kFlagKovoIslands = 63;
constexpr int kFlagNoKovoFancyCast = 101; // the queries walk every body

// Defaults copied into a new definition before its line is read. The scatter of 910 is already in
// angle units, about 5 degrees (5 * 182.044 = 910.2). Restitution has no word on the SHOCKWAVE
// line, so it keeps the 0 from here.
const ShockWaveDef kTemplate = {"default", 0.2f, 20.0f, 30.0f, 1.5f, 910.0f, 0, 0, 0, 0};

// size bytes at the pool top, 16-aligned; fatal "Buffer FULL!" past the end.
void *TakeFromPool(PoolRecord *top, uint32_t end, uint32_t size) {
    // Rounds up to the next multiple of 16, so a top of 0x1005 gives 0x1010. The sum is done in 64
    // bits because a 32-bit one could wrap near the top of the address range and slip past the end
    // check.
    const uint64_t at = (uint64_t(*top) + 15) & ~uint64_t(15);
    // A block that ends exactly at end still fits. On failure the top stays where it was.
    if (at + size > end) {
        ZO_ERROR("Buffer FULL!");
        return nullptr;
    }
    *top = uint32_t(at + size);
    void *block = reinterpret_cast<void *>(uintptr_t(at));
    std::memset(block, 0, size);
    return block;
}

// The user data is a 32-bit word holding the record's address, so records must come from memory
// whose addresses fit in 32 bits. A body without a record gives null, which callers check.
BodyGameRecord *RecordOf(RigidBody *b) {
    return reinterpret_cast<BodyGameRecord *>(uintptr_t(b->userData));
}

// Squared, so that ring tests need no root; compare it with squared radii only.
float DistSq(const VuVec &a, const VuVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The result runs from 0 up to the limit, in engine angle units, and does not go negative.
ZoAngle RandomAngle(float upTo) {
    return ZoAngle(RandFloat01() * upTo);
}

} // namespace

void SceneReadMaxShockWaves(ZoFPar *p) {
    // The number is read before the check, so a refused second MAXSHOCKWAVES still consumes its
    // parameter.
    const int n = ZoFParGetInt(p);
    if (Scene.defs) {
        ZO_ERROR("MAXSHOCKWAVES already set!");
        return;
    }
    // A negative count takes no memory and ends in the same error as a full pool.
    void *slots = n >= 0 ? CfgPoolAlloc(n * int(sizeof(ShockWaveDef *)), 4) : nullptr;
    if (!slots) {
        ZO_ERROR("Buffer full");
        return;
    }
    Scene.defs = static_cast<ShockWaveDef **>(slots);
    Scene.defCapacity = n;
}

// MAXSHOCKWAVES must come first, as it makes the slots this fills. The count rises only in the
// last step, so a line that fails on the way leaves no half-read entry in the table.
void SceneReadShockWave(ZoFPar *p) {
    if (!Scene.defs || Scene.defCount >= Scene.defCapacity) {
        ZO_ERROR("MAXSHOCKWAVES reached!");
        return;
    }
    // Aligned for its floats, unlike the byte-packed original.
    auto *def = static_cast<ShockWaveDef *>(CfgPoolAlloc(sizeof(ShockWaveDef), 4));
    if (!def) {
        ZO_ERROR("Buffer full");
        return;
    }
    *def = kTemplate;
    if (!ZoFParGetWord(p) || !p->word[0]) {
        ZO_ERROR("SceneManager::xShockWave missing param 1 name");
        return;
    }
    // The parser's word buffer is reused by the reads that follow, so the name needs its own copy.
    def->name = DataPoolStrDup(p->word);
    def->duration = ZoFParGetFloat(p);
    def->innerRadius = ZoFParGetFloat(p);
    def->radius = ZoFParGetFloat(p);
    def->strength = ZoFParGetFloat(p);
    // Degrees become whole angle units, cut toward zero: 10 degrees give 1820.44, stored as 1820.
    def->scatter = float(int(ZoFParGetFloat(p) * kDegreesToAngle));
    def->cameraShake = ZoFParGetFloat(p);
    def->damage = ZoFParGetFloat(p);
    // Must be read last, as it takes every remaining word of the line.
    def->targetMask = ReadKindMask(p);
    Scene.defs[Scene.defCount++] = def;
}

SceneManager::SceneManager()
    : SoleThing(this, QF_SCENEMANAGER), scene(nullptr), shockWaves{nullptr, nullptr, 0},
      loadWord(0), shockWavePool(nullptr) {}

SceneManager::~SceneManager() {
    // Another manager may have published its own world by now; that one must stay.
    if (Scene.world == scene)
        Scene.world = nullptr;
}

void SceneManager::Load(LevelRecord *, PoolRecord *poolTop, uint32_t *poolEnd) {
    const uint32_t end = *poolEnd;
    // The physics memory is set up on the level pool before the first physics object is made. It
    // gets the pool top by pointer, so the top has to be read afresh afterwards, as the later
    // steps do.
    KovoMemInit(poolTop, end);
    NewTerrainInstall(); // the world's terrain becomes the current terrain as it is built
    // The pair limit is narrowed to 16 bits here, so MAXPAIRS has to stay below 65536.
    scene = new KovoScene(SceneLimits.maxBodies, uint16_t(SceneLimits.maxPairs));
    Scene.world = scene;
    shockWaves = ShockWaveList{nullptr, nullptr, 0};
    // The old list is dropped without freeing its blocks, since they belonged to the previous
    // level's pool. Until the new pool exists, the null pointer makes AddShockWave refuse.
    shockWavePool = nullptr;
    scene->SetTimeStep(1.0f / 30.0f);
    scene->SetIterations(4);
    KovoScene::LoadLevelPhysics(scene, LevelWorld ? LevelWorld->scene : nullptr);
    if (KdTerrain *terrain = GetTerrain())
        terrain->SetSkipMask(1); // faces with flag bit 0 are left out of terrain queries
    edSetTerrain(GetTerrain());
    EdSetGroundGeom(scene->GetTerrain());
    RigidHelper::SetWorld(scene);
    PartTerrSetScene(scene, 0xFFFF); // object particles meet every group
    if (*poolTop >= end) {
        ZO_ERROR("Buffer FULL!");
        return;
    }
    loadWord = 0;
    RigidBody *bodies[SCENE_BODY_VISITS];
    const int n = scene->GetBodies(SCENE_BODY_VISITS, bodies);
    // The queries pick by group: the terrain 1, the level's meshes and
    // bodies 2, so that shots and sight (groups 1 and 2) meet both; group 4
    // pairs with nothing.
    if (KdTerrain *terrain = GetTerrain())
        terrain->SetGroup(1);
    scene->SetColliderMode(2);
    scene->SetGroupEnabled(4, 0);
    // A body can lack a geom, and then there is no group to set.
    for (int i = 0; i < n; ++i)
        if (bodies[i]->geom)
            bodies[i]->geom->SetGroup(2);
    for (int i = 0; i < n; ++i) {
        auto *rec =
            static_cast<BodyGameRecord *>(TakeFromPool(poolTop, end, sizeof(BodyGameRecord)));
        if (!rec)
            return;
        // TakeFromPool hands out zeroed memory, so the owner and the bounce direction start null
        // and zero. BODYREC_SHOCKWAVE is not set here; until other code sets it, waves pass the
        // body by.
        rec->flags = BODYREC_PHYSICAL;
        bodies[i]->SetUserData(uint32_t(uintptr_t(rec)));
    }
    const uint32_t bytes = ZoMemBlkSize(sizeof(ShockWave), SCENE_SHOCKWAVES, 15);
    const uint32_t at = (*poolTop + 15) & ~15u;
    // The room is checked before the block pool is made, because its setup gets an address but no
    // end. On failure shockWavePool stays null and the level runs without shockwaves.
    if (uint64_t(at) + bytes > end) {
        ZO_ERROR("BLKINIT : buffer to small to create memory pool");
        return;
    }
    shockWavePool = ZoMemBlkInit(sizeof(ShockWave), SCENE_SHOCKWAVES, 15,
                                 reinterpret_cast<void *>(uintptr_t(at)));
    ZO_DEBUGMSG("BLKINIT : allocated %dk", int(bytes / 1024));
    *poolTop = at + bytes;
    if (*poolTop >= end)
        ZO_ERROR("Buffer FULL!");
}

void SceneManager::Unload(LevelRecord *, int) {
    while (ShockWave *w = shockWaves.head) {
        // The head moves on before the block is freed, since the link is stored inside the block.
        shockWaves.head = w->next;
        ZoMemBlkFree(shockWavePool, w);
    }
    shockWaves = ShockWaveList{nullptr, nullptr, 0};
    // The world goes with the level's memory: the queries must not reach it.
    if (scene && NewTerrainGetCurrent() == GetTerrain())
        NewTerrainSetCurrent(nullptr);
    if (scene && EdGetGroundGeom() == scene->GetTerrain())
        EdSetGroundGeom(nullptr);
    // The helper's contents are cleared while its world pointer is still set; the world is
    // detached after that, and only if it is this manager's.
    TheRigidHelper.Clear();
    if (TheRigidHelper.world == scene)
        RigidHelper::SetWorld(nullptr);
    PartTerrSetScene(nullptr, 0);
}

// The waves step first, so they see the body flags set since the last update and their impulses
// enter this frame's physics step.
void SceneManager::Update(GameControls *, ZoPad **) {
    if (!scene)
        return;
    RigidBody *bodies[SCENE_BODY_VISITS];
    const int n = scene->GetBodies(SCENE_BODY_VISITS, bodies);
    for (ShockWave *w = shockWaves.head; w;) {
        // Fetched beforehand, because StepShockWave frees a wave that has reached its full radius.
        ShockWave *next = w->next;
        StepShockWave(w, bodies, n);
        w = next;
    }
    // The permission to be pushed lasts one update for an awake body. A sleeping body keeps it, so
    // a later wave can still wake and push it.
    for (int i = 0; i < n; ++i)
        if (BodyGameRecord *rec = RecordOf(bodies[i]); rec && !bodies[i]->Is(RIGIDBODY_ASLEEP))
            rec->flags &= uint8_t(~BODYREC_SHOCKWAVE);
    // Copied from the game flag on each update, so switching the flag takes effect without
    // reloading the level.
    scene->SetFancyCast(!GenFlags[kFlagNoKovoFancyCast]);
    scene->Evolve();
}

// Advances one wave by a frame and acts on the ring it swept, from the old radius up to but not
// including the new one. With radius 30, duration 0.2 and a frame of 1/30 second the ring grows by
// 5, so the wave lasts about six frames. Consecutive rings share a border but do not overlap, so a
// body that keeps still is hit once.
void SceneManager::StepShockWave(ShockWave *w, RigidBody **bodies, int count) {
    const ShockWaveDef &def = *w->def;
    const float r0 = w->radius;
    float r1 = r0 + def.radius * (FrameTiming.dt / def.duration);
    // The cap keeps the last ring from reaching past the definition's radius, and the equality it
    // creates is what ends the wave below.
    if (r1 > def.radius)
        r1 = def.radius;
    w->radius = r1;
    const float lo = r0 * r0, hi = r1 * r1;
    auto strength = [&](float d) {
        if (d < def.innerRadius)
            return def.strength;
        // Falls in a straight line from full strength at the inner radius to zero at the outer
        // one. With inner 20, outer 30 and strength 1.5, a body at distance 25 gets 0.75.
        return def.strength * (1 - (d - def.innerRadius) / (def.radius - def.innerRadius));
    };
    // When neither kind is set, the loop below ends at once and the wave only damages targets and
    // shakes the camera.
    const bool bounce = def.targetMask & KIND_MAKEBOUNCE, blow = def.targetMask & KIND_BLOWBACK;
    for (int i = 0; i < count && (bounce || blow); ++i) {
        RigidBody *b = bodies[i];
        BodyGameRecord *rec = RecordOf(b);
        if (!rec || !(rec->flags & BODYREC_SHOCKWAVE) || !b->mass)
            continue;
        const float *t = b->GetTransform()->m[3];
        const VuVec at{t[0], t[1], t[2], 1};
        const float d2 = DistSq(at, w->pos);
        if (d2 < lo || d2 >= hi)
            continue;
        const float s = strength(std::sqrt(d2));
        // A sleeping body has to be woken before it gets an impulse.
        b->Wake();
        if (bounce) {
            ZoVec v{rec->bounceDir.x, rec->bounceDir.y, rec->bounceDir.z}, t;
            // Scatters the bounce direction by a separate random angle around each axis. The
            // results alternate between t and v, and the last one lands in t, which is scaled
            // below.
            ZoVecRotateX(&t, &v, RandomAngle(def.scatter));
            ZoVecRotateY(&v, &t, RandomAngle(def.scatter));
            ZoVecRotateZ(&t, &v, RandomAngle(def.scatter));
            const VuVec vr{t.x * s, t.y * s, t.z * s, 0};
            b->mass->ApplyCollisionImpulse(at, rec->bounceDir, vr, 0, def.restitution);
        }
        if (blow) {
            VuVec dir{at.x - w->pos.x, at.y - w->pos.y, at.z - w->pos.z, 0};
            const float len = std::sqrt(d2);
            // A body exactly at the centre has no direction. The vector stays zero, which avoids a
            // division by zero and gives no push.
            if (len > 0)
                dir = {dir.x / len * s, dir.y / len * s, dir.z / len * s, 0};
            b->mass->ApplyImpulse(dir, at);
        }
    }
    // Runs whatever the kinds are, with plain radii rather than the squared ones used above.
    TargetManager::ShockWaveHit(w->pos, w->mask, w->owner, def.innerRadius, def.radius, r0, r1,
                                def.damage);
    if (ZoCameraGetCurrent()) {
        const ZoVec c{w->pos.x, w->pos.y, w->pos.z};
        const float cam = ZoCameraDistanceTo(&c);
        if (cam >= lo && cam < hi)
            ShakeCameraNear(w->pos, def.cameraShake, def.radius);
    }
    // Unlinks and frees the finished wave. The pointer is dead after this, so it has to stay the
    // last step.
    if (w->radius >= def.radius) {
        (w->prev ? w->prev->next : shockWaves.head) = w->next;
        (w->next ? w->next->prev : shockWaves.tail) = w->prev;
        --shockWaves.count;
        ZoMemBlkFree(shockWavePool, w);
    }
}

void SceneManager::Render(uint32_t) {
    if (!scene)
        return;
    scene->RenderBodies();
    if (GenFlags[kFlagKovoTerrain] && scene->terrain)
        scene->terrain->DebugDraw();
    if (GenFlags[kFlagKovoGeoms]) {
        RigidBody *bodies[SCENE_BODY_VISITS];
        const int n = scene->GetBodies(SCENE_BODY_VISITS, bodies);
        for (int i = 0; i < n; ++i)
            bodies[i]->DebugDraw();
    }
    if (GenFlags[kFlagKovoIslands])
        for (Island *i = scene->islands; i; i = i->next)
            i->DebugDraw();
}

void SceneManager::Reset() {
    if (scene)
        scene->Reset();
    // Follows the world's own reset, so the placements are put back into a world already reset.
    TheRigidHelper.ResetAll(); // the editor's bodies back at their placements, in the world
}

// Ignores case and returns the first match, so of two definitions with the same name the later one
// can't be reached by name. The index is the id AddShockWave takes.
int SceneManager::FindShockWave(const char *name) const {
    for (int i = 0; i < Scene.defCount; ++i)
        if (!ZoStrICmp(Scene.defs[i]->name, name))
            return i;
    return -1;
}

void SceneManager::AddShockWave(int id, const VuVec &pos, void *owner, uint32_t extraMask) {
    if (id < 0 || id >= Scene.defCount) {
        ZO_ERROR("Invalid shockwave id");
        return;
    }
    if (!shockWavePool) {
        ZO_ERROR("BLKNEW : not initialised");
        return;
    }
    if (shockWavePool->stride < sizeof(ShockWave)) {
        ZO_ERROR("BLKNEW : size doesn't match memblk");
        return;
    }
    auto *w = static_cast<ShockWave *>(ZoMemBlkAlloc(shockWavePool));
    if (!w)
        return; // all in use: the wave is dropped
    // Zeroing sets the radius to 0, so the first step covers the area right from the centre, and
    // leaves next null, as the tail of the list needs.
    std::memset(w, 0, sizeof *w);
    w->pos = pos;
    w->def = Scene.defs[id];
    w->owner = owner;
    // Joins the definition's kinds, the caller's extra bits and the owner's team bit. The push on
    // bodies looks at the definition's mask alone.
    w->mask = w->def->targetMask | extraMask | TargetOwnerTeam(owner);
    w->prev = shockWaves.tail;
    (shockWaves.tail ? shockWaves.tail->next : shockWaves.head) = w;
    shockWaves.tail = w;
    ++shockWaves.count;
}

// An unknown name starts no wave and reports no error.
void SceneManager::AddShockWaveByName(const char *name, const VuVec &pos, void *owner) {
    const int id = FindShockWave(name);
    if (id >= 0)
        AddShockWave(id, pos, owner, 0);
}

// Only ever raises the shake: a request for 0.5 while 0.8 is running changes nothing. The limit is
// squared to match the distance it is compared with.
void SceneManager::ShakeCameraNear(const VuVec &pos, float strength, float range) {
    const ZoVec p{pos.x, pos.y, pos.z};
    if (ZoCameraGetCurrent() && ZoCameraDistanceTo(&p) <= range * range &&
        GameSys.cameraShake < strength)
        GameSys.cameraShake = strength;
}

KdTerrain *SceneManager::GetTerrain() const {
    return scene ? static_cast<KdTerrain *>(scene->GetTerrain()) : nullptr;
}

int SceneManager::AddBody(RigidBody *body) {
    return scene->AddBody(body);
}

void SceneManager::RemoveBody(RigidBody *body) {
    scene->RemoveBody(body);
}

// Advances the physics alone: waves do not grow and body flags stay as they are, unlike in Update.
void SceneManager::Step() {
    scene->Evolve();
}

int SceneManager::RayCast(const KovoRay &ray, KovoHit *hit, uint16_t mask) {
    // Takes the result when the caller passes null and only wants to know whether something was
    // hit.
    KovoHit own;
    return scene->RayCast(ray, hit ? *hit : own, KOVORAY_POINT, mask) != nullptr;
}

int SceneManager::SphereCast(KovoRay &ray, KovoHit &hit, uint16_t mask) {
    return scene->SphereCast(ray, hit, KOVORAY_POINT, mask) != nullptr;
}

int SceneManager::EllipseCastEx(KovoRay &ray, KovoHit &hit, uint16_t mask) {
    return scene->EllipseCastEx(ray, hit, KOVORAY_POINT, mask) != nullptr;
}

float SceneManager::FindClosestPoint(const VuVec &point, VuVec *closest, float radius) const {
    const KdTerrain *terrain = GetTerrain();
    if (!terrain) {
        ZO_ERROR("Terrain is NULL!");
        return 0;
    }
    return terrain->FindClosestPoint(point, closest, radius);
}

RigidBody *SceneManager::FindBody(const char *specialName) {
    return scene->FindBodyBySpecialName(specialName);
}

RigidBody *SceneManager::CreateBoxBody(float hx, float hy, float hz, float mass) {
    return KovoCreateBoxBody(hx, hy, hz, mass);
}

RigidBody *SceneManager::CreateSphereBody(float mass, float radius) {
    return KovoCreateSphereBody(mass, radius);
}

RigidBody *SceneManager::CreateEllipseBody(float mass, float radius, float verticalScale) {
    return KovoCreateEllipseBody(mass, radius, verticalScale);
}

void SceneManager::DeleteBody(RigidBody *body) {
    delete body;
}

// Keyword table for the GLOBAL section, ended by the null row. The limits are merely stored, so a
// change after Load does not touch the world already built.
const ZoFParCommand SceneGlobalRows[] = {
    {"MAXPAIRS", [](ZoFPar *p) { SceneLimits.maxPairs = ZoFParGetInt(p); }},
    {"MAXCONTACTS", [](ZoFPar *p) { SceneLimits.maxContacts = ZoFParGetInt(p); }},
    {"MAXCONSTRAINTS", [](ZoFPar *p) { SceneLimits.maxConstraints = ZoFParGetInt(p); }},
    {"MAXBODIES", [](ZoFPar *p) { SceneLimits.maxBodies = ZoFParGetInt(p); }},
    {"MAXBOXES", [](ZoFPar *p) { SceneLimits.maxBoxes = ZoFParGetInt(p); }},
    {"MAXSPHERES", [](ZoFPar *p) { SceneLimits.maxSpheres = ZoFParGetInt(p); }},
    {"MAXELLIPSES", [](ZoFPar *p) { SceneLimits.maxEllipses = ZoFParGetInt(p); }},
    {"MAXSHOCKWAVES", SceneReadMaxShockWaves},
    {"SHOCKWAVE", SceneReadShockWave},
    {nullptr, nullptr},
};
