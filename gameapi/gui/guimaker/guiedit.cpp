// The GUI editor. One menu at a time takes the pad: the main menu (with its
// sub-menus opened below it) or the "Edit window" menu; with none open the
// pad edits the selected window. Sub-menus are made when opened and freed
// when backed out of. The editor draws its overlay in screen sixteenths
// through the interface's drawing table, so it lands where the windows do.
#include "gameapi/gui/guimaker/guiedit.h"

#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "zofile.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoplane.h"
#include "zoqfnt.h"
#include "zotrig.h"

// Runs the editor as a set of descriptor callbacks around one shared state object, GuiEdit.
// edguiInit makes the drawing material and the main menu, edguiEnter hands the pad to that menu,
// and edguiUpdate then either feeds the open menu or turns the held buttons into a mode and
// applies the motion to the cursor and g_guiEditSelection. Menu callbacks write into the selected
// window or the interface, and several find their target through the item's id. A menu about to be
// freed first goes through Forget. Being static, GuiEdit starts zeroed apart from its descriptor;
// GUIEditReset gives it the start state.
GUIEditState GuiEdit;

namespace {

constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr uint32_t kOutlineColour = 0xffff0000u, kPanelColour = 0xff000000u,
                   kPanelEdge = 0xff000080u, kTextColour = 0x80808080u;
// Raw stick units away from the centre, 128: with both axes between 96 and 160 the stick counts as
// at rest.
constexpr int kStickDead = 32;
// Motion per update in virtual units: the stick's distance from the centre is multiplied by the
// first, a directional button gives the second.
constexpr float kStickScale = 0.05f, kPadStep = 0.5f;
constexpr int kMaxImages = 256; // distinct images counted for one screen

// The empty braces zero the fields that have no initialiser and run the one of descriptor, so only
// the cursor needs a value here.
GUIEditState StartState() {
    GUIEditState s{};
    s.cursor[0] = s.cursor[1] = 200.0f;
    return s;
}

// Item ids are small integers carried in a pointer, not addresses of anything; IdOf turns them
// back.
void *Id(intptr_t v) {
    return reinterpret_cast<void *>(v);
}
intptr_t IdOf(const EduiItem *item) {
    return reinterpret_cast<intptr_t>(item->id);
}

// A failed creation passes through as null, so the menu is built without that item and the
// builders need no check of their own.
EduiItem *Add(EduiMenu *menu, EduiItem *item) {
    return item ? eduiMenuAddItem(menu, item) : nullptr;
}

GUIMaker *Maker() {
    return g_guiMaker;
}

bool On(const EduiItem *item) {
    return (item->flags & EDUI_ITEM_SELECTED) != 0;
}

// A toggle of a group is flipped by the toolkit; one outside flips here.
bool Flip(EduiItem *item) {
    if (!item->group)
        item->flags ^= EDUI_ITEM_SELECTED;
    return On(item);
}

// Does nothing without an interface, so callers need not test for one. Several bits can go in one
// call.
void SetFlag(uint32_t bit, bool on) {
    if (GUIMaker *m = Maker())
        m->m_flags = on ? (m->m_flags | bit) : (m->m_flags & ~bit);
}

uint32_t Field(int shift, uint32_t mask) {
    return Maker() ? (Maker()->m_flags >> shift) & mask : 0;
}

// The old field is cleared and the value masked, so a value too large loses its high bits instead
// of spilling into the neighbouring flags. With shift 8 and mask 0x3F, 32 is stored as 0x2000 and
// 65 as 0x100.
void SetField(int shift, uint32_t mask, uint32_t value) {
    if (GUIMaker *m = Maker())
        m->m_flags = (m->m_flags & ~(mask << shift)) | ((value & mask) << shift);
}

// Must run before a menu is freed, or the next update or drawing could follow a pointer to freed
// memory. mainMenu is not cleared here; GUIEditReset overwrites it.
void Forget(const EduiMenu *menu) {
    if (GuiEdit.subMenu == menu)
        GuiEdit.subMenu = nullptr;
    if (GuiEdit.databankMenu == menu)
        GuiEdit.databankMenu = nullptr;
    if (GuiEdit.openMenu == menu)
        GuiEdit.openMenu = nullptr;
}

// Closes the menu and frees it with every menu opened below it.
void DestroyChain(EduiMenu *menu) {
    if (!menu)
        return;
    // The chain is read off the child links before the first close, so that closing cannot cut the
    // walk short.
    EduiMenu *chain[16];
    int n = 0;
    for (EduiMenu *m = menu; m && n < 16; m = m->child)
        chain[n++] = m;
    eduiMenuClose(menu);
    // Deepest first, so a menu is not freed while one opened below it still exists.
    while (n > 0) {
        EduiMenu *m = chain[--n];
        if (m->parent)
            eduiMenuClose(m);
        Forget(m);
        eduiMenuDestroy(m);
    }
}

// Edit mode and drawing off, every window closed with its animation.
void StopEditing() {
    // The main menu is spared because edguiInit makes it once and edguiEnter uses it again.
    if (GuiEdit.openMenu && GuiEdit.openMenu != GuiEdit.mainMenu)
        DestroyChain(GuiEdit.openMenu);
    GuiEdit.openMenu = nullptr;
    SetFlag(GUIF_EDITMODE | GUIF_VISIBLE, false);
    if (GUIMaker *m = Maker())
        m->DeactivateAllExcept(nullptr);
}

EduiMenu *SubMenu(int x, int y, EduiCloseFn onClose, const char *title) {
    return eduiMenuCreate(x, y, 250, 400, nullptr, onClose, title);
}

// A menu opened from another, a little below and right of it; null without
// the other or an interface.
EduiMenu *MenuFrom(const EduiMenu *menu, const char *title) {
    if (!menu || !Maker())
        return nullptr;
    return SubMenu(menu->x + 10, menu->y + 10, edguiCloseMenu, title);
}

// Positions count from 0. A bank out of range, a negative position or one past the end gives null.
GUIWindow *RootAt(int bank, int position) {
    GUIMaker *m = Maker();
    if (!m || bank < 0 || bank >= m->m_numDatabanks || position < 0)
        return nullptr;
    GUIWindow *w = m->Bank(bank)->m_windows.First();
    for (int i = 0; w && i < position; i++)
        w = w->Next();
    return w;
}

// ---- Main menu ----

void MainClosed(EduiMenu *, EduiMenu *) {
    // Only notes the close; the clean-up waits for the next edguiUpdate, so it does not run inside
    // the toolkit's own handling of the menu.
    GuiEdit.mainClosed = 1;
}

// With openMenu null the next edguiUpdate goes on to window editing. The main menu is kept, so
// SELECT or START can bring it back.
void EnterEditMode(EduiMenu *, EduiItem *, uint32_t) {
    SetFlag(GUIF_EDITMODE, true);
    GuiEdit.openMenu = nullptr;
}

void SaveNothing(EduiMenu *, EduiItem *, uint32_t) {}

void BuildMainMenu() {
    EduiMenu *m = eduiMenuCreate(70, 70, 180, 250, nullptr, MainClosed, "GUI Editor");
    if (!m)
        return;
    struct Entry {
        const char *label;
        EduiCallback callback;
    };
    const Entry entries[] = {{"Show GUIs", edguiSelectDatabankMenu},
                             {"Enter edit mode", EnterEditMode},
                             {"Save", SaveNothing},
                             {"View Options 1", edguiViewOptions1},
                             {"View Options 2", edguiViewOptions2}};
    // All entries share the id 1, since none of these callbacks reads its item.
    for (const Entry &e : entries)
        Add(m, eduiItemCreateCommand(Id(1), &kColours, 0, 0, e.callback, e.label));
    GuiEdit.mainMenu = m;
}

// ---- View options ----

void GridToggled(EduiMenu *, EduiItem *item, uint32_t) {
    SetFlag(GUIF_GRID, Flip(item));
}
void SafeAreaToggled(EduiMenu *, EduiItem *item, uint32_t) {
    SetFlag(GUIF_SAFEAREA, Flip(item));
}
void BackdropToggled(EduiMenu *, EduiItem *item, uint32_t) {
    SetFlag(GUIF_BACKDROP, Flip(item));
}

float NumberOf(const EduiItem *item) {
    return static_cast<const EduiNumberItem *>(item)->value;
}

void GranularityChanged(EduiMenu *, EduiItem *item, uint32_t) {
    SetField(GUIF_GRIDSHIFT, GUIF_GRIDMASK, uint32_t(int(NumberOf(item))));
}
// The slider's 0 to 1 is kept in the flags as 0 to 128, so 0.5 becomes 64; edguiViewOptions1
// divides by 128 to show it again.
void GridAlphaChanged(EduiMenu *, EduiItem *item, uint32_t) {
    SetField(GUIF_GRIDALPHASHIFT, GUIF_GRIDALPHAMASK, uint32_t(int(NumberOf(item) * 128.0f)));
}

// Red, green and blue of a colour item on the 0-128 scale, in the low bytes.
uint32_t Rgb128(const EduiItem *item) {
    // Red 1, green 0.5 and blue 0 give the bytes 0x80, 0x40 and 0, together 0x004080.
    const auto *c = static_cast<const EduiColourItem *>(item);
    auto byte = [](float v) { return uint32_t(int(v * 128.0f)) & 0xFFu; };
    return byte(c->red) | byte(c->green) << 8 | byte(c->blue) << 16;
}

// The alpha is fetched from the flags, where GridAlphaChanged puts it, because Rgb128 leaves the
// top byte empty.
void GridColourChanged(EduiMenu *, EduiItem *item, uint32_t) {
    if (GUIMaker *m = Maker())
        m->m_gridColour = Rgb128(item) | Field(GUIF_GRIDALPHASHIFT, GUIF_GRIDALPHAMASK) << 24;
}
// 0x80 in the top byte is 1.0 on the 128 scale, so the backdrop is stored with full alpha.
void BackdropColourChanged(EduiMenu *, EduiItem *item, uint32_t) {
    if (GUIMaker *m = Maker())
        m->m_backdropColour = Rgb128(item) | 0x80000000u;
}

// subMenu is set before the menu is filled or opened; if the opening fails, Open clears it again
// through Forget.
EduiMenu *ViewOptionsMenu(EduiMenu *parent) {
    if (!parent)
        return nullptr;
    EduiMenu *m = SubMenu(parent->x + 10, 20, edguiCloseMenu, "Change Editor View Options");
    if (!m)
        return nullptr;
    GuiEdit.subMenu = m;
    return m;
}

// Takes over the new menu: one the toolkit does not open is forgotten and freed at once, so
// callers must not touch the menu after this call.
void Open(EduiMenu *parent, EduiMenu *menu) {
    if (!eduiMenuOpen(parent, menu)) {
        Forget(menu);
        eduiMenuDestroy(menu);
    }
}

// ---- Edit window ----

GUIWindow *Selection() {
    return g_guiEditSelection;
}

// The ids 0 to 2 given by edguiAlphaMenu are the indexes into m_alphaKeys; the range test guards
// the write.
void AlphaChanged(EduiMenu *, EduiItem *item, uint32_t) {
    const intptr_t key = IdOf(item);
    if (GUIWindow *w = Selection())
        if (key >= 0 && key < 3)
            w->m_alphaKeys[key] = NumberOf(item);
}

// ---- Update ----

float StickAxis(int raw) {
    return float(raw - 128) * kStickScale;
}

// The motion is per update and not scaled by time. One axis past the dead zone lets both through,
// so a mostly sideways push keeps its slight slope: raw 228 and 138 give 5.0 and 0.5.
void Motion(const ZoPad *pad, float *out) {
    const int x = pad->raw[ZOPAD_RAW_LEFT_X], y = pad->raw[ZOPAD_RAW_LEFT_Y];
    const bool pushed = x - 128 > kStickDead || 128 - x > kStickDead || y - 128 > kStickDead ||
                        128 - y > kStickDead;
    out[0] = pushed ? StickAxis(x) : 0;
    out[1] = pushed ? StickAxis(y) : 0;
    const uint32_t held = pad->buttons;
    // A directional button replaces the stick on its axis. The later tests win, so down beats up
    // and right beats left.
    if (held & ZOPAD_UP)
        out[1] = -kPadStep;
    if (held & ZOPAD_DOWN)
        out[1] = kPadStep;
    if (held & ZOPAD_LEFT)
        out[0] = -kPadStep;
    if (held & ZOPAD_RIGHT)
        out[0] = kPadStep;
}

// The pair is tested first, because Cross alone would otherwise claim it. After that Cross goes
// before Circle and Circle before Triangle.
int ModeOf(uint32_t held) {
    if ((held & ZOPAD_TRIANGLE) && (held & ZOPAD_CROSS))
        return GUIEDIT_PIVOT;
    if (held & ZOPAD_CROSS)
        return GUIEDIT_MOVE;
    if (held & ZOPAD_CIRCLE)
        return GUIEDIT_RESIZE;
    if (held & ZOPAD_TRIANGLE)
        return GUIEDIT_ROTATE;
    return GUIEDIT_NONE;
}

// The cursor within the virtual display; an axis stopped at a border
// gives no motion this frame.
void MoveCursor(float *motion) {
    // Needs an interface; edguiUpdate has already returned when there is none.
    const GUIMaker *m = Maker();
    const float limit[2] = {m->m_virtualDisplay.width, m->m_virtualDisplay.height};
    for (int a = 0; a < 2; a++) {
        float v = GuiEdit.cursor[a] + motion[a];
        // The motion is changed in place and then goes on to EditSelection, so a window being
        // moved stops with the cursor. With a width of 640, a cursor at 638 and a motion of 5 end
        // as 640 and 0.
        if (v < 0 || v > limit[a]) {
            v = v < 0 ? 0 : limit[a];
            motion[a] = 0;
        }
        GuiEdit.cursor[a] = v;
    }
}

// A pair of values and the first two keys of each moved by the motion.
void Nudge(float *pair, float *firstKeys, float *secondKeys, const float *motion) {
    // The keys shift by the same amount as the value, so the distances between them are kept.
    pair[0] += motion[0];
    pair[1] += motion[1];
    for (int k = 0; k < 2; k++) {
        firstKeys[k] += motion[0];
        secondKeys[k] += motion[1];
    }
}

void EditSelection(GUIWindow *w, const float *motion) {
    switch (GuiEdit.mode) {
    case GUIEDIT_MOVE:
        // Real motion marks this press as a move; without it edguiUpdate takes the press as a tap
        // that steps to another window.
        if (motion[0] != 0 || motion[1] != 0)
            GuiEdit.moved = 1;
        Nudge(w->m_pos, w->m_xKeys, w->m_yKeys, motion);
        break;
    case GUIEDIT_RESIZE:
        Nudge(w->m_size, w->m_wKeys, w->m_hKeys, motion);
        break;
    case GUIEDIT_ROTATE:
        // Only the horizontal motion turns the window, one degree for each unit.
        w->m_angle += motion[0];
        for (int k = 0; k < 2; k++)
            w->m_angleKeys[k] += motion[0];
        break;
    case GUIEDIT_PIVOT:
        w->m_pivot[0] += motion[0];
        w->m_pivot[1] += motion[1];
        break;
    default:
        break;
    }
}

// ---- Draw ----

// Virtual units to screen sixteenths.
int ScreenX(const GUIMaker *m, float x) {
    // The display's offset is added in virtual units, before the scale. With offset 0 and scale 1,
    // x 200 becomes 3200.
    return int((m->m_screenDisplay.x + x) * m->m_scaleX * 16.0f);
}
int ScreenY(const GUIMaker *m, float y) {
    return int((m->m_screenDisplay.y + y) * m->m_scaleY * 16.0f);
}

void Line(const GUIMaker *m, float x1, float y1, float x2, float y2, uint32_t colour) {
    GUIDrawing().line(ScreenX(m, x1), ScreenY(m, y1), ScreenX(m, x2), ScreenY(m, y2), colour,
                      GuiEdit.lineMaterial);
}

void DrawOutline(const GUIMaker *m, const GUIWindow *w) {
    // Degrees become a turn of 65536 steps, and the sine table is read at half that resolution: 90
    // gives 16384 and entry 8192. The mask wraps negative and larger angles into the table. The
    // cosine is the sine a quarter turn, 0x4000, further on.
    const int angle = int(w->GetAngle() * (65536.0f / 360.0f));
    const float s = ZoSinTable[(angle >> 1) & 0x7FFF];
    const float c = ZoSinTable[((angle + 0x4000) >> 1) & 0x7FFF];
    const float px = w->m_pivot[0], py = w->m_pivot[1];
    const float ox = w->GetAbsoluteX() + px, oy = w->GetAbsoluteY() + py;
    const float cx[4] = {0, 0, w->m_size[0], w->m_size[0]};
    const float cy[4] = {0, w->m_size[1], w->m_size[1], 0};
    float x[4], y[4];
    // Each corner is taken relative to the pivot, turned, and put back. For a window 100 wide with
    // its pivot at 0, 0 and an angle of 90, the corner 100, 0 lands 100 below the pivot.
    for (int i = 0; i < 4; i++) {
        const float dx = cx[i] - px, dy = cy[i] - py;
        x[i] = ox + dx * c - dy * s;
        y[i] = oy + dx * s + dy * c;
    }
    for (int i = 0; i < 4; i++)
        Line(m, x[i], y[i], x[(i + 1) & 3], y[(i + 1) & 3], kOutlineColour);
}

// The cross marks what the mode edits: the lower right corner when resizing, the pivot when
// rotating or moving the pivot, and the cursor otherwise or with no selection.
void DrawMarker(const GUIMaker *m, const GUIWindow *w) {
    float x = GuiEdit.cursor[0], y = GuiEdit.cursor[1];
    if (w && GuiEdit.mode == GUIEDIT_RESIZE) {
        x = w->GetAbsoluteX() + w->m_size[0];
        y = w->GetAbsoluteY() + w->m_size[1];
    } else if (w && (GuiEdit.mode == GUIEDIT_ROTATE || GuiEdit.mode == GUIEDIT_PIVOT)) {
        x = w->GetAbsoluteX() + w->m_pivot[0];
        y = w->GetAbsoluteY() + w->m_pivot[1];
    }
    // The random value serves as the whole colour. Its seed lives in GuiEdit, so the sequence
    // carries on from one drawing to the next.
    const uint32_t colour = uint32_t(ZoRandMinStd(&GuiEdit.markerSeed));
    Line(m, x - 16, y, x + 16, y, colour);
    Line(m, x, y - 16, x, y + 16, colour);
}

// Panel text at screen pixels, in sixteenths.
int Px(float v) {
    return int(v * 16.0f);
}

void DrawPanel(const GUIMaker *m, GUIWindow *w) {
    // Both tests must hold for the panel to change sides: on a 640 by 480 display a cursor beyond
    // x 384 and y 336 sends it from x 410 to x 20.
    const bool corner = GuiEdit.cursor[0] > 0.6f * m->m_virtualDisplay.width &&
                        GuiEdit.cursor[1] > 0.7f * m->m_virtualDisplay.height;
    const float X = corner ? 20.0f : 410.0f;
    const GUIDrawCalls &draw = GUIDrawing();
    draw.rect(Px(X), Px(150), Px(210), Px(50), kPanelColour, GuiEdit.lineMaterial);
    draw.rectOutline(Px(X), Px(150), Px(210), Px(50), kPanelEdge, GuiEdit.lineMaterial);
    // The two modes pushed here are popped at the end in reverse order; a return in between would
    // leave them set for text drawn later.
    ZoQFntPushMode(2);
    ZoQFntPushCoordMode(1);
    ZoQFntSetRenderState(nullptr);
    ZoQFntSetColour(nullptr, kTextColour);
    // The right margin lies two pixels inside the panel, which is 210 wide.
    const int right = Px(X + 208), left = Px(X);
    ZoQFntPrintf(nullptr, right, Px(180), 1, "%.00f, %.00f", double(GuiEdit.cursor[0]),
                 double(GuiEdit.cursor[1]));
    if (!w) {
        ZoQFntPrintf(nullptr, left, Px(157.5f), 0, "GUI EDIT MODE");
        ZoQFntPrintf(nullptr, left, Px(165), 0, "SELECT - main menu");
        ZoQFntPrintf(nullptr, left, Px(172.5f), 0, "START  - properties");
    } else {
        // The name is printed through %s, so a percent sign in it is not read as a format.
        ZoQFntPrintf(nullptr, left, Px(157.5f), 0, "%s", w->m_name ? w->m_name : "no name");
        ZoQFntPrintf(nullptr, right, Px(157.5f), 1, "%.00f, %.00f", double(w->m_pos[0]),
                     double(w->m_pos[1]));
        ZoQFntPrintf(nullptr, right, Px(165), 1, "Size: %.00f, %.00f", double(w->m_size[0]),
                     double(w->m_size[1]));
        ZoQFntPrintf(nullptr, right, Px(172.5f), 1, "Angle: %.00f", double(w->m_angle));
        static const char *const kModes[] = {"", "Move", "Resize", "Rotate", "Mv Pivot"};
        // kModes follows the order of GUIEditMode, so a mode added after GUIEDIT_PIVOT needs both
        // a word in the table and a new upper bound here.
        if (GuiEdit.mode > GUIEDIT_NONE && GuiEdit.mode <= GUIEDIT_PIVOT)
            ZoQFntPrintf(nullptr, left, Px(199.5f), 0, "%s", kModes[GuiEdit.mode]);
    }
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}

} // namespace

// Also the initialiser of GUIEditState::descriptor, so it runs while GuiEdit is being constructed
// and again in StartState; it must not depend on GuiEdit.
EditorDescriptor edguiPickerRow() {
    return edpickRow("GUI Editor", "GUI0",
                     {edguiInit, edguiExit, edguiEnter, edguiLeave, edguiUpdate, edguiDraw});
}

// openMenu is skipped when it is the main menu, because the second DestroyChain frees that one.
// Forget leaves mainMenu set, so without the test it would be freed twice.
void GUIEditReset() {
    if (GuiEdit.openMenu && GuiEdit.openMenu != GuiEdit.mainMenu)
        DestroyChain(GuiEdit.openMenu);
    DestroyChain(GuiEdit.mainMenu);
    GuiEdit = StartState();
}

EditorDescriptor *edguiDescriptor() {
    return &GuiEdit.descriptor;
}

// ---- Descriptor callbacks ----

void edguiInit() {
    // The material and the menu are made only when absent: a repeated call keeps those there are
    // and tries again where a creation failed.
    if (!GuiEdit.lineMaterial) {
        if (ZoMtl *mtl = ZoMtlCreate(1)) {
            mtl->colour[0] = mtl->colour[1] = mtl->colour[2] = 0.5f;
            mtl->alpha = 1.0f;
            // The attribute word is built up in a and stored once it is complete.
            uint64_t a = ZoMtlSet(mtl->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAOFF);
            a = ZoMtlSet(a, ZOMTL_A_KEPT, 2); // the interface's program variant
            mtl->attr = ZoMtlSet(a, ZOMTL_A_DEPTH, 3);
            GuiEdit.lineMaterial = mtl;
        }
    }
    if (!GuiEdit.mainMenu)
        BuildMainMenu();
    SetFlag(GUIF_BACKDROP, false);
}

void edguiExit() {}

// Starts a session with the main menu. A close noted earlier is dropped, or the first update would
// leave the editor at once.
void edguiEnter() {
    GuiEdit.openMenu = GuiEdit.mainMenu;
    GuiEdit.mainClosed = 0;
    SetFlag(GUIF_VISIBLE | GUIF_EDITMODE, true);
    GuiEdit.mode = GUIEDIT_NONE;
    if (GUIMaker *m = Maker())
        m->DeactivateAllExcept(nullptr);
}

// This can be the second StopEditing in a row, after the one in edguiUpdate; openMenu is null by
// then, so no menu is freed twice.
void edguiLeave() {
    StopEditing();
}

// A noted close of the main menu comes first and ends the session with 1. An open menu takes the
// whole update. Otherwise picking, mode, cursor and edit follow in that order.
int edguiUpdate(ZoPad *pad, float seconds) {
    if (GuiEdit.mainClosed) {
        GuiEdit.mainClosed = 0;
        StopEditing();
        return 1;
    }
    if (GuiEdit.openMenu) {
        eduiMenuUpdate(GuiEdit.openMenu, pad, seconds);
        SetFlag(GUIF_EDITING, false);
        return 0;
    }
    GUIMaker *m = Maker();
    if (!m || !pad)
        return 0;
    SetFlag(GUIF_EDITING, true);
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    // The menu gets the pad from the next update on; the rest of this one still edits.
    if (pressed & (ZOPAD_SELECT | ZOPAD_START))
        GuiEdit.openMenu = GuiEdit.mainMenu;
    // Picking waits until every button is up, so the selection cannot change during a press that
    // edits it. When nothing is found at this index, the count starts again from the topmost
    // window.
    if (!held) {
        g_guiEditSelection =
            m->FindWindowAt(GuiEdit.pickIndex, GuiEdit.cursor[0], GuiEdit.cursor[1]);
        if (!g_guiEditSelection)
            GuiEdit.pickIndex = 0;
    }
    const int mode = ModeOf(held);
    // A tap on Cross steps through overlapping windows: the press clears moved, and if Move ends
    // with it still clear, pickIndex goes from 0 to 1 for the next update with no button held.
    // Both tests compare with the previous mode, so GuiEdit.mode must be set after them.
    if (mode == GUIEDIT_MOVE && GuiEdit.mode != GUIEDIT_MOVE)
        GuiEdit.moved = 0;
    if (GuiEdit.mode == GUIEDIT_MOVE && mode != GUIEDIT_MOVE && !GuiEdit.moved)
        GuiEdit.pickIndex++;
    GuiEdit.mode = mode;
    if (pressed & ZOPAD_SQUARE)
        edguiPropertiesMenu(nullptr, nullptr, held);
    float motion[2];
    Motion(pad, motion);
    // In the other modes the cursor stays put, and the motion reaches the window without being
    // stopped at a border.
    if (mode == GUIEDIT_NONE || mode == GUIEDIT_MOVE)
        MoveCursor(motion);
    if (GUIWindow *w = g_guiEditSelection)
        EditSelection(w, motion);
    return 0;
}

void edguiDraw(int, int) {
    const GUIMaker *m = Maker();
    if (GuiEdit.lineMaterial && !GuiEdit.lineCommitted) {
        GuiEdit.lineCommitted = 1;
        ZoMtlUpdate(GuiEdit.lineMaterial);
    }
    if (m && (m->m_flags & GUIF_EDITMODE)) {
        GUIMaker *maker = Maker();
        if (m->m_flags & GUIF_GRID)
            maker->DrawGrid();
        if (m->m_flags & GUIF_SAFEAREA)
            maker->DrawSafeFrame();
        GUIWindow *w = g_guiEditSelection;
        if (w)
            DrawOutline(m, w);
        DrawMarker(m, w);
        DrawPanel(m, w);
    }
    // Drawn last, so the menu lies over the overlay.
    if (GuiEdit.openMenu)
        eduiMenuDraw(GuiEdit.openMenu);
}

// ---- Menus ----

void edguiSelectDatabankMenu(EduiMenu *menu, EduiItem *, uint32_t) {
    GUIMaker *gui = Maker();
    // MenuFrom gives null without an interface, so gui needs no test of its own below.
    EduiMenu *m = MenuFrom(menu, "Select databank");
    if (!m)
        return;
    GuiEdit.databankMenu = m;
    // The bank's number is the item's id, which edguiShowScreensMenu reads back.
    for (int b = 0; b < gui->m_numDatabanks; b++) {
        char label[24];
        std::snprintf(label, sizeof label, "Databank %d", b);
        Add(m, eduiItemCreateCommand(Id(b), &kColours, 0, 0, edguiShowScreensMenu, label));
    }
    Open(menu, m);
}

void edguiShowScreensMenu(EduiMenu *menu, EduiItem *item, uint32_t) {
    GUIMaker *gui = Maker();
    if (!menu || !item || !gui)
        return;
    const intptr_t bank = IdOf(item);
    if (bank < 0 || bank >= gui->m_numDatabanks)
        return;
    // Kept because the screen items carry only their position, and edguiToggleScreen needs the
    // bank as well.
    GuiEdit.screenBank = int(bank);
    GUIWindow *first = gui->Bank(int(bank))->m_windows.First();
    if (!first) {
        eduiMessageBox(menu, "No menus loaded!", 0);
        return;
    }
    EduiMenu *m = SubMenu(menu->x + 10, 20, edguiCloseMenu, "Show GUI screens");
    if (!m)
        return;
    GuiEdit.subMenu = m;
    // Positions count from 1 in the ids, and edguiToggleScreen takes the 1 off again: the third
    // screen has id 3 and is found by RootAt at 2.
    int position = 1;
    for (GUIWindow *w = first; w; w = w->Next(), position++) {
        char label[96];
        edguiScreenLabel(w, label, sizeof label);
        Add(m, eduiItemCreateToggle(Id(position), &kColours, w->m_state != 0, position,
                                    edguiToggleScreen, label));
    }
    Open(menu, m);
}

void edguiToggleScreen(EduiMenu *, EduiItem *item, uint32_t) {
    GUIMaker *gui = Maker();
    if (!item || !gui)
        return;
    GUIWindow *w = RootAt(GuiEdit.screenBank, int(IdOf(item)) - 1);
    if (!w)
        return;
    // The state is read before it is changed, and the item's mark is set from the state asked for
    // instead of being flipped, whatever it showed before.
    const bool open = w->m_state == 0;
    gui->SetWindowState(w->m_name, open ? 1 : 0);
    item->flags = open ? (item->flags | EDUI_ITEM_SELECTED) : (item->flags & ~EDUI_ITEM_SELECTED);
}

void edguiViewOptions1(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = ViewOptionsMenu(menu);
    if (!m)
        return;
    const uint32_t flags = Maker() ? Maker()->m_flags : 0;
    Add(m,
        eduiItemCreateToggle(Id(1), &kColours, (flags & GUIF_GRID) != 0, 1, GridToggled, "Grid"));
    Add(m, eduiItemCreateInt(Id(2), &kColours, 0, GranularityChanged, 0, 32,
                             int(Field(GUIF_GRIDSHIFT, GUIF_GRIDMASK)), "Grid Granularity"));
    Add(m, eduiItemCreateFloat(Id(3), &kColours, 0, GridAlphaChanged, "Grid Alpha", 0, 1,
                               float(Field(GUIF_GRIDALPHASHIFT, GUIF_GRIDALPHAMASK)) / 128.0f));
    Add(m, eduiItemCreateColour(Id(4), &kColours, GridColourChanged, "Grid Colour"));
    Open(menu, m);
}

void edguiViewOptions2(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = ViewOptionsMenu(menu);
    if (!m)
        return;
    // Without an interface the menu still opens, with both toggles off.
    const uint32_t flags = Maker() ? Maker()->m_flags : 0;
    Add(m, eduiItemCreateToggle(Id(1), &kColours, (flags & GUIF_SAFEAREA) != 0, 0, SafeAreaToggled,
                                "Safe Area"));
    Add(m, eduiItemCreateToggle(Id(2), &kColours, (flags & GUIF_BACKDROP) != 0, 0, BackdropToggled,
                                "Solid Background"));
    Add(m,
        eduiItemCreateColour(Id(3), &kColours, BackdropColourChanged, "Solid BackGround Colour"));
    Open(menu, m);
}

// Has no parent menu: it becomes openMenu itself, and its own close function gives the pad back to
// the windows. The arguments are unused, so edguiUpdate can pass nulls.
void edguiPropertiesMenu(EduiMenu *, EduiItem *, uint32_t) {
    EduiMenu *m =
        eduiMenuCreate(20, 10, 250, 400, nullptr, edguiClosePropertiesMenu, "Edit window");
    if (!m)
        return;
    GUIWindow *w = Selection();
    if (w && w->m_name && w->m_name[0]) {
        // The text starts as the present name, cut to the item's buffer. A window without a name
        // gets no rename item.
        if (EduiItem *text = Add(m, eduiItemCreateText(Id(1), &kColours, edguiRename, "Rename "))) {
            auto *t = static_cast<EduiTextItem *>(text);
            std::snprintf(t->text, sizeof t->text, "%s", w->m_name);
        }
    }
    Add(m, eduiItemCreateCommand(Id(2), &kColours, 0, 0, edguiPickStyleMenu, "Change Style..."));
    Add(m, eduiItemCreateCommand(Id(3), &kColours, 0, 0, edguiAlphaMenu, "Change Alpha..."));
    GuiEdit.openMenu = m;
}

void edguiPickStyleMenu(EduiMenu *menu, EduiItem *, uint32_t) {
    GUIMaker *gui = Maker();
    EduiMenu *m = MenuFrom(menu, "Pick style");
    if (!m)
        return;
    const GUIWindow *w = Selection();
    const GUIStyle *current = w ? w->m_styles[0] : nullptr;
    // Id 0 belongs to this entry, so style i goes under i + 1 and edguiSetStyle subtracts the 1.
    // An unnamed style leaves a gap and does not shift the rest: with style 1 unnamed, styles 0
    // and 2 have the ids 1 and 3.
    Add(m, eduiItemCreateToggle(Id(0), &kColours, current == nullptr, 1, edguiSetStyle, "none"));
    const int n = gui->GetNumStyles();
    for (int i = 0; i < n; i++) {
        GUIStyle *s = gui->GetStyleByIndex(i);
        if (s && s->m_name)
            Add(m, eduiItemCreateToggle(Id(i + 1), &kColours, s == current, 1, edguiSetStyle,
                                        s->m_name));
    }
    Open(menu, m);
}

void edguiSetStyle(EduiMenu *, EduiItem *item, uint32_t) {
    GUIMaker *gui = Maker();
    GUIWindow *w = Selection();
    if (!item || !gui || !w || IdOf(item) <= 0)
        return;
    if (GUIStyle *s = gui->GetStyleByIndex(int(IdOf(item)) - 1))
        w->m_styles[0] = s;
}

void edguiAlphaMenu(EduiMenu *menu, EduiItem *, uint32_t) {
    if (!menu)
        return;
    EduiMenu *m = SubMenu(menu->x + 10, menu->y + 10, edguiCloseMenu, "Set Alpha");
    if (!m)
        return;
    // With no window selected the menu opens without items.
    if (const GUIWindow *w = Selection()) {
        static const char *const kLabels[3] = {"Alpha", "Start Alpha", "Final Alpha"};
        for (int k = 0; k < 3; k++)
            Add(m, eduiItemCreateFloat(Id(k), &kColours, 0, AlphaChanged, kLabels[k], 0, 1,
                                       w->m_alphaKeys[k]));
    }
    Open(menu, m);
}

// The new name is fresh text: the old name's storage holds only its own length.
void edguiRename(EduiMenu *, EduiItem *item, uint32_t) {
    GUIWindow *w = Selection();
    // The type must be tested before the cast to a text item. An empty text leaves the old name in
    // place.
    if (!item || !w || item->type != EDUI_TEXT)
        return;
    const char *text = static_cast<EduiTextItem *>(item)->text;
    if (text[0])
        w->SetName(text);
}

void edguiCloseMenu(EduiMenu *menu, EduiMenu *) {
    DestroyChain(menu);
}

void edguiClosePropertiesMenu(EduiMenu *menu, EduiMenu *) {
    DestroyChain(menu);
    // DestroyChain clears openMenu only where it points at a menu it frees; this covers any other
    // value, so the pad goes back to the windows.
    GuiEdit.openMenu = nullptr;
}

void edguiScreenLabel(const GUIWindow *root, char *out, int size) {
    if (!out || size <= 0)
        return;
    // Terminated before the test of root, so a null root gives an empty string.
    out[0] = 0;
    if (!root)
        return;
    const GUIImage *seen[kMaxImages];
    int numSeen = 0;
    double bytes = 0;
    // First child, else next sibling; the root's own siblings are other screens.
    for (const GUIWindow *w = root; w;) {
        const GUIImage *image = w->m_icon ? w->m_icon->m_image : nullptr;
        // A window without an image counts as done, and an image shared by several icons is added
        // once. Icons using A, A and B, with files of 65536 and 32768 bytes, make 98304 and show
        // as 96.00 KB.
        bool counted = !image;
        for (int i = 0; i < numSeen && !counted; i++)
            counted = seen[i] == image;
        if (!counted) {
            if (numSeen < kMaxImages)
                seen[numSeen++] = image;
            char file[48];
            std::snprintf(file, sizeof file, "%s%s", image->m_file, ".dds");
            const int n = ZoFileSize(file);
            if (n > 0)
                bytes += n;
        }
        if (const GUIWindow *child = w->m_children.First())
            w = child;
        else
            w = w == root ? nullptr : w->Next();
    }
    const char *name = root->m_name ? root->m_name : "";
    if (bytes > 0)
        std::snprintf(out, size_t(size), "%s (%1.2f KB)", name, bytes / 1024.0);
    else
        std::snprintf(out, size_t(size), "%s 0KB ", name);
}
