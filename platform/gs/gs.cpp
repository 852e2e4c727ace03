// Register side of the graphics synthesiser. Vertex attributes (RGBAQ, ST,
// UV, FOG) are latched into the next vertex; XYZ(F)2 adds a vertex and draws
// once the primitive has enough, XYZ(F)3 adds one without drawing. Strips and
// fans keep the vertices their next primitive shares. Every drawn primitive
// carries the register values of its context to the raster back end (copied
// again only after a register changes), so pixel production never looks at
// the register file.
#include "platform/gs/gs.h"

#include "platform/core/log.h"
#include "platform/core/regs.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace hw {

namespace {

constexpr LogCategory kLog{"gs"};

bool Indexed(uint32_t p) {
    return GsPsmBits(p) == 8 || GsPsmBits(p) == 4;
}

// The privileged registers (the display ones read back as written).
constexpr uint64_t kCsrWritable = gscsr::kReset | gscsr::kSignal | gscsr::kFinish | gscsr::kHsint |
                                  gscsr::kVsint | gscsr::kEdwint;
constexpr RegisterInfo kPrivRegs[] = {
    {gspriv::kPmode, "PMODE", ~0ull},        {gspriv::kSmode1, "SMODE1", ~0ull},
    {gspriv::kSmode2, "SMODE2", ~0ull},      {gspriv::kSrfsh, "SRFSH", ~0ull},
    {gspriv::kSynch1, "SYNCH1", ~0ull},      {gspriv::kSynch2, "SYNCH2", ~0ull},
    {gspriv::kSyncv, "SYNCV", ~0ull},        {gspriv::kDispfb1, "DISPFB1", ~0ull},
    {gspriv::kDisplay1, "DISPLAY1", ~0ull},  {gspriv::kDispfb2, "DISPFB2", ~0ull},
    {gspriv::kDisplay2, "DISPLAY2", ~0ull},  {gspriv::kExtbuf, "EXTBUF", ~0ull},
    {gspriv::kExtdata, "EXTDATA", ~0ull},    {gspriv::kExtwrite, "EXTWRITE", ~0ull},
    {gspriv::kBgcolor, "BGCOLOR", ~0ull},    {gspriv::kCsr, "CSR", kCsrWritable},
    {gspriv::kImr, "IMR", gscsr::kImrReset}, {gspriv::kBusdir, "BUSDIR", 1},
    {gspriv::kSiglblid, "SIGLBLID", ~0ull},
};

static_assert(offsetof(GsVertex, g) == offsetof(GsVertex, r) + 1 &&
              offsetof(GsVertex, b) == offsetof(GsVertex, r) + 2 &&
              offsetof(GsVertex, a) == offsetof(GsVertex, r) + 3);

// Registers whose writes do more than set a value.
bool Acts(uint32_t reg) {
    switch (reg) {
    case gsreg::kTex0_1:
    case gsreg::kTex0_2:
    case gsreg::kTex2_1:
    case gsreg::kTex2_2:
    case gsreg::kTrxdir:
    case gsreg::kHwreg:
    case gsreg::kSignal:
    case gsreg::kFinish:
    case gsreg::kLabel:
        return true;
    default:
        return false;
    }
}

// A buffer's pages: pixels across and down one, and pages across the buffer.
struct PageShape {
    uint32_t pw, ph;
    uint64_t across;
};
PageShape PageShapeOf(uint32_t p, uint32_t bw) {
    const bool wide = p == psm::kT8 || p == psm::kT4; // 128 pixels a page row
    return {wide ? 128u : 64u,
            p == psm::kT4 ? 128u : ((GsPsmBits(p) == 16 || p == psm::kT8) ? 64u : 32u),
            wide ? GsMemory::PagesAcross8(bw) : bw};
}

// The 8 KB pages first to last the pixels [x0, x1] x [y0, y1] of a buffer
// may use; all of memory (and false) when their addresses wrap.
bool AreaPages(uint32_t p, uint32_t bp, uint32_t bw, uint32_t x0, uint32_t x1, uint32_t y0,
               uint32_t y1, uint32_t &first, uint32_t &last) {
    first = 0;
    last = kGsMemSize / kGsPageBytes - 1;
    if (x0 > x1 || y0 > y1 || x1 > 2047 || y1 > 2047)
        return false;
    const PageShape s = PageShapeOf(p, bw);
    const uint64_t base = static_cast<uint64_t>(bp) * kGsBlockBytes;
    const uint64_t lo = base + (x0 / s.pw + y0 / s.ph * s.across) * kGsPageBytes;
    const uint64_t hi = base + (x1 / s.pw + y1 / s.ph * s.across + 1) * kGsPageBytes;
    if (hi > kGsMemSize)
        return false;
    first = static_cast<uint32_t>(lo / kGsPageBytes);
    last = static_cast<uint32_t>((hi - 1) / kGsPageBytes);
    return true;
}

// Whether a 32-bit page keeps each even-odd pair of pixels of a row in two
// words side by side, the first at an even word.
bool Pairs32(const uint16_t *tbl) {
    for (uint32_t at = 0; at < 32 * 64; at += 2)
        if (tbl[at] % 2 || tbl[at + 1] != tbl[at] + 1)
            return false;
    return true;
}

} // namespace

void Gs::Init() {
    Sync();
    mem_.Init();
    raster_.Init(&mem_);
    if (threaded_)
        threaded_->Init(&mem_);
    backend_ = own_;
    Reset();
}

void Gs::SetBackend(GsRasterBackend *backend) {
    if (spriteCount_)
        FlushSprites();
    Sync();
    table_ = QueuedTable{}; // its count of drawing was the other back end's
    backend_ = backend ? backend : own_;
}

void Gs::SetThreads(int threads) {
    if (spriteCount_)
        FlushSprites();
    Sync();
    table_ = QueuedTable{};
    const bool own = backend_ == own_;
    threaded_.reset();
    own_ = &raster_;
    if (threads > 1) {
        threaded_ = std::make_unique<GsThreadedRaster>(threads);
        threaded_->Init(&mem_);
        own_ = threaded_.get();
    }
    if (own)
        backend_ = own_;
}

void Gs::Reset() {
    spriteCount_ = 0;
    holding_ = false;
    std::memset(regs_, 0, sizeof regs_);
    regs_[gsreg::kPrmodecont] = 1;
    envStale_ = kickStale_ = true;
    queued_ = 0;
    cur_ = GsVertex{};
    cur_.q = 1.0f;
    std::memset(clut_, 0, sizeof clut_);
    clutVersion_++;
    cbp0_ = cbp1_ = 0;
    xfer_ = Transfer{};
    table_ = QueuedTable{};
    std::memset(priv_, 0, sizeof priv_);
    csr_ = 0;
    imr_ = gscsr::kImrReset;
    busdir_ = 0;
    siglblid_ = 0;
}

void Gs::Misuse(const char *format, ...) {
    // Only the first few misuses are reported (of any kind), not one per pixel.
    if (misuseLogged_ >= 16)
        return;
    misuseLogged_++;
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Log(kLog, LogKind::kMisuse, "%s", line);
}

void Gs::Raise(uint64_t bit) {
    csr_ |= bit;
    if (!(imr_ & (bit << 8)) && onInterrupt)
        onInterrupt();
}

void Gs::LatchKick() {
    kickType_ = gsf::kPrimType.As<GsPrimType>(regs_[gsreg::kPrim]);
    const uint64_t off = regs_[gsreg::kXyoffset_1 + gsf::kPrimCtxt.Get(AttrBits())];
    kickOfx_ = static_cast<int32_t>(gsf::kXyoffsetOfx.Get(off));
    kickOfy_ = static_cast<int32_t>(gsf::kXyoffsetOfy.Get(off));
    kickStale_ = false;
}

void Gs::WriteRegister(uint32_t reg, uint64_t v) {
    // The value arrives on the stack as two words; loaded as one it waits
    // for both to be stored (a stalled load), so it is read a word at a time
    // (volatile: the compiler would merge the halves again).
    const volatile uint32_t *const half = reinterpret_cast<const volatile uint32_t *>(&v);
    WriteWords(reg, half[0], half[1]);
}

__attribute__((noinline)) void Gs::Write(uint32_t reg, uint32_t lo, uint32_t hi) {
    if (reg >= gsreg::kCount) {
        if (reg != gsreg::kNop)
            Misuse("write to unknown register 0x%02x", reg);
        return;
    }
    // The vertex registers (most of what is written) leave the values a
    // primitive carries; any other register may be one of them. The most
    // frequent is tested first (direct branches predict better than the
    // switch's table).
    if (reg == gsreg::kXyz2) {
        WriteXyz(true, lo, hi);
        return;
    }
    switch (reg) {
    case gsreg::kSt:
        WriteSt(lo, hi);
        return;
    case gsreg::kUv:
        WriteUv(lo, hi);
        return;
    case gsreg::kFog:
        WriteFog(lo, hi);
        return;
    case gsreg::kXyzf2:
    case gsreg::kXyzf3:
        WriteXyzf(reg == gsreg::kXyzf2, lo, hi);
        return;
    case gsreg::kXyz3:
        WriteXyz(false, lo, hi);
        return;
    default:
        break;
    }
    // A register written again with the value it holds leaves the values a
    // primitive carries as they are (a renderer sends its states again and
    // again); the registers whose writes act still act. Compared a word at a
    // time: the value built from its words on the stack and read back whole
    // would wait for both stores.
    uint32_t held[2];
    std::memcpy(held, &regs_[reg], sizeof held);
    if (held[0] == lo && held[1] == hi && !Acts(reg)) {
        if (reg == gsreg::kPrim)
            queued_ = 0;
        return;
    }
    // Sprites held back are drawn before anything else can change or use
    // what they draw with.
    if (spriteCount_)
        FlushSprites();
    Latch(reg, lo, hi);
    envStale_ = kickStale_ = true;
    if (reg == gsreg::kPrim) { // the most frequent of the rest
        queued_ = 0;
        return;
    }
    const uint64_t v = static_cast<uint64_t>(hi) << 32 | lo;
    switch (reg) {
    case gsreg::kTex0_1:
    case gsreg::kTex0_2:
        MaybeLoadClut(v);
        break;
    case gsreg::kTex2_1:
    case gsreg::kTex2_2: {
        // TEX2 rewrites only the format and colour-table fields of TEX0.
        const uint32_t t0 = reg == gsreg::kTex2_1 ? gsreg::kTex0_1 : gsreg::kTex0_2;
        regs_[t0] = (regs_[t0] & ~gsf::kTex2Fields) | (v & gsf::kTex2Fields);
        MaybeLoadClut(regs_[t0]);
        break;
    }
    case gsreg::kTrxdir:
        StartTransfer(gsf::kTrxdirXdir.As<TransferDir>(v));
        break;
    case gsreg::kHwreg:
        WriteImage(&v, 1);
        break;
    case gsreg::kSignal: {
        const uint64_t id = gsf::kSignalId.Get(v), mask = gsf::kSignalIdmsk.Get(v);
        siglblid_ = (siglblid_ & ~mask) | (id & mask);
        Raise(gscsr::kSignal);
        break;
    }
    case gsreg::kFinish:
        Sync(); // drawing is complete when the register arrives
        Raise(gscsr::kFinish);
        break;
    case gsreg::kLabel: {
        const uint64_t id = gsf::kSignalId.Get(v), mask = gsf::kSignalIdmsk.Get(v);
        siglblid_ = (siglblid_ & ~(mask << 32)) | ((id & mask) << 32);
        break;
    }
    default:
        break;
    }
}

void Gs::WriteVertexLoops(const uint32_t *q, uint32_t loops, bool st, uint32_t &pathQ) {
    if (loops == 0)
        return;
    if (st)
        VertexLoops<true>(q, loops, pathQ);
    else
        VertexLoops<false>(q, loops, pathQ);
}

// Each vertex is built from its quadwords straight into the vertex queue;
// the attributes a loop does not write (fog, and UV or ST) are the current
// ones throughout, and the current ones and the registers take the last
// loop's values at the end.
template <bool kSt> void Gs::VertexLoops(const uint32_t *q, uint32_t loops, uint32_t &pathQ) {
    static constexpr uint8_t kVerticesOf[8] = {1, 2, 2, 3, 3, 3, 2, 0};
    if (kickStale_)
        LatchKick();
    const GsPrimType type = kickType_;
    const uint32_t need = kVerticesOf[static_cast<uint32_t>(type)];
    // The vertex's three stores built in registers from the loop's
    // quadwords: position less the offset, depth and colour; fog, S, T
    // and Q; U and V. What a loop does not write is the same throughout.
    uint32_t s, t, qv = pathQ;
    std::memcpy(&s, &cur_.s, 4);
    std::memcpy(&t, &cur_.t, 4);
    const __m128i fog = _mm_cvtsi32_si128(cur_.f);
    const __m128i offset = _mm_setr_epi32(kickOfx_, kickOfy_, 0, 0);
    const __m128i xyzMask = _mm_setr_epi32(0xFFFF, 0xFFFF, -1, 0);
    const __m128i byteMask = _mm_set1_epi32(0xFF), uvMask = _mm_setr_epi32(0x3FFF, 0x3FFF, 0, 0);
    const __m128i uvHeld = _mm_setr_epi32(cur_.u, cur_.v, 0, 0);
    const __m128i stHeld = _mm_setr_epi32(cur_.f, static_cast<int32_t>(s), static_cast<int32_t>(t),
                                          static_cast<int32_t>(qv));
    const __m128i zero = _mm_setzero_si128();
    const uint32_t *last2 = nullptr, *last3 = nullptr; // the last loops with XYZ2, with XYZ3
    const uint32_t *end = q + 12 * loops;
    // Nothing is written between the loops' sprites but their vertices, so
    // they are handed on together at the end.
    const bool held = holding_;
    holding_ = true;
    for (; q != end; q += 12) {
        const bool draw = !(q[11] >> 15 & 1); // ADC: XYZ3, no drawing
        (draw ? last2 : last3) = q;
        if (need == 0) {
            Misuse("vertex for the reserved primitive type 7");
            queued_ = 0;
            continue;
        }
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 4));
        const __m128i d2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 8));
        const __m128i rgba =
            _mm_packus_epi16(_mm_packs_epi32(_mm_and_si128(d1, byteMask), zero), zero);
        const __m128i xyz = _mm_sub_epi32(_mm_and_si128(d2, xyzMask), offset);
        uint8_t *to = reinterpret_cast<uint8_t *>(&prim_.v[queued_++]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                         _mm_unpacklo_epi64(xyz, _mm_unpacklo_epi32(_mm_srli_si128(xyz, 8), rgba)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16),
                         kSt ? _mm_or_si128(_mm_slli_si128(d0, 4), fog) : stHeld);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + 32),
                         kSt ? uvHeld : _mm_and_si128(d0, uvMask));
        if (queued_ < need)
            continue;
        if (draw)
            Emit();
        AdvanceQueue(type);
    }
    holding_ = held;
    if (!held && spriteCount_)
        FlushSprites();
    // What the loops' writes leave behind them.
    const uint32_t *lastLoop = end - 12;
    if (kSt) {
        s = lastLoop[0];
        t = lastLoop[1];
        qv = lastLoop[2];
        Latch(gsreg::kSt, s, t);
        std::memcpy(&cur_.s, &s, 4);
        std::memcpy(&cur_.t, &t, 4);
        pathQ = qv;
    } else {
        const uint32_t u = lastLoop[0] & 0x3FFF, v = lastLoop[1] & 0x3FFF;
        Latch(gsreg::kUv, u | v << 16, 0);
        cur_.u = static_cast<int32_t>(u);
        cur_.v = static_cast<int32_t>(v);
    }
    const uint32_t rgba = (lastLoop[4] & 0xFF) | (lastLoop[5] & 0xFF) << 8 |
                          (lastLoop[6] & 0xFF) << 16 | (lastLoop[7] & 0xFF) << 24;
    WriteRgbaq(rgba, qv);
    if (last2)
        Latch(gsreg::kXyz2, (last2[8] & 0xFFFF) | (last2[9] & 0xFFFF) << 16, last2[10]);
    if (last3)
        Latch(gsreg::kXyz3, (last3[8] & 0xFFFF) | (last3[9] & 0xFFFF) << 16, last3[10]);
    cur_.z = lastLoop[10];
}

// Serials are unique in the process, so a back end fed by several
// synthesisers never takes one's values for another's: each synthesiser
// counts its own under a number of its own (a shared counter would be one
// locked cache line written by every synthesiser at every state, which
// also waits for all the stores before it).
uint64_t Gs::SerialBase() {
    static std::atomic<uint32_t> made{0};
    return static_cast<uint64_t>(++made) << kSerialCountBits;
}

void Gs::Emit() {
    FreshEnv();
    GsPrimitive &p = prim_;
    p.count = queued_; // the vertex queue is the primitive's own
    if (holding_ && p.type == GsPrimType::kSprite) {
        sprites_[spriteCount_++] = p;
        if (spriteCount_ == kSpriteRun)
            FlushSprites();
        return;
    }
    if (spriteCount_)
        FlushSprites();
    if (backend_ == &raster_) // a direct call for the machine's own
        raster_.Draw(p);
    else
        backend_->Draw(p);
}

void Gs::HoldSprites(bool on) {
    holding_ = on;
    if (!on && spriteCount_)
        FlushSprites();
}

void Gs::FlushSprites() {
    if (spriteCount_ == 1) {
        if (backend_ == &raster_)
            raster_.Draw(sprites_[0]);
        else
            backend_->Draw(sprites_[0]);
    } else if (backend_ == &raster_) {
        raster_.DrawSprites(sprites_, spriteCount_);
    } else {
        backend_->DrawSprites(sprites_, spriteCount_);
    }
    spriteCount_ = 0;
}

void Gs::FreshEnv() {
    GsPrimitive &p = prim_;
    if (envStale_) {
        const uint64_t prim = regs_[gsreg::kPrim];
        const uint64_t attr = AttrBits();
        p.type = gsf::kPrimType.As<GsPrimType>(prim);
        GsDrawEnv &e = p.env;
        const uint32_t k = gsf::kPrimCtxt.Get(attr);
        e.prim = (attr & gsf::kPrimAttributes) | (prim & gsf::kPrimType.Mask());
        e.frame = regs_[gsreg::kFrame_1 + k];
        e.zbuf = regs_[gsreg::kZbuf_1 + k];
        e.tex0 = regs_[gsreg::kTex0_1 + k];
        e.tex1 = regs_[gsreg::kTex1_1 + k];
        e.clamp = regs_[gsreg::kClamp_1 + k];
        e.test = regs_[gsreg::kTest_1 + k];
        e.alpha = regs_[gsreg::kAlpha_1 + k];
        e.scissor = regs_[gsreg::kScissor_1 + k];
        e.fba = regs_[gsreg::kFba_1 + k];
        e.miptbp1 = regs_[gsreg::kMiptbp1_1 + k];
        e.miptbp2 = regs_[gsreg::kMiptbp2_1 + k];
        e.pabe = regs_[gsreg::kPabe];
        e.dthe = regs_[gsreg::kDthe];
        e.dimx = regs_[gsreg::kDimx];
        e.colclamp = regs_[gsreg::kColclamp];
        e.texa = regs_[gsreg::kTexa];
        e.fogcol = regs_[gsreg::kFogcol];
        e.scanmsk = regs_[gsreg::kScanmsk];
        e.clut = clut_;
        e.clutVersion = clutVersion_;
        if (++serialCount_ >> kSerialCountBits) { // a new number once the count runs out
            serialBase_ = SerialBase();
            serialCount_ = 1;
        }
        e.serial = serialBase_ | serialCount_;
        envStale_ = false;
    }
}

void Gs::MaybeLoadClut(uint64_t tex0) {
    if (!Indexed(gsf::kTex0Psm.Get(tex0)))
        return;
    const uint32_t cbp = gsf::kTex0Cbp.Get(tex0);
    switch (gsf::kTex0Cld.As<ClutLoad>(tex0)) {
    case ClutLoad::kLoad:
        LoadClut(tex0);
        break;
    case ClutLoad::kLoadKeepCbp0:
        LoadClut(tex0);
        cbp0_ = cbp;
        break;
    case ClutLoad::kLoadKeepCbp1:
        LoadClut(tex0);
        cbp1_ = cbp;
        break;
    case ClutLoad::kLoadIfNotCbp0:
        if (cbp != cbp0_) {
            LoadClut(tex0);
            cbp0_ = cbp;
        }
        break;
    case ClutLoad::kLoadIfNotCbp1:
        if (cbp != cbp1_) {
            LoadClut(tex0);
            cbp1_ = cbp;
        }
        break;
    default: // kKeep keeps the buffer; 6 and 7 are reserved
        break;
    }
}

// Storage mode 1 keeps a table as a small image at the base (16 x 16 entries
// for 8-bit indices, with index bits 3 and 4 swapped in the row-major
// position; 8 x 2 for 4-bit ones); mode 2 keeps it as one row of a buffer at
// (COU x 16, COV).
void Gs::LoadClut(uint64_t tex0) {
    const uint32_t cbp = gsf::kTex0Cbp.Get(tex0), cpsm = gsf::kTex0Cpsm.Get(tex0);
    const bool eight = GsPsmBits(gsf::kTex0Psm.Get(tex0)) == 8;
    const uint32_t count = eight ? 256 : 16;
    const uint32_t offset = eight ? 0 : gsf::kTex0Csa.Get(tex0) * 16;
    const bool csm2 = gsf::kTex0Csm.As<ClutStorage>(tex0) == ClutStorage::kCsm2;
    const uint64_t texclut = regs_[gsreg::kTexclut];
    if (cpsm != psm::kCt32 && cpsm != psm::kCt16 && cpsm != psm::kCt16s) {
        Misuse("colour table in a format other than 32, 16 or 16S-bit colour");
        return;
    }
    if (csm2 && cpsm == psm::kCt32)
        Misuse("colour table storage mode 2 with 32-bit entries");
    // Only drawing into the table's own pages is waited for.
    uint32_t first, last;
    if (csm2) {
        const uint32_t x = gsf::kTexclutCou.Get(texclut) * 16, y = gsf::kTexclutCov.Get(texclut);
        AreaPages(cpsm, cbp, gsf::kTexclutCbw.Get(texclut), x, x + count - 1, y, y, first, last);
    } else {
        AreaPages(cpsm, cbp, 1, 0, eight ? 15 : 7, 0, eight ? 15 : 1, first, last);
    }
    // A table in the pixels of a queued upload that filled it, with no
    // drawing over them since, is taken from those pixels, which are what
    // its pages hold once written: asking first whether they are written
    // would wait for the calls under way.
    const bool queued = !csm2 && FromQueuedTable(cbp, cpsm, eight, first, last);
    if (!queued && !backend_->PagesFree(first, last, false))
        Sync();
    // A table loaded again as it was (a state that loads it at every use)
    // keeps its number.
    bool changed = false;
    auto put = [&](uint32_t at, uint32_t v) {
        changed |= clut_[at] != static_cast<uint16_t>(v);
        clut_[at] = static_cast<uint16_t>(v);
    };
    for (uint32_t i = 0; i < count; i++) {
        uint32_t x, y, bw = 1;
        if (csm2) {
            x = gsf::kTexclutCou.Get(texclut) * 16 + i;
            y = gsf::kTexclutCov.Get(texclut);
            bw = gsf::kTexclutCbw.Get(texclut);
        } else if (eight) {
            x = (i & 7) | ((i & 0x10) >> 1);
            y = ((i & 0xE0) >> 4) | ((i & 8) >> 3);
        } else {
            x = i & 7;
            y = i >> 3;
        }
        const uint32_t c =
            queued ? table_.px[y * table_.w + x] : mem_.ReadPixel(cpsm, cbp, bw, x, y);
        if (cpsm == psm::kCt32) {
            const uint32_t e = (offset + i) & 255;
            put(e, c & 0xFFFF);
            put(e + 256, c >> 16);
        } else {
            put((offset + i) & 511, c & 0xFFFF);
        }
    }
    clutVersion_ += changed;
}

void Gs::StartTransfer(TransferDir dir) {
    const uint64_t buf = regs_[gsreg::kBitbltbuf], pos = regs_[gsreg::kTrxpos],
                   reg = regs_[gsreg::kTrxreg];
    xfer_ = Transfer{};
    xfer_.w = gsf::kTrxregRrw.Get(reg);
    xfer_.h = gsf::kTrxregRrh.Get(reg);
    if (dir == TransferDir::kHostToLocal) {
        xfer_.psm = gsf::kBitbltDpsm.Get(buf);
        xfer_.bp = gsf::kBitbltDbp.Get(buf);
        xfer_.bw = gsf::kBitbltDbw.Get(buf);
        xfer_.sx = gsf::kTrxposDsax.Get(pos);
        xfer_.sy = gsf::kTrxposDsay.Get(pos);
    } else if (dir == TransferDir::kLocalToHost) {
        xfer_.psm = gsf::kBitbltSpsm.Get(buf);
        xfer_.bp = gsf::kBitbltSbp.Get(buf);
        xfer_.bw = gsf::kBitbltSbw.Get(buf);
        xfer_.sx = gsf::kTrxposSsax.Get(pos);
        xfer_.sy = gsf::kTrxposSsay.Get(pos);
    } else if (dir == TransferDir::kLocal) {
        LocalCopy();
        return;
    } else {
        return;
    }
    if (!GsPsmValid(xfer_.psm)) {
        Misuse("image transfer in an unknown pixel format");
        return;
    }
    if (xfer_.w == 0 || xfer_.h == 0)
        return;
    xfer_.dir = dir;
    AreaPages(xfer_.psm, xfer_.bp, xfer_.bw, xfer_.sx, xfer_.sx + xfer_.w - 1, xfer_.sy,
              xfer_.sy + xfer_.h - 1, xfer_.first, xfer_.last);
}

void Gs::LocalCopy() {
    const uint64_t buf = regs_[gsreg::kBitbltbuf], pos = regs_[gsreg::kTrxpos],
                   reg = regs_[gsreg::kTrxreg];
    const uint32_t spsm = gsf::kBitbltSpsm.Get(buf), dpsm = gsf::kBitbltDpsm.Get(buf);
    if (!GsPsmValid(spsm) || !GsPsmValid(dpsm)) {
        Misuse("local copy in an unknown pixel format");
        return;
    }
    if (GsPsmBits(spsm) != GsPsmBits(dpsm))
        Misuse("local copy between formats of different pixel sizes");
    const uint32_t w = gsf::kTrxregRrw.Get(reg), h = gsf::kTrxregRrh.Get(reg);
    if (w == 0 || h == 0)
        return;
    const uint32_t sx = gsf::kTrxposSsax.Get(pos), sy = gsf::kTrxposSsay.Get(pos),
                   dx = gsf::kTrxposDsax.Get(pos), dy = gsf::kTrxposDsay.Get(pos);
    uint32_t sf, sl, df, dl;
    AreaPages(spsm, gsf::kBitbltSbp.Get(buf), gsf::kBitbltSbw.Get(buf), sx, sx + w - 1, sy,
              sy + h - 1, sf, sl);
    AreaPages(dpsm, gsf::kBitbltDbp.Get(buf), gsf::kBitbltDbw.Get(buf), dx, dx + w - 1, dy,
              dy + h - 1, df, dl);
    // Copied now when no drawing under way touches either area, else by the
    // back end in order with the drawing.
    GsMemory *mem = &mem_;
    ForgetQueuedTable(df, dl);
    if (backend_->PagesKnownFree(sf, sl, false) && backend_->PagesKnownFree(df, dl, true))
        CopyArea(*mem, buf, pos, reg);
    else
        backend_->Order(std::min(sf, df), std::max(sl, dl),
                        [mem, buf, pos, reg] { CopyArea(*mem, buf, pos, reg); });
}

// The direction bits set the order in which an overlapping copy runs.
void Gs::CopyArea(GsMemory &mem, uint64_t buf, uint64_t pos, uint64_t reg) {
    const uint32_t spsm = gsf::kBitbltSpsm.Get(buf), dpsm = gsf::kBitbltDpsm.Get(buf);
    const uint32_t w = gsf::kTrxregRrw.Get(reg), h = gsf::kTrxregRrh.Get(reg),
                   dir = gsf::kTrxposDir.Get(pos);
    const uint32_t sbp = gsf::kBitbltSbp.Get(buf), sbw = gsf::kBitbltSbw.Get(buf),
                   dbp = gsf::kBitbltDbp.Get(buf), dbw = gsf::kBitbltDbw.Get(buf);
    const uint32_t sx = gsf::kTrxposSsax.Get(pos), sy = gsf::kTrxposSsay.Get(pos),
                   dx = gsf::kTrxposDsax.Get(pos), dy = gsf::kTrxposDsay.Get(pos);
    const bool up = dir & 1, left = dir & 2; // rows bottom first; columns right first
    for (uint32_t j = 0; j < h; j++) {
        const uint32_t y = up ? h - 1 - j : j;
        for (uint32_t i = 0; i < w; i++) {
            const uint32_t x = left ? w - 1 - i : i;
            const uint32_t v = mem.ReadPixel(spsm, sbp, sbw, sx + x, sy + y);
            mem.WritePixel(dpsm, dbp, dbw, dx + x, dy + y, v);
        }
    }
}

bool Gs::PutPixel(Transfer &t, GsMemory *mem, uint32_t v) {
    if (mem)
        mem->WritePixel(t.psm, t.bp, t.bw, t.sx + t.x, t.sy + t.y, v);
    if (++t.x == t.w) {
        t.x = 0;
        if (++t.y == t.h) {
            t.dir = TransferDir::kNone;
            return false;
        }
    }
    return true;
}

void Gs::WriteImage(const uint64_t *data, uint32_t count) {
    if (count == 0)
        return;
    if (spriteCount_)
        FlushSprites();
    if (xfer_.dir != TransferDir::kHostToLocal) {
        Misuse("image data without a host-to-local transfer");
        return;
    }
    // Written now when no drawing under way touches the area, else by the
    // back end in order with the drawing (the transfer's state moves on
    // here). Only what the back end knows without waiting is asked: the
    // pieces of an upload over pages in use each find the piece before
    // still queued, and asking again after each would wait for all the
    // calls sent to be taken in, a piece at a time.
    bool beyond;
    if (backend_->PagesKnownFree(xfer_.first, xfer_.last, true)) {
        ForgetQueuedTable(xfer_.first, xfer_.last);
        beyond = PutImage(xfer_, &mem_, data, count);
    } else if (backend_->PagesKnownFree(xfer_.first, xfer_.last, false) &&
               SameImage(xfer_, mem_, data, count)) {
        // Drawing under way only reads the area and the data is what it
        // holds already (a texture put again where it still lies): nothing
        // to order behind the reads.
        ForgetQueuedTable(xfer_.first, xfer_.last);
        beyond = SkipImage(xfer_, data, count);
    } else {
        Transfer at = xfer_;
        beyond = SkipImage(xfer_, data, count);
        GsMemory *mem = &mem_;
        std::vector<uint64_t> words(data, data + count);
        if (SplitsByRows(at)) {
            // The buffer's arrangement decides which part writes a word.
            const uint64_t key =
                static_cast<uint64_t>(at.psm) << 40 | static_cast<uint64_t>(at.bw) << 32 | at.bp;
            backend_->OrderParts(
                xfer_.first, xfer_.last, key,
                [mem, at, words = std::move(words)](uint32_t part, uint32_t parts) {
                    PutImageRows(at, *mem, words.data(), static_cast<uint32_t>(words.size()), part,
                                 parts);
                });
        } else {
            backend_->Order(xfer_.first, xfer_.last, [mem, at, words = std::move(words)]() mutable {
                PutImage(at, mem, words.data(), static_cast<uint32_t>(words.size()));
            });
        }
        NoteQueuedTable(at, data, count);
    }
    if (beyond)
        Misuse("image data beyond the end of the transfer area");
}

// Keeps the pixels of a queued upload that fills a colour table's area, a
// piece at a time; any other upload over its pages forgets them.
void Gs::NoteQueuedTable(const Transfer &at, const uint64_t *data, uint32_t count) {
    const bool shaped = at.sx == 0 && at.sy == 0 && at.w <= 16 && at.h <= 16 &&
                        (at.psm == psm::kCt32 || at.psm == psm::kCt16 || at.psm == psm::kCt16s);
    if (!shaped) {
        ForgetQueuedTable(at.first, at.last);
        return;
    }
    QueuedTable &t = table_;
    if (at.x == 0 && at.y == 0) {
        t = QueuedTable{};
        t.filling = true;
        t.bp = at.bp;
        t.psm = at.psm;
        t.w = at.w;
        t.h = at.h;
        t.first = at.first;
        t.last = at.last;
    } else if (!t.filling || t.bp != at.bp || t.psm != at.psm || t.w != at.w || t.h != at.h) {
        t.filling = t.valid = false; // a piece of a transfer begun elsewhere
        return;
    }
    const uint32_t bits = GsPsmBits(at.psm), each = 64 / bits, all = at.w * at.h;
    uint32_t i = at.y * at.w + at.x;
    for (uint32_t n = 0; n < count && i < all; n++)
        for (uint32_t k = 0; k < each && i < all; k++)
            t.px[i++] = static_cast<uint32_t>(data[n] >> (k * bits)) & (bits == 32 ? ~0u : 0xFFFFu);
    if (i == all) {
        t.filling = false;
        t.valid = true;
        t.ticket = backend_->DrawTicket();
    }
}

void Gs::ForgetQueuedTable(uint32_t first, uint32_t last) {
    if ((table_.filling || table_.valid) && first <= table_.last && table_.first <= last)
        table_.filling = table_.valid = false;
}

// Whether a table to load at cbp (its pages first to last not yet free)
// lies whole in the queued upload's pixels, with no drawing over them since.
bool Gs::FromQueuedTable(uint32_t cbp, uint32_t cpsm, bool eight, uint32_t first, uint32_t last) {
    const QueuedTable &t = table_;
    return t.valid && t.bp == cbp && t.psm == cpsm && t.w >= (eight ? 16u : 8u) &&
           t.h >= (eight ? 16u : 2u) && !backend_->DrawnSince(first, last, t.ticket);
}

// Whether putting count words of image data from the transfer's next pixel
// on would leave memory as it is.
bool Gs::SameImage(Transfer t, const GsMemory &mem, const uint64_t *data, uint32_t count) {
    const uint32_t bits = GsPsmBits(t.psm);
    if (bits == 0)
        return false;
    auto same = [&](uint32_t v) {
        const bool held = mem.ReadPixel(t.psm, t.bp, t.bw, t.sx + t.x, t.sy + t.y) == v;
        PutPixel(t, nullptr, v); // moves on, writing nothing
        return held;
    };
    for (uint32_t n = 0; n < count && t.dir == TransferDir::kHostToLocal; n++) {
        const uint64_t w = data[n];
        if (bits == 24) {
            for (int b = 0; b < 8 && t.dir == TransferDir::kHostToLocal; b++) {
                uint32_t px;
                if (Gather24(t, (w >> (b * 8)) & 0xFF, px) && !same(px))
                    return false;
            }
            continue;
        }
        const uint64_t mask = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
        for (uint32_t i = 0; i < 64 / bits && t.dir == TransferDir::kHostToLocal; i++)
            if (!same(static_cast<uint32_t>((w >> (i * bits)) & mask)))
                return false;
    }
    return true;
}

// PutImage's moves through the area without its writes: whole pixels at
// once but where 24-bit pixels lie across words (their bits are carried).
bool Gs::SkipImage(Transfer &t, const uint64_t *data, uint32_t count) {
    const uint32_t bits = GsPsmBits(t.psm);
    if (bits == 24)
        return PutImage(t, nullptr, data, count);
    const uint64_t each = 64 / bits, at = static_cast<uint64_t>(t.y) * t.w + t.x,
                   left = static_cast<uint64_t>(t.h) * t.w - at; // pixels up to the area's end
    if (count * each >= left) {
        t.dir = TransferDir::kNone;
        return (left + each - 1) / each < count; // words after the one that ends it
    }
    const uint64_t to = at + count * each;
    t.y = static_cast<uint32_t>(to / t.w);
    t.x = static_cast<uint32_t>(to % t.w);
    return false;
}

// Whether an upload's rows may go in apart: its pixels lie whole in bytes
// of the data (none across two pieces of it), and each word of memory is
// reached by one pixel of the area (inside its buffer's width, short of the
// end of memory), so rows in groups of 8, a block's height, reach words and
// cache lines apart.
bool Gs::SplitsByRows(const Transfer &t) {
    const uint32_t bits = GsPsmBits(t.psm);
    if (bits != 32 && bits != 16 && bits != 8)
        return false;
    const PageShape s = PageShapeOf(t.psm, t.bw);
    uint32_t first, last;
    return s.across != 0 && t.sx + t.w <= s.across * s.pw &&
           AreaPages(t.psm, t.bp, t.bw, t.sx, t.sx + t.w - 1, t.sy, t.sy + t.h - 1, first, last);
}

// PutImage's writes (from the transfer's next pixel on) to the rows whose
// group of 8 rows falls to part of parts, the groups going round the parts.
void Gs::PutImageRows(const Transfer &t, GsMemory &mem, const uint64_t *data, uint32_t count,
                      uint32_t part, uint32_t parts) {
    const uint32_t bytes = GsPsmBits(t.psm) / 8;
    const uint8_t *from = reinterpret_cast<const uint8_t *>(data);
    uint64_t left = static_cast<uint64_t>(count) * 8 / bytes; // pixels in the data
    const uint16_t *tbl = bytes == 4 ? GsMemory::TableOf(t.psm) : nullptr;
    static const bool ct32 = Pairs32(kGsSwizzle.ct32), z32 = Pairs32(kGsSwizzle.z32);
    const bool pairs = (tbl == kGsSwizzle.ct32 && ct32) || (tbl == kGsSwizzle.z32 && z32);
    uint32_t *words = mem.Words();
    for (uint32_t x = t.x, y = t.y; left && y < t.h; x = 0, y++) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(t.w - x, left));
        const uint32_t row = t.sy + y, at = t.sx + x;
        if ((row >> 3) % parts == part) {
            uint32_t i = 0;
            // As in PutImage32: two pixels from an even column land whole.
            if (pairs && n > 1 && (at & 1) == 0 && (at & 2047) + n <= 2048) {
                const uint32_t page = (row >> 5) * t.bw, rowAt = (row & 31) << 6;
                for (; i + 1 < n; i += 2) {
                    const uint32_t c = at + i;
                    std::memcpy(
                        &words[(t.bp * 64 + ((c >> 6) + page) * 2048 + tbl[rowAt | (c & 63)]) &
                               0xFFFFF],
                        from + 4 * static_cast<size_t>(i), 8);
                }
            }
            for (; i < n; i++) {
                uint32_t v;
                if (bytes == 4) {
                    std::memcpy(&v, from + 4 * static_cast<size_t>(i), 4);
                    words[GsMemory::Addr32(tbl, t.bp, t.bw, at + i, row)] = v;
                    continue;
                }
                if (bytes == 2) {
                    uint16_t h;
                    std::memcpy(&h, from + 2 * static_cast<size_t>(i), 2);
                    v = h;
                } else {
                    v = from[i];
                }
                mem.WritePixel(t.psm, t.bp, t.bw, at + i, row, v);
            }
        }
        from += static_cast<size_t>(n) * bytes;
        left -= n;
    }
}

// Takes a byte of 24-bit image data; true, with the pixel, once it is whole.
bool Gs::Gather24(Transfer &t, uint64_t byte, uint32_t &px) {
    t.acc |= byte << t.accBits;
    t.accBits += 8;
    if (t.accBits < 24)
        return false;
    px = static_cast<uint32_t>(t.acc);
    t.acc = 0;
    t.accBits = 0;
    return true;
}

// Puts count words of image data into memory (none without it) from the
// transfer's next pixel on; true when data is left past the end of the area.
// PutImage's 32-bit pixels a row of the area at a time, the row's page
// base and table row found once; the transfer's fields kept in locals (the
// stores into memory could alias them).
bool Gs::PutImage32(Transfer &t, GsMemory &mem, const uint64_t *data, uint32_t count) {
    if (t.dir != TransferDir::kHostToLocal)
        return count > 1;
    const uint16_t *tbl = GsMemory::TableOf(t.psm);
    static const bool ct32 = Pairs32(kGsSwizzle.ct32), z32 = Pairs32(kGsSwizzle.z32);
    const bool pairs = (tbl == kGsSwizzle.ct32 && ct32) || (tbl == kGsSwizzle.z32 && z32);
    const uint8_t *const bytes = reinterpret_cast<const uint8_t *>(data);
    uint32_t *const words = mem.Words();
    const uint32_t w = t.w, h = t.h, sx = t.sx, sy = t.sy, base = t.bp * 64, bw = t.bw;
    uint32_t x = t.x, y = t.y;
    const uint64_t pixels = 2 * static_cast<uint64_t>(count);
    uint64_t i = 0;
    while (i < pixels) {
        const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(w - x, pixels - i));
        const uint32_t row = (sy + y) & 2047;
        const uint16_t *trow = tbl + ((row & 31) << 6);
        const uint32_t rowBase = base + (row >> 5) * bw * 2048;
        uint32_t k = 0;
        // Two pixels from an even column on land whole: the pair is side
        // by side in memory (the data's pixels are in order in its bytes).
        if (pairs) {
            if (((sx + x) & 1) && run) {
                const uint32_t col = (sx + x) & 2047;
                std::memcpy(&words[(rowBase + (col >> 6) * 2048 + trow[col & 63]) & 0xFFFFF],
                            bytes + 4 * i, 4);
                k = 1;
            }
            for (; k + 1 < run; k += 2) {
                const uint32_t col = (sx + x + k) & 2047;
                std::memcpy(&words[(rowBase + (col >> 6) * 2048 + trow[col & 63]) & 0xFFFFF],
                            bytes + 4 * (i + k), 8);
            }
        }
        for (; k < run; k++) {
            const uint32_t col = (sx + x + k) & 2047;
            const uint64_t word = data[(i + k) >> 1];
            words[(rowBase + (col >> 6) * 2048 + trow[col & 63]) & 0xFFFFF] =
                static_cast<uint32_t>(word >> (32 * ((i + k) & 1)));
        }
        i += run;
        x += run;
        if (x == w) {
            x = 0;
            if (++y == h) {
                t.x = x;
                t.y = y;
                t.dir = TransferDir::kNone;
                return ((i - 1) >> 1) + 1 < count; // words after the one that ends it
            }
        }
    }
    t.x = x;
    t.y = y;
    return false;
}

bool Gs::PutImage(Transfer &t, GsMemory *mem, const uint64_t *data, uint32_t count) {
    const uint32_t bits = GsPsmBits(t.psm);
    if (bits == 32 && mem)
        return PutImage32(t, *mem, data, count);
    for (uint32_t n = 0; n < count; n++) {
        const uint64_t w = data[n];
        if (bits == 24) {
            for (int b = 0; b < 8; b++) {
                uint32_t px;
                if (Gather24(t, (w >> (b * 8)) & 0xFF, px) && !PutPixel(t, mem, px))
                    break;
            }
        } else if (bits == 32) {
            const uint16_t *tbl = GsMemory::TableOf(t.psm);
            for (int i = 0; i < 2 && t.dir == TransferDir::kHostToLocal; i++) {
                if (mem)
                    mem->Words()[GsMemory::Addr32(tbl, t.bp, t.bw, (t.sx + t.x) & 2047,
                                                  (t.sy + t.y) & 2047)] =
                        static_cast<uint32_t>(w >> (32 * i));
                if (++t.x == t.w) {
                    t.x = 0;
                    if (++t.y == t.h)
                        t.dir = TransferDir::kNone;
                }
            }
        } else {
            const uint64_t mask = (1ull << bits) - 1;
            for (uint32_t i = 0; i < 64 / bits; i++)
                if (!PutPixel(t, mem, static_cast<uint32_t>((w >> (i * bits)) & mask)))
                    break;
        }
        if (t.dir != TransferDir::kHostToLocal)
            return n + 1 < count;
    }
    return false;
}

uint32_t Gs::ReadImage(uint64_t *data, uint32_t count) {
    if (spriteCount_)
        FlushSprites();
    if (xfer_.dir != TransferDir::kLocalToHost) {
        if (count)
            Misuse("image read without a local-to-host transfer");
        return 0;
    }
    if (!backend_->PagesFree(xfer_.first, xfer_.last, false))
        Sync();
    const uint32_t bits = GsPsmBits(xfer_.psm);
    uint32_t n = 0;
    while (n < count) {
        if (xfer_.dir !=
            TransferDir::kLocalToHost) { // the area is complete: the last word goes out padded
            if (xfer_.accBits)
                data[n++] = xfer_.acc;
            xfer_.acc = 0;
            xfer_.accBits = 0;
            break;
        }
        const uint64_t v =
            mem_.ReadPixel(xfer_.psm, xfer_.bp, xfer_.bw, xfer_.sx + xfer_.x, xfer_.sy + xfer_.y);
        if (++xfer_.x == xfer_.w) {
            xfer_.x = 0;
            if (++xfer_.y == xfer_.h)
                xfer_.dir = TransferDir::kNone;
        }
        if (xfer_.accBits + bits < 64) {
            xfer_.acc |= v << xfer_.accBits;
            xfer_.accBits += bits;
            continue;
        }
        // The word is full; a 24-bit pixel may straddle into the next one.
        const uint32_t take = 64 - xfer_.accBits;
        data[n++] = xfer_.acc | ((v & ((1ull << take) - 1)) << xfer_.accBits);
        xfer_.accBits = bits - take;
        xfer_.acc = xfer_.accBits ? v >> take : 0;
    }
    return n;
}

uint64_t Gs::ReadPrivileged(uint32_t offset) {
    offset &= 0x1FF0;
    if (!FindRegister(kPrivRegs, offset)) {
        Misuse("read of unknown privileged register 0x%04x", offset);
        return 0;
    }
    switch (offset) {
    case gspriv::kCsr:
        return csr_ | gscsr::kFifoEmpty | (gscsr::kRevision << 16);
    case gspriv::kImr:
        return imr_;
    case gspriv::kBusdir:
        return busdir_;
    case gspriv::kSiglblid:
        return siglblid_;
    default:
        return priv_[offset >> 4];
    }
}

void Gs::WritePrivileged(uint32_t offset, uint64_t v) {
    offset &= 0x1FF0;
    const RegisterInfo *r = FindRegister(kPrivRegs, offset);
    if (!r) {
        Misuse("write to unknown privileged register 0x%04x", offset);
        return;
    }
    v &= r->writeMask;
    switch (offset) {
    case gspriv::kCsr:
        if (v & gscsr::kReset) {
            const uint64_t field = csr_ & gscsr::kField;
            Reset();
            csr_ = field;
            return;
        }
        csr_ &= ~v; // writing 1 clears an event
        return;
    case gspriv::kImr:
        imr_ = v;
        return;
    case gspriv::kBusdir:
        busdir_ = v;
        return;
    case gspriv::kSiglblid:
        siglblid_ = v;
        return;
    default:
        priv_[offset >> 4] = v;
        return;
    }
}

void Gs::VBlankStart() {
    csr_ ^= gscsr::kField;
    Raise(gscsr::kVsint);
}

// The end of the blank changes no register: the field and the event were
// latched at its start.
void Gs::VBlankEnd() {}

uint32_t Gs::IoRead32(uint32_t addr) {
    const uint64_t v = ReadPrivileged(addr & 0x1FFF);
    return static_cast<uint32_t>((addr & 4) ? v >> 32 : v);
}

void Gs::IoWrite32(uint32_t addr, uint32_t value) {
    const uint32_t off = addr & 0x1FF0;
    if (off == gspriv::kCsr) {
        if (!(addr & 4))
            WritePrivileged(off, value);
        return;
    }
    const uint64_t old = off < 0x100 ? priv_[off >> 4] : ReadPrivileged(off);
    WritePrivileged(off, (addr & 4) ? ((old & 0xFFFFFFFFull) | (static_cast<uint64_t>(value) << 32))
                                    : ((old & ~0xFFFFFFFFull) | value));
}

uint64_t Gs::IoRead64(uint32_t addr) {
    return ReadPrivileged(addr & 0x1FFF);
}

void Gs::IoWrite64(uint32_t addr, uint64_t value) {
    WritePrivileged(addr & 0x1FFF, value);
}

} // namespace hw
