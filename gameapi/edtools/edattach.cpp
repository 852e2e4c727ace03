// The attached-particle, attached-sound, switch and bounciness menus. Menu
// callbacks carry no context, so the tables of the editor whose menu opened
// last are kept in the module's state; each sub-menu is destroyed when it
// closes.
#include "gameapi/edtools/edattach.h"

#include <cmath>
#include <cstdio>

#include "gameapi/edtools/edattach_local.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edui.h"

// Holds borrowed pointers to the editors' tables. The callbacks use them without a test, so a
// table has to be set before its menu opens and must stay alive until that menu closes.
EdattachState Edattach;

// Call this with no menu of this module open, since the callbacks of an open one would lose their
// tables.
void edattachReset() {
    Edattach = EdattachState{};
}

namespace {

// Places the sub-menu 10 right of and 40 below its parent, so a parent at (20, 5) gives (30, 45).
// The result can be null, and callers test it before adding items.
EduiMenu *Sub(EduiMenu *parent, int w, int h, const char *title) {
    return eduiMenuCreate(parent->x + 10, parent->y + 40, w, h, nullptr, eduiMenuDestroyCb, title);
}

// Valid only for items created as numbers; the cast isn't checked.
float Value(const EduiItem *item) {
    return static_cast<const EduiNumberItem *>(item)->value;
}

bool Ticked(const EduiItem *item) {
    return item->flags & EDUI_ITEM_SELECTED;
}

// The value doubles as the item's id, which is how the chosen callback learns what was picked. The
// item equal to current is ticked and, with mark set, also becomes the menu's current item, so the
// list opens on it.
EduiItem *Choice(EduiMenu *m, const EduiColourSet *colours, bool mark, int value, int current,
                 EduiCallback chosen, const char *label) {
    EduiItem *i = eduiMenuAddMade(m, eduiItemCreateChoice(eduiId(value), colours, value == current,
                                                          1, chosen, label ? label : ""));
    if (i && mark && value == current)
        m->current = i;
    return i;
}

// ---- Particles ----

const EdattachParticles &P() {
    return *Edattach.particles;
}

// On success out holds pointers into the editor's own data, so writing through them edits the
// attachment itself. On false nothing in out may be used.
bool Highlighted(EdattachParticle *out) {
    return P().slot(*P().highlighted, out);
}

// "NONE" (0) and every existing type from 1 up.
void Types(EduiMenu *m, bool none, EduiCallback chosen, int current) {
    // No selection is stored as -1 but listed as id 0, so -1 is turned into 0 here to get NONE
    // ticked.
    if (none)
        Choice(m, P().colours, P().listOnCurrent, 0, current > 0 ? current : 0, chosen, "NONE");
    // Types without a name are left out but the ids aren't renumbered, so an id always remains the
    // real type.
    for (int t = 1; t < P().typeCount(); t++)
        if (const char *name = P().typeName(t))
            Choice(m, P().colours, P().listOnCurrent, t, current, chosen, name);
}

// Undoes the mapping of the list: id 0 (NONE) is stored as -1, while id 3 is stored as 3.
void TypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    *P().selectedType = eduiIdOf(item) > 0 ? eduiIdOf(item) : -1;
    P().closeChoice(menu);
}

// Type number and name are changed together, because the name is what gets written to the file. An
// unnamed type or a missing slot changes nothing, but the list still closes. The selected type
// follows, so the next new particle matches this one.
void HighlightedTypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    EdattachParticle p;
    const char *name = P().typeName(eduiIdOf(item));
    if (name && Highlighted(&p)) {
        *p.type = eduiIdOf(item);
        // A name longer than the slot's buffer is cut to nameSize - 1 characters and still ends in
        // a zero.
        std::snprintf(p.name, size_t(p.nameSize), "%s", name);
        *P().selectedType = eduiIdOf(item);
    }
    P().closeChoice(menu);
}

void OpenType(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, 250, 250, "Particle Type");
    if (m)
        Types(m, true, TypeChosen, *P().selectedType);
    eduiMenuOpenOrFree(menu, m);
}

// NONE isn't offered here: an existing particle can change its type but not lose it.
void OpenHighlightedType(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, 250, 200, "Highlighted Particle Type");
    if (m)
        Types(m, false, HighlightedTypeChosen, P().highlightedListType());
    eduiMenuOpenOrFree(menu, m);
}

// Serves both setting items: id 0 is the rate, rounded to the nearest whole number (2.6 becomes
// 3), and the other id is the toggle. The slot is looked up again on each change, so the edit goes
// to whichever particle is highlighted at that moment.
void ParticleValue(EduiMenu *, EduiItem *item, uint32_t) {
    EdattachParticle p;
    if (!Highlighted(&p))
        return;
    if (eduiIdOf(item) == 0)
        *p.rate = int(std::lround(Value(item)));
    else
        *p.onlyMoving = Ticked(item) ? 1 : 0;
}

void OpenParticleSettings(EduiMenu *menu, EduiItem *, uint32_t) {
    EdattachParticle p;
    if (!Highlighted(&p))
        return;
    EduiMenu *m = Sub(menu, 250, 300, "Highlighted Particle Settings");
    if (!m)
        return;
    const EduiColourSet *c = P().colours;
    eduiMenuAddMade(m, eduiItemCreateCommand(nullptr, c, 0, 0, OpenHighlightedType,
                                             "Highlighted Particle Type..."));
    eduiMenuAddMade(m, eduiItemCreateInt(eduiId(0), c, 0, ParticleValue, P().rateMin, P().rateRange,
                                         *p.rate, P().rateLabel));
    eduiMenuAddMade(
        m, eduiItemCreateToggle(eduiId(1), c, *p.onlyMoving, 1, ParticleValue, "Only On Moving"));
    eduiMenuOpenOrFree(menu, m);
}

// ---- Sounds ----

const EdattachSounds &S() {
    return *Edattach.sounds;
}

bool HighlightedSound(EdattachSound *out) {
    return S().slot(*S().highlighted, out);
}

// Sounds count from 0, so 0 is a real sound and can't stand for none as it does for particles. A
// stored -1 is listed as EDATTACH_NO_SOUND instead, and SoundTypeChosen turns it back.
void SoundTypes(EduiMenu *m, bool none, EduiCallback chosen) {
    const int current = *S().selectedType;
    if (none)
        Choice(m, S().colours, S().listOnCurrent, EDATTACH_NO_SOUND,
               current >= 0 ? current : EDATTACH_NO_SOUND, chosen, "NONE");
    for (int t = 0; t < S().typeCount(); t++)
        Choice(m, S().colours, S().listOnCurrent, t, current, chosen, S().typeName(t));
}

void SoundTypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    *S().selectedType = eduiIdOf(item) == EDATTACH_NO_SOUND ? -1 : eduiIdOf(item);
    S().closeChoice(menu);
}

// Unlike the particle version, a type without a name is accepted and stored with an empty name.
void HighlightedSoundTypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    EdattachSound s;
    if (HighlightedSound(&s)) {
        *s.type = eduiIdOf(item);
        const char *n = S().typeName(eduiIdOf(item));
        std::snprintf(s.name, size_t(s.nameSize), "%s", n ? n : "");
        *S().selectedType = eduiIdOf(item);
    }
    S().closeChoice(menu);
}

void OpenSoundType(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, S().typeW, S().typeH, "Sound Type");
    if (m)
        SoundTypes(m, true, SoundTypeChosen);
    eduiMenuOpenOrFree(menu, m);
}

void OpenHighlightedSoundType(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, S().highlightedW, S().highlightedH, "Highlighted Sound Type");
    if (m)
        SoundTypes(m, false, HighlightedSoundTypeChosen);
    eduiMenuOpenOrFree(menu, m);
}

enum : int { kRepeating, kRepeatEvery, kTriggerTime };

void SoundValue(EduiMenu *menu, EduiItem *item, uint32_t) {
    EdattachSound s;
    if (!HighlightedSound(&s))
        return;
    const float v = static_cast<const EduiNumberItem *>(item)->value;
    switch (eduiIdOf(item)) {
    // The time field has two meanings, the interval of a repeating sound or the trigger time of a
    // single one, so a value from the old mode is replaced by a fresh start: 50 when repeating, 1
    // when not.
    case kRepeating:
        // The settings menu shows the other time item now.
        *s.repeating = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
        *s.time = *s.repeating ? 50.0f : 1.0f;
        if (menu)
            S().closeChoice(menu);
        break;
    // Editors that keep whole intervals round here, so 12.6 is stored as 13; the others keep the
    // fraction.
    case kRepeatEvery:
        *s.time = S().wholeRepeat ? float(std::lround(v)) : v;
        break;
    case kTriggerTime:
        *s.time = v;
        break;
    }
}

void OpenSoundSettings(EduiMenu *menu, EduiItem *, uint32_t) {
    EdattachSound s;
    if (!HighlightedSound(&s))
        return;
    EduiMenu *m = Sub(menu, 250, 300, S().settingsTitle);
    if (!m)
        return;
    const EduiColourSet *c = S().colours;
    eduiMenuAddMade(m, eduiItemCreateCommand(nullptr, c, 0, 0, OpenHighlightedSoundType,
                                             "Highlighted Sound Type..."));
    eduiMenuAddMade(m, eduiItemCreateToggle(eduiId(kRepeating), c, *s.repeating, 1, SoundValue,
                                            "Repeating Sound"));
    float top;
    // Only one time item is shown, chosen by the mode at opening. A sound that doesn't repeat gets
    // its item only if triggerTop supplies an upper value; otherwise the menu has no time item.
    if (*s.repeating) {
        // Minimum 1 and range 99 give 1 to 100, and the starting value is clamped to match: 0.4
        // shows as 1, 250 as 100, and 12.7 is cut to 12. The stored time stays as it was until the
        // item is changed.
        eduiMenuAddMade(m, eduiItemCreateInt(eduiId(kRepeatEvery), c, 0, SoundValue, 1, 99,
                                             int(std::fmin(std::fmax(*s.time, 1.0f), 100.0f)),
                                             "Repeat Every"));
    } else if (S().triggerTop(&top)) {
        EduiItem *i =
            eduiMenuAddMade(m, eduiItemCreateFloat(eduiId(kTriggerTime), c, 0, SoundValue,
                                                   "Sound Trigger Time", 1.0f, top, *s.time));
        if (i) {
            eduiItemSetFormat(i, "(%1.01f)");
            eduiItemSetStep(i, 0.1f);
        }
    }
    eduiMenuOpenOrFree(menu, m);
}

// ---- Switch rule and bounciness ----

const EdattachRules &R() {
    return *Edattach.rules;
}

void SwitchTypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    EdattachSwitch s;
    if (R().switchRule(&s))
        *s.type = eduiIdOf(item);
    R().closeChoice(menu);
}

void OpenSwitchType(EduiMenu *menu, EduiItem *, uint32_t) {
    EdattachSwitch s;
    // The menu is created only when there is a switch rule, so the null test below also guarantees
    // that s has been filled.
    EduiMenu *m = R().switchRule(&s) ? Sub(menu, 250, 200, "Switch Type") : nullptr;
    if (!m)
        return;
    for (int t = 0; t < R().switchTypes; t++)
        Choice(m, R().colours, true, t, *s.type, SwitchTypeChosen, R().switchTypeNames[t]);
    eduiMenuOpenOrFree(menu, m);
}

void SwitchValue(EduiMenu *, EduiItem *item, uint32_t) {
    EdattachSwitch s;
    if (!R().switchRule(&s))
        return;
    const float v = Value(item);
    switch (eduiIdOf(item)) {
    // With 10 switches, 9 is stored as 9, while 10 or more and anything negative become -1.
    case 0: {
        // The editor's id past the last switch names none.
        const int id = int(std::lround(v));
        *s.id = id >= 0 && id < R().switchCount ? id : -1;
        break;
    }
    case 1:
        *s.delay = v;
        break;
    case 2:
        *s.var = v;
        break;
    }
}

// The ids follow the row order in edattachOpenBounce: 0 gravity, 1 tension, 2 damping. Reordering
// the rows without changing this would write to the wrong field.
void BounceValue(EduiMenu *, EduiItem *item, uint32_t) {
    EdattachBounce b;
    if (!R().bounce(&b))
        return;
    *(eduiIdOf(item) == 0 ? b.gravity : eduiIdOf(item) == 1 ? b.tension : b.damping) = Value(item);
    // Called after the write, so the editor sees the new value.
    R().bounceChanged();
}

// An attachment list: the command of new ones' type and, with one
// highlighted (a settings label), the command of its settings.
void OpenList(EduiMenu *parent, const EduiColourSet *c, const char *title, const char *typeLabel,
              EduiCallback openType, const char *settingsLabel, EduiCallback openSettings) {
    // A null settingsLabel leaves the settings command out, which is how the callers hide it when
    // nothing is highlighted.
    EduiMenu *m = Sub(parent, 250, 300, title);
    if (!m)
        return;
    eduiMenuAddMade(m, eduiItemCreateCommand(nullptr, c, 0, 0, openType, typeLabel));
    if (settingsLabel)
        eduiMenuAddMade(m, eduiItemCreateCommand(nullptr, c, 0, 0, openSettings, settingsLabel));
    eduiMenuOpenOrFree(parent, m);
}

} // namespace

void edattachOpenParticles(const EdattachParticles *menus, EduiMenu *parent) {
    // Stored before anything opens, because each callback below reaches its editor only through
    // this pointer. It is replaced even when the editor isn't editing and no menu appears.
    Edattach.particles = menus;
    if (menus->editing())
        OpenList(parent, menus->colours, "Attached Particles", "Particle Type...", OpenType,
                 *menus->highlighted >= 0 ? menus->settingsCommand : nullptr, OpenParticleSettings);
}

void edattachOpenSounds(const EdattachSounds *menus, EduiMenu *parent) {
    // Sounds have their own pointer, so opening this list leaves the particle table in place.
    Edattach.sounds = menus;
    if (menus->editing())
        OpenList(parent, menus->colours, "Attached Sounds", "Sound Type...", OpenSoundType,
                 *menus->highlighted >= 0 ? menus->settingsCommand : nullptr, OpenSoundSettings);
}

void edattachOpenSwitch(const EdattachRules *rules, EduiMenu *parent) {
    Edattach.rules = rules;
    EdattachSwitch s;
    if (!rules->switchRule(&s))
        return;
    EduiMenu *m = Sub(parent, 180, 250, "Switch Menu");
    const EduiColourSet *c = rules->colours;
    if (!m)
        return;
    eduiMenuAddMade(m, eduiItemCreateCommand(nullptr, c, 0, 0, OpenSwitchType, "Switch Type..."));
    // Minimum -1 and range 129 let the id run from -1 (none) to 128, whatever the number of
    // switches; SwitchValue turns ids beyond the last switch into -1.
    eduiMenuAddMade(m,
                    eduiItemCreateInt(eduiId(0), c, 0, SwitchValue, -1, 129, *s.id, "Switch ID"));
    eduiMenuAddMade(m, eduiItemCreateFloat(eduiId(1), c, 0, SwitchValue, "Switch Delay", 0.0f,
                                           20.0f, *s.delay));
    eduiMenuAddMade(
        m, eduiItemCreateFloat(eduiId(2), c, 0, SwitchValue, "Switch Var", 0.0f, 20.0f, *s.var));
    eduiMenuOpenOrFree(parent, m);
}

void edattachOpenBounce(const EdattachRules *rules, EduiMenu *parent) {
    Edattach.rules = rules;
    EdattachBounce b;
    EduiMenu *m = rules->bounce(&b) ? Sub(parent, 250, 300, "Bounciness") : nullptr;
    if (!m)
        return;
    // Each row gives a minimum and a range rather than a maximum, so gravity runs from -0.1 to 0.1
    // and the other two from 0 to 1. The values are copies taken at opening; edits go back through
    // BounceValue.
    const struct {
        const char *label;
        float min, range, value;
    } rows[3] = {{"Player Grav", -0.1f, 0.2f, *b.gravity},
                 {"Tension", 0.0f, 1.0f, *b.tension},
                 {"Damping", 0.0f, 1.0f, *b.damping}};
    for (int i = 0; i < 3; i++)
        eduiMenuAddMade(m, eduiItemCreateFloat(eduiId(i), rules->colours, 0, BounceValue,
                                               rows[i].label, rows[i].min, rows[i].range,
                                               rows[i].value));
    eduiMenuOpenOrFree(parent, m);
}

// Var is written before delay, the reverse of the menu's order. Both are floats, so swapped
// arguments would compile and quietly exchange the two in the file.
void edattachWriteSwitch(int32_t type, int32_t id, float var, float delay) {
    edfileWriteInt(type);
    edfileWriteInt(id);
    edfileWriteFloat(var);
    edfileWriteFloat(delay);
}

// The name is a fixed-width field: nameSize bytes are written however short the text is, so the
// buffer must really be that large. A reader has to use the same width and the same order of
// fields.
void edattachWriteParticle(const char *name, int nameSize, int32_t rate, int32_t onlyMoving,
                           const float *offset, int16_t angleA, int16_t angleB) {
    edfileWrite(name, nameSize);
    edfileWriteInt(rate);
    edfileWriteInt(onlyMoving);
    edfileWriteVector(offset);
    edfileWriteShort(angleA);
    edfileWriteShort(angleB);
}

// The repeating flag comes before the time because it decides whether that time is an interval or
// a trigger time.
void edattachWriteSound(const char *name, int nameSize, int32_t repeating, float time,
                        const float *offset) {
    edfileWrite(name, nameSize);
    edfileWriteInt(repeating);
    edfileWriteFloat(time);
    edfileWriteVector(offset);
}

// Three bare floats with nothing to mark them, so only their order tells a reader which is which.
void edattachWriteBounce(float gravity, float tension, float damping) {
    edfileWriteFloat(gravity);
    edfileWriteFloat(tension);
    edfileWriteFloat(damping);
}
