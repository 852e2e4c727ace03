// The prelight editor. The engine's prelighting calls it uses: locking a
// light is ZoPrelitSelectLight, relighting every light ZoPrelitRelight over
// the context's result and a store, the scene settings (gamma, brightness,
// ambient) are the prelighting's exponent, scale and brightness in that
// order, and the light file's "LIFE" block is ZoPrelitSave.
#include "gameapi/gamelib/edprelit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edmarker.h"
#include "gameapi/edtools/edmenus.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edprelit_local.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogscn.h"
#include "zomath.h"
#include "zomem.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoprelit.h"
#include "zoqfnt.h"
#include "zorndr2d.h"

// The editor's whole state. The context is usable only while begun is true, between edprelitEnter
// and edprelitLeave. The table holds one entry per light of the chosen set, and current indexes
// it, with -1 for none. A light can be edited only while locked. Menu callbacks and pad input both
// work on this state.
PrelitState Prelit;

namespace {

constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
// Indices into the pad's raw values: how hard each direction is pressed sets how fast the light
// turns.
constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;
// Indexed by the light's type, so a type must be checked to lie in 0 to 3 first.
constexpr const char *kTypeNames[4] = {"Type: Directional", "Type: Point", "Type: Spot",
                                       "Type: Ambient"};

// Rebuilds the lighting from every light of the set. The result is cleared, recomputed and only
// then stored to the scene. A set number out of range or a set without lights is relit with a
// count of 0, so the old lighting does not linger.
void RelightAll() {
    if (!Prelit.begun)
        return;
    ZoGScn *s = Prelit.ctx.scene;
    const int n = s->prelightVertexCount > 0 ? s->prelightVertexCount : 0;
    // Each vertex takes 12 bytes of the result. The count was raised to at least 0 above, as a
    // negative one would become a huge size here.
    std::memset(Prelit.ctx.result, 0, size_t(12 * n));
    const int set = Prelit.ctx.lightSet;
    ZoPrelitLight *lights = set >= 0 && set < ZOGSCN_LIGHT_SETS
                                ? static_cast<ZoPrelitLight *>(s->lights[set])
                                : nullptr;
    const int count = set >= 0 && set < ZOGSCN_LIGHT_SETS ? s->lightCounts[set] : 0;
    ZoPrelitRelight(s, lights ? count : 0, lights, n, Prelit.ctx.result, Prelit.ctx.stride, set);
    ZoPrelitStore(&Prelit.ctx, 0);
}

// The checked way to a light: null for an index out of range, for -1, and for an entry whose index
// was set to -1. Callers rely on this instead of testing current themselves.
ZoPrelitLight *Light(int i) {
    return i >= 0 && i < Prelit.count && Prelit.table[i].index >= 0 ? Prelit.table[i].light
                                                                    : nullptr;
}

ZoVec Pos(const ZoPrelitLight *l) {
    return {l->position[0], l->position[1], l->position[2]};
}

// (1, 0, 0) turned about Z by the pitch, then about Y by the yaw.
ZoVec Direction(int yaw, int pitch) {
    const ZoVec x = {1.0f, 0.0f, 0.0f};
    ZoVec t, d;
    // The order matters: pitch first tilts the X axis, then yaw swings the tilted vector round.
    // The other way round, the pitch would no longer be measured from the yawed heading.
    ZoVecRotateZ(&t, &x, ZoAngle(pitch));
    ZoVecRotateY(&d, &t, ZoAngle(yaw));
    return d;
}

// The direction comes from the editor's current angles, not from the light's old direction. It
// only writes the light; relighting is left to the caller.
void Place(ZoPrelitLight *l, const ZoVec &at) {
    const ZoVec d = Direction(Prelit.yaw, Prelit.pitch);
    l->position[0] = at.x, l->position[1] = at.y, l->position[2] = at.z;
    l->direction[0] = d.x, l->direction[1] = d.y, l->direction[2] = d.z;
}

float Dist2(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Selects the light nearest the cursor, or none when no light is close enough. The limit is a
// squared distance, so 4 would mean 2 units, and a negative limit means no limit. On a tie the
// lower index wins.
void Follow(float limit) {
    if (const ZoPrelitLight *l = Light(Prelit.current))
        if (Dist2(Pos(l), Prelit.cursor) == 0.0f)
            return;
    int best = -1;
    float bestD = 0.0f;
    for (int i = 0; i < Prelit.count; i++) {
        const ZoPrelitLight *l = Light(i);
        if (!l)
            continue;
        const float d = Dist2(Pos(l), Prelit.cursor);
        if ((limit < 0.0f || d < limit) && (best < 0 || d < bestD))
            best = i, bestD = d;
    }
    Prelit.current = best;
}

// Makes the current light editable. The editor takes over the angles stored for it, so turning
// starts from the light's own direction.
void Lock() {
    if (!Prelit.begun || !Light(Prelit.current))
        return;
    ZoPrelitSelectLight(&Prelit.ctx, Prelit.table[Prelit.current].index);
    Prelit.locked = 1;
    Prelit.yaw = int16_t(Prelit.table[Prelit.current].yaw);
    Prelit.pitch = int16_t(Prelit.table[Prelit.current].pitch);
}

void Unlock() {
    // Offsets are applied only if a light was locked, so a second call changes nothing. It has to
    // come before ZoPrelitEnd, since it works through the context.
    if (Prelit.locked && Prelit.begun)
        ZoPrelitApplyOffsets(&Prelit.ctx);
    Prelit.locked = 0;
}

// ---- Menus ----

void DestroyChain(EduiMenu *root) {
    while (root) {
        EduiMenu *deepest = eduiMenuDeepest(root);
        if (deepest == root)
            break;
        eduiMenuClose(deepest);
        eduiMenuDestroy(deepest);
    }
    eduiMenuDestroy(root);
}

void CloseMenus() {
    EduiMenu *m = Prelit.options;
    // Cleared before the teardown, so nothing that runs during it can reach a menu that is being
    // destroyed.
    Prelit.options = nullptr;
    DestroyChain(m);
}

void DestroyCb(EduiMenu *menu, EduiMenu *) {
    eduiMenuDestroy(menu);
}

void OptionsClosed(EduiMenu *menu, EduiMenu *) {
    // Draw and update use this pointer, so it must be dropped before the menu is destroyed. The
    // test leaves a newer options menu alone.
    if (Prelit.options == menu)
        Prelit.options = nullptr;
    eduiMenuDestroy(menu);
}

// Opens offset from its parent so that the parent's title stays visible. The result can be null,
// and each caller checks for that.
EduiMenu *Sub(EduiMenu *parent, const char *title, EduiCloseFn onClose = DestroyCb) {
    return eduiMenuCreate(parent->x + 10, parent->y + 40, 220, 300, nullptr, onClose, title);
}

constexpr auto Open = eduiMenuOpenOrFree;

constexpr auto Add = eduiMenuAddMade;

constexpr auto IdOf = eduiIdOf;

constexpr auto Id = eduiId;

// Gives the light that may be edited, or null. Menu callbacks ask again each time instead of
// keeping a pointer from when the menu opened.
ZoPrelitLight *LockedLight() {
    return Prelit.locked ? Light(Prelit.current) : nullptr;
}

void SetChosen(EduiMenu *, EduiItem *item, uint32_t) {
    const int set = IdOf(item);
    if (set != Prelit.set) {
        // The old set is finished completely before the new number is stored: offsets applied,
        // context ended, entries marked invalid. With begun false, edprelitEnter does not end the
        // context a second time.
        Unlock();
        if (Prelit.begun)
            ZoPrelitEnd(&Prelit.ctx);
        Prelit.begun = false;
        Prelit.set = set;
        for (int i = 0; i < Prelit.count; i++)
            Prelit.table[i].index = -1;
        edprelitEnter();
    }
    // Only a request: this callback still runs inside the menus, so they are closed later through
    // edmenusRunChain.
    Prelit.closeAll = true;
}

void TypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (ZoPrelitLight *l = LockedLight()) {
        // The item's id is the type itself, not its position in the list.
        l->type = IdOf(item);
        ZoPrelitRelightEntry(&Prelit.ctx);
    }
    Prelit.pendingClose = menu;
}

void DecayChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (ZoPrelitLight *l = LockedLight()) {
        l->falloff = uint8_t(IdOf(item));
        ZoPrelitRelightEntry(&Prelit.ctx);
    }
    Prelit.pendingClose = menu;
}

// Changes the light's value at each step but does not relight; IntensityClosed does that once.
void IntensityChanged(EduiMenu *, EduiItem *item, uint32_t) {
    Prelit.intensity = static_cast<EduiNumberItem *>(item)->value;
    if (ZoPrelitLight *l = LockedLight())
        l->intensity = Prelit.intensity;
}

void IntensityClosed(EduiMenu *menu, EduiMenu *) {
    if (ZoPrelitLight *l = LockedLight()) {
        // Prelit.intensity was filled when the menu opened, so closing without a change writes the
        // same value back.
        l->intensity = Prelit.intensity;
        ZoPrelitRelightEntry(&Prelit.ctx);
    }
    eduiMenuDestroy(menu);
}

void ColourChanged(EduiMenu *menu, EduiItem *item, uint32_t) {
    ZoPrelitLight *l = LockedLight();
    if (!l)
        return;
    const EduiColourItem *c = static_cast<const EduiColourItem *>(item);
    l->colour[0] = c->red, l->colour[1] = c->green, l->colour[2] = c->blue;
    // Unlike intensity, a colour is relit at once, and the menu is then asked to close.
    ZoPrelitRelightEntry(&Prelit.ctx);
    if (menu)
        Prelit.pendingClose = menu;
}

// The ids 0, 1 and 2 follow the order of the labels in OpenSettings, so the two must change
// together. The values stay in the editor until the menu closes.
void SettingChanged(EduiMenu *, EduiItem *item, uint32_t) {
    const float v = static_cast<EduiNumberItem *>(item)->value;
    (IdOf(item) == 0 ? Prelit.gamma : IdOf(item) == 1 ? Prelit.brightness : Prelit.ambient) = v;
}

void SettingsClosed(EduiMenu *menu, EduiMenu *) {
    if (Prelit.begun) {
        // These settings affect the whole scene, so all lights are relit, not just one entry, and
        // only after the context has the new values.
        ZoPrelitSetGamma(&Prelit.ctx, Prelit.gamma, Prelit.brightness, Prelit.ambient);
        RelightAll();
    }
    eduiMenuDestroy(menu);
}

// A sub-menu of radio choices opened on menu, on the current value's item.
void OpenChoices(EduiMenu *menu, const char *title, const char *const *labels, const int *values,
                 int n, int current, EduiCallback chosen) {
    EduiMenu *m = Sub(menu, title);
    if (!m)
        return;
    // Puts the selection on the item for the present value, so confirming at once changes nothing.
    if (EduiItem *item = edmenusAddChoices(m, &kColours, labels, n, values, 0, current, chosen))
        m->current = item;
    Open(menu, m);
}

void OpenSet(EduiMenu *menu, EduiItem *, uint32_t) {
    static const char *const kLabels[] = {"Light Set 0", "Light Set 1"};
    static const int kValues[] = {0, 1};
    OpenChoices(menu, "Light Set", kLabels, kValues, 2, Prelit.set, SetChosen);
}

void OpenType(EduiMenu *menu, EduiItem *, uint32_t) {
    static const char *const kLabels[] = {"Directional", "Point", "Ambient"};
    // Not consecutive: the third label stands for type 3, and type 2 is not offered.
    static const int kValues[] = {0, 1, 3};
    if (const ZoPrelitLight *l = LockedLight())
        OpenChoices(menu, "Light Type", kLabels, kValues, 3, l->type, TypeChosen);
}

// A directional light gets a range of 0 to 2 in steps of 0.01, the other types 0 to 2000 in steps
// of 0.1. The range is fixed when the menu opens.
void OpenIntensity(EduiMenu *menu, EduiItem *, uint32_t) {
    ZoPrelitLight *l = LockedLight();
    EduiMenu *m = l ? Sub(menu, "Light Intensity", IntensityClosed) : nullptr;
    if (!m)
        return;
    Prelit.intensity = l->intensity;
    const bool directional = l->type == ZOPRELIT_DIRECTIONAL;
    EduiItem *item =
        Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, IntensityChanged, "Intensity", 0.0f,
                                   directional ? 2.0f : 2000.0f, l->intensity));
    if (item) {
        eduiItemSetFormat(item, directional ? "(%1.02f)" : "(%1.01f)");
        eduiItemSetStep(item, directional ? 0.01f : 0.1f);
    }
    Open(menu, m);
}

void OpenDecay(EduiMenu *menu, EduiItem *, uint32_t) {
    static const char *const kLabels[] = {"None", "Linear", "Quadratic", "Cubic"};
    // These values go straight into the light's falloff.
    static const int kValues[] = {0, 1, 2, 3};
    if (const ZoPrelitLight *l = LockedLight())
        OpenChoices(menu, "Light Decay Rate", kLabels, kValues, 4, l->falloff, DecayChosen);
}

void OpenColour(EduiMenu *menu, EduiItem *, uint32_t) {
    ZoPrelitLight *l = LockedLight();
    EduiMenu *m = l ? Sub(menu, "Light Colour") : nullptr;
    if (!m)
        return;
    EduiItem *item = Add(m, eduiItemCreateColour(nullptr, &kColours, ColourChanged, "Colour..."));
    if (item)
        eduiColourSetRGB(item, l->colour[0], l->colour[1], l->colour[2]);
    Open(menu, m);
}

// Starts from the editor's copies, which edprelitEnter read from the scene. Each item is tested
// before it is formatted because making one can fail.
void OpenSettings(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Scene Settings", SettingsClosed);
    if (!m)
        return;
    const char *labels[3] = {"Gamma", "Brightness", "Ambient"};
    const float values[3] = {Prelit.gamma, Prelit.brightness, Prelit.ambient};
    for (int i = 0; i < 3; i++) {
        EduiItem *item = Add(m, eduiItemCreateFloat(Id(i), &kColours, 0, SettingChanged, labels[i],
                                                    0.0f, 10.0f, values[i]));
        if (item) {
            eduiItemSetFormat(item, "(%1.02f)");
            eduiItemSetStep(item, 0.01f);
        }
    }
    Open(menu, m);
}

void SaveData(EduiMenu *menu, EduiItem *, uint32_t) {
    // Room for a directory, a name and the extension; the size is passed on so that the name is
    // cut rather than overrun.
    char name[3 * ED_PATH_SIZE + 8];
    edprelitFileName(name, sizeof name);
    const int ok = edprelitSaveFile(name);
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok);
}

// The entries depend on whether a light is locked at this moment: light properties if so, scene
// settings if not. PadUpdate closes the old menu first, because the pointer to it is overwritten
// here.
void BuildOptions() {
    EduiMenu *m = eduiMenuCreate(70, 70, 220, 300, nullptr, OptionsClosed, "Options");
    Prelit.options = m;
    if (!m)
        return;
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSet, "Light Set..."));
    if (LockedLight()) {
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenType, "Type..."));
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenIntensity, "Intensity..."));
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenDecay, "Decay Rate..."));
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenColour, "Colour..."));
    } else {
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSettings, "Scene Settings..."));
    }
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, SaveData, "Save Data"));
}

// Without select the pad flies the camera and the cursor follows it; with select held it steps
// from light to light. Turning by pressure works in both modes. The values saved at the top show
// at the end whether anything moved.
void PadUpdate(ZoPad *pad) {
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    const ZoVec before = Prelit.cursor;
    const int16_t yaw = Prelit.yaw, pitch = Prelit.pitch;
    if (!(held & ZOPAD_SELECT)) {
        edcamUpdate(pad);
        float at[3];
        edcamGet(at, &Prelit.angleX, &Prelit.angleY);
        Prelit.cursor = {at[0], at[1], at[2]};
        if (pressed & ZOPAD_SQUARE) {
            // Pressing square always builds the menu afresh, so its entries match the present lock
            // state.
            CloseMenus();
            BuildOptions();
        }
        if (pressed & ZOPAD_CROSS) {
            if (Prelit.locked)
                Unlock();
            else
                Lock();
        }
        // Holding circle brings the locked light to the cursor and relights it at each update.
        if ((held & ZOPAD_CIRCLE) && LockedLight()) {
            Place(LockedLight(), Prelit.cursor);
            ZoPrelitRelightEntry(&Prelit.ctx);
        }
    } else {
        // Stepping needs a starting point, so with none selected the nearest light at any distance
        // is taken.
        if (Prelit.current < 0 && !Prelit.locked)
            Follow(-1.0f);
        if (Prelit.current >= 0 && !Prelit.locked && Prelit.count > 0 &&
            (pressed & (ZOPAD_R1 | ZOPAD_R2))) {
            // R2 steps back by adding count - 1 modulo count, which avoids a negative remainder:
            // with 5 lights, 0 goes to (0 + 4) % 5 = 4. The loop passes over invalid entries and
            // stops after one full round.
            const int step = (pressed & ZOPAD_R1) ? 1 : Prelit.count - 1;
            for (int k = 0, i = Prelit.current; k < Prelit.count; k++) {
                i = (i + step) % Prelit.count;
                if (Light(i)) {
                    Prelit.current = i;
                    break;
                }
            }
        }
        if (const ZoPrelitLight *l = Light(Prelit.current)) {
            // The camera jumps to the light and the cursor is read back from it, so the selection
            // made here stays the nearest one when Follow runs.
            edcamSetPosition(l->position);
            float at[3];
            edcamGet(at, &Prelit.angleX, &Prelit.angleY);
            Prelit.cursor = {at[0], at[1], at[2]};
        }
    }
    int y = int(Prelit.yaw) + pad->raw[kPressRight] - pad->raw[kPressLeft];
    // Yaw wraps through the 16-bit cast: 32767 + 10 becomes -32759, so a light can turn without
    // end.
    Prelit.yaw = int16_t(y);
    int p = int(Prelit.pitch) - pad->raw[kPressUp] + pad->raw[kPressDown];
    // Pitch is clamped before it is narrowed, so it stops at its limits instead of wrapping.
    p = p < -16384 ? -16384 : p > 16384 ? 16384 : p;
    Prelit.pitch = int16_t(p);
    if (ZoPrelitLight *l = LockedLight())
        if (Prelit.yaw != yaw || Prelit.pitch != pitch || Dist2(before, Prelit.cursor) != 0.0f)
            Place(l, Prelit.cursor);
}

} // namespace

void edprelitReset() {
    Prelit = PrelitState{}; // the heap the table and menus came from is reset with the engine
    // 0 would name the first light, so "none" has to be set explicitly.
    Prelit.current = -1;
}

void edprelitInit() {
    Prelit.ctx.scene = nullptr;
    // Draw uses the first material for lines and the second for the info box and the current
    // light.
    edmarkerMaterials(Prelit.materials, 2, false);
}

// Starts a session on the level's scene, and also runs when another light set is chosen. Selection
// and table are reset before the scene is checked, so without a scene the editor is left empty
// instead of holding old lights.
void edprelitEnter() {
    ZoGScn *scene = edGetLevelScene();
    Prelit.current = -1;
    Prelit.locked = 0;
    if (Prelit.table)
        ZO_FREE(Prelit.table);
    Prelit.table = nullptr;
    Prelit.count = 0;
    if (!scene)
        return;
    if (Prelit.begun)
        ZoPrelitEnd(&Prelit.ctx);
    ZoPrelitBegin(&Prelit.ctx, scene, 2, Prelit.set);
    Prelit.begun = true;
    // Read before anything is edited, so the settings menu starts from the scene's own values.
    ZoPrelitGetGamma(&Prelit.ctx, &Prelit.gamma, &Prelit.brightness, &Prelit.ambient);
    RelightAll();
    const int n = ZoPrelitLightCount(&Prelit.ctx, Prelit.set);
    if (n <= 0)
        return;
    Prelit.table = static_cast<PrelitEntry *>(ZO_MALLOC(int(sizeof(PrelitEntry)) * n));
    // The count is still 0 here, so after a failure the session goes on with no lights to select,
    // and loops over the table do nothing.
    if (!Prelit.table) {
        ZoErrorProlog(__FILE__, __LINE__)("Prelight editor allocation failed.");
        return;
    }
    Prelit.count = n;
    for (int i = 0; i < n; i++) {
        PrelitEntry &e = Prelit.table[i];
        e.index = i;
        e.light = ZoPrelitGetLight(&Prelit.ctx, i, Prelit.set);
        const ZoVec d = {e.light->direction[0], e.light->direction[1], e.light->direction[2]};
        int16_t yaw, pitch;
        edVectorToAngles(&yaw, &pitch, &d);
        // Kept as unsigned 16 bits; Lock casts back, so -1 is stored as 65535 and returns as -1.
        e.yaw = uint16_t(yaw);
        e.pitch = uint16_t(pitch);
    }
}

// Unlock must run before the context ends. The table stays allocated until the next edprelitEnter
// frees it.
void edprelitLeave() {
    CloseMenus();
    Unlock();
    if (Prelit.begun)
        ZoPrelitEnd(&Prelit.ctx);
    Prelit.begun = false;
}

int edprelitUpdate(ZoPad *pad, float seconds) {
    if (!pad)
        return 0;
    // While the menus take the input, the pad neither moves the camera nor changes a light.
    if (edmenusRunChain(Prelit.options, pad, seconds, &Prelit.pendingClose, &Prelit.closeAll,
                        CloseMenus))
        return 0;
    PadUpdate(pad);
    // Runs after the cursor has moved. A locked light stays selected however far the cursor goes;
    // otherwise only lights within 1 unit are picked up, or the nearest at any distance while
    // select is held.
    if (!Prelit.locked)
        Follow((pad->buttons & ZOPAD_SELECT) ? -1.0f : 1.0f);
    // Returns 1 when start is pressed and no menu took the input, otherwise 0.
    return (pad->pressed & ZOPAD_START) ? 1 : 0;
}

void edprelitDraw(int, int) {
    edcamApply();
    ZoMtl *lines = Prelit.materials[0], *box = Prelit.materials[1];
    const ZoVec &c = Prelit.cursor;
    edDrawCross(0xFFFFFFFFu, lines, c.x, c.y, c.z, 0.5f);
    const ZoPrelitLight *locked = LockedLight();
    // Only these types have a meaningful direction. Type 2 is the one kTypeNames calls spot.
    if (locked && (locked->type == ZOPRELIT_DIRECTIONAL || locked->type == 2)) {
        const ZoVec d = Direction(Prelit.yaw, Prelit.pitch);
        ZoPrimVtx v[2] = {};
        v[0].x = c.x, v[0].y = c.y, v[0].z = c.z, v[0].colour = 0xFFFF0000u;
        // The line runs against the direction, from the cursor back towards where the light comes
        // from.
        v[1].x = c.x - d.x, v[1].y = c.y - d.y, v[1].z = c.z - d.z, v[1].colour = 0xFFFF0000u;
        ZoRndrLine3D(v, lines, nullptr);
    }
    edmarkerInfoBox(5920, 2480, 3520, 1040, box);
    if (ZoQFnt *font = ZoQFntDefault) {
        // The coordinate mode is pushed for the text below and must be popped before leaving this
        // block.
        ZoQFntPushCoordMode(1);
        edmarkerInfoTitle(font, 5920, 2480);
        const ZoPrelitLight *l = Light(Prelit.current);
        if (l) {
            ZoQFntPrintf(font, 6080, 2640, 0, "PreLight ID %d (0-%d)", Prelit.current,
                         Prelit.count);
            // Guards the lookup in the four type names; another type prints nothing.
            if (l->type >= 0 && l->type < 4)
                ZoQFntPrintf(font, 6080, 2800, 0, "%s", kTypeNames[l->type]);
        } else {
            ZoQFntPrintf(font, 6080, 2640, 0, "No PreLight");
        }
        if (Prelit.locked)
            ZoQFntPrintf(font, 6080, 2960, 0, "LOCKED");
        ZoQFntPrintf(font, 6080, 3440, 0, "%5.2f", double(c.x));
        ZoQFntPrintf(font, 7200, 3440, 0, "%5.2f", double(c.y));
        ZoQFntPrintf(font, 8320, 3440, 0, "%5.2f", double(c.z));
        ZoQFntPopCoordMode();
    }
    for (int i = 0; i < Prelit.count; i++) {
        const ZoPrelitLight *l = Light(i);
        if (!l)
            continue;
        const bool cur = i == Prelit.current;
        // One colour for the current light when locked, another when only selected, and a third
        // for the rest.
        const uint32_t colour = cur ? (Prelit.locked ? 0xFF0000FFu : 0xFF80FFFFu) : 0xFF408080u;
        ZoMtl *m = cur ? box : lines;
        edDrawStar(colour, m, l->position[0], l->position[1], l->position[2], 0.125f);
        if (l->type == ZOPRELIT_DIRECTIONAL || l->type == 2) {
            ZoPrimVtx v[2] = {};
            v[0].x = l->position[0], v[0].y = l->position[1], v[0].z = l->position[2];
            v[1].x = l->position[0] - l->direction[0], v[1].y = l->position[1] - l->direction[1];
            v[1].z = l->position[2] - l->direction[2];
            v[0].colour = v[1].colour = colour;
            ZoRndrLine3D(v, m, nullptr);
        }
    }
    if (Prelit.options)
        eduiMenuDraw(Prelit.options);
}

// Returns 0 without a session, without a name or when the file cannot be opened; otherwise the
// result of closing the file decides.
int edprelitSaveFile(const char *name) {
    if (!Prelit.begun || !name)
        return 0;
    const ZoFileHandle f = ZoFileSaveOpen(name);
    if (f <= 0)
        return 0;
    ZoPrelitSave(&Prelit.ctx, f);
    return ZoFileSaveClose(f);
}

// Also turns the light to the editor's current angles, and does not relight. An index without a
// light is ignored, but the position is not checked for null.
void edprelitSetLight(int index, const ZoVec *position) {
    if (ZoPrelitLight *l = Light(index))
        Place(l, *position);
}

// A missing directory becomes "." and a missing name "prelight", so with neither set the result is
// ".\prelight.lit". A result that does not fit is cut short but still terminated.
void edprelitFileName(char *out, int size) {
    const char *dir = edGetDataPath(3), *name = edGetDataPath(4);
    std::snprintf(out, size_t(size), "%s\\%s.%s", dir && dir[0] ? dir : ".",
                  name && name[0] ? name : "prelight", "lit");
}

// The set number outlasts edprelitLeave, so the next edprelitEnter opens the same set.
int edprelitLightSet() {
    return Prelit.set;
}
int edprelitLightCount() {
    return Prelit.count;
}
// The pointer goes stale at the next edprelitEnter, which frees the table.
const PrelitEntry *edprelitEntry(int i) {
    return i >= 0 && i < Prelit.count ? &Prelit.table[i] : nullptr;
}
int edprelitCurrent() {
    return Prelit.current;
}
int edprelitLocked() {
    return Prelit.locked;
}
int edprelitYaw() {
    return Prelit.yaw;
}
int edprelitPitch() {
    return Prelit.pitch;
}
// Gives the editor's copies, which may hold changes not applied until the settings menu closes.
// All three pointers must be valid.
void edprelitSceneSettings(float *gamma, float *brightness, float *ambient) {
    *gamma = Prelit.gamma, *brightness = Prelit.brightness, *ambient = Prelit.ambient;
}
void *edprelitOpenMenu() {
    return Prelit.options;
}

EditorDescriptor *edprelitDescriptor() {
    return &Prelit.descriptor;
}
