#pragma once
// The save and load driver: requests raised by the card screens become card
// machine operations; the game's block is saved followed by its word sum.
#include <cstdint>

typedef uint32_t (*ApiSaveValueFn)();
typedef void (*ApiSaveDisplayFn)();

struct ApiSaveTimers {
    float first;  // the progress message's minimum time
    float second; // the result message's time
};

struct ApiSaveState {
    int32_t slotCount;
    int32_t slot;
    int32_t loadRequest, loadInProgress, loadFailed, loadCorrupt;
    int32_t saveRequest, saveInProgress, saveFailed;
    int32_t deleteRequest, deleteInProgress, deleteFailed;
    int32_t formatRequest, formatInProgress, formatFailed, formatDone;
    int32_t autosaveRequest, autosavePending;
    float autosaveDelay, autosaveNotice;
    int32_t autosaveNoticeShown, autosaveDisabledNotice;
    int32_t cardChanged;
    ApiSaveTimers load, save, format, del;
    ApiSaveValueFn valueFn;
    uint8_t *gameData;
    int32_t dataSize;
    uint8_t *saveBuffer;   // data size + 4
    uint8_t *secondBuffer; // second block + 4
    ApiSaveDisplayFn displayFn;
    int32_t announceAutosave;
};

extern ApiSaveState &ApiSave;

void apisaveReset();
void apisaveInit(int slotCount, ApiSaveValueFn value, void *gameData, int dataSize, int announce,
                 ApiSaveDisplayFn display);
int apisaveInitEx(int slotCount, ApiSaveValueFn value, void *gameData, int dataSize,
                  int secondBlock, int secondSize, int announce, ApiSaveDisplayFn display);
void apisaveUpdate();
void apisaveProcess();
// The sum, wrapping at 32 bits, of the block's little-endian words.
uint32_t apisaveChecksum(const void *data, int size);
