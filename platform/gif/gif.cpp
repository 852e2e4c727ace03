// Each path is a small state machine over quadwords: a tag, then NLOOP
// loops of NREG registers (PACKED: one quadword each; REGLIST: one 64-bit
// word each, the last quadword's upper half padding when the count is odd),
// or NLOOP quadwords of IMAGE data handed to the sink in runs. Packets are
// atomic in this model (a transfer runs to its end at once), so paths
// interleave only where a DMA transfer stops inside a packet.
#include "platform/gif/gif.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/core/regs.h"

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

uint64_t Lo64(const uint32_t *q) {
    return q[0] | static_cast<uint64_t>(q[1]) << 32;
}
uint64_t Hi64(const uint32_t *q) {
    return q[2] | static_cast<uint64_t>(q[3]) << 32;
}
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
    uint64_t lo = Lo64(q);
    std::memcpy(tag_, q, sizeof tag_);
    s.nloop = kTagNloop.Get(lo);
    s.eop = kTagEop.Get(lo) != 0;
    s.flg = kTagFlg.As<GifFlag>(lo);
    uint32_t nreg = kTagNreg.Get(lo);
    s.nreg = nreg ? nreg : 16;
    s.regs = Hi64(q);
    s.reg = 0;
    s.q = 0x3F800000; // the GS Q starts at 1.0 with every tag
    if (s.flg == kGifDisabled) {
        Log(kLog, LogKind::kMisuse, "tag with FLG 3 (disabled); treated as IMAGE");
        s.flg = kGifImage;
    }
    // A tag with NLOOP 0 only ends or continues the packet; PRE counts in PACKED only.
    if (s.nloop && s.flg == kGifPacked && kTagPre.Get(lo))
        Write(gsreg::kPrim, kTagPrim.Get(lo));
    s.open = s.nloop != 0 || !s.eop;
}

__attribute__((always_inline)) inline void Gif::Packed(PathState &s, uint32_t desc,
                                                       const uint32_t *q) {
    // The descriptors below 0x0E are register addresses; these few take their
    // value from the quadword's packed form.
    switch (desc) {
    case gsreg::kPrim:
        Write(gsreg::kPrim, q[0] & 0x7FF);
        break;
    case gsreg::kRgbaq: { // with the Q of the last ST
        uint64_t rgba =
            (q[0] & 0xFF) | (q[1] & 0xFF) << 8 | (q[2] & 0xFF) << 16 | (q[3] & 0xFF) << 24;
        Write(gsreg::kRgbaq, rgba | static_cast<uint64_t>(s.q) << 32);
        break;
    }
    case gsreg::kSt: // Q is kept for the next RGBAQ
        s.q = q[2];
        Write(gsreg::kSt, Lo64(q));
        break;
    case gsreg::kUv:
        Write(gsreg::kUv, (q[0] & 0x3FFF) | (q[1] & 0x3FFF) << 16);
        break;
    case gsreg::kXyzf2: { // XYZF3 with ADC
        uint64_t v = (q[0] & 0xFFFF) | (q[1] & 0xFFFF) << 16 |
                     static_cast<uint64_t>((q[2] >> 4) & 0xFFFFFF) << 32 |
                     static_cast<uint64_t>((q[3] >> 4) & 0xFF) << 56;
        Write(kPackedAdc.Get(q[3]) ? gsreg::kXyzf3 : gsreg::kXyzf2, v);
        break;
    }
    case gsreg::kXyz2: { // XYZ3 with ADC
        uint64_t v = (q[0] & 0xFFFF) | (q[1] & 0xFFFF) << 16 | static_cast<uint64_t>(q[2]) << 32;
        Write(kPackedAdc.Get(q[3]) ? gsreg::kXyz3 : gsreg::kXyz2, v);
        break;
    }
    case gsreg::kFog:
        Write(gsreg::kFog, static_cast<uint64_t>((q[3] >> 4) & 0xFF) << 56);
        break;
    case kDescAd:
        Write(q[2] & 0xFF, Lo64(q));
        break;
    case kDescNop:
        break;
    default: // TEX0, CLAMP, XYZF3, XYZ3...: the low half as it is
        Write(desc, Lo64(q));
        break;
    }
}

uint32_t Gif::Run(Path p, const uint32_t *q, uint32_t n, bool toPacketEnd) {
    PathState &s = paths_[p];
    uint32_t done = 0;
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
            const uint64_t regs = s.regs;
            const uint32_t nreg = s.nreg;
            uint32_t reg = s.reg, nloop = s.nloop;
            do {
                Packed(s, static_cast<uint32_t>(regs >> (4 * reg)) & 0xF, q);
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
                    Write(desc, half ? Hi64(q) : Lo64(q));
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
    return done;
}

void Gif::Kick(const uint8_t *vuMem, uint32_t memQwords, uint32_t qwAddr) {
    PathState &s = paths_[kPath1];
    s = PathState();
    s.open = true;
    // The packet is read in place, in runs up to the end of data memory
    // where the address wraps.
    const uint32_t *mem = reinterpret_cast<const uint32_t *>(vuMem);
    uint32_t left = kKickLimit, at = qwAddr % memQwords;
    while (left) {
        const uint32_t run = memQwords - at < left ? memQwords - at : left;
        const uint32_t done = Run(kPath1, mem + 4 * at, run, true);
        if (!s.open)
            return;
        left -= done;
        at = (at + done) % memQwords;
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
