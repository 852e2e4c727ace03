#pragma once
// Scene visibility: before a loaded scene is drawn, its visibility context
// is filled from the potentially-visible-set grid of the camera's cell and
// from the portal walk or, for scenes without portals, the instance tree's
// two-bit clip codes. All culling is done from the culling camera (the
// frozen one while the freeze switch is on). Main thread only.
#include <cstddef>
#include <cstdint>

struct ZoGScn;
struct ZoPortalSet;

// Potentially-visible-set grid (the "OCLU" chunk's image, relocated).
struct ZoVisGrid {
    uint32_t unused0;
    int32_t columns; // cells along x
    float minX, maxX, minZ, maxZ;
    float cellsPerX, cellsPerZ; // 1 / cell size
    int32_t packing;            // 1: rows are run-length packed
    int32_t rowSize;            // bytes of an unpacked row
    uint32_t unused40;
    const uint8_t **cells; // columns * rows entries, row-major by z then x; may be null
};
static_assert(sizeof(ZoVisGrid) == 48 && offsetof(ZoVisGrid, cells) == 44);

struct ZoVisBox {
    float centre[3];
    float pad0;
    float extent[3]; // half-extents
    float pad1;
};
static_assert(sizeof(ZoVisBox) == 32);

struct ZoVisTreeNode {
    uint16_t box;          // index into the node boxes
    uint16_t subtreeCount; // objects of the node and all its descendants
    uint16_t childCount;
    uint16_t firstChild; // children are consecutive nodes
    uint16_t ownCount;   // objects tested one by one
    uint16_t firstObject;
};
static_assert(sizeof(ZoVisTreeNode) == 12);

// Instance tree (the "ITRE" chunk's image, relocated). Words 1 and 4 carry
// the object and node counts for the reader's checks; the walk reads neither.
struct ZoVisTree {
    uint32_t unused0;
    uint32_t objectCount;
    const uint16_t *objects;     // object numbers, each node's contiguous
    const ZoVisBox *objectBoxes; // one per entry of objects
    uint32_t nodeCount;
    const ZoVisTreeNode *nodes;
    const ZoVisBox *nodeBoxes;
    uint16_t treeCount;
    uint16_t unused30;
    const uint16_t *roots; // node number per tree
    const float *fars;     // far distance per tree; 0: the camera's
};
static_assert(sizeof(ZoVisTree) == 40 && offsetof(ZoVisTree, roots) == 32);

// Box-tree node (alternative walk 1).
struct ZoVisBoxNode {
    float min[3], unused0;
    float max[3], unused1;
    ZoVisBoxNode *children[8];
    int32_t childCount;
    int32_t insideCount;
    const int32_t *inside; // objects wholly inside when the node is
    int32_t partialCount;
    const int32_t *partial; // objects to clip when the node crosses
    uint32_t unused2;
    float far; // 0: the camera's
};
static_assert(sizeof(ZoVisBoxNode) == 92);

// Node-tree set (alternative walk 2).
struct ZoVisNode {
    float min[3], max[3];
    uint16_t firstChild; // 65535: a leaf
    uint16_t secondChild;
    uint16_t objectCount;
    uint16_t firstObject; // into the set's object list
};
static_assert(sizeof(ZoVisNode) == 32);
struct ZoVisNodeSet {
    uint32_t unused0;
    int32_t treeCount;
    const int32_t *roots;
    const float *fars;
    const uint16_t *objects;
    uint32_t unused20;
    const ZoVisNode *nodes;
    int32_t objectCount;
};
static_assert(sizeof(ZoVisNodeSet) == 32);

constexpr uint32_t ZOVIS_CODES_VALID = 1, ZOVIS_BOXTREE_RAN = 4, ZOVIS_NODETREE_RAN = 8,
                   ZOVIS_TREE_ACTIVE = 16;

// The visibility context, the last block of a loaded scene's header.
struct ZoVisContext {
    int32_t count; // objects covered by the arrays
    ZoVisBoxNode *boxTree;
    ZoVisNodeSet *nodeTree;
    ZoVisGrid *grid;
    void *sceneData;
    ZoVisTree *tree;
    ZoPortalSet *portals;
    uint8_t *portalBits; // one bit per object
    uint8_t *codes;      // two bits per object while the tree runs, else null
    const uint8_t *row;  // the camera cell's row, one bit per object, or null
    uint32_t flags;      // ZOVIS_...
};
static_assert(sizeof(ZoVisContext) == 44);

constexpr int ZOVIS_UNPACK_BYTES = 800; // rows of up to 6400 objects

extern int &ZoVisEnable, &ZoVisPvsEnable, &ZoVisBoxTreeEnable, &ZoVisBoxTreeDraw,
    &ZoVisNodeTreeEnable, &ZoVisFreezeCamera, &ZoVisTreeEnable;
extern int &ZoVisActive, &ZoVisPvsFound;

// Null when the codes array is null or visibility is off; the codes array
// is the caller's, cleared by it: codes are only ORed in.
ZoVisContext *ZoVisibilityPrepare(ZoGScn *scene, uint8_t *codes);
void ZoVisibilityPvsLookup(ZoVisContext *vis);
void ZoVisibilityBoxTree(ZoVisContext *vis);
void ZoVisibilityBoxTreeWalk(uint8_t *codes, const ZoVisBoxNode *root, int count);
void ZoVisibilityNodeTree(ZoVisContext *vis, int unused);
void ZoVisibilityNodeTreeTest(const ZoVisNodeSet *set, uint8_t *codes, const ZoVisNode *node,
                              int count);
// Forgets the unpacked row (a scene's grid went away).
void ZoVisibilityPvsForget();

void ZoVisTreeVisibility(ZoVisContext *vis, ZoGScn *scene);
void ZoVisTreeInitPlanes();
void ZoVisTreeWorldPlanes();
int ZoVisTreeTestBox(const float *centre, const float *extent, int objectMode, float far);
void ZoVisTreeWalk(const ZoVisTree *tree, int treeNumber);
// Advances a level-of-detail index while the camera is nearer than its entry.
int ZoVisLodStep(int index, const float *point, const float *table);
// A box (centre, half-extents) drawn at once from the live camera.
void ZoVisDebugBox(const float *centre, const float *extent, uint32_t colour);

// Code of object i in a two-bit array, and the bit of object i in a row.
inline int ZoVisCode(const uint8_t *codes, int i) {
    return (codes[i >> 2] >> (2 * (i & 3))) & 3;
}
inline int ZoVisBit(const uint8_t *bits, int i) {
    return (bits[i >> 3] >> (i & 7)) & 1;
}

// Readers of the chunk images: offsets from the image start become
// addresses; null (with a warning) when anything points outside the image.
ZoVisGrid *ZoVisGridRelocate(void *image, uint32_t size);
ZoVisTree *ZoVisTreeRelocate(void *image, uint32_t size);
