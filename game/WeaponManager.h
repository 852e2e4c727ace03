#pragma once
// The weapon manager: weapons and bullets.
#include "things.h"

class WeaponManager : public Thing {
  public:
    explicit WeaponManager();
    // The kind bits of the owner's team: "Ai" for any owner, 0 for none. The
    // player's team bit comes with the player's target record.
    static uint32_t GetOwnerTeam(const void *owner);
};
