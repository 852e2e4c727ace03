// The console side of the camera: the projection builder, the restore of a
// saved state, and the view-volume tests the vector unit runs in macro mode.
// Without the vector unit the two loaded clip matrices live in a small pair
// with the same lifetime as its registers: until the next load.
#include <cmath>
#include <cstring>

#include "../zocamera_local.h"
#include "zoerror.h"
#include "zovu0.h"

#include "zocamera_ps2_local.h"

CameraPs2State cameraPs2;

namespace {
// An alias into cameraPs2; its Reset assigns in place, so the reference stays valid and sees the
// identity matrices again.
VuMtx (&loaded)[2] = cameraPs2.loaded;

// The clip judgement of one clip-space point against |w|.
int ClipCode(const float *p) {
    const float w = std::fabs(p[3]);
    int code = 0;
    for (int k = 0; k < 3; k++)
        code |= (p[k] > w ? 1 : 0) << (2 * k) | (p[k] < -w ? 2 : 0) << (2 * k);
    return code;
}

float Load(const float *p) {
    float v;
    std::memcpy(&v, p, 4); // boxes need not be aligned
    return v;
}
} // namespace

void ZoCameraBuildProjection(VuMtx *dst, float fov, float aspect, float nearZ, float farZ) {
    // Both error returns come before the first write, so dst keeps its old contents on failure.
    if (std::fabs(farZ - nearZ) <= 0.01f) {
        ZO_ERROR("invalid camera planes");
        return;
    }
    float s, c;
    ZoCameraSinCos(fov, &s, &c);
    if (std::fabs(s) <= 0.01f) {
        ZO_ERROR("invalid camera FOV");
        return;
    }
    const float cot = c / s;
    *dst = ZoMtxZeroConst;
    dst->m[0][0] = aspect * cot;
    dst->m[1][1] = cot;
    dst->m[2][2] = farZ / (farZ - nearZ);
    // Copies view depth into w. With near 1 and far 101, depth 1 projects to 0 and depth 101 to
    // 101 / 101 = 1.
    dst->m[2][3] = 1.0f;
    dst->m[3][2] = -nearZ * farZ / (farZ - nearZ);
}

// n counts from 1. The depth is left alone, so the same entry can be restored again.
void ZoCameraRestoreState(int n) {
    if (n < 1 || n > ZoCam.depth)
        return;
    ZoCam.cur = ZoCam.stack[n - 1];
    ZoCameraHandOver();
}

void ZoCameraLoadClipMatrices(const VuMtx *first, const VuMtx *second, const VuMtx *local) {
    const VuMtx *src[2] = {first, second};
    VuMtx out[2];
    for (int i = 0; i < 2; i++) {
        if (!src[i])
            continue;
        if (local)
            ZoMtxMul4x4(&out[i], local, src[i]);
        else
            out[i] = *src[i];
    }
    // Stored only after both products are done, so a source may itself point into the loaded pair.
    // A null source keeps the matrix of an earlier load.
    for (int i = 0; i < 2; i++)
        if (src[i])
            loaded[i] = out[i];
}

uint32_t ZoCameraClipCodes(const float *min, const float *max) {
    float first[8][4], second[8][4];
    ZoCameraBoxCorners(first, min, max, &loaded[0]);
    ZoCameraBoxCorners(second, min, max, &loaded[1]);
    int all = 63, any = 0;
    for (int i = 0; i < 8; i++) {
        // A bit survives the AND only if all eight corners lie beyond that same plane; corners
        // with codes 1 and 2 give 0, so such a box is not rejected.
        all &= ClipCode(first[i]);
        any |= ClipCode(second[i]);
    }
    return uint32_t(all) | uint32_t(any) << 8;
}

int ZoCameraClipTestBox(const float *min, const float *max, const VuMtx *local, int exact) {
    const ZoCameraState &s = ZoCam.cur;
    // Replaces the loaded pair. Without exact, a box that crosses the view volume but stays within
    // the guard matrix's limits returns 1, not 2.
    ZoCameraLoadClipMatrices(&s.clip, exact ? &s.clip : &s.guardClip, local);
    const uint32_t codes = ZoCameraClipCodes(min, max);
    if (codes & 0x3f)
        return 0;
    return (codes & 0x3f00) ? 2 : 1;
}

int ZoClipSpherePlanes(const float *sphere, const VuMtx planes[2]) {
    const float x = sphere[0], y = sphere[1], z = sphere[2], r = sphere[3];
    int result = 1;
    for (int b = 0; b < 2; b++)
        for (int j = 0; j < 4; j++) {
            const VuMtx &m = planes[b];
            // Each matrix column is one plane, with its offset in row 3.
            const float d = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
            if (d + r < 0.0f)
                return 0;
            if (d - r < 0.0f)
                result = 2;
        }
    return result;
}

int ZoClipBoxPlanes(const float *planes, const float *min, const float *max, int count) {
    for (int k = 0; k < count; k++) {
        const float *p = planes + 4 * k;
        int outside = 0;
        for (int i = 0; i < 8; i++) {
            const float cx = Load((i & 1) ? max : min), cy = Load((i & 2) ? max + 1 : min + 1),
                        cz = Load((i & 4) ? max + 2 : min + 2);
            if (cx * p[0] + cy * p[1] + cz * p[2] + p[3] < 0.0f)
                outside++;
        }
        // Rejects only when one plane has every corner behind it, so a box outside near an edge
        // can still return 1, as does a count of 0.
        if (outside == 8)
            return 0;
    }
    return 1;
}
