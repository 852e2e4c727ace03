/*
 * Turns a face list into the byte arrays of a splitting tree by recursing over lists of face
 * indices. A Builder carries the growing arrays and their counts through the recursion, and every
 * node, leaf, face or vertex number it hands out is one of those counts before it is raised. A
 * node's slot must be reserved before Build fills it, because its record is written only after
 * both subtrees are done. Kd2Block then joins the finished arrays behind their counts; the order
 * list stays out of the block.
 */
#include "kdtree2file.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace zotools {
namespace {

using Box = std::array<std::array<float, 3>, 2>;

void PutU16(std::vector<uint8_t> *out, uint16_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t> *out, uint32_t v) {
    for (int k = 0; k < 4; k++)
        out->push_back(uint8_t(v >> (8 * k)));
}

// The float's bit pattern is copied to an integer first, so the shifts in PutU32 set the byte
// order whatever the host's is.
void PutF32(std::vector<uint8_t> *out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

int CornerCount(const Kd2Face &f) {
    return f.quad ? 4 : 3;
}

Box FaceBox(const Kd2Face &f) {
    Box b{f.corners[0], f.corners[0]};
    for (int c = 1; c < CornerCount(f); c++)
        for (int k = 0; k < 3; k++) {
            b[0][k] = std::min(b[0][k], f.corners[c][k]);
            b[1][k] = std::max(b[1][k], f.corners[c][k]);
        }
    return b;
}

// The 2-bit selectors of the corners with the smallest and largest x, y, z.
uint16_t BoxCorners(const Kd2Face &f) {
    uint16_t bits = 0;
    for (int k = 0; k < 3; k++) {
        int lo = 0, hi = 0;
        for (int c = 1; c < CornerCount(f); c++) {
            if (f.corners[c][k] < f.corners[lo][k])
                lo = c;
            if (f.corners[c][k] > f.corners[hi][k])
                hi = c;
        }
        // Minimum selectors take bits 0-5, maximum selectors bits 6-11 and the class bits 12-15.
        // For the triangle (0,0,0), (1,0,0), (0,1,0) the minima are all corner 0 and the maxima
        // corners 1, 2 and 0, which gives 0x240; class 5 makes it 0x5240. On a tie the lower
        // corner number stays.
        bits = uint16_t(bits | (lo << (2 * k)) | (hi << (6 + 2 * k)));
    }
    return uint16_t(bits | ((f.faceClass & 15) << 12));
}

struct Builder {
    const std::vector<Kd2Face> &faces;
    const Kd2Options &options;
    Kd2Arrays out;

    // Writes node `index` (already reserved) over the faces in ids.
    void Build(size_t index, std::vector<uint32_t> ids, int depth) {
        // An empty list ends here too, so a tree without faces is one leaf with no faces and a
        // zero box.
        if (ids.size() <= options.leafFaces || depth >= options.maxDepth) {
            Leaf(index, ids);
            return;
        }
        std::array<float, 3> lo{}, hi{};
        lo.fill(3.4e38f);
        hi.fill(-3.4e38f);
        auto centre = [&](uint32_t id, int k) {
            const Box b = FaceBox(faces[id]);
            return (b[0][k] + b[1][k]) * 0.5f;
        };
        for (uint32_t id : ids)
            for (int k = 0; k < 3; k++) {
                lo[k] = std::min(lo[k], centre(id, k));
                hi[k] = std::max(hi[k], centre(id, k));
            }
        int axis = 0;
        for (int k = 1; k < 3; k++)
            if (hi[k] - lo[k] > hi[axis] - lo[axis])
                axis = k;
        // Stable, so faces with equal centres keep their incoming order and the same input gives
        // the same file.
        std::stable_sort(ids.begin(), ids.end(),
                         [&](uint32_t a, uint32_t b) { return centre(a, axis) < centre(b, axis); });
        const size_t half = ids.size() / 2;
        std::vector<uint32_t> low(ids.begin(), ids.begin() + long(half));
        std::vector<uint32_t> high(ids.begin() + long(half), ids.end());
        // The two bounds are kept apart because faces are divided by centre, not by extent, and
        // may overlap. Faces spanning 0 to 4 and 1 to 5 have centres 2 and 3, so lowMax is 4 and
        // highMin is 1.
        float lowMax = -3.4e38f, highMin = 3.4e38f;
        for (uint32_t id : low)
            lowMax = std::max(lowMax, FaceBox(faces[id])[1][axis]);
        for (uint32_t id : high)
            highMin = std::min(highMin, FaceBox(faces[id])[0][axis]);
        // The high child must be reserved first: it then gets index + 1, and the record has room
        // for the low child's index only.
        const size_t highIndex = Reserve();
        Build(highIndex, high, depth + 1);
        const size_t lowIndex = Reserve();
        Build(lowIndex, low, depth + 1);
        Node(index, lowMax, highMin, uint16_t(lowIndex), uint8_t(axis));
    }

    size_t Reserve() {
        out.nodes.resize(out.nodes.size() + 12);
        return out.nodeCount++;
    }

    void Node(size_t index, float lowMax, float highMin, uint16_t child, uint8_t axis) {
        std::vector<uint8_t> rec;
        Kd2PutNode(&rec, lowMax, highMin, child, axis);
        // Overwrites the 12 bytes set aside by Reserve. The slot is found by index, since the
        // vector may have moved while the subtrees grew.
        std::copy(rec.begin(), rec.end(), out.nodes.begin() + long(index * 12));
    }

    void Leaf(size_t index, const std::vector<uint32_t> &ids) {
        std::array<float, 3> lo{}, hi{};
        lo.fill(0.0f);
        hi.fill(0.0f);
        for (size_t i = 0; i < ids.size(); i++) {
            const Box b = FaceBox(faces[ids[i]]);
            for (int k = 0; k < 3; k++) {
                lo[k] = i ? std::min(lo[k], b[0][k]) : b[0][k];
                hi[k] = i ? std::max(hi[k], b[1][k]) : b[1][k];
            }
        }
        // This has to come before the Face calls: faceCount is still the number of the leaf's
        // first face, and its faces then follow without a gap.
        Kd2PutLeaf(&out.leaves, lo, hi, uint16_t(ids.size()), uint16_t(out.faceCount));
        // Axis 3 marks a leaf, and the child word then holds a leaf number instead of a node
        // number.
        Node(index, 0.0f, 0.0f, uint16_t(out.leafCount++), 3);
        for (uint32_t id : ids)
            Face(id);
    }

    void Face(uint32_t id) {
        const Kd2Face &f = faces[id];
        uint16_t numbers[4];
        for (int c = 0; c < CornerCount(f); c++) {
            // Corners are not shared between faces: a quad adds four vertices and a triangle
            // three, even where positions coincide.
            numbers[c] = uint16_t(out.vertexCount++);
            for (int k = 0; k < 3; k++)
                PutF32(&out.vertices, f.corners[c][k]);
        }
        // A triangle repeats its third vertex number, which keeps the face record at 12 bytes.
        if (!f.quad)
            numbers[3] = numbers[2];
        out.faces.push_back(uint8_t(f.value));
        out.faces.push_back(255);
        for (uint16_t n : numbers)
            PutU16(&out.faces, n);
        PutU16(&out.faces, BoxCorners(f));
        out.order.push_back(id);
        out.faceCount++;
    }
};

} // namespace

void Kd2PutNode(std::vector<uint8_t> *out, float lowMax, float highMin, uint16_t child,
                uint8_t axis) {
    PutF32(out, lowMax);
    PutF32(out, highMin);
    PutU16(out, child);
    out->push_back(axis);
    out->push_back(0);
}

void Kd2PutLeaf(std::vector<uint8_t> *out, const std::array<float, 3> &min,
                const std::array<float, 3> &max, uint16_t faceCount, uint16_t firstFace) {
    for (float v : min)
        PutF32(out, v);
    for (float v : max)
        PutF32(out, v);
    PutU16(out, faceCount);
    PutU16(out, firstFace);
}

Kd2Arrays WriteKdTree2(const std::vector<Kd2Face> &faces, const Kd2Options &options) {
    Builder b{faces, options, {}};
    std::vector<uint32_t> ids(faces.size());
    std::iota(ids.begin(), ids.end(), 0u);
    b.Reserve();
    b.Build(0, ids, 0);
    return b.out;
}

std::vector<uint8_t> Kd2Block(const Kd2Arrays &a) {
    std::vector<uint8_t> out;
    PutU32(&out, a.nodeCount);
    PutU32(&out, a.leafCount);
    PutU32(&out, a.faceCount);
    PutU32(&out, a.vertexCount);
    for (const auto *v : {&a.nodes, &a.leaves, &a.faces, &a.vertices})
        out.insert(out.end(), v->begin(), v->end());
    return out;
}

} // namespace zotools
