#pragma once
// The materials editors draw their markers with: mid grey, opaque, kept
// and drawn over the level (depth mode 0), the last one depth-tested
// (mode 3).
struct ZoMtl;
struct ZoQFnt;

constexpr bool EDMARKER_NO_ALPHA = true; // the blend field cleared as well

// out[0..count) made; a slot stays null when no material was free.
void edmarkerMaterials(ZoMtl **out, int count, bool noAlpha);

// The frame of an editor's info box in 2D units: the grey body at (x, top)
// of w by h, the black title bar above it and the outline, drawn with box.
void edmarkerInfoBox(int x, int top, int w, int h, ZoMtl *box);
// The title "Info Box" in the bar of the box at (x, top); the font is left
// in the body text's colour.
void edmarkerInfoTitle(ZoQFnt *font, int x, int top);
