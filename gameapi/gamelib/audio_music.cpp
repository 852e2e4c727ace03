// Music: the engine's two stereo streams driven as a pair, one playing the
// current track, the spare one cross-fading, priming or carrying a cut-scene.
#include "audio_local.h"
#include "zosound.h"

namespace {

constexpr float kCutsceneVolume = 0.8f;
MusicState &M() {
    return AudioS.music;
}
const AudioEngine *E() {
    return AudioS.engine;
}
bool Off() {
    return AudioS.soundOff || AudioS.musicOff;
}
bool InRange(int t) {
    return t >= 0 && t < AudioS.streamCount;
}
// The entry's id serves as the track's full volume; an out-of-range track reads as 0.
int Word(int t) {
    return InRange(t) ? AudioS.streamTable[t].id : 0;
}
int Vol(int t, float scale) {
    return static_cast<int>(static_cast<float>(Word(t)) * scale);
}
int Status(int s) {
    return E() && E()->stereoStatus ? E()->stereoStatus(s) : 0;
}
// Status 2 is the one value that makes callers wait. Without an engine the status is 0, so no wait
// can hang.
bool Settled(int s) {
    return Status(s) != 2;
}
void Stop(int s) {
    if (E() && E()->stopStereo)
        E()->stopStereo(s);
}
void Pause(int s) {
    if (E() && E()->pauseStereo)
        E()->pauseStereo(s);
}
void Resume(int s) {
    if (E() && E()->unpauseStereo)
        E()->unpauseStereo(s);
}
void SetVol(int s, int v) {
    if (E() && E()->setStereoVolume)
        E()->setStereoVolume(s, v);
}
// Plays from M().startPos, so a caller wanting the position for one start clears it afterwards.
// Zeroing frames restarts the wait in PrimeOn, and lastStream names the stream that must settle
// before frames counts up.
void Start(int s, int t, int v, bool primed = false) {
    Stop(s);
    if (E() && E()->playStereo)
        E()->playStereo(s, t, v, primed, M().startPos);
    ZoSoundUpdate();
    M().lastStream = static_cast<int16_t>(s);
    M().frames = 0;
}
bool SecondStream() {
    return E() && E()->secondStereo;
}

} // namespace

// Forgets the bookkeeping without touching the engine's streams. Tracks become -1 because 0 is a
// valid index.
void Audio_MusicResetState() {
    MusicState &m = M();
    m = MusicState{};
    m.primedTrack = m.track = m.prevTrack = m.lastPrimed = -1;
    AudioS.musicVolume = 1.0f;
}

int Audio_MusicState() {
    return M().state;
}
int Audio_MusicCurrentStream() {
    return M().current;
}

void Audio_PlayMusic(int t, int mode) {
    if (Off())
        return;
    MusicState &m = M();
    // An out-of-range track asks for silence: the streams swap roles, the old track fades out as
    // prevTrack, and track -1 leaves nothing to fade in.
    if (!InRange(t)) {
        m.current = static_cast<int16_t>(1 - m.current);
        m.state = mode == 3 ? 9 : 7;
        m.prevTrack = m.track;
        m.track = -1;
        m.fade = 0;
        return;
    }
    m.prevTrack = m.track;
    m.track = static_cast<int16_t>(t);
    m.frames = 0;
    if (m.state == 0 || mode == 1 || !SecondStream()) {
        m.hold[m.current] = 0;
        // A prime normally waits on the spare stream, which now becomes current. In state 11 it
        // was put on the current stream itself, so the roles stay.
        if (m.primedTrack == t && m.state != 11)
            m.current = static_cast<int16_t>(1 - m.current);
        Stop(1 - m.current);
        int v = Vol(t, AudioS.musicVolume);
        if (m.primedTrack == t && !m.primePending && Settled(m.current)) {
            Resume(m.current);
            SetVol(m.current, v);
        } else {
            Start(m.current, t, v);
        }
        m.fade = 1;
        m.state = 4;
    } else {
        // The new track enters on the spare stream at volume 0. A ready prime can fade at once; a
        // fresh start first waits in state 8 or 10 for the stream to settle.
        m.current = static_cast<int16_t>(1 - m.current);
        m.hold[m.current] = 0;
        if (m.primedTrack == t && !m.primePending) {
            m.state = mode == 3 ? 9 : 7;
            Resume(m.current);
            SetVol(m.current, 0);
        } else {
            m.state = mode == 3 ? 10 : 8;
            Start(m.current, t, 0);
        }
        m.fade = 0;
    }
    // Forgetting the prime, used or not, keeps the update from starting a pending one over the new
    // track.
    m.primedTrack = -1;
    m.primePending = 0;
}

namespace {

// A prime on the stream, or a pending one while the last start is under 64 frames old.
void PrimeOn(int stream, int t) {
    MusicState &m = M();
    m.hold[m.current] = 0;
    // A pending prime starts nothing yet: the update repeats the Audio_PrimeMusic call once frames
    // passes 64. Updates where the last started stream is unsettled do not count, so from 0 it
    // takes 65 settled ones.
    if (m.frames < 64) {
        m.primePending = 1;
    } else {
        m.primePending = 0;
        Start(stream, t, 0, true);
    }
    m.startPos = 0;
}

} // namespace

// In state 4 the track is prepared on the spare stream, under the music. In states 11 to 13 that
// stream belongs to the cut-scene, so the track replaces the music on the current stream and is
// what plays after the scene. Other states ignore the call.
void Audio_PrimeMusic(int t) {
    if (Off() || !InRange(t))
        return;
    MusicState &m = M();
    if (m.state == 4) {
        if (m.primedTrack == t && !m.primePending)
            return;
        m.lastPrimed = m.prevTrack = m.primedTrack = static_cast<int16_t>(t);
        PrimeOn(1 - m.current, t);
    } else if (m.state >= 11 && m.state <= 13) {
        if (m.track == t && !m.primePending)
            return;
        m.state = 11;
        m.track = m.prevTrack = m.primedTrack = static_cast<int16_t>(t);
        PrimeOn(m.current, t);
        m.frames = 0;
    }
}

void Audio_MusicUpdate(float dt) {
    MusicState &m = M();
    // Audio_PlayOnSpareStream sets suspended, which freezes fades and pending primes until
    // Audio_EndCutsceneStream or a reset clears it.
    if (Off() || m.suspended || dt == 0 || m.state < 4 || m.state > 13)
        return;
    int other = 1 - m.current;
    auto step4 = [&] {
        if (Settled(m.lastStream) && m.frames < 128)
            m.frames++;
        if (m.frames > 64 && m.primePending)
            Audio_PrimeMusic(m.primedTrack);
    };
    switch (m.state) {
    case 4:
        step4();
        break;
    case 5:
    case 6:
    case 7:
    case 9: {
        // With dt in seconds the fast fade lasts half a second and the slow one five. At fade 0.25
        // and music volume 1, two tracks of full volume 100 are set to 25 and 75.
        m.fade += (m.state == 6 || m.state == 9) ? 2 * dt : 0.2f * dt;
        if (m.fade >= 1) {
            m.fade = 1;
            // States 5 and 6 come from Audio_SwapMusic, so the old track is paused, ready for a
            // swap back; after 7 or 9 it is dropped.
            if (m.state <= 6)
                Pause(other);
            else
                Stop(other);
            m.state = 4;
            m.frames = 0;
        }
        if (m.track != -1)
            SetVol(m.current, static_cast<int>(m.fade * Word(m.track) * AudioS.musicVolume));
        if (m.prevTrack != -1)
            SetVol(other, static_cast<int>((1 - m.fade) * Word(m.prevTrack) * AudioS.musicVolume));
        break;
    }
    case 8:
    case 10:
        if (Settled(m.current))
            m.state = 7;
        break;
    default: { // 11, 12, 13
        bool playing =
            m.cutscene && E() && E()->cutscenePlaying && E()->cutscenePlaying(m.cutscene);
        if (playing)
            m.cutsceneIdle = 0;
        else if (m.cutsceneIdle < 64)
            m.cutsceneIdle++;
        // Nine updates without the scene playing must pass, so a brief gap does not bring the
        // music back. State 13 does not return by itself, and a pending prime holds the return
        // until its track is on the stream.
        if (m.cutsceneIdle >= 9 && m.track != -1 && m.state != 13 && Settled(m.current) &&
            !m.primePending) {
            m.state = 4;
            m.fade = 1;
            Stop(other);
            Resume(m.current);
            SetVol(m.current, Vol(m.track, AudioS.musicVolume));
            m.primedTrack = -1;
            m.frames = 0;
        }
        step4();
        break;
    }
    }
}

// State 4 hears the change at once; a running fade picks it up at its next update.
void Audio_SetMusicVolume(float volume) {
    AudioS.musicVolume = volume;
    if (!Off() && M().state == 4 && M().track != -1)
        SetVol(M().current, Vol(M().track, volume));
}

void Audio_StopMusic() {
    if (Off())
        return;
    Stop(0);
    Stop(1);
    // The reset puts the music volume back to 1, so the current setting is carried across it.
    float volume = AudioS.musicVolume;
    Audio_MusicResetState();
    AudioS.musicVolume = volume;
}

void Audio_StopAllMusic() {
    Audio_StopMusic();
}

void Audio_StopAll() {
    Audio_StopMusic();
    if (E() && E()->stopAll)
        E()->stopAll();
    if (E() && E()->stopSfx)
        E()->stopSfx();
    ZoSoundUpdate();
}

// The scene takes the spare stream while the music pauses on the current one. The track field is
// left alone, since the update reads it to know what to resume.
void Audio_PlayCutsceneStream(int t, int mode, const void *cutscene) {
    if (Off() || !InRange(t))
        return;
    MusicState &m = M();
    int spare = 1 - m.current;
    m.frames = 0;
    m.prevTrack = static_cast<int16_t>(t);
    m.hold[spare] = 6;
    if (E() && E()->streamCommand)
        E()->streamCommand();
    Pause(m.current);
    int v = Vol(t, kCutsceneVolume);
    SetVol(m.current, v);
    if (m.primedTrack == t && !m.primePending && Settled(spare)) {
        Resume(spare);
        SetVol(spare, v);
    } else {
        Start(spare, t, v);
    }
    if (E() && E()->cutsceneStream)
        E()->cutsceneStream(cutscene, spare);
    m.primedTrack = -1;
    m.fade = 1;
    m.primePending = 0;
    m.state = mode == 13 ? 13 : (m.state != 0 ? 11 : 12);
    m.cutscene = cutscene;
}

void Audio_SetMusicCutscene(const void *cutscene, int mode) {
    MusicState &m = M();
    m.cutscene = cutscene;
    if (m.state >= 11 && m.state <= 13)
        m.state = mode == 13 ? 13 : 11;
}

// Null clears whichever scene is set. A handle that is not the current one changes nothing, so a
// late call for an old scene cannot end a newer one.
void Audio_ClearMusicCutscene(const void *cutscene) {
    if (!cutscene || M().cutscene == cutscene)
        M().cutscene = nullptr;
}

bool Audio_IsMusicBusy() {
    return M().primePending || !Settled(0) || !Settled(1);
}

// Unlike Audio_PrimeMusic, this works in any state and skips the 64-frame wait.
void Audio_PrimeMusicNow(int t) {
    if (Off() || !InRange(t))
        return;
    MusicState &m = M();
    if (m.primedTrack == t && !m.primePending)
        return;
    m.lastPrimed = m.prevTrack = m.primedTrack = static_cast<int16_t>(t);
    m.hold[m.current] = 0;
    m.primePending = 0;
    Start(1 - m.current, t, 0, true);
    m.startPos = 0;
}

void Audio_PlayMusicAt(int t, float startPos) {
    if (Off() || !InRange(t))
        return;
    MusicState &m = M();
    if (startPos >= 0)
        m.startPos = startPos;
    if (m.state >= 11 && m.state <= 13) {
        // Replaces the cut-scene track as a prime does, with its 64-frame wait.
        m.state = 11;
        m.track = m.prevTrack = m.primedTrack = static_cast<int16_t>(t);
        PrimeOn(m.current, t);
        m.frames = 0;
        return;
    }
    m.prevTrack = m.track;
    m.track = static_cast<int16_t>(t);
    Start(m.current, t, Vol(t, AudioS.musicVolume));
    m.startPos = 0;
    m.fade = 1;
    m.state = 4;
}

// Asking has a side effect: each call uses up one hold count. After Audio_PlayCutsceneStream sets
// 6, six calls answer false before the engine's status is consulted, unless the hold is cleared
// sooner.
bool Audio_IsSpareStreamReady() {
    MusicState &m = M();
    const int spare = 1 - m.current;
    if (m.hold[spare] != 0) {
        m.hold[spare]--;
        return false;
    }
    return !Off() && Settled(spare);
}

void Audio_PlayOnSpareStream(int t) {
    if (Off() || !InRange(t))
        return;
    MusicState &m = M();
    m.suspended = 1;
    const int spare = 1 - m.current;
    const int v = Vol(t, AudioS.musicVolume);
    if (m.primedTrack == t) {
        Resume(spare);
        SetVol(spare, v);
    } else {
        Start(spare, t, v);
    }
}

void Audio_SwapMusic(int mode) {
    if (Off())
        return;
    MusicState &m = M();
    const int16_t t = m.track;
    m.track = m.prevTrack;
    m.prevTrack = t;
    m.current = static_cast<int16_t>(1 - m.current);
    Resume(m.current);
    if (mode == 1) {
        SetVol(m.current, Vol(m.track, AudioS.musicVolume));
        Pause(1 - m.current);
        m.state = 4;
        m.fade = 1;
        return;
    }
    // Reversing a swap midway keeps the volumes continuous: at fade 0.3 the returning track stood
    // at 0.7, so the new fade starts from 0.7.
    m.fade = (m.state == 5 || m.state == 6) ? 1 - m.fade : 0;
    m.state = mode == 3 ? 6 : 5;
}

namespace {

bool CutsceneState(int state) {
    return state >= 11 && state <= 13;
}
bool BothStreamsState(int state) {
    return state >= 5 && state <= 10;
}
void SendStreamCommand() {
    if (E() && E()->streamCommand)
        E()->streamCommand();
}

} // namespace

void Audio_PauseMusic() {
    MusicState &m = M();
    if (Off() || !SecondStream() || CutsceneState(m.state))
        return;
    SendStreamCommand();
    Pause(m.current);
    // In states 5 to 10 the outgoing track is on the other stream, so both must pause.
    if (BothStreamsState(m.state))
        Pause(1 - m.current);
}

void Audio_ResumeMusic() {
    MusicState &m = M();
    if ((AudioS.soundOff && AudioS.musicOff) || !SecondStream() || CutsceneState(m.state))
        return;
    Resume(m.current);
    if (BothStreamsState(m.state))
        Resume(1 - m.current);
}

void Audio_PauseCutsceneStream() {
    MusicState &m = M();
    if (Off() || !SecondStream() || (m.state != 11 && m.state != 13))
        return;
    SendStreamCommand();
    Pause(1 - m.current);
}

void Audio_ResumeCutsceneStream() {
    MusicState &m = M();
    if ((AudioS.soundOff && AudioS.musicOff) || !SecondStream() || (m.state != 11 && m.state != 13))
        return;
    Resume(1 - m.current);
}

// Ends the scene's stream and primes the last primed track again. If that is still the current
// track with no prime pending, Audio_PrimeMusic returns early in a cut-scene state, and the update
// resumes the paused stream.
void Audio_EndCutsceneStream() {
    if (Off())
        return;
    MusicState &m = M();
    SendStreamCommand();
    Pause(1 - m.current);
    m.primedTrack = -1;
    m.suspended = 0;
    m.prevTrack = -1;
    if (InRange(m.lastPrimed))
        Audio_PrimeMusic(m.lastPrimed);
}

// Leaves state, track and current as they were, but Start still zeroes frames, which delays the
// next prime.
void Audio_StartStream(int stream, int track, int volume, bool option12) {
    if (Off() || !InRange(track) || stream < 0 || stream > 1)
        return;
    Start(stream, track, volume, option12);
}
