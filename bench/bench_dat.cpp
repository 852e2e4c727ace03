// Archive entry loads against a plain read of the same bytes from a loose
// file, in the same run: "vs_loose_read" = archive speed / loose speed
// (higher is better). For a packed entry the loose side reads the same packed
// file and unpacks it in place (target at least 0.8).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "datfile.h"
#include "packed.h"
#include "platform/machine.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofilepak.h"

namespace {

std::string root;

std::vector<uint8_t> Text(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t g = 1;
    for (size_t k = 0; k < n; k++) {
        g = g * 1103515245 + 12345;
        v[k] =
            (g >> 20) % 7 == 0 && k > 64 ? v[k - 1 - (g >> 8) % 64] : uint8_t('a' + (g >> 16) % 26);
    }
    return v;
}

void Write(const std::string &name, const std::vector<uint8_t> &bytes) {
    std::ofstream f(root + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ArchiveLoad(benchmark::State &state) {
    const bool packed = state.range(0) != 0;
    const std::vector<uint8_t> data = Text(256 << 10);
    Write("BENCH.DAT", zotools::BuildDat({{"DATA/ENTRY.BIN", data, packed}}).bytes);
    const std::vector<uint8_t> loose = packed ? zotools::PackedEncode(data) : data;
    Write("LOOSE.BIN", loose);
    ZoDatFileInit();
    ZoDat *dat = ZoDatOpen("bench.dat", nullptr, nullptr);
    std::vector<uint8_t> buffer(data.size() + ZOPP_MARGIN);
    // Where a load in place puts the packed bytes: ending 256 beyond the data.
    uint8_t *at = packed ? buffer.data() + buffer.size() - loose.size() : buffer.data();
    double archive = 0, plain = 0;
    for (auto _ : state) {
        archive += Seconds([&] {
            benchmark::DoNotOptimize(
                ZoDatFileLoadBuffer(dat, "DATA/ENTRY.BIN", buffer.data(), int(buffer.size())));
        });
        plain += Seconds([&] {
            ZoFileHandle h = ZoFileOpen("loose.bin", ZOFILE_MODE_READ);
            benchmark::DoNotOptimize(ZoFileRead(h, at, int(loose.size())));
            ZoFileClose(h);
            if (packed)
                benchmark::DoNotOptimize(ZoPPUnpack(at, buffer.data()));
        });
    }
    ZoDatClose(dat);
    state.counters["vs_loose_read"] = plain / archive;
}
BENCHMARK(BM_ArchiveLoad)->Arg(0)->Arg(1);

int Run(int argc, char **argv) {
    ZoDebugMsgDisabled = 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    char dir[] = "/tmp/zobench-XXXXXX";
    if (!mkdtemp(dir))
        return 2;
    root = dir;
    hw::Config config;
    config.hostRoot = dir;
    hw::Boot(config);
    int status = hw::RunOnMainThread(Run, argc, argv);
    hw::Halt();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
