#pragma once
// The sound manager: a permanent thing, made unless sound is off.
#include "things.h"

class SoundManager;
extern SoundManager *TheSoundManager; // null while none exists

// The level's music, with the flag Music and a level loaded.
void SoundManagerPlayLevelMusic();

class SoundManager : public SoleThing<SoundManager, TheSoundManager> {
  public:
    explicit SoundManager();
    // Index of the music track whose path holds the name (any case), -1 if none.
    int FindMusicTrack(const char *name) const;

    const char *const *musicTracks{}; // the audio configuration's track paths
    int musicTrackCount{};
};
