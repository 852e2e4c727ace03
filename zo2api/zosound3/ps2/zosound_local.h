#pragma once
// State of the sound layer shared by its files; fixed storage, reset by
// ZoSoundReset.
#include <cstdint>

#include "zosound.h"

struct ZoSoundRumble {
    ZoPad *pad;
    float runTime, rest, smallTime, bigTime, bigFade;
    int bigStrength;
};

struct ZoSoundOneShot {
    int priority, stamp;
};

struct ZoSoundState {
    static constexpr int kPairIop = 0x20000, kPairSpu = 0x8000;
    static constexpr int kMonoIop = 0x10000, kMonoSpu = 0x8000;
    static constexpr int kDataIop = 0x20000;

    int initialised = 0;
    ZoSoundVoice voices[ZOSOUND_MAX_VOICES] = {};
    int16_t fileId[ZOSOUND_MAX_VOICES] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int voiceCount = 0;
    int music[4] = {-1, -1, -1, -1};
    int musicPair = 0;
    int dataVoice[2] = {-1, -1};
    int pairIop = kPairIop, monoIop = kMonoIop, dataIop = kDataIop;
    const ZoSoundSample *sampleList = nullptr;
    int loadedCount = 0;
    int maxSamples = 64;
    int nextChannel = 0;
    int cursor = 0x5010;
    int reverbOn = 0, reverbType = 0, reverbDepth = 0;
    int effectSendOn = 0;
    uint64_t effectMask = 0;
    float nearDist = 2.0f, farDist = 15.0f, blendInner = 0.1f, blendOuter = 0.2f;
    int rearFold = 1;
    const VuMtx *listener = nullptr;
    int byteA = 0, byteB = 16;
    int pauseCount = 0;
    ZoSoundOneShot oneShot[24] = {};
    int lastChannel = 23;
    ZoSound3DEmitter emitters[ZOSOUND_EMITTERS] = {};
    ZoDat *archive = nullptr;
    uint32_t tempSlots = 0; // temporary samples: bit s used, id 512 + s
    const uint16_t *requestTable = nullptr;
    int requestWords = 0;
    uint16_t shadow[ZOSOUND_SHADOW_WORDS] = {};
    int countdown = 0;
    int frameCount = 0;
    int flushing = 0; // a ZoSoundFlush is running
    int mapOffset = 0, mapRequested = 0;
    ZoSoundRumble rumble[2] = {};
};

extern ZoSoundState zoSound;

constexpr int kZoSoundVolumeMax = 16383;
int ZoSoundClamp(int volume);
// The record of a sample number in the handed-over list, or null.
const ZoSoundSample *ZoSoundSampleAt(int sample);
bool ZoSoundNameHasMib(const char *name); // ".mib" anywhere, case ignored
// When initialised and no ZoSoundFlush runs: SOUND_Flush (mode).
void ZoSoundLayerFlush(int mode);
// Asks the module for an answer and waits until its load counter moved.
void ZoSoundWaitLoadCounter();

// Device files read through the module (handles 17-32) and their shared
// read-ahead cache; reset by ZoSoundFileReset.
struct ZoSoundFileRecord {
    int32_t open, location, size, position;
    char name[256];
};

struct ZoSoundFileState {
    static constexpr int kRecords = 16, kFirstHandle = 17;
    static constexpr int kCacheBytes = 32768;
    ZoSoundFileRecord files[kRecords] = {};
    int requestId = 0x400;
    uint8_t *cache = nullptr; // in main memory, where the module's DMA reaches
    int cacheOwner = 0;       // handle; 0 none
    int cacheStart = 0, cacheEnd = 0;
};

extern ZoSoundFileState zoSoundFile;
