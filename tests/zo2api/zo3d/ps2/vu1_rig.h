#pragma once
// The VU1 programs run on the machine's VU1 with the GIF's output recorded:
// a fixture for tests that place data and block marks straight into VU1
// memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/api.h"
#include "tests/platform/gfx_rig.h"
#include "zo2api/zo3d/ps2/zorndr_vu1_local.h"
#include "zorndr_vu1.h"

namespace zotest {

class Vu1ProgramRig : public ::testing::Test {
  protected:
    hw::Machine &m = *hw::Current();
    RecordingSink sink;
    hw::GsSink *old = nullptr;
    uint32_t seed = 1; // made-up data, the same on every run

    void SetUp() override {
        old = m.gif.sink();
        m.gif.SetSink(&sink);
        m.vu1.Reset();
        ZoRndrVu1Register();
    }
    void TearDown() override {
        ZoRndrVu1Unregister();
        m.vu1.Reset();
        m.gif.Reset();
        m.gif.SetSink(old);
    }

    void Mark(uint32_t region, uint32_t block) {
        const uint32_t w[2] = {ZORNDR_PROGRAM_MARK, block};
        std::memcpy(m.vu1.MicroMemory() + 8 * region, w, 8);
    }
    float *Vec(uint32_t qw) { return reinterpret_cast<float *>(m.vu1.DataMemory() + 16 * qw); }
    uint32_t *Qw(uint32_t qw) { return reinterpret_cast<uint32_t *>(Vec(qw)); }
    uint32_t Next() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    float Between(float lo, float hi) { return lo + (hi - lo) * float(Next() & 0xFFFF) / 65535.0f; }
    // FNV-1a over the register writes and the whole of data memory.
    uint64_t Sum() const {
        uint64_t h = 1469598103934665603ull;
        auto add = [&h](const void *data, size_t n) {
            const uint8_t *b = static_cast<const uint8_t *>(data);
            for (size_t i = 0; i < n; i++)
                h = (h ^ b[i]) * 1099511628211ull;
        };
        for (const auto &w : sink.writes) {
            add(&w.reg, sizeof w.reg);
            add(&w.value, sizeof w.value);
        }
        add(m.vu1.DataMemory(), hw::kVu1DataBytes);
        return h;
    }
};

} // namespace zotest
