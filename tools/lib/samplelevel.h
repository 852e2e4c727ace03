#pragma once
// The sample disc's start level: its scene (the ground of the sample
// terrain drawn as coloured strips, its terrain image, a start special, the
// start spline and the splines along its wall and its path, the ground's
// material, and its shapes, among them the "skyDome" special of a block
// and material of its own, a glint the scene draws and the sun's glow,
// with the level's own glint path) and its sky-dome scene (one material, a coloured
// band far above).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gscsample.h"

namespace zotools {

constexpr const char *kSampleLevelStart = "StartPos"; // the start special and spline

// A shaped special: a box of half-size `half` at `at` in one colour, drawn
// through its own object when the game draws the special (constructions,
// shootables and the like). The level's shapes are `SampleLevelShapes()`;
// they are the display scene's instances, so the level's specials are
// searched among them, and they draw through the ground's material unless
// they have a block of their own.
struct SampleShape {
    std::string name;
    std::array<float, 3> at{}, half{0.5f, 0.5f, 0.5f};
    uint32_t r = 0x80, g = 0x80, b = 0x80;
    // The scene object behind the special (drawn by the object and wind
    // fields) takes a white material of its own instead of the ground's.
    bool ownMaterial = false;
    // The display instance draws through a display block (and slot) of its
    // own over a white material of its own, so what the game does to that
    // material (a sky dome's depth mode) leaves the ground's alone.
    bool ownBlock = false;
    // The shape's geometry in its own space in place of the box (`half`
    // then only bounds it).
    std::vector<std::vector<GscStripVertex>> strips{};
    // The scene draws the shape itself every frame at the matrix the game
    // gives it (a glint the level turns), not only when the game draws it.
    bool shown = false;
};
std::vector<SampleShape> SampleLevelShapes();

std::vector<uint8_t> SampleLevelScene();
// The same level with further splines (name, points) after its own.
using SampleSplines = std::vector<std::pair<std::string, std::vector<std::array<float, 3>>>>;
std::vector<uint8_t> SampleLevelSceneWith(const SampleSplines &extra);
// ... and other shapes in place of the level's own.
std::vector<uint8_t> SampleLevelSceneWith(const SampleSplines &extra,
                                          const std::vector<SampleShape> &shapes);
std::vector<uint8_t> SampleSkyScene();
// The front-end level: the sample ground with the three rooms' closed areas
// ("MapRoom" straight ahead of the start, "UnlockRoom" and "BossRoom" to the
// sides), the map room's context-move point and its seven Interest points.
std::vector<uint8_t> FrontEndLevelScene();
// The map room's own scene: the looks "Water1" to "Water4" of the Water set.
std::vector<uint8_t> FrontEndMapRoomScene();
// The unlock room's galleries about the front end's "AiCenter" and
// "MasksCenter": "UnlockAi" with the character cells "Ai00" to "Ai035" and
// "Ai0Locked", "UnlockMask" with "Mask0" to "Mask99" and "MaskLocked".
constexpr std::array<float, 3> kUnlockCharactersCentre{-13, 4, -24};
constexpr std::array<float, 3> kUnlockMasksCentre{-26, 7, -24};
std::vector<uint8_t> FrontEndUnlockCharactersScene();
std::vector<uint8_t> FrontEndUnlockMasksScene();
// The hub level: the sample ground with the six exit areas ("mapSpline"
// straight ahead of the start, the others off the way), the map's nodes
// (the fixed places and a node for each zone, the Water zone with its
// level's node "Water1") linked by "From_To" splines, the status models,
// and the arena's camera and spawn points.
std::vector<uint8_t> HubLevelScene();
// The loading screen's controller picture (".pnt").
std::vector<uint8_t> SampleSplashPicture();

} // namespace zotools
