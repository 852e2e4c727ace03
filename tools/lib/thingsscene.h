#pragma once
// The things scene ("misc/things.gsc"): small objects, placed once per
// named special the game looks up in it (the ammunition pieces, canisters,
// the heart and spheres, the enemy shield, the laser beam, the halos and
// the light shaft). The pickups are small coloured diamonds and the light
// shaft a tall beam; the others share one empty object.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

std::vector<std::string> ThingsSceneSpecials();
// A scene with one instance per name, each a named special, instance i
// standing at (10 i, 0, 0); shaped, the pickups' names get their diamonds.
std::vector<uint8_t> WriteSpecialsScene(const std::vector<std::string> &specials,
                                        bool shaped = false);
std::vector<uint8_t> WriteThingsScene();

// The light shaft's beam: two crossed upright quads on the origin, pale at
// the foot and dimmer at the top (one strip batch each, then RET). The level
// draws it four times as tall as it is wide.
constexpr float kShaftHalfWidth = 1.0f, kShaftHeight = 10.0f;
std::vector<uint8_t> LightShaftStream();

} // namespace zotools
