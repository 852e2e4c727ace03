// Number, colour-channel and texture-region items. L1 and R1 step with a
// repeat that waits 30 frames and then speeds up by the step acceleration;
// L2 and R2 move the value in proportion to their pressure; Circle makes the
// analogue move fine and growing. The repeat counter and multiplier belong
// to the module, so a shoulder button held across items carries over.
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/edui_local.h"

#include <cmath>
#include <cstdio>

#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zostring.h"

namespace {

// Shares of the range moved per unit of pressure. At the coarse rate a pressure of 240 gives 240 /
// 61440 = 1/256 of the range per call, so 256 calls cross it; the fine rate starts a hundred times
// slower.
constexpr float kCoarseRate = 1.0f / 61440.0f;
constexpr float kFineStart = kCoarseRate / 100.0f;

EduiNumberItem *N(EduiItem *item) {
    return static_cast<EduiNumberItem *>(item);
}

// The creation functions and setters come here with a null menu and no buttons, so a callback must
// cope with both.
void Notify(EduiMenu *menu, EduiNumberItem *n, uint32_t held) {
    if (n->callback)
        n->callback(menu, n, held);
}

// Keeps the value and its 0..1 share of the range in agreement. Nothing is clamped: a value
// outside the range gives a position outside 0..1. A zero range gives position 0 instead of a
// division by zero.
void SetValue(EduiNumberItem *n, float v) {
    n->value = v;
    n->position = n->range != 0 ? (v - n->min) / n->range : 0.0f;
}

// A step of d from the value, kept in the range, then landed on a multiple of d.
float Step(const EduiNumberItem *n, float d, int up) {
    float v = up ? std::fmin(n->value + d, n->min + n->range) : std::fmax(n->value - d, n->min);
    double vv = v;
    // trunc cuts towards zero, so half a step is added away from zero first to reach the nearest
    // multiple. From 0.1234 up by 0.001: 0.1244 becomes 0.1249, which is 124.9 steps, cut to 124,
    // giving 0.124.
    vv += v > 0 ? d / 2.0 : -d / 2.0;
    return float(std::trunc(vv / d) * d);
}

// The label with the format appended, printed with the value.
void Caption(const EduiNumberItem *n, int asInt, float value, char *out, int size) {
    char format[300];
    // Label and format become one printf format with a single value behind it, so its conversion
    // has to match the branch below: an integer one with asInt, a floating one without.
    std::snprintf(format, sizeof format, "%s%s", n->label ? n->label : "",
                  n->format ? n->format : "");
    if (asInt)
        std::snprintf(out, size, format, int(value));
    else
        std::snprintf(out, size, format, double(value));
}

// No flag records that a number is an integer; the draw function or the channel type tells.
int IsInt(const EduiItem *item) {
    return item->draw == eduiIntDraw || item->type == EDUI_CHANNEL;
}

EduiNumberItem *Create(int size, int type, void *id, const EduiColourSet *colours, int group,
                       EduiCallback callback, const char *label, float min, float range,
                       float value, EduiInputFn input, EduiDrawFn draw, const char *format,
                       float step) {
    auto *n = static_cast<EduiNumberItem *>(
        EduiNewItem(size, type, id, colours, label, input, draw, eduiNumberDestroy));
    if (!n)
        return nullptr;
    n->group = group;
    n->callback = callback;
    n->format = EduiCopy(format);
    n->step = step;
    n->min = min;
    n->range = range;
    n->changed = 60;
    // Needs min and range already in place, since the position is computed from them.
    SetValue(n, value);
    return n;
}

int Pressure(const ZoPad *pad, int i) {
    return pad->raw[i];
}

void Changed(EduiMenu *menu, EduiNumberItem *n, uint32_t held) {
    n->changed = 60;
    Notify(menu, n, held);
}

// L1 or R1 held: counts the repeat down; true when a step is due this frame.
bool StepDue(int *repeat, uint32_t held, uint32_t pressed, int *up) {
    *up = (held & ZOPAD_R1) != 0;
    const uint32_t bit = *up ? ZOPAD_R1 : ZOPAD_L1;
    *repeat = *repeat > 0 ? *repeat - 1 : 0;
    // The counter stays at 0 once it gets there. Starting from 30, the press steps at once and
    // leaves 29; the 29th frame after it steps again, and so does each later frame of the hold.
    return *repeat == 0 || (pressed & bit);
}

// Sets the value to target when the range holds it.
void JumpTo(EduiMenu *menu, EduiNumberItem *n, uint32_t held, float target) {
    // Both ends count as inside. A target outside leaves the value alone and sends no callback;
    // one inside sends it on every frame the buttons stay down.
    if (n->min <= target && target <= n->min + n->range) {
        SetValue(n, target);
        Changed(menu, n, held);
    }
}

// One L1 or R1 step of d when it is due; true when it was taken.
bool StepHeld(EduiMenu *menu, EduiNumberItem *n, uint32_t held, uint32_t pressed, int *repeat,
              float d) {
    int up;
    if (!StepDue(repeat, held, pressed, &up))
        return false;
    SetValue(n, Step(n, d, up));
    Changed(menu, n, held);
    return true;
}

// The caption line of a two-line item; returns its text colour.
uint32_t CaptionLine(EduiItem *item, int asInt, int x, int y, int w) {
    const EduiNumberItem *n = N(item);
    char text[300];
    Caption(n, asInt, n->value, text, sizeof text);
    const uint32_t c = EduiTextColour(item);
    // 8 * (2 * x + w) is 16 * (x + w / 2), the middle of the cell, without losing the half of an
    // odd width: x 10 and w 5 give 200, which is 16 * 12.5.
    EduiText(8 * (2 * x + w), y, 2, c, text);
    return c;
}

// The analogue rate: growing while fine is asked for, coarse otherwise.
float Rate(float *fine, bool wantFine) {
    // The growth is per call, not per second. From a hundredth of the coarse rate, 95 calls in a
    // row at 5% each pass it, and nothing caps it there; one call without fine starts it over.
    if (wantFine) {
        *fine = float(double(*fine) * 1.05);
        return *fine;
    }
    *fine = kFineStart;
    return kCoarseRate;
}

// Moves the position by d, down with L2 and up with R2, kept within 0..1.
void Slide(EduiMenu *menu, EduiNumberItem *n, uint32_t held, int l2, float d) {
    // L2 wins when both are pressed. The position leads here and the value follows, so analogue
    // moves are not rounded to the step, and this clamp is what keeps the value in the range.
    n->position = l2 > 0 ? std::fmax(n->position - d, 0.0f) : std::fmin(n->position + d, 1.0f);
    n->value = n->min + n->position * n->range;
    Changed(menu, n, held);
}

// Places the item and fills its cell of the given number of lines.
int Cell(EduiItem *item, int x, int y, int w, int lines) {
    const int L = eduiLineHeight();
    EduiPlace(item, x, y);
    EduiCellRect(x, y, w, lines * L, EduiBackColour(item));
    return L;
}

} // namespace

int EduiNumberLabelColumns(const EduiItem *item) {
    char text[300];
    // Minus zero makes a float caption print its sign, so "(%1.03f)" is measured as "(-0.000)",
    // with room for a negative value. An integer caption shows a plain 0.
    Caption(static_cast<const EduiNumberItem *>(item), IsInt(item), -0.0f, text, sizeof text);
    return eduiTextColumns(text);
}

EduiItem *eduiItemCreateFloat(void *id, const EduiColourSet *colours, int group,
                              EduiCallback callback, const char *label, float min, float range,
                              float value) {
    EduiNumberItem *n =
        Create(sizeof(EduiNumberItem), EDUI_NUMBER, id, colours, group, callback, label, min, range,
               value, eduiNumberInput, eduiFloatDraw, "(%1.03f)", 0.001f);
    if (n)
        Notify(nullptr, n, 0);
    return n;
}

EduiItem *eduiItemCreateInt(void *id, const EduiColourSet *colours, int group,
                            EduiCallback callback, int min, int range, int value,
                            const char *label) {
    // The creation callback runs inside this call, while the item still has the float format, draw
    // function and step.
    EduiItem *item = eduiItemCreateFloat(id, colours, group, callback, label, float(min),
                                         float(range), float(value));
    if (!item)
        return nullptr;
    // Format and draw function have to change together: eduiIntDraw passes the format an int,
    // eduiFloatDraw a double.
    eduiItemSetFormat(item, "(%d)");
    item->draw = eduiIntDraw;
    N(item)->step = 1.0f;
    return item;
}

EduiItem *eduiItemCreateFloatPlain(void *id, const EduiColourSet *colours, int group,
                                   EduiCallback callback, const char *label, float min, float range,
                                   float value) {
    EduiItem *item = eduiItemCreateFloat(id, colours, group, callback, label, min, range, value);
    if (item)
        item->draw = eduiFloatPlainDraw;
    return item;
}

EduiItem *eduiItemCreateChannel(void *id, const EduiColourSet *colours, int group,
                                EduiCallback callback, uint8_t red, uint8_t green, uint8_t blue,
                                const char *label, float min, float range, float value) {
    auto *c = static_cast<EduiChannelItem *>(
        Create(sizeof(EduiChannelItem), EDUI_CHANNEL, id, colours, group, callback, label, min,
               range, value, eduiChannelInput, eduiChannelDraw, "(%d)", 1.0f));
    if (!c)
        return nullptr;
    // Set before Notify, so the creation callback already sees the colour.
    c->red = red;
    c->green = green;
    c->blue = blue;
    Notify(nullptr, c, 0);
    return c;
}

void eduiItemSetFloat(EduiItem *item, float value) {
    eduiItemSetFloatEx(item, value, 1, 1);
}

// mark restarts the changed count and notify sends the callback, each independently. The value is
// taken as given, with no clamp to the range.
void eduiItemSetFloatEx(EduiItem *item, float value, int mark, int notify) {
    EduiNumberItem *n = N(item);
    SetValue(n, value);
    if (mark)
        n->changed = 60;
    if (notify)
        Notify(nullptr, n, 0);
}

void eduiItemSetFormat(EduiItem *item, const char *format) {
    EduiReplaceText(&N(item)->format, format);
}

void eduiItemSetStep(EduiItem *item, float step) {
    N(item)->step = step;
}

void eduiSetStepAcceleration(float a) {
    // This is added to the step multiplier after each step taken. With 0.5, a step of 1 grows to
    // 1.5, then 2; with 0 it stays constant.
    Edui.stepAcceleration = std::fmin(std::fmax(a, 0.0f), 1.0f);
}

void eduiNumberDestroy(EduiMenu *menu, EduiItem *item) {
    EduiDestroyWithText(menu, item, N(item)->format);
}

int eduiNumberInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds) {
    EduiNumberItem *n = N(item);
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    if ((held & ZOPAD_L1) && (held & ZOPAD_R1)) {
        JumpTo(menu, n, held, 0.0f);
        // Refilled while both are down, so letting go of one does not start stepping at once: the
        // other has to wait out the count again.
        Edui.numberRepeat = 30;
        return 0;
    }
    if (held & (ZOPAD_L1 | ZOPAD_R1)) {
        // The multiplier grows only after a step was taken, so a hold that starts from no shoulder
        // button begins with the plain step size.
        if (StepHeld(menu, n, held, pressed, &Edui.numberRepeat, Edui.numberMultiplier * n->step))
            Edui.numberMultiplier += Edui.stepAcceleration;
        return 0;
    }
    Edui.numberRepeat = 30;
    Edui.numberMultiplier = 1.0f;
    const int l2 = Pressure(pad, kEduiPressL2), r2 = Pressure(pad, kEduiPressR2);
    if (l2 > 0 || r2 > 0) {
        const float rate = Rate(&Edui.numberFine, (held & ZOPAD_CIRCLE) != 0);
        // seconds * 60 is 1 at 60 frames a second and 2 at 30, so the coarse speed does not depend
        // on the frame rate.
        Slide(menu, n, held, l2, (l2 > 0 ? float(l2) : float(r2)) * (seconds * 60.0f) * rate);
        return 0;
    }
    Edui.numberFine = kFineStart;
    return 0;
}

int eduiFloatDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    EduiNumberItem *n = N(item);
    const int L = Cell(item, x, y, w, 2);
    const uint32_t c = CaptionLine(item, 0, x, y, w);
    const float p = n->position;
    // A value set from code can lie outside the range, and then no marker is drawn. With x 10, w
    // 102 and p 0.5 the three x positions are 61, 60 and 59.
    if (p >= 0 && p <= 1)
        EduiMarker(int(x + 1 + (w - 2) * p), int(x + (w - 2) * p), int(x - 1 + (w - 2) * p), y + L,
                   y + 2 * L - 1, c);
    return 2 * L;
}

int eduiIntDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    EduiNumberItem *n = N(item);
    const int L = Cell(item, x, y, w, 2);
    const uint32_t c = CaptionLine(item, 1, x, y, w);
    const float p = n->position;
    EduiMarker(int(x + 1 + w * p), int(x + w * p), int(x - 1 + w * p), y + L, y + 2 * L - 1, c);
    return 2 * L;
}

int eduiFloatPlainDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    EduiNumberItem *n = N(item);
    const int L = Cell(item, x, y, w, 1);
    char text[300];
    Caption(n, 0, n->value, text, sizeof text);
    EduiText(16 * x, y, 0, EduiTextColour(item), text);
    return L;
}

int eduiChannelInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float) {
    EduiNumberItem *n = N(item);
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    const bool l1r1 = (held & ZOPAD_L1) && (held & ZOPAD_R1);
    const bool l2r2 = (held & ZOPAD_L2) && (held & ZOPAD_R2);
    if (l1r1 || l2r2) {
        // L1 with R1 wins if both pairs are down. The pairs are tested before the single buttons
        // and the pressures, which would otherwise step or slide the value.
        JumpTo(menu, n, held, l1r1 ? 0.0f : 255.0f);
        Edui.channelRepeat = 30;
        return 0;
    }
    if (held & (ZOPAD_L1 | ZOPAD_R1)) {
        StepHeld(menu, n, held, pressed, &Edui.channelRepeat, n->step);
        return 0;
    }
    Edui.channelRepeat = 30;
    const int l2 = Pressure(pad, kEduiPressL2), r2 = Pressure(pad, kEduiPressR2);
    if (l2 > 0 || r2 > 0) {
        const float rate = Rate(&Edui.channelFine, Pressure(pad, kEduiPressCircle) > 0);
        // There is no time factor here, so the speed follows the number of calls, and Circle is
        // read by its pressure instead of its button bit.
        Slide(menu, n, held, l2, (l2 > 0 ? float(l2) : float(r2)) * rate);
        return 0;
    }
    Edui.channelFine = kFineStart;
    return 0;
}

int eduiChannelDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    auto *c = static_cast<EduiChannelItem *>(item);
    const int L = Cell(item, x, y, w, 2);
    const uint32_t tc = EduiTextColour(item);
    EduiText(16 * (x + 64), y, 2, tc, item->label);
    char value[64];
    std::snprintf(value, sizeof value, c->format ? c->format : "(%d)", int(c->value));
    EduiText(16 * (x + 116), y, 2, tc, value);
    const uint8_t colours[16] = {0, 0, 0, 0, c->red, c->green, c->blue, 0,
                                 0, 0, 0, 0, c->red, c->green, c->blue, 0};
    EduiGradient(16 * x, 8 * (y + L), 16 * w, 8 * L, colours);
    const float p = c->position;
    EduiMarker(int(x + 1 + w * p), int(x + w * p), int(x - 1 + w * p), y + L, y + 2 * L - 1, tc);
    return 2 * L;
}

EduiItem *eduiItemCreateVec2(void *id, const EduiColourSet *colours, EduiCallback callback,
                             const char *label) {
    auto *v = EduiNewCallbackItem<EduiVec2Item>(EDUI_VEC2, id, colours, callback, label,
                                                eduiVec2Input, eduiVec2Draw, eduiItemDestroy);
    if (!v)
        return nullptr;
    v->x[0] = v->y[0] = 0.4f;
    v->x[1] = v->y[1] = 0.5f;
    // Must not be 0, since input and drawing both divide by it.
    v->zoom = 1.0f;
    return v;
}

int eduiVec2Input(EduiMenu *menu, EduiItem *item, ZoPad *pad, float) {
    auto *v = static_cast<EduiVec2Item *>(item);
    const int s = v->selected;
    const float dx = float(EduiStick(pad->raw[ZOPAD_RAW_LEFT_X]));
    const float dy = float(EduiStick(pad->raw[ZOPAD_RAW_LEFT_Y]));
    // Movement shrinks as the zoom grows: a deflection of 32 moves the point by 1/256 at zoom 1
    // and by 1/4096 at zoom 16. The clamp keeps the point on the texture.
    v->x[s] = std::fmin(std::fmax(v->x[s] + dx / (v->zoom * 8192.0f), 0.0f), 1.0f);
    v->y[s] = std::fmin(std::fmax(v->y[s] + dy / (v->zoom * 8192.0f), 0.0f), 1.0f);
    // Leaving here means Select, Square and Cross are not looked at in this call.
    if (EduiShoulderNudge(pad, &v->zoom, 1.0f, 16.0f))
        return 1;
    if (pad->pressed & ZOPAD_SELECT) {
        // Rounds to the nearest 1/256: 0.4 is 102.4, plus 0.5 is 102.9, cut to 102, so it becomes
        // 0.3984.
        v->x[s] = std::trunc(v->x[s] * 256.0f + 0.5f) / 256.0f;
        v->y[s] = std::trunc(v->y[s] * 256.0f + 0.5f) / 256.0f;
    }
    if (pad->pressed & ZOPAD_SQUARE)
        v->selected ^= 1;
    EduiCallOnCross(menu, item, pad, v->callback);
    return 0;
}

int eduiVec2Draw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    auto *v = static_cast<EduiVec2Item *>(item);
    const int L = eduiLineHeight();
    EduiPlace(item, x, y);
    const float size = 1.0f / v->zoom;
    const int s = v->selected;
    // The visible window is 1 / zoom wide, centred on the selected point and pushed back inside
    // the texture. At zoom 4 and x 0.9 it would start at 0.775 but is held at 0.75, which puts the
    // point at 0.6 of the width.
    const float a = std::fmin(std::fmax(v->x[s] - 0.5f / v->zoom, 0.0f), 1.0f - size);
    const float b = std::fmin(std::fmax(v->y[s] - 0.5f / v->zoom, 0.0f), 1.0f - size);
    EduiSprite(16 * x, 8 * y, 16 * w, 8 * w, 0x80808080, v->material, a, b, a + size, b + size);
    for (int j = 0; j < 2; j++) {
        // The unselected point may lie outside the window; its lines then stay on the nearest
        // edge.
        const float sx = std::fmin(std::fmax((v->x[j] - a) / size, 0.0f), 1.0f);
        const float sy = std::fmin(std::fmax((v->y[j] - b) / size, 0.0f), 1.0f);
        const uint32_t c = j == s ? kEduiWhite : kEduiTitle;
        const int row = y + int(sy * w), col = x + int(sx * w);
        EduiLine(16 * x, 8 * row, 16 * (x + w - 1), 8 * row, c);
        EduiLine(16 * col, 8 * y, 16 * col, 8 * (y + w - 1), c);
    }
    EduiCellRect(x, y + w, w, L, EduiBackColour(item));
    char text[64];
    std::snprintf(text, sizeof text, "%1.03f,%1.03f", double(v->x[s] * 256.0f),
                  double(v->y[s] * 256.0f));
    EduiText(8 * (2 * x + w), y + w, 2, EduiTextColour(item), text);
    return w + L;
}
