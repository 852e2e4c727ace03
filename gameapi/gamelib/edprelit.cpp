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
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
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

EditorDescriptor PrelitEditorDescriptor = {nullptr,
                                           nullptr,
                                           "Prelight Editor",
                                           edprelitInit,
                                           nullptr,
                                           edprelitEnter,
                                           edprelitLeave,
                                           {},
                                           nullptr,
                                           {'p', 'r', 'l', 'i'},
                                           edprelitUpdate,
                                           edprelitDraw,
                                           0};

namespace {

constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;
constexpr const char *kTypeNames[4] = {"Type: Directional", "Type: Point", "Type: Spot",
                                       "Type: Ambient"};

struct PrelitState {
    ZoPrelitContext ctx;
    bool begun;
    int set;
    PrelitEntry *table;
    int count;
    int current;
    int locked;
    int16_t yaw, pitch;
    float gamma, brightness, ambient;
    float intensity;
    ZoVec cursor;
    int angleX, angleY;
    EduiMenu *options; // the root of the open chain
    EduiMenu *pendingClose;
    bool closeAll; // every menu, once the menu update has returned
    ZoMtl *materials[2];
};
PrelitState P;

void RelightAll() {
    if (!P.begun)
        return;
    ZoGScn *s = P.ctx.scene;
    const int n = s->prelightVertexCount > 0 ? s->prelightVertexCount : 0;
    std::memset(P.ctx.result, 0, size_t(12 * n));
    const int set = P.ctx.lightSet;
    ZoPrelitLight *lights = set >= 0 && set < ZOGSCN_LIGHT_SETS
                                ? static_cast<ZoPrelitLight *>(s->lights[set])
                                : nullptr;
    const int count = set >= 0 && set < ZOGSCN_LIGHT_SETS ? s->lightCounts[set] : 0;
    ZoPrelitRelight(s, lights ? count : 0, lights, n, P.ctx.result, P.ctx.stride, set);
    ZoPrelitStore(&P.ctx, 0);
}

ZoPrelitLight *Light(int i) {
    return i >= 0 && i < P.count && P.table[i].index >= 0 ? P.table[i].light : nullptr;
}

ZoVec Pos(const ZoPrelitLight *l) {
    return {l->position[0], l->position[1], l->position[2]};
}

// (1, 0, 0) turned about Z by the pitch, then about Y by the yaw.
ZoVec Direction(int yaw, int pitch) {
    const ZoVec x = {1.0f, 0.0f, 0.0f};
    ZoVec t, d;
    ZoVecRotateZ(&t, &x, ZoAngle(pitch));
    ZoVecRotateY(&d, &t, ZoAngle(yaw));
    return d;
}

void Place(ZoPrelitLight *l, const ZoVec &at) {
    const ZoVec d = Direction(P.yaw, P.pitch);
    l->position[0] = at.x, l->position[1] = at.y, l->position[2] = at.z;
    l->direction[0] = d.x, l->direction[1] = d.y, l->direction[2] = d.z;
}

float Dist2(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

void Follow(float limit) {
    if (const ZoPrelitLight *l = Light(P.current))
        if (Dist2(Pos(l), P.cursor) == 0.0f)
            return;
    int best = -1;
    float bestD = 0.0f;
    for (int i = 0; i < P.count; i++) {
        const ZoPrelitLight *l = Light(i);
        if (!l)
            continue;
        const float d = Dist2(Pos(l), P.cursor);
        if ((limit < 0.0f || d < limit) && (best < 0 || d < bestD))
            best = i, bestD = d;
    }
    P.current = best;
}

void Lock() {
    if (!P.begun || !Light(P.current))
        return;
    ZoPrelitSelectLight(&P.ctx, P.table[P.current].index);
    P.locked = 1;
    P.yaw = int16_t(P.table[P.current].yaw);
    P.pitch = int16_t(P.table[P.current].pitch);
}

void Unlock() {
    if (P.locked && P.begun)
        ZoPrelitApplyOffsets(&P.ctx);
    P.locked = 0;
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
    EduiMenu *m = P.options;
    P.options = nullptr;
    DestroyChain(m);
}

void DestroyCb(EduiMenu *menu, EduiMenu *) {
    eduiMenuDestroy(menu);
}

void OptionsClosed(EduiMenu *menu, EduiMenu *) {
    if (P.options == menu)
        P.options = nullptr;
    eduiMenuDestroy(menu);
}

EduiMenu *Sub(EduiMenu *parent, const char *title, EduiCloseFn onClose = DestroyCb) {
    return eduiMenuCreate(parent->x + 10, parent->y + 40, 220, 300, nullptr, onClose, title);
}

constexpr auto Open = eduiMenuOpenOrFree;

constexpr auto Add = eduiMenuAddMade;

constexpr auto IdOf = eduiIdOf;

constexpr auto Id = eduiId;

ZoPrelitLight *LockedLight() {
    return P.locked ? Light(P.current) : nullptr;
}

void SetChosen(EduiMenu *, EduiItem *item, uint32_t) {
    const int set = IdOf(item);
    if (set != P.set) {
        Unlock();
        if (P.begun)
            ZoPrelitEnd(&P.ctx);
        P.begun = false;
        P.set = set;
        for (int i = 0; i < P.count; i++)
            P.table[i].index = -1;
        edprelitEnter();
    }
    P.closeAll = true;
}

void TypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (ZoPrelitLight *l = LockedLight()) {
        l->type = IdOf(item);
        ZoPrelitRelightEntry(&P.ctx);
    }
    P.pendingClose = menu;
}

void DecayChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (ZoPrelitLight *l = LockedLight()) {
        l->falloff = uint8_t(IdOf(item));
        ZoPrelitRelightEntry(&P.ctx);
    }
    P.pendingClose = menu;
}

void IntensityChanged(EduiMenu *, EduiItem *item, uint32_t) {
    P.intensity = static_cast<EduiNumberItem *>(item)->value;
    if (ZoPrelitLight *l = LockedLight())
        l->intensity = P.intensity;
}

void IntensityClosed(EduiMenu *menu, EduiMenu *) {
    if (ZoPrelitLight *l = LockedLight()) {
        l->intensity = P.intensity;
        ZoPrelitRelightEntry(&P.ctx);
    }
    eduiMenuDestroy(menu);
}

void ColourChanged(EduiMenu *menu, EduiItem *item, uint32_t) {
    ZoPrelitLight *l = LockedLight();
    if (!l)
        return;
    const EduiColourItem *c = static_cast<const EduiColourItem *>(item);
    l->colour[0] = c->red, l->colour[1] = c->green, l->colour[2] = c->blue;
    ZoPrelitRelightEntry(&P.ctx);
    if (menu)
        P.pendingClose = menu;
}

void SettingChanged(EduiMenu *, EduiItem *item, uint32_t) {
    const float v = static_cast<EduiNumberItem *>(item)->value;
    (IdOf(item) == 0 ? P.gamma : IdOf(item) == 1 ? P.brightness : P.ambient) = v;
}

void SettingsClosed(EduiMenu *menu, EduiMenu *) {
    if (P.begun) {
        ZoPrelitSetGamma(&P.ctx, P.gamma, P.brightness, P.ambient);
        RelightAll();
    }
    eduiMenuDestroy(menu);
}

void Choices(EduiMenu *m, const char *const *labels, const int *values, int n, int current,
             EduiCallback chosen) {
    for (int i = 0; i < n; i++) {
        EduiItem *item = Add(m, eduiItemCreateChoice(Id(values[i]), &kColours, values[i] == current,
                                                     1, chosen, labels[i]));
        if (item && values[i] == current)
            m->current = item;
    }
}

void OpenSet(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Light Set");
    if (!m)
        return;
    static const char *const kLabels[] = {"Light Set 0", "Light Set 1"};
    static const int kValues[] = {0, 1};
    Choices(m, kLabels, kValues, 2, P.set, SetChosen);
    Open(menu, m);
}

void OpenType(EduiMenu *menu, EduiItem *, uint32_t) {
    ZoPrelitLight *l = LockedLight();
    EduiMenu *m = l ? Sub(menu, "Light Type") : nullptr;
    if (!m)
        return;
    static const char *const kLabels[] = {"Directional", "Point", "Ambient"};
    static const int kValues[] = {0, 1, 3};
    Choices(m, kLabels, kValues, 3, l->type, TypeChosen);
    Open(menu, m);
}

void OpenIntensity(EduiMenu *menu, EduiItem *, uint32_t) {
    ZoPrelitLight *l = LockedLight();
    EduiMenu *m = l ? Sub(menu, "Light Intensity", IntensityClosed) : nullptr;
    if (!m)
        return;
    P.intensity = l->intensity;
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
    ZoPrelitLight *l = LockedLight();
    EduiMenu *m = l ? Sub(menu, "Light Decay Rate") : nullptr;
    if (!m)
        return;
    static const char *const kLabels[] = {"None", "Linear", "Quadratic", "Cubic"};
    static const int kValues[] = {0, 1, 2, 3};
    Choices(m, kLabels, kValues, 4, l->falloff, DecayChosen);
    Open(menu, m);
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

void OpenSettings(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Scene Settings", SettingsClosed);
    if (!m)
        return;
    const char *labels[3] = {"Gamma", "Brightness", "Ambient"};
    const float values[3] = {P.gamma, P.brightness, P.ambient};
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
    char name[3 * ED_PATH_SIZE + 8];
    edprelitFileName(name, sizeof name);
    const int ok = edprelitSaveFile(name);
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok);
}

void BuildOptions() {
    EduiMenu *m = eduiMenuCreate(70, 70, 220, 300, nullptr, OptionsClosed, "Options");
    P.options = m;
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

void PadUpdate(ZoPad *pad) {
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    const ZoVec before = P.cursor;
    const int16_t yaw = P.yaw, pitch = P.pitch;
    if (!(held & ZOPAD_SELECT)) {
        edcamUpdate(pad);
        float at[3];
        edcamGet(at, &P.angleX, &P.angleY);
        P.cursor = {at[0], at[1], at[2]};
        if (pressed & ZOPAD_SQUARE) {
            CloseMenus();
            BuildOptions();
        }
        if (pressed & ZOPAD_CROSS) {
            if (P.locked)
                Unlock();
            else
                Lock();
        }
        if ((held & ZOPAD_CIRCLE) && LockedLight()) {
            Place(LockedLight(), P.cursor);
            ZoPrelitRelightEntry(&P.ctx);
        }
    } else {
        if (P.current < 0 && !P.locked)
            Follow(-1.0f);
        if (P.current >= 0 && !P.locked && P.count > 0 && (pressed & (ZOPAD_R1 | ZOPAD_R2))) {
            const int step = (pressed & ZOPAD_R1) ? 1 : P.count - 1;
            for (int k = 0, i = P.current; k < P.count; k++) {
                i = (i + step) % P.count;
                if (Light(i)) {
                    P.current = i;
                    break;
                }
            }
        }
        if (const ZoPrelitLight *l = Light(P.current)) {
            edcamSetPosition(l->position);
            float at[3];
            edcamGet(at, &P.angleX, &P.angleY);
            P.cursor = {at[0], at[1], at[2]};
        }
    }
    int y = int(P.yaw) + pad->raw[kPressRight] - pad->raw[kPressLeft];
    P.yaw = int16_t(y);
    int p = int(P.pitch) - pad->raw[kPressUp] + pad->raw[kPressDown];
    p = p < -16384 ? -16384 : p > 16384 ? 16384 : p;
    P.pitch = int16_t(p);
    if (ZoPrelitLight *l = LockedLight())
        if (P.yaw != yaw || P.pitch != pitch || Dist2(before, P.cursor) != 0.0f)
            Place(l, P.cursor);
}

} // namespace

void edprelitReset() {
    P = PrelitState{}; // the heap the table and menus came from is reset with the engine
    P.current = -1;
}

void edprelitInit() {
    P.ctx.scene = nullptr;
    for (int i = 0; i < 2; i++) {
        ZoMtl *m = ZoMtlCreate(1);
        P.materials[i] = m;
        if (!m)
            continue;
        m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
        m->alpha = 1.0f;
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, i == 1 ? 3 : 0);
        ZoMtlUpdate(m);
    }
}

void edprelitEnter() {
    ZoGScn *scene = edGetLevelScene();
    P.current = -1;
    P.locked = 0;
    if (P.table)
        ZO_FREE(P.table);
    P.table = nullptr;
    P.count = 0;
    if (!scene)
        return;
    if (P.begun)
        ZoPrelitEnd(&P.ctx);
    ZoPrelitBegin(&P.ctx, scene, 2, P.set);
    P.begun = true;
    ZoPrelitGetGamma(&P.ctx, &P.gamma, &P.brightness, &P.ambient);
    RelightAll();
    const int n = ZoPrelitLightCount(&P.ctx, P.set);
    if (n <= 0)
        return;
    P.table = static_cast<PrelitEntry *>(ZO_MALLOC(int(sizeof(PrelitEntry)) * n));
    if (!P.table) {
        ZoErrorProlog(__FILE__, __LINE__)("Prelight editor allocation failed.");
        return;
    }
    P.count = n;
    for (int i = 0; i < n; i++) {
        PrelitEntry &e = P.table[i];
        e.index = i;
        e.light = ZoPrelitGetLight(&P.ctx, i, P.set);
        const ZoVec d = {e.light->direction[0], e.light->direction[1], e.light->direction[2]};
        int16_t yaw, pitch;
        edVectorToAngles(&yaw, &pitch, &d);
        e.yaw = uint16_t(yaw);
        e.pitch = uint16_t(pitch);
    }
}

void edprelitLeave() {
    CloseMenus();
    Unlock();
    if (P.begun)
        ZoPrelitEnd(&P.ctx);
    P.begun = false;
}

int edprelitUpdate(ZoPad *pad, float seconds) {
    if (!pad)
        return 0;
    if (P.options) {
        eduiMenuUpdate(P.options, pad, seconds);
        if (EduiMenu *m = P.pendingClose) {
            P.pendingClose = nullptr;
            eduiMenuClose(m);
            if (m->onClose)
                m->onClose(m, nullptr);
            else
                eduiMenuDestroy(m);
        }
        if (P.closeAll) {
            P.closeAll = false;
            CloseMenus();
        }
        return 0;
    }
    PadUpdate(pad);
    if (!P.locked)
        Follow((pad->buttons & ZOPAD_SELECT) ? -1.0f : 1.0f);
    return (pad->pressed & ZOPAD_START) ? 1 : 0;
}

void edprelitDraw(int, int) {
    edcamApply();
    ZoMtl *lines = P.materials[0], *box = P.materials[1];
    const ZoVec &c = P.cursor;
    edDrawCross(0xFFFFFFFFu, lines, c.x, c.y, c.z, 0.5f);
    const ZoPrelitLight *locked = LockedLight();
    if (locked && (locked->type == ZOPRELIT_DIRECTIONAL || locked->type == 2)) {
        const ZoVec d = Direction(P.yaw, P.pitch);
        ZoPrimVtx v[2] = {};
        v[0].x = c.x, v[0].y = c.y, v[0].z = c.z, v[0].colour = 0xFFFF0000u;
        v[1].x = c.x - d.x, v[1].y = c.y - d.y, v[1].z = c.z - d.z, v[1].colour = 0xFFFF0000u;
        ZoRndrLine3D(v, lines, nullptr);
    }
    ZoRndr2DRect(5920, 2480, 3520, 1040, 0x80808080u, box);
    ZoRndr2DRect(5904, 2288, 3552, 192, 0x80000000u, box);
    ZoRndr2DLine(5904, 2480, 5904, 3528, 0x80000000u, box);
    ZoRndr2DLine(9456, 2480, 9456, 3528, 0x80000000u, box);
    ZoRndr2DLine(5904, 3528, 9456, 3528, 0x80000000u, box);
    if (ZoQFnt *font = ZoQFntDefault) {
        ZoQFntPushCoordMode(1);
        ZoQFntSetColour(font, 0xE0E0E0E0u);
        ZoQFntPrintf(font, 6080, 2440, 0, "Info Box");
        ZoQFntSetColour(font, 0x80000000u);
        const ZoPrelitLight *l = Light(P.current);
        if (l) {
            ZoQFntPrintf(font, 6080, 2640, 0, "PreLight ID %d (0-%d)", P.current, P.count);
            if (l->type >= 0 && l->type < 4)
                ZoQFntPrintf(font, 6080, 2800, 0, "%s", kTypeNames[l->type]);
        } else {
            ZoQFntPrintf(font, 6080, 2640, 0, "No PreLight");
        }
        if (P.locked)
            ZoQFntPrintf(font, 6080, 2960, 0, "LOCKED");
        ZoQFntPrintf(font, 6080, 3440, 0, "%5.2f", double(c.x));
        ZoQFntPrintf(font, 7200, 3440, 0, "%5.2f", double(c.y));
        ZoQFntPrintf(font, 8320, 3440, 0, "%5.2f", double(c.z));
        ZoQFntPopCoordMode();
    }
    for (int i = 0; i < P.count; i++) {
        const ZoPrelitLight *l = Light(i);
        if (!l)
            continue;
        const bool cur = i == P.current;
        const uint32_t colour = cur ? (P.locked ? 0xFF0000FFu : 0xFF80FFFFu) : 0xFF408080u;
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
    if (P.options)
        eduiMenuDraw(P.options);
}

int edprelitSaveFile(const char *name) {
    if (!P.begun || !name)
        return 0;
    const ZoFileHandle f = ZoFileOpen(name, 1);
    if (f <= 0)
        return 0;
    ZoPrelitSave(&P.ctx, f);
    ZoFileClose(f);
    return 1;
}

void edprelitSetLight(int index, const ZoVec *position) {
    if (ZoPrelitLight *l = Light(index))
        Place(l, *position);
}

void edprelitFileName(char *out, int size) {
    const char *dir = edGetDataPath(3), *name = edGetDataPath(4);
    std::snprintf(out, size_t(size), "%s\\%s.%s", dir && dir[0] ? dir : ".",
                  name && name[0] ? name : "prelight", "lit");
}

int edprelitLightSet() {
    return P.set;
}
int edprelitLightCount() {
    return P.count;
}
const PrelitEntry *edprelitEntry(int i) {
    return i >= 0 && i < P.count ? &P.table[i] : nullptr;
}
int edprelitCurrent() {
    return P.current;
}
int edprelitLocked() {
    return P.locked;
}
int edprelitYaw() {
    return P.yaw;
}
int edprelitPitch() {
    return P.pitch;
}
void edprelitSceneSettings(float *gamma, float *brightness, float *ambient) {
    *gamma = P.gamma, *brightness = P.brightness, *ambient = P.ambient;
}
void *edprelitOpenMenu() {
    return P.options;
}
