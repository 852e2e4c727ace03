#pragma once
// Writers of the visibility chunks of a scene file: "OCLU" (the visible-set
// grid), "ITRE" (the instance tree) and "PORT" (rooms and portals). Each
// returns the chunk's data image; address fields hold offsets from the
// image start (0 for none), as the scene reader relocates them.
#include <array>
#include <cstdint>
#include <vector>

namespace zotools {

struct GridSpec {
    int32_t columns = 1, rows = 1;
    float minX = 0, maxX = 1, minZ = 0, maxZ = 1;
    int32_t packing = 0; // 1: rows are packed with PackRow
    int32_t rowSize = 0;
    std::vector<std::vector<uint8_t>> cells; // columns * rows, row-major by z; empty: no row
};
// cells per unit follow from the bounds and the cell counts.
std::vector<uint8_t> WriteGridChunk(const GridSpec &grid);
// Run-length packing of one row (runs of 0x00, of 0xFF, and literals).
std::vector<uint8_t> PackRow(const std::vector<uint8_t> &row);

struct TreeBox {
    float centre[3], extent[3];
};
struct TreeNode {
    uint16_t box, subtreeCount, childCount, firstChild, ownCount, firstObject;
};
struct TreeSpec {
    std::vector<uint16_t> objects;
    std::vector<TreeBox> objectBoxes;
    std::vector<TreeNode> nodes;
    std::vector<TreeBox> nodeBoxes;
    std::vector<uint16_t> roots;
    std::vector<float> fars;
};
std::vector<uint8_t> WriteTreeChunk(const TreeSpec &tree);

struct PortalRoomSpec {
    std::vector<uint16_t> objects;
    std::vector<std::array<float, 4>> planes; // normals point out of the room
    std::vector<uint16_t> portals;
    int32_t flags = 0;
    uint8_t priority = 0;
};
struct PortalSpec {
    std::array<float, 4> plane;
    std::vector<std::array<float, 3>> vertices;
    int16_t backRoom, frontRoom;
    int32_t flags = 1; // open
};
std::vector<uint8_t> WritePortalChunk(const std::vector<PortalRoomSpec> &rooms,
                                      const std::vector<PortalSpec> &portals, int32_t version = 1);

} // namespace zotools
