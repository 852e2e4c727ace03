// The same plain 3D batch as the hand-built chain, written by the renderer's
// own stream writers and flushed into the frame chain: the registered
// programs must draw the same picture from what the streams send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "golden.h"
#include "vu1_picture.h"
#include "platform/api.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "zomath.h"
#include "zomem.h"
#include "zorndr.h"
#include "zorndr_vu1.h"

namespace {

constexpr uint32_t kFbp = zotest::kVu1PictureFbp;
constexpr int kW = zotest::kVu1PictureW, kH = zotest::kVu1PictureH, kBlock = 128 * 1024;

// Copies sizeof m bytes, so VuMtx must be no larger than the sixteen floats.
VuMtx Mtx(const float (&f)[16]) {
    VuMtx m;
    std::memcpy(&m, f, sizeof m);
    return m;
}

// The set-up stream's part: depth test always, no depth writes, and a clear.
void SetupPacket(ZoRndrStream *s, uint32_t off) {
    // Pairs of GS register number and value, sent in this order. PRIM and the colour must come
    // before the two XYZ2 writes, because the second of those draws the clearing sprite.
    const uint64_t ad[][2] = {
        {0x4E, 0x180 | 1ull << 32},
        {0x47, 0x30000},
        {0x1A, 1},
        {0x00, 6},
        {0x01, 0x80302010},
        {0x05, off | uint64_t(off) << 16},
        {0x05, (off + kW * 16) | uint64_t(off + kH * 16) << 16},
    };
    const uint32_t n = sizeof ad / sizeof ad[0];
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    // Read only after the attribute update, which may write packets of its own at the tail.
    uint32_t *p = s->tail;
    // The GIF tag and the 7 register writes make 8 quadwords, and DIRECT below needs the same
    // count.
    p[0] = 0x10000000u | (n + 1);
    p[1] = 0;
    p[2] = 0x13000000;           // FLUSHA
    p[3] = 0x50000000 | (n + 1); // DIRECT
    const uint64_t tag = n | 1ull << 15 | 1ull << 60;
    const uint32_t head[4] = {uint32_t(tag), uint32_t(tag >> 32), 0xE, 0};
    std::memcpy(p + 4, head, 16);
    for (uint32_t i = 0; i < n; i++) {
        // In a packed A+D quadword the value fills the low 64 bits and the register number the
        // third word.
        const uint32_t q[4] = {uint32_t(ad[i][1]), uint32_t(ad[i][1] >> 32), uint32_t(ad[i][0]), 0};
        std::memcpy(p + 8 + 4 * i, q, 16);
    }
    // Past the DMA tag, the GIF tag and n writes: 9 quadwords for n = 7.
    s->tail = p + 4 * (n + 2);
    ZoRndrStreamClose(s);
}

void Send(const void *chain) {
    // Both waits are needed. The DMA must be done with the chain before its memory is reused, and
    // the paths must drain before the picture is read.
    ZoDmaVif1SendChainNoIrq(chain, 0);
    while (ZoDmaVif1Busy())
        hw::kernel::Poll();
    hw::gfx::WaitPaths();
}

TEST(ZoRndrVu1Streams, ClippedStripThroughTheStreamsDrawsThePlainBatchPicture) {
    // Alignment takes up to 15 bytes and the start chain 48. With the kBlock - 64 bytes for the
    // streams that stays within the block.
    void *block = ZO_MALLOC(kBlock + 64);
    ASSERT_NE(block, nullptr);
    // What start-up leaves: the double buffers and the lower program resident.
    auto *start = reinterpret_cast<uint32_t *>((uintptr_t(block) + 15) & ~uintptr_t(15));
    // BASE 0x100 and OFFSET 0x180 put the two batch buffers at quadwords 256 and 640. The CALL
    // returns to the quadword behind it, which is the END tag.
    const uint32_t pre[12] = {0x10000000, 0,
                              0x03000100, 0x02000180, // CNT: BASE, OFFSET
                              0x50000000, uint32_t(uintptr_t(ZoRndrProgramBlock(3))),
                              0,          0,
                              0x70000000, 0,
                              0,          0}; // CALL block 3, END
    std::memcpy(start, pre, sizeof pre);
    Send(start);
    uint8_t *top = reinterpret_cast<uint8_t *>(start + 12);
    ZoRndrBuildStatePackets();
    ZoRndrStreamInit(kBlock - 64, &top);
    ZoRndrVu1Register();

    // Centres the picture on 2048 in 1/16 pixels. A width of 64 would give 2016 * 16 = 32256.
    const uint32_t off = (2048 - kW / 2) * 16;
    ZoRndrSetFrameReg(kFbp | 1u << 16);
    ZoRndrSetScissor(0, 0, kW - 1, kH - 1);
    ZoRndrSetScissorOffset(off, off);
    SetupPacket(ZoRndrSetupStream, off);
    const float zn = 0.5f, zf = 100.0f, g = 2.0f / 3.0f;
    const VuMtx view = Mtx({512, 0, 0, 0, 0, -512, 0, 0, 32768, 32768, 0, 1, 0, 0, 1e6f, 0});
    // Depth z becomes z' with w = z. At 0.5, z' is (50.25 - 100) / 99.5 = -0.5, so -w, and at 100
    // it is 100, so +w.
    const VuMtx clip = Mtx({g, 0, 0, 0, 0, g, 0, 0, 0, 0, (zf + zn) / (zf - zn), 1, 0, 0,
                            -2 * zf * zn / (zf - zn), 0});
    alignas(16) const VuMtx model = Mtx({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1});
    ZoRndrSetViewMatrices(&view, &clip, &clip);
    ZoRndrSetViewHeading(0);
    // The last pair lies far outside the view: x is (40 + 0.25) * 2/3 = 26.8 against a w of 3, so
    // their triangles must be clipped.
    const ZoPrimVtx v[] = {
        {-1.5f, -1.5f, 2, 1, 0, 0, 0x80FFFFFF, 0, 0}, {-1.5f, 1.5f, 2, 1, 0, 0, 0x80FFFFFF, 0, 0},
        {-0.5f, -1.5f, 2, 1, 0, 0, 0x800000FF, 0, 0}, {-0.5f, 1.5f, 2, 1, 0, 0, 0x8000FF00, 0, 0},
        {40.0f, -1.5f, 3, 1, 0, 0, 0x80FF0000, 0, 0}, {40.0f, 1.5f, 3, 1, 0, 0, 0x80FF0000, 0, 0},
    };
    ZoRndrClipTriStrip3D(v, 6, &model, ZoRndrMainStream);
    ZoRndrStreamFlush();
    // Read after the flush, which moves what the streams hold into the frame chain.
    const uint32_t *chain = ZoRndrFrameChain.head;
    ASSERT_NE(chain, nullptr);
    Send(chain);

    EXPECT_GOLDEN("plain_batch.bmp", zotest::Vu1PictureBitmap());
    zotest::Vu1PictureClear();
    ZoRndrVu1Unregister();
    // The chain, the current stream and the packet cursor may still point into the block about to
    // be freed, so they are cleared for later tests.
    ZoRndrFrameChain = {};
    ZoRndrCurrentStream = nullptr;
    ZO_FREE(block);
    ZoRndrPacketCursor = nullptr;
    hw::gfx::ResetPath();
}

} // namespace
