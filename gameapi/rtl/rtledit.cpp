// The realtime light editor's light mode: it edits the level's light set in
// place while the level is lit by it. The editor camera's point of interest
// is the cursor; eight roles map to buttons through one of two control
// schemes. Every change first pushes the whole record table onto an undo
// ring carved from the caller's buffer, so undo and redo are copies.
// Alternate settings live in the same table as a doubly linked chain behind
// their light; deleting a record renumbers every link that points past it.
// Its registration and records are here; the menus, the pad and drawing,
// fog mode and burnout mode each have a file of their own.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "rtl.h"
#include "rtl_local.h"
#include "rtledit_local.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace rtled {

// Runs the light editor through the callbacks that PickerRow bundles: Enter fetches the level's
// set with the function given to rtlEditorSetLevel, then Update and Draw hand each frame to the
// mode in RtlEd.mode. They share RtlEd and change the set's records directly, so an edit calls
// PushUndo before it touches a light. Links, selection and lock are plain indices into the light
// table with -1 for none, which is why DeleteRecord has to renumber them. The undo ring has no
// memory until rtlSetUndoBuffer supplies it; until then PushUndo does nothing.
EditState RtlEd;

RtlLight *Lights() {
    return RtlEd.set ? RtlEd.set->lights : nullptr;
}

// Accepts any index, -1 included, and is false when there is no set, so callers can pass a
// selection unchecked.
bool Used(int i) {
    return RtlEd.set && i >= 0 && i < RTL_LIGHTS && RtlEd.set->lights[i].type != RTL_INVALID;
}

bool ValidLink(int i) {
    return i >= 0 && i < RTL_LIGHTS;
}

// A record that is a light, not one of another light's alternate settings.
bool IsLight(int i) {
    return Used(i) && RtlEd.set->lights[i].prev < 0;
}

// Reads the record without a check, so callers test Used or IsLight first. A type at or past
// kTypes has no hide flag and stays visible.
bool Hidden(int i) {
    const int t = RtlEd.set->lights[i].type;
    return t < kTypes && RtlEd.hidden[t];
}

float Dist2(const float *a, const float *b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// True only for a button in this frame's pressed mask; Held reads the buttons mask instead and so
// stays true while it is down.
bool Pressed(const ZoPad *pad, Role r) {
    return pad->pressed & kRoles[RtlEd.scheme][r];
}
bool Held(const ZoPad *pad, Role r) {
    return pad->buttons & kRoles[RtlEd.scheme][r];
}

// ---- Undo ring ----

void Store(int slot) {
    // A slot holds the whole light table and the editor's place in it. Fog zones are not part of
    // it, so undo leaves them alone.
    std::memcpy(&RtlEd.undo.lights[slot * RTL_LIGHTS], RtlEd.set->lights, sizeof RtlEd.set->lights);
    std::memcpy(RtlEd.undo.camera[slot], RtlEd.cursor, sizeof RtlEd.cursor);
    RtlEd.undo.selected[slot] = RtlEd.selected;
    RtlEd.undo.locked[slot] = RtlEd.locked;
    RtlEd.undo.alternate[slot] = RtlEd.alternate;
}

void Restore(int slot) {
    std::memcpy(RtlEd.set->lights, &RtlEd.undo.lights[slot * RTL_LIGHTS], sizeof RtlEd.set->lights);
    std::memcpy(RtlEd.cursor, RtlEd.undo.camera[slot], sizeof RtlEd.cursor);
    // The editor camera keeps its own position, so it has to be moved along with the restored
    // cursor.
    edcamSetPosition(RtlEd.cursor);
    RtlEd.selected = RtlEd.undo.selected[slot];
    RtlEd.locked = RtlEd.undo.locked[slot];
    RtlEd.alternate = RtlEd.undo.alternate[slot];
}

void Enable(EduiItem *item, bool on) {
    if (!item)
        return;
    if (on)
        item->flags &= ~EDUI_ITEM_DISABLED;
    else
        item->flags |= EDUI_ITEM_DISABLED;
}

// Must run before the change, since it saves the state as it stands. With n = 4, three pushes
// bring depth to 3; a fourth keeps it at 3 and the oldest slot is the next to be overwritten.
// Setting limit to depth drops whatever could have been redone.
void PushUndo() {
    if (!RtlEd.undo.n || !RtlEd.set)
        return;
    Store(RtlEd.undo.current);
    RtlEd.undo.current = (RtlEd.undo.current + 1) % RtlEd.undo.n;
    RtlEd.undo.depth = RtlEd.undo.limit = std::min(RtlEd.undo.depth + 1, RtlEd.undo.n - 1);
    Enable(RtlEd.undoItem, true);
    Enable(RtlEd.redoItem, false);
}

void Undo(EduiMenu *, EduiItem *, uint32_t) {
    if (RtlEd.undo.depth <= 0 || !RtlEd.set)
        return;
    // Saves the present state so that Redo can come back to it. After pushes into slots 0 and 1,
    // the present state goes into slot 2 and slot 1 is restored.
    Store(RtlEd.undo.current);
    // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative at slot 0.
    RtlEd.undo.current = (RtlEd.undo.current + RtlEd.undo.n - 1) % RtlEd.undo.n;
    RtlEd.undo.depth--;
    Restore(RtlEd.undo.current);
    Enable(RtlEd.redoItem, true);
    Enable(RtlEd.undoItem, RtlEd.undo.depth > 0);
    RefreshMenus();
}

void Redo(EduiMenu *, EduiItem *, uint32_t) {
    if (RtlEd.undo.depth >= RtlEd.undo.limit || !RtlEd.set)
        return;
    // Nothing is stored here: the next slot was filled by the Undo that stepped back from it.
    RtlEd.undo.current = (RtlEd.undo.current + 1) % RtlEd.undo.n;
    RtlEd.undo.depth++;
    Restore(RtlEd.undo.current);
    Enable(RtlEd.undoItem, true);
    Enable(RtlEd.redoItem, RtlEd.undo.depth < RtlEd.undo.limit);
    RefreshMenus();
}

void ClearUndo() {
    // Only the counters go back to zero; the ring keeps its memory and its size.
    RtlEd.undo.current = RtlEd.undo.depth = RtlEd.undo.limit = 0;
    Enable(RtlEd.undoItem, false);
    Enable(RtlEd.redoItem, false);
}

// ---- Records ----

int FirstEmpty() {
    // Needs a set; -1 means the table is full.
    for (int i = 0; i < RTL_LIGHTS; i++)
        if (RtlEd.set->lights[i].type == RTL_INVALID)
            return i;
    return -1;
}

void NewPointLight(RtlLight &l) {
    // The clear would wipe the array field, so it is carried across; the links need -1 because a
    // zero would point at record 0.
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
    // The old head is read before it is replaced. If light 2 leads to 5 and 7 is added, the chain
    // becomes 2, 7, 5. Links are stored as int8_t, so an index has to fit in one.
    const int old = ValidLink(L[p].next) ? L[p].next : -1;
    L[r].next = int8_t(old);
    if (old >= 0)
        L[old].prev = int8_t(r);
    L[r].prev = int8_t(p);
    L[p].next = int8_t(r);
}

void DeleteRecord(int d);

// A setting has a prev link, so DeleteRecord removes it directly and does not come back here. The
// guard ends the loop even if the links form a ring.
void DeleteChain(int light) {
    // The settings first, each time the chain's head, so indices never go stale.
    for (int guard = 0; guard < RTL_LIGHTS; guard++) {
        const int a = Lights()[light].next;
        if (!ValidLink(a) || !Used(a))
            break;
        DeleteRecord(a);
        // Removing a lower record moves the light down by one: with the light at 5 and a setting
        // at 3, the light is at 4 afterwards.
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
    // The neighbours are joined first, so no link names d by the time the renumbering starts.
    const int p = L[d].prev, n = L[d].next;
    if (ValidLink(p))
        L[p].next = int8_t(ValidLink(n) ? n : -1);
    if (ValidLink(n))
        L[n].prev = int8_t(ValidLink(p) ? p : -1);
    // Records above d are about to move down one place, so a link to 5 becomes 4 when 3 is
    // deleted. A link of -1 is below d and stays as it is.
    for (int i = 0; i < RTL_LIGHTS; i++) {
        if (L[i].next >= d)
            L[i].next--;
        if (L[i].prev >= d)
            L[i].prev--;
    }
    int last = d;
    // The shift stops at the first empty record, so it relies on used records standing in one
    // unbroken run after d.
    for (int i = d; i + 1 < RTL_LIGHTS && L[i + 1].type != RTL_INVALID; i++) {
        L[i] = L[i + 1];
        last = i + 1;
    }
    L[last].type = RTL_INVALID;
    L[last].next = L[last].prev = -1;
    // The editor's own indices follow the same rule, and one that named the deleted record becomes
    // -1.
    for (int *ref : {&RtlEd.selected, &RtlEd.locked, &RtlEd.alternate, &RtlEd.adjusted}) {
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
    std::memcpy(RtlEd.cursor, Lights()[i].position, sizeof RtlEd.cursor);
    edcamSetPosition(RtlEd.cursor);
}

int Step(int from, int dir) {
    RtlLight *L = Lights();
    if (RtlEd.alternate >= 0) {
        // Along the edited light's chain, wrapping to its first.
        const int first = L[RtlEd.alternate].next;
        if (!ValidLink(first))
            return from;
        if (dir > 0) {
            // The light itself has no prev link, so stepping forward from it starts at the first
            // setting.
            const int n = ValidLink(from) && L[from].prev >= 0 ? L[from].next : -1;
            return ValidLink(n) ? n : first;
        }
        // Stepping back from the first setting, or from outside the chain, lands on the last one;
        // the count g stops the walk if the links loop.
        int last = first;
        for (int g = 0; ValidLink(L[last].next) && g < RTL_LIGHTS; g++)
            last = L[last].next;
        return ValidLink(from) && L[from].prev >= 0 && L[from].prev != RtlEd.alternate
                   ? L[from].prev
                   : last;
    }
    for (int k = 1; k <= RTL_LIGHTS; k++) {
        // Two table lengths are added so the sum stays positive: from 0 with dir -1 the first try
        // is RTL_LIGHTS - 1. The last k comes back to the start, so a lone light finds itself.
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
        // Squared distances order the same way as real ones, so no root is needed.
        const float d = Dist2(RtlEd.cursor, Lights()[i].position);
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
        // In alternate mode only settings can be picked, otherwise only lights.
        const bool candidate = RtlEd.alternate >= 0 ? Used(i) && l.prev >= 0 : IsLight(i);
        if (!candidate || Hidden(i))
            continue;
        const float d = Dist2(RtlEd.cursor, l.position);
        // The distance is squared, so the reach is too: a falloff of 2 takes in records whose
        // squared distance is at most 4.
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
        RtlEd.selected = -1;
        return;
    }
    RtlLight &l = Lights()[r];
    if (RtlEd.alternate >= 0) {
        // The copy brings the light's own links with it; LinkAlternate then overwrites both, so it
        // has to come second.
        l = Lights()[RtlEd.alternate];
        LinkAlternate(RtlEd.alternate, r);
    } else {
        // Set before NewPointLight, which preserves this field while clearing the rest.
        l.array = uint32_t(uintptr_t(Lights()));
        NewPointLight(l);
        std::memcpy(l.position, RtlEd.cursor, sizeof l.position);
    }
    l.uniqueId = 0;
    RtlEd.selected = r;
    RtlEd.locked = -1;
}

// Angles count 65536 to a full turn. Pitch 0 and yaw 16384, a quarter turn, give direction (1, 0,
// 0); a pitch of 16384 points along negative y.
void DirectionFromAngles(RtlLight &l) {
    const float p = float(l.pitch) * (2.0f * kPi / 65536.0f);
    const float y = float(l.yaw) * (2.0f * kPi / 65536.0f);
    l.direction[0] = std::cos(p) * std::sin(y);
    l.direction[1] = -std::sin(p);
    l.direction[2] = std::cos(p) * std::cos(y);
}

// ---- Descriptor ----

void Init() {
    if (RtlEd.created)
        return;
    RtlEd.created = 1;
    RtlEd.camera = ZoCameraCreate();
    for (ZoMtl *&m : RtlEd.materials)
        m = ZoMtlCreate(1);
    BuildMenus();
}

void Enter() {
    RtlEd.active = 1;
    RtlEd.waitRelease = 1;
    edmanSetViewMatrixPtr(RtlEd.camera);
    // The set is fetched anew on each entry, and the indices and undo steps below are dropped
    // because they refer to the previous one. The mode is kept, so the editor reopens where it was
    // left.
    RtlEd.set = RtlEd.levelLightSet ? RtlEd.levelLightSet() : nullptr;
    RtlEd.selected = RtlEd.locked = RtlEd.alternate = RtlEd.adjusted = -1;
    RtlEd.adjusting = RtlEd.optionsOpen = RtlEd.messageOpen = 0;
    RtlEd.fogSelected = RtlEd.fogLast = RtlEd.fogAdjusted = -1;
    RtlEd.fogAdjusting = RtlEd.burnOpen = 0;
    RtlEd.burnset = nullptr;
    RtlEd.openBox = nullptr;
    ClearUndo();
    if (ZoCamera *cam = ZoCameraGetCurrent()) {
        RtlEd.nearClip = cam->nearclip;
        RtlEd.farClip = cam->farclip;
    }
    if (RtlEd.nearItem)
        eduiItemSetFloatEx(RtlEd.nearItem, RtlEd.nearClip, 0, 0);
    if (RtlEd.farItem)
        eduiItemSetFloatEx(RtlEd.farItem, RtlEd.farClip, 0, 0);
}

void Leave() {
    edmanSetViewMatrixPtr(nullptr);
    RtlEd.active = 0;
}

int Update(ZoPad *pad, float dt) {
    RtlEd.blink -= dt;
    if (RtlEd.blink <= 0)
        RtlEd.blink += kBlinkPeriod;
    // With no level set there is nothing to edit and only Start is answered.
    if (!RtlEd.set)
        return (pad->pressed & ZOPAD_START) ? 1 : 0;
    if (RtlEd.mode == 1)
        return FogUpdate(pad, dt);
    if (RtlEd.mode == 2) {
        if (!RtlEd.burnset)
            EnterBurnouts();
        return BurnUpdate(pad, dt);
    }
    return LightUpdate(pad, dt);
}

void Draw(int, int) {
    // The materials made in Init are committed once, on the first draw.
    if (!RtlEd.materialsCommitted) {
        RtlEd.materialsCommitted = 1;
        for (ZoMtl *m : RtlEd.materials)
            if (m)
                ZoMtlUpdate(m);
    }
    if (RtlEd.camera) {
        RtlEd.camera->nearclip = RtlEd.nearClip;
        RtlEd.camera->farclip = RtlEd.farClip;
    }
    edcamApply();
    if (!RtlEd.set)
        return;
    if (RtlEd.mode == 1) {
        FogDraw();
        if (RtlEd.optionsOpen && RtlEd.menus[M_FOG_OPTIONS])
            eduiMenuDraw(RtlEd.menus[M_FOG_OPTIONS]);
    } else if (RtlEd.mode == 2) {
        BurnDraw();
        if (RtlEd.burnOpen && RtlEd.menus[M_BURN])
            eduiMenuDraw(RtlEd.menus[M_BURN]);
    } else {
        Markers();
        Display();
        if (RtlEd.optionsOpen && RtlEd.menus[M_OPTIONS])
            eduiMenuDraw(RtlEd.menus[M_OPTIONS]);
    }
    // Drawn last, after the menu of whichever mode is active.
    if (RtlEd.openBox)
        eduiMenuDraw(RtlEd.openBox);
}

EditorDescriptor PickerRow() {
    return edpickRow("Realtime Light Editor", "rtl.", {Init, nullptr, Enter, Leave, Update, Draw});
}

EditState StartState() {
    EditState s{};
    s.selected = s.locked = s.adjusted = s.alternate = s.propertiesLight = -1;
    s.scheme = 1;
    s.scaleAmount = 2.0f;
    s.fogSelected = s.fogLast = s.fogAdjusted = -1;
    s.fogRange = 1000.0f;
    return s;
}

} // namespace rtled

using namespace rtled;

// Menus and camera are released before the state is replaced, as RtlEd holds the pointers to them.
// The new state also replaces the level callbacks and the undo ring.
void RtlEditReset() {
    if (RtlEd.burnSub) {
        eduiMenuClose(RtlEd.burnSub);
        eduiMenuDestroy(RtlEd.burnSub);
    }
    for (EduiMenu *m : RtlEd.menus)
        if (m) {
            if (m->parent)
                eduiMenuClose(m);
            eduiMenuDestroy(m);
        }
    if (RtlEd.camera)
        ZoCameraDestroy(RtlEd.camera);
    RtlEd = StartState();
    RtlEd.openBox = nullptr;
    RtlPickerReset();
}

EditorDescriptor *rtlEditorDescriptor() {
    return &RtlEd.descriptor;
}

void rtlEditorSetLevel(RtlLightSet *(*lightSet)(), const char *(*fileName)()) {
    RtlEd.levelLightSet = lightSet;
    RtlEd.levelLightFile = fileName;
}

void rtlSetUndoBuffer(uint32_t *bufferTop, uint32_t bufferEnd, int steps) {
    // The slot count is the next power of two, at least 2: 5 steps give 8 slots. PushUndo keeps
    // one slot for the present state, so 8 slots hold 7 steps.
    int n = 2;
    while (n < steps)
        n *= 2;
    // Rounded up to a multiple of 4 for the int and float arrays that follow: 1001 becomes 1004.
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
    // On overflow neither the caller's top nor the ring in use has been changed yet, so an earlier
    // ring goes on working.
    if (top > bufferEnd) {
        ZoErrorProlog("rtl", __LINE__)("rtlSetUndoBuffer - buffer has overflowed");
        return;
    }
    *bufferTop = top;
    RtlEd.undo = r;
}

// For the tests: the editor's selection, lock, alternate mode, help line
// and menus by title.
int rtlEditorSelected() {
    return RtlEd.selected;
}
int rtlEditorLocked() {
    return RtlEd.locked;
}
int rtlEditorAlternate() {
    return RtlEd.alternate;
}
int rtlEditorOptionsOpen() {
    return RtlEd.optionsOpen;
}
int rtlEditorMessageOpen() {
    return RtlEd.messageOpen;
}
const char *rtlEditorHelp() {
    return kHelp[RtlEd.scheme][RtlEd.help];
}
EduiMenu *rtlEditorMenu(const char *title) {
    for (EduiMenu *m : RtlEd.menus)
        if (m && m->title && !std::strcmp(m->title, title))
            return m;
    return nullptr;
}
EduiMenu *rtlEditorOpenBox() {
    return RtlEd.openBox;
}

const RtlFogZone *rtlEditorFogZone() {
    if (!RtlEd.active || !RtlEd.set)
        return nullptr;
    if (RtlEd.fogCameraMode) {
        const ZoCamera *cam = ZoCameraGetCurrent();
        // Camera mode picks by the current camera's position, or by the cursor when there is no
        // camera.
        const int i = FogPick(cam ? cam->mtx.m[3] : RtlEd.cursor);
        return i >= 0 ? &RtlEd.set->fog[i] : nullptr;
    }
    return SelectedZone();
}

int rtlEditorMode() {
    return RtlEd.mode;
}
int rtlEditorFogSelected() {
    return RtlEd.fogSelected;
}
int rtlEditorFogCameraMode() {
    return RtlEd.fogCameraMode;
}
