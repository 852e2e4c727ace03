// The PART editor's type settings menus: the instances a type shows, its
// life, orientation, flags and tint, how its emitters emit, the debris and
// PART types its instances leave, and its four sounds. Every value item
// writes its field as it changes (and once when built, so opening a menu
// stores its fields back through the item's conversion).
#include <cstdio>
#include <cstring>

#include "gameapi/effects/objects/part_local.h"
#include "gameapi/effects/objects/parted_local.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "zospecial.h"
#include "zostring.h"

namespace {

// A full turn is 65536 angle units, so the two factors are inverses: 90 degrees is stored as 16384
// and 16384 is shown as 90.
constexpr float kToShown = 0.005493164f; // degrees per angle unit
constexpr float kToAngle = 182.04445f;   // angle units per degree

// ---- Value items over the type's fields ----

enum Conv { C_PLAIN, C_GRAVITY, C_WHOLE, C_ANGLE };
// One editable value of a type. C_ANGLE rows fill the integer accessor `a` and the other
// conversions fill the float accessor `f`. The unused accessor is null, so a row whose conv
// doesn't match its accessor would call a null pointer.
struct Field {
    const char *label;
    // With superScale 2, Gravity runs from -20 to 20 and On Time from 0.01 to 10.01, while the
    // tints have no S part and stay at 0 to 2.
    float loBase, loS, hiBase, hiS; // bounds: base + S x superScale
    Conv conv;
    float *(*f)(PartType &);
    int32_t *(*a)(PartType &);
};

// Each macro fills both accessor columns, the null one included, which is why rows end after a
// single PE_F or PE_A.
#define PE_F(expr) [](PartType &t) -> float * { return &(expr); }, nullptr
#define PE_A(expr) nullptr, [](PartType &t) -> int32_t * { return &(expr); }
// A row's position is its FieldId and also the id its menu item carries, so rows and enum must be
// reordered together.
const Field kFields[] = {
    {"Base Max Life", 0, 0, 0, 10, C_PLAIN, PE_F(t.baseMaxLife)},
    {"Random Max Life", 0, 0, 0, 10, C_PLAIN, PE_F(t.randomMaxLife)},
    {"Base Rotation X", 0, -180, 0, 180, C_ANGLE, PE_A(t.baseRotation[0])},
    {"Base Rotation Y", 0, -180, 0, 180, C_ANGLE, PE_A(t.baseRotation[1])},
    {"Base Rotation Z", 0, -180, 0, 180, C_ANGLE, PE_A(t.baseRotation[2])},
    {"Rotation Variation X", 0, 0, 0, 180, C_ANGLE, PE_A(t.rotationVariation[0])},
    {"Rotation Variation Y", 0, 0, 0, 180, C_ANGLE, PE_A(t.rotationVariation[1])},
    {"Rotation Variation Z", 0, 0, 0, 180, C_ANGLE, PE_A(t.rotationVariation[2])},
    {"Red Tint", 0, 0, 2, 0, C_PLAIN, PE_F(t.tint[0])},
    {"Green Tint", 0, 0, 2, 0, C_PLAIN, PE_F(t.tint[1])},
    {"Blue Tint", 0, 0, 2, 0, C_PLAIN, PE_F(t.tint[2])},
    {"Emitter Vel", 0, -10, 0, 10, C_PLAIN, PE_F(t.emitterVel)},
    {"Gravity", 0, -10, 0, 10, C_GRAVITY, PE_F(t.gravity)},
    {"Bounce", 0, 0, 0, 1, C_PLAIN, PE_F(t.bounce)},
    {"Rand Start X", 0, 0, 0, 5, C_PLAIN, PE_F(t.randStart.x)},
    {"Rand Start Y", 0, 0, 0, 5, C_PLAIN, PE_F(t.randStart.y)},
    {"Rand Start Z", 0, 0, 0, 5, C_PLAIN, PE_F(t.randStart.z)},
    {"Rand Emit X", 0, 0, 0, 5, C_PLAIN, PE_F(t.randEmit.x)},
    {"Rand Emit Y", 0, 0, 0, 5, C_PLAIN, PE_F(t.randEmit.y)},
    {"Rand Emit Z", 0, 0, 0, 5, C_PLAIN, PE_F(t.randEmit.z)},
    {"Emits per Second", 0, 0, 0, 1200, C_WHOLE, PE_F(t.emitsPerSecond)},
    {"On Time", 0.01f, 0, 0.01f, 5, C_PLAIN, PE_F(t.onTime)},
    {"Random On Time", 0, 0, 0, 5, C_PLAIN, PE_F(t.randomOnTime)},
    {"Off Time", 0, 0, 0, 5, C_PLAIN, PE_F(t.offTime)},
    {"Random Off Time", 0, 0, 0, 5, C_PLAIN, PE_F(t.randomOffTime)},
    {"CutOff Rad", 0, 0, 0, 25, C_PLAIN, PE_F(t.cutOffRadius)},
    {"Trail 1 particles per second", 0, 0, 0, 1200, C_WHOLE, PE_F(t.trail1Rate)},
    {"Trail 2 particles per second", 0, 0, 0, 1200, C_WHOLE, PE_F(t.trail2Rate)},
};
#undef PE_F
#undef PE_A
// Names the rows of kFields. An X, Y, Z or red, green, blue group has one name for its first row,
// and the next name skips three: F_BASE_ROT is 2, so F_ROT_VAR is 5 and F_TINT is 8.
enum FieldId {
    F_BASE_LIFE,
    F_RANDOM_LIFE,
    F_BASE_ROT,
    F_ROT_VAR = F_BASE_ROT + 3,
    F_TINT = F_ROT_VAR + 3,
    F_EMITTER_VEL = F_TINT + 3,
    F_GRAVITY,
    F_BOUNCE,
    F_RAND_START,
    F_RAND_EMIT = F_RAND_START + 3,
    F_EMITS = F_RAND_EMIT + 3,
    F_ON_TIME,
    F_RANDOM_ON,
    F_OFF_TIME,
    F_RANDOM_OFF,
    F_CUTOFF,
    F_TRAIL1_RATE,
    F_TRAIL2_RATE,
    F_COUNT
};
// This catches a row added on one side only. Two swapped rows still pass, and the menus would then
// edit the wrong field.
static_assert(F_COUNT == sizeof kFields / sizeof kFields[0]);

// Shared callback of the AddField items. The item's id picks the row, the row's accessor finds the
// field in the current type, and conv turns the shown value into the stored one. An id outside the
// table is ignored.
void FieldCb(EduiMenu *, EduiItem *item, uint32_t) {
    const intptr_t id = PartEdId(item);
    if (!pe.curType || id < 0 || id >= F_COUNT)
        return;
    const Field &f = kFields[id];
    const float v = PartEdValue(item);
    switch (f.conv) {
    case C_PLAIN:
        *f.f(*pe.curType) = v;
        break;
    // Gravity is shown at half its stored value, so 3 in the menu is stored as 6. AddField halves
    // it again for display, and the two factors must change together.
    case C_GRAVITY:
        *f.f(*pe.curType) = v * 2.0f;
        break;
    // The fraction is dropped, not rounded: 12.9 is stored as 12.
    case C_WHOLE:
        *f.f(*pe.curType) = float(int(v));
        break;
    case C_ANGLE:
        *f.a(*pe.curType) = int32_t(v * kToAngle);
        break;
    }
}

// Builds the item for one row, doing the reverse of FieldCb's conversion for the starting value.
// The caller must have checked pe.curType and must pass a valid id, since neither is tested here.
EduiItem *AddField(EduiMenu *m, int id) {
    const Field &f = kFields[id];
    const float s = float(pe.superScale);
    const float lo = f.loBase + f.loS * s, hi = f.hiBase + f.hiS * s;
    PartType &t = *pe.curType;
    switch (f.conv) {
    case C_WHOLE:
        return PartEdInt(m, f.label, FieldCb, id, int(lo), int(hi), int(*f.f(t)));
    case C_ANGLE: {
        EduiItem *item = PartEdFloat(m, f.label, FieldCb, id, lo, hi, float(*f.a(t)) * kToShown);
        // Angles get one decimal and a step of 0.1 degree, about 18 stored units. The item can
        // come back null, hence the test before it is formatted.
        if (item) {
            eduiItemSetFormat(item, "(%1.01f)");
            eduiItemSetStep(item, 0.1f);
        }
        return item;
    }
    case C_GRAVITY:
        return PartEdFloat(m, f.label, FieldCb, id, lo, hi, *f.f(t) * 0.5f);
    default:
        return PartEdFloat(m, f.label, FieldCb, id, lo, hi, *f.f(t));
    }
}

// A menu of the current type; null when there is none or it cannot be built.
EduiMenu *TypeMenu(PartEdMenuKind kind, int w, int h, const char *title, EduiMenu *parent) {
    // Callers can use pe.curType freely once this has returned a menu, because a non-null result
    // proves there is a current type.
    return pe.curType ? PartEdNewMenu(kind, w, h, title, parent) : nullptr;
}

// Shows a built menu with its first item current.
void ShowFromFirst(EduiMenu *m, EduiMenu *parent) {
    // The menu must not be null here; callers test it first.
    m->current = m->first;
    PartEdShow(m, parent);
}

// A menu of the current type with one command a label, each opening the
// page of its index; null when there is none or it cannot be built.
template <int N>
EduiMenu *PageMenu(PartEdMenuKind kind, int w, int h, const char *title, EduiMenu *parent,
                   const char *const (&labels)[N], EduiCallback open) {
    EduiMenu *m = TypeMenu(kind, w, h, title, parent);
    // The loop condition tests m as well, so a menu that couldn't be built adds nothing and null
    // is returned. The index i becomes the command's id, which ties the order of the labels to the
    // switch or table in the opened callback.
    for (int i = 0; m && i < N; i++)
        PartEdCommand(m, labels[i], open, i);
    return m;
}

// A menu of value fields, or null when it cannot be built.
EduiMenu *FieldMenu(PartEdMenuKind kind, const char *title, int w, int h, EduiMenu *parent,
                    int first, int count) {
    // Adds the rows first to first + count - 1, so a page can only show fields that are neighbours
    // in kFields. The range isn't checked.
    EduiMenu *m = TypeMenu(kind, w, h, title, parent);
    if (!m)
        return nullptr;
    for (int i = 0; i < count; i++)
        AddField(m, first + i);
    m->current = m->first;
    return m;
}

// The item's id is the flag mask itself, not an index. Only those bits change and the type's other
// flags are kept.
void FlagCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (!pe.curType)
        return;
    const uint32_t bits = uint32_t(PartEdId(item));
    if (PartEdOn(item))
        pe.curType->flags |= bits;
    else
        pe.curType->flags &= ~bits;
}

// ---- Instance Select and the scene lists ----

void ToggleInstance(EduiMenu *, EduiItem *item, uint32_t) {
    // Serves both the NULL instance toggle and the toggles of the scene lists. The slots are kept
    // packed: the first numInstances entries are in use, and new ones are appended at that index.
    PartType *t = pe.curType;
    if (!t)
        return;
    // The null toggle is recognised by its pointer, not by its id. Switching it either way empties
    // the slots.
    if (item == pe.nullItem) {
        for (int i = 0; i < PART_SLOTS; i++) {
            t->instance[i] = -1;
            t->instanceScene[i] = 1;
        }
        if (PartEdOn(item))
            t->instance[0] = PART_NULL_INSTANCE;
        // The count stays 0 even with the null instance on; only instance[0] marks it. A real
        // instance chosen later is therefore written to slot 0 and replaces the mark.
        t->numInstances = 0;
        // Set whether the toggle went on or off. The flags menu leaves this flag out while the
        // null instance is in use, so it can't be cleared there.
        t->flags |= PARTF_KEEP_OFFSCREEN;
        return;
    }
    // A real instance and the null instance exclude each other, so the null toggle is unticked in
    // its own menu. pe.nullItem must be null or point to a live item.
    if (pe.nullItem)
        pe.nullItem->flags &= ~EDUI_ITEM_SELECTED;
    const int16_t special = int16_t(PartEdId(item));
    if (PartEdOn(item)) {
        const int n = t->numInstances;
        if (n >= PART_SLOTS) {
            // The refused item has to be unticked by hand, or the list would show an instance the
            // type doesn't hold.
            item->flags &= ~EDUI_ITEM_SELECTED; // a ninth is refused
            return;
        }
        t->instance[n] = special;
        // The special's index alone doesn't say which scene it came from, so the scene whose list
        // is open is stored beside it.
        t->instanceScene[n] = int8_t(pe.instanceSceneChoice);
        t->numInstances++;
        return;
    }
    for (int j = 0; j < PART_SLOTS; j++) {
        if (t->instance[j] != special)
            continue;
        // Later entries move down one to close the gap, in both arrays so that index and scene
        // stay paired. Removing 7 from {4, 7, 9} leaves {4, 9} and a count of 2.
        for (int k = j; k < PART_SLOTS - 1; k++) {
            t->instance[k] = t->instance[k + 1];
            t->instanceScene[k] = t->instanceScene[k + 1];
        }
        t->instance[PART_SLOTS - 1] = -1;
        t->instanceScene[PART_SLOTS - 1] = -1;
        if (t->numInstances > 0)
            t->numInstances--;
        return;
    }
}

// Lists the specials of one scene as toggles, with id 0 for the level scene and 1 for the things
// scene. Returns without a menu when the scene or the current type is missing.
void OpenSceneList(EduiMenu *menu, EduiItem *item, uint32_t) {
    const int scene = int(PartEdId(item));
    ZoGScn *s = scene == 0 ? edGetLevelScene() : edGetThingsScene();
    PartType *t = pe.curType;
    if (!s || !t)
        return;
    char title[32];
    std::snprintf(title, sizeof title, "%s%s", scene == 0 ? "World Scene" : "Things Scene",
                  pe.instanceFilter == 1 ? " (Filtered)" : "");
    EduiMenu *m = PartEdNewMenu(PEM_SCENE_LIST, 250, 250, title, menu);
    if (!m)
        return;
    // ToggleInstance stores this value with an instance, so it must name the scene of the list now
    // being shown.
    pe.instanceSceneChoice = scene;
    const int filterLength = ZoStrLen(pe.filterString);
    EduiItem *cursor = nullptr;
    const int n = ZoSpecialGetCount(s);
    for (int i = 0; i < n; i++) {
        ZoHSpecial h{};
        ZoSpecialGetByIndex(&h, s, i);
        const char *name = ZoSpecialExists(&h) ? ZoSpecialGetName(&h) : nullptr;
        bool chosen = false;
        // An entry counts as chosen only if both index and scene match, since the two scenes
        // number their specials separately.
        for (int j = 0; j < t->numInstances && j < PART_SLOTS; j++)
            chosen |= t->instance[j] == i && t->instanceScene[j] == scene;
        // With the filter on, names must start with the filter string. Instances already chosen
        // are listed regardless, so they can still be switched off.
        const bool shown = pe.instanceFilter != 1 || chosen ||
                           (name && ZoStrNCmp(name, pe.filterString, filterLength) == 0);
        if (!shown)
            continue;
        EduiItem *toggle = PartEdToggle(m, name ? name : "", ToggleInstance, i, chosen);
        // The cursor goes to the first chosen instance in scene order, which need not be the one
        // in slot 0.
        if (toggle && chosen && !cursor)
            cursor = toggle;
    }
    // An inert line stands in when nothing was listed, so the menu still has a first item to make
    // current.
    if (!m->first)
        PartEdCommand(m, "All Instances Filtered", nullptr, 0, false);
    m->current = cursor ? cursor : m->first;
    PartEdShow(m, menu);
}

void SetDistribution(EduiMenu *, EduiItem *item, uint32_t) {
    if (pe.curType)
        pe.curType->distribution = int8_t(PartEdId(item));
}

// Top page for what a type shows: the null instance, the two scene lists and how instances are
// picked from the slots.
void OpenInstanceSelect(EduiMenu *parent) {
    PartType *t = pe.curType;
    if (!t)
        return;
    EduiMenu *m = PartEdNewMenu(PEM_INSTANCE_SELECT, 250, 250, "Instance Select", parent);
    if (!m)
        return;
    // Kept so that ToggleInstance can recognise this item and untick it from within a scene list.
    pe.nullItem = PartEdToggle(m, "NULL instance", ToggleInstance, PART_NULL_INSTANCE,
                               t->instance[0] == PART_NULL_INSTANCE);
    PartEdCommand(m, "World Scene...", OpenSceneList, 0, t->list == 1);
    PartEdCommand(m, "Things Scene...", OpenSceneList, 1);
    PartEdChoice(m, "Random Distribution", SetDistribution, 0, t->distribution == 0);
    PartEdChoice(m, "Sequential Distribution", SetDistribution, 1, t->distribution == 1);
    ShowFromFirst(m, parent);
}

// ---- Instance Settings ----

void OpenInstanceValues(EduiMenu *menu, EduiItem *item, uint32_t) {
    // The ids are the label positions in OpenInstanceSettings: 0 life, 1 orientation, 3 tint. Id
    // 2, the flags, takes the default branch, which builds its menu by hand because its items are
    // toggles and not kFields rows.
    EduiMenu *m = nullptr;
    switch (PartEdId(item)) {
    case 0:
        m = FieldMenu(PEM_MAX_LIFE, "Max Instance Life", 250, 250, menu, F_BASE_LIFE, 2);
        break;
    case 1:
        m = FieldMenu(PEM_ORIENTATION, "Instance Orientation", 250, 250, menu, F_BASE_ROT, 6);
        break;
    case 3:
        m = FieldMenu(PEM_TINT, "Instance Tint", 250, 250, menu, F_TINT, 3);
        break;
    default: {
        if (!pe.curType)
            return;
        m = PartEdNewMenu(PEM_FLAGS, 300, 250, "Instance Flags", menu);
        if (!m)
            return;
        static const struct {
            const char *label;
            uint32_t bit;
        } kFlags[] = {
            {"Die when stopped", PARTF_DIE_WHEN_STOPPED},
            {"Collide with Characters", PARTF_COLLIDE_CHARS},
            {"Interact only with Active Chars", PARTF_ACTIVE_CHARS_ONLY},
            {"Damage Characters", PARTF_DAMAGE_CHARS},
            {"Don't die when off-screen", PARTF_KEEP_OFFSCREEN},
            {"Is a Collectible", PARTF_COLLECTIBLE},
            {"Rotate Randomly", PARTF_ROTATE_RANDOMLY},
            {"Ordered Rotate Randomly", PARTF_ORDERED_ROTATE},
            {"No Bounce", PARTF_NO_BOUNCE},
            {"Slot Cannot be Stolen", PARTF_NO_STEAL},
            {"Ignore Terrain", PARTF_IGNORE_TERRAIN},
            {"Face Direction of Movement", PARTF_FACE_MOVEMENT},
            {"Disable Draw", PARTF_DISABLE_DRAW},
            {"Real Time Lighting", PARTF_REAL_TIME_LIGHT},
            {"Ignore Creature", PARTF_IGNORE_CREATURE},
            {"Thrown", PARTF_THROWN},
            {"Can Damage Owner", PARTF_DAMAGE_OWNER},
        };
        for (const auto &f : kFlags) {
            // Choosing the null instance forces this flag on, so the toggle isn't offered while
            // instance[0] holds the null mark.
            if (f.bit == PARTF_KEEP_OFFSCREEN && pe.curType->instance[0] == PART_NULL_INSTANCE)
                continue;
            // The bit doubles as the item's id, which is what FlagCb expects.
            PartEdToggle(m, f.label, FlagCb, intptr_t(f.bit), pe.curType->flags & f.bit);
        }
        m->current = m->first;
        break;
    }
    }
    PartEdShow(m, menu);
}

void OpenInstanceSettings(EduiMenu *parent) {
    // The order must match the cases in OpenInstanceValues.
    static const char *const kLabels[] = {"Max Instance Life...", "Instance Orientation...",
                                          "Instance Flags...", "Instance Tint..."};
    if (EduiMenu *m = PageMenu(PEM_INSTANCE_SETTINGS, 250, 300, "Instance Settings", parent,
                               kLabels, OpenInstanceValues))
        ShowFromFirst(m, parent);
}

// ---- Emitter Settings ----

// The emitter value pages by their command's index; a later index is the last.
struct ValuePage {
    const char *title;
    int w, h, first, count;
};
// Listed in the order of the labels in OpenEmitterSettings. A page covers count neighbouring
// kFields rows from first: the Gravity page takes 2 and so also shows Bounce, and Emitter Timing
// takes the four on and off times.
const ValuePage kEmitterPages[] = {
    {"Emitter Vel", 180, 250, F_EMITTER_VEL, 1},
    {"Gravity", 180, 250, F_GRAVITY, 2},
    {"Random Start", 180, 300, F_RAND_START, 3},
    {"Emitter Variation", 250, 300, F_RAND_EMIT, 3},
    {"Emits per Second", 250, 250, F_EMITS, 1},
    {"Emitter Timing", 260, 300, F_ON_TIME, 4},
    {"Radii", 250, 200, F_CUTOFF, 1},
};
// Positions in kEmitterPages, to be updated when a page is added or moved.
constexpr int kTimingPage = 5, kLastPage = 6;

void OpenEmitterValues(EduiMenu *menu, EduiItem *item, uint32_t) {
    const intptr_t id = PartEdId(item);
    // Ids 0 to 5 pick their own page. Id 6 and anything out of range, such as -1, open Radii, so
    // the table is not read past its end.
    const int page = id >= 0 && id < kLastPage ? int(id) : kLastPage;
    const ValuePage &v = kEmitterPages[page];
    EduiMenu *m = FieldMenu(PEM_EMITTER_VALUE, v.title, v.w, v.h, menu, v.first, v.count);
    // The timing page gets one toggle besides its values. pe.curType needs no test, since
    // FieldMenu returns a menu only when there is a current type.
    if (m && page == kTimingPage) {
        EduiItem *toggle = eduiItemCreateToggle(
            reinterpret_cast<void *>(intptr_t(PARTF_TRIGGER_IN_CUTOFF)), PartEdColours(),
            (pe.curType->flags & PARTF_TRIGGER_IN_CUTOFF) ? 1 : 0, 999, FlagCb,
            "Trigger effect inside cutoff");
        if (toggle)
            eduiMenuInsertItem(m, toggle);
        // The inserted toggle may have changed which item is first, so the current item is set
        // again.
        m->current = m->first;
    }
    PartEdShow(m, menu);
}

void OpenEmitterSettings(EduiMenu *parent) {
    static const char *const kLabels[] = {"Emitter Vel...", "Gravity...",       "Random Start...",
                                          "Random Emit...", "Emits per Sec...", "Emitter Timing...",
                                          "Radii..."};
    if (EduiMenu *m = PageMenu(PEM_EMITTER_SETTINGS, 250, 300, "Emitter Settings", parent, kLabels,
                               OpenEmitterValues))
        ShowFromFirst(m, parent);
}

// ---- Debris Settings and the two type lists ----

int32_t *SlotField(PartType &t, int slot) {
    // Maps debris slots 0 to 4 to the type's fields. Slot 5, the impact part, yields null because
    // SetImpactPart stores it in other fields.
    switch (slot) {
    case 0:
        return &t.trail1Debris;
    case 1:
        return &t.trail2Debris;
    case 2:
        return &t.emitterDebris;
    case 3:
        return &t.impactDebris;
    case 4:
        return &t.dieDebris;
    default:
        return nullptr;
    }
}

// The item carries only the debris type, with -1 for None. Which field receives it comes from
// pe.debrisSlot, set when the slot's menu was opened.
void SetDebris(EduiMenu *, EduiItem *item, uint32_t) {
    int32_t *field = pe.curType ? SlotField(*pe.curType, pe.debrisSlot) : nullptr;
    if (field)
        *field = int32_t(PartEdId(item));
}

void SetImpactPart(EduiMenu *, EduiItem *item, uint32_t) {
    if (!pe.curType)
        return;
    const int type = int(PartEdId(item));
    pe.curType->impactPart = type;
    // The link is kept both as an index and as a name. The name is cleared first, so it stays
    // blank when PartGetType finds no type for the index.
    std::memset(pe.curType->impactPartName, 0, sizeof pe.curType->impactPartName);
    if (const PartType *t = PartGetType(type))
        std::memcpy(pe.curType->impactPartName, t->name, PART_NAME);
}

// Offers the debris types whose listKind equals the command's id, 0 for the general list and 1 for
// the level list. Index 0 is skipped and isn't offered.
void OpenDebrisList(EduiMenu *menu, EduiItem *item, uint32_t) {
    EduiMenu *m = TypeMenu(PEM_DEBRIS_LIST, 250, 250, "Debris Type", menu);
    if (!m)
        return;
    pe.debrisListChoice = int(PartEdId(item));
    const int32_t *field = SlotField(*pe.curType, pe.debrisSlot);
    const int current = field ? *field : -1;
    for (int i = 1; i < DebrisTypeCount(); i++) {
        const DebrisType *d = DebrisGetType(i);
        if (!d || d->listKind != pe.debrisListChoice)
            continue;
        // The name is copied as 16 raw bytes and terminated here, so a name filling the whole
        // field still ends properly.
        char name[17];
        std::memcpy(name, d->name, 16);
        name[16] = 0;
        PartEdChoice(m, name, SetDebris, i, i == current);
    }
    eduiMenuSortItems(m);
    // Added after the sort so that None isn't sorted in among the debris names.
    EduiItem *none = eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(-1)), PartEdColours(),
                                          current == -1 ? 1 : 0, 1, SetDebris, "None");
    if (none)
        eduiMenuInsertItem(m, none);
    m->current = m->first;
    // Puts the cursor on the selected item. If the current debris belongs to the other list,
    // nothing is selected and the cursor stays on the first item.
    for (EduiItem *i = m->first; i; i = i->next)
        if (i->flags & EDUI_ITEM_SELECTED)
            m->current = i;
    PartEdShow(m, menu);
}

void OpenPartList(EduiMenu *menu, EduiItem *item, uint32_t) {
    EduiMenu *m = TypeMenu(PEM_PART_LIST, 250, 250, "Part Type", menu);
    if (!m)
        return;
    pe.partListChoice = int(PartEdId(item));
    const int current = pe.curType->impactPart;
    // A type's own entry is listed but can't show as selected, which keeps a type from being
    // picked as its own impact part.
    const int own = pe.curEmitter ? pe.curEmitter->type : -1;
    EduiItem *cursor = PartEdChoice(m, "None", SetImpactPart, -1, current == -1);
    for (int i = 0; i < PART_MAX_TYPES; i++) {
        const PartType &t = part.types[i];
        if (!t.name[0] || t.list != pe.partListChoice)
            continue;
        EduiItem *c =
            PartEdChoice(m, t.name, SetImpactPart, i, i == current && i != own, 1, i != own);
        if (c && i == current && i != own)
            cursor = c;
    }
    // If the current part is in the other list no entry matches, and the cursor stays on None.
    m->current = current == -1 ? m->first : cursor;
    PartEdShow(m, menu);
}

void OpenDebrisSlot(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (!pe.curType)
        return;
    static const struct {
        const char *title;
        int w;
    } kSlots[6] = {{"Trail 1 Debris", 300}, {"Trail 2 Debris", 300}, {"Emitter Debris", 250},
                   {"Impact Debris", 250},  {"Die Debris", 250},     {"Impact Part", 250}};
    const int slot = int(PartEdId(item));
    // Guards the index into kSlots, which has six rows.
    if (slot < 0 || slot > 5)
        return;
    EduiMenu *m = PartEdNewMenu(PEM_DEBRIS_SLOT, kSlots[slot].w, 300, kSlots[slot].title, menu);
    if (!m)
        return;
    // Must be set before a list is opened, because OpenDebrisList and SetDebris use it to find the
    // field.
    pe.debrisSlot = slot;
    // Slots 0 to 4 choose a debris type; slot 5 chooses another PART type.
    const EduiCallback open = slot == 5 ? OpenPartList : OpenDebrisList;
    PartEdCommand(m, "General List...", open, 0);
    PartEdCommand(m, "Level List...", open, 1, pe.curType->list == 1);
    // Only the two trail slots have a rate, so it is edited beside the trail's debris.
    if (slot < 2)
        AddField(m, slot == 0 ? F_TRAIL1_RATE : F_TRAIL2_RATE);
    ShowFromFirst(m, menu);
}

void OpenDebrisSettings(EduiMenu *parent) {
    // A label's position is the slot number given to OpenDebrisSlot, so the order must match
    // kSlots and SlotField.
    static const char *const kLabels[] = {"Trail 1 Debris...", "Trail 2 Debris...",
                                          "Emitter Debris...", "Impact Debris...",
                                          "Die Debris...",     "Impact Part..."};
    EduiMenu *m =
        PageMenu(PEM_DEBRIS_SETTINGS, 300, 300, "Debris Settings", parent, kLabels, OpenDebrisSlot);
    if (!m)
        return;
    PartEdToggle(m, "Debris stops when Part stops", FlagCb, intptr_t(PARTF_DEBRIS_STOPS),
                 pe.curType->flags & PARTF_DEBRIS_STOPS);
    ShowFromFirst(m, parent);
}

// ---- Attached Sounds ----

void Rearm() {
    // Recomputes hasSounds after a sound edit. A type is armed when at least one slot has both a
    // sound (not -1) and a control other than 0, Off. The result goes to every emitter of that
    // type, as they share its sounds.
    if (!pe.curEmitter || pe.curEmitter->type == -1)
        return;
    const int type = pe.curEmitter->type;
    const PartType &t = part.types[type];
    int8_t armed = 0;
    for (int k = 0; k < PART_SOUNDS; k++)
        if (t.sound[k] != -1 && t.soundControl[k] != 0)
            armed = 1;
    for (PartEmitter &e : part.emitters)
        if (e.type == type)
            e.hasSounds = armed;
}

// The id packs two numbers, the slot above bit 16 and the entry below: slot 2 with entry 37 is
// 131109, which splits back into 2 and 37. Entry 9999 means no sound and is stored as -1, so a
// real sound index must not reach 9999.
void SetSound(EduiMenu *, EduiItem *item, uint32_t) {
    const intptr_t id = PartEdId(item);
    const int entry = int(id & 0xFFFF), slot = int(id >> 16);
    if (pe.curType && slot >= 0 && slot < PART_SOUNDS)
        pe.curType->sound[slot] = entry == 9999 ? -1 : entry;
    // Has to follow the write, because Rearm reads the stored sounds.
    Rearm();
    PartEdEndMenu(PEM_SOUND_ID);
}

// Same packing as SetSound, with the mode in the low half: slot 3 with Continuous (4) is 196612.
void SetSoundControl(EduiMenu *, EduiItem *item, uint32_t) {
    const intptr_t id = PartEdId(item);
    const int value = int(id & 0xFFFF), slot = int(id >> 16);
    if (pe.curType && slot >= 0 && slot < PART_SOUNDS)
        pe.curType->soundControl[slot] = value == 9999 ? int8_t(-1) : int8_t(value);
    Rearm();
    PartEdEndMenu(PEM_SOUND_CONTROL);
}

void OpenSoundId(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (!pe.curType)
        return;
    const int slot = int(PartEdId(item));
    EduiMenu *m = PartEdNewMenu(PEM_SOUND_ID, 250, 200, "Sound ID", menu);
    if (!m)
        return;
    // The slot isn't range-checked here. It comes from the OpenSounds loop, which stays below
    // PART_SOUNDS.
    const int current = pe.curType->sound[slot];
    // The cursor starts on NONE and stays there if the stored sound isn't among the named entries.
    EduiItem *cursor = PartEdChoice(m, "NONE", SetSound, slot * 65536 + 9999, current == -1);
    for (int e = 0; e < AUDIO_MAX_SFX; e++) {
        const char *name = Audio_GetSfxName(e);
        if (!name || !name[0])
            continue;
        EduiItem *c = PartEdChoice(m, name, SetSound, slot * 65536 + e, e == current);
        if (c && e == current)
            cursor = c;
    }
    m->current = cursor;
    PartEdShow(m, menu);
}

void OpenSoundControl(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (!pe.curType)
        return;
    const int slot = int(PartEdId(item));
    EduiMenu *m = PartEdNewMenu(PEM_SOUND_CONTROL, 250, 250, "Sound Control", menu);
    if (!m)
        return;
    // A label's position is the mode stored in soundControl, and 0 must stay Off because Rearm
    // tests for it.
    static const char *const kModes[5] = {"Off", "On Edge", "Off Edge", "Per PART", "Continuous"};
    // Null marks that no mode has matched yet. A stored value outside 0 to 4, such as -1, then
    // falls back to the first item.
    m->current = nullptr;
    for (int v = 0; v < 5; v++) {
        const bool on = pe.curType->soundControl[slot] == v;
        EduiItem *c = PartEdChoice(m, kModes[v], SetSoundControl, slot * 65536 + v, on);
        if (c && on)
            m->current = c;
    }
    if (!m->current)
        m->current = m->first;
    PartEdShow(m, menu);
}

void OpenSoundSlot(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (!pe.curType)
        return;
    const int slot = int(PartEdId(item));
    char title[32];
    // Slots count from 0 but are titled from 1, so slot 0 is "Sound 1 Menu".
    std::snprintf(title, sizeof title, "Sound %d Menu", slot + 1);
    EduiMenu *m = PartEdNewMenu(PEM_SOUND_SLOT, 250, 300, title, menu);
    if (!m)
        return;
    pe.soundSlot = slot;
    PartEdCommand(m, "Sound ID...", OpenSoundId, slot);
    PartEdCommand(m, "Sound Control...", OpenSoundControl, slot);
    ShowFromFirst(m, menu);
}

void OpenSounds(EduiMenu *parent) {
    EduiMenu *m = TypeMenu(PEM_SOUNDS, 250, 300, "Attached Sounds", parent);
    if (!m)
        return;
    for (int i = 0; i < PART_SOUNDS; i++) {
        char label[32];
        std::snprintf(label, sizeof label, "Sound %d...", i + 1);
        PartEdCommand(m, label, OpenSoundSlot, i);
    }
    ShowFromFirst(m, parent);
}

} // namespace

// The editor's entry to these pages. The current selection is refreshed first because the pages
// read pe.curType and pe.curEmitter. Values of which other than 0 to 3 open the sounds.
void PartEdOpenTypeMenu(int which, EduiMenu *parent) {
    PartEdRefreshCurrent();
    switch (which) {
    case 0:
        OpenInstanceSelect(parent);
        break;
    case 1:
        OpenInstanceSettings(parent);
        break;
    case 2:
        OpenEmitterSettings(parent);
        break;
    case 3:
        OpenDebrisSettings(parent);
        break;
    default:
        OpenSounds(parent);
        break;
    }
}
