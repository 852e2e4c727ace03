// The assembly: every unit is made and given its peers, its scheduler and its
// interrupt lines here, in an order where each peer exists before it is
// handed on. The kernel is the interrupt controller, so every line ends at
// Kernel::Raise or Kernel::RaiseDmac.
#include "platform/machine.h"

#include <cstdio>

#include "platform/core/log.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"machine"};
Machine *g_machine = nullptr;

// The model's reports go to the kernel print, which tests capture. A report
// is no interrupt point: units report from inside their own work, the
// kernel from inside its lock.
void ReportLine(const char *line) {
    if (g_machine)
        g_machine->console.KernelPrint(line);
    else
        std::fputs(line, stdout);
}
} // namespace

void AssembleGraphicsPath(const GraphicsPath &p, Memory *mem, GsSink *sink) {
    p.gif->Init();
    p.gif->SetSink(sink);
    p.vu0->Init();
    p.vu1->Init(p.gif);
    p.vif0->Init(0, p.vu0, nullptr);
    p.vif1->Init(1, p.vu1, p.gif);
    p.dmac->Init(mem, p.vif0, p.vif1, p.gif);
    Dmac *dmac = p.dmac;
    p.vif0->raiseIntc = [dmac](int cause) { dmac->RaiseIntc(cause); };
    p.vif1->raiseIntc = [dmac](int cause) { dmac->RaiseIntc(cause); };
    p.vif0->onResume = [dmac] { dmac->Resume(kDmaVif0); };
    p.vif1->onResume = [dmac] { dmac->Resume(kDmaVif1); };
    p.gif->onPath3Resume = [dmac] { dmac->Resume(kDmaGif); };
}

bool Machine::Init(const Config &config) {
    config_ = config;
    if (!mem.Init(config.mapAliases))
        return false;
    sysheap.Init(kMainMemBase, kStackGuard);
    clock.Init(config.virtualTime);
    sched.Init(&clock);
    kernel.Init(&clock, &sched);
    timers.Init(&clock, &sched, &kernel);
    timing.Init(&clock, &sched, &kernel);
    cdvd.SetRoot(config.discRoot);
    hostfs.Init(config.hostRoot, &cdvd);
    mc.SetRoot(config.cardRoot);
    console.SetDebugLog(config.debugLog);
    pads.Reset();
    launcher.Init();
    iop.Init(&kernel, &sched, &hostfs, &cdvd);
    spu.Init(&sched);
    sndmod.Init(&iop, &spu, &sched, &hostfs, &cdvd, &mem);
    iop.DefineModule("ZOSND3G.IRX", [this] { sndmod.Start(); });
    iop.DefineModule("CDVDSTM.IRX", [this] { sndmod.StartStreaming(); });
    iop.onReboot = [this] { sndmod.Reset(); };
    if (!config.soundWav.empty())
        spu.StartCapture();
    InitGraphicsPath();
    MapRegisters();
    InitInterrupts();
    return true;
}

void Machine::InitGraphicsPath() {
    gs.Init();
    gs.SetThreads(config_.gsThreads > 0 ? config_.gsThreads : GsDefaultThreads());
    display.Init(&gs);
    AssembleGraphicsPath(GraphicsPath{&dmac, &vif0, &vif1, &vu0, &vu1, &gif}, &mem, &gs);
    ipu.Reset();
    dmac.AttachIpu(&ipu);
    // A decoder waiting for data lets the machine run, so DMA completes.
    ipu.idle = [this] { kernel.Spend(1024); };
    ipu.outputReady = [this] { dmac.Resume(kDmaIpuFrom); };
}

void Machine::MapRegisters() {
    bus.Reset();
    dmac.MapInto(bus);
    bus.Map(kVif0RegBase, kVifRegSize, &vif0);
    bus.Map(kVif1RegBase, kVifRegSize, &vif1);
    bus.Map(kVif0FifoBase, kVifFifoSize, &vif0);
    bus.Map(kVif1FifoBase, kVifFifoSize, &vif1);
    bus.Map(kGifRegBase, kGifRegSize, &gif);
    bus.Map(kGifFifoBase, kGifFifoSize, &gif);
    bus.Map(kGsPrivBase, kGsPrivSize, &gs);
    bus.Map(kTimerBase, kTimerUnits * kTimerStride, &timers);
    bus.Map(kIpuRegBase, kIpuRegSize, &ipu);
}

// Every timed thing goes through the one scheduler and the kernel's causes.
void Machine::InitInterrupts() {
    auto raise = [this](int cause) { kernel.Raise(cause); };
    dmac.schedule = [this](uint64_t cycles, std::function<void()> done) {
        sched.ScheduleAfter(cycles, std::move(done));
    };
    // The end of a chain to the GS does not wait for its drawing (the GS
    // model may draw on worker threads): whatever reads local memory waits
    // for it there.
    dmac.raiseDmac = [this](int channel) { kernel.RaiseDmac(channel); };
    dmac.raiseIntc = raise;
    timers.raiseIntc = raise;
    timing.raiseIntc = raise;
    gs.onInterrupt = [this] { kernel.Raise(kIntcGs); };
    // At each edge of the blank: the GS's CSR first, then the gated timers,
    // then the cause.
    timing.AddListener([this](bool start, int) {
        if (start)
            gs.VBlankStart();
        else
            gs.VBlankEnd();
    });
    timing.AddListener([this](bool start, int) {
        if (start)
            timers.VblankStart();
        else
            timers.VblankEnd();
    });
}

// A line printed in pieces is marked at its first piece.
void Machine::MarkConsole(const char *text) {
    if (config_.soundMarks.empty())
        return;
    for (const char *c = text; *c; c++) {
        if (marks_.empty() || marks_.back() == '\n')
            marks_ += std::to_string(sched.Now() / kSpuSampleCycles) + ' ';
        marks_ += *c;
    }
}

void Machine::Shutdown() {
    iop.Reset(); // no request runs while the services close
    console.ClearStatus();
    if (!config_.soundWav.empty())
        spu.WriteWav(config_.soundWav);
    if (!config_.soundMarks.empty()) {
        if (FILE *f = std::fopen(config_.soundMarks.c_str(), "wb")) {
            std::fwrite(marks_.data(), 1, marks_.size(), f);
            std::fclose(f);
        }
    }
    mc.Reset();
    ipu.Reset();
    net.Reset();
    launcher.Reset();
    hostfs.Reset();
    mem.Shutdown();
}

Machine *Current() {
    return g_machine;
}

Machine &Boot(const Config &config) {
    if (g_machine)
        return *g_machine;
    SetLogSink(ReportLine);
    auto *m = new Machine;
    if (!m->Init(config))
        LogFatal(kLog, LogKind::kHost, 2, "the console model could not start");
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

} // namespace hw
