#pragma once
// Writer of the version-2 terrain tree arrays (nodes, leaves, faces,
// vertices), little-endian, from a list of quads and triangles. Each inner
// node splits its faces at the median centre on the axis of their widest
// centre spread; its high child follows it and its low child follows the high
// child's subtree. Faces come out with cacheSlot 255 and their box corner
// selectors filled in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zotools {

struct Kd2Face {
    std::array<std::array<float, 3>, 4> corners{}; // c0..c3; c3 unused for a triangle
    bool quad = true;
    int8_t value = 0;
    uint8_t faceClass = 0; // 4 bits
};

struct Kd2Options {
    size_t leafFaces = 2; // most faces a leaf takes before it is split
    int maxDepth = 20;    // leaves at this depth take whatever is left
};

struct Kd2Arrays {
    std::vector<uint8_t> nodes, leaves, faces, vertices; // 12, 28, 12 and 12 bytes a record
    uint32_t nodeCount = 0, leafCount = 0, faceCount = 0, vertexCount = 0;
    std::vector<uint32_t> order; // order[i]: the input index of array face i
};

Kd2Arrays WriteKdTree2(const std::vector<Kd2Face> &faces, const Kd2Options &options = {});

// One record of each kind, for hand-made trees.
void Kd2PutNode(std::vector<uint8_t> *out, float lowMax, float highMin, uint16_t child,
                uint8_t axis);
void Kd2PutLeaf(std::vector<uint8_t> *out, const std::array<float, 3> &min,
                const std::array<float, 3> &max, uint16_t faceCount, uint16_t firstFace);

// The arrays as one block: the four counts (u32: nodes, leaves, faces,
// vertices), then the arrays in that order.
std::vector<uint8_t> Kd2Block(const Kd2Arrays &arrays);

} // namespace zotools
