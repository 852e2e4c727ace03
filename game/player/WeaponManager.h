#pragma once
// The weapon manager: the level thing that owns every projectile in flight.
// A fixed pool of live bullets is flown each frame through the physics world
// and tested against the target manager's targets.
#include <cstdint>

#include "game/framework/things.h"
#include "game/world/combat.h"
#include "zomath.h"

struct BulletDef;
struct BulletMove;
struct Target;
struct ZoHSpecial;

constexpr int WEAPON_BULLETS = 128;

// One live projectile.
struct Bullet {
    VuMtx ErraticFrame;  // the corkscrew's frame; its Z axis points back at the shooter
    VuMtx Matrix;        // its translation is the bullet's position
    VuMtx MirrorMatrix;  // valid while Mirrored
    VuVec LaunchPos;     // sword motion: where it was thrown from
    VuVec Dir;           // unit flight direction
    ZoHSpecial *Special; // drawn for the bullet, or null
    int16_t DefIndex;
    uint8_t Active;
    uint8_t ColourBit; // bricks: the shooter's colour index, else 0
    float Speed;       // units per second
    BulletDef *Def;
    uint8_t Mirrored;
    uint8_t Returning; // sword motion: past half its flight
    float Radius;
    float Life;         // seconds left
    float LandedTime;   // seconds since it first landed; 0 airborne
    float GroundHeight; // ground-hugging: 9999.9 until known
    float Damage;
    float ErraticTime;         // seconds of corkscrew left
    Target *Owner;             // the shooter's own target; never hit by this bullet
    Target *AimTarget;         // may be null
    int32_t AttachedKey;       // debris key, -1 none
    int32_t MirrorAttachedKey; // debris key, -1 none
    int32_t HitContext;        // handed unchanged to the damage handler of what is hit
};

class ElectricWeaponArc;
class WeaponManager;
extern WeaponManager *TheWeaponManager; // null while no level has one

class WeaponManager : public SoleThing<WeaponManager, TheWeaponManager>, public BulletFirer {
  public:
    explicit WeaponManager();
    ~WeaponManager() override;                           // destroys the arc
    void Unload(LevelRecord *level, int flags) override; // kills every bullet
    // Kind 1: bullets forget the thing as owner and aim target.
    bool RemoveDependancies(int kind, void *thing) override;
    void Update(GameControls *controls, ZoPad **pads) override; // flies the live bullets
    void Render(uint32_t viewFlags) override;                   // the live bullets and their glows
    void RenderLate(uint32_t viewFlags) override; // the electric arc and its end effects
    void Reset() override;                        // kills every record

    // The side bits of the owner: "Player" for the player's own target,
    // "Ai" for any other, 0 for none.
    static uint32_t GetOwnerTeam(const void *owner);
    // The definition of an index; null for a negative one (or one past the table).
    static BulletDef *GetBulletDef(int index);
    // The first definition of the name in any case; 0 for a null or unknown
    // name and when there are none, so an unknown name fires definition 0.
    static int FindBulletDef(const char *name);

    // Fires one shot of a definition: a projectile for a definition with a
    // speed, else an instant ray. A negative definition fires nothing; speed
    // and damage 0 take the definition's.
    void FireBullet(int def, const VuVec *position, const VuVec *direction, Target *owner,
                    Target *aimTarget, int hitContext, float speed, float damage) override;
    // The points of an instant shot's trail from a to b; at most max, and
    // none without a positive step.
    static int TrailPoints(const BulletDef &def, const VuVec &a, const VuVec &b, VuVec *out,
                           int max);

    // The first free record, or null when the pool is full.
    Bullet *FreeBullet();
    static void Kill(Bullet *b);

    Bullet Bullets[WEAPON_BULLETS];
    float PullBack;         // hit and detonation points move back along the flight
    ElectricWeaponArc *Arc; // the electric weapons' bolt
    int32_t KeloCounter;    // rotating brick counter 0..5
    int32_t StripMtlCount;  // tendril strip materials registered
    // The electric hit effects' wobble phases (turns) and beam cursors.
    float ElectricPhase[2];
    int32_t ElectricKeys[2];

  private:
    void FireProjectile(int index, BulletDef &d, const VuVec &from, const VuVec &dir, Target *owner,
                        Target *aimTarget, int hitContext, float speed, float damage);
    void FireInstant(BulletDef &d, const VuVec &from, const VuVec &dir, Target *owner,
                     int hitContext, float damage);
    void FireElectric(BulletDef &d, const VuVec &from, const VuVec &dir, Target *owner,
                      int hitContext, float damage);
    void ElectricHitEffects(const BulletDef &d, const Target &target, const VuVec &from);

    // A live bullet's frame, and its steps in the order it takes them.
    void FlyBullet(Bullet &b, float dt);
    static void FollowCorkscrew(Bullet &b, float dt);
    static Target *FindTarget(const Bullet &b, BulletMove &mv, bool *byRay);
    static Target *StrikeTarget(Bullet &b, BulletMove &mv, Target *target, bool byRay,
                                uint32_t hitFlags, bool *hit);
    static void Bounce(Bullet &b, const BulletMove &mv, const Target *target);
    static void HugGround(Bullet &b, VuVec *to);
    static void Detonate(Bullet &b, const VuVec &at, const VuVec &mirrored);
    static void LeaveTrail(const Bullet &b, const VuVec &at, const VuVec &mirrored, float dt);
    static void MoveAttachedParticles(Bullet &b, const VuVec &to);
};

// Binds every definition's names to the loaded level's ids (-1 for a
// name that is not found); stripSlot counts the strip materials registered.

void ResolveBulletDefs(int *stripSlot);
