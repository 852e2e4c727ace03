#pragma once
// Procedural noise over 3D points: value noise through Catmull-Rom splines
// over a 4 x 4 x 4 neighbourhood, and gradient noise blended trilinearly.
// The tables are made from a 16-bit pair generator and kept for the run.
#include <cstdint>

// Builds the table when the seed differs from its own or is 0; 1 when built.
int ZoNoiseValueInit(uint32_t seed);
int ZoNoiseGradientInit(uint32_t seed);
float ZoNoiseValue(const float point[3]);
float ZoNoiseGradient(const float point[3]);
// type 0 value noise, 1 gradient noise; any other type is fatal.
int FNoiseInit(int type, uint32_t seed);
float FNoise(int type, const float point[3]);
