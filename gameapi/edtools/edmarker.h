#pragma once
// The materials editors draw their markers with: mid grey, opaque, kept
// and drawn over the level (depth mode 0), the last one depth-tested
// (mode 3).
struct ZoMtl;

constexpr bool EDMARKER_NO_ALPHA = true; // the blend field cleared as well

// out[0..count) made; a slot stays null when no material was free.
void edmarkerMaterials(ZoMtl **out, int count, bool noAlpha);
