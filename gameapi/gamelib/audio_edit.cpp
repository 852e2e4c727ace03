// The Sound Editor works on the live table: every item writes its value
// into the selected entry as it changes, so the next play is heard with it.
// The "SFX" list holds one command per entry behind "Add SFX...", each with
// its entry number as id; reordering and insertion keep that numbering and
// every reference to entry numbers (hash heads and links, group members) in
// step with the table. While entered, the editor owns the request table.
#include "audio_edit.h"

#include <cstdio>
#include <cstring>

#include "audio.h"
#include "audio_local.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edmenus.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zosound.h"
#include "zostring.h"

namespace {

constexpr EduiColourSet kColours = {0x80C0C0C0, 0x80FF0000, 0x80808080, 0x80404040};
// With its terminator a name takes 32 bytes, the size SwapEntries uses when it carries a name text
// from one slot to another.
constexpr int kNameChars = 31;

// Doubles as the index into Ed.menus and kTitles and as the item id that OpenMenuCb turns back
// into a menu, so the titles must stay in this order.
enum Menu {
    M_ROOT,
    M_SFX,
    M_EDIT,
    M_PITCH,
    M_PRIORITY,
    M_VOLUME,
    M_FALLOFF,
    M_RUMBLE,
    M_GROUPING,
    M_CONFIRM,
    M_SAVING,
    M_COUNT
};
constexpr const char *kTitles[M_COUNT] = {"Edit sound",      "SFX",
                                          "Edit SFX",        "Set pitch...",
                                          "Set priority...", "Set volume...",
                                          "Set fall off...", "Set rumble...",
                                          "Grouping",        "Confirm removal",
                                          "Saving..."};

enum Value {
    V_PITCH,
    V_PITCH_RND,
    V_PRIORITY,
    V_VOLUME,
    V_VOLUME_RND,
    V_PAN,
    V_NEAR,
    V_FAR,
    V_CATEGORY,
    V_BUZZ,
    V_STRENGTH,
    V_SUSTAIN,
    V_RELEASE,
    V_COUNT
};

enum Toggle { T_LOOP, T_DISABLE, T_COMMENT, T_GROUP, T_SEQ, T_GLOBAL, T_COUNT };
// Indexed by Toggle. T_GROUP has no bit because group status lives in the entry's group field;
// ToggleChanged handles that toggle before it reaches the XOR.
constexpr uint32_t kToggleFlag[T_COUNT] = {AUDIO_LOOP, AUDIO_DISABLE, AUDIO_COMMENT,
                                           0,          AUDIO_SEQ,     AUDIO_GLOBAL};

EditorDescriptor MakeDescriptor();

// The module's record: the editor manager's entry, the selection, the menus
// and their items, the clipboard and the materials.
struct SfxEdState {
    // The default initialiser means that assigning a fresh SfxEdState, as SfxEd_ResetState does,
    // also rebuilds a usable descriptor row.
    EditorDescriptor descriptor = MakeDescriptor();
    int selected;
    int menuOpen;
    EduiMenu *menus[M_COUNT];
    EduiItem *values[V_COUNT];
    EduiItem *toggles[T_COUNT];
    EduiItem *nameItem;
    EduiItem *fileItem;
    EduiItem *copyCategory;
    // Holds at most 63 characters; CopyClip zeroes the buffer first, so the last byte stays a
    // terminator.
    char clipFile[64];
    int32_t clipPitch;
    int clipFilled;
    ZoMtl *materials[3];
    int created;
};
SfxEdState Ed;

// Does no range check. The selection starts at 0, which is out of range while the table is empty,
// so callers test Valid(Ed.selected) first or are reachable only after such a test.
AudioSample &Sel() {
    return AudioS.sfx[Ed.selected];
}

bool Valid(int entry) {
    return entry >= 0 && entry < AudioS.numSfx;
}

bool IsComment(int entry) {
    return AudioS.sfx[entry].flags & AUDIO_COMMENT;
}

// The "SFX" list's item of an entry: the entry numbers follow "Add SFX...".
EduiItem *ItemOf(int entry) {
    // The first item is skipped because "Add SFX..." has a null id, which reads as 0 and would
    // otherwise be taken for entry 0.
    EduiMenu *m = Ed.menus[M_SFX];
    for (EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        if (i != m->first && reinterpret_cast<intptr_t>(i->id) == entry)
            return i;
    return nullptr;
}

// Rewrites the ids from the items' order: the item behind "Add SFX..." becomes 0, the next 1, and
// so on. Run it after items move or are inserted, once the table has the same order, since
// SelectEntry and ItemOf trust the ids.
void Renumber() {
    EduiMenu *m = Ed.menus[M_SFX];
    if (!m || !m->first)
        return;
    intptr_t n = 0;
    for (EduiItem *i = m->first->next; i; i = i->next)
        i->id = reinterpret_cast<void *>(n++);
}

constexpr auto MarkComment = edpickMark;

void Open(Menu m) {
    // A menu with a parent is already open, so it is not hung under the root a second time.
    if (Ed.menus[m] && !Ed.menus[m]->parent)
        eduiMenuOpen(Ed.menus[M_ROOT], Ed.menus[m]);
}

// Every menu made by MakeMenu shares this callback, but only closing the root ends menu mode;
// closing a submenu leaves menuOpen set and the pad still drives the menus.
void CloseMenu(EduiMenu *menu, EduiMenu *) {
    if (menu == Ed.menus[M_ROOT])
        Ed.menuOpen = 0;
}

// Passes a failed item or a missing menu on as null, so callers can nest the create call directly
// and need to test just the result, if they use it.
EduiItem *Add(Menu m, EduiItem *item) {
    return item && Ed.menus[m] ? eduiMenuAddItem(Ed.menus[m], item) : nullptr;
}

EduiItem *Command(Menu m, const char *label, EduiCallback cb, void *id = nullptr) {
    return Add(m, eduiItemCreateCommand(id, &kColours, 0, 0, cb, label));
}

void OpenMenuCb(EduiMenu *, EduiItem *item, uint32_t) {
    Open(Menu(reinterpret_cast<intptr_t>(item->id)));
}

void CloseParentCb(EduiMenu *menu, EduiItem *, uint32_t) {
    eduiMenuClose(menu);
}

// ---- Values ----

void SetItem(Value v, float value) {
    // Items that could not be created stay null in Ed.values and are skipped here.
    if (Ed.values[v])
        eduiItemSetFloatEx(Ed.values[v], value, 0, 0);
}

// The values stored in the sample line as they are.
constexpr EdmenusFloatField<AudioSample> kPlainValues[] = {
    {V_PITCH_RND, &AudioSample::pitchRnd},
    {V_VOLUME_RND, &AudioSample::volumeRnd},
    {V_PAN, &AudioSample::pan},
    {V_NEAR, &AudioSample::near},
    {V_FAR, &AudioSample::far},
    {V_BUZZ, &AudioSample::buzzTime},
    {V_SUSTAIN, &AudioSample::rumbleSustain},
    {V_RELEASE, &AudioSample::rumbleRelease},
};

// Runs for each number item. The id says which field to write: fields held as floats go through
// kPlainValues, while those needing a conversion are handled by the switch. A value kept in
// neither place would be shown but not stored.
void ValueChanged(EduiMenu *, EduiItem *item, uint32_t) {
    if (!Valid(Ed.selected))
        return;
    AudioSample &e = Sel();
    const float f = static_cast<EduiNumberItem *>(item)->value;
    const Value which = Value(reinterpret_cast<intptr_t>(item->id));
    edmenusStoreField(kPlainValues, which, &e, f);
    switch (which) {
    case V_PITCH:
        e.pitch = int32_t(f);
        break;
    case V_PRIORITY:
        // Keeps the low byte and reads it as signed: -1 becomes 255 after the mask and is stored
        // as -1 again. The item's span of -128 to 127 therefore survives unchanged.
        e.pri = int8_t(int(f) & 0xFF);
        break;
    case V_VOLUME:
        e.volume = int16_t(f);
        break;
    case V_CATEGORY:
        e.fcat = uint16_t(f);
        // Category 0 means the entry belongs to no category, so there are no members to copy to
        // and the command is disabled as soon as the value reaches 0.
        if (Ed.copyCategory) {
            if (e.fcat)
                Ed.copyCategory->flags &= ~EDUI_ITEM_DISABLED;
            else
                Ed.copyCategory->flags |= EDUI_ITEM_DISABLED;
        }
        break;
    case V_STRENGTH:
        e.rumbleStr = int32_t(f);
        break;
    default: // the plain values, and no value
        break;
    }
}

// Takes a range, not a maximum: the upper end is min + range. Priority with -128 and 255 ends at
// 127, and pan with -1 and 2 ends at 1. The item is also kept in Ed.values so that SetItem can
// refresh it when another entry is selected.
EduiItem *Number(Menu m, Value v, const char *label, float min, float range, float start,
                 bool integer) {
    void *id = reinterpret_cast<void *>(intptr_t(v));
    EduiItem *i =
        integer ? eduiItemCreateInt(id, &kColours, 0, ValueChanged, int(min), int(range),
                                    int(start), label)
                : eduiItemCreateFloat(id, &kColours, 0, ValueChanged, label, min, range, start);
    Ed.values[v] = Add(m, i);
    return Ed.values[v];
}

void PresetPitch(EduiMenu *, EduiItem *item, uint32_t) {
    if (!Valid(Ed.selected))
        return;
    Sel().pitch = int32_t(reinterpret_cast<intptr_t>(item->id));
    // The number item on the same menu is brought in line with the preset, so it does not go on
    // showing the old pitch.
    SetItem(V_PITCH, float(Sel().pitch));
}

// ---- Toggles ----

void SetToggle(Toggle t, bool on) {
    MarkComment(Ed.toggles[t], on);
}

void GroupingToggled(EduiMenu *, EduiItem *item, uint32_t);

// Rebuilds the list for the selected entry's group, with one item per table entry and the entry
// number as id. It has to run each time the menu is opened, as both the members and the table may
// have changed since.
void FillGrouping() {
    EduiMenu *m = Ed.menus[M_GROUPING];
    if (!m)
        return;
    eduiMenuClear(m);
    const int g = Sel().group;
    for (int i = 0; i < AudioS.numSfx; i++) {
        void *id = reinterpret_cast<void *>(intptr_t(i));
        if (i == Ed.selected) {
            // The selected entry leads the group, so it is listed as a command without a callback
            // and cannot be switched in or out.
            Command(M_GROUPING, AudioS.sfx[i].name, nullptr, id);
            continue;
        }
        bool member = false;
        for (int k = 0; k < GroupBuffer_GetNumInGroup(g); k++)
            member = member || GroupBuffer_GetMember(g, k) == i;
        Add(M_GROUPING,
            eduiItemCreateToggle(id, &kColours, member, 0, GroupingToggled, AudioS.sfx[i].name));
    }
}

void GroupingToggled(EduiMenu *, EduiItem *item, uint32_t) {
    // The callback flips the mark itself, then acts on the new state: an item that was off is now
    // on and its entry is added, and the other way round for removal.
    item->flags ^= EDUI_ITEM_SELECTED;
    const int g = Sel().group;
    if (g < 0)
        return;
    const int entry = int(reinterpret_cast<intptr_t>(item->id));
    if (item->flags & EDUI_ITEM_SELECTED)
        GroupBuffer_AddMember(g, entry); // nothing when the buffer is full
    else
        GroupBuffer_RemoveMember(g, entry);
}

void ToggleChanged(EduiMenu *, EduiItem *item, uint32_t) {
    if (!Valid(Ed.selected))
        return;
    const Toggle t = Toggle(reinterpret_cast<intptr_t>(item->id));
    AudioSample &e = Sel();
    // Choosing this item does not toggle. It creates a group if the entry has none, sets the mark
    // and opens the member list; choosing it again just reopens the list. Group status is taken
    // away through "Remove group status...".
    if (t == T_GROUP) {
        if (e.group < 0 && GroupBuffer_CreateGroup(Ed.selected) < 0)
            return;
        item->flags |= EDUI_ITEM_SELECTED;
        FillGrouping();
        // Appending a member requires the group to be the last one in the buffer, so it is moved
        // there before the user can switch members on in the menu opened next.
        GroupBuffer_MoveToEnd(e.group);
        Open(M_GROUPING);
        return;
    }
    item->flags ^= EDUI_ITEM_SELECTED;
    // The entry's bit is flipped together with the item's mark. Both start out equal because
    // SelectEntry sets the marks from the flags.
    e.flags ^= kToggleFlag[t];
    // The comment mark is also shown in the "SFX" list, so that entry's item is updated as well.
    if (t == T_COMMENT)
        MarkComment(ItemOf(Ed.selected), e.flags & AUDIO_COMMENT);
}

void RemoveGroupYes(EduiMenu *menu, EduiItem *, uint32_t) {
    if (Valid(Ed.selected))
        GroupBuffer_DeleteGroup(Sel().group);
    SetToggle(T_GROUP, false);
    eduiMenuClose(menu);
}

// ---- Entries ----

void SelectEntry(EduiMenu *, EduiItem *item, uint32_t) {
    const int entry = int(reinterpret_cast<intptr_t>(item->id));
    if (!Valid(entry))
        return;
    // The selection changes first, since Sel() and the callbacks of the items filled below refer
    // to it. The category is not loaded here; OpenFallOff does that when its menu is opened.
    Ed.selected = entry;
    const AudioSample &e = Sel();
    SetItem(V_PITCH, float(e.pitch));
    SetItem(V_PITCH_RND, e.pitchRnd);
    SetItem(V_PRIORITY, float(e.pri));
    SetItem(V_VOLUME, float(e.volume));
    SetItem(V_VOLUME_RND, e.volumeRnd);
    SetItem(V_PAN, e.pan);
    SetItem(V_NEAR, e.near);
    SetItem(V_FAR, e.far);
    SetItem(V_BUZZ, e.buzzTime);
    SetItem(V_STRENGTH, float(e.rumbleStr));
    SetItem(V_SUSTAIN, e.rumbleSustain);
    SetItem(V_RELEASE, e.rumbleRelease);
    SetToggle(T_LOOP, e.flags & AUDIO_LOOP);
    SetToggle(T_GROUP, e.group >= 0);
    SetToggle(T_SEQ, e.flags & AUDIO_SEQ);
    SetToggle(T_GLOBAL, e.flags & AUDIO_GLOBAL);
    SetToggle(T_DISABLE, e.flags & AUDIO_DISABLE);
    SetToggle(T_COMMENT, e.flags & AUDIO_COMMENT);
    if (Ed.nameItem) {
        auto *t = static_cast<EduiTextItem *>(Ed.nameItem);
        std::snprintf(t->text, sizeof t->text, "%.*s", kNameChars, e.name ? e.name : "");
    }
    Open(M_EDIT);
}

// Changes the name text in place and keeps the hash chains valid. An entry is relinked only if its
// new name falls into another bucket; within the same bucket its place in the chain still fits.
void Rename(EduiMenu *, EduiItem *item, uint32_t) {
    if (!Valid(Ed.selected))
        return;
    AudioSample &e = Sel();
    char name[kNameChars + 1];
    std::snprintf(name, sizeof name, "%.*s", kNameChars, static_cast<EduiTextItem *>(item)->text);
    // Must be worked out, and the entry unlinked, while the old text is still in the slot, because
    // the bucket is derived from the name. Linking then has to wait until the new text has been
    // copied.
    const bool moves = AudioS.heads && AudioBucket(e.name) != AudioBucket(name);
    if (moves)
        AudioUnlinkName(Ed.selected); // by entry number: names may repeat
    ZoStrCpy(e.name, name);
    if (moves)
        AudioLinkName(Ed.selected);
    if (EduiItem *i = ItemOf(Ed.selected))
        eduiItemSetLabel(i, name);
}

// The live request table also asks for the sample of every entry the
// editor may audition.
void RequestNeeded(int entry, int) {
    Audio_SetSfxBit(AudioS.live, entry);
}

void FileChosen(EduiMenu *, EduiItem *item, uint32_t) {
    if (!Valid(Ed.selected))
        return;
    auto *f = static_cast<EduiFileItem *>(item);
    char path[640];
    // Builds the path with a slash only where a subfolder is present, then turns the slashes round
    // to match the table's spelling. Root "Audio/", path "fx" and name "hit.vag" give
    // "Audio\fx\hit.vag". Without the conversion the exact comparison below would miss a sample
    // already in the table and add it twice.
    std::snprintf(path, sizeof path, "%s%s%s%s", f->root, f->path, f->path[0] ? "/" : "", f->name);
    for (char *c = path; *c; c++)
        if (*c == '/')
            *c = '\\';
    AudioSample &e = Sel();
    // The low 15 bits hold the sample number. The entry gives up its reference to the old sample,
    // unless it had none (0x7FFF) or the number lies outside the sample list.
    const uint32_t old = e.flags & AUDIO_SAMPLE_MASK;
    if (old != AUDIO_NO_SAMPLE && int(old) < AudioS.sampleCount)
        AudioS.sampleRefs[old]--;
    int found = -1;
    for (int i = 0; i < AudioS.sampleCount && found < 0; i++)
        if (AudioS.samples[i].name && !std::strcmp(AudioS.samples[i].name, path))
            found = i;
    if (found < 0) {
        found = AudioAddSampleRecord(path);
        if (found < 0)
            return;
        AudioS.sampleRefs[found] = 1;
        // The new record has taken the place at the end of the list, so the end mark is written
        // again before the engine is given the list.
        AudioWriteTerminator();
        // Replaces the sample number and leaves the flag bits alone: flags 0x8005 (looped, sample
        // 5) with found = 12 become 0x800C. The fileName set next points at the sample record's
        // own text, not at a copy.
        e.flags = (e.flags & ~AUDIO_SAMPLE_MASK) | uint32_t(found);
        e.fileName = const_cast<char *>(AudioS.samples[found].name);
        if (AudioS.engine && AudioS.engine->initEx)
            AudioS.engine->initEx(AudioS.samples);
        // Sample slots from AUDIO_MAX_SFX upwards have no place in the request masks, so no bit is
        // set for them.
        if (found < AUDIO_MAX_SFX)
            Audio_SetSfxBit(AudioS.live, Ed.selected);
        return;
    }
    AudioS.sampleRefs[found]++;
    e.flags = (e.flags & ~AUDIO_SAMPLE_MASK) | uint32_t(found);
    e.fileName = const_cast<char *>(AudioS.samples[found].name);
}

void RevertOne(EduiMenu *, EduiItem *, uint32_t) {
    if (Valid(Ed.selected))
        Audio_RevertSample(Ed.selected);
}

void RevertAll(EduiMenu *, EduiItem *, uint32_t) {
    for (int i = 0; i < AudioS.numSfx; i++)
        Audio_RevertSample(i);
}

void CopyClip(EduiMenu *, EduiItem *, uint32_t) {
    if (!Valid(Ed.selected))
        return;
    std::memset(Ed.clipFile, 0, sizeof Ed.clipFile);
    // Copies a fixed 63 bytes however short the name is, so fileName has to point at a slot of at
    // least that size. PasteClip writes back the full 64.
    if (Sel().fileName)
        std::memcpy(Ed.clipFile, Sel().fileName, sizeof Ed.clipFile - 1);
    Ed.clipPitch = Sel().pitch;
    Ed.clipFilled = 1;
}

void PasteClip(EduiMenu *, EduiItem *, uint32_t) {
    if (!Ed.clipFilled || !Valid(Ed.selected))
        return;
    // The slot is shared with the sample record and every entry of that file.
    if (Sel().fileName)
        std::memcpy(Sel().fileName, Ed.clipFile, sizeof Ed.clipFile);
    Sel().pitch = Ed.clipPitch;
}

void OpenFallOff(EduiMenu *, EduiItem *, uint32_t) {
    if (!Valid(Ed.selected))
        return;
    // The category is loaded here, not in SelectEntry, which is why "Set fall off..." has its own
    // opener instead of OpenMenuCb.
    SetItem(V_CATEGORY, float(Sel().fcat));
    if (Ed.copyCategory) {
        if (Sel().fcat)
            Ed.copyCategory->flags &= ~EDUI_ITEM_DISABLED;
        else
            Ed.copyCategory->flags |= EDUI_ITEM_DISABLED;
    }
    Open(M_FALLOFF);
}

void CopyCategory(EduiMenu *, EduiItem *, uint32_t) {
    if (!Valid(Ed.selected) || !Sel().fcat)
        return;
    // Only near and far are copied. With category 3, near 5 and far 40 selected, each other entry
    // of category 3 gets 5 and 40 and keeps its volume, pitch and the rest.
    for (int i = 0; i < AudioS.numSfx; i++)
        if (i != Ed.selected && AudioS.sfx[i].fcat == Sel().fcat) {
            AudioS.sfx[i].near = Sel().near;
            AudioS.sfx[i].far = Sel().far;
        }
}

void SaveData(EduiMenu *, EduiItem *, uint32_t) {
    Audio_SaveConfig();
    Open(M_SAVING);
}

// A fresh entry named by its number, linked by name, listed after `after`
// (null: at the end).
void NewEntry(int index, int number, EduiItem *after) {
    // The caller clears the slot first and adjusts numSfx itself. The number only forms the name
    // and need not equal the index: 7 gives "Sample007".
    AudioSample &e = AudioS.sfx[index];
    e.flags = 0;
    e.fileName = nullptr;
    e.hashNext = -1;
    AudioInitEntry(index);
    // The name has to be written before AudioLinkName, which files the entry under the bucket of
    // that text.
    std::snprintf(AudioS.names[index], sizeof AudioS.names[index], "Sample%03d", number);
    if (AudioS.heads)
        AudioLinkName(index);
    EduiItem *item = eduiItemCreateCommand(reinterpret_cast<void *>(intptr_t(index)), &kColours, 0,
                                           0, SelectEntry, e.name);
    if (!item)
        return;
    if (after)
        eduiMenuInsertItemAfter(Ed.menus[M_SFX], item, after);
    else
        eduiMenuAddItem(Ed.menus[M_SFX], item);
}

void AddSfx(EduiMenu *, EduiItem *, uint32_t) {
    if (AudioS.numSfx >= AUDIO_MAX_SFX)
        return;
    // At the end of the table no other entry number changes, so neither Remap nor Renumber is
    // needed: the new index is the old count, and its item goes to the end of the list.
    const int n = AudioS.numSfx;
    AudioS.sfx[n] = AudioSample{};
    NewEntry(n, n, nullptr);
    AudioS.numSfx++;
}

// Every stored entry number r becomes map(r).
template <typename Map> void Remap(Map map) {
    // Covers the three places that store entry numbers: bucket heads, chain links and group
    // members. The map is also given negative values such as the -1 that ends a chain, and must
    // return those unchanged. Call it after the records have moved and with numSfx covering each
    // of them, or some links keep their old numbers.
    if (AudioS.heads)
        for (int b = 0; b < 256; b++)
            AudioS.heads[b] = int16_t(map(AudioS.heads[b]));
    for (int i = 0; i < AudioS.numSfx; i++)
        AudioS.sfx[i].hashNext = int16_t(map(AudioS.sfx[i].hashNext));
    for (int s = 0; s < AudioS.lenGroupBuffer; s++)
        AudioS.groupBuffer[s] = int16_t(map(AudioS.groupBuffer[s]));
}

// Moves entry `from` to slot `to` with its name text, keeping its name
// pointer on its own slot.
void MoveRecord(int from, int to) {
    // The record is copied whole, its name pointer included, so that pointer is then set back to
    // the slot's own text. Otherwise two entries would share one text and renaming one would
    // rename the other.
    AudioS.sfx[to] = AudioS.sfx[from];
    AudioS.backup[to] = AudioS.backup[from];
    std::memcpy(AudioS.names[to], AudioS.names[from], sizeof AudioS.names[to]);
    AudioS.sfx[to].name = AudioS.names[to];
    AudioS.backup[to].name = AudioS.names[to];
}

// Exchanges two neighbouring entries in the table and in the list. Nothing is changed unless both
// have an item and those items are adjacent.
void SwapEntries(int a, int b) {
    EduiItem *ia = ItemOf(a), *ib = ItemOf(b);
    if (!ia || !ib)
        return;
    if (ia->next != ib && ib->next != ia) {
        ZoAssert(__FILE__, __LINE__, "(it1->succ == it2) || (it2->succ == it1)");
        return;
    }
    // Slot a is saved whole (record, backup and name text) because MoveRecord overwrites it with
    // b.
    AudioSample tmp = AudioS.sfx[a], tmpBackup = AudioS.backup[a];
    char name[32];
    std::memcpy(name, AudioS.names[a], sizeof name);
    MoveRecord(b, a);
    AudioS.sfx[b] = tmp;
    AudioS.backup[b] = tmpBackup;
    std::memcpy(AudioS.names[b], name, sizeof name);
    AudioS.sfx[b].name = AudioS.backup[b].name = AudioS.names[b];
    // Both numbers are exchanged in one pass; two passes would merge them. With a = 4 and b = 5, a
    // link to 4 becomes 5, a link to 5 becomes 4, and 6 stays. If entry 4 linked to 5, it now sits
    // in slot 5 and links to 4, so the chain still visits the same names in the same order.
    Remap([a, b](int r) { return r == a ? b : r == b ? a : r; });
    // The two items trade places and ids.
    EduiMenu *m = Ed.menus[M_SFX];
    // Whichever item comes first is taken out and put back behind the other, which covers moves in
    // both directions.
    EduiItem *first = ia->next == ib ? ia : ib, *second = first == ia ? ib : ia;
    eduiMenuRemoveItem(m, first);
    eduiMenuInsertItemAfter(m, first, second);
    Renumber();
}

void InsertAfterSelected() {
    if (AudioS.numSfx >= AUDIO_MAX_SFX || !Valid(Ed.selected))
        return;
    // Entries behind the selection move up by one to free slot at. The new name uses the old
    // count, not the slot: with 20 entries and entry 4 selected, the new one lands in slot 5 as
    // "Sample020".
    EduiItem *after = ItemOf(Ed.selected);
    const int at = Ed.selected + 1, n = AudioS.numSfx;
    // Runs from the top down so that no record is overwritten before it has been copied: with n =
    // 6 and at = 3 the moves are 5 to 6, 4 to 5, 3 to 4.
    for (int i = n; i > at; i--)
        MoveRecord(i - 1, i);
    // Raised before Remap so that the entry shifted into the last slot has its link corrected too.
    // With at = 3, a link to 2 stays, 3 becomes 4 and -1 stays -1.
    AudioS.numSfx++;
    Remap([at](int r) { return r >= at ? r + 1 : r; });
    // Slot at still holds the record that was moved up, so it is cleared before NewEntry fills it.
    AudioS.sfx[at] = AudioSample{};
    NewEntry(at, n, after);
    // Until this runs, the new item and the one behind it carry the same id.
    Renumber();
}

// ---- Menus ----

EduiMenu *MakeMenu(Menu m, int x, int y, int w, int h) {
    Ed.menus[m] = eduiMenuCreate(x, y, w, h, nullptr, CloseMenu, kTitles[m]);
    return Ed.menus[m];
}

// Creates the menus first, then their items, since Add drops an item whose menu does not exist.
// The "SFX" list is filled from the table as it stands at this moment; later entries are added to
// it by NewEntry.
void BuildMenus() {
    MakeMenu(M_ROOT, 200, 40, 360, 250);
    MakeMenu(M_SFX, 220, 60, 180, 250);
    MakeMenu(M_EDIT, 220, 60, 360, 250);
    MakeMenu(M_PITCH, 220, 60, 180, 250);
    MakeMenu(M_PRIORITY, 220, 60, 250, 250);
    MakeMenu(M_VOLUME, 220, 60, 180, 250);
    MakeMenu(M_FALLOFF, 220, 60, 250, 250);
    MakeMenu(M_RUMBLE, 220, 60, 180, 250);
    MakeMenu(M_GROUPING, 240, 80, 360, 250);
    MakeMenu(M_CONFIRM, 240, 80, 180, 250);
    MakeMenu(M_SAVING, 240, 80, 180, 250);

    Command(M_ROOT, "Edit SFX...", [](EduiMenu *, EduiItem *, uint32_t) {
        // Places the list's cursor on the selected entry, so it opens there instead of at the top.
        // While the list is open the selection follows its cursor.
        if (EduiItem *i = ItemOf(Ed.selected))
            Ed.menus[M_SFX]->current = i;
        Open(M_SFX);
    });
    Command(M_ROOT, "Save data...", SaveData);
    Command(M_ROOT, "Revert all sounds", RevertAll);

    // Has to be the first item: ItemOf, Renumber and SfxEd_Update all treat the list's first item
    // as the one that is not an entry.
    Command(M_SFX, "Add SFX...", AddSfx);
    for (int i = 0; i < AudioS.numSfx; i++) {
        EduiItem *item = Command(M_SFX, AudioS.sfx[i].name ? AudioS.sfx[i].name : "", SelectEntry,
                                 reinterpret_cast<void *>(intptr_t(i)));
        MarkComment(item, IsComment(i));
    }

    Ed.nameItem = Add(M_EDIT, eduiItemCreateText(nullptr, &kColours, Rename, "Change name"));
    if (Ed.nameItem)
        static_cast<EduiTextItem *>(Ed.nameItem)->maxLength = kNameChars;
    Ed.fileItem = Add(M_EDIT, eduiItemCreateFile(nullptr, &kColours, FileChosen, "Select file..."));
    if (Ed.fileItem) {
        auto *f = static_cast<EduiFileItem *>(Ed.fileItem);
        std::snprintf(f->root, sizeof f->root, "Audio/");
        std::snprintf(f->filter, sizeof f->filter, "vag");
    }
    Command(M_EDIT, "Revert to loaded/created", RevertOne);
    const struct {
        const char *label;
        Menu menu;
    } kOpeners[] = {{"Set pitch...", M_PITCH},
                    {"Set priority...", M_PRIORITY},
                    {"Set volume...", M_VOLUME},
                    {"Set fall off...", M_FALLOFF},
                    {"Set rumble...", M_RUMBLE}};
    for (const auto &o : kOpeners)
        Command(M_EDIT, o.label, o.menu == M_FALLOFF ? OpenFallOff : OpenMenuCb,
                reinterpret_cast<void *>(intptr_t(o.menu)));
    const char *kToggleLabels[T_COUNT] = {"Set loop",      "Disable",         "Comment",
                                          "Make group...", "Sequential mode", "Global"};
    for (int t = 0; t < T_COUNT; t++)
        Ed.toggles[t] =
            Add(M_EDIT, eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(t)), &kColours, 0, 0,
                                             ToggleChanged, kToggleLabels[t]));
    Command(M_EDIT, "Remove group status...", OpenMenuCb,
            reinterpret_cast<void *>(intptr_t(M_CONFIRM)));
    Command(M_EDIT, "Copy to clipboard", CopyClip);
    Command(M_EDIT, "Paste from clipboard", PasteClip);

    Command(M_PITCH, "22050", PresetPitch, reinterpret_cast<void *>(intptr_t(22050)));
    Command(M_PITCH, "44100", PresetPitch, reinterpret_cast<void *>(intptr_t(44100)));
    Number(M_PITCH, V_PITCH, "Change Pitch", 0, 48000, 44100, true);
    if (Ed.values[V_PITCH])
        eduiItemSetStep(Ed.values[V_PITCH], 1);
    Number(M_PITCH, V_PITCH_RND, "Randomness", 0, 1, 0, false);
    Number(M_PRIORITY, V_PRIORITY, "Change priority", -128, 255, 0, true);
    Number(M_VOLUME, V_VOLUME, "Volume", 0, 16383, 16383, true);
    Number(M_VOLUME, V_VOLUME_RND, "Randomness", -1, 1, 0, false);
    Number(M_VOLUME, V_PAN, "Pan", -1, 2, 0, false);
    Number(M_FALLOFF, V_NEAR, "Near", 0, 250, 0, false);
    Number(M_FALLOFF, V_FAR, "Far", 0, 250, 0, false);
    Number(M_FALLOFF, V_CATEGORY, "Category", 0, 65535, 0, true);
    Ed.copyCategory = Command(M_FALLOFF, "Copy data to category members", CopyCategory);
    Number(M_RUMBLE, V_BUZZ, "Buzz Timer", 0, 5, 0, false);
    Number(M_RUMBLE, V_STRENGTH, "Strength", 0, 255, 0, true);
    Number(M_RUMBLE, V_SUSTAIN, "Sustain", 0, 5, 0, false);
    Number(M_RUMBLE, V_RELEASE, "Release", 0, 5, 0, false);

    Command(M_CONFIRM, "No", CloseParentCb);
    Command(M_CONFIRM, "Yes", RemoveGroupYes);
    Command(M_SAVING, "Done!", CloseParentCb);
    // Widths are fitted last, when the items with their labels are in place.
    for (EduiMenu *m : Ed.menus)
        if (m)
            eduiMenuFitWidth(m, 8);
}

// The next entry from `from` in direction step that is not a comment; -1
// when there is none.
int NextPlain(int from, int step) {
    // Starts one step away from the given entry and stops at the table's ends without wrapping
    // round, so -1 also comes back when just comments follow in that direction.
    for (int i = from + step; i >= 0 && i < AudioS.numSfx; i += step)
        if (!IsComment(i))
            return i;
    return -1;
}

void Audition(const ZoPad *pad) {
    if (!Valid(Ed.selected))
        return;
    // A looped sound is asked for again on each update while the button is held, and a one-shot
    // only on the update in which it is pressed.
    const bool looped = Sel().flags & AUDIO_LOOP;
    if (!((looped ? pad->buttons : pad->pressed) & ZOPAD_CIRCLE))
        return;
    const int entry = Audio_FindSfx(Sel().name);
    if (entry >= 0)
        Audio_PlaySfxEx(entry, nullptr, 1.0f, 1.0f);
}

// Starts over from the global set each update, so requests for an entry that is no longer selected
// drop out. The selected entry and the members of a group it leads are then added, ready to be
// auditioned.
void RebuildRequests() {
    std::memcpy(AudioS.live, AudioS.globalSet, sizeof AudioS.live);
    if (Valid(Ed.selected))
        Audio_ForEachSfx(Ed.selected, RequestNeeded, 0);
}

void Panel() {
    if (!Valid(Ed.selected))
        return;
    const AudioSample &e = Sel();
    ZoQFntPushCoordMode(1);
    ZoQFntPushMode(2);
    const int fh = int(ZoQFntGetHeight(nullptr));
    // The background colour shows whether the entry differs from its backup, using the
    // AUDIO_MODIFIED flag that SfxEd_Update refreshes for the selected entry.
    ZoRndr2DRect(128, 2240 - fh, 9600, 1440, (e.flags & AUDIO_MODIFIED) ? 0x20000080 : 0x20800000,
                 Ed.materials[2]);
    ZoQFntSetColour(nullptr, 0xE0FFFFFF);
    char line[256];
    int y = 2240;
    // Prints one line and moves y down by the font height, so an optional line such as the
    // category leaves no gap when it is left out.
    auto print = [&y, fh](const char *text) {
        ZoQFntPrintf(nullptr, 320, y, 0, "%s", text);
        y += fh;
    };
    print("Sound Editor");
    std::snprintf(line, sizeof line, "Sound: %s (%d - ~%f)", e.name, int(e.pitch),
                  double(e.pitchRnd));
    print(line);
    std::snprintf(line, sizeof line, "Volume: %d, Pan: %f, Rnd: %f, Priority: %d", int(e.volume),
                  double(e.pan), double(e.volumeRnd), int(e.pri));
    print(line);
    std::snprintf(line, sizeof line, "Fall off - near: %f, far: %f", double(e.near), double(e.far));
    print(line);
    std::snprintf(line, sizeof line, "Buzz Timer: %f, Rumble: (Str) %d (Sus) %f (Rel) %f",
                  double(e.buzzTime), int(e.rumbleStr), double(e.rumbleSustain),
                  double(e.rumbleRelease));
    print(line);
    std::snprintf(line, sizeof line, "File: %s", e.fileName ? e.fileName : "");
    print(line);
    if (e.fcat) {
        std::snprintf(line, sizeof line, "Category: %d", int(e.fcat));
        print(line);
    }
    std::snprintf(line, sizeof line, "%s%s%s%s", (e.flags & AUDIO_DISABLE) ? "DISABLED " : "",
                  (e.flags & AUDIO_LOOP) ? "LOOP" : "", (e.flags & AUDIO_SEQ) ? "SEQ" : "",
                  e.group >= 0 ? "GROUP" : "");
    print(line);
    ZoQFntPopMode();
    ZoQFntPopCoordMode();
}

void Enter() {
    SfxEd_Enter();
}
void Leave() {
    SfxEd_Leave();
}
int Update(ZoPad *pad, float seconds) {
    return SfxEd_Update(pad, seconds);
}

EditorDescriptor MakeDescriptor() {
    return edpickRow("Sound Editor", "SFXE",
                     {SfxEd_Create, nullptr, Enter, Leave, Update, SfxEd_Draw});
}

} // namespace

void SfxEd_ResetState() {
    // Open submenus are closed in a pass of their own before any menu is destroyed, so no open
    // menu is still attached to one that is gone.
    for (EduiMenu *&m : Ed.menus) {
        if (m && m->parent)
            eduiMenuClose(m);
    }
    for (EduiMenu *&m : Ed.menus)
        if (m)
            eduiMenuDestroy(m);
    // The descriptor is unlinked before the assignment below overwrites it together with the rest
    // of the record.
    edpickUnlink(&Ed.descriptor);
    Ed = SfxEdState{};
}

void SfxEd_Reset() {
    SfxEd_ResetState();
}

EditorDescriptor *SfxEd_Descriptor() {
    return &Ed.descriptor;
}

void SfxEd_Create() {
    // Further calls do nothing until SfxEd_ResetState clears the flag, so the sound table should
    // be loaded before the first one.
    if (Ed.created)
        return;
    Ed.created = 1;
    for (ZoMtl *&m : Ed.materials) {
        m = ZoMtlCreate(1);
        if (m) {
            m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, 1);
            ZoMtlUpdate(m);
        }
    }
    BuildMenus();
}

void SfxEd_Enter() {
    // While this is set the live request table belongs to the editor, which refills it at the end
    // of each update.
    AudioS.requestLock = 1;
}

void SfxEd_Leave() {
    // Drops the editor's own requests by putting back the global set before the lock is released.
    std::memcpy(AudioS.live, AudioS.globalSet, sizeof AudioS.live);
    AudioS.requestLock = 0;
}

int SfxEd_Update(ZoPad *pad, float seconds) {
    // Compares the whole pressed word, so START counts only when no other button goes down in the
    // same update. It returns before anything else is done, with the menus open or closed.
    if (pad->pressed == ZOPAD_START)
        return 1;
    float position[3];
    edcamGet(position, nullptr, nullptr);
    edcamSetPosition(position);
    Audition(pad);
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    if (!Ed.menuOpen) {
        // With the menus closed the selection may not rest on a comment if a playable entry
        // follows. Leaving the list on a comment moves it forward; with none ahead it stays where
        // it is.
        if (Valid(Ed.selected) && IsComment(Ed.selected)) {
            const int next = NextPlain(Ed.selected, 1);
            if (next >= 0)
                Ed.selected = next;
        }
        edcamUpdateDt(pad, seconds);
        if (pressed & ZOPAD_LEFT) {
            const int prev = NextPlain(Ed.selected, -1);
            if (prev >= 0)
                Ed.selected = prev;
        } else if (pressed & ZOPAD_RIGHT) {
            const int next = NextPlain(Ed.selected, 1);
            if (next >= 0)
                Ed.selected = next;
        }
        if ((pressed & ZOPAD_SQUARE) && Ed.menus[M_ROOT]) {
            Ed.menuOpen = 1;
            Ed.menus[M_ROOT]->current = nullptr;
        }
    } else {
        EduiMenu *sfx = Ed.menus[M_SFX];
        // The list's shortcuts apply only while it is the innermost open menu, so holding SQUARE
        // in a submenu opened over it does not reorder entries.
        const bool listDeepest = sfx && eduiMenuDeepest(Ed.menus[M_ROOT]) == sfx;
        // Reordering and insertion replace the normal menu update for this call, so the same UP,
        // DOWN or RIGHT press does not also move the cursor or change an item.
        if (listDeepest && (held & ZOPAD_SQUARE) && (pressed & (ZOPAD_UP | ZOPAD_DOWN))) {
            const int other = Ed.selected + ((pressed & ZOPAD_UP) ? -1 : 1);
            if (Valid(Ed.selected) && Valid(other)) {
                SwapEntries(Ed.selected, other);
                Ed.selected = other;
            }
        } else if (listDeepest && (held & ZOPAD_SQUARE) && (pressed & ZOPAD_RIGHT)) {
            InsertAfterSelected();
        } else {
            eduiMenuUpdate(Ed.menus[M_ROOT], pad, seconds);
            // Checked again because the update may have opened or closed a menu. "Add SFX..." is
            // excluded, as its null id would select entry 0.
            if (sfx && eduiMenuDeepest(Ed.menus[M_ROOT]) == sfx && sfx->current &&
                sfx->current != sfx->first)
                Ed.selected = int(reinterpret_cast<intptr_t>(sfx->current->id));
        }
    }
    // Comes after the input handling so that the flag reflects values changed in this same update.
    // The request table is rebuilt last for the same reason: it must follow the final selection.
    if (Valid(Ed.selected))
        Audio_CheckModified(Ed.selected);
    RebuildRequests();
    return 0;
}

void SfxEd_Draw(int, int) {
    edcamApply();
    // The panel is drawn before the menus, so an open menu appears on top of it.
    Panel();
    if (Ed.menuOpen && Ed.menus[M_ROOT])
        eduiMenuDraw(Ed.menus[M_ROOT]);
    ZoSoundDrawMemoryMap();
}

int SfxEd_Selected() {
    return Ed.selected;
}

int SfxEd_MenuOpen() {
    return Ed.menuOpen;
}

// The title must match exactly. Null comes back for an unknown title and also for a menu that has
// not been created.
EduiMenu *SfxEd_Menu(const char *title) {
    for (int m = 0; m < M_COUNT; m++)
        if (!std::strcmp(kTitles[m], title))
            return Ed.menus[m];
    return nullptr;
}
