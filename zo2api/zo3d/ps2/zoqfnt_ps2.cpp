// The renderer's half of the quick fonts: the drawing-state block each font
// builds in its buffer, the font material, and the packets that set a
// font's position, scale, colour and spacing and hand glyph numbers to the
// VU1 font program. The block's packets form one chain: a CALL of the
// draw-state packet runs it, the scale and colour packets, the glyph table
// upload (REF) and a RET that marks each glyph's number and starts the
// program, which then expands every glyph packet into sprites.
#include <cstring>

#include "ps2dma.h"
#include "ps2video.h"
#include "zomath.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"
#include "zotex.h"

using namespace zorndr;

namespace {

// Build lays a font's packets out once in the caller's buffer and keeps their addresses in a
// header of words; the functions below it patch those packets, copy them into a stream or write
// short ones of their own. ZoQFntApplyRenderState must come first in a stream, since it loads the
// program and starts it; positions, matrices and glyphs go after it. The emitting functions take a
// null font to mean ZoQFntDefault and do nothing if that is missing too. Scale and colour are kept
// in the block itself, so they last until changed.
constexpr int kGlyphsPerPacket = 19, kGlyphsPerPacket3D = 9;

// Drawing-state header words.
enum : int {
    kProgram,
    kDrawState,
    kScalePacket,
    kScaleSize,
    kScaleX,
    kScaleY,
    kCellX,
    kCellY,
    kScaleXAt,
    kScaleYAt,
    kColourPacket,
    kColourSize,
};

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint32_t *Header(ZoQFnt *f) {
    return f->drawState;
}

// Appends quadwords to a stream as one CNT packet; null without room.
uint32_t *Open(ZoRndrStream *s, int quadwords) {
    // Tests for room before linking, so a refusal leaves the stream's chain untouched. The two
    // extra quadwords leave space for tags beyond the data.
    if (!s || !ZoRndrPacketRoom(ZoRndrPacketCursor, 16 * (quadwords + 2)))
        return nullptr;
    ZoPacketChainLink(s);
    return s->tail;
}

void Close(ZoRndrStream *s, uint32_t *end) {
    s->tail = end;
    ZoRndrStreamClose(s);
}

// Copies a ready packet (tag and data) of size bytes into the stream.
void Copy(ZoRndrStream *s, uint32_t packetAt, uint32_t size) {
    if (uint32_t *p = Open(s, int(size / 16)))
        Close(s, ZoQwCopy(p, ZoPtr<uint32_t>(packetAt), int(size / 16)));
}

// Builds the drawing-state block at the cursor (no limit without an end)
// and sets the font's material up: a new one on the plane, or, given a
// material, a private copy of it in the buffer after the block.
int Build(ZoQFnt *font, int texture, int flags, int plane, uint8_t **cursor, uint8_t *end,
          const ZoMtl *copyOf) {
    const int tw = ZoTexGetWidth(texture), th = ZoTexGetHeight(texture);
    const uint32_t glyphs = font->glyphCount;
    const uint32_t runs = (glyphs + 255) / 256;
    // Header, draw-state packet, scale and colour packets, REFs, RET.
    const uint32_t bytes = 16 * (3 + 5 + 2 + 2 + runs + 1) + 16 + 8 * (glyphs + 4 * runs) + 64;
    auto *h = reinterpret_cast<uint32_t *>(ZoAlignUp(*cursor, 16));
    // The material copy is aligned to 16 after the block, which can cost up to 15 bytes. The test
    // below comes before the first write, so a buffer that is too small is left unchanged.
    const uint32_t room = bytes + (copyOf ? 15 + sizeof(ZoMtl) : 0);
    if (end && reinterpret_cast<uint8_t *>(h) + room > end)
        return 0;
    std::memset(h, 0, bytes);
    const bool threeD = flags & 8;
    const uint32_t *program = ZoRndrProgramBlock(ZOQFNT_PROGRAM_BLOCK);
    uint32_t *ds = h + 12, *scale = ds + 20, *colour = scale + 8, *chain = colour + 8;
    h[kProgram] = ZoAddr(program);
    h[kDrawState] = ZoAddr(ds);
    h[kScalePacket] = ZoAddr(scale);
    h[kScaleSize] = 32;
    h[kScaleX] = h[kCellX] = Bits(1.0f);
    h[kScaleY] = h[kCellY] = Bits(0.5f);
    h[kScaleXAt] = ZoAddr(scale + 4);
    h[kScaleYAt] = ZoAddr(scale + 5);
    h[kColourPacket] = ZoAddr(colour);
    h[kColourSize] = 32;
    // Draw state: the metrics and the GIF tag the program fills in.
    ZoQwPut(ds, ZoDmaTag0(4, 0, ZODMA_CNT), 0, ZoVifStcycl(1, 1), ZOVIF_CODE_FLUSHA);
    ZoQwPut(ds + 4, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP,
            ZoVifUnpack(ZOVIF_V4_32, 3, 11, ZOVIF_UNPACK_USN));
    ZoQwPut(ds + 8, Bits(font->spacing), Bits(font->height), Bits(tw ? 1.0f / float(tw) : 0.0f),
            Bits(th ? 1.0f / float(th) : 0.0f));
    ZoQwPut(ds + 12, 0, 0, Bits(font->spaceWidth), 0);
    if (threeD)
        ZoGifTagOpen(ds + 16, 0, 1, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 12, 0x521521521521ull);
    else
        ZoGifTagOpen(ds + 16, 0, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 6, 0x531531);
    ZoRndrOpenGifTag = nullptr;
    ZoQwPut(scale, ZoDmaTag0(1, 0, ZODMA_CNT), 0, ZOVIF_CODE_FLUSHA,
            ZoVifUnpack(ZOVIF_V2_32, 1, 2, ZOVIF_UNPACK_USN));
    ZoQwPut(scale + 4, Bits(1.0f), Bits(1.0f), 0, 0);
    ZoQwPut(colour, ZoDmaTag0(1, 0, ZODMA_CNT), 0, ZOVIF_CODE_FLUSHA,
            ZoVifUnpack(ZOVIF_V4_8, 1, 1, ZOVIF_UNPACK_USN));
    colour[4] = 0xFFFFFFFF;
    // The glyph table, 256 records a run, to VU 15 onward.
    uint32_t *p = chain;
    // A glyph record is 12 bytes, so 300 glyphs take two REFs: 256 records in 192 quadwords and 44
    // in 33. A full run is 3072 bytes, a multiple of 16, so later runs keep the alignment of the
    // first. The table is read in place when the chain runs and must stay in memory as long as the
    // font is drawn.
    for (uint32_t s = 0; s < glyphs; s += 256) {
        const uint32_t n = glyphs - s < 256 ? glyphs - s : 256;
        p = ZoQwPut(p, ZoDmaTag0((12 * n + 15) / 16, 0, ZODMA_REF), ZoAddr(&font->glyphs[s]),
                    ZOVIF_CODE_NOP, ZoVifUnpack(ZOVIF_V3_32, n, 15 + s, ZOVIF_UNPACK_USN));
    }
    uint32_t *ret = p;
    p = ZoQwPut(p, ZoDmaTag0(0, 0, ZODMA_RET), 0, ZOVIF_CODE_STMASK, 0x3f3f3f3f);
    auto *half = reinterpret_cast<uint16_t *>(p);
    for (uint32_t s = 0; s < glyphs; s += 256) {
        const uint32_t n = glyphs - s < 256 ? glyphs - s : 256;
        // The numbers go to the same VU addresses as the records, through the write mask set in
        // the RET tag, so they must follow the REFs. The code is copied with memcpy since half
        // moves in 2-byte steps.
        const uint32_t code = ZoVifUnpackMasked(ZOVIF_S_16, n, 15 + s, ZOVIF_UNPACK_USN);
        std::memcpy(half, &code, 4);
        half += 2;
        for (uint32_t k = 0; k < n; k++)
            *half++ = uint16_t(s + k);
        if (n & 1)
            *half++ = 0;
    }
    auto *w = reinterpret_cast<uint32_t *>(half);
    *w++ = ZOVIF_CODE_STMASK;
    *w++ = 0;
    *w++ = ZoVifMscal(ZORNDR_PROGRAM_UPPER);
    while ((ZoAddr(w) & 15))
        *w++ = ZOVIF_CODE_NOP;
    // The RET tag's size is known only now. For 8 glyphs the unpack code, the numbers and the
    // three closing words make 32 bytes, so 8 words after the tag give a count of 2.
    ret[0] |= uint32_t(w - ret - 4) / 4;
    *cursor = reinterpret_cast<uint8_t *>(w);

    font->drawState = h;
    font->xScale = reinterpret_cast<float *>(&h[kCellX]);
    font->yScale = reinterpret_cast<float *>(&h[kCellY]);
    font->metrics = reinterpret_cast<float *>(ds + 8);
    font->colour = colour + 4;
    font->printCounter = 0;
    if (threeD)
        font->flags |= ZOQFNT_F_3D;
    ZoMtl *m;
    if (copyOf) {
        m = ZoCarve<ZoMtl>(cursor, 1, 16);
        std::memcpy(static_cast<void *>(m), copyOf, sizeof *m);
        ZoMtlAttachOnPlane(m, plane);
    } else {
        m = ZoMtlCreateOnPlane(1, plane);
    }
    if (!m)
        return 0;
    m->texture = texture;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 1.0f;
    uint64_t a = m->attr;
    a = ZoMtlSet(a, ZOMTL_A_ALPHA, (flags & 2) ? 0 : 1);
    // Where flags overlap the first test wins: 4 beats 0x10 for the filter, and in the depth
    // setting 0x40 beats 0x20.
    a = ZoMtlSet(a, ZOMTL_A_FILTER, (flags & 4) ? 1 : (flags & 0x10) ? 2 : 0);
    a = ZoMtlSet(a, ZOMTL_A_KEPT, 2);
    a = ZoMtlSet(a, ZOMTL_A_DEPTH, (flags & 0x40) ? 0 : (flags & 0x20) ? 1 : 3);
    a = ZoMtlSet(a, ZOMTL_A_LIGHTING, 2);
    a = ZoMtlSet(a, ZOMTL_A_VARIANT, 1);
    m->attr = a;
    m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_FST, threeD ? 0 : 1);
    ZoMtlUpdate(m);
    m->stream.program = program;
    font->mtl = m;
    return 1;
}

} // namespace

int ZoQFntCreate(ZoQFnt *font, int texture, int flags, int plane, uint8_t **cursor, uint8_t *end) {
    return font ? Build(font, texture, flags, plane, cursor, end, nullptr) : 0;
}

ZoQFnt *ZoQFntCreateFromGui(const ZoQFntGuiFont *gui, uint32_t, uint32_t flagsPlane,
                            uint8_t **cursor) {
    if (!gui || !gui->mtl || !cursor || !*cursor)
        return nullptr;
    uint8_t *const start = *cursor;
    ZoQFnt *f = ZoCarve<ZoQFnt>(cursor, 1, 16);
    std::memset(static_cast<void *>(f), 0, sizeof *f);
    const int texture = gui->mtl->texture;
    // The interface keeps the texture; the record is the header alone.
    f->flags = ZOQFNT_F_SHARED_TEXTURE;
    f->size = sizeof *f;
    f->glyphCount = gui->glyphCount;
    f->height = float(gui->height);
    f->baseline = float(gui->baseline);
    f->spacing = float(gui->spacing);
    // Turns a texture fraction into texels: edges at 0.125 and 0.25 of a 256-wide texture give a
    // space of 32.
    f->spaceWidth = (gui->texRight - gui->texLeft) * float(ZoTexGetWidth(texture));
    f->source = ZoAddr(gui);
    f->glyphs = gui->glyphs;
    // flagsPlane packs the flags in its low half and the plane in its high half: 0x00030008 is
    // flags 8 on plane 3. The null end means no size limit.
    if (!Build(f, texture, int(flagsPlane & 0xFFFF), int(flagsPlane >> 16), cursor, nullptr,
               gui->mtl)) {
        *cursor = start;
        return nullptr;
    }
    return f;
}

void ZoQFntProjectPos(ZoRndrStream *s, ZoQFnt *font, float x, float y, float z) {
    ZoQFnt *f = font ? font : ZoQFntDefault;
    if (!f || !f->drawState)
        return;
    const int mode = ZoQFntGetCoordMode();
    if (mode == 1 || mode == 3) {
        float xf, yf, xo, yo;
        ZoQFntCoordFactors(&xf, &yf, &xo, &yo);
        const float W = float(ZoVideo.width), H = float(ZoVideo.height);
        // Places the text relative to 2048, the middle of the synthesiser's coordinate space, then
        // moves it up by the baseline. Mode 3 takes the baseline twice because ZoQFntEmitScale
        // stores half the y scale in that mode, so both modes shift by baseline times the
        // requested scale.
        x = x * W * xf + (2048.0f - xo * W / 2.0f);
        y = y * H * yf + (2048.0f - yo * H / 2.0f) -
            float(mode == 1 ? 1 : 2) * f->baseline * *f->yScale;
    }
    uint32_t *p = Open(s, 1);
    if (!p)
        return;
    p = ZoQwPut(p, ZoDmaTag0(1, 0, ZODMA_CNT), 0, ZOVIF_CODE_NOP,
                ZoVifUnpack(ZOVIF_V4_32, 1, 0, ZOVIF_UNPACK_USN));
    // The counter goes along as the fourth word and differs from one position to the next.
    // ZoQFntApplyRenderState restarts it at 1, so the first position after that carries 2.
    Close(s, ZoQwPut(p, Bits(x), Bits(y), Bits(z), ++f->printCounter));
}

void ZoQFntEmitScale(ZoRndrStream *s, ZoQFnt *font, float x, float y) {
    ZoQFnt *f = font ? font : ZoQFntDefault;
    if (!f || !f->drawState)
        return;
    uint32_t *h = Header(f);
    h[kScaleX] = Bits(x);
    h[kScaleY] = Bits(y);
    const int mode = ZoQFntGetCoordMode();
    const bool plain = mode == 1 || mode == 4;
    float px = x, py = y;
    if (!plain) {
        // The header keeps the scale as asked, the packet holds it for the real screen: 512 pixels
        // across turn 1.0 into 0.8, and 448 lines leave y as it is, since half of 448 is the
        // 224-line reference.
        px *= float(ZoVideo.width) / 640.0f;
        py *= float(ZoVideo.height) / 2.0f / 224.0f;
    }
    *ZoPtr<uint32_t>(h[kScaleXAt]) = Bits(px);
    *ZoPtr<uint32_t>(h[kScaleYAt]) = Bits(py);
    Copy(s, h[kScalePacket], h[kScaleSize]);
    *f->xScale = x;
    *f->yScale = plain ? y : y / 2.0f;
}

void ZoQFntSetSpacing(ZoQFnt *font, float spacing) {
    ZoQFnt *f = font ? font : ZoQFntDefault;
    if (!f)
        return;
    // Changes the block's metrics in place and sends no packet; the chain reads the new value the
    // next time it runs.
    f->spacing = spacing;
    if (f->metrics)
        f->metrics[0] = spacing;
}

void ZoQFntUploadPacket(ZoRndrStream *s, ZoQFnt *font, uint32_t colour) {
    ZoQFnt *f = font ? font : ZoQFntDefault;
    if (!f || !f->drawState)
        return;
    *f->colour = colour;
    Copy(s, Header(f)[kColourPacket], Header(f)[kColourSize]);
}

void ZoQFntApplyRenderState(ZoRndrStream *s, ZoQFnt *font) {
    ZoQFnt *f = font ? font : ZoQFntDefault;
    if (!f || !f->drawState)
        return;
    uint32_t *h = Header(f);
    uint32_t *p = Open(s, 2 + 4 + 32);
    if (!p)
        return;
    // In a shared stream the font's material becomes current first.
    if (s != &f->mtl->stream) {
        ZoRndrStreamSetMaterial(s, f->mtl);
        // Setting the material writes to the stream and moves its tail, so the position from Open
        // is out of date and is read again.
        p = s->tail;
    }
    // The program, the draw state's chain (which returns here), its scale
    // and colour packets, then the stream's attributes.
    p = static_cast<uint32_t *>(ZoDmaTagOpenCall(p, ZoPtr<void>(h[kProgram])));
    p = static_cast<uint32_t *>(
        ZoDmaTagOpenCallVif(p, ZoPtr<void>(h[kDrawState]), ZOVIF_CODE_FLUSHE, ZOVIF_CODE_NOP));
    // The called chain also holds scale and colour packets, but those are read when the DMA runs,
    // after later calls may have patched them. These copies fix the values as they are now.
    p = ZoQwCopy(p, ZoPtr<uint32_t>(h[kScalePacket]), int(h[kScaleSize] / 16));
    p = ZoQwCopy(p, ZoPtr<uint32_t>(h[kColourPacket]), int(h[kColourSize] / 16));
    s->tail = p;
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamClose(s);
    f->printCounter = 1;
}

void ZoQFntSetMatrix(ZoRndrStream *s, ZoQFnt *font, const VuMtx *matrix) {
    ZoQFnt *f = font ? font : ZoQFntDefault;
    if (!f || !matrix)
        return;
    VuMtx mv[2];
    // Two products, with view matrices 0 and 2, fill VU addresses 3 to 10, just below the metrics
    // that the draw state puts at 11.
    ZoMtxMul4x4(&mv[0], matrix, ZoRndrGetViewMatrix(0));
    ZoMtxMul4x4(&mv[1], matrix, ZoRndrGetViewMatrix(2));
    uint32_t *p = Open(s, 8);
    if (!p)
        return;
    p = ZoQwPut(p, ZoDmaTag0(8, 0, ZODMA_CNT), 0, ZOVIF_CODE_FLUSHE,
                ZoVifUnpack(ZOVIF_V4_32, 8, 3, ZOVIF_UNPACK_USN));
    Close(s, ZoQwCopy(p, reinterpret_cast<const uint32_t *>(mv), 8));
}

void ZoQFntDrawChars(ZoRndrStream *s, ZoQFnt *font, const uint16_t *glyphs, uint32_t mode) {
    ZoQFnt *f = font ? font : ZoQFntDefault;
    if (!f || !glyphs || !glyphs[0])
        return;
    const int per = (mode & ZOQFNT_MODE_3D) ? kGlyphsPerPacket3D : kGlyphsPerPacket;
    const uint32_t flags = (mode & ZOQFNT_MODE_3D) ? 4 : (mode & ZOQFNT_MODE_FIXED_DIGITS);
    const uint32_t override = uint32_t(int(ZoQFntGetSpaceWidth()));
    int at = 0;
    do {
        int n = 0;
        while (n < per && glyphs[at + n])
            n++;
        // Rounds n plus a zero terminator up to whole groups of four 16-bit values: 19 glyphs take
        // 5 groups and 9 take 3, so at least one zero follows the last glyph. The unpack adds one
        // more group for the head.
        const uint32_t q = uint32_t(n + 1 + 3) / 4;
        uint32_t *p = Open(s, int(q + 3));
        if (!p)
            return;
        uint32_t *tag = p;
        p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(p));
        *p++ = ZoVifUnpack(ZOVIF_V4_16, q + 1, 0, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
        auto *half = reinterpret_cast<uint16_t *>(p);
        const uint16_t head[4] = {uint16_t(n), uint16_t(q + 1), uint16_t(override),
                                  uint16_t(flags)};
        std::memcpy(half, head, 8);
        half += 4;
        for (int k = 0; k < int(4 * q); k++)
            *half++ = k < n ? glyphs[at + k] : 0;
        p = reinterpret_cast<uint32_t *>(half);
        *p++ = ZOVIF_CODE_MSCNT;
        (void)tag;
        Close(s, static_cast<uint32_t *>(ZoDmaTagClose(p)));
        // A 2D string of 45 glyphs goes out as 19, 19 and 7. If room runs out midway, the packets
        // already closed stay in the stream.
        at += n;
    } while (glyphs[at]);
}
