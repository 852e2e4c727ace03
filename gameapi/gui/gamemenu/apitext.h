#pragma once
// Menu text: UTF-8 through the quick fonts, a single-line printer with
// colour codes ("~0".."~9", "~~" back to the call's colour) and a wrapping
// printer of at most eight lines with forced breaks ("\n" as two characters).
// Alignment bits: 2 x is the left edge, 8 the right edge, else centred; 1 the
// first line's top at y, 4 the last line's bottom, else centred.
#include <cstdint>

#include "zoerror.h"

struct ZoQFnt;

constexpr int APITEXT_MAX_LINES = 8;
constexpr int APITEXT_LINE_BYTES = 512;

struct ApiTextBox {
    float x, y, width, height;
};

void apitextReset();
void apitextSetDefaultFont(ZoQFnt *font);
void apitextSetFont(ZoQFnt *font);
ZoQFnt *apitextLoadFont(const char *name, int loaderArg, uint8_t **top, uint8_t *end, int sizeArg);
void apitextFreeFonts();
void apitextBegin();
void apitextPrintLine(const char *text, int align, int r, int g, int b, int alpha, float x, float y,
                      float z, float width, float height);
// The number of lines, or -1 when nothing could be printed.
int apitextPrint(const char *text, int align, int r, int g, int b, int maxLines, ApiTextBox *box,
                 int measureOnly, int alpha, float x, float y, float z, float width, float height,
                 float depth, float wrap);
void apitextPrintLineShadow(const char *text, int align, int r, int g, int b, int alpha, float x,
                            float y, float z, float width, float height);
int apitextPrintShadow(const char *text, int align, int r, int g, int b, int maxLines,
                       ApiTextBox *box, int measureOnly, int alpha, float x, float y, float z,
                       float width, float height, float depth, float wrap);
void apitextPrintLineOpaque(const char *text, int align, int r, int g, int b, float x, float y,
                            float z, float width, float height);
int apitextPrintOpaque(const char *text, int align, int r, int g, int b, int maxLines, float x,
                       float y, float z, float width, float height, float depth, float wrap);
void apitextPrintf(const char *format, ...) ZO_PRINTF(1, 2);
void apitextDrawBox(int kind, float x, float y, float width, float height);
// Glyph numbers of the current font, 0-terminated; colour codes skipped.
int apitextToGlyphs(const char *text, uint16_t *glyphs, int capacity);

// The printer's font: the current one, else the default.
ZoQFnt *apitextFont();
// Told of every line the single-line printer prints (its text, place and
// colour), for those who check what a screen shows.
typedef void (*ApiTextHook)(const char *text, float x, float y, uint32_t colour);
void apitextSetPrintHook(ApiTextHook hook);
