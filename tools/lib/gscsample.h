#pragma once
// The project's own small scene: a material, one object of one geometry
// element, two instances (one a named special), a spline, bounds, a bin and
// a display list that selects the material and calls the geometry: one
// clip group over the object, one material slot, and a batch of a square of
// four coloured corners for the upper VU1 program. Textured, the scene also
// carries a small texture of its own, the material uses it and the list
// uploads it before the material; the square is grey and textured across.
// The level's ground is its terrain image ("NKDT") and its physics block
// ("KOVO") holds a few bodies.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gscfile.h"

namespace zotools {

std::vector<uint8_t> GscSampleScene(bool textured = false);
struct PntImage;
// The textured scene's picture: a 16 x 16 checker with a white corner.
PntImage GscSampleTexture();

// One vertex of a strip batch: position, texture coordinates, colour.
struct GscStripVertex {
    float x, y, z, s, t;
    uint32_t r, g, b;
};
// A strip of vertices as one batch for the upper VU1 program: a CNT chain
// that ends in MSCAL, without a closing RET.
void GscStripBatch(std::vector<uint8_t> *out, const std::vector<GscStripVertex> &strip,
                   bool textured);
// A sky seen from inside: a hemisphere of `rings` bands of `segments`
// quads each, its rim `drop` below its centre, coloured from `rim` at the
// rim to `top` at the top (R, G, B). One strip per band.
using GscRgb = std::array<uint32_t, 3>;
std::vector<std::vector<GscStripVertex>> GscSkyHemisphere(float radius, float drop,
                                                          const GscRgb &top = {0x20, 0x40, 0x80},
                                                          const GscRgb &rim = {0x70, 0x80, 0x90},
                                                          int segments = 24, int rings = 8);
// A material record with no texture, opaque; `unlit` draws the vertex
// colours as they are, `white` sets the three colour factors to 1.
std::vector<uint8_t> GscPlainMaterial(bool unlit = false, bool white = false);
// An object of one geometry that draws nothing (NEXT then RET) with the
// given bounds.
GscObject GscEmptyObject(const std::array<float, 3> &min, const std::array<float, 3> &max);
// The square's geometry packet alone (CNT then RET; no addresses inside).
std::vector<uint8_t> GscSampleSquarePacket(bool textured = false);
// Display instances of the square's box, one per name, each of one level
// calling display item item of block 0: the image's instance table.
// One clip group switching block 0 of a display scene image, drawn.
void GscSampleClipGroup(SelfRelImage *d);
void GscSampleDisplayInstances(SelfRelImage *d, const std::vector<std::string> &names,
                               uint32_t item);

} // namespace zotools
