#pragma once
// The generic weapon: the weapon of one of the player's hero slots. It takes
// its settings from a weapon slot of the hero's attributes, turns the
// trigger into rounds at a fire rate with heat, spread and several shots a
// round, spends the player's bricks on brick bullets, and keeps the effects
// bound to points of interest of the hero's body, which the body's
// animations drive through the POI data handlers registered at start-up.
#include <cstdint>

#include "game/framework/VPAllocator.h"
#include "gameapi/rtl/rtl.h"
#include "zomath.h"

struct BulletDef;
struct CharAttribWeapon;
struct CHARDEF;
struct Target;
class FPSPlayer;

constexpr int GENWEAPON_EFFECTS = 16;
constexpr int GENWEAPON_POIS = 8;
constexpr int GENWEAPON_TENDRILS = 4;
constexpr int GENWEAPON_JOINTS = 3; // "ELBOWLEFT", "ELBOWRIGHT", "SPIN"

// PoiTrackingFx.Flags: the kind in bits 0-3, then these.
constexpr uint32_t POIFX_KIND_MASK = 0xf;
constexpr uint32_t POIFX_VFX = 1, POIFX_DEBRIS = 2;
constexpr uint32_t POIFX_ACTIVATED = 1u << 4; // re-activated this frame
constexpr uint32_t POIFX_LOOPING = 1u << 5;
constexpr int POIFX_COUNT_SHIFT = 6; // bits 6-13: a frame countdown
constexpr uint32_t POIFX_COUNT_MASK = 0xffu << POIFX_COUNT_SHIFT;

// An effect bound to a POI of the body.
struct PoiTrackingFx {
    int32_t Poi;
    int32_t EffectId; // VFX id or debris type
    int32_t Handle;   // -1 free
    uint32_t Flags;   // POIFX_*
};
static_assert(sizeof(PoiTrackingFx) == 16);

struct GenWeaponTendril {
    VuVec From, To;
    int32_t Key;
    uint32_t Flags; // bit 0: the start is remembered
};

// DOEFFECT's data: a name resolved once the character is loaded.
constexpr uint32_t DOEFFECT_KIND_MASK = 0xf;
constexpr uint32_t DOEFFECT_DISCONNECT = 1u << 5;
constexpr uint32_t DOEFFECT_LOOPING = 1u << 6;
struct DoEffectData {
    const char *Name;
    int32_t EffectId; // -1 none
    uint32_t Flags;   // kind (POIFX_VFX, POIFX_DEBRIS or 0) and DOEFFECT_*
};
static_assert(sizeof(DoEffectData) == 12);

class GenWeapon : public VpAllocated {
  public:
    explicit GenWeapon(int charSlot);
    ~GenWeapon();

    // Takes the slot's settings, binds its bullet and looks its effects up;
    // null leaves the weapon without one.
    void SetWeapon(CharAttribWeapon *weapon);
    void Reset();
    // Called every frame by the player; 1 when a round is started.
    int Trigger(int held);
    void Update(int active);
    void RenderEffects();
    void StopEffects();
    bool RemoveDependancies(int kind, void *object); // always true
    // 1 on success; 0 when the effect already runs or cannot start.
    int AddPoiTrackingEffect(int effectId, int kind, int poi, int looping);
    // A DOTENDRIL mark at a point: the first of a pair remembers the start,
    // the second keeps the tendril between them alive.
    void TendrilPoint(int tendril, const VuVec &at);

    const VuVec &MuzzlePos() const { return *reinterpret_cast<const VuVec *>(WeaponMatrix.m[3]); }

    VuMtx FlashMatrix;
    int32_t FireSlotCounter;
    float FlashTime;
    int16_t FlashAngle;
    int16_t FlashMuzzle; // -1 none
    int32_t MuzzlePoi;   // -1 none
    int32_t OutOfAmmoSfx;
    float NextFireTime;
    int32_t Joints[GENWEAPON_JOINTS]; // -2 until looked up, -1 absent
    PoiTrackingFx Effects[GENWEAPON_EFFECTS];
    VuMtx PoiMatrices[GENWEAPON_POIS];
    VuMtx PrevPoiMatrices[GENWEAPON_POIS];
    ZoLightRec Lights;            // the lights at the player, for drawing
    CharAttribWeapon *WeaponData; // null while none is set
    VuMtx WeaponMatrix;           // its translation is the firing position
    int32_t MuzzleMoved;
    int32_t FireState; // 0 idle, 2 a round is to be fired
    int32_t MuzzleEffectsOn;
    GenWeaponTendril Tendrils[GENWEAPON_TENDRILS];
    float TriggerTime;
    int32_t CharSlot;
    int32_t ShotsPerRound;
    float Magnify, Spread, FireDelay, FireDelayHot;
    float Heat;
    int32_t Overheated;
    int32_t Active;
    // What the player's aiming reads besides: the bullet's range, the look
    // rate while scoped, and the word a hero switch clears.
    float range;
    float sensitivity;
    int32_t resetWord;

  private:
    // Update's steps, in its order.
    void PlaceMuzzle(const FPSPlayer *p);
    void FindJoints();
    int Fire(FPSPlayer *p);
    float RoundDamage(FPSPlayer *p, const BulletDef &d, const Target *aimTarget);
    void FireRound(FPSPlayer *p, const BulletDef &d, Target *aimTarget, float damage);
    void CoolDown();
    void UpdateMuzzleEffects(int fired);
};

// The module seed of the spread and the flash roll.
struct GenWeaponState {
    uint32_t seed;
};
extern GenWeaponState GenWeapons;
void GenWeaponReset();

// Binds each DOEFFECT of a character to a VFX or a debris type.
void ResolveDoEffects(CHARDEF *def);
// "PLAYERFIRE", "DOEFFECT", "DOTENDRIL", "SNAPBEAM", "MOVEMUZZLE".
void RegisterGenWeaponPoiHandlers();
