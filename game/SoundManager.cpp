// The sound manager: a permanent thing, made unless sound is off.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "SoundManager.h"

#include "zostring.h"

SoundManager *TheSoundManager;

SoundManager::SoundManager() : SoleThing(this, QF_SOUNDMANAGER) {}

int SoundManager::FindMusicTrack(const char *name) const {
    if (!name)
        return -1;
    for (int i = 0; i < musicTrackCount; i++)
        if (musicTracks[i] && ZoStrIStr(musicTracks[i], name))
            return i;
    return -1;
}
