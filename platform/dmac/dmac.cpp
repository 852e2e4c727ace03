// Transfers run when started: Run walks the data (and, in chain mode, the
// tags) until the end, a stop at an IRQ tag, or a consumer that stops taking
// data (a stalled VIF, a masked path 3); a stalled channel goes on from
// Resume. The end schedules Complete after the modelled duration.
//
// DMA addresses: bit 31 set or 0x70000000.. is the scratchpad; main memory
// and its aliases go through Memory::Translate; the program's own image
// (static packets) is accepted as it is.
#include "platform/dmac/dmac.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/gif/gif.h"
#include "platform/ipu/ipu.h"
#include "platform/mem/memory.h"
#include "platform/vif/vif.h"

extern "C" char __executable_start[];
extern "C" char _end[];

namespace hw {

namespace {
constexpr LogCategory kLog{"dmac"};
constexpr uint32_t kSprMask = kScratchpadSize - 1;

bool MovesData(int ch) {
    return ch == kDmaVif0 || ch == kDmaVif1 || ch == kDmaGif || ch == kDmaSprFrom ||
           ch == kDmaSprTo || ch == kDmaIpuTo || ch == kDmaIpuFrom;
}

// The registers by console address (the controller's) and by offset from a
// channel's base, with the bits a write keeps.
constexpr uint32_t kAddressMask = ~0xFu; // quadword-aligned addresses
constexpr RegisterInfo kControlRegs[] = {
    {kDCtrl, "D_CTRL", 0x7FF},
    {kDStat, "D_STAT", kDStatClearBits | kDStatToggleBits},
    {kDPcr, "D_PCR", 0x83FF03FF},
    {kDSqwc, "D_SQWC", 0x00FF00FF},
    {kDRbsr, "D_RBSR", 0x7FFFFFF0},
    {kDRbor, "D_RBOR", 0x7FFFFFF0},
    {kDStadr, "D_STADR", 0x7FFFFFF0},
    {kDEnableR, "D_ENABLER", 0},
    {kDEnableW, "D_ENABLEW", kDEnableCpnd.Mask()},
};
constexpr RegisterInfo kChannelRegs[] = {
    {kDmaChcr, "CHCR", 0x1FD},           {kDmaMadr, "MADR", kAddressMask},
    {kDmaQwc, "QWC", kDmaTagQwc.Mask()}, {kDmaTadr, "TADR", kAddressMask},
    {kDmaAsr0, "ASR0", kAddressMask},    {kDmaAsr1, "ASR1", kAddressMask},
    {kDmaSadr, "SADR", 0x3FF0},
};

const char *const kChannelName[kDmaChannels] = {"VIF0", "VIF1", "GIF",  "IPU_FROM", "IPU_TO",
                                                "SIF0", "SIF1", "SIF2", "SPR_FROM", "SPR_TO"};
} // namespace

void Dmac::Init(Memory *mem, Vif *vif0, Vif *vif1, Gif *gif) {
    mem_ = mem;
    vif_[0] = vif0;
    vif_[1] = vif1;
    gif_ = gif;
    Reset();
}

void Dmac::Reset() {
    for (Channel &c : ch_) {
        uint32_t gen = c.gen + 1; // completions still scheduled become no-ops
        c = Channel();
        c.gen = gen;
    }
    ctrl_ = kDCtrlDmae.Set(0, 1);
    stat_ = pcr_ = sqwc_ = rbsr_ = rbor_ = stadr_ = 0;
    enable_ = kDEnableReset;
    raisedDmac_ = 0;
}

void Dmac::MapInto(Bus &bus) {
    bus.Map(kDmaChannelBase[0], kDmaChannelBase[kDmaSprTo] + kDmaChannelSize - kDmaChannelBase[0],
            this);
    bus.Map(kDCtrl, kDCtrlBlockSize, this);
    bus.Map(kDEnableR, 4, this);
    bus.Map(kDEnableW, 4, this);
}

void Dmac::RaiseIntc(int cause) {
    if (raiseIntc)
        raiseIntc(cause);
}

uint8_t *Dmac::Translate(uint32_t addr, uint32_t bytes) const {
    if (addr & 0x80000000u || addr - kScratchpadBase < kScratchpadSize) {
        uint32_t off = addr & kSprMask;
        if (bytes > kScratchpadSize - off)
            return nullptr;
        return reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(kScratchpadBase + off));
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(__executable_start);
    uintptr_t end = reinterpret_cast<uintptr_t>(_end);
    if (addr >= start && addr < end && bytes <= end - addr)
        return reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(addr));
    return mem_ ? mem_->Translate(addr, bytes) : nullptr;
}

bool Dmac::Enabled(int ch) const {
    if (!kDCtrlDmae.Get(ctrl_) || kDEnableCpnd.Get(enable_))
        return false;
    return !kDPcrPce.Get(pcr_) || (pcr_ >> (kDPcrCdeShift + ch) & 1);
}

void Dmac::BusError(int ch, uint32_t addr) {
    Log(kLog, LogKind::kMisuse, "%s transfer at 0x%08x outside DMA-visible memory; channel stopped",
        kChannelName[ch], addr);
    stat_ = kDStatBeis.Set(stat_, 1);
    Channel &c = ch_[ch];
    c.gen++;
    c.stalled = c.waiting = false;
    c.chcr = kChcrStr.Set(c.chcr, 0);
}

void Dmac::WriteChcr(int ch, uint32_t value) {
    Channel &c = ch_[ch];
    bool running = kChcrStr.Get(c.chcr);
    bool start = kChcrStr.Get(value);
    if (running && start) {
        Log(kLog, LogKind::kMisuse, "%s CHCR written while the channel runs", kChannelName[ch]);
        return;
    }
    c.chcr = (c.chcr & kChcrTag.Mask()) | value;
    if (running) { // a stop: the transfer in progress is abandoned
        c.gen++;
        c.stalled = c.waiting = c.deferred = false;
        return;
    }
    if (!start)
        return;
    c.last = false;
    c.cycles = 0;
    c.deferred = false;
    if (!MovesData(ch)) {
        Log(kLog, LogKind::kNotModelled, "%s transfers; the channel stays busy", kChannelName[ch]);
        return;
    }
    const DmaMode mode = kChcrMod.As<DmaMode>(c.chcr);
    if (mode == DmaMode::kInterleave || (ch == kDmaSprFrom && mode == DmaMode::kChain)) {
        Log(kLog, LogKind::kNotModelled, "%s %s mode; the channel stays busy", kChannelName[ch],
            mode == DmaMode::kInterleave ? "interleave" : "destination-chain");
        return;
    }
    if (kDCtrlMfd.Get(ctrl_))
        Log(kLog, LogKind::kNotModelled, "memory FIFO (D_CTRL.MFD); transfers go straight through");
    Run(ch);
}

bool Dmac::Move(int ch) {
    Channel &c = ch_[ch];
    if (c.qwc == 0)
        return true;
    bool toMemory = ch == kDmaSprFrom || (ch == kDmaVif1 && !kChcrDir.Get(c.chcr));
    uint8_t *mem = Translate(c.madr, 16 * c.qwc);
    if (!mem) {
        BusError(ch, c.madr);
        return false;
    }
    uint32_t taken = c.qwc;
    if (ch == kDmaVif0 || (ch == kDmaVif1 && !toMemory)) {
        taken = vif_[ch]->FeedQwords(reinterpret_cast<const uint32_t *>(mem), c.qwc);
    } else if (ch == kDmaVif1) { // local-to-host: the GS image through VIF1's FIFO
        uint32_t got = 0;
        if (GsSink *gs = gif_->sink())
            got = gs->ReadImage(reinterpret_cast<uint64_t *>(mem), 2 * c.qwc);
        else
            Log(kLog, LogKind::kNotModelled, "VIF1 read-back with no graphics synthesiser");
        if (got < 2 * c.qwc) {
            if (gif_->sink())
                Log(kLog, LogKind::kMisuse, "VIF1 read-back of %u quadwords got %u 64-bit words",
                    c.qwc, got);
            std::memset(mem + 8 * got, 0, 8 * (2 * c.qwc - got));
        }
    } else if (ch == kDmaGif) {
        taken = gif_->Path3(reinterpret_cast<const uint32_t *>(mem), c.qwc);
    } else if (ch == kDmaIpuTo) {
        if (ipu_)
            taken = ipu_->FeedQwords(mem, c.qwc);
        else
            Log(kLog, LogKind::kNotModelled, "IPU input with no IPU");
    } else if (ch == kDmaIpuFrom) { // the unit's output as it comes: stalls until there is more
        taken = ipu_ ? ipu_->TakeQwords(mem, c.qwc) : 0;
        if (!ipu_)
            Log(kLog, LogKind::kNotModelled, "IPU output with no IPU");
    } else { // scratchpad pair: SADR walks the scratchpad, wrapping
        for (uint32_t i = 0; i < c.qwc; i++) {
            uint8_t *spr = reinterpret_cast<uint8_t *>(
                static_cast<uintptr_t>(kScratchpadBase + (c.sadr & kSprMask & ~0xFu)));
            if (toMemory)
                std::memcpy(mem + 16 * i, spr, 16);
            else
                std::memcpy(spr, mem + 16 * i, 16);
            c.sadr = (c.sadr + 16) & kSprMask;
        }
    }
    c.madr += 16 * taken;
    c.qwc -= taken;
    c.cycles += kDmaCyclesPerQword * taken;
    return c.qwc == 0;
}

bool Dmac::ReadTag(int ch) {
    Channel &c = ch_[ch];
    const uint8_t *p = Translate(c.tadr, 16);
    if (!p) {
        BusError(ch, c.tadr);
        return false;
    }
    uint32_t t[4];
    std::memcpy(t, p, 16);
    c.chcr = kChcrTag.Set(c.chcr, t[0] >> 16);
    c.cycles += kDmaCyclesPerTag;
    uint32_t qwc = kDmaTagQwc.Get(t[0]);
    uint32_t id = kDmaTagId.Get(t[0]);
    uint32_t addr = t[1] & ~0xFu;
    uint32_t after = c.tadr + 16;
    if (kChcrTte.Get(c.chcr)) {
        if (ch == kDmaVif0 || ch == kDmaVif1)
            vif_[ch]->FeedTagWords(t + 2);
        else if (!tteReported_) {
            tteReported_ = true;
            Log(kLog, LogKind::kNotModelled, "%s tag transfer; tags are not sent",
                kChannelName[ch]);
        }
    }
    uint32_t asp = kChcrAsp.Get(c.chcr);
    switch (id) {
    case kTagRefe:
        c.madr = addr;
        c.tadr = after;
        c.last = true;
        break;
    case kTagCnt:
        c.madr = after;
        c.tadr = after + 16 * qwc;
        break;
    case kTagNext:
        c.madr = after;
        c.tadr = addr;
        break;
    case kTagRef:
    case kTagRefs:
        c.madr = addr;
        c.tadr = after;
        break;
    case kTagCall:
        if (asp >= 2) {
            Log(kLog, LogKind::kMisuse, "%s CALL at 0x%08x nests deeper than two levels",
                kChannelName[ch], c.tadr);
            c.madr = after;
            c.last = true;
            break;
        }
        c.asr[asp] = after + 16 * qwc;
        c.chcr = kChcrAsp.Set(c.chcr, asp + 1);
        c.madr = after;
        c.tadr = addr;
        break;
    case kTagRet:
        c.madr = after;
        if (asp > 0) {
            c.chcr = kChcrAsp.Set(c.chcr, asp - 1);
            c.tadr = c.asr[asp - 1];
        } else {
            c.tadr = after;
            c.last = true;
        }
        break;
    default: // END
        c.madr = after;
        c.tadr = after;
        c.last = true;
        break;
    }
    c.qwc = qwc;
    if (kDmaTagIrq.Get(t[0]) && kChcrTie.Get(c.chcr))
        c.last = true; // stops after this tag's data; STR again goes on at TADR
    return true;
}

void Dmac::Run(int ch) {
    Channel &c = ch_[ch];
    if (!Enabled(ch)) {
        c.waiting = true;
        return;
    }
    c.waiting = false;
    c.stalled = false;
    bool chain = kChcrMod.As<DmaMode>(c.chcr) == DmaMode::kChain;
    for (;;) {
        if (!Move(ch)) {
            if (kChcrStr.Get(c.chcr))
                c.stalled = true; // else a bus error stopped it
            return;
        }
        if (!chain || c.last)
            break;
        if ((ch == kDmaVif0 || ch == kDmaVif1) && !vif_[ch]->Accepting()) {
            c.stalled = true;
            return;
        }
        if (!ReadTag(ch))
            return;
    }
    Finish(ch);
}

void Dmac::Resume(int ch) {
    Channel &c = ch_[ch];
    if (kChcrStr.Get(c.chcr) && c.stalled)
        Run(ch);
}

void Dmac::Finish(int ch) {
    Channel &c = ch_[ch];
    uint32_t gen = ++c.gen;
    if (schedule)
        schedule(c.cycles, [this, ch, gen] { Complete(ch, gen); });
    else
        Complete(ch, gen);
}

void Dmac::Complete(int ch, uint32_t gen) {
    Channel &c = ch_[ch];
    if (c.gen != gen || !kChcrStr.Get(c.chcr))
        return;
    if (!kDCtrlDmae.Get(ctrl_) || kDEnableCpnd.Get(enable_)) {
        c.deferred = true; // held: the end shows after the release
        return;
    }
    c.chcr = kChcrStr.Set(c.chcr, 0);
    stat_ |= 1u << ch;
    raisedDmac_ |= 1u << ch;
    if (raiseDmac)
        raiseDmac(ch);
}

void Dmac::Release() {
    for (int ch = 0; ch < kDmaChannels; ch++) {
        Channel &c = ch_[ch];
        if (c.deferred) {
            c.deferred = false;
            Complete(ch, c.gen);
        } else if (c.waiting && Enabled(ch)) {
            Run(ch);
        }
    }
}

const RegisterInfo *Dmac::Find(uint32_t addr, int *ch) {
    *ch = -1;
    if (const RegisterInfo *r = FindRegister(kControlRegs, addr))
        return r;
    for (int c = 0; c < kDmaChannels; c++) {
        uint32_t off = addr - kDmaChannelBase[c];
        if (off < kDmaChannelSize) {
            *ch = c;
            return FindRegister(kChannelRegs, off);
        }
    }
    return nullptr;
}

uint32_t Dmac::IoRead32(uint32_t addr) {
    int ch;
    const RegisterInfo *r = ReadableRegister(kLog, Find(addr, &ch), addr, "DMAC");
    if (!r)
        return 0;
    if (ch < 0) {
        switch (addr) {
        case kDCtrl:
            return ctrl_;
        case kDStat:
            return stat_;
        case kDPcr:
            return pcr_;
        case kDSqwc:
            return sqwc_;
        case kDRbsr:
            return rbsr_;
        case kDRbor:
            return rbor_;
        case kDStadr:
            return stadr_;
        default: // D_ENABLER, D_ENABLEW
            return enable_;
        }
    }
    const Channel &c = ch_[ch];
    switch (r->at) {
    case kDmaChcr:
        return c.chcr;
    case kDmaMadr:
        return c.madr;
    case kDmaQwc:
        return c.qwc;
    case kDmaTadr:
        return c.tadr;
    case kDmaAsr0:
        return c.asr[0];
    case kDmaAsr1:
        return c.asr[1];
    default: // SADR
        return c.sadr;
    }
}

void Dmac::IoWrite32(uint32_t addr, uint32_t value) {
    int ch;
    const RegisterInfo *r = WritableRegister(kLog, Find(addr, &ch), addr, "DMAC", "");
    if (!r)
        return;
    value &= static_cast<uint32_t>(r->writeMask);
    if (ch < 0) {
        WriteControl(addr, value);
        return;
    }
    Channel &c = ch_[ch];
    if (r->at != kDmaChcr && kChcrStr.Get(c.chcr))
        Log(kLog, LogKind::kMisuse, "%s %s written while the channel runs", kChannelName[ch],
            r->name);
    switch (r->at) {
    case kDmaChcr:
        WriteChcr(ch, value);
        return;
    case kDmaMadr:
        c.madr = value;
        return;
    case kDmaQwc:
        c.qwc = value;
        return;
    case kDmaTadr:
        c.tadr = value;
        return;
    case kDmaAsr0:
        c.asr[0] = value;
        return;
    case kDmaAsr1:
        c.asr[1] = value;
        return;
    default: // SADR
        c.sadr = value;
        return;
    }
}

void Dmac::WriteControl(uint32_t addr, uint32_t value) {
    switch (addr) {
    case kDCtrl: {
        bool was = kDCtrlDmae.Get(ctrl_);
        ctrl_ = value;
        if (!was && kDCtrlDmae.Get(ctrl_))
            Release();
        return;
    }
    case kDStat:
        stat_ = (stat_ & ~(value & kDStatClearBits)) ^ (value & kDStatToggleBits);
        return;
    case kDPcr:
        pcr_ = value;
        Release();
        return;
    case kDSqwc:
        sqwc_ = value;
        return;
    case kDRbsr:
        rbsr_ = value;
        return;
    case kDRbor:
        rbor_ = value;
        return;
    case kDStadr:
        stadr_ = value;
        return;
    default: { // D_ENABLEW
        bool held = kDEnableCpnd.Get(enable_);
        enable_ = kDEnableCpnd.Set(kDEnableReset, kDEnableCpnd.Get(value));
        if (held && !kDEnableCpnd.Get(enable_))
            Release();
        return;
    }
    }
}

} // namespace hw
