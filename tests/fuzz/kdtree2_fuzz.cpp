// Version-2 terrain tree arrays: the four counts (u32: nodes, leaves, faces,
// vertices) and the arrays after them, as the tree writer's block lays them
// out; counts beyond the bytes that follow are cut to what is there. Every
// box query and cast walks the tree, which must stay inside its arrays and
// bounded in depth whatever the indices say.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gameapi/Terrain_V2/Engine/Kd_Tree.h"
#include "harness.h"

namespace {

const uint8_t *input = nullptr;
size_t inputSize = 0;

template <class T> size_t Take(size_t *at, uint32_t count, std::vector<T> *out) {
    const size_t room = (inputSize - std::min(*at, inputSize)) / sizeof(T);
    const size_t n = std::min<size_t>(count, room);
    out->assign(n + 1, T{}); // never empty, so data() is a real pointer
    if (n)
        std::memcpy(out->data(), input + *at, n * sizeof(T));
    *at += n * sizeof(T);
    return n;
}

void Run() {
    if (inputSize < 16)
        return;
    uint32_t counts[4];
    std::memcpy(counts, input, 16);
    std::vector<KdNode> nodes;
    std::vector<KdLeaf> leaves;
    std::vector<KdFace> faces;
    std::vector<ZoVec> vertices;
    size_t at = 16;
    auto tree = std::make_unique<KdTree>();
    tree->nodeCount = uint32_t(Take(&at, counts[0], &nodes));
    tree->leafCount = uint32_t(Take(&at, counts[1], &leaves));
    tree->faceCount = uint32_t(Take(&at, counts[2], &faces));
    tree->vertexCount = uint32_t(Take(&at, counts[3], &vertices));
    tree->nodes = nodes.data(), tree->leaves = leaves.data();
    tree->faces = faces.data(), tree->vertices = vertices.data();
    tree->version = KD_VERSION;
    KdTreeReset();
    KdTreeInit(tree.get());
    KdTree *t = tree.get();

    // Boxes and casts around the first vertices, and across everything.
    const ZoVec centre = tree->vertexCount ? vertices[0] : ZoVec{0, 0, 0};
    const ZoVec lo = {-1e30f, -1e30f, -1e30f}, hi = {1e30f, 1e30f, 1e30f};
    const ZoVec near = {centre.x - 1, centre.y - 1, centre.z - 1};
    const ZoVec far = {centre.x + 1, centre.y + 1, centre.z + 1};
    const ZoVec above = {centre.x + 0.1f, centre.y + 5, centre.z + 0.1f};
    const ZoVec below = {centre.x + 0.1f, centre.y - 5, centre.z + 0.1f};
    const ZoVec move = {0.5f, -2, -0.5f}, down = {0, -1, 0};
    KdTreeBoxQuery(t, &lo, &hi);
    KdTreeBoxQuery(t, &near, &far);
    KdTreeBoxQuery(t, &near, &far); // from the cache
    KdTreeSweepBoxQuery(t, &above, &move, 0.25f);
    float height = 0, length = 20, best = 1e30f;
    ZoVec out, contact;
    KdTreeGroundHeight(t, &above, &height, &out);
    KdTreeDrop(t, &far, &best, &out, 0);
    KdTreeSegmentCast(t, &above, &below, &out);
    KdTreeSegmentCast(t, &above, &above, &out);
    KdTreeRayCast(t, &above, &down, &length, 0);
    KdTreeSphereSweep(t, &above, &below, &out, &contact, 0.5f);
    KdTreeSphereSweep(t, &near, &far, &out, &contact, 2.0f);
    KdTreeReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
