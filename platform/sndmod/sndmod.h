#pragma once
// The sound module of the sub-processor ("ZOSND3G.IRX") and the disc
// streaming it reads through ("CDVDSTM.IRX"): remote-call server kServerId,
// function 0 for every command. A call carries the command buffer (0x34A,
// the command count, then commands {id, n, n words}); the module acts on the
// commands in order and answers with the status block (32-bit words): N and
// N stream records, the sequence word (new with every reply), the last
// loaded stream, the load status, the SPU load address, the SPU channel
// states, the load tables, the file reply, the load addresses, the disc
// error bits, the load state, M per-stream values, the 48 SPU channel
// addresses, the extra record, P packet records and the closing words.
//
// The module's own choices, kept here:
// - SPU channel n is voice n. A play (commands 0, 57) takes as address an
//   SPU address (0x5010 and up), or the id of a file loaded into SPU memory
//   before (the address of its last load); a defined file not in SPU memory
//   is not played. It keys the voice on with the
//   flat envelope (ADSR 0x000F, and the release word last set for the voice, 0x1FC0 at start) at
//   the pitch and the two volumes sent (15-bit signed).
// - Channel states reported: 1 a voice sounding a sample, 2 a voice carrying
//   a stream, 3 a voice releasing after a stop; 0 free.
// - Files: 31 defines a file by name ("host0:..." or "cdrom0:..."), its data
//   from the offset given; 30 by location: the first disc sector of a file
//   on the disc, the end of the data in bytes, a word not used, and the byte
//   offset where the data starts; 34 after 30 with the same id names the host
//   file that takes the place of the sector; 41 narrows a defined file to (offset, size) of
//   the named file (a sample inside an archive). 31 and 34 are answered in
//   the file reply: reply byte 1 found, 0 not found; the id sent; the size
//   of the data; the location (first disc sector, 0 for a host file).
// - Loads (command 1 with mode 127 SPU memory, 126 main memory, 125
//   sub-processor memory, 123 no destination) take kLoadStartCycles plus
//   kLoadCyclesPerByte per byte of virtual time from the command; then the
//   data is in place, the load counter (when command 73 gave its address)
//   counts one more, and the last loaded item is the stream channel. While a
//   load runs its stream is reported, the load status is 1 and the load
//   state 124. A load whose read fails or comes short lands the bytes that
//   arrived, and the load's size (the first of the load values) says how
//   many. A load from the disc needs "CDVDSTM.IRX" running and a disc:
//   without them it waits with the disc error bits (error, disc invalid).
// - Command 73 with an address counts one at once and writes the counter
//   there (main memory), so the main processor sees the module answer.
// - A stream played on a voice (modes 0, 1, 2) plays through its SPU buffer
//   (the address and size commands 13, 115 and 82 give) in two halves, each
//   filled again with the next piece of the file once the voice has left it;
//   the buffer's last block loops to its start. Mode 0 loops the file; the
//   others end with it, and the stream is reported until its voice stops.
//   A stream without an SPU buffer the module can use (address 0 or 1, the
//   module's own choice, is not modelled) is reported for its play time at
//   the pitch sent and its sound is not mixed.
// - The load addresses do not move with a load. The three load values
//   after the channel states are the size, the destination address and the
//   count of the loads finished; the four load tables and the other values
//   the main processor does not interpret are 0.
// - Samples: every new file id below 0x200 or from 0x1000 to 0xFFFF that
//   31 or 30 defines takes the next sample number (the main processor hands
//   its sample list over in order). A sample of id 0x1000 and up that is
//   found goes into SPU memory once the buffer that defines it has acted
//   (its 41 narrows it first); the request table (0x100, bit b of word w asks
//   for sample 16w + b) asks again for one that is not resident. Samples load
//   one after the other through the
//   stream 0x101 names, from the SPU load address upward (64-byte steps, below
//   kSampleAreaEnd, where the effect work areas begin). A loaded sample stays
//   resident; one that does not fit is reported and not tried again.
// - Command 17 (w channel a, w channel b, w pitch) and 0x107 (the same)
//   give two SPU channels one pitch together.
// - A stream played through its SPU buffer is refilled half by half as its
//   voice leaves a half (looked at every kRefillPollCycles at most), so the
//   pitch may change while it plays; pitch 0 holds it silent.
// - 0x108 asks for the SPU memory map: from then on every status block
//   carries it after its closing words (see WriteMemoryMap).
// - A played stream whose file fails to read, or reads short, waits silent:
//   its record carries error code 1 and the disc error bits say error (and
//   disc invalid while a disc file has no disc to come from). Command 55
//   (streams paused) changes nothing more; command 53 asks for the faulted
//   stream again: a read that now succeeds starts it, and the next block
//   says that the data asked for during the error has arrived (loading);
//   after kReadRetries failed asks the stream ends, reported once more with
//   error code 2, and the error bits clear.
// - Start-up and set-up: 7 silences every voice and switches the effects
//   off; 35 caps the sample numbers and 37 the samples resident at once
//   (0: no cap); 12 (the module's thread priority) and 42 (the disc's kind)
//   change nothing, as every command acts at once and every load reads at
//   one rate.
// - Effects: 103 gives the two work-area end addresses, 19 a core's effect
//   type (20 off): its work area ends at the first address unless the other
//   core's ends there already, and is as large as the type needs; the core
//   echoes the voices that 0x103 switched its send on for (0x104 off) one
//   work area of 16-bit stereo samples later, at the levels of 21. Samples
//   are placed below the work areas that are on.
// - 0x106 (suspend) and 0x109 (the level's load mode) with 1 hold every new
//   sample load until the same command with 0; running loads finish.
// - Commands without an effect the main processor can see (core parameters,
//   buffer sizes, chains, priorities ...) are logged once each and
//   acknowledged.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/cdvd/cdvd.h"
#include "platform/clock/scheduler.h"
#include "platform/iop/hostfs.h"
#include "platform/iop/iop.h"
#include "platform/mem/memory.h"
#include "platform/spu/spu.h"

namespace hw {

class SoundModule {
  public:
    static constexpr uint32_t kServerId = 0x12345;
    static constexpr uint16_t kBufferMagic = 0x34A;
    static constexpr uint32_t kStatusBytes = 2048;
    static constexpr int kStreams = 48;
    static constexpr uint64_t kLoadStartCycles = kBusClockHz / 500; // 2 ms to start
    static constexpr uint64_t kLoadCyclesPerByte = 35;              // about 4 MB/s
    static constexpr uint8_t kDiscError = 1, kDiscLoading = 2, kDiscInvalid = 4;
    static constexpr uint32_t kLoadNotReady = 124;
    static constexpr uint32_t kSpuFirstAddress = 0x5010; // below: the processor's own
    static constexpr uint64_t kRefillPollCycles = kBusClockHz / 240;
    static constexpr uint32_t kSampleAreaEnd = 0x1C0000;
    static constexpr uint32_t kSampleIdFirst = 0x1000, kSampleIdEnd = 0x10000;
    static constexpr uint32_t kStreamIdEnd = 0x200;
    static constexpr int kReadRetries = 3;
    static constexpr int kEffectTypes = 10;
    static constexpr uint8_t kReadFailed = 1, kReadGivenUp = 2; // stream record error codes

    SoundModule() : SoundModule(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
    void Init(Iop *iop, Spu *spu, Scheduler *sched, HostFileService *hostfs, Cdvd *cdvd,
              Memory *mem);
    void Reset(); // not running; every table empty
    void Start(); // the module loaded: the server runs
    void StartStreaming() { streaming_ = true; }
    bool Running() const { return running_; }

    // Function 0: the command buffer in, the status block out.
    void Serve(int function, const uint8_t *send, uint32_t sendSize, uint8_t *reply,
               uint32_t replySize);

  private:
    struct File {
        std::string path; // "host0:..." / "cdrom0:..."; empty: by location
        uint32_t sector = 0;
        uint32_t offset = 0;
        int64_t size = -1; // -1: to the end of the file
        uint32_t spuAddress = 0;
        bool inSpu = false;
        bool queued = false;   // waits for its load into SPU memory
        bool unplaced = false; // did not fit: not tried again
    };
    struct Stream {
        bool active = false;
        bool load = false;
        uint32_t fileId = 0;
        int spuChannel = -1;
        int mode = 0;
        uint64_t start = 0, end = 0; // cycles; end 0: no end (looping)
        uint32_t destination = 0;    // of a load
        EventHandle event = 0;       // the load's end, the next refill
        std::vector<uint8_t> data;   // the file's, read at its start
        bool voiced = false;         // played through its SPU buffer
        uint32_t half = 0;           // bytes of a half of the buffer
        int playHalf = 0;            // the half the voice was last seen in
        uint64_t pollCycles = 0;     // between looks at the voice
        bool sample = false;         // a sample's load into SPU memory
        size_t readPos = 0;          // in data
        bool endWritten = false;     // the block ending the voice is in the buffer
        uint8_t error = 0;           // its record's error code
        bool endsReported = false;   // ends once a block has reported it
    };
    struct Buffer {
        uint32_t address = 0, size = 0; // SPU buffer of a stream channel
    };
    using Words = std::vector<uint16_t>;
    SoundModule(Iop *iop, Spu *spu, Scheduler *sched, HostFileService *hostfs, Cdvd *cdvd,
                Memory *mem);
    void Command(int id, const Words &data);
    bool Channel(int channel);
    void VoiceParam(uint16_t reg, uint16_t value);
    void Play(const Words &d);
    void PlayStream(const Words &d);
    void StopStream(int stream);
    void Define(uint32_t id, File file);
    bool Locate(File *file);
    void FileReply(uint32_t id, const File &file, bool found);
    bool ReadFileData(const File &file, std::vector<uint8_t> *out);
    bool DiscFile(const File &file) const;
    void StartLoad(int stream);
    void FinishLoad(int stream);
    void CountLoad();
    void Refill(int stream, int half);
    void ScheduleRefill(int stream, uint64_t at); // a look at the voice, at a cycle
    void RequestSamples(const Words &table);
    void LoadNextSample();
    void PairPitch(const Words &d);
    void WriteMemoryMap(uint32_t *w, int at);
    int ChannelState(int channel);
    void Acknowledge(int id);
    void EnableEffect(int core, int type);
    uint32_t SampleAreaEnd() const;
    uint32_t Resident() const;
    void BuildStatus(uint32_t *words); // kStatusBytes

    Iop *iop_ = nullptr;
    Spu *spu_ = nullptr;
    Scheduler *sched_ = nullptr;
    HostFileService *hostfs_ = nullptr;
    Cdvd *cdvd_ = nullptr;
    Memory *mem_ = nullptr;

    bool running_ = false;
    bool streaming_ = false;
    uint32_t sequence_ = 0;
    std::map<uint32_t, File> files_;
    Stream streams_[kStreams];
    Buffer buffer_[kStreams];
    int streamLimit_ = 0;
    uint16_t release_[kSpuVoices] = {};
    bool stopped_[kSpuVoices] = {}; // keyed off by a stop
    bool streamVoice_[kSpuVoices] = {};
    uint32_t loadAddress_[3] = {0x5010, 0, 0}; // destinations 127, 126, 125
    uint32_t counterAddress_ = 0;
    uint32_t loadCounter_ = 0;
    int32_t lastLoaded_ = -1;
    uint32_t lastLoadSize_ = 0, lastLoadAddress_ = 0;
    bool streamSoundLogged_ = false;
    uint32_t reply_[3] = {0xFF << 8, 0, 0}; // reply byte | id << 8, size, location
    bool discWait_ = false;                 // a disc load waits for the drive
    uint32_t packetArea_ = 0, packetValue_ = 0;
    int packetCount_ = 0;
    std::map<int, bool> logged_;
    std::vector<uint32_t> sampleIds_; // file id of each sample number
    std::vector<uint32_t> sampleQueue_;
    int sampleStream_ = -1;     // the stream that loads samples (0x101)
    uint32_t sampleCursor_ = 0; // 0: from the SPU load address
    bool mapRequested_ = false; // 0x108: the SPU memory map goes into every block
    // A played stream whose read failed: its play command, to ask again (53).
    int faulted_ = -1;
    Words faultedPlay_;
    int retries_ = 0;
    bool retrying_ = false;
    bool recovered_ = false; // the next block says the data asked for has arrived
    uint32_t maxSamples_ = 0, maxResident_ = 0;    // 0: no limit
    uint32_t effectEnd_[2] = {0x1FFFFF, 0x1DFFFF}; // the two end addresses (103)
    int effectType_[2] = {};
    uint32_t effectAreaEnd_[2] = {}, effectArea_[2] = {}; // each core's work area
    bool suspended_ = false;                              // 0x106
    bool loadMode_ = false;                               // 0x109
};

} // namespace hw
