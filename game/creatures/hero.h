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

  protected:
    HeroInterface();
    ~HeroInterface();
};
extern HeroInterface *TheHero;
