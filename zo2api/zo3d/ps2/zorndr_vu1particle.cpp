// The particle program: the debris chunk packets under an envelope table.
// The table's MSCAL (0x302 plain, 0x30A glass, 0x30C repeat) sets the
// program up; every chunk's MSCNT then draws its slots. Each particle's
// position comes from its start values at the draw time, x = p0 + v a,
// y = y0 + vy a + g a^2, under the model matrix; its quad from the table row
// of its age (a x rate), corners from the row's floats 0-5 in size units of
// 1/10000, colour and alpha from the row's low bytes, texel coordinates
// (sixteenths) from the table's four texture corners, for materials that
// address their texture by texels. A row outside 0-63, or not a number,
// draws nothing: the free-slot marks rely on it.
//
// Data memory read (quadword addresses): 0-3 the model matrix, 4-7 world
// to screen; 0x3B-0x3C block A (gravity, draw time), 0x3D-0x3E the texture
// corners (u, v pairs in corner order), 0x40 + 2i row i; the
// chunk at TOP (its GIF tag, then two quadwords a slot). One particle's
// GIF packet at a time is built after the chunk and kicked.
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "platform/api.h"
#include "ps2packet.h"
#include "zorndr_vu1.h"
#include "zorndr_vu1_local.h"

namespace {

using Ctx = hw::Vu1::Context;

constexpr uint32_t kVuModel = 0, kVuWorldScreen = 4, kBlockA = 0x3B, kCorners = 0x3D, kRows = 0x40;
constexpr uint32_t kOut = 66; // after the chunk's 65 quadwords
constexpr uint32_t kPrimIip = 1u << 3, kPrimAbe = 1u << 6;

// Four values clamped to 0-65535: at or below 0 gives 0, at or above 65535
// gives 65535, in between the truncation (a not-a-number the signed
// conversion's bits), as the scalar clamp gives them.
__m128i Clamp16x4(__m128 v) {
    const __m128 low = _mm_cmple_ps(v, _mm_setzero_ps());
    const __m128 high = _mm_cmpge_ps(v, _mm_set1_ps(65535.0f));
    return _mm_or_si128(
        _mm_andnot_si128(_mm_castps_si128(_mm_or_ps(low, high)), _mm_cvttps_epi32(v)),
        _mm_and_si128(_mm_castps_si128(high), _mm_set1_epi32(65535)));
}

// Four integer vectors transposed: lane c of v[j] becomes lane j of v[c].
inline void Transpose4(__m128i *v) {
    const __m128i a = _mm_unpacklo_epi32(v[0], v[1]), b = _mm_unpacklo_epi32(v[2], v[3]),
                  c = _mm_unpackhi_epi32(v[0], v[1]), d = _mm_unpackhi_epi32(v[2], v[3]);
    v[0] = _mm_unpacklo_epi64(a, b);
    v[1] = _mm_unpackhi_epi64(a, b);
    v[2] = _mm_unpacklo_epi64(c, d);
    v[3] = _mm_unpackhi_epi64(c, d);
}

// A row-vector point (x, y, z each in every lane) through a 4x4 matrix of
// VU memory, each column summed in the order p0 m0 + p1 m1 + p2 m2 + m3.
inline __m128 Transform(__m128 x, __m128 y, __m128 z, const float *m) {
    const __m128 xy =
        _mm_add_ps(_mm_mul_ps(x, _mm_loadu_ps(m)), _mm_mul_ps(y, _mm_loadu_ps(m + 4)));
    return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(z, _mm_loadu_ps(m + 8))), _mm_loadu_ps(m + 12));
}

// Screen units per world unit at depth 1 along x and y: the projection's
// focal terms, taken out of the world-to-screen matrix (its x column is
// focal x camera X + centre x camera Z, its w column camera Z).
void Focal(const float *m, float *fx, float *fy) {
    const float w[3] = {m[3], m[7], m[11]};
    const float ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    for (int axis = 0; axis < 2; axis++) {
        const float c[3] = {m[axis], m[4 + axis], m[8 + axis]};
        const float k = ww > 0.0f ? (c[0] * w[0] + c[1] * w[1] + c[2] * w[2]) / ww : 0.0f;
        float l = 0.0f;
        for (int i = 0; i < 3; i++)
            l += (c[i] - k * w[i]) * (c[i] - k * w[i]);
        (axis ? *fy : *fx) = std::sqrt(l) / (ww > 0.0f ? std::sqrt(ww) : 1.0f);
    }
}

bool IsChunk(const Ctx &ctx, int *slots) {
    const uint32_t *tag = ctx.Qword(ctx.top);
    if (tag[2] == 0x35353513u && tag[3] == 5u && (tag[0] & 0x7FFF) == 32) {
        *slots = 32;
        return true;
    }
    if (tag[2] == 0x52152512u && tag[3] == 0x52521u && (tag[0] & 0x7FFF) == 24) {
        *slots = 12;
        return true;
    }
    return false;
}

} // namespace

namespace {
// A later MSCNT on a buffer the particle program is done with (the matrix
// set-up's continue that may follow) must find neither a chunk nor a batch
// header there.
void Consumed(Ctx &ctx) {
    ctx.Qword(ctx.top)[2] = 0;
    ctx.Qword(ctx.top + 2)[0] = 0;
}
} // namespace

void ZoVuParticleSetup(Ctx &ctx, uint32_t next) {
    Consumed(ctx); // the table's tag, unread
    ctx.SetContinue(next);
}

// Four slots at a time: their positions and screen places in lanes (each
// lane's sums in the order one slot's take them), then each drawn slot's
// packet built and kicked in slot order.
bool ZoVuParticleProgram(Ctx &ctx) {
    int slots = 0;
    if (!IsChunk(ctx, &slots))
        return false;
    const float *model = ctx.Vec(kVuModel);
    const float *screen = ctx.Vec(kVuWorldScreen);
    const float *blockA = ctx.Vec(kBlockA);
    const float gravity = blockA[1], now = blockA[3];
    float fx = 0.0f, fy = 0.0f;
    Focal(screen, &fx, &fy);
    uint32_t uv[4];
    for (int c = 0; c < 4; c++) {
        const uint32_t *q = ctx.Qword(kCorners + uint32_t(c / 2));
        uv[c] = (q[2 * (c % 2)] & 0x3FFF) | (q[2 * (c % 2) + 1] & 0x3FFF) << 16;
    }
    // The matrices' entries each in every lane (too many for the registers:
    // they are read as memory operands).
    alignas(16) float mm[16][4], sm[16][4];
    for (int k = 0; k < 16; k++) {
        _mm_store_ps(mm[k], _mm_set1_ps(model[k]));
        _mm_store_ps(sm[k], _mm_set1_ps(screen[k]));
    }
    const __m128 vNow = _mm_set1_ps(now), vGravity = _mm_set1_ps(gravity);
    const __m128 vKx = _mm_set1_ps(0.0001f / 2.5f * fx), vKy = _mm_set1_ps(-0.0001f * fy);
    uint32_t *out = ctx.Qword(ctx.top + kOut);
    bool started = false;
    for (int i = 0; i < slots; i += 4) {
        __m128 px, py, pz, pt, vx, vy, vz, vr;
        {
            const float *p0 = ctx.Vec(ctx.top + 1 + 2 * uint32_t(i));
            const float *p1 = ctx.Vec(ctx.top + 3 + 2 * uint32_t(i));
            const float *p2 = ctx.Vec(ctx.top + 5 + 2 * uint32_t(i));
            const float *p3 = ctx.Vec(ctx.top + 7 + 2 * uint32_t(i));
            px = _mm_loadu_ps(p0), py = _mm_loadu_ps(p1), pz = _mm_loadu_ps(p2),
            pt = _mm_loadu_ps(p3);
            vx = _mm_loadu_ps(p0 + 4), vy = _mm_loadu_ps(p1 + 4), vz = _mm_loadu_ps(p2 + 4),
            vr = _mm_loadu_ps(p3 + 4);
            _MM_TRANSPOSE4_PS(px, py, pz, pt);
            _MM_TRANSPOSE4_PS(vx, vy, vz, vr);
        }
        const __m128 age = _mm_sub_ps(vNow, pt);
        const __m128 row = _mm_mul_ps(age, vr);
        const int live = _mm_movemask_ps(
            _mm_and_ps(_mm_cmpge_ps(row, _mm_setzero_ps()), _mm_cmplt_ps(row, _mm_set1_ps(64.0f))));
        if (!live)
            continue;
        const __m128 lx = _mm_add_ps(px, _mm_mul_ps(vx, age));
        const __m128 ly = _mm_add_ps(_mm_add_ps(py, _mm_mul_ps(vy, age)),
                                     _mm_mul_ps(_mm_mul_ps(vGravity, age), age));
        const __m128 lz = _mm_add_ps(pz, _mm_mul_ps(vz, age));
        // Column c of a point through a matrix: ((x m0c + y m1c) + z m2c) + m3c.
        auto column = [](const float(*m)[4], int c, __m128 x, __m128 y, __m128 z) {
            const __m128 xy =
                _mm_add_ps(_mm_mul_ps(x, _mm_load_ps(m[c])), _mm_mul_ps(y, _mm_load_ps(m[4 + c])));
            return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(z, _mm_load_ps(m[8 + c]))),
                              _mm_load_ps(m[12 + c]));
        };
        const __m128 wx = column(mm, 0, lx, ly, lz), wy = column(mm, 1, lx, ly, lz),
                     wz = column(mm, 2, lx, ly, lz);
        const __m128 sw = column(sm, 3, wx, wy, wz);
        const int drawn = live & _mm_movemask_ps(_mm_cmpgt_ps(sw, _mm_set1_ps(0.05f)));
        if (!drawn)
            continue; // free, or behind or at the eye
        alignas(16) int32_t rows[4];
        alignas(16) float zs[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(rows), _mm_cvttps_epi32(row));
        const __m128 kx = _mm_div_ps(vKx, sw), ky = _mm_div_ps(vKy, sw);
        const __m128 cx = _mm_div_ps(column(sm, 0, wx, wy, wz), sw);
        const __m128 cy = _mm_div_ps(column(sm, 1, wx, wy, wz), sw);
        _mm_store_ps(zs, _mm_div_ps(column(sm, 2, wx, wy, wz), sw));
        // The four slots' table rows side by side (a slot not drawn reads
        // row 0, whose sums nothing uses): lane j of Fk is slot j's float k.
        const uint32_t *r[4];
        for (int j = 0; j < 4; j++)
            r[j] = ctx.Qword(kRows + 2 * uint32_t(drawn >> j & 1 ? rows[j] : 0));
        __m128 f0 = _mm_loadu_ps(reinterpret_cast<const float *>(r[0])),
               f1 = _mm_loadu_ps(reinterpret_cast<const float *>(r[1])),
               f2 = _mm_loadu_ps(reinterpret_cast<const float *>(r[2])),
               f3 = _mm_loadu_ps(reinterpret_cast<const float *>(r[3]));
        _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
        __m128 f4 = _mm_loadu_ps(reinterpret_cast<const float *>(r[0] + 4)),
               f5 = _mm_loadu_ps(reinterpret_cast<const float *>(r[1] + 4)),
               g2 = _mm_loadu_ps(reinterpret_cast<const float *>(r[2] + 4)),
               g3 = _mm_loadu_ps(reinterpret_cast<const float *>(r[3] + 4));
        _MM_TRANSPOSE4_PS(f4, f5, g2, g3);
        // Corners: (f0, f1), (f0 + f2, f1 + f3), (f4 - f2, f5 - f3) and
        // (f4, f5), in size units from the slot's centre; each slot's sums
        // as it would take them alone.
        const __m128 xc[4] = {
            _mm_add_ps(cx, _mm_mul_ps(f0, kx)), _mm_add_ps(cx, _mm_mul_ps(_mm_add_ps(f0, f2), kx)),
            _mm_add_ps(cx, _mm_mul_ps(_mm_sub_ps(f4, f2), kx)), _mm_add_ps(cx, _mm_mul_ps(f4, kx))};
        const __m128 yc[4] = {
            _mm_add_ps(cy, _mm_mul_ps(f1, ky)), _mm_add_ps(cy, _mm_mul_ps(_mm_add_ps(f1, f3), ky)),
            _mm_add_ps(cy, _mm_mul_ps(_mm_sub_ps(f5, f3), ky)), _mm_add_ps(cy, _mm_mul_ps(f5, ky))};
        const __m128 bound = _mm_set1_ps(65535.0f), zero = _mm_setzero_ps();
        __m128 in = _mm_castsi128_ps(_mm_set1_epi32(-1));
        __m128i xs[4], ys[4];
        for (int c = 0; c < 4; c++) {
            in = _mm_and_ps(
                in, _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(xc[c], zero), _mm_cmplt_ps(xc[c], bound)),
                               _mm_and_ps(_mm_cmpgt_ps(yc[c], zero), _mm_cmplt_ps(yc[c], bound))));
            xs[c] = Clamp16x4(xc[c]);
            ys[c] = Clamp16x4(yc[c]);
        }
        const int inside = _mm_movemask_ps(in);
        // Back to a slot's corners a register: lane c of xs[j] is corner c.
        Transpose4(xs);
        Transpose4(ys);
        for (int j = 0; j < 4; j++) {
            if (!(drawn >> j & 1))
                continue;
            const float z = zs[j];
            const uint32_t depth = z <= 0.0f ? 0u : z >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(z);
            const __m128i rgba = _mm_and_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(r[j])), _mm_set1_epi32(0xFF));
            if (!started) { // the tag and the texel corners are the same for every slot
                started = true;
                const uint64_t tag = ZoGifTag(
                    4, ZOGIF_EOP, 1, ZOGS_PRIM_TRISTRIP | kPrimIip | kPrimAbe, ZOGIF_PACKED, 3);
                out[0] = uint32_t(tag);
                out[1] = uint32_t(tag >> 32);
                out[2] = uint32_t(ZoGifRegs({ZOGIF_UV, ZOGIF_RGBAQ, ZOGIF_XYZ2}));
                out[3] = 0;
                for (int c = 0; c < 4; c++)
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 + 12 * c),
                                     _mm_setr_epi32(int32_t(uv[c]), 0, 0, 0));
            }
            // X, Y and depth words of corner c: its lanes of xs and ys.
            const __m128i xy01 = _mm_unpacklo_epi32(xs[j], ys[j]); // x0 y0 x1 y1
            const __m128i xy23 = _mm_unpackhi_epi32(xs[j], ys[j]); // x2 y2 x3 y3
            const __m128i zw = _mm_setr_epi32(int32_t(depth), 0, 0, 0);
            __m128i *q = reinterpret_cast<__m128i *>(out + 4);
            _mm_storeu_si128(q + 1, rgba);
            _mm_storeu_si128(q + 2, _mm_unpacklo_epi64(xy01, zw));
            _mm_storeu_si128(q + 4, rgba);
            _mm_storeu_si128(q + 5, _mm_unpacklo_epi64(_mm_srli_si128(xy01, 8), zw));
            _mm_storeu_si128(q + 7, rgba);
            _mm_storeu_si128(q + 8, _mm_unpacklo_epi64(xy23, zw));
            _mm_storeu_si128(q + 10, rgba);
            _mm_storeu_si128(q + 11, _mm_unpacklo_epi64(_mm_srli_si128(xy23, 8), zw));
            if (inside >> j & 1)
                ctx.Kick(ctx.top + kOut);
        }
    }
    Consumed(ctx);
    return true;
}
