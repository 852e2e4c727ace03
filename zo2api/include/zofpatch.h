#pragma once
// Face patches: bicubic Hermite height fields over bilinear quads, refined
// by four-way splits with random displacement (fractal patches and patch
// spheres), cut into 8 x 8 cells, queried, and sent to VU1, whose patch
// program tessellates them with the same split rows and random table.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct ZoMtl;
struct ZoTexDesc;

// Once-only start-up; the value is not used.
void ZoFPatchInit(int value);
int ZoFPatchStarted();

// One patch. Corner order 0 (u 0, v 0), 1 (u 1, v 0), 2 (u 0, v 1), 3
// (u 1, v 1). G's rows run in v (value, v-tangent at 0, v-tangent at 1,
// value), its columns in u (u-tangent at 0, value, u-tangent at 1, value).
// The fourth uv component is the seed: its lowest byte picks a random row.
struct alignas(16) ZoFPatch {
    float G[4][4];
    float pos[4][4]; // x, y, z, w
    float uv[4][4];  // s, t, third, seed
    float dir[4][4]; // displacement; w becomes flags when sent
    int32_t tex, tex2;
    ZoMtl *mtl, *mtl2;
};
static_assert(sizeof(ZoFPatch) == 272);
static_assert(offsetof(ZoFPatch, pos) == 64 && offsetof(ZoFPatch, uv) == 128 &&
              offsetof(ZoFPatch, dir) == 192 && offsetof(ZoFPatch, tex) == 256 &&
              offsetof(ZoFPatch, mtl2) == 268);

// A vertex of the 9 x 9 work grid.
struct alignas(16) ZoFPatchGridVertex {
    float pos[4], dir[4], uv[4];
};
static_assert(sizeof(ZoFPatchGridVertex) == 48);

constexpr int ZOFPATCH_HEIGHTS = 243; // three planes of 81: heights, dh/du, dh/dv

// The random table: 256 rows (0, r, r, 0), made on first use from seed 17.
const float (*ZoFPatchRandomTable())[4];

void ZoFPatchSplitCorners(const float in[4][4], float out0[4][4], float out1[4][4],
                          float out2[4][4], float out3[4][4]);
// The four children into out[0..3] (only G and the corner blocks written).
void ZoFPatchSplit(const ZoFPatch *patch, ZoFPatch *out, float amplitude);
// The 4^(levels - 1) leaves appended at *cursor (advanced).
void ZoFPatchBuildFractal(int levels, const ZoFPatch *patch, ZoFPatch **cursor, float scale,
                          float amplitude, float factor);
void ZoFPatchBuildSphereFace(int levels, const ZoFPatch *patch, ZoFPatch **cursor, float radius,
                             float factor);
void ZoFPatchBuildSphere(int levels, const ZoFPatch *patch, ZoFPatch **cursor, float radius);
// 6 x 4^(levels - 1) patches from the tracked allocator, the caller's.
ZoFPatch *ZoFPatchCreateSphere(int levels, int *count, int radius);

void ZoFPatchBuildGrid(const ZoFPatch *patch, ZoFPatchGridVertex *grid);
void ZoFPatchCellCentre(int i0, int i1, int i2, int i3, int i);
void ZoFPatchGetCellFromGrid(const ZoFPatch *patch, const float *heights, int cell, ZoFPatch *out);
void ZoFPatchGetCell(const ZoFPatch *patch, const float *heights, int cell, ZoFPatch *out);
void ZoFPatchGetCellBilinear(const ZoFPatch *patch, const float *heights, int cell, ZoFPatch *out);
void ZoFPatchDrawCell(const ZoFPatch *patch, const float *heights, int cell, int32_t tex,
                      int32_t tex2, uint32_t flags);
extern int &ZoFPatchCellsFromGrid; // 1 at start: cells from the current grid

void ZoFPatchEvalPoint(float out[3], const ZoFPatch *patch, float u, float v, float h);
float ZoFPatchSampleHeight(const ZoFPatch *patch, int levels, float *du, float *dv, int recordLevel,
                           float u, float v, float amplitude);
void ZoFPatchSurfacePoint(const ZoFPatch *patch, const float tangentU[3], const float tangentV[3],
                          float point[3], float normal[3], float *height, int levels,
                          int recordLevel, float u, float v, float amplitude, float slopeScale);
void ZoFPatchLocate(const ZoFPatch *patch, const float world[3], float *u, float *v,
                    float tangentU[3], float tangentV[3]);
int ZoFPatchProjectPoint(const ZoFPatch *patch, const float world[3], float point[3], float *height,
                         int levels, float normal[3], int recordLevel, float amplitude,
                         float slopeScale);
float ZoFPatchShade(const float light[3], float scale, float bias, float du, float dv);
void ZoFPatchCreateShadeImage(ZoTexDesc *desc, int n, const float light[3], float extent,
                              float scale, float bias);
void ZoFPatchCreateMaterials(ZoMtl **mtl, ZoMtl **mtl2);

// ---- Drawing on VU1 ----

constexpr uint32_t ZOFPATCH_FLAG1 = 0x01, ZOFPATCH_SECOND_PASS = 0x08, ZOFPATCH_SHORT_EXTRAS = 0x10,
                   ZOFPATCH_WIDE = 0x20;

void ZoFPatchBeginFrame();
void ZoFPatchRelease();
void ZoFPatchSetProjection(float fov, float aspect, float nearZ, float farZ);
void ZoFPatchSetDepthRange(float nearZ, float farZ);
void ZoFPatchBegin(int levels, int flag, float size, float bound, float detail, float fogFar,
                   float fogNear, float nearOverride);
void ZoFPatchSetDetail(int levels, float size, float detail, float fogFar, float fogNear);
void ZoFPatchSetCamera(const float vector[4]);
void ZoFPatchDraw(const ZoFPatch *patch, const uint32_t *extras, uint32_t flags);
void ZoFPatchDrawSimple(const ZoFPatch *patch, uint32_t flags);
void ZoFPatchDrawList(const ZoFPatch *patches, int count, uint32_t flags);
// The per-patch packet as a subroutine ending in RET at a 16-byte aligned
// buffer (a misaligned one is a bug: the program stops); the end.
void *ZoFPatchBuildPacket(const ZoFPatch *patch, const uint32_t *extras, uint32_t flags,
                          void *buffer);
void ZoFPatchCallPacket(const void *packet);
void ZoFPatchEnd();
// The patch material's sort level and plane at its creation.
void ZoFPatchSetMaterialOrder(int16_t sortLevel, int plane);
ZoMtl *ZoFPatchMaterial(); // null before ZoFPatchBeginFrame
// The patch program's image: a RET block whose MPG makes it resident at 0.
const uint32_t *ZoFPatchProgramImage();
