#pragma once
// A VIF: decodes the VIF code stream that DMA (or FIFO writes) deliver and
// feeds its vector unit: UNPACK into data memory (every format, masks,
// row/column registers, addition modes, the CL/WL write cycle, VIF1's
// double buffering), MPG into micro memory, program starts, and for VIF1
// DIRECT/DIRECTHL to the GIF's path 2. Input is a stream of 32-bit words;
// a code whose data is split across deliveries carries on where it stopped.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/bits.h"
#include "platform/core/bus.h"
#include "platform/core/regs.h"
#include "platform/kernel/kernel.h"

namespace hw {

class Gif;
class VuPort;

constexpr uint32_t kVif0RegBase = 0x10003800;
constexpr uint32_t kVif1RegBase = 0x10003C00;
constexpr uint32_t kVifRegSize = 0x400;
constexpr uint32_t kVif0FifoBase = 0x10004000;
constexpr uint32_t kVif1FifoBase = 0x10005000;
constexpr uint32_t kVifFifoSize = 0x1000;

// Register offsets from the unit's register base.
constexpr uint32_t kVifStat = 0x00, kVifFbrst = 0x10, kVifErr = 0x20, kVifMark = 0x30,
                   kVifCycle = 0x40, kVifMode = 0x50, kVifNum = 0x60, kVifMask = 0x70,
                   kVifCode = 0x80, kVifItops = 0x90, kVifBase = 0xA0, kVifOfst = 0xB0,
                   kVifTops = 0xC0, kVifItop = 0xD0, kVifTop = 0xE0, kVifR0 = 0x100,
                   kVifC0 = 0x140; // R0..R3 and C0..C3 every 0x10

// STAT fields.
constexpr BitField kVifStatVps{0, 2};
constexpr BitField kVifStatVew{2, 1};
constexpr BitField kVifStatVgw{3, 1};
constexpr BitField kVifStatMrk{6, 1};
constexpr BitField kVifStatDbf{7, 1};
constexpr BitField kVifStatVss{8, 1};
constexpr BitField kVifStatVfs{9, 1};
constexpr BitField kVifStatVis{10, 1};
constexpr BitField kVifStatInt{11, 1};
constexpr BitField kVifStatEr0{12, 1};
constexpr BitField kVifStatEr1{13, 1};
constexpr BitField kVifStatFdr{23, 1};
constexpr BitField kVifStatFqc{24, 5};
// The STAT bits that stall the VIF until FBRST.STC: STOP, force break, the i bit.
constexpr uint32_t kVifStatStallBits = kVifStatVss.Mask() | kVifStatVfs.Mask() | kVifStatVis.Mask();
// FBRST, ERR, CYCLE.
constexpr BitField kVifFbrstRst{0, 1};
constexpr BitField kVifFbrstFbk{1, 1};
constexpr BitField kVifFbrstStp{2, 1};
constexpr BitField kVifFbrstStc{3, 1};
constexpr BitField kVifErrMii{0, 1};
constexpr BitField kVifErrMe0{1, 1};
constexpr BitField kVifErrMe1{2, 1};
constexpr BitField kVifCycleCl{0, 8};
constexpr BitField kVifCycleWl{8, 8};

// MODE: what UNPACK adds to its data (3 is undefined and adds nothing).
constexpr BitField kVifModeMod{0, 2};
enum class VifAddMode : uint8_t { kNone = 0, kOffset = 1, kDifference = 2 };
// MASK: what each component of an UNPACK write takes, two bits per
// component of each of the four write-cycle rows.
enum class VifMask : uint8_t { kData = 0, kRow = 1, kColumn = 2, kProtect = 3 };

// A VIF code word.
constexpr BitField kVifCodeImm{0, 16};
constexpr BitField kVifCodeNum{16, 8};
constexpr BitField kVifCodeCmd{24, 7};
constexpr BitField kVifCodeIrq{31, 1};

// UNPACK: the command's element format and mask flag, the immediate's
// address, sign and double-buffer flag. VL is the element width (0: 32, 1:
// 16, 2: 8 bits, 3: the 5:5:5:1 colour of V4-5); VN the components less one.
constexpr BitField kVifUnpackVl{0, 2};
constexpr BitField kVifUnpackVn{2, 2};
constexpr BitField kVifUnpackM{4, 1};
constexpr BitField kVifUnpackAddr{0, 10};
constexpr BitField kVifUnpackUsn{14, 1};
constexpr BitField kVifUnpackFlg{15, 1};
constexpr uint32_t kVifVl5 = 3;

// Commands (bits 24-30).
constexpr uint32_t kVifNop = 0x00, kVifStcycl = 0x01, kVifOffset = 0x02, kVifBaseCmd = 0x03,
                   kVifItopCmd = 0x04, kVifStmod = 0x05, kVifMskpath3 = 0x06, kVifMarkCmd = 0x07,
                   kVifFlushe = 0x10, kVifFlush = 0x11, kVifFlusha = 0x13, kVifMscal = 0x14,
                   kVifMscalf = 0x15, kVifMscnt = 0x17, kVifStmask = 0x20, kVifStrow = 0x30,
                   kVifStcol = 0x31, kVifMpg = 0x4A, kVifDirect = 0x50, kVifDirectHl = 0x51,
                   kVifUnpack = 0x60; // 0x60..0x7F

// The VIFs' i bit raises kIntcVif0 / kIntcVif1 (the kernel's cause numbers).

class Vif : public IoDevice {
  public:
    // unit 0 (VIF0, feeding VU0) or 1 (VIF1, feeding VU1 and the GIF).
    void Init(int unit, VuPort *vu, Gif *gif);
    void Reset();
    int unit() const { return unit_; }

    // DMA data: takes whole quadwords and returns how many it took, fewer
    // only when the VIF stalls (the rest of a quadword it stopped inside is
    // kept in its FIFO). A stalled VIF takes nothing.
    uint32_t FeedQwords(const uint32_t *q, uint32_t n);
    // The upper 64 bits of a DMA tag under tag transfer: two VIF words.
    void FeedTagWords(const uint32_t w[2]);
    // False while stalled or while its FIFO holds data still to decode.
    bool Accepting() const { return !Stalled() && fifo_.empty() && !draining_; }
    // Stopped, force-broken, held by an i bit, or by an invalid code unless
    // ERR.ME1 masks it.
    bool Stalled() const {
        if (stat_ & kVifStatStallBits)
            return true;
        return kVifStatEr1.Get(stat_) && !kVifErrMe1.Get(err_);
    }

    // The reference path: every UNPACK element by element through the
    // general writer, never the format-specific runs (for comparison tests).
    void SetReference(bool on) { reference_ = on; }

    std::function<void()> onResume;           // a stall ended: DMA may go on
    std::function<void(int cause)> raiseIntc; // the i bit

    uint32_t IoRead32(uint32_t addr) override;
    void IoWrite32(uint32_t addr, uint32_t value) override;
    void IoWrite128(uint32_t addr, const uint32_t value[4]) override;

  private:
    enum class State : uint8_t { kIdle, kWords, kMpg, kDirect, kUnpack };

    const RegisterInfo *Register(uint32_t off) const; // this unit's register at off, or null
    uint32_t Process(const uint32_t *w, uint32_t n);  // words taken
    void Decode(uint32_t code);
    void Finish() { // the end of a code: its i bit and a pending STOP stall
        state_ = State::kIdle;
        if (kVifCodeIrq.Get(code_) || stopAfter_)
            FinishSlow();
    }
    void FinishSlow();
    void Invalid(const char *why);
    void StartProgram(bool cont);
    void Resume();
    void FifoPush(const uint32_t *w, uint32_t n);
    uint32_t TakeWords(const uint32_t *w, uint32_t n);
    uint32_t TakeMpg(const uint32_t *w, uint32_t n);
    uint32_t TakeDirect(const uint32_t *w, uint32_t n);
    void StartUnpack();
    bool Inert(uint32_t code) const;
    bool StartV4Copy(uint32_t code);
    uint32_t TakeUnpack(const uint32_t *w, uint32_t n);
    // A format's run: as many writes as whole elements allow; bytes taken.
    using UnpackRun = uint32_t (Vif::*)(const uint8_t *p, uint32_t bytes);
    template <uint32_t Vn, uint32_t Vl, bool Usn, bool Plain>
    uint32_t RunUnpack(const uint8_t *p, uint32_t bytes);
    uint32_t RunUnpackV4Copy(const uint8_t *p, uint32_t bytes);
    static UnpackRun SelectRun(uint32_t vn, uint32_t vl, bool usn, bool plain);
    void WriteElement(const uint8_t *elem);
    void Apply(uint32_t *dst, const uint32_t v[4], uint32_t defined, uint32_t row);
    void WriteFill(uint32_t *dst, uint32_t row);
    uint32_t *Target(); // the quadword the next UNPACK write goes to
    uint32_t CycleRow() const;

    int unit_ = 0;
    VuPort *vu_ = nullptr;
    Gif *gif_ = nullptr;
    uint8_t *vuMem_ = nullptr; // the VU's data memory
    uint32_t vuMask_ = 0;      // its size in quadwords, less one

    // Registers.
    uint32_t stat_ = 0, err_ = 0, mark_ = 0, cycle_ = 0, mode_ = 0, mask_ = 0, code_ = 0;
    uint32_t itops_ = 0, base_ = 0, ofst_ = 0, tops_ = 0, itop_ = 0, top_ = 0;
    uint32_t row_[4] = {}, col_[4] = {};
    bool stopAfter_ = false; // FBRST.STP seen mid-command

    // Decoding.
    State state_ = State::kIdle;
    uint32_t words_[4] = {}; // STMASK/STROW/STCOL operands
    uint32_t wordsHave_ = 0, wordsNeed_ = 0;
    uint32_t mpgAddr_ = 0, mpgLeft_ = 0; // byte address, words left
    uint32_t directLeft_ = 0;            // quadwords
    uint32_t stage_[4] = {};             // a DIRECT quadword split across deliveries
    uint32_t stageHave_ = 0;

    // The UNPACK in progress.
    uint32_t upVn_ = 0, upVl_ = 0, upElemBytes_ = 0;
    bool upMasked_ = false, upUnsigned_ = false, upContiguous_ = true;
    UnpackRun upRun_ = nullptr; // the format's run, null on the reference path
    bool reference_ = false;
    uint32_t upCl_ = 0, upWl_ = 0;
    uint32_t upAddr_ = 0;      // start address (quadwords, before wrapping)
    uint32_t upIndex_ = 0;     // writes done
    uint32_t upLeft_ = 0;      // writes left (the NUM register)
    uint32_t upBytesLeft_ = 0; // input bytes left, padding included
    uint8_t carry_[16] = {};   // an element split across deliveries
    uint32_t carryHave_ = 0;

    std::vector<uint32_t> fifo_; // words delivered while stalled, in order
    bool draining_ = false;      // Resume is decoding the FIFO
};

} // namespace hw
