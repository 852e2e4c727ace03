#pragma once
// Effect materials: their shared time and per-frame cache.

// Start-up: the effect screen texture is the renderer's screen copy.
void ZoFxMtlInit();
int ZoFxMtlScreenTexture();               // 0 before start-up
void ZoFxMtlSetTimeStep(float frameTime); // step = frame time x 0.1
// Frame begin: the cache is enabled and emptied, the effect time advances by the step.
void ZoFxMtlFrameBegin();

struct ZoMtl;
struct ZoDisplayBlock;
// 32 records {x, y, 1.0, a} of the material's oscillating offsets at the
// time, turned by the current camera; the same time gives the same records.
float *ZoFxMtlRandomOffsets(const ZoMtl *mtl, float *out, float amplitudeScale, float time);
// The material's offset block as a RET-terminated packet at the display-list
// cursor (shared through the cache), called from the block by a LIGHTS item.
void ZoFxMtlDlistPacket(ZoMtl *mtl, ZoDisplayBlock *block);
