// The support operations and the frame timing. Vector shorthands work on x,
// y and z only; a zero vector normalises to zero, as the vector unit's
// saturating reciprocal square root gives. The frame timing is written only
// at frame ends (UpdateFrameTime), so every reader between two frame ends
// sees the same step and factors; game code keeps pointers to factors.
#include "support.h"

#include <cmath>
#include <cstdlib>

#include "gameapi/gui/guimaker/guimaker.h"
#include "gamesys.h"
#include "zoerror.h"
#include "zoplane.h"
#include "zostring.h"

// Supplies shared maths, random, table and window helpers, and turns the measured frame step into
// the factors that smooth motion. Angles are 16-bit fractions of a turn read through Sin16, and
// AngleASin searches the same table backwards. FrameTimingInit fills the name table, so it or
// SeekTableInit must run before factors are looked up by name. From then on the caller stores each
// measured step in FrameTiming.dt and calls UpdateFrameTime, which limits the step and refreshes
// the factors in place. SeekVectorAtSpeed and TimerCountDown read that step directly, while the
// other seek functions take a rate from the caller.
const VuVec VecOrigin = {0, 0, 0, 1};
const VuVec VecUnitX = {1, 0, 0, 1};
const VuVec VecUp = {0, 1, 0, 1};
const VuVec VecUnitZ = {0, 0, 1, 1};
const VuVec VecOne = {1, 1, 1, 1};
const VuVec VecPadUp = {1, 2, 1, 1};
const VuVec VecFifth = {0.2f, 0.2f, 0.2f, 1};
const VuVec VecDown = {0, -1, 0, 1};

namespace {

float Dot3(const VuVec *a, const VuVec *b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// A full turn is 65536 units but the table has one entry for every two, so the angle is halved;
// the mask then wraps negative and larger angles into one turn. For example 0x4000 reads entry
// 0x2000, and -0x4000 reads entry 0x6000.
float Sin16(int a) {
    return ZoSinTable[(a >> 1) & 0x7FFF];
}

float Cos16(int a) {
    return Sin16(a + 0x4000);
}

// Raised to lo first, then lowered to hi (so hi wins when hi < lo).
template <class T> T RaiseThenLower(T v, T lo, T hi) {
    if (v < lo)
        v = lo;
    return v > hi ? hi : v;
}

} // namespace

float VecDistSq(const VuVec *a, const VuVec *b) {
    VuVec d;
    return VecDiffDistSq(a, b, &d);
}

float VecDist(const VuVec *a, const VuVec *b) {
    return std::sqrt(VecDistSq(a, b));
}

// Each component is read before it is overwritten, so out may be a or b.
float VecDiffDistSq(const VuVec *a, const VuVec *b, VuVec *out) {
    out->x = b->x - a->x;
    out->y = b->y - a->y;
    out->z = b->z - a->z;
    return Dot3(out, out);
}

float VecDiffDist(const VuVec *a, const VuVec *b, VuVec *out) {
    return std::sqrt(VecDiffDistSq(a, b, out));
}

// t is not limited, so values outside 0 to 1 run past the end points.
void VecLerp(VuVec *out, const VuVec *a, const VuVec *b, float t) {
    out->x = a->x + (b->x - a->x) * t;
    out->y = a->y + (b->y - a->y) * t;
    out->z = a->z + (b->z - a->z) * t;
}

void VecAddScaled(VuVec *out, const VuVec *a, const VuVec *d, float s) {
    out->x = a->x + d->x * s;
    out->y = a->y + d->y * s;
    out->z = a->z + d->z * s;
}

void VecAddScaledInPlace(VuVec *v, const VuVec *d, float s) {
    VecAddScaled(v, v, d, s);
}

void VecMidpoint(VuVec *out, const VuVec *a, const VuVec *b) {
    out->x = (a->x + b->x) * 0.5f;
    out->y = (a->y + b->y) * 0.5f;
    out->z = (a->z + b->z) * 0.5f;
}

void VecCentroid3(VuVec *out, const VuVec *a, const VuVec *b, const VuVec *c) {
    out->x = (a->x + b->x + c->x) * 0.33333f;
    out->y = (a->y + b->y + c->y) * 0.33333f;
    out->z = (a->z + b->z + c->z) * 0.33333f;
}

void VecAdd4(VuVec *out, const VuVec *a, const VuVec *b, const VuVec *c, const VuVec *d) {
    out->x = a->x + b->x + c->x + d->x;
    out->y = a->y + b->y + c->y + d->y;
    out->z = a->z + b->z + c->z + d->z;
}

float VecDotDiff(const VuVec *n, const VuVec *a, const VuVec *b) {
    return n->x * (a->x - b->x) + n->y * (a->y - b->y) + n->z * (a->z - b->z);
}

float VecDotDiffAdd(const VuVec *n, const VuVec *a, const VuVec *b, const VuVec *c) {
    return n->x * (a->x - b->x + c->x) + n->y * (a->y - b->y + c->y) + n->z * (a->z - b->z + c->z);
}

float VecDotDiffSub(const VuVec *n, const VuVec *a, const VuVec *b, const VuVec *c) {
    return n->x * (a->x - b->x - c->x) + n->y * (a->y - b->y - c->y) + n->z * (a->z - b->z - c->z);
}

float VecCosXZ(const VuVec *a, const VuVec *b) {
    float la = std::sqrt(a->x * a->x + a->z * a->z);
    float lb = std::sqrt(b->x * b->x + b->z * b->z);
    // Keeps the division below from dividing by zero. Rounding may carry the quotient slightly
    // past 1, which AngleACos still accepts.
    if (la == 0 || lb == 0)
        return 0;
    return (a->x * b->x + a->z * b->z) / (la * lb);
}

// Signed distance of p from the matrix origin (row 3) along its z axis (row 2), negative behind
// it. It is a true length only while that row has unit length.
float MtxForwardDist(const VuVec *p, const VuMtx *m) {
    const float *t = m->m[3];
    const float *z = m->m[2];
    return (p->x - t[0]) * z[0] + (p->y - t[1]) * z[1] + (p->z - t[2]) * z[2];
}

// Sums three parts: v times the cosine, axis x v times the sine, and the part of v along the axis
// times (1 - cosine). A quarter turn of (0, 0, 1) about (0, 1, 0) leaves only the cross product,
// (1, 0, 0).
void VecRotateAboutAxis(VuVec *out, const VuVec *v, const VuVec *axis, ZoAngle a) {
    float s = Sin16(a), c = Cos16(a);
    float k = Dot3(axis, v) * (1 - c);
    VuVec cross = {axis->y * v->z - axis->z * v->y, axis->z * v->x - axis->x * v->z,
                   axis->x * v->y - axis->y * v->x, 0};
    out->x = v->x * c + cross.x * s + axis->x * k;
    out->y = v->y * c + cross.y * s + axis->y * k;
    out->z = v->z * c + cross.z * s + axis->z * k;
}

// The farthest corner along a world axis is the one whose signs all add up, hence the absolute
// values. Half sizes (2, 1, 1) turned 45 degrees about y reach 2 x 0.707 + 1 x 0.707 = 2.12 along
// x.
void OrientedBoxAabb(VuVec *min, VuVec *max, const VuMtx *m, const VuVec *half) {
    const float h[3] = {half->x, half->y, half->z};
    float e[3];
    for (int c = 0; c < 3; c++) {
        e[c] = 0;
        for (int r = 0; r < 3; r++)
            e[c] += std::fabs(m->m[r][c]) * h[r];
    }
    const float *t = m->m[3];
    VecSet4(min, t[0] - e[0], t[1] - e[1], t[2] - e[2], 1);
    VecSet4(max, t[0] + e[0], t[1] + e[1], t[2] + e[2], 1);
}

void BoxAabbUnderMtx(VuVec *min, VuVec *max, const VuMtx *m, const VuVec *lo, const VuVec *hi) {
    VuVec half = {(hi->x - lo->x) * 0.5f, (hi->y - lo->y) * 0.5f, (hi->z - lo->z) * 0.5f, 0};
    OrientedBoxAabb(min, max, m, &half);
}

void VecCross3(ZoVec *out, const ZoVec *a, const ZoVec *b) {
    // Built in a local first, so out may be a or b.
    ZoVec r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
}

// The segment runs from a to a + d; d is its extent, not its end point. With a = (0, 0, 0), d =
// (10, 0, 0) and c = (13, 4, 0), t is 1.3, cut to 1, and the result is 9 + 16 = 25. A zero d
// measures to a.
float SegmentPointDistSq(const ZoVec *a, const ZoVec *d, const ZoVec *c) {
    ZoVec ac = {c->x - a->x, c->y - a->y, c->z - a->z};
    float dd = d->x * d->x + d->y * d->y + d->z * d->z;
    float t = dd > 0 ? (ac.x * d->x + ac.y * d->y + ac.z * d->z) / dd : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    ZoVec r = {ac.x - d->x * t, ac.y - d->y * t, ac.z - d->z * t};
    return r.x * r.x + r.y * r.y + r.z * r.z;
}

ZoVec *VecSet3(ZoVec *out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

VuVec *VecSet4(VuVec *out, float x, float y, float z, float w) {
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
    return out;
}

ZoVec *VecScratch(float x, float y, float z) {
    static ZoVec scratch;
    return VecSet3(&scratch, x, y, z);
}

// A binary search over the first quarter turn of the table (entry i holds
// sin 2i), then a straight line between the two entries found.
int16_t AngleASin(float s) {
    bool negative = s < 0;
    s = std::fabs(s);
    if (s >= 1)
        return negative ? -0x4000 : 0x4000;
    int lo = 0, hi = 0x2000;
    // Thirteen halvings shrink the bracket from 0x2000 entries to one, with s kept between entries
    // lo and hi throughout.
    for (int step = 0x1000; step >= 1; step >>= 1) {
        int mid = lo + step;
        if (s <= ZoSinTable[mid])
            hi = mid;
        else
            lo = mid;
    }
    float el = ZoSinTable[lo], eh = ZoSinTable[hi];
    // Near the peak of the sine, neighbouring entries can be equal, and the test then avoids
    // dividing by zero.
    float i = eh > el ? lo + (hi - lo) * (s - el) / (eh - el) : static_cast<float>(lo);
    // Doubling turns a table index into an angle: s = 0.5 falls at about 2730.67, giving 5461, or
    // 30 degrees.
    int angle = static_cast<int>(2 * i);
    return static_cast<int16_t>(negative ? -angle : angle);
}

// For x = -1 the difference is 0x8000, which wraps to -0x8000; as a 16-bit angle that is the same
// half turn.
int16_t AngleACos(float x) {
    return static_cast<int16_t>(0x4000 - AngleASin(x));
}

float RandFloat01() {
    return static_cast<float>(std::rand() % 16384) / 16384.0f;
}

float RandFloatSigned() {
    return static_cast<float>(std::rand() % 16384) / 8192.0f - 1.0f;
}

// The + 1 lets hi come out: for 1 to 6 the scaled value stays below 6 and truncates to 0 .. 5.
// There are only 16384 distinct draws, so a wider range has values that never appear.
int RandIntBetween(int lo, int hi) {
    return RaiseThenLower(lo + static_cast<int>(RandFloat01() * static_cast<float>(hi - lo + 1)),
                          lo, hi);
}

// The extra 0.1 makes some draws overshoot, and these are lowered to hi. For 0 to 1 about one draw
// in eleven gives exactly 1; the wider the range, the rarer this is.
float RandFloatBetween(float lo, float hi) {
    return RaiseThenLower(lo + (hi - lo + 0.1f) * RandFloat01(), lo, hi);
}

float RandFloatRange(float lo, float hi) {
    return lo + ZoRandFloat() * (hi - lo);
}

int RandIntRange(int lo, int hi) {
    if (hi < lo)
        return lo;
    // Unsigned, so that a range covering every int wraps to 0 instead of overflowing; the test on
    // span below then skips the modulo by zero.
    uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1;
    uint32_t r = static_cast<uint32_t>(ZoRandInt());
    return lo + static_cast<int>(span ? r % span : r);
}

int NameTableGetId(const NameTableRow *table, const char *name) {
    for (const NameTableRow *row = table; row->name; row++)
        if (ZoStrICmp(row->name, name) == 0)
            return row->id;
    return -1;
}

const char *NameTableGetName(const NameTableRow *table, int id) {
    for (const NameTableRow *row = table; row->name; row++)
        if (row->id == id)
            return row->name;
    return nullptr;
}

int NameTableMaxId(const NameTableRow *table) {
    int best = 0;
    for (const NameTableRow *row = table; row->name; row++)
        if (row->id > best)
            best = row->id;
    return best;
}

// With v = 0 a zero *p also answers 1, though nothing changes.
int ClearIfEqual(int *p, int v) {
    if (*p != v)
        return 0;
    *p = 0;
    return 1;
}

// Frame timing.

FrameTimingRecord FrameTiming;
SeekNameRow SeekNameTable[MAXPOWNAMES];
int NumPowNames;

namespace {

struct SeekRow {
    const char *name;
    float halfLife; // seconds; 0 for the factor that is always 1
};
// The rows must stay in the order of the SeekRate enum, because one index selects the row here and
// the factor in FrameTiming.seek.
constexpr SeekRow kSeekRows[SEEK_COUNT] = {
    {"SEEK_0_0", 0},    {"SEEK_0_03", 0.03f},   {"SEEK_0_05", 0.05f}, {"SEEK_0_075", 0.075f},
    {"SEEK_0_1", 0.1f}, {"SEEK_0_125", 0.125f}, {"SEEK_0_2", 0.2f},   {"SEEK_0_25", 0.25f},
    {"SEEK_0_3", 0.3f}, {"SEEK_0_4", 0.4f},     {"SEEK_0_5", 0.5f},   {"SEEK_0_75", 0.75f},
    {"SEEK_1_0", 1.0f}, {"SEEK_1_5", 1.5f},     {"SEEK_2_0", 2.0f},   {"SEEK_3_0", 3.0f},
    {"SEEK_4_0", 4.0f},
};

bool seekTableDone;

} // namespace

void SeekTableInit() {
    if (seekTableDone)
        return;
    for (int i = 0; i < SEEK_COUNT; i++) {
        SeekNameTable[NumPowNames].factor = &FrameTiming.seek[i];
        SeekNameTable[NumPowNames].name = kSeekRows[i].name;
        NumPowNames++;
        // Checked after the count goes up, so that a row is left for the null terminator written
        // after the loop.
        if (!(NumPowNames < MAXPOWNAMES))
            ZoAssert(__FILE__, __LINE__, "NumPowNames<MAXPOWNAMES");
    }
    SeekNameTable[NumPowNames].factor = nullptr;
    SeekNameTable[NumPowNames].name = nullptr;
    seekTableDone = true;
}

void FrameTimingInit(int pal) {
    SeekTableInit();
    FrameTiming.fieldTime = pal ? 0.02f : 1.0f / 60.0f;
    FrameTiming.speedScale = pal ? 1.2f : 1.0f;
    // Gives usable factors before the first frame end: a dt still at zero is raised to 0.01 there.
    UpdateFrameTime();
}

void UpdateFrameTime() {
    FrameTimingRecord &f = FrameTiming;
    // In record mode the measured time is replaced, so the step is the same on every frame.
    if (GameSys.recordMode != 0)
        f.dt = 1.0f / 30.0f;
    // After a long stall the game falls behind real time rather than taking one huge step.
    if (f.dt > 0.1f)
        f.dt = 0.1f;
    if (f.dt < 0.01f)
        f.dt = 0.01f;
    f.frames60 = f.dt * 60.0f;
    // Set apart because its half-life of 0 would be a divisor in the loop.
    f.seek[0] = 1.0f;
    // Each factor is 1 - 2^(-dt / halfLife), so half the remaining distance is covered per
    // half-life at any frame rate. With 0.1 s and dt = 0.05 it is 0.293; two such frames leave
    // 0.707 x 0.707 = 0.5.
    for (int i = 1; i < SEEK_COUNT; i++)
        f.seek[i] = 1.0f - 1.0f / ZoPowCached(2.0f, f.dt / kSeekRows[i].halfLife);
    f.invDt = 1.0f / f.dt;
}

// The pointer leads into FrameTiming, so a caller may keep it and read the fresh factor after each
// update.
float *SeekRateByName(const char *name) {
    for (const SeekNameRow *row = SeekNameTable; row->name; row++)
        if (ZoStrICmp(row->name, name) == 0)
            return row->factor;
    return nullptr;
}

void SeekFloat(float *v, float target, float rate) {
    *v += (target - *v) * rate;
}

void SeekVector(VuVec *v, const VuVec *target, float rate) {
    v->x += (target->x - v->x) * rate;
    v->y += (target->y - v->y) * rate;
    v->z += (target->z - v->z) * rate;
}

void SeekVec3(ZoVec *v, const ZoVec *target, float rate) {
    v->x += (target->x - v->x) * rate;
    v->y += (target->y - v->y) * rate;
    v->z += (target->z - v->z) * rate;
}

void SeekVectorZero(VuVec *v, float a) {
    v->x *= 1 - a;
    v->y *= 1 - a;
    v->z *= 1 - a;
}

// Moves by at most speed x dt and lands exactly on the target once it is within one step, so it
// cannot overshoot. speed must not be negative.
void SeekVectorAtSpeed(VuVec *v, const VuVec *target, float speed) {
    float step = speed * FrameTiming.dt;
    VuVec d;
    float len = VecDiffDist(v, target, &d);
    if (len > step) {
        VecAddScaledInPlace(v, &d, step / len);
    } else if (len != 0) {
        v->x = target->x;
        v->y = target->y;
        v->z = target->z;
    }
}

int SeekAngle16(int16_t *a, int16_t target, float rate) {
    // The cast wraps the difference to the shorter way: from 0x7000 to -0x7000 it is -0xE000,
    // which becomes +0x2000.
    int16_t d = static_cast<int16_t>(target - *a);
    int r = static_cast<int>(rate * static_cast<float>(d) + static_cast<float>(*a));
    *a = static_cast<int16_t>(r);
    // The value before wrapping, so it can lie outside the 16-bit range that *a holds.
    return r;
}

// A timer already at 0 answers 1 again on every call, so a caller wanting a single event must keep
// track itself.
int TimerCountDown(float *t) {
    *t -= FrameTiming.dt;
    if (*t <= 0) {
        *t = 0;
        return 1;
    }
    return 0;
}

void GUIWindowAlternate(GUIWindow *a, GUIWindow *b, int32_t *toggle) {
    if (!a || !b) {
        if (GUIWindow *w = a ? a : b)
            w->SetState(1);
        return;
    }
    // toggle tells whose turn is next and changes only together with a SetState call, so a window
    // is not switched on again while the turn waits for it to close.
    if (*toggle == 0 && !b->m_state) {
        a->SetState(1);
        *toggle = 1;
    } else if (*toggle != 0 && !a->m_state) {
        b->SetState(1);
        *toggle = 0;
    }
}
