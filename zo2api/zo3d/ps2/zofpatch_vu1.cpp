// The patch and patch-sphere programs, as routines the console's VU1 runs.
//
// The patch program (MSCAL 0 while its image is resident) reads the patch at
// 1-16 and the constant block (world-to-screen at 0x2c9, the reference
// vector at 0x2fd) and evaluates the height field straight from G on a
// 9 x 9 vertex grid: P = bilerp(pos) + h bilerp(dir). Each vertex is shaded
// by how its surface normal lines up with the reference vector, 48 + 80
// |n . ref| in all three channels. The grid goes out as 16 fans of 10
// vertices (the centre of a 2 x 2 cell block, then its eight outer vertices
// round and the first again), alternating between the two buffer pairs
// 0x200/0x221 and 0x242/0x263, each fan written into both buffers of its
// pair so that one kick draws it in both contexts. A fan with a vertex at or
// behind the eye (w <= 0) is not drawn. The constant block's split and
// level-of-detail rows and the random table are for a refining program; this
// one draws the patch's own height field.
//
// The sphere program (MSCAL 768 while its image is resident) reads the
// sphere block at 256 (zosphere.h lays it out) and draws one face per start:
// a grid of 2^depth cells whose vertices are the face's corner directions
// interpolated and put back on the unit sphere (moved out by the face's
// height samples at 720 when given), taken to the screen by the transform
// times world-to-screen; each row of cells goes out as one triangle strip
// (or line strip) from the strip template, alternating between 400 and 520.
// Vertices are shaded by the colour constant times 0.35 + 0.65 max(0, n .
// -d), d the direction from the camera to the centre.
#include <cmath>
#include <cstring>

#include "zofpatch_vu1.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "zoerror.h"

namespace {

using Ctx = hw::Vu1::Context;

constexpr uint32_t kPatchG = 1, kPatchDir = 5, kPatchUv = 9, kPatchPos = 13;
constexpr uint32_t kBuffers[2][2] = {{0x200, 0x221}, {0x242, 0x263}};
constexpr uint32_t kWorldScreen = 0x2c9, kRef = 0x2fd;

uint32_t Clamp16(float v) {
    return v <= 0.0f ? 0u : v >= 65535.0f ? 65535u : uint32_t(v);
}

uint32_t Depth(float z) {
    return z <= 0.0f ? 0u : z >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(z);
}

struct alignas(16) Out {
    uint32_t q[12]; // ST, RGBAQ, XYZ2
    bool front;     // in front of the eye
};

void Screen(Out &o, const float *m, const float p[3], float s, float t, float shade) {
    float c[4];
    for (int k = 0; k < 4; k++)
        c[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
    o.front = c[3] > 0.0f;
    const float rw = o.front ? 1.0f / c[3] : 0.0f;
    const float st[4] = {s * rw, t * rw, rw, 0.0f};
    std::memcpy(o.q, st, 16);
    const uint32_t g = uint32_t(shade);
    o.q[4] = o.q[5] = o.q[6] = g;
    o.q[7] = 0x80;
    o.q[8] = Clamp16(c[0] * rw);
    o.q[9] = Clamp16(c[1] * rw);
    o.q[10] = Depth(c[2] * rw);
    o.q[11] = 0;
}

void Hermite(float b[4], float db[4], float t) {
    const float t2 = t * t, t3 = t2 * t;
    b[0] = 2 * t3 - 3 * t2 + 1;
    b[1] = t3 - 2 * t2 + t;
    b[2] = t3 - t2;
    b[3] = -2 * t3 + 3 * t2;
    db[0] = 6 * t2 - 6 * t;
    db[1] = 3 * t2 - 4 * t + 1;
    db[2] = 3 * t2 - 2 * t;
    db[3] = -6 * t2 + 6 * t;
}

// The two images in static storage (DMA reads it as main memory), built
// again in place after a reset.
alignas(16) uint32_t images[2][8];

const uint32_t *Image(uint32_t *&slot, uint32_t id, uint32_t address) {
    if (!slot) {
        uint32_t *p = images[id - ZOFPATCH_PROGRAM_ID];
        ZoQwPut(p, ZoDmaTag0(1, 0, ZODMA_RET), 0, ZOVIF_CODE_NOP, ZoVifMpg(2, address));
        ZoQwPut(p + 4, ZORNDR_PROGRAM_MARK, id, 0, 0);
        slot = p;
    }
    return slot;
}

} // namespace

const uint32_t *ZoFPatchProgramImage() {
    return Image(zorndr::rndr.vu1.fpatchImage, ZOFPATCH_PROGRAM_ID, ZORNDR_PROGRAM_LOWER);
}

const uint32_t *ZoSphereProgramImage() {
    return Image(zorndr::rndr.vu1.sphereImage, ZOSPHERE_PROGRAM_ID, ZORNDR_PROGRAM_UPPER);
}

void ZoFPatchVu1Run(Ctx &ctx) {
    const float *G = ctx.Vec(kPatchG);
    const float *dir = ctx.Vec(kPatchDir), *uv = ctx.Vec(kPatchUv), *pos = ctx.Vec(kPatchPos);
    const float *m = ctx.Vec(kWorldScreen), *ref = ctx.Vec(kRef);
    Out grid[81];
    float bu[9][4], dbu[9][4];
    for (int i = 0; i < 9; i++)
        Hermite(bu[i], dbu[i], float(i) / 8.0f);
    for (int j = 0; j < 9; j++) {
        const float v = float(j) / 8.0f;
        const float *bv = bu[j], *dbv = dbu[j];
        // Rows of G weighted by the v basis and its derivative.
        float gv[4], gdv[4];
        for (int c = 0; c < 4; c++) {
            gv[c] = bv[0] * G[c] + bv[1] * G[4 + c] + bv[2] * G[8 + c] + bv[3] * G[12 + c];
            gdv[c] = dbv[0] * G[c] + dbv[1] * G[4 + c] + dbv[2] * G[8 + c] + dbv[3] * G[12 + c];
        }
        for (int i = 0; i < 9; i++) {
            const float u = float(i) / 8.0f;
            const float *b = bu[i], *db = dbu[i];
            const float h = gv[0] * b[1] + gv[1] * b[0] + gv[2] * b[2] + gv[3] * b[3];
            const float hu = gv[0] * db[1] + gv[1] * db[0] + gv[2] * db[2] + gv[3] * db[3];
            const float hv = gdv[0] * b[1] + gdv[1] * b[0] + gdv[2] * b[2] + gdv[3] * b[3];
            const float w0 = (1 - u) * (1 - v), w1 = u * (1 - v), w2 = (1 - u) * v, w3 = u * v;
            float P[3], Pu[3], Pv[3];
            for (int k = 0; k < 3; k++) {
                const float A = w0 * pos[k] + w1 * pos[4 + k] + w2 * pos[8 + k] + w3 * pos[12 + k];
                const float D = w0 * dir[k] + w1 * dir[4 + k] + w2 * dir[8 + k] + w3 * dir[12 + k];
                const float Au = (1 - v) * (pos[4 + k] - pos[k]) + v * (pos[12 + k] - pos[8 + k]);
                const float Av = (1 - u) * (pos[8 + k] - pos[k]) + u * (pos[12 + k] - pos[4 + k]);
                const float Du = (1 - v) * (dir[4 + k] - dir[k]) + v * (dir[12 + k] - dir[8 + k]);
                const float Dv = (1 - u) * (dir[8 + k] - dir[k]) + u * (dir[12 + k] - dir[4 + k]);
                P[k] = A + h * D;
                Pu[k] = Au + hu * D + h * Du;
                Pv[k] = Av + hv * D + h * Dv;
            }
            float n[3] = {Pu[1] * Pv[2] - Pu[2] * Pv[1], Pu[2] * Pv[0] - Pu[0] * Pv[2],
                          Pu[0] * Pv[1] - Pu[1] * Pv[0]};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const float d = len > 0.0f ? (n[0] * ref[0] + n[1] * ref[1] + n[2] * ref[2]) / len : 0;
            const float s = w0 * uv[0] + w1 * uv[4] + w2 * uv[8] + w3 * uv[12];
            const float t = w0 * uv[1] + w1 * uv[5] + w2 * uv[9] + w3 * uv[13];
            Screen(grid[9 * j + i], m, P, s, t, 48.0f + 80.0f * std::fabs(d));
        }
    }
    static constexpr int kRing[9][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2},
                                        {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    int pair = 0;
    for (int by = 0; by < 4; by++)
        for (int bx = 0; bx < 4; bx++) {
            const Out *fan[10];
            fan[0] = &grid[9 * (2 * by + 1) + 2 * bx + 1];
            bool front = fan[0]->front;
            for (int k = 0; k < 9; k++) {
                fan[k + 1] = &grid[9 * (2 * by + kRing[k][1]) + 2 * bx + kRing[k][0]];
                front = front && fan[k + 1]->front;
            }
            if (!front)
                continue;
            for (uint32_t buf : kBuffers[pair]) {
                uint32_t *q = ctx.Qword(buf + 3);
                for (int k = 0; k < 10; k++, q += 12)
                    std::memcpy(q, fan[k]->q, 48);
            }
            ctx.Kick(kBuffers[pair][0]);
            pair ^= 1;
        }
}

namespace {
constexpr uint32_t kSphFace = 256, kSphTs = 260, kSphTv = 264, kSphCorners = 287, kSphTex = 295,
                   kSphColour = 299, kSphStrip = 300, kSphHeights = 720;
constexpr uint32_t kSphOut[2] = {400, 520};
constexpr int kSphMaxN = 16;
} // namespace

void ZoSphereVu1Run(Ctx &ctx) {
    const uint32_t *face = ctx.Qword(kSphFace);
    const uint32_t *info = ctx.Qword(kSphFace + 1);
    const int depth = int(info[2]) < 0 ? 0 : int(info[2]) > 4 ? 4 : int(info[2]);
    const int n = 1 << depth;
    const bool heights = info[1] != 0;
    const float *ts = ctx.Vec(kSphTs), *tv = ctx.Vec(kSphTv), *colour = ctx.Vec(kSphColour);
    const float *c[4];
    for (int k = 0; k < 4; k++)
        c[k] = ctx.Vec(kSphCorners + (face[k] & 7));
    const float *tex = ctx.Vec(kSphTex);
    // View-space normal and position of a unit-sphere point: whether it
    // faces the eye, and its shade.
    auto view = [&](const float *p, float *out) {
        for (int k = 0; k < 3; k++)
            out[k] = p[0] * tv[k] + p[1] * tv[4 + k] + p[2] * tv[8 + k];
    };
    auto facing = [&](const float *dir) {
        float nv[3], pv[3];
        view(dir, nv);
        for (int k = 0; k < 3; k++)
            pv[k] = nv[k] + tv[12 + k];
        return nv[0] * pv[0] + nv[1] * pv[1] + nv[2] * pv[2];
    };
    bool away = true;
    for (const float *k : c)
        away = away && facing(k) > 0.0f;
    if (away)
        return; // every corner turns from the eye
    Out grid[(kSphMaxN + 1) * (kSphMaxN + 1)];
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++) {
            const float u = float(i) / float(n), v = float(j) / float(n);
            const float w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
            float dir[3] = {0, 0, 0};
            for (int k = 0; k < 4; k++)
                for (int a = 0; a < 3; a++)
                    dir[a] += w[k] * c[k][a];
            const float l = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            for (float &a : dir)
                a /= l;
            float r = 1.0f;
            if (heights && n == kSphMaxN)
                r += ctx.Vec(kSphHeights + uint32_t(j * (n + 1) + i))[0];
            const float p[3] = {dir[0] * r, dir[1] * r, dir[2] * r};
            float nv[3], pv[3];
            view(dir, nv);
            for (int k = 0; k < 3; k++)
                pv[k] = p[0] * tv[k] + p[1] * tv[4 + k] + p[2] * tv[8 + k] + tv[12 + k];
            const float pl = std::sqrt(pv[0] * pv[0] + pv[1] * pv[1] + pv[2] * pv[2]);
            const float nl = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
            const float lit = pl > 0.0f && nl > 0.0f
                                  ? -(nv[0] * pv[0] + nv[1] * pv[1] + nv[2] * pv[2]) / (pl * nl)
                                  : 0.0f;
            const float shade = colour[0] * (0.35f + 0.65f * (lit > 0.0f ? lit : 0.0f));
            float s = 0.0f, t = 0.0f;
            for (int k = 0; k < 4; k++) {
                s += w[k] * tex[4 * k];
                t += w[k] * tex[4 * k + 1];
            }
            Screen(grid[j * (n + 1) + i], ts, p, s, t, shade);
        }
    int buffer = 0;
    for (int j = 0; j < n; j++) {
        bool front = true;
        for (int i = 0; i <= n && front; i++)
            front = grid[j * (n + 1) + i].front && grid[(j + 1) * (n + 1) + i].front;
        if (!front)
            continue;
        const uint32_t out = kSphOut[buffer];
        uint32_t *tag = ctx.Qword(out);
        std::memcpy(tag, ctx.Qword(kSphStrip), 16);
        tag[0] = (tag[0] & ~0x7FFFu) | uint32_t(2 * (n + 1));
        uint32_t *q = ctx.Qword(out + 1);
        for (int i = 0; i <= n; i++) {
            std::memcpy(q, grid[j * (n + 1) + i].q, 48);
            std::memcpy(q + 12, grid[(j + 1) * (n + 1) + i].q, 48);
            q += 24;
        }
        ctx.Kick(out);
        buffer ^= 1;
    }
}
