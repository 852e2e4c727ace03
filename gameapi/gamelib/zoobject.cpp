// Swaying objects: the record pool and its platform-handle table, carved
// once beside the wind's; records are taken one by one and given back all
// at once. Their drawing comes with the level visuals.
#include "gameapi/gamelib/zoobject.h"

#include "gameapi/gamelib/NewTerrain.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zospecial.h"

namespace {

// Hands out object records from a fixed pool, and with each a run of 16-bit platform handles from
// one shared table. Setup carves both out of the caller's buffer and has to come first, since
// creation fails without them. Creation takes the first free record and the next handles, then
// works out the bounds of the placed copies. Handles are counted upwards and rewound when
// everything is cleared.
struct ObjectModule {
    ZoObjectInst *pool;
    int32_t count;
    int16_t *handles;
    int32_t handleCount, handedOut;
    int32_t lastTaken; // records up to and including the last taken one
};
ObjectModule O;

void Recount() {
    O.lastTaken = 0;
    for (int i = 0; i < O.count; i++)
        if (O.pool[i].inUse)
            O.lastTaken = i + 1;
}

// The index is found by comparing addresses, through void pointers because the two record types
// differ; -1 when the special has no instance in its scene.
int16_t InstanceIndex(const ZoHSpecial *h) {
    const ZoGScn *s = h->scene;
    const ZoSpecialInstRec *inst = h->special ? h->special->instance : nullptr;
    if (!s || !inst || !s->instances)
        return -1;
    for (int i = 0; i < s->instanceCount; i++)
        if (static_cast<const void *>(&s->instances[i]) == static_cast<const void *>(inst))
            return int16_t(i);
    return -1;
}

} // namespace

void ZoObjectStateReset() {
    O = ObjectModule{};
}

void ZoObjectSetup(uint32_t *bufferTop, uint32_t bufferEnd, int32_t tableSize, int32_t count) {
    if (!bufferTop || count < 0 || tableSize < 0)
        return;
    // Both blocks start on 16-byte boundaries. From 100 with 2 records and 5 handles, the records
    // start at 112, the handles at 240, and the new top is 250.
    const uint32_t records = ZoAlignUp(*bufferTop, 16);
    const uint32_t table = ZoAlignUp(records + uint32_t(count) * sizeof(ZoObjectInst), 16);
    const uint32_t next = table + uint32_t(tableSize) * sizeof(int16_t);
    // Reported before anything is stored, so an earlier pool and the caller's top stay as they
    // were.
    if (bufferEnd < next) {
        ZO_ERROR("ZoWindSetup - Buffer is too small by %d bytes", int(next - bufferEnd));
        return;
    }
    O.pool = ZoPtr<ZoObjectInst>(records);
    O.count = count;
    O.handles = ZoPtr<int16_t>(table);
    O.handleCount = tableSize;
    O.handedOut = O.lastTaken = 0;
    *bufferTop = next;
}

void ZoObjectClearAll() {
    O.handedOut = 0;
    O.lastTaken = 0;
    KdTerrain *kept = NewTerrainGetCurrent();
    for (int i = 0; i < O.count; i++) {
        ZoObjectInst &r = O.pool[i];
        if (!r.inUse)
            continue;
        // Platforms are removed with the terrain current that was current at creation; the
        // caller's terrain is put back after the loop.
        NewTerrainSetCurrent(r.terrain);
        for (int k = 0; r.platforms && k < r.count; k++)
            if (r.platforms[k] != -1)
                NewTerrainPlatformRemove(r.platforms[k]);
        r.inUse = 0;
    }
    NewTerrainSetCurrent(kept);
}

ZoObjectInst *ZoObjectCreate(const ZoHSpecial *special, VuMtx *positions, int16_t count,
                             int16_t interactive, float nearDist, float farDist) {
    ZoObjectInst *r = nullptr;
    for (int i = 0; i < O.count && !r; i++)
        if (!O.pool[i].inUse)
            r = &O.pool[i];
    if (r)
        r->inUse = 1;
    int16_t *platforms = nullptr;
    if (count >= 0 && O.handles && O.handedOut + count < O.handleCount) {
        platforms = O.handles + O.handedOut;
        O.handedOut += count;
    }
    if (!r || !positions || !platforms || !special || !special->scene || !special->scene->objects) {
        if (r)
            r->inUse = 0;
        Recount();
        return nullptr;
    }
    r->object = ZoSpecialGetObject(special);
    r->positions = positions;
    r->platforms = platforms;
    r->instanceIndex = InstanceIndex(special);
    r->terrain = NewTerrainGetCurrent();
    r->interactive = interactive;
    r->nearDist = nearDist, r->farDist = farDist, r->fadeRange = farDist - nearDist;
    r->count = count;
    r->drawn = r->visible = 0;
    // Marks the handles as holding no platform, which clearing skips.
    for (int i = 0; i < count; i++)
        platforms[i] = -1;
    float lo[3] = {10000000, 10000000, 10000000}, hi[3] = {-10000000, -10000000, -10000000};
    for (int i = 0; i < count; i++) {
        // Row 3 of the matrix holds the translation.
        const float *t = positions[i].m[3];
        for (int a = 0; a < 3; a++)
            lo[a] = t[a] < lo[a] ? t[a] : lo[a];
        hi[0] = t[0] > hi[0] ? t[0] : hi[0];
        hi[2] = t[2] > hi[2] ? t[2] : hi[2];
        // A height at or above the no-height mark does not raise the top of the box.
        if (t[1] < NEWTERRAIN_NO_HEIGHT && t[1] > hi[1])
            hi[1] = t[1];
    }
    r->centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    // The squared half diagonal plus 1: extents of 6, 0 and 8 give 9 + 0 + 16 + 1 = 26.
    r->boundRadiusSq = dx * dx / 4 + dy * dy / 4 + dz * dz / 4 + 1.0f;
    r->activeDistSq = farDist * farDist + r->boundRadiusSq;
    Recount();
    return r;
}

int ZoObjectInUse() {
    int n = 0;
    for (int i = 0; i < O.lastTaken; i++)
        n += O.pool[i].inUse ? 1 : 0;
    return n;
}
