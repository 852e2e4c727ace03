#pragma once
// The patch sphere: a sphere drawn as the six faces of a cube pushed out onto
// it, each tessellated on VU1 (optionally displaced by a height field of
// 17 x 17 samples, which needs depth 4).
#include <cstdint>

#include "zomath.h"

struct ZoMtl;

// Program data: on, solid, no horizon override (0: computed).
extern int &ZoSphereEnable, &ZoSphereWireframe;
extern float &ZoSphereHorizonOverride;

// Into the material's stream. faceMtls (or null) gives each face its
// material; heights (or null) each face's 289 samples.
void ZoSphereDraw(ZoMtl *mtl, const VuMtx *transform, int depth, uint32_t word, uint32_t word1,
                  uint32_t word2, uint32_t word3, ZoMtl *const *faceMtls, float radius, float f1,
                  float f2, const float *const *heights, uint32_t last);
void ZoSphereDrawDefault(ZoMtl *mtl, const VuMtx *transform, int depth, uint32_t word,
                         uint32_t word1, uint32_t word2, uint32_t word3, ZoMtl *const *faceMtls,
                         float radius, float f1, float f2, const float *const *heights);

// VU1 data memory of the sphere program (quadwords):
//   256-259  the face: corner indices (4 integers into 287-294), then
//            (face, height field given, depth, 0), two spare
//   260-263  transform x world-to-screen      264-267 transform x view
//   268-271  transform x guard-band clip      272 camera position
//   273-275  the camera-facing frame d, u, v  276-285 tolerances x radius
//   286      (horizon distance, depth, radius, 0)
//   287-294  the eight corner directions      295-298 texture corners
//   299      colour constant                  300 strip tag, 301 fan tag
//   400, 520 the output strips (tag and 34 vertices of ST, RGBAQ, XYZ2)
//   720-1015 the face's height samples (x of each quadword)
constexpr uint32_t ZOSPHERE_VU_BLOCK = 256, ZOSPHERE_VU_BLOCK_QW = 52, ZOSPHERE_VU_HEIGHTS = 720,
                   ZOSPHERE_VU_START = 768;
