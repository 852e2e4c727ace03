// The kernel's interrupt point and the baton hand-over, against simple
// baselines timed in the same run: an uncontended mutex lock and unlock for
// Poll ("vs_mutex_lock" = Poll speed / lock speed), and a host
// condition-variable ping-pong between two threads for the semaphore
// hand-over ("vs_cv_ping_pong" = hand-over speed / ping-pong speed); higher is
// better. Runs on the main console thread.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/machine.h"
#include "console_main.h"

namespace {

namespace k = hw::kernel;

void BM_Poll(benchmark::State &state) {
    std::mutex mu;
    double pollNs = 0, lockNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            k::Poll();
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) {
            mu.lock();
            benchmark::ClobberMemory();
            mu.unlock();
        }
        auto t2 = std::chrono::steady_clock::now();
        pollNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        lockNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["vs_mutex_lock"] = lockNs / pollNs;
    state.counters["poll_ns"] = pollNs / (1000.0 * state.iterations());
}
BENCHMARK(BM_Poll);

struct PingPong {
    int ping = 0, pong = 0;
    bool stop = false;
};
void Ponger(void *p) {
    auto *pp = static_cast<PingPong *>(p);
    while (k::WaitSema(pp->ping) == pp->ping && !pp->stop)
        k::SignalSema(pp->pong);
}

void BM_SemaphoreHandOver(benchmark::State &state) {
    hw::Machine &m = *hw::Current();
    PingPong pp{k::CreateSema(1, 0), k::CreateSema(1, 0)};
    constexpr uint32_t kStack = 0x10000;
    void *stack = m.sysheap.AllocAligned(kStack, 16);
    int id = k::CreateThread(Ponger, stack, kStack, 10, &pp);
    k::StartThread(id);

    std::mutex mu;
    std::condition_variable cv;
    int turn = 0; // 0: host main, 1: host partner, 2: stop
    std::thread partner([&] {
        std::unique_lock<std::mutex> lk(mu);
        for (;;) {
            cv.wait(lk, [&] { return turn != 0; });
            if (turn == 2)
                return;
            turn = 0;
            cv.notify_all();
        }
    });
    double kernelNs = 0, hostNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            k::SignalSema(pp.ping); // the more urgent ponger runs at once
            k::WaitSema(pp.pong);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            std::unique_lock<std::mutex> lk(mu);
            turn = 1;
            cv.notify_all();
            cv.wait(lk, [&] { return turn == 0; });
        }
        auto t2 = std::chrono::steady_clock::now();
        kernelNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        hostNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    {
        std::lock_guard<std::mutex> lk(mu);
        turn = 2;
        cv.notify_all();
    }
    partner.join();
    pp.stop = true;
    k::SignalSema(pp.ping);
    k::DeleteThread(id);
    m.sysheap.Free(stack);
    k::DeleteSema(pp.ping);
    k::DeleteSema(pp.pong);
    state.counters["vs_cv_ping_pong"] = hostNs / kernelNs;
    state.counters["round_trip_ns"] = kernelNs / (100.0 * state.iterations());
}
BENCHMARK(BM_SemaphoreHandOver);

} // namespace

int main(int argc, char **argv) {
    return zobench::MainOnConsole(argc, argv);
}
