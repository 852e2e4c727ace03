#pragma once
// The glare effect's quads: one small textured quad per glare source shown,
// four world-space corners each, drawn translucent with the glare sprite of
// the debris system's texture page.
#include "zorndr.h"

// Fills the colour and sprite coordinates of every vertex up to count (a
// whole number of quads; a remainder is dropped) and appends the quads to
// the main render stream. Positions are kept.
void GlareDrawQuads(ZoPrimVtx *vertices, int count);
