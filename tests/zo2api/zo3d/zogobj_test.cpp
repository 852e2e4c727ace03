/*
 * Checks the geometry objects from their linked list to their packets: creating and destroying
 * objects, elements and primitives, computing planes and bounding dimensions, building a
 * point-sphere packet, and turning a loaded object image's offsets into addresses. The object list
 * is shared by the whole program, so the tests that create objects start with ZoGobjInit and end
 * with ZoGobjDestroyAll. Where a call is expected to report a fatal error, a FatalTrap counts the
 * reports and the test carries on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fatal_trap.h"
#include "zogobj.h"
#include "zomem.h"

namespace {

TEST(Gobj, InitDropsEveryHeapObject) {
    ZoGobjInit();
    ZoGobj *a = ZoGobjCreate();
    ZoGobj *b = ZoGobjCreate();
    // New objects go to the head of the list, so b stands before a.
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    ZoGeom *e = ZoGeomCreate();
    e->vertices = static_cast<float *>(ZO_MALLOC(36));
    e->prims = ZoPrimCreate(6, ZOPRIM_INDEXED_TRILIST);
    e->packet = ZO_MALLOC(64);
    a->geom = e;
    ZoGobjInit();
    ZoGobj *c = ZoGobjCreate();
    EXPECT_EQ(c->next, nullptr); // the list was emptied
    ZoGobjDestroy(c);
    ZoGobjDestroyAll();
}

TEST(Gobj, DestroyUnlinksFromAnyPlace) {
    ZoGobjInit();
    ZoGobj *a = ZoGobjCreate(), *b = ZoGobjCreate(), *c = ZoGobjCreate();
    // The list runs c, b, a. Taking out b covers the middle, then c the head, after which a must
    // have no predecessor.
    ZoGobjDestroy(b);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    ZoGobjDestroy(c);
    EXPECT_EQ(a->prev, nullptr);
    ZoGobj *d = ZoGobjCreate();
    EXPECT_EQ(d->next, a);
    ZoGobjDestroyAll();
}

TEST(Gobj, VertexSizesAndIndexArrays) {
    EXPECT_EQ(ZoVertexSize(0), 36);
    EXPECT_EQ(ZoVertexSize(1), 28);
    EXPECT_EQ(ZoVertexSize(2), 0);
    const struct {
        int32_t type;
        bool indexed;
    } cases[] = {{0, false}, {2, false}, {3, true}, {5, true}, {7, true}};
    for (const auto &c : cases) {
        ZoPrim *p = ZoPrimCreate(4, c.type);
        EXPECT_EQ(p->count, 4);
        EXPECT_EQ(p->count2, 4);
        EXPECT_EQ(p->indices != nullptr, c.indexed) << c.type;
        ZoPrimDestroy(p);
    }
    ZoPrimDestroy(nullptr);
    ZoGeom *a = ZoGeomCreateNumbered(), *b = ZoGeomCreateNumbered();
    EXPECT_EQ(b->serial, a->serial + 1);
    ZoGeomDestroy(a);
    ZoGeomDestroy(b);
}

struct Geometry {
    Geometry() {
        ZoGobjInit();
        gobj = ZoGobjCreate();
        gobj->geom = ZoGeomCreate();
        gobj->geom->vertexCount = 4;
        // Each vertex is 36 bytes, nine floats, with the position in the first three; only the
        // positions are filled in.
        gobj->geom->vertices = static_cast<float *>(ZO_MALLOC(4 * 36));
        const float pos[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        for (int i = 0; i < 4; i++)
            std::memcpy(gobj->geom->vertices + 9 * i, pos[i], 12);
    }
    ~Geometry() { ZoGobjDestroyAll(); }
    ZoGobj *gobj;
};

TEST(Gobj, StripPlanesSwapWindingOnOddTriangles) {
    Geometry g;
    // The strip's triangles are 0,1,2 and 1,2,3. Taken in stored order the second has a cross
    // product of z = -1 against the first's +1, so its winding must be swapped for the planes to
    // agree.
    ZoPrim *strip = ZoPrimCreate(4, ZOPRIM_INDEXED_TRISTRIP);
    for (int i = 0; i < 4; i++)
        strip->indices[i] = uint16_t(i);
    ZoPrim *list = ZoPrimCreate(4, ZOPRIM_TRILIST); // one whole triangle
    strip->next = list;
    g.gobj->geom->prims = strip;
    ZoGobjCalcPlanes(g.gobj);
    ASSERT_NE(strip->planes, nullptr);
    // Both strip triangles face the same way once the odd one is swapped.
    EXPECT_FLOAT_EQ(strip->planes[0].c, strip->planes[1].c);
    EXPECT_NE(strip->planes[0].c, 0.0f);
    ASSERT_NE(list->planes, nullptr);
    EXPECT_FLOAT_EQ(list->planes[0].c, strip->planes[0].c);
    zotest::FatalTrap trap;
    // The strip already has its planes, and a second request is reported once.
    ZoPrimCalcPlanes(strip, g.gobj->geom);
    EXPECT_EQ(trap.count(), 1);
}

TEST(Gobj, DimsFromVertices) {
    Geometry g;
    ZoGobjCalcDims(g.gobj);
    EXPECT_FLOAT_EQ(g.gobj->min[0], 0);
    EXPECT_FLOAT_EQ(g.gobj->max[1], 1);
    EXPECT_FLOAT_EQ(g.gobj->centre[0], 0.5f);
    // The farthest corner from the origin is (1, 1, 0), squared distance 2; from the centre (0.5,
    // 0.5, 0) each corner lies at 0.25 + 0.25 = 0.5.
    EXPECT_FLOAT_EQ(g.gobj->originRadiusSq, 2);
    EXPECT_FLOAT_EQ(g.gobj->centreRadiusSq, 0.5f);
    EXPECT_FLOAT_EQ(g.gobj->centreRadius, std::sqrt(0.5f));
    ZO_FREE(g.gobj->geom->vertices);
    // Cleared as well as freed: the call below must meet null vertices, and the destructor must
    // not free the block again.
    g.gobj->geom->vertices = nullptr;
    zotest::FatalTrap trap;
    ZoGobjCalcDims(g.gobj);
    EXPECT_EQ(trap.count(), 2); // once per vertex pass
}

TEST(Gobj, DimsFromSprites) {
    ZoGobjInit();
    ZoGobj *g = ZoGobjCreate();
    g->type = ZOGOBJ_TYPE_FACEON;
    g->faceOn = static_cast<ZoFaceOnGeom *>(ZO_MALLOC(sizeof(ZoFaceOnGeom)));
    g->faceOn->spriteCount = 1;
    g->faceOn->sprites = static_cast<float *>(ZO_MALLOC(24));
    const float s[6] = {2, 0, 0, 1, 0.5f, 0};
    std::memcpy(g->faceOn->sprites, s, 24);
    ZoGobjCalcDims(g);
    EXPECT_FLOAT_EQ(g->originRadius, 2);
    EXPECT_FLOAT_EQ(g->centre[0], 2);
    EXPECT_FLOAT_EQ(g->centreRadiusSq, 3); // (1, 1, 1)
    EXPECT_FLOAT_EQ(g->min[0], 0);         // 2 - 1, grown by 1
    EXPECT_FLOAT_EQ(g->max[0], 4);
    ZoGobjDestroyAll();
}

TEST(Gobj, PointSphereBatchesOf42) {
    ZoTrigInit();
    uint8_t *p = static_cast<uint8_t *>(ZoPointSpherePacket(43, 2.0f));
    ASSERT_NE(p, nullptr);
    uint32_t w[4];
    std::memcpy(w, p, 16);
    EXPECT_EQ((w[0] >> 28) & 7, 6u); // RET
    // Each batch takes 14 words besides its points, 13 before them and one behind, thus 56 bytes.
    // For 42 + 1 points that is 112 + 688 = 800 bytes, or 50 quadwords.
    EXPECT_EQ(w[0] & 0xFFFF, (2 * 56 + 43 * 16 + 15) / 16 + 0u);
    const uint32_t *words = reinterpret_cast<const uint32_t *>(p + 16);
    EXPECT_EQ(words[0], (45u << 16) | 0x6C0080D2u);
    EXPECT_EQ(words[1] & 0xFF, 42u);
    EXPECT_EQ(words[9], 42u);
    float pt[4];
    std::memcpy(pt, &words[13], 16);
    EXPECT_NEAR(pt[0] * pt[0] + pt[1] * pt[1] + pt[2] * pt[2], 4.0f, 1e-3f);
    EXPECT_EQ(pt[3], 255.0f);
    // This is the word that closes the first batch; the second batch's header starts one word
    // later. Its count field is 1 + 3 = 4, against 42 + 3 = 45 in the first.
    const uint32_t *second = words + 13 + 42 * 4;
    EXPECT_EQ(second[0], 0x14000300u);
    EXPECT_EQ(second[1], (4u << 16) | 0x6C0080D2u);
    EXPECT_EQ(second[2] & 0xFF, 1u);
    EXPECT_EQ(second[1 + 13 + 4], 0x14000300u);
    ZO_FREE(p);
}

} // namespace

namespace {

// An object image: the object at 0, its element at 128, the element's
// packet at 256 (a NEXT to its second quadword, then RET), its skin packet
// at 384 (a CALL with offset 32, then RET).
struct alignas(128) ObjectImage {
    ZoGobj gobj;
    // The pads are computed from the struct sizes, so the element and its packet stay at 128 and
    // 256 as long as each struct is under 128 bytes.
    uint8_t pad0[128 - sizeof(ZoGobj)];
    ZoGeom geom;
    uint8_t pad1[128 - sizeof(ZoGeom)];
    uint32_t packet[8];
    uint8_t pad2[128 - 32];
    uint32_t skin[8];
};

void Fill(ObjectImage *im) {
    std::memset(im, 0, sizeof *im);
    // Pointer fields hold offsets from the image's start, the material field an index into the
    // material table.
    im->gobj.geom = reinterpret_cast<ZoGeom *>(uintptr_t(128));
    im->geom.mtl = reinterpret_cast<ZoMtl *>(uintptr_t(1));
    im->geom.packet = reinterpret_cast<void *>(uintptr_t(256));
    im->geom.skinPacket = reinterpret_cast<void *>(uintptr_t(384));
    im->packet[0] = 0x20000000u, im->packet[1] = 16, im->packet[4] = 0x60000000u;
    im->skin[0] = 0x50000000u, im->skin[1] = 32, im->skin[4] = 0x60000000u;
}

TEST(Gobj, FixUpTurnsOffsetsIntoAddresses) {
    static ObjectImage im;
    Fill(&im);
    ZoMtl *const materials[2] = {reinterpret_cast<ZoMtl *>(uintptr_t(0x1000)),
                                 reinterpret_cast<ZoMtl *>(uintptr_t(0x2000))};
    ASSERT_EQ(ZoGobjFixUp(&im, sizeof im, &im.gobj, materials, 2), 1);
    EXPECT_EQ(im.gobj.geom, &im.geom);
    EXPECT_EQ(im.geom.mtl, materials[1]);
    EXPECT_EQ(im.geom.packet, im.packet);
    // A tag's address is an offset from its own packet, not from the image: 16 leads to packet[4].
    EXPECT_EQ(im.packet[1], uintptr_t(&im.packet[4]));
    EXPECT_EQ(im.skin[1], uintptr_t(im.skin) + 32);
    const struct {
        const char *what;
        void (*spoil)(ObjectImage *);
    } bad[] = {
        {"material", [](ObjectImage *i) { i->geom.mtl = reinterpret_cast<ZoMtl *>(uintptr_t(2)); }},
        {"element",
         [](ObjectImage *i) { i->gobj.geom = reinterpret_cast<ZoGeom *>(uintptr_t(9999)); }},
        {"NEXT", [](ObjectImage *i) { i->packet[1] = 4096; }},
        {"skin without RET", [](ObjectImage *i) { i->skin[4] = 0x10000000u; }},
    };
    zotest::ConsoleCapture quiet;
    for (const auto &b : bad) {
        // A fix-up that fails may have changed part of the image already, so each case starts from
        // a fresh one.
        Fill(&im);
        b.spoil(&im);
        EXPECT_EQ(ZoGobjFixUp(&im, sizeof im, &im.gobj, materials, 2), 0) << b.what;
    }
}

TEST(Gobj, NoElementsNoMaterialChanges) {
    ZoGobj g = {};
    ZoGobjSetRenderPlane(&g, 3);
    ZoGobjSetMtlFlags(&g, 1, 1);
    EXPECT_EQ(g.geom, nullptr);
}

} // namespace
