#pragma once
// Memory fill and copy.
#include <cstdint>

void ZoMemCopy(void *dst, const void *src, int count);       // overlapping ranges allowed
void ZoMemCopyQWords(void *dst, const void *src, int count); // count 8-byte units, both 8-aligned
void ZoMemFillQuad(void *dst, int value, int count); // count 16-byte units of the byte value
