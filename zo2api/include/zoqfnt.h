#pragma once
// Quick fonts: bitmap text from one texture of glyph cells, a glyph table and
// a sorted character map. Every call that takes a font takes null as the
// default font; with no default font either it does nothing and returns 0
// (0xFFFF for glyph lookups). Text is UTF-8, or zero-terminated strings of
// 16-bit glyph numbers. The mode word picks the render context: bit 1 the
// shared 2D stream, otherwise the stream of the font's own material.
#include <cstdarg>
#include <cstdint>

#include "zoerror.h"

struct ZoMtl;
struct ZoRndrStream;
struct VuMtx;

struct ZoQFntGlyph {
    float u, v;  // top-left of the cell in the texture, texels
    float width; // advance, texels
};
static_assert(sizeof(ZoQFntGlyph) == 12);

struct ZoQFntCharMapEntry {
    uint16_t code, glyph; // sorted by code; padding entries 0xFFFF, 0xFFFF
};
static_assert(sizeof(ZoQFntCharMapEntry) == 4);

// The font record; in a file the two table pointers hold offsets from the
// record's start and the run-time fields are 0.
struct ZoQFnt {
    uint32_t zero;
    uint16_t value;
    uint16_t flags; // ZOQFNT_F_*
    uint32_t size;  // bytes of the record with its tables
    uint32_t glyphCount;
    uint32_t mapCount;     // padding entries included
    float height;          // texels
    float baseline;        // texels from the cell top
    float spaceWidth;      // texels
    uint32_t printCounter; // position packets since the render state
    float spacing;         // added to every advance
    uint32_t source;
    float *xScale, *yScale; // current scales (in the drawing-state block)
    ZoQFntGlyph *glyphs;
    ZoQFntCharMapEntry *map;
    float *metrics; // the metrics quadword of the drawing-state packet
    ZoMtl *mtl;
    uint32_t *colour; // the colour word of the colour packet
    uint32_t *drawState;
    uint32_t pad;
};
static_assert(sizeof(void *) != 4 || sizeof(ZoQFnt) == 80, "font record layout");
static_assert(sizeof(void *) != 4 || __builtin_offsetof(ZoQFnt, glyphs) == 52);
static_assert(sizeof(void *) != 4 || __builtin_offsetof(ZoQFnt, drawState) == 72);

// What the engine reads of an interface font: the interface system's record
// starts with these fields, in this order.
struct ZoQFntGuiFont {
    ZoMtl *mtl; // its texture is the font's
    uint32_t glyphCount;
    uint16_t height, baseline, spacing; // texels
    uint16_t spare;
    float texLeft, texRight; // (right - left) x texture width: the space width
    ZoQFntGlyph *glyphs;
};
static_assert(sizeof(void *) != 4 || sizeof(ZoQFntGuiFont) == 28, "interface font layout");
static_assert(__builtin_offsetof(ZoQFntGuiFont, height) == sizeof(void *) + 4);
static_assert(__builtin_offsetof(ZoQFntGuiFont, texLeft) == sizeof(void *) + 12);
static_assert(sizeof(void *) != 4 || __builtin_offsetof(ZoQFntGuiFont, glyphs) == 24);

constexpr uint16_t ZOQFNT_F_SHARED_TEXTURE = 1; // the font does not own its texture
constexpr uint16_t ZOQFNT_F_3D = 2;
constexpr uint16_t ZOQFNT_NO_GLYPH = 0xFFFF;
constexpr int ZOQFNT_MAX_GLYPHS = 809;
constexpr int ZOQFNT_STACK = 16;

// Mode word bits.
constexpr uint32_t ZOQFNT_MODE_FIXED_DIGITS = 1, ZOQFNT_MODE_2D = 2, ZOQFNT_MODE_3D = 4;

extern ZoQFnt *&ZoQFntDefault;

// ---- Creation ---------------------------------------------------------------
void ZoQFntInitDefault(uint8_t **cursor, uint8_t *end);
// "<name>_ps2.fnt" read at the cursor (aligned to 32); null when unreadable.
ZoQFnt *ZoQFntLoad(const char *name, uint8_t **cursor, uint8_t *end);
// *image: a font file image of size bytes (relocated in place).
ZoQFnt *ZoQFntCreateFromImage(void **image, int size, uint8_t **cursor, uint8_t *end);
// Relocates a font file image and checks its record and tables; the record
// and the texture image (with its size) or null, with a warning.
ZoQFnt *ZoQFntImageOpen(void *image, int size, const void **texture, int *textureSize);
// A ".qfn" record image of size bytes (tables as offsets from its start):
// checked and its tables made pointers; null, with a warning, when bad.
ZoQFnt *ZoQFntRecordOpen(void *record, int size);
// "<name>.qfn" at the cursor (16-aligned), "<name>.pnt" 128-aligned after it;
// null with "unable to create QFont <name>" and the cursor put back.
ZoQFnt *ZoQFntLoad(const char *name, int flags, int plane, uint8_t **cursor, uint8_t **end);
// A copy of the record in the buffer drawing with the source's texture.
ZoQFnt *ZoQFntCreateFromBuffer(ZoQFnt *source, int flags, int plane, uint8_t **cursor,
                               uint8_t **end);
// A header-only record at the cursor drawing an interface font's glyphs
// with a private copy of its material; creation flags in the low 16 bits of
// flagsPlane, the render plane in the high 16. Null for no font or material.
ZoQFnt *ZoQFntCreateFromGui(const ZoQFntGuiFont *gui, uint32_t unused, uint32_t flagsPlane,
                            uint8_t **cursor);
void ZoQFntDestroy(ZoQFnt *font);
void ZoQFntShutdown(); // forgets the default font and resets the unit (tests, restart)

// ---- Lookup and measuring -------------------------------------------------
uint16_t ZoQFntFindGlyph(const ZoQFntCharMapEntry *map, int count, uint16_t code);
uint16_t ZoQFntGetGlyph(ZoQFnt *font, uint16_t code);
void ZoQFntStrToGlyphsW(ZoQFnt *font, uint16_t *text);
int ZoQFntStrToGlyphs(ZoQFnt *font, const char *text, uint16_t *out, int capacity);
float ZoQFntStrWidth(ZoQFnt *font, const char *text);
float ZoQFntStrWidthW(ZoQFnt *font, const uint16_t *glyphs);
float ZoQFntVStrWidth(ZoQFnt *font, const char *format, va_list args);
float ZoQFntGetHeight(ZoQFnt *font);
float ZoQFntGetBaseline(ZoQFnt *font);
void ZoQFntSetSpaceWidth(float width);
float ZoQFntGetSpaceWidth();
float ZoQFntGetWidthFactor();
float ZoQFntGetHeightFactor();

// ---- Drawing state ----------------------------------------------------------
void ZoQFntSetRenderState(ZoQFnt *font);
void ZoQFntSetRenderState2D(ZoQFnt *font);
void ZoQFntSetScale(ZoQFnt *font, float x, float y);
void ZoQFntSetScale2D(ZoQFnt *font, float x, float y);
void ZoQFntSetPos(ZoQFnt *font, float x, float y, float z);
void ZoQFntSetPos2D(ZoQFnt *font, float x, float y, float z);
void ZoQFntSetColour(ZoQFnt *font, uint32_t colour); // 0x80808080 white
void ZoQFntSetColour2D(ZoQFnt *font, uint32_t colour);
void ZoQFntSetMatrix(ZoQFnt *font, const VuMtx *matrix);
void ZoQFntSetMatrix2D(ZoQFnt *font, const VuMtx *matrix);
void ZoQFntSetSize(ZoQFnt *font, float width, float height);

// ---- Printing -----------------------------------------------------------------
void ZoQFntPrint(ZoQFnt *font, const char *text);
void ZoQFntPrint2D(ZoQFnt *font, const char *text);
void ZoQFntPrint3D(ZoQFnt *font, const char *text);
void ZoQFntPrintGlyphs(ZoQFnt *font, const uint16_t *glyphs);
void ZoQFntPrintGlyphs2D(ZoQFnt *font, const uint16_t *glyphs);
void ZoQFntPrintGlyphs3D(ZoQFnt *font, const uint16_t *glyphs);
// alignment 1: x is the right edge, 2: the centre, else the left edge.
void ZoQFntPrintf(ZoQFnt *font, int x, int y, int alignment, const char *format, ...)
    ZO_PRINTF(5, 6);
void ZoQFntVPrint(ZoQFnt *font, const char *format, va_list args);
// The block's height (lines x line height x spacing factor).
float ZoQFntPrintWrapped(ZoQFnt *font, const uint16_t *glyphs, uint32_t colour, const VuMtx *matrix,
                         float x, float y, float z, float xScale, float yScale, float maxWidth,
                         float lineSpacing);
float ZoQFntPrintWrappedCtx(ZoRndrStream *stream, ZoQFnt *font, const uint16_t *glyphs,
                            uint32_t colour, const VuMtx *matrix, float x, float y, float z,
                            float xScale, float yScale, float maxWidth, float lineSpacing);

// ---- Modes ----------------------------------------------------------------------
uint32_t ZoQFntGetMode();
void ZoQFntPushMode(uint32_t mode);
void ZoQFntPopMode();
int ZoQFntSetCoordMode(int mode); // the previous mode
int ZoQFntPushCoordMode(int mode);
void ZoQFntPopCoordMode();
int ZoQFntGetCoordMode();

void ZoQFntRelocPtr(uintptr_t newBase, uintptr_t oldBase, void *pointerWord);
// The coordinate mode's position factors and offsets (modes 1 and 3 use them).
void ZoQFntCoordFactors(float *xf, float *yf, float *xo, float *yo);

// ---- The renderer's half -------------------------------------------------------
// Builds the drawing-state block at the cursor and the font's material;
// non-zero on success. Flags: 2 no alpha blend, 4 / 0x10 filtering, 8 3D,
// 0x20 / 0x40 depth test.
int ZoQFntCreate(ZoQFnt *font, int texture, int flags, int plane, uint8_t **cursor, uint8_t *end);
ZoRndrStream *ZoQFntStream(ZoQFnt *font); // the context the mode word selects
void ZoQFntProjectPos(ZoRndrStream *s, ZoQFnt *font, float x, float y, float z);
void ZoQFntEmitScale(ZoRndrStream *s, ZoQFnt *font, float x, float y);
void ZoQFntSetSpacing(ZoQFnt *font, float spacing);
void ZoQFntUploadPacket(ZoRndrStream *s, ZoQFnt *font, uint32_t colour);
void ZoQFntApplyRenderState(ZoRndrStream *s, ZoQFnt *font);
void ZoQFntSetMatrix(ZoRndrStream *s, ZoQFnt *font, const VuMtx *matrix);
void ZoQFntDrawChars(ZoRndrStream *s, ZoQFnt *font, const uint16_t *glyphs, uint32_t mode);
// The VU1 program block of the font program.
constexpr int ZOQFNT_PROGRAM_BLOCK = 2;

// Empty entry points the game calls.
void ZoQFntNop1();
void ZoQFntNop2();
void ZoQFntNop3();
void ZoQFntNop4();
void ZoQFntNop5();
int ZoQFntNop6(); // 0
void ZoQFntNop7();
void ZoQFntNop8();
int ZoQFntNopTrue1(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int);
int ZoQFntNopTrue2(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int);
void ZoQFntDebugPrintf(int x, int y, int alignment, const char *format, ...) ZO_PRINTF(4, 5);
