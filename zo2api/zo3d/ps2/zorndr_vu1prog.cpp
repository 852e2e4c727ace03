// The renderer's VU1 programs, as routines the console's VU1 runs on MSCAL.
//
// Which program runs: one routine is registered at each entry address the
// chains start (lower region 0, 2, 10; upper region 0x300, 0x306). It reads
// the block mark at the start of its region in micro memory (the first
// instruction of every uploaded block, see zorndr_vu1.cpp) and runs that
// block's program for the entry, so a CALL of another block at the same load
// address changes what the next MSCAL does, as an upload does. A region
// holding no block, or a block without a program for the entry, does nothing.
// Every upper program continues at 0x300, so an MSCNT always reaches the
// upper program's main entry.
//
// The programs, by block:
//   3, 23 (kinds 6, 7; lower)  matrix set-up at 0 and 2; at 10 the start of
//                              the upper program for what follows
//   4, 5, 6, 7, 9, 10, 12, 15, clipped-primitive batches: triangles at 0x300,
//   20 (the lit and specular   quads at 0x306, in every layout of
//   materials', kinds 4, 3,    zorndr_vu1.h (lit, skinned, lists)
//   the batch stream, 0, 1, 2,
//   5; upper)
//   16 (the fade program;      the same batches, lit with a white tint, every
//   upper)                     colour then scaled by the quadword at 19, the
//                              model matrix taken as affine
//   13, 14 (the effect         the same batches, their texture coordinates
//   materials'; upper)         pushed by the effect offsets first (FxBatch)
//   1 (the overlay's; upper)   2D rectangles at 0x300, reached by the MSCNT
//                              of a 2D packet
//   2 (the fonts'; upper)      glyph sprites at 0x300, reached by the MSCNT
//                              of a glyph packet
//
// Data memory (quadword addresses) read by every program, as the renderer's
// packets place it:
//   0-3     model matrix (MTXLOAD)           4-7   world-to-screen matrix
//   8-11    clip matrix of the guard band    12-18 lights (directions
//   transposed, colours, ambient)            22    camera heading
//   23      light mode (halfword 0)          86    fan GIF tag template (unread:
//           the fonts' glyph records cover it)
//   109     tracking block                   166-169 effect matrix
//   19      material colour                  20-21 material parameter words
//   0x1B2-0x1D1 the effect materials' offset records (FxBatch)
// and written by the matrix set-up for the batch programs:
//   24-27   model-to-screen matrix           28-31 model-to-clip matrix
//   32      x: 1 when batches need clipping (MSCAL 2), 0 when wholly inside
//   33      x: not 0 while the joint shadows' shapes are sent (zorndr_vu1shadow.cpp)
// Relative to the double-buffer TOP, a batch of the clipped-primitive layout
// (zorndr_vu1.h has the lit and skinned vertices and the skin palette):
//   2       x: vertex quadwords (zeroed once drawn, so a later MSCNT on the
//           same buffer draws nothing), y: layout bits ZORNDR_BATCH_...
//   3+3i    x, y, z (floats), w word: the vertex's kick flag
//   4+3i    u, v, p, q x 4096 (integers)     5+3i  colour R, G, B, A
//   210     the batch's GIF tag template (NLOOP = vertex count)
// and the output it builds and kicks there:
//   212-338 the batch's GIF packet: the template, then per vertex ST
//           (u/w, v/w, 1/w), RGBAQ, XYZ2 (sixteenths of a pixel, integer
//           depth, ADC for flagged, culled and clipped-away vertices)
//   340-367 one clipped triangle at a time: the batch's template made a
//           fan, NLOOP set, EOP, then its vertices in the same three registers.
// Matrices are row-vector ones: a point p maps to p.x row0 + p.y row1 +
// p.z row2 + row3.
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "platform/api.h"
#include "ps2packet.h"
#include "zofpatch_vu1.h"
#include "zorndr_vu1.h"
#include "zorndr_vu1_local.h"

namespace {

using Ctx = hw::Vu1::Context;

constexpr uint32_t kVuModel = 0, kVuWorldScreen = 4, kVuClip = 8, kVuLights = 12, kVuMtlColour = 19,
                   kVuLightMode = 23, kVuModelScreen = 24, kVuModelClip = 28, kVuClipOn = 32;
constexpr uint32_t kRelCount = 2, kRelVerts = 3, kRelTag = 210, kRelOut = 212, kRelFan = 340;
constexpr int kMaxBatch = 42;
constexpr uint32_t kTagPrimAt = 15;    // PRIM's place in a GIF tag's second word
constexpr uint32_t kTagIip = 1u << 18; // PRIM's shading bit in a GIF tag's second word
constexpr uint32_t kTagEop = 1u << 15; // in a GIF tag's first word

// ---- Matrix set-up (lower program) -----------------------------------------

// a x b for row-vector matrices of 4 quadwords each.
void MatMul(float *out, const float *a, const float *b) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            out[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] +
                             a[4 * r + 3] * b[12 + c];
}

// MSCAL 0 (model wholly inside) and 2 (crossing the guard band): the model's
// matrices to screen and clip space; MSCNT then continues the upper program.
void MatrixSetup(Ctx &ctx, bool clip) {
    const float *model = ctx.Vec(kVuModel);
    MatMul(ctx.Vec(kVuModelScreen), model, ctx.Vec(kVuWorldScreen));
    MatMul(ctx.Vec(kVuModelClip), model, ctx.Vec(kVuClip));
    uint32_t *flags = ctx.Qword(kVuClipOn);
    flags[0] = clip ? 1 : 0;
    ctx.SetContinue(ZORNDR_PROGRAM_UPPER);
}

// ---- Clipped-primitive batches (upper program) -----------------------------

#define ZO_SPLAT(v, i) _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i))

struct alignas(16) Vert {
    float c[4];   // clip space
    float s[4];   // screen space, homogeneous
    float t[4];   // u, v, 1, 0: the ST quadword's factors of 1 / w
    float col[4]; // R, G, B, A
};

// The planes a clip-space point lies outside of: bit 2k for x, y or z
// (k = 0, 1, 2) above w, bit 2k + 1 below -w.
inline int Outcode(__m128 c) {
    const __m128 w = ZO_SPLAT(c, 3);
    const __m128 negW = _mm_xor_ps(w, _mm_set1_ps(-0.0f));
    const __m128 above = _mm_cmpgt_ps(c, w), below = _mm_cmplt_ps(c, negW);
    // The two masks interleaved lane by lane are the bits in their order.
    return _mm_movemask_ps(_mm_unpacklo_ps(above, below)) |
           (_mm_movemask_ps(_mm_unpackhi_ps(above, below)) & 3) << 4;
}

// A matrix's rows in registers, for a batch's worth of points.
struct Rows {
    __m128 r[4];
    explicit Rows(const float *m)
        : r{_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)} {}
    __m128 Point(__m128 x, __m128 y, __m128 z) const {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, r[0]), _mm_mul_ps(y, r[1])),
                          _mm_add_ps(_mm_mul_ps(z, r[2]), r[3]));
    }
};

// Between the bounds the value fits a signed word, whose conversion is the
// short one (and gives a not-a-number the same bits).
uint32_t Clamp16(float v) {
    return v <= 0.0f ? 0u : v >= 65535.0f ? 65535u : uint32_t(int32_t(v));
}

// The three output quadwords of a vertex, rw its 1 / w (0 for w 0).
__attribute__((always_inline)) inline void EmitWith(uint32_t *q, const Vert &v, uint32_t adc,
                                                    float rw) {
    // Built in a register: a quadword stored as floats and read back whole
    // stalls the store forwarding.
    // (u, v, 1, 0) x 1 / w, the last lane cleared (0 x an infinite 1 / w is
    // not 0).
    _mm_storeu_ps(reinterpret_cast<float *>(q),
                  _mm_and_ps(_mm_mul_ps(_mm_load_ps(v.t), _mm_set1_ps(rw)),
                             _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(q + 4), _mm_cvttps_epi32(_mm_loadu_ps(v.col)));
    // X and Y clamped to 0-65535 and the depth to 0-0xFFFFFF00, all three at
    // once: at or below 0 gives 0, at or above the bound the bound, and in
    // between the truncation (values from 2^31 losing 2^31 first and getting
    // the top bit back), as the scalar conversions give (a not-a-number too).
    const __m128 p = _mm_mul_ps(_mm_loadu_ps(v.s), _mm_set1_ps(rw));
    const __m128 two31 = _mm_set1_ps(2147483648.0f);
    const __m128 big = _mm_cmple_ps(two31, p);
    const __m128i cut = _mm_xor_si128(_mm_cvttps_epi32(_mm_sub_ps(p, _mm_and_ps(big, two31))),
                                      _mm_slli_epi32(_mm_castps_si128(big), 31));
    const __m128 low = _mm_cmple_ps(p, _mm_setzero_ps());
    const __m128 high = _mm_cmpge_ps(p, _mm_setr_ps(65535.0f, 65535.0f, 4294967040.0f, 0.0f));
    const __m128i bounded =
        _mm_or_si128(_mm_andnot_si128(_mm_castps_si128(_mm_or_ps(low, high)), cut),
                     _mm_and_si128(_mm_castps_si128(high),
                                   _mm_setr_epi32(65535, 65535, int32_t(0xFFFFFF00), 0)));
    const __m128i xyz = _mm_and_si128(bounded, _mm_setr_epi32(-1, -1, -1, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(q + 8),
                     _mm_or_si128(xyz, _mm_setr_epi32(0, 0, 0, int32_t(adc << 15))));
}

void Emit(uint32_t *q, const Vert &v, uint32_t adc) {
    EmitWith(q, v, adc, v.s[3] != 0.0f ? 1.0f / v.s[3] : 0.0f);
}

// A batch's vertices into its packet, four reciprocals at a time (a
// division a vertex would wait for each in turn).
void EmitBatch(uint32_t *const *qs, const Vert *v, const uint32_t *adc, int n) {
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    for (int i = 0; i < n; i += 4) {
        const int k = n - i < 4 ? n - i : 4;
        const __m128 w = _mm_setr_ps(v[i].s[3], k > 1 ? v[i + 1].s[3] : 1.0f,
                                     k > 2 ? v[i + 2].s[3] : 1.0f, k > 3 ? v[i + 3].s[3] : 1.0f);
        alignas(16) float rw[4];
        _mm_store_ps(rw, _mm_andnot_ps(_mm_cmpeq_ps(w, zero), _mm_div_ps(one, w)));
        for (int j = 0; j < k; j++)
            EmitWith(qs[i + j], v[i + j], adc[i + j], rw[j]);
    }
}

void Lerp(Vert &o, const Vert &a, const Vert &b, float t) {
    for (int j = 0; j < 4; j++) {
        o.c[j] = a.c[j] + (b.c[j] - a.c[j]) * t;
        o.s[j] = a.s[j] + (b.s[j] - a.s[j]) * t;
        o.col[j] = a.col[j] + (b.col[j] - a.col[j]) * t;
    }
    o.t[0] = a.t[0] + (b.t[0] - a.t[0]) * t;
    o.t[1] = a.t[1] + (b.t[1] - a.t[1]) * t;
    o.t[2] = 1.0f;
    o.t[3] = 0.0f;
}

// Signed distance inside plane k of the clip volume (w -/+ x, y, z).
float Dist(const float *c, int k) {
    const float v = c[k >> 1];
    return k & 1 ? c[3] + v : c[3] - v;
}

// Clips the triangle against the planes in mask and kicks what is left as a
// fan. Flat shading (the batch template's PRIM without IIP) takes the colour
// of the triangle's closing vertex, so every fan vertex gets c's.
void ClipTriangle(Ctx &ctx, uint32_t top, const Vert &a, const Vert &b, const Vert &c, int mask,
                  bool flat) {
    Vert buf[2][9];
    Vert *in = buf[0], *out = buf[1];
    in[0] = a;
    in[1] = b;
    in[2] = c;
    int n = 3;
    for (int k = 0; k < 6 && n >= 3; k++) {
        if (!(mask & 1 << k))
            continue;
        int m = 0;
        for (int i = 0; i < n; i++) {
            const Vert &p = in[i], &q = in[(i + 1) % n];
            const float dp = Dist(p.c, k), dq = Dist(q.c, k);
            if (dp >= 0.0f)
                out[m++] = p;
            if ((dp >= 0.0f) != (dq >= 0.0f))
                Lerp(out[m++], p, q, dp / (dp - dq));
        }
        Vert *t = in;
        in = out;
        out = t;
        n = m;
    }
    if (n < 3)
        return;
    // The fan's tag is the batch's own with the primitive made a fan (lines
    // stay lines) and the packet ended: VU 86 may hold the fonts' glyph
    // records by now, and the batch's tag carries the material's attributes.
    uint32_t *tag = ctx.Qword(top + kRelFan);
    std::memcpy(tag, ctx.Qword(top + kRelTag), 16);
    tag[0] = (tag[0] & ~0xFFFFu) | kTagEop | uint32_t(n);
    if (((tag[1] >> kTagPrimAt) & 7) >= uint32_t(ZOGS_PRIM_TRIANGLE))
        tag[1] = (tag[1] & ~(7u << kTagPrimAt)) | uint32_t(ZOGS_PRIM_TRIFAN) << kTagPrimAt;
    for (int i = 0; i < n; i++) {
        if (flat)
            std::memcpy(in[i].col, c.col, sizeof c.col);
        Emit(ctx.Qword(top + kRelFan + 1 + 3 * uint32_t(i)), in[i], 0);
    }
    ctx.Kick(top + kRelFan);
}

// The batch's layout flags (header y, ZORNDR_BATCH_...) as a template
// argument, so each layout's vertex loop is branch-free.
constexpr uint32_t kList = ZORNDR_BATCH_LIST, kNormals = ZORNDR_BATCH_NORMALS,
                   kSkin = ZORNDR_BATCH_SKIN;

inline __m128 Dot3(__m128 x, __m128 y, __m128 z, const __m128 *r) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, r[0]), _mm_mul_ps(y, r[1])), _mm_mul_ps(z, r[2]));
}

// What lights a vertex, read once a batch: the light mode's inputs and the
// model's rotation rows for the normals.
struct Lighting {
    int mode = 0;      // ZORNDR_LIGHT_...
    __m128 model[3];   // the model matrix's rows: normals to world space
    __m128 dirs[3];    // VU 12-14: directions transposed (x, y, z rows)
    __m128 colours[3]; // VU 15-17: light colours
    __m128 ambient;    // VU 18
    __m128 tint;       // the material colour / 128 (VU 19)
    __m128 env[4];     // VU 12-15 in the mapping mode: normal to texture coordinates
};

void ReadLighting(const Ctx &ctx, Lighting &l) {
    l.mode = int(ctx.Qword(kVuLightMode)[0] & 0xFFFF);
    const float *m = ctx.Vec(kVuModel);
    for (int i = 0; i < 3; i++)
        l.model[i] = _mm_loadu_ps(m + 4 * i);
    for (int i = 0; i < 3; i++) {
        l.dirs[i] = _mm_loadu_ps(ctx.Vec(kVuLights + uint32_t(i)));
        l.colours[i] = _mm_loadu_ps(ctx.Vec(kVuLights + 3 + uint32_t(i)));
    }
    l.ambient = _mm_loadu_ps(ctx.Vec(kVuLights + 6));
    l.tint = _mm_mul_ps(_mm_loadu_ps(ctx.Vec(kVuMtlColour)), _mm_set1_ps(1.0f / 128.0f));
    for (int i = 0; i < 4; i++)
        l.env[i] = _mm_loadu_ps(ctx.Vec(kVuLights + uint32_t(i)));
}

// Lights one vertex from its object-space normal: directional lights mode,
// colour x (ambient + sum of max(0, n . towards light) x light colour) x
// tint, alpha kept; mapping mode, texture coordinates from the normal.
inline void Light(const Lighting &l, __m128 n, Vert &o) {
    // The normal in world space, normalised (the model may scale).
    n = Dot3(ZO_SPLAT(n, 0), ZO_SPLAT(n, 1), ZO_SPLAT(n, 2), l.model);
    __m128 len = _mm_mul_ps(n, n);
    len = _mm_add_ps(_mm_add_ps(ZO_SPLAT(len, 0), ZO_SPLAT(len, 1)), ZO_SPLAT(len, 2));
    const float l2 = _mm_cvtss_f32(len);
    if (l2 > 0.0f)
        n = _mm_mul_ps(n, _mm_set1_ps(1.0f / std::sqrt(l2)));
    const __m128 nx = ZO_SPLAT(n, 0), ny = ZO_SPLAT(n, 1), nz = ZO_SPLAT(n, 2);
    if (l.mode == ZORNDR_LIGHT_DIRECTIONAL) {
        const __m128 d = _mm_max_ps(Dot3(nx, ny, nz, l.dirs), _mm_setzero_ps());
        __m128 light =
            _mm_add_ps(l.ambient, _mm_add_ps(_mm_add_ps(_mm_mul_ps(ZO_SPLAT(d, 0), l.colours[0]),
                                                        _mm_mul_ps(ZO_SPLAT(d, 1), l.colours[1])),
                                             _mm_mul_ps(ZO_SPLAT(d, 2), l.colours[2])));
        light = _mm_mul_ps(light, l.tint);
        alignas(16) float f[4];
        _mm_store_ps(f, _mm_mul_ps(_mm_loadu_ps(o.col), light));
        for (int j = 0; j < 3; j++)
            o.col[j] = f[j] > 255.0f ? 255.0f : f[j];
    } else if (l.mode == ZORNDR_LIGHT_MAPPED) {
        // Stored whole, with the 1 and 0 after them: the packet reads it so.
        _mm_store_ps(o.t, _mm_movelh_ps(_mm_add_ps(Dot3(nx, ny, nz, l.env), l.env[3]),
                                        _mm_setr_ps(1.0f, 0, 0, 0)));
    }
}

// The blend of a skinned vertex's palette matrices by its weights (each
// weight's lowest byte the palette slot), in rows.
inline void Blend(const Ctx &ctx, uint32_t palette, const uint32_t *skin, __m128 *rows) {
    rows[0] = rows[1] = rows[2] = rows[3] = _mm_setzero_ps();
    for (int k = 0; k < 4; k++) {
        const uint32_t w = skin[k];
        if (!(w & ~0xFFu))
            continue;
        float f;
        const uint32_t bits = w & ~0xFFu;
        std::memcpy(&f, &bits, 4);
        const float *m = ctx.Vec(palette + 4 * ((w & 0xFF) % ZORNDR_SKIN_SLOTS));
        const __m128 wk = _mm_set1_ps(f);
        for (int r = 0; r < 4; r++)
            rows[r] = _mm_add_ps(rows[r], _mm_mul_ps(wk, _mm_loadu_ps(m + 4 * r)));
    }
}

// One batch: every vertex (skinned by its palette, lit from its normal when
// the layout carries them) transformed to clip and screen space, each
// triangle the strip closes tested against the guard band: inside ones are
// drawn in the batch's packet, wholly outside ones dropped (ADC), crossing
// ones clipped and kicked as fans (ADC in the packet). kickMask picks the
// w-word bit that marks a vertex that closes no triangle; a list batch marks
// the first two of every three itself.
template <uint32_t kLayout>
void ClipBatchOf(Ctx &ctx, uint32_t kickMask, uint32_t words, bool fade) {
    constexpr uint32_t stride = 3 + ((kLayout & kNormals) ? 1 : 0) + ((kLayout & kSkin) ? 1 : 0);
    constexpr uint32_t normalAt = 3, skinAt = (kLayout & kNormals) ? 4 : 3;
    constexpr int most = (kLayout & kSkin)      ? ZORNDR_SKIN_MAX_VERTICES
                         : (kLayout & kNormals) ? ZORNDR_LIT_MAX_VERTICES
                                                : kMaxBatch;
    const uint32_t top = ctx.top;
    int n = int(words / stride);
    if (n <= 0)
        return;
    if (n > most)
        n = most;
    const Rows ms(ctx.Vec(kVuModelScreen)), mc(ctx.Vec(kVuModelClip));
    const bool clip = ctx.Qword(kVuClipOn)[0] != 0;
    Lighting light;
    if (kLayout & kNormals)
        ReadLighting(ctx, light);
    // The fade program's quadword at 19 scales the colours instead of tinting
    // the light: (1, 1, 1, a) leaves a vertex as the material drew it.
    const __m128 scale = fade ? _mm_loadu_ps(ctx.Vec(kVuMtlColour)) : _mm_set1_ps(1.0f);
    if (fade)
        light.tint = _mm_set1_ps(1.0f);
    Vert v[kMaxBatch];
    int code[kMaxBatch];
    uint32_t adcs[kMaxBatch];
    uint32_t *outs[kMaxBatch];
    uint32_t *tag = ctx.Qword(top + kRelOut);
    std::memcpy(tag, ctx.Qword(top + kRelTag), 16);
    tag[0] = (tag[0] & ~0x7FFFu) | uint32_t(n);
    const bool flat = !(tag[1] & kTagIip);
    for (int i = 0; i < n; i++) {
        const uint32_t base = top + kRelVerts + stride * uint32_t(i);
        const float *p = ctx.Vec(base);
        const int32_t *uv = reinterpret_cast<const int32_t *>(ctx.Qword(base + 1));
        const int32_t *col = reinterpret_cast<const int32_t *>(ctx.Qword(base + 2));
        Vert &o = v[i];
        __m128 x = _mm_set1_ps(p[0]), y = _mm_set1_ps(p[1]), z = _mm_set1_ps(p[2]);
        __m128 normal = _mm_setzero_ps();
        if (kLayout & kNormals)
            normal = _mm_loadu_ps(ctx.Vec(base + normalAt));
        if (kLayout & kSkin) {
            __m128 b[4];
            Blend(ctx, top + ZORNDR_SKIN_PALETTE, ctx.Qword(base + skinAt), b);
            const __m128 q = _mm_add_ps(Dot3(x, y, z, b), b[3]);
            x = ZO_SPLAT(q, 0), y = ZO_SPLAT(q, 1), z = ZO_SPLAT(q, 2);
            if (kLayout & kNormals)
                normal = Dot3(ZO_SPLAT(normal, 0), ZO_SPLAT(normal, 1), ZO_SPLAT(normal, 2), b);
        }
        _mm_store_ps(o.s, ms.Point(x, y, z));
        _mm_store_ps(o.t, _mm_or_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_loadl_epi64(
                                                   reinterpret_cast<const __m128i *>(uv))),
                                               _mm_setr_ps(1.0f / 4096.0f, 1.0f / 4096.0f, 0, 0)),
                                    _mm_setr_ps(0, 0, 1.0f, 0)));
        _mm_storeu_ps(o.col,
                      _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(col))));
        if (kLayout & kNormals)
            Light(light, normal, o);
        if (fade) {
            const __m128 c = _mm_mul_ps(_mm_loadu_ps(o.col), scale);
            _mm_storeu_ps(o.col, _mm_max_ps(_mm_min_ps(c, _mm_set1_ps(255.0f)), _mm_setzero_ps()));
        }
        uint32_t adc = (ctx.Qword(base)[3] & kickMask) != 0;
        if (kLayout & kList)
            adc |= i % 3 != 2;
        if (clip) {
            const __m128 c = mc.Point(x, y, z);
            _mm_store_ps(o.c, c);
            code[i] = Outcode(c);
            if (!adc && i >= 2) {
                const int any = code[i] | code[i - 1] | code[i - 2];
                if (any) {
                    adc = 1;
                    if (!(code[i] & code[i - 1] & code[i - 2]))
                        ClipTriangle(ctx, top, v[i - 2], v[i - 1], o, any, flat);
                }
            }
        }
        adcs[i] = adc;
        outs[i] = ctx.Qword(top + kRelOut + 1 + 3 * uint32_t(i));
    }
    // The packet's vertices after the loop: the clipped fans kicked in it
    // are built elsewhere (from 340), so they go out before it as they did.
    EmitBatch(outs, v, adcs, n);
    ctx.Kick(top + kRelOut);
}

// Reads the batch header (x: vertex quadwords, y: layout) and consumes it,
// so a later MSCNT on the same buffer draws nothing.
// The fade program's callers keep words of their own in the model matrix's
// last column (the placed objects' fade flag in m11, the wind's sway in
// m15): it takes the matrix as affine, so they never project.
void AffineSetup(Ctx &ctx) {
    alignas(16) float model[16];
    std::memcpy(model, ctx.Vec(kVuModel), sizeof model);
    model[3] = model[7] = model[11] = 0.0f;
    model[15] = 1.0f;
    MatMul(ctx.Vec(kVuModelScreen), model, ctx.Vec(kVuWorldScreen));
    MatMul(ctx.Vec(kVuModelClip), model, ctx.Vec(kVuClip));
}

void ClipBatch(Ctx &ctx, uint32_t kickMask, bool fade = false) {
    if (fade)
        AffineSetup(ctx);
    uint32_t *head = ctx.Qword(ctx.top + kRelCount);
    const uint32_t words = head[0], layout = head[1] & (kList | kNormals | kSkin);
    head[0] = 0;
    switch (layout) {
    case 0:
        return ClipBatchOf<0>(ctx, kickMask, words, fade);
    case kList:
        return ClipBatchOf<kList>(ctx, kickMask, words, fade);
    case kNormals:
        return ClipBatchOf<kNormals>(ctx, kickMask, words, fade);
    case kNormals | kList:
        return ClipBatchOf<kNormals | kList>(ctx, kickMask, words, fade);
    case kSkin:
        return ClipBatchOf<kSkin>(ctx, kickMask, words, fade);
    case kSkin | kList:
        return ClipBatchOf<kSkin | kList>(ctx, kickMask, words, fade);
    case kSkin | kNormals:
        return ClipBatchOf<kSkin | kNormals>(ctx, kickMask, words, fade);
    default:
        return ClipBatchOf<kSkin | kNormals | kList>(ctx, kickMask, words, fade);
    }
}

// ---- 2D rectangles (upper program of the overlay) ---------------------------

// Relative to TOP, the rectangle's parameter block:
//   0  X, Y (sixteenths, floats), z (float depth), mode (2 plain, 3 textured;
//      zeroed once drawn, so a later MSCNT on the same buffer draws nothing)
//   1  width, height (sixteenths, floats)     2  colour R, G, B, A
//   3  textured: ua, va, ub, vb (floats)      3 plain, 4 textured: GIF tag
// and the sprite it kicks from 8: the tag, then RGBAQ, ST, XYZ2 of the top
// left and of the bottom right corner.
constexpr uint32_t kRel2dOut = 8;

void Rect2D(Ctx &ctx) {
    const uint32_t top = ctx.top;
    uint32_t *head = ctx.Qword(top);
    const uint32_t mode = head[3];
    if (mode != 2 && mode != 3)
        return;
    head[3] = 0;
    const float *p = ctx.Vec(top), *size = ctx.Vec(top + 1);
    const float *uv = ctx.Vec(top + 3);
    const bool textured = mode == 3;
    uint32_t *out = ctx.Qword(top + kRel2dOut);
    std::memcpy(out, ctx.Qword(top + (textured ? 4 : 3)), 16);
    const float z = p[2];
    const uint32_t depth = z <= 0.0f ? 0u : z >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(z);
    for (int corner = 0; corner < 2; corner++) {
        uint32_t *q = out + 4 + 12 * corner;
        std::memcpy(q, ctx.Qword(top + 2), 16);
        const float st[4] = {textured ? uv[2 * corner] : 0.0f, textured ? uv[2 * corner + 1] : 0.0f,
                             1.0f, 0.0f};
        std::memcpy(q + 4, st, 16);
        q[8] = Clamp16(p[0] + (corner ? size[0] : 0.0f));
        q[9] = Clamp16(p[1] + (corner ? size[1] : 0.0f));
        q[10] = depth;
        q[11] = 0;
    }
    ctx.Kick(top + kRel2dOut);
}

// ---- Glyphs (upper program of the fonts) ------------------------------------

// Data memory, as the font packets place it:
//   0   pen x, y (pixels of the drawing area, centre 2048), z, position count
//   1   colour R, G, B, A             2   scale x, y
//   11  spacing, cell height, 1 / texture width, 1 / texture height
//   13  the sprite GIF tag            15+ glyph records u, v, width, number
// Relative to TOP, a glyph packet: {count, elements, space width, flags},
// then the glyph numbers, one a word (zeroed count once drawn, so the
// start-up MSCAL and a repeated MSCNT draw nothing). Each glyph becomes a
// sprite in UV texel units from 8 on; the pen moves past the last glyph.
constexpr uint32_t kRelGlyphOut = 8;

void Glyphs(Ctx &ctx) {
    uint32_t *head = ctx.Qword(ctx.top);
    const uint32_t count = head[0];
    if (!count || count > 19 || (head[3] & 4))
        return;
    head[0] = 0;
    const int32_t space = int32_t(head[2]);
    const bool fixedDigits = head[3] & 1;
    float *pen = ctx.Vec(0);
    const float *scale = ctx.Vec(2), *metrics = ctx.Vec(11);
    const uint32_t *colour = ctx.Qword(1);
    const uint32_t *numbers = ctx.Qword(ctx.top + 1);
    uint32_t *tag = ctx.Qword(ctx.top + kRelGlyphOut);
    std::memcpy(tag, ctx.Qword(13), 16);
    const float z = pen[2];
    const uint32_t depth = z <= 0.0f ? 0u : z >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(z);
    float x = pen[0];
    const float y = pen[1], h = metrics[1];
    uint32_t sprites = 0;
    for (uint32_t i = 0; i < count && numbers[i]; i++) {
        const uint32_t g = numbers[i] & 0xFFFF;
        const float *rec = ctx.Vec(15 + g);
        float advance = rec[2];
        if (g == ' ' && space)
            advance = float(space);
        else if (fixedDigits && g >= '0' && g <= '9')
            advance = ctx.Vec(15 + '0')[2];
        if (g != ' ') {
            uint32_t *q = tag + 4 + 24 * sprites;
            for (int corner = 0; corner < 2; corner++, q += 12) {
                std::memcpy(q, colour, 16);
                q[4] = Clamp16(16.0f * (rec[0] + (corner ? rec[2] : 0.0f))) & 0x3FFF;
                q[5] = Clamp16(16.0f * (rec[1] + (corner ? h : 0.0f))) & 0x3FFF;
                q[6] = q[7] = 0;
                q[8] = Clamp16(16.0f * (x + (corner ? rec[2] * scale[0] : 0.0f)));
                q[9] = Clamp16(16.0f * (y + (corner ? h * scale[1] : 0.0f)));
                q[10] = depth;
                q[11] = 0;
            }
            sprites++;
        }
        x += (advance + metrics[0]) * scale[0];
    }
    pen[0] = x;
    tag[0] = (tag[0] & ~0x7FFFu) | sprites;
    if (sprites)
        ctx.Kick(ctx.top + kRelGlyphOut);
}

// ---- Effect material batches (upper programs 13 and 14) --------------------

// Data memory of the effect materials, as their packets place it: 19 the
// colour, 20-21 parameter words 0-7 (of the material packet), and the
// offset block of their draw callback at 0x1B2: 32 records {x, y, 1.0, a}.
// The block lies between the batch layouts' vertices and their GIF tag in
// the first double buffer, so only skinned batches (whose palette reaches
// into it) may not follow it.
constexpr uint32_t kVuFxParams = 20, kVuFxOffsets = 0x1B2;
constexpr uint32_t kFxScreen = 13; // block 13 samples at the screen position
constexpr int kFadeBlock = 16;

// The record a vertex takes: a hash of its model-space position, so a vertex
// that two batches or two triangles share is pushed the same way wherever it
// is sent.
inline uint32_t FxRecord(const float *p) {
    uint32_t b[3];
    std::memcpy(b, p, sizeof b);
    return (b[0] * 73856093u ^ b[1] * 19349663u ^ b[2] * 83492791u) >> 27;
}

// Pushes a batch's texture coordinates before it is drawn as any batch is:
// each vertex by its offset record's x and y times parameter word 2 (the
// material's strength over its amplitude). Block 13 first replaces the
// coordinates with the vertex's place on the screen, in the screen-sized
// texture of parameter words 4-7 (1 / 16 P(W), 1 / 16 P(H), W, H; the draw
// area centred at 2048), so type 132 refracts the screen copy behind it;
// block 14 pushes the geometry's own coordinates. The coordinates are
// written as the batch's 12-bit fixed-point words, homogeneous for block 13
// (times the screen w the program divides by again).
void FxBatch(Ctx &ctx, uint32_t kickMask, int block) {
    const uint32_t top = ctx.top;
    const uint32_t *head = ctx.Qword(top + kRelCount);
    const uint32_t layout = head[1];
    const uint32_t stride = 3 + ((layout & kNormals) ? 1 : 0) + ((layout & kSkin) ? 1 : 0);
    const uint32_t skinAt = (layout & kNormals) ? 4 : 3;
    const int most = (layout & kSkin) ? ZORNDR_SKIN_MAX_VERTICES : kMaxBatch;
    int n = int(head[0] / stride);
    if (n > most)
        n = most;
    const float *par = ctx.Vec(kVuFxParams);
    const float push = par[2] * 4096.0f;
    const Rows ms(ctx.Vec(kVuModelScreen));
    const float su = par[4], sv = par[5], ou = 8.0f * par[6] - 32768.0f,
                ov = 8.0f * par[7] - 32768.0f;
    for (int i = 0; i < n; i++) {
        const uint32_t base = top + kRelVerts + stride * uint32_t(i);
        const float *p = ctx.Vec(base);
        const float *rec = ctx.Vec(kVuFxOffsets + FxRecord(p));
        int32_t *uv = reinterpret_cast<int32_t *>(ctx.Qword(base + 1));
        if (block != int(kFxScreen)) {
            uv[0] += int32_t(rec[0] * push);
            uv[1] += int32_t(rec[1] * push);
            continue;
        }
        __m128 x = _mm_set1_ps(p[0]), y = _mm_set1_ps(p[1]), z = _mm_set1_ps(p[2]);
        if (layout & kSkin) {
            __m128 b[4];
            Blend(ctx, top + ZORNDR_SKIN_PALETTE, ctx.Qword(base + skinAt), b);
            const __m128 q = _mm_add_ps(Dot3(x, y, z, b), b[3]);
            x = ZO_SPLAT(q, 0), y = ZO_SPLAT(q, 1), z = ZO_SPLAT(q, 2);
        }
        alignas(16) float sc[4];
        _mm_store_ps(sc, ms.Point(x, y, z));
        uv[0] = int32_t(((sc[0] + ou * sc[3]) * su + rec[0] * par[2] * sc[3]) * 4096.0f);
        uv[1] = int32_t(((sc[1] + ov * sc[3]) * sv + rec[1] * par[2] * sc[3]) * 4096.0f);
    }
    ClipBatch(ctx, kickMask);
}

// ---- Dispatch ----------------------------------------------------------------

int Resident(const Ctx &ctx, uint32_t region) {
    uint32_t w[2];
    std::memcpy(w, ctx.micro + 8 * region, sizeof w);
    return w[0] == ZORNDR_PROGRAM_MARK ? int(w[1]) : 0;
}

// The lower programs: the matrix set-up blocks of program kinds 6 and 7.
bool LowerSetup(int block) {
    return block == 3 || block == 23;
}

// The upper programs that draw clipped-primitive batches: the blocks of
// program kinds 0-5 and the batch stream's.
bool UpperBatch(int block) {
    switch (block) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 12:
    case 15:
    case 20:
        return true;
    default:
        return false;
    }
}

// Programs 1 and 5 (blocks 12 and 20) draw the joint shadows' shapes while
// the shadow objects' flag is set.
bool ShadowShapes(const Ctx &ctx, int block) {
    return (block == 12 || block == 20) && ctx.Qword(ZORNDR_VU_SHADOW_FLAG)[0] != 0;
}

void Lower0(Ctx &ctx) {
    const int block = Resident(ctx, ZORNDR_PROGRAM_LOWER);
    if (LowerSetup(block))
        MatrixSetup(ctx, false);
    else if (block == ZOFPATCH_PROGRAM_ID)
        ZoFPatchVu1Run(ctx);
}
void Lower2(Ctx &ctx) {
    if (LowerSetup(Resident(ctx, ZORNDR_PROGRAM_LOWER)))
        MatrixSetup(ctx, true);
}
// MSCAL 10: the matrices are current; what follows continues the upper program.
void Lower10(Ctx &ctx) {
    if (LowerSetup(Resident(ctx, ZORNDR_PROGRAM_LOWER)))
        ctx.SetContinue(ZORNDR_PROGRAM_UPPER);
}
// 0x300: triangles (strips, lists, groups), the w word's low bit holding ADC;
// with the overlay's block, the 2D rectangle.
void UpperTriangles(Ctx &ctx) {
    const int block = Resident(ctx, ZORNDR_PROGRAM_UPPER);
    if (ShadowShapes(ctx, block))
        ZoVuShadowFixedShape(ctx);
    else if (UpperBatch(block))
        ClipBatch(ctx, 0x1);
    else if (block == 1)
        Rect2D(ctx);
    else if (block == 2)
        Glyphs(ctx);
    else if (block == ZOSPHERE_PROGRAM_ID)
        ZoSphereVu1Run(ctx);
    else if (block == 13 || block == 14)
        FxBatch(ctx, 0x1, block);
    else if (block == kFadeBlock)
        ClipBatch(ctx, 0x1, true);
}
// 0x306: quads as four-vertex strips; the w word is 0x7FFF plus the kick byte.
void UpperQuads(Ctx &ctx) {
    const int block = Resident(ctx, ZORNDR_PROGRAM_UPPER);
    if (UpperBatch(block))
        ClipBatch(ctx, 0x8000);
    else if (block == 13 || block == 14)
        FxBatch(ctx, 0x8000, block);
    else if (block == kFadeBlock)
        ClipBatch(ctx, 0x8000, true);
    ctx.SetContinue(ZORNDR_PROGRAM_UPPER);
}

// The particle program: the envelope table's MSCAL at 0x302 (plain), 0x30A
// (glass) or 0x30C (repeat) continues at the odd address after it, where
// each chunk's MSCNT draws; data that is no chunk goes to the main entry.
void ParticleChunk(Ctx &ctx) {
    if (!ZoVuParticleProgram(ctx)) {
        UpperTriangles(ctx);
        ctx.SetContinue(ZORNDR_PROGRAM_UPPER);
    }
}
void ParticlePlain(Ctx &ctx) {
    if (ShadowShapes(ctx, Resident(ctx, ZORNDR_PROGRAM_UPPER)))
        ZoVuShadowProjectedShape(ctx);
    else
        ZoVuParticleSetup(ctx, ZORNDR_PROGRAM_UPPER + 3);
}
void ShadowMeshes(Ctx &ctx) {
    if (ShadowShapes(ctx, Resident(ctx, ZORNDR_PROGRAM_UPPER)))
        ZoVuShadowMeshes(ctx);
}
void ParticleGlass(Ctx &ctx) {
    ZoVuParticleSetup(ctx, ZORNDR_PROGRAM_UPPER + 11);
}
void ParticleRepeat(Ctx &ctx) {
    ZoVuParticleSetup(ctx, ZORNDR_PROGRAM_UPPER + 13);
}

struct Entry {
    uint32_t address;
    void (*fn)(Ctx &);
};
constexpr Entry kEntries[] = {
    {ZORNDR_PROGRAM_LOWER, Lower0},
    {ZORNDR_PROGRAM_LOWER + 2, Lower2},
    {ZORNDR_PROGRAM_LOWER + 10, Lower10},
    {ZORNDR_PROGRAM_UPPER, UpperTriangles},
    {ZORNDR_PROGRAM_UPPER + 6, UpperQuads},
    {ZORNDR_PROGRAM_UPPER + 2, ParticlePlain},
    {ZORNDR_PROGRAM_UPPER + 4, ShadowMeshes},
    {ZORNDR_PROGRAM_UPPER + 3, ParticleChunk},
    {ZORNDR_PROGRAM_UPPER + 10, ParticleGlass},
    {ZORNDR_PROGRAM_UPPER + 11, ParticleChunk},
    {ZORNDR_PROGRAM_UPPER + 12, ParticleRepeat},
    {ZORNDR_PROGRAM_UPPER + 13, ParticleChunk},
};

} // namespace

void ZoRndrVu1Register() {
    for (const Entry &e : kEntries)
        hw::vu1::RegisterProgram(e.address, e.fn);
}

void ZoRndrVu1Unregister() {
    for (const Entry &e : kEntries)
        hw::vu1::UnregisterProgram(e.address);
}
