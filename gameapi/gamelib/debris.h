#pragma once
// Debris particles: types found by name in the loaded particle lists, keys
// that emit a type from a place or a matrix, and bursts. Until the particle
// lists are set up no type is found and no key can be taken.
#include "zomath.h"

// The type index of name, the given list first; -1 when none.
int DebrisFindTypeInList(const char *name, int list);
// The type index of name in the given list only; -1 when none.
int DebrisFindTypeNoFallback(const char *name, int list);
// Starts a key of type at position; with *handle -1 a key is taken and its handle written.
void DebrisKeyStart(int *handle, int type, const ZoVec *position, int flag);
// Binds a key to type at (x, y, z), taking one when *handle is -1.
void DebrisKeyInit(int *handle, int type, float x, float y, float z);
void DebrisKeySetMatrix(int key, const VuMtx *matrix);
// Frees the key of *handle (nothing for -1); its particles live on.
void DebrisKeyRelease(int *handle);
void DebrisBurstRotatedSimple(int type, const ZoVec *position, int count, int a, int b);
// One standard burst of type at position, thrown with velocity.
void DebrisBurstStd(int type, const ZoVec *position, const ZoVec *velocity);
// Whether the key of handle still has chunks flying; 0 for -1.
int DebrisKeyHasChunks(int handle);
// Stops the key of *handle and its particles; *handle becomes -1.
void DebrisKeyKill(int *handle);
// A one-shot burst of count chunks of type at position (velocity may be null).
void DebrisBurst(int type, const ZoVec *position, const ZoVec *velocity, int count, int a, int b,
                 float timeStep);
