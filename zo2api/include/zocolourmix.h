#pragma once
// Colour mixing of vertex colours between two stored colours per vertex.
#include <cstdint>

// Walks records {destination address, count, count pairs of RGBA colours A
// and B}: before each record stops when the budget is 0 or less or the count
// is 0; otherwise takes the count off the budget and writes, for each pair,
// the red, green and blue bytes of (A x w1 + B x w0) >> 8 into the next
// 4-byte destination (its fourth byte untouched). *cursorOut receives the
// record it stopped at; the remaining budget may be below 0.
int32_t ZoColourMix(void *list, const int32_t weights[2], int32_t budget, void **cursorOut);
