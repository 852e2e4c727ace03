// The whole frame of the sample level against the frame budget: the console
// model boots and the game starts on the sample disc as a host run does (the
// launcher's words of `make run`, the controls recording played back), the
// start level loads, and at frame kStartFrame the benchmark takes the main
// loop over and times the frames that follow as the loop runs them (game
// update, render, and the model's DMA, VIF, VU1 and GS work, which all
// completes inside the frame). Consecutive frames of one run are the same
// frames every run, so runs of the program compare (repetitions would time
// later frames). "ms_per_frame" is the mean frame,
// "vs_budget" = 4 ms / ms_per_frame, so higher is better; "raster_ms" is
// the part of the frame spent drawing pixels (the GS rasteriser, timed
// round each primitive), "prims" the primitives it drew a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "game/gameloop.h"
#include "game/framework/gamesys.h"
#include "platform/machine.h"

// The program's entry routine (game/main.cpp).
int BootstrapMain(int argc, char **argv);

namespace {

constexpr int32_t kStartFrame = 100; // the player has walked into the level
constexpr int kTimedFrames = 200;    // the rest of the recording's walk
constexpr double kBudgetMs = 4.0;

int HookRuns = 0;

using Clock = std::chrono::steady_clock;

// The machine's own rasteriser code, timed round every primitive.
class TimedRaster final : public hw::GsRasterBackend {
  public:
    void Init(hw::GsMemory *mem) { raster_.Init(mem); }
    void Draw(const hw::GsPrimitive &prim) override {
        const auto t0 = Clock::now();
        raster_.Draw(prim);
        spent_ += Clock::now() - t0;
        prims_++;
    }
    Clock::duration spent() const { return spent_; }
    uint64_t prims() const { return prims_; }

  private:
    hw::GsRasterizer raster_;
    Clock::duration spent_{};
    uint64_t prims_ = 0;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void LevelFrame(benchmark::State &state) {
    hw::Gs &gs = hw::Current()->gs;
    TimedRaster raster;
    raster.Init(&gs.memory());
    gs.SetBackend(&raster);
    const auto t0 = Clock::now();
    for (auto _ : state)
        GameFrame();
    const double frames = static_cast<double>(state.iterations());
    const double ms = Ms(Clock::now() - t0) / frames;
    gs.SetBackend(nullptr);
    state.counters["ms_per_frame"] = ms;
    state.counters["raster_ms"] = Ms(raster.spent()) / frames;
    state.counters["prims"] = static_cast<double>(raster.prims()) / frames;
    state.counters["vs_budget"] = kBudgetMs / ms;
}
BENCHMARK(LevelFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// At the start frame: the benchmarks run inside the loop, then the run stops
// with the level's ordinary unload.
void OnFrame() {
    if (GameLoopRun.frames != kStartFrame || HookRuns++)
        return;
    GameLoopRun.shotFrames = nullptr; // no picture files while timing
    benchmark::RunSpecifiedBenchmarks();
    GameLoopRun.stopping = 1;
    GameSys.quit = 1;
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    hw::Config config;
    config.hostRoot = config.discRoot = ZO_DISC_ROOT;
    hw::Machine &machine = hw::Boot(config);
    machine.console.SetSink([](const char *) {}); // the game's own lines stay out of the table
    GameLoopRun.frameHook = OnFrame;
    char *words[] = {argv[0],
                     const_cast<char *>("0"),
                     const_cast<char *>("0"),
                     const_cast<char *>("1"),
                     const_cast<char *>("300"),
                     const_cast<char *>("1800"),
                     const_cast<char *>("frames=100000"),
                     nullptr};
    const int status = hw::RunOnMainThread(BootstrapMain, 7, words);
    machine.console.SetSink(nullptr);
    hw::Halt();
    benchmark::Shutdown();
    if (!HookRuns) {
        std::fprintf(stderr, "bench_frame: the level never reached frame %d\n", kStartFrame);
        return 1;
    }
    return status;
}
