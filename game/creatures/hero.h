#pragma once
// What the creatures ask of the hero the player steers: its own creature
// record, its eye, the target it holds and whether it fires. The player
// answers; the pointer is the newest player, null while none exists.
#include "zomath.h"

struct Creature;
struct Target;

class HeroInterface {
  public:
    virtual Creature *HeroRecord() = 0;
    virtual VuVec HeroEye() const = 0; // its position and eye offset
    virtual const Target *HeroLockTarget() const = 0;
    virtual int HeroFireRequest() const = 0;
    // The player's health, which its creature record's damage changes: a
    // decrease waits out the hurt cool-down.
    virtual float HeroHealth() const = 0;
    virtual void HeroTakeHealth(float health) = 0;
    // A damaging hit on its creature record: the hurt flash and sound follow
    // in the player's next update.
    virtual void HeroMarkHit() = 0;
    virtual void HeroResetIdleTimer() = 0;
    // Where the hero stood that many seconds ago.
    virtual void HeroPastPosition(float secondsAgo, VuVec *out) const = 0;
    // The target the aim assistance picked; whether gold mode may start and runs.
    virtual const Target *HeroAutoTarget() const { return nullptr; }
    virtual int HeroCanGoGold() const { return 0; }
    virtual int HeroIsGold() const { return 0; }

  protected:
    HeroInterface();
    ~HeroInterface();
};
extern HeroInterface *TheHero;
