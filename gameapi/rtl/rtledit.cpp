// The realtime light editor's light mode: it edits the level's light set in
// place while the level is lit by it. The editor camera's point of interest
// is the cursor; eight roles map to buttons through one of two control
// schemes. Every change first pushes the whole record table onto an undo
// ring carved from the caller's buffer, so undo and redo are copies.
// Alternate settings live in the same table as a doubly linked chain behind
// their light; deleting a record renumbers every link that points past it.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "rtl.h"
#include "rtl_local.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomath.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr2d.h"

namespace {

constexpr EduiColourSet kColours = {0x80C0C0C0, 0x80FF0000, 0x80808080, 0x80404040};
constexpr int kTypes = 9;
constexpr const char *kTypeNames[kTypes] = {"INVALID",       "AMBIENT",     "POINT",
                                            "POINT FLICKER", "DIRECTIONAL", "CAMDIR",
                                            "POINT BLEND",   "ANTILIGHT",   "VYK FLICKER"};
constexpr float kBlinkPeriod = 0.7f;
constexpr float kPi = 3.14159265358979f;

enum Role { R_ADD, R_DELETE, R_ADJUST, R_LOCK, R_MENU, R_SELECT, R_PREV, R_NEXT, R_COUNT };
constexpr uint32_t kRoles[2][R_COUNT] = {
    // "Urvel Controls"
    {ZOPAD_SQUARE, ZOPAD_TRIANGLE, ZOPAD_CROSS, ZOPAD_UP, ZOPAD_SELECT, ZOPAD_CIRCLE, ZOPAD_LEFT,
     ZOPAD_RIGHT},
    // "Tamsk Controls"
    {ZOPAD_CROSS, ZOPAD_TRIANGLE, ZOPAD_CIRCLE, ZOPAD_UP, ZOPAD_SQUARE, ZOPAD_SELECT, ZOPAD_L1,
     ZOPAD_R1}};

constexpr const char *kHelp[2][6] = {
    {"", "SQR=ADD, O=SELECT",
     "L-UP/DOWN=ADJ FALLOFF, L-LEFT/RIGHT=ADJ INNER RADIUS\nL-STICK=MOVE, R-STICK=ADJ DIR",
     "SQR=ADD, TRI=DEL, L-UP=LOCK, X=ADJUST, O=SELECT\n",
     "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-LEFT=EDIT ALTERNATES",
     "L-LEFT=PREV, L-RIGHT=NEXT"},
    {"", "X=ADD, SELECT=SELECT",
     "L-UP/DOWN=ADJ FALLOFF, L-LEFT/RIGHT=ADJ INNER RADIUS\nL-STICK=MOVE, R-STICK=ADJ DIR",
     "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-DOWN=FOG EDITOR L-LEFT=EDIT / ADD "
     "ALTERNATE SETTINGS",
     "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-DOWN=FOG EDITOR L-LEFT=EXIT ALTERNATE "
     "SETTINGS MODE",
     "L1-PREV, R1-NEXT"}};

// The pad's pressure bytes of the D-pad.
constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;

struct UndoRing {
    RtlLight *lights; // n copies of the 128 records
    int32_t *selected, *locked, *alternate;
    float (*camera)[3];
    int n;
    int current, depth, limit;
};

enum Menu {
    M_OPTIONS,
    M_PROPERTIES,
    M_TYPE,
    M_FLICKER,
    M_VYK,
    M_ASSOC,
    M_EXCLUDE,
    M_USERID,
    M_MODIFIERS,
    M_ADJUST_MODIFIERS,
    M_HIDE,
    M_GLOBAL,
    M_DELETE,
    M_LOAD,
    M_APPLIED,
    M_FOG_OPTIONS,
    M_FOG_SETTINGS,
    M_BURN,
    M_COUNT
};

struct EditState {
    int active;
    int mode; // 0 lights
    RtlLightSet *set;
    float cursor[3];
    int angleX, angleY;
    int selected, locked, adjusted, alternate; // record indices, -1 none
    int adjusting, undoPending;
    RtlLight clipboard;
    int hidden[kTypes];
    int scheme;
    int optionsOpen, messageOpen;
    int waitRelease;
    int help;
    float blink;
    float nearClip, farClip;
    int noZBuffer;
    float scaleAmount;
    RtlLight propertiesCopy;
    int propertiesLight;
    UndoRing undo;
    ZoCamera *camera;
    ZoMtl *materials[3];
    EduiMenu *menus[M_COUNT];
    EduiItem *undoItem, *redoItem, *nearItem, *farItem, *colourItem, *flickerItem;
    EduiItem *multiplierItem, *groupItem;
    int created;
    int materialsCommitted; // at the first drawing, when the renderer is up
    // Fog mode.
    int fogSelected, fogLast, fogAdjusting, fogAdjusted;
    int fogCameraMode; // 0 "FOGMODE: SELECTION", 1 "FOGMODE: CAMERA POS"
    RtlFogZone fogClip;
    float fogRange;
    EduiItem *fogStartItem, *fogEndItem, *fogNearItem, *fogFarItem;
    // Burnout mode.
    Burnset *burnset;
    int burnOpen;
    EduiMenu *burnSub; // the open entry's menu, made on opening
};
EditState E;

RtlLightSet *(*LevelLightSet)();
const char *(*LevelLightFile)();

RtlLight *Lights() {
    return E.set ? E.set->lights : nullptr;
}

bool Used(int i) {
    return E.set && i >= 0 && i < RTL_LIGHTS && E.set->lights[i].type != RTL_INVALID;
}

bool ValidLink(int i) {
    return i >= 0 && i < RTL_LIGHTS;
}

// A record that is a light, not one of another light's alternate settings.
bool IsLight(int i) {
    return Used(i) && E.set->lights[i].prev < 0;
}

bool Hidden(int i) {
    const int t = E.set->lights[i].type;
    return t < kTypes && E.hidden[t];
}

float Dist2(const float *a, const float *b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

bool Pressed(const ZoPad *pad, Role r) {
    return pad->pressed & kRoles[E.scheme][r];
}
bool Held(const ZoPad *pad, Role r) {
    return pad->buttons & kRoles[E.scheme][r];
}

// ---- Undo ring ----

void Store(int slot) {
    std::memcpy(&E.undo.lights[slot * RTL_LIGHTS], E.set->lights, sizeof E.set->lights);
    std::memcpy(E.undo.camera[slot], E.cursor, sizeof E.cursor);
    E.undo.selected[slot] = E.selected;
    E.undo.locked[slot] = E.locked;
    E.undo.alternate[slot] = E.alternate;
}

void Restore(int slot) {
    std::memcpy(E.set->lights, &E.undo.lights[slot * RTL_LIGHTS], sizeof E.set->lights);
    std::memcpy(E.cursor, E.undo.camera[slot], sizeof E.cursor);
    edcamSetPosition(E.cursor);
    E.selected = E.undo.selected[slot];
    E.locked = E.undo.locked[slot];
    E.alternate = E.undo.alternate[slot];
}

void Enable(EduiItem *item, bool on) {
    if (!item)
        return;
    if (on)
        item->flags &= ~EDUI_ITEM_DISABLED;
    else
        item->flags |= EDUI_ITEM_DISABLED;
}

void PushUndo() {
    if (!E.undo.n || !E.set)
        return;
    Store(E.undo.current);
    E.undo.current = (E.undo.current + 1) % E.undo.n;
    E.undo.depth = E.undo.limit = std::min(E.undo.depth + 1, E.undo.n - 1);
    Enable(E.undoItem, true);
    Enable(E.redoItem, false);
}

void RefreshMenus();

void Undo(EduiMenu *, EduiItem *, uint32_t) {
    if (E.undo.depth <= 0 || !E.set)
        return;
    Store(E.undo.current);
    E.undo.current = (E.undo.current + E.undo.n - 1) % E.undo.n;
    E.undo.depth--;
    Restore(E.undo.current);
    Enable(E.redoItem, true);
    Enable(E.undoItem, E.undo.depth > 0);
    RefreshMenus();
}

void Redo(EduiMenu *, EduiItem *, uint32_t) {
    if (E.undo.depth >= E.undo.limit || !E.set)
        return;
    E.undo.current = (E.undo.current + 1) % E.undo.n;
    E.undo.depth++;
    Restore(E.undo.current);
    Enable(E.undoItem, true);
    Enable(E.redoItem, E.undo.depth < E.undo.limit);
    RefreshMenus();
}

void ClearUndo() {
    E.undo.current = E.undo.depth = E.undo.limit = 0;
    Enable(E.undoItem, false);
    Enable(E.redoItem, false);
}

// ---- Records ----

int FirstEmpty() {
    for (int i = 0; i < RTL_LIGHTS; i++)
        if (E.set->lights[i].type == RTL_INVALID)
            return i;
    return -1;
}

void NewPointLight(RtlLight &l) {
    const uint32_t array = l.array;
    std::memset(static_cast<void *>(&l), 0, sizeof l);
    l.type = RTL_POINT;
    l.colour[0] = l.colour[1] = l.colour[2] = 1.0f;
    l.low[0] = l.low[1] = l.low[2] = 0.5f;
    l.radius = 1.0f;
    l.falloff = 2.0f;
    l.highTime = l.randomHighTime = l.lowTime = l.randomLowTime = 0.1f;
    l.direction[2] = 1.0f;
    l.multiplier = 1.0f;
    l.next = l.prev = -1;
    l.array = array;
}

// Links record r in as the first alternate setting of light p.
void LinkAlternate(int p, int r) {
    RtlLight *L = Lights();
    const int old = ValidLink(L[p].next) ? L[p].next : -1;
    L[r].next = int8_t(old);
    if (old >= 0)
        L[old].prev = int8_t(r);
    L[r].prev = int8_t(p);
    L[p].next = int8_t(r);
}

void DeleteRecord(int d);

void DeleteChain(int light) {
    // The settings first, each time the chain's head, so indices never go stale.
    for (int guard = 0; guard < RTL_LIGHTS; guard++) {
        const int a = Lights()[light].next;
        if (!ValidLink(a) || !Used(a))
            break;
        DeleteRecord(a);
        if (a < light)
            light--;
    }
}

void DeleteRecord(int d) {
    RtlLight *L = Lights();
    if (!Used(d))
        return;
    if (L[d].prev < 0 && ValidLink(L[d].next)) {
        DeleteChain(d);
        if (!Used(d))
            return;
    }
    const int p = L[d].prev, n = L[d].next;
    if (ValidLink(p))
        L[p].next = int8_t(ValidLink(n) ? n : -1);
    if (ValidLink(n))
        L[n].prev = int8_t(ValidLink(p) ? p : -1);
    for (int i = 0; i < RTL_LIGHTS; i++) {
        if (L[i].next >= d)
            L[i].next--;
        if (L[i].prev >= d)
            L[i].prev--;
    }
    int last = d;
    for (int i = d; i + 1 < RTL_LIGHTS && L[i + 1].type != RTL_INVALID; i++) {
        L[i] = L[i + 1];
        last = i + 1;
    }
    L[last].type = RTL_INVALID;
    L[last].next = L[last].prev = -1;
    for (int *ref : {&E.selected, &E.locked, &E.alternate, &E.adjusted}) {
        if (*ref == d)
            *ref = -1;
        else if (*ref > d)
            (*ref)--;
    }
}

// The position of the alternate-mode light, or the selection, for the camera.
void CameraTo(int i) {
    if (!Used(i))
        return;
    std::memcpy(E.cursor, Lights()[i].position, sizeof E.cursor);
    edcamSetPosition(E.cursor);
}

int Step(int from, int dir) {
    RtlLight *L = Lights();
    if (E.alternate >= 0) {
        // Along the edited light's chain, wrapping to its first.
        const int first = L[E.alternate].next;
        if (!ValidLink(first))
            return from;
        if (dir > 0) {
            const int n = ValidLink(from) && L[from].prev >= 0 ? L[from].next : -1;
            return ValidLink(n) ? n : first;
        }
        int last = first;
        for (int g = 0; ValidLink(L[last].next) && g < RTL_LIGHTS; g++)
            last = L[last].next;
        return ValidLink(from) && L[from].prev >= 0 && L[from].prev != E.alternate ? L[from].prev
                                                                                   : last;
    }
    for (int k = 1; k <= RTL_LIGHTS; k++) {
        const int i = ((from < 0 ? 0 : from) + dir * k + RTL_LIGHTS * 2) % RTL_LIGHTS;
        if (IsLight(i))
            return i;
    }
    return from;
}

int NearestAnyDistance() {
    int best = -1;
    float bd = 0;
    for (int i = 0; i < RTL_LIGHTS; i++) {
        if (!IsLight(i) || Hidden(i))
            continue;
        const float d = Dist2(E.cursor, Lights()[i].position);
        if (best < 0 || d < bd) {
            best = i;
            bd = d;
        }
    }
    return best;
}

int UnderCursor() {
    int best = -1;
    float bd = 0;
    for (int i = 0; i < RTL_LIGHTS; i++) {
        const RtlLight &l = Lights()[i];
        const bool candidate = E.alternate >= 0 ? Used(i) && l.prev >= 0 : IsLight(i);
        if (!candidate || Hidden(i))
            continue;
        const float d = Dist2(E.cursor, l.position);
        if (d <= l.falloff * l.falloff && (best < 0 || d < bd)) {
            best = i;
            bd = d;
        }
    }
    return best;
}

void AddLight() {
    PushUndo();
    const int r = FirstEmpty();
    if (r < 0) {
        E.selected = -1;
        return;
    }
    RtlLight &l = Lights()[r];
    if (E.alternate >= 0) {
        l = Lights()[E.alternate];
        LinkAlternate(E.alternate, r);
    } else {
        l.array = uint32_t(uintptr_t(Lights()));
        NewPointLight(l);
        std::memcpy(l.position, E.cursor, sizeof l.position);
    }
    l.uniqueId = 0;
    E.selected = r;
    E.locked = -1;
}

void DirectionFromAngles(RtlLight &l) {
    const float p = float(l.pitch) * (2.0f * kPi / 65536.0f);
    const float y = float(l.yaw) * (2.0f * kPi / 65536.0f);
    l.direction[0] = std::cos(p) * std::sin(y);
    l.direction[1] = -std::sin(p);
    l.direction[2] = std::cos(p) * std::cos(y);
}

// ---- Menus ----

EduiItem *Add(Menu m, EduiItem *item) {
    return item && E.menus[m] ? eduiMenuAddItem(E.menus[m], item) : nullptr;
}

EduiItem *Command(Menu m, const char *label, EduiCallback cb, intptr_t id = 0) {
    return Add(m, eduiItemCreateCommand(reinterpret_cast<void *>(id), &kColours, 0, 0, cb, label));
}

RtlLight *SelectedLight() {
    return Used(E.selected) ? &Lights()[E.selected] : nullptr;
}

void Open(Menu m) {
    if (E.menus[m] && !E.menus[m]->parent)
        eduiMenuOpen(E.menus[M_OPTIONS], E.menus[m]);
}

void OpenCb(EduiMenu *, EduiItem *item, uint32_t) {
    Open(Menu(reinterpret_cast<intptr_t>(item->id)));
}

void OptionsClosed(EduiMenu *menu, EduiMenu *) {
    if (menu == E.menus[M_OPTIONS]) {
        E.optionsOpen = 0;
        E.waitRelease = 1;
        E.adjusting = 0;
    }
}

EduiMenu *OpenBox; // the open message box, or null

void MessageClosed(EduiMenu *, EduiMenu *) {
    E.messageOpen = 0;
    E.waitRelease = 1;
    OpenBox = nullptr;
}

// Message boxes stand alone and take the pad before any menu.
void ShowBox(Menu m) {
    OpenBox = E.menus[m];
    E.messageOpen = OpenBox != nullptr;
    if (OpenBox)
        OpenBox->current = nullptr;
}

void CloseBox(EduiMenu *menu) {
    MessageClosed(menu, nullptr);
}

void DeleteYes(EduiMenu *menu, EduiItem *, uint32_t) {
    if (Used(E.selected)) {
        PushUndo();
        DeleteRecord(E.selected);
    }
    CloseBox(menu);
}

void BoxNo(EduiMenu *menu, EduiItem *, uint32_t) {
    CloseBox(menu);
}

void LoadYes(EduiMenu *menu, EduiItem *, uint32_t) {
    CloseBox(menu);
    if (!E.set || !LevelLightFile)
        return;
    uint32_t top = uint32_t(uintptr_t(E.set));
    rtlLoadLightSet(LevelLightFile(), &top, top + uint32_t(sizeof(RtlLightSet)));
    E.selected = E.locked = E.alternate = -1;
    E.fogSelected = E.fogLast = -1;
    E.fogAdjusting = 0;
    ClearUndo();
}

void CopyLight(EduiMenu *, EduiItem *, uint32_t) {
    if (RtlLight *l = SelectedLight())
        E.clipboard = *l;
}

void Paste(bool into) {
    if (E.clipboard.type == RTL_INVALID)
        return;
    RtlLight *sel = SelectedLight();
    if (into && sel) {
        PushUndo();
        const RtlLight keep = *sel;
        *sel = E.clipboard;
        std::memcpy(sel->position, keep.position, sizeof sel->position);
        sel->next = keep.next;
        sel->prev = keep.prev;
        sel->array = keep.array;
        sel->uniqueId = keep.uniqueId;
        return;
    }
    PushUndo();
    const int r = FirstEmpty();
    if (r < 0)
        return;
    RtlLight &l = Lights()[r];
    l = E.clipboard;
    l.array = uint32_t(uintptr_t(Lights()));
    std::memcpy(l.position, E.cursor, sizeof l.position);
    l.next = l.prev = -1;
    if (E.alternate >= 0)
        LinkAlternate(E.alternate, r);
    E.selected = r;
}

void PasteNew(EduiMenu *, EduiItem *, uint32_t) {
    Paste(false);
}
void PasteInto(EduiMenu *, EduiItem *, uint32_t) {
    Paste(true);
}

void CopyToGroup(EduiMenu *, EduiItem *, uint32_t) {
    RtlLight *sel = SelectedLight();
    if (!sel || sel->group == 0)
        return;
    PushUndo();
    for (int i = 0; i < RTL_LIGHTS; i++) {
        RtlLight &l = Lights()[i];
        if (i == E.selected || !Used(i) || l.group != sel->group)
            continue;
        const RtlLight keep = l;
        l = *sel;
        std::memcpy(l.position, keep.position, sizeof l.position);
        l.userId = keep.userId;
        l.uniqueId = keep.uniqueId;
        l.next = keep.next;
        l.prev = keep.prev;
    }
}

void PropertiesOpen(EduiMenu *, EduiItem *, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    E.propertiesCopy = *l;
    E.propertiesLight = E.selected;
    RefreshMenus();
    Open(M_PROPERTIES);
}

void PropertiesClosed(EduiMenu *, EduiMenu *) {
    const int i = E.propertiesLight;
    E.propertiesLight = -1;
    if (!Used(i) || !std::memcmp(&Lights()[i], &E.propertiesCopy, sizeof(RtlLight)))
        return;
    // The undo step holds the light as it was before the menu.
    const RtlLight now = Lights()[i];
    Lights()[i] = E.propertiesCopy;
    PushUndo();
    Lights()[i] = now;
}

void SetType(EduiMenu *, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        l->type = uint8_t(reinterpret_cast<intptr_t>(item->id));
    RefreshMenus();
}

void PickColour(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        rtlPickColour(menu, item, &l->colour[0], &l->colour[1], &l->colour[2], nullptr);
}

void PickLow(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        rtlPickColour(menu, item, &l->low[0], &l->low[1], &l->low[2], nullptr);
}

void FlickerOpen(EduiMenu *, EduiItem *, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    if (l->type == RTL_VYK_FLICKER)
        Open(M_VYK);
    else if (l->type == RTL_POINT_FLICKER || l->type == RTL_POINT_BLEND)
        Open(M_FLICKER);
}

// Number items carry the offset of the light's float field as their id.
void FloatField(EduiMenu *, EduiItem *item, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    const auto off = size_t(reinterpret_cast<intptr_t>(item->id));
    float v = static_cast<EduiNumberItem *>(item)->value;
    std::memcpy(reinterpret_cast<uint8_t *>(l) + off, &v, sizeof v);
}

void GroupChanged(EduiMenu *, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        l->group = uint8_t(int(static_cast<EduiNumberItem *>(item)->value));
}

void MaskToggled(EduiMenu *menu, EduiItem *item, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    item->flags ^= EDUI_ITEM_SELECTED;
    const int bit = int(reinterpret_cast<intptr_t>(item->id));
    const bool exclude = menu == E.menus[M_EXCLUDE];
    uint16_t &mine = exclude ? l->exclude : l->associate;
    uint16_t &other = exclude ? l->associate : l->exclude;
    if (item->flags & EDUI_ITEM_SELECTED) {
        mine = uint16_t(mine | 1u << bit);
        other = uint16_t(other & ~(1u << bit));
    } else {
        mine = uint16_t(mine & ~(1u << bit));
    }
    RefreshMenus();
}

void SetUserId(EduiMenu *, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        l->userId = uint16_t(reinterpret_cast<intptr_t>(item->id));
    RefreshMenus();
}

void SetModifier(EduiMenu *, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        l->modifier = int8_t(reinterpret_cast<intptr_t>(item->id));
    RefreshMenus();
}

void ModifierWeight(EduiMenu *, EduiItem *item, uint32_t) {
    const int m = int(reinterpret_cast<intptr_t>(item->id));
    if (m >= 0 && m < RTL_MODIFIERS)
        Rtl.modifierWeights[m] = static_cast<EduiNumberItem *>(item)->value;
}

void FlagToggled(EduiMenu *, EduiItem *item, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    item->flags ^= EDUI_ITEM_SELECTED;
    l->flags = uint8_t(l->flags ^ uint8_t(reinterpret_cast<intptr_t>(item->id)));
}

void HideToggled(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    const int t = int(reinterpret_cast<intptr_t>(item->id));
    E.hidden[t] = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

void ScaleMultipliers(EduiMenu *, EduiItem *item, uint32_t) {
    if (!E.set)
        return;
    PushUndo();
    const bool up = reinterpret_cast<intptr_t>(item->id) != 0;
    for (RtlLight &l : E.set->lights)
        l.multiplier = up ? l.multiplier * E.scaleAmount : l.multiplier / E.scaleAmount;
    ShowBox(M_APPLIED);
}

void ScaleAmount(EduiMenu *, EduiItem *item, uint32_t) {
    E.scaleAmount = static_cast<EduiNumberItem *>(item)->value;
}

void SaveLights(EduiMenu *menu, EduiItem *, uint32_t) {
    const int ok = E.set && LevelLightFile ? rtlSaveLightSet(LevelLightFile(), E.set) : 0;
    // A failed save says so, as the burnouts' does.
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok);
}

void LoadLights(EduiMenu *, EduiItem *, uint32_t) {
    ShowBox(M_LOAD);
}

void ClipChanged(EduiMenu *, EduiItem *item, uint32_t) {
    const float v = static_cast<EduiNumberItem *>(item)->value;
    if (item == E.nearItem)
        E.nearClip = v;
    else
        E.farClip = v;
}

void NoZ(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    E.noZBuffer = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

void NearAtCursor(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
}

void Scheme(EduiMenu *, EduiItem *item, uint32_t) {
    E.scheme = int(reinterpret_cast<intptr_t>(item->id));
}

EduiMenu *MakeMenu(Menu m, const char *title, int x, int y, int w, int h,
                   EduiCloseFn onClose = nullptr) {
    E.menus[m] = eduiMenuCreate(x, y, w, h, nullptr, onClose, title);
    if (!E.menus[m])
        ZoErrorProlog("rtl", __LINE__)("Failed to create menu");
    return E.menus[m];
}

// The light types as the menus list them; every one but VYK FLICKER can be hidden.
struct TypeItem {
    const char *label;
    int type;
    bool hideable;
};
constexpr TypeItem kTypeItems[] = {{"Point", RTL_POINT, true},
                                   {"Vyk Flicker", RTL_VYK_FLICKER, false},
                                   {"Point Flicker", RTL_POINT_FLICKER, true},
                                   {"Point Blend", RTL_POINT_BLEND, true},
                                   {"Ambient", RTL_AMBIENT, true},
                                   {"Directional", RTL_DIRECTIONAL, true},
                                   {"Antilight", RTL_ANTILIGHT, true},
                                   {"Camdir", RTL_CAMDIR, true}};

EduiItem *FloatItem(Menu m, const char *label, size_t field, float min, float range) {
    return Add(m, eduiItemCreateFloat(reinterpret_cast<void *>(intptr_t(field)), &kColours, 0,
                                      FloatField, label, min, range, min));
}

void BuildFogMenus();
void BuildBurnMenu();

void BuildMenus() {
    MakeMenu(M_OPTIONS, "Light Editor Options", 200, 40, 250, 300, OptionsClosed);
    Command(M_OPTIONS, "Light Properties...", PropertiesOpen);
    Command(M_OPTIONS, "Copy", CopyLight);
    Command(M_OPTIONS, "Paste New", PasteNew);
    Command(M_OPTIONS, "Paste Into", PasteInto);
    Command(M_OPTIONS, "Copy To Group", CopyToGroup);
    E.undoItem = Command(M_OPTIONS, "Undo", Undo);
    E.redoItem = Command(M_OPTIONS, "Redo", Redo);
    Add(M_OPTIONS, eduiItemCreateToggle(nullptr, &kColours, 0, 0, NoZ, "No Z Buffer"));
    Add(M_OPTIONS,
        eduiItemCreateToggle(nullptr, &kColours, 0, 0, NearAtCursor, "Near Clip At Cursor"));
    E.nearItem = Add(M_OPTIONS, eduiItemCreateFloat(nullptr, &kColours, 0, ClipChanged,
                                                    "Near Clip (editor only)", 0.01f, 100, 0.1f));
    E.farItem = Add(M_OPTIONS, eduiItemCreateFloat(nullptr, &kColours, 0, ClipChanged,
                                                   "Far Clip (editor only)", 1, 10000, 1000));
    Command(M_OPTIONS, "Adjust Modifiers...", OpenCb, M_ADJUST_MODIFIERS);
    Command(M_OPTIONS, "Hide Lights...", OpenCb, M_HIDE);
    Command(M_OPTIONS, "Global Adjustments...", OpenCb, M_GLOBAL);
    Command(M_OPTIONS, "Save Lights/Fog", SaveLights);
    Command(M_OPTIONS, "Load Lights/Fog", LoadLights);
    Command(M_OPTIONS, "Tamsk Controls", Scheme, 1);
    Command(M_OPTIONS, "Urvel Controls", Scheme, 0);

    MakeMenu(M_PROPERTIES, "Light Properties", 220, 60, 250, 300, PropertiesClosed);
    Command(M_PROPERTIES, "Type...", OpenCb, M_TYPE);
    E.colourItem = Command(M_PROPERTIES, "Colour...", PickColour);
    E.flickerItem = Command(M_PROPERTIES, "Flicker Light Options...", FlickerOpen);
    Command(M_PROPERTIES, "Associate ID(s)...", OpenCb, M_ASSOC);
    Command(M_PROPERTIES, "Exclude ID(s)...", OpenCb, M_EXCLUDE);
    Command(M_PROPERTIES, "User ID...", OpenCb, M_USERID);
    E.multiplierItem =
        FloatItem(M_PROPERTIES, "Multiplier", offsetof(RtlLight, multiplier), 0.5f, 126.5f);
    if (E.multiplierItem)
        eduiItemSetFormat(E.multiplierItem, "%.1f");
    E.groupItem = Add(M_PROPERTIES, eduiItemCreateInt(nullptr, &kColours, 0, GroupChanged, 0, 255,
                                                      0, "Group ID"));
    Command(M_PROPERTIES, "Modifier...", OpenCb, M_MODIFIERS);
    Add(M_PROPERTIES, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(RTL_FLAG_SHADOW)),
                                           &kColours, 0, 0, FlagToggled, "Cast Shadow"));
    Add(M_PROPERTIES, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(RTL_FLAG_SPECULAR)),
                                           &kColours, 0, 0, FlagToggled, "Has Specular"));

    MakeMenu(M_TYPE, "Light Type", 240, 80, 180, 250);
    for (const TypeItem &t : kTypeItems)
        Add(M_TYPE, eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(t.type)), &kColours, 0,
                                         1, SetType, t.label));

    MakeMenu(M_FLICKER, "Flicker Light Options", 240, 80, 250, 250);
    Command(M_FLICKER, "Low Colour...", PickLow);
    FloatItem(M_FLICKER, "High Time", offsetof(RtlLight, highTime), 0, 4);
    FloatItem(M_FLICKER, "Random High Time", offsetof(RtlLight, randomHighTime), 0, 4);
    FloatItem(M_FLICKER, "Low Time", offsetof(RtlLight, lowTime), 0, 4);
    FloatItem(M_FLICKER, "Random Low Time", offsetof(RtlLight, randomLowTime), 0, 4);
    MakeMenu(M_VYK, "Flicker Light Options", 240, 80, 250, 250);
    Command(M_VYK, "Low Colour...", PickLow);
    FloatItem(M_VYK, "Step", offsetof(RtlLight, highTime), 0, 10);
    FloatItem(M_VYK, "Random Step", offsetof(RtlLight, randomHighTime), 0, 10);
    FloatItem(M_VYK, "Duration", offsetof(RtlLight, lowTime), 0, 4);

    MakeMenu(M_ASSOC, "Assoc ID", 240, 80, 180, 250);
    MakeMenu(M_EXCLUDE, "Exclude ID", 240, 80, 180, 250);
    MakeMenu(M_USERID, "User ID", 240, 80, 180, 250);
    for (int i = 0; i < RTL_USER_IDS; i++) {
        for (Menu m : {M_ASSOC, M_EXCLUDE})
            Add(m, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(i)), &kColours, 0, 0,
                                        MaskToggled, rtlGetUserIdName(i)));
        char label[16];
        if (i == 0)
            std::snprintf(label, sizeof label, "NO ID");
        else
            std::snprintf(label, sizeof label, "ID %d", i);
        Add(M_USERID, eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(i)), &kColours, 0, 1,
                                           SetUserId, label));
    }
    MakeMenu(M_MODIFIERS, "Modifiers", 240, 80, 180, 250);
    MakeMenu(M_ADJUST_MODIFIERS, "Adjust Modifiers", 240, 80, 250, 250);
    for (int m = 0; m < RTL_MODIFIERS; m++) {
        Add(M_MODIFIERS, eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(m)), &kColours, 0,
                                              1, SetModifier, Rtl.modifierNames[m]));
        Add(M_ADJUST_MODIFIERS,
            eduiItemCreateFloat(reinterpret_cast<void *>(intptr_t(m)), &kColours, 0, ModifierWeight,
                                Rtl.modifierNames[m], 0, 1, Rtl.modifierWeights[m]));
    }
    MakeMenu(M_HIDE, "Hide Lights", 240, 80, 180, 250);
    for (const TypeItem &h : kTypeItems)
        if (h.hideable)
            Add(M_HIDE, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(h.type)), &kColours,
                                             0, 0, HideToggled, h.label));
    MakeMenu(M_GLOBAL, "Global Adjustments", 240, 80, 250, 250);
    if (EduiItem *a = Add(M_GLOBAL, eduiItemCreateFloat(nullptr, &kColours, 0, ScaleAmount,
                                                        "Scale Amount", 2, 6, E.scaleAmount)))
        eduiItemSetFormat(a, "%.0f");
    Command(M_GLOBAL, "Scale All Multipliers Up", ScaleMultipliers, 1);
    Command(M_GLOBAL, "Scale All Multipliers Down", ScaleMultipliers, 0);

    MakeMenu(M_DELETE, "Delete Light?", 240, 80, 180, 60, MessageClosed);
    Command(M_DELETE, "Yes", DeleteYes);
    Command(M_DELETE, "No", BoxNo);
    MakeMenu(M_LOAD, "Load lights?", 240, 80, 180, 60, MessageClosed);
    Command(M_LOAD, "Yes", LoadYes);
    Command(M_LOAD, "No", BoxNo);
    MakeMenu(M_APPLIED, "Global Change Applied", 240, 80, 180, 60, MessageClosed);
    Command(M_APPLIED, "Okay", BoxNo);
    BuildFogMenus();
    BuildBurnMenu();
    for (EduiMenu *m : E.menus)
        if (m)
            eduiMenuFitWidth(m, 8);
    rtlPickerCreate();
}

void Tick(EduiItem *item, bool on) {
    if (!item)
        return;
    if (on)
        item->flags |= EDUI_ITEM_SELECTED;
    else
        item->flags &= ~EDUI_ITEM_SELECTED;
}

void RefreshMenus() {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    Enable(E.colourItem, !(l->prev < 0 && ValidLink(l->next)));
    Enable(E.flickerItem, l->type == RTL_POINT_FLICKER || l->type == RTL_POINT_BLEND ||
                              l->type == RTL_VYK_FLICKER);
    if (E.multiplierItem)
        eduiItemSetFloatEx(E.multiplierItem, l->multiplier, 0, 0);
    if (E.groupItem)
        eduiItemSetFloatEx(E.groupItem, float(l->group), 0, 0);
    auto each = [](Menu m, auto fn) {
        for (EduiItem *i = E.menus[m] ? E.menus[m]->first : nullptr; i; i = i->next)
            fn(i, int(reinterpret_cast<intptr_t>(i->id)));
    };
    each(M_TYPE, [l](EduiItem *i, int id) { Tick(i, id == l->type); });
    each(M_ASSOC, [l](EduiItem *i, int id) { Tick(i, l->associate & (1u << id)); });
    each(M_EXCLUDE, [l](EduiItem *i, int id) { Tick(i, l->exclude & (1u << id)); });
    each(M_USERID, [l](EduiItem *i, int id) { Tick(i, id == (l->userId & 15)); });
    each(M_MODIFIERS, [l](EduiItem *i, int id) { Tick(i, id == l->modifier); });
    each(M_PROPERTIES, [l](EduiItem *i, int id) {
        if (i->type == EDUI_TOGGLE)
            Tick(i, l->flags & id);
    });
    for (Menu m : {M_FLICKER, M_VYK})
        each(m, [l](EduiItem *i, int id) {
            if (i->type == EDUI_NUMBER) {
                float v;
                std::memcpy(&v, reinterpret_cast<uint8_t *>(l) + id, sizeof v);
                eduiItemSetFloatEx(i, v, 0, 0);
            }
        });
}

// ---- Update ----

int LightUpdate(ZoPad *pad, float dt) {
    E.help = 0;
    if (E.messageOpen) {
        if (OpenBox)
            eduiMenuUpdate(OpenBox, pad, dt);
        return 0;
    }
    if (E.optionsOpen) {
        eduiMenuUpdate(E.menus[M_OPTIONS], pad, dt);
        return 0;
    }
    if (E.waitRelease) {
        if (pad->buttons)
            return 0;
        E.waitRelease = 0;
    }
    if (Pressed(pad, R_MENU) && E.menus[M_OPTIONS]) {
        RefreshMenus();
        E.optionsOpen = 1;
        E.menus[M_OPTIONS]->current = nullptr;
        return 0;
    }
    if (Held(pad, R_SELECT)) {
        E.help = 5;
        if (Used(E.selected)) {
            CameraTo(E.selected);
            if (Pressed(pad, R_NEXT))
                E.selected = Step(E.selected, 1);
            else if (Pressed(pad, R_PREV))
                E.selected = Step(E.selected, -1);
        } else {
            E.selected = NearestAnyDistance();
        }
        if (E.locked >= 0)
            E.locked = E.selected;
        return 0;
    }
    if (pad->pressed & ZOPAD_START)
        return 1;
    int angleX = 0, angleY = 0;
    edcamGet(nullptr, &angleX, &angleY);
    edcamUpdateDt(pad, dt);
    float before[3];
    std::memcpy(before, E.cursor, sizeof before);
    edcamGet(E.cursor, &E.angleX, &E.angleY);
    const float s = std::fmax(0.1f * std::fabs(edcamGetDistance()), 1.0f);

    if (E.adjusting && Held(pad, R_ADJUST) && Used(E.adjusted)) {
        E.help = 2;
        RtlLight &l = Lights()[E.adjusted];
        const int dX = E.angleX - angleX, dY = E.angleY - angleY;
        const float moved[3] = {E.cursor[0] - before[0], E.cursor[1] - before[1],
                                E.cursor[2] - before[2]};
        const float dr = float(pad->raw[kPressRight] - pad->raw[kPressLeft]) * 0.1f * s * dt;
        const float df = float(pad->raw[kPressUp] - pad->raw[kPressDown]) * 0.1f * s * dt;
        if ((dX || dY || moved[0] || moved[1] || moved[2] || dr || df) && E.undoPending) {
            PushUndo();
            E.undoPending = 0;
        }
        for (int k = 0; k < 3; k++)
            l.position[k] += moved[k];
        if (dX || dY) {
            l.pitch = int16_t(l.pitch + dX);
            l.yaw = int16_t(l.yaw + dY);
            edcamSetAngles(angleX, angleY);
            E.angleX = angleX;
            E.angleY = angleY;
            DirectionFromAngles(l);
        }
        l.radius = std::fmax(l.radius + dr, 1.0f);
        l.falloff = std::fmax(l.falloff + df, l.radius);
        return 0;
    }
    E.adjusting = 0;
    E.selected = Used(E.locked) ? E.locked : UnderCursor();

    if ((pad->pressed & ZOPAD_LEFT) && E.alternate >= 0) {
        const int light = E.alternate;
        E.alternate = -1;
        CameraTo(light);
    } else if (Pressed(pad, R_ADD)) {
        AddLight();
    } else if (Pressed(pad, R_DELETE) && Used(E.selected)) {
        ShowBox(M_DELETE);
    } else if (Pressed(pad, R_ADJUST) && Used(E.selected)) {
        E.adjusting = 1;
        E.undoPending = 1;
        E.adjusted = E.selected;
    } else if (Pressed(pad, R_LOCK)) {
        E.locked = E.locked >= 0 ? -1 : E.selected;
    } else if ((pad->pressed & ZOPAD_LEFT) && IsLight(E.selected)) {
        E.alternate = E.selected;
    } else if (pad->pressed & ZOPAD_DOWN) {
        E.mode = 1;
        E.waitRelease = 1;
        return 0;
    }
    E.help = !Used(E.selected) ? 1 : Lights()[E.selected].prev >= 0 ? 4 : 3;
    return 0;
}

// ---- Fog mode ----

constexpr const char *kFogTypeNames[3] = {"INVALID", "SPHERICAL", "ALSO INVALID"};

RtlFogZone *Zones() {
    return E.set ? E.set->fog : nullptr;
}

bool ZoneUsed(int i) {
    return E.set && i >= 0 && i < RTL_FOG_ZONES && E.set->fog[i].type != 0;
}

RtlFogZone *SelectedZone() {
    return ZoneUsed(E.fogSelected) ? &Zones()[E.fogSelected] : nullptr;
}

// The used zone holding the point whose centre is nearest; remembered as
// the last one stepped to.
int FogPick(const float *p) {
    int best = -1;
    float bd = 0;
    for (int i = 0; i < RTL_FOG_ZONES; i++) {
        const RtlFogZone &z = Zones()[i];
        const float d = Dist2(p, z.centre);
        if (!z.type || !(d < z.radius * z.radius))
            continue;
        if (best < 0 || d < bd) {
            best = i;
            bd = d;
        }
    }
    if (best >= 0)
        E.fogLast = best;
    return best;
}

int FogFirstFree() {
    for (int i = 0; i < RTL_FOG_ZONES; i++)
        if (!Zones()[i].type)
            return i;
    return -1;
}

void FogCameraTo(int i) {
    if (!ZoneUsed(i))
        return;
    std::memcpy(E.cursor, Zones()[i].centre, sizeof E.cursor);
    edcamSetPosition(E.cursor);
}

// The next or previous used zone after the last one stepped to, or -1.
int FogStep(int dir) {
    const int from = E.fogLast < 0 ? (dir > 0 ? -1 : 0) : E.fogLast;
    for (int k = 1; k <= RTL_FOG_ZONES; k++) {
        const int i = ((from + dir * k) % RTL_FOG_ZONES + RTL_FOG_ZONES) % RTL_FOG_ZONES;
        if (ZoneUsed(i))
            return i;
    }
    return -1;
}

void AddZone() {
    const int r = FogFirstFree();
    if (r < 0)
        return;
    RtlFogZone &z = Zones()[r];
    std::memset(static_cast<void *>(&z), 0, sizeof z);
    z.type = 1;
    z.radius = 1.0f;
    z.start = 10.0f;
    z.end = 100.0f;
    z.colour = 0x80808080;
    std::memcpy(z.centre, E.cursor, sizeof z.centre);
    E.fogSelected = r;
}

void DeleteZone(int d) {
    if (!ZoneUsed(d))
        return;
    int i = d;
    for (; i + 1 < RTL_FOG_ZONES && Zones()[i + 1].type; i++)
        Zones()[i] = Zones()[i + 1];
    std::memset(static_cast<void *>(&Zones()[i]), 0, sizeof(RtlFogZone));
    E.fogSelected = -1;
    E.fogAdjusting = 0;
}

void FogOptionsClosed(EduiMenu *menu, EduiMenu *) {
    if (menu == E.menus[M_FOG_OPTIONS]) {
        E.optionsOpen = 0;
        E.waitRelease = 1;
        E.fogAdjusting = 0;
    }
}

void FogCopy(EduiMenu *, EduiItem *, uint32_t) {
    if (RtlFogZone *z = SelectedZone())
        E.fogClip = *z;
}

void FogPaste(bool into) {
    if (!E.fogClip.type)
        return;
    if (RtlFogZone *z = into ? SelectedZone() : nullptr) {
        float centre[3];
        std::memcpy(centre, z->centre, sizeof centre);
        *z = E.fogClip;
        std::memcpy(z->centre, centre, sizeof centre);
        return;
    }
    const int r = FogFirstFree();
    if (r < 0)
        return;
    Zones()[r] = E.fogClip;
    std::memcpy(Zones()[r].centre, E.cursor, sizeof E.cursor);
    E.fogSelected = r;
}

void FogPasteNew(EduiMenu *, EduiItem *, uint32_t) {
    FogPaste(false);
}
void FogPasteInto(EduiMenu *, EduiItem *, uint32_t) {
    FogPaste(true);
}

void SetNumber(EduiItem *item, float v) {
    if (item)
        eduiItemSetFloatEx(item, v, 0, 0);
}

uint32_t WithByte(uint32_t word, int byte, float v) {
    const int b = int(std::lround(std::fmin(std::fmax(v, 0.0f), 255.0f)));
    return (word & ~(0xFFu << (8 * byte))) | uint32_t(b) << (8 * byte);
}

// Settings items carry a field id; the values go to the selected zone.
enum FogField { F_ALPHA, F_DENSITY, F_START, F_END, F_HAZE, F_BLUR };

void FogFieldChanged(EduiMenu *, EduiItem *item, uint32_t) {
    RtlFogZone *z = SelectedZone();
    if (!z)
        return;
    const float v = static_cast<EduiNumberItem *>(item)->value;
    switch (int(reinterpret_cast<intptr_t>(item->id))) {
    case F_ALPHA:
        z->colour = WithByte(z->colour, 3, v);
        break;
    case F_DENSITY:
        z->density = v;
        break;
    case F_START:
        z->start = v;
        break;
    case F_END:
        z->end = v;
        break;
    case F_HAZE:
        z->haze = WithByte(z->haze, 3, v);
        break;
    case F_BLUR:
        z->blur = int32_t(std::lround(v * 128.0f));
        break;
    default:
        break;
    }
}

void FogRangeChanged(EduiMenu *, EduiItem *item, uint32_t) {
    E.fogRange = static_cast<EduiNumberItem *>(item)->value;
    for (EduiItem *i : {E.fogStartItem, E.fogEndItem})
        if (i) {
            auto *n = static_cast<EduiNumberItem *>(i);
            n->range = E.fogRange;
            eduiItemSetFloatEx(i, std::fmin(n->value, E.fogRange), 0, 0);
        }
}

// The far clip stays above twice the near clip and at least near + 1; the
// near clip stays at most the far clip.
void FogClipChanged(EduiMenu *, EduiItem *item, uint32_t) {
    const float v = static_cast<EduiNumberItem *>(item)->value;
    if (item == E.fogNearItem) {
        E.nearClip = v;
        if (auto *far = static_cast<EduiNumberItem *>(E.fogFarItem)) {
            const float low = 2.0f * E.nearClip;
            far->range = far->min + far->range - low;
            far->min = low;
            E.farClip = std::fmax(E.farClip, std::fmax(low, E.nearClip + 1.0f));
            SetNumber(E.fogFarItem, E.farClip);
        }
    } else {
        E.farClip = std::fmax(v, E.nearClip + 1.0f);
        if (E.nearClip > E.farClip) {
            E.nearClip = E.farClip;
            SetNumber(E.fogNearItem, E.nearClip);
        }
    }
}

void FogPickColour(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (RtlFogZone *z = SelectedZone())
        rtlPickColour(menu, item, nullptr, nullptr, nullptr,
                      reinterpret_cast<intptr_t>(item->id) ? &z->haze : &z->colour);
}

void FogSettingsOpen(EduiMenu *, EduiItem *, uint32_t) {
    RtlFogZone *z = SelectedZone();
    if (!z || !E.menus[M_FOG_SETTINGS] || E.menus[M_FOG_SETTINGS]->parent)
        return;
    for (EduiItem *i = E.menus[M_FOG_SETTINGS]->first; i; i = i->next) {
        if (i->type != EDUI_NUMBER || !static_cast<EduiNumberItem *>(i)->callback ||
            static_cast<EduiNumberItem *>(i)->callback != FogFieldChanged)
            continue;
        float v = 0;
        switch (int(reinterpret_cast<intptr_t>(i->id))) {
        case F_ALPHA:
            v = float(z->colour >> 24);
            break;
        case F_DENSITY:
            v = z->density;
            break;
        case F_START:
            v = z->start;
            break;
        case F_END:
            v = z->end;
            break;
        case F_HAZE:
            v = float(z->haze >> 24);
            break;
        case F_BLUR:
            v = float(z->blur) / 128.0f;
            break;
        default:
            break;
        }
        SetNumber(i, v);
    }
    SetNumber(E.fogNearItem, E.nearClip);
    SetNumber(E.fogFarItem, E.farClip);
    eduiMenuOpen(E.menus[M_FOG_OPTIONS], E.menus[M_FOG_SETTINGS]);
}

EduiItem *FogNumber(const char *label, FogField f, float min, float range) {
    return Add(M_FOG_SETTINGS, eduiItemCreateFloat(reinterpret_cast<void *>(intptr_t(f)), &kColours,
                                                   0, FogFieldChanged, label, min, range, min));
}

void BuildFogMenus() {
    MakeMenu(M_FOG_OPTIONS, "Fog Editor Options", 200, 40, 250, 300, FogOptionsClosed);
    Command(M_FOG_OPTIONS, "Fog Settings...", FogSettingsOpen);
    Command(M_FOG_OPTIONS, "Copy", FogCopy);
    Command(M_FOG_OPTIONS, "Paste New", FogPasteNew);
    Command(M_FOG_OPTIONS, "Paste Into", FogPasteInto);
    Command(M_FOG_OPTIONS, "Save Lights/Fog", SaveLights);
    Command(M_FOG_OPTIONS, "Load Lights/Fog", LoadLights);
    Command(M_FOG_OPTIONS, "Tamsk Controls", Scheme, 1);
    Command(M_FOG_OPTIONS, "Urvel Controls", Scheme, 0);

    MakeMenu(M_FOG_SETTINGS, "Fog Settings", 220, 60, 250, 300);
    Command(M_FOG_SETTINGS, "Fog Colour...", FogPickColour, 0);
    FogNumber("Fog Density (alpha)", F_ALPHA, 0, 128);
    FogNumber("Fog Density (new)", F_DENSITY, 0, 4);
    E.fogStartItem = FogNumber("Fog Start", F_START, 0, E.fogRange);
    E.fogEndItem = FogNumber("Fog End", F_END, 0, E.fogRange);
    Command(M_FOG_SETTINGS, "Haze Colour...", FogPickColour, 1);
    FogNumber("Haze Density", F_HAZE, 0, 128);
    FogNumber("Blur Density", F_BLUR, 0, 1);
    Add(M_FOG_SETTINGS, eduiItemCreateFloat(nullptr, &kColours, 0, FogRangeChanged,
                                            "Fog Distance Range", 0, 2000, E.fogRange));
    E.fogNearItem = Add(M_FOG_SETTINGS, eduiItemCreateFloat(nullptr, &kColours, 0, FogClipChanged,
                                                            "Near Clip (editor only)", 0.001f,
                                                            2000 - 0.001f, 0.1f));
    E.fogFarItem = Add(M_FOG_SETTINGS,
                       eduiItemCreateFloat(nullptr, &kColours, 0, FogClipChanged,
                                           "Far Clip (editor only)", 0.001f, 5000 - 0.001f, 1000));
}

int FogUpdate(ZoPad *pad, float dt) {
    if (E.messageOpen) {
        if (OpenBox)
            eduiMenuUpdate(OpenBox, pad, dt);
        return 0;
    }
    if (E.optionsOpen) {
        eduiMenuUpdate(E.menus[M_FOG_OPTIONS], pad, dt);
        return 0;
    }
    if (E.waitRelease) {
        if (pad->buttons)
            return 0;
        E.waitRelease = 0;
    }
    if (Pressed(pad, R_MENU) && E.menus[M_FOG_OPTIONS]) {
        E.optionsOpen = 1;
        E.menus[M_FOG_OPTIONS]->current = nullptr;
        return 0;
    }
    if (Held(pad, R_SELECT)) {
        FogCameraTo(E.fogSelected);
        if (Pressed(pad, R_NEXT) || Pressed(pad, R_PREV)) {
            E.fogSelected = FogStep(Pressed(pad, R_NEXT) ? 1 : -1);
            if (E.fogSelected >= 0)
                E.fogLast = E.fogSelected;
            FogCameraTo(E.fogSelected);
        }
        return 0;
    }
    if (pad->pressed & ZOPAD_START)
        return 1;
    edcamUpdateDt(pad, dt);
    float before[3];
    std::memcpy(before, E.cursor, sizeof before);
    edcamGet(E.cursor, &E.angleX, &E.angleY);
    const float s = std::fmax(0.1f * std::fabs(edcamGetDistance()), 1.0f);

    if (E.fogAdjusting && Held(pad, R_ADJUST) && ZoneUsed(E.fogAdjusted)) {
        RtlFogZone &z = Zones()[E.fogAdjusted];
        for (int k = 0; k < 3; k++)
            z.centre[k] += E.cursor[k] - before[k];
        const float dr = float(pad->raw[kPressRight] - pad->raw[kPressLeft]) * 0.1f * s * dt;
        z.radius = std::fmax(z.radius + dr, 1.0f);
        return 0;
    }
    E.fogAdjusting = 0;
    E.fogSelected = FogPick(E.cursor);
    if (Pressed(pad, R_ADD)) {
        AddZone();
    } else if (Pressed(pad, R_DELETE) && ZoneUsed(E.fogSelected)) {
        DeleteZone(E.fogSelected);
    } else if (Pressed(pad, R_ADJUST) && ZoneUsed(E.fogSelected)) {
        E.fogAdjusting = 1;
        E.fogAdjusted = E.fogSelected;
    } else if (pad->pressed & ZOPAD_DOWN) {
        E.mode = 2;
        E.waitRelease = 1;
    } else if (pad->pressed & ZOPAD_UP) {
        E.fogCameraMode = !E.fogCameraMode;
    }
    return 0;
}

// ---- Burnout mode ----

bool BurnUsed(int i) {
    return E.burnset && i >= 0 && i < RTL_BURN_ZONES && E.burnset->zones[i].used;
}

BurnZone *SelectedBurn() {
    return E.burnset && BurnUsed(E.burnset->selected) ? &E.burnset->zones[E.burnset->selected]
                                                      : nullptr;
}

int BurnStep(int dir) {
    const int from = E.burnset->selected < 0 ? (dir > 0 ? -1 : 0) : E.burnset->selected;
    for (int k = 1; k <= RTL_BURN_ZONES; k++) {
        const int i = ((from + dir * k) % RTL_BURN_ZONES + RTL_BURN_ZONES) % RTL_BURN_ZONES;
        if (BurnUsed(i))
            return i;
    }
    return -1;
}

int BurnNearest() {
    int best = -1;
    float bd = 0;
    for (int i = 0; i < RTL_BURN_ZONES; i++) {
        if (!BurnUsed(i))
            continue;
        const float d = Dist2(E.cursor, E.burnset->zones[i].position);
        if (best < 0 || d < bd) {
            best = i;
            bd = d;
        }
    }
    return best;
}

// The burnset being edited: the level's, or one made with the defaults.
void EnterBurnouts() {
    E.burnset = rtlGetBurnset();
    if (!E.burnset)
        E.burnset = RtlMakeBurnset();
}

void BurnFileName(char *out, int size) {
    edBuildDataFileName(out, size, 1, "burnout", "bur");
}

void BurnClosed(EduiMenu *menu, EduiMenu *) {
    if (menu == E.menus[M_BURN]) {
        E.burnOpen = 0;
        E.waitRelease = 1;
    }
}

void BurnSubClosed(EduiMenu *menu, EduiMenu *) {
    if (menu == E.burnSub)
        E.burnSub = nullptr;
    eduiMenuDestroy(menu);
}

// Number items carry the address of the float they edit.
void BurnFloat(EduiMenu *, EduiItem *item, uint32_t) {
    if (auto *v = static_cast<float *>(item->id))
        *v = static_cast<EduiNumberItem *>(item)->value;
}

void BurnItem(EduiMenu *m, const char *label, float *field, float min, float max) {
    if (EduiItem *i =
            eduiItemCreateFloat(field, &kColours, 0, BurnFloat, label, min, max - min, *field))
        eduiMenuAddItem(m, i);
}

void BurnSubOpen(EduiMenu *, EduiItem *item, uint32_t) {
    Burnset *b = E.burnset;
    if (!b || E.burnSub || !E.menus[M_BURN])
        return;
    const int which = int(reinterpret_cast<intptr_t>(item->id));
    BurnZone *z = SelectedBurn();
    if (which == 2 && !z)
        return;
    static constexpr const char *kTitles[4] = {"Level Defaults", "Radius Defaults",
                                               "Burnset Properties", "Transitions"};
    EduiMenu *m = eduiMenuCreate(220, 60, 250, 200, nullptr, BurnSubClosed, kTitles[which]);
    if (!m)
        return;
    switch (which) {
    case 0:
        BurnItem(m, "Threshold", &b->defaults[0], 0, 2);
        BurnItem(m, "Intensity", &b->defaults[1], 0, 2);
        BurnItem(m, "Flare", &b->defaults[2], 0, 2);
        break;
    case 1:
        BurnItem(m, "Radius", &b->defaultRadius, 0.2f, 19.8f);
        BurnItem(m, "Falloff", &b->defaultFalloff, 0, 10);
        break;
    case 2:
        BurnItem(m, "Threshold", &z->threshold, 0, 2);
        BurnItem(m, "Intensity", &z->intensity, 0, 2);
        BurnItem(m, "Flare", &z->flare, 0, 2);
        BurnItem(m, "Radius", &z->radius, 0.2f, 19.8f);
        BurnItem(m, "Falloff", &z->falloff, 0, 10);
        break;
    default:
        BurnItem(m, "Normal Rate", &b->normalRate, 0.01f, 4.99f);
        BurnItem(m, "Overshoot Rate", &b->overshootRate, 0.01f, 4.99f);
        BurnItem(m, "Overshoot Cutin", &b->overshootCutin, 0, 2);
        BurnItem(m, "Overshoot Amount", &b->overshootAmount, 0, 2);
        BurnItem(m, "edrtl_edit_burnset->Overbright Cap", &b->overbrightCap, 0, 2);
        BurnItem(m, "edrtl_edit_burnset->Overdark Cap", &b->overdarkCap, 0, 2);
        break;
    }
    eduiMenuFitWidth(m, 8);
    E.burnSub = m;
    eduiMenuOpen(E.menus[M_BURN], m);
}

void SaveBurnouts(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[600];
    BurnFileName(name, sizeof name);
    const int ok = rtlWriteBurnset(name, E.burnset);
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok);
}

// Read into a copy, so that a missing or bad file keeps the zones.
void LoadBurnouts(EduiMenu *menu, EduiItem *, uint32_t) {
    if (!E.burnset)
        return;
    char name[600];
    BurnFileName(name, sizeof name);
    Burnset read = *E.burnset;
    std::memset(static_cast<void *>(read.zones), 0, sizeof read.zones);
    read.zonesUsed = 0;
    read.selected = -1;
    if (rtlReadBurnset(name, &read)) {
        *E.burnset = read;
        eduiMessageBox(menu, "Loaded OK", 1);
    } else {
        eduiMessageBox(menu, "File Load Error", 0);
    }
}

void BuildBurnMenu() {
    MakeMenu(M_BURN, "Burnout Menu", 200, 40, 250, 200, BurnClosed);
    Command(M_BURN, "Level Defaults...", BurnSubOpen, 0);
    Command(M_BURN, "Radius Defaults...", BurnSubOpen, 1);
    Command(M_BURN, "Burnset Properties...", BurnSubOpen, 2);
    Command(M_BURN, "Transitions...", BurnSubOpen, 3);
    Command(M_BURN, "Save Burnouts", SaveBurnouts);
    Command(M_BURN, "Load Burnouts", LoadBurnouts);
}

EduiItem *BurnPropertiesItem() {
    for (EduiItem *i = E.menus[M_BURN] ? E.menus[M_BURN]->first : nullptr; i; i = i->next)
        if (reinterpret_cast<intptr_t>(i->id) == 2)
            return i;
    return nullptr;
}

int BurnUpdate(ZoPad *pad, float dt) {
    if (E.burnOpen) {
        eduiMenuUpdate(E.menus[M_BURN], pad, dt);
        return 0;
    }
    if (E.waitRelease) {
        if (pad->buttons)
            return 0;
        E.waitRelease = 0;
    }
    Burnset *b = E.burnset;
    if (!b)
        return (pad->pressed & ZOPAD_START) ? 1 : 0;
    if (!(pad->buttons & ZOPAD_SELECT)) {
        edcamUpdateDt(pad, dt);
        edcamGet(E.cursor, &E.angleX, &E.angleY);
        if ((pad->pressed & ZOPAD_SQUARE) && E.menus[M_BURN]) {
            Enable(BurnPropertiesItem(), SelectedBurn() != nullptr);
            E.burnOpen = 1;
            E.menus[M_BURN]->current = nullptr;
            return 0;
        }
    } else {
        if (pad->pressed & (ZOPAD_R1 | ZOPAD_R2)) {
            b->selected = BurnStep((pad->pressed & ZOPAD_R1) ? 1 : -1);
            if (BurnZone *z = SelectedBurn()) {
                std::memcpy(E.cursor, z->position, sizeof E.cursor);
                edcamSetPosition(E.cursor);
            }
        }
        return 0;
    }
    if (pad->pressed & ZOPAD_DOWN) {
        E.mode = 0;
        E.waitRelease = 1;
        return 0;
    }
    if (pad->pressed & ZOPAD_CROSS) {
        const int slot = rtlAddBurnZone(E.cursor);
        if (slot >= 0)
            b->selected = slot;
        return 0;
    }
    if ((pad->buttons & ZOPAD_CIRCLE) && SelectedBurn()) {
        std::memcpy(SelectedBurn()->position, E.cursor, sizeof E.cursor);
        return 0;
    }
    if ((pad->pressed & ZOPAD_TRIANGLE) && SelectedBurn()) {
        std::memset(static_cast<void *>(SelectedBurn()), 0, sizeof(BurnZone));
        b->zonesUsed--;
        b->selected = -1;
        return 0;
    }
    b->selected = BurnNearest();
    return (pad->pressed & ZOPAD_START) ? 1 : 0;
}

// ---- Draw ----

void Circle(const float *c, float r, uint32_t colour) {
    for (int i = 0; i < 16; i++) {
        const float a0 = float(i) * (2.0f * kPi / 16), a1 = float(i + 1) * (2.0f * kPi / 16);
        ZoRndrDebugLineAdd(colour, c[0] + r * std::cos(a0), c[1], c[2] + r * std::sin(a0),
                           c[0] + r * std::cos(a1), c[1], c[2] + r * std::sin(a1));
    }
}

uint32_t HalfAlpha(const float *rgb) {
    auto b = [](float f) { return uint32_t(f <= 0 ? 0 : f >= 1 ? 127 : int(f * 127)); };
    return b(rgb[0]) | b(rgb[1]) << 8 | b(rgb[2]) << 16 | 0x40u << 24;
}

void Markers() {
    for (int i = 0; i < RTL_LIGHTS; i++) {
        const RtlLight &l = Lights()[i];
        const bool shown = E.alternate >= 0 ? Used(i) && l.prev >= 0 && l.array && i != E.alternate
                                            : IsLight(i) && !Hidden(i);
        if (!shown)
            continue;
        const uint32_t c = HalfAlpha(l.colour);
        Circle(l.position, l.radius, c);
        Circle(l.position, l.falloff, c);
        if (l.type == RTL_DIRECTIONAL || l.type == RTL_CAMDIR)
            ZoRndrDebugLineAdd(c, l.position[0], l.position[1], l.position[2],
                               l.position[0] + l.direction[0], l.position[1] + l.direction[1],
                               l.position[2] + l.direction[2]);
        if (i == E.selected) {
            const float h = 0.5f;
            const float *p = l.position;
            ZoRndrDebugLineAdd(0x80ffffff, p[0] - h, p[1] - h, p[2], p[0] + h, p[1] - h, p[2]);
            ZoRndrDebugLineAdd(0x80ffffff, p[0] + h, p[1] - h, p[2], p[0] + h, p[1] + h, p[2]);
            ZoRndrDebugLineAdd(0x80ffffff, p[0] + h, p[1] + h, p[2], p[0] - h, p[1] + h, p[2]);
            ZoRndrDebugLineAdd(0x80ffffff, p[0] - h, p[1] + h, p[2], p[0] - h, p[1] - h, p[2]);
        }
    }
    const float *c = E.cursor;
    ZoRndrDebugLineAdd(0x80ffffff, c[0] - 1, c[1], c[2], c[0] + 1, c[1], c[2]);
    ZoRndrDebugLineAdd(0x80ffffff, c[0], c[1] - 1, c[2], c[0], c[1] + 1, c[2]);
    ZoRndrDebugLineAdd(0x80ffffff, c[0], c[1], c[2] - 1, c[0], c[1], c[2] + 1);
}

struct Lines {
    char text[40][96];
    int n = 0;
    void Add(const char *fmt, ...) ZO_PRINTF(2, 3);
};
void Lines::Add(const char *fmt, ...) {
    if (n >= 40)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text[n++], sizeof text[0], fmt, ap);
    va_end(ap);
}

int AlternateCount(int light, int *position, int at) {
    int count = 0;
    for (int i = Lights()[light].next, g = 0; ValidLink(i) && g < RTL_LIGHTS;
         i = Lights()[i].next, g++) {
        count++;
        if (i == at && position)
            *position = count;
    }
    return count;
}

void Display() {
    Lines out;
    out.Add("ix - ty - nx : pr");
    for (int i = 0; i < 10; i++) {
        const RtlLight &l = Lights()[i];
        out.Add("%02d - %02d - %02d : %02d", i, l.type, l.next, l.prev);
    }
    if (E.alternate >= 0)
        for (int m = 0; m < RTL_MODIFIERS; m++)
            out.Add("%s = %.2f", Rtl.modifierNames[m], double(Rtl.modifierWeights[m]));
    const int panelFrom = out.n;
    if (const RtlLight *l = SelectedLight()) {
        if (E.alternate >= 0)
            out.Add("RTL Editor %d/%d (Parent %d)", E.selected, RTL_LIGHTS, E.alternate);
        else
            out.Add("RTL Editor %d/%d", E.selected, RTL_LIGHTS);
        out.Add("%s",
                E.alternate >= 0 ? "MODE: Alternate Set (DPAD Left to exit)" : "MODE: Normal");
        out.Add("POS: %.03f %.03f %.03f", double(l->position[0]), double(l->position[1]),
                double(l->position[2]));
        out.Add("TYPE: %s", l->type < kTypes ? kTypeNames[l->type] : "ALSO INVALID");
        out.Add("RADIUS: %.03f", double(l->radius));
        out.Add("FALL OFF: %.03f", double(l->falloff));
        out.Add("MULTIPLIER: %.0f", double(l->multiplier));
        out.Add("CAST SHADOW: %s", (l->flags & RTL_FLAG_SHADOW) ? "YES" : "NO");
        out.Add("SPECULAR: %s", (l->flags & RTL_FLAG_SPECULAR) ? "YES" : "NO");
        const int id = l->userId & 15;
        out.Add("USER ID: (%d)%s", id, rtlGetUserIdName(id));
        if (l->prev >= 0) {
            const int m = l->modifier;
            out.Add("MODIFIER: %s", m >= 0 && m < RTL_MODIFIERS ? Rtl.modifierNames[m] : "?");
        }
        if (l->associate)
            out.Add("[HAS ASSOCS]");
        if (l->exclude)
            out.Add("[HAS EXCLUSIONS]");
        if (l->group)
            out.Add("GROUP ID: (%d)", l->group);
        if (l->prev < 0 && ValidLink(l->next))
            out.Add("[HAS %d ALTERNATE SETTINGS]", AlternateCount(E.selected, nullptr, -1));
        else if (l->prev >= 0 && E.alternate >= 0) {
            int pos = 0;
            const int n = AlternateCount(E.alternate, &pos, E.selected);
            out.Add("[ALTERNATE SETTING %d/%d]", pos, n);
        }
        if (E.locked >= 0 && E.blink < kBlinkPeriod / 2)
            out.Add("**LOCKED**");
    } else {
        out.Add("RTL Editor");
        out.Add("%s",
                E.alternate >= 0 ? "MODE: Alternate Set (DPAD Left to exit)" : "MODE: Normal");
    }
    out.Add("UNDO %d/%d/%d", E.undo.depth, E.undo.limit, E.undo.n);
    out.Add("%s", kHelp[E.scheme][E.help]);

    ZoQFntPushCoordMode(1);
    ZoQFntPushMode(ZOQFNT_MODE_2D);
    ZoQFntSetRenderState(nullptr); // no menu may have drawn this frame
    const int fh = int(ZoQFntGetHeight(nullptr));
    const int x = 320, y0 = 640;
    ZoRndr2DRect(x - 64, y0 + panelFrom * fh - 32, 6400, (out.n - panelFrom) * fh + 64, 0x40000000,
                 E.materials[2]);
    ZoQFntSetColour(nullptr, 0x80ffffff);
    for (int i = 0; i < out.n; i++)
        ZoQFntPrintf(nullptr, x, y0 + i * fh, 0, "%s", out.text[i]);
    ZoQFntPopMode();
    ZoQFntPopCoordMode();
}

// ---- Fog and burnout display ----

void CircleN(const float *c, float r, uint32_t colour, int segments) {
    const float step = 2.0f * kPi / float(segments);
    for (int i = 0; i < segments; i++) {
        const float a0 = float(i) * step, a1 = float(i + 1) * step;
        ZoRndrDebugLineAdd(colour, c[0] + r * std::cos(a0), c[1], c[2] + r * std::sin(a0),
                           c[0] + r * std::cos(a1), c[1], c[2] + r * std::sin(a1));
    }
}

void Cursor() {
    const float *c = E.cursor;
    ZoRndrDebugLineAdd(0x80ffffff, c[0] - 1, c[1], c[2], c[0] + 1, c[1], c[2]);
    ZoRndrDebugLineAdd(0x80ffffff, c[0], c[1] - 1, c[2], c[0], c[1] + 1, c[2]);
    ZoRndrDebugLineAdd(0x80ffffff, c[0], c[1], c[2] - 1, c[0], c[1], c[2] + 1);
}

void Panel(const Lines &out) {
    ZoQFntPushCoordMode(1);
    ZoQFntPushMode(ZOQFNT_MODE_2D);
    ZoQFntSetRenderState(nullptr); // no menu may have drawn this frame
    const int fh = int(ZoQFntGetHeight(nullptr));
    const int x = 320, y0 = 640;
    ZoRndr2DRect(x - 64, y0 - 32, 6400, out.n * fh + 64, 0x40000000, E.materials[2]);
    ZoQFntSetColour(nullptr, 0x80ffffff);
    for (int i = 0; i < out.n; i++)
        ZoQFntPrintf(nullptr, x, y0 + i * fh, 0, "%s", out.text[i]);
    ZoQFntPopMode();
    ZoQFntPopCoordMode();
}

void FogDraw() {
    for (int i = 0; i < RTL_FOG_ZONES; i++) {
        const RtlFogZone &z = Zones()[i];
        if (!z.type)
            continue;
        const uint32_t c = (z.colour & 0x00FFFFFFu) | ((z.colour >> 25) << 24);
        CircleN(z.centre, z.radius, c, 16);
        if (i == E.fogSelected) {
            // Square in the camera's plane: along its right and up axes.
            const ZoCamera *cam = ZoCameraGetCurrent();
            const float *r = cam ? cam->mtx.m[0] : nullptr, *u = cam ? cam->mtx.m[1] : nullptr;
            const float x[3] = {r ? r[0] : 1, r ? r[1] : 0, r ? r[2] : 0};
            const float y[3] = {u ? u[0] : 0, u ? u[1] : 1, u ? u[2] : 0};
            const float h = 0.5f;
            float p[4][3];
            for (int k = 0; k < 4; k++) {
                const float sx = (k == 1 || k == 2) ? h : -h, sy = k >= 2 ? h : -h;
                for (int a = 0; a < 3; a++)
                    p[k][a] = z.centre[a] + sx * x[a] + sy * y[a];
            }
            for (int k = 0; k < 4; k++) {
                const float *a = p[k], *b = p[(k + 1) % 4];
                ZoRndrDebugLineAdd(0x80ffffff, a[0], a[1], a[2], b[0], b[1], b[2]);
            }
        }
    }
    Cursor();
    Lines out;
    out.Add("Fog Editor");
    out.Add("%s", E.fogCameraMode ? "FOGMODE: CAMERA POS" : "FOGMODE: SELECTION");
    if (const RtlFogZone *z = SelectedZone()) {
        out.Add("POS: %.03f %.03f %.03f", double(z->centre[0]), double(z->centre[1]),
                double(z->centre[2]));
        out.Add("TYPE: %s", kFogTypeNames[z->type < 2 ? z->type : 2]);
        out.Add("RADIUS: %.03f", double(z->radius));
    }
    Panel(out);
}

void BurnDraw() {
    const Burnset *b = E.burnset;
    if (!b)
        return;
    for (int i = 0; i < RTL_BURN_ZONES; i++) {
        const BurnZone &z = b->zones[i];
        if (!z.used)
            continue;
        const bool sel = i == b->selected;
        const uint32_t c = sel ? 0x80C0C0C0 : 0x80404040;
        CircleN(z.position, z.radius, c, sel ? 48 : 16);
        if (z.falloff > 0)
            CircleN(z.position, z.radius + z.falloff, c, sel ? 48 : 16);
    }
    Cursor();
    Lines out;
    out.Add("Burnout Editor");
    out.Add("Used: %d / %d", b->zonesUsed, RTL_BURN_ZONES);
    out.Add("Default Radius: %0.2f", double(b->defaultRadius));
    out.Add("Default Falloff: %0.2f", double(b->defaultFalloff));
    out.Add("Current Intensity: %0.2f", double(b->current[1]));
    Panel(out);
}

// ---- Descriptor ----

void Init() {
    if (E.created)
        return;
    E.created = 1;
    E.camera = ZoCameraCreate();
    for (ZoMtl *&m : E.materials)
        m = ZoMtlCreate(1);
    BuildMenus();
}

void Enter() {
    E.active = 1;
    E.waitRelease = 1;
    edmanSetViewMatrixPtr(E.camera);
    E.set = LevelLightSet ? LevelLightSet() : nullptr;
    E.selected = E.locked = E.alternate = E.adjusted = -1;
    E.adjusting = E.optionsOpen = E.messageOpen = 0;
    E.fogSelected = E.fogLast = E.fogAdjusted = -1;
    E.fogAdjusting = E.burnOpen = 0;
    E.burnset = nullptr;
    OpenBox = nullptr;
    ClearUndo();
    if (ZoCamera *cam = ZoCameraGetCurrent()) {
        E.nearClip = cam->nearclip;
        E.farClip = cam->farclip;
    }
    if (E.nearItem)
        eduiItemSetFloatEx(E.nearItem, E.nearClip, 0, 0);
    if (E.farItem)
        eduiItemSetFloatEx(E.farItem, E.farClip, 0, 0);
}

void Leave() {
    edmanSetViewMatrixPtr(nullptr);
    E.active = 0;
}

int Update(ZoPad *pad, float dt) {
    E.blink -= dt;
    if (E.blink <= 0)
        E.blink += kBlinkPeriod;
    if (!E.set)
        return (pad->pressed & ZOPAD_START) ? 1 : 0;
    if (E.mode == 1)
        return FogUpdate(pad, dt);
    if (E.mode == 2) {
        if (!E.burnset)
            EnterBurnouts();
        return BurnUpdate(pad, dt);
    }
    return LightUpdate(pad, dt);
}

void Draw(int, int) {
    if (!E.materialsCommitted) {
        E.materialsCommitted = 1;
        for (ZoMtl *m : E.materials)
            if (m)
                ZoMtlUpdate(m);
    }
    if (E.camera) {
        E.camera->nearclip = E.nearClip;
        E.camera->farclip = E.farClip;
    }
    edcamApply();
    if (!E.set)
        return;
    if (E.mode == 1) {
        FogDraw();
        if (E.optionsOpen && E.menus[M_FOG_OPTIONS])
            eduiMenuDraw(E.menus[M_FOG_OPTIONS]);
    } else if (E.mode == 2) {
        BurnDraw();
        if (E.burnOpen && E.menus[M_BURN])
            eduiMenuDraw(E.menus[M_BURN]);
    } else {
        Markers();
        Display();
        if (E.optionsOpen && E.menus[M_OPTIONS])
            eduiMenuDraw(E.menus[M_OPTIONS]);
    }
    if (OpenBox)
        eduiMenuDraw(OpenBox);
}

EditorDescriptor Descriptor =
    edpickRow("Realtime Light Editor", "rtl.", {Init, nullptr, Enter, Leave, Update, Draw});

EditState StartState() {
    EditState s{};
    s.selected = s.locked = s.adjusted = s.alternate = s.propertiesLight = -1;
    s.scheme = 1;
    s.scaleAmount = 2.0f;
    s.fogSelected = s.fogLast = s.fogAdjusted = -1;
    s.fogRange = 1000.0f;
    return s;
}

} // namespace

void RtlEditReset() {
    if (E.burnSub) {
        eduiMenuClose(E.burnSub);
        eduiMenuDestroy(E.burnSub);
    }
    for (EduiMenu *m : E.menus)
        if (m) {
            if (m->parent)
                eduiMenuClose(m);
            eduiMenuDestroy(m);
        }
    if (E.camera)
        ZoCameraDestroy(E.camera);
    E = StartState();
    OpenBox = nullptr;
    edpickUnlink(&Descriptor);
    RtlPickerReset();
}

EditorDescriptor *rtlEditorDescriptor() {
    return &Descriptor;
}

void rtlEditorSetLevel(RtlLightSet *(*lightSet)(), const char *(*fileName)()) {
    LevelLightSet = lightSet;
    LevelLightFile = fileName;
}

void rtlSetUndoBuffer(uint32_t *bufferTop, uint32_t bufferEnd, int steps) {
    int n = 2;
    while (n < steps)
        n *= 2;
    uint32_t top = (*bufferTop + 3) & ~3u;
    UndoRing r{};
    r.n = n;
    r.lights = reinterpret_cast<RtlLight *>(uintptr_t(top));
    top += uint32_t(n * RTL_LIGHTS * sizeof(RtlLight));
    r.selected = reinterpret_cast<int32_t *>(uintptr_t(top));
    top += uint32_t(n * 4);
    r.locked = reinterpret_cast<int32_t *>(uintptr_t(top));
    top += uint32_t(n * 4);
    r.alternate = reinterpret_cast<int32_t *>(uintptr_t(top));
    top += uint32_t(n * 4);
    r.camera = reinterpret_cast<float(*)[3]>(uintptr_t(top));
    top += uint32_t(n * 12);
    if (top > bufferEnd) {
        ZoErrorProlog("rtl", __LINE__)("rtlSetUndoBuffer - buffer has overflowed");
        return;
    }
    *bufferTop = top;
    E.undo = r;
}

// For the tests: the editor's selection, lock, alternate mode, help line
// and menus by title.
int rtlEditorSelected() {
    return E.selected;
}
int rtlEditorLocked() {
    return E.locked;
}
int rtlEditorAlternate() {
    return E.alternate;
}
int rtlEditorOptionsOpen() {
    return E.optionsOpen;
}
int rtlEditorMessageOpen() {
    return E.messageOpen;
}
const char *rtlEditorHelp() {
    return kHelp[E.scheme][E.help];
}
EduiMenu *rtlEditorMenu(const char *title) {
    for (EduiMenu *m : E.menus)
        if (m && m->title && !std::strcmp(m->title, title))
            return m;
    return nullptr;
}
EduiMenu *rtlEditorOpenBox() {
    return OpenBox;
}

const RtlFogZone *rtlEditorFogZone() {
    if (!E.active || !E.set)
        return nullptr;
    if (E.fogCameraMode) {
        const ZoCamera *cam = ZoCameraGetCurrent();
        const int i = FogPick(cam ? cam->mtx.m[3] : E.cursor);
        return i >= 0 ? &E.set->fog[i] : nullptr;
    }
    return SelectedZone();
}

int rtlEditorMode() {
    return E.mode;
}
int rtlEditorFogSelected() {
    return E.fogSelected;
}
int rtlEditorFogCameraMode() {
    return E.fogCameraMode;
}
