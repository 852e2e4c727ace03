/*
 * Follows textures from bitmap or descriptor through ZoTexCreateEmpty, which builds the upload
 * packets, to ZoTexAccommodate, which picks video memory and writes a DMA chain calling those
 * packets, and ZoTexSet, which selects the texture. Most checks decode the chain words directly;
 * one sends the chain and reads the pixels back from the simulated GS. Video memory is counted in
 * 256-byte blocks: uploads are placed downward from the limit at 16384, while reservations stack
 * upward from below. The accommodation cursor, the reservations and the frame register are shared
 * state, so several tests put them back before they end.
 */
#include "ps2txtr.h"
#include "zotex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bmpfile.h"
#include "fatal_trap.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "tex_fixture.h"
#include "zorndr.h"
#include "zomem.h"

namespace {

using zotest::TexTable;
using Bytes = std::vector<uint8_t>;

// Reads the k-th 32-bit word through memcpy, so p needs no particular alignment or type.
uint32_t Word(const uint8_t *p, int k) {
    uint32_t v;
    std::memcpy(&v, p + 4 * k, 4);
    return v;
}
uint64_t Dword(const uint8_t *p, int k) {
    uint64_t v;
    std::memcpy(&v, p + 8 * k, 8);
    return v;
}

// Packet memory in a tracked block, 16-aligned.
struct Packet {
    uint8_t *p = static_cast<uint8_t *>(ZO_MALLOC(8192));
    ~Packet() { ZO_FREE(p); }
};

// The DMA tags of a chain written from p to end, skipping each tag's data.
struct TagInfo {
    // The id is bits 28 to 30 of the tag's first word and qwc its low 16 bits. The mark is byte 2,
    // which lies between them and does not affect the walk.
    uint32_t id, qwc, addr;
    uint8_t mark;
};
std::vector<TagInfo> Tags(const uint8_t *p, const uint8_t *end) {
    std::vector<TagInfo> v;
    // A tag with qwc 2 is followed by 32 bytes of data, so the next one is 48 bytes on. A CALL is
    // stepped over like the others: its target is recorded in addr but not followed. The range
    // must hold whole tags, since the loop stops by address and not by tag id.
    while (p < end) {
        const uint32_t w = Word(p, 0);
        v.push_back({(w >> 28) & 7, w & 0xFFFF, Word(p, 1), p[2]});
        p += 16 * (1 + (w & 0xFFFF));
    }
    return v;
}

// The A+D pairs {register, value} of a direct block at p.
std::vector<std::pair<uint64_t, uint64_t>> Pairs(const uint8_t *p) {
    // p is the DMA tag, so the GIF tag starts at dword 2 and its low 15 bits give the number of
    // pairs. In memory the value comes before the register, at dwords 4 + 2k and 5 + 2k; the
    // result swaps them to {register, value}.
    std::vector<std::pair<uint64_t, uint64_t>> v;
    const uint32_t n = uint32_t(Dword(p, 2) & 0x7FFF);
    for (uint32_t k = 0; k < n; k++)
        v.push_back({Dword(p, 5 + 2 * k), Dword(p, 4 + 2 * k)});
    return v;
}

// Packet memory with the renderer's streams in it; given back, and the
// packet cursor forgotten, when the case ends.
struct StreamMemory {
    static constexpr int kBytes = 64 * 1024;
    uint8_t *block = static_cast<uint8_t *>(ZO_MALLOC(kBytes));
    StreamMemory() {
        // ZoRndrStreamInit gets the address of this copy, so whatever it does to top, block stays
        // the pointer to free.
        uint8_t *top = block;
        ZoRndrBuildStatePackets();
        ZoRndrStreamInit(kBytes, &top);
    }
    ~StreamMemory() {
        ZO_FREE(block);
        // A cursor left pointing into the freed block would dangle into the next test.
        ZoRndrPacketCursor = nullptr;
    }
};

class Textures : public TexTable {
  protected:
    // Polls until the VIF1 channel is idle, so that a read of video memory after this call comes
    // after the transfer. The chain must already be closed, and its memory must stay allocated
    // until this returns.
    void SendAndWait(const uint8_t *chain) {
        ZoDmaVif1SendChainNoIrq(chain, 1);
        while (ZoDmaVif1Busy())
            hw::kernel::Poll();
    }
};

TEST_F(Textures, ABitmapTexelReachesThePacketInGsOrder) {
    // One 32-bit texel B, G, R, A = 10, 20, 30, 255, the rest zero.
    Bytes rows(8 * 8 * 4, 0);
    // Bitmap rows are stored from the bottom up, so the picture's top left texel is at the start
    // of the eighth row, 7 x 32 bytes in.
    rows[7 * 32 + 0] = 10, rows[7 * 32 + 1] = 20, rows[7 * 32 + 2] = 30, rows[7 * 32 + 3] = 255;
    const Bytes file = zotools::BmpFile(8, 8, 32, rows);
    zotest::WriteHostFile("tex.bmp", std::string(file.begin(), file.end()));
    ZoTexDesc *d = ZoTexLoadBitmapDefault("host0:tex.bmp");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, 3u);
    EXPECT_EQ(d->pixels[0], 255); // A, B, G, R after loading, top row first
    const int id = ZoTexCreateEmpty(d);
    // The caller owns the descriptor and its pixels. Freeing both before the packet is read also
    // shows that the packet holds its own copy of the texels.
    ZO_FREE(d->pixels);
    ZO_FREE(d);
    // The texels start 96 bytes in, after the DMA tag, 64 bytes of transfer set-up and the image
    // tag. Loaded A, B, G, R turns into R, G, B, A, with alpha halved: 255 becomes 127.
    const uint8_t *texels = Gs(id)->levelPacket[0] + 96;
    EXPECT_EQ(texels[0], 30);
    EXPECT_EQ(texels[1], 20);
    EXPECT_EQ(texels[2], 10);
    EXPECT_EQ(texels[3], 127);
    std::remove((zotest::HostRoot() + "/tex.bmp").c_str());
}

// The sizes fail in different ways: more rows than the file holds (16384 bytes wanted, 256 there),
// a negative width, a zero height, and products past 32 bits. A width of 0x40000000 at 4 bytes is
// exactly 2^32, which would wrap to 0 in 32-bit arithmetic and look as if it fitted.
TEST_F(Textures, BitmapsWhoseSizesPassTheFileAreRefused) {
    struct Case {
        int32_t w, h;
        uint16_t bits;
        size_t bytes;
    } cases[] = {{64, 64, 32, 64 * 4},
                 {-8, 8, 24, 8 * 8 * 3},
                 {8, 0, 8, 64},
                 {0x40000000, 4, 32, 64},
                 {8, 0x7FFFFFFF, 4, 32}};
    for (const Case &c : cases) {
        const Bytes file = zotools::BmpFile(c.w, c.h, c.bits, Bytes(c.bytes, 1));
        zotest::WriteHostFile("bad.bmp", std::string(file.begin(), file.end()));
        EXPECT_EQ(ZoTexLoadBitmapDefault("host0:bad.bmp"), nullptr) << c.w << "x" << c.h;
        // The same bytes go through the memory loader, which has to refuse them from the size it
        // is given.
        EXPECT_EQ(ZoTexLoadBitmapMem(file.data(), uint32_t(file.size())), nullptr);
    }
    EXPECT_EQ(ZoTexLoadBitmapDefault("host0:none.bmp"), nullptr);
    std::remove((zotest::HostRoot() + "/bad.bmp").c_str());
}

TEST_F(Textures, AnEightBitBitmapFromABufferKeepsItsPaletteInRgbOrder) {
    Bytes rows(16 * 16);
    for (size_t k = 0; k < rows.size(); k++)
        rows[k] = uint8_t(k);
    const Bytes file = zotools::BmpFile(16, 16, 8, rows, {0x00302010});
    zotest::WriteHostFile("pal.bmp", std::string(file.begin(), file.end()));
    std::vector<uint8_t> buffer(4096);
    // With a cursor and an end the loader takes its memory from the caller's buffer, so the test
    // has nothing to free. The palette must follow directly after the 16 x 16 = 256 index bytes.
    uint8_t *cursor = buffer.data(), *end = buffer.data() + buffer.size();
    ZoTexDesc *d = ZoTexLoadBitmap("host0:pal.bmp", 0, &cursor, end);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, 5u);
    EXPECT_EQ(d->pixels[0], 15 * 16); // the file's top row comes first
    EXPECT_EQ(d->palette[0], 0x10);
    EXPECT_EQ(d->palette[2], 0x30);
    EXPECT_EQ(d->palette, d->pixels + 256);
    // 300 bytes have room for the 256 indices but not for the palette behind them, so the load
    // must report an overflow and return null. The trap lets the fatal report come back to the
    // test.
    uint8_t *small = buffer.data();
    {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoTexLoadBitmap("host0:pal.bmp", 0, &small, buffer.data() + 300), nullptr);
        EXPECT_NE(out.text().find("Buffer overflow"), std::string::npos);
    }
    std::remove((zotest::HostRoot() + "/pal.bmp").c_str());
}

// A row is 512 x 4 = 2048 bytes. A chunk of 250 rows is 32000 quadwords, which fits the 15-bit
// count of an image tag (32767 at most), so 512 rows split into 250, 250 and 12.
TEST_F(Textures, LargeLevelsAreSentInChunks) {
    ZoTexDesc d = Desc(3, 512, 512, 1, Bytes(512 * 512 * 4, 9));
    const int id = ZoTexCreateEmpty(&d);
    const ZoTexGs &gs = *Gs(id);
    EXPECT_EQ(gs.levelSize[0], 1048576u + 144 + 96);
    EXPECT_EQ(gs.req, 512 * 512 * 4 / 256);
    std::vector<uint32_t> rows;
    const uint8_t *p = gs.levelPacket[0];
    for (bool first = true;; first = false) {
        const uint32_t qwc = Word(p, 0) & 0xFFFF;
        EXPECT_EQ(Word(p, 3), 0x50000000u | qwc); // DIRECT carries all of the chunk
        // The first chunk carries the transfer set-up, which puts its image tag at byte 80; in
        // later chunks the tag directly follows the DMA tag.
        const uint8_t *image = p + (first ? 80 : 16);
        const uint32_t data = uint32_t(Dword(image, 0) & 0x7FFF);
        rows.push_back(data * 16 / 2048);
        p += 16 * (qwc + 1);
        // p has already moved on, so the test steps back to the chunk just measured. Its tag id is
        // RET when it is the last one, and that is the loop's way out.
        if (((Word(p - 16 * (qwc + 1), 0) >> 28) & 7) == ZODMA_RET)
            break;
    }
    EXPECT_EQ(rows, (std::vector<uint32_t>{250, 250, 12}));
}

TEST_F(Textures, MipLevelsArePackedIntoTheLargerLevelsPage) {
    // For type 3 the first two levels take 64 and 32 blocks, together the 96 of req. Level 1 fills
    // just 16 blocks of its 32-block page (32 x 32 x 4 bytes), so level 2 goes in at block 16 and,
    // being 4 blocks long, leaves block 20 for level 3. Large offsets are bytes (16384 is 64
    // blocks), while those of the packed levels are blocks from the page's start.
    struct Case {
        uint32_t type;
        uint16_t req;
        std::vector<uint32_t> offsets;
        std::vector<int> tbpFromTop; // each level's TBP below the accommodation start
    } cases[] = {
        {3, 96, {16384, 8192, 16, 20}, {64, 96, 96 - 16, 96 - 20}},
        {5, 64, {8192, 16, 20, 21}, {64, 64 - 16, 64 - 20, 64 - 21}},
    };
    Bytes palette(1024, 1);
    for (const Case &c : cases) {
        ZoTexDesc d = Desc(c.type, 64, 64, 4, Ramp(c.type, 64, 64, 4), palette);
        const int id = ZoTexCreateEmpty(&d);
        ZoTexGs &gs = *Gs(id);
        ASSERT_EQ(gs.levels, 4);
        EXPECT_EQ(gs.req, c.req);
        for (int n = 0; n < 4; n++)
            EXPECT_EQ(gs.offset[n], c.offsets[n]) << c.type << " level " << n;
        Packet pk;
        ZoTexAccommodate(pk.p, id, 0);
        for (int n = 0; n < 4; n++)
            EXPECT_EQ(16384 - gs.tbp[n], c.tbpFromTop[n]) << c.type << " level " << n;
        // Placement runs downward, so the lowest address used and the new cursor are the same
        // number, 16384 - req.
        EXPECT_EQ(gs.lowaddr, 16384 - c.req);
        EXPECT_EQ(ZoTexGetAccommodationCursor(), 16384u - c.req);
        ZoTexRelease(id);
        // Puts the cursor back at the limit, because the expected addresses of the next case are
        // counted from there.
        ZoTexSetAccommodationCursor(ZoTexGetAccommodationLimit());
    }
}

TEST_F(Textures, SmallImagesAndTargets) {
    Bytes palette(64, 3);
    // A 4 x 4 image ends up with no levels but still has a palette packet, and its 32 blocks are
    // needed for that palette alone.
    ZoTexDesc tiny = Desc(4, 4, 4, 1, Bytes(8, 1), palette);
    const int t = ZoTexCreateEmpty(&tiny);
    EXPECT_EQ(Gs(t)->levels, 0);
    EXPECT_NE(Gs(t)->palettePacket, nullptr);
    EXPECT_EQ(Gs(t)->req, 32);
    ZoTexDesc target = Desc(8, 16, 16, 0, {});
    const int r = ZoTexCreateEmpty(&target);
    EXPECT_EQ(Gs(r)->levelSize[0], 32u);
    EXPECT_EQ(Gs(r)->tbw[0], 2);
    // The requirement is in bytes here: 8192 is one page, or 32 blocks.
    EXPECT_EQ(ZoTexGetReqSize(r, 0), 8192);
    // The ramp palette: entry i is green i, in the GS order.
    const uint32_t *ramp = reinterpret_cast<const uint32_t *>(Gs(r)->palettePacket + 96);
    // The GS order swaps entries 8 to 15 with 16 to 23 in each group of 32. Slot 8 therefore holds
    // entry 16 and slot 16 holds entry 8, while 33, the second of its group, stays in place.
    EXPECT_EQ(ramp[8], 16u << 8);
    EXPECT_EQ(ramp[16], 8u << 8);
    EXPECT_EQ(ramp[33], 33u << 8);
}

TEST_F(Textures, OddSizedRowsArePaddedWithinTheLevelPacket) {
    // 10 x 10 at 4 bits: 5-byte rows leave the texels off a word boundary.
    ZoTexDesc d = Desc(4, 10, 10, 1, Ramp(4, 10, 10, 1), Bytes(64, 3));
    const ZoTexGs &gs = *Gs(ZoTexCreateEmpty(&d));
    ASSERT_NE(gs.levelPacket[0], nullptr);
    const uint32_t tag = Word(gs.levelPacket[0], 0);
    EXPECT_EQ((tag >> 28) & 7, uint32_t(ZODMA_RET)); // one chunk
    // Fifty bytes of texels round up to 4 quadwords, so the count is 5 + 4 = 9. With the DMA tag
    // the packet is 160 bytes, which must stay within the level's allocation.
    EXPECT_EQ(tag & 0xFFFF, 5u + (50 + 15) / 16);    // set-up, image tag, padded texels
    EXPECT_LE(16 * ((tag & 0xFFFF) + 1), gs.levelSize[0]);
}

// The texels travel as 32 x 16 pixels of 32 bits, 2048 bytes, and are sampled as indices. At 4
// bits that is 4096 texels, or 64 x 64; at 8 bits it is 2048, or 64 x 32. tw and th are the base 2
// logarithms of those sizes. Transfer and sampling also keep separate buffer widths, 1 and 2.
TEST_F(Textures, PaletteStoredTypesAreRecastForSampling) {
    struct Case {
        uint32_t type;
        int w, h;
        uint8_t psm;
        uint16_t tw, th, tbw;
    } cases[] = {{6, 64, 64, ZOTEX_PSMT4, 6, 6, 2}, {7, 64, 32, ZOTEX_PSMT8, 6, 5, 2}};
    for (const Case &c : cases) {
        ZoTexDesc d =
            Desc(c.type, 32, 16, 1, Bytes(32 * 16 * 4, 2), Bytes(c.type == 6 ? 64 : 1024, 4));
        const int id = ZoTexCreateEmpty(&d);
        EXPECT_EQ(ZoTexGetWidth(id), c.w);
        EXPECT_EQ(ZoTexGetHeight(id), c.h);
        const ZoTexGs &gs = *Gs(id);
        EXPECT_EQ(gs.psm, c.psm);
        EXPECT_EQ(gs.xferPsm, ZOTEX_PSMCT32);
        EXPECT_EQ(gs.tw, c.tw);
        EXPECT_EQ(gs.th, c.th);
        EXPECT_EQ(gs.tbw[0], c.tbw);
        EXPECT_EQ(gs.xferWidth[0], 1);
    }
}

TEST_F(Textures, ReservationsStackUpToTwoHundredFiftySix) {
    std::vector<uint32_t> addresses;
    int number = 0;
    for (int k = 0; k < 256; k++) {
        addresses.push_back(ZoTexReserve(1, &number));
        ASSERT_NE(addresses.back(), 0u) << k;
        // Reservation numbers count from 1, which leaves 0 as the address returned when the stack
        // is full.
        EXPECT_EQ(number, k + 1);
    }
    EXPECT_EQ(addresses[1] - addresses[0], 32u);
    EXPECT_EQ(ZoTexReserve(1, &number), 0u);
    EXPECT_EQ(ZoTexReservations(), 256);
    const int newest = 256;
    // A number is checked against the newest reservation, while null drops the newest without a
    // check. The two calls together leave 254.
    ZoTexUnReserve(&newest);
    ZoTexUnReserve(nullptr);
    EXPECT_EQ(ZoTexReservations(), 254);
    // One byte moves the mark by one block only; it is the next reservation that rounds up to a
    // 32-block boundary. After two removals the mark is back at the end of the 254th.
    EXPECT_EQ(ZoTexVramLowMark(), addresses[253] + 1);
}

TEST_F(Textures, AReservationThatDoesNotFitLeavesTheStackAsItWas) {
    int first = 0, none = 0;
    ASSERT_NE(ZoTexReserve(8192, &first), 0u);
    const uint32_t mark = ZoTexVramLowMark();
    // 16384 x 256 bytes is all of the 4 MB video memory, which cannot fit above an existing
    // reservation. The mark must not move on failure.
    EXPECT_EQ(ZoTexReserve(16384u * 256, &none), 0u);
    EXPECT_EQ(ZoTexVramLowMark(), mark);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoTexUnReserve(&first); // still the newest
    EXPECT_EQ(trap.count(), 0);
    int second = 0;
    ZoTexReserve(256, &second);
    ZoTexReserve(256, nullptr);
    // The reservation made with a null number still counts as the newest, so the number in second
    // no longer matches the top of the stack.
    ZoTexUnReserve(&second); // stale: another came after it
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("ZoTexUnReserve - block order mismatch"), std::string::npos);
}

TEST_F(Textures, LevelPacketsFillVideoMemoryAtTheAccommodatedAddress) {
    Bytes texels(16 * 16 * 4);
    for (size_t k = 0; k < texels.size(); k++)
        texels[k] = uint8_t(k * 13 + 5);
    ZoTexDesc d = Desc(3, 16, 16, 1, texels);
    const int id = ZoTexCreateEmpty(&d);
    // Leave too little room above the low mark: the upload restarts at the limit.
    ZoTexSetAccommodationCursor(ZoTexVramLowMark() + 10);
    Packet pk;
    uint8_t *end = static_cast<uint8_t *>(ZoTexAccommodate(pk.p, id, 0));
    const ZoTexGs &gs = *Gs(id);
    EXPECT_EQ(gs.tbp[0], 16384 - 32);
    EXPECT_EQ(gs.resident & 1, 1);
    // ZoTexAccommodate returns an open chain. An end tag has to be written at its end and closed
    // 16 bytes later before the DMA channel may run over it.
    ZoDmaTagOpenEnd(end);
    ZoDmaTagClose(end + 16);
    SendAndWait(pk.p);
    const hw::GsMemory &vram = hw::Current()->gs.memory();
    int wrong = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const uint8_t *s = &texels[size_t(4 * (y * 16 + x))];
            // Builds the expected pixel from the source order A, B, G, R: red goes in the low byte
            // and half the alpha in the top one, as the packet builder stores them.
            const uint32_t want = uint32_t(s[3]) | uint32_t(s[2]) << 8 | uint32_t(s[1]) << 16 |
                                  uint32_t(s[0] / 2) << 24;
            wrong += vram.ReadPixel(ZOTEX_PSMCT32, gs.tbp[0], 1, uint32_t(x), uint32_t(y)) != want;
        }
    EXPECT_EQ(wrong, 0);
    ZoTexSetAccommodationCursor(ZoTexGetAccommodationLimit());
}

// The skip count of 2 drops the calls to the packets of levels 0 and 1. Their addresses are still
// assigned, because the smaller levels are placed relative to the larger ones.
TEST_F(Textures, ASkipCountUploadsOnlyTheSmallerLevelsButPlacesAll) {
    ZoTexDesc d = Desc(3, 64, 64, 4, Ramp(3, 64, 64, 4));
    const int id = ZoTexCreateEmpty(&d);
    Packet pk;
    uint8_t *end = static_cast<uint8_t *>(ZoTexAccommodate(pk.p, id, 2));
    std::vector<uint32_t> calls;
    for (const TagInfo &t : Tags(pk.p, end))
        if (t.id == ZODMA_CALL)
            calls.push_back(t.addr);
    const ZoTexGs &gs = *Gs(id);
    EXPECT_EQ(calls, (std::vector<uint32_t>{uint32_t(uintptr_t(gs.levelPacket[2])),
                                            uint32_t(uintptr_t(gs.levelPacket[3]))}));
    for (int n = 0; n < 4; n++)
        EXPECT_NE(gs.tbp[n], 0) << n;
    ZoTexSetAccommodationCursor(ZoTexGetAccommodationLimit());
}

TEST_F(Textures, SelectingWritesTex0AndItsCompanions) {
    Packet pk;
    // Id 0 writes nothing and returns the pointer unchanged. Id -4 writes a DMA tag and a GIF tag
    // with no pairs, 32 bytes in all.
    EXPECT_EQ(ZoTexSet(pk.p, 0, 0), pk.p);
    uint8_t *end = static_cast<uint8_t *>(ZoTexSet(pk.p, -4, 0));
    ASSERT_EQ(end - pk.p, 32);
    EXPECT_EQ(Word(pk.p, 0) & 0xFFFF, 1u);
    EXPECT_EQ(Pairs(pk.p).size(), 0u);

    Bytes palette(1024, 1);
    ZoTexDesc d = Desc(5, 64, 64, 2, Ramp(5, 64, 64, 2), palette);
    const int id = ZoTexCreateEmpty(&d);
    // Gives the texture an address without uploading it, so the TEX0 base can be checked against a
    // known number.
    ZoTexSetVramAddress(id, 0x1200);
    ZoTexSetTfx(id, 1);
    end = static_cast<uint8_t *>(ZoTexSet(pk.p, id, 1));
    EXPECT_EQ(pk.p[2], ZODMA_TXTRSET);
    EXPECT_EQ(Word(pk.p, 2), 0x13000000u); // FLUSHA
    const auto pairs = Pairs(pk.p);
    ASSERT_EQ(pairs.size(), 4u); // TEXCLUT, TEXFLUSH, TEX0_2, MIPTBP1_2
    EXPECT_EQ(pairs[0], (std::pair<uint64_t, uint64_t>{0x1C, 1}));
    EXPECT_EQ(pairs[1].first, 0x3Fu);
    EXPECT_EQ(pairs[2].first, 0x07u);
    const uint64_t tex0 = pairs[2].second;
    EXPECT_EQ(tex0 & 0x3FFF, 0x1200u);
    EXPECT_EQ((tex0 >> 20) & 0x3F, ZOTEX_PSMT8);
    EXPECT_EQ((tex0 >> 26) & 0xF, 6u);
    EXPECT_EQ((tex0 >> 35) & 3, 1u);
    EXPECT_EQ(tex0 >> 61, 4u); // CLUT loaded in context 2
    // The two contexts differ just in the CLUT load field: context 0 has 2 and context 1 has 4,
    // and 2 ^ 4 = 6. The other bits of TEX0 must be equal.
    EXPECT_EQ(tex0, ZoTexGetTex0(id, 0) ^ (6ull << 61));
    EXPECT_EQ(pairs[3].first, 0x35u);
    EXPECT_EQ(end - pk.p, 16 * (2 + 4));
}

TEST_F(Textures, AReleasedTextureCannotBeUploadedOrSelected) {
    ZoTexDesc d = Desc(3, 8, 8, 1, Ramp(3, 8, 8, 1));
    const int id = ZoTexCreateEmpty(&d);
    ZoTexRelease(id);
    Packet pk;
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // Both calls return the pointer they were given, so a released texture adds nothing to the
    // chain, and each one raises its own fatal report.
    EXPECT_EQ(ZoTexAccommodate(pk.p, id, 0), pk.p);
    EXPECT_EQ(ZoTexSet(pk.p, id, 0), pk.p);
    EXPECT_EQ(trap.count(), 2);
    EXPECT_NE(out.text().find("Attempted to accomodate released texture"), std::string::npos);
    EXPECT_NE(out.text().find("Attempted to set released texture"), std::string::npos);
}

TEST_F(Textures, PlacementAndTheAddressRule) {
    ZoTexDesc t = Desc(14, 64, 32, 0, {});
    const int a = ZoTexCreateEmpty(&t), b = ZoTexCreateEmpty(&t);
    // A target without an address of its own reports the current low mark.
    EXPECT_EQ(ZoTexGetVramAddress(a), ZoTexVramLowMark()); // nothing placed or fixed
    ZoTexVramMark();
    ZoTexVramPlace(a);
    ZoTexVramPlace(b);
    EXPECT_EQ(ZoTexGetVramAddress(b) - ZoTexGetVramAddress(a), 32u); // one page
    EXPECT_EQ(ZoTexGetReqSize(a, 0), 8192);
    ZoTexShareVram(b, a);
    EXPECT_EQ(ZoTexGetVramAddress(b), ZoTexGetVramAddress(a));
    // A reserved target takes its address at creation.
    ZoTexDesc r = Desc(11, 64, 32, 0, {});
    const uint32_t low = ZoTexVramLowMark();
    const int c = ZoTexCreateEmpty(&r);
    // The address is the low mark rounded up to a page of 32 blocks: a mark of 33 would give 64.
    EXPECT_EQ(ZoTexGetVramAddress(c), (low + 31) / 32 * 32);
    EXPECT_EQ(ZoTexReservations(), 1);
    ZoTexRelease(b);
    EXPECT_EQ(ZoTexGetVramAddress(b), 0u);
}

TEST_F(Textures, WithoutAccommodationOnlyThePaletteIsUploaded) {
    Bytes palette(1024, 5);
    ZoTexDesc d = Desc(5, 16, 16, 1, Ramp(5, 16, 16, 1), palette);
    const int id = ZoTexCreateEmpty(&d);
    // The switch is global and returns its old value, which is put back right after the call so
    // that a failing check cannot leave it off.
    const int was = ZoTexSetAccommodation(0);
    Packet pk;
    uint8_t *end = static_cast<uint8_t *>(ZoTexAccommodate(pk.p, id, 0));
    ZoTexSetAccommodation(was);
    const auto tags = Tags(pk.p, end);
    ASSERT_EQ(tags.size(), 2u);
    // The second tag calls the palette packet and no level packet follows. The texture still
    // counts as resident, with its palette in the top 32 blocks.
    EXPECT_EQ(tags[1].addr, uint32_t(uintptr_t(Gs(id)->palettePacket)));
    EXPECT_EQ(Gs(id)->cbp, 16384 - 32);
    EXPECT_EQ(Gs(id)->resident & 1, 1);
}

// Frame palettes come from the frame's packet memory and replace the
// texture's own palette in the uploads of that frame.
TEST_F(Textures, FramePalettesAreTintedCopies) {
    StreamMemory streams;
    Bytes palette(64);
    for (int k = 0; k < 16; k++)
        palette[size_t(4 * k)] = 100, palette[size_t(4 * k + 1)] = 200,
                           palette[size_t(4 * k + 3)] = 128;
    ZoTexDesc d = Desc(4, 16, 16, 1, Ramp(4, 16, 16, 1), palette);
    const int id = ZoTexCreateEmpty(&d);
    // The second argument is added and the third multiplies, one byte per channel with red lowest.
    // A factor of 0x80 is 1, since the product is shifted right by 7.
    ZoTexSetPaletteFrameTinted(id, 0x00000010, 0x80808000); // red x 0 + 16, the rest x 1
    ZoTexGs &gs = *Gs(id);
    ASSERT_NE(gs.framePalette, nullptr);
    const uint8_t *e = gs.framePalette + 96;
    EXPECT_EQ(e[0], 16);  // 16 + (0 x 100 >> 7)
    EXPECT_EQ(e[1], 200); // 0 + (128 x 200 >> 7)
    EXPECT_EQ(e[3], 128);
    Packet pk;
    uint8_t *end = static_cast<uint8_t *>(ZoTexAccommodate(pk.p, id, 0));
    EXPECT_EQ(Tags(pk.p, end)[1].addr, uint32_t(uintptr_t(gs.framePalette)));
    uint8_t *frame = gs.framePalette;
    // Taking the frame palette hands out the pointer and clears the field, so it can be taken just
    // once.
    EXPECT_EQ(ZoTexTakeFramePalette(id), frame);
    EXPECT_EQ(gs.framePalette, nullptr);
    std::vector<uint32_t> entries(16, 0x11223344);
    // This rewrites the texture's own palette packet in place; a packet built earlier that calls
    // it sees the new colours too.
    ZoTexSetPalette(id, entries.data());
    EXPECT_EQ(Word(gs.palettePacket + 96, 15), 0x11223344u);
    ZoTexSetAccommodationCursor(ZoTexGetAccommodationLimit());
}

// Each stream uploads from its own cursor, which a reset puts at the top.
TEST_F(Textures, StreamsKeepTheirOwnAccommodationCursor) {
    StreamMemory streams;
    ZoRndrStream *s = ZoRndrMainStream;
    EXPECT_EQ(s->texCursor, ZoTexGetAccommodationLimit());
    ZoTexDesc d = Desc(3, 16, 16, 1, Ramp(3, 16, 16, 1));
    const int id = ZoTexCreateEmpty(&d);
    ZoPacketChainLink(s);
    uint32_t *before = s->tail;
    // The upload is written at the stream's tail and placed from the stream's cursor. The global
    // cursor has to stay at the limit, or uploads in one stream would shift those made outside it.
    ZoTexStreamAccommodate(s, id, 0);
    EXPECT_GT(s->tail, before);
    EXPECT_EQ(s->texCursor, 16384u - 32);
    EXPECT_EQ(Gs(id)->tbp[0], 16384 - 32);
    EXPECT_EQ(ZoTexGetAccommodationCursor(), ZoTexGetAccommodationLimit());
    ZoRndrStreamClose(s);
    ZoRndrStreamReset();
    EXPECT_EQ(s->texCursor, ZoTexGetAccommodationLimit());
}

TEST_F(Textures, ATargetBecomesTheFrameAndTheDepthBuffer) {
    ZoTexDesc t = Desc(14, 128, 64, 0, {});
    const int id = ZoTexCreateEmpty(&t);
    ZoTexSetVramAddress(id, 0x2000);
    Packet pk;
    EXPECT_EQ(ZoTexSetRenderTarget(pk.p, 99), pk.p);
    ZoTexSetRenderTarget(pk.p, id);
    EXPECT_EQ(pk.p[2], ZODMA_BEGINSCENE_FBT);
    const auto pairs = Pairs(pk.p);
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[1].first, 0x4Cu);
    // FRAME counts its base in pages of 32 blocks, so 0x2000 is stored as 0x100. Its width is in
    // units of 64 pixels, which makes 2 for 128.
    EXPECT_EQ(pairs[1].second & 0x1FF, 0x2000u / 32);
    EXPECT_EQ(pairs[1].second >> 16 & 0x3F, 2u);
    EXPECT_EQ(pairs[1].second, ZoRndrGetFrameReg());
    // The drawing offset centres the target on 2048 in 12.4 fixed point: x is (2048 - 64) x 16 =
    // 31744 for a width of 128. The scissor limits in the next pair are inclusive, hence 127 and
    // 63.
    EXPECT_EQ(pairs[2].second, uint64_t((2048 - 64) * 16) | uint64_t((2048 - 32) * 16) << 32);
    EXPECT_EQ(pairs[3].second, uint64_t(127) << 16 | uint64_t(63) << 48);
    // ZoTexSetRenderTarget also records the frame register in the renderer, so it is cleared for
    // the tests that follow.
    ZoRndrSetFrameReg(0);
}

} // namespace
