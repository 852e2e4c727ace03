#pragma once
// Ready-to-draw materials around one texture, with fixed colour, alpha and
// blend settings: the presets and the effect systems' textured materials.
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
// Reads texture + ".pnt" into the pool (top advanced, 16-aligned) and makes
// a material of colour 1.0, fade 0.999, with the attribute fields given;
// null when the texture does not load.
ZoMtl *GlMakeTexturedMtl(uint32_t *poolTop, uint32_t poolEnd, const char *texture, int streamFlag,
                         int field32, int sortLevel, int field46);
