// The "PORT" chunk: version, six counts, then the blocks back to back
// (object references, planes, portal references, vertices, rooms, portals).
// The blocks are copied into one tracked allocation, each 16-byte aligned,
// and every index is checked before it becomes an address.
#include <cstring>

#include "zoerror.h"
#include "zomem.h"
#include "zoportal.h"

namespace {
// One room as stored in the file. The three first... fields are indices, which the loader turns
// into pointers in the same 24 bytes of the copied block, so a change of size breaks the walk over
// the records.
struct FileRoom {
    int32_t firstObject, firstPlane, firstPortalRef;
    int16_t objectCount;
    uint8_t planeCount, portalCount;
    int32_t flags;
    uint8_t priority, unused[3];
};
static_assert(sizeof(FileRoom) == 24);

struct FilePortal {
    float plane[4];
    int32_t firstVertex;
    int16_t vertexCount, backRoom, frontRoom, unused;
    int32_t flags;
};
static_assert(sizeof(FilePortal) == 32);

// Compares count with total - first instead of adding, so large file values cannot overflow. With
// total 8, first 5 and count 3 pass (3 <= 3) and count 4 fails; an empty range at first == total
// passes.
bool InRange(int32_t first, int32_t count, int32_t total) {
    return first >= 0 && count >= 0 && first <= total && count <= total - first;
}

// Returns false so that callers can return it as 0 or assign it to their ok flag.
bool Fail(const char *what) {
    ZO_WARNING("PORT: %s", what);
    return false;
}
} // namespace

// Returns 1 with the set filled, or 0 with it empty. The image is only read and everything kept is
// copied, so the set does not depend on it afterwards.
int ZoPortalSetFromChunk(ZoPortalSet *set, void *image, uint32_t size) {
    *set = {};
    // Room 0 is valid, so -1 stands for no camera room.
    set->cameraRoom = -1;
    const uint8_t *in = static_cast<const uint8_t *>(image);
    if (size < 16)
        return Fail("truncated header");
    int32_t version;
    std::memcpy(&version, in, 4);
    if (version <= 0) {
        ZO_ERROR("Portal data out of date, re-export with latest exporter.");
        return 0;
    }
    if (version >= 2) {
        ZO_ERROR("Portal code out of date, update code.");
        return 0;
    }
    int16_t counts[6];
    std::memcpy(counts, in + 4, 12);
    // Must come before the casts to uint32_t below, where a negative count would become a huge
    // size.
    for (int16_t c : counts)
        if (c < 0)
            return Fail("negative count");
    const int32_t nPortals = counts[0], nRooms = counts[1], nObjRefs = counts[2],
                  nPlanes = counts[3], nVerts = counts[4], nPortalRefs = counts[5];
    // Block sizes in file order.
    const uint32_t bytes[6] = {uint32_t(nObjRefs) * 2,    uint32_t(nPlanes) * 16,
                               uint32_t(nPortalRefs) * 2, uint32_t(nVerts) * 12,
                               uint32_t(nRooms) * 24,     uint32_t(nPortals) * 32};
    // total adds the packed sizes after the 16-byte header and is checked against the chunk;
    // aligned adds the padded sizes and is what gets allocated. Three object references add 6 to
    // one and 16 to the other. Counts of at most 32767 keep both sums far from overflow.
    uint32_t total = 16, aligned = 0;
    for (uint32_t b : bytes) {
        total += b;
        aligned += (b + 15) & ~15u;
    }
    if (total > size)
        return Fail("blocks run past the chunk");
    // A set with all counts zero still gets 16 bytes, so objectRefs is never null after a
    // successful load.
    uint8_t *block = static_cast<uint8_t *>(ZO_MALLOC(int(aligned ? aligned : 16)));
    if (!block)
        return Fail("out of memory");
    uint8_t *dst[6];
    const uint8_t *src = in + 16;
    uint8_t *p = block;
    for (int i = 0; i < 6; i++) {
        dst[i] = p;
        std::memcpy(p, src, bytes[i]);
        src += bytes[i];
        p += (bytes[i] + 15) & ~15u;
    }
    // The first block starts the allocation, so this pointer is also the one ZoPortalSetRelease
    // frees.
    set->objectRefs = reinterpret_cast<uint16_t *>(dst[0]);
    set->planes = reinterpret_cast<float *>(dst[1]);
    set->portalRefs = reinterpret_cast<uint16_t *>(dst[2]);
    set->vertices = reinterpret_cast<ZoVec *>(dst[3]);
    set->rooms = reinterpret_cast<ZoPortalRoom *>(dst[4]);
    set->portals = reinterpret_cast<ZoPortal *>(dst[5]);
    set->objectRefCount = nObjRefs;
    set->planeCount = nPlanes;
    set->portalRefCount = nPortalRefs;
    set->vertexCount = nVerts;
    set->roomCount = nRooms;
    set->portalCount = nPortals;
    set->depthLimit = 256;
    set->version = version;
    bool ok = true;
    for (int32_t i = 0; i < nPortalRefs && ok; i++)
        if (set->portalRefs[i] >= nPortals)
            ok = Fail("portal reference out of range");
    for (int32_t i = 0; i < nRooms && ok; i++) {
        FileRoom f;
        // The record is copied out first because the pointers written below overwrite the indices
        // in the same memory.
        std::memcpy(&f, &set->rooms[i], sizeof f);
        if (!InRange(f.firstObject, f.objectCount, nObjRefs) ||
            !InRange(f.firstPlane, f.planeCount, nPlanes) ||
            !InRange(f.firstPortalRef, f.portalCount, nPortalRefs)) {
            ok = Fail("room index out of range");
            break;
        }
        ZoPortalRoom &r = set->rooms[i];
        r.objects = set->objectRefs + f.firstObject;
        r.planes = set->planes + 4 * f.firstPlane;
        r.portalRefs = set->portalRefs + f.firstPortalRef;
    }
    for (int32_t i = 0; i < nPortals && ok; i++) {
        FilePortal f;
        std::memcpy(&f, &set->portals[i], sizeof f);
        // Fewer than three vertices make no polygon. Both rooms must exist, since ZoPortalWalk
        // indexes rooms with them unchecked.
        if (f.vertexCount < 3 || !InRange(f.firstVertex, f.vertexCount, nVerts) || f.backRoom < 0 ||
            f.backRoom >= nRooms || f.frontRoom < 0 || f.frontRoom >= nRooms) {
            ok = Fail("portal index out of range");
            break;
        }
        set->portals[i].vertices = set->vertices + f.firstVertex;
    }
    if (!ok) {
        ZoPortalSetRelease(set);
        return 0;
    }
    return 1;
}

// One free covers all six arrays. Clearing the set afterwards makes a second call harmless.
void ZoPortalSetRelease(ZoPortalSet *set) {
    if (set->objectRefs)
        ZO_FREE(set->objectRefs);
    *set = {};
    set->cameraRoom = -1;
}
