// Specials. A valid handle holds its scene and one of a static special
// record or a display instance; every operation answers 0 or null for a
// null handle, a handle without a scene or a kind it has no data for.
#include "zospecial.h"

namespace {

const ZoSpecialRec *Static(const ZoHSpecial *h) {
    return h && h->scene && !h->instance ? h->special : nullptr;
}

} // namespace

void ZoSpecialClear(ZoHSpecial *h) {
    if (h)
        *h = {nullptr, nullptr, nullptr};
}

int ZoSpecialExists(const ZoHSpecial *h) {
    return h && (h->special || h->instance) ? 1 : 0;
}

const void *ZoSpecialGetRecord(const ZoHSpecial *h) {
    if (!h)
        return nullptr;
    if (h->instance)
        return h->instance;
    return h->special;
}

const char *ZoSpecialGetName(const ZoHSpecial *h) {
    const ZoSpecialRec *r = Static(h);
    return r ? r->name : nullptr;
}

VuMtx *ZoSpecialGetMatrix(const ZoHSpecial *h) {
    const ZoSpecialRec *r = Static(h);
    if (!r || !r->instance)
        return nullptr;
    return r->instance->external ? r->instance->external : &r->instance->matrix;
}

uint32_t ZoSpecialGetUserFlag(const ZoHSpecial *h) {
    const ZoSpecialRec *r = Static(h);
    return r ? r->flags & ZOSPECIAL_USER_FLAG : 0;
}
