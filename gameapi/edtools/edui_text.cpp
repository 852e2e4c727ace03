// The text-entry item and its on-screen keyboard. Cross opens the keyboard
// menu under the item's chain; the keyboard edits a working copy and takes
// every pad input while open; Triangle puts the copy back (there is no
// cancel). The key rows' case and the clipboard are module-wide.
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/edui_local.h"

#include <cstdio>
#include <cstring>

#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zostring.h"

namespace {

// Each string below needs kKeys characters, since the column indexes it directly, and both tables
// share one layout so that a change of case leaves the cursor on the same key.
constexpr int kKeyRows = 4, kKeys = 10;
constexpr const char *kUpper[kKeyRows] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL_", "ZXCVBNM<>?"};
constexpr const char *kLower[kKeyRows] = {"1234567890", "qwertyuiop", "asdfghjkl_", "zxcvbnm<>?"};
constexpr const char *kHint = "Copy L2+R2 Paste L1+R1";
constexpr int kBlinkPeriod = 32;
constexpr float kKeyFirstRepeat = 20.0f, kKeyNextRepeat = 0.16666667f;

EduiTextItem *T(EduiItem *item) {
    return static_cast<EduiTextItem *>(item);
}

const char *KeyRow(int r) {
    return Edui.lowerCase ? kLower[r] : kUpper[r];
}

// One direction's repeat: a press steps at once, holding steps after 20 s.
bool Repeat(int i, uint32_t bit, uint32_t held, uint32_t pressed, float seconds) {
    // The timer runs only after a press: at 0, its state after EduiKeyboardReset, a button that is
    // merely held does nothing. Each time it runs out it is refilled with 1/6, so a continued hold
    // gives about six steps a second.
    float &t = Edui.keyTimers[i];
    if (pressed & bit) {
        t = kKeyFirstRepeat;
        return true;
    }
    if ((held & bit) && t > 0) {
        t -= seconds;
        if (t <= 0) {
            t = kKeyNextRepeat;
            return true;
        }
    }
    return false;
}

// Copies at most n characters and terminates.
void CopyAtMost(char *dst, const char *src, int n) {
    int i = 0;
    for (; i < n && src[i]; i++)
        dst[i] = src[i];
    dst[i] = 0;
}

int KeyboardInput(EduiMenu *menu, EduiTextItem *t, ZoPad *pad, float seconds) {
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    const int rows = (t->textFlags & EDUI_TEXT_COPY_PASTE) ? 6 : kKeyRows;
    if (Repeat(1, ZOPAD_DOWN, held, pressed, seconds))
        t->row = (t->row + 1) % rows;
    // Adding rows - 1 steps back without a negative remainder: from row 0 of 4, 3 % 4 lands on row
    // 3.
    if (Repeat(0, ZOPAD_UP, held, pressed, seconds))
        t->row = (t->row + rows - 1) % rows;
    // Repeat comes first in the condition so that its timer keeps running on the rows without
    // keys, where the column stays put.
    if (Repeat(2, ZOPAD_LEFT, held, pressed, seconds) && t->row < kKeyRows)
        t->column = (t->column + kKeys - 1) % kKeys;
    if (Repeat(3, ZOPAD_RIGHT, held, pressed, seconds) && t->row < kKeyRows)
        t->column = (t->column + 1) % kKeys;
    const bool copyPaste = t->textFlags & EDUI_TEXT_COPY_PASTE;
    const bool l1r1 = (held & ZOPAD_L1) && (held & ZOPAD_R1);
    // The pair clears the text even without the copy-paste flag; the flag only decides whether a
    // non-empty clipboard takes its place.
    if (l1r1) {
        t->text[0] = 0;
        t->cursor = 0;
        if (copyPaste && Edui.clipboard[0]) {
            CopyAtMost(t->text, Edui.clipboard, t->maxLength - 2);
            t->cursor = ZoStrLen(t->text);
        }
    }
    if (copyPaste && (held & ZOPAD_L2) && (held & ZOPAD_R2))
        CopyAtMost(Edui.clipboard, t->text, int(sizeof Edui.clipboard) - 1);
    const int len = ZoStrLen(t->text);
    // Without this test the press that completes the pair would also move the cursor.
    if (!l1r1) {
        if ((pressed & ZOPAD_L1) && t->cursor > 0)
            t->cursor--;
        if ((pressed & ZOPAD_R1) && t->cursor < len)
            t->cursor++;
    }
    // Rows 4 and 5 hold no keys: Cross inserts nothing there.
    if ((pressed & ZOPAD_CROSS) && len < t->maxLength && t->row < kKeyRows) {
        // The count takes in the terminator. Inserting X into AB at cursor 1 moves B and the end
        // mark up by one, giving AXB; memmove is needed because source and target overlap.
        std::memmove(t->text + t->cursor + 1, t->text + t->cursor, len - t->cursor + 1);
        t->text[t->cursor] = KeyRow(t->row)[t->column];
        t->cursor++;
    }
    if ((pressed & ZOPAD_SQUARE) && t->cursor > 0) {
        // Measured again, because Cross may have added a character in this same call.
        const int n = ZoStrLen(t->text);
        std::memmove(t->text + t->cursor - 1, t->text + t->cursor, n - t->cursor + 1);
        t->cursor--;
    }
    if (pressed & ZOPAD_CIRCLE)
        Edui.lowerCase ^= 1;
    // The callback closes and frees the keyboard: nothing touches it after.
    if ((pressed & ZOPAD_TRIANGLE) && t->callback)
        t->callback(menu, t, held);
    return 1;
}

int KeyboardDraw(EduiTextItem *t, int x, int y, int w) {
    const int L = eduiLineHeight();
    const int W = 10 * L > w ? 10 * L : w;
    eduiSetDrawWidth(W);
    const bool copyPaste = t->textFlags & EDUI_TEXT_COPY_PASTE;
    EduiCellRect(x, y, W, (copyPaste ? 6 : 5) * L, t->colours.background);
    for (int r = 0; r < kKeyRows; r++)
        for (int c = 0; c < kKeys; c++) {
            const char key[2] = {KeyRow(r)[c], 0};
            const bool at = r == t->row && c == t->column;
            EduiText(16 * (x + c * L), y + r * L, 0, at ? t->colours.selectedText : t->colours.text,
                     key);
        }
    EduiText(16 * x, y + 4 * L, 0, t->colours.selectedText, t->text);
    // Counts 32 down to 1 and starts over, showing the cursor box from 32 to 16 and hiding it from
    // 15 to 1. After a reset to 0 the first draw shows it.
    if (--Edui.blink <= 0)
        Edui.blink = kBlinkPeriod;
    if (Edui.blink >= kBlinkPeriod / 2) {
        char before[256];
        // The cursor must not exceed 255, or the text before it would not fit this buffer.
        CopyAtMost(before, t->text, t->cursor);
        // Past the last character there is nothing to measure, so the box takes the width of '@'.
        const char under[2] = {t->text[t->cursor] ? t->text[t->cursor] : '@', 0};
        ZoQFntPushCoordMode(1);
        const int bx = 16 * x + int(ZoQFntStrWidth(nullptr, before));
        const int by = 8 * (y + 4 * L) + eduiBaseline() - int(ZoQFntGetBaseline(nullptr));
        const int bw = int(ZoQFntStrWidth(nullptr, under));
        const int bh = int(ZoQFntGetHeight(nullptr));
        ZoQFntPopCoordMode();
        EduiRect(bx, by, bw, bh, t->colours.selectedText ^ 0x00ffffffu);
    }
    if (!copyPaste)
        return 5 * L;
    EduiText(16 * x, y + 5 * L, 0, t->colours.text, Edui.clipboard[0] ? Edui.clipboard : kHint);
    return 6 * L;
}

} // namespace

void EduiKeyboardReset() {
    Edui.lowerCase = 0;
    Edui.blink = 0;
    Edui.clipboard[0] = 0;
    for (float &t : Edui.keyTimers)
        t = 0;
}

EduiItem *eduiItemCreateText(void *id, const EduiColourSet *colours, EduiCallback callback,
                             const char *label) {
    auto *t = EduiNewQuotedItem<EduiTextItem>(id, colours, callback, label, eduiTextInput,
                                              eduiTextDraw, eduiTextDestroy);
    if (!t)
        return nullptr;
    t->maxLength = 255;
    // This also runs for the keyboard's working item, so every keyboard opens in upper case.
    Edui.lowerCase = 0;
    return t;
}

void eduiItemSetTextFormat(EduiItem *item, const char *format) {
    EduiReplaceText(&T(item)->format, format);
}

void eduiTextDestroy(EduiMenu *menu, EduiItem *item) {
    EduiDestroyWithText(menu, item, T(item)->format);
}

int eduiTextInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds) {
    EduiTextItem *t = T(item);
    // The keyboard flag tells the working item inside the keyboard menu from the item it serves;
    // both have this input function.
    if (t->keyboard)
        return KeyboardInput(menu, t, pad, seconds);
    if (pad->pressed & ZOPAD_CROSS)
        eduiKeyboardOpen(menu, item);
    return 0;
}

int eduiTextDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    EduiTextItem *t = T(item);
    EduiPlace(item, x, y);
    if (t->keyboard)
        return KeyboardDraw(t, x, y, w);
    return EduiDrawNamed(item, x, y, w, t->format, t->text, t->textFlags & EDUI_TEXT_TWO_LINES, 0);
}

void eduiKeyboardOpen(EduiMenu *menu, EduiItem *item) {
    EduiTextItem *served = T(item);
    EduiMenu *kb =
        eduiMenuCreate(item->x + 10, item->y + 10, 180, 50, menu->font, nullptr, "Enter Text");
    if (!kb)
        return;
    // The served item travels as the working item's id, which is how eduiKeyboardAccept finds it
    // again, so it has to live as long as the keyboard is open.
    EduiTextItem *work = T(eduiItemCreateText(item, &Edui.managerColours, eduiKeyboardAccept, ""));
    if (!work) {
        eduiMenuDestroy(kb);
        return;
    }
    eduiMenuAddItem(kb, work);
    eduiMenuOpen(menu, kb);
    work->colours = served->colours;
    ZoStrCpy(work->text, served->text);
    work->maxLength = served->maxLength;
    work->keyboard = 1;
    eduiMenuFitWidth(kb, 8);
    work->cursor = ZoStrLen(work->text);
    work->textFlags = served->textFlags & EDUI_TEXT_COPY_PASTE;
    work->row = work->column = 0;
}

void eduiKeyboardAccept(EduiMenu *menu, EduiItem *item, uint32_t held) {
    EduiTextItem *served = T(static_cast<EduiItem *>(item->id));
    ZoStrCpy(served->text, T(item)->text);
    // The callback gets the parent, the menu the keyboard was opened from, and runs before the
    // close and destroy, because the keyboard menu and its working item are gone afterwards.
    if (served->callback)
        served->callback(menu->parent, served, held);
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}

const char *eduiKeyboardClipboard() {
    return Edui.clipboard;
}

void EduiReplaceText(char **slot, const char *text) {
    const int n = ZoStrLen(text);
    // Reuses the buffer when the string now in it is at least as long as the new one. The test
    // looks at that string, not at the buffer's size: after "abcdef" is replaced by "abc", "abcde"
    // allocates again. The slot must be null or hold a ZO_MALLOC block.
    if (!*slot || ZoStrLen(*slot) < n) {
        char *c = static_cast<char *>(ZO_MALLOC(n + 1));
        // The old text stays when memory runs out, as it is freed only after the new block exists.
        if (!c)
            return;
        if (*slot)
            ZO_FREE(*slot);
        *slot = c;
    }
    ZoStrCpy(*slot, text);
}

int EduiDrawNamed(EduiItem *item, int x, int y, int w, const char *format, const char *value,
                  bool twoLines, int align) {
    const int L = eduiLineHeight();
    char shown[300];
    // A format given here must hold a single string conversion; the result is cut at 299
    // characters.
    std::snprintf(shown, sizeof shown, format ? format : "%s", value);
    const uint32_t c = EduiTextColour(item);
    if (twoLines) {
        EduiCellRect(x, y, w, 2 * L, EduiBackColour(item));
        EduiText(8 * (2 * x + w), y, 2, c, item->label);
        EduiText(8 * (2 * x + w), y + L, 2, c, shown);
        return 2 * L;
    }
    EduiCellRect(x, y, w, L, EduiBackColour(item));
    char line[600];
    std::snprintf(line, sizeof line, "%s %s", item->label ? item->label : "", shown);
    EduiText(align == 2 ? 8 * (2 * x + w) : 16 * x, y, align, c, line);
    return L;
}
