#pragma once
// The sound processor: 2 MB of sound memory and 48 voices on two cores of 24
// (voice n is voice n mod 24 of core n / 24), mixed to 48 kHz stereo.
//
// A voice plays the console's ADPCM: 16-byte blocks of 28 samples, byte 0
// the shift (low nibble) and the predictor filter (high nibble), byte 1 the
// flags (kAdpcmLoopEnd: jump to the loop address after the block, which
// ends the voice unless kAdpcmLoopRepeat is set too; kAdpcmLoopStart: the
// block is the loop address), then 14 bytes of 4-bit samples, low nibble
// first. Pitch 4096 steps one sample per output sample; between samples the
// voice interpolates linearly. Each voice has the console's envelope (attack,
// decay, sustain, release from the two ADSR words) and two 15-bit signed
// volumes whose negative values invert the phase (0x4000 is -1.0).
//
// The mix is worked out lazily: every access first mixes the output samples
// due by the clock (3072 bus cycles each), so the sound does not depend on
// how often it is looked at. While a capture runs the mix is kept, and
// WriteWav writes it as a 16-bit stereo WAV file.
//
// Sound memory is written by the manual block transfer (an address, then
// halfwords through the data port) or by DMA from sub-processor memory,
// which copies at once and is busy for its modelled duration.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock/scheduler.h"

namespace hw {

constexpr uint32_t kSpuRamSize = 0x200000;
constexpr int kSpuVoices = 48;
constexpr int kSpuVoicesPerCore = 24;
constexpr int kSpuRate = 48000;
constexpr uint64_t kSpuSampleCycles = 3072; // bus cycles per output sample
constexpr uint32_t kSpuPitchUnity = 4096;   // one sample per output sample
constexpr uint32_t kSpuPitchMax = 0x3FFF;
constexpr int kAdpcmBlockBytes = 16;
constexpr int kAdpcmBlockSamples = 28;
constexpr uint8_t kAdpcmLoopEnd = 0x01;
constexpr uint8_t kAdpcmLoopRepeat = 0x02;
constexpr uint8_t kAdpcmLoopStart = 0x04;
constexpr uint64_t kSpuDmaCyclesPerByte = 4; // about 36 MB/s

// ADSR words for a voice that plays at full level at once and stops at
// once on key off.
constexpr uint16_t kSpuAdsr1Flat = 0x000F;
constexpr uint16_t kSpuAdsr2Flat = 0x1FC0;

// The predictor filters, in 64ths: the weights of the two previous samples.
constexpr int kAdpcmFilters = 5;
constexpr int32_t kAdpcmFilter[kAdpcmFilters][2] = {
    {0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

// One decoded sample: the 4-bit value (-8..7) at the block's shift and
// filter, after the samples s1 (the last) and s2 (the one before).
constexpr int32_t AdpcmSample(int nibble, int shift, int filter, int32_t s1, int32_t s2) {
    const int32_t raw = int32_t(nibble) * 4096 >> shift;
    const int32_t s =
        raw + ((s1 * kAdpcmFilter[filter][0] + s2 * kAdpcmFilter[filter][1] + 32) >> 6);
    return s < -32768 ? -32768 : s > 32767 ? 32767 : s;
}

// Decodes one 16-byte block: 28 samples from the two previous samples
// (history[0] the last, history[1] the one before), which it updates.
inline void AdpcmDecodeBlock(const uint8_t block[kAdpcmBlockBytes], int32_t history[2],
                             int16_t out[kAdpcmBlockSamples]) {
    int shift = block[0] & 0x0F;
    if (shift > 12)
        shift = 9; // the hardware's reading of the unused shifts
    int filter = block[0] >> 4;
    if (filter >= kAdpcmFilters)
        filter = 0; // not a filter the hardware has: no prediction
    int32_t s1 = history[0], s2 = history[1];
    for (int i = 0; i < kAdpcmBlockSamples; i++) {
        const int nibble = (block[2 + i / 2] >> ((i & 1) * 4)) & 0x0F;
        const int32_t s = AdpcmSample(nibble >= 8 ? nibble - 16 : nibble, shift, filter, s1, s2);
        out[i] = int16_t(s);
        s2 = s1;
        s1 = s;
    }
    history[0] = s1;
    history[1] = s2;
}

class Spu {
  public:
    void Init(Scheduler *sched);
    void Reset(); // silence: memory cleared, voices off, no capture

    // Voice registers (voice 0-47; others are misuse and ignored).
    void SetVolume(int voice, uint16_t left, uint16_t right); // 15-bit signed each
    void SetPitch(int voice, uint16_t pitch);                 // 0-0x3FFF
    void SetStart(int voice, uint32_t address);               // a block, 16-byte aligned
    void SetLoop(int voice, uint32_t address);
    void SetAdsr(int voice, uint16_t adsr1, uint16_t adsr2);
    void KeyOn(int voice);              // from the start address, envelope from silence
    void KeyOff(int voice);             // into release
    bool Playing(int voice);            // sounding (not yet silent after the end)
    uint32_t CurrentAddress(int voice); // the block being played
    uint16_t EnvelopeLevel(int voice);  // 0-0x7FFF
    bool Ended(int voice);              // passed a block with the loop end flag since key on

    // Sound memory.
    void SetTransferAddress(uint32_t address); // halfword aligned
    void WriteData(uint16_t halfword);         // block transfer: one halfword, address advances
    // DMA of size bytes to address: false when it does not fit.
    bool DmaWrite(uint32_t address, const uint8_t *src, uint32_t size);
    bool DmaBusy();
    const uint8_t *Ram() const { return ram_.data(); }

    // The mix. Mix renders frames stereo frames (left, right) into out and
    // advances the voices, apart from the clock (the lazy mix uses it too).
    void Mix(int frames, int16_t *out);
    void Sync(); // mixes up to the clock's time (or the event's, below); sums only while capturing
    // While one lives, the processor's time is that of a timed event that
    // changes what it plays: events run late after a long stretch of virtual
    // time, and the voices must meet the change at the event's own time.
    class EventTime {
      public:
        EventTime(Spu &spu, uint64_t cycle) : spu_(spu) { spu.eventTime_ = cycle; }
        ~EventTime() { spu_.eventTime_ = 0; }
        EventTime(const EventTime &) = delete;
        EventTime &operator=(const EventTime &) = delete;

      private:
        Spu &spu_;
    };
    void StartCapture();
    void StopCapture();
    const std::vector<int16_t> &Captured() const { return capture_; } // interleaved
    // Moves what was captured so far into out and keeps capturing from empty
    // (a live output takes the mix as it is made).
    void TakeCaptured(std::vector<int16_t> *out) {
        out->clear();
        out->swap(capture_);
    }
    bool WriteWav(const std::string &path);

    // The looping block transfer: 16-bit PCM in sub-processor memory, in
    // 1024-byte units of 256 left samples then 256 right samples, played
    // from the ring's start round and round at the output rate. The address
    // being played moves on with the clock; its sound is not mixed.
    void BlockLoopStart(uint32_t address, uint32_t size);
    void BlockLoopStop();
    bool BlockLooping() const { return blockSize_ != 0; }
    uint32_t BlockLoopAddress() const; // the ring's address while stopped
    void SetBlockVolume(int side, uint16_t volume) { blockVolume_[side & 1] = volume; }
    uint16_t BlockVolume(int side) const { return blockVolume_[side & 1]; }

    // The effect unit of each core: an echo of what its voices with the
    // effect send on play, delay samples later, each echo half the one
    // before, mixed at the effect's two 15-bit signed levels (0x4000 is
    // -1.0, as the voice volumes). A delay of 0 switches it off.
    void SetEffect(int core, uint32_t delay);
    void SetEffectLevel(int core, uint16_t left, uint16_t right);
    void SetEffectSend(int voice, bool on);
    bool EffectSend(int voice) const { return voice >= 0 && voice < kSpuVoices && send_[voice]; }

  private:
    uint32_t blockAddress_ = 0, blockSize_ = 0;
    uint64_t blockStart_ = 0;
    uint16_t blockVolume_[2] = {0, 0};
    struct Envelope {
        bool exp, decrease;
        int shift, step;
    };
    enum Phase : uint8_t { kOff, kAttack, kDecay, kSustain, kRelease };
    struct Voice {
        int32_t volume[2] = {};
        uint32_t pitch = 0;
        uint32_t start = 0, loop = 0, address = 0;
        uint16_t adsr1 = 0, adsr2 = 0;
        Phase phase = kOff;
        int32_t level = 0;
        uint32_t envCounter = 0;
        Envelope env{};         // of the phase
        uint32_t envCycles = 1; // samples per step
        int32_t envDelta = 0;   // per step, before the exponential scaling
        uint32_t counter = 0;   // 12-bit fraction of the sample position
        int index = 0;          // next sample of the block
        int32_t history[2] = {};
        int16_t block[kAdpcmBlockSamples] = {};
        int16_t s0 = 0, s1 = 0; // the samples interpolated between
        uint8_t flags = 0;      // of the block decoded
        bool ended = false;
        bool ending = false; // s1 lies past the block that ends the voice
    };
    struct Effect {
        uint32_t delay = 0;        // samples; 0: off
        int32_t level[2] = {};     // sign-extended 15-bit
        std::vector<int32_t> line; // delay stereo samples, written round
        uint32_t cursor = 0;
        uint64_t quiet = 0; // samples since its last input
    };
    bool VoiceOk(int voice);
    bool EffectRinging() const;
    void MixEffect(Effect &e, const int32_t *in, int frames, int32_t *acc);
    void DecodeNext(Voice &v);
    void MixVoice(Voice &v, int frames, int32_t *acc, int32_t *send = nullptr);
    int16_t NextSample(Voice &v);
    void StepEnvelope(Voice &v);
    static void SetPhase(Voice &v, Phase phase);
    static Envelope PhaseEnvelope(const Voice &v);

    Scheduler *sched_ = nullptr;
    std::vector<uint8_t> ram_ = std::vector<uint8_t>(kSpuRamSize);
    Voice voices_[kSpuVoices];
    uint64_t mixed_ = 0;     // output samples mixed since Init, by the clock
    uint64_t eventTime_ = 0; // 0: the clock's
    uint32_t transferAddress_ = 0;
    uint64_t dmaEnd_ = 0;
    bool capturing_ = false;
    std::vector<int16_t> capture_;
    std::vector<int32_t> mixAcc_; // the mix's sums, kept between mixes
    Effect effect_[2];
    bool send_[kSpuVoices] = {};
    std::vector<int32_t> sendAcc_[2]; // the effect inputs of a mix
};

} // namespace hw
