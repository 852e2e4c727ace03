// The particle positioner: the pad flies the editor camera and places,
// picks, moves and deletes emitters at its position; the Options menu
// manages the particle lists, their files on the host and the memory card,
// and the selected emitter's settings.
#include "gameapi/gamelib/ptledit.h"

#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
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

namespace {

constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;
constexpr int kSwitchIds = 128; // entries of the switch table

const EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
const EduiColourSet kDisabled = {0x80303030, 0x80303030, 0x80808080, 0x80808080};

struct Positioner {
    EduiMenu *active;  // receives the pad while not null
    EduiMenu *options; // the open Options menu
    int dpadMode, infoStyle, snap;
    int cameraReset = 1;
    float gameLocation[3];
    int superScale = 1;
    float scaleFactor = 1.0f;
    int xzLock = 1;
    int soundEntry;          // the entry the open "Sound %d Menu" edits
    int closingTree;         // the whole tree goes: no menu may stay open
    EduiMenu *textureSelect; // built once while the Texture menu is open
    EduiMenu *genCode;       // built with the editor, opened by nothing
    EduiItem *repeatBox[3];  // the open Repeat Box's extents
    int multipleCopy;
    int enclosed; // started emitters inside the copy box when last drawn
    float boxHalf = PTL_GROUP_BOX;
    int16_t groupRotation;
    float offset;
    PtlAngles angles;
    ZoVec cursor;
    ZoMtl *materials[2];
    void *font;
    char title[64];
    uint32_t titleColour;
    // Menus closed from inside their own item callbacks go at the next
    // update, after the toolkit has finished with them.
    EduiMenu *dead[16];
    int deadCount;
};
Positioner P;

void Defaults() {
    P = Positioner{};
}

constexpr auto Id = eduiId;
constexpr auto IdOf = eduiIdOf;

PtlEmitter *Selected() {
    PtlEmitter *e = PtlGetEmitter(PtlSelectedEmitter());
    return e && e->key >= 0 && e->key != PTL_KEY_UNSTARTED ? e : nullptr;
}

EduiItem *Add(EduiMenu *m, EduiItem *item, bool enabled = true) {
    if (!item || !m)
        return nullptr;
    if (!enabled) {
        item->colours = kDisabled;
        item->flags |= EDUI_ITEM_DISABLED;
    }
    return eduiMenuAddItem(m, item);
}

void Bury(EduiMenu *menu) {
    if (!menu)
        return;
    if (P.deadCount < int(sizeof P.dead / sizeof P.dead[0]))
        P.dead[P.deadCount++] = menu;
    else
        eduiMenuDestroy(menu);
}

void Flush() {
    for (int i = 0; i < P.deadCount; i++)
        eduiMenuDestroy(P.dead[i]);
    P.deadCount = 0;
}

void Closed(EduiMenu *menu, EduiMenu *) {
    if (menu == P.options) {
        P.active = nullptr; // kept from init to exit
        return;
    }
    Bury(menu);
}

// A choice that closes its menu: unlinked, then its close callback.
void Finish(EduiMenu *menu) {
    EduiMenu *parent = menu ? menu->parent : nullptr;
    if (!eduiMenuClose(menu))
        return;
    if (menu->onClose)
        menu->onClose(menu, parent);
}

// A toggle flips only inside a group of its own: one per item.
int OwnGroup(const EduiMenu *m) {
    int group = 1000;
    for (const EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        group++;
    return group;
}

EduiMenu *Sub(EduiMenu *parent, const char *title, int w, int h) {
    return eduiMenuCreate(parent->x + 10, parent->y + 40, w, h, P.font, Closed, title);
}

void Open(EduiMenu *parent, EduiMenu *m) {
    if (m)
        eduiMenuOpen(parent, m);
}

// Shows a one-line result.
void Message(EduiMenu *menu, const char *text, bool ok) {
    eduiMessageBox(menu, text, ok ? 1 : 0);
}

// Deepest first, each through its own close callback, so that no open
// sub-menu is left behind undestroyed.
void CloseTree() {
    EduiMenu *root = P.options;
    P.closingTree = 1;
    while (root && root->child) {
        EduiMenu *m = eduiMenuDeepest(root), *parent = m->parent;
        eduiMenuClose(m);
        if (m->onClose)
            m->onClose(m, parent);
        else
            Bury(m);
    }
    P.closingTree = 0;
    P.active = nullptr;
}

// Exit's end of the menus built at init.
void DestroyMenus() {
    CloseTree();
    Flush();
    eduiMenuDestroy(P.options);
    eduiMenuDestroy(P.genCode);
    P.options = P.genCode = nullptr;
}

// ---- Files ----

void ListFile(char *out, int size, int list, bool backup) {
    const char *ext = edGetDataPath(list == PTL_LIST_LEVEL ? 5 : 2);
    ext = ext && ext[0] ? ext : "ptl";
    const char *b = backup ? ".bak" : "";
    if (list == PTL_LIST_CHAR) {
        const char *dir = edGetDataPath(0);
        std::snprintf(out, size_t(size), "%s\\char.%s%s", dir && dir[0] ? dir : ".", ext, b);
        return;
    }
    const int base = list == PTL_LIST_LEVEL ? 3 : 0;
    const char *dir = edGetDataPath(base), *name = edGetDataPath(base + 1);
    std::snprintf(out, size_t(size), "%s\\%s.%s%s", dir && dir[0] ? dir : ".",
                  name && name[0] ? name : (list == PTL_LIST_LEVEL ? "Level" : "general"), ext, b);
}

void SaveList(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[ED_PATH_SIZE * 3 + 16], backup[sizeof name];
    const int list = PtlCurrentList();
    ListFile(name, sizeof name, list, false);
    ListFile(backup, sizeof backup, list, true);
    const int copied = edfileCopy(name, backup);
    PtlSetCardMode(0);
    const int written = PtlWriteFile(name, list);
    Message(menu,
            !written ? "File Save Error"
            : copied ? "Saved OK"
                     : "Saved OK - Backup Failed",
            written);
}

void LoadAll(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[ED_PATH_SIZE * 3 + 16];
    PtlSetCardMode(0);
    PtlClearAllPages();
    ListFile(name, sizeof name, PTL_LIST_GENERAL, false);
    if (ZoFileSize(name) > 0)
        PtlReadFile(name, PTL_LIST_GENERAL, nullptr);
    ListFile(name, sizeof name, PTL_LIST_CHAR, false);
    if (ZoFileSize(name) > 0)
        PtlReadFile(name, PTL_LIST_CHAR, nullptr);
    ListFile(name, sizeof name, PTL_LIST_LEVEL, false);
    if (ZoFileSize(name) > 0)
        PtlReadFile(name, PTL_LIST_LEVEL, edGetLevelScene());
    PtlStartAllEmitters();
    Message(menu, "Loaded OK", true);
}

// The level name part of the level's data path: after its last separator.
const char *LevelNamePart() {
    const char *dir = edGetDataPath(3);
    const char *name = dir ? dir : "";
    for (const char *p = name; *p; p++)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name[0] ? name : "level";
}

void CardSave(EduiMenu *menu, int list, const char *file) {
    char name[128];
    ptleditCardName(name, sizeof name, file);
    PtlSetCardMode(1);
    const int ok = PtlWriteFile(name, list);
    PtlSetCardMode(0);
    Message(menu, ok ? "Saved OK" : "File Save Error", ok);
}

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

int CardRead(const char *file, int list, ZoGScn *scene) {
    char name[128];
    ptleditCardName(name, sizeof name, file);
    return PtlReadFile(name, list, scene);
}

void CardLoadAll(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlClearAllPages();
    PtlSetCardMode(1);
    char level[64];
    std::snprintf(level, sizeof level, "%s.ptl", LevelNamePart());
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

void OpenCard(EduiMenu *menu, EduiItem *, uint32_t) {
    ptleditPrepareCard();
    EduiMenu *m = Sub(menu, "Memory Card", 300, 250);
    if (!m)
        return;
    const int list = PtlCurrentList();
    if (list == PTL_LIST_GENERAL)
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, CardSaveList, "Save General List"));
    if (list == PTL_LIST_LEVEL) {
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, CardSaveList, "Save Level List"));
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, CardSaveClipboard,
                                     "Save Level Types to Clipboard"));
    }
    if (list == PTL_LIST_CHAR)
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, CardSaveList, "Save Char List"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, CardLoadAll, "Load All from Card"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, CardMerge,
                                 "Merge Level Types from Clipboard"));
    Open(menu, m);
}

// ---- Menus ----

void ListChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    const int list = IdOf(item);
    if (list != PtlCurrentList()) {
        PtlSetCurrentList(list);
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
    EduiMenu *m = Sub(menu, "Effect List", 180, 250);
    if (!m)
        return;
    const int cur = PtlCurrentList();
    Add(m, eduiItemCreateChoice(Id(0), &kColours, cur == 0, 1, ListChosen, "General"));
    Add(m, eduiItemCreateChoice(Id(1), &kColours, cur == 1, 1, ListChosen, "Level"));
    Add(m, eduiItemCreateChoice(Id(5), &kColours, cur == 5, 1, ListChosen, "Char"));
    Open(menu, m);
}

const EduiColourSet kUnused = {0x80000050, 0x80ff0000, 0x80808080, 0x80404040};

// The unused-type colours for a type that no started emitter uses.
const EduiColourSet *TypeColours(int type) {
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
    EduiMenu *parent = menu->parent;
    Finish(menu);
    if (parent == P.options)
        CloseTree();
    else if (parent)
        Finish(parent);
}

void TypeChosen(EduiMenu *, EduiItem *item, uint32_t) {
    PtlSetCurrentType(IdOf(item));
    CloseTree();
}

void AddEffect(EduiMenu *menu, EduiItem *, uint32_t) {
    const int t = PtlAddType();
    if (t > 0)
        PtlSetCurrentType(t);
    FinishWithParent(menu);
}

void OpenTypes(EduiMenu *menu, EduiItem *, uint32_t) {
    const int list = PtlCurrentList();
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
            char name[17] = {};
            std::memcpy(name, t->name, 16);
            EduiItem *c = Add(m, eduiItemCreateChoice(Id(i), TypeColours(i), PtlCurrentType() == i,
                                                      1, TypeChosen, name));
            current = PtlCurrentType() == i ? c : current;
        }
    }
    eduiMenuSortItems(m); // the types by name, "Add Effect" above them
    if (EduiItem *add = eduiItemCreateCommand(nullptr, &kColours, 0, 0, AddEffect, "Add Effect"))
        eduiMenuInsertItem(m, add);
    m->current = current ? current : m->first;
    Open(menu, m);
}

void DeleteEffect(EduiMenu *menu, EduiItem *, uint32_t) {
    PtlDeleteType(PtlCurrentType());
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
    P.infoStyle = IdOf(item);
}

void OpenStyle(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Info Box Style", 180, 250);
    if (!m)
        return;
    Add(m, eduiItemCreateChoice(Id(0), &kColours, P.infoStyle == 0, 1, StyleChosen, "Normal"));
    Add(m,
        eduiItemCreateChoice(Id(1), &kColours, P.infoStyle == 1, 1, StyleChosen, "Co-ordinates"));
    Open(menu, m);
}

void CopyFrom(const PtlEmitter &e);

const char *ListName(int list) {
    return list == PTL_LIST_LEVEL  ? "Level List"
           : list == PTL_LIST_CHAR ? "Char List"
                                   : "General List";
}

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
    const DebrisType *cur = PtlCurrentType() > 0 ? DebrisGetType(PtlCurrentType()) : nullptr;
    EduiMenu *m = cur ? Sub(menu, "Clipboard Menu", 300, 250) : nullptr;
    if (!m)
        return;
    char label[96];
    const DebrisType *clip = PtlClipboardType() > 0 ? DebrisGetType(PtlClipboardType()) : nullptr;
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

void LeftAligned(EduiItem *item) {
    if (item)
        item->flags &= ~(0xFFu << EDUI_ALIGN_SHIFT);
}

void OpenOrphans(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Orphan List", 180, 250);
    if (!m)
        return;
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        if (e && e->key != -1 && e->typeIndex == -1)
            LeftAligned(Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, nullptr, e->name)));
    }
    Open(menu, m);
}

void JumpChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (const PtlEmitter *e = PtlGetEmitter(IdOf(item))) {
        PtlSetCursor(reinterpret_cast<const ZoVec *>(e->pos));
        PtlSelectNearest(0.0001f);
        CopyFrom(*e);
    }
    Finish(menu);
}

void OpenDuplicates(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Jump To Duplicate", 180, 250);
    if (!m)
        return;
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        if (e && e->key != -1 && e->duplicateMark == 2)
            LeftAligned(Add(m, eduiItemCreateCommand(Id(i), &kColours, 0, 0, JumpChosen, e->name)));
    }
    Open(menu, m);
}

DebrisType *CurrentType() {
    return PtlCurrentType() > 0 ? DebrisGetType(PtlCurrentType()) : nullptr;
}

void NameAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = CurrentType();
    if (!t || !item)
        return;
    const char *text = static_cast<EduiTextItem *>(item)->text;
    std::memset(t->name, 0, sizeof t->name);
    for (int k = 0; k < 15 && text[k]; k++)
        t->name[k] = text[k];
}

// A type must keep a name: the menu stays until it has one.
void NameClosed(EduiMenu *menu, EduiMenu *parent) {
    const DebrisType *t = CurrentType();
    if (!P.closingTree && parent && t && !t->name[0]) {
        eduiMenuOpen(parent, menu);
        Message(menu, "Name Duplicate", false);
        return;
    }
    Closed(menu, parent);
}

void OpenTypeName(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = CurrentType();
    EduiMenu *m =
        t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 250, 250, P.font, NameClosed, "Type Name")
          : nullptr;
    if (!m)
        return;
    if (EduiItem *i = Add(m, eduiItemCreateText(nullptr, &kColours, NameAccepted, "Type Name"))) {
        auto *text = static_cast<EduiTextItem *>(i);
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
    PtlRecountDuplicates();
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenTypeName, "Type Name..."));
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, cur ? DeleteEffect : nullptr,
                              "Delete Effect"),
        cur);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, cur ? CopyEffect : nullptr, "Copy Effect"),
        cur);
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, SaveList,
                                 list == PTL_LIST_LEVEL  ? "Save Level list"
                                 : list == PTL_LIST_CHAR ? "Save Char list"
                                                         : "Save General list"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, LoadAll, "Load all from file"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenCard, "Mem Card..."));
    const bool orphans = PtlOrphanCount() > 0, dups = PtlDuplicateCount() > 0;
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, cur ? OpenClipboard : nullptr,
                              "Clipboard..."),
        cur);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, orphans ? OpenOrphans : nullptr,
                              "List Orphans..."),
        orphans);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, orphans ? DeleteOrphans : nullptr,
                              "Delete Orphans"),
        orphans);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, dups ? DeleteDuplicates : nullptr,
                              "Delete All Duplicates"),
        dups);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, dups ? OpenDuplicates : nullptr,
                              "Jump to Duplicate..."),
        dups);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenQuickDelete, "Quick Delete Types..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenStyle, "Info Box Style..."));
    Open(menu, m);
}

void DpadChosen(EduiMenu *, EduiItem *item, uint32_t) {
    P.dpadMode = IdOf(item);
}

void OpenDpad(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Dpad Mode", 180, 250);
    if (!m)
        return;
    const char *labels[4] = {"Emitter Rotate", "Gravity Rotate", "Offset", "Reflections"};
    for (int k = 0; k < 4; k++)
        Add(m, eduiItemCreateChoice(Id(k), &kColours, P.dpadMode == k, 1, DpadChosen, labels[k]));
    Open(menu, m);
}

void SuperScaleChanged(EduiMenu *, EduiItem *item, uint32_t) {
    P.superScale = int(static_cast<EduiNumberItem *>(item)->value);
}

void OpenSuperScale(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Super Scale", 180, 300);
    if (!m)
        return;
    Add(m, eduiItemCreateInt(nullptr, &kColours, 0, SuperScaleChanged, 1, 99, P.superScale,
                             "Super Scale"));
    Open(menu, m);
}

enum Field { F_PRIORITY, F_DYNAMIC, F_SWITCH_ID, F_SWITCH_VAR, F_GROUP };

void EmitterField(EduiMenu *, EduiItem *item, uint32_t) {
    PtlEmitter *e = Selected();
    if (!e)
        return;
    const float v = item->type == EDUI_TOGGLE ? ((item->flags & EDUI_ITEM_SELECTED) ? 1.0f : 0.0f)
                                              : static_cast<EduiNumberItem *>(item)->value;
    switch (IdOf(item)) {
    case F_PRIORITY:
        e->basePriority = uint16_t(v);
        DebrisKeySetKindLimit(e->key, e->basePriority, uint8_t(e->dynamicPriority));
        break;
    case F_DYNAMIC:
        e->dynamicPriority = int8_t(v);
        DebrisKeySetKindLimit(e->key, e->basePriority, uint8_t(e->dynamicPriority));
        break;
    case F_SWITCH_ID: {
        int id = int(v);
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
    P.scaleFactor = static_cast<EduiNumberItem *>(item)->value;
}

void ScaleEffect(EduiMenu *menu, EduiItem *, uint32_t) {
    if (const PtlEmitter *e = Selected())
        DebrisTypeScale(e->typeIndex, P.scaleFactor);
    Finish(menu);
}

void OpenScale(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Selected() ? Sub(menu, "Scale Effect", 180, 250) : nullptr;
    if (!m)
        return;
    if (EduiItem *i = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, ScaleFactorChanged,
                                                 "Scale Factor", 0.1f, 9.9f, P.scaleFactor))) {
        eduiItemSetFormat(i, "(%1.03f)");
        eduiItemSetStep(i, 0.001f);
    }
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, ScaleEffect, "Scale Effect"));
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
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenScale, "Scale Effect..."));
    Open(menu, m);
}

void SwitchTypeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (PtlEmitter *e = Selected()) {
        e->switchMode = IdOf(item);
        DebrisKeySetSwitch(e->key, e->switchMode, e->switchId, e->switchVar);
    }
    Finish(menu);
}

void OpenSwitchType(EduiMenu *menu, EduiItem *, uint32_t) {
    const PtlEmitter *e = Selected();
    EduiMenu *m = e ? Sub(menu, "Switch Type", 180, 250) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateChoice(Id(0), &kColours, e->switchMode == 0, 1, SwitchTypeChosen, "None"));
    Add(m, eduiItemCreateChoice(Id(1), &kColours, e->switchMode == 1, 1, SwitchTypeChosen,
                                "Global Switch"));
    Open(menu, m);
}

void OpenSwitch(EduiMenu *menu, EduiItem *, uint32_t) {
    const PtlEmitter *e = Selected();
    EduiMenu *m = e ? Sub(menu, "Switch Menu", 180, 250) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSwitchType, "Switch Type..."));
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
    EduiMenu *m = t ? Sub(menu, "Draw Flag", 180, 250) : nullptr;
    if (!m)
        return;
    const int ids[4] = {1, 0, 3, 4};
    const char *labels[4] = {"Before Fog", "After Fog", "Super Early", "Panel Mode"};
    for (int k = 0; k < 4; k++)
        Add(m, eduiItemCreateChoice(Id(ids[k]), &kColours, t->drawFlag == ids[k], 1, DrawFlagChosen,
                                    labels[k]));
    Open(menu, m);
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
    if (const PtlEmitter *e = Selected()) {
        const DebrisType *t = e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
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
    Add(m, eduiItemCreateInt(nullptr, &kColours, 0, MasterSwitch, 0, 32, 0, "Master Test Switch"));
    Open(menu, m);
}

void DetailToggled(EduiMenu *, EduiItem *item, uint32_t) {
    if (PtlEmitter *e = Selected()) {
        const int bit = IdOf(item);
        e->detailMask = int8_t((item->flags & EDUI_ITEM_SELECTED) ? (e->detailMask | bit)
                                                                  : (e->detailMask & ~bit));
        DebrisKeySetDetailMask(e->key, uint8_t(e->detailMask));
    }
}

void ThinningChanged(EduiMenu *, EduiItem *item, uint32_t) {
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
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenDetailTest, "Detail Level Test..."));
    Open(menu, m);
}

void PageCommand(EduiMenu *, EduiItem *item, uint32_t) {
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
    for (int k = 0; k < 6; k++)
        Add(m, eduiItemCreateCommand(Id((k / 2) * 10 + 1 + k % 2), &kColours, 0, 0, PageCommand,
                                     labels[k]));
    Open(menu, m);
}

void ResetParticles(EduiMenu *, EduiItem *, uint32_t) {
    PtlStopAll();
    PtlStartAllEmitters();
}

void SnapToggled(EduiMenu *, EduiItem *item, uint32_t) {
    P.snap = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

void JumpToGame(EduiMenu *, EduiItem *, uint32_t) {
    edcamSet(P.gameLocation, 0, 0);
}

// ---- Type menus: the selected emitter's particle type ----

DebrisType *SelectedType() {
    const PtlEmitter *e = Selected();
    return e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
}

constexpr float kToDegrees = 0.005493164f, kToAngle = 182.04445f;

void GenSortChosen(EduiMenu *, EduiItem *item, uint32_t) {
    const PtlEmitter *e = Selected();
    DebrisType *t = SelectedType();
    if (t && t->genSort != IdOf(item)) {
        ptleditChangeGenSort(t, IdOf(item));
        PtlTypeRecount(t); // the ghosts may have gone
        if (DebrisKey *k = DebrisGetKey(e->key))
            k->spawn = DebrisSpawnHandler(t->genSort);
    }
    CloseTree();
}

void OpenGenSort(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "GenSort Type", 180, 250) : nullptr;
    if (!m)
        return;
    const int ids[8] = {0, 6, 7, 8, 9, 10, 11, 12};
    const char *labels[8] = {"Normal",  "Radial",   "Radial Rotor",    "Spheroid",
                             "BounceY", "BounceXZ", "Improved Radial", "Star Radial"};
    const bool glass = t->renderKind == DEBRIS_KIND_GLASS;
    for (int k = 0; k < 8; k++) {
        const bool on = !glass || ids[k] == 0 || ids[k] == 8;
        if (on)
            Add(m, eduiItemCreateChoice(Id(ids[k]), &kColours, t->genSort == ids[k], 1,
                                        GenSortChosen, labels[k]));
        else
            Add(m, eduiItemCreateCommand(Id(ids[k]), &kColours, 0, 0, nullptr, labels[k]), false);
    }
    Open(menu, m);
}

// Number items of the type menus: the id names the field.
enum TypeField {
    T_RATE,
    T_LIFE,
    T_ON,
    T_RANDOM_ON,
    T_OFF,
    T_RANDOM_OFF,
    T_EMIT_VEL,
    T_GRAVITY,
    T_JIBBER0,
    T_JIBBER3 = T_JIBBER0 + 3,
    T_PLANE,
    T_BOUNCE,
    T_GOOD,
    T_EVIL,
    T_CUT_OFF,
    T_CUT_ON,
    T_DRAW_CUT,
    T_SOUND_CUT,
    T_CAMERA_CUT,
    T_REPEAT,
    T_GHOSTS,
    T_GHOST_SEPARATION,
    T_STAR_POINTS,
    T_STAR_RATIO,
    T_RAMP,
    T_DISTORTION_X,
    T_DISTORTION_Y,
    T_SPHERES,
    T_TORUS_LIFE,
    T_TORUS_MAJOR,
    T_TORUS_MINOR
};

// Entries past a key's old sphere count have no sample yet: none may be
// taken for a sphere before the key has written it.
void ClearNewSpheres(int typeIndex, int from, int to) {
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        DebrisKey *k = e && e->typeIndex == typeIndex && e->key != PTL_KEY_UNSTARTED
                           ? DebrisGetKey(e->key)
                           : nullptr;
        for (int s = from < 0 ? 0 : from; k && s < to && s < DEBRIS_TRAIL; s++)
            k->trail[s].time = -1.0f;
    }
}

void TypeNumber(EduiMenu *, EduiItem *item, uint32_t) {
    PtlEmitter *e = Selected();
    DebrisType *t = SelectedType();
    if (!t)
        return;
    const int f = IdOf(item);
    const float v = item->type == EDUI_TOGGLE ? ((item->flags & EDUI_ITEM_SELECTED) ? 1.0f : 0.0f)
                                              : static_cast<EduiNumberItem *>(item)->value;
    bool recount = false, bake = false;
    switch (f) {
    case T_RATE:
        t->rate = int16_t(v > 32767.0f ? 32767 : int(v));
        recount = true;
        break;
    case T_LIFE:
        t->life = v, recount = true;
        break;
    case T_ON:
        t->onTime = v, recount = true;
        break;
    case T_RANDOM_ON:
        t->randomOnTime = v, recount = true;
        break;
    case T_OFF:
        t->offTime = v, recount = true;
        break;
    case T_RANDOM_OFF:
        t->randomOffTime = v, recount = true;
        break;
    case T_EMIT_VEL:
        t->emitterVel = v;
        break;
    case T_GRAVITY:
        t->gravity = v, bake = true;
        break;
    case T_PLANE:
    case T_BOUNCE:
        (f == T_PLANE ? e->planeOffset : e->bounceFactor) = v;
        DebrisKeySetEmitterParams(e->key, e->reflectRot1, e->reflectRot2, e->planeOffset,
                                  e->bounceFactor);
        break;
    case T_GOOD:
    case T_EVIL: {
        const uint8_t bit = f == T_GOOD ? 1 : 2;
        t->damageFlags = uint8_t(v != 0.0f ? t->damageFlags | bit : t->damageFlags & ~bit);
        break;
    }
    case T_CUT_OFF:
        t->cutOffRad = v;
        t->cutOnRad = t->cutOnRad > v ? v : t->cutOnRad;
        break;
    case T_CUT_ON:
        t->cutOnRad = v;
        t->cutOffRad = t->cutOffRad < v ? v : t->cutOffRad;
        break;
    case T_DRAW_CUT:
        t->drawCutOffRad = v;
        break;
    case T_SOUND_CUT:
        t->soundCutOffRad = v;
        break;
    case T_CAMERA_CUT:
        t->cameraCutOffRad = v;
        break;
    case T_REPEAT:
        t->repeat = uint8_t(v != 0.0f);
        break;
    case T_GHOSTS:
        t->numGhosts = int16_t(v), recount = true;
        break;
    case T_GHOST_SEPARATION:
        t->ghostSeparation = v;
        break;
    case T_STAR_POINTS:
        t->starPoints = int16_t(v);
        break;
    case T_STAR_RATIO:
        t->starRadiusRatio = v;
        break;
    case T_RAMP:
        t->rampTime = v;
        break;
    case T_DISTORTION_X:
    case T_DISTORTION_Y:
        t->distortion[f - T_DISTORTION_X] = v;
        break;
    case T_SPHERES: {
        const int n = int(v) < 0 ? 0 : (int(v) > DEBRIS_TRAIL ? DEBRIS_TRAIL : int(v));
        if (n > t->numSpheres)
            ClearNewSpheres(e->typeIndex, t->numSpheres, n);
        t->numSpheres = uint8_t(n);
        break;
    }
    case T_TORUS_LIFE:
        t->torusLife = v;
        break;
    case T_TORUS_MAJOR:
        t->torusMajorRadius = v;
        break;
    case T_TORUS_MINOR:
        t->torusMinorRadius = v;
        break;
    default:
        if (f >= T_JIBBER0 && f <= T_JIBBER3)
            t->jibber[f - T_JIBBER0] = v, bake = true;
        break;
    }
    if (recount)
        PtlTypeRecount(t);
    if (bake)
        DebrisTypeBakeEnvelopes(t);
}

EduiItem *Number(EduiMenu *m, int field, const char *label, float lo, float hi, float value,
                 EduiCallback callback = TypeNumber) {
    EduiItem *i =
        Add(m, eduiItemCreateFloat(Id(field), &kColours, 0, callback, label, lo, hi - lo, value));
    if (i) {
        eduiItemSetFormat(i, "(%1.03f)");
        eduiItemSetStep(i, 0.001f);
    }
    return i;
}

void OpenRate(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Particles per Second", 250, 250) : nullptr;
    if (!m)
        return;
    // The rate is a 16-bit field: the scaled limit stops at its largest value.
    const int top = ptleditRateLimit(P.superScale);
    Add(m, eduiItemCreateInt(Id(T_RATE), &kColours, 0, TypeNumber, 0, top, t->rate,
                             "Particles per Second"));
    Open(menu, m);
}

void OpenSingle(EduiMenu *menu, int field, const char *title, float lo, float hi, float v) {
    EduiMenu *m = SelectedType() ? Sub(menu, title, 180, 250) : nullptr;
    if (!m)
        return;
    Number(m, field, title, lo, hi, v);
    Open(menu, m);
}

void OpenLife(EduiMenu *menu, EduiItem *, uint32_t) {
    if (const DebrisType *t = SelectedType())
        OpenSingle(menu, T_LIFE, "Particle Life", 0.0f, 10.0f, t->life);
}
void OpenEmitVel(EduiMenu *menu, EduiItem *, uint32_t) {
    const float ss = float(P.superScale);
    if (const DebrisType *t = SelectedType())
        OpenSingle(menu, T_EMIT_VEL, "Emitter Vel", -10.0f * ss, 10.0f * ss, t->emitterVel);
}
void OpenGravity(EduiMenu *menu, EduiItem *, uint32_t) {
    const float ss = float(P.superScale);
    if (const DebrisType *t = SelectedType())
        OpenSingle(menu, T_GRAVITY, "Gravity", -10.0f * ss, 10.0f * ss, t->gravity);
}

void OpenTiming(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Emitter Timing", 250, 300) : nullptr;
    if (!m)
        return;
    const float ss = float(P.superScale);
    Number(m, T_ON, "On Time", 0.01f, 0.01f + 5 * ss, t->onTime);
    Number(m, T_RANDOM_ON, "Random On Time", 0.0f, 5 * ss, t->randomOnTime);
    Number(m, T_OFF, "Off Time", 0.0f, 5 * ss, t->offTime);
    Number(m, T_RANDOM_OFF, "Random Off Time", 0.0f, 5 * ss, t->randomOffTime);
    Open(menu, m);
}

void OpenRepeatBox(EduiMenu *menu, EduiItem *, uint32_t);
void OpenSpheres(EduiMenu *menu, EduiItem *, uint32_t);
void OpenTorus(EduiMenu *menu, EduiItem *, uint32_t);
void OpenTextureSelect(EduiMenu *menu, EduiItem *, uint32_t);
void TextureClosed(EduiMenu *menu, EduiMenu *parent);

void OpenRadii(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Repeat / Radii", 250, 200) : nullptr;
    if (!m)
        return;
    const float ss = float(P.superScale);
    Add(m, eduiItemCreateToggle(Id(T_REPEAT), &kColours, t->repeat != 0, OwnGroup(m), TypeNumber,
                                "Repeat"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenRepeatBox, "Repeat Box..."));
    Number(m, T_CUT_OFF, "CutOff Rad", 0.0f, 25 * ss, t->cutOffRad);
    Number(m, T_CUT_ON, "CutOn Rad", 0.0f, 25 * ss, t->cutOnRad);
    Number(m, T_DRAW_CUT, "DrawCutOff Rad", 0.0f, 25 * ss, t->drawCutOffRad);
    Number(m, T_SOUND_CUT, "SoundCutOff Rad", 0.0f, 25 * ss, t->soundCutOffRad);
    Number(m, T_CAMERA_CUT, "CameraCutOff Rad", 0.0f, 5 * ss, t->cameraCutOffRad);
    Open(menu, m);
}

void OpenGhosts(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Particle Ghosts", 200, 300) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateInt(Id(T_GHOSTS), &kColours, 0, TypeNumber, 0, 10, t->numGhosts,
                             "Number of Ghosts"));
    Number(m, T_GHOST_SEPARATION, "Ghost Separation", 0.0f, 1.0f, t->ghostSeparation);
    Open(menu, m);
}

void OpenStar(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Star Settings", 200, 300) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateInt(Id(T_STAR_POINTS), &kColours, 0, TypeNumber, 3, 17, t->starPoints,
                             "Number of Points"));
    Number(m, T_STAR_RATIO, "Radius Ratio", 0.1f, 0.9f, t->starRadiusRatio);
    Open(menu, m);
}

// A new render kind: the emitter's default priority, the Glass draw flag,
// and a restart of the type's keys when Glass is entered or left.
void KindChosen(EduiMenu *, EduiItem *item, uint32_t) {
    PtlEmitter *e = Selected();
    DebrisType *t = SelectedType();
    const int kind = IdOf(item);
    if (t && kind != t->renderKind) {
        const bool glass = kind == DEBRIS_KIND_GLASS, wasGlass = t->renderKind == DEBRIS_KIND_GLASS;
        e->basePriority = uint16_t(kind == 2 ? 50000 : kind == 3 ? 40000 : glass ? 20000 : 30000);
        if (glass)
            t->drawFlag = 2;
        else if (wasGlass)
            t->drawFlag = 0;
        if (glass != wasGlass) {
            PtlStopTypeKeys(e->typeIndex);
            t->renderKind = uint8_t(kind);
            DebrisTypeBakeEnvelopes(t);
            PtlStartTypeKeys(e->typeIndex);
        } else {
            t->renderKind = uint8_t(kind);
        }
    }
    CloseTree();
}

void OpenTexture(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m =
        t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 180, 300, P.font, TextureClosed, "Texture")
          : nullptr;
    if (!m)
        return;
    const int ids[3] = {0, 2, 3};
    const char *labels[3] = {"Addative", "Modulative", "Subtractive"};
    for (int k = 0; k < 3; k++)
        Add(m, eduiItemCreateChoice(Id(ids[k]), &kColours, t->renderKind == ids[k], 1, KindChosen,
                                    labels[k]));
    const bool glassOk = t->genSort == 0 || t->genSort == 8;
    if (glassOk)
        Add(m, eduiItemCreateChoice(Id(DEBRIS_KIND_GLASS), &kColours,
                                    t->renderKind == DEBRIS_KIND_GLASS, 1, KindChosen, "Glass"));
    else
        Add(m, eduiItemCreateCommand(Id(DEBRIS_KIND_GLASS), &kColours, 0, 0, nullptr, "Glass"),
            false);
    const bool glass = t->renderKind == DEBRIS_KIND_GLASS;
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, glass ? nullptr : OpenTextureSelect,
                              "Texture Selector..."),
        !glass);
    Open(menu, m);
}

// Gradients of the type menus: filled from an envelope's keys up to the one
// at time 1.0; stored back only when the gradient holds 2 to 8 keys.
struct GradKey {
    float pos, value, r, g, b;
};
int ReadGradient(EduiItem *g, GradKey *out) {
    uint32_t keys[8][9];
    const int n = g ? eduiGradientGetKeys(g, keys, 8) : 0;
    if (n < 2 || n > 8)
        return 0;
    for (int k = 0; k < n; k++) {
        std::memcpy(&out[k].pos, &keys[k][0], 4);
        std::memcpy(&out[k].value, &keys[k][3], 4);
        std::memcpy(&out[k].r, &keys[k][4], 4);
        std::memcpy(&out[k].g, &keys[k][5], 4);
        std::memcpy(&out[k].b, &keys[k][6], 4);
    }
    return n;
}

void FillGrey(EduiItem *g, const DebrisEnvKey *keys, float lo, float hi) {
    for (int k = 0; g && k < 8; k++) {
        const float v = hi != lo ? (keys[k].value - lo) / (hi - lo) : 1.0f;
        eduiGradientInsertKey(g, keys[k].pos, 0.0f, 0.0f, v);
        if (keys[k].pos >= 1.0f)
            break;
    }
}

struct SizeMenu {
    EduiItem *width, *height, *min, *max;
};
SizeMenu Size;

void StoreSizes() {
    DebrisType *t = SelectedType();
    if (!t || !Size.min || !Size.max)
        return;
    const float lo = static_cast<EduiNumberItem *>(Size.min)->value;
    const float hi = static_cast<EduiNumberItem *>(Size.max)->value;
    GradKey keys[8];
    DebrisEnvKey *env[2] = {t->widthEnvelope, t->heightEnvelope};
    EduiItem *grads[2] = {Size.width, Size.height};
    for (int e = 0; e < 2; e++) {
        const int n = ReadGradient(grads[e], keys);
        for (int k = 0; k < n; k++)
            env[e][k] = {keys[k].pos, lo + keys[k].value * (hi - lo)};
    }
    t->minSize = lo;
    t->maxSize = hi;
    DebrisTypeBakeEnvelopes(t);
}

void SizeChanged(EduiMenu *, EduiItem *, uint32_t) {
    StoreSizes();
}

void CopySizes(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    if (!t)
        return;
    const bool toHeight = IdOf(item) == 0;
    DebrisEnvKey *from = toHeight ? t->widthEnvelope : t->heightEnvelope;
    DebrisEnvKey *to = toHeight ? t->heightEnvelope : t->widthEnvelope;
    std::memcpy(to, from, sizeof t->widthEnvelope);
    if (EduiItem *g = toHeight ? Size.height : Size.width) {
        auto *gi = static_cast<EduiGradientItem *>(g);
        for (int k = 0; k < 16 && gi->keys; k++)
            eduiGradientRemoveKey(g, gi->keys);
        FillGrey(g, to, t->minSize, t->maxSize);
    }
    DebrisTypeBakeEnvelopes(t);
}

void SizeClosed(EduiMenu *menu, EduiMenu *parent) {
    Size = SizeMenu{};
    Closed(menu, parent);
}

void OpenSize(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 220, 300, P.font, SizeClosed,
                                     "Particle Size")
                    : nullptr;
    if (!m)
        return;
    const float ss = float(P.superScale);
    Size.width =
        Add(m, eduiItemCreateGreyGradient(nullptr, &kColours, SizeChanged, "Width Envelope"));
    FillGrey(Size.width, t->widthEnvelope, t->minSize, t->maxSize);
    Size.height =
        Add(m, eduiItemCreateGreyGradient(nullptr, &kColours, SizeChanged, "Height Envelope"));
    FillGrey(Size.height, t->heightEnvelope, t->minSize, t->maxSize);
    Size.min = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, SizeChanged, "Min Size", 0.0f,
                                          5000 * ss, t->minSize));
    Size.max = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, SizeChanged, "Max Size", 0.0f,
                                          5000 * ss, t->maxSize));
    for (EduiItem *i : {Size.min, Size.max})
        if (i) {
            eduiItemSetFormat(i, "(%1.01f)");
            eduiItemSetStep(i, 0.1f);
        }
    Add(m, eduiItemCreateCommand(Id(0), &kColours, 0, 0, CopySizes, "Copy Width to Height"));
    Add(m, eduiItemCreateCommand(Id(1), &kColours, 0, 0, CopySizes, "Copy Height to Width"));
    Open(menu, m);
}

// ---- Start vectors: emit variation, random start, start velocity ----

enum Vector { V_VARIATION, V_START, V_VELOCITY };
constexpr int kAngleItem = 0x100; // the item shows degrees of a stored angle

float *VectorOf(DebrisType *t, int v) {
    return v == V_VARIATION ? t->randEmit : v == V_START ? t->randStart : t->startVel;
}

// The improved radial kind keeps base plus random Z within a quarter turn.
void CoupleZ(float *other, float a) {
    other[2] = other[2] > 16384.0f - a ? 16384.0f - a : other[2];
    other[2] = other[2] < a - 16384.0f ? a - 16384.0f : other[2];
}

void VectorChanged(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    if (!t)
        return;
    const int id = IdOf(item), c = id & 3, v = (id >> 4) & 3;
    const float shown = static_cast<EduiNumberItem *>(item)->value;
    float *vec = VectorOf(t, v);
    vec[c] = (id & kAngleItem) ? float(int(shown * kToAngle)) : shown;
    if (t->genSort == 11 && c == 2 && v != V_VELOCITY)
        CoupleZ(v == V_VARIATION ? t->randStart : t->randEmit, vec[2]);
}

void VecNumber(EduiMenu *m, int v, int c, const char *label, float lo, float hi, float value) {
    Number(m, v << 4 | c, label, lo, hi, value, VectorChanged);
}

void VecAngle(EduiMenu *m, int v, int c, const char *label, float lo, float hi, float stored) {
    EduiItem *i =
        Add(m, eduiItemCreateFloat(Id(kAngleItem | v << 4 | c), &kColours, 0, VectorChanged, label,
                                   lo, hi - lo, stored * kToDegrees));
    if (i) {
        eduiItemSetFormat(i, "(%1.01f)");
        eduiItemSetStep(i, 0.1f);
    }
}

bool RadialSort(int g) {
    return g == 6 || g == 7 || g == 11 || g == 12;
}

void OpenVariation(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    // The old generators 1 to 5 have no variation: an empty menu could not
    // be left again (the toolkit's keys act on an item).
    const bool any = t && (t->genSort == 0 || (t->genSort >= 6 && t->genSort <= 12));
    EduiMenu *m = any ? Sub(menu, "Emitter Variation", 180, 300) : nullptr;
    if (!m)
        return;
    const float ss = float(P.superScale), *v = t->randEmit;
    const int g = t->genSort;
    if (g == 0 || g == 8 || g == 9 || g == 10) {
        VecNumber(m, V_VARIATION, 0, "Rand Emit X", 0.0f, 5 * ss, v[0]);
        VecNumber(m, V_VARIATION, 1, "Rand Emit Y", 0.0f, 5 * ss, v[1]);
        VecNumber(m, V_VARIATION, 2, "Rand Emit Z", 0.0f, 5 * ss, v[2]);
    } else if (g == 7) {
        VecNumber(m, V_VARIATION, 0, "Rand Mag", 0.0f, 5 * ss, v[0]);
        VecAngle(m, V_VARIATION, 1, "Step Rot Y", -90.0f, 90.0f, v[1]);
        VecAngle(m, V_VARIATION, 2, "Step Rot Z", -90.0f, 90.0f, v[2]);
    } else if (RadialSort(g)) {
        VecNumber(m, V_VARIATION, 0, "Rand Mag X", 0.0f, 5 * ss, v[0]);
        VecAngle(m, V_VARIATION, 1, "Rand Rot Y", 0.0f, 180.0f, v[1]);
        VecAngle(m, V_VARIATION, 2, "Rand Rot Z", 0.0f, g == 11 ? 90.0f : 180.0f, v[2]);
    }
    Open(menu, m);
}

// "Random Start" and "Start Velocity", titled for the radial kinds as the
// base emit vector and the emit point velocity.
void OpenStartVector(EduiMenu *menu, int v) {
    const DebrisType *t = SelectedType();
    const int g = t ? t->genSort : 0;
    const bool radial = RadialSort(g), start = v == V_START;
    const char *title = start ? (radial ? "Base Emit Vector" : "Random Start")
                              : (radial ? "Emit Point Velocity" : "Start Velocity");
    EduiMenu *m = t ? Sub(menu, title, start ? 180 : 250, 300) : nullptr;
    if (!m)
        return;
    const float ss = float(P.superScale), *vec = start ? t->randStart : t->startVel;
    if (!radial) {
        const float lo = start ? 0.0f : -5.0f, hi = start ? 5 * ss : -5.0f + 10 * ss;
        const char *labels[2][3] = {{"Rand Start X", "Rand Start Y", "Rand Start Z"},
                                    {"Start Vel X", "Start Vel Y", "Start Vel Z"}};
        for (int c = 0; c < 3; c++)
            VecNumber(m, v, c, labels[start ? 0 : 1][c], lo, hi, vec[c]);
    } else {
        VecNumber(m, v, 0, start ? "Base Mag" : "Mag Velocity", 0.0f, 5 * ss, vec[0]);
        VecAngle(m, v, 1, start ? "Base Rot Y" : "Rot Y Vel", -180.0f, 180.0f, vec[1]);
        VecAngle(m, v, 2, start ? "Base Rot Z" : "Rot Z Vel", g == 11 ? -90.0f : -180.0f,
                 g == 11 ? 90.0f : 0.0f, vec[2]);
    }
    if (g == 6 || g == 12)
        Number(m, T_RAMP, "Ramp Time", 0.0f, ss, t->rampTime);
    Open(menu, m);
}

void OpenRandomStart(EduiMenu *menu, EduiItem *, uint32_t) {
    OpenStartVector(menu, V_START);
}
void OpenStartVelocity(EduiMenu *menu, EduiItem *, uint32_t) {
    OpenStartVector(menu, V_VELOCITY);
}

// ---- Repeat box ----

void RepeatBoxChanged(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    if (!t)
        return;
    const int c = IdOf(item);
    const float v = static_cast<EduiNumberItem *>(item)->value;
    t->repeatBox[c] = v;
    if (P.xzLock && c != 1) {
        t->repeatBox[2 - c] = v;
        if (P.repeatBox[2 - c])
            eduiItemSetFloatEx(P.repeatBox[2 - c], v, 0, 0);
    }
}

void XzLockToggled(EduiMenu *, EduiItem *item, uint32_t) {
    P.xzLock = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
    DebrisType *t = SelectedType();
    if (P.xzLock && t) {
        t->repeatBox[2] = t->repeatBox[0];
        if (P.repeatBox[2])
            eduiItemSetFloatEx(P.repeatBox[2], t->repeatBox[2], 0, 0);
    }
}

void RepeatBoxClosed(EduiMenu *menu, EduiMenu *parent) {
    P.repeatBox[0] = P.repeatBox[1] = P.repeatBox[2] = nullptr;
    Closed(menu, parent);
}

void OpenRepeatBox(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 250, 300, P.font, RepeatBoxClosed,
                                     "Repeat Box")
                    : nullptr;
    if (!m)
        return;
    const float ss = float(P.superScale);
    Add(m,
        eduiItemCreateToggle(nullptr, &kColours, P.xzLock, OwnGroup(m), XzLockToggled, "XZ Lock"));
    const char *labels[3] = {"Repeat Box X", "Repeat Box Y", "Repeat Box Z"};
    for (int c = 0; c < 3; c++)
        P.repeatBox[c] =
            Number(m, c, labels[c], 0.1f, 0.1f + 5 * ss, t->repeatBox[c], RepeatBoxChanged);
    Open(menu, m);
}

// ---- Texture select ----

constexpr float kTexBase = 524288.0f, kTexScale = 256.0f;

void TextureRectChanged(EduiMenu *menu, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    if (t) {
        const auto *v = static_cast<EduiVec2Item *>(item);
        t->textureRect[0] = kTexScale * v->x[0] + kTexBase;
        t->textureRect[1] = kTexScale * v->y[0] + kTexBase;
        t->textureRect[2] = kTexScale * v->x[1] + kTexBase;
        t->textureRect[3] = kTexScale * v->y[1] + kTexBase;
        DebrisTypeBakeEnvelopes(t);
    }
    Finish(menu);
}

void TextureSelectClosed(EduiMenu *, EduiMenu *) {} // kept until the Texture menu goes

void TextureClosed(EduiMenu *menu, EduiMenu *parent) {
    if (P.textureSelect) {
        eduiMenuClose(P.textureSelect);
        Bury(P.textureSelect);
        P.textureSelect = nullptr;
    }
    Closed(menu, parent);
}

void OpenTextureSelect(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    if (!t || t->renderKind == DEBRIS_KIND_GLASS)
        return;
    if (!P.textureSelect) {
        P.textureSelect = eduiMenuCreate(menu->x + 10, menu->y + 40, 180, 300, P.font,
                                         TextureSelectClosed, "Texture Select");
        EduiItem *i = P.textureSelect ? eduiItemCreateVec2(nullptr, &kColours, TextureRectChanged,
                                                           "Texture Select")
                                      : nullptr;
        if (i) {
            auto *v = static_cast<EduiVec2Item *>(i);
            v->x[0] = (t->textureRect[0] - kTexBase) / kTexScale;
            v->y[0] = (t->textureRect[1] - kTexBase) / kTexScale;
            v->x[1] = (t->textureRect[2] - kTexBase) / kTexScale;
            v->y[1] = (t->textureRect[3] - kTexBase) / kTexScale;
            v->material = DebrisMaterial(t->renderKind);
            Add(P.textureSelect, i);
        }
    }
    Open(menu, P.textureSelect);
}

void OpenEmitterSettings(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = SelectedType() ? Sub(menu, "Emitter Settings", 250, 300) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenEmitVel, "Emitter Vel..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenGravity, "Gravity..."));
    const int g = SelectedType()->genSort;
    if (g == 0 || g == 8 || g == 9 || g == 10)
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenRandomStart, "Random Start..."));
    if (RadialSort(g))
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenRandomStart,
                                     "Base Emit Vector..."));
    if (g == 0)
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenStartVelocity,
                                     "Start Velocity..."));
    if (g == 7 || g == 11)
        Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenStartVelocity,
                                     "Emit Point Velocity..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenVariation, "Emitter Variation..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenRate, "Particles per Sec..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenLife, "Particle Life..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenTiming, "Emitter Timing..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenRadii, "Repeat / Radii..."));
    const int sort = g;
    const bool ghosts = sort == 0 || sort == 6 || sort == 7 || sort == 8;
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, ghosts ? OpenGhosts : nullptr,
                              "Particle Ghosts..."),
        ghosts);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, sort == 12 ? OpenStar : nullptr,
                              "Star Settings..."),
        sort == 12);
    Open(menu, m);
}

struct RotationMenu {
    EduiItem *gradient, *min, *max;
};
RotationMenu Rot;

void RotationChanged(EduiMenu *, EduiItem *, uint32_t) {
    DebrisType *t = SelectedType();
    if (!t || !Rot.gradient || !Rot.min || !Rot.max)
        return;
    ptleditStoreRotation(t, Rot.gradient, static_cast<EduiNumberItem *>(Rot.min)->value,
                         static_cast<EduiNumberItem *>(Rot.max)->value);
}

void RotationClosed(EduiMenu *menu, EduiMenu *parent) {
    Rot = RotationMenu{};
    Closed(menu, parent);
}

void OpenRotation(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? eduiMenuCreate(menu->x + 10, menu->y + 40, 180, 300, P.font, RotationClosed,
                                     "Particle Rotation")
                    : nullptr;
    if (!m)
        return;
    Rot.gradient = Add(
        m, eduiItemCreateGreyGradient(nullptr, &kColours, RotationChanged, "Rotation Envelope"));
    const float lo = t->minRotation, hi = t->maxRotation;
    for (int k = 0; k < 8 && Rot.gradient; k++) {
        const DebrisEnvKey &key = t->rotationEnvelope[k];
        const float v = hi != lo ? (key.value * kToDegrees - lo) / (hi - lo) : 1.0f;
        eduiGradientInsertKey(Rot.gradient, key.pos, 0.0f, 0.0f, v);
        if (key.pos >= 1.0f)
            break;
    }
    Rot.min = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, RotationChanged, "Min Rotation",
                                         -720.0f, 1440.0f, lo));
    Rot.max = Add(m, eduiItemCreateFloat(nullptr, &kColours, 0, RotationChanged, "Max Rotation",
                                         -720.0f, 1440.0f, hi));
    for (EduiItem *i : {Rot.min, Rot.max})
        if (i) {
            eduiItemSetFormat(i, "(%1.01f)");
            eduiItemSetStep(i, 0.1f);
        }
    Open(menu, m);
}

void OpenJibber(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Particle Jibber", 180, 300) : nullptr;
    if (!m)
        return;
    const char *labels[4] = {"Jibber X Freq", "Jibber X Amp", "Jibber Y Freq", "Jibber Y Amp"};
    for (int k = 0; k < 4; k++)
        Number(m, T_JIBBER0 + k, labels[k], 0.0f, k % 2 ? 1000.0f : 32.0f, t->jibber[k]);
    Open(menu, m);
}

void OpenBounce(EduiMenu *menu, EduiItem *, uint32_t) {
    const PtlEmitter *e = Selected();
    EduiMenu *m = e ? Sub(menu, "Particle Bounce", 200, 300) : nullptr;
    if (!m)
        return;
    const float ss = float(P.superScale);
    Number(m, T_PLANE, "Plane Offset", -2 * ss, 2 * ss, e->planeOffset);
    Number(m, T_BOUNCE, "Bounce Factor", 0.0f, 2.0f, e->bounceFactor);
    Open(menu, m);
}

void OpenDamageFlags(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Damage Flags", 200, 250) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateToggle(Id(T_GOOD), &kColours, (t->damageFlags & 1) != 0, OwnGroup(m),
                                TypeNumber, "Good"));
    Add(m, eduiItemCreateToggle(Id(T_EVIL), &kColours, (t->damageFlags & 2) != 0, OwnGroup(m),
                                TypeNumber, "Evil"));
    Open(menu, m);
}

void OpenDamage(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = SelectedType() ? Sub(menu, "Particle Damage", 250, 300) : nullptr;
    if (!m)
        return;
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenDamageFlags, "Damage Flags..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSpheres, "Collision Spheres..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenTorus, "Collision Torus..."));
    Open(menu, m);
}

// ---- Colour and alpha ----

uint8_t Byte255(float v) {
    const int b = int(v * 255.0f);
    return uint8_t(b < 0 ? 0 : (b > 255 ? 255 : b));
}

void ColourChanged(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    GradKey keys[8];
    const int n = t ? ReadGradient(item, keys) : 0;
    for (int k = 0; k < n; k++) {
        DebrisColourKey &c = t->colourKeys[k];
        c.pos = keys[k].pos;
        c.r = Byte255(keys[k].r), c.g = Byte255(keys[k].g), c.b = Byte255(keys[k].b);
    }
    if (n)
        DebrisTypeBakeEnvelopes(t);
}

// Grey gradients that store {time, lo + value x (hi - lo)} into one
// envelope of the selected type; the item's id names the envelope.
enum GreyEnvelope { G_ALPHA, G_SPHERES, G_TORUS_MAJOR, G_TORUS_MINOR1, G_TORUS_MINOR2 };

DebrisEnvKey *GreyTarget(DebrisType *t, int which, float *lo, float *hi) {
    *lo = 0.0f, *hi = 1.0f;
    switch (which) {
    case G_ALPHA:
        *hi = 255.0f;
        return t->alphaKeys;
    case G_SPHERES:
        *lo = t->minSize * 0.0001f, *hi = t->maxSize * 0.0001f;
        return t->collisionEnvelope;
    case G_TORUS_MAJOR:
        return t->majorRadiusEnvelope;
    case G_TORUS_MINOR1:
        return t->minorRadiusEnvelope1;
    default:
        return t->minorRadiusEnvelope2;
    }
}

void GreyChanged(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = SelectedType();
    GradKey keys[8];
    const int n = t ? ReadGradient(item, keys) : 0;
    if (!n)
        return;
    float lo, hi;
    DebrisEnvKey *env = GreyTarget(t, IdOf(item), &lo, &hi);
    for (int k = 0; k < n; k++)
        env[k] = {keys[k].pos, lo + keys[k].value * (hi - lo)};
    if (IdOf(item) == G_ALPHA)
        DebrisTypeBakeEnvelopes(t);
}

EduiItem *Grey(EduiMenu *m, DebrisType *t, int which, const char *label) {
    EduiItem *g = Add(m, eduiItemCreateGreyGradient(Id(which), &kColours, GreyChanged, label));
    float lo, hi;
    const DebrisEnvKey *env = GreyTarget(t, which, &lo, &hi);
    FillGrey(g, env, lo, hi);
    return g;
}

void OpenColour(EduiMenu *menu, EduiItem *, uint32_t) {
    DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Particle Colour", 250, 250) : nullptr;
    if (!m)
        return;
    if (EduiItem *c =
            Add(m, eduiItemCreateGradient(nullptr, &kColours, ColourChanged, "Colour Grad")))
        for (const DebrisColourKey &k : t->colourKeys) {
            eduiGradientAddKey(c, k.pos, k.r / 255.0f, k.g / 255.0f, k.b / 255.0f);
            if (k.pos >= 1.0f)
                break;
        }
    const bool glass = t->renderKind == DEBRIS_KIND_GLASS;
    Grey(m, t, G_ALPHA, glass ? "Distortion Grad" : "Alpha Grad");
    if (glass) {
        Number(m, T_DISTORTION_X, "X-axis Distortion", 0.0f, 1.0f, t->distortion[0]);
        Number(m, T_DISTORTION_Y, "Y-axis Distortion", 0.0f, 1.0f, t->distortion[1]);
    }
    Open(menu, m);
}

// ---- Attached sounds ----

// Every started key learns again whether its type carries a sound.
void TellKeysOfSounds() {
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        const DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
        DebrisKey *k = t && e->key != PTL_KEY_UNSTARTED ? DebrisGetKey(e->key) : nullptr;
        if (!k)
            continue;
        k->hasSounds = 0;
        for (const DebrisSound &s : t->sounds)
            k->hasSounds = s.sound != -1 ? 1 : k->hasSounds;
    }
}

void SoundChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (DebrisType *t = SelectedType()) {
        t->sounds[P.soundEntry].sound = IdOf(item);
        TellKeysOfSounds();
    }
    Finish(menu);
}

void ControlChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (DebrisType *t = SelectedType()) {
        t->sounds[P.soundEntry].control = IdOf(item);
        for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
            const PtlEmitter *e = PtlGetEmitter(i);
            const DebrisType *et = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
            DebrisKey *k = et && e->key != PTL_KEY_UNSTARTED ? DebrisGetKey(e->key) : nullptr;
            for (int s = 0; k && s < DEBRIS_SOUNDS; s++) {
                const int c = et->sounds[s].control;
                k->soundState[s] = c == 3 || c == 4 ? 1 : 9999;
            }
        }
    }
    Finish(menu);
}

void OpenSoundId(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Sound ID", 180, 200) : nullptr;
    if (!m)
        return;
    const int cur = t->sounds[P.soundEntry].sound;
    Add(m, eduiItemCreateChoice(Id(-1), &kColours, cur == -1, 1, SoundChosen, "NONE"));
    for (int s = 0; s < AUDIO_MAX_SFX; s++) {
        const char *name = Audio_GetSfxName(s);
        if (name && name[0])
            Add(m, eduiItemCreateChoice(Id(s), &kColours, cur == s, 1, SoundChosen, name));
    }
    Open(menu, m);
}

void OpenSoundControl(EduiMenu *menu, EduiItem *, uint32_t) {
    const DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Sound Control", 180, 250) : nullptr;
    if (!m)
        return;
    const char *labels[5] = {"Off", "On Edge", "Off Edge", "Per Particle", "Continuous"};
    for (int c = 0; c < 5; c++)
        Add(m, eduiItemCreateChoice(Id(c), &kColours, t->sounds[P.soundEntry].control == c, 1,
                                    ControlChosen, labels[c]));
    Open(menu, m);
}

void OpenSoundEntry(EduiMenu *menu, EduiItem *item, uint32_t) {
    const int entry = IdOf(item);
    char title[32];
    std::snprintf(title, sizeof title, "Sound %d Menu", entry + 1);
    EduiMenu *m = SelectedType() && entry >= 0 && entry < DEBRIS_SOUNDS ? Sub(menu, title, 250, 300)
                                                                        : nullptr;
    if (!m)
        return;
    P.soundEntry = entry;
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSoundId, "Sound ID..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSoundControl, "Sound Control..."));
    Open(menu, m);
}

void OpenSounds(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = SelectedType() ? Sub(menu, "Attached Sounds", 250, 300) : nullptr;
    if (!m)
        return;
    for (int s = 0; s < DEBRIS_SOUNDS; s++) {
        char label[24];
        std::snprintf(label, sizeof label, "Sound %d...", s + 1);
        Add(m, eduiItemCreateCommand(Id(s), &kColours, 0, 0, OpenSoundEntry, label));
    }
    Open(menu, m);
}

// ---- Collision spheres and torus ----

void DefaultSpheres(EduiMenu *menu, EduiItem *, uint32_t) {
    if (DebrisType *t = SelectedType())
        for (int k = 0; k < 8; k++)
            t->collisionEnvelope[k] = {t->widthEnvelope[k].pos,
                                       t->widthEnvelope[k].value * 0.0001f};
    Finish(menu);
}

void OpenSpheres(EduiMenu *menu, EduiItem *, uint32_t) {
    DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Collision Spheres", 180, 300) : nullptr;
    if (!m)
        return;
    Grey(m, t, G_SPHERES, "Collision Envelope");
    Add(m, eduiItemCreateInt(Id(T_SPHERES), &kColours, 0, TypeNumber, 0, 8, t->numSpheres,
                             "Num Spheres"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, DefaultSpheres, "Default Envelope"));
    Open(menu, m);
}

void OpenTorus(EduiMenu *menu, EduiItem *, uint32_t) {
    DebrisType *t = SelectedType();
    EduiMenu *m = t ? Sub(menu, "Collision Torus", 250, 250) : nullptr;
    if (!m)
        return;
    const float ss = float(P.superScale);
    Number(m, T_TORUS_LIFE, "Torus Life", 0.0f, 5 * ss, t->torusLife);
    Number(m, T_TORUS_MAJOR, "Base Major Radius", 0.01f, 0.01f + 5 * ss, t->torusMajorRadius);
    Number(m, T_TORUS_MINOR, "Base Minor Radius", 0.01f, 0.01f + 5 * ss, t->torusMinorRadius);
    Grey(m, t, G_TORUS_MAJOR, "Major Radius Envelope");
    Grey(m, t, G_TORUS_MINOR1, "Minor Radius Envelope 1");
    Grey(m, t, G_TORUS_MINOR2, "Minor Radius Envelope 2");
    Open(menu, m);
}

// ---- Code types ----

void GenCodeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    const PtlEmitter *e = Selected();
    if (DebrisType *t = SelectedType()) {
        t->genCode = uint8_t(IdOf(item) - 1);
        if (DebrisKey *k = DebrisGetKey(e->key))
            k->velStyle = DebrisVelStyleHandler(t->genCode);
    }
    Finish(menu);
}

void BuildGenCode() {
    P.genCode = eduiMenuCreate(80, 110, 180, 250, P.font, nullptr, "GenCode Type");
    if (!P.genCode)
        return;
    const char *labels[7] = {"None", "Pos", "PosRev", "Splash", "AshRock", "PosRevTree", "PosAll"};
    for (int k = 0; k < 7; k++)
        Add(P.genCode, eduiItemCreateChoice(Id(k + 1), &kColours, 0, 1, GenCodeChosen, labels[k]));
}

void BuildOptions() {
    P.options = eduiMenuCreate(70, 70, 250, 300, P.font, Closed, "Options");
    EduiMenu *m = P.options;
    if (!m)
        return;
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenLists, "Effect List..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenTypes, "Particle Type..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenData, "Data Menu..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenGenSort, "GenSort Type..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenColour, "Particle Colour..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenTexture, "Particle Texture..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenEmitterSettings,
                                 "Emitter Settings..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSize, "Particle Size..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenRotation, "Particle Rotation..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenJibber, "Particle Jibber..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenBounce, "Particle Bounces..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSounds, "Attached Sounds..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenDamage, "Particle Damage..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenInstance, "Instance Settings..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSuperScale, "Super Scale..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenDpad, "Dpad Mode..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSwitch, "Switch Menu..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenRender, "Render Settings..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenDetail, "Detail Level Settings..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenPages, "Test Page Menu..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, ResetParticles, "Reset Particles"));
    Add(m, eduiItemCreateToggle(nullptr, &kColours, P.snap, OwnGroup(m), SnapToggled, "Snap"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, JumpToGame, "Jump To Game Location"));
}

// ---- Pad ----

int16_t Grow(int16_t v, int up, int down, int high, int low) {
    int r = v + up;
    r = r > high ? high : r;
    r -= down;
    return int16_t(r < low ? low : r);
}

void CopyFrom(const PtlEmitter &e) {
    const float at[3] = {e.pos[0], e.pos[1], e.pos[2]};
    edcamSetPosition(at);
    P.angles.rotZ = e.rotZ, P.angles.rotY = e.rotY;
    P.angles.emitRotZ = e.emitRotZ, P.angles.emitRotY = e.emitRotY;
    P.angles.emitRotX = e.emitRotX;
    P.angles.timeOffset = e.timeOffset;
    if (e.typeIndex > 0)
        if (const DebrisType *t = DebrisGetType(e.typeIndex)) {
            PtlSetCurrentList(t->listKind);
            PtlSetCurrentType(e.typeIndex);
        }
}

void PadControls(ZoPad *pad) {
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    const bool select = (held & ZOPAD_SELECT) != 0;
    if (select) {
        if (pressed & ZOPAD_CIRCLE) {
            P.multipleCopy = !P.multipleCopy;
            if (P.multipleCopy)
                PtlClearGroup();
        }
        if (!Selected()) {
            PtlSelectNearest(-1.0f);
        } else {
            if (pressed & ZOPAD_R1)
                PtlSelectNext();
            if (pressed & ZOPAD_R2)
                PtlSelectPrevious();
        }
        if (const PtlEmitter *e = Selected())
            CopyFrom(*e);
    } else {
        edcamUpdate(pad);
    }
    float at[3];
    if (P.snap)
        edcamGetSecondary(at, nullptr, nullptr);
    else
        edcamGet(at, nullptr, nullptr);
    P.cursor = {at[0], at[1], at[2]};
    PtlSetCursor(&P.cursor);
    if (!select) {
        if (pressed & ZOPAD_SQUARE) {
            if (!P.options)
                BuildOptions();
            P.active = P.options;
            return;
        }
        if (pressed & ZOPAD_CROSS) {
            PtlSetNewAngles(&P.angles);
            if (P.multipleCopy)
                PtlPasteGroup();
            else
                PtlPlace();
        }
        if (held & ZOPAD_CIRCLE) {
            PtlSetNewAngles(&P.angles);
            if (P.multipleCopy) {
                PtlSetGroupBox(P.boxHalf);
                PtlCollectGroup();
            } else
                PtlMoveSelected();
        }
        if ((held & ZOPAD_R3) && !P.multipleCopy) {
            PtlSetNewAngles(&P.angles);
            PtlMoveSelected();
        }
        if (pressed & ZOPAD_TRIANGLE) {
            if (P.multipleCopy)
                PtlClearGroup();
            else
                PtlDeleteSelected();
        }
    }
    const int right = pad->raw[kPressRight], left = pad->raw[kPressLeft];
    const int up = pad->raw[kPressUp], down = pad->raw[kPressDown];
    PtlAngles &a = P.angles;
    if (P.multipleCopy) {
        P.boxHalf += float(up) * 0.0002f - float(down) * 0.0002f;
        P.boxHalf = P.boxHalf < 0.05f ? 0.05f : (P.boxHalf > 2.0f ? 2.0f : P.boxHalf);
        PtlSetGroupBox(P.boxHalf);
        P.groupRotation = int16_t(P.groupRotation + right - left);
        PtlSetGroupRotation(P.groupRotation);
    } else if (P.dpadMode == PTLEDIT_ROTATE_EMIT) {
        if (held & ZOPAD_L3)
            a.emitRotZ = a.emitRotY = a.emitRotX = 0;
        if (held & ZOPAD_R3) {
            a.emitRotX = int16_t(a.emitRotX + right - left);
        } else {
            a.emitRotY = int16_t(a.emitRotY + right - left);
            a.emitRotZ = Grow(a.emitRotZ, up, down, 32767, -32768);
        }
    } else if (P.dpadMode == PTLEDIT_ROTATE_GRAVITY) {
        if (held & ZOPAD_L3)
            a.rotZ = a.rotY = 0;
        a.rotY = int16_t(a.rotY + right - left);
        a.rotZ = Grow(a.rotZ, up, down, 0, -32768);
    } else if (P.dpadMode == PTLEDIT_OFFSET) {
        if (up == 255 || (pressed & ZOPAD_UP))
            P.offset += 0.01f;
        if (down == 255 || (pressed & ZOPAD_DOWN))
            P.offset -= 0.01f;
        P.offset = P.offset < 0.0f ? 0.0f : P.offset;
    } else {
        a.reflectRot2 = int16_t(a.reflectRot2 + right - left);
        a.reflectRot1 = Grow(a.reflectRot1, up, down, 0, -32768);
    }
    PtlSetNewAngles(&P.angles);
}

// ---- Drawing ----

void MakeTitle() {
    PtlRecountDuplicates();
    if (P.infoStyle == 1) {
        std::snprintf(P.title, sizeof P.title, "Co-ordinates");
        P.titleColour = 0x80808080;
        return;
    }
    const uint32_t phase = DebrisFrameCounter() % 200;
    const int dups = PtlDuplicateCount(), orphans = PtlOrphanCount();
    if (phase <= 100 && dups > 0) {
        std::snprintf(P.title, sizeof P.title, "WARNING: %d Duplicate(s)", dups);
        P.titleColour = 0x80202080;
    } else if (phase > 100 && orphans > 0) {
        std::snprintf(P.title, sizeof P.title, "WARNING: %d Orphan(s)", orphans);
        P.titleColour = 0x80202080;
    } else {
        std::snprintf(P.title, sizeof P.title, "Info Box");
        P.titleColour = 0xe0e0e0e0;
    }
}

float Sin(int a) {
    return ZoSinTable[(uint32_t(a) & 0xffff) >> 1];
}

ZoVec Turn(ZoVec v) {
    ZoVec t;
    if (P.multipleCopy) {
        ZoVecRotateY(&t, &v, P.groupRotation);
    } else {
        ZoVecRotateZ(&t, &v, P.angles.rotZ);
        ZoVec u;
        ZoVecRotateY(&u, &t, P.angles.rotY);
        t = u;
    }
    return {t.x + P.cursor.x, t.y + P.cursor.y, t.z + P.cursor.z};
}

void Line(ZoVec a, ZoVec b, uint32_t colour, bool turn = true) {
    if (turn)
        a = Turn(a), b = Turn(b);
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = colour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = colour;
    ZoRndrLine3D(v, P.materials[0], nullptr);
}

ZoVec EmitTurn(ZoVec v) {
    ZoVec a, b;
    ZoVecRotateZ(&a, &v, P.angles.emitRotZ);
    ZoVecRotateY(&b, &a, P.angles.emitRotY);
    ZoVecRotateX(&a, &b, P.angles.emitRotX);
    return a;
}

void DrawGizmo() {
    constexpr uint32_t white = 0xFFFFFFFF, green = 0xFF00FF00;
    for (int k = 0; k < 3; k++) {
        ZoVec lo{0, 0, 0}, hi{0, 0, 0};
        (&lo.x)[k] = -0.5f, (&hi.x)[k] = 0.5f;
        Line(lo, {0, 0, 0}, white);
        Line({0, 0, 0}, hi, green);
    }
    const float letters[8][6] = {
        {0.55f, 0.05f, 0, 0.6f, -0.05f, 0}, {0.6f, 0.05f, 0, 0.55f, -0.05f, 0},
        {0, 0.65f, -0.025f, 0, 0.6f, 0},    {0, 0.65f, 0.025f, 0, 0.6f, 0},
        {0, 0.6f, 0, 0, 0.55f, 0},          {0, 0.05f, 0.55f, 0, 0.05f, 0.6f},
        {0, 0.05f, 0.6f, 0, -0.05f, 0.55f}, {0, -0.05f, 0.55f, 0, -0.05f, 0.6f}};
    for (const auto &l : letters)
        Line({l[0], l[1], l[2]}, {l[3], l[4], l[5]}, green);
    if (P.multipleCopy) {
        edDrawBox(0, 0, 0, 0, 0, white, P.materials[0], P.cursor.x, P.cursor.y, P.cursor.z,
                  P.boxHalf, P.boxHalf, P.boxHalf);
        return;
    }
    const ZoVec tip = EmitTurn({0, 0.375f, 0}), barb = EmitTurn({0, 0.375f, 0.125f});
    Line({0, 0, 0}, tip, 0xFF0000FF);
    Line(tip, barb, 0xFF0000FF);
    if (P.dpadMode == PTLEDIT_REFLECT) {
        ZoVec v{0, 0.25f, 0}, a, b;
        ZoVecRotateZ(&a, &v, P.angles.reflectRot1);
        ZoVecRotateY(&b, &a, P.angles.reflectRot2);
        Line({0, 0, 0}, b, 0xFFFF0000);
        if (const PtlEmitter *e = Selected()) {
            const ZoVec up{0, e->planeOffset, 0};
            ZoVecRotateZ(&a, &up, P.angles.reflectRot1);
            ZoVecRotateY(&b, &a, P.angles.reflectRot2);
            const ZoVec at = Turn(b);
            edDrawBox(P.angles.reflectRot1, P.angles.reflectRot2, 0, P.angles.rotZ, P.angles.rotY,
                      0xFFFF0000, P.materials[0], at.x, at.y, at.z, 0.25f, 0.0f, 0.25f);
        }
    }
}

// The selected emitter's random-start box and its key's collision shapes.
void DrawSelectedShapes() {
    const PtlEmitter *e = Selected();
    const DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
    if (!t || P.infoStyle != 0 || P.multipleCopy)
        return;
    if (t->genSort == 0) {
        const PtlAngles &a = P.angles;
        edDrawBox(a.emitRotZ, a.emitRotY, a.emitRotX, a.rotZ, a.rotY, 0xFF0000FF, P.materials[0],
                  P.cursor.x, P.cursor.y, P.cursor.z, t->randStart[0], t->randStart[1],
                  t->randStart[2]);
        PtlDrawCollisionSpheres(t, e->key);
    }
    PtlDrawCollisionTorus(t, e->key);
}

void DrawMarkers() {
    if (!P.multipleCopy) {
        if (const PtlEmitter *e = Selected())
            edDrawBox(0, 0, 0, 0, 0, 0xFFFFFFFF, P.materials[0], e->pos[0], e->pos[1], e->pos[2],
                      0.5f, 0.5f, 0.5f);
        return;
    }
    P.enclosed = 0;
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        if (!e || e->key < 0 || e->key == PTL_KEY_UNSTARTED)
            continue;
        const float d[3] = {e->pos[0] - P.cursor.x, e->pos[1] - P.cursor.y, e->pos[2] - P.cursor.z};
        bool inside = true;
        for (float v : d)
            inside = inside && v <= P.boxHalf && v >= -P.boxHalf;
        if (inside) {
            P.enclosed++;
            edDrawStar(0xFFFFFFFF, P.materials[0], e->pos[0], e->pos[1], e->pos[2], 0.05f);
        }
    }
    ZoVec at;
    for (int n = 0; n < PtlGroupCount(); n++)
        if (PtlGroupPastePosition(n, &at))
            edDrawStar(0xFF808080, P.materials[0], at.x, at.y, at.z, 0.05f);
}

void Print(int x, int y, uint32_t colour, const char *text) {
    ZoQFnt *font = static_cast<ZoQFnt *>(P.font);
    if (!font)
        return;
    ZoQFntSetColour(font, colour);
    ZoQFntPrintf(font, x * 16, y * 16, 0, "%s", text);
}

void DrawInfo() {
    ZoRndr2DRect(360 * 16, 155 * 16, 250 * 16, 65 * 16, 0x80808080, P.materials[1]);
    ZoRndr2DRect(359 * 16, 143 * 16, 252 * 16, 12 * 16, 0x80000000, P.materials[1]);
    ZoRndr2DLine(359 * 16, 155 * 16, 359 * 16, 3528, 0x80000000, P.materials[1]);
    ZoRndr2DLine(611 * 16, 155 * 16, 611 * 16, 3528, 0x80000000, P.materials[1]);
    ZoRndr2DLine(359 * 16, 3528, 611 * 16, 3528, 0x80000000, P.materials[1]);
    MakeTitle();
    Print(370, 152, P.titleColour, P.title);
    char line[96];
    const PtlEmitter *e = Selected();
    const DebrisType *t = e && e->typeIndex > 0 ? DebrisGetType(e->typeIndex) : nullptr;
    char name[17] = {};
    if (t)
        std::memcpy(name, t->name, 16);
    int y = 165;
    auto next = [&](const char *s, uint32_t c = 0x80000000) {
        Print(370, y, c, s);
        y += 10;
    };
    if (P.infoStyle == 1) {
        if (!e) {
            next("Highlight: <none>");
            return;
        }
        std::snprintf(line, sizeof line, "Highlight: %s", name);
        next(line);
        std::snprintf(line, sizeof line, "XYZ: %0.2f %0.2f %0.2f", double(e->pos[0]),
                      double(e->pos[1]), double(e->pos[2]));
        next(line);
        const int angles[4] = {e->rotZ, e->rotY, e->emitRotZ, e->emitRotY};
        const char *labels[4] = {"RotZ: %d", "RotY: %d", "EmitRotZ: %d", "EmitRotY: %d"};
        for (int k = 0; k < 4; k++) {
            std::snprintf(line, sizeof line, labels[k], angles[k]);
            next(line);
        }
        return;
    }
    if (P.multipleCopy) {
        if (PtlGroupCount() > 0)
            std::snprintf(line, sizeof line, "Clipboard: %d items", PtlGroupCount());
        else
            std::snprintf(line, sizeof line, "Clipboard: <none>");
        next(line);
        std::snprintf(line, sizeof line, "Enclosed: %d", P.enclosed);
        next(line, P.enclosed > 8 ? 0x80000080 : 0x80000000);
        next("Multiple Copy Mode");
        return;
    }
    const int list = PtlCurrentList();
    next(list == PTL_LIST_LEVEL  ? "Current List: Level"
         : list == PTL_LIST_CHAR ? "Current List: Character"
                                 : "Current List: General");
    const DebrisType *cur = PtlCurrentType() > 0 ? DebrisGetType(PtlCurrentType()) : nullptr;
    char curName[17] = {};
    if (cur)
        std::memcpy(curName, cur->name, 16);
    std::snprintf(line, sizeof line, cur ? "Current Type: %s" : "Current Type: <none>", curName);
    next(line);
    const DebrisType *clip = PtlClipboardType() > 0 ? DebrisGetType(PtlClipboardType()) : nullptr;
    char clipName[17] = {};
    if (clip)
        std::memcpy(clipName, clip->name, 16);
    std::snprintf(line, sizeof line, clip ? "Clipboard: %s" : "Clipboard: <none>", clipName);
    next(line);
    if (t) {
        std::snprintf(line, sizeof line, "Highlight: %s", name);
        next(line);
        const bool glass = t->renderKind == DEBRIS_KIND_GLASS;
        const int chunk = glass ? 12 : 32, limit = glass ? 384 : 1024;
        const int n = t->maxParticles, rounded = (n + chunk - 1) / chunk * chunk;
        Print(370, y, 0x80000000, "Particles:");
        std::snprintf(line, sizeof line, "%d (%d)", n, rounded);
        Print(460, y, n > limit ? 0x80000080 : 0x80000000, line);
        y += 10;
    } else {
        next("Highlight: <none>");
    }
    if (P.dpadMode == PTLEDIT_OFFSET) {
        std::snprintf(line, sizeof line, "Dpad Mode: Offset (%0.2f)", double(P.offset));
        next(line);
    } else {
        next(P.dpadMode == PTLEDIT_ROTATE_EMIT      ? "Dpad Mode: Emit Rotate"
             : P.dpadMode == PTLEDIT_ROTATE_GRAVITY ? "Dpad Mode: Grav Rotate"
                                                    : "Dpad Mode: Reflections");
    }
    (void)Sin;
}

// ---- Descriptor ----

void Init() {
    for (int k = 0; k < 2; k++) {
        ZoMtl *m = ZoMtlCreate(1);
        P.materials[k] = m;
        if (!m)
            continue;
        m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
        m->alpha = 1.0f;
        uint64_t a = m->attr & ~(uint64_t(0xF) << 32);
        if (k == 0)
            a = (a & ~(uint64_t(0xF) << 44)) | (uint64_t(1) << 45);
        else
            a = (a & ~(uint64_t(1) << 44)) | (uint64_t(7) << 45);
        m->attr = a;
        ZoMtlUpdate(m);
    }
    P.cameraReset = 1;
    PtlSetCurrentList(PTL_LIST_GENERAL);
    PtlSetCurrentType(-1);
    P.angles.emitRotZ = P.angles.emitRotY = P.angles.emitRotX = 0;
    if (!P.options)
        BuildOptions();
    if (!P.genCode)
        BuildGenCode();
}

void Exit() {
    DestroyMenus();
}

void Enter() {
    if (const ZoVec *ref = edmanGetRefPoint()) {
        P.gameLocation[0] = ref->x, P.gameLocation[1] = ref->y, P.gameLocation[2] = ref->z;
    } else if (const ZoCamera *c = ZoCameraGetCurrent()) {
        for (int k = 0; k < 3; k++)
            P.gameLocation[k] = c->mtx.m[3][k];
    }
    if (P.cameraReset) {
        const ZoVec *ref = edmanGetRefPoint();
        const float at[3] = {ref ? ref->x : 0.0f, ref ? ref->y : 0.0f, ref ? ref->z : 0.0f};
        edcamSet(at, 0, 0);
        P.cameraReset = 0;
    }
    PtlSelectNearest(0.0f); // nothing lies nearer than 0: no selection
    PtlSetCurrentType(-1);
}

int Update(ZoPad *pad, float seconds) {
    Flush();
    if (P.active) {
        eduiMenuUpdate(P.active, pad, seconds);
        return 0;
    }
    if (!pad)
        return 0;
    PadControls(pad);
    if (P.active)
        return 0;
    PtlSelectNearest(1.0f);
    if (const PtlEmitter *e = Selected()) {
        int key = e->key;
        DebrisKeyHighlight(&key);
    }
    return (pad->pressed & ZOPAD_START) ? 1 : 0;
}

void Draw(int, int) {
    edcamApply();
    DrawGizmo();
    DrawInfo();
    DrawMarkers();
    DrawSelectedShapes();
    if (P.active)
        eduiMenuDraw(P.active);
}

void Nothing() {}

EditorDescriptor Descriptor = [] {
    EditorDescriptor d{};
    d.name = "Particle Positioner";
    d.init = Init;
    d.exit = Exit;
    d.enter = Enter;
    d.spare[0] = Nothing;
    std::memcpy(d.id, "ptlp", 4);
    d.update = Update;
    d.draw = Draw;
    return d;
}();

} // namespace

EditorDescriptor *ptleditDescriptor(void *font) {
    P.font = font;
    return &Descriptor;
}

void ptleditReset() {
    DestroyMenus();
    Descriptor.next = Descriptor.prev = nullptr;
    Defaults();
}

PtlAngles *ptleditAngles() {
    return &P.angles;
}
int ptleditDpadMode() {
    return P.dpadMode;
}
void ptleditSetDpadMode(int mode) {
    P.dpadMode = mode;
}
int ptleditMultipleCopy() {
    return P.multipleCopy;
}
float ptleditBoxHalf() {
    return P.boxHalf;
}
int ptleditEnclosed() {
    return P.enclosed;
}
EduiMenu *ptleditActiveMenu() {
    return P.active;
}
EduiMenu *ptleditGenCodeMenu() {
    return P.genCode;
}
const char *ptleditTitle(uint32_t *colour) {
    MakeTitle();
    if (colour)
        *colour = P.titleColour;
    return P.title;
}

void ptleditPrepareCard() {
    if (!ZoMcIsFormatted(0, 0))
        ZoMcFormat(0, 0);
    char dir[64];
    std::snprintf(dir, sizeof dir, "/%s", PTLEDIT_CARD_DIR);
    const int h = ZoMcOpenDir(0, 0, dir);
    if (h < 0)
        ZoMcMkdir(0, 0, dir);
    else
        ZoMcCloseDir(h);
}

void ptleditCardName(char *out, int size, const char *file) {
    std::snprintf(out, size_t(size), "%s/%s", PTLEDIT_CARD_DIR, file);
}

int ptleditRateLimit(int superScale) {
    const int top = 1200 * (superScale < 1 ? 1 : superScale);
    return top > 32767 ? 32767 : top;
}

void ptleditChangeGenSort(DebrisType *t, int sort) {
    if (!t || t->genSort == sort)
        return;
    const int from = t->genSort;
    float *vectors[3] = {t->randEmit, t->randStart, t->startVel};
    if ((from == 6 && sort == 11) || (from == 11 && sort == 6)) {
        for (float *v : vectors)
            v[2] = from == 6 ? v[2] * 0.5f : v[2] * 2.0f;
    } else if (!((from == 6 && sort == 12) || (from == 12 && sort == 6))) {
        for (float *v : vectors)
            v[0] = v[1] = v[2] = 0.0f;
        t->numGhosts = 0;
        t->rampTime = 0.0f;
    }
    t->genSort = uint8_t(sort);
}

void ptleditStoreRotation(DebrisType *t, EduiItem *gradient, float minDeg, float maxDeg) {
    if (!t)
        return;
    if (maxDeg == minDeg)
        maxDeg = minDeg + 0.1f;
    uint32_t keys[8][9];
    const int n = gradient ? eduiGradientGetKeys(gradient, keys, 8) : 0;
    if (n >= 2 && n <= 8)
        for (int k = 0; k < n; k++) {
            float pos, value;
            std::memcpy(&pos, &keys[k][0], sizeof pos);
            std::memcpy(&value, &keys[k][3], sizeof value);
            t->rotationEnvelope[k] = {pos,
                                      float(int((minDeg + value * (maxDeg - minDeg)) * kToAngle))};
        }
    t->minRotation = minDeg;
    t->maxRotation = maxDeg;
    DebrisTypeBakeEnvelopes(t);
}

void ptleditStoreSizes() {
    StoreSizes();
}
