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
    hostfs.SetRoot(config.hostRoot);
    return true;
}

void Machine::Shutdown() {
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
