// The level editor. Reading takes the file whole into the reserve (at the
// top of level memory when editing, else at its end) and parses it there;
// objects read go to level memory below the reserve, so the image is never
// overwritten while it is parsed. Saving serialises into the reserve first:
// only a complete image is written, the old file is kept as ".bak" and put
// back when the written file does not read back the same.
#include "gameapi/edlevel/edlevel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "gameapi/edlevel/edclass.h"
#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomemfile.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zostring.h"

namespace {
// Each bit must have exactly one bit set: EdLevelReset uses its position as the index into
// buttonNames, the same index EdLevelAddHelp walks.
struct ButtonName {
    uint32_t bit;
    const char *name;
};
constexpr ButtonName kButtons[] = {
    {ZOPAD_UP, "D-Up"},
    {ZOPAD_DOWN, "D-Down"},
    {ZOPAD_LEFT, "D-Left"},
    {ZOPAD_RIGHT, "D-Right"},
    {ZOPAD_TRIANGLE, "Triangle"},
    {ZOPAD_CROSS, "Cross"},
    {ZOPAD_SQUARE, "Square"},
    {ZOPAD_CIRCLE, "Circle"},
    {ZOPAD_L1, "L1"},
    {ZOPAD_L2, "L2"},
    {ZOPAD_R1, "R1"},
    {ZOPAD_R2, "R2"},
    {ZOPAD_L3, "L3"},
    {ZOPAD_R3, "R3"},
    {ZOPAD_START, "START"},
    {ZOPAD_SELECT, "SELECT"},
};
constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr EduiColourSet kSaved = {0x80008000, 0x8000ff00, 0x80808080, 0x80404040};
constexpr EduiColourSet kFailed = {0x80000080, 0x800000ff, 0x80808080, 0x80404040};
constexpr uint32_t kMenuKeys = ZOPAD_CROSS | ZOPAD_TRIANGLE | ZOPAD_UP | ZOPAD_DOWN;
constexpr int kHeader = 16; // older-format block header {type, size, 0, 0}

// Laid straight over the loaded bytes, so its layout is the file's. The size counts the header
// too: a block of 48 holds 32 bytes of data.
struct OldHeader {
    int32_t type, size, pad[2];
};
static_assert(sizeof(OldHeader) == kHeader);

// Module state beside the object: the panels' materials and the request to
// close the root menu at the next update.
struct EdLevelLocal {
    ZoMtl *materials[3];
    // Set by EditorChosen, which runs as a callback of a menu that is still in use; EdLevelUpdate
    // does the closing later, outside any menu callback.
    int closeRoot;
};
EdLevelLocal Loc;

// Rounds up to a multiple of 16: 0x1001 becomes 0x1010, and 0x1010 stays.
uintptr_t Align16(uintptr_t a) {
    return (a + 15) & ~uintptr_t(15);
}

void DestroyRoot(EdLevel *l) {
    if (EduiMenu *root = l->rootMenu) {
        // Cleared before the menu is torn down, so rootMenu does not name a menu that is being
        // destroyed.
        l->rootMenu = nullptr;
        eduiMenuClose(root);
        eduiMenuDestroy(root);
    }
}

void *MenuFont() {
    EduiMenu *options = edmanGetOptionsMenu();
    return options ? options->font : nullptr;
}

void DoneCb(EduiMenu *menu, EduiItem *, uint32_t) {
    EdLevelMenuDone(menu);
}

void EditorChosen(EduiMenu *, EduiItem *item, uint32_t) {
    // The id was stored from a BaseEditor pointer by EdLevelNamedMenu, so the cast back from void
    // must name that same type.
    TheEdLevel.currentEditor = static_cast<BaseEditor *>(item->id);
    Loc.closeRoot = 1;
}

void EditorsCb(EduiMenu *menu, EduiItem *, uint32_t) {
    if (EduiMenu *m =
            EdLevelNamedMenu(menu, "Editor List", TheEdLevel.editors.head, &kColours, EditorChosen))
        eduiMenuFitWidth(m, 5);
}

void SaveCb(EduiMenu *menu, EduiItem *, uint32_t) {
    const int ok = EdLevelSave(&TheEdLevel);
    EduiMenu *m = EdLevelSubMenu(menu, ok ? "Save File" : "Editor List");
    if (!m)
        return;
    // The result is shown as a single command whose only action is DoneCb, which closes this
    // sub-menu and leaves the root menu open.
    eduiMenuAddItem(m,
                    eduiItemCreateCommand(nullptr, ok ? &kSaved : &kFailed, 0, 0, DoneCb,
                                          ok ? "Save Ok" : "Save Failed! Have you got the LOCK?"));
    eduiMenuFitWidth(m, 5);
}

void OptionsCb(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = EdLevelSubMenu(menu, "Options");
    if (!m)
        return;
    eduiMenuAddItem(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, SaveCb, "Save Data"));
    TheEdLevel.settings.AddMenuItems(m);
}

// The old file back from its copy, when the written one is not what was meant.
bool SameBytes(const char *name, const uint8_t *data, int size) {
    // The size is compared first, so a longer file cannot pass on a matching start. The bytes then
    // go by in chunks: 2500 bytes are read as 1024, 1024 and 452, and a short read counts as a
    // difference.
    if (ZoFileSize(name) != size)
        return false;
    ZoFileHandle h = ZoFileOpen(name, ZOFILE_MODE_READ);
    if (!h)
        return false;
    uint8_t chunk[1024];
    bool same = true;
    for (int at = 0; same && at < size;) {
        const int want = size - at < int(sizeof chunk) ? size - at : int(sizeof chunk);
        const int n = ZoFileRead(h, chunk, want);
        same = n == want && memcmp(chunk, data + at, size_t(n)) == 0;
        at += want;
    }
    ZoFileClose(h);
    return same;
}

int WriteWhole(const char *name, const uint8_t *data, int size) {
    // Room for the longest name, 127 characters, with ".bak" and the terminator: 132 of 136 bytes.
    char bak[EDLEVEL_NAME + 8];
    snprintf(bak, sizeof bak, "%s.bak", name);
    // The copy has to be made before the file is opened for saving, while the old contents are
    // still there.
    if (ZoFileExists(name))
        ZoFileCopyBuffered(bak, name);
    ZoFileHandle h = ZoFileSaveOpen(name);
    if (!h) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("Failed to open file %s for writing", name);
        return 0;
    }
    ZoFileWrite(h, data, size);
    // Success needs both a good close and the same bytes read back, so a short write is caught
    // here even though the result of ZoFileWrite is not looked at.
    if (ZoFileSaveClose(h) && SameBytes(name, data, size))
        return 1;
    ZoDebugMsgProlog(__FILE__, __LINE__)("Failed to write file %s", name);
    return 0;
}

void DrawPanel(const char *const *lines, const EdPanelLayout &p, bool bottom) {
    int n = 0, widest = 0;
    for (int i = 0; i < EDLEVEL_LINES; i++) {
        if (!lines[i])
            continue;
        // Only lines in use count towards the height, and the row counter below closes the gaps,
        // so help for buttons 3 and 9 appears on two adjoining rows.
        n++;
        const int w = int(ZoQFntStrWidth(nullptr, lines[i]));
        widest = w > widest ? w : widest;
    }
    if (!n)
        return;
    const float h = ZoQFntGetHeight(nullptr);
    // 0.15625 is 1.25 / 8: rows are 1.25 font heights apart, counted in units of 8 as the panel's
    // height is. A font height of 64 gives a step of 10.
    const int step = int(h * 0.15625f);
    const int base = int(h * 0.125f + ZoQFntGetBaseline(nullptr));
    // Sizes are in screen units, and positions are 16 times that across and 8 times down. With a
    // widest line of 1600 on a 640 wide screen, W is 100 and x is 16 * 535 = 8560, which keeps 5
    // units free at the right edge.
    const int W = widest / 16, H = step * n;
    const int x = 16 * (p.screenWidth - 5 - W);
    const int y = bottom ? 8 * (p.screenHeight - 5 - H) : 40;
    // The box goes first so that the text lies over it.
    ZoRndr2DRect(x, y, 16 * W, 8 * H, p.boxColour, Loc.materials[0]);
    ZoQFntPushCoordMode(1);
    ZoQFntSetColour(nullptr, p.textColour);
    int row = 0;
    // Text is passed through "%s" so that a percent sign in a line is printed and not taken as a
    // format.
    for (int i = 0; i < EDLEVEL_LINES; i++)
        if (lines[i])
            ZoQFntPrintf(nullptr, x, y + base + 8 * step * row++, 0, "%s", lines[i]);
    ZoQFntPopCoordMode();
}

void DescInit() {
    // A material that cannot be created leaves a null in its slot and the others are still tried,
    // so users of EdLevelMaterial must expect null.
    for (ZoMtl *&m : Loc.materials) {
        m = ZoMtlCreate(1);
        if (!m)
            continue;
        m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
        m->alpha = 1.0f;
        ZoMtlUpdate(m);
    }
}
void RefreshAll() {
    for (BaseEditor *e = TheEdLevel.editors.head; e; e = e->next)
        e->Refresh();
}
void DescEnter() {
    RefreshAll();
    TheEdLevel.rootMenu = nullptr;
}
int DescUpdate(ZoPad *pad, float seconds) {
    return EdLevelUpdate(&TheEdLevel, pad, seconds);
}
void DescDraw(int, int) {
    EdLevelDraw(&TheEdLevel);
}

// The level editor's row in the editor picker. Init makes its materials
// once; it has no exit of its own, and leaving refreshes every editor as
// entering does.
constexpr EdpickEntries kPickerEntries = {
    DescInit,   // the materials, once
    nullptr,    // exit
    DescEnter,  // enter
    RefreshAll, // leave
    DescUpdate, // update
    DescDraw,   // draw
};

} // namespace

void EdLevelMenuClose(EduiMenu *menu, EduiMenu *) {
    // This callback serves the root menu and its sub-menus alike. Only the root's closing clears
    // rootMenu; a pointer left behind would be updated and drawn after the menu was destroyed.
    if (TheEdLevel.rootMenu == menu)
        TheEdLevel.rootMenu = nullptr;
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}

EduiMenu *EdLevelSubMenu(EduiMenu *parent, const char *title) {
    // The font comes from the parent, so the one MenuFont gave the root menu reaches every level
    // below it. Null is returned when the menu cannot be made, and callers test for it before
    // adding items.
    EduiMenu *m = eduiMenuCreate(parent->x + 10, parent->y + 10, 180, 250, parent->font,
                                 EdLevelMenuClose, title);
    if (m)
        eduiMenuOpen(parent, m);
    return m;
}

// LevelEditorDescriptor is the module record's; EdLevelPickerRow, at the end, makes it.

void EdLevelReset() {
    // The object is rebuilt in place because TheEdLevel is a reference: its address must stay the
    // same. The braces zero what has no initialiser of its own, so only values other than zero are
    // set below.
    TheEdLevel.~EdLevel();
    new (&TheEdLevel) EdLevel{};
    EdLevel &l = TheEdLevel;
    l.cameraEnabled = 1;
    l.menuEnabled = 1;
    l.infoLayout = {640, 450, 0x80808080, 0x40000000};
    l.helpLayout = {640, 450, 0x80000000, 0x80808080};
    // The position of the set bit is the index: a bit value of 0x10 puts its name in slot 4. Slots
    // without a button stay null.
    for (const ButtonName &b : kButtons)
        l.buttonNames[__builtin_ctz(b.bit)] = b.name;
    Loc = EdLevelLocal{};
    edpickUnlink(&LevelEditorDescriptor);
}

void EdLevelAddEditor(EdLevel *l, BaseEditor *e) {
    // List order matters: it is the order in which editors are initialised, offered old-format
    // blocks and written to the job file. An editor is linked through its own next field, so it
    // must be added once only and outlive the list.
    l->editors.AddTail(e);
}

void EdLevelInit(EdLevel *l, uintptr_t *top, uintptr_t *end, int editMode) {
    l->editMode = editMode;
    // The reserve is cut from level memory before the editors' Init calls, which receive the same
    // top and so start above it. With *top at 0x1008 it runs from 0x1010 to 0x11010. Outside edit
    // mode nothing is set aside here; EdLevelReadData places the reserve at each load.
    if (editMode) {
        l->reserveStart = Align16(*top);
        l->reserveEnd = l->reserveStart + EDLEVEL_RESERVE;
        l->reserveTop = l->reserveStart;
        *top = l->reserveEnd;
    }
    EdLevelAddEditor(l, &TheClassEditor);
    EdLevelAddEditor(l, &TheSplineEditor);
    for (BaseEditor *e = l->editors.head; e; e = e->next)
        e->Init(top, end, editMode);
    l->currentEditor = &TheClassEditor;
    EdSubSystemInitAll(&TheEdSubSystems, top, end, editMode);
}

void EdLevelJobName(char *out, int size, const char *led) {
    char name[EDLEVEL_NAME];
    ZoStrNCpy(name, led ? led : "", int(sizeof name));
    // Only the last dot counts: "a.b.led" becomes "a.b.job", and a name without a dot just gains
    // the ending.
    if (char *dot = strrchr(name, '.'))
        *dot = 0;
    // A name cut short would name another file: none then.
    const size_t n = strlen(name);
    if (size <= 0)
        return;
    // The 5 is ".job" with its terminator. With a size of 128 a stem of 123 characters fits; one
    // of 124 leaves out empty, which callers take as no name.
    out[0] = 0;
    if (n + 5 > size_t(size))
        return;
    memcpy(out, name, n);
    memcpy(out + n, ".job", 5);
}

int EdLevelReadData(EdLevel *l, const char *name, uintptr_t *top, uintptr_t *end) {
    EdSubSystemLevelLoadAll(&TheEdSubSystems, top, end);
    // The last level's splines are not this one's, whether or not a file is found.
    TheSplineEditor.Clear();
    // In play the reserve is only borrowed: *end is not lowered, so the last 64 KB are free for
    // other use after the read.
    if (!l->editMode) {
        l->reserveEnd = *end;
        l->reserveStart = *end - EDLEVEL_RESERVE;
        // The first test catches a subtraction that wrapped below zero, the second a reserve that
        // would leave no room for objects.
        if (*end < EDLEVEL_RESERVE || *top >= l->reserveStart) {
            ZO_ERROR("Unsifficient buffer space to load editor file");
            return 0;
        }
    } else if (!l->reserveStart) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("EdLevelReadData : level editor not set up");
        return 0;
    }
    l->reserveTop = l->reserveStart;
    if (name && int(strlen(name)) >= EDLEVEL_NAME) {
        // Cut short it would name another file, to read and to save.
        ZoDebugMsgProlog(__FILE__, __LINE__)("EdLevelReadData : name %s longer than %d characters",
                                             name, EDLEVEL_NAME - 1);
        // With both names empty EdLevelSave refuses too, so a later save cannot go to the previous
        // level's file.
        l->levelFileName[0] = l->jobFileName[0] = 0;
        return 0;
    }
    if (name)
        ZoStrNCpy(l->levelFileName, name, EDLEVEL_NAME);
    EdLevelJobName(l->jobFileName, EDLEVEL_NAME, l->levelFileName);
    if (!l->jobFileName[0])
        ZoDebugMsgProlog(__FILE__, __LINE__)("EdLevelReadData : no .job name for %s",
                                             l->levelFileName);
    // Objects stay below the reserve: the file's image lies in it while it is read.
    const uintptr_t objectEnd = l->editMode ? *end : l->reserveStart;
    // The pool holds the caller's own top pointer, so memory taken for objects stays taken after
    // the return. The file pool moves reserveTop instead, which is set back for every read and
    // save.
    EdMemPool objects = {top, objectEnd, 0, int32_t(objectEnd > *top ? objectEnd - *top : 0)};
    EdMemPool file = {&l->reserveTop, l->reserveEnd, 0, int32_t(l->reserveEnd - l->reserveTop)};
    // A job file that was read ends the work here; the older file is tried only when there is no
    // job name or EdLevelReadJob returned 0.
    if (int r = l->jobFileName[0] ? EdLevelReadJob(l, l->jobFileName, &objects, &file) : 0)
        return r;
    // The job attempt may have moved the top, so the older file starts again at the bottom of the
    // reserve.
    l->reserveTop = l->reserveStart;
    const int n = ZoFileLoadBuffer(l->levelFileName, reinterpret_cast<void *>(l->reserveTop),
                                   int(l->reserveEnd - l->reserveTop));
    if (n <= 0)
        return 0;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(l->reserveTop);
    l->reserveTop += uintptr_t(n);
    // A file that fills the reserve to its last byte is refused as well: with 65536 bytes of
    // reserve, 65535 is the most that passes.
    if (l->reserveTop >= l->reserveEnd) {
        ZO_ERROR("Insufficent buffer space");
        return 0;
    }
    // The length is tested first, so the type is read only when a whole header was loaded.
    if (n < kHeader || reinterpret_cast<const OldHeader *>(cursor)->type != FB_FILE) {
        ZO_ERROR("EdLevelReadData : First block not FB_FILE");
        return 0;
    }
    EdLevelReadOldFile(l, &cursor);
    return 1;
}

void EdLevelReadOldFile(EdLevel *l, uint8_t **cursor) {
    const auto *file = reinterpret_cast<const OldHeader *>(*cursor);
    // The caller must have set reserveTop to the end of the loaded bytes, since that is the limit
    // the file block's own size is checked against.
    uint8_t *loaded = reinterpret_cast<uint8_t *>(l->reserveTop);
    uint8_t *end = *cursor + (file->size > kHeader ? file->size : kHeader);
    if (loaded > *cursor && end > loaded) // the block claims more than was loaded
        end = loaded;
    uint8_t *at = *cursor + kHeader;
    while (at < end) {
        const auto *b = reinterpret_cast<const OldHeader *>(at);
        // The space left is tested before the size is read, as fewer than 16 bytes may remain. A
        // size of 0 would otherwise keep the loop on the same block for good.
        if (end - at < kHeader || b->size < kHeader) {
            // A size below its own header cannot be passed over.
            ZoDebugMsgProlog(__FILE__, __LINE__)("EdLevelReadData : block size %d too small",
                                                 end - at < kHeader ? int(end - at) : b->size);
            break;
        }
        if (b->size % kHeader) { // blocks are padded to 16 bytes: the next would be misplaced
            ZoDebugMsgProlog(__FILE__, __LINE__)("EdLevelReadData : block size %d not padded",
                                                 b->size);
            break;
        }
        if (b->size > end - at) {
            ZoDebugMsgProlog(__FILE__, __LINE__)("EdLevelReadData : block of %d bytes past the end",
                                                 b->size);
            break;
        }
        uint8_t *next = at;
        bool taken = false;
        // Editors are asked in list order and the first that returns nonzero ends the search. Each
        // gets the address of next, so it can move it past what it has read.
        for (BaseEditor *e = l->editors.head; e && !taken; e = e->next)
            taken = e->ReadBlock(&next) != 0;
        if (!taken) {
            ZoDebugMsgProlog(__FILE__, __LINE__)("EdLevelReadData : Unknown block type %d",
                                                 b->type);
            next = at + b->size;
        }
        // The step must go forward: if the editor took the block but left next where it was, the
        // block's own size is used.
        at = next > at ? next : at + b->size;
    }
    *cursor = end;
}

int EdLevelReadJob(EdLevel *l, const char *name, EdMemPool *objects, EdMemPool *file) {
    // The image is aligned, and the pool's top then moved past it, so that whatever else is taken
    // from the file pool while parsing lies above the bytes still being read.
    uint8_t *base = reinterpret_cast<uint8_t *>(Align16(*file->top));
    const int room = file->end > uintptr_t(base) ? int(file->end - uintptr_t(base)) : 0;
    const int n = room > 0 ? ZoFileLoadBuffer(name, base, room) : 0;
    if (n <= 0) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("Failed to open file %s for reading", name);
        return 0;
    }
    *file->top = Align16(uintptr_t(base) + uintptr_t(n));
    file->used += n;
    file->free = int32_t(file->end > *file->top ? file->end - *file->top : 0);
    ZoFileHandle h = ZoMemFileOpen(base, n, 0);
    if (!h) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("Failed to open mem file %s for reading", name);
        return 0;
    }
    EdFileInputStream in(objects, file);
    in.Open(h, EDLEVEL_JOB_VERSION);
    // Each block is optional: when one is missing its values stay as they were before the load.
    if (in.BeginBlock("FileInfo")) {
        in.SerialiseInt(&l->saveCount);
        in.EndBlock();
    }
    if (in.BeginBlock("Settings")) {
        l->settings.Serialise(&in);
        in.EndBlock();
    }
    if (in.BeginBlock("Editors")) {
        int32_t count = 0;
        in.SerialiseInt(&count);
        for (int i = 0; i < count; i++) {
            // A null name opens whichever block comes next and returns its name. The count comes
            // from the file, so the loop also ends when the blocks run out before it does.
            const char *block = in.BeginBlock(nullptr);
            if (!block)
                break;
            // Blocks are matched by name, ignoring case, and not by position, so the order of
            // editors may change between save and load. A block no editor answers to is closed
            // without being read.
            for (BaseEditor *e = l->editors.head; e; e = e->next)
                if (ZoStrICmp(e->GetName(), block) == 0) {
                    e->Serialise(&in);
                    break;
                }
            in.EndBlock();
        }
        in.EndBlock();
    }
    ZoMemFileClose(h);
    // The result tells that the file was opened, not that each block was found; a job file without
    // editors still keeps the older file from being read.
    return 1;
}

int EdLevelWriteJob(EdLevel *l, const char *name, EdMemPool *file) {
    // The image is built at the aligned bottom of the pool and the pool's top is left alone, as
    // the bytes are not needed after the write.
    uint8_t *base = reinterpret_cast<uint8_t *>(Align16(*file->top));
    const int room = file->end > uintptr_t(base) ? int(file->end - uintptr_t(base)) : 0;
    ZoFileHandle h = room > 0 ? ZoMemFileOpen(base, room, 1) : 0;
    if (!h) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("Failed to open mem file %s for writing", name);
        return 0;
    }
    EdFileOutputStream out;
    out.Open(h, EDLEVEL_JOB_VERSION);
    // Raised before it is serialised so that the file holds its own number: after 4 saves the next
    // file says 5, and the count returns to 4 if writing fails. The early return above comes
    // before this and needs no undoing.
    l->saveCount++;
    // The blocks go out in the order EdLevelReadJob asks for them: FileInfo, Settings, Editors. A
    // change to one side needs the same change to the other.
    out.BeginBlock("FileInfo");
    out.SerialiseInt(&l->saveCount);
    out.EndBlock();
    out.BeginBlock("Settings");
    l->settings.Serialise(&out);
    out.EndBlock();
    out.BeginBlock("Editors");
    int32_t count = l->editors.count;
    out.SerialiseInt(&count);
    for (BaseEditor *e = l->editors.head; e; e = e->next) {
        out.BeginBlock(e->GetName());
        e->Serialise(&out);
        out.EndBlock();
    }
    out.EndBlock();
    // The position is the image's length and has to be taken while the memory file is still open.
    const int size = ZoFilePos(h);
    ZoMemFileClose(h);
    // A full reserve may have cut the image short: nothing is written then.
    const int ok = size < room && WriteWhole(name, base, size);
    if (size >= room)
        ZoDebugMsgProlog(__FILE__, __LINE__)("%s does not fit in %d bytes", name, room - 1);
    if (!ok)
        l->saveCount--; // the count names the saves that were made
    return ok;
}

int EdLevelSave(EdLevel *l) {
    if (!l->levelFileName[0] || !l->jobFileName[0]) {
        ZO_ERROR("No Filename");
        return 0;
    }
    // Outside edit mode the reserve was borrowed from the end of level memory for the load alone;
    // serialising into it now could overwrite what has been placed there since.
    if (!l->editMode) {
        ZO_ERROR("Can not save if not in editmode");
        return 0;
    }
    l->reserveTop = l->reserveStart;
    EdMemPool pool = {&l->reserveTop, l->reserveEnd, 0, int32_t(l->reserveEnd - l->reserveStart)};
    return EdLevelWriteJob(l, l->jobFileName, &pool);
}

void EdLevelBeginFrame(EdLevel *l) {
    // Resetting this lets the buffer be overwritten, so the panel lines that point into it have to
    // be cleared in the same step.
    l->textUsed = 0;
    for (int i = 0; i < EDLEVEL_LINES; i++) {
        l->infoLines[i] = nullptr;
        l->helpLines[i] = nullptr;
        l->helpPriority[i] = 0;
    }
}

const char *EdLevelAddText(EdLevel *l, const char *s) {
    const int n = int(strlen(s)) + 1;
    // The count includes the terminator and must stay below the space left, so an empty buffer of
    // 1024 takes at most 1022 characters. The returned pointer holds until the next
    // EdLevelBeginFrame.
    if (n >= EDLEVEL_TEXT - l->textUsed) {
        ZO_ERROR("Level Editor text buffer full!!");
        return nullptr;
    }
    char *copy = l->text + l->textUsed;
    memcpy(copy, s, size_t(n));
    l->textUsed += n;
    return copy;
}

void EdLevelAddHelp(EdLevel *l, int priority, uint32_t mask, const char *text) {
    for (int bit = 0; bit < EDLEVEL_LINES; bit++) {
        // A button shows one line, from the highest priority given this frame; on a tie the first
        // caller keeps it. Priorities start at 0, so a call must pass at least 1 to appear.
        if (!(mask & (1u << bit)) || l->helpPriority[bit] >= priority)
            continue;
        char line[128];
        snprintf(line, sizeof line, "%s %s", l->buttonNames[bit] ? l->buttonNames[bit] : "", text);
        // Line and priority change together and only if the text fitted, so a full buffer leaves
        // the earlier help in place. Text that is replaced still takes up its space until the next
        // frame.
        if (const char *copy = EdLevelAddText(l, line)) {
            l->helpLines[bit] = copy;
            l->helpPriority[bit] = priority;
        }
    }
}

void EdLevelAddInfo(EdLevel *l, const char *s) {
    // Takes the first empty line; after 32 lines further text is dropped without a message. If the
    // text buffer is full the line stays null and remains free.
    for (const char *&line : l->infoLines) {
        if (!line) {
            line = EdLevelAddText(l, s);
            return;
        }
    }
}

void EdLevelMenuDone(EduiMenu *menu) {
    // Unlike EdLevelMenuClose this leaves rootMenu untouched, so it suits sub-menus only.
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}

void EdLevelOpenRootMenu(EdLevel *l) {
    if (l->rootMenu)
        return;
    EduiMenu *m = eduiMenuCreate(160, 50, 300, 250, MenuFont(), EdLevelMenuClose, "Level Editor");
    if (!m)
        return;
    eduiMenuAddItem(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, EditorsCb, "Editors..."));
    eduiMenuAddItem(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OptionsCb, "Options..."));
    // The current editor's own items follow the two fixed ones. They are added at opening, so
    // choosing another editor closes the root menu and the next opening shows the new items.
    if (l->currentEditor)
        l->currentEditor->AddMenuItems(m);
    l->rootMenu = m;
}

int EdLevelUpdate(EdLevel *l, ZoPad *pad, float frameTime) {
    // Must come first: the editor's update below fills the panels that EdLevelDraw shows later in
    // the frame.
    EdLevelBeginFrame(l);
    const uint32_t pressed = pad ? pad->pressed : 0;
    if (!l->rootMenu && l->menuEnabled && (pressed & ZOPAD_SQUARE))
        EdLevelOpenRootMenu(l);
    // Done before eduiMenuUpdate, so the menu whose callback asked for this is no longer running
    // when it is destroyed.
    if (Loc.closeRoot) {
        DestroyRoot(l);
        Loc.closeRoot = 0;
    }
    if (pressed & ZOPAD_START)
        return 1;
    l->input.Build(l->cursor, pad, frameTime);
    // An open menu holds both the camera and the editor still. Its keys are then consumed, so they
    // do not remain in the input for others to act on.
    if (l->rootMenu) {
        eduiMenuUpdate(l->rootMenu, pad, frameTime);
        l->input.Consume(kMenuKeys);
    } else {
        if (l->cameraEnabled) {
            // Kept before the camera moves, so that cameraAngleY less this value is the turn made
            // in this update.
            l->previousAngleY = l->cameraAngleY;
            edcamUpdate(pad);
            int ax = 0, ay = 0;
            edcamGet(&l->cursor.x, &ax, &ay);
            // The cursor is a point, so w is 1 and a matrix applied to it includes the
            // translation.
            l->cursor.w = 1.0f;
            l->cameraAngleX = ax;
            l->cameraAngleY = ay;
        }
        if (l->currentEditor)
            l->currentEditor->Update(&l->input);
    }
    return 0;
}

ZoMtl *EdLevelMaterial(int i) {
    return i >= 0 && i < 3 ? Loc.materials[i] : nullptr;
}

void EdLevelDraw(EdLevel *l) {
    // The far plane must lie beyond what the camera looks at. At a distance of 3000 a far clip of
    // 5000 is raised to 6000, while one of 8000 is kept. The fabs allows for a distance of either
    // sign.
    const float twice = 2.0f * std::fabs(edcamGetDistance());
    const ZoCamera *current = ZoCameraGetCurrent();
    if (current && current->farclip < twice)
        if (ZoCamera *target = edmanGetViewMatrixPtr())
            target->farclip = twice;
    edcamApply();
    EdDrawAxisCross(ZoVec{l->cursor.x, l->cursor.y, l->cursor.z}, 0xffffff, 1.0f);
    if (l->currentEditor)
        l->currentEditor->Draw();
    // The cross and the editor's lines are only queued until this call. Flushing here draws them
    // before the panels, and the menu comes last so that it covers both.
    ZoRndrDebugLinesFlush();
    DrawPanel(l->infoLines, l->infoLayout, false);
    DrawPanel(l->helpLines, l->helpLayout, true);
    if (l->rootMenu)
        eduiMenuDraw(l->rootMenu);
}

void EdLevelItemSetFloat(EduiMenu *, EduiItem *item, uint32_t) {
    // The casts are unchecked: the item must be a number item and its id must point at a float. A
    // null id means there is nothing to store.
    if (item && item->id)
        *static_cast<float *>(item->id) = static_cast<EduiNumberItem *>(item)->value;
}

void EdLevelItemSetInt(EduiMenu *, EduiItem *item, uint32_t) {
    // The conversion drops the fraction towards zero: 2.9 stores 2 and -2.9 stores -2.
    if (item && item->id)
        *static_cast<int32_t *>(item->id) = int32_t(static_cast<EduiNumberItem *>(item)->value);
}

void EdLevelItemSetText(EduiMenu *, EduiItem *item, uint32_t) {
    if (!item || !item->id)
        return;
    const auto *t = static_cast<EduiTextItem *>(item);
    // The item stops typing at its maximum: no more than that is copied.
    const int max = t->maxLength > 0 && t->maxLength < int(sizeof t->text)
                        ? t->maxLength
                        : int(sizeof t->text) - 1;
    // The target must hold max + 1 bytes: with a maxLength of 15 up to 15 characters are copied
    // and the terminator may land in the 16th. A maxLength out of range falls back to the item's
    // own buffer size less one.
    const size_t n = strnlen(t->text, size_t(max));
    char *dst = static_cast<char *>(item->id);
    memcpy(dst, t->text, n);
    dst[n] = 0;
}

void EdLevelItemToggle(EduiMenu *, EduiItem *item, uint32_t) {
    if (!item || !item->id)
        return;
    int32_t *v = static_cast<int32_t *>(item->id);
    *v ^= 1;
    // Only the lowest bit is flipped, so a value of 5 becomes 4 and other flags in the same
    // integer survive. The mark is set from the new value to keep the menu in step.
    edpickMark(item, *v & 1);
}

EditorDescriptor EdLevelPickerRow() {
    return edpickRow("Level Editor", "LEV1", kPickerEntries);
}
