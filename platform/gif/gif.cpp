// Each path is a small state machine over quadwords: a tag, then NLOOP
// loops of NREG registers (PACKED: one quadword each; REGLIST: one 64-bit
// word each, the last quadword's upper half padding when the count is odd),
// or NLOOP quadwords of IMAGE data handed to the sink in runs. Packets are
// atomic in this model (a transfer runs to its end at once), so paths
// interleave only where a DMA transfer stops inside a packet.
#include "platform/gif/gif.h"

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/regs.h"
#include "platform/gs/gs.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"gif"};
constexpr uint32_t kKickLimit = 1024; // quadwords of one XGKICK packet before we give up

// The registers; CTRL is write-only (reads 0), the rest but MODE read-only.
constexpr RegisterInfo kRegs[] = {
    {kGifCtrl, "CTRL", kGifCtrlRst.Mask() | kGifCtrlPse.Mask()},
    {kGifMode, "MODE", kGifModeM3r.Mask() | kGifModeImt.Mask()},
    {kGifStat, "STAT", 0},
    {kGifTag0, "TAG0", 0},
    {kGifTag0 + 0x10, "TAG1", 0},
    {kGifTag0 + 0x20, "TAG2", 0},
    {kGifTag0 + 0x30, "TAG3", 0},
    {kGifCnt, "CNT", 0},
    {kGifP3Cnt, "P3CNT", 0},
    {kGifP3Tag, "P3TAG", 0},
};
} // namespace

void Gif::Init() {
    Reset();
}

void Gif::Reset() {
    for (PathState &s : paths_)
        s = PathState();
    ctrl_ = mode_ = 0;
    std::memset(tag_, 0, sizeof tag_);
    lastPath_ = 0;
    vifMask3_ = false;
}

void Gif::SetSink(GsSink *sink) {
    sink_ = sink;
    gs_ = dynamic_cast<Gs *>(sink);
}

inline void Gif::Write(uint32_t reg, uint64_t value) {
    if (sink_)
        sink_->WriteRegister(reg, value);
    else
        ReportNoSink();
}

void Gif::ReportNoSink() {
    if (!sinkReported_) {
        sinkReported_ = true;
        Log(kLog, LogKind::kNotModelled, "no graphics synthesiser attached; output dropped");
    }
}

void Gif::Image(const uint32_t *q, uint32_t n) {
    uint64_t buf[256];
    while (n) {
        uint32_t k = n < 128 ? n : 128;
        std::memcpy(buf, q, k * 16);
        if (sink_)
            sink_->WriteImage(buf, k * 2);
        else
            ReportNoSink();
        q += 4 * k;
        n -= k;
    }
}

void Gif::ReadTag(PathState &s, const uint32_t *q) {
    // The fields from the tag's two low words (a 64-bit value's shifts are
    // several instructions each on a 32-bit machine).
    const uint32_t lo = q[0], hi = q[1];
    std::memcpy(tag_, q, sizeof tag_);
    static_assert(kTagNloop.start == 0 && kTagEop.start == 15 && kTagPre.start == 46 &&
                  kTagPrim.start == 47 && kTagFlg.start == 58 && kTagNreg.start == 60);
    s.nloop = lo & 0x7FFF;
    s.eop = (lo >> 15 & 1) != 0;
    s.flg = static_cast<GifFlag>(hi >> 26 & 3);
    const uint32_t nreg = hi >> 28;
    s.nreg = nreg ? nreg : 16;
    // The descriptors the loops use (those past NREG are never read).
    for (uint32_t i = 0; i < s.nreg; i++)
        s.desc[i] = static_cast<uint8_t>((i < 8 ? q[2] >> (4 * i) : q[3] >> (4 * (i - 8))) & 0xF);
    s.reg = 0;
    s.q = 0x3F800000; // the GS Q starts at 1.0 with every tag
    if (s.flg == kGifDisabled) {
        Log(kLog, LogKind::kMisuse, "tag with FLG 3 (disabled); treated as IMAGE");
        s.flg = kGifImage;
    }
    // A tag with NLOOP 0 only ends or continues the packet; PRE counts in PACKED only.
    if (s.nloop && s.flg == kGifPacked && (hi >> 14 & 1)) {
        const uint32_t prim = hi >> 15 & 0x7FF;
        if (gs_)
            gs_->WriteWords(gsreg::kPrim, prim, 0);
        else
            Write(gsreg::kPrim, prim);
    }
    s.open = s.nloop != 0 || !s.eop;
}

template <bool kDirect>
__attribute__((always_inline)) inline void Gif::Put(uint32_t reg, uint32_t lo, uint32_t hi) {
    if (kDirect)
        gs_->WriteWords(reg, lo, hi);
    else
        Write(reg, lo | static_cast<uint64_t>(hi) << 32);
}

template <bool kDirect>
__attribute__((always_inline)) inline void Gif::Packed(PathState &s, uint32_t desc,
                                                       const uint32_t *q) {
    // The descriptors below 0x0E are register addresses; these few take their
    // value from the quadword's packed form. Straight into the synthesiser,
    // the vertex registers take their own entries (no test of the address).
    switch (desc) {
    case gsreg::kPrim:
        Put<kDirect>(gsreg::kPrim, q[0] & 0x7FF, 0);
        break;
    case gsreg::kRgbaq: { // with the Q of the last ST
        const uint32_t rgba =
            (q[0] & 0xFF) | (q[1] & 0xFF) << 8 | (q[2] & 0xFF) << 16 | (q[3] & 0xFF) << 24;
        if (kDirect)
            gs_->WriteRgbaq(rgba, s.q);
        else
            Put<kDirect>(gsreg::kRgbaq, rgba, s.q);
        break;
    }
    case gsreg::kSt: // Q is kept for the next RGBAQ
        s.q = q[2];
        if (kDirect)
            gs_->WriteSt(q[0], q[1]);
        else
            Put<kDirect>(gsreg::kSt, q[0], q[1]);
        break;
    case gsreg::kUv: {
        const uint32_t uv = (q[0] & 0x3FFF) | (q[1] & 0x3FFF) << 16;
        if (kDirect)
            gs_->WriteUv(uv, 0);
        else
            Put<kDirect>(gsreg::kUv, uv, 0);
        break;
    }
    case gsreg::kXyzf2: { // XYZF3 with ADC
        const uint32_t xy = (q[0] & 0xFFFF) | (q[1] & 0xFFFF) << 16;
        const uint32_t zf = ((q[2] >> 4) & 0xFFFFFF) | ((q[3] >> 4) & 0xFF) << 24;
        const bool draw = !kPackedAdc.Get(q[3]);
        if (kDirect)
            gs_->WriteXyzf(draw, xy, zf);
        else
            Put<kDirect>(draw ? gsreg::kXyzf2 : gsreg::kXyzf3, xy, zf);
        break;
    }
    case gsreg::kXyz2: { // XYZ3 with ADC
        const uint32_t xy = (q[0] & 0xFFFF) | (q[1] & 0xFFFF) << 16;
        const bool draw = !kPackedAdc.Get(q[3]);
        if (kDirect)
            gs_->WriteXyz(draw, xy, q[2]);
        else
            Put<kDirect>(draw ? gsreg::kXyz2 : gsreg::kXyz3, xy, q[2]);
        break;
    }
    case gsreg::kFog: {
        const uint32_t f = ((q[3] >> 4) & 0xFF) << 24;
        if (kDirect)
            gs_->WriteFog(0, f);
        else
            Put<kDirect>(gsreg::kFog, 0, f);
        break;
    }
    case kDescAd:
        Put<kDirect>(q[2] & 0xFF, q[0], q[1]);
        break;
    case kDescNop:
        break;
    default: // TEX0, CLAMP, XYZF3, XYZ3...: the low half as it is
        Put<kDirect>(desc, q[0], q[1]);
        break;
    }
}

uint32_t Gif::Run(Path p, const uint32_t *q, uint32_t n, bool toPacketEnd) {
    return gs_ ? RunOn<true>(p, q, n, toPacketEnd) : RunOn<false>(p, q, n, toPacketEnd);
}

template <bool kDirect>
uint32_t Gif::RunOn(Path p, const uint32_t *q, uint32_t n, bool toPacketEnd) {
    PathState &s = paths_[p];
    uint32_t done = 0;
    // A run's sprites go to the back end together (a screen pass's strips
    // come in one packet, a register list of sprites).
    if (kDirect)
        gs_->HoldSprites(true);
    while (done < n) {
        if (s.nloop == 0) {
            if (p == kPath3 && !s.open && Path3Masked())
                break;
            ReadTag(s, q);
            lastPath_ = p;
            q += 4;
            done++;
            if (toPacketEnd && !s.open)
                break;
            continue;
        }
        switch (s.flg) {
        case kGifPacked: { // the tag's loops in one run; Packed touches only Q
            uint8_t desc[16];
            std::memcpy(desc, s.desc, sizeof desc);
            const uint32_t nreg = s.nreg;
            uint32_t reg = s.reg, nloop = s.nloop;
            // The renderer's vertices (ST or UV, then RGBAQ, XYZ2 a loop)
            // whole loops at a time, without the descriptor's switch.
            if (kDirect && reg == 0 && nreg == 3 && desc[1] == gsreg::kRgbaq &&
                desc[2] == gsreg::kXyz2 && (desc[0] == gsreg::kSt || desc[0] == gsreg::kUv)) {
                const uint32_t loops = std::min(nloop, (n - done) / 3);
                gs_->WriteVertexLoops(q, loops, desc[0] == gsreg::kSt, s.q);
                nloop -= loops;
                q += 12 * loops;
                done += 3 * loops;
                if (!nloop || done == n) {
                    s.nloop = nloop;
                    break;
                }
            }
            do {
                Packed<kDirect>(s, desc[reg], q);
                if (++reg == nreg) {
                    reg = 0;
                    nloop--;
                }
                q += 4;
                done++;
            } while (done < n && nloop);
            s.reg = reg;
            s.nloop = nloop;
            break;
        }
        case kGifReglist:
            for (int half = 0; half < 2 && s.nloop; half++) {
                const uint32_t desc = s.Desc();
                if (desc < kDescAd)
                    Put<kDirect>(desc, q[2 * half], q[2 * half + 1]);
                s.NextReg();
            }
            q += 4;
            done++;
            break;
        default: { // IMAGE: hand over the whole run at once
            uint32_t k = n - done < s.nloop ? n - done : s.nloop;
            Image(q, k);
            s.nloop -= k;
            q += 4 * k;
            done += k;
            break;
        }
        }
        if (s.nloop == 0 && s.eop) {
            s.open = false;
            if (toPacketEnd)
                break;
        }
    }
    if (kDirect)
        gs_->HoldSprites(false);
    return done;
}

void Gif::Kick(const uint8_t *vuMem, uint32_t memQwords, uint32_t qwAddr) {
    PathState &s = paths_[kPath1];
    // A fresh path state field by field: its descriptors are read only
    // after the packet's first tag has set them.
    s.nloop = s.nreg = s.reg = 0;
    s.flg = kGifPacked;
    s.q = 0x3F800000;
    s.eop = false;
    s.open = true;
    // The packet is read in place, in runs up to the end of data memory
    // where the address wraps.
    const uint32_t *mem = reinterpret_cast<const uint32_t *>(vuMem);
    uint32_t left = kKickLimit, at = qwAddr < memQwords ? qwAddr : qwAddr % memQwords;
    // Most packets the programs kick are one PACKED tag with EOP of vertex
    // loops (ST or UV, RGBAQ, XYZ2) that ends before the wrap: straight to
    // the synthesiser's loops, as the general run would take them.
    if (gs_) {
        const uint32_t *q = mem + 4 * at;
        const uint32_t nloop = q[0] & 0x7FFF, regs = q[2] & 0xFFF;
        const bool vertexLoops = (q[0] & 0x8000) && (q[1] >> 26) == (3u << 2 | kGifPacked) &&
                                 (regs == 0x512 || regs == 0x513); // NREG 3
        if (vertexLoops && nloop && 1 + 3 * nloop <= memQwords - at && 1 + 3 * nloop <= left) {
            ReadTag(s, q);
            lastPath_ = kPath1;
            gs_->WriteVertexLoops(q + 4, nloop, regs == 0x512, s.q);
            s.nloop = 0;
            s.open = false;
            return;
        }
    }
    while (left) {
        const uint32_t run = memQwords - at < left ? memQwords - at : left;
        const uint32_t done = Run(kPath1, mem + 4 * at, run, true);
        if (!s.open)
            return;
        left -= done;
        at += done;
        if (at >= memQwords)
            at %= memQwords;
    }
    Log(kLog, LogKind::kMisuse, "XGKICK packet at 0x%03x has no end within %u quadwords", qwAddr,
        kKickLimit);
    s = PathState();
}

void Gif::Path2(const uint32_t *qwords, uint32_t n) {
    Run(kPath2, qwords, n);
}

uint32_t Gif::Path3(const uint32_t *qwords, uint32_t n) {
    return Run(kPath3, qwords, n);
}

void Gif::SetVifPath3Mask(bool masked) {
    bool was = Path3Masked();
    vifMask3_ = masked;
    if (was && !Path3Masked() && onPath3Resume)
        onPath3Resume();
}

void Gif::SetMode(uint32_t value) {
    bool was = Path3Masked();
    mode_ = value & (kGifModeM3r.Mask() | kGifModeImt.Mask());
    if (was && !Path3Masked() && onPath3Resume)
        onPath3Resume();
}

uint32_t Gif::IoRead32(uint32_t addr) {
    uint32_t off = addr - kGifRegBase;
    if (!ReadableRegister(kLog, FindRegister(kRegs, off), addr, "GIF"))
        return 0;
    switch (off) {
    case kGifCtrl:
        return 0; // write-only
    case kGifMode:
        return mode_;
    case kGifStat: {
        uint32_t st = 0;
        st = kGifStatM3r.Set(st, kGifModeM3r.Get(mode_));
        st = kGifStatM3p.Set(st, vifMask3_);
        st = kGifStatImt.Set(st, kGifModeImt.Get(mode_));
        st = kGifStatPse.Set(st, kGifCtrlPse.Get(ctrl_));
        for (uint32_t p = 0; p < 3; p++) {
            if (paths_[p].open) {
                st = kGifStatOph.Set(st, 1);
                st = kGifStatApath.Set(st, p + 1);
            }
        }
        return st;
    }
    case kGifTag0:
    case kGifTag0 + 0x10:
    case kGifTag0 + 0x20:
    case kGifTag0 + 0x30:
        return tag_[(off - kGifTag0) / 0x10];
    case kGifCnt: {
        const PathState &s = paths_[lastPath_];
        return s.nloop | s.reg << 16;
    }
    case kGifP3Cnt:
        return paths_[kPath3].nloop;
    default: // P3TAG
        return tag_[0] & 0xFFFF;
    }
}

void Gif::IoWrite32(uint32_t addr, uint32_t value) {
    if (addr - kGifFifoBase < kGifFifoSize) {
        Log(kLog, LogKind::kMisuse, "32-bit write to the GIF FIFO at 0x%08x", addr);
        return;
    }
    uint32_t off = addr - kGifRegBase;
    const RegisterInfo *r = WritableRegister(kLog, FindRegister(kRegs, off), addr, "GIF", "GIF ");
    if (!r)
        return;
    value &= static_cast<uint32_t>(r->writeMask);
    if (off == kGifCtrl) {
        if (kGifCtrlRst.Get(value)) {
            Reset();
            return;
        }
        ctrl_ = value & kGifCtrlPse.Mask();
        if (ctrl_)
            Log(kLog, LogKind::kNotModelled, "temporary stop (PSE) of the GIF");
    } else { // MODE
        SetMode(value);
    }
}

void Gif::IoWrite128(uint32_t addr, const uint32_t value[4]) {
    if (addr - kGifFifoBase < kGifFifoSize) {
        if (Path3(value, 1) == 0)
            Log(kLog, LogKind::kNotModelled, "GIF FIFO write while path 3 is masked; dropped");
        return;
    }
    IoDevice::IoWrite128(addr, value);
}

} // namespace hw
