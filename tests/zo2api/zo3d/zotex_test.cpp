/*
 * Exercises the texture table: descriptors or image bytes go in, a one-based id comes out, and the
 * GS record behind that id is checked. A texture read from an image goes on pointing into the
 * memory it was read from, so that memory has to outlive the id. The table is shared state, which
 * is why tests count ids from 1 and release what they fill. The second half draws pages of
 * textures with the browser, then reads the quads back from the 2D stream and the materials from
 * plane 0.
 */
#include "zotex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fatal_trap.h"
#include "line_fixture.h"
#include "pntfile.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "ps2txtr.h"
#include "tex_fixture.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr2d.h"
#include "zoviewport.h"

namespace {

using zotest::TexTable;
using Bytes = std::vector<uint8_t>;

// A tracked, 16-aligned copy of bytes, as a load at an aligned cursor leaves them.
struct Loaded {
    uint8_t *p;
    uint32_t size;
    // Owns p until the destructor runs, so keep a Loaded as a local and do not copy it. The 16
    // extra bytes are not counted in size, which stays the exact image length.
    explicit Loaded(const Bytes &b) : p(static_cast<uint8_t *>(ZO_MALLOC(int(b.size()) + 16))) {
        std::memcpy(p, b.data(), b.size());
        size = uint32_t(b.size());
    }
    ~Loaded() { ZO_FREE(p); }
};

// A palette-less 32-bit image of 8 x 8 texels with one level.
zotools::PntImage Plain() {
    zotools::PntImage im;
    im.type = 3;
    zotools::PntLevel l;
    l.packet = zotools::PntLevelPacket(8, 8, Bytes(256, 0x5A));
    im.levels.push_back(l);
    return im;
}

TEST_F(TexTable, AnImageWrittenAndReadBackKeepsItsGsRecord) {
    Bytes palette(1024);
    for (size_t k = 0; k < palette.size(); k++)
        palette[k] = uint8_t(k);
    ZoTexDesc d = Desc(5, 64, 64, 4, Ramp(5, 64, 64, 4), palette);
    const int id = ZoTexCreateEmpty(&d);
    ASSERT_GT(id, 0);
    // Taken by value, because writing the image moves the slot's packet pointers and the
    // comparison needs the record from before.
    const ZoTexGs before = *Gs(id);
    std::vector<uint8_t> buffer(600000);
    // Rounds up to a multiple of 128: an address ending in 0x05 becomes one ending in 0x80. At
    // most 127 bytes are lost, so the writer is given 128 less than the buffer's size.
    uint8_t *aligned =
        reinterpret_cast<uint8_t *>((uintptr_t(buffer.data()) + 127) & ~uintptr_t(127));
    int out = 0;
    const int bytes = ZoTexWriteImageAll(id, aligned, int(buffer.size() - 128), &out);
    ASSERT_GT(bytes, 16);
    EXPECT_EQ(out, bytes);
    const int again = ZoTexCreateFromData(aligned, uint32_t(bytes));
    ASSERT_GT(again, 0);
    const ZoTexGs &a = *Gs(again);
    EXPECT_EQ(a.levels, 4);
    EXPECT_EQ(a.req, before.req);
    EXPECT_EQ(a.psm, before.psm);
    EXPECT_EQ(a.xferPsm, before.xferPsm);
    EXPECT_EQ(a.tcc, before.tcc);
    EXPECT_EQ(a.tw, before.tw);
    EXPECT_EQ(a.th, before.th);
    EXPECT_EQ(a.clutWidth, 1);
    EXPECT_EQ(a.paletteVram, 8192);
    for (int n = 0; n < 4; n++) {
        EXPECT_EQ(a.offset[n], before.offset[n]) << n;
        EXPECT_EQ(a.tbw[n], before.tbw[n]) << n;
        EXPECT_EQ(uintptr_t(a.levelPacket[n]) % 128, 0u) << n;
        // The relocated writer's slot now points at the same copies.
        EXPECT_EQ(a.levelPacket[n], Gs(id)->levelPacket[n]) << n;
    }
    EXPECT_EQ(std::memcmp(a.palettePacket, Gs(id)->palettePacket, 1024 + 96), 0);
    EXPECT_EQ(ZoTexGetWidth(again), 64);
    ZoTexRelease(again);
    ZoTexRelease(id); // frees nothing inside the buffer
}

TEST_F(TexTable, AFileFromTheWriterIsReadThroughTheBufferCursor) {
    zotools::PntImage im = Plain();
    const Bytes file = zotools::PntFile(im);
    zotest::WriteHostFile("wall.pnt", std::string(file.begin(), file.end()));
    std::vector<uint8_t> buffer(4096);
    uint8_t *cursor = buffer.data() + 3, *end = buffer.data() + buffer.size();
    // The file on disk is wall.pnt, yet it is asked for as wall.bmp: the reader puts its own
    // extension in place of the one given.
    const int id = ZoTexReadPnt("host0:wall.bmp", &cursor, end);
    ASSERT_GT(id, 0);
    // The cursor ends just past the image, so going back by the file's length gives the aligned
    // address it was loaded at.
    EXPECT_EQ(uintptr_t(cursor - file.size()) % 16, 0u);
    ZoTex *t = nullptr;
    ZoTexGs *gs = nullptr;
    ASSERT_EQ(ZoTexGetRecords(id, &t, &gs), 1);
    EXPECT_EQ(t->flags & (ZOTEX_IN_USE | ZOTEX_NOT_OWNED), ZOTEX_IN_USE | ZOTEX_NOT_OWNED);
    // A palette-less image has its first level block right after the header.
    EXPECT_EQ(gs->levelPacket[0], cursor - file.size() + 128);
    EXPECT_EQ(gs->levelSize[0], uint32_t(im.levels[0].packet.size()));
    EXPECT_EQ(t->desc.levels, 0);
    EXPECT_EQ(ZoTexReadPnt("host0:missing", &cursor, end), 0);
    std::remove((zotest::HostRoot() + "/wall.pnt").c_str());
}

// Counts and blocks come from the file: whatever they say, nothing is kept
// that lies outside the image.
TEST_F(TexTable, HostileImagesAreRefused) {
    // spoil changes the image before it is written out. Two cases also need the finished bytes
    // changed, and the loop picks those out by their what text, so renaming one of them would drop
    // its damage.
    struct Case {
        const char *what;
        void (*spoil)(zotools::PntImage *);
    } cases[] = {
        {"version 2", [](zotools::PntImage *im) { im->version = 2; }},
        {"eight levels", [](zotools::PntImage *im) { im->levelCount = 8; }},
        {"two levels, one block", [](zotools::PntImage *im) { im->levelCount = 2; }},
        {"block past the end", [](zotools::PntImage *im) { im->levels[0].blockSize = 100000; }},
        {"block shorter than its head", [](zotools::PntImage *im) { im->levels[0].blockSize = 4; }},
        {"pad past the end", [](zotools::PntImage *) {}},
        {"palette block past the end",
         [](zotools::PntImage *im) {
             im->type = 5;
             im->palettePacket.assign(1024 * 1024, 0);
         }},
    };
    for (const Case &c : cases) {
        zotools::PntImage im = Plain();
        c.spoil(&im);
        Bytes file = zotools::PntFile(im);
        if (std::string(c.what) == "palette block past the end")
            file.resize(64);
        if (std::string(c.what) == "pad past the end") {
            // Close to the largest signed 32-bit value: adding 16 already gives 0x80000000, so a
            // bounds check that adds first could wrap.
            const uint32_t pad = 0x7FFFFFF0;
            std::memcpy(file.data() + 16 + 16, &pad, 4);
        }
        Loaded l(file);
        EXPECT_EQ(ZoTexCreateFromData(l.p, l.size), 0) << c.what;
    }
    Loaded l(zotools::PntFile(Plain()));
    EXPECT_EQ(ZoTexCreateFromData(l.p, 15), 0) << "truncated header";
    EXPECT_EQ(ZoTexGetRecords(1, nullptr, nullptr), 0) << "no slot taken";
}

TEST_F(TexTable, VersionZeroImagesTakeTheirPsmTwice) {
    zotools::PntImage im = Plain();
    im.version = 0;
    im.psm = 2;
    im.levels[0].tbw = 3;
    Loaded l(zotools::PntFile(im));
    const int id = ZoTexCreateFromData(l.p, l.size);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Gs(id)->xferPsm, 2);
    EXPECT_EQ(Gs(id)->xferWidth[0], 3);
    EXPECT_EQ(Gs(id)->levelPacket[0], l.p + 128);
}

TEST_F(TexTable, AFullTableFailsFromEveryCursor) {
    for (int start = 0; start < 2; start++) {
        // Type 14 has 0 bits a pixel in the size table, so the slots can be filled without pixel
        // data.
        ZoTexDesc d = Desc(11 + 3, 64, 32, 0, {});
        std::vector<int> ids;
        for (int k = 0; k < kSlots; k++)
            ids.push_back(ZoTexCreateEmpty(&d));
        EXPECT_EQ(ids.back(), kSlots);
        if (start == 0) { // bring the cursor back onto slot 0
            ZoTexRelease(1);
            EXPECT_EQ(ZoTexCreateEmpty(&d), 1);
        }
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        // Both ways of creating return 0 on a full table, but the two calls together raise one
        // fatal stop.
        EXPECT_EQ(ZoTexCreateEmpty(&d), 0);
        EXPECT_EQ(ZoTexCreateUnlocked(&d), 0);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(out.text().find("Unable to allocate texture"), std::string::npos);
        ZoTexReleaseAll();
    }
}

TEST_F(TexTable, IdsBelowOneAreIgnored) {
    for (int id : {0, -1, -3, kSlots + 1}) {
        ZoTexRelease(id);
        EXPECT_EQ(ZoTexGetWidth(id), 0);
        EXPECT_EQ(ZoTexGetHeight(id), 0);
        EXPECT_EQ(ZoTexDecRef(id), 0);
        // A non-null dummy that is not dereferenced: it shows that a failed lookup clears the
        // output pointer.
        ZoTex *t = reinterpret_cast<ZoTex *>(1);
        EXPECT_EQ(ZoTexGetRecords(id, &t, nullptr), 0);
        EXPECT_EQ(t, nullptr);
    }
}

TEST_F(TexTable, ZeroAndOneLevelBuildTheSameTexture) {
    ZoTexDesc a = Desc(3, 16, 16, 0, Ramp(3, 16, 16, 1));
    ZoTexDesc b = Desc(3, 16, 16, 1, Ramp(3, 16, 16, 1));
    const int ia = ZoTexCreateEmpty(&a), ib = ZoTexCreateEmpty(&b);
    EXPECT_EQ(Gs(ia)->levels, 1);
    EXPECT_EQ(Gs(ib)->levels, 1);
    EXPECT_EQ(Gs(ia)->req, Gs(ib)->req);
    EXPECT_EQ(std::memcmp(Gs(ia)->levelPacket[0], Gs(ib)->levelPacket[0], Gs(ia)->levelSize[0]), 0);
    ZoTexRelease(ia);
    // Harmless while the slot is free. Ids are reused, so after another create the same call would
    // release the new texture.
    ZoTexRelease(ia); // a second release frees nothing again
    EXPECT_EQ(ZoTexGetRecords(ia, nullptr, nullptr), 0);
}

TEST_F(TexTable, SizesOfTypes) {
    // Indexed by type. With 16 x 8 pixels, type 2 gives 128 * 24 / 8 = 384 bytes and type 4 gives
    // 128 * 4 / 8 = 64.
    const int bits[] = {16, 16, 24, 32, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0};
    for (uint32_t t = 0; t < 22; t++) {
        EXPECT_EQ(ZoTexBitsPerPixel(t), bits[t]) << t;
        EXPECT_EQ(ZoTexImageBytes(t, 16, 8), t < 21 ? 16 * 8 * bits[t] / 8 : 0) << t;
    }
}

} // namespace

namespace {

// The browser draws into the 2D stream over the viewport of a 64 x 32 display.
class TexBrowse : public zotest::LineScene {
  protected:
    // Top-left corners (screen fractions, as the viewport maps them) of the
    // textured screen quads in the 2D stream: {CNT}, {0, 0, FLUSHE,
    // DIRECT 13}, the GIF tag, then S T Q, RGBAQ, XYZ2 per corner.
    static std::vector<std::pair<uint32_t, uint32_t>> Corners() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const ZoDmaTag *tag : zotest::StreamTags(ZoRndr2DStream)) {
            const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
            // The DMA tag takes words 0 to 3, the two codes tested here are words 6 and 7, and the
            // GIF tag fills 8 to 11. The 13 quadwords are that tag plus four corners of three
            // registers. Words 20 and 21 are thus x and y of the first corner.
            if (zotest::TagId(tag) == ZODMA_CNT && t[6] == 0x10000000 && t[7] == (0x50000000u | 13))
                out.push_back({t[12 + 8], t[12 + 9]});
        }
        return out;
    }
    static std::pair<uint32_t, uint32_t> At(float x, float y) {
        return {uint32_t(int(ZoViewportMapX(x))), uint32_t(int(ZoViewportMapY(y)))};
    }
    // The material that shows texture id (on the current plane).
    static const ZoMtl *Showing(int id) {
        for (const ZoMtl *m = ZoMtlGetPlaneHead(0); m; m = m->next)
            if (m->texture == id)
                return m;
        return nullptr;
    }
    // count textures of w x h texels, of types 2 (no alpha) and 3 in turn.
    void Textures(int count, int w, int h) {
        // The table is made for count textures, and ids run from 1 to count. Even k gives type 2,
        // so the odd ids are the ones without alpha.
        RenewTable(count);
        for (int k = 0; k < count; k++) {
            const uint32_t type = k % 2 ? 3 : 2;
            ZoTexDesc d = Desc(type, w, h, 1, Ramp(type, w, h, 1));
            ASSERT_EQ(ZoTexCreateEmpty(&d), k + 1);
        }
    }
};

TEST_F(TexBrowse, TilesFillRowsFromTheTopLeftWithTheAlphaModeWhereThereIsAlpha) {
    Textures(8, 8, 8); // tiles of 0.125 x 0.125 of the 64 x 32 view: six to a row
    ZoTexBrowse(-1, ZOMTL_ALPHAADD, 1.0f);
    EXPECT_TRUE(Corners().empty());
    ZoTexBrowse(0, ZOMTL_ALPHAADD, 1.0f);
    const auto corners = Corners();
    ASSERT_EQ(corners.size(), 8u);
    // Tile 5 starts at 0.1 + 0.625 = 0.725 and ends at 0.85. A seventh would end at 0.975, so the
    // browser wraps and puts the second row at 0.1 + 0.125 + 0.01 = 0.235.
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(corners[size_t(k)], At(0.1f + 0.125f * float(k), 0.1f)) << k;
    EXPECT_EQ(corners[6], At(0.1f, 0.1f + 0.125f + 0.01f));
    EXPECT_EQ(corners[7], At(0.225f, 0.1f + 0.125f + 0.01f));
    for (int id = 1; id <= 8; id++) {
        const ZoMtl *m = Showing(id);
        ASSERT_NE(m, nullptr) << id;
        EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_ALPHA), id % 2 ? 0u : uint32_t(ZOMTL_ALPHAADD)) << id;
        EXPECT_EQ(m->lodBias, 0);
        EXPECT_EQ(m->colour[0], 1.0f);
    }
    // Without this the quads of page 0 would still be in the stream and be counted for page 1.
    ZoRndrStreamsClear(1);
    ZoTexBrowse(1, ZOMTL_ALPHAADD, 1.0f); // everything fits the first page
    EXPECT_TRUE(Corners().empty());
}

TEST_F(TexBrowse, ARowThatWouldReachTheBottomStartsTheNextPage) {
    // The first row spans 0.1 to 0.6. A second would start at 0.61 and end at 1.11, below the
    // view, so the seventh texture goes to the top left of page 1.
    Textures(7, 8, 32); // tiles half the view tall: one row a page
    ZoTexBrowse(0, ZOMTL_ALPHAOFF, 1.0f);
    EXPECT_EQ(Corners().size(), 6u);
    ZoRndrStreamsClear(1);
    ZoTexBrowse(1, ZOMTL_ALPHAOFF, 1.0f);
    const auto corners = Corners();
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_EQ(corners[0], At(0.1f, 0.1f));
}

} // namespace
