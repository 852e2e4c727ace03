// The menu toolkit: menus, the chain of open menus, the per-frame update and
// draw, command, choice and toggle items, message boxes and the test menus.
// Text is measured and printed with the engine's current quick font while
// the font coordinate mode 1 is pushed, so its metrics come in 2D units.
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/edui_local.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "zomem.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zostring.h"

// Each frame eduiMenuUpdate passes the pad down the parent-child chain to the deepest open menu,
// where the current item's own input function goes first and the menu's moving, paging and closing
// come after. eduiMenuDraw then walks the same chain from the root and calls each shown item's
// draw function. The two depend on each other: the draw records the last item shown and scrolls
// towards the current one, and the update pages by what the draw recorded. Menus own their items
// and free them through each item's destroy function. The state here is shared by all menus: the
// materials, the repeat timers, the open message box, the last added item and the draw width. The
// materials must be made by eduiInitMaterials before anything is drawn with them.
EduiState Edui;

namespace {

// In seconds. At 60 frames a second the first repeat comes after about 20 frames and later ones
// about every 10.
constexpr float kFirstRepeat = 0.33333334f, kNextRepeat = 0.16666667f;

uint32_t Held(const ZoPad *pad) {
    return pad->buttons;
}
uint32_t Pressed(const ZoPad *pad) {
    return pad->pressed;
}

// The op is a temporary that holds the caller's pointers, so a trace that keeps colours or text
// past its call must copy them.
void Trace(EduiDrawKind kind, int x, int y, int w, int h, uint32_t colour,
           const uint8_t *colours = nullptr, const char *text = nullptr) {
    if (Edui.trace)
        Edui.trace(EduiDrawOp{kind, x, y, w, h, colour, colours, text});
}

// Counts both ends: from the third item to the fifth gives 3. If to does not follow from, the
// count runs to the end of the list, and a null from gives 1, so callers can step by the result
// without a zero check.
int Count(const EduiItem *from, const EduiItem *to) {
    int n = 0;
    for (const EduiItem *i = from; i; i = i->next) {
        n++;
        if (i == to)
            break;
    }
    return n < 1 ? 1 : n;
}

// Each insertion passes through here. The view goes back to the list's start and bottom is
// dropped, because the range recorded by the last draw no longer fits the list; paging waits until
// the next draw sets bottom again.
EduiItem *Link(EduiMenu *menu, EduiItem *item) {
    menu->top = menu->first;
    menu->bottom = nullptr;
    Edui.lastAdded = item;
    return item;
}

// Links item between prev and next (null: the list's ends).
EduiItem *Splice(EduiMenu *menu, EduiItem *item, EduiItem *prev, EduiItem *next) {
    // item must not be null, and prev and next must be neighbours in this menu's list, as nothing
    // here checks it.
    item->prev = prev;
    item->next = next;
    (prev ? prev->next : menu->first) = item;
    (next ? next->prev : menu->last) = item;
    return Link(menu, item);
}

// A held button repeats: first after kFirstRepeat, then every kNextRepeat.
bool Repeats(uint32_t pressed, uint32_t held, uint32_t button, float *timer, float seconds) {
    // A fresh press acts at once and restarts the long wait, whatever the timer held from an
    // earlier press.
    if (pressed & button) {
        *timer = kFirstRepeat;
        return true;
    }
    // A timer still at zero means no press has been seen since the reset, so a button already down
    // then does not start repeating.
    if (!(held & button) || *timer <= 0)
        return false;
    *timer -= seconds;
    // Time beyond the wait is dropped, not carried over, so one very long frame gives one step and
    // not several.
    if (*timer > 0)
        return false;
    *timer = kNextRepeat;
    return true;
}

// The more-above or more-below mark: a black bar with an arrow head.
void Mark(const EduiMenu *menu, int y, int down) {
    // H is half a text line in rows: a font height of 64 gives 80 >> 4 = 5, where eduiLineHeight
    // gives 10. eduiMenuDraw steps over the upper mark with the same sum, so the two must change
    // together.
    const int H = int(std::floor(EduiFontHeight() * 1.25f)) >> 4;
    EduiCellRect(menu->x, y, menu->w, H, kEduiBlack);
    // The middle of the menu in 2D units. Doubling x before adding w keeps the half column of an
    // odd width: x 50 and w 181 give 281 * 8 = 2248, which is column 140.5.
    const int cx = (2 * menu->x + menu->w) * 8;
    const int apex = down ? 8 * (y + H - 2) : 8 * (y + 1);
    const int base = down ? 8 * (y + 1) : 8 * (y + H - 2);
    EduiLine(cx, apex, cx - 16 * (H - 2), base, kEduiWhite);
    EduiLine(cx, apex, cx + 16 * (H - 2), base, kEduiWhite);
}

EduiItem *CreateCommandLike(int type, void *id, const EduiColourSet *colours, int selected,
                            int group, EduiCallback callback, const char *label, EduiDrawFn draw) {
    // The allocation has the size of EduiCommandItem for each of the four creators, which is what
    // lets eduiCommandInput cast the item back and read callback.
    auto *item = static_cast<EduiCommandItem *>(
        static_cast<void *>(EduiNewItem(sizeof(EduiCommandItem), type, id, colours, label,
                                        eduiCommandInput, draw, eduiItemDestroy)));
    if (!item)
        return nullptr;
    // Only the lowest bit counts, and it is EDUI_ITEM_SELECTED: 1 or 3 selects the item, 2 does
    // not.
    item->flags |= uint32_t(selected & 1);
    item->group = group;
    item->callback = callback;
    return item;
}

void TestSelect(EduiMenu *, EduiItem *item, uint32_t) {
    Edui.testSelection = reinterpret_cast<intptr_t>(item->id);
}

// Builds a box of up to three lines and opens it under the deepest menu of parent's chain.
// Edui.messageBox is the one reference by which the box is later found and freed.
void MessageBox(EduiMenu *parent, int w, const char *const lines[3], const int oks[3]) {
    if (!parent)
        return;
    if (Edui.messageBox) {
        // One box at a time: the old one goes first.
        EduiMenu *old = Edui.messageBox;
        // Closing must come first: it takes the box out of its parent's child link, which would
        // otherwise still point at the memory freed by the next call.
        eduiMenuClose(old);
        eduiMessageBoxClose(old, nullptr);
    }
    EduiMenu *box = eduiMenuCreate(parent->x + 10, parent->y + 40, w, 250, parent->font,
                                   eduiMessageBoxClose, "Message");
    if (!box)
        return;
    for (int i = 0; i < 3; i++) {
        if (!lines[i])
            continue;
        const EduiColourSet c = {oks[i] ? 0x8000c000u : 0x800000c0u, 0x80ff0000, 0x80808080,
                                 0x80404040};
        // The lines have no callback and no group, so Cross does nothing on them. Triangle closes
        // the box and runs eduiMessageBoxClose, which frees it.
        EduiItem *item = eduiItemCreateCommand(reinterpret_cast<void *>(intptr_t(1)), &c, 0, 0,
                                               nullptr, lines[i]);
        if (item)
            eduiMenuAddItem(box, item);
    }
    Edui.messageBox = box;
    // This cannot be refused, since the box is new, has no parent and differs from parent.
    eduiMenuOpen(parent, box);
}

} // namespace

// ---- Shared helpers ----

int EduiStick(int raw) {
    // Turns a stick reading centred on 128 into a signed value with a dead zone. The zone's edge
    // is subtracted before scaling, so movement starts from 0 without a jump: 160 gives 0, 255
    // gives 95 * 255 / 223 = 108, and 0 gives -109.
    const int d = raw - 128;
    if (d > -32 && d < 32)
        return 0;
    return d >= 32 ? (raw - 160) * 255 / 223 : (raw - 96) * 255 / 223;
}

float EduiFontHeight() {
    ZoQFntPushCoordMode(1);
    const float h = ZoQFntGetHeight(nullptr);
    ZoQFntPopCoordMode();
    return h;
}

int eduiLineHeight() {
    // A line is 1.25 times the font height, turned from 2D units into rows of 8: a height of 64
    // gives 80 units, or 10 rows. Callers also use it as a number of columns.
    return int(std::floor(EduiFontHeight() * 1.25f)) >> 3;
}

int eduiBaseline() {
    ZoQFntPushCoordMode(1);
    // A line has a quarter of the font height to spare; adding an eighth puts half of that above
    // the text, so it sits in the middle of its line.
    const int b = int(std::floor(ZoQFntGetHeight(nullptr) * 0.125f + ZoQFntGetBaseline(nullptr)));
    ZoQFntPopCoordMode();
    return b;
}

int eduiTextColumns(const char *text) {
    if (!text)
        return 0;
    ZoQFntPushCoordMode(1);
    // Rounds down to whole columns of 16 units, so a width of 100 gives 6. A null text counts as
    // 0, which eduiMenuFitWidth relies on for a menu without a title.
    const int w = int(ZoQFntStrWidth(nullptr, text)) >> 4;
    ZoQFntPopCoordMode();
    return w;
}

void EduiRect(int x, int y, int w, int h, uint32_t colour) {
    ZoRndr2DRect(x, y, w, h, colour, Edui.materials[0]);
    Trace(EDUI_DRAW_RECT, x, y, w, h, colour);
}

void EduiOutline(int x, int y, int w, int h, uint32_t colour) {
    ZoRndr2DRectOutline(x, y, w, h, colour, Edui.materials[0]);
    Trace(EDUI_DRAW_OUTLINE, x, y, w, h, colour);
}

// colours holds 16 bytes, four for each corner of the rectangle.
void EduiGradient(int x, int y, int w, int h, const uint8_t *colours) {
    ZoRndr2DRectGradient(x, y, w, h, colours, Edui.materials[0]);
    Trace(EDUI_DRAW_GRADIENT, x, y, w, h, 0, colours);
}

void EduiLine(int x1, int y1, int x2, int y2, uint32_t colour) {
    ZoRndr2DLine(x1, y1, x2, y2, colour, Edui.materials[0]);
    Trace(EDUI_DRAW_LINE, x1, y1, x2, y2, colour);
}

// points holds count pairs of x and y. At least one pair is needed, because the first is read for
// the trace even when none is set.
void EduiPolygon(const int *points, int count, uint32_t colour) {
    ZoRndr2DPolygon(points, nullptr, count, colour, Edui.materials[0]);
    Trace(EDUI_DRAW_POLYGON, points[0], points[1], count, 0, colour);
}

void EduiStrip(const int *points, int count, uint32_t colour) {
    ZoRndr2DPolyline(points, nullptr, count, colour, Edui.materials[0]);
    Trace(EDUI_DRAW_STRIP, points[0], points[1], count, 0, colour);
}

void EduiSprite(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float ua, float va,
                float ub, float vb) {
    ZoRndr2DSprite(x, y, w, h, colour, mtl, ua, va, ub, vb);
    Trace(EDUI_DRAW_SPRITE, x, y, w, h, colour);
}

// x is in 2D units but row is in rows. For align 0, 1 and 2, x is the left end, the right end and
// the middle of the text.
void EduiText(int x, int row, int align, uint32_t colour, const char *text) {
    if (!text)
        return;
    const int y = 8 * row + eduiBaseline();
    ZoQFntPushCoordMode(1);
    ZoQFntSetColour(nullptr, colour);
    // The text goes through "%s" so that a percent sign in a label is printed and not taken as a
    // format.
    ZoQFntPrintf(nullptr, x, y, align, "%s", text);
    ZoQFntPopCoordMode();
    Trace(EDUI_DRAW_TEXT, x, y, align, 0, colour, nullptr, text);
}

void EduiMarker(int c1, int c0, int cm, int rowFrom, int rowTo, uint32_t colour) {
    for (int c : {c1, c0, cm})
        EduiLine(16 * c, 8 * rowFrom, 16 * c, 8 * rowTo, colour);
}

void EduiPlace(EduiItem *item, int x, int y) {
    item->x = x;
    item->y = y;
}

void EduiCallOnCross(EduiMenu *menu, EduiItem *item, const ZoPad *pad, EduiCallback callback) {
    if ((pad->pressed & ZOPAD_CROSS) && callback)
        callback(menu, item, pad->buttons);
}

uint32_t EduiTextColour(const EduiItem *item) {
    return (item->flags & EDUI_ITEM_SELECTED) ? item->colours.selectedText : item->colours.text;
}

uint32_t EduiBackColour(const EduiItem *item) {
    return (item->flags & EDUI_ITEM_SELECTED) ? item->colours.selectedBackground
                                              : item->colours.background;
}

// The caller owns the copy and frees it with ZO_FREE. Null comes back both for a null text and
// when memory is short.
char *EduiCopy(const char *text) {
    if (!text)
        return nullptr;
    char *c = static_cast<char *>(ZO_MALLOC(ZoStrLen(text) + 1));
    if (c)
        ZoStrCpy(c, text);
    return c;
}

// size must be that of the full record for the item's type. The whole block is zeroed, so a type's
// extra fields, the hook, the group and the links start at zero and a creator sets only what
// differs.
EduiItem *EduiNewItem(int size, int type, void *id, const EduiColourSet *colours, const char *label,
                      EduiInputFn input, EduiDrawFn draw, EduiDestroyFn destroy) {
    auto *item = static_cast<EduiItem *>(ZO_MALLOC(size));
    if (!item)
        return nullptr;
    std::memset(static_cast<void *>(item), 0, size);
    item->type = type;
    item->id = id;
    item->flags = EDUI_ALIGN_CENTRE;
    // If this copy fails the item is still made, with a null label; EduiText and eduiItemDestroy
    // both accept that.
    item->label = EduiCopy(label);
    item->colours = colours ? *colours : kEduiDefaultColours;
    item->input = input;
    item->draw = draw;
    item->destroy = destroy;
    return item;
}

// Moves value by how hard a shoulder button is pressed: full pressure of 255 changes it by about
// 0.061 a call. L1 counts before L2, R1 before R2, and down before up when both sides are pressed.
// The result is true while a button is pressed, even when value already rests at its limit.
bool EduiShoulderNudge(const ZoPad *pad, float *value, float lo, float hi) {
    const int down = pad->raw[kEduiPressL1] ? pad->raw[kEduiPressL1] : pad->raw[kEduiPressL2];
    const int up = pad->raw[kEduiPressR1] ? pad->raw[kEduiPressR1] : pad->raw[kEduiPressR2];
    if (down > 0)
        *value = std::fmax(*value - float(down) / 4192.0f, lo);
    else if (up > 0)
        *value = std::fmin(*value + float(up) / 4192.0f, hi);
    return down > 0 || up > 0;
}

// Frees the one extra string a type owns before the item itself. The caller reads the pointer out
// of the item beforehand, as the item is gone afterwards.
void EduiDestroyWithText(EduiMenu *menu, EduiItem *item, char *text) {
    if (text)
        ZO_FREE(text);
    eduiItemDestroy(menu, item);
}

// ---- Start-up ----

void eduiReset() {
    // This clears the whole record, so the defaults that are not zero must be set after it.
    Edui = EduiState{};
    Edui.numberRepeat = 30;
    Edui.numberMultiplier = 1.0f;
    Edui.numberFine = (1.0f / 61440.0f) / 100.0f;
    Edui.channelRepeat = 30;
    Edui.channelFine = (1.0f / 61440.0f) / 100.0f;
    EduiKeyboardReset();
    EduiFileReset();
    EduiGraphReset();
}

void eduiInitMaterials() {
    static const int kBlend[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; i++) {
        // Every opening of editing comes here: the last opening's go first.
        if (Edui.materials[i])
            ZoMtlRelease(Edui.materials[i]);
        // Cleared before the new one is made, so a failed ZoMtlCreate leaves null here and not a
        // pointer to the released material. eduiSetRenderPlane and eduiGetMaterial cope with the
        // null.
        Edui.materials[i] = nullptr;
        ZoMtl *m = ZoMtlCreate(1);
        if (!m)
            continue;
        const float c = i == 0 ? 0.5f : 0.2f;
        m->colour[0] = m->colour[1] = m->colour[2] = c;
        m->alpha = i == 0 ? 1.0f : 0.999f;
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, uint32_t(kBlend[i]));
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ATST, 3);
        ZoMtlUpdate(m);
        Edui.materials[i] = m;
    }
}

void eduiInit() {
    eduiInitMaterials();
    EduiFileInitTable();
}

void eduiSetRenderPlane(int plane) {
    for (ZoMtl *m : Edui.materials) {
        if (!m)
            continue;
        ZoMtlRemove(m);
        ZoMtlMoveToPlane(m, plane);
    }
}

ZoMtl *eduiGetMaterial(int i) {
    return i >= 0 && i < 4 ? Edui.materials[i] : nullptr;
}

// ---- Menus ----

EduiMenu *eduiMenuCreate(int x, int y, int w, int h, void *font, EduiCloseFn onClose,
                         const char *title) {
    // The title lives in the same block as the menu, so one ZO_FREE releases both and the title
    // must never be freed or exchanged by itself. "Main Menu" adds 10 bytes with its end mark. A
    // new menu is empty and closed.
    const int extra = title ? ZoStrLen(title) + 1 : 0;
    auto *menu = static_cast<EduiMenu *>(ZO_MALLOC(int(sizeof(EduiMenu)) + extra));
    if (!menu)
        return nullptr;
    std::memset(static_cast<void *>(menu), 0, sizeof(EduiMenu));
    menu->x = x;
    menu->y = y;
    menu->w = w;
    menu->h = h;
    menu->font = font;
    menu->onClose = onClose;
    if (title) {
        menu->title = reinterpret_cast<char *>(menu + 1);
        ZoStrCpy(menu->title, title);
    }
    return menu;
}

void eduiMenuClear(EduiMenu *menu) {
    if (!menu)
        return;
    while (menu->first) {
        // Read before destroy, which frees the item that holds it.
        EduiItem *next = menu->first->next;
        menu->first->destroy(menu, menu->first);
        menu->first = next;
    }
    // Also needed for top: eduiItemDestroy sets it to menu->first, which during the loop is still
    // the item just freed.
    menu->last = menu->current = menu->top = menu->bottom = nullptr;
}

// Frees the menu and its items but leaves the links of its parent and child alone, so an open menu
// must be closed before it comes here.
void eduiMenuDestroy(EduiMenu *menu) {
    if (!menu)
        return;
    eduiMenuClear(menu);
    if (Edui.messageBox == menu)
        Edui.messageBox = nullptr;
    ZO_FREE(menu);
}

EduiMenu *eduiMenuDeepest(EduiMenu *menu) {
    while (menu && menu->child)
        menu = menu->child;
    return menu;
}

// The menu goes under the deepest open one, not directly under root: with main and sub0 open,
// opening sub1 on main makes it the child of sub0. A menu that has a parent is already open and is
// refused, as is root itself, which would make the chain a loop.
int eduiMenuOpen(EduiMenu *root, EduiMenu *menu) {
    if (!root || !menu || menu->parent || menu == root)
        return 0;
    EduiMenu *deepest = eduiMenuDeepest(root);
    deepest->child = menu;
    menu->parent = deepest;
    return 1;
}

// Takes the menu and all menus opened below it out of the chain, deepest first, so that each can
// be opened again. Nothing is freed and no onClose is called; that is left to the caller.
int eduiMenuClose(EduiMenu *menu) {
    if (!menu || !menu->parent)
        return 0;
    if (menu->child)
        eduiMenuClose(menu->child);
    menu->parent->child = nullptr;
    menu->parent = nullptr;
    return 1;
}

EduiItem *eduiMenuAddItem(EduiMenu *menu, EduiItem *item) {
    return Splice(menu, item, menu->last, nullptr);
}

EduiItem *eduiMenuInsertItem(EduiMenu *menu, EduiItem *item) {
    return Splice(menu, item, nullptr, menu->first);
}

// after must belong to this menu; null puts the item at the front.
EduiItem *eduiMenuInsertItemAfter(EduiMenu *menu, EduiItem *item, EduiItem *after) {
    if (!after)
        return eduiMenuInsertItem(menu, item);
    return Splice(menu, item, after, after->next);
}

EduiItem *eduiMenuAddEnabled(EduiMenu *menu, EduiItem *item, bool enabled) {
    if (!item || !menu)
        return nullptr;
    if (!enabled) {
        item->colours = EDUI_DISABLED_COLOURS;
        item->flags |= EDUI_ITEM_DISABLED;
    }
    return eduiMenuAddItem(menu, item);
}

// The item is only taken out, not freed. Its links are cleared, and the caller may add it again or
// destroy it.
void eduiMenuRemoveItem(EduiMenu *menu, EduiItem *item) {
    EduiUnlink(item, menu->first, &menu->last, menu->current);
    item->next = item->prev = nullptr;
    menu->top = menu->first;
    menu->bottom = nullptr;
}

// A bubble sort by label, ignoring case. Only a strictly greater label moves, so equal labels keep
// their order and the passes come to an end. Each pass stops at the first item without a label, so
// that item and those behind it keep their places. C, A, B becomes A, B, C in one pass, and a
// second pass finds nothing to swap. The current item stays current wherever it moves.
void eduiMenuSortItems(EduiMenu *menu) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (EduiItem *a = menu->first; a && a->label && a->next && a->next->label;) {
            EduiItem *b = a->next;
            if (ZoStrICmp(a->label, b->label) > 0) {
                // Swap a and b in the list.
                if (a->prev)
                    a->prev->next = b;
                else
                    menu->first = b;
                if (b->next)
                    b->next->prev = a;
                else
                    menu->last = a;
                // The order of these four matters: a->prev and b->next are each read before they
                // are overwritten.
                b->prev = a->prev;
                a->next = b->next;
                b->next = a;
                a->prev = b;
                swapped = true;
            } else {
                a = b;
            }
        }
    }
    menu->top = menu->first;
    menu->bottom = nullptr;
}

// Makes item the selected one of its group and clears the others. A toggle flips instead, so
// choosing a selected toggle again can leave the group with none. Group 0 means no group and
// changes nothing.
void eduiMenuSelectInGroup(EduiMenu *menu, EduiItem *item) {
    if (item->group == 0)
        return;
    for (EduiItem *i = menu->first; i; i = i->next) {
        if (i == item) {
            if (i->type == EDUI_TOGGLE)
                i->flags ^= EDUI_ITEM_SELECTED;
            else
                i->flags |= EDUI_ITEM_SELECTED;
        } else if (i->group == item->group) {
            i->flags &= ~EDUI_ITEM_SELECTED;
        }
    }
}

int EduiNumberLabelColumns(const EduiItem *item); // edui_number.cpp

void eduiMenuFitWidth(EduiMenu *menu, int extra) {
    const int L = eduiLineHeight();
    int widest = eduiTextColumns(menu->title);
    for (EduiItem *i = menu->first; i; i = i->next) {
        int w = 0;
        // Choices and toggles need L more columns for the tick that eduiDrawTick puts at the right
        // end.
        if (i->type == EDUI_CHOICE || i->type == EDUI_TOGGLE)
            w = eduiTextColumns(i->label) + L;
        else if (i->type == EDUI_TEXT)
            w = 10 * L;
        else if (i->type == EDUI_NUMBER)
            w = EduiNumberLabelColumns(i);
        else if (i->label)
            w = eduiTextColumns(i->label);
        if (w > widest)
            widest = w;
    }
    menu->w = extra + widest;
}

// Recolours this menu and those open below it. The greys of disabled items are overwritten too,
// while their disabled flag stays.
void eduiSetMenuColours(EduiMenu *menu, const EduiColourSet *colours) {
    for (; menu; menu = menu->child)
        for (EduiItem *i = menu->first; i; i = i->next)
            i->colours = *colours;
}

// Only the lowest bit of flag counts. Colours are left as they are; eduiItemDraw marks the
// disabled items with strokes.
void eduiSetMenuDisabled(EduiMenu *menu, int flag) {
    for (; menu; menu = menu->child)
        for (EduiItem *i = menu->first; i; i = i->next)
            i->flags = (i->flags & ~EDUI_ITEM_DISABLED) | ((flag & 1) ? EDUI_ITEM_DISABLED : 0);
}

EduiItem *eduiLastAddedItem() {
    return Edui.lastAdded;
}
int eduiGetDrawWidth() {
    return Edui.drawWidth;
}
void eduiSetDrawWidth(int w) {
    Edui.drawWidth = w;
}

static void CloseByTriangle(EduiMenu *menu) {
    // Read first, because closing clears it. onClose may free the menu, so nothing may touch the
    // menu after that call. A root menu has no parent and nothing to unlink, yet its onClose still
    // runs, with a null parent.
    EduiMenu *parent = menu->parent;
    eduiMenuClose(menu);
    if (menu->onClose)
        menu->onClose(menu, parent);
}

int eduiMenuUpdate(EduiMenu *menu, ZoPad *pad, float seconds) {
    if (!pad || !menu)
        return 0;
    if (menu->child)
        return eduiMenuUpdate(menu->child, pad, seconds), 0;
    if (!menu->current)
        menu->current = menu->first;
    const uint32_t held = Held(pad), pressed = Pressed(pad);
    EduiItem *item = menu->current;
    if (!item) {
        // An empty menu (a browser over a folder that would not open) must
        // still close, or it holds the pad for good.
        if (pressed & ZOPAD_TRIANGLE)
            CloseByTriangle(menu);
        return 0;
    }
    // A disabled item can still become current and be passed over with Up and Down, but neither
    // its hook nor its input function is called.
    const bool enabled = !(item->flags & EDUI_ITEM_DISABLED);
    // The hook runs only while some button is held. A result other than 0, here or from input
    // below, ends the frame for this menu, so an item can keep Up, Down or Triangle for itself.
    if (item->hook && held && enabled && item->hook(menu, item, held, pressed))
        return 0;
    if (enabled && item->input(menu, item, pad, seconds))
        return 0;

    // Both timers are run before either result is used. They belong to the toolkit and not to the
    // menu, so a held button keeps its rhythm when another menu becomes the deepest.
    const bool up = Repeats(pressed, held, ZOPAD_UP, &Edui.upTimer, seconds);
    const bool down = Repeats(pressed, held, ZOPAD_DOWN, &Edui.downTimer, seconds);
    // Menus slide 1500 columns a second, which is 25 in a frame of a sixtieth. The floor of 1
    // keeps very short frames from being lost when x is cut to a whole number.
    const float move = std::fmax(seconds * 1500.0f, 1.0f);
    if ((held & ZOPAD_LEFT) && !(menu->flags & EDUI_MENU_FIXED))
        menu->x = int(float(menu->x) - move);
    if ((held & ZOPAD_RIGHT) && !(menu->flags & EDUI_MENU_FIXED))
        menu->x = int(float(menu->x) + move);

    const bool toEnd = held & ZOPAD_L2;
    // R2 pages only after a draw has recorded bottom, since the page length is the number of items
    // then shown.
    const bool page = (held & ZOPAD_R2) && menu->bottom;
    const int n = page ? Count(menu->top, menu->bottom) : 1;
    if (down && page) {
        // Only current moves here; top stays, and eduiMenuDraw scrolls down until the item is in
        // view.
        for (int i = 0; i < n && menu->current->next; i++)
            menu->current = menu->current->next;
        return 0;
    }
    if (up && page) {
        // Starts from the top of the view and takes top along: with items 10 to 14 shown, n is 5
        // and both end at item 5, or at the first item if the list is shorter.
        menu->current = menu->top;
        for (int i = 0; i < n && menu->current->prev; i++) {
            menu->current = menu->current->prev;
            menu->top = menu->current;
        }
        return 0;
    }
    if (up) {
        while (menu->current->prev) {
            // The view scrolls only when the current item is its first. With L2 held the loop goes
            // on to the start of the list.
            if (menu->current == menu->top)
                menu->top = menu->top->prev;
            menu->current = menu->current->prev;
            if (!toEnd)
                break;
        }
        return 0;
    }
    if (down) {
        if (menu->current->next) {
            if (toEnd) {
                const int shown = menu->bottom ? Count(menu->top, menu->bottom) : 1;
                menu->current = menu->last;
                // Steps back from the last item so that it ends up at the bottom of the view: with
                // 20 items and 5 shown, top goes from index 19 to 15.
                menu->top = menu->last;
                for (int i = 1; i < shown && menu->top->prev; i++)
                    menu->top = menu->top->prev;
            } else {
                menu->current = menu->current->next;
            }
        }
        return 0;
    }
    if (pressed & ZOPAD_TRIANGLE)
        CloseByTriangle(menu);
    return 0;
}

int eduiItemDraw(EduiItem *item, EduiMenu *menu, int x, int y, int w, int highlight) {
    // Set before the draw and read after it: a draw function may change the width with
    // eduiSetDrawWidth, and the highlight outline follows. The outline comes after the item so
    // that the item does not cover it.
    Edui.drawWidth = w;
    const int h = item->draw(menu, item, x, y, w, highlight);
    if (highlight)
        EduiOutline(16 * (x + 1), 8 * y, 16 * (Edui.drawWidth - 1), 8 * (h - 1), kEduiWhite);
    if (item->flags & EDUI_ITEM_DISABLED)
        eduiItemDrawDisabled(item, x, y, w, h);
    return h;
}

void eduiItemDrawDisabled(EduiItem *item, int x, int y, int w, int h) {
    // Four slanted strokes, each running from the item's top to its bottom over a quarter of its
    // width; w columns are 16 * w units, so a quarter is 4 * w.
    for (int k = 0; k < 4; k++)
        EduiLine(16 * x + 4 * k * w, 8 * y, 16 * x + 4 * (k + 1) * w, 8 * (y + h),
                 item->colours.text);
}

void eduiMenuDraw(EduiMenu *menu) {
    if (!menu)
        return;
    ZoQFntPushCoordMode(1);
    ZoQFntPushMode(ZOQFNT_MODE_2D);
    ZoQFntSetRenderState(nullptr);
    ZoQFntSetScale(nullptr, 0.9f, 0.9f);
    const float fh = EduiFontHeight();
    int y = menu->y;
    if (menu->title) {
        // One text line in rows, since 0.15625 is 1.25 / 8: a font height of 64 gives 10, the same
        // as eduiLineHeight.
        const int T = int(std::floor(fh * 0.15625f));
        EduiCellRect(menu->x, y, menu->w, T, kEduiBlack);
        EduiText(16 * (menu->x + 1), y, 0, kEduiTitle, menu->title);
        y += T;
    }
    // An empty list has no top; the title and the frame are still drawn.
    if (menu->top) {
        if (menu->top != menu->first) {
            Mark(menu, y, 0);
            y += int(std::floor(fh * 1.25f)) >> 4;
        }
        bool currentShown = false;
        for (EduiItem *item = menu->top; item; item = item->next) {
            // Tested before an item is drawn, not after, so the last one shown may reach below the
            // menu's height.
            if (y >= menu->y + menu->h) {
                Mark(menu, y, 1);
                break;
            }
            menu->bottom = item;
            // Only the deepest open menu shows a highlight, as it is the one the pad steers.
            const int highlight = item == menu->current && !menu->child;
            if (item == menu->current)
                currentShown = true;
            y += eduiItemDraw(item, menu, menu->x, y, menu->w, highlight);
        }
        // Scrolls one item a draw until the current one comes into view, so a jump of a page takes
        // several frames to catch up.
        if (menu->current && !currentShown && menu->top->next)
            menu->top = menu->top->next;
    }
    // The frame comes last because its height is known only once the items are drawn. It lies one
    // cell outside the menu on each side.
    EduiOutline(16 * (menu->x - 1), 8 * (menu->y - 1), 16 * (menu->w + 2), 8 * (y - menu->y + 2),
                kEduiFrame);
    // Drawn after its parent so that it lies on top.
    if (menu->child)
        eduiMenuDraw(menu->child);
    ZoQFntPopMode();
    ZoQFntPopCoordMode();
}

// ---- Command, choice, toggle ----

EduiItem *eduiItemCreateCommand(void *id, const EduiColourSet *colours, int selected, int group,
                                EduiCallback callback, const char *label) {
    return CreateCommandLike(EDUI_COMMAND, id, colours, selected, group, callback, label,
                             eduiDrawCommand);
}

EduiItem *eduiItemCreateColourCommand(void *id, const EduiColourSet *colours, int selected,
                                      int group, EduiCallback callback, const char *label) {
    return CreateCommandLike(EDUI_COMMAND, id, colours, selected, group, callback, label,
                             eduiDrawColourCommand);
}

EduiItem *eduiItemCreateChoice(void *id, const EduiColourSet *colours, int selected, int group,
                               EduiCallback callback, const char *label) {
    return CreateCommandLike(EDUI_CHOICE, id, colours, selected, group, callback, label,
                             eduiDrawTick);
}

EduiItem *eduiItemCreateToggle(void *id, const EduiColourSet *colours, int selected, int group,
                               EduiCallback callback, const char *label) {
    return CreateCommandLike(EDUI_TOGGLE, id, colours, selected, group, callback, label,
                             eduiDrawTick);
}

int eduiItemSetLabel(EduiItem *item, const char *text) {
    const int n = ZoStrLen(text);
    // The length of the present label stands for the size of its buffer, so a text that is no
    // longer is copied in place. After "abcdef" is cut to "ab", setting "abcd" takes new memory.
    // If that fails, the old label stays.
    if (!item->label || ZoStrLen(item->label) < n) {
        char *c = static_cast<char *>(ZO_MALLOC(n + 1));
        if (!c)
            return 0;
        if (item->label)
            ZO_FREE(item->label);
        item->label = c;
    }
    ZoStrCpy(item->label, text);
    return 1;
}

// Does not unlink the item, so one that is still in a list must be removed from it first. menu may
// be null for an item that was never added.
void eduiItemDestroy(EduiMenu *menu, EduiItem *item) {
    if (item->label)
        ZO_FREE(item->label);
    ZO_FREE(item);
    // The view may have started at the item just freed.
    if (menu)
        menu->top = menu->first;
}

int eduiCommandInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float) {
    if (!(Pressed(pad) & ZOPAD_CROSS))
        return 0;
    // The group is updated first, so the callback already sees the new selection. eduiMenuUpdate
    // goes on using the menu after this function returns, so a callback must not free it.
    if (item->group)
        eduiMenuSelectInGroup(menu, item);
    auto *c = static_cast<EduiCommandItem *>(item);
    if (c->callback)
        c->callback(menu, item, Held(pad));
    return 0;
}

int eduiDrawCommand(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    const int L = eduiLineHeight();
    EduiPlace(item, x, y);
    EduiCellRect(x, y, w, L, EduiBackColour(item));
    // The alignment is the byte above the flag bits. With x 50 and w 180, tx is 800 for left, 3680
    // for right and 2240 for centred.
    const int align = int(int8_t(item->flags >> EDUI_ALIGN_SHIFT));
    const int tx = align == 1 ? 16 * (x + w) : align == 2 ? 8 * (2 * x + w) : 16 * x;
    EduiText(tx, y, align, EduiTextColour(item), item->label);
    return L;
}

int eduiDrawColourCommand(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    const int L = eduiLineHeight();
    EduiPlace(item, x, y);
    EduiCellRect(x, y, w, L, EduiBackColour(item));
    EduiText(8 * (2 * x + w), y, 2, EduiTextColour(item), item->label);
    uint32_t c;
    if (item->type == EDUI_GRADIENT) {
        c = EduiPackHSV(Edui.clipHue, Edui.clipSat, Edui.clipVal);
    } else {
        // The clipboard's grey goes into three equal bytes with 0x80 on top: 0.5 gives 127 and so
        // 0x807f7f7f.
        const uint32_t g = uint32_t(Edui.clipGrey * 255.0f) & 0xff;
        c = g | g << 8 | g << 16 | 0x80000000u;
    }
    uint8_t colours[16];
    for (int i = 0; i < 4; i++)
        std::memcpy(colours + 4 * i, &c, 4);
    // All four corners get the same colour, which makes a plain patch 40 columns wide, ending 5
    // columns before the right edge.
    EduiGradient(16 * (x + w - 45), 8 * y, 16 * 40, 8 * L, colours);
    return L;
}

int eduiDrawTick(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    const int L = eduiLineHeight();
    EduiPlace(item, x, y);
    // The bar keeps its normal background even when selected; the tick shows the state, filled
    // when selected and as an outline when not.
    EduiCellRect(x, y, w, L, item->colours.background);
    EduiText(16 * x, y, 0, EduiTextColour(item), item->label);
    // The tick lies in the last L columns: with L 10, x 50 and w 180, s is 8, left is 3504 and
    // right is 3616.
    const int s = L - 2;
    const int left = 16 * (x + w - L) - 16, top = 8 * y + 16;
    const int right = left + 16 * s - 16, bottom = top + 8 * s - 8;
    const int mid = (top + bottom) / 2, lowMid = (mid + bottom) / 2;
    const int q = (left + (left + right) / 2) / 2;
    if (item->flags & EDUI_ITEM_SELECTED) {
        const int pts[8] = {left, mid, q, lowMid, q, bottom, right, top};
        EduiPolygon(pts, 4, item->colours.text);
    } else {
        // The first point is repeated at the end to close the outline, hence five points.
        const int pts[10] = {left, mid, q, lowMid, right, top, q, bottom, left, mid};
        EduiStrip(pts, 5, item->colours.text);
    }
    return L;
}

void eduiOpenSubMenuCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    eduiMenuOpen(menu, static_cast<EduiMenu *>(item->id));
}

void eduiMenuDestroyCb(EduiMenu *menu, EduiMenu *) {
    eduiMenuDestroy(menu);
}

// ---- Message boxes ----

void eduiMessageBoxClose(EduiMenu *, EduiMenu *) {
    EduiMenu *box = Edui.messageBox;
    Edui.messageBox = nullptr;
    eduiMenuDestroy(box);
}

void eduiMessageBox(EduiMenu *parent, const char *text, int ok) {
    const char *const lines[3] = {text, nullptr, nullptr};
    // Only an ok of exactly 1 counts here, while eduiMessageBox3 takes anything other than 0.
    const int oks[3] = {ok == 1, 0, 0};
    MessageBox(parent, 180, lines, oks);
}

void eduiMessageBox3(EduiMenu *parent, const char *line1, const char *line2, const char *line3,
                     int ok1, int ok2, int ok3) {
    const char *const lines[3] = {line1, line2, line3};
    const int oks[3] = {ok1, ok2, ok3};
    MessageBox(parent, 300, lines, oks);
}

EduiMenu *eduiGetMessageBox() {
    return Edui.messageBox;
}

// ---- Test menus ----

EduiItem *EduiTestGradient(int type); // edui_colour.cpp

void eduiTestMenuCreate(void *font) {
    eduiInitMaterials();
    const EduiColourSet *c = &kEduiDefaultColours;
    EduiMenu *main = eduiMenuCreate(50, 50, 180, 50, font, nullptr, "Main Menu");
    EduiMenu *sub0 = eduiMenuCreate(70, 70, 180, 50, font, nullptr, "SubMenu0");
    EduiMenu *sub1 = eduiMenuCreate(90, 90, 180, 50, font, nullptr, "SubMenu1");
    // The menus are recorded only when all three were made; until then eduiTestMenuUpdate does
    // nothing.
    if (!main || !sub0 || !sub1)
        return;
    Edui.testMenus[0] = main;
    Edui.testMenus[1] = sub0;
    Edui.testMenus[2] = sub1;
    // The sub-menu travels as the item's id, which eduiOpenSubMenuCb turns back into a menu.
    eduiMenuAddItem(main, eduiItemCreateCommand(sub0, c, 0, 0, eduiOpenSubMenuCb, "Sub Menu 0.."));
    eduiMenuAddItem(main, EduiTestGradient(EDUI_GRADIENT));
    eduiMenuAddItem(main, EduiTestGradient(EDUI_GREY_GRADIENT));
    eduiMenuAddItem(main, eduiItemCreateCommand(reinterpret_cast<void *>(intptr_t(2)), c, 0, 1,
                                                TestSelect, "Sel"));
    eduiMenuAddItem(sub0, eduiItemCreateCommand(nullptr, c, 0, 1, TestSelect, "Sub Sel"));
    eduiMenuAddItem(sub0, eduiItemCreateCommand(sub1, c, 0, 0, eduiOpenSubMenuCb, "Sub Menu 1.."));
    eduiMenuAddItem(sub0, eduiItemCreateCommand(nullptr, c, 0, 1, TestSelect, "Sub Sel"));
    const char *names[3] = {"Sub Sel 0", "Sub Sel 1", "Sub Sel 2"};
    for (int i = 0; i < 3; i++)
        eduiMenuAddItem(sub1, eduiItemCreateCommand(reinterpret_cast<void *>(intptr_t(i)), c, 0, 1,
                                                    TestSelect, names[i]));
}

void eduiTestMenuUpdate(ZoPad *pad) {
    if (!Edui.testMenus[0])
        return;
    // Each call counts as a sixtieth of a second, whatever time has really passed. The update
    // comes before the draw, so a move shows in the same call.
    eduiMenuUpdate(Edui.testMenus[0], pad, 1.0f / 60.0f);
    eduiMenuDraw(Edui.testMenus[0]);
}

EduiMenu *eduiTestMenu(int i) {
    return i >= 0 && i < 3 ? Edui.testMenus[i] : nullptr;
}

intptr_t eduiTestSelection() {
    return Edui.testSelection;
}

// The old trace is returned so that the caller can put it back later; null turns tracing off.
EduiDrawTrace eduiSetDrawTrace(EduiDrawTrace trace) {
    const EduiDrawTrace old = Edui.trace;
    Edui.trace = trace;
    return old;
}
