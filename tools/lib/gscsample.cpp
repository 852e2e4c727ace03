#include "gscsample.h"

#include <cmath>
#include <cstring>

#include "gscfile.h"
#include "kdtfile.h"
#include "kovofile.h"
#include "pntfile.h"
#include "zo2api/include/ps2packet.h"

namespace zotools {

namespace {

constexpr auto Put = PutQw;
constexpr auto Bits = FloatBits;

} // namespace

// One batch for the upper VU1 program in its double buffer (2 the count,
// from 3 three quadwords a vertex, 210 the strip's GIF tag), then MSCAL
// 0x300, as one CNT chain without its closing RET.
void GscStripBatch(std::vector<uint8_t> *out, const std::vector<GscStripVertex> &strip,
                   bool textured) {
    const uint32_t n = uint32_t(strip.size());
    std::vector<uint8_t> body;
    Put(&body, 0, 0, 0, ZoVifUnpack(ZOVIF_V4_32, 1, 210, ZOVIF_UNPACK_REL));
    const uint32_t prim = ZOGS_PRIM_TRISTRIP | 8 | (textured ? 0x10 : 0); // Gouraud, texture
    const uint64_t tag = ZoGifTag(n, ZOGIF_EOP, 1, prim, ZOGIF_PACKED, 3);
    Put(&body, uint32_t(tag), uint32_t(tag >> 32),
        uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})), 0);
    Put(&body, 0, 0, 0, ZoVifUnpack(ZOVIF_V4_32, 1, 2, ZOVIF_UNPACK_REL));
    Put(&body, 3 * n, 0, 0, 0);
    Put(&body, 0, 0, 0, ZoVifUnpack(ZOVIF_V4_32, 3 * n, 3, ZOVIF_UNPACK_REL));
    for (uint32_t i = 0; i < n; i++) {
        const GscStripVertex &v = strip[i];
        Put(&body, Bits(v.x), Bits(v.y), Bits(v.z), i < 2 ? 1 : 0);         // kick flag
        Put(&body, uint32_t(v.s * 4096), uint32_t(v.t * 4096), 4096, 4096); // 4.12 fixed point
        Put(&body, v.r, v.g, v.b, 0x80);
    }
    Put(&body, 0, 0, 0, ZoVifMscal(0x300));
    PutTag(out, GSC_TAG_CNT, uint32_t(body.size() / 16), 0);
    out->insert(out->end(), body.begin(), body.end());
}

std::vector<std::vector<GscStripVertex>> GscSkyHemisphere(float radius, float drop,
                                                          const GscRgb &top, const GscRgb &rim,
                                                          int segments, int rings) {
    std::vector<std::vector<GscStripVertex>> strips;
    auto shade = [&](size_t c, float up) {
        return uint32_t(float(rim[c]) - float(int32_t(rim[c]) - int32_t(top[c])) * up);
    };
    for (int r = 0; r < rings; r++) {
        std::vector<GscStripVertex> s;
        for (int k = 0; k <= segments; k++) {
            const float a = 6.2831853f * float(k) / float(segments);
            for (int dr = 1; dr >= 0; dr--) {
                const float e = 1.5707963f * float(r + dr) / float(rings);
                const float y = radius * std::sin(e) - drop, h = radius * std::cos(e);
                const float up = float(r + dr) / float(rings);
                s.push_back({h * std::cos(a), y, h * std::sin(a), 0, 0, shade(0, up), shade(1, up),
                             shade(2, up)});
            }
        }
        strips.push_back(s);
    }
    return strips;
}

// The square: four corners 4 units ahead, coloured, or grey and textured
// across (u right, v down).
std::vector<uint8_t> GscPlainMaterial(bool unlit, bool white) {
    std::vector<uint8_t> mtl(464, 0);
    const int32_t none = -1;
    const float one = 1.0f;
    std::memcpy(&mtl[420], &none, 4); // no texture
    std::memcpy(&mtl[416], &one, 4);  // opaque
    if (unlit)
        mtl[366] = 2;
    if (white)
        for (int k = 0; k < 3; k++)
            std::memcpy(&mtl[384 + 4 * k], &one, 4);
    return mtl;
}

GscObject GscEmptyObject(const std::array<float, 3> &min, const std::array<float, 3> &max) {
    std::vector<uint8_t> stream;
    PutTag(&stream, GSC_TAG_NEXT, 0, 16);
    PutTag(&stream, GSC_TAG_RET, 0, 0);
    GscObject o;
    o.geoms = {{0, stream}};
    o.min = min;
    o.max = max;
    return o;
}

std::vector<uint8_t> GscSampleSquarePacket(bool textured) {
    struct Corner {
        float x, y;
        uint32_t r, g, b;
    } const corners[4] = {
        {-1, -1, 0x80, 0, 0}, {-1, 1, 0, 0x80, 0}, {1, -1, 0, 0, 0x80}, {1, 1, 0x80, 0x80, 0x80}};
    std::vector<GscStripVertex> strip;
    for (const Corner &c : corners) {
        GscStripVertex v{c.x, c.y, 4.0f, 0, 0, c.r, c.g, c.b};
        if (textured) {
            v.s = (c.x + 1) * 0.5f;
            v.t = (1 - c.y) * 0.5f;
            v.r = v.g = v.b = 0x80;
        }
        strip.push_back(v);
    }
    std::vector<uint8_t> out;
    GscStripBatch(&out, strip, textured);
    PutTag(&out, GSC_TAG_RET, 0, 0);
    return out;
}

// The texture: 16 x 16 32-bit texels in the GS's order (R, G, B, A with
// 0x80 opaque), a checker of 4-texel squares with one white square at the
// top left; one level of one 8 KB page.
constexpr uint32_t kTexSize = 16, kTexLog2 = 4, kTexPage = 8192;
PntImage GscSampleTexture() {
    const uint8_t white[3] = {0xFF, 0xFF, 0xFF}, odd[3] = {0x20, 0x90, 0xA0},
                  even[3] = {0xE0, 0x70, 0x20};
    std::vector<uint8_t> texels;
    for (uint32_t y = 0; y < kTexSize; y++)
        for (uint32_t x = 0; x < kTexSize; x++) {
            const uint8_t *rgb = x < 4 && y < 4 ? white : ((x / 4) ^ (y / 4)) & 1 ? odd : even;
            texels.insert(texels.end(), rgb, rgb + 3);
            texels.push_back(0x80);
        }
    PntImage im;
    im.width = im.height = kTexSize;
    im.type = 3; // 32-bit, no palette
    im.req = kTexPage / 256;
    PntLevel level;
    level.offset = kTexPage;
    level.packet = PntLevelPacket(kTexSize, kTexSize, texels);
    im.levels.push_back(level);
    return im;
}

namespace {

void PutPair(std::vector<uint8_t> *out, uint32_t reg, uint64_t value) {
    Put(out, uint32_t(value), uint32_t(value >> 32), reg, 0);
}

// The upload chain a texture's TXTRLOAD item calls, as the display lists'
// back end builds it: the level's transfer to its place at the top of video
// memory (TEXFLUSH, BITBLTBUF; then a REF to the level packet's data in the
// texture set), closed by the texture's selection (TEXFLUSH, TEX0).
size_t TextureUpload(SelfRelImage *d, const std::vector<uint8_t> &levelPacket,
                     size_t levelPacketAt) {
    const uint64_t tbp = 0x4000 - kTexPage / 256, tbw = 1, psm = 0;
    const uint64_t gifTag = ZoGifTag(2, ZOGIF_EOP, 0, 0, ZOGIF_PACKED, 1);
    std::vector<uint8_t> c;
    Put(&c, ZoDmaTag0(3, 0, GSC_TAG_CNT), 0, 0, ZoVifDirect(3));
    Put(&c, uint32_t(gifTag), uint32_t(gifTag >> 32), ZOGIF_AD, 0);
    PutPair(&c, ZOGS_TEXFLUSH, 1);
    PutPair(&c, ZOGS_BITBLTBUF, tbw << 16 | psm << 24 | tbp << 32 | tbw << 48 | psm << 56);
    const size_t ref = c.size();
    c.insert(c.end(), levelPacket.begin(), levelPacket.begin() + 16);
    c[ref + 3] = uint8_t((c[ref + 3] & 0x8F) | ZoDmaIdByte(GSC_TAG_REF));
    Put(&c, ZoDmaTag0(3, 2, GSC_TAG_RET), 0, ZOVIF_CODE_FLUSHA, ZoVifDirect(3)); // texture select
    Put(&c, uint32_t(gifTag), uint32_t(gifTag >> 32), ZOGIF_AD, 0);
    PutPair(&c, ZOGS_TEXFLUSH, 1);
    const uint64_t tcc = 1;
    PutPair(&c, ZOGS_TEX0_1,
            tbp | tbw << 14 | psm << 20 | uint64_t(kTexLog2) << 26 | uint64_t(kTexLog2) << 30 |
                tcc << 34);
    const size_t at = d->Add(c.data(), c.size(), 16);
    d->FilePointer(at + ref + 4, levelPacketAt + 16);
    return at;
}

} // namespace

void GscSampleDisplayInstances(SelfRelImage *d, const std::vector<std::string> &names,
                               uint32_t item) {
    const size_t first = d->Reserve(208 * names.size(), 16);
    for (size_t i = 0; i < names.size(); i++) {
        const size_t inst = first + 208 * i, lod = d->Reserve(12), lodBlocks = d->Reserve(4),
                     lodItems = d->Reserve(4),
                     instName = d->Add(names[i].c_str(), names[i].size() + 1, 1);
        for (size_t m : {inst, inst + 64})
            for (int k = 0; k < 4; k++)
                d->SetFloat(m + 20 * size_t(k), 1.0f);
        const float box[8] = {-1, -1, 3, 0, 1, 1, 5, 0}, sphere[4] = {0, 0, 4, 1.5f};
        for (int k = 0; k < 8; k++)
            d->SetFloat(inst + 128 + 4 * size_t(k), box[k]);
        for (int k = 0; k < 4; k++)
            d->SetFloat(inst + 160 + 4 * size_t(k), sphere[k]);
        d->Pointer(inst + 176, lod);
        d->Pointer(inst + 180, instName);
        d->Set(lod, 1);
        d->Pointer(lod + 4, lodBlocks);
        d->Pointer(lod + 8, lodItems);
        d->Set(lodItems, item);
    }
    d->Set(108, uint32_t(names.size()));
    d->Pointer(112, first);
}

// One clip group switching block 0 of a display scene image, drawn.
void GscSampleClipGroup(SelfRelImage *image) {
    SelfRelImage &d = *image;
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
    d.Set(flags, 1);
}

std::vector<uint8_t> GscSampleScene(bool textured) {
    GscWriter w;
    const int32_t door = w.Name("Door_1"), clip = w.Name("clippass_40"), path = w.Name("walk"),
                  bin = w.Name("Settings");
    w.NameTable();
    const PntImage texture = GscSampleTexture();
    std::vector<size_t> levelAt;
    if (textured)
        w.TextureSet({{PntFile(texture, &levelAt)}});
    std::vector<uint8_t> mtl(464, 0);
    const int32_t texIndex = textured ? 0 : -1; // -1: no texture
    const float one = 1.0f;
    std::memcpy(&mtl[420], &texIndex, 4);
    mtl[366] = 2;                    // unlit: the square carries its colours
    std::memcpy(&mtl[416], &one, 4); // opaque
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
    // link for geometry drawn at run time; textured, the texture's upload at
    // the packet's texture item, before the material.
    DisplayBlockParts at;
    SelfRelImage d = DisplayBlockSceneImage(&at, {{GscItemWord(GSC_ITEM_GEOMCALL, GSC_TAG_CALL)}});
    if (textured) {
        d.Set(at.items + 2 * 16, GscItemWord(GSC_ITEM_TXTRLOAD, GSC_TAG_CALL));
        d.Pointer(at.items + 2 * 16 + 4,
                  TextureUpload(&d, texture.levels[0].packet, w.TextureAt(0) + levelAt[0]));
    }
    const size_t square = at.items + 6 * 16;
    const std::vector<uint8_t> call = GscSampleSquarePacket(textured);
    d.Pointer(square + 4, d.Add(call.data(), call.size(), 128));
    GscSampleClipGroup(&d);
    // "Door_1" as a display instance too, not drawn by the scene itself but
    // as a special.
    GscSampleDisplayInstances(&d, {"Door_1"}, uint32_t(square - at.items) / 16);
    w.DisplayList(d);
    // The level's physics: its ground as terrain and a few bodies.
    w.Chunk("NKDT", WriteKdTerrain(KdtSampleFaces()).bytes);
    w.Chunk("KOVO", WriteKovoFile(KovoSampleFile()));
    return w.Bytes();
}

} // namespace zotools
