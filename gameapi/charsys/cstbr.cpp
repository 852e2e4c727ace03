// Time-based rendering's bands, slots and objects. tbrInit carves every
// table from the caller's window; an instance takes an object the first
// time it is tested and keeps it until it is destroyed. ManageSlots ranks
// the objects by how much they want an impostor and their depth, and moves
// them between bands: the nearest impostors get the largest slots.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "gameapi/charsys/charsys_tokens.h"
#include "gameapi/charsys/cstbr_local.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zorndr.h"

// Holds the state that ties a character's record, its object and its slot together. The record's
// tbr is the object's index plus one, and an object's slot and that slot's owner point at each
// other, so both sides must change together. tbrUpdateObject decides from depth whether a
// character wants an impostor, ManageSlots turns those wishes into slots, and
// charbaseDrawTimeBased draws the character into the slot it got. tbrInit must succeed first,
// since the objects exist only after it.
TbrState Tbr;

namespace {

uint32_t AlignUp16(uint32_t v) {
    // Rounds up to a multiple of 16: 17 becomes 32 and 16 stays 16.
    return (v + 15) & ~15u;
}

template <class T> T *Take(uint32_t *cursor, int count) {
    // The cursor is a 32-bit address and is left just past the table, so the next call aligns it
    // again.
    const uint32_t at = AlignUp16(*cursor);
    *cursor = at + uint32_t(count) * sizeof(T);
    T *p = reinterpret_cast<T *>(static_cast<uintptr_t>(at));
    // Zeroed memory is what makes new slots ownerless and new objects unused.
    std::memset(static_cast<void *>(p), 0, sizeof(T) * size_t(count));
    return p;
}

float FloatBits(uint32_t word) {
    float f;
    // The token list carries a float as its raw 32 bits, because a float passed through varargs
    // would be widened to a double.
    std::memcpy(&f, &word, sizeof f);
    return f;
}

void AddBand(uint32_t *cursor, int count, int *row) {
    TbrState &s = Tbr;
    // The band's count was already read from the token list by the caller, so refusing the band
    // leaves the list in step.
    if (s.bandCount >= TBR_MAX_BANDS) {
        ZoError("Too many bands - max %d", TBR_MAX_BANDS);
        return;
    }
    TbrBand &b = s.bands[s.bandCount];
    // Slots are packed in rows 256 pixels wide. With a size of 64 there are 4 to a row, so slot 5
    // lies at x 64, one row down, and 5 slots move the next band's start down by 2 rows, or 128
    // pixels.
    const int size = TBR_SLOT_SIZE[s.bandCount], perRow = 256 / size;
    b.slots = Take<TbrSlot>(cursor, count > 0 ? count : 0);
    b.count = count > 0 ? count : 0;
    b.index = s.bandCount;
    // The slots of the bands before this one, which makes it the first sort position that belongs
    // here.
    b.firstRank = s.objectCount;
    for (int i = 0; i < b.count; i++) {
        TbrSlot &slot = b.slots[i];
        slot.x = int16_t(i % perRow * size);
        slot.y = int16_t(*row + i / perRow * size);
        slot.w = slot.h = int16_t(size);
        slot.band = b.index;
        // Differs from an object's flat of 0 or 1, so the first tbrSetQuad on the slot writes its
        // corners instead of returning early.
        slot.flat = -1;
    }
    *row += (b.count + perRow - 1) / perRow * size;
    s.objectCount += b.count;
    s.bandCount++;
}

// The band a rank wants: the last whose first rank is not above it.
int WantedBand(int rank) {
    int band = 0;
    // With bands of 4 and 8 slots the first ranks are 0 and 4, so rank 3 gets band 0 and rank 4
    // gets band 1. An empty band shares its first rank with the next one, which then wins.
    for (int b = 0; b < Tbr.bandCount; b++)
        if (Tbr.bands[b].firstRank <= rank)
            band = b;
    return band;
}

TbrSlot *FreeSlotIn(int band) {
    if (band < 0 || band >= Tbr.bandCount)
        return nullptr;
    TbrBand &b = Tbr.bands[band];
    for (int i = b.count - 1; i >= 0; i--)
        if (!b.slots[i].owner)
            return &b.slots[i];
    return nullptr;
}

TbrSlot *FreeSlotFrom(int band) {
    // Looks towards later bands only, and gives null when the start is already past the last one.
    for (int b = band; b < Tbr.bandCount; b++)
        if (TbrSlot *s = FreeSlotIn(b))
            return s;
    return nullptr;
}

// A slot of one of the bands: the only slots an object may be moved to.
bool IsSlot(const TbrSlot *slot) {
    for (int b = 0; b < Tbr.bandCount; b++) {
        const TbrBand &band = Tbr.bands[b];
        if (band.count > 0 && slot >= band.slots && slot < band.slots + band.count)
            return true;
    }
    return false;
}

// Sort classes: wanted impostors, the rest, outside the view, no depth.
int Class(const TbrObject *o) {
    // The order of the tests matters: an object without depth stays last even if it is wanted, and
    // one outside the view ranks behind those inside. A zero tbrScale.z also gives a ratio of 0.
    if (o->depthRatio <= 0.0f)
        return 3;
    if (o->rank & TBR_OUTSIDE)
        return 2;
    return (o->rank & TBR_WANTED) ? 0 : 1;
}

int Distance(int a, int b) {
    return a > b ? a - b : b - a;
}

} // namespace

void tbrReset() {
    // Drops the pointers without releasing what they refer to, which is why tbrShutdown releases
    // the target and camera before it calls this.
    Tbr = TbrState{};
    Tbr.distance = 8.5f;
    Tbr.drawFlag = 1;
    Tbr.targetW = 256;
    Tbr.targetH = 512;
    Tbr.targetType = 14;
    Tbr.globalScale = 1.0f;
}

void tbrInit(uint32_t *cursor, uint32_t ignored, ...) {
    tbrReset();
    TbrState &s = Tbr;
    int row = 0;
    va_list args;
    va_start(args, ignored);
    // The reader and this lambda share one va_list, so a case must take exactly its token's
    // values; otherwise a leftover value would be read as the next token.
    const bool read = CharReadTokens(args, CSTBR_END, [&](uint32_t token) {
        switch (token) {
        case CSTBR_TARGET:
            s.targetW = int(va_arg(args, uint32_t));
            s.targetH = int(va_arg(args, uint32_t));
            s.targetType = int(va_arg(args, uint32_t));
            break;
        case CSTBR_BAND:
            AddBand(cursor, int(va_arg(args, uint32_t)), &row);
            break;
        case CSTBR_OBJECTS:
            // The value is read and dropped to keep the list in step.
            va_arg(args, uint32_t);
            ZoError("CSTBR_OBJECTS is no longer required - the object count is calculated from "
                    "the CSTBR_BAND total");
            break;
        case CSTBR_DISTANCE:
            s.distance = FloatBits(va_arg(args, uint32_t));
            break;
        case CSTBR_DRAWFLAG:
            s.drawFlag = int(va_arg(args, uint32_t));
            break;
        default:
            ZoError("Unknown token %d in tbrInit", int(token));
            // How many values an unknown token has cannot be told, so the list ends here.
            return false;
        }
        return true;
    });
    va_end(args);
    if (!read)
        return;
    if (s.objectCount == 0) {
        ZoError("tbrInit - No Objects Requested");
        return;
    }
    // Slots below the render target would be drawn over whatever follows it.
    if (row > s.targetH || s.targetW < 256) {
        ZoError("tbrInit - the bands need 256 x %d pixels, the render target is %d x %d", row,
                s.targetW, s.targetH);
        return;
    }
    for (int b = 0; b < s.bandCount; b++)
        for (int i = 0; i < s.bands[b].count; i++)
            TbrBuildSlotPacket(&s.bands[b].slots[i]);
    // The object count is the sum of the bands, so these tables can be taken only after the whole
    // list is read. The early returns above leave objects null, which tbrUpdateObject takes as
    // impostors being off.
    s.objects = Take<TbrObject>(cursor, s.objectCount);
    s.sorted = Take<TbrObject *>(cursor, s.objectCount);
    for (int i = 0; i < s.objectCount; i++) {
        s.objects[i].index = i;
        s.objects[i].band = -1;
    }
    s.camera = ZoCameraCreate();
    TbrCreateTarget();
}

void tbrSetCamera(const ZoCamera *camera) {
    TbrState &s = Tbr;
    if (!camera || !s.camera)
        return;
    *s.camera = *camera;
    // A fov of 0.75 gives 1 and 0.375 gives 2, so with a narrower view characters must be twice as
    // deep before they become impostors.
    s.globalScale = camera->fov != 0.0f ? 0.75f / camera->fov : 1.0f;
    ZoCameraSet(s.camera);
}

namespace {

TbrObject *ObjectOf(const CharTbrRecord *record) {
    // Numbers are one-based so that a record with tbr 0 has no object.
    return record && record->tbr > 0 && record->tbr <= Tbr.objectCount && Tbr.objects
               ? &Tbr.objects[record->tbr - 1]
               : nullptr;
}

constexpr float kSlotRenderScale = 0.057f;

} // namespace

int tbrBeginSlotRender(CharTbrRecord *record, const VuMtx *cameraMatrix, CHARINST *inst) {
    TbrObject *o = ObjectOf(record);
    if (!o || !(record->tbrFlags & TBR_IMPOSTOR) || !inst)
        return 0;
    int result = 0;
    if (TbrSlot *slot = o->slot) {
        // The far edges are inclusive: a slot at x 64 that is 64 wide ends at 127.
        ZoRndrSetScissor(uint32_t(slot->x), uint32_t(slot->y), uint32_t(slot->x + slot->w - 1),
                         uint32_t(slot->y + slot->h - 1));
        // The slot's centre in sixteenths of a pixel: x 64 and width 64 give 96 * 16 = 1536.
        ZoRndrSetScissorOffset(uint32_t(slot->x + slot->w / 2) * 16,
                               uint32_t(slot->y + slot->h / 2) * 16);
        ZoRndrClear(0xF00, 0, 1.0f);
        o->matrix = *cameraMatrix;
        ZoMtxScaleRotScalar(&o->matrix, TBR_BAND_DISTANCE[0] * kSlotRenderScale * Tbr.globalScale);
        o->rendered = 1;
        result = 1;
    }
    // Done after the scaling, which works on the camera's matrix, and also without a slot, so the
    // object follows the character's centre even when nothing is rendered and 0 is returned.
    o->matrix.m[3][0] = inst->matrix.m[3][0] + inst->centre.x;
    o->matrix.m[3][1] = inst->matrix.m[3][1] + inst->centre.y;
    o->matrix.m[3][2] = inst->matrix.m[3][2] + inst->centre.z;
    return result;
}

void tbrSlotMatrix(VuMtx *out, CHARINST *inst, CharTbrRecord *record) {
    TbrObject *o = ObjectOf(record);
    if (!o || !out || !inst)
        return;
    // The slot may have been given to this object since its corners were last written, or the
    // record's scale may have changed; either way the quad and the scaling matrix are renewed
    // together.
    if (!o->slot || o->slot->flat != o->flat || o->scaleX != record->tbrScale.x ||
        o->scaleY != record->tbrScale.y) {
        o->flat = int16_t(record->flat);
        o->scaleX = record->tbrScale.x;
        o->scaleY = record->tbrScale.y;
        tbrSetQuad(o);
        // A scale of 0 counts as 1, as it does in tbrSetQuad, which divides by it.
        const ZoVec sc = {o->scaleX != 0.0f ? o->scaleX : 1.0f,
                          o->scaleY != 0.0f ? o->scaleY : 1.0f, 1.0f};
        ZoMtxScaling(&o->scaling, &sc);
    }
    // Into the object's camera-aligned space, centred on the character.
    VuMtx toObject, m;
    ZoMtxInvAffine(&toObject, &o->matrix);
    ZoMtxMulAffine(&m, &inst->matrix, &toObject);
    // Seen from off the view axis: the sideways offset over the depth.
    const float depth = record->tbrViewPos.z;
    // At or behind the camera plane there is no usable ratio, and a depth of 0 would divide by
    // zero, so the shear is left out.
    if (depth > 0.0f) {
        VuMtx shear = ZoMtxIdentityConst;
        // For a character at view position (2, 0, 10) this is -0.2, so a point one unit deeper
        // moves 0.2 to the side.
        shear.m[2][0] = -record->tbrViewPos.x / depth;
        shear.m[2][1] = -record->tbrViewPos.y / depth;
        ZoMtxMulAffine(&m, &m, &shear);
    }
    ZoMtxMulAffine(&m, &m, &o->scaling);
    if (o->flat)
        ZoMtxRotateZ(&m, 16384);
    // Back to the camera's axes, on its view axis at the band's distance.
    const ZoCamera *camera = Tbr.camera ? Tbr.camera : ZoCameraGetCurrent();
    VuMtx axes = camera->mtx;
    // An object without a band has -1, which must not index the table, so it uses the first band's
    // distance.
    const int band = o->band >= 0 && o->band < TBR_MAX_BANDS ? o->band : 0;
    const float d = TBR_BAND_DISTANCE[band] * Tbr.globalScale;
    for (int c = 0; c < 3; c++)
        axes.m[3][c] = camera->mtx.m[3][c] + camera->mtx.m[2][c] * d;
    ZoMtxMulAffine(out, &m, &axes);
}

void charbaseDrawTimeBased(CHARINST *inst) {
    if (!inst)
        return;
    CharTbrRecord *record = CharTbr(inst);
    const ZoCamera *camera = Tbr.camera ? Tbr.camera : ZoCameraGetCurrent();
    // Begin must report a slot before anything is drawn, since it sets the scissor and the matrix
    // that tbrSlotMatrix inverts. When it gives 0 there is no rendered mark for tbrEndSlotRender
    // to clear.
    if (!camera || !tbrBeginSlotRender(record, &camera->mtx, inst))
        return;
    VuMtx m;
    tbrSlotMatrix(&m, inst, record);
    charbaseDraw(inst, &m);
    tbrEndSlotRender(record);
}

void tbrEndSlotRender(CharTbrRecord *record) {
    if (record && record->tbr > 0 && record->tbr <= Tbr.objectCount && Tbr.objects)
        Tbr.objects[record->tbr - 1].rendered = 0;
}

namespace {

// One full turn at most from where the last search stopped; null when none is free.
TbrObject *AllocObject(CharTbrRecord *record) {
    TbrState &s = Tbr;
    for (int k = 0; k < s.objectCount; k++) {
        const int i = (s.searchFrom + k) % s.objectCount;
        TbrObject &o = s.objects[i];
        if (o.inUse)
            continue;
        // The next search starts behind this object, so a freed object is not the first to be
        // reused.
        s.searchFrom = (i + 1) % s.objectCount;
        o.inUse = 1;
        o.band = -1;
        o.slot = nullptr;
        // With a single band ManageSlots returns before it moves anything, so object i is tied to
        // slot i here.
        if (s.bandCount == 1 && i < s.bands[0].count) {
            o.slot = &s.bands[0].slots[i];
            o.slot->owner = &o;
            o.band = 0;
        }
        o.flat = int16_t(record->flat);
        o.scaleX = record->tbrScale.x;
        o.scaleY = record->tbrScale.y;
        tbrSetQuad(&o);
        const ZoVec sc = {o.scaleX, o.scaleY, 1.0f};
        ZoMtxScaling(&o.scaling, &sc);
        o.record = record;
        record->tbr = i + 1;
        return &o;
    }
    ZoDebugMsg("Unable to allocate tbr object");
    return nullptr;
}

} // namespace

int tbrUpdateObject(const VuMtx *matrix, CharTbrRecord *record) {
    TbrState &s = Tbr;
    // Read before the bits are cleared, so that TBR_BECAME marks just the update in which the
    // character turns into an impostor.
    const bool was = record->tbrFlags & TBR_IMPOSTOR;
    record->tbrFlags &= ~(TBR_IMPOSTOR | TBR_BECAME);
    if ((record->tbrFlags & TBR_NEVER) || !s.objects)
        return 0;
    const float size = record->tbrScale.z;
    // With the default distance of 8.5, a size of 2 and a global scale of 1, the threshold is 17.
    // A depth of 20 passes it and a depth of exactly 17 does not.
    const float threshold = s.distance * size * s.globalScale;
    float nearest = 0.0f;
    record->tbrVisible =
        ZoCameraClipBox(&record->boundsMin, &record->boundsMax, matrix, 0, &nearest, 0.0f);
    const ZoVec pos = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    ZoVecMtxTransform(&record->tbrViewPos, &pos, ZoCameraGetViewMtx());
    const float depth = record->tbrViewPos.z;
    TbrObject *o =
        record->tbr > 0 && record->tbr <= s.objectCount ? &s.objects[record->tbr - 1] : nullptr;
    if (!o) {
        // Kept for later updates through record->tbr. When none is free the impostor bit is still
        // clear, so the character goes on without one.
        o = AllocObject(record);
        if (!o) {
            ZoError("unable to allocate TimeBasedRenderObject - total exceeds %d", s.objectCount);
            return 0;
        }
        record->tbrStamp = 0x6FFF;
    }
    // Dividing by size puts large characters ahead: a size of 2 at depth 20 has ratio 10, the same
    // as a size of 1 at depth 10.
    o->depthRatio = size != 0.0f ? depth / size : 0.0f;
    o->rank = record->tbrVisible ? (o->rank & ~TBR_OUTSIDE) : (o->rank | TBR_OUTSIDE);
    // The low 16 bits hold the sort position from the last ManageSlots; the bits above them are
    // flags.
    record->tbrRank = int16_t(o->rank & 0xFFFF);
    record->tbrFlags &= ~TBR_FRESH;
    if (depth > threshold) {
        record->tbrFlags |= TBR_IMPOSTOR;
        if (!was)
            record->tbrFlags |= TBR_BECAME;
    }
    o->rank = (record->tbrFlags & TBR_IMPOSTOR) ? (o->rank | TBR_WANTED) : (o->rank & ~TBR_WANTED);
    return depth > threshold ? 2 : 0;
}

TbrSlot *tbrStealSlot(TbrObject *object, TbrObject **sorted, int count) {
    if (!object || !sorted)
        return nullptr;
    if (count > Tbr.objectCount)
        count = Tbr.objectCount;
    const int rank = int(object->rank & 0xFFFF);
    const int wanted = object->wantedBand;
    // Victims are sought from the last position up to just behind the object's own, so a better
    // placed object does not lose its slot to a worse one.
    for (int k = count - 1; k > rank; k--) {
        TbrObject *v = sorted[k];
        if (!v || v == object || !v->slot || v->band != wanted ||
            v->depthRatio == object->depthRatio)
            continue;
        // Remembered here because tbrMigrate changes the victim's slot. On return it has no owner
        // and the caller may claim it.
        TbrSlot *old = v->slot;
        TbrSlot *room = FreeSlotFrom(v->band);
        if (room) {
            tbrMigrate(v, room, old);
        } else {
            // The victim ends up with neither slot nor band, and TBR_LOST records that.
            ZoDebugMsg("Could not allocate alternative slot for steal victim");
            old->owner = nullptr;
            old->link = 0;
            v->slot = nullptr;
            v->band = -1;
            v->rank |= TBR_LOST;
        }
        return old;
    }
    return nullptr;
}

void ManageSlots() {
    TbrState &s = Tbr;
    if (s.bandCount == 0) {
        ZoError("ManageSlots() - no bands have been set up");
        return;
    }
    int n = 0;
    for (int i = 0; i < s.objectCount; i++)
        if (s.objects[i].inUse)
            s.sorted[n++] = &s.objects[i];
    std::stable_sort(s.sorted, s.sorted + n, [](const TbrObject *a, const TbrObject *b) {
        const int ca = Class(a), cb = Class(b);
        if (ca != cb)
            return ca < cb;
        // Depth orders the wanted impostors alone; the other classes compare equal, and the stable
        // sort keeps them in table order.
        return ca == 0 && a->depthRatio < b->depthRatio;
    });
    if (s.bandCount < 2)
        return;
    // The positions are written for the whole list before a slot moves, because tbrStealSlot
    // compares an object's position with indexes into sorted.
    for (int k = 0; k < n; k++)
        s.sorted[k]->rank = (s.sorted[k]->rank & ~0xFFFFu) | uint32_t(k);
    // Goes from the last position to the first, so objects falling back to a later band can leave
    // their slots before better placed ones look for room.
    for (int k = n - 1; k >= 0; k--) {
        TbrObject *o = s.sorted[k];
        o->wantedBand = WantedBand(k);
        if (o->wantedBand == o->band)
            continue;
        o->rank |= TBR_BANDCHANGE;
        // A free slot in the wanted band comes first, then one taken from a worse placed object,
        // then a free slot in a later band.
        TbrSlot *target = FreeSlotIn(o->wantedBand);
        if (!target) {
            target = tbrStealSlot(o, s.sorted, n);
            if (target)
                o->rank |= TBR_STOLE;
        }
        if (!target)
            target = FreeSlotFrom(o->wantedBand + 1);
        // Nothing is available, so the object keeps the slot it has, if it has one.
        if (!target) {
            o->rank &= ~TBR_BANDCHANGE;
            continue;
        }
        // An object in band 1 that wants band 0 but is offered band 2 stays, since 2 is further
        // from its wish than 1.
        if (o->slot && Distance(target->band, o->wantedBand) > Distance(o->band, o->wantedBand))
            continue;
        // Set when there is no earlier picture to copy, or when the object moves up to an earlier
        // band.
        if (o->record && (!o->slot || target->band < o->band))
            o->record->tbrFlags |= TBR_FRESH;
        tbrMigrate(o, target, o->slot);
    }
}

void tbrMigrate(TbrObject *object, TbrSlot *target, TbrSlot *source) {
    if (!object || !IsSlot(target)) {
        ZoDebugMsg("Migrate - target is no slot");
        return;
    }
    if (source && !IsSlot(source))
        source = nullptr;
    if (!source) {
        ZoDebugMsg("Migrate - No Source");
    } else {
        // The source is let go before the target is claimed, so the calls also work when both are
        // the same slot. If the picture cannot be copied, TBR_FRESH is set on the record.
        source->owner = nullptr;
        source->link = 0;
        if (source != target && !TbrCopySlot(source, target) && object->record)
            object->record->tbrFlags |= TBR_FRESH;
    }
    // A slot has one owner, so an object still holding the target is cut loose before the new
    // owner is written.
    if (TbrObject *previous = target->owner; previous && previous != object) {
        previous->rank |= TBR_LOST;
        previous->slot = nullptr;
        previous->band = -1;
    }
    target->owner = object;
    object->slot = target;
    object->band = target->band;
    // Must follow the slot assignment, since the corners are written into the object's current
    // slot.
    tbrSetQuad(object);
}

void tbrSetQuad(TbrObject *object) {
    TbrSlot *slot = object ? object->slot : nullptr;
    // A slot that already has this shape needs no new corners.
    if (!slot || (slot->flat == object->flat && slot->scaleX == object->scaleX &&
                  slot->scaleY == object->scaleY))
        return;
    const float sx = object->scaleX != 0.0f ? object->scaleX : 1.0f;
    const float sy = object->scaleY != 0.0f ? object->scaleY : 1.0f;
    // The upright quad is 2 wide and 4 high and the flat one 4 wide and 2 high. The corners are
    // divided by the scale that tbrSlotMatrix multiplies in: a scaleX of 0.5 turns a corner at 1
    // into 2.
    static const float kUpright[2][4] = {{-1, 1, -1, 1}, {2, 2, -2, -2}};
    static const float kFlat[2][4] = {{-2, -2, 2, 2}, {-1, 1, -1, 1}};
    const float(&c)[2][4] = object->flat ? kFlat : kUpright;
    for (int i = 0; i < 4; i++) {
        slot->corners[i][0] = c[0][i] / sx;
        slot->corners[i][1] = c[1][i] / sy;
    }
    slot->flat = object->flat;
    slot->scaleX = object->scaleX;
    slot->scaleY = object->scaleY;
    TbrWriteCorners(slot);
}

void tbrReleaseObject(int object) {
    // Takes the one-based number from a record, so 0 does nothing. The record's own tbr is not
    // changed here.
    if (object <= 0 || object > Tbr.objectCount || !Tbr.objects)
        return;
    TbrObject &o = Tbr.objects[object - 1];
    o.inUse = 0;
    o.record = nullptr;
    if (o.slot) {
        o.slot->owner = nullptr;
        o.slot->link = 0;
        o.slot = nullptr;
    }
    o.band = -1;
    o.rank = 0;
}

void tbrShutdown() {
    // The target and camera must go first, because the reset clears the state that refers to them.
    TbrReleaseTarget();
    ZoCameraDestroy(Tbr.camera);
    tbrReset();
}
