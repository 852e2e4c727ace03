// Debris particles' state.
#include "Debris.h"

// Holds one shared seed, replaced by the setter and zeroed by reset.
DebrisState Debris;

void DebrisSetSeed(uint32_t seed) {
    Debris.seed = seed;
}

void DebrisReset() {
    Debris = DebrisState{};
}
