// The player's weapons: one generic weapon per hero slot that has
// attributes, made at the player's construction from the level allocator
// and armed with the weapon slot of the hero's upgrade level; every frame
// the current hero's weapon is triggered with the fire request and every
// weapon is told whether it is the current one.
#include "FPSPlayer.h"
#include "GenWeapon.h"
#include "game/framework/charattrib.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "game/framework/unlock.h"

namespace {

GenWeapon *CurrentWeapon(FPSPlayer *p) {
    const int s = p->currentSlot;
    GenWeapon *w = s >= 0 && s < PLAYER_SLOTS ? p->weapons[s] : nullptr;
    return w ? w : p->weapons[0];
}

// Slots 0 to 5 take their hero's upgrade level, the seventh slot level 0.
int WeaponLevel(int slot) {
    const int level = slot < HERO_SEVENTH ? Unlock.weaponUpgrade[slot] : 0;
    return level >= 0 && level < CHARATTRIB_WEAPONS ? level : 0;
}

} // namespace

void PlayerMakeWeapons(FPSPlayer *p) {
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        const CharAttrib *a = p->GetCharAttrib(slot);
        if (!a)
            continue;
        if (!p->weapons[slot])
            p->weapons[slot] = new GenWeapon(slot);
        GenWeapon *w = p->weapons[slot];
        if (!w)
            continue;
        w->Reset();
        w->SetWeapon(&CharAttribGet(a->Id)->Weapons[WeaponLevel(slot)]);
    }
}

void PlayerResetWeapons(FPSPlayer *p) {
    for (GenWeapon *w : p->weapons)
        if (w)
            w->Reset();
}

void PlayerDestroyWeapons(FPSPlayer *p) {
    for (GenWeapon *&w : p->weapons) {
        delete w;
        w = nullptr;
    }
}

void PlayerStopWeaponEffects(FPSPlayer *p) {
    if (GenWeapon *w = CurrentWeapon(p))
        w->StopEffects();
}

void PlayerUpdateWeapons(FPSPlayer *p) {
    if (GenWeapon *w = CurrentWeapon(p))
        w->Trigger(p->fireRequest);
    for (int slot = 0; slot < PLAYER_SLOTS; slot++)
        if (GenWeapon *w = p->weapons[slot])
            w->Update(slot == p->currentSlot ? 1 : 0);
}

void PlayerDrawWeapons(FPSPlayer *p, uint32_t viewFlags) {
    if (!(viewFlags & 1) || GameSys.weaponOverlayOff)
        return;
    for (GenWeapon *w : p->weapons)
        if (w)
            w->RenderEffects();
}

bool PlayerWeaponsRemoveDependancies(FPSPlayer *p, int kind, void *object) {
    bool all = true;
    for (GenWeapon *w : p->weapons)
        if (w && !w->RemoveDependancies(kind, object))
            all = false;
    return all;
}
