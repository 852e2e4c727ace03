// Trigger files and instances. A file is checked whole before it is
// relocated: every count, name, volume list and volume's data must lie in
// the bytes loaded, so no later walk leaves the image.
#include "trigger.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "script.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogscn.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zostring.h"

namespace {

// Heads of the two instance lists and the debug drawing switches. ForActive walks the active list
// alone, so passive instances are left out of updates, hits and drawing but can still be used
// through their pointer.
struct TriggerModule {
    TriggerInstance *active, *passive;
    int lines, bounds, volumes;
};
TriggerModule T{nullptr, nullptr, 0, 0, 1};

// All eight enable bits set. A trigger counts as enabled at exactly this value, so clearing any
// one bit switches it off.
constexpr uint8_t kAllEnabled = 255;
constexpr uint32_t kColour = 0xFF00FFFFu;

uint8_t *Align16(uint8_t *p) {
    return reinterpret_cast<uint8_t *>((uintptr_t(p) + 15) & ~uintptr_t(15));
}

// Floats that each kind of volume reads: a sphere has centre and radius (3 + 1), a box a matrix
// and two corners (16 + 3 + 3), a cylinder base, height and radius (3 + 1 + 1). Zero marks an
// unknown kind, which the tests and the drawing skip. A change of layout must be made here too, as
// the load check uses these counts.
int DataFloats(int32_t kind) {
    return kind == TRIGGER_VOL_SPHERE     ? 4
           : kind == TRIGGER_VOL_BOX      ? 22
           : kind == TRIGGER_VOL_CYLINDER ? 5
                                          : 0;
}

// The file's bytes as its own pointers name them.
struct Image {
    const uint8_t *at;
    // The file's pointers are addresses counted from base, so subtracting it gives an offset into
    // the bytes.
    uint32_t size, base;
    // The offset of a pointer word when [ptr, ptr + bytes) lies in the image
    // on a word boundary; -1 otherwise.
    int64_t Offset(uint32_t ptr, uint32_t bytes) const {
        // A pointer below base wraps to a huge unsigned offset and fails the size test: 0x0FFC
        // with base 0x1000 gives 0xFFFFFFFC. Comparing bytes with size - off avoids a sum that
        // could overflow.
        const uint32_t off = ptr - base;
        if (off >= size || (off & 3) || bytes > size - off)
            return -1;
        return off;
    }
    // The caller must already know that four bytes lie at off, as nothing is tested here.
    uint32_t Word(uint32_t off) const {
        uint32_t w;
        std::memcpy(&w, at + off, 4);
        return w;
    }
    bool Name(uint32_t ptr) const {
        // Names need no word boundary, but their closing zero must lie inside the image, or later
        // string compares would run past it.
        const uint32_t off = ptr - base;
        return off < size && std::memchr(at + off, 0, size - off);
    }
};

// Returns null when the file passes and otherwise the reason for the warning. It works on offsets
// and copies, because the pointers in the image cannot be followed until they are relocated.
const char *Check(const Image &im) {
    const int32_t count = int32_t(im.Word(8));
    const uint32_t table = im.Word(12);
    // A file without a table is accepted as one with no triggers. Its count is then not looked at,
    // and TriggerInstanceCreate takes it as 0.
    if (!table)
        return nullptr;
    // Dividing the size, rather than multiplying the count, keeps the product in the next check
    // from overflowing 32 bits.
    if (count < 0 || uint32_t(count) > im.size / sizeof(TriggerRec))
        return "a trigger count beyond the file";
    const int64_t t = im.Offset(table, uint32_t(count) * sizeof(TriggerRec));
    if (t < 0)
        return "a trigger table beyond the file";
    for (int32_t i = 0; i < count; i++) {
        TriggerRec r;
        std::memcpy(&r, im.at + t + i * sizeof(TriggerRec), sizeof r);
        if (r.name && !im.Name(ZoAddr(r.name)))
            return "a trigger name beyond the file";
        if (r.volumeCount < 0 || (r.volumeCount > 0 && !r.volumes))
            return "a bad volume count";
        if (!r.volumes)
            continue;
        const int64_t v = im.Offset(ZoAddr(r.volumes), uint32_t(r.volumeCount) * 8);
        if (v < 0)
            return "a volume list beyond the file";
        for (int k = 0; k < r.volumeCount; k++) {
            // A list entry is two words, the kind and then the address of its floats.
            const int32_t kind = int32_t(im.Word(uint32_t(v) + 8 * k));
            const uint32_t data = im.Word(uint32_t(v) + 8 * k + 4);
            const int floats = DataFloats(kind);
            if (floats && (!data || im.Offset(data, uint32_t(floats) * 4) < 0))
                return "volume data beyond the file";
        }
    }
    return nullptr;
}

// Null means absent and stays null. The sum is taken in 32 bits and may wrap, so an image loaded
// below its base moves correctly too: base 0x2000 loaded at 0x1000 gives delta 0xFFFFF000, and
// 0x2040 becomes 0x1040.
template <typename P> void Move(P *&p, uint32_t delta) {
    if (p)
        p = ZoPtr<P>(ZoAddr(p) + delta);
}

bool Enabled(const TriggerState &s) {
    return s.enable == kAllEnabled;
}

// The instance index comes from the file and can be checked only here, against the scene in use.
// An index outside that scene gives null, which the callers treat as not drawn.
ZoGScnInstance *Attached(const TriggerInstance *inst, const TriggerRec &r) {
    const ZoGScn *scene = inst->scene;
    if (!scene || !scene->instances || r.instance < 0 || r.instance >= scene->instanceCount)
        return nullptr;
    return &scene->instances[r.instance];
}

bool Drawn(const ZoGScnInstance *i) {
    return i && (i->flags & 1u);
}

// An external matrix takes the place of the instance's own. The pointer must not be null, which
// callers make sure of first.
VuMtx MatrixOf(const ZoGScnInstance *i) {
    return i->external ? *i->external : i->matrix;
}

// Compares squares to save a root. With radius 3 and r 1 the reach is 4, so a squared distance of
// 15 hits and exactly 16 misses. The centre comes in separately because attached triggers pass one
// already moved into the world.
bool Sphere(const float *d, const ZoVec &centre, const ZoVec &p, float r) {
    const float reach = d[3] + r;
    return ZoVecDistSq(&p, &centre, nullptr) < reach * reach;
}

// The axis is world Y, with d[3] the height and d[4] the radius. For a base at y 0, height 10 and
// r 1, points from y -1 to 11 go on to the XZ distance test.
bool Cylinder(const float *d, const ZoVec &base, const ZoVec &p, float r) {
    if (p.y < base.y - r || p.y > base.y + d[3] + r)
        return false;
    const float reach = d[4] + r;
    return ZoVecDistSqXZ(&p, &base, nullptr) < reach * reach;
}

// Takes the point into the box's own space with the stored matrix, so the rest is a plain compare
// along three axes against the corners at d[16] and d[19].
bool Box(const float *d, const ZoVec &p, const ZoVec &radius) {
    VuMtx m;
    std::memcpy(&m, d, sizeof m);
    ZoVec q, e;
    ZoVecMtxTransform(&q, &p, &m);
    ZoVecMtxRotate(&e, &radius, &m);
    // Rotation can make a component of the radius negative. The absolute value keeps lo at or
    // below hi.
    const float lo[3] = {q.x - std::fabs(e.x), q.y - std::fabs(e.y), q.z - std::fabs(e.z)};
    const float hi[3] = {q.x + std::fabs(e.x), q.y + std::fabs(e.y), q.z + std::fabs(e.z)};
    // A gap on any one axis is a miss, while ranges that just touch count as a hit.
    for (int a = 0; a < 3; a++)
        if (hi[a] < d[16 + a] || lo[a] > d[19 + a])
            return false;
    return true;
}

bool TestWorld(const TriggerRec &t, const ZoVec &p, float r) {
    const float pt[3] = {p.x, p.y, p.z};
    // Quick rejection by the trigger's own bounds, grown by r. A point outside them misses even if
    // a volume reaches further, and a trigger with no volumes is not hit at all.
    for (int a = 0; a < 3; a++)
        if (pt[a] < t.boxMin[a] - r || pt[a] > t.boxMax[a] + r)
            return false;
    const ZoVec triple{r, r, r};
    for (int k = 0; k < t.volumeCount; k++) {
        const TriggerVolume &v = t.volumes[k];
        const float *d = v.data;
        if (!d || !DataFloats(v.kind)) // the load checked only the known kinds' data
            continue;
        const ZoVec at{d[0], d[1], d[2]};
        if ((v.kind == TRIGGER_VOL_SPHERE && Sphere(d, at, p, r)) ||
            (v.kind == TRIGGER_VOL_BOX && Box(d, p, triple)) ||
            (v.kind == TRIGGER_VOL_CYLINDER && Cylinder(d, at, p, r)))
            return true;
    }
    return false;
}

bool TestLocal(const TriggerInstance *inst, const TriggerRec &t, const ZoVec &p, float r) {
    const ZoGScnInstance *i = Attached(inst, t);
    // A trigger attached to a hidden or missing instance cannot be hit.
    if (!Drawn(i))
        return false;
    const VuMtx m = MatrixOf(i);
    // The fourth row of the matrix holds the translation, which is the instance's place in the
    // world. The test below rejects anything beyond the trigger's radius around it before the
    // volumes are tried.
    const ZoVec origin{m.m[3][0], m.m[3][1], m.m[3][2]};
    const float reach = t.radius + r;
    if (ZoVecDistSq(&p, &origin, nullptr) > reach * reach)
        return false;
    // Without the frame flag the boxes see the world point (our choice).
    ZoVec local = p, triple{r, r, r};
    // Boxes of such triggers are laid out in the instance's frame, so the point and the radius go
    // there through the inverse matrix.
    if (t.flags & TRIGGERF_LOCALBOX) {
        VuMtx inv;
        ZoMtxInvAffine(&inv, &m);
        const ZoVec rr{r, r, r};
        ZoVecMtxTransform(&local, &p, &inv);
        ZoVecMtxRotate(&triple, &rr, &inv);
    }
    for (int k = 0; k < t.volumeCount; k++) {
        const TriggerVolume &v = t.volumes[k];
        const float *d = v.data;
        if (!d || !DataFloats(v.kind)) // the load checked only the known kinds' data
            continue;
        ZoVec at{d[0], d[1], d[2]}, moved;
        // Spheres and cylinders go the other way: their centre or base is moved into the world and
        // tested against the world point. Their sizes are used as stored, and a cylinder stays
        // upright however the instance is turned.
        ZoVecMtxTransform(&moved, &at, &m);
        if ((v.kind == TRIGGER_VOL_SPHERE && Sphere(d, moved, p, r)) ||
            (v.kind == TRIGGER_VOL_BOX && Box(d, local, triple)) ||
            (v.kind == TRIGGER_VOL_CYLINDER && Cylinder(d, moved, p, r)))
            return true;
    }
    return false;
}

// A negative instance index marks a trigger fixed in the world; zero and up attach it to a scene
// instance.
bool Contains(const TriggerInstance *inst, const TriggerRec &t, const ZoVec &p, float r) {
    return t.instance < 0 ? TestWorld(t, p, r) : TestLocal(inst, t, p, r);
}

// The index returned serves both the file's table and the instance's states, which run in
// parallel. Unnamed triggers are passed over and the first match wins, so the calls by name built
// on this reach just the first of several equal names.
int Find(const TriggerInstance *inst, const char *name) {
    if (!inst || !inst->file || !inst->file->table || !name)
        return -1;
    for (int i = 0; i < inst->file->count; i++) {
        const char *n = inst->file->table[i].name;
        if (n && !ZoStrICmp(n, name))
            return i;
    }
    return -1;
}

// Puts the instance at the front, so the newest is visited first. It overwrites both links, so an
// instance must not be in a list already.
void Link(TriggerInstance **list, TriggerInstance *inst) {
    inst->prev = nullptr;
    inst->next = *list;
    if (*list)
        (*list)->prev = inst;
    *list = inst;
}

// Calls f for each trigger of the active instances that are not suspended. When f returns true the
// whole walk ends, not just the current instance. States are passed by reference, so what a script
// changes during the walk is seen by the triggers that come after.
template <typename F> void ForActive(F f) {
    for (TriggerInstance *inst = T.active; inst; inst = inst->next) {
        if ((inst->suspend & 1u) || !inst->file || !inst->file->table)
            continue;
        for (int i = 0; i < inst->file->count; i++)
            if (f(inst, inst->file->table[i], inst->states[i]))
                return;
    }
}

void Line(const ZoVec &a, const ZoVec &b) {
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = kColour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = kColour;
    ZoRndrLine3D(v, nullptr, nullptr);
}

// The three edges that meet at each of two opposite corners.
template <typename F> void Corners(const float *lo, const float *hi, F through) {
    for (const float *c : {lo, hi})
        for (int a = 0; a < 3; a++) {
            float e[3] = {c[0], c[1], c[2]};
            // Swaps one coordinate for the opposite corner's. For a box from 0 to 1, the low
            // corner gives edges to (1,0,0), (0,1,0) and (0,0,1), and the high corner to (0,1,1),
            // (1,0,1) and (1,1,0): six of the twelve.
            e[a] = c == lo ? hi[a] : lo[a];
            Line(through(ZoVec{c[0], c[1], c[2]}), through(ZoVec{e[0], e[1], e[2]}));
        }
}

void DrawTrigger(const TriggerInstance *inst, const TriggerRec &t) {
    const ZoGScnInstance *i = t.instance < 0 ? nullptr : Attached(inst, t);
    if (t.instance >= 0 && !Drawn(i))
        return;
    VuMtx m;
    ZoMtxIdentity(&m);
    if (i)
        m = MatrixOf(i);
    auto world = [&](const ZoVec &v) {
        ZoVec o;
        ZoVecMtxTransform(&o, &v, &m);
        return o;
    };
    if (T.bounds) {
        // An attached trigger is bounded by a radius and not a box, so it is drawn as a cross of
        // three lines through the instance's position.
        if (i) {
            const ZoVec c{m.m[3][0], m.m[3][1], m.m[3][2]};
            for (int a = 0; a < 3; a++) {
                ZoVec lo = c, hi = c;
                (&lo.x)[a] -= t.radius;
                (&hi.x)[a] += t.radius;
                Line(lo, hi);
            }
        } else {
            Corners(t.boxMin, t.boxMax, [](const ZoVec &v) { return v; });
        }
    }
    if (!T.volumes)
        return;
    for (int k = 0; k < t.volumeCount; k++) {
        const TriggerVolume &v = t.volumes[k];
        const float *d = v.data;
        if (!d || !DataFloats(v.kind)) // the load checked only the known kinds' data
            continue;
        const ZoVec at = world(ZoVec{d[0], d[1], d[2]});
        if (v.kind == TRIGGER_VOL_SPHERE) {
            for (int a = 0; a < 3; a++) {
                ZoVec lo = at, hi = at;
                (&lo.x)[a] -= d[3];
                (&hi.x)[a] += d[3];
                Line(lo, hi);
            }
        } else if (v.kind == TRIGGER_VOL_CYLINDER) {
            Line(at, ZoVec{at.x, at.y + d[3], at.z});
        } else if (v.kind == TRIGGER_VOL_BOX) {
            VuMtx box, inv;
            std::memcpy(&box, d, sizeof box);
            // The stored matrix leads from outside into the box's space, as in Box, so its inverse
            // is needed to bring the corners back out for drawing.
            ZoMtxInvAffine(&inv, &box);
            Corners(d + 16, d + 19, [&](const ZoVec &p) {
                ZoVec o;
                ZoVecMtxTransform(&o, &p, &inv);
                return i ? world(o) : o;
            });
        }
    }
}

} // namespace

// Forgets both lists without touching the instances, which live in callers' buffers. Call it
// before such a buffer is reused, or ForActive would walk through overwritten links.
void TriggerStateReset() {
    T = TriggerModule{nullptr, nullptr, 0, 0, 1};
}

// lines is the master switch, and with it off TriggerDebugDraw does nothing. The other two choose
// what is drawn for each trigger.
void TriggerSetDebugSwitches(int lines, int bounds, int volumes) {
    T.lines = lines, T.bounds = bounds, T.volumes = volumes;
}

// Loads the file straight into the caller's buffer and relocates it there, so the result points
// into that buffer. The cursor moves only after all checks pass, so a rejected file uses up no
// room.
TriggerFile *TriggerFileLoad(const char *name, uint8_t **cursor, uint8_t **end) {
    if (!cursor || !*cursor || !end || !*end)
        return nullptr;
    uint8_t *at = Align16(*cursor);
    if (at >= *end)
        return nullptr;
    const int n = ZoFileLoadBuffer(name, at, int(*end - at));
    if (n <= 0)
        return nullptr;
    // Must come before Check, which reads header words without testing that they are there.
    if (n < int(sizeof(TriggerFile))) {
        ZO_WARNING("TriggerFileLoad: <%s> is too short for a trigger file", name);
        return nullptr;
    }
    auto *h = reinterpret_cast<TriggerFile *>(at);
    if (h->version != 1) {
        ZO_ERROR("Out of date version of trigger file <%s>, you have version <%d>", name,
                 h->version);
        return nullptr;
    }
    const Image im{at, uint32_t(n), h->base};
    if (const char *why = Check(im)) {
        ZO_WARNING("TriggerFileLoad: <%s> is not a sound trigger file: %s", name, why);
        return nullptr;
    }
    *cursor = at + n;
    const uint32_t delta = ZoAddr(at) - h->base;
    // From here on base holds the distance moved and no longer an address. The image for Check
    // took the old value before this.
    h->base = delta;
    if (!h->table)
        return h;
    // Pointers are moved from the outside in: the table first, then each volume list, then the
    // data, because each step reads through the one before.
    Move(h->table, delta);
    for (int i = 0; i < h->count; i++) {
        TriggerRec &r = h->table[i];
        Move(r.name, delta);
        Move(r.volumes, delta);
        for (int k = 0; r.volumes && k < r.volumeCount; k++)
            Move(r.volumes[k].data, delta);
    }
    return h;
}

TriggerInstance *TriggerInstanceCreate(TriggerFile *file, ZoGScn *scene, Script *scripts,
                                       uint8_t **cursor, uint8_t *end, int32_t passive) {
    if (!file || !scene || !scripts || !cursor || !*cursor)
        return nullptr;
    const int32_t count = file->table ? file->count : 0;
    uint8_t *at = Align16(*cursor);
    // The order matters: at may lie past the end after aligning, and the subtraction is meaningful
    // only once that is ruled out.
    if (count < 0 || at > end ||
        size_t(end - at) < sizeof(TriggerInstance) + size_t(count) * sizeof(TriggerState)) {
        ZO_WARNING("TriggerInstanceCreate: no room for an instance of %d triggers", count);
        return nullptr;
    }
    auto *inst = reinterpret_cast<TriggerInstance *>(at);
    // Clearing has to come before Link, or it would wipe the links just made.
    std::memset(static_cast<void *>(inst), 0, sizeof *inst);
    Link(passive ? &T.passive : &T.active, inst);
    inst->scene = scene;
    inst->scripts = scripts;
    inst->file = file;
    // The states follow the instance in the same piece of memory, one for each trigger and in the
    // order of the table.
    inst->states = reinterpret_cast<TriggerState *>(at + sizeof(TriggerInstance));
    std::memset(static_cast<void *>(inst->states), 0, size_t(count) * sizeof(TriggerState));
    // The enable bits are copied so that scripts change this instance and not the file, which
    // several instances may share. TriggerReset takes them from the file again.
    for (int i = 0; i < count; i++)
        inst->states[i].enable = file->table[i].enable;
    *cursor = at + sizeof(TriggerInstance) + size_t(count) * sizeof(TriggerState);
    return inst;
}

void TriggerFire(TriggerInstance *inst, TriggerRec *trigger, TriggerState *state, int32_t pull) {
    if (!inst || !trigger || !state)
        return;
    const char *name = trigger->name ? trigger->name : "";
    if (pull) {
        ZO_DEBUGMSG("Trigger <%s> pulled, running script <%s>", name, name);
        // The bit is set before the script runs, so an IFTRIGGERPULLED on this trigger is true
        // inside its own script, and a RESETTRIGGER there is not undone afterwards.
        state->bits |= 1u;
        ScriptRunByName(inst->scripts, name, inst->scene, inst);
        return;
    }
    char script[256];
    // A trigger called "door" runs "door" when pulled and "reset_door" when released. A longer
    // name is cut to fit the 255 characters.
    std::snprintf(script, sizeof script, "reset_%s", name);
    ZO_DEBUGMSG("Trigger <%s> pulled, running script <%s>", name, script);
    state->bits &= uint8_t(~1u);
    ScriptRunByName(inst->scripts, script, inst->scene, inst);
}

// Call it regularly with the current position. It compares whether each trigger is hit now with
// its pulled bit and fires on the change, so staying inside a volume does not run the script
// again.
void TriggerUpdate(ZoVec position, int32_t action, float radius) {
    ForActive([&](TriggerInstance *inst, TriggerRec &t, TriggerState &s) {
        const bool pulled = s.bits & 1u, resettable = t.flags & TRIGGERF_RESETTABLE;
        // A pulled trigger is looked at again only if it is resettable. Others stay pulled until
        // something like TriggerReset clears the bit.
        bool candidate = Enabled(s) && (!pulled || resettable);
        bool hit = false;
        if (candidate && t.kind == TRIGGER_KIND_IMMEDIATE)
            hit = true;
        else if (candidate && t.kind == TRIGGER_KIND_VOLUME) {
            // The action is needed to pull the trigger but not to hold it: once pulled, it stays
            // so while the point remains inside.
            if ((t.flags & TRIGGERF_ACTION) && !action)
                candidate = pulled;
            hit = candidate && Contains(inst, t, position, radius);
        }
        if (hit && !pulled)
            TriggerFire(inst, &t, &s, 1);
        else if (!hit && pulled && resettable)
            TriggerFire(inst, &t, &s, 0);
        return false;
    });
}

int TriggerHit(ZoVec position, int32_t amount, float radius) {
    int result = 0;
    ForActive([&](TriggerInstance *inst, TriggerRec &t, TriggerState &s) {
        // The first enabled, unpulled hit trigger that contains the point takes the hit, and the
        // walk stops there.
        if ((s.bits & 1u) || !Enabled(s) || t.kind != TRIGGER_KIND_HITS ||
            !Contains(inst, t, position, radius))
            return false;
        s.hits = uint16_t(s.hits + amount);
        // With a threshold of 3 and an amount of 1, the first two hits are just added up and the
        // third fires. The function returns 1 for all three.
        if (int16_t(s.hits) >= t.threshold)
            TriggerFire(inst, &t, &s, 1);
        result = 1;
        return true;
    });
    return result;
}

void TriggerSetEnableFlag(TriggerInstance *inst, const char *name, int flag, int32_t on) {
    const int i = Find(inst, name);
    if (i < 0 || flag < 1 || flag > 8)
        return;
    // Flags count from 1, so flag 3 is bit 2, value 4. The trigger becomes enabled when the last
    // missing bit is set.
    const uint8_t bit = uint8_t(1u << (flag - 1));
    if (on)
        inst->states[i].enable |= bit;
    else
        inst->states[i].enable &= uint8_t(~bit);
}

void TriggerEnable(TriggerInstance *inst, const char *name) {
    const int i = Find(inst, name);
    if (i >= 0)
        inst->states[i].enable = kAllEnabled;
}

// An unknown name gives 0, the same as a trigger that is not pulled.
int TriggerIsPulled(TriggerInstance *inst, const char *name) {
    const int i = Find(inst, name);
    return i >= 0 ? inst->states[i].bits & 1 : 0;
}

void TriggerReset(TriggerInstance *inst, const char *name) {
    const int i = Find(inst, name);
    if (i < 0)
        return;
    inst->states[i].enable = inst->file->table[i].enable;
    inst->states[i].bits &= uint8_t(~1u);
}

// Sets the bit without running the trigger's script; TriggerFire is the one that does both.
void TriggerPull(TriggerInstance *inst, const char *name) {
    const int i = Find(inst, name);
    if (i >= 0)
        inst->states[i].bits |= 1u;
}

// A pure question: it ignores the enable and pulled bits, changes nothing and runs no script, so
// it also suits passive instances. Unlike the calls based on Find, it tries every volume trigger
// of that name until one contains the point.
int TriggerTestByName(TriggerInstance *inst, const char *name, ZoVec position, int32_t action,
                      float radius) {
    if (!inst || !inst->file || !inst->file->table || !name)
        return 0;
    for (int i = 0; i < inst->file->count; i++) {
        const TriggerRec &t = inst->file->table[i];
        if (t.name && !ZoStrICmp(t.name, name) && t.kind == TRIGGER_KIND_VOLUME &&
            (!(t.flags & TRIGGERF_ACTION) || action) && Contains(inst, t, position, radius))
            return 1;
    }
    return 0;
}

void TriggerDebugDraw() {
    if (!T.lines)
        return;
    // Draws the triggers that are enabled and not yet pulled, so one disappears from view once it
    // fires.
    ForActive([](TriggerInstance *inst, TriggerRec &t, TriggerState &s) {
        if (Enabled(s) && !(s.bits & 1u))
            DrawTrigger(inst, t);
        return false;
    });
}
