#pragma once
// Ready-to-draw materials around one texture, with fixed colour, alpha and
// blend settings.
#include <cstdint>

struct ZoMtl;

// Almost opaque, so that the materials sort with the translucent ones.
constexpr uint32_t GLUTILS_ALPHA_BITS = 0x3F7FBE77;

// A material around the picture loaded as an image; no texture when it is missing.
ZoMtl *GlutilsMaterialFromImage(const char *name);
// A material around the name's ".pnt" texture read into the pool (*top is
// left 16-aligned); flag sets the second attribute word's bit 2.
ZoMtl *GlutilsMaterialFromPnt(uint8_t **top, uint8_t *end, const char *name, int flag,
                              int alphaMode, int sortLevel, int mode);
