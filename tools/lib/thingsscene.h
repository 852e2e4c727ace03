#pragma once
// The things scene ("misc/things.gsc"): one small object, placed once per
// named special the game looks up in it (the ammunition pieces, canisters,
// the heart and spheres, the enemy shield, the laser beam, the halos and
// the light shaft).
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

std::vector<std::string> ThingsSceneSpecials();
// A scene of one object with one instance per name, each a named special,
// instance i standing at (10 i, 0, 0).
std::vector<uint8_t> WriteSpecialsScene(const std::vector<std::string> &specials);
std::vector<uint8_t> WriteThingsScene();

} // namespace zotools
