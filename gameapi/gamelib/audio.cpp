// The sound-effect table read from the audio configuration, its groups and
// request table. Everything lives in fixed tables of one state record.
#include "audio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio_local.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofpar.h"
#include "zomemfile.h"
#include "zosound.h"
#include "zostring.h"

// Loads the sound-effect configuration into one global record and answers lookups on it.
// Audio_Reset clears that record, so the engine, switches and stream table must be set after it
// and before Audio_LoadConfig, which uses them. Sample lines become entries whose names are linked
// into hash chains, and Group lines are resolved through those chains. An entry holds its sample's
// index in its flags, and the request tables have one bit for a sample index, not for an entry.
// Edits are measured against a backup copy, and saving writes text that the loader can read.
AudioState AudioS;

namespace {

constexpr int kNameSize = 32;
constexpr int kFileSize = 64;

// Builds the table for a CRC with polynomial 0x04C11DB7, highest bit first. It must run before
// names are linked: on the zeroed table that Audio_Reset leaves, each name would land in bucket 0.
void InitCrc() {
    for (uint32_t b = 0; b < 256; b++) {
        uint32_t c = b << 24;
        for (int i = 0; i < 8; i++)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        AudioS.crc[b] = c;
    }
}

} // namespace

// Folds a-z to upper case because the name compare in Audio_FindSfx ignores case; without this,
// "Jump" and "JUMP" could land in different chains. The low byte of the CRC picks one of the 256
// heads. The name must not be null.
int AudioBucket(const char *name) {
    uint32_t crc = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
        unsigned b = *p;
        if (b >= 'a' && b <= 'z')
            b -= 32;
        crc = (crc << 8) ^ AudioS.crc[(crc >> 24) ^ b];
    }
    return static_cast<int>(crc & 0xFF);
}

namespace {

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int ClampI(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

// Readers find the end of the list by the null name. The record goes just past the last sample,
// and sampleCount can reach AUDIO_MAX_SFX, so the array needs one place more than that.
void AudioWriteTerminator() {
    ZoSoundSample &t = AudioS.samples[AudioS.sampleCount];
    t = ZoSoundSample{nullptr, 0, 0, -1, 0};
}

// Slots are handed out in order and not taken back here, because samples and entries keep pointers
// into them. Names are cut to the slot size.
char *AudioTakeFileSlot(const char *name) {
    if (AudioS.fileSlotCount >= AUDIO_MAX_SFX) {
        ZO_WARNING("Audio: more than %d file names, \"%s\" dropped", AUDIO_MAX_SFX, name);
        return nullptr;
    }
    char *slot = AudioS.fileSlots[AudioS.fileSlotCount++];
    ZoStrNCpy(slot, name, kFileSize);
    return slot;
}

// Adds the record without writing a new terminator; Audio_ReadConfig does that once after all
// lines are read. The reference count starts at 0 and is raised by the entry that uses the sample.
int AudioAddSampleRecord(const char *file) {
    if (AudioS.sampleCount >= AUDIO_MAX_SFX)
        return -1;
    char *slot = AudioTakeFileSlot(file);
    if (!slot)
        return -1;
    const int found = AudioS.sampleCount++;
    // Samples read from the configuration get ids from 4096 up, counted from the end of the stream
    // records: with 10 streams, index 12 gets id 4098. Stream records use their own index as id.
    AudioS.samples[found] = ZoSoundSample{slot, 0x75A, 0, 4096 + (found - AudioS.streamCount), 0};
    AudioS.sampleRefs[found] = 0;
    return found;
}

namespace {

int FindSampleRecord(const char *file) {
    for (int i = 0; i < AudioS.sampleCount; i++)
        if (AudioS.samples[i].name && ZoStrICmp(AudioS.samples[i].name, file) == 0)
            return i;
    return -1;
}

// The precision of 59 leaves room for ".vag" and the final zero in 64 bytes, so a long name loses
// its own end and not the extension.
void SetFile(AudioSample &e, const char *text) {
    char file[kFileSize];
    std::snprintf(file, sizeof file, "%.59s.vag", text);
    int found = FindSampleRecord(file);
    // A disabled or comment entry gets no sample, but keeps a file name so that saving can write
    // it back. The test sees only the words read so far, so "disable" and "comment" must stand
    // before "fname" on the line, which is the order Audio_SaveConfigAs writes.
    if (e.flags & (AUDIO_DISABLE | AUDIO_COMMENT)) {
        e.flags = (e.flags & ~AUDIO_SAMPLE_MASK) | AUDIO_NO_SAMPLE;
        if (found >= 0) {
            AudioS.sampleRefs[found]++;
            e.fileName = const_cast<char *>(AudioS.samples[found].name);
        } else {
            e.fileName = AudioTakeFileSlot(file);
        }
        return;
    }
    // Entries that name the same file share one sample record; only the first of them adds it.
    if (found < 0) {
        if (AudioS.sampleCount >= AUDIO_MAX_SFX) {
            ZO_WARNING("Audio: more than %d sample files, \"%s\" dropped", AUDIO_MAX_SFX, file);
            return;
        }
        found = AudioAddSampleRecord(file);
        if (found < 0)
            return;
    }
    AudioS.sampleRefs[found]++;
    e.flags = (e.flags & ~AUDIO_SAMPLE_MASK) | static_cast<uint32_t>(found);
    e.fileName = const_cast<char *>(AudioS.samples[found].name);
}

} // namespace

// Puts the entry at the front of its chain, so of two entries with the same name Audio_FindSfx
// returns the one linked last. The name must be set and the heads allocated before this call.
void AudioLinkName(int index) {
    AudioSample &e = AudioS.sfx[index];
    int b = AudioBucket(e.name);
    e.hashNext = AudioS.heads[b];
    AudioS.heads[b] = static_cast<int16_t>(index);
}

// Takes the entry out of the chain its current name selects, so that a new
// name links it once only.
void AudioUnlinkName(int index) {
    // Walks the links themselves rather than the entries, so removing the first entry of a chain
    // needs no special case. The bucket comes from the current name, so this must run before the
    // name changes. The step count ends the walk if a chain loops.
    int16_t *link = &AudioS.heads[AudioBucket(AudioS.sfx[index].name)];
    for (int steps = 0; *link >= 0 && *link < AUDIO_MAX_SFX && steps < AUDIO_MAX_SFX; steps++) {
        if (*link == index) {
            *link = AudioS.sfx[index].hashNext;
            AudioS.sfx[index].hashNext = -1;
            return;
        }
        link = &AudioS.sfx[*link].hashNext;
    }
}

// Sets the values an entry has when its line leaves a word out. Audio_SaveConfigAs omits several
// words at these same values, 16383 for the volume among them, so a default changed here must be
// changed there too.
void AudioInitEntry(int index) {
    AudioSample &e = AudioS.sfx[index];
    // The comment flag is the one flag that outlives the reset.
    const uint32_t comment = e.flags & AUDIO_COMMENT;
    e.name = AudioS.names[index];
    e.flags = AUDIO_NO_SAMPLE | comment;
    e.pitch = 22050;
    e.pri = 0;
    e.pan = 0;
    e.volume = 16383;
    e.pitchRnd = e.volumeRnd = 0;
    e.group = -1;
    e.near = e.far = 0;
    e.buzzTime = 0;
    e.rumbleStr = 0;
    e.rumbleSustain = e.rumbleRelease = 0;
    e.fcat = 0;
    AudioS.backup[index] = e;
}

namespace {

// The Sample line being read: its entry, and whether a name linked it yet.
struct SampleLine {
    ZoFPar *p;
    int index;
    AudioSample &e;
    bool named;
};

// A second "name" on the line first takes the entry out of the old name's chain. The first one
// must not, because the entry is in no chain yet.
void ReadSampleName(SampleLine &l) {
    ZoFParGetWord(l.p);
    if (l.named)
        AudioUnlinkName(l.index);
    ZoStrNCpy(l.e.name, l.p->word, kNameSize);
    AudioLinkName(l.index);
    l.named = true;
}

// The four numbers have no words of their own and are told apart by order alone, so these reads
// must keep the order in which Audio_SaveConfigAs writes them.
void ReadSampleRumble(SampleLine &l) {
    l.e.buzzTime = Clamp(ZoFParGetFloat(l.p), 0, 5);
    l.e.rumbleStr = ClampI(ZoFParGetInt(l.p), 0, 255);
    l.e.rumbleSustain = Clamp(ZoFParGetFloat(l.p), 0, 5);
    l.e.rumbleRelease = Clamp(ZoFParGetFloat(l.p), 0, 5);
}

// A Sample line's words and what each takes; other words are passed over.
struct SampleWord {
    const char *word;
    void (*read)(SampleLine &l);
};

// Integers are clamped before they are narrowed: a priority of 300 becomes 127, where a bare cast
// to int8_t would give 44. The first matching word wins, and case is ignored.
const SampleWord kSampleWords[] = {
    {"disable", [](SampleLine &l) { l.e.flags |= AUDIO_DISABLE; }},
    {"comment", [](SampleLine &l) { l.e.flags |= AUDIO_COMMENT; }},
    {"name", ReadSampleName},
    {"fname",
     [](SampleLine &l) {
         ZoFParGetWord(l.p);
         SetFile(l.e, l.p->word);
     }},
    {"pitch", [](SampleLine &l) { l.e.pitch = ZoFParGetInt(l.p); }},
    {"pan", [](SampleLine &l) { l.e.pan = Clamp(ZoFParGetFloat(l.p), -1, 1); }},
    {"pri",
     [](SampleLine &l) { l.e.pri = static_cast<int8_t>(ClampI(ZoFParGetInt(l.p), -128, 127)); }},
    {"loop", [](SampleLine &l) { l.e.flags |= AUDIO_LOOP; }},
    {"pitch_rnd", [](SampleLine &l) { l.e.pitchRnd = Clamp(ZoFParGetFloat(l.p), 0, 1); }},
    {"volume",
     [](SampleLine &l) { l.e.volume = static_cast<int16_t>(ClampI(ZoFParGetInt(l.p), 0, 16383)); }},
    {"volume_rnd", [](SampleLine &l) { l.e.volumeRnd = Clamp(ZoFParGetFloat(l.p), -1, 0); }},
    {"near", [](SampleLine &l) { l.e.near = Clamp(ZoFParGetFloat(l.p), 0, 250); }},
    {"far", [](SampleLine &l) { l.e.far = Clamp(ZoFParGetFloat(l.p), 0, 250); }},
    {"global", [](SampleLine &l) { l.e.flags |= AUDIO_GLOBAL; }},
    {"seq", [](SampleLine &l) { l.e.flags |= AUDIO_SEQ; }},
    {"rumble", ReadSampleRumble},
    {"fcat",
     [](SampleLine &l) { l.e.fcat = static_cast<uint16_t>(ClampI(ZoFParGetInt(l.p), 0, 65535)); }},
};

void ReadSample(ZoFPar *p) {
    if (AudioS.numSfx >= AUDIO_MAX_SFX) {
        if (!AudioS.tableFullReported)
            ZO_WARNING("Audio: more than %d Sample lines, the rest dropped", AUDIO_MAX_SFX);
        AudioS.tableFullReported = 1;
        // Reads the rest of the line away so that its words are not left for the parser.
        while (ZoFParGetWord(p)) {
        }
        return;
    }
    int index = AudioS.numSfx;
    AudioSample &e = AudioS.sfx[index];
    AudioInitEntry(index);
    // The line holds a reference to the entry in the table, so the word readers write straight
    // into it.
    SampleLine line{p, index, e, false};
    while (ZoFParGetWord(p)) {
        for (const SampleWord &w : kSampleWords) {
            if (!ZoStrICmp(p->word, w.word)) {
                w.read(line);
                break;
            }
        }
    }
    // The backup is taken after the last word, so that Audio_RevertSample returns to the values of
    // the file and not to the defaults.
    e.flags = (e.flags & ~AUDIO_MODIFIED) | AUDIO_FROMFILE;
    AudioS.backup[index] = e;
    AudioS.numSfx++;
}

// The first name is the leader. Names are looked up among the entries read so far, so Group lines
// must follow the Sample lines they refer to. An unknown leader drops the whole group, an unknown
// member only itself.
void ReadGroup(ZoFPar *p) {
    if (!ZoFParGetWord(p))
        return;
    int leader = Audio_FindSfx(p->word);
    int g = leader < 0 ? -1 : GroupBuffer_CreateGroup(leader);
    if (g < 0) {
        while (ZoFParGetWord(p)) {
        }
        return;
    }
    while (ZoFParGetWord(p)) {
        int m = Audio_FindSfx(p->word);
        if (m >= 0)
            GroupBuffer_AddMember(g, m);
    }
}

void ReadAudio(ZoFPar *p) {
    AudioS.version = ZoFParGetFloat(p);
}

// Appends a formatted piece to a line of the given size; n is its length.
void Append(char *line, int size, int *n, const char *fmt, ...) ZO_PRINTF(4, 5);
void Append(char *line, int size, int *n, const char *fmt, ...) {
    // vsnprintf returns the length it wanted, so after a cut piece n can pass the size. This test
    // then turns later calls into no-ops, and the line keeps its final zero.
    if (*n < 0 || *n >= size)
        return;
    va_list args;
    va_start(args, fmt);
    *n += std::vsnprintf(line + *n, static_cast<size_t>(size - *n), fmt, args);
    va_end(args);
}

// Turns an entry into its sample index and tells whether that index has a bit in a request table.
// The bit functions rely on it to stay inside the table, so entries without a usable sample are
// passed over there.
bool SampleInRange(int entry, int *sample) {
    if (entry < 0 || entry >= AudioS.numSfx)
        return false;
    *sample = static_cast<int>(AudioS.sfx[entry].flags & AUDIO_SAMPLE_MASK);
    return *sample < AUDIO_MAX_SFX && (*sample >> 4) < AUDIO_REQUEST_WORDS;
}

} // namespace

// Wipes everything, including the engine, switches, stream table and heads. Until a configuration
// is loaded, Audio_FindSfx finds the null heads and returns -1. The seed and master volume must be
// set after the wipe, since zero is not their start value.
void Audio_Reset() {
    SfxEd_ResetState();
    std::memset(static_cast<void *>(&AudioS), 0, sizeof AudioS);
    AudioS.seed = kAudioSeed;
    AudioS.masterVolume = 1.0f;
    Audio_MusicResetState();
}

void Audio_SetSwitches(int soundOff, int musicOff) {
    AudioS.soundOff = soundOff;
    AudioS.musicOff = musicOff;
}

void Audio_SetEngine(const AudioEngine *engine) {
    AudioS.engine = engine;
}
const AudioEngine *Audio_GetEngine() {
    return AudioS.engine;
}

// Counts records up to the null name, at most AUDIO_MAX_SFX. Only the pointer is kept, so the
// table must stay valid until Audio_LoadConfig has copied it.
void Audio_SetStreamTable(const ZoSoundSample *table) {
    AudioS.streamTable = table;
    AudioS.streamCount = 0;
    while (table && table[AudioS.streamCount].name && AudioS.streamCount < AUDIO_MAX_SFX)
        AudioS.streamCount++;
}

// Takes 512 bytes from the pool for the 256 chain heads, two bytes each, after rounding the top up
// to a multiple of 4: 0x1002 becomes 0x1004.
void Audio_LoadConfig(uint32_t *poolTop, uint32_t poolEnd, const char *fileName) {
    uint32_t top = (*poolTop + 3) & ~3u;
    AudioS.heads = reinterpret_cast<int16_t *>(static_cast<uintptr_t>(top));
    *poolTop = top + 512;
    // The pool must reach past the 512 bytes; a block that ends exactly at poolEnd is refused as
    // well. The heads go back to null, so lookups return -1 instead of reading outside the pool.
    if (!(*poolTop < poolEnd)) {
        ZoAssert(__FILE__, __LINE__, "ptr->intaddr < endMem.intaddr");
        AudioS.heads = nullptr;
        return;
    }
    InitCrc();
    for (int i = 0; i < 256; i++)
        AudioS.heads[i] = -1;
    AudioS.sampleCount = 0;
    AudioS.numSfx = 0;
    // Stream records go in first, so that their sample index equals their id and the ids of the
    // other samples can be counted from streamCount. Each copy gets its own name with the
    // extension added, which lets SetFile match it.
    for (int i = 0; i < AudioS.streamCount; i++) {
        char file[kFileSize];
        std::snprintf(file, sizeof file, "%.59s.vag", AudioS.streamTable[i].name);
        char *slot = AudioTakeFileSlot(file);
        AudioS.samples[i] = AudioS.streamTable[i];
        AudioS.samples[i].id = i;
        AudioS.samples[i].name = slot;
        AudioS.sampleCount++;
    }
    AudioWriteTerminator();
    Audio_ReadConfig(fileName);
    // The global set can be built only now, since its bits depend on the sample index each entry
    // received while the file was read.
    std::memset(AudioS.globalSet, 0, sizeof AudioS.globalSet);
    for (int i = 0; i < AudioS.numSfx; i++)
        if (AudioS.sfx[i].flags & AUDIO_GLOBAL)
            Audio_SetSfxBit(AudioS.globalSet, i);
    // Must come after Audio_ReadConfig, which clears the live table.
    std::memcpy(AudioS.live, AudioS.globalSet, sizeof AudioS.live);
}

// Adds to the entries already present, as the counts are reset in Audio_LoadConfig and not here.
// If the file cannot be opened, the remaining steps still run, so the engine gets a properly ended
// list.
void Audio_ReadConfig(const char *fileName) {
    if (ZoFPar *p = ZoFParCreate(fileName)) {
        static const ZoFParCommand kCommands[] = {
            {"Audio", ReadAudio}, {"Sample", ReadSample}, {"Group", ReadGroup}, {nullptr, nullptr}};
        ZoFParPushCommands(p, kCommands);
        while (ZoFParGetLine(p))
            if (ZoFParGetWord(p))
                ZoFParInterpretWord(p);
        ZoFParDestroy(p);
    }
    // New samples have overwritten the earlier terminator, so it is written again before the
    // engine gets the list.
    AudioWriteTerminator();
    if (AudioS.engine && AudioS.engine->initEx)
        AudioS.engine->initEx(AudioS.samples);
    std::memset(AudioS.live, 0, sizeof AudioS.live);
    if (!AudioS.soundOff)
        ZoSoundSetRequestTable(AudioS.live, AUDIO_REQUEST_WORDS);
    ZoSoundUpdate();
}

int Audio_FindSfx(const char *name) {
    if (!name || !AudioS.heads)
        return -1;
    // A chain holds each entry once, so a walk longer than the table is a broken chain.
    int steps = 0;
    for (int i = AudioS.heads[AudioBucket(name)];
         i >= 0 && i < AUDIO_MAX_SFX && steps < AUDIO_MAX_SFX; i = AudioS.sfx[i].hashNext, steps++)
        if (ZoStrNICmp(AudioS.sfx[i].name, name, kNameSize) == 0)
            return i;
    return -1;
}

// Scans the whole table in index order, so it finds the lowest matching index and also entries
// that are in no chain. A negative n compares whole names, any other n at most that many
// characters; a null name ends in the message and -1.
int Audio_FindSfxLinear(const char *name, int n) {
    if (name) {
        for (int i = 0; i < AUDIO_MAX_SFX; i++) {
            const char *s = AudioS.sfx[i].name;
            if (s && *s && (n < 0 ? ZoStrICmp(s, name) : ZoStrNICmp(s, name, n)) == 0)
                return i;
        }
    }
    ZO_DEBUGMSG("Sfx \"%s\" not found!", name ? name : "");
    return -1;
}

// The bound is the table size and not the number of entries, so an index past the last entry can
// give null or an empty name.
const char *Audio_GetSfxName(int entry) {
    return entry < 0 || entry >= AUDIO_MAX_SFX ? nullptr : AudioS.sfx[entry].name;
}
int Audio_GetNumSfx() {
    return AudioS.numSfx;
}
int Audio_SfxCount() {
    return AudioS.numSfx;
}
const AudioSample *Audio_GetSfx(int entry) {
    return entry < 0 || entry >= AudioS.numSfx ? nullptr : &AudioS.sfx[entry];
}
const ZoSoundSample *Audio_GetSampleList() {
    return AudioS.samples;
}
int Audio_GetSampleCount() {
    return AudioS.sampleCount;
}
int Audio_GetSampleRefs(int sample) {
    return sample < 0 || sample >= AudioS.sampleCount ? 0 : AudioS.sampleRefs[sample];
}

int GroupBuffer_GetNumInGroup(int group) {
    return group < 0 || group >= AudioS.groupCount ? 0 : AudioS.groups[group].count;
}

// Member 0 is the leader for groups made by GroupBuffer_CreateGroup.
int GroupBuffer_GetMember(int group, int k) {
    if (k < 0 || k >= GroupBuffer_GetNumInGroup(group)) {
        ZoAssert(__FILE__, __LINE__, "index < GroupBuffer_GetNumInGroup(group)");
        return -1;
    }
    return AudioS.groupBuffer[AudioS.groups[group].start + k];
}

// Groups are runs in one shared buffer, each given by a start and a count. A new group opens at
// the end of the buffer with the leader as its first member, and only the leader's entry records
// the group number.
int GroupBuffer_CreateGroup(int leader) {
    if (leader < 0 || leader >= AUDIO_MAX_SFX || AudioS.groupCount >= AUDIO_MAX_GROUPS ||
        AudioS.lenGroupBuffer >= SIZEOFGROUPBUFFER)
        return -1;
    int g = AudioS.groupCount++;
    AudioS.groups[g] = AudioGroup{static_cast<int16_t>(AudioS.lenGroupBuffer), 1, 0};
    AudioS.groupBuffer[AudioS.lenGroupBuffer++] = static_cast<int16_t>(leader);
    AudioS.sfx[leader].group = static_cast<int16_t>(g);
    return g;
}

void GroupBuffer_AddMember(int group, int entry) {
    if (group < 0 || group >= AudioS.groupCount || AudioS.lenGroupBuffer >= SIZEOFGROUPBUFFER)
        return;
    AudioGroup &g = AudioS.groups[group];
    // A group can grow only while it is the last run in the buffer, since the next place would
    // otherwise belong to another group. Call GroupBuffer_MoveToEnd first; otherwise the member is
    // not added and nothing reports it.
    if (g.start + g.count != AudioS.lenGroupBuffer)
        return;
    AudioS.groupBuffer[AudioS.lenGroupBuffer++] = static_cast<int16_t>(entry);
    g.count++;
    g.cursor = 0;
}

void GroupBuffer_RemoveMember(int group, int entry) {
    if (group < 0 || group >= AudioS.groupCount)
        return;
    AudioGroup &g = AudioS.groups[group];
    for (int k = 0; k < g.count; k++) {
        int slot = g.start + k;
        if (AudioS.groupBuffer[slot] != entry)
            continue;
        std::memmove(&AudioS.groupBuffer[slot], &AudioS.groupBuffer[slot + 1],
                     sizeof(int16_t) * (AudioS.lenGroupBuffer - slot - 1));
        AudioS.lenGroupBuffer--;
        g.count--;
        g.cursor = 0;
        return;
    }
}

// Makes the group the last run so that members can be added. Example: A at 0 with 2 members and B
// at 2 with 3, length 5. A is copied to 5 and 6, five values move down from 2 to 0, B starts at 0
// and A at 3; the length stays 5.
void GroupBuffer_MoveToEnd(int group) {
    if (group < 0 || group >= AudioS.groupCount)
        return;
    AudioGroup &g = AudioS.groups[group];
    const int start = g.start, count = g.count, len = AudioS.lenGroupBuffer;
    if (start + count == len)
        return;
    // The copy needs free space for the whole group past the current end, even though the length
    // is the same afterwards.
    if (len + count > SIZEOFGROUPBUFFER) {
        ZoAssert(__FILE__, __LINE__, "g_lenGroupBuffer + gnum <= SIZEOFGROUPBUFFER");
        return;
    }
    int16_t *b = AudioS.groupBuffer;
    std::memcpy(&b[len], &b[start], sizeof(int16_t) * count);
    // Source and target overlap here, so this needs memmove; the copy to the end above has no
    // overlap.
    std::memmove(&b[start], &b[start + count], sizeof(int16_t) * (len - start));
    for (int h = 0; h < AudioS.groupCount; h++)
        if (AudioS.groups[h].start > start)
            AudioS.groups[h].start = static_cast<int16_t>(AudioS.groups[h].start - count);
    g.start = static_cast<int16_t>(len - count);
}

// Closes the gap in the buffer and in the group list, so groups after this one get a number one
// lower. A group number held by a caller across this call may then mean another group.
void GroupBuffer_DeleteGroup(int group) {
    if (group < 0 || group >= AudioS.groupCount)
        return;
    const int start = AudioS.groups[group].start, count = AudioS.groups[group].count;
    int16_t *b = AudioS.groupBuffer;
    std::memmove(&b[start], &b[start + count],
                 sizeof(int16_t) * (AudioS.lenGroupBuffer - start - count));
    AudioS.lenGroupBuffer -= count;
    // Runs that lay behind the removed one have moved down by its count, so their starts must
    // follow. This has to happen before the group list is closed up, while the indices still
    // match.
    for (int h = 0; h < AudioS.groupCount; h++)
        if (AudioS.groups[h].start > start)
            AudioS.groups[h].start = static_cast<int16_t>(AudioS.groups[h].start - count);
    std::memmove(&AudioS.groups[group], &AudioS.groups[group + 1],
                 sizeof(AudioGroup) * (AudioS.groupCount - group - 1));
    AudioS.groupCount--;
    // Entries follow the new numbering: after group 2 is deleted, 3 becomes 2, 2 becomes -1, and 1
    // stays.
    for (int i = 0; i < AudioS.numSfx; i++) {
        int16_t &field = AudioS.sfx[i].group;
        if (field > group)
            field--;
        else if (field == group)
            field = -1;
    }
}

// The group comes from the entry's own field, which GroupBuffer_CreateGroup sets on the leader
// alone, so for an ordinary member fn runs just for that member. The argument goes to the first
// call; the calls for the group's members get 0.
void Audio_ForEachSfx(int entry, AudioSfxFn fn, int arg) {
    if (entry < 0 || !fn)
        return;
    fn(entry, arg);
    const int g = entry < AudioS.numSfx ? AudioS.sfx[entry].group : -1;
    for (int k = 0; k < GroupBuffer_GetNumInGroup(g); k++)
        fn(GroupBuffer_GetMember(g, k), 0);
}

// The list ends with -1; a null list does nothing.
void Audio_ForEachSfxInList(const int *list, AudioSfxFn fn) {
    for (; list && *list != -1; list++)
        Audio_ForEachSfx(*list, fn, 0);
}

void Audio_MarkSfxNeeded(int entry) {
    Audio_SetSfxBit(AudioS.live, entry);
}

// Gives 1 or 0 for the sample's bit, 0 for a negative entry and -1 for an entry without a usable
// sample. As -1 is not zero, a plain truth test takes it as needed.
int Audio_IsSfxNeeded(int entry) {
    if (entry < 0)
        return 0;
    int s;
    if (!SampleInRange(entry, &s))
        return -1;
    return (AudioS.live[s >> 4] >> (s & 15)) & 1;
}

// Sixteen samples share a word: sample 37 is bit 5 of word 2. Entries with the same sample share
// the bit, so clearing it for one clears it for the others as well.
void Audio_SetSfxBit(uint16_t *table, int entry) {
    int s;
    if (table && SampleInRange(entry, &s))
        table[s >> 4] = static_cast<uint16_t>(table[s >> 4] | (1u << (s & 15)));
}

void Audio_ClearSfxBit(uint16_t *table, int entry) {
    int s;
    if (table && SampleInRange(entry, &s))
        table[s >> 4] = static_cast<uint16_t>(table[s >> 4] & ~(1u << (s & 15)));
}

// Writes AUDIO_REQUEST_WORDS words, so the table must have at least that many.
void Audio_SetAllSfxBits(uint16_t *table) {
    if (table)
        std::memset(table, 0xFF, sizeof(uint16_t) * AUDIO_REQUEST_WORDS);
}

// The names must end with a null pointer. They are looked up here, so the configuration has to be
// loaded first, and the bits must be built again after a new load.
void Audio_BuildRequestTable(AudioRequestTable *table) {
    if (!table)
        return;
    std::memset(table->bits, 0, sizeof table->bits);
    for (const char *const *n = table->names; n && *n; ++n)
        Audio_SetSfxBit(table->bits, Audio_FindSfx(*n)); // unknown names set nothing
}

// While the lock is set, out is left untouched, so the caller must fill it beforehand if it may be
// read.
void Audio_GetRequestTable(uint16_t *out) {
    if (!AudioS.requestLock)
        std::memcpy(out, AudioS.live, sizeof AudioS.live);
}
void Audio_SetRequestTable(const uint16_t *in) {
    if (!AudioS.requestLock)
        std::memcpy(AudioS.live, in, sizeof AudioS.live);
}
// Rebuilds the live table from the global set and the active mask, which drops marks made with
// Audio_MarkSfxNeeded. The request lock is not consulted.
void Audio_ResetRequestTable() {
    static_assert(AUDIO_MASK_WORDS == AUDIO_REQUEST_WORDS, "masks are request tables");
    for (int w = 0; w < AUDIO_REQUEST_WORDS; w++)
        AudioS.live[w] = static_cast<uint16_t>(AudioS.globalSet[w] | AudioS.activeMask[w]);
}

namespace {

// The flags that count as settings of an entry. The others, such as the comment mark, are neither
// restored nor compared.
constexpr uint32_t kRevertFlags =
    AUDIO_SAMPLE_MASK | AUDIO_LOOP | AUDIO_SEQ | AUDIO_GLOBAL | AUDIO_DISABLE;

bool EntryInRange(int entry) {
    if (entry >= 0 && entry < AudioS.numSfx)
        return true;
    ZoAssert(__FILE__, __LINE__, "index >= 0 && index < NumSfxInst");
    return false;
}

} // namespace

// Entries that did not come from a file are left alone. The modified mark goes away together with
// the changes it stood for.
void Audio_RevertSample(int entry) {
    if (!EntryInRange(entry))
        return;
    AudioSample &e = AudioS.sfx[entry];
    const AudioSample &b = AudioS.backup[entry];
    if (!(e.flags & AUDIO_FROMFILE))
        return;
    e.flags = (e.flags & ~(kRevertFlags | AUDIO_MODIFIED)) | (b.flags & kRevertFlags);
    e.pitch = b.pitch;
    e.pri = b.pri;
    e.volume = b.volume;
    e.fcat = b.fcat;
    e.pan = b.pan;
    e.pitchRnd = b.pitchRnd;
    e.volumeRnd = b.volumeRnd;
    e.near = b.near;
    e.far = b.far;
    e.buzzTime = b.buzzTime;
    e.rumbleStr = b.rumbleStr;
    e.rumbleSustain = b.rumbleSustain;
    e.rumbleRelease = b.rumbleRelease;
}

// Compares the same fields that Audio_RevertSample restores. A field added to one must be added to
// the other, or a reverted entry could still be marked as modified. Setting a value back by hand
// clears the mark too.
void Audio_CheckModified(int entry) {
    if (!EntryInRange(entry))
        return;
    AudioSample &e = AudioS.sfx[entry];
    const AudioSample &b = AudioS.backup[entry];
    const bool same = (e.flags & kRevertFlags) == (b.flags & kRevertFlags) && e.pitch == b.pitch &&
                      e.pri == b.pri && e.volume == b.volume && e.fcat == b.fcat &&
                      e.pan == b.pan && e.pitchRnd == b.pitchRnd && e.volumeRnd == b.volumeRnd &&
                      e.near == b.near && e.far == b.far && e.buzzTime == b.buzzTime &&
                      e.rumbleStr == b.rumbleStr && e.rumbleSustain == b.rumbleSustain &&
                      e.rumbleRelease == b.rumbleRelease;
    if (same)
        e.flags &= ~AUDIO_MODIFIED;
    else
        e.flags |= AUDIO_MODIFIED;
}

int Audio_SaveConfig() {
    return Audio_SaveConfigAs("Audio/audio.cfg");
}

int Audio_SaveConfigAs(const char *fileName) {
    ZoFileHandle f = ZoFileSaveOpen(fileName);
    if (!f)
        return 0;
    static const char *const kHeader[] = {
        ";;\n",
        ";;Audio configuration file\n",
        ";;\n",
        ";;General format:\n",
        ";;\n",
        ";;\tAudio <version> <num_samples>\n",
        ";;\tFor each sample:\n",
        ";;\t\tSample [<param_name> <param> ...]\n;;\n",
        ";;\t\tParams:\n",
        ";;\t\t\tdisable - Sound is not loaded, played or searchable\n",
        ";;\t\t\tcomment - Sound entry is just a comment\n",
        ";;\t\t\tname - name of sample\n",
        ";;\t\t\tfname - filename of sample (don't include extension)\n",
        ";;\t\t\tpitch - pitch of sample (e.g. 22050 or 44100)\n",
        ";;\t\t\tpri - Priority level (-128-+127)\n",
        ";;\t\t\tpan - pan of 2d sound (-1 to +1) [optional]\n",
        ";;\t\t\tloop - sound loops [optional]\n",
        ";;\t\t\tpitch_rnd - Pitch randomness (0-1) [optional]\n",
        ";;\t\t\tvolume - 0-16383 [optional]\n",
        ";;\t\t\tvolume_rnd - Volume randomness (-1 - 0) [optional]\n",
        ";;\t\t\tnear - set near attenuation [optional]\n",
        ";;\t\t\tfar - set far attenuation [optional]\n",
        (";;\t\t\trumble [buzzTime rumbleStr rumbleSustain rumbleRelease] - rumble params "
         "[optional]\n"),
        ";;\t\t\tgroup - Marked as a group [optional]\n",
        ";;\t\t\tseq - Sequential mode [optional]\n",
        ";;\t\t\tfcat [n] - Fall off category number [optional]\n",
        ";;\n;;\tFor each group:\n",
        ";;\t\tGroup <leader name> <name>...\n",
        ";;\n\n"};
    for (const char *line : kHeader)
        ZoFileWriteString(f, line);
    char line[1024];
    std::snprintf(line, sizeof line, "Audio %.2f\n\n", 1.0);
    ZoFileWriteString(f, line);
    for (int i = 0; i < AudioS.numSfx; i++) {
        AudioSample &e = AudioS.sfx[i];
        // The extension is cut off because SetFile adds ".vag" again when the file is read.
        char file[kFileSize] = "";
        ZoStrNCpy(file, e.fileName, kFileSize);
        if (char *dot = ZoStrRChr(file, '.'))
            *dot = 0;
        // The disable and comment words come first since SetFile checks those flags on reaching
        // "fname".
        int n = std::snprintf(line, sizeof line, "Sample%s%s name \"%s\" fname \"%s\" pitch %d",
                              (e.flags & AUDIO_DISABLE) ? " disable" : "",
                              (e.flags & AUDIO_COMMENT) ? " comment" : "", e.name, file, e.pitch);
        if (e.pri > 0)
            Append(line, sizeof line, &n, " pri %d", e.pri);
        if (e.pan != 0)
            Append(line, sizeof line, &n, " pan %f", static_cast<double>(e.pan));
        if (e.flags & AUDIO_LOOP)
            Append(line, sizeof line, &n, " loop");
        if (e.pitchRnd != 0)
            Append(line, sizeof line, &n, " pitch_rnd %f", static_cast<double>(e.pitchRnd));
        if (e.volume != 16383)
            Append(line, sizeof line, &n, " volume %d", e.volume);
        if (e.volumeRnd != 0)
            Append(line, sizeof line, &n, " volume_rnd %f", static_cast<double>(e.volumeRnd));
        if (e.near != 0)
            Append(line, sizeof line, &n, " near %f", static_cast<double>(e.near));
        if (e.far != 0)
            Append(line, sizeof line, &n, " far %f", static_cast<double>(e.far));
        // The loader has no "group" word for Sample lines and passes over it; the membership
        // itself is read from the Group lines below.
        if (e.group >= 0) {
            Append(line, sizeof line, &n, " group");
            if (e.flags & AUDIO_SEQ)
                Append(line, sizeof line, &n, " seq");
        }
        if (e.flags & AUDIO_GLOBAL)
            Append(line, sizeof line, &n, " global");
        if (e.fcat != 0)
            Append(line, sizeof line, &n, " fcat %d", e.fcat);
        if (e.buzzTime != 0 || e.rumbleStr != 0 || e.rumbleRelease != 0)
            Append(line, sizeof line, &n, " rumble %f %d %f %f", static_cast<double>(e.buzzTime),
                   e.rumbleStr, static_cast<double>(e.rumbleSustain),
                   static_cast<double>(e.rumbleRelease));
        Append(line, sizeof line, &n, "\n");
        ZoFileWriteString(f, line);
    }
    ZoFileWriteString(f, "\n");
    // Written after all Sample lines because ReadGroup can only find names that were read before.
    for (int i = 0; i < AudioS.numSfx; i++) {
        int g = AudioS.sfx[i].group;
        if (g < 0 || g >= AudioS.groupCount)
            continue;
        int n = std::snprintf(line, sizeof line, "Group \"%s\"", AudioS.sfx[i].name);
        // Starts at 1 because the leader, member 0, already opens the line. The length test stops
        // the loop once the line is full, since n would otherwise point past its end.
        for (int k = 1; k < AudioS.groups[g].count && n < static_cast<int>(sizeof line); k++)
            n += std::snprintf(line + n, sizeof line - n, " \"%s\"",
                               AudioS.sfx[GroupBuffer_GetMember(g, k)].name);
        ZoFileWriteString(f, line);
        ZoFileWriteString(f, "\n");
    }
    // Entries count as saved only once the file holds them.
    if (!ZoFileSaveClose(f))
        return 0;
    // The saved values become the new backup, so a later revert returns to this save. If the close
    // fails, the marks and the old backup remain.
    for (int i = 0; i < AudioS.numSfx; i++) {
        AudioSample &e = AudioS.sfx[i];
        e.flags &= ~AUDIO_MODIFIED;
        AudioS.backup[i] = e;
    }
    return 1;
}
