/*
 * Checks how the renderer's state tracking rewrites PS2 display lists so that a block re-sends
 * just the state that changed since its last draw. The StatPatch tests hand prebuilt material
 * packets to the patcher, which turns items into CALL or CNT in place while walk_ carries the
 * state from one packet to the next. The Tracker tests sync one block against the current record,
 * then walk the block's chain and compare the CALL items that piled up. Both depend on call order,
 * because an expected item follows from what the earlier calls in the same test left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../camera_fixture.h"
#include "fatal_trap.h"
#include "zodlist.h"
#include "zo2api/zo3d/zofxmtl_local.h"
#include "zofxmtl.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_vu1.h"

namespace {

// Feeds hand-built packets straight to the patcher, with no camera or scene. walk_ starts reset
// and is updated by each patch, so the second packet of a test is judged against the first.
class StatPatch : public ::testing::Test {
  protected:
    void SetUp() override {
        // A global that outlives the test, so it is cleared here and again in TearDown.
        ZoRndrStatPendingUploads = 0;
        ZoRndrStatResetState(&walk_);
        record_ = {};
        ZoRndrStatResetState(&record_.state);
        // Differs from the freshly reset walk_, so the first packet patched in a test has new
        // lights to call. Later packets see the version already taken over and get none.
        record_.state.lightVersion = 4;
        record_.lightPacket = &lights_;
    }
    void TearDown() override { ZoRndrStatPendingUploads = 0; }
    // A material packet; with uploads, the palette and texture items call
    // chains (a texture without palette keeps DUMMY at 1).
    void Build(ZoDmaTag *p, bool palette = false, bool texture = false) {
        // The patcher finds items by position: 0 clip, 1 palette, 2 texture, 3 material, 4
        // program, 5 light state. Slots 1 and 2 start as dummies and are overwritten when an
        // upload is asked for. Slots 6 and 7 of the callers' arrays stay unwritten, so no test may
        // read them.
        ZoDlistItem(&p[0], ZODL_MTL_CLIP, ZODL_TAG_CNT, 0);
        ZoDListPS2DummyTag(&p[1]);
        ZoDListPS2DummyTag(&p[2]);
        // chain_ merely lends an address; the tests look at the tags and never follow them.
        if (palette)
            ZoDlistItem(&p[1], ZODL_CLUT, ZODL_TAG_CALL, uint32_t(uintptr_t(&chain_)));
        if (texture)
            ZoDlistItem(&p[2], ZODL_TXTRLOAD, ZODL_TAG_CALL, uint32_t(uintptr_t(&chain_)));
        ZoDlistItem(&p[3], ZODL_MTL, ZODL_TAG_CALL, 0);
        ZoDlistItem(&p[4], ZODL_MTL_MICROCODE, ZODL_TAG_CNT, 0);
        ZoDlistItem(&p[5], ZODL_LIGHT_STATE, ZODL_TAG_CNT, 0);
    }
    ZoRndrStatState walk_{};
    ZoRndrStatRecord record_{};
    int lights_ = 0;
    int chain_ = 0;
};

// Untextured materials keep their upload items and still get their program
// and light-state items switched at positions 4 and 5.
TEST_F(StatPatch, UntexturedMaterialsPatchProgramAndLightsInPlace) {
    // Both arrays hold the same zeros, so a program switch can be noticed by address alone, not by
    // content.
    static const uint32_t programA[4] = {}, programB[4] = {};
    ZoMtl a{}, b{};
    a.stream.program = programA;
    b.stream.program = programA;
    alignas(16) ZoDmaTag pa[8], pb[8];
    Build(pa);
    Build(pb);
    // The first packet finds walk_ empty: program and lights are both new, so items 4 and 5 become
    // CALLs and walk_ remembers them for the next packet.
    ZoRndrStatPatchMtlPacket(&walk_, &a, pa, &record_, nullptr);
    EXPECT_EQ(pa[1].id, ZODL_TAG_CNT);
    EXPECT_EQ(pa[2].mark, ZODL_DUMMY);
    EXPECT_EQ(pa[4].id, ZODL_TAG_CALL);
    EXPECT_EQ(pa[5].id, ZODL_TAG_CALL);
    EXPECT_EQ(pa[5].addr, uint32_t(uintptr_t(&lights_)));
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr); // same program, same lights
    EXPECT_EQ(pb[4].id, ZODL_TAG_CNT);
    EXPECT_EQ(pb[5].id, ZODL_TAG_CNT);
    b.stream.program = programB;
    b.attr = ZoMtlSet(b.attr, ZOMTL_A_LIGHTING, 2); // effect lighting without its type
    // Rebuilding puts the items back to their unpatched form, so the checks below see the result
    // of one patch and not a leftover of the previous one.
    Build(pb);
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    // The new program address brings the CALL back, while the light version is still the one walk_
    // took from the first packet.
    EXPECT_EQ(pb[4].id, ZODL_TAG_CALL);
    EXPECT_EQ(pb[5].id, ZODL_TAG_CNT);
}

// Texture 3 is uploaded for a, found again for b, then replaced by 4. With both upload items
// present, the repeat turns the two of them into CNT, which the DMA steps over.
TEST_F(StatPatch, ASharedTextureSkipsTheSecondUploadAndAChangeFlushesFirst) {
    ZoMtl a{}, b{};
    a.texture = b.texture = 3;
    alignas(16) ZoDmaTag pa[8], pb[8];
    Build(pa, true, true);
    Build(pb, true, true);
    ZoRndrStatPatchMtlPacket(&walk_, &a, pa, &record_, nullptr);
    EXPECT_EQ(pa[1].id, ZODL_TAG_CALL);
    EXPECT_EQ(pa[1].vif[0], 0u); // nothing written before
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    EXPECT_EQ(pb[1].id, ZODL_TAG_CNT);
    EXPECT_EQ(pb[2].id, ZODL_TAG_CNT);
    b.texture = 4;
    // The packet is patched again without a rebuild, so an item that was switched to CNT must be
    // able to return to a CALL when its texture is needed again.
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    EXPECT_EQ(pb[2].id, ZODL_TAG_CALL);
    // 0x13 is the VIF code FLUSHA. It sits in the palette item, ahead of the texture item, so
    // drawing that still uses the old texture finishes before the upload overwrites it.
    EXPECT_EQ(pb[1].vif[0], 0x13000000u);
    // Removing the mark at position 4 breaks the fixed layout. The patcher must report this
    // instead of patching whatever item happens to be there.
    pb[4].mark = ZODL_DUMMY;
    zotest::ConsoleCapture console;
    // Capture and trap have to exist before the call. The trap counts the fatal error and lets the
    // test go on to read the text.
    zotest::FatalTrap trap;
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("ucode out of sync."), std::string::npos);
}

// A texture without palette has no chain behind its palette item: that item
// stays an empty CNT (never a call of address 0) and still carries the flush.
TEST_F(StatPatch, ADummyPaletteItemIsNeverMadeACall) {
    ZoMtl a{}, b{};
    a.texture = 3;
    b.texture = 4;
    alignas(16) ZoDmaTag pa[8], pb[8];
    Build(pa, false, true);
    Build(pb, false, true);
    // Texture 3 followed by 4 needs an upload both times, so item 2 is a CALL in both packets
    // while item 1 has nothing to call.
    ZoRndrStatPatchMtlPacket(&walk_, &a, pa, &record_, nullptr);
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    for (const ZoDmaTag *p : {pa, pb}) {
        EXPECT_EQ(p[1].id, ZODL_TAG_CNT);
        EXPECT_EQ(p[1].mark, ZODL_DUMMY);
        EXPECT_EQ(p[2].id, ZODL_TAG_CALL);
    }
    // Just the second packet needs the flush, since texture 3 was uploaded before it. The empty
    // CNT still works as a carrier because its VIF words are sent even with no data behind it.
    EXPECT_EQ(pb[1].vif[0], 0x13000000u);
}

// DMA tags hold 32-bit addresses, so pointers are cut to that width before they are compared with
// a tag.
uint32_t A(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// One block of one display scene, synced against the current record, with a
// private display-list cursor and a camera made current.
class Tracker : public zotest::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        // The display-list allocator reaches its position through a pointer to a pointer. Pointing
        // it at cursor_ makes new packets land in buffer_, and the old target is kept for
        // TearDown.
        saved_ = ZoDListPS2Cursor;
        cursor_ = buffer_;
        ZoDListPS2Cursor = &cursor_;
        ZoRndrStatFrameReset();
        ZoDlistItem(&packet_[7], ZODL_TERMINATE, ZODL_TAG_RET, 0);
        // An empty list: start_ jumps directly to the terminator in packet_[7]. Items found
        // between the two were put there by a sync.
        ZoDlistItem(&start_, ZODL_NEXT, ZODL_TAG_NEXT, A(&packet_[7]));
        mtl_.frameMask = 0xFF000000u; // frame mask off
        mtl_.stream.program = program_;
        materials_[0] = &mtl_;
        blocks_[0] = &block_;
        scene_.blockCount = 1;
        scene_.materials = materials_;
        scene_.blocks = blocks_;
        block_.scene = &scene_;
        block_.packet = packet_;
        // With start and current on the same tag, no per-frame item has been linked yet.
        block_.start = block_.current = &start_;
        block_.tracker = &tracker_;
        ZoRndrStatResetState(&tracker_);
        // Comes last, after the frame reset and with the private cursor in place. The tests expect
        // a camera packet in the current record straight after this.
        MakeCurrent();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: first the frame state, then the cursor, then the base class.
        ZoRndrStatFrameReset();
        ZoDListPS2Cursor = saved_;
        CameraTest::TearDown();
    }
    // The defaulted comparison lets a test compare whole vectors of calls, which checks number,
    // order, code and address at once.
    struct Call {
        uint8_t code;
        uint32_t addr;
        bool operator==(const Call &) const = default;
    };
    // The block's per-frame CALL items, in order.
    std::vector<Call> Calls() const {
        std::vector<Call> out;
        // NEXT is followed, while a CALL is noted and stepped over without entering its packet.
        // Other tags are passed one at a time with no regard to qwc, so this suits a list of bare
        // tags. The step limit ends the walk if the chain never reaches the terminator.
        const ZoDmaTag *t = &start_;
        for (int steps = 0; steps < 256 && t != &packet_[7]; steps++) {
            if (t->id == ZODL_TAG_NEXT) {
                t = reinterpret_cast<const ZoDmaTag *>(uintptr_t(t->addr));
                continue;
            }
            if (t->id == ZODL_TAG_CALL)
                out.push_back({t->mark, t->addr});
            t++;
        }
        return out;
    }
    // The block synced with m as its material.
    void SyncWith(ZoMtl *m) {
        // The block and its tracker stay the same, so swapping the material looks like a change
        // between two draws, and the calls add up in one list.
        materials_[0] = m;
        ZoRndrStatSyncBlockCurrent(&block_);
    }
    alignas(16) uint8_t buffer_[8192]{};
    uint8_t *cursor_ = nullptr, **saved_ = nullptr;
    alignas(16) ZoDmaTag packet_[8]{};
    alignas(16) ZoDmaTag start_{};
    alignas(16) uint32_t program_[4]{};
    ZoRndrStatState tracker_{};
    ZoDisplayBlock block_{};
    ZoDisplayBlock *blocks_[1]{};
    ZoMtl mtl_{};
    ZoMtl *materials_[1]{};
    ZoDisplayScene scene_{};
};

TEST_F(Tracker, ACameraChangeBetweenSyncsGivesOneCameraItemAndNoChangeNone) {
    // The pointer is kept through the camera change below. The record is updated in place, so
    // cur->cameraPacket then gives the new packet.
    const ZoRndrStatRecord *cur = ZoRndrStatCurrent();
    ASSERT_NE(cur->cameraPacket, nullptr);
    ZoRndrStatSyncBlockCurrent(&block_);
    const std::vector<Call> first = {{ZODL_CAMERA, A(cur->cameraPacket)}};
    EXPECT_EQ(Calls(), first);
    ZoRndrStatSyncBlockCurrent(&block_); // nothing changed
    EXPECT_EQ(Calls(), first);
    ZoRndrStatCameraChanged();
    ZoRndrStatSyncBlockCurrent(&block_);
    std::vector<Call> second = first;
    second.push_back({ZODL_CAMERA, A(cur->cameraPacket)});
    EXPECT_EQ(Calls(), second);
    // A new packet must not reuse the memory of the old one: the first item is still in the list
    // and has to go on showing the first camera.
    EXPECT_NE(second[0].addr, second[1].addr);
}

TEST_F(Tracker, ACameraChangeRenewsOnlyTheCameraPacket) {
    ZoRndrStatLightsChanged();
    // Copied by value, because a reference would change along with the record and make the
    // comparisons below meaningless.
    const ZoRndrStatRecord before = *ZoRndrStatCurrent();
    ASSERT_NE(before.lightPacket, nullptr);
    EXPECT_EQ(ZoRndrStatCameraChanged(), 1);
    const ZoRndrStatRecord &after = *ZoRndrStatCurrent();
    EXPECT_NE(after.cameraPacket, before.cameraPacket);
    EXPECT_EQ(after.lightPacket, before.lightPacket);
    EXPECT_EQ(after.specPacket, before.specPacket);
    EXPECT_EQ(after.fxPacket, before.fxPacket);
    EXPECT_EQ(after.state.serial, before.state.serial + 1);
    EXPECT_EQ(after.state.cameraVersion, before.state.cameraVersion + 1);
    EXPECT_EQ(after.state.lightVersion, before.state.lightVersion);
    EXPECT_EQ(after.state.specVersion, before.state.specVersion);
    // RET, MTXLOAD, world-screen matrix to VU 4 and the clip matrix to VU 8.
    const auto *tag = static_cast<const ZoDmaTag *>(after.cameraPacket);
    EXPECT_EQ(A(tag) % 16, 0u);
    // Nine quadwords: four for the first matrix, one whose last word holds the second UNPACK code,
    // and four for the clip matrix.
    EXPECT_EQ(tag->qwc, 9);
    EXPECT_EQ(tag->mark, ZODL_MTXLOAD);
    EXPECT_EQ(tag->id, ZODL_TAG_RET);
    EXPECT_EQ(tag->vif[0], 0u);
    // UNPACK V4-32 of 4 quadwords to address 4. The code at tag + 5 has the same form with address
    // 8.
    EXPECT_EQ(tag->vif[1], 0x6C040004u);
    EXPECT_EQ(std::memcmp(tag + 1, ZoCameraGetWorldScreenMtx(), 64), 0);
    const uint32_t *w = reinterpret_cast<const uint32_t *>(tag + 5);
    EXPECT_EQ(w[3], 0x6C040008u);
    EXPECT_EQ(std::memcmp(tag + 6, ZoCameraGetClipMtx(), 64), 0);
    // The second clip matrix while it is switched on.
    ASSERT_NE(std::memcmp(ZoCameraGetClipMtx(), ZoRndrGetViewMatrix(2), 64), 0);
    // The check above makes sure the two clip matrices differ; otherwise the comparisons here
    // could not tell which one was written.
    const auto *m2 = static_cast<const ZoDmaTag *>(ZoRndrStatClipM2On());
    EXPECT_EQ(m2, ZoRndrStatCurrent()->cameraPacket);
    EXPECT_EQ(std::memcmp(m2 + 6, ZoRndrGetViewMatrix(2), 64), 0);
    const auto *m1 = static_cast<const ZoDmaTag *>(ZoRndrStatClipM2Off());
    EXPECT_EQ(std::memcmp(m1 + 6, ZoCameraGetClipMtx(), 64), 0);
    // Three steps: the camera change, switching the second matrix on and switching it off.
    EXPECT_EQ(ZoRndrStatCurrent()->state.cameraVersion, before.state.cameraVersion + 3);
}

TEST_F(Tracker, AFadedDrawCallsTheFadeProgramAndTheNextPlainDrawItsOwn) {
    ZoRndrStatSyncBlockCurrent(&block_); // the camera
    const int serial = ZoRndrStatCurrent()->state.serial;
    ZoRndrStatSetFade(0, 0, 0, nullptr, 0.0f); // no fade active: nothing
    // An unchanged serial shows that switching off a fade that was not on does not count as a
    // state change.
    EXPECT_EQ(ZoRndrStatCurrent()->state.serial, serial);
    int instance = 0;
    ZoRndrStatSetFade(1, 0, 0, &instance, 0.5f);
    EXPECT_EQ(ZoRndrStatCurrent()->fadeInstance, &instance);
    ZoRndrStatSyncBlockCurrent(&block_);
    std::vector<Call> calls = Calls();
    // The list grows through the test: one camera item, then the fade constants and the fade
    // program, and later one more for the plain draw.
    ASSERT_EQ(calls.size(), 3u);
    const void *fade = ZoRndrStatCurrent()->fadePacket;
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(calls[1], (Call{165, A(fade)}));
    EXPECT_EQ(calls[2], (Call{ZODL_MTL_MICROCODE, A(ZoRndrProgramBlock(16))}));
    // The tracker holds no program after a faded draw. The plain sync at the end then calls
    // program_ although the material never changed.
    EXPECT_EQ(tracker_.program, nullptr);
    const auto *tag = static_cast<const ZoDmaTag *>(fade);
    EXPECT_EQ(tag->qwc, 1);
    EXPECT_EQ(tag->mark, 165);
    EXPECT_EQ(tag->id, ZODL_TAG_RET);
    EXPECT_EQ(tag->vif[1], 0x6C010013u); // to VU 19
    // The last component is the 0.5 passed to ZoRndrStatSetFade; the first three stay at 1.
    const float q[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    EXPECT_EQ(std::memcmp(tag + 1, q, 16), 0);
    ZoRndrStatSetFade(0, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(ZoRndrStatCurrent()->fadePacket, nullptr);
    ZoRndrStatSyncBlockCurrent(&block_);
    calls = Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3], (Call{ZODL_MTL_MICROCODE, A(program_)}));
}

TEST_F(Tracker, FrameMaskItemsOnlyWhereTheMaskChanges) {
    ZoRndrStatSyncBlockCurrent(&block_); // mask off: the camera alone
    ZoMtl zero{}, again{};
    // Sharing program_ keeps program calls out of the list, so the second item can come from the
    // mask alone.
    zero.stream.program = again.stream.program = program_;
    SyncWith(&zero);
    // The mask is 0 again, as in the sync before, so three syncs leave two items.
    SyncWith(&again);
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].code, ZODL_CAMERA);
    EXPECT_EQ(calls[1].code, ZODL_DUMMY);
    // RET with FLUSH and DIRECT 2: one A+D pair writing FRAME_1.
    const uint32_t *p = reinterpret_cast<const uint32_t *>(uintptr_t(calls[1].addr));
    // The mark bits are zero here, which matches the ZODL_DUMMY code seen in the CALL item.
    EXPECT_EQ(p[0], uint32_t(ZODL_TAG_RET) << 24 | 2u);
    EXPECT_EQ(p[2], 0x11000000u);
    EXPECT_EQ(p[3], 0x50000002u);
    EXPECT_EQ(p[4], 0x8001u);  // NLOOP 1, EOP
    EXPECT_EQ(p[5], 1u << 28); // PACKED, one register
    EXPECT_EQ(p[6], 0xEu);     // A+D
    uint64_t frame;
    // The register value is 64 bits wide and is copied out of the 32-bit words by memcpy.
    std::memcpy(&frame, p + 8, 8);
    const uint64_t reg = ZoRndrGetFrameReg();
    // Keeps the base pointer, buffer width and pixel format fields of the current register. The
    // upper 32 bits, which hold the write mask, must be zero.
    EXPECT_EQ(frame, (reg & 0x1FF) | (reg & 0x3F0000) | (reg & 0x3F000000)); // mask 0
    EXPECT_EQ(p[10], 0x4Cu);
}

TEST_F(Tracker, LightsAreCalledOnANewVersionOrAChangeOfKind) {
    // Serves as the scene's saved record; the syncs below copy into it which light packets were
    // last called.
    ZoRndrStatRecord own{};
    scene_.savedState = &own;
    ZoRndrStatLightsChanged();
    ZoRndrStatSpecChanged(1);
    const ZoRndrStatRecord *cur = ZoRndrStatCurrent();
    // The lights are synced directly, so no camera item appears. Four syncs give three calls: new
    // version, kind learned, nothing, and then the change to specular.
    ZoRndrStatSyncLights(&block_, ZoRndrStatCurrent()); // a new version
    EXPECT_EQ(own.lightPacket, cur->lightPacket);
    ZoRndrStatSyncLights(&block_, ZoRndrStatCurrent());   // the record learns the kind
    ZoRndrStatSyncLights(&block_, ZoRndrStatCurrent());   // nothing new
    mtl_.attr = ZoMtlSet(mtl_.attr, ZOMTL_A_LIGHTING, 1); // specular
    ZoRndrStatSyncLights(&block_, ZoRndrStatCurrent());
    EXPECT_EQ(own.specPacket, cur->specPacket);
    const std::vector<Call> calls = {{ZODL_LIGHTS, A(cur->lightPacket)},
                                     {ZODL_LIGHTS, A(cur->lightPacket)},
                                     {ZODL_LIGHTS, A(cur->specPacket)}};
    EXPECT_EQ(Calls(), calls);
    // The light-state packet: RET, kind 21, UNPACK V4-32 x7 to VU 12.
    const auto *tag = static_cast<const ZoDmaTag *>(cur->lightPacket);
    EXPECT_EQ(tag->qwc, 12);
    EXPECT_EQ(tag->id, ZODL_TAG_RET);
    EXPECT_EQ(tag->vif[1], 0x6C07000Cu);
}

TEST_F(Tracker, ShimmeringMaterialsOfOneFrameShareTheirOffsetPacket) {
    ZoRndrStatSyncBlockCurrent(&block_); // the camera
    ZoMtl a{}, b{};
    for (ZoMtl *m : {&a, &b}) {
        m->effectType = 132;
        m->frameMask = 0xFF000000u;
        const float p0 = 2.0f, p3 = 0.5f;
        // The parameter slots take the raw bits of the floats, so they are copied without a
        // numeric conversion.
        std::memcpy(&m->p[0], &p0, 4);
        std::memcpy(&m->p[3], &p3, 4);
    }
    ZoFxMtlFrameBegin(); // the cache is on for the frame
    SyncWith(&a);
    SyncWith(&b);
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].code, ZODL_LIGHTS);
    // The second material still gets its own CALL, but with equal parameters in the same frame it
    // points at the same packet.
    EXPECT_EQ(calls[2], calls[1]);
    // RET, kind 26, FLUSHE, 32 offsets to VU 0x1B2.
    const auto *tag = reinterpret_cast<const ZoDmaTag *>(uintptr_t(calls[1].addr));
    EXPECT_EQ(tag->qwc, 32);
    EXPECT_EQ(tag->mark, 26);
    EXPECT_EQ(tag->id, ZODL_TAG_RET);
    EXPECT_EQ(tag->vif[0], 0x10000000u);
    // 0x20 is the count of 32 quadwords, matching qwc, and 0x1B2 the address.
    EXPECT_EQ(tag->vif[1], 0x6C2001B2u);
    // The effect module keeps its cache between calls, so it is reset before the next test.
    ZoFxMtlModuleReset();
}

TEST_F(Tracker, ADrawnBlockIsNeverCalledAndACalledPacketNeverReferenced) {
    ZoRndrStatSyncBlockCurrent(&block_);
    ZoMtl a{};
    a.effectType = 133;
    a.frameMask = 0xFF000000u;
    const float p0 = 2.0f, p3 = 0.5f;
    std::memcpy(&a.p[0], &p0, 4);
    std::memcpy(&a.p[3], &p3, 4);
    // Room for 36 quadwords: two of headers, 32 of records from drawn + 8, then the REF tag of the
    // second draw at quadword 34.
    alignas(16) uint32_t drawn[36 * 4]{};
    ZoRndrStream s{};
    s.tail = drawn;
    ZoFxMtlFrameBegin();
    ZoFxMtlDraw(&a, &s, 2); // the records of a CNT packet
    // The list needs a packet of its own. A CNT continues with whatever follows it in the stream,
    // while a called packet has to end in RET to get back.
    SyncWith(&a);
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    const auto *tag = reinterpret_cast<const ZoDmaTag *>(uintptr_t(calls[1].addr));
    EXPECT_EQ(tag->id, ZODL_TAG_RET);
    EXPECT_EQ(tag->mark, 26);
    // The content is still shared: all 32 records equal those of the drawn packet.
    EXPECT_EQ(std::memcmp(tag + 1, drawn + 8, 32 * 16), 0);
    // The second draw must go back to the records in drawn, not to the RET packet that the sync
    // made in between.
    ZoFxMtlDraw(&a, &s, 2); // again the records, by REF
    const auto *ref = reinterpret_cast<const ZoDmaTag *>(drawn + 34 * 4);
    EXPECT_EQ(ref->addr, uint32_t(uintptr_t(drawn + 8)));
    ZoFxMtlModuleReset();
}

} // namespace
