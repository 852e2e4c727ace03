/*
 * Turns a list of faces into a kd-tree terrain image. Builder splits face indices recursively and
 * records nodes, leaves and the order in which leaves take the faces. WriteKdTerrain then emits
 * the faces in that order, merging equal vertices on the way, and lays the arrays behind a header
 * whose pointers are set last. The tree must be complete before faces are written, since leaves
 * refer to them by position in the new order.
 */
#include "kdtfile.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "relocimage.h"

namespace zotools {

namespace {

struct Vertex {
    float x, y, z;
    uint32_t word;
};
struct Face {
    uint8_t unused, surface;
    uint16_t flags;
    uint16_t corner[4];
    uint16_t selectors;
};
// In an inner node axis is 0 to 2 and child is the low child's node index; in a leaf axis is 3 and
// child is an index into the leaves.
struct Node {
    float lowBound, highBound;
    int16_t child;
    uint8_t axis, unused;
};
struct Leaf {
    float min[3];
    uint32_t faceCount;
    float max[3];
    uint32_t firstFace;
};
// The records are copied to the image as raw memory, so padding would change the format.
static_assert(sizeof(Vertex) == 16 && sizeof(Face) == 14 && sizeof(Node) == 12 &&
              sizeof(Leaf) == 32);

int Corners(const KdtFace &f) {
    return f.quad ? 4 : 3;
}

float Lo(const KdtFace &f, int axis) {
    float v = f.corners[0][axis];
    for (int i = 1; i < Corners(f); i++)
        v = std::min(v, f.corners[i][axis]);
    return v;
}

float Hi(const KdtFace &f, int axis) {
    float v = f.corners[0][axis];
    for (int i = 1; i < Corners(f); i++)
        v = std::max(v, f.corners[i][axis]);
    return v;
}

float Centre(const KdtFace &f, int axis) {
    float s = 0;
    for (int i = 0; i < Corners(f); i++)
        s += f.corners[i][axis];
    return s / float(Corners(f));
}

// Holds references to the faces and options, which must outlive it. The tree handles faces by
// index and never moves the input.
struct Builder {
    const std::vector<KdtFace> &in;
    const KdtOptions &options;
    std::vector<Node> nodes;
    std::vector<Leaf> leaves;
    std::vector<uint32_t> order;

    // Fills the node already reserved at `at`. The leaf's faces are appended as one run of order,
    // so a first index and a count describe them. A leaf without faces gets an all-zero box.
    int MakeLeaf(int at, const std::vector<uint32_t> &ids) {
        Leaf leaf{};
        leaf.firstFace = uint32_t(order.size());
        leaf.faceCount = uint32_t(ids.size());
        for (int k = 0; k < 3; k++) {
            leaf.min[k] = ids.empty() ? 0.0f : Lo(in[ids[0]], k);
            leaf.max[k] = ids.empty() ? 0.0f : Hi(in[ids[0]], k);
            for (uint32_t id : ids) {
                leaf.min[k] = std::min(leaf.min[k], Lo(in[id], k));
                leaf.max[k] = std::max(leaf.max[k], Hi(in[id], k));
            }
        }
        order.insert(order.end(), ids.begin(), ids.end());
        nodes[at] = {0, 0, int16_t(leaves.size()), 3, 0};
        leaves.push_back(leaf);
        return at;
    }

    // Returns the index of the subtree's root. The node is reserved before the children are built
    // so that it precedes them, and it is reached by index afterwards because the recursion can
    // reallocate nodes.
    int Build(std::vector<uint32_t> ids, int depth) {
        const int at = int(nodes.size());
        nodes.push_back({});
        if (ids.size() <= options.leafFaces || depth >= options.maxDepth)
            return MakeLeaf(at, ids);
        int axis = 0;
        float widest = -1;
        for (int k = 0; k < 3; k++) {
            float lo = Centre(in[ids[0]], k), hi = lo;
            for (uint32_t id : ids)
                lo = std::min(lo, Centre(in[id], k)), hi = std::max(hi, Centre(in[id], k));
            // A strict comparison, so the lower axis wins a tie.
            if (hi - lo > widest)
                widest = hi - lo, axis = k;
        }
        // All centroids coincide, so no axis can separate the faces; they share one leaf even
        // above the face limit.
        if (widest <= 0)
            return MakeLeaf(at, ids);
        // Stable, so faces with equal centroids keep their order and the same input gives the same
        // image.
        std::stable_sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) {
            return Centre(in[a], axis) < Centre(in[b], axis);
        });
        const std::vector<uint32_t> low(ids.begin(), ids.begin() + ids.size() / 2);
        const std::vector<uint32_t> high(ids.begin() + ids.size() / 2, ids.end());
        // The bounds come from whole faces, not centroids, so the halves may overlap. For the
        // sample faces the root splits on z: the wall takes the low half up to 10, while a floor
        // quad starts the high half at 0.
        float lowBound = Hi(in[low[0]], axis), highBound = Lo(in[high[0]], axis);
        for (uint32_t id : low)
            lowBound = std::max(lowBound, Hi(in[id], axis));
        for (uint32_t id : high)
            highBound = std::min(highBound, Lo(in[id], axis));
        // The high half must go first, as its position is implied and only the low child's index
        // is stored. In the sample's seven nodes the high subtree fills 1 to 3 and the low child
        // is 4.
        Build(high, depth + 1); // lands at at + 1
        const int lowChild = Build(low, depth + 1);
        nodes[at] = {lowBound, highBound, int16_t(lowChild), uint8_t(axis), 0};
        return at;
    }
};

} // namespace

KdtImage WriteKdTerrain(const std::vector<KdtFace> &faces, const KdtOptions &options) {
    Builder b{faces, options, {}, {}, {}};
    std::vector<uint32_t> ids(faces.size());
    for (size_t i = 0; i < ids.size(); i++)
        ids[i] = uint32_t(i);
    b.Build(ids, 0);

    std::vector<Vertex> vertices;
    // Corners merge only when their coordinates compare equal; nearby points stay apart. The
    // sample's four floor quads need 9 vertices instead of 16.
    std::map<std::array<float, 3>, uint16_t> seen;
    auto vertexOf = [&](const std::array<float, 3> &p) {
        auto it = seen.find(p);
        if (it != seen.end())
            return it->second;
        const uint16_t index = uint16_t(vertices.size());
        vertices.push_back({p[0], p[1], p[2], options.vertexWord});
        seen[p] = index;
        return index;
    };
    std::vector<Face> out;
    for (uint32_t id : b.order) {
        const KdtFace &f = faces[id];
        Face r{};
        r.surface = f.surface;
        r.flags = f.flags;
        for (int i = 0; i < 3; i++)
            r.corner[i] = vertexOf(f.corners[i]);
        // A triangle repeats its third corner in the fourth place.
        r.corner[3] = f.quad ? vertexOf(f.corners[3]) : r.corner[2];
        // Two bits per choice: bits 0-5 name the corner with the least x, y and z, bits 6-11 the
        // greatest, and ties keep the earlier corner. The sample wall has its least values at
        // corner 0, its greatest y at corner 1 and z at corner 2, so the result is 1 << 8 | 2 <<
        // 10 = 0x900.
        for (int k = 0; k < 3; k++) {
            int lo = 0, hi = 0;
            for (int i = 1; i < Corners(f); i++) {
                if (f.corners[i][k] < f.corners[lo][k])
                    lo = i;
                if (f.corners[i][k] > f.corners[hi][k])
                    hi = i;
            }
            r.selectors = uint16_t(r.selectors | (lo << (2 * k)) | (hi << (2 * (3 + k))));
        }
        out.push_back(r);
    }

    RelocImageWriter w;
    const uint32_t header[9] = {
        uint32_t(options.version), 0, 0, 0, uint32_t(b.leaves.size()), 0, 0, 0, 0};
    const size_t h = w.Add(header, sizeof header);
    const size_t v = w.Add(vertices.data(), vertices.size() * sizeof(Vertex), 16);
    const size_t f = w.Add(out.data(), out.size() * sizeof(Face), 2);
    const size_t n = w.Add(b.nodes.data(), b.nodes.size() * sizeof(Node), 4);
    const size_t l = w.Add(b.leaves.data(), b.leaves.size() * sizeof(Leaf), 4);
    // Byte offsets of header words 5 to 8, left zero above because the arrays had no positions
    // yet.
    w.Pointer(h + 20, v);
    w.Pointer(h + 24, f);
    w.Pointer(h + 28, n);
    w.Pointer(h + 32, l);

    KdtImage image;
    image.bytes = w.Image();
    image.header = h + 4; // data offsets are image offsets less the table word
    image.vertices = v + 4;
    image.faces = f + 4;
    image.nodes = n + 4;
    image.leaves = l + 4;
    image.vertexCount = uint32_t(vertices.size());
    image.faceCount = uint32_t(out.size());
    image.nodeCount = uint32_t(b.nodes.size());
    image.leafCount = uint32_t(b.leaves.size());
    image.order = b.order;
    return image;
}

std::vector<KdtFace> KdtSampleFaces() {
    std::vector<KdtFace> faces;
    for (float x0 : {-10.0f, 0.0f})
        for (float z0 : {-10.0f, 0.0f}) {
            KdtFace f;
            f.quad = true;
            f.surface = 1;
            f.corners = {{{x0, 0, z0}, {x0 + 10, 0, z0}, {x0 + 10, 0, z0 + 10}, {x0, 0, z0 + 10}}};
            faces.push_back(f);
        }
    KdtFace wall;
    wall.quad = true;
    wall.surface = 2;
    wall.flags = 2;
    wall.corners = {{{10, 0, -10}, {10, 5, -10}, {10, 5, 10}, {10, 0, 10}}};
    faces.push_back(wall);
    // The quad flag stays false, so the empty fourth corner is never read.
    KdtFace slope;
    slope.surface = 3;
    slope.flags = 4;
    slope.corners = {{{0, 4, 20}, {-5, 0, 12}, {5, 0, 12}, {}}};
    faces.push_back(slope);
    return faces;
}

} // namespace zotools
