// The streaming system's command channel. Commands are built under the
// engine's lock hooks, from SOUND_StartCommand to SOUND_EndCommand, so no
// interrupt-driven code sees half a command; flushes are serialised by a
// binary semaphore shared by the main and the background thread. The
// background thread runs in slices and may be suspended inside a flush: a
// flush that finds one in progress resumes it until the semaphore is free
// (the emergency flush). The status decoder runs as the remote call's
// completion, outside both threads, and takes no lock; the RPC-pending flag
// hands over between the two.
//
// Two rules keep the channel from locking itself up. The flush's own status
// request is appended only when its four words fit; with less room the
// buffer goes without it and the request rides with the next flush, so a
// flush never reaches the full-buffer path and never waits on its own
// semaphore. And an open command remembers whether it still holds the lock:
// a full buffer whose flush was refused releases the lock but keeps the
// command open, so the SOUND_EndCommand that finally closes it must not
// release the lock a second time.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/api.h"
#include "zoerror.h"
#include "zostream_local.h"
#include "zothread.h"

SoundLib soundLib;
int &SOUND_WriteIndex = soundLib.writeIndex;
uint8_t (&SOUND_SPUChannelState)[SOUND_SPU_CHANNELS] = soundLib.spuChannelState;
uint32_t (&SOUND_FileReply)[6] = soundLib.fileReply;

void ZoStreamStateReset() {
    // An answer still on its way (a flush that did not wait) lands first:
    // taken after the rebuild, the run before's streams would play in the
    // next run's tables.
    while (soundLib.rpcPending && hw::sif::CheckStatRpc(&soundLib.client))
        hw::kernel::Poll();
    // Rebuilt in place: the record is too big for a temporary on a console
    // thread's stack.
    SoundLoadStateRelease();
    std::destroy_at(&soundLib);
    std::construct_at(&soundLib);
}

namespace {

SoundLib &L = soundLib;

constexpr int kStatusRequestWords = 4; // command 9: id, count, two words
constexpr int kBindIdle = 10000;
constexpr int kStartPriority = 40;

void Release() {
    if (L.flushSema >= 0)
        hw::kernel::SignalSema(L.flushSema);
    L.flushNesting--;
}

// The counts of a block, checked against its 512 words before anything of
// it is taken; false for a block that would send the decoder outside it.
bool CountsFit(const uint32_t *w, int *n, int *m, int *p) {
    *n = int(w[0] & 0xFF);
    const int b = 9 * *n;
    if (b + 67 >= SOUND_STATUS_WORDS)
        return false;
    const uint32_t mm = w[b + 67];
    if (mm > uint32_t(SOUND_STATUS_WORDS) || b + 130 + int(mm) >= SOUND_STATUS_WORDS)
        return false;
    *m = int(mm);
    const uint32_t pp = w[b + 130 + *m];
    if (pp > uint32_t(SOUND_STATUS_WORDS) || b + 131 + *m + 3 * int(pp) + 3 >= SOUND_STATUS_WORDS)
        return false;
    *p = int(pp);
    return true;
}

// A value the EE has just set is left alone by one block.
void TakeAddress(uint32_t *address, uint8_t *justSet, uint32_t value) {
    if (*justSet)
        *justSet = 0;
    else
        *address = value;
}

} // namespace

void SoundLine(const char *format, ...) {
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text - 1, format, ap);
    va_end(ap);
    std::strcat(text, "\n");
    ZoConsolePrintf("%s", text);
}

int SoundSend(int id, std::initializer_list<uint32_t> words) {
    SOUND_StartCommand(id);
    for (uint32_t w : words)
        SOUND_AddData(int(w));
    return SOUND_EndCommand();
}

bool SoundChannelOk(uint32_t channel) {
    return (channel & 0xFFFF) < uint32_t(SOUND_SPU_CHANNELS);
}

void SOUND_Lock() {}
void SOUND_Unlock() {}

int SOUND_InitIOP() {
    SOUND_Lock();
    SoundClearSpu();
    SoundClearStreams();
    L.spuLoadAddress = SOUND_SPU_FIRST_ADDRESS;
    L.threadPriority = kStartPriority;
    L.loadCounter = 0;
    L.moduleStarted = 0;
    L.fast = SoundLib::FastLoad{};
    L.fileIdCounter = 0;
    L.nameIdCounter = 0;
    hw::sif::InitRpc(0);
    for (;;) {
        if (hw::sif::BindRpc(&L.client, SOUND_SERVER, 0) < 0) {
            SoundLine("error: sceSifBindRpc ");
            for (;;)
                hw::kernel::SleepThread();
        }
        if (L.client.server)
            break;
        for (int i = 0; i < kBindIdle; i++)
            hw::kernel::Poll();
    }
    return 0;
}

void SOUND_InitFlushSemaphore(int threadId) {
    L.flushSema = hw::kernel::CreateSema(1, 1);
    L.backgroundThread = threadId;
}

void SOUND_StartCommand(int id) {
    id = int16_t(id);
    if (L.openId != -1) {
        SoundLine(">>>>> ERROR: SOUND_StartCommand");
        SoundLine("Previous command (%d) not completed", L.openId);
        SoundLine("To complete a command, it must end with SOUND_EndCommand");
        return;
    }
    ZoLockHook();
    L.openHoldsLock = true;
    L.openId = id;
    L.dataCount = 0;
}

namespace {

bool Refused(const char *who) {
    if (L.bufferFull != 1)
        return false;
    SoundLine("Error: %s", who);
    SoundLine("RPC buffer full. Call SOUND_FlushIOPCommand");
    return true;
}

void Append(uint32_t word) {
    // An open command can never outgrow the buffer it must fit into.
    if (L.dataCount < SOUND_BUFFER_WORDS)
        L.data[L.dataCount++] = uint16_t(word);
}

} // namespace

void SOUND_AddData(int value) {
    if (!Refused("SOUND_AddData"))
        Append(uint32_t(value));
}

void SOUND_AddLongData(uint32_t value) {
    if (Refused("SOUND_AddLongData"))
        return;
    Append(value >> 16);
    Append(value);
}

int SOUND_AddString(const char *text) {
    if (Refused("SOUND_AddString"))
        return 0;
    const int length = int(std::strlen(text));
    const int words = (length + 2) / 2;
    for (int i = 0; i < words; i++) {
        const int at = 2 * i;
        uint32_t w = uint8_t(text[at]);
        if (at + 1 <= length) // the terminator is the last byte written
            w |= uint32_t(uint8_t(at + 1 < length ? text[at + 1] : 0)) << 8;
        Append(w);
    }
    return words;
}

int SOUND_EndCommand() {
    if (L.openId == -1) {
        SoundLine(">>>>> ERROR: SOUND_EndCommand");
        SoundLine("This function is called before a SOUND_StartCommand has");
        SoundLine("been called. Exiting");
        return -1;
    }
    if (SOUND_WriteIndex + L.dataCount + 3 >= SOUND_BUFFER_WORDS) {
        SoundLine("*** Function:SOUND_EndCommand - IOP Buffer full ***");
        L.statusQueued = 1;
        while (L.rpcPending)
            hw::kernel::Poll();
        const int sent = SOUND_FlushIOPCommand(0);
        L.statusQueued = 0;
        if (sent == -1) {
            L.bufferFull = 1;
            SoundLine("SOUND_FlushIOPCommand busy. Could not flush");
            if (L.openHoldsLock) {
                L.openHoldsLock = false;
                ZoUnlockHook();
            }
            return -1;
        }
        SoundLine("SOUND_FlushIOPCommand called. Buffer now empty");
    }
    L.bufferFull = 0;
    uint16_t *at = L.buffer + 2 + SOUND_WriteIndex;
    at[0] = uint16_t(L.openId);
    at[1] = uint16_t(L.dataCount);
    std::memcpy(at + 2, L.data, size_t(L.dataCount) * 2);
    SOUND_WriteIndex += 2 + L.dataCount;
    L.commandCount++;
    L.dataCount = 0;
    L.openId = -1;
    if (L.openHoldsLock) {
        L.openHoldsLock = false;
        ZoUnlockHook();
    }
    return 0;
}

void SOUND_RequestStatus(int stream, int value) {
    if (stream != -1) {
        L.loadStatus = 1;
        L.lastLoadedItem = -1;
    }
    SOUND_StartCommand(9);
    SOUND_AddData(stream);
    SOUND_AddData(value);
    SOUND_EndCommand();
    L.statusQueued = 1;
}

int SOUND_FlushIOPCommand(int mode) {
    SOUND_Lock();
    if (L.flushNesting != 0)
        SoundLine("InFlush!");
    if (L.flushSema >= 0) {
        if (L.flushNesting != 0) {
            ZoConsolePrintf("Initiating emergency flush\r\n");
            hw::kernel::ResumeThread(L.backgroundThread);
            hw::kernel::WaitSema(L.flushSema);
            hw::kernel::SuspendThread(L.backgroundThread);
            ZoConsolePrintf("Recovered from emergency flush\r\n");
        } else {
            hw::kernel::WaitSema(L.flushSema);
        }
    }
    L.flushNesting++;
    if (mode == 0) {
        while (L.rpcPending)
            hw::kernel::Poll();
    } else if (L.rpcPending) {
        Release();
        return -1;
    }
    if (hw::sif::CheckStatRpc(&L.client)) {
        Release();
        return -1;
    }
    if (!L.statusQueued && SOUND_WriteIndex + kStatusRequestWords <= SOUND_BUFFER_WORDS - 2)
        SOUND_RequestStatus(-1, 0);
    L.statusQueued = 0;
    ZoLockHook();
    L.buffer[0] = SOUND_BUFFER_MAGIC;
    L.buffer[1] = uint16_t(L.commandCount);
    std::memcpy(L.sendBuffer, L.buffer, size_t(SOUND_WriteIndex + 2) * 2);
    L.rpcPending = 1;
    const int sent = SOUND_WriteIndex;
    SOUND_WriteIndex = 0;
    L.commandCount = 0;
    ZoUnlockHook();
    // A call refused outside (the server gone) brings no reply to wait for.
    if (hw::sif::CallRpc(&L.client, 0, mode, L.sendBuffer, sizeof L.sendBuffer, L.statusBlock,
                         sizeof L.statusBlock, SOUND_RPCDone, nullptr) < 0)
        L.rpcPending = 0;
    Release();
    return sent;
}

int SOUND_Flush(int mode) {
    return SOUND_FlushIOPCommand(mode);
}

int SOUND_CallIOP(int functionNumber, void *buffer, int mode) {
    hw::sif::CallRpc(&L.client, functionNumber, mode, buffer, sizeof L.sendBuffer, L.statusBlock,
                     sizeof L.statusBlock, SOUND_RPCDone, nullptr);
    return 0;
}

int SOUND_IsRPCBusy() {
    return L.rpcPending;
}

void *SOUND_GetStatusBuffer() {
    return L.statusBlock;
}

void SOUND_RPCDone(void *) {
    SOUND_ProcessStatus();
}

int SOUND_GetCommandCount() {
    return L.commandCount;
}

int SOUND_GetBufferFillPercent() {
    return (SOUND_WriteIndex + 2) * 100 / SOUND_BUFFER_WORDS;
}

int SOUND_GetMapOffset() {
    return L.mapOffset;
}

uint32_t SOUND_GetStatusSequence() {
    return L.lastSequence;
}

void SOUND_ProcessStatus() {
    L.rpcPending = 0;
    L.lastError = 0;
    const uint32_t *w = L.statusBlock;
    int n, m, p;
    if (!CountsFit(w, &n, &m, &p)) {
        SoundLine(">>>>> ERROR: SOUND_ProcessStatus");
        SoundLine("Status block counts do not fit in %d bytes - block ignored", SOUND_STATUS_BYTES);
        return;
    }
    const int b = 9 * n;
    if (w[b + 1] == L.lastSequence)
        return;
    L.lastSequence = w[b + 1];
    SoundDecodeStreams(w, n);
    L.lastLoadedItem = int32_t(w[b + 2]);
    L.loadStatus = uint8_t(w[b + 3]);
    TakeAddress(&L.spuLoadAddress, &L.spuLoadSet, w[b + 4]);

    // The load information record: words, with bytes 4, 16 and 17 inside.
    uint32_t *info = L.loadInfo;
    info[0] = w[b + 9];
    info[2] = w[b + 10];
    std::memcpy(info + 33, w + b + 12, 9 * 4);
    std::memcpy(info + 24, w + b + 21, 9 * 4);
    std::memcpy(info + 6, w + b + 30, 9 * 4);
    std::memcpy(info + 15, w + b + 39, 9 * 4);
    auto *bytes = reinterpret_cast<uint8_t *>(info);
    bytes[17] = uint8_t(w[b + 48]);
    bytes[16] = uint8_t(w[b + 49]);
    L.loadInfo[43] = w[b + 11]; // taken by the load record reader only
    L.streamWide0 = w[b + 50];
    SOUND_FileReply[2] = w[b + 51] & 0xFF;
    SOUND_FileReply[3] = w[b + 51] >> 8;
    SOUND_FileReply[1] = w[b + 52];
    SOUND_FileReply[0] = w[b + 53];
    info[5] = w[b + 54];
    info[3] = w[b + 55];
    TakeAddress(&L.eeLoadAddress, &L.eeLoadSet, w[b + 56]);
    TakeAddress(&L.address125, &L.address125Set, w[b + 57]);
    L.discError = w[b + 58] & 1;
    L.discLoading = (w[b + 58] >> 1) & 1;
    L.discInvalid = (w[b + 58] >> 2) & 1;
    bytes[4] = uint8_t(w[b + 59]);
    L.streamWide61 = w[b + 61];
    L.streamWide62 = w[b + 62];
    std::memcpy(L.fourValues, w + b + 63, sizeof L.fourValues);
    for (int i = 0; i < m && i < SOUND_STREAM_CHANNELS; i++)
        L.stream[i].listValue = w[b + 68 + i];
    L.streamWide69 = w[b + 69 + m];
    for (int i = 0; i < SOUND_SPU_CHANNELS; i++)
        L.spu[i].spuAddress = w[b + 70 + m + i];
    L.extra[8] = w[b + 119 + m];
    L.extra[9] = w[b + 120 + m];
    std::memcpy(L.extra, w + b + 121 + m, 8 * 4);
    L.extra[10] = w[b + 129 + m];
    L.packetCount = p;
    for (int i = 0; i < p; i++) {
        const uint32_t *r = w + b + 131 + m + 3 * i;
        L.packets[i][0] = r[1];
        L.packets[i][1] = r[2];
        L.packets[i][2] = r[0];
    }
    const int q = b + 131 + m + 3 * p;
    L.extraByte = uint8_t(w[q]);
    L.cdValue = w[q + 1];
    L.cdValueIndex = q + 1;
    L.mapOffset = q + 4 < SOUND_STATUS_WORDS ? q + 4 : 0;
    SOUND_FileReply[4] = w[q + 2];
    SOUND_FileReply[5] = w[q + 3];
    SoundDecodeSpuStates(w + b + 6);
}
