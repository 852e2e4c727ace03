// Texture formats, mip levels, render targets and uploads. A texture's texels
// are converted once, at creation, into level packets that carry their own
// transfer set-up (TRXPOS, TRXREG, TRXDIR, IMAGE) and no address, so one
// packet uploads the level wherever the accommodation puts it: a draw only
// writes BITBLTBUF and CALLs the packet. VRAM is split into reservations
// growing up from the end of the video buffers and the accommodation area
// above them, filled downward from its limit by a cursor that wraps.
#include "ps2txtr.h"

#include <cstring>

#include "ps2dma.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"
#include "ps2api.h"

#include "ps2txtr_local.h"

// The marks, limits and cursors in here count blocks of 256 bytes, not bytes. Reservations move
// lowMark up and the accommodation cursor works between lowMark and accLimit, so ZoTexReserve
// refuses to push lowMark past accLimit.
Ps2TxtrState ps2txtr;

namespace {

// GIF tags of one A+D register and of image data.
constexpr uint64_t kGifAd = ZoGifTag(0, ZOGIF_EOP, 0, 0, ZOGIF_PACKED, 1);
// Both tags start with NLOOP at 0, so that the count can be ORed into the low bits once it is
// known.
constexpr uint64_t kGifImage = ZoGifTag(0, ZOGIF_EOP, 0, 0, ZOGIF_IMAGE, 0);

// A DMA tag's word 0 with its id and mark; quadwords patched later.
inline uint8_t *Tag(void *p, uint32_t id, uint8_t mark, uint32_t addr, uint32_t vif0,
                    uint32_t vif1) {
    // Returns the position behind the tag, where its data goes. The quadword count is 0 until
    // CloseDirect patches it.
    return reinterpret_cast<uint8_t *>(
        ZoDmaTagPut(static_cast<uint32_t *>(p), 0, mark, id, addr, vif0, vif1));
}

// Sets a tag's quadword count and its DIRECT count to what follows it.
void CloseDirect(uint8_t *tag, uint8_t *end) {
    // The tag itself is not counted: a 128-byte block is 8 quadwords and gets 7. The second VIF
    // code is the tag's last word, so DIRECT's data starts right behind it and both counts agree.
    // The id and mark in word 0 are kept.
    const uint32_t qwc = uint32_t(end - tag) / 16 - 1;
    uint32_t *w = reinterpret_cast<uint32_t *>(tag);
    w[0] = (w[0] & ~ZODMA_QWC_MASK) | qwc;
    w[3] = ZoVifDirect(qwc);
}

// A direct block: CNT tag (VIF code and DIRECT), PACKED A+D GIF tag, pairs.
struct Direct {
    // The start of the block, its GIF tag and the next free byte. Some callers move at themselves
    // after writing pairs through another function. That works because Close counts by distance,
    // not by calls to Pair.
    uint8_t *tag, *gif, *at;
    Direct(void *p, uint32_t vif, uint8_t mark, uint32_t id = ZODMA_CNT) {
        tag = static_cast<uint8_t *>(p);
        gif = Tag(tag, id, mark, 0, vif, ZoVifDirect(0));
        at = ZoQwPut64(gif, kGifAd, ZOGIF_AD);
    }
    void Pair(uint64_t reg, uint64_t value) { at = ZoGifAd(at, reg, value); }
    uint8_t *Close() {
        uint64_t *g = reinterpret_cast<uint64_t *>(gif);
        // Each pair is one quadword, so two pairs put at 48 bytes behind gif and NLOOP becomes 2,
        // while the DMA tag gets 3. The count is ORed in, so a block may be closed just once.
        g[0] |= uint64_t((at - gif) / 16 - 1);
        CloseDirect(tag, at);
        return at;
    }
};

// A CALL tag with no data of its own.
uint8_t *Call(void *p, const void *target) {
    // The called packet must end in a RET tag. The chain then goes on directly behind this one.
    return Tag(p, ZODMA_CALL, 0, ZoAddr(target), 0, 0);
}

// Per image type: what the level builder needs.
enum class Conv : uint8_t { kCopy, kBgrToRgb, kAbgrToRgba, kNibbles };
// Describes both sides of a conversion: the texel size in the source data and the size, page shape
// and pixel format in video memory. They differ for 24-bit texels, which take 3 bytes in the data
// but 32 bits in video memory. Half bytes let 4-bit texels be counted in whole numbers.
struct ImageFormat {
    uint8_t bitsVram;
    uint8_t halfBytes; // bytes per texel in the data x 2
    uint8_t psm;
    uint8_t pageW, pageH;
    uint8_t tcc, alphaExp;
    Conv conv;
};
// Indexed by the image type. Types 6 and 7 are sent as 32-bit texels, which is what this table
// describes. ZoTexBuildLevel switches them to PSMT4 and PSMT8 for sampling afterwards.
constexpr ImageFormat kImage[8] = {
    {16, 4, ZOTEX_PSMCT16, 64, 64, 1, 1, Conv::kCopy},
    {16, 4, ZOTEX_PSMCT16, 64, 64, 1, 1, Conv::kCopy},
    {32, 6, ZOTEX_PSMCT24, 64, 32, 0, 1, Conv::kBgrToRgb},
    {32, 8, ZOTEX_PSMCT32, 64, 32, 1, 0, Conv::kAbgrToRgba},
    {4, 1, ZOTEX_PSMT4, 128, 128, 1, 0, Conv::kNibbles},
    {8, 2, ZOTEX_PSMT8, 128, 64, 1, 0, Conv::kCopy},
    {32, 8, ZOTEX_PSMCT32, 64, 32, 1, 0, Conv::kCopy},
    {32, 8, ZOTEX_PSMCT32, 64, 32, 1, 0, Conv::kCopy},
};

// The field bits is the space a pixel takes in video memory, hence 32 for the 24-bit formats and
// for PSMT8H, which uses part of a 32-bit pixel.
struct TargetFormat {
    uint8_t psm, tcc, alphaExp, pageW, pageH, bits;
};
// Render target types 8-22 (20 is none).
constexpr TargetFormat kTarget[15] = {
    {ZOTEX_PSMT8, 1, 0, 128, 64, 8},
    {ZOTEX_PSMT8, 1, 0, 128, 64, 8},
    {ZOTEX_PSMT8H, 1, 0, 64, 32, 32},
    {ZOTEX_PSMCT32, 1, 0, 64, 32, 32},
    {ZOTEX_PSMCT24, 0, 1, 64, 32, 32},
    {ZOTEX_PSMCT16, 1, 2, 64, 64, 16},
    {ZOTEX_PSMCT32, 1, 0, 64, 32, 32},
    {ZOTEX_PSMCT24, 0, 1, 64, 32, 32},
    {ZOTEX_PSMCT16, 1, 2, 64, 64, 16},
    {ZOTEX_PSMZ32, 1, 0, 64, 32, 32},
    {ZOTEX_PSMZ24, 0, 1, 64, 32, 32},
    {ZOTEX_PSMZ16, 1, 2, 64, 64, 16},
    {0, 0, 0, 0, 0, 0},
    {ZOTEX_PSMT8H, 1, 0, 64, 32, 32},
    {ZOTEX_PSMCT16S, 1, 2, 64, 64, 16},
};

// Must hold before kTarget is indexed with type - 8. Type 20 has an empty entry with page sizes of
// zero.
bool IsTarget(uint32_t type) {
    return type >= 8 && type <= 22 && type != 20;
}
// The target types whose kTarget format is PSMT8 or PSMT8H. They are sampled through a palette and
// get the green ramp.
bool HasTargetPalette(uint32_t type) {
    return type == 8 || type == 9 || type == 10 || type == 21;
}

// The exponent of the smallest power of two that holds v: 640 gives 10, and values up to 1 give 0.
// The cap at 30 keeps the shift within an int.
int Log2Ceil(int v) {
    int n = 0;
    while ((1 << n) < v && n < 30)
        n++;
    return n;
}
bool PowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}
// Works for steps that are not powers of two as well, but divides by the step, which must not be
// zero.
uint32_t RoundUp(uint32_t v, uint32_t to) {
    return (v + to - 1) / to * to;
}

// The GS reads a 256-entry palette with entries 8-15 and 16-23 of every
// 32 exchanged: the position of source entry i in the packet.
int PaletteSlot(int i) {
    // Swaps bits 3 and 4 of the index: entry 8 goes to 16, 16 to 8, and 24 stays. Applying it
    // twice gives the index back.
    return (i & ~0x18) | (i & 8) << 1 | (i & 16) >> 1;
}

// DMA tag 16, GIF tag 16, three register pairs 48 and the IMAGE tag 16. Any change to the set-up
// in BuildPalettePacket must change this too.
constexpr int kPaletteData = 96; // bytes of tags and set-up before a palette's entries

int PaletteEntries(const ZoTexGs *gs) {
    // The packet size counts 128 bytes beside the entries, so 1152 gives 256 and 192 gives 16. A
    // texture without a palette packet gives 0.
    return gs->paletteSize > 128 ? (gs->paletteSize - 128) / 4 : 0;
}

// Writes entries into a palette packet's data in the GS order.
void WritePaletteEntries(uint8_t *packet, int count, const uint32_t *entries) {
    uint32_t *d = reinterpret_cast<uint32_t *>(packet + kPaletteData);
    // Just the 256-entry layout is exchanged. A 16-entry palette is stored in source order.
    for (int i = 0; i < count; i++)
        d[count == 256 ? PaletteSlot(i) : i] = entries[i];
}

// Builds the palette packet of count entries (given, or the green ramp).
bool BuildPalettePacket(ZoTexGs *gs, int count, const uint8_t *given) {
    // Count must be 16 or 256. If memory runs out, gs is left as it was.
    const uint32_t bytes = uint32_t(count) * 4;
    uint8_t *p = static_cast<uint8_t *>(ZO_MALLOC(int(bytes + 128)));
    if (!p)
        return false;
    // The packet is reached through a CALL, so its single tag is a RET that transfers the data and
    // then leads back to the caller.
    uint8_t *g = Tag(p, ZODMA_RET, 0, 0, ZOVIF_CODE_NOP, ZoVifDirect(0));
    uint8_t *at = ZoQwPut64(g, 3 | kGifAd, ZOGIF_AD);
    at = ZoGifAd(at, ZOGS_TRXPOS, 0);
    // Palette entries travel as a small 32-bit image, 8 x 2 texels for 16 entries and 16 x 16 for
    // 256.
    at = ZoGifAd(at, ZOGS_TRXREG, count == 16 ? ZoGsTrxreg(8, 2) : ZoGsTrxreg(16, 16));
    at = ZoGifAd(at, ZOGS_TRXDIR, 0);
    at = ZoQwPut64(at, (bytes / 16) | kGifImage, 0);
    uint32_t entries[256];
    for (int i = 0; i < count; i++) {
        if (given)
            std::memcpy(&entries[i], given + 4 * i, 4);
        else
            entries[i] = uint32_t(i) << 8; // (0, i, 0, 0): the target's values in green
    }
    WritePaletteEntries(p, count, entries);
    CloseDirect(p, at + bytes);
    gs->palettePacket = p;
    // One full 8192-byte page is set aside whatever the entry count, which is the 32 blocks added
    // to req below. ZoTexLoadLevels lowers its address by the same amount, so the two must agree.
    gs->paletteVram = 8192;
    gs->paletteSize = uint16_t(bytes + 128);
    gs->clutWidth = 1;
    gs->cpsm = 0;
    gs->req = uint16_t(gs->req + 32);
    return true;
}

// Converts one row of texels into the packet.
uint8_t *PutRow(uint8_t *at, const uint8_t *src, uint32_t bytes, Conv conv) {
    switch (conv) {
    case Conv::kCopy:
        std::memcpy(at, src, bytes);
        break;
    case Conv::kBgrToRgb:
        for (uint32_t k = 0; k < bytes; k += 3)
            at[k] = src[k + 2], at[k + 1] = src[k + 1], at[k + 2] = src[k];
        break;
    case Conv::kAbgrToRgba:
        // The source order is A, B, G, R. Alpha is halved because the GS takes 0x80 as fully
        // opaque, so 255 becomes 127.
        for (uint32_t k = 0; k < bytes; k += 4)
            at[k] = src[k + 3], at[k + 1] = src[k + 2], at[k + 2] = src[k + 1],
            at[k + 3] = src[k] / 2;
        break;
    case Conv::kNibbles:
        // The GS takes the left texel of a pair from the low nibble, so 0x12 in the data becomes
        // 0x21.
        for (uint32_t k = 0; k < bytes; k++)
            at[k] = uint8_t(src[k] << 4 | src[k] >> 4);
        break;
    }
    return at + bytes;
}

// Block offsets of packed small levels of 4-bit textures 8 texels wide, by h / 8.
constexpr uint8_t kT4Narrow[16] = {10, 11, 14, 15, 26, 27, 30, 31, 42, 43, 46, 47, 58, 59, 62, 63};

// The block a small level takes in the page of the level above it, or -1
// when it takes pages of its own.
int PackedBlock(uint8_t psm, int w, int h) {
    // The result is a block number that ZoTexPlaceLevel adds to the address of the last level with
    // pages of its own.
    if (psm == ZOTEX_PSMCT32 || psm == ZOTEX_PSMCT24)
        return w == 16 ? 16 : w == 8 ? 20 : -1;
    if (psm == ZOTEX_PSMT8)
        return w == 32 ? 16 : w == 16 ? 20 : w == 8 ? 21 : -1;
    if (psm == ZOTEX_PSMT4) {
        if (w == 32)
            return 8;
        if (w == 16)
            return 10;
        if (w == 8) {
            // Heights below 8 count as one step. A height of 64 gives k = 8 and block 42. From 128
            // up the table has no place, and -2 makes ZoTexBuildLevel refuse the level.
            const int k = h / 8 < 1 ? 1 : h / 8;
            return k < 16 ? kT4Narrow[k] : -2;
        }
    }
    return -1;
}

// Callers must test the result for null, which is what remains when the renderer fills in no
// record for the id.
ZoTexGs *UsedGs(int id) {
    ZoTexGs *gs = nullptr;
    ZoPs2Rndr.texGetRecords(id, nullptr, &gs);
    return gs;
}

uint32_t GsAddress(const ZoTexGs *gs) {
    // An address set by a reservation or an upload wins over a fixed one, and lowMark is the last
    // resort. Zero counts as not set in both fields.
    return gs->tbp[0] ? gs->tbp[0] : gs->fixedAddr ? gs->fixedAddr : ps2txtr.lowMark;
}

// The texture's TEX0 word, its palette fields taken from pal.
uint64_t Tex0Of(const ZoTexGs *gs, const ZoTexGs *pal, uint32_t cld) {
    return ZoGsTex0(GsAddress(gs), gs->tbw[0], gs->psm, gs->tw, gs->th, gs->tcc, gs->tfx, pal->cbp,
                    pal->cpsm, cld);
}

// The palette upload: BITBLTBUF to the palette's place, then its packet.
uint8_t *PaletteUpload(uint8_t *p, ZoTexGs *gs, uint32_t top, uint8_t mark) {
    // The destination must be stored first, because the blit reads cbp. A frame palette, where one
    // is set, is uploaded in place of the texture's own.
    gs->cbp = uint16_t(top);
    p = static_cast<uint8_t *>(ZoTexWritePaletteBlit(p, gs, mark));
    return Call(p, gs->framePalette ? gs->framePalette : gs->palettePacket);
}

} // namespace

// Names the destination alone. The transfer's size and start are in the palette packet, which must
// be called right after this block.
void *ZoTexWritePaletteBlit(void *packet, const ZoTexGs *gs, uint8_t mark) {
    Direct d(packet, ZOVIF_CODE_NOP, mark);
    d.Pair(ZOGS_TEXFLUSH, 1);
    d.Pair(ZOGS_BITBLTBUF, ZoGsBitbltbuf(0, 0, 0, gs->cbp, gs->clutWidth, gs->cpsm));
    return d.Close();
}

void *ZoTexWriteLevelBlit(void *packet, const ZoTexGs *gs, int n) {
    // Uploads use the transfer width and format, not tbw and psm. For types 6 and 7 those already
    // describe the texture as it is sampled.
    const uint32_t w = gs->xferWidth[n], psm = gs->xferPsm;
    Direct d(packet, ZOVIF_CODE_NOP, 0);
    d.Pair(ZOGS_TEXFLUSH, 1);
    d.Pair(ZOGS_BITBLTBUF, ZoGsBitbltbuf(0, w, psm, gs->tbp[n], w, psm));
    return d.Close();
}

uint32_t ZoTexPlaceLevel(ZoTexGs *gs, int n, uint32_t *top, int *placed) {
    // Small levels (below 32 texels in page units) share the last level's pages.
    const int s = gs->xferPsm < 3 ? gs->tw - n : gs->tw - 1 - n;
    // The field offset has two meanings. For a level with its own pages it is a size in bytes and
    // lowers top; for a packed one it is a block number added to top, which stays put. A 64 x 64
    // PSMCT32 texture placed from block 1000 gets level 0 at 936, level 1 at 904, level 2 at 904 +
    // 16 = 920 and level 3 at 904 + 20 = 924.
    if (!*placed || s >= 5) {
        if (gs->offset[n] / 256 == 0)
            ZoAssert(__FILE__, __LINE__, "ptex->offset[n]/256 > 0");
        *top -= gs->offset[n] / 256;
        gs->tbp[n] = uint16_t(*top);
    } else {
        gs->tbp[n] = uint16_t(*top + (gs->offset[n] & 0xFFFF));
    }
    *placed = 1;
    return gs->tbp[n];
}

uint32_t ZoTexLevelPacketBytes(uint32_t levelBytes) {
    // The first chunk needs 96 bytes of tags and set-up, and 144 leaves some to spare. Each
    // further chunk adds a DMA tag and an IMAGE tag, 32 bytes. ZoTexBuildLevel closes a chunk no
    // sooner than at ZOTEX_CHUNK_BYTES, so the division does not count too few.
    const uint32_t sum = RoundUp(levelBytes, 16) + 144;
    return sum + 32 * ((sum + ZOTEX_CHUNK_BYTES - 1) / ZOTEX_CHUNK_BYTES);
}

// Builds the level that follows those already in gs, so levels must be built in order from 0. A
// return of 0 leaves gs untouched, and the levels built before remain usable.
int ZoTexBuildLevel(ZoTexDesc *desc, ZoTexGs *gs) {
    const int n = gs->levels;
    if (desc->type > ZOTEX_TYPE_IMAGE_LAST || n >= ZOTEX_LEVELS || !desc->pixels)
        return 0;
    const ImageFormat &f = kImage[desc->type];
    const int w = desc->width >> n, h = desc->height >> n;
    if (desc->width <= 0 || desc->height <= 0 || w < 8 || h < 8)
        return 0;
    // Packed placement is defined only for the 8, 16 and 32-bit image formats.
    if (n > 0 && (desc->type >= 6 || (f.psm == ZOTEX_PSMCT16 && w < 32)))
        return 0;
    const int packed = n > 0 ? PackedBlock(f.psm, w, h) : -1;
    if (packed == -2)
        return 0;
    // The levels lie back to back in the source, without padding. For 64 x 64 4-bit texels, level
    // 1 starts 64 * 64 / 2 = 2048 bytes in.
    const uint8_t *src = desc->pixels;
    for (int k = 0; k < n; k++)
        src += uint32_t(desc->width >> k) * uint32_t(desc->height >> k) * f.halfBytes / 2;
    const uint32_t rowBytes = uint32_t(w) * f.halfBytes / 2;
    const uint32_t levelBytes = rowBytes * uint32_t(h);
    // The buffer width counts units of 64 texels but must cover whole pages. An 8-bit level 64
    // texels wide has pages of 128 and gets 2, not 1.
    const uint32_t tbw = RoundUp(uint32_t(w), f.pageW) / 64;
    // A level takes at least one page, even if it is lower than that. An 8-bit level of 64 x 32
    // takes 128 x 64 texels, or 8192 bytes.
    const uint32_t vram =
        RoundUp(tbw * 64 * uint32_t(h > f.pageH ? h : f.pageH) * f.bitsVram / 8, 8192);
    const uint32_t size = ZoTexLevelPacketBytes(levelBytes);
    uint8_t *p = static_cast<uint8_t *>(ZO_MALLOC(int(size)));
    if (!p)
        return 0;
    // From here on gs owns the packet, and ZoTexFreeGs releases it.
    gs->levelPacket[n] = p;
    gs->levelSize[n] = size;
    gs->offset[n] = vram;
    gs->tbw[n] = uint16_t(tbw);
    gs->tcc = f.tcc;
    gs->alphaExp = f.alphaExp;
    gs->psm = f.psm;

    // Chunk 1 sets up the transfer; every chunk is CNT + IMAGE + rows.
    uint8_t *tag = p;
    uint8_t *at = Tag(p, ZODMA_CNT, 0, 0, ZOVIF_CODE_NOP, ZoVifDirect(0));
    at = ZoQwPut64(at, 3 | kGifAd, ZOGIF_AD);
    at = ZoGifAd(at, ZOGS_TRXPOS, 0);
    at = ZoGifAd(at, ZOGS_TRXREG, ZoGsTrxreg(uint32_t(w), uint32_t(h)));
    at = ZoGifAd(at, ZOGS_TRXDIR, 0);
    uint8_t *image = at;
    at = ZoQwPut64(at, kGifImage, 0);
    // Pads to a quadword, the unit both counts use, then patches the IMAGE tag and the DMA tag.
    // Earlier chunks close on an aligned position, so padding can occur only in the last one.
    auto closeChunk = [&]() {
        at = static_cast<uint8_t *>(ZoDmaPad16(at));
        reinterpret_cast<uint64_t *>(image)[0] |= uint64_t((at - image) / 16 - 1);
        CloseDirect(tag, at);
    };
    for (int y = 0; y < h; y++) {
        // A chunk may end only between rows and on a quadword. Elsewhere the padding would slip
        // into the texel stream and shift what follows. An 8-texel row of 24-bit data has 24
        // bytes, so only every second row ends aligned.
        if (y > 0 && uint32_t(at - tag) > ZOTEX_CHUNK_BYTES - 1 && (ZoAddr(at) & 15) == 0) {
            closeChunk();
            tag = at;
            // No new set-up here: the GS transfer started by the first chunk's TRXDIR is still
            // running and takes these rows as its continuation.
            image = Tag(at, ZODMA_CNT, 0, 0, ZOVIF_CODE_NOP, ZoVifDirect(0));
            at = ZoQwPut64(image, kGifImage, 0);
        }
        at = PutRow(at, src + rowBytes * uint32_t(y), rowBytes, f.conv);
    }
    closeChunk();
    // The last chunk, which may also be the first, must lead back to the CALL that started the
    // packet.
    reinterpret_cast<uint32_t *>(tag)[0] =
        ZoDmaTagWithId(reinterpret_cast<uint32_t *>(tag)[0], ZODMA_RET);

    // A level with its own pages adds to the blocks the texture requires. A packed one costs
    // nothing extra, and its byte size in offset gives way to its block number.
    if (n == 0 || packed < 0)
        gs->req = uint16_t(gs->req + vram / 256);
    else
        gs->offset[n] = uint32_t(packed);
    gs->xferPsm = gs->psm;
    gs->xferWidth[n] = gs->tbw[n];
    // One 32-bit texel holds 2 x 4 texels of 4 bits or 2 x 2 of 8 bits. A type 6 upload of 64 x 32
    // is sampled as 128 x 128: tbw becomes 2, tw goes from 6 to 7 and th from 5 to 7. The transfer
    // values must be saved before this.
    if (desc->type == 6 || desc->type == 7) {
        gs->tbw[n] = uint16_t(RoundUp(uint32_t(2 * w), 128) / 64);
        gs->psm = desc->type == 6 ? ZOTEX_PSMT4 : ZOTEX_PSMT8;
        gs->tw = uint16_t(gs->tw + 1);
        gs->th = uint16_t(gs->th + (desc->type == 6 ? 2 : 1));
    }
    gs->levels = uint8_t(n + 1);
    return 1;
}

// Returns 0 both for types without a palette and when the packet could not be allocated. Render
// targets pass no entries and so get the green ramp.
int ZoTexBuildPalette(ZoTexDesc *desc, ZoTexGs *gs) {
    const uint32_t t = desc->type;
    if (t == 4 || t == 6)
        return BuildPalettePacket(gs, 16, desc->palette) ? 1 : 0;
    if (t == 5 || t == 7 || HasTargetPalette(t))
        return BuildPalettePacket(gs, 256, HasTargetPalette(t) ? nullptr : desc->palette) ? 1 : 0;
    return 0;
}

// The type must have passed IsTarget, as ZoTexBuildGs checks: the empty entry for type 20 would
// make RoundUp divide by zero. The old record is overwritten, so any packets it owned must have
// been freed before.
int ZoTexInitRenderTarget(ZoTexDesc *desc, ZoTexGs *gs) {
    *gs = ZoTexGs{};
    gs->tw = uint16_t(Log2Ceil(desc->width));
    gs->th = uint16_t(Log2Ceil(desc->height));
    const TargetFormat &f = kTarget[desc->type - 8];
    gs->psm = gs->xferPsm = f.psm;
    gs->tcc = f.tcc;
    gs->alphaExp = f.alphaExp;
    if (HasTargetPalette(desc->type))
        BuildPalettePacket(gs, 256, nullptr);
    const uint32_t w = RoundUp(uint32_t(desc->width > 0 ? desc->width : 0), f.pageW);
    const uint32_t h = RoundUp(uint32_t(desc->height > 0 ? desc->height : 0), f.pageH);
    const uint32_t size = f.bits / 8 * w * h;
    // These three types get their video memory at once. The others take a fixed address set later,
    // or lowMark through GsAddress. A failed reservation gives 0, which GsAddress reads as not
    // set.
    if (desc->type >= 11 && desc->type <= 13)
        gs->tbp[0] = uint16_t(ZoTexReserve(size, nullptr));
    gs->tbw[0] = uint16_t(w / 64);
    gs->xferWidth[0] = gs->tbw[0];
    // Counted in blocks here, but in packet bytes for image textures. ZoTexGetReqSize and
    // ZoTexVramPlace rely on this. A 640 x 448 target of 32 bits takes 1146880 bytes, or 4480
    // blocks.
    gs->levelSize[0] = (size + 255) / 256;
    gs->levels = 0;
    return 1;
}

int ZoTexBuildGs(ZoTexDesc *desc, ZoTexGs *gs) {
    if (desc->type <= ZOTEX_TYPE_IMAGE_LAST) {
        *gs = ZoTexGs{};
        gs->tw = uint16_t(Log2Ceil(desc->width));
        gs->th = uint16_t(Log2Ceil(desc->height));
        // A size that is not a power of two is reported, but the texture is still built, with tw
        // and th rounded up.
        if (!PowerOfTwo(desc->width))
            ZO_DEBUGMSG(
                "\r\n*********************************************\r\nTexture width MUST be "
                "a power of two, not %d\r\n*********************************************",
                desc->width);
        if (!PowerOfTwo(desc->height))
            ZO_DEBUGMSG(
                "\r\n*********************************************\r\nTexture height MUST "
                "be a power of two, not %d\r\n*********************************************",
                desc->height);
        gs->req = 0;
        // Stops at the first level that cannot be built. The texture then has fewer levels than
        // asked for, and gs->levels holds the true count.
        if (desc->pixels && ZoTexBuildLevel(desc, gs))
            for (int k = 1; k < desc->levels && ZoTexBuildLevel(desc, gs); k++) {
            }
        if (desc->type >= 4)
            ZoTexBuildPalette(desc, gs);
        // The descriptor changes from upload size to sampled size. This must come after the levels
        // are built, since ZoTexBuildLevel reads the upload size. Building twice from one
        // descriptor would enlarge it twice.
        if (desc->type == 6)
            desc->width *= 2, desc->height *= 4;
        else if (desc->type == 7)
            desc->width *= 2, desc->height *= 2;
        return 1;
    }
    if (IsTarget(desc->type))
        return ZoTexInitRenderTarget(desc, gs);
    ZO_ERROR("unsupported texture format");
    return 0;
}

// Pointers are cleared as they are freed, so a second call does nothing. The frame palette is not
// freed here, as its copies lie in frame packet memory.
void ZoTexFreeGs(ZoTexGs *gs) {
    for (int n = 0; n < gs->levels && n < ZOTEX_LEVELS; n++) {
        if (gs->levelPacket[n])
            ZO_FREE(gs->levelPacket[n]);
        gs->levelPacket[n] = nullptr;
    }
    if (gs->palettePacket)
        ZO_FREE(gs->palettePacket);
    gs->palettePacket = nullptr;
}

// ---- Video memory ----

void ZoTexVramInit() {
    // The video buffers must be laid out before this call, since the first free block comes from
    // them. Existing reservations are forgotten and the whole rest becomes accommodation area.
    uint32_t first = 0;
    ZoVideoGetFreeVram(&first, nullptr);
    ps2txtr.lowMark = first;
    ps2txtr.held = 0;
    ps2txtr.layoutMark = first;
    ps2txtr.accLimit = ps2txtr.accCursor = ZOTEX_VRAM_BLOCKS;
    ps2txtr.accEnabled = 1;
}

uint32_t ZoTexReserve(uint32_t bytes, int *number) {
    if (ps2txtr.held >= ZOTEX_RESERVATIONS)
        return 0;
    // Rounds up to a page of 32 blocks. With lowMark at 4490 and 1000 bytes asked for, the address
    // is 4512 and the new mark 4516. A return of 0 means no room or no free stack entry.
    const uint32_t address = RoundUp(ps2txtr.lowMark, 32);
    const uint32_t top = address + (bytes + 255) / 256;
    if (top > ps2txtr.accLimit)
        return 0; // nothing pushed: the next numbered release still matches
    // The mark is saved before rounding, so that the release also gives back the blocks skipped
    // for alignment.
    ps2txtr.stack[ps2txtr.held++] = ps2txtr.lowMark;
    ps2txtr.lowMark = top;
    if (number)
        *number = ps2txtr.held;
    return address;
}

// Reservations are released in reverse order. The number from ZoTexReserve must equal the current
// count, or the mismatch is reported. A null number releases the latest without a check.
void ZoTexUnReserve(const int *number) {
    if (number && *number != ps2txtr.held)
        ZO_ERROR("ZoTexUnReserve - block order mismatch");
    if (ps2txtr.held > 0)
        ps2txtr.lowMark = ps2txtr.stack[--ps2txtr.held];
}

int ZoTexReservations() {
    return ps2txtr.held;
}

uint32_t ZoTexVramLowMark() {
    return ps2txtr.lowMark;
}

// Restarts the fixed layout at the current low mark. ZoTexVramPlace moves just layoutMark, so what
// it places is not on the reservation stack.
void ZoTexVramMark() {
    ps2txtr.layoutMark = ps2txtr.lowMark;
}

void ZoTexVramPlace(int id) {
    if (ZoTexGs *gs = UsedGs(id)) {
        ps2txtr.layoutMark = RoundUp(ps2txtr.layoutMark, 32);
        gs->fixedAddr = ps2txtr.layoutMark;
        // Adding levelSize as blocks fits render targets, whose size is kept in that unit.
        ps2txtr.layoutMark += gs->levelSize[0];
    }
}

void ZoTexSetVramAddress(int id, uint32_t block) {
    if (ZoTexGs *gs = UsedGs(id))
        gs->fixedAddr = block;
}

void ZoTexShareVram(int a, int b) {
    ZoTexGs *ga = UsedGs(a), *gb = UsedGs(b);
    // Copies the address as it is now, and a later change to b does not reach a. An address in
    // tbp[0] still takes precedence over it.
    if (ga && gb)
        ga->fixedAddr = gb->fixedAddr;
}

void ZoTexUseDrawBuffer(int id) {
    uint64_t frame = 0;
    ZoVideoGetDrawFrameReg(&frame);
    // The low nine bits of FRAME hold the buffer's base in pages, and a page is 32 blocks: base 70
    // is block 2240.
    ZoTexSetVramAddress(id, uint32_t(frame & 0x1FF) * 32);
}

void ZoTexUseDisplayBuffer(int id) {
    uint64_t frame = 0;
    ZoVideoGetDispFrameReg(&frame);
    ZoTexSetVramAddress(id, uint32_t(frame & 0x1FF) * 32);
}

void ZoTexUseDepthBufferAt(int id, uint32_t blockOffset) {
    uint64_t zbuf = 0;
    ZoVideoGetDrawZbufReg(&zbuf);
    ZoTexSetVramAddress(id, uint32_t(zbuf & 0x1FF) * 32 + blockOffset);
}

void ZoTexUseDepthBuffer(int id) {
    ZoTexUseDepthBufferAt(id, 0);
}

uint32_t ZoTexGetVramAddress(int id) {
    const ZoTexGs *gs = UsedGs(id);
    return gs ? GsAddress(gs) : 0;
}

int ZoTexGetReqSize(int id, int level) {
    if (id < 1)
        return 0;
    ZoTex *t = nullptr;
    ZoPs2Rndr.texGetRecords(id, &t, nullptr);
    if (!t || level < 0 || level >= ZOTEX_LEVELS)
        return 0;
    // The answer is in bytes either way: images store their packet size, while targets store
    // blocks that are multiplied by 256.
    if (t->desc.type <= ZOTEX_TYPE_IMAGE_LAST)
        return int(t->gs.levelSize[level]);
    if (IsTarget(t->desc.type))
        return int(t->gs.levelSize[0] * 256);
    ZO_ERROR("Unknown tex type in get req size.");
    return 0;
}

int ZoTexSetAccommodation(int on) {
    // The former setting is returned so that a caller can put it back.
    const int was = ps2txtr.accEnabled;
    ps2txtr.accEnabled = on;
    return was;
}

uint32_t ZoTexGetAccommodationLimit() {
    return ps2txtr.accLimit;
}
uint32_t ZoTexGetAccommodationCursor() {
    return ps2txtr.accCursor;
}
void ZoTexSetAccommodationCursor(uint32_t block) {
    ps2txtr.accCursor = block;
}

// Places the texture downward from block high, the palette first and the levels below it, and
// writes the uploads into the chain. The record then holds the addresses that ZoTexWriteTex0Regs
// reads, so a texture must be loaded before it is selected.
void *ZoTexLoadLevels(void *packet, ZoTexGs *gs, uint32_t high, int skipLevels) {
    uint8_t *p = static_cast<uint8_t *>(packet);
    gs->highaddr = uint16_t(high);
    uint32_t top = high;
    if (gs->palettePacket) {
        top -= gs->paletteVram / 256;
        p = PaletteUpload(p, gs, top, ZODMA_TXTRLOAD);
    }
    int placed = 0;
    for (int n = 0; n < gs->levels && n < ZOTEX_LEVELS; n++) {
        if (!gs->levelPacket[n])
            continue;
        // Skipped levels are placed as well. The addresses of the remaining levels and the space
        // used thus do not depend on skipLevels. A single level is uploaded regardless.
        ZoTexPlaceLevel(gs, n, &top, &placed);
        if (gs->levels == 1 || n >= skipLevels)
            p = Call(ZoTexWriteLevelBlit(p, gs, n), gs->levelPacket[n]);
    }
    gs->lowaddr = uint16_t(top);
    // ZoTexAccommodate lowers its cursor by req, so the placement is compared with the sum
    // gathered while the texture was built.
    if (int(gs->highaddr) - int(gs->lowaddr) < int(gs->req))
        ZoAssert(__FILE__, __LINE__, "ptex->highaddr-ptex->lowaddr >= ptex->req");
    return p;
}

void *ZoTexLoadPalette(void *packet, ZoTexGs *gs, uint32_t high, int) {
    uint8_t *p = static_cast<uint8_t *>(packet);
    gs->highaddr = uint16_t(high);
    uint32_t top = high;
    // A frame palette alone is enough for an upload here, whereas ZoTexLoadLevels goes by the
    // texture's own packet.
    if (gs->palettePacket || gs->framePalette) {
        top = high - gs->paletteVram / 256;
        p = PaletteUpload(p, gs, top, 0);
    }
    gs->lowaddr = uint16_t(top);
    return p;
}

// With accommodation on, an image is uploaded whole below the cursor and targets are passed over.
// With it off, just the palette is uploaded, for images and for targets that have one. The
// returned pointer is the new end of the chain.
void *ZoTexAccommodate(void *packet, int id, int skipLevels) {
    if (id < 1)
        return packet;
    ZoTex *t = nullptr;
    if (!ZoPs2Rndr.texGetRecords(id, &t, nullptr)) {
        ZO_ERROR("Attempted to accomodate released texture");
        return packet;
    }
    ZoTexGs *gs = &t->gs;
    const bool image = t->desc.type <= ZOTEX_TYPE_IMAGE_LAST;
    if (ps2txtr.accEnabled) {
        if (!image)
            return packet;
        // When the texture would reach below the reservations, the cursor wraps to the top and
        // earlier textures get overwritten. With cursor 5000, req 96 and lowMark 4950, 4904 is too
        // low. The comparison is signed because the difference can fall below zero.
        if (int(ps2txtr.accCursor) - int(gs->req) < int(ps2txtr.lowMark))
            ps2txtr.accCursor = ps2txtr.accLimit;
        packet = ZoTexLoadLevels(packet, gs, ps2txtr.accCursor, skipLevels);
        gs->resident |= 1;
        ps2txtr.accCursor -= gs->req;
        return packet;
    }
    if (!image && !HasTargetPalette(t->desc.type))
        return packet;
    // Palettes on their own always go to the top of the area, so each replaces the one before it.
    ps2txtr.accCursor = ps2txtr.accLimit;
    packet = ZoTexLoadPalette(packet, gs, ps2txtr.accLimit, skipLevels);
    gs->resident |= 1;
    return packet;
}

void ZoTexStreamAccommodate(ZoRndrStream *stream, int id, int skipLevels) {
    // ZoTexAccommodate works on the shared cursor, so the stream's own is swapped in for the call
    // and saved afterwards. The shared cursor ends up unchanged.
    const uint32_t kept = ps2txtr.accCursor;
    ps2txtr.accCursor = stream->texCursor;
    stream->tail = static_cast<uint32_t *>(ZoTexAccommodate(stream->tail, id, skipLevels));
    stream->texCursor = ps2txtr.accCursor;
    ps2txtr.accCursor = kept;
}

// Writes bare register pairs without a tag, so the caller must have opened a block and must count
// them when closing it. The registers of context 1 directly follow those of context 0, hence the +
// ctx.
void *ZoTexWriteTex0Regs(void *packet, const ZoTexGs *gs, const ZoTexGs *palette, int context) {
    const ZoTexGs *pal = palette ? palette : gs;
    const uint64_t ctx = context ? 1 : 0;
    uint8_t *p = static_cast<uint8_t *>(packet);
    uint32_t cld = ZOGS_TEX0_CLD_KEEP;
    // TEXCLUT has to come before TEX0, because writing TEX0 is what starts the palette load.
    // Without a palette, TEX0 leaves the palette buffer alone.
    if (pal->clutWidth) {
        p = ZoGifAd(p, ZOGS_TEXCLUT, ZoGsTexclut(pal->clutWidth));
        cld = ctx ? ZOGS_TEX0_CLD_TEST_CBP0 : ZOGS_TEX0_CLD_LOAD_CBP0;
    }
    p = ZoGifAd(p, ZOGS_TEXFLUSH, 1);
    p = ZoGifAd(p, ZOGS_TEX0_1 + ctx, Tex0Of(gs, pal, cld));
    // TEXA supplies alpha for texels that lack a full alpha channel. Formats with alphaExp 0 leave
    // the register as it was.
    if (gs->alphaExp == 1)
        p = ZoGifAd(p, ZOGS_TEXA, ZoGsTexa(0x80, 0, 0));
    else if (gs->alphaExp == 2)
        p = ZoGifAd(p, ZOGS_TEXA, ZoGsTexa(0, 0, 0x80));
    // The first register holds levels 1 to 3 and the second levels 4 to 6, so the second is needed
    // from five levels on.
    if (gs->levels >= 2)
        p = ZoGifAd(p, ZOGS_MIPTBP1_1 + ctx, ZoGsMiptbp(&gs->tbp[1], &gs->tbw[1]));
    if (gs->levels >= 5)
        p = ZoGifAd(p, ZOGS_MIPTBP2_1 + ctx, ZoGsMiptbp(&gs->tbp[4], &gs->tbw[4]));
    return p;
}

uint64_t ZoTexGetTex0(int id, int paletteId) {
    const ZoTexGs *gs = UsedGs(id);
    const ZoTexGs *pal = paletteId >= 1 ? UsedGs(paletteId) : gs;
    if (!gs || !pal)
        return 0;
    // Returns the word without writing a packet, always as context 0 would load it. A released
    // texture or palette gives 0.
    return Tex0Of(gs, pal, pal->palettePacket ? ZOGS_TEX0_CLD_LOAD_CBP0 : ZOGS_TEX0_CLD_KEEP);
}

void *ZoTexWriteFrameTex0(void *packet, int id) {
    uint64_t reg = 0, address, psm;
    if (id == -1) {
        ZoVideoGetDrawFrameReg(&reg);
        // The draw buffer is read as 24-bit color, which leaves its stored alpha out.
        address = (reg & 0x1FF) * 32, psm = ZOTEX_PSMCT24;
    } else if (id == -2) {
        ZoVideoGetDrawZbufReg(&reg);
        // ZBUF keeps just the low four bits of the depth format, and 0x30 restores the full pixel
        // format number.
        address = (reg & 0x1FF) * 32, psm = ((reg >> 24) & 0xF) + 0x30;
    } else if (id == -3) {
        ZoVideoGetDispFrameReg(&reg);
        address = (reg & 0x1FF) * 32, psm = (reg >> 24) & 0x3F;
    } else {
        return packet;
    }
    uint8_t *p = ZoGifAd(packet, ZOGS_TEXFLUSH, 1);
    // For a width of 640 the buffer width is 10 and the texture size exponent 10, so the texture
    // is 1024 wide and the picture covers part of it.
    const uint64_t tex0 = ZoGsTex0(uint32_t(address), uint32_t(ZoVideo.width + 63) / 64,
                                   uint32_t(psm), uint32_t(Log2Ceil(ZoVideo.width)),
                                   uint32_t(Log2Ceil(ZoVideo.height)), psm == 0 ? 1 : 0, 0);
    p = ZoGifAd(p, ZOGS_TEX0_1, tex0);
    return ZoGifAd(p, ZOGS_TEXA, ZoGsTexa(0x80, 0, 0));
}

void *ZoTexSet(void *packet, int id, int context) {
    if (id == 0)
        return packet;
    if (id < 0) {
        Direct d(packet, ZOVIF_CODE_FLUSH, 0);
        // The pairs are written behind the block's GIF tag, and at is moved along so that Close
        // counts them.
        d.at = static_cast<uint8_t *>(ZoTexWriteFrameTex0(d.at, id));
        return d.Close();
    }
    ZoTexGs *gs = UsedGs(id);
    if (!gs) {
        ZO_ERROR("Attempted to set released texture");
        return packet;
    }
    return ZoTexWriteSelectBlock(packet, gs, nullptr, context, ZODMA_CNT);
}

void *ZoTexWriteSelectBlock(void *packet, const ZoTexGs *gs, const ZoTexGs *palette, int context,
                            uint32_t tagId) {
    // FLUSHA holds the VIF until running drawing and transfers have finished. Without it the new
    // texture registers could affect primitives still under way.
    Direct d(packet, ZOVIF_CODE_FLUSHA, ZODMA_TXTRSET, tagId);
    d.at = static_cast<uint8_t *>(ZoTexWriteTex0Regs(d.at, gs, palette, context));
    return d.Close();
}

void *ZoTexSetWithPalette(void *packet, int id, int paletteId, int context) {
    if (id < 1 || paletteId < 1)
        return ZoTexSet(packet, id, context);
    ZoTexGs *gs = UsedGs(id), *pal = UsedGs(paletteId);
    if (!gs || !pal) {
        ZO_ERROR("Attempted to set released texture");
        return packet;
    }
    return ZoTexWriteSelectBlock(packet, gs, pal, context, ZODMA_CNT);
}

void ZoTexSetTfx(int id, int tfx) {
    if (ZoTexGs *gs = UsedGs(id))
        gs->tfx = uint8_t(tfx);
}

void ZoTexSetTrilinearMin(int value) {
    ps2txtr.trilinearMin = value;
}

int ZoTexGetTrilinearMin() {
    return ps2txtr.trilinearMin;
}

void ZoTexSetPalette(int id, const uint32_t *entries) {
    ZoTexGs *gs = UsedGs(id);
    // Changes the texture's own packet in place, so later uploads use the new colors too. The
    // caller must supply as many entries as the packet holds, 16 or 256.
    if (gs && gs->palettePacket)
        WritePaletteEntries(gs->palettePacket, PaletteEntries(gs), entries);
}

uint8_t *ZoTexTakeFramePalette(int id) {
    ZoTexGs *gs = UsedGs(id);
    if (!gs)
        return nullptr;
    // Clearing the field hands the packet to the caller, and uploads go back to the texture's own
    // palette.
    uint8_t *p = gs->framePalette;
    gs->framePalette = nullptr;
    return p;
}

void ZoTexSetFramePalette(int id, uint8_t *packet) {
    if (ZoTexGs *gs = UsedGs(id))
        gs->framePalette = packet;
}

void *ZoTexSetRenderTarget(void *packet, int id) {
    ZoTex *t = nullptr;
    if (!ZoPs2Rndr.texGetRecords(id, &t, nullptr))
        return packet;
    const ZoTexGs &gs = t->gs;
    uint64_t frame = ZoPs2Rndr.getFrameReg();
    // Replaces the base page (bits 0-8), the width (16-21) and the pixel format (24-29), and keeps
    // the rest, including the write mask in the upper half.
    frame = (frame & ~uint64_t(0x1FF) & ~(uint64_t(0x3F) << 16) & ~(uint64_t(0x3F) << 24)) |
            ((GsAddress(&gs) / 32) & 0x1FF) | uint64_t(gs.tbw[0] & 0x3F) << 16 |
            uint64_t(gs.psm & 0x3F) << 24;
    ZoPs2Rndr.setFrameReg(frame);
    const uint64_t w = uint64_t(t->desc.width), h = uint64_t(t->desc.height);
    Direct d(packet, ZOVIF_CODE_FLUSHA, ZODMA_BEGINSCENE_FBT);
    d.Pair(ZOGS_TEXFLUSH, 0);
    d.Pair(ZOGS_FRAME_1, frame);
    // Centers the target on 2048 in the GS's coordinates, which have four fraction bits: a width
    // of 640 gives (2048 - 320) * 16 = 27648.
    d.Pair(ZOGS_XYOFFSET_1, ((2048 - w / 2) * 16) | ((2048 - h / 2) * 16) << 32);
    // Scissor limits are inclusive, hence the - 1. The left and top limits stay 0.
    d.Pair(ZOGS_SCISSOR_1, (w - 1) << 16 | (h - 1) << 48);
    d.Pair(ZOGS_FRAME_1 + 1, frame);
    return d.Close();
}

void *ZoTexUseAsDepthBuffer(void *packet, int id) {
    const ZoTexGs *gs = UsedGs(id);
    if (!gs)
        return packet;
    // The depth register takes just the low four bits of the format, the reverse of the + 0x30 in
    // ZoTexWriteFrameTex0.
    ZoPs2Rndr.setDepthPacket(GsAddress(gs), gs->psm & 0xF, 0);
    return ZoPs2Rndr.emitZbufRegs(packet, 1);
}

namespace {

// A copy of the texture's palette packet in frame packet memory, its
// entries mapped channel by channel; null without palette or room.
uint8_t *FramePaletteCopy(ZoTexGs *gs) {
    if (!gs || !gs->palettePacket)
        return nullptr;
    // The packet memory is requested in quadwords: 1152 bytes are 72. The texture's own packet
    // stays unchanged, so the effect ends when framePalette is cleared.
    uint8_t *copy = static_cast<uint8_t *>(ZoPs2Rndr.packetAlloc(gs->paletteSize / 16));
    if (copy)
        std::memcpy(copy, gs->palettePacket, gs->paletteSize);
    return copy;
}

// Works on single bytes: k & 3 is the channel within an entry. The same map serves all entries, so
// their exchanged order does not matter.
template <typename Map> void MapEntries(uint8_t *packet, int count, Map map) {
    uint8_t *e = packet + kPaletteData;
    for (int k = 0; k < count * 4; k++)
        e[k] = uint8_t(map(k & 3, e[k]));
}

} // namespace

void ZoTexSetPaletteFrame(int id, const uint32_t *entries) {
    ZoTexGs *gs = UsedGs(id);
    if (uint8_t *copy = FramePaletteCopy(gs)) {
        WritePaletteEntries(copy, PaletteEntries(gs), entries);
        gs->framePalette = copy;
    }
}

void ZoTexSetPaletteFrameTinted(int id, uint32_t add, uint32_t multiply) {
    ZoTexGs *gs = UsedGs(id);
    if (uint8_t *copy = FramePaletteCopy(gs)) {
        MapEntries(copy, PaletteEntries(gs), [add, multiply](int c, uint32_t in) {
            // A factor of 0x80 leaves a channel as it is. With add 16 and factor 0x80, 200 becomes
            // 216; with factor 0xFF it would be 16 + 398 and is held at 255, since a byte would
            // otherwise wrap.
            const uint32_t v =
                ((add >> (8 * c)) & 0xFF) + ((((multiply >> (8 * c)) & 0xFF) * in) >> 7);
            return v > 255 ? 255u : v;
        });
        gs->framePalette = copy;
    }
}

void ZoTexScalePaletteFrame(ZoTexGs *gs, uint32_t multiply) {
    // Palettes of 16 entries are left alone, as are textures without one.
    if (!gs || PaletteEntries(gs) != 256)
        return;
    if (uint8_t *copy = FramePaletteCopy(gs)) {
        MapEntries(copy, 256, [multiply](int c, uint32_t in) {
            const uint32_t v = (((multiply >> (8 * c)) & 0xFF) * in) >> 7;
            return v > 255 ? 255u : v;
        });
        gs->framePalette = copy;
    }
}

// ---- Bitmaps ----

namespace {

// Where a bitmap's memory comes from: the caller's buffer or the heap.
struct BitmapMemory {
    // A null cursor selects the heap. Otherwise memory is cut from the caller's buffer by moving
    // the cursor, and end is the first byte behind it.
    uint8_t **cursor;
    uint8_t *end;
    void *Take(uint32_t bytes) {
        if (!cursor)
            return ZO_MALLOC(int(bytes));
        uint8_t *at = ZoAlignUp(*cursor, 16);
        // The first test keeps the subtraction from wrapping when aligning has moved past the end.
        // On failure the cursor stays where it was.
        if (at > end || uint32_t(end - at) < bytes) {
            ZO_ERROR("Buffer overflow");
            return nullptr;
        }
        // Memory from the buffer is cleared, memory from the heap is not, so callers cannot rely
        // on zeros.
        std::memset(at, 0, bytes);
        *cursor = at + bytes;
        return at;
    }
    void Give(void *p) {
        // Pieces of the caller's buffer are not given back one by one; their space stays used.
        if (!cursor && p)
            ZO_FREE(p);
    }
};

struct BitmapHeader {
    uint32_t dataOffset;
    int32_t width, height;
    uint16_t bits;
};

uint32_t Le32(const uint8_t *p) {
    uint32_t v;
    // Copied bytewise because the header fields lie at odd offsets such as 10 and 18, where a
    // direct 32-bit read could be misaligned.
    std::memcpy(&v, p, 4);
    return v;
}

// Reads the two headers (54 bytes): false with a report for sizes the file
// cannot hold.
bool ParseBitmap(const uint8_t *h, uint32_t fileSize, const char *name, BitmapHeader *out) {
    out->dataOffset = Le32(h + 10);
    out->width = int32_t(Le32(h + 18));
    out->height = int32_t(Le32(h + 22));
    out->bits = uint16_t(h[28] | h[29] << 8);
    if (out->bits != 4 && out->bits != 8 && out->bits != 24 && out->bits != 32) {
        if (name)
            ZO_ERROR("ZoTexLoadBitmap:Bad BitCount <%d> on loading bitmap <%s>", out->bits, name);
        else
            ZO_ERROR("ZoTexLoadBitmap:Bad BitCount <%d> on loading memory bitmap", out->bits);
        return false;
    }
    // 1024 texels a side is the largest texture the GS samples.
    const uint32_t bytes = uint32_t(out->width) * uint32_t(out->height) * out->bits / 8;
    // The size limits also cover a product that has wrapped, since such sizes are refused here
    // anyway. The offset is compared before it is subtracted, so the remainder cannot wrap. A
    // negative height, which marks a file stored top row first, is refused.
    if (out->width < 1 || out->height < 1 || out->width > 1024 || out->height > 1024 ||
        out->dataOffset > fileSize || fileSize - out->dataOffset < bytes) {
        ZO_DEBUGMSG("ZoTexLoadBitmap - %d x %d texels do not fit the file", out->width,
                    out->height);
        return false;
    }
    return true;
}

uint32_t TypeOfBits(uint16_t bits) {
    return bits == 8 ? 5 : bits == 4 ? 4 : bits == 24 ? 2 : 3;
}
uint32_t PaletteBytesOfBits(uint16_t bits) {
    return bits == 8 ? 1024 : bits == 4 ? 64 : 0;
}

// Swaps the rows top to bottom (the file holds the bottom row first).
void FlipRows(uint8_t *pixels, uint32_t rowBytes, int height, uint8_t *row) {
    // With an odd height the middle row stays in place. The buffer row must hold rowBytes.
    for (int y = 0; y < height / 2; y++) {
        uint8_t *a = pixels + rowBytes * uint32_t(y);
        uint8_t *b = pixels + rowBytes * uint32_t(height - 1 - y);
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
}

} // namespace

// Loads from a file into a descriptor, pixels with the palette behind them, and a scratch row, in
// that order. With a null cursor the caller ends up owning the descriptor and the pixel block.
// Each failure closes the file and gives back what was taken.
ZoTexDesc *ZoTexLoadBitmap(const char *name, int extraLevels, uint8_t **cursor, uint8_t *end) {
    if (!name) {
        ZoAssert(__FILE__, __LINE__, "fname");
        return nullptr;
    }
    const ZoFileHandle f = ZoFileOpen(name, ZOFILE_MODE_READ);
    if (!f)
        return nullptr;
    BitmapMemory mem{cursor, end};
    ZoTexDesc *desc = static_cast<ZoTexDesc *>(mem.Take(sizeof(ZoTexDesc)));
    uint8_t h[54];
    BitmapHeader bh;
    const uint32_t fileSize = uint32_t(ZoFileHandleSize(f));
    // The tests run from left to right, so the header is parsed only after all 54 bytes have
    // arrived.
    if (!desc || ZoFileRead(f, h, 54) != 54 || !ParseBitmap(h, fileSize, name, &bh)) {
        ZoFileClose(f);
        mem.Give(desc);
        return nullptr;
    }
    std::memset(desc, 0, sizeof *desc);
    desc->type = TypeOfBits(bh.bits);
    const uint32_t paletteBytes = PaletteBytesOfBits(bh.bits);
    uint8_t palette[1024];
    if (paletteBytes && ZoFileRead(f, palette, int(paletteBytes)) != int(paletteBytes)) {
        ZoFileClose(f);
        mem.Give(desc);
        return nullptr;
    }
    // The file stores blue, green, red. Exchanging the first and third byte gives the order the
    // palette packet takes.
    for (uint32_t k = 0; k < paletteBytes; k += 4) {
        const uint8_t b = palette[k];
        palette[k] = palette[k + 2], palette[k + 2] = b;
    }
    desc->width = bh.width;
    desc->height = bh.height;
    if (extraLevels < 0 || extraLevels >= ZOTEX_LEVELS)
        extraLevels = extraLevels < 0 ? 0 : ZOTEX_LEVELS - 1;
    desc->levels = uint16_t(extraLevels + 1);
    uint32_t total = 0;
    for (int k = 0; k <= extraLevels; k++)
        total += uint32_t(ZoPs2Rndr.texImageBytes(desc->type, bh.width >> k, bh.height >> k));
    // Pixels and palette share one block, so desc->palette must not be freed on its own.
    uint8_t *pixels = static_cast<uint8_t *>(mem.Take(total + paletteBytes));
    const uint32_t rowBytes = uint32_t(bh.width) * bh.bits / 8;
    uint8_t *row = pixels ? static_cast<uint8_t *>(mem.Take(rowBytes)) : nullptr;
    const uint32_t level0 = uint32_t(ZoPs2Rndr.texImageBytes(desc->type, bh.width, bh.height));
    // A null row also stands for failed pixels. The seek is needed because the texels start at the
    // offset the header gives, not necessarily behind the palette.
    if (!row || ZoFileSeek(f, int(bh.dataOffset), 0) < 0 ||
        ZoFileRead(f, pixels, int(level0)) != int(level0)) {
        ZoFileClose(f);
        mem.Give(row);
        mem.Give(pixels);
        mem.Give(desc);
        return nullptr;
    }
    FlipRows(pixels, rowBytes, bh.height, row);
    mem.Give(row);
    // Moves the fourth byte to the front, turning B, G, R, A into the A, B, G, R that the level
    // builder converts.
    if (desc->type == 3)
        for (uint32_t k = 0; k < level0; k += 4) {
            const uint8_t b0 = pixels[k], b1 = pixels[k + 1], b2 = pixels[k + 2];
            pixels[k] = pixels[k + 3], pixels[k + 1] = b0, pixels[k + 2] = b1, pixels[k + 3] = b2;
        }
    uint8_t *at = pixels + level0;
    for (int k = 1; k <= extraLevels; k++) {
        if (desc->type != 2) {
            ZO_ERROR("Doh");
            break;
        }
        const int w = bh.width >> k, hh = bh.height >> k;
        // Smaller levels are picked from level 0 without averaging: texel (3, 2) of level 1 is
        // texel (6, 4) of the full image.
        for (int y = 0; y < hh; y++)
            for (int x = 0; x < w; x++)
                std::memcpy(at + 3 * uint32_t(y * w + x),
                            pixels + 3 * (uint32_t(y << k) * uint32_t(bh.width) + uint32_t(x << k)),
                            3);
        at += uint32_t(w * hh * 3);
    }
    desc->pixels = pixels;
    if (paletteBytes) {
        uint8_t *pal = pixels + total;
        std::memcpy(pal, palette, paletteBytes);
        desc->palette = pal;
    }
    ZoFileClose(f);
    return desc;
}

ZoTexDesc *ZoTexLoadBitmapDefault(const char *name) {
    return ZoTexLoadBitmap(name, 0, nullptr, nullptr);
}

ZoTexDesc *ZoTexLoadBitmapMip(const char *name, int levels) {
    return ZoTexLoadBitmap(name, levels, nullptr, nullptr);
}

ZoTexDesc *ZoTexLoadBitmapMem(const void *bitmap, uint32_t size) {
    const uint8_t *b = static_cast<const uint8_t *>(bitmap);
    BitmapHeader bh;
    if (!b || size < 54 || !ParseBitmap(b, size, nullptr, &bh))
        return nullptr;
    const uint32_t paletteBytes = PaletteBytesOfBits(bh.bits);
    // The size is known to be at least 54 here, so the subtraction cannot wrap.
    if (size - 54 < paletteBytes)
        return nullptr;
    ZoTexDesc *desc = static_cast<ZoTexDesc *>(ZO_MALLOC(sizeof(ZoTexDesc)));
    if (!desc)
        return nullptr;
    desc->type = TypeOfBits(bh.bits);
    desc->width = bh.width;
    desc->height = bh.height;
    const uint32_t bytes = uint32_t(ZoPs2Rndr.texImageBytes(desc->type, bh.width, bh.height));
    const uint32_t rowBytes = uint32_t(bh.width) * bh.bits / 8;
    uint8_t *pixels = static_cast<uint8_t *>(ZO_MALLOC(int(bytes + paletteBytes)));
    uint8_t *row = static_cast<uint8_t *>(ZO_MALLOC(int(rowBytes)));
    if (!pixels || !row) {
        if (pixels)
            ZO_FREE(pixels);
        if (row)
            ZO_FREE(row);
        ZO_FREE(desc);
        return nullptr;
    }
    // Everything is copied, so the caller may release the bitmap afterwards.
    std::memcpy(pixels, b + bh.dataOffset, bytes);
    FlipRows(pixels, rowBytes, bh.height, row);
    ZO_FREE(row);
    desc->pixels = pixels;
    if (paletteBytes) {
        std::memcpy(pixels + bytes, b + 54, paletteBytes);
        desc->palette = pixels + bytes;
    }
    return desc;
}
