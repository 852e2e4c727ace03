#pragma once
// Effect materials: their shared time and per-frame cache.

// Start-up: the effect screen texture is the renderer's screen copy.
void ZoFxMtlInit();
int ZoFxMtlScreenTexture();               // 0 before start-up
void ZoFxMtlSetTimeStep(float frameTime); // step = frame time x 0.1
// Frame begin: the cache is enabled and emptied, the effect time advances by the step.
void ZoFxMtlFrameBegin();
float ZoFxMtlTime();
int ZoFxMtlCacheEnabled();
int ZoFxMtlCacheCount();
