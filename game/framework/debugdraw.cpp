// Debug drawing. Immediate shapes go straight to the primitives; buffered
// ones are recorded one after another in the fixed buffer, each followed by
// an end word, and replayed by DebugDrawFlush. Nothing is allocated after
// start: the frame restart only resets the budget and the write position.
// The cull test runs on squared distances before any transform.
#include "debugdraw.h"

#include <cmath>
#include <cstring>

#include "DebugSettings.h"
#include "gamesys.h"
#include "screenshot.h"
#include "zocamera.h"
#include "zorndr2d.h"
#include "zovis.h"

// Draws wire shapes for debugging, either at once or by recording them for a later replay. The
// DebugDraw... functions fill a record and hand it to Emit, which draws it straight away or
// appends it to the buffer; both ways lead to DrawRecord, which breaks the shape into calls of
// DebugLineDraw, where culling and the 3D and map output are decided. DebugDrawBufferAlloc must
// come first, then DebugDrawFrameRestart, which grants the budget without which nothing is
// recorded. DebugDrawRender replays the records. Cull values are squared distances throughout.
DebugDrawState DebugDraws;

void DebugDrawStateReset() {
    DebugDraws = DebugDrawState{};
}

namespace {

// The values are stored in the buffer and index kSizes, so a new kind needs its size at the same
// position, and KIND_ELLIPSOID must remain the last or the replay's range check has to change.
enum Kind : int32_t {
    KIND_END,
    KIND_CROSS,
    KIND_QUAD,
    KIND_LINE,
    KIND_BOX,
    KIND_CIRCLE,
    KIND_ARC,
    KIND_ELLIPSOID
};

// Must be the first member of every record: DrawRecord gets a pointer to it and casts that to the
// full record.
struct RecordHead {
    int32_t kind;
    uint32_t flags;
    // Squared distance from the camera; for a reach of 50 units it is 2500.
    float cull;
};
struct CrossRec {
    RecordHead head;
    float size;
    uint32_t colour;
    VuVec centre;
};
struct QuadRec {
    RecordHead head;
    uint32_t colour;
    VuVec p[4];
    VuVec spare; // every record of a kind costs the kind's fixed size
};
struct LineRec {
    RecordHead head;
    uint32_t colour;
    VuVec a, b;
    VuVec spare;
};
struct BoxRec {
    RecordHead head;
    uint32_t colour;
    VuMtx matrix;
    VuVec half;
    VuVec spare;
};
struct CircleRec {
    RecordHead head;
    float radius;
    uint32_t colour;
    VuVec centre;
};
struct ArcRec {
    RecordHead head;
    float radius;
    int32_t centreAngle, width;
    uint32_t colour;
    VuVec origin;
    VuVec spare;
};
struct EllipsoidRec {
    RecordHead head;
    float radius, heightScale;
    uint32_t colour;
    VuVec centre;
    VuVec spare;
};
// The sizes are all multiples of 16, so with a buffer that starts on a 16-byte boundary each
// record starts on one too, as its vectors need when DebugDrawFlush reads them in place.
static_assert(sizeof(CrossRec) == 48 && sizeof(QuadRec) == 96 && sizeof(LineRec) == 64 &&
              sizeof(BoxRec) == 112 && sizeof(CircleRec) == 48 && sizeof(ArcRec) == 64 &&
              sizeof(EllipsoidRec) == 64);
static_assert(offsetof(CrossRec, centre) == 32 && offsetof(BoxRec, matrix) == 16 &&
              offsetof(ArcRec, origin) == 32 && offsetof(EllipsoidRec, centre) == 32);

// Indexed by Kind. The replay steps by these sizes, so they must equal what Emit advances by.
constexpr int32_t kSizes[8] = {0,
                               sizeof(CrossRec),
                               sizeof(QuadRec),
                               sizeof(LineRec),
                               sizeof(BoxRec),
                               sizeof(CircleRec),
                               sizeof(ArcRec),
                               sizeof(EllipsoidRec)};

DebugDrawState &D = DebugDraws;

// Map placement, in the 2D renderer's sixteenths of a pixel.
constexpr float kMapScaleX = 512, kMapScaleY = 256, kMapX = 8000, kMapY = 1920;
// The map window: 140 pixels to either side of the centre at 8000, and 120 pixels above and below
// 1920.
constexpr float kMapLeft = 5760, kMapRight = 10240, kMapTop = 0, kMapBottom = 3840;

// Overwrites only the first word at the position, which is where the next record's kind would
// stand. The replay stops on it.
void PutEnd(uint8_t *at) {
    const int32_t end = KIND_END;
    std::memcpy(at, &end, sizeof end);
}

// Row 3 of the camera matrix is its position. The test is strict, so a cull of 0 rejects
// everything.
bool IsNear(const VuVec *p, const VuMtx &camera, float cull) {
    const float dx = p->x - camera.m[3][0], dy = p->y - camera.m[3][1], dz = p->z - camera.m[3][2];
    return dx * dx + dy * dy + dz * dz < cull;
}

// Brings a world point into the map frame and drops its height. Forward (+z) goes up the screen,
// hence the minus: a local x of 1 and z of 2 give 512 + 8000 = 8512 and -512 + 1920 = 1408.
void MapPoint(const VuVec *p, const VuMtx &frame, float *x, float *y) {
    const ZoVec v = {p->x, p->y, p->z};
    ZoVec local;
    ZoVecMtxInvTransform(&local, &v, &frame);
    *x = local.x * kMapScaleX + kMapX;
    *y = -local.z * kMapScaleY + kMapY;
}

bool OnMap(float x, float y) {
    return x >= kMapLeft && x <= kMapRight && y >= kMapTop && y <= kMapBottom;
}

// A full turn is 65536 units and the table has 32768 steps, so the angle is halved. The mask wraps
// negative angles and those beyond a turn. The cosine is the sine a quarter turn (16384) further
// on.
void SinCos(int angle, float *s, float *c) {
    *s = ZoSinTable[(angle >> 1) & 0x7fff];
    *c = ZoSinTable[((angle + 16384) >> 1) & 0x7fff];
}

// The point at angle t on a horizontal circle: centre + (r sin t, 0, r cos t).
VuVec OnCircle(const VuVec *centre, float r, int t) {
    float s, c;
    SinCos(t, &s, &c);
    return {centre->x + r * s, centre->y, centre->z + r * c, 1};
}

VuVec Transformed(const VuMtx *m, float x, float y, float z) {
    const ZoVec v = {x, y, z};
    ZoVec out;
    ZoVecMtxTransform(&out, &v, m);
    return {out.x, out.y, out.z, 1};
}

// Three lines through the point along the world axes, each reaching h to both sides and so 2h
// long.
void CrossDraw(const VuVec *p, uint32_t colour, int force, uint32_t flags, float h, float cull) {
    const VuVec axes[3] = {{h, 0, 0, 0}, {0, h, 0, 0}, {0, 0, h, 0}};
    for (const VuVec &d : axes) {
        const VuVec a = {p->x - d.x, p->y - d.y, p->z - d.z, 1};
        const VuVec b = {p->x + d.x, p->y + d.y, p->z + d.z, 1};
        DebugLineDraw(&a, &b, colour, force, flags, cull);
    }
}

void QuadDraw(const VuVec *p, uint32_t colour, int force, uint32_t flags, float cull) {
    // The four sides, then both diagonals.
    static constexpr int kEdges[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    for (const auto &e : kEdges)
        DebugLineDraw(&p[e[0]], &p[e[1]], colour, force, flags, cull);
}

void CircleDraw(const VuVec *centre, uint32_t colour, int force, uint32_t flags, float r,
                float cull) {
    VuVec last = OnCircle(centre, r, 0);
    // Sixteen chords of 4096 units each. The last one ends at 65536, which SinCos wraps to 0, so
    // the circle closes.
    for (int k = 1; k <= 16; k++) {
        const VuVec next = OnCircle(centre, r, k * 4096);
        DebugLineDraw(&last, &next, colour, force, flags, cull);
        last = next;
    }
}

void ArcDraw(const VuVec *origin, int centreAngle, int width, uint32_t colour, int force,
             uint32_t flags, float r, float cull) {
    // The arc is spread evenly about its centre angle: a width of 16384 about 0 runs from -8192 to
    // 8192 in eight steps of 2048.
    const int start = centreAngle - (width >> 1);
    // Whole-number division: a width that is no multiple of 8 ends up to 7 units short. The
    // closing spoke starts from the last point reached, so the outline still joins.
    const int step = width / 8;
    VuVec last = OnCircle(origin, r, start);
    DebugLineDraw(origin, &last, colour, force, flags, cull);
    for (int i = 1; i <= 8; i++) {
        const VuVec next = OnCircle(origin, r, start + i * step);
        DebugLineDraw(&last, &next, colour, force, flags, cull);
        last = next;
    }
    DebugLineDraw(origin, &last, colour, force, flags, cull);
}

} // namespace

// All shapes end up here. Without force, the global draw switch must be on. Culling is done line
// by line, so a large shape may appear in part.
void DebugLineDraw(const VuVec *a, const VuVec *b, uint32_t colour, int force, uint32_t flags,
                   float cull) {
    if (!DebugSettings.draw && !force)
        return;
    const VuMtx &camera = ZoCameraGetCurrentRecord()->mtx;
    // A line is kept when either end is near enough. One whose ends are both too far is dropped
    // even if its middle passes close to the camera.
    if (!IsNear(a, camera, cull) && !IsNear(b, camera, cull))
        return;
    if (flags & DEBUGDRAW_3D)
        ZoRndrDebugLineAdd2(colour, a->x, a->y, a->z, b->x, b->y, b->z);
    // The two outputs are independent, so a line with both flags appears in the world and on the
    // map. Without a map frame the map part is skipped.
    if ((flags & DEBUGDRAW_MAP) && DebugDraws.mapFrame) {
        float xa, ya, xb, yb;
        MapPoint(a, *DebugDraws.mapFrame, &xa, &ya);
        MapPoint(b, *DebugDraws.mapFrame, &xb, &yb);
        // One end inside the map window is enough, and the line is passed on whole, so it may
        // reach beyond the window.
        if (OnMap(xa, ya) || OnMap(xb, yb))
            ZoRndr2DLine(int(xa), int(ya), int(xb), int(yb), colour, nullptr);
    }
}

void DebugBoxDraw(const VuMtx *m, const VuVec *half, uint32_t colour, int force, uint32_t flags,
                  float cull) {
    // DebugLineDraw makes the same test; doing it here first saves the eight corner transforms.
    if (!DebugSettings.draw && !force)
        return;
    const float hx = half->x, hy = half->y, hz = half->z;
    // Corners 0 to 3 go round the bottom face and 4 to 7 round the top in the same order, so
    // corner k + 4 lies above corner k. The edge table relies on this.
    const VuVec c[8] = {Transformed(m, -hx, -hy, -hz), Transformed(m, hx, -hy, -hz),
                        Transformed(m, hx, -hy, hz),   Transformed(m, -hx, -hy, hz),
                        Transformed(m, -hx, hy, -hz),  Transformed(m, hx, hy, -hz),
                        Transformed(m, hx, hy, hz),    Transformed(m, -hx, hy, hz)};
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto &e : kEdges)
        DebugLineDraw(&c[e[0]], &c[e[1]], colour, force, flags, cull);
}

void DebugEllipsoidDraw(const VuVec *centre, uint32_t colour, int force, uint32_t flags, float r,
                        float h, float cull) {
    // Nine rings from the top pole (b = 0) to the bottom pole (b = 8).
    VuVec q[9][8];
    for (int b = 0; b <= 8; b++) {
        // Mirrors the lower half onto the upper one: ring 6 uses the angle of ring 2, and ring 4
        // is the equator.
        const int m = b <= 4 ? b : 8 - b;
        float s, c;
        SinCos(m * 4096, &s, &c); // 22.5 degrees a ring
        const float rho = r * s;
        // Height on a sphere of radius r, then scaled by h. With r = 2, ring 2 stands at 45
        // degrees: rho is about 1.414 and the rise about 1.414 times h. The fmax keeps a rounding
        // error at the equator from giving the root of a negative number.
        float rise = std::sqrt(std::fmax(r * r - rho * rho, 0.0f)) * h;
        if (b >= 5)
            rise = -rise;
        for (int k = 0; k < 8; k++) {
            float st, ct;
            SinCos(k * 8192, &st, &ct);
            q[b][k] = {centre->x + ct * rho, centre->y + rise, centre->z + st * rho, 1};
        }
    }
    // Joins each ring to the next and its points to one another, 64 + 56 = 120 lines in all.
    for (int b = 0; b < 8; b++)
        for (int k = 0; k < 8; k++) {
            DebugLineDraw(&q[b][k], &q[b + 1][k], colour, force, flags, cull);
            // Ring 0 is a single point, so it has no outline; ring 8, the other pole, is reached
            // only as the end of the lines from ring 7. The mask joins point 7 back to point 0.
            if (b > 0)
                DebugLineDraw(&q[b][k], &q[b][(k + 1) & 7], colour, force, flags, cull);
        }
}

namespace {

// One record drawn through the primitives.
void DrawRecord(const RecordHead *h, int force) {
    const uint32_t f = h->flags;
    const float cull = h->cull;
    // The casts hold because the head is each record's first member, so the kind must match the
    // record that was written. An unknown kind draws nothing.
    switch (h->kind) {
    case KIND_CROSS: {
        const auto *r = reinterpret_cast<const CrossRec *>(h);
        CrossDraw(&r->centre, r->colour, force, f, r->size, cull);
        break;
    }
    case KIND_QUAD: {
        const auto *r = reinterpret_cast<const QuadRec *>(h);
        QuadDraw(r->p, r->colour, force, f, cull);
        break;
    }
    case KIND_LINE: {
        const auto *r = reinterpret_cast<const LineRec *>(h);
        DebugLineDraw(&r->a, &r->b, r->colour, force, f, cull);
        break;
    }
    case KIND_BOX: {
        const auto *r = reinterpret_cast<const BoxRec *>(h);
        DebugBoxDraw(&r->matrix, &r->half, r->colour, force, f, cull);
        break;
    }
    case KIND_CIRCLE: {
        const auto *r = reinterpret_cast<const CircleRec *>(h);
        CircleDraw(&r->centre, r->colour, force, f, r->radius, cull);
        break;
    }
    case KIND_ARC: {
        const auto *r = reinterpret_cast<const ArcRec *>(h);
        ArcDraw(&r->origin, r->centreAngle, r->width, r->colour, force, f, r->radius, cull);
        break;
    }
    case KIND_ELLIPSOID: {
        const auto *r = reinterpret_cast<const EllipsoidRec *>(h);
        DebugEllipsoidDraw(&r->centre, r->colour, force, f, r->radius, r->heightScale, cull);
        break;
    }
    default:
        break;
    }
}

// Every shape: drawn now with force (unless a frame capture runs), or
// recorded while the budget lasts, an end word behind it.
template <class Rec> void Emit(Rec &rec, Kind kind, uint32_t flags, float cull, int immediate) {
    rec.head = {kind, flags, cull};
    // Immediate shapes bypass the buffer and its budget and, being forced, appear even with the
    // draw switch off.
    if (immediate) {
        if (!AviCaptureHandle())
            DrawRecord(&rec.head, 1);
        return;
    }
    const int32_t size = kSizes[kind];
    // A record that does not fit is left out whole, never cut. A smaller one may still fit
    // afterwards: with 50 bytes left a line (64) is refused but a cross (48) is taken.
    if (!D.write || D.budget < size)
        return;
    std::memcpy(D.write, &rec, sizeof rec);
    D.budget -= size;
    D.write += size;
    // Written after each record so that the buffer can be replayed at any moment. The word is not
    // charged to the budget, so DEBUGDRAW_BUDGET must leave room for it within the buffer.
    PutEnd(D.write);
}

} // namespace

void DebugDrawCross(const VuVec *pos, uint32_t colour, int immediate, uint32_t flags, float size,
                    float cull) {
    CrossRec r{};
    r.size = size;
    r.colour = colour;
    r.centre = *pos;
    Emit(r, KIND_CROSS, flags, cull, immediate);
}

void DebugDrawQuad(const VuVec *p0, const VuVec *p1, const VuVec *p2, const VuVec *p3,
                   uint32_t colour, int immediate, uint32_t flags, float cull) {
    QuadRec r{};
    r.colour = colour;
    r.p[0] = *p0;
    r.p[1] = *p1;
    r.p[2] = *p2;
    r.p[3] = *p3;
    Emit(r, KIND_QUAD, flags, cull, immediate);
}

// An arrow along the matrix's z axis: with a size of 2 the shaft runs from z = -2 to 2 and the
// head spreads from the tip to x = -1 and 1 at the origin. It is recorded as four separate lines,
// so a budget running out can leave it incomplete.
void DebugDrawMarker(const VuMtx *m, uint32_t colour, int immediate, uint32_t flags, float size,
                     float cull) {
    const VuVec tail = Transformed(m, 0, 0, -size), tip = Transformed(m, 0, 0, size),
                right = Transformed(m, size / 2, 0, 0), left = Transformed(m, -size / 2, 0, 0);
    DebugDrawLine(&tail, &tip, colour, immediate, flags, cull);
    DebugDrawLine(&tip, &right, colour, immediate, flags, cull);
    DebugDrawLine(&tip, &left, colour, immediate, flags, cull);
    DebugDrawLine(&right, &left, colour, immediate, flags, cull);
}

void DebugDrawCircle(const VuVec *centre, uint32_t colour, int immediate, uint32_t flags,
                     float radius, float cull) {
    CircleRec r{};
    r.radius = radius;
    r.colour = colour;
    r.centre = *centre;
    Emit(r, KIND_CIRCLE, flags, cull, immediate);
}

void DebugDrawArc(const VuVec *origin, int centreAngle, int width, uint32_t colour, int immediate,
                  uint32_t flags, float radius, float cull) {
    ArcRec r{};
    r.radius = radius;
    r.centreAngle = centreAngle;
    r.width = width;
    r.colour = colour;
    r.origin = *origin;
    Emit(r, KIND_ARC, flags, cull, immediate);
}

void DebugDrawBox(const VuMtx *matrix, const VuVec *half, uint32_t colour, int immediate,
                  uint32_t flags, float cull) {
    BoxRec r{};
    r.colour = colour;
    r.matrix = *matrix;
    r.half = *half;
    Emit(r, KIND_BOX, flags, cull, immediate);
}

// Takes half the edge length: a halfSize of 1 gives a cube 2 units wide.
void DebugDrawCube(const VuMtx *matrix, uint32_t colour, int immediate, uint32_t flags,
                   float halfSize, float cull) {
    const VuVec half = {halfSize, halfSize, halfSize, 0};
    DebugDrawBox(matrix, &half, colour, immediate, flags, cull);
}

// Turned into a box with an unrotated matrix at the middle. Corners (2, 0, 0) and (6, 2, 4) give
// the centre (4, 1, 2) and the half extents (2, 1, 2).
void DebugDrawAABB(const VuVec *min, const VuVec *max, uint32_t colour, int immediate,
                   uint32_t flags, float cull) {
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = (min->x + max->x) / 2;
    m.m[3][1] = (min->y + max->y) / 2;
    m.m[3][2] = (min->z + max->z) / 2;
    const VuVec half = {(max->x - min->x) / 2, (max->y - min->y) / 2, (max->z - min->z) / 2, 0};
    DebugDrawBox(&m, &half, colour, immediate, flags, cull);
}

void DebugDrawLine(const VuVec *a, const VuVec *b, uint32_t colour, int immediate, uint32_t flags,
                   float cull) {
    LineRec r{};
    r.colour = colour;
    r.a = *a;
    r.b = *b;
    Emit(r, KIND_LINE, flags, cull, immediate);
}

void DebugDrawLineRel(const VuVec *a, const VuVec *d, uint32_t colour, int immediate,
                      uint32_t flags, float cull) {
    const VuVec b = {a->x + d->x, a->y + d->y, a->z + d->z, 1};
    DebugDrawLine(a, &b, colour, immediate, flags, cull);
}

// The direction is not normalised, so length is a factor: (0, 0, 2) with a length of 3 reaches 6
// units.
void DebugDrawRay(const VuVec *a, const VuVec *dir, uint32_t colour, int immediate, uint32_t flags,
                  float length, float cull) {
    const VuVec b = {a->x + dir->x * length, a->y + dir->y * length, a->z + dir->z * length, 1};
    DebugDrawLine(a, &b, colour, immediate, flags, cull);
}

void DebugDrawEllipsoid(const VuVec *centre, uint32_t colour, int immediate, uint32_t flags,
                        float radius, float heightScale, float cull) {
    EllipsoidRec r{};
    r.radius = radius;
    r.heightScale = heightScale;
    r.colour = colour;
    r.centre = *centre;
    Emit(r, KIND_ELLIPSOID, flags, cull, immediate);
}

void DebugDrawBufferAlloc(DebugOptions *, uint32_t *cursor) {
    // Rounds the address up to a multiple of 16, for example 4100 to 4112, as the vectors in the
    // records need.
    const uint32_t at = (*cursor + 15) & ~15u;
    D.buffer = reinterpret_cast<uint8_t *>(uintptr_t(at));
    D.write = D.buffer;
    // Nothing can be recorded until the first DebugDrawFrameRestart grants a budget.
    D.budget = 0;
    PutEnd(D.buffer); // the pool's fill is no record
    *cursor = at + DEBUGDRAW_BUFFER_BYTES;
}

// When halted, only the budget is taken away. The records stay in place, so the last frame's
// shapes go on being drawn while new ones are refused.
void DebugDrawFrameRestart(int halted) {
    if (halted || !D.buffer) {
        D.budget = 0;
        return;
    }
    D.budget = DEBUGDRAW_BUDGET;
    D.write = D.buffer;
    // Hides the previous frame's records, whose bytes are still in the buffer, even if nothing is
    // recorded this frame.
    PutEnd(D.write);
}

// Walks the records from the start of the buffer and does not clear them, so a second call draws
// the same shapes again.
void DebugDrawFlush() {
    if (!D.buffer)
        return;
    const uint8_t *p = D.buffer;
    const uint8_t *end = D.buffer + DEBUGDRAW_BUFFER_BYTES;
    while (p + sizeof(RecordHead) <= end) {
        RecordHead head;
        std::memcpy(&head, p, sizeof head);
        // The end word is 0 and so falls below KIND_CROSS. The range test must come before kSizes
        // is indexed, and a record that would run past the buffer ends the walk as well.
        if (head.kind < KIND_CROSS || head.kind > KIND_ELLIPSOID || p + kSizes[head.kind] > end)
            break;
        // Replayed without force, so buffered shapes obey the draw switch in DebugLineDraw.
        DrawRecord(reinterpret_cast<const RecordHead *>(p), 0);
        p += kSizes[head.kind];
    }
}

void DebugDrawRender(const DebugOptions *options) {
    // Buffered shapes are kept out of frame captures here, as Emit does for immediate ones.
    if (AviCaptureHandle() || !options->draw)
        return;
    DebugDrawFlush();
}

void DebugStatusBox() {
    if (!GameSys.displayFps)
        return;
    // The first test that fails picks the colour, so a disabled ZoVisEnable hides the state of the
    // other two. This starting colour remains only when all three are set.
    uint32_t colour = 0x208020;
    if (!ZoVisEnable)
        colour = 0x202020;
    else if (!ZoVisActive)
        colour = 0x202080;
    else if (!ZoVisPvsFound)
        colour = 0x802020;
    ZoRndr2DRect(4800, 144, 800, 384, colour, nullptr);
}
