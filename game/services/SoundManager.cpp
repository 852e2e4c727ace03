// The sound manager: set-up of the sound code, its per-frame drive and the
// level's music.
#include "SoundManager.h"

#include <cstring>

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zosound.h"
#include "zostring.h"

// Connects the game's sound code to the engine through a table of function pointers, then drives
// both every frame. The table has to be installed before the audio set-up, which writes the
// fall-off distances through it and hands over the music rows and the configuration. Afterwards
// PreUpdate advances music, engine and rumble, while Update enforces the music flag and volume.
// Samples are gathered by the request methods and loaded in one batch; during that load activeMask
// points at ownMask, which is how the load callback finds the mask to mark.
SoundManager *TheSoundManager;

#define TRACK(path)                                                                                \
    { path, 3763, 0, 16383, 0 }
// Each name makes two neighbouring rows, left then right. PlayStereo relies on that order, so a
// row must not be inserted between them.
#define MUSIC(name) TRACK("Audio\\_Music\\" name "_l"), TRACK("Audio\\_Music\\" name "_r")
// SCENE("W3", "death") yields the paths Audio\_CutScenes\W3\W3_death_l and the same with _r. These
// rows carry 1 in the third field where music rows carry 0.
#define SCENE(world, name)                                                                         \
    {"Audio\\_CutScenes\\" world "\\" world "_" name "_l", 3763, 1, 16383, 0}, {                   \
        "Audio\\_CutScenes\\" world "\\" world "_" name "_r", 3763, 1, 16383, 0                    \
    }
// 11 music and 11 scene pairs make the 44 rows of kMusicTrackCount, followed by the empty row. A
// new pair must raise the count by 2, since FindMusicTrack stops at it.
const ZoSoundSample MusicTrackTable[kMusicTrackCount + 1] = {MUSIC("titles"),
                                                             MUSIC("intro"),
                                                             MUSIC("hub"),
                                                             MUSIC("end"),
                                                             MUSIC("gold_mode"),
                                                             MUSIC("water1"),
                                                             MUSIC("desert1"),
                                                             MUSIC("factory1"),
                                                             MUSIC("forest1"),
                                                             MUSIC("volcano1"),
                                                             MUSIC("mountain1"),
                                                             SCENE("W3", "level_intro"),
                                                             SCENE("W3", "yastrel_intro"),
                                                             SCENE("W3", "damage1"),
                                                             SCENE("W3", "damage2"),
                                                             SCENE("W3", "damage3"),
                                                             SCENE("W3", "damage4"),
                                                             SCENE("W3", "death"),
                                                             SCENE("W1", "level_intro"),
                                                             SCENE("W1", "level_outro"),
                                                             SCENE("W1", "ostrune_intro"),
                                                             SCENE("W1", "ostrune_finisher"),
                                                             {nullptr, 0, 0, 0, 0}};
#undef TRACK
#undef MUSIC
#undef SCENE

namespace {

// The sound code's positions are VuVec; their first three words are the
// engine's ZoVec. The caller's pointer is kept, so a looped sound refreshed
// from the same position finds its emitter again.
const ZoVec *AsZoVec(const VuVec *v) {
    return reinterpret_cast<const ZoVec *>(v);
}

// The 3D calls need these wrappers because the engine takes ZoVec pointers, so its functions do
// not fit the table's types. The 2D calls are entered directly.
void Play3D(const VuVec *pos, int sample, int left, int right, int pitch, int rumbleStr, float buzz,
            float sustain, float release) {
    ZoSoundPlay3D(AsZoVec(pos), sample, left, right, pitch, rumbleStr, buzz, sustain, release);
}

void Play3DPri(const VuVec *pos, int sample, int left, int right, int pitch, int rumbleStr, int pri,
               float buzz, float sustain, float release) {
    ZoSoundPlay3DPri(AsZoVec(pos), sample, left, right, pitch, rumbleStr, pri, buzz, sustain,
                     release);
}

void Play3DLooped(const VuVec *pos, int sample, int left, int right, int pitch, int rumbleStr,
                  float buzz, float sustain, float release) {
    ZoSoundPlay3DLooped(AsZoVec(pos), sample, left, right, pitch, rumbleStr, buzz, sustain,
                        release);
}

void InitEx(ZoSoundSample *list) {
    ZoSoundInitEx(list);
}

// Track t is a stereo pair of the sample list: left at t, right at t + 1.
// A prime starts silently (option 12) from its start position; a play from a
// position other than the start passes it too.
void PlayStereo(int stream, int track, int volume, int primed, float startPos) {
    // primed is tested first, so a prime from 0 still passes its position. The position goes as a
    // double, the type a float becomes in a variadic call.
    if (primed)
        ZoSoundPlayStereoV(2, stream, 3, track, 6, volume, 10, static_cast<double>(startPos), 12,
                           1);
    else if (startPos != 0)
        ZoSoundPlayStereoV(2, stream, 3, track, 6, volume, 10, static_cast<double>(startPos), 1);
    else
        ZoSoundPlayStereoV(2, stream, 3, track, 6, volume, 1);
}

void StreamCommand() {
    ZoSoundStreamCommand18(0, 0, 0);
}

// Has static storage, so the address given to Audio_SetEngine stays valid after the install
// function returns.
AudioEngine soundEngine{};

} // namespace

void SoundManagerInstallEngine() {
    AudioEngine &e = soundEngine;
    // Emptied first, so a repeated install without music voices does not keep stereo entries from
    // an earlier one.
    e = AudioEngine{};
    e.play2D = ZoSoundPlay2D;
    e.play2DPri = ZoSoundPlay2DPri;
    e.play3D = Play3D;
    e.play3DPri = Play3DPri;
    e.play3DLooped = Play3DLooped;
    e.nearDistance = ZoSoundNearDistance();
    e.farDistance = ZoSoundFarDistance();
    e.initEx = InitEx;
    e.stopAll = ZoSoundStopAll;
    e.stopSfx = ZoSoundStopSfxChannels;
    e.stop3D = ZoSoundStop3D;
    // The music drives both stereo pairs; without them (no start-up, or no
    // music voices reserved) the engine offers no stereo streams and those
    // rows stay empty.
    bool pairs = ZoSoundInitialised() != 0;
    // All four voices, two for each stereo pair, must be there. The && stops the queries at the
    // first failure and makes none when the engine is not initialised.
    for (int v = 0; v < 4; v++)
        pairs = pairs && ZoSoundGetMusicVoice(v) >= 0;
    if (pairs) {
        e.playStereo = PlayStereo;
        e.stopStereo = ZoSoundStopStereo;
        e.pauseStereo = ZoSoundPauseStereo;
        e.unpauseStereo = ZoSoundUnpauseStereo;
        e.setStereoVolume = ZoSoundSetStereoVolume;
        e.stereoStatus = ZoSoundGetStereoStatus;
        e.streamCommand = StreamCommand;
        e.secondStereo = 1;
    }
    // The cut-scene rows belong to the cut-scene player and stay empty here.
    Audio_SetEngine(&e);
}

void SoundManagerInitAudio(PoolRecord *poolTop, uint32_t poolEnd) {
    // The distances are pointers into the engine and are written only if an engine and the pointer
    // exist; the stream table and configuration are handed over either way.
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
    // The request list ends at -1, so an empty list starts with it.
    requests[0] = -1;
    requestCount = 0;
}

void SoundManager::PostLoad(LevelRecord *, PoolRecord *, uint32_t *) {
    Audio_SampleMaskCopy();
    Audio_ResetRequestTable();
}

void SoundManager::PreUpdate(GameControls *, ZoPad **) {
    Audio_MusicUpdate(FrameTiming.dt);
    ZoSoundUpdate();
    ZoSoundRumbleTick(FrameTiming.dt);
    // PostLoad makes the same two calls, so they also run once when a level has loaded, ahead of
    // the per-frame round.
    Audio_SampleMaskCopy();
    Audio_ResetRequestTable();
}

void SoundManager::Update(GameControls *, ZoPad **) {
    // A missing flag array counts as music off. The volume is set again on every update, so a
    // value set elsewhere lasts only until the next one.
    if (!GameSys.genFlags || !GameSys.genFlags[GF_Music])
        Audio_StopMusic();
    else
        Audio_SetMusicVolume(0.6f);
}

int SoundManager::FindMusicTrack(const char *name) const {
    if (!name)
        return -1;
    // The whole path is searched and the first row wins. "hub" gives 4, the left row of its pair;
    // "level_intro" gives 22, the W3 scene, so the W1 one needs "W1_level_intro" (36). Even
    // "music" matches, at row 0.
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
    // The limit is 63 of the 64 slots because LoadRequestedSamples writes a closing -1 behind the
    // last request. Requests beyond it are dropped silently, as is -1.
    if (index == -1 || requestCount >= 63)
        return;
    // A repeated index is kept once, so it takes up one slot of the batch.
    for (int i = 0; i < requestCount; i++)
        if (requests[i] == index)
            return;
    requests[requestCount++] = index;
}

void SoundManager::RequestSampleByName(const char *name) {
    RequestSample(Audio_FindSfx(name));
}

namespace {

// Marks a sample of the batch in the active mask of the sound manager.
void MarkLoaded(int index) {
    // The callback receives just an index, so it reaches the mask through the global manager.
    if (TheSoundManager && TheSoundManager->activeMask)
        Audio_SampleMaskSet(TheSoundManager->activeMask, index);
}

} // namespace

void SoundManager::LoadRequestedSamples() {
    // Cleared ahead of the count test: a call without requests still wipes the marks of the
    // previous batch.
    std::memset(ownMask, 0, sizeof ownMask);
    if (requestCount < 1)
        return;
    requests[requestCount] = -1;
    uint16_t *saved = activeMask;
    // Must be switched before the load, as MarkLoaded writes to whatever activeMask points at. The
    // earlier pointer is put back afterwards.
    activeMask = ownMask;
    Audio_LoadSamples(requests, MarkLoaded);
    activeMask = saved;
    requests[0] = -1;
    requestCount = 0;
}

void SoundManager::UnmarkSample(int index) {
    // Clears the manager's own mask even if activeMask points elsewhere.
    if (index != -1)
        Audio_SampleMaskClear(ownMask, index);
}

void SoundManager::UnmarkSampleByName(const char *name) {
    UnmarkSample(Audio_FindSfx(name));
}

void SoundManager::SetLoading(int on) {
    if (on) {
        ZoSoundSetLoadMode(1, 1);
        ZoSoundStopAll();
    } else {
        // Leaves the load mode without restarting the sounds that were stopped on entry.
        ZoSoundSetLoadMode(0, 0);
    }
}

void SoundManagerPlayLevelMusic() {
    if (!GameSys.genFlags || !GameSys.genFlags[GF_Music] || !LevelWorld)
        return;
    Audio_SetMusicVolume(0.6f);
    Audio_PlayMusic(LevelWorld->musicTrack, 1);
}
