// The scenery objects' records: slots, waypoints, attached particles and
// sounds, and the path animation built from the waypoints.
#include "gameapi/gamelib/edobjt.h"

#include <cstring>

#include "gameapi/edtools/edattach.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt_local.h"
#include "zoanim.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zostring.h"

// Keeps the scenery objects in parallel arrays of one shared state: a slot number picks the
// record, instance, animation state and animation data of the same object. Edits change the record
// first, and those that touch waypoints then call edobjtBuildPath, which derives the instance
// matrix, terrain platform settings and animation curves from it. The waypoint, particle and sound
// calls without a slot parameter work on the editor's current object and do nothing if that slot
// is not in use. A scene has to be set before edobjtCreate can succeed, since a record names its
// special by index into that scene.
ObjtState objt;

namespace {

// Both marks are set together, because the record and the instance each carry their own free sign.
// Nothing is released here; edobjtDelete does that first.
void MarkFree(int slot) {
    objt.records[slot].special = -1;
    objt.instances[slot].objectIndex = -1;
}

// The record the editor is working on, or null when the current slot is not in use; callers must
// test it before any access.
ObjtRecord *Editing() {
    const int c = objt.editor.current;
    return ObjtSlotInUse(c) ? &objt.records[c] : nullptr;
}

ZoVec Sub(const ZoVec &a, const ZoVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The channel value of waypoint i: translation X, Y, Z, then rotation X, Y, Z.
float Channel(const ObjtRecord &r, int channel, int i) {
    const ZoVec &v = channel < 3 ? r.waypointPos[i] : r.waypointRot[i];
    const int axis = channel % 3;
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Builds an empty one-block, one-node animation that edobjtBuildPath fills in. The pools stay null
// because curves are created one by one and destroyed the same way in DropCurve.
ZoAnimData *MakeData() {
    ZoAnimData *a = ZoAnimDataCreate(1);
    a->name = nullptr;
    a->frames = 1.0f;
    ZoAnimBlock *b = ZoAnimBlockCreate(1);
    b->curveCount = 0;
    b->keyPool = nullptr;
    b->curvePool = nullptr;
    ZoAnimNode *n = ZoAnimNodeCreate(OBJT_CHANNELS);
    n->flags = ZOANIM_ROT;
    for (int c = 0; c < OBJT_CHANNELS; c++) {
        // Translation and rotation rest at 0 and scale at 1. edobjtBuildPath rewrites only
        // channels 0 to 5, so the scale of 1 set here stays.
        n->constants[c] = c < 6 ? 0.0f : 1.0f;
        n->curves[c] = nullptr;
    }
    b->nodes[0] = n;
    a->blocks[0] = b;
    return a;
}

ZoAnimNode *Node(ZoAnimData *a) {
    return a->blocks[0]->nodes[0];
}

// The pointer is nulled after the destroy, since edobjtBuildPath creates a new curve only where it
// finds null.
void DropCurve(ZoAnimNode *n, int c) {
    if (n->curves[c]) {
        ZoAnimCurveDestroy(n->curves[c]);
        n->curves[c] = nullptr;
    }
}

} // namespace

void ObjtFreeSlot(int slot) {
    MarkFree(slot);
}

void edobjtReset() {
    objt.scene = nullptr;
    objt.nextFree = 0;
    objt.ticks = 0.0f;
    std::memset(objt.records, 0, sizeof objt.records);
    std::memset(objt.instances, 0, sizeof objt.instances);
    std::memset(objt.anims, 0, sizeof objt.anims);
    // Runs after the memsets because zero is not the free or "none" value of these fields:
    // special, objectIndex and platform need -1.
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++) {
        objt.data[i] = nullptr; // the heap they came from is reset with the engine
        objt.records[i].platform = -1;
        MarkFree(i);
    }
    // A fresh value rather than a memset, so the selections and highlights get their -1 defaults.
    objt.editor = ObjtEditorState{};
    objt.options = objt.open = objt.pendingClose = nullptr; // their heap is reset with the engine
    objt.closeAll = false;
    objt.materials[0] = objt.materials[1] = nullptr;
    edpickUnlink(&objt.descriptor);
}

void edobjtSetScene(ZoGScn *scene) {
    objt.scene = scene;
}

ZoGScn *edobjtGetScene() {
    return objt.scene;
}

void edobjtSetDataPath(const char *path, int kind) {
    edSetObjectFile(path, kind);
}

// Only the in-use marks go. The animation data stays in objt.data, where edobjtBuildPath takes it
// up again when the slot is reused; edobjtDeleteAll is the call that destroys it.
void edobjtClearAll() {
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++)
        MarkFree(i);
    objt.nextFree = 0;
}

void edobjtDeleteAll() {
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++)
        edobjtDelete(i);
}

int edobjtFindSpecial(const char *name) {
    return edFindSpecialByName(name, objt.scene);
}

int edobjtSpecialInstance(int special) {
    return edSpecialInstanceIndex(objt.scene, special);
}

// Goes from special to scene instance to that instance's object index; -1 when the special has no
// instance.
int edobjtSpecialObjectIndex(int special) {
    const int i = edobjtSpecialInstance(special);
    return i < 0 ? -1 : objt.scene->instances[i].objectIndex;
}

// Takes the first free slot at or after nextFree, wrapping round, and makes a one-waypoint object
// there. Returns the slot, or -1 without a scene, for a special outside it, or when the slots are
// full.
int edobjtCreate(const ZoVec *position, int special) {
    if (!objt.scene || special < 0 || special >= objt.scene->specialCount)
        return -1;
    int slot = objt.nextFree % OBJT_MAX_OBJECTS;
    // The remainder of a negative number is negative in C++, so a nextFree below zero would
    // otherwise index before the array.
    if (slot < 0)
        slot = 0;
    const int start = slot;
    while (ObjtSlotInUse(slot)) {
        slot = (slot + 1) % OBJT_MAX_OBJECTS;
        // Back at the starting slot means that each one was tried and is in use.
        if (slot == start)
            return -1;
    }
    ObjtRecord &r = objt.records[slot];
    r.special = special;
    r.waypointCount = 1;
    r.totalTime = 1;
    r.particleCount = r.soundCount = 0;
    r.animSpeed = 0.01f;
    r.oscillate = 1;
    r.loop = 1;
    r.endPause = 0.0f;
    r.waypointTime[0] = 0;
    r.startOffset = 0;
    r.platform = -1;
    r.switchType = OBJT_SWITCH_NONE;
    r.switchId = -1;
    r.switchVar = 0.0f;
    r.playerGravity = r.tension = r.damping = 0.0f;
    objt.instances[slot].objectIndex = int16_t(edobjtSpecialObjectIndex(special));
    r.waypointPos[0] = *position;
    edobjtBuildPath(slot);
    // May become 64 after the last slot; the remainder at the next creation turns that into 0.
    objt.nextFree = slot + 1;
    return slot;
}

// Copies the source record into a new slot and shifts its waypoints so that the first lands on the
// position. With waypoints at x 1 and 4 and a position at x 10, the shift is 9 and the copy runs
// from 10 to 13. Particle and sound offsets are relative to waypoint 0, so they are copied
// unchanged.
int edobjtDuplicate(const ZoVec *position, int source) {
    if (!ObjtSlotInUse(source))
        return -1;
    const int slot = edobjtCreate(position, objt.records[source].special);
    if (slot < 0)
        return -1;
    ObjtRecord &r = objt.records[slot];
    r = objt.records[source];
    r.platform = -1;
    // Taken before the loop, which overwrites waypoint 0.
    const ZoVec d = Sub(*position, r.waypointPos[0]);
    for (int i = 0; i < r.waypointCount && i < OBJT_MAX_WAYPOINTS; i++)
        r.waypointPos[i] = {r.waypointPos[i].x + d.x, r.waypointPos[i].y + d.y,
                            r.waypointPos[i].z + d.z};
    edobjtBuildPath(slot);
    return slot;
}

// Releases what the slot owns while it still counts as in use, then marks it free. A slot not in
// use is left alone, so deleting twice does no harm.
void edobjtDelete(int slot) {
    if (!ObjtSlotInUse(slot))
        return;
    if (objt.data[slot]) {
        ZoAnimDataDestroy(objt.data[slot]);
        objt.data[slot] = nullptr;
    }
    objt.instances[slot].anim = nullptr;
    if (objt.records[slot].platform != -1) {
        NewTerrainPlatformRemove(objt.records[slot].platform);
        objt.records[slot].platform = -1;
    }
    MarkFree(slot);
}

// Appends to the current object's path; ignored when all waypoint places are taken.
void edobjtAddWaypoint(const ZoVec *position) {
    ObjtRecord *r = Editing();
    if (!r || r->waypointCount >= OBJT_MAX_WAYPOINTS)
        return;
    const int n = r->waypointCount;
    r->waypointPos[n] = *position;
    r->waypointSpeed[n] = 0.0f;
    r->waypointRot[n] = {0.0f, 0.0f, 0.0f};
    r->waypointTime[n] = 0;
    // A waypoint's time is the length of the leg that follows it, so the former last one now needs
    // a time, while the new last one has 0.
    r->waypointTime[n - 1] = 2;
    // An inner waypoint gets a speed that gives its curve keys a slope; the first one keeps the
    // speed it has.
    if (n - 1 != 0)
        r->waypointSpeed[n - 1] = 0.25f;
    r->waypointCount = n + 1;
    r->totalTime += 2;
    edobjtBuildPath(objt.editor.current);
}

// Closes the gap by moving later waypoints down; the last remaining waypoint cannot be removed.
// Removing index 0 makes the next waypoint the origin from which particle and sound offsets are
// measured.
void edobjtRemoveWaypoint(int index) {
    ObjtRecord *r = Editing();
    if (!r || r->waypointCount <= 1 || index < 0 || index >= r->waypointCount)
        return;
    r->totalTime -= r->waypointTime[index];
    for (int i = index; i + 1 < r->waypointCount; i++) {
        r->waypointPos[i] = r->waypointPos[i + 1];
        r->waypointSpeed[i] = r->waypointSpeed[i + 1];
        r->waypointRot[i] = r->waypointRot[i + 1];
        r->waypointTime[i] = r->waypointTime[i + 1];
    }
    r->waypointCount--;
    r->waypointTime[r->waypointCount - 1] = 0;
    edobjtBuildPath(objt.editor.current);
    // Later indices have moved down by one, so an old highlight could point at another waypoint.
    objt.editor.highlightWaypoint = -1;
}

// Attaches the selected particle type at a world position, stored relative to waypoint 0 so that
// it follows the object when moved. Type 0 is refused here, whereas edobjtAddSound accepts sound
// type 0.
void edobjtAddParticle(const ZoVec *position) {
    ObjtRecord *r = Editing();
    const int type = objt.editor.selectedParticleType;
    if (!r || r->particleCount >= OBJT_MAX_PARTICLES || type <= 0)
        return;
    const int j = r->particleCount;
    r->particleOffset[j] = Sub(*position, r->waypointPos[0]);
    r->particleAngleX[j] = int16_t(objt.editor.angleX);
    r->particleAngleY[j] = int16_t(objt.editor.angleY);
    r->particleType[j] = type;
    const DebrisType *t = DebrisGetType(type);
    ZoStrNCpy(r->particleName[j], t ? t->name : "", OBJT_NAME_SIZE);
    r->particleRate[j] = 1;
    r->particleOnlyMoving[j] = 0;
    r->particleCount = j + 1;
}

void edobjtRemoveParticle(int slot, int index) {
    if (ObjtRecord *r = ObjtSlotInUse(slot) ? &objt.records[slot] : nullptr)
        edattachRemoveParticle(r, index, r->particleAngleX, r->particleAngleY);
}

void edobjtAddSound(const ZoVec *position) {
    ObjtRecord *r = Editing();
    const int type = objt.editor.selectedSoundType;
    if (!r || r->soundCount >= OBJT_MAX_SOUNDS || type < 0 || type >= edSoundTypeCount())
        return;
    const int j = r->soundCount;
    r->soundOffset[j] = Sub(*position, r->waypointPos[0]);
    r->soundHandle[j] = type;
    r->soundRepeating[j] = 1;
    ZoStrNCpy(r->soundName[j], edSoundTypeName(type), OBJT_NAME_SIZE); // none: empty
    r->soundTime[j] = 50.0f;
    r->soundCount = j + 1;
}

void edobjtRemoveSound(int slot, int index) {
    if (ObjtRecord *r = ObjtSlotInUse(slot) ? &objt.records[slot] : nullptr)
        edattachRemoveSound(r, index);
}

// Moves one waypoint and leaves the others in place. For index 0 the attached particles and sounds
// go with it, as their offsets start there.
void edobjtSetWaypoint(int index, const ZoVec *position) {
    ObjtRecord *r = Editing();
    if (!r || index < 0 || index >= r->waypointCount)
        return;
    r->waypointPos[index] = *position;
    edobjtBuildPath(objt.editor.current);
}

// Shifts the whole path by one vector, so its shape and the attached offsets are kept.
void edobjtMoveTo(int slot, const ZoVec *position) {
    if (!ObjtSlotInUse(slot))
        return;
    ObjtRecord &r = objt.records[slot];
    const ZoVec d = Sub(*position, r.waypointPos[0]);
    for (int i = 0; i < r.waypointCount; i++)
        r.waypointPos[i] = {r.waypointPos[i].x + d.x, r.waypointPos[i].y + d.y,
                            r.waypointPos[i].z + d.z};
    edobjtBuildPath(slot);
}

void edobjtSetParticlePos(int index, const ZoVec *position) {
    ObjtRecord *r = Editing();
    if (!r || index < 0 || index >= r->particleCount)
        return;
    r->particleOffset[index] = Sub(*position, r->waypointPos[0]);
    r->particleAngleX[index] = int16_t(objt.editor.angleX);
    r->particleAngleY[index] = int16_t(objt.editor.angleY);
}

void edobjtSetSoundPos(int index, const ZoVec *position) {
    ObjtRecord *r = Editing();
    if (!r || index < 0 || index >= r->soundCount)
        return;
    r->soundOffset[index] = Sub(*position, r->waypointPos[0]);
}

// Measures from the translation row of the instance matrix, not from the record. A result of 0
// also stands for a missing reference point or a slot out of range.
float edobjtDistanceToRef(int slot) {
    const ZoVec *ref = edmanGetRefPoint();
    if (!ref || slot < 0 || slot >= OBJT_MAX_OBJECTS)
        return 0.0f;
    const VuMtx &m = objt.instances[slot].matrix;
    const ZoVec p = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return ZoVecDist(&p, ref, nullptr);
}

// Compares squared distances to waypoint 0, not to the animated position; for a radius of 5 units
// pass a limit of 25.
int edobjtNearest(const ZoVec *point, float limit) {
    int best = -1;
    float bestD = 0.0f;
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++) {
        if (!ObjtSlotInUse(i))
            continue;
        const ZoVec d = Sub(objt.records[i].waypointPos[0], *point);
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if ((limit < 0.0f || d2 < limit) && (best < 0 || d2 < bestD))
            best = i, bestD = d2;
    }
    return best;
}

// Rebuilds everything derived from the record, and has to run after a change to waypoints, times,
// speeds or the loop settings for it to take effect. With fewer than two waypoints the object just
// stands at waypoint 0.
void edobjtBuildPath(int slot) {
    if (!ObjtSlotInUse(slot))
        return;
    ObjtRecord &r = objt.records[slot];
    ObjtInstance &inst = objt.instances[slot];
    // Cleared first so that the early return below leaves the object without an animation; it is
    // set again only once the curves are complete.
    inst.anim = nullptr;
    ZoMtxTranslation(&inst.matrix, &r.waypointPos[0]);
    if (r.platform == -1) {
        r.platform =
            NewTerrainPlatformAdd(&inst.matrix, uint16_t(edobjtSpecialInstance(r.special)));
    } else {
        NewTerrainPlatformSetMatrix(r.platform, &inst.matrix);
        NewTerrainPlatformSetActive(r.platform, 0);
    }
    NewTerrainPlatformSetBounce(r.platform, r.playerGravity, r.tension, r.damping);
    const int n = r.waypointCount;
    // The upper bound also protects the fixed-size frame array below.
    if (n < 2 || n > OBJT_MAX_WAYPOINTS)
        return;
    if (!objt.data[slot])
        objt.data[slot] = MakeData();
    ZoAnimData *a = objt.data[slot];
    ZoAnimNode *node = Node(a);
    // Frames of each waypoint from 1, and the key mask of the one block.
    float frame[OBJT_MAX_WAYPOINTS];
    int64_t cumulative = 0; // times from a file may be anything
    uint32_t mask = 1;
    // Leg times of 2 and 3 put three keys at frames 1, 3 and 6, set mask bits 0, 2 and 5, and give
    // a length of 6. The last waypoint's own time is not counted. The & 31 keeps the shift within
    // the 32-bit mask whatever the times are.
    for (int i = 0; i < n; i++) {
        frame[i] = 1.0f + float(cumulative);
        if (i > 0)
            mask |= 1u << (cumulative & 31);
        if (i < n - 1)
            cumulative += r.waypointTime[i];
    }
    a->frames = 1.0f + float(cumulative);
    bool rotates = false;
    for (int c = 0; c < 6; c++) {
        const float c0 = Channel(r, c, 0);
        bool varies = false;
        for (int i = 1; i < n; i++)
            varies |= Channel(r, c, i) != c0;
        // A constant but non-zero angle counts as rotation too, and this decides below whether the
        // platform is made active.
        if (c >= 3 && (varies || c0 != 0.0f))
            rotates = true;
        if (!varies) {
            // A steady translation is 0, not c0, because keys are relative to waypoint 0, whose
            // position is already in the instance matrix. Rotations are absolute and keep their
            // value.
            node->constants[c] = c < 3 ? 0.0f : c0;
            DropCurve(node, c);
            continue;
        }
        // The mark takes the place of a constant on a channel that has a curve.
        node->constants[c] = OBJT_CURVE_MARK;
        // An existing curve is reused only if its key count still fits the number of waypoints.
        if (node->curves[c] && node->curves[c]->keyCount != n)
            DropCurve(node, c);
        if (!node->curves[c])
            node->curves[c] = ZoAnimCurveCreate(n);
        ZoAnimCurve *curve = node->curves[c];
        curve->mask = mask;
        curve->flags = 0;
        const float sign = c == 2 ? -1.0f : 1.0f; // the animation mirrors Z
        for (int i = 0; i < n; i++) {
            ZoAnimKey &k = curve->keys[i];
            k.frame = frame[i];
            const int time = r.waypointTime[i];
            // The reciprocal of the leg length, 0.25 for a time of 4. The last key and legs of
            // zero or negative time get 0, which avoids the division.
            k.recip = i < n - 1 && time > 0 ? 1.0f / float(time) : 0.0f;
            float tangent;
            // End keys have one neighbour and use half the speed; inner keys span both neighbours.
            // For values 0, 4, 8, a speed of 1 at the first key gives 2, and 0.25 at the middle
            // key also gives 2.
            if (i == 0)
                tangent = (Channel(r, c, 1) - Channel(r, c, 0)) * r.waypointSpeed[0] * 0.5f;
            else if (i == n - 1)
                tangent =
                    (Channel(r, c, n - 1) - Channel(r, c, n - 2)) * r.waypointSpeed[n - 1] * 0.5f;
            else
                tangent = (Channel(r, c, i + 1) - Channel(r, c, i - 1)) * r.waypointSpeed[i];
            const float v = Channel(r, c, i);
            k.tangent = c < 3 ? sign * tangent : tangent;
            // A path from Z 10 to Z 14 is stored as 0 and -4: relative to the start and mirrored.
            k.value = c < 3 ? sign * (v - c0) : v;
        }
    }
    ObjtAnimState &s = objt.anims[slot];
    inst.anim = &s;
    if (r.platform != -1) {
        NewTerrainPlatformSetMatrix(r.platform, &s.matrix);
        if (rotates)
            NewTerrainPlatformSetActive(r.platform, 1);
    }
    s.speed = r.animSpeed;
    s.endPause = r.endPause;
    s.animIndex = uint16_t(slot);
    // Time and the waiting flag survive a rebuild, but playing stops. The reversed flag is kept
    // only for an oscillating path, since without oscillation it is cleared below.
    uint32_t f = s.flags & ~(OBJT_ANIM_PLAYING | OBJT_ANIM_LOOP | OBJT_ANIM_OSCILLATE);
    if (r.loop)
        f |= OBJT_ANIM_LOOP;
    if (r.oscillate)
        f |= OBJT_ANIM_OSCILLATE;
    else
        f &= ~OBJT_ANIM_REVERSED;
    s.flags = f;
}

// Puts each animated object back to its starting state: waiting, forward and not playing, with its
// loop and oscillate settings kept.
void edobjtResetAnims() {
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++) {
        ObjtRecord &r = objt.records[i];
        r.particleType[0] = -1;
        ObjtAnimState *s = objt.instances[i].anim;
        if (!ObjtSlotInUse(i) || !s)
            continue;
        s->delayEnd = 0.0f;
        s->flags = (s->flags | OBJT_ANIM_WAITING) & ~(OBJT_ANIM_REVERSED | OBJT_ANIM_PLAYING);
        // The clock returns to the record's start offset, so objects sharing a path can begin at
        // different points.
        s->time = float(r.startOffset);
    }
}

// ---- Access --------------------------------------------------------------

ObjtRecord *edobjtRecord(int slot) {
    return slot >= 0 && slot < OBJT_MAX_OBJECTS ? &objt.records[slot] : nullptr;
}
ObjtInstance *edobjtInstance(int slot) {
    return slot >= 0 && slot < OBJT_MAX_OBJECTS ? &objt.instances[slot] : nullptr;
}
ObjtAnimState *edobjtAnimState(int slot) {
    return slot >= 0 && slot < OBJT_MAX_OBJECTS ? &objt.anims[slot] : nullptr;
}
const void *edobjtAnimData(int slot) {
    return slot >= 0 && slot < OBJT_MAX_OBJECTS ? objt.data[slot] : nullptr;
}
int edobjtInUse(int slot) {
    return ObjtSlotInUse(slot) ? 1 : 0;
}
int edobjtNextFree() {
    return objt.nextFree;
}
float edobjtTickAccumulator() {
    return objt.ticks;
}
// One plus the sum of the leg times, as set by edobjtBuildPath: legs of 2 and 3 give 6.
float edobjtPathLength(int slot) {
    const ZoAnimData *a = slot >= 0 && slot < OBJT_MAX_OBJECTS ? objt.data[slot] : nullptr;
    return a ? a->frames : 1.0f;
}
ObjtEditorState *edobjtEditorState() {
    return &objt.editor;
}
