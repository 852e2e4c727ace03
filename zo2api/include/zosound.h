#pragma once
// The sound system's start-up and settings: voices reserved before start-up,
// their buffer sizes by kind, the data archive and the request table.
#include <cstdint>

struct ZoDat;
struct ZoPad;
struct ZoVec;
struct VuMtx;

constexpr int ZOSOUND_MAX_VOICES = 8;

// Voice kinds.
enum : int {
    ZOSOUND_MONO = 0,
    ZOSOUND_PAIR = 1,       // interleaved pair: this voice and the next
    ZOSOUND_PAIR_RIGHT = 2, // the pair's second voice (no buffer on the sub-processor)
    ZOSOUND_DATA = 3,
};

constexpr int ZOSOUND_EMITTERS = 16;
constexpr int ZOSOUND_SHADOW_WORDS = 64;   // 1024 samples the layer can take as resident
constexpr int ZOSOUND_FIRST_SPU_ID = 4096; // ids below it are stream files

struct ZoSoundVoice {
    int kind;
    int stream;  // -1 until start-up gives the voice its stream
    int iopSize; // bytes of the buffer on the sub-processor
    int spuSize; // bytes of sound memory; 0 for data voices
    int spuAddress;
    int spuChannel; // -1 for data voices
    int playing;    // sample number or file id of the current play; -1: none
    int volumeLeft, volumeRight;
    int pitch;
};
static_assert(sizeof(ZoSoundVoice) == 40, "voice record");

// One record of the game's sample list, ended by a record whose id is -1.
struct ZoSoundSample {
    const char *name;
    int32_t pitch; // 4096: the sound processor's 48 kHz
    int32_t mode;  // stereo plays' stream mode; bits 4-6: any voice kind
    int32_t id;    // below 4096 a stream file, else kept in sound memory
    int32_t mibEnd;
};
static_assert(sizeof(ZoSoundSample) == 20, "sample record");

// One tracked 3D sound; emitter k plays on channel 24 + k.
struct ZoSound3DEmitter {
    const ZoVec *position;
    int16_t sample; // -1: free
    int16_t playing;
    int16_t channel;
    int16_t life; // frames left; each play call sets 12
    int16_t volumeLeft, volumeRight;
    float nearDist, farDist, blendInner, blendOuter;
    int32_t pitch;
    int32_t lastAngle;
    float sign;
};
static_assert(sizeof(ZoSound3DEmitter) == 44, "emitter record");

// Start-up: reserves the music voices when none is reserved, reads the
// (token, value) list ended by 0 (1 sample list, 2 maximum samples (16 are
// added), 3 reverb type, 4 reverb depth, 5 data-voice choice) and loads the
// sound module. 1 when initialised; 0 without the module, or while the
// module's command channel is not there to bind.
int ZoSoundInitV(uint32_t *poolTop, uint32_t poolEnd, int musicVoices, ...);
int ZoSoundInit(const ZoSoundSample *list);
int ZoSoundInitMax(const ZoSoundSample *list, int maximum, int musicVoices);
int ZoSoundInitialised();
void ZoSoundClose();
int ZoSoundGetDataStream(); // the second data voice
void ZoSoundInitReverb(int type, int depth);
void ZoSoundSetReverbDepth(int depth, int force);
// Hands the list's records not handed over yet to the module.
void ZoSoundInitEx(const ZoSoundSample *list);
int ZoSoundGetSPUCursor();
int ZoSoundGetMusicVoice(int index); // 0-3: pair 0 left, right, pair 1 left, right
// The first voice reserved ("Too many audio streams" and "Invalid stream
// type" are fatal).
int ZoSoundReserveStream(int kind);
void ZoSoundReserveMusicVoices(int n);
void ZoSoundSetStereoBufferSize(int bytes);
void ZoSoundSetMonoBufferSize(int bytes);
void ZoSoundSetDataBufferSize(int bytes);
void ZoSoundSetArchive(ZoDat *archive); // null: the current device
ZoDat *ZoSoundGetArchive();
// The table of wanted samples, cut to the maximum sample count / 16 words
// (with a warning) when longer.
void ZoSoundSetRequestTable(const uint16_t *table, int words);
int ZoSoundRequestWords();
void ZoSoundSendRequestTable(int words, const uint16_t *table);
const uint16_t *ZoSoundGetLoadedShadow(); // ZOSOUND_SHADOW_WORDS words
int ZoSoundLoadCountdownRunning();

// Plays; volumes are clamped to -16383..16383.
void ZoSoundPlay2D(int sample, int left, int right, int pitch, int rumbleStrength, float time,
                   float hold, float fade);
void ZoSoundPlay2DPri(int sample, int left, int right, int pitch, int rumbleStrength, int priority,
                      float time, float hold, float fade);
void ZoSoundPlay3D(const ZoVec *position, int sample, int left, int right, int pitch,
                   int rumbleStrength, float time, float hold, float fade);
void ZoSoundPlay3DPri(const ZoVec *position, int sample, int left, int right, int pitch,
                      int rumbleStrength, int priority, float time, float hold, float fade);
void ZoSoundPlay3DLooped(const ZoVec *position, int sample, int left, int right, int pitch,
                         int rumbleStrength, float time, float hold, float fade);
int ZoSoundAllocChannel(int priority); // a one-shot channel, or -1
// Volume and pan against the listener; 1 audible, 0 beyond far.
int ZoSound3DCalc(const ZoVec *position, int *left, int *right, float *scale,
                  ZoSound3DEmitter *emitter, float nearDist, float farDist, float blendInner,
                  float blendOuter);
ZoSound3DEmitter *ZoSound3DFindEmitter(const ZoVec *position, int sample, int pitch);
const ZoSound3DEmitter *ZoSoundGetEmitter(int k);
void ZoSound3DReset();
void ZoSoundSetEffectSend(uint64_t channelMask);
void ZoSoundSetListener(const VuMtx *listener); // null: the current camera
void ZoSoundSetRearFold(int on);
int ZoSoundSetEffectSendOn(int on); // the previous value
void ZoSoundSet3DDistances(float nearDist, float farDist);
// The near and far fall-off distances themselves, for callers that change
// them for one play and put them back.
float *ZoSoundNearDistance();
float *ZoSoundFarDistance();

// Music stereo pairs and voices.
void ZoSoundPlayStereoV(int token, ...); // ended by token 1
void ZoSoundPlayStereo0(int leftSample, int rightSample, int leftVolume, int rightVolume,
                        int pitch);
void ZoSoundPlayStereo1(int leftSample, int rightSample, int leftVolume, int rightVolume,
                        int pitch);
void ZoSoundStopStereo(int n);
void ZoSoundStopStereoVoice(int leftVoice);
void ZoSoundPauseStereo(int n);
void ZoSoundUnpauseStereo(int n);
void ZoSoundSetStereoVolume(int n, int volume);
int ZoSoundGetStereoStatus(int n); // 0 stopped, 1 playing, 2 between
int ZoSoundSetStereoPitch(int leftVoice, int rightVoice, int pitch);
void ZoSoundQueueStereo(int n, int leftSample, int flag);
void ZoSoundStreamCommand18(int a, int b, int c);
void ZoSoundResumeStereo();
void ZoSoundPauseStreams(); // one more level of the stream pause
int ZoSoundPlayFileOnVoice(int id, int voice, int ignored, int left, int right, int pitch, int mode,
                           int byteA, int byteB);
void ZoSoundPlayOnVoice(int sample, int left, int right, int pitch, int voice);
// Interleaved ".mib" stereo on a pair voice (only without music pairs).
void ZoSoundPlayInterleavedStereo(int sample, int voice, int volume, int pitch);
void ZoSoundResumeInterleavedStereo(int voice);
// out: file id, end flag, play state, position in seconds (f32); -1 without a stream.
int ZoSoundGetVoiceInfo(int voice, uint32_t out[4]);
int ZoSoundStopVoice(int voice);
int ZoSoundSetVoicePitch(int voice, int pitch, int pair);
int ZoSoundSetVoicePitchEx(int voice, int pitch, int pair);
int ZoSoundPauseVoice(int voice);
int ZoSoundSetChannelPairPitch(int channelA, int channelB, int pitch);
int ZoSoundSetVoiceVolume(int voice, int left, int right);
int ZoSoundGetVoiceState(int voice);
int ZoSoundRefreshVoicePitch(int voice);
int ZoSoundGetFileId(int voice); // -1 when none

// The per-frame update: tokens 6 (no request table, status for -1), 7, 8
// (wait for the reply), 9, ended by 0.
void ZoSoundUpdateV(int token, ...);
void ZoSoundUpdate(); // returns at once before start-up
void ZoSoundUpdateEx(int sendTable);
void ZoSoundStopAll();
void ZoSoundStopAllEx(int streams);
void ZoSoundClearStreams(); // stops every stream voice and forgets what they played
void ZoSoundStopAllAndWait();
void ZoSoundStop3D();
void ZoSoundStopSfxChannels();
void ZoSoundSetSfxPitch(int pitch);
void ZoSoundSuspend(int on, int wait);
// The module's load mode (command 0x109, word on) while a level loads; with
// on and wait, returns once the module is idle.
void ZoSoundSetLoadMode(int on, int wait);
void ZoSoundFlush(int wait);
void ZoSoundLoadSnapshot();
int ZoSoundLoadChanged();
void ZoSoundRequestMemoryMap();
// The SPU memory map in a status block: 16-bit entries from word offset on,
// ended by 0 or 16-bit index 1020; low 15 bits x 128 the size, negative free.
struct ZoSoundMapBlock {
    int size; // bytes
    int used;
};
int ZoSoundMapEntry(const void *status, int offset, int k, ZoSoundMapBlock *out); // 0: none
int ZoSoundReadMemoryMap(const void *status, int offset, ZoSoundMapBlock *out, int max);
void ZoSoundDrawMemoryMap(); // a bar of used (green) and free (blue) blocks

// Pad rumble asked for by plays.
void ZoSoundSetRumblePads(ZoPad *a, ZoPad *b);
void ZoSoundRumbleAdd(ZoPad *pad, int strength, float time, float hold, float fade);
void ZoSoundRumblePad(ZoPad *pad, int strength, float time, float hold, float fade);
void ZoSoundRumbleUpdate(float dt);
void ZoSoundRumbleTick(float dt);
void ZoSoundRumbleStop();
int ZoSoundVoiceCount();
const ZoSoundVoice *ZoSoundGetVoice(int voice);
int ZoSoundMaxSamples();
// Back to nothing reserved and the default sizes and settings.
void ZoSoundReset();

// Read-only device files through the module once it runs: handles 17-32
// (-1 when the module does not find the file); reads need 64-byte aligned
// buffers. The file system reaches them through ZoSoundFileService.
int ZoSoundFileOpen(const char *path);
int ZoSoundFileRead(int handle, void *buffer, int count); // 0 at the end
int ZoSoundFileSeek(int handle, int offset, int whence);  // 1 from here, 2 from the end
int ZoSoundFileSize(int handle);
int ZoSoundFileClose(int handle);
void ZoSoundFileReset(); // every handle closed, the read-ahead given back

// Stream files in the module: open by path or by disc location (the size the
// module reports, 0 when not found), loads of a piece into main memory
// through a stream channel, and the wait for one (0 done, 1 still running
// when wait is 0).
int ZoSoundStreamOpen(int id, const char *path, int *outLocation);
int ZoSoundStreamOpenAt(int id, int location, int size);
int ZoSoundStreamRead(int id, int stream, void *address, int offset, int length);
int ZoSoundStreamWait(int stream, int wait);
int ZoSoundStreamClose(int id);
// A flush without waiting unless asked, when no layer flush runs (-1 then).
int ZoSoundFlushIfIdle(int wait);
// Single sample files defined in the module under ids of their own (512 +
// slot, 32 slots): the current directory, the prefix (null: none) and the
// name, in capitals; 0 when every slot is taken.
constexpr int ZOSOUND_TEMP_FIRST_ID = 512;
constexpr int ZOSOUND_TEMP_SLOTS = 32;
int ZoSoundLoadTempSample(const char *prefix, const char *name);
int ZoSoundLoadTemp(const char *name);
void ZoSoundFreeTempSample(int id); // 0: nothing
struct ZoFileSoundService;
extern const ZoFileSoundService ZoSoundFileService;

// The sound library's services: its start-up stages (buffer sizes, archive,
// start), the background thread's id for the emergency flush, its state reset.
struct ZoServices;
extern const ZoServices ZoSound3Services;
