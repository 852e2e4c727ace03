// The display-list dump: one frame's chains, item by item, into "dlist.htm"
// (through the HTML log) or as debug messages.
#include <cstdio>
#include <cstring>

#include "ps2packet.h"
#include "zodlist.h"
#include "zodlist_local.h"
#include "zoerror.h"
#include "zofile.h"
#include "zohtml.h"

// Prints the chains of a frame's display slots as HTML or debug messages. ZoDisplayListsDumpFrame
// picks up a pending request, takes a snapshot of the slots when no list has been recorded yet,
// prints the recorded lists slot by slot under the display-list lock, and closes the output.
// Request, level, active flag, file handle and recorded lists all live in ZoDlistData, so the
// order open, print, close matters. The same frame call also closes the manager's dynamic block,
// so it has work to do even when no dump was requested.
int32_t &ZoDlistDumpRequest = ZoDlistData.manager.dumpRequest;
int32_t &ZoDlistDumpLevel = ZoDlistData.manager.dumpLevel;
int32_t &ZoDlistDumpActive = ZoDlistData.manager.dumpActive;

namespace {
constexpr int kLists = ZODLIST_FRAME_LISTS, kListSlots = ZODLIST_DUMP_LIST_SLOTS;
// Chains longer than this are broken (a jump onto itself, a loop): the dump stops.
constexpr int kMaxItems = 1 << 16;
ZoDisplayListManager &manager = ZoDlistData.manager;

// Indexed by mark - 128, so the order is fixed: "MTL" answers to mark 128 and "NEXT" to mark 141.
// A null entry sends ItemName on to ZoDListPS2ItemName.
const char *const kNames[] = {
    "MTL",
    "TXTRLOAD",
    "GEOMCALL",
    "MTXLOAD",
    "TERMINATE",
    "MTL_CLIP",
    "CLUT",
    "DUMMY",
    "DLIST",
    nullptr,
    nullptr,
    "DYNAMIC GEOMETRY",
    "TRANSFORM_REF",
    "NEXT",
    "END ITEM",
    "FACEON",
    "FACEON_TRANSFORM",
    nullptr,
    nullptr,
    "GEOMCALL2D",
    "LIGHTS",
    "DEBUG GEOMCALL",
    nullptr,
    "LINECALL2D",
    nullptr,
    nullptr,
    "CAMERA",
    "FX SCREEN COPY",
    "FX SUN FLARE",
    "FX SCREEN FILTER",
    "FX SPEED BLUR",
    "LINEBUFFER",
    "GEOM CLIPPED",
};

// out must hold at least 40 characters, the limit given to snprintf below.
void ItemName(const ZoDmaTag *item, char *out) {
    const int i = item->mark - 128;
    if (i >= 0 && i < int(sizeof kNames / sizeof *kNames) && kNames[i]) {
        std::snprintf(out, 40, "%-17s", kNames[i]);
        return;
    }
    if (ZoDListPS2ItemName(item, out) == 0)
        return;
    std::strcpy(out, "ERROR: Unknown item.");
}

// Walks a chain up to and including the first item with the end code.
void DumpFrom(const ZoDmaTag *t, uint8_t endCode, bool follow, int filterCount, const int *filter,
              int file) {
    for (int i = 0; t && i < kMaxItems; i++) {
        ZoDlistDumpItem(t, i, filterCount, filter, file);
        if (t->mark == endCode)
            return;
        // Without follow the walk goes on to the neighbouring tag in memory even at a NEXT tag,
        // which suits an item array rather than a linked chain.
        t = (follow && t->id == ZODL_TAG_NEXT) ? ZoPtr<const ZoDmaTag>(t->addr) : t + 1;
    }
}
} // namespace

void ZoDlistDumpItem(const ZoDmaTag *item, int index, int filterCount, const int *filter,
                     int file) {
    char name[40], line[128];
    ItemName(item, name);
    const bool enabled = item->id == ZODL_TAG_CNT;
    std::snprintf(line, sizeof line, "%s%d: %s(%x)",
                  file ? (enabled ? "<font color = \"#00a000\">" : "<font color = \"#0000a0\">")
                       : "",
                  index, name, item->addr);
    // An empty filter passes each item; otherwise the mark must equal one of the filter's entries.
    bool pass = filterCount == 0;
    for (int k = 0; k < filterCount && !pass; k++)
        pass = filter[k] == item->mark;
    // The level is the request minus one, so a request of 1 gives level 0 and prints the slot
    // headings without items, while 2 or more prints the items too.
    if (ZoDlistDumpLevel <= 0 || !pass)
        return;
    if (file) {
        ZoHtmlLogPrintf("%s", line);
        ZoHtmlLogPrintf("</br>\n");
        if (enabled)
            ZoHtmlLogPrintf("<font color = \"#000000\">");
    } else {
        ZO_DEBUGMSG("%s", line);
    }
}

void ZoDlistDumpChain(const ZoDmaTag *first, int file) {
    ZoHtmlLogPrintf("<font face=courier new>\n");
    DumpFrom(first, ZODL_TERMINATE, true, 0, nullptr, file);
}

void ZoDisplaySlotDump(const ZoDisplaySlot *slot) {
    if (!ZoDlistDumpActive)
        return;
    if (slot->scene && slot->scene->name)
        ZoHtmlLogHeading1("Display Scene : %s (sort: %d)", slot->scene->name, slot->key);
    else
        ZoHtmlLogHeading1("Display Scene : UNKNOWN (sort: %d)", slot->key);
    ZoHtmlLogPrintf("<font face=courier new>\n");
    DumpFrom(slot->first, ZODL_TERMINATE, true, 0, nullptr, 1);
}

// With the low two mode bits clear the scene's item array is printed up to its END ITEM. Otherwise
// the chain of each filled slot is printed up to its terminator, and bit 0 decides whether NEXT
// tags are followed: mode 1 follows them, mode 2 reads straight through memory.
void ZoDisplaySceneDumpItems(const ZoDisplayScene *scene, int mode, int filterCount,
                             const int *filter) {
    if (!(mode & 3)) {
        DumpFrom(scene->items, ZODL_END_ITEM, false, filterCount, filter, 0);
        return;
    }
    for (int i = 0; i < scene->slotCount; i++)
        if (scene->slots[i].first)
            DumpFrom(scene->slots[i].first, ZODL_TERMINATE, mode & 1, filterCount, filter, 0);
}

// Resetting the count is enough, since readers stay below it and the next snapshot overwrites
// entry 0.
void ZoDlistFrameListsReset() {
    manager.frameListCount = 0;
}

// Records pointers to the current slots, not copies, so a later dump shows the slots as they are
// by then. Returns the list's index, or -1 when the table is full, a scene is both instanced and
// clipped, or no slot qualifies.
int ZoDisplayListsSnapshot() {
    int &listCount = manager.frameListCount;
    if (listCount >= kLists)
        return -1;
    ZoDisplaySlot **list = ZoDlistData.listStore[listCount];
    int n = 0;
    for (ZoDisplaySlot *s = ZoDisplayListsFirstSlot(); s && n < kListSlots; s = s->next) {
        const ZoDisplayScene *scene = s->scene;
        if (scene && (scene->flags & ZODS_INSTANCED) && (scene->flags & ZODS_CLIPPED)) {
            ZO_ERROR("Display scene %s is instanced and can only be drawn as specials\n",
                     scene->name ? scene->name : "");
            return -1;
        }
        // Flag bit 2 marks a slot that a snapshot has already taken, so a second snapshot gathers
        // just the slots still unmarked. Slots without a scene pass this test.
        if ((s->flags & 2) || (scene && !(scene->flags & (ZODS_DRAWN | ZODS_CLIPPED))))
            continue;
        if (scene && (scene->flags & ZODS_INSTANCED))
            continue; // drawn only as specials: its regions are in its blocks
        s->flags |= 2;
        list[n++] = s;
    }
    if (!n)
        return -1;
    manager.frameLists[listCount] = list;
    manager.frameListSizes[listCount] = n;
    return listCount++;
}

void ZoDlistDumpFrameList(int list) {
    if (list < 0 || list >= manager.frameListCount)
        return;
    ZoDisplayListsLock();
    for (int i = 0; i < manager.frameListSizes[list]; i++)
        ZoDisplaySlotDump(manager.frameLists[list][i]);
    ZoDisplayListsUnlock();
}

// A request is good for one dump: it is cleared before the file is opened, so a failed open is not
// retried in the next frame.
void ZoDlistDumpOpen() {
    if (!ZoDlistDumpRequest)
        return;
    ZoDlistDumpLevel = ZoDlistDumpRequest - 1;
    ZoDlistDumpRequest = 0;
    ZoDlistData.dumpFile = ZoFileOpen("dlist.htm", ZOFILE_MODE_WRITE);
    if (!ZoDlistData.dumpFile)
        return;
    ZoDlistDumpActive = 1;
    ZoHtmlLogSetFile(ZoDlistData.dumpFile);
    ZoHtmlLogPrintf("<body bgcolor=#C0C0C0>");
}

void ZoDlistDumpClose() {
    if (!ZoDlistDumpActive)
        return;
    ZoHtmlLogRedBar();
    ZoHtmlLogClose();
    ZoFileClose(ZoDlistData.dumpFile);
    // Clearing the handle and the active flag makes later ZoDisplaySlotDump calls return at once
    // until another request opens a file.
    ZoDlistData.dumpFile = 0;
    ZoDlistDumpActive = 0;
}

void ZoDisplayListsDumpFrame() {
    ZoDlistDumpOpen();
    if (manager.frameListCount == 0)
        ZoDisplayListsSnapshot();
    for (int i = 0; i < manager.frameListCount; i++)
        ZoDlistDumpFrameList(i);
    // ZoDisplayListsCloseDynamic takes no lock itself, so its caller holds it. It comes after the
    // printing because it resets the block.
    ZoDisplayListsLock();
    ZoDisplayListsCloseDynamic();
    ZoDisplayListsUnlock();
    ZoDlistDumpClose();
}

void ZoDisplayListsCloseDynamic() {
    ZoDisplayBlock &f = manager.frameBlock;
    if (!f.start)
        return;
    // A block whose current tag is still its start tag has gathered nothing, and frameHead then
    // keeps its earlier value.
    if (f.current != f.start) {
        ZoDlistItem(f.current, ZODL_TERMINATE, ZODL_TAG_RET, 0);
        // The start tag is copied by value before the reset below, so the head of the finished
        // chain outlives the block's reuse.
        manager.frameHead = *f.start;
    }
    ZoDisplayBlockReset(&f);
}
