/*
 * Checks the display lists' PS2 back end by reading the DMA tags it writes. The first group adds
 * calls to a block, builds a slot's frame list from it and looks at single items; the second
 * builds texture and palette upload chains and walks them tag by tag down to the closing RET. Both
 * fixtures point ZoDListPS2Cursor at a cursor into their own buffer, so what is built can be
 * inspected and measured there, and put the old pointer back afterwards. That pointer is shared by
 * the whole process, so it has to be swapped before anything is built.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "fatal_trap.h"
#include "pntfile.h"
#include "tex_fixture.h"
#include "zodlist.h"
#include "zomtl.h"
#include "zorndr.h"

namespace {

// Tags hold 32-bit addresses, so the upper half of a longer pointer is dropped; turning one back
// into a pointer, as At does, works only for memory below 4 GiB.
uint32_t A(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// One block with its material packet, and a private packet cursor.
class DisplayBackEnd : public ::testing::Test {
  protected:
    // The packet has eight items and ends in TERMINATE with a RET. The call addresses 0x1230,
    // 0x4560 and 0x7890 are made up: the tests compare tags and never follow them. The block
    // starts empty, with current on its own start tag.
    void SetUp() override {
        saved_ = ZoDListPS2Cursor;
        cursor_ = buffer_;
        ZoDListPS2Cursor = &cursor_;
        ZoDlistItem(&packet_[0], ZODL_MTL_CLIP, ZODL_TAG_NEXT, 0);
        ZoDListPS2DummyTag(&packet_[1]);
        ZoDListPS2DummyTag(&packet_[2]);
        ZoDlistItem(&packet_[3], ZODL_MTL, ZODL_TAG_CALL, 0x1230);
        ZoDlistItem(&packet_[4], ZODL_MTL_MICROCODE, ZODL_TAG_CALL, 0x4560);
        ZoDlistItem(&packet_[5], ZODL_LIGHT_STATE, ZODL_TAG_CALL, 0x7890);
        ZoDlistItem(&packet_[6], ZODL_DYNAMIC_GEOMETRY, ZODL_TAG_NEXT, 0);
        ZoDlistItem(&packet_[7], ZODL_TERMINATE, ZODL_TAG_RET, 0);
        ZoDlistItem(&start_, ZODL_NEXT, ZODL_TAG_NEXT, 0);
        block_.packet = packet_;
        block_.start = block_.current = &start_;
        block_.tracker = &tracker_;
        table_[0] = &block_;
        scene_.blockCount = 1;
        scene_.blocks = table_;
        slot_.scene = &scene_;
        slot_.blockCount = 1;
        slot_.key = 77;
    }
    void TearDown() override { ZoDListPS2Cursor = saved_; }
    alignas(16) uint8_t buffer_[4096]{};
    uint8_t *cursor_ = nullptr, **saved_ = nullptr;
    alignas(16) ZoDmaTag packet_[8]{};
    alignas(16) ZoDmaTag start_{};
    ZoRndrStatState tracker_{};
    ZoDisplayBlock block_{};
    ZoDisplayBlock *table_[1];
    ZoDisplayScene scene_{};
    ZoDisplaySlot slot_{};
};

// With no room for its region an appended call writes nothing (the block's
// region position may be anything a loaded file left there).
TEST_F(DisplayBackEnd, AnAppendWithNoRoomForItsRegionWritesNothing) {
    uint8_t *const savedCursor = ZoRndrPacketCursor;
    ZoRndrPacketCursor = nullptr; // outside the frame's packet half
    // Goes through the renderer's own cursor, not the fixture's buffer, so the null set above is
    // what the append finds. TearDown restores this pointer, but ZoRndrPacketCursor has to be put
    // back by the test.
    ZoDListPS2Cursor = &ZoRndrPacketCursor;
    block_.regionPos = nullptr;
    zotest::ConsoleCapture quiet;
    zotest::FatalTrap trap;
    EXPECT_EQ(ZoDListPS2AppendCall(&block_, ZODL_CAMERA, reinterpret_cast<void *>(0x300)), nullptr);
    // The block still ends at its start tag and that tag links nowhere, so the failed append left
    // no half-made region in the chain.
    EXPECT_EQ(block_.current, &start_);
    EXPECT_EQ(start_.addr, 0u);
    EXPECT_GE(trap.count(), 1);
    ZoRndrPacketCursor = savedCursor;
}

TEST_F(DisplayBackEnd, RegionsChainInOrderAndTheFrameListCopiesOnlyCalls) {
    EXPECT_EQ(ZoDListPS2BuildFrameList(&slot_, ZoDListPS2Cursor), nullptr); // no regions
    ZoDListPS2OpenBlock(&block_, 2);
    ZoDListPS2AddCallTag(&block_, ZODL_TRANSFORM_REF, reinterpret_cast<void *>(0x100));
    ZoDListPS2AddCallTag(&block_, ZODL_GEOMCALL, reinterpret_cast<void *>(0x200));
    EXPECT_EQ(block_.current->addr, A(&packet_[7])); // the open region ends at TERMINATE
    EXPECT_EQ(block_.current->mark, ZODL_NEXT);
    // Appended without an open call of its own; it must come after the two calls of the region
    // opened before it.
    ZoDListPS2AppendCall(&block_, ZODL_CAMERA, reinterpret_cast<void *>(0x300));
    ZoDmaTag *list = ZoDListPS2BuildFrameList(&slot_, ZoDListPS2Cursor);
    ASSERT_NE(list, nullptr);
    const uint32_t *head = reinterpret_cast<const uint32_t *>(list);
    EXPECT_EQ(head[0], 77u);
    // The head takes three 16-byte tags: its first word is the slot's key, its second the address
    // of the first item behind it.
    EXPECT_EQ(head[1], A(list + 3));
    EXPECT_EQ(head[5], 2u);
    std::vector<uint8_t> codes, ids;
    for (const ZoDmaTag *t = list + 3; t->mark != ZODL_TERMINATE; t++) {
        codes.push_back(t->mark);
        ids.push_back(t->id);
    }
    // Items 0 to 5 of the material packet, then the three calls in the order they were added. The
    // dynamic geometry item, the NEXT links between regions and the packet's TERMINATE are not
    // among them.
    const std::vector<uint8_t> want = {ZODL_MTL_CLIP,      ZODL_DUMMY,         ZODL_DUMMY,
                                       ZODL_MTL,           ZODL_MTL_MICROCODE, ZODL_LIGHT_STATE,
                                       ZODL_TRANSFORM_REF, ZODL_GEOMCALL,      ZODL_CAMERA};
    EXPECT_EQ(codes, want);
    // In the packet this item is a NEXT and the light state a CALL to 0x7890; their copies are
    // plain CNT tags, which lead on to the next tag, while the camera call keeps its id and
    // address.
    EXPECT_EQ(ids[0], ZODL_TAG_CNT); // never a live jump
    EXPECT_EQ(ids[5], ZODL_TAG_CNT); // nor a live light-state call
    EXPECT_EQ(ids[8], ZODL_TAG_CALL);
    EXPECT_EQ(list[3 + 8].addr, 0x300u);
    // Building empties the block's list and forgets what it loaded.
    EXPECT_EQ(block_.current, &start_);
    EXPECT_EQ(tracker_.texture, -1);
    // The first build emptied the block, so a second one finds no regions and gives null, as at
    // the top of the test.
    EXPECT_EQ(ZoDListPS2BuildFrameList(&slot_, ZoDListPS2Cursor), nullptr);
}

TEST_F(DisplayBackEnd, ItemNamesOfTheBackEnd) {
    char text[40];
    ZoDmaTag t{};
    // The same mark gets two names: with a CNT id the microcode item is called clipped, with a
    // CALL id it has its plain name.
    t.mark = ZODL_MTL_MICROCODE;
    t.id = ZODL_TAG_CNT;
    EXPECT_EQ(ZoDListPS2ItemName(&t, text), 0);
    EXPECT_STREQ(text, "MTL_MICROCODE(CLIPPED)");
    t.id = ZODL_TAG_CALL;
    ZoDListPS2ItemName(&t, text);
    EXPECT_STREQ(text, "MTL_MICROCODE");
    t.mark = ZODL_LIGHT_STATE;
    ZoDListPS2ItemName(&t, text);
    EXPECT_STREQ(text, "LIGHT_STATE      ");
    t.mark = ZODL_GEOMCALL;
    // The result is 1 for a geometry call, against 0 for the microcode item.
    EXPECT_EQ(ZoDListPS2ItemName(&t, text), 1);
}

// The light-state item calls the current record's packet for the light
// state the material wants; none wanted or none made gives the empty CNT.
TEST_F(DisplayBackEnd, TheLightStateItemCallsTheWantedPacket) {
    // The record belongs to the renderer, so it is copied here and put back at the end; the checks
    // are EXPECTs, which do not leave the test before that.
    ZoRndrStatRecord *r = ZoRndrStatCurrent();
    const ZoRndrStatRecord saved = *r;
    static const int light = 0, spec = 0, fx = 0;
    r->lightPacket = &light;
    r->specPacket = &spec;
    r->fxPacket = &fx;
    struct Case {
        int lighting, effect;
        const void *packet;
    } cases[] = {{0, 0, &light}, {3, 0, &light}, {1, 0, &spec}, {2, 131, &fx}, {2, 0, nullptr}};
    for (const Case &c : cases) {
        ZoMtl m{};
        m.attr = ZoMtlSet(m.attr, ZOMTL_A_LIGHTING, c.lighting);
        m.effectType = uint8_t(c.effect);
        ZoDmaTag t{};
        ZoDListPS2LightStateTag(&t, &m);
        EXPECT_EQ(t.mark, ZODL_LIGHT_STATE) << c.lighting;
        EXPECT_EQ(t.id, c.packet ? ZODL_TAG_CALL : ZODL_TAG_CNT) << c.lighting;
        EXPECT_EQ(t.addr, A(c.packet)) << c.lighting;
    }
    // Lighting 1 wants this packet, so a null here must give the CNT and not a call to address 0.
    r->specPacket = nullptr; // not made yet
    ZoMtl m{};
    m.attr = ZoMtlSet(m.attr, ZOMTL_A_LIGHTING, 1);
    ZoDmaTag t{};
    ZoDListPS2LightStateTag(&t, &m);
    EXPECT_EQ(t.id, ZODL_TAG_CNT);
    *r = saved;
}

// ---- Texture upload chains ----

// A texture table and a private display-list cursor for the chains.
class UploadChains : public zotest::TexTable {
  protected:
    void SetUp() override {
        TexTable::SetUp();
        saved_ = ZoDListPS2Cursor;
        // The buffer must keep its size from here on, as cursor_ and the addresses in the built
        // tags point into it.
        buffer_.assign(64 * 1024, 0);
        cursor_ = buffer_.data();
        ZoDListPS2Cursor = &cursor_;
    }
    void TearDown() override {
        ZoDListPS2Cursor = saved_;
        TexTable::TearDown();
    }
    // An image of w x w texels with that many levels (types 4 and 5 with a palette).
    int Texture(int w, int levels, uint32_t type = 3) {
        // Four bytes a colour: 16 colours for type 4 and 256 for type 5.
        const size_t palette = type == 4 ? 64 : type == 5 ? 1024 : 0;
        ZoTexDesc d =
            Desc(type, w, w, levels, Ramp(type, w, w, levels), std::vector<uint8_t>(palette, 0x40));
        return ZoTexCreateEmpty(&d);
    }
    static const ZoDmaTag *At(uint32_t a) {
        return reinterpret_cast<const ZoDmaTag *>(uintptr_t(a));
    }
    // The DMA id sits in bits 4 to 6 of this byte, so 0x50 gives 5, a CALL; the mask drops the
    // interrupt bit above it.
    static uint32_t Id(const ZoDmaTag *t) { return uint32_t(t->id >> 4 & 7); }
    // The RET closing the chain an item calls.
    static const ZoDmaTag *Closing(const ZoDmaTag &item) {
        // A CNT tag's data follows it, so with a qwc of 3 the next tag is four on; a REF's data
        // lies elsewhere and the next tag is one on. The walk stops only at a RET, so the chain
        // must have one.
        const ZoDmaTag *t = At(item.addr);
        while (Id(t) != ZODMA_RET)
            t += Id(t) == ZODMA_CNT ? 1 + t->qwc : 1;
        return t;
    }
    // The A+D pairs of the direct block under tag t.
    static std::map<uint64_t, uint64_t> Pairs(const ZoDmaTag *t) {
        std::map<uint64_t, uint64_t> regs;
        // Behind the DMA tag comes a GIF tag, whose low 15 bits count the pairs. Each pair is 16
        // bytes, the value first and the register's address second, so pair 0 is g[2] and g[3]. If
        // a register is written twice the later value is kept.
        const uint64_t *g = reinterpret_cast<const uint64_t *>(t + 1);
        for (uint64_t k = 0; k < (g[0] & 0x7FFF); k++)
            regs[g[3 + 2 * k]] = g[2 + 2 * k];
        return regs;
    }
    std::vector<uint8_t> buffer_;
    uint8_t *cursor_ = nullptr, **saved_ = nullptr;
};

// GS register addresses, as they stand in the second half of an A+D pair.
constexpr uint64_t kTex0 = 0x06, kTexClut = 0x1C, kMipTbp1 = 0x34, kMipTbp2 = 0x36, kTexA = 0x3B,
                   kBitBltBuf = 0x50;

TEST_F(UploadChains, AMaterialPacketCallsTheUploadsItsTextureHas) {
    struct Case {
        int texture;
        uint8_t clut, txtr;
    };
    // Texture 0 stands for no texture, type 3 has no palette to upload, and type 4 needs both
    // chains.
    const Case cases[] = {{0, ZODL_DUMMY, ZODL_DUMMY},
                          {Texture(16, 1), ZODL_DUMMY, ZODL_TXTRLOAD},
                          {Texture(16, 1, 4), ZODL_CLUT, ZODL_TXTRLOAD}};
    for (const Case &c : cases) {
        ZoMtl m{};
        m.texture = c.texture;
        alignas(16) uint8_t packetBuffer[768]{};
        ZoDmaTag *p = ZoDynMtlBuildPacket(reinterpret_cast<ZoDmaTag *>(packetBuffer), &m,
                                          packetBuffer + sizeof packetBuffer);
        EXPECT_EQ(p[1].mark, c.clut) << c.texture;
        EXPECT_EQ(p[2].mark, c.txtr) << c.texture;
        for (int i : {1, 2}) {
            // A dummy is a CNT, so the transfer just runs on to the next item; only a real upload
            // is a call.
            EXPECT_EQ(p[i].id, p[i].mark == ZODL_DUMMY ? ZODL_TAG_CNT : ZODL_TAG_CALL);
            if (p[i].mark != ZODL_DUMMY) { // built behind the packet's head, in the buffer
                EXPECT_TRUE(p[i].addr >= A(packetBuffer + 128) &&
                            p[i].addr < A(packetBuffer + sizeof packetBuffer));
            }
        }
    }
}

TEST_F(UploadChains, LevelsGoDownFromTheTopAndTheirPacketsAreReferenced) {
    struct Case {
        int levels;
        bool mip1, mip2;
    };
    // MIPTBP1 holds the places of levels 1 to 3 and MIPTBP2 those of 4 to 6: four levels still fit
    // the first register, the fifth needs the second.
    for (const Case c :
         {Case{1, false, false}, Case{2, true, false}, Case{4, true, false}, Case{5, true, true}}) {
        const int id = Texture(128, c.levels);
        ZoTexGs *gs = Gs(id);
        ASSERT_EQ(gs->levels, c.levels);
        ZoDmaTag item{};
        ZoDListPS2TxtrLoadTag(&item, id);
        ASSERT_EQ(item.mark, ZODL_TXTRLOAD);
        const ZoDmaTag *t = At(item.addr);
        // Addresses count blocks of 256 bytes, so 0x4000 is the end of the GS's 4 MiB. The level's
        // offset is in bytes and is taken down from there.
        EXPECT_EQ(gs->highaddr, 0x4000);
        EXPECT_EQ(gs->tbp[0], 0x4000 - gs->offset[0] / 256);
        for (int n = 0; n < c.levels; n++) {
            ASSERT_EQ(Id(t), ZODMA_CNT);
            // Bits 32 to 45 of BITBLTBUF are the destination block of the upload.
            EXPECT_EQ(Pairs(t)[kBitBltBuf] >> 32 & 0x3FFF, gs->tbp[n]) << n;
            t += 1 + t->qwc;
            // Every tag of the level's packet, as a REF to the data behind it.
            const ZoDmaTag *src = reinterpret_cast<const ZoDmaTag *>(gs->levelPacket[n]);
            // Source and chain advance together: the source skips its inline data, while the chain
            // has one REF for each source tag. The first source tag that is not a CNT is the
            // packet's last and is compared too.
            for (;; src += 1 + src->qwc, t++) {
                ASSERT_EQ(Id(t), ZODMA_REF);
                EXPECT_EQ(t->addr, A(src + 1));
                EXPECT_EQ(t->qwc, src->qwc);
                EXPECT_EQ(t->vif[1], src->vif[1]);
                if (Id(src) != ZODMA_CNT)
                    break;
            }
            // The break leaves the loop before its own t++, so the last REF is stepped over here;
            // t is then at the next level's CNT or at the RET.
            t++;
        }
        ASSERT_EQ(Id(t), ZODMA_RET);
        EXPECT_EQ(t->vif[0], 0x13000000u); // FLUSHA before the texture is selected
        EXPECT_EQ(t->mark, ZODMA_TXTRSET);
        auto regs = Pairs(t);
        EXPECT_EQ(regs[kTex0] & 0x3FFF, gs->tbp[0]);
        EXPECT_EQ(regs.count(kMipTbp1), c.mip1 ? 1u : 0u) << c.levels;
        EXPECT_EQ(regs.count(kMipTbp2), c.mip2 ? 1u : 0u) << c.levels;
        EXPECT_EQ(regs.count(kTexA), 0u); // no alpha expansion
        EXPECT_EQ(regs.count(kTexClut), 0u);
        EXPECT_GE(gs->highaddr - gs->lowaddr, gs->req);
        // The cursor stands right behind the RET's data, so the chain used exactly the space it
        // fills.
        EXPECT_EQ(reinterpret_cast<uint8_t *>(const_cast<ZoDmaTag *>(t + 1 + t->qwc)), cursor_);
        ZoTexRelease(id);
    }
}

TEST_F(UploadChains, APaletteGoesBelowItsWindowAndTheLevelsSelectIt) {
    const int id = Texture(16, 1, 4);
    ZoTexGs *gs = Gs(id);
    ZoDmaTag clut{}, txtr{};
    // The palette comes first, as it does in a material packet, where it is item 1 and the texture
    // item 2.
    ZoDListPS2ClutUploadTag(&clut, id);
    ZoDListPS2TxtrLoadTag(&txtr, id);
    ASSERT_EQ(clut.mark, ZODL_CLUT);
    const ZoDmaTag *t = At(clut.addr);
    EXPECT_EQ(t->mark, ZODMA_TXTRLOAD);
    EXPECT_EQ(Pairs(t)[kBitBltBuf] >> 32 & 0x3FFF, 0x3000u);
    t += 1 + t->qwc;
    ASSERT_EQ(Id(t), ZODMA_REF);
    // The REF skips the palette packet's own 16-byte DMA tag and takes over its count.
    EXPECT_EQ(t->addr, A(gs->palettePacket + 16));
    EXPECT_EQ(t->qwc, reinterpret_cast<const ZoDmaTag *>(gs->palettePacket)->qwc);
    EXPECT_EQ(Id(t + 1), ZODMA_RET);
    EXPECT_EQ(gs->cbp, 0x3000);
    EXPECT_EQ(gs->highaddr, 0x3000 + 32); // the palette's window, not the levels'
    const ZoDmaTag *close = Closing(txtr);
    auto regs = Pairs(close);
    EXPECT_EQ(regs[kTexClut], gs->clutWidth);
    // In TEX0 bits 37 to 50 are the palette's block and bits 61 to 63 control when it is loaded.
    EXPECT_EQ(regs[kTex0] >> 37 & 0x3FFF, 0x3000u); // the palette's block
    EXPECT_EQ(regs[kTex0] >> 61 & 7, 2u);           // loaded with the texture
    EXPECT_EQ(regs.count(kTexA), 0u);
}

TEST_F(UploadChains, TexelsWithoutAlphaGetItsExpansion) {
    ZoDmaTag item{};
    ZoDListPS2TxtrLoadTag(&item, Texture(16, 1, 2)); // 24-bit
    const ZoDmaTag *close = Closing(item);
    // The low byte of TEXA is the alpha given to 24-bit texels; 0x80 counts as 1.0 in GS blending.
    EXPECT_EQ(Pairs(close)[kTexA], 0x80u);
}

// A material drawn through a block of a scene, the uploads of its
// texture built into the block's material packet.
struct DrawnMaterial {
    ZoDisplayScene scene{};
    ZoDisplayBlock block{};
    alignas(16) ZoDmaTag packet[8]{};
    ZoMtl m{};
    // The block points at the packet beside it and the material holds the block's address, so the
    // object must stay where it was made. The two chains take their space from ZoDListPS2Cursor,
    // which must already point into the test's buffer.
    explicit DrawnMaterial(int texture) {
        block.scene = &scene;
        block.packet = packet;
        m.texture = texture;
        m.renderState[1] = A(&block);
        ZoDListPS2ClutUploadTag(&packet[1], texture);
        ZoDListPS2TxtrLoadTag(&packet[2], texture);
    }
};

TEST_F(UploadChains, ARefreshRebuildsTheChainsInPlace) {
    const int id = Texture(16, 1, 4);
    DrawnMaterial d(id);
    const std::vector<uint8_t> built(buffer_.data(), cursor_);
    // Their register values spoiled (the tags stay), and the texture's places.
    for (int i : {1, 2})
        std::memset(const_cast<ZoDmaTag *>(At(d.packet[i].addr)) + 2, 0xEE, 32);
    // With both places zeroed, matching bytes below show that the refresh works them out again.
    Gs(id)->tbp[0] = Gs(id)->cbp = 0;
    ZoDListPS2RefreshUploads(&d.m);
    EXPECT_EQ(d.block.uploadMask, -1);
    // Compared at the old addresses: a refresh that built new chains further on would leave the
    // 0xEE bytes here.
    EXPECT_EQ(std::vector<uint8_t>(buffer_.data(), buffer_.data() + built.size()), built);
}

// A texture switched under a drawn material (as texture animation does: the
// new id and the refresh word set) is uploaded anew by the next patch.
TEST_F(UploadChains, AChangedTextureIsUploadedAnewByTheNextPatch) {
    const int first = Texture(16, 1), second = Texture(16, 1);
    DrawnMaterial d(first);
    ZoDlistItem(&d.packet[4], ZODL_MTL_MICROCODE, ZODL_TAG_CNT, 0);
    d.m.texture = second;
    d.m.renderState[0] = 1;
    ZoRndrStatState walk;
    ZoRndrStatResetState(&walk);
    ZoRndrStatPatchMtlPacket(&walk, &d.m, d.packet, nullptr, &d.block);
    // The patch clears the refresh word, so the same change is not uploaded again by a later one.
    EXPECT_EQ(d.m.renderState[0], 0u);
    EXPECT_EQ(d.packet[2].id, ZODL_TAG_CALL);
    ZoTexGs *gs = nullptr;
    ASSERT_EQ(ZoTexGetRecords(second, nullptr, &gs), 1);
    alignas(16) uint8_t fresh[512]{};
    // A second chain for the same texture, built elsewhere for comparison. The bytes can match
    // because its REFs point at the texture's packets and nothing in it points at the chain
    // itself.
    const uint8_t *end = ZoDListPS2TextureChain(fresh, gs, 0x4000);
    const uint8_t *chain = reinterpret_cast<const uint8_t *>(At(d.packet[2].addr));
    EXPECT_EQ(std::vector<uint8_t>(chain, chain + (end - fresh)),
              std::vector<uint8_t>(static_cast<const uint8_t *>(fresh), end));
    // Shared by the whole process, so it is zeroed here for the tests that follow.
    ZoRndrStatPendingUploads = 0;
}

TEST_F(UploadChains, NoRoomInTheMaterialBufferGivesTheEmptyItem) {
    const int id = Texture(64, 4);
    ZoMtl m{};
    m.texture = id;
    // The packet's head takes 128 bytes and leaves 128. Each level needs at least a CNT, a GIF
    // tag, one register pair and a REF, 64 bytes, so four levels cannot fit.
    alignas(16) uint8_t packetBuffer[256]{};
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    ZoDmaTag *p = ZoDynMtlBuildPacket(reinterpret_cast<ZoDmaTag *>(packetBuffer), &m,
                                      packetBuffer + sizeof packetBuffer);
    EXPECT_EQ(p[2].mark, ZODL_DUMMY);
    EXPECT_NE(out.text().find("Material upload overflow."), std::string::npos);
    // The limit set for the material's buffer is lifted on failure too; left in place, it would
    // point into this test's stack.
    EXPECT_EQ(ZoDListPS2CursorEnd, nullptr);
}

TEST_F(UploadChains, PacketsClaimingMoreThanTheirImageGetNoUploads) {
    // A 4-bit image with its palette, read in place; one packet's count spoilt.
    for (const bool spoilPalette : {true, false}) {
        zotools::PntImage im;
        im.type = 4;
        im.width = im.height = 16;
        im.palettePacket = zotools::PntPalettePacket(std::vector<uint32_t>(16, 0x80808080u));
        zotools::PntLevel level;
        level.packet = zotools::PntLevelPacket(16, 16, std::vector<uint8_t>(128, 0x12));
        im.levels.push_back(level);
        std::vector<size_t> levelAt;
        const std::vector<uint8_t> file = zotools::PntFile(im, &levelAt);
        // The 128 spare bytes allow for rounding the start up to a multiple of 128, which skips at
        // most 127: 0x1010 becomes 0x1080. The texture is read from this memory, so it is released
        // before the vector goes.
        std::vector<uint8_t> memory(file.size() + 128);
        uint8_t *at =
            reinterpret_cast<uint8_t *>((uintptr_t(memory.data()) + 127) & ~uintptr_t(127));
        std::memcpy(at, file.data(), file.size());
        const int id = ZoTexCreateFromData(at, uint32_t(file.size()));
        ASSERT_GT(id, 0);
        ZoDmaTag *spoilt =
            reinterpret_cast<ZoDmaTag *>(spoilPalette ? Gs(id)->palettePacket : at + levelAt[0]);
        // A claim of 65535 quadwords, nearly 1 MiB, for an image with 128 bytes of texels.
        spoilt->qwc = 0xFFFF;
        ZoDmaTag clut{}, txtr{};
        zotest::ConsoleCapture out;
        ZoDListPS2ClutUploadTag(&clut, id);
        ZoDListPS2TxtrLoadTag(&txtr, id);
        // Both items are dummies whichever packet was spoilt: a sound palette is not uploaded for
        // bad texels, nor the other way round.
        EXPECT_EQ(clut.mark, ZODL_DUMMY);
        EXPECT_EQ(txtr.mark, ZODL_DUMMY);
        EXPECT_NE(out.text().find("upload packets past their memory"), std::string::npos);
        // The cursor has not moved, so the refusal used up no chain space.
        EXPECT_EQ(cursor_, buffer_.data());
        ZoTexRelease(id);
    }
}

TEST_F(UploadChains, PassThroughGivesTheValueBack) {
    // The first argument may be null; the address given as the second comes back unchanged.
    int v = 0;
    EXPECT_EQ(ZoDListPS2PassThrough(nullptr, &v), &v);
}

} // namespace
