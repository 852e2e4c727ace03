#include "gscsample.h"

#include <cstring>

#include "gscfile.h"

namespace zotools {

namespace {

void Put(std::vector<uint8_t> *out, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    for (uint32_t v : {a, b, c, d})
        for (int i = 0; i < 4; i++)
            out->push_back(uint8_t(v >> (8 * i)));
}
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace

// The geometry's packet: one batch for the upper VU1 program in its double
// buffer (2 the count, from 3 three quadwords a vertex, 210 the strip's GIF
// tag), then MSCAL 0x300; a square of four coloured corners 4 units ahead.
std::vector<uint8_t> GscSampleSquarePacket() {
    struct Corner {
        float x, y;
        uint32_t r, g, b;
    } const corners[4] = {
        {-1, -1, 0x80, 0, 0}, {-1, 1, 0, 0x80, 0}, {1, -1, 0, 0, 0x80}, {1, 1, 0x80, 0x80, 0x80}};
    const uint32_t unpack = 0x6C000000u, rel = 0x8000u; // V4-32, from the buffer's base
    std::vector<uint8_t> body;
    Put(&body, 0, 0, 0, unpack | 1u << 16 | rel | 210);
    const uint64_t tag = 4u | 1u << 15 | 1ull << 46 | uint64_t(4 | 8) << 47 | 3ull << 60;
    Put(&body, uint32_t(tag), uint32_t(tag >> 32), 0x512, 0); // ST, RGBAQ, XYZ2
    Put(&body, 0, 0, 0, unpack | 1u << 16 | rel | 2);
    Put(&body, 3 * 4, 0, 0, 0);
    Put(&body, 0, 0, 0, unpack | 12u << 16 | rel | 3);
    for (int i = 0; i < 4; i++) {
        const Corner &c = corners[i];
        Put(&body, Bits(c.x), Bits(c.y), Bits(4.0f), i < 2 ? 1 : 0); // kick flag
        Put(&body, 0, 0, 4096, 4096);
        Put(&body, c.r, c.g, c.b, 0x80);
    }
    Put(&body, 0, 0, 0, 0x14000000u | 0x300); // MSCAL
    std::vector<uint8_t> out;
    PutTag(&out, GSC_TAG_CNT, uint32_t(body.size() / 16), 0);
    out.insert(out.end(), body.begin(), body.end());
    PutTag(&out, GSC_TAG_RET, 0, 0);
    return out;
}

std::vector<uint8_t> GscSampleScene() {
    GscWriter w;
    const int32_t door = w.Name("Door_1"), clip = w.Name("clippass_40"), path = w.Name("walk"),
                  bin = w.Name("Settings");
    w.NameTable();
    std::vector<uint8_t> mtl(464, 0);
    const int32_t none = -1;
    const float one = 1.0f;
    std::memcpy(&mtl[420], &none, 4); // no texture
    mtl[366] = 2;                     // unlit: the square carries its colours
    std::memcpy(&mtl[416], &one, 4);  // opaque
    for (int k = 0; k < 3; k++)
        std::memcpy(&mtl[384 + 4 * k], &one, 4); // white
    w.MaterialSet({mtl});
    std::vector<uint8_t> stream;
    PutTag(&stream, GSC_TAG_NEXT, 0, 16);
    PutTag(&stream, GSC_TAG_RET, 0, 0);
    GscObject cube;
    cube.geoms = {{0, stream}};
    cube.min = {-1, -1, 3};
    cube.max = {1, 1, 5};
    w.ObjectSet({cube});
    GscInstance a, b;
    b.matrix[12] = 4;
    w.InstanceSet({a, b});
    w.SpecialSet({{1, door}, {0, clip}});
    w.SplineSet({{path, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}}});
    w.BoundsSet({{0, 0, 0, 1.75f}, {4, 0, 0, 1.75f}},
                {{-1, -1, 3, 0, 1, 1, 5, 0}, {3, -1, -1, 0, 5, 1, 1, 0}});
    w.BinHeader({bin});
    w.Bin({1, 0, 0, 0});
    // The slot's chain: block 0's material packet with the square before its
    // link for geometry drawn at run time.
    DisplayBlockParts at;
    SelfRelImage d =
        DisplayBlockSceneImage(&at, {{uint32_t(GSC_ITEM_GEOMCALL) << 16 | GSC_TAG_CALL << 28, 0}});
    const size_t square = at.items + 6 * 16;
    const std::vector<uint8_t> call = GscSampleSquarePacket();
    d.Pointer(square + 4, d.Add(call.data(), call.size(), 128));
    // One clip group over the object switching block 0.
    const size_t group = d.Reserve(12), counts = d.Reserve(4), distance = d.Reserve(4),
                 far = d.Reserve(4), flags = d.Reserve(4), groupBlocks = d.Reserve(4);
    const size_t states[2] = {d.Reserve(16, 16), d.Reserve(16, 16)};
    d.Set(16, 1);
    d.Pointer(20, group);
    d.Set(group, 1);
    d.Pointer(group + 4, groupBlocks);
    d.Pointer(24, counts);
    d.Pointer(40, distance);
    d.Pointer(44, far);
    d.Pointer(48, states[0]);
    d.Pointer(52, states[1]);
    d.Pointer(72, flags);
    d.Set(flags, 1); // drawn
    // "Door_1" as a display instance too, not drawn by the scene itself but
    // as a special: one level calling the square.
    const char name[] = "Door_1";
    const size_t inst = d.Reserve(208, 16), lod = d.Reserve(12), lodBlocks = d.Reserve(4),
                 lodItems = d.Reserve(4), instName = d.Add(name, sizeof name, 1);
    for (size_t m : {inst, inst + 64})
        for (int k = 0; k < 4; k++)
            d.SetFloat(m + 20 * size_t(k), 1.0f);
    const float box[8] = {-1, -1, 3, 0, 1, 1, 5, 0}, sphere[4] = {0, 0, 4, 1.5f};
    for (int k = 0; k < 8; k++)
        d.SetFloat(inst + 128 + 4 * size_t(k), box[k]);
    for (int k = 0; k < 4; k++)
        d.SetFloat(inst + 160 + 4 * size_t(k), sphere[k]);
    d.Pointer(inst + 176, lod);
    d.Pointer(inst + 180, instName);
    d.Set(lod, 1);
    d.Pointer(lod + 4, lodBlocks);
    d.Pointer(lod + 8, lodItems);
    d.Set(lodItems, uint32_t(square - at.items) / 16);
    d.Set(108, 1);
    d.Pointer(112, inst);
    w.DisplayList(d);
    return w.Bytes();
}

} // namespace zotools
