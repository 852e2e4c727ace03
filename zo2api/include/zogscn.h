#pragma once
// Scene services used by the picture read-back: the gamma table.
#include <cstdint>

extern int ZoGScnBrightness; // added to every mapped non-black channel (0 at start)

// min(255, gain x 255 / 255^gamma x i^gamma) for i = 0..255.
const uint8_t *ZoGScnGammaTableSet(float gamma, float gain);
// From a curve: y = b + c x within [x^4, x^(1/4)], entry = min(255, 255 y^a).
const uint8_t *ZoGScnGammaTableCurve(float a, float b, float c);
// Maps the red, green and blue bytes of a pixel in place.
void ZoGScnGammaCorrectRGB(uint8_t *pixel);
