#pragma once
// VU1 microprogram loading.

// Uploads the default microprograms (two chains, sent in order) and VIF1's
// double-buffer settings.
void ZoVu1LoadDefault();
void ZoVu1LoadDefaultB();
// The default chains: address and quadwords after the tag (0, 0 before the first load).
const void *ZoVu1DefaultChain(int which, int *qwc);
