// The particle positioner's Options menu: the lists and their files on the
// host and the memory card, the effect and clipboard commands, the data,
// instance, switch, render, detail and page menus.
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edmenus.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/ptlfile.h"
#include "ps2mc.h"
#include "zocamera.h"
#include "zofile.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zotrig.h"
#include "gameapi/gamelib/ptledit_local.h"

using namespace ptledit;

namespace {

// ---- Files ----

void ListFile(char *out, int size, int list, bool backup) {
    // The data paths come in two runs of three: slots 0 to 2 hold directory, name and extension
    // for the general list, and slots 3 to 5 hold the same for the level list. A null or empty
    // slot falls back to a default, so with nothing set the level list is ".\Level.ptl" and its
    // backup ".\Level.ptl.bak".
    const char *ext = edGetDataPath(list == PTL_LIST_LEVEL ? 5 : 2);
    ext = ext && ext[0] ? ext : "ptl";
    const char *b = backup ? ".bak" : "";
    // The char list borrows the general list's directory and extension, but its base name is
    // fixed, so slot 1 plays no part here.
    if (list == PTL_LIST_CHAR) {
        const char *dir = edGetDataPath(0);
        std::snprintf(out, size_t(size), "%s\\char.%s%s", dir && dir[0] ? dir : ".", ext, b);
        return;
    }
    // The base picks the run of slots: 3 gives directory 3 and name 4, 0 gives directory 0 and
    // name 1. It must agree with the extension slot chosen at the top.
    const int base = list == PTL_LIST_LEVEL ? 3 : 0;
    const char *dir = edGetDataPath(base), *name = edGetDataPath(base + 1);
    std::snprintf(out, size_t(size), "%s\\%s.%s%s", dir && dir[0] ? dir : ".",
                  name && name[0] ? name : (list == PTL_LIST_LEVEL ? "Level" : "general"), ext, b);
}

// Saves the current list to the host, first copying the file already there to the backup name.
void SaveList(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[ED_PATH_SIZE * 3 + 16], backup[sizeof name];
    const int list = PtlCurrentList();
    ListFile(name, sizeof name, list, false);
    ListFile(backup, sizeof backup, list, true);
    // The copy has to come before the write, which replaces the contents the backup is meant to
    // keep. A failed copy does not stop the save; it only changes the message.
    const int copied = edfileCopy(name, backup);
    // The card commands use the same read and write calls, so the mode is set for the host here
    // rather than assumed.
    PtlSetCardMode(0);
    const int written = PtlWriteFile(name, list);
    Message(menu,
            !written ? "File Save Error"
            : copied ? "Saved OK"
                     : "Saved OK - Backup Failed",
            written);
}

// Replaces the lists in memory with the ones on the host, then starts the emitters once the reads
// are done.
void LoadAll(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[ED_PATH_SIZE * 3 + 16];
    PtlSetCardMode(0);
    PtlClearAllPages();
    ListFile(name, sizeof name, PTL_LIST_GENERAL, false);
    // A missing or empty file is skipped, which leaves that list as the clear above left it. The
    // same test guards the other two lists.
    if (ZoFileSize(name) > 0)
        PtlReadFile(name, PTL_LIST_GENERAL, nullptr);
    ListFile(name, sizeof name, PTL_LIST_CHAR, false);
    if (ZoFileSize(name) > 0)
        PtlReadFile(name, PTL_LIST_CHAR, nullptr);
    ListFile(name, sizeof name, PTL_LIST_LEVEL, false);
    // The level list is the one read with a scene; the general and char lists pass null.
    if (ZoFileSize(name) > 0)
        PtlReadFile(name, PTL_LIST_LEVEL, edGetLevelScene());
    PtlStartAllEmitters();
    Message(menu, "Loaded OK", true);
}

// The level name part of the level's data path: after its last separator.
const char *LevelNamePart() {
    // For "levels\cave" the scan ends with name at "cave". A path that ends in a separator leaves
    // an empty name, and a null path starts with one, so both give "level".
    const char *dir = edGetDataPath(3);
    const char *name = dir ? dir : "";
    for (const char *p = name; *p; p++)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name[0] ? name : "level";
}

// Shared by the card save commands. Card mode is on only around the write and goes off before the
// result is reported, so it is off again whether or not the write worked.
void CardSave(EduiMenu *menu, int list, const char *file) {
    char name[128];
    ptleditCardName(name, sizeof name, file);
    PtlSetCardMode(1);
    const int ok = PtlWriteFile(name, list);
    PtlSetCardMode(0);
    Message(menu, ok ? "Saved OK" : "File Save Error", ok);
}

// Saves the current list under a fixed card name, or under the level's name for the level list.
// CardLoadAll spells the same names, so a change here must be made there too.
void CardSaveList(EduiMenu *menu, EduiItem *, uint32_t) {
    const int list = PtlCurrentList();
    char level[64];
    std::snprintf(level, sizeof level, "%s.ptl", LevelNamePart());
    CardSave(menu, list,
             list == PTL_LIST_LEVEL  ? level
             : list == PTL_LIST_CHAR ? "char.ptl"
                                     : "general.ptl");
}

void CardSaveClipboard(EduiMenu *menu, EduiItem *, uint32_t) {
    CardSave(menu, PTL_LIST_CLIPBOARD, "clipboard.ptl");
}

// Reads one card file and hands back the reader's result, which callers treat as a failure when it
// is negative. The caller must have card mode on already, and must turn it off afterwards.
int CardRead(const char *file, int list, ZoGScn *scene) {
    char name[128];
    ptleditCardName(name, sizeof name, file);
    return PtlReadFile(name, list, scene);
}

// Loads the three lists from the card. Memory is cleared before the first read, so the old lists
// are gone even if nothing can be read.
void CardLoadAll(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlClearAllPages();
    PtlSetCardMode(1);
    char level[64];
    std::snprintf(level, sizeof level, "%s.ptl", LevelNamePart());
    // Each result is kept separately, so one failed read does not stop the next, and the message
    // box gives every list its own line.
    const int g = CardRead("general.ptl", PTL_LIST_GENERAL, nullptr) >= 0;
    const int c = CardRead("char.ptl", PTL_LIST_CHAR, nullptr) >= 0;
    const int l = CardRead(level, PTL_LIST_LEVEL, nullptr) >= 0;
    PtlSetCardMode(0);
    PtlStartAllEmitters();
    eduiMessageBox3(menu, g ? "General List Loaded OK" : "No General List Loaded",
                    c ? "Char List Loaded OK" : "No Char List Loaded",
                    l ? "Level List Loaded OK" : "No Level List Loaded", g, c, l);
}

void CardMerge(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlSetCardMode(1);
    // Unlike in CardLoadAll, the value itself matters here: when not negative it is the page the
    // clipboard types were read into, which the merge below needs.
    const int page = CardRead("clipboard.ptl", PTL_LIST_CLIPBOARD, nullptr);
    PtlSetCardMode(0);
    if (page < 0) {
        // A failed read moved nothing: say so rather than "Merged OK".
        Message(menu, "Merge Failed", false);
        return;
    }
    PtlMergePageIntoLevel(page);
    PtlStartAllEmitters();
    Message(menu, "Merged OK", true);
}

// Builds the card menu for the list that is current when it opens. Only that list can be saved,
// while the load and merge commands are there for every list.
void OpenCard(EduiMenu *menu, EduiItem *, uint32_t) {
    ptleditPrepareCard();
    EduiMenu *m = Sub(menu, "Memory Card", 300, 250);
    if (!m)
        return;
    const int list = PtlCurrentList();
    if (list == PTL_LIST_GENERAL)
        AddCommand(m, CardSaveList, "Save General List");
    if (list == PTL_LIST_LEVEL) {
        AddCommand(m, CardSaveList, "Save Level List");
        // This row appears only with the level list, whose types the clipboard file carries and
        // CardMerge later brings back.
        AddCommand(m, CardSaveClipboard, "Save Level Types to Clipboard");
    }
    if (list == PTL_LIST_CHAR)
        AddCommand(m, CardSaveList, "Save Char List");
    AddCommand(m, CardLoadAll, "Load All from Card");
    AddCommand(m, CardMerge, "Merge Level Types from Clipboard");
    Open(menu, m);
}

// ---- Menus ----

void ListChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    // The item's id is the list number itself. Choosing the list that is already current changes
    // nothing, so the current type is kept.
    const int list = IdOf(item);
    if (list != PtlCurrentList()) {
        PtlSetCurrentList(list);
        // The old current type belongs to the list being left, so the first type of the new list
        // takes its place, or -1 if that list has none. The search starts at 1 because a current
        // type counts as set only when its index is above 0.
        int first = -1;
        for (int i = 1; i < DebrisTypeCount() && first < 0; i++) {
            const DebrisType *t = DebrisGetType(i);
            if (t && t->listKind == list)
                first = i;
        }
        PtlSetCurrentType(first);
    }
    Finish(menu);
}

void OpenLists(EduiMenu *menu, EduiItem *, uint32_t) {
    const char *labels[3] = {"General", "Level", "Char"};
    // The ids are list numbers, not row positions: the third row, "Char", gives ListChosen 5.
    // Labels and ids must stay in the same order.
    const int lists[3] = {0, 1, 5};
    edmenusOpenChoices(menu, Sub(menu, "Effect List", 180, 250), &kColours, labels, 3, lists, 0,
                       PtlCurrentList(), ListChosen);
}

// Differs from kColours in its first colour only.
const EduiColourSet kUnused = {0x80000050, 0x80ff0000, 0x80808080, 0x80404040};

// The unused-type colours for a type that no started emitter uses.
const EduiColourSet *TypeColours(int type) {
    // An emitter counts only when its key is neither -1 nor the unstarted mark, so a type that is
    // placed but not running still shows as unused.
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        if (e && e->typeIndex == type && e->key != -1 && e->key != PTL_KEY_UNSTARTED)
            return &kColours;
    }
    return &kUnused;
}

// A command that changed the lists: its menu and the one it came from
// close, so that they are built afresh.
void FinishWithParent(EduiMenu *menu) {
    // The parent is fetched before the menu is finished with. From the Particle Types menu the
    // parent is Options, so the whole tree closes; from the Clipboard menu it is the Data menu,
    // which closes and leaves Options open.
    EduiMenu *parent = menu->parent;
    Finish(menu);
    if (parent == Ptledit.options)
        CloseTree();
    else if (parent)
        Finish(parent);
}

void TypeChosen(EduiMenu *, EduiItem *item, uint32_t) {
    // The Options menus work on the current type, so the whole tree is closed after the change
    // instead of just this menu.
    PtlSetCurrentType(IdOf(item));
    CloseTree();
}

void AddEffect(EduiMenu *menu, EduiItem *, uint32_t) {
    // A result of 0 or less is not taken as a type index, and the current type then stays as it
    // was. The menus close in both cases.
    const int t = PtlAddType();
    if (t > 0)
        PtlSetCurrentType(t);
    FinishWithParent(menu);
}

void OpenTypes(EduiMenu *menu, EduiItem *, uint32_t) {
    const int list = PtlCurrentList();
    // The types are counted in a pass of their own because the title, which shows the number, is
    // needed when the menu is created.
    int n = 0;
    for (int i = 1; i < DebrisTypeCount(); i++) {
        const DebrisType *t = DebrisGetType(i);
        n += t && t->listKind == list ? 1 : 0;
    }
    char title[48];
    std::snprintf(title, sizeof title, "Particle Types (%d)", n);
    EduiMenu *m = Sub(menu, title, 180, 250);
    if (!m)
        return;
    EduiItem *current = nullptr;
    for (int i = 1; i < DebrisTypeCount(); i++) {
        const DebrisType *t = DebrisGetType(i);
        if (t && t->listKind == list) {
            // The seventeenth byte stays zero, so a name that fills all 16 copied bytes still ends
            // properly.
            char name[17] = {};
            std::memcpy(name, t->name, 16);
            EduiItem *c = Add(m, eduiItemCreateChoice(Id(i), TypeColours(i), PtlCurrentType() == i,
                                                      1, TypeChosen, name));
            current = PtlCurrentType() == i ? c : current;
        }
    }
    eduiMenuSortItems(m); // the types by name, "Add Effect" above them
    // Added after the sort, which would otherwise place it among the type names.
    if (EduiItem *add = eduiItemCreateCommand(nullptr, &kColours, 0, 0, AddEffect, "Add Effect"))
        eduiMenuInsertItem(m, add);
    // Opens with the cursor on the current type, or on the first item when the current type is not
    // in this list.
    m->current = current ? current : m->first;
    Open(menu, m);
}

void DeleteEffect(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlDeleteType(PtlCurrentType());
    // The index no longer stands for a type once it is deleted, so the current type is cleared
    // before the menus close.
    PtlSetCurrentType(-1);
    FinishWithParent(menu);
}
void CopyEffect(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlCopyType();
    FinishWithParent(menu);
}
void DeleteOrphans(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlDeleteOrphans();
    FinishWithParent(menu);
}
void DeleteDuplicates(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlDeleteAllDuplicates();
    FinishWithParent(menu);
}

void StyleChosen(EduiMenu *, EduiItem *item, uint32_t) {
    Ptledit.infoStyle = IdOf(item);
}

void OpenStyle(EduiMenu *menu, EduiItem *, uint32_t) {
    const char *labels[2] = {"Normal", "Co-ordinates"};
    edmenusOpenChoices(menu, Sub(menu, "Info Box Style", 180, 250), &kColours, labels, 2, nullptr,
                       0, Ptledit.infoStyle, StyleChosen);
}

const char *ListName(int list) {
    return list == PTL_LIST_LEVEL  ? "Level List"
           : list == PTL_LIST_CHAR ? "Char List"
                                   : "General List";
}

// One callback serves the three clipboard rows and tells them apart by id: 0 cuts, 1 pastes, and
// the remaining row empties the clipboard.
void ClipboardCommand(EduiMenu *menu, EduiItem *item, uint32_t) {
    const int what = IdOf(item);
    if (what == 0)
        PtlCutType();
    else if (what == 1)
        PtlPasteType();
    else
        PtlEmptyClipboard();
    FinishWithParent(menu);
}

void OpenClipboard(EduiMenu *menu, EduiItem *, uint32_t) {
    // The menu needs a current type even when the clipboard is full, as Paste and Empty Clipboard
    // are reached through it as well.
    const DebrisType *cur = PtlCurrentType() > 0 ? DebrisGetType(PtlCurrentType()) : nullptr;
    EduiMenu *m = cur ? Sub(menu, "Clipboard Menu", 300, 250) : nullptr;
    if (!m)
        return;
    char label[96];
    const DebrisType *clip = PtlClipboardType() > 0 ? DebrisGetType(PtlClipboardType()) : nullptr;
    // The clipboard holds one type at a time: Cut is offered only while it is empty, Paste and
    // Empty only while it is full. The labels print at most 16 characters of a name, so one that
    // fills its bytes needs no terminator.
    if (!clip) {
        std::snprintf(label, sizeof label, "Cut %.16s from %s", cur->name,
                      ListName(PtlCurrentList()));
        Add(m, eduiItemCreateCommand(Id(0), &kColours, 0, 0, ClipboardCommand, label));
    } else {
        std::snprintf(label, sizeof label, "Paste %.16s into %s", clip->name,
                      ListName(PtlCurrentList()));
        Add(m, eduiItemCreateCommand(Id(1), &kColours, 0, 0, ClipboardCommand, label));
        Add(m, eduiItemCreateCommand(Id(2), &kColours, 0, 0, ClipboardCommand, "Empty Clipboard"));
    }
    Open(menu, m);
}

void QuickDelete(EduiMenu *menu, EduiItem *item, uint32_t) {
    const int type = IdOf(item);
    PtlDeleteType(type);
    // The current type is cleared only if it is the one deleted; deleting another type leaves the
    // choice alone.
    if (PtlCurrentType() == type)
        PtlSetCurrentType(-1);
    Finish(menu);
}

void OpenQuickDelete(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Quick Delete", 180, 250);
    if (!m)
        return;
    for (int i = 1; i < DebrisTypeCount(); i++) {
        const DebrisType *t = DebrisGetType(i);
        if (t && t->listKind == PtlCurrentList()) {
            char name[17] = {};
            std::memcpy(name, t->name, 16);
            Add(m, eduiItemCreateCommand(Id(i), TypeColours(i), 0, 0, QuickDelete, name));
        }
    }
    Open(menu, m);
}

// Zeroes the 8-bit alignment field in the flags and leaves the other bits alone. A null item is
// accepted, so the result of Add can be passed straight in.
void LeftAligned(EduiItem *item) {
    if (item)
        item->flags &= ~(0xFFu << EDUI_ALIGN_SHIFT);
}

// A menu of the started emitters that keep holds for, by name; each item
// calls chosen (if any) with the emitter's index for its id.
void OpenEmitterList(EduiMenu *menu, const char *title, bool (*keep)(const PtlEmitter &),
                     EduiCallback chosen) {
    EduiMenu *m = Sub(menu, title, 180, 250);
    if (!m)
        return;
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        if (e && e->key != -1 && keep(*e))
            LeftAligned(Add(m, eduiItemCreateCommand(chosen ? Id(i) : nullptr, &kColours, 0, 0,
                                                     chosen, e->name)));
    }
    Open(menu, m);
}

void OpenOrphans(EduiMenu *menu, EduiItem *, uint32_t) {
    // An orphan is an emitter with type index -1. With no callback the rows get a null id and only
    // show the names.
    OpenEmitterList(
        menu, "Orphan List", [](const PtlEmitter &e) { return e.typeIndex == -1; }, nullptr);
}

void JumpChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (const PtlEmitter *e = PtlGetEmitter(IdOf(item))) {
        // The cursor has to move first: the selection then searches within 0.0001 of it, which is
        // just enough to find an emitter at that exact spot. The cast relies on the emitter's
        // position being laid out like a ZoVec.
        PtlSetCursor(reinterpret_cast<const ZoVec *>(e->pos));
        PtlSelectNearest(0.0001f);
        CopyFrom(*e);
    }
    Finish(menu);
}

void OpenDuplicates(EduiMenu *menu, EduiItem *, uint32_t) {
    OpenEmitterList(
        menu, "Jump To Duplicate", [](const PtlEmitter &e) { return e.duplicateMark == 2; },
        JumpChosen);
}

// The type chosen in the lists, or null if none is. The instance, switch, render and detail menus
// start from the selected emitter instead, whose type may be a different one.
DebrisType *CurrentType() {
    return PtlCurrentType() > 0 ? DebrisGetType(PtlCurrentType()) : nullptr;
}

void NameAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = CurrentType();
    if (!t || !item)
        return;
    // The whole field is cleared first so nothing of a longer old name remains. At most 15
    // characters are copied, which leaves a zero at the end of a 16-byte name.
    const char *text = static_cast<EduiTextItem *>(item)->text;
    std::memset(t->name, 0, sizeof t->name);
    for (int k = 0; k < 15 && text[k]; k++)
        t->name[k] = text[k];
}

// A type must keep a name: the menu stays until it has one.
void NameClosed(EduiMenu *menu, EduiMenu *parent) {
    const DebrisType *t = CurrentType();
    // An empty name is let through in three cases: the whole tree is closing and no menu may stay
    // open, there is no parent to open the menu under again, or there is no current type left to
    // name.
    if (!Ptledit.closingTree && parent && t && !t->name[0]) {
        eduiMenuOpen(parent, menu);
        Message(menu, "Name Duplicate", false);
        return;
    }
    Closed(menu, parent);
}

void OpenTypeName(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = CurrentType();
    // Created directly rather than through Sub, because this menu needs NameClosed as its close
    // callback.
    EduiMenu *m = t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 250, 250, Ptledit.font, NameClosed,
                                     "Type Name")
                    : nullptr;
    if (!m)
        return;
    if (EduiItem *i = Add(m, eduiItemCreateText(nullptr, &kColours, NameAccepted, "Type Name"))) {
        auto *text = static_cast<EduiTextItem *>(i);
        // The same limit as in NameAccepted, so whatever can be typed is stored in full.
        text->maxLength = 15;
        std::memcpy(text->text, t->name, 15);
        text->text[15] = 0;
    }
    Open(menu, m);
}

void OpenData(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Data Menu", 180, 250);
    if (!m)
        return;
    const bool cur = PtlCurrentType() > 0;
    const int list = PtlCurrentList();
    // Has to run before the duplicate count is read below, since that count decides whether the
    // two duplicate rows are enabled.
    PtlRecountDuplicates();
    // Not greyed when there is no current type; OpenTypeName then simply opens nothing.
    AddCommand(m, OpenTypeName, "Type Name...");
    AddCommand(m, DeleteEffect, "Delete Effect", cur);
    AddCommand(m, CopyEffect, "Copy Effect", cur);
    AddCommand(m, SaveList,
               list == PTL_LIST_LEVEL  ? "Save Level list"
               : list == PTL_LIST_CHAR ? "Save Char list"
                                       : "Save General list");
    AddCommand(m, LoadAll, "Load all from file");
    AddCommand(m, OpenCard, "Mem Card...");
    const bool orphans = PtlOrphanCount() > 0, dups = PtlDuplicateCount() > 0;
    AddCommand(m, OpenClipboard, "Clipboard...", cur);
    AddCommand(m, OpenOrphans, "List Orphans...", orphans);
    AddCommand(m, DeleteOrphans, "Delete Orphans", orphans);
    AddCommand(m, DeleteDuplicates, "Delete All Duplicates", dups);
    AddCommand(m, OpenDuplicates, "Jump to Duplicate...", dups);
    AddCommand(m, OpenQuickDelete, "Quick Delete Types...");
    AddCommand(m, OpenStyle, "Info Box Style...");
    Open(menu, m);
}

void DpadChosen(EduiMenu *, EduiItem *item, uint32_t) {
    Ptledit.dpadMode = IdOf(item);
}

void OpenDpad(EduiMenu *menu, EduiItem *, uint32_t) {
    const char *labels[4] = {"Emitter Rotate", "Gravity Rotate", "Offset", "Reflections"};
    edmenusOpenChoices(menu, Sub(menu, "Dpad Mode", 180, 250), &kColours, labels, 4, nullptr, 0,
                       Ptledit.dpadMode, DpadChosen);
}

void SuperScaleChanged(EduiMenu *, EduiItem *item, uint32_t) {
    Ptledit.superScale = int(static_cast<EduiNumberItem *>(item)->value);
}

void OpenSuperScale(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Super Scale", 180, 300);
    if (!m)
        return;
    Add(m, eduiItemCreateInt(nullptr, &kColours, 0, SuperScaleChanged, 1, 99, Ptledit.superScale,
                             "Super Scale"));
    Open(menu, m);
}

enum Field { F_PRIORITY, F_DYNAMIC, F_SWITCH_ID, F_SWITCH_VAR, F_GROUP };

// The shared callback of the emitter's number items and its Dynamic Priority toggle. The item's id
// names the field; the new value goes into the emitter record and then to its debris key, so a
// running effect follows the edit at once.
void EmitterField(EduiMenu *, EduiItem *item, uint32_t) {
    PtlEmitter *e = Selected();
    if (!e)
        return;
    // A toggle carries no number, so its selected flag is turned into 1 or 0 and the cases below
    // can treat both item kinds alike.
    const float v = item->type == EDUI_TOGGLE ? ((item->flags & EDUI_ITEM_SELECTED) ? 1.0f : 0.0f)
                                              : static_cast<EduiNumberItem *>(item)->value;
    switch (IdOf(item)) {
    case F_PRIORITY:
        e->basePriority = uint16_t(v);
        // The key takes both priorities in one call, so each of the two cases passes the other's
        // stored value along unchanged.
        DebrisKeySetKindLimit(e->key, e->basePriority, uint8_t(e->dynamicPriority));
        break;
    case F_DYNAMIC:
        e->dynamicPriority = int8_t(v);
        DebrisKeySetKindLimit(e->key, e->basePriority, uint8_t(e->dynamicPriority));
        break;
    case F_SWITCH_ID: {
        int id = int(v);
        // The menu item's range runs up to 128, one past the last entry of the switch table, so
        // 128 is stored as 127. Values below -1 become -1, which means no switch.
        id = id < -1 ? -1 : (id >= kSwitchIds ? kSwitchIds - 1 : id);
        e->switchId = id;
        DebrisKeySetSwitch(e->key, e->switchMode, e->switchId, e->switchVar);
        break;
    }
    case F_SWITCH_VAR:
        e->switchVar = v;
        DebrisKeySetSwitch(e->key, e->switchMode, e->switchId, e->switchVar);
        break;
    default:
        e->groupId = int16_t(v);
        DebrisKeySetGroupId(e->key, uint16_t(e->groupId));
        break;
    }
}

void ScaleFactorChanged(EduiMenu *, EduiItem *item, uint32_t) {
    Ptledit.scaleFactor = static_cast<EduiNumberItem *>(item)->value;
}

// Scales the selected emitter's type, not the emitter alone, so other emitters of that type share
// the change.
void ScaleEffect(EduiMenu *menu, EduiItem *, uint32_t) {
    if (const PtlEmitter *e = Selected())
        DebrisTypeScale(e->typeIndex, Ptledit.scaleFactor);
    Finish(menu);
}

void OpenScale(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Selected() ? Sub(menu, "Scale Effect", 180, 250) : nullptr;
    if (!m)
        return;
    if (EduiItem *i =
            Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, ScaleFactorChanged, "Scale Factor",
                                       0.1f, 9.9f, Ptledit.scaleFactor))) {
        // Three decimals match the step of 0.001, so each step shows in the displayed number.
        eduiItemSetFormat(i, "(%1.03f)");
        eduiItemSetStep(i, 0.001f);
    }
    AddCommand(m, ScaleEffect, "Scale Effect");
    Open(menu, m);
}

void OpenInstance(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlEmitter *e = Selected();
    EduiMenu *m = e ? Sub(menu, "Instance Settings", 250, 300) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateInt(Id(F_PRIORITY), &kColours, 0, EmitterField, 0, 65535, e->basePriority,
                             "Base Priority"));
    Add(m, eduiItemCreateToggle(Id(F_DYNAMIC), &kColours, e->dynamicPriority != 0, OwnGroup(m),
                                EmitterField, "Dynamic Priority"));
    AddCommand(m, OpenScale, "Scale Effect...");
    Open(menu, m);
}

void SwitchTypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    // The mode is stored and sent with the id and variable already set, as the key takes all three
    // together.
    if (PtlEmitter *e = Selected()) {
        e->switchMode = IdOf(item);
        DebrisKeySetSwitch(e->key, e->switchMode, e->switchId, e->switchVar);
    }
    Finish(menu);
}

void OpenSwitchType(EduiMenu *menu, EduiItem *, uint32_t) {
    const char *labels[2] = {"None", "Global Switch"};
    if (const PtlEmitter *e = Selected())
        edmenusOpenChoices(menu, Sub(menu, "Switch Type", 180, 250), &kColours, labels, 2, nullptr,
                           0, e->switchMode, SwitchTypeChosen);
}

void OpenSwitch(EduiMenu *menu, EduiItem *, uint32_t) {
    const PtlEmitter *e = Selected();
    EduiMenu *m = e ? Sub(menu, "Switch Menu", 180, 250) : nullptr;
    if (!m)
        return;
    AddCommand(m, OpenSwitchType, "Switch Type...");
    // The switch table has 128 entries: ids -1 (none) to 127.
    Add(m, eduiItemCreateInt(Id(F_SWITCH_ID), &kColours, 0, EmitterField, -1, kSwitchIds,
                             e->switchId, "Switch ID"));
    Add(m, eduiItemCreateFloat(Id(F_SWITCH_VAR), &kColours, 0, EmitterField, "Switch Var", 0.0f,
                               20.0f, e->switchVar));
    Open(menu, m);
}

void DrawFlagChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    const PtlEmitter *e = Selected();
    DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
    // Choosing the flag that is already set skips the stop and restart below. The flag belongs to
    // the type, so the type's keys are started again, not just the selected emitter's.
    if (t && t->drawFlag != IdOf(item)) {
        t->drawFlag = uint8_t(IdOf(item));
        PtlStopEmitter(PtlSelectedEmitter());
        PtlStartTypeKeys(e->typeIndex);
    }
    Finish(menu);
}

void OpenDrawFlag(EduiMenu *menu, EduiItem *, uint32_t) {
    const PtlEmitter *e = Selected();
    const DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
    // The ids are the stored flag values, listed in menu order: "Before Fog" stores 1 and "After
    // Fog" stores 0. Both arrays must be reordered together.
    const int ids[4] = {1, 0, 3, 4};
    const char *labels[4] = {"Before Fog", "After Fog", "Super Early", "Panel Mode"};
    if (t)
        edmenusOpenChoices(menu, Sub(menu, "Draw Flag", 180, 250), &kColours, labels, 4, ids, 0,
                           t->drawFlag, DrawFlagChosen);
}

void CutSceneToggled(EduiMenu *, EduiItem *item, uint32_t) {
    const PtlEmitter *e = Selected();
    if (DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr)
        t->noCutScenes = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

void MasterSwitch(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisSetMasterGroup(int(static_cast<EduiNumberItem *>(item)->value));
}

void OpenRender(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Render Settings", 250, 250);
    if (!m)
        return;
    // The first three rows edit the selected emitter or its type and are left out without a
    // selection; the master switch is offered regardless.
    if (const PtlEmitter *e = Selected()) {
        const DebrisType *t = e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
        // Glass types cannot change their draw flag here: the row is greyed and also gets no
        // callback.
        const bool glass = t && t->renderKind == DEBRIS_KIND_GLASS;
        Add(m,
            eduiItemCreateCommand(nullptr, &kColours, 0, 0, glass ? nullptr : OpenDrawFlag,
                                  "Draw Flag..."),
            !glass);
        Add(m, eduiItemCreateToggle(nullptr, &kColours, t && t->noCutScenes, OwnGroup(m),
                                    CutSceneToggled, "Disable in Cut-Scenes"));
        Add(m, eduiItemCreateInt(Id(F_GROUP), &kColours, 0, EmitterField, 0, 32, e->groupId,
                                 "Group ID"));
    }
    // Starts at 0 each time the menu opens; it does not show the group last set.
    Add(m, eduiItemCreateInt(nullptr, &kColours, 0, MasterSwitch, 0, 32, 0, "Master Test Switch"));
    Open(menu, m);
}

void DetailToggled(EduiMenu *, EduiItem *item, uint32_t) {
    if (PtlEmitter *e = Selected()) {
        const int bit = IdOf(item);
        // Sets or clears one bit and keeps the others. With a mask of 7, switching Medium Detail
        // (2) off gives 5, which leaves High (4) and Low (1).
        e->detailMask = int8_t((item->flags & EDUI_ITEM_SELECTED) ? (e->detailMask | bit)
                                                                  : (e->detailMask & ~bit));
        DebrisKeySetDetailMask(e->key, uint8_t(e->detailMask));
    }
}

void ThinningChanged(EduiMenu *, EduiItem *item, uint32_t) {
    // Maximum thinning is stored in the type and so shared by its emitters, while the detail bits
    // in the same menu belong to the single emitter.
    const PtlEmitter *e = Selected();
    if (DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr)
        t->maxThinning = static_cast<EduiNumberItem *>(item)->value;
}

void TestThinning(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisSetThinning(static_cast<EduiNumberItem *>(item)->value);
}

void TestDetail(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisSetDetailLevel(IdOf(item));
}

// These items call the debris system's own settings and store nothing in an emitter or type. The
// menu opens showing thinning 1.0 and High Detail, whatever was last set.
void OpenDetailTest(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Detail Level Test", 250, 250);
    if (!m)
        return;
    Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, TestThinning, "Thinning Level", 1.0f, 9.0f,
                               1.0f));
    const int bits[3] = {4, 2, 1};
    const char *labels[3] = {"High Detail", "Medium Detail", "Low Detail"};
    for (int k = 0; k < 3; k++)
        Add(m, eduiItemCreateChoice(Id(bits[k]), &kColours, k == 0, 1, TestDetail, labels[k]));
    Open(menu, m);
}

void OpenDetail(EduiMenu *menu, EduiItem *, uint32_t) {
    const PtlEmitter *e = Selected();
    // A type is found only through a selected emitter, so the menu test below also covers the use
    // of the emitter further down.
    const DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
    EduiMenu *m = t ? Sub(menu, "Detail Level Settings", 250, 250) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, ThinningChanged, "Maximum Thinning", 1.0f,
                               9.0f, t->maxThinning));
    const int bits[3] = {4, 2, 1};
    const char *labels[3] = {"High Detail", "Medium Detail", "Low Detail"};
    for (int k = 0; k < 3; k++)
        Add(m, eduiItemCreateToggle(Id(bits[k]), &kColours, (e->detailMask & bits[k]) != 0,
                                    OwnGroup(m), DetailToggled, labels[k]));
    AddCommand(m, OpenDetailTest, "Detail Level Test...");
    Open(menu, m);
}

void PageCommand(EduiMenu *, EduiItem *item, uint32_t) {
    // The id packs the command in the tens and the page in the units: 12 is command 1 on page 2,
    // which stops that page.
    const int v = IdOf(item), page = v % 10, what = v / 10;
    if (what == 0)
        PtlStartList(page);
    else if (what == 1)
        PtlStopList(page);
    else
        PtlFreeList(page);
}

void OpenPages(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Test Page Menu", 180, 250);
    if (!m)
        return;
    const char *labels[6] = {"Start Page 1", "Start Page 2", "Stop Page 1",
                             "Stop Page 2",  "Clear Page 1", "Clear Page 2"};
    // Rows come in pairs, one pair for each command. Row 3 gives 1 * 10 + 1 + 1 = 12, "Stop Page
    // 2"; row 4 gives 2 * 10 + 1 + 0 = 21, "Clear Page 1". The labels must keep this order.
    for (int k = 0; k < 6; k++)
        Add(m, eduiItemCreateCommand(Id((k / 2) * 10 + 1 + k % 2), &kColours, 0, 0, PageCommand,
                                     labels[k]));
    Open(menu, m);
}

void ResetParticles(EduiMenu *, EduiItem *, uint32_t) {
    // Stopping everything first makes the emitters begin afresh rather than carry on from where
    // they were.
    PtlStopAll();
    PtlStartAllEmitters();
}

void SnapToggled(EduiMenu *, EduiItem *item, uint32_t) {
    Ptledit.snap = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

void JumpToGame(EduiMenu *, EduiItem *, uint32_t) {
    edcamSet(Ptledit.gameLocation, 0, 0);
}

// ---- Code types ----

void GenCodeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    const PtlEmitter *e = Selected();
    if (DebrisType *t = SelectedType()) {
        // Ids run one above the stored code, as BuildGenCode numbers its rows from 1: "PosRev" has
        // id 3 and stores 2.
        t->genCode = uint8_t(IdOf(item) - 1);
        // A started key holds its own velocity handler, so changing the type alone would not reach
        // it. Without a key only the type is changed.
        if (DebrisKey *k = DebrisGetKey(e->key))
            k->velStyle = DebrisVelStyleHandler(t->genCode);
    }
    Finish(menu);
}

} // namespace

namespace ptledit {

void BuildGenCode() {
    Ptledit.genCode = eduiMenuCreate(80, 110, 180, 250, Ptledit.font, nullptr, "GenCode Type");
    if (!Ptledit.genCode)
        return;
    // A label's position is the code GenCodeChosen stores, from 0 for "None" to 6 for "PosAll", so
    // a new label belongs at the end.
    const char *labels[7] = {"None", "Pos", "PosRev", "Splash", "AshRock", "PosRevTree", "PosAll"};
    for (int k = 0; k < 7; k++)
        Add(Ptledit.genCode,
            eduiItemCreateChoice(Id(k + 1), &kColours, 0, 1, GenCodeChosen, labels[k]));
}

// The command rows of the Options menu. Most open a submenu that checks for its own selected
// emitter or type, so the rows carry no enabled state; the last one acts at once.
const EdmenusCommand kOptionRows[] = {
    {"Effect List...", OpenLists},
    {"Particle Type...", OpenTypes},
    {"Data Menu...", OpenData},
    {"GenSort Type...", OpenGenSort},
    {"Particle Colour...", OpenColour},
    {"Particle Texture...", OpenTexture},
    {"Emitter Settings...", OpenEmitterSettings},
    {"Particle Size...", OpenSize},
    {"Particle Rotation...", OpenRotation},
    {"Particle Jibber...", OpenJibber},
    {"Particle Bounces...", OpenBounce},
    {"Attached Sounds...", OpenSounds},
    {"Particle Damage...", OpenDamage},
    {"Instance Settings...", OpenInstance},
    {"Super Scale...", OpenSuperScale},
    {"Dpad Mode...", OpenDpad},
    {"Switch Menu...", OpenSwitch},
    {"Render Settings...", OpenRender},
    {"Detail Level Settings...", OpenDetail},
    {"Test Page Menu...", OpenPages},
    {"Reset Particles", ResetParticles},
};

// Builds the Options menu from the table and adds the two rows that do not come from it, Snap and
// the jump. The menu is kept in the shared state, where FinishWithParent compares against it to
// decide whether the whole tree must close.
void BuildOptions() {
    Ptledit.options = edmenusOptions(250, Ptledit.font, Closed, &kColours, kOptionRows);
    EduiMenu *m = Ptledit.options;
    if (!m)
        return;
    Add(m,
        eduiItemCreateToggle(nullptr, &kColours, Ptledit.snap, OwnGroup(m), SnapToggled, "Snap"));
    AddCommand(m, JumpToGame, "Jump To Game Location");
}

} // namespace ptledit
