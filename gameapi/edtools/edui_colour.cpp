// Colour and grey pickers, the three gradient items and the gradient picker
// menu "GradPick Adjust". Colours convert through the hexcone model; a
// gradient's keys stay sorted because a key never passes its neighbours.
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/edui_local.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace {

// The cast is unchecked, so it may only be given an item that CreatePicker made; command rows and
// gradients have none of the HSV fields.
EduiColourItem *C(EduiItem *item) {
    return static_cast<EduiColourItem *>(item);
}
EduiGradientItem *G(EduiItem *item) {
    return static_cast<EduiGradientItem *>(item);
}

// Packs red into the low byte, then green, then blue, with 0x80 on top. Fractions are cut, not
// rounded: 0.5 gives 127 and 1.0 gives 255. Nothing clamps here, so each channel must already lie
// in 0 to 1.
uint32_t Pack(float r, float g, float b) {
    return uint32_t(uint8_t(int(r * 255.0f))) | uint32_t(uint8_t(int(g * 255.0f))) << 8 |
           uint32_t(uint8_t(int(b * 255.0f))) << 16 | 0x80000000u;
}

// Lays out the four corner colours as two identical rows of left then right, so the blend runs
// across and stays constant downwards.
void Fill4(uint8_t *out, uint32_t left, uint32_t right) {
    std::memcpy(out, &left, 4);
    std::memcpy(out + 4, &right, 4);
    std::memcpy(out + 8, &left, 4);
    std::memcpy(out + 12, &right, 4);
}

// The colour and grey pickers share one struct and differ just in type and handlers. The starting
// hue 180, saturation 1 and value 0.5 convert to RGB (0, 0.5, 0.5), and the two positions are set
// to agree with that hue and value.
EduiItem *CreatePicker(int type, void *id, const EduiColourSet *colours, EduiCallback callback,
                       const char *label) {
    const bool colour = type == EDUI_COLOUR;
    EduiColourItem *c = C(EduiNewItem(sizeof(EduiColourItem), type, id, colours, label,
                                      colour ? eduiColourInput : eduiGreyPickInput,
                                      colour ? eduiColourDraw : eduiGreyPickDraw, eduiItemDestroy));
    if (!c)
        return nullptr;
    c->callback = callback;
    c->huePosition = c->valuePosition = 0.5f;
    c->hue = 180.0f;
    c->saturation = 1.0f;
    c->value = 0.5f;
    EduiHSVToRGB(c->hue, c->saturation, c->value, &c->red, &c->green, &c->blue);
    return c;
}

// The gradient kinds share the same handlers, so the type stored here is what tells them apart
// later, when the picker menu is built and its callbacks run. The destroy handler must be
// eduiGradientDestroy, since a gradient owns its keys.
EduiItem *CreateGradient(int type, void *id, const EduiColourSet *colours, EduiCallback callback,
                         const char *label) {
    return EduiNewCallbackItem<EduiGradientItem>(type, id, colours, callback, label,
                                                 eduiGradientInput, eduiGradientDraw,
                                                 eduiGradientDestroy);
}

// The second button counts only while the first reads zero; the two pressures are never added.
int PressureOr(const ZoPad *pad, int a, int b) {
    return pad->raw[a] ? pad->raw[a] : pad->raw[b];
}

// Draws a marker three columns wide at fraction t of a bar, white down to rowMid and black below
// it, so that it shows on both light and dark colours. Columns are scaled by 16 and rows by 8 to
// get drawing units. With x = 0, w = 42 and t = 0.5 the columns are 21, 20 and 19.
void Marker3(int x, int w, float t, int rowTop, int rowMid, int rowEnd) {
    const int cols[3] = {int(x + 1 + (w - 2) * t), int(x + (w - 2) * t), int(x - 1 + (w - 2) * t)};
    for (int c : cols)
        EduiLine(16 * c, 8 * rowTop, 16 * c, 8 * (rowMid - 1), kEduiWhite);
    for (int c : cols)
        EduiLine(16 * c, 8 * rowMid, 16 * c, 8 * (rowEnd - 1), kEduiBlack);
}

// Closes and destroys the picker: the last thing every picker callback does.
void ClosePicker(EduiMenu *picker) {
    // The menu handed to a picker callback is the picker itself, so after this neither it nor its
    // items may be used.
    eduiMenuClose(picker);
    eduiMenuDestroy(picker);
}

void TestGradientChange(EduiMenu *, EduiItem *, uint32_t) {}

} // namespace

// ---- Conversion ----

void EduiHSVToRGB(float h, float s, float v, float *r, float *g, float *b) {
    // Without saturation the hue has no effect, so every channel is simply the value.
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    // A hue of 360 is the same red as 0; left alone it would give sector 6 and fall into the
    // default case, which is meant for sector 5.
    if (h >= 360.0f)
        h = 0;
    // The circle is cut into six sectors of 60 degrees, and f is how far the hue lies into its
    // sector. Hue 90 at full saturation and value gives i = 1 and f = 0.5, so p = 0 and q = 0.5,
    // and the result is (0.5, 1, 0).
    const int i = int(std::floor(h / 60.0f));
    const float f = h / 60.0f - float(i);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        *r = v, *g = t, *b = p;
        break;
    case 1:
        *r = q, *g = v, *b = p;
        break;
    case 2:
        *r = p, *g = v, *b = t;
        break;
    case 3:
        *r = p, *g = q, *b = v;
        break;
    case 4:
        *r = t, *g = p, *b = v;
        break;
    default:
        *r = v, *g = p, *b = q;
        break;
    }
}

void EduiRGBToHSV(float r, float g, float b, float *h, float *s, float *v) {
    // Value is the largest channel and saturation the spread relative to it. Black has a largest
    // channel of 0 and is caught before the division.
    const float hi = std::fmax(r, std::fmax(g, b)), lo = std::fmin(r, std::fmin(g, b));
    *v = hi;
    *s = hi == 0 ? 0 : (hi - lo) / hi;
    // For a grey the spread is 0 and would divide by zero below. Its hue is reported as 0, so a
    // grey that goes through RGB loses whatever hue it had.
    if (*s == 0) {
        *h = 0;
        return;
    }
    const float d = hi - lo;
    // The largest channel picks the base angle: 0 for red, 120 for green, 240 for blue. The
    // difference of the other two shifts it by up to 60 degrees either way. For (1, 0, 0.5) the
    // red case gives -30, which the wrap below turns into 330.
    if (r == hi)
        *h = 60.0f * ((g - b) / d);
    else if (g == hi)
        *h = 60.0f * (2 + (b - r) / d);
    else
        *h = 60.0f * (4 + (r - g) / d);
    if (*h < 0)
        *h += 360.0f;
}

uint32_t EduiPackHSV(float h, float s, float v) {
    float r, g, b;
    EduiHSVToRGB(h, s, v, &r, &g, &b);
    return Pack(r, g, b);
}

// ---- Pickers ----

EduiItem *eduiItemCreateColour(void *id, const EduiColourSet *colours, EduiCallback callback,
                               const char *label) {
    return CreatePicker(EDUI_COLOUR, id, colours, callback, label);
}

EduiItem *eduiItemCreateGreyPick(void *id, const EduiColourSet *colours, EduiCallback callback,
                                 const char *label) {
    return CreatePicker(EDUI_GREY_PICK, id, colours, callback, label);
}

// Sets the positions along with the colour, because eduiColourInput derives hue and value from
// them again and would otherwise overwrite what was set here. The red, green and blue fields are
// not touched; they follow on the next input call that gets as far as the conversion. Hue is in
// degrees, the other two in 0 to 1.
void eduiColourSetHSV(EduiItem *item, float hue, float saturation, float value) {
    EduiColourItem *c = C(item);
    c->hue = hue;
    c->saturation = saturation;
    c->value = value;
    c->valuePosition = value;
    c->huePosition = hue / 360.0f;
}

// The returned pointer leads into the item itself, so it is valid only as long as the item is.
float *eduiColourSetRGB(EduiItem *item, float red, float green, float blue) {
    float h, s, v;
    EduiRGBToHSV(red, green, blue, &h, &s, &v);
    eduiColourSetHSV(item, h, s, v);
    return &C(item)->hue;
}

// The left stick moves the cross-hair and L2 and R2 change the saturation, all scaled by the
// elapsed time. With a pressure of 200 and seconds at 0.1, the saturation moves by 0.1. L2 wins if
// both are held.
int eduiColourInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds) {
    EduiColourItem *c = C(item);
    const float sx = float(EduiStick(pad->raw[ZOPAD_RAW_LEFT_X]));
    const float sy = float(EduiStick(pad->raw[ZOPAD_RAW_LEFT_Y]));
    c->huePosition = std::fmin(std::fmax(c->huePosition + sx * seconds * 0.01f, 0.0f), 1.0f);
    c->valuePosition = std::fmin(std::fmax(c->valuePosition + sy * seconds * 0.01f, 0.0f), 1.0f);
    const int l2 = pad->raw[kEduiPressL2], r2 = pad->raw[kEduiPressR2];
    if (l2 > 0) {
        c->saturation = std::fmax(c->saturation - float(l2) * seconds * 0.005f, 0.0f);
        // Leaving here skips the conversion and the cross button, so hue, value and RGB keep their
        // earlier values until a call finds both triggers released.
        return 1;
    }
    if (r2 > 0) {
        c->saturation = std::fmin(c->saturation + float(r2) * seconds * 0.005f, 1.0f);
        return 1;
    }
    c->hue = c->huePosition * 360.0f;
    c->value = c->valuePosition;
    EduiHSVToRGB(c->hue, c->saturation, c->value, &c->red, &c->green, &c->blue);
    // Must stay last: the callback may close and destroy the menu that holds this item, as
    // eduiGradPickEdit does.
    EduiCallOnCross(menu, item, pad, c->callback);
    return 0;
}

int eduiColourDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    EduiColourItem *c = C(item);
    EduiPlace(item, x, y);
    // F is the height of the hue and value field, Q that of the saturation bar and of the swatch
    // below it. For w = 160 they are 120 and 20, so the parts add up to 160, the height returned.
    const int F = w * 3 / 4, Q = w / 8;
    // Red, yellow, green, cyan, blue, magenta and red again, with red in the low byte. The first
    // colour is repeated so that the sixth band has a right-hand edge.
    static const uint32_t kBounds[7] = {0x800000ff, 0x8000ffff, 0x8000ff00, 0x80ffff00,
                                        0x80ff0000, 0x80ff00ff, 0x800000ff};
    for (int k = 0; k < 6; k++) {
        // Both edges come from the same formula, so one band ends exactly where the next begins
        // and integer division leaves no gap.
        const int x0 = 16 * x + 16 * w * k / 6, x1 = 16 * x + 16 * w * (k + 1) / 6;
        uint32_t prevL = kEduiBlack, prevR = kEduiBlack;
        for (int j = 0; j < 8; j++) {
            // Scales each channel to j/8 of its strength and keeps the top byte at 0x80. At j = 4
            // a channel of 255 becomes 127.
            auto toward = [j](uint32_t c) {
                uint32_t out = 0x80000000u;
                for (int b = 0; b < 3; b++)
                    out |= (((c >> (8 * b)) & 0xff) * uint32_t(j) / 8) << (8 * b);
                return out;
            };
            const uint32_t l = toward(kBounds[k]), r = toward(kBounds[k + 1]);
            uint8_t colours[16];
            std::memcpy(colours, &prevL, 4);
            std::memcpy(colours + 4, &prevR, 4);
            std::memcpy(colours + 8, &l, 4);
            std::memcpy(colours + 12, &r, 4);
            // F needs no factor of 8 here: eight strips of F units make up the F rows of 8 units
            // each.
            EduiGradient(x0, 8 * y + j * F, x1 - x0, F, colours);
            // The lower edge of this strip becomes the upper edge of the next, which keeps the
            // blend continuous down the band.
            prevL = l;
            prevR = r;
        }
    }
    // Value grows downwards, matching the field, which starts black at the top.
    const int vrow = y + int(F * c->valuePosition), hcol = x + int(w * c->huePosition);
    EduiLine(16 * x, 8 * vrow, 16 * (x + w - 1), 8 * vrow, kEduiWhite);
    EduiLine(16 * hcol, 8 * y, 16 * hcol, 8 * (y + F - 1), kEduiWhite);
    uint8_t bar[16];
    const uint32_t grey = Pack(c->value, c->value, c->value);
    // The bar runs from saturation 0 to 1 at the current hue and value, so the marker's place on
    // it is the saturation itself.
    Fill4(bar, grey, EduiPackHSV(c->hue, 1.0f, c->value));
    EduiGradient(16 * x, 8 * (y + F), 16 * w, 8 * Q, bar);
    Marker3(x, w, c->saturation, y + F, y + F + Q / 2, y + F + Q);
    uint8_t swatch[16];
    // Packed from HSV and not from the red, green and blue fields, which lag behind while a
    // trigger is held.
    const uint32_t col = EduiPackHSV(c->hue, c->saturation, c->value);
    Fill4(swatch, col, col);
    EduiGradient(16 * x, 8 * (y + F + Q), 16 * w, 8 * Q, swatch);
    return w;
}

// Only the value can be changed. A nudge returns at once, so the cross button is looked at only in
// calls where the shoulders did nothing.
int eduiGreyPickInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float) {
    EduiColourItem *c = C(item);
    if (EduiShoulderNudge(pad, &c->value, 0.0f, 1.0f))
        return 1;
    // eduiGradPickEdit copies all three components into the key, so hue and saturation are cleared
    // to keep the result grey, whatever eduiColourSetHSV put there.
    c->hue = c->saturation = 0;
    EduiCallOnCross(menu, item, pad, c->callback);
    return 0;
}

int eduiGreyPickDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    EduiColourItem *c = C(item);
    EduiPlace(item, x, y);
    uint8_t bar[16];
    Fill4(bar, kEduiBlack, kEduiWhite);
    EduiGradient(16 * x, 8 * y, 16 * w, 8 * (w / 4), bar);
    Marker3(x, w, c->value, y, y + w / 8, y + w / 4);
    return w / 4;
}

// ---- Gradients ----

EduiItem *eduiItemCreateGradient(void *id, const EduiColourSet *colours, EduiCallback callback,
                                 const char *label) {
    return CreateGradient(EDUI_GRADIENT, id, colours, callback, label);
}

EduiItem *eduiItemCreateGreyGradient(void *id, const EduiColourSet *colours, EduiCallback callback,
                                     const char *label) {
    return CreateGradient(EDUI_GREY_GRADIENT, id, colours, callback, label);
}

// Each notifier may be null, as the picker callbacks test them before calling. For this type the
// picker offers a plain "Edit" command instead of a colour field, and Copy and Paste leave the
// shared clipboard alone, so the notifiers do the actual work.
EduiItem *eduiItemCreateGradientEx(void *id, const EduiColourSet *colours, EduiCallback callback,
                                   EduiGradientNotify onEdit, EduiGradientNotify onAdd,
                                   EduiGradientNotify onDelete, EduiGradientNotify onCopy,
                                   EduiGradientNotify onPaste, const char *label) {
    EduiItem *item = CreateGradient(EDUI_GRADIENT_EX, id, colours, callback, label);
    if (!item)
        return nullptr;
    EduiGradientItem *g = G(item);
    g->onEdit = onEdit;
    g->onAdd = onAdd;
    g->onDelete = onDelete;
    g->onCopy = onCopy;
    g->onPaste = onPaste;
    return item;
}

// Change a key's colour through this or eduiGradientKeySetRGB. Drawing uses the packed colour
// while eduiGradientGetKeys converts the HSV fields, so writing one alone makes the two disagree.
void eduiGradientKeySetHSV(EduiGradientKey *key, float hue, float saturation, float value) {
    key->hue = hue;
    key->saturation = saturation;
    key->value = value;
    key->colour = EduiPackHSV(hue, saturation, value);
}

void eduiGradientKeySetRGB(EduiGradientKey *key, float red, float green, float blue) {
    // Packed straight from the given RGB, which avoids rounding from a trip through HSV.
    key->colour = Pack(red, green, blue);
    EduiRGBToHSV(red, green, blue, &key->hue, &key->saturation, &key->value);
}

// Allocates a key that the item then owns, links it in by position and selects it. The position is
// not clamped, so the caller must keep it in 0 to 1. Returns null, with the list unchanged, if
// memory runs out.
EduiGradientKey *eduiGradientInsertKey(EduiItem *item, float position, float hue, float saturation,
                                       float value) {
    EduiGradientItem *g = G(item);
    auto *key = static_cast<EduiGradientKey *>(ZO_MALLOC(sizeof(EduiGradientKey)));
    if (!key)
        return nullptr;
    *key = EduiGradientKey{};
    key->position = position;
    eduiGradientKeySetHSV(key, hue, saturation, value);
    // After every key whose position is not above the new one.
    EduiGradientKey *after = nullptr;
    // Stopping at the first higher key relies on the list being sorted. With keys at 0, 0.5 and 1,
    // another at 0.5 goes behind the existing one, so equal positions keep their order of
    // insertion.
    for (EduiGradientKey *k = g->keys; k && k->position <= position; k = k->next)
        after = k;
    // The new key's own links are filled first, since after->next is still needed to find its
    // successor. A null after means the key becomes the new head.
    key->prev = after;
    key->next = after ? after->next : g->keys;
    if (key->next)
        key->next->prev = key;
    if (after)
        after->next = key;
    else
        g->keys = key;
    g->current = key;
    return key;
}

EduiGradientKey *eduiGradientAddKey(EduiItem *item, float position, float red, float green,
                                    float blue) {
    float h, s, v;
    EduiRGBToHSV(red, green, blue, &h, &s, &v);
    return eduiGradientInsertKey(item, position, h, s, v);
}

// The key must belong to this item. It is unlinked before it is freed because unlinking needs its
// neighbours, and the caller's pointer is dead afterwards.
void eduiGradientRemoveKey(EduiItem *item, EduiGradientKey *key) {
    EduiGradientItem *g = G(item);
    EduiUnlink<EduiGradientKey>(key, g->keys, nullptr, g->current);
    ZO_FREE(key);
}

// Fills at most max rows but returns the full number of keys: five keys with max = 3 fill three
// rows and return 5. A max of 0 therefore just counts.
int eduiGradientGetKeys(EduiItem *item, uint32_t (*out)[9], int max) {
    int n = 0;
    for (EduiGradientKey *k = G(item)->keys; k; k = k->next, n++) {
        if (n >= max)
            continue;
        float rgb[3];
        EduiHSVToRGB(k->hue, k->saturation, k->value, &rgb[0], &rgb[1], &rgb[2]);
        const float f[7] = {k->position, k->hue, k->saturation, k->value, rgb[0], rgb[1], rgb[2]};
        // Words 0 to 6 hold the raw bits of floats (position, HSV, RGB), not converted integers;
        // the reader must copy them back the same way.
        std::memcpy(out[n], f, sizeof f);
        out[n][7] = k->colour;
        out[n][8] = k->user;
    }
    return n;
}

// Keys go first, as the list can't be reached once the item is destroyed; each next pointer is
// read before its key is freed.
void eduiGradientDestroy(EduiMenu *menu, EduiItem *item) {
    EduiGradientItem *g = G(item);
    while (g->keys) {
        EduiGradientKey *next = g->keys->next;
        ZO_FREE(g->keys);
        g->keys = next;
    }
    eduiItemDestroy(menu, item);
}

int eduiGradientInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float) {
    EduiGradientItem *g = G(item);
    // Unlike the pickers' callback, this one runs on every input call and receives the held
    // buttons, whether or not anything changed.
    if (g->callback)
        g->callback(menu, item, pad->buttons);
    // Tested before the check for a current key, so the picker can be opened on an empty gradient
    // and its "Add" can make the first key.
    if (pad->pressed & ZOPAD_CROSS) {
        eduiGradPickOpen(menu, item);
        return 0;
    }
    if (!g->current)
        g->current = g->keys;
    if (!g->current)
        return 0;
    if (pad->pressed & ZOPAD_LEFT) {
        if (g->current->prev)
            g->current = g->current->prev;
        return 1;
    }
    if (pad->pressed & ZOPAD_RIGHT) {
        if (g->current->next)
            g->current = g->current->next;
        return 1;
    }
    // While a direction is still held after the press that changed the selection, the shoulder
    // buttons are ignored and no key moves.
    if (pad->buttons & (ZOPAD_LEFT | ZOPAD_RIGHT))
        return 1;
    const int L = PressureOr(pad, kEduiPressL1, kEduiPressL2);
    const int R = PressureOr(pad, kEduiPressR1, kEduiPressR2);
    EduiGradientKey *k = g->current;
    if (L > 0) {
        const float floor = k->prev ? k->prev->position : 0.0f;
        // The step depends on pressure per call, not on elapsed time: 240 / 15360 is 1/64, so 64
        // such calls cross the whole range. Stopping at the neighbour's position keeps the list
        // sorted without relinking; two keys may meet but not swap.
        k->position = std::fmax(k->position - float(L) / 15360.0f, floor);
        // Makes the next 60 draws show the key's position in place of the label; eduiGradientDraw
        // counts it down.
        g->shown = 60;
    } else if (R > 0) {
        const float ceiling = k->next ? k->next->position : 1.0f;
        k->position = std::fmin(k->position + float(R) / 15360.0f, ceiling);
        g->shown = 60;
    }
    return 0;
}

int eduiGradientDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    EduiGradientItem *g = G(item);
    EduiPlace(item, x, y);
    // The height is a quarter of 1.25 times the font height, rounded down: a font height of 32
    // gives 40 and then 10. The text starts at the top and the colour bar fills the lower half.
    const int G2 = int(std::floor(EduiFontHeight() * 1.25f)) >> 2;
    EduiCellRect(x, y, w, G2, EduiBackColour(item));
    const uint32_t tc = EduiTextColour(item);
    if (g->shown > 0 && g->current) {
        char text[32];
        std::snprintf(text, sizeof text, "%1.03f", double(g->current->position));
        // 8 * (2 * x + w) is the middle of the item in 16-unit columns, written so that an odd
        // width keeps its half column.
        EduiText(8 * (2 * x + w), y, 2, tc, text);
        g->shown--;
    } else {
        EduiText(8 * (2 * x + w), y, 2, tc, item->label);
    }
    const int half = G2 / 2;
    // A blend needs two keys, so a single key shows only its marker, and nothing is filled before
    // the first key or after the last.
    for (EduiGradientKey *k = g->keys; k && k->next; k = k->next) {
        const int x0 = 16 * x + int(16 * w * k->position);
        const int x1 = 16 * x + int(16 * w * k->next->position);
        uint8_t colours[16];
        Fill4(colours, k->colour, k->next->colour);
        EduiGradient(x0, 8 * (y + half), x1 - x0, 8 * half, colours);
    }
    for (EduiGradientKey *k = g->keys; k; k = k->next) {
        // The marker is five columns wide and starts two to the left, which centres it on the key.
        // It also stands two rows above the bar.
        const int col = x + int(w * k->position) - 2, row = y + half - 2;
        EduiCellRect(col, row, 5, half + 2, k->colour);
        EduiOutline(16 * col, 8 * row, 16 * 5, 8 * (half + 2),
                    k == g->current ? kEduiWhite : kEduiBlack);
    }
    return G2;
}

// ---- Gradient picker ----

void eduiGradPickOpen(EduiMenu *menu, EduiItem *gradient) {
    EduiGradientItem *g = G(gradient);
    EduiMenu *picker = eduiMenuCreate(menu->x + 10, menu->y + 40, 180, 250, menu->font,
                                      eduiMenuDestroyCb, "GradPick Adjust");
    if (!picker)
        return;
    const EduiColourSet *c = &Edui.managerColours;
    EduiItem *first = nullptr;
    if (gradient->type == EDUI_GRADIENT)
        first = eduiItemCreateColour(gradient, c, eduiGradPickEdit, "Colourpick");
    else if (gradient->type == EDUI_GREY_GRADIENT)
        first = eduiItemCreateGreyPick(gradient, c, eduiGradPickEdit, "Colourpick");
    else
        first = eduiItemCreateCommand(gradient, c, 0, 0, eduiGradPickEdit, "Edit");
    // The extended type must be left out: its first row is a command, and eduiColourSetHSV would
    // cast it to a picker and write fields it doesn't have. Without a current key the picker keeps
    // its own starting colour.
    if (first && gradient->type != EDUI_GRADIENT_EX && g->current)
        eduiColourSetHSV(first, g->current->hue, g->current->saturation, g->current->value);
    if (first)
        eduiMenuAddItem(picker, first);
    struct Row {
        const char *label;
        EduiCallback cb;
    } rows[4] = {{"Add", eduiGradPickAdd},
                 {"Del", eduiGradPickDel},
                 {"Copy", eduiGradPickCopy},
                 {"Paste", eduiGradPickPaste}};
    for (const Row &r : rows) {
        const bool paste = r.cb == eduiGradPickPaste;
        EduiItem *item = paste ? eduiItemCreateColourCommand(gradient, c, 0, 0, r.cb, r.label)
                               : eduiItemCreateCommand(gradient, c, 0, 0, r.cb, r.label);
        // A row that can't be created is left out and the menu still opens with the others.
        if (!item)
            continue;
        // These two rows take over the gradient's type. eduiGradPickCopy and eduiGradPickPaste
        // don't depend on it; they read the type from the gradient itself.
        if (r.cb == eduiGradPickCopy || paste)
            item->type = gradient->type;
        eduiMenuAddItem(picker, item);
    }
    eduiMenuOpen(menu, picker);
}

void eduiGradPickEdit(EduiMenu *menu, EduiItem *item, uint32_t held) {
    EduiItem *gi = static_cast<EduiItem *>(item->id);
    EduiGradientItem *g = G(gi);
    if (g->current) {
        // Tests the row's type, not the gradient's, because only a real picker row has HSV fields
        // to read. The notifier runs after the key is written, so it sees the new colour.
        if (item->type == EDUI_COLOUR || item->type == EDUI_GREY_PICK)
            eduiGradientKeySetHSV(g->current, C(item)->hue, C(item)->saturation, C(item)->value);
        if (g->onEdit)
            g->onEdit(menu, item, held, g->current, gi->type, gi);
    }
    ClosePicker(menu);
}

void eduiGradPickAdd(EduiMenu *menu, EduiItem *item, uint32_t held) {
    EduiItem *gi = static_cast<EduiItem *>(item->id);
    EduiGradientItem *g = G(gi);
    EduiGradientKey *k = g->current;
    EduiGradientKey *made;
    if (k) {
        // The new key goes halfway to the next one, or to 1.0 after the last, and copies the
        // current colour. With keys at 0.25 and 0.75 and the first selected, it lands at 0.5.
        const float end = k->next ? k->next->position : 1.0f;
        made = eduiGradientInsertKey(gi, (k->position + end) / 2, k->hue, k->saturation, k->value);
    } else {
        // Value 1 with no saturation makes the first key white, at the start of the bar.
        made = eduiGradientInsertKey(gi, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (made && g->onAdd)
        g->onAdd(menu, item, held, made, gi->type, gi);
    ClosePicker(menu);
}

void eduiGradPickDel(EduiMenu *menu, EduiItem *item, uint32_t held) {
    EduiItem *gi = static_cast<EduiItem *>(item->id);
    EduiGradientItem *g = G(gi);
    // Told before the removal, while the key still exists; the key passed is null when none is
    // selected. The selection is read again afterwards, so a change made by the notifier decides
    // which key goes.
    if (g->onDelete)
        g->onDelete(menu, item, held, g->current, gi->type, gi);
    if (g->current)
        eduiGradientRemoveKey(gi, g->current);
    ClosePicker(menu);
}

void eduiGradPickCopy(EduiMenu *menu, EduiItem *item, uint32_t held) {
    EduiItem *gi = static_cast<EduiItem *>(item->id);
    EduiGradientItem *g = G(gi);
    if (EduiGradientKey *k = g->current) {
        // The clipboard lives in the shared Edui state, so a colour can be carried from one
        // gradient to another. Colour and grey have separate slots and don't overwrite each other.
        if (gi->type == EDUI_GRADIENT) {
            Edui.clipHue = k->hue;
            Edui.clipSat = k->saturation;
            Edui.clipVal = k->value;
        } else if (gi->type == EDUI_GREY_GRADIENT) {
            Edui.clipGrey = k->value;
        }
        if (g->onCopy)
            g->onCopy(menu, item, held, k, gi->type, gi);
    }
    ClosePicker(menu);
}

void eduiGradPickPaste(EduiMenu *menu, EduiItem *item, uint32_t held) {
    EduiItem *gi = static_cast<EduiItem *>(item->id);
    EduiGradientItem *g = G(gi);
    if (EduiGradientKey *k = g->current) {
        // Goes through eduiGradientKeySetHSV so the packed colour is updated too. The grey case
        // sets hue and saturation to 0, since only a value was stored.
        if (gi->type == EDUI_GRADIENT)
            eduiGradientKeySetHSV(k, Edui.clipHue, Edui.clipSat, Edui.clipVal);
        else if (gi->type == EDUI_GREY_GRADIENT)
            eduiGradientKeySetHSV(k, 0.0f, 0.0f, Edui.clipGrey);
        if (g->onPaste)
            g->onPaste(menu, item, held, k, gi->type, gi);
    }
    ClosePicker(menu);
}

// ---- Shared settings ----

const EduiColourSet *eduiManagerColours() {
    return &Edui.managerColours;
}

// Copies the whole set into the shared storage, so the caller's struct may go away and a pointer
// from eduiManagerColours sees the new colours.
void eduiSetManagerColours(const EduiColourSet *colours) {
    Edui.managerColours = *colours;
}

// Any type other than EDUI_GRADIENT gives the grey variant. The result blends from black at 0 to
// white at 1, with the white key selected because it was inserted last.
EduiItem *EduiTestGradient(int type) {
    EduiItem *g =
        type == EDUI_GRADIENT
            ? eduiItemCreateGradient(reinterpret_cast<void *>(intptr_t(1)), &kEduiDefaultColours,
                                     TestGradientChange, "GradPick")
            : eduiItemCreateGreyGradient(reinterpret_cast<void *>(intptr_t(1)),
                                         &kEduiDefaultColours, TestGradientChange, "GreyGradPick");
    if (g) {
        eduiGradientInsertKey(g, 0.0f, 0.0f, 0.0f, 0.0f);
        eduiGradientInsertKey(g, 1.0f, 0.0f, 0.0f, 1.0f);
    }
    return g;
}
