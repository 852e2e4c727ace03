/*
 * Lays out a physics scene as one relocatable image. The zeroed header goes in first so that its
 * words have fixed offsets, and each record array is then added behind it and linked back through
 * a count and a pointer word. Vertex and index data that a record points at is added before the
 * record itself, since the target offset must be known. RelocImageWriter holds all the state, and
 * its Image call comes last.
 */
#include "kovofile.h"

#include <cstring>
#include <functional>
#include <utility>

#include "relocimage.h"

namespace zotools {

namespace {

// Version word at 0, five count and pointer pairs from 4 to 43, a word at 44 that stays zero, and
// the transform pointer at 48.
constexpr size_t kHeader = 52;

template <class T> void Raw(uint8_t *r, size_t at, T v) {
    std::memcpy(r + at, &v, sizeof v);
}

// Vectors and matrices are read in place as 16-byte units: chunk contents
// of a scene file lie 8 bytes past a 16-byte boundary, so their arrays go 8
// bytes past one in the image.
size_t AddVectors(RelocImageWriter *w, const void *bytes, size_t size) {
    const uint8_t zero = 0;
    // Pads with zero bytes until the data size plus 4 is 8 past a multiple of 16. At size 52 the
    // sum is 56 and nothing is added; at 60 the sum is 64, so eight bytes go in and the array
    // starts at 68.
    while ((w->dataSize() + 4) % 16 != KOVOFILE_VECTOR_PHASE)
        w->Add(&zero, 1, 1);
    return w->Add(bytes, size, 1);
}

size_t AddPoints(RelocImageWriter *w, const std::vector<KovoV3> &points) {
    std::vector<uint8_t> bytes(points.size() * 16, 0);
    for (size_t i = 0; i < points.size(); i++) {
        std::memcpy(&bytes[16 * i], points[i].data(), 12);
        // Each point widens from 12 to 16 bytes, with 1.0 as its fourth component.
        Raw(bytes.data(), 16 * i + 12, 1.0f);
    }
    return AddVectors(w, bytes.data(), bytes.size());
}

size_t AddHalves(RelocImageWriter *w, const std::vector<uint16_t> &v) {
    return w->Add(v.data(), v.size() * 2, 4);
}

using PointAt = std::function<void(size_t at, size_t target)>;

// The records of one array, size bytes each, and the header's count and
// pointer words at field; fill writes a record and names its pointer words.
template <class T>
void Records(RelocImageWriter *w, size_t field, size_t size, const std::vector<T> &items,
             const std::function<void(const T &, uint8_t *, const PointAt &)> &fill) {
    const int32_t count = int32_t(items.size());
    w->Set(field, &count, 4);
    // With no items the count is 0 and the pointer word keeps the header's zero.
    if (items.empty())
        return;
    std::vector<uint8_t> bytes(items.size() * size, 0);
    // Fill runs before the records have a place in the image, so pointer words are noted relative
    // to the array and set once Add returns its offset. In 16-byte records, word 4 of the second
    // one is noted as byte 20.
    std::vector<std::pair<size_t, size_t>> pointers; // record byte, target
    for (size_t i = 0; i < items.size(); i++)
        fill(items[i], &bytes[i * size], [&](size_t at, size_t target) {
            pointers.push_back({i * size + at, target});
        });
    const size_t at = w->Add(bytes.data(), bytes.size(), 4);
    for (auto [byte, target] : pointers)
        w->Pointer(at + byte, target);
    w->Pointer(field + 4, at);
}

} // namespace

std::vector<uint8_t> WriteKovoFile(const KovoFile &f) {
    RelocImageWriter w;
    const std::vector<uint8_t> header(kHeader, 0);
    w.Add(header.data(), header.size());
    w.Set(0, &f.version, 4);
    // Bytes of a record that fill leaves alone stay zero, here everything but the mass and the
    // index at 14.
    Records<KovoFileBody>(&w, 4, 28, f.bodies, [](const KovoFileBody &b, uint8_t *r, auto &) {
        Raw(r, 0, b.mass);
        Raw(r, 14, b.specialIndex);
    });
    Records<KovoFileJoint>(&w, 12, 36, f.joints, [](const KovoFileJoint &j, uint8_t *r, auto &) {
        Raw(r, 0, j.kind);
        std::memcpy(r + 4, j.anchor.data(), 12);
        std::memcpy(r + 16, j.axis.data(), 12);
        Raw(r, 28, j.bodyA);
        Raw(r, 32, j.bodyB);
    });
    Records<KovoFilePrimitive>(&w, 20, 20, f.primitives,
                               [](const KovoFilePrimitive &p, uint8_t *r, auto &) {
                                   Raw(r, 0, p.kind);
                                   Raw(r, 2, p.owner);
                                   Raw(r, 4, p.transform);
                                   std::memcpy(r + 8, p.size.data(), 12);
                               });
    Records<KovoFileMesh>(&w, 28, 16, f.meshes,
                          [&w](const KovoFileMesh &m, uint8_t *r, const PointAt &point) {
                              // AddPoints grows the image at once, while point only notes the
                              // offset it returned, so a mesh's arrays end up ahead of the mesh
                              // records.
                              point(0, AddPoints(&w, m.vertices));
                              point(4, AddHalves(&w, m.indices));
                              Raw(r, 8, uint16_t(m.vertices.size()));
                              // Counts triangles, not indices: 12 indices are written as 4.
                              Raw(r, 10, uint16_t(m.indices.size() / 3));
                              Raw(r, 12, m.specialIndex);
                          });
    Records<KovoFileConvex>(&w, 36, 24, f.convexes,
                            [&w](const KovoFileConvex &c, uint8_t *r, const PointAt &point) {
                                Raw(r, 0, c.owner);
                                Raw(r, 2, c.transform);
                                // The pairs are flattened to count, first, count, first, so the
                                // four triangles of a tetrahedron become eight halfwords.
                                std::vector<uint16_t> polygons;
                                for (const auto &p : c.polygons)
                                    polygons.insert(polygons.end(), p.begin(), p.end());
                                point(4, AddPoints(&w, c.vertices));
                                point(8, AddHalves(&w, polygons));
                                point(12, AddHalves(&w, c.indices));
                                Raw(r, 16, uint16_t(c.polygons.size()));
                                Raw(r, 18, uint16_t(c.vertices.size()));
                                Raw(r, 20, uint16_t(c.indices.size()));
                            });
    // The header has no count for transforms, only this pointer; shapes refer to them by index.
    // Each is 16 floats, 64 bytes.
    if (!f.transforms.empty())
        w.Pointer(48, AddVectors(&w, f.transforms.data(), f.transforms.size() * 64));
    return w.Image();
}

std::array<float, 16> KovoTranslation(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

KovoFile KovoSampleFile() {
    KovoFile f;
    // Bodies keyed -1, -2, -3: none has a special, each its own shapes.
    f.bodies = {{2, -1}, {1, -2}, {3, -3}};
    // The second field matches a body's key, not its position in the list. The last two boxes
    // share key -3 and are placed by transforms 0 and 1.
    f.primitives = {{3, -1, -1, {0.5f, 0.5f, 0.5f}},
                    {1, -2, -1, {0.5f, 0, 0}},
                    {3, -3, 0, {0.5f, 0.25f, 0.5f}},
                    {3, -3, 1, {0.25f, 0.5f, 0.25f}}};
    KovoFileConvex tetra;
    tetra.owner = -3;
    tetra.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    tetra.polygons = {{3, 0}, {3, 3}, {3, 6}, {3, 9}};
    // The first face has corners (0,0,0), (1,0,0), (0,1,0): (0,1,0) x (1,0,0) is (0,0,-1), which
    // points away from the fourth vertex.
    tetra.indices = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}; // (p2 - p0) x (p1 - p0) outwards
    f.convexes = {tetra};
    f.transforms = {KovoTranslation(0, 0.25f, 0), KovoTranslation(0, 1, 0)};
    // Unlike the shapes' owner, body 1 here is a position in the list: the sphere with key -2.
    f.joints = {{2, {0, 1, 0}, {}, 1, -1}};
    return f;
}

} // namespace zotools
