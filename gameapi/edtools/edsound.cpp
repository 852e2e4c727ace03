// The editors' "Attached Sounds" menus. Menu callbacks carry no context, so
// the table of the editor whose menu opened last is kept in the module's
// state until the next one opens; each sub-menu is destroyed when it closes.
#include "gameapi/edtools/edsound.h"

#include <cmath>
#include <cstdio>

#include "gameapi/edtools/edsound_local.h"
#include "gameapi/edtools/edui.h"

// Shows and edits an editor's attached sounds through the table of pointers and callbacks it
// supplies. edsoundOpenAttached stores the table, and the callbacks of the menus below it reach it
// again through M(). Edits are written straight into the editor's record by way of an EdsoundSlot,
// fetched anew in each callback because the highlighted sound may have changed or gone. Menus that
// a choice finishes with are passed to closeChoice, not closed on the spot.
EdsoundState Edsound;

void edsoundReset() {
    Edsound = EdsoundState{};
}

namespace {

const EdsoundMenus &M() {
    // Needs a table: valid only after edsoundOpenAttached and until edsoundReset.
    return *Edsound.menus;
}

EduiMenu *Sub(EduiMenu *parent, int w, int h, const char *title) {
    // Set off from the parent so that its top and left edge stay visible. eduiMenuDestroyCb as the
    // close callback means nobody here has to keep the pointer.
    return eduiMenuCreate(parent->x + 10, parent->y + 40, w, h, nullptr, eduiMenuDestroyCb, title);
}

bool Highlighted(EdsoundSlot *out) {
    return M().slot(*M().highlighted, out);
}

void Choice(EduiMenu *m, int value, int current, EduiCallback chosen, const char *label) {
    EduiItem *i =
        eduiMenuAddMade(m, eduiItemCreateChoice(eduiId(value), M().colours, value == current, 1,
                                                chosen, label ? label : ""));
    // Moves the menu's cursor as well as the tick, so a long type list opens at the type in use.
    if (i && M().listOnCurrent && value == current)
        m->current = i;
}

void Types(EduiMenu *m, bool none, EduiCallback chosen) {
    const int current = *M().selectedType;
    // A type of -1 is turned into the id of "NONE" so that this item is the ticked one; in the
    // loop below -1 matches no type.
    if (none)
        Choice(m, EDSOUND_NONE, current >= 0 ? current : EDSOUND_NONE, chosen, "NONE");
    for (int t = 0; t < M().typeCount(); t++)
        Choice(m, t, current, chosen, M().typeName(t));
}

// Translates the "NONE" id back to -1, the value stored for no type.
void TypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    *M().selectedType = eduiIdOf(item) == EDSOUND_NONE ? -1 : eduiIdOf(item);
    M().closeChoice(menu);
}

void HighlightedTypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    EdsoundSlot s;
    // If the sound is gone nothing is written, but the menu still closes.
    if (Highlighted(&s)) {
        *s.type = eduiIdOf(item);
        const char *n = M().typeName(eduiIdOf(item));
        // Cuts the name to the field and terminates it: with nameSize 8, "explosion" is stored as
        // "explosi". A type without a name stores an empty string.
        std::snprintf(s.name, size_t(s.nameSize), "%s", n ? n : "");
        *M().selectedType = eduiIdOf(item);
    }
    M().closeChoice(menu);
}

void OpenType(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, M().typeW, M().typeH, "Sound Type");
    if (m)
        Types(m, true, TypeChosen);
    eduiMenuOpenOrFree(menu, m);
}

void OpenHighlightedType(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, M().highlightedW, M().highlightedH, "Highlighted Sound Type");
    if (m)
        Types(m, false, HighlightedTypeChosen);
    eduiMenuOpenOrFree(menu, m);
}

// Ids of the settings items, by which Value tells them apart.
enum : int { kRepeating, kRepeatEvery, kTriggerTime };

void Value(EduiMenu *menu, EduiItem *item, uint32_t) {
    EdsoundSlot s;
    if (!Highlighted(&s))
        return;
    const float v = static_cast<const EduiNumberItem *>(item)->value;
    switch (eduiIdOf(item)) {
    case kRepeating:
        // The settings menu shows the other time item now.
        *s.repeating = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
        *s.time = *s.repeating ? 50.0f : 1.0f;
        if (menu)
            M().closeChoice(menu);
        break;
    case kRepeatEvery:
        *s.time = M().wholeRepeat ? float(std::lround(v)) : v;
        break;
    case kTriggerTime:
        *s.time = v;
        break;
    }
}

void OpenSettings(EduiMenu *menu, EduiItem *, uint32_t) {
    EdsoundSlot s;
    if (!Highlighted(&s))
        return;
    EduiMenu *m = Sub(menu, 250, 300, M().settingsTitle);
    if (!m)
        return;
    const EduiColourSet *c = M().colours;
    eduiMenuAddMade(m, eduiItemCreateCommand(nullptr, c, 0, 0, OpenHighlightedType,
                                             "Highlighted Sound Type..."));
    eduiMenuAddMade(
        m, eduiItemCreateToggle(eduiId(kRepeating), c, *s.repeating, 1, Value, "Repeating Sound"));
    // Filled by triggerTop and read only in the branch where it returned true.
    float top;
    if (*s.repeating) {
        // The time is raised to the item's minimum before the cast: 0.25 shows as 1, where the
        // cast alone would give 0. The record keeps 0.25 until Value is called.
        eduiMenuAddMade(m, eduiItemCreateInt(eduiId(kRepeatEvery), c, 0, Value, 1, 99,
                                             int(std::fmin(std::fmax(*s.time, 1.0f), 100.0f)),
                                             "Repeat Every"));
    } else if (M().triggerTop(&top)) {
        EduiItem *i =
            eduiMenuAddMade(m, eduiItemCreateFloat(eduiId(kTriggerTime), c, 0, Value,
                                                   "Sound Trigger Time", 1.0f, top, *s.time));
        if (i) {
            eduiItemSetFormat(i, "(%1.01f)");
            eduiItemSetStep(i, 0.1f);
        }
    }
    eduiMenuOpenOrFree(menu, m);
}

} // namespace

void edsoundOpenAttached(const EdsoundMenus *menus, EduiMenu *parent) {
    // Only the pointer is kept, so the table must outlive the menus opened from it. It is stored
    // before the editing() test, so even a call that opens nothing replaces the previous editor's
    // table.
    Edsound.menus = menus;
    if (!menus->editing())
        return;
    EduiMenu *m = Sub(parent, 250, 300, "Attached Sounds");
    if (!m)
        return;
    eduiMenuAddMade(
        m, eduiItemCreateCommand(nullptr, menus->colours, 0, 0, OpenType, "Sound Type..."));
    // Decided when the menu is built: a sound highlighted later gets its settings command at the
    // next opening.
    if (*menus->highlighted >= 0)
        eduiMenuAddMade(m, eduiItemCreateCommand(nullptr, menus->colours, 0, 0, OpenSettings,
                                                 menus->settingsCommand));
    eduiMenuOpenOrFree(parent, m);
}
