// What the sound layer does with its stream voices once they exist: the two
// music stereo pairs, plays on a chosen voice, pitch, volume and status; the
// per-frame update that keeps the 3D emitters, the request table and the
// command channel going; the stops; and the pad rumble that plays ask for.
#include <cstdarg>
#include <cstring>

#include "platform/api.h"
#include "zoerror.h"
#include "zopad.h"
#include "zosound.h"
#include "zosound_local.h"
#include "zostream.h"

namespace {

ZoSoundState &S = zoSound;

// Emitter k plays on channel 24 + k, so the one-shot range that ZoSoundStopSfxChannels covers ends
// at 23.
constexpr int kFirstEmitterChannel = 24;
constexpr int kCountdownFrames = 60;
constexpr int kMaxRequestWords = 127;
constexpr int kRequestRoom = 512; // command words that may wait before the table is sent
constexpr float kStartScale = 6.723359f;

// With no voices set up voiceCount is 0 and every number is refused. A missing music or data voice
// is held as -1 and is refused here too.
bool VoiceOk(int voice) {
    return voice >= 0 && voice < S.voiceCount;
}

// n must be 0 or 1, since it is not checked here: music holds left and right side by side, so pair
// 1 is music[2] and music[3]. Both halves must exist.
bool PairExists(int n) {
    return S.music[2 * n] >= 0 && S.music[2 * n + 1] >= 0;
}

bool HasMib(const ZoSoundSample *rec) {
    return ZoSoundNameHasMib(rec->name);
}

// A stream on a voice: kind 0 with a channel unless the mode allows any.
int StartOnVoice(int id, int voice, int left, int right, int pitch, int mode, int byteA,
                 int byteB) {
    // On success the result is the stream number, not the voice; -1 means refused, with nothing
    // changed.
    if (!S.initialised || !VoiceOk(voice))
        return -1;
    ZoSoundVoice &v = S.voices[voice];
    // Without one of the mode bits in 0x70 the voice must be mono and own an SPU channel. With one
    // of them any voice will do, and a missing channel is sent as 0.
    if (!(mode & 0x70) && (v.spuChannel == -1 || v.kind != ZOSOUND_MONO))
        return -1;
    S.fileId[voice] = int16_t(id);
    // This holds the file id, not the sample number. Callers that look the sample up again later
    // must put its number back after this call, as PlayPair does.
    v.playing = id;
    v.volumeLeft = left;
    v.volumeRight = right;
    v.pitch = pitch;
    // The mask wraps and does not clamp: 0x3FFF passes unchanged but 0x4000 becomes 0. A caller
    // that wants a limit runs ZoSoundClamp first.
    SOUND_PlayStream(uint32_t(id), v.stream, v.spuChannel < 0 ? 0u : uint32_t(v.spuChannel),
                     left & 0x3FFF, right & 0x3FFF, pitch, mode, byteA, byteB);
    return v.stream;
}

// Carries both channels and one pitch in a single command, so the two change together. Channel
// ranges are checked by the callers.
void Command107(int a, int b, int pitch) {
    SOUND_StartCommand(0x107);
    SOUND_AddData(a);
    SOUND_AddData(b);
    SOUND_AddData(pitch);
    SOUND_EndCommand();
}

// Steps 2 to 6 of a stereo play; false when refused.
void PlayPair(int n, int ls, int rs, int lv, int rv, int pitch) {
    if (!PairExists(n))
        return;
    const ZoSoundSample *l = ZoSoundSampleAt(ls), *r = ZoSoundSampleAt(rs);
    // Records with ids from ZOSOUND_FIRST_SPU_ID up are not stream files; ZoSoundPlayOnVoice hands
    // those to SOUND_PlaySFX instead.
    if (!l || !r || l->id >= ZOSOUND_FIRST_SPU_ID || r->id >= ZOSOUND_FIRST_SPU_ID)
        return;
    // A ".mib" file is refused here because a pair needs one file for each side.
    // ZoSoundPlayInterleavedStereo is the call that takes them.
    if (HasMib(l) || HasMib(r)) {
        ZO_DEBUGMSG("%s", HasMib(l) ? l->name : r->name);
        return;
    }
    lv = ZoSoundClamp(lv);
    rv = ZoSoundClamp(rv);
    ZoSoundVoice &lvoice = S.voices[S.music[2 * n]], &rvoice = S.voices[S.music[2 * n + 1]];
    // The play is written into both voices before the pause check, so one asked for during a pause
    // is remembered and ZoSoundResumeStereo can start it for pair 0.
    lvoice.playing = ls;
    lvoice.volumeLeft = lv;
    lvoice.volumeRight = 0;
    lvoice.pitch = pitch;
    rvoice.playing = rs;
    rvoice.volumeLeft = 0;
    rvoice.volumeRight = rv;
    rvoice.pitch = pitch;
    if (S.pauseCount != 0)
        return;
    // Both sides start at pitch 0 and get their real pitch together from ZoSoundSetStereoPitch
    // below. Giving each its pitch here would let the first side run ahead of the second.
    StartOnVoice(l->id, S.music[2 * n], lv, 0, 0, l->mode, S.byteA, S.byteB);
    StartOnVoice(r->id, S.music[2 * n + 1], 0, rv, 0, r->mode, S.byteA, S.byteB);
    // StartOnVoice has just stored file ids; the sample numbers go back because PairPitch and
    // ZoSoundResumeStereo look the records up by them.
    lvoice.playing = ls;
    rvoice.playing = rs;
    // A negative pitch stands for the left sample's own, and it is used for both sides so that
    // they stay in step.
    ZoSoundSetStereoPitch(S.music[2 * n], S.music[2 * n + 1], pitch < 0 ? l->pitch : pitch);
}

const char *Ordinal(int n) {
    switch (n % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

// Works on all emitter channels, whether or not they are playing, and takes each one's volume to 0
// before stopping it.
void ResetEmitters() {
    for (int k = 0; k < ZOSOUND_EMITTERS; k++) {
        const uint32_t ch = uint32_t(kFirstEmitterChannel + k);
        SOUND_SetChannelVolume(ch, 0, 0);
        SOUND_StopChannel(ch);
    }
    ZoSound3DReset();
}

// Data voices are left alone so that loads under way are not cut off. Just the stop is sent:
// playing and fileId keep their values, and ZoSoundClearStreams is what clears them.
void StopStreams() {
    for (int v = 0; v < S.voiceCount; v++)
        if (S.voices[v].kind != ZOSOUND_DATA)
            SOUND_StopStream(S.voices[v].stream);
}

// A voice that does not exist counts as idle, so a loop waiting on a data voice of -1 ends at
// once.
int StreamStateOf(int voice) {
    return VoiceOk(voice) ? SOUND_GetStreamState(uint32_t(S.voices[voice].stream)) : 0;
}

} // namespace

// Stereo pairs.

void ZoSoundPlayStereoV(int token, ...) {
    // The list is token, argument, token and so on until token 1. Unset values mean pair 0, full
    // volume on both sides and the left sample's own pitch.
    int n = 0, ls = -1, rs = -1, lv = 0x3FFF, rv = 0x3FFF, pitch = -1;
    float start = 0.0f;
    va_list ap;
    va_start(ap, token);
    for (; token != 1; token = va_arg(ap, int)) {
        switch (token) {
        case 0:
            break;
        case 2:
            n = va_arg(ap, int) == 0 ? 0 : 1;
            break;
        case 3:
            ls = va_arg(ap, int);
            // Token 3 names both sides: 10 gives left 10 and right 11. A later 4 or 5 replaces one
            // side and leaves the other.
            rs = ls + 1;
            break;
        case 4:
            ls = va_arg(ap, int);
            break;
        case 5:
            rs = va_arg(ap, int);
            break;
        case 6:
            lv = rv = va_arg(ap, int);
            break;
        case 7:
            lv = va_arg(ap, int);
            break;
        case 8:
            rv = va_arg(ap, int);
            break;
        case 9:
            pitch = va_arg(ap, int);
            break;
        case 10:
            // A float passed through "..." arrives as a double, so it must be read as one; the
            // caller has to pass a floating value, not an int.
            start = float(va_arg(ap, double));
            break;
        case 11:
            (void)va_arg(ap, int);
            // The argument of token 11 is not used but has to be read, or it would be taken for
            // the next token.
            break;
        case 12:
            pitch = 0;
            break;
        default:
            // It is not known whether an unknown token brings an argument, so the rest of the list
            // cannot be read and the whole play is dropped.
            va_end(ap);
            ZO_ERROR("unhandled case");
            return;
        }
    }
    va_end(ap);
    if (!S.initialised || !S.sampleList)
        return;
    if (rs == -1)
        rs = ls + 1;
    const ZoSoundSample *l = ZoSoundSampleAt(ls);
    if (!l)
        return;
    if (pitch < 0)
        pitch = -1; // the left sample's own pitch, taken when started
    PlayPair(n, ls, rs, lv, rv, pitch);
    // PlayPair gives no result, so the left voice's sample number is compared to see whether it
    // holds this play. During a pause no stream was started and there is no position to set.
    if (start != 0.0f && PairExists(n) && S.pauseCount == 0 &&
        S.voices[S.music[2 * n]].playing == ls) {
        // The position is cut down to a multiple of 16. With pitch 4096 and start 1.0 the product
        // is 27538.9, and 27536 is sent. Both sides use the left sample's pitch, so they start at
        // the same offset.
        const uint32_t offset = uint32_t(int(float(l->pitch) * start * kStartScale)) & ~15u;
        SOUND_SetStreamStartPosition(S.voices[S.music[2 * n]].stream, offset);
        SOUND_SetStreamStartPosition(S.voices[S.music[2 * n + 1]].stream, offset);
    }
}

void ZoSoundPlayStereo0(int ls, int rs, int lv, int rv, int pitch) {
    if (S.initialised && S.sampleList)
        PlayPair(0, ls, rs, lv, rv, pitch);
}

void ZoSoundPlayStereo1(int ls, int rs, int lv, int rv, int pitch) {
    if (S.initialised && S.sampleList)
        PlayPair(1, ls, rs, lv, rv, pitch);
}

void ZoSoundStopStereo(int n) {
    if (n != 0 && n != 1) {
        ZO_ERROR("invalid stereo stream %d", n);
        return;
    }
    if (!PairExists(n)) {
        ZO_ERROR("stereo stream %d not valid", n);
        return;
    }
    ZoSoundStopStereoVoice(S.music[2 * n]);
}

// Takes the left voice of a pair and stops both sides; a right voice matches no pair and nothing
// happens.
void ZoSoundStopStereoVoice(int voice) {
    for (int n = 0; n < 2; n++) {
        if (voice != S.music[2 * n] || !PairExists(n))
            continue;
        for (int side = 0; side < 2; side++) {
            const int v = S.music[2 * n + side];
            if (S.initialised && VoiceOk(v))
                SOUND_StopStream(S.voices[v].stream);
            // The records are cleared even when no stop could be sent, so a later unpause or
            // resume finds no sample here.
            S.voices[v].playing = -1;
            S.fileId[v] = -1;
        }
    }
}

static void PairPitch(int n, bool pause) {
    if (n != 0 && n != 1) {
        ZO_ERROR("invalid stereo stream %d", n);
        return;
    }
    if (!PairExists(n))
        return;
    const int left = S.music[2 * n];
    // Pausing a pair means setting its pitch to 0. This is separate from pauseCount, and the
    // voices' stored pitch stays as it was.
    if (pause) {
        ZoSoundSetVoicePitch(left, 0, 1);
        return;
    }
    // The pitch comes from the sample's record, not from the one the play asked for. With no
    // sample on the voice nothing is sent.
    if (const ZoSoundSample *rec = ZoSoundSampleAt(S.voices[left].playing))
        ZoSoundSetVoicePitch(left, rec->pitch, 1);
}

void ZoSoundPauseStereo(int n) {
    PairPitch(n, true);
}

void ZoSoundUnpauseStereo(int n) {
    PairPitch(n, false);
}

void ZoSoundSetStereoVolume(int n, int volume) {
    if ((n != 0 && n != 1) || !PairExists(n))
        return;
    ZoSoundSetVoiceVolume(S.music[2 * n], volume, 0);
    ZoSoundSetVoiceVolume(S.music[2 * n + 1], 0, volume);
}

int ZoSoundGetStereoStatus(int n) {
    if (!S.initialised || (n != 0 && n != 1) || !PairExists(n))
        return 0;
    const int a = ZoSoundGetVoiceState(S.music[2 * n]);
    const int b = ZoSoundGetVoiceState(S.music[2 * n + 1]);
    if (a == 0 && b == 0)
        return 0;
    // 1 means both sides are in state 1. Every other mix in which at least one side is not idle
    // gives 2, such as left 1 and right 0.
    return a == 1 && b == 1 ? 1 : 2;
}

int ZoSoundSetStereoPitch(int l, int r, int pitch) {
    // l and r are voice numbers; the channels are looked up from them. This works when musicPair
    // is 1, the layout that ZoSoundResumeStereo also requires.
    if (!S.initialised || S.musicPair != 1 || !VoiceOk(l) || !VoiceOk(r))
        return -1;
    S.voices[l].pitch = pitch;
    S.voices[r].pitch = pitch;
    return SOUND_PairStreams(uint32_t(S.voices[l].spuChannel), uint32_t(S.voices[r].spuChannel),
                             pitch);
}

void ZoSoundQueueStereo(int n, int s, int flag) {
    // The right side is always the sample that follows s in the list.
    const ZoSoundSample *l = ZoSoundSampleAt(s), *r = ZoSoundSampleAt(s + 1);
    if (!S.initialised || !l || !r || l->id >= ZOSOUND_FIRST_SPU_ID ||
        r->id >= ZOSOUND_FIRST_SPU_ID)
        return;
    if (HasMib(l) || HasMib(r)) {
        ZO_DEBUGMSG("%s", HasMib(l) ? l->name : r->name);
        return;
    }
    if (n != 0 && n != 1) {
        ZO_ERROR("invalid stereo stream %d", n);
        return;
    }
    if (!PairExists(n))
        return;
    const int lv = S.music[2 * n], rv = S.music[2 * n + 1];
    SOUND_Command67(S.voices[lv].stream, uint32_t(l->id), flag == 0);
    SOUND_Command67(S.voices[rv].stream, uint32_t(r->id), flag == 0);
    // From here ZoSoundGetFileId reports the queued files, while playing still names the samples
    // that were started.
    S.fileId[lv] = int16_t(l->id);
    S.fileId[rv] = int16_t(r->id);
}

void ZoSoundStreamCommand18(int, int, int) {
    if (S.initialised)
        SOUND_Command18();
}

void ZoSoundPauseStreams() {
    // Sends nothing to the module: it makes PlayPair record plays instead of starting them. Pauses
    // nest, so two of them need two resumes.
    S.pauseCount++;
}

void ZoSoundResumeStereo() {
    if (S.musicPair != 1 || S.pauseCount == 0)
        return;
    // Just the resume that brings the count to 0 goes on, and it restarts pair 0 alone.
    if (--S.pauseCount != 0 || !PairExists(0))
        return;
    ZoSoundVoice &l = S.voices[S.music[0]], &r = S.voices[S.music[1]];
    const ZoSoundSample *ls = ZoSoundSampleAt(l.playing), *rs = ZoSoundSampleAt(r.playing);
    if (!ls || !rs)
        return;
    // These are saved first because StartOnVoice overwrites playing with the file id and pitch
    // with 0.
    const int lp = l.playing, rp = r.playing, pitch = l.pitch;
    StartOnVoice(ls->id, S.music[0], l.volumeLeft, 0, 0, ls->mode, S.byteA, S.byteB);
    StartOnVoice(rs->id, S.music[1], 0, r.volumeRight, 0, rs->mode, S.byteA, S.byteB);
    l.playing = lp;
    r.playing = rp;
    ZoSoundSetStereoPitch(S.music[0], S.music[1], pitch < 0 ? ls->pitch : pitch);
}

// Voices.

int ZoSoundPlayFileOnVoice(int id, int voice, int, int left, int right, int pitch, int mode,
                           int byteA, int byteB) {
    // id is a file id and goes straight to the stream, with no sample lookup and no clamping of
    // the volumes.
    return StartOnVoice(id, voice, left, right, pitch, mode, byteA, byteB);
}

void ZoSoundPlayOnVoice(int sample, int left, int right, int pitch, int voice) {
    const ZoSoundSample *rec = S.initialised ? ZoSoundSampleAt(sample) : nullptr;
    if (!rec || !VoiceOk(voice))
        return;
    left = ZoSoundClamp(left);
    right = ZoSoundClamp(right);
    ZoSoundVoice &v = S.voices[voice];
    // Such a sample plays as an effect on the voice's channel, and the voice's own records stay
    // unchanged.
    if (rec->id >= ZOSOUND_FIRST_SPU_ID) {
        if (v.spuChannel >= 0)
            SOUND_PlaySFX(uint32_t(rec->id), uint32_t(v.spuChannel), left, right, pitch, S.byteA,
                          S.byteB);
        return;
    }
    S.fileId[voice] = int16_t(rec->id);
    if (v.kind != ZOSOUND_MONO || v.spuChannel < 0)
        return;
    v.playing = sample;
    v.volumeLeft = left;
    v.volumeRight = right;
    v.pitch = pitch;
    SOUND_PlayStream(uint32_t(rec->id), v.stream, uint32_t(v.spuChannel), left & 0x3FFF,
                     right & 0x3FFF, pitch, 2, S.byteA, S.byteB);
}

void ZoSoundPlayInterleavedStereo(int sample, int voice, int volume, int pitch) {
    const ZoSoundSample *rec = S.initialised ? ZoSoundSampleAt(sample) : nullptr;
    // The counterpart of PlayPair for the other layout: musicPair must be 0, and the voice after
    // this one must exist to carry the second channel.
    if (!rec || S.musicPair != 0 || rec->id >= ZOSOUND_FIRST_SPU_ID || !VoiceOk(voice) ||
        !VoiceOk(voice + 1) || S.voices[voice].kind != ZOSOUND_PAIR)
        return;
    if (!HasMib(rec)) {
        ZO_DEBUGMSG("%s", rec->name ? rec->name : "");
        return;
    }
    ZoSoundVoice &v = S.voices[voice];
    v.playing = sample;
    v.volumeLeft = ZoSoundClamp(volume);
    v.volumeRight = 0;
    v.pitch = pitch;
    const ZoSoundVoice &second = S.voices[voice + 1];
    SOUND_PlayStream(uint32_t(rec->id), v.stream, uint32_t(v.spuChannel), v.volumeLeft, 0, pitch,
                     rec->mode, 0, 0);
    // One file feeds both channels: the first voice is made the parent and the next voice its
    // child, with the volume on the child's right side.
    SOUND_SetStreamParent_Int(voice, 0, uint32_t(v.spuSize));
    SOUND_SetStreamChild_Int(voice + 1, uint32_t(voice), uint32_t(second.spuChannel), 1, 0,
                             v.volumeLeft, uint32_t(second.spuAddress));
    // A negative mibEnd means that no end offset is known, and none is sent.
    if (rec->mibEnd >= 0)
        SOUND_SetMIBEndOffset(voice, uint32_t(rec->mibEnd));
}

void ZoSoundResumeInterleavedStereo(int voice) {
    if (S.musicPair != 0 || !VoiceOk(voice) || S.pauseCount == 0)
        return;
    // The count is shared with ZoSoundResumeStereo and drops even when this voice has nothing to
    // restart.
    if (--S.pauseCount != 0 || S.voices[voice].kind != ZOSOUND_PAIR || S.voices[voice].playing < 0)
        return;
    const ZoSoundVoice &v = S.voices[voice];
    ZoSoundPlayInterleavedStereo(v.playing, voice, v.volumeLeft, v.pitch);
}

int ZoSoundGetVoiceInfo(int voice, uint32_t out[4]) {
    if (!VoiceOk(voice) || S.voices[voice].stream < 0)
        return -1;
    SoundStreamInfo info;
    const int r = SOUND_GetStreamInfo(S.voices[voice].stream, &info);
    out[0] = info.fileId;
    out[1] = info.top;
    out[2] = info.playState;
    const int pitch = S.voices[voice].pitch;
    // The low four bits are dropped before scaling: word5 65536 at pitch 4096 gives 16 *
    // 0.14932539, about 2.39 seconds. Pitch 0 gives 0 and avoids the division.
    const float seconds = pitch ? float(info.word5 & ~15u) / float(pitch) * 0.14932539f : 0.0f;
    // out[3] carries the bits of a float, not a rounded number; the caller has to copy them back
    // into a float.
    std::memcpy(&out[3], &seconds, 4);
    return r;
}

int ZoSoundStopVoice(int voice) {
    if (!VoiceOk(voice))
        return -1;
    return SOUND_StopStream(S.voices[voice].stream);
}

int ZoSoundSetVoicePitch(int voice, int pitch, int pair) {
    if (!S.initialised || !VoiceOk(voice))
        return 0;
    const int ch = S.voices[voice].spuChannel;
    if (ch < 0 || ch >= SOUND_SPU_CHANNELS)
        return -1;
    // The new pitch is not stored in the voice. That lets ZoSoundRefreshVoicePitch bring the
    // stored one back after ZoSoundPauseVoice has sent 0.
    if (pair == 0)
        return SOUND_SetChannelPitch(uint32_t(ch), pitch);
    // A pair is this voice and the next one, so the left voice must be passed.
    if (!VoiceOk(voice + 1))
        return -1;
    const int next = S.voices[voice + 1].spuChannel;
    if (next < 0 || next >= SOUND_SPU_CHANNELS)
        return -1;
    Command107(ch, next, pitch);
    return 0;
}

int ZoSoundSetVoicePitchEx(int voice, int pitch, int pair) {
    return ZoSoundSetVoicePitch(voice, pitch, pair);
}

int ZoSoundPauseVoice(int voice) {
    return ZoSoundSetVoicePitch(voice, 0, 0);
}

int ZoSoundSetChannelPairPitch(int a, int b, int pitch) {
    if (a < 0 || a >= SOUND_SPU_CHANNELS || b < 0 || b >= SOUND_SPU_CHANNELS)
        return -1;
    Command107(a, b, pitch);
    return 0;
}

int ZoSoundSetVoiceVolume(int voice, int left, int right) {
    if (!S.initialised || !VoiceOk(voice))
        return 0;
    const ZoSoundVoice &v = S.voices[voice];
    if (v.spuChannel < 0 || v.spuChannel >= SOUND_SPU_CHANNELS)
        return -1;
    // For a pair voice the left volume goes to its own channel and the right volume to the next
    // voice's. The volumes stored for a resume are not changed.
    if (v.kind != ZOSOUND_PAIR)
        return SOUND_SetChannelVolume(uint32_t(v.spuChannel), left, right);
    if (!VoiceOk(voice + 1))
        return -1;
    const int second = S.voices[voice + 1].spuChannel;
    if (second < 0 || second >= SOUND_SPU_CHANNELS)
        return -1;
    // The results are joined with "|", so the return value is 0 only when both calls return 0.
    return SOUND_SetChannelVolume(uint32_t(v.spuChannel), left, 0) |
           SOUND_SetChannelVolume(uint32_t(second), 0, right);
}

int ZoSoundGetVoiceState(int voice) {
    if (!S.initialised || !VoiceOk(voice))
        return 0;
    const int ch = S.voices[voice].spuChannel;
    return ch < 0 || ch >= SOUND_SPU_CHANNELS ? 0 : SOUND_GetChannelState(uint32_t(ch));
}

int ZoSoundRefreshVoicePitch(int voice) {
    if (!S.initialised || !VoiceOk(voice))
        return -1;
    const int ch = S.voices[voice].spuChannel;
    // Only a channel in state 1 gets its pitch again; for the others the answer is -1 and nothing
    // is sent.
    if (ch < 0 || ch >= SOUND_SPU_CHANNELS || SOUND_GetChannelState(uint32_t(ch)) != 1)
        return -1;
    SOUND_SetChannelPitch(uint32_t(ch), S.voices[voice].pitch);
    return 0;
}

int ZoSoundGetFileId(int voice) {
    return VoiceOk(voice) ? S.fileId[voice] : -1;
}

// The update and the stops.

void ZoSoundUpdateV(int token, ...) {
    if (!S.initialised)
        return;
    bool noTable = false, wait = false;
    va_list ap;
    va_start(ap, token);
    // These tokens take no arguments. 6 holds the request table back, 8 makes the flush wait, and
    // 7 and 9 are accepted without effect. position serves the error message.
    for (int position = 1; token != 0; token = va_arg(ap, int), position++) {
        if (token == 6) {
            noTable = true;
        } else if (token == 8) {
            wait = true;
        } else if (token != 7 && token != 9) {
            // An unknown token drops the whole update: no frame is counted, no emitter moves and
            // nothing is flushed.
            va_end(ap);
            ZO_ERROR("Invalid %d%s token '%d' for ZoSoundUpdateV", position, Ordinal(position),
                     token);
            return;
        }
    }
    va_end(ap);
    S.frameCount++;
    // Started by ZoSoundStop3D. While the first data voice is busy it is put back to 60, so the
    // shadow takes over the request table after 60 updates in a row with that voice idle.
    if (S.countdown) {
        if (StreamStateOf(S.dataVoice[0]) > 0) {
            S.countdown = kCountdownFrames;
        } else if (--S.countdown == 0 && S.requestTable) {
            for (int i = 0; i < S.requestWords && i < ZOSOUND_SHADOW_WORDS; i++)
                S.shadow[i] = S.requestTable[i];
        }
    }
    for (int k = 0; k < ZOSOUND_EMITTERS; k++) {
        ZoSound3DEmitter &e = S.emitters[k];
        if (e.life == 0)
            continue;
        e.life--;
        // The last eight updates fade the emitter by life / 8: a volume of 8000 with life 4 left
        // gives 4000, before the distance is applied.
        if (e.life < 8) {
            // Each emitter has its turn once in eight updates, shifted by k, which spreads the 3D
            // work over the frames.
            if ((S.frameCount + k) % 8 == 0) {
                int l = e.volumeLeft * e.life / 8, r = e.volumeRight * e.life / 8;
                float scale = 0;
                if (e.position && ZoSound3DCalc(e.position, &l, &r, &scale, &e, e.nearDist,
                                                e.farDist, e.blendInner, e.blendOuter))
                    SOUND_SetChannelVolume(uint32_t(e.channel), l, r);
                else
                    SOUND_SetChannelVolume(uint32_t(e.channel), 0, 0);
            } else if (e.life <= 0) {
                // Life ran out between turns. Holding it at 1 brings the emitter back here until
                // its own turn, when the volume is set to 0 before the channel is stopped below.
                e.life = 1; // it finishes on its own frame
            }
        }
        if (e.life == 0 && e.playing) {
            SOUND_StopChannel(uint32_t(e.channel));
            e.playing = 0;
            e.sample = 0;
            e.position = nullptr;
        }
    }
    // The table goes out when it has 1 to 127 words and fewer than 512 command words are waiting.
    // When it is skipped, a later update sends it as it stands then.
    if (S.requestTable && S.requestWords >= 1 && S.requestWords <= kMaxRequestWords &&
        SOUND_WriteIndex < kRequestRoom && !noTable)
        ZoSoundSendRequestTable(S.requestWords, S.requestTable);
    SOUND_RequestStatus(noTable ? -1 : SOUND_GetLastLoadedItem(), 0);
    // A running ZoSoundFlush does its own flush, so this one stays out of its way.
    if (!S.flushing)
        SOUND_Flush(wait ? 0 : 1);
    SOUND_CheckCDError();
}

void ZoSoundUpdate() {
    ZoSoundUpdateV(7, 0);
}

void ZoSoundUpdateEx(int sendTable) {
    ZoSoundUpdateV(sendTable ? 7 : 6, 0);
}

void ZoSoundStopAll() {
    if (!S.initialised)
        return;
    StopStreams();
    ResetEmitters();
    // Channels below nextChannel are not stopped here.
    for (int ch = S.nextChannel; ch < SOUND_SPU_CHANNELS; ch++)
        SOUND_StopChannel(uint32_t(ch));
    ZO_DEBUGMSG("****** Stopped Sounds ******\n");
}

// Leaves no stream voice playing or paused, so a later start begins from nothing.
void ZoSoundClearStreams() {
    if (!S.initialised)
        return;
    StopStreams();
    for (int v = 0; v < S.voiceCount; v++) {
        if (S.voices[v].kind == ZOSOUND_DATA)
            continue;
        S.voices[v].playing = -1;
        S.fileId[v] = -1;
    }
    // Dropping all nested pauses also means that a resume still to come finds the count at 0 and
    // does nothing.
    S.pauseCount = 0;
}

void ZoSoundStopAllEx(int streams) {
    if (!S.initialised)
        return;
    for (int ch = S.nextChannel; ch < SOUND_SPU_CHANNELS; ch++) {
        SOUND_StopChannel(uint32_t(ch));
        SOUND_SetChannelVolume(uint32_t(ch), 0, 0);
    }
    if (streams)
        StopStreams();
    ResetEmitters();
    // A round that still finds an active stream adds itself back, so the loop ends after three
    // rounds without one. With streams at 0 it runs exactly three times.
    for (int passes = 3; passes > 0; passes--) {
        // Token 6 keeps the request table from being sent while everything is being stopped; token
        // 8 makes each flush wait.
        ZoSoundUpdateV(6, 8, 0);
        ZoSoundWaitLoadCounter();
        for (int spin = 0; spin < 10000; spin++)
            __asm__ volatile("" ::: "memory"); // the module's time to settle
        if (!streams)
            continue;
        for (int v = 0; v < S.voiceCount; v++) {
            if (StreamStateOf(v) == 0)
                continue;
            // StopStreams does not stop data voices, so waiting for one here could go on for as
            // long as its load does. The function gives up instead.
            if (v == S.dataVoice[0] || v == S.dataVoice[1] || S.voices[v].kind == ZOSOUND_DATA) {
                ZO_ERROR("Deadlock detected - waiting for all streams to finish, but data stream "
                         "is still active");
                return;
            }
            passes++;
            break;
        }
    }
    ZO_DEBUGMSG("****** Stopped Sounds ******\n");
}

void ZoSoundStopAllAndWait() {
    ZoSoundStopAllEx(1);
}

void ZoSoundStop3D() {
    if (!S.initialised)
        return;
    ResetEmitters();
    SOUND_RequestStatus(SOUND_GetLastLoadedItem(), 0);
    ZoSoundLayerFlush(1);
    // The wait before ZoSoundUpdateV copies the request table into the shadow starts over here.
    S.countdown = kCountdownFrames;
}

void ZoSoundStopSfxChannels() {
    if (!S.initialised)
        return;
    // Ends below the emitter channels, so 3D sounds play on; ZoSoundStopAll goes through all
    // channels from nextChannel up.
    for (int ch = S.nextChannel; ch <= 23; ch++)
        SOUND_StopChannel(uint32_t(ch));
}

void ZoSoundSetSfxPitch(int pitch) {
    if (!S.initialised)
        return;
    for (int ch = S.nextChannel; ch < SOUND_SPU_CHANNELS; ch++)
        SOUND_SetChannelPitch(uint32_t(ch), pitch);
}

// Sends a switch command; with on and wait, runs the update until the
// module has answered and the first data voice is idle.
static void SwitchAndWait(int command, int on, int wait) {
    if (!S.initialised)
        return;
    SOUND_StartCommand(command);
    SOUND_AddData(on);
    SOUND_EndCommand();
    if (!on || !wait)
        return;
    // The state is looked at after a full round, because the command has to be sent and answered
    // before the data voice's state can show its effect.
    do {
        ZoSoundUpdateV(7, 8, 0);
        ZoSoundWaitLoadCounter();
    } while (StreamStateOf(S.dataVoice[0]) != 0);
}

void ZoSoundSuspend(int on, int wait) {
    SwitchAndWait(0x106, on, wait);
}

void ZoSoundSetLoadMode(int on, int wait) {
    SwitchAndWait(0x109, on, wait);
}

void ZoSoundFlush(int wait) {
    // Set for the whole call, including the wait for the RPC, so that ZoSoundUpdateV and
    // ZoSoundLayerFlush do not flush in between.
    S.flushing = 1;
    if (wait)
        while (SOUND_IsRPCBusy())
            hw::kernel::Poll();
    SOUND_Flush(wait ? 0 : 1);
    S.flushing = 0;
}

void ZoSoundLoadSnapshot() {
    SOUND_LoadCounterSnapshot();
}

int ZoSoundLoadChanged() {
    return SOUND_LoadCounterChanged();
}

void ZoSoundRequestMemoryMap() {
    SOUND_StartCommand(0x108);
    SOUND_EndCommand();
    // ZoSoundDrawMemoryMap reads the map offset only once this is set. The command itself waits
    // for the next flush.
    S.mapRequested = 1;
}

// Rumble.

void ZoSoundSetRumblePads(ZoPad *a, ZoPad *b) {
    // A pad that moves to the other slot is swapped back, so it keeps its running times: with P
    // and Q in the slots, a call with Q and P changes nothing.
    if (a == S.rumble[1].pad || b == S.rumble[0].pad) {
        ZoPad *t = a;
        a = b;
        b = t;
    }
    // ZoSoundRumbleUpdate skips empty slots, so the motors of a pad that leaves its slot empty
    // have to be stopped here.
    if (S.rumble[0].pad && !a)
        ZoPadSetVibration(S.rumble[0].pad, 0, 0);
    if (S.rumble[1].pad && !b)
        ZoPadSetVibration(S.rumble[1].pad, 0, 0);
    S.rumble[0].pad = a;
    S.rumble[1].pad = b;
}

void ZoSoundRumbleAdd(ZoPad *pad, int strength, float time, float hold, float fade) {
    for (ZoSoundRumble &r : S.rumble) {
        if (!pad || r.pad != pad)
            continue;
        if (time > r.smallTime)
            r.smallTime = time;
        // The strength felt right now: full during the hold, then falling in a line over the fade.
        // Strength 200 with 0.25 s left of a 0.5 s fade counts as 100. A fade of 0 is never
        // divided by.
        const int current = r.bigTime > r.bigFade ? r.bigStrength
                            : r.bigTime > 0 ? int(float(r.bigStrength) * r.bigTime / r.bigFade)
                                            : 0;
        // A stronger request takes over, and so does any request once less than a thirtieth of a
        // second is left.
        if (current < strength || r.bigTime < 1.0f / 30.0f) {
            r.bigStrength = strength;
            r.bigTime = hold + fade;
            r.bigFade = fade;
        } else if (r.bigTime < hold + fade && r.bigStrength * 10 < strength * 12) {
            // The running rumble is kept and made longer if it is below 1.2 times the new
            // strength: against a request for 100, a running 110 is extended and 130 is left to
            // end by itself.
            r.bigTime = hold + fade;
            r.bigFade = fade;
        }
        return;
    }
}

void ZoSoundRumblePad(ZoPad *pad, int strength, float time, float hold, float fade) {
    if (pad)
        ZoSoundRumbleAdd(pad, strength, time, hold, fade);
}

void ZoSoundRumbleUpdate(float dt) {
    for (ZoSoundRumble &r : S.rumble) {
        if (!r.pad)
            continue;
        // During the rest both motors are held off, while the remaining times below still run
        // down, so a short rumble may end unfelt.
        if (r.rest > 0) {
            r.rest -= dt;
            ZoPadSetVibration(r.pad, 0, 0);
        } else {
            const int small = r.smallTime > 0 ? 1 : 0;
            int on;
            if (r.bigTime > r.bigFade) {
                ZoPadSetVibration(r.pad, small, r.bigStrength);
                on = 1;
            } else if (r.bigTime > 0) {
                ZoPadSetVibration(r.pad, small, int(float(r.bigStrength) * r.bigTime / r.bigFade));
                on = 1;
            } else {
                ZoPadSetVibration(r.pad, small, 0);
                on = int(r.smallTime);
            }
            r.runTime = on ? r.runTime + dt : 0;
        }
        // After more than 15 seconds of running the pad gets one second of rest, and the run is
        // counted from 0 again.
        if (r.runTime > 15.0f) {
            r.runTime = 0;
            r.rest = 1.0f;
        }
        r.smallTime = r.smallTime - dt < 0 ? 0 : r.smallTime - dt;
        r.bigTime = r.bigTime - dt < 0 ? 0 : r.bigTime - dt;
    }
}

void ZoSoundRumbleTick(float dt) {
    ZoSoundRumbleUpdate(dt);
}

void ZoSoundRumbleStop() {
    for (ZoSoundRumble &r : S.rumble) {
        r.smallTime = r.bigTime = r.bigFade = 0;
        r.bigStrength = 0;
    }
    // A step of 0 seconds sends the cleared strengths to the pads at once. The pads stay in their
    // slots.
    ZoSoundRumbleUpdate(0);
}
