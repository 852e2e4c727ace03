#pragma once
// Time-based rendering: distant characters drawn as impostors from slots of
// a shared render target, ranked into bands by distance.
#include <cstdint>

// Frees an object (its index plus one; 0 is none) and its slot.
void tbrReleaseObject(int object);
// Forgets every band and object.
void tbrReset();
