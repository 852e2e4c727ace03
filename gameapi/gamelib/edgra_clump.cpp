// Grass clump operations of the editor: picking by the cursor, the open
// clump at the top of the sample storage, adding, moving and deleting clumps
// and placements.
#include <cstring>

#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra_local.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zomem.h"
#include "zoplane.h"

namespace {

// The distance stays squared, so the limits it is compared with are squared too: a limit of 4
// reaches 2 units.
float DistSq(const float *a, const ZoVec &b) {
    const float dx = a[0] - b.x, dy = a[1] - b.y, dz = a[2] - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Puts the storage top right behind this clump's samples. This holds only for the clump whose
// samples lie last; for another one the top would fall among samples still in use.
void MoveTop(const GrassClump &c) {
    if (c.samples)
        Edgra.storageTop = c.samples + (c.count > 0 ? c.count : 0);
}

GrassClump *CurrentClump() {
    return edgraGetClump(Edgra.current);
}

} // namespace

// Runs its work once: later calls return at the first test and leave the sample storage and its
// top as they are.
void edgraEditorBuffers() {
    if (Edgra.editorMatrices)
        return;
    if (Edgra.editorPoolTop) {
        const uint32_t m = ZoAlignUp(*Edgra.editorPoolTop, 16);
        const uint32_t s = ZoAlignUp(m + EDGRA_EDITOR_MATRIX_BYTES, 16);
        // The sum is made in 64 bits so that an end past 4 GB fails the test below instead of
        // wrapping to a small address. From a pool top of 0x1004 the matrices start at 0x1010, the
        // samples at 0x41090 and the new top is 0x4D090.
        const uint64_t end = uint64_t(s) + EDGRA_EDITOR_SAMPLE_BYTES;
        if (end > Edgra.editorPoolEnd) {
            ZO_ERROR("Buffer Overflow");
            return;
        }
        Edgra.editorMatrices = ZoPtr<VuMtx>(m);
        Edgra.editorSamples = ZoPtr<GrassSample>(s);
        *Edgra.editorPoolTop = uint32_t(end);
    } else {
        // The 16 extra bytes leave room for rounding the start up to a 16-byte boundary.
        void *m = ZO_MALLOC(EDGRA_EDITOR_MATRIX_BYTES + 16);
        void *s = ZO_MALLOC(EDGRA_EDITOR_SAMPLE_BYTES + 16);
        if (!m || !s) {
            ZO_ERROR("Buffer Overflow");
            return;
        }
        Edgra.editorMatrices = ZoAlignUp(static_cast<VuMtx *>(m), 16);
        Edgra.editorSamples = ZoAlignUp(static_cast<GrassSample *>(s), 16);
    }
    // Sample pointers from before would not point into the new storage, so each clump starts
    // without samples and the storage starts empty.
    for (int i = 0; i < Edgra.clumpCount; i++)
        Edgra.clumps[i].samples = nullptr;
    Edgra.storageTop = Edgra.editorSamples;
}

void edgraSelectNearestClump(float limit) {
    const GrassClump *cur = CurrentClump();
    // A cursor exactly on the current clump keeps it. Without this, of two clumps with the same
    // centre the search would return to the lower index each time the user steps to the higher
    // one.
    if (cur && cur->count > 0 && cur->centre[0] == Edgra.cursor.x &&
        cur->centre[1] == Edgra.cursor.y && cur->centre[2] == Edgra.cursor.z)
        return;
    int best = -1;
    float bestD = 0.0f;
    for (int i = 0; i < Edgra.clumpCount; i++) {
        const GrassClump &c = Edgra.clumps[i];
        if (c.count <= 0)
            continue;
        const float d = DistSq(c.centre, Edgra.cursor);
        // A negative limit means no limit. The strict comparison lets the lowest index win a tie.
        if ((limit < 0.0f || d < limit) && (best < 0 || d < bestD))
            best = i, bestD = d;
    }
    Edgra.current = best;
    // Selecting also opens the clump, so its samples lie last and its count can change without
    // running into a neighbour's samples.
    if (best >= 0)
        edgraOpenClump(best);
}

// Needs a current clump with a placement table; otherwise the current placement becomes -1, as it
// does when nothing lies within the limit.
void edgraSelectNearestPlacement(float limit) {
    const GrassClump *c = CurrentClump();
    const GrassPlacement *p = c ? edgraGetPlacements(c->table) : nullptr;
    if (!p) {
        Edgra.currentPlacement = -1;
        return;
    }
    int best = -1;
    float bestD = 0.0f;
    for (int i = 0; i < c->count && i < Edgra.perTable; i++) {
        const float at[3] = {c->centre[0] + p[i].offset[0], c->centre[1] + p[i].offset[1],
                             c->centre[2] + p[i].offset[2]};
        const float d = DistSq(at, Edgra.cursor);
        if ((limit < 0.0f || d < limit) && (best < 0 || d < bestD))
            best = i, bestD = d;
    }
    Edgra.currentPlacement = best;
}

// Moves the clump's samples to the end of the storage and closes the gap. With A, B and C holding
// 4, 10 and 6 samples at 0, 4 and 14, opening A puts B at 0, C at 10 and A at 14, while the top
// stays at 20.
void edgraOpenClump(int clump) {
    GrassClump *c = edgraGetClump(clump);
    if (!c || clump == Edgra.openClump || !c->samples || c->count <= 0 || !Edgra.storageTop)
        return;
    uint8_t *from = reinterpret_cast<uint8_t *>(c->samples);
    uint8_t *top = reinterpret_cast<uint8_t *>(Edgra.storageTop);
    const size_t size = size_t(c->count) * sizeof(GrassSample);
    if (from + size > top)
        return; // the storage does not hold it as the invariant says
    GrassSample keep[EDGRA_CLUMP_LIMIT];
    const size_t held = size < sizeof keep ? size : sizeof keep;
    std::memcpy(keep, from, held);
    // The source and target overlap when more is moved down than the gap holds, so this has to be
    // memmove.
    std::memmove(from, from + size, size_t(top - from - size));
    for (int i = 0; i < Edgra.clumpCount; i++) {
        GrassClump &o = Edgra.clumps[i];
        // Only clumps that lay behind the gap have moved, so only their pointers go down by its
        // size.
        if (i != clump && o.count > 0 && o.samples && reinterpret_cast<uint8_t *>(o.samples) > from)
            o.samples =
                reinterpret_cast<GrassSample *>(reinterpret_cast<uint8_t *>(o.samples) - size);
    }
    c->samples = reinterpret_cast<GrassSample *>(top - size);
    std::memcpy(c->samples, keep, held);
    Edgra.openClump = clump;
    edgraRebuildAll();
}

// Returns the slot, or -1. Every refusal comes before the first write, so a failed call leaves
// clumps, tables and counters unchanged.
int edgraAddClump(const ZoVec *position) {
    GrassEditSettings &e = Edgra.edit;
    if (!Edgra.clumps || Edgra.clumpsInUse >= Edgra.clumpCount || !Edgra.editorSamples)
        return -1;
    const GrassClump *tpl = edgraGetClump(e.copyTemplate);
    if (tpl && tpl->count <= 0)
        tpl = nullptr;
    const int mode = tpl ? tpl->mode : e.mode;
    const bool individual = mode == GRASS_MODE_INDIVIDUAL;
    int table = -1;
    if (individual) {
        table = Edgra.tablesInUse < Edgra.tableCount ? 0 : -1;
        while (table >= 0 && table < Edgra.tableCount && Edgra.tableFlags[table])
            table++;
        // An individual clump starts with one instance and needs one free table. The others need
        // room for the whole clump size: 4050 registered and a size of 64 make 4114, which is over
        // 4096 and refused.
        if (Edgra.registered >= EDGRA_MAX_INSTANCES || table < 0 || table >= Edgra.tableCount)
            return -1;
    } else if (Edgra.registered + e.clumpSize > EDGRA_MAX_INSTANCES) {
        return -1;
    }
    int slot = 0;
    while (slot < Edgra.clumpCount && Edgra.clumps[slot].count != 0)
        slot++;
    if (slot >= Edgra.clumpCount)
        return -1;
    GrassClump &c = Edgra.clumps[slot];
    if (tpl) {
        const GrassClump t = *tpl;
        c = GrassClump{};
        // Centre, radius and tilt are not taken from the template; edgraPlaceClump sets them from
        // the editor's settings. Count, set, seed and table follow below.
        c.model = t.model, c.wind = t.wind, c.collide = t.collide, c.bendHeight = t.bendHeight;
        c.areaType = t.areaType, c.distribution = t.distribution, c.mode = t.mode;
        c.minSize = t.minSize, c.maxSize = t.maxSize;
        c.fadeStart = t.fadeStart, c.fadeEnd = t.fadeEnd;
        c.terraining = t.terraining, c.tilting = t.tilting, c.terrainOffset = t.terrainOffset;
    } else {
        c = GrassClump{};
        c.model = e.baseInstance;
        c.wind = 0.2f, c.collide = 1, c.bendHeight = 1.0f;
        c.areaType = GRASS_AREA_LEGACY, c.distribution = GRASS_DIST_LEGACY;
        c.mode = uint8_t(e.mode);
        c.terraining = c.tilting = 1, c.terrainOffset = 0.0f;
        c.minSize = 0.0f, c.maxSize = 1.0f;
        c.fadeStart = 15.0f, c.fadeEnd = 25.0f;
    }
    c.count = individual ? 1 : e.clumpSize;
    c.set = int8_t(e.set);
    c.seed = uint32_t(ZoRandMinStd(nullptr));
    c.table = -1;
    if (individual) {
        Edgra.tableFlags[table] = 1;
        Edgra.tablesInUse++;
        c.table = int16_t(table);
        GrassPlacement &p = edgraGetPlacements(table)[0];
        p = GrassPlacement{{0, 0, 0}, 1.0f, e.tiltZ, e.tiltY};
    }
    Edgra.clumpsInUse++;
    GrassSet &gs = Edgra.sets[e.set];
    // The first clump of a set activates it; later ones leave its scene, terrain and matrix base
    // alone.
    if (!gs.active) {
        gs.active = 1;
        gs.built = 0;
        gs.scene = e.scene ? e.scene : edGetLevelScene();
        gs.terrain = e.terrain ? e.terrain : static_cast<KdTerrain *>(edGetTerrain());
        gs.matrixBase = ZoAlignUp(Edgra.editorMatrices, 16);
    }
    if (!Edgra.storageTop)
        Edgra.storageTop = Edgra.editorSamples;
    // The samples begin at the current top, so this clump lies last and counts as open before
    // edgraPlaceClump moves the top behind it.
    c.samples = Edgra.storageTop;
    Edgra.openClump = slot;
    edgraPlaceClump(slot, position);
    return slot;
}

// Moving a clump also gives it the radius, tilt and size now in the editor's settings. The clump
// has to be the open one, because its count may grow.
void edgraPlaceClump(int clump, const ZoVec *position) {
    GrassClump *c = edgraGetClump(clump);
    if (!c || c->count <= 0)
        return;
    const GrassEditSettings &e = Edgra.edit;
    c->centre[0] = position->x, c->centre[1] = position->y, c->centre[2] = position->z;
    c->radius = e.baseSize;
    c->tiltZ = e.tiltZ, c->tiltY = e.tiltY;
    // The clump's own count is taken out before the new size is added. With 4090 registered and a
    // count of 64, a size of 70 gives 4096 and fits; 71 does not, and the old count stays.
    if (!edgraIsIndividual(*c) && Edgra.registered - c->count + e.clumpSize <= EDGRA_MAX_INSTANCES)
        c->count = e.clumpSize;
    MoveTop(*c);
    edgraRebuildAll();
}

// Stores the position relative to the clump's centre, so the placements follow when the clump
// moves. The index is checked against the table's capacity, not the clump's count.
void edgraPlacePlacement(int index, const ZoVec *position) {
    GrassClump *c = CurrentClump();
    GrassPlacement *p = c ? edgraGetPlacements(c->table) : nullptr;
    if (!p || index < 0 || index >= Edgra.perTable)
        return;
    const GrassEditSettings &e = Edgra.edit;
    p[index] = GrassPlacement{
        {position->x - c->centre[0], position->y - c->centre[1], position->z - c->centre[2]},
        1.0f,
        e.tiltZ,
        e.tiltY};
    edgraRebuildAll();
}

void edgraDeleteClump(int clump) {
    GrassClump *c = edgraGetClump(clump);
    if (!c || c->count <= 0)
        return;
    c->count = 0;
    // Only the open clump lies last, so only its samples can be given back by lowering the top.
    if (c->samples && clump == Edgra.openClump)
        Edgra.storageTop = c->samples;
    c->samples = nullptr;
    if (clump == Edgra.openClump)
        Edgra.openClump = -1;
    Edgra.clumpsInUse--;
    // The flag test keeps the table counter from going down for a table already free.
    if (c->table >= 0 && c->table < Edgra.tableCount && Edgra.tableFlags[c->table]) {
        Edgra.tableFlags[c->table] = 0;
        Edgra.tablesInUse--;
    }
    c->table = -1;
    edgraRebuildAll();
}

void edgraDeletePlacement(int index) {
    GrassClump *c = CurrentClump();
    GrassPlacement *p = c ? edgraGetPlacements(c->table) : nullptr;
    // The last placement cannot be deleted here, since a count of 0 would mark the slot as free
    // while its table is still taken.
    if (!p || c->count <= 1 || index < 0 || index >= c->count)
        return;
    for (int i = index; i + 1 < c->count; i++)
        p[i] = p[i + 1];
    c->count--;
    MoveTop(*c);
    edgraRebuildAll();
}

void edgraAddPlacement(const ZoVec *position) {
    GrassClump *c = CurrentClump();
    if (!c || !edgraGetPlacements(c->table) || c->count >= Edgra.perTable)
        return;
    // The count goes up first so that the top covers the new sample; with 3 placements the new one
    // gets index 3. edgraPlacePlacement then fills it and rebuilds.
    c->count++;
    MoveTop(*c);
    edgraPlacePlacement(c->count - 1, position);
}

void edgraReseedClump(int clump) {
    GrassClump *c = edgraGetClump(clump);
    if (!c)
        return;
    c->seed = uint32_t(ZoRandMinStd(nullptr));
    edgraRebuildAll();
}
