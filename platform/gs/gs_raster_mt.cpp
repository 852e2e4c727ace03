// Rasterising on worker threads. The register side's calls go through a
// ring to a feeding thread of their own (a primitive's drawing values and
// colour table with it only when they changed, since the table it points
// to is valid only during Draw); that thread copies each primitive into a
// batch and hands full batches to the workers. The bands of rows go round
// lanes, a few for each worker (each band split in four columns, a lane
// each: the lanes come in fours); a lane walks every batch in order and
// draws each primitive into its bands, and a worker walks any lane that
// has entries to walk and no other worker holds (its own first), so a slow
// processor or a heavy band holds up only its lane. A pixel's memory is
// then only ever touched by the lane that owns the pixel, in primitive
// order, as long as each page is reached through one buffer arrangement
// (base, width and page table) and is not also read as a texture. Where
// that does not hold, the stream itself keeps the order, so the register
// side never waits for drawing:
// - a barrier entry holds every lane until all have finished what came
//   before it;
// - a primitive whose own frame, depth and texture pages overlap, or whose
//   buffers wrap (past the buffer width or the end of memory), is drawn
//   whole by one lane between two barriers; where the drawing values
//   alone cannot tell, the texels the primitive's own coordinates reach
//   decide;
// - the pages drawn into since the last barrier are kept with the
//   arrangement that drew them, and the pages read with the arrangement
//   that read them (any, for textures); a primitive that would reach a
//   kept page another way (a texture reading what was drawn, a buffer over
//   another buffer or over what a texture read) comes after a barrier.
// Anything outside drawing that reads or writes local memory waits for
// the workers (the register side calls Sync).
#include "platform/gs/gs_raster_mt.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace hw {

namespace {

// Rows of one band, bands going round the lanes: a page of 32-bit pixels,
// or fine or finest bands where a stretch of drawing crowds into few rows
// (as a far view's many small triangles do), each stretch taking the size
// that spread its work best last time.
constexpr int kBandRows = 32;
constexpr int kFineRows = 8;
constexpr int kFinestRows = 4;
// Rows of a band in a block of 32 rows that holds most of a stretch's work
// (half-page bands there set up a small triangle again less often than
// finer ones, and share the block between two row lanes).
constexpr int kCrowdedRows = 16;
static_assert((kBandRows & (kBandRows - 1)) == 0 && (kFineRows & (kFineRows - 1)) == 0 &&
              (kFinestRows & (kFinestRows - 1)) == 0);
constexpr uint32_t kBatchPrims = 256; // primitives a batch
constexpr uint32_t kBatchCluts = 8;   // colour tables a batch
constexpr uint32_t kBatchEnvs = 64;   // sets of drawing values a batch
constexpr uint32_t kBatches = 32;     // batches under way at once
constexpr uint32_t kClutHalves = 512; // the colour-table buffer
constexpr uint32_t kPages = kGsMemSize / kGsPageBytes;
constexpr uint32_t kArrangements = 32;     // buffer arrangements kept between waits
constexpr uint8_t kAnyArrangement = 255;   // pages read at any pixel (a texture)
constexpr uint8_t kWorkArrangement = 254;  // pages a transfer's work writes
constexpr uint8_t kPartsArrangement = 253; // pages the parts of a work write
static_assert(kArrangements < kPartsArrangement);
constexpr uint8_t kEveryLane = 255; // a work whose parts go round the lanes
constexpr int kGsMaxRow = 2047;
// Checks before sleeping, some ten microseconds' worth: the other side
// mostly answers within that, and past it the processor goes to threads
// with work (a busy or smaller machine loses no more than its share).
constexpr int kSpins = 500;
// Where the workers and the two threads that feed them take at most two
// thirds of the machine's cores, checks for some four hundred microseconds:
// a wait at a barrier behind a heavy band then mostly ends without a sleep,
// whose round of wakes (one worker waking the next) would cost the short
// stretches after it more. With fewer cores to spare the spinning would
// take them from the threads with work.
constexpr int kLongSpins = 20000;
bool LongSpins(int workers) {
    return (static_cast<unsigned>(workers) + 2) * 3 <= std::thread::hardware_concurrency() * 2;
}
constexpr uint32_t kAhead = 8;      // entries written ahead of their lines' ownership
constexpr uint32_t kCallsAhead = 8; // calls read ahead of their lines
constexpr uint32_t kCalls = 8192;   // the register side's calls under way (slots of the ring)
// Slots handed over at once: the counter's line, which the feeding thread
// reads as it waits, moves seldom (and its store's fence waits on it seldom).
constexpr uint32_t kCallChunk = 128;
constexpr uint32_t kSendAhead = 32; // slots owned ahead of the register side's writes
// Lanes a worker: the bands go round the lanes, and a worker draws any lane
// that has entries to walk, so a slow processor or a heavy band holds no
// other worker at a barrier. Three, or four where that makes the lanes
// come in fours: a band split in columns is set up for fewer lanes than
// rows spread over as many lanes (18 row lanes at six workers set up a
// quarter more triangles than 3 row lanes of four columns), and six
// workers finish a frame sooner on 6 row lanes of four than on 3, the
// stretches between barriers then spread more evenly.
constexpr int LanesPerWorker(int workers) {
    return workers % 4 == 0 ? 3 : 4;
}
constexpr bool LanesInFours() {
    for (int n = 2; n <= kGsMaxThreads; n++)
        if (n * LanesPerWorker(n) % 4 != 0)
            return false;
    return true;
}
static_assert(LanesInFours());
constexpr int kMaxLanes = kGsMaxThreads * 4;
static_assert(kMaxLanes < 64); // an entry's lanes are bits of a word
// Columns of a band: where the lanes come in fours, a band's rows go to
// four lanes, split at columns 128, 256 and 384 (the last lane taking the
// rest), so that crowded rows spread over more workers without a band
// height's setting up again, and each lane keeps a compact block of
// pixels. Pages are 64 pixels across: no page is split between columns.
constexpr int kColumns = 4;
constexpr int kColumnPixels = 128;
constexpr int kGsMaxCol = 2047;
static_assert(kColumnPixels % 64 == 0);

// The bands of rows of a stretch: every row in bands of rows, or (fine not
// 0) the blocks of 32 rows with a bit set in fine in bands of rows, the
// others one band each.
struct Bands {
    int rows = kBandRows;
    uint64_t fine = 0;
};
static_assert(GsBandLayout::kBlockRows == kBandRows &&
              GsBandLayout::kBlocks * GsBandLayout::kBlockRows == kGsMaxRow + 1);

inline void Pause() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// Asks for the cache lines of [p, p + bytes) to be owned by this core
// before they are written (a no-op where the processor lacks it).
inline void PrefetchForWrite(const void *p, size_t bytes) {
    const char *c = static_cast<const char *>(p);
    for (size_t i = 0; i < bytes; i += 64) {
#if defined(__i386__) || defined(__x86_64__)
        asm volatile("prefetchw %0" ::"m"(c[i]));
#else
        __builtin_prefetch(c + i, 1);
#endif
    }
}

// Asks for every cache line of [p, p + bytes) to be read soon.
inline void PrefetchForRead(const void *p, size_t bytes) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{63},
                    last = reinterpret_cast<uintptr_t>(p) + bytes - 1;
    for (uintptr_t at = first; at <= last; at += 64)
        __builtin_prefetch(reinterpret_cast<const void *>(at));
}

// A hash of register values, for finding what was found for them before.
uint64_t HashOf(const uint64_t *values, size_t count) {
    uint64_t h = 0;
    for (size_t i = 0; i < count; i++)
        h = (h ^ values[i]) * 0x9e3779b97f4a7c15ull;
    return h;
}

enum class EntryKind : uint8_t {
    kBands,   // every lane draws its bands of rows
    kWhole,   // one lane draws every row (between two barriers)
    kBarrier, // every lane waits here for all the others
    kWork,    // one lane runs a piece of work on memory (between two barriers), or each a part
};

// The register side's calls as they go to the feeding thread, a slot each;
// drawing values and colour tables take their bytes in the slots after
// theirs, and only when they change.
enum class CallKind : uint8_t { kDraw, kEnv, kClut, kOrder };
struct Call {
    CallKind kind;
    GsPrimType type;
    uint8_t count;
    bool flag;     // kOrder: a work in parts; kEnv: the values point to a colour table
    uint32_t more; // slots of bytes after this one
    union {
        GsVertex v[3];
        struct {
            uint32_t first, last;
            uint64_t key;
        } order;
    };
};
static_assert(sizeof(Call) == 128);
constexpr uint32_t kEnvSlots = (sizeof(GsDrawEnv) + sizeof(Call) - 1) / sizeof(Call);
constexpr uint32_t kClutSlots = (kClutHalves * 2 + sizeof(Call) - 1) / sizeof(Call);

// A primitive but for its drawing values, which the lanes keep from the
// entry that last changed them (every lane walks every entry in order):
// most primitives share them with the one before, and the entries stay
// small for the register side to write and the workers to read. Two whole
// lines: every lane an entry reaches fetches them from the feeding
// thread's, and a banded primitive's lanes are in the batch's look, not in
// the entry.
struct alignas(64) Entry {
    GsPrimType type;
    EntryKind kind;
    int8_t clut; // a colour table of the batch that holds from this one on, or -1
    int8_t env;  // drawing values of the batch that hold from this one on, or -1
    uint8_t count;
    uint8_t lane; // kWhole, kWork: the lane that draws or runs it (kEveryLane: each a part)
    union {
        GsVertex v[3]; // kBands, kWhole
        struct {
            uint64_t reach;  // the lanes whose arrivals it counts
            uint64_t number; // from 1 in order
            uint64_t due;    // the arrivals counted once it is passed
            uint32_t count;  // barrier entries queued up to this one
            int32_t rows;    // the band rows of what follows
            uint64_t fine;   // and its blocks of rows in those bands (0: every row)
        } barrier;           // kBarrier
        uint32_t work;       // kWork: its work in the batch's
    };
};
static_assert(sizeof(Entry) == 128 && offsetof(Entry, v) == 8);
static_assert(kGsMaxThreads * 4 < kEveryLane);
static_assert(kBatchCluts <= 127 && kBatchEnvs <= 127);
// In an entry's look beside its lanes: it brings drawing values or a colour
// table, which every lane takes.
constexpr uint64_t kTakesValues = uint64_t{1} << 63;

struct Batch {
    Entry entries[kBatchPrims];
    // The lanes that have anything to do with each entry: a banded
    // primitive's own (and kTakesValues where it brings values), every lane
    // for anything else; read first, eight to a line.
    uint64_t look[kBatchPrims];
    uint16_t cluts[kBatchCluts][kClutHalves];
    GsDrawEnv envs[kBatchEnvs]; // their colour tables left out
    uint32_t count = 0, clutCount = 0, envCount = 0;
    std::vector<std::function<void(uint32_t, uint32_t)>> work; // what the kWork entries run
};

// Pages lo to hi (inclusive) of local memory, round its end: lo is a page
// of memory, and pages from kPages on stand for those from 0 again (hi
// below lo + kPages).
struct PageSpan {
    uint32_t lo = 0, hi = 0;
};
constexpr PageSpan kAllPages{0, kPages - 1};

bool Overlap(const PageSpan &a, const PageSpan &b) {
    auto meet = [](uint32_t lo1, uint32_t hi1, uint32_t lo2, uint32_t hi2) {
        return lo1 <= hi2 && lo2 <= hi1;
    };
    return meet(a.lo, a.hi, b.lo, b.hi) || meet(a.lo + kPages, a.hi + kPages, b.lo, b.hi) ||
           meet(a.lo, a.hi, b.lo + kPages, b.hi + kPages);
}

// The pages the pixels [x0, x1] x [y0, y1] of a buffer at block bp, bw
// pages wide (pw x ph pixels a page), may use (addresses wrap round
// memory); false when they could reach past the end of memory.
bool SpanOf(uint32_t bp, uint32_t bw, int pw, int ph, int x0, int x1, int y0, int y1,
            PageSpan &out) {
    const int64_t base = static_cast<int64_t>(bp) * kGsBlockBytes;
    const int64_t lo = base + (x0 / pw + static_cast<int64_t>(y0 / ph) * bw) * kGsPageBytes;
    const int64_t hi = base + (x1 / pw + static_cast<int64_t>(y1 / ph) * bw + 1) * kGsPageBytes;
    const int64_t first = lo / kGsPageBytes, last = (hi - 1) / kGsPageBytes;
    if (last - first + 1 >= kPages) {
        out = kAllPages;
    } else {
        out.lo = static_cast<uint32_t>(first % kPages);
        out.hi = out.lo + static_cast<uint32_t>(last - first);
    }
    return hi <= kGsMemSize;
}

// Pixels a page of a frame or depth format.
int PageRows(uint32_t p) {
    return GsPsmBits(p) == 16 ? 64 : 32;
}

// The page table that tells a buffer's arrangements apart in bands of
// rows: none where every page lies in one band whatever order its pixels
// take inside it.
static_assert(kBandRows % 32 == 0);
const uint16_t *BandTable(uint32_t p, int rows) {
    return PageRows(p) <= rows ? nullptr : GsMemory::TableOf(p);
}

// A buffer's arrangement of pixels over its pages.
struct Arrangement {
    uint32_t bp, bw;
    const uint16_t *tbl;
    bool operator==(const Arrangement &) const = default;
};

// What the register side does with the primitives of one set of drawing
// values, found once for them.
struct Plan {
    uint64_t serial = 0;
    int rows = kBandRows; // the band rows it was found for
    bool apart = false;   // drawn by the workers
    int sx0 = 0, sx1 = -1, sy0 = 0, sy1 = -1;
    PageSpan frame, z;
    Arrangement frameAt{}, zAt{};
    bool zUsed = false, zWritten = false;
    PageSpan tex[7];
    int levels = 0;         // texture levels read (0 untextured)
    bool byTexels = false;  // apart but for the whole texture: the texels reached may tell
    uint64_t kept = 0;      // the kept pages' version its pages were found and kept in
    uint64_t keptBatch = 0; // and the batch their stamps were last moved to
};

// v / 16 rounded down and up, for positions in 1/16 pixel.
int32_t Floor16(int32_t v) {
    return v >> 4;
}
int32_t Ceil16(int32_t v) {
    return (v >> 4) + ((v & 15) != 0);
}

int64_t FloorDiv16(int64_t v) {
    return v >= 0 ? v / 16 : -((-v + 15) / 16);
}
int64_t CeilDiv16(int64_t v) {
    return -FloorDiv16(-v);
}

// Texels [u0, u1] x [v0, v1] of a level.
struct TexelBox {
    int u0, u1, v0, v1;
};

// The pages the texture's levels may read: every texel the wrap modes can
// give, at each level up to the maximum, or those of boxes (one a level).
int TextureSpans(const GsDrawEnv &e, PageSpan out[7], const TexelBox *boxes = nullptr) {
    uint32_t p = gsf::kTex0Psm.Get(e.tex0);
    if (!GsPsmValid(p))
        p = psm::kCt32;
    const uint32_t bits = GsPsmBits(p);
    const bool wide = (p == psm::kT8 || p == psm::kT4); // 128 texels a page row
    const int pw = wide ? 128 : 64;
    const int ph = p == psm::kT4 ? 128 : ((bits == 16 || p == psm::kT8) ? 64 : 32);
    const int w0 = 1 << std::min<uint32_t>(gsf::kTex0Tw.Get(e.tex0), 10);
    const int h0 = 1 << std::min<uint32_t>(gsf::kTex0Th.Get(e.tex0), 10);
    const int minu = static_cast<int>(gsf::kClampMinu.Get(e.clamp)),
              maxu = static_cast<int>(gsf::kClampMaxu.Get(e.clamp)),
              minv = static_cast<int>(gsf::kClampMinv.Get(e.clamp)),
              maxv = static_cast<int>(gsf::kClampMaxv.Get(e.clamp));
    // Levels past the first are read only by the mipmapping filters.
    const bool mipmapped = gsf::kTex1Mmin.As<TexMin>(e.tex1) >= TexMin::kNearestMipNearest;
    const int levels =
        mipmapped ? static_cast<int>(std::min<uint32_t>(gsf::kTex1Mxl.Get(e.tex1), 6)) + 1 : 1;
    for (int n = 0; n < levels; n++) {
        uint32_t tbp = gsf::kTex0Tbp0.Get(e.tex0), tbw = gsf::kTex0Tbw.Get(e.tex0);
        if (n > 0) {
            const uint64_t mip = n <= 3 ? e.miptbp1 : e.miptbp2;
            tbp = gsf::kMiptbpTbp[(n - 1) % 3].Get(mip);
            tbw = gsf::kMiptbpTbw[(n - 1) % 3].Get(mip);
        }
        if (wide)
            tbw = GsMemory::PagesAcross8(tbw);
        const int umax = std::max({std::max(w0 >> n, 1) - 1, (minu | maxu) >> n, maxu >> n});
        const int vmax = std::max({std::max(h0 >> n, 1) - 1, (minv | maxv) >> n, maxv >> n});
        const TexelBox all{0, umax, 0, vmax}, &b = boxes ? boxes[n] : all;
        SpanOf(tbp, tbw, pw, ph, b.u0, b.u1, b.v0, b.v1, out[n]);
    }
    return levels;
}

// Texture levels apart from the frame and from a depth buffer written (one
// only read may share pages with a texture).
bool TextureApart(const Plan &plan) {
    for (int n = 0; n < plan.levels; n++)
        if (Overlap(plan.tex[n], plan.frame) || (plan.zWritten && Overlap(plan.tex[n], plan.z)))
            return false;
    return true;
}

// The texels [a, b] of a level size texels across a primitive may read
// when its texel coordinates lie between lo and hi (inclusive, or exclusive
// at hi when exact), under a repeat or clamp mode; false for the region
// modes.
bool TexelRange(double lo, double hi, bool exact, int size, TexWrap mode, int &a, int &b) {
    if (mode != TexWrap::kRepeat && mode != TexWrap::kClamp)
        return false;
    a = 0;
    b = size - 1;
    if (!(lo > -1e6 && hi < 1e6 && lo <= hi))
        return true;
    // Two texels to spare but for exact ranges: bilinear neighbours and
    // rounding. Clamped, the texels lie between the range's clamped ends;
    // repeated, either inside one copy of the texture or anywhere across it.
    const int lo2 = static_cast<int>(std::floor(lo)) - (exact ? 0 : 2),
              hi2 = static_cast<int>(std::ceil(hi)) + (exact ? -1 : 2);
    if (mode == TexWrap::kClamp) {
        a = std::clamp(lo2, 0, size - 1);
        b = std::clamp(hi2, 0, size - 1);
    } else if (lo2 >= 0 && hi2 <= size - 1) {
        a = lo2;
        b = std::max(hi2, lo2);
    }
    return true;
}

// The texel coordinates a UV sprite reaches along one axis, from the first
// vertex's (at its corner) towards the second's (short of it, as pixels
// end before the far corner): [lo, hi), or (lo, hi] taken as [lo, hi + 1).
void SpriteRange(int32_t first, int32_t second, int32_t firstAt, int32_t secondAt, double &lo,
                 double &hi) {
    const int32_t in = firstAt <= secondAt ? first : second,
                  out = firstAt <= secondAt ? second : first;
    lo = std::min(in, out) / 16.0;
    hi = in <= out ? out / 16.0 : in / 16.0 + 1.0;
}

// The texels [a, b] a level size texels across reads when its coordinates
// in 1/16 texel lie in [lo16, hi16]: the nearest texel's, or both
// neighbours' under bilinear filtering, through any wrap mode but the
// region repeat (false).
bool AxisTexels(int64_t lo16, int64_t hi16, bool bilinear, int size, TexWrap mode, int mn, int mx,
                int &a, int &b) {
    int64_t lo = (lo16 - (bilinear ? 8 : 0)) >> 4, hi = ((hi16 - (bilinear ? 8 : 0)) >> 4);
    if (bilinear)
        hi++;
    switch (mode) {
    case TexWrap::kRepeat:
        a = 0;
        b = size - 1;
        if (lo >= 0 && hi <= size - 1) {
            a = static_cast<int>(lo);
            b = static_cast<int>(hi);
        }
        return true;
    case TexWrap::kClamp:
        a = static_cast<int>(std::clamp<int64_t>(lo, 0, size - 1));
        b = static_cast<int>(std::clamp<int64_t>(hi, 0, size - 1));
        return true;
    case TexWrap::kRegionClamp: // monotonic: the ends' texels bound the rest
        a = static_cast<int>(std::min<int64_t>(std::max<int64_t>(lo, mn), mx));
        b = static_cast<int>(std::min<int64_t>(std::max<int64_t>(hi, mn), mx));
        return true;
    default:
        return false;
    }
}

// The coordinates in 1/16 texel an ST sprite of one Q reaches along one
// axis over its pixels [p0, p1] (the rasteriser takes a pixel's value at
// its corner), widened by a bound on the float steps' rounding: a few
// roundings a pixel, each under 2^-24 of the largest value, taken four
// times over.
bool StAxis(int32_t at0, int32_t at1, float c0, float c1, float q, int size, int p0, int p1,
            int64_t &lo16, int64_t &hi16) {
    const double k = static_cast<double>(size) * 16.0 / q, d = at1 - at0;
    const double e0 = c0 + (c1 - static_cast<double>(c0)) * (p0 * 16.0 - at0) / d;
    const double e1 = c0 + (c1 - static_cast<double>(c0)) * (p1 * 16.0 - at0) / d;
    const double u0 = e0 * k, u1 = e1 * k;
    const double big = std::max({std::fabs(u0), std::fabs(u1), 16.0});
    if (!(big < 1e8))
        return false;
    const double eps = (p1 - p0 + 16.0) * big * std::ldexp(1.0, -22) + 1.0;
    lo16 = static_cast<int64_t>(std::floor(std::min(u0, u1) - eps));
    hi16 = static_cast<int64_t>(std::floor(std::max(u0, u1) + eps));
    return true;
}

// The texels an ST sprite reads at each level when both its vertices hold
// one Q: S / Q and T / Q are then linear across it, so its extreme pixels
// bound every coordinate. False for other primitives and when no pixel is
// drawn.
bool StSpriteBoxes(const GsPrimitive &p, int levels, TexelBox boxes[7]) {
    const GsDrawEnv &e = p.env;
    const GsVertex &a = p.v[0], &b = p.v[1];
    if (p.type != GsPrimType::kSprite || gsf::kPrimFst.Get(e.prim) || a.q != b.q || !(a.q > 0.0f) ||
        !(a.q < 1e30f) || a.x == b.x || a.y == b.y)
        return false;
    for (const GsVertex *v : {&a, &b})
        if (!(std::fabs(v->s) < 1e6f) || !(std::fabs(v->t) < 1e6f))
            return false;
    auto ceil16 = [](int32_t v) { return static_cast<int>(CeilDiv16(v)); };
    const int x0 =
        std::max(ceil16(std::min(a.x, b.x)), static_cast<int>(gsf::kScissorX0.Get(e.scissor)));
    const int x1 =
        std::min(ceil16(std::max(a.x, b.x)) - 1, static_cast<int>(gsf::kScissorX1.Get(e.scissor)));
    const int y0 =
        std::max(ceil16(std::min(a.y, b.y)), static_cast<int>(gsf::kScissorY0.Get(e.scissor)));
    const int y1 =
        std::min(ceil16(std::max(a.y, b.y)) - 1, static_cast<int>(gsf::kScissorY1.Get(e.scissor)));
    if (x0 > x1 || y0 > y1)
        return false;
    const int w = 1 << std::min<uint32_t>(gsf::kTex0Tw.Get(e.tex0), 10);
    const int h = 1 << std::min<uint32_t>(gsf::kTex0Th.Get(e.tex0), 10);
    int64_t ulo, uhi, vlo, vhi;
    if (!StAxis(a.x, b.x, a.s, b.s, a.q, w, x0, x1, ulo, uhi) ||
        !StAxis(a.y, b.y, a.t, b.t, a.q, h, y0, y1, vlo, vhi))
        return false;
    const bool bilinear = gsf::kTex1Mmag.As<TexMag>(e.tex1) == TexMag::kLinear ||
                          gsf::kTex1Mmin.As<TexMin>(e.tex1) == TexMin::kLinear ||
                          gsf::kTex1Mmin.As<TexMin>(e.tex1) >= TexMin::kLinearMipNearest;
    const TexWrap wms = gsf::kClampWms.As<TexWrap>(e.clamp),
                  wmt = gsf::kClampWmt.As<TexWrap>(e.clamp);
    const int minu = static_cast<int>(gsf::kClampMinu.Get(e.clamp)),
              maxu = static_cast<int>(gsf::kClampMaxu.Get(e.clamp)),
              minv = static_cast<int>(gsf::kClampMinv.Get(e.clamp)),
              maxv = static_cast<int>(gsf::kClampMaxv.Get(e.clamp));
    for (int l = 0; l < levels; l++) {
        if (!AxisTexels(ulo >> l, uhi >> l, bilinear, std::max(w >> l, 1), wms, minu >> l,
                        maxu >> l, boxes[l].u0, boxes[l].u1) ||
            !AxisTexels(vlo >> l, vhi >> l, bilinear, std::max(h >> l, 1), wmt, minv >> l,
                        maxv >> l, boxes[l].v0, boxes[l].v1))
            return false;
    }
    return true;
}

// The plan for one primitive from the texels its vertices reach at each
// level (a primitive's texture coordinates over its pixels lie between its
// vertices', perspective or not, while Q keeps one sign; a UV sprite's
// without filtering exactly so); false when that does not set the texture
// apart either.
bool ByTexels(const GsPrimitive &p, const Plan &plan, Plan &out) {
    const GsDrawEnv &e = p.env;
    TexelBox boxes[7];
    if (StSpriteBoxes(p, plan.levels, boxes)) {
        out = plan;
        TextureSpans(e, out.tex, boxes);
        out.apart = TextureApart(out);
        return out.apart;
    }
    const int w = 1 << std::min<uint32_t>(gsf::kTex0Tw.Get(e.tex0), 10);
    const int h = 1 << std::min<uint32_t>(gsf::kTex0Th.Get(e.tex0), 10);
    const bool fst = gsf::kPrimFst.Get(e.prim);
    const TexMin mmin = gsf::kTex1Mmin.As<TexMin>(e.tex1);
    const bool nearest = gsf::kTex1Mmag.As<TexMag>(e.tex1) == TexMag::kNearest &&
                         (mmin == TexMin::kNearest || mmin == TexMin::kNearestMipNearest ||
                          mmin == TexMin::kNearestMipLinear);
    const bool exact = fst && nearest && p.type == GsPrimType::kSprite;
    double ulo = 1e9, uhi = -1e9, vlo = 1e9, vhi = -1e9;
    const uint32_t n = std::min<uint32_t>(p.count, 3);
    if (exact) {
        SpriteRange(p.v[0].u, p.v[1].u, p.v[0].x, p.v[1].x, ulo, uhi);
        SpriteRange(p.v[0].v, p.v[1].v, p.v[0].y, p.v[1].y, vlo, vhi);
    }
    for (uint32_t i = 0; i < n && !exact; i++) {
        const GsVertex &v = p.v[i];
        double u, t;
        if (fst) {
            u = v.u / 16.0;
            t = v.v / 16.0;
        } else {
            // A sprite's Q steps from the first vertex's to the last's:
            // each corner counts with its own Q and with the last one.
            const float q = v.q, last = p.type == GsPrimType::kSprite ? p.v[n - 1].q : v.q;
            if (!(q > 0.0f) || !(last > 0.0f) || !(std::fabs(v.s) < 1e6f) ||
                !(std::fabs(v.t) < 1e6f))
                return false;
            u = static_cast<double>(v.s) / last * w;
            t = static_cast<double>(v.t) / last * h;
            const double uq = static_cast<double>(v.s) / q * w,
                         tq = static_cast<double>(v.t) / q * h;
            ulo = std::min(ulo, uq);
            uhi = std::max(uhi, uq);
            vlo = std::min(vlo, tq);
            vhi = std::max(vhi, tq);
        }
        ulo = std::min(ulo, u);
        uhi = std::max(uhi, u);
        vlo = std::min(vlo, t);
        vhi = std::max(vhi, t);
    }
    const TexWrap wms = gsf::kClampWms.As<TexWrap>(e.clamp),
                  wmt = gsf::kClampWmt.As<TexWrap>(e.clamp);
    for (int l = 0; l < plan.levels; l++) {
        const double k = 1.0 / (1 << l);
        if (!TexelRange(ulo * k, uhi * k, exact, std::max(w >> l, 1), wms, boxes[l].u0,
                        boxes[l].u1) ||
            !TexelRange(vlo * k, vhi * k, exact, std::max(h >> l, 1), wmt, boxes[l].v0,
                        boxes[l].v1))
            return false;
    }
    out = plan;
    TextureSpans(e, out.tex, boxes);
    out.apart = TextureApart(out);
    return out.apart;
}

Plan PlanOf(const GsDrawEnv &e, int rows) {
    Plan plan;
    plan.serial = e.serial;
    plan.rows = rows;
    const int sx0 = static_cast<int>(gsf::kScissorX0.Get(e.scissor)),
              sx1 = static_cast<int>(gsf::kScissorX1.Get(e.scissor));
    plan.sx0 = sx0;
    plan.sx1 = sx1;
    plan.sy0 = static_cast<int>(gsf::kScissorY0.Get(e.scissor));
    plan.sy1 = static_cast<int>(gsf::kScissorY1.Get(e.scissor));
    if (sx0 > sx1 || plan.sy0 > plan.sy1) {
        plan.apart = true; // nothing is drawn
        plan.sy1 = plan.sy0 - 1;
        return plan;
    }
    uint32_t fpsm = gsf::kFramePsm.Get(e.frame);
    if (!GsPsmValid(fpsm) || GsPsmBits(fpsm) < 16)
        fpsm = psm::kCt32;
    uint32_t zpsm = gsf::kZbufPsm.Get(e.zbuf) | gsf::kZbufPsmBase;
    if (!GsPsmValid(zpsm))
        zpsm = psm::kZ32;
    const uint32_t fbw = gsf::kFrameFbw.Get(e.frame);
    plan.frameAt = {gsf::kFrameFbp.Get(e.frame) * 32, fbw, BandTable(fpsm, rows)};
    plan.zAt = {gsf::kZbufZbp.Get(e.zbuf) * 32, fbw, BandTable(zpsm, rows)};
    // Distinct pixels take distinct memory only while a row of pages stays
    // inside the buffer width and the buffer inside memory.
    const bool frameIn =
        SpanOf(plan.frameAt.bp, fbw, 64, PageRows(fpsm), sx0, sx1, plan.sy0, plan.sy1, plan.frame);
    const bool frameOk = sx1 / 64 < static_cast<int>(fbw) && frameIn;
    plan.zWritten = !gsf::kZbufZmsk.Get(e.zbuf);
    // A depth test that always passes reads no depth.
    plan.zUsed = plan.zWritten || (gsf::kTestZte.Get(e.test) &&
                                   gsf::kTestZtst.As<DepthTest>(e.test) != DepthTest::kAlways);
    const bool zOk = !plan.zUsed || SpanOf(plan.zAt.bp, fbw, 64, PageRows(zpsm), sx0, sx1, plan.sy0,
                                           plan.sy1, plan.z);
    // A depth buffer only read may share the frame's pages when both place
    // each page in one band of rows alike.
    const bool shared = plan.frameAt == plan.zAt && !plan.frameAt.tbl && !plan.zWritten;
    const bool buffers = frameOk && zOk && !(plan.zUsed && Overlap(plan.frame, plan.z) && !shared);
    plan.apart = buffers;
    if (gsf::kPrimTme.Get(e.prim)) {
        plan.levels = TextureSpans(e, plan.tex);
        plan.apart = buffers && TextureApart(plan);
        plan.byTexels = buffers && !plan.apart;
    }
    return plan;
}

} // namespace

int GsDefaultThreads() {
    if (const char *s = std::getenv("ZO_GS_THREADS")) {
        char *end = nullptr;
        const long n = std::strtol(s, &end, 10);
        if (end != s && *end == '\0' && n >= 1)
            return static_cast<int>(std::min<long>(n, kGsMaxThreads));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(cores > 2 ? cores - 2 : 1, 1, kGsMaxThreads));
}

struct GsThreadedRaster::Impl {
    // Lines of its own: a worker's table copy ends where the next one's
    // rasteriser begins.
    struct alignas(64) Worker {
        std::thread thread;
        GsRasterizer raster;
        // The colour table its rasteriser reads, a copy of a lane's: the
        // rasteriser keeps the buffer's address from the drawing values it
        // last decoded, and a lane's table changes as another worker walks it.
        uint16_t clut[kClutHalves] = {};
        uint64_t clutMade = 0; // which table it is (0 none)
        // Sprites of one set of values that follow one another in a lane,
        // handed to the rasteriser together (a screen pass's strips).
        static constexpr int kRun = 32;
        GsPrimitive run[kRun];
        bool helps = false; // drawing for a thread that waits for the workers
    };
    // A lane walks every entry in order and draws its bands of each: the
    // bands index, index + lanes... A worker holds it while walking.
    struct alignas(64) Lane {
        std::atomic<uint32_t> held{0};
        std::atomic<uint64_t> seq{0};  // the batch it walks next (all before it done)
        std::atomic<uint64_t> gate{0}; // the count of the barrier it waits at, 0 none
        uint32_t at = 0;               // the entry of batch seq it walks next
        int rows = kBandRows;          // the band rows in force
        uint64_t fine = 0;             // the blocks of rows in them, 0 every row
        GsBandLayout layout{};         // the bands, where fine is not 0
        // Drawing values and colour table met but not yet taken: taken
        // when something is drawn, or when the lane leaves their batch.
        const GsDrawEnv *env = nullptr;
        const uint16_t *clutFrom = nullptr;
        uint16_t clut[kClutHalves] = {}; // the colour table in force, the lane's own copy
        uint64_t clutMade = 0;           // and which it is: its batch and place
        GsPrimitive prim{};              // the drawing values in force, the next vertices
    };

    explicit Impl(int threads)
        : n(std::clamp(threads, 2, kGsMaxThreads)), lanes(n * LanesPerWorker(n)),
          columns(lanes % kColumns == 0 ? kColumns : 1), rowLanes(lanes / columns),
          spins(LongSpins(n) ? kLongSpins : kSpins) {
        batches = std::make_unique<Batch[]>(kBatches);
        // The workers, then the two that draw while the feeding thread or
        // the register side waits for them.
        workers = std::make_unique<Worker[]>(static_cast<size_t>(n) + 2);
        for (int i = n; i < n + 2; i++) {
            workers[i].raster.SetQuiet(true);
            workers[i].helps = true;
        }
        lane = std::make_unique<Lane[]>(static_cast<size_t>(lanes));
        for (size_t b = 0; b < std::size(rowLaneOf); b++)
            rowLaneOf[b] = static_cast<uint8_t>(b % static_cast<size_t>(rowLanes));
        for (int at = 0; at < rowLanes; at++)
            for (int k = 1; k <= rowLanes; k++)
                for (int i = 0; i < k; i++)
                    runs[at * (rowLanes + 1) + k] |= uint64_t{1} << ((at + i) % rowLanes * columns);
        for (int i = 0; i < n; i++) {
            workers[i].raster.SetQuiet(true);
            workers[i].thread = std::thread([this, i] { Run(i); });
        }
        calls = std::make_unique<Call[]>(kCalls);
        works = std::make_unique<std::function<void(uint32_t, uint32_t)>[]>(kCalls);
        feeder = std::thread([this] { Feed(); });
    }
    ~Impl() {
        Drain();
        Sync();
        {
            std::lock_guard<std::mutex> lock(mu);
            stopFeed.store(true);
        }
        feed.notify_all();
        feeder.join();
        {
            std::lock_guard<std::mutex> lock(mu);
            stop.store(true);
            events++;
        }
        work.notify_all();
        for (int i = 0; i < n; i++)
            workers[i].thread.join();
    }

    // Batches every lane has walked.
    uint64_t MinDone() const {
        uint64_t m = lane[0].seq.load();
        for (int i = 1; i < lanes; i++)
            m = std::min(m, lane[i].seq.load());
        return m;
    }

    // Waits until ready() holds: a while checking, then asleep on cv, the
    // waiters counted so that the other side wakes them only when there
    // are any. The count and the condition are both sequentially
    // consistent on either side (the waker changes the condition, then
    // reads the count), so one side always sees the other's change and no
    // wake is missed.
    template <typename Ready>
    void Await(std::mutex &m, std::condition_variable &cv, std::atomic<int> &sleepers,
               Ready ready) const {
        for (int spin = 0; spin < spins; spin++) {
            if (ready())
                return;
            Pause();
        }
        Sleep(m, cv, sleepers, ready);
    }
    // Await's sleep, once its checks are over.
    template <typename Ready>
    static void Sleep(std::mutex &m, std::condition_variable &cv, std::atomic<int> &sleepers,
                      Ready ready) {
        std::unique_lock<std::mutex> lock(m);
        sleepers.fetch_add(1);
        cv.wait(lock, ready);
        sleepers.fetch_sub(1);
    }
    static void Wake(std::mutex &m, std::condition_variable &cv, const std::atomic<int> &sleepers) {
        if (sleepers.load() == 0)
            return;
        { std::lock_guard<std::mutex> lock(m); }
        cv.notify_all();
    }

    bool Ready(const Lane &l) const {
        return l.seq.load(std::memory_order_relaxed) < published.load() &&
               l.gate.load(std::memory_order_relaxed) <= passed.load();
    }
    // A lane with entries to walk, held: the worker's own lanes first (their
    // rows are in its cache), then any other.
    Lane *Claim(int index) {
        for (int pass = 0; pass < 2; pass++)
            for (int k = 0; k < lanes; k++) {
                const int i = pass == 0 ? index + k * n : (index + k) % lanes;
                if (pass == 0 && i >= lanes)
                    break;
                Lane &l = lane[i];
                uint32_t free = 0;
                if (l.held.load(std::memory_order_relaxed) == 0 && Ready(l) &&
                    l.held.compare_exchange_strong(free, 1, std::memory_order_acquire)) {
                    if (Ready(l))
                        return &l;
                    l.held.store(0, std::memory_order_release);
                }
            }
        return nullptr;
    }

    // Wakes one sleeping worker. Each worker that takes a lane wakes the
    // next while another lane has entries and no worker, so the wakes go
    // round the workers rather than all falling on whoever handed the work
    // over (every hand-over wakes one where any sleep, and a lane becomes
    // ready only through one).
    void WakeWorker() {
        if (workSleepers.load() == 0)
            return;
        { std::lock_guard<std::mutex> lock(mu); }
        work.notify_one();
    }
    bool AnotherReady(const Lane *taken) const {
        for (int i = 0; i < lanes; i++)
            if (&lane[i] != taken && lane[i].held.load(std::memory_order_relaxed) == 0 &&
                Ready(lane[i]))
                return true;
        return false;
    }

    // Walks a lane that has entries and no worker, until done() holds after
    // a batch; false when there is none.
    template <typename Done> bool WalkAny(Worker &w, int index, Done done) {
        Lane *l = Claim(index);
        if (!l)
            return false;
        if (workSleepers.load() != 0 && AnotherReady(l))
            WakeWorker();
        Walk(w, *l, static_cast<int>(l - lane.get()), done);
        l->held.store(0, std::memory_order_release);
        // Left with entries by a thread that goes back to its own wait: a
        // worker that found it held may have gone to sleep since. The
        // count changed before the sleepers are read, as in Await.
        if (w.helps && Ready(*l)) {
            events++;
            WakeWorker();
        }
        return true;
    }
    // Waits as Await does, drawing meanwhile: a thread that waits for the
    // workers (the feeding thread for a batch's slot, the register side for
    // room or for all to be drawn) walks a lane they have not taken yet,
    // looking after each batch whether its wait is over. Its processor then
    // draws rather than spins, where a heavy lane holds everything up (and
    // runs works too: no work waits for the register side).
    template <typename Ready>
    void Help(Worker &w, std::mutex &m, std::condition_variable &cv, std::atomic<int> &sleepers,
              Ready ready) {
        for (int spin = 0; !ready(); spin++) {
            if (WalkAny(w, n, ready)) {
                spin = 0;
                continue;
            }
            if (spin >= spins) {
                Sleep(m, cv, sleepers, ready);
                return;
            }
            Pause();
        }
    }

    void Run(int index) {
        Worker &w = workers[index];
        for (;;) {
            const uint64_t seen = events.load();
            if (WalkAny(w, index, [] { return false; }))
                continue;
            if (stop.load())
                return;
            Await(mu, work, workSleepers, [&] { return stop.load() || events.load() != seen; });
        }
    }

    // Walks lane l until it meets a barrier not yet passed or the end of
    // what is handed over, or done() holds after a batch.
    template <typename Done> void Walk(Worker &w, Lane &l, int index, Done done) {
        for (;;) {
            const uint64_t seq = l.seq.load(std::memory_order_relaxed);
            if (seq >= published.load() || l.gate.load(std::memory_order_relaxed) > passed.load())
                return;
            const Batch &b = batches[seq % kBatches];
            if (!Draw(w, l, index, b, seq))
                return;    // at a barrier
            TakeValues(l); // the batch's slot may be filled again
            l.at = 0;
            l.seq.store(seq + 1);
            Wake(mu, idle, idleSleepers);
            if (done())
                return;
        }
    }

    // At barrier k, the count-th: once every lane with anything to do since
    // the barrier before has reached it, all that came before it in the
    // stream is drawn (the others had reached that one, which had passed
    // before any of them went on), so they do not hold it up. False when it
    // is not passed yet.
    bool Arrive(Lane &l, int index, const Entry &e) {
        l.gate.store(e.barrier.count, std::memory_order_relaxed);
        if ((e.barrier.reach >> index & 1) && arrivals.fetch_add(1) + 1 == e.barrier.due) {
            passedAt.store(e.barrier.number);
            passed.store(e.barrier.count);
            events++;
            WakeWorker();
            return true;
        }
        return e.barrier.count <= passed.load();
    }

    static void TakeValues(Lane &l) {
        if (l.clutFrom) {
            std::memcpy(l.clut, l.clutFrom, sizeof l.clut);
            l.clutFrom = nullptr;
        }
        if (l.env) {
            l.prim.env = *l.env;
            l.env = nullptr;
        }
    }
    // The lane's values taken, its colour table in the worker's buffer.
    static GsPrimitive &Values(Worker &w, Lane &l) {
        TakeValues(l);
        if (w.clutMade != l.clutMade) {
            std::memcpy(w.clut, l.clut, sizeof w.clut);
            w.clutMade = l.clutMade;
        }
        l.prim.env.clut = w.clut;
        return l.prim;
    }

    // The first entry from i on that lane index looks at (b.count: none).
    static uint32_t NextFor(const Batch &b, uint32_t i, int index) {
        const uint64_t want = uint64_t{1} << index | kTakesValues;
        while (i < b.count && !(b.look[i] & want))
            i++;
        return i;
    }
    // Walks the rest of batch b on lane l; false when it stops at a barrier
    // not yet passed.
    bool Draw(Worker &w, Lane &l, int index, const Batch &b, uint64_t seq) {
        // The lane's columns and row lane, found once rather than divided
        // out for every primitive.
        const int col = index % columns, rowLane = index / columns;
        const int cx0 = col * kColumnPixels,
                  cx1 = col == columns - 1 ? kGsMaxCol : (col + 1) * kColumnPixels - 1;
        for (uint32_t i = NextFor(b, l.at, index), next; i < b.count; i = next) {
            // The feeding thread wrote the next one: its lines come over
            // while this one draws.
            next = NextFor(b, i + 1, index);
            if (next < b.count)
                PrefetchForRead(&b.entries[next], sizeof(Entry));
            const Entry &e = b.entries[i];
            if (e.clut >= 0) {
                l.clutFrom = b.cluts[e.clut];
                l.clutMade = seq * kBatchCluts + static_cast<uint64_t>(e.clut) + 1;
            }
            if (e.env >= 0)
                l.env = &b.envs[e.env];
            if (e.kind == EntryKind::kBarrier) {
                if (e.barrier.rows != l.rows || e.barrier.fine != l.fine) {
                    l.rows = e.barrier.rows;
                    l.fine = e.barrier.fine;
                    if (l.fine)
                        l.layout.Set(l.fine, l.rows);
                }
                l.at = i + 1;
                if (!Arrive(l, index, e))
                    return false;
                continue;
            }
            if (e.kind == EntryKind::kWork) {
                if (e.lane == kEveryLane)
                    b.work[e.work](static_cast<uint32_t>(index), static_cast<uint32_t>(lanes));
                else if (e.lane == index)
                    b.work[e.work](0, 1);
                continue;
            }
            if (e.kind == EntryKind::kWhole) {
                if (e.lane == index) {
                    GsPrimitive &p = Values(w, l);
                    Vertices(p, e);
                    w.raster.SetBands(kBandRows, 1, 0);
                    w.raster.SetCols(0, kGsMaxCol);
                    w.raster.SetRows(0, kGsMaxRow);
                    w.raster.Draw(p);
                }
                continue;
            }
            if (!(b.look[i] >> index & 1))
                continue;
            GsPrimitive &p = Values(w, l);
            Vertices(p, e);
            if (l.fine)
                w.raster.SetBands(&l.layout, rowLanes, rowLane);
            else
                w.raster.SetBands(l.rows, rowLanes, rowLane);
            w.raster.SetCols(cx0, cx1);
            if (p.type == GsPrimType::kSprite) {
                // The sprites after it that bring no values of their own.
                int k = 0;
                for (; next < b.count && k + 1 < Worker::kRun; next = NextFor(b, next + 1, index)) {
                    const Entry &f = b.entries[next];
                    if (f.kind != EntryKind::kBands || f.type != GsPrimType::kSprite ||
                        f.env >= 0 || f.clut >= 0 || !(b.look[next] >> index & 1))
                        break;
                    if (k == 0)
                        w.run[k++] = p;
                    w.run[k] = p;
                    Vertices(w.run[k++], f);
                }
                if (k) {
                    w.raster.DrawSprites(w.run, k);
                    continue;
                }
            }
            w.raster.Draw(p);
        }
        l.at = b.count;
        return true;
    }

    static void Vertices(GsPrimitive &p, const Entry &e) {
        p.type = e.type;
        p.count = e.count;
        std::memcpy(p.v, e.v, sizeof p.v);
    }

    // Hands the batch being filled to the workers and waits for the next
    // one's slot to be free.
    void Publish() {
        Batch &b = batches[filling % kBatches];
        if (b.count == 0)
            return;
        batchEnds[filling % kBatchEnds].store((filling & kEndBatchMask) << kEndBits |
                                                  (queuedWhole & kEndMask),
                                              std::memory_order_release);
        published.store(filling + 1);
        events++;
        WakeWorker();
        filling++;
        // Batches every lane has walked, found again only when those seen
        // last do not free the slot: each lane's count is a line of its own.
        if (filling >= kBatches && doneSeen + kBatches <= filling)
            Help(workers[n], mu, idle, idleSleepers,
                 [&] { return (doneSeen = MinDone()) + kBatches > filling; });
        Batch &next = batches[filling % kBatches];
        next.count = next.clutCount = next.envCount = 0;
        next.work.clear();
        PrefetchForWrite(next.entries, kAhead * sizeof(Entry));
        PrefetchForWrite(next.envs, sizeof(GsDrawEnv));
        // Every worker read these last time round: taking their lines back
        // one by one would wait on each.
        PrefetchForWrite(next.look, sizeof next.look);
    }

    void Sync() {
        if (!busy)
            return;
        Learn();
        queuedWhole = written;
        Publish();
        Help(workers[n], mu, idle, idleSleepers, [&] { return MinDone() >= published.load(); });
        Forget();
        fenced = true;
        busy = false;
        working = 0;
        // What comes next lies after a barrier no worker reaches by itself.
        doneBelow = ++barriers;
    }

    // Pages touched by an entry after the last barrier queued.
    void Touch(const PageSpan &s, bool written) {
        Stamp *at = written ? drawnAt : readAt;
        for (uint32_t i = s.lo, pg = i; i <= s.hi; pg = ++i % kPages)
            at[pg] = {barriers, filling + 1};
    }
    // Asked by the register side once the feeding thread is idle (every
    // call queued), which then reads and stamps its pages.
    bool PagesFree(uint32_t first, uint32_t last, bool write) {
        if (!busy)
            return true;
        StampHeld();
        // Entries after barrier k are finished once every lane has reached
        // barrier k + 1, or the workers were idle since.
        const uint64_t done = std::max(doneBelow, passedAt.load(std::memory_order_acquire));
        uint64_t batchesDone = 0; // found when needed
        auto finished = [&](const Stamp &t) {
            if (t.barrier < done || t.batch < batchesDone)
                return true;
            if (batchesDone == 0)
                batchesDone = MinDone();
            return t.batch < batchesDone;
        };
        for (uint32_t pg = first; pg <= last && pg < kPages; pg++)
            if (!finished(drawnAt[pg]) || (write && !finished(readAt[pg])))
                return false;
        return true;
    }
    // Work runs on one lane amid the drawing: its pages are taken as
    // written through an arrangement of their own, so that it waits at a
    // barrier for anything since the last one that reached them, and
    // anything after it that reaches them waits at a barrier for it. Works
    // between two barriers run on one lane, in order. A work in parts
    // runs its parts on every lane, part k of n on lane k: its pages
    // are taken through another arrangement, and works in parts of another
    // key since the last barrier (splitting memory otherwise) stand in its way.
    void Order(uint32_t first, uint32_t last, std::function<void(uint32_t, uint32_t)> work,
               bool parts, uint64_t key) {
        // The pieces of one transfer come one after another over the same
        // pages: they hold them already.
        const PageSpan s{std::min(first, kPages - 1), std::min(last, kPages - 1)};
        const uint8_t by = parts ? kPartsArrangement : kWorkArrangement;
        auto held = [&] {
            return s.lo == ordered.lo && s.hi == ordered.hi && orderedAt.barrier == barriers &&
                   orderedAt.batch == filling + 1 && orderedBy == by && orderedKey == key;
        };
        if (!held() && (!Free(s, by, true) || (parts && partsKey != 0 && partsKey != key))) {
            Barrier();
            wholes++;
        }
        Entry &e = NewEntry(EntryKind::kWork);
        Batch &b = batches[filling % kBatches];
        e.lane =
            parts ? kEveryLane : static_cast<uint8_t>((wholes - 1) % static_cast<uint32_t>(lanes));
        working |= parts ? ~uint64_t{0} : uint64_t{1} << e.lane;
        e.work = static_cast<uint32_t>(b.work.size());
        b.work.push_back(std::move(work));
        busy = true;
        fenced = false;
        if (parts)
            partsKey = key;
        if (!held()) { // again after a barrier or in a new batch
            Take(s, by, true);
            Touch(s, false);
            ordered = s;
            orderedAt = {barriers, filling + 1};
            orderedBy = by;
            orderedKey = key;
        }
    }

    // An entry of the batch being filled (handed over first when full),
    // with no colour table of its own.
    Entry &NewEntry(EntryKind kind) {
        if (batches[filling % kBatches].count == kBatchPrims)
            Publish();
        Batch &b = batches[filling % kBatches];
        b.look[b.count] = ~uint64_t{0};
        Entry &e = b.entries[b.count++];
        e.kind = kind;
        e.clut = e.env = -1;
        return e;
    }

    // Nothing queued so far stands in the way of what comes next.
    void Forget() {
        StampHeld();
        heldCount = heldNext = 0;
        std::memset(owner, 0, sizeof owner);
        std::memset(reader, 0, sizeof reader);
        arrangements = 0;
        partsKey = 0;
        keptVersion++;
    }

    // Orders what comes next after everything queued so far, on the
    // workers' side; next, where known, starts what follows and chooses its
    // band rows.
    void Barrier(const GsPrimitive *next = nullptr) {
        if (fenced)
            return;
        Learn();
        if (next)
            Use(Choose(*next));
        QueueBarrier();
        Forget();
        fenced = true;
        busy = true;
    }

    // A barrier entry, which also tells the workers the band rows of what
    // follows.
    void QueueBarrier() {
        Entry &e = NewEntry(EntryKind::kBarrier);
        e.barrier.number = ++barriers;
        e.barrier.count = ++barrierEntries;
        e.barrier.rows = rows;
        e.barrier.fine = fine;
        const uint64_t counted = working & ((uint64_t{1} << lanes) - 1);
        e.barrier.reach = counted ? counted : 1; // one lane counts where none has anything to do
        arrivalsDue += static_cast<uint64_t>(__builtin_popcountll(e.barrier.reach));
        e.barrier.due = arrivalsDue;
        working = 0;
    }

    // The kept number of an arrangement (from 1), 0 when none is left.
    uint8_t NumberOf(const Arrangement &a) {
        for (uint32_t i = 0; i < arrangements; i++)
            if (arranged[i] == a)
                return static_cast<uint8_t>(i + 1);
        if (arrangements == kArrangements)
            return 0;
        arranged[arrangements++] = a;
        return static_cast<uint8_t>(arrangements);
    }
    // Pages drawn through arrangement by (kAnyArrangement: none drawn), or
    // read through it when not written.
    bool Free(const PageSpan &s, uint8_t by, bool written) const {
        for (uint32_t i = s.lo, pg = i; i <= s.hi; pg = ++i % kPages)
            if ((owner[pg] && owner[pg] != by) || (written && reader[pg] && reader[pg] != by))
                return false;
        return true;
    }
    void Take(const PageSpan &s, uint8_t by, bool written) {
        Stamp *at = written ? drawnAt : readAt;
        for (uint32_t i = s.lo, pg = i; i <= s.hi; pg = ++i % kPages) {
            at[pg] = {barriers, filling + 1};
            uint8_t &k = written ? owner[pg] : reader[pg];
            const uint8_t v = k == 0 || k == by ? by : kAnyArrangement;
            if (k != v) {
                k = v;
                keptVersion++;
            }
        }
    }
    // Keeps the plan's pages when nothing drawn or read since the workers
    // were idle stands in their way; false (nothing kept) when something does.
    bool Keep(const Plan &pl) {
        const uint8_t f = NumberOf(pl.frameAt), z = pl.zUsed ? NumberOf(pl.zAt) : 1;
        if (!f || !z || !FreeOrHeld(pl.frame, f, true) ||
            (pl.zUsed && !FreeOrHeld(pl.z, z, pl.zWritten)))
            return false;
        for (int n = 0; n < pl.levels; n++)
            if (!FreeOrHeld(pl.tex[n], kAnyArrangement, false))
                return false;
        Hold(pl.frame, f, true);
        if (pl.zUsed)
            Hold(pl.z, z, pl.zWritten);
        for (int n = 0; n < pl.levels; n++)
            Hold(pl.tex[n], kAnyArrangement, false);
        return true;
    }

    // Pages taken since the last barrier stay free to the arrangement and
    // use that took them (nothing else may take them another way), so they
    // are found again without a walk over them; only their stamps follow
    // the batches, kept with them and given to the pages once asked for
    // (a state's frame and depth pages, each batch, would take a walk over
    // some three hundred pages).
    struct Held {
        PageSpan s;
        uint8_t by;
        bool written;
        uint64_t barrier, batch; // the stamp of its latest entry
        uint64_t stamped;        // the batch its pages' stamps hold
    };
    Held *FindHeld(const PageSpan &s, uint8_t by, bool written) {
        for (uint32_t i = 0; i < heldCount; i++)
            if (held[i].s.lo == s.lo && held[i].s.hi == s.hi && held[i].by == by &&
                held[i].written == written)
                return &held[i];
        return nullptr;
    }
    bool FreeOrHeld(const PageSpan &s, uint8_t by, bool written) {
        return FindHeld(s, by, written) || Free(s, by, written);
    }
    void Hold(const PageSpan &s, uint8_t by, bool written) {
        if (Held *h = FindHeld(s, by, written)) {
            if (h->batch != filling + 1) {
                h->barrier = barriers;
                h->batch = filling + 1;
            }
            return;
        }
        Take(s, by, written);
        Held &h = held[heldNext++ % kHeld];
        if (heldCount == kHeld)
            StampHeld(h); // its place is taken
        h = {s, by, written, barriers, filling + 1, filling + 1};
        heldCount = std::min<uint32_t>(heldCount + 1, kHeld);
    }
    // The held pages' latest stamps given to the pages. Every stamp given
    // later is as late or later in both counts, so each page keeps the
    // latest of its own and the held one.
    void StampHeld(Held &h) {
        if (h.stamped == h.batch)
            return;
        Stamp *at = h.written ? drawnAt : readAt;
        for (uint32_t i = h.s.lo, pg = i; i <= h.s.hi; pg = ++i % kPages) {
            at[pg].barrier = std::max(at[pg].barrier, h.barrier);
            at[pg].batch = std::max(at[pg].batch, h.batch);
        }
        h.stamped = h.batch;
    }
    void StampHeld() {
        for (uint32_t i = 0; i < heldCount; i++)
            StampHeld(held[i]);
    }

    // The band rows for a stretch between two barriers: those that spread
    // its last time's work more evenly over the workers.
    struct Layout {
        uint64_t key = 0;
        Bands bands;
        bool pageRows = false; // page-high bands whatever the work's spread
    };
    // A stretch is known by its first primitive's values and those of the
    // stretch before it: a frame's stretches then keep apart where several
    // start alike, and one stretch more or less changes only the next key.
    Bands Choose(const GsPrimitive &p) {
        const uint64_t v[] = {p.env.frame, p.env.zbuf, p.env.scissor, p.env.test, uint64_t(p.type)};
        const uint64_t start = HashOf(v, std::size(v));
        const uint64_t pair[] = {lastStart, start};
        lastStart = start;
        stretchKey = HashOf(pair, std::size(pair)) | 1;
        const Layout *l = LayoutOf(stretchKey, false);
        return l ? l->bands : Bands{};
    }
    // The bands of what is queued from now on.
    void Use(const Bands &b) {
        rows = b.rows;
        fine = b.fine;
        if (fine)
            fedLayout.Set(fine, rows);
    }
    // The layout kept for a key (among a set of kWays), or one made for it
    // in place of the set's oldest; nullptr when none is kept and none made.
    Layout *LayoutOf(uint64_t key, bool make) {
        Layout *set = &layouts[key % (kLayouts / kWays) * kWays];
        for (uint32_t w = 0; w < kWays; w++)
            if (set[w].key == key)
                return &set[w];
        if (!make)
            return nullptr;
        Layout &l = set[layoutsMade++ % kWays];
        l = Layout{};
        l.key = key;
        return &l;
    }
    // Starts a stretch with p after a barrier that did not know it: its
    // band rows, with a barrier that tells the workers when they change.
    void Begin(const GsPrimitive &p) {
        const Bands want = Choose(p);
        if (want.rows != rows || want.fine != fine) {
            Use(want);
            QueueBarrier();
            busy = true;
        }
    }
    // Work in 1/kRowUnit of a row of a small primitive: a row costs that and
    // a unit a pixel; setting a triangle up for a band as much as four rows,
    // anything else (a sprite, a line) a row.
    static constexpr int32_t kRowUnit = 256;
    // Entries counted in a stretch at most: their rows' work, summed up to
    // each row, then stays in 32 bits (2^31 / (kRowUnit + 2048)); a longer
    // stretch is known by its first ones.
    static constexpr uint32_t kCountedMost = 1u << 19;
    static_assert(int64_t{kCountedMost} * (kRowUnit + kGsMaxCol + 1) < INT32_MAX);
    // Rows [y0, y1] of a banded entry some pixels wide, counted by the rows
    // it starts and ends on: two counts an entry, whatever the band sizes.
    void Count(int32_t y0, int32_t y1, int32_t wide, bool triangle) {
        if (y0 > y1 || counted == kCountedMost)
            return;
        counted++;
        const int32_t setUp = triangle ? 4 : 1;
        firstRows[y0] += setUp;
        lastRows[y1] += setUp;
        covered[y0] += kRowUnit + wide;
        covered[y1 + 1] -= kRowUnit + wide;
        countLo = std::min(countLo, y0);
        countHi = std::max(countHi, y1);
    }
    // The work of rows [first, last] (counted, summed up to each row): a
    // setting up for every entry starting by the last row less those
    // ending before the first, and each row's own.
    int64_t WorkOf(int first, int last) const {
        first = std::max(first, countLo);
        last = std::min(last, countHi);
        int64_t w =
            int64_t{kRowUnit} * (firstRows[last] - (first > countLo ? lastRows[first - 1] : 0));
        for (int y = first; y <= last; y++)
            w += covered[y];
        return w;
    }
    // In bands of rows: the most work one worker gets, each entry costing a
    // setting up for every band it reaches and its rows in them (the set-ups
    // by first and by last row, and each row's work, summed up to each row
    // by then).
    int64_t MostWork(int rows) {
        int64_t load[kMaxLanes] = {};
        for (int b = countLo / rows; b <= countHi / rows; b++)
            load[rowLaneOf[b]] += WorkOf(b * rows, b * rows + rows - 1);
        // Lanes go to workers as they come free: no worker does less than
        // its share, nor less than the heaviest lane (a band's columns
        // taken as sharing its work).
        const int64_t sum = std::accumulate(load, load + rowLanes, int64_t{0});
        const int64_t most = *std::max_element(load, load + rowLanes);
        return std::max((most + columns - 1) / columns, (sum + n - 1) / n);
    }
    // The block of 32 rows that holds more than half of the stretch's work,
    // if any (a far view's many small triangles crowd into a few rows and,
    // within them, into one or two columns, which the count does not see,
    // so that one lane would draw most of it): in finer bands, the rest of
    // the stretch keeping page-high ones, its triangles set up once.
    uint64_t Crowded() const {
        int64_t load[GsBandLayout::kBlocks] = {}, sum = 0;
        const int b0 = countLo / kBandRows, b1 = countHi / kBandRows;
        for (int b = b0; b <= b1; b++) {
            load[b] = WorkOf(b * kBandRows, b * kBandRows + kBandRows - 1);
            sum += load[b];
        }
        uint64_t crowded = 0;
        for (int b = b0; b <= b1; b++)
            if (load[b] * 2 > sum)
                crowded |= uint64_t{1} << b;
        return crowded;
    }
    // At a stretch's end: the band rows it takes next time, fine bands when
    // they leave the most loaded worker clearly less work.
    void Learn() {
        const uint64_t key = stretchKey;
        stretchKey = 0;
        if (countLo > countHi)
            return;
        covered[countHi + 1] = 0; // where the last entries end
        for (int y = countLo + 1; y <= countHi; y++) {
            covered[y] += covered[y - 1];
            firstRows[y] += firstRows[y - 1];
            lastRows[y] += lastRows[y - 1];
        }
        const int64_t c = MostWork(kBandRows), f = MostWork(kFineRows), f4 = MostWork(kFinestRows);
        const uint64_t crowded = Crowded();
        std::fill(covered + countLo, covered + countHi + 1, 0);
        std::fill(firstRows + countLo, firstRows + countHi + 1, 0);
        std::fill(lastRows + countLo, lastRows + countHi + 1, 0);
        if (key) {
            Layout *l = LayoutOf(key, true);
            l->bands.rows = l->pageRows                   ? kBandRows
                            : 8 * f4 < 7 * std::min(c, f) ? kFinestRows
                            : 8 * f < 7 * c               ? kFineRows
                                                          : kBandRows;
            l->bands.fine = 0;
            if (l->bands.rows == kBandRows && !l->pageRows && crowded)
                l->bands = {kCrowdedRows, crowded};
        }
        countLo = INT32_MAX;
        countHi = -1;
        counted = 0;
    }

    // The plan of drawing values: found again among the last ones by the
    // registers it comes from (a serial changes with any register written,
    // most often one the plan does not read), with what it kept.
    void FindPlan(const GsDrawEnv &e) {
        const uint64_t from[kPlanFrom] = {gsf::kPrimTme.Get(e.prim),
                                          e.frame,
                                          e.zbuf,
                                          e.test,
                                          e.scissor,
                                          e.tex0,
                                          e.tex1,
                                          e.clamp,
                                          e.miptbp1,
                                          e.miptbp2,
                                          static_cast<uint64_t>(rows)};
        GsReportUnmodelled(e, reported);
        const uint64_t hash = HashOf(from, kPlanFrom);
        for (uint32_t k = 0; k < plansUsed; k++) {
            const uint32_t i = (planAt + k) % plansUsed;
            if (plans[i].hash == hash && std::memcmp(plans[i].from, from, sizeof from) == 0) {
                plans[i].plan.serial = e.serial;
                planAt = i;
                return;
            }
        }
        planAt = plansUsed < kPlans ? plansUsed++ : planNext++ % kPlans;
        plans[planAt].hash = hash;
        std::memcpy(plans[planAt].from, from, sizeof from);
        plans[planAt].plan = PlanOf(e, rows);
    }

    void Queue(const GsPrimitive &p) {
        if (fenced && !stretchKey)
            Begin(p);
        if (p.env.serial == 0 || plansUsed == 0 || plans[planAt].plan.serial != p.env.serial ||
            plans[planAt].plan.rows != rows)
            FindPlan(p.env);
        Plan &plan = plans[planAt].plan;
        if (!plan.apart) {
            Plan own;
            if (!plan.byTexels || !ByTexels(p, plan, own)) {
                // Apart in page-high bands (a frame and a depth buffer on
                // the same pages in two arrangements, for instance, which
                // put each page in one such band alike): p starts a
                // stretch, in those bands when its layout has them, and
                // the stretch takes them from its next time on.
                if (rows != kBandRows && PlanOf(p.env, kBandRows).apart) {
                    Barrier(&p);
                    if (rows != plan.rows)
                        return Queue(p);
                    if (stretchKey) {
                        Layout *l = LayoutOf(stretchKey, true);
                        l->bands = Bands{};
                        l->pageRows = true;
                    }
                }
                // Alone between two barriers, one lane draws all of it.
                Barrier();
                Touch(plan.frame, true);
                if (plan.zUsed)
                    Touch(plan.z, plan.zWritten);
                for (int l = 0; l < plan.levels; l++)
                    Touch(plan.tex[l], false);
                const uint32_t by = wholes++ % static_cast<uint32_t>(lanes);
                Append(p, EntryKind::kWhole).lane = static_cast<uint8_t>(by);
                working |= uint64_t{1} << by;
                Barrier();
                return;
            }
            if (!Keep(own)) {
                Barrier(&p);
                if (rows != plan.rows)
                    return Queue(p); // planned again for the new rows
                Keep(own);
            }
        } else if ((plan.kept != keptVersion || plan.keptBatch != filling + 1) &&
                   plan.sy0 <= plan.sy1) {
            // Once a batch, so the pages' stamps follow the last primitive
            // of the plan (a state may hold for many batches).
            if (!Keep(plan)) {
                Barrier(&p);
                if (rows != plan.rows)
                    return Queue(p);
                Keep(plan); // nothing is kept now
            }
            plan.kept = keptVersion;
            plan.keptBatch = filling + 1;
        }
        Entry &e = Append(p, EntryKind::kBands);
        // Rows a pixel of it may lie on, with a row to spare either side but
        // for a triangle or a sprite (the rasteriser rounds; its own scissor
        // decides).
        int32_t xmin = p.v[0].x, xmax = p.v[0].x, ymin = p.v[0].y, ymax = p.v[0].y;
        for (uint32_t i = 1; i < p.count && i < 3; i++) {
            xmin = std::min(xmin, p.v[i].x);
            xmax = std::max(xmax, p.v[i].x);
            ymin = std::min(ymin, p.v[i].y);
            ymax = std::max(ymax, p.v[i].y);
        }
        // A triangle's rows are exactly those of the pixel centres inside
        // its bounding box, ceil(ymin) to floor(ymax), on every path; a
        // sprite's end a row short of ceil(ymax). Found in locals and in
        // 32 bits (positions in 1/16 pixel shifted down cannot overflow),
        // the entry written once: this runs for every primitive queued.
        const bool tri = GsIsTriangle(p.type), sprite = p.type == GsPrimType::kSprite;
        const int32_t y0 = std::max(plan.sy0, tri || sprite ? Ceil16(ymin) : Floor16(ymin) - 1);
        const int32_t y1 = std::min(plan.sy1, tri      ? Floor16(ymax)
                                              : sprite ? Ceil16(ymax) - 1
                                                       : Floor16(ymax) + 2);
        uint64_t reach = 0;
        if (y0 <= y1) {
            // Rows are at least 0 here and band rows a power of two: a shift
            // and a table, not two divisions, for every primitive queued.
            const int shift = __builtin_ctz(static_cast<unsigned>(rows));
            const int b0 = fine ? fedLayout.BandOf(y0) : y0 >> shift,
                      b1 = fine ? fedLayout.BandOf(y1) : y1 >> shift;
            if (columns > 1) {
                // The columns its pixels may reach (exactly for a
                // triangle, as its rows; else a column to spare), in the
                // lanes of each band of rows.
                const int32_t x0 = std::max(plan.sx0, tri ? Ceil16(xmin) : Floor16(xmin) - 1),
                              x1 = std::min(plan.sx1, tri ? Floor16(xmax) : Floor16(xmax) + 1);
                if (x0 <= x1) { // both at least 0 then
                    const int last = columns - 1;
                    const int c0 = std::min(x0 / kColumnPixels, last),
                              c1 = std::min(x1 / kColumnPixels, last);
                    // The run's lanes lie a band's four columns apart and
                    // the columns take four bits: the product has no carries,
                    // so each half is multiplied alone (not 64 by 64 bits).
                    static_assert(kColumns == 4);
                    const uint32_t cols = ((1u << (c1 - c0 + 1)) - 1) << c0;
                    const uint64_t run = RunOf(rowLaneOf[b0], std::min(b1 - b0 + 1, rowLanes));
                    reach = uint64_t{static_cast<uint32_t>(run >> 32) * cols} << 32 |
                            static_cast<uint32_t>(run) * cols;
                }
            } else if (b1 - b0 + 1 >= lanes) {
                reach = ~uint64_t{0};
            } else { // a run of lanes from b0's, round the last
                reach = RunOf(rowLaneOf[b0], b1 - b0 + 1); // the lanes are the row lanes here
            }
        }
        working |= reach;
        // Pixels across, for the work counted (a triangle's rows are about
        // half as wide, alike in every band).
        const uint32_t wide =
            ((static_cast<uint32_t>(xmax) - static_cast<uint32_t>(xmin)) >> 4) + 1;
        Count(y0, y1, static_cast<int32_t>(std::min<int64_t>(wide, plan.sx1 - plan.sx0 + 1)), tri);
        Batch &b = batches[filling % kBatches];
        b.look[&e - b.entries] = reach | (e.clut < 0 && e.env < 0 ? 0 : kTakesValues);
    }

    // The register side's calls go through a ring of slots to the feeding
    // thread, which queues them for the lanes as they come; the register
    // side waits for it only where it asks what is queued.
    Call &Reserve(uint32_t slots) {
        if (written + slots - seenConsumed > kCalls) {
            seenConsumed = consumed.load(std::memory_order_acquire);
            if (written + slots - seenConsumed > kCalls) {
                WakeFeeder();
                Help(workers[n + 1], mu, drained, drainSleepers,
                     [&] { return written + slots - consumed.load() <= kCalls; });
                seenConsumed = consumed.load(std::memory_order_acquire);
            }
        }
        return calls[written % kCalls];
    }
    void Commit(uint32_t slots) {
        written += slots;
        if (written - handed >= kCallChunk)
            HandOver();
        // The slots to write next were last read by the feeding thread.
        PrefetchForWrite(&calls[(written + kSendAhead) % kCalls], sizeof(Call));
    }
    void HandOver() {
        handed = written;
        // Stored and the sleepers read in one order with the feeding
        // thread's count and check (see Await): no wake is missed.
        pushed.store(written);
        Wake(mu, feed, feedSleepers);
    }
    void WakeFeeder() {
        if (handed != written)
            HandOver();
    }
    // Bytes into the slots after the call at slot at, round the ring.
    void PutBytes(uint64_t at, const void *from, size_t size) {
        const uint8_t *f = static_cast<const uint8_t *>(from);
        for (uint64_t k = at + 1; size > 0; k++) {
            const size_t piece = std::min(size, sizeof(Call));
            std::memcpy(&calls[k % kCalls], f, piece);
            f += piece;
            size -= piece;
        }
    }
    void GetBytes(uint64_t at, void *to, size_t size) const {
        uint8_t *t = static_cast<uint8_t *>(to);
        for (uint64_t k = at + 1; size > 0; k++) {
            const size_t piece = std::min(size, sizeof(Call));
            std::memcpy(t, &calls[k % kCalls], piece);
            t += piece;
            size -= piece;
        }
    }
    void Send(const GsPrimitive &p) {
        if (p.env.serial == 0 || p.env.serial != sentSerial || !sentEnv) {
            sentSerial = p.env.serial;
            sentEnv = true;
            // The table goes with the values when it changed; the number
            // and the buffer tell where they can.
            if (p.env.clut &&
                !(p.env.clutVersion != 0 && p.env.clutVersion == sentClutVersion &&
                  p.env.clut == sentClutFrom) &&
                std::memcmp(sentClut, p.env.clut, sizeof sentClut) != 0) {
                std::memcpy(sentClut, p.env.clut, sizeof sentClut);
                Call &c = Reserve(1 + kClutSlots);
                c.kind = CallKind::kClut;
                c.more = kClutSlots;
                PutBytes(written, sentClut, sizeof sentClut);
                Commit(1 + kClutSlots);
            }
            sentClutVersion = p.env.clutVersion;
            sentClutFrom = p.env.clut;
            Call &c = Reserve(1 + kEnvSlots);
            c.kind = CallKind::kEnv;
            c.more = kEnvSlots;
            c.flag = p.env.clut != nullptr;
            PutBytes(written, &p.env, sizeof p.env);
            Commit(1 + kEnvSlots);
            PaintWith(p.env);
        }
        Call &c = Reserve(1);
        c.kind = CallKind::kDraw;
        c.type = p.type;
        c.count = static_cast<uint8_t>(p.count);
        c.more = 0;
        std::memcpy(c.v, p.v, sizeof c.v);
        Commit(1);
        paintLast = written;
    }
    // The pages the draws sent with values e may paint: their frame and
    // written depth buffers' inside the scissor, as the feeding thread
    // plans them. Those of the values before are stamped first.
    void PaintWith(const GsDrawEnv &e) {
        if (paintKnown && e.frame == paintFrom[0] && e.zbuf == paintFrom[1] &&
            e.scissor == paintFrom[2])
            return;
        if (paintLast != 0)
            for (uint32_t n = 0; n < paintSpans; n++)
                for (uint32_t i = paintSpan[n].lo; i <= paintSpan[n].hi; i++)
                    sentPaint[i % kPages] = paintLast;
        paintLast = 0;
        paintKnown = true;
        paintFrom[0] = e.frame;
        paintFrom[1] = e.zbuf;
        paintFrom[2] = e.scissor;
        const Plan plan = PlanOf(e, kBandRows);
        paintSpans = 0;
        if (plan.sy0 > plan.sy1)
            return;
        paintSpan[paintSpans++] = plan.frame;
        if (plan.zWritten)
            paintSpan[paintSpans++] = plan.z;
    }
    // Whether a draw sent after ticket may paint pages first to last.
    bool DrawnSince(uint32_t first, uint32_t last, uint64_t ticket) const {
        if (last >= kPages)
            return true;
        for (uint32_t pg = first; pg <= last; pg++)
            if (sentPaint[pg] > ticket)
                return true;
        if (paintLast > ticket)
            for (uint32_t n = 0; n < paintSpans; n++)
                if (Overlap(paintSpan[n], PageSpan{first, last}))
                    return true;
        return false;
    }
    void SendOrder(uint32_t first, uint32_t last, std::function<void(uint32_t, uint32_t)> fn,
                   bool parts, uint64_t key) {
        Call &c = Reserve(1);
        c.kind = CallKind::kOrder;
        c.flag = parts;
        c.more = 0;
        c.order.first = first;
        c.order.last = last;
        c.order.key = key;
        works[written % kCalls] = std::move(fn);
        Commit(1);
        for (uint32_t pg = first; pg <= last && pg < kPages; pg++)
            sentPaint[pg] = sentWork[pg] = written;
    }
    // The end of the last work sent that writes pages first to last (0 for
    // none).
    uint64_t LastWork(uint32_t first, uint32_t last) const {
        uint64_t end = 0;
        for (uint32_t pg = first; pg <= last && pg < kPages; pg++)
            end = std::max(end, sentWork[pg]);
        return end;
    }
    // The end of the last call sent that may write pages first to last (a
    // draw painting them or a work on them), 0 for none, UINT64_MAX when
    // they reach past memory.
    uint64_t LastPaint(uint32_t first, uint32_t last) const {
        if (last >= kPages)
            return UINT64_MAX;
        uint64_t end = 0;
        for (uint32_t pg = first; pg <= last; pg++)
            end = std::max(end, sentPaint[pg]);
        for (uint32_t n = 0; n < paintSpans; n++)
            if (Overlap(paintSpan[n], PageSpan{first, last}))
                end = std::max(end, paintLast);
        return end;
    }
    // The calls [0, end) whose entries every lane has walked (0 where that
    // is not known), without asking the feeding thread: each batch keeps
    // with its number the calls queued whole before it was handed over.
    uint64_t CallsDone() const {
        const uint64_t k = MinDone();
        if (k == 0)
            return 0;
        const uint64_t v = batchEnds[(k - 1) % kBatchEnds].load(std::memory_order_acquire);
        return v >> kEndBits == ((k - 1) & kEndBatchMask) ? v & kEndMask : 0;
    }
    // Every call sent is queued.
    bool CaughtUp() const { return consumed.load(std::memory_order_acquire) == written; }
    void Drain() {
        if (CaughtUp())
            return;
        WakeFeeder();
        Help(workers[n + 1], mu, drained, drainSleepers,
             [&] { return consumed.load() == written; });
    }
    // The feeding thread: queues the calls in order.
    void Feed() {
        uint64_t at = 0;
        for (;;) {
            const uint64_t end = pushed.load(std::memory_order_acquire);
            if (at == end) {
                Consumed(at);
                if (stopFeed.load())
                    return;
                Await(mu, feed, feedSleepers,
                      [&] { return stopFeed.load() || pushed.load() != at; });
                continue;
            }
            // The count goes out a chunk at a time, and when all is queued:
            // the register side reads its line while it waits.
            uint64_t told = at;
            while (at != end) {
                // The register side wrote the slots on another core: the
                // lines of those a few ahead come over while this one is queued.
                if (end - at > kCallsAhead)
                    PrefetchForRead(&calls[(at + kCallsAhead) % kCalls], sizeof(Call));
                at = Make(at);
                if (at - told >= kCallChunk) {
                    Consumed(at);
                    told = at;
                }
            }
            Consumed(at);
        }
    }
    // The calls before at queued, told to a register side waiting for
    // room or for all to be queued (as in HandOver, no wake is missed).
    void Consumed(uint64_t at) {
        consumed.store(at);
        Wake(mu, drained, drainSleepers);
    }
    // Queues the call at slot at; the slot after it.
    uint64_t Make(uint64_t at) {
        queuedWhole = at;
        Call &c = calls[at % kCalls];
        const uint64_t next = at + 1 + c.more;
        switch (c.kind) {
        case CallKind::kDraw:
            fed.type = c.type;
            fed.count = c.count;
            std::memcpy(fed.v, c.v, sizeof fed.v);
            Queue(fed);
            break;
        case CallKind::kEnv: {
            const bool clut = c.flag;
            GetBytes(at, &fed.env, sizeof fed.env);
            fed.env.clut = clut ? fedClut : nullptr;
            fed.env.clutVersion = fedClutVersion;
            break;
        }
        case CallKind::kClut:
            GetBytes(at, fedClut, sizeof fedClut);
            fedClutVersion++;
            break;
        case CallKind::kOrder:
            Order(c.order.first, c.order.last, std::move(works[at % kCalls]), c.flag, c.order.key);
            works[at % kCalls] = nullptr;
            break;
        }
        return next;
    }

    // A primitive's entry, with the drawing values and the colour table it
    // is drawn with where they changed.
    Entry &Append(const GsPrimitive &p, EntryKind kind) {
        if (batches[filling % kBatches].count == kBatchPrims ||
            batches[filling % kBatches].envCount == kBatchEnvs)
            Publish();
        int32_t clut = -1;
        if (p.env.clut && (p.env.serial == 0 || p.env.serial != clutSerial)) {
            clutSerial = p.env.serial;
            // The table is compared only when its number does not tell.
            const bool same = p.env.clutVersion != 0 && p.env.clutVersion == clutVersion &&
                              p.env.clut == clutFrom;
            clutVersion = p.env.clutVersion;
            clutFrom = p.env.clut;
            if (!same && std::memcmp(lastClut, p.env.clut, sizeof lastClut) != 0) {
                std::memcpy(lastClut, p.env.clut, sizeof lastClut);
                if (batches[filling % kBatches].clutCount == kBatchCluts)
                    Publish();
                Batch &b = batches[filling % kBatches];
                clut = static_cast<int32_t>(b.clutCount++);
                std::memcpy(b.cluts[clut], lastClut, sizeof lastClut);
            }
        }
        Batch &b = batches[filling % kBatches];
        int32_t env = -1;
        if (p.env.serial == 0 || p.env.serial != envSerial) {
            envSerial = p.env.serial;
            if (!envSent || std::memcmp(&lastEnv, &p.env, offsetof(GsDrawEnv, clut)) != 0) {
                lastEnv = p.env;
                lastEnv.clut = nullptr;
                envSent = true;
                env = static_cast<int32_t>(b.envCount++);
                b.envs[env] = lastEnv;
            }
        }
        // The ring's lines were last read by the workers: their ownership
        // is asked for ahead, so that the stores do not wait on it one by one.
        if (b.count + kAhead < kBatchPrims)
            PrefetchForWrite(&b.entries[b.count + kAhead], sizeof(Entry));
        b.look[b.count] = ~uint64_t{0};
        Entry &e = b.entries[b.count++];
        e.type = p.type;
        e.count = static_cast<uint8_t>(std::min<uint32_t>(p.count, 3));
        std::memcpy(e.v, p.v, sizeof e.v);
        e.clut = static_cast<int8_t>(clut);
        e.env = static_cast<int8_t>(env);
        e.kind = kind;
        busy = true;
        fenced = false;
        return e;
    }

    const int n, lanes;
    const int columns, rowLanes; // a band's lanes, by column, and the lanes of bands of rows
    const int spins;             // checks before a wait sleeps
    // The calls' ring: slots written up to pushed, queued up to consumed.
    std::unique_ptr<Call[]> calls;
    std::unique_ptr<std::function<void(uint32_t, uint32_t)>[]> works; // a kOrder's, at its slot
    std::thread feeder;
    std::condition_variable feed, drained; // for the feeding thread, for the register side
    alignas(64) std::atomic<uint64_t> pushed{0};
    std::atomic<int> feedSleepers{0};
    std::atomic<bool> stopFeed{false};
    alignas(64) std::atomic<uint64_t> consumed{0};
    std::atomic<int> drainSleepers{0};
    // The register side's: slots written, consumed as last seen, and what
    // it sent last.
    alignas(64) uint64_t written = 0, handed = 0, seenConsumed = 0;
    uint64_t sentSerial = 0;
    bool sentEnv = false;
    const uint16_t *sentClutFrom = nullptr;
    uint64_t sentClutVersion = 0;
    uint16_t sentClut[kClutHalves] = {};
    // The pages the draws sent may paint, without asking the feeding
    // thread: each page's end in the calls' stream of the last draw sent
    // into it, but for the pages of the values in force (paintSpan, of
    // the registers paintFrom), whose last draw's end is paintLast (0:
    // none yet).
    uint64_t sentPaint[kPages] = {};
    uint64_t sentWork[kPages] = {}; // the same for the works sent alone
    PageSpan paintSpan[2];
    uint32_t paintSpans = 0;
    uint64_t paintFrom[3] = {};
    bool paintKnown = false;
    uint64_t paintLast = 0;
    // The feeding thread's: the primitive it makes up and its colour table.
    alignas(64) GsPrimitive fed{};
    uint16_t fedClut[kClutHalves] = {};
    uint64_t fedClutVersion = 1;
    std::unique_ptr<Batch[]> batches;
    std::unique_ptr<Worker[]> workers;
    std::unique_ptr<Lane[]> lane;
    std::mutex mu;
    std::condition_variable work, idle; // for the workers' batches, for the register side
    // What the workers check while they wait, on cache lines the register
    // side writes only when it hands a batch over or sleeps: a line it
    // wrote at every primitive would go back and forth between the cores.
    alignas(64) std::atomic<uint64_t> published{0}; // batches handed over
    // Each batch handed over lately: its number (low bits) and the calls
    // queued whole before it, for the register side (see CallsDone). Twice
    // as many as the batches under way, so none is written again while the
    // register side may still ask for it.
    static constexpr uint32_t kBatchEnds = 2 * kBatches;
    static constexpr int kEndBits = 44;
    static constexpr uint64_t kEndMask = (uint64_t{1} << kEndBits) - 1,
                              kEndBatchMask = (uint64_t{1} << (64 - kEndBits)) - 1;
    std::atomic<uint64_t> batchEnds[kBatchEnds] = {};
    std::atomic<bool> stop{false};
    std::atomic<int> workSleepers{0}, idleSleepers{0};
    // Lanes' arrivals at barriers, the count of the last barrier every lane
    // has reached, and its number; events counts the hand-overs and the
    // barriers passed (what a waiting worker looks for).
    alignas(64) std::atomic<uint64_t> arrivals{0};
    alignas(64) std::atomic<uint64_t> passed{0}, passedAt{0}, events{0};

    // The register side's own, from a cache line of its own.
    alignas(64) GsMemory *mem = nullptr;
    uint64_t filling = 0;        // the batch being filled, in order
    uint64_t doneSeen = 0;       // MinDone as the feeding thread last found it
    uint64_t queuedWhole = 0;    // the calls before it are queued whole
    bool busy = false;           // primitives handed over since the workers were last idle
    bool fenced = true;          // nothing queued since the last barrier or wait
    uint64_t barriers = 0;       // barriers queued
    uint32_t barrierEntries = 0; // barrier entries queued
    uint64_t working = 0;        // the lanes with anything to do since the last barrier
    uint64_t arrivalsDue = 0;    // the arrivals counted at the barriers queued
    uint32_t wholes = 0;         // primitives drawn whole by one lane, for the next one's turn
    GsUnmodelled reported;
    static constexpr uint32_t kPlans = 8, kPlanFrom = 11;
    struct KeptPlan {
        uint64_t hash = 0;
        uint64_t from[kPlanFrom] = {};
        Plan plan;
    };
    KeptPlan plans[kPlans];
    uint32_t plansUsed = 0, planNext = 0, planAt = 0; // planAt: the one in use
    int rows = kBandRows;                             // the band rows of what is queued now
    uint64_t fine = 0;                                // the blocks of rows in them (0 all)
    GsBandLayout fedLayout{};                         // their bands where fine is not 0
    static constexpr uint32_t kLayouts = 256, kWays = 4;
    Layout layouts[kLayouts];
    uint32_t layoutsMade = 0;
    uint64_t stretchKey = 0; // the key of the stretch queued now, 0 before it starts
    uint64_t lastStart = 0;  // the values that started the one before
    // Set-ups of the entries by their first and by their last rows.
    int32_t firstRows[kGsMaxRow + 1] = {}, lastRows[kGsMaxRow + 1] = {};
    int32_t covered[kGsMaxRow + 2] = {}; // where entries' work starts and ends by rows
    uint32_t counted = 0;                // entries counted in them
    // Each band's row lane (its lane where columns are not split).
    uint8_t rowLaneOf[kGsMaxRow / kFinestRows + 2] = {};
    // The lanes of the first column in k bands of rows from row lane at on,
    // round the last, at at * (rowLanes + 1) + k: times a band's columns,
    // the lanes of those bands.
    uint64_t runs[kMaxLanes * (kMaxLanes + 1)] = {};
    uint64_t RunOf(int at, int k) const { return runs[at * (rowLanes + 1) + k]; }
    int32_t countLo = INT32_MAX, countHi = -1; // the rows they reach
    uint64_t clutSerial = 0;
    uint16_t lastClut[kClutHalves] = {}; // the colour table the workers hold
    uint64_t clutVersion = 0;            // its buffer's number and the buffer, when known
    const uint16_t *clutFrom = nullptr;
    uint64_t envSerial = 0;
    bool envSent = false;
    GsDrawEnv lastEnv{}; // the drawing values the workers hold
    // Since the workers were last idle: the arrangement that drew into each
    // page and the one that read it (a number from 1; 0 none, or
    // kAnyArrangement: several, or a texture), and a version that changes
    // with either.
    Arrangement arranged[kArrangements];
    uint32_t arrangements = 0;
    uint8_t owner[kPages] = {};
    uint8_t reader[kPages] = {};
    uint64_t keptVersion = 1;
    // The latest entry that draws into (or reads) each page: the last
    // barrier queued before it, and a batch it lies in or before; and the
    // barrier number below which every entry is finished (the workers were
    // idle since).
    struct Stamp {
        uint64_t barrier = 0, batch = 0;
    };
    Stamp drawnAt[kPages] = {};
    Stamp readAt[kPages] = {};
    uint64_t doneBelow = 0;
    PageSpan ordered;        // the pages of the last work queued
    Stamp orderedAt{};       // and the stamp they were given
    uint8_t orderedBy = 0;   // its arrangement
    uint64_t orderedKey = 0; // and key (0 for a work on one lane)
    uint64_t partsKey = 0;   // the key of the works in parts since the last barrier
    static constexpr uint32_t kHeld = 16;
    Held held[kHeld];
    uint32_t heldCount = 0, heldNext = 0;
};

GsThreadedRaster::GsThreadedRaster(int threads) : impl_(std::make_unique<Impl>(threads)) {}

GsThreadedRaster::~GsThreadedRaster() = default;

void GsThreadedRaster::Init(GsMemory *mem) {
    impl_->Drain();
    impl_->Sync();
    impl_->mem = mem;
    for (int i = 0; i < impl_->n + 2; i++)
        impl_->workers[i].raster.Init(mem);
}

void GsThreadedRaster::Draw(const GsPrimitive &prim) {
    impl_->Send(prim);
}

void GsThreadedRaster::Sync() {
    impl_->Drain();
    impl_->Sync();
}

// Nothing sent writes the pages, or the workers are past all that does: no
// need to wait for the feeding thread's account of them.
bool GsThreadedRaster::PaintsDone(uint32_t first, uint32_t last) const {
    const uint64_t end = impl_->LastPaint(first, last);
    return end == 0 || (end != UINT64_MAX && end <= impl_->CallsDone());
}

// Pages to write are taken as in use while calls are still on their way
// (the write is then ordered after them): only what reads them waits.
bool GsThreadedRaster::PagesFree(uint32_t first, uint32_t last, bool write) {
    if (write && !impl_->CaughtUp())
        return false;
    if (!write) {
        if (PaintsDone(first, last))
            return true;
        // A work sent to write them is not past every lane: they are not
        // free yet, whatever the feeding thread would tell once caught up
        // (the pieces of one upload ask so one after another, and waiting
        // for it would hold the register side to its pace).
        if (impl_->LastWork(first, last) > impl_->CallsDone())
            return false;
    }
    impl_->Drain();
    return impl_->PagesFree(first, last, write);
}

// As PagesFree, but where it would wait for the feeding thread's account
// of the pages the answer is that they are in use.
bool GsThreadedRaster::PagesKnownFree(uint32_t first, uint32_t last, bool write) {
    if (!write && PaintsDone(first, last))
        return true;
    return impl_->CaughtUp() && impl_->PagesFree(first, last, write);
}

void GsThreadedRaster::Order(uint32_t first, uint32_t last, std::function<void()> work) {
    impl_->SendOrder(
        first, last, [work = std::move(work)](uint32_t, uint32_t) { work(); }, false, 0);
}

void GsThreadedRaster::OrderParts(uint32_t first, uint32_t last, uint64_t key,
                                  std::function<void(uint32_t, uint32_t)> work) {
    impl_->SendOrder(first, last, std::move(work), true, key);
}

uint64_t GsThreadedRaster::DrawTicket() {
    return impl_->written;
}

bool GsThreadedRaster::DrawnSince(uint32_t first, uint32_t last, uint64_t ticket) {
    return impl_->DrawnSince(first, last, ticket);
}

int GsThreadedRaster::threads() const {
    return impl_->n;
}

} // namespace hw
