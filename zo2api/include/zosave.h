#pragma once
// The game's saves on the memory card in port 0: the save directory, its
// "icon.sys" record, a polled card machine (one card call a poll) and a
// family of blocking slot-file operations.
//
// A game file is "qf" + slot (2 digits) + the save's value (11 octal digits,
// least significant first) + a generation mark; its data is the caller's
// bytes followed by a trailer {generation, word sum}. A save writes the next
// generation, reads it back and checks it before the older file goes, so a
// save cut short never loses the previous good one.
#include <cstdint>

#include "libmc.h"

constexpr int ZOSAVE_SLOTS = 6;
constexpr int ZOSAVE_DIR_ENTRIES = 18;
constexpr int ZOSAVE_ICONSYS_SIZE = 964;
constexpr int ZOSAVE_MARKER_SIZE = 4;
constexpr int ZOSAVE_TRAILER_SIZE = 8;   // generation, word sum
constexpr int ZOSAVE_GENERATIONS = 26;   // marks 'a'..'z', taken in a ring
constexpr int ZOSAVE_GAME_NAME_LEN = 16; // "qf" + 2 + 11 + mark

// Operation results.
enum {
    ZOSAVE_OK = 0,
    ZOSAVE_FORMAT_FAILED = 1,
    ZOSAVE_LOAD_FAILED = 2,
    ZOSAVE_SAVE_FAILED = 3,
    ZOSAVE_DELETE_FAILED = 4,
    ZOSAVE_NO_DIRECTORY = 5,
    ZOSAVE_DAMAGED = 6,
};

// The console browser's save-icon record.
struct ZoSaveIconSys {
    char magic[4]; // "PS2D"
    uint16_t reserved0;
    uint16_t secondLine; // byte offset of the title's second line
    uint32_t reserved1;
    uint32_t transparency;
    uint32_t background[4][4];
    float lightDir[3][4];
    float lightColour[3][4];
    float ambient[4];
    uint8_t title[68];
    char listIcon[64];
    char copyIcon[64];
    char deleteIcon[64];
    uint8_t reserved2[512];
};
static_assert(sizeof(ZoSaveIconSys) == ZOSAVE_ICONSYS_SIZE);

struct ZoSaveStatusRec {
    int32_t state;                       // 0 not started, 1 idle, 2.. waiting for a card call
    int32_t result;                      // ZOSAVE_*
    int32_t cardType, freeKB, formatted; // -1 while no card is known
    int32_t changed;                     // 1 for one poll after a removal or insertion
    int32_t slotLost;                    // 1 for one poll when the last slot was forgotten
    int32_t anyGameFile;
    int32_t damaged;
    int32_t lastSlot;
    int32_t saving;
    int32_t idlePolls;
    int32_t iconLoaded;
    const void *iconData;
    int32_t iconSize;
    int32_t usedKB;
    McDirEntry dir[ZOSAVE_DIR_ENTRIES];
    // The current operation.
    int32_t slot;
    void *buffer;
    int32_t size;
    char name[32];
    int32_t fd;
};

struct ZoSaveSlotInfo {
    int32_t present;
    uint32_t value;
    int32_t sec, min, hour, day, month, year;
    char name[32];
};

extern ZoSaveStatusRec &ZoSaveStatus;
extern ZoSaveSlotInfo (&ZoSaveSlots)[ZOSAVE_SLOTS];
extern ZoSaveIconSys &ZoSaveIcon; // the image that saves write

void ZoSaveReset(); // back to the start: names, record, machine stopped

int ZoSaveLoadIcon(const char *name, void *buffer);
int ZoSaveSetNames(const char *, const char *, const char *, const char *dir, const char *icon,
                   const char *title, int lineBreak);
void ZoSaveSetDirName(const char *dir);
void ZoSaveUpdate();
void ZoSaveStartFormat();
void ZoSaveStartLoad(int slot, void *buffer, int size);
void ZoSaveStartSave(int slot, void *buffer, int size, uint32_t value);
int ZoSaveStartResave(void *buffer, int size, uint32_t value);
void ZoSaveStartDelete(int slot);

// Names.
const char *ZoSaveDirName();
void ZoSaveGameFileName(char *out, int slot, uint32_t value, int generation); // 32 bytes
int ZoSaveGeneration(const char *name); // the mark's generation, -1 without one
// 1 when generation a is newer than b (in the ring).
int ZoSaveNewer(int a, int b);
// The trailer's sum: the 32-bit little-endian words of the data (a short last
// word padded with zeros) and the generation, wrapping.
uint32_t ZoSaveWordSum(const void *data, int size, uint32_t generation);

// Blocking operations.
int ZoSaveCardPresent();
int ZoSaveCardPresentPort(int port);
int ZoSaveCardIsPs2();
int ZoSaveCardIsFormatted(int port);
int ZoSaveCardReady();
int ZoSaveCardFree(int minimum);
int ZoSaveCardFreePort(int port, int minimum);
int ZoSaveCardFormat();
int ZoSaveCardFormatPort(int port);
int ZoSaveCardUnformat();
int ZoSaveCardUnformatPort(int port);
int ZoSaveEnterDir();
int ZoSaveSlotsUsed();
int ZoSaveWriteSlot(int slot, const void *data, int size);
int ZoSaveReadSlot(int slot, void *buffer, int size);
int ZoSaveDeleteSlot(int slot);
