#pragma once
// The collision agent of one overlapping geom pair, and the pair's element
// in the world's sorted pair set.
#include <cstdint>

#include "gameapi/KovoSDK/Toolkit/ZoSet.h"

class Geom;
class ContactJoint;
class KovoScene;
struct Island;

struct Agent {
    Agent *next; // its island's agent list
    Agent *prev;
    Geom *geomA; // the smaller type id; on equal ids the higher address
    Geom *geomB;
    Island *island;
    ContactJoint *contacts;

    static Agent *Create(Geom *a, Geom *b); // orders the two geoms
    // Runs the pair's contact routine unless both bodies sleep; contacts
    // whose key recurs keep their joint and its forces. 1 when any touched.
    int Collide(KovoScene *world);
    void AddRows(KovoScene *world);  // three rows a joint, while they fit
    void ReadBack(KovoScene *world); // continues from the world's row count
    void FreeContacts();
};
static_assert(sizeof(Agent) == 24);

struct GeomPair {
    Agent *agent;
    Geom *lowGeom; // the lower address
    Geom *highGeom;
};
static_assert(sizeof(GeomPair) == 12);

struct GeomPairLess {
    bool operator()(const GeomPair &a, const GeomPair &b) const {
        if (a.lowGeom != b.lowGeom)
            return uintptr_t(a.lowGeom) < uintptr_t(b.lowGeom);
        return uintptr_t(a.highGeom) < uintptr_t(b.highGeom);
    }
};
using GeomPairSet = ZoSet<GeomPair, GeomPairLess>;

// The key of the pair of two geoms (agent null).
GeomPair GeomPairOf(Geom *a, Geom *b);
