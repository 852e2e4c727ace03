// The PART editor's hooks, its "PART Editor" main menu and the menus that
// manage types as a whole. Every menu is held in one reference of the state
// record while it exists; backing out of it, or an item that ends it, frees
// it and clears the reference. Menus that an item callback ends are freed
// after the toolkit's update returns, since the toolkit still holds them.
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/effects/objects/part_local.h"
#include "gameapi/effects/objects/parted_local.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zostring.h"

// Runs the editor frame by frame: PartEdUpdate hands the pad either to the open menu chain or,
// with no root menu, to the editor's own input. Item callbacks write what was chosen into pe and
// into the particle tables in part. PartEdNewMenu books a menu in pe.menus, PartEdShow links it
// into the chain, and PartEdEndMenu or PartEdCloseMenu takes it down again. An end asked for
// during an update is merely marked in endAfterUpdate, and RunPending carries it out once the
// update has returned. PartEdInit has to come before the first PartEdEnter, because it sets the
// firstEnter mark that places the camera.
PartEditorState pe;

namespace {

// The editors' normal and disabled item colours (red in the lowest byte).
constexpr EduiColourSet kNormal = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr EduiColourSet kDisabled = EDUI_DISABLED_COLOURS;

// Finds a menu's slot by comparing pointers; -1 for null or a menu that is not in the table. The
// null test matters because unused slots are null too, so a null argument would otherwise match
// the first empty slot.
int KindOf(const EduiMenu *menu) {
    for (int k = 0; k < PEM_COUNT; k++)
        if (menu && pe.menus[k] == menu)
            return k;
    return -1;
}

// pe keeps raw pointers to some items of a menu. They are dropped together with the menu, so that
// nothing reads an item through them afterwards.
void ForgetItems(int kind) {
    if (kind == PEM_INSTANCE_SELECT)
        pe.nullItem = nullptr;
    if (kind >= PEM_DEBRIS_FIRST)
        PartEdResetDebrisItems();
}

// Ends a menu depth first: the open child goes before its parent, through recursion. With the Data
// Menu open and "Type Name" under it, ending PEM_DATA first runs EndNow(PEM_TYPE_NAME), then takes
// down the Data Menu. An empty slot is a no-op, so callers may pass any kind.
void EndNow(int kind) {
    EduiMenu *m = pe.menus[kind];
    if (!m)
        return;
    if (EduiMenu *child = m->child) {
        const int ck = KindOf(child);
        if (ck >= 0) {
            EndNow(ck);
        } else {
            // A child that has no slot in pe.menus cannot be ended by kind, so its own close
            // callback, if set, gets the job.
            eduiMenuClose(child);
            if (child->onClose)
                child->onClose(child, m);
        }
    }
    eduiMenuClose(m);
    // The slot, the item pointers and the root reference are cleared before the destroy, so none
    // of them is left pointing at freed memory, and PartEdNewMenu can build this kind again.
    pe.menus[kind] = nullptr;
    ForgetItems(kind);
    if (pe.rootMenu == m)
        pe.rootMenu = nullptr;
    eduiMenuDestroy(m);
}

// Carries out the delayed ends in order of kind. If both PEM_MAIN (0) and PEM_TYPE_LIST (2) are
// marked, the main menu goes first and takes the list below it along; the second mark then finds
// an empty slot and does nothing.
void RunPending() {
    for (int k = 0; k < PEM_COUNT; k++)
        if (pe.endAfterUpdate[k]) {
            pe.endAfterUpdate[k] = false;
            EndNow(k);
        }
}

// Builds a mid-grey material with alpha 1, or returns null when none can be created. The line and
// fill materials differ just in the value passed as kept. ZoMtlUpdate comes last, after the fields
// it has to take in are set.
ZoMtl *EditorMaterial(uint32_t kept) {
    ZoMtl *m = ZoMtlCreate(1);
    if (!m)
        return nullptr;
    m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
    m->alpha = 1.0f;
    m->attr = ZoMtlSet(m->attr, ZoMtlField{44, 4}, kept);
    m->attr = ZoMtlSet(m->attr, ZoMtlField{32, 4}, 0);
    ZoMtlUpdate(m);
    return m;
}

// The drawing materials live while the editors are open.
void ReleaseMaterials() {
    // Walks the addresses of the two pointers so that each can be nulled after its release. That
    // makes a repeated call harmless: PartEdInit calls this before creating the materials and
    // PartEdExit calls it again.
    for (ZoMtl **m : {&pe.lineMaterial, &pe.fillMaterial}) {
        if (*m)
            ZoMtlRelease(*m);
        *m = nullptr;
    }
}

// ---- Main menu and its type menus ----

void SelectType(EduiMenu *, EduiItem *item, uint32_t) {
    // The item's id is the index in part.types, set by OpenTypeList. An index that no longer names
    // a type is ignored and the menus stay open.
    const int type = int(PartEdId(item));
    if (!PartGetType(type))
        return;
    pe.curTypeIndex = type;
    pe.curList = uint8_t(part.types[type].list);
    // Ending the main menu also ends the menus opened beneath it, so one pick closes the whole
    // chain.
    PartEdEndMenu(PEM_MAIN);
}

// On failure the list stays open beneath the message. On success it is ended, because its rows
// were built before the new type existed; opening it again shows the type.
void AddTypeCb(EduiMenu *menu, EduiItem *, uint32_t) {
    if (PartEdAddType(pe.typeListChoice) < 0)
        PartEdMessage(menu, "Unable to create");
    else
        PartEdEndMenu(PEM_TYPE_LIST);
}

void OpenTypeList(EduiMenu *menu, EduiItem *item, uint32_t) {
    const int list = int(PartEdId(item));
    EduiMenu *m = PartEdNewMenu(PEM_TYPE_LIST, 250, 250,
                                list ? "Emitter Type (Level)" : "Emitter Type (General)", menu);
    if (!m)
        return;
    pe.typeListChoice = list;
    // With the table full the item is still listed, but greyed and without a callback.
    PartEdCommand(m, "Add Type", AddTypeCb, 0, part.typeCount < PART_MAX_TYPES);
    EduiItem *cursor = nullptr;
    for (int i = 0; i < PART_MAX_TYPES; i++) {
        const PartType &t = part.types[i];
        // An empty name marks a free slot. Slots can be free between used ones, so the whole table
        // is scanned instead of stopping at typeCount.
        if (!t.name[0] || t.list != list)
            continue;
        // The id is the table index, not the row number: with types in slots 0, 3 and 5 of this
        // list, the third type row carries id 5.
        EduiItem *c = PartEdChoice(m, t.name, SelectType, i, i == pe.curTypeIndex);
        if (c && i == pe.curTypeIndex)
            cursor = c;
    }
    // The cursor starts on the current type when this list holds it, otherwise on "Add Type".
    m->current = cursor ? cursor : m->first;
    PartEdShow(m, menu);
}

void OpenEmitterType(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = PartEdNewMenu(PEM_EMITTER_TYPE, 250, 250, "Emitter Type", menu);
    if (!m)
        return;
    PartEdCommand(m, "General List...", OpenTypeList, 0);
    PartEdCommand(m, "Level List...", OpenTypeList, 1);
    m->current = m->first;
    PartEdShow(m, menu);
}

void RenameType(EduiMenu *, EduiItem *item, uint32_t) {
    PartType *t = PartGetType(pe.curTypeIndex);
    if (!t)
        return;
    char name[PART_NAME];
    ZoStrNCpy(name, static_cast<EduiTextItem *>(item)->text, sizeof name);
    // Guarantees a terminator whatever the copy did, so at most 15 characters of the entered name
    // are kept.
    name[15] = 0;
    if (!name[0])
        return; // an empty name would free the slot under its emitters
    // The whole field is zeroed first, so a shorter name leaves no tail of the old one: "Fire"
    // written over "Explosion" would otherwise keep "sion" behind its terminator.
    std::memset(t->name, 0, sizeof t->name);
    std::memcpy(t->name, name, std::strlen(name));
    // Emitters carry their own copy of the type's name, so a rename has to reach every emitter of
    // this type as well.
    for (PartEmitter &e : part.emitters)
        if (e.type == pe.curTypeIndex) {
            std::memset(e.name, 0, sizeof e.name);
            std::memcpy(e.name, name, std::strlen(name));
        }
}

void OpenTypeName(EduiMenu *menu, EduiItem *, uint32_t) {
    const PartType *t = PartGetType(pe.curTypeIndex);
    if (!t)
        return;
    EduiMenu *m = PartEdNewMenu(PEM_TYPE_NAME, 180, 250, "Type Name", menu);
    if (!m)
        return;
    EduiItem *item = eduiItemCreateText(nullptr, PartEdColours(), RenameType, "Name: ");
    if (item) {
        auto *text = static_cast<EduiTextItem *>(item);
        ZoStrNCpy(text->text, t->name, 16);
        // The text field takes 15 characters, which leaves the sixteenth byte for the terminator
        // that RenameType relies on.
        text->maxLength = 15;
        eduiMenuAddItem(m, item);
    }
    m->current = m->first;
    PartEdShow(m, menu);
}

void MoveType(EduiMenu *, EduiItem *, uint32_t) {
    PartType *t = PartGetType(pe.curTypeIndex);
    if (!t)
        return;
    // List 1 goes to 0 and any other value goes to 1. list and page change together, and curList
    // follows so that the editor stays on the list the type moved to.
    const int8_t to = t->list == 1 ? 0 : 1;
    t->list = t->page = to;
    pe.curList = uint8_t(to);
    // The "Move Type to ..." label was chosen when the menu was built, so the menu is ended;
    // reopening it offers the opposite direction.
    PartEdEndMenu(PEM_DATA);
}

// One callback serves four items of the Data Menu, told apart by id: 0 to 2 save, and the
// remaining id, 3, loads. The text returned by the operation goes to PartEdMessage, which picks
// the colour from how it begins.
void SaveCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    const char *text = nullptr;
    switch (PartEdId(item)) {
    case 0:
        text = PartSaveGeneral();
        break;
    case 1:
        text = PartSaveLevel();
        break;
    case 2:
        text = PartSaveAll();
        break;
    default:
        text = PartLoadAll();
        // Loading can replace the contents of the tables, so the emitter selection is dropped and
        // the current records are looked up again, whatever text the load returned.
        PartEdSelect(-1);
        PartEdRefreshCurrent();
        break;
    }
    PartEdMessage(menu, text);
}

void OpenData(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = PartEdNewMenu(PEM_DATA, 250, 250, "Data Menu", menu);
    if (!m)
        return;
    // The type pointer doubles as the enabled flag: without a current type the four commands that
    // act on one are greyed, while saving and loading stay available.
    const PartType *t = PartGetType(pe.curTypeIndex);
    PartEdCommand(m, "Type Name...", OpenTypeName, 0, t);
    PartEdCommand(m, "Copy Type", PartEditorCopyType, 0, t);
    PartEdCommand(m, "Delete Type", PartEditorDeleteType, 0, t);
    const char *move = !t             ? "Move Type"
                       : t->list == 1 ? "Move Type to General List"
                                      : "Move Type to Level List";
    PartEdCommand(m, move, MoveType, 0, t);
    PartEdCommand(m, "Save General List", SaveCb, 0);
    PartEdCommand(m, "Save Level List", SaveCb, 1);
    PartEdCommand(m, "Save All", SaveCb, 2);
    PartEdCommand(m, "Load All", SaveCb, 3);
    m->current = m->first;
    PartEdShow(m, menu);
}

void SetSwitchId(EduiMenu *, EduiItem *item, uint32_t) {
    if (pe.curEmitter)
        pe.curEmitter->switchId = int16_t(PartEdValue(item));
}

void SetSwitchType(EduiMenu *, EduiItem *item, uint32_t) {
    if (pe.curEmitter) {
        pe.curEmitter->switchType = int16_t(PartEdId(item));
        // Choosing "None" also sets state to 1; choosing "Global Switch" leaves state as it was.
        if (PartEdId(item) == 0)
            pe.curEmitter->state = 1;
    }
    PartEdEndMenu(PEM_SWITCH_TYPE);
}

void OpenSwitchType(EduiMenu *menu, EduiItem *, uint32_t) {
    if (!pe.curEmitter)
        return;
    EduiMenu *m = PartEdNewMenu(PEM_SWITCH_TYPE, 180, 250, "Switch Type", menu);
    if (!m)
        return;
    PartEdChoice(m, "None", SetSwitchType, 0, pe.curEmitter->switchType == 0);
    PartEdChoice(m, "Global Switch", SetSwitchType, 1, pe.curEmitter->switchType == 1);
    m->current = m->first;
    PartEdShow(m, menu);
}

void OpenSwitch(EduiMenu *menu, EduiItem *, uint32_t) {
    // An editorKey of -1 means the emitter has no debris key, and the menu then does not open. The
    // main menu enables its item from the emitter index alone, so the item can be enabled and
    // still do nothing.
    if (!pe.curEmitter || pe.curEmitter->editorKey == -1)
        return;
    EduiMenu *m = PartEdNewMenu(PEM_SWITCH, 180, 250, "Switch Menu", menu);
    if (!m)
        return;
    PartEdCommand(m, "Switch Type...", OpenSwitchType);
    PartEdInt(m, "Switch ID", SetSwitchId, 0, 0, 127, pe.curEmitter->switchId);
    m->current = m->first;
    PartEdShow(m, menu);
}

void SetSuperScale(EduiMenu *, EduiItem *item, uint32_t) {
    // Number items hold a float, so the value is cut to a whole number. The item's range of 1 to
    // 100 keeps the scale from reaching 0.
    pe.superScale = int(PartEdValue(item));
}

void OpenSuperScale(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = PartEdNewMenu(PEM_SUPER_SCALE, 180, 300, "Super Scale", menu);
    if (!m)
        return;
    PartEdInt(m, "Super Scale", SetSuperScale, 0, 1, 100, pe.superScale);
    m->current = m->first;
    PartEdShow(m, menu);
}

void SetFilter(EduiMenu *, EduiItem *item, uint32_t) {
    pe.instanceFilter = PartEdOn(item) ? 1 : 0;
}

void SetFilterString(EduiMenu *, EduiItem *item, uint32_t) {
    ZoStrNCpy(pe.filterString, static_cast<EduiTextItem *>(item)->text, sizeof pe.filterString);
    pe.filterString[15] = 0;
}

// The id is the position of the label in kSettings, so that array's order must agree with the
// numbers PartEdOpenTypeMenu takes.
void OpenSettings(EduiMenu *menu, EduiItem *item, uint32_t) {
    PartEdOpenTypeMenu(int(PartEdId(item)), menu);
}

// ---- Descriptor ----

void Nothing() {}

} // namespace

// This is the default initialiser of pe.descriptor, so it runs while pe itself is being
// constructed, and again in PartEdReset. It must therefore not read pe.
EditorDescriptor PartEdPickerRow() {
    return edpickRow(
        "PART Editor", "part",
        {PartEdInit, PartEdExit, PartEdEnter, nullptr, PartEdUpdate, PartEdDraw, Nothing});
}

// ---- Shared helpers ----

const EduiColourSet *PartEdColours() {
    const EduiColourSet *c = eduiManagerColours();
    // The four colours are ORed together: a manager set whose colours are all zero counts as unset
    // and gives way to kNormal, as does a missing set.
    return c && (c->text | c->selectedText | c->background | c->selectedBackground) ? c : &kNormal;
}
const EduiColourSet *PartEdDisabledColours() {
    return &kDisabled;
}

void *PartEdFont() {
    const EduiMenu *o = edmanGetOptionsMenu();
    return o ? o->font : nullptr;
}

// Steps each menu 10 right and 40 down from its parent: a first menu at (70, 70) puts its child at
// (80, 110) and the next one at (90, 150). A null return tells callers to give up quietly. The new
// menu is not part of any chain until PartEdShow links it.
EduiMenu *PartEdNewMenu(PartEdMenuKind kind, int w, int h, const char *title, EduiMenu *parent) {
    if (pe.menus[kind])
        return nullptr;
    const int x = parent ? parent->x + 10 : 70, y = parent ? parent->y + 40 : 70;
    EduiMenu *m =
        eduiMenuCreate(x, y, w, h, parent ? parent->font : PartEdFont(), PartEdCloseMenu, title);
    pe.menus[kind] = m;
    return m;
}

// A parentless menu becomes the root if there is none yet; with a root already open it is opened
// under that root.
void PartEdShow(EduiMenu *menu, EduiMenu *parent) {
    if (!menu)
        return;
    if (parent)
        eduiMenuOpen(parent, menu);
    else if (!pe.rootMenu)
        pe.rootMenu = menu;
    else
        eduiMenuOpen(pe.rootMenu, menu);
}

// Frees the menu straight away, unlike PartEdEndMenu. The kind is looked up first, since it is
// found through the very reference that is then cleared. A menu without a slot is still destroyed.
void PartEdCloseMenu(EduiMenu *menu, EduiMenu *) {
    const int kind = KindOf(menu);
    if (kind >= 0) {
        pe.menus[kind] = nullptr;
        ForgetItems(kind);
    }
    if (pe.rootMenu == menu)
        pe.rootMenu = nullptr;
    eduiMenuDestroy(menu);
}

// A marked menu keeps its slot until the update returns, so PartEdNewMenu refuses to build the
// same kind again before then.
void PartEdEndMenu(PartEdMenuKind kind) {
    if (pe.menusUpdating)
        pe.endAfterUpdate[kind] = true;
    else
        EndNow(kind);
}

void PartEdEndAll() {
    const int kind = KindOf(pe.rootMenu);
    if (kind >= 0)
        PartEdEndMenu(PartEdMenuKind(kind));
    // The root reference goes at once, even if the end was merely marked. The later EndNow still
    // finds the menu, because it works from the slot in pe.menus.
    pe.rootMenu = nullptr;
}

EduiItem *PartEdCommand(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id,
                        bool enabled) {
    EduiItem *item =
        eduiItemCreateCommand(reinterpret_cast<void *>(id), enabled ? PartEdColours() : &kDisabled,
                              0, 0, enabled ? cb : nullptr, label);
    if (!item)
        return nullptr;
    if (!enabled)
        item->flags |= EDUI_ITEM_DISABLED;
    return eduiMenuAddItem(m, item);
}

EduiItem *PartEdChoice(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, bool selected,
                       int group, bool enabled) {
    EduiItem *item =
        eduiItemCreateChoice(reinterpret_cast<void *>(id), enabled ? PartEdColours() : &kDisabled,
                             selected ? 1 : 0, group, enabled ? cb : nullptr, label);
    if (!item)
        return nullptr;
    if (!enabled)
        item->flags |= EDUI_ITEM_DISABLED;
    return eduiMenuAddItem(m, item);
}

EduiItem *PartEdToggle(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, bool on) {
    // A toggle flips only inside a group: each gets one of its own.
    int group = 1000;
    // Counting the items already in the menu gives a group number no earlier toggle has: with nine
    // items before it, the main menu's "Instance Filter" gets group 1009.
    for (const EduiItem *i = m->first; i; i = i->next)
        group++;
    EduiItem *item = eduiItemCreateToggle(reinterpret_cast<void *>(id), PartEdColours(), on ? 1 : 0,
                                          group, cb, label);
    return item ? eduiMenuAddItem(m, item) : nullptr;
}

EduiItem *PartEdFloat(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, float lo,
                      float hi, float value) {
    // Callers give both ends of the range, but the toolkit takes the low end and the span: -2 to 3
    // is passed as -2 and 5. PartEdInt converts in the same way, so 1 to 100 becomes 1 and 99.
    EduiItem *item = eduiItemCreateFloat(reinterpret_cast<void *>(id), PartEdColours(), 0, cb,
                                         label, lo, hi - lo, value);
    return item ? eduiMenuAddItem(m, item) : nullptr;
}

EduiItem *PartEdInt(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, int lo, int hi,
                    int value) {
    EduiItem *item = eduiItemCreateInt(reinterpret_cast<void *>(id), PartEdColours(), 0, cb, lo,
                                       hi - lo, value, label);
    return item ? eduiMenuAddItem(m, item) : nullptr;
}

// A null item gives 0, which is also a valid id, so the result cannot tell the two apart.
intptr_t PartEdId(const EduiItem *item) {
    return item ? reinterpret_cast<intptr_t>(item->id) : 0;
}
float PartEdValue(const EduiItem *item) {
    // The cast is unchecked, so this is meant for items made by PartEdFloat or PartEdInt.
    return item ? static_cast<const EduiNumberItem *>(item)->value : 0.0f;
}
bool PartEdOn(const EduiItem *item) {
    return item && (item->flags & EDUI_ITEM_SELECTED);
}

void PartEdMessage(EduiMenu *parent, const char *text) {
    // The old message is ended immediately instead of through PartEdEndMenu: a mark left on
    // PEM_MESSAGE would, after the update, end the new message that now sits in the same slot.
    if (pe.menus[PEM_MESSAGE])
        EndNow(PEM_MESSAGE);
    EduiMenu *m = eduiMenuCreate(70, 70, 300, 250, parent ? parent->font : PartEdFont(),
                                 PartEdCloseMenu, "Message");
    if (!m)
        return;
    pe.menus[PEM_MESSAGE] = m;
    // Success is recognised by the first characters, so more text may follow "Saved OK" or "Loaded
    // OK". Anything else, null included, counts as a failure.
    const bool ok =
        text && (std::strncmp(text, "Saved OK", 8) == 0 || std::strncmp(text, "Loaded OK", 9) == 0);
    EduiColourSet colours = *PartEdColours();
    // With red in the lowest byte, 0x8000c000 is green for success and 0x800000c0 is red for
    // failure.
    colours.text = ok ? 0x8000c000 : 0x800000c0;
    EduiItem *item = eduiItemCreateCommand(reinterpret_cast<void *>(1), &colours, 0, 0, nullptr,
                                           text ? text : "");
    if (item)
        eduiMenuAddItem(m, item);
    m->current = m->first;
    PartEdShow(m, parent);
}

// ---- Hooks ----

void PartEdInit() {
    pe.firstEnter = 1;
    // Releasing first keeps a second PartEdInit without a PartEdExit between from losing the
    // materials of the first.
    ReleaseMaterials();
    pe.lineMaterial = EditorMaterial(2);
    pe.fillMaterial = EditorMaterial(14);
    pe.curTypeIndex = pe.curEmitterIndex = -1;
    pe.curEmitter = nullptr;
    pe.curType = nullptr;
    pe.curList = 0;
    pe.editEmitAngles[0] = pe.editEmitAngles[1] = pe.editEmitAngles[2] = 0;
}

void PartEdExit() {
    // Goes through every slot rather than the root's chain, so menus that are not linked to the
    // root are freed too.
    for (int k = PEM_COUNT - 1; k >= 0; k--)
        EndNow(k);
    pe.rootMenu = nullptr;
    ReleaseMaterials();
}

void PartEdEnter() {
    // The camera is placed on the first entry after PartEdInit, at the reference point or, without
    // one, at the origin. Later entries keep the camera where it was, though the emitter selection
    // is dropped each time.
    if (pe.firstEnter) {
        const ZoVec *ref = edmanGetRefPoint();
        const float origin[3] = {0, 0, 0};
        edcamSet(ref ? &ref->x : origin, 0, 0);
        pe.firstEnter = 0;
    }
    pe.curEmitterIndex = -1;
    PartEdRefreshCurrent();
}

// Returns 1 when Start is pressed on a frame that began with no root menu, and 0 otherwise,
// including for a null pad.
int PartEdUpdate(ZoPad *pad, float seconds) {
    if (!pad)
        return 0;
    if (pe.rootMenu) {
        pe.menusUpdating = true;
        eduiMenuUpdate(pe.rootMenu, pad, seconds);
        pe.menusUpdating = false;
        RunPending();
        // Returns even if the pending ends have just removed the last menu, so the press that
        // closed it does not also reach the editor in the same frame.
        return 0;
    }
    // The mark is set around the editor's own input as well, so a PartEdEndMenu called from there
    // is delayed in the same way.
    pe.menusUpdating = true;
    PartEditorUpdate(pad);
    pe.menusUpdating = false;
    RunPending();
    PartEditorSelectNearest(1.0f);
    return (pad->pressed & ZOPAD_START) ? 1 : 0;
}

void PartEdDraw(int, int) {
    // The camera is applied before anything is drawn, and the menus are drawn last so that they
    // lie over the rest.
    edcamApply();
    PartEditorInfoBox();
    PartEditorDraw();
    if (pe.rootMenu)
        eduiMenuDraw(pe.rootMenu);
}

EditorDescriptor *PartEdDescriptor() {
    return &pe.descriptor;
}

void PartEdReset() {
    pe.menusUpdating = false;
    for (bool &end : pe.endAfterUpdate)
        end = false;
    // The menus have to be freed before the record is overwritten, since the assignment below
    // drops the references to them.
    for (int k = PEM_COUNT - 1; k >= 0; k--)
        EndNow(k);
    pe = PartEditorState{};
}

// ---- Main menu ----

void PartEdOpenMainMenu() {
    if (pe.menus[PEM_MAIN])
        return;
    EduiMenu *m = PartEdNewMenu(PEM_MAIN, 250, 300, "PART Editor", nullptr);
    if (!m)
        return;
    // Read once, when the menu is built: the items that work on an emitter are greyed if none is
    // selected at that moment.
    const bool emitter = pe.curEmitterIndex != -1;
    PartEdCommand(m, "Emitter Type...", OpenEmitterType);
    static const char *const kSettings[5] = {"Instance Select...", "Instance Settings...",
                                             "Emitter Settings...", "Debris Settings...",
                                             "Attached Sounds..."};
    for (int i = 0; i < 5; i++)
        PartEdCommand(m, kSettings[i], OpenSettings, i, emitter);
    PartEdCommand(m, "Switch Menu...", OpenSwitch, 0, emitter);
    PartEdCommand(m, "Data Menu...", OpenData);
    PartEdCommand(m, "Super Scale...", OpenSuperScale);
    PartEdToggle(m, "Instance Filter", SetFilter, 0, pe.instanceFilter == 1);
    if (EduiItem *item =
            eduiItemCreateText(nullptr, PartEdColours(), SetFilterString, "Filter String: ")) {
        auto *text = static_cast<EduiTextItem *>(item);
        ZoStrNCpy(text->text, pe.filterString, sizeof pe.filterString);
        text->maxLength = 15;
        eduiMenuAddItem(m, item);
    }
    m->current = m->first;
}

int PartEdAddType(int list) {
    if (part.typeCount >= PART_MAX_TYPES)
        return -1;
    int slot = -1;
    // Takes the first unnamed slot, so a gap left by a deleted type is filled again: with slots 0,
    // 1 and 3 in use, the new type goes into slot 2 and is named "New2".
    for (int i = 0; i < PART_MAX_TYPES && slot < 0; i++)
        if (!part.types[i].name[0])
            slot = i;
    if (slot < 0)
        return -1;
    const int L = list ? 1 : 0;
    PartType &t = part.types[slot];
    char name[32];
    std::snprintf(name, sizeof name, "New%d", slot);
    std::memset(t.name, 0, sizeof t.name);
    std::memcpy(t.name, name, std::strlen(name));
    PartTypeSetDefaults(slot);
    // The page is marked loaded and running, so a type can be added to a list whose page was not
    // loaded before. PartEdClearUsedPages goes by the same mark.
    part.pageLoaded[L] = part.pageRunning[L] = 1;
    part.pageScene[L] = L == 0 ? edGetThingsScene() : edGetLevelScene();
    part.typeCount++;
    pe.curTypeIndex = slot;
    // List, page, instances and tint are written after PartTypeSetDefaults, so these values stand
    // whatever the defaults put there.
    t.list = t.page = int8_t(L);
    for (int i = 0; i < PART_SLOTS; i++) {
        t.instance[i] = -1;
        t.instanceScene[i] = -1;
    }
    t.tint[0] = t.tint[1] = t.tint[2] = 1.0f;
    return slot;
}

void PartPageStart(int page) {
    // The page number is narrowed to a signed byte first, so 255 arrives as -1.
    PartStartPage(int(int8_t(page)));
}

void PartPageStop(int page) {
    PartStopPage(int(int8_t(page)));
}

// ---- Operations nothing in the game calls ----

void PartEdFreeAllEmitters() {
    for (int i = 0; i < PART_MAX_EMITTERS; i++)
        PartEdFreeEmitter(i);
}

void PartEdFreeEmitter(int index) {
    PartFreeEmitter(index);
    // Freeing the selected emitter also clears the selection, so the editor does not go on working
    // with a freed record.
    if (index == pe.curEmitterIndex)
        PartEdSelect(-1);
}

int PartEdAllocEmitter(const ZoVec *position, int type) {
    return PartAllocEmitter(type, position);
}

void PartEdSetEmitterType(int index, int type) {
    PartEmitter *e = PartGetEmitter(index);
    // Nothing changes for a missing emitter, one whose type is -1, a type it already has, or a
    // type that does not exist.
    if (!e || e->type == -1 || e->type == type || !PartGetType(type))
        return;
    PartCheckEmitterCount();
    DebrisKeyInit(&e->editorKey, type, e->position.x, e->position.y, e->position.z);
    e->type = type;
    PartCheckEmitterCount();
}

void PartEdStopEmitterDebris(int index) {
    PartEmitter *e = PartGetEmitter(index);
    // 99999 marks a key whose effect was stopped here, as distinct from -1 for no key. Both are
    // skipped, so a second call does not kill the key twice.
    if (e && e->editorKey != -1 && e->editorKey != 99999) {
        DebrisKeyKill(&e->editorKey);
        e->editorKey = 99999;
    }
}

void PartEdClearUsedPages() {
    for (int p = 0; p < PART_PAGES; p++)
        if (part.pageLoaded[p])
            PartUnloadPage(p);
    // Unloading pages can change the records behind the current type and emitter, so both are
    // looked up again.
    PartEdRefreshCurrent();
}

void PartEdSetRefPoint(ZoVec *point) {
    edmanSetRefPoint(point);
}

// Returns the index in the scene, PART_NULL_INSTANCE for the reserved name, or -1 if nothing
// matches. The reserved name is tested before the scene is used, so it is found even with a null
// scene.
int PartEdFindInstance(const char *name, ZoGScn *scene) {
    if (!name || !name[0])
        return -1;
    if (ZoStrNCmp(name, "NULL instance", 16) == 0)
        return PART_NULL_INSTANCE;
    const int n = scene ? ZoSpecialGetCount(scene) : 0;
    for (int i = 0; i < n; i++) {
        ZoHSpecial h{};
        ZoSpecialGetByIndex(&h, scene, i);
        const char *s = ZoSpecialExists(&h) ? ZoSpecialGetName(&h) : nullptr;
        // At most 16 characters are compared, so longer names that share their first 16 count as
        // equal and the lowest index wins.
        if (s && ZoStrNCmp(s, name, 16) == 0)
            return i;
    }
    return -1;
}

int PartEdFindWorldInstance(const char *name) {
    ZoGScn *world = edGetLevelScene();
    // Without a level scene the result is -1 even for "NULL instance", unlike a direct call to
    // PartEdFindInstance with a null scene.
    return world ? PartEdFindInstance(name, world) : -1;
}

void PartEdResetEmitterKeys() {
    // The keys are just forgotten here; no effect is stopped, as PartEdStopEmitterDebris would do.
    for (PartEmitter &e : part.emitters)
        e.editorKey = -1;
    for (int p = 0; p < PART_PAGES; p++)
        part.pageLoaded[p] = part.pageRunning[p] = 0;
    pe.pastedCount = 0;
}

void PartEdPlaceEmitter(int index, const ZoVec *position) {
    PartEmitter *e = PartGetEmitter(index);
    if (!e || !position)
        return;
    e->position = *position;
    // editEmitAngles is ordered Z, Y, X, so index 0 goes to emitRotZ. The narrowing to 16 bits
    // wraps larger angles: 40000 is stored as -25536.
    e->emitRotZ = int16_t(pe.editEmitAngles[0]);
    e->emitRotY = int16_t(pe.editEmitAngles[1]);
    e->emitRotX = int16_t(pe.editEmitAngles[2]);
}

void PartEdClearSelection() {
    pe.grabCount = 0;
    pe.groupAngle = 0;
}

void PartEdClearTypeTable() {
    // Starts at 1, so slot 0 stays, and it is the one type that typeCount still counts.
    for (int i = 1; i < 32; i++)
        DebrisSetTypeSlot(i, nullptr);
    part.typeCount = 1;
}

// ---- For the tests and the panel ----

PartEdView PartEdGetView() {
    PartEdView v{};
    v.curTypeIndex = pe.curTypeIndex;
    v.curEmitterIndex = pe.curEmitterIndex;
    v.curList = pe.curList;
    v.groupMode = pe.groupMode;
    v.grabCount = pe.grabCount;
    v.enclosedCount = pe.enclosedCount;
    v.groupAngle = pe.groupAngle;
    v.encloseRadius = pe.encloseRadius;
    v.offset = pe.offset;
    for (int i = 0; i < 3; i++)
        v.editEmitAngles[i] = pe.editEmitAngles[i];
    for (int i = 0; i < 2; i++) {
        v.gravity[i] = pe.gravity[i];
        v.reflection[i] = pe.reflection[i];
    }
    v.dpadMode = pe.dpadMode;
    v.infoBoxStyle = pe.infoBoxStyle;
    v.superScale = pe.superScale;
    v.instanceFilter = pe.instanceFilter;
    v.filterString = pe.filterString;
    v.scaleFactor = pe.scaleFactor;
    return v;
}

// Hands out pe.info itself, not a copy; the returned count says how many entries hold lines. Pass
// null to ask for the count alone.
int PartEdInfoLines(const PartEdInfoLine **lines) {
    if (lines)
        *lines = pe.info;
    return pe.infoCount;
}

EduiMenu *PartEdRootMenu() {
    return pe.rootMenu;
}

// Compares whole titles among the menus that exist now, linked or not, and returns the first in
// order of kind. A null title finds nothing.
EduiMenu *PartEdMenu(const char *title) {
    for (EduiMenu *m : pe.menus)
        if (m && m->title && title && std::strcmp(m->title, title) == 0)
            return m;
    return nullptr;
}

void PartEdSetDpadMode(int mode) {
    pe.dpadMode = mode;
}
void PartEdSetScaleFactor(float factor) {
    pe.scaleFactor = factor;
}
