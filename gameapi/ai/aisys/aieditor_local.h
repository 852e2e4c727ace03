#pragma once
// Helpers shared by the AI editor's object modes (areas, locators,
// placements, antinodes): list walking, names, the colours of picked
// objects and the camera jump.
#include <cmath>
#include <cstring>

#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aiscript.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edpool.h"
#include "gameapi/edtools/edui.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zostring.h"
#include "zotrig.h"

namespace aiedobj {

constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr uint32_t kSelectedUnder = 0xff0000ffu, kSelected = 0x800000ffu, kUnder = 0xffffffffu;
constexpr int kTurnStep = 20, kTurnMax = 600;
constexpr float kBig = 3.402823466e+38f;

inline AIEditorRecord *R() {
    return aieditor_Record();
}

template <class T> T *First(const ZoList *list) {
    return static_cast<T *>(ZoListGetHead(list));
}
template <class T> T *Next(const ZoList *list, const T *node) {
    return static_cast<T *>(ZoListGetNext(list, node));
}

inline intptr_t IdOf(const EduiItem *item) {
    return reinterpret_cast<intptr_t>(item->id);
}

inline bool SameName(const char *a, const char *b) {
    return ZoStrICmp(a, b) == 0;
}

inline void CopyName(char (&dst)[AIED_NAME_SIZE], const char *src) {
    std::memset(dst, 0, sizeof dst);
    ZoStrNCpy(dst, src ? src : "", AIED_NAME_SIZE);
    dst[AIED_NAME_SIZE - 1] = 0;
}

// Some object on the record's used list has the name (letter case aside).
template <class E, class T>
bool NameTaken(ZoList AIEditorRecord::*used, T E::*object, const char *name) {
    const ZoList *list = &(R()->*used);
    for (E *e = First<E>(list); e; e = Next(list, e))
        if (SameName((e->*object).name, name))
            return true;
    return false;
}

// A rename's text becomes the object's name, unless it is empty or taken.
inline void AcceptName(char (&name)[AIED_NAME_SIZE], const EduiItem *item,
                       bool (*taken)(const char *)) {
    const char *text = static_cast<const EduiTextItem *>(item)->text;
    if (text[0] && !taken(text))
        CopyName(name, text);
}

inline float XZDistSq(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, z = a.z - b.z;
    return x * x + z * z;
}

// p inside the upright box of half sizes hx, hz about centre, turned by yaw,
// as seen from above.
inline bool InFootprint(const ZoVec &centre, int yaw, float hx, float hz, const ZoVec &p) {
    const ZoVec off = {p.x - centre.x, 0.0f, p.z - centre.z};
    ZoVec t;
    ZoVecRotateY(&t, &off, -yaw);
    return std::fabs(t.x) < hx && std::fabs(t.z) < hz;
}

inline float Sin(int a) {
    return ZoSinTable[(uint32_t(a) >> 1) & 0x7fff];
}
inline float Cos(int a) {
    return Sin(a + 16384);
}

inline void CameraAt(const ZoVec &p) {
    const float at[3] = {p.x, p.y, p.z};
    edcamSetPosition(at);
}

inline uint32_t PickColour(bool selected, bool under) {
    return selected ? (under ? kSelectedUnder : kSelected) : under ? kUnder : 0u;
}

// At least one AI script is known to the level.
inline bool ScriptsKnown() {
    AIEditorRecord *r = R();
    return r && AIScriptGetNameByIndex(r->level, 0) != nullptr;
}

inline const char *TypeName(int type) {
    return AISysHooks.AITypeNameHook ? AISysHooks.AITypeNameHook(type) : nullptr;
}

// The shell's four commands that open every mode's options.
inline void AddShellCommands(EduiMenu *m) {
    aieditor_AddCommand(m, "Select Editor Mode", aieditor_SelectModeMenu);
    aieditor_AddCommand(m, "Save AI Data", aieditor_SaveAIData);
    aieditor_AddCommand(m, "Go To Player", aieditor_GoToPlayer);
    aieditor_AddCommand(m, "Move Player", aieditor_MovePlayer);
}

// The two toggles every object mode's "Options" ends with.
inline void AddPlacementToggles(EduiMenu *m) {
    aieditor_AddToggle(m, "Stop Platforms", AIEDOPT_STOP_PLATFORMS);
    aieditor_AddToggle(m, "Snap Height", AIEDOPT_SNAP_HEIGHT);
}

// A named object mode's "Options": the shell's commands, the rename while an
// object is selected and a script is known, the placement toggles.
inline EduiMenu *NamedObjectOptions(bool selected, const char *renameLabel,
                                    void (*rename)(EduiMenu *, EduiItem *, uint32_t)) {
    EduiMenu *m = aieditor_OptionsMenu();
    if (!m || !R())
        return m;
    AddShellCommands(m);
    if (selected && ScriptsKnown())
        aieditor_AddCommand(m, renameLabel, rename);
    AddPlacementToggles(m);
    return m;
}

// Where a record the level placed on a path lies on its network, widening the
// search step by step; false when the network is unknown or no link is in
// reach (one without a link reachable from here would widen for ever).
inline bool PlaceOnPath(const AIPathPos &path, const ZoVec &pos, AIEdPathPos *at) {
    AIEdPathNet *net = aieditor_FindPathNet(path.path ? path.path->name : nullptr);
    for (int step = 0; net && !at->found && step < AIED_WIDENING_STEPS; step++)
        aieditor_LocateOnPath(&pos, at, net, float(step) * 0.01f);
    return at->found;
}

// An object mode's update: nothing without a record or a pad; Square opens
// the mode's options before anything else, and the mode's own pad handling
// gets the buttons held and pressed. The menu to open, or null.
inline void *ModeUpdate(void *padWord, EduiMenu *(*options)(),
                        void *(*update)(AIEditorRecord *r, uint32_t held, uint32_t pressed)) {
    AIEditorRecord *r = R();
    if (!r || !padWord)
        return nullptr;
    const uint32_t held = r->padHeld, pressed = r->padPressed;
    if (pressed & ZOPAD_SQUARE)
        return options();
    return update(r, held, pressed);
}

// Left and right turn the edited yaw, starting from the object's own when
// it is in reach; down snaps it to the path's angle. True when it changed.
inline bool TurnOnPath(uint32_t held, uint32_t pressed, bool inReach, int32_t yaw,
                       int32_t pathAngle) {
    if (held & (ZOPAD_RIGHT | ZOPAD_LEFT)) {
        if (inReach)
            AIEditor.yaw = int16_t(yaw);
        return aieditor_TurnEditedYaw(held, pressed);
    }
    if (held & ZOPAD_DOWN) {
        aieditor_SnapEditedYaw(pathAngle);
        return true;
    }
    return false;
}

// The place's relative yaw from a yaw.
inline int32_t Relative(int32_t yaw, int32_t angle) {
    return ZoAngleSub(yaw, angle);
}

// An object's place on a path link, and its yaw relative to the link.
inline void SetPlace(AIEdPlace *p, const AIEdPathPos &at, int32_t yaw) {
    p->net = at.net;
    p->a = at.a;
    p->b = at.b;
    p->along = at.t;
    p->side = at.side;
    p->yawOffset = Relative(yaw, at.angle);
}

// Each object of one of the record's used lists, with the record; none
// without a record.
template <class E, class F> void EachUsed(ZoList AIEditorRecord::*used, F f) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    for (E *e = First<E>(&(r->*used)); e; e = Next(&(r->*used), e))
        f(r, e);
}

// An object mode's drawing of its objects: each one, told whether its mode
// is the one open.
template <class E, class F> void DrawUsed(ZoList AIEditorRecord::*used, int mode, F draw) {
    if (!R())
        return;
    const bool open = AIEditorModules.current_module == AIEditor.modes[mode];
    EachUsed<E>(used, [&](AIEditorRecord *r, E *e) { draw(r, e, open); });
}

// A mode's pool filled afresh from the level's records of its kind (none
// without a level); load(record, slot, level record) copies one in.
template <class E, int N, class T, class Load>
void LoadFromLevel(ZoList AIEditorRecord::*freeList, ZoList AIEditorRecord::*used,
                   E (AIEditorRecord::*slots)[N], T *AILevelData::*records,
                   int32_t AILevelData::*count, Load load) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    const AILevelData *l = r->level;
    const T *in = l ? l->*records : nullptr;
    edpoolLoad(&(r->*freeList), &(r->*used), r->*slots, in ? l->*count : 0,
               [&](E &e, int i) { load(r, e, in[i]); });
}

// The locator and the placement under the cursor: the locator and placement
// modes show both.
inline void PickUnderCursor(AIEditorRecord *r) {
    r->underLocator = aieditor_PickLocator(1);
    r->underCreature = aieditor_PickCreature(1);
}

// The panel of a mode: its title, then the text colour; null without a record.
inline AIEditorRecord *PanelTitle(int x, int y, const char *title) {
    AIEditorRecord *r = R();
    if (!r)
        return nullptr;
    aieditor_Print(x, y - 5, "%s", title);
    if (ZoQFntDefault)
        ZoQFntSetColour(ZoQFntDefault, 0x80000000u);
    return r;
}

// Each object of a used list, which f may delete.
template <class E, class F> void EachUsedDeletable(ZoList *used, F f) {
    for (E *e = First<E>(used), *next; e; e = next) {
        next = Next(used, e);
        f(e);
    }
}

} // namespace aiedobj
