// The creature placement mode's menus: the mode's "Options" and the menus
// below it that edit the selected placement's type, script, references,
// activation, respawns, formation, vision, set and name. Every callback
// that edits does nothing without a selected placement. Number items carry
// the field they edit as their id, so one callback serves each menu.
#include <cstdio>

#include "gameapi/ai/aisys/aieditor_local.h"

using namespace aiedobj;

namespace {

// Each value doubles as a number item's id: Int and Float store it in the item's pointer-sized id,
// and Changed switches on it. The underlying type is intptr_t so that the cast to a pointer and
// back loses nothing.
enum : intptr_t {
    FIELD_SET,
    FIELD_DIFFICULTY,
    FIELD_MIN_RESPAWNS,
    FIELD_MAX_RESPAWNS,
    FIELD_MIN_TIME,
    FIELD_MAX_TIME,
    FIELD_GROUP_SIZE,
    FIELD_STAGGER,
    FIELD_WIDTH,
    FIELD_SPACING_X,
    FIELD_SPACING_Z,
    FIELD_VIEW,
    FIELD_HEAR,
    FIELD_MAX_HEIGHT,
    FIELD_MIN_HEIGHT,
};

// A non-null result also proves that R() is non-null, so callers that test only the placement may
// go on to use the record. Callbacks look the placement up anew instead of keeping a pointer in
// the item.
AIEdCreature *Selected() {
    AIEditorRecord *r = R();
    return r ? r->selectedCreature : nullptr;
}

// The cast is unchecked: it holds for items made by Int, Float or the loop in ScriptParams, not
// for commands, choices or toggles.
float ValueOf(const EduiItem *item) {
    return static_cast<const EduiNumberItem *>(item)->value;
}

// Writes a value back into the item, so that after a clamp the menu shows what was stored and not
// what was dialled in.
void Shown(EduiItem *item, float value) {
    eduiItemSetFloatEx(item, value, 1, 0);
}

// Takes over m in every case: a menu with no items, or one that eduiMenuOpen refuses, is destroyed
// here, so callers must not touch m afterwards. A null m is ignored.
void OpenUnder(EduiMenu *menu, EduiMenu *m) {
    if (!m)
        return;
    if (!m->first || !eduiMenuOpen(menu, m))
        eduiMenuDestroy(m);
}

EduiMenu *SubMenu(const char *title) {
    return eduiMenuCreate(220, 70, 240, 250, AIEditor.font, aieditor_DestroyMenuCb, title);
}

EduiItem *Add(EduiMenu *m, EduiItem *item) {
    return item && m ? eduiMenuAddItem(m, item) : item;
}

void Changed(EduiMenu *, EduiItem *item, uint32_t);

// The toolkit tells a number item's callback of its first value; the
// callback is set after, so making a menu changes nothing (a pair such as
// the respawn times would be clamped by the half not shown yet).
EduiItem *Listening(EduiMenu *m, EduiItem *item, EduiCallback cb) {
    if (item)
        static_cast<EduiNumberItem *>(item)->callback = cb;
    return Add(m, item);
}

// The toolkit wants a low end and a span, not two ends: -1 to 32 is passed as low -1 and span 33.
// Float does the same.
EduiItem *Int(EduiMenu *m, intptr_t field, int lo, int hi, int value, const char *label) {
    return Listening(m,
                     eduiItemCreateInt(reinterpret_cast<void *>(field), &kColours, 0, nullptr, lo,
                                       hi - lo, value, label),
                     Changed);
}

EduiItem *Float(EduiMenu *m, intptr_t field, float lo, float hi, float value, const char *label) {
    return Listening(m,
                     eduiItemCreateFloat(reinterpret_cast<void *>(field), &kColours, 0, nullptr,
                                         label, lo, hi - lo, value),
                     Changed);
}

// Every number item of the placement menus.
void Changed(EduiMenu *, EduiItem *item, uint32_t) {
    AIEdCreature *c = Selected();
    if (!c)
        return;
    AIPlacedCreature &p = c->placed;
    const float v = ValueOf(item);
    const int n = int(v);
    switch (IdOf(item)) {
    case FIELD_SET:
        p.creature_set = uint8_t(n);
        break;
    case FIELD_DIFFICULTY:
        p.activation_difficulty = uint8_t(n);
        break;
    case FIELD_MIN_RESPAWNS:
        // Neither end of a pair may cross the other: the half being edited stops at the half
        // already stored, which is left alone. With a maximum of 5, dialling the minimum to 7
        // stores 5, and Shown puts 5 back in the item. To raise both, the maximum has to go first.
        p.min_respawns = int8_t(n > p.max_respawns ? p.max_respawns : n);
        Shown(item, p.min_respawns);
        break;
    case FIELD_MAX_RESPAWNS:
        p.max_respawns = int8_t(n < p.min_respawns ? p.min_respawns : n);
        Shown(item, p.max_respawns);
        break;
    case FIELD_MIN_TIME:
        p.min_respawn_time = v > p.max_respawn_time ? p.max_respawn_time : v;
        Shown(item, p.min_respawn_time);
        break;
    case FIELD_MAX_TIME:
        p.max_respawn_time = v < p.min_respawn_time ? p.min_respawn_time : v;
        Shown(item, p.max_respawn_time);
        break;
    case FIELD_GROUP_SIZE:
        p.group_size = uint8_t(n);
        // Size, width and both spacings change the formation's slots, so each of these cases
        // recomputes which slots lie on a path; without that, formation_bits would describe the
        // old layout. The stagger time moves nothing and skips it.
        aieditor_FormationMask(c);
        break;
    case FIELD_STAGGER:
        p.stagger_time = v;
        break;
    case FIELD_WIDTH:
        p.formation_width = uint8_t(n);
        aieditor_FormationMask(c);
        break;
    case FIELD_SPACING_X:
        p.spacing_x = v;
        aieditor_FormationMask(c);
        break;
    case FIELD_SPACING_Z:
        p.spacing_z = v;
        aieditor_FormationMask(c);
        break;
    case FIELD_VIEW:
        // The view distance may not be set below the hearing distance: with hearing at 5, a view
        // of 3 is stored and shown as 5. The hearing case below is the mirror, capped at the view
        // distance.
        p.view_distance = v < p.hear_distance ? p.hear_distance : v;
        Shown(item, p.view_distance);
        break;
    case FIELD_HEAR:
        p.hear_distance = v > p.view_distance ? p.view_distance : v;
        Shown(item, p.hear_distance);
        break;
    case FIELD_MAX_HEIGHT:
        p.max_view_height = v;
        break;
    case FIELD_MIN_HEIGHT:
        // The item holds a positive number and the placement a negative height: 2.5 in the menu is
        // stored as -2.5. Vision negates again when it fills the item, so both places must agree
        // on the sign.
        p.min_view_height = -v;
        break;
    default:
        break;
    }
}

// ---- Type ----

void TypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    // The editor's type is set even with no placement selected, since it is the type the next new
    // placement gets.
    AIEditor.creatureType = int32_t(IdOf(item));
    for (EduiItem *i = menu ? menu->first : nullptr; i; i = i->next)
        i->flags = i == item ? (i->flags | EDUI_ITEM_SELECTED) : (i->flags & ~EDUI_ITEM_SELECTED);
    AIEdCreature *c = r ? r->selectedCreature : nullptr;
    // An existing placement is retyped only when it is both selected and under the cursor. Its
    // four vision values are then overwritten with the new type's defaults, so distances set by
    // hand are lost.
    if (c && c == r->underCreature) {
        c->placed.type_id = int16_t(AIEditor.creatureType);
        aieditor_VisionDefaults(c);
    }
}

void SelectType(EduiMenu *menu, EduiItem *, uint32_t) {
    const AISysHookTable &h = AISysHooks;
    if (!h.RouteUserAITypeHook || !h.AITypeNameHook)
        return;
    EduiMenu *m = SubMenu("Select AI Type");
    if (!m)
        return;
    // Walks the route slots from 0. Each choice carries the type the hook returned, not the slot
    // number, because TypeChosen stores the id directly as the type.
    for (int i = 0; m && i < 255; i++) {
        const uint8_t type = h.RouteUserAITypeHook(uint8_t(i));
        // An empty hero slot does not end the list: the level's types follow.
        if (type == 255 && i < AIED_ROUTE_HERO_SLOTS)
            continue;
        if (type == 255)
            break;
        const char *name = h.AITypeNameHook(type);
        aieditor_AddChoice(m, type, type == AIEditor.creatureType, TypeChosen, name ? name : "");
    }
    OpenUnder(menu, m);
}

// ---- Script ----

void ScriptChosen(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    const char *name = AIScriptGetNameByIndex(r ? r->level : nullptr, int(IdOf(item)));
    if (!name)
        return;
    // Goes first because the lines below copy from the editor's script state, which this call
    // fills with the script's name and default parameters.
    aieditor_TakeScriptNamed(name);
    AIEdCreature *c = Selected();
    // Picking the script the placement already has leaves the placement's own parameters and
    // override bits as they are.
    if (!c || SameName(c->placed.script, AIEditor.creatureName2))
        return;
    CopyName(c->placed.script, AIEditor.creatureName2);
    for (int i = 0; i < 4; i++)
        c->placed.params[i] = AIEditor.creatureFloats[i];
    // Bits 1 to 4 mark parameters 0 to 3 as overridden; a new script starts with its own defaults,
    // so all four are cleared. Bit 0, the wall spline flag, must survive.
    c->placed.option_bits &= ~0x1e;
}

void SelectScript(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    AIEdCreature *c = Selected();
    if (!c)
        return;
    EduiMenu *m = SubMenu("Select Script");
    if (!m)
        return;
    // n counts every script, including the skipped "Level", so the ids stay valid for
    // AIScriptGetNameByIndex: with "Level" at index 0, the first choice has id 1.
    for (int n = 0; m; n++) {
        const char *name = AIScriptGetNameByIndex(r->level, n);
        if (!name)
            break;
        if (!SameName(name, "Level"))
            aieditor_AddChoice(m, n, SameName(name, c->placed.script), ScriptChosen, name);
    }
    OpenUnder(menu, m);
}

// ---- Script parameters ----

void ResetParams(EduiMenu *menu, EduiItem *, uint32_t);

void ParamChanged(EduiMenu *menu, EduiItem *item, uint32_t) {
    AIEdCreature *c = Selected();
    if (!c)
        return;
    const int i = int(IdOf(item));
    const float v = ValueOf(item);
    // An unchanged value returns before the override mark is set, so a callback that brings
    // nothing new does not turn a default into an override.
    if (i < 0 || i > 3 || v == AIEditor.creatureFloats[i])
        return;
    AIEditor.creatureFloats[i] = v;
    // Parameter i owns bit i + 1: parameter 2 sets 1 << 3, that is 0x8. aieditor_CreaturesInit
    // reads the bit back to choose between the stored value and the script's default.
    AIEditor.creatureWord |= 1u << (i + 1);
    c->placed.params[i] = v;
    c->placed.option_bits = (c->placed.option_bits & ~0x1e) | int32_t(AIEditor.creatureWord & 0x1e);
    if (!menu)
        return;
    // The menu may have opened without a reset item, when nothing was overridden yet. The first
    // change adds it, and this scan by label keeps later changes from adding another.
    for (EduiItem *it = menu->first; it; it = it->next)
        if (it->label && std::strcmp(it->label, "Reset Params") == 0)
            return;
    Add(menu, eduiItemCreateToggle(nullptr, &kColours, 1, 0, ResetParams, "Reset Params"));
}

void ResetParams(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[AIED_NAME_SIZE];
    // The name is copied out first because aieditor_TakeScriptNamed writes to
    // AIEditor.creatureName2; passing that buffer directly would make it both source and target of
    // the copy.
    CopyName(name, AIEditor.creatureName2);
    aieditor_TakeScriptNamed(name);
    if (AIEdCreature *c = Selected()) {
        for (int i = 0; i < 4; i++)
            c->placed.params[i] = AIEditor.creatureFloats[i];
        c->placed.option_bits &= ~0x1e;
    }
    aieditor_DestroyMenuCommand(menu, nullptr, 0);
}

// The id is the area's position in the used list, counted down to 0 on the way. The "NONE" choice
// has id -1, never enters the loop and so clears the area.
void TriggerAreaChosen(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    AIEdCreature *c = Selected();
    if (!c)
        return;
    AIEdArea *a = nullptr;
    intptr_t k = IdOf(item);
    for (AIEdArea *e = First<AIEdArea>(&r->areaUsed); e && k >= 0; e = Next(&r->areaUsed, e), k--)
        if (k == 0)
            a = e;
    c->area = a;
}

void SelectTriggerArea(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    AIEdCreature *c = Selected();
    if (!c)
        return;
    EduiMenu *m = SubMenu("Select Trigger Area");
    if (!m)
        return;
    aieditor_AddChoice(m, -1, !c->area, TriggerAreaChosen, "NONE");
    int i = 0;
    for (AIEdArea *e = First<AIEdArea>(&r->areaUsed); m && e; e = Next(&r->areaUsed, e), i++)
        aieditor_AddChoice(m, i, e == c->area, TriggerAreaChosen, e->area.name);
    OpenUnder(menu, m);
}

// The locators a "Select Locator" menu offers: those of the placement's
// network for its locator, all of them for its respawn locator.
AIEdLocator *LocatorAt(const AIEdCreature *c, intptr_t k, bool all) {
    AIEditorRecord *r = R();
    // k counts only the locators that pass the filter. With networks A, B, A and a placement on A,
    // k = 1 gives the third locator; with all set it gives the second. Past the end the result is
    // null, which OpenLocators uses to stop.
    for (AIEdLocator *l = First<AIEdLocator>(&r->locatorUsed); l; l = Next(&r->locatorUsed, l)) {
        if (!all && l->place.net != c->place.net)
            continue;
        if (k-- == 0)
            return l;
    }
    return nullptr;
}

// The false here must match the filter SelectLocator opened the menu with; otherwise the same id
// would count to another locator.
void LocatorChosen(EduiMenu *, EduiItem *item, uint32_t) {
    if (AIEdCreature *c = Selected())
        c->locator = IdOf(item) < 0 ? nullptr : LocatorAt(c, IdOf(item), false);
}

void RespawnLocatorChosen(EduiMenu *, EduiItem *item, uint32_t) {
    if (AIEdCreature *c = Selected())
        c->respawnLocator = IdOf(item) < 0 ? nullptr : LocatorAt(c, IdOf(item), true);
}

void OpenLocators(EduiMenu *menu, bool all) {
    AIEdCreature *c = Selected();
    if (!c || !LocatorAt(c, 0, all))
        return;
    EduiMenu *m = SubMenu("Select Locator");
    if (!m)
        return;
    AIEdLocator *current = all ? c->respawnLocator : c->locator;
    const EduiCallback cb = all ? RespawnLocatorChosen : LocatorChosen;
    aieditor_AddChoice(m, -1, !current, cb, "NONE");
    for (int i = 0; m; i++) {
        AIEdLocator *l = LocatorAt(c, i, all);
        if (!l)
            break;
        aieditor_AddChoice(m, i, l == current, cb, l->locator.name);
    }
    OpenUnder(menu, m);
}

void SelectLocator(EduiMenu *menu, EduiItem *, uint32_t) {
    OpenLocators(menu, false);
}

void SelectRespawnLocator(EduiMenu *menu, EduiItem *, uint32_t) {
    OpenLocators(menu, true);
}

void ScriptParams(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    AIEdCreature *c = Selected();
    if (!c)
        return;
    EduiMenu *m = SubMenu("Script Params");
    if (!m)
        return;
    char label[48];
    if (First<AIEdArea>(&r->areaUsed)) {
        if (c->area)
            std::snprintf(label, sizeof label, "Trigger Area \"%s\"", c->area->area.name);
        else
            std::snprintf(label, sizeof label, "Trigger Area NONE");
        aieditor_AddCommand(m, label, SelectTriggerArea);
    }
    if (First<AIEdLocator>(&r->locatorUsed)) {
        if (c->locator)
            std::snprintf(label, sizeof label, "Locator \"%s\"", c->locator->locator.name);
        else
            std::snprintf(label, sizeof label, "Locator NONE");
        aieditor_AddCommand(m, label, SelectLocator);
    }
    const AIScript *s = AIScriptFind(r->level, c->placed.script, 1, 1, 1);
    for (int i = 0; i < 4; i++) {
        if (s && s->params[i].name)
            std::snprintf(label, sizeof label, "%s", s->params[i].name);
        else
            std::snprintf(label, sizeof label, "Param%d", i);
        // The index 0 to 3 is the id here, which is why these items have ParamChanged and not
        // Changed: there, id 0 would mean FIELD_SET. The start value comes from the editor's copy,
        // which selecting a placement loads.
        EduiItem *item =
            Listening(m,
                      eduiItemCreateFloat(reinterpret_cast<void *>(intptr_t(i)), &kColours, 0,
                                          nullptr, label, 0.0f, 100.0f, AIEditor.creatureFloats[i]),
                      ParamChanged);
        if (item)
            eduiItemSetStep(item, 0.1f);
    }
    if (AIEditor.creatureWord & 0x1e)
        Add(m, eduiItemCreateToggle(nullptr, &kColours, 1, 0, ResetParams, "Reset Params"));
    OpenUnder(menu, m);
}

// ---- Activation, respawns, group, vision ----

void ConditionChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    AIEdCreature *c = Selected();
    if (!c)
        return;
    const intptr_t id = IdOf(item);
    // Ids 0 and 2 are stored as the activation value itself. An area choice has id 3 plus its
    // position and stores activation 1: id 4 gives k = 1, the second area. Area and value are set
    // together, so that 1 comes with an area.
    if (id == 0 || id == 2) {
        c->placed.activation = uint8_t(id);
    } else {
        intptr_t k = id - 3;
        for (AIEdArea *e = First<AIEdArea>(&r->areaUsed); e; e = Next(&r->areaUsed, e))
            if (k-- == 0) {
                c->activationArea = e;
                c->placed.activation = 1;
            }
    }
    for (EduiItem *i = menu ? menu->first : nullptr; i; i = i->next)
        if (i->type == EDUI_CHOICE)
            i->flags =
                i == item ? (i->flags | EDUI_ITEM_SELECTED) : (i->flags & ~EDUI_ITEM_SELECTED);
}

void Activation(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    AIEdCreature *c = Selected();
    if (!c)
        return;
    EduiMenu *m = SubMenu("Activation Condition");
    if (!m)
        return;
    Int(m, FIELD_DIFFICULTY, 1, 10, c->placed.activation_difficulty, "Activation Difficulty");
    const uint8_t cond = c->placed.activation;
    aieditor_AddChoice(m, 0, cond == 0, ConditionChosen, "AUTOMATIC");
    aieditor_AddChoice(m, 2, cond == 2, ConditionChosen, "SCRIPT");
    char label[40];
    int i = 0;
    for (AIEdArea *e = First<AIEdArea>(&r->areaUsed); m && e; e = Next(&r->areaUsed, e), i++) {
        std::snprintf(label, sizeof label, "AREA \"%s\"", e->area.name);
        aieditor_AddChoice(m, 3 + i, cond == 1 && e == c->activationArea, ConditionChosen, label);
    }
    OpenUnder(menu, m);
}

void Respawns(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    AIEdCreature *c = Selected();
    if (!c)
        return;
    EduiMenu *m = SubMenu("Respawn Values");
    if (!m)
        return;
    if (First<AIEdLocator>(&r->locatorUsed)) {
        char label[48];
        if (c->respawnLocator)
            std::snprintf(label, sizeof label, "Respawn Locator \"%s\"",
                          c->respawnLocator->locator.name);
        else
            std::snprintf(label, sizeof label, "Respawn Locator NONE");
        aieditor_AddCommand(m, label, SelectRespawnLocator);
    }
    const AIPlacedCreature &p = c->placed;
    Int(m, FIELD_MIN_RESPAWNS, -1, 32, p.min_respawns, "Min Num Respawns");
    Int(m, FIELD_MAX_RESPAWNS, -1, 32, p.max_respawns, "Max Num Respawns");
    Float(m, FIELD_MIN_TIME, 0.0f, 60.0f, p.min_respawn_time, "Min Respawn Time");
    Float(m, FIELD_MAX_TIME, 0.0f, 60.0f, p.max_respawn_time, "Max Respawn Time");
    OpenUnder(menu, m);
}

void Group(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEdCreature *c = Selected();
    if (!c)
        return;
    EduiMenu *m = SubMenu("Group Values");
    if (!m)
        return;
    const AIPlacedCreature &p = c->placed;
    Int(m, FIELD_GROUP_SIZE, 1, 32, p.group_size, "Group Size");
    Float(m, FIELD_STAGGER, 0.0f, 60.0f, p.stagger_time, "Stagger Time");
    Int(m, FIELD_WIDTH, 1, 32, p.formation_width, "Formation Width");
    Float(m, FIELD_SPACING_X, 0.2f, 5.0f, p.spacing_x, "Formation X Spacing");
    Float(m, FIELD_SPACING_Z, 0.2f, 5.0f, p.spacing_z, "Formation Z Spacing");
    OpenUnder(menu, m);
}

void Vision(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEdCreature *c = Selected();
    if (!c)
        return;
    EduiMenu *m = SubMenu("Vision");
    if (!m)
        return;
    const AIPlacedCreature &p = c->placed;
    Float(m, FIELD_VIEW, 0.5f, 50.0f, p.view_distance, "View Distance");
    Float(m, FIELD_HEAR, 0.5f, 50.0f, p.hear_distance, "Hearing Distance");
    Float(m, FIELD_MAX_HEIGHT, 0.1f, 100.0f, p.max_view_height, "Max View Height");
    Float(m, FIELD_MIN_HEIGHT, 0.1f, 100.0f, -p.min_view_height, "Min View Height -");
    OpenUnder(menu, m);
}

// ---- Name and flags ----

bool NameInUse(const char *name) {
    return NameTaken(&AIEditorRecord::creatureUsed, &AIEdCreature::placed, name);
}

void RenameAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    if (AIEdCreature *c = Selected())
        AcceptName(c->placed.name, item, NameInUse);
}

void Rename(EduiMenu *menu, EduiItem *, uint32_t) {
    if (AIEdCreature *c = Selected())
        aieditor_OpenRename(menu, "Rename Creature", "Creature Name", c->placed.name,
                            RenameAccepted);
}

void IgnoreWallSplines(EduiMenu *, EduiItem *item, uint32_t) {
    if (AIEdCreature *c = Selected()) {
        // Bit and mark are both flipped, not set, so they agree only because
        // aieditor_CreatureOptions creates the toggle from the current bit.
        c->placed.option_bits ^= 1;
        item->flags ^= EDUI_ITEM_SELECTED;
    }
}

} // namespace

// Without a record the bare menu is returned, with no commands at all; if creation failed, that is
// null. Items that edit a placement are added only when one is selected, while the type command
// stays, since it also sets the type for new placements.
EduiMenu *aieditor_CreatureOptions() {
    AIEditorRecord *r = R();
    EduiMenu *m = eduiMenuCreate(200, 70, 240, 330, AIEditor.font, aieditor_CloseMenu, "Options");
    if (!m || !r)
        return m;
    AddShellCommands(m);
    aieditor_AddCommand(m, "Select Creature Type", SelectType);
    AIEdCreature *c = r->selectedCreature;
    if (c) {
        if (ScriptsKnown())
            aieditor_AddCommand(m, "Select Script", SelectScript);
        aieditor_AddCommand(m, "Script Params", ScriptParams);
        Int(m, FIELD_SET, 0, 16, c->placed.creature_set, "Assigned To Set");
        aieditor_AddCommand(m, "Rename Creature", Rename);
        aieditor_AddCommand(m, "Activation Conditions", Activation);
        aieditor_AddCommand(m, "Respawn Values", Respawns);
        aieditor_AddCommand(m, "Group Values", Group);
        aieditor_AddCommand(m, "Vision", Vision);
        Add(m, eduiItemCreateToggle(nullptr, &kColours, (c->placed.option_bits & 1) ? 1 : 0, 0,
                                    IgnoreWallSplines, "Ignore Wall Splines"));
    }
    AddPlacementToggles(m);
    aieditor_AddToggle(m, "Show Current Set", AIEDOPT_CREATURE_OPTION);
    return m;
}
