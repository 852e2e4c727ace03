// The particle file reader and writer. The reader accepts versions 5 to 37
// and reads each field only from the version that carries it; every index
// and count from the file is checked before it is used, and a file that
// ends early stops being read where it ends.
#include "gameapi/gamelib/ptlfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edfile_bounded.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/edbits.h"
#include "zoerror.h"
#include "zofile.h"
#include "gameapi/support/framework.h"

namespace {

// Loads, saves and edits particle types and the emitters placed with them, around one shared
// state, ptl. PtlReadFile checks a list once with WholeList, reads it again into the type and
// emitter slots of one page, and leaves the emitters placed but unstarted. PtlStartList then gives
// them keys, PtlStopList takes the keys back, and PtlFreeList empties the page. The editing calls
// work from the cursor, current type and selection held in ptl, so those are set first. An
// emitter's key tells its state: -1 is a free slot, PTL_KEY_UNSTARTED is placed without a key, and
// other values are a live handle.
struct PtlState {
    int pageLoaded[PTL_PAGES];
    int pageRunning[PTL_PAGES];
    ZoGScn *pageScene[PTL_PAGES];
    // Both are totals of the last PtlRecountDuplicates; they do not follow a change to the table
    // until it runs again.
    int duplicates, duplicateGroups;
    ZoVec cursor;
    // Type indices start at 1 here, since index 0 holds the template that PtlAddType copies; -1
    // means none for both fields.
    int currentType = -1, selected = -1;
    int generalPage = 0, charPage = 1, levelPage = 2;
    int cardMode;
    int lastType;    // the index last taken
    int lastEmitter; // the slot last taken
    // Must equal the number of slots whose key is not -1, because the placing, copying and loading
    // code tests it against PTL_MAX_EMITTERS before it looks for a slot.
    int emittersInUse;
    // Emitters of the last level list read whose type name was not found on their page.
    int orphans;
    PtlEmitter emitters[PTL_MAX_EMITTERS];
    int currentList;
    // The index of the cut type, which keeps its slot while it is on the clipboard.
    int clipboard = -1;
    PtlAngles newAngles; // given to placed and moved emitters
    // The multiple copy: the collected slots, where they were collected and
    // the turn about Y the paste gives them.
    int group[PTL_GROUP_MAX];
    int groupCount;
    ZoVec groupOrigin;
    int16_t groupRotation;
    float groupBox = PTL_GROUP_BOX; // half-size of the box collected from
    EdfileBounded reader;           // the open read
    alignas(16) DebrisType discard; // where a type no slot takes is read
};
PtlState ptl;

// ---- Reads bounded by the file's size --------------------------------------

void Floats(float *out, int n) {
    for (int i = 0; i < n; i++)
        out[i] = ptl.reader.Float();
}
void Envelope(DebrisEnvKey *e) {
    for (int i = 0; i < 8; i++) {
        e[i].pos = ptl.reader.Float();
        e[i].value = ptl.reader.Float();
    }
}
// Fills an envelope that the file's version does not carry: a straight run from v0 at position 0
// to v1 at position 1, with the other six keys zero.
void TwoKeyDefault(DebrisEnvKey *e, float v0, float v1) {
    std::memset(e, 0, sizeof(DebrisEnvKey) * 8);
    e[0] = {0.0f, v0};
    e[1] = {1.0f, v1};
}

// A value out of range is replaced, not clamped to the nearer end: Bounded(15, 0, 12, 0) gives 0,
// not 12.
int Bounded(int v, int lo, int hi, int otherwise) {
    return v < lo || v > hi ? otherwise : v;
}

// The rate of a file before version 28: a count per frame.
int OldRate(int n) {
    // The result is a rate per second at 60 frames a second, so 2 per frame becomes 120.
    if (n > 0)
        return n * 60;
    // A negative count is a number of frames per particle: -4 gives 60 / 4 = 15 a second, and
    // anything below -60 divides down to 0.
    if (n < 0)
        return 60 / -n;
    return 0;
}

// Must keep the order Envelope reads in: eight pairs, position before value.
void WriteEnvelope(const DebrisEnvKey *e) {
    for (int i = 0; i < 8; i++) {
        edfileWriteFloat(e[i].pos);
        edfileWriteFloat(e[i].value);
    }
}

// Looks for a free type index round the table, starting just after the last one taken and ending
// on that one. With 10 indices and lastType 5 it tries 6, 7, 8, 9, 1 and so on to 5. Index 0 is
// outside the cycle, so the template cannot be handed out.
int NextFreeIndex() {
    const int count = DebrisTypeCount();
    for (int n = 1; n < count; n++) {
        const int i = 1 + (ptl.lastType + n - 1) % (count - 1);
        if (!DebrisGetType(i))
            return i;
    }
    return -1;
}

// Starts at the last slot taken itself, not after it, so that slot is used again at once if it has
// been freed. It returns -1 when no key is -1.
int NextFreeEmitter() {
    for (int n = 0; n < PTL_MAX_EMITTERS; n++) {
        const int i = (ptl.lastEmitter + n) % PTL_MAX_EMITTERS;
        if (ptl.emitters[i].key == -1)
            return i;
    }
    return -1;
}

// The order of the reads is the file's layout, so a field may not be moved or skipped. A version
// without a field reads nothing for it and takes the default given here.
void ReadEmitter(PtlEmitter *e, int version) {
    Floats(e->pos, 3);
    if (version >= 7) {
        e->rotZ = int16_t(ptl.reader.Short());
        e->rotY = int16_t(ptl.reader.Short());
        e->emitRotZ = int16_t(ptl.reader.Short());
        e->emitRotY = int16_t(ptl.reader.Short());
    } else {
        // Before version 7 there are two angles, held as full ints; they belong to the second
        // pair, and the first pair starts at zero.
        e->rotZ = e->rotY = 0;
        e->emitRotZ = int16_t(ptl.reader.Int());
        e->emitRotY = int16_t(ptl.reader.Int());
    }
    e->emitRotX = version >= 22 ? int16_t(ptl.reader.Short()) : 0;
    // Versions 8 to 33 hold the offset as whole frames, so 90 becomes 1.5 seconds.
    if (version >= 34)
        e->timeOffset = ptl.reader.Float();
    else if (version >= 8)
        e->timeOffset = float(ptl.reader.Int()) * (1.0f / 60.0f);
    else
        e->timeOffset = 0.0f;
    // The file's 16 bytes may hold no terminator; the record's 17th byte ends the name, so it can
    // be used as a string.
    ptl.reader.Bytes(e->name, 16);
    e->name[16] = 0;
    if (version >= 9) {
        e->switchMode = ptl.reader.Int();
        e->switchId = ptl.reader.Int();
        e->switchVar = ptl.reader.Float();
    } else {
        e->switchMode = 0;
        e->switchId = -1;
        e->switchVar = 0.0f;
    }
    // An id outside the switch table falls back to -1, the same value older files get.
    if (e->switchId < -1 || e->switchId >= DEBRIS_SWITCHES)
        e->switchId = -1;
    if (version >= 12) {
        e->reflectRot1 = int16_t(ptl.reader.Short());
        e->reflectRot2 = int16_t(ptl.reader.Short());
        e->planeOffset = ptl.reader.Float();
    } else {
        e->reflectRot1 = e->reflectRot2 = 0;
        e->planeOffset = 0.0f;
    }
    e->bounceFactor = version >= 13 ? ptl.reader.Float() : 0.9f;
    e->groupId = version >= 15 ? int16_t(ptl.reader.Short()) : 0;
    if (version >= 27) {
        e->basePriority = uint16_t(ptl.reader.Short());
        e->dynamicPriority = int8_t(ptl.reader.Byte());
    } else {
        // This marks the priority as unset; PtlReadFile replaces it once it has looked up the
        // type, as the type's kind decides the value.
        e->basePriority = 0xFFFF; // by kind, once the type is known
        e->dynamicPriority = 0;
    }
    // Older files get the three low bits set.
    e->detailMask = version >= 36 ? int8_t(ptl.reader.Byte()) : 7;
}

// Writes the newest layout whatever version the emitter came from, so the fields must stay in the
// order ReadEmitter takes them for PTL_VERSION.
void WriteEmitter(const PtlEmitter &e) {
    for (float v : e.pos)
        edfileWriteFloat(v);
    edfileWriteShort(e.rotZ);
    edfileWriteShort(e.rotY);
    edfileWriteShort(e.emitRotZ);
    edfileWriteShort(e.emitRotY);
    edfileWriteShort(e.emitRotX);
    edfileWriteFloat(e.timeOffset);
    char name[16] = {};
    // The type's present name goes before the one stored in the emitter, so a renamed type is
    // still found by name on the next load. An emitter without a type keeps its own stored name.
    const DebrisType *t = e.typeIndex > 0 ? DebrisGetType(e.typeIndex) : nullptr;
    std::memcpy(name, t ? t->name : e.name, 16);
    edfileWrite(name, 16);
    edfileWriteInt(e.switchMode);
    edfileWriteInt(e.switchId);
    edfileWriteFloat(e.switchVar);
    edfileWriteShort(e.reflectRot1);
    edfileWriteShort(e.reflectRot2);
    edfileWriteFloat(e.planeOffset);
    edfileWriteFloat(e.bounceFactor);
    edfileWriteShort(e.groupId);
    edfileWriteUShort(e.basePriority);
    edfileWriteByte(e.dynamicPriority);
    edfileWriteByte(e.detailMask);
}

} // namespace

void PtlReset() {
    FrameworkStateRenew(ptl);
    // A slot counts as free only when its key is -1, so this has to be set after the state is
    // renewed, before NextFreeEmitter can hand out a slot.
    for (PtlEmitter &e : ptl.emitters) {
        e.key = -1;
        e.typeIndex = -1;
    }
}

// Takes effect at the next PtlReadFile or PtlWriteFile, which choose the device from it each time
// they open a file.
void PtlSetCardMode(int on) {
    ptl.cardMode = on;
}
int PtlPageLoaded(int page) {
    return page >= 0 && page < PTL_PAGES ? ptl.pageLoaded[page] : 0;
}
ZoGScn *PtlPageScene(int page) {
    return page >= 0 && page < PTL_PAGES ? ptl.pageScene[page] : nullptr;
}
int PtlGeneralPage() {
    return ptl.generalPage;
}
int PtlCharPage() {
    return ptl.charPage;
}
int PtlLevelPage() {
    return ptl.levelPage;
}
int PtlEmittersInUse() {
    return ptl.emittersInUse;
}
int PtlOrphanCount() {
    return ptl.orphans;
}
// The slot may be a free one, so the caller must look at its key before using the rest. The
// pointer is into the table itself, and changes through it do not reach a live key.
PtlEmitter *PtlGetEmitter(int slot) {
    return slot >= 0 && slot < PTL_MAX_EMITTERS ? &ptl.emitters[slot] : nullptr;
}

// Works out how many particles one life of emission can have alive, and passes the figure to the
// keys already running on the type. It has to run after the type is in its slot, since emitters
// are matched through DebrisGetType.
void PtlTypeRecount(DebrisType *t) {
    if (!t)
        return;
    const float L = t->life, on = t->onTime + t->randomOnTime, off = t->offTime;
    float time = 0.0f, onTotal = 0.0f;
    // One life of emission, phase by phase; a step that gains no time (a
    // negative random on time from a file) ends the walk.
    while (time < L) {
        const float before = time;
        // Both phases are cut at the end of the life. With life 2 and on and off 0.5 each, the
        // walk ends at time 2 with onTotal 1.
        const float a = L - time < on ? L - time : on;
        time += a;
        onTotal += a;
        const float b = L - time < off ? L - time : off;
        time += b;
        // The negated test also catches a NaN, and on and off times that are both zero, which
        // would otherwise loop forever. Setting time to 0 skips the division below and gives the
        // minimum count of 1.
        if (!(time > before)) {
            time = 0.0f;
            break;
        }
    }
    int count = 0;
    if (time > 0.0f && L > 0.0f) {
        // Rate times the share of time spent emitting, times life: a rate of 60 in the case of
        // life 2 with half of it on gives 60 * 0.5 * 2 = 60.
        const float c = float(t->rate) * (onTotal / time) * L;
        // A float too large for an int may not be converted, so the limit is tested first; a NaN
        // fails both tests and gives 0.
        count = c >= 2147483647.0f ? 0x7FFF : c > 0.0f ? int(c) : 0;
    }
    // The field is 16 bits wide, so the test is made on the narrowed value, and a type ends up
    // with room for at least one particle.
    if (int16_t(count) <= 0)
        count = 1;
    count = int16_t(count);
    // Each ghost needs as many particles as the original: 60 with two ghosts gives 180.
    t->maxParticles = int16_t(count * (t->numGhosts + 1));
    for (const PtlEmitter &e : ptl.emitters)
        if (e.key >= 0 && e.key != PTL_KEY_UNSTARTED && e.typeIndex > 0 &&
            DebrisGetType(e.typeIndex) == t)
            DebrisKeySetParticleCount(DebrisGetKey(e.key), t->maxParticles);
}

// Fills one type from the open file, from its current position. The caller gives the record its
// page and slot, and must test ptl.reader.truncated afterwards, because a short file leaves the
// record partly filled.
void PtlReadType(DebrisType *t, int version, int listKind) {
    // Fields that the version does not carry, such as startVel before 29 or repeatBox before 32,
    // keep the values set here.
    DebrisTypeBlank(t);
    ptl.reader.Bytes(t->name, 16);
    t->name[15] = 0; // a name of 16 bytes without a terminator ends here
    const int rate = ptl.reader.Short();
    // Read to keep the position in the file; PtlReadFile has PtlTypeRecount replace it.
    t->maxParticles = int16_t(ptl.reader.Short());
    if (version >= 28) {
        t->rate = int16_t(rate);
        t->timeOffset = ptl.reader.Float();
        t->onTime = ptl.reader.Float();
        t->randomOnTime = ptl.reader.Float();
        t->offTime = ptl.reader.Float();
        t->randomOffTime = ptl.reader.Float();
    } else {
        // The rate passes through int16_t first so that the sign survives, as OldRate gives
        // negative values their own meaning.
        t->rate = int16_t(OldRate(int16_t(rate)));
        const float frame = 1.0f / 60.0f;
        t->timeOffset = float(ptl.reader.Short()) * frame;
        t->onTime = float(ptl.reader.Short()) * frame;
        t->randomOnTime = float(ptl.reader.Short()) * frame;
        t->offTime = float(ptl.reader.Short()) * frame;
        t->randomOffTime = float(ptl.reader.Short()) * frame;
    }
    // The on time must be long enough for one particle: at a rate of 20 it is raised to at least
    // 0.05 seconds.
    if (t->rate > 0 && t->onTime < 1.0f / float(t->rate))
        t->onTime = 1.0f / float(t->rate); // a rate of 0 keeps the file's value
    t->genSort = uint8_t(Bounded(ptl.reader.Byte(), 0, 12, 0));
    t->genCode = uint8_t(Bounded(ptl.reader.Byte(), 0, 6, 0));
    t->noCutScenes = version >= 35 ? uint8_t(ptl.reader.Byte()) : 0;
    t->renderKind = uint8_t(Bounded(ptl.reader.Byte(), 0, 7, 0));
    t->byte47 = uint8_t(ptl.reader.Byte());
    t->float48 = ptl.reader.Float();
    t->cutOnRad = version >= 6 ? ptl.reader.Float() : 0.0f;
    t->cutOffRad = version >= 6 ? ptl.reader.Float() : 25.0f;
    t->drawCutOffRad = version >= 10 ? ptl.reader.Float() : 0.0f;
    t->soundCutOffRad = version >= 23 ? ptl.reader.Float() : 0.0f;
    t->cameraCutOffRad = version >= 24 ? ptl.reader.Float() : 0.5f;
    if (version < 7) {
        // Two ints that only these versions hold; they are read and dropped so that the next field
        // starts in the right place.
        ptl.reader.Int();
        ptl.reader.Int();
    }
    t->emitterVel = ptl.reader.Float();
    Floats(t->randEmit, 3);
    if (version < 18)
        Floats(t->motion, 3); // dropped; motion is read in full below
    Floats(t->randStart, 3);
    if (version < 18)
        Floats(t->motion, 3);
    if (version >= 29)
        Floats(t->startVel, 3);
    // Versions 18 and 19 hold the third component for this genSort at half the size used
    // elsewhere, so it is doubled on load: 3 becomes 6.
    if ((version == 18 || version == 19) && t->genSort == 6) {
        t->randEmit[2] *= 2.0f;
        t->randStart[2] *= 2.0f;
    }
    Floats(t->motion, 12);
    t->gravity = ptl.reader.Float();
    t->life = ptl.reader.Float();
    t->packA = int16_t(ptl.reader.Short());
    t->packCount = int8_t(ptl.reader.Byte());
    t->packDivisor = int8_t(ptl.reader.Byte());
    t->packedValue = ptl.reader.Float();
    Floats(t->jibber, 4);
    for (DebrisColourKey &c : t->colourKeys) {
        c.pos = ptl.reader.Float();
        if (version >= 33) {
            c.r = uint8_t(ptl.reader.Byte());
            c.g = uint8_t(ptl.reader.Byte());
            c.b = uint8_t(ptl.reader.Byte());
            c.a = uint8_t(ptl.reader.Byte());
        } else {
            // Older colours are floats. The range is tested before the conversion, since an
            // out-of-range float or NaN has no valid int value; such a component becomes 0, and
            // 127.9 becomes 127.
            float rgb[3];
            Floats(rgb, 3);
            // Relies on r, g and b lying next to each other in this order in DebrisColourKey.
            uint8_t *out = &c.r;
            for (int i = 0; i < 3; i++)
                out[i] = uint8_t(
                    Bounded(rgb[i] >= 0.0f && rgb[i] <= 255.0f ? int(rgb[i]) : 0, 0, 255, 0));
            c.a = 0;
        }
    }
    Envelope(t->alphaKeys);
    if (version >= 21) {
        t->distortion[0] = ptl.reader.Float();
        t->distortion[1] = ptl.reader.Float();
    }
    t->minSize = ptl.reader.Float();
    t->maxSize = ptl.reader.Float();
    Envelope(t->widthEnvelope);
    Envelope(t->heightEnvelope);
    t->minRotation = ptl.reader.Float();
    t->maxRotation = ptl.reader.Float();
    Envelope(t->rotationEnvelope);
    Envelope(t->envelopeA);
    Envelope(t->envelopeB);
    Floats(t->textureRect, 4);
    Envelope(t->collisionEnvelope);
    // Bounded by DEBRIS_TRAIL because the spheres are read from the key's trail by index; a larger
    // count gives no spheres at all.
    t->numSpheres = uint8_t(Bounded(ptl.reader.Byte(), 0, DEBRIS_TRAIL, 0));
    t->drawFlag = version >= 17 ? uint8_t(Bounded(ptl.reader.Byte(), 0, 4, 0)) : 0;
    t->damageFlags = version >= 31 ? uint8_t(ptl.reader.Byte()) : 3;
    t->repeat = version >= 32 ? uint8_t(ptl.reader.Byte()) : 0;
    if (version >= 32)
        Floats(t->repeatBox, 3);
    if (version >= 36) {
        t->maxThinning = ptl.reader.Float();
        // A version 36 file's 2.5 is raised to 4, while a version 37 file's 2.5 stays as it is.
        if (version == 36 && t->maxThinning < 4.0f)
            t->maxThinning = 4.0f;
    }
    if (version >= 30) {
        t->torusMajorRadius = ptl.reader.Float();
        t->torusMinorRadius = ptl.reader.Float();
        t->torusLife = ptl.reader.Float();
        Envelope(t->majorRadiusEnvelope);
        Envelope(t->minorRadiusEnvelope1);
        Envelope(t->minorRadiusEnvelope2);
    } else {
        TwoKeyDefault(t->majorRadiusEnvelope, 0.0f, 1.0f);
        TwoKeyDefault(t->minorRadiusEnvelope1, 0.0f, 1.0f);
        TwoKeyDefault(t->minorRadiusEnvelope2, 0.0f, 1.0f);
    }
    // A sound of -1 marks an empty entry, which PtlWriteType passes over; this must come before
    // the reads, as a file may fill fewer than four.
    for (DebrisSound &s : t->sounds)
        s = {-1, 0, 0};
    if (version >= 23) {
        const int k = ptl.reader.Int();
        // The count comes straight from the file. A huge one stops when the bytes run out, and a
        // negative one reads nothing.
        for (int i = 0; i < k && !ptl.reader.truncated; i++) {
            char name[17] = {};
            ptl.reader.Bytes(name, 16);
            // Read before the test for a free entry, so a fifth sound still moves the file on to
            // the next record.
            const int control = ptl.reader.Int(), extra = ptl.reader.Int();
            if (i >= DEBRIS_SOUNDS)
                continue; // the record holds four; the rest are read and dropped
            t->sounds[i].sound = Audio_FindSfxLinear(name, 16);
            t->sounds[i].control = Bounded(control, 0, 4, 0);
            t->sounds[i].extra = extra;
        }
    } else if (version >= 11) {
        // Versions 11 to 22 name sounds by index, with a fixed four entries and no count; an index
        // the audio tables do not have leaves the entry empty.
        for (DebrisSound &s : t->sounds) {
            const int index = ptl.reader.Int();
            s.sound = index >= 0 && index < Audio_GetNumSfx() ? index : -1;
            s.control = Bounded(ptl.reader.Int(), 0, 4, 0);
            s.extra = ptl.reader.Int();
        }
    }
    if (version >= 16) {
        // A count outside the short's range becomes 0 before it is narrowed, so it cannot turn
        // negative.
        t->numGhosts = int16_t(Bounded(ptl.reader.Int(), 0, 32767, 0));
        t->ghostSeparation = ptl.reader.Float();
    }
    if (version >= 25) {
        t->starPoints = int16_t(Bounded(ptl.reader.Int(), -32768, 32767, 5));
        t->starRadiusRatio = ptl.reader.Float();
    } else {
        t->starPoints = 5;
        t->starRadiusRatio = 0.5f;
    }
    t->rampTime = version >= 26 ? ptl.reader.Float() : 0.0f;
    t->listKind = uint8_t(listKind);
    t->disabled = 0;
    // Marks the burst keys as holding no handle.
    for (int16_t &b : t->burstKeys)
        b = -1;
    // Overrides the file's drawFlag for this kind, so it has to follow the read of both fields.
    if (t->renderKind == DEBRIS_KIND_GLASS)
        t->drawFlag = 2;
}

// Writes the PTL_VERSION layout. A field added, moved or resized here needs the same change in
// PtlReadType under a new version, or existing files will be read out of step.
void PtlWriteType(const DebrisType *t) {
    edfileWrite(t->name, 16);
    edfileWriteShort(t->rate);
    edfileWriteShort(t->maxParticles);
    edfileWriteFloat(t->timeOffset);
    edfileWriteFloat(t->onTime);
    edfileWriteFloat(t->randomOnTime);
    edfileWriteFloat(t->offTime);
    edfileWriteFloat(t->randomOffTime);
    edfileWriteUByte(t->genSort);
    edfileWriteUByte(t->genCode);
    edfileWriteUByte(t->noCutScenes);
    edfileWriteUByte(t->renderKind);
    edfileWriteUByte(t->byte47);
    // The order of this array is the order of the file, and the reader takes the seven values one
    // by one.
    const float block5[7] = {t->float48,        t->cutOnRad,        t->cutOffRad, t->drawCutOffRad,
                             t->soundCutOffRad, t->cameraCutOffRad, t->emitterVel};
    for (float v : block5)
        edfileWriteFloat(v);
    for (int i = 0; i < 3; i++)
        edfileWriteFloat(t->randEmit[i]);
    for (int i = 0; i < 3; i++)
        edfileWriteFloat(t->randStart[i]);
    for (int i = 0; i < 3; i++)
        edfileWriteFloat(t->startVel[i]);
    for (float v : t->motion)
        edfileWriteFloat(v);
    edfileWriteFloat(t->gravity);
    edfileWriteFloat(t->life);
    edfileWriteShort(t->packA);
    edfileWriteByte(t->packCount);
    edfileWriteByte(t->packDivisor);
    edfileWriteFloat(t->packedValue);
    for (float v : t->jibber)
        edfileWriteFloat(v);
    for (const DebrisColourKey &c : t->colourKeys) {
        edfileWriteFloat(c.pos);
        edfileWriteUByte(c.r);
        edfileWriteUByte(c.g);
        edfileWriteUByte(c.b);
        edfileWriteUByte(c.a);
    }
    WriteEnvelope(t->alphaKeys);
    edfileWriteFloat(t->distortion[0]);
    edfileWriteFloat(t->distortion[1]);
    edfileWriteFloat(t->minSize);
    edfileWriteFloat(t->maxSize);
    WriteEnvelope(t->widthEnvelope);
    WriteEnvelope(t->heightEnvelope);
    edfileWriteFloat(t->minRotation);
    edfileWriteFloat(t->maxRotation);
    WriteEnvelope(t->rotationEnvelope);
    WriteEnvelope(t->envelopeA);
    WriteEnvelope(t->envelopeB);
    for (float v : t->textureRect)
        edfileWriteFloat(v);
    WriteEnvelope(t->collisionEnvelope);
    edfileWriteUByte(t->numSpheres);
    edfileWriteUByte(t->drawFlag);
    edfileWriteUByte(t->damageFlags);
    edfileWriteUByte(t->repeat);
    for (float v : t->repeatBox)
        edfileWriteFloat(v);
    edfileWriteFloat(t->maxThinning);
    edfileWriteFloat(t->torusMajorRadius);
    edfileWriteFloat(t->torusMinorRadius);
    edfileWriteFloat(t->torusLife);
    WriteEnvelope(t->majorRadiusEnvelope);
    WriteEnvelope(t->minorRadiusEnvelope1);
    WriteEnvelope(t->minorRadiusEnvelope2);
    // The reader needs the count first. Empty entries are left out, so sounds in entries 0 and 2
    // come back in 0 and 1.
    int n = 0;
    for (const DebrisSound &s : t->sounds)
        n += s.sound != -1;
    edfileWriteInt(n);
    for (const DebrisSound &s : t->sounds) {
        if (s.sound == -1)
            continue;
        // Padded with zeros to the fixed 16 bytes. A name of 16 or more characters has no
        // terminator, which is why the reader passes the length with it.
        char name[16] = {};
        if (const char *sfx = Audio_GetSfxName(s.sound))
            std::memcpy(name, sfx, std::min(sizeof name, std::strlen(sfx)));
        edfileWrite(name, 16);
        edfileWriteInt(s.control);
        edfileWriteInt(s.extra);
    }
    edfileWriteInt(t->numGhosts);
    edfileWriteFloat(t->ghostSeparation);
    edfileWriteInt(t->starPoints);
    edfileWriteFloat(t->starRadiusRatio);
    edfileWriteFloat(t->rampTime);
}

namespace {

// Whether the open list holds every type and emitter its counts say, read
// through once into scratch records; the file is back at its start after.
bool WholeList(int list, int kind) {
    ptl.reader.left = edfileRemaining();
    ptl.reader.truncated = false;
    const int version = ptl.reader.Int();
    // A version outside the range is not judged here; PtlReadFile reads it again and refuses it.
    if (version >= PTL_MIN_VERSION && version <= PTL_VERSION) {
        const int n = ptl.reader.Int();
        for (int i = 0; i < n && !ptl.reader.truncated; i++)
            PtlReadType(&ptl.discard, version, kind);
        // A clipboard list has the level kind but no emitters after its types, so the test is on
        // list and not on kind.
        if (list == PTL_LIST_LEVEL) {
            const int m = ptl.reader.Int();
            // Stops at the table's size, since the load takes no more than that.
            for (int i = 0; i < m && i < PTL_MAX_EMITTERS && !ptl.reader.truncated; i++) {
                PtlEmitter e{};
                ReadEmitter(&e, version);
            }
        }
    }
    return !ptl.reader.truncated && edfileRewind();
}

} // namespace

// Loads one list into a page and returns the page, or -1 when it is refused, in which case no
// page, type or emitter has changed. The emitters it adds do nothing until PtlStartList.
int PtlReadFile(const char *name, int list, ZoGScn *scene) {
    if (!name)
        return -1;
    // Clipboard types are stored as level types, and so take a level page too.
    const int kind = list == PTL_LIST_CLIPBOARD ? PTL_LIST_LEVEL : list;
    int page = -1;
    if (kind == PTL_LIST_GENERAL)
        page = 0;
    else if (kind == PTL_LIST_CHAR)
        page = 1;
    else if (!ptl.pageLoaded[2])
        page = 2;
    else
        for (int p = 3; p < PTL_PAGES && page < 0; p++)
            if (!ptl.pageLoaded[p])
                page = p;
    if (page < 0)
        return -1;
    // A list cut short is refused whole rather than loaded in part.
    edfileSetDevice(ptl.cardMode ? EDFILE_DEVICE_CARD : EDFILE_DEVICE_FILE);
    if (!edfileOpen(name, 0))
        return -1;
    if (!WholeList(list, kind)) {
        edfileClose();
        ZO_WARNING("%s is damaged", name);
        return -1;
    }
    // The open file's own end, on the card as on the file system.
    ptl.reader.left = edfileRemaining();
    ptl.reader.truncated = false;
    const int version = ptl.reader.Int();
    if (version < PTL_MIN_VERSION || version > PTL_VERSION) {
        edfileClose();
        return -1;
    }
    // Set only after the last refusal, so that a rejected file does not leave a page marked as
    // loaded.
    ptl.pageLoaded[page] = 1;
    ptl.pageScene[page] = scene;
    PtlListLoaded[page] = 1;
    int n = ptl.reader.Int();
    if (n < 0)
        n = 0;
    for (int i = 0; i < n && !ptl.reader.truncated; i++) {
        // With the table full the type is still read, into the spare record, because the emitters
        // after it can only be found by reading past it.
        const int index = PtlTypeSlotsUsed < DebrisTypeCount() ? NextFreeIndex() : -1;
        DebrisType *t = index > 0 ? DebrisTypeRecord(index) : &ptl.discard;
        PtlReadType(t, version, kind);
        // Tested before the record gets a slot, so a half-read type does not become visible to
        // lookups.
        if (ptl.reader.truncated)
            break;
        if (t == &ptl.discard)
            continue;
        t->page = uint8_t(page);
        t->envelopeTable = nullptr;
        t->lastUsed = 0.0f;
        // The slot is set before the recount, which finds the type's emitters through it.
        DebrisSetTypeSlot(index, t);
        ptl.lastType = index;
        PtlTypeRecount(t);
        PtlTypeSlotsUsed++;
    }
    if (ptl.reader.truncated)
        ZO_WARNING("PtlReadFile - %s ends inside its types", name);
    if (list == PTL_LIST_LEVEL && !ptl.reader.truncated) {
        int m = ptl.reader.Int();
        if (m < 0)
            m = 0;
        // Takes as many emitters as there are free slots: with 5 slots left, a list of 8 loads its
        // first 5.
        if (ptl.emittersInUse + m > PTL_MAX_EMITTERS)
            m = PTL_MAX_EMITTERS - ptl.emittersInUse;
        ptl.orphans = 0;
        for (int i = 0; i < m && !ptl.reader.truncated; i++) {
            const int slot = NextFreeEmitter();
            if (slot < 0)
                break;
            // Read into a local record and copied to the slot when complete, so the slot stays
            // free if the file ends here.
            PtlEmitter e{};
            ReadEmitter(&e, version);
            if (ptl.reader.truncated)
                break;
            e.page = int8_t(page);
            e.key = PTL_KEY_UNSTARTED;
            // An emitter whose type is missing is kept by name; PtlStartList looks the name up
            // again, so a type added later is still found.
            e.typeIndex = DebrisFindTypeNoFallback(e.name, uint8_t(page));
            if (e.typeIndex == -1)
                ptl.orphans++;
            // Files before version 27 take the priority from the type's kind, and those that end
            // up with 0, orphans among them, get 30000. From version 27 on the stored value
            // stands, even if it is 0.
            if (e.basePriority == 0xFFFF && version < 27)
                e.basePriority = uint16_t(e.typeIndex > 0 ? DebrisTypeKindLimit(e.typeIndex) : 0);
            if (e.basePriority == 0 && version < 27)
                e.basePriority = 30000;
            ptl.emitters[slot] = e;
            ptl.lastEmitter = slot;
            ptl.emittersInUse++;
        }
        if (ptl.reader.truncated)
            ZO_WARNING("PtlReadFile - %s ends inside its emitters", name);
    }
    edfileClose();
    // Tested on list, so loading a clipboard list does not change which page new level types and
    // emitters go to.
    if (list == PTL_LIST_GENERAL)
        ptl.generalPage = page;
    else if (list == PTL_LIST_CHAR)
        ptl.charPage = page;
    else if (list == PTL_LIST_LEVEL)
        ptl.levelPage = page;
    return page;
}

int PtlWriteFile(const char *name, int list) {
    if (!name)
        return 0;
    const int kind = list == PTL_LIST_CLIPBOARD ? PTL_LIST_LEVEL : list;
    int n = 0;
    // Counts with the same test as the loop that writes, since the reader trusts this number to
    // find where the emitters start. Index 0 is the template and is not saved.
    for (int i = 1; i < DebrisTypeCount(); i++)
        if (const DebrisType *t = DebrisGetType(i))
            n += t->listKind == kind;
    edfileSetDevice(ptl.cardMode ? EDFILE_DEVICE_CARD : EDFILE_DEVICE_FILE);
    if (!edfileOpen(name, 1))
        return 0;
    edfileWriteInt(PTL_VERSION);
    edfileWriteInt(n);
    for (int i = 1; i < DebrisTypeCount(); i++)
        if (const DebrisType *t = DebrisGetType(i))
            if (t->listKind == kind)
                PtlWriteType(t);
    if (list == PTL_LIST_LEVEL) {
        // Counts slots in use whether started or not, from whichever page; free slots leave no gap
        // in the file.
        int m = 0;
        for (const PtlEmitter &e : ptl.emitters)
            m += e.key != -1;
        edfileWriteInt(m);
        for (const PtlEmitter &e : ptl.emitters)
            if (e.key != -1)
                WriteEmitter(e);
    }
    return edfileClose();
}

// ---- Particle pages and the emitter table ----

namespace {

bool Started(const PtlEmitter &e) {
    return e.key != -1 && e.key != PTL_KEY_UNSTARTED;
}

// Kills through a copy of the handle and leaves e.key as it was. The caller must set the key
// afterwards, to -1 or PTL_KEY_UNSTARTED, or start the emitter again.
void KillKey(PtlEmitter &e) {
    if (Started(e)) {
        int h = e.key;
        DebrisKeyKill(&h);
    }
}

// Starts the key of a placed emitter and hands it the emitter's settings.
void StartEmitter(PtlEmitter &e, bool detail, bool priority) {
    int h = -1;
    // The old key is overwritten without being killed, so a started emitter must go through
    // KillKey first.
    e.key = -1;
    if (e.typeIndex > 0)
        DebrisKeyInit(&h, e.typeIndex, e.pos[0], e.pos[1], e.pos[2]);
    if (h == -1) {
        // No type, or no key to be had: the emitter keeps its place and settings and can be
        // started later.
        e.key = PTL_KEY_UNSTARTED;
        return;
    }
    e.key = h;
    if (DebrisKey *k = DebrisGetKey(h))
        k->transient = 0;
    DebrisKeySetEmitAngles(h, e.rotZ, e.rotY);
    DebrisKeySetOrientAngles(h, e.emitRotZ, e.emitRotY, e.emitRotX);
    DebrisKeySetTimeOffsetByIndex(h, e.timeOffset);
    DebrisKeySetSwitch(h, e.switchMode, e.switchId, e.switchVar);
    DebrisKeySetEmitterParams(h, e.reflectRot1, e.reflectRot2, e.planeOffset, e.bounceFactor);
    DebrisKeySetGroupId(h, uint16_t(e.groupId));
    // PtlPlace is the one caller that asks for this; the others leave the key with the limits
    // DebrisKeyInit gave it.
    if (priority)
        DebrisKeySetKindLimit(h, e.basePriority, uint8_t(e.dynamicPriority));
    DebrisKeySetPortalScene(h, e.page >= 0 && e.page < PTL_PAGES ? ptl.pageScene[e.page] : nullptr);
    if (detail)
        DebrisKeySetDetailMask(h, uint8_t(e.detailMask));
}

// Empties a slot, started or not. The count drops only if the slot was in use, so freeing one
// twice does no harm. Callers that change the table this way run PtlRecountDuplicates where the
// marks matter.
void FreeSlot(PtlEmitter &e) {
    KillKey(e);
    if (e.key != -1 && ptl.emittersInUse > 0)
        ptl.emittersInUse--;
    e.key = -1;
    e.typeIndex = -1;
    e.duplicateMark = 0;
}

// Exact comparison of type, place, angles and time offset. Switch, reflection and priority
// settings are not looked at, so emitters that differ only in those are the same here.
bool Same(const PtlEmitter &a, const PtlEmitter &b) {
    return a.typeIndex == b.typeIndex && a.pos[0] == b.pos[0] && a.pos[1] == b.pos[1] &&
           a.pos[2] == b.pos[2] && a.rotZ == b.rotZ && a.rotY == b.rotY &&
           a.emitRotZ == b.emitRotZ && a.emitRotY == b.emitRotY && a.emitRotX == b.emitRotX &&
           a.timeOffset == b.timeOffset;
}

// Works in batches of 64: a full batch may mean more keys, so the search runs again, while a
// shorter one was the last. The limit of 64 rounds ends the loop even if some keys cannot be
// killed.
void KillKeysOfType(int type) {
    int keys[64];
    for (int round = 0; round < 64; round++) {
        const int n = DebrisFindKeysOfType(type, nullptr, keys, 64, 0, 0);
        for (int k = 0; k < n && k < 64; k++)
            DebrisKeyKill(&keys[k]);
        if (n < 64)
            break;
    }
}

int KindPriority(int kind) {
    return kind == 2 ? 50000 : kind == 3 ? 40000 : kind == 7 ? 20000 : 30000;
}

} // namespace

void PtlEditorSetup() {
    for (PtlEmitter &e : ptl.emitters) {
        e.key = -1;
        e.typeIndex = -1;
        e.duplicateMark = 0;
    }
    for (int p = 0; p < PTL_PAGES; p++)
        ptl.pageLoaded[p] = ptl.pageRunning[p] = 0;
    ptl.emittersInUse = 0;
}

int PtlPageRunning(int page) {
    return page >= 0 && page < PTL_PAGES ? ptl.pageRunning[page] : 0;
}

// Starts the page's emitters that have no key yet, so a second call does not start one twice.
void PtlStartList(int page) {
    if (page < 0 || page >= PTL_PAGES)
        return;
    for (PtlEmitter &e : ptl.emitters)
        if (e.key == PTL_KEY_UNSTARTED && e.page == page) {
            // The name is looked up again because the index found at load may be out of date or
            // missing.
            e.typeIndex = DebrisFindTypeInList(e.name, uint8_t(page));
            if (e.typeIndex <= 0)
                e.typeIndex = -1;
            StartEmitter(e, true, false);
        }
    ptl.pageRunning[page] = 1;
}

// Takes the keys from a page but leaves its types loaded and its emitters placed, so PtlStartList
// can bring it back.
void PtlStopList(int page) {
    if (page < 0 || page >= PTL_PAGES)
        return;
    ptl.pageRunning[page] = 0;
    bool recount = false;
    for (PtlEmitter &e : ptl.emitters) {
        if (!Started(e))
            continue;
        const DebrisType *t = e.typeIndex > 0 ? DebrisGetType(e.typeIndex) : nullptr;
        if (e.page == page) {
            KillKey(e);
            // Set after the kill, which needs the old handle.
            e.key = PTL_KEY_UNSTARTED;
        } else if (t && t->page == page) {
            // An emitter of another page that uses one of this page's types is removed from the
            // table, not just stopped.
            FreeSlot(e);
            recount = true;
        }
    }
    if (recount)
        PtlRecountDuplicates();
    for (int i = 1; i < DebrisTypeCount(); i++) {
        const DebrisType *t = DebrisGetType(i);
        if (!t || t->page != page)
            continue;
        // Reaches keys that no emitter slot owns.
        KillKeysOfType(i);
        DebrisKillOrphansOfType(t);
    }
}

// Unloads a page for good: emitters first, while their types still exist, then the types.
void PtlFreeList(int page) {
    if (page < 0 || page >= PTL_PAGES)
        return;
    ptl.pageLoaded[page] = ptl.pageRunning[page] = 0;
    PtlListLoaded[page] = 0;
    for (PtlEmitter &e : ptl.emitters)
        if (e.key != -1 && e.page == page)
            FreeSlot(e);
    for (int i = 1; i < DebrisTypeCount(); i++) {
        DebrisType *t = DebrisGetType(i);
        if (!t || t->page != page)
            continue;
        t->disabled = 1;
        KillKeysOfType(i);
        DebrisKillOrphansOfType(t);
        DebrisTypeReleaseEnvelope(t);
        // The slot is emptied last, once the keys, orphans and envelope table that belong to the
        // type have been dealt with.
        DebrisSetTypeSlot(i, nullptr);
        // The count includes the template at index 0, so it does not fall below 1.
        if (PtlTypeSlotsUsed > 1)
            PtlTypeSlotsUsed--;
    }
}

// The types are only relabelled, not moved, so their indices stay good for the emitters and keys
// that use them. The page is then open for another list.
void PtlMergePageIntoLevel(int page) {
    if (page < 0 || page >= PTL_PAGES || page == ptl.levelPage)
        return;
    for (int i = 1; i < DebrisTypeCount(); i++) {
        DebrisType *t = DebrisGetType(i);
        if (t && t->page == page) {
            t->page = uint8_t(ptl.levelPage);
            t->listKind = PTL_LIST_LEVEL;
        }
    }
    ptl.pageLoaded[page] = ptl.pageRunning[page] = 0;
    PtlListLoaded[page] = 0;
    ptl.pageScene[page] = nullptr;
}

// Restarts the whole table, started or not, and finds types by name without regard to the
// emitter's page, unlike PtlStartList.
void PtlStartAllEmitters() {
    for (PtlEmitter &e : ptl.emitters) {
        if (e.key == -1)
            continue;
        // Must come before StartEmitter, which overwrites the handle.
        KillKey(e);
        e.typeIndex = DebrisFindType(e.name);
        if (e.typeIndex <= 0)
            e.typeIndex = -1;
        StartEmitter(e, false, false);
        if (e.page >= 0 && e.page < PTL_PAGES)
            ptl.pageRunning[e.page] = 1;
    }
    ptl.currentType = -1;
    PtlSelectNearest(1.0f);
}

void PtlStopAll() {
    for (PtlEmitter &e : ptl.emitters)
        if (Started(e)) {
            KillKey(e);
            e.key = PTL_KEY_UNSTARTED;
        }
}

// Marks a later copy 1 and the first emitter of a set 2. With equal emitters in slots 4, 7 and 9,
// slot 7 gets 1 and slot 4 gets 2, making one group; slot 9 matches slot 4 first, adds a second
// duplicate and no new group.
void PtlRecountDuplicates() {
    ptl.duplicates = ptl.duplicateGroups = 0;
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        PtlEmitter &e = ptl.emitters[i];
        // Earlier slots already have their new marks when a later slot compares with them, so the
        // marks can be cleared in the same pass.
        e.duplicateMark = 0;
        if (i == 0 || e.key == -1 || e.typeIndex == -1)
            continue;
        for (int j = 0; j < i; j++) {
            PtlEmitter &f = ptl.emitters[j];
            if (f.key == -1 || !Same(e, f))
                continue;
            e.duplicateMark = 1;
            if (f.duplicateMark == 0) {
                f.duplicateMark = 2;
                ptl.duplicateGroups++;
            }
            ptl.duplicates++;
            // One match is enough; going on would count slot 9 twice in a set of three.
            break;
        }
    }
}

int PtlDuplicateCount() {
    return ptl.duplicates;
}
int PtlDuplicateGroups() {
    return ptl.duplicateGroups;
}

// Frees the copies and keeps the emitter marked 2, so one of each set remains. It goes by the
// marks of the last recount.
void PtlDeleteAllDuplicates() {
    for (PtlEmitter &e : ptl.emitters)
        if (e.key != -1 && e.duplicateMark == 1)
            FreeSlot(e);
    PtlRecountDuplicates();
}

void PtlDeleteOrphans() {
    for (PtlEmitter &e : ptl.emitters)
        if (e.key != -1 && e.typeIndex == -1)
            FreeSlot(e);
    ptl.orphans = 0;
}

void PtlDeleteEmitter(int slot) {
    if (slot >= 0 && slot < PTL_MAX_EMITTERS && ptl.emitters[slot].key != -1)
        FreeSlot(ptl.emitters[slot]);
}

void PtlSetCursor(const ZoVec *cursor) {
    if (cursor)
        ptl.cursor = *cursor;
}

void PtlSetCurrentType(int type) {
    ptl.currentType = type;
}

int PtlSelectedEmitter() {
    return ptl.selected;
}

// Puts an emitter of the current type at the cursor, on the level page, and returns its slot. It
// is built in a local record, so a failure leaves the table as it was.
int PtlPlace() {
    const DebrisType *t = ptl.currentType > 0 ? DebrisGetType(ptl.currentType) : nullptr;
    if (!t || ptl.emittersInUse >= PTL_MAX_EMITTERS)
        return -1;
    const int slot = NextFreeEmitter();
    if (slot < 0)
        return -1;
    PtlEmitter e{};
    e.pos[0] = ptl.cursor.x;
    e.pos[1] = ptl.cursor.y;
    e.pos[2] = ptl.cursor.z;
    e.typeIndex = ptl.currentType;
    e.rotZ = ptl.newAngles.rotZ;
    e.rotY = ptl.newAngles.rotY;
    e.emitRotZ = ptl.newAngles.emitRotZ;
    e.emitRotY = ptl.newAngles.emitRotY;
    e.emitRotX = ptl.newAngles.emitRotX;
    e.timeOffset = ptl.newAngles.timeOffset;
    e.switchId = -1;
    e.bounceFactor = 0.9f;
    e.page = int8_t(ptl.levelPage);
    e.detailMask = 7;
    e.basePriority = uint16_t(KindPriority(t->renderKind));
    // Later restarts find the type by this name.
    std::memcpy(e.name, t->name, 16);
    e.name[16] = 0;
    StartEmitter(e, true, true);
    if (e.key == PTL_KEY_UNSTARTED)
        return -1;
    // Replaces the page's scene that StartEmitter has just given the key.
    DebrisKeySetPortalScene(e.key, nullptr);
    ptl.emitters[slot] = e;
    ptl.emittersInUse++;
    const int p = ptl.levelPage;
    // With the page marked as loaded, a level list read later takes another page and does not mix
    // with what was placed here.
    ptl.pageRunning[p] = ptl.pageLoaded[p] = 1;
    PtlRecountDuplicates();
    return slot;
}

int PtlCopyEmitter(int source, const ZoVec *position) {
    if (source < 0 || source >= PTL_MAX_EMITTERS || ptl.emitters[source].key == -1 || !position ||
        ptl.emittersInUse >= PTL_MAX_EMITTERS)
        return -1;
    const int slot = NextFreeEmitter();
    if (slot < 0)
        return -1;
    // The copy still holds the source's handle until StartEmitter clears it in this local record;
    // the source keeps its own key.
    PtlEmitter e = ptl.emitters[source];
    e.pos[0] = position->x;
    e.pos[1] = position->y;
    e.pos[2] = position->z;
    e.duplicateMark = 0;
    if (const DebrisType *t = e.typeIndex > 0 ? DebrisGetType(e.typeIndex) : nullptr) {
        std::memcpy(e.name, t->name, 16);
        e.name[16] = 0;
    }
    StartEmitter(e, true, false);
    if (e.key == PTL_KEY_UNSTARTED)
        return -1;
    ptl.emitters[slot] = e;
    ptl.emittersInUse++;
    PtlRecountDuplicates();
    return slot;
}

void PtlSelectNearest(float distance) {
    // If the cursor is exactly on the selected emitter the selection stands. Otherwise, of several
    // emitters at one point, the lowest slot would win each time and the others could not stay
    // selected.
    if (ptl.selected >= 0 && Started(ptl.emitters[ptl.selected]) &&
        ptl.emitters[ptl.selected].pos[0] == ptl.cursor.x &&
        ptl.emitters[ptl.selected].pos[1] == ptl.cursor.y &&
        ptl.emitters[ptl.selected].pos[2] == ptl.cursor.z)
        return;
    ptl.selected = -1;
    // Distances are compared squared, so a limit of 2 becomes 4 and an emitter exactly 2 away is
    // not taken. A negative distance means no practical limit.
    float best = distance < 0.0f ? 3.4e38f : distance * distance;
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter &e = ptl.emitters[i];
        if (!Started(e))
            continue;
        const float dx = e.pos[0] - ptl.cursor.x, dy = e.pos[1] - ptl.cursor.y,
                    dz = e.pos[2] - ptl.cursor.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            ptl.selected = i;
        }
    }
}

void PtlDeleteSelected() {
    PtlDeleteEmitter(ptl.selected);
    ptl.selected = -1;
}

// ---- Types of the current list ----

namespace {

// Gives the lowest free index, where NextFreeIndex goes on from the last one taken.
int FirstFreeIndex() {
    for (int i = 1; i < DebrisTypeCount(); i++)
        if (!DebrisGetType(i))
            return i;
    return -1;
}

int ListPage(int list) {
    return list == PTL_LIST_GENERAL ? ptl.generalPage
           : list == PTL_LIST_CHAR  ? ptl.charPage
                                    : ptl.levelPage;
}

// A type index for a new type, or -1 when every index is in use.
int TakeIndex() {
    return PtlTypeSlotsUsed < DebrisTypeCount() ? FirstFreeIndex() : -1;
}

// Puts a finished record into use and makes it the current type. The index must come fresh from
// TakeIndex, since the count of used slots goes up without a check.
void UseIndex(int index, DebrisType *t) {
    // The record was copied whole from another type, so it still points to that type's table;
    // sharing it would let deleting one type release the other's.
    t->envelopeTable = nullptr;
    t->lastUsed = 0.0f;
    DebrisSetTypeSlot(index, t);
    ptl.currentType = index;
    PtlTypeSlotsUsed++;
}

} // namespace

void PtlSetCurrentList(int list) {
    ptl.currentList = list;
}
int PtlCurrentList() {
    return ptl.currentList;
}
int PtlCurrentType() {
    return ptl.currentType;
}
int PtlClipboardType() {
    return ptl.clipboard;
}

// Makes a type in the current list from the template at index 0, named after its index, as in
// New12. It returns -1 when there is no template or no free index.
int PtlAddType() {
    const DebrisType *tmpl = DebrisGetType(0);
    const int index = tmpl ? TakeIndex() : -1;
    DebrisType *t = index > 0 ? DebrisTypeRecord(index) : nullptr;
    if (!t)
        return -1;
    *t = *tmpl;
    std::memset(t->name, 0, sizeof t->name);
    std::snprintf(t->name, sizeof t->name, "New%d", index);
    const int page = ListPage(ptl.currentList);
    t->listKind = uint8_t(ptl.currentList);
    t->page = uint8_t(page);
    if (page >= 0 && page < PTL_PAGES)
        ptl.pageLoaded[page] = PtlListLoaded[page] = 1;
    UseIndex(index, t);
    PtlTypeRecount(t);
    return index;
}

int PtlCopyType() {
    const DebrisType *src = ptl.currentType > 0 ? DebrisGetType(ptl.currentType) : nullptr;
    const int index = src ? TakeIndex() : -1;
    DebrisType *t = index > 0 ? DebrisTypeRecord(index) : nullptr;
    if (!t || t == src)
        return -1;
    *t = *src;
    // The source's name may fill all 16 bytes with no terminator.
    char base[17] = {};
    std::memcpy(base, src->name, 16);
    // Leaves room for three digits and the terminator in 16 bytes: a 14-letter name keeps 12
    // letters, and with index 42 gets 042 after them.
    if (std::strlen(base) >= 13)
        base[12] = 0;
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d", base, index);
    std::memset(t->name, 0, sizeof t->name);
    // Copies at most 15 characters into the cleared field, so the name stays terminated even with
    // a four-digit index.
    std::memcpy(t->name, name, std::min(std::strlen(name), sizeof t->name - 1));
    UseIndex(index, t);
    return index;
}

// Removes a type and moves whatever uses it to another type of the same name if there is one.
// Without one, its emitters are freed and its keys killed. This must be finished before the slot
// is emptied, or keys would refer to a type that is gone.
void PtlDeleteType(int type) {
    DebrisType *t = type > 0 ? DebrisGetType(type) : nullptr;
    if (!t)
        return;
    if (ptl.selected >= 0 && ptl.emitters[ptl.selected].typeIndex == type)
        ptl.selected = -1;
    DebrisKillOrphansOfType(t);
    char name[17] = {};
    std::memcpy(name, t->name, 16);
    const int repl = DebrisFindTypeByNameEx(name, 1, type);
    const int with = repl > 0 && repl != type ? repl : -1;
    bool recount = false;
    for (PtlEmitter &e : ptl.emitters) {
        if (e.key == -1 || e.typeIndex != type)
            continue;
        if (with < 0) {
            FreeSlot(e);
            recount = true;
            continue;
        }
        // An emitter that is not started needs no more than the new index.
        e.typeIndex = with;
        if (!Started(e))
            continue;
        // Passes the emitter's live handle, then reads the key back to see whether it really took
        // the new type.
        DebrisKeyInit(&e.key, with, e.pos[0], e.pos[1], e.pos[2]);
        const DebrisKey *k = DebrisGetKey(e.key);
        if (!k || k->typeIndex != with) { // a disabled replacement: placed until it can start
            KillKey(e);
            e.key = PTL_KEY_UNSTARTED;
        }
    }
    if (recount)
        PtlRecountDuplicates();
    // Keys of the type that no emitter owns (a game's own, a burst's).
    int keys[64];
    for (int round = 0; round < 64; round++) {
        const int n = DebrisFindKeysOfType(type, nullptr, keys, 64, 0, 0);
        for (int k = 0; k < n && k < 64; k++) {
            const DebrisKey *key = DebrisGetKey(keys[k]);
            if (with > 0 && key)
                DebrisKeyInit(&keys[k], with, key->pos.x, key->pos.y, key->pos.z);
            // Fetched again because the restart may have changed the handle or been refused; a key
            // still on the old type is killed.
            key = DebrisGetKey(keys[k]);
            if (key && key->typeIndex == type)
                DebrisKeyKill(&keys[k]);
        }
        if (n < 64)
            break;
    }
    DebrisTypeReleaseEnvelope(t);
    DebrisSetTypeSlot(type, nullptr);
    if (PtlTypeSlotsUsed > 1)
        PtlTypeSlotsUsed--;
    if (ptl.clipboard == type)
        ptl.clipboard = -1;
    PtlSelectNearest(1.0f);
}

void PtlCutType() {
    DebrisType *t = ptl.currentType > 0 ? DebrisGetType(ptl.currentType) : nullptr;
    if (!t)
        return;
    // Cutting changes only the list kind. The type keeps its index and its emitters go on using
    // it.
    t->listKind = PTL_KIND_CLIPBOARD;
    ptl.clipboard = ptl.currentType;
}

// Moves the cut type into the current list and empties the clipboard, so one cut can be pasted
// once.
void PtlPasteType() {
    if (DebrisType *t = ptl.clipboard > 0 ? DebrisGetType(ptl.clipboard) : nullptr)
        t->listKind = uint8_t(ptl.currentList);
    ptl.clipboard = -1;
}

void PtlEmptyClipboard() {
    // Kept in locals because PtlDeleteType clears ptl.clipboard itself.
    const int type = ptl.clipboard, current = ptl.currentType;
    PtlDeleteType(type);
    ptl.clipboard = -1;
    ptl.currentType = current == type ? -1 : current;
}

// ---- Multiple copy ----

void PtlCollectGroup() {
    // This also sets the rotation to 0, so PtlSetGroupRotation has to be called after collecting.
    PtlClearGroup();
    for (int i = 0; i < PTL_MAX_EMITTERS && ptl.groupCount < PTL_GROUP_MAX; i++) {
        const PtlEmitter &e = ptl.emitters[i];
        if (Started(e) && std::fabs(e.pos[0] - ptl.cursor.x) <= ptl.groupBox &&
            std::fabs(e.pos[1] - ptl.cursor.y) <= ptl.groupBox &&
            std::fabs(e.pos[2] - ptl.cursor.z) <= ptl.groupBox)
            ptl.group[ptl.groupCount++] = i;
    }
    // Offsets in the paste are measured from where the cursor is now.
    ptl.groupOrigin = ptl.cursor;
}

int PtlGroupPastePosition(int n, ZoVec *out) {
    if (n < 0 || n >= ptl.groupCount || !out)
        return 0;
    const PtlEmitter &src = ptl.emitters[ptl.group[n]];
    if (src.key == -1)
        return 0;
    // The emitter's offset from the collecting point is turned about Y and added to the cursor.
    // Collected at x 10 with the emitter at x 12, and pasted at x 50 without a turn, it lands at x
    // 52.
    ZoVec p{src.pos[0], src.pos[1], src.pos[2]}, d;
    ZoVecSub(&d, &p, &ptl.groupOrigin);
    // The cast maps a negative angle to the same turn as an unsigned one: -16384 becomes 49152.
    ZoVecRotateY(&d, &d, ZoAngle(uint16_t(ptl.groupRotation)));
    ZoVecAdd(out, &d, &ptl.cursor);
    return 1;
}

void PtlPasteGroup() {
    for (int n = 0; n < ptl.groupCount; n++) {
        ZoVec p;
        // A source slot freed since it was collected is passed over.
        if (!PtlGroupPastePosition(n, &p))
            continue;
        const int slot = PtlCopyEmitter(ptl.group[n], &p);
        if (slot < 0)
            continue;
        PtlEmitter &e = ptl.emitters[slot];
        // The emitter turns with the group, not just its place. PtlCopyEmitter has already started
        // the key with the old angle, so the new one must be sent to the key as well.
        e.emitRotY = int16_t(e.emitRotY + ptl.groupRotation);
        DebrisKeySetOrientAngles(e.key, e.emitRotZ, e.emitRotY, e.emitRotX);
    }
}

void PtlClearGroup() {
    ptl.groupCount = 0;
    ptl.groupRotation = 0;
}

void PtlSetGroupRotation(int16_t angle) {
    ptl.groupRotation = angle;
}
void PtlSetGroupBox(float half) {
    ptl.groupBox = half;
}
int PtlGroupCount() {
    return ptl.groupCount;
}
int PtlGroupSlot(int i) {
    return i >= 0 && i < ptl.groupCount ? ptl.group[i] : -1;
}

// ---- Drawing hooks ----

void PtlDrawCollisionSpheres(const DebrisType *t, int key) {
    const DebrisKey *k = DebrisGetKey(key);
    // The negated test refuses a NaN as well as a life of zero or less, which a / t->life below
    // could not take.
    if (!t || !k || !(t->life > 0.0f))
        return;
    const float now = DebrisClock(0);
    const int n = t->numSpheres < DEBRIS_TRAIL ? t->numSpheres : DEBRIS_TRAIL;
    for (int i = 0; i < n; i++) {
        const DebrisTrailEntry &s = k->trail[i];
        const float a = now - s.time;
        // Entries older than one life, or stamped later than now, have no particle to show.
        if (!(a >= 0.0f && a <= t->life))
            continue;
        // Rebuilds the position from the start, velocity and age. Gravity multiplies the square of
        // the age with no half: at age 0.5, speed 4 and gravity -2 the height is 2 - 0.5 = 1.5
        // above the start.
        const ZoVec c{s.pos[0] + s.vel[0] * a, s.pos[1] + s.vel[1] * a + t->gravity * a * a,
                      s.pos[2] + s.vel[2] * a};
        edDrawSphere(&c, PTL_WIRE_COLOUR, DebrisEnvelopeAt(t->collisionEnvelope, a / t->life));
    }
}

void PtlDrawCollisionTorus(const DebrisType *t, int key) {
    const DebrisKey *k = DebrisGetKey(key);
    if (!t || !k || t->torusLife == 0.0f)
        return;
    // The same age the torus hazard test uses.
    const float now = DebrisClock(0);
    // When onStart lies ahead of the clock the age runs from the start before it: at time 10 with
    // onStart 12 and prevOnStart 9, the age is 1.
    const float age = k->onStart < now ? now - k->onStart : now - k->prevOnStart;
    if (!(age > 0.0f && age < t->torusLife))
        return;
    const float f = age / t->torusLife;
    edDrawTorus(&k->pos, PTL_WIRE_COLOUR, nullptr,
                t->torusMajorRadius * DebrisEnvelopeAt(t->majorRadiusEnvelope, f),
                t->torusMinorRadius * DebrisEnvelopeAt(t->minorRadiusEnvelope1, f),
                t->torusMinorRadius * DebrisEnvelopeAt(t->minorRadiusEnvelope2, f));
}

// ---- Moving, stepping and restarting emitters ----

void PtlSetNewAngles(const PtlAngles *angles) {
    if (angles)
        ptl.newAngles = *angles;
}

// Applies the cursor and new angles to both the live key and the emitter's record. The key shows
// the change now; the record is what a restart or a save uses.
void PtlMoveSelected() {
    if (ptl.selected < 0 || !Started(ptl.emitters[ptl.selected]))
        return;
    PtlEmitter &e = ptl.emitters[ptl.selected];
    const PtlAngles &a = ptl.newAngles;
    DebrisKeySetPosition(e.key, ptl.cursor.x, ptl.cursor.y, ptl.cursor.z);
    DebrisKeySetEmitAngles(e.key, a.rotZ, a.rotY);
    DebrisKeySetOrientAngles(e.key, a.emitRotZ, a.emitRotY, a.emitRotX);
    DebrisKeySetEmitterParams(e.key, a.reflectRot1, a.reflectRot2, e.planeOffset, e.bounceFactor);
    e.pos[0] = ptl.cursor.x;
    e.pos[1] = ptl.cursor.y;
    e.pos[2] = ptl.cursor.z;
    e.rotZ = a.rotZ;
    e.rotY = a.rotY;
    e.emitRotZ = a.emitRotZ;
    e.emitRotY = a.emitRotY;
    e.emitRotX = a.emitRotX;
    e.reflectRot1 = a.reflectRot1;
    e.reflectRot2 = a.reflectRot2;
    PtlRecountDuplicates();
}

namespace {
void Step(int by) {
    // With nothing selected the walk starts so that its first step lands on slot 0 going forward,
    // or on the last slot going back.
    int i = ptl.selected < 0 ? (by > 0 ? PTL_MAX_EMITTERS - 1 : 0) : ptl.selected;
    for (int n = 0; n < PTL_MAX_EMITTERS; n++) {
        // The table size is added first because the remainder of a negative number is negative:
        // from slot 0 a step of -1 gives the last slot.
        i = (i + by + PTL_MAX_EMITTERS) % PTL_MAX_EMITTERS;
        if (Started(ptl.emitters[i])) {
            ptl.selected = i;
            return;
        }
    }
}
} // namespace

void PtlSelectNext() {
    Step(1);
}
void PtlSelectPrevious() {
    Step(-1);
}

void PtlStopEmitter(int slot) {
    if (slot >= 0 && slot < PTL_MAX_EMITTERS && Started(ptl.emitters[slot])) {
        KillKey(ptl.emitters[slot]);
        ptl.emitters[slot].key = PTL_KEY_UNSTARTED;
    }
}

void PtlDeleteAllEmitters() {
    for (PtlEmitter &e : ptl.emitters)
        if (e.key != -1)
            FreeSlot(e);
    ptl.selected = -1;
    PtlRecountDuplicates();
}

// Stops a type's emitters but leaves them placed, so PtlStartTypeKeys can start them again by type
// index.
void PtlStopTypeKeys(int type) {
    for (PtlEmitter &e : ptl.emitters)
        if (Started(e) && e.typeIndex == type) {
            KillKey(e);
            e.key = PTL_KEY_UNSTARTED;
        }
}

void PtlStartTypeKeys(int type) {
    for (PtlEmitter &e : ptl.emitters)
        if (e.key == PTL_KEY_UNSTARTED && e.typeIndex == type)
            StartEmitter(e, false, false);
}

void PtlChangeEmitterType(int slot, int type) {
    if (slot < 0 || slot >= PTL_MAX_EMITTERS || ptl.emitters[slot].key == -1)
        return;
    PtlEmitter &e = ptl.emitters[slot];
    // StartEmitter drops the old handle without killing it, so the key has to go first.
    KillKey(e);
    // An index with no type behind it leaves the emitter placed, without a type and unstarted.
    e.typeIndex = type > 0 && DebrisGetType(type) ? type : -1;
    StartEmitter(e, false, false);
}

void PtlClearAllPages() {
    for (int p = 0; p < PTL_PAGES; p++)
        PtlFreeList(p);
}

void PtlClearAllTypes() {
    // The emitters stay, placed and by name, so no handle outlives its key.
    for (PtlEmitter &e : ptl.emitters)
        if (e.key != -1) {
            KillKey(e);
            e.key = PTL_KEY_UNSTARTED;
            e.typeIndex = -1;
        }
    for (int i = 1; i < DebrisTypeCount(); i++)
        if (DebrisType *t = DebrisGetType(i)) {
            KillKeysOfType(i);
            DebrisKillOrphansOfType(t);
            DebrisTypeReleaseEnvelope(t);
            DebrisSetTypeSlot(i, nullptr);
        }
    // The template at index 0 is left in place and counts as one used slot.
    PtlTypeSlotsUsed = 1;
    ptl.currentType = ptl.clipboard = -1;
}

// Lists started emitters whose keys have sounds, from slot first on, and returns how many it
// found. The caller's arrays need room for max entries, with 3 floats and DEBRIS_SOUNDS ints per
// entry; either may be null. A page of -1 takes emitters from all pages.
int PtlSoundEmitters(int page, int first, int max, float *positions, int *sounds) {
    int n = 0;
    for (int i = first < 0 ? 0 : first; i < PTL_MAX_EMITTERS && n < max; i++) {
        const PtlEmitter &e = ptl.emitters[i];
        const DebrisKey *k = Started(e) ? DebrisGetKey(e.key) : nullptr;
        const DebrisType *t = e.typeIndex > 0 ? DebrisGetType(e.typeIndex) : nullptr;
        if (!k || !t || !k->hasSounds || (page != -1 && e.page != page))
            continue;
        if (positions)
            for (int c = 0; c < 3; c++)
                positions[n * 3 + c] = e.pos[c];
        if (sounds)
            for (int c = 0; c < DEBRIS_SOUNDS; c++)
                sounds[n * DEBRIS_SOUNDS + c] = t->sounds[c].sound;
        n++;
    }
    return n;
}

// ---- The positioner's save action ----

void PtlSaveCurrentList(EduiMenu *menu, EduiItem *, uint32_t) {
    const int list = PtlCurrentList();
    char name[600];
    if (list == PTL_LIST_CHAR) {
        const char *dir = edGetDataPath(0), *ext = edGetDataPath(2);
        std::snprintf(name, sizeof name, "%s\\char.%s", dir && dir[0] ? dir : ".",
                      ext && ext[0] ? ext : "ptl");
    } else {
        edBuildDataFileName(name, sizeof name, list == PTL_LIST_LEVEL, "particle", "ptl");
    }
    // Four more bytes than the name, so the suffix fits even behind the longest name.
    char backup[sizeof name + 4];
    std::snprintf(backup, sizeof backup, "%s.bak", name);
    // The copy is made before the save, which writes to the same name. A failed copy does not stop
    // the save; it only changes the message.
    const int backed = edfileCopy(name, backup);
    const int saved = PtlWriteFile(name, list);
    const char *text = !saved   ? "File Save Error"
                       : backed ? "Saved OK"
                                : "Saved OK - Backup Failed";
    eduiMessageBox(menu, text, saved ? 1 : 0);
}
