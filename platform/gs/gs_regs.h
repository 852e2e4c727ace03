#pragma once
// Register addresses, pixel storage formats and field layouts of the graphics
// synthesiser. Registers are kept as raw 64-bit words; fields are read
// through Bits(value, start, width).
#include <cstdint>

namespace hw {

constexpr uint64_t Bits(uint64_t v, unsigned start, unsigned width) {
    return (v >> start) & ((width >= 64) ? ~0ull : ((1ull << width) - 1));
}

// General registers (the address written with A+D, or a GIF tag's register).
namespace gsreg {
constexpr uint32_t kPrim = 0x00, kRgbaq = 0x01, kSt = 0x02, kUv = 0x03, kXyzf2 = 0x04, kXyz2 = 0x05,
                   kTex0_1 = 0x06, kTex0_2 = 0x07, kClamp_1 = 0x08, kClamp_2 = 0x09, kFog = 0x0A,
                   kXyzf3 = 0x0C, kXyz3 = 0x0D, kTex1_1 = 0x14, kTex1_2 = 0x15, kTex2_1 = 0x16,
                   kTex2_2 = 0x17, kXyoffset_1 = 0x18, kXyoffset_2 = 0x19, kPrmodecont = 0x1A,
                   kPrmode = 0x1B, kTexclut = 0x1C, kScanmsk = 0x22, kMiptbp1_1 = 0x34,
                   kMiptbp1_2 = 0x35, kMiptbp2_1 = 0x36, kMiptbp2_2 = 0x37, kTexa = 0x3B,
                   kFogcol = 0x3D, kTexflush = 0x3F, kScissor_1 = 0x40, kScissor_2 = 0x41,
                   kAlpha_1 = 0x42, kAlpha_2 = 0x43, kDimx = 0x44, kDthe = 0x45, kColclamp = 0x46,
                   kTest_1 = 0x47, kTest_2 = 0x48, kPabe = 0x49, kFba_1 = 0x4A, kFba_2 = 0x4B,
                   kFrame_1 = 0x4C, kFrame_2 = 0x4D, kZbuf_1 = 0x4E, kZbuf_2 = 0x4F,
                   kBitbltbuf = 0x50, kTrxpos = 0x51, kTrxreg = 0x52, kTrxdir = 0x53, kHwreg = 0x54,
                   kSignal = 0x60, kFinish = 0x61, kLabel = 0x62;
constexpr uint32_t kCount = 0x63;
constexpr uint32_t kNop = 0x7F; // an A+D write here does nothing
} // namespace gsreg

// Privileged registers: offsets from kGsPrivBase.
constexpr uint32_t kGsPrivBase = 0x12000000;
constexpr uint32_t kGsPrivSize = 0x2000;
namespace gspriv {
constexpr uint32_t kPmode = 0x0000, kSmode1 = 0x0010, kSmode2 = 0x0020, kSrfsh = 0x0030,
                   kSynch1 = 0x0040, kSynch2 = 0x0050, kSyncv = 0x0060, kDispfb1 = 0x0070,
                   kDisplay1 = 0x0080, kDispfb2 = 0x0090, kDisplay2 = 0x00A0, kExtbuf = 0x00B0,
                   kExtdata = 0x00C0, kExtwrite = 0x00D0, kBgcolor = 0x00E0, kCsr = 0x1000,
                   kImr = 0x1010, kBusdir = 0x1040, kSiglblid = 0x1080;
} // namespace gspriv

// CSR bits. The interrupt bits 0-4 are cleared by writing 1; IMR masks the
// same events at bits 8-12 (a set bit masks).
namespace gscsr {
constexpr uint64_t kSignal = 1u << 0, kFinish = 1u << 1, kHsint = 1u << 2, kVsint = 1u << 3,
                   kEdwint = 1u << 4, kFlush = 1u << 8, kReset = 1u << 9, kNfield = 1u << 12,
                   kField = 1u << 13;
constexpr uint64_t kFifoEmpty = 1u << 14;
constexpr uint64_t kRevision = 0x1B; // revision and id fields (bits 16-31)
constexpr uint64_t kImrReset = 0x7F00;
} // namespace gscsr

// Pixel storage formats.
namespace psm {
constexpr uint32_t kCt32 = 0x00, kCt24 = 0x01, kCt16 = 0x02, kCt16s = 0x0A, kT8 = 0x13, kT4 = 0x14,
                   kT8h = 0x1B, kT4hl = 0x24, kT4hh = 0x2C, kZ32 = 0x30, kZ24 = 0x31, kZ16 = 0x32,
                   kZ16s = 0x3A;
} // namespace psm

// Primitive types (PRIM bits 0-2).
enum class GsPrimType : uint8_t {
    kPoint = 0,
    kLine = 1,
    kLineStrip = 2,
    kTriangle = 3,
    kTriStrip = 4,
    kTriFan = 5,
    kSprite = 6,
    kInvalid = 7
};

// Field accessors of the registers the rasteriser reads.
namespace gsf {
// PRIM / PRMODE
constexpr uint32_t PrimType(uint64_t v) {
    return Bits(v, 0, 3);
}
constexpr bool Iip(uint64_t v) {
    return Bits(v, 3, 1);
}
constexpr bool Tme(uint64_t v) {
    return Bits(v, 4, 1);
}
constexpr bool Fge(uint64_t v) {
    return Bits(v, 5, 1);
}
constexpr bool Abe(uint64_t v) {
    return Bits(v, 6, 1);
}
constexpr bool Aa1(uint64_t v) {
    return Bits(v, 7, 1);
}
constexpr bool Fst(uint64_t v) {
    return Bits(v, 8, 1);
}
constexpr uint32_t Ctxt(uint64_t v) {
    return Bits(v, 9, 1);
}
constexpr bool Fix(uint64_t v) {
    return Bits(v, 10, 1);
}
// TEX0
constexpr uint32_t Tbp0(uint64_t v) {
    return Bits(v, 0, 14);
}
constexpr uint32_t Tbw(uint64_t v) {
    return Bits(v, 14, 6);
}
constexpr uint32_t TexPsm(uint64_t v) {
    return Bits(v, 20, 6);
}
constexpr uint32_t Tw(uint64_t v) {
    return Bits(v, 26, 4);
}
constexpr uint32_t Th(uint64_t v) {
    return Bits(v, 30, 4);
}
constexpr bool Tcc(uint64_t v) {
    return Bits(v, 34, 1);
}
constexpr uint32_t Tfx(uint64_t v) {
    return Bits(v, 35, 2);
}
constexpr uint32_t Cbp(uint64_t v) {
    return Bits(v, 37, 14);
}
constexpr uint32_t Cpsm(uint64_t v) {
    return Bits(v, 51, 4);
}
constexpr uint32_t Csm(uint64_t v) {
    return Bits(v, 55, 1);
}
constexpr uint32_t Csa(uint64_t v) {
    return Bits(v, 56, 5);
}
constexpr uint32_t Cld(uint64_t v) {
    return Bits(v, 61, 3);
}
// TEX1
constexpr bool Lcm(uint64_t v) {
    return Bits(v, 0, 1);
}
constexpr uint32_t Mxl(uint64_t v) {
    return Bits(v, 2, 3);
}
constexpr bool Mmag(uint64_t v) {
    return Bits(v, 5, 1);
}
constexpr uint32_t Mmin(uint64_t v) {
    return Bits(v, 6, 3);
}
constexpr bool Mtba(uint64_t v) {
    return Bits(v, 9, 1);
}
constexpr uint32_t LodL(uint64_t v) {
    return Bits(v, 19, 2);
}
constexpr int32_t LodK(uint64_t v) { // signed 7.4
    return static_cast<int32_t>(static_cast<int16_t>(Bits(v, 32, 12) << 4)) >> 4;
}
// CLAMP
constexpr uint32_t Wms(uint64_t v) {
    return Bits(v, 0, 2);
}
constexpr uint32_t Wmt(uint64_t v) {
    return Bits(v, 2, 2);
}
constexpr uint32_t MinU(uint64_t v) {
    return Bits(v, 4, 10);
}
constexpr uint32_t MaxU(uint64_t v) {
    return Bits(v, 14, 10);
}
constexpr uint32_t MinV(uint64_t v) {
    return Bits(v, 24, 10);
}
constexpr uint32_t MaxV(uint64_t v) {
    return Bits(v, 34, 10);
}
// TEST
constexpr bool Ate(uint64_t v) {
    return Bits(v, 0, 1);
}
constexpr uint32_t Atst(uint64_t v) {
    return Bits(v, 1, 3);
}
constexpr uint32_t Aref(uint64_t v) {
    return Bits(v, 4, 8);
}
constexpr uint32_t Afail(uint64_t v) {
    return Bits(v, 12, 2);
}
constexpr bool Date(uint64_t v) {
    return Bits(v, 14, 1);
}
constexpr bool Datm(uint64_t v) {
    return Bits(v, 15, 1);
}
constexpr bool Zte(uint64_t v) {
    return Bits(v, 16, 1);
}
constexpr uint32_t Ztst(uint64_t v) {
    return Bits(v, 17, 2);
}
// ALPHA
constexpr uint32_t AlphaA(uint64_t v) {
    return Bits(v, 0, 2);
}
constexpr uint32_t AlphaB(uint64_t v) {
    return Bits(v, 2, 2);
}
constexpr uint32_t AlphaC(uint64_t v) {
    return Bits(v, 4, 2);
}
constexpr uint32_t AlphaD(uint64_t v) {
    return Bits(v, 6, 2);
}
constexpr uint32_t AlphaFix(uint64_t v) {
    return Bits(v, 32, 8);
}
// FRAME / ZBUF
constexpr uint32_t Fbp(uint64_t v) {
    return Bits(v, 0, 9);
}
constexpr uint32_t Fbw(uint64_t v) {
    return Bits(v, 16, 6);
}
constexpr uint32_t FramePsm(uint64_t v) {
    return Bits(v, 24, 6);
}
constexpr uint32_t Fbmsk(uint64_t v) {
    return Bits(v, 32, 32);
}
constexpr uint32_t Zbp(uint64_t v) {
    return Bits(v, 0, 9);
}
constexpr uint32_t ZbufPsm(uint64_t v) {
    return Bits(v, 24, 4) | 0x30;
}
constexpr bool Zmsk(uint64_t v) {
    return Bits(v, 32, 1);
}
// SCISSOR
constexpr uint32_t Scax0(uint64_t v) {
    return Bits(v, 0, 11);
}
constexpr uint32_t Scax1(uint64_t v) {
    return Bits(v, 16, 11);
}
constexpr uint32_t Scay0(uint64_t v) {
    return Bits(v, 32, 11);
}
constexpr uint32_t Scay1(uint64_t v) {
    return Bits(v, 48, 11);
}
// TEXA
constexpr uint32_t Ta0(uint64_t v) {
    return Bits(v, 0, 8);
}
constexpr bool Aem(uint64_t v) {
    return Bits(v, 15, 1);
}
constexpr uint32_t Ta1(uint64_t v) {
    return Bits(v, 32, 8);
}
// TEXCLUT
constexpr uint32_t Cbw(uint64_t v) {
    return Bits(v, 0, 6);
}
constexpr uint32_t Cou(uint64_t v) {
    return Bits(v, 6, 6);
}
constexpr uint32_t Cov(uint64_t v) {
    return Bits(v, 12, 10);
}
// BITBLTBUF / TRXPOS / TRXREG
constexpr uint32_t Sbp(uint64_t v) {
    return Bits(v, 0, 14);
}
constexpr uint32_t Sbw(uint64_t v) {
    return Bits(v, 16, 6);
}
constexpr uint32_t Spsm(uint64_t v) {
    return Bits(v, 24, 6);
}
constexpr uint32_t Dbp(uint64_t v) {
    return Bits(v, 32, 14);
}
constexpr uint32_t Dbw(uint64_t v) {
    return Bits(v, 48, 6);
}
constexpr uint32_t Dpsm(uint64_t v) {
    return Bits(v, 56, 6);
}
constexpr uint32_t Ssax(uint64_t v) {
    return Bits(v, 0, 11);
}
constexpr uint32_t Ssay(uint64_t v) {
    return Bits(v, 16, 11);
}
constexpr uint32_t Dsax(uint64_t v) {
    return Bits(v, 32, 11);
}
constexpr uint32_t Dsay(uint64_t v) {
    return Bits(v, 48, 11);
}
constexpr uint32_t Dir(uint64_t v) {
    return Bits(v, 59, 2);
}
constexpr uint32_t Rrw(uint64_t v) {
    return Bits(v, 0, 12);
}
constexpr uint32_t Rrh(uint64_t v) {
    return Bits(v, 32, 12);
}
// PMODE
constexpr bool En1(uint64_t v) {
    return Bits(v, 0, 1);
}
constexpr bool En2(uint64_t v) {
    return Bits(v, 1, 1);
}
constexpr bool Mmod(uint64_t v) {
    return Bits(v, 5, 1);
}
constexpr bool Amod(uint64_t v) {
    return Bits(v, 6, 1);
}
constexpr bool Slbg(uint64_t v) {
    return Bits(v, 7, 1);
}
constexpr uint32_t Alp(uint64_t v) {
    return Bits(v, 8, 8);
}
// SMODE2
constexpr bool Int(uint64_t v) {
    return Bits(v, 0, 1);
}
constexpr bool Ffmd(uint64_t v) {
    return Bits(v, 1, 1);
}
// DISPFB
constexpr uint32_t DispFbp(uint64_t v) {
    return Bits(v, 0, 9);
}
constexpr uint32_t DispFbw(uint64_t v) {
    return Bits(v, 9, 6);
}
constexpr uint32_t DispPsm(uint64_t v) {
    return Bits(v, 15, 5);
}
constexpr uint32_t Dbx(uint64_t v) {
    return Bits(v, 32, 11);
}
constexpr uint32_t Dby(uint64_t v) {
    return Bits(v, 43, 11);
}
// DISPLAY
constexpr uint32_t Dx(uint64_t v) {
    return Bits(v, 0, 12);
}
constexpr uint32_t Dy(uint64_t v) {
    return Bits(v, 12, 11);
}
constexpr uint32_t Magh(uint64_t v) {
    return Bits(v, 23, 4);
}
constexpr uint32_t Magv(uint64_t v) {
    return Bits(v, 27, 2);
}
constexpr uint32_t Dw(uint64_t v) {
    return Bits(v, 32, 12);
}
constexpr uint32_t Dh(uint64_t v) {
    return Bits(v, 44, 11);
}
} // namespace gsf

} // namespace hw
