// Geometry objects. Heap-built objects come from the tracked allocator and
// sit in one doubly linked list (newest first) so start-up can drop them all;
// objects a scene or an object image holds are never in it and never freed
// here. Every element of a heap-built list shares the first element's packet.
#include "zogobj.h"

#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "zo3d_state.h"
#include "zoerror.h"
#include "zogobj_local.h"
#include "zomem.h"
#include "zomtl.h"

// Builds, measures, relocates and frees geometry objects, whose elements hang off two lists: geom
// for meshes and faceOn for sprites. ZoGobjCreate links an object into the shared list;
// ZoGobjDestroy unlinks it and takes down its elements with their primitives and buffers.
// ZoGobjCalcDims and the plane functions derive bounds and triangle planes from vertex data that
// must already be in place. Objects in a loaded image go through ZoGobjFixUp first, which turns
// stored offsets and material numbers into pointers so that the lists can be walked.
constinit ZoGobjState ZoGobjData{};

namespace {

ZoGobjState &st = ZoGobjData;

// The heap-built record list at ZoGeom::records.
struct BufferPair {
    BufferPair *next;
    uint32_t unused[3];
    void *first, *second;
};
// Holds only with 4-byte pointers: 4 + 12 + 8 = 24.
static_assert(sizeof(BufferPair) == 24);

// The record at ZoGeom::bufferRecord.
struct BufferTriple {
    uint32_t unused;
    void *buffers[3];
};
static_assert(sizeof(BufferTriple) == 16);

void FreeIf(void *p) {
    if (p)
        ZO_FREE(p);
}

constexpr float FLOAT_BIG = 3.4028235e38f;

void BoxStart(ZoGobj *g) {
    // An inverted box, so the first point replaces both bounds. With no points at all it stays
    // inverted, the centre comes out as 0 and the radii as 0.
    for (int k = 0; k < 3; k++) {
        g->min[k] = FLOAT_BIG;
        g->max[k] = -FLOAT_BIG;
    }
    g->originRadiusSq = 0.0f;
}

void BoxCentre(ZoGobj *g) {
    for (int k = 0; k < 3; k++)
        g->centre[k] = (g->min[k] + g->max[k]) * 0.5f;
    // Needs the finished originRadiusSq from the first pass. centreRadiusSq is cleared here
    // because the second pass, which needs the centre, gathers its maximum.
    g->originRadius = std::sqrt(g->originRadiusSq);
    g->centreRadiusSq = 0.0f;
}

float LengthSq(float x, float y, float z) {
    return x * x + y * y + z * z;
}

// Calls visit(position) for every vertex of every element; an element
// without vertex buffer is fatal.
template <typename Visit> void ForEachVertex(ZoGobj *g, Visit visit) {
    for (ZoGeom *e = g->geom; e; e = e->next) {
        const int32_t stride = ZoVertexSize(e->vertexType);
        if (!e->vertices) {
            ZO_ERROR("ZoGobjCalcDims : Lock VB failed!");
            continue;
        }
        // A type ZoVertexSize does not know has stride 0 and is left out of the bounds.
        if (!stride)
            continue;
        const uint8_t *v = reinterpret_cast<const uint8_t *>(e->vertices);
        for (int32_t i = 0; i < e->vertexCount; i++, v += stride)
            visit(reinterpret_cast<const float *>(v));
    }
}

template <typename Visit> void ForEachSprite(ZoGobj *g, Visit visit) {
    for (ZoFaceOnGeom *f = g->faceOn; f; f = f->next)
        for (int32_t i = 0; f->sprites && i < f->spriteCount; i++) {
            // A sprite is six floats: the position, then two sizes at 3 and 4, of which the larger
            // counts as its reach in every direction.
            const float *s = f->sprites + 6 * i;
            visit(s, s[3] > s[4] ? s[3] : s[4]);
        }
}

void CalcDimsVertices(ZoGobj *g) {
    BoxStart(g);
    ForEachVertex(g, [g](const float *p) {
        for (int k = 0; k < 3; k++) {
            if (p[k] < g->min[k])
                g->min[k] = p[k];
            if (p[k] > g->max[k])
                g->max[k] = p[k];
        }
        const float d = LengthSq(p[0], p[1], p[2]);
        if (d > g->originRadiusSq)
            g->originRadiusSq = d;
    });
    BoxCentre(g);
    // A second walk is needed because the centre is known only after the box is complete. Squares
    // are compared and the root is taken once at the end.
    ForEachVertex(g, [g](const float *p) {
        const float d = LengthSq(p[0] - g->centre[0], p[1] - g->centre[1], p[2] - g->centre[2]);
        if (d > g->centreRadiusSq)
            g->centreRadiusSq = d;
    });
    g->centreRadius = std::sqrt(g->centreRadiusSq);
}

void CalcDimsSprites(ZoGobj *g) {
    BoxStart(g);
    ForEachSprite(g, [g](const float *p, float s) {
        for (int k = 0; k < 3; k++) {
            if (p[k] - s < g->min[k])
                g->min[k] = p[k] - s;
            if (p[k] + s > g->max[k])
                g->max[k] = p[k] + s;
        }
        const float d = LengthSq(p[0], p[1], p[2]);
        if (d > g->originRadiusSq)
            g->originRadiusSq = d;
    });
    BoxCentre(g);
    float largest = 0.0f;
    ForEachSprite(g, [g, &largest](const float *p, float s) {
        // Distance from the centre to the farthest corner of a cube reaching s around the sprite.
        // A lone sprite of size 2 at the origin gives sqrt(12), about 3.46.
        const float d =
            LengthSq(std::fabs(p[0] - g->centre[0]) + s, std::fabs(p[1] - g->centre[1]) + s,
                     std::fabs(p[2] - g->centre[2]) + s);
        if (d > g->centreRadiusSq)
            g->centreRadiusSq = d;
        if (s > largest)
            largest = s;
    });
    g->centreRadius = std::sqrt(g->centreRadiusSq);
    // Widens the box by the largest size on top of the reach already counted, equally on both
    // sides so the centre still fits. The lone sprite of size 2 goes from -2..2 to -4..4.
    for (int k = 0; k < 3; k++) {
        g->min[k] -= largest;
        g->max[k] += largest;
    }
}

const ZoVec *Vertex(const ZoGeom *geom, int index) {
    return reinterpret_cast<const ZoVec *>(reinterpret_cast<const uint8_t *>(geom->vertices) +
                                           36 * index);
}

} // namespace

void ZoGobjModuleReset() {
    Zo3dStateRenew(st);
}

void ZoGobjInit() {
    // A second start-up first frees what is left from the previous one, while the list head still
    // leads to it.
    if (st.started)
        ZoGobjDestroyAll();
    st.heapHead = nullptr;
    st.started = true;
}

void ZoGobjDestroyAll() {
    if (!st.started)
        return;
    // ZoGobjDestroy moves the head on to the next object, which is what ends this loop.
    while (st.heapHead)
        ZoGobjDestroy(st.heapHead);
}

ZoGobj *ZoGobjCreate() {
    ZoGobj *g = static_cast<ZoGobj *>(ZO_MALLOC(sizeof(ZoGobj)));
    if (!g)
        return nullptr;
    g->next = st.heapHead;
    if (st.heapHead)
        st.heapHead->prev = g;
    st.heapHead = g;
    return g;
}

void ZoGobjDestroy(ZoGobj *gobj) {
    // The packet is shared by the whole list, so it is freed once, through the first element, and
    // before that element itself goes.
    if (gobj->geom)
        FreeIf(gobj->geom->packet);
    for (ZoGeom *e = gobj->geom, *next; e; e = next) {
        // The link is read before the element is freed.
        next = e->next;
        if (BufferTriple *t = static_cast<BufferTriple *>(e->bufferRecord)) {
            for (void *b : t->buffers)
                FreeIf(b);
            ZO_FREE(t);
        }
        ZoGeomDestroy(e);
    }
    if (gobj->faceOn)
        FreeIf(gobj->faceOn->packet);
    for (ZoFaceOnGeom *f = gobj->faceOn, *next; f; f = next) {
        next = f->next;
        ZoFaceOnGeomDestroy(f);
    }
    // An object that was never linked has no prev and is not the head, so the list head stays as
    // it is.
    if (gobj->prev)
        gobj->prev->next = gobj->next;
    else if (st.heapHead == gobj)
        st.heapHead = gobj->next;
    if (gobj->next)
        gobj->next->prev = gobj->prev;
    ZO_FREE(gobj);
}

ZoGeom *ZoGeomCreate() {
    return static_cast<ZoGeom *>(ZO_MALLOC(sizeof(ZoGeom)));
}

ZoGeom *ZoGeomCreateNumbered() {
    ZoGeom *e = ZoGeomCreate();
    // A serial number is used up only when the allocation succeeds.
    if (e)
        e->serial = st.serialCounter++;
    return e;
}

// Frees the element's own vertices, primitives, records and buffer. The shared packet and the
// bufferRecord are left alone; ZoGobjDestroy deals with those, so a direct caller has to handle
// them itself.
void ZoGeomDestroy(ZoGeom *geom) {
    FreeIf(geom->vertices);
    for (ZoPrim *p = geom->prims, *next; p; p = next) {
        next = p->next;
        ZoPrimDestroy(p);
    }
    for (BufferPair *r = static_cast<BufferPair *>(geom->records), *next; r; r = next) {
        next = r->next;
        FreeIf(r->first);
        FreeIf(r->second);
        ZO_FREE(r);
    }
    FreeIf(geom->buffer);
    ZO_FREE(geom);
}

void ZoFaceOnGeomDestroy(ZoFaceOnGeom *geom) {
    FreeIf(geom->sprites);
    ZO_FREE(geom);
}

ZoPrim *ZoPrimCreate(int32_t count, int32_t type) {
    ZoPrim *p = static_cast<ZoPrim *>(ZO_MALLOC(sizeof(ZoPrim)));
    if (!p)
        return nullptr;
    p->type = type;
    p->count = p->count2 = count;
    // The result is not checked, so a primitive can come back without indices; ZoPrimCalcPlanes
    // passes over an indexed one in that state.
    if (type >= ZOPRIM_TRISTRIP && count > 0)
        p->indices = static_cast<uint16_t *>(ZO_MALLOC(count * 2));
    return p;
}

void ZoPrimDestroy(ZoPrim *prim) {
    if (!prim)
        return;
    FreeIf(prim->indices);
    FreeIf(prim->planes);
    ZO_FREE(prim);
}

void ZoPrimCalcPlanes(ZoPrim *prim, ZoGeom *geom) {
    // Planes are made once per primitive; a second call asserts and keeps the existing array.
    if (prim->planes) {
        ZoAssert(__FILE__, __LINE__, "!prim->pln");
        return;
    }
    const int32_t n = prim->count;
    const bool strip = prim->type == ZOPRIM_TRISTRIP || prim->type == ZOPRIM_INDEXED_TRISTRIP;
    const bool indexed =
        prim->type == ZOPRIM_INDEXED_TRILIST || prim->type == ZOPRIM_INDEXED_TRISTRIP;
    if (!strip && prim->type != ZOPRIM_TRILIST && prim->type != ZOPRIM_INDEXED_TRILIST)
        return;
    // Only whole triangles: a list's trailing one or two indexes make none.
    const int32_t triangles = strip ? (n >= 3 ? n - 2 : 0) : n / 3;
    if (triangles <= 0 || (indexed && !prim->indices))
        return;
    prim->planes = static_cast<ZoPlane *>(ZO_MALLOC(triangles * sizeof(ZoPlane)));
    if (!prim->planes)
        return;
    // Gives the vertex number for a position in the primitive: through the index array when there
    // is one to use, otherwise the position itself.
    auto at = [&](int i) { return indexed ? prim->indices[i] : i; };
    for (int32_t t = 0; t < triangles; t++) {
        int a, b, c;
        if (strip) {
            // Every other strip triangle runs the opposite way round, so odd ones swap their last
            // two corners to keep the planes facing the same side. Triangle 0 takes 0, 1, 2 and
            // triangle 1 takes 1, 3, 2.
            a = at(t);
            b = at(t + ((t & 1) ? 2 : 1));
            c = at(t + ((t & 1) ? 1 : 2));
        } else {
            a = at(3 * t);
            b = at(3 * t + 1);
            c = at(3 * t + 2);
        }
        ZoPlaneFromPoints(&prim->planes[t], Vertex(geom, a), Vertex(geom, b), Vertex(geom, c));
    }
}

void ZoGeomCalcPlanes(ZoGeom *geom) {
    for (ZoPrim *p = geom->prims; p; p = p->next)
        ZoPrimCalcPlanes(p, geom);
}

void ZoGobjCalcPlanes(ZoGobj *gobj) {
    for (ZoGeom *e = gobj->geom; e; e = e->next)
        ZoGeomCalcPlanes(e);
}

void ZoGobjCalcDims(ZoGobj *gobj) {
    if (gobj->type == ZOGOBJ_TYPE_FACEON)
        CalcDimsSprites(gobj);
    else
        CalcDimsVertices(gobj);
}

int32_t ZoVertexSize(int32_t vertexType) {
    return vertexType == 0 ? 36 : vertexType == 1 ? 28 : 0;
}

void ZoGobjFreePacket(ZoGobj *gobj) {
    if (gobj->geom && gobj->geom->packet) {
        ZO_FREE(gobj->geom->packet);
        // Cleared because ZoGobjDestroy frees through this same pointer.
        gobj->geom->packet = nullptr;
    }
}

void *ZoPointSpherePacket(int32_t count, float radius) {
    constexpr int BATCH = 42;
    // Rounded up: 100 points make 3 batches of 42, 42 and 16. A count of 0 leaves a packet with
    // nothing but its RET tag.
    const int batches = (count + BATCH - 1) / BATCH;
    void *packet = ZO_MALLOC(batches * 728 + 16);
    if (!packet)
        return nullptr;
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenRetVif(packet, 0, 0));
    for (int left = count; left > 0;) {
        const int n = left < BATCH ? left : BATCH;
        left -= n;
        *w++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(n + 3), 0xD2, ZOVIF_UNPACK_REL);
        // The n + 3 quadwords of the unpack are these two GIF tags, the count quadword below and n
        // points; a batch of 42 unpacks 45. Both tags are written with the same contents.
        for (int k = 0; k < 2; k++) {
            const uint64_t tag = ZoGifTag(uint32_t(n), ZOGIF_EOP, 1, 0, ZOGIF_PACKED, 2);
            const uint64_t regs = ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2});
            std::memcpy(w, &tag, 8);
            std::memcpy(w + 2, &regs, 8);
            w += 4;
        }
        w[0] = uint32_t(n);
        w[1] = w[2] = w[3] = 0;
        w += 4;
        for (int i = 0; i < n; i++) {
            // Each point starts at distance radius on the z axis and is turned about x, then y, by
            // random 16-bit angles, so it stays on the sphere.
            const ZoVec up = {0.0f, 0.0f, radius};
            ZoVec a, b;
            ZoVecRotateX(&a, &up, ZoRandMinStd(nullptr) & 0xFFFF);
            ZoVecRotateY(&b, &a, int32_t((2u * uint32_t(ZoRandMinStd(nullptr))) & 0xFFFF));
            const float point[4] = {b.x, b.y, b.z, 255.0f};
            std::memcpy(w, point, 16);
            w += 4;
        }
        *w++ = ZoVifMscal(0x300);
    }
    ZoDmaTagClose(w);
    return packet;
}

void ZoGobjSetRenderPlane(ZoGobj *gobj, int32_t plane) {
    for (ZoGeom *e = gobj->geom; e; e = e->next) {
        // The plane belongs to the material, so anything else drawn with the same material moves
        // too.
        ZoMtlRemove(e->mtl);
        ZoMtlMoveToPlane(e->mtl, plane);
    }
}

void ZoGobjSetMtlFlags(ZoGobj *gobj, int32_t a, int32_t b) {
    for (ZoGeom *e = gobj->geom; e; e = e->next) {
        ZoMtl *m = e->mtl;
        // Only the low bit of a and b counts: 3 sets the flag, 2 clears it. ZoMtlUpdate follows
        // once both are in attr2.
        m->attr2 = ZoMtlSet(ZoMtlSet(m->attr2, ZOMTL_B_DATE, uint32_t(a) & 1), ZOMTL_B_DATM,
                            uint32_t(b) & 1);
        ZoMtlUpdate(m);
    }
}

// Follows the chain of DMA NEXT tags (top byte 0x20) from start and turns their addresses from
// offsets into real ones, stopping at the first other tag. Returns 0 on a bad offset, with the
// tags before it already changed, so the same data must not be run through again.
int ZoGeomRelocateNext(uint8_t *start, uint32_t size) {
    uint32_t *tag = reinterpret_cast<uint32_t *>(start);
    const uint32_t base = ZoAddr(start);
    for (uint32_t steps = 0; size >= 16 && (tag[0] >> 24) == 0x20; steps++) {
        // Checked before the tag is changed. The target must be quadword aligned and leave room
        // for a tag: in 256 bytes the last valid offset is 240. More steps than the data has
        // quadwords means the chain loops.
        if (steps > size / 16 || tag[1] > size - 16 || (tag[1] & 15))
            return 0;
        tag[1] += base;
        tag = ZoPtr<uint32_t>(tag[1]);
    }
    return 1;
}

namespace {

// What the fix-up helpers share: the image's bounds for checking offsets, and the caller's
// material table that the image's numbers index.
struct Image {
    uint8_t *base;
    uint32_t size;
    ZoMtl *const *materials;
    int32_t materialCount;
};

// An offset word becomes base + offset when not 0; room for bytes after it.
bool Offset(const Image &im, void *word, uint32_t bytes) {
    uint32_t v;
    std::memcpy(&v, word, 4);
    if (!v)
        return true;
    // Compared by subtraction so that a huge offset cannot wrap round. With size 1000, offset 990
    // and 16 bytes wanted, only 10 are left and it fails.
    if (v > im.size || bytes > im.size - v)
        return false;
    v += ZoAddr(im.base);
    std::memcpy(word, &v, 4);
    return true;
}

bool Material(const Image &im, ZoMtl **field) {
    // Until now the pointer field holds a material number, not an address.
    const uint32_t index = uint32_t(reinterpret_cast<uintptr_t>(*field));
    if (index >= uint32_t(im.materialCount))
        return false;
    *field = im.materials[index];
    return true;
}

// Bytes from p to the end of the image; p has to lie inside it.
uint32_t Left(const Image &im, const void *p) {
    return im.size - uint32_t(static_cast<const uint8_t *>(p) - im.base);
}

bool FixGeom(const Image &im, ZoGeom *e) {
    if (!Material(im, &e->mtl) || !Offset(im, &e->packet, 16) || !Offset(im, &e->skinPacket, 16))
        return false;
    if (e->packet) {
        uint8_t *p = static_cast<uint8_t *>(e->packet);
        if (reinterpret_cast<uintptr_t>(p) & 127)
            ZO_DEBUGMSG("Geom DMASTREAM not 128 byte aligned");
        // Offsets in the packet's tags count from the packet, not from the image, so the packet is
        // passed as the start with only the bytes remaining after it.
        if (!ZoGeomRelocateNext(p, Left(im, p)))
            return false;
    }
    if (e->skinPacket) {
        uint32_t *tag = static_cast<uint32_t *>(e->skinPacket);
        // The tags here lie one after another, 16 bytes apart. CALL tags (0x50) get the skin
        // packet's address added, a RET (0x60) ends the walk, and running out of image first is an
        // error.
        for (uint32_t left = Left(im, tag);; tag += 4, left -= 16) {
            if (left < 16)
                return false;
            const uint32_t top = tag[0] >> 24;
            if (top == 0x50)
                tag[1] += ZoAddr(e->skinPacket);
            if (top == 0x60)
                break;
        }
    }
    return true;
}

bool FixObject(const Image &im, ZoGobj *g) {
    if (!Offset(im, &g->geom, sizeof(ZoGeom)))
        return false;
    // Lists longer than the image has room for are loops.
    uint32_t steps = 0;
    // The next field is still an offset when the body starts; Offset turns it into a pointer just
    // before the loop steps through it.
    for (ZoGeom *e = g->geom; e; e = e->next)
        if (steps++ > im.size / sizeof(ZoGeom) || !FixGeom(im, e) ||
            !Offset(im, &e->next, sizeof(ZoGeom)))
            return false;
    if (!Offset(im, &g->faceOn, sizeof(ZoFaceOnGeom)))
        return false;
    steps = 0;
    for (ZoFaceOnGeom *f = g->faceOn; f; f = f->next)
        if (steps++ > im.size / sizeof(ZoFaceOnGeom) || !Material(im, &f->mtl) ||
            !Offset(im, &f->packet, 16) || !Offset(im, &f->next, sizeof(ZoFaceOnGeom)))
            return false;
    return true;
}

} // namespace

// Makes an object image usable in place. first must already be a real pointer, while the links
// after it are offsets from base. Run it once per image: offsets are overwritten as it goes, and a
// failure returns 0 with part of them converted.
int ZoGobjFixUp(void *base, uint32_t size, ZoGobj *first, ZoMtl *const *materials,
                int32_t materialCount) {
    const Image im = {static_cast<uint8_t *>(base), size, materials, materialCount};
    // A chain longer than the image has room for objects is a loop.
    uint32_t steps = 0;
    for (ZoGobj *g = first; g; g = g->nextObject) {
        if (steps++ > size / sizeof(ZoGobj) || !FixObject(im, g) ||
            !Offset(im, &g->nextObject, sizeof(ZoGobj))) {
            ZO_WARNING("ZoGobjFixUp : bad object image");
            return 0;
        }
    }
    return 1;
}

int ZoGeomListSetMtlVU1Program(ZoGeom *list, const uint32_t *program) {
    // Counting starts at 1, so an empty list returns 1 and three elements return 4, whether or not
    // they have a material.
    int n = 1;
    for (ZoGeom *e = list; e; e = e->next, n++)
        if (e->mtl)
            e->mtl->stream.program = program;
    return n;
}
