// The engine's units see debris keys by handle only; the rain's ring is
// driven here through the key and type records it owns.
#include "gamelib_hooks.h"

#include "NewTerrain.h"
#include "debris.h"
#include "zogamelib.h"

namespace {

// The key's bound type, or null.
DebrisType *TypeOf(const DebrisKey *k) {
    // Index 0 counts as unbound just as a negative one does, so only indices from 1 up are looked
    // up.
    return k && k->typeIndex > 0 ? DebrisGetType(k->typeIndex) : nullptr;
}

// Returns the new key's handle, or -1 when no key could be had. A handle also comes back when the
// name bound no type: the key then has no particle count set here, and RingDrawTables answers 0
// for it.
int RingStart(const char *typeName, int particles) {
    const int h = DebrisKeyAlloc();
    DebrisKey *k = h == -1 ? nullptr : DebrisGetKey(h);
    if (!k)
        return -1;
    k->typeIndex = int16_t(DebrisFindTypeInList(typeName, 0));
    k->listed = 0;
    // The count, the cursor and the baked envelopes are set up only for a key whose type resolved,
    // since the render kind and the envelopes come from the type.
    if (DebrisType *t = TypeOf(k)) {
        k->renderKind = t->renderKind;
        DebrisKeySetParticleCount(k, particles);
        k->cursor = 0;
        DebrisTypeBakeEnvelopes(t);
    }
    return h;
}

int RingTopUp(int key) {
    DebrisKey *k = DebrisGetKey(key);
    if (!k)
        return 0;
    DebrisKeyTopUpChunks(k);
    return 1;
}

int RingChunks(int key) {
    const DebrisKey *k = DebrisGetKey(key);
    return k ? k->chunkCount : 0;
}

// Hands out the address of the cursor inside the key record, so the caller moves the ring position
// in place; null when the handle has no key.
int16_t *RingCursor(int key) {
    DebrisKey *k = DebrisGetKey(key);
    return k ? &k->cursor : nullptr;
}

// Overwrites slot i with the particle's position, velocity, birth and rate. Returns 0 and writes
// nothing when the key or the slot does not exist.
int RingPut(int key, int i, const ZoGameParticle *p) {
    DebrisKey *k = DebrisGetKey(key);
    DebrisParticle *d = k ? DebrisKeyParticle(k, i) : nullptr;
    if (!d)
        return 0;
    for (int a = 0; a < 3; a++) {
        d->pos[a] = p->pos[a];
        d->vel[a] = p->vel[a];
    }
    d->birth = p->birth;
    d->rate = p->rate;
    return 1;
}

// Shifts a particle by delta and leaves velocity, birth and rate alone, so its motion goes on from
// the new place.
int RingMove(int key, int i, const float delta[3]) {
    DebrisKey *k = DebrisGetKey(key);
    DebrisParticle *d = k ? DebrisKeyParticle(k, i) : nullptr;
    if (!d)
        return 0;
    for (int a = 0; a < 3; a++)
        d->pos[a] += delta[a];
    return 1;
}

// Both outputs are written only when 1 is returned; on 0 the caller's pointers keep their old
// values. The chunk given is the key's first.
int RingDrawTables(int key, void **chunk, void **envelopes) {
    DebrisKey *k = DebrisGetKey(key);
    DebrisType *t = TypeOf(k);
    if (!k || k->chunkCount == 0 || !t)
        return 0;
    // The envelopes are baked on demand, then tested again, because the bake may leave the type
    // without a table.
    if (!t->envelopeTable)
        DebrisTypeBakeEnvelopes(t);
    if (!t->envelopeTable)
        return 0;
    t->lastUsed = DebrisClock(0);
    *chunk = k->chunks[0];
    *envelopes = t->envelopeTable;
    return 1;
}

// The height call has to come first: the normal is copied out of the shared probe result, which
// the next probe may overwrite.
float GroundHeight(const ZoVec *point, float reach, float normal[3]) {
    const float h = NewTerrainGetHeight(point, 0, 0.0f, reach);
    for (int a = 0; a < 3; a++)
        normal[a] = NewTerrainProbeResult.groundNormal[a];
    return h;
}

} // namespace

void GameLibFillEngineHooks() {
    ZoGameLibFrameworkHooks &h = ZoGameLibFramework;
    h.debrisFindTypeNoFallback = DebrisFindTypeNoFallback;
    h.debrisKeyInit = DebrisKeyInit;
    h.debrisKeyStart = DebrisKeyStart;
    // A lambda without captures converts to a plain function pointer, so it can sit in the table
    // like the named functions.
    h.debrisKeySetMatrix = [](int key, const float *m) { DebrisKeySetMatrix(key, m); };
    h.debrisKeyKill = DebrisKeyKill;
    h.debrisBurst = DebrisBurst;
    h.debrisClock = DebrisClock;
    h.debrisStep = DebrisStep;
    h.debrisMaterial = DebrisMaterial;
    h.debrisRingStart = RingStart;
    h.debrisRingTopUp = RingTopUp;
    h.debrisRingChunks = RingChunks;
    h.debrisRingCursor = RingCursor;
    h.debrisRingPut = RingPut;
    h.debrisRingMove = RingMove;
    h.debrisRingDrawTables = RingDrawTables;
    h.terrainGetCurrent = NewTerrainGetCurrent;
    h.terrainSetCurrent = NewTerrainSetCurrent;
    h.terrainGroundHeight = GroundHeight;
    h.terrainPlatformAdd = NewTerrainPlatformAdd;
    h.terrainPlatformRemove = NewTerrainPlatformRemove;
    h.terrainPlatformSetActive = NewTerrainPlatformSetActive;
    h.terrainPlatformQuery = NewTerrainPlatformQuery;
    h.terrainSpecialData = NewTerrainSpecialTerrainData;
}
