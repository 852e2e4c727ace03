#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "vagfile.h"

namespace {

namespace fs = std::filesystem;
namespace k = hw::kernel;
using Module = hw::SoundModule;

// The command buffer as the main processor frames it.
class Commands {
  public:
    Commands &Add(int id, std::vector<uint16_t> data) {
        words_.push_back(uint16_t(id));
        words_.push_back(uint16_t(data.size()));
        words_.insert(words_.end(), data.begin(), data.end());
        count_++;
        return *this;
    }
    static std::vector<uint16_t> Long(uint32_t v) { return {uint16_t(v >> 16), uint16_t(v)}; }
    static std::vector<uint16_t> Text(const std::string &s) {
        std::vector<uint16_t> w((s.size() + 2) / 2, 0);
        for (size_t i = 0; i < s.size(); i++)
            w[i / 2] |= uint16_t(uint8_t(s[i]) << (8 * (i & 1)));
        return w;
    }
    std::vector<uint16_t> Buffer() const {
        std::vector<uint16_t> b(2048, 0);
        b[0] = Module::kBufferMagic;
        b[1] = uint16_t(count_);
        std::copy(words_.begin(), words_.end(), b.begin() + 2);
        return b;
    }

  private:
    std::vector<uint16_t> words_;
    int count_ = 0;
};

std::vector<uint16_t> Cat(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The status block, read where its counts put each field.
struct Status {
    uint32_t w[512];
    int N() const { return int(w[0] & 0xFF); }
    uint32_t At(int i) const { return w[9 * N() + i]; } // the fields after the records
    int M() const { return int(At(67)); }
    int Channel(int ch) const { return int(At(6 + ch / 16) >> (30 - 2 * (ch % 16)) & 3); }
    const uint32_t *Record(int r) const { return &w[1 + 9 * r]; }
    uint32_t SpuAddress(int ch) const { return At(70 + M() + ch); }
};

class SoundService : public testing::Test {
  protected:
    void SetUp() override {
        m_ = hw::Current();
        fs::create_directories(m_->config().hostRoot);
        fs::create_directories(m_->config().discRoot);
        Put(m_->config().discRoot + "/ZOSND3G.IRX", {});
        m_->cdvd.Insert();
        ASSERT_GT(hw::iop::LoadModule("cdrom0:\\ZOSND3G.IRX;1", 0, nullptr), 0);
        ASSERT_EQ(hw::sif::BindRpc(&client_, Module::kServerId, 0), 0);
        ASSERT_NE(client_.server, 0u);
    }
    void TearDown() override {
        m_->iop.RegisterServer(Module::kServerId, nullptr);
        // A module still running would make the next test's load a second copy.
        for (const char *name : {"zosnd3g", "cdvdstm"})
            for (int id; (id = m_->iop.SearchModule(name)) > 0 && m_->iop.StopModule(id) == 0;)
                m_->iop.UnloadModule(id);
        m_->sndmod.Reset();
        m_->spu.Reset();
        for (const std::string &f : files_)
            fs::remove(f);
        m_->cdvd.Insert();
    }
    void Put(const std::string &path, const std::vector<uint8_t> &data) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
        files_.push_back(path);
    }
    Status Send(const Commands &c) {
        const std::vector<uint16_t> b = c.Buffer();
        Status s{};
        EXPECT_EQ(hw::sif::CallRpc(&client_, 0, hw::kRpcWait, b.data(), 4096, s.w, 2048, nullptr,
                                   nullptr),
                  0);
        return s;
    }
    Status Poll() { return Send(Commands().Add(9, {0xFFFF, 0})); }
    hw::Machine *m_ = nullptr;
    hw::RpcClient client_;
    std::vector<std::string> files_;
};

TEST_F(SoundService, StartsWithItsModuleOnly) {
    m_->iop.RegisterServer(Module::kServerId, nullptr);
    hw::RpcClient none;
    hw::sif::BindRpc(&none, Module::kServerId, 0);
    EXPECT_EQ(none.server, 0u);
    EXPECT_EQ(hw::iop::LoadModule("cdrom0:\\NOSUCH\\ZOSND3G.IRX;1", 0, nullptr),
              hw::Iop::kModuleNotFound);
    hw::sif::BindRpc(&none, Module::kServerId, 0);
    EXPECT_EQ(none.server, 0u);
}

TEST_F(SoundService, EveryReplyHasANewSequenceAndTheLayout) {
    const Status a = Poll();
    const Status b = Send(Commands().Add(16, {6}));
    EXPECT_NE(a.At(1), b.At(1));
    EXPECT_EQ(b.N(), 0);
    EXPECT_EQ(b.At(2), 0xFFFFFFFFu); // nothing loaded yet
    EXPECT_EQ(b.At(4), 0x5010u);     // the SPU load address
    EXPECT_EQ(b.M(), 6);
    EXPECT_EQ(b.At(130 + 6), 0u); // no packets
    const Status c =
        Send(Commands().Add(111, Cat({Commands::Long(0x1000), Commands::Long(0), {7, 2}})));
    ASSERT_EQ(c.At(130 + 6), 2u);
    EXPECT_EQ(c.At(131 + 6 + 3), 1u); // packet 1: id, IOP address, value
    EXPECT_EQ(c.At(132 + 6 + 3), 0x1400u);
    EXPECT_EQ(c.At(133 + 6 + 3), 7u);
}

TEST_F(SoundService, BadBuffersAreReportedAndStillAnswered) {
    const uint32_t before = hw::LogCount(hw::LogKind::kMisuse);
    std::vector<uint16_t> bad(2048, 0);
    Status s{};
    bad[0] = 0x1234;
    ASSERT_EQ(
        hw::sif::CallRpc(&client_, 0, hw::kRpcWait, bad.data(), 4096, s.w, 2048, nullptr, nullptr),
        0);
    bad[0] = Module::kBufferMagic;
    bad[1] = 1;
    bad[2] = 2;
    bad[3] = 3000; // runs past the buffer
    const uint32_t seq = s.At(1);
    ASSERT_EQ(
        hw::sif::CallRpc(&client_, 0, hw::kRpcWait, bad.data(), 4096, s.w, 2048, nullptr, nullptr),
        0);
    EXPECT_NE(s.At(1), seq);
    Send(Commands().Add(2, {60, 1, 1})); // no such channel
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before + 3);
    // A play of no sample: below the usable memory, or a file never loaded.
    s = Send(Commands()
                 .Add(31, Cat({Commands::Long(4096), Commands::Long(0), Commands::Text("host0:X")}))
                 .Add(0, Cat({Commands::Long(0x1000), {1, 0x3FFF, 0x3FFF, 4096, 0}}))
                 .Add(0, Cat({Commands::Long(4096), {2, 0x3FFF, 0x3FFF, 4096, 0}})));
    EXPECT_EQ(s.Channel(1), 0);
    EXPECT_EQ(s.Channel(2), 0);
    EXPECT_EQ(s.At(51), 4096u << 8); // defined, not found
}

std::vector<int16_t> Tone(int n) {
    std::vector<int16_t> pcm(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        pcm[size_t(i)] = int16_t(std::lround(10000 * std::sin(2 * M_PI * 330 * i / 48000.0)));
    return pcm;
}

// What the sound processor mixes from a file the tools wrote: its blocks
// decoded, at full envelope and the given volume (the processor's own
// arithmetic, so the comparison is exact).
std::vector<int16_t> Expected(const std::vector<uint8_t> &vag, int volume) {
    std::vector<int16_t> out = zotools::DecodeVag(vag);
    for (int16_t &v : out)
        v = int16_t(((int32_t(v) * 0x7FFF >> 15) * volume) >> 14);
    return out;
}

// The left channel of a mix matches want, sample for sample, from the first
// sound on, once the envelope's attack (its first samples) has passed; the
// number of samples compared, or -1 at the first mismatch.
int MatchesFrom(const std::vector<int16_t> &mix, const std::vector<int16_t> &want,
                size_t attack = 16) {
    size_t first = 0;
    while (first < mix.size() / 2 && mix[2 * first] == 0)
        first++;
    if (first == 0 || first >= mix.size() / 2)
        return -1;
    first--; // the tone starts at 0
    int compared = 0;
    for (size_t i = attack; i < want.size() && first + i < mix.size() / 2; i++, compared++)
        if (mix[2 * (first + i)] != want[i]) {
            ADD_FAILURE() << "sample " << i << ": " << mix[2 * (first + i)] << " against "
                          << want[i];
            return -1;
        }
    return compared;
}

// The worst difference of a mix from pcm at half volume on the left and half
// volume inverted on the right, from the frame before the first sound (the
// tone starts at 0); past the envelope's first samples.
int WorstHalf(const std::vector<int16_t> &mix, const std::vector<int16_t> &pcm) {
    size_t first = 0;
    while (first < mix.size() / 2 && mix[2 * first] == 0 && mix[2 * first + 1] == 0)
        first++;
    if (first == 0 || (first + pcm.size()) * 2 > mix.size())
        return 1 << 16;
    first--;
    int worst = 0;
    for (size_t i = 4; i < pcm.size(); i++) {
        worst = std::max(worst, std::abs(mix[2 * (first + i)] - pcm[i] / 2));
        worst = std::max(worst, std::abs(mix[2 * (first + i) + 1] + pcm[i] / 2));
    }
    return worst;
}

TEST_F(SoundService, VagLoadedIntoSoundMemoryPlaysAtTheVolumeSent) {
    const std::vector<int16_t> pcm = Tone(28 * 100);
    Put(m_->config().hostRoot + "/TONE.VAG", zotools::WriteVag(pcm, 48000, "tone"));
    uint32_t *counter = static_cast<uint32_t *>(m_->sysheap.AllocAligned(64, 64));
    *counter = 0;
    const uint32_t id = 5000, data = 100 * 16;
    Status s = Send(Commands()
                        .Add(31, Cat({Commands::Long(id), Commands::Long(zotools::kVagHeaderSize),
                                      Commands::Text("host0:TONE.VAG")}))
                        .Add(16, {4})
                        .Add(73, Commands::Long(uint32_t(uintptr_t(counter))))
                        .Add(14, Commands::Long(0x10000))
                        .Add(1, Cat({Commands::Long(id), {2 << 8, 0, 0, 0, 127, 0}})));
    EXPECT_EQ(*counter, 1u);           // the module answers the enabling at once
    EXPECT_EQ(s.At(51), 1u | id << 8); // found
    EXPECT_EQ(s.At(52), data);
    ASSERT_EQ(s.N(), 1); // the load runs on stream 2
    EXPECT_EQ(s.Record(0)[0] >> 4 & 0x3F, 2u);
    EXPECT_EQ(s.Record(0)[2], id);
    EXPECT_EQ(s.At(59), Module::kLoadNotReady);
    EXPECT_EQ(s.At(3), 1u);
    for (int i = 0; i < 100 && *counter == 1; i++) {
        k::Spend(Module::kLoadStartCycles);
        s = Poll();
    }
    EXPECT_EQ(*counter, 2u);
    EXPECT_EQ(s.At(11), 2u);
    EXPECT_EQ(s.N(), 0);
    EXPECT_EQ(s.At(2), 2u); // the stream of the last load
    EXPECT_EQ(s.At(59), 0u);
    EXPECT_EQ(std::memcmp(m_->spu.Ram() + 0x10000, zotools::EncodeAdpcm(pcm, false).data(), data),
              0);

    m_->spu.StartCapture();
    s = Send(Commands().Add(0, Cat({Commands::Long(id), {7, 0x2000, 0x6000, 4096, 0}})));
    EXPECT_EQ(s.Channel(7), 1);
    EXPECT_GE(s.SpuAddress(7), 0x10000u);
    k::Spend(hw::kSpuSampleCycles * (pcm.size() + 100));
    m_->spu.StopCapture();
    EXPECT_LE(WorstHalf(m_->spu.Captured(), pcm), 40);
    EXPECT_EQ(Poll().Channel(7), 0); // played to its end
    m_->sysheap.Free(counter);
}

TEST_F(SoundService, StreamsAreReportedWhilePlayingAndStopped) {
    Put(m_->config().hostRoot + "/S.VAG", zotools::WriteVag(Tone(28 * 50), 48000, "s"));
    const uint32_t id = 7;
    Status s =
        Send(Commands()
                 .Add(31, Cat({Commands::Long(id), Commands::Long(zotools::kVagHeaderSize),
                               Commands::Text("host0:S.VAG")}))
                 .Add(16, {8})
                 .Add(1, Cat({Commands::Long(id), {9 | 3 << 8, 0x3FFF, 0x3FFF, 4096, 1, 0}}))
                 .Add(1, Cat({Commands::Long(id), {10 | 4 << 8, 0x3FFF, 0x3FFF, 4096, 0, 0}})));
    ASSERT_EQ(s.N(), 2);
    EXPECT_EQ(s.Record(0)[0], 3u << 4 | 9u << 10); // stream 3 on SPU channel 9
    EXPECT_EQ(s.Record(0)[3] & 0xFF, 0u);          // enters the SPU-to-stream map
    EXPECT_EQ(s.Record(1)[0], 4u << 4 | 10u << 10);
    EXPECT_EQ(s.Channel(9), 2);
    k::Spend(hw::kSpuSampleCycles * 28 * 50 + 1);
    s = Poll(); // the one-off stream has played its time, the looping one goes on
    ASSERT_EQ(s.N(), 1);
    EXPECT_EQ(s.Record(0)[0] >> 4 & 0x3F, 4u);
    EXPECT_EQ(s.Record(0)[8], uint32_t(28 * 50 * 60 / 48000)); // play time in 1/60 s
    EXPECT_EQ(s.Channel(9), 0);
    s = Send(Commands().Add(5, {4}));
    EXPECT_EQ(s.N(), 0);
    EXPECT_EQ(s.Channel(10), 0);
}

// A played stream whose file cannot be read is a disc error with the
// stream's error code, until asking again (53) reads it or gives it up.
TEST_F(SoundService, AStreamReadThatFailsIsADiscErrorAskedForAgain) {
    const std::string path = m_->config().hostRoot + "/GONE.VAG";
    const std::vector<uint8_t> vag = zotools::WriteVag(Tone(28 * 50), 48000, "g");
    Put(path, vag);
    const Commands define =
        Commands().Add(31, Cat({Commands::Long(7), Commands::Long(zotools::kVagHeaderSize),
                                Commands::Text("host0:GONE.VAG")}));
    const auto play = Cat({Commands::Long(7), {9 | 3 << 8, 0x3FFF, 0x3FFF, 4096, 0, 0}});
    for (bool back : {true, false}) {
        Send(Commands(define).Add(16, {8}));
        fs::remove(path);
        Status s = Send(Commands().Add(1, play));
        ASSERT_EQ(s.N(), 1);
        EXPECT_EQ(s.Record(0)[0] & 3, Module::kReadFailed);
        EXPECT_EQ(s.At(58), uint32_t(Module::kDiscError)); // a host file: the disc is valid
        s = Send(Commands().Add(55, {}));
        EXPECT_EQ(s.At(58), uint32_t(Module::kDiscError));
        if (back) {
            Put(path, vag);
            s = Send(Commands().Add(53, {}));
            ASSERT_EQ(s.N(), 1);
            EXPECT_EQ(s.Record(0)[0] & 3, 0u);
            EXPECT_EQ(s.At(58), uint32_t(Module::kDiscLoading)); // what was asked for arrived
            s = Poll();
            EXPECT_EQ(s.At(58), 0u);
            EXPECT_EQ(s.N(), 1); // playing
            s = Send(Commands().Add(5, {3}));
            EXPECT_EQ(s.N(), 0);
            continue;
        }
        for (int ask = 1; ask < Module::kReadRetries; ask++) {
            s = Send(Commands().Add(53, {}));
            EXPECT_EQ(s.At(58), uint32_t(Module::kDiscError)) << ask;
        }
        s = Send(Commands().Add(53, {})); // the last ask: the stream ends with its error
        ASSERT_EQ(s.N(), 1);
        EXPECT_EQ(s.Record(0)[0] & 3, Module::kReadGivenUp);
        EXPECT_EQ(s.At(58), 0u);
        EXPECT_EQ(Poll().N(), 0);
        EXPECT_EQ(Send(Commands().Add(53, {})).N(), 0); // nothing left to ask for
    }
}

TEST_F(SoundService, StoppedVoicesReleaseThenFree) {
    Put(m_->config().hostRoot + "/L.VAG", zotools::WriteVag(Tone(28 * 50), 48000, "l", true));
    const uint32_t id = 4100;
    Send(Commands()
             .Add(31, Cat({Commands::Long(id), Commands::Long(zotools::kVagHeaderSize),
                           Commands::Text("host0:L.VAG")}))
             .Add(16, {1})
             .Add(1, Cat({Commands::Long(id), {0, 0, 0, 0, 127, 0}})));
    k::Spend(Module::kLoadStartCycles * 4);
    // Voice 30 is voice 6 of core 1: a release of 16 a sample.
    Status s = Send(Commands()
                        .Add(92, {0x400 | 6 << 1 | 1, 0x1FCA})
                        .Add(0, Cat({Commands::Long(id), {30, 0x3FFF, 0x3FFF, 4096, 0}})));
    EXPECT_EQ(s.Channel(30), 1);
    k::Spend(hw::kSpuSampleCycles * 100);
    s = Send(Commands().Add(4, {30}));
    EXPECT_EQ(s.Channel(30), 3);
    k::Spend(hw::kSpuSampleCycles * 0x1000);
    EXPECT_EQ(Poll().Channel(30), 0);
}

TEST_F(SoundService, FilesByNameAndByLocation) {
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(i * 7);
    Put(m_->config().discRoot + "/DATA.BIN", bytes);
    Put(m_->config().discRoot + "/CDVDSTM.IRX", {});
    m_->cdvd.Insert();
    hw::CdFile cd{};
    ASSERT_TRUE(m_->cdvd.Search("\\DATA.BIN;1", &cd));
    Status s = Send(Commands().Add(
        31, Cat({Commands::Long(40), Commands::Long(100), Commands::Text("cdrom0:\\DATA.BIN;1")})));
    EXPECT_EQ(s.At(51), 1u | 40u << 8);
    EXPECT_EQ(s.At(52), 2900u);
    EXPECT_EQ(s.At(53), cd.sector);
    s = Send(Commands().Add(34, Cat({Commands::Long(41), Commands::Text("cdrom0:\\NONE.BIN;1")})));
    EXPECT_EQ(s.At(51), 41u << 8); // not found
    // By location: 500 bytes from byte 1000, loaded into sub-processor memory
    // once the disc streaming runs.
    const uint32_t iop = 0x180000;
    s = Send(Commands()
                 .Add(30, Cat({Commands::Long(42),
                               Commands::Long(cd.sector),
                               Commands::Long(1500),
                               {0},
                               Commands::Long(1000)}))
                 .Add(16, {2})
                 .Add(50, Commands::Long(iop))
                 .Add(1, Cat({Commands::Long(42), {1 << 8, 0, 0, 0, 125, 0}})));
    EXPECT_EQ(s.At(58), uint32_t(Module::kDiscError | Module::kDiscInvalid));
    EXPECT_EQ(s.At(59), Module::kLoadNotReady);
    ASSERT_GT(hw::iop::LoadModule("cdrom0:\\CDVDSTM.IRX;1", 0, nullptr), 0);
    s = Poll();
    EXPECT_EQ(s.At(58), 0u);
    k::Spend(Module::kLoadStartCycles + 500 * Module::kLoadCyclesPerByte);
    s = Poll();
    EXPECT_EQ(s.At(59), 0u);
    EXPECT_EQ(s.At(2), 1u);
    EXPECT_EQ(std::memcmp(m_->iop.Ram(iop, 500), &bytes[1000], 500), 0);
}

TEST_F(SoundService, StreamsPlayThroughTheirSpuBuffer) {
    const std::vector<int16_t> pcm = Tone(28 * 300); // a buffer half holds 64 blocks
    Put(m_->config().hostRoot + "/MUSIC.VAG", zotools::WriteVag(pcm, 48000, "music"));
    m_->spu.StartCapture();
    Status s =
        Send(Commands()
                 .Add(31, Cat({Commands::Long(8), Commands::Long(zotools::kVagHeaderSize),
                               Commands::Text("host0:MUSIC.VAG")}))
                 .Add(16, {4})
                 .Add(13, Cat({{3}, Commands::Long(0x20000), Commands::Long(0x800)}))
                 .Add(1, Cat({Commands::Long(8), {9 | 3 << 8, 0x2000, 0x6000, 4096, 1, 0}})));
    EXPECT_EQ(s.Channel(9), 2);
    EXPECT_EQ(s.N(), 1);
    k::Spend(hw::kSpuSampleCycles * (pcm.size() + 200));
    m_->spu.StopCapture();
    EXPECT_LE(WorstHalf(m_->spu.Captured(), pcm), 40);
    s = Poll();
    EXPECT_EQ(s.N(), 0); // ended with its file
    EXPECT_EQ(s.Channel(9), 0);
}

TEST_F(SoundService, RequestedSamplesLoadThroughTheSampleStreamAndPlayExactly) {
    const std::vector<int16_t> pcm = Tone(28 * 100);
    const std::vector<uint8_t> vag = zotools::WriteVag(pcm, 48000, "tone");
    Put(m_->config().hostRoot + "/TONE.VAG", vag);
    uint32_t *counter = static_cast<uint32_t *>(m_->sysheap.AllocAligned(64, 64));
    *counter = 0;
    const auto define = [](uint32_t id, const char *path) {
        return Cat(
            {Commands::Long(id), Commands::Long(zotools::kVagHeaderSize), Commands::Text(path)});
    };
    // Sample 0 a stream file, 1 the tone, 2 a file that is not there.
    Status s = Send(Commands()
                        .Add(16, {4})
                        .Add(73, Commands::Long(uint32_t(uintptr_t(counter))))
                        .Add(14, Commands::Long(0x30000))
                        .Add(0x101, {1})
                        .Add(31, define(0, "host0:TONE.VAG"))
                        .Add(31, define(4096, "host0:TONE.VAG"))
                        .Add(31, define(4097, "host0:NONE.VAG"))
                        .Add(31, define(0x400, "host0:TONE.VAG")) // a file read: no sample
                        .Add(0x100, {0x7}));
    ASSERT_EQ(s.N(), 1); // the tone loads on stream 1; the stream file is not loaded
    EXPECT_EQ(s.Record(0)[0] >> 4 & 0x3F, 1u);
    EXPECT_EQ(s.Record(0)[2], 4096u);
    for (int i = 0; i < 100 && s.N() != 0; i++) {
        k::Spend(Module::kLoadStartCycles);
        s = Poll();
    }
    EXPECT_EQ(*counter, 2u);
    EXPECT_EQ(std::memcmp(m_->spu.Ram() + 0x30000, &vag[zotools::kVagHeaderSize],
                          vag.size() - zotools::kVagHeaderSize),
              0);
    // Asked for again, a resident sample is not loaded again.
    s = Send(Commands().Add(0x100, {0x2}));
    EXPECT_EQ(s.N(), 0);

    m_->spu.StartCapture();
    s = Send(Commands().Add(0, Cat({Commands::Long(4096), {7, 0x3FFF, 0, 4096, 0}})));
    EXPECT_EQ(s.Channel(7), 1);
    k::Spend(hw::kSpuSampleCycles * (pcm.size() + 100));
    m_->spu.StopCapture();
    EXPECT_GT(MatchesFrom(m_->spu.Captured(), Expected(vag, 0x3FFF)), 2700);
    m_->sysheap.Free(counter);
}

// The sample list's samples go into SPU memory as they are handed over, each
// narrowed to its part of an archive, without a request table.
TEST_F(SoundService, HandedOverSamplesLoadNarrowedWithoutARequest) {
    const std::vector<int16_t> pcm = Tone(28 * 60);
    const std::vector<uint8_t> vag = zotools::WriteVag(pcm, 48000, "tone");
    std::vector<uint8_t> archive(100 + vag.size(), 0x77); // other files before the sample
    std::copy(vag.begin(), vag.end(), archive.begin() + 100);
    Put(m_->config().hostRoot + "/SOUNDS.DAT", archive);
    const uint32_t data = 100 + zotools::kVagHeaderSize;
    const uint32_t size = uint32_t(vag.size()) - zotools::kVagHeaderSize;
    Status s =
        Send(Commands()
                 .Add(16, {4})
                 .Add(14, Commands::Long(0x30000))
                 .Add(0x101, {1})
                 .Add(31, Cat({Commands::Long(4096), Commands::Long(100),
                               Commands::Text("host0:SOUNDS.DAT")}))
                 .Add(41, Cat({Commands::Long(4096), Commands::Long(data), Commands::Long(size)})));
    ASSERT_EQ(s.N(), 1);
    for (int i = 0; i < 100 && s.N() != 0; i++) {
        k::Spend(Module::kLoadStartCycles);
        s = Poll();
    }
    EXPECT_EQ(s.At(9), size); // the load's size: the narrowed part only
    EXPECT_EQ(std::memcmp(m_->spu.Ram() + 0x30000, &vag[zotools::kVagHeaderSize], size), 0);
    m_->spu.StartCapture();
    s = Send(Commands().Add(0, Cat({Commands::Long(4096), {7, 0x3FFF, 0, 4096, 0}})));
    EXPECT_EQ(s.Channel(7), 1);
    k::Spend(hw::kSpuSampleCycles * (pcm.size() + 100));
    m_->spu.StopCapture();
    EXPECT_GT(MatchesFrom(m_->spu.Captured(), Expected(vag, 0x3FFF)), 28 * 55);
}

// A short click played with the effect send on comes back one work area's
// delay later (type 1: 0x26C0 bytes, 2480 samples), at the effect's level,
// then halving each round; with the send off, or the effect off, it does not.
TEST_F(SoundService, EffectsEchoTheVoicesThatSendToThem) {
    const std::vector<int16_t> pcm = Tone(28 * 4);
    Put(m_->config().hostRoot + "/CLICK.VAG", zotools::WriteVag(pcm, 48000, "click"));
    Send(Commands()
             .Add(16, {4})
             .Add(14, Commands::Long(0x30000))
             .Add(0x101, {1})
             .Add(31, Cat({Commands::Long(4096), Commands::Long(zotools::kVagHeaderSize),
                           Commands::Text("host0:CLICK.VAG")})));
    for (int i = 0; i < 100 && Poll().N() != 0; i++)
        k::Spend(Module::kLoadStartCycles);
    constexpr size_t kDelay = 0x26C0 / 4;
    // The loudest left sample from frame first to frame end of a capture.
    const auto loudest = [](const std::vector<int16_t> &mix, size_t first, size_t end) {
        int most = 0;
        for (size_t f = first; f < end && 2 * f < mix.size(); f++)
            most = std::max(most, std::abs(int(mix[2 * f])));
        return most;
    };
    struct Case {
        const char *name;
        bool effect, send;
    };
    for (const Case &c : {Case{"echoed", true, true}, Case{"send off", true, false},
                          Case{"effect off", false, true}}) {
        SCOPED_TRACE(c.name);
        Commands setup;
        setup.Add(7, {}).Add(103, Cat({Commands::Long(0x1FFFFF), Commands::Long(0x1DFFFF)}));
        if (c.effect)
            setup.Add(19, {0, 1, 0, 0, 0, 0}).Add(21, {0, 0x3FFF, 0x3FFF});
        setup.Add(c.send ? 0x103 : 0x104, Cat({Commands::Long(1 << 7), Commands::Long(0)}));
        Send(setup);
        m_->spu.StartCapture();
        Send(Commands().Add(0, Cat({Commands::Long(4096), {7, 0x3FFF, 0, 4096, 0}})));
        k::Spend(hw::kSpuSampleCycles * (3 * kDelay));
        m_->spu.StopCapture();
        const std::vector<int16_t> &mix = m_->spu.Captured();
        const int dry = loudest(mix, 0, pcm.size() + 16);
        ASSERT_GT(dry, 1000);
        EXPECT_EQ(loudest(mix, pcm.size() + 16, kDelay), 0); // nothing between
        const int first = loudest(mix, kDelay, kDelay + pcm.size() + 16);
        const int second = loudest(mix, 2 * kDelay, 2 * kDelay + pcm.size() + 16);
        if (c.effect && c.send) {
            EXPECT_NEAR(first, dry, dry / 20); // the level 0x3FFF: the whole
            EXPECT_NEAR(second, dry / 2, dry / 20);
        } else {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(second, 0);
        }
    }
}

// While the module is suspended or in the level's load mode, no new sample
// load starts; the loads wait until it resumes.
TEST_F(SoundService, SuspendAndLoadModeHoldNewSampleLoads) {
    Put(m_->config().hostRoot + "/TONE.VAG", zotools::WriteVag(Tone(28 * 10), 48000, "tone"));
    for (int command : {0x106, 0x109}) {
        SCOPED_TRACE(command);
        const uint32_t id = command == 0x106 ? 4096 : 4097;
        Status s = Send(Commands()
                            .Add(16, {4})
                            .Add(0x101, {1})
                            .Add(command, {1})
                            .Add(31, Cat({Commands::Long(id), Commands::Long(48),
                                          Commands::Text("host0:TONE.VAG")})));
        EXPECT_EQ(s.N(), 0);
        k::Spend(Module::kLoadStartCycles * 4);
        EXPECT_EQ(Poll().N(), 0);
        s = Send(Commands().Add(command, {0}));
        ASSERT_EQ(s.N(), 1); // the sample's load on stream 1
        EXPECT_EQ(s.Record(0)[2], id);
        for (int i = 0; i < 100 && s.N() != 0; i++) {
            k::Spend(Module::kLoadStartCycles);
            s = Poll();
        }
    }
}

TEST_F(SoundService, SamplesBeyondTheSampleAreaAreRefused) {
    Put(m_->config().hostRoot + "/BIG.VAG",
        zotools::WriteVag(Tone(28 * 1024), 48000, "big")); // 16 KB of blocks
    const uint32_t before = hw::LogCount(hw::LogKind::kMisuse);
    Status s = Send(Commands()
                        .Add(16, {4})
                        .Add(14, Commands::Long(Module::kSampleAreaEnd - 0x1000))
                        .Add(0x101, {0x7FFF}) // no such stream: reported, nothing loads
                        .Add(31, Cat({Commands::Long(4096), Commands::Long(48),
                                      Commands::Text("host0:BIG.VAG")}))
                        .Add(0x100, {0x1}));
    EXPECT_EQ(s.N(), 0);
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before + 1);
    s = Send(Commands().Add(0x101, {1}).Add(0x100, {0x1}));
    EXPECT_EQ(s.N(), 0); // does not fit below the effect areas
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before + 2);
    s = Send(Commands().Add(0x100, {0x1}));
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before + 2); // not tried again
    s = Send(Commands().Add(0x100, {0xFFFF, 0xFFFF}));         // numbers never defined
    EXPECT_EQ(s.N(), 0);
}

TEST_F(SoundService, AStreamStartedSilentPlaysOnceItsPairIsPitched) {
    const std::vector<int16_t> pcm = Tone(28 * 400); // several refills of 64-block halves
    const std::vector<uint8_t> vag = zotools::WriteVag(pcm, 48000, "music");
    Put(m_->config().hostRoot + "/MUSIC.VAG", vag);
    m_->spu.StartCapture();
    Status s = Send(Commands()
                        .Add(31, Cat({Commands::Long(8), Commands::Long(zotools::kVagHeaderSize),
                                      Commands::Text("host0:MUSIC.VAG")}))
                        .Add(16, {4})
                        .Add(13, Cat({{2}, Commands::Long(0x20000), Commands::Long(0x800)}))
                        .Add(13, Cat({{3}, Commands::Long(0x21000), Commands::Long(0x800)}))
                        .Add(1, Cat({Commands::Long(8), {8 | 2 << 8, 0x3FFF, 0, 0, 1, 0}}))
                        .Add(1, Cat({Commands::Long(8), {9 | 3 << 8, 0, 0x3FFF, 0, 1, 0}})));
    EXPECT_EQ(s.Channel(8), 2);
    k::Spend(hw::kSpuSampleCycles * 3000);
    for (int16_t v : m_->spu.Captured())
        ASSERT_EQ(v, 0); // held at pitch 0
    s = Send(Commands().Add(17, {8, 9, 4096}));
    k::Spend(hw::kSpuSampleCycles * (pcm.size() + 200));
    m_->spu.StopCapture();
    const std::vector<int16_t> want = Expected(vag, 0x3FFF);
    EXPECT_GT(MatchesFrom(m_->spu.Captured(), want, 0), 28 * 390);
    std::vector<int16_t> right;
    for (size_t i = 1; i < m_->spu.Captured().size(); i += 2)
        right.push_back(m_->spu.Captured()[i]);
    std::vector<int16_t> rightAsLeft;
    for (int16_t v : right) {
        rightAsLeft.push_back(v);
        rightAsLeft.push_back(0);
    }
    EXPECT_GT(MatchesFrom(rightAsLeft, want, 0), 28 * 390); // both voices together
    EXPECT_EQ(Poll().N(), 0);
}

} // namespace
