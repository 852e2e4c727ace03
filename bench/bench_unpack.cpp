// The unpacker against zlib's inflate and against a plain copy, on one sample
// file packed both ways, in the same run. Each counter is our speed over the
// baseline's (higher is better): "vs_zlib" (target at least 1.0) and
// "vs_memcpy".
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "packed.h"
#include "zofilepak.h"

namespace {

// The sample: text-like data, short random runs of letters and copies from up
// to 4 KB back.
std::vector<uint8_t> Sample(size_t n) {
    std::mt19937 g(1);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        if (g() % 4 == 0 || v.size() < 8) {
            for (int k = g() % 40; k-- > 0;)
                v.push_back(uint8_t('a' + g() % 26));
        } else {
            size_t off = 1 + g() % std::min<size_t>(v.size(), 4096), len = 2 + g() % 60;
            for (size_t k = 0; k < len; k++)
                v.push_back(v[v.size() - off]);
        }
    }
    v.resize(n);
    return v;
}

template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Unpacked in place, as a load leaves it; zlib inflates into its own buffer.
void BM_Unpack(benchmark::State &state) {
    const std::vector<uint8_t> data = Sample(size_t(state.range(0)));
    const std::vector<uint8_t> file = zotools::PackedEncode(data);
    // Raw deflate at zlib's best: no header and no checksum, as ours has none.
    std::vector<uint8_t> deflated(compressBound(uLong(data.size())) + 64);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<uint8_t *>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = deflated.data();
    z.avail_out = uInt(deflated.size());
    const bool packedByZlib = deflate(&z, Z_FINISH) == Z_STREAM_END;
    const size_t deflatedSize = z.total_out;
    deflateEnd(&z);
    z = {};
    if (!packedByZlib || inflateInit2(&z, -15) != Z_OK) {
        state.SkipWithError("zlib could not pack the sample");
        return;
    }
    std::vector<uint8_t> buffer(data.size() + ZOPP_MARGIN), copy(data.size());
    uint8_t *header = buffer.data() + buffer.size() - file.size();
    auto unpackOnce = [&] {
        std::memcpy(header, file.data(), file.size()); // as the read leaves it
        return Seconds([&] { benchmark::DoNotOptimize(ZoPPUnpack(header, buffer.data())); });
    };
    auto inflateOnce = [&] {
        return Seconds([&] {
            inflateReset(&z);
            z.next_in = deflated.data();
            z.avail_in = uInt(deflatedSize);
            z.next_out = copy.data();
            z.avail_out = uInt(copy.size());
            benchmark::DoNotOptimize(::inflate(&z, Z_FINISH));
        });
    };
    unpackOnce();
    inflateOnce();
    if (std::memcmp(buffer.data(), data.data(), data.size()) != 0 ||
        std::memcmp(copy.data(), data.data(), data.size()) != 0) {
        inflateEnd(&z);
        state.SkipWithError("a decoder's bytes differ from the sample");
        return;
    }
    double unpack = 0, inflate = 0, plain = 0;
    auto plainOnce = [&] {
        benchmark::DoNotOptimize(copy.data());
        const double t = Seconds([&] { std::memcpy(copy.data(), data.data(), data.size()); });
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        return t;
    };
    // All three on the same clock in every iteration, in an order that turns
    // each time, so that none always follows the same one's cache state.
    int first = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            switch ((first + k) % 3) {
            case 0:
                unpack += unpackOnce();
                break;
            case 1:
                inflate += inflateOnce();
                break;
            default:
                plain += plainOnce();
                break;
            }
        }
        first = (first + 1) % 3;
    }
    inflateEnd(&z);
    state.counters["vs_zlib"] = inflate / unpack;
    state.counters["vs_memcpy"] = plain / unpack;
    state.counters["packed/unpacked"] = double(file.size()) / double(data.size());
    state.counters["zlib/unpacked"] = double(deflatedSize) / double(data.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Unpack)->Arg(64 << 10)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
