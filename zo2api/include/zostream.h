#pragma once
// The streaming system: the command library that drives the sound module on
// the sub-processor. Every operation appends one command (a 16-bit id and
// 16-bit data words) to a 2048-word buffer; a flush sends the buffer in one
// remote call and takes back a 2048-byte status block, from which every
// read-back here answers without asking the module. Bad arguments are
// printed on the console (the first line names the function) and answered
// with a negative code; nothing stops the program.
#include <cstdint>

constexpr int SOUND_BUFFER_WORDS = 2048;
constexpr int SOUND_STATUS_BYTES = 2048;
constexpr int SOUND_STATUS_WORDS = SOUND_STATUS_BYTES / 4;
constexpr int SOUND_SPU_CHANNELS = 48;
constexpr int SOUND_STREAM_CHANNELS = 48;
constexpr int SOUND_GROUPS = 4;
constexpr uint32_t SOUND_SERVER = 0x12345;
constexpr uint16_t SOUND_BUFFER_MAGIC = 0x34A;
constexpr uint32_t SOUND_GROUP_UNITY = 0x1000;
constexpr uint32_t SOUND_SPU_FIRST_ADDRESS = 0x5010; // below it: the module's own area
constexpr uint32_t SOUND_SPU_RAM_END = 0x200000;

// Stream selectors and modes of SOUND_PlayStream.
constexpr int SOUND_ANY_STREAM = 128;
constexpr int SOUND_ANY_STREAM_KIND1 = 129;
constexpr int SOUND_ANY_STREAM_KIND0 = 130;
constexpr int STREAM_LOOPING = 0;
constexpr int STREAM_ONCE_OFF = 1;
// Load destinations (the mode of a load).
constexpr int SOUND_LOAD_NONE = 123;
constexpr int SOUND_LOAD_125 = 125;
constexpr int SOUND_LOAD_EE = 126;
constexpr int SOUND_LOAD_SPU = 127;

constexpr int SOUND_DMA_NO_WAIT = 0;
constexpr int SOUND_DMA_WAIT = 1;

// Stream channel states.
enum SoundStreamState : int8_t {
    SOUND_STREAM_FREE = 0,
    SOUND_STREAM_PLAYING = 1,
    SOUND_STREAM_STARTING = 2,
    SOUND_STREAM_STOPPING = 3,
    SOUND_STREAM_STOPPING_REPORTED = 4,
    SOUND_STREAM_WAITING = 5,
};

// What SOUND_GetStreamInfo fills (byte offsets are the module's contract).
struct SoundStreamInfo {
    uint32_t streamWide0;  // status word 9N+50
    uint8_t discError;     // 1: disc error
    uint8_t discInvalid;   // 1: disc still not valid
    uint8_t dataLoading;   // 1: data asked for during the error still loading
    uint8_t lastError;     // last stream error code
    uint8_t loadStatus;    // status word 9N+3
    uint8_t lastErrorChan; // channel of the last error
    uint8_t pad10[2];
    uint32_t word4;    // record word 4
    uint8_t word3Low;  // record word 3, low byte
    uint8_t playState; // 0 stopped, 6 starting, 1 playing
    uint8_t top;       // record word 3 bit 31
    uint8_t spuChannel;
    uint8_t bits2_3; // record word 0 bits 2-3
    uint8_t pad21;
    uint16_t word0High; // record word 0 bits 16-31
    uint32_t fileId;
    uint32_t position; // record word 1, 24 bits
    int32_t playValue; // record word 7 low half while playing
    uint32_t position2;
    uint32_t word6;
    uint32_t streamWide61; // status word 9N+61
    uint32_t streamWide62; // status word 9N+62
    uint32_t word5;
    uint32_t listValue;    // this channel's entry of the status block's list
    uint32_t streamWide69; // status word 9N+69+M
    uint16_t priority;     // bit 15 cleared
    uint8_t frames, seconds, minutes;
    uint8_t pad69[3];
    uint32_t hours;
};
static_assert(sizeof(SoundStreamInfo) == 76, "stream information record");
static_assert(__builtin_offsetof(SoundStreamInfo, word4) == 12, "stream information record");
static_assert(__builtin_offsetof(SoundStreamInfo, fileId) == 24, "stream information record");
static_assert(__builtin_offsetof(SoundStreamInfo, word5) == 52, "stream information record");
static_assert(__builtin_offsetof(SoundStreamInfo, priority) == 64, "stream information record");
static_assert(__builtin_offsetof(SoundStreamInfo, hours) == 72, "stream information record");

// One record of SOUND_ChainStreams.
struct SoundChainEntry {
    uint32_t a, b, c;
};

// The tables the sound layer reads directly.
extern int &SOUND_WriteIndex;                                // command words in the buffer
extern uint8_t (&SOUND_SPUChannelState)[SOUND_SPU_CHANNELS]; // 0 free, 1-3 module, 3/4 claimed
extern uint32_t (&SOUND_FileReply)[6]; // location, size, reply byte, request id, two values

// Start-up and the channel.
int SOUND_InitIOP();
void SOUND_InitFlushSemaphore(int threadId);
void SOUND_StartCommand(int id);
void SOUND_AddData(int value);
void SOUND_AddLongData(uint32_t value);
int SOUND_AddString(const char *text); // words added, 0 when refused
int SOUND_EndCommand();                // 0, or -1 when nothing was closed
int SOUND_FlushIOPCommand(int mode);   // words sent, or -1 while the channel is busy
int SOUND_Flush(int mode);
int SOUND_CallIOP(int functionNumber, void *sendBuffer, int mode);
int SOUND_IsRPCBusy();
void SOUND_RequestStatus(int stream, int value);
void *SOUND_GetStatusBuffer();
void SOUND_RPCDone(void *arg);
void SOUND_ProcessStatus();
void SOUND_Lock();
void SOUND_Unlock();
int SOUND_GetCommandCount();
int SOUND_GetBufferFillPercent();
uint32_t SOUND_GetStatusSequence();
// The word after the closing words of the last block, where the sound layer's
// SPU memory map lies once asked for (0 while no block has been taken).
int SOUND_GetMapOffset();

// SPU channels, groups and effects.
int SOUND_PlaySFX(uint32_t address, uint32_t channel, int volumeLeft, int volumeRight, int value,
                  int byteA, int byteB);
int SOUND_PlaySFXEx(uint32_t address, uint32_t channel, int volumeLeft, int volumeRight, int value,
                    int byteA, int byteB, uint32_t extra);
int SOUND_SetChannelVolume(uint32_t channel, int volumeLeft, int volumeRight);
int SOUND_SetChannelVolumeSmooth(uint32_t channel, int volumeLeft, int volumeRight);
int SOUND_SetChannelPitch(uint32_t channel, int pitch);
int SOUND_StopChannel(uint32_t channel);
int SOUND_SetChannelMasks(uint32_t mask0, uint32_t mask1);
int SOUND_FindFreeChannelRange(uint32_t first, uint32_t last); // claims the channel
int SOUND_FindChannelPlaying(uint32_t first, uint32_t last, uint32_t address);
int SOUND_GetChannelState(uint32_t channel);
int SOUND_IsChannelFree(uint32_t channel);
uint32_t SOUND_GetChannelSPUAddress(uint32_t channel);
uint32_t SOUND_GetChannelSPUVolume(uint32_t channel); // left << 16 | right
int SOUND_SetGroupMasterVolume(uint32_t groupValue, uint32_t left, uint32_t right);
int SOUND_GetGroupMasterVolume(uint32_t groupValue);
void SOUND_RefreshGroupVolume(uint32_t groupValue);
void SOUND_GroupChannel(uint32_t channel, uint32_t groupValue);
void SOUND_ScaleGroupVolume(uint32_t groupValue, uint32_t channel);
void SOUND_SetChannelVolumeRecord(uint32_t channel, int left, int right);
int SOUND_ScaleVolume(int master, int volume);
int SOUND_SetVoiceParam(int reg, int value);
int SOUND_SetChannelRelease(uint32_t channel, uint32_t rate);
int SOUND_InitMultiChannelPitch(uint32_t channel, int pitch);
int SOUND_AddMultiChannelPitch(uint32_t channel);
int SOUND_SetMultiChannelPitch();
int SOUND_SetEffectBufferAddress(uint32_t address1, uint32_t address2);
int SOUND_EnableEffects(uint32_t core, uint32_t type, int p1, int p2, int p3, int p4);
int SOUND_DisableEffects(uint32_t core);
int SOUND_SetEffectLevel(int core, int left, int right);
int SOUND_GetHardwareEffectSize(uint32_t type);
void SOUND_GetEffectInfo(uint32_t out[6]); // ends, starts, types of cores 0 and 1
int SOUND_SetCoreParam(int target, int type, uint32_t value);
int SOUND_SetCoreParamMode(uint32_t a, uint32_t b); // command 109 type 6
int SOUND_SetCoreParamSwitch(uint32_t a);           // command 109 type 7
int SOUND_Command110(uint32_t target, uint32_t a, uint32_t b);
int SOUND_Command7();
int SOUND_Command10();
int SOUND_Command11();
int SOUND_Command18();
int SOUND_Command38();
int SOUND_Command39();
int SOUND_Command45();
int SOUND_Command58();
int SOUND_Command59();
int SOUND_Command60();
int SOUND_Command75();
int SOUND_Command76();
int SOUND_Command79();
int SOUND_Command87();
int SOUND_Command88();
int SOUND_Command89();
int SOUND_Command90();
int SOUND_Command108();
int SOUND_Command113();
int SOUND_Command22(int value);
int SOUND_Command23(int value);
int SOUND_Command24(int value);
int SOUND_Command25(int value);
int SOUND_Command35(int value);
int SOUND_Command37(int value);
int SOUND_Command42(int value);
int SOUND_Command42_6();
int SOUND_Command83(int value);
int SOUND_Command84(int value);
int SOUND_Command85(int value);
int SOUND_Command86(int value);
int SOUND_Command62_0();
int SOUND_Command62_1();
int SOUND_Command65_0();
int SOUND_Command65_1();
int SOUND_Command69(int a, int b, int c);
int SOUND_Command70(int a, int b);
int SOUND_Command72(int a, int b);
int SOUND_Command94(int a, int b);
int SOUND_Command91(int a, uint32_t b);
int SOUND_Command93(int a, uint32_t b);
int SOUND_Command95(int a, int b, uint32_t c, uint32_t d, uint32_t e);
int SOUND_Command104(uint32_t value);
int SOUND_Command105(uint32_t value);
int SOUND_Command101(uint32_t first, uint32_t last);
int SOUND_Command102(uint32_t first, uint32_t last);

// Stream channels.
int SOUND_SetMaxStreamLimit(uint32_t limit);
int SOUND_AllocateStreamBuffer(int stream, uint32_t kind, uint32_t size);
int SOUND_SetStreamBuffer(int stream, uint32_t iopAddress, uint32_t iopSize, uint32_t kind,
                          uint32_t spuSize);
int SOUND_ResizeStreamBuffer(int stream, uint32_t size);
int SOUND_ResizeSPUBuffer(int stream, uint32_t size);
int SOUND_CloseStreamBuffer(uint32_t stream);
int SOUND_SetMIBBufferSizes(int stream, uint32_t spuSize, uint32_t blocks);
int SOUND_PlayStream(uint32_t fileId, int stream, uint32_t spuChannel, int volumeLeft,
                     int volumeRight, int value, int mode, int byteA, int byteB);
int SOUND_PlayStreamFromSFX(uint32_t fileId, int stream, uint32_t spuChannel, int loopFlag);
int SOUND_StopStream(int channel); // 64 + n: the stream on SPU channel n
int SOUND_ChainStreams(int stream, int count, const SoundChainEntry *entries);
int SOUND_SetStreamParent_Int(int stream, int value, uint32_t value32);
int SOUND_SetStreamChild_Int(int stream, uint32_t parent, uint32_t spuChannel, int value,
                             int volumeLeft, int volumeRight, uint32_t value32);
int SOUND_SetStreamPriority(int stream, uint32_t priority);
int SOUND_SetStreamStartPosition(int stream, uint32_t position);
int SOUND_StreamIgnoreVAGPitch(int stream);
int SOUND_SetMIBEndOffset(int stream, uint32_t offset);
int SOUND_PairStreams(uint32_t first, uint32_t second, int value);
int SOUND_Command46(int stream);
int SOUND_Command47(int stream);
int SOUND_Command48(int stream, int value);
int SOUND_Command63(uint32_t n);
int SOUND_Command64(int stream, uint32_t spuChannel, int volumeLeft, int volumeRight);
int SOUND_Command66(int stream, uint32_t value);
int SOUND_Command67(int stream, uint32_t value, uint32_t flag);
int SOUND_Command68(int stream, uint32_t flag);
int SOUND_Command53();
int SOUND_Command54();
int SOUND_Command55();
int SOUND_Command56();
int SOUND_FindFreeStream();
int SOUND_FindFreeStreamRange(int first, int last);
int SOUND_FindStreamOnChannel(uint32_t spuChannel);
int SOUND_GetStreamState(uint32_t stream);
int SOUND_GetStreamInfo(int stream, SoundStreamInfo *info);
int SOUND_SetFindStreamFile_ID(int first, int last, uint32_t fileId);
// Interleaved-file headers are read into buffers of SOUND_HEADER_WORDS words;
// an index whose entry lies past them is refused like one past the count.
constexpr int SOUND_HEADER_WORDS = 512;
int SOUND_GetMIHInfo(const uint32_t *header, uint32_t info[8], uint32_t index);
int SOUND_GetMIHFileID(uint32_t index, const uint32_t *header);
uint32_t SOUND_GetHeaderCount(const uint32_t *header);
int SOUND_GetMSHInfo(const uint32_t *header, uint32_t info[7], uint32_t index);
int SOUND_PatchMSH(uint32_t index, uint32_t tag, const uint32_t *header, uint32_t spuBase);
uint32_t SOUND_GetMIBBufferSize(uint32_t blocks, uint32_t size);
int SOUND_CheckCDError();

// SPU memory, files, loads and transfers.
int SOUND_MemAllocInit(uint32_t capacity, uint32_t endAddress);
int SOUND_MemAllocate(uint32_t size); // SPU address, -1 or -2
int SOUND_MemAllocateEffectBuffer(uint32_t type);
int SOUND_MemFree(uint32_t address);
int SOUND_MemFreeAll();
uint32_t SOUND_MemFindLargest();
int SOUND_MemAllocClose();
int SOUND_MemTagBlock(uint32_t tag, uint32_t address);
int SOUND_MemFreeByTag(uint32_t tag);
int SOUND_MarkSPUBlock(uint32_t tag, uint32_t address);
int SOUND_OpenFileByName(const char *name);
uint32_t SOUND_DefineFile(uint32_t id, uint32_t a, uint32_t b, int c, uint32_t d);
uint32_t SOUND_DefineFileByName(uint32_t id, const char *name, uint32_t value);
int SOUND_CloseFile(uint32_t id);
int SOUND_Command33();
int SOUND_SendNameCommand(uint32_t a, const char *name);
int SOUND_ResetFileIDs();
int SOUND_Command40(uint32_t a);
int SOUND_Command41(uint32_t a, uint32_t b, uint32_t c);
int SOUND_NewFileID(uint32_t a);
int SOUND_Command52(uint32_t a, uint32_t b, uint32_t c);
int SOUND_GetFileReply(uint32_t out[6]); // the reply id's low 8 bits
int SOUND_SetSPULoadAddress(uint32_t address);
int SOUND_SetEELoadAddress(uint32_t address);
int SOUND_SetLoadAddress125(uint32_t address);
uint32_t SOUND_GetSPULoadAddress();
uint32_t SOUND_GetEELoadAddress();
uint32_t SOUND_GetLoadAddress125();
int SOUND_LoadFile(int destination, int stream, uint32_t fileId, uint32_t address);
int SOUND_SetSFXPlayOffset(uint32_t address, uint32_t loopFlag, uint32_t offset);
int SOUND_TransferDataToIOP(const void *eeAddress, uint32_t iopAddress, uint32_t size,
                            int waitFlag);
int SOUND_DMABusy();
int SOUND_SetupPacketTransfer(uint32_t iopArea, int value, int count);
int SOUND_TransferPacketToIOP(int packetId, const void *eeAddress, int waitFlag);
int SOUND_PacketSent(int value);
int SOUND_GetNextPacket();
int SOUND_GetPacketCount();
uint32_t SOUND_GetPacketValue(int packetId);
int SOUND_CloseAll();

// The module's start, the load counter, PCM playback, WAV headers, surround.
int SOUND_IOPInit(int a, int b, int c);
int SOUND_SetThreadPriority(int priority); // 0-126
int SOUND_EnableLoadCounter();
int SOUND_DisableLoadCounter();
void SOUND_LoadCounterSnapshot();
int SOUND_LoadCounterChanged(); // 1 when the module counted since the snapshot (renewed)
int SOUND_GetLastLoadedItem();
// Waits while the stream on channel bits 0-7 plays (bits 8-15: only its own
// loads count): 0, the loaded item + 1, or -1.
int SOUND_WaitforFileToLoad(int channel, int keepCounter);
// Waits on stream channel 0 while its load status is 1: the last stream
// information result with keepCounter, else the final flush's.
int SOUND_WaitForLoadStatus(int keepCounter);
void SOUND_GetLoadInfo(uint32_t record[44]); // words 0-41
int SOUND_GetLoadRecord();                   // 1 new, 0 not ready, -1 none
int SOUND_ReadLoadRecord(uint32_t record[44]);
int SOUND_GetExtraRecord(uint32_t record[11]); // the byte at status word q
void SOUND_GetFourValues(uint32_t out[4]);
int SOUND_InitPCMPlayBackNoStream(uint32_t size, int mode);
int SOUND_GetWAVHeaderinfo(const void *header, uint32_t info[3]); // 2, or 0x1234
void SOUND_Init_EE_Surround();
void SOUND_SetSurroundMode();
int SOUND_GetSurroundStatus();
int SOUND_CreateSurround_RPCThread();
void SOUND_Surround_Thread();
int SOUND_SurroundReport();

// The stream-file layer's start: loads the disc-streaming module once and
// picks the sound voice it reads through (a new data voice when reserve).
int StreamOpenInit(int reserve);
int StreamOpenGetVoice(); // -1 before StreamOpenInit succeeded

// Main-memory hooks of the library (the SPU allocator's table is their user).
typedef void *(*SoundAllocHook)(uint32_t alignment, uint32_t size);
typedef void (*SoundFreeHook)(void *address);
int SOUND_SetMemHooks(SoundAllocHook allocate, SoundFreeHook release);

// The fast-load service: the module's requests of seven words reach
// SOUND_FastLoadServer, which hands them to a user hook and answers with a
// 10-word reply. The block's words: 0-3 and 8-10 the request, 4 the type,
// 5 the thread-created flag, 6 the type last sent.
typedef int (*SoundFastLoadHook)();
enum : int { SOUND_FASTLOAD_TYPE = 4, SOUND_FASTLOAD_THREAD = 5, SOUND_FASTLOAD_SENT = 6 };
constexpr uint32_t SOUND_FASTLOAD_SERVICE = 0x12344321; // the module calls it
// The service thread on the given stack (16-byte aligned main memory) at
// priority: 0, or -1 when the thread cannot be made.
int SOUND_InitINTERNALFastLoad(int priority, void *stack, int stackSize);
void SOUND_FastLoadThread(void *arg); // registers the service, then serves it for ever
void *SOUND_FastLoadServer(int function, void *data, int size);
void SOUND_SetFastLoadHook(SoundFastLoadHook hook);
int SOUND_SetFastLoadReplyA(uint32_t a, uint32_t b, uint32_t c); // only inside the hook
int SOUND_SetFastLoadReplyB(uint32_t a, uint32_t b, uint32_t c);
int SOUND_GetFastLoadRequest(uint32_t record[11]); // the request-arrived flag on entry
int SOUND_SetINTERNALFastLoad(int type);
int SOUND_SetFastLoadNext(int stream);
int SOUND_CloseFastLoad();
void *SOUND_MemHookAlloc(uint32_t alignment, uint32_t size);
void SOUND_MemHookFree(void *address);
