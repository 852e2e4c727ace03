// The "Object Editor": places scenery objects on the level's specials and
// edits their waypoints, attached particles and sounds, switch rules,
// animation and bounciness through the cursor, the pad and its menus, and
// saves and loads the object file.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edattach.h"
#include "gameapi/edtools/edmarker.h"
#include "gameapi/edtools/edmenus.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edanim.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "gameapi/gamelib/edobjt_local.h"
#include "zofile.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zospecial.h"

namespace {

constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
// These index pad->raw, where PadUpdate reads how hard each direction button is pressed to turn an
// emitter.
constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;
// Records keep rotations in radians and the waypoint menu shows degrees, so OpenWaypoint
// multiplies by kToDegrees and WaypointValue by kToRadians on the way back.
constexpr float kToRadians = 0.017453294f, kToDegrees = 57.295776f;
constexpr int kMaxPathTime = 31;

ObjtEditorState &E() {
    return objt.editor;
}

// The selected record, or null when current names no slot in use. Callers test the pointer instead
// of checking the index. It points into the object table, so fetch it again after anything that
// may change current.
ObjtRecord *Cur() {
    return ObjtSlotInUse(E().current) ? &objt.records[E().current] : nullptr;
}

bool AnyMode() {
    const ObjtEditorState &e = E();
    return e.waypointMode || e.duplicateMode || e.particleMode || e.soundMode;
}

// ModeKeys turns a mode on only when AnyMode is false, so at most one of these flags is set at a
// time and the if-chains below may test them in any order.
void ModesOff() {
    ObjtEditorState &e = E();
    e.waypointMode = e.duplicateMode = e.particleMode = e.soundMode = 0;
}

ZoVec Add3(const ZoVec &a, const ZoVec &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

constexpr auto Dist2 = edDist2;

// Null stands for no scene, an index outside the scene's specials (-1 for none) or a special
// without a name. Callers supply their own fallback text.
const char *SpecialName(int special) {
    ZoGScn *s = objt.scene;
    if (!s || !s->specials || special < 0 || special >= s->specialCount)
        return nullptr;
    return s->specials[special].name;
}

// PadUpdate reads the cursor back from the camera on each update, so the way to move the cursor is
// to move the camera; writing e.cursor would not last.
void CameraTo(const ZoVec &p) {
    const float at[3] = {p.x, p.y, p.z};
    edcamSetPosition(at);
}

// The nearest of n points to the cursor.
template <typename F> int Nearest(int n, int current, float limit, F point) {
    return edNearestPoint(E().cursor, n, current, limit, point);
}

// Picks the entry nearest the cursor for the mode in force: a waypoint, emitter or sound of the
// selected object, or an object when no mode is on.
void Follow(float limit) {
    ObjtEditorState &e = E();
    ObjtRecord *r = Cur();
    // While duplicating, current is the object being copied. It has to stay chosen as the cursor
    // moves off to the place for the copy.
    if (e.duplicateMode)
        return;
    if (e.waypointMode) {
        if (r)
            e.highlightWaypoint = Nearest(r->waypointCount, e.highlightWaypoint, limit,
                                          [&](int i) { return r->waypointPos[i]; });
    } else if (e.particleMode) {
        if (r)
            e.highlightParticle = Nearest(r->particleCount, e.highlightParticle, limit, [&](int i) {
                // Emitters and sounds are stored as offsets from the object's first waypoint, so
                // the sum is their place in the world.
                return Add3(r->waypointPos[0], r->particleOffset[i]);
            });
    } else if (e.soundMode) {
        if (r)
            e.highlightSound = Nearest(r->soundCount, e.highlightSound, limit, [&](int i) {
                return Add3(r->waypointPos[0], r->soundOffset[i]);
            });
    } else {
        // A cursor exactly on the selected object keeps that object. Where two objects share a
        // spot, a new search could otherwise undo the choice made with R1 or R2.
        if (r && Dist2(r->waypointPos[0], e.cursor) == 0.0f)
            return;
        e.current = edobjtNearest(&e.cursor, limit);
    }
}

// ---- Menus ---------------------------------------------------------------

void DestroyCb(EduiMenu *menu, EduiMenu *) {
    eduiMenuDestroy(menu);
}

// Closing the options menu only clears objt.open. The menu itself stays in objt.options to be
// opened again, until edobjtExit destroys it, unlike the submenus, which get DestroyCb.
void OptionsClosed(EduiMenu *, EduiMenu *) {
    objt.open = nullptr;
}

EduiMenu *Sub(EduiMenu *parent, int w, int h, const char *title) {
    return eduiMenuCreate(parent->x + 10, parent->y + 40, w, h, nullptr, DestroyCb, title);
}

constexpr auto Open = eduiMenuOpenOrFree;

constexpr auto Add = eduiMenuAddMade;

constexpr auto Id = eduiId;

constexpr auto IdOf = eduiIdOf;

// The cast is unchecked, so the item must have been made by one of the number creators. Toggles go
// through Ticked instead.
float Value(const EduiItem *item) {
    return static_cast<const EduiNumberItem *>(item)->value;
}

bool Ticked(const EduiItem *item) {
    return item->flags & EDUI_ITEM_SELECTED;
}

// A choice menu opens on the item of the current value.
EduiItem *Choice(EduiMenu *m, int value, int current, EduiCallback chosen, const char *label) {
    // The item's id carries the value itself, which the callback recovers with IdOf; this is how
    // "None" in the instance list comes back as -1.
    EduiItem *i = Add(m, eduiItemCreateChoice(Id(value), &kColours, value == current, 1, chosen,
                                              label ? label : ""));
    if (i && value == current)
        m->current = i;
    return i;
}

// Rebuilds the path from the record. The value callbacks call it after changing a field, so the
// path follows the edit.
void Build() {
    if (Cur())
        edobjtBuildPath(E().current);
}

void SpecialChosen(EduiMenu *, EduiItem *item, uint32_t) {
    E().selectedSpecial = IdOf(item);
    // The menus stay open inside this callback. The flag is handed to edmenusRunChain together
    // with the function that closes the chain.
    objt.closeAll = true;
}

void OpenInstances(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, 180, 250, "Instance Select");
    if (!m)
        return;
    Choice(m, -1, E().selectedSpecial, SpecialChosen, "None");
    // Without a scene the list holds just "None".
    const int n = objt.scene ? objt.scene->specialCount : 0;
    for (int i = 0; i < n; i++)
        Choice(m, i, E().selectedSpecial, SpecialChosen, SpecialName(i));
    Open(menu, m);
}

void AnimValue(EduiMenu *, EduiItem *item, uint32_t) {
    ObjtRecord *r = Cur();
    if (!r)
        return;
    // The ids are the ones OpenAnim gives its rows; the two must be changed together.
    switch (IdOf(item)) {
    case 0:
        r->animSpeed = Value(item);
        Build();
        break;
    case 1:
        r->endPause = Value(item);
        Build();
        break;
    case 2:
        // Number items hold a float even for whole values, so the offset is rounded back to an
        // int. Unlike the other three values, this one does not rebuild the path.
        r->startOffset = int(std::lround(Value(item)));
        break;
    case 3:
        r->oscillate = Ticked(item) ? 1 : 0;
        Build();
        break;
    }
}

bool Animated() {
    // Cur() has to be tested first: with nothing selected, current is -1 and would index in front
    // of the instance table.
    return Cur() && objt.instances[E().current].anim;
}

// Lends the switch menu pointers into the record, so the menu's edits land there directly. An
// object without animation has no rule to edit: the result is false and out is left alone.
bool SwitchRule(EdattachSwitch *out) {
    ObjtRecord *r = Animated() ? Cur() : nullptr;
    if (r)
        *out = {&r->switchType, &r->switchId, &r->switchDelay, &r->switchVar};
    return r;
}

// Declared early because OpenAnim names it, while its body needs kRules, which is defined further
// down.
void OpenSwitchMenu(EduiMenu *menu, EduiItem *, uint32_t);

void OpenAnim(EduiMenu *menu, EduiItem *, uint32_t) {
    ObjtRecord *r = Cur();
    EduiMenu *m = Animated() ? Sub(menu, 180, 250, "Anim Properties") : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateFloat(Id(0), &kColours, 0, AnimValue, "Anim Speed", 0.0f, 0.1f,
                               r->animSpeed));
    Add(m, eduiItemCreateFloat(Id(1), &kColours, 0, AnimValue, "Anim Pause", 0.0f, 10.0f,
                               r->endPause));
    Add(m,
        eduiItemCreateInt(Id(2), &kColours, 0, AnimValue, 0, 20, r->startOffset, "Start Offset"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSwitchMenu, "Switch Menu..."));
    Add(m, eduiItemCreateToggle(Id(3), &kColours, r->oscillate, 1, AnimValue, "Oscillate"));
    Open(menu, m);
}

void WaypointValue(EduiMenu *, EduiItem *item, uint32_t) {
    ObjtRecord *r = Cur();
    const int w = E().highlightWaypoint;
    // The item tells which field to change but not which waypoint, so the highlighted waypoint is
    // looked up and its range checked again here.
    if (!r || w < 0 || w >= r->waypointCount)
        return;
    const float v = Value(item);
    switch (IdOf(item)) {
    case 0:
        r->waypointSpeed[w] = v;
        break;
    case 1:
        r->waypointRot[w].x = v * kToRadians;
        break;
    case 2:
        r->waypointRot[w].y = v * kToRadians;
        break;
    case 3:
        r->waypointRot[w].z = v * kToRadians;
        break;
    case 4: {
        const int t = int(std::lround(v));
        // totalTime is the sum of the waypoint times and is adjusted by the difference. With a
        // total of 20, changing a time from 5 to 8 gives 20 + 8 - 5 = 23. The order matters, since
        // the old time is needed before it is overwritten.
        r->totalTime += t - r->waypointTime[w];
        r->waypointTime[w] = t;
        break;
    }
    }
    Build();
}

void OpenWaypoint(EduiMenu *menu, EduiItem *, uint32_t) {
    ObjtRecord *r = Cur();
    const int w = E().highlightWaypoint;
    // The command does nothing outside waypoint mode or with no valid waypoint highlighted.
    if (!r || !E().waypointMode || w < 0 || w >= r->waypointCount)
        return;
    EduiMenu *m = Sub(menu, 180, 300, "Waypoint Properties");
    if (!m)
        return;
    Add(m, eduiItemCreateFloat(Id(0), &kColours, 0, WaypointValue, "Speed", 0.0f, 1.0f,
                               r->waypointSpeed[w]));
    const float rot[3] = {r->waypointRot[w].x, r->waypointRot[w].y, r->waypointRot[w].z};
    const char *labels[3] = {"X Rot", "Y Rot", "Z Rot"};
    // Ids 1 to 3 match the rotation cases of WaypointValue. The limits are a minimum and a range,
    // so the angle runs from -1440 to 1440 degrees, four turns either way.
    for (int k = 0; k < 3; k++) {
        EduiItem *i = Add(m, eduiItemCreateFloat(Id(1 + k), &kColours, 0, WaypointValue, labels[k],
                                                 -1440.0f, 2880.0f, rot[k] * kToDegrees));
        if (i) {
            eduiItemSetFormat(i, "(%1.01f)");
            eduiItemSetStep(i, 0.1f);
        }
    }
    // The last waypoint has no next one to travel to, so it gets no time row.
    if (w < r->waypointCount - 1) {
        // The path's total time stays at most 31 frames.
        const int top = r->waypointTime[w] + kMaxPathTime - r->totalTime;
        // The row takes a minimum of 1 and a range. With a time of 5 and a total of 20, top is 5 +
        // 31 - 20 = 16 and the range 15, so the time can reach 16 and the total 31. When top is 1
        // or less the range is 0 and no increase is offered.
        Add(m, eduiItemCreateInt(Id(4), &kColours, 0, WaypointValue, 1, top > 1 ? top - 1 : 0,
                                 r->waypointTime[w], "Time to next WP"));
    }
    Open(menu, m);
}

// Lends the shared particle menus pointers to the fields of emitter j, so they edit the record in
// place. An index of -1, with nothing highlighted, gives false.
bool ParticleSlot(int j, EdattachParticle *out) {
    ObjtRecord *r = Cur();
    if (!r || j < 0 || j >= r->particleCount)
        return false;
    *out = {&r->particleType[j], &r->particleRate[j], &r->particleOnlyMoving[j], r->particleName[j],
            OBJT_NAME_SIZE};
    return true;
}

// The highlighted emitter's own type, even past the last emitter.
int HighlightedParticleType() {
    ObjtRecord *r = Cur();
    const int j = E().highlightParticle;
    return r && j >= 0 ? r->particleType[j] : -1;
}

// Ties the shared particle menus to this editor. They work through the addresses of the editor's
// own selection and highlight, so the info panel and the pad code see the same values. A finished
// choice menu is left in pendingClose for edmenusRunChain.
const EdattachParticles kParticles = {
    .colours = &kColours,
    .settingsCommand = "Highlighted Ptle Settings...",
    .rateLabel = "Particle Rate",
    .rateMin = -10,
    .rateRange = 20,
    .listOnCurrent = true,
    .selectedType = &objt.editor.selectedParticleType,
    .highlighted = &objt.editor.highlightParticle,
    .editing = [] { return Cur() != nullptr; },
    .slot = ParticleSlot,
    .highlightedListType = HighlightedParticleType,
    .typeCount = DebrisTypeCount,
    .typeName = DebrisTypeName,
    .closeChoice = [](EduiMenu *menu) { objt.pendingClose = menu; },
};

void OpenParticles(EduiMenu *menu, EduiItem *, uint32_t) {
    edattachOpenParticles(&kParticles, menu);
}

bool SoundSlot(int j, EdattachSound *out) {
    ObjtRecord *r = Cur();
    if (!r || j < 0 || j >= r->soundCount)
        return false;
    *out = {&r->soundHandle[j], &r->soundRepeating[j], &r->soundTime[j], r->soundName[j],
            OBJT_NAME_SIZE};
    return true;
}

// A single sound fires within the path's time.
bool SoundTriggerTop(float *top) {
    *top = float(Cur()->totalTime);
    return true;
}

const EdattachSounds kSounds = {
    .colours = &kColours,
    .typeW = 180,
    .typeH = 250,
    .highlightedW = 180,
    .highlightedH = 250,
    .settingsTitle = "Current Sound Settings",
    .settingsCommand = "Current Sound Settings...",
    .listOnCurrent = true,
    .wholeRepeat = true,
    .selectedType = &objt.editor.selectedSoundType,
    .highlighted = &objt.editor.highlightSound,
    .editing = [] { return Cur() != nullptr; },
    .slot = SoundSlot,
    .triggerTop = SoundTriggerTop,
    .typeCount = edSoundTypeCount,
    .typeName = edSoundTypeName,
    .closeChoice = [](EduiMenu *menu) { objt.pendingClose = menu; },
};

void OpenSounds(EduiMenu *menu, EduiItem *, uint32_t) {
    edattachOpenSounds(&kSounds, menu);
}

// Bounciness applies to any selected object, animated or not, which is why this asks Cur() rather
// than Animated() as SwitchRule does.
bool Bounce(EdattachBounce *out) {
    ObjtRecord *r = Cur();
    if (r)
        *out = {&r->playerGravity, &r->tension, &r->damping};
    return r;
}

// kRules pairs the shared table of switch names with this editor's own count of types. The build
// stops if that count outgrows ANIM_SWITCH_TYPES, as the menu could then run past the names.
static_assert(OBJT_SWITCH_TYPES <= ANIM_SWITCH_TYPES);
const EdattachRules kRules = {
    .colours = &kColours,
    .switchCount = OBJT_SWITCH_COUNT,
    .switchTypeNames = AnimSwitchTypeNames,
    .switchTypes = OBJT_SWITCH_TYPES,
    .switchRule = SwitchRule,
    .bounce = Bounce,
    .bounceChanged = Build,
    .closeChoice = [](EduiMenu *menu) { objt.pendingClose = menu; },
};

void OpenSwitchMenu(EduiMenu *menu, EduiItem *, uint32_t) {
    edattachOpenSwitch(&kRules, menu);
}

void OpenBounciness(EduiMenu *menu, EduiItem *, uint32_t) {
    edattachOpenBounce(&kRules, menu);
}

void SaveCmd(EduiMenu *, EduiItem *, uint32_t) {
    edobjtSaveCommand();
}
void LoadCmd(EduiMenu *, EduiItem *, uint32_t) {
    edobjtLoadCommand();
}
void ResetCmd(EduiMenu *, EduiItem *, uint32_t) {
    edobjtResetAnims();
}

void SnapToggle(EduiMenu *, EduiItem *item, uint32_t) {
    ObjtEditorState &e = E();
    // Id 0 is the "Snap Y" row and id 1 the "Snap XZ" row of BuildOptions.
    int &flag = IdOf(item) == 0 ? e.snapY : e.snapXZ;
    flag = Ticked(item) ? 1 : 0;
    // Switching a snap on makes the present cursor the origin of the grid. Both snaps share
    // snapRef, so turning on the second moves the origin of the first too. Switching off moves the
    // camera to the snapped cursor; without that the cursor would jump to the camera's unsnapped
    // place on the next update.
    if (flag)
        e.snapRef = e.cursor;
    else
        CameraTo(e.cursor);
}

const EdmenusCommand kOptionRows[] = {
    {"Instance Select", OpenInstances},
    {"Anim Properties...", OpenAnim},
    {"Waypoint Properties...", OpenWaypoint},
    {"Attached Particles...", OpenParticles},
    {"Attached Sounds...", OpenSounds},
    {"Bounciness...", OpenBounciness},
    {"Save Objects", SaveCmd},
    {"Load Objects", LoadCmd},
    {"Reset Anims", ResetCmd},
};

void BuildOptions() {
    EduiMenu *m = edmenusOptions(220, nullptr, OptionsClosed, &kColours, kOptionRows);
    objt.options = m;
    if (!m)
        return;
    Add(m, eduiItemCreateToggle(Id(0), &kColours, 0, 1, SnapToggle, "Snap Y"));
    Add(m, eduiItemCreateToggle(Id(1), &kColours, 0, 2, SnapToggle, "Snap XZ"));
}

// Closes the submenus from the deepest upwards, so that no menu is destroyed while another still
// hangs from it. The root stays; its owner decides whether to destroy it.
void CloseChain(EduiMenu *root) {
    while (root && root->child) {
        EduiMenu *deepest = eduiMenuDeepest(root);
        eduiMenuClose(deepest);
        eduiMenuDestroy(deepest);
    }
}

// ---- The pad ----

void Step(int *current, int count, uint32_t pressed) {
    // An empty list would make the remainder below divide by zero, and a negative index means
    // nothing is highlighted yet.
    if (count <= 0 || *current < 0)
        return;
    if (pressed & ZOPAD_R1)
        *current = (*current + 1) % count;
    // Adding count - 1 steps back without going negative: with 4 entries, index 0 becomes 3 % 4 =
    // 3. R1 and R2 pressed together cancel out.
    if (pressed & ZOPAD_R2)
        *current = (*current + count - 1) % count;
}

void StepObject(uint32_t pressed) {
    ObjtEditorState &e = E();
    if (e.current < 0 || !(pressed & (ZOPAD_R1 | ZOPAD_R2)))
        return;
    // Adding the table size less one, modulo the table size, is one slot backwards. R1 wins when
    // both buttons are pressed.
    const int dir = (pressed & ZOPAD_R1) ? 1 : OBJT_MAX_OBJECTS - 1;
    // Deleted objects leave gaps, so free slots are passed over. The last round comes back to the
    // starting slot, so a lone object stays selected.
    for (int k = 0, i = e.current; k < OBJT_MAX_OBJECTS; k++) {
        i = (i + dir) % OBJT_MAX_OBJECTS;
        if (ObjtSlotInUse(i)) {
            e.current = i;
            return;
        }
    }
}

// Each button leaves its own mode if that is on, and otherwise enters it only with an object
// selected and no other mode active. Waypoint mode starts on waypoint 0, the object's own
// position. Emitters and sounds may be absent, so their highlight starts at -1 and is picked by
// Follow.
void ModeKeys(uint32_t pressed) {
    ObjtEditorState &e = E();
    const bool can = Cur() != nullptr;
    if (pressed & ZOPAD_CROSS) {
        if (e.waypointMode)
            e.waypointMode = 0;
        else if (can && !AnyMode())
            e.waypointMode = 1, e.highlightWaypoint = 0;
    }
    if (pressed & ZOPAD_CIRCLE) {
        if (e.duplicateMode)
            e.duplicateMode = 0;
        else if (can && !AnyMode())
            e.duplicateMode = 1;
    }
    if (pressed & ZOPAD_SQUARE) {
        if (e.particleMode)
            e.particleMode = 0;
        else if (can && !AnyMode())
            e.particleMode = 1, e.highlightParticle = -1;
    }
    if (pressed & ZOPAD_TRIANGLE) {
        if (e.soundMode)
            e.soundMode = 0;
        else if (can && !AnyMode())
            e.soundMode = 1, e.highlightSound = -1;
    }
}

// Handles the pad while Select is held: the buttons change modes and step through entries, and the
// camera jumps to the chosen one. ModeKeys runs first so that the rest already works in the new
// mode.
void SelectHeld(uint32_t pressed) {
    ObjtEditorState &e = E();
    ModeKeys(pressed);
    if (e.duplicateMode)
        return;
    ObjtRecord *r = Cur();
    // Points at the index that belongs to the active mode, so the stepping below changes that one
    // in place.
    int *entry = e.waypointMode   ? &e.highlightWaypoint
                 : e.particleMode ? &e.highlightParticle
                 : e.soundMode    ? &e.highlightSound
                                  : &e.current;
    // With nothing chosen there is no entry to step from, so the search round the cursor supplies
    // the first. Objects need StepObject because their table has gaps; a record's own lists are
    // stepped by count.
    if (*entry < 0)
        Follow(-1.0f);
    else if (entry == &e.current)
        StepObject(pressed);
    else if (r)
        Step(entry,
             e.waypointMode   ? r->waypointCount
             : e.particleMode ? r->particleCount
                              : r->soundCount,
             pressed);
    // Follow or StepObject may have selected another object, so the earlier pointer may be out of
    // date.
    r = Cur();
    if (!r)
        return;
    if (e.waypointMode && e.highlightWaypoint >= 0 && e.highlightWaypoint < r->waypointCount) {
        CameraTo(r->waypointPos[e.highlightWaypoint]);
    } else if (e.particleMode && e.highlightParticle >= 0 &&
               e.highlightParticle < r->particleCount) {
        const int j = e.highlightParticle;
        CameraTo(Add3(r->waypointPos[0], r->particleOffset[j]));
        // The working angles and type take over the emitter's values, so the direction line and
        // the panel's "Select Type" describe the emitter just reached.
        e.angleX = r->particleAngleX[j];
        e.angleY = r->particleAngleY[j];
        e.selectedParticleType = r->particleType[j];
    } else if (e.soundMode && e.highlightSound >= 0 && e.highlightSound < r->soundCount) {
        const int j = e.highlightSound;
        CameraTo(Add3(r->waypointPos[0], r->soundOffset[j]));
        e.selectedSoundType = r->soundHandle[j];
    } else if (!AnyMode()) {
        CameraTo(r->waypointPos[0]);
    }
}

// Handles the buttons while Select is up. Adding and removing react to a fresh press, once per
// press, whereas Circle is read from held, so the chosen thing follows the cursor for as long as
// the button is down.
void SelectUp(uint32_t held, uint32_t pressed) {
    ObjtEditorState &e = E();
    if (pressed & ZOPAD_SQUARE)
        objt.open = objt.options;
    // What Cross adds depends on the mode. Outside the modes it places a new object, provided an
    // instance has been selected.
    if (pressed & ZOPAD_CROSS) {
        if (e.waypointMode)
            edobjtAddWaypoint(&e.cursor);
        else if (e.duplicateMode)
            edobjtDuplicate(&e.cursor, e.current);
        else if (e.particleMode)
            edobjtAddParticle(&e.cursor);
        else if (e.soundMode)
            edobjtAddSound(&e.cursor);
        else if (e.selectedSpecial >= 0)
            edobjtCreate(&e.cursor, e.selectedSpecial);
    }
    if (held & ZOPAD_CIRCLE) {
        ObjtRecord *r = Cur();
        if (e.waypointMode)
            edobjtSetWaypoint(e.highlightWaypoint, &e.cursor);
        else if (e.particleMode)
            edobjtSetParticlePos(e.highlightParticle, &e.cursor);
        else if (e.soundMode)
            edobjtSetSoundPos(e.highlightSound, &e.cursor);
        else if (!e.duplicateMode && r)
            edobjtMoveTo(e.current, &e.cursor);
    }
    if (pressed & ZOPAD_TRIANGLE) {
        if (e.waypointMode) {
            edobjtRemoveWaypoint(e.highlightWaypoint);
        } else if (e.particleMode) {
            edobjtRemoveParticle(e.current, e.highlightParticle);
            // The index no longer names the emitter that was highlighted, so the choice is left
            // for Follow to make afresh.
            e.highlightParticle = -1;
        } else if (e.soundMode) {
            edobjtRemoveSound(e.current, e.highlightSound);
            // Object deletion below is barred in duplicate mode, so the source cannot vanish while
            // it is being copied.
            e.highlightSound = -1;
        } else if (!e.duplicateMode && e.current >= 0) {
            edobjtDelete(e.current);
            e.current = -1;
        }
    }
}

void PadUpdate(ZoPad *pad) {
    ObjtEditorState &e = E();
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    // With Select held the sticks do not drive the camera; SelectHeld places it instead.
    if (held & ZOPAD_SELECT)
        SelectHeld(pressed);
    else
        edcamUpdate(pad);
    float at[3];
    int ax, ay;
    edcamGet(at, &ax, &ay);
    // The camera has moved by now, so the buttons handled next act on this update's cursor.
    // Snapping affects the cursor alone, and the camera keeps gliding freely.
    e.cursor = edobjtSnap({at[0], at[1], at[2]});
    if (!(held & ZOPAD_SELECT))
        SelectUp(held, pressed);
    if (e.particleMode) {
        // Pressure sets the speed of turning, and opposite buttons work against each other. angleX
        // is kept between -32768 and 0, while angleY is not limited here.
        e.angleY += int(pad->raw[kPressRight]) - int(pad->raw[kPressLeft]);
        e.angleX += pad->raw[kPressUp];
        if (e.angleX > 0)
            e.angleX = 0;
        e.angleX -= pad->raw[kPressDown];
        if (e.angleX < -32768)
            e.angleX = -32768;
    }
}

// The object file's first word, or 0 when the file cannot be read.
int32_t FileVersion(const char *name) {
    // The bytes are put together lowest first, whatever the machine's own order: 13, 0, 0, 0 gives
    // 13. A short read counts as a failure, and since versions start at 1, edobjtLoadCommand turns
    // the 0 away.
    const ZoFileHandle f = ZoFileOpen(name, 0);
    if (f <= 0)
        return 0;
    uint8_t b[4] = {};
    const int n = ZoFileRead(f, b, 4);
    ZoFileClose(f);
    return n == 4 ? int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                            uint32_t(b[3]) << 24)
                  : 0;
}

// Saving and loading can run with no menu open, and the message box then hangs from the options
// menu.
EduiMenu *MessageParent() {
    return objt.open ? objt.open : objt.options;
}

} // namespace

EditorDescriptor *edobjtDescriptor() {
    return &objt.descriptor;
}

ZoVec edobjtSnap(const ZoVec &c) {
    const ObjtEditorState &e = E();
    // Works in steps of 0.5 measured from ref, not from the world's origin. A value 0.3 above ref
    // gives 2 * 0.55 = 1.1, cut to 1, so ref + 0.5; a value 0.2 above gives 0.9, cut to 0, so ref
    // itself.
    auto snap = [](float v, float ref) {
        return ref + std::trunc(2.0f * (v - ref + 0.25f)) * 0.5f;
    };
    ZoVec out = c;
    if (e.snapY)
        out.y = snap(c.y, e.snapRef.y);
    if (e.snapXZ)
        out.x = snap(c.x, e.snapRef.x), out.z = snap(c.z, e.snapRef.z);
    return out;
}

void edobjtInit() {
    edobjtClearAll();
    // Two materials are made: edobjtEditorDraw uses the first for the cursor and the second for
    // the markers and the panel.
    edmarkerMaterials(objt.materials, 2, false);
    E().selectedSpecial = -1;
    E().waypointMode = 0;
    // The menu outlives a repeated init; building it again would lose the old one. edobjtExit
    // clears the pointer, so the next init makes a new menu.
    if (!objt.options)
        BuildOptions();
}

void edobjtExit() {
    CloseChain(objt.options);
    eduiMenuDestroy(objt.options);
    objt.options = objt.open = nullptr;
}

// Starts with no object, no mode and no snapping. The chosen instance, selectedSpecial, is kept
// from before.
void edobjtEnter() {
    ObjtEditorState &e = E();
    e.current = -1;
    ModesOff();
    e.selectedParticleType = e.selectedSoundType = -1;
    e.snapY = e.snapXZ = 0;
}

// Runs one update of the editor. The result is 1 only when Start was pressed, which also ends the
// active mode, and 0 otherwise.
int edobjtEditorUpdate(ZoPad *pad, float seconds) {
    ObjtEditorState &e = E();
    e.blink += 5;
    if (!pad)
        return 0;
    // When the menu chain reports that it handled the update, the pad is not used for editing as
    // well. The function passed in closes the submenus and then forgets the open menu.
    if (edmenusRunChain(objt.open, pad, seconds, &objt.pendingClose, &objt.closeAll, [] {
            CloseChain(objt.options);
            objt.open = nullptr;
        }))
        return 0;
    PadUpdate(pad);
    // Runs after PadUpdate so that the search uses the new cursor. With Select held, SelectHeld
    // has made the choice and the search must not override it.
    if (!(pad->buttons & ZOPAD_SELECT))
        Follow(1.0f);
    if (pad->pressed & ZOPAD_START) {
        ModesOff();
        return 1;
    }
    return 0;
}

void edobjtSaveCommand() {
    char name[2 * ED_PATH_SIZE];
    // Writing is attempted only when a file name could be formed; a failure of either step shows
    // the error text.
    const int ok = edobjtFileName(name, sizeof name) && edobjtWriteFile(name);
    eduiMessageBox(MessageParent(), ok ? "Saved OK" : "File Save Error", ok);
}

// The file is checked before anything is cleared: a missing file or one of
// a newer version leaves the objects as they are and says so.
void edobjtLoadCommand() {
    char name[2 * ED_PATH_SIZE];
    int ok = edobjtFileName(name, sizeof name) && ZoFileExists(name);
    if (ok) {
        const int32_t version = FileVersion(name);
        ok = version >= 1 && version <= OBJT_FILE_VERSION;
    }
    if (ok) {
        edobjtClearAll();
        ok = edobjtReadFile(name);
    }
    eduiMessageBox(MessageParent(), ok ? "Loaded OK" : "File Load Error", ok);
}

void *edobjtOpenMenu() {
    return objt.open;
}

void edobjtEditorDraw(int, int) {
    const ObjtEditorState &e = E();
    edcamApply();
    ZoMtl *cursorMtl = objt.materials[0], *marker = objt.materials[1];
    const ZoVec &c = e.cursor;
    edDrawCross(0xFFFFFFFFu, cursorMtl, c.x, c.y, c.z, 0.5f);
    if (e.particleMode) {
        ZoVec d = {0.0f, 0.375f, 0.0f}, t;
        // The line starts upright, is tilted about Z by angleX and then swung about Y by angleY.
        // In the other order the turn about Y would leave an upright line unchanged.
        ZoVecRotateZ(&t, &d, ZoAngle(e.angleX));
        ZoVecRotateY(&d, &t, ZoAngle(e.angleY));
        ZoPrimVtx v[2] = {};
        v[0].x = c.x, v[0].y = c.y, v[0].z = c.z, v[0].colour = 0xFF0000FFu;
        v[1].x = c.x + d.x, v[1].y = c.y + d.y, v[1].z = c.z + d.z, v[1].colour = 0xFF0000FFu;
        ZoRndrLine3D(v, cursorMtl, nullptr);
    }
    ObjtRecord *r = Cur();
    // Previews at the cursor what Cross would place: the source's special while duplicating,
    // otherwise the selected instance. Blink grows by 5 per update, so the preview shows for 15
    // updates out of every 30.
    if (!e.waypointMode && !e.particleMode && e.blink % 150 < 75) {
        const int special = e.duplicateMode && r ? r->special : e.selectedSpecial;
        const int index = edobjtSpecialObjectIndex(special);
        if (objt.scene && index >= 0 && index < objt.scene->objectCount) {
            VuMtx at;
            ZoMtxTranslation(&at, &c);
            ZoRndrSpecialObj(objt.scene->objects[index], &at);
        }
    }
    edmarkerInfoBox(5920, 2640, 3520, 880, marker);
    if (ZoQFnt *font = ZoQFntDefault) {
        // Must be paired with the pop at the end of the panel, or later text would be drawn in
        // this coordinate mode.
        ZoQFntPushCoordMode(1);
        edmarkerInfoTitle(font, 5920, 2640);
        const char *sel = SpecialName(e.selectedSpecial);
        ZoQFntPrintf(font, 6080, 2800, 0, "Curr Inst: %s", sel ? sel : "<none>");
        const char *locked = r ? SpecialName(r->special) : nullptr;
        if (r && (e.waypointMode || e.particleMode || e.soundMode)) {
            ZoQFntPrintf(font, 6080, 2960, 0, "Locked to: %s", locked ? locked : "");
            if (e.waypointMode) {
                ZoQFntPrintf(font, 6160, 3120, 0, "Waypoints: %d (Max %d)", r->waypointCount,
                             OBJT_MAX_WAYPOINTS);
                // The index counts from 0 and is shown counting from 1.
                if (e.highlightWaypoint >= 0)
                    ZoQFntPrintf(font, 6160, 3280, 0, "HiLite WP: %d", e.highlightWaypoint + 1);
                else
                    ZoQFntPrintf(font, 6160, 3280, 0, "HiLite WP: <none>");
            } else if (e.particleMode) {
                ZoQFntPrintf(font, 6160, 3120, 0, "Particles: %d (Max %d)", r->particleCount,
                             OBJT_MAX_PARTICLES);
                const DebrisType *t =
                    e.selectedParticleType > 0 ? DebrisGetType(e.selectedParticleType) : nullptr;
                ZoQFntPrintf(font, 6160, 3280, 0, "Select Type: %s", t ? t->name : "<none>");
            } else {
                ZoQFntPrintf(font, 6160, 3120, 0, "Sounds: %d (Max %d)", r->soundCount,
                             OBJT_MAX_SOUNDS);
                const char *t =
                    e.selectedSoundType >= 0 ? edSoundTypeName(e.selectedSoundType) : nullptr;
                ZoQFntPrintf(font, 6160, 3280, 0, "Select Type: %s", t ? t : "<none>");
            }
        } else {
            ZoQFntPrintf(font, 6080, 2960, 0, "Highlight: %s", r && locked ? locked : "<none>");
        }
        ZoQFntPrintf(font, 6080, 3440, 0, "%5.2f", double(c.x));
        ZoQFntPrintf(font, 7200, 3440, 0, "%5.2f", double(c.y));
        ZoQFntPrintf(font, 8320, 3440, 0, "%5.2f", double(c.z));
        ZoQFntPopCoordMode();
    }
    if (r) {
        const ZoVec &w0 = r->waypointPos[0];
        // The box on the object shows the active mode by its colour, and the waypoint, particle
        // and sound modes use the same colour for the highlighted star.
        const uint32_t colour = e.waypointMode    ? 0xFF0000FFu
                                : e.duplicateMode ? 0xFF00D0FFu
                                : e.particleMode  ? 0xFF00FF00u
                                : e.soundMode     ? 0xFFFF0000u
                                                  : 0xFFFFFFFFu;
        edDrawBox(0, 0, 0, 0, 0, colour, marker, w0.x, w0.y, w0.z, 0.5f, 0.5f, 0.5f);
        // The path is also shown outside the modes, but a waypoint is picked out only in waypoint
        // mode. A line joins each waypoint to the one before, so three waypoints give two lines.
        if (e.waypointMode || !AnyMode()) {
            for (int i = 0; i < r->waypointCount; i++) {
                const ZoVec &p = r->waypointPos[i];
                const bool hi = e.waypointMode && i == e.highlightWaypoint;
                edDrawStar(hi ? 0xFF0000FFu : 0xFFFFFFFFu, marker, p.x, p.y, p.z, 0.25f);
                if (i > 0) {
                    ZoPrimVtx v[2] = {};
                    const ZoVec &q = r->waypointPos[i - 1];
                    v[0].x = q.x, v[0].y = q.y, v[0].z = q.z, v[0].colour = 0xFFFFFFFFu;
                    v[1].x = p.x, v[1].y = p.y, v[1].z = p.z, v[1].colour = 0xFFFFFFFFu;
                    ZoRndrLine3D(v, marker, nullptr);
                }
            }
        } else if (e.particleMode) {
            for (int j = 0; j < r->particleCount; j++) {
                // An entry without a resolved type gets no star.
                if (r->particleType[j] < 0)
                    continue;
                const ZoVec p = Add3(w0, r->particleOffset[j]);
                const bool hi = j == e.highlightParticle;
                edDrawStar(hi ? 0xFF00FF00u : 0xFFFFFFFFu, marker, p.x, p.y, p.z, 0.25f);
                const DebrisType *t = DebrisGetType(r->particleType[j]);
                // The box takes its size from the type's randStart and is turned by the editor's
                // working angles, not by those stored in the record.
                if (hi && t && t->genSort == 0)
                    edDrawBox(e.angleX, e.angleY, 0, 0, 0, 0xFF008000u, marker, p.x, p.y, p.z,
                              t->randStart[0], t->randStart[1], t->randStart[2]);
            }
        } else if (e.soundMode) {
            for (int j = 0; j < r->soundCount; j++) {
                if (r->soundHandle[j] == -1)
                    continue;
                const ZoVec p = Add3(w0, r->soundOffset[j]);
                edDrawStar(j == e.highlightSound ? 0xFFFF0000u : 0xFFFFFFFFu, marker, p.x, p.y, p.z,
                           0.25f);
            }
        }
    }
    // Drawn last so that the menu lies over the scene markers and the panel.
    if (objt.open)
        eduiMenuDraw(objt.open);
}
