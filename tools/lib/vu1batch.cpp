/*
 * Cuts vertices into batches that fit the vector unit's memory and wraps each in a DMA chain that
 * unpacks it and starts the program. Plain geometry joins its batches into one packet with a
 * single RET. Skinned batches keep separate chains, each with a palette of the joints it uses; the
 * skin packet sends those joints' matrices and then calls the chain.
 */
#include "vu1batch.h"

#include <algorithm>
#include <cstring>

#include "gscfile.h"
#include "zo2api/include/ps2packet.h"
#include "zo2api/include/zorndr_vu1.h"

namespace zotools {

namespace {

constexpr auto Put = PutQw;
constexpr auto Bits = FloatBits;
// Quadwords per vertex: position, texture coordinates and colour, then the optional normal and
// weights.
uint32_t Stride(uint32_t layout) {
    return 3 + (layout & ZORNDR_BATCH_NORMALS ? 1 : 0) + (layout & ZORNDR_BATCH_SKIN ? 1 : 0);
}
int Most(uint32_t layout) {
    return layout & ZORNDR_BATCH_SKIN ? ZORNDR_SKIN_MAX_VERTICES : ZORNDR_LIT_MAX_VERTICES;
}

// Batches of at most the layout's vertices: lists cut at multiples of
// three, strips overlapping by two vertices.
std::vector<std::vector<Vu1Vertex>> Split(const std::vector<Vu1Vertex> &v, uint32_t layout,
                                          int most) {
    std::vector<std::vector<Vu1Vertex>> out;
    const bool list = layout & ZORNDR_BATCH_LIST;
    if (list)
        most -= most % 3;
    size_t at = 0;
    while (at < v.size()) {
        const size_t n = std::min(v.size() - at, size_t(most));
        std::vector<Vu1Vertex> b(v.begin() + long(at), v.begin() + long(at + n));
        if (!list && at) // a continued strip: its first two close nothing
            b[0].kick = b[1].kick = true;
        out.push_back(b);
        // Stopping here matters for strips: stepping back two vertices from the end would repeat
        // the last pair for ever. With most = 10, a strip of 20 gives vertices 0 to 9, 8 to 17 and
        // 16 to 19.
        if (at + n >= v.size())
            break;
        at += list ? n : n - 2;
    }
    return out;
}

} // namespace

std::vector<uint8_t> Vu1BatchChain(const std::vector<Vu1Vertex> &v, const Vu1BatchLayout &l,
                                   const std::vector<uint8_t> &palette) {
    const uint32_t stride = Stride(l.layout), n = uint32_t(v.size());
    // Built apart from its tag, which needs the finished size. Each UNPACK sits in the last word
    // of a quadword, so its data starts on the next one.
    std::vector<uint8_t> body;
    Put(&body, 0, 0, ZoVifStcycl(1, 1), ZoVifUnpack(ZOVIF_V4_32, 1, 210, ZOVIF_UNPACK_REL));
    const uint64_t tag = ZoGifTag(n, ZOGIF_EOP, 1, l.prim, ZOGIF_PACKED, 3);
    Put(&body, uint32_t(tag), uint32_t(tag >> 32),
        uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})), 0);
    Put(&body, 0, 0, 0, ZoVifUnpack(ZOVIF_V4_32, 1, 2, ZOVIF_UNPACK_REL));
    Put(&body, stride * n, l.layout, 0, 0);
    // The vertices start at quadword 3 and the GIF tag stands at 210, so stride * n must not
    // exceed 207.
    Put(&body, 0, 0, 0, ZoVifUnpack(ZOVIF_V4_32, stride * n, 3, ZOVIF_UNPACK_REL));
    for (const Vu1Vertex &p : v) {
        Put(&body, Bits(p.pos[0]), Bits(p.pos[1]), Bits(p.pos[2]), p.kick ? 1 : 0);
        // Fixed point with 12 fraction bits, so 0.5 becomes 2048; the signed step keeps negative
        // coordinates valid.
        Put(&body, uint32_t(int32_t(p.uv[0] * 4096)), uint32_t(int32_t(p.uv[1] * 4096)), 4096,
            4096);
        Put(&body, p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]);
        if (l.layout & ZORNDR_BATCH_NORMALS)
            Put(&body, Bits(p.normal[0]), Bits(p.normal[1]), Bits(p.normal[2]), 0);
        if (l.layout & ZORNDR_BATCH_SKIN) {
            uint32_t w[4] = {};
            for (int k = 0; k < 4; k++) {
                if (p.weights[k] == 0.0f)
                    continue;
                // The palette must already hold every joint that has a weight. The slot replaces
                // the low 8 bits of the weight's float, a negligible loss: 0.5 in slot 3 becomes
                // 0x3F000003.
                const auto slot = std::find(palette.begin(), palette.end(), p.joints[k]);
                w[k] = (Bits(p.weights[k]) & ~0xFFu) | uint32_t(slot - palette.begin());
            }
            Put(&body, w[0], w[1], w[2], w[3]);
        }
    }
    // Must follow the unpacks, as it starts the program on the data they loaded.
    Put(&body, 0, 0, 0, ZoVifMscal(l.entry));
    std::vector<uint8_t> out;
    // The count is in quadwords and leaves out the tag itself.
    Put(&out, ZoDmaTag0(uint32_t(body.size() / 16), 0, ZODMA_CNT), 0, 0, 0);
    out.insert(out.end(), body.begin(), body.end());
    Put(&out, ZoDmaTag0(0, 0, ZODMA_RET), 0, 0, 0);
    return out;
}

std::vector<uint8_t> Vu1GeometryPacket(const std::vector<Vu1Vertex> &v, const Vu1BatchLayout &l) {
    std::vector<uint8_t> out;
    for (const std::vector<Vu1Vertex> &b : Split(v, l.layout, Most(l.layout))) {
        std::vector<uint8_t> c = Vu1BatchChain(b, l);
        // A CNT goes on with the tag right after its data, so the batches run one after another.
        // No vertices give a lone RET.
        out.insert(out.end(), c.begin(), c.end() - 16); // without its RET
    }
    Put(&out, ZoDmaTag0(0, 0, ZODMA_RET), 0, 0, 0);
    return out;
}

std::vector<Vu1SkinBatch> Vu1SkinBatches(const std::vector<Vu1Vertex> &v, const Vu1BatchLayout &l) {
    std::vector<Vu1SkinBatch> out;
    // A batch also ends where its palette would outgrow the slots.
    const int most = Most(l.layout);
    for (const std::vector<Vu1Vertex> &b : Split(v, l.layout, most)) {
        Vu1SkinBatch s;
        // Slots follow the order of first use, without repeats: joints 7, 2, 7 give the palette 7,
        // 2. The chain comes afterwards because it stores slot numbers.
        for (const Vu1Vertex &p : b)
            for (int k = 0; k < 4; k++)
                if (p.weights[k] != 0.0f &&
                    std::find(s.palette.begin(), s.palette.end(), p.joints[k]) == s.palette.end())
                    s.palette.push_back(p.joints[k]);
        if (s.palette.size() > ZORNDR_SKIN_SLOTS)
            s.palette.resize(ZORNDR_SKIN_SLOTS); // the writer's callers keep batches small
        s.chain = Vu1BatchChain(b, l, s.palette);
        out.push_back(s);
    }
    return out;
}

std::vector<uint8_t> Vu1SkinPacket(const std::vector<Vu1SkinBatch> &batches,
                                   const std::vector<uint32_t> &chainAt) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < batches.size(); i++) {
        const std::vector<uint8_t> &pal = batches[i].palette;
        // A joint's matrix is 4 quadwords, 64 bytes, so joint 3 is read from offset 192. Slot s
        // lands 4 * s quadwords into the palette area.
        for (size_t s = 0; s < pal.size(); s++)
            Put(&out, ZoDmaTag0(4, 0, ZODMA_REF), uint32_t(pal[s]) * 64, ZoVifStcycl(1, 1),
                ZoVifUnpack(ZOVIF_V4_32, 4, ZORNDR_SKIN_PALETTE + 4 * uint32_t(s),
                            ZOVIF_UNPACK_REL));
        // The call follows the matrices because the chain starts the program; the chain's own RET
        // leads back to the next batch. chainAt needs one entry per batch, in the same order.
        Put(&out, ZoDmaTag0(0, 0, ZODMA_CALL), chainAt[i], 0, 0);
    }
    Put(&out, ZoDmaTag0(0, 0, ZODMA_RET), 0, 0, 0);
    return out;
}

} // namespace zotools
