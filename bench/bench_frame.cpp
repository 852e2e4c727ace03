// The whole frame against the frame budget, on two levels, each in its own
// process (the console model boots once a process): the console model boots
// and the game starts on a disc as a host run does (the launcher's words of
// `make run`), and the benchmark takes the main loop over at a level frame
// and times the frames that follow as the loop runs them (game update,
// render, and the model's DMA, VIF, VU1 and GS work, which all completes
// inside the frame). Consecutive frames of one run are the same frames
// every run, so runs of the program compare (repetitions would time later
// frames).
//
// LevelFrame: the sample level on the sample disc under its controls
// recording, from frame 100. "ms_per_frame" is the mean frame,
// "vs_budget" = 4 ms / ms_per_frame, so higher is better; "raster_ms" is the
// part of the frame spent drawing pixels (the GS rasteriser, timed round
// each primitive), "prims" the primitives it drew a frame.
//
// BenchLevelFrame: the benchmark level ("Bench1", on the benchmark disc: the
// sample disc with that level added), reached from the start level by the
// game's own level change and played under its own recording Bench.Rec, from
// its level frame 100, once with the GS model rasterising on the console's
// thread ("threads" 1) and once on its worker threads (the machine's
// default number), each in its own process. Per frame: "ms_per_frame",
// "vs_realtime" = 16.667 ms (the console's 60 Hz frame) / ms_per_frame, and
// the load drawn:
// "prims", "triangles", "pixels" (the pixels the rasteriser covers inside
// the scissor, depth-tested or not, so depth complexity counts),
// "creatures" and "particles" (live). Each frame is timed up to the end of
// its drawing (worker threads may still be drawing when the loop's frame
// returns), and the load is counted between the timed frames, so counting
// costs the timed figure nothing but a copy of each primitive's corners
// into memory that stays in cache from frame to frame.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <vector>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/creature.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/gameloop.h"
#include "gameapi/gamelib/debris_local.h"
#include "platform/gs/gs_raster_mt.h"
#include "platform/gs/gs_regs.h"
#include "platform/machine.h"
#include "bench/bench_level.h"
#include "zofile.h"

// The program's entry routine (game/main.cpp).

namespace {

constexpr int32_t kStartFrame = 100; // the player has walked into the level
constexpr int kTimedFrames = 200;    // the rest of the recording's walk
constexpr double kBudgetMs = 4.0;
constexpr double kRealtimeMs = 1000.0 / 60.0;

enum class Which { kSample, kBench };
Which Run = Which::kSample;
int GsThreads = 1; // the benchmark level's run
int HookRuns = 0;
bool Switched = false, RecordingLoaded = false;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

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

// What the load count needs of a primitive: its kind, corners and scissor
// (an index into the scissors kept beside: few primitives change it).
struct PrimCorners {
    int32_t x[3], y[3];
    hw::GsPrimType type;
    uint32_t scissor;
};

// The same, as the run keeps it: corners as 16-bit values, kind in the low
// byte of the tail and scissor above. Corners outside 16 bits (the window
// position reaches 17) and scissors beyond 24 bits are kept whole beside,
// the record then holding their index under the kind kWide.
struct alignas(16) PackedCorners {
    int16_t x[3], y[3];
    uint32_t tail;
};
static_assert(sizeof(PackedCorners) == 16 && offsetof(PackedCorners, tail) == 12);
constexpr uint32_t kWide = 0xff;

// The machine's rasteriser (on threads or not), each primitive's corners
// kept for the count, in memory written before the run (fresh pages would
// fault inside the timed frames).
class CountedRaster final : public hw::GsRasterBackend {
  public:
    void Init(hw::GsMemory *mem, int threads, size_t prims) {
        if (threads > 1) {
            threaded_ = std::make_unique<hw::GsThreadedRaster>(threads);
            threaded_->Init(mem);
            out_ = threaded_.get();
        } else {
            raster_.Init(mem);
            out_ = &raster_;
        }
        kept_.resize(prims);
    }
    void Draw(const hw::GsPrimitive &p) override {
        out_->Draw(p);
        if (p.env.serial != serial_ || !p.env.serial) {
            serial_ = p.env.serial;
            if (scissors_.empty() || scissors_.back() != p.env.scissor)
                scissors_.push_back(p.env.scissor);
        }
        if (count_ == kept_.size())
            kept_.resize(2 * kept_.size());
        const __m128i lo = _mm_setr_epi32(p.v[0].x, p.v[1].x, p.v[2].x, p.v[0].y),
                      hi = _mm_setr_epi32(p.v[1].y, p.v[2].y, 0, 0);
        // Each value fits 16 bits signed when adding 0x8000 leaves the top
        // half clear.
        const __m128i bias = _mm_set1_epi32(0x8000);
        const __m128i top =
            _mm_srli_epi32(_mm_or_si128(_mm_add_epi32(lo, bias), _mm_add_epi32(hi, bias)), 16);
        const uint32_t scissor = uint32_t(scissors_.size() - 1);
        PackedCorners *to = &kept_[count_++];
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(top, _mm_setzero_si128())) == 0xffff &&
            scissor < (1u << 24)) {
            const __m128i packed = _mm_packs_epi32(lo, hi);
            // Past the caches: the records are read only after the run.
            _mm_stream_si128(
                reinterpret_cast<__m128i *>(to),
                _mm_insert_epi16(
                    _mm_insert_epi16(packed, int(uint32_t(p.type)) | int(scissor << 8 & 0xff00), 6),
                    int(scissor >> 8), 7));
            return;
        }
        const PrimCorners wide = {
            {p.v[0].x, p.v[1].x, p.v[2].x}, {p.v[0].y, p.v[1].y, p.v[2].y}, p.type, scissor};
        const uint32_t at = uint32_t(wide_.size());
        wide_.push_back(wide);
        std::memcpy(to, &at, sizeof(at));
        to->tail = kWide;
    }
    void Sync() override { out_->Sync(); }
    bool PagesFree(uint32_t first, uint32_t last, bool write) override {
        return out_->PagesFree(first, last, write);
    }
    bool PagesKnownFree(uint32_t first, uint32_t last, bool write) override {
        return out_->PagesKnownFree(first, last, write);
    }
    void Order(uint32_t first, uint32_t last, std::function<void()> work) override {
        out_->Order(first, last, std::move(work));
    }
    void OrderParts(uint32_t first, uint32_t last, uint64_t key,
                    std::function<void(uint32_t, uint32_t)> work) override {
        out_->OrderParts(first, last, key, std::move(work));
    }
    uint64_t DrawTicket() override { return out_->DrawTicket(); }
    bool DrawnSince(uint32_t first, uint32_t last, uint64_t ticket) override {
        return out_->DrawnSince(first, last, ticket);
    }
    // Each primitive's corners kept so far, in drawing order.
    template <typename Fn> void ForEach(Fn &&fn) const {
        for (size_t i = 0; i < count_; i++) {
            const PackedCorners &k = kept_[i];
            if ((k.tail & 0xff) == kWide) {
                uint32_t at;
                std::memcpy(&at, &k, sizeof(at));
                fn(wide_[at]);
                continue;
            }
            const PrimCorners c = {{k.x[0], k.x[1], k.x[2]},
                                   {k.y[0], k.y[1], k.y[2]},
                                   hw::GsPrimType(k.tail & 0xff),
                                   k.tail >> 8};
            fn(c);
        }
    }
    size_t size() const { return count_; }
    uint64_t Scissor(const PrimCorners &c) const { return scissors_[c.scissor]; }

  private:
    hw::GsRasterizer raster_;
    std::unique_ptr<hw::GsThreadedRaster> threaded_;
    hw::GsRasterBackend *out_ = &raster_;
    std::vector<PackedCorners> kept_;
    size_t count_ = 0;
    std::vector<PrimCorners> wide_;
    std::vector<uint64_t> scissors_;
    uint64_t serial_ = 0;
};

int CeilDiv16(int64_t v) {
    return static_cast<int>(v >= 0 ? (v + 15) / 16 : -((-v) / 16));
}
int FloorDiv16(int64_t v) {
    return static_cast<int>(v >= 0 ? v / 16 : -((-v + 15) / 16));
}
int64_t FloorDiv(int64_t a, int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t CeilDiv(int64_t a, int64_t b) { // b > 0
    return -FloorDiv(-a, b);
}

// The pixels a primitive covers inside its scissor, by the rasteriser's
// rules: pixel centres at whole coordinates, top and left edges owning
// theirs, a sprite's box half open.
uint64_t Covered(const PrimCorners &p, uint64_t scissor) {
    const int sx0 = int(hw::gsf::kScissorX0.Get(scissor)),
              sx1 = int(hw::gsf::kScissorX1.Get(scissor)),
              sy0 = int(hw::gsf::kScissorY0.Get(scissor)),
              sy1 = int(hw::gsf::kScissorY1.Get(scissor));
    switch (p.type) {
    case hw::GsPrimType::kPoint:
        return 1;
    case hw::GsPrimType::kLine:
    case hw::GsPrimType::kLineStrip: {
        const int n = std::max(std::abs((p.x[1] - p.x[0]) / 16), std::abs((p.y[1] - p.y[0]) / 16));
        return uint64_t(n);
    }
    case hw::GsPrimType::kSprite: {
        const int x0 = std::max(CeilDiv16(std::min(p.x[0], p.x[1])), sx0),
                  x1 = std::min(CeilDiv16(std::max(p.x[0], p.x[1])), sx1 + 1),
                  y0 = std::max(CeilDiv16(std::min(p.y[0], p.y[1])), sy0),
                  y1 = std::min(CeilDiv16(std::max(p.y[0], p.y[1])), sy1 + 1);
        return x0 < x1 && y0 < y1 ? uint64_t(x1 - x0) * uint64_t(y1 - y0) : 0;
    }
    case hw::GsPrimType::kTriangle:
    case hw::GsPrimType::kTriStrip:
    case hw::GsPrimType::kTriFan:
        break;
    default:
        return 0;
    }
    int idx[3] = {0, 1, 2};
    const int64_t area =
        int64_t(p.x[1] - p.x[0]) * (p.y[2] - p.y[0]) - int64_t(p.x[2] - p.x[0]) * (p.y[1] - p.y[0]);
    if (area == 0)
        return 0;
    if (area < 0)
        std::swap(idx[1], idx[2]);
    const int y0 = std::max(CeilDiv16(std::min({p.y[0], p.y[1], p.y[2]})), sy0),
              y1 = std::min(FloorDiv16(std::max({p.y[0], p.y[1], p.y[2]})), sy1),
              bx0 = std::max(CeilDiv16(std::min({p.x[0], p.x[1], p.x[2]})), sx0),
              bx1 = std::min(FloorDiv16(std::max({p.x[0], p.x[1], p.x[2]})), sx1);
    uint64_t n = 0;
    for (int y = y0; y <= y1; y++) {
        int64_t lo = bx0, hi = bx1;
        for (int i = 0; i < 3; i++) {
            const int a = idx[i], b = idx[(i + 1) % 3];
            const int64_t dx = p.x[b] - p.x[a], dy = p.y[b] - p.y[a];
            const int64_t bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : -1;
            const int64_t k = dx * (int64_t(y) * 16 - p.y[a]) + dy * p.x[a] + bias;
            if (dy < 0)
                lo = std::max(lo, CeilDiv(-k, -dy * 16));
            else if (dy > 0)
                hi = std::min(hi, FloorDiv(k, dy * 16));
            else if (k < 0)
                hi = lo - 1;
        }
        if (hi >= lo)
            n += uint64_t(hi - lo + 1);
    }
    return n;
}

// Particles whose age lies inside their life on either debris clock.
int LiveParticles() {
    int n = 0;
    for (DebrisKey *k = Deb.active; k; k = k->next)
        for (int i = 0; i < k->capacity; i++) {
            const DebrisParticle *p = DebrisKeyParticle(k, i);
            if (!p || p->rate <= 0.0f)
                continue;
            for (float clock : Deb.clock) {
                const float age = (clock - p->birth) * p->rate;
                if (age >= 0.0f && age < 64.0f) {
                    n++;
                    break;
                }
            }
        }
    return n;
}

int Creatures() {
    int n = 0;
    if (TheCreatureManager)
        for (const Creature *c = TheCreatureManager->creatures.head; c; c = c->link.next)
            n++;
    return n;
}

void BenchLevelFrame(benchmark::State &state) {
    hw::Gs &gs = hw::Current()->gs;
    CountedRaster raster;
    // The frames follow each other as a game's do, one frame's drawing
    // going on under the next one's start, and the last one's finished in
    // its time; the load is counted after them, from every frame's corners.
    raster.Init(&gs.memory(), GsThreads, size_t(kTimedFrames) << 15);
    gs.SetBackend(&raster);
    int64_t creatures = 0, particles = 0;
    uint64_t triangles = 0, pixels = 0;
    Clock::duration spent{};
    int64_t frame = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
        GameFrame();
        if (++frame == state.max_iterations)
            raster.Sync();
        creatures += Creatures();
        particles += LiveParticles();
        const auto t1 = Clock::now();
        spent += t1 - t0;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        t0 = t1;
    }
    gs.SetBackend(nullptr);
    raster.ForEach([&](const PrimCorners &p) {
        pixels += Covered(p, raster.Scissor(p));
        triangles += hw::GsIsTriangle(p.type);
    });
    const uint64_t prims = raster.size();
    const double frames = static_cast<double>(state.iterations());
    const double ms = Ms(spent) / frames;
    state.counters["ms_per_frame"] = ms;
    state.counters["vs_realtime"] = kRealtimeMs / ms;
    state.counters["prims"] = static_cast<double>(prims) / frames;
    state.counters["triangles"] = static_cast<double>(triangles) / frames;
    state.counters["pixels"] = static_cast<double>(pixels) / frames;
    state.counters["creatures"] = static_cast<double>(creatures) / frames;
    state.counters["particles"] = static_cast<double>(particles) / frames;
    state.counters["threads"] = GsThreads;
}

void Timed() {
    GameLoopRun.shotFrames = nullptr; // no picture files while timing
    if (Run == Which::kSample)
        benchmark::RegisterBenchmark("LevelFrame", LevelFrame)
            ->Iterations(kTimedFrames)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    else
        benchmark::RegisterBenchmark(GsThreads > 1 ? "BenchLevelFrame/threaded" : "BenchLevelFrame",
                                     BenchLevelFrame)
            ->Iterations(kTimedFrames)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    GameLoopRun.stopping = 1;
    GameSys.quit = 1;
}

// Every frame: the benchmark level is asked for once the start level runs,
// its recording replaces the start level's as it starts, and at the start
// frame the benchmarks run inside the loop, then the run stops with the
// level's ordinary unload.
void OnFrame() {
    if (HookRuns)
        return;
    if (Run == Which::kSample) {
        if (GameLoopRun.frames == kStartFrame && !HookRuns++)
            Timed();
        return;
    }
    const benchlevel::Step step = benchlevel::Advance(&Switched, &RecordingLoaded, "bench_frame");
    if (step == benchlevel::Step::kNoRecording) {
        HookRuns++;
        GameLoopRun.stopping = 1;
        GameSys.quit = 1;
    }
    if (step != benchlevel::Step::kPlaying)
        return;
    if (GameSys.levelFrameCount == kStartFrame && !HookRuns++)
        Timed();
}

int RunLevel(Which which, const char *discRoot, const char *argv0) {
    Run = which;
    hw::Config config;
    config.gsThreads = which == Which::kBench ? GsThreads : 1;
    config.hostRoot = config.discRoot = discRoot;
    const int status = benchlevel::Play(config, OnFrame, argv0);
    if (!HookRuns) {
        std::fprintf(stderr, "bench_frame: the %s level never reached frame %d\n",
                     which == Which::kSample ? "sample" : "benchmark", kStartFrame);
        return 1;
    }
    return status;
}

// One level run in a child process; true when it ended well.
bool InChild(Which which, const char *discRoot, const char *argv0) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("bench_frame: fork");
        return false;
    }
    if (child == 0) {
        const int status = RunLevel(which, discRoot, argv0);
        benchmark::Shutdown();
        std::fflush(stdout);
        _exit(status);
    }
    int childStatus = 0;
    if (waitpid(child, &childStatus, 0) != child)
        return false;
    return WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0;
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // The sample level and the benchmark level on one thread in child
    // processes, then the benchmark level on the GS model's threads here.
    bool ok = InChild(Which::kSample, ZO_DISC_ROOT, argv[0]);
    GsThreads = 1;
    ok = InChild(Which::kBench, ZO_BENCH_DISC_ROOT, argv[0]) && ok;
    GsThreads = hw::GsDefaultThreads();
    int status = 0;
    if (GsThreads > 1)
        status = RunLevel(Which::kBench, ZO_BENCH_DISC_ROOT, argv[0]);
    benchmark::Shutdown();
    return status != 0 ? status : (ok ? 0 : 1);
}
