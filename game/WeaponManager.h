#pragma once
// The weapon manager: weapons and bullets.
#include "things.h"

struct BulletDef;

class WeaponManager : public Thing {
  public:
    explicit WeaponManager();
    // The kind bits of the owner's team: "Ai" for any owner, 0 for none. The
    // player's team bit comes with the player's target record.
    static uint32_t GetOwnerTeam(const void *owner);
    // The definition of an index; null for a negative one (or one past the table).
    static BulletDef *GetBulletDef(int index);
    // The first definition of the name in any case; 0 for a null or unknown
    // name and when there are none, so an unknown name fires definition 0.
    static int FindBulletDef(const char *name);
};
