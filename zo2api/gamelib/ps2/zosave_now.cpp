// The blocking card operations: each card call is waited for. Slot files
// carry the same generation mark and trailer as the machine's game files, so
// a write cut short keeps the slot's previous file.
#include "zosave.h"
#include "zosave_local.h"

#include <cstdio>
#include <cstring>

#include "zofile.h"
#include "zorndr.h"

namespace {

// Runs card operations to their end before returning. Wait turns an issued call into its result,
// EnterDir makes the save directory current, and the slot functions then use plain file names
// inside it. A write puts a new file beside the slot's old one, reads it back and deletes the old
// one last; a read tries the newest file, then the other. The listing buffer, the read-back chunk
// and the library's pending call are shared with the card machine, so the two must not have calls
// under way together.
constexpr int kNoCard = -9;

// An accepted call is waited for and a refused one gives its refusal back, so callers test one
// number for both.
int Wait(int issued) {
    int r = issued;
    if (issued >= 0)
        McSync(MC_SYNC_WAIT, &r);
    ZoSaveS.waited = r;
    return r;
}

int Info(int port, int *type, int *free, int *format) {
    return Wait(McGetInfo(port, 0, type, free, format));
}

// Fills the shared dir, so entries and pointers from one listing are good until the next. The
// loops over it stop at ZOSAVE_DIR_ENTRIES whatever the count says.
int List(const char *pattern) {
    return Wait(McGetDir(0, 0, pattern, 0, ZOSAVE_DIR_ENTRIES, ZoSaveStatus.dir));
}

const McDirEntry *Listed(int n, const char *name) {
    for (int i = 0; i < n && i < ZOSAVE_DIR_ENTRIES; i++)
        if (std::strncmp(ZoSaveStatus.dir[i].name, name, 32) == 0)
            return &ZoSaveStatus.dir[i];
    return nullptr;
}

// 24 characters of the directory name, "slot" and two digits make 30, which leaves room for mark
// and terminator in 32 bytes. A directory "ABC" gives "ABCslot03" for slot 3, and its file of
// generation 1 is "ABCslot03b".
void SlotBase(char *out, int slot) {
    std::snprintf(out, 32, "%.24sslot%02d", ZoSaveDirName(), slot);
}

// The slot file's generation: the mark after its base name, -1 without one.
int SlotGeneration(const char *name, int baseLen) {
    if (static_cast<int>(std::strlen(name)) != baseLen + 1)
        return -1;
    char mark = name[baseLen];
    return mark >= 'a' && mark < 'a' + ZOSAVE_GENERATIONS ? mark - 'a' : -1;
}

// The slot's files, newest first (names of 32 bytes); their count.
int SlotFilesNow(int slot, char names[2][32]) {
    char base[32], pattern[40];
    SlotBase(base, slot);
    std::snprintf(pattern, sizeof pattern, "%s*", base);
    int n = List(pattern);
    names[0][0] = names[1][0] = 0;
    if (n < 0)
        return -1;
    int len = static_cast<int>(std::strlen(base)), count = 0;
    for (int i = 0; i < n && i < ZOSAVE_DIR_ENTRIES; i++) {
        char name[32];
        std::memcpy(name, ZoSaveStatus.dir[i].name, 31);
        name[31] = 0;
        if (std::strncmp(name, base, static_cast<size_t>(len)) != 0)
            continue;
        count++;
        // A newer file pushes the former newest to names[1]; one that is not newer takes that
        // place only while it is free. With three files names[1] need not be the second newest, so
        // the deleting callers list again after each delete.
        if (!names[0][0] || ZoSaveNewer(SlotGeneration(name, len), SlotGeneration(names[0], len))) {
            std::memcpy(names[1], names[0], 32);
            std::memcpy(names[0], name, 32);
        } else if (!names[1][0]) {
            std::memcpy(names[1], name, 32);
        }
    }
    return count;
}

// A close, issued again when it fails: a descriptor left open would be one
// fewer for every later save and load.
int Close(int fd) {
    int r = Wait(McClose(fd));
    for (int tries = 0; r < 0 && tries < 3; tries++)
        r = Wait(McClose(fd));
    return r;
}

// 1 needs both the full size written and the file closed. The close also follows a short write, so
// the descriptor comes back.
int WriteFile(const char *name, const void *data, int size) {
    int fd = Wait(McOpen(0, 0, name, MC_OPEN_CREATE));
    if (fd < 0)
        return 0;
    int w = Wait(McWrite(fd, data, size));
    int c = Close(fd);
    return w == size && c >= 0 ? 1 : 0;
}

// The file's data and trailer read back in steps; 1 when they check.
int CheckFile(const char *name, int size, int generation) {
    int fd = Wait(McOpen(0, 0, name, MC_OPEN_READ));
    if (fd < 0)
        return 0;
    uint8_t *chunk = ZoSaveS.chunk;
    uint8_t trailer[ZOSAVE_TRAILER_SIZE] = {};
    // Starts from the generation as ZoSaveWordSum does, so it compares directly with the stored
    // sum.
    uint32_t sum = static_cast<uint32_t>(generation);
    int total = size + ZOSAVE_TRAILER_SIZE, pos = 0;
    while (pos < total) {
        // With 300 data bytes and an 8 byte trailer the steps are 256 and 52, the second holding
        // 44 data bytes and the trailer.
        int n = total - pos < ZOSAVE_CHUNK ? total - pos : ZOSAVE_CHUNK;
        if (Wait(McRead(fd, chunk, n)) != n) {
            Close(fd);
            return 0;
        }
        for (int i = 0; i < n; i++, pos++) {
            if (pos < size)
                sum += static_cast<uint32_t>(chunk[i]) << (8 * (pos & 3));
            else
                trailer[pos - size] = chunk[i];
        }
    }
    if (Close(fd) < 0)
        return 0;
    uint32_t gen, stored;
    std::memcpy(&gen, trailer, 4);
    std::memcpy(&stored, trailer + 4, 4);
    return static_cast<int>(gen) == generation && stored == sum ? 1 : 0;
}

// Marker, "icon.sys" and icon inside the current directory; those already
// there with their sizes stay. 0 when a write fails.
int WriteLayout() {
    int n = List("*");
    if (n < 0)
        return 0;
    const McDirEntry *marker = Listed(n, ZoSaveDirName());
    const McDirEntry *iconSys = Listed(n, "icon.sys");
    const char *iconName = ZoSaveIcon.listIcon;
    int iconSize = ZoFileSize(iconName);
    const McDirEntry *icon = Listed(n, iconName);
    // Sizes are compared, not contents: a file cut short is written again, while a marker holding
    // the card machine's word instead of zero stays.
    bool needMarker = !marker || marker->size != ZOSAVE_MARKER_SIZE;
    bool needIconSys = !iconSys || iconSys->size != ZOSAVE_ICONSYS_SIZE;
    bool needIcon = !icon || static_cast<int>(icon->size) != iconSize;
    uint32_t zero = 0;
    if (needMarker && !WriteFile(ZoSaveDirName(), &zero, ZOSAVE_MARKER_SIZE))
        return 0;
    if (needIconSys && !WriteFile("icon.sys", &ZoSaveIcon, ZOSAVE_ICONSYS_SIZE))
        return 0;
    if (!needIcon)
        return 1;
    // The icon passes through render stream buffer 0, which it must fit.
    void *scratch = ZoRndrPacketBufferHalf(0);
    // Without an icon file that fits the buffer the layout cannot be completed, which counts as
    // failed.
    if (iconSize <= 0 || !scratch || iconSize > ZoRndrPacketBufferHalfSize())
        return 0;
    int ok = ZoFileLoadBuffer(iconName, scratch, iconSize) == iconSize &&
             WriteFile(iconName, scratch, iconSize);
    ZoRndrStreamSwap();
    return ok;
}

// Removes the save directory and its layout files, unchecked.
void RemoveLayout() {
    char path[40];
    std::snprintf(path, sizeof path, "/%s", ZoSaveDirName());
    // The same name means the marker inside the directory and the directory itself from the root,
    // so the root is entered before the last delete.
    if (Wait(McChdir(0, 0, path)) == 0) {
        Wait(McDelete(0, 0, ZoSaveDirName()));
        Wait(McDelete(0, 0, "icon.sys"));
        Wait(McDelete(0, 0, ZoSaveIcon.listIcon));
    }
    Wait(McChdir(0, 0, "/"));
    Wait(McDelete(0, 0, ZoSaveDirName()));
}

// How ZoSaveEnterDir ended: inside the directory or not.
int EnterDir(bool *inside) {
    *inside = false;
    // Result and inside together tell four cases: -1 outside for a failure, 0 for no directory, -1
    // inside for a directory where no file bearing its name was listed, and otherwise the count of
    // such files. ZoSaveWriteSlot mends the third case and gives up on the first.
    if (Info(0, nullptr, nullptr, nullptr) < kNoCard)
        return -1;
    // List looks in the current directory, so the root has to be current before the directory is
    // searched by name.
    if (Wait(McChdir(0, 0, "/")) != 0)
        return -1;
    char name[32], path[34], pattern[34];
    std::snprintf(name, sizeof name, "%s", ZoSaveDirName());
    std::snprintf(path, sizeof path, "/%s", name);
    std::snprintf(pattern, sizeof pattern, "%s*", name);
    int found = List(name);
    if (found == 0)
        return 0;
    if (found < 0 || Wait(McChdir(0, 0, path)) != 0)
        return -1;
    *inside = true;
    int n = List(pattern);
    return n > 0 ? n : -1;
}

} // namespace

int ZoSaveCardPresentPort(int port) {
    // kNoCard itself and the results above it still count as a card being there.
    return Info(port, nullptr, nullptr, nullptr) >= kNoCard ? 1 : 0;
}

int ZoSaveCardPresent() {
    return ZoSaveCardPresentPort(0);
}

int ZoSaveCardIsPs2() {
    int type = 0, free = 0, format = 0;
    return Info(0, &type, &free, &format) >= kNoCard && type == MC_TYPE_PS2 ? 1 : 0;
}

int ZoSaveCardIsFormatted(int port) {
    if (!ZoSaveCardIsPs2())
        return 0;
    int type = 0, free = 0, format = 0;
    return Info(port, &type, &free, &format) >= kNoCard && type == MC_TYPE_PS2 && format == 1 ? 1
                                                                                              : 0;
}

int ZoSaveCardReady() {
    return ZoSaveCardIsFormatted(0);
}

// A minimum below 1 asks for the free space itself, a higher one for yes or no: with 300 free, 0
// gives 300, 100 gives 1 and 400 gives 0. A card that is not ready gives 0 either way.
int ZoSaveCardFree(int minimum) {
    if (!ZoSaveCardReady())
        return 0;
    int type = 0, free = 0, format = 0;
    if (Info(0, &type, &free, &format) < kNoCard || type != MC_TYPE_PS2 || format != 1)
        return 0;
    if (minimum < 1)
        return free;
    return free >= minimum ? 1 : 0;
}

int ZoSaveCardFreePort(int, int minimum) {
    return ZoSaveCardFree(minimum);
}

int ZoSaveCardFormatPort(int port) {
    return Wait(McFormat(port, 0)) == 0 ? 1 : 0;
}

int ZoSaveCardFormat() {
    return ZoSaveCardFormatPort(0);
}

int ZoSaveCardUnformat() {
    return Wait(McUnformat(0, 0)) == 0 ? 1 : 0;
}

int ZoSaveCardUnformatPort(int) {
    return ZoSaveCardUnformat();
}

// Also moves the card's current directory: into the save directory when the result is above 0, to
// the root when it is 0.
int ZoSaveEnterDir() {
    bool inside;
    return EnterDir(&inside);
}

int ZoSaveSlotsUsed() {
    bool inside;
    int n = EnterDir(&inside);
    if (n <= 0)
        return 0;
    // Slots, not files: a slot may hold an older file beside its newest.
    int used = 0;
    for (int slot = 0; slot < ZOSAVE_SLOTS; slot++) {
        char base[32];
        SlotBase(base, slot);
        for (int i = 0; i < n && i < ZOSAVE_DIR_ENTRIES; i++)
            if (std::strncmp(ZoSaveStatus.dir[i].name, base, std::strlen(base)) == 0) {
                used++;
                break;
            }
    }
    return used;
}

// Keeps a fixed order: directory, layout, clearing the slot down to one file, new file, read-back,
// removal of the old file. The one file kept is not touched until the read-back has passed, so a
// failure before that leaves the previous save readable. With size 0 data may be null, and the
// file is its trailer alone.
int ZoSaveWriteSlot(int slot, const void *data, int size) {
    if (slot < 0 || slot >= ZOSAVE_SLOTS || size < 0 || (size > 0 && !data))
        return 0;
    bool inside;
    int c = EnterDir(&inside);
    if (c == -1 && !inside)
        return 0;
    if (c == 0) {
        char path[34];
        std::snprintf(path, sizeof path, "/%s", ZoSaveDirName());
        if (Wait(McChdir(0, 0, "/")) != 0 || Wait(McMkdir(0, 0, ZoSaveDirName())) != 0 ||
            Wait(McChdir(0, 0, path)) != 0)
            return 0;
        if (!WriteLayout()) {
            RemoveLayout(); // no half-made directory stays behind
            return 0;
        }
    } else if (!WriteLayout()) {
        // A directory without its marker (or with parts cut short) is mended.
        return 0;
    }
    char names[2][32];
    int count = SlotFilesNow(slot, names);
    while (count >= 2) {
        // The newer of two was never checked.
        if (Wait(McDelete(0, 0, names[0])) != 0)
            return 0;
        // names is out of date after the delete, so the slot is listed again; the loop ends with
        // one file or none.
        count = SlotFilesNow(slot, names);
    }
    if (count < 0)
        return 0;
    char base[32], name[32];
    SlotBase(base, slot);
    int len = static_cast<int>(std::strlen(base));
    int generation = 0;
    if (count == 1) {
        int g = SlotGeneration(names[0], len);
        // A kept file marked b has generation 1, so the new one gets 2 and ends in c. After the
        // last mark it starts at a again.
        generation = g < 0 ? 0 : (g + 1) % ZOSAVE_GENERATIONS;
    }
    std::snprintf(name, sizeof name, "%.30s%c", base, static_cast<char>('a' + generation));
    uint32_t trailer[2] = {static_cast<uint32_t>(generation),
                           ZoSaveWordSum(data, size, static_cast<uint32_t>(generation))};
    int fd = Wait(McOpen(0, 0, name, MC_OPEN_CREATE));
    if (fd < 0)
        return 0;
    // A stop between the two writes leaves a file without its trailer, which ZoSaveReadSlot passes
    // over.
    if (Wait(McWrite(fd, data, size)) != size ||
        Wait(McWrite(fd, trailer, ZOSAVE_TRAILER_SIZE)) != ZOSAVE_TRAILER_SIZE) {
        Close(fd);
        return 0;
    }
    if (Close(fd) < 0 || !CheckFile(name, size, generation))
        return 0;
    // names was filled before the new file was made, so names[0] is still the old one. Listing
    // again here would put the new file first.
    if (count == 1 && Wait(McDelete(0, 0, names[0])) != 0)
        return 0;
    return 1;
}

// size must be the size the slot was written with, since the trailer is expected right behind the
// data. buffer is filled before the check, so with a result of 0 it may hold a rejected file.
int ZoSaveReadSlot(int slot, void *buffer, int size) {
    if (slot < 0 || slot >= ZOSAVE_SLOTS || size < 0 || (size > 0 && !buffer))
        return 0;
    bool inside;
    if (EnterDir(&inside) <= 0)
        return 0;
    char names[2][32], base[32];
    if (SlotFilesNow(slot, names) <= 0)
        return 0;
    SlotBase(base, slot);
    int len = static_cast<int>(std::strlen(base));
    for (const char *name : names) {
        if (!name[0])
            continue;
        int generation = SlotGeneration(name, len);
        int fd = Wait(McOpen(0, 0, name, MC_OPEN_READ));
        if (fd < 0)
            continue;
        uint8_t trailer[ZOSAVE_TRAILER_SIZE];
        int got = Wait(McRead(fd, buffer, size));
        int tail = got == size ? Wait(McRead(fd, trailer, ZOSAVE_TRAILER_SIZE)) : -1;
        // The close stands first in the test, so a short read gives its descriptor back too.
        if (Close(fd) < 0 || got != size || tail != ZOSAVE_TRAILER_SIZE)
            continue;
        uint32_t gen, sum;
        std::memcpy(&gen, trailer, 4);
        std::memcpy(&sum, trailer + 4, 4);
        // The trailer must agree with the mark in the name and with the data; the first file that
        // does ends the search.
        if (static_cast<int>(gen) == generation && sum == ZoSaveWordSum(buffer, size, gen))
            return 1;
    }
    return 0;
}

int ZoSaveDeleteSlot(int slot) {
    if (slot < 0 || slot >= ZOSAVE_SLOTS)
        return 0;
    bool inside;
    if (EnterDir(&inside) <= 0)
        return 0;
    char names[2][32];
    int count = SlotFilesNow(slot, names);
    if (count <= 0)
        return 0;
    // Deletes the newest file and lists again until none is left, so a slot with more than two
    // files is cleared too.
    while (count > 0) {
        if (Wait(McDelete(0, 0, names[0])) < 0)
            return 0;
        count = SlotFilesNow(slot, names);
    }
    char pattern[40];
    std::snprintf(pattern, sizeof pattern, "%sslot*", ZoSaveDirName());
    // A failed listing is below 0 and leaves the layout alone, as other slots may still have
    // files. The 1 that follows speaks for the slot, whatever became of the layout.
    if (List(pattern) == 0)
        RemoveLayout(); // that was the last slot
    return 1;
}
