// The card machine: every poll collects at most one finished card call and
// issues the next, so frames keep running while the card works.
#include "zosave.h"
#include "zosave_local.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "zofile.h"

// Runs the card as a state machine whose memory is ZoSaveS; ZoSaveStatus, ZoSaveSlots and
// ZoSaveIcon are references into it. A start function records the request and issues the first
// call; ZoSaveUpdate then polls McSync, and Row hands each result to the current state's handler,
// which issues the next call or goes idle. A save writes a new file beside the slot's old one,
// reads it back, and deletes the old one once the sums agree, so a load can fall back. ZoSaveReset
// comes first, and the machine stays off until ZoSaveLoadIcon has run.
ZoSaveState ZoSaveS;
ZoSaveStatusRec &ZoSaveStatus = ZoSaveS.status;
ZoSaveSlotInfo (&ZoSaveSlots)[ZOSAVE_SLOTS] = ZoSaveS.slots;
ZoSaveIconSys &ZoSaveIcon = ZoSaveS.icon;

namespace {

constexpr int kPort = 0, kSlot = 0;
// Idle polls per look at the card: the fifth one issues McGetInfo and the count starts over.
constexpr int kIdleChecks = 5;
constexpr int kNoCard = -9; // results below: no card

// Card states.
enum {
    // The numbers carry no order, since Row finds a state by its value. A new state that waits for
    // a call needs a row in kRows, and one that waits for a close also a case in IsClose.
    S_OFF = 0,
    S_IDLE = 1,
    S_CHANGE = 2,
    S_INFO = 3,
    S_DIR_LOOKUP = 4,
    S_DIR_LIST = 5,
    S_FORMAT = 6,
    S_LOAD_CHDIR = 7,
    S_LOAD_ICONSYS = 8,
    S_LOAD_OPEN = 9,
    S_LOAD_READ = 10,
    S_LOAD_CLOSE = 11,
    S_SAVE_CHDIR = 12,
    S_SAVE_MKDIR = 13,
    S_SAVE_CHDIR2 = 14,
    S_SAVE_ICON_LOOKUP = 15,
    S_SAVE_ICON_OPEN = 16,
    S_SAVE_ICON_WRITE = 17,
    S_SAVE_ICON_CLOSE = 18,
    S_SAVE_MARKER_LOOKUP = 19,
    S_SAVE_MARKER_OPEN = 20,
    S_SAVE_MARKER_WRITE = 21,
    S_SAVE_MARKER_CLOSE = 22,
    S_SAVE_UNCHECKED_DELETED = 23,
    S_SAVE_OPEN = 24,
    S_SAVE_WRITE = 25,
    S_SAVE_CLOSE = 26,
    S_SAVE_ICONSYS_LOOKUP = 27,
    S_SAVE_ICONSYS_OPEN = 28,
    S_SAVE_ICONSYS_WRITE = 29,
    S_SAVE_ICONSYS_CLOSE = 30,
    S_DEL_CHDIR = 31,
    S_DEL_FILE = 32,
    S_DEL_REMAINING = 33,
    S_DEL_MARKER = 34,
    S_DEL_ICONSYS = 35,
    S_DEL_ICON = 36,
    S_DEL_ROOT = 37,
    S_DEL_DIR = 38,
    S_SAVE_SLOT_LIST = 39,
    S_SAVE_TRAILER = 40,
    S_SAVE_CHECK_OPEN = 41,
    S_SAVE_CHECK_READ = 42,
    S_SAVE_CHECK_CLOSE = 43,
    S_SAVE_OLD_DELETED = 44,
    S_LOAD_SLOT_LIST = 45,
    S_LOAD_TRAILER = 46,
    S_DEL_SLOT_LIST = 47,
    S_LOAD_BAD_CLOSE = 48,
    S_SAVE_BAD_CLOSE = 49,
};

constexpr int kCloseTries = 3; // a failed close is issued again this many times

ZoSaveStatusRec &St() {
    return ZoSaveS.status;
}

void Copy32(char *dst, const char *src) {
    std::snprintf(dst, 32, "%s", src ? src : "");
}

// Issues a call and waits in state next for it; a call the library refused
// finishes at once with its refusal.
void Call(int issued, int next) {
    St().state = next;
    // The state moves on even for a refused call. The next poll then finds no call pending, and
    // ZoSaveUpdate passes the refusal kept in stored to the handler of next.
    if (issued < 0)
        ZoSaveS.stored = issued;
}

// Starts the full look at the card. The call is given the status fields themselves as its outputs,
// and InfoRead goes on from them to the directory listing.
void CheckCard() {
    ZoSaveStatusRec &s = St();
    Call(McGetInfo(kPort, kSlot, &s.cardType, &s.freeKB, &s.formatted), S_INFO);
}

void ClearSlots() {
    for (ZoSaveSlotInfo &slot : ZoSaveS.slots) {
        slot.present = 0;
        slot.name[0] = 0;
    }
}

void ClearCard() {
    ZoSaveStatusRec &s = St();
    s.cardType = s.freeKB = s.formatted = -1;
    s.anyGameFile = s.damaged = s.usedKB = 0;
    ClearSlots();
}

// Forgets the last slot because it belonged to the card that was there before; otherwise
// ZoSaveStartResave would write to the new card unasked. slotLost is raised only if there was such
// a slot.
void CardChanged() {
    ZoSaveStatusRec &s = St();
    s.changed = 1;
    if (s.lastSlot != -1) {
        s.lastSlot = -1;
        s.slotLost = 1;
    }
}

void SaveFailed() {
    ZoSaveStatusRec &s = St();
    s.state = S_IDLE;
    s.result = ZOSAVE_SAVE_FAILED;
    s.saving = 0;
}

void SaveDone() {
    ZoSaveStatusRec &s = St();
    // The card is looked over again after the save, so saving is already 0 while the slot table is
    // still being rebuilt.
    CheckCard();
    s.lastSlot = s.slot;
    s.result = ZOSAVE_OK;
    s.saving = 0;
}

void Finished(int result) {
    St().state = S_IDLE;
    St().result = result;
}

void CloseAnd(int fd, int next) {
    Call(McClose(fd), next);
}

// The listed entry's name, terminated.
void EntryName(const McDirEntry &e, char *out) {
    // out must hold 32 bytes; a longer name loses its end, not its terminator.
    std::memcpy(out, e.name, 31);
    out[31] = 0;
}

// The newest and the other file of the slot among the n listed entries
// (nonEmpty: only files with data), as entry indices or -1.
void SlotFiles(int slot, int n, bool nonEmpty, int *newest, int *other) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "qf%02d", slot);
    *newest = *other = -1;
    // A count above ZOSAVE_DIR_ENTRIES would read past dir. A negative one skips the loop and
    // leaves both results at -1.
    if (n > ZOSAVE_DIR_ENTRIES)
        n = ZOSAVE_DIR_ENTRIES;
    for (int i = 0; i < n; i++) {
        const McDirEntry &e = St().dir[i];
        // Four characters cover "qf" and the two slot digits, so slot 3 matches "qf03" whatever
        // value and mark follow.
        if (std::strncmp(e.name, prefix, 4) != 0 || (nonEmpty && e.size == 0))
            continue;
        char name[32];
        EntryName(e, name);
        if (*newest < 0) {
            *newest = i;
            continue;
        }
        char best[32];
        EntryName(St().dir[*newest], best);
        // Listed as a, b: a is taken first, then b is newer and a moves to other. Listed as b, a:
        // the second branch puts a in other directly. When neither counts as newer, the first one
        // listed stays the newest.
        if (ZoSaveNewer(ZoSaveGeneration(name), ZoSaveGeneration(best))) {
            *other = *newest;
            *newest = i;
        } else if (*other < 0) {
            *other = i;
        }
    }
}

void ListSlotFiles(int slot, int next) {
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "qf%02d*", slot);
    Call(McGetDir(kPort, kSlot, pattern, 0, ZOSAVE_DIR_ENTRIES, St().dir), next);
}

// Reverses ZoSaveGameFileName. The eleven octal digits stand at name[4] to name[14], lowest first,
// so reading starts at the end. For "qf0232100000000a" the zeros pass without effect and the last
// three steps give 1, 1*8+2 = 10 and 10*8+3 = 83. A name too short for the digits gives 0.
uint32_t DecodeValue(const char *name) {
    if (std::strlen(name) < 15)
        return 0;
    uint32_t v = static_cast<uint32_t>(name[14] - '0');
    for (int i = 13; i >= 4; i--)
        v = v * 8 + static_cast<uint32_t>(name[i] - '0');
    return v;
}

const McDirEntry *Find(int n, const char *name) {
    for (int i = 0; i < n && i < ZOSAVE_DIR_ENTRIES; i++)
        if (std::strncmp(St().dir[i].name, name, 32) == 0)
            return &St().dir[i];
    return nullptr;
}

// Builds the slot table and the damaged flag from the listing in dir. A failed listing is treated
// as an empty one, which leaves no slot present and damaged set.
void Scan(int n) {
    ZoSaveStatusRec &s = St();
    if (n > ZOSAVE_DIR_ENTRIES)
        n = ZOSAVE_DIR_ENTRIES;
    if (n < 0)
        n = 0;
    s.anyGameFile = 0;
    for (int slot = 0; slot < ZOSAVE_SLOTS; slot++) {
        ZoSaveSlotInfo &info = ZoSaveS.slots[slot];
        info.present = 0;
        info.value = 0;
        info.name[0] = 0;
        int newest, other;
        // Empty files are passed over, so a file that was created but got no data does not show as
        // a save.
        SlotFiles(slot, n, true, &newest, &other);
        if (newest < 0)
            continue;
        const McDirEntry &e = s.dir[newest];
        info.sec = e.modified.sec;
        info.min = e.modified.min;
        info.hour = e.modified.hour;
        info.day = e.modified.day;
        info.month = e.modified.month;
        info.year = e.modified.year;
        info.present = 1;
        s.anyGameFile = 1;
        EntryName(e, info.name);
        info.value = DecodeValue(info.name);
    }
    int used = 0;
    for (int i = 0; i < n; i++)
        used += static_cast<int>((s.dir[i].size + 1023) / 1024);
    // Files are rounded up to whole KB, and one KB is added for every two entries after the first.
    // Sizes 1000, 1024 and 1025 give 1+1+2 = 4, plus (3-1)/2 = 1, so 5. With no entries, -1/2
    // truncates to 0.
    s.usedKB = used + (n - 1) / 2;
    const McDirEntry *icon = Find(n, ZoSaveS.icon.listIcon);
    const McDirEntry *iconSys = Find(n, "icon.sys");
    const McDirEntry *marker = Find(n, ZoSaveS.dirName);
    // A whole directory has icon, icon.sys and marker at their expected sizes and at least one
    // slot file. A first save that stopped early has no icon.sys yet and so shows as damaged.
    bool whole = icon && static_cast<int>(icon->size) == s.iconSize && iconSys &&
                 iconSys->size == ZOSAVE_ICONSYS_SIZE && marker &&
                 marker->size == ZOSAVE_MARKER_SIZE && s.anyGameFile;
    s.damaged = whole ? 0 : 1;
}

// Load: open the next candidate, else give up with the reason.
void LoadNext() {
    ZoSaveState &z = ZoSaveS;
    while (z.loadTry < 2) {
        // The index moves on before the open, so a candidate is tried once. An empty name means
        // the slot had fewer than two files.
        const char *name = z.loadNames[z.loadTry++];
        if (name[0]) {
            // LoadClosed compares the trailer with the mark in this name, so it has to be the file
            // being opened.
            Copy32(St().name, name);
            Call(McOpen(kPort, kSlot, name, MC_OPEN_READ), S_LOAD_OPEN);
            return;
        }
    }
    Finished(z.loadReason);
}

// The reason is kept until LoadNext runs out of candidates. A later rejected file replaces it,
// while one that cannot be opened leaves it as it is.
void LoadBad(int reason) {
    ZoSaveS.loadReason = reason;
    CloseAnd(St().fd, S_LOAD_BAD_CLOSE);
}

// Asks for the next part of data plus trailer. With 600 data bytes and an 8 byte trailer the steps
// are 256, 256 and 96, the last one holding 88 data bytes and the trailer. step is kept so that
// CheckRead can tell a short read.
void ReadChunk() {
    ZoSaveState &z = ZoSaveS;
    int total = St().size + ZOSAVE_TRAILER_SIZE;
    int n = total - z.pos < ZOSAVE_CHUNK ? total - z.pos : ZOSAVE_CHUNK;
    z.step = n;
    Call(McRead(St().fd, z.chunk, n), S_SAVE_CHECK_READ);
}

// Adds a read-back step to the sum; the bytes past the data are the trailer.
void TakeChunk(int n) {
    ZoSaveState &z = ZoSaveS;
    // pos counts from the start of the file, not of the chunk, so a byte's place in its word and
    // the border between data and trailer stay right across steps.
    for (int i = 0; i < n; i++, z.pos++) {
        if (z.pos < St().size)
            z.sum += static_cast<uint32_t>(z.chunk[i]) << (8 * (z.pos & 3));
        else if (z.pos - St().size < ZOSAVE_TRAILER_SIZE)
            z.readTrailer[z.pos - St().size] = z.chunk[i];
    }
}

// Creates the new file from a listing that holds at most one file of the slot. Its mark is one
// past the old file's, so the names differ even for an equal value and the old file is left alone:
// after a comes b. With no old file, or one without a readable mark, the generation is 0.
void NewFile(int n) {
    ZoSaveStatusRec &s = St();
    int newest, other;
    // Empty files count here: one left by an interrupted save becomes the old file and is deleted
    // after the new one checks.
    SlotFiles(s.slot, n, false, &newest, &other);
    (void)other;
    ZoSaveS.oldName[0] = 0;
    ZoSaveS.generation = 0;
    if (newest >= 0) {
        EntryName(s.dir[newest], ZoSaveS.oldName);
        int g = ZoSaveGeneration(ZoSaveS.oldName);
        ZoSaveS.generation = g < 0 ? 0 : (g + 1) % ZOSAVE_GENERATIONS;
    }
    // Replaces the name with generation 0 that ZoSaveStartSave put there.
    ZoSaveGameFileName(s.name, s.slot, ZoSaveS.value, ZoSaveS.generation);
    Call(McOpen(kPort, kSlot, s.name, MC_OPEN_CREATE), S_SAVE_OPEN);
}

void GetDir(const char *pattern, int next) {
    Call(McGetDir(kPort, kSlot, pattern, 0, ZOSAVE_DIR_ENTRIES, St().dir), next);
}

// Looks the card over again; the operation that led here ends with result.
void CheckCardWith(int result) {
    CheckCard();
    St().result = result;
}

// A file opened for writing gets its data, else the save fails.
void WriteOpened(int r, const void *data, int size, int next) {
    if (r < 0) {
        SaveFailed();
        return;
    }
    St().fd = r;
    // The write finishes in a later poll, so data has to outlive this call. The handlers pass
    // memory in ZoSaveS, the icon buffer or the buffer given to the save, not locals.
    Call(McWrite(St().fd, data, size), next);
}

// A failed save closes its file first, so its descriptor comes back.
void CloseAndFail() {
    CloseAnd(St().fd, S_SAVE_BAD_CLOSE);
}

// A write that fell short closes the file and fails the save.
void CloseWritten(int r, int wanted, int next) {
    if (r != wanted) {
        CloseAndFail();
    } else {
        CloseAnd(St().fd, next);
    }
}

// Each state below takes the result r of the card call it waited for.

// Watching the card.

void Changed(int r) {
    if (r == 0) {
        Finished(ZOSAVE_OK);
    } else if (r == -1 || r == -2) {
        CardChanged();
        CheckCard();
    } else {
        // Reported once: ClearCard sets cardType to -1, so later looks at an empty port raise no
        // further change.
        if (St().cardType != -1)
            CardChanged();
        ClearCard();
        Finished(ZOSAVE_OK);
    }
}

// A formatted PS2 card goes on to the directory lookup; another card ends in idle with an empty
// slot table. After -1 or -2 the look is issued again, so the machine stays in S_INFO until the
// answer is 0 or an error.
void InfoRead(int r) {
    ZoSaveStatusRec &s = St();
    if (r == 0) {
        s.result = ZOSAVE_OK;
        s.anyGameFile = s.usedKB = s.damaged = 0;
        ClearSlots();
        if (s.cardType == MC_TYPE_PS2 && s.formatted != 0)
            GetDir(ZoSaveS.dirPath, S_DIR_LOOKUP);
        else
            s.state = S_IDLE;
    } else if (r == -1 || r == -2) {
        CardChanged();
        CheckCard();
    } else {
        ClearCard();
        CardChanged();
        s.state = S_IDLE;
    }
}

// The directory itself was looked up by its path, so one entry means it exists. Its contents are
// then listed into the same dir.
void DirLookedUp(int r) {
    ZoSaveStatusRec &s = St();
    if (r == 1) {
        char pattern[40];
        std::snprintf(pattern, sizeof pattern, "/%.31s/*", ZoSaveS.dirName);
        GetDir(pattern, S_DIR_LIST);
    } else {
        s.anyGameFile = s.usedKB = 0;
        ClearSlots();
        s.state = S_IDLE;
    }
}

void DirListed(int r) {
    St().state = S_IDLE;
    Scan(r);
}

void Formatted(int r) {
    CheckCardWith(r != 0 ? ZOSAVE_FORMAT_FAILED : ZOSAVE_OK);
}

// Loading.

void LoadDirEntered(int r) {
    // Later names carry no path, so they are looked up in the directory just entered.
    if (r != 0)
        Finished(ZOSAVE_NO_DIRECTORY);
    else
        GetDir("icon.sys", S_LOAD_ICONSYS);
}

// A save writes icon.sys last, so a directory without it is taken as unfinished. No entry ends as
// damaged, a result below kNoCard as a failed load.
void LoadIconSysFound(int r) {
    if (r == 1)
        ListSlotFiles(St().slot, S_LOAD_SLOT_LIST);
    else
        Finished(r < kNoCard ? ZOSAVE_LOAD_FAILED : ZOSAVE_DAMAGED);
}

// Sets the order of trial: the newest file, then the other one, which still holds the previous
// save when the last was cut short. With no file both names stay empty and LoadNext ends with
// ZOSAVE_LOAD_FAILED.
void LoadSlotListed(int r) {
    ZoSaveStatusRec &s = St();
    ZoSaveState &z = ZoSaveS;
    if (r < 0) {
        Finished(ZOSAVE_LOAD_FAILED);
        return;
    }
    int newest, other;
    SlotFiles(s.slot, r, true, &newest, &other);
    z.loadNames[0][0] = z.loadNames[1][0] = 0;
    if (newest >= 0)
        EntryName(s.dir[newest], z.loadNames[0]);
    if (other >= 0)
        EntryName(s.dir[other], z.loadNames[1]);
    z.loadTry = 0;
    z.loadReason = ZOSAVE_LOAD_FAILED;
    LoadNext();
}

void LoadOpened(int r) {
    ZoSaveStatusRec &s = St();
    if (r < 0) {
        LoadNext();
    } else {
        s.fd = r;
        Call(McRead(s.fd, s.buffer, s.size), S_LOAD_READ);
    }
}

// The data goes into the caller's buffer before it is checked, so after a failed load the buffer
// may hold a rejected file. The trailer stands right behind the data and is read on from there.
void LoadRead(int r) {
    ZoSaveStatusRec &s = St();
    if (r == s.size)
        Call(McRead(s.fd, ZoSaveS.readTrailer, ZOSAVE_TRAILER_SIZE), S_LOAD_TRAILER);
    else
        LoadBad(ZOSAVE_LOAD_FAILED);
}

void LoadTrailerRead(int r) {
    if (r == ZOSAVE_TRAILER_SIZE)
        CloseAnd(St().fd, S_LOAD_CLOSE);
    else
        LoadBad(ZOSAVE_DAMAGED); // cut short
}

// Judges the candidate once its file is closed. The trailer's first word must equal the mark in
// the name, the second the sum over the data started from that generation. A mismatch moves on to
// the older file.
void LoadClosed(int r) {
    ZoSaveStatusRec &s = St();
    ZoSaveState &z = ZoSaveS;
    if (r != 0) {
        z.loadReason = ZOSAVE_LOAD_FAILED;
        LoadNext();
        return;
    }
    uint32_t gen, sum;
    std::memcpy(&gen, z.readTrailer, 4);
    std::memcpy(&sum, z.readTrailer + 4, 4);
    if (static_cast<int>(gen) == ZoSaveGeneration(s.name) &&
        ZoSaveWordSum(s.buffer, s.size, gen) == sum) {
        s.lastSlot = s.slot;
        Finished(ZOSAVE_OK);
    } else {
        z.loadReason = ZOSAVE_DAMAGED;
        LoadNext();
    }
}

// The candidate is already rejected, so the close's result changes nothing; it is waited for so
// that the next open does not overlap it.
void LoadBadClosed(int) {
    LoadNext();
}

void SaveBadClosed(int) {
    SaveFailed();
}

// Saving: the directory, its icon and its marker.

void SaveDirEntered(int r) {
    // -4 is taken as a missing directory, which is then made and entered before the lookups go on.
    if (r == -4)
        Call(McMkdir(kPort, kSlot, ZoSaveS.dirPath), S_SAVE_MKDIR);
    else if (r == 0)
        GetDir(ZoSaveS.icon.listIcon, S_SAVE_ICON_LOOKUP);
    else
        SaveFailed();
}

void SaveDirMade(int r) {
    if (r != 0)
        SaveFailed();
    else
        Call(McChdir(kPort, kSlot, ZoSaveS.dirPath), S_SAVE_CHDIR2);
}

void SaveDirMadeEntered(int r) {
    if (r != 0)
        SaveFailed();
    else
        GetDir(ZoSaveS.icon.listIcon, S_SAVE_ICON_LOOKUP);
}

// An exact name was looked up, so a single match stands in dir[0]. MarkerLookedUp and
// IconSysLookedUp rely on the same.
void IconLookedUp(int r) {
    // An icon cut short is written again.
    if (r == 1 && static_cast<int>(St().dir[0].size) == St().iconSize)
        GetDir(ZoSaveS.dirName, S_SAVE_MARKER_LOOKUP);
    else
        Call(McOpen(kPort, kSlot, ZoSaveS.icon.listIcon, MC_OPEN_CREATE), S_SAVE_ICON_OPEN);
}

void IconOpened(int r) {
    WriteOpened(r, St().iconData, St().iconSize, S_SAVE_ICON_WRITE);
}

void IconWritten(int r) {
    CloseWritten(r, St().iconSize, S_SAVE_ICON_CLOSE);
}

void IconClosed(int r) {
    if (r != 0)
        SaveFailed();
    else
        GetDir(ZoSaveS.dirName, S_SAVE_MARKER_LOOKUP);
}

void MarkerLookedUp(int r) {
    if (r == 1 && St().dir[0].size == ZOSAVE_MARKER_SIZE)
        ListSlotFiles(St().slot, S_SAVE_SLOT_LIST);
    else
        Call(McOpen(kPort, kSlot, ZoSaveS.dirName, MC_OPEN_CREATE), S_SAVE_MARKER_OPEN);
}

void MarkerOpened(int r) {
    if (r >= 0)
        ZoSaveS.markerWord = r; // the marker holds its own descriptor
    WriteOpened(r, &ZoSaveS.markerWord, ZOSAVE_MARKER_SIZE, S_SAVE_MARKER_WRITE);
}

void MarkerWritten(int r) {
    CloseWritten(r, ZOSAVE_MARKER_SIZE, S_SAVE_MARKER_CLOSE);
}

void MarkerClosed(int r) {
    if (r < 0)
        SaveFailed();
    else
        ListSlotFiles(St().slot, S_SAVE_SLOT_LIST);
}

// Saving: the game file, written and read back.

void SaveSlotListed(int r) {
    // Brings the slot down to one file at most before the new one is made. With more, the newest
    // is deleted and UncheckedDeleted lists the slot again, which leads back here.
    ZoSaveStatusRec &s = St();
    if (r < 0) {
        SaveFailed();
        return;
    }
    int newest, other;
    SlotFiles(s.slot, r, false, &newest, &other);
    if (other >= 0) {
        // Two files: the newer one was never checked; it goes first.
        char name[32];
        EntryName(s.dir[newest], name);
        Call(McDelete(kPort, kSlot, name), S_SAVE_UNCHECKED_DELETED);
        return;
    }
    NewFile(r);
}

void UncheckedDeleted(int r) {
    if (r != 0)
        SaveFailed();
    else
        ListSlotFiles(St().slot, S_SAVE_SLOT_LIST);
}

void SaveOpened(int r) {
    WriteOpened(r, St().buffer, St().size, S_SAVE_WRITE);
}

// The trailer goes behind the data in the same file: the generation, then the sum that starts from
// it. A load tells a file cut off in between by the missing trailer.
void SaveWritten(int r) {
    ZoSaveStatusRec &s = St();
    ZoSaveState &z = ZoSaveS;
    if (r != s.size) {
        CloseAndFail();
    } else {
        z.trailer[0] = static_cast<uint32_t>(z.generation);
        z.trailer[1] = ZoSaveWordSum(s.buffer, s.size, z.trailer[0]);
        Call(McWrite(s.fd, z.trailer, ZOSAVE_TRAILER_SIZE), S_SAVE_TRAILER);
    }
}

void SaveTrailerWritten(int r) {
    CloseWritten(r, ZOSAVE_TRAILER_SIZE, S_SAVE_CLOSE);
}

// Opened again for reading, so that the check works on what the card gives back and not on the
// buffer.
void SaveClosed(int r) {
    if (r != 0)
        SaveFailed();
    else
        Call(McOpen(kPort, kSlot, St().name, MC_OPEN_READ), S_SAVE_CHECK_OPEN);
}

void CheckOpened(int r) {
    if (r < 0) {
        SaveFailed();
    } else {
        St().fd = r;
        ZoSaveS.pos = 0;
        // Starts from 0; CheckClosed adds the generation, which ZoSaveWordSum takes as its start.
        ZoSaveS.sum = 0;
        ReadChunk();
    }
}

// Repeats in S_SAVE_CHECK_READ, one chunk per finished call, until data and trailer have both been
// taken.
void CheckRead(int r) {
    ZoSaveStatusRec &s = St();
    ZoSaveState &z = ZoSaveS;
    if (r < 0 || r != z.step) {
        CloseAndFail();
    } else {
        TakeChunk(r);
        if (z.pos < s.size + ZOSAVE_TRAILER_SIZE)
            ReadChunk();
        else
            CloseAnd(s.fd, S_SAVE_CHECK_CLOSE);
    }
}

// Decides the save: the trailer read back must carry this save's generation and the sum of the
// data read back. The old file is deleted only from here on. If the check fails it stays, and the
// next save removes the newer file first.
void CheckClosed(int r) {
    ZoSaveState &z = ZoSaveS;
    uint32_t gen, sum;
    std::memcpy(&gen, z.readTrailer, 4);
    std::memcpy(&sum, z.readTrailer + 4, 4);
    if (r != 0 || static_cast<int>(gen) != z.generation || z.sum + gen != sum)
        SaveFailed();
    else if (z.oldName[0])
        Call(McDelete(kPort, kSlot, z.oldName), S_SAVE_OLD_DELETED);
    else
        GetDir("icon.sys", S_SAVE_ICONSYS_LOOKUP);
}

void OldDeleted(int r) {
    if (r != 0)
        SaveFailed();
    else
        GetDir("icon.sys", S_SAVE_ICONSYS_LOOKUP);
}

// Saving: the card's icon description, last.

void IconSysLookedUp(int r) {
    // icon.sys comes last because LoadIconSysFound refuses a directory without it.
    if (r == 1 && St().dir[0].size == ZOSAVE_ICONSYS_SIZE)
        SaveDone();
    else
        Call(McOpen(kPort, kSlot, "icon.sys", MC_OPEN_CREATE), S_SAVE_ICONSYS_OPEN);
}

void IconSysOpened(int r) {
    WriteOpened(r, &ZoSaveS.icon, ZOSAVE_ICONSYS_SIZE, S_SAVE_ICONSYS_WRITE);
}

void IconSysWritten(int r) {
    CloseWritten(r, ZOSAVE_ICONSYS_SIZE, S_SAVE_ICONSYS_CLOSE);
}

void IconSysClosed(int r) {
    if (r != 0)
        SaveFailed();
    else
        SaveDone();
}

// Deleting: the slot's files, then with the last slot the whole directory.

// After the directory is entered or a file deleted: the slot's next file.
void DelNextFile(int r) {
    // Serves S_DEL_CHDIR and S_DEL_FILE alike: each deleted file leads to a new listing, and
    // DelSlotListed leaves the loop when the slot has none left.
    if (r != 0)
        Finished(ZOSAVE_DELETE_FAILED);
    else
        ListSlotFiles(St().slot, S_DEL_SLOT_LIST);
}

void DelSlotListed(int r) {
    ZoSaveStatusRec &s = St();
    if (r < 0) {
        Finished(ZOSAVE_DELETE_FAILED);
        return;
    }
    int newest, other;
    SlotFiles(s.slot, r, false, &newest, &other);
    if (newest >= 0) {
        EntryName(s.dir[newest], s.name);
        Call(McDelete(kPort, kSlot, s.name), S_DEL_FILE);
    } else {
        GetDir("qf*", S_DEL_REMAINING);
    }
}

// A file of another slot keeps the directory. With none left, marker, icon.sys and icon go first
// and the directory after them.
void DelRemainingListed(int r) {
    if (r > 0)
        CheckCardWith(ZOSAVE_OK);
    else if (r < 0)
        Finished(ZOSAVE_DELETE_FAILED);
    else
        Call(McDelete(kPort, kSlot, ZoSaveS.dirName), S_DEL_MARKER);
}

// The results of these three deletes are passed over, so a layout file that is already gone does
// not stop the removal. DelDirDeleted reports the outcome.
void DelMarkerDeleted(int) {
    Call(McDelete(kPort, kSlot, "icon.sys"), S_DEL_ICONSYS);
}

void DelIconSysDeleted(int) {
    Call(McDelete(kPort, kSlot, ZoSaveS.icon.listIcon), S_DEL_ICON);
}

// Marker and directory share one name: from inside, dirName is the marker, from the root it is the
// directory. So the root has to be entered before the last delete.
void DelIconDeleted(int) {
    Call(McChdir(kPort, kSlot, "/"), S_DEL_ROOT);
}

void DelRootEntered(int r) {
    if (r != 0)
        Finished(ZOSAVE_DELETE_FAILED);
    else
        Call(McDelete(kPort, kSlot, ZoSaveS.dirName), S_DEL_DIR);
}

void DelDirDeleted(int r) {
    if (r != 0)
        Finished(ZOSAVE_DELETE_FAILED);
    else
        CheckCardWith(ZOSAVE_OK);
}

struct CardRow {
    int state;
    void (*finished)(int r); // takes the result of the call the state waited for
};

// One row for each state that waits for a call, in no required order. Without a row, Row would do
// nothing on each poll and the machine would stay in that state.
const CardRow kRows[] = {
    {S_CHANGE, Changed},
    {S_INFO, InfoRead},
    {S_DIR_LOOKUP, DirLookedUp},
    {S_DIR_LIST, DirListed},
    {S_FORMAT, Formatted},

    {S_LOAD_CHDIR, LoadDirEntered},
    {S_LOAD_ICONSYS, LoadIconSysFound},
    {S_LOAD_SLOT_LIST, LoadSlotListed},
    {S_LOAD_OPEN, LoadOpened},
    {S_LOAD_READ, LoadRead},
    {S_LOAD_TRAILER, LoadTrailerRead},
    {S_LOAD_CLOSE, LoadClosed},
    {S_LOAD_BAD_CLOSE, LoadBadClosed},

    {S_SAVE_CHDIR, SaveDirEntered},
    {S_SAVE_MKDIR, SaveDirMade},
    {S_SAVE_CHDIR2, SaveDirMadeEntered},
    {S_SAVE_ICON_LOOKUP, IconLookedUp},
    {S_SAVE_ICON_OPEN, IconOpened},
    {S_SAVE_ICON_WRITE, IconWritten},
    {S_SAVE_ICON_CLOSE, IconClosed},
    {S_SAVE_MARKER_LOOKUP, MarkerLookedUp},
    {S_SAVE_MARKER_OPEN, MarkerOpened},
    {S_SAVE_MARKER_WRITE, MarkerWritten},
    {S_SAVE_MARKER_CLOSE, MarkerClosed},
    {S_SAVE_SLOT_LIST, SaveSlotListed},
    {S_SAVE_UNCHECKED_DELETED, UncheckedDeleted},
    {S_SAVE_OPEN, SaveOpened},
    {S_SAVE_WRITE, SaveWritten},
    {S_SAVE_TRAILER, SaveTrailerWritten},
    {S_SAVE_CLOSE, SaveClosed},
    {S_SAVE_CHECK_OPEN, CheckOpened},
    {S_SAVE_CHECK_READ, CheckRead},
    {S_SAVE_CHECK_CLOSE, CheckClosed},
    {S_SAVE_OLD_DELETED, OldDeleted},
    {S_SAVE_ICONSYS_LOOKUP, IconSysLookedUp},
    {S_SAVE_ICONSYS_OPEN, IconSysOpened},
    {S_SAVE_ICONSYS_WRITE, IconSysWritten},
    {S_SAVE_ICONSYS_CLOSE, IconSysClosed},
    {S_SAVE_BAD_CLOSE, SaveBadClosed},

    {S_DEL_CHDIR, DelNextFile},
    {S_DEL_SLOT_LIST, DelSlotListed},
    {S_DEL_FILE, DelNextFile},
    {S_DEL_REMAINING, DelRemainingListed},
    {S_DEL_MARKER, DelMarkerDeleted},
    {S_DEL_ICONSYS, DelIconSysDeleted},
    {S_DEL_ICON, DelIconDeleted},
    {S_DEL_ROOT, DelRootEntered},
    {S_DEL_DIR, DelDirDeleted},
};

// The states whose pending call is McClose. A closing state left out here would get no second try.
bool IsClose(int state) {
    switch (state) {
    case S_LOAD_CLOSE:
    case S_LOAD_BAD_CLOSE:
    case S_SAVE_ICON_CLOSE:
    case S_SAVE_MARKER_CLOSE:
    case S_SAVE_CLOSE:
    case S_SAVE_CHECK_CLOSE:
    case S_SAVE_ICONSYS_CLOSE:
    case S_SAVE_BAD_CLOSE:
        return true;
    default:
        return false;
    }
}

// A close that failed is issued again: a descriptor it left open would be
// one fewer for every later save and load. True when it was.
bool CloseAgain(int state, int r) {
    ZoSaveState &z = ZoSaveS;
    if (!IsClose(state))
        return false;
    // With kCloseTries at 3 a close is issued four times at most. The last result goes to the
    // state's handler, and the count starts fresh for the next file.
    if (r >= 0 || z.closeTries >= kCloseTries) {
        z.closeTries = 0;
        return false;
    }
    z.closeTries++;
    // fd must still name the file being closed, so it may not be overwritten before the close has
    // ended.
    CloseAnd(St().fd, state);
    return true;
}

// Moves the machine on from state with its call's result r; the idle and off
// states wait for no call.
void Row(int state, int r) {
    // Comes before the table, so a handler sees a failed close only after the retries are used up.
    if (CloseAgain(state, r))
        return;
    for (const CardRow &row : kRows) {
        if (row.state == state) {
            row.finished(r);
            return;
        }
    }
}

void InitIcon(ZoSaveIconSys &icon) {
    std::memset(&icon, 0, sizeof icon);
    std::memcpy(icon.magic, "PS2D", 4);
    icon.secondLine = 32;
    icon.transparency = 64;
    const uint32_t bg[4][4] = {{64, 64, 0, 0}, {64, 64, 0, 0}, {64, 0, 0, 0}, {64, 0, 0, 0}};
    std::memcpy(icon.background, bg, sizeof bg);
    // Points the three lights along one axis each.
    for (int i = 0; i < 3; i++)
        icon.lightDir[i][i] = 1.0f;
    icon.ambient[0] = icon.ambient[1] = icon.ambient[2] = 0.5f;
    std::strcpy(icon.listIcon, "null.ico");
    std::strcpy(icon.copyIcon, "null.ico");
    std::strcpy(icon.deleteIcon, "null.ico");
}

void SetDir(const char *dir) {
    Copy32(ZoSaveS.dirName, dir);
    // The slash, 30 characters and the terminator fill the 32 bytes of dirPath.
    std::snprintf(ZoSaveS.dirPath, sizeof ZoSaveS.dirPath, "/%.30s", ZoSaveS.dirName);
}

} // namespace

// Rebuilds ZoSaveS in place, so the references into it stay valid. The values of -1, for an
// unknown card and no last slot, have to follow construct_at, which would overwrite them.
void ZoSaveReset() {
    std::destroy_at(&ZoSaveS);
    std::construct_at(&ZoSaveS);
    ZoSaveStatusRec &s = St();
    s.cardType = s.freeKB = s.formatted = -1;
    s.lastSlot = -1;
    InitIcon(ZoSaveS.icon);
    SetDir("VASTEK-00001");
}

const char *ZoSaveDirName() {
    return ZoSaveS.dirName;
}

// Packs slot, value and generation into a name. Eleven octal digits, lowest first, hold 33 bits
// and so the whole value: slot 2, value 83 (octal 123) and generation 0 give "qf0232100000000a".
// out must hold 32 bytes. A negative generation counts as 0, one past the end wraps.
void ZoSaveGameFileName(char *out, int slot, uint32_t value, int generation) {
    char digits[12];
    for (int i = 0; i < 11; i++) {
        digits[i] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
    digits[11] = 0;
    int g = generation < 0 ? 0 : generation % ZOSAVE_GENERATIONS;
    std::snprintf(out, 32, "qf%02d%s%c", slot, digits, 'a' + g);
}

// The last character of a full name is the mark: a is 0, b is 1. A null, short or unmarked name
// gives -1, which ZoSaveNewer ranks below a marked one.
int ZoSaveGeneration(const char *name) {
    if (!name || std::strlen(name) < ZOSAVE_GAME_NAME_LEN)
        return -1;
    char mark = name[ZOSAVE_GAME_NAME_LEN - 1];
    return mark >= 'a' && mark < 'a' + ZOSAVE_GENERATIONS ? mark - 'a' : -1;
}

int ZoSaveNewer(int a, int b) {
    if (a < 0)
        return 0;
    if (b < 0)
        return 1;
    // Measures the distance on a circle, since marks wrap: a = 0 and b = ZOSAVE_GENERATIONS - 1
    // give d = 1, so a is one step ahead although smaller. Equal marks, or half the circle and
    // more, do not count as newer.
    int d = (a - b + ZOSAVE_GENERATIONS) % ZOSAVE_GENERATIONS;
    return d > 0 && d < ZOSAVE_GENERATIONS / 2 ? 1 : 0;
}

// Adds the data as little-endian 32-bit words, wrapping on overflow, with a short tail padded by
// zeros. Bytes 1 2 3 4 5 and generation 1 give 1 + 0x04030201 + 5 = 0x04030207. The read-back adds
// up the same sum in steps, so both must change together.
uint32_t ZoSaveWordSum(const void *data, int size, uint32_t generation) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    uint32_t sum = generation;
    for (int i = 0; i < size; i++)
        sum += static_cast<uint32_t>(p[i]) << (8 * (i & 3));
    return sum;
}

// The buffer stays in use after the return, since a later save writes the icon from it. iconLoaded
// is set even when the file is missing, so the machine starts in that case too, with an icon size
// of 0.
int ZoSaveLoadIcon(const char *name, void *buffer) {
    int size = ZoFileSize(name);
    if (size < 0)
        size = 0;
    if (size > 0 && buffer)
        size = ZoFileLoadBuffer(name, buffer, size);
    ZoSaveStatusRec &s = St();
    s.iconData = buffer;
    s.iconSize = size;
    s.iconLoaded = 1;
    return size;
}

int ZoSaveSetNames(const char *, const char *, const char *, const char *dir, const char *icon,
                   const char *title, int lineBreak) {
    // A null dir, icon or title leaves that part as it is; the line break is set and the last slot
    // forgotten on each call.
    if (dir)
        SetDir(dir);
    if (icon) {
        ZoSaveIconSys &i = ZoSaveS.icon;
        std::snprintf(i.listIcon, sizeof i.listIcon, "%s", icon);
        std::snprintf(i.copyIcon, sizeof i.copyIcon, "%s", icon);
        std::snprintf(i.deleteIcon, sizeof i.deleteIcon, "%s", icon);
    }
    if (title) {
        // Two-byte characters up to the field's size or the terminator.
        std::memset(ZoSaveS.icon.title, 0, sizeof ZoSaveS.icon.title);
        size_t n = 0;
        // Copies in pairs so that a two-byte character is not cut at the field's end. A zero
        // second byte ends the loop before it reads past the text.
        while (n + 1 < sizeof ZoSaveS.icon.title && title[n]) {
            ZoSaveS.icon.title[n] = static_cast<uint8_t>(title[n]);
            ZoSaveS.icon.title[n + 1] = static_cast<uint8_t>(title[n + 1]);
            if (!title[n + 1])
                break;
            n += 2;
        }
    }
    // lineBreak counts characters, the field bytes: 8 becomes 16.
    ZoSaveS.icon.secondLine = static_cast<uint16_t>(2 * lineBreak);
    St().lastSlot = -1;
    return -1;
}

// Goes through InfoRead so that the slot table is rebuilt from the new directory. No outputs are
// asked for, so InfoRead goes by the card type read earlier.
void ZoSaveSetDirName(const char *dir) {
    if (dir)
        SetDir(dir);
    Call(McGetInfo(kPort, kSlot, nullptr, nullptr, nullptr), S_INFO);
}

void ZoSaveUpdate() {
    ZoSaveStatusRec &s = St();
    if (s.state == S_OFF) {
        if (s.iconLoaded)
            CheckCard();
        return;
    }
    // Both flags last from the poll that raised them to the next one, so they have to be read in
    // between.
    s.changed = 0;
    s.slotLost = 0;
    int sync = McSync(MC_SYNC_POLL, &ZoSaveS.stored);
    // -1 means no call was pending. In idle that is the normal case and drives the regular look at
    // the card. In another state the last call was refused, and Row gets the refusal from stored.
    if (sync == -1 && s.state == S_IDLE) {
        if (++s.idlePolls >= kIdleChecks) {
            s.idlePolls = 0;
            Call(McGetInfo(kPort, kSlot, nullptr, nullptr, nullptr), S_CHANGE);
        }
        return;
    }
    // 0 means the call still runs. A result that arrives in idle belongs to no state and is
    // dropped.
    if (sync == 0 || s.state == S_IDLE)
        return;
    Row(s.state, ZoSaveS.stored);
}

void ZoSaveStartFormat() {
    if (St().state == S_IDLE)
        Call(McFormat(kPort, kSlot), S_FORMAT);
}

// size is the data without its trailer and has to match the size saved, since the trailer is
// expected right behind it. buffer must stay valid until the load has ended.
void ZoSaveStartLoad(int slot, void *buffer, int size) {
    if (slot < 0 || slot >= ZOSAVE_SLOTS)
        return;
    ZoSaveStatusRec &s = St();
    ZoSaveSlotInfo &info = ZoSaveS.slots[slot];
    if (!info.name[0])
        std::snprintf(info.name, sizeof info.name, "qf%02d", slot);
    Copy32(s.name, info.name);
    s.slot = slot;
    s.buffer = buffer;
    s.size = size;
    Call(McChdir(kPort, kSlot, ZoSaveS.dirPath), S_LOAD_CHDIR);
}

// Later polls read buffer for the write and again for the sum, so it must neither move nor change
// until saving is back at 0.
void ZoSaveStartSave(int slot, void *buffer, int size, uint32_t value) {
    if (slot < 0 || slot >= ZOSAVE_SLOTS)
        return;
    ZoSaveStatusRec &s = St();
    s.saving = 1;
    s.slot = slot;
    s.buffer = buffer;
    s.size = size;
    ZoSaveS.value = value;
    ZoSaveGameFileName(s.name, slot, value, 0);
    Call(McChdir(kPort, kSlot, ZoSaveS.dirPath), S_SAVE_CHDIR);
}

// Saves to the slot last loaded or saved. 1 says that the save was started, not that it worked.
// After a card change, a delete of that slot or ZoSaveSetNames there is no last slot, and 0 comes
// back.
int ZoSaveStartResave(void *buffer, int size, uint32_t value) {
    int last = St().lastSlot;
    if (last < 0 || last >= ZOSAVE_SLOTS)
        return 0;
    ZoSaveStartSave(last, buffer, size, value);
    return 1;
}

void ZoSaveStartDelete(int slot) {
    if (slot < 0 || slot >= ZOSAVE_SLOTS)
        return;
    ZoSaveStatusRec &s = St();
    // Forgotten before the delete has run, so a resave cannot bring the slot back.
    if (s.lastSlot == slot)
        s.lastSlot = -1;
    s.slot = slot;
    Copy32(s.name, ZoSaveS.slots[slot].name);
    Call(McChdir(kPort, kSlot, ZoSaveS.dirPath), S_DEL_CHDIR);
}
