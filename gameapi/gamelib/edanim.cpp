// Anim records and sets, their run time and the anim file.
#include "gameapi/gamelib/edanim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gameapi/edtools/edattach.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edanim_local.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "zoapi.h"
#include "gameapi/edtools/edfile_bounded.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zostring.h"

// Keeps the specials' attached particles, sounds, switch rules and bounce in a fixed pool of
// record slots that all the functions here share through this one state object. A record enters
// the pool through edanimAddRecord or edanimReadFile and belongs to a set; edanimUpdate runs it
// only while that set is active. Each update applies the switch rule to the special's animation
// state, then emits particles and triggers sounds, then stores the time for the next comparison.
// Files and new particles carry names, which are turned into run-time types. The slot flags, inUse
// counter and search position have to change together.
AnimState anm;

// Indexed by switch type, so the order is fixed: ten object editor types come first, then the
// three overrides from ANIM_SWITCH_OVERRIDE_NOANIM on. A new type needs its name at the same
// position, or the later names shift.
const char *const AnimSwitchTypeNames[ANIM_SWITCH_TYPES] = {"None",
                                                            "Switch",
                                                            "Switch One Cycle",
                                                            "Switch Continuous",
                                                            "Proximity",
                                                            "Proximity One Cycle",
                                                            "Proximity Continuous",
                                                            "Terrain",
                                                            "Terrain One Cycle",
                                                            "Terrain Continuous",
                                                            "Override NoAnim",
                                                            "Override Play",
                                                            "Override PlayCont"};

namespace {

// Clears everything from particleCount to the end in one go, which relies on special being the
// only field before it. The -1 values follow because zero is a valid special and a platform other
// than -1 counts as present. The set field becomes 0, a real set number, so test that a slot is in
// use before trusting its set.
void FreeSlot(AnimRecord &r) {
    std::memset(&r.particleCount, 0, sizeof r - offsetof(AnimRecord, particleCount));
    r.special = -1;
    r.platform = -1;
}

// Needs special and the three bounce values already stored in the record, since it reads them
// here. A platform of -1 means none was given, and the bounce is then not set.
void GivePlatform(AnimRecord &r, ZoGScn *scene) {
    r.platform = NewTerrainPlatformAddInstance(edSpecialInstanceIndex(scene, r.special));
    if (r.platform != -1)
        NewTerrainPlatformSetBounce(r.platform, r.playerGravity, r.tension, r.damping);
}

ZoVec Sub(const ZoVec &a, const ZoVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

constexpr auto Dist2 = edDist2;

// Callers have to test for null, which means that no record is being edited.
AnimRecord *Editing() {
    return AnimRecordInUse(anm.editor.currentRecord) ? &anm.records[anm.editor.currentRecord]
                                                     : nullptr;
}

// Indexes the pool with currentRecord unchecked, so call it only after Editing() has returned a
// record. The callers put it last in their || chains for that reason.
bool CurrentSpecialPos(ZoVec *out) {
    return AnimSpecialPos(AnimRecordScene(anm.editor.currentRecord),
                          anm.records[anm.editor.currentRecord].special, out);
}

// Moves attachment index (of the edited record's count) to position, kept as
// its offset from the current special; the record, null when nothing moved.
template <int N>
AnimRecord *PlaceAttachment(int index, int32_t AnimRecord::*count, ZoVec (AnimRecord::*offsets)[N],
                            const ZoVec *position) {
    AnimRecord *r = Editing();
    ZoVec at;
    // The order of the tests matters: r is checked before its count is read, and the position is
    // fetched only for a valid record.
    if (!r || index < 0 || index >= r->*count || !CurrentSpecialPos(&at))
        return nullptr;
    (r->*offsets)[index] = Sub(*position, at);
    return r;
}

// Rounds down, so 50.7 gives 50 and -0.5 gives -1. The limits keep the cast defined, as converting
// an out-of-range double to an integer is undefined; up to 9e15 a double still holds every whole
// number exactly.
int64_t Whole(double v) {
    const double f = std::floor(v);
    if (std::isnan(f))
        return 0; // no period
    return f < -9.0e15 ? int64_t(-9e15) : f > 9.0e15 ? int64_t(9e15) : int64_t(f);
}

// Narrows a 64-bit product without wrapping: anything beyond the int32 range ends at its nearest
// limit.
int32_t Saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void SetFlag(ObjtAnimState &s, uint32_t flag, bool on) {
    s.flags = on ? s.flags | flag : s.flags & ~flag;
}

// Adapter for edobjtSwitchRule, which takes a callback with an untyped argument. ApplyRule passes
// the address of its own index parameter, so the pointer is good only during that call.
float Proximity(const void *index) {
    return edanimProximity(*static_cast<const int *>(index));
}

// The switch and proximity types follow the object editor's rules.
void ApplyRule(int index, ObjtAnimState &s) {
    const AnimRecord &r = anm.records[index];
    if (edobjtSwitchRule(r.switchType, r.switchId, r.switchVar, &s, Proximity, &index))
        return;
    // Reached only when the object editor's rule did not take the type. The overrides are applied
    // again on every update, so other changes to these flags last only until the next one.
    switch (r.switchType) {
    case ANIM_SWITCH_OVERRIDE_NOANIM:
        s.time = 1.0f;
        SetFlag(s, OBJT_ANIM_PLAYING, false);
        break;
    case ANIM_SWITCH_OVERRIDE_PLAY:
        // Leaves the loop flag as it was, while the PLAYCONT case below sets both flags.
        SetFlag(s, OBJT_ANIM_PLAYING, true);
        break;
    case ANIM_SWITCH_OVERRIDE_PLAYCONT:
        SetFlag(s, OBJT_ANIM_PLAYING | OBJT_ANIM_LOOP, true);
        break;
    default: // "None" and the terrain types
        break;
    }
}

// The emit matrix: the rest pose's rotation undone, then the drawn matrix.
void EmitMatrix(const ZoHSpecial &h, VuMtx *out) {
    VuMtx base, inv;
    const void *rec = ZoSpecialGetRecord(&h);
    // The record is read as starting with the rest matrix. With no record, identity is used and
    // nothing is undone.
    if (rec)
        std::memcpy(&base, rec, sizeof base);
    else
        ZoMtxIdentity(&base);
    ZoMtxInvRot(&inv, &base);
    const VuMtx *drawn = ZoSpecialGetMatrix(&h);
    ZoMtxMulAffine(out, &inv, drawn ? drawn : &ZoMtxIdentityConst);
}

void Attachments(int index, const ZoHSpecial &h, const ObjtAnimState *s, float ticks, float dt) {
    AnimRecord &r = anm.records[index];
    VuMtx emit;
    EmitMatrix(h, &emit);
    static const ZoVec kZero = {0.0f, 0.0f, 0.0f};
    for (int j = 0; j < r.particleCount; j++) {
        // A type that is no longer valid fails this test and is looked up by name again below. A
        // particle resolved in this pass first emits on the next update.
        if (r.particleType[j] >= 0 && DebrisGetType(r.particleType[j])) {
            // Without an animation state the special counts as not moving, so such particles stay
            // off.
            if (r.particleOnlyMoving[j] && !(s && (s->flags & OBJT_ANIM_PLAYING)))
                continue;
            ZoVec pos;
            VuMtx dir;
            edEmitPlace(&emit, &r.particleOffset[j], r.particleTiltZ[j], r.particleTiltY[j], &pos,
                        &dir);
            DebrisBurst(r.particleType[j], &pos, &kZero, r.particleRate[j], &dir.m[0][0],
                        &ZoMtxIdentityConst.m[0][0], dt);
        } else if (r.particleName[j][0]) {
            r.particleType[j] = DebrisFindType(r.particleName[j]);
            if (r.particleType[j] == -1) {
                edanimRemoveParticle(index, j);
                // Stepping back makes the loop visit this index again, now that the entry has been
                // removed.
                j--;
            }
        }
    }
    for (int j = 0; j < r.soundCount; j++) {
        if (r.soundHandle[j] != -1) {
            bool play;
            if (r.soundRepeating[j]) {
                // Plays when the tick counter crosses a multiple of the period. With period 50,
                // counter 98 and 3 ticks, 98 / 50 is 1 and 101 / 50 is 2, so it plays; from 95
                // both sides give 1 and it does not. Testing p >= 1 first also prevents a division
                // by zero.
                const int64_t p = Whole(r.soundTime[j]); // below one: no period, never plays
                play = p >= 1 && int64_t(anm.tickCounter) / p <
                                     Whole(double(anm.tickCounter) + double(ticks)) / p;
            } else {
                // A one-time sound goes off when the animation passes its time. Running forward
                // with t = 10, a previous time of 9 and a current time of 11 plays it; on the next
                // update the previous time is 11 and it stays quiet.
                const float t = r.soundTime[j], prev = r.previousTime;
                play = s && ((t <= s->time && prev < t) ||
                             ((s->flags & OBJT_ANIM_OSCILLATE) && s->time <= t &&
                              double(t) < std::floor(std::fabs(double(prev)))));
            }
            if (play) {
                ZoVec pos;
                ZoVecMtxTransform(&pos, &r.soundOffset[j], &emit);
                edSoundSetPosition(&pos, r.soundHandle[j]);
            }
        } else if (r.soundName[j][0]) {
            // As with particles, the name is resolved in one update and the sound is first tested
            // for playing in the next.
            r.soundHandle[j] = edSoundStart(r.soundName[j]);
            if (r.soundHandle[j] == -1) {
                edanimRemoveSound(index, j);
                j--;
            }
        }
    }
}

} // namespace

// Falls back to the level scene when the record number or its set is out of range, or the set has
// no scene. It does not check that the record is in use.
ZoGScn *AnimRecordScene(int record) {
    if (record >= 0 && record < ANIM_MAX_RECORDS) {
        const int set = anm.records[record].set;
        if (set >= 0 && set < ANIM_SETS && anm.sets[set].scene)
            return anm.sets[set].scene;
    }
    return edGetLevelScene();
}

// On false, out is left untouched, so callers must not read it.
bool AnimSpecialPos(ZoGScn *scene, int special, ZoVec *out) {
    if (!scene || special < 0 || special >= ZoSpecialGetCount(scene))
        return false;
    ZoHSpecial h;
    ZoSpecialGetByIndex(&h, scene, special);
    const float *p = ZoSpecialGetPos(&h);
    if (!p)
        return false;
    *out = {p[0], p[1], p[2]};
    return true;
}

// Resolves the names at once instead of waiting for an update. Unlike the lookup in Attachments it
// also looks up entries with an empty name, and removes any that are not found.
void AnimResolveParticles(int record) {
    if (!AnimRecordInUse(record))
        return;
    AnimRecord &r = anm.records[record];
    for (int j = 0; j < r.particleCount; j++) {
        if (r.particleType[j] >= 0 && DebrisGetType(r.particleType[j]))
            continue;
        r.particleType[j] = DebrisFindType(r.particleName[j]);
        if (r.particleType[j] == -1) {
            edanimRemoveParticle(record, j);
            j--;
        }
    }
}

void edanimClearAll() {
    for (AnimRecord &r : anm.records)
        FreeSlot(r);
    // The counter must drop to zero along with the slots, because edanimAddRecord refuses new
    // records by the counter before it looks at any slot.
    anm.search = 0;
    anm.inUse = 0;
    for (AnimSet &s : anm.sets)
        s.loaded = s.active = 0;
}

// The in-use test makes a second call for the same index harmless; otherwise inUse would be
// lowered twice.
void edanimFreeRecord(int index) {
    if (!AnimRecordInUse(index))
        return;
    FreeSlot(anm.records[index]);
    anm.inUse--;
}

// edanimReadFile marks its set loaded but not active, so a set read from a file does not run until
// this is called.
void edanimActivateSet(int set) {
    if (set < 0 || set >= ANIM_SETS)
        return;
    AnimSet &s = anm.sets[set];
    if (s.loaded && s.scene && !s.active)
        s.active = 1;
}

void edanimActivateAll() {
    for (int i = 0; i < ANIM_SETS; i++)
        edanimActivateSet(i);
}

// The records and the loaded flag stay, so edanimActivateSet can resume the set later.
void edanimDeactivateSet(int set) {
    if (set >= 0 && set < ANIM_SETS)
        anm.sets[set].active = 0;
}

// Works on active sets only; a set that is loaded but inactive is left as it is.
void edanimRemoveSet(int set) {
    if (set < 0 || set >= ANIM_SETS || !anm.sets[set].active)
        return;
    anm.sets[set].active = 0;
    for (int i = 0; i < ANIM_MAX_RECORDS; i++)
        if (AnimRecordInUse(i) && anm.records[i].set == set)
            edanimFreeRecord(i);
    // With loaded cleared, edanimReadFile can pick this set again.
    anm.sets[set].loaded = 0;
    anm.sets[set].scene = nullptr;
}

int edanimAddRecord(int special) {
    if (anm.inUse >= ANIM_MAX_RECORDS)
        return -1;
    int i = std::clamp(anm.search, 0, ANIM_MAX_RECORDS - 1);
    // Probes onward from the last position and wraps, so slot 63 is followed by slot 0. The n
    // limit ends the loop after one full round, which is why the slot is tested once more below.
    for (int n = 0; n < ANIM_MAX_RECORDS && AnimRecordInUse(i); n++)
        i = (i + 1) % ANIM_MAX_RECORDS;
    if (AnimRecordInUse(i))
        return -1;
    anm.search = (i + 1) % ANIM_MAX_RECORDS;
    AnimRecord &r = anm.records[i];
    const int set = std::clamp(anm.editor.newSet, 0, ANIM_SETS - 1);
    AnimSet &s = anm.sets[set];
    if (!s.scene)
        s.scene = edGetLevelScene();
    s.loaded = s.active = 1;
    // Storing the special is what marks the slot as taken. It must be an index into the scene of
    // the editor's newSet, since that scene is used to look it up.
    r.special = special;
    r.particleCount = r.soundCount = 0;
    r.playerGravity = r.tension = r.damping = 0.0f;
    r.set = int8_t(set);
    // Comes after special and the bounce values, which GivePlatform reads.
    GivePlatform(r, s.scene);
    anm.inUse++;
    return i;
}

void edanimAddParticle(const ZoVec *position) {
    AnimRecord *r = Editing();
    const int type = anm.editor.selectedParticleType;
    // Only types above 0 can be added here, although a stored type of 0 is accepted elsewhere.
    const DebrisType *t = type > 0 ? DebrisGetType(type) : nullptr;
    ZoVec at;
    if (!r || r->particleCount >= ANIM_MAX_PARTICLES || !t || !CurrentSpecialPos(&at))
        return;
    // The count goes up only after every check has passed, so a refused call leaves the record
    // unchanged.
    const int j = r->particleCount++;
    r->particleOffset[j] = Sub(*position, at);
    r->particleTiltZ[j] = int16_t(anm.editor.tiltZ);
    r->particleTiltY[j] = int16_t(anm.editor.tiltY);
    r->particleType[j] = type;
    // The name is kept beside the type because the file stores only the name; the type is looked
    // up again after loading.
    ZoStrNCpy(r->particleName[j], t->name, ANIM_NAME_SIZE);
    r->particleRate[j] = 60;
    r->particleOnlyMoving[j] = 0;
}

void edanimAddSound(const ZoVec *position) {
    AnimRecord *r = Editing();
    const int type = anm.editor.selectedSoundType;
    ZoVec at;
    if (!r || r->soundCount >= ANIM_MAX_SOUNDS || type < 0 || type >= edSoundTypeCount() ||
        !CurrentSpecialPos(&at))
        return;
    const int j = r->soundCount++;
    r->soundOffset[j] = Sub(*position, at);
    // The selected type serves directly as the handle, so this sound needs no lookup by name in
    // Attachments.
    r->soundHandle[j] = type;
    r->soundRepeating[j] = 1;
    ZoStrNCpy(r->soundName[j], edSoundTypeName(type), ANIM_NAME_SIZE);
    // Being a repeating sound, this is a period in ticks: 50 ticks are one second at 50 ticks per
    // second, or about 0.83 seconds at 60.
    r->soundTime[j] = 50.0f;
}

void edanimRemoveParticle(int record, int index) {
    if (AnimRecord *r = AnimRecordInUse(record) ? &anm.records[record] : nullptr)
        edattachRemoveParticle(r, index, r->particleTiltZ, r->particleTiltY);
}

void edanimRemoveSound(int record, int index) {
    if (AnimRecord *r = AnimRecordInUse(record) ? &anm.records[record] : nullptr)
        edattachRemoveSound(r, index);
}

void edanimPlaceParticle(int index, const ZoVec *position) {
    if (AnimRecord *r = PlaceAttachment(index, &AnimRecord::particleCount,
                                        &AnimRecord::particleOffset, position)) {
        // Moving a particle also gives it the editor's current tilt, replacing its own.
        r->particleTiltZ[index] = int16_t(anm.editor.tiltZ);
        r->particleTiltY[index] = int16_t(anm.editor.tiltY);
    }
}

void edanimPlaceSound(int index, const ZoVec *position) {
    PlaceAttachment(index, &AnimRecord::soundCount, &AnimRecord::soundOffset, position);
}

// The limit is compared with squared distances, so 4 means within 2 units; a negative limit means
// no limit.
void edanimSelectNearestSpecial(float limit) {
    AnimEditorState &e = anm.editor;
    ZoGScn *scene = edGetLevelScene();
    ZoVec at;
    // A selected special exactly at the cursor is kept, so others at the same place do not take
    // over the selection.
    if (AnimSpecialPos(scene, e.currentSpecial, &at) && Dist2(at, e.cursor) == 0.0f)
        return;
    int best = -1;
    float bestD = 0.0f;
    const int n = scene ? ZoSpecialGetCount(scene) : 0;
    for (int i = 0; i < n; i++) {
        if (!AnimSpecialPos(scene, i, &at))
            continue;
        const float d = Dist2(at, e.cursor);
        // The strict comparison lets the lowest index win when distances are equal.
        if ((limit < 0.0f || d < limit) && (best < 0 || d < bestD))
            best = i, bestD = d;
    }
    if (best == e.currentSpecial)
        return;
    e.currentSpecial = best;
    e.currentRecord = -1;
    // Takes the first record in slot order that uses the special. With nothing selected the loop
    // does not run and currentRecord stays -1.
    for (int i = 0; i < ANIM_MAX_RECORDS && best >= 0; i++)
        if (AnimRecordInUse(i) && anm.records[i].special == best) {
            e.currentRecord = i;
            break;
        }
}

namespace {
// The nearest attachment of the current record: offsets of count entries.
void SelectNearest(const ZoVec *offsets, int count, int *current, float limit) {
    ZoVec at;
    if (!Editing() || !CurrentSpecialPos(&at)) {
        *current = -1;
        return;
    }
    const ZoVec &c = anm.editor.cursor;
    // Turns a stored offset back into a position, the reverse of what Sub did when it was placed.
    auto pos = [&](int j) {
        return ZoVec{at.x + offsets[j].x, at.y + offsets[j].y, at.z + offsets[j].z};
    };
    *current = edNearestPoint(c, count, *current, limit, pos);
}
} // namespace

void edanimSelectNearestParticle(float limit) {
    AnimRecord *r = Editing();
    // A null offset pointer is never read: it goes with Editing() being null, and SelectNearest
    // returns early in that case.
    SelectNearest(r ? r->particleOffset : nullptr, r ? r->particleCount : 0,
                  &anm.editor.currentParticle, limit);
}

void edanimSelectNearestSound(float limit) {
    AnimRecord *r = Editing();
    SelectNearest(r ? r->soundOffset : nullptr, r ? r->soundCount : 0, &anm.editor.currentSound,
                  limit);
}

int edanimFindSpecialByName(const char *name, ZoGScn *scene) {
    return edFindSpecialByName(name, scene);
}

// A true distance, unlike the squared ones used for selection. Zero is also the result when there
// is no reference point, the record is free or its position is unknown.
float edanimProximity(int record) {
    const ZoVec *ref = edmanGetRefPoint();
    ZoVec at;
    if (!ref || !AnimRecordInUse(record) ||
        !AnimSpecialPos(AnimRecordScene(record), anm.records[record].special, &at))
        return 0.0f;
    return std::sqrt(Dist2(at, *ref));
}

// Keeps the pointer itself, so the counter must outlive its use here. Null is ignored and the
// earlier pointer stays.
void edanimSetCaptureCounter(int *counter) {
    if (counter)
        anm.captureCounter = counter;
}

void edanimUpdate(float ticks) {
    // Converts ticks to seconds: 2 ticks are 0.04 seconds in mode 3 and about 0.033 in the others.
    const float dt = ticks * (ZoVideoGetMode() == 3 ? 1.0f / 50.0f : 1.0f / 60.0f);
    const AnimEditorState &e = anm.editor;
    for (int i = 0; i < ANIM_MAX_RECORDS; i++) {
        if (!AnimRecordInUse(i))
            continue;
        AnimRecord &r = anm.records[i];
        if (r.set < 0 || r.set >= ANIM_SETS || !anm.sets[r.set].active)
            continue;
        ZoGScn *scene = anm.sets[r.set].scene;
        if (!scene || r.special >= ZoSpecialGetCount(scene))
            continue;
        ZoHSpecial h;
        ZoSpecialGetByIndex(&h, scene, r.special);
        ObjtAnimState *s = reinterpret_cast<ObjtAnimState *>(ZoSpecialGetMatrixPtr(&h));
        if (s)
            ApplyRule(i, *s);
        // Comes after ApplyRule so that the switch rule cannot override the fixed time of the
        // record being edited.
        if (s && i == e.currentRecord && (e.particleMode || e.soundMode))
            s->time = 1.0f;
        if (ZoSpecialGetVisible(&h))
            Attachments(i, h, s, ticks, dt);
        // Stored last, since Attachments needs the value from the update before. It is stored for
        // hidden specials too, so a one-time sound passed while hidden is not played late when the
        // special shows again.
        if (s)
            r.previousTime = (s->flags & OBJT_ANIM_OSCILLATE) ? -s->time : s->time;
    }
    // Advanced after the loop so that all records compare against the same counter. Negative ticks
    // count as zero and cannot turn it back.
    anm.tickCounter += uint32_t(Whole(ticks > 0.0f ? ticks : 0.0f));
}

// ---- The file ------------------------------------------------------------

namespace {

using Reader = EdfileBounded;

// Brings all file versions to a rate per second. Before version 5 a positive number is multiplied
// by 60 and a negative one divides 60: 2 gives 120, -4 gives 15 and -7 gives 8. The 64-bit value
// keeps 60 * r and -r from overflowing.
int32_t Rate(Reader &in, int version) {
    if (version >= 6)
        return in.Int();
    if (version == 5) {
        const float f = in.Float();
        // The range test comes before the cast, which is undefined for values that do not fit; NaN
        // fails both comparisons and gives 0.
        return f > -2147483520.0f && f < 2147483520.0f ? int32_t(f) : 0;
    }
    const int64_t r = in.Int();
    return r > 0 ? Saturate(60 * r) : r == 0 ? 0 : int32_t(60 / -r);
}

// Fields after the name; false when the file ends inside them.
bool ReadFields(Reader &in, int version, AnimRecord &r) {
    // Both counts stand ahead of the switch fields and the lists. Version 1 has no sound count, so
    // it gets no sounds.
    const int32_t p = in.Int();
    const int32_t s = version >= 2 ? in.Int() : 0;
    r.switchType = in.Int();
    r.switchId = in.Int();
    r.switchVar = in.Float();
    r.switchDelay = in.Float();
    if (r.switchId < -1 || r.switchId >= OBJT_SWITCH_COUNT)
        r.switchId = -1; // no switch of the table
    const int np = std::clamp<int32_t>(p, 0, ANIM_MAX_PARTICLES);
    for (int j = 0; j < np; j++) {
        in.Bytes(r.particleName[j], ANIM_NAME_SIZE);
        // The names are raw bytes that may fill the whole field, so the last one is forced to be
        // the terminator.
        r.particleName[j][ANIM_NAME_SIZE - 1] = 0;
        r.particleType[j] = -1;
        r.particleRate[j] = Rate(in, version);
        r.particleOnlyMoving[j] = in.Int();
        r.particleOffset[j] = in.Vec();
        r.particleTiltZ[j] = version >= 3 ? in.Short() : int16_t(0);
        r.particleTiltY[j] = version >= 3 ? in.Short() : int16_t(0);
    }
    r.particleCount = np;
    // Entries beyond the array are skipped to keep the following fields aligned. One takes 16 + 4
    // + 4 + 12 = 36 bytes, plus 4 for the tilts from version 3 on, so 10 particles in a version 6
    // file skip 2 * 40 bytes.
    if (p > ANIM_MAX_PARTICLES && !in.Skip(int64_t(p) - ANIM_MAX_PARTICLES, version >= 3 ? 40 : 36))
        return false;
    const int ns = std::clamp<int32_t>(s, 0, ANIM_MAX_SOUNDS);
    for (int j = 0; j < ns; j++) {
        in.Bytes(r.soundName[j], ANIM_NAME_SIZE);
        r.soundName[j][ANIM_NAME_SIZE - 1] = 0;
        r.soundHandle[j] = -1;
        r.soundRepeating[j] = in.Int();
        r.soundTime[j] = in.Float();
        r.soundOffset[j] = in.Vec();
    }
    r.soundCount = ns;
    if (s > ANIM_MAX_SOUNDS && !in.Skip(int64_t(s) - ANIM_MAX_SOUNDS, 36))
        return false;
    // Files before version 4 have no bounce values and get zeros.
    r.playerGravity = r.tension = r.damping = 0.0f;
    if (version >= 4) {
        r.playerGravity = in.Float();
        r.tension = in.Float();
        r.damping = in.Float();
    }
    return !in.truncated;
}

} // namespace

int edanimReadFile(const char *name, ZoGScn *scene) {
    int set = -1;
    for (int i = 0; i < ANIM_SETS && set < 0; i++)
        if (!anm.sets[i].loaded)
            set = i;
    if (set < 0 || !name)
        return -1;
    // The reader starts with the file size as its budget, which lets it notice a file that ends
    // early.
    Reader in{ZoFileSize(name), false};
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (in.left <= 0 || !edfileOpen(name, 0))
        return -1;
    const int32_t version = in.Int();
    if (version > ANIM_FILE_VERSION || version < 1 || in.truncated) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("Anim file %s: version %d not readable", name,
                                             version);
        edfileClose();
        return -1;
    }
    // Limited to the free slots: with 60 records in use at most 4 are read, and the rest of the
    // file is ignored.
    const int32_t count = std::clamp<int32_t>(in.Int(), 0, ANIM_MAX_RECORDS - anm.inUse);
    // A file cut short is refused whole rather than loaded in part: it is
    // read through once into a scratch record first.
    {
        // A copy, so that the checking pass uses up its own byte budget and leaves that of in for
        // the real pass. The file position is shared by both, hence the rewind afterwards.
        Reader check = in;
        bool whole = true;
        for (int k = 0; k < count && whole; k++) {
            AnimRecord scratch{};
            char special[ANIM_FILE_SPECIAL_NAME + 1] = {};
            check.Bytes(special, ANIM_FILE_SPECIAL_NAME);
            whole = ReadFields(check, version, scratch);
        }
        if (!whole || !edfileRewind()) {
            edfileClose();
            ZoDebugMsgProlog(__FILE__, __LINE__)("%s is damaged", name);
            return -1;
        }
        // Read directly and not through in, whose budget was already charged for these two
        // numbers.
        edfileReadInt(); // past the version and the count again
        edfileReadInt();
    }
    int at = 0;
    for (int k = 0; k < count; k++) {
        while (at < ANIM_MAX_RECORDS && AnimRecordInUse(at))
            at++;
        if (at >= ANIM_MAX_RECORDS)
            break;
        AnimRecord &r = anm.records[at];
        char special[ANIM_FILE_SPECIAL_NAME + 1] = {};
        in.Bytes(special, ANIM_FILE_SPECIAL_NAME);
        const int found = edanimFindSpecialByName(special, scene);
        // The fields are read even when the special was not found, as the next record starts right
        // after them.
        const bool whole = ReadFields(in, version, r);
        // Just below 1, so a one-time sound set at time 1 plays on the first update when the
        // animation is at 1: 0.99 < 1 and 1 <= 1.
        r.previousTime = 0.99f;
        r.set = int8_t(set);
        if (!whole || found < 0) {
            // Not placed: the record stays free and is not counted.
            if (!whole)
                ZoDebugMsgProlog(__FILE__, __LINE__)("Anim file %s ends inside record %d", name, k);
            // ReadFields has already written into the slot, so it is wiped; at stays put and the
            // next record reuses it.
            FreeSlot(r);
            if (!whole)
                break;
            continue;
        }
        r.special = found;
        GivePlatform(r, scene);
        anm.inUse++;
    }
    edfileClose();
    anm.sets[set].loaded = 1;
    anm.sets[set].scene = scene;
    // Only a starting point for edanimAddRecord, which probes on from there; a full count of 64
    // gives 0.
    anm.search = count % ANIM_MAX_RECORDS;
    AnimEditorState &e = anm.editor;
    e.currentRecord = e.currentSpecial = e.currentParticle = -1;
    // Records added in the editor from now on join the set just read.
    e.newSet = set;
    edanimSelectNearestSpecial(1.0f);
    return set;
}

// Writes the records of all sets into one file without their set numbers, so reading it back puts
// them all into a single set. The field order must match what ReadFields expects for the current
// version.
int edanimWriteFile(const char *name) {
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!name || !edfileOpen(name, 1))
        return 0;
    int count = 0;
    // Counted from the slots because the number has to stand ahead of the records.
    for (int i = 0; i < ANIM_MAX_RECORDS; i++)
        count += AnimRecordInUse(i) ? 1 : 0;
    edfileWriteInt(ANIM_FILE_VERSION);
    edfileWriteInt(count);
    ZoGScn *scene = edGetLevelScene();
    for (int i = 0; i < ANIM_MAX_RECORDS; i++) {
        if (!AnimRecordInUse(i))
            continue;
        const AnimRecord &r = anm.records[i];
        // Zero-filled, so the bytes after a short name are defined, and a special not found in the
        // level scene is written with an empty name.
        char special[ANIM_FILE_SPECIAL_NAME] = {};
        if (scene && r.special < ZoSpecialGetCount(scene)) {
            ZoHSpecial h;
            ZoSpecialGetByIndex(&h, scene, r.special);
            ZoStrNCpy(special, ZoSpecialGetName(&h), ANIM_FILE_SPECIAL_NAME);
        }
        // The field holds 20 bytes with its terminator, so at most 19 characters of a name are
        // kept.
        special[ANIM_FILE_SPECIAL_NAME - 1] = 0;
        edfileWrite(special, ANIM_FILE_SPECIAL_NAME);
        edfileWriteInt(r.particleCount);
        edfileWriteInt(r.soundCount);
        edattachWriteSwitch(r.switchType, r.switchId, r.switchVar, r.switchDelay);
        for (int j = 0; j < r.particleCount; j++)
            edattachWriteParticle(r.particleName[j], ANIM_NAME_SIZE, r.particleRate[j],
                                  r.particleOnlyMoving[j], &r.particleOffset[j].x,
                                  r.particleTiltZ[j], r.particleTiltY[j]);
        for (int j = 0; j < r.soundCount; j++)
            edattachWriteSound(r.soundName[j], ANIM_NAME_SIZE, r.soundRepeating[j], r.soundTime[j],
                               &r.soundOffset[j].x);
        edattachWriteBounce(r.playerGravity, r.tension, r.damping);
    }
    return edfileClose();
}

// ---- Access --------------------------------------------------------------

AnimRecord *edanimRecord(int index) {
    // Free slots are returned too; null means only that the index is out of range.
    return index >= 0 && index < ANIM_MAX_RECORDS ? &anm.records[index] : nullptr;
}
AnimSet *edanimSet(int set) {
    return set >= 0 && set < ANIM_SETS ? &anm.sets[set] : nullptr;
}
int edanimInUse() {
    return anm.inUse;
}
int edanimSearchPosition() {
    return anm.search;
}
AnimEditorState *edanimEditorState() {
    // Points to the live state, so changes made through it take effect at once.
    return &anm.editor;
}
