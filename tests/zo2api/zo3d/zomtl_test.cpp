/*
 * Checks the material module: sorting within a plane, the order of planes, pool and file records,
 * linked chains, and the DMA stream built for a frame. Materials are created on a plane, changed
 * through their fields and placed again by ZoMtlUpdate; the tests then read the plane lists or
 * walk the finished stream tag by tag. Planes, iteration cursor, pool and render stream are module
 * state, so a test releases its materials and puts back the current plane it changed.
 */
#include "zomtl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "mtlfile.h"
#include "mtl_fixture.h"
#include "stream_marker.h"
#include "ps2dma.h"
#include "zomemfile.h"
#include "zorndr_vu1.h"

namespace {

using zotest::MtlSystem;

// Streams, pool cursors and material links hold 32-bit addresses. Steps casts such words back to
// pointers, so the memory involved has to lie where 32 bits reach it.
uint32_t A(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

class Materials : public MtlSystem {
  protected:
    // Materials of the plane, head first.
    static std::vector<ZoMtl *> List(int plane) {
        std::vector<ZoMtl *> v;
        for (ZoMtl *m = ZoMtlGetPlaneHead(plane); m; m = m->next)
            v.push_back(m);
        return v;
    }
    // One geometry packet in the material's stream, its address word a marker.
    static void Geometry(ZoMtl *m, uint32_t marker) {
        // The marker stands in for real geometry: it makes the stream non-empty, so the material
        // gets linked, and it comes back as the value of a 'G' step.
        zotest::WriteStreamMarker(&m->stream, marker);
    }
};

TEST_F(Materials, EqualKeysGoBeforeTheirEquals) {
    std::vector<ZoMtl *> made;
    for (int key : {5, 3, 5, 1}) {
        ZoMtl *m = ZoMtlCreateOnPlane(1, 4);
        m->sortLevel = int16_t(key);
        // The update moves the material to its sorted place. With keys 5, 3, 5, 1 the list grows
        // as {0}, {1, 0}, {1, 2, 0}, {3, 1, 2, 0}: the second 5 lands in front of the first.
        ZoMtlUpdate(m);
        made.push_back(m);
    }
    EXPECT_EQ(List(4), (std::vector<ZoMtl *>{made[3], made[1], made[2], made[0]}));
    // No texture and a video buffer id share one key.
    made[3]->texture = -1;
    ZoMtlUpdate(made[3]);
    // Both materials now have level 1. The one updated last goes in front of its equals; if -1
    // gave made[3] a lower key, made[3] would stay first.
    made[1]->sortLevel = 1;
    ZoMtlUpdate(made[1]);
    EXPECT_EQ(List(4).front(), made[1]);
    for (ZoMtl *m : made)
        ZoMtlRelease(m);
    EXPECT_TRUE(List(4).empty());
}

TEST_F(Materials, MovingAPlaneShiftsThoseBetween) {
    // Positions and order are inverse tables: pos[plane] is the slot and ord[slot] the plane.
    // Moving plane 3 to slot 0 pushes planes 0, 1 and 2 up by one and leaves planes 4 to 23 alone.
    ZoMtlSetRenderPlanePosition(3, 0);
    uint8_t pos[24], ord[24];
    ZoMtlGetRenderPlanePositions(pos, 24);
    ZoMtlGetRenderPlaneOrder(ord, 24);
    EXPECT_EQ(pos[3], 0);
    for (int p = 0; p < 3; p++)
        EXPECT_EQ(pos[p], p + 1);
    for (int p = 4; p < 24; p++)
        EXPECT_EQ(pos[p], p);
    EXPECT_EQ(ord[0], 3);
    // Plane 3 leaves slot 0, so the planes in slots 1 to 5 drop by one: plane 5 goes from 5 to 4,
    // and plane 3 takes slot 5.
    ZoMtlSetRenderPlaneAfter(3, 5); // 3 stood before 5: it takes 5's place
    ZoMtlGetRenderPlanePositions(pos, 24);
    EXPECT_EQ(pos[3], 5);
    EXPECT_EQ(pos[5], 4);
    // Plane 0 leaves slot 0 for the slot just below plane 3. The planes between drop by one, so
    // plane 0 ends at 4 and plane 3 stays at 5.
    ZoMtlSetRenderPlaneBefore(0, 3);
    ZoMtlGetRenderPlanePositions(pos, 24);
    EXPECT_EQ(pos[0], pos[3] - 1);
    // Slots and planes run from 0 to 23. The trap counts the fatal reports and lets the calls
    // return, so four refusals can be checked in a row.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoMtlSetRenderPlaneBefore(2, 2);
    ZoMtlSetRenderPlaneAfter(2, 2);
    ZoMtlSetRenderPlanePosition(1, 24);
    ZoMtlSetCurrentRenderPlane(24);
    EXPECT_EQ(trap.count(), 4);
    EXPECT_NE(out.text().find("Cannot set renderplane 2 before itself"), std::string::npos);
    EXPECT_NE(out.text().find("Cannot set renderplane 2 after itself"), std::string::npos);
    EXPECT_NE(out.text().find("neworder of 24 exceeds maximum renderplane position of 23"),
              std::string::npos);
    EXPECT_NE(out.text().find("ZoMtlSetCurrentRenderPlane out of range"), std::string::npos);
}

TEST_F(Materials, APoolOfOneRecordNeverAllocates) {
    void *block = ZO_MALLOC(int(sizeof(ZoMtl)) + 16);
    uint32_t cursor = A(block);
    {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        // Init makes two default materials itself, so with no record to hand out it reports twice
        // before ZoMtlCreate reports a third time.
        ZoMtlInit(&cursor, 1);
        EXPECT_EQ(ZoMtlCreate(1), nullptr);
        EXPECT_EQ(trap.count(), 3); // both defaults and the material
        EXPECT_NE(out.text().find("Unable to allocate material"), std::string::npos);
    }
    // The pool lies inside the block, so the module is shut down before the block is freed.
    ZoMtlShutdown();
    ZO_FREE(block);
}

TEST_F(Materials, PoolRecordsWrapAndReportADoubleRelease) {
    void *block = ZO_MALLOC(4 * int(sizeof(ZoMtl)) + 16);
    uint32_t cursor = A(block);
    ZoMtlInit(&cursor, 4);
    ZoMtl *m = ZoMtlCreate(1); // the defaults took records 1 and 2
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags & (ZOMTL_F_IN_USE | ZOMTL_F_POOL), ZOMTL_F_IN_USE | ZOMTL_F_POOL);
    ZoMtlRelease(m);
    zotest::ConsoleCapture out;
    // The record's memory still belongs to the pool after the first release, so the second can
    // read its flags and report the material as free.
    ZoMtlRelease(m);
    EXPECT_NE(out.text().find("Attempted to release a material that is already free"),
              std::string::npos);
    ZoMtlShutdown();
    ZO_FREE(block);
}

// A record from a file carries addresses that mean nothing here.
TEST_F(Materials, AnAttachedRecordKeepsNoAddressFromItsFile) {
    alignas(16) ZoMtl stored;
    // Filling with 0xA5 makes the pointers, addresses and flag bits non-zero, so a field that
    // attaching forgets to clear shows up. The fields set below are the ones that carry meaning
    // over from a file.
    std::memset(&stored, 0xA5, sizeof stored);
    stored.effectType = 138;
    // The low 32 bits of attr hold the address of the linked material; attaching must drop them,
    // or ZoMtlLinked would return 0x12345678 as a pointer.
    stored.attr = ZoMtlSet(0x12345678, ZOMTL_A_FBALPHA, 1);
    stored.sortLevel = 7;
    stored.texture = 0;
    stored.uvAnim = 0;
    ZoMtlAttachOnPlane(&stored, 9);
    EXPECT_EQ(stored.draw, nullptr);
    EXPECT_EQ(stored.renderState[0] | stored.renderState[1], 0u);
    EXPECT_EQ(stored.p[1], 0u);
    EXPECT_EQ(ZoMtlLinked(&stored), nullptr);
    EXPECT_EQ(stored.stream.program, nullptr);
    EXPECT_EQ(stored.frameMask, 0u);
    EXPECT_EQ(stored.stream.mtl, &stored);
    // The heap and pool bits must be clear, or the release below would hand a stack record back to
    // an allocator. The built bit must be clear so that the update builds the record's program
    // anew.
    EXPECT_EQ(stored.flags & (ZOMTL_F_IN_USE | ZOMTL_F_HEAP | ZOMTL_F_POOL | ZOMTL_F_BUILT),
              ZOMTL_F_IN_USE);
    EXPECT_EQ(List(9), std::vector<ZoMtl *>{&stored});
    ZoMtlUpdate(&stored);
    EXPECT_NE(stored.stream.program, nullptr);
    ZoMtlRelease(&stored); // not freed: it lives in its image
    EXPECT_TRUE(List(9).empty());
}

TEST_F(Materials, ChainReleaseTakesLinkedMaterialsByTheirCount) {
    ZoMtl *base = ZoMtlCreateOnPlane(1, 2), *a = ZoMtlCreateOnPlane(1, 2),
          *b = ZoMtlCreateOnPlane(1, 2);
    // The link goes in the low word of attr, giving base -> a -> b. The link count is kept in the
    // upper part of flags, from ZOMTL_F_LINKS_SHIFT up.
    base->attr |= A(a);
    a->attr |= A(b);
    a->flags |= 2u << ZOMTL_F_LINKS_SHIFT;
    b->flags |= 1u << ZOMTL_F_LINKS_SHIFT;
    // Each call takes the first linked material off base and joins base to the one after it,
    // whether or not the count reaches zero. Base itself is never released by the call.
    ZoMtlChainRelease(base); // a's count 2 -> 1: kept
    EXPECT_EQ(ZoMtlLinked(base), b);
    EXPECT_TRUE(ZoMtlIsValid(a));
    ZoMtlChainRelease(base); // b's count 1 -> 0: released
    EXPECT_EQ(ZoMtlLinked(base), nullptr);
    EXPECT_EQ(List(2), (std::vector<ZoMtl *>{a, base}));
    ZoMtlRelease(a);
    ZoMtlRelease(base);
}

TEST_F(Materials, IterationVisitsEveryPlaneInNumberOrder) {
    ZoMtl *late = ZoMtlCreateOnPlane(1, 20), *early = ZoMtlCreateOnPlane(1, 3);
    std::vector<ZoMtl *> seen;
    // An argument of 1 restarts the walk and 0 continues it. The position is kept in the module,
    // so two walks cannot be nested.
    for (ZoMtl *m = ZoMtlIterate(1); m; m = ZoMtlIterate(0))
        seen.push_back(m);
    ASSERT_EQ(seen.size(), 4u); // the two defaults on plane 0 first
    EXPECT_EQ(seen[2], early);
    EXPECT_EQ(seen[3], late);
    ZoMtlRelease(late);
    ZoMtlRelease(early);
}

// The planes stream as the DMA controller runs it: the texture blocks by
// kind, the CALLs, the depth registers and the geometry markers, in order.
struct Step {
    char what;      // 'L' upload, 'S' select, 'C' call, 'Z' depth registers, 'G' geometry
    uint32_t value; // call target or marker
    bool operator==(const Step &o) const { return what == o.what && value == o.value; }
};
// Walks the chain from tag to tag. A tag's first word holds the transfer id in bits 28 to 30, a
// label for the kind of packet in bits 16 to 23 and the length in quadwords in bits 0 to 15. A
// NEXT tag jumps to its address, other tags are followed by their data, and CALL targets are
// recorded but not entered.
std::vector<Step> Steps(const uint32_t *t) {
    std::vector<Step> steps;
    // The limit of 1000 tags ends the walk if a wrong link makes the chain loop.
    for (int guard = 0; t && guard < 1000; guard++) {
        const uint32_t id = t[0] >> 28 & 7, kind = t[0] >> 16 & 0xFF, qwc = t[0] & 0xFFFF;
        if (id == ZODMA_NEXT) {
            if (qwc == 0 && t[1] == 0)
                break; // the open tag at the end
            t = reinterpret_cast<const uint32_t *>(uintptr_t(t[1]));
            continue;
        }
        if (id == ZODMA_CALL)
            steps.push_back({'C', t[1]});
        else if (kind == ZODMA_GEOMCALL)
            steps.push_back({'G', t[1]});
        else if (kind == ZODMA_TXTRSET)
            steps.push_back({'S', 0});
        else if (kind == ZODMA_TXTRLOAD || (id == ZODMA_CNT && t[3] >> 24 == 0x50 && t[2] == 0))
            steps.push_back({'L', 0});
        else if (id == ZODMA_CNT)
            steps.push_back({'Z', 0});
        // One quadword for the tag and qwc for its data, at four words each.
        t += 4 + 4 * qwc;
    }
    return steps;
}

TEST_F(Materials, RenderPlanesLinksEachMaterialInPlaneOrder) {
    ZoRndrSetDepthPacket(0x1000, 0, 0);
    std::vector<uint8_t> texels(16 * 16 * 4, 7);
    ZoTexDesc d = Desc(3, 16, 16, 1, texels);
    const int tex = ZoTexCreateEmpty(&d);
    ZoMtl *first = ZoMtlCreateOnPlane(1, 6), *second = ZoMtlCreateOnPlane(1, 2),
          *idle = ZoMtlCreateOnPlane(1, 2);
    first->texture = tex;
    ZoMtlUpdate(first);
    ZoMtlUpdate(second);
    ZoMtlSetRenderPlaneBefore(6, 2); // plane 6 now draws before plane 2
    Geometry(first, 0x111);
    Geometry(second, 0x222);
    ZoRndrStream *s = ZoRndrPlanesStream;
    // The mask is by plane number and says which planes are drawn, not in what order; the bits
    // stay 6 and 2 although plane 6 has moved in front.
    ZoMtlRenderPlanes((1u << 6) | (1u << 2));
    ZoTexGs *gs = nullptr;
    ZoTexGetRecords(tex, nullptr, &gs);
    const uint32_t program = A(first->stream.program);
    // The first material brings its texture upload, the texture's level packet, the select, its
    // program and its own packet. The second has the same effect type and no texture, so its list
    // is just its packet, depth registers and geometry. The idle one has no geometry and does not
    // appear.
    const std::vector<Step> want = {
        {'L', 0},        {'C', A(gs->levelPacket[0])},
        {'S', 0},        {'C', program},
        {'C', A(first)}, {'Z', 0},
        {'G', 0x111},    {'C', A(second)},
        {'Z', 0},        {'G', 0x222},
    };
    EXPECT_EQ(Steps(s->head), want);
    // A linked stream is emptied, ready to collect the next frame's geometry; otherwise the same
    // packets would be linked again.
    EXPECT_EQ(first->stream.head, nullptr);
    EXPECT_EQ(idle->stream.head, nullptr);
    EXPECT_EQ(s->mtl, nullptr);
    ZoMtlRelease(first);
    ZoMtlRelease(second);
    ZoMtlRelease(idle);
}

TEST_F(Materials, EmptyPlanesLinkOnlyTheClosingTag) {
    ZoMtl *m = ZoMtlCreateOnPlane(1, 5);
    ZoMtlUpdate(m);
    ZoRndrStream *s = ZoRndrPlanesStream;
    ZoMtlRenderPlanes(1u << 5);
    ASSERT_NE(s->head, nullptr);
    EXPECT_EQ(s->head[0] >> 28 & 7, uint32_t(ZODMA_NEXT));
    EXPECT_EQ(s->head[0] & 0xFFFF, 0u);
    // The open tag is one quadword, four words, and the packet cursor stands right behind it:
    // nothing else was written for the plane.
    EXPECT_EQ(s->head + 4, reinterpret_cast<uint32_t *>(ZoRndrPacketCursor));
    ZoMtlRelease(m);
}

} // namespace

namespace {

// The count includes the two defaults and restarts the module's iteration, so it must not be
// called inside another walk. Callers compare two counts instead of relying on the number.
int MaterialCount() {
    int n = 0;
    for (ZoMtl *m = ZoMtlIterate(1); m; m = ZoMtlIterate(0))
        n++;
    return n;
}

} // namespace

// Compact records of both versions make a material on the current plane,
// the LOD deltas added to the defaults and the colour halved unless the
// texture field is -1; a record cut short makes nothing.
TEST_F(Materials, CompactRecordsOfBothVersions) {
    // The last two cases cut 1 byte from version 1 and 8 from version 2. The latter leaves 92 - 8
    // = 84 bytes, exactly a full version 1 record, which the version 2 reader must still refuse.
    struct Case {
        int version, texture, cut;
    } const cases[] = {{1, -1, 0}, {1, 0, 0}, {2, -1, 0}, {1, -1, 1}, {2, -1, 8}};
    const int was = ZoMtlSetCurrentRenderPlane(6);
    for (const Case &c : cases) {
        zotools::MtlRecord r;
        r.colour[0] = 0.8f;
        r.colour[1] = 0.4f;
        r.colour[2] = 0.2f;
        r.alpha = 0.5f;
        r.texture = c.texture;
        r.sortLevel = 12;
        r.lodBiasDelta = 10;
        r.lodShiftDelta = 2;
        r.uv[3] = 0.25f;
        // A record stores just the upper half of attr; the lower half is the link address, which
        // has no place in a file.
        r.attrBits = uint32_t(ZoMtlSet(0, ZOMTL_A_ALPHA, ZOMTL_ALPHAADD) >> 32);
        r.attr2Bits = 1u << 4;
        r.context = 1;
        std::vector<uint8_t> bytes = zotools::MtlFile(r, c.version);
        ASSERT_EQ(bytes.size(), c.version == 2 ? 92u : 84u);
        bytes.resize(bytes.size() - size_t(c.cut));
        const int before = MaterialCount();
        const ZoFileHandle h = ZoMemFileOpen(bytes.data(), int(bytes.size()), 0);
        ZoMtl *m = c.version == 2 ? ZoMtlReadV2(h) : ZoMtlRead(h);
        ZoMemFileClose(h);
        SCOPED_TRACE(testing::Message()
                     << "version " << c.version << " texture " << c.texture << " cut " << c.cut);
        if (c.cut) {
            // A short read must give back null and leave no half-made material behind on the
            // plane, which the unchanged count shows.
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(MaterialCount(), before);
            continue;
        }
        ASSERT_NE(m, nullptr);
        // With texture 0 the colour is halved, 0.8 to 0.4; with -1 it stays 0.8. Alpha is not
        // scaled, and the material's own texture is 0 in both cases.
        const float k = c.texture == -1 ? 1.0f : 0.5f;
        EXPECT_FLOAT_EQ(m->colour[0], 0.8f * k);
        EXPECT_FLOAT_EQ(m->colour[2], 0.2f * k);
        EXPECT_FLOAT_EQ(m->alpha, 0.5f);
        EXPECT_EQ(m->texture, 0);
        EXPECT_EQ(m->sortLevel, 12);
        // The delta of 10 is added to a default of -90; the shift's default is 0, so its delta of
        // 2 stands as it is.
        EXPECT_EQ(m->lodBias, -80);
        EXPECT_EQ(m->lodShift, 2);
        EXPECT_FLOAT_EQ(m->vSpeed, 0.25f);
        EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_ALPHA), ZOMTL_ALPHAADD);
        EXPECT_EQ(ZoMtlGet(m->attr2, ZOMTL_B_IIP), 1u);
        // Just version 2 carries the context; a version 1 material keeps 0 although the record
        // asked for 1.
        EXPECT_EQ(m->context, c.version == 2 ? 1 : 0);
        EXPECT_EQ(ZoMtlPlane(m), 6);
        EXPECT_EQ(MaterialCount(), before + 1);
        ZoMtlRelease(m);
    }
    ZoMtlSetCurrentRenderPlane(was);
}
