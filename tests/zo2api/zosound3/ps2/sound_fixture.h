#pragma once
// The streaming system against a stand-in for the sound module's server:
// it keeps the words of every call and answers with the status block the
// test has prepared (a fresh sequence word each call unless told otherwise).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "zosound.h"
#include "zostream.h"

namespace soundtest {

// A status block as the module lays it out; N stream records first.
struct StatusBlock {
    uint32_t w[SOUND_STATUS_WORDS] = {};
    int n = 0, m = 0, p = 0;

    explicit StatusBlock(int records = 0, int m = 0, int p = 0) { Shape(records, m, p); }
    void Shape(int records, int mm, int pp) {
        n = records;
        m = mm;
        p = pp;
        w[0] = uint32_t(n);
        At(67) = uint32_t(m);
        At(130 + m) = uint32_t(p);
    }
    uint32_t &At(int afterRecords) { return w[9 * n + afterRecords]; }
    uint32_t &Q(int k) { return w[9 * n + 131 + m + 3 * p + k]; }
    // Stream record r: stream channel, SPU channel, word 3 (0 maps it).
    uint32_t *Record(int r, int stream, int spu, uint32_t word3 = 0) {
        uint32_t *rec = w + 1 + 9 * r;
        rec[0] = uint32_t(stream) << 4 | uint32_t(spu) << 10;
        rec[3] = word3;
        return rec;
    }
    void SpuState(int channel, uint32_t state) {
        At(6 + channel / 16) |= state << (30 - 2 * (channel % 16));
    }
};

// Sequence words never repeat over a run, so no test sees an answer as the
// repeat of an earlier test's.
inline uint32_t sequence = 0x10000;

class Sound : public testing::Test {
  protected:
    void SetUp() override {
        hw::Current()->iop.RegisterServer(
            SOUND_SERVER,
            [this](int, const uint8_t *send, uint32_t size, uint8_t *reply, uint32_t replySize) {
                calls.emplace_back(reinterpret_cast<const uint16_t *>(send),
                                   reinterpret_cast<const uint16_t *>(send) + size / 2);
                if (!keepSequence)
                    next.At(1) = ++sequence;
                std::memcpy(reply, next.w, replySize < sizeof next.w ? replySize : sizeof next.w);
            });
        ASSERT_EQ(SOUND_InitIOP(), 0);
        Drain();
    }
    void TearDown() override {
        SOUND_CloseAll();
        Drain();
        hw::Current()->iop.RegisterServer(SOUND_SERVER, nullptr);
    }
    // Sends what is buffered and waits for the answer; forgets the calls.
    void Drain() {
        next = StatusBlock();
        while (SOUND_IsRPCBusy())
            hw::kernel::Poll();
        SOUND_Flush(0);
        calls.clear();
    }
    // Flushes with this status block as the answer.
    void Answer(const StatusBlock &block) {
        next = block;
        SOUND_Flush(0);
    }
    // The command words of the last call, without the header.
    std::vector<uint16_t> Commands() const {
        const std::vector<uint16_t> &c = calls.back();
        std::vector<uint16_t> out;
        size_t at = 2;
        for (int i = 0; i < c[1]; i++) {
            const size_t end = at + 2 + c[at + 1];
            out.insert(out.end(), c.begin() + long(at), c.begin() + long(end));
            at = end;
        }
        return out;
    }
    // The commands of the last call, without the status request at the end.
    std::vector<uint16_t> Sent() const {
        std::vector<uint16_t> out = Commands();
        if (out.size() >= 4 && out[out.size() - 4] == 9)
            out.resize(out.size() - 4);
        return out;
    }
    // Flushes and answers what the library sent since the last flush.
    std::vector<uint16_t> FlushSent() {
        SOUND_Flush(0);
        return Sent();
    }
    // Console output from now on.
    void Capture() {
        console.clear();
        outside = hw::Current()->console.SetSink([this](const char *t) { console += t; });
    }
    std::string Release() {
        hw::Current()->console.SetSink(std::move(outside));
        return console;
    }

    std::vector<std::vector<uint16_t>> calls;
    StatusBlock next;
    bool keepSequence = false;
    std::string console;
    hw::Console::Sink outside;
};

using Words = std::vector<uint16_t>;

// The sound module's stand-in as the library's start-up meets it: the server
// also answers the load counter's enabling as the module does, the module
// files the start-up looks for can be written (WriteModules), and whatever
// the start-up loaded is unloaded afterwards, so the next start loads it again.
class ModuleStandIn : public Sound {
  protected:
    void SetUp() override {
        Sound::SetUp();
        hw::Machine *m = hw::Current();
        m->iop.RegisterServer(SOUND_SERVER, [this](int, const uint8_t *send, uint32_t size,
                                                   uint8_t *reply, uint32_t replySize) {
            const uint16_t *w = reinterpret_cast<const uint16_t *>(send);
            calls.emplace_back(w, w + size / 2);
            for (int i = 0, at = 2; i < w[1]; i++, at += 2 + w[at + 1]) {
                if (w[at] != 73)
                    continue;
                const uint32_t address = uint32_t(w[at + 2]) << 16 | w[at + 3];
                if (uint8_t *word = hw::Current()->mem.Translate(address, 4))
                    (*reinterpret_cast<uint32_t *>(word))++;
            }
            next.At(1) = ++sequence;
            std::memcpy(reply, next.w, replySize < sizeof next.w ? replySize : sizeof next.w);
        });
        m->iop.DefineModule("ZOSND3G.IRX", [] {}); // the stand-in stays the server
        dir = std::filesystem::path(m->hostfs.Root()) / "usr/local/sce/iop/modules";
        std::filesystem::create_directories(dir);
        for (int id = 1; id <= kModuleIds; id++)
            if (m->iop.ModuleResidency(id) != hw::Iop::kModuleNotFound)
                modulesBefore = id;
    }
    void TearDown() override {
        for (const char *name : kModuleFiles)
            std::filesystem::remove(dir / name);
        hw::Machine *m = hw::Current();
        for (int id = modulesBefore + 1; id <= kModuleIds; id++)
            if (m->iop.StopModule(id) == 0)
                m->iop.UnloadModule(id);
        m->iop.DefineModule("ZOSND3G.IRX", [m] { m->sndmod.Start(); });
        ZoSoundReset();
        Sound::TearDown();
    }
    void WriteModules() {
        for (const char *name : kModuleFiles)
            std::ofstream(dir / name, std::ios::binary);
    }
    // Every command sent since the last Drain, each as {id, data...}.
    std::vector<Words> AllCommands() const {
        std::vector<Words> out;
        for (const Words &c : calls)
            for (int i = 0, at = 2; i < c[1]; i++, at += 2 + c[at + 1])
                out.emplace_back(c.begin() + at, c.begin() + at + 2 + c[at + 1]);
        return out;
    }

    static constexpr int kModuleIds = 256;
    static constexpr const char *kModuleFiles[] = {"ZOSND3G.IRX", "CDVDSTM.IRX"};
    std::filesystem::path dir;
    int modulesBefore = 0;
};

// The sound layer against the platform's sound module itself, which mixes
// into the sound processor; both are back at their start afterwards.
class RealModule : public ModuleStandIn {
  protected:
    void SetUp() override {
        ModuleStandIn::SetUp();
        hw::Machine *m = hw::Current();
        m->iop.DefineModule("ZOSND3G.IRX", [m] { m->sndmod.Start(); });
        WriteModules();
    }
    void TearDown() override {
        ModuleStandIn::TearDown();
        hw::Current()->sndmod.Reset();
        hw::Current()->spu.Reset();
    }
};

} // namespace soundtest
