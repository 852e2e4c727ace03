#pragma once
// State of the streaming system shared by its files: all of it fixed
// storage, written by the operations on the main or background thread and
// by the status decoder in the remote call's completion. The public
// SOUND_WriteIndex, SOUND_SPUChannelState and SOUND_FileReply name fields of
// its one record; every field not given a start value starts at zero.
#include <cstdint>
#include <initializer_list>

#include "platform/iop/iop.h"
#include "zostream.h"

struct SoundStreamChannel {
    int8_t state; // SoundStreamState
    uint8_t wait; // status blocks a waiting channel is still given
    uint8_t kind; // 1: buffer made with kind 1
    uint8_t spuChannel;
    uint8_t top;
    uint8_t word3Low;
    uint8_t bits2_3;
    uint16_t word0High;
    uint16_t priority; // bit 15: just set by the EE, keep it over the next record
    uint32_t iopSize, currentIopSize, spuSize;
    uint32_t position; // record word 1, 24 bits
    uint32_t fileId;
    uint32_t word4, word5, word6;
    int32_t playValue; // record word 7 low half
    uint32_t playTime; // 1/60 s
    uint32_t listValue;
};

struct SoundSpuChannel {
    int16_t left, right; // unscaled, as last given
    uint32_t group;      // group number in the high 16 bits
    uint32_t sampleAddress;
    uint32_t spuAddress; // from the status block
};

struct SoundLib {
    static constexpr uint32_t kInitialSequence = 0x1234;

    // The channel.
    uint16_t buffer[SOUND_BUFFER_WORDS];
    int commandCount;
    int openId = -1; // -1: none open
    int dataCount;
    uint16_t data[SOUND_BUFFER_WORDS];
    int16_t bufferFull;
    uint8_t statusQueued;
    volatile int rpcPending;
    int flushNesting;
    int flushSema = -1;
    int backgroundThread = -1;
    uint32_t lastSequence = kInitialSequence;
    int writeIndex;                              // command words in the buffer
    uint8_t spuChannelState[SOUND_SPU_CHANNELS]; // 0 free, 1-3 module, 3/4 claimed
    uint32_t fileReply[6]; // location, size, reply byte, request id, two values
    alignas(64) uint16_t sendBuffer[SOUND_BUFFER_WORDS];  // the buffer as sent
    alignas(64) uint32_t statusBlock[SOUND_STATUS_WORDS]; // filled by the service's reply
    hw::RpcClient client;
    bool openHoldsLock; // the open command still holds the engine's lock

    // SPU channels and groups.
    SoundSpuChannel spu[SOUND_SPU_CHANNELS];
    uint32_t usableMask[2];
    uint16_t groupLeft[SOUND_GROUPS], groupRight[SOUND_GROUPS];
    int16_t scaledLeft, scaledRight;
    uint32_t effectType[2], effectSize[2], effectEnd[2];
    uint32_t effectAddress[2];
    uint32_t multiMask[2];
    uint16_t multiPitch;
    uint8_t multiActive;

    // Stream channels.
    int streamLimit;
    SoundStreamChannel stream[SOUND_STREAM_CHANNELS];
    int8_t spuToStream[SOUND_SPU_CHANNELS];
    uint32_t streamWide0, streamWide61, streamWide62, streamWide69;
    uint8_t lastError, lastErrorChannel, loadStatus;
    uint8_t discError, discLoading, discInvalid;
    uint8_t cdErrorReported, cdLoadingSeen;
    uint32_t cdValue; // status word q+1
    int cdValueIndex;
    int mapOffset;        // word where the sound layer's SPU memory map may begin
    int command52Pending; // word 15 reads 2 until the next status block

    // Loads and files.
    int32_t lastLoadedItem;
    uint32_t loadInfo[44];
    uint32_t fourValues[4];
    uint32_t extra[11];
    uint8_t extraByte;
    uint32_t spuLoadAddress, eeLoadAddress, address125;
    uint8_t spuLoadSet, eeLoadSet, address125Set;
    uint32_t fileIdCounter;
    uint8_t nameIdCounter;

    // The allocator of SPU memory.
    struct Slot *slots;
    void *slotMemory;
    uint32_t capacity;
    uint16_t blockCount;
    int freeHead;

    // Transfers.
    uint8_t dmaStarted;
    uint32_t dmaId;
    uint32_t packets[SOUND_STATUS_WORDS / 3][3]; // {IOP address, second word, packet id}
    int packetCount;                             // P of the last status block
    int packetSetup;                             // count given to SOUND_SetupPacketTransfer
    int nextPacket;
    uint32_t packetNotify;

    // Start-up of the module (the loads' and fast load's flags).
    int moduleStarted;
    int threadPriority;
    uint32_t loadCounter;
    uint32_t *loadCounterWord; // in main memory, where the module's DMA reaches; null until enabled
    int32_t notedItem;         // the load record last noted
    uint32_t notedValue = 0x9999; // status word 9N+11 then
    int streamOpenStarted;        // the disc-streaming module is loaded
    int streamOpenVoice = -1;     // the sound voice StreamOpen reads through
    int allocations;              // outstanding allocations through the memory hooks

    // The fast-load service (the server runs on the module's calls).
    struct FastLoad {
        uint32_t block[11]; // the last request, the type, thread and type-sent words
        uint32_t reply[10]; // status, hook result, flag A, values A, flag B, values B
        volatile int8_t requestArrived;
        int32_t insideHook;
        SoundFastLoadHook hook;
        int32_t thread;       // the serving thread's id
        hw::RpcQueue queue;   // its remote-call queue
        hw::RpcServe serve;   // the service record of SOUND_FASTLOAD_SERVICE
        uint8_t receive[256]; // where a request arrives
    } fast;
    SoundAllocHook allocHook;
    SoundFreeHook freeHook;
};

// One block of SPU memory (20 bytes).
struct Slot {
    uint32_t start;
    uint32_t size;
    int32_t next;
    uint32_t tag;
    uint8_t tagged;
};
static_assert(sizeof(Slot) == 20, "allocator slot");

extern SoundLib soundLib;

// Back to the start state: nothing bound, sent or open, every table clear.
void ZoStreamStateReset();
void SoundLoadStateRelease(); // gives back the load counter's word

// One console line (a line feed is added).
void SoundLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A command built from 16-bit words, as every plain entry point sends it.
int SoundSend(int id, std::initializer_list<uint32_t> words);
bool SoundChannelOk(uint32_t channel); // the low 16 bits below 48
void SoundClearStreams();              // start-up state of the stream tables
void SoundClearSpu();                  // start-up state of the channel tables
void SoundDecodeStreams(const uint32_t *status, int n);
void SoundDecodeSpuStates(const uint32_t *words);
void SoundClaimAndScale(uint32_t channel, int left, int right); // group + volumes of a play
