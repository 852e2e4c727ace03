// The shot and drop answerers' pointers.
#include "combat.h"

BulletFirer *TheBulletFirer;
PickupDropper *ThePickupDropper;

// The first weapon manager stays the one, as its own pointer does.
BulletFirer::BulletFirer() {
    if (!TheBulletFirer)
        TheBulletFirer = this;
}

BulletFirer::~BulletFirer() {
    if (TheBulletFirer == this)
        TheBulletFirer = nullptr;
}

PickupDropper::PickupDropper() {
    ThePickupDropper = this;
}

PickupDropper::~PickupDropper() {
    if (ThePickupDropper == this)
        ThePickupDropper = nullptr;
}
