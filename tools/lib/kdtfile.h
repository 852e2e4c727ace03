#pragma once
// Writer of the kd-tree terrain image ("NKDT", version 3): a relocatable
// image whose nine-word header points at the vertex, face, node and leaf
// arrays. The tree is built here from a list of faces: each inner node splits
// its faces at the median centroid on the axis of their widest centroid
// spread, the high child follows its parent and the low child follows the
// high child's subtree; a node with few enough faces becomes a leaf.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zotools {

struct KdtFace {
    std::array<std::array<float, 3>, 4> corners{}; // a, b, c, d (d unused for a triangle)
    bool quad = false;
    uint8_t surface = 0;
    uint16_t flags = 0;
};

struct KdtOptions {
    size_t leafFaces = 2;    // most faces a leaf takes before it is split
    int maxDepth = 24;       // leaves below this depth take whatever is left
    uint32_t vertexWord = 0; // every vertex record's fourth word
    int32_t version = 3;
};

struct KdtImage {
    std::vector<uint8_t> bytes; // the relocatable image
    // Offsets of the header and the arrays inside bytes.
    size_t header = 0, vertices = 0, faces = 0, nodes = 0, leaves = 0;
    uint32_t vertexCount = 0, faceCount = 0, nodeCount = 0, leafCount = 0;
    // Face order in the image: order[i] is the input index of image face i.
    std::vector<uint32_t> order;
};

KdtImage WriteKdTerrain(const std::vector<KdtFace> &faces, const KdtOptions &options = {});

// A small level ground: four floor quads at y 0 over x, z in -10..10
// (surface 1, flags 0), a wall quad at x 10 up to y 5 (surface 2, flags 2)
// and a slope triangle rising from z 12 to 20 (surface 3, flags 4); all face
// up or towards -x.
std::vector<KdtFace> KdtSampleFaces();

} // namespace zotools
