// Quadtree. A leaf's items lie back to back in the data region; storing an
// item in a non-empty leaf opens a gap at the leaf's start (later bytes move
// up), an empty leaf's first item goes to the region's end. Each move shifts
// the address of every leaf stored after the point of change. A split takes
// four nodes, hands the leaf's items to the quarters they overlap (their
// copies all land beyond the old bytes, which stay put meanwhile), then
// closes the old bytes up.
#include "zoqt.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ps2packet.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"

namespace {

constexpr int RECT_BYTES = 4 * sizeof(float);
constexpr uint32_t MAX_NODES = 65536; // node indices are 16-bit
// Adds go no deeper: a leaf there is 2^-32 of the root's side, which no tree
// needs, and the recursion (two frames a level) stays well inside a thread's
// stack even where an infinite side keeps a quarter as large as its parent.
constexpr int MAX_DEPTH = 32;

struct Area {
    float r[4]; // min1, max1, max2, min2
};

Area Quarter(const Area &a, int k) {
    float mid1 = (a.r[0] + a.r[1]) * 0.5f;
    float mid2 = (a.r[3] + a.r[2]) * 0.5f;
    switch (k) {
    case 0:
        return Area{{a.r[0], mid1, a.r[2], mid2}};
    case 1:
        return Area{{mid1, a.r[1], a.r[2], mid2}};
    case 2:
        return Area{{a.r[0], mid1, mid2, a.r[3]}};
    default:
        return Area{{mid1, a.r[1], mid2, a.r[3]}};
    }
}

bool Overlaps(const float *rect, const Area &a) {
    return rect[0] < a.r[1] && a.r[0] < rect[1] && rect[3] < a.r[2] && a.r[3] < rect[2];
}

// Moves the address of every non-empty leaf stored above addr by delta.
void ShiftLeaves(ZoQuadTree *t, const uint8_t *addr, int delta) {
    for (int i = 0; i < t->nodesUsed; i++) {
        ZoQTNode &n = t->nodes[i];
        if (n.count > 0 && n.items > addr)
            n.items += delta;
    }
}

int Store(ZoQuadTree *t, int index, const void *item) {
    ZoQTNode &n = t->nodes[index];
    uint8_t *end = t->data + t->dataUsed;
    int size = t->itemSize;
    bool full = n.count == INT16_MAX || t->dataUsed > t->dataSize - size;
    if (n.count > 0) {
        uint8_t *at = n.items;
        if (end < at) {
            ZO_ERROR("source data lower than insertion point is not possible");
            return 0;
        }
        if (full)
            return 0;
        ShiftLeaves(t, at, size);
        std::memmove(at + size, at, static_cast<size_t>(end - at));
        std::memcpy(at, item, static_cast<size_t>(size));
    } else {
        if (full)
            return 0;
        std::memcpy(end, item, static_cast<size_t>(size));
        n.items = end;
    }
    t->dataUsed += size;
    n.count++;
    return 1;
}

int AddToNode(ZoQuadTree *t, int index, const Area &area, const float *rect, const void *item,
              int depth);

int PassDown(ZoQuadTree *t, int index, const Area &area, const float *rect, const void *item,
             int depth) {
    int result = 0;
    for (int k = 0; k < 4; k++) {
        int child = t->nodes[index].child[k];
        Area q = Quarter(area, k);
        if (child && Overlaps(rect, q))
            result = AddToNode(t, child, q, rect, item, depth - 1);
    }
    return result;
}

int AddToNode(ZoQuadTree *t, int index, const Area &area, const float *rect, const void *item,
              int depth) {
    ZoQTNode &n = t->nodes[index];
    if (n.count < 0)
        return PassDown(t, index, area, rect, item, depth);
    // A leaf that may not or cannot split keeps the item, over-full if need be.
    // Every leaf holds at least one item before it splits (a limit below 1
    // counts as 1): an empty leaf has no items to pass on.
    const int limit = t->splitLimit < 1 ? 1 : t->splitLimit;
    if (n.count < limit || depth <= 1 || t->itemSize < RECT_BYTES ||
        t->nodesUsed > t->nodeCapacity - 4)
        return Store(t, index, item);
    uint8_t *old = n.items;
    int count = n.count;
    n.count = -1;
    for (int k = 0; k < 4; k++) {
        int c = t->nodesUsed++;
        ZoQTNode &q = t->nodes[c];
        std::memset(&q, 0, sizeof q);
        q.parent = static_cast<uint16_t>(index);
        n.child[k] = static_cast<uint16_t>(c);
    }
    for (int i = 0; i < count; i++) {
        const uint8_t *it = old + i * t->itemSize;
        float r[4];
        std::memcpy(r, it, sizeof r);
        PassDown(t, index, area, r, it, depth);
    }
    int bytes = count * t->itemSize;
    uint8_t *end = t->data + t->dataUsed;
    ShiftLeaves(t, old, -bytes);
    std::memmove(old, old + bytes, static_cast<size_t>(end - (old + bytes)));
    t->dataUsed -= bytes;
    return PassDown(t, index, area, rect, item, depth);
}

bool Fail(const char *why) {
    ZO_WARNING("ZoQTLoad: saved quadtree refused: %s", why);
    return false;
}

// No two leaves share item bytes: a split closes up its leaf's bytes and
// shifts every leaf above them down, which would move a leaf whose items lay
// inside them out of the data region.
bool LeavesApart(const ZoQTNode *nodes, int used, int itemSize) {
    auto *order = static_cast<uint16_t *>(ZO_MALLOC(used * static_cast<int>(sizeof(uint16_t))));
    if (!order)
        return Fail("no memory to check the leaves");
    int leaves = 0;
    for (int i = 0; i < used; i++)
        if (nodes[i].count > 0)
            order[leaves++] = static_cast<uint16_t>(i);
    auto at = [nodes](uint16_t i) { return reinterpret_cast<uintptr_t>(nodes[i].items); };
    std::sort(order, order + leaves, [&at](uint16_t a, uint16_t b) { return at(a) < at(b); });
    bool apart = true;
    for (int k = 1; k < leaves && apart; k++)
        apart = at(order[k - 1]) + static_cast<uint64_t>(nodes[order[k - 1]].count) *
                                       static_cast<uint64_t>(itemSize) <=
                at(order[k]);
    ZO_FREE(order);
    return apart || Fail("leaves share item bytes");
}

// Everything a saved image's offsets and counts must satisfy before use, once
// the header is known to fit.
bool ImageFits(const ZoQuadTree *t, uint32_t size) {
    uint64_t nodesAt = reinterpret_cast<uintptr_t>(t->nodes);
    uint64_t dataAt = reinterpret_cast<uintptr_t>(t->data);
    if (t->itemSize <= 0 || t->splitLimit < 1 || t->nodeCapacity < 1 ||
        static_cast<uint32_t>(t->nodeCapacity) > MAX_NODES || t->nodesUsed < 1 ||
        t->nodesUsed > t->nodeCapacity || t->dataSize < 0 || t->dataUsed < 0 ||
        t->dataUsed > t->dataSize)
        return Fail("bad counts");
    uint64_t nodesEnd = nodesAt + static_cast<uint64_t>(t->nodeCapacity) * sizeof(ZoQTNode);
    uint64_t dataEnd = dataAt + static_cast<uint64_t>(t->dataSize);
    if (nodesAt < sizeof(ZoQuadTree) || nodesAt % alignof(ZoQTNode) || nodesEnd > size ||
        dataAt < sizeof(ZoQuadTree) || dataEnd > size || (nodesEnd > dataAt && dataEnd > nodesAt))
        return Fail("node array or data region outside the image");
    // A saved tree ends with its data region, so its nodes lie before that.
    if (nodesEnd > dataEnd)
        return Fail("node array after the data region");
    const ZoQTNode *nodes =
        reinterpret_cast<const ZoQTNode *>(reinterpret_cast<const uint8_t *>(t) + nodesAt);
    uint64_t usedEnd = dataAt + static_cast<uint64_t>(t->dataUsed);
    for (int i = 0; i < t->nodesUsed; i++) {
        const ZoQTNode &n = nodes[i];
        // The root's parent is whatever the block's creator wrote there.
        if (n.count < -1 || (i > 0 && n.parent >= t->nodesUsed))
            return Fail("bad node");
        if (n.count < 0) {
            // Children come after their parent, so the tree has no cycles.
            for (uint16_t c : n.child)
                if (c && (c <= i || c >= t->nodesUsed))
                    return Fail("bad child index");
        } else if (n.count > 0) {
            uint64_t at = reinterpret_cast<uintptr_t>(n.items);
            if (at < dataAt ||
                at + static_cast<uint64_t>(n.count) * static_cast<uint64_t>(t->itemSize) > usedEnd)
                return Fail("leaf items outside the data region");
        }
    }
    return LeavesApart(nodes, t->nodesUsed, t->itemSize);
}

void ToAddresses(ZoQuadTree *t) {
    uint8_t *base = reinterpret_cast<uint8_t *>(t);
    t->nodes = reinterpret_cast<ZoQTNode *>(base + reinterpret_cast<uintptr_t>(t->nodes));
    t->data = base + reinterpret_cast<uintptr_t>(t->data);
    for (int i = 0; i < t->nodesUsed; i++) {
        ZoQTNode &n = t->nodes[i];
        if (n.count > 0)
            n.items = base + reinterpret_cast<uintptr_t>(n.items);
    }
}

} // namespace

int ZoQTAdd(ZoQuadTree *tree, const void *item, const float rect[4]) {
    Area root{{tree->min1, tree->max1, tree->max2, tree->min2}};
    const int depth = tree->maxDepth < MAX_DEPTH ? tree->maxDepth : MAX_DEPTH;
    return AddToNode(tree, 0, root, rect, item, depth);
}

uint32_t ZoQTImageSize(const ZoQuadTree *tree) {
    return static_cast<uint32_t>(tree->data - reinterpret_cast<const uint8_t *>(tree)) +
           static_cast<uint32_t>(tree->dataSize);
}

void ZoQTToOffsets(ZoQuadTree *tree) {
    uint8_t *base = reinterpret_cast<uint8_t *>(tree);
    for (int i = 0; i < tree->nodesUsed; i++) {
        ZoQTNode &n = tree->nodes[i];
        if (n.count > 0)
            n.items = reinterpret_cast<uint8_t *>(n.items - base);
    }
    tree->nodes = reinterpret_cast<ZoQTNode *>(reinterpret_cast<uint8_t *>(tree->nodes) - base);
    tree->data = reinterpret_cast<uint8_t *>(tree->data - base);
}

ZoQuadTree *ZoQTFromImage(void *image, uint32_t size) {
    if (!image || size < sizeof(ZoQuadTree)) {
        Fail("shorter than its header");
        return nullptr;
    }
    ZoQuadTree *t = static_cast<ZoQuadTree *>(image);
    if (!ImageFits(t, size))
        return nullptr;
    ToAddresses(t);
    return t;
}

int ZoQTSave(const char *name, ZoQuadTree *tree) {
    ZoFileHandle h = ZoFileOpen(name, ZOFILE_MODE_WRITE);
    if (!h)
        return 0;
    int size = static_cast<int>(ZoQTImageSize(tree));
    ZoQTToOffsets(tree);
    int written = ZoFileWrite(h, tree, size);
    ToAddresses(tree);
    ZoFileClose(h);
    if (written != size) {
        ZO_WARNING("ZoQTSave: \"%s\": %d of %d bytes written", name, written, size);
        return 0;
    }
    return 1;
}

ZoQuadTree *ZoQTLoad(const char *name, uint8_t **cursor, uint8_t **end) {
    uint8_t *at = ZoAlignUp(*cursor, 16);
    int room = at < *end ? static_cast<int>(*end - at) : 0;
    int loaded = room > 0 ? ZoFileLoadBuffer(name, at, room) : 0;
    if (loaded <= 0) {
        int size = ZoFileSize(name);
        if (size > room)
            ZO_WARNING("ZoQTLoad: \"%s\" (%d bytes) does not fit in %d bytes", name, size, room);
        return nullptr;
    }
    ZoQuadTree *t = ZoQTFromImage(at, static_cast<uint32_t>(loaded));
    if (t)
        *cursor = at + loaded;
    return t;
}
