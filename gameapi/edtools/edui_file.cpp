// The file item and its directory browser. Cross on the item lists root +
// path into a "Directory" menu rebuilt from the file system at every listing;
// choosing a folder changes the path and sets the item's reopen flag, so the
// item (still current in its menu) lists again on the next frame. The entry
// table is made once per run, by the toolkit's start-up, only when the
// capacity is above 0: the game sets 0, so there Cross does nothing.
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/edui_local.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zostring.h"

namespace {

EduiFileItem *F(EduiItem *item) {
    return static_cast<EduiFileItem *>(item);
}

// Bounded copy that always terminates.
void CopyTo(char *dst, int room, const char *src) {
    int i = 0;
    // Stopping at room - 1 leaves space for the terminator: with room 4, "abcdef" becomes "abc". A
    // null src gives an empty string.
    for (; src && src[i] && i < room - 1; i++)
        dst[i] = src[i];
    dst[i] = 0;
}

// qsort passes no context to its comparison, so the item's sort function travels through
// Edui.listingSort, which must be set before qsort runs.
int SortAdaptor(const void *a, const void *b) {
    return Edui.listingSort(static_cast<const EduiDirEntry *>(a),
                            static_cast<const EduiDirEntry *>(b));
}

void CloseBrowser(EduiMenu *browser) {
    if (browser->parent)
        eduiMenuClose(browser);
    eduiMenuDestroy(browser);
}

// The browser's entries free their own menu when chosen: their input then
// answers 1, so the menu's update touches nothing of it afterwards.
int EntryInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds) {
    if (!(pad->pressed & ZOPAD_CROSS))
        return 0;
    eduiCommandInput(menu, item, pad, seconds);
    return 1;
}

// id is an index into Edui.dirTable, or -1 for "<..>", carried in the item's pointer-sized id and
// turned back into a number by eduiDirEntrySelect. When no item can be made the row is simply left
// out.
EduiItem *Add(EduiMenu *browser, EduiFileItem *file, intptr_t id, EduiCallback callback,
              const char *label) {
    EduiItem *i = eduiItemCreateCommand(reinterpret_cast<void *>(id), &file->colours, 0,
                                        callback == eduiDirEntrySelect ? 1 : 0, callback, label);
    if (!i)
        return nullptr;
    i->input = EntryInput;
    // The whole alignment field is cleared, so the "No Files" row can later OR its own alignment
    // in.
    i->flags &= ~(0xffu << EDUI_ALIGN_SHIFT); // left aligned
    eduiMenuAddItem(browser, i);
    return i;
}

} // namespace

void EduiFileReset() {
    // The table belongs to the run's heap, which a reset takes back with it.
    Edui.dirCapacity = 8;
    Edui.dirTable = nullptr;
    Edui.dirCount = 0;
    Edui.dirMenu = nullptr;
    Edui.dirItem = nullptr;
}

void EduiFileInitTable() {
    if (Edui.dirTable || Edui.dirCapacity <= 0)
        return;
    Edui.dirTable =
        static_cast<EduiDirEntry *>(ZO_MALLOC(Edui.dirCapacity * int(sizeof(EduiDirEntry))));
    // The allocated size is kept apart from dirCapacity, which eduiSetDirCapacity may still
    // change. Listings are bounded by this one.
    if (Edui.dirTable)
        Edui.dirTableSize = Edui.dirCapacity;
}

// This counts only until EduiFileInitTable has made the table; a later call doesn't resize it.
void eduiSetDirCapacity(int capacity) {
    Edui.dirCapacity = capacity;
}

EduiItem *eduiItemCreateFile(void *id, const EduiColourSet *colours, EduiCallback callback,
                             const char *label) {
    auto *f = EduiNewQuotedItem<EduiFileItem>(id, colours, callback, label, eduiFileInput,
                                              eduiFileDraw, eduiFileDestroy);
    // A null f is returned as it is. An item whose format copy failed is destroyed below, so a
    // caller gets a complete item or null.
    if (!f || f->format)
        return f;
    eduiItemDestroy(nullptr, f);
    return nullptr;
}

// The format is applied to the chosen file name, so it should take one string, as the default
// "\"%s\"" does.
void eduiItemSetFileFormat(EduiItem *item, const char *format) {
    EduiReplaceText(&F(item)->format, format);
}

void eduiFileDestroy(EduiMenu *menu, EduiItem *item) {
    EduiDestroyWithText(menu, item, F(item)->format);
}

int eduiFileCompareName(const EduiDirEntry *a, const EduiDirEntry *b) {
    return std::strcmp(a->name, b->name);
}

// Swapping the operands gives descending order without negating strcmp's result.
int eduiFileCompareNameReverse(const EduiDirEntry *a, const EduiDirEntry *b) {
    return std::strcmp(b->name, a->name);
}

int eduiFileInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float) {
    EduiFileItem *f = F(item);
    if (!(pad->pressed & ZOPAD_CROSS) && !f->reopen)
        return 0;
    if (item->group)
        eduiMenuSelectInGroup(menu, item);
    eduiDirBrowserOpen(menu, item);
    return 0;
}

int eduiFileDraw(EduiMenu *, EduiItem *item, int x, int y, int w, int) {
    EduiFileItem *f = F(item);
    EduiPlace(item, x, y);
    return EduiDrawNamed(item, x, y, w, f->format, f->name, f->twoLines != 0, 2);
}

void eduiDirBrowserOpen(EduiMenu *menu, EduiItem *item) {
    if (!Edui.dirTable)
        return;
    EduiFileItem *f = F(item);
    Edui.dirMenu = menu;
    Edui.dirItem = item;
    // Cleared before the browser is made, so a failed creation is not tried again on each
    // following frame.
    f->reopen = 0;
    EduiMenu *browser = eduiMenuCreate(menu->x + 20, menu->y + 20, 250, 300, menu->font,
                                       eduiDirBrowserCancel, "Directory");
    if (!browser)
        return;
    char dir[512];
    // Nothing is put between the two parts, so root must end in its own separator: "data/" and
    // "a/b" give "data/a/b".
    std::snprintf(dir, sizeof dir, "%s%s", f->root, f->path);
    const int handle = ZoFileOpenDir(dir);
    if (handle) {
        Edui.dirCount = 0;
        EduiDirEntry entry;
        while (ZoFileReadDir(handle, &entry) > 0) {
            // The folder's own "." and ".." are not listed: "<..>" is the browser's.
            if (!std::strcmp(entry.name, ".") || !std::strcmp(entry.name, ".."))
                continue;
            // Tested before the store, so the table can't overrun. Whatever the file system
            // returns after that is dropped, and the sort below orders just the entries that were
            // kept.
            if (Edui.dirCount >= Edui.dirTableSize) {
                ZO_DEBUGMSG("Too many files in directory!!!");
                break;
            }
            Edui.dirTable[Edui.dirCount++] = entry;
        }
        if (f->sort && Edui.dirCount > 1) {
            Edui.listingSort = f->sort;
            std::qsort(Edui.dirTable, size_t(Edui.dirCount), sizeof(EduiDirEntry), SortAdaptor);
        }
        char label[400];
        // At the root the path is empty and no "<..>" is offered, which stops the user from
        // climbing above root.
        if (f->path[0])
            Add(browser, f, -1, eduiDirEntrySelect, "<..>");
        // Two passes over the same table put folders ahead of files, each group in table order.
        // The ids stay table indices, so skipped entries don't shift them.
        for (int i = 0; i < Edui.dirCount; i++) {
            const EduiDirEntry &e = Edui.dirTable[i];
            if (!(e.attributes & ZOFILE_ATTR_DIR))
                continue;
            std::snprintf(label, sizeof label, "<%s>", e.name);
            Add(browser, f, i, eduiDirEntrySelect, label);
        }
        for (int i = 0; i < Edui.dirCount; i++) {
            const EduiDirEntry &e = Edui.dirTable[i];
            if (e.attributes & ZOFILE_ATTR_DIR)
                continue;
            // The filter applies to files alone; folders were added above whatever their name. An
            // empty filter lets every file through.
            if (f->filter[0] && !ZoStrIStr(e.name, f->filter))
                continue;
            const ZoFileTime &t = e.modified;
            // Numbers are not padded: five past nine shows as "9:5".
            std::snprintf(label, sizeof label, "%s  ( size=%d  date=%d/%d/%d %d:%d )", e.name,
                          int(e.size), t.day, t.month, t.year, t.hour, t.min);
            Add(browser, f, i, eduiDirEntrySelect, label);
        }
        // Rows were added for "<..>", folders and matching files, so a missing first item means
        // none of these exists.
        if (!browser->first) {
            if (EduiItem *none = Add(browser, f, 0, eduiDirNoFiles, "No Files"))
                none->flags |= EDUI_ALIGN_CENTRE;
        }
        ZoFileCloseDir(handle);
    }
    eduiMenuFitWidth(browser, 8);
    eduiMenuOpen(menu, browser);
}

void eduiDirEntrySelect(EduiMenu *browser, EduiItem *entry, uint32_t held) {
    EduiFileItem *f = F(Edui.dirItem);
    const intptr_t id = reinterpret_cast<intptr_t>(entry->id);
    if (f && id == -1) {
        // Going up cuts the last component: "a/b" becomes "a", and "a", having no slash, becomes
        // the empty root path.
        char *slash = std::strrchr(f->path, '/');
        if (slash)
            *slash = 0;
        else
            f->path[0] = 0;
        f->reopen = 1;
    } else if (f && id >= 0 && id < Edui.dirCount) {
        const EduiDirEntry &e = Edui.dirTable[id];
        if (e.attributes & ZOFILE_ATTR_DIR) {
            // The slash goes in only between components: "b" added to an empty path gives "b",
            // added to "a" gives "a/b". The size passed is what is left after n characters.
            const int n = ZoStrLen(f->path);
            std::snprintf(f->path + n, sizeof f->path - size_t(n), "%s%s", n ? "/" : "", e.name);
            f->reopen = 1;
        } else {
            // Only the bare name is stored; the folder stays in f->path, so the callback needs
            // root, path and name together for the full location.
            CopyTo(f->name, int(sizeof f->name), e.name);
            // The callback receives the menu that holds the file item, not the browser, and runs
            // while the browser still exists.
            if (f->callback)
                f->callback(Edui.dirMenu, f, held);
        }
    }
    // Every choice ends here, and browser must not be used afterwards. After a folder choice, the
    // reopen flag brings up a new one.
    CloseBrowser(browser);
}

void eduiDirBrowserCancel(EduiMenu *browser, EduiMenu *) {
    CloseBrowser(browser);
}

// The placeholder row just closes the browser; path, name and reopen stay as they were.
void eduiDirNoFiles(EduiMenu *browser, EduiItem *, uint32_t) {
    CloseBrowser(browser);
}
