#pragma once
// The DMA controller: ten channels with their registers, of which VIF0,
// VIF1, GIF and the scratchpad pair move data (normal and source-chain
// transfers, tag transfer on the VIF channels) and to-IPU (its data goes to
// the IPU); from-IPU and the SIF channels have registers only. A started transfer moves all its
// data at once; its modelled duration (kDmaCyclesPerQword per quadword, kDmaCyclesPerTag per tag
// read) decides when the completion runs, which clears CHCR.STR, sets the channel's D_STAT bit and
// raises the channel's interrupt. Until then the channel reads as busy.
#include <cstdint>
#include <functional>

#include "platform/core/bits.h"
#include "platform/core/bus.h"
#include "platform/core/regs.h"

namespace hw {

class Memory;
class Vif;
class Gif;
class Ipu;

enum DmaChannel : int {
    kDmaVif0 = 0,
    kDmaVif1 = 1,
    kDmaGif = 2,
    kDmaIpuFrom = 3,
    kDmaIpuTo = 4,
    kDmaSif0 = 5,
    kDmaSif1 = 6,
    kDmaSif2 = 7,
    kDmaSprFrom = 8,
    kDmaSprTo = 9,
    kDmaChannels = 10,
};

constexpr uint32_t kDmaChannelBase[kDmaChannels] = {
    0x10008000, 0x10009000, 0x1000A000, 0x1000B000, 0x1000B400,
    0x1000C000, 0x1000C400, 0x1000C800, 0x1000D000, 0x1000D400,
};
constexpr uint32_t kDmaChannelSize = 0x100;
// Register offsets from a channel's base.
constexpr uint32_t kDmaChcr = 0x00, kDmaMadr = 0x10, kDmaQwc = 0x20, kDmaTadr = 0x30,
                   kDmaAsr0 = 0x40, kDmaAsr1 = 0x50, kDmaSadr = 0x80;
// Controller registers.
constexpr uint32_t kDCtrl = 0x1000E000, kDStat = 0x1000E010, kDPcr = 0x1000E020,
                   kDSqwc = 0x1000E030, kDRbsr = 0x1000E040, kDRbor = 0x1000E050,
                   kDStadr = 0x1000E060, kDEnableR = 0x1000F520, kDEnableW = 0x1000F590;
constexpr uint32_t kDCtrlBlockSize = 0x100;

// Modelled duration, in bus cycles.
constexpr uint64_t kDmaCyclesPerQword = 2;
constexpr uint64_t kDmaCyclesPerTag = 4;

// CHCR fields.
constexpr BitField kChcrDir{0, 1};   // 1: from memory
constexpr BitField kChcrMod{2, 2};   // a DmaMode
constexpr BitField kChcrAsp{4, 2};   // address stack pointer (CALL depth)
constexpr BitField kChcrTte{6, 1};   // tag transfer
constexpr BitField kChcrTie{7, 1};   // tag interrupt enable
constexpr BitField kChcrStr{8, 1};   // start / busy
constexpr BitField kChcrTag{16, 16}; // upper 16 bits of the last tag read
// CHCR MOD; the reserved 3 runs as normal.
enum class DmaMode : uint32_t { kNormal = 0, kChain = 1, kInterleave = 2 };
// D_CTRL, D_STAT, D_PCR, D_ENABLE.
constexpr BitField kDCtrlDmae{0, 1};
constexpr BitField kDCtrlMfd{2, 2};
constexpr uint32_t kDStatClearBits = 0x0000E3FF;  // CIS0-9, SIS, MEIS, BEIS: write 1 clears
constexpr uint32_t kDStatToggleBits = 0x63FF0000; // CIM0-9, SIM, MEIM: write 1 toggles
constexpr BitField kDStatBeis{15, 1};
constexpr BitField kDPcrPce{31, 1};
constexpr uint32_t kDPcrCdeShift = 16;
constexpr BitField kDEnableCpnd{16, 1}; // all channels held
constexpr uint32_t kDEnableReset = 0x1201;

// Source-chain tag, first 64 bits.
constexpr BitField kDmaTagQwc{0, 16};
constexpr BitField kDmaTagId{28, 3};
constexpr BitField kDmaTagIrq{31, 1};
enum DmaTagId : uint32_t {
    kTagRefe = 0,
    kTagCnt = 1,
    kTagNext = 2,
    kTagRef = 3,
    kTagRefs = 4,
    kTagCall = 5,
    kTagRet = 6,
    kTagEnd = 7,
};

class Dmac : public IoDevice {
  public:
    using Schedule = std::function<void(uint64_t cycles, std::function<void()>)>;
    // Injected by the machine's timing; empty: the callback runs at once.
    Schedule schedule;
    // A channel completed (its D_STAT bit is set whatever the masks say).
    std::function<void(int channel)> raiseDmac;
    // An interrupt-controller cause raised by a unit behind the DMAC.
    std::function<void(int cause)> raiseIntc;

    void Init(Memory *mem, Vif *vif0, Vif *vif1, Gif *gif);
    void AttachIpu(Ipu *ipu) { ipu_ = ipu; } // the to-IPU channel's consumer
    void Reset(); // as the console's kernel leaves the controller: enabled, released, idle
    void MapInto(Bus &bus);

    // Passes a unit's raise on to the interrupt controller; other units call this.
    void RaiseIntc(int cause);
    uint32_t RaisedDmac() const { return raisedDmac_; } // channels raised, bit per channel
    void ClearRaised() { raisedDmac_ = 0; }
    // D_STAT: an unmasked channel status is pending.
    bool InterruptPending() const { return (stat_ & (stat_ >> 16) & 0x3FF) != 0; }

    // A consumer (VIF, GIF path 3) that stalled a channel can take data again.
    void Resume(int channel);

    uint32_t IoRead32(uint32_t addr) override;
    void IoWrite32(uint32_t addr, uint32_t value) override;

  private:
    struct Channel {
        uint32_t chcr = 0, madr = 0, qwc = 0, tadr = 0, asr[2] = {0, 0}, sadr = 0;
        bool waiting = false;  // started while the controller holds channels
        bool stalled = false;  // its consumer stopped taking data
        bool last = false;     // the chain ends after the current data
        bool deferred = false; // completion came due while channels were held
        uint32_t gen = 0;      // a completion of an older transfer does nothing
        uint64_t cycles = 0;   // modelled duration of the transfer so far
    };
    bool Enabled(int ch) const;
    // The register at a console address and its channel (-1: the controller's); null: none.
    static const RegisterInfo *Find(uint32_t addr, int *ch);
    void WriteControl(uint32_t addr, uint32_t value); // value already masked
    void WriteChcr(int ch, uint32_t value);           // value already masked
    void Run(int ch);
    bool Move(int ch);    // moves the current data; false when it could not finish
    bool ReadTag(int ch); // false on a bus error or a bad chain
    void Finish(int ch);
    void Complete(int ch, uint32_t gen);
    void BusError(int ch, uint32_t addr);
    void Release();
    uint8_t *Translate(uint32_t addr, uint32_t bytes) const;

    Memory *mem_ = nullptr;
    Vif *vif_[2] = {nullptr, nullptr};
    Gif *gif_ = nullptr;
    Ipu *ipu_ = nullptr;
    Channel ch_[kDmaChannels];
    uint32_t ctrl_ = 0, stat_ = 0, pcr_ = 0, sqwc_ = 0, rbsr_ = 0, rbor_ = 0, stadr_ = 0;
    uint32_t enable_ = kDEnableReset;
    uint32_t raisedDmac_ = 0;
    bool tteReported_ = false;
};

} // namespace hw
