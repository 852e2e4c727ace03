/*
 * Checks the packet-building helpers against literal words: VIF codes, DMA tags, GIF tags and GS
 * register values, then the readers that take those words apart again. The later tests cover the
 * helpers that write into memory, where the returned or updated pointer matters as much as the
 * bytes. The pure builders are compared through tables whose rows carry a name, so that a failure
 * says which word was wrong.
 */
#include "ps2packet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each builder against the word the console's manuals give for it.
struct Word {
    const char *what;
    uint32_t built, expected;
};
// The rows also pin argument order and edge values. STCYCL 3,2 gives 0x0203, so the first argument
// is the low byte. MPG 256 leaves its 8-bit count field at 0, while 185 is written as 0xB9. A tag
// after a CNT of 2 lies 16 x (1 + 2) = 0x30 bytes on, and the first GIF register takes the lowest
// four bits: 2, 1, 5 make 0x512.
const Word kVifWords[] = {
    {"NOP", ZOVIF_CODE_NOP, 0x00000000},
    {"STCYCL 1,1", ZoVifStcycl(1, 1), 0x01000101},
    {"STCYCL 3,2", ZoVifStcycl(3, 2), 0x01000203},
    {"OFFSET 0x180", ZoVifOffset(0x180), 0x02000180},
    {"BASE 0x100", ZoVifBase(0x100), 0x03000100},
    {"ITOP 7", ZoVifItop(7), 0x04000007},
    {"STMOD 1", ZoVifStmod(1), 0x05000001},
    {"MSKPATH3 on", ZoVifMskpath3(true), 0x06008000},
    {"MARK 0x1234", ZoVifMark(0x1234), 0x07001234},
    {"FLUSHE", ZOVIF_CODE_FLUSHE, 0x10000000},
    {"FLUSH", ZOVIF_CODE_FLUSH, 0x11000000},
    {"FLUSHA", ZOVIF_CODE_FLUSHA, 0x13000000},
    {"MSCAL 0x302", ZoVifMscal(0x302), 0x14000302},
    {"MSCALF 0x300", ZoVifMscalf(0x300), 0x15000300},
    {"MSCNT", ZOVIF_CODE_MSCNT, 0x17000000},
    {"STMASK", ZOVIF_CODE_STMASK, 0x20000000},
    {"STROW", ZOVIF_CODE_STROW, 0x30000000},
    {"STCOL", ZOVIF_CODE_STCOL, 0x31000000},
    {"MPG 256 at 0", ZoVifMpg(256, 0), 0x4A000000},
    {"MPG 185 at 0x200", ZoVifMpg(185, 0x200), 0x4AB90200},
    {"DIRECT 3", ZoVifDirect(3), 0x50000003},
    {"DIRECTHL 2", ZoVifDirectHl(2), 0x51000002},
    {"UNPACK V4-32 x1 relative", ZoVifUnpack(ZOVIF_V4_32, 1, 0, ZOVIF_UNPACK_REL), 0x6C018000},
    {"UNPACK V4-32 x131 to 0x3D", ZoVifUnpack(ZOVIF_V4_32, 131, 0x3D), 0x6C83003D},
    {"UNPACK V4-8 unsigned relative",
     ZoVifUnpack(ZOVIF_V4_8, 1, 2, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN), 0x6E01C002},
    {"UNPACK S-32 x1 to 99", ZoVifUnpack(ZOVIF_S_32, 1, 99), 0x60010063},
    {"UNPACK masked S-16", ZoVifUnpackMasked(ZOVIF_S_16, 4, 15, ZOVIF_UNPACK_USN), 0x7104400F},
    {"DMA CNT tag word 0", ZoDmaTag0(3, 0, ZODMA_CNT), 0x10000003},
    {"DMA RET tag word 0 with a mark", ZoDmaTag0(132, 2, ZODMA_RET), 0x60020084},
    {"DMA id changed to NEXT", ZoDmaTagWithId(0x60020084, ZODMA_NEXT), 0x20020084},
    {"tag after a CNT of 2", ZoDmaTagAfter(0x1000, 2), 0x1030},
    {"register list ST RGBAQ XYZ2", uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})),
     0x512},
    {"uncached alias", ZoUncached(0x00123450u), 0x20123450},
    {"aligned up to 64", ZoAlignUp(0x00100041u, 64), 0x00100080},
    {"aligned already", ZoAlignUp(0x00100040u, 64), 0x00100040},
};

TEST(PacketVocabulary, BuildersMakeTheConsoleWords) {
    for (const Word &w : kVifWords)
        EXPECT_EQ(w.built, w.expected) << w.what;
}

TEST(PacketVocabulary, VifFieldsReadBack) {
    // The count 64 lands in bits 16 to 23 and the address 0x188 in the low half, so neither reader
    // may pick up bits of the other field.
    const uint32_t code = ZoVifUnpack(ZOVIF_V3_32, 64, 0x188);
    EXPECT_EQ(ZoVifCmdOf(code), uint32_t(ZOVIF_V3_32));
    EXPECT_EQ(ZoVifNumOf(code), 64u);
    EXPECT_EQ(ZoVifImmOf(code), 0x188u);
    EXPECT_TRUE(ZoVifIsUnpack(code));
    EXPECT_FALSE(ZoVifIsUnpack(ZOVIF_CODE_MSCNT));
    // The interrupt bit is not part of the command.
    EXPECT_EQ(ZoVifCmdOf(ZOVIF_CODE_FLUSH | ZOVIF_IRQ << 24), uint32_t(ZOVIF_FLUSH));
}

TEST(PacketVocabulary, GifTagFieldsSitWhereTheGifReadsThem) {
    // The packed format is 0, so the expected word has no term for bits 58 and 59. The image tag
    // below puts 2 there and shows the field's position.
    const uint64_t tag = ZoGifTag(32, ZOGIF_EOP, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 9);
    EXPECT_EQ(tag, 32u | 1ull << 15 | 1ull << 46 | 4ull << 47 | 9ull << 60);
    EXPECT_EQ(ZoGifTagNloop(tag), 32u);
    EXPECT_EQ(ZoGifTagFlg(tag), uint32_t(ZOGIF_PACKED));
    EXPECT_EQ(ZoGifTagNreg(tag), 9u);
    const uint64_t image = ZoGifTag(5, 0, 0, 0, ZOGIF_IMAGE, 0);
    EXPECT_EQ(image, 5u | 2ull << 58);
    EXPECT_EQ(ZoGifTagFlg(ZoGifTag(0, 0, 0, 0, ZOGIF_REGLIST, 2)), uint32_t(ZOGIF_REGLIST));
}

TEST(PacketVocabulary, DmaTagIdsReadBackFromWordAndByte) {
    // The interrupt flag is bit 31, right above the three id bits, and is set here to prove that
    // the readers mask it off. For id 6 the tag's top byte is 0xE0 with the flag and 0x60 after
    // the 0x70 mask, which is what ZoDmaIdByte must return.
    for (uint32_t id = ZODMA_REFE; id <= ZODMA_END; id++) {
        const uint32_t w0 = ZoDmaTag0(7, 1, id) | ZODMA_TAG_IRQ;
        EXPECT_EQ(ZoDmaTagId(w0), id);
        EXPECT_EQ(ZoDmaTagQwc(w0), 7u);
        EXPECT_EQ(ZoDmaIdOfByte(ZoDmaIdByte(id)), id);
        EXPECT_EQ(uint32_t(ZoDmaIdByte(id)), w0 >> 24 & 0x70);
    }
}

TEST(PacketVocabulary, QuadwordWritersFillOneQuadwordAndStepPastIt) {
    // Twelve words are three quadwords: one from the typed ZoQwPut, one from its void pointer form
    // and one from ZoGifAd. Each call starts at the pointer the one before returned.
    alignas(16) uint32_t q[12] = {};
    uint32_t *p = ZoQwPut(q, 1, 2, 3, 4);
    EXPECT_EQ(p, q + 4);
    p = static_cast<uint32_t *>(ZoQwPut(static_cast<void *>(p), 5, 6, 7, 8));
    EXPECT_EQ(p, q + 8);
    uint8_t *b = ZoGifAd(p, ZOGS_TEXFLUSH, 0x1122334455667788ull);
    EXPECT_EQ(b, reinterpret_cast<uint8_t *>(q + 12));
    // ZoGifAd stores the 64-bit value first and the register number after it. In little-endian
    // order the low half 0x55667788 comes before 0x11223344, then 0x3F and a zero word.
    const uint32_t expected[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0x55667788, 0x11223344, 0x3F, 0};
    EXPECT_EQ(std::memcmp(q, expected, sizeof q), 0);
    alignas(16) uint32_t copy[8] = {};
    // The count is in quadwords, so 2 copies 32 bytes and returns a pointer 8 words further on.
    EXPECT_EQ(ZoQwCopy(copy, q, 2), copy + 8);
    EXPECT_EQ(std::memcmp(copy, q, sizeof copy), 0);
}

TEST(PacketVocabulary, AddressesRoundTrip) {
    alignas(16) static uint8_t block[64];
    EXPECT_EQ(ZoPtr<uint8_t>(ZoAddr(block)), block);
    // Just the address is compared; the uncached pointer is never read through.
    EXPECT_EQ(ZoAddr(ZoUncached(block)), ZoAddr(block) | ZOADDR_UNCACHED);
    EXPECT_EQ(ZoAlignUp(block + 1, 16), block + 16);
}

TEST(PacketVocabulary, CarvingAlignsEachTakeAndMovesTheCursor) {
    alignas(64) static uint8_t pool[256];
    // Starting one byte off forces the alignment step: the cursor rounds up to 16, then three
    // 8-byte items move it to 16 + 24 = 40.
    uint8_t *cursor = pool + 1;
    uint64_t *a = ZoCarve<uint64_t>(&cursor, 3, 16);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(a), pool + 16);
    EXPECT_EQ(cursor, pool + 40);
    uint8_t *b = ZoCarve<uint8_t>(&cursor, 5, 1);
    EXPECT_EQ(b, pool + 40);
    EXPECT_EQ(cursor, pool + 45);
    // The alignment argument, not the item size, decides the start: 45 rounds up to 64, and two
    // words end at 72. The bytes skipped between are not handed out.
    uint32_t *c = ZoCarve<uint32_t>(&cursor, 2, 64);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(c), pool + 64);
    EXPECT_EQ(cursor, pool + 72);

    // The cursor may also be a 32-bit address instead of a pointer. Offset 3 rounds up to 16, and
    // four 2-byte items end at 24.
    uint32_t address = ZoAddr(pool) + 3;
    uint16_t *d = ZoCarve<uint16_t>(&address, 4, 16);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(d), pool + 16);
    EXPECT_EQ(address, ZoAddr(pool) + 24);
}

} // namespace

// Each GS field lands where the GS reads it and is cut to its width.
TEST(PacketVocabulary, GsTextureWordsPackTheirFields) {
    struct Case {
        const char *what;
        uint64_t built, expected;
    };
    // Both arrays hold values at or past the edge of their fields. A 14-bit base keeps 0x3FFF and
    // 0x2000 whole, while a 6-bit width keeps 0x3F and cuts 0x40 to 0, so the third width adds no
    // term to the expected MIPTBP.
    const uint16_t tbp[3] = {0x3FFF, 0x0001, 0x2000}, tbw[3] = {0x3F, 0x01, 0x40};
    // An oversized argument must not spill into the next field. In the row of cut widths, 0x41
    // becomes 1 in six bits and 0x11 becomes 1 in four, while 0x40, 0x10, 2 and 4 become 0. TRXREG
    // keeps 12 bits of 0x1400, which leaves 0x400.
    const Case cases[] = {
        {"TEX0 base", ZoGsTex0(0x3FFF, 0, 0, 0, 0, 0, 0), 0x3FFF},
        {"TEX0 base cut to 14 bits", ZoGsTex0(0x7FFF, 0, 0, 0, 0, 0, 0), 0x3FFF},
        {"TEX0 fields", ZoGsTex0(0x120, 10, 0x13, 8, 7, 1, 2, 0x3000, 0, ZOGS_TEX0_CLD_LOAD_CBP0),
         0x120ull | 10ull << 14 | 0x13ull << 20 | 8ull << 26 | 7ull << 30 | 1ull << 34 |
             2ull << 35 | 0x3000ull << 37 | 2ull << 61},
        {"TEX0 palette format and CLD 4", ZoGsTex0(0, 0, 0, 0, 0, 0, 0, 0, 0xA, 4),
         0xAull << 51 | 4ull << 61},
        {"TEX0 widths cut", ZoGsTex0(0, 0x41, 0x40, 0x11, 0x10, 2, 4), 1ull << 14 | 1ull << 26},
        {"MIPTBP", ZoGsMiptbp(tbp, tbw),
         0x3FFFull | 0x3Full << 14 | 1ull << 20 | 1ull << 34 | 0x2000ull << 40},
        {"TEXA TA0", ZoGsTexa(0x80, 0, 0), 0x80},
        {"TEXA TA1", ZoGsTexa(0, 0, 0x80), 0x80ull << 32},
        {"TEXA both and AEM", ZoGsTexa(0x80, 1, 0x80), 0x8000008080ull},
        {"TEXCLUT", ZoGsTexclut(0x41, 2, 3), 1 | 2 << 6 | 3 << 12},
        {"BITBLTBUF", ZoGsBitbltbuf(0x3FFF, 0x41, 0x13, 0x4000, 10, 0x3F),
         0x3FFFull | 1ull << 16 | 0x13ull << 24 | 10ull << 48 | 0x3Full << 56},
        {"TRXREG", ZoGsTrxreg(0x1400, 16), 0x400ull | 16ull << 32},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.built, c.expected) << c.what;
}
