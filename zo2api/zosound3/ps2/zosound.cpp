// The sound system's start-up, its sample list and request table, and the
// plays on SPU channels: flat, placed once in the world, or tracked from a
// moving position. Voices are reserved before start-up and keep their
// numbers for the whole run; without the sound module the system stays
// uninitialised and every later call returns at once.
#include "zosound.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "platform/api.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zomath.h"
#include "zosound_local.h"
#include "zostream.h"

ZoSoundState zoSound;

namespace {

// A reference, not a copy: assigning to S overwrites zoSound itself.
ZoSoundState &S = zoSound;

constexpr const char *kStar =
    "************************************WARNING***************************************";
constexpr int kSpuTop = 0x1F0000;    // stream buffers between the effect areas end here
constexpr int kSampleTop = 0x1DFFFF; // the first effect area's end
constexpr int kEffectGap = 0x1E0000; // between the two effect areas
// One-shot sounds use channels up to 23. The tracked emitters own the channels from 24 on, so the
// two groups never compete.
constexpr int kOneShotLast = 23;
constexpr int kCountdownFrames = 60;
constexpr int kEmitterLife = 12;
constexpr int kMaxRequestWords = 127;

struct Pan {
    float left, right;
};

// Entry i: 45 + i/2 degrees around the listener.
const Pan *PanTable() {
    // Built on the first call and kept. Index 0 gives equal gains of about 0.71, index 90 gives
    // left 0 and right 1, and index 270 gives left -1 and right 0. Index 359 is close to -0.71 on
    // both sides, so crossing from 359 to 0 turns the sign of both gains.
    static const auto table = [] {
        struct T {
            Pan p[361];
        } t{};
        for (int i = 0; i <= 360; i++) {
            const double a = (45.0 + i / 2.0) * M_PI / 180.0;
            t.p[i] = Pan{float(std::cos(a)), float(std::sin(a))};
        }
        return t;
    }();
    return table.p;
}

// Appends without checking for room; ZoSoundReserveStream does that before it calls.
void NewVoice(int kind, int iopSize, int spuSize, int channel) {
    S.voices[S.voiceCount++] = ZoSoundVoice{kind, -1, iopSize, spuSize, 0, channel, -1, 0, 0, 0};
}

void Command(int id, std::initializer_list<int> words) {
    SOUND_StartCommand(id);
    for (int w : words)
        SOUND_AddData(w);
    SOUND_EndCommand();
}

// Sends a 48-bit channel mask as two 24-bit halves, low half first. Channel 30 becomes bit 6 of
// the second word.
void SendMask(int id, uint64_t mask) {
    SOUND_StartCommand(id);
    SOUND_AddLongData(uint32_t(mask & 0xFFFFFF));
    SOUND_AddLongData(uint32_t(mask >> 24 & 0xFFFFFF));
    SOUND_EndCommand();
}

// The list is tested as well because the system can be initialised with a null list and given its
// samples later.
bool Ready() {
    return S.initialised && S.sampleList;
}

void Rumble(int strength, float time, float hold, float fade) {
    ZoSoundRumblePad(S.rumble[0].pad, strength, time, hold, fade);
    ZoSoundRumblePad(S.rumble[1].pad, strength, time, hold, fade);
}

void Upper(char *s) {
    // The cast keeps characters above 127 from reaching toupper as negative values, for which its
    // behaviour is undefined.
    for (; *s; s++)
        *s = char(std::toupper(uint8_t(*s)));
}

// Cursor-placed stream buffers; data voices take the module's choice.
void PlaceVoices() {
    // Voice v always gets stream number v, so the module's streams must be allocated in the order
    // in which the voices were reserved.
    for (int v = 0; v < S.voiceCount; v++) {
        ZoSoundVoice &voice = S.voices[v];
        if (voice.kind == ZOSOUND_DATA) {
            SOUND_AllocateStreamBuffer(v, 1, uint32_t(voice.iopSize));
            voice.stream = v;
            continue;
        }
        voice.spuAddress = S.cursor;
        if (voice.spuSize == 0) {
            SOUND_AllocateStreamBuffer(v, 1, uint32_t(voice.iopSize));
        } else {
            // The IOP size decides the wrap, as the module lays its buffers out.
            if (S.cursor + voice.iopSize > kSpuTop)
                S.cursor = int(SOUND_SPU_FIRST_ADDRESS);
            SOUND_AllocateStreamBuffer(v, uint32_t(S.cursor), uint32_t(voice.iopSize));
            // A size of 100 becomes (100 + 63) / 64 * 64 = 128. The rounding comes before the
            // resize and the cursor step, so both use the rounded size and the next buffer starts
            // behind it.
            if (voice.spuSize % 64 != 0) {
                ZO_DEBUGMSG("SPU buffer size MUST be a multiple of 64 bytes - rounding up!");
                voice.spuSize = (voice.spuSize + 63) / 64 * 64;
            }
            if (voice.iopSize != 0 && voice.iopSize != voice.spuSize)
                SOUND_ResizeSPUBuffer(v, uint32_t(voice.spuSize));
            S.cursor += voice.spuSize;
        }
        voice.stream = v;
    }
}

} // namespace

// The range is symmetric because a negative volume is legal: it inverts the channel's phase, which
// the pan gains rely on.
int ZoSoundClamp(int volume) {
    return volume < -kZoSoundVolumeMax  ? -kZoSoundVolumeMax
           : volume > kZoSoundVolumeMax ? kZoSoundVolumeMax
                                        : volume;
}

const ZoSoundSample *ZoSoundSampleAt(int sample) {
    // Only handed-over records are played: a number from a caller is checked
    // against the list's length.
    if (!S.sampleList || sample < 0 || sample >= S.loadedCount)
        return nullptr;
    return &S.sampleList[sample];
}

// Does nothing before start-up or while a flush is marked as running. InitV therefore has to set
// initialised before its first flush.
void ZoSoundLayerFlush(int mode) {
    if (S.initialised && !S.flushing)
        SOUND_Flush(mode);
}

// Matches ".mib" anywhere in the string and in any case, not just at the end. A null name gives
// false.
bool ZoSoundNameHasMib(const char *name) {
    for (const char *p = name; p && *p; p++)
        if (strncasecmp(p, ".mib", 4) == 0)
            return true;
    return false;
}

// The snapshot comes before the enabling's flush: the module may answer
// while the flush is still in progress.
static void EnableAndWaitForCounter() {
    SOUND_LoadCounterSnapshot();
    SOUND_EnableLoadCounter();
    ZoSoundLayerFlush(0);
    // There is no time limit: the loop ends only when the module has changed the counter.
    while (!SOUND_LoadCounterChanged()) {
        if (!SOUND_IsRPCBusy())
            SOUND_Flush(1); // fetch the next status while waiting
        hw::kernel::Poll();
    }
}

void ZoSoundWaitLoadCounter() {
    // The module counts once whenever the counter's address is given again.
    EnableAndWaitForCounter();
}

// Returns the number of the first voice reserved. A pair takes two voices in a row, so the right
// side is always the returned number plus one. A refused request returns the current count, which
// names no existing voice.
int ZoSoundReserveStream(int kind) {
    const int first = S.voiceCount;
    if (kind != ZOSOUND_MONO && kind != ZOSOUND_PAIR && kind != ZOSOUND_DATA) {
        ZO_ERROR("Invalid stream type");
        return first;
    }
    // A pair needs two free entries, so its limit is one lower.
    if (S.voiceCount >= (kind == ZOSOUND_PAIR ? ZOSOUND_MAX_VOICES - 1 : ZOSOUND_MAX_VOICES)) {
        ZO_ERROR("Too many audio streams");
        return first;
    }
    if (kind == ZOSOUND_MONO) {
        // Each mono or paired voice also takes one SPU channel. nextChannel is the lower bound in
        // ZoSoundAllocChannel, so every voice reserved here leaves one channel fewer for one-shot
        // sounds. Data voices take none.
        NewVoice(ZOSOUND_MONO, S.monoIop, ZoSoundState::kMonoSpu, S.nextChannel++);
    } else if (kind == ZOSOUND_PAIR) {
        NewVoice(ZOSOUND_PAIR, S.pairIop, ZoSoundState::kPairSpu, S.nextChannel++);
        // The right side has no IOP buffer size of its own, so PlaceVoices neither wraps nor
        // resizes for it; it only moves the cursor on.
        NewVoice(ZOSOUND_PAIR_RIGHT, 0, ZoSoundState::kPairSpu, S.nextChannel++);
    } else {
        NewVoice(ZOSOUND_DATA, S.dataIop, 0, -1);
    }
    return first;
}

void ZoSoundReserveMusicVoices(int n) {
    // Pair 0 left for any n but 0, pair 0 right from 2, pair 1 from 3 and 4.
    const int need[4] = {1, 2, 3, 4};
    // With n = 3 the first three entries are reserved and music[3] keeps its start value.
    for (int i = 0; i < 4; i++)
        if (n != 0 && (i == 0 || n >= need[i]))
            S.music[i] = ZoSoundReserveStream(ZOSOUND_MONO);
    S.musicPair = 1;
}

// Options follow as a token and its value, ended by a single 0. The first two arguments are not
// used. Returns 1 when the system is running, also if it already was, and 0 when the module could
// not be loaded or started.
int ZoSoundInitV(uint32_t *, uint32_t, int musicVoices, ...) {
    if (S.initialised)
        return 1;
    // Skipped when voices were reserved earlier. A retry after a failed module load therefore does
    // not reserve the music voices twice.
    if (S.voiceCount == 0)
        ZoSoundReserveMusicVoices(musicVoices);
    const ZoSoundSample *list = nullptr;
    int reverbType = 0, reverbDepth = 0x1FFF, reserveData = 1;
    va_list ap;
    va_start(ap, musicVoices);
    for (int token; (token = va_arg(ap, int)) != 0;) {
        switch (token) {
        case 1:
            list = va_arg(ap, const ZoSoundSample *);
            break;
        case 2:
            // Sixteen more than asked for: ZoSoundInit's 400 gives 416, which allows a request
            // table of 416 / 16 = 26 words.
            S.maxSamples = va_arg(ap, int) + 16;
            break;
        case 3:
            reverbType = va_arg(ap, int);
            break;
        case 4:
            reverbDepth = va_arg(ap, int);
            break;
        case 5:
            reserveData = va_arg(ap, int);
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
    S.pauseCount = 0;
    ZoSoundRumbleStop();
    ZoSound3DReset();
    if (SOUND_InitIOP() < 0)
        return 0;
    SOUND_Command7();
    if (ZoFileCurrentDevice && ZoFileCurrentDevice->type == ZOFILE_DEVICE_CD) {
        SOUND_Command42(ZoFileCurrentDevice->port == -1 ? 2 : 1);
    } else {
        Command(0x105, {});
        SOUND_Command42(1);
    }
    SOUND_IOPInit(0, 0, 0);
    SOUND_Command35(S.maxSamples);
    SOUND_Command37(S.maxSamples);
    // The data voices come last, so the music voices keep the lower numbers. Both must exist
    // before the stream limit is set from voiceCount below.
    S.dataVoice[0] = ZoSoundReserveStream(ZOSOUND_DATA);
    S.dataVoice[1] = ZoSoundReserveStream(ZOSOUND_DATA);
    StreamOpenInit(reserveData);
    // Set before the rest of the start-up, because ZoSoundLayerFlush and ZoSoundInitEx return at
    // once while it is 0.
    S.initialised = 1;
    // Must come before PlaceVoices: with reverb on it moves the cursor between the effect areas,
    // and the stream buffers are laid out from there.
    ZoSoundInitReverb(reverbType, reverbDepth);
    SOUND_SetMaxStreamLimit(uint32_t(S.voiceCount));
    PlaceVoices();
    Command(0x101, {S.dataVoice[0]});
    // The cursor may have stopped between the effect areas or above them. Samples cannot start
    // there, so loading goes back to the first free address.
    if (S.cursor > kSampleTop)
        S.cursor = int(SOUND_SPU_FIRST_ADDRESS);
    SOUND_SetSPULoadAddress(uint32_t(S.cursor));
    ZoSoundLayerFlush(0);
    ZoSoundInitEx(list);
    ZoSoundLayerFlush(0);
    EnableAndWaitForCounter();
    ZoFileDirectSectorReads = 0;
    // Handed over last: on a first start, the header files read by ZoSoundInitEx are still loaded
    // without the sound module.
    ZoFileSetSoundService(&ZoSoundFileService); // read-only device files go to the module
    return 1;
}

// Three music voices and room for 400 samples, without reverb.
int ZoSoundInit(const ZoSoundSample *list) {
    return ZoSoundInitV(nullptr, 0, 3, 1, list, 2, 400, 0);
}

int ZoSoundInitMax(const ZoSoundSample *list, int maximum, int musicVoices) {
    return ZoSoundInitV(nullptr, 0, musicVoices, 1, list, 2, maximum, 0);
}

int ZoSoundInitialised() {
    return S.initialised;
}

// Only the flag is cleared here. The voices, the sample list and the request table stay until
// ZoSoundReset.
void ZoSoundClose() {
    if (!S.initialised)
        return;
    SOUND_CloseAll();
    SOUND_Command108();
    SOUND_Flush(0);
    S.initialised = 0;
}

// The second of the two data voices; the first was given to the module in command 0x101.
int ZoSoundGetDataStream() {
    return S.dataVoice[1];
}

void ZoSoundInitReverb(int type, int depth) {
    if (S.reverbOn) {
        ZO_ERROR("reverb may only be initalised once");
        return;
    }
    // Type 0 means no reverb and leaves reverbOn clear, so a later call may still choose one.
    if (type == 0)
        return;
    if (type < 1 || type > 5) {
        ZO_ERROR("Invalid reverb type - only: ROOM, STUDIO_A, STUDIO_B, STUDIO_C and HALL are "
                 "permitted");
        return;
    }
    S.reverbOn = 1;
    SOUND_SetEffectBufferAddress(0, 0);
    S.reverbType = type;
    SOUND_EnableEffects(0, uint32_t(type), 0, 0, 0, 0);
    SOUND_EnableEffects(1, uint32_t(type), 0, 0, 0, 0);
    S.reverbDepth = depth;
    SOUND_SetEffectLevel(0, depth, depth);
    SOUND_SetEffectLevel(1, depth, depth);
    // Stream buffers start in the gap between the effect areas. Called after the voices were
    // placed, this would move the sample load address reported by ZoSoundGetSPUCursor.
    S.cursor = kEffectGap;
}

void ZoSoundSetReverbDepth(int depth, int force) {
    // An unchanged depth sends nothing unless force is set, and without reverb even force has no
    // effect.
    if (!S.reverbOn || (depth == S.reverbDepth && !force))
        return;
    S.reverbDepth = depth;
    SOUND_SetEffectLevel(0, depth, depth);
    SOUND_SetEffectLevel(1, depth, depth);
}

// Tells the module where each sample's data lies, under the record's id. The list ends at id -1. A
// second call with the same list defines only the records added behind those already loaded; a
// different list is refused.
void ZoSoundInitEx(const ZoSoundSample *list) {
    if (!S.initialised)
        return;
    if (S.sampleList && list != S.sampleList) {
        ZO_ERROR("Can only be called once. Pass a NULL table to ZoSoundInitEx if you wish to set "
                 "this up later!");
        return;
    }
    S.sampleList = list;
    if (!list)
        return;
    ZoDat *kept = ZoDatGetCurrent();
    char prefix[256] = "";
    if (S.archive) {
        ZoDatSetCurrent(S.archive);
    } else {
        ZoFileGetCurrentDir(prefix);
        // Only the part after the device's colon is put in upper case; the device name keeps its
        // case. With an archive the prefix stays empty and names are looked up as they are.
        if (char *colon = std::strchr(prefix, ':'))
            Upper(colon + 1);
    }
    int count = 0;
    for (const ZoSoundSample *r = list; r->id != -1; r++, count++) {
        // Records from an earlier call are already known to the module, but are still counted so
        // that loadedCount covers the whole list.
        if (count < S.loadedCount)
            continue;
        // mibEnd is written into the caller's own table, so the list must lie in writable memory
        // although it is passed as const.
        ZoSoundSample &rec = const_cast<ZoSoundSample &>(*r);
        char path[512];
        std::snprintf(path, sizeof path, "%s%s", prefix, rec.name ? rec.name : "");
        Upper(path + std::strlen(prefix));
        rec.mibEnd = -1;
        // A plain sample's data begins 48 bytes into the file. A .mib file is all data, and its
        // header is a separate file.
        uint32_t dataOffset = 48;
        if (ZoSoundNameHasMib(path)) {
            dataOffset = 0;
            char header[512];
            std::snprintf(header, sizeof header, "%s", rec.name);
            // The header's name differs only in the last letter: "SFX.MIB" gives "SFX.MIH". If
            // that file cannot be read, mibEnd stays -1.
            if (const size_t n = std::strlen(header))
                header[n - 1] = 'H';
            alignas(16) uint32_t buffer[SOUND_HEADER_WORDS] = {}; // a short file reads as zeros
            if (ZoFileLoadBuffer(header, buffer, sizeof buffer) > 0) {
                uint32_t info[8] = {};
                SOUND_GetMIHInfo(buffer, info, 0);
                rec.mibEnd = int32_t(info[7]);
            }
        }
        const uint32_t id = uint32_t(rec.id);
        if (S.archive) {
            int location = 0, size = 0;
            if (ZoDatGetFileLocation(S.archive, path, &location, &size) >= 0 && size > 0) {
                SOUND_DefineFileByName(id, S.archive->path ? S.archive->path : "",
                                       uint32_t(location));
                // The header is left out of both values: a file at 2048 with 1048 bytes gives
                // start 2096 and length 1000.
                SOUND_Command41(id, uint32_t(location) + dataOffset, uint32_t(size) - dataOffset);
            } else {
                // The id is still defined when the file is missing or empty, so it does not stay
                // without an entry in the module.
                SOUND_DefineFileByName(id, "unknown file", 0);
                if (size == 0 && ZoDatFindFile(S.archive, path) >= 0)
                    ZO_DEBUGMSG("Error zero length sfx %s\n", path);
                else
                    ZO_DEBUGMSG("Error missing sfx %s\n", path);
            }
        } else {
            SOUND_DefineFileByName(id, path, dataOffset);
        }
        ZoSoundLayerFlush(0);
    }
    // ZoSoundSampleAt accepts numbers below this count, so the new records become playable only
    // after all of them have been defined.
    S.loadedCount = count;
    // Puts back the archive that was current before, since the loop may have switched to the sound
    // archive.
    ZoDatSetCurrent(kept);
}

int ZoSoundGetSPUCursor() {
    return S.cursor;
}

int ZoSoundGetMusicVoice(int index) {
    return index >= 0 && index < 4 ? S.music[index] : -1;
}

// The three sizes are read when a voice is reserved. A change affects later reservations only, so
// set them before start-up.
void ZoSoundSetStereoBufferSize(int bytes) {
    S.pairIop = bytes;
}
void ZoSoundSetMonoBufferSize(int bytes) {
    S.monoIop = bytes;
}
void ZoSoundSetDataBufferSize(int bytes) {
    S.dataIop = bytes;
}

void ZoSoundSetArchive(ZoDat *archive) {
    S.archive = archive;
}
ZoDat *ZoSoundGetArchive() {
    return S.archive;
}

void ZoSoundSetRequestTable(const uint16_t *table, int words) {
    if (!table || words < 0)
        words = 0;
    // Each word holds the request bits of 16 samples. With maxSamples 416, a table of 30 words is
    // cut to 26.
    if (words * 16 > S.maxSamples) {
        for (int i = 0; i < 3; i++)
            ZO_DEBUGMSG("%s", kStar);
        ZO_DEBUGMSG("ZoSoundSetRequestTable - tablesize x 16 exceeds max samples passed to "
                    "ZoSoundInitV");
        ZO_DEBUGMSG("truncating from %d to %d", words, S.maxSamples / 16);
        for (int i = 0; i < 3; i++)
            ZO_DEBUGMSG("%s", kStar);
        words = S.maxSamples / 16;
    }
    // The loaded shadow holds 64 words: a longer table could never count as
    // resident and would be compared beyond it.
    if (words > ZOSOUND_SHADOW_WORDS) {
        ZO_DEBUGMSG("ZoSoundSetRequestTable - truncating from %d to %d words", words,
                    ZOSOUND_SHADOW_WORDS);
        words = ZOSOUND_SHADOW_WORDS;
    }
    // Only the pointer is kept, so the table must stay valid for as long as it is in use.
    S.requestTable = table;
    S.requestWords = words;
}

int ZoSoundRequestWords() {
    return S.requestWords;
}

void ZoSoundSendRequestTable(int words, const uint16_t *table) {
    if (!table || words < 1 || words > kMaxRequestWords)
        return;
    SOUND_StartCommand(0x100);
    for (int i = 0; i < words; i++)
        SOUND_AddData(table[i]);
    SOUND_EndCommand();
    // Words beyond the shadow's 64 are sent to the module but not tracked here.
    for (int i = 0; i < words && i < ZOSOUND_SHADOW_WORDS; i++) {
        if (table[i] == S.shadow[i])
            continue;
        // With shadow 5 and table 6, bit 1 is newly requested, so added is true. The AND leaves 4:
        // a sample no longer wanted loses its bit at once, while a new one gets no bit here. A
        // countdown already running is not restarted.
        const bool added = (table[i] & ~S.shadow[i]) != 0;
        S.shadow[i] &= table[i];
        if (added && S.countdown == 0)
            S.countdown = kCountdownFrames;
    }
}

const uint16_t *ZoSoundGetLoadedShadow() {
    return S.shadow;
}

int ZoSoundLoadCountdownRunning() {
    return S.countdown != 0;
}

int ZoSoundVoiceCount() {
    return S.voiceCount;
}

const ZoSoundVoice *ZoSoundGetVoice(int voice) {
    return voice >= 0 && voice < S.voiceCount ? &S.voices[voice] : nullptr;
}

int ZoSoundMaxSamples() {
    return S.maxSamples;
}

// Resets the record only and sends nothing to the module.
void ZoSoundReset() {
    S = ZoSoundState{};
}

// Picks a channel between the reserved ones and 23. An idle channel wins at once; otherwise the
// lowest priority not above the caller's is replaced, and among equals the oldest. Returns -1 when
// every channel is busy with something more important, or none is left over.
int ZoSoundAllocChannel(int priority) {
    const int first = S.nextChannel;
    if (first > kOneShotLast)
        return -1;
    int ch = S.lastChannel < first || S.lastChannel > kOneShotLast ? kOneShotLast : S.lastChannel;
    int best = -1;
    // Visits each channel once, downwards from below the last one used. With first = 3 and
    // lastChannel = 10 the order is 9 to 3, then 23 to 10, so the channel given out last is tried
    // last.
    for (int i = 0; i <= kOneShotLast - first; i++) {
        ch = ch - 1 < first ? kOneShotLast : ch - 1;
        if (SOUND_GetChannelState(uint32_t(ch)) == 0) {
            best = ch;
            break;
        }
        const ZoSoundOneShot &o = S.oneShot[ch];
        // An equal priority may be replaced, so sounds at priority 0 can push each other out.
        if (o.priority > priority)
            continue;
        if (best < 0 || o.priority < S.oneShot[best].priority ||
            (o.priority == S.oneShot[best].priority && o.stamp < S.oneShot[best].stamp))
            best = ch;
    }
    if (best < 0)
        return -1;
    // The vertical-blank count serves as the age that later calls compare.
    S.oneShot[best] = ZoSoundOneShot{priority, ZoVideoVBlankCount};
    S.lastChannel = best;
    return best;
}

// Turns a world position into left and right volumes, in place. Returns 0 beyond farDist with both
// volumes zeroed; *scale is not written then, so callers set it beforehand. An emitter is optional
// and carries the sign from one call to the next.
int ZoSound3DCalc(const ZoVec *position, int *left, int *right, float *scale,
                  ZoSound3DEmitter *emitter, float nearDist, float farDist, float blendInner,
                  float blendOuter) {
    // A listener that was set goes before the current camera. With neither, the position is taken
    // as already relative to the listener.
    const VuMtx *m = S.listener;
    if (!m) {
        const ZoCamera *camera = ZoCameraGetCurrent();
        m = camera ? &camera->mtx : nullptr;
    }
    ZoVec d = *position;
    float local[3] = {d.x, d.y, d.z};
    if (m) {
        d = ZoVec{d.x - m->m[3][0], d.y - m->m[3][1], d.z - m->m[3][2]};
        // Rows 0 to 2 are the listener's axes and row 3 its position, so the dot products give the
        // offset in the listener's own space.
        for (int r = 0; r < 3; r++)
            local[r] = d.x * m->m[r][0] + d.y * m->m[r][1] + d.z * m->m[r][2];
    }
    const float sq = local[0] * local[0] + local[1] * local[1] + local[2] * local[2];
    if (sq > farDist * farDist) {
        *left = *right = 0;
        return 0;
    }
    const float dist = std::sqrt(sq);
    // Full volume up to nearDist, then a straight line down to farDist. With near 10 and far 50, a
    // distance of 20 gives 30 / 40 = 0.75.
    const float s = dist > nearDist ? (farDist - dist) / (farDist - nearDist) : 1.0f;
    float c = 0.0f;
    // Close sources are drawn to the centre. With inner 2 and outer 10, a distance of 4 gives c =
    // 6 / 8 = 0.75, so an angle of 80 shrinks to 20 below. Equal limits turn this off and avoid a
    // division by zero.
    if (blendInner != blendOuter && dist < blendOuter)
        c = dist < blendInner ? 1.0f : (blendOuter - dist) / (blendOuter - blendInner);
    int angle = ZoAtan2Angle(local[0], local[2]) * 360 / 65536;
    // With rearFold 0, sources behind are mirrored to the front: 120 becomes 60 and -120 becomes
    // -60. Otherwise they keep their angle, and the pan table gives the two sides opposite signs.
    if (!S.rearFold) {
        if (angle < -90)
            angle = -180 - angle;
        else if (angle > 90)
            angle = 180 - angle;
    }
    if (angle > 180)
        angle -= 360;
    // A source exactly behind is left out, because scaling 180 by one half would throw it fully to
    // one side.
    if (c != 0.0f && angle != 180 && angle != -180)
        angle = int((1.0f - c) * float(angle));
    // Brings negative angles into the table's range: -20 becomes 340.
    if (angle < 0)
        angle += 360;
    const int index = angle % 360;
    Pan g = PanTable()[index];
    if (emitter) {
        // A jump of 181 or more means the source crossed from 359 to 0 or back, where the table's
        // gains turn their sign. Going from 350 to 5 flips the emitter's sign too, so the output
        // keeps its phase while the source moves past the front.
        if (std::abs(index - emitter->lastAngle) >= 181)
            emitter->sign = -emitter->sign;
        emitter->lastAngle = index;
        g.left *= emitter->sign;
        g.right *= emitter->sign;
    }
    auto volume = [s](float gain, int v) {
        float x = gain * s * float(v);
        x = x < -kZoSoundVolumeMax  ? -kZoSoundVolumeMax
            : x > kZoSoundVolumeMax ? kZoSoundVolumeMax
                                    : x;
        // Keeps the low 15 bits, so a negative volume is passed in two's complement: -100 becomes
        // 0x7F9C.
        return int(x) & 0x7FFF;
    };
    *left = volume(g.left, *left);
    *right = volume(g.right, *right);
    *scale = s;
    return 1;
}

void ZoSound3DReset() {
    // Each emitter owns one fixed channel, and the distances are copied from the current defaults.
    // life 0 marks it free for ZoSound3DFindEmitter.
    for (int k = 0; k < ZOSOUND_EMITTERS; k++) {
        ZoSound3DEmitter &e = S.emitters[k];
        e.position = nullptr;
        e.sample = -1;
        e.playing = 0;
        e.channel = int16_t(24 + k);
        e.life = 0;
        e.nearDist = S.nearDist;
        e.farDist = S.farDist;
        e.blendInner = S.blendInner;
        e.blendOuter = S.blendOuter;
    }
}

const ZoSound3DEmitter *ZoSoundGetEmitter(int k) {
    return k >= 0 && k < ZOSOUND_EMITTERS ? &S.emitters[k] : nullptr;
}

ZoSound3DEmitter *ZoSound3DFindEmitter(const ZoVec *position, int sample, int pitch) {
    // A source is known by the address of its position, not by its coordinates: two vectors with
    // equal values are two sources. The caller must pass the same pointer on each call.
    for (ZoSound3DEmitter &e : S.emitters) {
        if (e.position == position && e.sample == sample) {
            // A negative pitch leaves a known emitter's pitch alone. For a new emitter its
            // absolute value is the start pitch, so -4096 starts at 4096 and then changes nothing.
            if (pitch >= 0)
                e.pitch = pitch;
            return &e;
        }
    }
    // Free emitters are taken from the highest index down; null means that all are in use. life is
    // left at 0, so the emitter stays free until the caller has set it.
    for (int k = ZOSOUND_EMITTERS - 1; k >= 0; k--) {
        ZoSound3DEmitter &e = S.emitters[k];
        if (e.life != 0)
            continue;
        e.position = position;
        e.sample = int16_t(sample);
        e.pitch = std::abs(pitch);
        e.playing = 0;
        e.nearDist = S.nearDist;
        e.farDist = S.farDist;
        return &e;
    }
    return nullptr;
}

void ZoSoundSetEffectSend(uint64_t mask) {
    // Channels 0 to 5 and bits above 47 are never switched. The play functions can pass any
    // channel, and for channel 4 the mask simply becomes 0.
    mask &= ~uint64_t(0x3F) & 0xFFFFFFFFFFFFull;
    if (S.effectSendOn) {
        S.effectMask |= mask;
        SendMask(0x103, mask);
    } else {
        S.effectMask &= ~mask;
        SendMask(0x104, mask);
    }
}

void ZoSoundSetListener(const VuMtx *listener) {
    S.listener = listener;
}
void ZoSoundSetRearFold(int on) {
    S.rearFold = on;
}
// Affects only later ZoSoundSetEffectSend calls and returns the old value, so a caller can restore
// it.
int ZoSoundSetEffectSendOn(int on) {
    const int was = S.effectSendOn;
    S.effectSendOn = on;
    return was;
}
void ZoSoundSet3DDistances(float nearDist, float farDist) {
    S.nearDist = nearDist;
    S.farDist = farDist;
}

// Hands out the field itself: a write through the pointer acts on the next positioned play.
float *ZoSoundNearDistance() {
    return &S.nearDist;
}

float *ZoSoundFarDistance() {
    return &S.farDist;
}

void ZoSoundPlay2DPri(int sample, int left, int right, int pitch, int rumbleStrength, int priority,
                      float time, float hold, float fade) {
    const ZoSoundSample *rec = Ready() ? ZoSoundSampleAt(sample) : nullptr;
    if (!rec)
        return;
    left = ZoSoundClamp(left);
    right = ZoSoundClamp(right);
    // The id decides the path: from ZOSOUND_FIRST_SPU_ID up the sample plays on an SPU channel,
    // below it as a stream from its file.
    if (rec->id >= ZOSOUND_FIRST_SPU_ID) {
        const int ch = ZoSoundAllocChannel(priority);
        if (ch < 0)
            return;
        // The pads shake only after a channel was found, so a refused sound is not felt either.
        Rumble(rumbleStrength, time, hold, fade);
        SOUND_PlaySFX(uint32_t(rec->id), uint32_t(ch), left, right, pitch, S.byteA, S.byteB);
        ZoSoundSetEffectSend(uint64_t(1) << ch);
        return;
    }
    // Streams share the first music voice. Priority and rumble have no effect on this path.
    const int voice = S.music[0];
    if (voice < 0)
        return;
    SOUND_PlayStream(uint32_t(rec->id), S.voices[voice].stream, 0, left, right, pitch, 2, S.byteA,
                     S.byteB);
    S.fileId[voice] = int16_t(rec->id);
}

void ZoSoundPlay2D(int sample, int left, int right, int pitch, int rumbleStrength, float time,
                   float hold, float fade) {
    ZoSoundPlay2DPri(sample, left, right, pitch, rumbleStrength, 0, time, hold, fade);
}

void ZoSoundPlay3DPri(const ZoVec *position, int sample, int left, int right, int pitch,
                      int rumbleStrength, int priority, float time, float hold, float fade) {
    const ZoSoundSample *rec = Ready() && position ? ZoSoundSampleAt(sample) : nullptr;
    if (!rec)
        return;
    float scale = 0;
    left = ZoSoundClamp(left);
    right = ZoSoundClamp(right);
    // The volumes are clamped before this and scaled within it. Without an emitter no sign is
    // tracked, as the position is used just once.
    if (!ZoSound3DCalc(position, &left, &right, &scale, nullptr, S.nearDist, S.farDist,
                       S.blendInner, S.blendOuter))
        return;
    if (rec->id < ZOSOUND_FIRST_SPU_ID) {
        ZO_DEBUGMSG("Stream played via 3d sound call");
        return;
    }
    const int ch = ZoSoundAllocChannel(priority);
    if (ch < 0)
        return;
    // Strength and time shrink with distance, while hold and fade do not. At scale 0.75, strength
    // 100 gives 75 and time 5 gives 3, since fractions are cut off.
    Rumble(int(float(rumbleStrength) * scale), float(int(time * scale)), hold, fade);
    SOUND_PlaySFX(uint32_t(rec->id), uint32_t(ch), left, right, pitch, S.byteA, S.byteB);
    ZoSoundSetEffectSend(uint64_t(1) << ch);
}

void ZoSoundPlay3D(const ZoVec *position, int sample, int left, int right, int pitch,
                   int rumbleStrength, float time, float hold, float fade) {
    ZoSoundPlay3DPri(position, sample, left, right, pitch, rumbleStrength, 0, time, hold, fade);
}

// Call it again for as long as the sound should follow its position: the first call starts the
// channel, and later ones update its volume and pitch.
void ZoSoundPlay3DLooped(const ZoVec *position, int sample, int left, int right, int pitch,
                         int rumbleStrength, float time, float hold, float fade) {
    const ZoSoundSample *rec = Ready() && position ? ZoSoundSampleAt(sample) : nullptr;
    // The sample's bit must be set in the loaded shadow: sample 37 is bit 5 of word 2. Numbers
    // from 1024 up lie beyond the shadow's 64 words and are refused.
    if (!rec || rec->id < ZOSOUND_FIRST_SPU_ID || sample / 16 >= ZOSOUND_SHADOW_WORDS ||
        !(S.shadow[sample / 16] >> (sample % 16) & 1))
        return;
    ZoSound3DEmitter *e = ZoSound3DFindEmitter(position, sample, pitch);
    if (!e)
        return;
    // Both tests are needed: the flag tells that this source started the channel, and the channel
    // state that it has not ended since. Otherwise the sound starts anew with a fresh sign.
    const bool update = e->playing && SOUND_GetChannelState(uint32_t(e->channel)) != 0;
    if (!update) {
        e->lastAngle = 0;
        e->sign = 1.0f;
    }
    int l = ZoSoundClamp(left), r = ZoSoundClamp(right);
    float scale = 0;
    const int audible = ZoSound3DCalc(position, &l, &r, &scale, e, S.nearDist, S.farDist,
                                      S.blendInner, S.blendOuter);
    if (audible)
        Rumble(int(float(rumbleStrength) * scale), float(int(time * scale)), hold, fade);
    if (update) {
        // Out of range, a running sound is muted rather than stopped, so it carries on when the
        // source comes back.
        SOUND_SetChannelVolume(uint32_t(e->channel), audible ? l : 0, audible ? r : 0);
        SOUND_SetChannelPitch(uint32_t(e->channel), e->pitch);
    } else {
        // A sound that would start out of range is not started. life stays as it was, so a newly
        // claimed emitter remains free.
        if (!audible)
            return;
        e->playing = 1;
        SOUND_PlaySFX(uint32_t(rec->id), uint32_t(e->channel), l, r, e->pitch, S.byteA, S.byteB);
    }
    ZoSoundSetEffectSend(uint64_t(1) << e->channel);
    // The volumes are stored as the caller gave them, clamped but without distance or pan.
    e->volumeLeft = int16_t(ZoSoundClamp(left));
    e->volumeRight = int16_t(ZoSoundClamp(right));
    // Renewed on every call that gets this far. While it is not 0, ZoSound3DFindEmitter will not
    // give the emitter to another source.
    e->life = kEmitterLife;
}
