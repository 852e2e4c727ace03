#pragma once
// What the VU1 program benchmarks share: a GS that only counts, the words of
// hand-built VIF data, a program block's upload as its CALL sends it, and
// the timing of program batches against a plain loop in the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/machine.h"
#include "zorndr_vu1.h"

namespace zobench {

struct NullSink : hw::GsSink {
    uint64_t writes = 0;
    void WriteRegister(uint32_t, uint64_t) override { writes++; }
    void WriteImage(const uint64_t *, uint32_t) override {}
    uint32_t ReadImage(uint64_t *, uint32_t) override { return 0; }
};

inline void Float(std::vector<uint32_t> &w, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    w.push_back(v);
}

inline void Pad(std::vector<uint32_t> &w) {
    while (w.size() % 4)
        w.push_back(0);
}

// Sends a block's upload as its CALL would: the tag's VIF words, then the rest.
inline void Upload(hw::Vif &vif, int block) {
    const uint32_t *b = ZoRndrProgramBlock(block);
    vif.FeedTagWords(b + 2);
    vif.FeedQwords(b + 4, uint32_t(ZoRndrProgramBlockSize(block)));
}

// Per iteration: `batches` batches fed to VIF1, then `batches` runs of plain;
// counters of vertices per second for each and their ratio "vs_plain_loop".
template <typename Plain>
void TimeAgainstPlain(benchmark::State &state, hw::Machine &m, const NullSink &sink,
                      const std::vector<uint32_t> &batch, uint32_t batches, uint32_t vertices,
                      Plain plain) {
    const uint32_t nop[2] = {0, 0}, qwc = uint32_t(batch.size() / 4);
    using Clock = std::chrono::steady_clock;
    Clock::duration program{}, loop{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (uint32_t b = 0; b < batches; b++) {
            m.vif1.FeedTagWords(nop);
            m.vif1.FeedQwords(batch.data(), qwc);
        }
        const auto t1 = Clock::now();
        for (uint32_t b = 0; b < batches; b++) {
            plain();
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        program += t1 - t0;
        loop += t2 - t1;
    }
    const double verts = double(state.iterations()) * batches * vertices;
    const double tp = std::chrono::duration<double>(program).count();
    const double tl = std::chrono::duration<double>(loop).count();
    state.counters["program_Mvps"] = verts / tp / 1e6;
    state.counters["plain_Mvps"] = verts / tl / 1e6;
    state.counters["vs_plain_loop"] = tl / tp;
    state.counters["gs_writes_per_vertex"] = double(sink.writes) / verts;
}

} // namespace zobench
