#pragma once
// The game's sound-effect table (named entries of the audio configuration,
// looked up by name and played by index), its request table, effect playback
// and the music player that drives the engine's two stereo streams.
#include <cstddef>
#include <cstdint>

#include "zomath.h"
#include "zosound.h"

constexpr int AUDIO_MAX_SFX = 900;
constexpr int AUDIO_MAX_GROUPS = 128;
constexpr int SIZEOFGROUPBUFFER = 512;
constexpr int AUDIO_REQUEST_WORDS = 57;
constexpr uint32_t AUDIO_NO_SAMPLE = 0x7FFF;

enum : uint32_t {
    AUDIO_SAMPLE_MASK = 0x7FFF,
    AUDIO_LOOP = 1u << 15,
    AUDIO_SEQ = 1u << 16,
    AUDIO_GLOBAL = 1u << 17,
    AUDIO_DISABLE = 1u << 18,
    AUDIO_COMMENT = 1u << 19,
    AUDIO_MODIFIED = 1u << 20,
    AUDIO_FROMFILE = 1u << 21,
};

struct AudioSample {
    char *name;
    uint32_t flags;
    int32_t pitch;
    int8_t pri;
    int16_t hashNext;
    int16_t volume;
    int16_t group;
    uint16_t fcat;
    float pan, pitchRnd, volumeRnd, near, far;
    float buzzTime;
    int32_t rumbleStr;
    float rumbleSustain, rumbleRelease;
    char *fileName;
};

// Sample lists and the game's stream table are rows of the engine's
// ZoSoundSample (in the stream table: mode the kind, id the volume word).

// The engine calls the sound code makes. The engine's sound layer fills the
// rows it offers; a row left empty plays or changes nothing.
struct AudioEngine {
    void (*play2D)(int sample, int left, int right, int pitch, int rumbleStr, float buzz,
                   float sustain, float release);
    void (*play2DPri)(int sample, int left, int right, int pitch, int rumbleStr, int pri,
                      float buzz, float sustain, float release);
    void (*play3D)(const VuVec *pos, int sample, int left, int right, int pitch, int rumbleStr,
                   float buzz, float sustain, float release);
    void (*play3DPri)(const VuVec *pos, int sample, int left, int right, int pitch, int rumbleStr,
                      int pri, float buzz, float sustain, float release);
    void (*play3DLooped)(const VuVec *pos, int sample, int left, int right, int pitch,
                         int rumbleStr, float buzz, float sustain, float release);
    float *nearDistance; // the engine's 3D fall-off distances
    float *farDistance;
    void (*initEx)(ZoSoundSample *list);
    // Stereo streams 0 and 1.
    void (*playStereo)(int stream, int track, int volume, int primed, float startPos);
    void (*stopStereo)(int stream);
    void (*pauseStereo)(int stream);
    void (*unpauseStereo)(int stream);
    void (*setStereoVolume)(int stream, int volume);
    int (*stereoStatus)(int stream); // 0 stopped, 1 playing, 2 changing
    void (*streamCommand)();
    void (*stopAll)();
    void (*stopSfx)();
    int secondStereo; // non-zero when stream 1 is set up
    // The cut-scene side: its playing flag and the stream carrying its sound.
    int (*cutscenePlaying)(const void *cutscene);
    void (*cutsceneStream)(const void *cutscene, int stream);
    void (*stop3D)(); // the tracked 3D emitters
};
void Audio_SetEngine(const AudioEngine *engine); // null: none
const AudioEngine *Audio_GetEngine();

// Set-up.
void Audio_SetStreamTable(const ZoSoundSample *table);
void Audio_LoadConfig(uint32_t *poolTop, uint32_t poolEnd, const char *fileName);
void Audio_ReadConfig(const char *fileName);
// 1 when the file now holds the table; 0 when the save failed (the old file stays).
int Audio_SaveConfig(); // "Audio/audio.cfg"
int Audio_SaveConfigAs(const char *fileName);
void Audio_SetSwitches(int soundOff, int musicOff);

// Look-up.
int Audio_FindSfx(const char *name); // -1 when no entry has the name
int Audio_FindSfxLinear(const char *name, int n);
const char *Audio_GetSfxName(int entry);
int Audio_GetNumSfx();
int Audio_SfxCount();
const AudioSample *Audio_GetSfx(int entry); // null out of range
const ZoSoundSample *Audio_GetSampleList();
int Audio_GetSampleCount();
int Audio_GetSampleRefs(int sample);
int GroupBuffer_GetNumInGroup(int group);
int GroupBuffer_GetMember(int group, int k);
int GroupBuffer_CreateGroup(int leader);
void GroupBuffer_AddMember(int group, int entry); // the group must end the buffer
void GroupBuffer_RemoveMember(int group, int entry);
// Moves a group's members behind the used slots, so that members can be appended.
void GroupBuffer_MoveToEnd(int group);
void GroupBuffer_DeleteGroup(int group); // -1: nothing
// Calls fn (entry, 0) for each entry of a list ended by -1 (negative numbers
// skipped), then fn (member, 0) for every member of the group it leads.
using AudioSfxFn = void (*)(int entry, int arg);
void Audio_ForEachSfxInList(const int *list, AudioSfxFn fn);
// The same for one entry; arg goes to the first call only.
void Audio_ForEachSfx(int entry, AudioSfxFn fn, int arg);
int Audio_GroupPick(int group, bool sequential);

// Request table.
void Audio_MarkSfxNeeded(int entry); // keeps the entry's sample loaded
int Audio_IsSfxNeeded(int entry);
void Audio_SetSfxBit(uint16_t *table, int entry);
void Audio_ClearSfxBit(uint16_t *table, int entry);
void Audio_SetAllSfxBits(uint16_t *table); // every one of the 57 words
void Audio_GetRequestTable(uint16_t *out);
void Audio_SetRequestTable(const uint16_t *in);
void Audio_ResetRequestTable();
// A caller's request table and the names it wants, the list ended by null.
struct AudioRequestTable {
    uint16_t bits[AUDIO_REQUEST_WORDS];
    const char *const *names;
};
static_assert(sizeof(AudioRequestTable) == 120 && offsetof(AudioRequestTable, names) == 116);
// Clears the bits, then sets the bit of the sample of each name found; the
// bits are sample numbers, as the engine reads them, not entry numbers.
void Audio_BuildRequestTable(AudioRequestTable *table);

// Sample masks: one bit per sample slot below AUDIO_MAX_SFX (114 bytes).
constexpr int AUDIO_MASK_WORDS = 57;
void Audio_SampleMaskSet(uint16_t *mask, int index);   // nothing for < 0 or >= 900
void Audio_SampleMaskClear(uint16_t *mask, int index); // the same
// Copies the pending mask (the samples batch loads asked for) into the active
// one, which the request table keeps asking for every frame.
void Audio_SampleMaskCopy();
const uint16_t *Audio_GetPendingMask();
const uint16_t *Audio_GetActiveMask();
// Asks the sound module for the entries of a list ended by -1, calling the
// callback with each index first; they stay requested once the next
// Audio_SampleMaskCopy has made them active.
void Audio_LoadSamples(const int32_t *list, void (*callback)(int index));

// Playback.
void Audio_PlaySfxEx(int entry, const VuVec *position, float volumeScale, float pitchScale);
void Audio_PlaySfx(int entry, const VuVec *position);
void Audio_PlaySfxVol(int entry, const VuVec *position, float volumeScale);
void Audio_PlaySfxPitch(int entry, const VuVec *position, float pitchScale);
void Audio_PlaySfxVolPitch(int entry, const VuVec *position, float volumeScale, float pitchScale);
void Audio_PlaySfxByName(const char *name, const VuVec *position);
void Audio_PlaySfxByNameVol(const char *name, const VuVec *position, float volumeScale);
void Audio_PlaySfxByNamePitch(const char *name, const VuVec *position, float pitchScale);
void Audio_PlaySfxByNameEx(const char *name, const VuVec *position, float volumeScale,
                           float pitchScale);
int Audio_IsSfxLooped(int entry);
void Audio_StopAllSfx(); // the 3D emitters and the one-shot channels, unless sound is off

// Music.
void Audio_PlayMusic(int track, int mode);
void Audio_MusicUpdate(float frameTime);
void Audio_SetMusicVolume(float volume);
void Audio_StopMusic();
void Audio_StopAllMusic(); // both music streams; nothing while music is off
void Audio_StopAll();
void Audio_PrimeMusic(int track);
void Audio_PlayCutsceneStream(int track, int mode, const void *cutscene);
void Audio_SetMusicCutscene(const void *cutscene, int mode);
void Audio_ClearMusicCutscene(const void *cutscene);
bool Audio_IsMusicBusy();
int Audio_MusicState();
int Audio_MusicCurrentStream();
// Not called by the game; they drive the same state machine.
void Audio_PrimeMusicNow(int track);
void Audio_PlayMusicAt(int track, float startPos); // negative: the kept start position
bool Audio_IsSpareStreamReady();
void Audio_PlayOnSpareStream(int track);
void Audio_SwapMusic(int mode);
void Audio_PauseMusic();
void Audio_ResumeMusic();
void Audio_PauseCutsceneStream();
void Audio_ResumeCutsceneStream();
void Audio_EndCutsceneStream();
void Audio_StartStream(int stream, int track, int volume, bool option12);

// Entries read from the file go back to their loaded parameters (name, file,
// comment flag and group are kept); others are left as they are.
void Audio_RevertSample(int entry);
void Audio_CheckModified(int entry); // sets or clears AUDIO_MODIFIED against the backup

// Back to the start state: empty table, idle music, no engine.
void Audio_Reset();
