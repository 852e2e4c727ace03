#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace hw {

namespace {
Machine *g_machine = nullptr;
} // namespace

bool Machine::Init(const Config &config) {
    config_ = config;
    if (!mem.Init(config.mapAliases))
        return false;
    sysheap.Init(kMainMemBase, kStackGuard);
    clock.Init(config.virtualTime);
    sched.Init(&clock);
    kernel.Init(this);
    timers.Init(this);
    timing.Init(this);
    iop.Init(this);
    hostfs.SetRoot(config.hostRoot);
    cdvd.SetRoot(config.discRoot);
    hostfs.SetDisc(&cdvd);
    mc.SetRoot(config.cardRoot);
    InitGraphicsPath();
    InitTiming();
    return true;
}

void Machine::InitGraphicsPath() {
    gs.Init();
    display.Init(&gs);
    gif.Init();
    gif.SetSink(&gs);
    vu0.Init();
    vu1.Init(&gif);
    vif0.Init(0, &vu0, nullptr);
    vif1.Init(1, &vu1, &gif);
    dmac.Init(&mem, &vif0, &vif1, &gif);
    vif0.raiseIntc = [this](int cause) { dmac.RaiseIntc(cause); };
    vif1.raiseIntc = [this](int cause) { dmac.RaiseIntc(cause); };
    bus.Reset();
    dmac.MapInto(bus);
    bus.Map(kVif0RegBase, kVifRegSize, &vif0);
    bus.Map(kVif1RegBase, kVifRegSize, &vif1);
    bus.Map(kVif0FifoBase, kVifFifoSize, &vif0);
    bus.Map(kVif1FifoBase, kVifFifoSize, &vif1);
    bus.Map(kGifRegBase, kGifRegSize, &gif);
    bus.Map(kGifFifoBase, kGifFifoSize, &gif);
    bus.Map(kGsPrivBase, kGsPrivSize, &gs);
}

// Every timed thing goes through the one scheduler and the kernel's causes.
void Machine::InitTiming() {
    dmac.schedule = [this](uint64_t cycles, std::function<void()> done) {
        sched.ScheduleAfter(cycles, std::move(done));
    };
    dmac.raiseDmac = [this](int channel) { kernel.RaiseDmac(channel); };
    dmac.raiseIntc = [this](int cause) { kernel.Raise(cause); };
    bus.Map(kTimerBase, kTimerUnits * kTimerStride, &timers);
    gs.onInterrupt = [this] { kernel.Raise(kIntcGs); };
    timing.AddListener([this](bool start, int) {
        if (start)
            gs.VBlankStart();
        else
            gs.VBlankEnd();
    });
}

void Machine::Shutdown() {
    iop.Reset(); // no request runs while the services close
    mc.Reset();
    hostfs.Reset();
    mem.Shutdown();
}

Machine *Current() { return g_machine; }

Machine &Boot(const Config &config) {
    if (g_machine)
        return *g_machine;
    auto *m = new Machine;
    if (!m->Init(config)) {
        std::fprintf(stderr, "hw: the console model could not start\n");
        std::_Exit(2);
    }
    g_machine = m;
    return *m;
}

void Halt() {
    if (!g_machine)
        return;
    g_machine->Shutdown();
    delete g_machine;
    g_machine = nullptr;
}

int RunOnMainThread(int (*entry)(int, char **), int argc, char **argv) {
    return Boot().kernel.RunMain(entry, argc, argv);
}

// Prints are calls into the model, so interrupt points as well.
void ConsolePrint(const char *text) {
    kernel::Poll();
    if (g_machine)
        g_machine->console.Print(text);
    else
        std::fputs(text, stdout);
}

void KernelPrint(const char *text) {
    kernel::Poll();
    if (g_machine)
        g_machine->console.KernelPrint(text);
    else
        std::fputs(text, stdout);
}

void Breakpoint() {
    if (g_machine && g_machine->trapHook()) {
        g_machine->trapHook()(g_machine->trapContext());
        return;
    }
    std::fflush(stdout);
    std::fputs("hw: breakpoint trap, program stopped\n", stderr);
    std::fflush(stderr);
    _exit(kTrapExitStatus);
}

void Exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

} // namespace hw
