#pragma once
// The narrow interface between the graphics synthesiser's register side and
// pixel production: a primitive with its vertices and the register values it
// is drawn with. The register side hands every kicked primitive to a back
// end; the software rasteriser is the machine's, a recording one serves tests.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"

namespace hw {

struct GsVertex {
    int32_t x, y; // window position in 1/16 pixel (XYOFFSET already taken off)
    uint32_t z;   // depth as written
    uint8_t r, g, b, a;
    uint8_t f;     // fog coefficient
    float s, t, q; // texture coordinates of ST and the Q of RGBAQ
    int32_t u, v;  // texel position in 1/16 texel (UV)
};

// The register values a primitive is drawn with (its context's, and the
// shared ones). prim holds the attribute bits in force (PRIM or PRMODE).
struct GsDrawEnv {
    uint64_t prim;
    uint64_t frame, zbuf, tex0, tex1, clamp, test, alpha, scissor, fba, miptbp1, miptbp2;
    uint64_t pabe, dthe, dimx, colclamp, texa, fogcol, scanmsk;
    const uint16_t *clut; // the colour-table buffer (512 halfwords); valid during Draw
    // 0, or a number that changes whenever the buffer's contents do: a back
    // end holding a copy need not compare it while the number stays.
    uint64_t clutVersion;
    // 0, or a number the register side gives these values: primitives with
    // the same nonzero serial carry the same values, so a back end keeping
    // state need not compare them.
    uint64_t serial;
};

struct GsPrimitive {
    GsPrimType type;
    uint32_t count; // vertices used: 1 point, 2 line or sprite, 3 triangle
    GsVertex v[3];  // in kick order; the last one carries the flat colour
    GsDrawEnv env;
};

class GsRasterBackend {
  public:
    virtual ~GsRasterBackend() = default;
    virtual void Draw(const GsPrimitive &prim) = 0;
    // Sprites kicked one after another with nothing changed between them
    // but their vertices, drawn as Draw draws each in turn (a back end may
    // draw a row of them as one where that gives the same pixels).
    virtual void DrawSprites(const GsPrimitive *prims, int n) {
        for (int i = 0; i < n; i++)
            Draw(prims[i]);
    }
    // Returns once every primitive drawn so far is in local memory (a back
    // end drawing later, or elsewhere, waits for it here).
    virtual void Sync() {}
    // Whether the caller may now read (or, with write, write) the 8 KB
    // pages first to last: no primitive drawn so far still draws into them
    // (or, written, reads them). Never false once it has waited.
    virtual bool PagesFree(uint32_t first, uint32_t last, bool write) {
        (void)first, (void)last, (void)write;
        Sync();
        return true;
    }
    // PagesFree as far as the back end can tell without waiting for
    // anything: a true answer is PagesFree's, a false one may be wrong
    // (the caller then takes the pages as in use).
    virtual bool PagesKnownFree(uint32_t first, uint32_t last, bool write) {
        return PagesFree(first, last, write);
    }
    // Runs work, which reads and writes only the pages first to last, after
    // every primitive drawn so far and before any drawn later.
    virtual void Order(uint32_t first, uint32_t last, std::function<void()> work) {
        (void)first, (void)last;
        Sync();
        work();
    }
    // A count that moves on as primitives are queued to draw into pages,
    // and whether any queued after ticket draw into pages first to last
    // (true where the back end does not tell).
    virtual uint64_t DrawTicket() { return 0; }
    virtual bool DrawnSince(uint32_t first, uint32_t last, uint64_t ticket) {
        (void)first, (void)last, (void)ticket;
        return true;
    }
    // Order for work made of parts that may run at once: work(part, parts)
    // runs for each part below parts, and part k touches no word of memory
    // another part does. Works of one key, one after another, split memory
    // alike (a word falls to the same part in each).
    virtual void OrderParts(uint32_t first, uint32_t last, uint64_t key,
                            std::function<void(uint32_t part, uint32_t parts)> work) {
        (void)key;
        Order(first, last, [work = std::move(work)] { work(0, 1); });
    }
};

// Drawing values the rasteriser does not model, each reported once for the
// owner of done (the first primitive drawn with it).
struct GsUnmodelled {
    bool aa = false, mtba = false;
};
void GsReportUnmodelled(const GsDrawEnv &env, GsUnmodelled &done);

struct GsRasterState; // the decoded drawing state, kept between primitives

// Bands of rows whose height is set for each 32 rows from row 0: a block of
// 32 rows is one band, or split in bands of 16, 8 or 4 rows (where drawing
// crowds into few rows), and the bands are numbered down the screen.
struct GsBandLayout {
    static constexpr int kBlockRows = 32, kBlocks = 64;
    uint8_t shift[kBlocks];      // log2 of the rows of a band in each block (2 to 5)
    uint16_t first[kBlocks + 1]; // the number of each block's first band (and the count)
    // Blocks with a bit set in fine take bands of fineRows (4, 8, 16 or 32).
    void Set(uint64_t fine, int fineRows) {
        const int f = fineRows <= 4 ? 2 : fineRows <= 8 ? 3 : fineRows <= 16 ? 4 : 5;
        first[0] = 0;
        for (int b = 0; b < kBlocks; b++) {
            shift[b] = static_cast<uint8_t>(fine >> b & 1 ? f : 5);
            first[b + 1] = static_cast<uint16_t>(first[b] + (kBlockRows >> shift[b]));
        }
    }
    // The band of row y (0 to 2047).
    int BandOf(int y) const { return first[y >> 5] + ((y & 31) >> shift[y >> 5]); }
};

// The software rasteriser, drawing into local memory. The drawing state is
// decoded again only when a register it depends on changes; common states
// run specialised routines. The reference mode draws everything through the
// general per-pixel pipeline, so tests can hold the specialised routines to
// it pixel for pixel.
class GsRasterizer final : public GsRasterBackend {
  public:
    GsRasterizer();
    ~GsRasterizer() override;
    void Init(GsMemory *mem) { mem_ = mem; }
    void Draw(const GsPrimitive &prim) override;
    // Strips side by side of one state and the same rows (a screen pass's)
    // are drawn as one sprite whose rows cross them all.
    void DrawSprites(const GsPrimitive *prims, int n) override;
    void SetReference(bool on) { reference_ = on; }
    // Specialised routines of the base instruction set only, even where the
    // machine has wider ones (the two give the same pixels; tests compare).
    void SetBaseInstructions(bool on);
    // Draws only the screen rows y0 to y1 of every primitive (inside its
    // scissor), each pixel as the whole primitive would draw it.
    void SetRows(int y0, int y1) {
        rowLo_ = y0;
        rowHi_ = y1;
    }
    // Draws only the rows of the bands index, index + n, index + 2n... of
    // every primitive (bands of bandRows rows from row 0; n 1: every row),
    // each pixel as with SetRows for each band alone, a triangle set up once
    // for all of them.
    void SetBands(int bandRows, int n, int index) {
        bandRows = std::max(bandRows, 1);
        n = std::max(n, 1);
        if (index < 0 || index >= n)
            index = ((index % n) + n) % n;
        // Stored only when they change: Draw reads them back at once, and a
        // load of stores just made waits for them.
        if (bandRows != bandRows_ || n != bandN_ || index != bandIndex_) {
            bandRows_ = bandRows;
            bandN_ = n;
            bandIndex_ = index;
        }
        if (bandLayout_)
            bandLayout_ = nullptr;
    }
    // As SetBands, the bands those of layout (kept by the caller while it
    // is in force), numbered from 0 down the screen.
    void SetBands(const GsBandLayout *layout, int n, int index) {
        SetBands(1, n, index);
        bandLayout_ = layout;
    }
    // Draws only the columns x0 to x1 of every primitive, each pixel as
    // the whole primitive would draw it.
    void SetCols(int x0, int x1) {
        if (x0 != colLo_ || x1 != colHi_) { // as SetBands: stored only when they change
            colLo_ = x0;
            colHi_ = x1;
        }
    }
    // No reports of unmodelled values (another thread reports them).
    void SetQuiet(bool on) { quiet_ = on; }

  private:
    void DecodeFor(const GsPrimitive &p); // the state decoded again if p's differs
    int DrawSpriteRun(const GsPrimitive *prims, int n);
    GsMemory *mem_ = nullptr;
    std::unique_ptr<GsRasterState> state_;
    bool reference_ = false;
    bool quiet_ = false;
    GsUnmodelled reported_;
    int rowLo_ = 0, rowHi_ = 2047;
    int bandRows_ = 32, bandN_ = 1, bandIndex_ = 0;
    const GsBandLayout *bandLayout_ = nullptr; // or bands of bandRows_
    int colLo_ = 0, colHi_ = 2047;
};

} // namespace hw
