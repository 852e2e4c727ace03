#include "prelitfile.h"

#include <cstring>

#include "gscfile.h"
#include "gscsample.h"
#include "zo2api/include/ps2packet.h"

namespace zotools {

namespace {

template <typename T> void Put(std::vector<uint8_t> *out, const T &v) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&v);
    out->insert(out->end(), b, b + sizeof v);
}
void Put3(std::vector<uint8_t> *out, const std::array<float, 3> &v) {
    for (float f : v)
        Put(out, f);
}
void Zeros(std::vector<uint8_t> *out, size_t n) {
    out->insert(out->end(), n, 0);
}

} // namespace

std::vector<uint8_t> PrelitLightBytes(const PrelitLightRec &l) {
    std::vector<uint8_t> o;
    Put3(&o, l.direction);
    Put(&o, l.intensity);
    Put3(&o, l.position);
    Put(&o, l.type);
    Put3(&o, l.colour);
    Put(&o, l.falloff);
    Zeros(&o, 3);
    return o;
}

std::vector<uint8_t> PrelitChunk(const PrelitSet &set) {
    std::vector<uint8_t> o;
    Put(&o, int32_t(set.vertices.size()));
    Put(&o, int32_t(set.starts.size()));
    Zeros(&o, 8);
    for (const PrelitVertexRec &v : set.vertices) {
        Put3(&o, v.position);
        Put(&o, v.colour);
        Put3(&o, v.normal);
        Put(&o, v.surface);
        Zeros(&o, 2);
    }
    for (int32_t s : set.starts)
        Put(&o, s);
    Zeros(&o, 4);
    Put(&o, int32_t(set.lightSets.size()));
    Zeros(&o, 8);
    for (const auto &lights : set.lightSets) {
        Put(&o, int32_t(lights.size()));
        Zeros(&o, 12);
        for (const PrelitLightRec &l : lights) {
            const std::vector<uint8_t> b = PrelitLightBytes(l);
            o.insert(o.end(), b.begin(), b.end());
        }
    }
    Put(&o, int32_t(set.surfaces.size()));
    Zeros(&o, 12);
    for (const PrelitSurfaceRec &s : set.surfaces) {
        const size_t at = o.size();
        Put3(&o, s.ambient);
        Put(&o, s.diffuse);
        Put3(&o, s.base);
        Put(&o, s.flags);
        Put3(&o, s.specular);
        Put(&o, s.shininess);
        Put3(&o, s.emissive);
        Put(&o, s.colourNoise);
        Put3(&o, s.negative);
        Put(&o, s.colourNoiseScale);
        Put3(&o, s.positive);
        Put(&o, s.brightnessNoise);
        Put(&o, s.brightnessNoiseScale);
        Put(&o, s.colourOctaves);
        Put(&o, s.brightnessOctaves);
        Zeros(&o, 112 - (o.size() - at));
    }
    Put3(&o, set.gamma);
    return o;
}

PrelitSet PrelitSampleSet() {
    PrelitSet set;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto &c : corners) {
        PrelitVertexRec v;
        v.position = {c[0], c[1], 4.0f};
        set.vertices.push_back(v);
    }
    set.vertices[3].colour = 0x80FFFFFF; // a white corner whatever the light
    set.starts = {0};
    PrelitLightRec sun, lamp, fill;
    sun.direction = {0, 0, -1};
    sun.colour = {0.25f, 0.5f, 1.0f};
    lamp.type = 1;
    lamp.position = {-1.5f, -1.0f, 2.5f};
    lamp.colour = {1.0f, 0.5f, 0.0f};
    lamp.falloff = 1;
    lamp.intensity = 0.8f;
    fill.type = 3;
    fill.colour = {0.1f, 0.1f, 0.1f};
    set.lightSets = {{sun, lamp, fill}};
    PrelitSurfaceRec s;
    s.ambient = {1, 1, 1};
    s.diffuse = 0.6f;
    set.surfaces = {s};
    set.gamma = {1.0f, 1.0f, 0.0f};
    return set;
}

std::vector<uint8_t> PrelitSampleScene(const PrelitSet &set, size_t *colourAt) {
    GscWriter w;
    w.NameTable();
    w.MaterialSet({GscPlainMaterial(true, true)});
    // The upper program's batch (count at 2, vertices from 3 of three
    // quadwords, the strip's GIF tag at 210), positions and texture
    // coordinates written two of every three quadwords and the colours,
    // packed words, one of every three.
    const uint32_t n = uint32_t(set.vertices.size());
    std::vector<uint8_t> body;
    auto qw = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) { PutQw(&body, a, b, c, d); };
    qw(0, 0, 0, ZoVifUnpack(ZOVIF_V4_32, 1, 210, ZOVIF_UNPACK_REL));
    const uint64_t tag = ZoGifTag(n, ZOGIF_EOP, 1, ZOGS_PRIM_TRISTRIP | 8, ZOGIF_PACKED, 3);
    qw(uint32_t(tag), uint32_t(tag >> 32), uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})),
       0);
    qw(0, 0, 0, ZoVifUnpack(ZOVIF_V4_32, 1, 2, ZOVIF_UNPACK_REL));
    qw(3 * n, 0, 0, 0);
    qw(0, 0, ZoVifStcycl(3, 2), ZoVifUnpack(ZOVIF_V4_32, 2 * n, 3, ZOVIF_UNPACK_REL));
    for (uint32_t i = 0; i < n; i++) {
        const PrelitVertexRec &v = set.vertices[i];
        qw(FloatBits(v.position[0]), FloatBits(v.position[1]), FloatBits(v.position[2]),
           i < 2 ? 1 : 0);
        qw(0, 0, 4096, 4096);
    }
    const uint32_t unpackColours =
        ZoVifUnpack(ZOVIF_V4_8, n, 5, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
    // The colour words start a quadword: pad with NOPs before the code.
    qw(0, 0, ZoVifStcycl(3, 1), unpackColours);
    const size_t colours = body.size();
    for (uint32_t i = 0; i < n; i += 4)
        qw(0x80808080, i + 1 < n ? 0x80808080 : 0, i + 2 < n ? 0x80808080 : 0,
           i + 3 < n ? 0x80808080 : 0);
    qw(0, 0, ZoVifStcycl(1, 1), ZoVifMscal(0x300));
    std::vector<uint8_t> stream;
    PutTag(&stream, GSC_TAG_CNT, uint32_t(body.size() / 16), 0);
    stream.insert(stream.end(), body.begin(), body.end());
    PutTag(&stream, GSC_TAG_RET, 0, 0);
    GscObject square;
    square.geoms = {{0, stream}};
    square.min = {-1, -1, 3};
    square.max = {1, 1, 5};
    w.ObjectSet({square});
    GscInstance inst;
    inst.flags = 1 | 4; // shown, drawn by the scene
    w.InstanceSet({inst});
    w.BoundsSet({{0, 0, 4, 1.5f}}, {{-1, -1, 3, 0, 1, 1, 5, 0}});
    w.Chunk("PLGT", PrelitChunk(set));
    *colourAt = 16 + colours; // behind the stream's CNT tag
    return w.Bytes();
}

} // namespace zotools
