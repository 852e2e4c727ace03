// The sound system's start-up. Voices are reserved before start-up and keep
// their numbers for the whole run; the buffer sizes by kind may be changed
// until then. Without the sound module the system stays uninitialised and
// every later call returns at once.
#include "zosound.h"

#include <cstdarg>

#include "zoerror.h"
#include "zofile_ps2.h"

namespace {

constexpr int kPairIop = 0x20000, kPairSpu = 0x8000;
constexpr int kMonoIop = 0x10000, kMonoSpu = 0x8000;
constexpr int kDataIop = 0x20000;
constexpr const char *kStar =
    "************************************WARNING***************************************";

struct State {
    int initialised = 0;
    ZoSoundVoice voices[ZOSOUND_MAX_VOICES] = {};
    int voiceCount = 0;
    int nextChannel = 0;
    int pairIop = kPairIop, monoIop = kMonoIop, dataIop = kDataIop;
    int musicPair = 0;
    const void *sampleList = nullptr;
    int maxSamples = 64;
    int reverbType = 0, reverbDepth = 0x1FFF;
    int dataVoiceChoice = 1;
    ZoDat *archive = nullptr;
    const uint16_t *requestTable = nullptr;
    int requestWords = 0;
};
State st;

void NewVoice(int kind, int iopSize, int spuSize, int channel) {
    st.voices[st.voiceCount++] = ZoSoundVoice{kind, -1, iopSize, spuSize, channel, 0, -1};
}

} // namespace

int ZoSoundReserveStream(int kind) {
    const int first = st.voiceCount;
    if (kind != ZOSOUND_MONO && kind != ZOSOUND_PAIR && kind != ZOSOUND_DATA) {
        ZO_ERROR("Invalid stream type");
        return first;
    }
    if (st.voiceCount >= (kind == ZOSOUND_PAIR ? ZOSOUND_MAX_VOICES - 1 : ZOSOUND_MAX_VOICES)) {
        ZO_ERROR("Too many audio streams");
        return first;
    }
    if (kind == ZOSOUND_MONO) {
        NewVoice(ZOSOUND_MONO, st.monoIop, kMonoSpu, st.nextChannel++);
    } else if (kind == ZOSOUND_PAIR) {
        NewVoice(ZOSOUND_PAIR, st.pairIop, kPairSpu, st.nextChannel++);
        NewVoice(ZOSOUND_PAIR_RIGHT, 0, kPairSpu, st.nextChannel++);
    } else {
        NewVoice(ZOSOUND_DATA, st.dataIop, 0, -1);
    }
    return first;
}

void ZoSoundReserveMusicVoices(int n) {
    // Pair 0 left for any n but 0, pair 0 right from 2, pair 1 from 3 and 4.
    const int voices = n == 0 ? 0 : n < 4 ? n : 4;
    for (int i = 0; i < voices; i++)
        ZoSoundReserveStream(ZOSOUND_MONO);
    st.musicPair = 1;
}

int ZoSoundInitV(uint32_t *, uint32_t, int musicVoices, ...) {
    if (st.initialised)
        return 1;
    if (st.voiceCount == 0)
        ZoSoundReserveMusicVoices(musicVoices);
    va_list ap;
    va_start(ap, musicVoices);
    for (int token; (token = va_arg(ap, int)) != 0;) {
        switch (token) {
        case 1:
            st.sampleList = va_arg(ap, const void *);
            break;
        case 2:
            st.maxSamples = va_arg(ap, int) + 16;
            break;
        case 3:
            st.reverbType = va_arg(ap, int);
            break;
        case 4:
            st.reverbDepth = va_arg(ap, int);
            break;
        case 5:
            st.dataVoiceChoice = va_arg(ap, int);
            break;
        default:
            break; // skipped without consuming a value
        }
    }
    va_end(ap);
    if (ZoFileLoadIopModule("ZOSND3G.IRX", 0, nullptr) < 0) {
        ZoConsolePrintf("Can't load module zosnd3d.irx - sound services will be denied\n");
        return 0;
    }
    // The module runs, but no command channel to it is bound here: the
    // system stays uninitialised.
    return 0;
}

int ZoSoundInitialised() {
    return st.initialised;
}

void ZoSoundSetStereoBufferSize(int bytes) {
    st.pairIop = bytes;
}
void ZoSoundSetMonoBufferSize(int bytes) {
    st.monoIop = bytes;
}
void ZoSoundSetDataBufferSize(int bytes) {
    st.dataIop = bytes;
}

void ZoSoundSetArchive(ZoDat *archive) {
    st.archive = archive;
}
ZoDat *ZoSoundGetArchive() {
    return st.archive;
}

void ZoSoundSetRequestTable(const uint16_t *table, int words) {
    if (words * 16 > st.maxSamples) {
        for (int i = 0; i < 3; i++)
            ZO_DEBUGMSG("%s", kStar);
        ZO_DEBUGMSG("ZoSoundSetRequestTable - tablesize x 16 exceeds max samples passed to "
                    "ZoSoundInitV");
        ZO_DEBUGMSG("truncating from %d to %d", words, st.maxSamples / 16);
        for (int i = 0; i < 3; i++)
            ZO_DEBUGMSG("%s", kStar);
        words = st.maxSamples / 16;
    }
    st.requestTable = table;
    st.requestWords = words;
}

int ZoSoundRequestWords() {
    return st.requestWords;
}

// The per-frame service has nothing to do before start-up.
void ZoSoundUpdate() {}

int ZoSoundVoiceCount() {
    return st.voiceCount;
}

const ZoSoundVoice *ZoSoundGetVoice(int voice) {
    return voice >= 0 && voice < st.voiceCount ? &st.voices[voice] : nullptr;
}

int ZoSoundMaxSamples() {
    return st.maxSamples;
}

void ZoSoundReset() {
    st = State{};
}
