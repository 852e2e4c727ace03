// The light and fog editors' colour picker: one "Pick Colour" menu over the
// toolkit's colour item, a number line rewritten after each of the item's
// updates, and a one-colour clipboard shared by every colour edited. A
// packed colour is edited through four internal floats, so its alpha byte
// goes back unchanged.
#include <cstdio>

#include "gameapi/edtools/edui.h"
#include "ps2video.h"
#include "rtl.h"
#include "rtl_local.h"

namespace {

constexpr EduiColourSet kColours = {0x80C0C0C0, 0x80FF0000, 0x80808080, 0x80404040};

struct Picker {
    EduiMenu *menu;
    EduiItem *colour, *line, *paste;
    EduiInputFn colourInput; // the item's own update, wrapped
    float *targets[4];       // red, green, blue, alpha
    uint32_t *packed;        // or null
    float internal[4];
    int hsv;
    float clip[3];
};
Picker P = {nullptr, nullptr, nullptr, nullptr, nullptr, {}, nullptr, {}, 0, {0.5f, 0.5f, 0.5f}};

EduiColourItem *C() {
    return static_cast<EduiColourItem *>(P.colour);
}

uint8_t ToByte(float f) {
    const float v = f * 255.0f;
    return uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : int(v));
}

// The item's colour as both its HSV and its RGB (the item works the RGB out
// from the HSV only in its own update).
void SetItem(float r, float g, float b) {
    eduiColourSetRGB(P.colour, r, g, b);
    C()->red = r;
    C()->green = g;
    C()->blue = b;
}

void Repack() {
    if (!P.packed)
        return;
    *P.packed = uint32_t(ToByte(P.internal[0])) | uint32_t(ToByte(P.internal[1])) << 8 |
                uint32_t(ToByte(P.internal[2])) << 16 | uint32_t(ToByte(P.internal[3])) << 24;
}

void ShowNumbers() {
    if (!P.line || !P.colour)
        return;
    char text[64];
    if (P.hsv)
        std::snprintf(text, sizeof text, "H:%1.2f S:%1.2f V:%1.2f", double(C()->hue),
                      double(C()->saturation), double(C()->value));
    else
        std::snprintf(text, sizeof text, "R:%1.2f G:%1.2f B:%1.2f", double(C()->red),
                      double(C()->green), double(C()->blue));
    eduiItemSetLabel(P.line, text);
}

int ColourInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds) {
    const int r = P.colourInput ? P.colourInput(menu, item, pad, seconds) : 0;
    ShowNumbers(); // the confirm may have closed the menu; the item lives on
    return r;
}

void Confirm(EduiMenu *menu, EduiItem *, uint32_t) {
    for (int k = 0; k < 3; k++)
        if (P.targets[k])
            *P.targets[k] = (&C()->red)[k];
    Repack();
    eduiMenuClose(menu);
}

void SwitchNumbers(EduiMenu *, EduiItem *, uint32_t) {
    P.hsv ^= 1;
    ShowNumbers();
}

void CopyClip(EduiMenu *, EduiItem *, uint32_t) {
    for (int k = 0; k < 3; k++)
        P.clip[k] = P.targets[k] ? *P.targets[k] : 0.0f;
    if (P.paste) {
        const uint32_t packed = uint32_t(ToByte(P.clip[0])) | uint32_t(ToByte(P.clip[1])) << 8 |
                                uint32_t(ToByte(P.clip[2])) << 16 | 0x80000000u;
        P.paste->colours.text = P.paste->colours.selectedText = packed;
    }
}

void PasteClip(EduiMenu *, EduiItem *, uint32_t) {
    for (int k = 0; k < 3; k++)
        if (P.targets[k])
            *P.targets[k] = P.clip[k];
    Repack();
    SetItem(P.clip[0], P.clip[1], P.clip[2]);
    ShowNumbers();
}

void Closed(EduiMenu *, EduiMenu *) {}

} // namespace

void RtlPickerReset() {
    if (P.menu) {
        if (P.menu->parent)
            eduiMenuClose(P.menu);
        eduiMenuDestroy(P.menu);
    }
    P = Picker{nullptr, nullptr, nullptr, nullptr, nullptr, {}, nullptr, {}, 0, {0.5f, 0.5f, 0.5f}};
}

EduiMenu *rtlPickerCreate() {
    if (P.menu)
        return P.menu;
    P.menu = eduiMenuCreate(200, 70, 180, 250, nullptr, Closed, "Pick Colour");
    if (!P.menu)
        return nullptr;
    P.colour = eduiItemCreateColour(nullptr, &kColours, Confirm, "Colour");
    if (P.colour) {
        P.colourInput = P.colour->input;
        P.colour->input = ColourInput;
        eduiMenuAddItem(P.menu, P.colour);
    }
    P.line = eduiItemCreateCommand(nullptr, &kColours, 0, 0, SwitchNumbers, "R:?? G:?? B:??");
    if (P.line)
        eduiMenuAddItem(P.menu, P.line);
    if (EduiItem *i =
            eduiItemCreateCommand(nullptr, &kColours, 0, 0, CopyClip, "Copy To Clipboard"))
        eduiMenuAddItem(P.menu, i);
    P.paste = eduiItemCreateCommand(nullptr, &kColours, 0, 0, PasteClip, "Paste From Clipboard");
    if (P.paste)
        eduiMenuAddItem(P.menu, P.paste);
    return P.menu;
}

void rtlPickColour(EduiMenu *parentMenu, EduiItem *parentItem, float *red, float *green,
                   float *blue, uint32_t *packed) {
    if (!rtlPickerCreate() || !parentMenu || P.menu->parent)
        return;
    P.packed = packed;
    if (packed) {
        for (int k = 0; k < 4; k++)
            P.internal[k] = float((*packed >> (8 * k)) & 0xFF) / 255.0f;
        for (int k = 0; k < 4; k++)
            P.targets[k] = &P.internal[k];
    } else {
        P.targets[0] = red;
        P.targets[1] = green;
        P.targets[2] = blue;
        P.targets[3] = &P.internal[3];
    }
    const int x = (parentItem ? parentItem->x : parentMenu->x) + 10;
    int y = (parentItem ? parentItem->y : parentMenu->y) + 10;
    // Moved up to stay on the screen: rows of 8 sixteenths of a pixel.
    const int bottom = ZoScreenHeight() * 2 - P.menu->h;
    if (y > bottom)
        y = bottom > 0 ? bottom : 0;
    P.menu->x = x;
    P.menu->y = y;
    if (P.colour)
        SetItem(P.targets[0] ? *P.targets[0] : 0.0f, P.targets[1] ? *P.targets[1] : 0.0f,
                P.targets[2] ? *P.targets[2] : 0.0f);
    ShowNumbers();
    eduiMenuOpen(parentMenu, P.menu);
}

EduiMenu *rtlPickerMenu() {
    return P.menu;
}
