// The fast-load service: the sound module calls it with requests of seven
// words; a user hook may answer them. The request copy is taken without a
// lock: the arrived flag tells a copy that a request came in meanwhile.
#include <cstring>

#include "platform/api.h"
#include "zostream.h"
#include "zostream_local.h"

namespace {

SoundLib::FastLoad &FL = soundLib.fast;

constexpr uint32_t kDataWritten = 999; // the request reports data written into main memory
constexpr int kRequestWords = 7;
constexpr int kTypeNext = 2, kTypeHeld = 3, kTypeRun = 4;

// Request words 0-3 land in record[0..3] and words 4-6 in record[8..10]; record[4] keeps what the
// caller had there.
void CopyRequest(uint32_t record[11]) {
    std::memcpy(record, FL.block, 4 * sizeof(uint32_t));
    record[5] = FL.block[SOUND_FASTLOAD_THREAD];
    record[6] = FL.block[SOUND_FASTLOAD_SENT];
    record[7] = FL.block[SOUND_FASTLOAD_TYPE];
    std::memcpy(record + 8, FL.block + 8, 3 * sizeof(uint32_t));
}

// The reply holds two groups, at 2 and at 6, of a flag and three values. Outside the hook the call
// is refused: the server clears both flags just before calling the hook, so a group set earlier
// would be dropped.
int SetReply(int at, uint32_t a, uint32_t b, uint32_t c) {
    if (!FL.insideHook)
        return -1;
    FL.reply[at] = 1;
    FL.reply[at + 1] = a;
    FL.reply[at + 2] = b;
    FL.reply[at + 3] = c;
    return 0;
}

bool ThreadMissing(const char *who, const char *line) {
    if (FL.block[SOUND_FASTLOAD_THREAD])
        return false;
    SoundLine("%s", who);
    SoundLine("%s", line);
    return true;
}

} // namespace

void *SOUND_FastLoadServer(int, void *data, int size) {
    // Raised before the block is written, so a copy that this request interrupts finds the flag up
    // and starts over.
    FL.requestArrived = 1;
    uint32_t request[kRequestWords] = {};
    // The request is the module's: no more than its seven words are taken.
    if (data && size > 0)
        std::memcpy(request, data, size_t(size) < sizeof request ? size_t(size) : sizeof request);
    std::memcpy(FL.block, request, 4 * sizeof(uint32_t));
    std::memcpy(FL.block + 8, request + 4, 3 * sizeof(uint32_t));
    // A data-written report does not reach the hook and is answered with the reply words as they
    // stand.
    if (request[0] == kDataWritten) {
        hw::kernel::FlushCache(2); // the range [block 8, block 8 + block 2) is fresh
        return FL.reply;
    }
    if (FL.hook) {
        FL.reply[2] = FL.reply[6] = 0;
        FL.insideHook = 1;
        const int result = FL.hook();
        FL.insideHook = 0;
        // The result carries two things: 0x100014 gives the module 0x100010 and picks type 4 from
        // the low four bits. Low bits other than 2 or 4 leave the type alone.
        FL.reply[1] = uint32_t(result) & ~0xFu;
        if ((result & 0xF) == kTypeNext || (result & 0xF) == kTypeRun)
            FL.block[SOUND_FASTLOAD_TYPE] = uint32_t(result & 0xF);
    } else {
        FL.reply[1] = 0;
    }
    // A held type lasts until the next request answered here, then turns into type 2; this also
    // applies when the hook itself set it.
    if (FL.block[SOUND_FASTLOAD_TYPE] == kTypeHeld)
        FL.block[SOUND_FASTLOAD_TYPE] = kTypeNext;
    FL.reply[0] = FL.block[SOUND_FASTLOAD_TYPE] == kTypeNext ? 0 : 1;
    return FL.reply;
}

void SOUND_SetFastLoadHook(SoundFastLoadHook hook) {
    FL.hook = hook;
}

int SOUND_SetFastLoadReplyA(uint32_t a, uint32_t b, uint32_t c) {
    return SetReply(2, a, b, c);
}

int SOUND_SetFastLoadReplyB(uint32_t a, uint32_t b, uint32_t c) {
    return SetReply(6, a, b, c);
}

int SOUND_GetFastLoadRequest(uint32_t record[11]) {
    const int8_t arrived = FL.requestArrived;
    // The hook runs inside the server, so one copy is enough. The flag stays up, and a later call
    // from outside still reports the request.
    if (FL.insideHook) {
        CopyRequest(record);
        return arrived;
    }
    do {
        // Lowered before the copy: a request coming in meanwhile raises it again and the loop
        // copies once more.
        FL.requestArrived = 0;
        CopyRequest(record);
    } while (FL.requestArrived);
    return arrived;
}

int SOUND_SetINTERNALFastLoad(int type) {
    switch (type) {
    case 0:
    case 1:
    case 6:
    case 7:
        if (ThreadMissing("SOUND_SetINTERNALFastLoad", "EE Thread not initialised"))
            return -1;
        FL.block[SOUND_FASTLOAD_SENT] = uint32_t(type);
        SoundSend(81, {1, uint32_t(type)});
        if (type <= 1)
            FL.block[SOUND_FASTLOAD_TYPE] = kTypeRun;
        return 0;
    case 2:
    case 3:
    case 4:
        // Types 2 to 4 are not sent; the server reads them when it answers the next request, so no
        // thread is needed yet.
        FL.block[SOUND_FASTLOAD_TYPE] = uint32_t(type);
        return 0;
    default:
        SoundLine("SOUND_SetINTERNALFastLoad");
        SoundLine("type (0x%x) not valid", type);
        return -1;
    }
}

int SOUND_SetFastLoadNext(int stream) {
    if (stream < 0 || stream >= soundLib.streamLimit) {
        SoundLine(">>>>> Error: SOUND_SetFastLoadNext");
        SoundLine("Stream Channel (%d) out of range", stream);
        SoundLine("Call SOUND_SetMaxStreamLimit to allow more");
        return -1;
    }
    if (!FL.block[SOUND_FASTLOAD_THREAD])
        return -2;
    SoundSend(81, {5, uint32_t(stream)});
    return 0;
}

int SOUND_InitINTERNALFastLoad(int priority, void *stack, int stackSize) {
    const int thread = hw::kernel::CreateThread(
        SOUND_FastLoadThread, stack, uint32_t(stackSize < 0 ? 0 : stackSize), priority, nullptr);
    if (thread < 1) {
        SoundLine("SOUND_InitINTERNALFastLoad");
        SoundLine("Failed to create thread");
        return -1;
    }
    FL.thread = thread;
    // Set before the thread starts, so code running in it already finds the service counted as
    // made.
    FL.block[SOUND_FASTLOAD_THREAD] = 1;
    hw::kernel::StartThread(thread);
    FL.block[SOUND_FASTLOAD_SENT] = 0;
    SoundSend(81, {0, 0});
    return 0;
}

void SOUND_FastLoadThread(void *) {
    const int self = hw::kernel::GetThreadId();
    // The queue is tied to the thread that will sleep on it, so this has to run in the serving
    // thread itself, before the service is registered on the queue.
    hw::sif::SetRpcQueue(&FL.queue, self);
    hw::sif::RegisterRpc(&FL.serve, SOUND_FASTLOAD_SERVICE, SOUND_FastLoadServer, FL.receive,
                         sizeof FL.receive, &FL.queue);
    hw::sif::RpcLoop(&FL.queue);
}

// Each step's failure stops the closing there, the thread still counted as made.
int SOUND_CloseFastLoad() {
    if (ThreadMissing(">>>>>Error: SOUND_CloseFastLoad",
                      "Can not close FastLoad as it hasn't been started."))
        return -1;
    SOUND_SetINTERNALFastLoad(0);
    SOUND_FlushIOPCommand(0);
    auto refuse = [](const char *line) {
        SoundLine(">>>>>Error: SOUND_CloseFastLoad");
        SoundLine("%s", line);
        return -1;
    };
    if (hw::sif::RemoveRpc(&FL.serve, &FL.queue) != 0)
        return refuse("sceSifRemoveRPC FAILED");
    // The kernel deletes only a dormant thread, hence terminate first, then delete.
    if (hw::kernel::TerminateThread(FL.thread) < 0)
        return refuse("TermainateThread FAILED");
    if (hw::kernel::DeleteThread(FL.thread) < 0)
        return refuse("DeleteThread FAILED");
    FL.thread = 0;
    FL.block[SOUND_FASTLOAD_THREAD] = 0;
    return 0;
}
