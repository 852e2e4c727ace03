#pragma once
// The sound manager: a permanent thing, made unless sound is off. It sets up
// the sound-effect table and the music table once, drives the sound code each
// frame and keeps the music volume.
#include "gameapi/gamelib/audio.h"
#include "game/framework/things.h"

class SoundManager;
extern SoundManager *TheSoundManager; // null while none exists

constexpr int kMusicTrackCount = 44;
// The game's stream table: 44 rows (left, right pairs) and an empty row.
extern const ZoSoundSample MusicTrackTable[kMusicTrackCount + 1];

// Hands the sound code the engine's calls (after the engine's start-up).
void SoundManagerInstallEngine();
// Once, before the permanent things are made: fall-off distances, the music
// table and "Audio\Audio.cfg".
void SoundManagerInitAudio(PoolRecord *poolTop, uint32_t poolEnd);
// The level's music, with the flag Music and a level loaded.
void SoundManagerPlayLevelMusic();

class SoundManager : public SoleThing<SoundManager, TheSoundManager> {
  public:
    explicit SoundManager();
    void PostLoad(LevelRecord *, PoolRecord *, uint32_t *) override;
    void Update(GameControls *, ZoPad **) override;
    void PreUpdate(GameControls *, ZoPad **) override;
    // Index of the first music track whose path holds the name (any case), -1 if none.
    int FindMusicTrack(const char *name) const;
    void PlayMusicByName(const char *name);
    void RequestSample(int index);
    void RequestSampleByName(const char *name);
    int RequestCount() const { return requestCount; }
    // The requests as one batch: each loaded index is marked in the own mask.
    void LoadRequestedSamples();
    void UnmarkSample(int index);
    void UnmarkSampleByName(const char *name);
    // The sound module's load mode while a level loads (on: waits until the
    // module is idle, then stops every sound).
    void SetLoading(int on);

    uint16_t *activeMask{};
    uint16_t ownMask[60]{};
    int32_t requests[64]{};
    int32_t requestCount{};
};
