#pragma once
// The toolkit's one state record and the drawing helpers its item types
// share. Every primitive goes through these helpers, so the draw trace sees
// exactly what the renderer is given.
#include <cstdint>

#include "gameapi/edtools/edui.h"

struct ZoMtl;
struct EduiGradientKey;

struct EduiState {
    ZoMtl *materials[4];
    EduiItem *lastAdded;
    int drawWidth;
    float upTimer, downTimer;
    EduiMenu *messageBox;
    EduiMenu *testMenus[3];
    intptr_t testSelection;
    EduiDrawTrace trace;
    // Number and channel items.
    int numberRepeat;
    float numberMultiplier;
    float numberFine;
    float stepAcceleration;
    int channelRepeat;
    float channelFine;
    // Keyboard.
    int lowerCase;
    float keyTimers[4]; // up, down, left, right
    char clipboard[64];
    int blink;
    // Colour and grey clipboards.
    float clipHue, clipSat, clipVal;
    float clipGrey;
    EduiColourSet managerColours; // the editor manager's set
    // Directory browser.
    EduiFileSortFn listingSort; // the listing's sort, for the qsort adaptor
    int dirCapacity;
    EduiDirEntry *dirTable; // made once per run, or null
    int dirTableSize;
    int dirCount;      // entries of the latest listing
    EduiMenu *dirMenu; // the menu holding the file item served
    EduiItem *dirItem;
    // Graph items.
    int graphTimerX, graphTimerY; // frames the scaling read-out shows
    int graphCurve, graphDiag1, graphDiag2;
    int graphArg1, graphArg2;
};
extern EduiState Edui;

constexpr EduiColourSet kEduiDefaultColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr uint32_t kEduiWhite = 0x80ffffff, kEduiBlack = 0x80000000, kEduiFrame = 0x80404040,
                   kEduiTitle = 0x807f7f7f;

// Pressure bytes of the pad record.
constexpr int kEduiPressCircle = 8 + 5, kEduiPressL1 = 8 + 8, kEduiPressR1 = 8 + 9,
              kEduiPressL2 = 8 + 10, kEduiPressR2 = 8 + 11;

// The stick mapping shared by the value items: 0 inside the dead band.
int EduiStick(int raw);
float EduiFontHeight();

// 2D units.
void EduiRect(int x, int y, int w, int h, uint32_t colour);
void EduiOutline(int x, int y, int w, int h, uint32_t colour);
void EduiGradient(int x, int y, int w, int h, const uint8_t *colours);
void EduiLine(int x1, int y1, int x2, int y2, uint32_t colour);
void EduiPolygon(const int *points, int count, uint32_t colour);
void EduiStrip(const int *points, int count, uint32_t colour);
void EduiSprite(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float ua, float va,
                float ub, float vb);
// Text at 2D x (alignment 0 left, 1 right, 2 centre) on the cell row.
void EduiText(int x, int row, int align, uint32_t colour, const char *text);
// Cells.
inline void EduiCellRect(int col, int row, int w, int h, uint32_t colour) {
    EduiRect(16 * col, 8 * row, 16 * w, 8 * h, colour);
}
// Three marker lines at the columns c + 1, c, c - 1 from row a to row b.
void EduiMarker(int c1, int c0, int cm, int rowFrom, int rowTo, uint32_t colour);
// Keeps where the item was drawn, for the menu's picking.
void EduiPlace(EduiItem *item, int x, int y);
// Calls callback (when there is one) on CROSS.
void EduiCallOnCross(EduiMenu *menu, EduiItem *item, const ZoPad *pad, EduiCallback callback);
// The text colour and background of an item in its selected state.
uint32_t EduiTextColour(const EduiItem *item);
uint32_t EduiBackColour(const EduiItem *item);
// A fresh item record of size bytes with its head filled (the label copied,
// the type's input, draw and destroy functions); null when memory is short.
EduiItem *EduiNewItem(int size, int type, void *id, const EduiColourSet *colours, const char *label,
                      EduiInputFn input, EduiDrawFn draw, EduiDestroyFn destroy);
// Shoulder pressure (L1, else L2, down; R1, else R2, up) moves a value by
// pressure / 4192 within lo..hi; false when neither side is pressed.
bool EduiShoulderNudge(const ZoPad *pad, float *value, float lo, float hi);
// Frees an item together with a heap text of its record.
void EduiDestroyWithText(EduiMenu *menu, EduiItem *item, char *text);
char *EduiCopy(const char *text); // heap copy, null for null or when memory is short
// The packed colour of hue, saturation and value.
uint32_t EduiPackHSV(float h, float s, float v);
void EduiHSVToRGB(float h, float s, float v, float *r, float *g, float *b);
void EduiRGBToHSV(float r, float g, float b, float *h, float *s, float *v);
void EduiKeyboardReset();
// Copies text into a heap string, growing it when it is too short; the old
// one stays when memory is short.
void EduiReplaceText(char **slot, const char *text);
// The label and a value shown with format, on one line (alignment 0 left,
// 2 centred) or centred on two; the rows drawn.
int EduiDrawNamed(EduiItem *item, int x, int y, int w, const char *format, const char *value,
                  bool twoLines, int align);
void EduiFileReset();
void EduiFileInitTable();
void EduiGraphReset();
// Takes node out of its doubly linked chain, moving current off it onto a
// neighbour; last is null for a chain that keeps no tail.
template <class T> void EduiUnlink(T *node, T *&first, T **last, T *&current) {
    if (current == node)
        current = node->next ? node->next : node->prev;
    if (node->prev)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else if (last)
        *last = node->prev;
}
// EduiNewItem for an item record T that calls callback back when it changes.
template <class T>
T *EduiNewCallbackItem(int type, void *id, const EduiColourSet *colours, EduiCallback callback,
                       const char *label, EduiInputFn input, EduiDrawFn draw,
                       EduiDestroyFn destroy) {
    auto *item = static_cast<T *>(
        EduiNewItem(int(sizeof(T)), type, id, colours, label, input, draw, destroy));
    if (item)
        item->callback = callback;
    return item;
}
// A text-typed item record T (text and file items) showing its value quoted.
template <class T>
T *EduiNewQuotedItem(void *id, const EduiColourSet *colours, EduiCallback callback,
                     const char *label, EduiInputFn input, EduiDrawFn draw, EduiDestroyFn destroy) {
    T *item = EduiNewCallbackItem<T>(EDUI_TEXT, id, colours, callback, label, input, draw, destroy);
    if (item)
        item->format = EduiCopy("\"%s\"");
    return item;
}
