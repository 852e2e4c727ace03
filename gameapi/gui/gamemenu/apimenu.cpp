// The menu stack: entry 0 is the root and never holds a menu; only the top
// entry is updated and drawn.
#include "apimenu.h"

#include <cstdio>
#include <cstring>

#include "apisave.h"
#include "apitext.h"
#include "zoerror.h"
#include "zopadbuttons.h"
#include "zotrig.h"

// Runs a stack of menus described by a table of definitions, the built-in ones first and the
// game's after them. Opening looks a menu up by id, pushes an entry and runs its draw callback
// once without printing to count the rows. Each update turns pad bits into row and column moves
// before calling the menu's update callback, and drawing calls its draw callback, which prints
// through the item and text helpers here. All of this shares one state, which has to be reset
// first because that loads the built-in definitions and colours.
const char *const ApiMenuTexts[APIMENU_TEXTS] = {
    "English",
    "Français",
    "Deutsch",
    "Italiano",
    "Español",
    "Dansk",
    "Nederlands",
    "Yes",
    "No",
    "OK",
    "Cancel",
    "Retry",
    "Slot",
    "Present",
    "Empty",
    "No Space",
    "Continue",
    "Save Game",
    "Load Game",
    "Delete Game",
    "Game Saved",
    "Game Loaded",
    "Deleting...",
    "Formatting...",
    "Overwriting data...",
    "Load Corrupted",
    "Confirm Load?",
    "Confirm Save?",
    "Do you wish to overwrite previous Save?",
    "Do you want to start the game?",
    "Do you want to cancel the Save?",
    "Do you want to cancel the Load?",
    "Continue without Saving",
    "No Save data present on the memory card (PS2) inserted in MEMORY CARD slot 1",
    "Saving game...",
    "Loading game...",
    "Failed to Load",
    "Failed to Save",
    "Failed to Overwrite",
    "Failed to Format",
    "Do not remove the controller or memory card (PS2) in MEMORY CARD slot 1, reset, or switch "
    "off the console.",
    "No memory card (PS2) in MEMORY CARD slot 1.",
    "The memory card (PS2) in MEMORY CARD slot 1 is unformatted",
    "Format memory card (PS2)?",
    "Please insert a memory card (PS2) with at least %iKB free into MEMORY CARD slot 1 or you "
    "will be unable to Save.",
    "Checking the memory card (PS2) in MEMORY CARD slot 1",
    "Insufficient space on the memory card (PS2) in MEMORY CARD slot 1.",
    "Autosave will now use Game %i on the memory card (PS2) inserted in MEMORY CARD slot 1",
    "Do not remove the memory card (PS2) in MEMORY CARD slot 1, reset, or switch off the console "
    "whenever you see the icon above on screen.",
    "The memory card (PS2) in MEMORY CARD slot 1 has been removed.",
    "Autosave has now been disabled.",
    "Autosave will be re-enabled when you Load or Save any game.",
    "Insufficent space on the memory card (PS2) in MEMORY CARD slot 1 for additional Saves. At "
    "least %iKB is needed for each additional Save.",
    "The %s data on the memory card (PS2) in MEMORY CARD slot 1 is corrupted.",
    "Without deleting the corrupt data, you will be unable to Save your progress.",
    "Formatting complete",
    "Delete complete",
};

namespace {

constexpr float kTitleY = 0.8f, kBottomY = -0.8f, kSize = 0.5f;
// Waits before a held direction repeats, in the units of the dt given to the update.
constexpr float kRepeatFirst = 0.5f, kRepeatNext = 0.1f;
constexpr int kMaxAdded = APIMENU_DEFS - APIMENU_BUILT_IN;

const uint8_t kDefaultColours[6][3] = {{255, 127, 0}, {0, 127, 255}, {0, 127, 255},
                                       {255, 0, 0},   {0, 255, 255}, {127, 0, 255}};

struct State {
    ApiMenuDef defs[APIMENU_DEFS];
    int defCount = APIMENU_BUILT_IN;
    ApiMenuEntry stack[APIMENU_STACK];
    int top = 0;
    int currentId = 0;
    // While 1, items are counted but not printed, and free text and lines are skipped.
    int measuring = 0;
    float fade = 0;
    int alpha = 0;
    int fadeIn = 0;
    ApiMenuSlotsFn slots = apimenuDrawSlots;
    int dropShadow = 0;
    // Cleared at the start of each update, so a value set by a callback is returned by that update
    // alone.
    int result = 0;
    char title[64] = {};
    uint8_t titleColour[3] = {};
    uint8_t colours[6][3];
};
State st;

// A menu of -1 marks an entry that holds no menu; the timers start at the long first wait.
void EmptyEntry(ApiMenuEntry &e) {
    e = ApiMenuEntry{};
    e.menu = -1;
    for (float &t : e.repeatTimer)
        t = kRepeatFirst;
}

// Saves the cursor in the definition, where it outlives the stack entry. A kept value of -1 means
// the menu does not remember that coordinate, so it is left alone.
void Keep(ApiMenuEntry &e) {
    if (e.menu < 0)
        return;
    ApiMenuDef &d = st.defs[e.menu];
    if (d.keptColumn != -1)
        d.keptColumn = e.column;
    if (d.keptRow != -1)
        d.keptRow = e.row;
}

// One step up or down that stops at the ends.
void StepWithin(int16_t &v, int lo, int hi, int more, int less) {
    if (more && v < hi)
        v++;
    if (less && v > lo)
        v--;
}

int16_t Clamp(int v, int lo, int hi) {
    return static_cast<int16_t>(v < lo ? lo : v > hi ? hi : v);
}

// Takes the top menu off the stack. The close callback runs while its entry is still whole; then
// the cursor is kept and the entry emptied. The menu below fades in again, and its open callback
// runs only if reopen is set, which is the difference between closing and popping. The root is not
// removed.
void Leave(bool reopen) {
    if (st.top == 0)
        return;
    ApiMenuEntry &e = st.stack[st.top];
    if (e.menu >= 0 && st.defs[e.menu].close)
        st.defs[e.menu].close(&e);
    Keep(e);
    EmptyEntry(e);
    st.top--;
    ApiMenuEntry &below = st.stack[st.top];
    below.timeOpen = 0;
    st.fade = 0;
    st.alpha = 0;
    if (reopen && st.top > 0 && below.menu >= 0 && st.defs[below.menu].open)
        st.defs[below.menu].open(&below);
}

// Key repeat for one direction: 1 when it counts as pressed this frame.
int Repeat(ApiMenuEntry &e, int i, int held, float dt) {
    if (!held) {
        e.repeatTimer[i] = kRepeatFirst;
        e.repeatCount[i] = 0;
        return 0;
    }
    e.repeatTimer[i] -= dt;
    // At most one repeat per call, and any overshoot is dropped. With dt at 0.25, a held direction
    // first repeats on the second call, then on each call after it.
    if (e.repeatTimer[i] <= 0.0f) {
        e.repeatTimer[i] = kRepeatNext;
        e.repeatCount[i]++;
        return 1;
    }
    return 0;
}

void Shadowed(const char *text, int colour, float y, int maxLines, float wrap, int align,
              bool single) {
    const uint8_t *c = st.colours[colour];
    // The shadow goes down first so that the text covers it, at a quarter of the alpha and 0.0075
    // right of and below the text.
    if (st.dropShadow) {
        float off = 0.015f * kSize;
        if (single)
            apitextPrintLineShadow(text, align, 0, 0, 0, st.alpha / 4, off, y - off, 1.0f, kSize,
                                   kSize);
        else
            apitextPrintShadow(text, align, 0, 0, 0, maxLines, nullptr, 0, st.alpha / 4, off,
                               y - off, 1.0f, kSize, kSize, kSize, wrap);
    }
    if (single)
        apitextPrintLine(text, align, c[0], c[1], c[2], st.alpha, 0.0f, y, 1.0f, kSize, kSize);
    else
        apitextPrint(text, align, c[0], c[1], c[2], maxLines, nullptr, 0, st.alpha, 0.0f, y, 1.0f,
                     kSize, kSize, kSize, wrap);
}

} // namespace

void apimenuStateReset() {
    // Wipes the definitions and colours too, so the copies have to follow.
    st = State{};
    std::memcpy(st.defs, ApiMenuBuiltIn, sizeof ApiMenuBuiltIn);
    std::memcpy(st.colours, kDefaultColours, sizeof kDefaultColours);
    for (ApiMenuEntry &e : st.stack)
        EmptyEntry(e);
    apimenuScreensReset();
}

void apimenuInit(const ApiMenuDef *added, int count, int, ApiMenuSlotsFn slots, int fadeIn,
                 int dropShadow) {
    // Room for added menus is what the built-in ones leave of the table. Extra ones are dropped,
    // and a negative count or null list adds none.
    if (count > kMaxAdded)
        count = kMaxAdded;
    if (count < 0 || !added)
        count = 0;
    for (int i = 0; i < count; i++)
        st.defs[APIMENU_BUILT_IN + i] = added[i];
    st.defCount = APIMENU_BUILT_IN + count;
    ZO_DEBUGMSG("Menus used: %d", st.defCount);
    st.title[0] = 0;
    // A copy taken here, so a later change of the colours leaves the title's colour as it was
    // until the next init.
    std::memcpy(st.titleColour, st.colours[APIMENU_TITLE], 3);
    // A null drawer keeps the present one, which after a state reset is apimenuDrawSlots.
    if (slots)
        st.slots = slots;
    st.fadeIn = fadeIn;
    st.dropShadow = dropShadow;
}

// Drops the whole stack at once: no close callback runs and no cursor is kept.
void apimenuReset() {
    for (ApiMenuEntry &e : st.stack)
        EmptyEntry(e);
    st.top = 0;
}

void apimenuColours(const uint8_t colours[18]) {
    std::memcpy(st.colours, colours, 18);
}

// Pushes the menu with this id and returns its entry. The first match wins, so an added menu with
// a built-in id is not reached. An open callback may itself open or change menus, which is why the
// cursor is settled again after it.
ApiMenuEntry *apimenuOpen(int id, int startRow, int) {
    st.currentId = id;
    int found = -1;
    for (int i = 0; i < st.defCount; i++)
        if (st.defs[i].id == id) {
            found = i;
            break;
        }
    ApiMenuEntry &cur = st.stack[st.top];
    if (cur.menu >= 0)
        Keep(cur);
    // An unknown id leaves the depth alone but takes the menu out of the current entry, so nothing
    // is updated or drawn there.
    if (found < 0) {
        cur.menu = -1;
        st.fade = 0;
        st.alpha = 0;
        return nullptr;
    }
    // On a full stack the new menu replaces the last entry instead of going past the table.
    st.top = st.top + 1 < APIMENU_STACK ? st.top + 1 : APIMENU_STACK - 1;
    ApiMenuEntry &e = st.stack[st.top];
    EmptyEntry(e);
    e.menu = static_cast<int16_t>(found);
    const ApiMenuDef &d = st.defs[found];
    // Count the items.
    st.measuring = 1;
    e.itemCounter = 0;
    if (d.draw)
        d.draw(&e);
    st.measuring = 0;
    // Five items give rows 0 to 4; a menu without items still gets row 0.
    e.rowMax = static_cast<int16_t>(e.itemCounter - 1 < 0 ? 0 : e.itemCounter - 1);
    // Set before the open callback so that it finds a usable row.
    e.row = static_cast<int16_t>(startRow >= e.rowMin && startRow <= e.rowMax ? startRow : 0);
    e.column = 0;
    if (d.open)
        d.open(&e);
    // The open callback may have replaced this entry by another menu.
    if (e.menu == found) {
        if (d.keptColumn != -1)
            e.column = d.keptColumn;
        e.column = Clamp(e.column, e.columnMin, e.columnMax);
        // Tested again because the open callback may have changed the row range. A start row
        // inside it beats the kept row; one outside, such as -1 with rows from 0, falls back to
        // the kept row if the menu has one.
        if (startRow >= e.rowMin && startRow <= e.rowMax)
            e.row = static_cast<int16_t>(startRow);
        else if (d.keptRow != -1)
            e.row = Clamp(d.keptRow, e.rowMin, e.rowMax);
        e.timeOpen = 0;
        // Zero also tells the next update to ignore accept and back.
        e.timeSinceMove = 0;
    }
    st.fade = 0;
    st.alpha = 0;
    return &e;
}

void apimenuClose() {
    Leave(true);
}

void apimenuPop() {
    Leave(false);
}

// One frame of the top menu: advance the fade, merge pad and stick, move the cursor, then hand the
// result to the menu's update callback. Returns what that callback set as the result, or 0.
int apimenuUpdate(int held, int pressed, int stickHeld, int stickPressed, int extra1Mask,
                  int extra2Mask, int acceptMask, int backMask, float dt) {
    st.result = 0;
    if (st.fadeIn) {
        // A full fade takes half a unit of dt.
        st.fade += 2.0f * dt;
        if (st.fade > 1.0f)
            st.fade = 1.0f;
    } else {
        st.fade = 1.0f;
    }
    // A quarter turn is 16384 angle units, table entry (a >> 1).
    int angle = static_cast<int>(st.fade * 16384.0f);
    // The sine makes the fade ease out: at 0.5 the angle is 8192, the entry 4096 and the sine
    // about 0.707, so alpha is 90; at 1 it is 128.
    st.alpha = static_cast<int>(128.0f * ZoSinTable[(angle >> 1) & 0x7FFF]);
    ApiMenuEntry &e = st.stack[st.top];
    // The fade above advances even when no menu is open.
    if (st.top == 0 || e.menu < 0)
        return 0;
    const int dirs = ZOPAD_UP | ZOPAD_DOWN | ZOPAD_LEFT | ZOPAD_RIGHT;
    // The stick's directions count only while the pad gives none, so the two cannot pull against
    // each other.
    if (!(held & dirs))
        held |= stickHeld & dirs;
    if (!(pressed & dirs))
        pressed |= stickPressed & dirs;
    ApiMenuInput &in = e.in;
    int up = pressed & ZOPAD_UP ? 1 : 0, down = pressed & ZOPAD_DOWN ? 1 : 0;
    int left = pressed & ZOPAD_LEFT ? 1 : 0, right = pressed & ZOPAD_RIGHT ? 1 : 0;
    int hUp = held & ZOPAD_UP ? 1 : 0, hDown = held & ZOPAD_DOWN ? 1 : 0;
    int hLeft = held & ZOPAD_LEFT ? 1 : 0, hRight = held & ZOPAD_RIGHT ? 1 : 0;
    int accept = pressed & acceptMask ? 1 : 0, back = pressed & backMask ? 1 : 0;
    int extra1 = pressed & extra1Mask ? 1 : 0, extra2 = pressed & extra2Mask ? 1 : 0;
    int l1 = pressed & ZOPAD_L1 ? 1 : 0, r1 = pressed & ZOPAD_R1 ? 1 : 0;
    // A cursor move also sets this to 0, but dt is added before that update ends, so with dt above
    // 0 later presses are not lost.
    if (e.timeSinceMove == 0.0f)
        accept = back = 0; // the press that opened the menu
    // Opposite directions cancel out.
    if (up && down)
        up = down = 0;
    if (left && right)
        left = right = 0;
    if (hUp && hDown)
        hUp = hDown = 0;
    if (hLeft && hRight)
        hLeft = hRight = 0;
    if (l1 && r1)
        l1 = r1 = 0;
    // Held directions repeat; the press itself counts at once.
    up |= Repeat(e, 0, hUp, dt);
    down |= Repeat(e, 1, hDown, dt);
    left |= Repeat(e, 2, hLeft, dt);
    right |= Repeat(e, 3, hRight, dt);
    int previous = e.row;
    // A callback can change the range under the cursor. The row is then brought back inside, and
    // up and down are ignored for this frame.
    if (e.row < e.rowMin || e.row > e.rowMax) {
        e.row = Clamp(e.row, e.rowMin, e.rowMax);
    } else if (st.defs[e.menu].wrap) {
        // With rows 0 to 4, down on 4 goes to 0 and up on 0 goes to 4.
        if (down)
            e.row = static_cast<int16_t>(e.row >= e.rowMax ? e.rowMin : e.row + 1);
        if (up)
            e.row = static_cast<int16_t>(e.row <= e.rowMin ? e.rowMax : e.row - 1);
    } else {
        StepWithin(e.row, e.rowMin, e.rowMax, down, up);
    }
    if (e.row != previous)
        e.timeSinceMove = 0;
    // On the last row, left and right do not move the column, unless that row is row 0, as in a
    // menu with a single row.
    if (!(e.row == e.rowMax && e.row != 0)) {
        int col = e.column;
        e.column = Clamp(e.column, e.columnMin, e.columnMax);
        StepWithin(e.column, e.columnMin, e.columnMax, right, left);
        if (e.column != col)
            e.timeSinceMove = 0;
    }
    e.timeOpen += dt;
    e.timeSinceMove += dt;
    // Filled in after the move, so the callback sees the new position together with the input that
    // led to it.
    in.row = e.row;
    in.column = e.column;
    in.held = held;
    in.pressed = pressed;
    in.rows = e.rowMax - e.rowMin + 1;
    in.columns = e.columnMax - e.columnMin + 1;
    in.up = up, in.down = down, in.left = left, in.right = right;
    in.accept = accept, in.back = back;
    in.heldUp = hUp, in.heldDown = hDown, in.heldLeft = hLeft, in.heldRight = hRight;
    in.extra1 = extra1, in.extra2 = extra2, in.l1 = l1, in.r1 = r1;
    if (st.defs[e.menu].update)
        st.defs[e.menu].update(&e);
    return st.result;
}

void apimenuDraw(int) {
    const ApiSaveState &a = ApiSave;
    // While an autosave is pending, delayed or being announced, its own display takes the place of
    // the menu.
    if (a.autosavePending || a.autosaveDelay > 0.0f || a.autosaveNotice > 0.0f) {
        if (a.displayFn)
            a.displayFn();
        return;
    }
    ApiMenuEntry &e = st.stack[st.top];
    if (st.top == 0 || e.menu < 0)
        return;
    // Counting starts at the first row so that item numbers match the cursor's row.
    e.itemCounter = e.rowMin;
    e.itemX = 0;
    e.itemZ = 1.0f;
    // Starts half the list's height above the centre: five rows begin at 4 * 0.10664 * 0.5, about
    // 0.213.
    e.itemY = static_cast<float>(e.rowMax - e.rowMin) * 0.10664f * 0.5f;
    // Cleared on each draw, so a menu that wants a title sets it from its draw callback; it is
    // printed once that returns.
    st.title[0] = 0;
    if (st.defs[e.menu].draw)
        st.defs[e.menu].draw(&e);
    if (st.title[0]) {
        const uint8_t *c = st.titleColour;
        if (st.dropShadow)
            apitextPrintShadow(st.title, 0, 0, 0, 0, 1, nullptr, 0, st.alpha / 4, 0.015f * kSize,
                               kTitleY - 0.015f * kSize, 1.0f, kSize, kSize, kSize, 1.2f);
        apitextPrint(st.title, 0, c[0], c[1], c[2], 1, nullptr, 0, st.alpha, 0.0f, kTitleY, 1.0f,
                     kSize, kSize, kSize, 1.2f);
    }
}

// Prints the next item, highlighted when its number is the cursor's row. An item outside the row
// range, or one being measured, is not printed but still advances the position and counter, which
// is what lets opening count the rows.
void apimenuItem(ApiMenuEntry *e, const char *text, int alpha) {
    if (alpha > 128)
        alpha = 128;
    if (e->itemCounter >= e->rowMin && e->itemCounter <= e->rowMax && !st.measuring) {
        const uint8_t *c = st.colours[e->itemCounter == e->row ? APIMENU_SELECTED : APIMENU_ITEM];
        if (st.dropShadow)
            apitextPrintLineShadow(text, 0, 0, 0, 0, alpha / 4, e->itemX + 0.015f * kSize,
                                   e->itemY - 0.015f * kSize, e->itemZ, kSize, kSize);
        apitextPrintLine(text, 0, c[0], c[1], c[2], alpha, e->itemX, e->itemY, e->itemZ, kSize,
                         kSize);
    }
    e->itemY += APIMENU_SPACING;
    e->itemCounter++;
}

int apimenuMeasuring() {
    return st.measuring;
}
int apimenuAlpha() {
    return st.alpha;
}
float apimenuFade() {
    return st.fade;
}
// With fading in switched off, the next update goes straight back to full alpha.
void apimenuFadeRestart() {
    st.fade = 0;
    st.alpha = 0;
}
// Null at the root, and also after an unknown id was opened, when the top entry holds no menu.
ApiMenuEntry *apimenuTop() {
    return st.top > 0 && st.stack[st.top].menu >= 0 ? &st.stack[st.top] : nullptr;
}
int apimenuTopId() {
    ApiMenuEntry *e = apimenuTop();
    return e ? st.defs[e->menu].id : 0;
}
int apimenuIdBelow() {
    // Depth 1 has just the root below it, which holds no menu.
    if (st.top < 2 || st.stack[st.top - 1].menu < 0)
        return 0;
    return st.defs[st.stack[st.top - 1].menu].id;
}
int apimenuDepth() {
    return st.top;
}
const uint8_t *apimenuColour(int which) {
    return st.colours[which];
}
// Null clears the title, and one longer than 63 bytes is cut.
void apimenuSetTitle(const char *title) {
    std::snprintf(st.title, sizeof st.title, "%s", title ? title : "");
}
void apimenuSetResult(int result) {
    st.result = result;
}
int apimenuDropShadow() {
    return st.dropShadow;
}
ApiMenuSlotsFn apimenuSlotsDrawer() {
    return st.slots;
}

void apimenuText(const char *text, int colour, float y, int maxLines, float wrap, int align) {
    // Free text is not a row, so measuring skips it without counting.
    if (st.measuring)
        return;
    Shadowed(text, colour, y, maxLines, wrap, align, false);
}

void apimenuLine(const char *text, int colour, float y) {
    if (st.measuring)
        return;
    Shadowed(text, colour, y, 1, 1.5f, 0, true);
}

// Places a Cancel item at the bottom of the screen. It counts as a row like other items, so
// calling it after them makes it the last row; items added later would continue from this height.
void apimenuCancel(ApiMenuEntry *e) {
    e->itemY = kBottomY;
    apimenuItem(e, ApiMenuTexts[10], st.alpha);
}
