#pragma once
// Effect materials: their shared time and per-frame cache.

// Start-up: the effect screen texture is the renderer's screen copy.
void ZoFxMtlInit();
int ZoFxMtlScreenTexture();               // 0 before start-up
void ZoFxMtlSetTimeStep(float frameTime); // step = frame time x 0.1
// Frame begin: the cache is enabled and emptied, the effect time advances by the step.
void ZoFxMtlFrameBegin();
void ZoFxMtlReset(); // empties the cache and releases the screen copy
void ZoFxMtlFrame(); // the game frame's hook: nothing to do
// Parameters of every effect material; 2^32 leaves a word unchanged.
constexpr float ZOFXMTL_KEEP = 4294967296.0f;
void ZoFxMtlSetParams(float p0, float p1, float p2, float p3);

struct ZoMtl;
struct ZoDisplayBlock;
struct ZoRndrStream;
// The draw callback of effect types 132-134 and 142: the screen copy in
// phase 1 of type 132, the offset block to VU1 in phase 2.
void ZoFxMtlDraw(ZoMtl *mtl, ZoRndrStream *stream, int phase);
// 32 records {x, y, 1.0, a} of the material's oscillating offsets at the
// time, turned by the current camera; the same time gives the same records.
float *ZoFxMtlRandomOffsets(const ZoMtl *mtl, float *out, float amplitudeScale, float time);
// The material's offset block as a RET-terminated packet at the display-list
// cursor (shared through the cache), called from the block by a LIGHTS item.
void ZoFxMtlDlistPacket(ZoMtl *mtl, ZoDisplayBlock *block);
