// The benchmark level played twice under its own recording, as the frame
// benchmark plays it: once with the GS model rasterising on the console's
// thread and once on worker threads, each in a child process of its own
// (the console model boots once a process), the two side by side. At the
// level's frames 100, 200 and 300 each run keeps the displayed picture (a
// BMP) and the whole of local memory in a folder of its own; the two runs
// must keep the same bytes. The folders are removed when they do.
//
// Usage: bench_level_pictures DISC (the benchmark disc)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/gameloop.h"
#include "platform/gs/gs_raster_mt.h"
#include "platform/machine.h"
#include "bench/bench_level.h"
#include "zofile.h"

// The program's entry routine (game/main.cpp).

namespace {

constexpr int32_t kFrames[] = {100, 200, 300};
constexpr int kKept = 3;

std::string Out; // the run's folder
bool Switched = false, RecordingLoaded = false, Failed = false;
int Kept = 0;

void Stop() {
    GameLoopRun.stopping = 1;
    GameSys.quit = 1;
}

void Keep(int32_t frame) {
    hw::Machine &m = *hw::Current();
    m.display.Capture();
    const std::string base = Out + "/frame" + std::to_string(frame);
    if (!m.display.WriteBmp(base + ".bmp"))
        Failed = true;
    const hw::GsMemory &mem = m.gs.memory();
    std::ofstream f(base + ".gsm", std::ios::binary);
    f.write(reinterpret_cast<const char *>(const_cast<hw::GsMemory &>(mem).Bytes()),
            hw::kGsMemSize);
    if (!f)
        Failed = true;
}

// Every frame: the benchmark level is asked for once the start level runs,
// its recording replaces the start level's as it starts, and the pictures
// are kept at their level frames.
void OnFrame() {
    if (Kept == kKept || Failed)
        return;
    const benchlevel::Step step =
        benchlevel::Advance(&Switched, &RecordingLoaded, "bench_level_pictures");
    if (step == benchlevel::Step::kNoRecording) {
        Failed = true;
        Stop();
    }
    if (step != benchlevel::Step::kPlaying)
        return;
    if (GameSys.levelFrameCount == kFrames[Kept]) {
        Keep(kFrames[Kept++]);
        if (Kept == kKept || Failed)
            Stop();
    }
}

int Play(const char *disc, const std::string &out, int threads, const char *argv0) {
    Out = out;
    hw::Config config;
    config.hostRoot = config.discRoot = disc;
    config.cardRoot = out + "/mc";
    config.gsThreads = threads;
    const int status = benchlevel::Play(config, OnFrame, argv0);
    if (Kept != kKept || Failed) {
        std::fprintf(stderr, "bench_level_pictures: %d threads: %d of %d frames kept\n", threads,
                     Kept, kKept);
        return 1;
    }
    return status;
}

pid_t Start(const char *disc, const std::string &out, int threads, const char *argv0) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int status = Play(disc, out, threads, argv0);
        std::fflush(stdout);
        _exit(status);
    }
    return child;
}

bool Ended(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::vector<char> Read(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_level_pictures DISC\n");
        return 2;
    }
    char folder[] = "/tmp/bench_level_picturesXXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("bench_level_pictures: mkdtemp");
        return 2;
    }
    const std::string work = folder;
    const int threads = std::max(3, hw::GsDefaultThreads());
    const std::string one = work + "/one", many = work + "/many";
    if (std::system(("mkdir -p '" + one + "/mc' '" + many + "/mc'").c_str()) != 0)
        return 2;
    const pid_t a = Start(argv[1], one, 1, argv[0]);
    const pid_t b = Start(argv[1], many, threads, argv[0]);
    const bool okA = Ended(a), okB = Ended(b);
    if (!okA || !okB) {
        std::printf("a run failed; its files are in %s\n", work.c_str());
        return 1;
    }
    int status = 0;
    for (int32_t frame : kFrames)
        for (const char *ext : {".bmp", ".gsm"}) {
            const std::string name = "/frame" + std::to_string(frame) + ext;
            const std::vector<char> x = Read(one + name), y = Read(many + name);
            if (x.empty() || x != y) {
                size_t at = 0;
                while (at < x.size() && at < y.size() && x[at] == y[at])
                    at++;
                std::printf("%s differs between 1 and %d threads (from byte %zu)\n",
                            name.c_str() + 1, threads, at);
                status = 1;
            }
        }
    if (status == 0) {
        std::printf("frames 100, 200 and 300 alike on 1 and %d threads\n", threads);
        if (std::system(("rm -rf '" + work + "'").c_str()) != 0)
            return 1;
    } else {
        std::printf("the runs' pictures are kept in %s\n", work.c_str());
    }
    return status;
}
