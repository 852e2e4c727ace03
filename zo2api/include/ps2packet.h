#pragma once
// The console's packet vocabulary: VIF codes, DMA source-chain tags, GIF tags,
// GS register numbers, quadword writers, console addresses and buffer carving.
//
// Every packet writer and reader of the engine builds its words from these
// names, so a code's layout is written once. All of it is inline and
// constexpr: packet writers stay as fast as hand-written words.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// ---- Console addresses ------------------------------------------------------

// A pointer as the 32-bit console address DMA tags and records hold.
inline uint32_t ZoAddr(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
// The pointer a console address names.
template <typename T> inline T *ZoPtr(uint32_t a) {
    return reinterpret_cast<T *>(static_cast<uintptr_t>(a));
}

constexpr uint32_t ZOADDR_PHYSICAL = 0x0FFFFFFF; // main memory's offset bits
constexpr uint32_t ZOADDR_UNCACHED = 0x20000000; // the uncached alias of main memory
constexpr uint32_t ZODMA_SPR_ADDR = 0x80000000;  // a DMA address in the scratchpad
constexpr uint32_t ZOSPR_BASE = 0x70000000;      // the scratchpad's own address
constexpr uint32_t ZOSPR_SIZE = 16384;

// The uncached alias of a main-memory address.
constexpr uint32_t ZoUncached(uint32_t a) {
    return a | ZOADDR_UNCACHED;
}
template <typename T> inline T *ZoUncached(T *p) {
    return ZoPtr<T>(ZoUncached(ZoAddr(p)));
}

// ---- Buffer carving ---------------------------------------------------------

// v rounded up to a multiple of align (a power of two).
constexpr uint32_t ZoAlignUp(uint32_t v, uint32_t align) {
    return (v + align - 1) & ~(align - 1);
}
template <typename T> inline T *ZoAlignUp(T *p, uint32_t align) {
    return ZoPtr<T>(ZoAlignUp(ZoAddr(p), align));
}
// count records of T from the pool cursor, aligned to align (a power of two);
// the cursor moves past them.
template <typename T, typename C> inline T *ZoCarve(C **cursor, size_t count, uint32_t align) {
    const uint32_t at = ZoAlignUp(ZoAddr(*cursor), align);
    *cursor = ZoPtr<C>(at + static_cast<uint32_t>(count * sizeof(T)));
    return ZoPtr<T>(at);
}
// The same from a cursor that holds a console address.
template <typename T> inline T *ZoCarve(uint32_t *cursor, size_t count, uint32_t align) {
    const uint32_t at = ZoAlignUp(*cursor, align);
    *cursor = at + static_cast<uint32_t>(count * sizeof(T));
    return ZoPtr<T>(at);
}

// ---- Quadword writers -------------------------------------------------------

// One quadword of four words; returns the word after it.
inline uint32_t *ZoQwPut(uint32_t *p, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    p[0] = w0, p[1] = w1, p[2] = w2, p[3] = w3;
    return p + 4;
}
inline void *ZoQwPut(void *p, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    return ZoQwPut(static_cast<uint32_t *>(p), w0, w1, w2, w3);
}
// One quadword of two doublewords.
inline uint64_t *ZoQwPut64(uint64_t *p, uint64_t lo, uint64_t hi) {
    p[0] = lo, p[1] = hi;
    return p + 2;
}
inline uint8_t *ZoQwPut64(void *p, uint64_t lo, uint64_t hi) {
    return reinterpret_cast<uint8_t *>(ZoQwPut64(static_cast<uint64_t *>(p), lo, hi));
}
// qwc quadwords copied; returns the word after them.
inline uint32_t *ZoQwCopy(uint32_t *to, const uint32_t *from, int qwc) {
    std::memcpy(to, from, size_t(qwc) * 16);
    return to + qwc * 4;
}

// ---- VIF codes --------------------------------------------------------------

// A VIF code: CMD bits 24-31 (bit 31 asks for an interrupt), NUM 16-23, IMMEDIATE 0-15.
enum ZoVifCmd : uint32_t {
    ZOVIF_NOP = 0x00,
    ZOVIF_STCYCL = 0x01,
    ZOVIF_OFFSET = 0x02,
    ZOVIF_BASE = 0x03,
    ZOVIF_ITOP = 0x04,
    ZOVIF_STMOD = 0x05,
    ZOVIF_MSKPATH3 = 0x06,
    ZOVIF_MARK = 0x07,
    ZOVIF_FLUSHE = 0x10,
    ZOVIF_FLUSH = 0x11,
    ZOVIF_FLUSHA = 0x13,
    ZOVIF_MSCAL = 0x14,
    ZOVIF_MSCALF = 0x15,
    ZOVIF_MSCNT = 0x17,
    ZOVIF_STMASK = 0x20,
    ZOVIF_STROW = 0x30,
    ZOVIF_STCOL = 0x31,
    ZOVIF_MPG = 0x4A,
    ZOVIF_DIRECT = 0x50,
    ZOVIF_DIRECTHL = 0x51,
    ZOVIF_UNPACK = 0x60, // the UNPACK formats below carry it
};
constexpr uint32_t ZOVIF_IRQ = 0x80; // command bit: interrupt after the code

// UNPACK formats: the command byte of each element shape.
enum ZoVifFormat : uint32_t {
    ZOVIF_S_32 = 0x60,
    ZOVIF_S_16 = 0x61,
    ZOVIF_S_8 = 0x62,
    ZOVIF_V2_32 = 0x64,
    ZOVIF_V2_16 = 0x65,
    ZOVIF_V2_8 = 0x66,
    ZOVIF_V3_32 = 0x68,
    ZOVIF_V3_16 = 0x69,
    ZOVIF_V3_8 = 0x6A,
    ZOVIF_V4_32 = 0x6C,
    ZOVIF_V4_16 = 0x6D,
    ZOVIF_V4_8 = 0x6E,
    ZOVIF_V4_5 = 0x6F,
};
constexpr uint32_t ZOVIF_UNPACK_MASKED = 0x10; // command bit: write through the STMASK mask
constexpr uint32_t ZOVIF_UNPACK_USN = 0x4000;  // immediate bit: unsigned elements
constexpr uint32_t ZOVIF_UNPACK_REL = 0x8000;  // immediate bit: relative to the double-buffer base

constexpr uint32_t ZoVifCode(uint32_t cmd, uint32_t num = 0, uint32_t imm = 0) {
    return cmd << 24 | (num & 0xFF) << 16 | (imm & 0xFFFF);
}
constexpr uint32_t ZoVifCmdOf(uint32_t code) {
    return code >> 24 & 0x7F;
}
constexpr uint32_t ZoVifNumOf(uint32_t code) {
    return code >> 16 & 0xFF;
}
constexpr uint32_t ZoVifImmOf(uint32_t code) {
    return code & 0xFFFF;
}

// The codes without operands.
constexpr uint32_t ZOVIF_CODE_NOP = ZoVifCode(ZOVIF_NOP);
constexpr uint32_t ZOVIF_CODE_FLUSHE = ZoVifCode(ZOVIF_FLUSHE);
constexpr uint32_t ZOVIF_CODE_FLUSH = ZoVifCode(ZOVIF_FLUSH);
constexpr uint32_t ZOVIF_CODE_FLUSHA = ZoVifCode(ZOVIF_FLUSHA);
constexpr uint32_t ZOVIF_CODE_MSCNT = ZoVifCode(ZOVIF_MSCNT);
constexpr uint32_t ZOVIF_CODE_STMASK = ZoVifCode(ZOVIF_STMASK); // the mask word follows
constexpr uint32_t ZOVIF_CODE_STROW = ZoVifCode(ZOVIF_STROW);   // four row words follow
constexpr uint32_t ZOVIF_CODE_STCOL = ZoVifCode(ZOVIF_STCOL);   // four column words follow

// Write cl words of every wl-word cycle (cl = wl: a plain copy).
constexpr uint32_t ZoVifStcycl(uint32_t cl, uint32_t wl) {
    return ZoVifCode(ZOVIF_STCYCL, 0, wl << 8 | cl);
}
constexpr uint32_t ZoVifOffset(uint32_t offset) {
    return ZoVifCode(ZOVIF_OFFSET, 0, offset);
}
constexpr uint32_t ZoVifBase(uint32_t base) {
    return ZoVifCode(ZOVIF_BASE, 0, base);
}
constexpr uint32_t ZoVifItop(uint32_t itop) {
    return ZoVifCode(ZOVIF_ITOP, 0, itop);
}
constexpr uint32_t ZoVifStmod(uint32_t mode) {
    return ZoVifCode(ZOVIF_STMOD, 0, mode);
}
constexpr uint32_t ZoVifMskpath3(bool masked) {
    return ZoVifCode(ZOVIF_MSKPATH3, 0, masked ? 0x8000 : 0);
}
constexpr uint32_t ZoVifMark(uint32_t mark) {
    return ZoVifCode(ZOVIF_MARK, 0, mark);
}
// Start the microprogram at instruction address at.
constexpr uint32_t ZoVifMscal(uint32_t at) {
    return ZoVifCode(ZOVIF_MSCAL, 0, at);
}
constexpr uint32_t ZoVifMscalf(uint32_t at) {
    return ZoVifCode(ZOVIF_MSCALF, 0, at);
}
// num instruction pairs (256 as 0) to micro memory at instruction address at.
constexpr uint32_t ZoVifMpg(uint32_t num, uint32_t at) {
    return ZoVifCode(ZOVIF_MPG, num, at);
}
// qwc quadwords to the GIF (65536 as 0).
constexpr uint32_t ZoVifDirect(uint32_t qwc) {
    return ZoVifCode(ZOVIF_DIRECT, 0, qwc);
}
constexpr uint32_t ZoVifDirectHl(uint32_t qwc) {
    return ZoVifCode(ZOVIF_DIRECTHL, 0, qwc);
}
// num elements of the format to data memory at quadword addr; flags are
// ZOVIF_UNPACK_USN and ZOVIF_UNPACK_REL.
constexpr uint32_t ZoVifUnpack(uint32_t format, uint32_t num, uint32_t addr, uint32_t flags = 0) {
    return ZoVifCode(format, num, addr | flags);
}
constexpr uint32_t ZoVifUnpackMasked(uint32_t format, uint32_t num, uint32_t addr,
                                     uint32_t flags = 0) {
    return ZoVifCode(format | ZOVIF_UNPACK_MASKED, num, addr | flags);
}
constexpr bool ZoVifIsUnpack(uint32_t code) {
    return (ZoVifCmdOf(code) & 0x60) == 0x60;
}

static_assert(ZoVifStcycl(1, 1) == 0x01000101);
static_assert(ZoVifUnpack(ZOVIF_V4_32, 1, 0, ZOVIF_UNPACK_REL) == 0x6C018000);
static_assert(ZoVifMscal(0x302) == 0x14000302);

// ---- DMA source-chain tags --------------------------------------------------

// Tag ids (word 0 bits 28-30).
enum ZoDmaId : uint32_t {
    ZODMA_REFE = 0,
    ZODMA_CNT = 1,
    ZODMA_NEXT = 2,
    ZODMA_REF = 3,
    ZODMA_REFS = 4,
    ZODMA_CALL = 5,
    ZODMA_RET = 6,
    ZODMA_END = 7,
};
constexpr uint32_t ZODMA_ID_SHIFT = 28;
constexpr uint32_t ZODMA_ID_MASK = 7u << ZODMA_ID_SHIFT;
constexpr uint32_t ZODMA_QWC_MASK = 0xFFFF;
constexpr uint32_t ZODMA_TAG_IRQ = 1u << 31;

// Tag word 0: quadword count, packet kind (ignored by the controller), tag id.
constexpr uint32_t ZoDmaTag0(uint32_t qwc, uint32_t mark, uint32_t id) {
    return qwc | mark << 16 | id << ZODMA_ID_SHIFT;
}
constexpr uint32_t ZoDmaTagId(uint32_t word0) {
    return (word0 & ZODMA_ID_MASK) >> ZODMA_ID_SHIFT;
}
constexpr uint32_t ZoDmaTagQwc(uint32_t word0) {
    return word0 & ZODMA_QWC_MASK;
}
constexpr uint32_t ZoDmaTagWithId(uint32_t word0, uint32_t id) {
    return (word0 & ~ZODMA_ID_MASK) | id << ZODMA_ID_SHIFT;
}
// The tag's id byte (bits 24-31 of word 0): PCE bits 2-3, ID bits 4-6, IRQ bit 7.
constexpr uint8_t ZoDmaIdByte(uint32_t id) {
    return uint8_t(id << 4);
}
constexpr uint32_t ZoDmaIdOfByte(uint32_t idByte) {
    return idByte >> 4 & 7;
}
// The address after the tag at at and its qwc quadwords of data: where a CNT
// chain goes on and a CALL returns to.
constexpr uint32_t ZoDmaTagAfter(uint32_t at, uint32_t qwc) {
    return at + 16 + 16 * qwc;
}
// A whole tag: word 0, address, the two VIF words; returns the word after it.
inline uint32_t *ZoDmaTagPut(uint32_t *p, uint32_t qwc, uint32_t mark, uint32_t id, uint32_t addr,
                             uint32_t vif0 = 0, uint32_t vif1 = 0) {
    return ZoQwPut(p, ZoDmaTag0(qwc, mark, id), addr, vif0, vif1);
}

// ---- GIF tags ---------------------------------------------------------------

enum ZoGifFlg {
    ZOGIF_PACKED = 0,
    ZOGIF_REGLIST = 1,
    ZOGIF_IMAGE = 2,
};
// Register descriptors of the REGS field (PACKED and REGLIST).
enum ZoGifReg {
    ZOGIF_PRIM = 0x0,
    ZOGIF_RGBAQ = 0x1,
    ZOGIF_ST = 0x2,
    ZOGIF_UV = 0x3,
    ZOGIF_XYZF2 = 0x4,
    ZOGIF_XYZ2 = 0x5,
    ZOGIF_TEX0_1 = 0x6,
    ZOGIF_TEX0_2 = 0x7,
    ZOGIF_CLAMP_1 = 0x8,
    ZOGIF_CLAMP_2 = 0x9,
    ZOGIF_FOG = 0xA,
    ZOGIF_XYZF3 = 0xC,
    ZOGIF_XYZ3 = 0xD,
    ZOGIF_AD = 0xE, // the quadword holds data and a register number
    ZOGIF_NOP = 0xF,
};
constexpr uint32_t ZOGIF_EOP = 1; // the packet's last tag

// The REGS field: one descriptor a nibble, the first lowest.
constexpr uint64_t ZoGifRegs(std::initializer_list<uint32_t> list) {
    uint64_t r = 0;
    int i = 0;
    for (uint32_t d : list)
        r |= uint64_t(d) << (4 * i++);
    return r;
}

// The tag's low doubleword: NLOOP, EOP, PRE with PRIM, FLG and NREG (16 as 0).
constexpr uint64_t ZoGifTag(uint32_t nloop, uint32_t eop, uint32_t pre, uint32_t prim, uint32_t flg,
                            uint32_t nreg) {
    return (nloop & 0x7FFF) | uint64_t(eop & 1) << 15 | uint64_t(pre & 1) << 46 |
           uint64_t(prim & 0x7FF) << 47 | uint64_t(flg & 3) << 58 | uint64_t(nreg & 15) << 60;
}
constexpr uint32_t ZoGifTagNloop(uint64_t tag) {
    return uint32_t(tag & 0x7FFF);
}
constexpr uint32_t ZoGifTagFlg(uint64_t tag) {
    return uint32_t(tag >> 58 & 3);
}
constexpr uint32_t ZoGifTagNreg(uint64_t tag) {
    return uint32_t(tag >> 60 & 15);
}

// GS primitive types (PRIM bits 0-2).
enum ZoGsPrimType {
    ZOGS_PRIM_POINT = 0,
    ZOGS_PRIM_LINE = 1,
    ZOGS_PRIM_LINESTRIP = 2,
    ZOGS_PRIM_TRIANGLE = 3,
    ZOGS_PRIM_TRISTRIP = 4,
    ZOGS_PRIM_TRIFAN = 5,
    ZOGS_PRIM_SPRITE = 6,
};

// GS register numbers (the address of an A+D pair or a REGLIST register).
enum ZoGsReg {
    ZOGS_PRIM = 0x00,
    ZOGS_RGBAQ = 0x01,
    ZOGS_ST = 0x02,
    ZOGS_UV = 0x03,
    ZOGS_XYZF2 = 0x04,
    ZOGS_XYZ2 = 0x05,
    ZOGS_TEX0_1 = 0x06,
    ZOGS_TEX0_2 = 0x07,
    ZOGS_CLAMP_1 = 0x08,
    ZOGS_CLAMP_2 = 0x09,
    ZOGS_FOG = 0x0A,
    ZOGS_XYZF3 = 0x0C,
    ZOGS_XYZ3 = 0x0D,
    ZOGS_TEX1_1 = 0x14,
    ZOGS_TEX1_2 = 0x15,
    ZOGS_TEX2_1 = 0x16,
    ZOGS_TEX2_2 = 0x17,
    ZOGS_XYOFFSET_1 = 0x18,
    ZOGS_XYOFFSET_2 = 0x19,
    ZOGS_PRMODECONT = 0x1A,
    ZOGS_PRMODE = 0x1B,
    ZOGS_TEXCLUT = 0x1C,
    ZOGS_SCANMSK = 0x22,
    ZOGS_MIPTBP1_1 = 0x34,
    ZOGS_MIPTBP1_2 = 0x35,
    ZOGS_MIPTBP2_1 = 0x36,
    ZOGS_MIPTBP2_2 = 0x37,
    ZOGS_TEXA = 0x3B,
    ZOGS_FOGCOL = 0x3D,
    ZOGS_TEXFLUSH = 0x3F,
    ZOGS_SCISSOR_1 = 0x40,
    ZOGS_SCISSOR_2 = 0x41,
    ZOGS_ALPHA_1 = 0x42,
    ZOGS_ALPHA_2 = 0x43,
    ZOGS_DIMX = 0x44,
    ZOGS_DTHE = 0x45,
    ZOGS_COLCLAMP = 0x46,
    ZOGS_TEST_1 = 0x47,
    ZOGS_TEST_2 = 0x48,
    ZOGS_PABE = 0x49,
    ZOGS_FBA_1 = 0x4A,
    ZOGS_FBA_2 = 0x4B,
    ZOGS_FRAME_1 = 0x4C,
    ZOGS_FRAME_2 = 0x4D,
    ZOGS_ZBUF_1 = 0x4E,
    ZOGS_ZBUF_2 = 0x4F,
    ZOGS_BITBLTBUF = 0x50,
    ZOGS_TRXPOS = 0x51,
    ZOGS_TRXREG = 0x52,
    ZOGS_TRXDIR = 0x53,
    ZOGS_HWREG = 0x54,
    ZOGS_SIGNAL = 0x60,
    ZOGS_FINISH = 0x61,
    ZOGS_LABEL = 0x62,
    ZOGS_NOP = 0x7F, // no register: an A+D pair that writes nothing
};

// GS register fields, each masked to its width so a value packs as the GS
// reads it. TEX0 serves both contexts; CLD says when the palette is loaded.
constexpr uint64_t ZoGsField(uint64_t value, uint32_t shift, uint32_t bits) {
    return (value & ((uint64_t(1) << bits) - 1)) << shift;
}
constexpr uint32_t ZOGS_TEX0_CLD_KEEP = 0;      // palette buffer left alone
constexpr uint32_t ZOGS_TEX0_CLD_LOAD = 1;      // palette loaded
constexpr uint32_t ZOGS_TEX0_CLD_LOAD_CBP0 = 2; // loaded, its base kept in CBP0
constexpr uint32_t ZOGS_TEX0_CLD_LOAD_CBP1 = 3; // loaded, its base kept in CBP1
constexpr uint32_t ZOGS_TEX0_CLD_TEST_CBP0 = 4; // loaded unless CBP0 holds its base
constexpr uint32_t ZOGS_TEX0_CLD_TEST_CBP1 = 5; // loaded unless CBP1 holds its base
constexpr uint64_t ZoGsTex0(uint32_t tbp, uint32_t tbw, uint32_t psm, uint32_t tw, uint32_t th,
                            uint32_t tcc, uint32_t tfx, uint32_t cbp = 0, uint32_t cpsm = 0,
                            uint32_t cld = ZOGS_TEX0_CLD_KEEP) {
    return ZoGsField(tbp, 0, 14) | ZoGsField(tbw, 14, 6) | ZoGsField(psm, 20, 6) |
           ZoGsField(tw, 26, 4) | ZoGsField(th, 30, 4) | ZoGsField(tcc, 34, 1) |
           ZoGsField(tfx, 35, 2) | ZoGsField(cbp, 37, 14) | ZoGsField(cpsm, 51, 4) |
           ZoGsField(cld, 61, 3);
}
// MIPTBP1 (levels 1-3) and MIPTBP2 (levels 4-6): one base and width per level.
constexpr uint64_t ZoGsMiptbp(const uint16_t tbp[3], const uint16_t tbw[3]) {
    return ZoGsField(tbp[0], 0, 14) | ZoGsField(tbw[0], 14, 6) | ZoGsField(tbp[1], 20, 14) |
           ZoGsField(tbw[1], 34, 6) | ZoGsField(tbp[2], 40, 14) | ZoGsField(tbw[2], 54, 6);
}
constexpr uint64_t ZoGsTexa(uint32_t ta0, uint32_t aem, uint32_t ta1) {
    return ZoGsField(ta0, 0, 8) | ZoGsField(aem, 15, 1) | ZoGsField(ta1, 32, 8);
}
constexpr uint64_t ZoGsTexclut(uint32_t cbw, uint32_t cou = 0, uint32_t cov = 0) {
    return ZoGsField(cbw, 0, 6) | ZoGsField(cou, 6, 6) | ZoGsField(cov, 12, 10);
}
// BITBLTBUF: source and destination base (in blocks), width (in 64 pixels), format.
constexpr uint64_t ZoGsBitbltbuf(uint32_t sbp, uint32_t sbw, uint32_t spsm, uint32_t dbp,
                                 uint32_t dbw, uint32_t dpsm) {
    return ZoGsField(sbp, 0, 14) | ZoGsField(sbw, 16, 6) | ZoGsField(spsm, 24, 6) |
           ZoGsField(dbp, 32, 14) | ZoGsField(dbw, 48, 6) | ZoGsField(dpsm, 56, 6);
}
// TRXREG: the transfer's width and height in pixels.
constexpr uint64_t ZoGsTrxreg(uint32_t width, uint32_t height) {
    return ZoGsField(width, 0, 12) | ZoGsField(height, 32, 12);
}

// One A+D quadword: the register's value, then its number; returns the next.
inline uint64_t *ZoGifAd(uint64_t *p, uint64_t reg, uint64_t value) {
    return ZoQwPut64(p, value, reg);
}
inline uint8_t *ZoGifAd(void *p, uint64_t reg, uint64_t value) {
    return ZoQwPut64(p, value, reg);
}

static_assert(ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2}) == 0x51);
