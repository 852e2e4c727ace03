#pragma once
// The graphics synthesiser: local memory, the general (drawing) registers of
// both contexts with the vertex queue, image transfers, and the privileged
// (display and control) registers. Kicked primitives go to a raster back end
// (the software rasteriser unless a test installs its own).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/bus.h"
#include "platform/gif/gs_sink.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_raster.h"
#include "platform/gs/gs_raster_mt.h"
#include "platform/gs/gs_regs.h"

namespace hw {

// The sink first: the GIF's register writes (the most frequent calls) then
// need no adjustment of the object address.
class Gs : public GsSink, public IoDevice {
  public:
    void Init();
    void Reset(); // registers and transfer state; local memory is kept

    // One general-register write by register address; XYZ2/XYZF2 kick.
    void WriteRegister(uint32_t reg, uint64_t value) override;
    // Host-to-local image data (also what HWREG feeds), 64-bit words in order.
    void WriteImage(const uint64_t *data, uint32_t count) override;
    // Local-to-host transfer: fills up to count words, returns how many.
    uint32_t ReadImage(uint64_t *data, uint32_t count) override;

    // Privileged registers by offset from kGsPrivBase.
    uint64_t ReadPrivileged(uint32_t offset);
    void WritePrivileged(uint32_t offset, uint64_t v);
    // Vertical-blank edges from the machine's timing.
    void VBlankStart();
    void VBlankEnd();
    // Raised for every unmasked GS interrupt (SIGNAL, FINISH, VSINT, HSINT...).
    std::function<void()> onInterrupt;

    // Local memory with every primitive drawn so far in it.
    uint8_t *LocalMemory() {
        Sync();
        return mem_.Bytes();
    }
    GsMemory &memory() {
        Sync();
        return mem_;
    }
    const GsMemory &memory() const {
        Sync();
        return mem_;
    }
    // Waits until the primitives drawn so far are in local memory.
    void Sync() const { backend_->Sync(); }

    // The raster back end; null restores the machine's own.
    void SetBackend(GsRasterBackend *backend);
    // The machine's own back end: threads above 1 rasterise on that many
    // worker threads, 1 on the calling thread.
    void SetThreads(int threads);
    int Threads() const { return threaded_ ? threaded_->threads() : 1; }
    // Last value written to a general register (0 for unknown addresses).
    uint64_t Register(uint32_t reg) const { return reg < gsreg::kCount ? regs_[reg] : 0; }
    // The colour-table buffer: 512 halfwords (32-bit entries keep their upper
    // halves 256 entries on).
    const uint16_t *Clut() const { return clut_; }

    // The register bus: 32 and 64-bit accesses to the privileged range.
    uint32_t IoRead32(uint32_t addr) override;
    void IoWrite32(uint32_t addr, uint32_t value) override;
    uint64_t IoRead64(uint32_t addr) override;
    void IoWrite64(uint32_t addr, uint64_t value) override;

  private:
    struct Transfer {
        TransferDir dir = TransferDir::kNone; // a transfer under way
        uint32_t psm = 0, bp = 0, bw = 0;
        uint32_t sx = 0, sy = 0, w = 0, h = 0; // area
        uint32_t x = 0, y = 0;                 // next pixel, relative to the area
        uint64_t acc = 0;                      // partial pixel bits carried between words
        uint32_t accBits = 0;
        uint32_t first = 0, last = 0; // the pages of the area
    };

    void Write(uint32_t reg, uint32_t lo, uint32_t hi); // WriteRegister's value as its words
    void Latch(uint32_t reg, uint32_t lo, uint32_t hi);
    void Raise(uint64_t csrBit);
    void Kick(uint32_t xy, bool draw); // the low word of XYZ(F)2/3
    void Emit();
    void LoadClut(uint64_t tex0);
    void MaybeLoadClut(uint64_t tex0);
    void StartTransfer(TransferDir dir);
    void LocalCopy();
    static void CopyArea(GsMemory &mem, uint64_t buf, uint64_t pos, uint64_t reg);
    static bool PutImage(Transfer &t, GsMemory *mem, const uint64_t *data, uint32_t count);
    static bool PutPixel(Transfer &t, GsMemory *mem, uint32_t v); // false once the area is complete
    uint64_t AttrBits() const;
    void Misuse(const char *format, ...) __attribute__((format(printf, 2, 3)));

    GsMemory mem_;
    GsRasterizer raster_;
    std::unique_ptr<GsThreadedRaster> threaded_; // the machine's own when it has threads
    GsRasterBackend *own_ = &raster_;
    GsRasterBackend *backend_ = &raster_;

    uint64_t regs_[gsreg::kCount] = {};
    // The primitive handed to the back end, its vertices the vertex queue;
    // its register values are copied again only after a register other
    // than a vertex's has been written.
    GsPrimitive prim_ = {};
    uint32_t queued_ = 0;
    GsVertex cur_ = {}; // attributes of the next vertex (colour, ST, Q, UV, fog)
    bool envStale_ = true;
    // The primitive type and offset a vertex takes, latched until a register
    // other than a vertex's is written.
    bool kickStale_ = true;
    GsPrimType kickType_ = GsPrimType::kPoint;
    int32_t kickOfx_ = 0, kickOfy_ = 0;

    uint16_t clut_[512] = {};
    uint32_t cbp0_ = 0, cbp1_ = 0;
    Transfer xfer_;

    uint64_t priv_[16] = {}; // 0x0000-0x00F0 in steps of 0x10
    uint64_t csr_ = 0, imr_ = gscsr::kImrReset, busdir_ = 0, siglblid_ = 0;
    uint32_t misuseLogged_ = 0;
};

} // namespace hw
