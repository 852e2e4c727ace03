#pragma once
// The sound system's start-up and settings: voices reserved before start-up,
// their buffer sizes by kind, the data archive and the request table.
#include <cstdint>

struct ZoDat;

constexpr int ZOSOUND_MAX_VOICES = 8;

// Voice kinds.
enum : int {
    ZOSOUND_MONO = 0,
    ZOSOUND_PAIR = 1,       // interleaved pair: this voice and the next
    ZOSOUND_PAIR_RIGHT = 2, // the pair's second voice (no buffer on the sub-processor)
    ZOSOUND_DATA = 3,
};

struct ZoSoundVoice {
    int kind;
    int stream;     // -1 until start-up gives the voice its stream
    int iopSize;    // bytes of the buffer on the sub-processor
    int spuSize;    // bytes of sound memory; 0 for data voices
    int spuChannel; // -1 for data voices
    int spuAddress;
    int playing; // -1: not playing
};

// Start-up: reserves the music voices when none is reserved, reads the
// (token, value) list ended by 0 (1 sample list, 2 maximum samples (16 are
// added), 3 reverb type, 4 reverb depth, 5 data-voice choice) and loads the
// sound module. 1 when initialised; 0 without the module, or while the
// module's command channel is not there to bind.
int ZoSoundInitV(uint32_t *poolTop, uint32_t poolEnd, int musicVoices, ...);
int ZoSoundInitialised();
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
void ZoSoundUpdate(); // returns at once before start-up
int ZoSoundVoiceCount();
const ZoSoundVoice *ZoSoundGetVoice(int voice);
int ZoSoundMaxSamples();
// Back to nothing reserved and the default sizes and settings.
void ZoSoundReset();

// The sound library's services: its start-up stages (buffer sizes, archive,
// start), the background thread's id for the emergency flush, its state reset.
struct ZoServices;
extern const ZoServices ZoSound3Services;
