#pragma once
// The graphics interface: three paths into the graphics synthesiser. Path 1
// is VU1's XGKICK (packets read from VU1 data memory), path 2 is VIF1's
// DIRECT/DIRECTHL, path 3 is the GIF DMA channel (or the GIF FIFO). Each path
// keeps its own packet state; the GIF unpacks GIF tags (PACKED, REGLIST,
// IMAGE) into register writes and image data for a GsSink.
#include <cstdint>
#include <functional>

#include "platform/core/bits.h"
#include "platform/core/bus.h"
#include "platform/gif/gs_sink.h"
#include "platform/gs/gs_regs.h"

namespace hw {

class Gs;

constexpr uint32_t kGifRegBase = 0x10003000;
constexpr uint32_t kGifRegSize = 0x800;
constexpr uint32_t kGifFifoBase = 0x10006000;
constexpr uint32_t kGifFifoSize = 0x1000;

// Register offsets from kGifRegBase.
constexpr uint32_t kGifCtrl = 0x00;
constexpr uint32_t kGifMode = 0x10;
constexpr uint32_t kGifStat = 0x20;
constexpr uint32_t kGifTag0 = 0x40; // .. kGifTag3 = 0x70: the last tag read
constexpr uint32_t kGifCnt = 0x80;
constexpr uint32_t kGifP3Cnt = 0x90;
constexpr uint32_t kGifP3Tag = 0xA0;

// GIF tag fields (in the 64-bit low half).
constexpr BitField kTagNloop{0, 15};
constexpr BitField kTagEop{15, 1};
constexpr BitField kTagPre{46, 1};
constexpr BitField kTagPrim{47, 11};
constexpr BitField kTagFlg{58, 2};
constexpr BitField kTagNreg{60, 4};

// FLG: how the data after a tag is read; the disabled value reads as IMAGE.
enum GifFlag : uint32_t { kGifPacked = 0, kGifReglist = 1, kGifImage = 2, kGifDisabled = 3 };

// PACKED register descriptors beyond the GS register addresses (gsreg).
constexpr uint32_t kDescAd = 0x0E, kDescNop = 0x0F;
// PACKED XYZF2 / XYZ2: the ADC bit of the quadword's last word (no drawing kick).
constexpr BitField kPackedAdc{15, 1};

constexpr BitField kGifCtrlRst{0, 1};
constexpr BitField kGifCtrlPse{3, 1};
constexpr BitField kGifModeM3r{0, 1};
constexpr BitField kGifModeImt{2, 1};
constexpr BitField kGifStatM3r{0, 1};
constexpr BitField kGifStatM3p{1, 1};
constexpr BitField kGifStatImt{2, 1};
constexpr BitField kGifStatPse{3, 1};
constexpr BitField kGifStatOph{9, 1};
constexpr BitField kGifStatApath{10, 2};

class Gif : public IoDevice {
  public:
    enum Path : uint8_t { kPath1 = 0, kPath2 = 1, kPath3 = 2 };

    void Init();
    void Reset();
    // Where register writes and image data go; null drops them (reported once).
    void SetSink(GsSink *sink);
    GsSink *sink() const { return sink_; }

    // Path 1: sends one GIF packet (up to the tag with EOP) from VU1 data
    // memory (memQwords quadwords, wrapping) starting at quadword qwAddr.
    void Kick(const uint8_t *vuMem, uint32_t memQwords, uint32_t qwAddr);
    // Path 2: takes all n quadwords.
    void Path2(const uint32_t *qwords, uint32_t n);
    // Path 3: takes quadwords until path 3 is masked at a packet boundary;
    // returns how many it took. onPath3Resume runs when the mask is lifted.
    uint32_t Path3(const uint32_t *qwords, uint32_t n);
    std::function<void()> onPath3Resume;

    // VIF1's MSKPATH3.
    void SetVifPath3Mask(bool masked);
    bool Path3Masked() const { return vifMask3_ || kGifModeM3r.Get(mode_); }
    // True while the path is inside a packet (between a tag and its EOP end).
    bool PathBusy(Path p) const { return paths_[p].open; }

    uint32_t IoRead32(uint32_t addr) override;
    void IoWrite32(uint32_t addr, uint32_t value) override;
    void IoWrite128(uint32_t addr, const uint32_t value[4]) override;

  private:
    struct PathState {
        uint32_t nloop = 0; // loops left in the current tag
        uint32_t nreg = 0;  // registers per loop (1..16)
        uint32_t reg = 0;   // index of the next register of the loop
        GifFlag flg = kGifPacked;
        uint32_t q = 0x3F800000; // Q of the last PACKED ST (float bits); 1.0 at each tag
        bool eop = false;        // the current tag ends the packet
        bool open = false;       // inside a packet
        uint8_t desc[16] = {};   // REGS of the current tag, one descriptor a byte
        // The descriptor of the next register; stepping past the last one ends a loop.
        uint32_t Desc() const { return desc[reg]; }
        void NextReg() {
            if (++reg == nreg) {
                reg = 0;
                nloop--;
            }
        }
    };
    // Runs n quadwords through a path; stops early (returning the count)
    // for path 3 when it is masked at a packet boundary, and with
    // toPacketEnd where the packet ends.
    uint32_t Run(Path p, const uint32_t *q, uint32_t n, bool toPacketEnd = false);
    // Run with the register writes made straight into the synthesiser
    // (kDirect) or through the sink.
    template <bool kDirect> uint32_t RunOn(Path p, const uint32_t *q, uint32_t n, bool toPacketEnd);
    void ReadTag(PathState &s, const uint32_t *q);
    template <bool kDirect> void Packed(PathState &s, uint32_t desc, const uint32_t *q);
    template <bool kDirect> void Put(uint32_t reg, uint32_t lo, uint32_t hi);
    void Write(uint32_t reg, uint64_t value);
    void Image(const uint32_t *q, uint32_t n);
    void ReportNoSink();
    void SetMode(uint32_t value);

    GsSink *sink_ = nullptr;
    Gs *gs_ = nullptr; // the sink when it is the synthesiser itself
    bool sinkReported_ = false;
    PathState paths_[3];
    uint32_t ctrl_ = 0;
    uint32_t mode_ = 0;
    uint32_t tag_[4] = {};  // last tag read, any path
    uint32_t lastPath_ = 0; // path of the last tag (for STAT.APATH)
    bool vifMask3_ = false;
};

} // namespace hw
