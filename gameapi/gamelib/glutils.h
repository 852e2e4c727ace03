#pragma once
// Materials made from a ".pnt" texture read into a caller's pool.
#include <cstdint>

struct ZoMtl;

// Reads texture + ".pnt" into the pool (top advanced, 16-aligned) and makes
// a material of colour 1.0, fade 0.999, with the attribute fields given;
// null when the texture does not load.
ZoMtl *GlMakeTexturedMtl(uint32_t *poolTop, uint32_t poolEnd, const char *texture, int streamFlag,
                         int field32, int sortLevel, int field46);
