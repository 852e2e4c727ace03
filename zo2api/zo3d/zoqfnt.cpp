// Quick fonts: lookup, measuring, printing, word wrap and the mode stacks.
// Fonts live in caller buffers: a loader puts the file image at the cursor
// and the renderer's constructor puts the drawing-state block after it. The
// packets themselves are the renderer's (zoqfnt_ps2.cpp); this unit decides
// what to hand over and in which context.
#include "zoqfnt.h"

#include <cstdio>
#include <cstring>

#include "ps2video.h"
#include "zo3d_state.h"
#include "zodll.h"
#include "zofile.h"
#include "zomtl.h"
#include "zoqfnt_local.h"
#include "zorndr.h"
#include "zostring.h"
#include "zostrtab.h"
#include "zotex.h"

// Opens fonts inside caller buffers, measures and converts text with them, and picks the stream
// and mode for each drawing call. Text runs from UTF-8 through the sorted character map to glyph
// numbers, which the width functions add up and the print functions pass to the renderer. A null
// font means the default one. The mode, the coordinate factors and the space width are shared by
// all fonts through ZoQFntData, so a setting made for one font also changes how another is
// measured.
extern const uint8_t ZoQFntBuiltInImage[];
extern const int ZoQFntBuiltInImageSize;

constinit ZoQFntState ZoQFntData{};
// An alias into the state, so resetting the state clears the default font along with the rest.
ZoQFnt *&ZoQFntDefault = ZoQFntData.defaultFont;

void ZoQFntModuleReset() {
    Zo3dStateRenew(ZoQFntData);
}

namespace {

constexpr int kTextBuffer = 1024, kWordBuffer = 256;

ZoQFntState &st = ZoQFntData;

// Still null when there is no default font either, so the result needs a test before use.
ZoQFnt *Font(ZoQFnt *f) {
    return f ? f : ZoQFntDefault;
}

float XScale(const ZoQFnt *f) {
    return f->xScale ? *f->xScale : 1.0f;
}
float YScale(const ZoQFnt *f) {
    return f->yScale ? *f->yScale : 1.0f;
}

// A glyph number outside the table measures 0, which also covers a font that lacks even the '?'
// glyph.
float GlyphWidth(const ZoQFnt *f, uint16_t g) {
    return g < f->glyphCount ? f->glyphs[g].width : 0.0f;
}

// One glyph's contribution to a width, before the factors.
float Advance(ZoQFnt *f, uint16_t g) {
    // An override of 0 means none. The spacing is added either way: an override of 6 with spacing
    // 1 gives 7.
    if (g == ' ' && st.spaceOverride != 0.0f)
        return st.spaceOverride + f->spacing;
    // Every digit takes the width of '0', so a changing number with the same count of digits keeps
    // its width.
    if ((st.mode & ZOQFNT_MODE_FIXED_DIGITS) && g >= '0' && g <= '9')
        return GlyphWidth(f, ZoQFntGetGlyph(f, '0')) + f->spacing;
    return GlyphWidth(f, g) + f->spacing;
}

uint16_t Unknown(ZoQFnt *f) {
    return ZoQFntGetGlyph(f, '?');
}

// Pushes a mode word for the length of a call.
template <uint32_t Mode> struct ModeScope {
    // Replaces the whole mode word instead of adding a bit, so ZOQFNT_MODE_FIXED_DIGITS is off
    // inside the scope unless Mode holds it. The destructor brings the earlier mode back on every
    // way out of the function.
    ModeScope() { ZoQFntPushMode(Mode); }
    ~ModeScope() { ZoQFntPopMode(); }
};
using Mode2D = ModeScope<ZOQFNT_MODE_2D>;
using Mode3D = ModeScope<ZOQFNT_MODE_3D>;

template <typename T> T *Offset(void *base, uint32_t off) {
    return reinterpret_cast<T *>(static_cast<uint8_t *>(base) + off);
}

uint32_t Word(const void *p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The glyph table and character map inside [lo, hi), the map sorted; the
// run-time fields cleared.
bool CheckTables(ZoQFnt *f, uintptr_t lo, uintptr_t hi) {
    // The sum is made in 64 bits, so a huge count cannot wrap round into the range.
    auto inside = [&](uintptr_t at, uint64_t bytes) { return at >= lo && at + bytes <= hi; };
    const uintptr_t glyphs = uintptr_t(f->glyphs), map = uintptr_t(f->map);
    if (f->glyphCount < 1 || f->glyphCount > uint32_t(ZOQFNT_MAX_GLYPHS) ||
        !inside(glyphs, uint64_t(f->glyphCount) * sizeof(ZoQFntGlyph)) || (glyphs & 3) ||
        f->mapCount < 1 || f->mapCount > 0x10000 ||
        !inside(map, uint64_t(f->mapCount) * sizeof(ZoQFntCharMapEntry)) || (map & 1) ||
        !(f->height > 0.0f && f->height < 4096.0f)) {
        ZO_WARNING("font: bad glyph table or character map");
        return false;
    }
    for (uint32_t i = 0; i < f->mapCount; i++) {
        const ZoQFntCharMapEntry &e = f->map[i];
        // Equal codes pass but falling ones do not, since the halving search in ZoQFntFindGlyph
        // relies on the order. An entry may name ZOQFNT_NO_GLYPH on purpose.
        if ((e.glyph >= f->glyphCount && e.glyph != ZOQFNT_NO_GLYPH) ||
            (i && e.code < f->map[i - 1].code)) {
            ZO_WARNING("font: character map entry %u out of order or range", i);
            return false;
        }
    }
    // Run-time fields start empty whatever the file held.
    f->printCounter = 0;
    f->source = 0;
    f->xScale = f->yScale = f->metrics = nullptr;
    // A null mtl marks a font not yet created: ZoQFntDestroy ignores it and ZoQFntCreateFromBuffer
    // refuses it.
    f->mtl = nullptr;
    f->colour = f->drawState = nullptr;
    return true;
}

} // namespace

// ---- Creation ---------------------------------------------------------------

ZoQFnt *ZoQFntImageOpen(void *image, int size, const void **texture, int *textureSize) {
    auto *base = static_cast<uint8_t *>(image);
    // Relocation changes the image in place, so the image must be writable. The font returned lies
    // inside it and lives only as long as it does.
    if (!ZoRelocateImage(image, size))
        return nullptr;
    const uintptr_t lo = uintptr_t(base), hi = lo + uint32_t(size);
    const uint32_t table = Word(base);
    auto inside = [&](uintptr_t at, uint64_t bytes) { return at >= lo && at + bytes <= hi; };
    // After relocation these two words are addresses, while word 0 is an offset from the image's
    // start that marks the texture's end. With word 0 at 5000 and the texture at offset 1000,
    // textureSize is 4000.
    const uintptr_t rec = Word(base + 4), tex = Word(base + 8);
    if (size < 12 || !inside(rec, sizeof(ZoQFnt)) || (rec & 3) || !inside(tex, 16) ||
        tex >= lo + table) {
        ZO_WARNING("font image: record or texture outside the image");
        return nullptr;
    }
    auto *f = reinterpret_cast<ZoQFnt *>(rec);
    if (!CheckTables(f, lo, hi))
        return nullptr;
    *texture = reinterpret_cast<const void *>(tex);
    *textureSize = int(lo + table - tex);
    return f;
}

// The record's table pointers arrive as offsets from its start and become addresses in place, so a
// record can be opened only once.
ZoQFnt *ZoQFntRecordOpen(void *record, int size) {
    const uintptr_t lo = uintptr_t(record);
    auto *f = static_cast<ZoQFnt *>(record);
    // Only the start offsets are tested here, before they are converted; CheckTables then tests
    // the full extent of both tables.
    if (size < int(sizeof(ZoQFnt)) || (lo & 3) || f->size < sizeof(ZoQFnt) ||
        f->size > uint32_t(size) || uintptr_t(f->glyphs) >= f->size ||
        uintptr_t(f->map) >= f->size) {
        ZO_WARNING("font: record larger than its file or tables outside it");
        return nullptr;
    }
    f->glyphs = reinterpret_cast<ZoQFntGlyph *>(lo + uintptr_t(f->glyphs));
    f->map = reinterpret_cast<ZoQFntCharMapEntry *>(lo + uintptr_t(f->map));
    return CheckTables(f, lo, lo + f->size) ? f : nullptr;
}

// Loads a .qfn record and its .pnt texture one behind the other. The font stays in the buffer,
// which has to outlive it. On failure the cursor goes back to where it began, and a texture
// already made is released.
ZoQFnt *ZoQFntLoad(const char *name, int flags, int plane, uint8_t **cursor, uint8_t **end) {
    char file[1024];
    uint8_t *const start = *cursor;
    auto fail = [&](int texture) -> ZoQFnt * {
        ZO_DEBUGMSG("unable to create QFont %s", name);
        if (texture)
            ZoTexRelease(texture);
        *cursor = start;
        return nullptr;
    };
    uint8_t *at = reinterpret_cast<uint8_t *>((uintptr_t(start) + 15) & ~uintptr_t(15));
    std::snprintf(file, sizeof file, "%s.qfn", name);
    const int bytes = at < *end ? ZoFileLoadBuffer(file, at, int(*end - at)) : 0;
    ZoQFnt *f = bytes > 0 ? ZoQFntRecordOpen(at, bytes) : nullptr;
    if (!f)
        return fail(0);
    // Rounds up to the next multiple of 128 behind the record: a record at 0x1000 of size 0x234
    // ends at 0x1234, and the texture goes to 0x1280.
    uint8_t *tex = reinterpret_cast<uint8_t *>((uintptr_t(at) + f->size + 127) & ~uintptr_t(127));
    std::snprintf(file, sizeof file, "%s.pnt", name);
    const int texBytes = tex < *end ? ZoFileLoadBuffer(file, tex, int(*end - tex)) : 0;
    const int id = texBytes > 0 ? ZoTexCreateFromData(tex, uint32_t(texBytes)) : 0;
    if (!id)
        return fail(0);
    *cursor = tex + texBytes;
    if (!ZoQFntCreate(f, id, flags, plane, cursor, *end))
        return fail(id);
    return f;
}

ZoQFnt *ZoQFntCreateFromBuffer(ZoQFnt *source, int flags, int plane, uint8_t **cursor,
                               uint8_t **end) {
    // The source must have been created already, since its material supplies the texture.
    if (!source || !source->mtl)
        return nullptr;
    auto *at = reinterpret_cast<uint8_t *>((uintptr_t(*cursor) + 15) & ~uintptr_t(15));
    if (at + source->size > *end)
        return nullptr;
    std::memcpy(at, source, source->size);
    auto *f = reinterpret_cast<ZoQFnt *>(at);
    // Tells ZoQFntDestroy to leave the texture alone. It belongs to the source, which should
    // therefore be destroyed after its copies.
    f->flags |= ZOQFNT_F_SHARED_TEXTURE;
    // The copied pointers still aim into the source's record and are moved by the distance between
    // the two records.
    ZoQFntRelocPtr(uintptr_t(at), uintptr_t(source), &f->glyphs);
    ZoQFntRelocPtr(uintptr_t(at), uintptr_t(source), &f->map);
    f->source = uint32_t(uintptr_t(source));
    uint8_t *const start = *cursor;
    *cursor = at + source->size;
    if (!ZoQFntCreate(f, source->mtl->texture, flags, plane, cursor, *end)) {
        *cursor = start;
        return nullptr;
    }
    return f;
}

ZoQFnt *ZoQFntCreateFromImage(void **image, int size, uint8_t **cursor, uint8_t *end) {
    if (!image || !*image)
        return nullptr;
    const void *texImage;
    int texSize;
    ZoQFnt *f = ZoQFntImageOpen(*image, size, &texImage, &texSize);
    if (!f)
        return nullptr;
    // From here on the texture is this function's to release, until ZoQFntCreate succeeds and
    // ZoQFntDestroy takes over that duty.
    const int tex = ZoTexCreateFromData(texImage, uint32_t(texSize));
    if (!tex)
        return nullptr;
    if (!ZoQFntCreate(f, tex, 4, 0, cursor, end)) {
        ZoTexRelease(tex);
        return nullptr;
    }
    return f;
}

ZoQFnt *ZoQFntLoad(const char *name, uint8_t **cursor, uint8_t *end) {
    char file[1024];
    ZoFileNamePlatform(file, name, "fnt", sizeof file, "ps2");
    // One file holds both record and texture. The cursor is moved past it before the font is
    // created, so what ZoQFntCreate adds lands behind the image and not on top of it.
    uint8_t *at = reinterpret_cast<uint8_t *>((uintptr_t(*cursor) + 31) & ~uintptr_t(31));
    const int room = at < end ? int(end - at) : 0;
    const int bytes = room ? ZoFileLoadBuffer(file, at, room) : 0;
    if (bytes <= 0) {
        ZO_DEBUGMSG("Failed to open %s\n", file);
        return nullptr;
    }
    *cursor = at + bytes;
    void *image = at;
    return ZoQFntCreateFromImage(&image, bytes, cursor, end);
}

void ZoQFntInitDefault(uint8_t **cursor, uint8_t *end) {
    if (st.defaultCreated)
        return;
    // The built-in image is program data: relocated in a copy in the buffer.
    uint8_t *at = reinterpret_cast<uint8_t *>((uintptr_t(*cursor) + 127) & ~uintptr_t(127));
    if (at + ZoQFntBuiltInImageSize > end) {
        ZO_WARNING("no room for the default font");
        return;
    }
    std::memcpy(at, ZoQFntBuiltInImage, size_t(ZoQFntBuiltInImageSize));
    *cursor = at + ZoQFntBuiltInImageSize;
    void *image = at;
    ZoQFnt *f = ZoQFntCreateFromImage(&image, ZoQFntBuiltInImageSize, cursor, end);
    if (!f)
        return;
    // Set only after success, so a failed attempt can be repeated with another buffer. Once set,
    // further calls return at once until the state is reset.
    st.defaultCreated = 1;
    ZoQFntDefault = f;
    ZoQFntSetSpacing(f, 1.0f);
    ZoQFntSetRenderState(f);
}

void ZoQFntDestroy(ZoQFnt *font) {
    // A destroyed font has a null mtl, so a second call does nothing. The font's memory belongs to
    // the caller and is not freed.
    if (!font || !font->mtl)
        return;
    // Read before the material is released, because the texture id lives in it.
    const int tex = font->mtl->texture;
    ZoMtlRelease(font->mtl);
    font->mtl = nullptr;
    if (!(font->flags & ZOQFNT_F_SHARED_TEXTURE))
        ZoTexRelease(tex);
}

void ZoQFntShutdown() {
    ZoQFnt *f = ZoQFntDefault;
    // The default is taken out of the state first, so nothing can look it up while it is being
    // destroyed.
    ZoQFntDefault = nullptr;
    ZoQFntDestroy(f);
    ZoQFntModuleReset();
}

// ---- Lookup and measuring -------------------------------------------------

uint16_t ZoQFntFindGlyph(const ZoQFntCharMapEntry *map, int count, uint16_t code) {
    // With the codes in rising order, one above the last entry is ruled out at once.
    if (!map || count < 1 || map[count - 1].code < code)
        return ZOQFNT_NO_GLYPH;
    int low = 0, high = count - 1, mid = count / 2;
    // Halves [low, high] until two entries are left and then tests both, as low = mid alone would
    // never leave a pair. With codes {65, 66, 70, 80} and code 68, high becomes 2, low becomes 1,
    // and neither 70 nor 66 matches.
    for (;;) {
        if (map[mid].code == code)
            return map[mid].glyph;
        if (high == low + 1) {
            if (map[high].code == code)
                return map[high].glyph;
            if (map[low].code == code)
                return map[low].glyph;
            return ZOQFNT_NO_GLYPH;
        }
        if (code < map[mid].code)
            high = mid;
        else
            low = mid;
        // Both ends meet only in a map with a single entry.
        if (high == low)
            return ZOQFNT_NO_GLYPH;
        mid = (low + high) / 2;
    }
}

uint16_t ZoQFntGetGlyph(ZoQFnt *font, uint16_t code) {
    ZoQFnt *f = Font(font);
    return f ? ZoQFntFindGlyph(f->map, int(f->mapCount), code) : ZOQFNT_NO_GLYPH;
}

void ZoQFntStrToGlyphsW(ZoQFnt *font, uint16_t *text) {
    ZoQFnt *f = Font(font);
    if (!f || !text)
        return;
    // Converts in place. A missing character stays ZOQFNT_NO_GLYPH here, where ZoQFntStrToGlyphs
    // puts in '?'.
    for (; *text; text++)
        *text = ZoQFntGetGlyph(f, *text);
}

// capacity includes the terminator, so 4 leaves room for three glyphs and longer text is cut. The
// return value does not count the terminator; 0 can also mean that nothing was written.
int ZoQFntStrToGlyphs(ZoQFnt *font, const char *text, uint16_t *out, int capacity) {
    ZoQFnt *f = Font(font);
    if (!f || !text || capacity < 1)
        return 0;
    int n = 0;
    while (*text && n < capacity - 1) {
        ZoWChar c;
        text = ZoUTF8Decode(&c, text);
        uint16_t g = ZoQFntGetGlyph(f, c);
        out[n++] = g == ZOQFNT_NO_GLYPH ? Unknown(f) : g;
    }
    out[n] = 0;
    return n;
}

float ZoQFntStrWidth(ZoQFnt *font, const char *text) {
    ZoQFnt *f = Font(font);
    if (!f || !text)
        return 0.0f;
    float sum = 0.0f;
    while (*text) {
        ZoWChar c;
        text = ZoUTF8Decode(&c, text);
        uint16_t g = ZoQFntGetGlyph(f, c);
        if (g == ZOQFNT_NO_GLYPH)
            g = Unknown(f);
        // Spaces and digits measure by their code (their glyph numbers are their codes).
        sum += Advance(f, c == ' ' || (c >= '0' && c <= '9') ? uint16_t(c) : g);
    }
    // The factors go on once, to the whole sum, which puts the width into the units of the current
    // coordinate mode.
    return sum * st.widthFactor * XScale(f);
}

// Takes glyph numbers, not characters: the text has to be converted first.
float ZoQFntStrWidthW(ZoQFnt *font, const uint16_t *glyphs) {
    ZoQFnt *f = Font(font);
    if (!f || !glyphs)
        return 0.0f;
    float sum = 0.0f;
    for (; *glyphs; glyphs++)
        sum += Advance(f, *glyphs);
    return sum * st.widthFactor * XScale(f);
}

float ZoQFntVStrWidth(ZoQFnt *font, const char *format, va_list args) {
    char text[kTextBuffer];
    // Text beyond kTextBuffer - 1 bytes is cut and does not count toward the width.
    std::vsnprintf(text, sizeof text, format, args);
    return ZoQFntStrWidth(font, text);
}

float ZoQFntGetHeight(ZoQFnt *font) {
    ZoQFnt *f = Font(font);
    // Comes out negative in coordinate modes 3 and 4, whose heightFactor is negative, as long as
    // the font's own scale is positive.
    return f ? f->height * YScale(f) * st.heightFactor : 0.0f;
}

float ZoQFntGetBaseline(ZoQFnt *font) {
    ZoQFnt *f = Font(font);
    return f ? f->baseline * YScale(f) * st.heightFactor : 0.0f;
}

// Holds for every font until changed; 0 goes back to the width of the space glyph.
// ZoQFntSetRenderState overwrites it.
void ZoQFntSetSpaceWidth(float width) {
    st.spaceOverride = width;
}
float ZoQFntGetSpaceWidth() {
    return st.spaceOverride;
}
float ZoQFntGetWidthFactor() {
    return st.widthFactor;
}
float ZoQFntGetHeightFactor() {
    return st.heightFactor;
}

// ---- Drawing state ----------------------------------------------------------

ZoRndrStream *ZoQFntStream(ZoQFnt *font) {
    ZoQFnt *f = Font(font);
    // In 2D mode all fonts share one stream. Otherwise each draws into its own material's stream,
    // which is null before the font is created.
    if (st.mode & ZOQFNT_MODE_2D)
        return ZoRndr2DStream;
    return f && f->mtl ? &f->mtl->stream : nullptr;
}

void ZoQFntSetRenderState(ZoQFnt *font) {
    ZoQFnt *f = Font(font);
    if (!f)
        return;
    ZoQFntApplyRenderState(ZoQFntStream(f), f);
    // Replaces the shared override, so another font measured after this uses this font's space
    // width until its own state is set.
    st.spaceOverride = f->spaceWidth;
}
void ZoQFntSetRenderState2D(ZoQFnt *font) {
    // The 2D variants differ from the plain calls only by this scope, which makes ZoQFntStream
    // pick ZoRndr2DStream.
    Mode2D m;
    ZoQFntSetRenderState(font);
}

void ZoQFntSetScale(ZoQFnt *font, float x, float y) {
    if (ZoQFnt *f = Font(font))
        ZoQFntEmitScale(ZoQFntStream(f), f, x, y);
}
void ZoQFntSetScale2D(ZoQFnt *font, float x, float y) {
    Mode2D m;
    ZoQFntSetScale(font, x, y);
}

void ZoQFntSetPos(ZoQFnt *font, float x, float y, float z) {
    if (ZoQFnt *f = Font(font))
        ZoQFntProjectPos(ZoQFntStream(f), f, x, y, z);
}
void ZoQFntSetPos2D(ZoQFnt *font, float x, float y, float z) {
    Mode2D m;
    ZoQFntSetPos(font, x, y, z);
}

void ZoQFntSetColour(ZoQFnt *font, uint32_t colour) {
    if (ZoQFnt *f = Font(font))
        ZoQFntUploadPacket(ZoQFntStream(f), f, colour);
}
void ZoQFntSetColour2D(ZoQFnt *font, uint32_t colour) {
    Mode2D m;
    ZoQFntSetColour(font, colour);
}

void ZoQFntSetMatrix(ZoQFnt *font, const VuMtx *matrix) {
    if (ZoQFnt *f = Font(font))
        ZoQFntSetMatrix(ZoQFntStream(f), f, matrix);
}
void ZoQFntSetMatrix2D(ZoQFnt *font, const VuMtx *matrix) {
    Mode2D m;
    ZoQFntSetMatrix(font, matrix);
}

void ZoQFntSetSize(ZoQFnt *font, float width, float height) {
    ZoQFnt *f = Font(font);
    if (!f)
        return;
    // The scales make the font's height come out as height * 18 and its 'M' as width * 7, whatever
    // the font's own size. For a font 24 high with an 'M' 14 wide, a size of 1 by 1 gives ys =
    // 0.75 and xs = 0.5.
    const float ys = height * 18.0f / f->height;
    const uint16_t m = ZoQFntGetGlyph(f, 'M');
    const float xs = m != ZOQFNT_NO_GLYPH && GlyphWidth(f, m) > 0.0f
                         ? width * 7.0f / GlyphWidth(f, m)
                         : ys / height;
    // Sent to the current mode's stream and to the 2D one, so both print at the same size.
    ZoQFntSetScale(f, xs, ys);
    ZoQFntSetScale2D(f, xs, ys);
}

// ---- Printing ---------------------------------------------------------------

void ZoQFntPrintGlyphs(ZoQFnt *font, const uint16_t *glyphs) {
    if (ZoQFnt *f = Font(font))
        ZoQFntDrawChars(ZoQFntStream(f), f, glyphs, st.mode);
}
void ZoQFntPrintGlyphs2D(ZoQFnt *font, const uint16_t *glyphs) {
    Mode2D m;
    ZoQFntPrintGlyphs(font, glyphs);
}
void ZoQFntPrintGlyphs3D(ZoQFnt *font, const uint16_t *glyphs) {
    Mode3D m;
    ZoQFntPrintGlyphs(font, glyphs);
}

void ZoQFntPrint(ZoQFnt *font, const char *text) {
    ZoQFnt *f = Font(font);
    if (!f)
        return;
    uint16_t glyphs[kTextBuffer];
    // At most kTextBuffer - 1 = 1023 glyphs are printed; the rest of the text is dropped.
    ZoQFntStrToGlyphs(f, text, glyphs, kTextBuffer);
    ZoQFntPrintGlyphs(f, glyphs);
}
void ZoQFntPrint2D(ZoQFnt *font, const char *text) {
    Mode2D m;
    ZoQFntPrint(font, text);
}
void ZoQFntPrint3D(ZoQFnt *font, const char *text) {
    Mode3D m;
    ZoQFntPrint(font, text);
}

void ZoQFntVPrint(ZoQFnt *font, const char *format, va_list args) {
    char text[kTextBuffer];
    std::vsnprintf(text, sizeof text, format, args);
    ZoQFntPrint(font, text);
}

void ZoQFntPrintf(ZoQFnt *font, int x, int y, int alignment, const char *format, ...) {
    // Opened before the text is measured, so that measuring and drawing run under the same mode.
    Mode2D m;
    char text[kTextBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ZoQFnt *f = Font(font);
    const int w = int(ZoQFntStrWidth(f, text));
    // 1 puts the text's right end at x, 2 its middle, and other values its left end. For x = 320
    // and a width of 100 the text starts at 220, 270 or 320.
    if (alignment == 1)
        x -= w;
    else if (alignment == 2)
        x -= w / 2;
    if (!f)
        return;
    ZoQFntProjectPos(ZoRndr2DStream, f, float(x), float(y), 0.0f);
    ZoQFntPrint(f, text);
}

float ZoQFntPrintWrapped(ZoQFnt *font, const uint16_t *glyphs, uint32_t colour, const VuMtx *matrix,
                         float x, float y, float z, float xScale, float yScale, float maxWidth,
                         float lineSpacing) {
    ZoQFnt *f = Font(font);
    // This variant draws into the font's own stream whatever the current mode, so a font without a
    // material prints nothing.
    if (!f || !f->mtl)
        return 0.0f;
    return ZoQFntPrintWrappedCtx(&f->mtl->stream, f, glyphs, colour, matrix, x, y, z, xScale,
                                 yScale, maxWidth, lineSpacing);
}

namespace {
bool Punctuation(uint16_t g) {
    // Glyph numbers are compared with character codes, so this works for fonts in which these
    // marks have their code as glyph number.
    return g == '!' || g == '?' || g == '.' || g == ',';
}
} // namespace

float ZoQFntPrintWrappedCtx(ZoRndrStream *s, ZoQFnt *font, const uint16_t *glyphs, uint32_t colour,
                            const VuMtx *matrix, float x, float y, float z, float xScale,
                            float yScale, float maxWidth, float lineSpacing) {
    // Fills each line with as many words as fit, draws it at once and returns the height used.
    // Lines before the last are stretched toward maxWidth. On a normal return the override and
    // spacing are put back, while the colour and scale set here stay with the font.
    ZoQFnt *f = Font(font);
    if (!f || !glyphs)
        return 0.0f;
    const float savedOverride = st.spaceOverride, savedSpacing = f->spacing;
    const float S = st.spaceOverride != 0.0f ? st.spaceOverride : f->spaceWidth;
    ZoQFntUploadPacket(s, f, colour);
    ZoQFntEmitScale(s, f, xScale, yScale);
    st.spaceOverride = S;
    const uint16_t space[2] = {' ', 0};
    // Width of one gap with spacing and factors included; the fit test and the stretching both
    // count gaps in this unit.
    const float A = ZoQFntStrWidthW(f, space);
    if (matrix)
        ZoQFntSetMatrix(s, f, matrix);
    // Step from line to line. It is signed: with a negative heightFactor, lines run toward smaller
    // y.
    const float L = f->height * YScale(f) * st.heightFactor;
    uint16_t word[kWordBuffer + 1], line[kWordBuffer + 1];
    int pos = 0, lines = 0;
    while (glyphs[pos]) {
        // Stretching the previous line may have changed the scale or the space override, so each
        // line starts again from the plain values it is measured with.
        ZoQFntSetSpacing(f, savedSpacing);
        ZoQFntEmitScale(s, f, xScale, yScale);
        st.spaceOverride = S;
        int words = 0, absorbed = 0;
        float sum = 0.0f;
        const int lineStart = pos;
        int lineEnd = pos;
        while (glyphs[pos]) {
            const int wordStart = pos;
            int n = 0, wordAbsorbed = 0;
            while (glyphs[pos]) {
                const uint16_t g = glyphs[pos];
                if (g == ' ') {
                    // A space right before punctuation does not end the word, so "why ?" is not
                    // parted there. The space is left out of word[] and counted in wordAbsorbed
                    // instead.
                    if (!Punctuation(glyphs[pos + 1]))
                        break;
                    wordAbsorbed++;
                    pos++;
                    continue;
                }
                if (n >= kWordBuffer) {
                    ZO_ERROR("Wordbuff overflow");
                    return 0.0f;
                }
                word[n++] = g;
                word[n] = 0;
                // With glyphs 10 wide and maxWidth 35, the fourth makes 40 and is left for the
                // next word. The first glyph is taken whatever its width, so the loop always moves
                // on.
                if (n > 1 && ZoQFntStrWidthW(f, word) > maxWidth) {
                    word[--n] = 0; // the word is split before this glyph
                    break;
                }
                pos++;
            }
            word[n] = 0;
            while (glyphs[pos] == ' ')
                pos++;
            const float w = ZoQFntStrWidthW(f, word);
            // words is the number of gaps before the new word. With A = 5, two words of 60
            // together and maxWidth 100, a word of 25 fits (60 + 25 + 10 = 95) and one of 35 does
            // not (105). The first word is accepted untested, so no line stays empty.
            if (words && sum + w + float(words + absorbed + wordAbsorbed) * A > maxWidth) {
                // The word is read again as the start of the next line.
                pos = wordStart;
                break;
            }
            sum += w;
            absorbed += wordAbsorbed;
            words++;
            lineEnd = pos;
        }
        // The line's glyphs, each run of spaces one space, none at the end.
        int n = 0;
        for (int i = lineStart; i < lineEnd; i++) {
            if (glyphs[i] == ' ' && (n == 0 || line[n - 1] == ' '))
                continue;
            if (n >= kWordBuffer) {
                ZO_ERROR("Wordbuff overflow");
                return 0.0f;
            }
            line[n++] = glyphs[i];
        }
        while (n && line[n - 1] == ' ')
            n--;
        line[n] = 0;
        const bool last = glyphs[pos] == 0;
        // A lone word is widened by scale: 160 wide in a maxWidth of 200, it gets 1.25 times
        // xScale.
        if (!last && words == 1 && sum > 0.0f)
            ZoQFntEmitScale(s, f, xScale * maxWidth / sum, yScale);
        else if (!last && words > 1) {
            // The space left over is shared among the gaps, absorbed ones included. With maxWidth
            // 200, three words of 170 together and A = 10, 30 is spread over two gaps of 10, so
            // the override becomes 1.5 * S.
            const int gaps = words + absorbed - 1 > 0 ? words + absorbed - 1 : 0;
            if (gaps && A > 0.0f)
                st.spaceOverride = S * (maxWidth - sum) / (float(gaps) * A);
        }
        ZoQFntProjectPos(s, f, x, y + float(lines) * L * lineSpacing, z);
        // The matrix argument decides between 3D and plain drawing here; the pushed mode is not
        // consulted.
        ZoQFntDrawChars(s, f, line, matrix ? ZOQFNT_MODE_3D : 0);
        lines++;
    }
    st.spaceOverride = savedOverride;
    ZoQFntSetSpacing(f, savedSpacing);
    return float(lines) * L * lineSpacing;
}

// ---- Modes ----------------------------------------------------------------------

uint32_t ZoQFntGetMode() {
    return st.mode;
}

void ZoQFntPushMode(uint32_t mode) {
    // On a full stack the mode is still replaced but the old one is not saved, so nesting has to
    // stay within ZOQFNT_STACK for pushes and pops to match.
    if (st.modeDepth < ZOQFNT_STACK)
        st.modeStack[st.modeDepth++] = st.mode;
    st.mode = mode;
}

void ZoQFntPopMode() {
    if (st.modeDepth > 0)
        st.mode = st.modeStack[--st.modeDepth];
}

int ZoQFntSetCoordMode(int mode) {
    // Sets two groups of values: xf, yf, xo and yo for the renderer's positions, and the width and
    // height factors used for measuring here. The old mode is returned so that a caller can set it
    // again.
    const int previous = st.coordMode;
    st.coordMode = mode;
    const float W = float(ZoVideo.width), H = float(ZoVideo.height);
    switch (mode) {
    case 2:
        // Before the offsets, x = 320 gives 320 / 640 = 0.5 and y = 224 gives 224 * 0.5 / 224 =
        // 0.5.
        st.xf = 1.0f / 640.0f, st.yf = 0.5f / 224.0f, st.xo = st.yo = 1.0f;
        st.widthFactor = st.heightFactor = 1.0f;
        break;
    case 3:
        st.xf = 0.5f, st.yf = -0.5f, st.xo = st.yo = 0.0f;
        // Text 320 wide measures 320 * 2 / 640 = 1. The negative y factors turn the vertical
        // direction round.
        st.widthFactor = 2.0f / 640.0f, st.heightFactor = -2.0f / 224.0f;
        break;
    case 4:
        // Changes measuring only; the position factors of the mode before stay in force.
        st.widthFactor = 1.0f, st.heightFactor = -1.0f;
        break;
    default:
        // Positions count in sixteenths here: x = 5120 is 5120 / 16 = 320, which gives 0.5.
        st.xf = 0.0625f / 640.0f, st.yf = 0.0625f / 224.0f, st.xo = st.yo = 1.0f;
        // A video size of 640 by 448 gives factors of 16 and 8. While a dimension is 0 its factor
        // is 1, which avoids a division by zero.
        st.widthFactor = W > 0 ? 640.0f * 16.0f / W : 1.0f;
        st.heightFactor = H > 0 ? 224.0f * 16.0f / H : 1.0f;
        break;
    }
    return previous;
}

int ZoQFntPushCoordMode(int mode) {
    if (st.coordDepth < ZOQFNT_STACK)
        st.coordStack[st.coordDepth++] = st.coordMode;
    return ZoQFntSetCoordMode(mode);
}

void ZoQFntPopCoordMode() {
    // Goes through ZoQFntSetCoordMode instead of restoring saved factors, so they are worked out
    // from the present video size.
    if (st.coordDepth > 0)
        ZoQFntSetCoordMode(st.coordStack[--st.coordDepth]);
}

int ZoQFntGetCoordMode() {
    return st.coordMode;
}

// The position factors and offsets of the coordinate mode (the renderer's).
void ZoQFntCoordFactors(float *xf, float *yf, float *xo, float *yo) {
    *xf = st.xf, *yf = st.yf, *xo = st.xo, *yo = st.yo;
}

void ZoQFntRelocPtr(uintptr_t newBase, uintptr_t oldBase, void *pointerWord) {
    // Works on a 32-bit pointer word. Unsigned wrap-round lets it move pointers down as well as
    // up: from base 0x1000 to 0x1800, 0x1100 becomes 0x1900.
    uint32_t w;
    std::memcpy(&w, pointerWord, 4);
    w += uint32_t(newBase - oldBase);
    std::memcpy(pointerWord, &w, 4);
}

// Does nothing, like the numbered functions after it; those with a result return a constant
// whatever they are passed.
void ZoQFntNop1() {}
void ZoQFntNop2() {}
void ZoQFntNop3() {}
void ZoQFntNop4() {}
void ZoQFntNop5() {}
int ZoQFntNop6() {
    return 0;
}
void ZoQFntNop7() {}
void ZoQFntNop8() {}
int ZoQFntNopTrue1(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int) {
    return 1;
}
int ZoQFntNopTrue2(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int) {
    return 1;
}
// Drops the text without reading its format or arguments.
void ZoQFntDebugPrintf(int, int, int, const char *, ...) {}
