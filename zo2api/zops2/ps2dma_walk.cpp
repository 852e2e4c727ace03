// The chain walker: prints a DMA chain's tags, VIF codes, GIF tags and GS
// register writes, and sums chains.
#include <cstdio>
#include <cstring>

#include "ps2dma.h"
#include "zoerror.h"

namespace {

// Chain links and tag addresses are 32-bit numbers, so the walkers do their arithmetic on uint32_t
// and turn an address into a pointer just before reading through it.
template <typename T> inline const T *At(uint32_t a) {
    return ZoPtr<const T>(a);
}

// Indexed by the three-bit tag id, so the order must follow the ZODMA_ id values. Names are padded
// to four characters to keep the printed columns aligned.
const char *const kIdName[8] = {"REFE", "CNT ", "NEXT", "REF ", "REFS", "CALL", "RET ", "END "};
// Indexed by a tag's mark byte. DmaWalk folds marks of 25 and above to entry 0, so a new name
// needs both this size and that bound raised.
const char *const kMarkName[25] = {"unknown",
                                   "MTL",
                                   "TXTRSET",
                                   "TXTRLOAD",
                                   "GEOMCALL",
                                   "GOBJDATA",
                                   "SKINDATA",
                                   "SKINHDR",
                                   "SKINMTX",
                                   "BEGINSCENE FB",
                                   "BEGINSCENE FBT",
                                   "BEGINSCENE ZB",
                                   "BEGINSCENE ZBS",
                                   "STREAMFLUSHLNK",
                                   "TEXTPRINT",
                                   "CLEARSCREEN",
                                   "GRADCLEARSCREEN",
                                   "CLIPTRI3D",
                                   "CLIPQUAD3D",
                                   "CLIPTRISTRIP3D",
                                   "MTXLOAD",
                                   "LIGHTLOAD",
                                   "FXMTXLOAD",
                                   "SPECLOAD",
                                   "FREE"};

// Marks whose tags are not handed to DmaWalk's callback. The tag line is still printed, with
// "<suppressed>" behind it, and a suppressed CALL passes the state on to the tags it calls.
bool Suppressed(int kind) {
    return kind == ZODMA_TXTRLOAD || kind == ZODMA_GEOMCALL || kind == ZODMA_GOBJDATA ||
           kind == ZODMA_SKINDATA || kind == ZODMA_SKINHDR || kind == ZODMA_SKINMTX ||
           kind == ZODMA_TEXTPRINT;
}

struct GsRegName {
    int reg;
    const char *name;
};
const GsRegName kGsRegs[] = {
    {ZOGS_PRIM, "PRIM"},
    {ZOGS_RGBAQ, "RGBAQ"},
    {ZOGS_ST, "ST"},
    {ZOGS_UV, "UV"},
    {ZOGS_XYZF2, "XYZF2"},
    {ZOGS_XYZ2, "XYZ2"},
    {ZOGS_TEX0_1, "TEX0_1"},
    {ZOGS_TEX0_2, "TEX0_2"},
    {ZOGS_CLAMP_1, "CLAMP_1"},
    {ZOGS_CLAMP_2, "CLAMP_2"},
    {ZOGS_FOG, "FOG"},
    {ZOGS_XYZF3, "XYZF3"},
    {ZOGS_XYZ3, "XYZ3"},
    {ZOGS_TEX1_1, "TEX1_1"},
    {ZOGS_TEX1_2, "TEX1_2"},
    {ZOGS_TEX2_1, "TEX2_1"},
    {ZOGS_TEX2_2, "TEX2_2"},
    {ZOGS_XYOFFSET_1, "XYOFFSET_1"},
    {ZOGS_XYOFFSET_2, "XYOFFSET_2"},
    {ZOGS_PRMODECONT, "PRMODECONT"},
    {ZOGS_PRMODE, "PRMODE"},
    {ZOGS_TEXCLUT, "TEXCLUT"},
    {ZOGS_SCANMSK, "SCANMSK"},
    {ZOGS_MIPTBP1_1, "MIPTBP1_1"},
    {ZOGS_MIPTBP1_2, "MIPTBP1_2"},
    {ZOGS_MIPTBP2_1, "MIPTBP2_1"},
    {ZOGS_MIPTBP2_2, "MIPTBP2_2"},
    {ZOGS_TEXA, "TEXA"},
    {ZOGS_FOGCOL, "FOGCOL"},
    {ZOGS_TEXFLUSH, "TEXFLUSH"},
    {ZOGS_SCISSOR_1, "SCISSOR_1"},
    {ZOGS_SCISSOR_2, "SCISSOR_2"},
    {ZOGS_ALPHA_1, "ALPHA_1"},
    {ZOGS_ALPHA_2, "ALPHA_2"},
    {ZOGS_DIMX, "DIMX"},
    {ZOGS_DTHE, "DTHE"},
    {ZOGS_COLCLAMP, "COLCLAMP"},
    {ZOGS_TEST_1, "TEST_1"},
    {ZOGS_TEST_2, "TEST_2"},
    {ZOGS_PABE, "PABE"},
    {ZOGS_FBA_1, "FBA_1"},
    {ZOGS_FBA_2, "FBA_2"},
    {ZOGS_FRAME_1, "FRAME_1"},
    {ZOGS_FRAME_2, "FRAME_2"},
    {ZOGS_ZBUF_1, "ZBUF_1"},
    {ZOGS_ZBUF_2, "ZBUF_2"},
    {ZOGS_BITBLTBUF, "BITBLTBUF"},
    {ZOGS_TRXPOS, "TRXPOS"},
    {ZOGS_TRXREG, "TRXREG"},
    {ZOGS_TRXDIR, "TRXDIR"},
    {ZOGS_HWREG, "HWREG"},
    {ZOGS_SIGNAL, "SIGNAL"},
    {ZOGS_FINISH, "FINISH"},
    {ZOGS_LABEL, "LABEL"},
    {ZOGS_NOP, "NOP"},
};

// A linear search, so the table's order is free. A number without an entry gives a printable text,
// never null, and callers can pass the result straight to %s.
const char *GsName(int reg) {
    for (const GsRegName &r : kGsRegs)
        if (r.reg == reg)
            return r.name;
    return "**UNKNOWN**";
}

struct UnpackFormat {
    const char *name;
    int bytes; // per element; 0: no such format
};
// Indexed by the low four bits of the UNPACK command: bits 2-3 give the component count less one,
// bits 0-1 the component size. Index 9 is V3-16, three 16-bit components or 6 bytes. V4-5 packs
// its four components into one 16-bit value, hence 2 bytes.
const UnpackFormat kUnpack[16] = {{"S-32", 4},   {"S-16", 2},  {"S-8", 1},  {nullptr, 0},
                                  {"V2-32", 8},  {"V2-16", 4}, {"V2-8", 2}, {nullptr, 0},
                                  {"V3-32", 12}, {"V3-16", 6}, {"V3-8", 3}, {nullptr, 0},
                                  {"V4-32", 16}, {"V4-16", 8}, {"V4-8", 4}, {"V4-5", 2}};

// The caller must give out room for the indent, the extra blanks and the closing zero. DmaWalkGif
// offers 96 bytes and adds 4 blanks.
void Indent(char *out, const char *indent, int more) {
    const size_t n = std::strlen(indent);
    std::memcpy(out, indent, n);
    std::memset(out + n, ' ', size_t(more));
    out[n + size_t(more)] = 0;
}

} // namespace

void DmaWalkGsReg(const char *indent, int reg, const uint32_t *q, int packed) {
    if (ZoDmaWalkLevel < 1)
        return;
    // The packed form shows a whole quadword, the other form a single 64-bit register value. Words
    // are printed highest first, so that a line reads as one long number.
    if (packed)
        ZO_DEBUGMSG("%s[p]GS %-10s %08x %08x %08x %08x", indent, GsName(reg), q[3], q[2], q[1],
                    q[0]);
    else
        ZO_DEBUGMSG("%s[r]GS %-10s %08x %08x", indent, GsName(reg), q[1], q[0]);
}

// Takes one GIF tag per round of the outer loop and then the data that tag announces. The count
// qwc covers tags and data together, and it bounds the walk even when a tag claims more data than
// is left.
void DmaWalkGif(const void *data, const char *indent, int qwc) {
    char in[96];
    Indent(in, indent, 4);
    const uint32_t *q = static_cast<const uint32_t *>(data);
    while (qwc > 0) {
        const uint64_t tag = q[0] | (uint64_t(q[1]) << 32);
        const uint64_t regs = q[2] | (uint64_t(q[3]) << 32);
        const int nloop = int(ZoGifTagNloop(tag)), flg = int(ZoGifTagFlg(tag));
        int nreg = int(ZoGifTagNreg(tag));
        // The four-bit NREG field cannot hold 16, so the GIF encodes sixteen registers as 0.
        if (nreg == 0)
            nreg = 16;
        q += 4;
        qwc--;
        if (flg == ZOGIF_PACKED) {
            char prim[24] = "";
            // Bit 46 tells whether the 11-bit PRIM field at bits 47-57 is in use, so the field is
            // printed only when that bit is set.
            if ((tag >> 46) & 1)
                std::snprintf(prim, sizeof prim, ",PRIM %08x", unsigned((tag >> 47) & 0x7FF));
            if (ZoDmaWalkLevel >= 1)
                ZO_DEBUGMSG("%sGiftag(PACKED,QWC=%d%s%s)", in, nloop * nreg, prim,
                            ((tag >> 15) & 1) ? ",EOP" : "");
            for (int l = 0; l < nloop && qwc > 0; l++)
                for (int r = 0; r < nreg && qwc > 0; r++, q += 4, qwc--) {
                    // Register descriptors are nibbles, the lowest one first. With A+D the
                    // quadword names its own register in the low byte of its third word and
                    // carries the value in the first two, so it is printed in the 64-bit form.
                    const int desc = int((regs >> (4 * r)) & 15);
                    if (desc == ZOGIF_AD)
                        DmaWalkGsReg(in, int(q[2] & 0xFF), q, 0);
                    else
                        DmaWalkGsReg(in, desc, q, 1);
                }
        } else if (flg == ZOGIF_REGLIST) {
            if (ZoDmaWalkLevel >= 1)
                ZO_DEBUGMSG("%sGiftag(REGLIST,QWC=%d)", in, nloop * nreg);
            for (int i = 0; i < nloop * nreg && qwc > 0; i++, q += 4, qwc--)
                DmaWalkGsReg(in, int((regs >> (4 * (i % nreg))) & 15), q, 0);
        } else {
            if (ZoDmaWalkLevel >= 1)
                ZO_DEBUGMSG("%sGiftag(IMAGE,QWC=%d)", in, nloop);
            // For image data NLOOP alone counts the quadwords, and they are skipped unprinted. An
            // NLOOP beyond the remaining data takes qwc below zero, which also ends the loop.
            q += 4 * nloop;
            qwc -= nloop;
        }
    }
}

// Decodes a single VIF code and returns the address of the next one, or null for a code it does
// not know. The length is worked out at any walk level, since the level governs just the printing.
// DmaWalkVifCheck can therefore measure a block with printing off.
const void *DmaWalkVif(const void *code, const char *indent) {
    const uint32_t a = ZoAddr(code);
    const uint32_t w = *At<uint32_t>(a);
    const uint32_t cmd = ZoVifCmdOf(w), num = ZoVifNumOf(w), imm = ZoVifImmOf(w);
    const uint32_t *d = At<uint32_t>(a + 4);
    const bool say = ZoDmaWalkLevel >= 1;
    uint32_t after = a + 4;
    switch (cmd) {
    case ZOVIF_NOP:
    case ZOVIF_OFFSET:
    case ZOVIF_BASE:
    case ZOVIF_ITOP:
    case ZOVIF_STMOD:
    case ZOVIF_MSKPATH3:
    case ZOVIF_MARK:
    case ZOVIF_FLUSHE:
    case ZOVIF_FLUSH:
    case ZOVIF_FLUSHA:
    case ZOVIF_MSCNT: {
        // Indexed by the command itself, up to MSCNT at 0x17. The empty entries belong to commands
        // that have no case label here, so they are not printed.
        static const char *const names[0x18] = {
            "NOP",    "",      "OFFSET", "BASE",   "ITOP", "STMOD", "MSKPATH3", "MARK",
            "",       "",      "",       "",       "",     "",      "",         "",
            "FLUSHE", "FLUSH", "",       "FLUSHA", "",     "",      "",         "MSCNT"};
        if (say)
            ZO_DEBUGMSG("%s%08x VT %s", indent, a, names[cmd]);
        break;
    }
    case ZOVIF_STCYCL:
        // The write cycle length (bits 8-15) is printed before the cycle length (bits 0-7).
        if (say)
            ZO_DEBUGMSG("%s%08x VT STCYCL(%d,%d)", indent, a, int((w >> 8) & 0xFF), int(w & 0xFF));
        break;
    case ZOVIF_MSCAL:
    case ZOVIF_MSCALF:
        if (say)
            ZO_DEBUGMSG("%s%08x VT %s(%08x)", indent, a, cmd == ZOVIF_MSCAL ? "MSCAL" : "MSCALF",
                        imm);
        break;
    case ZOVIF_STMASK:
        if (say)
            ZO_DEBUGMSG("%s%08x VT STMASK %08x", indent, a, d[0]);
        after += 4;
        break;
    case ZOVIF_STROW:
        if (say)
            ZO_DEBUGMSG("%s%08x VT STROW %08x %08x %08x %08x", indent, a, d[0], d[1], d[2], d[3]);
        after += 16;
        break;
    case ZOVIF_STCOL:
        if (say)
            ZO_DEBUGMSG("%s%08x VT STCOL %08d %08d %08d %08d", indent, a, int(d[0]), int(d[1]),
                        int(d[2]), int(d[3]));
        after += 16;
        break;
    case ZOVIF_MPG:
        if (say)
            ZO_DEBUGMSG("%s%08x VT MPG(%d,%d)", indent, a, int(imm), int(num));
        // NUM counts 8-byte microinstructions, and 0 stands for 256. NUM 0 therefore skips 2048
        // bytes.
        after += 8 * (num ? num : 256);
        break;
    case ZOVIF_DIRECT:
    case ZOVIF_DIRECTHL: {
        if (say)
            ZO_DEBUGMSG("%s%08x VT DIRECT%s %d", indent, a, cmd == ZOVIF_DIRECTHL ? " HL" : "",
                        int(imm));
        const uint32_t data = ZoAlignUp(after, 16); // the data starts on a quadword
        // Level 5 dumps at most the first ten quadwords raw, while level 7 and above decode them
        // as GIF tags. Level 6 does neither.
        if (ZoDmaWalkLevel == 5)
            for (uint32_t i = 0; i < imm && i < 10; i++) {
                const uint32_t *q = At<uint32_t>(data + 16 * i);
                ZO_DEBUGMSG("%s  %d - %08x %08x %08x %08x", indent, int(i), q[3], q[2], q[1], q[0]);
            }
        if (ZoDmaWalkLevel >= 7)
            DmaWalkGif(At<void>(data), indent, int(imm));
        after = data + 16 * imm;
        break;
    }
    default:
        if (ZoVifIsUnpack(w)) {
            const UnpackFormat &f = kUnpack[(w >> 24) & 15];
            // An index without a format leaves the block and reaches the unknown-code report
            // below.
            if (f.bytes) {
                char label[24];
                std::snprintf(label, sizeof label, "VT UNPACK%s%s",
                              (w & ZOVIF_UNPACK_REL) ? "R" : "",
                              (w & ZOVIF_UNPACK_USN) ? "(U)" : "");
                const uint32_t n = num ? num : 256;
                if (say)
                    ZO_DEBUGMSG("%s%08x %s %s %d to %d", indent, a, label, f.name, int(n),
                                int(imm & 0x3FF));
                // The packed data need not end on a word, which the rounding at the return makes
                // good. With a at 0x1000, V3-16 and NUM 5, after becomes 0x1004 + 30 = 0x1022, and
                // the next code is read at 0x1024.
                after += n * uint32_t(f.bytes);
                break;
            }
        }
        // Printed at any level. Without a known length the next code cannot be found, so null
        // tells the caller to stop.
        ZO_DEBUGMSG("%s%08x Unknown Viftag (%08d)- stopping decode", indent, a, int(w));
        return nullptr;
    }
    return At<void>((after + 3) & ~3u);
}

// Decodes the VIF codes that belong to one tag and checks that they fill its data exactly. On
// success it returns the address behind the tag and its inline data, on a mismatch null.
const void *DmaWalkVifCheck(const ZoDmaTag *tag, const char *indent) {
    const uint32_t t = ZoAddr(tag);
    const uint32_t id = ZoDmaIdOfByte(tag->id);
    // These tags point at data elsewhere, so only the two code words in the tag's upper half are
    // decoded here. The next tag follows at once, 16 bytes on.
    if (id == ZODMA_REFE || id == ZODMA_REF || id == ZODMA_REFS) {
        for (uint32_t c = t + 8; c < t + 16 && c;)
            c = ZoAddr(DmaWalkVif(At<void>(c), indent));
        return At<void>(t + 16);
    }
    // Decoding starts with the two words in the tag and runs through its inline data. For QWC 3
    // that is t + 8 up to t + 64.
    const uint32_t end = t + 16 + 16u * tag->qwc;
    uint32_t c = t + 8;
    while (c && c < end)
        c = ZoAddr(DmaWalkVif(At<void>(c), indent));
    // Reached with c at zero after an unknown code, or past end when the last code claims more
    // data than the tag transfers.
    if (c != end) {
        ZO_DEBUGMSG("VIF code decoded length does not match dmatag length");
        return nullptr;
    }
    return At<void>(end);
}

// Follows the chain from tag to tag as the DMA controller would, printing each tag and offering
// those not suppressed to the callback. A callback that returns zero stops the walk. Otherwise it
// ends at END or REFE, at the break address or at a tag it cannot follow.
void DmaWalk(const void *chain, ZoDmaWalkFn callback) {
    if (!chain) {
        ZO_DEBUGMSG("Duff frame pointer");
        return;
    }
    uint32_t t = ZoAddr(chain);
    int depth = 0;
    uint32_t ret[2] = {0, 0};
    bool retSupp[2] = {false, false};
    bool callSupp = false; // the CALL through which this level was entered was suppressed
    // Two call levels of four blanks and the closing zero take 9 of these bytes. A deeper return
    // stack would need a longer buffer.
    char indent[16] = "";
    for (;;) {
        // DMA tags lie on quadword boundaries, so an address with low bits set means that the
        // chain has led astray. Reading on would print nonsense.
        if (t & 15) {
            ZO_DEBUGMSG("** Misaligned DMATAG **");
            return;
        }
        const ZoDmaTag *tag = At<ZoDmaTag>(t);
        const uint32_t w0 = *At<uint32_t>(t);
        const int kind = tag->mark < 25 ? tag->mark : 0;
        const bool supp = Suppressed(kind) || callSupp;
        // With bit 31 clear, the id below lies between 0 and 7 and is a valid index into kIdName.
        if ((w0 >> 28) >= 8) {
            ZO_DEBUGMSG("Unknown tag id");
            return;
        }
        const uint32_t id = ZoDmaTagId(w0), qwc = ZoDmaTagQwc(w0), addr = tag->addr;
        if (ZoDmaWalkLevel >= 1)
            ZO_DEBUGMSG("%s%08x TAG %s: QWC %d NEXT %08x MK %d (%s)%s", indent, t, kIdName[id],
                        int(qwc), addr, int(tag->mark), kMarkName[kind],
                        supp ? "<suppressed>" : "");
        if (!supp && callback && !callback(tag, indent))
            return;
        // A break address of zero switches the test off. Otherwise the walk stops at the tag that
        // holds the address, either in its own 16 bytes or in its data: at addr for the REF kinds,
        // behind the tag for the others. A CNT at 0x1000 with QWC 2 covers 0x1000 to 0x102F.
        if (ZoDmaWalkBreak) {
            const uint32_t b = ZoDmaWalkBreak;
            bool hit = b >= t && b < t + 16;
            if (id == ZODMA_REFE || id == ZODMA_REF || id == ZODMA_REFS)
                hit = hit || (b >= addr && b < addr + 16 * qwc);
            else
                hit = hit || (b >= t + 16 && b < ZoDmaTagAfter(t, qwc));
            if (hit) {
                ZO_DEBUGMSG("DmaWalk - Break at address 0x%x", b);
                return;
            }
        }
        switch (id) {
        case ZODMA_CNT:
            t = ZoDmaTagAfter(t, qwc);
            break;
        case ZODMA_NEXT:
            t = addr;
            break;
        case ZODMA_REF:
        case ZODMA_REFS:
            // A bad data address is just reported, because the next tag directly behind this one
            // can still be found.
            if (addr & 15)
                ZO_DEBUGMSG("** Misaligned DMATAG reference **");
            t += 16;
            break;
        case ZODMA_CALL:
            // The limit matches the DMA controller, which holds two return addresses. A third
            // nested CALL ends the walk.
            if (depth == 2) {
                ZO_DEBUGMSG("***** Stack overflow ******");
                return;
            }
            // The return goes behind the CALL's own inline data. The caller's suppression is saved
            // beside it, so that RET restores it along with the address.
            ret[depth] = ZoDmaTagAfter(t, qwc);
            retSupp[depth] = callSupp;
            depth++;
            callSupp = supp;
            std::strcat(indent, "    ");
            t = addr;
            break;
        case ZODMA_RET:
            if (depth == 0) {
                ZO_DEBUGMSG("***** Stack underflow ******");
                return;
            }
            depth--;
            t = ret[depth];
            callSupp = retSupp[depth];
            // Cuts off the four blanks that the matching CALL appended.
            indent[std::strlen(indent) - 4] = 0;
            break;
        default: // END, REFE
            return;
        }
    }
}

// Sums the chain in 64-bit steps, with overflow wrapping round, and follows calls up to four deep.
// A null chain gives 0. A call too deep, or a RET without a call, returns the sum so far without a
// report.
uint64_t ZoDmaChainChecksum(const void *chain, int uncached) {
    uint32_t t = ZoAddr(chain);
    if (!t)
        return 0;
    if (uncached)
        t = ZoUncached(t);
    uint64_t sum = 0;
    uint32_t stack[4];
    int depth = 0;
    for (;;) {
        const uint64_t *q = At<uint64_t>(t);
        const uint32_t w0 = uint32_t(q[0]), qwc = ZoDmaTagQwc(w0);
        sum += q[0] + q[1];
        for (uint32_t i = 0; i < qwc; i++)
            sum += q[2 + 2 * i] + q[3 + 2 * i];
        // On this little-endian layout the tag's address word is the upper half of its first 64
        // bits.
        const uint32_t addr = uint32_t(q[0] >> 32);
        switch (w0 >> 28) {
        case ZODMA_REFE:
        case ZODMA_END:
            return sum;
        case ZODMA_CNT:
            t = ZoDmaTagAfter(t, qwc);
            break;
        case ZODMA_NEXT:
            t = addr;
            break;
        case ZODMA_CALL:
            if (depth == 4)
                return sum;
            stack[depth++] = ZoDmaTagAfter(t, qwc);
            t = addr;
            break;
        case ZODMA_RET:
            if (depth == 0)
                return sum;
            t = stack[--depth];
            break;
        default:
            t += 16;
            break;
        }
    }
}
