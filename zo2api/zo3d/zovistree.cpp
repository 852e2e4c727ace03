// Instance-tree visibility: box hierarchies over a scene's objects, walked
// from the culling camera with an explicit stack. The view-space planes
// (outward normals) are rebuilt whenever the slopes or the near distance
// they came from change; the world-space copies at every walk. Nodes never
// get the guard band, so a node crossing the view edge always opens.
#include <cmath>
#include <cstring>

#include "zocamera.h"
#include "zodebugdraw.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zovis.h"
#include "zovis_local.h"

// Marks which scene objects the culling camera can see, as two-bit codes in a ZoVisContext.
// ZoVisTreeVisibility is the entry: it refreshes the planes kept in ZoVisData, then ZoVisTreeWalk
// goes through each tree, grading node and object boxes with ZoVisTreeTestBox and storing the
// grades through OrCode. The tests read the shared planes, so ZoVisTreeWorldPlanes has to run
// before them, and ZoVisTreeInitPlanes before that. ZoVisTreeRelocate comes earlier still: it
// turns a chunk image into the tree and checks the index ranges the walk relies on.
int &ZoVisTreeEnable = ZoVisData.treeEnable;

namespace {
ZoVisState &st = ZoVisData;

constexpr int kStackSize = 100;

// Each column is one plane through the eye. Column 1 is positive where x > sx * z: with sx = 1, a
// is 0.707, and the point (3, 0, 2) gives 0.707 * 3 - 0.707 * 2 = 0.707, outside. n cancels out of
// a and b but must not be zero.
void OutwardPlanes(VuMtx *p, float n, float sx, float sy) {
    const float a = n / std::sqrt(n * n + (n * sx) * (n * sx));
    const float b = n / std::sqrt(n * n + (n * sy) * (n * sy));
    *p = ZoMtxZeroConst;
    p->m[0][0] = -a;
    p->m[0][1] = a;
    p->m[1][2] = b;
    p->m[1][3] = -b;
    p->m[2][0] = p->m[2][1] = -sx * a;
    p->m[2][2] = p->m[2][3] = -sy * b;
}

// A box's reach along a normal is the sum of its extents times the absolute components. The last
// row is cleared because a size has no position.
void Abs(VuMtx *dst, const VuMtx &src) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            dst->m[r][c] = std::fabs(src.m[r][c]);
    for (int c = 0; c < 4; c++)
        dst->m[3][c] = 0.0f;
}

// Four objects share a byte: object 5 with code 2 sets 0x08 in byte 1. Bits are only added, so an
// object graded 1 and then 2 ends as 3.
void OrCode(uint8_t *codes, int i, int code) {
    if (i >= st.planes.vis->count)
        return; // an object the caller's array does not cover
    codes[i >> 2] |= uint8_t(code << (2 * (i & 3)));
}

float Dot3(const float *a, const float *b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Whether any side plane has the box beyond it (d > r), and whether all
// have it wholly inside (d <= -r).
void Sides(const VuMtx &m, const VuMtx &abs, const float *c, const float *e, bool *out,
           bool *inside) {
    *out = false;
    *inside = true;
    for (int j = 0; j < 4; j++) {
        const float d = c[0] * m.m[0][j] + c[1] * m.m[1][j] + c[2] * m.m[2][j] + m.m[3][j];
        const float r = e[0] * abs.m[0][j] + e[1] * abs.m[1][j] + e[2] * abs.m[2][j];
        if (d > r)
            *out = true;
        // Touching a plane from within still counts as inside: with r = 2, d = -2 is inside and d
        // = -1 crosses.
        if (d > -r)
            *inside = false;
    }
}
} // namespace

void ZoVisTreeInitPlanes() {
    const float n = ZoCameraGetCurrent()->nearclip;
    float sx, sy, gx, gy;
    ZoCameraGetFrustumSlopes(&sx, &sy);
    ZoCameraGetGuardSlopes(&gx, &gy);
    OutwardPlanes(&st.planes.view, n, sx, sy);
    OutwardPlanes(&st.planes.guard, n, gx, gy);
    st.planes.sx = sx;
    st.planes.sy = sy;
    st.planes.gx = gx;
    st.planes.gy = gy;
    st.planes.nearclip = n;
    st.planes.built = 1;
}

void ZoVisTreeWorldPlanes() {
    const VuMtx &m = ZoCameraGetCurrent()->mtx;
    const float *z = m.m[2], *pos = m.m[3];
    for (int i = 0; i < 3; i++) {
        st.planes.camPlane[i] = z[i];
        st.planes.camAbs[i] = std::fabs(z[i]);
    }
    // The fourth term makes the dot product a depth from the camera: looking along z from z = 10,
    // a centre at z = 25 gives 25 - 10 = 15.
    st.planes.camPlane[3] = -Dot3(z, pos);
    ZoMtxMul4x4(&st.planes.frustum, ZoCameraGetViewMtx(), &st.planes.view);
    ZoMtxMul4x4(&st.planes.guardW, ZoCameraGetViewMtx(), &st.planes.guard);
    Abs(&st.planes.frustumAbs, st.planes.frustum);
    Abs(&st.planes.guardAbs, st.planes.guardW);
}

// Returns 0 for out of view, 1 for in view and 2 for crossing an edge. With far = 100 and rz = 5,
// a centre at depth 104 is kept and one at 106 is dropped.
int ZoVisTreeTestBox(const float *c, const float *e, int objectMode, float far) {
    const float nearclip = ZoCameraGetCurrent()->nearclip;
    const float dz = Dot3(st.planes.camPlane, c) + st.planes.camPlane[3];
    const float rz = Dot3(st.planes.camAbs, e);
    if (dz - far > rz || dz - nearclip < -rz)
        return 0;
    bool out, inside;
    Sides(st.planes.frustum, st.planes.frustumAbs, c, e, &out, &inside);
    if (out)
        return 0;
    if (inside) {
        // An object inside the side planes gets 1 even across the near or far distance. A node
        // gets 2 there, because 1 would mark its whole subtree without further tests.
        if (objectMode)
            return 1;
        return (dz - far > -rz || dz - nearclip < rz) ? 2 : 1;
    }
    if (!objectMode)
        return 2;
    // The object crosses the view edge, but gets 1 all the same if it fits within the guard
    // planes.
    Sides(st.planes.guardW, st.planes.guardAbs, c, e, &out, &inside);
    return inside ? 1 : 2;
}

void ZoVisTreeWalk(const ZoVisTree *tree, int treeNumber) {
    // A stored far distance of 0 selects the camera's own.
    float far = tree->fars[treeNumber];
    if (far == 0.0f)
        far = ZoCameraGetCurrent()->farclip;
    uint8_t *codes = st.planes.vis->codes;
    uint16_t stack[kStackSize];
    int top = 0;
    stack[top++] = tree->roots[treeNumber];
    while (top > 0) {
        const ZoVisTreeNode &node = tree->nodes[stack[--top]];
        const ZoVisBox &box = tree->nodeBoxes[node.box];
        const int r = ZoVisTreeTestBox(box.centre, box.extent, 0, far);
        if (r == 1) {
            // A node's own objects come first in its range: with firstObject 10, ownCount 2 and
            // subtreeCount 7, this marks entries 10 to 16 untested, while a crossing node tests
            // only 10 and 11 and opens its children.
            for (int k = 0; k < node.subtreeCount; k++)
                OrCode(codes, tree->objects[node.firstObject + k], 1);
        } else if (r == 2) {
            // Children are pushed all together or not at all: with 98 waiting, 3 more would make
            // 101. The node's own objects are tested either way.
            if (top + node.childCount > kStackSize) {
                ZO_WARNING("Instance tree too deep: children of a node not walked");
            } else {
                for (int k = 0; k < node.childCount; k++)
                    stack[top++] = uint16_t(node.firstChild + k);
            }
            for (int k = 0; k < node.ownCount; k++) {
                const ZoVisBox &ob = tree->objectBoxes[node.firstObject + k];
                OrCode(codes, tree->objects[node.firstObject + k],
                       ZoVisTreeTestBox(ob.centre, ob.extent, 1, far));
            }
        }
    }
}

void ZoVisTreeVisibility(ZoVisContext *vis, ZoGScn *) {
    const bool active = vis->tree && ZoVisTreeEnable;
    if (active)
        vis->flags |= ZOVIS_TREE_ACTIVE;
    else
        vis->flags &= ~ZOVIS_TREE_ACTIVE;
    if (!active)
        return;
    // OrCode and ZoVisTreeWalk take the context from here, so it is set before any walk.
    st.planes.vis = vis;
    float sx, sy, gx, gy;
    ZoCameraGetFrustumSlopes(&sx, &sy);
    ZoCameraGetGuardSlopes(&gx, &gy);
    if (!st.planes.built || sx != st.planes.sx || sy != st.planes.sy || gx != st.planes.gx ||
        gy != st.planes.gy || ZoCameraGetCurrent()->nearclip != st.planes.nearclip)
        ZoVisTreeInitPlanes();
    ZoVisTreeWorldPlanes();
    const ZoVisTree *tree = vis->tree;
    for (int t = tree->treeCount - 1; t >= 0; t--)
        ZoVisTreeWalk(tree, t);
}

// The table must come down to a value no distance is below, such as 0, to end the search. From
// index 0 in {400, 100, 0}, a distance value of 200 gives 1 and 50 gives 2.
int ZoVisLodStep(int index, const float *point, const float *table) {
    if (table[index] == 0.0f)
        return index;
    const ZoVec p = {point[0], point[1], point[2]};
    const float d2 = ZoCameraDistanceTo(&p);
    while (d2 < table[index])
        index++;
    return index;
}

void ZoVisDebugBox(const float *centre, const float *extent, uint32_t colour) {
    const ZoVec lo = {centre[0] - extent[0], centre[1] - extent[1], centre[2] - extent[2]};
    const ZoVec hi = {centre[0] + extent[0], centre[1] + extent[1], centre[2] + extent[2]};
    ZoCameraUseLive();
    ZoDebugDrawBox(&lo, &hi, &ZoMtxIdentityConst, colour);
    ZoCameraUseFrozen();
}

// Works in place: offsets become addresses and the result points into image, which must outlive
// the tree and pass through here only once. After a null result some fields may already be
// addresses.
ZoVisTree *ZoVisTreeRelocate(void *image, uint32_t size) {
    uint8_t *base = static_cast<uint8_t *>(image);
    if (size < sizeof(ZoVisTree)) {
        ZO_WARNING("ITRE: truncated tree");
        return nullptr;
    }
    ZoVisTree *t = reinterpret_cast<ZoVisTree *>(base);
    auto place = [&](auto &field, uint32_t bytes) {
        return ZoVisPlace(field, base, size, bytes, sizeof(ZoVisTree));
    };
    const uint32_t objects = t->objectCount, nodes = t->nodeCount, trees = t->treeCount;
    // The limits come first: they keep the object and node table sizes within 32 bits, and node
    // numbers within the walk's 16-bit stack and the marks in hasParent.
    if (objects > 65536 || nodes > 65536 || !place(t->objects, objects * 2) ||
        !place(t->objectBoxes, objects * 32) || !place(t->nodes, nodes * 12) ||
        !place(t->roots, trees * 2) || !place(t->fars, trees * 4)) {
        ZO_WARNING("ITRE: table outside the chunk");
        return nullptr;
    }
    // The node box count is taken from the highest index used: boxes 0, 4 and 2 mean 5 boxes, 160
    // bytes. That is why nodeBoxes is placed last.
    uint32_t boxes = 0;
    for (uint32_t i = 0; i < nodes; i++) {
        const ZoVisTreeNode &n = t->nodes[i];
        if (n.box >= boxes)
            boxes = n.box + 1u;
        if (uint32_t(n.firstObject) + n.subtreeCount > objects || n.ownCount > n.subtreeCount ||
            uint32_t(n.firstChild) + n.childCount > nodes) {
            ZO_WARNING("ITRE: node %u out of range", unsigned(i));
            return nullptr;
        }
    }
    for (uint32_t i = 0; i < trees; i++)
        if (t->roots[i] >= nodes) {
            ZO_WARNING("ITRE: root %u out of range", unsigned(i));
            return nullptr;
        }
    // The walk follows child ranges without marks: a node shared by two
    // parents is walked twice per path to it, and a cycle never ends. So
    // every node has at most one parent and no root has one.
    std::memset(st.hasParent, 0, sizeof st.hasParent);
    for (uint32_t i = 0; i < nodes; i++) {
        const ZoVisTreeNode &n = t->nodes[i];
        // The first loop has checked these ranges, so the marks stay inside their array. Child 13
        // is bit 5 of byte 1.
        for (uint32_t c = n.firstChild; c < uint32_t(n.firstChild) + n.childCount; c++) {
            if (st.hasParent[c >> 3] & (1u << (c & 7))) {
                ZO_WARNING("ITRE: node %u has two parents", unsigned(c));
                return nullptr;
            }
            st.hasParent[c >> 3] |= uint8_t(1u << (c & 7));
        }
    }
    // Needs the marks of all nodes, so it cannot join the loop above.
    for (uint32_t i = 0; i < trees; i++)
        if (st.hasParent[t->roots[i] >> 3] & (1u << (t->roots[i] & 7))) {
            ZO_WARNING("ITRE: root %u is a child", unsigned(i));
            return nullptr;
        }
    if (!place(t->nodeBoxes, boxes * 32)) {
        ZO_WARNING("ITRE: node boxes outside the chunk");
        return nullptr;
    }
    return t;
}
