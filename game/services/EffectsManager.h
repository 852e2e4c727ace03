#pragma once
// The effects manager: the owner of the game's visual effects. It holds the
// things scene and its named specials (the brick pieces among them), and
// keeps the effects that callers renew every frame: glowing beams between
// two points and the electric arcs.
#include <cstdint>

#include "ArcSystem.h"
#include "game/framework/things.h"
#include "zomath.h"
#include "zospecial.h"

struct BulletDef;
struct ZoGScn;
struct ZoMtl;

constexpr int EFFECTS_THING_SPECIALS = 35;
constexpr int EFFECTS_TRACKED = 8;
constexpr int EFFECTS_BRICK_KINDS = 6; // brick pieces per brick group
constexpr int EFFECTS_PALETTE = 10;
constexpr int EFFECTS_PALETTE_WHITE = 6; // the hit-flash material

// One glowing beam between two points.
struct TrackedEffect {
    VuVec start, end;
    int32_t owner;
    int32_t style;      // the line queue's style word; -1 by default
    float lifeTotal;    // seconds
    float lifeLeft;     // 0 marks a free slot
    float pathPosition; // the bend's turn about the beam, 0..1
    float wobblePhase;  // 0..1
    float flickerTimer;
    uint32_t flags; // TRACKED_ON
    // s0-s3 for the line queue, path speed, path modulation, wobble speed,
    // bend amplitude, on-time minimum and range, off-time minimum and range.
    float settings[12];
};
constexpr uint32_t TRACKED_ON = 0x1;

class EffectsManager;
extern EffectsManager *theEffectsManager; // null while none exists

constexpr int EFFECTS_RIGID_FIRST = 27, EFFECTS_RIGID_LAST = 34; // the rigid-explosion entries
constexpr int EFFECTS_EFFECT_TYPES = 4;

struct RigidExplosion;

class EffectsManager : public SoleThing<EffectsManager, theEffectsManager> {
  public:
    explicit EffectsManager();
    // The level's particle file and PART list; the editors' level scene and paths.
    void Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void PostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void Unload(LevelRecord *level, int) override;
    void PreUpdate(GameControls *controls, ZoPad **pads) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;     // the VFX specials and the PART instances
    void RenderLate(uint32_t viewFlags) override; // queues the live beams for this view
    void Reset() override;

    // The step the effects take: 0 while the game is halted, unless effects run then.
    static float TimeStep();
    static bool Paused();

    // PART types by name; -1 for a null or empty name and for one not loaded.
    int FindParticleType(const char *name) const;
    int FindParticleTypeIn(const char *name, int list) const;
    // An emitter of the PART type at the position; -1 for type -1.
    int StartParticles(int type, const VuVec &position);
    int StartParticlesByName(const char *name, const VuVec &position);
    // The effect-name table's types ("LEV01", "GEN01", "NOTHERE").
    int StartEffect(int i, const VuVec &position);
    int StartNamedEffect(const char *name, const VuVec &position);
    void FindEffectTypes();
    // The things scene's specials: the fixed table and the rigid explosions.
    void BindThingSpecials();
    void BindRigidExplosions();
    static RigidExplosion *FindRigidExplosion(const char *name);
    // A named object of the things scene ("Halo1", "Halo2", "LightShaft", ...):
    // 1 with its handle, 0 (and an empty handle) when there is none.
    int FindThing(const char *name, ZoHSpecial *out) const;
    void MakePalette();
    // Keeps a beam of the owner alive for life seconds; 0 (and *cursor -1)
    // when all slots are taken by others. *cursor -2 searches the owner's slot.
    static int KeepTrackedEffect(TrackedEffect *slots, int owner, int32_t *cursor,
                                 const VuVec &start, const VuVec &end, const BulletDef *def,
                                 float life);
    int KeepTrackedEffectShort(int owner, int32_t *cursor, const VuVec &start, const VuVec &end,
                               const BulletDef *def);
    static void UpdateTrackedEffect(TrackedEffect *t, float dt);
    static void DrawTrackedEffect(const TrackedEffect &t);
    // A special stretched from start to end: scale x, y and length by the record.
    static void DrawSpecialBeam(const ZoHSpecial *special, const VuVec &start, const VuVec &end,
                                const float scale[3], float drawArgument);

    // Entry (group - 1) x 6 + k is brick piece k of a brick group.
    ZoHSpecial thingSpecials[EFFECTS_THING_SPECIALS];
    ZoHSpecial enemyShield{}; // read by the creatures' draw; empty until found
    ZoMtl *palette[EFFECTS_PALETTE]{};
    ZoGScn *thingsScene{};        // the scene of the small effect objects
    int32_t generalPartPage = -1; // the General PART list's page
    int32_t levelPartPage = -1;   // the level's PART list page, -1 none
    int32_t effectTypes[EFFECTS_EFFECT_TYPES]{-1, -1, -1, -1};
    ZoHSpecial greenLaser{};
    ArcSystem arcs;
    TrackedEffect tracked[EFFECTS_TRACKED];
    int32_t particleList = -1; // the level's particle list, -1 none
    int32_t grassId = -1;
};

// The game's screen events, the VFX callback hooks' table.
struct ScreenEventRow {
    const char *name;
    void (*function)(VuMtx *matrix);
};
extern const ScreenEventRow ScreenEventTable[];
int ScreenEventCount();
void ScreenEventGetRow(int i, char **name, void (**function)(VuMtx *));
void ScreenEventShockwave(VuMtx *matrix);
void ScreenEventFlashScreen(VuMtx *matrix);
void ScreenEventTremor(VuMtx *matrix);
