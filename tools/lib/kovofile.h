#pragma once
// Writer of a level scene's physics block ("KOVO" image): a relocatable
// image whose 52-byte header counts and points at the body, joint,
// primitive-shape, mesh-link and convex-mesh records and the transforms.
// Vertex arrays and transforms start KOVOFILE_VECTOR_PHASE bytes past a
// 16-byte boundary of the image, which a scene file's chunk contents are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zotools {

constexpr size_t KOVOFILE_VECTOR_PHASE = 8;

using KovoV3 = std::array<float, 3>;

struct KovoFileBody {
    float mass = 1;
    int16_t specialIndex = -1; // also the key of the body's shapes
};

struct KovoFileJoint {
    int32_t kind = 1; // 1 ball, 2 ball to the world, 3 hinge
    KovoV3 anchor{};  // read as (x, y, -z), as the axis
    KovoV3 axis{};
    int32_t bodyA = -1, bodyB = -1;
};

struct KovoFilePrimitive {
    int8_t kind = 3; // 1 sphere, 2 capsule, 3 box
    int16_t owner = -1;
    int16_t transform = -1;
    KovoV3 size{};
};

struct KovoFileConvex {
    int16_t owner = -1;
    int16_t transform = -1;
    std::vector<KovoV3> vertices;
    std::vector<std::array<uint16_t, 2>> polygons; // corner count, first corner
    std::vector<uint16_t> indices;
};

struct KovoFileMesh {
    std::vector<KovoV3> vertices;
    std::vector<uint16_t> indices; // three per triangle
    int16_t specialIndex = -1;
};

struct KovoFile {
    int32_t version = 9;
    std::vector<KovoFileBody> bodies;
    std::vector<KovoFileJoint> joints;
    std::vector<KovoFilePrimitive> primitives;
    std::vector<KovoFileMesh> meshes;
    std::vector<KovoFileConvex> convexes;
    std::vector<std::array<float, 16>> transforms; // rows X, Y, Z, translation
};

std::vector<uint8_t> WriteKovoFile(const KovoFile &file);

// A row-major placement that only moves.
std::array<float, 16> KovoTranslation(float x, float y, float z);

// The sample level's physics: a box body of mass 2 and half size 0.5, a
// sphere body of radius 0.5 and mass 1 on a ball joint to the world, and a
// compound of two boxes and a tetrahedron (mass 3); none has a special.
KovoFile KovoSampleFile();

} // namespace zotools
