// Terrain characters.
#include "terrchar.h"

TerrCharState TerrChars;

void TerrCharStateReset() {
    TerrChars = TerrCharState{};
}
