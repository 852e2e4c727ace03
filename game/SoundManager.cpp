// The sound manager: set-up of the sound code, its per-frame drive and the
// level's music.
#include "SoundManager.h"

#include "gamesys.h"
#include "lev.h"
#include "support.h"
#include "zoerror.h"
#include "zosound.h"
#include "zostring.h"

// Names the music and cutscene streams, hands them to the audio layer at set-up, and steps the
// sound code once a frame. A track number is a row of the table below, so the name lookup and the
// playing calls depend on its order. The frame update sets the volume or stops the music by the
// flag Music; it does not start a track.
SoundManager *TheSoundManager;

#define TRACK(path) {path, 3763, 0, 16383, 0}
#define MUSIC(name) TRACK("Audio\\_Music\\" name "_l"), TRACK("Audio\\_Music\\" name "_r")
#define SCENE(world, name)                                                                         \
    {"Audio\\_CutScenes\\" world "\\" world "_" name "_l", 3763, 1, 16383, 0},                    \
        {"Audio\\_CutScenes\\" world "\\" world "_" name "_r", 3763, 1, 16383, 0}
// Each MUSIC or SCENE entry makes two rows, "_l" then "_r", so titles is rows 0 and 1 and hub
// starts at row 4. Inserting an entry shifts the number of each track after it.
const ZoSoundSample MusicTrackTable[kMusicTrackCount + 1] = {
    MUSIC("titles"),           MUSIC("intro"),           MUSIC("hub"),
    MUSIC("end"),              MUSIC("gold_mode"),       MUSIC("water1"),
    MUSIC("desert1"),          MUSIC("factory1"),        MUSIC("forest1"),
    MUSIC("volcano1"),         MUSIC("mountain1"),       SCENE("W3", "level_intro"),
    SCENE("W3", "yastrel_intro"), SCENE("W3", "damage1"), SCENE("W3", "damage2"),
    SCENE("W3", "damage3"),    SCENE("W3", "damage4"),   SCENE("W3", "death"),
    SCENE("W1", "level_intro"), SCENE("W1", "level_outro"), SCENE("W1", "ostrune_intro"),
    SCENE("W1", "ostrune_finisher"), {nullptr, 0, 0, 0, 0}};
#undef TRACK
#undef MUSIC
#undef SCENE

void SoundManagerInitAudio(PoolRecord *poolTop, uint32_t poolEnd) {
    if (const AudioEngine *e = Audio_GetEngine()) {
        if (e->nearDistance)
            *e->nearDistance = 10.0f;
        if (e->farDistance)
            *e->farDistance = 100.0f;
    }
    Audio_SetStreamTable(MusicTrackTable);
    Audio_LoadConfig(poolTop, poolEnd, "Audio\\Audio.cfg");
}

SoundManager::SoundManager() : SoleThing(this, QF_SOUNDMANAGER) {
    activeMask = ownMask;
    requests[0] = -1;
    requestCount = 0;
}

void SoundManager::PostLoad(LevelRecord *, PoolRecord *, uint32_t *) {
    Audio_ResetRequestTable();
}

void SoundManager::PreUpdate(GameControls *, ZoPad **) {
    Audio_MusicUpdate(FrameTiming.dt);
    ZoSoundUpdate();
    Audio_ResetRequestTable();
}

void SoundManager::Update(GameControls *, ZoPad **) {
    // Missing flags count as music off. Both branches repeat each frame, so a change of the flag
    // takes effect at the next update.
    if (!GameSys.genFlags || !GameSys.genFlags[GF_Music])
        Audio_StopMusic();
    else
        Audio_SetMusicVolume(0.6f);
}

int SoundManager::FindMusicTrack(const char *name) const {
    if (!name)
        return -1;
    // The first path containing the name wins: "intro" gives row 2, although later cutscene paths
    // contain it too.
    for (int i = 0; i < kMusicTrackCount; i++)
        if (ZoStrIStr(MusicTrackTable[i].name, name))
            return i;
    return -1;
}

void SoundManager::PlayMusicByName(const char *name) {
    int t = FindMusicTrack(name);
    if (t >= 0)
        Audio_PlayMusic(t, 1);
}

void SoundManager::RequestSample(int index) {
    if (index == -1 || requestCount >= 63)
        return;
    // A sample already in the list is not added again, and once 63 are held further requests are
    // dropped silently.
    for (int i = 0; i < requestCount; i++)
        if (requests[i] == index)
            return;
    requests[requestCount++] = index;
}

void SoundManager::RequestSampleByName(const char *name) {
    RequestSample(Audio_FindSfx(name));
}

void SoundManagerPlayLevelMusic() {
    if (!GameSys.genFlags || !GameSys.genFlags[GF_Music] || !LevelWorld)
        return;
    Audio_SetMusicVolume(0.6f);
    Audio_PlayMusic(LevelWorld->musicTrack, 1);
}
