// Burst batches: opening, the adds and their capacity, and the flushes read
// back from the materials' streams (instances last added first, one run per
// material pass, the callback before each call).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "zogobj.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr.h"

namespace {

using zotest::StreamTags;
using zotest::TagId;

// Per call of the element's packet, the x translation of the matrix loaded before it.
std::vector<float> Runs(const ZoRndrStream *s, const void *packet) {
    std::vector<float> out;
    // Stays at -1 until a matrix load is seen, so a call with no load before it shows up as -1 in
    // the result.
    float x = -1.0f;
    for (const ZoDmaTag *t : StreamTags(s)) {
        if (TagId(t) == ZODMA_CNT && t->mark == ZODMA_MTXLOAD)
            x = reinterpret_cast<const float *>(t + 4)[0];
        // Tags hold 32-bit addresses, so the packet pointer is narrowed the same way before
        // comparing.
        if (TagId(t) == ZODMA_CALL && t->addr == uint32_t(uintptr_t(packet)))
            out.push_back(x);
    }
    return out;
}

VuMtx At(float x, float z) {
    VuMtx m = ZoMtxIdentityConst;
    // Row 3 is the translation; Runs reads its x back from the uploaded matrix by stepping over
    // the tag and three rows (t + 4).
    m.m[3][0] = x, m.m[3][2] = z;
    return m;
}

// The callback is a plain function without a user pointer, so its count has to live outside the
// fixture; SetUp clears it for each test.
int calls = 0;
void Count(ZoRndrStream *, const VuMtx *, int) {
    calls++;
}

class Burst : public zotest::FrameSystem {
  protected:
    Burst() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoRndrBeginSceneTarget(-1);
        mtl_ = ZoMtlCreate(1);
        mtl_->texture = 0;
        ZoMtlUpdate(mtl_);
        for (int k = 0; k < 3; k++)
            obj_.min[k] = -1.0f, obj_.max[k] = 1.0f;
        geom_.mtl = mtl_;
        // The packet only has to be an address that Runs can recognise in a CALL tag, so the
        // geometry's own address does.
        geom_.packet = &geom_;
        obj_.geom = &geom_;
        calls = 0;
    }
    void TearDown() override {
        ZoRndrBurstObjFlush(); // leaves it closed whatever a test did
        ZoRndrEndScene();
        FrameSystem::TearDown();
    }
    ZoMtl *mtl_ = nullptr;
    ZoGobj obj_{};
    ZoGeom geom_{};
};

// Three instances at z = 10 are accepted, and the one at z = -10 is refused with 0 and leaves the
// count at 3. Each instance has its own x, so the order of the runs shows the order of drawing.
TEST_F(Burst, InstancesAreDrawnLastAddedFirstWithTheCallbackBeforeEach) {
    EXPECT_EQ(ZoRndrBurstObjBegin(&obj_, Count), 1);
    for (float x : {0.5f, 1.0f, 1.5f}) {
        const VuMtx m = At(x, 10.0f);
        EXPECT_EQ(ZoRndrBurstObjAdd(&m), 1);
    }
    const VuMtx behind = At(0.0f, -10.0f);
    EXPECT_EQ(ZoRndrBurstObjAdd(&behind), 0);
    EXPECT_EQ(ZoRndrBurstObjCount(), 3);
    ZoRndrBurstObjFlush();
    EXPECT_EQ(ZoRndrBurstObjOpen(), nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Runs(&mtl_->stream, &geom_), (std::vector<float>{1.5f, 1.0f, 0.5f}));
}

TEST_F(Burst, ALinkedMaterialGivesASecondRunInItsOwnStream) {
    ZoMtl *second = ZoMtlCreate(1);
    second->texture = 0;
    ZoMtlUpdate(second);
    // The link to the next material is its address ORed into attr, sharing the word with the bits
    // already there.
    mtl_->attr |= uint32_t(uintptr_t(second));
    ZoRndrBurstObjBegin(&obj_, nullptr);
    for (float x : {0.25f, 0.75f}) {
        const VuMtx m = At(x, 10.0f);
        ZoRndrBurstObjAddVisible(&m);
    }
    ZoRndrBurstObjFlush();
    EXPECT_EQ(Runs(&mtl_->stream, &geom_), (std::vector<float>{0.75f, 0.25f}));
    EXPECT_EQ(Runs(&second->stream, &geom_), (std::vector<float>{0.75f, 0.25f}));
}

// The first 127 adds write nothing to the stream. The 128th flushes the whole batch and leaves the
// same object open with a count of 0, so a caller can go on adding without a new begin.
TEST_F(Burst, TheCapacityFlushesAndReopensOnTheDefaultBuffers) {
    alignas(16) static VuMtx own[ZORNDR_BURST_MAX];
    static int32_t clips[ZORNDR_BURST_MAX];
    ZoRndrBurstObjBeginBuffers(&obj_, Count, own, clips);
    const VuMtx m = At(0.0f, 10.0f);
    for (int i = 0; i < ZORNDR_BURST_MAX - 1; i++)
        ZoRndrBurstObjAdd(&m);
    EXPECT_EQ(mtl_->stream.head, nullptr);
    EXPECT_EQ(ZoRndrBurstObjCount(), ZORNDR_BURST_MAX - 1);
    ZoRndrBurstObjAdd(&m); // the 128th
    EXPECT_EQ(calls, ZORNDR_BURST_MAX);
    EXPECT_EQ(Runs(&mtl_->stream, &geom_).size(), size_t(ZORNDR_BURST_MAX));
    EXPECT_EQ(ZoRndrBurstObjOpen(), &obj_);
    EXPECT_EQ(ZoRndrBurstObjCount(), 0);
    const VuMtx next = At(0.5f, 10.0f);
    ZoRndrBurstObjAdd(&next);
    EXPECT_EQ(ZoRndrBurstObjCount(), 1);
    // The first batch left x = 0 here; had the new instance gone into the caller's buffer, this
    // would read 0.5.
    EXPECT_EQ(own[0].m[3][0], 0.0f); // the new batch is on the default buffers
    ZoRndrBurstObjFlush();
    EXPECT_EQ(Runs(&mtl_->stream, &geom_).back(), 0.5f);
}

// With no instance added, the flush leaves the stream without a head, and a later add returns 0.
TEST_F(Burst, AnEmptyFlushOnlyCloses) {
    ZoRndrBurstObjBegin(&obj_, Count);
    ZoRndrBurstObjFlushSubst();
    EXPECT_EQ(ZoRndrBurstObjOpen(), nullptr);
    EXPECT_EQ(mtl_->stream.head, nullptr);
    EXPECT_EQ(ZoRndrBurstObjAddUnculled(&ZoMtxIdentityConst), 0); // closed
}

TEST_F(Burst, PointerAndMatrixFlushes) {
    const VuMtx a = At(0.5f, 10.0f), b = At(1.0f, 10.0f);
    ZoRndrBurstObjBegin(&obj_, Count);
    ZoRndrBurstObjAddPtr(&a);
    ZoRndrBurstObjAddPtr(&b);
    // The flush has to match the kind of add: pointers here, matrices below. Count was given to
    // the begin, yet this flush does not call it.
    ZoRndrBurstObjFlushPtrs();
    EXPECT_EQ(calls, 0); // no callback
    EXPECT_EQ(Runs(&mtl_->stream, &geom_), (std::vector<float>{1.0f, 0.5f}));
    ZoRndrBurstObjBegin(&obj_, Count);
    EXPECT_EQ(ZoRndrBurstObjAddUnculled(&a), 1);
    ZoRndrBurstObjAddMatrix(&b);
    ZoRndrBurstObjFlushMatricesCount(1); // only the first
    EXPECT_EQ(calls, 1);
    // The stream keeps the two runs of the pointer flush; the matrix flush appends a, x = 0.5, and
    // leaves b out.
    EXPECT_EQ(Runs(&mtl_->stream, &geom_), (std::vector<float>{1.0f, 0.5f, 0.5f}));
}

// The trap lets execution go on after a fatal error, so return values and state can be checked.
// The three errors are an add with nothing open, a second begin, and a draw-once while a burst is
// open.
TEST_F(Burst, MisuseIsFatal) {
    zotest::ConsoleCapture console;
    zotest::FatalTrap trap;
    const VuMtx m = At(0.0f, 10.0f);
    EXPECT_EQ(ZoRndrBurstObjAdd(&m), 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("ZoRndrBurstObjAdd without ZoRndrBurstObjBegin"),
              std::string::npos);
    ZoRndrBurstObjBegin(&obj_, nullptr);
    ZoRndrBurstObjAdd(&m);
    ZoGobj other{};
    ZoRndrBurstObjBegin(&other, nullptr);
    EXPECT_EQ(ZoRndrBurstObjDrawOnce(&other, &m, nullptr), 0);
    EXPECT_EQ(trap.count(), 3);
    EXPECT_NE(console.text().find("Attempted to open more than one burst render stream"),
              std::string::npos);
    EXPECT_EQ(ZoRndrBurstObjOpen(), &obj_); // the open burst is kept
    EXPECT_EQ(ZoRndrBurstObjCount(), 1);
}

TEST_F(Burst, TheWobbleFlushSendsItsTableAndCallsThePacket) {
    // A lone RET tag is an empty packet: the chain calls it and returns at once.
    alignas(16) static uint32_t extra[4] = {ZODMA_RET << 28, 0, 0, 0};
    const VuMtx m = At(0.0f, 10.0f);
    ZoRndrBurstObjBegin(&obj_, Count);
    ZoRndrBurstObjAddMatrix(&m);
    const ZoVec v = {0.0f, 7.0f, 0.0f};
    ZoRndrBurstObjFlushWobble(extra, &v, 0, 16384, 2.0f);
    EXPECT_EQ(calls, 0);
    const std::vector<const ZoDmaTag *> tags = StreamTags(&mtl_->stream);
    ASSERT_GE(tags.size(), 2u);
    // The table is the last packet but one, directly ahead of the call that ends the stream.
    const ZoDmaTag *table = tags[tags.size() - 2], *call = tags.back();
    EXPECT_EQ(table->vif[0], 0x13000000u);
    EXPECT_EQ(table->vif[1], 0x68400188u);
    // The unpack code above sends 0x40 = 64 vectors of three floats: 64 x 12 = 768 bytes, or 48
    // quadwords.
    EXPECT_EQ(table->qwc, 48);
    const float *w = reinterpret_cast<const float *>(table + 1);
    // (A + A/2 sin, y, A + A/2 cos) at 0 and a quarter turn.
    EXPECT_FLOAT_EQ(w[0], 2.0f);
    EXPECT_FLOAT_EQ(w[1], 7.0f);
    // With A = 2 the first entry is (2 + 1 x 0, 7, 2 + 1 x 1) = (2, 7, 3). Entries are packed in
    // threes, so w[3] is already the x of the second: 2 + 1 x 1 = 3.
    EXPECT_FLOAT_EQ(w[2], 3.0f);
    EXPECT_FLOAT_EQ(w[3], 3.0f);
    EXPECT_NEAR(w[5], 2.0f, 1e-5f);
    EXPECT_EQ(TagId(call), ZODMA_CALL);
    EXPECT_EQ(call->addr, uint32_t(uintptr_t(extra)));
    EXPECT_EQ(Runs(&mtl_->stream, &geom_).size(), 1u);
}

} // namespace
