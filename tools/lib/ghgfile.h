#pragma once
// Hierarchical object files (".ghg"): one image, a 148-byte header of counts
// and offsets from the image's first byte, then the records it addresses.
// The writer puts matrices and material records on 16 bytes and geometry
// streams and texture images on 128 (the reader loads the image on a
// 128-byte boundary), names last, and pads the image to 16.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gscfile.h"

namespace zotools {

using GhgMatrix = std::array<float, 16>; // row-major, translation in the fourth row
constexpr GhgMatrix kGhgIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct GhgGeom {
    int32_t material = 0; // index into the material table
    // A DMA chain ending in RET; leading NEXT addresses count from its start.
    std::vector<uint8_t> stream;
    // Skin tags ending with RET; CALL addresses count from its start (empty: none).
    std::vector<uint8_t> skin;
};

struct GhgObject {
    std::vector<GhgGeom> geoms;
    std::array<float, 3> min{}, max{};
};
using GhgChain = std::vector<GhgObject>; // linked by their next-object words; empty: none

struct GhgJoint {
    std::string name; // "" none
    GhgMatrix matrix = kGhgIdentity;
    std::array<float, 3> pivot{};
    uint8_t parent = 255, flags = 0;
    GhgMatrix rest = kGhgIdentity, invBind = kGhgIdentity;
};

struct GhgPoint {
    std::string name;
    GhgMatrix matrix = kGhgIdentity;
    uint8_t joint = 255;
};

struct GhgPart {
    std::string name;
    std::vector<GhgChain> rigid, rigid2; // one chain per joint (missing ones empty); none: no table
    GhgChain skinned, skinned2;
    // The display-scene form in their place: special handles of display
    // instances by number (-1 none), one per joint (none: no table).
    std::vector<int32_t> rigidInstances, rigidInstances2;
    int32_t skinnedInstance = -1, skinnedInstance2 = -1;
};

struct GhgSphere {
    float x = 0, y = 0, z = 0, radius = 0;
    uint8_t joint = 0;
};

struct GhgShadowCaster {
    uint8_t joint = 0, countA = 0, countB = 0;
    std::vector<uint8_t> shapesA, shapesB;
    std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> entries;
};

struct GhgTexAnim {
    std::string name, script;
    int32_t material = 0;
    std::vector<int16_t> frames; // texture-table indexes
};

struct GhgModel {
    int32_t version = 0;
    std::vector<std::vector<uint8_t>> textures; // texture images (".pnt")
    std::vector<std::vector<uint8_t>>
        materials; // 464-byte records: texture 1-based, link 1-based or -1
    std::vector<GhgJoint> joints;
    std::vector<uint8_t> jointMap, pointMap;
    std::vector<GhgPoint> points;
    std::vector<GhgPart> parts;
    std::vector<GhgSphere> spheres;
    bool collision = false;                     // a collision list even without spheres
    std::vector<GhgShadowCaster> shadowCasters; // the closing record is added
    std::vector<GhgTexAnim> texAnims;
    std::vector<uint8_t> aux;
    int32_t auxValue = 0, value132 = 0;
    float radius = 1, height = 0;
    std::array<float, 3> min{-1, -1, -1}, max{1, 1, 1};
    float cylBase = 0, cylHeight = 1, cylRadius = 1;
    // The display-scene form: the display-scene image (made for a start 8
    // bytes past a 128-byte boundary, as in a scene file), written last. Its
    // material indexes name the material table; the handles share one zeroed
    // scene record.
    std::optional<SelfRelImage> display;
};

std::vector<uint8_t> GhgFile(const GhgModel &model);

// Header word offsets, for tests that damage files.
constexpr size_t GHG_LENGTH = 0, GHG_VERSION = 4, GHG_TEXTURE_COUNT = 8, GHG_TEXTURES = 12,
                 GHG_MATERIAL_COUNT = 16, GHG_MATERIALS = 20, GHG_JOINT_COUNT = 24, GHG_JOINTS = 28,
                 GHG_REST = 32, GHG_INV_BIND = 36, GHG_JOINT_MAP_COUNT = 40, GHG_JOINT_MAP = 44,
                 GHG_POINT_MAP_COUNT = 56, GHG_POINT_MAP = 60, GHG_POINT_COUNT = 64,
                 GHG_POINTS = 68, GHG_PART_COUNT = 72, GHG_PARTS = 76, GHG_SHADOWS = 80,
                 GHG_COLLISION = 128, GHG_TEXANIM_COUNT = 136, GHG_TEXANIMS = 140,
                 GHG_DISPLAY = 144, GHG_HEADER = 148;
constexpr size_t GHG_HANDLE = 12, GHG_SCENE_RECORD = 424; // a special handle, the scene it names
uint32_t GhgWord(const std::vector<uint8_t> &file, size_t at);
void GhgSetWord(std::vector<uint8_t> *file, size_t at, uint32_t value);

// The project's own jointed object: a body, a swinging arm on it and a
// skinned tail over both, with a texture, three materials, two attachment
// points and two collision spheres.
GhgModel GhgSampleModel();
// A caster on joint 1: one projected shape of 64 bytes (beginning 1, 2, 3, 4)
// and a mesh pair of one 48-byte triangle (beginning 5, 6, 7, 8) and its count.
GhgShadowCaster GhgSampleShadowCaster();
// The same with its two body squares plain grey, with normals, under
// materials the renderer's lights light (the sample disc's form).
GhgModel GhgSampleLitModel();
std::vector<uint8_t> GhgSampleFile(bool lit = false);
// The hero's body on the sample's joints: boxes for chest, head, arms and
// legs, feet on the origin, about 1.7 high and 0.6 wide; the right leg
// swings on the arm joint. Lit: plain colours and face normals under a
// material the renderer's lights light.
GhgModel GhgHeroModel(bool lit = false);
// The heroes' mask: a small face plate on the sample's joints.
GhgModel GhgMaskModel(bool lit = false);
// The sample in the display-scene form: the body's joints and the tail
// address display instances "body", "arm" and "tail" of one block over
// material 0 (untextured; the textured one is material 1), each a square 4
// units ahead of its joint.
GhgModel GhgSampleDisplayModel();

} // namespace zotools
