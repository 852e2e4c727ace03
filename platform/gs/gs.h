#pragma once
// The graphics synthesiser: local memory, the general (drawing) registers of
// both contexts with the vertex queue, image transfers, and the privileged
// (display and control) registers. Kicked primitives go to a raster back end
// (the software rasteriser unless a test installs its own).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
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
    // The same write by the value's words, and the vertex registers' own:
    // inline and not virtual, for the GIF's loops (most of a frame's writes).
    void WriteWords(uint32_t reg, uint32_t lo, uint32_t hi) {
        if (reg == gsreg::kRgbaq)
            WriteRgbaq(lo, hi);
        else
            Write(reg, lo, hi);
    }
    void WriteRgbaq(uint32_t lo, uint32_t hi) {
        Latch(gsreg::kRgbaq, lo, hi);
        std::memcpy(&cur_.r, &lo, 4); // R, G, B and A in order
        std::memcpy(&cur_.q, &hi, 4);
    }
    void WriteSt(uint32_t lo, uint32_t hi) {
        Latch(gsreg::kSt, lo, hi);
        std::memcpy(&cur_.s, &lo, 4);
        std::memcpy(&cur_.t, &hi, 4);
    }
    void WriteUv(uint32_t lo, uint32_t hi) {
        Latch(gsreg::kUv, lo, hi);
        cur_.u = static_cast<int32_t>(gsf::kUvU.Get(lo));
        cur_.v = static_cast<int32_t>(gsf::kUvV.Get(lo));
    }
    void WriteFog(uint32_t lo, uint32_t hi) {
        Latch(gsreg::kFog, lo, hi);
        cur_.f = static_cast<uint8_t>(hi >> 24);
    }
    // XYZ2 (draw) or XYZ3.
    void WriteXyz(bool draw, uint32_t lo, uint32_t hi) {
        Latch(draw ? gsreg::kXyz2 : gsreg::kXyz3, lo, hi);
        cur_.z = hi;
        Kick(lo, draw);
    }
    // XYZF2 (draw) or XYZF3.
    void WriteXyzf(bool draw, uint32_t lo, uint32_t hi) {
        Latch(draw ? gsreg::kXyzf2 : gsreg::kXyzf3, lo, hi);
        cur_.f = static_cast<uint8_t>(hi >> 24);
        cur_.z = hi & 0xFFFFFF;
        Kick(lo, draw);
    }
    // The GIF's PACKED vertex loops of ST (st) or UV, then RGBAQ and XYZ2
    // (XYZ3 with ADC), loops x 3 quadwords at q, all at once: each loop
    // does what its three writes do, the registers are latched once at the
    // end. pathQ is the Q of the path's last ST (RGBAQ takes it), and the
    // loops' last ST leaves its own there.
    void WriteVertexLoops(const uint32_t *q, uint32_t loops, bool st, uint32_t &pathQ);
    // While on, sprites are held back and handed to the back end together
    // (a screen pass's strips), up to a write of anything but a vertex or
    // an unchanged register, and at the latest when turned off.
    void HoldSprites(bool on);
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

    // Local memory with every primitive drawn so far in it. Writes through
    // these may cover a queued upload's table pixels, so those are dropped.
    uint8_t *LocalMemory() {
        Sync();
        table_ = QueuedTable{};
        return mem_.Bytes();
    }
    GsMemory &memory() {
        Sync();
        table_ = QueuedTable{};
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
    // A register's value stored a word at a time (not built as one first).
    void Latch(uint32_t reg, uint32_t lo, uint32_t hi) {
        std::memcpy(&regs_[reg], &lo, 4);
        std::memcpy(reinterpret_cast<uint8_t *>(&regs_[reg]) + 4, &hi, 4);
    }
    void Raise(uint64_t csrBit);
    void Kick(uint32_t xy, bool draw); // the low word of XYZ(F)2/3
    template <bool kSt> void VertexLoops(const uint32_t *q, uint32_t loops, uint32_t &pathQ);
    void Emit();
    void FreshEnv(); // prim_'s register values copied again where stale
    void FlushSprites();
    void LoadClut(uint64_t tex0);
    void MaybeLoadClut(uint64_t tex0);
    void StartTransfer(TransferDir dir);
    void LocalCopy();
    static void CopyArea(GsMemory &mem, uint64_t buf, uint64_t pos, uint64_t reg);
    static bool Gather24(Transfer &t, uint64_t byte, uint32_t &px);
    static bool PutImage(Transfer &t, GsMemory *mem, const uint64_t *data, uint32_t count);
    static bool PutImage32(Transfer &t, GsMemory &mem, const uint64_t *data, uint32_t count);
    static bool SkipImage(Transfer &t, const uint64_t *data, uint32_t count);
    static bool SameImage(Transfer t, const GsMemory &mem, const uint64_t *data, uint32_t count);
    void NoteQueuedTable(const Transfer &at, const uint64_t *data, uint32_t count);
    void ForgetQueuedTable(uint32_t first, uint32_t last);
    bool FromQueuedTable(uint32_t cbp, uint32_t cpsm, bool eight, uint32_t first, uint32_t last);
    static bool SplitsByRows(const Transfer &t);
    static void PutImageRows(const Transfer &t, GsMemory &mem, const uint64_t *data, uint32_t count,
                             uint32_t part, uint32_t parts);
    static bool PutPixel(Transfer &t, GsMemory *mem, uint32_t v); // false once the area is complete
    uint64_t AttrBits() const {
        return gsf::kPrmodecontAc.Get(regs_[gsreg::kPrmodecont]) ? regs_[gsreg::kPrim]
                                                                 : regs_[gsreg::kPrmode];
    }
    void LatchKick();                   // what a vertex needs of PRIM, PRMODE(CONT) and XYOFFSET
    void AdvanceQueue(GsPrimType type); // after a primitive's last vertex
    void Misuse(const char *format, ...) __attribute__((format(printf, 2, 3)));
    static uint64_t SerialBase();
    static constexpr int kSerialCountBits = 40;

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
    // Sprites held back (while holding_, or through a packet's vertex
    // loops), handed on together so that a back end can draw a screen
    // pass's strips as one.
    static constexpr int kSpriteRun = 32;
    GsPrimitive sprites_[kSpriteRun] = {};
    int spriteCount_ = 0;
    bool holding_ = false;
    GsVertex cur_ = {}; // attributes of the next vertex (colour, ST, Q, UV, fog)
    bool envStale_ = true;
    // The primitive type and offset a vertex takes, latched until a register
    // other than a vertex's is written.
    bool kickStale_ = true;
    GsPrimType kickType_ = GsPrimType::kPoint;
    int32_t kickOfx_ = 0, kickOfy_ = 0;

    uint16_t clut_[512] = {};
    uint64_t clutVersion_ = 1; // changes whenever clut_'s contents do
    uint32_t cbp0_ = 0, cbp1_ = 0;
    Transfer xfer_;
    // The last upload left to the back end that filled a colour table's
    // area (at its buffer's corner, 16 x 16 pixels at most), with its
    // pixels: a table loaded from it while the upload is still queued
    // takes them instead of waiting, unless drawing came over them since.
    struct QueuedTable {
        bool filling = false, valid = false;
        uint32_t bp = 0, psm = 0, w = 0, h = 0, first = 0, last = 0;
        uint64_t ticket = 0; // the back end's count of drawing when it was complete
        uint32_t px[256] = {};
    };
    QueuedTable table_;

    uint64_t priv_[16] = {}; // 0x0000-0x00F0 in steps of 0x10
    uint64_t csr_ = 0, imr_ = gscsr::kImrReset, busdir_ = 0, siglblid_ = 0;
    uint32_t misuseLogged_ = 0;
    uint64_t serialBase_ = SerialBase(), serialCount_ = 0; // the drawing values' serials
};

// The vertex queue's stores and copies go in the same pieces (16, 16 and 8
// bytes), so a copy of a vertex just queued loads what a store holds whole
// (a load spanning several stores waits for them to complete).
static_assert(sizeof(GsVertex) == 40 && offsetof(GsVertex, x) == 0 && offsetof(GsVertex, r) == 12 &&
              offsetof(GsVertex, f) == 16 && offsetof(GsVertex, s) == 20 &&
              offsetof(GsVertex, u) == 32);
inline void GsCopyVertex(GsVertex &to, const GsVertex &from) {
    const uint8_t *f = reinterpret_cast<const uint8_t *>(&from);
    uint8_t *t = reinterpret_cast<uint8_t *>(&to);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f + 16));
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(f + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(t), a);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(t + 16), b);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(t + 32), c);
}

// Strips and fans keep the vertices their next primitive shares.
inline void Gs::AdvanceQueue(GsPrimType type) {
    switch (type) {
    case GsPrimType::kLineStrip:
        GsCopyVertex(prim_.v[0], prim_.v[1]);
        queued_ = 1;
        break;
    case GsPrimType::kTriStrip:
        GsCopyVertex(prim_.v[0], prim_.v[1]);
        GsCopyVertex(prim_.v[1], prim_.v[2]);
        queued_ = 2;
        break;
    case GsPrimType::kTriFan:
        GsCopyVertex(prim_.v[1], prim_.v[2]);
        queued_ = 2;
        break;
    default:
        queued_ = 0;
        break;
    }
}

__attribute__((always_inline)) inline void Gs::Kick(uint32_t xy, bool draw) {
    // Vertices per primitive type (none for the reserved type 7).
    static constexpr uint8_t kVerticesOf[8] = {1, 2, 2, 3, 3, 3, 2, 0};
    if (kickStale_)
        LatchKick();
    const GsPrimType type = kickType_;
    const uint32_t need = kVerticesOf[static_cast<uint32_t>(type)];
    if (need == 0) {
        Misuse("vertex for the reserved primitive type 7");
        queued_ = 0;
        return;
    }
    // The attributes were just stored a word at a time, so they are loaded
    // so (a wider load would wait for those stores to complete); the fog
    // byte goes out in the word it begins (the rest is padding).
    uint32_t rgba, s, t, q;
    std::memcpy(&rgba, &cur_.r, 4);
    std::memcpy(&s, &cur_.s, 4);
    std::memcpy(&t, &cur_.t, 4);
    std::memcpy(&q, &cur_.q, 4);
    const int32_t x = static_cast<int32_t>(gsf::kXyzX.Get(xy)) - kickOfx_;
    const int32_t y = static_cast<int32_t>(gsf::kXyzY.Get(xy)) - kickOfy_;
    uint8_t *to = reinterpret_cast<uint8_t *>(&prim_.v[queued_++]);
    _mm_storeu_si128(
        reinterpret_cast<__m128i *>(to),
        _mm_setr_epi32(x, y, static_cast<int32_t>(cur_.z), static_cast<int32_t>(rgba)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16),
                     _mm_setr_epi32(cur_.f, static_cast<int32_t>(s), static_cast<int32_t>(t),
                                    static_cast<int32_t>(q)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to + 32), _mm_setr_epi32(cur_.u, cur_.v, 0, 0));
    if (queued_ < need)
        return;
    if (draw)
        Emit();
    AdvanceQueue(type);
}

} // namespace hw
