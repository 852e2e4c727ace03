/*
 * Lays out a jointed model as one relocatable image and builds sample models to feed it. GhgFile
 * reserves the header, then the Put functions append their tables and write the tables' offsets
 * into header fields, where 0 stands for none. Two things are settled late: names are queued and
 * written together after the tables, and the instance words noted by PutParts are filled by
 * PutDisplay once the display scene has its place. The sample models start from GhgSampleModel and
 * replace the parts, materials and bounds they need to differ in.
 */
#include "ghgfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gscfile.h"
#include "gscsample.h"
#include "pntfile.h"
#include "vu1batch.h"
#include "zo2api/include/zorndr_vu1.h"
#include "zo2api/include/ps2packet.h"

namespace zotools {

namespace {

// Places are handed out as offsets from the image's start, not pointers, because the byte vector
// may move each time it grows.
class Image {
  public:
    // Pads first, then adds zeroed bytes, so a field nobody sets reads as 0. At size 13 with
    // alignment 4 the result is 16. A size of 0 only pads.
    size_t Reserve(size_t size, size_t align = 4) {
        while (bytes_.size() % align)
            bytes_.push_back(0);
        const size_t at = bytes_.size();
        bytes_.resize(at + size, 0);
        return at;
    }
    size_t Add(const void *p, size_t size, size_t align = 4) {
        const size_t at = Reserve(size, align);
        // An empty block may come with a null pointer and has no byte to index, yet it still gets
        // an offset.
        if (size)
            std::memcpy(&bytes_[at], p, size);
        return at;
    }
    size_t Add(const std::vector<uint8_t> &v, size_t align = 4) {
        return Add(v.data(), v.size(), align);
    }
    void Set(size_t at, uint32_t v) { std::memcpy(&bytes_[at], &v, 4); }
    void SetFloat(size_t at, float v) { std::memcpy(&bytes_[at], &v, 4); }
    void SetMatrix(size_t at, const GhgMatrix &m) { std::memcpy(&bytes_[at], m.data(), 64); }
    // A name written with the others at the end.
    void Name(size_t field, const std::string &s) {
        // An empty name is not queued, so its field stays 0.
        if (!s.empty())
            names_.emplace_back(field, s);
    }
    void WriteNames() {
        // The terminating zero is copied too, and alignment 1 packs the names without gaps.
        // Anything queued after this call would keep a 0 field unless it is called again.
        for (const auto &[field, s] : names_)
            Set(field, uint32_t(Add(s.c_str(), s.size() + 1, 1)));
        names_.clear();
    }
    std::vector<uint8_t> &bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<size_t, std::string>> names_;
};

// An object chain: ZoGobj records (108 bytes) with their geometry elements
// (80 bytes) and streams; the first record's offset, 0 for none.
size_t Chain(Image *im, const GhgChain &chain) {
    // Offset 0 can mean "none" because GhgFile has already put the header there, so no record ever
    // starts at 0.
    size_t first = 0, prevNext = 0;
    for (const GhgObject &o : chain) {
        const size_t g = im->Reserve(108, 4);
        if (!first)
            first = g;
        if (prevNext)
            im->Set(prevNext, uint32_t(g));
        // Word 76 of a record links to the next object; the last one keeps its 0.
        prevNext = g + 76;
        for (int k = 0; k < 3; k++) {
            im->SetFloat(g + 28 + 4 * size_t(k), o.min[size_t(k)]);
            im->SetFloat(g + 40 + 4 * size_t(k), o.max[size_t(k)]);
            // The third vector is the midpoint of the bounds: -2 and 0 give -1.
            im->SetFloat(g + 52 + 4 * size_t(k), (o.min[size_t(k)] + o.max[size_t(k)]) / 2);
        }
        // The first geometry is linked from word 12 of the object and each later one from word 0
        // of the geometry before it, so one variable serves both cases.
        size_t prevGeom = g + 12;
        for (const GhgGeom &e : o.geoms) {
            const size_t at = im->Reserve(80, 4);
            im->Set(prevGeom, uint32_t(at));
            prevGeom = at;
            im->Set(at + 4, uint32_t(e.material));
            if (!e.stream.empty()) {
                // The stream lands between the records, which does no harm since they are linked
                // by offset. Its alignment is 128, against 16 for the skin data below.
                const size_t s = im->Add(e.stream, 128);
                im->Set(at + 8, uint32_t(s));
            }
            if (!e.skin.empty())
                im->Set(at + 12, uint32_t(im->Add(e.skin, 16)));
        }
    }
    return first;
}

} // namespace

uint32_t GhgWord(const std::vector<uint8_t> &file, size_t at) {
    uint32_t v;
    // Indexing the word's last byte with at() makes a word that runs past the end throw
    // std::out_of_range; the pointer then steps back 3 to the first byte.
    std::memcpy(&v, &file.at(at + 3) - 3, 4);
    return v;
}

void GhgSetWord(std::vector<uint8_t> *file, size_t at, uint32_t value) {
    // The same bounds check as in GhgWord, applied before anything is written.
    std::memcpy(&file->at(at + 3) - 3, &value, 4);
}

namespace {

// The joints: their records, rest matrices and inverse binds.
void PutJoints(Image &im, const GhgModel &m) {
    const size_t j = m.joints.size();
    im.Set(GHG_JOINT_COUNT, uint32_t(j));
    // Three parallel tables indexed by joint. Joint 2 has its record at 192, its rest matrix at
    // 128 and its inverse bind at 128 past the start of the respective table.
    const size_t joints = im.Reserve(96 * j, 16), rest = im.Reserve(64 * j, 16),
                 inv = im.Reserve(64 * j, 16);
    im.Set(GHG_JOINTS, uint32_t(joints));
    im.Set(GHG_REST, uint32_t(rest));
    im.Set(GHG_INV_BIND, uint32_t(inv));
    for (size_t i = 0; i < j; i++) {
        const GhgJoint &g = m.joints[i];
        const size_t at = joints + 96 * i;
        im.SetMatrix(at, g.matrix);
        for (int k = 0; k < 3; k++)
            im.SetFloat(at + 64 + 4 * size_t(k), g.pivot[size_t(k)]);
        im.Name(at + 76, g.name);
        im.bytes()[at + 80] = g.parent;
        im.bytes()[at + 81] = g.flags;
        im.SetMatrix(rest + 64 * i, g.rest);
        im.SetMatrix(inv + 64 * i, g.invBind);
    }
}

// The joint and point maps, and the points.
void PutPoints(Image &im, const GhgModel &m) {
    im.Set(GHG_JOINT_MAP_COUNT, uint32_t(m.jointMap.size()));
    // This offset is written even for an empty map, unlike the point map and the points below,
    // whose fields stay 0 when there are none.
    im.Set(GHG_JOINT_MAP, uint32_t(im.Add(m.jointMap, 1)));
    if (!m.pointMap.empty()) {
        im.Set(GHG_POINT_MAP_COUNT, uint32_t(m.pointMap.size()));
        im.Set(GHG_POINT_MAP, uint32_t(im.Add(m.pointMap, 1)));
    }
    if (!m.points.empty()) {
        const size_t at = im.Reserve(80 * m.points.size(), 16);
        im.Set(GHG_POINT_COUNT, uint32_t(m.points.size()));
        im.Set(GHG_POINTS, uint32_t(at));
        for (size_t i = 0; i < m.points.size(); i++) {
            im.SetMatrix(at + 80 * i, m.points[i].matrix);
            im.Name(at + 80 * i + 64, m.points[i].name);
            im.bytes()[at + 80 * i + 68] = m.points[i].joint;
        }
    }
}

// Handles' instance words, filled once the display scene is placed: the
// word's offset and the instance.
using GhgInstanceWords = std::vector<std::pair<size_t, int32_t>>;

// The parts: per joint tables of rigid objects and the skinned objects,
// as object chains or, with a display scene, as handles into it.
void PutParts(Image &im, const GhgModel &m, GhgInstanceWords *instanceWords) {
    const size_t j = m.joints.size();
    const size_t parts = im.Reserve(20 * m.parts.size(), 4);
    im.Set(GHG_PART_COUNT, uint32_t(m.parts.size()));
    im.Set(GHG_PARTS, uint32_t(parts));
    // One scene record is shared by all handles and exists only with a display scene.
    const size_t scene = m.display ? im.Reserve(GHG_SCENE_RECORD, 16) : 0;
    // A negative instance gives offset 0, no handle. Otherwise word 0 points at the scene record,
    // and word 8 is noted for PutDisplay, since the instances have no place yet.
    auto handle = [&](int32_t instance) -> uint32_t {
        if (instance < 0)
            return 0;
        const size_t h = im.Reserve(GHG_HANDLE, 4);
        im.Set(h, uint32_t(scene));
        instanceWords->emplace_back(h + 8, instance);
        return uint32_t(h);
    };
    for (size_t i = 0; i < m.parts.size(); i++) {
        const GhgPart &p = m.parts[i];
        const size_t at = parts + 20 * i;
        im.Name(at, p.name);
        // What a table entry holds in either form.
        auto entry = [&](int t, size_t k) {
            return m.display ? handle((t ? p.rigidInstances2 : p.rigidInstances)[k])
                             : uint32_t(Chain(&im, (t ? p.rigid2 : p.rigid)[k]));
        };
        // Which pair of lists counts depends on the form: with a display scene the object chains
        // are ignored, and without one the instances are.
        const size_t sizes[2] = {m.display ? p.rigidInstances.size() : p.rigid.size(),
                                 m.display ? p.rigidInstances2.size() : p.rigid2.size()};
        for (int t = 0; t < 2; t++) {
            if (!sizes[t])
                continue;
            // The table has one entry for each joint whatever the list's length: a short list
            // leaves zeros at the end, and items beyond the joint count are dropped.
            const size_t table = im.Reserve(4 * j, 4);
            // The first table's offset goes to word 4 of the part and the second's to word 12,
            // leaving words 8 and 16 for the two skinned objects.
            im.Set(at + 4 + 8 * size_t(t), uint32_t(table));
            // The entry may append whole chains to the image while the table is being filled; that
            // works because the table is addressed by offset.
            for (size_t k = 0; k < j && k < sizes[t]; k++)
                im.Set(table + 4 * k, entry(t, k));
        }
        im.Set(at + 8, m.display ? handle(p.skinnedInstance) : uint32_t(Chain(&im, p.skinned)));
        im.Set(at + 16, m.display ? handle(p.skinnedInstance2) : uint32_t(Chain(&im, p.skinned2)));
    }
}

void PutCollision(Image &im, const GhgModel &m) {
    // With the collision flag set and no spheres, an empty list is still written: count 0 and
    // shapes offset 0.
    if (!m.collision && m.spheres.empty())
        return;
    const size_t list = im.Reserve(8, 4), shapes = im.Reserve(8 * m.spheres.size(), 4);
    im.Set(GHG_COLLISION, uint32_t(list));
    im.Set(list, uint32_t(m.spheres.size()));
    im.Set(list + 4, m.spheres.empty() ? 0 : uint32_t(shapes));
    for (size_t i = 0; i < m.spheres.size(); i++) {
        const GhgSphere &s = m.spheres[i];
        const size_t at = im.Reserve(20, 4);
        // Reads four floats in a row starting at x, so the order of the fields in GhgSphere must
        // not change.
        for (int k = 0; k < 4; k++)
            im.SetFloat(at + 4 * size_t(k), (&s.x)[k]);
        im.bytes()[at + 16] = s.joint;
        // Each 8-byte shape entry holds the word 1 and the offset of its 20-byte sphere.
        im.Set(shapes + 8 * i, 1);
        im.Set(shapes + 8 * i + 4, uint32_t(at));
    }
}

void PutTexAnims(Image &im, const GhgModel &m) {
    if (m.texAnims.empty())
        return;
    const size_t holders = im.Reserve(32 * m.texAnims.size(), 4);
    im.Set(GHG_TEXANIM_COUNT, uint32_t(m.texAnims.size()));
    im.Set(GHG_TEXANIMS, uint32_t(holders));
    for (size_t i = 0; i < m.texAnims.size(); i++) {
        const GhgTexAnim &t = m.texAnims[i];
        const size_t at = holders + 32 * i;
        // Two bytes per frame value, hence the alignment of 2; the count written next is in
        // values, not bytes.
        im.Set(at + 8, uint32_t(im.Add(t.frames.data(), 2 * t.frames.size(), 2)));
        im.Set(at + 12, uint32_t(t.frames.size()));
        im.Set(at + 16, uint32_t(t.material));
        im.Name(at + 24, t.name);
        im.Name(at + 28, t.script);
    }
}

// The shadow casters, behind them a closing record.
void PutShadowCasters(Image &im, const GhgModel &m) {
    if (m.shadowCasters.empty())
        return;
    const size_t list = im.Reserve(16 * (m.shadowCasters.size() + 1), 4);
    im.Set(GHG_SHADOWS, uint32_t(list));
    for (size_t i = 0; i < m.shadowCasters.size(); i++) {
        const GhgShadowCaster &s = m.shadowCasters[i];
        const size_t at = list + 16 * i;
        // The count decides whether the shapes are written, not the size of the data. The caller
        // must keep the two in step.
        if (s.countA)
            im.Set(at, uint32_t(im.Add(s.shapesA, 4)));
        if (s.countB)
            im.Set(at + 4, uint32_t(im.Add(s.shapesB, 4)));
        if (!s.entries.empty()) {
            const size_t e = im.Reserve(8 * s.entries.size(), 4);
            im.Set(at + 8, uint32_t(e));
            for (size_t k = 0; k < s.entries.size(); k++) {
                im.Set(e + 8 * k, uint32_t(im.Add(s.entries[k].first, 4)));
                im.Set(e + 8 * k + 4, uint32_t(im.Add(s.entries[k].second, 4)));
            }
        }
        im.bytes()[at + 12] = s.countA;
        im.bytes()[at + 13] = s.countB;
        // Stored in one byte, so a caster can state at most 255 entries.
        im.bytes()[at + 14] = uint8_t(s.entries.size());
        im.bytes()[at + 15] = s.joint;
    }
    // No count is stored for the list; joint 255 marks its end. With one caster this is byte 31,
    // so no real caster should carry joint 255.
    im.bytes()[list + 16 * m.shadowCasters.size() + 15] = 255;
}

// The auxiliary block and the header's values and bounds.
void PutHeaderValues(Image &im, const GhgModel &m) {
    // Without a block the offset in word 48 stays 0, while the value in word 52 is written either
    // way.
    if (!m.aux.empty())
        im.Set(48, uint32_t(im.Add(m.aux, 16)));
    im.Set(52, uint32_t(m.auxValue));
    im.Set(132, uint32_t(m.value132));
    im.SetFloat(84, m.radius);
    im.SetFloat(88, m.height);
    for (int k = 0; k < 3; k++) {
        im.SetFloat(92 + 4 * size_t(k), m.min[size_t(k)]);
        im.SetFloat(104 + 4 * size_t(k), m.max[size_t(k)]);
    }
    im.SetFloat(116, m.cylBase);
    im.SetFloat(120, m.cylHeight);
    im.SetFloat(124, m.cylRadius);
}

// A table of blocks at the given alignment; nothing for no blocks.
void PutBlocks(Image &im, const std::vector<std::vector<uint8_t>> &blocks, size_t align,
               size_t countField, size_t tableField) {
    if (blocks.empty())
        return;
    // The table is reserved before the blocks, which then follow it, each aligned on its own.
    const size_t table = im.Reserve(4 * blocks.size(), 4);
    im.Set(countField, uint32_t(blocks.size()));
    im.Set(tableField, uint32_t(table));
    for (size_t i = 0; i < blocks.size(); i++)
        im.Set(table + 4 * i, uint32_t(im.Add(blocks[i], align)));
}

// The display scene, 8 past a line of 128; the handles' instance words
// point into its instances.
void PutDisplay(Image &im, const GhgModel &m, const GhgInstanceWords &instanceWords) {
    if (!m.display)
        return;
    // From size 300, which is 44 past a line, 92 bytes are added to reach 392, or 3 * 128 + 8. A
    // size already 8 past a line gets none.
    im.Reserve((136 - im.bytes().size() % 128) % 128, 1);
    const size_t at = im.bytes().size();
    // The block is told the offset at which it will stand, so it has to be added exactly there
    // with no further padding.
    im.Add(m.display->BytesAt(at), 1);
    im.Set(GHG_DISPLAY, uint32_t(at));
    // The word at 112 counts from its own position, so that position is added back to get an
    // offset in the file.
    const size_t instances = at + 112 + GhgWord(im.bytes(), at + 112); // self-relative
    // Instances are 208 bytes apart: instance 2 is 416 past the first.
    for (const auto &[field, k] : instanceWords)
        im.Set(field, uint32_t(instances + 208 * size_t(k)));
}

} // namespace

std::vector<uint8_t> GhgFile(const GhgModel &m) {
    Image im;
    // Must come first: the Put functions write into these header words, and it keeps offset 0 from
    // being given to a table.
    im.Reserve(GHG_HEADER);
    im.Set(GHG_VERSION, uint32_t(m.version));
    PutJoints(im, m);
    PutPoints(im, m);
    GhgInstanceWords instanceWords;
    PutParts(im, m, &instanceWords);
    PutCollision(im, m);
    PutTexAnims(im, m);
    PutShadowCasters(im, m);
    PutHeaderValues(im, m);
    // Has to follow every function that queues a name, since this is the only place they are
    // written.
    im.WriteNames();
    PutBlocks(im, m.textures, 128, GHG_TEXTURE_COUNT, GHG_TEXTURES);
    PutBlocks(im, m.materials, 16, GHG_MATERIAL_COUNT, GHG_MATERIALS);
    // Needs the instance words collected by PutParts, so it cannot move ahead of it.
    PutDisplay(im, m, instanceWords);
    // Pads the end to 16 before the length is taken, so the stored length equals the size of the
    // returned bytes.
    im.Reserve(0, 16);
    im.Set(GHG_LENGTH, uint32_t(im.bytes().size()));
    return im.bytes();
}

namespace {

// Texture numbers count from 1 here, and 0 means untextured: the sample model uses 1 for its
// single texture.
std::vector<uint8_t> SampleMaterial(int32_t texture, float r, float g, float b, bool lit = false) {
    std::vector<uint8_t> mtl(464, 0);
    const float one = 1.0f, colour[3] = {r, g, b};
    std::memcpy(&mtl[420], &texture, 4);
    mtl[366] = lit ? 0 : 2; // lit by the renderer's lights, or the geometry's colours alone
    std::memcpy(&mtl[416], &one, 4);
    std::memcpy(&mtl[384], colour, 12);
    return mtl;
}

// 8 x 8 32-bit texels: two-tone stripes, one level of one page.
std::vector<uint8_t> SampleTexture() {
    std::vector<uint8_t> texels;
    for (uint32_t y = 0; y < 8; y++)
        for (uint32_t x = 0; x < 8; x++) {
            // Stripes two texels wide: columns 0 and 1 are dark, 2 and 3 light, and so on.
            const bool light = (x / 2) & 1;
            texels.insert(texels.end(),
                          {uint8_t(light ? 0xF0 : 0x30), 0x60, uint8_t(light ? 0x20 : 0xC0), 0x80});
        }
    PntImage im;
    im.width = im.height = 8;
    im.type = 3;
    im.req = 8192 / 256;
    PntLevel level;
    level.packet = PntLevelPacket(8, 8, texels);
    im.levels.push_back(level);
    return PntFile(im);
}

// The packet is the same for every call with the same textured flag; lo and hi change only the
// stated bounds.
GhgObject Square(int32_t material, bool textured, float lo, float hi) {
    GhgObject o;
    o.geoms.push_back({material, GscSampleSquarePacket(textured), {}});
    o.min = {-1, lo, 3};
    o.max = {1, hi, 5};
    return o;
}

// The square of Square in plain grey for the renderer's lights, its corner
// normals spread like a shallow dome's (facing back towards its joint) so
// that a light shades it across.
GhgObject LitSquare(int32_t material, float lo, float hi) {
    std::vector<Vu1Vertex> v;
    // Bit 1 of c picks x and bit 0 picks y, giving (-1,-1), (-1,1), (1,-1), (1,1), the zigzag
    // order a strip needs.
    for (int c = 0; c < 4; c++) {
        Vu1Vertex x;
        x.pos[0] = c & 2 ? 1.0f : -1.0f;
        x.pos[1] = c & 1 ? 1.0f : -1.0f;
        x.pos[2] = 4.0f;
        // Scales the normal to unit length: the square root of 1.72 is about 1.31, so k is about
        // 0.76 and each normal is about (±0.46, ±0.46, -0.76).
        const float k = 1.0f / std::sqrt(1.0f + 2 * 0.6f * 0.6f);
        x.normal[0] = x.pos[0] * 0.6f * k;
        x.normal[1] = x.pos[1] * 0.6f * k;
        x.normal[2] = -k;
        x.rgba[0] = x.rgba[1] = x.rgba[2] = 0x78;
        // Set for the first two corners, which complete no triangle in a strip; the third and
        // fourth each close one.
        x.kick = c < 2;
        v.push_back(x);
    }
    GhgObject o;
    o.geoms.push_back({material, Vu1GeometryPacket(v, {ZORNDR_BATCH_NORMALS}), {}});
    o.min = {-1, lo, 3};
    o.max = {1, hi, 5};
    return o;
}

GhgMatrix Translation(float x, float y, float z) {
    // The offset sits in elements 12 to 14, the same ones GhgHeroModel reads back from the arm
    // joint.
    GhgMatrix m = kGhgIdentity;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

} // namespace

// One 64-byte shape in the first list, none in the second, and one entry pairing a 48-byte block
// with a 4-byte one. GhgSampleModel does not include it; a caller adds it to shadowCasters.
GhgShadowCaster GhgSampleShadowCaster() {
    GhgShadowCaster c;
    c.joint = 1;
    c.countA = 1;
    c.shapesA.assign(64, 0);
    c.shapesA[0] = 1, c.shapesA[1] = 2, c.shapesA[2] = 3, c.shapesA[3] = 4;
    std::vector<uint8_t> triangle(48, 0);
    triangle[0] = 5, triangle[1] = 6, triangle[2] = 7, triangle[3] = 8;
    c.entries = {{triangle, {1, 0, 0, 0}}};
    return c;
}

GhgModel GhgSampleModel() {
    GhgModel m;
    m.textures = {SampleTexture()};
    m.materials = {SampleMaterial(1, 1, 1, 1), SampleMaterial(0, 1, 1, 1),
                   SampleMaterial(0, 1, 0.5f, 0.5f)};
    // Parent 255 makes this the root; the two joints below name joint 0 as theirs.
    GhgJoint body{"body", kGhgIdentity, {}, 255, 0, kGhgIdentity, kGhgIdentity};
    // The inverse bind undoes the rest matrix, (-1.5, -0.5, 0) against (1.5, 0.5, 0); move one and
    // the other must follow.
    GhgJoint arm{"arm",
                 Translation(1.5f, 0.5f, 0),
                 {0.25f, 0, 0},
                 0,
                 0x08,
                 Translation(1.5f, 0.5f, 0),
                 Translation(-1.5f, -0.5f, 0)};
    GhgJoint tail{"tail",
                  Translation(0, -1.5f, 0),
                  {},
                  0,
                  0,
                  Translation(0, -1.5f, 0),
                  Translation(0, 1.5f, 0)};
    m.joints = {body, arm, tail};
    // The third entry, 255, maps to none of the three joints, and the fourth maps to joint 2.
    m.jointMap = {0, 1, 255, 2};
    m.points = {{"hand", Translation(1, 0, 0), 1}, {"top", Translation(0, 1.2f, 0), 255}};
    m.pointMap = {0, 1, 255};
    GhgPart rigid;
    rigid.name = "body";
    // One chain for each joint in order; the empty one for the tail becomes offset 0 in the table.
    rigid.rigid = {{Square(0, true, -1, 1)}, {Square(1, false, -1, 1)}, {}};
    GhgPart skinned;
    skinned.name = "tail";
    GhgObject tailObject = Square(2, false, -2, 0);
    std::vector<uint8_t> skin;
    // The smallest skin stream there is: a lone RET tag, which returns at once.
    PutTag(&skin, GSC_TAG_RET, 0, 0);
    tailObject.geoms[0].skin = skin;
    skinned.skinned = {tailObject};
    m.parts = {rigid, skinned};
    m.spheres = {{0, 0, 0, 0.8f, 0}, {0.5f, 0, 0, 0.4f, 1}};
    m.radius = 2.5f;
    m.height = 0.5f;
    m.min = {-1, -2, -1};
    m.max = {2.5f, 1.5f, 1};
    m.cylBase = -2;
    m.cylHeight = 3.5f;
    m.cylRadius = 1.5f;
    return m;
}

GhgModel GhgSampleLitModel() {
    GhgModel m = GhgSampleModel();
    // Both materials become untextured and lit to suit the lit squares. The tail keeps material 2
    // and its unlit square.
    m.materials[0] = SampleMaterial(0, 1, 1, 1, true);
    m.materials[1] = SampleMaterial(0, 1, 1, 1, true);
    m.parts[0].rigid = {{LitSquare(0, -1, 1)}, {LitSquare(1, -1, 1)}, {}};
    // One projected sphere at the root joint casts the creature's shadow.
    GhgShadowCaster c;
    c.countA = 1;
    c.shapesA.assign(64, 0);
    const float radius = 0.4f;
    // The radius is a float at bytes 8 to 11 of the 64-byte shape; the other bytes stay 0.
    std::memcpy(&c.shapesA[8], &radius, 4);
    m.shadowCasters = {c};
    return m;
}

namespace {

// An axis-aligned box in joint space, each face its own strip, shaded by
// the way it faces so the edges read without lighting; or, lit, in its
// plain colour with the face's normal for the renderer's lights.
struct HeroBox {
    float lo[3], hi[3];
    uint32_t rgb[3];
};

GhgObject HeroBoxes(const std::vector<HeroBox> &boxes, bool lit) {
    GhgObject o;
    // Both forms are built side by side and the lit flag picks one at the end.
    std::vector<uint8_t> stream;
    std::vector<Vu1Vertex> litFaces;
    // Starts inside out so that the first box sets both bounds; an empty list would leave them
    // that way.
    o.min = {1e9f, 1e9f, 1e9f};
    o.max = {-1e9f, -1e9f, -1e9f};
    for (const HeroBox &b : boxes) {
        for (int k = 0; k < 3; k++) {
            o.min[size_t(k)] = std::min(o.min[size_t(k)], b.lo[k]);
            o.max[size_t(k)] = std::max(o.max[size_t(k)], b.hi[k]);
        }
        // Face axis, side, shade in sixteenths.
        const struct {
            int axis, side;
            // Sixteenths of the box's colour: the top keeps it whole and the bottom gets half, so
            // 0x90 becomes 0x48 there.
            uint32_t shade;
        } faces[6] = {{1, 1, 16}, {1, 0, 8}, {0, 0, 11}, {0, 1, 11}, {2, 0, 14}, {2, 1, 14}};
        for (const auto &f : faces) {
            // The two axes that span the face, taken in cyclic order: a face across axis 1 has u =
            // 2 and v = 0.
            const int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
            std::vector<GscStripVertex> strip;
            for (int c = 0; c < 4; c++) {
                float at[3];
                at[f.axis] = f.side ? b.hi[f.axis] : b.lo[f.axis];
                at[u] = c & 1 ? b.hi[u] : b.lo[u];
                at[v] = c & 2 ? b.hi[v] : b.lo[v];
                strip.push_back({at[0], at[1], at[2], 0, 0, b.rgb[0] * f.shade / 16,
                                 b.rgb[1] * f.shade / 16, b.rgb[2] * f.shade / 16});
                Vu1Vertex x;
                std::memcpy(x.pos, at, sizeof at);
                // Only the face's own axis is written; the other two components keep the values a
                // new Vu1Vertex starts with.
                x.normal[f.axis] = f.side ? 1.0f : -1.0f;
                for (int k = 0; k < 3; k++)
                    x.rgba[k] = uint8_t(b.rgb[k]);
                x.kick = c < 2;
                litFaces.push_back(x);
            }
            // One batch per face keeps the strips from joining across edges.
            GscStripBatch(&stream, strip, false);
        }
    }
    PutTag(&stream, GSC_TAG_RET, 0, 0);
    // Always material 0, so a model using these boxes must have its box material first.
    o.geoms.push_back({0, lit ? Vu1GeometryPacket(litFaces, {ZORNDR_BATCH_NORMALS}) : stream, {}});
    return o;
}

} // namespace

GhgModel GhgHeroModel(bool lit) {
    GhgModel m = GhgSampleModel();
    m.textures.clear();
    // Replaces all three sample materials. The sample's tail part, which used the third, is
    // dropped along with the other parts below.
    m.materials = {SampleMaterial(0, 1, 1, 1, lit)};
    // The walk puts the arm joint 1.5 to the side and half a unit up and
    // swings it about x: the right leg hangs there, drawn back beside the
    // body. The tail joint sits below the feet and carries nothing.
    const float legX = -m.joints[1].matrix[12], hip = m.joints[1].matrix[13];
    const uint32_t shirt[3] = {0x20, 0x48, 0x90}, skin[3] = {0x90, 0x6C, 0x50},
                   trousers[3] = {0x38, 0x30, 0x28};
    auto box = [](float x0, float y0, float z0, float x1, float y1, float z1, const uint32_t *c) {
        return HeroBox{{x0, y0, z0}, {x1, y1, z1}, {c[0], c[1], c[2]}};
    };
    GhgObject body = HeroBoxes(
        {
            box(-0.2f, 0.8f, -0.12f, 0.2f, 1.42f, 0.12f, shirt),      // chest
            box(-0.11f, 1.45f, -0.11f, 0.11f, 1.7f, 0.11f, skin),     // head
            box(-0.3f, 0.78f, -0.07f, -0.21f, 1.4f, 0.07f, shirt),    // left arm
            box(0.21f, 0.78f, -0.07f, 0.3f, 1.4f, 0.07f, shirt),      // right arm
            box(-0.18f, 0.0f, -0.08f, -0.02f, 0.82f, 0.08f, trousers) // left leg
        },
        lit);
    // Given in joint space: x from -1.48 to -1.32 and y from -0.5 to 0.32. Adding the joint's
    // (1.5, 0.5) gives 0.02 to 0.18 and 0 to 0.82, the mirror of the left leg.
    GhgObject leg = HeroBoxes(
        {box(legX + 0.02f, -hip, -0.08f, legX + 0.18f, 0.82f - hip, 0.08f, trousers)}, lit);
    GhgPart rigid;
    rigid.name = "body";
    rigid.rigid = {{body}, {leg}, {}};
    m.parts = {rigid};
    // Still two points in the same order, so the sample's point map stays valid. The hand ends up
    // at (0.25, 0.8) in the model, at the foot of the right arm.
    m.points = {{"hand", Translation(legX + 0.25f, 0.8f - hip, 0), 1},
                {"top", Translation(0, 1.7f, 0), 255}};
    m.spheres = {{0, 0.9f, 0, 0.45f, 0}, {legX + 0.1f, -0.1f, 0, 0.2f, 1}};
    m.radius = 1.0f; // the sphere about the middle, room for the swinging leg
    m.height = 0.85f;
    m.min = {-0.3f, 0, -0.12f};
    m.max = {0.3f, 1.7f, 0.12f};
    m.cylBase = 0;
    m.cylHeight = 1.7f;
    m.cylRadius = 0.3f;
    return m;
}

// Keeps the sample's joints, points and maps, but hangs geometry on the root joint alone.
GhgModel GhgMaskModel(bool lit) {
    GhgModel m = GhgSampleModel();
    m.textures.clear();
    m.materials = {SampleMaterial(0, 1, 1, 1, lit)};
    const uint32_t red[3] = {0xB0, 0x20, 0x18}, dark[3] = {0x10, 0x08, 0x08},
                   gold[3] = {0xC0, 0x98, 0x30};
    auto box = [](float x0, float y0, float z0, float x1, float y1, float z1, const uint32_t *c) {
        return HeroBox{{x0, y0, z0}, {x1, y1, z1}, {c[0], c[1], c[2]}};
    };
    // A face plate with two eyes and a brow, looking along -z.
    GhgObject face = HeroBoxes(
        {
            box(-0.1f, -0.12f, -0.02f, 0.1f, 0.12f, 0.02f, red),     // plate
            box(-0.07f, 0.02f, -0.03f, -0.02f, 0.05f, -0.02f, dark), // left eye
            box(0.02f, 0.02f, -0.03f, 0.07f, 0.05f, -0.02f, dark),   // right eye
            box(-0.09f, 0.07f, -0.035f, 0.09f, 0.09f, -0.02f, gold), // brow
            box(-0.03f, -0.08f, -0.03f, 0.03f, -0.06f, -0.02f, dark) // mouth
        },
        lit);
    GhgPart rigid;
    rigid.name = "body";
    rigid.rigid = {{face}, {}, {}};
    m.parts = {rigid};
    m.spheres = {{0, 0, 0, 0.15f, 0}};
    m.radius = 0.2f;
    m.height = 0.12f;
    // These bounds enclose the plate and the brow, which reaches furthest forward; they are typed
    // in by hand and must follow any change to the boxes.
    m.min = {-0.1f, -0.12f, -0.035f};
    m.max = {0.1f, 0.12f, 0.02f};
    m.cylBase = -0.12f;
    m.cylHeight = 0.24f;
    m.cylRadius = 0.1f;
    return m;
}

std::vector<uint8_t> GhgSampleFile(bool lit) {
    return GhgFile(lit ? GhgSampleLitModel() : GhgSampleModel());
}

GhgModel GhgSampleDisplayModel() {
    GhgModel m = GhgSampleModel();
    // Object chains are not read once a display scene is set, so they are emptied and instances
    // take their place.
    for (GhgPart &p : m.parts)
        p.rigid = {}, p.skinned = {};
    // One instance for each joint; -1 leaves the tail joint without a handle.
    m.parts[0].rigidInstances = {0, 1, -1};
    m.parts[1].skinnedInstance = 2;
    std::swap(m.materials[0], m.materials[1]); // the block's material untextured
    // The square's item is no call of the block's own packet (an empty CNT):
    // only the instances draw it.
    DisplayBlockParts at;
    SelfRelImage d = DisplayBlockSceneImage(&at, {{GscItemWord(GSC_ITEM_GEOMCALL, GSC_TAG_CNT)}});
    // Items are 16 bytes each, so this is item 6, 96 bytes past the first. The division by 16
    // below turns the offset back into that index.
    const size_t square = at.items + 6 * 16;
    const std::vector<uint8_t> call = GscSampleSquarePacket(false);
    d.Pointer(square + 4, d.Add(call.data(), call.size(), 128));
    GscSampleDisplayInstances(&d, {"body", "arm", "tail"}, uint32_t(square - at.items) / 16);
    // Setting this is what makes PutParts write handles instead of chains and PutDisplay add the
    // block.
    m.display = d;
    return m;
}

} // namespace zotools
