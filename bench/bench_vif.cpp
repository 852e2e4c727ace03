// VIF UNPACK V4-32 throughput against memcpy of the same bytes into the
// same VU data memory. "vs_memcpy" = UNPACK throughput / memcpy throughput,
// both timed inside the same iterations on the same clock, in turns (goal:
// at least 0.9). Per UNPACK 256 quadwords, the most one writes, and 65, a
// batch of the renderer's (a FLUSH first and the double-buffer flag, as it
// sends them), where the per-command cost weighs more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/dmac/dmac.h"
#include "platform/gif/gif.h"
#include "platform/vif/vif.h"
#include "platform/vu1/vu1.h"

namespace {

constexpr uint32_t kBlockQwords = 256; // one UNPACK of NUM 0
constexpr uint32_t kBlocks = 16;       // 64 KB per pass
constexpr uint32_t kPassQwords = kBlocks * kBlockQwords;

struct Rig {
    hw::Gif gif;
    hw::Vu1 vu1;
    hw::Vif vif1;
    Rig() {
        gif.Init();
        vu1.Init(&gif);
        vif1.Init(1, &vu1, &gif);
    }
};

// Static, so that DMA sees it (the program image is DMA-visible).
alignas(16) uint32_t g_payload[kBlocks * kBlockQwords * 4];

struct Data {
    uint32_t *payload = g_payload;
    Data() {
        for (size_t i = 0; i < kBlocks * kBlockQwords * 4; i++)
            payload[i] = static_cast<uint32_t>(i * 2654435761u);
    }
};

// What a tag-transfer chain delivers: per block the tag's two VIF words
// (NOP, UNPACK V4-32 of 256 to 0; or FLUSH, UNPACK of fewer to the double
// buffer), then the block's quadwords.
template <uint32_t qw> void UnpackPass(Rig &r, const Data &d) {
    const uint32_t codes[2] = {qw == kBlockQwords ? 0 : 0x11000000u,
                               0x6C000000u | (qw & 0xFF) << 16 | (qw == kBlockQwords ? 0 : 0x8000)};
    for (uint32_t b = 0; b + qw <= kPassQwords; b += qw) {
        r.vif1.FeedTagWords(codes);
        r.vif1.FeedQwords(&d.payload[b * 4], qw);
    }
}

// The size known when compiled, as it was for the copies of 256 before.
template <uint32_t qw> void MemcpyPass(uint8_t *dst, const Data &d) {
    for (uint32_t b = 0; b + qw <= kPassQwords; b += qw) {
        std::memcpy(dst, &d.payload[b * 4], qw * 16);
        benchmark::ClobberMemory(); // each copy counts; none is merged away
    }
}

template <uint32_t qw> void BM_UnpackV4_32VsMemcpy(benchmark::State &state) {
    auto rig = std::make_unique<Rig>();
    Data data;
    uint8_t *dst = rig->vu1.DataMemory(); // the same destination, so alignment plays no part
    using Clock = std::chrono::steady_clock;
    Clock::duration unpack{}, copy{};
    bool unpackFirst = true; // alternate, so neither side gains from the other's cache state
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (unpackFirst)
            UnpackPass<qw>(*rig, data);
        else
            MemcpyPass<qw>(dst, data);
        auto t1 = Clock::now();
        if (unpackFirst)
            MemcpyPass<qw>(dst, data);
        else
            UnpackPass<qw>(*rig, data);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(dst[100]);
        benchmark::ClobberMemory();
        unpack += unpackFirst ? t1 - t0 : t2 - t1;
        copy += unpackFirst ? t2 - t1 : t1 - t0;
        unpackFirst = !unpackFirst;
    }
    const double bytes = double(state.iterations()) * (kPassQwords / qw) * qw * 16;
    const double tu = std::chrono::duration<double>(unpack).count();
    const double tc = std::chrono::duration<double>(copy).count();
    state.counters["unpack_GBps"] = bytes / tu / 1e9;
    state.counters["memcpy_GBps"] = bytes / tc / 1e9;
    state.counters["vs_memcpy"] = tc / tu;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_UnpackV4_32VsMemcpy<kBlockQwords>);
BENCHMARK(BM_UnpackV4_32VsMemcpy<65>);

// The same data through the DMA controller: a VIF1 source chain of REF
// tags with tag transfer.
void BM_Vif1ChainUnpackV4_32(benchmark::State &state) {
    auto rig = std::make_unique<Rig>();
    auto dmac = std::make_unique<hw::Dmac>();
    dmac->Init(nullptr, nullptr, &rig->vif1, &rig->gif);
    Data data;
    alignas(16) static uint32_t chain[(kBlocks + 1) * 4];
    for (uint32_t b = 0; b < kBlocks; b++) {
        uint32_t *t = &chain[4 * b];
        t[0] = hw::kTagRef << 28 | kBlockQwords;
        t[1] =
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data.payload[b * kBlockQwords * 4]));
        t[2] = 0;
        t[3] = 0x6C000000;
    }
    chain[4 * kBlocks] = hw::kTagEnd << 28;
    const uint32_t base = hw::kDmaChannelBase[hw::kDmaVif1];
    for (auto _ : state) {
        dmac->IoWrite32(base + hw::kDmaQwc, 0);
        dmac->IoWrite32(base + hw::kDmaTadr,
                        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain)));
        dmac->IoWrite32(base + hw::kDmaChcr, 0x145);
        benchmark::DoNotOptimize(rig->vu1.DataMemory()[100]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlocks * kBlockQwords * 16);
}
BENCHMARK(BM_Vif1ChainUnpackV4_32);

} // namespace

BENCHMARK_MAIN();
