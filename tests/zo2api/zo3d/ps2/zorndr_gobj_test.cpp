// Geometry objects and static specials drawn into the materials' streams:
// clip results, level of detail, material passes and substitution, stream
// switches, vertex states, part chains and the fade draw, read back from the
// stream packets; and a picture of one object drawn at two matrices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "golden.h"
#include "placement.h"
#include "gscsample.h"
#include "platform/display/display.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomath.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial.h"

namespace {

using zotest::Addr;
using zotest::At;
using zotest::StreamTags;
using zotest::TagId;

// The geometry calls of a stream, in order.
std::vector<const ZoDmaTag *> Calls(const ZoRndrStream *s) {
    // Both the tag kind and the mark must match, so a CALL tag without the geometry mark is left
    // out. The pointers lead into the packet itself, which lets tests compare addresses for
    // adjacency and order.
    std::vector<const ZoDmaTag *> out;
    for (const ZoDmaTag *t : StreamTags(s))
        if (TagId(t) == ZODMA_CALL && t->mark == ZODMA_GEOMCALL)
            out.push_back(t);
    return out;
}

// Compares directly with Addr() of an element, because TestObj gives each element its own address
// as its packet.
std::vector<uint32_t> CallTargets(const ZoRndrStream *s) {
    std::vector<uint32_t> out;
    for (const ZoDmaTag *t : Calls(s))
        out.push_back(t->addr);
    return out;
}

// The program entry of each matrix load in a stream: 0 unclipped, 2 clipping.
std::vector<uint32_t> MatrixEntries(const ZoRndrStream *s) {
    // A tag is one quadword, so t + 5 is the fifth quadword after the load's tag. The entry is the
    // low 11 bits of that quadword's last word.
    std::vector<uint32_t> out;
    for (const ZoDmaTag *t : StreamTags(s))
        if (TagId(t) == ZODMA_CNT && t->mark == ZODMA_MTXLOAD)
            out.push_back(reinterpret_cast<const uint32_t *>(t + 5)[3] & 0x7FF);
    return out;
}

// Objects with their own elements and stand-in packets (never sent).
struct TestObj {
    // The chains set up below point into the object itself, so a TestObj must stay where it is,
    // and alive, while it is drawn; a copy would still lead to the first one's elements.
    ZoGobj g{};
    ZoGeom geom[2]{};
    ZoFaceOnGeom faceOn{};
    // A box of one unit each way around the origin, which the clip test uses. At(0, 0, 6)
    // therefore spans z 5 to 7, in front of the camera.
    TestObj() {
        for (int k = 0; k < 3; k++)
            g.min[k] = -1.0f, g.max[k] = 1.0f;
    }
    // Links n elements, at most two, in drawing order. Without b both use material a, which is how
    // a test gets consecutive elements of one material.
    void Geoms(int n, ZoMtl *a, ZoMtl *b = nullptr) {
        ZoMtl *m[2] = {a, b ? b : a};
        for (int i = 0; i < n; i++) {
            geom[i].mtl = m[i];
            geom[i].packet = &geom[i]; // a recognisable address
            geom[i].next = i + 1 < n ? &geom[i + 1] : nullptr;
        }
        g.geom = geom;
    }
    void FaceOn(ZoMtl *m) {
        faceOn.mtl = m;
        faceOn.packet = &faceOn;
        g.faceOn = &faceOn;
    }
};

// Keeps a scene open for the whole test, since the fade draw refuses to work outside one. A test
// that ends the scene has to begin another before it returns, so that TearDown has one to end.
class GobjDraw : public zotest::FrameSystem {
  protected:
    GobjDraw() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoRndrBeginSceneTarget(-1);
    }
    // The hint, the check flag and the special draw state are global. The draw state can still
    // hold a test's override material or its local replace table, so it is reset here for the next
    // test.
    void TearDown() override {
        ZoRndrSceneClipHint = 0;
        ZoRndrVertexStateCheck = 0;
        ZoSpecialResetDrawState();
        ZoRndrEndScene();
        FrameSystem::TearDown();
    }
    // Each call makes a new material with its own stream, so what one draw wrote can be read back
    // apart from the others.
    ZoMtl *Mtl() {
        ZoMtl *m = ZoMtlCreate(1);
        m->texture = 0;
        ZoMtlUpdate(m);
        return m;
    }
};

// The object lies behind the camera, where its box would fail the clip test. Hints 2 and 4 draw it
// all the same, with results 1 and 3, which shows that the hint stands in for the test.
TEST_F(GobjDraw, TheSceneClipHintGivesTheResultUntested) {
    struct Case {
        uint8_t hint;
        int result;
        std::vector<uint32_t> entries;
    } const cases[] = {{0, 0, {}}, {3, 0, {}}, {2, 1, {0}}, {4, 3, {2}}};
    for (const Case &c : cases) {
        // A new material for each case, so the entries and calls counted below come from that one
        // draw.
        ZoMtl *m = Mtl();
        TestObj o;
        o.Geoms(1, m);
        const VuMtx behind = At(0, 0, -20); // outside the view volume
        ZoRndrSceneClipHint = c.hint;
        EXPECT_EQ(ZoRndrSpecialObj(&o.g, &behind), c.result) << int(c.hint);
        EXPECT_EQ(MatrixEntries(&m->stream), c.entries) << int(c.hint);
        EXPECT_EQ(Calls(&m->stream).size(), c.entries.size()) << int(c.hint);
    }
}

// Distances are compared squared. At z 9 the square is 81: below a's 100, so b takes over, and
// above b's 9, so b stays. At z 2.5 it is 6.25, below both, and c is drawn; c's own 1000 is not
// looked at because it lacks the flag.
TEST_F(GobjDraw, LevelOfDetailMembersNearerThanTheirRangeGiveWay) {
    ZoMtl *m = Mtl();
    TestObj a, b, c;
    a.Geoms(1, m), b.Geoms(1, m), c.Geoms(1, m);
    a.g.flags = b.g.flags = ZOGOBJ_FLAG_LOD;
    a.g.lod.lodDistance = 10.0f * 10.0f;
    b.g.lod.lodDistance = 3.0f * 3.0f;
    c.g.lod.lodDistance = 1000.0f; // not a member: never replaced
    a.g.nextObject = &b.g, b.g.nextObject = &c.g;
    struct Case {
        float z;
        const TestObj *drawn;
    } const cases[] = {{12.0f, &a}, {9.0f, &b}, {5.0f, &b}, {2.5f, &c}};
    for (const Case &k : cases) {
        // Clearing the head restarts the stream. Otherwise the calls of earlier cases would still
        // be listed and the comparison with a single target would fail.
        m->stream.head = nullptr;
        const VuMtx at = At(0, 0, k.z);
        ZoRndrSceneClipHint = 2; // drawn whatever the box says
        ZoRndrSpecialObj(&a.g, &at);
        EXPECT_EQ(CallTargets(&m->stream), std::vector<uint32_t>{Addr(k.drawn->geom)}) << k.z;
    }
    // Measured from the matrix origin instead of the centre.
    a.g.centre[2] = 5.0f;
    // With the flag the distance is 9, squared 81, which is under 100 and hands over to b.
    // Measured from the centre it would be 9 + 5 = 14, squared 196, and a would stay.
    a.g.lod.flags2 = ZOGOBJ_FLAG2_CENTRE_ORIGIN;
    m->stream.head = nullptr;
    const VuMtx near = At(0, 0, 9.0f);
    ZoRndrSpecialObj(&a.g, &near);
    EXPECT_EQ(CallTargets(&m->stream), std::vector<uint32_t>{Addr(b.geom)});
    a.g.lod.flags2 = 0; // the centre is 14 away
    m->stream.head = nullptr;
    ZoRndrSpecialObj(&a.g, &near);
    EXPECT_EQ(CallTargets(&m->stream), std::vector<uint32_t>{Addr(a.geom)});
    // A member replaced by an object with no elements draws nothing.
    TestObj empty;
    a.g.centre[2] = 0.0f;
    b.g.nextObject = &empty.g;
    // The square of 2 is 4, below both 100 and 9, so the choice passes a and b and ends at the
    // empty object. The result is 0 even though the clip hint is still 2.
    const VuMtx close = At(0, 0, 2.0f);
    EXPECT_EQ(ZoRndrSpecialObj(&a.g, &close), 0);
}

TEST_F(GobjDraw, LinkedMaterialsDrawTheElementAgainInChainOrder) {
    ZoMtl *m = Mtl(), *l1 = Mtl(), *l2 = Mtl();
    // The next material's address is merged into the attribute word, so a chain is made by OR-ing
    // it in while those bits are still clear.
    m->attr |= Addr(l1);
    l1->attr |= Addr(l2);
    TestObj o;
    o.Geoms(1, m);
    const VuMtx at = At(0, 0, 6);
    EXPECT_NE(ZoRndrSpecialObj(&o.g, &at), 0);
    const ZoDmaTag *calls[3];
    ZoMtl *passes[3] = {m, l1, l2};
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(CallTargets(&passes[i]->stream), std::vector<uint32_t>{Addr(o.geom)}) << i;
        calls[i] = Calls(&passes[i]->stream)[0];
        // Each pass loads the matrix again in its own stream, since no pass can rely on what
        // another stream has loaded.
        EXPECT_EQ(MatrixEntries(&passes[i]->stream).size(), 1u) << i;
    }
    // The three streams draw their packets from the same rising memory, so a lower address means
    // the call was written earlier.
    EXPECT_LT(calls[0], calls[1]);
    EXPECT_LT(calls[1], calls[2]);
    // Every stream is closed by an open NEXT tag at its tail.
    for (ZoMtl *p : passes)
        EXPECT_EQ(TagId(reinterpret_cast<const ZoDmaTag *>(p->stream.tail)), ZODMA_NEXT);
}

TEST_F(GobjDraw, OverrideAndRemapReplaceGeometryMaterialsButNotFaceOn) {
    ZoMtl *own = Mtl(), *over = Mtl(), *face = Mtl(), *remapped = Mtl();
    TestObj o;
    o.Geoms(1, own);
    o.FaceOn(face);
    // Entry 1 of the table is the remapped material. If the remap also applied to face-on
    // elements, this one's call would turn up in that stream instead of in its own.
    face->replaceIndex = 1;
    ZoMtl *table[2] = {nullptr, remapped};
    ZoSpecialSetOverrideMtl(over);
    ZoSpecialSetReplaceTable(&o, table);
    const VuMtx at = At(0, 0, 6);
    ZoRndrSpecialObj(&o.g, &at);
    EXPECT_TRUE(Calls(&own->stream).empty());
    EXPECT_EQ(CallTargets(&over->stream), std::vector<uint32_t>{Addr(o.geom)});
    EXPECT_EQ(CallTargets(&face->stream), std::vector<uint32_t>{Addr(&o.faceOn)});
    EXPECT_TRUE(Calls(&remapped->stream).empty());
    // The remap table on the override material (index 1), a null entry keeps it.
    over->replaceIndex = 1;
    // The remap looks at the index of the override, not of the element's own material, so it is
    // applied after the override.
    ZoRndrSpecialObj(&o.g, &at);
    EXPECT_EQ(CallTargets(&remapped->stream), std::vector<uint32_t>{Addr(o.geom)});
    table[1] = nullptr;
    ZoRndrSpecialObj(&o.g, &at);
    // The streams are not restarted in this test: the two calls are those of the first and third
    // draws, while the second went to the remapped material.
    EXPECT_EQ(Calls(&over->stream).size(), 2u);
}

TEST_F(GobjDraw, ConsecutiveElementsOfOneMaterialShareOneLink) {
    ZoMtl *m = Mtl(), *other = Mtl();
    TestObj same, mixed;
    same.Geoms(2, m);
    const VuMtx at = At(0, 0, 6);
    ZoRndrSpecialObj(&same.g, &at);
    const std::vector<const ZoDmaTag *> calls = Calls(&m->stream);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], calls[0] + 1); // adjacent: no switch between them
    m->stream.head = nullptr;
    // Two materials in one object: each call has to land in the stream of its own element's
    // material, so the draw switches streams between them.
    mixed.Geoms(2, m, other);
    ZoRndrSpecialObj(&mixed.g, &at);
    EXPECT_EQ(CallTargets(&m->stream), std::vector<uint32_t>{Addr(&mixed.geom[0])});
    EXPECT_EQ(CallTargets(&other->stream), std::vector<uint32_t>{Addr(&mixed.geom[1])});
}

TEST_F(GobjDraw, SortedTrianglesGoToTheOrderingTableAndTheStreamGoesOn) {
    ZoMtl *m = Mtl();
    TestObj o;
    o.Geoms(2, m);
    // A block of one triangle record: a REF of its nine vertex quadwords.
    struct alignas(16) Block {
        int32_t count[4];
        uint32_t tag[4];
        float v[3][12];
    };
    // 16 bytes of count, then one record of 160: a 16-byte tag and nine quadwords of 16, three for
    // each corner.
    static_assert(sizeof(Block) == 16 + 160);
    static Block block;
    std::memset(&block, 0, sizeof block);
    block.count[0] = 1;
    // The quadword count 9 must agree with the size of v, and appears again in bits 16 to 23 of
    // the unpack code in tag[3].
    block.tag[0] = 9 | ZODMA_REF << 28;
    block.tag[1] = Addr(block.v);
    block.tag[3] = 0x6C090000u;
    for (int k = 0; k < 3; k++)
        block.v[k][3] = 1.0f;
    o.geom[0].sortedBlock = &block;
    // The ordering table has to exist before the draw that files triangles in it, and is freed
    // only after the flush has written them out.
    ZoRndrOtInit(16, 8);
    const VuMtx at = At(0, 0, 6);
    ZoRndrSpecialObj(&o.g, &at);
    EXPECT_EQ(CallTargets(&m->stream), (std::vector<uint32_t>{Addr(&o.geom[0]), Addr(&o.geom[1])}));
    // The draw only files the triangle; nothing reaches the sorted stream until the flush. The
    // material's own stream meanwhile carries on from the first element to the second.
    EXPECT_EQ(ZoRndrSortedStream->head, nullptr);
    ZoRndrOtFlush(); // the block's packet, with its program and material
    int sortedCalls = 0;
    for (const ZoDmaTag *t : StreamTags(ZoRndrSortedStream))
        sortedCalls += TagId(t) == ZODMA_CALL;
    EXPECT_GT(sortedCalls, 0);
    ZoRndrOtFree();
}

TEST_F(GobjDraw, VertexStatesGoBeforeEachCall) {
    ZoMtl *m = Mtl();
    TestObj o;
    o.Geoms(1, m);
    uint8_t *buffer = static_cast<uint8_t *>(ZO_MALLOC(256));
    uint8_t *cursor = buffer;
    // The states are placed in the buffer through the cursor, so the buffer must outlive every
    // draw that uses them.
    ZoVertexStates *vs = ZoVertexStatesCreate(5, &cursor);
    alignas(16) static uint32_t offsets[3][4] = {};
    ZoSpecialSetVertexStates(vs);
    ZoSpecialVertexOffsets(offsets, 3);
    const VuMtx at = At(0, 0, 6);
    ZoRndrSpecialObj(&o.g, &at);
    std::vector<const ZoDmaTag *> refs;
    for (const ZoDmaTag *t : StreamTags(&m->stream))
        if (TagId(t) == ZODMA_REF)
            refs.push_back(t);
    ASSERT_EQ(refs.size(), 2u);
    // The five states are bytes and fit in one quadword; the three offsets take a quadword each.
    // The unpack codes carry the same 5 and 3 from bit 16 up.
    EXPECT_EQ(refs[0]->qwc, 1);
    EXPECT_EQ(refs[0]->addr, Addr(vs->states));
    EXPECT_EQ(refs[0]->vif[0], 0x11000000u);
    EXPECT_EQ(refs[0]->vif[1], 0x62000180u | 5u << 16);
    EXPECT_EQ(refs[1]->qwc, 3);
    EXPECT_EQ(refs[1]->addr, Addr(offsets));
    EXPECT_EQ(refs[1]->vif[0], 0x01000101u);
    EXPECT_EQ(refs[1]->vif[1], 0x6C0001F8u | 3u << 16);
    // The order is states, offsets, call, with nothing between the offsets and the call that uses
    // them.
    EXPECT_EQ(refs[1] + 1, Calls(&m->stream)[0]);
    // The draw with a known clip result sends none.
    m->stream.head = nullptr;
    ZoRndrGobjClipped(&o.g, &at, 1);
    for (const ZoDmaTag *t : StreamTags(&m->stream))
        EXPECT_NE(TagId(t), ZODMA_REF);
    {
        zotest::ConsoleCapture console;
        zotest::FatalTrap trap;
        ZoSpecialVertexOffsets(nullptr, 0);
        // The vertex states are still set but have no offset table, which is a fatal error. The
        // trap counts it and lets the test go on.
        ZoRndrSpecialObj(&o.g, &at);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(console.text().find("Call ZoSpecialVertexOffsets to specific offset table."),
                  std::string::npos);
        ZoSpecialVertexOffsets(offsets, 3);
        // Index 7 is past the five states but within the same quadword. It is reported only once
        // the check is switched on below.
        vs->states[7] = 1;
        ZoRndrSpecialObj(&o.g, &at); // the check is off
        EXPECT_EQ(trap.count(), 1);
        ZoRndrVertexStateCheck = 1;
        ZoRndrSpecialObj(&o.g, &at);
        EXPECT_EQ(trap.count(), 2);
        EXPECT_NE(console.text().find("Vertex states stuffed beyond group limit !"),
                  std::string::npos);
    }
    // The draw state must let go of the states before the memory that holds them is freed.
    ZoSpecialSetVertexStates(nullptr);
    ZO_FREE(buffer);
}

TEST_F(GobjDraw, APartChainPartlyInViewCombinesToTwo) {
    ZoMtl *m = Mtl();
    TestObj head, tail;
    head.Geoms(1, m), tail.Geoms(1, m);
    head.g.nextObject = &tail.g;
    tail.g.partOffset[0] = 0.0f;
    const VuMtx at = At(0, 0, 30);
    // Both parts wholly inside: 1; the second moved behind the camera: 2.
    EXPECT_EQ(ZoCameraClipTestBox(head.g.min, head.g.max, &at, 0), 1);
    EXPECT_EQ(ZoRndrGobjParts(&head.g, &at), 1);
    EXPECT_EQ(Calls(&m->stream).size(), 2u);
    m->stream.head = nullptr;
    // The part moves from z 30 to -30, behind the camera. Only the head is then drawn, and the
    // results of the two parts, one in and one out, combine to 2.
    tail.g.partOffset[2] = -60.0f;
    EXPECT_EQ(ZoRndrGobjParts(&head.g, &at), 2);
    EXPECT_EQ(CallTargets(&m->stream), std::vector<uint32_t>{Addr(head.geom)});
    // The single-stream twin writes both calls into one stream.
    tail.g.partOffset[2] = 0.0f;
    // Unlike the material streams, this one is opened and closed by the caller: the chain link
    // comes before the draws and the close after them.
    ZoRndrStream *s = ZoRndrMainStream;
    ZoPacketChainLink(s);
    EXPECT_EQ(ZoRndrGobjPartsToStream(&head.g, &at, s), 1);
    ZoRndrStreamClose(s);
    EXPECT_EQ(CallTargets(s), (std::vector<uint32_t>{Addr(head.geom), Addr(tail.geom)}));
}

TEST_F(GobjDraw, OneStreamGetsTheViewAndMatrixOnceAndEveryCall) {
    ZoMtl *a = Mtl(), *b = Mtl();
    TestObj o, faceOnly;
    o.Geoms(2, a, b);
    o.FaceOn(a);
    faceOnly.FaceOn(b);
    ZoRndrStream *s = ZoRndrMainStream;
    // The main stream is shared, so its attributes are saved here and put back at the end of the
    // test.
    const uint32_t attributes = s->attributes;
    s->attributes |= ZORNDRSTREAM_ATTR_VIEW | ZORNDRSTREAM_ATTR_MATRIX;
    ZoPacketChainLink(s);
    const VuMtx at = At(0, 0, 6);
    EXPECT_EQ(ZoRndrGobjToStream(&o.g, &at, s), 1);
    // This object has no geometry elements, only a face-on one. The two matrix loads counted below
    // are one for each object, although the first object makes three calls.
    EXPECT_EQ(ZoRndrGobjToStream(&faceOnly.g, &at, s), 1);
    ZoRndrStreamClose(s);
    EXPECT_TRUE(Calls(&a->stream).empty());
    EXPECT_EQ(CallTargets(s), (std::vector<uint32_t>{Addr(&o.geom[0]), Addr(&o.geom[1]),
                                                     Addr(&o.faceOn), Addr(&faceOnly.faceOn)}));
    EXPECT_EQ(MatrixEntries(s).size(), 2u);
    // Only the face-on object's matrix starts the program.
    int starts = 0;
    for (const ZoDmaTag *t : StreamTags(s))
        starts += TagId(t) == ZODMA_CNT && t->vif[0] == 0x1400000Au;
    EXPECT_EQ(starts, 1);
    const VuMtx behind = At(0, 0, -20);
    EXPECT_EQ(ZoRndrGobjToStream(&o.g, &behind, s), 0);
    s->attributes = attributes;
}

// A scene of one object and one static special on it.
struct OneSpecial {
    ZoGScn scene{};
    ZoGobj *objects[1];
    ZoSpecialInstRec instance{};
    ZoSpecialRec special{};
    ZoHSpecial h{};
    // The handle points into this struct, so it must not be copied or moved. Its own instance
    // stays null, which makes the draw treat it as a static special, not a display instance.
    explicit OneSpecial(ZoGobj *g) {
        objects[0] = g;
        scene.objectCount = 1;
        scene.objects = objects;
        special.instance = &instance;
        h.scene = &scene;
        h.special = &special;
    }
};

// The stored byte is 127 times the fade, cut to a whole number and held within 0 to 255: 0.5 gives
// 63.5, stored as 63, and 3.0 gives 381, stored as 255.
TEST_F(GobjDraw, TheFadeDrawStoresItsByteAndSendsTheFadeQuadword) {
    ZoMtl *m = Mtl();
    TestObj o;
    o.Geoms(1, m);
    OneSpecial sp(&o.g);
    struct Case {
        float fade;
        uint8_t stored;
    } const cases[] = {{2.0f, 254}, {3.0f, 255}, {0.5f, 63}, {-1.0f, 0}};
    for (const Case &c : cases) {
        m->stream.head = nullptr;
        // The draw writes the byte into the caller's matrix, at offset 44, the low byte of
        // m[2][3]. Each case therefore starts from a new matrix.
        VuMtx at = At(0, 0, 6);
        EXPECT_NE(ZoRndrSpecialDrawAt(&sp.h, &at, c.fade), 0);
        EXPECT_EQ(reinterpret_cast<const uint8_t *>(&at)[44], c.stored) << c.fade;
        EXPECT_EQ(m->stream.program, ZoRndrProgramBlock(16));
        const std::vector<const ZoDmaTag *> tags = StreamTags(&m->stream);
        const ZoDmaTag *fade = nullptr;
        for (const ZoDmaTag *t : tags)
            if (TagId(t) == ZODMA_CNT && t->vif[1] == 0x6C010013u)
                fade = t;
        ASSERT_NE(fade, nullptr);
        const float *q = reinterpret_cast<const float *>(fade + 1);
        EXPECT_EQ(q[0], 1.0f);
        // The byte is scaled by 128, not 127, on its way to the program: 254 becomes 1.984375 and
        // 63 becomes 0.4921875.
        EXPECT_EQ(q[3], float(c.stored) / 128.0f);
        EXPECT_EQ(TagId(fade + 2), ZODMA_CALL);
        EXPECT_EQ(fade[2].addr, Addr(o.geom));
    }
    EXPECT_EQ(ZoRndrSpecialUseFadeProgram(&sp.h), 2);
    // Without an instance record the special has no object to draw, so both functions return 0.
    sp.special.instance = nullptr;
    VuMtx at = At(0, 0, 6);
    EXPECT_EQ(ZoRndrSpecialDrawAt(&sp.h, &at, 1.0f), 0);
    EXPECT_EQ(ZoRndrSpecialUseFadeProgram(&sp.h), 0);
}

TEST_F(GobjDraw, TheFadeDrawOutsideAScene) {
    TestObj o;
    o.Geoms(1, Mtl());
    OneSpecial sp(&o.g);
    ZoRndrEndScene();
    zotest::ConsoleCapture console;
    zotest::FatalTrap trap;
    VuMtx at = At(0, 0, 6);
    EXPECT_EQ(ZoRndrSpecialDrawAt(&sp.h, &at, 1.0f), 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("ZoSpecialDrawAt Called outside begin end scene"),
              std::string::npos);
    // Opens a scene again for the one TearDown ends.
    ZoRndrBeginSceneTarget(-1);
}

TEST_F(GobjDraw, AFadedDisplayInstanceDrawsUnderTheRenderParameter) {
    ZoDisplayListsInit();
    const std::vector<uint8_t> file = zotools::GscSampleScene();
    constexpr int kPool = 256 * 1024;
    void *lent = ZO_MALLOC(kPool);
    // The scene is read into the lent pool between top and end, so the pool must stay allocated
    // until the scene is destroyed.
    uint32_t top = Addr(lent), end = top + kPool;
    ZoGScn *scene = ZoGScnReadFromMem(&top, end, file.data(), int32_t(file.size()));
    ASSERT_NE(scene, nullptr);
    ZoHSpecial door;
    ASSERT_EQ(ZoSpecialFind(scene, &door, "Door_1", 0), 1);
    // A non-null instance is what sends this handle down the display instance path, where the fade
    // travels in the render parameter and not in the matrix.
    ASSERT_NE(door.instance, nullptr);
    VuMtx at = At(0, 0, 4);
    EXPECT_EQ(ZoRndrSpecialDrawAt(&door, &at, 0.5f), 1);
    EXPECT_EQ(ZoSpecialDrawState()->renderParam, nullptr);    // cleared after the draw
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&at)[44], 0); // only static specials carry it
    EXPECT_EQ(ZoRndrSpecialDrawAt(&door, &at, 1.0f), 1);
    ZoHSpecial none = door;
    none.scene = nullptr;
    EXPECT_EQ(ZoRndrSpecialDrawAt(&none, &at, 0.5f), 0);
    {
        // The inner scope ends the trap and the console capture together with the one draw that is
        // meant to fail.
        ZoRndrEndScene();
        zotest::ConsoleCapture console;
        zotest::FatalTrap trap;
        EXPECT_EQ(ZoRndrSpecialDrawAt(&door, &at, 0.5f), 0);
        EXPECT_EQ(trap.count(), 1);
        ZoRndrBeginSceneTarget(-1);
    }
    ZoGScnDestroy(scene);
    ZO_FREE(lent);
    ZoDisplayListsInit();
}

// The sample scene's square packet, drawn through a material at two matrices.
class GobjPicture : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 128, kH = 96;
    GobjPicture() : FrameSystem(kW, kH, true) {}
};

TEST_F(GobjPicture, AnObjectAtTwoMatrices) {
    const std::vector<uint8_t> bytes = zotools::GscSampleSquarePacket();
    // The stream's call refers to the packet by address, so this copy has to last until the frame
    // has been sent and read back; it is freed only after FinishedPicture.
    void *packet = ZO_MALLOC(int(bytes.size()));
    std::memcpy(packet, bytes.data(), bytes.size());
    ZoMtl *m = ZoMtlCreate(1);
    m->texture = 0;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2); // unlit: the corners' own colours
    ZoMtlUpdate(m);
    TestObj o;
    o.Geoms(1, m);
    o.geom[0].packet = packet;
    // The box must enclose the packet's square, as the clip result is worked out from the box and
    // not from the vertices.
    o.g.min[2] = 3.0f, o.g.max[2] = 5.0f;
    uint64_t draw = 0;
    // The draw buffer is noted before the frame end swaps the buffers, so that the picture read
    // back is the one drawn here.
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80301008, 1.0f);
    // The middle of the box, z 4, lands at 4 × 0.5 + 2 = 4 on the left and at 4 + 0 = 4 on the
    // right, so both are equally deep and differ in size and place.
    VuMtx left = At(-1.2f, 0.3f, 2.0f), right = At(1.1f, -0.4f, 0.0f);
    for (int k = 0; k < 3; k++)
        left.m[k][k] = 0.5f; // half size, two units further off
    EXPECT_EQ(ZoRndrSpecialObj(&o.g, &left), 1);
    EXPECT_EQ(ZoRndrSpecialObj(&o.g, &right), 1); // past the edge, inside the guard band
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    ZO_FREE(packet);
    // The corner pixel keeps the clear colour without its top byte. The next two points lie left
    // of and above the middle of the picture, and right of and below it, as the two matrices place
    // the squares.
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);
    EXPECT_NE(px[size_t(38 * kW + 27)], 0x301008u);  // the small square
    EXPECT_NE(px[size_t(60 * kW + 100)], 0x301008u); // the clipped one
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("gobj_two_matrices.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
