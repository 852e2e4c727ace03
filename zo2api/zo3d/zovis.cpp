// Scene visibility set-up and the potentially-visible-set grid. The packed
// row of the camera's cell is decoded into one shared buffer only when the
// grid or the cell changes; the cache remembers both, so two scenes whose
// camera cells share a number do not share a row.
#include "zovis.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "zo3d_state.h"
#include "zocamera.h"
#include "zodebugdraw.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zoportal.h"
#include "zovis_local.h"

// Works out which objects of a scene may be visible, as a row of the camera's grid cell and as
// two-bit codes per object. ZoVisGridRelocate checks a loaded grid once and turns its offsets into
// pointers; the per-frame lookup relies on those checks. ZoVisibilityPrepare resets the scene's
// context, looks up the row and then runs either the portals or the visibility tree. The box tree
// and node tree walks add to the context's codes by OR, so the array must be cleared before the
// first of them.
constinit ZoVisState ZoVisData{};
int &ZoVisEnable = ZoVisData.enable, &ZoVisPvsEnable = ZoVisData.pvsEnable,
    &ZoVisBoxTreeEnable = ZoVisData.boxTreeEnable, &ZoVisBoxTreeDraw = ZoVisData.boxTreeDraw,
    &ZoVisNodeTreeEnable = ZoVisData.nodeTreeEnable, &ZoVisFreezeCamera = ZoVisData.freezeCamera;
int &ZoVisActive = ZoVisData.active, &ZoVisPvsFound = ZoVisData.pvsFound;

void ZoVisModuleReset() {
    Zo3dStateRenew(ZoVisData);
}

namespace {
ZoVisState &st = ZoVisData;

// Rows of cells the bounds cover along z (at least one).
int GridRows(const ZoVisGrid *g) {
    // A product an ulp above a whole number is that number.
    const float r = std::ceil((g->maxZ - g->minZ) * g->cellsPerZ - 1e-3f);
    // A grid with no depth gives ceil(-0.001), which is not at least 1, and so still gets one row.
    return r >= 1.0f ? int(r) : 1;
}

int Clamp(int v, int hi) {
    // hi must not be negative; callers pass a count less one.
    return v < 0 ? 0 : (v > hi ? hi : v);
}

// Decodes a packed row into out (size bytes); a run crossing the end is cut
// there. Reads at most avail bytes of the packed data; false when it ends early.
bool Unpack(uint8_t *out, int size, const uint8_t *in, uint32_t avail) {
    int written = 0;
    uint32_t pos = 0;
    while (written < size) {
        if (pos >= avail)
            return false;
        const int code = in[pos++];
        // The low two bits are the kind, the upper six a count of 0 to 63. 0x15 is count 5, kind
        // 1: five bytes of 0xFF. 0x0E is count 3, kind 2: the next three bytes are copied.
        const int count = code >> 2, kind = code & 3;
        const int n = count < size - written ? count : size - written;
        if (kind >= 2) {
            if (avail - pos < uint32_t(count))
                return false;
            // With a null out nothing is stored but every length is still checked, which is how
            // ZoVisGridRelocate tests a row.
            if (out)
                std::memcpy(out + written, in + pos, size_t(n));
            pos += uint32_t(count);
        } else if (out) {
            std::memset(out + written, kind ? 0xFF : 0x00, size_t(n));
        }
        // Adds the full count even when the run was cut to n, which ends the loop.
        written += count;
    }
    return true;
}
} // namespace

void ZoVisibilityPvsForget() {
    // Needed whenever a grid's memory may be reused: the cache compares addresses, so a new grid
    // at an old address would otherwise match. -1 equals no cell number.
    st.unpackedGrid = nullptr;
    st.unpackedCell = -1;
}

void ZoVisibilityPvsLookup(ZoVisContext *vis) {
    const ZoVisGrid *g = vis->grid;
    const VuMtx &m = ZoCameraGetCurrent()->mtx;
    const float x = m.m[3][0], z = m.m[3][2];
    // Outside the bounds the context keeps the null row that ZoVisibilityPrepare gave it.
    if (x < g->minX || x > g->maxX || z < g->minZ || z > g->maxZ)
        return;
    // A camera on the maximum edge belongs to the last cell.
    const int cx = Clamp(int(std::floor((x - g->minX) * g->cellsPerX)), g->columns - 1);
    const int cz = Clamp(int(std::floor((z - g->minZ) * g->cellsPerZ)), GridRows(g) - 1);
    // Below columns x rows, which the reader keeps inside an int.
    const int cell = int(int64_t(g->columns) * cz + cx);
    const uint8_t *row = g->cells ? g->cells[cell] : nullptr;
    ZoVisPvsFound = row != nullptr;
    vis->row = row;
    if (g->packing != 1 || !row)
        return;
    if (g->rowSize > ZOVIS_UNPACK_BYTES) {
        vis->row = nullptr; // refused: everything may be visible
        return;
    }
    // One buffer serves all scenes, so a decoded row holds only until a lookup for another grid or
    // cell overwrites it.
    vis->row = st.unpacked;
    if (g == st.unpackedGrid && cell == st.unpackedCell)
        return;
    st.unpackedGrid = g;
    st.unpackedCell = cell;
    // No limit is passed on the packed data, because ZoVisGridRelocate has already decoded each
    // row once within its chunk. A grid must have been through it.
    Unpack(st.unpacked, g->rowSize, row, UINT32_MAX);
}

ZoVisContext *ZoVisibilityPrepare(ZoGScn *scene, uint8_t *codes) {
    if (!codes || !ZoVisEnable)
        return nullptr;
    // Must precede the lookup and the tests, which use the current camera; ZoCameraUseLive at the
    // end undoes the choice. No return lies between the two.
    ZoCameraCullFreeze(ZoVisFreezeCamera);
    ZoVisContext *vis = &scene->vis;
    vis->codes = nullptr;
    vis->row = nullptr;
    // The number of objects the codes cover, and the bound OrCode checks indices against.
    vis->count = vis->nodeTree ? vis->nodeTree->objectCount : scene->instanceCount;
    vis->flags &= ~(ZOVIS_CODES_VALID | ZOVIS_BOXTREE_RAN | ZOVIS_TREE_ACTIVE);
    ZoVisActive = 1;
    if (ZoVisPvsEnable && vis->grid)
        ZoVisibilityPvsLookup(vis);
    // Portals take precedence: the tree is not run for a scene with portals while they are
    // enabled.
    if (vis->portals && ZoPortalEnable) {
        ZoPortalVisibility(scene);
    } else if (vis->tree && ZoVisTreeEnable) {
        vis->codes = codes;
        ZoVisTreeVisibility(vis, scene);
        vis->flags |= ZOVIS_CODES_VALID;
    }
    ZoCameraUseLive();
    return vis;
}

ZoVisGrid *ZoVisGridRelocate(void *image, uint32_t size) {
    uint8_t *base = static_cast<uint8_t *>(image);
    if (size < sizeof(ZoVisGrid)) {
        ZO_WARNING("OCLU: truncated grid");
        return nullptr;
    }
    // The grid is used in place and its offsets are overwritten with pointers, so the image must
    // outlive the grid and be relocated only once.
    ZoVisGrid *g = reinterpret_cast<ZoVisGrid *>(base);
    // Bounds and scales must be finite: a camera cell is found from them.
    if (!std::isfinite(g->minX) || !std::isfinite(g->maxX) || !std::isfinite(g->minZ) ||
        !std::isfinite(g->maxZ) || !std::isfinite(g->cellsPerX) || !std::isfinite(g->cellsPerZ) ||
        g->columns <= 0 || g->columns > 65536 || !(g->maxX >= g->minX) || !(g->maxZ >= g->minZ) ||
        !(g->cellsPerX > 0.0f) || !(g->cellsPerZ > 0.0f) || g->rowSize < 0 ||
        (g->maxX - g->minX) * g->cellsPerX > float(g->columns) + 0.5f ||
        (g->maxZ - g->minZ) * g->cellsPerZ > 65536.0f) {
        ZO_WARNING("OCLU: bad grid header");
        return nullptr;
    }
    // A cell's number is an int, with or without a table of rows.
    const uint64_t wanted = uint64_t(g->columns) * uint64_t(GridRows(g));
    if (wanted > uint64_t(INT32_MAX)) {
        ZO_WARNING("OCLU: more cells than a cell number holds");
        return nullptr;
    }
    if (!g->cells) { // no visible sets: every cell sees everything
        ZoVisibilityPvsForget();
        return g;
    }
    const uint32_t cells = uint32_t(wanted);
    // The size / 4 test comes first, so cells * 4 cannot overflow when it is evaluated.
    if (wanted > size / 4 || !ZoVisPlace(g->cells, base, size, cells * 4, sizeof(ZoVisGrid))) {
        ZO_WARNING("OCLU: cell table outside the chunk");
        return nullptr;
    }
    // Rows follow the table, which is rewritten entry by entry.
    const uint32_t rowsFrom = uint32_t(reinterpret_cast<uint8_t *>(g->cells) - base) + cells * 4;
    for (uint32_t i = 0; i < cells; i++) {
        const uint8_t *&row = g->cells[i];
        if (!row)
            continue;
        // Read before ZoVisPlace rewrites the entry, since the packed check below still needs the
        // plain offset.
        const uint32_t off = uint32_t(reinterpret_cast<uintptr_t>(row));
        // A packed row's length is known only by decoding it, so one byte is placed first and the
        // trial Unpack then checks the rest against the end of the chunk.
        const uint32_t plain = g->packing == 1 ? 1 : uint32_t(g->rowSize);
        if (!ZoVisPlace(row, base, size, plain, rowsFrom) ||
            (g->packing == 1 && !Unpack(nullptr, g->rowSize, base + off, size - off))) {
            ZO_WARNING("OCLU: row %u outside the chunk", unsigned(i));
            return nullptr;
        }
    }
    ZoVisibilityPvsForget();
    return g;
}

namespace {
void OrCode(uint8_t *codes, int i, int code, int count) {
    if (i >= 0 && i < count) // objects the caller's array covers
        codes[i >> 2] |= uint8_t(code << (2 * (i & 3)));
}
void OrList(uint8_t *codes, const int32_t *list, int n, int code, int count) {
    for (int k = 0; k < n; k++)
        OrCode(codes, list[k], code, count);
}
constexpr int kBoxStack = 128, kNodeDepth = 64;
constexpr uint32_t kBoxInside = 0xFF0000FF, kBoxCrossing = 0xFF00FF00;
} // namespace

void ZoVisibilityBoxTree(ZoVisContext *vis) {
    if (vis->boxTree && ZoVisBoxTreeEnable) {
        ZoVisibilityBoxTreeWalk(vis->codes, vis->boxTree, vis->count);
        vis->flags |= ZOVIS_BOXTREE_RAN;
    } else {
        vis->flags &= ~ZOVIS_BOXTREE_RAN;
    }
}

// Walks depth first with its own stack; each entry remembers the next child to visit. Result 1
// marks the node's inside list and stops there, so that list has to cover the whole subtree.
// Result 2 marks the partial list and descends, and anything else drops the subtree.
void ZoVisibilityBoxTreeWalk(uint8_t *codes, const ZoVisBoxNode *root, int count) {
    if (!root || !count || !codes)
        return;
    struct Entry {
        const ZoVisBoxNode *node;
        int next;
    } stack[kBoxStack];
    int top = 0;
    stack[top++] = {root, 0};
    while (top > 0) {
        Entry &e = stack[top - 1];
        const ZoVisBoxNode *n = e.node;
        float nearest;
        const ZoVec lo = {n->min[0], n->min[1], n->min[2]}, hi = {n->max[0], n->max[1], n->max[2]};
        // A crossing node is tested again each time a child is finished, so one with three
        // children is tested four times. Its lists are merged by OR, so the repeats leave the
        // codes unchanged.
        const int r = ZoCameraClipBox(&lo, &hi, &ZoMtxIdentityConst, 1, &nearest, n->far);
        if (r == 1) {
            if (ZoVisBoxTreeDraw)
                ZoDebugDrawBox(&lo, &hi, &ZoMtxIdentityConst, kBoxInside);
            OrList(codes, n->inside, n->insideCount, 1, count);
        }
        if (r != 2) {
            top--;
            continue;
        }
        OrList(codes, n->partial, n->partialCount, 2, count);
        if (n->childCount == 0 && ZoVisBoxTreeDraw)
            ZoDebugDrawBox(&lo, &hi, &ZoMtxIdentityConst, kBoxCrossing);
        if (e.next < n->childCount && e.next < 8 && top < kBoxStack) {
            // next is advanced before the push, so the walk goes on with the following sibling
            // when it returns to this node.
            const ZoVisBoxNode *child = n->children[e.next++];
            stack[top++] = {child, 0};
        } else {
            if (e.next < n->childCount && e.next < 8)
                ZO_WARNING("Box tree too deep: a subtree not walked");
            top--;
        }
    }
}

namespace {
void NodeTest(const ZoVisNodeSet *set, uint8_t *codes, const ZoVisNode *node, int count,
              int depth) {
    // Bounds the recursion, also for a damaged tree whose children lead back to a parent. The root
    // has depth 0.
    if (depth > kNodeDepth) {
        ZO_WARNING("Node tree too deep: a subtree not walked");
        return;
    }
    // 65535 in firstChild marks a leaf, which holds one object and uses the test's result directly
    // as its code.
    if (node->firstChild != 65535) {
        const int r = ZoCameraClipTestBox(node->min, node->max, &ZoMtxIdentityConst, 1);
        if (r == 2) {
            NodeTest(set, codes, &set->nodes[node->firstChild], count, depth + 1);
            NodeTest(set, codes, &set->nodes[node->secondChild], count, depth + 1);
        } else if (r == 1) {
            // An inner node's objects are a contiguous run in set->objects, so a node wholly
            // inside marks them without visiting its children.
            for (int k = 0; k < node->objectCount; k++)
                OrCode(codes, set->objects[node->firstObject + k], 1, count);
        }
        return;
    }
    const int r = ZoCameraClipTestBox(node->min, node->max, &ZoMtxIdentityConst, 0);
    OrCode(codes, set->objects[node->firstObject], r, count);
}
} // namespace

void ZoVisibilityNodeTreeTest(const ZoVisNodeSet *set, uint8_t *codes, const ZoVisNode *node,
                              int count) {
    NodeTest(set, codes, node, count, 0);
}

void ZoVisibilityNodeTree(ZoVisContext *vis, int) {
    const ZoVisNodeSet *set = vis->nodeTree;
    if (!set || !ZoVisNodeTreeEnable || !vis->codes) {
        // ZoVisibilityPrepare does not clear this flag, so a skipped run has to do it here.
        vis->flags &= ~ZOVIS_NODETREE_RAN;
        return;
    }
    // The trees share one code array; an object reached from several roots collects the bits of
    // each.
    for (int i = 0; i < set->treeCount; i++)
        ZoVisibilityNodeTreeTest(set, vis->codes, &set->nodes[set->roots[i]], vis->count);
    vis->flags |= ZOVIS_NODETREE_RAN;
}
