// The VFX editor's registration, state, per-frame dispatch, menus, key
// operations and pickers. Menus that a handler of their own items closes
// are not freed there: they go to a small bin emptied at the start of the
// next update, so no toolkit code runs on a freed menu.
#include "gameapi/vfx/vfx_ed.h"

#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/ptlfile.h"
#include "gameapi/vfx/vfx_ed_local.h"
#include "gameapi/vfx/vfx_local.h"
#include "zocamera.h"
#include "zospecial.h"
#include "zostring.h"

// Edits effect descriptions, each a row of keys, through toolkit menus. One global record holds
// the whole session: the description in hand, the index of its selected key, the open key menu, a
// one-key clipboard and the menus waiting to be freed. While a description is being edited, the
// update gives the pad to the key menu, or to the timeline controls if that menu is closed;
// otherwise it drives the main menu. Item callbacks look the selected key up again when they run,
// since deleting a key moves the ones after it. VFXEd_Reset gives the record its start values and
// has to run before the menus are built, as it fills in their colours.
VfxEditorState VfxEd;

namespace {

constexpr int kBin = 16;
// The special object picker lists at most this many entries of a scene.
constexpr int kMaxSpecialItems = 128;

// The record's four words are read in place as a colour set, so their order in VFXEd_Reset has to
// follow the fields of EduiColourSet.
const EduiColourSet *Colours() {
    return reinterpret_cast<const EduiColourSet *>(VfxEd.itemColours);
}

// Item ids are small integers carried in a pointer-sized field, not addresses to follow; IdOf
// turns them back.
void *Word(intptr_t v) {
    return reinterpret_cast<void *>(v);
}
intptr_t IdOf(const EduiItem *item) {
    return reinterpret_cast<intptr_t>(item->id);
}

// The manager's context word for top menus.
void *Owner() {
    return edmanGetFont();
}

constexpr auto Add = eduiMenuAddMade;
EduiItem *Command(EduiMenu *m, intptr_t id, EduiCallback cb, const char *label) {
    return Add(m, eduiItemCreateCommand(Word(id), Colours(), 0, 0, cb, label));
}

// Frees a menu's open chain below it: the message box through its own
// close, the editor's menus outright.
void DropChildren(EduiMenu *menu) {
    // Working from the deepest menu upwards means no menu is freed while a child still hangs from
    // it. The loop ends when closing has cleared the child link of the menu passed in, which
    // itself stays open.
    while (menu && menu->child) {
        EduiMenu *deepest = eduiMenuDeepest(menu);
        eduiMenuClose(deepest);
        if (deepest == eduiGetMessageBox())
            eduiMessageBoxClose(deepest, nullptr);
        else
            eduiMenuDestroy(deepest);
    }
}

// Closes a menu and frees it at the next update.
void Discard(EduiMenu *menu) {
    if (!menu)
        return;
    eduiMenuClose(menu);
    // A menu handed in twice before the next update keeps a single entry, so EmptyBin does not
    // destroy it a second time.
    for (int i = 0; i < VfxEd.binCount; i++)
        if (VfxEd.bin[i] == menu)
            return;
    if (VfxEd.binCount == kBin) {
        eduiMenuDestroy(menu); // never reached: at most a few a frame
        return;
    }
    VfxEd.bin[VfxEd.binCount++] = menu;
}

void EmptyBin() {
    for (int i = 0; i < VfxEd.binCount; i++) {
        // A discarded menu may still have a message box or sub-menu open under it, so those go
        // first.
        DropChildren(VfxEd.bin[i]);
        eduiMenuDestroy(VfxEd.bin[i]);
    }
    VfxEd.binCount = 0;
}

void DismissKeyMenu() {
    EduiMenu *m = VfxEd.keyMenu;
    // The pointer is cleared before the menu is discarded, so the update and the draw no longer
    // reach a menu that is waiting in the bin.
    VfxEd.keyMenu = nullptr;
    if (m && m->parent == nullptr)
        Discard(m);
}

// Gives null when there is no description or the index lies outside 0 to numKeys - 1; an index of
// -1 means nothing is selected. The pointer goes into the description's key array, so it should
// not be kept across a delete.
VfxKey *SelectedKey() {
    VfxDescription *d = VfxEd.current;
    if (!d || VfxEd.selectedKey < 0 || VfxEd.selectedKey >= d->numKeys)
        return nullptr;
    return &d->keys[VfxEd.selectedKey];
}

// Room for one more key: the description's own capacity, never above 32.
bool HasRoom(const VfxDescription *d) {
    // Both limits count: a description with a capacity of 8 and 8 keys is full, though the overall
    // maximum is far off.
    return d && d->keys && d->numKeys < VFX_MAX_KEYS && d->numKeys < d->keyCapacity;
}

// ---- Main menu, saving and selection ----

void ReloadCb(EduiMenu *, EduiItem *, uint32_t) {
    eduiMessageBox(VfxEd.mainMenu, "Reload no longer allowed", 0);
}
void SaveCb(EduiMenu *menu, EduiItem *, uint32_t) {
    VFXEd_OpenSaveMenu(menu);
}
void EditCb(EduiMenu *menu, EduiItem *, uint32_t) {
    VFXEd_OpenSelectMenu(menu);
}

void SaveVfxCb(EduiMenu *, EduiItem *, uint32_t) {
    const int ok = VFX_SaveData("VFX.cfg");
    eduiMessageBox(VfxEd.mainMenu, ok ? "Saved OK" : "Save failed", ok ? 1 : 0);
}

void SelectCb(EduiMenu *, EduiItem *item, uint32_t) {
    const intptr_t k = IdOf(item);
    // The select menu numbers its items from 1, so the item with id 3 stands for description 2. Id
    // 0 belongs to "Create new VFX", which has its own callback.
    VfxEd.current = VFX_GetDescription(int(k - 1));
    if (!VfxEd.current)
        return;
    VfxEd.editing = 1;
    DismissKeyMenu();
    // The timeline shows a fifth more than the effect lasts, leaving room for keys after its end:
    // a duration of 5 gives a length of 6.
    VfxEd.timelineLength = VfxEd.current->duration * 1.2f;
}

void CreateVfxCb(EduiMenu *, EduiItem *, uint32_t) {
    VfxEd.current = nullptr;
    // Tries NEW1, NEW2 and so on up to NEW9, stopping at the first name for which a description is
    // made.
    for (int n = 1; n <= 9 && !VfxEd.current; n++) {
        char name[16];
        std::snprintf(name, sizeof name, "NEW%d", n);
        VfxEd.current = VFX_CreateDescription(name);
    }
    if (!VfxEd.current) {
        eduiMessageBox(VfxEd.mainMenu, "Unable to create", 0);
        return;
    }
    eduiMessageBox(VfxEd.mainMenu, "Created OK", 1);
    VfxEd.editing = 1;
}

// ---- The "Edit key" menu ----

void RenameCb(EduiMenu *, EduiItem *item, uint32_t) {
    auto *t = static_cast<EduiTextItem *>(item);
    if (!VfxEd.current)
        return;
    // An emptied field is not a rename: the current name is put back, as it is after a refusal.
    if (!t->text[0]) {
        ZoStrNCpy(t->text, VfxEd.current->name, sizeof t->text);
    } else if (!VFXEd_Rename(t->text)) {
        ZoStrNCpy(t->text, VfxEd.current->name, sizeof t->text);
        // The text is known not to be empty here and a description is set, so a refusal means a
        // clash of names. The message is stored, and the next update opens it over the key menu.
        VfxEd.pendingMessage = "VFX of that name already exists";
    }
}

void PreviewPosCb(EduiMenu *menu, EduiItem *, uint32_t) {
    VFXEd_OpenPreviewMenu(menu);
}
void NewKeyCb(EduiMenu *menu, EduiItem *, uint32_t) {
    VFXEd_OpenKeyTypeMenu(menu);
}
void PasteCb(EduiMenu *menu, EduiItem *, uint32_t) {
    // VFXEd_PasteKey makes the same check but fails silently; testing here first allows a message.
    // Without a description the call below simply does nothing.
    if (VfxEd.current && !HasRoom(VfxEd.current)) {
        eduiMessageBox(menu, "Unable to create", 0);
        return;
    }
    VFXEd_PasteKey();
}
void CopyCb(EduiMenu *, EduiItem *, uint32_t) {
    VFXEd_CopyKey();
}
void DeleteCb(EduiMenu *menu, EduiItem *, uint32_t) {
    VFXEd_OpenDeleteMenu(menu);
}

// Flips one bit and then marks the item from the key's new flags, so the mark follows the key and
// not a state of its own.
void FlipKeyFlag(EduiItem *item, uint8_t flag) {
    VfxKey *k = SelectedKey();
    if (!k)
        return;
    k->flags ^= flag;
    edpickMark(item, k->flags & flag);
}
void FaceOnCb(EduiMenu *, EduiItem *item, uint32_t) {
    FlipKeyFlag(item, VFXKEYF_FACEON);
}
void HideCb(EduiMenu *, EduiItem *item, uint32_t) {
    FlipKeyFlag(item, VFXKEYF_HIDDEN);
}
void ReverseCb(EduiMenu *, EduiItem *item, uint32_t) {
    FlipKeyFlag(item, VFXKEYF_REVERSE);
}

// For callbacks of items made as int or float numbers only: the cast is not checked at run time.
float ValueOf(const EduiItem *item) {
    return static_cast<const EduiNumberItem *>(item)->value;
}
// One field serves several kinds under different labels: shots for particle and PART keys, volume
// for sounds, rate for cutscenes, duration for special objects.
void KeyValueCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (VfxKey *k = SelectedKey())
        k->value = ValueOf(item);
}
void KeyPriorityCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (VfxKey *k = SelectedKey())
        k->priority = int32_t(ValueOf(item));
}
void KeyAlphaCb(EduiMenu *, EduiItem *item, uint32_t) {
    // The upper bound is enforced here as well as by the item's range, so the stored alpha does
    // not pass 1.
    if (VfxKey *k = SelectedKey())
        k->alpha = ValueOf(item) > 1.0f ? 1.0f : ValueOf(item);
}
void KeyFadeInCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (VfxKey *k = SelectedKey())
        k->fadeIn = ValueOf(item);
}
void KeyFadeOutCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (VfxKey *k = SelectedKey())
        k->fadeOut = ValueOf(item);
}

void PickerCb(EduiMenu *menu, EduiItem *, uint32_t) {
    // The list to open follows from the selected key's kind, so the reference picked is of the
    // sort that key uses.
    if (const VfxKey *k = SelectedKey())
        VFXEd_OpenPicker(menu, k->kind);
}
void ScaleCb(EduiMenu *menu, EduiItem *, uint32_t) {
    VFXEd_OpenScaleMenu(menu);
}

EduiItem *Number(EduiMenu *m, intptr_t id, EduiCallback cb, const char *label, float min, float max,
                 float value, float step) {
    // A step of 1 or more makes an int item, a smaller one a float item. Both take a minimum and a
    // span instead of a maximum: a range of 5 to 50 is passed as 5 and 45.
    EduiItem *item = step >= 1.0f ? eduiItemCreateInt(Word(id), Colours(), 0, cb, int(min),
                                                      int(max - min), int(value), label)
                                  : eduiItemCreateFloat(Word(id), Colours(), 0, cb, label, min,
                                                        max - min, value);
    if (item) {
        eduiItemSetStep(item, step);
        eduiMenuAddItem(m, item);
    }
    return item;
}

EduiItem *Choice(EduiMenu *m, intptr_t id, int group, int marked, EduiCallback cb,
                 const char *label) {
    return Add(m, eduiItemCreateChoice(Word(id), Colours(), marked, group, cb, label));
}

// Each kind's picker label, and the value item most kinds carry at 8.
struct KindRow {
    const char *picker;
    const char *value; // null: the kind has no value item at 8
    float max;
    float step;
};
// Indexed by key kind, so the rows have to stay in the order of the VFXKEY_ values.
const KindRow kKindRows[] = {
    {"Change particle", nullptr, 0, 0},        {"Change PART", "Shots ", 20, 1},
    {"Change SFX", "Volume ", 1, 0.001f},      {"Change VFX", nullptr, 0, 0},
    {"Change cutscene", "Rate ", 120, 1},      {"Change special obj", nullptr, 0, 0},
    {"Change parameter", "Value ", 1, 0.001f}, {"Change callback", "Value ", 1, 0.001f},
};

// Takes two ids, the given one and the next: 11 and 12 for a cutscene key, 10 and 11 for a special
// object key.
void Fades(EduiMenu *m, intptr_t id, VfxKey &k) {
    Number(m, id, KeyFadeInCb, "Fade in ", 0, 10, k.fadeIn, 0.1f);
    Number(m, id + 1, KeyFadeOutCb, "Fade out ", 0, 10, k.fadeOut, 0.1f);
}

// The items for the selected key's kind.
void KindItems(EduiMenu *m, VfxKey &k) {
    // The kind is used as an index into the table below, so a value outside it adds no items.
    if (k.kind < VFXKEY_PARTICLE || k.kind > VFXKEY_CALLBACK)
        return;
    const KindRow &row = kKindRows[k.kind];
    Command(m, 7, PickerCb, row.picker);
    if (row.value)
        Number(m, 8, KeyValueCb, row.value, 0, row.max, k.value, row.step);
    // Particle and special object keys have no value item in the table, which leaves id 8 free for
    // their own first item; their value is edited at id 9.
    switch (k.kind) {
    case VFXKEY_PARTICLE:
        Command(m, 8, ScaleCb, "Scale particle");
        Number(m, 9, KeyValueCb, "Shots ", 0, 20, k.value, 1);
        Number(m, 10, KeyPriorityCb, "Priority ", 0, 60000, float(uint32_t(k.priority)), 100);
        break;
    case VFXKEY_CUTSCENE:
        Choice(m, 9, 3, (k.flags & VFXKEYF_REVERSE) != 0, ReverseCb, "Play backwards");
        Number(m, 10, KeyAlphaCb, "Alpha ", 0, 1, k.alpha, 0.01f);
        Fades(m, 11, k);
        break;
    case VFXKEY_SPECIAL:
        Number(m, 8, KeyAlphaCb, "Alpha ", 0, 1, k.alpha, 0.01f);
        Number(m, 9, KeyValueCb, "Duration ", 0, 10, k.value, 0.1f);
        Fades(m, 10, k);
        break;
    default:
        break;
    }
}

// ---- Key type, delete, pickers ----

void KeyTypeCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    // The parent is read before the menu is closed, as the link may be gone afterwards. It is used
    // only after a failure, when VFXEd_CreateKey has returned before dismissing the key menu, so
    // it is still open to carry the message.
    EduiMenu *parent = menu->parent;
    const int made = VFXEd_CreateKey(int(IdOf(item)));
    Discard(menu);
    if (!made && parent)
        eduiMessageBox(parent, "Unable to create", 0);
}

void ConfirmCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    // Id 1 is "Yes"; "No" has id 0 and just closes the menu.
    if (IdOf(item) == 1)
        VFXEd_DeleteKey();
    Discard(menu);
}

// Particle, PART, sound and VFX keys refer to their target by index; the other kinds hold a
// pointer in the same ref.
void SetIndexRef(intptr_t id) {
    if (VfxKey *k = SelectedKey())
        k->ref.index = int32_t(id);
}

void PickIndexCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    SetIndexRef(IdOf(item));
    Discard(menu);
}
void PickNothingCb(EduiMenu *menu, EduiItem *, uint32_t) {
    Discard(menu);
}

// VfxHookEntry returns an entry's data and hands its name back through the last argument. This
// keeps the data, HookName the name.
void *HookData(int countSlot, int i) {
    char *name;
    return VfxHookEntry(countSlot, i, &name);
}

// One command for each index below count that has a name, the index its id.
template <class Name> void AddNamed(EduiMenu *m, int count, EduiCallback cb, const Name &name) {
    // Skipped entries leave gaps in the ids: if index 1 has no name, the items have ids 0 and 2.
    // An id therefore still finds its entry after the menu is sorted.
    for (int i = 0; i < count; i++)
        if (const char *n = name(i))
            if (n[0])
                Command(m, i, cb, n);
}

const char *HookName(int countSlot, int i) {
    char *name;
    VfxHookEntry(countSlot, i, &name);
    return name;
}

// The slot is told from the menu's title, so these strings have to match the titles in
// VFXEd_OpenPicker. Any other title counts as slot 2, the callbacks.
int HookSlotOf(const EduiMenu *menu) {
    const char *t = menu->title ? menu->title : "";
    return !std::strcmp(t, "Pick Cutscene") ? 0 : !std::strcmp(t, "Pick Parameter") ? 1 : 2;
}

void PickHookCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (VfxKey *k = SelectedKey())
        k->ref.ptr = HookData(HookSlotOf(menu), int(IdOf(item)));
    Discard(menu);
}

void PickSpecialCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    VfxSystem *s = VFX_GetSystem();
    // With the table of specials full the pick is ignored and the menu stays open.
    if (!s || s->numSpecials >= VFX_MAX_SPECIALS)
        return;
    // The handle lives in the system's table, not in the menu, because the key keeps a pointer to
    // it. Each pick takes a new entry, even for an object picked before. The object is looked up
    // by the item's label, not by its id.
    ZoHSpecial *h = &s->specials[s->numSpecials++];
    ZoSpecialFind(s->specialScene, h, item->label, 0);
    if (VfxKey *k = SelectedKey())
        k->ref.ptr = h;
    Discard(menu);
}

// ---- Scale, preview, flags ----

void ScaleFactorCb(EduiMenu *, EduiItem *item, uint32_t) {
    VfxEd.scaleFactor = ValueOf(item);
}

void ScaleEffectCb(EduiMenu *menu, EduiItem *, uint32_t) {
    const VfxKey *k = SelectedKey();
    if (k && k->kind == VFXKEY_PARTICLE) {
        // From now on the save menu also offers "Save Particles".
        VfxEd.particlesChanged = 1;
        // The scale goes to the particle type the key refers to, not to the key, so other keys
        // that use this type are affected too.
        DebrisTypeScale(k->ref.index, VfxEd.scaleFactor);
    }
    // The parent is noted before closing because the menu's close callback is then called by hand
    // with it; that callback puts the menu in the bin.
    EduiMenu *parent = menu->parent;
    if (parent) {
        eduiMenuClose(menu);
        if (menu->onClose)
            menu->onClose(menu, parent);
    }
}

void PreviewDistCb(EduiMenu *, EduiItem *item, uint32_t) {
    VfxEd.previewDistance = ValueOf(item);
    VFXEd_PlacePreview();
}

void SpinCb(EduiMenu *, EduiItem *item, uint32_t) {
    VfxEd.spin = VfxEd.spin ? 0 : 1;
    edpickMark(item, VfxEd.spin);
}

void FlagCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (!VfxEd.current)
        return;
    // The item's id is the bit number: id 2 gives the bit 4, so flags of 1 become 5, and 1 again
    // on the next press.
    const uint8_t bit = uint8_t(1u << IdOf(item));
    VfxEd.current->flags ^= bit;
    edpickMark(item, VfxEd.current->flags & bit);
}

void DescriptorEnter() {
    VFXEd_Enter();
}

} // namespace

EditorDescriptor VFXEd_PickerRow() {
    return edpickRow("VFX Editor", "VFX0",
                     {nullptr, nullptr, DescriptorEnter, VFXEd_Leave, VFXEd_Update, VFXEd_Draw});
}

// ---- State ----

void VFXEd_Reset() {
    // The menus are freed before the record is overwritten, since it holds the pointers to them.
    // The key menu is not also in the bin, because the code that bins it clears keyMenu first.
    DropChildren(VfxEd.keyMenu);
    eduiMenuDestroy(VfxEd.keyMenu);
    EmptyBin();
    if (VfxEd.mainMenu) {
        DropChildren(VfxEd.mainMenu);
        eduiMenuDestroy(VfxEd.mainMenu);
    }
    VfxEd = VfxEditorState{};
    VfxEditorState &e = VfxEd;
    e.padMode = -1;
    // Here and for the preview handle, -1 means none; 0 is a valid key index and a valid handle.
    e.selectedKey = -1;
    e.sameTimeIndex = -1;
    e.previewHandle = -1;
    e.previewDistance = 6.0f;
    e.timelineLength = 1.0f;
    const uint32_t kinds[8] = {0xFF202080, 0xFF004080, 0xFF008000, 0xFF806060,
                               0xFF804000, 0xFF804000, 0xFF008080, 0xFF800040};
    std::memcpy(e.keyColours, kinds, sizeof kinds);
    const uint32_t items[4] = {0x80000000, 0x80FF0000, 0x80808080, 0x80404040};
    std::memcpy(e.itemColours, items, sizeof items);
    e.scaleFactor = 1.0f;
    e.randomSeed = 3;
    ZoMtxIdentity(&e.previewMatrix);
    e.keyOrigin = VuVec{0, 0, 0, 1};
}

EditorDescriptor *VFXEd_Descriptor() {
    return &VfxEd.descriptor;
}

// ---- Dispatch ----

int VFXEd_Update(ZoPad *pad, float seconds) {
    EmptyBin();
    // A message whose key menu has closed in the meantime is dropped: the pointer is cleared below
    // either way.
    if (VfxEd.pendingMessage && VfxEd.keyMenu)
        eduiMessageBox(VfxEd.keyMenu, VfxEd.pendingMessage, 0);
    VfxEd.pendingMessage = nullptr;
    VFXEd_BuildMainMenu();
    if (VfxEd.cameraHeld)
        ZoCameraSet(&VfxEd.camera);
    // Closing the main menu leaves no current menu, so the first update after that starts from the
    // main menu again.
    if (!VfxEd.currentMenu)
        VfxEd.currentMenu = VfxEd.mainMenu;
    if (VfxEd.editing) {
        // A spinning preview has to be placed again on every update; otherwise it is placed when
        // its distance changes.
        if (VfxEd.spin)
            VFXEd_PlacePreview();
        if (VfxEd.keyMenu)
            eduiMenuUpdate(VfxEd.keyMenu, pad, seconds);
        else
            VFXEd_PadControls(pad);
    } else if (VfxEd.currentMenu) {
        eduiMenuUpdate(VfxEd.currentMenu, pad, seconds);
    }
    // Gives 1 when no menu is current, as after the main menu was closed without a parent during
    // this update. While a description is edited the main menu stays current, so the result is 0.
    return VfxEd.currentMenu ? 0 : 1;
}

void VFXEd_Draw(int, int) {
    if (VfxEd.editing) {
        VFXEd_DrawHelp();
        VFXEd_DrawPanel();
        if (VfxEd.keyMenu)
            eduiMenuDraw(VfxEd.keyMenu);
    } else if (VfxEd.currentMenu) {
        eduiMenuDraw(VfxEd.currentMenu);
    }
}

void VFXEd_Leave() {
    VfxEd.levelHidden = 0;
    if (VfxEd.previewHandle >= 0) {
        VFX_Stop(VfxEd.previewHandle);
        // Forgetting the handle keeps a second call from stopping the same effect again.
        VfxEd.previewHandle = -1;
    }
}

// ---- Menus ----

void VFXEd_MainMenuClose(EduiMenu *menu, EduiMenu *parent) {
    // The main menu is closed but not freed: mainMenu still points to it, and it is used again
    // until the reset.
    VfxEd.currentMenu = parent;
    eduiMenuClose(menu);
}

void VFXEd_CloseAndDestroy(EduiMenu *menu, EduiMenu *) {
    Discard(menu);
}

void VFXEd_KeyMenuClose(EduiMenu *menu, EduiMenu *) {
    // The sub-menus of the key menu share this callback. For them the test fails, so closing one
    // leaves the key menu open.
    if (menu == VfxEd.keyMenu)
        VfxEd.keyMenu = nullptr;
    Discard(menu);
}

void VFXEd_BuildMainMenu() {
    if (VfxEd.mainMenu)
        return;
    EduiMenu *m = eduiMenuCreate(10, 10, 250, 400, Owner(), VFXEd_MainMenuClose, "VFX Editor");
    if (!m)
        return;
    VfxEd.mainMenu = m;
    Command(m, 1, ReloadCb, "Reload");
    Command(m, 1, SaveCb, "Save");
    Command(m, 1, EditCb, "Edit VFX");
}

namespace {

// A sub-menu just right of the one it opens from.
EduiMenu *Beside(EduiMenu *under, int y, EduiCloseFn onClose, const char *title) {
    return eduiMenuCreate(under->x + 10, y, 200, 400, under->font, onClose, title);
}

} // namespace

void VFXEd_OpenSaveMenu(EduiMenu *under) {
    EduiMenu *m = Beside(under, 30, VFXEd_CloseAndDestroy, "Save VFX data");
    if (!m)
        return;
    Command(m, 0, SaveVfxCb, "Save VFX");
    if (VfxEd.particlesChanged)
        Command(m, 0, PtlSaveCurrentList, "Save Particles");
    eduiMenuOpenOrFree(under, m);
}

void VFXEd_OpenSelectMenu(EduiMenu *under) {
    EduiMenu *m = Beside(under, 30, VFXEd_CloseAndDestroy, "Select VFX");
    if (!m)
        return;
    for (int i = 0; i < VFX_GetCount(); i++) {
        const char *name = VFX_GetName(i);
        Command(m, i + 1, SelectCb, name ? name : "");
    }
    // Sorting comes before "Create new VFX" is inserted, so that command is not filed among the
    // names.
    eduiMenuSortItems(m);
    if (EduiItem *item =
            eduiItemCreateCommand(Word(0), Colours(), 0, 0, CreateVfxCb, "Create new VFX"))
        eduiMenuInsertItem(m, item);
    eduiMenuOpenOrFree(under, m);
}

void VFXEd_OpenKeyMenu() {
    if (VfxEd.keyMenu)
        DismissKeyMenu();
    // The key menu is not opened under another menu. It has no parent, which DismissKeyMenu relies
    // on, and the update and the draw reach it through keyMenu.
    EduiMenu *m = eduiMenuCreate(30, 20, 250, 400, Owner(), VFXEd_KeyMenuClose, "Edit key");
    if (!m)
        return;
    VfxEd.keyMenu = m;
    if (EduiItem *item = eduiItemCreateText(Word(0), Colours(), RenameCb, "Rename ")) {
        auto *t = static_cast<EduiTextItem *>(item);
        if (VfxEd.current)
            ZoStrNCpy(t->text, VfxEd.current->name, VFX_NAME);
        // One character fewer than the name field, leaving room for the terminating zero.
        t->maxLength = VFX_NAME - 1;
        eduiMenuAddItem(m, item);
    }
    Command(m, 0, PreviewPosCb, "Adjust preview pos");
    Command(m, 1, NewKeyCb, "Create new key");
    Command(m, 2, PasteCb, "Paste copied key");
    VfxKey *k = SelectedKey();
    // Without a selected key the menu ends here, with just the items that need none.
    if (!k)
        return;
    Command(m, 3, CopyCb, "Copy selected key");
    Command(m, 4, DeleteCb, "Delete selected key");
    Choice(m, 5, 1, (k->flags & VFXKEYF_FACEON) != 0, FaceOnCb, "Faceon this key");
    Choice(m, 6, 2, (k->flags & VFXKEYF_HIDDEN) != 0, HideCb, "Hide this key");
    KindItems(m, *k);
}

void VFXEd_OpenKeyTypeMenu(EduiMenu *under) {
    EduiMenu *m = eduiMenuCreate(30, 130, 200, 400, under->font, VFXEd_KeyMenuClose, "Key type");
    if (!m)
        return;
    // The position of a label is the kind passed to VFXEd_CreateKey, so the order has to follow
    // the VFXKEY_ values.
    const char *labels[8] = {"Particle key", "PART key",        "SFX key",       "VFX key",
                             "Cutscene key", "Special Obj key", "Parameter key", "Callback key"};
    for (int i = 0; i < 8; i++)
        Command(m, i, KeyTypeCb, labels[i]);
    eduiMenuOpenOrFree(under, m);
}

void VFXEd_OpenDeleteMenu(EduiMenu *under) {
    EduiMenu *m = eduiMenuCreate(under->x + 100, under->y + 10, 200, 400, under->font,
                                 VFXEd_KeyMenuClose, "Are you sure?");
    if (!m)
        return;
    Command(m, 0, ConfirmCb, "No");
    Command(m, 1, ConfirmCb, "Yes");
    eduiMenuOpenOrFree(under, m);
}

void VFXEd_OpenPicker(EduiMenu *under, int kind) {
    static const char *const kTitles[8] = {
        "Pick Particle", "Pick PART",        "Pick Sound Effect", "Pick VFX",
        "Pick Cutscene", "Pick Special Obj", "Pick Parameter",    "Pick Game Function"};
    // Guards the title table, which has one entry for each of the eight kinds.
    if (kind < 0 || kind > 7)
        return;
    VfxSystem *s = VFX_GetSystem();
    // Slots 0, 1 and 2 are cutscenes, parameters and callbacks, the same numbering that HookSlotOf
    // recovers from the title; -1 marks a kind that uses no hooks.
    int hook = -1;
    if (kind == VFXKEY_CUTSCENE)
        hook = 0;
    else if (kind == VFXKEY_PARAM)
        hook = 1;
    else if (kind == VFXKEY_CALLBACK)
        hook = 2;
    if (kind >= VFXKEY_CUTSCENE && !s)
        return;
    if (hook >= 0 && !VfxHooksInstalled(hook))
        return;
    EduiMenu *m = eduiMenuCreate(30, 10, 200, 400, under->font, VFXEd_KeyMenuClose, kTitles[kind]);
    if (!m)
        return;
    bool sorted = true;
    switch (kind) {
    case VFXKEY_PARTICLE:
        // Type 0 is left out of the list.
        for (int i = 1; i < DebrisTypeCount(); i++)
            if (const DebrisType *t = DebrisGetType(i)) {
                // The type's name may fill its field without a terminating zero, so it is copied
                // to a buffer one byte longer and ended there.
                char name[sizeof t->name + 1];
                std::memcpy(name, t->name, sizeof t->name);
                name[sizeof t->name] = 0;
                if (name[0])
                    Command(m, i, PickIndexCb, name);
            }
        break;
    case VFXKEY_PART:
        AddNamed(m, PartMaxTypes(), PickIndexCb, PartTypeName);
        break;
    case VFXKEY_SFX:
        AddNamed(m, Audio_GetNumSfx(), PickIndexCb, Audio_GetSfxName);
        break;
    case VFXKEY_VFX:
        AddNamed(m, VFX_GetCount(), PickIndexCb, VFX_GetName);
        break;
    case VFXKEY_SPECIAL: {
        ZoGScn *scene = s->specialScene;
        const int n = scene ? ZoSpecialGetCount(scene) : 0;
        for (int i = 0; i < n && i < kMaxSpecialItems; i++) {
            ZoHSpecial h;
            ZoSpecialGetByIndex(&h, scene, i);
            if (const char *name = ZoSpecialGetName(&h))
                if (name[0])
                    Command(m, i, PickSpecialCb, name);
        }
        break;
    }
    default: {
        // Cutscenes are sorted by name; parameters and game functions keep the order of their
        // table.
        sorted = hook == 0;
        AddNamed(m, VfxHookCount(hook), PickHookCb, [hook](int i) { return HookName(hook, i); });
        break;
    }
    }
    // An empty list still gets one item to choose. For the kinds that refer by index, "none" sets
    // index 0; for the others it closes the menu and leaves the key as it was.
    if (!m->first)
        Command(m, 0, kind <= VFXKEY_VFX ? PickIndexCb : PickNothingCb, "none");
    else if (sorted)
        eduiMenuSortItems(m);
    eduiMenuOpenOrFree(under, m);
}

void VFXEd_OpenScaleMenu(EduiMenu *under) {
    const VfxKey *k = SelectedKey();
    if (!k || k->kind != VFXKEY_PARTICLE)
        return;
    EduiMenu *m = eduiMenuCreate(70, 70, 180, 250, Owner(), VFXEd_CloseAndDestroy, "Scale Effect");
    if (!m)
        return;
    const EduiColourSet *c = eduiManagerColours();
    // The last two numbers are a span and a value: from 0.1 with a span of 9.8, the factor reaches
    // 9.9.
    if (EduiItem *item = eduiItemCreateFloat(Word(0), c, 0, ScaleFactorCb, "Scale Factor", 0.1f,
                                             9.8f, VfxEd.scaleFactor)) {
        eduiItemSetStep(item, 0.001f);
        eduiMenuAddItem(m, item);
    }
    Add(m, eduiItemCreateCommand(Word(1), c, 0, 0, ScaleEffectCb, "Scale Effect"));
    if (!eduiMenuOpen(under, m)) {
        eduiMenuDestroy(m);
        return;
    }
    // Placed after opening, because the parent link used here is set by eduiMenuOpen.
    m->x = m->parent->x + 10;
    m->y = m->parent->y + 40;
}

void VFXEd_OpenPreviewMenu(EduiMenu *under) {
    EduiMenu *m =
        eduiMenuCreate(40, 130, 250, 200, under->font, VFXEd_KeyMenuClose, "Adjust preview pos");
    if (!m)
        return;
    Number(m, 0, PreviewDistCb, "Preview dist ", 5, 50, VfxEd.previewDistance, 0.001f);
    Add(m, eduiItemCreateToggle(Word(0), Colours(), VfxEd.spin ? 1 : 0, 1, SpinCb, "Spin preview"));
    eduiMenuOpenOrFree(under, m);
}

void VFXEd_OpenFlagsMenu(EduiMenu *under) {
    EduiMenu *m = Beside(under, 130, VFXEd_KeyMenuClose, "Set VFX flags");
    if (!m)
        return;
    const char *labels[3] = {"Face on", "Looping", "Test2"};
    const uint8_t flags = VfxEd.current ? VfxEd.current->flags : 0;
    // Item i shows bit i, which FlagCb flips by the same id: flags of 5 mark "Face on" and
    // "Test2".
    for (int i = 0; i < 3; i++)
        Add(m,
            eduiItemCreateToggle(Word(i), Colours(), (flags >> i) & 1, i + 1, FlagCb, labels[i]));
    eduiMenuOpenOrFree(under, m);
}

// ---- Key operations ----

int VFXEd_CreateKey(int kind) {
    VfxDescription *d = VfxEd.current;
    if (!HasRoom(d) || kind < 0 || kind > 7)
        return 0;
    // The new key is written just past the last one and counted at the end. With 4 keys it becomes
    // keys[4], is selected as index 4, and the count goes to 5.
    VfxKey &k = d->keys[d->numKeys];
    std::memset(static_cast<void *>(&k), 0, sizeof k);
    k.kind = int8_t(kind);
    k.ref.ptr = nullptr;
    k.time = VfxEd.time;
    ZoMtxIdentity(&k.matrix);
    if (kind == VFXKEY_PARTICLE) {
        k.priority = 30000;
        k.value = 1.0f;
    } else if (kind == VFXKEY_CUTSCENE) {
        k.alpha = 1.0f;
        k.value = 30.0f;
    } else {
        k.alpha = 1.0f;
        k.value = 1.0f;
    }
    VfxEd.selectedKey = d->numKeys;
    d->numKeys++;
    DismissKeyMenu();
    return 1;
}

int VFXEd_PasteKey() {
    VfxDescription *d = VfxEd.current;
    if (!HasRoom(d))
        return 0;
    VfxKey &k = d->keys[d->numKeys];
    k = VfxEd.clipboard;
    // The copy takes everything from the clipboard except the time, which is the current position
    // on the timeline.
    k.time = VfxEd.time;
    VfxEd.selectedKey = d->numKeys;
    d->numKeys++;
    // A key pasted after the end lengthens the effect: with a duration of 2 and a time of 3, the
    // duration becomes 3.
    if (VfxEd.time > d->duration)
        d->duration = VfxEd.time;
    DismissKeyMenu();
    return 1;
}

int VFXEd_CopyKey() {
    const VfxKey *k = SelectedKey();
    if (!k)
        return 0;
    // Copied by value, so the clipboard outlives the deletion of the key and can be pasted into
    // another description.
    VfxEd.clipboard = *k;
    DismissKeyMenu();
    return 1;
}

int VFXEd_DeleteKey() {
    VfxDescription *d = VfxEd.current;
    // A selected key also proves that the description is not null.
    if (!SelectedKey())
        return 0;
    // Later keys move down one place to close the gap: with 5 keys and index 2 selected, 3 goes to
    // 2 and 4 to 3, and the slot left over at 4 is zeroed.
    for (int i = VfxEd.selectedKey; i + 1 < d->numKeys; i++)
        d->keys[i] = d->keys[i + 1];
    std::memset(static_cast<void *>(&d->keys[d->numKeys - 1]), 0, sizeof(VfxKey));
    d->numKeys--;
    VfxEd.selectedKey = -1;
    DismissKeyMenu();
    return 1;
}

int VFXEd_Rename(const char *name) {
    VfxDescription *d = VfxEd.current;
    if (!d || !name || !name[0])
        return 0;
    // Two descriptions of one name would not load back: the reader refuses
    // the later one.
    char kept[VFX_NAME];
    // The name is cut to the stored length before the search, so two long names that differ only
    // past that length are caught as equal.
    ZoStrNCpy(kept, name, VFX_NAME);
    const int other = VFX_FindByName(kept);
    // Finding the description itself is no clash, so giving it its present name again succeeds.
    if (other >= 0 && VFX_GetDescription(other) != d)
        return 0;
    ZoStrNCpy(d->name, kept, VFX_NAME);
    return 1;
}
