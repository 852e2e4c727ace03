// The whole frame against the frame budget, on two levels, each run in a
// process of its own (the console model boots once a process): the console
// model boots and the game starts on a disc as a host run does (the
// launcher's words of `make run`), and the run takes the main loop over at
// a level frame and times the frames that follow as the loop runs them
// (game update, render, and the model's DMA, VIF, VU1 and GS work, which
// all completes inside the frame). Consecutive frames of one run are the
// same frames every run, so runs of the program compare (repetitions would
// time later frames). Each benchmark here starts its runs and reports the
// frames they timed, so every case's counters reach one output (and
// `--benchmark_out`); the CPU column is this process's, not the run's.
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
// its level frame 100, with the GS model rasterising on the console's
// thread ("threads" 1); BenchLevelFrame/threaded on its worker threads (the
// machine's default number), BenchLevelFrame/threaded/6 on six (the default
// on an eight-core machine; left out where the default is six). Per frame:
// "ms_per_frame", "vs_realtime" = 16.667 ms (the console's 60 Hz frame) /
// ms_per_frame, and the load drawn: "prims", "triangles", "pixels" (the
// pixels the rasteriser covers inside the scissor, depth-tested or not, so
// depth complexity counts), "creatures" and "particles" (live); "rss_mb" is
// the run's peak resident memory. Each frame is timed up to the end of its
// drawing (worker threads may still be drawing when the loop's frame
// returns), and the load is counted between the timed frames, so counting
// costs the timed figure nothing but a copy of each primitive's corners
// into memory that stays in cache from frame to frame.
//
// BenchLevelFrame/threaded/busy: the same on a busy machine. Each of its two
// runs keeps as many threads spinning as the machine has cores while it
// times its frames (stopped once they are timed, and by themselves after a
// bound); one run on one thread ("one_thread_busy_ms"), one on the default
// workers. "vs_one_thread_busy" = one_thread_busy_ms / ms_per_frame: the
// workers should never lose to one thread under the same load.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <string>
#include <thread>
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
bool Busy = false; // the run keeps the machine's cores busy while it times
int HookRuns = 0;
bool Switched = false, RecordingLoaded = false;

// What a run sends back from its process: each frame's time and the
// counters of its figures (those of its level's benchmark, in order).
struct Measured {
    int32_t frames = 0;
    double seconds[kTimedFrames] = {};
    double ms = 0, rasterMs = 0, prims = 0, triangles = 0, pixels = 0, creatures = 0, particles = 0,
           rssMb = 0;
};
Measured Result;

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

// The process's peak resident memory in MB.
double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0; // kB on Linux
}

// Threads that keep the machine's cores busy while a run times its frames:
// each spins on arithmetic until told to stop, and stops by itself after a
// bound, so a run that dies leaves nothing spinning.
class BusyCores {
  public:
    explicit BusyCores(unsigned count) {
        const auto until = Clock::now() + std::chrono::seconds(kBoundSeconds);
        for (unsigned i = 0; i < count; i++)
            threads_.emplace_back([this, until, i] {
                uint64_t x = i + 1;
                while (!stop_.load(std::memory_order_relaxed) && Clock::now() < until)
                    for (int k = 0; k < 4096; k++)
                        x = x * 6364136223846793005ull + 1442695040888963407ull;
                sink_.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~BusyCores() {
        stop_.store(true);
        for (std::thread &t : threads_)
            t.join();
    }
    static unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

  private:
    static constexpr int kBoundSeconds = 120;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sink_{0};
    std::vector<std::thread> threads_;
};

void LevelFrame() {
    hw::Gs &gs = hw::Current()->gs;
    TimedRaster raster;
    raster.Init(&gs.memory());
    gs.SetBackend(&raster);
    auto t0 = Clock::now();
    const auto start = t0;
    for (int i = 0; i < kTimedFrames; i++) {
        GameFrame();
        const auto t1 = Clock::now();
        Result.seconds[i] = std::chrono::duration<double>(t1 - t0).count();
        t0 = t1;
    }
    const double frames = kTimedFrames;
    Result.frames = kTimedFrames;
    Result.ms = Ms(t0 - start) / frames;
    gs.SetBackend(nullptr);
    Result.rasterMs = Ms(raster.spent()) / frames;
    Result.prims = static_cast<double>(raster.prims()) / frames;
}

// What the load count needs of a primitive: its kind, corners and scissor
// (an index into the scissors kept beside: few primitives change it).
struct PrimCorners {
    int32_t x[3], y[3];
    hw::GsPrimType type;
    uint32_t scissor;
};

// The same, as the run keeps it: corners as 16-bit values (x and y of each
// in turn, as the primitive holds them), kind in the low byte of the tail
// and scissor above. Corners outside 16 bits (the window position reaches
// 17) and scissors beyond 24 bits are kept whole beside, the record then
// holding their index under the kind kWide.
struct alignas(16) PackedCorners {
    int16_t xy[6];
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
        Count(p);
    }
    void DrawSprites(const hw::GsPrimitive *prims, int n) override {
        out_->DrawSprites(prims, n);
        for (int i = 0; i < n; i++)
            Count(prims[i]);
    }
    void Count(const hw::GsPrimitive &p) {
        // The scissor compared with the last one kept, every primitive: it
        // seldom changes, so the branch is foreseen (the serial changes with
        // every other register and was not), and it is read in two 32-bit
        // halves as the register side wrote it (one 64-bit load of the two
        // would wait for both stores to reach the cache).
        uint32_t now[2];
        std::memcpy(now, &p.env.scissor, sizeof now);
        if ((now[0] ^ scissor_[0]) | (now[1] ^ scissor_[1]) || scissors_.empty()) {
            scissor_[0] = now[0];
            scissor_[1] = now[1];
            scissors_.push_back(p.env.scissor);
        }
        if (count_ == kept_.size())
            kept_.resize(2 * kept_.size());
        // Each corner's x and y lie side by side: three 8-byte loads.
        static_assert(offsetof(hw::GsVertex, y) == offsetof(hw::GsVertex, x) + 4);
        const auto corner = [&p](int i) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&p.v[i].x));
        };
        const __m128i lo = _mm_unpacklo_epi64(corner(0), corner(1)), hi = corner(2);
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
            const PrimCorners c = {{k.xy[0], k.xy[2], k.xy[4]},
                                   {k.xy[1], k.xy[3], k.xy[5]},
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
    uint32_t scissor_[2] = {}; // the last one kept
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

void BenchLevelFrame() {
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
    {
        std::unique_ptr<BusyCores> busy;
        if (Busy)
            busy = std::make_unique<BusyCores>(BusyCores::Cores());
        auto t0 = Clock::now();
        for (int i = 0; i < kTimedFrames; i++) {
            GameFrame();
            if (i == kTimedFrames - 1)
                raster.Sync();
            creatures += Creatures();
            particles += LiveParticles();
            const auto t1 = Clock::now();
            spent += t1 - t0;
            Result.seconds[i] = std::chrono::duration<double>(t1 - t0).count();
            t0 = t1;
        }
    }
    gs.SetBackend(nullptr);
    raster.ForEach([&](const PrimCorners &p) {
        pixels += Covered(p, raster.Scissor(p));
        triangles += hw::GsIsTriangle(p.type);
    });
    const double frames = kTimedFrames;
    Result.frames = kTimedFrames;
    Result.ms = Ms(spent) / frames;
    Result.prims = static_cast<double>(raster.size()) / frames;
    Result.triangles = static_cast<double>(triangles) / frames;
    Result.pixels = static_cast<double>(pixels) / frames;
    Result.creatures = static_cast<double>(creatures) / frames;
    Result.particles = static_cast<double>(particles) / frames;
}

void Timed() {
    GameLoopRun.shotFrames = nullptr; // no picture files while timing
    if (Run == Which::kSample)
        LevelFrame();
    else
        BenchLevelFrame();
    GameLoopRun.stopping = 1;
    GameSys.quit = 1;
}

// Every frame: the benchmark level is asked for once the start level runs,
// its recording replaces the start level's as it starts, and at the start
// frame the frames are timed inside the loop, then the run stops with the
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
    if (!HookRuns || Result.frames != kTimedFrames) {
        std::fprintf(stderr, "bench_frame: the %s level never reached frame %d\n",
                     which == Which::kSample ? "sample" : "benchmark", kStartFrame);
        return 1;
    }
    Result.rssMb = PeakRssMb();
    return status;
}

const char *Argv0 = "bench_frame";
bool Failed = false; // a run did not end well: the program fails

// One level run in a process of its own, on threads GS threads (busy: with
// every core kept busy); false with a message when it did not end well.
bool InChild(Which which, int threads, bool busy, Measured &out, std::string &why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        Failed = true;
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        Failed = true;
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        GsThreads = threads;
        Busy = busy;
        const int status =
            RunLevel(which, which == Which::kSample ? ZO_DISC_ROOT : ZO_BENCH_DISC_ROOT, Argv0);
        const char *at = reinterpret_cast<const char *>(&Result);
        size_t left = status == 0 ? sizeof Result : 0;
        while (left > 0) {
            const ssize_t n = write(fds[1], at, left);
            if (n <= 0 && errno != EINTR)
                break;
            if (n > 0) {
                at += n;
                left -= static_cast<size_t>(n);
            }
        }
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status != 0 ? status : (left == 0 ? 0 : 1));
    }
    close(fds[1]);
    char *at = reinterpret_cast<char *>(&out);
    size_t got = 0;
    while (got < sizeof out) {
        const ssize_t n = read(fds[0], at + got, sizeof out - got);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
        if (n > 0)
            got += static_cast<size_t>(n);
    }
    close(fds[0]);
    int childStatus = 0;
    if (waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) ||
        WEXITSTATUS(childStatus) != 0 || got != sizeof out || out.frames != kTimedFrames) {
        why = "the level's run failed";
        Failed = true;
        return false;
    }
    return true;
}

// The run's frames as the benchmark's iterations.
void Report(benchmark::State &state, const Measured &m) {
    int i = 0;
    for (auto _ : state)
        state.SetIterationTime(m.seconds[i++ % kTimedFrames]);
}

void SampleLevel(benchmark::State &state) {
    Measured m;
    std::string why;
    if (!InChild(Which::kSample, 1, false, m, why))
        return state.SkipWithError(why.c_str());
    Report(state, m);
    state.counters["ms_per_frame"] = m.ms;
    state.counters["raster_ms"] = m.rasterMs;
    state.counters["prims"] = m.prims;
    state.counters["vs_budget"] = kBudgetMs / m.ms;
    state.counters["rss_mb"] = m.rssMb;
}

void BenchCounters(benchmark::State &state, const Measured &m, int threads) {
    state.counters["ms_per_frame"] = m.ms;
    state.counters["vs_realtime"] = kRealtimeMs / m.ms;
    state.counters["prims"] = m.prims;
    state.counters["triangles"] = m.triangles;
    state.counters["pixels"] = m.pixels;
    state.counters["creatures"] = m.creatures;
    state.counters["particles"] = m.particles;
    state.counters["threads"] = threads;
    state.counters["rss_mb"] = m.rssMb;
}

void BenchLevel(benchmark::State &state, int threads) {
    Measured m;
    std::string why;
    if (!InChild(Which::kBench, threads, false, m, why))
        return state.SkipWithError(why.c_str());
    Report(state, m);
    BenchCounters(state, m, threads);
}

void BenchLevelBusy(benchmark::State &state, int threads) {
    Measured one, many;
    std::string why;
    if (!InChild(Which::kBench, 1, true, one, why) ||
        !InChild(Which::kBench, threads, true, many, why))
        return state.SkipWithError(why.c_str());
    Report(state, many);
    BenchCounters(state, many, threads);
    state.counters["busy_threads"] = BusyCores::Cores();
    state.counters["one_thread_busy_ms"] = one.ms;
    state.counters["vs_one_thread_busy"] = one.ms / many.ms;
}

benchmark::internal::Benchmark *Frames(benchmark::internal::Benchmark *b) {
    return b->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseManualTime();
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    Argv0 = argv[0];
    // Each benchmark runs its level in processes of its own.
    constexpr int kSixWorkers = 6;
    const int threads = hw::GsDefaultThreads();
    Frames(benchmark::RegisterBenchmark("LevelFrame", SampleLevel));
    Frames(benchmark::RegisterBenchmark("BenchLevelFrame", BenchLevel, 1));
    if (threads > 1)
        Frames(benchmark::RegisterBenchmark("BenchLevelFrame/threaded", BenchLevel, threads));
    if (threads != kSixWorkers)
        Frames(benchmark::RegisterBenchmark("BenchLevelFrame/threaded/6", BenchLevel, kSixWorkers));
    Frames(benchmark::RegisterBenchmark("BenchLevelFrame/threaded/busy", BenchLevelBusy,
                                        std::max(threads, 2)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Failed ? 1 : 0;
}
