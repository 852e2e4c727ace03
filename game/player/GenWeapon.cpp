// The generic weapon. The player triggers it each frame and updates it just
// after: a trigger that the fire rate and the heat allow marks a round, and
// the update fires the round at once through the weapon manager, aimed from
// the player's aim matrix (at its aim target, leading it when it moves, or
// at what the aim ray meets). Effects bound to the body's POIs are started
// by the POI handlers below while the body's animations activate them, and
// followed from the weapon's drawing.
#include "GenWeapon.h"

#include <cmath>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "DownloadManager.h"
#include "game/services/EffectsManager.h"
#include "FPSPlayer.h"
#include "game/world/levelworld.h"
#include "game/world/SceneMgr.h"
#include "game/world/TargetManager.h"
#include "WeaponManager.h"
#include "game/framework/bulletdef.h"
#include "game/framework/charattrib.h"
#include "game/framework/debugdraw.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/vfx/vfx_sys.h"
#include "game/framework/gamesys.h"
#include "game/framework/readcfg.h"
#include "game/framework/VPAllocator.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zoplane.h"
#include "zospecial.h"
#include "zostring.h"

// One seed serves the shots of all weapons, so the spread of a round depends on how many draws
// came before it, whichever weapon made them.
GenWeaponState GenWeapons{12345u};

// Putting the seed back restarts the sequence of spread and flash draws from its beginning.
void GenWeaponReset() {
    GenWeapons = GenWeaponState{12345u};
}

namespace {

constexpr float kMuzzlePoint = 0.5f;
constexpr float kPoweredFactor = 4.0f;
// Indexed by two target flag bits, A worth 1 and B worth 2. A brick round of 10 damage stays at 10
// for neither or A alone, and becomes 30 for B alone and 50 for both.
constexpr float kBrickFactors[4] = {1.0f, 1.0f, 3.0f, 5.0f};
constexpr float kLeadOffset = 10.0f;
constexpr float kFallCompensation = 0.6f;
constexpr float kVerticalSpread = 0.2f;
constexpr float kParticleVelocity = 10.0f;
constexpr float kScopeFactor = 4.0f;
constexpr int kScopeSlot = 3;
constexpr int kEffectCountdown = 30;
constexpr uint32_t kBrickDamage = 0x100000;
constexpr uint32_t kBrickTargetA = 0x20, kBrickTargetB = 0x40;
constexpr uint16_t kAimGroups = 6;
constexpr uint32_t kCrossColour = 0x8000ff00u;
constexpr int kTendrilOwner = 0x54454e00; // the tendrils' beam owner words
constexpr float kTendrilLife = 0.2f;      // seconds a tendril is kept
const char *const kJointNames[GENWEAPON_JOINTS] = {"ELBOWLEFT", "ELBOWRIGHT", "SPIN"};

// Row 3 is the position and the others are axes; clearing w lets both kinds be added and
// subtracted without carrying a stray fourth component.
VuVec Row(const VuMtx &m, int r) {
    VuVec v = KovoRow(m, r);
    v.w = 0;
    return v;
}
// A zero vector comes back unchanged instead of being divided by its length.
VuVec Normalise(const VuVec &v) {
    const float l = std::sqrt(KovoDot(v, v));
    return l > 0.0f ? v * (1.0f / l) : v;
}
ZoVec Point(const VuMtx &m) {
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// A negative id stands for no sound, so callers pass ids on without testing them.
void Play(int sfx, const VuVec *at) {
    if (sfx >= 0)
        Audio_PlaySfx(sfx, at);
}

// Null means the weapon can't fire: it has no data, or its bullet index lies outside the table.
// Trigger and Fire both stop on that.
BulletDef *DefOf(const CharAttribWeapon *w) {
    if (!w || w->BulletIndex < 0 || w->BulletIndex >= BulletDefs.count)
        return nullptr;
    return WeaponManager::GetBulletDef(w->BulletIndex);
}

PlayerToy *Toy() {
    return TheDownloadManager ? &TheDownloadManager->toy : nullptr;
}

// The hand: the weapon attach point on the body as placed, or the body
// itself without a model.
VuMtx HandMatrix(const FPSPlayer *p) {
    if (PlayerToy *t = Toy()) {
        VuMtx hand;
        // The local matrix goes on the left and its parent on the right; the same order holds for
        // the muzzle, the flash and the POIs.
        ZoMtxMulAffine(&hand, &t->weapon[0], &t->base);
        return hand;
    }
    return p->Transform();
}

// The point the aim ray meets: the world first, then the targets on the way.
VuVec AimRayPoint(const VuMtx &aim, float range, const Target *owner) {
    const VuVec from = Row(aim, 3);
    const VuVec dir = Normalise(Row(aim, 2));
    // With nothing hit, the point lies at full range along the aim.
    float dist = range;
    if (TheSceneManager && TheSceneManager->scene) {
        KovoRay ray{};
        ray.start = from;
        ray.start.w = 1;
        ray.direction = dir;
        ray.maxDistance = ray.maxAccept = range;
        KovoHit hit{};
        // The world hit overwrites the distance, so this cast has to come before the target cast,
        // which is handed the distance already shortened by walls.
        if (TheSceneManager->RayCast(ray, &hit, kAimGroups))
            dist = hit.distance;
    }
    if (TheTargetManager)
        TheTargetManager->RayCastTargets(from, dir, &dist, owner, nullptr);
    return from + dir * dist;
}

// The flight direction of a round before its spread.
VuVec AimDirection(const FPSPlayer *p, const BulletDef &d, const Target *aimTarget) {
    // The result is deliberately not unit length at this stage: it may be an offset to a point, a
    // velocity or an axis. FireRound adds the spread to it as it is and normalises afterwards, so
    // the same Spread opens a narrower angle on a longer vector.
    const VuMtx &aim = p->aim.aim[1];
    const VuVec origin = Row(aim, 3);
    const VuVec z = Row(aim, 2);
    if (!aimTarget && d.Gravity == 0.0f)
        return AimRayPoint(aim, d.Range, &p->character.owner) - origin;
    // A round without speed has no flight time to lead or compensate for, so it takes the aim's
    // forward axis even with a target.
    if (d.Speed == 0.0f)
        return z;
    const VuVec *centre = aimTarget ? TargetGetPosition(aimTarget) : nullptr;
    // A target lacking a position or a velocity gives nothing to lead, and the round follows the
    // aim matrix further down.
    if (centre && aimTarget->velocity) {
        const VuVec v = *aimTarget->velocity;
        VuVec dist = *centre - origin;
        const float len = std::sqrt(KovoDot(dist, dist));
        // The closing speed: the round's speed less the target's speed away from the aim origin.
        // At zero or below the round can't catch up, and the target's present position is used
        // without a lead.
        const float c = d.Speed - KovoDot(v, Normalise(dist));
        if (c > 0.0f) {
            // Flight time is distance over closing speed. At distance 100, with Speed 60 and a
            // target receding at 10, that is 100 / 50 = 2 seconds, so the aim moves 20 further
            // along.
            dist = dist + v * (len / c);
            // Lifts the aim against the fall. With Gravity -10, distance 100 and closing speed 50,
            // y gains 10 * 90 / 50 = 18.
            if (d.Gravity != 0.0f)
                dist.y += -d.Gravity * (len - kLeadOffset) / c;
        }
        return dist;
    }
    // Here the direction is built as a velocity, so the correction can be one too: Gravity -10
    // adds 6 to y, the speed lost to 0.6 seconds of fall.
    VuVec dir = z * d.Speed;
    if (d.Gravity != 0.0f)
        dir.y += -d.Gravity * kFallCompensation;
    return dir;
}

} // namespace

GenWeapon::GenWeapon(int charSlot) {
    // This wipes the whole object, so it must stay ahead of every assignment; below it only the
    // members whose idle value is not zero need setting.
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    CharSlot = charSlot;
    // A negative Handle marks a free entry. Zero would not do, because AddPoiTrackingEffect gives
    // counted bursts the handle 0.
    for (PoiTrackingFx &e : Effects)
        e = PoiTrackingFx{-1, -1, -1, 0};
    FireDelay = FireDelayHot = 0.1f;
    ShotsPerRound = 1;
    Magnify = 1.0f;
    sensitivity = 1.0f;
    MuzzlePoi = -1;
    OutOfAmmoSfx = -1;
    FlashMuzzle = -1;
    // -2 means not looked up yet, which FindJoints tests for.
    for (int32_t &j : Joints)
        j = -2;
    FlashMatrix = WeaponMatrix = ZoMtxIdentityConst;
    for (int i = 0; i < GENWEAPON_POIS; i++)
        PoiMatrices[i] = PrevPoiMatrices[i] = ZoMtxIdentityConst;
    for (GenWeaponTendril &t : Tendrils)
        t.Key = -1;
    rtlClearLights(&Lights, 1);
}

GenWeapon::~GenWeapon() {
    rtlClearLights(&Lights, 1);
}

void GenWeapon::SetWeapon(CharAttribWeapon *w) {
    // The weapon keeps a pointer into the hero's attribute data and does not own it. The indices
    // and handles found below are written back into that data. Heat and the next fire time are
    // left alone, which is why PlayerMakeWeapons calls Reset first.
    WeaponData = w;
    range = 0.0f;
    if (w) {
        ShotsPerRound = w->ShotsPerRound;
        Magnify = w->Magnify;
        Spread = w->Spread;
        FireDelay = w->FireDelay;
        FireDelayHot = w->FireDelayHot;
        // The name has to be resolved before DefOf is called below, since the range is read
        // through this index.
        w->BulletIndex = WeaponManager::FindBulletDef(w->BulletName);
        // Only the first four letters count, in either case, so a longer name starting with them
        // also gets the flag.
        if (w->BulletName && ZoStrNICmp(w->BulletName, "KELO", 4) == 0)
            w->Flags |= CHARWEAPON_BRICK;
        // The muzzle specials live in the effects manager's scene.
        ZoGScn *scene = theEffectsManager ? theEffectsManager->thingsScene : nullptr;
        for (int i = 0; i < CHARATTRIB_MUZZLES; i++)
            ZoSpecialFind(scene, &w->MuzzleSpecials[i],
                          i < w->MuzzleCount ? w->MuzzleNames[i] : nullptr, 0);
        for (int i = 0; i < w->MuzzleVfxCount && i < CHARATTRIB_MUZZLES; i++)
            w->MuzzleVfx[i] = w->MuzzleVfxNames[i] ? VFX_FindByName(w->MuzzleVfxNames[i]) : -1;
        for (int i = 0; i < w->MuzzlePtlCount && i < CHARATTRIB_MUZZLES; i++)
            w->MuzzlePtls[i] =
                w->MuzzlePtlNames[i] ? DebrisFindTypeInList(w->MuzzlePtlNames[i], 0) : -1;
        w->MuzzleOffVfx = w->MuzzleOffVfxName ? VFX_FindByName(w->MuzzleOffVfxName) : -1;
        if (const BulletDef *d = DefOf(w))
            range = d->Range;
    }
    // Aiming slows as the view is magnified: a Magnify of 4 gives 0.25. Zero or less falls back to
    // 1 and avoids the division.
    sensitivity = Magnify > 0.0f ? 1.0f / Magnify : 1.0f;
    // A round marked for the previous weapon data must not be fired with the new.
    FireState = 0;
    for (PoiTrackingFx &e : Effects)
        e = PoiTrackingFx{-1, -1, -1, 0};
    OutOfAmmoSfx = Audio_FindSfx("wpn_OutOfAmmo");
}

// Clears the firing state but keeps the weapon data, the tracked effects and the joints, so an
// armed weapon stays armed and can fire at once.
void GenWeapon::Reset() {
    NextFireTime = 0.0f;
    for (GenWeaponTendril &t : Tendrils)
        t = GenWeaponTendril{{}, {}, -1, 0};
    FlashMuzzle = -1;
    Heat = 0.0f;
    Overheated = 0;
    FireState = 0;
    MuzzleMoved = 0;
}

int GenWeapon::Trigger(int held) {
    // Only marks the round and returns 1 when it did; nothing leaves the muzzle until Update. It
    // has to run before Update in the frame for the round to go out in that same frame.
    const BulletDef *d = DefOf(WeaponData);
    if (!d)
        return 0;
    if (!held) {
        // A time above zero means the trigger was held before, so the release sound plays once and
        // not on each idle frame.
        if (TriggerTime > 0.0f)
            Play(d->OffSfx, &MuzzlePos());
        TriggerTime = 0.0f;
        return 0;
    }
    if (TriggerTime == 0.0f)
        Play(d->OnSfx, &MuzzlePos());
    TriggerTime += FrameTiming.dt;
    const float now = GameSys.playTime;
    if (!(now > NextFireTime) || Overheated)
        return 0;
    FireState = 2;
    // The delay counts from this frame, not from when the weapon became ready, so the rate is
    // rounded to whole frames. With frames of 0.03 and a delay of 0.1, rounds come every fourth
    // frame, 0.12 apart. No more than one round is marked per frame.
    NextFireTime = now + (Heat >= WeaponData->Hot ? FireDelayHot : FireDelay);
    return 1;
}

void GenWeapon::Update(int active) {
    FPSPlayer *p = thePlayer;
    Active = active;
    // Drops a mark left on a weapon that is not the current one. The rest still runs, so a
    // holstered weapon goes on cooling and its effects wind down.
    if (!active)
        FireState = 0;
    // The muzzle must be placed before Fire, which launches the round from it and starts effects
    // at its POI afterwards.
    PlaceMuzzle(p);
    FindJoints();
    const int fired = Fire(p);
    CoolDown();
    UpdateMuzzleEffects(fired);
    if (p)
        rtlGetPointLights(TheLevelWorld ? TheLevelWorld->GetLightSet() : nullptr, &Lights,
                          &p->Position().x, nullptr, -1, 1.0f);
    // Cleared last, so a move made by the model holds for one Update; the animation has to
    // activate its mark again to keep the muzzle.
    MuzzleMoved = 0;
}

// Unless the model moved it this frame, the muzzle sits at its point in the
// hand; the muzzle's point of interest follows.
void GenWeapon::PlaceMuzzle(const FPSPlayer *p) {
    if (!MuzzleMoved) {
        VuMtx local = ZoMtxIdentityConst;
        KovoSetRow(&local, 3, {kMuzzlePoint, kMuzzlePoint, kMuzzlePoint, 0}, 1);
        if (p) {
            const VuMtx hand = HandMatrix(p);
            ZoMtxMulAffine(&WeaponMatrix, &local, &hand);
        } else {
            // Without a player there is no hand, and the local offset itself serves as the world
            // matrix.
            WeaponMatrix = local;
        }
    }
    // This replaces whatever a handler stored for that POI, so effects bound to the muzzle follow
    // the final weapon matrix.
    if (MuzzlePoi >= 0 && MuzzlePoi < GENWEAPON_POIS)
        PoiMatrices[MuzzlePoi] = WeaponMatrix;
}

// The model's joints, looked up once a body shows; forgotten without one.
void GenWeapon::FindJoints() {
    PlayerToy *toy = Toy();
    CHARINST *body = toy ? toy->ActiveInstance() : nullptr;
    if (body) {
        // The joints are looked up together, so the first one speaks for all of them.
        if (Joints[0] == -2)
            for (int j = 0; j < GENWEAPON_JOINTS; j++)
                Joints[j] = charbaseFindJoint(body, kJointNames[j]);
    } else {
        for (int32_t &j : Joints)
            j = -2;
    }
}

// A round asked for is fired; 1 when one was.
int GenWeapon::Fire(FPSPlayer *p) {
    const BulletDef *d = DefOf(WeaponData);
    if (!d || !p)
        return 0;
    Target *aimTarget = static_cast<Target *>(p->aimTarget);
    // This has to precede the test of FireState, because running out of Kelo clears the mark.
    // Called without a mark it spends nothing.
    const float damage = RoundDamage(p, *d, aimTarget);
    if (FireState != 2)
        return 0;
    FireRound(p, *d, aimTarget, damage);
    return 1;
}

// Gold mode powers a round up; a brick round is worth more against some
// targets and spends Kelo, and without Kelo it is not fired.
float GenWeapon::RoundDamage(FPSPlayer *p, const BulletDef &d, const Target *aimTarget) {
    // The multiplied damage is also the price in Kelo: base damage 2 in gold mode against a target
    // with only flag B costs 2 * 4 * 3 = 24.
    float damage = d.Damage;
    if (p->goldModeActive)
        damage *= kPoweredFactor;
    if ((d.DamageType & kBrickDamage) && FireState == 2) {
        if (aimTarget) {
            const uint32_t f = aimTarget->flags;
            damage *= kBrickFactors[((f & kBrickTargetA) ? 1 : 0) | ((f & kBrickTargetB) ? 2 : 0)];
        }
        if (p->keloCount > 0.0f) {
            // The last round is cut to what remains: 30 damage with 7 Kelo left hits for 7 and
            // empties the store.
            if (damage > p->keloCount)
                damage = p->keloCount;
            // Whole units are spent, so a damage of 2.5 takes 2.
            p->keloCount -= float(int(damage));
            if (p->keloCount < 0.0f)
                p->keloCount = 0.0f;
        } else {
            // Clearing the mark makes Fire return without a round. Trigger has already set the
            // next fire time, so the empty sound repeats at the fire rate and not every frame.
            FireState = 0;
            Play(OutOfAmmoSfx, &MuzzlePos());
        }
    }
    return damage;
}

// The round's shots spread about the aim, each flashing the next muzzle;
// with overheating on the round heats the weapon.
void GenWeapon::FireRound(FPSPlayer *p, const BulletDef &d, Target *aimTarget, float damage) {
    // The mark is used up here, so a round can't be fired twice.
    FireState = 0;
    GameSys.shotsFired++;
    const VuMtx &aim = p->aim.aim[1];
    VuVec aimed = AimDirection(p, d, aimTarget);
    if (KovoIsZero(aimed)) // the aim point at the muzzle itself
        aimed = Row(aim, 2);
    const CharAttribWeapon &w = *WeaponData;
    // Applied after RoundDamage, so the scope's extra damage costs no Kelo.
    if (CharSlot == kScopeSlot && p->scopeActive)
        damage *= kScopeFactor;
    // Each shot carries the full damage, while Kelo and heat are charged once for the round.
    for (int shot = 0; shot < ShotsPerRound; shot++) {
        const float r1 = ZoRandFloatSeed(&GenWeapons.seed);
        const float r2 = ZoRandFloatSeed(&GenWeapons.seed);
        // Centring the draws on zero spreads shots to both sides. With Spread 0.2 and two draws of
        // 0.75, the shot shifts 0.05 along the first axis and 0.01 along the second, as the
        // vertical spread is a fifth of the horizontal.
        VuVec dir = aimed + Row(aim, 0) * ((r1 - 0.5f) * Spread);
        dir = Normalise(dir + Row(aim, 1) * ((r2 - 0.5f) * Spread * kVerticalSpread));
        // The test also guards the modulo. With three muzzles successive shots use 0, 1, 2, 0,
        // carrying on from round to round; after a round of several shots the last muzzle is the
        // one left flashing.
        if (w.MuzzleCount > 0) {
            FlashMuzzle = int16_t(FireSlotCounter);
            FireSlotCounter = (FireSlotCounter + 1) % w.MuzzleCount;
            FlashTime = 1.0f;
            const float r = ZoRandFloatSeed(&GenWeapons.seed);
            FlashAngle = int16_t(FlashAngle + int((r - w.MuzzleAngOffset) * w.MuzzleAngDelta));
        }
        if (TheWeaponManager)
            TheWeaponManager->FireBullet(w.BulletIndex, &MuzzlePos(), &dir, &p->character.owner,
                                         aimTarget, 0, 0.0f, damage);
    }
    if (GameSys.genFlags && GameSys.genFlags[GF_OverHeat]) {
        // The step is chosen by the heat before this round. With Hot 0.5 and Heat 0.2, three
        // rounds from cold reach 0.6, and the fourth adds HeatHot.
        Heat += Heat >= w.Hot ? w.HeatHot : w.Heat;
        if (Heat >= 1.0f)
            Overheated = 1;
    }
}

void GenWeapon::CoolDown() {
    if (WeaponData && GameSys.genFlags && GameSys.genFlags[GF_OverHeat] &&
        WeaponData->Cool != 0.0f) {
        // Cool is the time to lose a full unit of heat: with Cool 4, a heat of 0.5 is gone in 2
        // seconds. A Cool of zero means no cooling.
        Heat -= FrameTiming.dt / WeaponData->Cool;
        // The overheat lock opens only at zero, not on dropping below 1, so an overheated weapon
        // must cool completely before it fires.
        if (Heat <= 0.0f) {
            Heat = 0.0f;
            Overheated = 0;
        }
    }
}

// Muzzle effects run while rounds are fired, and give way to the
// muzzle-off effect on the first frame without one; the flash fades.
void GenWeapon::UpdateMuzzleEffects(int fired) {
    if (!WeaponData)
        return;
    const CharAttribWeapon &w = *WeaponData;
    if (fired && MuzzlePoi >= 0) {
        // Asked for as looping, so a VFX still running from the last round is kept instead of
        // started again. The particles below are not looping and become counted bursts, which each
        // round tops up.
        for (int i = 0; i < w.MuzzleVfxCount && i < CHARATTRIB_MUZZLES; i++)
            AddPoiTrackingEffect(w.MuzzleVfx[i], POIFX_VFX, MuzzlePoi, 1);
        for (int i = 0; i < w.MuzzlePtlCount && i < CHARATTRIB_MUZZLES; i++)
            AddPoiTrackingEffect(w.MuzzlePtls[i], POIFX_DEBRIS, MuzzlePoi, 0);
        MuzzleEffectsOn = 1;
    } else if (!fired && MuzzleEffectsOn) {
        if (MuzzlePoi >= 0)
            AddPoiTrackingEffect(w.MuzzleOffVfx, POIFX_VFX, MuzzlePoi, 1);
        MuzzleEffectsOn = 0;
    }
    if (FlashMuzzle != -1) {
        FlashMatrix = ZoMtxIdentityConst;
        ZoMtxRotateZ(&FlashMatrix, ZoAngle(FlashAngle));
        // The time starts at 1, so a fade rate of 10 shows the flash for a tenth of a second.
        FlashTime -= w.MuzzleFadeRate * FrameTiming.dt;
        if (FlashTime <= 0.0f) {
            FlashTime = 0.0f;
            FlashMuzzle = -1;
        }
    }
}

// Returns 1 when an effect was started or a burst extended, and 0 when a looping one already runs,
// the table is full, the kind is unknown or the start failed.
int GenWeapon::AddPoiTrackingEffect(int effectId, int kind, int poi, int looping) {
    PoiTrackingFx *free = nullptr;
    for (PoiTrackingFx &e : Effects) {
        if (e.Poi == poi && e.EffectId == effectId) {
            if (looping && e.Handle >= 0) {
                e.Flags |= POIFX_ACTIVATED; // still wanted: the update keeps it
                return 0;
            }
            // A burst still counting down is set back to its full count, so repeated rounds
            // prolong one entry instead of filling the table.
            if ((e.Flags & POIFX_COUNT_MASK) != 0) {
                e.Flags = (e.Flags & ~POIFX_COUNT_MASK) |
                          (uint32_t(kEffectCountdown) << POIFX_COUNT_SHIFT);
                return 1;
            }
        }
        // The first free entry is only remembered; the search goes on, as a matching entry may
        // come later.
        if (!free && e.Handle < 0)
            free = &e;
    }
    if (!free) {
        ZO_DEBUGMSG("AddPoiTrackingEffect called: ran  out of poiTrackingFx!");
        return 0;
    }
    if (kind != int(POIFX_VFX) && kind != int(POIFX_DEBRIS)) {
        ZO_DEBUGMSG("Unknown fx type in AddPoiTrackingEffect()");
        return 0;
    }
    PoiTrackingFx &e = *free;
    e.Flags = uint32_t(kind) | POIFX_ACTIVATED | (looping ? POIFX_LOOPING : 0);
    e.Poi = poi;
    e.EffectId = effectId;
    const VuMtx &m = PoiMatrices[poi >= 0 && poi < GENWEAPON_POIS ? poi : 0];
    if (kind == int(POIFX_VFX)) {
        e.Handle = VFX_Trigger(effectId, &m);
    } else if (looping) {
        int key = -1;
        const ZoVec at = Point(m);
        DebrisKeyStart(&key, effectId, &at, 0);
        e.Handle = key;
    } else {
        // A burst has no key of its own: the count drives it, and the handle 0 merely marks the
        // entry as taken.
        e.Flags |= uint32_t(kEffectCountdown) << POIFX_COUNT_SHIFT;
        e.Handle = 0;
    }
    // A start that failed gives the entry back at once.
    if (e.Handle < 0) {
        e = PoiTrackingFx{-1, -1, -1, 0};
        return 0;
    }
    return 1;
}

// Points come in pairs: the first call for a tendril stores one end and sets bit 0, the second
// clears it and sends the beam. The tendril number must be in range, which OnDoTendril checks.
// Slot and number together give each tendril its own owner word.
void GenWeapon::TendrilPoint(int tendril, const VuVec &at) {
    GenWeaponTendril &t = Tendrils[tendril];
    if (!(t.Flags & 1)) {
        t.From = at;
        t.Flags |= 1;
        return;
    }
    t.Flags &= ~1u;
    t.To = at;
    if (theEffectsManager)
        EffectsManager::KeepTrackedEffect(theEffectsManager->tracked,
                                          kTendrilOwner + CharSlot * GENWEAPON_TENDRILS + tendril,
                                          &t.Key, t.From, t.To, DefOf(WeaponData), kTendrilLife);
}

void GenWeapon::RenderEffects() {
    if (FlashTime != 0.0f && FlashMuzzle != -1 && WeaponData && FlashMuzzle < CHARATTRIB_MUZZLES &&
        ZoSpecialExists(&WeaponData->MuzzleSpecials[FlashMuzzle])) {
        VuMtx at;
        // The spin is applied in the muzzle's own frame, then carried to the world by the weapon
        // matrix.
        ZoMtxMulAffine(&at, &FlashMatrix, &WeaponMatrix);
        const float s = WeaponData->MuzzleScales[FlashMuzzle];
        // Only the three axis rows are scaled; scaling row 3 would move the flash away from the
        // muzzle.
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                at.m[r][c] *= s;
        ZoSpecialDrawAt(&WeaponData->MuzzleSpecials[FlashMuzzle], &at);
    }
    for (PoiTrackingFx &e : Effects) {
        if (e.Handle < 0 || e.Poi < 0 || e.Poi >= GENWEAPON_POIS)
            continue;
        const VuMtx &m = PoiMatrices[e.Poi];
        const VuMtx &prev = PrevPoiMatrices[e.Poi];
        const uint32_t kind = e.Flags & POIFX_KIND_MASK;
        const uint32_t count = (e.Flags & POIFX_COUNT_MASK) >> POIFX_COUNT_SHIFT;
        if (kind == POIFX_VFX) {
            VFX_SetMatrix(e.Handle, &m);
            // A VFX that has played out is released and its entry freed, so the same mark can
            // start it afresh.
            if (!VFX_IsPlaying(e.Handle)) {
                VFX_Stop(e.Handle);
                e = PoiTrackingFx{-1, -1, -1, 0};
            }
        } else if (kind == POIFX_DEBRIS && count > 0) {
            // The count goes down per draw, not per second: 30 means thirty draws with one burst
            // each.
            e.Flags = (e.Flags & ~POIFX_COUNT_MASK) | ((count - 1) << POIFX_COUNT_SHIFT);
            const ZoVec at = Point(m);
            const ZoVec before = Point(prev);
            // Particles inherit the POI's movement since the last draw: 0.05 along x gives a
            // velocity of 0.5.
            const ZoVec v = {(at.x - before.x) * kParticleVelocity,
                             (at.y - before.y) * kParticleVelocity,
                             (at.z - before.z) * kParticleVelocity};
            DebrisBurstStd(e.EffectId, &at, &v, 1, nullptr, nullptr);
            if (count == 1)
                e = PoiTrackingFx{-1, -1, -1, 0};
        } else if (kind == POIFX_DEBRIS) {
            DebrisKeySetMatrix(e.Handle, &m.m[0][0]);
            // Keyed debris ends only when it was not asked for since the last draw and its chunks
            // are gone, so visible pieces are not cut off.
            if (!(e.Flags & POIFX_ACTIVATED) && !DebrisKeyHasChunks(e.Handle)) {
                int key = e.Handle;
                DebrisKeyKill(&key);
                // A looping entry is started once more without its looping flag; when that run
                // ends unrequested, the entry is freed.
                if (e.Flags & POIFX_LOOPING) {
                    const ZoVec at = Point(m);
                    DebrisKeyStart(&key, e.EffectId, &at, 0);
                    e.Handle = key;
                    e.Flags &= ~POIFX_LOOPING;
                    if (key < 0)
                        e = PoiTrackingFx{-1, -1, -1, 0};
                } else {
                    e = PoiTrackingFx{-1, -1, -1, 0};
                }
            }
        } else {
            ZO_DEBUGMSG("Unknown fx type in AddPoiTrackingEffect()");
        }
        // The request lasts for one draw; a mark still active has to set it again through
        // AddPoiTrackingEffect.
        e.Flags &= ~POIFX_ACTIVATED;
    }
    // Copied after the bursts have used the old positions, and for every POI, so a burst starting
    // later has a recent position to measure from.
    for (int i = 0; i < GENWEAPON_POIS; i++)
        PrevPoiMatrices[i] = PoiMatrices[i];
    if (DebugSettings.debug) {
        const VuVec at = MuzzlePos();
        DebugDrawCross(&at, kCrossColour, 0, DEBUGDRAW_3D, 0.2f, 0.0f);
    }
}

void GenWeapon::StopEffects() {
    // Covers the tracked effects only; the muzzle flash and the tendrils keep their state.
    for (PoiTrackingFx &e : Effects) {
        if (e.Handle >= 0) {
            if ((e.Flags & POIFX_KIND_MASK) == POIFX_VFX) {
                VFX_Stop(e.Handle);
            } else if ((e.Flags & POIFX_KIND_MASK) == POIFX_DEBRIS) {
                int key = e.Handle;
                DebrisKeyKill(&key);
            }
        }
        e = PoiTrackingFx{-1, -1, -1, 0};
    }
}

bool GenWeapon::RemoveDependancies(int, void *) {
    // The weapon's model instance belongs to the download manager.
    return true;
}

// ---- POI data ----

namespace {

// The weapon of the slot the activating instance belongs to: bodies carry
// user values 0 and 1 and play for the current hero, weapons 2 x slot.
GenWeapon *ActivatedWeapon(void *userData) {
    FPSPlayer *p = thePlayer;
    if (!p)
        return nullptr;
    const uintptr_t user = reinterpret_cast<uintptr_t>(userData);
    // The pointer is really a small number: 6 gives slot 3.
    const int slot = user < 2 ? p->currentSlot : int(user / 2);
    return slot >= 0 && slot < PLAYER_SLOTS ? p->weapons[slot] : nullptr;
}

// The weapon a body mark works on: none without a player, its weapon or the
// body; a weapon without weapon data is an impossible state.
GenWeapon *BodyMarkWeapon(void *userData) {
    GenWeapon *w = ActivatedWeapon(userData);
    PlayerToy *t = Toy();
    if (!w || !t || !t->ActiveInstance())
        return nullptr;
    if (!w->WeaponData) {
        ZO_ERROR("Eh");
        return nullptr;
    }
    return w;
}

// The POI in the world: the body's joints are in the model's frame.
VuMtx WorldPoi(const VuMtx *poi) {
    // Without the toy there is no model frame to leave, and the matrix is used as given.
    if (PlayerToy *t = Toy()) {
        VuMtx world;
        ZoMtxMulAffine(&world, poi, &t->base);
        return world;
    }
    return *poi;
}

int PoiIndex(const ACTIVEPOI *poi) {
    return poi ? poi->poi : -1;
}

// The marks' data lives with the level's things; VPNEW reports a full pool.
void *TakeData(uint32_t size) {
    return VPNEW(size, 1);
}

void ParsePlayerFire(ZoFPar *parser, ACTIVEPOI *poi) {
    float *f = static_cast<float *>(TakeData(sizeof(float)));
    poi->data = f;
    if (f)
        *f = ZoFParGetFloat(parser);
}

void ParseDoEffect(ZoFPar *parser, ACTIVEPOI *poi) {
    // The first word is the effect's name and the rest are options in any order, with unknown ones
    // skipped. The name is copied because the parser's word is replaced by the next read. It is
    // turned into an id later, by ResolveDoEffects.
    auto *e = static_cast<DoEffectData *>(TakeData(sizeof(DoEffectData)));
    poi->data = e;
    if (!e)
        return;
    *e = DoEffectData{nullptr, -1, 0};
    if (ZoFParGetWord(parser))
        e->Name = DataPoolStrDup(parser->word);
    while (ZoFParGetWord(parser)) {
        if (ZoStrICmp(parser->word, "disconnect") == 0)
            e->Flags |= DOEFFECT_DISCONNECT;
        else if (ZoStrICmp(parser->word, "looping") == 0)
            e->Flags |= DOEFFECT_LOOPING;
    }
}

void ParseInt(ZoFPar *parser, ACTIVEPOI *poi) {
    int32_t *v = static_cast<int32_t *>(TakeData(sizeof(int32_t)));
    poi->data = v;
    if (v)
        *v = ZoFParGetInt(parser);
}

void StorePoi(GenWeapon *w, int poi, const VuMtx &world) {
    if (poi >= 0 && poi < GENWEAPON_POIS)
        w->PoiMatrices[poi] = world;
}

void OnDoEffect(CHARINST *, const VuMtx *m, void *user, ACTIVEPOI *poi) {
    GenWeapon *w = BodyMarkWeapon(user);
    if (!w)
        return;
    const auto *e = static_cast<const DoEffectData *>(poi ? poi->data : nullptr);
    const int index = PoiIndex(poi);
    const VuMtx world = WorldPoi(m);
    // Stored before anything is started, because AddPoiTrackingEffect takes the starting position
    // from this table. It is stored for marks without data too.
    StorePoi(w, index, world);
    if (!e)
        return;
    const uint32_t kind = e->Flags & DOEFFECT_KIND_MASK;
    const int looping = (e->Flags & DOEFFECT_LOOPING) ? 1 : 0;
    if (kind == POIFX_VFX) {
        w->AddPoiTrackingEffect(e->EffectId, POIFX_VFX, index, looping);
    } else if (kind == POIFX_DEBRIS && (e->Flags & DOEFFECT_DISCONNECT)) {
        // A disconnected effect stays where it started and never enters the table, so StopEffects
        // does not reach it and each activation starts another.
        int key = -1;
        const ZoVec at = Point(world);
        DebrisKeyStart(&key, e->EffectId, &at, 0);
        DebrisKeyRelease(&key); // free-running
    } else if (kind == POIFX_DEBRIS) {
        w->AddPoiTrackingEffect(e->EffectId, POIFX_DEBRIS, index, looping);
    } else if (kind == 0 && w->MuzzlePoi == -1) {
        w->MuzzlePoi = index; // a DOEFFECT naming nothing marks the muzzle
    }
}

void OnDoTendril(CHARINST *, const VuMtx *m, void *user, ACTIVEPOI *poi) {
    GenWeapon *w = BodyMarkWeapon(user);
    if (!w)
        return;
    const VuMtx world = WorldPoi(m);
    StorePoi(w, PoiIndex(poi), world);
    const int32_t *k = static_cast<const int32_t *>(poi ? poi->data : nullptr);
    // This check keeps the number inside the tendril array, which TendrilPoint indexes directly.
    if (!k || *k < 0 || *k >= GENWEAPON_TENDRILS)
        return;
    w->TendrilPoint(*k, Row(world, 3));
}

void OnSnapBeam(CHARINST *, const VuMtx *, void *user, ACTIVEPOI *) {
    // The effects manager tracks no beam VFX yet: nothing to move.
    BodyMarkWeapon(user);
}

void OnMoveMuzzle(CHARINST *, const VuMtx *m, void *user, ACTIVEPOI *poi) {
    // Unlike the other marks, this one works without weapon data or a shown body.
    GenWeapon *w = ActivatedWeapon(user);
    if (!w)
        return;
    w->WeaponMatrix = WorldPoi(m);
    // Tells the next PlaceMuzzle to keep this matrix instead of the hand's.
    w->MuzzleMoved = 1;
    // Taken over on every activation, so it replaces a muzzle claimed by a DOEFFECT mark.
    w->MuzzlePoi = PoiIndex(poi);
    if (DebugSettings.debug) {
        const VuVec at = w->MuzzlePos();
        DebugDrawCross(&at, kCrossColour, 0, DEBUGDRAW_3D, 0.2f, 0.0f);
    }
}

} // namespace

// The VFX and debris lists must be loaded before this runs, as the names are looked up in them.
// The handler's address picks out the DOEFFECT data, so it must be the function registered for
// that mark.
void ResolveDoEffects(CHARDEF *def) {
    int16_t it[3] = {0, 0, 0};
    void *data = nullptr;
    while (charbaseNextPOIData(def, OnDoEffect, it, &data)) {
        auto *e = static_cast<DoEffectData *>(data);
        if (!e)
            continue;
        // The old kind and id are cleared first, so running this again leaves nothing stale; the
        // options stay. A name in neither list keeps kind 0.
        e->Flags &= ~DOEFFECT_KIND_MASK;
        e->EffectId = -1;
        const int vfx = e->Name ? VFX_FindByName(e->Name) : -1;
        // A VFX wins over debris of the same name.
        const int debris = e->Name && vfx < 0 ? DebrisFindTypeInList(e->Name, 0) : -1;
        if (vfx >= 0) {
            e->Flags |= POIFX_VFX;
            e->EffectId = vfx;
        } else if (debris >= 0) {
            e->Flags |= POIFX_DEBRIS;
            e->EffectId = debris;
        }
    }
}

void RegisterGenWeaponPoiHandlers() {
    // PLAYERFIRE has a parser but no activation handler, so its number is only stored; MOVEMUZZLE
    // is the reverse and carries no data.
    charbaseAddPOIDataHandler("PLAYERFIRE", ParsePlayerFire, nullptr);
    charbaseAddPOIDataHandler("DOEFFECT", ParseDoEffect, OnDoEffect);
    charbaseAddPOIDataHandler("DOTENDRIL", ParseInt, OnDoTendril);
    charbaseAddPOIDataHandler("SNAPBEAM", ParseInt, OnSnapBeam);
    charbaseAddPOIDataHandler("MOVEMUZZLE", nullptr, OnMoveMuzzle);
}
