// Display set-up in video memory and the buffer swap: two frame buffers and
// a depth buffer laid out from address 0, two drawing environments and two
// display records between which the frames alternate.
#include <cstring>

#include "platform/api.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zomem.h"
#include "zotrig.h"
#include "ps2api.h"

#include "ps2video_local.h"

// Lays out video memory, builds the register blocks for drawing and display, and hands them to the
// hardware at each swap. ZoVideoInit must run first: it fills ZoVideo, ZoVideoDraw and
// ZoVideoDisp, which are names for fields of the shared ps2video state. ZoVideoSwap then waits for
// the renderer, settles the field, patches the vertical offset into the draw blocks and sends them
// over the GIF channel. ZoVideoFrameTime turns measured scanlines into a time step and may change
// how the next swap waits. The remaining functions read this state or send small packets of their
// own.
ZoVideoState &ZoVideo = ps2video.video;

int ZoScreenWidth() {
    return ZoVideo.width;
}

int ZoScreenHeight() {
    return ZoVideo.height;
}
ZoVideoDrawBlock *&ZoVideoDraw = ps2video.draw;
uint64_t (&ZoVideoDisp)[2][7] = ps2video.disp;

namespace {

constexpr uint32_t kGsPriv = 0x12000000;
constexpr uint32_t kPmode = 0x0000, kSmode2 = 0x0020, kDispfb1 = 0x0070, kDisplay1 = 0x0080,
                   kDispfb2 = 0x0090, kDisplay2 = 0x00A0, kBgcolor = 0x00E0;
// Slots of a display record in ZoVideoDisp. The last two, for circuit 1, stay 0 outside the frame
// modes.
enum { kRecPmode, kRecSmode2, kRecDispfb2, kRecDisplay2, kRecBgcolor, kRecDispfb1, kRecDisplay1 };
constexpr uint32_t kGifModeReg = 0x10003010;

// A+D register addresses of the two contexts, in block order.
constexpr uint64_t kCtx1Regs[8] = {ZOGS_FRAME_1,    ZOGS_ZBUF_1,   ZOGS_XYOFFSET_1, ZOGS_SCISSOR_1,
                                   ZOGS_PRMODECONT, ZOGS_COLCLAMP, ZOGS_DTHE,       ZOGS_TEST_1};
// The first four registers and the last belong to one context; PRMODECONT, COLCLAMP and DTHE exist
// once, so they are simply written twice.
constexpr uint64_t kCtx2Regs[8] = {ZOGS_FRAME_2,    ZOGS_ZBUF_2,   ZOGS_XYOFFSET_2, ZOGS_SCISSOR_2,
                                   ZOGS_PRMODECONT, ZOGS_COLCLAMP, ZOGS_DTHE,       ZOGS_TEST_2};
enum { kFrame, kZbuf, kXyoffset, kScissor };

using PresentPacket = Ps2PresentPacket;

// A 32-bit page covers 64 x 32 pixels, and other non-16-bit formats are counted alike. 640 x 448
// takes 10 * 14 = 140 pages in 32 bits and 5 * 7 * 2 = 70 in 16 bits.
uint32_t PagesOf(int psm, int w, int h) {
    if ((psm & 0xF) == 2) // 16-bit: 64 x 64 pixels a page
        return uint32_t((w / 2 + 63) / 64) * uint32_t((h + 63) / 64) * 2;
    return uint32_t((w + 63) / 64) * uint32_t((h + 31) / 32);
}

// Each pair is a value followed by its register address, the A+D layout. The order of v must match
// the register tables and the kFrame to kScissor slots, since later code patches pairs by slot.
void FillContext(uint64_t *pairs, const hw::gfx::DrawEnv &e, const uint64_t *regs) {
    const uint64_t v[8] = {e.frame,      e.zbuf,     e.xyoffset, e.scissor,
                           e.prmodecont, e.colclamp, e.dthe,     e.test};
    for (int i = 0; i < 8; i++) {
        pairs[2 * i] = v[i];
        pairs[2 * i + 1] = regs[i];
    }
}

// Passes the stored offset through a temporary environment, so only the XYOFFSET pair changes.
// This alters main memory only; the hardware sees it when the block is next sent.
void SetHalf(uint64_t *pairs, int half) {
    hw::gfx::DrawEnv e{};
    e.xyoffset = pairs[2 * kXyoffset];
    hw::gfx::SetHalfOffset(&e, ZoVideo.height, half);
    pairs[2 * kXyoffset] = e.xyoffset;
}

void WriteDisplay(const uint64_t *rec) {
    hw::IoWrite64(kGsPriv + kPmode, rec[kRecPmode]);
    hw::IoWrite64(kGsPriv + kSmode2, rec[kRecSmode2]);
    hw::IoWrite64(kGsPriv + kDispfb2, rec[kRecDispfb2]);
    hw::IoWrite64(kGsPriv + kDisplay2, rec[kRecDisplay2]);
    hw::IoWrite64(kGsPriv + kDispfb1, rec[kRecDispfb1]);
    hw::IoWrite64(kGsPriv + kDisplay1, rec[kRecDisplay1]);
    hw::IoWrite64(kGsPriv + kBgcolor, rec[kRecBgcolor]);
}

// Outside the vertical-blank handler it returns only when the transfer is done, so blocks sent in
// a row keep their order and may be changed afterwards. Inside the handler it does not wait.
void SendBlock(const void *block, int qwc) {
    ZoDmaGifSendNormal(block, qwc);
    if (!ZoVideoInVBlank())
        while (ZoDmaGifBusy())
            hw::kernel::Poll();
}

int Log2Ceil(int v) {
    return ZoLog2Floor(ZoNextPow2(v));
}

} // namespace

void ZoVideoResetDevices() {
    hw::gfx::ResetVectorUnits();
    hw::gfx::ResetPath();
    hw::gfx::ResetDma();
    const uint32_t chcr = 0x10009000;
    // Set after the DMA reset, and with an OR so that the channel's other bits stay. Bit 0x40
    // makes VIF1 transfers pass on the DMA tags too.
    hw::IoWrite32(chcr, hw::IoRead32(chcr) | 0x40);
}

// Writes the 16-byte tag, notes it in ZoGifOpenTag and returns the place for the data. A caller
// that does not yet know its loop count can pass 0 and add it later, as ZoVideoClearVram does.
void *ZoGifTagOpen(void *p, uint32_t nloop, uint32_t eop, uint32_t pre, uint32_t prim, uint32_t flg,
                   uint32_t nreg, uint64_t regs) {
    uint64_t *q = static_cast<uint64_t *>(p);
    q[0] = ZoGifTag(nloop, eop, pre, prim, flg, nreg);
    q[1] = regs;
    ZoGifOpenTag = q;
    return q + 2;
}

void ZoVideoInit(int width, int height, int drawPsm, int depthPsm, int videoMode) {
    ZoVideoState &v = ZoVideo;
    // The swap mode may be chosen before the set-up: it and the governor stay.
    const int hwSwapMode = v.hwSwapMode, governor = v.governor;
    std::memset(&v, 0, sizeof v);
    v.hwSwapMode = hwSwapMode;
    v.governor = governor;
    v.videoMode = videoMode;
    v.drawPsm = v.dispPsm = drawPsm;
    v.depthPsm = depthPsm;
    // The modes below change only what differs from an interlaced 60 Hz field display.
    // linesPerFrame is the limit beyond which ZoVideoSwap calls a frame late.
    int interlace = 1, output = 2, ffmd = 1;
    switch (videoMode) {
    case 0:
        v.linesPerFrame = 480, v.refreshRate = 60, interlace = 0;
        break;
    case 3:
        v.linesPerFrame = 312, v.refreshRate = 50, output = 3;
        break;
    case 4:
        v.linesPerFrame = 625, v.refreshRate = 50, output = 3, ffmd = 0;
        break;
    case 5:
        v.linesPerFrame = 525, v.refreshRate = 60, ffmd = 0;
        break;
    default:
        v.linesPerFrame = 262, v.refreshRate = 60;
        break;
    }
    // The caller passes the height of one field, so 224 becomes 448 here. The displayed buffer is
    // 16-bit in these modes, while drawing keeps drawPsm.
    if (ffmd == 0) {
        v.frameMode = 1;
        v.dispPsm = 2;
        height *= 2;
    }
    // A 16-bit depth request only narrows the depth range; the buffer itself is still laid out as
    // 32-bit, which is why its pages are counted with format 0 below.
    if (depthPsm == 0x32 || depthPsm == 0x3A) {
        v.maxDepth = 0x7FFF;
        v.depthPsm = 0x30;
    } else {
        v.maxDepth = 0x7FFFFF;
    }
    v.width = width, v.height = height;
    v.centreX = v.centreY = 2048;
    v.frameWidth = uint32_t(width + 63) / 64;
    v.buf0Page = 0;
    // Everything is packed from page 0. For 640 x 448 in 32 bits, outside the frame modes, buffer
    // 1 starts at page 140, depth at 280, and the first free block is 420 * 32 = 13440.
    v.buf1Page = PagesOf(v.dispPsm, width, height);
    v.depthPage = v.buf1Page + PagesOf(v.drawPsm, width, height);
    v.firstFreeBlock = (v.depthPage + PagesOf(0, width, height)) * 32;

    hw::gfx::ResetGraphics(interlace, output, ffmd);
    for (int n = 0; n < 2; n++) {
        hw::gfx::DisplaySetup d;
        hw::gfx::DefaultDisplay(v.dispPsm, width, height, 0, 0, &d);
        uint64_t *r = ZoVideoDisp[n];
        r[kRecPmode] = d.pmode;
        r[kRecSmode2] = d.smode2;
        r[kRecDispfb2] = d.dispfb | (n ? v.buf1Page : v.buf0Page);
        r[kRecDisplay2] = d.display;
        r[kRecBgcolor] = d.bgcolor;
        r[kRecDispfb1] = 0;
        r[kRecDisplay1] = 0;
        if (v.frameMode) {
            // Both circuits, each line mixed with the next at equal weight.
            r[kRecPmode] |= 1 | (0x80 << 8);
            // Circuit 1 starts one line further down in the buffer and shows one line less, so
            // both circuits end on the same last line.
            r[kRecDispfb1] = r[kRecDispfb2] + (1ull << 43);
            r[kRecDisplay1] = r[kRecDisplay2] - (1ull << 44);
        }
        // Kept as the base for ZoVideoSetDisplayOffset, so that its offsets do not add up from
        // call to call.
        ps2video.defaultDx[n] = int(r[kRecDisplay2] & 0xFFF);
        ps2video.defaultDy[n] = int((r[kRecDisplay2] >> 12) & 0x7FF);
    }
    ps2video.defaultDx1 = int(ZoVideoDisp[0][kRecDisplay1] & 0xFFF);

    // Permanent memory is never given back, so a second ZoVideoInit reuses the blocks of the
    // first.
    if (!ZoVideoDraw)
        ZoVideoDraw =
            static_cast<ZoVideoDrawBlock *>(ZoDmaAllocPermanent(2 * sizeof(ZoVideoDrawBlock)));
    if (!ps2video.present)
        ps2video.present = static_cast<PresentPacket *>(ZoDmaAllocPermanent(sizeof(PresentPacket)));
    if (!ZoVideoDraw || !ps2video.present) {
        ZO_ERROR("no memory for the drawing environments");
        return;
    }
    for (int n = 0; n < 2; n++) {
        ZoVideoDrawBlock &b = ZoVideoDraw[n];
        // Sixteen pairs, eight for each context, follow the tag. That makes the 17 quadwords
        // ZoVideoSwap sends for a block.
        ZoGifTagOpen(b.giftag, 16, 1, 0, 0, 0, 1, ZOGIF_AD);
        hw::gfx::DrawEnv e;
        hw::gfx::DefaultDrawEnv(drawPsm, width, height, 3, v.depthPsm, &e);
        FillContext(b.ctx1, e, kCtx1Regs);
        FillContext(b.ctx2, e, kCtx2Regs);
        // In the frame modes block 0 is the target of the present packet, which writes the 16-bit
        // picture to be displayed, and block 1 is where the scene is drawn.
        const int psm = (v.frameMode && n == 0) ? v.dispPsm : drawPsm;
        const uint64_t frame = (uint64_t(n ? v.buf1Page : v.buf0Page)) |
                               (uint64_t(v.frameWidth) << 16) | (uint64_t(psm & 0x3F) << 24);
        const uint64_t zbuf = v.depthPage | (uint64_t(v.depthPsm & 0xF) << 24);
        b.ctx1[2 * kFrame] = b.ctx2[2 * kFrame] = frame;
        b.ctx1[2 * kZbuf] = b.ctx2[2 * kZbuf] = zbuf;
    }
    v.drawIndex = 1;
    v.dispIndex = 0;
    v.field = hw::kernel::WaitVsync() == 0 ? 1 : 0;
    v.swapCounter = 0;
    // ZoVideoFrameTime reads timer 0 as the current scanline; timer 1 is the running line count by
    // which swaps are measured.
    ZoTimerInstall(0, 0x9F);
    ZoTimerInstall(1, 0x83);
    ZoVideoInstallHandlers();
    // Size, centre and buffer pages must be settled before this, as the packet is built from them
    // and then kept.
    ps2video.presentRebuild = 1;
    ZoVideoBuildPresent();
    ZoVideoClearVram(0, 0, 0);
    hw::IoWrite32(kGifModeReg, 2);
    ZoFrame.fiftyHz = v.refreshRate == 50 ? 1 : 0;
}

void ZoVideoBuildPresent() {
    if (!ps2video.presentRebuild || !ps2video.present)
        return;
    ps2video.presentRebuild = 0;
    const ZoVideoState &v = ZoVideo;
    uint64_t *q = ps2video.present->q;
    q = static_cast<uint64_t *>(ZoGifTagOpen(q, 18, 1, 0, 0, 0, 1, ZOGIF_AD));
    // The display buffer sampled as 24-bit texels, their alpha from TEXA.
    const uint64_t tex0 = ZoGsTex0(uint32_t(v.buf1Page * 32), uint32_t(v.frameWidth), 1,
                                   uint32_t(Log2Ceil(v.width)), uint32_t(Log2Ceil(v.height)), 1, 0);
    // Positions are in sixteenths of a pixel around the centre at 2048: for width 640, x0 is 1728
    // * 16 = 27648 and x1 is 37880, half a pixel short of the full width.
    const uint64_t x0 = uint64_t(v.centreX - v.width / 2) * 16,
                   y0 = uint64_t(v.centreY - v.height / 2) * 16;
    const uint64_t x1 = x0 + uint64_t(v.width) * 16 - 8, y1 = y0 + uint64_t(v.height) * 16;
    // A single textured sprite copies buffer 1 to the current target. Dithering is switched on at
    // the start, for the step down to 16 bits, and off again at the end so that scene drawing is
    // unaffected. A change in the number of pairs must also reach the loop count 18, the packet
    // size and the 19 quadwords sent.
    const uint64_t pairs[18][2] = {
        {0x6071243571603524ull, ZOGS_DIMX},
        {1, ZOGS_DTHE},
        {0, ZOGS_CLAMP_1},
        {0, ZOGS_PABE},
        {ZoGsTexa(0x80, 0, 0x80), ZOGS_TEXA},
        {tex0, ZOGS_TEX0_1},
        {0xFFFFFFFFFDD80004ull, ZOGS_TEX1_1},
        {0x20000, ZOGS_TEST_1},
        {0x116, ZOGS_PRIM},
        {0x110, ZOGS_PRMODE},
        {0x80808080, ZOGS_RGBAQ},
        {0, ZOGS_UV},
        {x0 | (y0 << 16), ZOGS_XYZ2},
        {0x80808080, ZOGS_RGBAQ},
        {uint64_t(v.width * 16) | (uint64_t(v.height * 16) << 16), ZOGS_UV},
        {x1 | (y1 << 16), ZOGS_XYZ2},
        {0, ZOGS_DIMX},
        {0, ZOGS_DTHE},
    };
    for (const auto &p : pairs) {
        *q++ = p[0];
        *q++ = p[1];
    }
}

// Takes effect at the next swap that waits; ZoVideoFrameTime overwrites it when the governor
// changes state.
void ZoVideoSwapModeHw(int mode) {
    ZoVideo.hwSwapMode = mode;
}

// Returns 0 only for a shown frame that took longer than linesPerFrame with no capture running. A
// call from the vertical-blank handler skips all waiting and the render timing.
int ZoVideoSwap(int show) {
    ZoVideoState &v = ZoVideo;
    const int inVBlank = ZoVideoInVBlank();
    if (!inVBlank) {
        while (ZoDmaVif1Poll())
            if (!ZoVideoInVBlank())
                ZoVideoRunWaitCallback();
        ZoPs2Rndr.timeBarSlotStop(0, 0);
        ZoTime now;
        ZoTimeGet(&now);
        ZoTimeDiff(&ZoVideoRenderDmaDuration, &now, &ZoVideoRenderDmaStart);
        hw::gfx::WaitPathsSent();
    }
    int lines = int(ZoTimerRead(1)) - int(v.lastSwapCount);
    // The timer has 16 bits: from 65500 to 100 the difference is -65400, corrected to 136 lines.
    if (lines < 0)
        lines += 65536;
    // A fixed value below every mode's linesPerFrame, so a swap from the handler never counts as
    // late.
    if (inVBlank)
        lines = 50;
    v.linesBetweenSwaps = lines;
    v.lastSwapCount = ZoTimerRead(1);
    // The parity of this counter selects the draw block and display record, and the screenshot and
    // capture code derives its buffers from it.
    if (show)
        v.swapCounter++;
    else
        ZO_DEBUGMSG("swap not");

    const int capture = ZoAviCapturing();
    // While capturing, the field follows the AVI pair and not the display, and there is no wait
    // for the vertical blank.
    if (capture) {
        v.field = 1 - ZoAviFieldToggle();
    } else if (inVBlank) {
        v.field = 1 - v.field;
    } else {
        int reported = v.field;
        switch (v.hwSwapMode) {
        case 1:
            break;
        case 3:
            // Waits on until field 0 is reported; a negative result also ends the wait.
            do
                reported = hw::kernel::WaitVsync();
            while (reported != 0 && reported >= 0);
            break;
        case 4:
            for (;;) {
                reported = hw::kernel::WaitVsync();
                // Holds each picture for at least two vertical blanks since the last swap in this
                // mode. A negative difference, from a counter that was reset or wrapped, ends the
                // wait as well.
                const int moved = ZoVideoVBlankCount - v.lastMode4Count;
                if (reported < 0 || moved >= 2 || moved < 0)
                    break;
            }
            v.lastMode4Count = ZoVideoVBlankCount;
            break;
        default:
            reported = hw::kernel::WaitVsync();
            break;
        }
        // A negative report carries no field, so the old one stays.
        if (reported >= 0)
            v.field = reported;
        // Bit 12 is the lowest bit of the display's start line. An odd start line exchanges the
        // lines of the two fields, so the field is flipped to match.
        v.field ^= int((ZoVideoDisp[0][kRecDisplay2] >> 12) & 1);
    }

    int result;
    const bool late = lines > v.linesPerFrame;
    // The buffer holds the lines of both fields, so a half-line offset would only blur or shift
    // it.
    if (v.frameMode) {
        for (int n = 0; n < 2; n++) {
            SetHalf(ZoVideoDraw[n].ctx1, 0);
            SetHalf(ZoVideoDraw[n].ctx2, 0);
        }
        v.halfOffsetField = 0;
        result = (capture || !late) ? 1 : 0;
    } else if (late && !capture) {
        for (int n = 0; n < 2; n++) {
            SetHalf(ZoVideoDraw[n].ctx1, 0);
            SetHalf(ZoVideoDraw[n].ctx2, 0);
        }
        result = 0;
    } else {
        // Block p is the one sent below. The field goes into its first context and into the second
        // context of the other block, whose turn comes at the next swap.
        const int p = int(v.swapCounter & 1);
        SetHalf(ZoVideoDraw[p].ctx1, v.field);
        SetHalf(ZoVideoDraw[1 - p].ctx2, v.field);
        v.halfOffsetField = v.field;
        result = 1;
    }
    ZoVideoBuildPresent();
    if (show) {
        if (v.frameMode) {
            WriteDisplay(ZoVideoDisp[0]);
            // The order matters: block 0 aims drawing at the display buffer, the present packet
            // copies buffer 1 into it, and block 1 aims drawing back at buffer 1 for the next
            // scene.
            SendBlock(&ZoVideoDraw[0], 17);
            SendBlock(ps2video.present, 19);
            SendBlock(&ZoVideoDraw[1], 17);
            v.drawIndex = 1;
            v.dispIndex = 0;
        } else {
            const int p = int(v.swapCounter & 1);
            WriteDisplay(ZoVideoDisp[p]);
            SendBlock(&ZoVideoDraw[p], 17);
            v.drawIndex = p;
            v.dispIndex = 1 - p;
        }
    } else {
        result = 1;
    }
    // Read again so that the waits and transfers above do not count towards the next frame's
    // lines.
    v.lastSwapCount = ZoTimerRead(1);
    if (!inVBlank)
        hw::gfx::WaitPathsSent();
    return result;
}

float ZoVideoFrameTime(int minLines, int switchLine, int fiftyHz) {
    ZoVideoState &v = ZoVideo;
    float lines = ZoPs2Rndr.timeBarSlotLines(0, 0);
    const float other = ZoPs2Rndr.timeBarSlotLines(0, 1);
    if (other > lines)
        lines = other;
    const float F = fiftyHz ? 312.0f : 262.0f, S = fiftyHz ? 623.0f : 523.0f;
    const float fieldTime = fiftyHz ? 0.02f : 1.0f / 60.0f;
    const float doubleTime = fiftyHz ? 0.04f : 1.0f / 30.0f;
    if (v.governor) {
        if (lines < F)
            return fieldTime;
        v.hwSwapMode = 1;
        v.governor = 0;
        if (lines < S)
            return lines * (fiftyHz ? 0.0000641026f : 0.0000636132f);
        return doubleTime;
    }
    // Pads a short frame to minLines by spinning; the mask keeps the difference right when the
    // 16-bit timer wraps.
    if (lines < float(minLines)) {
        const uint32_t start = ZoTimerRead(1);
        while (lines + float((ZoTimerRead(1) - start) & 0xFFFF) < float(minLines))
            hw::kernel::Poll();
        lines = float(minLines);
    }
    const uint32_t scanline = ZoTimerRead(0);
    // The governor returns only for a frame shorter than a field that is also past switchLine. As
    // padding has raised lines to minLines, a minLines of a whole field or more keeps it off.
    if (lines<F &&int(scanline)> switchLine) {
        v.hwSwapMode = 2;
        v.governor = 1;
        return fieldTime;
    }
    if (lines < S)
        return lines * (fiftyHz ? 0.0000643087f : 0.0000636132f);
    return doubleTime;
}

void ZoVideoSetDisplayOffset(int x, int y) {
    auto moved = [](uint64_t reg, int dx, int dy) {
        // Replaces the low 23 bits, 12 for x and 11 for y, and leaves magnification and size
        // alone. The change shows when ZoVideoSwap next writes a display record.
        return (reg & ~0x7FFFFFull) | (uint64_t(dx & 0xFFF)) | (uint64_t(dy & 0x7FF) << 12);
    };
    ZoVideoDisp[0][kRecDisplay2] =
        moved(ZoVideoDisp[0][kRecDisplay2], ps2video.defaultDx[0] + x, ps2video.defaultDy[0] + y);
    // Zero means that circuit 1 is unused. Otherwise it moves with circuit 2, whose default y it
    // shares.
    if (ZoVideoDisp[0][kRecDisplay1])
        ZoVideoDisp[0][kRecDisplay1] =
            moved(ZoVideoDisp[0][kRecDisplay1], ps2video.defaultDx1 + x, ps2video.defaultDy[0] + y);
    ZoVideoDisp[1][kRecDisplay2] =
        moved(ZoVideoDisp[1][kRecDisplay2], ps2video.defaultDx[1] + x, ps2video.defaultDy[1] + y);
}

void ZoVideoClearVram(int r, int g, int b) {
    // The packet's buffer is kept: a checked build may place locals where
    // DMA cannot read them.
    if (!ps2video.clearPacket)
        ps2video.clearPacket = static_cast<uint64_t *>(ZoDmaAllocPermanent(16 * 12));
    uint64_t *q = ps2video.clearPacket;
    if (!q)
        return;
    uint64_t *p = static_cast<uint64_t *>(ZoDmaTagOpenCnt(q));
    uint64_t *tag = p;
    p = static_cast<uint64_t *>(ZoGifTagOpen(p, 0, 1, 0, 0, 0, 1, ZOGIF_AD));
    // Treats video memory as one 32-bit buffer 1024 pixels wide and covers it with a sprite from
    // 0,0 to 1024,1024: 1024 * 1024 * 4 bytes is the full 4 MB. The ten pairs, the GIF tag and the
    // DMA tag fill the 12 quadwords allocated above, so another pair needs more room.
    const uint64_t pairs[][2] = {
        {1, 0x1A},
        {0x100000, 0x4C},
        {0xFFFFFFFF00000000ull, 0x4E},
        {0, 0x18},
        {0x400000004000000ull, 0x40},
        {0x30000, 0x47},
        {6, 0x00},
        {uint64_t(r & 0xFF) | (uint64_t(g & 0xFF) << 8) | (uint64_t(b & 0xFF) << 16) |
             0x3F80000000000000ull,
         0x01},
        {0, 0x05},
        {0x40004000, 0x05},
    };
    for (const auto &pr : pairs) {
        *p++ = pr[0];
        *p++ = pr[1];
    }
    tag[0] |= uint64_t((p - tag - 2) / 2); // the GIF tag's loop count
    ZoDmaTagClose(p);
    // The data goes as one normal transfer: a lone tag would let a chain run on.
    ZoDmaGifSendNormal(tag, int(q[0] & 0xFFFF));
    while (ZoDmaGifBusy())
        hw::kernel::Poll();
}

// Copies the FRAME value with its register address, ready for an A+D packet, and returns the
// position after it so that such calls can be chained.
void *ZoVideoCopyDrawFrame(void *p) {
    std::memcpy(p, &ZoVideoDraw[ZoVideo.drawIndex].ctx1[0], 16);
    return static_cast<uint8_t *>(p) + 16;
}
void *ZoVideoCopyDispFrame(void *p) {
    std::memcpy(p, &ZoVideoDraw[ZoVideo.dispIndex].ctx1[0], 16);
    return static_cast<uint8_t *>(p) + 16;
}
void *ZoVideoCopyDrawZbuf(void *p) {
    std::memcpy(p, &ZoVideoDraw[ZoVideo.drawIndex].ctx1[2], 16);
    return static_cast<uint8_t *>(p) + 16;
}
void ZoVideoGetDrawFrameReg(uint64_t *v) {
    *v = ZoVideoDraw[ZoVideo.drawIndex].ctx1[0];
}
void ZoVideoGetDispFrameReg(uint64_t *v) {
    *v = ZoVideoDraw[ZoVideo.dispIndex].ctx1[0];
}
void ZoVideoGetDrawZbufReg(uint64_t *v) {
    *v = ZoVideoDraw[ZoVideo.drawIndex].ctx1[2];
}
void ZoVideoGetDrawZbufRegB(uint64_t *v) {
    ZoVideoGetDrawZbufReg(v);
}

void ZoVideoGetFreeVram(uint32_t *firstBlock, uint32_t *freeBytes) {
    // Either pointer may be null. Blocks are 256 bytes, so a first free block of 13440 leaves
    // 4194304 - 3440640 = 753664 bytes.
    if (firstBlock)
        *firstBlock = ZoVideo.firstFreeBlock;
    if (freeBytes)
        *freeBytes = 0x400000 - ZoVideo.firstFreeBlock * 256;
}

uint32_t ZoVideoGetFreeVramPage() {
    return (ZoVideo.firstFreeBlock + 31) / 32;
}

int ZoVideoGetDepthPage() {
    return int(ZoVideo.depthPage);
}

void ZoVideoFillViewport(void *record) {
    std::memset(record, 0, 64);
    int32_t *w = static_cast<int32_t *>(record);
    const ZoVideoState &v = ZoVideo;
    // Positions and sizes are in sixteenths of a pixel: 640 x 448 gives 27648, 29184, 10240 and
    // 7168.
    w[0] = (v.centreX - v.width / 2) * 16;
    w[1] = (v.centreY - v.height / 2) * 16;
    w[2] = v.width * 16;
    w[3] = v.height * 16;
    const float depth = float(v.maxDepth);
    // The depth goes in as the bits of a float, although the record is filled as integers.
    std::memcpy(&w[4], &depth, 4);
    w[5] = 0;
}

// Loads the dither matrix only; whether it is applied depends on DTHE, which is not touched here.
void ZoVideoSetDither() {
    void *block = ZO_MALLOC(240 + 64);
    if (!block) {
        ZoConsolePrintf("ERROR: Not enough memory! line:(%d), file:(%s)\n", __LINE__, __FILE__);
        hw::Breakpoint();
        return;
    }
    uint64_t *q = ZoAlignUp(static_cast<uint64_t *>(block), 64);
    uint64_t *p = static_cast<uint64_t *>(ZoGifTagOpen(q, 1, 1, 0, 0, 0, 1, ZOGIF_AD));
    p[0] = 0x6071243571603524ull;
    p[1] = ZOGS_DIMX;
    ZoDmaGifSendNormal(q, 2);
    // The DMA reads straight from the block, so it must finish before the memory is freed.
    while (ZoDmaGifBusy())
        hw::kernel::Poll();
    ZO_FREE(block);
}
