// The sound module's start, the load counter it writes by DMA, PCM playback
// without a stream, WAV headers, the surround entry points (not enabled) and
// the start of the stream-file layer.
#include <cstring>

#include "platform/api.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zofile_ps2.h"
#include "zosound.h"
#include "zostream_local.h"
#include "zosysheap_ps2.h"

namespace {

// Waits for loads to finish and reports on them, and sends the module its start-up and PCM
// commands. The module bumps a counter word in main memory; the wait functions compare it with the
// value last seen in L.loadCounter and, when it moved, look at the load record decoded from the
// status block. WaitBegin prepares such a wait, WaitStep does one turn of it, and the public
// function switches the counter off again unless told to keep it. SOUND_GetLoadRecord and
// SOUND_ReadLoadRecord offer the same record without waiting, as a pair.
SoundLib &L = soundLib;

constexpr int kPriorityMax = 126;
constexpr uint8_t kLoadNotReady = 124;

// The word the module writes lies in main memory, where its DMA reaches;
// it is read through a volatile view each time (the model keeps one
// coherent copy, so the cached view reads what the module wrote).
volatile uint32_t *CounterWord() {
    if (!L.loadCounterWord) {
        // Made on first use. 64 bytes at a 64-byte boundary give the word a data cache line to
        // itself, so no neighbouring data shares the line the DMA writes to.
        L.loadCounterWord = static_cast<uint32_t *>(ZoSysMemAlign(64, 64));
        if (L.loadCounterWord)
            *L.loadCounterWord = 0;
    }
    return L.loadCounterWord;
}

uint32_t CounterValue() {
    volatile uint32_t *w = CounterWord();
    // Without memory for the word the counter reads as a constant 0, so it is never seen to move.
    return w ? *w : 0;
}

void SurroundReport() {
    SoundLine("ERROR: SOUND_Init_EE_Surround");
    SoundLine("Surround not enabled. Set SOUND_SURROUND_ENABLE to 1 (in Sound)");
}

} // namespace

void SoundLoadStateRelease() {
    ZoSysFree(L.loadCounterWord);
    // Cleared so that the next use makes a fresh word instead of reading freed memory.
    L.loadCounterWord = nullptr;
}

int SOUND_IOPInit(int a, int b, int c) {
    // The priority travels with the start command, so a value given to SOUND_SetThreadPriority
    // beforehand takes effect here; once moduleStarted is set, changes go out as command 98
    // instead.
    SoundSend(12, {uint32_t(a), uint32_t(b), uint32_t(c), uint32_t(L.threadPriority)});
    L.moduleStarted = 1;
    return 0;
}

int SOUND_SetThreadPriority(int priority) {
    if (priority < 0 || priority > kPriorityMax) {
        SoundLine(">>>>>Error: SOUND_SetThreadPriority");
        SoundLine("Thread priority (%d) out of range", priority);
        SoundLine("Value must range from 0->126");
        return -1;
    }
    if (L.moduleStarted)
        SoundSend(98, {uint32_t(priority)});
    else
        L.threadPriority = priority;
    return 0;
}

int SOUND_EnableLoadCounter() {
    volatile uint32_t *w = CounterWord();
    SOUND_StartCommand(73);
    // Address 0 is also what SOUND_DisableLoadCounter sends, so a failed allocation leaves the
    // counter off.
    SOUND_AddLongData(w ? ZoAddr(const_cast<uint32_t *>(w)) : 0);
    return SOUND_EndCommand();
}

int SOUND_DisableLoadCounter() {
    SOUND_StartCommand(73);
    SOUND_AddLongData(0);
    return SOUND_EndCommand();
}

void SOUND_LoadCounterSnapshot() {
    L.loadCounter = CounterValue();
}

int SOUND_LoadCounterChanged() {
    const uint32_t now = CounterValue();
    // Tested for inequality, so wrapping past zero does no harm. Several loads between two calls
    // count as one change, and each change is reported once.
    if (now == L.loadCounter)
        return 0;
    L.loadCounter = now;
    return 1;
}

int SOUND_GetLastLoadedItem() {
    return L.lastLoadedItem;
}

namespace {

// One turn of the waits' loop: when the load counter moved, the loaded item
// ends the wait (its number + 1) unless it is not ready yet, when its status
// is asked for again; 0 to go on waiting.
int WaitStep(int stream, bool onlyThis) {
    if (SOUND_LoadCounterChanged()) {
        const int item = SOUND_GetLastLoadedItem();
        if (item != -1) {
            ZoConsolePrintf("a=%x\n", unsigned(item));
            if (!onlyThis || item == stream) {
                uint32_t record[44];
                SOUND_GetLoadInfo(record);
                // Byte 4 of the record is the load's status.
                if (reinterpret_cast<const uint8_t *>(record)[4] != kLoadNotReady)
                    return item + 1;
                SOUND_RequestStatus(item, 0);
            }
        }
        SOUND_FlushIOPCommand(0);
        SOUND_CheckCDError();
    } else if (!SOUND_IsRPCBusy()) {
        // The stream state the callers test comes from status blocks, so an idle turn asks for
        // another one; otherwise their loops would keep seeing old values.
        SOUND_FlushIOPCommand(1); // a new status while waiting
    }
    hw::kernel::Poll();
    return 0;
}

void WaitBegin(int keepCounter) {
    while (SOUND_IsRPCBusy())
        hw::kernel::Poll();
    if (!keepCounter)
        SOUND_EnableLoadCounter();
    SOUND_RequestStatus(-1, 0);
    SOUND_FlushIOPCommand(0);
    // Taken last, so that only counter moves after this point end the wait.
    SOUND_LoadCounterSnapshot();
}

} // namespace

int SOUND_WaitforFileToLoad(int channel, int keepCounter) {
    // The low byte is the stream, the next byte asks for that stream alone: 0x103 waits for item
    // 3, 0x003 lets any loaded item end the wait.
    const int stream = channel & 0xFF;
    const bool onlyThis = (channel >> 8 & 0xFF) != 0;
    if (stream >= L.streamLimit) {
        SoundLine(">>>>> ERROR: SOUND_WaitforFileToLoad");
        SoundLine("Stream channel 0x%x out of range", unsigned(channel));
        return -1;
    }
    WaitBegin(keepCounter);
    int result = 0;
    SoundStreamInfo info;
    SOUND_GetStreamInfo(stream, &info);
    // The result stays 0 when the stream stops playing before a load has ended the wait.
    while (info.playState != 0) {
        if ((result = WaitStep(stream, onlyThis)) != 0)
            break;
        SOUND_GetStreamInfo(stream, &info);
    }
    if (!keepCounter) {
        SOUND_DisableLoadCounter();
        SOUND_FlushIOPCommand(0);
    }
    return result;
}

int SOUND_WaitForLoadStatus(int keepCounter) {
    WaitBegin(keepCounter);
    SoundStreamInfo info;
    int result = SOUND_GetStreamInfo(0, &info);
    while (info.loadStatus == 1) {
        if (WaitStep(0, false) != 0)
            break;
        result = SOUND_GetStreamInfo(0, &info);
    }
    if (!keepCounter) {
        SOUND_DisableLoadCounter();
        result = SOUND_FlushIOPCommand(0);
    }
    return result;
}

void SOUND_GetLoadInfo(uint32_t record[44]) {
    // Only 42 of the 44 words are filled; SOUND_ReadLoadRecord puts the noted item and value in
    // the last two.
    std::memcpy(record, L.loadInfo, 42 * 4);
}

int SOUND_GetLoadRecord() {
    const int item = SOUND_GetLastLoadedItem();
    if (item == -1) {
        L.notedItem = -1;
        return -1;
    }
    uint32_t record[44];
    SOUND_GetLoadInfo(record);
    if (reinterpret_cast<const uint8_t *>(record)[4] == kLoadNotReady) {
        L.notedItem = item;
        L.notedValue = L.loadInfo[43];
        return 0;
    }
    // The value in word 43 tells loads apart. With 5 noted, a ready record with 6 notes 6 and
    // answers 1; asking again answers -1, as nothing new came.
    if (L.loadInfo[43] == L.notedValue)
        return -1;
    L.notedItem = item;
    L.notedValue = L.loadInfo[43];
    return 1;
}

int SOUND_ReadLoadRecord(uint32_t record[44]) {
    SOUND_GetLoadInfo(record);
    // Refused when another load has replaced the noted one since SOUND_GetLoadRecord; the first 42
    // words of record are overwritten even then.
    if (SOUND_GetLastLoadedItem() != L.notedItem || L.loadInfo[43] != L.notedValue)
        return -1;
    record[42] = uint32_t(L.notedItem);
    record[43] = L.notedValue;
    return 0;
}

int SOUND_GetExtraRecord(uint32_t record[11]) {
    // A null record is allowed for callers that want just the byte.
    if (record)
        std::memcpy(record, L.extra, sizeof L.extra);
    return L.extraByte;
}

void SOUND_GetFourValues(uint32_t out[4]) {
    std::memcpy(out, L.fourValues, sizeof L.fourValues);
}

int SOUND_InitPCMPlayBackNoStream(uint32_t size, int mode) {
    const char *fault = nullptr;
    // 2304 passes the first test but is no multiple of 2048; 6144, three blocks, is accepted. Size
    // 0 counts as too small.
    if (size < 2048)
        fault = "Size 0x%x is too small. Must be 2048 or greater";
    else if (size % 2048 != 0)
        fault = "Size 0x%x is not a multiple of 2048";
    if (fault) {
        SoundLine("SOUND_InitPCMPlayBackNoStream");
        SoundLine(fault, size);
        return -1;
    }
    if (mode != 0 && mode != 2) {
        SoundLine("SOUND_InitPCMPlayBackNoStream");
        SoundLine("Mode (0x%x) is neither SOUND_PCM or SOUND_BITSTREAM", unsigned(mode));
        return -1;
    }
    SOUND_StartCommand(77);
    SOUND_AddLongData(size);
    SOUND_AddData(mode);
    SOUND_EndCommand();
    return 0;
}

int SOUND_GetWAVHeaderinfo(const void *header, uint32_t info[3]) {
    const uint8_t *h = static_cast<const uint8_t *>(header);
    uint16_t channels;
    // Fixed offsets of the plain 44-byte header: data size at 40, channel count at 22, samples
    // from 44. Copying bytewise lets the header lie at any alignment.
    std::memcpy(&info[0], h + 40, 4);
    std::memcpy(&channels, h + 22, 2);
    info[1] = 44;
    if (channels == 1 || channels == 2) {
        // 0 for mono, 1 for stereo.
        info[2] = channels - 1u;
        return 2;
    }
    SoundLine("SOUND_GetWAVHeaderinfo");
    SoundLine("Not sure if data is Stereo or Mono");
    SoundLine("May not be a valid WAV header?");
    info[2] = 0x1234;
    return 0x1234;
}

void SOUND_Init_EE_Surround() {
    SurroundReport();
}
void SOUND_SetSurroundMode() {
    SoundLine("ERROR: SOUND_SetSurroundMode");
    SurroundReport();
}
int SOUND_GetSurroundStatus() {
    SoundLine("ERROR: SOUND_GetSurroundStatus");
    SurroundReport();
    return 0;
}
// Answers 1, unlike the status and report calls, which answer 0.
int SOUND_CreateSurround_RPCThread() {
    SoundLine("ERROR: SOUND_CreateSurround_RPCThread");
    SurroundReport();
    return 1;
}
void SOUND_Surround_Thread() {
    SoundLine("ERROR: SOUND_Surround_Thread");
    SurroundReport();
}
int SOUND_SurroundReport() {
    SurroundReport();
    return 0;
}

int StreamOpenInit(int reserve) {
    // A second call changes nothing: its reserve argument is ignored and the first voice stays.
    // After a failed module load the flag is still 0, so the call can be repeated.
    if (L.streamOpenStarted)
        return 1;
    if (ZoFileLoadIopModule("CDVDSTM.IRX", 0, nullptr) < 0) {
        SoundLine("Can't load module cdvdstm");
        return 0;
    }
    SoundLine("Loaded module cdvdstm");
    L.streamOpenStarted = 1;
    L.streamOpenVoice = reserve ? ZoSoundReserveStream(ZOSOUND_DATA) : ZoSoundGetDataStream();
    return 1;
}

int StreamOpenGetVoice() {
    return L.streamOpenStarted ? L.streamOpenVoice : -1;
}
