#include "gameapi/KovoSDK/Engine/Agent.h"

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"

Agent *Agent::Create(Geom *a, Geom *b) {
    // The routine table is indexed by the smaller type first.
    bool swap = a->GetType() > b->GetType() ||
                (a->GetType() == b->GetType() && uintptr_t(a) < uintptr_t(b));
    if (swap) {
        Geom *t = a;
        a = b;
        b = t;
    }
    return KovoNew<Agent>(Agent{nullptr, nullptr, a, b, nullptr, nullptr});
}

GeomPair GeomPairOf(Geom *a, Geom *b) {
    return uintptr_t(a) < uintptr_t(b) ? GeomPair{nullptr, a, b} : GeomPair{nullptr, b, a};
}
