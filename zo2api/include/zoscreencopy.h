#pragma once
// Screen-copy materials: the copy texture made at start-up and the draw
// callback that takes the copy, once per pass over the render planes.
struct ZoMtl;
struct ZoRndrStream;

void ZoScreenCopyInit();    // makes the renderer's copy texture once
void ZoScreenCopyRelease(); // releases it; the stored id stays
int ZoScreenCopyTexture();  // 0 until made
void ZoScreenCopyMtlDraw(ZoMtl *mtl, ZoRndrStream *stream, int phase);
