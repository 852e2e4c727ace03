// The light mode's menus: options, properties and their sub-menus, the
// message boxes, copy and paste, and the ticks that follow the selection.
#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "rtl.h"
#include "rtl_local.h"
#include "rtledit_local.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofilepak.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace rtled {

// Builds the light menus and runs their callbacks, which change the selected light of RtlEd.set.
// Items carry their meaning in the id: a menu, a type, a bit, a flag or the byte offset of a
// field, so that one callback serves many items. BuildMenus must make each menu before its items,
// because adding to a null menu does nothing and gives null. RefreshMenus carries the light's
// state back into ticks and sliders after a change. PushUndo saves the present state, so it has to
// come before an edit; the properties menu takes one step for all its edits when it closes.
// Message boxes bypass the menu tree and are shown through openBox and messageOpen.
EduiItem *Add(Menu m, EduiItem *item) {
    return item && RtlEd.menus[m] ? eduiMenuAddItem(RtlEd.menus[m], item) : nullptr;
}

// The id is stored as a pointer-sized integer, and callbacks cast it back; commands that need none
// leave it 0.
EduiItem *Command(Menu m, const char *label, EduiCallback cb, intptr_t id) {
    return Add(m, eduiItemCreateCommand(reinterpret_cast<void *>(id), &kColours, 0, 0, cb, label));
}

// Null unless the selected index names a used record, which lets callbacks drop out when nothing
// is selected.
RtlLight *SelectedLight() {
    return Used(RtlEd.selected) ? &Lights()[RtlEd.selected] : nullptr;
}

// Opens a sub-menu under the options menu, including those reached from the properties. A menu
// that has a parent is already open and is not opened twice.
void Open(Menu m) {
    if (RtlEd.menus[m] && !RtlEd.menus[m]->parent)
        eduiMenuOpen(RtlEd.menus[M_OPTIONS], RtlEd.menus[m]);
}

// The item's id is the Menu value to open.
void OpenCb(EduiMenu *, EduiItem *item, uint32_t) {
    Open(Menu(reinterpret_cast<intptr_t>(item->id)));
}

// Ends an adjustment along with the menu, and has the pad wait for release so that the closing
// button does not also act on the lights.
void OptionsClosed(EduiMenu *menu, EduiMenu *) {
    if (menu == RtlEd.menus[M_OPTIONS]) {
        RtlEd.optionsOpen = 0;
        RtlEd.waitRelease = 1;
        RtlEd.adjusting = 0;
    }
}

// Serves as the boxes' close callback and is called by CloseBox, so each way out clears the same
// state.
void MessageClosed(EduiMenu *, EduiMenu *) {
    RtlEd.messageOpen = 0;
    RtlEd.waitRelease = 1;
    RtlEd.openBox = nullptr;
}

// Message boxes stand alone and take the pad before any menu.
void ShowBox(Menu m) {
    // When the box could not be created, messageOpen stays 0; otherwise the pad would be given to
    // a box that is not there.
    RtlEd.openBox = RtlEd.menus[m];
    RtlEd.messageOpen = RtlEd.openBox != nullptr;
    if (RtlEd.openBox)
        RtlEd.openBox->current = nullptr;
}

// ShowBox only sets state and opens nothing under a parent, so clearing that state is all it takes
// to close.
void CloseBox(EduiMenu *menu) {
    MessageClosed(menu, nullptr);
}

// The undo step is taken before the record goes, so undo can bring it back. The box closes whether
// or not a light was selected.
void DeleteYes(EduiMenu *menu, EduiItem *, uint32_t) {
    if (Used(RtlEd.selected)) {
        PushUndo();
        DeleteRecord(RtlEd.selected);
    }
    CloseBox(menu);
}

void BoxNo(EduiMenu *menu, EduiItem *, uint32_t) {
    CloseBox(menu);
}

// Whole light files only: as many bytes as the layout of their version.
// A version 1 file, which the loader refuses outright, is no whole file.
bool WholeLightFile(const void *raw, int bytes) {
    constexpr int kOldSize = 8964 + RTL_FOG_ZONES * int(sizeof(RtlFogZone)); // versions 2 and 3
    // Also turns away a zero or negative byte count, before the version is read from the first
    // four bytes.
    if (bytes < int(sizeof(uint32_t)))
        return false;
    uint32_t version;
    std::memcpy(&version, raw, sizeof version);
    if (version == 2 || version == 3)
        return bytes == kOldSize;
    // Both versions have the size of the present struct. The size must match exactly, so a cut
    // file fails as much as one with extra bytes.
    return (version == 4 || version == RTL_VERSION) && bytes == int(sizeof(RtlLightSet));
}

// Read into a scratch block and check it first, so that a missing or damaged
// file keeps the lights being edited.
void LoadYes(EduiMenu *menu, EduiItem *, uint32_t) {
    // Taken and cleared before anything can return, so that a later load cannot report to an old
    // menu.
    EduiMenu *asker = RtlEd.loadAsker;
    RtlEd.loadAsker = nullptr;
    CloseBox(menu);
    RtlLightSet *live = RtlEd.set;
    if (!live || !RtlEd.levelLightFile)
        return;
    const char *name = RtlEd.levelLightFile();
    const int room = int(sizeof(RtlLightSet)) + ZOPP_MARGIN;
    // The extra 64 bytes leave space to move the start up to a 64-byte boundary without losing any
    // of room.
    void *scratch = ZO_MALLOC(room + 64);
    bool ok = false;
    if (scratch) {
        // Rounds up to the next multiple of 64: 0x1001 becomes 0x1040, while 0x1040 stays.
        // Addresses are carried as 32-bit values here, the form rtlLoadLightSet takes.
        uint32_t top = (uint32_t(uintptr_t(scratch)) + 63) & ~63u;
        const int bytes = ZoFileLoadBuffer(name, reinterpret_cast<void *>(uintptr_t(top)), room);
        // The raw bytes are checked first; only a whole file goes on to rtlLoadLightSet, which
        // reads it by name into the same block.
        if (WholeLightFile(reinterpret_cast<void *>(uintptr_t(top)), bytes)) {
            if (RtlLightSet *read = rtlLoadLightSet(name, &top, top + uint32_t(room))) {
                // Copying into the live set keeps its address, so pointers to it stay good after
                // the scratch block is freed.
                std::memcpy(static_cast<void *>(live), read, sizeof *live);
                // Each light holds the address of its light array, which has to be the live one
                // and not that of the set just read.
                for (RtlLight &l : live->lights)
                    l.array = uint32_t(uintptr_t(live->lights));
                ok = true;
            }
        }
        ZO_FREE(scratch);
    }
    // Nothing has touched the live set on this path. The message goes over the menu that asked for
    // the load, if one is known.
    if (!ok) {
        ZoDebugMsgProlog("rtl", __LINE__)("Light set %s is missing or damaged - not loaded", name);
        if (asker)
            eduiMessageBox(asker, "File Load Error", 0);
        return;
    }
    // Record indices and undo steps belong to the lights just replaced. Kept, they would point at
    // unrelated records, or let an undo bring old lights into the new set.
    RtlEd.selected = RtlEd.locked = RtlEd.alternate = -1;
    RtlEd.fogSelected = RtlEd.fogLast = -1;
    RtlEd.fogAdjusting = 0;
    ClearUndo();
}

// Takes the whole record, links included; Paste puts right what must not carry over.
void CopyLight(EduiMenu *, EduiItem *, uint32_t) {
    if (RtlLight *l = SelectedLight())
        RtlEd.clipboard = *l;
}

// Pasting into the selected light keeps its place, links and unique id and takes everything else,
// user id included. Pasting new, or pasting into with no light selected, fills an empty record at
// the cursor.
void Paste(bool into) {
    // An invalid type in the clipboard means no light has been copied yet.
    if (RtlEd.clipboard.type == RTL_INVALID)
        return;
    RtlLight *sel = SelectedLight();
    if (into && sel) {
        PushUndo();
        // Saved before the overwrite, because the record's place in its chain of alternates must
        // survive; neighbours refer to it by index.
        const RtlLight keep = *sel;
        *sel = RtlEd.clipboard;
        std::memcpy(sel->position, keep.position, sizeof sel->position);
        sel->next = keep.next;
        sel->prev = keep.prev;
        sel->array = keep.array;
        sel->uniqueId = keep.uniqueId;
        return;
    }
    PushUndo();
    const int r = FirstEmpty();
    if (r < 0)
        return;
    RtlLight &l = Lights()[r];
    l = RtlEd.clipboard;
    l.array = uint32_t(uintptr_t(Lights()));
    std::memcpy(l.position, RtlEd.cursor, sizeof l.position);
    // The clipboard's links name the neighbours of the light it came from, so the new record
    // starts unlinked.
    l.next = l.prev = -1;
    // While alternates are being edited, the new light joins that chain.
    if (RtlEd.alternate >= 0)
        LinkAlternate(RtlEd.alternate, r);
    RtlEd.selected = r;
}

void PasteNew(EduiMenu *, EduiItem *, uint32_t) {
    Paste(false);
}
void PasteInto(EduiMenu *, EduiItem *, uint32_t) {
    Paste(true);
}

// Gives the other lights of the selected light's group its settings, its type included. Each keeps
// its position, user id, unique id and links, so only the look is shared.
void CopyToGroup(EduiMenu *, EduiItem *, uint32_t) {
    RtlLight *sel = SelectedLight();
    // Group 0 stands for no group; without this test, the copy would overwrite all ungrouped
    // lights.
    if (!sel || sel->group == 0)
        return;
    PushUndo();
    for (int i = 0; i < RTL_LIGHTS; i++) {
        RtlLight &l = Lights()[i];
        if (i == RtlEd.selected || !Used(i) || l.group != sel->group)
            continue;
        const RtlLight keep = l;
        l = *sel;
        std::memcpy(l.position, keep.position, sizeof l.position);
        l.userId = keep.userId;
        l.uniqueId = keep.uniqueId;
        l.next = keep.next;
        l.prev = keep.prev;
    }
}

// Keeps a copy of the light and its index for PropertiesClosed to compare with, and refreshes the
// items first so that the menu opens with this light's values.
void PropertiesOpen(EduiMenu *, EduiItem *, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    RtlEd.propertiesCopy = *l;
    RtlEd.propertiesLight = RtlEd.selected;
    RefreshMenus();
    Open(M_PROPERTIES);
}

// Makes one undo step of everything changed while the menu was open, and none when the record is
// byte for byte the same.
void PropertiesClosed(EduiMenu *, EduiMenu *) {
    const int i = RtlEd.propertiesLight;
    RtlEd.propertiesLight = -1;
    if (!Used(i) || !std::memcmp(&Lights()[i], &RtlEd.propertiesCopy, sizeof(RtlLight)))
        return;
    // The undo step holds the light as it was before the menu.
    const RtlLight now = Lights()[i];
    // PushUndo saves the set as it stands, so the old light goes back in for that moment and the
    // edited one returns after it.
    Lights()[i] = RtlEd.propertiesCopy;
    PushUndo();
    Lights()[i] = now;
}

// Takes no undo step itself, as PropertiesClosed covers it. The refresh moves the tick and updates
// whether the flicker options can be chosen.
void SetType(EduiMenu *, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        l->type = uint8_t(reinterpret_cast<intptr_t>(item->id));
    RefreshMenus();
}

// Light colours are three separate channels, so the picker gets three pointers and a null packed
// word, the reverse of the fog colours.
void PickColour(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        rtlPickColour(menu, item, &l->colour[0], &l->colour[1], &l->colour[2], nullptr);
}

void PickLow(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        rtlPickColour(menu, item, &l->low[0], &l->low[1], &l->low[2], nullptr);
}

// The two menus edit some of the same fields under different names, so the type decides which one
// opens; other types open none.
void FlickerOpen(EduiMenu *, EduiItem *, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    if (l->type == RTL_VYK_FLICKER)
        Open(M_VYK);
    else if (l->type == RTL_POINT_FLICKER || l->type == RTL_POINT_BLEND)
        Open(M_FLICKER);
}

// Number items carry the offset of the light's float field as their id.
void FloatField(EduiMenu *, EduiItem *item, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    // The offset came from offsetof in FloatItem, so one callback can write any field. It must
    // name a float, as four bytes are written there.
    const auto off = size_t(reinterpret_cast<intptr_t>(item->id));
    float v = static_cast<EduiNumberItem *>(item)->value;
    std::memcpy(reinterpret_cast<uint8_t *>(l) + off, &v, sizeof v);
}

// Cut to a whole number and stored in a byte; the item's limits of 0 and 255 fit that.
void GroupChanged(EduiMenu *, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        l->group = uint8_t(int(static_cast<EduiNumberItem *>(item)->value));
}

// An id may be in the associate or the exclude mask, but not both. Ticking id 3 in the associate
// menu sets 0x0008 in associate and clears it in exclude; unticking only clears its own mask.
void MaskToggled(EduiMenu *menu, EduiItem *item, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    item->flags ^= EDUI_ITEM_SELECTED;
    const int bit = int(reinterpret_cast<intptr_t>(item->id));
    // Both menus share this callback, and the menu the item sits in tells which mask is meant.
    const bool exclude = menu == RtlEd.menus[M_EXCLUDE];
    uint16_t &mine = exclude ? l->exclude : l->associate;
    uint16_t &other = exclude ? l->associate : l->exclude;
    if (item->flags & EDUI_ITEM_SELECTED) {
        mine = uint16_t(mine | 1u << bit);
        other = uint16_t(other & ~(1u << bit));
    } else {
        mine = uint16_t(mine & ~(1u << bit));
    }
    // The other menu's tick may have been cleared by the same press, so both are redrawn from the
    // masks.
    RefreshMenus();
}

void SetUserId(EduiMenu *, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        l->userId = uint16_t(reinterpret_cast<intptr_t>(item->id));
    RefreshMenus();
}

// The id is the modifier's index, the same one that ModifierWeight uses for its weight.
void SetModifier(EduiMenu *, EduiItem *item, uint32_t) {
    if (RtlLight *l = SelectedLight())
        l->modifier = int8_t(reinterpret_cast<intptr_t>(item->id));
    RefreshMenus();
}

// Writes a weight shared through Rtl rather than a field of the light. The undo ring has no place
// for it, so undo does not bring it back.
void ModifierWeight(EduiMenu *, EduiItem *item, uint32_t) {
    const int m = int(reinterpret_cast<intptr_t>(item->id));
    if (m >= 0 && m < RTL_MODIFIERS)
        Rtl.modifierWeights[m] = static_cast<EduiNumberItem *>(item)->value;
}

// Flips the tick and the flag bit separately. They agree because RefreshMenus sets the ticks from
// the flags before the properties menu opens.
void FlagToggled(EduiMenu *, EduiItem *item, uint32_t) {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    item->flags ^= EDUI_ITEM_SELECTED;
    l->flags = uint8_t(l->flags ^ uint8_t(reinterpret_cast<intptr_t>(item->id)));
}

// The id is the light type, which indexes hidden. The value is taken from the tick, not flipped,
// so the two cannot drift apart.
void HideToggled(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    const int t = int(reinterpret_cast<intptr_t>(item->id));
    RtlEd.hidden[t] = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

// Goes over all records of the set, used or not, in one undo step. With an amount of 2, a
// multiplier of 3 becomes 6 going up (id 1) or 1.5 going down (id 0).
void ScaleMultipliers(EduiMenu *, EduiItem *item, uint32_t) {
    if (!RtlEd.set)
        return;
    PushUndo();
    const bool up = reinterpret_cast<intptr_t>(item->id) != 0;
    for (RtlLight &l : RtlEd.set->lights)
        l.multiplier = up ? l.multiplier * RtlEd.scaleAmount : l.multiplier / RtlEd.scaleAmount;
    ShowBox(M_APPLIED);
}

void ScaleAmount(EduiMenu *, EduiItem *item, uint32_t) {
    RtlEd.scaleAmount = static_cast<EduiNumberItem *>(item)->value;
}

void SaveLights(EduiMenu *menu, EduiItem *, uint32_t) {
    // Having no set or no way to ask for the file name counts as a failed save and is reported the
    // same way.
    const int ok =
        RtlEd.set && RtlEd.levelLightFile ? rtlSaveLightSet(RtlEd.levelLightFile(), RtlEd.set) : 0;
    // A failed save says so, as the burnouts' does.
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok);
}

// Only asks; LoadYes does the work. The asking menu is noted because LoadYes is handed the box as
// its menu, and both light and fog options lead here.
void LoadLights(EduiMenu *menu, EduiItem *, uint32_t) {
    RtlEd.loadAsker = menu;
    ShowBox(M_LOAD);
}

// One callback for two items: whatever is not the near item is taken as the far one.
void ClipChanged(EduiMenu *, EduiItem *item, uint32_t) {
    const float v = static_cast<EduiNumberItem *>(item)->value;
    if (item == RtlEd.nearItem)
        RtlEd.nearClip = v;
    else
        RtlEd.farClip = v;
}

void NoZ(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    RtlEd.noZBuffer = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

void NearAtCursor(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
}

// The id picks the row of kRoles, so every button role changes at once.
void Scheme(EduiMenu *, EduiItem *item, uint32_t) {
    RtlEd.scheme = int(reinterpret_cast<intptr_t>(item->id));
}

// On failure the slot stays null, which Add, Open, ShowBox and RefreshMenus all allow for.
EduiMenu *MakeMenu(Menu m, const char *title, int x, int y, int w, int h, EduiCloseFn onClose) {
    RtlEd.menus[m] = eduiMenuCreate(x, y, w, h, nullptr, onClose, title);
    if (!RtlEd.menus[m])
        ZoErrorProlog("rtl", __LINE__)("Failed to create menu");
    return RtlEd.menus[m];
}

// The light types as the menus list them; every one but VYK FLICKER can be hidden.
struct TypeItem {
    const char *label;
    // Becomes the item's id, which SetType stores in the light and HideToggled uses as an index.
    int type;
    bool hideable;
};
// The order here is the order on screen. It is free to differ from the type values, since the id
// carries the type.
constexpr TypeItem kTypeItems[] = {{"Point", RTL_POINT, true},
                                   {"Vyk Flicker", RTL_VYK_FLICKER, false},
                                   {"Point Flicker", RTL_POINT_FLICKER, true},
                                   {"Point Blend", RTL_POINT_BLEND, true},
                                   {"Ambient", RTL_AMBIENT, true},
                                   {"Directional", RTL_DIRECTIONAL, true},
                                   {"Antilight", RTL_ANTILIGHT, true},
                                   {"Camdir", RTL_CAMDIR, true}};

// field is the byte offset within RtlLight, for FloatField to write and RefreshMenus to read. The
// item starts at min and spans min to min + range.
EduiItem *FloatItem(Menu m, const char *label, size_t field, float min, float range) {
    return Add(m, eduiItemCreateFloat(reinterpret_cast<void *>(intptr_t(field)), &kColours, 0,
                                      FloatField, label, min, range, min));
}

void ClipboardCommands(Menu m, EduiCallback copy, EduiCallback pasteNew, EduiCallback pasteInto) {
    Command(m, "Copy", copy);
    Command(m, "Paste New", pasteNew);
    Command(m, "Paste Into", pasteInto);
}

// Shared with fog mode, as one file holds both lights and zones. The ids 1 and 0 are rows of
// kRoles.
void FileAndSchemeCommands(Menu m) {
    Command(m, "Save Lights/Fog", SaveLights);
    Command(m, "Load Lights/Fog", LoadLights);
    Command(m, "Tamsk Controls", Scheme, 1);
    Command(m, "Urvel Controls", Scheme, 0);
}

// Makes every menu once and keeps those items that are later enabled, compared or given values.
// Sub-menus are reached by id through OpenCb, so they may be made after the commands that name
// them.
void BuildMenus() {
    MakeMenu(M_OPTIONS, "Light Editor Options", 200, 40, 250, 300, OptionsClosed);
    Command(M_OPTIONS, "Light Properties...", PropertiesOpen);
    ClipboardCommands(M_OPTIONS, CopyLight, PasteNew, PasteInto);
    Command(M_OPTIONS, "Copy To Group", CopyToGroup);
    RtlEd.undoItem = Command(M_OPTIONS, "Undo", Undo);
    RtlEd.redoItem = Command(M_OPTIONS, "Redo", Redo);
    Add(M_OPTIONS, eduiItemCreateToggle(nullptr, &kColours, 0, 0, NoZ, "No Z Buffer"));
    Add(M_OPTIONS,
        eduiItemCreateToggle(nullptr, &kColours, 0, 0, NearAtCursor, "Near Clip At Cursor"));
    // Kept because ClipChanged tells near from far by comparing item pointers.
    RtlEd.nearItem =
        Add(M_OPTIONS, eduiItemCreateFloat(nullptr, &kColours, 0, ClipChanged,
                                           "Near Clip (editor only)", 0.01f, 100, 0.1f));
    RtlEd.farItem = Add(M_OPTIONS, eduiItemCreateFloat(nullptr, &kColours, 0, ClipChanged,
                                                       "Far Clip (editor only)", 1, 10000, 1000));
    Command(M_OPTIONS, "Adjust Modifiers...", OpenCb, M_ADJUST_MODIFIERS);
    Command(M_OPTIONS, "Hide Lights...", OpenCb, M_HIDE);
    Command(M_OPTIONS, "Global Adjustments...", OpenCb, M_GLOBAL);
    FileAndSchemeCommands(M_OPTIONS);

    MakeMenu(M_PROPERTIES, "Light Properties", 220, 60, 250, 300, PropertiesClosed);
    Command(M_PROPERTIES, "Type...", OpenCb, M_TYPE);
    RtlEd.colourItem = Command(M_PROPERTIES, "Colour...", PickColour);
    RtlEd.flickerItem = Command(M_PROPERTIES, "Flicker Light Options...", FlickerOpen);
    Command(M_PROPERTIES, "Associate ID(s)...", OpenCb, M_ASSOC);
    Command(M_PROPERTIES, "Exclude ID(s)...", OpenCb, M_EXCLUDE);
    Command(M_PROPERTIES, "User ID...", OpenCb, M_USERID);
    // Minimum 0.5 and span 126.5, so the slider ends at 127.
    RtlEd.multiplierItem =
        FloatItem(M_PROPERTIES, "Multiplier", offsetof(RtlLight, multiplier), 0.5f, 126.5f);
    if (RtlEd.multiplierItem)
        eduiItemSetFormat(RtlEd.multiplierItem, "%.1f");
    RtlEd.groupItem = Add(M_PROPERTIES, eduiItemCreateInt(nullptr, &kColours, 0, GroupChanged, 0,
                                                          255, 0, "Group ID"));
    Command(M_PROPERTIES, "Modifier...", OpenCb, M_MODIFIERS);
    Add(M_PROPERTIES, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(RTL_FLAG_SHADOW)),
                                           &kColours, 0, 0, FlagToggled, "Cast Shadow"));
    Add(M_PROPERTIES, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(RTL_FLAG_SPECULAR)),
                                           &kColours, 0, 0, FlagToggled, "Has Specular"));

    MakeMenu(M_TYPE, "Light Type", 240, 80, 180, 250);
    for (const TypeItem &t : kTypeItems)
        Add(M_TYPE, eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(t.type)), &kColours, 0,
                                         1, SetType, t.label));

    MakeMenu(M_FLICKER, "Flicker Light Options", 240, 80, 250, 250);
    Command(M_FLICKER, "Low Colour...", PickLow);
    FloatItem(M_FLICKER, "High Time", offsetof(RtlLight, highTime), 0, 4);
    FloatItem(M_FLICKER, "Random High Time", offsetof(RtlLight, randomHighTime), 0, 4);
    FloatItem(M_FLICKER, "Low Time", offsetof(RtlLight, lowTime), 0, 4);
    FloatItem(M_FLICKER, "Random Low Time", offsetof(RtlLight, randomLowTime), 0, 4);
    // Step, random step and duration are stored in highTime, randomHighTime and lowTime. A light
    // changed from one flicker type to the other therefore keeps the numbers, with a new meaning.
    MakeMenu(M_VYK, "Flicker Light Options", 240, 80, 250, 250);
    Command(M_VYK, "Low Colour...", PickLow);
    FloatItem(M_VYK, "Step", offsetof(RtlLight, highTime), 0, 10);
    FloatItem(M_VYK, "Random Step", offsetof(RtlLight, randomHighTime), 0, 10);
    FloatItem(M_VYK, "Duration", offsetof(RtlLight, lowTime), 0, 4);

    MakeMenu(M_ASSOC, "Assoc ID", 240, 80, 180, 250);
    MakeMenu(M_EXCLUDE, "Exclude ID", 240, 80, 180, 250);
    MakeMenu(M_USERID, "User ID", 240, 80, 180, 250);
    // One number i serves in three menus: as a bit position in the associate and exclude masks,
    // and as the plain value of the user id.
    for (int i = 0; i < RTL_USER_IDS; i++) {
        for (Menu m : {M_ASSOC, M_EXCLUDE})
            Add(m, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(i)), &kColours, 0, 0,
                                        MaskToggled, rtlGetUserIdName(i)));
        char label[16];
        if (i == 0)
            std::snprintf(label, sizeof label, "NO ID");
        else
            std::snprintf(label, sizeof label, "ID %d", i);
        Add(M_USERID, eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(i)), &kColours, 0, 1,
                                           SetUserId, label));
    }
    MakeMenu(M_MODIFIERS, "Modifiers", 240, 80, 180, 250);
    MakeMenu(M_ADJUST_MODIFIERS, "Adjust Modifiers", 240, 80, 250, 250);
    for (int m = 0; m < RTL_MODIFIERS; m++) {
        Add(M_MODIFIERS, eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(m)), &kColours, 0,
                                              1, SetModifier, Rtl.modifierNames[m]));
        // These sliders start at the present weights and RefreshMenus does not touch them, since
        // they do not depend on the selected light.
        Add(M_ADJUST_MODIFIERS,
            eduiItemCreateFloat(reinterpret_cast<void *>(intptr_t(m)), &kColours, 0, ModifierWeight,
                                Rtl.modifierNames[m], 0, 1, Rtl.modifierWeights[m]));
    }
    MakeMenu(M_HIDE, "Hide Lights", 240, 80, 180, 250);
    for (const TypeItem &h : kTypeItems)
        if (h.hideable)
            Add(M_HIDE, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(h.type)), &kColours,
                                             0, 0, HideToggled, h.label));
    MakeMenu(M_GLOBAL, "Global Adjustments", 240, 80, 250, 250);
    if (EduiItem *a = Add(M_GLOBAL, eduiItemCreateFloat(nullptr, &kColours, 0, ScaleAmount,
                                                        "Scale Amount", 2, 6, RtlEd.scaleAmount)))
        eduiItemSetFormat(a, "%.0f");
    Command(M_GLOBAL, "Scale All Multipliers Up", ScaleMultipliers, 1);
    Command(M_GLOBAL, "Scale All Multipliers Down", ScaleMultipliers, 0);

    // The boxes get MessageClosed as their close callback, so one closed without choosing an
    // answer also gives the pad back.
    MakeMenu(M_DELETE, "Delete Light?", 240, 80, 180, 60, MessageClosed);
    Command(M_DELETE, "Yes", DeleteYes);
    Command(M_DELETE, "No", BoxNo);
    MakeMenu(M_LOAD, "Load lights?", 240, 80, 180, 60, MessageClosed);
    Command(M_LOAD, "Yes", LoadYes);
    Command(M_LOAD, "No", BoxNo);
    MakeMenu(M_APPLIED, "Global Change Applied", 240, 80, 180, 60, MessageClosed);
    Command(M_APPLIED, "Okay", BoxNo);
    // The fog and burnout menus have to exist before the loop below, or they would miss the width
    // fitting.
    BuildFogMenus();
    BuildBurnMenu();
    // Comes after all items are in, as the width has to suit them; slots without a menu are passed
    // over.
    for (EduiMenu *m : RtlEd.menus)
        if (m)
            eduiMenuFitWidth(m, 8);
    rtlPickerCreate();
}

// Copies the selected light into the items of the properties menu and its sub-menus. With no light
// selected they keep what they showed.
void RefreshMenus() {
    RtlLight *l = SelectedLight();
    if (!l)
        return;
    // Colour is shut off for the first light of a chain of alternates, that is one with no
    // previous light and a valid next one.
    Enable(RtlEd.colourItem, !(l->prev < 0 && ValidLink(l->next)));
    Enable(RtlEd.flickerItem, l->type == RTL_POINT_FLICKER || l->type == RTL_POINT_BLEND ||
                                  l->type == RTL_VYK_FLICKER);
    if (RtlEd.multiplierItem)
        eduiItemSetFloatEx(RtlEd.multiplierItem, l->multiplier, 0, 0);
    if (RtlEd.groupItem)
        eduiItemSetFloatEx(RtlEd.groupItem, float(l->group), 0, 0);
    // Runs fn over a menu's items with their ids as integers; a menu that does not exist counts as
    // empty.
    auto each = [](Menu m, auto fn) {
        for (EduiItem *i = RtlEd.menus[m] ? RtlEd.menus[m]->first : nullptr; i; i = i->next)
            fn(i, int(reinterpret_cast<intptr_t>(i->id)));
    };
    each(M_TYPE, [l](EduiItem *i, int id) { edpickMark(i, id == l->type); });
    each(M_ASSOC, [l](EduiItem *i, int id) { edpickMark(i, l->associate & (1u << id)); });
    each(M_EXCLUDE, [l](EduiItem *i, int id) { edpickMark(i, l->exclude & (1u << id)); });
    // Only the low four bits are compared, so a userId of 0x13 would tick ID 3.
    each(M_USERID, [l](EduiItem *i, int id) { edpickMark(i, id == (l->userId & 15)); });
    each(M_MODIFIERS, [l](EduiItem *i, int id) { edpickMark(i, id == l->modifier); });
    each(M_PROPERTIES, [l](EduiItem *i, int id) {
        // Commands and sliders in this menu carry menu numbers or offsets as ids, which must not
        // be read as flag bits.
        if (i->type == EDUI_TOGGLE)
            edpickMark(i, l->flags & id);
    });
    for (Menu m : {M_FLICKER, M_VYK})
        each(m, [l](EduiItem *i, int id) {
            // Skips the colour command, whose id is 0 and not an offset. Both menus are filled
            // whatever the light's type, so either is ready when FlickerOpen chooses it.
            if (i->type == EDUI_NUMBER) {
                float v;
                std::memcpy(&v, reinterpret_cast<uint8_t *>(l) + id, sizeof v);
                eduiItemSetFloatEx(i, v, 0, 0);
            }
        });
}

} // namespace rtled
