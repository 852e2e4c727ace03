#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace hw {

namespace {
Machine *g_machine = nullptr;

struct MainArgs {
    int (*entry)(int, char **);
    int argc;
    char **argv;
    int status;
};

void *MainThread(void *p) {
    auto *a = static_cast<MainArgs *>(p);
    a->status = a->entry(a->argc, a->argv);
    return nullptr;
}
} // namespace

bool Machine::Init(const Config &config) {
    config_ = config;
    if (!mem.Init(config.mapAliases))
        return false;
    sysheap.Init(kMainMemBase, kStackGuard);
    hostfs.SetRoot(config.hostRoot);
    InitGraphicsPath();
    return true;
}

void Machine::InitGraphicsPath() {
    gif.Init();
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
    Boot();
    MainArgs args{entry, argc, argv, 0};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, reinterpret_cast<void *>(static_cast<uintptr_t>(kMainStackBase)),
                          kMainStackSize);
    pthread_t t;
    if (pthread_create(&t, &attr, MainThread, &args) != 0) {
        std::fprintf(stderr, "hw: cannot start the main console thread\n");
        std::_Exit(2);
    }
    pthread_attr_destroy(&attr);
    pthread_join(t, nullptr);
    return args.status;
}

void ConsolePrint(const char *text) {
    if (g_machine)
        g_machine->console.Print(text);
    else
        std::fputs(text, stdout);
}

void KernelPrint(const char *text) {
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
