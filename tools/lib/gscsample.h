#pragma once
// The project's own small scene: a material, one object of one geometry
// element, two instances (one a named special), a spline, bounds, a bin and
// a display list that selects the material and calls the geometry: one
// clip group over the object, one material slot, and a batch of a square of
// four coloured corners for the upper VU1 program.
#include <cstdint>
#include <vector>

namespace zotools {

std::vector<uint8_t> GscSampleScene();
// The square's geometry packet alone (CNT then RET; no addresses inside).
std::vector<uint8_t> GscSampleSquarePacket();

} // namespace zotools
