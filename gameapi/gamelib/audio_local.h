#pragma once
// The sound code's module state, shared by the table, playback and music.
#include "audio.h"

struct AudioGroup {
    int16_t start, count, cursor;
};

struct MusicState {
    int16_t state, primedTrack, current, track, frames, prevTrack, primePending, cutsceneIdle,
        lastStream;
    uint8_t hold[2];
    float startPos, fade;
    int16_t suspended, lastPrimed;
    const void *cutscene;
};

constexpr uint32_t kAudioSeed = 0x20558057; // the sound code's random seed at start

struct AudioState {
    AudioSample sfx[AUDIO_MAX_SFX];
    AudioSample backup[AUDIO_MAX_SFX];
    char names[AUDIO_MAX_SFX][32];
    int numSfx;
    ZoSoundSample samples[AUDIO_MAX_SFX + 1];
    int sampleRefs[AUDIO_MAX_SFX];
    int sampleCount;
    char fileSlots[AUDIO_MAX_SFX][64];
    int fileSlotCount;
    const ZoSoundSample *streamTable;
    int streamCount;
    int16_t *heads;
    uint32_t crc[256];
    AudioGroup groups[AUDIO_MAX_GROUPS];
    int groupCount;
    int16_t groupBuffer[SIZEOFGROUPBUFFER];
    int lenGroupBuffer;
    uint16_t live[AUDIO_REQUEST_WORDS];
    uint16_t globalSet[AUDIO_REQUEST_WORDS];
    uint16_t pendingMask[AUDIO_MASK_WORDS], activeMask[AUDIO_MASK_WORDS];
    int requestLock;
    float version;
    int soundOff, musicOff;
    int tableFullReported;
    // Their start values hold before the first reset too: the program's run
    // plays sounds without one.
    uint32_t seed = kAudioSeed;
    float masterVolume = 1.0f;
    const AudioEngine *engine;
    MusicState music;
    float musicVolume;
};
extern AudioState AudioS;

void Audio_MusicResetState();

// The table's own helpers, shared with the Sound Editor.
int AudioBucket(const char *name);         // the name's hash chain, 0..255
void AudioLinkName(int index);             // at the head of its name's chain
void AudioUnlinkName(int index);           // out of its current name's chain, by entry number
void AudioInitEntry(int index);            // a Sample line's start values, copied to the backup
char *AudioTakeFileSlot(const char *name); // a new file-name slot; null when all are taken
// A new sample record of the file, with no references yet: its index, or -1
// when the records or the file-name slots are all taken.
int AudioAddSampleRecord(const char *file);
void AudioWriteTerminator(); // after the last sample-list record
void SfxEd_ResetState();     // the editor's state, with the table's
