/*
 * Plays ADPCM voices out of sound memory and mixes them, with one echo per core, lazily: Sync
 * catches up from the last mixed sample to the scheduler's time once the current state is needed.
 * Voice calls reach Sync through VoiceOk, so the time already passed is rendered with the old
 * settings before a change lands. While capturing, Mix sums voices and echoes into capture_, which
 * WriteWav saves; otherwise the voices only advance. SetStart must come before KeyOn, which takes
 * the start address from it.
 */
#include "platform/spu/spu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"spu"};

constexpr int32_t kLevelMax = 0x7FFF;
constexpr int kMixChunk = 1024; // frames mixed at once by the lazy mix

// Bit 15 is dropped and bit 14 is the sign: 0x3FFF gives 16383, 0x4000 gives -16384 and 0x7FFF
// gives -1.
int32_t Volume15(uint16_t raw) {
    const int32_t v = raw & 0x7FFF;
    return v & 0x4000 ? v - 0x8000 : v;
}

void Put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t> &out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
} // namespace

void Spu::Init(Scheduler *sched) {
    sched_ = sched;
    Reset();
}

void Spu::Reset() {
    std::fill(ram_.begin(), ram_.end(), 0);
    for (Voice &v : voices_)
        v = Voice{};
    // Counted in whole output samples, not cycles; starting at the present keeps Sync from
    // rendering the time before the reset.
    mixed_ = sched_ ? sched_->Now() / kSpuSampleCycles : 0;
    transferAddress_ = 0;
    dmaEnd_ = 0;
    blockAddress_ = blockSize_ = 0;
    blockVolume_[0] = blockVolume_[1] = 0;
    capturing_ = false;
    capture_.clear();
    for (Effect &e : effect_)
        e = Effect{};
    std::fill(std::begin(send_), std::end(send_), false);
}

void Spu::SetEffect(int core, uint32_t delay) {
    if (core < 0 || core > 1)
        return;
    Effect &e = effect_[core];
    // Setting the same delay again must not clear an echo that is still sounding.
    if (e.delay == delay)
        return;
    e.delay = delay;
    // One stereo pair per frame of delay. With delay 0 the line is empty, so callers test delay
    // before they run MixEffect.
    e.line.assign(size_t(delay) * 2, 0);
    e.cursor = 0;
    e.quiet = 0;
}

void Spu::SetEffectLevel(int core, uint16_t left, uint16_t right) {
    if (core < 0 || core > 1)
        return;
    // Shifting up drops bit 15 and makes bit 14 the sign; shifting back restores the scale, as in
    // Volume15.
    effect_[core].level[0] = int16_t(left << 1) >> 1;
    effect_[core].level[1] = int16_t(right << 1) >> 1;
}

void Spu::SetEffectSend(int voice, bool on) {
    if (VoiceOk(voice))
        send_[voice] = on;
}

// An echo halves each round: after 16 rounds without input it is silent.
bool Spu::EffectRinging() const {
    for (const Effect &e : effect_)
        if (e.delay && e.quiet < uint64_t(e.delay) * 16)
            return true;
    return false;
}

// The line is a ring of delay frames: the slot at the cursor holds what was stored one full round
// ago, so it is read as the echo before the new input replaces it. quiet counts the frames since
// either channel last had input, which EffectRinging compares with 16 rounds.
void Spu::MixEffect(Effect &e, const int32_t *in, int frames, int32_t *acc) {
    for (int f = 0; f < frames; f++) {
        int32_t *at = &e.line[size_t(e.cursor) * 2];
        bool input = false;
        for (int c = 0; c < 2; c++) {
            const int32_t echo = at[c];
            acc[2 * f + c] += (echo * e.level[c]) >> 14;
            // Division rounds toward zero, so negative echoes die out too: -32768 is -1 after 15
            // rounds and 0 after 16. A right shift would stay at -1 forever.
            at[c] = std::clamp(in[2 * f + c] + echo / 2, -32768, 32767);
            input = input || in[2 * f + c] != 0;
        }
        e.quiet = input ? 0 : e.quiet + 1;
        if (++e.cursor == e.delay)
            e.cursor = 0;
    }
    if (e.quiet >= uint64_t(e.delay) * 16)
        std::fill(e.line.begin(), e.line.end(), 0);
}

bool Spu::VoiceOk(int voice) {
    if (voice >= 0 && voice < kSpuVoices) {
        Sync(); // the change takes effect from now on
        return true;
    }
    Log(kLog, LogKind::kMisuse, "voice %d does not exist", voice);
    return false;
}

void Spu::SetVolume(int voice, uint16_t left, uint16_t right) {
    if (!VoiceOk(voice))
        return;
    voices_[voice].volume[0] = Volume15(left);
    voices_[voice].volume[1] = Volume15(right);
}

void Spu::SetPitch(int voice, uint16_t pitch) {
    if (VoiceOk(voice))
        voices_[voice].pitch = std::min<uint32_t>(pitch, kSpuPitchMax);
}

// Wraps into sound memory, then rounds down to a 16-byte block: 0x5018 becomes 0x5010. A sounding
// voice is not moved; the next KeyOn uses it.
void Spu::SetStart(int voice, uint32_t address) {
    if (VoiceOk(voice))
        voices_[voice].start = address % kSpuRamSize & ~15u;
}

// Call it after KeyOn, which resets the loop to the start address. A block flagged as loop start
// that is decoded later replaces it as well.
void Spu::SetLoop(int voice, uint32_t address) {
    if (VoiceOk(voice))
        voices_[voice].loop = address % kSpuRamSize & ~15u;
}

void Spu::SetAdsr(int voice, uint16_t adsr1, uint16_t adsr2) {
    if (!VoiceOk(voice))
        return;
    voices_[voice].adsr1 = adsr1;
    voices_[voice].adsr2 = adsr2;
    // Re-entering the same phase recomputes its cached rate from the new words and leaves the
    // level alone.
    SetPhase(voices_[voice], voices_[voice].phase);
}

void Spu::KeyOn(int voice) {
    if (!VoiceOk(voice))
        return;
    Voice &v = voices_[voice];
    v.address = v.start;
    v.loop = v.start;
    SetPhase(v, kAttack);
    v.level = 0;
    v.envCounter = 0;
    v.counter = 0;
    v.history[0] = v.history[1] = 0;
    v.ended = false;
    v.ending = false;
    // The history must be cleared first, since decoding builds on it. The first two samples then
    // become s0 and s1, the pair MixVoice interpolates between.
    DecodeNext(v);
    v.s0 = v.block[0];
    v.index = 1;
    v.s1 = NextSample(v);
}

void Spu::KeyOff(int voice) {
    // A voice that is off must stay off: entering release would make it count as playing again.
    if (VoiceOk(voice) && voices_[voice].phase != kOff)
        SetPhase(voices_[voice], kRelease);
}

bool Spu::Playing(int voice) {
    return VoiceOk(voice) && voices_[voice].phase != kOff;
}

// The block that the lookahead sample s1 came from, so it may move on slightly before that block
// is heard.
uint32_t Spu::CurrentAddress(int voice) {
    return VoiceOk(voice) ? voices_[voice].address : 0;
}

uint16_t Spu::EnvelopeLevel(int voice) {
    return VoiceOk(voice) ? uint16_t(voices_[voice].level) : 0;
}

// Set on passing any block with the end flag, looping ones included, and held until the next
// KeyOn.
bool Spu::Ended(int voice) {
    return VoiceOk(voice) && voices_[voice].ended;
}

void Spu::DecodeNext(Voice &v) {
    const uint8_t *block = &ram_[v.address];
    v.flags = block[1];
    if (v.flags & kAdpcmLoopStart)
        v.loop = v.address;
    AdpcmDecodeBlock(block, v.history, v.block);
    v.index = 0;
}

// The sample after the lookahead: past the end of a block that ends the
// voice there is silence, and the voice stops when it gets there.
int16_t Spu::NextSample(Voice &v) {
    if (v.ending)
        return 0;
    if (v.index == kAdpcmBlockSamples) {
        if (v.flags & kAdpcmLoopEnd) {
            v.ended = true;
            if (!(v.flags & kAdpcmLoopRepeat)) {
                // The last real sample is still s0 at this point, so it fades into this zero
                // before MixVoice switches the voice off.
                v.ending = true;
                return 0;
            }
            v.address = v.loop;
        } else {
            v.address = (v.address + kAdpcmBlockBytes) % kSpuRamSize;
        }
        DecodeNext(v);
    }
    return v.block[v.index++];
}

// Attack and decay come from adsr1, sustain and release from adsr2. Rising steps are 7 down to 4,
// falling ones -8 up to -5; decay and release always fall by -8.
Spu::Envelope Spu::PhaseEnvelope(const Voice &v) {
    switch (v.phase) {
    case kAttack:
        return {bool(v.adsr1 & 0x8000), false, (v.adsr1 >> 10) & 0x1F, 7 - ((v.adsr1 >> 8) & 3)};
    case kDecay:
        return {true, true, (v.adsr1 >> 4) & 0x0F, -8};
    case kSustain: {
        const bool decrease = v.adsr2 & 0x4000;
        const int step = (v.adsr2 >> 6) & 3;
        return {bool(v.adsr2 & 0x8000), decrease, (v.adsr2 >> 8) & 0x1F,
                decrease ? -8 + step : 7 - step};
    }
    default:
        return {bool(v.adsr2 & 0x20), true, v.adsr2 & 0x1F, -8};
    }
}

// Shift 11 is the pivot: below it the step is scaled up and applied at every sample, above it the
// step waits 2^(shift-11) samples. Shift 0 with step 7 adds 14336 a sample, so an attack peaks at
// the third; shift 13 acts on every fourth sample.
void Spu::SetPhase(Voice &v, Phase phase) {
    v.phase = phase;
    v.env = PhaseEnvelope(v);
    const int over = v.env.shift - 11;
    v.envCycles = over > 0 ? 1u << over : 1;
    v.envDelta = over < 0 ? v.env.step * (1 << -over) : v.env.step;
}

void Spu::StepEnvelope(Voice &v) {
    // The low four bits set the sustain level in steps of 0x800. With 15 the threshold is 0x8000,
    // above the highest level, so decay ends before it lowers anything.
    if (v.phase == kDecay && v.level <= ((v.adsr1 & 0x0F) + 1) * 0x800)
        SetPhase(v, kSustain);
    const Envelope &e = v.env;
    uint32_t cycles = v.envCycles;
    int32_t delta = v.envDelta;
    // An exponential rise runs four times slower in its top quarter.
    if (e.exp && !e.decrease && v.level > 0x6000)
        cycles *= 4;
    // The fall is proportional to the level. The shift rounds down, so even level 1 still loses 1
    // and a release does reach 0.
    if (e.exp && e.decrease)
        delta = (delta * v.level) >> 15;
    if (++v.envCounter < cycles)
        return;
    v.envCounter = 0;
    v.level = std::clamp(v.level + delta, 0, kLevelMax);
    // Only a release that reaches 0 turns the voice off here; one that sustains down to 0 still
    // counts as playing.
    if (v.phase == kAttack && v.level == kLevelMax)
        SetPhase(v, kDecay);
    else if (v.phase == kRelease && v.level == 0)
        v.phase = kOff;
}

void Spu::Mix(int frames, int16_t *out) {
    mixAcc_.assign(size_t(frames) * 2, 0);
    for (int core = 0; core < 2; core++)
        sendAcc_[core].assign(size_t(frames) * 2, 0);
    for (int i = 0; i < kSpuVoices; i++) {
        Voice &v = voices_[i];
        const int core = i / kSpuVoicesPerCore;
        if (v.phase != kOff)
            MixVoice(v, frames, mixAcc_.data(),
                     send_[i] && effect_[core].delay ? sendAcc_[core].data() : nullptr);
    }
    // Runs after all voices because it needs their complete sends, and also without any input, so
    // that an echo rings on. Clamping waits until everything is summed.
    for (int core = 0; core < 2; core++)
        if (effect_[core].delay)
            MixEffect(effect_[core], sendAcc_[core].data(), frames, mixAcc_.data());
    for (size_t i = 0; i < mixAcc_.size(); i++)
        out[i] = int16_t(std::clamp(mixAcc_[i], -32768, 32767));
}

// The voice's position and volume live in locals: the sums written to acc
// could otherwise be the voice's own fields to the compiler. Without acc the
// voice only moves on (nobody hears the sums).
void Spu::MixVoice(Voice &v, int frames, int32_t *__restrict acc, int32_t *__restrict send) {
    const int32_t left = v.volume[0], right = v.volume[1];
    const uint32_t pitch = v.pitch;
    int32_t s0 = v.s0, s1 = v.s1;
    uint32_t counter = v.counter;
    for (int f = 0; f < frames; f++) {
        if (acc) {
            // counter is the position between s0 and s1 in 4096ths: from 100 to 200 at 0x800 gives
            // 150.
            const int32_t s = s0 + (((s1 - s0) * int32_t(counter)) >> 12);
            const int32_t e = (s * v.level) >> 15;
            acc[2 * f] += (e * left) >> 14;
            acc[2 * f + 1] += (e * right) >> 14;
            if (send) {
                send[2 * f] += (e * left) >> 14;
                send[2 * f + 1] += (e * right) >> 14;
            }
        }
        StepEnvelope(v);
        counter += pitch;
        // A pitch above unity passes several source samples per frame; each goes through
        // NextSample so that no block or flag is skipped.
        while (counter >= kSpuPitchUnity) {
            counter -= kSpuPitchUnity;
            if (v.ending) {
                v.phase = kOff;
                v.level = 0;
                break;
            }
            s0 = s1;
            s1 = NextSample(v);
        }
        if (v.phase == kOff)
            break;
    }
    v.s0 = int16_t(s0);
    v.s1 = int16_t(s1);
    v.counter = counter;
}

void Spu::BlockLoopStart(uint32_t address, uint32_t size) {
    blockAddress_ = address;
    // Rounded down to 1024 bytes; a smaller size becomes 0, which counts as stopped.
    blockSize_ = size & ~1023u;
    blockStart_ = sched_ ? sched_->Now() : 0;
}

void Spu::BlockLoopStop() {
    blockSize_ = 0;
}

// The position follows from elapsed time alone. With 1024 bytes, 300 samples later it is 1200 %
// 1024 = 176 bytes in. When stopped it is the start address.
uint32_t Spu::BlockLoopAddress() const {
    if (!blockSize_ || !sched_)
        return blockAddress_;
    // Four bytes (a left and a right sample) per output sample.
    const uint64_t played = (sched_->Now() - blockStart_) / kSpuSampleCycles * 4;
    return blockAddress_ + uint32_t(played % blockSize_);
}

void Spu::Sync() {
    if (!sched_)
        return;
    // A nonzero eventTime_ takes the place of the scheduler's time.
    const uint64_t due = (eventTime_ ? eventTime_ : sched_->Now()) / kSpuSampleCycles;
    if (due <= mixed_)
        return;
    // Echoes advance only while capturing, so otherwise a ringing one is no reason to mix.
    bool sounding = capturing_ && EffectRinging();
    for (const Voice &v : voices_)
        sounding = sounding || v.phase != kOff;
    uint64_t left = due - mixed_;
    mixed_ = due;
    if (!sounding) { // silence needs no mixing
        // Silence still fills its place, which keeps the capture in step with time.
        if (capturing_)
            capture_.resize(capture_.size() + size_t(left) * 2, 0);
        return;
    }
    int16_t chunk[kMixChunk * 2];
    while (left > 0) {
        const int n = int(std::min<uint64_t>(left, kMixChunk));
        if (capturing_) {
            Mix(n, chunk);
            capture_.insert(capture_.end(), chunk, chunk + 2 * n);
        } else { // nobody hears the sums: the voices only move on
            for (Voice &v : voices_)
                if (v.phase != kOff)
                    MixVoice(v, n, nullptr);
        }
        left -= uint64_t(n);
    }
}

void Spu::StartCapture() {
    // Runs before capturing_ is set, so earlier time stays out of the capture; StopCapture syncs
    // before clearing it, so the last stretch gets in.
    Sync();
    for (Effect &e : effect_) { // unheard so far: nothing to echo
        std::fill(e.line.begin(), e.line.end(), 0);
        e.quiet = uint64_t(e.delay) * 16;
    }
    capture_.clear();
    capturing_ = true;
}

void Spu::StopCapture() {
    Sync();
    capturing_ = false;
}

void Spu::SetTransferAddress(uint32_t address) {
    // Kept even, so the two bytes WriteData stores never straddle the end of memory.
    transferAddress_ = address % kSpuRamSize & ~1u;
}

void Spu::WriteData(uint16_t halfword) {
    Sync(); // a voice may be reading what is overwritten
    ram_[transferAddress_] = uint8_t(halfword);
    ram_[transferAddress_ + 1] = uint8_t(halfword >> 8);
    transferAddress_ = (transferAddress_ + 2) % kSpuRamSize;
}

bool Spu::DmaWrite(uint32_t address, const uint8_t *src, uint32_t size) {
    // Comparing with the room left avoids adding address and size, which could wrap past 32 bits
    // and pass the test.
    if (!src || address > kSpuRamSize || size > kSpuRamSize - address) {
        Log(kLog, LogKind::kMisuse, "DMA of 0x%x bytes to 0x%x passes the end of sound memory",
            size, address);
        return false;
    }
    Sync();
    std::memcpy(&ram_[address], src, size);
    // The bytes are in place at once; only the time DmaBusy reports is modelled.
    dmaEnd_ = (sched_ ? sched_->Now() : 0) + uint64_t(size) * kSpuDmaCyclesPerByte;
    return true;
}

bool Spu::DmaBusy() {
    return sched_ && sched_->Now() < dmaEnd_;
}

bool Spu::WriteWav(const std::string &path) {
    Sync();
    const uint32_t bytes = uint32_t(capture_.size() * 2);
    std::vector<uint8_t> file;
    file.reserve(44 + bytes);
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    // Everything after the first 8 bytes of the 44-byte header: one stereo frame is 4 bytes,
    // giving 40 here and a 48-byte file.
    Put32(file, 36 + bytes);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(file, 16);
    Put16(file, 1); // PCM
    Put16(file, 2);
    Put32(file, kSpuRate);
    Put32(file, kSpuRate * 4);
    Put16(file, 4);
    Put16(file, 16);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    Put32(file, bytes);
    for (int16_t s : capture_)
        Put16(file, uint16_t(s));
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log(kLog, LogKind::kHost, "cannot write %s", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first so the file is closed even after a short write, and a failure while
    // flushing is reported too.
    return std::fclose(f) == 0 && ok;
}

} // namespace hw
