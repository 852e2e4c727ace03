#pragma once
// The benchmark level of the sample disc ("Bench1"): the sample level's
// ground and AI layout dressed with the load of a console level in play.
// Its scene draws a finely cut floor, walls round it and rows of pillars,
// all textured through one mipmapped texture; its sky dome is a coloured
// hemisphere; six creatures stand ahead of the start; a row of smoke
// columns keeps a few hundred particles alive; the player plays its own
// controls recording, looking about and firing at the ground.
#include <cstdint>
#include <vector>

namespace zotools {

constexpr const char *kBenchLevelName = "Bench1";
constexpr int kBenchSkyDome = 1; // Levels/skydomes/Sky1.gsc

std::vector<uint8_t> BenchLevelScene();
std::vector<uint8_t> BenchSkyScene();
// The level's AI data file: the sample layout with its standing creatures.
std::vector<uint8_t> BenchLevelAi();
// The level's particle file: its types and a row of placed plumes.
std::vector<uint8_t> BenchLevelPtl();
// The level's PART list (its smoke columns) over the sample level's types.
std::vector<uint8_t> BenchLevelPar();
// The level's controls recording (the "Test.Rec" layout).
std::vector<uint8_t> BenchControlsRecording();
// Triangles the scene's own geometry holds (the sky dome's not counted).
uint32_t BenchLevelTriangles();

} // namespace zotools
