// The sound manager: a permanent thing, made unless sound is off.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "SoundManager.h"

#include "gamesys.h"
#include "lev.h"
#include "zoerror.h"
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

// Music streams come with the sound layer: the level's track is only chosen.
void SoundManagerPlayLevelMusic() {
    if (!GameSys.genFlags[GF_Music] || !LevelWorld)
        return;
    ZO_DEBUGMSG("Level music track %d", static_cast<int>(LevelWorld->musicTrack));
}
