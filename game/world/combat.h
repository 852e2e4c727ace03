#pragma once
// What the level's actors ask of the two managers that answer for shots and
// drops: the weapon manager fires bullets, the pickup manager throws pickups
// into the world. Each registers itself while it exists; the pointers are
// null while none does.
#include <cstdint>

#include "zomath.h"

struct Target;

class BulletFirer {
  public:
    // One shot of a bullet definition (a negative one fires nothing); speed
    // and damage 0 take the definition's; hitContext reaches the damage
    // handler of what the bullet hits.
    virtual void FireBullet(int def, const VuVec *position, const VuVec *direction, Target *owner,
                            Target *aimTarget, int hitContext, float speed, float damage) = 0;

  protected:
    BulletFirer();
    ~BulletFirer();
};
extern BulletFirer *TheBulletFirer;

// A request to throw pickups into the world; SpawnDrop changes its counts.
struct PickupDrop {
    const VuMtx *source;
    const VuVec *extraVelocity; // may be null
    float ringRadius;
    float verticalScale;
    float hMin, hMax, vMin, vMax;
    int32_t unused;
    float lifetime;
    int32_t awardMode; // -1 always pieces, 1 all at once, 0 per piece
    int32_t small;
    int32_t kelo[3];
    int32_t pelzo[3];
    int32_t health;
    int32_t extraKind[2];
};

class PickupDropper {
  public:
    virtual void SpawnDrop(PickupDrop *drop) = 0;

  protected:
    PickupDropper();
    ~PickupDropper();
};
extern PickupDropper *ThePickupDropper;
