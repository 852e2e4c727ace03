#pragma once
// Register addresses, pixel storage formats, field layouts and the named
// values of the graphics synthesiser's fields. Registers are kept as raw
// 64-bit words; fields are read through the BitFields of gsf.
#include <cstdint>

#include "platform/core/bits.h"

namespace hw {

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

// Named values of the fields. They are word-sized: the rasteriser keeps them
// in its per-primitive context and tests them per pixel.

// Primitive types (PRIM TYPE).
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
inline bool GsIsTriangle(GsPrimType t) {
    return t == GsPrimType::kTriangle || t == GsPrimType::kTriStrip || t == GsPrimType::kTriFan;
}

// TEST ATST: when a pixel's alpha passes against AREF.
enum class AlphaTest : uint32_t {
    kNever = 0,
    kAlways = 1,
    kLess = 2,
    kLEqual = 3,
    kEqual = 4,
    kGEqual = 5,
    kGreater = 6,
    kNotEqual = 7
};

// TEST AFAIL: what a pixel failing the alpha test still writes.
enum class AlphaFail : uint32_t {
    kKeep = 0,    // nothing
    kFbOnly = 1,  // the frame, not the depth
    kZbOnly = 2,  // the depth, not the frame
    kRgbOnly = 3, // the frame's colour, not its alpha nor the depth
};

// TEST ZTST: when a pixel's depth passes against the stored one.
enum class DepthTest : uint32_t { kNever = 0, kAlways = 1, kGEqual = 2, kGreater = 3 };

// TEX0 TFX: how the texel and the vertex colour combine.
enum class TexFunction : uint32_t { kModulate = 0, kDecal = 1, kHighlight = 2, kHighlight2 = 3 };

// CLAMP WMS / WMT.
enum class TexWrap : uint32_t { kRepeat = 0, kClamp = 1, kRegionClamp = 2, kRegionRepeat = 3 };

// TEX1 MMAG and MMIN. The minification values 6 and 7 are reserved.
enum class TexMag : uint32_t { kNearest = 0, kLinear = 1 };
enum class TexMin : uint32_t {
    kNearest = 0,
    kLinear = 1,
    kNearestMipNearest = 2,
    kNearestMipLinear = 3,
    kLinearMipNearest = 4,
    kLinearMipLinear = 5,
};

// TEX0 CLD: when a TEX0 write loads the colour table (and which CBP it keeps).
enum class ClutLoad : uint32_t {
    kKeep = 0,
    kLoad = 1,
    kLoadKeepCbp0 = 2,
    kLoadKeepCbp1 = 3,
    kLoadIfNotCbp0 = 4,
    kLoadIfNotCbp1 = 5,
};

// TEX0 CSM: how the colour table lies in memory.
enum class ClutStorage : uint32_t { kCsm1 = 0, kCsm2 = 1 };

// ALPHA A, B and D: the colours of (A - B) * C + D; 3 stands for zero too.
enum class BlendColour : uint32_t { kSource = 0, kDest = 1, kZero = 2 };
// ALPHA C; 3 stands for FIX too.
enum class BlendAlpha : uint32_t { kSource = 0, kDest = 1, kFix = 2 };

// SCANMSK MSK: raster lines left undrawn.
enum class ScanMask : uint32_t { kNone = 0, kReserved = 1, kEven = 2, kOdd = 3 };

// TRXDIR XDIR.
enum class TransferDir : uint32_t { kHostToLocal = 0, kLocalToHost = 1, kLocal = 2, kNone = 3 };

// PMODE MMOD and SLBG: the alpha circuit 1 blends with, and what it blends over.
enum class DisplayAlpha : uint32_t { kCircuit1 = 0, kFixed = 1 };
enum class DisplayBackground : uint32_t { kCircuit2 = 0, kBgcolor = 1 };

// Register fields.
namespace gsf {
// PRIM / PRMODE
constexpr BitField kPrimType{0, 3}, kPrimIip{3, 1}, kPrimTme{4, 1}, kPrimFge{5, 1}, kPrimAbe{6, 1},
    kPrimAa1{7, 1}, kPrimFst{8, 1}, kPrimCtxt{9, 1}, kPrimFix{10, 1};
constexpr uint64_t kPrimAttributes = 0x7F8; // IIP..FIX, what PRMODE can stand in for
// PRMODECONT: 1, PRIM's attributes are in force; 0, PRMODE's.
constexpr BitField kPrmodecontAc{0, 1};
// RGBAQ (Q is the upper word's float)
constexpr BitField kRgbaqR{0, 8}, kRgbaqG{8, 8}, kRgbaqB{16, 8}, kRgbaqA{24, 8}, kRgbaqQ{32, 32};
// ST
constexpr BitField kStS{0, 32}, kStT{32, 32};
// UV
constexpr BitField kUvU{0, 14}, kUvV{16, 14};
// XYZF2 / XYZF3, XYZ2 / XYZ3
constexpr BitField kXyzX{0, 16}, kXyzY{16, 16}, kXyzfZ{32, 24}, kXyzfF{56, 8}, kXyzZ{32, 32};
// FOG
constexpr BitField kFogF{56, 8};
// XYOFFSET
constexpr BitField kXyoffsetOfx{0, 16}, kXyoffsetOfy{32, 16};
// TEX0
constexpr BitField kTex0Tbp0{0, 14}, kTex0Tbw{14, 6}, kTex0Psm{20, 6}, kTex0Tw{26, 4},
    kTex0Th{30, 4}, kTex0Tcc{34, 1}, kTex0Tfx{35, 2}, kTex0Cbp{37, 14}, kTex0Cpsm{51, 4},
    kTex0Csm{55, 1}, kTex0Csa{56, 5}, kTex0Cld{61, 3};
// TEX2 rewrites these fields of TEX0.
constexpr uint64_t kTex2Fields = kTex0Psm.Mask() | kTex0Cbp.Mask() | kTex0Cpsm.Mask() |
                                 kTex0Csm.Mask() | kTex0Csa.Mask() | kTex0Cld.Mask();
// TEX1 (K is signed 7.4)
constexpr BitField kTex1Lcm{0, 1}, kTex1Mxl{2, 3}, kTex1Mmag{5, 1}, kTex1Mmin{6, 3},
    kTex1Mtba{9, 1}, kTex1L{19, 2}, kTex1K{32, 12};
// MIPTBP1 (levels 1-3) and MIPTBP2 (levels 4-6): base and width of each level.
constexpr BitField kMiptbpTbp[3] = {{0, 14}, {20, 14}, {40, 14}};
constexpr BitField kMiptbpTbw[3] = {{14, 6}, {34, 6}, {54, 6}};
// CLAMP
constexpr BitField kClampWms{0, 2}, kClampWmt{2, 2}, kClampMinu{4, 10}, kClampMaxu{14, 10},
    kClampMinv{24, 10}, kClampMaxv{34, 10};
// TEST
constexpr BitField kTestAte{0, 1}, kTestAtst{1, 3}, kTestAref{4, 8}, kTestAfail{12, 2},
    kTestDate{14, 1}, kTestDatm{15, 1}, kTestZte{16, 1}, kTestZtst{17, 2};
// ALPHA
constexpr BitField kAlphaA{0, 2}, kAlphaB{2, 2}, kAlphaC{4, 2}, kAlphaD{6, 2}, kAlphaFix{32, 8};
// FRAME / ZBUF (depth formats are 0x30 up; ZBUF keeps the low four bits)
constexpr BitField kFrameFbp{0, 9}, kFrameFbw{16, 6}, kFramePsm{24, 6}, kFrameFbmsk{32, 32};
constexpr BitField kZbufZbp{0, 9}, kZbufPsm{24, 4}, kZbufZmsk{32, 1};
constexpr uint32_t kZbufPsmBase = 0x30;
// SCISSOR
constexpr BitField kScissorX0{0, 11}, kScissorX1{16, 11}, kScissorY0{32, 11}, kScissorY1{48, 11};
// TEXA
constexpr BitField kTexaTa0{0, 8}, kTexaAem{15, 1}, kTexaTa1{32, 8};
// TEXCLUT
constexpr BitField kTexclutCbw{0, 6}, kTexclutCou{6, 6}, kTexclutCov{12, 10};
// FOGCOL
constexpr BitField kFogcolR{0, 8}, kFogcolG{8, 8}, kFogcolB{16, 8};
// PABE, FBA, DTHE, COLCLAMP: one bit each
constexpr BitField kPabe{0, 1}, kFbaFba{0, 1}, kDtheDthe{0, 1}, kColclampClamp{0, 1};
// DIMX: the dither value of pixel (x, y) of the 4 x 4 pattern, signed 3 bits.
constexpr BitField DimxEntry(int x, int y) {
    return BitField{static_cast<uint8_t>(y * 16 + x * 4), 3};
}
// SCANMSK
constexpr BitField kScanmskMsk{0, 2};
// SIGNAL / LABEL
constexpr BitField kSignalId{0, 32}, kSignalIdmsk{32, 32};
// BITBLTBUF / TRXPOS / TRXREG / TRXDIR
constexpr BitField kBitbltSbp{0, 14}, kBitbltSbw{16, 6}, kBitbltSpsm{24, 6}, kBitbltDbp{32, 14},
    kBitbltDbw{48, 6}, kBitbltDpsm{56, 6};
constexpr BitField kTrxposSsax{0, 11}, kTrxposSsay{16, 11}, kTrxposDsax{32, 11},
    kTrxposDsay{48, 11}, kTrxposDir{59, 2};
constexpr BitField kTrxregRrw{0, 12}, kTrxregRrh{32, 12};
constexpr BitField kTrxdirXdir{0, 2};
// PMODE
constexpr BitField kPmodeEn1{0, 1}, kPmodeEn2{1, 1}, kPmodeMmod{5, 1}, kPmodeAmod{6, 1},
    kPmodeSlbg{7, 1}, kPmodeAlp{8, 8};
// SMODE2
constexpr BitField kSmode2Int{0, 1}, kSmode2Ffmd{1, 1};
// DISPFB1 / DISPFB2
constexpr BitField kDispfbFbp{0, 9}, kDispfbFbw{9, 6}, kDispfbPsm{15, 5}, kDispfbDbx{32, 11},
    kDispfbDby{43, 11};
// DISPLAY1 / DISPLAY2
constexpr BitField kDisplayDx{0, 12}, kDisplayDy{12, 11}, kDisplayMagh{23, 4}, kDisplayMagv{27, 2},
    kDisplayDw{32, 12}, kDisplayDh{44, 11};
// BGCOLOR
constexpr BitField kBgcolorRgb{0, 24};
} // namespace gsf

} // namespace hw
