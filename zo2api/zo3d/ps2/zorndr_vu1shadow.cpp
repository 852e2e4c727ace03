// The joint shadows' shape programs (the upper entries 0x300, 0x302 and 0x304
// of program blocks 12 and 20 while the shadow objects' flag is set).
//
// Each shape is a closed outline (its last point repeats the first) swept
// along the scaled direction into a volume: the outline as it stands and as
// swept (never below the height limit heightMin) as two fans, and the sides
// between them as one strip. A shape whose centre lies above heightMax
// casts nothing. The faces are depth-tested against the view's depth
// (squeezed into the shadow buffer's depth target by the pass), and each
// face that passes adds 127 to the colour (64 x alpha 255, the shape
// material adding by source alpha, the colours wrapping) and writes the
// object's strength bits into the alpha (the frame mask lets only those
// through). From the clear's 127 the colour's bit 7 thus counts the faces in
// front of the scene: set where the scene lies inside a volume, which is
// what the cleanup keeps and the composition subtracts by.
//
// Data memory, relative to TOP, as the shape packets place it:
//   0x02       the meshes' header pair (unread)
//   0x06+3i    mesh entry i: its triangle's three corners (joint space, w unread)
//   0xA5       camera position, heightMax; meshes: x the batch's entry count
//   0xA6-0xA9  the record's joint matrix (row-vector)
//   0xAA       the scaled direction, heightMin
//   0xAB-0xAE  a shape entry's words 0-8 and 10-12: flags, flags, radius;
//              centre; axis A; axis B (joint space)
//   0xAF       fixed shapes: x the outline's point count; projected: 54
//   0xB0+      fixed shapes: the outline (a, b, c, d): centre + a A + c B +
//              radius (b A/|A| + d B/|B|); projected: the eight ring points
//              about the direction (world space), radius out from the centre
//   0xBE-0xC3  meshes: the header's camera, matrix and direction, as 0xA5-0xAA
//   0xD4+      the output packet
// and absolute 4-7, the world-to-screen matrix of the view packet.
#include <cmath>
#include <cstring>

#include "zorndr_vu1.h"
#include "zorndr_vu1_local.h"

namespace {

using Ctx = hw::Vu1::Context;

constexpr uint32_t kVuWorldScreen = 4;
constexpr uint32_t kRelMeshes = 0x06, kRelCamera = 0xA5, kRelEntry = 0xAB, kRelCount = 0xAF,
                   kRelPoints = 0xB0, kRelMeshHeader = 0xBE, kRelOut = 0xD4;
// Nine outline points at most: the output then stays within its buffer.
constexpr uint32_t kMaxPoints = 9, kMaxTriangles = 15;

// PACKED, PRE, registers ST, RGBAQ, XYZ2; fans and strips.
constexpr uint64_t kEop = uint64_t(1) << 15;
constexpr uint64_t kTag = uint64_t(1) << 46 | uint64_t(3) << 60;
constexpr uint32_t kRegs = 0x512, kFan = 5, kStrip = 4;

struct Frame {
    const float *camera, *matrix, *direction;
    const float *worldScreen;
};

void ToWorld(const float *m, const float *p, float *out) {
    for (int c = 0; c < 3; c++)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// Where the point's sweep ends: the whole scaled direction, but no lower
// than heightMin.
void Swept(const Frame &f, const float *p, float *out) {
    const float *d = f.direction;
    float t = 1.0f;
    if (d[1] < 0.0f && p[1] + d[1] < d[3])
        t = p[1] > d[3] ? (p[1] - d[3]) / -d[1] : 0.0f;
    for (int c = 0; c < 3; c++)
        out[c] = p[c] + t * d[c];
}

// The vertex's three output quadwords; false when it lies behind the camera.
bool Vertex(const Frame &f, const float *p, uint32_t *q) {
    const float *m = f.worldScreen;
    float s[4];
    for (int c = 0; c < 4; c++)
        s[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    if (!(s[3] > 0.0f))
        return false;
    const float rw = 1.0f / s[3];
    auto clamp16 = [](float v) { return v <= 0.0f ? 0u : v >= 65535.0f ? 65535u : uint32_t(v); };
    const float st[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::memcpy(q, st, 16);
    q[4] = q[5] = q[6] = 64; // with alpha 255 the material adds 127 a face
    q[7] = 255;
    q[8] = clamp16(s[0] * rw);
    q[9] = clamp16(s[1] * rw);
    const float z = s[2] * rw;
    q[10] = z <= 0.0f ? 0u : z >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(z);
    q[11] = 0;
    return true;
}

uint32_t *Tag(uint32_t *q, uint32_t n, uint32_t prim, bool last) {
    const uint64_t t = kTag | uint64_t(prim) << 47 | n | (last ? kEop : 0);
    q[0] = uint32_t(t);
    q[1] = uint32_t(t >> 32);
    q[2] = kRegs;
    q[3] = 0;
    return q + 4;
}

// The volume of the closed outline p (n points, the last the first again):
// near fan, swept fan, sides. Nothing when a point is behind the camera.
void Volume(Ctx &ctx, const Frame &f, const float (*p)[3], uint32_t n) {
    if (n < 4 || n > kMaxPoints)
        return;
    float swept[kMaxPoints][3];
    for (uint32_t k = 0; k < n; k++)
        Swept(f, p[k], swept[k]);
    uint32_t *out = ctx.Qword(ctx.top + kRelOut), *q = out;
    q = Tag(q, n - 1, kFan, false);
    for (uint32_t k = 0; k + 1 < n; k++, q += 12)
        if (!Vertex(f, p[k], q))
            return;
    q = Tag(q, n - 1, kFan, false);
    for (uint32_t k = 0; k + 1 < n; k++, q += 12)
        if (!Vertex(f, swept[k], q))
            return;
    q = Tag(q, 2 * n, kStrip, true);
    for (uint32_t k = 0; k < n; k++, q += 24)
        if (!Vertex(f, p[k], q) || !Vertex(f, swept[k], q + 12))
            return;
    ctx.Kick(ctx.top + kRelOut);
}

// The outline packets leave a batch header at 0x02 (3 x the strip's loop
// count); cleared as every batch program clears its own, so that a later
// MSCNT on this buffer draws nothing.
void ClearHeader(Ctx &ctx) {
    ctx.Qword(ctx.top + 0x02)[0] = 0;
    // Like every upper program, continue at the main entry.
    ctx.SetContinue(ZORNDR_PROGRAM_UPPER);
}

Frame FrameAt(const Ctx &ctx, uint32_t camera) {
    return {ctx.Vec(ctx.top + camera), ctx.Vec(ctx.top + camera + 1), ctx.Vec(ctx.top + camera + 5),
            ctx.Vec(kVuWorldScreen)};
}

float Length(const float *v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

void ZoVuShadowFixedShape(Ctx &ctx) {
    ClearHeader(ctx);
    const Frame f = FrameAt(ctx, kRelCamera);
    const float *e = ctx.Vec(ctx.top + kRelEntry);
    const float *centre = ctx.Vec(ctx.top + kRelEntry + 1);
    const float *A = ctx.Vec(ctx.top + kRelEntry + 2), *B = ctx.Vec(ctx.top + kRelEntry + 3);
    const uint32_t n = ctx.Qword(ctx.top + kRelCount)[0];
    if (n > kMaxPoints)
        return;
    float mid[3];
    ToWorld(f.matrix, centre, mid);
    if (mid[1] > f.camera[3])
        return;
    const float la = Length(A), lb = Length(B), r = e[2];
    const float ua = la > 0.0f ? r / la : 0.0f, ub = lb > 0.0f ? r / lb : 0.0f;
    float world[kMaxPoints][3];
    for (uint32_t k = 0; k < n; k++) {
        const float *p = ctx.Vec(ctx.top + kRelPoints + k);
        float local[3];
        for (int c = 0; c < 3; c++)
            local[c] = centre[c] + (p[0] + p[1] * ua) * A[c] + (p[2] + p[3] * ub) * B[c];
        ToWorld(f.matrix, local, world[k]);
    }
    Volume(ctx, f, world, n);
}

void ZoVuShadowProjectedShape(Ctx &ctx) {
    ClearHeader(ctx);
    const Frame f = FrameAt(ctx, kRelCamera);
    const float r = ctx.Vec(ctx.top + kRelEntry)[2];
    float mid[3];
    ToWorld(f.matrix, ctx.Vec(ctx.top + kRelEntry + 1), mid);
    if (mid[1] > f.camera[3])
        return;
    float world[9][3];
    for (uint32_t k = 0; k < 9; k++) {
        const float *ring = ctx.Vec(ctx.top + kRelPoints + k % 8);
        for (int c = 0; c < 3; c++)
            world[k][c] = mid[c] + r * ring[c];
    }
    Volume(ctx, f, world, 9);
}

void ZoVuShadowMeshes(Ctx &ctx) {
    ClearHeader(ctx);
    const Frame f = FrameAt(ctx, kRelMeshHeader);
    uint32_t n = ctx.Qword(ctx.top + kRelCamera)[0];
    if (n > kMaxTriangles)
        n = kMaxTriangles;
    for (uint32_t i = 0; i < n; i++) {
        float world[4][3];
        for (uint32_t k = 0; k < 4; k++)
            ToWorld(f.matrix, ctx.Vec(ctx.top + kRelMeshes + 3 * i + k % 3), world[k]);
        Volume(ctx, f, world, 4);
    }
}
