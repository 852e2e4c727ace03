// Hierarchical objects on screen: the view test and the joint shadows it
// queues, part lists, skin packets moved onto the frame's skin matrices,
// blobs; and pictures of a jointed object under a directional light, a
// skinned part bent by two joints and translucent triangles sorted through
// the ordering table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "ghgfile.h"
#include "golden.h"
#include "placement.h"
#include "platform/display/display.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "tests/zo2api/zo3d/anim_fixture.h"
#include "vu1batch.h"
#include "zodlist.h"
#include "zogobj.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zomath.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_vu1.h"

namespace {

using zotest::Addr;
using zotest::At;
using zotest::StreamTags;
using zotest::TagId;
using zotools::Vu1Vertex;

// A turn of a degrees about y (or z), then the move.
VuMtx Turn(float a, bool aboutZ, float x, float y, float z) {
    VuMtx m = At(x, y, z);
    const float c = std::cos(a * 3.14159265f / 180.0f), s = std::sin(a * 3.14159265f / 180.0f);
    if (aboutZ) {
        m.m[0][0] = c, m.m[0][1] = s, m.m[1][0] = -s, m.m[1][1] = c;
    } else {
        m.m[0][0] = c, m.m[0][2] = -s, m.m[2][0] = s, m.m[2][2] = c;
    }
    return m;
}

// A packet copied into DMA-visible memory, freed with its owner.
struct Packet {
    void *p = nullptr;
    explicit Packet(const std::vector<uint8_t> &bytes) {
        p = ZO_MALLOC(int(bytes.size()));
        std::memcpy(p, bytes.data(), bytes.size());
    }
    ~Packet() { ZO_FREE(p); }
    Packet(const Packet &) = delete;
    Packet &operator=(const Packet &) = delete;
};

// A two-joint object with one part: a rigid object on each joint, an
// optional skinned object, and one shadow caster per joint.
struct Jointed {
    ZoHGobj o{};
    ZoHGobjPart part{};
    ZoGobj *rigid[2] = {};
    ZoGobj body{};
    ZoGeom geom{};
    ZoGobj skin{};
    ZoGeom skinGeom{};
    alignas(16) VuMtx invBind[2] = {ZoMtxIdentityConst, ZoMtxIdentityConst};
    alignas(16) VuMtx joints[2] = {ZoMtxIdentityConst, ZoMtxIdentityConst};
    ZoHGobjShadowCaster casters[3] = {};
    explicit Jointed(ZoMtl *mtl) {
        o.type = ZOHGOBJ_TYPE_BUFFER;
        o.jointCount = 2;
        o.partCount = 1;
        o.parts = &part;
        o.invBind = invBind;
        o.min = {-1, -1, -1};
        o.max = {1, 2.5f, 1};
        part.rigid = rigid;
        rigid[0] = rigid[1] = &body;
        body.geom = &geom;
        geom.mtl = mtl;
        for (int k = 0; k < 3; k++)
            body.min[k] = -1.0f, body.max[k] = 1.0f;
        casters[0].joint = 0, casters[0].countA = 1;
        casters[1].joint = 1, casters[1].countB = 2;
        casters[2].joint = ZOHGOBJ_NONE;
        o.shadowCasters = casters;
        joints[1] = At(0, 1.2f, 0);
    }
};

int Shadows() {
    int n = 0;
    ZoRndrShadowTable(&n);
    return n;
}

class HGobjDraw : public zotest::FrameSystem {
  protected:
    HGobjDraw() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoRndrBeginSceneTarget(-1);
        mtl = ZoMtlCreate(1);
        mtl->texture = 0;
        ZoMtlUpdate(mtl);
    }
    void TearDown() override {
        ZoRndrEndScene();
        FrameSystem::TearDown();
    }
    ZoMtl *mtl = nullptr;
};

TEST_F(HGobjDraw, OffScreenTheShadowFlagQueuesShadowsAndGivesZero) {
    Jointed j(mtl);
    j.geom.packet = &j.geom; // never sent
    const VuMtx behind = At(0, 0, -3);
    EXPECT_EQ(ZoRndrHGobj(&j.o, &behind, 1, nullptr, j.joints, nullptr, 0), 0);
    EXPECT_EQ(Shadows(), 0);
    EXPECT_EQ(mtl->stream.head, nullptr);
    EXPECT_EQ(ZoRndrHGobj(&j.o, &behind, 1, nullptr, j.joints, nullptr, 1), 0);
    ASSERT_EQ(Shadows(), 2);
    const ZoRndrShadowRecord *r = ZoRndrShadowTable(nullptr);
    EXPECT_EQ(r[1].world[3][1], 1.2f); // joint 1 then the object matrix
    EXPECT_EQ(r[1].world[3][2], -3.0f);
    EXPECT_EQ(r[0].countA, 1);
    EXPECT_EQ(r[1].countB, 2);
    EXPECT_EQ(r[0].entries, nullptr);
    EXPECT_EQ(r[0].strength, 0x20u); // the stored colour's top byte
    EXPECT_EQ(r[0].direction[1], -0.75f);
    EXPECT_EQ(r[0].dist2, 6.0f);
    EXPECT_EQ(r[0].object, r[1].object);
    EXPECT_EQ(mtl->stream.head, nullptr); // nothing drawn
}

TEST_F(HGobjDraw, AFarObjectCastsNoShadowButIsDrawnAndNoShadowStopsThem) {
    Jointed j(mtl);
    j.geom.packet = &j.geom;
    const VuMtx far = At(0, 0, 6.7f), near = At(0, 0, 6.5f); // 1.1 x 6 = 6.6
    EXPECT_EQ(ZoRndrHGobj(&j.o, &far, 1, nullptr, j.joints, nullptr, 0), 1);
    EXPECT_EQ(Shadows(), 0);
    EXPECT_NE(mtl->stream.head, nullptr);
    j.o.noShadow = 1;
    EXPECT_EQ(ZoRndrHGobj(&j.o, &near, 1, nullptr, j.joints, nullptr, 0), 1);
    EXPECT_EQ(Shadows(), 0);
    j.o.noShadow = 0;
    EXPECT_EQ(ZoRndrHGobj(&j.o, &near, 1, nullptr, j.joints, nullptr, 0), 1);
    EXPECT_EQ(Shadows(), 2);
}

TEST_F(HGobjDraw, PartListsSkipWhatTheObjectLacks) {
    Jointed j(mtl);
    j.geom.packet = &j.geom;
    const VuMtx m = At(0, 0, 5);
    const int16_t none[1] = {-1}, past[2] = {1, 7};
    EXPECT_EQ(ZoRndrHGobj(&j.o, &m, 1, none, j.joints, nullptr, 0), 0);
    EXPECT_EQ(ZoRndrHGobj(&j.o, &m, 2, past, j.joints, nullptr, 0), 0);
    EXPECT_EQ(mtl->stream.head, nullptr);
    // Without a list part 0 alone, whatever the count says.
    EXPECT_EQ(ZoRndrHGobjNoBlend(&j.o, &m, 5, nullptr, j.joints), 1);
    int calls = 0;
    for (const ZoDmaTag *t : StreamTags(&mtl->stream))
        calls += TagId(t) == ZODMA_CALL && t->addr == Addr(&j.geom);
    EXPECT_EQ(calls, 2); // one per joint
}

TEST_F(HGobjDraw, ShadowColoursAreStoredHalvedWithTheTopByteDoubled) {
    struct Case {
        uint32_t colour, stored;
    } const cases[] = {{0x10808080, 0x20404040}, {0x80FF0102, 0x007F0001}, {0, 0}};
    const float d[3] = {1, 2, 3};
    for (const Case &c : cases) {
        ZoRndrSetShadowParams(d, c.colour, 1.0f, 2.0f);
        Jointed j(mtl);
        j.geom.packet = &j.geom;
        const VuMtx m = At(0, 0, 1);
        const int before = Shadows();
        ZoRndrHGobj(&j.o, &m, 1, nullptr, j.joints, nullptr, 0);
        ASSERT_EQ(Shadows(), before + 2);
        EXPECT_EQ(ZoRndrShadowTable(nullptr)[before].strength, c.stored >> 24) << c.colour;
        EXPECT_EQ(ZoRndrShadowTable(nullptr)[before].direction[2], 3.0f);
    }
}

TEST_F(HGobjDraw, AFullShadowTableDropsTheRest) {
    Jointed j(mtl);
    j.geom.packet = &j.geom;
    const VuMtx behind = At(0, 0, -1);
    for (int i = 0; i < ZORNDR_SHADOW_MAX / 2 + 3; i++)
        ZoRndrHGobj(&j.o, &behind, 1, nullptr, j.joints, nullptr, 1);
    EXPECT_EQ(Shadows(), ZORNDR_SHADOW_MAX);
}

TEST_F(HGobjDraw, SkinPacketsAreCopiedWithTheirReferencesOnTheSkinMatrices) {
    Jointed j(mtl);
    j.part.rigid = nullptr;
    j.part.skinned = &j.skin;
    j.skin.geom = &j.skinGeom;
    for (int k = 0; k < 3; k++)
        j.skin.min[k] = -1.0f, j.skin.max[k] = 1.0f;
    j.skinGeom.mtl = mtl;
    alignas(16) uint32_t packet[16] = {
        ZoDmaTag0(4, 0, ZODMA_REF), 64, 0, 0x6C048084, ZoDmaTag0(0, 0, ZODMA_CALL), 0x1230, 0, 0,
        ZoDmaTag0(0, 0, ZODMA_RET), 0,  0, 0,          ZoDmaTag0(4, 0, ZODMA_REF),  0,      0, 0};
    j.skinGeom.skinPacket = packet;
    j.joints[1] = At(0, 2, 0);
    j.invBind[1] = At(0, -1, 0);
    const VuMtx m = At(0, 0, 5);
    EXPECT_EQ(ZoRndrHGobj(&j.o, &m, 1, nullptr, j.joints, nullptr, 0), 1);
    const VuMtx *skin = ZoRndrSkinMatrices();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin[1].m[3][1], 1.0f); // inverse bind, then the joint
    std::vector<const ZoDmaTag *> refs, calls;
    for (const ZoDmaTag *t : StreamTags(&mtl->stream)) {
        if (TagId(t) == ZODMA_REF && t->addr >= Addr(skin) && t->addr < Addr(skin + 2))
            refs.push_back(t);
        if (TagId(t) == ZODMA_CALL)
            calls.push_back(t);
    }
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->addr, Addr(skin + 1));
    ASSERT_EQ(calls.size(), 2u); // the blend packet, then the batch
    EXPECT_EQ(calls[0]->addr, Addr(ZoRndrGetDefaultBlendPacket()));
    EXPECT_EQ(calls[0]->mark, ZODMA_GEOMCALL);
    EXPECT_EQ(calls[1]->addr, 0x1230u); // CALLs stay as the image reader left them
    // A REF past the object's two joints is left out.
    mtl->stream.head = nullptr;
    packet[1] = 128;
    EXPECT_EQ(ZoRndrHGobj(&j.o, &m, 1, nullptr, j.joints, nullptr, 0), 1);
    for (const ZoDmaTag *t : StreamTags(&mtl->stream))
        EXPECT_NE(TagId(t), ZODMA_REF);
    // A packet that starts with its RET copies nothing.
    mtl->stream.head = nullptr;
    j.skinGeom.skinPacket = packet + 8;
    EXPECT_EQ(ZoRndrHGobj(&j.o, &m, 1, nullptr, j.joints, nullptr, 0), 1);
    for (const ZoDmaTag *t : StreamTags(&mtl->stream))
        EXPECT_NE(TagId(t), ZODMA_REF);
}

TEST_F(HGobjDraw, BlobsOutsideTheViewAreNotQueued) {
    const ZoVec out = {0, 0, -10}, edge = {0, 0, 0.1f}, in = {0, 0, 5};
    EXPECT_EQ(ZoRndrBlobAdd(&out, 0x40, 0, 0, 0, 0.5f), nullptr);
    ZoRndrBlob *b = ZoRndrBlobAdd(&edge, 0x40, 1, 2, 3, 0.5f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->az, 3);
    for (int i = 1; i < ZORNDR_BLOB_MAX; i++)
        EXPECT_NE(ZoRndrBlobAdd(&in, 0x40, 0, 0, 0, 0.5f), nullptr);
    EXPECT_EQ(ZoRndrBlobAdd(&in, 0x40, 0, 0, 0, 0.5f), nullptr); // full
    int n = 0;
    EXPECT_EQ(ZoRndrBlobQueue(&n), b);
    EXPECT_EQ(n, ZORNDR_BLOB_MAX);
}

// ---- Pictures ----------------------------------------------------------------

class HGobjPicture : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 128, kH = 96;
    HGobjPicture() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80201008, 1.0f);
    }
    ZoMtl *Material(int lighting, int alpha = 0, int depth = 0) {
        ZoMtl *m = ZoMtlCreate(1);
        m->texture = 0;
        m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
        m->alpha = 1.0f;
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, uint32_t(lighting));
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, uint32_t(alpha));
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, uint32_t(depth));
        ZoMtlUpdate(m);
        return m;
    }
    // One warm light from the front left and a cool ambient.
    static void Lights() {
        const float s = 0.70710678f;
        const float dir[3] = {-s, 0, -s}, col[3] = {0.9f, 0.8f, 0.5f}, off[3] = {0, 0, 1},
                    none[3] = {0, 0, 0}, amb[3] = {0.15f, 0.2f, 0.35f};
        ZoRndrSetDirLights(dir, col, off, none, off, none);
        ZoRndrSetAmbient(amb);
    }
    std::string Picture() {
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        px = FinishedPicture(draw);
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
        return std::string(bmp.begin(), bmp.end());
    }
    uint32_t Px(int x, int y) const { return px[size_t(y * kW + x)]; }
    uint64_t draw = 0;
    std::vector<uint32_t> px;
};

Vu1Vertex V(float x, float y, float z, const float *n, bool kick = false) {
    Vu1Vertex v;
    v.pos[0] = x, v.pos[1] = y, v.pos[2] = z;
    std::memcpy(v.normal, n, sizeof v.normal);
    v.kick = kick;
    return v;
}

// A ridge towards the viewer: a left face turned to the front left, a
// right face to the front right, each a strip of its own.
std::vector<Vu1Vertex> Ridge() {
    const float s = 0.70710678f, l[3] = {-s, 0, -s}, r[3] = {s, 0, -s};
    return {V(-0.5f, -0.4f, 0.3f, l, true), V(-0.5f, 0.4f, 0.3f, l, true),
            V(0, -0.4f, -0.2f, l),          V(0, 0.4f, -0.2f, l),
            V(0, -0.4f, -0.2f, r, true),    V(0, 0.4f, -0.2f, r, true),
            V(0.5f, -0.4f, 0.3f, r),        V(0.5f, 0.4f, 0.3f, r)};
}

TEST_F(HGobjPicture, AJointedObjectLitByOneLightAndAmbient) {
    Lights();
    Packet ridge(zotools::Vu1GeometryPacket(Ridge(), {ZORNDR_BATCH_NORMALS}));
    Jointed j(Material(0));
    j.geom.packet = ridge.p;
    j.joints[1] = Turn(60, false, 0.2f, 1.0f, 0); // the upper ridge turned away from the light
    const VuMtx m = At(0, -0.5f, 3.5f);
    EXPECT_EQ(ZoRndrHGobj(&j.o, &m, 1, nullptr, j.joints, nullptr, 0), 1);
    const std::string bmp = Picture();
    // Lower ridge: the left face takes the light, the right face the ambient alone.
    const uint32_t lit = Px(52, 64), dark = Px(76, 64);
    EXPECT_EQ(dark, 0x2C1913u); // 0x80 x ambient (0.15, 0.2, 0.35), red lowest
    EXPECT_NE(lit, dark);
    EXPECT_GT(lit & 0xFF, 0x80u);
    EXPECT_GOLDEN("hgobj_lit.bmp", bmp);
}

TEST_F(HGobjPicture, ASkinnedPartBentByTwoJoints) {
    Lights();
    // A bar of five rows, the lower rows on joint 0, the upper on joint 1,
    // the middle row shared; facing the viewer.
    std::vector<Vu1Vertex> bar;
    const float front[3] = {0, 0, -1};
    for (int row = 0; row < 5; row++)
        for (int side = 0; side < 2; side++) {
            Vu1Vertex v = V(side ? 0.25f : -0.25f, -1.0f + 0.5f * float(row), 0, front, row == 0);
            const uint8_t shade = uint8_t(0x40 + 0x10 * row);
            v.rgba[0] = shade, v.rgba[1] = 0x80, v.rgba[2] = uint8_t(0xC0 - shade);
            v.joints[0] = 0, v.joints[1] = 1;
            v.weights[0] = row < 2 ? 1.0f : row == 2 ? 0.5f : 0.0f;
            v.weights[1] = 1.0f - v.weights[0];
            bar.push_back(v);
        }
    const zotools::Vu1BatchLayout layout = {ZORNDR_BATCH_NORMALS | ZORNDR_BATCH_SKIN};
    std::vector<zotools::Vu1SkinBatch> batches = zotools::Vu1SkinBatches(bar, layout);
    ASSERT_EQ(batches.size(), 1u);
    Packet chain(batches[0].chain);
    Packet skin(zotools::Vu1SkinPacket(batches, {Addr(chain.p)}));
    Jointed j(Material(0));
    j.part.rigid = nullptr;
    j.part.skinned = &j.skin;
    j.skin.geom = &j.skinGeom;
    for (int k = 0; k < 3; k++)
        j.skin.min[k] = -1.5f, j.skin.max[k] = 1.5f;
    j.skinGeom.mtl = j.geom.mtl;
    j.skinGeom.skinPacket = skin.p;
    j.joints[1] = Turn(-50, true, 0, 0, 0); // the upper half bent to the right
    const VuMtx m = At(0, 0, 3);
    EXPECT_EQ(ZoRndrHGobj(&j.o, &m, 1, nullptr, j.joints, nullptr, 0), 1);
    const std::string bmp = Picture();
    EXPECT_EQ(Px(kW / 2, 80), Px(kW / 2 + 1, 80)); // the straight lower half
    EXPECT_NE(Px(kW / 2, 80), 0x201008u);
    EXPECT_EQ(Px(kW / 2, 12), 0x201008u); // nothing straight up
    EXPECT_GOLDEN("hgobj_skinned.bmp", bmp);
}

// A triangle record of the ordering table: a REF tag to its nine vertex
// quadwords, then the vertices (position, texture coordinates, colour).
struct alignas(16) Tri {
    uint32_t tag[4];
    uint32_t v[3][12];
};

void MakeTri(Tri *t, float cx, float cy, float z, uint32_t r, uint32_t g, uint32_t b) {
    std::memset(t, 0, sizeof *t);
    t->tag[0] = ZoDmaTag0(9, 0, ZODMA_REF);
    t->tag[1] = Addr(t->v);
    t->tag[3] = ZoVifUnpack(ZOVIF_V4_32, 9, 0);
    const float p[3][2] = {{cx - 0.8f, cy - 0.6f}, {cx + 0.8f, cy - 0.6f}, {cx, cy + 0.7f}};
    for (int k = 0; k < 3; k++) {
        std::memcpy(&t->v[k][0], &p[k][0], 4);
        std::memcpy(&t->v[k][1], &p[k][1], 4);
        std::memcpy(&t->v[k][2], &z, 4);
        t->v[k][8] = r, t->v[k][9] = g, t->v[k][10] = b, t->v[k][11] = 0x40;
    }
}

TEST_F(HGobjPicture, TranslucentTrianglesThroughTheOrderingTableBackToFront) {
    ZoRndrOtInit(16, 4);
    ZoMtl *m = Material(2, 1, 1); // unlit, blended, no depth writes
    Tri *tris = static_cast<Tri *>(ZO_MALLOC(2 * int(sizeof(Tri))));
    MakeTri(&tris[0], -0.2f, 0, 3.0f, 0xFF, 0x20, 0x20);   // near, red: added first
    MakeTri(&tris[1], 0.3f, 0.2f, 6.0f, 0x20, 0x40, 0xFF); // far, blue
    const VuMtx id = ZoMtxIdentityConst;
    ZoRndrOtAdd(&id, 1, m, &tris[0], 1);
    ZoRndrOtAdd(&id, 1, m, &tris[1], 1);
    const std::string bmp = Picture();
    ZoRndrOtFree();
    ZO_FREE(tris);
    // Where both lie, the near red went over the far blue: red outweighs blue.
    const uint32_t both = Px(kW / 2, kH / 2);
    EXPECT_GT(both & 0xFF, (both >> 16) & 0xFF);
    EXPECT_NE(both, 0x201008u);
    EXPECT_GOLDEN("hgobj_ot_translucent.bmp", bmp);
}

// The display-scene form: the body part's two rigid entries are display
// instances drawn as specials at their joints through the display lists.
TEST_F(HGobjPicture, ADisplaySceneObjectDrawsItsInstancesAtTheJoints) {
    ZoDisplayListsInit();
    const std::vector<uint8_t> file = zotools::GhgFile(zotools::GhgSampleDisplayModel());
    constexpr uint32_t kPool = 64 * 1024;
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(int(kPool)));
    const uint32_t image = (Addr(pool) + 127) & ~127u, end = Addr(pool) + kPool;
    std::memcpy(reinterpret_cast<void *>(uintptr_t(image)), file.data(), file.size());
    uint32_t cursor = image + zotools::GhgWord(file, zotools::GHG_LENGTH), top = image;
    ZoHGobj *o = ZoGHGReadDisplay(reinterpret_cast<void *>(uintptr_t(image)), &cursor, end, &top,
                                  "display.ghg");
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->displayScene, nullptr);
    alignas(16) VuMtx joints[3] = {ZoMtxIdentityConst, At(3, 0, 0), ZoMtxIdentityConst};
    const VuMtx m = At(-1.5f, 0, 2); // the squares 4 units ahead of their joints
    const int16_t body[1] = {0};
    EXPECT_NE(ZoRndrHGobj(o, &m, 1, body, joints, nullptr, 0), 0);
    EXPECT_TRUE(o->displayScene->flags & ZODS_DRAWN);
    const std::string bmp = Picture();
    ZoHGobjDestroy(o);
    ZO_FREE(pool);
    ZoDisplayListsInit();
    EXPECT_NE(Px(kW / 2 - 20, kH / 2), 0x201008u); // the body's square, left
    EXPECT_NE(Px(kW / 2 + 20, kH / 2), 0x201008u); // the arm's, right
    EXPECT_EQ(Px(kW / 2, kH / 2), 0x201008u);      // the gap between them
    EXPECT_GOLDEN("hgobj_display.bmp", bmp);
}

// ---- Draws that pose the object themselves ----------------------------------

// The sample jointed object and the sample walk in the old format, drawn a
// frame at a time.
class PosedDraw : public HGobjPicture, protected animtest::AnimPool {
  protected:
    void SetUp() override {
        HGobjPicture::SetUp();
        StartAnim();
        Lights();
        obj = ZoGHGRead(Host(zotools::GhgSampleFile(), "sample.ghg").c_str(), &top, end);
        ASSERT_NE(obj, nullptr);
        walk = LoadOld(zotools::SampleWalkOld(obj->jointCount));
        ASSERT_NE(walk, nullptr);
    }
    void TearDown() override {
        if (obj)
            ZoHGobjDestroy(obj);
        StopAnim();
        HGobjPicture::TearDown();
    }
    // The picture of what was drawn, and a fresh scene two frames on: the
    // drawing offset alternates with the frame, so pictures compared are
    // taken a whole number of frame pairs apart.
    std::string Shot() {
        const std::string bmp = Picture();
        NextFrame();
        Picture();
        NextFrame();
        return bmp;
    }
    void NextFrame() {
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80201008, 1.0f);
    }
    std::vector<VuMtx> Posed() const {
        const VuMtx *j = ZoRndrHGobjJoints();
        return std::vector<VuMtx>(j, j + obj->jointCount);
    }
    std::vector<VuMtx> Rest() const {
        std::vector<VuMtx> j(obj->jointCount);
        ZoHGobjEvalRest(obj, nullptr, nullptr, 0, j.data(), nullptr, nullptr);
        return j;
    }
    std::vector<VuMtx> Blended(float ta, float tb, float w) const {
        std::vector<VuMtx> j(obj->jointCount);
        ZoHGobjBlendAnimOld(obj, walk, walk, 0, nullptr, j.data(), ta, tb, w);
        return j;
    }
    static bool Same(const std::vector<VuMtx> &a, const std::vector<VuMtx> &b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 64) == 0;
    }
    const VuMtx at = Turn(-20, false, 0.2f, 0.1f, 5.0f);
    ZoHGobj *obj = nullptr;
    ZoAnimData *walk = nullptr;
};

TEST_F(PosedDraw, TheRestDrawIsTheDrawWithTheRestJoints) {
    const int16_t parts[2] = {0, 1};
    EXPECT_NE(ZoRndrHGobjRest(obj, &at, 2, parts), 0);
    EXPECT_TRUE(Same(Posed(), Rest()));
    const std::string rest = Shot();
    const std::vector<VuMtx> joints = Rest();
    EXPECT_NE(ZoRndrHGobj(obj, &at, 2, parts, joints.data(), nullptr, 0), 0);
    EXPECT_TRUE(Shot() == rest);
    // No animation: the rest pose.
    EXPECT_NE(ZoRndrHGobjAnimated(obj, &at, 0, nullptr, nullptr, 9.0f, 0.0f), 0);
    EXPECT_TRUE(Same(Posed(), Rest()));
    const std::string part0 = Shot();
    EXPECT_NE(ZoRndrHGobjRest(obj, &at, 1, parts), 0);
    EXPECT_TRUE(Shot() == part0);
    EXPECT_NE(ZoRndrHGobjAnimBlend(obj, &at, 0, nullptr, nullptr, 9.0f, 0.0f, 0.5f), 0);
    EXPECT_TRUE(Same(Posed(), Rest()));
    Picture();
}

TEST_F(PosedDraw, AWalkPosesTheObjectAsTheEvaluatorsDo) {
    // The single draw's joints: the evaluators' blend of the walk with itself at 0.
    EXPECT_NE(ZoRndrHGobjAnimated(obj, &at, 0, walk, nullptr, 3.0f, 0.0f), 0);
    const std::vector<VuMtx> posed = Posed();
    EXPECT_TRUE(Same(posed, Blended(3.0f, 3.0f, 0.0f)));
    EXPECT_FALSE(Same(posed, Rest()));
    const std::string walking = Shot();
    EXPECT_NE(ZoRndrHGobjAnimBlend(obj, &at, 0, walk, walk, 3.0f, 13.0f, 0.5f), 0);
    EXPECT_TRUE(Same(Posed(), Blended(3.0f, 13.0f, 0.5f)));
    // One animation given alone poses as the single draw.
    EXPECT_NE(ZoRndrHGobjAnimBlend(obj, &at, 0, nullptr, walk, 0.0f, 3.0f, 0.5f), 0);
    EXPECT_TRUE(Same(Posed(), posed));
    Shot();
    EXPECT_NE(ZoRndrHGobjAnimated(obj, &at, 0, nullptr, nullptr, 3.0f, 0.0f), 0);
    EXPECT_FALSE(Shot() == walking);
    EXPECT_GOLDEN("hgobj_walk.bmp", walking);
    Picture();
}

TEST_F(PosedDraw, WeightsGoToTheSkinnedDrawAndPartsOutsideDrawNothing) {
    // Node 0 of a weight animation of two constant channels.
    zotools::OldAnim weights;
    weights.frames = 10;
    zotools::OldAnimBlock b;
    b.present = {true};
    zotools::OldAnimNode n;
    n.constants = {0.25f, 0.75f};
    n.curves = {-1, -1};
    b.nodes = {n};
    weights.blocks = {b};
    ZoAnimData *w = LoadOld(weights);
    ASSERT_NE(w, nullptr);
    const ZoMtl *tail = obj->parts[1].skinned->geom->mtl;
    ASSERT_NE(tail, nullptr);
    EXPECT_NE(ZoRndrHGobjAnimated(obj, &at, 1, walk, w, 9.0f, 1.0f), 0);
    const ZoDmaTag *blend = nullptr;
    for (const ZoDmaTag *t : StreamTags(&tail->stream))
        if (TagId(t) == ZODMA_CALL && t->mark == ZODMA_GEOMCALL)
            blend = t;
    ASSERT_NE(blend, nullptr);
    ASSERT_NE(blend->addr, Addr(ZoRndrGetDefaultBlendPacket()));
    const uint32_t *upload = reinterpret_cast<const uint32_t *>(uintptr_t(blend->addr));
    EXPECT_EQ(upload[5], 2u);
    float v[2];
    std::memcpy(v, upload + 6, sizeof v);
    EXPECT_EQ(v[0], 0.25f);
    EXPECT_EQ(v[1], 0.75f);
    for (int part : {-1, 2})
        EXPECT_EQ(ZoRndrHGobjAnimated(obj, &at, part, walk, w, 9.0f, 1.0f), 0) << part;
    EXPECT_EQ(ZoRndrHGobjAnimBlend(obj, &at, 5, walk, walk, 9.0f, 1.0f, 0.5f), 0);
    const VuMtx behind = At(0, 0, -8);
    EXPECT_EQ(ZoRndrHGobjAnimated(obj, &behind, 0, walk, nullptr, 9.0f, 1.0f), 0);
    Picture();
}

} // namespace
