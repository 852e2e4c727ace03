#include "platform/sndmod/sndmod.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/core/log.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"sndmod"};
constexpr uint32_t kStatusWords = SoundModule::kStatusBytes / 4;
constexpr int kFixedWords = 135; // status words besides the N, M and P parts
constexpr int kModeLooping = 0;
constexpr int kDestSpu = 127, kDestEe = 126, kDest125 = 125, kDestNone = 123;

uint32_t Long(const std::vector<uint16_t> &d, size_t i) {
    return uint32_t(d[i]) << 16 | d[i + 1];
}

// A string of the command data from word i: bytes low first, up to a zero.
std::string Text(const std::vector<uint16_t> &d, size_t i) {
    std::string s;
    for (; i < d.size(); i++)
        for (int b = 0; b < 2; b++) {
            const char c = char(d[i] >> (8 * b));
            if (c == 0)
                return s;
            s += c;
        }
    return s;
}

bool IsLoad(int mode) {
    return mode == kDestSpu || mode == kDestEe || mode == kDest125 || mode == kDestNone;
}
} // namespace

void SoundModule::Init(Iop *iop, Spu *spu, Scheduler *sched, HostFileService *hostfs, Cdvd *cdvd,
                       Memory *mem) {
    iop_ = iop;
    spu_ = spu;
    sched_ = sched;
    hostfs_ = hostfs;
    cdvd_ = cdvd;
    mem_ = mem;
    Reset();
}

void SoundModule::Reset() {
    for (Stream &s : streams_)
        if (s.event)
            sched_->Cancel(s.event);
    *this = SoundModule{iop_, spu_, sched_, hostfs_, cdvd_, mem_};
}

SoundModule::SoundModule(Iop *iop, Spu *spu, Scheduler *sched, HostFileService *hostfs, Cdvd *cdvd,
                         Memory *mem)
    : iop_(iop), spu_(spu), sched_(sched), hostfs_(hostfs), cdvd_(cdvd), mem_(mem) {
    std::fill(std::begin(release_), std::end(release_), kSpuAdsr2Flat);
}

void SoundModule::Start() {
    const bool streaming = streaming_; // the disc streaming may have started first
    Reset();
    streaming_ = streaming;
    running_ = true;
    iop_->RegisterServer(kServerId, [this](int function, const uint8_t *send, uint32_t sendSize,
                                           uint8_t *reply, uint32_t replySize) {
        Serve(function, send, sendSize, reply, replySize);
    });
}

void SoundModule::Serve(int function, const uint8_t *send, uint32_t sendSize, uint8_t *reply,
                        uint32_t replySize) {
    if (function != 0) {
        Log(kLog, LogKind::kMisuse, "function %d is not served", function);
        return;
    }
    Words w(sendSize / 2);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = uint16_t(send[2 * i] | send[2 * i + 1] << 8);
    if (w.size() < 2 || w[0] != kBufferMagic) {
        Log(kLog, LogKind::kMisuse, "a command buffer without its header");
    } else {
        size_t at = 2;
        for (int c = 0; c < w[1]; c++) {
            if (at + 2 > w.size() || at + 2 + w[at + 1] > w.size()) {
                Log(kLog, LogKind::kMisuse, "command %d of %d runs past the buffer", c, w[1]);
                break;
            }
            const size_t n = w[at + 1];
            Command(int16_t(w[at]), Words(w.begin() + long(at) + 2, w.begin() + long(at + 2 + n)));
            at += 2 + n;
        }
    }
    // Samples defined by this buffer load once all its commands have acted:
    // a definition's narrowing (41) follows it in the same buffer.
    LoadNextSample();
    for (int s = 0; s < kStreams; s++)
        if (streams_[s].active && streams_[s].load && !streams_[s].event)
            StartLoad(s); // a disc load waiting for the drive
    spu_->Sync();
    uint32_t block[kStatusWords] = {};
    BuildStatus(block);
    std::memcpy(reply, block, std::min<uint32_t>(replySize, kStatusBytes));
}

void SoundModule::Command(int id, const Words &d) {
    // The data words each command the module acts on needs at least.
    static const std::map<int, size_t> kNeeds = {
        {0, 7},   {57, 7}, {1, 8},  {2, 3},  {96, 3},    {3, 2},     {4, 1},     {5, 1},
        {14, 2},  {49, 2}, {50, 2}, {16, 1}, {73, 2},    {92, 2},    {97, 5},    {29, 1},
        {30, 9},  {31, 4}, {32, 2}, {34, 2}, {41, 6},    {111, 6},   {35, 1},    {37, 1},
        {103, 4}, {19, 2}, {20, 1}, {21, 3}, {0x103, 4}, {0x104, 4}, {0x106, 1}, {0x109, 1}};
    if (auto need = kNeeds.find(id); need != kNeeds.end() && d.size() < need->second) {
        Log(kLog, LogKind::kMisuse, "command %d with %u data words, %u needed", id,
            unsigned(d.size()), unsigned(need->second));
        return;
    }
    switch (id) {
    case 0:
    case 57:
        Play(d);
        break;
    case 1:
        PlayStream(d);
        break;
    case 2:
    case 96:
        if (Channel(d[0]))
            spu_->SetVolume(d[0], d[1], d[2]);
        break;
    case 3:
        if (Channel(d[0]))
            spu_->SetPitch(d[0], d[1]);
        break;
    case 4:
        if (Channel(d[0])) {
            spu_->KeyOff(d[0]);
            stopped_[d[0]] = true;
        }
        break;
    case 5:
        if (d[0] < kStreams)
            StopStream(d[0]);
        break;
    case 9: // the status request: every reply is the status
        break;
    case 55: // streams paused for a disc error: the faulted one already waits
        break;
    case 53: // ask again for the stream whose read failed
        if (faulted_ >= 0) {
            const Words play = faultedPlay_;
            retrying_ = true;
            PlayStream(play);
            retrying_ = false;
        }
        break;
    case 14:
        loadAddress_[0] = Long(d, 0);
        break;
    case 49:
        loadAddress_[1] = Long(d, 0);
        break;
    case 50:
        loadAddress_[2] = Long(d, 0);
        break;
    case 16:
        streamLimit_ = std::min<int>(d[0], kStreams - 1);
        break;
    case 13:  // w stream, L SPU buffer address (0: the module's choice), L size
    case 115: // w stream, L IOP address, L IOP size, L kind, L SPU size
        if (d.size() >= (id == 13 ? 5u : 9u) && d[0] < kStreams) {
            buffer_[d[0]].address = id == 13 ? Long(d, 1) : Long(d, 5);
            buffer_[d[0]].size = id == 13 ? Long(d, 3) : Long(d, 7);
        }
        break;
    case 82: // w stream, L SPU size
        if (d.size() >= 3 && d[0] < kStreams)
            buffer_[d[0]].size = Long(d, 1);
        break;
    case 73:
        counterAddress_ = Long(d, 0);
        if (counterAddress_)
            CountLoad(); // the module answers: the main processor waits for a change
        break;
    case 92:
        VoiceParam(d[0], d[1]);
        break;
    case 97:
        for (int ch = 0; ch < kSpuVoices; ch++)
            if (Long(d, ch < kSpuVoicesPerCore ? 1 : 3) >> (ch % kSpuVoicesPerCore) & 1)
                spu_->SetPitch(ch, d[0]);
        break;
    case 29:
        Define(d[0], File{Text(d, 1)});
        break;
    case 30: {
        File f;
        f.sector = Long(d, 2);
        f.offset = Long(d, 7);
        f.size = Long(d, 4) > f.offset ? Long(d, 4) - f.offset : 0; // the data ends at b
        Define(Long(d, 0), f);
        break;
    }
    case 31: {
        File f{Text(d, 4)};
        f.offset = Long(d, 2);
        Define(Long(d, 0), f);
        break;
    }
    case 32:
        files_.erase(Long(d, 0));
        break;
    case 34: {
        // Names the host file of a file defined by location; else only asks.
        auto known = files_.find(Long(d, 0));
        File f = known != files_.end() && known->second.path.empty() ? known->second : File{};
        f.path = Text(d, 2);
        const bool found = Locate(&f);
        if (known != files_.end() && known->second.path.empty())
            known->second = f;
        FileReply(Long(d, 0), f, found);
        break;
    }
    case 41:
        if (auto it = files_.find(Long(d, 0)); it != files_.end()) {
            it->second.offset = Long(d, 2);
            it->second.size = Long(d, 4);
        } else {
            Log(kLog, LogKind::kMisuse, "command 41 for file 0x%x, never defined", Long(d, 0));
        }
        break;
    case 17:
    case 0x107:
        PairPitch(d);
        break;
    case 0x100:
        RequestSamples(d);
        break;
    case 0x108:
        mapRequested_ = true;
        break;
    case 0x101:
        if (!d.empty() && d[0] < kStreams)
            sampleStream_ = d[0];
        else
            Log(kLog, LogKind::kMisuse, "command 0x101 without a stream below %d", kStreams);
        break;
    case 111:
        packetArea_ = Long(d, 0);
        packetValue_ = d[4];
        packetCount_ = d[5];
        break;
    case 7: // the module's start: the sound processor silent, its effects off
        for (int ch = 0; ch < kSpuVoices; ch++) {
            if (spu_->Playing(ch)) {
                spu_->KeyOff(ch);
                stopped_[ch] = true;
            }
            spu_->SetEffectSend(ch, false);
        }
        for (int core = 0; core < 2; core++) {
            effectType_[core] = 0;
            spu_->SetEffect(core, 0);
            spu_->SetEffectLevel(core, 0, 0);
        }
        break;
    case 12: // the module's thread priority: its commands act at once here, so it changes nothing
        break;
    case 42: // the disc's kind: every load here reads at one rate, so it changes nothing
        break;
    case 35: // the most samples: numbers past it are refused
        maxSamples_ = d[0];
        break;
    case 37: // the most samples resident in SPU memory at once
        maxResident_ = d[0];
        break;
    case 103: // the effect work areas' end addresses
        effectEnd_[0] = Long(d, 0);
        effectEnd_[1] = Long(d, 2);
        break;
    case 19:
        EnableEffect(d[0], d[1]);
        break;
    case 20:
        EnableEffect(d[0], 0);
        break;
    case 21:
        if (d[0] < 2)
            spu_->SetEffectLevel(d[0], d[1], d[2]);
        break;
    case 0x103:
    case 0x104:
        for (int ch = 0; ch < kSpuVoices; ch++)
            if (Long(d, ch < kSpuVoicesPerCore ? 0 : 2) >> (ch % kSpuVoicesPerCore) & 1)
                spu_->SetEffectSend(ch, id == 0x103);
        break;
    case 0x106: // suspended: no new load starts until resumed
        suspended_ = d[0] != 0;
        break;
    case 0x109: // the level's load: no new load starts until it ends
        loadMode_ = d[0] != 0;
        break;
    default:
        Acknowledge(id);
        break;
    }
}

bool SoundModule::Channel(int channel) {
    if (channel < kSpuVoices)
        return true;
    Log(kLog, LogKind::kMisuse, "SPU channel %d out of range", channel);
    return false;
}

void SoundModule::Acknowledge(int id) {
    if (logged_[id])
        return;
    logged_[id] = true;
    Log(kLog, LogKind::kNotModelled, "command %d acknowledged, no effect modelled", id);
}

// Register 0x400 | voice << 1 | core is a voice's second envelope word.
void SoundModule::VoiceParam(uint16_t reg, uint16_t value) {
    if ((reg & 0xFFC0) != 0x400 || ((reg >> 1) & 0x1F) >= kSpuVoicesPerCore) {
        Log(kLog, LogKind::kNotModelled, "voice register 0x%x not modelled", reg);
        return;
    }
    const int voice = ((reg >> 1) & 0x1F) + (reg & 1) * kSpuVoicesPerCore;
    release_[voice] = value;
}

void SoundModule::Play(const Words &d) {
    const uint32_t address = Long(d, 0);
    const int channel = d[2];
    if (!Channel(channel))
        return;
    uint32_t at = address;
    if (auto it = files_.find(address); it != files_.end()) {
        if (!it->second.inSpu) {
            Log(kLog, LogKind::kNotModelled, "sample 0x%x is not in SPU memory: not played",
                address);
            return;
        }
        at = it->second.spuAddress;
    } else if (address < kSpuFirstAddress || address >= kSpuRamSize) {
        Log(kLog, LogKind::kMisuse, "play of 0x%x: neither an SPU address nor a loaded file",
            address);
        return;
    }
    spu_->SetStart(channel, at);
    spu_->SetPitch(channel, d[5]);
    spu_->SetVolume(channel, d[3], d[4]);
    spu_->SetAdsr(channel, kSpuAdsr1Flat, release_[channel]);
    spu_->KeyOn(channel);
    stopped_[channel] = false;
    streamVoice_[channel] = false;
}

void SoundModule::PlayStream(const Words &d) {
    const uint32_t fileId = Long(d, 0);
    const int channel = d[2] & 0xFF, stream = d[2] >> 8, mode = d[6];
    if (stream >= kStreams || stream >= std::max(streamLimit_, 1)) {
        Log(kLog, LogKind::kMisuse, "stream %d beyond the stream limit %d", stream, streamLimit_);
        return;
    }
    auto file = files_.find(fileId);
    if (file == files_.end()) {
        Log(kLog, LogKind::kMisuse, "stream %d: file 0x%x was never defined", stream, fileId);
        return;
    }
    StopStream(stream);
    Stream &s = streams_[stream];
    s = Stream{};
    s.active = true;
    s.fileId = fileId;
    s.mode = mode;
    s.start = sched_->Now();
    if (IsLoad(mode)) {
        s.load = true;
        s.destination = mode == kDestSpu   ? loadAddress_[0]
                        : mode == kDestEe  ? loadAddress_[1]
                        : mode == kDest125 ? loadAddress_[2]
                                           : 0;
        StartLoad(stream);
        return;
    }
    if (!Channel(channel)) {
        s.active = false;
        return;
    }
    s.spuChannel = channel;
    streamVoice_[channel] = true;
    if (!ReadFileData(file->second, &s.data)) {
        s.error = kReadFailed;
        if (retrying_ && faulted_ == stream && ++retries_ >= kReadRetries) {
            Log(kLog, LogKind::kHost,
                "stream %d: file 0x%x still fails to read after %d tries; "
                "the stream ends",
                stream, fileId, retries_);
            s.error = kReadGivenUp;
            s.endsReported = true;
            faulted_ = -1;
            return;
        }
        if (!(retrying_ && faulted_ == stream)) {
            Log(kLog, LogKind::kHost,
                "stream %d: file 0x%x failed to read (%u bytes arrived): "
                "a disc error until it is asked for again",
                stream, fileId, unsigned(s.data.size()));
            retries_ = 0;
        }
        faulted_ = stream;
        faultedPlay_ = d;
        s.data.clear();
        return; // silent, holding its voice
    }
    if (faulted_ == stream) {
        recovered_ = retrying_;
        faulted_ = -1;
    }
    const Buffer &b = buffer_[stream];
    const uint32_t half = b.size / 2 & ~uint32_t(kAdpcmBlockBytes - 1);
    if (b.address < kSpuFirstAddress || half == 0 || b.address + 2 * half > kSpuRamSize) {
        // No SPU buffer to play through: the stream only runs its time.
        if (!streamSoundLogged_) {
            streamSoundLogged_ = true;
            Log(kLog, LogKind::kNotModelled, "streams without an SPU buffer are not mixed");
        }
        if (mode != kModeLooping && d[5] > 0)
            s.end = s.start + uint64_t(s.data.size() / kAdpcmBlockBytes) * kAdpcmBlockSamples *
                                  kSpuSampleCycles * kSpuPitchUnity / d[5];
        return;
    }
    s.voiced = true;
    s.half = half;
    // A half must be looked at well within its play time at the highest pitch.
    const uint64_t fastest = uint64_t(half / kAdpcmBlockBytes) * kAdpcmBlockSamples *
                             kSpuSampleCycles * kSpuPitchUnity / kSpuPitchMax;
    s.pollCycles = std::clamp<uint64_t>(fastest / 4, kSpuSampleCycles, kRefillPollCycles);
    Refill(stream, 0);
    Refill(stream, 1);
    spu_->SetStart(channel, b.address);
    spu_->SetPitch(channel, d[5]);
    spu_->SetVolume(channel, d[3], d[4]);
    spu_->SetAdsr(channel, kSpuAdsr1Flat, release_[channel]);
    spu_->KeyOn(channel);
    stopped_[channel] = false;
    s.playHalf = 0;
    ScheduleRefill(stream, sched_->Now() + s.pollCycles);
}

// Each half is filled again once the voice has left it; the pitch may change
// at any time, so the voice is looked at rather than timed.
void SoundModule::ScheduleRefill(int stream, uint64_t at) {
    streams_[stream].event = sched_->ScheduleAt(at, [this, stream, at] {
        Stream &s = streams_[stream];
        s.event = 0;
        Spu::EventTime time(*spu_, at);
        spu_->Sync();
        if (s.endWritten && !spu_->Playing(s.spuChannel))
            return; // played out
        const uint32_t offset = spu_->CurrentAddress(s.spuChannel) - buffer_[stream].address;
        const int now = offset < s.half ? 0 : 1;
        if (now != s.playHalf) {
            Refill(stream, s.playHalf);
            s.playHalf = now;
        }
        ScheduleRefill(stream, at + s.pollCycles);
    });
}

// Copies the next piece of the file into one half of the stream's buffer.
// The buffer's last block loops to its start; the block that holds the
// file's end stops the voice there, unless the stream loops.
void SoundModule::Refill(int stream, int half) {
    Stream &s = streams_[stream];
    const uint32_t base = buffer_[stream].address + uint32_t(half) * s.half;
    std::vector<uint8_t> piece(s.half, 0);
    for (uint32_t at = 0; at < s.half; at += kAdpcmBlockBytes) {
        uint8_t *block = &piece[at];
        if (s.readPos + kAdpcmBlockBytes > s.data.size() && s.mode == kModeLooping &&
            s.data.size() >= kAdpcmBlockBytes)
            s.readPos = 0;
        if (s.readPos + kAdpcmBlockBytes <= s.data.size()) {
            std::memcpy(block, &s.data[s.readPos], kAdpcmBlockBytes);
            s.readPos += kAdpcmBlockBytes;
            block[1] = 0;
            if (s.readPos + kAdpcmBlockBytes > s.data.size() && s.mode != kModeLooping) {
                block[1] = kAdpcmLoopEnd; // the last data
                s.endWritten = true;
            }
        } else if (!s.endWritten) {
            block[1] = kAdpcmLoopEnd; // no data at all
            s.endWritten = true;
        }
    }
    if (half == 1 && !(piece[s.half - kAdpcmBlockBytes + 1] & kAdpcmLoopEnd))
        piece[s.half - kAdpcmBlockBytes + 1] = kAdpcmLoopEnd | kAdpcmLoopRepeat;
    spu_->DmaWrite(base, piece.data(), s.half);
}

void SoundModule::StopStream(int stream) {
    Stream &s = streams_[stream];
    if (faulted_ == stream && !retrying_)
        faulted_ = -1; // stopped by the main processor: nothing to ask for again
    if (!s.active)
        return;
    if (s.event)
        sched_->Cancel(s.event);
    if (s.sample)
        if (auto f = files_.find(s.fileId); f != files_.end())
            f->second.queued = false;
    if (s.spuChannel >= 0) {
        streamVoice_[s.spuChannel] = false;
        if (s.voiced && spu_->Playing(s.spuChannel)) {
            spu_->KeyOff(s.spuChannel);
            stopped_[s.spuChannel] = true;
        }
    }
    s = Stream{};
}

void SoundModule::Define(uint32_t id, File file) {
    const bool found = Locate(&file);
    const bool sampleId = id < kStreamIdEnd || (id >= kSampleIdFirst && id < kSampleIdEnd);
    if (sampleId && std::find(sampleIds_.begin(), sampleIds_.end(), id) == sampleIds_.end()) {
        if (maxSamples_ && sampleIds_.size() >= maxSamples_) {
            Log(kLog, LogKind::kMisuse, "file 0x%x: the sample table holds %u samples", id,
                unsigned(maxSamples_));
            FileReply(id, file, false);
            return;
        }
        sampleIds_.push_back(id);
    }
    if (auto old = files_.find(id); old != files_.end() && old->second.inSpu &&
                                    old->second.path == file.path &&
                                    old->second.offset == file.offset) {
        file.inSpu = true; // the same file again: it stays resident
        file.spuAddress = old->second.spuAddress;
    }
    // A sample of the sample list goes into SPU memory as it is handed over:
    // the game plays its samples without asking for them first.
    if (found && id >= kSampleIdFirst && id < kSampleIdEnd && !file.inSpu) {
        file.queued = true;
        if (std::find(sampleQueue_.begin(), sampleQueue_.end(), id) == sampleQueue_.end())
            sampleQueue_.push_back(id);
    }
    files_[id] = file;
    FileReply(id, file, found);
}

// Completes a file's location: its disc sector and its data size.
bool SoundModule::Locate(File *f) {
    int64_t total = -1;
    if (f->path.empty())
        return cdvd_->DiscType() != kCdTypeNone;
    const size_t colon = f->path.find(':');
    if (colon != std::string::npos && f->path.compare(0, 5, "cdrom") == 0) {
        CdFile cd;
        if (!cdvd_->Search(f->path.c_str() + colon + 1, &cd))
            return false;
        f->sector = cd.sector;
        total = cd.size;
    } else {
        FioStat stat{};
        if (hostfs_->Getstat(f->path.c_str(), &stat) < 0)
            return false;
        total = stat.size;
    }
    const int64_t left = std::max<int64_t>(0, total - f->offset);
    f->size = f->size < 0 ? left : std::min(f->size, left);
    return true;
}

void SoundModule::FileReply(uint32_t id, const File &file, bool found) {
    reply_[0] = (found ? 1u : 0u) | (id & 0xFFFFFF) << 8;
    reply_[1] = found ? uint32_t(std::max<int64_t>(file.size, 0)) : 0;
    reply_[2] = found ? file.sector : 0;
}

bool SoundModule::DiscFile(const File &file) const {
    return file.path.empty() || file.path.compare(0, 5, "cdrom") == 0;
}

// The bytes that arrived stay in out: a failed or short read gives fewer
// than the file holds, and false.
bool SoundModule::ReadFileData(const File &file, std::vector<uint8_t> *out) {
    File f = file;
    out->clear();
    if (!Locate(&f) || f.size < 0)
        return false;
    out->resize(size_t(f.size));
    int got = -1;
    if (f.path.empty()) {
        got = cdvd_->ReadFile(CdFile{f.sector, 0}, f.offset, out->data(), int(f.size));
    } else if (const int fd = hostfs_->Open(f.path.c_str(), kFioRead); fd >= 0) {
        if (hostfs_->Lseek(fd, int(f.offset), 0) == int(f.offset))
            got = hostfs_->Read(fd, out->data(), int(f.size));
        hostfs_->Close(fd);
    }
    out->resize(size_t(std::max(got, 0)));
    return got == int(f.size);
}

// A load starts once its file can be read (a disc file needs the disc
// streaming and a disc); its data lands when its time has passed.
void SoundModule::StartLoad(int stream) {
    Stream &s = streams_[stream];
    const File &file = files_[s.fileId];
    if (DiscFile(file) && (!streaming_ || cdvd_->DiscType() == kCdTypeNone)) {
        discWait_ = true;
        return;
    }
    // A read that fails loads what arrived, and the load's size says so.
    if (!ReadFileData(file, &s.data))
        Log(kLog, LogKind::kHost, "stream %d: file 0x%x failed to read, %u bytes arrived", stream,
            s.fileId, unsigned(s.data.size()));
    s.start = sched_->Now();
    const uint64_t at = s.start + kLoadStartCycles + s.data.size() * kLoadCyclesPerByte;
    s.event = sched_->ScheduleAt(at, [this, stream, at] {
        Spu::EventTime time(*spu_, at);
        FinishLoad(stream);
    });
}

void SoundModule::FinishLoad(int stream) {
    Stream &s = streams_[stream];
    const uint32_t size = uint32_t(s.data.size());
    bool placed = true;
    if (s.mode == kDestSpu) {
        placed = spu_->DmaWrite(s.destination, s.data.data(), size);
        if (auto f = files_.find(s.fileId); placed && f != files_.end()) {
            f->second.inSpu = true;
            f->second.spuAddress = s.destination;
        }
    } else if (s.mode == kDestEe || s.mode == kDest125) {
        uint8_t *dst = s.mode == kDestEe ? mem_->Translate(s.destination, size)
                                         : iop_->Ram(s.destination, size);
        if (dst)
            std::memcpy(dst, s.data.data(), size);
        placed = dst != nullptr;
    }
    if (!placed)
        Log(kLog, LogKind::kMisuse, "load of 0x%x bytes to 0x%x (destination %d) does not fit",
            size, s.destination, s.mode);
    lastLoaded_ = stream;
    lastLoadSize_ = size;
    lastLoadAddress_ = s.destination;
    CountLoad();
    const bool sample = s.sample;
    if (sample) {
        if (placed)
            sampleCursor_ = s.destination + ((size + 63) & ~63u);
        if (auto f = files_.find(s.fileId); f != files_.end()) {
            f->second.queued = false;
            f->second.unplaced = !placed;
        }
    }
    s = Stream{};
    if (sample)
        LoadNextSample();
}

void SoundModule::PairPitch(const Words &d) {
    if (d.size() < 3 || !Channel(d[0]) || !Channel(d[1]))
        return;
    spu_->SetPitch(d[0], d[2]);
    spu_->SetPitch(d[1], d[2]);
}

// Bit b of word w asks for sample 16w + b.
void SoundModule::RequestSamples(const Words &table) {
    for (size_t w = 0; w < table.size(); w++)
        for (int b = 0; b < 16; b++) {
            const size_t n = 16 * w + size_t(b);
            if (!(table[w] >> b & 1) || n >= sampleIds_.size())
                continue;
            const uint32_t id = sampleIds_[n];
            auto f = files_.find(id);
            if (id < kSampleIdFirst || f == files_.end() || f->second.inSpu || f->second.queued ||
                f->second.unplaced)
                continue;
            f->second.queued = true;
            sampleQueue_.push_back(id);
        }
    LoadNextSample();
}

// The next waiting sample goes into SPU memory while the sample stream is free.
void SoundModule::LoadNextSample() {
    if (sampleStream_ < 0 || streams_[sampleStream_].active || suspended_ || loadMode_)
        return;
    while (!sampleQueue_.empty()) {
        const uint32_t id = sampleQueue_.front();
        sampleQueue_.erase(sampleQueue_.begin());
        auto f = files_.find(id);
        if (f == files_.end() || !f->second.queued)
            continue; // closed or stopped since
        const uint32_t at =
            std::max(sampleCursor_ ? sampleCursor_ : loadAddress_[0], kSpuFirstAddress);
        const int64_t size = f->second.size;
        if (maxResident_ && Resident() >= maxResident_) {
            Log(kLog, LogKind::kMisuse, "sample 0x%x: %u samples are resident already", id,
                unsigned(maxResident_));
            f->second.queued = false;
            f->second.unplaced = true;
            continue;
        }
        if (size <= 0 || at + uint64_t(size) > SampleAreaEnd()) {
            Log(kLog, LogKind::kMisuse, "sample 0x%x (%lld bytes) does not fit at 0x%x", id,
                static_cast<long long>(size), at);
            f->second.queued = false;
            f->second.unplaced = true;
            continue;
        }
        Stream &s = streams_[sampleStream_];
        s = Stream{};
        s.active = true;
        s.load = true;
        s.sample = true;
        s.fileId = id;
        s.mode = kDestSpu;
        s.destination = at;
        s.start = sched_->Now();
        StartLoad(sampleStream_);
        return;
    }
}

uint32_t SoundModule::Resident() const {
    uint32_t n = 0;
    for (const auto &[id, f] : files_)
        n += f.inSpu && id >= kSampleIdFirst && id < kSampleIdEnd;
    return n;
}

// Samples end where the first effect work area that is on begins.
uint32_t SoundModule::SampleAreaEnd() const {
    uint32_t end = kSampleAreaEnd;
    for (int core = 0; core < 2; core++)
        if (effectType_[core])
            end = std::min(end, effectArea_[core]);
    return end;
}

// A core's work area ends at the first end address unless the other core's
// effect already ends there; its size and the echo's delay follow the type.
void SoundModule::EnableEffect(int core, int type) {
    static constexpr uint32_t kAreaSize[kEffectTypes] = {0x80,   0x26C0, 0x1F40,  0x4840,  0x6FE0,
                                                         0xADE0, 0xF6C0, 0x18040, 0x18040, 0x3C00};
    if (core < 0 || core > 1 || type < 0 || type >= kEffectTypes) {
        Log(kLog, LogKind::kMisuse, "effect type %d on core %d", type, core);
        return;
    }
    effectType_[core] = type;
    if (!type) {
        spu_->SetEffect(core, 0);
        return;
    }
    const int other = 1 - core;
    const uint32_t end = effectType_[other] && effectAreaEnd_[other] == effectEnd_[0]
                             ? effectEnd_[1]
                             : effectEnd_[0];
    effectAreaEnd_[core] = end;
    effectArea_[core] = end + 1 - kAreaSize[type];
    spu_->SetEffect(core, kAreaSize[type] / 4); // 16-bit stereo samples
}

// The counter word goes to main memory by DMA: it must lie there.
void SoundModule::CountLoad() {
    loadCounter_++;
    if (!counterAddress_)
        return;
    if (uint8_t *word = mem_->Translate(counterAddress_, 4))
        std::memcpy(word, &loadCounter_, 4);
    else
        Log(kLog, LogKind::kMisuse, "load counter at 0x%x outside main memory", counterAddress_);
}

int SoundModule::ChannelState(int channel) {
    if (streamVoice_[channel])
        return 2;
    if (!spu_->Playing(channel))
        return 0;
    return stopped_[channel] ? 3 : 1;
}

void SoundModule::BuildStatus(uint32_t *w) {
    const uint64_t now = sched_->Now();
    std::vector<int> reported;
    bool loading = false;
    for (int i = 0; i < kStreams; i++) {
        Stream &s = streams_[i];
        if (s.active && !s.load &&
            ((s.end && now >= s.end) || (s.voiced && s.endWritten && !spu_->Playing(s.spuChannel))))
            StopStream(i); // played to its end
        if (s.active) {
            reported.push_back(i);
            loading = loading || s.load;
        }
    }
    const int m = streamLimit_;
    const int p = std::clamp(packetCount_, 0, (int(kStatusWords) - kFixedWords - m) / 3);
    const int n =
        std::min<int>(int(reported.size()), (int(kStatusWords) - kFixedWords - m - 3 * p) / 9);
    if (n < int(reported.size()) || p < packetCount_)
        Log(kLog, LogKind::kNotModelled, "status block full: %d of %u streams, %d of %d packets", n,
            unsigned(reported.size()), p, packetCount_);
    w[0] = uint32_t(n);
    for (int r = 0; r < n; r++) {
        const Stream &s = streams_[reported[r]];
        uint32_t *rec = &w[1 + 9 * r];
        rec[0] = uint32_t(reported[r]) << 4 | uint32_t(std::max(s.spuChannel, 0) & 0x3F) << 10 |
                 (s.error & 3u);
        rec[2] = s.fileId;
        rec[3] = s.load ? 1 : 0; // a load plays on no SPU channel
        rec[7] = 0x80u << 16;
        rec[8] = uint32_t((now - s.start) * 60 / kBusClockHz);
    }
    const int b = 9 * n;
    w[b + 1] = ++sequence_;
    w[b + 2] = uint32_t(lastLoaded_);
    w[b + 3] = loading ? 1 : 0;
    w[b + 4] = loadAddress_[0];
    w[b + 9] = lastLoadSize_;
    w[b + 10] = lastLoadAddress_;
    w[b + 11] = loadCounter_;
    for (int ch = 0; ch < kSpuVoices; ch++)
        w[b + 6 + ch / 16] |= uint32_t(ChannelState(ch)) << (30 - 2 * (ch % 16));
    w[b + 51] = reply_[0];
    w[b + 52] = reply_[1];
    w[b + 53] = reply_[2];
    w[b + 56] = loadAddress_[1];
    w[b + 57] = loadAddress_[2];
    uint32_t disc = discWait_ ? kDiscError | kDiscInvalid : 0;
    if (faulted_ >= 0) {
        const auto f = files_.find(streams_[faulted_].fileId);
        const bool noDisc = f != files_.end() && DiscFile(f->second) &&
                            (!streaming_ || cdvd_->DiscType() == kCdTypeNone);
        disc |= kDiscError | (noDisc ? kDiscInvalid : 0);
    }
    if (recovered_)
        disc |= kDiscLoading;
    recovered_ = false;
    w[b + 58] = disc;
    w[b + 59] = loading ? kLoadNotReady : 0;
    w[b + 67] = uint32_t(m);
    for (int ch = 0; ch < kSpuVoices; ch++)
        w[b + 70 + m + ch] = spu_->CurrentAddress(ch);
    w[b + 130 + m] = uint32_t(p);
    for (int k = 0; k < p; k++) {
        w[b + 131 + m + 3 * k] = uint32_t(k);
        w[b + 132 + m + 3 * k] = packetArea_ + uint32_t(k) * 1024;
        w[b + 133 + m + 3 * k] = packetValue_;
    }
    if (mapRequested_)
        WriteMemoryMap(w, b + 135 + m + 3 * p);
    discWait_ = false;
    for (int r = 0; r < n; r++)
        if (streams_[reported[r]].endsReported)
            StopStream(reported[r]); // given up: its error has been reported
}

// The SPU memory map from word at on, as 16-bit entries of 128-byte units:
// positive used (the processor's own area, stream buffers, resident samples),
// negative free; ended by 0 before 16-bit index 1020.
void SoundModule::WriteMemoryMap(uint32_t *w, int at) {
    constexpr uint32_t kUnit = 128;
    constexpr int kEnd = 1020;
    std::vector<std::pair<uint32_t, uint32_t>> used{{0, kSpuFirstAddress}};
    for (const Buffer &b : buffer_)
        if (b.size && b.address >= kSpuFirstAddress && b.address < kSpuRamSize)
            used.emplace_back(b.address, std::min(b.address + b.size, kSpuRamSize));
    for (const auto &[id, f] : files_)
        if (f.inSpu && f.size > 0)
            used.emplace_back(f.spuAddress,
                              uint32_t(std::min<int64_t>(f.spuAddress + f.size, kSpuRamSize)));
    std::sort(used.begin(), used.end());
    std::vector<uint16_t> entries;
    uint32_t cursor = 0;
    auto add = [&](uint32_t bytes, bool isUsed) {
        const uint32_t units = isUsed ? (bytes + kUnit - 1) / kUnit : bytes / kUnit;
        if (units)
            entries.push_back(uint16_t(std::min<uint32_t>(units, 0x7FFF) | (isUsed ? 0 : 0x8000)));
    };
    for (const auto &[start, end] : used) {
        if (end <= cursor)
            continue;
        if (start > cursor)
            add(start - cursor, false);
        add(end - std::max(start, cursor), true);
        cursor = end;
    }
    if (cursor < kSpuRamSize)
        add(kSpuRamSize - cursor, false);
    uint16_t *half = reinterpret_cast<uint16_t *>(w);
    for (size_t k = 0; k < entries.size() && 2 * at + int(k) < kEnd - 1; k++)
        half[2 * at + int(k)] = entries[k];
}

} // namespace hw
