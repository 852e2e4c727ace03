#pragma once
// Geometry objects: what scene instances, specials and object joints draw.
// Loaded objects live in their scene buffer or object image; the module keeps
// its own list of heap-built objects with vertex buffers and primitives.
#include <cstddef>
#include <cstdint>

#include "zoplane.h"

struct ZoMtl;
struct ZoPrim;

// A geometry element: a prebuilt VU1 stream with its material.
struct ZoGeom {
    ZoGeom *next; // or null
    ZoMtl *mtl;
    void *packet;       // DMA chain ending in RET; heap-built: the list's one buffer
    void *skinPacket;   // 16-byte tags ending with RET, or null
    void *sortedBlock;  // sorted-triangle block, or null
    uint32_t unused20;  //
    int32_t vertexType; // heap-built: 0 = 36-byte, 1 = 28-byte vertices
    uint32_t unused28;
    int32_t vertexCount; // heap-built
    uint32_t unused36;
    float *vertices; // heap-built; a vertex begins with its position
    ZoPrim *prims;   // heap-built primitive list
    void *records;   // heap-built: records with buffers at +16, +20, next at +0
    void *buffer;    // heap-built
    uint32_t unused56[4];
    void *bufferRecord; // heap-built: record with buffers at +4, +8, +12
    int32_t serial;     // ZoGeomCreateNumbered's stamp
};
static_assert(sizeof(ZoGeom) == 80);
static_assert(offsetof(ZoGeom, packet) == 8 && offsetof(ZoGeom, skinPacket) == 12 &&
              offsetof(ZoGeom, sortedBlock) == 16 && offsetof(ZoGeom, vertexType) == 24 &&
              offsetof(ZoGeom, vertexCount) == 32 && offsetof(ZoGeom, vertices) == 40 &&
              offsetof(ZoGeom, prims) == 44 && offsetof(ZoGeom, records) == 48 &&
              offsetof(ZoGeom, buffer) == 52 && offsetof(ZoGeom, bufferRecord) == 72 &&
              offsetof(ZoGeom, serial) == 76);

// A face-on element: camera-facing sprites.
struct ZoFaceOnGeom {
    ZoFaceOnGeom *next; // or null
    ZoMtl *mtl;
    uint32_t unused8;
    int32_t fileValue;   // from the file
    float *sprites;      // heap-built: 24-byte entries {x, y, z, width, height, word}
    int32_t spriteCount; // heap-built
    float fileFloat;     // from the file
    void *packet;        // drawn with a CALL; heap-built: the list's one buffer
};
static_assert(sizeof(ZoFaceOnGeom) == 32);
static_assert(offsetof(ZoFaceOnGeom, fileValue) == 12 && offsetof(ZoFaceOnGeom, sprites) == 16 &&
              offsetof(ZoFaceOnGeom, fileFloat) == 24 && offsetof(ZoFaceOnGeom, packet) == 28);

// Primitive types; 2, 3, 5 and 6 get planes.
constexpr int32_t ZOPRIM_TRILIST = 2, ZOPRIM_TRISTRIP = 3, ZOPRIM_INDEXED_TRILIST = 5,
                  ZOPRIM_INDEXED_TRISTRIP = 6;

struct ZoPrim {
    ZoPrim *next; // or null
    int32_t type;
    int32_t count;     // index count n
    int32_t count2;    // n again
    uint16_t *indices; // types 3 and above, else null
    ZoPlane *planes;   // one per triangle; null until ZoPrimCalcPlanes
};
static_assert(sizeof(ZoPrim) == 24);
static_assert(offsetof(ZoPrim, indices) == 16 && offsetof(ZoPrim, planes) == 20);

constexpr int32_t ZOGOBJ_TYPE_GEOM = 0, ZOGOBJ_TYPE_FACEON = 1, ZOGOBJ_TYPE_FACEON_SCENE = 2;
constexpr uint32_t ZOGOBJ_FLAG_LOD = 2;            // level-of-detail member
constexpr uint32_t ZOGOBJ_FLAG2_CENTRE_ORIGIN = 1; // the centre is the matrix origin

struct ZoGobj {
    ZoGobj *next; // heap list (heap objects only)
    ZoGobj *prev;
    int32_t type; // ZOGOBJ_TYPE_...
    ZoGeom *geom;
    ZoFaceOnGeom *faceOn;
    float originRadius; // largest corner (or vertex) distance from the origin
    float originRadiusSq;
    float min[3], max[3];
    float centre[3]; // (min + max) / 2
    float centreRadius;
    float centreRadiusSq;
    uint32_t flags;     // ZOGOBJ_FLAG_...
    ZoGobj *nextObject; // LOD: the replacement at a distance; else the next part; null ends
    union {
        float partOffset[3];
        struct {
            float lodRange;
            float lodDistance; // the square of the range once loaded
            uint32_t flags2;   // ZOGOBJ_FLAG2_...
        } lod;
    };
    void *colourMix;       // or null
    int32_t extraSize;     // colour-mix data size from the file
    uint32_t colourMixAux; // 0 as loaded
    // Prelight colour blocks (a list of another shape than the colour mix's),
    // set by whoever prelights the object; 0 as loaded.
    void *prelightBlocks;
};
static_assert(sizeof(ZoGobj) == 108);
static_assert(offsetof(ZoGobj, type) == 8 && offsetof(ZoGobj, geom) == 12 &&
              offsetof(ZoGobj, faceOn) == 16 && offsetof(ZoGobj, originRadius) == 20 &&
              offsetof(ZoGobj, min) == 28 && offsetof(ZoGobj, max) == 40 &&
              offsetof(ZoGobj, centre) == 52 && offsetof(ZoGobj, centreRadius) == 64 &&
              offsetof(ZoGobj, flags) == 72 && offsetof(ZoGobj, nextObject) == 76 &&
              offsetof(ZoGobj, partOffset) == 80 && offsetof(ZoGobj, colourMix) == 92 &&
              offsetof(ZoGobj, extraSize) == 96 && offsetof(ZoGobj, colourMixAux) == 100 &&
              offsetof(ZoGobj, prelightBlocks) == 104);

// Start-up: destroys every heap object when already started, then starts empty.
void ZoGobjInit();
void ZoGobjDestroyAll();          // every heap object, head first (only once started)
ZoGobj *ZoGobjCreate();           // zeroed, at the head of the heap list
void ZoGobjDestroy(ZoGobj *gobj); // a heap object with everything hanging from it
ZoGeom *ZoGeomCreate();
ZoGeom *ZoGeomCreateNumbered(); // stamped with the next serial number
void ZoGeomDestroy(ZoGeom *geom);
void ZoFaceOnGeomDestroy(ZoFaceOnGeom *geom);
ZoPrim *ZoPrimCreate(int32_t count, int32_t type); // with an index array for types 3 and above
void ZoPrimDestroy(ZoPrim *prim);                  // null is ignored
void ZoPrimCalcPlanes(ZoPrim *prim, ZoGeom *geom); // fatal when it has planes already
void ZoGeomCalcPlanes(ZoGeom *geom);
void ZoGobjCalcPlanes(ZoGobj *gobj);
void ZoGobjCalcDims(ZoGobj *gobj);        // box, centre and radii from vertices or sprites
int32_t ZoVertexSize(int32_t vertexType); // 36, 28, or 0 for an unknown type
void ZoGobjFreePacket(ZoGobj *gobj);
void ZoGobjSetRenderPlane(ZoGobj *gobj, int32_t plane);     // every element's material
void ZoGobjSetMtlFlags(ZoGobj *gobj, int32_t a, int32_t b); // GS DATE and DATM bits
// Stored offsets of a chain of objects in an image of size bytes at base
// become addresses, material fields indexes into materials. Every offset,
// index and tag chain is checked first; 0 (with a warning) for a bad image.
int ZoGobjFixUp(void *base, uint32_t size, ZoGobj *first, ZoMtl *const *materials,
                int32_t materialCount);
// Follows a stream's NEXT tags (no IRQ or PCE bits), adding start to each
// address word, within [start, start + size); 0 for a tag outside it or a loop.
int ZoGeomRelocateNext(uint8_t *start, uint32_t size);
// A VU1 chain of count random points on a sphere; null when out of memory.
void *ZoPointSpherePacket(int32_t count, float radius);

// Gives the material of every element of a list the VU1 program block (the
// material stream's program); the element count plus 1.
int ZoGeomListSetMtlVU1Program(ZoGeom *list, const uint32_t *program);

// One object's share of a scene's colour mix: mixes from *cursor (or the
// object's list when the cursor's record is done) while budget lasts; the
// remaining budget, the budget unchanged for an object without a list.
int32_t ZoGobjColourMix(ZoGobj *gobj, int16_t amount, int32_t budget, void **cursor, int32_t mode,
                        int32_t parameter, int32_t darkening);
