// Grass: the clump tables, the grass file, the instance generator and the
// registration with the wind and swaying-object services.
#include "gameapi/gamelib/edgra.h"

#include <cmath>
#include <cstring>

#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra_local.h"
#include "zoobject.h"
#include "zowind.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogscn.h"
#include "zoplane.h"
#include "zospecial.h"
#include "zotrig.h"

// Scatters clumps of grass and turns them into instance matrices for the wind and swaying-object
// services. All state sits in this one object, where a set groups the clumps that came from one
// file and a clump slot is in use while its count is above zero. Loading fills slots and lays
// matrices and terrain samples in the caller's pool or the editor's buffers; generating writes the
// matrices; building registers them with a service. edgraSetup must come before a load, and a set
// must be active before it can be generated or built.
EdgraState Edgra;

namespace {

// A full turn is 65536 units and the table has one entry per two units. The unsigned cast and mask
// wrap negative and oversized angles: -16384 becomes 49152, entry 24576.
float Sin(int32_t a) {
    return ZoSinTable[(uint32_t(a) & 0xFFFF) >> 1];
}
float Cos(int32_t a) {
    return Sin(a + 16384);
}

// Takes exactly one draw from the seed, so every call shifts the draws that follow it.
int RandAngle(uint32_t *seed) {
    return ZoRandIntSeed(seed) & 0xFFFF;
}

// The fields of one clump record as a version stores them, before any
// placements and samples.
int RecordBytes(int version) {
    int n = 20 + 4 + 12 + 4 + 4;
    n += version >= 2 ? 4 : 0;
    n += version >= 3 ? 4 : 0;
    n += version >= 5 ? 2 : 0;
    n += version >= 6 ? 1 : 0;
    n += version >= 4 ? 12 : 0;
    n += version >= 5 ? 4 : 0;
    n += version >= 6 ? 8 : 0;
    n += version >= 7 ? 6 : 0;
    return n;
}

// Bytes the open file still holds: counts in a file are checked against it
// before they are read.
struct Left {
    // A refused Take leaves the budget as it was. Taking a negative amount is refused too, so a
    // bad count cannot enlarge it.
    int64_t bytes;
    bool Take(int64_t n) {
        if (n < 0 || n > bytes)
            return false;
        bytes -= n;
        return true;
    }
};

// Whether the open file, from the first record on, holds every record its
// count says with the placements and samples each record's count says,
// read through once; the file is back at the first record after.
bool WholeFile(int version, int records, Left left) {
    const int header = version >= 8 ? 12 : 8;
    // The offset of the mode byte inside a record, 54 from version 6 on. It is looked at only for
    // those versions.
    const int modeAt = 20 + 4 + 12 + 4 + 4 + (version >= 2 ? 4 : 0) + (version >= 3 ? 4 : 0) +
                       (version >= 5 ? 2 : 0);
    // Has to hold the longest record, 85 bytes today, and doubles as the scratch block for
    // skipping placements and samples.
    uint8_t record[128];
    bool whole = true;
    for (int i = 0; i < records && whole; i++) {
        const int bytes = RecordBytes(version);
        if (!left.Take(bytes)) {
            whole = false;
            break;
        }
        edfileRead(record, bytes);
        int32_t stored;
        // The count follows the 20 name bytes. It is copied out bytewise, and a negative one
        // counts as zero, as in the load.
        std::memcpy(&stored, record + 20, 4);
        const int64_t count = stored < 0 ? 0 : stored;
        const bool individual = version >= 6 && record[modeAt] == GRASS_MODE_INDIVIDUAL;
        int64_t extra = version >= 8 ? count * int64_t(sizeof(GrassSample)) : 0;
        if (individual)
            extra += count * int64_t(sizeof(GrassPlacement));
        if (!left.Take(extra)) {
            whole = false;
            break;
        }
        // Reads on in blocks of at most 128 bytes: 300 extra bytes go as 128, 128 and 44.
        for (int64_t k = 0; k < extra; k += sizeof record)
            edfileRead(record, int(extra - k < int64_t(sizeof record) ? extra - k : sizeof record));
    }
    // Done for a damaged file as well. The header is then read again, so the next read begins at
    // the first record.
    if (!edfileRewind())
        return false;
    edfileRead(record, header);
    return whole;
}

// The lowest table not taken, or -1 when all are in use. The caller sets the flag and raises
// tablesInUse.
int FreeTable() {
    for (int t = 0; t < Edgra.tableCount; t++)
        if (!Edgra.tableFlags[t])
            return t;
    return -1;
}

// May be called again on the same clump: the flag is tested before tablesInUse drops, and the
// clump's table becomes -1, so nothing is counted down twice.
void ReleaseTable(GrassClump &c) {
    if (c.table >= 0 && c.table < Edgra.tableCount && Edgra.tableFlags[c.table]) {
        Edgra.tableFlags[c.table] = 0;
        Edgra.tablesInUse--;
    }
    c.table = -1;
}

// Stands in for the terrain fields that files before version 7 lack. It chooses by mode, so mode
// must be set first, and it runs after the fades are read because wind mode replaces them with 20
// and 20.
void ApplyOldDefaults(GrassClump &c) {
    if (c.mode == GRASS_MODE_WIND) {
        c.terraining = c.tilting = 0;
        c.terrainOffset = 0.0f;
        c.fadeStart = c.fadeEnd = 20.0f;
    } else if (c.mode == GRASS_MODE_FADED) {
        c.terraining = c.tilting = 1;
        c.terrainOffset = 0.05f;
    } else {
        c.terraining = c.tilting = 0;
        c.terrainOffset = 0.0f;
    }
}

bool InSet(const GrassClump &c, int set) {
    return c.count > 0 && c.set == set;
}

// Both services are emptied for every set, not just one, so a caller has to clear the built flags
// and register again whatever should stay.
void ClearServices() {
    Edgra.registered = 0;
    ZoWindClearAll();
    ZoObjectClearAll();
}

} // namespace

int edgraIsIndividual(const GrassClump &c) {
    return c.mode == GRASS_MODE_INDIVIDUAL;
}

void edgraReset() {
    Edgra = EdgraState{};
}

// Carves clump records, placement tables and table flags from the pool in that order, then lets
// the two services take their share after them. When the pool is too small, neither the pool top
// nor the state changes.
void edgraSetup(uint32_t *poolTop, uint32_t poolEnd, int clumpCount, int tableCount,
                int placementsPerTable) {
    if (!poolTop || clumpCount < 0 || tableCount < 0 || placementsPerTable < 0)
        return;
    // Tables without room for a placement are useless, so none are made and individual clumps will
    // find no free table.
    if (placementsPerTable == 0)
        tableCount = 0;
    // The sums are 64-bit so that large counts cannot wrap round and slip past the test against
    // the pool's end.
    const uint64_t at = ZoAlignUp(*poolTop, 16);
    const uint64_t placements = at + uint64_t(clumpCount) * sizeof(GrassClump);
    const uint64_t flags =
        placements + uint64_t(tableCount) * uint64_t(placementsPerTable) * sizeof(GrassPlacement);
    const uint64_t next = flags + uint64_t(tableCount) * sizeof(int32_t);
    if (next > poolEnd) {
        ZO_ERROR("edgraSetup - Buffer is too small by %d bytes", int(next - poolEnd));
        return;
    }
    Edgra.clumps = ZoPtr<GrassClump>(uint32_t(at));
    Edgra.clumpCount = clumpCount;
    Edgra.placements = ZoPtr<GrassPlacement>(uint32_t(placements));
    Edgra.tableCount = tableCount;
    Edgra.perTable = placementsPerTable;
    Edgra.tableFlags = ZoPtr<int32_t>(uint32_t(flags));
    std::memset(Edgra.clumps, 0, size_t(clumpCount) * sizeof(GrassClump));
    std::memset(Edgra.tableFlags, 0, size_t(tableCount) * sizeof(int32_t));
    *poolTop = uint32_t(next);
    ZoWindSetup(poolTop, poolEnd, 2048, clumpCount);
    ZoObjectSetup(poolTop, poolEnd, 2048, clumpCount);
}

// Keeps the caller's pointer itself, not the value behind it, so that variable must outlive its
// use here.
void edgraSetEditorPool(uint32_t *poolTop, uint32_t poolEnd) {
    Edgra.editorPoolTop = poolTop;
    Edgra.editorPoolEnd = poolEnd;
}

// Both values are held at 1 or more because the load uses them as a modulus and a divisor; 1 and 1
// means no thinning.
void edgraSetThinning(int keepEvery, int divideBy) {
    Edgra.keepEvery = keepEvery < 1 ? 1 : keepEvery;
    Edgra.divideBy = divideBy < 1 ? 1 : divideBy;
}

void edgraClearAll() {
    for (int i = 0; i < Edgra.clumpCount; i++) {
        Edgra.clumps[i].count = 0;
        Edgra.clumps[i].table = -1;
    }
    for (GrassSet &s : Edgra.sets)
        s.active = s.built = 0, s.scene = nullptr;
    Edgra.clumpsInUse = 0;
    for (int t = 0; t < Edgra.tableCount; t++)
        Edgra.tableFlags[t] = 0;
    Edgra.tablesInUse = 0;
    Edgra.openClump = Edgra.current = Edgra.currentPlacement = -1;
    // With an editor buffer the sample storage starts over at its beginning. Pool storage belongs
    // to the caller and is not wound back.
    if (Edgra.editorSamples)
        Edgra.storageTop = Edgra.editorSamples;
}

// Loads one file into the first inactive set and returns that set's index, or -1. The caller's
// pool top moves only at the very end, after everything has fitted. A set stays inactive until its
// clumps are complete.
int edgraReadFile(const char *name, ZoGScn *scene, KdTerrain *terrain, uint32_t *poolTop,
                  uint32_t *poolEnd) {
    int set = -1;
    for (int s = 0; s < EDGRA_MAX_SETS && set < 0; s++)
        if (!Edgra.sets[s].active)
            set = s;
    if (set < 0 || !Edgra.clumps)
        return -1;
    // Edit mode alone is not enough: without both editor buffers the data goes to the pool as in
    // the game.
    const bool editing = edGetEditMode() && Edgra.editorMatrices && Edgra.editorSamples;
    if (!editing && (!poolTop || !poolEnd))
        return -1; // nowhere to put the data
    const uint32_t matrixBase = ZoAlignUp(editing ? ZoAddr(Edgra.editorMatrices) : *poolTop, 16);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!edfileOpen(name, 0))
        return -1;
    // Every read below is first paid for from this budget. An unknown size counts as zero bytes,
    // which yields version 0 and a refusal.
    Left left{ZoFileSize(name)};
    if (left.bytes < 0)
        left.bytes = 0;
    const int version = left.Take(4) ? edfileReadInt() : 0;
    if (version < 1 || version > EDGRA_VERSION) {
        edfileClose();
        return -1;
    }
    int n = left.Take(4) ? edfileReadInt() : 0;
    n = n < 0 ? 0 : n;
    // Records beyond the free clump slots are ignored, and the whole-file check covers only the
    // ones kept.
    if (n > Edgra.clumpCount - Edgra.clumpsInUse)
        n = Edgra.clumpCount - Edgra.clumpsInUse;
    // Files before version 8 carry no instance total, so a fixed one reserves the matrix space. If
    // it proves too small, the samples are moved after the loop.
    int64_t total = EDGRA_OLD_TOTAL;
    if (version >= 8)
        total = left.Take(4) ? edfileReadInt() : 0;
    total = total < 0 ? 0 : total;
    // A file cut short is refused whole rather than loaded in part.
    if (!WholeFile(version, n, left)) {
        edfileClose();
        ZO_DEBUGMSG("%s is damaged", name);
        return -1;
    }
    // Sample storage: the editor's buffer, else after the file's matrices.
    const uint64_t sampleStart = editing ? uint64_t(ZoAddr(Edgra.editorSamples))
                                         : uint64_t(matrixBase) + uint64_t(total) * 64;
    const uint64_t sampleEnd = editing ? sampleStart + EDGRA_EDITOR_SAMPLE_BYTES : *poolEnd;
    // The editor's matrix buffer has a fixed capacity. In the pool the limit is the pool's end,
    // tested through the sample position.
    const int64_t matrixRoom = editing ? EDGRA_MAX_INSTANCES : INT64_MAX;
    // The total comes from the file, so the matrices alone may already reach past the pool's end.
    if (sampleStart > sampleEnd) {
        edfileClose();
        ZO_ERROR("Insufficient buffer space to load grass data");
        return -1;
    }
    uint64_t samplePos = sampleStart;
    int64_t kept = 0; // instances with samples stored so far
    GrassSet &gs = Edgra.sets[set];
    gs.samplesValid = version >= 8;
    int slot = 0;
    bool fits = true;
    for (int i = 0; i < n && fits; i++) {
        // The slot is not stepped on after a record, so one that ended with count zero is filled
        // again by the next record.
        while (slot < Edgra.clumpCount && Edgra.clumps[slot].count != 0)
            slot++;
        if (slot >= Edgra.clumpCount || !left.Take(RecordBytes(version)))
            break;
        GrassClump &c = Edgra.clumps[slot];
        char model[EDGRA_NAME_BYTES];
        edfileRead(model, EDGRA_NAME_BYTES);
        model[EDGRA_NAME_BYTES - 1] = 0;
        // The file names its model, and the index is looked up in this scene. A missing name gives
        // -1 and later a count of zero, but the record's remaining bytes are still read.
        c.model = edFindSpecialByName(model, scene);
        const int stored = edfileReadInt();
        edfileReadVector(c.centre);
        c.radius = edfileReadFloat();
        c.wind = edfileReadFloat();
        c.collide = version >= 2 ? edfileReadInt() : 1;
        c.bendHeight = version >= 3 ? edfileReadFloat() : 1.0f;
        c.set = int8_t(set);
        c.areaType = version >= 5 ? uint8_t(edfileReadUByte()) : GRASS_AREA_LEGACY;
        c.distribution = version >= 5 ? uint8_t(edfileReadUByte()) : GRASS_DIST_LEGACY;
        c.mode = version >= 6 ? uint8_t(edfileReadUByte()) : GRASS_MODE_WIND;
        c.seed = version >= 4 ? edfileReadUInt() : 0;
        c.minSize = version >= 4 ? edfileReadFloat() : 0.2f;
        c.maxSize = version >= 4 ? edfileReadFloat() : 1.7625f;
        c.tiltZ = int16_t(version >= 5 ? edfileReadShort() : 0);
        c.tiltY = int16_t(version >= 5 ? edfileReadShort() : 0);
        c.fadeStart = version >= 6 ? edfileReadFloat() : 15.0f;
        c.fadeEnd = version >= 6 ? edfileReadFloat() : 25.0f;
        if (version >= 7) {
            c.terraining = uint8_t(edfileReadUByte());
            c.tilting = uint8_t(edfileReadUByte());
            c.terrainOffset = edfileReadFloat();
        } else {
            ApplyOldDefaults(c);
        }
        c.table = -1;
        const bool individual = edgraIsIndividual(c);
        int count = stored < 0 ? 0 : stored;
        // Scattered clumps have at least four instances. A stored 2 becomes 4 in a version 7 file;
        // in version 8 the cap further down brings it back to 2, since only two samples were
        // stored.
        if (count < 4 && !individual)
            count = 4;
        if (c.model < 0)
            count = 0;
        // The stored placements and samples are counted by the stored count.
        const int64_t storedCount = stored < 0 ? 0 : stored;
        if (individual && version >= 6) {
            const int table = FreeTable();
            // With no table free the clump is dropped, yet its placements are still read below to
            // keep the file position right.
            if (table < 0) {
                count = 0;
            } else {
                Edgra.tableFlags[table] = 1;
                Edgra.tablesInUse++;
                c.table = int16_t(table);
            }
            if (!left.Take(storedCount * int64_t(sizeof(GrassPlacement)))) {
                ZO_DEBUGMSG("Grass file %s is truncated", name);
                ReleaseTable(c);
                c.count = 0;
                break;
            }
            GrassPlacement *into = c.table >= 0 ? edgraGetPlacements(c.table) : nullptr;
            for (int64_t k = 0; k < storedCount; k++) {
                GrassPlacement p;
                edfileReadVector(p.offset);
                p.size = edfileReadFloat();
                p.turnZ = int16_t(edfileReadShort());
                p.turnY = int16_t(edfileReadShort());
                // Placements past the table's size are read and let go: with 32 per table and 40
                // stored, 32 are kept and the count is cut to match.
                if (into && k < Edgra.perTable)
                    into[k] = p;
            }
            const int keptPlacements =
                into ? int(storedCount < Edgra.perTable ? storedCount : Edgra.perTable) : 0;
            if (count > keptPlacements)
                count = keptPlacements;
        } else if (individual) {
            count = 0; // placements came in with version 6
        }
        // The same limit sizes the array of spots in edgraGenerateSet.
        if (count > EDGRA_CLUMP_LIMIT)
            count = EDGRA_CLUMP_LIMIT;
        if (version >= 8 && count > storedCount)
            count = int(storedCount);
        if (kept + count > matrixRoom)
            count = int(matrixRoom - kept);
        // An individual clump may have taken a table above and then lost all its instances.
        if (count == 0)
            ReleaseTable(c);
        const uint64_t need = samplePos + uint64_t(count) * sizeof(GrassSample);
        if (need > sampleEnd) {
            if (!editing)
                ZO_ERROR("Insufficient buffer space to load grass data");
            ReleaseTable(c);
            c.count = 0;
            fits = false;
            break;
        }
        c.samples = ZoPtr<GrassSample>(uint32_t(samplePos));
        // Stays null until edgraGenerateSet runs; edgraBuildSet passes over clumps without
        // matrices.
        c.matrices = nullptr;
        if (version >= 8) {
            if (!left.Take(storedCount * int64_t(sizeof(GrassSample)))) {
                ZO_DEBUGMSG("Grass file %s is truncated", name);
                ReleaseTable(c);
                c.count = 0;
                break;
            }
            // Loops over the stored count, not the kept one, so the file ends up at the next
            // record even when the clump was cut.
            for (int64_t k = 0; k < storedCount; k++) {
                GrassSample sm;
                sm.leanX = edfileReadFloat();
                sm.height = edfileReadFloat();
                sm.leanZ = edfileReadFloat();
                if (k < count)
                    c.samples[k] = sm;
            }
        }
        c.count = count;
        Edgra.openClump = slot;
        samplePos = need;
        Edgra.storageTop = ZoPtr<GrassSample>(uint32_t(samplePos));
        kept += count;
        // Thins the grass in the game only, going by the record's place in the file. With
        // keepEvery 3, records 0, 3 and 6 stay; with divideBy 4, ten instances become (10 + 3) / 4
        // = 3. The storage position has already moved on by the full count.
        if (!edGetEditMode()) {
            if (i % Edgra.keepEvery != 0)
                c.count = 0;
            else if (Edgra.divideBy != 1)
                c.count = (c.count + Edgra.divideBy - 1) / Edgra.divideBy;
            if (c.count == 0)
                ReleaseTable(c);
        }
        if (c.count > 0)
            Edgra.clumpsInUse++;
    }
    edfileClose();
    // More instances than the file's total: the samples move up so the
    // matrices fit below them.
    if (!editing && fits && kept > total) {
        // One matrix is 64 bytes. With a total of 100 and 130 kept, the samples move up 30 x 64 =
        // 1920 bytes.
        const uint64_t shift = uint64_t(kept - total) * 64;
        if (samplePos + shift > *poolEnd) {
            ZO_ERROR("Insufficient buffer space to load grass data");
            fits = false;
        } else {
            const size_t bytes = size_t(samplePos - sampleStart);
            // Old and new ranges can overlap, hence memmove. Each clump of the set then has its
            // sample pointer moved by the same shift.
            std::memmove(ZoPtr<uint8_t>(uint32_t(sampleStart + shift)),
                         ZoPtr<uint8_t>(uint32_t(sampleStart)), bytes);
            for (int k = 0; k < Edgra.clumpCount; k++) {
                GrassClump &c = Edgra.clumps[k];
                if (c.count > 0 && c.set == set)
                    c.samples = ZoPtr<GrassSample>(ZoAddr(c.samples) + uint32_t(shift));
            }
            samplePos += shift;
            Edgra.storageTop = ZoPtr<GrassSample>(uint32_t(samplePos));
        }
    }
    if (!fits) {
        // Nothing of the set stays: its clumps are freed, the pool untouched.
        for (int k = 0; k < Edgra.clumpCount; k++) {
            // The clump that did not fit already has count zero and was never added to
            // clumpsInUse, so the test skips it and the tally stays right.
            GrassClump &c = Edgra.clumps[k];
            if (c.count > 0 && c.set == set) {
                ReleaseTable(c);
                c.count = 0;
                Edgra.clumpsInUse--;
            }
        }
        Edgra.openClump = -1;
        return -1;
    }
    Edgra.current = -1;
    edgraSelectNearestClump(1.0f);
    // Scene, matrix base, active and built must all be set before edgraGenerateSet, which returns
    // at once without them.
    gs.scene = scene;
    gs.terrain = terrain;
    gs.matrixBase = ZoPtr<VuMtx>(matrixBase);
    gs.active = 1;
    gs.built = 0;
    // Stored samples let the matrices be made now without asking the terrain. Older files wait for
    // edgraBuildSet, which has the set's terrain current.
    if (gs.samplesValid)
        edgraGenerateSet(set, 0);
    // The new top lies past both the matrices and the samples.
    if (!editing)
        *poolTop = uint32_t(samplePos);
    return set;
}

// Writes the clumps in use of all sets into one file of the newest version. Field order must stay
// that of edgraReadFile. Returns 0 when the file cannot be opened, else the result of the close.
int edgraWriteFile(const char *name) {
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!edfileOpen(name, 1))
        return 0;
    // The header precedes the records, so the counts are gathered in a pass of their own. Clumps
    // of 10, 20 and 5 instances give 3 and 35; a later load reserves matrix space from that sum.
    int inUse = 0, sum = 0;
    for (int i = 0; i < Edgra.clumpCount; i++)
        if (Edgra.clumps[i].count > 0)
            inUse++, sum += Edgra.clumps[i].count;
    edfileWriteInt(EDGRA_VERSION);
    edfileWriteInt(inUse);
    edfileWriteInt(sum);
    ZoGScn *scene = edGetLevelScene();
    for (int i = 0; i < Edgra.clumpCount; i++) {
        const GrassClump &c = Edgra.clumps[i];
        if (c.count <= 0)
            continue;
        // Zero-filled, and the copy stops one byte short, so the name always ends in a zero.
        char model[EDGRA_NAME_BYTES] = {};
        if (scene && c.model >= 0 && c.model < ZoSpecialGetCount(scene)) {
            ZoHSpecial h;
            ZoSpecialGetByIndex(&h, scene, c.model);
            const char *s = ZoSpecialGetName(&h);
            if (s)
                std::strncpy(model, s, EDGRA_NAME_BYTES - 1);
        }
        edfileWrite(model, EDGRA_NAME_BYTES);
        edfileWriteInt(c.count);
        edfileWriteVector(c.centre);
        edfileWriteFloat(c.radius);
        edfileWriteFloat(c.wind);
        edfileWriteInt(c.collide);
        edfileWriteFloat(c.bendHeight);
        edfileWriteUByte(c.areaType);
        edfileWriteUByte(c.distribution);
        edfileWriteUByte(c.mode);
        edfileWriteUInt(c.seed);
        edfileWriteFloat(c.minSize);
        edfileWriteFloat(c.maxSize);
        edfileWriteShort(c.tiltZ);
        edfileWriteShort(c.tiltY);
        edfileWriteFloat(c.fadeStart);
        edfileWriteFloat(c.fadeEnd);
        edfileWriteUByte(c.terraining);
        edfileWriteUByte(c.tilting);
        edfileWriteFloat(c.terrainOffset);
        if (edgraIsIndividual(c)) {
            const GrassPlacement *p = edgraGetPlacements(c.table);
            for (int k = 0; k < c.count; k++) {
                // Zeros are written where no placement exists, because the reader expects exactly
                // as many as the count says. The samples below follow the same rule.
                const GrassPlacement q = p && k < Edgra.perTable ? p[k] : GrassPlacement{};
                edfileWriteVector(q.offset);
                edfileWriteFloat(q.size);
                edfileWriteShort(q.turnZ);
                edfileWriteShort(q.turnY);
            }
        }
        for (int k = 0; k < c.count; k++) {
            const GrassSample s = c.samples ? c.samples[k] : GrassSample{};
            edfileWriteFloat(s.leanX);
            edfileWriteFloat(s.height);
            edfileWriteFloat(s.leanZ);
        }
    }
    // The close flushes the last bytes: a write that fell short fails the save.
    return edfileClose();
}

// Works clump by clump in two passes: the first finds each instance's position and size, the
// second turns them into matrices. With queryTerrain 0 the samples already in storage are used as
// they are. A built set is left alone.
void edgraGenerateSet(int set, int queryTerrain) {
    if (set < 0 || set >= EDGRA_MAX_SETS)
        return;
    GrassSet &gs = Edgra.sets[set];
    if (!gs.active || !gs.scene || !gs.matrixBase || gs.built)
        return;
    // Runs on from clump to clump, so the set's matrices lie packed in slot order from its base.
    VuMtx *cursor = gs.matrixBase;
    struct Spot {
        ZoVec pos;
        float size;
    };
    static_assert(sizeof(Spot) == 16);
    Spot spots[EDGRA_CLUMP_LIMIT];
    for (int slot = 0; slot < Edgra.clumpCount; slot++) {
        GrassClump &c = Edgra.clumps[slot];
        if (!InSet(c, set))
            continue;
        const int n = c.count < EDGRA_CLUMP_LIMIT ? c.count : EDGRA_CLUMP_LIMIT;
        const bool individual = edgraIsIndividual(c);
        const GrassPlacement *places = individual ? edgraGetPlacements(c.table) : nullptr;
        if (individual && !places)
            continue;
        // A local copy, so generating again gives the same grass. Adding, dropping or reordering a
        // draw below changes the look of existing clumps.
        uint32_t seed = c.seed;
        const float R = c.radius, m = c.minSize, M = c.maxSize;
        const bool lean = c.tilting == 1 && c.terraining == 1 && c.mode != GRASS_MODE_WIND;
        // Grid columns and rows, rows rounded up. Ten instances give 3 columns and 4 rows;
        // instance 9 sits in column 2, row 1, which with R = 6 is x = 6, z = -2.
        const int side = int(std::sqrt(float(n)));
        const int rows = side > 0 ? (n + side - 1) / side : 0;
        for (int i = 0; i < n; i++) {
            ZoVec o{0, 0, 0};
            float d = 0.0f;
            if (individual) {
                o = {places[i].offset[0], places[i].offset[1], places[i].offset[2]};
            } else {
                switch (c.areaType) {
                case GRASS_AREA_SQUARE:
                    o.x = (2.0f * ZoRandFloatSeed(&seed) - 1.0f) * R;
                    o.z = (2.0f * ZoRandFloatSeed(&seed) - 1.0f) * R;
                    break;
                case GRASS_AREA_GRID:
                    // One column or one row has no spacing: it stays on the centre line.
                    if (side > 1)
                        o.x = float(i / rows) * 2.0f * R / float(side - 1) - R;
                    if (side > 1 && rows > 1)
                        o.z = float(i % rows) * 2.0f * R / float(rows - 1) - R;
                    break;
                default: {
                    const int a = RandAngle(&seed);
                    // The distance grows evenly with the draw, so half the radius, a quarter of
                    // the area, takes half of an even spread of draws and the middle is denser.
                    const float r = ZoRandFloatSeed(&seed) * R;
                    o = {Sin(a) * r, 0.0f, Cos(a) * r};
                    break;
                }
                }
                // Measured before the stretch and the tilt below; the size rules use this value.
                d = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
                // Remaining area types, the legacy one among them, are pushed outwards by their
                // own distance: an offset of length 2 is multiplied by 3.5 and ends at 7.
                if (c.areaType != GRASS_AREA_SQUARE && c.areaType != GRASS_AREA_GRID &&
                    c.areaType != GRASS_AREA_CIRCLE) {
                    o.x *= d + 1.5f;
                    o.z *= d + 1.5f;
                }
                ZoVec t;
                // Turned about Z first and Y second, by way of a temporary. Individual placements
                // are not turned by the clump's tilt.
                ZoVecRotateZ(&t, &o, c.tiltZ);
                ZoVecRotateY(&o, &t, c.tiltY);
            }
            Spot &sp = spots[i];
            sp.pos = {c.centre[0] + o.x, c.centre[1] + o.y, c.centre[2] + o.z};
            // Distance as a share of the radius, from 0 to 1. Corners of a square or grid lie
            // beyond the radius and count as 1; a zero radius gives 0.
            const float dr = R > 0.0f ? (d < R ? d : R) / R : 0.0f;
            if (individual) {
                // The stored size is a share of the range: 0.5 between 1 and 3 gives 2.
                sp.size = places[i].size * (M - m) + m;
            } else if (c.distribution == GRASS_DIST_RANDOM) {
                sp.size = ZoRandFloatSeed(&seed) * (M - m) + m;
            } else if (c.distribution == GRASS_DIST_LINEAR) {
                // Largest at the centre, smallest at the rim: with sizes 1 to 3, a quarter of the
                // way out gives 3 - 0.25 x 2 = 2.5.
                sp.size = M - dr * (M - m);
            } else if (c.distribution == GRASS_DIST_BELL) {
                // The share spans a quarter turn, so the cosine falls from 1 at the centre to 0 at
                // the rim, slowly at first.
                sp.size = Cos(int(dr * 16384.0f)) * (M - m) + m;
            } else {
                const float q = ZoRandFloatSeed(&seed) - 0.25f;
                // Uses the plain distance, not the share of the radius. With the old default
                // maximum of 1.7625 the last two factors come to about 1, so with q at 0 the size
                // is 1.2 at the centre and 0.2 at distance 0.8. The minimum catches what falls
                // lower.
                sp.size = (1.2f - 1.25f * d + q * q) * M * 0.5673759f;
                sp.size = sp.size < m ? m : sp.size;
            }
        }
        // Starting over makes the turns independent of how many draws the area and size rules
        // used.
        seed = c.seed;
        c.matrices = cursor;
        for (int i = 0; i < n; i++) {
            Spot &sp = spots[i];
            GrassSample *sample = c.samples ? &c.samples[i] : nullptr;
            if (c.terraining == 1 && queryTerrain && sample)
                ZoTerrainTiltSample(sample, &sp.pos);
            VuMtx mtx;
            ZoMtxIdentity(&mtx);
            if (individual) {
                ZoMtxRotateZ(&mtx, places[i].turnZ);
                ZoMtxRotateY(&mtx, places[i].turnY);
            } else {
                ZoMtxPreRotateY(&mtx, RandAngle(&seed));
            }
            if (lean && sample) {
                // Leaning follows the turn and comes before scale and position; the order of these
                // calls decides the final matrix.
                ZoMtxRotateZ(&mtx, int(sample->leanZ));
                ZoMtxRotateX(&mtx, int(sample->leanX));
            }
            const ZoVec s{sp.size, sp.size, sp.size};
            ZoMtxScale(&mtx, &s);
            ZoVec at = sp.pos;
            if (c.terraining == 1 && sample)
                at.y = sample->height + c.terrainOffset;
            ZoMtxTranslate(&mtx, &at);
            if (c.mode == GRASS_MODE_WIND)
                mtx.m[3][3] = c.wind * sp.size;
            *cursor++ = mtx;
        }
    }
}

// Registers an active set with the services, generating its matrices first if its samples are not
// valid. The set's terrain is made current for that time and the former one put back, so any new
// early return must come before the switch or restore it.
void edgraBuildSet(int set) {
    if (set < 0 || set >= EDGRA_MAX_SETS)
        return;
    GrassSet &gs = Edgra.sets[set];
    if (!gs.active || !gs.scene || gs.built)
        return;
    KdTerrain *kept = NewTerrainGetCurrent();
    NewTerrainSetCurrent(gs.terrain);
    if (!gs.samplesValid) {
        edgraGenerateSet(set, 1);
        gs.samplesValid = 1;
    }
    const int specials = ZoSpecialGetCount(gs.scene);
    for (int slot = 0; slot < Edgra.clumpCount; slot++) {
        GrassClump &c = Edgra.clumps[slot];
        if (!InSet(c, set) || !c.matrices)
            continue;
        int n = c.count;
        // The limit covers all sets together. With 50 places left, a clump of 80 registers its
        // first 50 and later clumps none.
        if (n > EDGRA_MAX_INSTANCES - Edgra.registered)
            n = EDGRA_MAX_INSTANCES - Edgra.registered;
        if (n <= 0 || c.model < 0 || c.model >= specials)
            continue;
        ZoHSpecial h;
        ZoSpecialGetByIndex(&h, gs.scene, c.model);
        // Faded and individual clumps go to the object service, every other mode to the wind
        // service.
        if (c.mode == GRASS_MODE_FADED || c.mode == GRASS_MODE_INDIVIDUAL)
            ZoObjectCreate(&h, c.matrices, int16_t(n), int16_t(c.collide), c.fadeStart, c.fadeEnd);
        else
            ZoWindCreate(&h, c.matrices, int16_t(n), int16_t(c.collide), c.wind, c.bendHeight,
                         c.fadeStart, c.fadeEnd);
        Edgra.registered += n;
    }
    gs.built = 1;
    NewTerrainSetCurrent(kept);
}

// The services can only be emptied as a whole, so the other built sets are registered afresh.
// Their samples remain valid, so their matrices are reused, not generated.
void edgraUnbuildSet(int set) {
    if (set < 0 || set >= EDGRA_MAX_SETS || !Edgra.sets[set].built)
        return;
    Edgra.sets[set].built = 0;
    ClearServices();
    for (int s = 0; s < EDGRA_MAX_SETS; s++)
        if (Edgra.sets[s].built) {
            // Must be cleared first, because edgraBuildSet returns at once for a built set.
            Edgra.sets[s].built = 0;
            edgraBuildSet(s);
        }
}

// Builds every active set, including those not built before, and drops all samples so heights and
// leans are taken from the terrain anew. All built flags are cleared before the first build.
void edgraRebuildAll() {
    ClearServices();
    for (GrassSet &s : Edgra.sets)
        s.built = 0;
    for (int s = 0; s < EDGRA_MAX_SETS; s++)
        if (Edgra.sets[s].active) {
            Edgra.sets[s].samplesValid = 0;
            edgraBuildSet(s);
        }
}

// Frees the set's slots and tables after taking it out of the services. Its matrices and samples
// stay where they are in the pool; that memory is not handed back.
void edgraRemoveSet(int set) {
    if (set < 0 || set >= EDGRA_MAX_SETS)
        return;
    edgraUnbuildSet(set);
    for (int i = 0; i < Edgra.clumpCount; i++) {
        GrassClump &c = Edgra.clumps[i];
        if (InSet(c, set)) {
            c.count = 0;
            ReleaseTable(c);
            Edgra.clumpsInUse--;
        }
    }
    GrassSet &gs = Edgra.sets[set];
    gs.active = 0;
    gs.scene = nullptr;
    gs.matrixBase = nullptr;
}

// The height query also fills the shared probe result, so the normal has to be read before any
// other query. The leans are engine angles held as floats; a level normal of 0, 1, 0 leans neither
// way.
void ZoTerrainTiltSample(GrassSample *out, const ZoVec *position) {
    const float h = NewTerrainGetHeight(position, 0, 0.0f, 5.0f);
    const float *n = NewTerrainProbeResult.groundNormal;
    out->leanX = float(ZoAtan2Angle(n[2], n[1]));
    out->height = h;
    out->leanZ = -float(ZoAtan2Angle(n[0], std::sqrt(n[1] * n[1] + n[2] * n[2])));
}

// Free slots are returned as well, so the caller must look at the count. Only an index outside the
// table gives null.
GrassClump *edgraGetClump(int index) {
    return index >= 0 && index < Edgra.clumpCount ? &Edgra.clumps[index] : nullptr;
}
int edgraClumpCount() {
    return Edgra.clumpCount;
}
int edgraClumpsInUse() {
    return Edgra.clumpsInUse;
}
int edgraInstancesRegistered() {
    return Edgra.registered;
}
int edgraTablesInUse() {
    return Edgra.tablesInUse;
}
GrassPlacement *edgraGetPlacements(int table) {
    if (table < 0 || table >= Edgra.tableCount || !Edgra.placements)
        return nullptr;
    // Tables lie end to end: with 32 placements each, table 2 starts at placement 64.
    return Edgra.placements + table * Edgra.perTable;
}
int edgraPlacementsPerTable() {
    return Edgra.perTable;
}
int edgraSetActive(int set) {
    return set >= 0 && set < EDGRA_MAX_SETS ? Edgra.sets[set].active : 0;
}
int edgraSetBuilt(int set) {
    return set >= 0 && set < EDGRA_MAX_SETS ? Edgra.sets[set].built : 0;
}
int edgraSetSamplesValid(int set) {
    return set >= 0 && set < EDGRA_MAX_SETS ? Edgra.sets[set].samplesValid : 0;
}
VuMtx *edgraSetMatrixBase(int set) {
    return set >= 0 && set < EDGRA_MAX_SETS ? Edgra.sets[set].matrixBase : nullptr;
}
int edgraCurrentClump() {
    return Edgra.current;
}
// Stored unchecked; -1 stands for none. edgraGetClump answers null for an index outside the table.
void edgraSetCurrentClump(int clump) {
    Edgra.current = clump;
}
int edgraCurrentPlacement() {
    return Edgra.currentPlacement;
}
void edgraSetCurrentPlacement(int index) {
    Edgra.currentPlacement = index;
}
int edgraOpenClumpIndex() {
    return Edgra.openClump;
}
// Where the next sample would go, just past the last clump loaded.
GrassSample *edgraSampleTop() {
    return Edgra.storageTop;
}
// Copies the point, so the caller's may go away afterwards; it must not be null.
void edgraSetCursor(const ZoVec *cursor) {
    Edgra.cursor = *cursor;
}
// The live settings, not a copy: a change through the pointer takes effect at once.
GrassEditSettings *edgraEditSettings() {
    return &Edgra.edit;
}
