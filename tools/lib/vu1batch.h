#pragma once
// The VU1 batches of geometry packets (zo2api/include/zorndr_vu1.h): plain,
// lit (with normals), skinned (with palette weights) and triangle lists, and
// the skin packets of skinned elements. Packets carry whole 32-bit words.
#include <cstdint>
#include <vector>

namespace zotools {

struct Vu1Vertex {
    float pos[3] = {};
    float uv[2] = {};
    uint8_t rgba[4] = {0x80, 0x80, 0x80, 0x80};
    float normal[3] = {};
    uint8_t joints[4] = {}; // skinned: joint indexes of the object
    float weights[4] = {};  // skinned: 0 takes no joint
    bool kick = false;      // strips: the vertex closes no triangle
};

struct Vu1BatchLayout {
    uint32_t layout = 0;    // ZORNDR_BATCH_... bits
    uint32_t prim = 4 | 8;  // GS PRIM bits of the GIF tag: strip, Gouraud
    uint32_t entry = 0x300; // MSCAL of each batch
};

// One batch's chain: a CNT with the header, GIF tag and vertices, the MSCAL,
// then RET. Skinned vertices name palette slots: joints[] are turned into
// slots by slotOf (the joint's slot in the batch's palette).
std::vector<uint8_t> Vu1BatchChain(const std::vector<Vu1Vertex> &v, const Vu1BatchLayout &l,
                                   const std::vector<uint8_t> &palette = {});
// A geometry packet of any number of vertices: batches of the layout's size
// (strips repeat their last two vertices), each a CNT, one RET at the end.
std::vector<uint8_t> Vu1GeometryPacket(const std::vector<Vu1Vertex> &v, const Vu1BatchLayout &l);

// A skinned element: its vertices in batches with their palettes.
struct Vu1SkinBatch {
    std::vector<uint8_t> palette; // joint of each slot
    std::vector<uint8_t> chain;   // Vu1BatchChain of the batch
};
std::vector<Vu1SkinBatch> Vu1SkinBatches(const std::vector<Vu1Vertex> &v, const Vu1BatchLayout &l);
// The skin packet's tags: per batch its palette's REF tags and a CALL of
// chainAt[i] (as stored: the image reader adds the packet's start), then RET.
std::vector<uint8_t> Vu1SkinPacket(const std::vector<Vu1SkinBatch> &batches,
                                   const std::vector<uint32_t> &chainAt);

} // namespace zotools
