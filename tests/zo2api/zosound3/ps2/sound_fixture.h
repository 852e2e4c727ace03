#pragma once
// The streaming system against a stand-in for the sound module's server:
// it keeps the words of every call and answers with the status block the
// test has prepared (a fresh sequence word each call unless told otherwise).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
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

} // namespace soundtest
