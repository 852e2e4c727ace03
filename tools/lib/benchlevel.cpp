#include "benchlevel.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "aifile.h"
#include "controlsrec.h"
#include "gscfile.h"
#include "gscsample.h"
#include "kdtfile.h"
#include "parfile.h"
#include "pntfile.h"
#include "ptlfile.h"
#include "samplelevel.h"
#include "zo2api/include/ps2packet.h"

namespace zotools {

namespace {

using Strip = std::vector<GscStripVertex>;

// The texture: 64 x 64 tiles with three levels below it, each the box
// filter of the one above, in GS order (R, G, B, A with 0x80 opaque). Level
// k lies `offset` bytes below the top of video memory, one page or two.
constexpr uint32_t kTexLevels = 4, kTexLog2 = 6;
constexpr uint32_t kLevelOffset[kTexLevels] = {40960, 24576, 16384, 8192};
constexpr uint64_t kVramTop = 0x4000; // in 256-byte blocks

std::vector<uint8_t> TileTexels() {
    std::vector<uint8_t> t;
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) {
            const bool joint = (y % 16) < 2 || ((x + (y / 16 % 2) * 16) % 32) < 2;
            const uint32_t grain = (x * 7 + y * 13) % 23;
            const uint8_t r = uint8_t(joint ? 0x40 : 0xA0 + grain),
                          g = uint8_t(joint ? 0x40 : 0x80),
                          b = uint8_t(joint ? 0x48 : 0x60 + grain);
            t.insert(t.end(), {r, g, b, 0x80});
        }
    return t;
}

std::vector<uint8_t> Halve(const std::vector<uint8_t> &texels, uint32_t size) {
    const uint32_t half = size / 2;
    std::vector<uint8_t> out(size_t(half) * half * 4);
    for (uint32_t y = 0; y < half; y++)
        for (uint32_t x = 0; x < half; x++)
            for (uint32_t c = 0; c < 4; c++) {
                uint32_t sum = 0;
                for (uint32_t k = 0; k < 4; k++)
                    sum += texels[((2 * y + k / 2) * size + 2 * x + k % 2) * 4 + c];
                out[(y * half + x) * 4 + c] = uint8_t(sum / 4);
            }
    return out;
}

PntImage TileTexture() {
    PntImage im;
    im.width = im.height = 64;
    im.type = 3;
    im.req = kLevelOffset[0] / 256;
    std::vector<uint8_t> texels = TileTexels();
    uint32_t size = 64;
    for (uint32_t k = 0; k < kTexLevels; k++) {
        PntLevel level;
        level.offset = kLevelOffset[k];
        level.packet = PntLevelPacket(size, size, texels);
        im.levels.push_back(level);
        texels = Halve(texels, size);
        size /= 2;
    }
    return im;
}

void PutPair(std::vector<uint8_t> *out, uint32_t reg, uint64_t value) {
    PutQw(out, uint32_t(value), uint32_t(value >> 32), reg, 0);
}

uint64_t LevelTbp(uint32_t k) {
    return kVramTop - kLevelOffset[k] / 256;
}

// The texture's upload chain for its TXTRLOAD item: every level's transfer
// (BITBLTBUF, then a REF to the level packet's body in the texture set),
// closed by the selection with its levels (TEX0, TEX1 trilinear with a
// bias of two levels nearer, MIPTBP1, CLAMP repeating).
size_t TextureUpload(SelfRelImage *d, const PntImage &tex, const std::vector<size_t> &levelAt,
                     size_t textureAt) {
    const uint64_t tbw = 1, psm = 0;
    const uint64_t blitTag = ZoGifTag(2, ZOGIF_EOP, 0, 0, ZOGIF_PACKED, 1);
    std::vector<uint8_t> c;
    std::vector<std::pair<size_t, size_t>> refs;
    for (uint32_t k = 0; k < kTexLevels; k++) {
        PutQw(&c, ZoDmaTag0(3, 0, GSC_TAG_CNT), 0, 0, ZoVifDirect(3));
        PutQw(&c, uint32_t(blitTag), uint32_t(blitTag >> 32), ZOGIF_AD, 0);
        PutPair(&c, ZOGS_TEXFLUSH, 1);
        PutPair(&c, ZOGS_BITBLTBUF,
                tbw << 16 | psm << 24 | LevelTbp(k) << 32 | tbw << 48 | psm << 56);
        const size_t ref = c.size();
        const std::vector<uint8_t> &packet = tex.levels[k].packet;
        c.insert(c.end(), packet.begin(), packet.begin() + 16);
        c[ref + 3] = uint8_t((c[ref + 3] & 0x8F) | ZoDmaIdByte(GSC_TAG_REF));
        refs.push_back({ref + 4, textureAt + levelAt[k] + 16});
    }
    const uint64_t selectTag = ZoGifTag(5, ZOGIF_EOP, 0, 0, ZOGIF_PACKED, 1);
    PutQw(&c, ZoDmaTag0(6, 2, GSC_TAG_RET), 0, ZOVIF_CODE_FLUSHA, ZoVifDirect(6));
    PutQw(&c, uint32_t(selectTag), uint32_t(selectTag >> 32), ZOGIF_AD, 0);
    PutPair(&c, ZOGS_TEXFLUSH, 1);
    const uint64_t tcc = 1;
    PutPair(&c, ZOGS_TEX0_1,
            LevelTbp(0) | tbw << 14 | psm << 20 | uint64_t(kTexLog2) << 26 |
                uint64_t(kTexLog2) << 30 | tcc << 34);
    const uint64_t mxl = kTexLevels - 1, mmag = 1, mmin = 5, k = uint64_t(-32) & 0xFFF;
    PutPair(&c, ZOGS_TEX1_1, mxl << 2 | mmag << 5 | mmin << 6 | k << 32);
    PutPair(&c, ZOGS_MIPTBP1_1,
            LevelTbp(1) | tbw << 14 | LevelTbp(2) << 20 | tbw << 34 | LevelTbp(3) << 40 |
                tbw << 54);
    PutPair(&c, ZOGS_CLAMP_1, 0);
    const size_t at = d->Add(c.data(), c.size(), 16);
    for (const auto &r : refs)
        d->FilePointer(at + r.first, r.second);
    return at;
}

// An unlit, opaque, white material of sort level `sort` on texture
// `texture` (-1 none).
std::vector<uint8_t> Material(int16_t sort, int32_t texture) {
    std::vector<uint8_t> mtl(464, 0);
    const float one = 1.0f;
    std::memcpy(&mtl[420], &texture, 4);
    mtl[366] = 2; // unlit: the strips carry their colours
    std::memcpy(&mtl[416], &one, 4);
    for (int k = 0; k < 3; k++)
        std::memcpy(&mtl[384 + 4 * k], &one, 4);
    std::memcpy(&mtl[424], &sort, 2);
    if (texture >= 0) {
        mtl[364] = uint8_t(mtl[364] | 2 << 4); // filter: trilinear over the texture's levels
        const int16_t bias = -32;              // two levels nearer, in sixteenths
        std::memcpy(&mtl[428], &bias, 2);
    }
    return mtl;
}

// A grey that darkens with height above the floor and with distance from
// the middle of the hall: the baked light of the strips.
GscStripVertex Vertex(float x, float y, float z, float s, float t) {
    const float d = std::sqrt(x * x + z * z);
    const float lit = std::fmax(0.45f, 1.0f - d / 80.0f) * (1.0f - 0.03f * y);
    const uint32_t c = uint32_t(float(0x80) * lit);
    return {x, y, z, s, t, c, c, uint32_t(float(c) * 0.9f)};
}

constexpr int kStripCells = 20; // a batch of 42 vertices

// A grid over the rectangle from o along u (nu cells) and v (nv cells),
// cut into strips of at most kStripCells cells along u; texture repeats
// every `repeat` units.
void Grid(std::vector<Strip> *out, const std::array<float, 3> &o, const std::array<float, 3> &u,
          const std::array<float, 3> &v, int nu, int nv, float cell, float repeat) {
    for (int j = 0; j < nv; j++)
        for (int i0 = 0; i0 < nu; i0 += kStripCells) {
            Strip s;
            const int i1 = std::min(nu, i0 + kStripCells);
            for (int i = i0; i <= i1; i++)
                for (int dj = 0; dj < 2; dj++) {
                    const float a = float(i) * cell, b = float(j + dj) * cell;
                    s.push_back(Vertex(o[0] + u[0] * a + v[0] * b, o[1] + u[1] * a + v[1] * b,
                                       o[2] + u[2] * a + v[2] * b, a / repeat, b / repeat));
                }
            out->push_back(s);
        }
}

// An eight-sided pillar at (x, z), `rings` bands up to `height`.
void Pillar(std::vector<Strip> *out, float x, float z, float radius, float height, int rings) {
    constexpr int kSides = 8;
    for (int r = 0; r < rings; r++) {
        Strip s;
        const float y0 = height * float(r) / float(rings),
                    y1 = height * float(r + 1) / float(rings);
        for (int k = 0; k <= kSides; k++) {
            const float a = 6.2831853f * float(k) / kSides;
            const float px = x + radius * std::cos(a), pz = z + radius * std::sin(a);
            const float s0 = float(k) / 2.0f;
            s.push_back(Vertex(px, y1, pz, s0, y1 / 2.0f));
            s.push_back(Vertex(px, y0, pz, s0, y0 / 2.0f));
        }
        out->push_back(s);
    }
}

std::vector<Strip> HallStrips() {
    std::vector<Strip> strips;
    constexpr float kHalf = 30.0f, kCell = 0.75f, kWall = 9.0f;
    constexpr int kCells = int(2 * kHalf / kCell), kWallCells = int(kWall / kCell);
    Grid(&strips, {-kHalf, 0, -kHalf}, {1, 0, 0}, {0, 0, 1}, kCells, kCells, kCell, 3.0f);
    // Four walls facing inward.
    Grid(&strips, {-kHalf, 0, kHalf}, {1, 0, 0}, {0, 1, 0}, kCells, kWallCells, kCell, 3.0f);
    Grid(&strips, {kHalf, 0, -kHalf}, {-1, 0, 0}, {0, 1, 0}, kCells, kWallCells, kCell, 3.0f);
    Grid(&strips, {-kHalf, 0, -kHalf}, {0, 0, 1}, {0, 1, 0}, kCells, kWallCells, kCell, 3.0f);
    Grid(&strips, {kHalf, 0, kHalf}, {0, 0, -1}, {0, 1, 0}, kCells, kWallCells, kCell, 3.0f);
    // Rows of pillars ahead of the start and along the sides.
    for (int row = 0; row < 5; row++)
        for (int col = 0; col < 6; col++) {
            const float x = -20.0f + 8.0f * float(col), z = 4.0f + 6.0f * float(row);
            if (std::fabs(x) < 5.0f && z < 12.0f)
                continue; // the creatures' floor
            Pillar(&strips, x, z, 0.7f, kWall, 12);
        }
    return strips;
}

uint32_t Triangles(const std::vector<Strip> &strips) {
    uint32_t n = 0;
    for (const Strip &s : strips)
        n += uint32_t(s.size() - 2);
    return n;
}

struct BenchScene {
    std::vector<Strip> strips;
    bool textured = false;
    int16_t sort = 0;
    std::array<float, 3> min{}, max{};
    bool level = false; // the start special and spline, and the terrain
};

std::vector<uint8_t> WriteScene(const BenchScene &scene) {
    GscWriter w;
    const int32_t start = scene.level ? w.Name(kSampleLevelStart) : 0;
    w.NameTable();
    const PntImage texture = TileTexture();
    std::vector<size_t> levelAt;
    if (scene.textured)
        w.TextureSet({{PntFile(texture, &levelAt)}});
    w.MaterialSet({Material(scene.sort, scene.textured ? 0 : -1)});
    std::vector<uint8_t> stream;
    PutTag(&stream, GSC_TAG_NEXT, 0, 16);
    PutTag(&stream, GSC_TAG_RET, 0, 0);
    GscObject hall;
    hall.geoms = {{0, stream}};
    hall.min = scene.min;
    hall.max = scene.max;
    w.ObjectSet({hall});
    std::vector<GscInstance> instances(1);
    if (scene.level) {
        GscInstance at;
        at.matrix[13] = 1;
        at.matrix[14] = -5;
        instances.push_back(at);
    }
    w.InstanceSet(instances);
    if (scene.level) {
        w.SpecialSet({{1, start}});
        w.SplineSet({{start, {{0, 1, -5}, {0, 1, 5}}}});
    }
    std::vector<uint8_t> call;
    for (const Strip &s : scene.strips)
        GscStripBatch(&call, s, scene.textured);
    PutTag(&call, GSC_TAG_RET, 0, 0);
    DisplayBlockParts at;
    SelfRelImage d = DisplayBlockSceneImage(&at, {{GscItemWord(GSC_ITEM_GEOMCALL, GSC_TAG_CALL)}});
    if (scene.textured) {
        d.Set(at.items + 2 * 16, GscItemWord(GSC_ITEM_TXTRLOAD, GSC_TAG_CALL));
        d.Pointer(at.items + 2 * 16 + 4, TextureUpload(&d, texture, levelAt, w.TextureAt(0)));
    }
    d.Pointer(at.items + 6 * 16 + 4, d.Add(call.data(), call.size(), 128));
    GscSampleClipGroup(&d);
    w.DisplayList(d);
    if (scene.level) {
        w.AlignNext(0);
        w.Chunk("NKDT", WriteKdTerrain(KdtSampleFaces()).bytes);
    }
    return w.Bytes();
}

} // namespace

std::vector<uint8_t> BenchLevelScene() {
    BenchScene scene;
    scene.strips = HallStrips();
    scene.textured = true;
    scene.min = {-30, 0, -30};
    scene.max = {30, 9, 30};
    scene.level = true;
    return WriteScene(scene);
}

uint32_t BenchLevelTriangles() {
    return Triangles(HallStrips());
}

std::vector<uint8_t> BenchSkyScene() {
    // A hemisphere far above the hall, blue at the top fading to haze.
    constexpr float kRadius = 200.0f;
    BenchScene scene;
    scene.sort = 1;
    scene.strips = GscSkyHemisphere(kRadius, 20.0f);
    scene.min = {-kRadius, -20, -kRadius};
    scene.max = {kRadius, kRadius, kRadius};
    return WriteScene(scene);
}

std::vector<uint8_t> BenchLevelAi() {
    AiLevel level = AiSampleLevel();
    // Two rows of three standing ahead of the start, facing it.
    for (int i = 0; i < 6; i++) {
        AiPlaced p;
        p.name = "Stand" + std::to_string(i + 1);
        p.script = "default";
        p.type = i % 2 ? "2Skarel" : "1Skarel";
        p.pos = {-3.0f + 3.0f * float(i % 3), 0.0f, 3.0f + 3.0f * float(i / 3)};
        p.yaw = -32768;
        level.creatures.push_back(p);
    }
    return AiLevelFile(level);
}

std::vector<uint8_t> BenchLevelPar() {
    std::vector<ParTypeDesc> types = SampleLevelPartTypes();
    ParTypeDesc &column = types[0];
    column.emitsPerSecond = 6.0f;
    column.trail1Rate = 30.0f;
    std::vector<ParEmitterDesc> emitters;
    for (int i = 0; i < 8; i++) {
        ParEmitterDesc e;
        e.pos[0] = -7.0f + 2.0f * float(i);
        e.pos[2] = 9.0f + float(i % 2);
        e.type = column.name;
        emitters.push_back(e);
    }
    return WritePar(types, emitters);
}

std::vector<uint8_t> BenchLevelPtl() {
    // The smoke puff of the columns, and a thicker plume of its own placed
    // in a row behind the creatures: some eighty particles alive each.
    std::vector<PtlTypeDesc> types = SampleLevelPtlTypes();
    PtlTypeDesc plume = types[0];
    plume.name = "BenchPlume";
    plume.particlesPerSecond = 40;
    plume.particleCount = 90;
    plume.emitterVel = 0.8f;
    plume.startVelocity[1] = 1.0f;
    types.push_back(plume);
    std::vector<PtlEmitterDesc> emitters;
    for (int i = 0; i < 6; i++) {
        PtlEmitterDesc e;
        e.pos[0] = -6.0f + 2.4f * float(i);
        e.pos[2] = 11.0f;
        e.type = plume.name;
        e.timeOffset = 0.1f * float(i);
        emitters.push_back(e);
    }
    return WritePtlFile(types, true, emitters);
}

std::vector<uint8_t> BenchControlsRecording() {
    // Look about the hall from the start: a slow sweep left and right with
    // a few shots at the floor between, the creatures kept in view.
    ControlsFrame still, left, right, fire;
    left.moveX = -0.35f;
    right.moveX = 0.35f;
    fire.buttons = kControlsFire;
    fire.lookY = -0.5f;
    std::vector<ControlsSpan> spans = {{20, still}};
    for (int k = 0; k < 8; k++)
        spans.insert(spans.end(), {{12, left}, {4, fire}, {24, right}, {4, fire}, {12, left}});
    return ControlsRecording(ControlsScript(spans));
}

} // namespace zotools
