// The sub-processor modules that pads, memory cards and sound need, loaded
// once, with the pad and card libraries started after their modules.
#include <cstdio>

#include "platform/api.h"
#include "ps2api.h"
#include "zoerror.h"
#include "zofile_ps2.h"

#include "ps2iop_local.h"

Ps2IopState ps2iop;
int &ZoIopProfiler = ps2iop.profiler;
int &ZoIopProfilerMissing = ps2iop.profilerMissing;

namespace {

struct IopModule {
    const char *file;
    const char *name;
    bool console; // reported on the console rather than as a debug message
};
constexpr IopModule kModules[] = {
    {"SIO2MAN.IRX", "sio2man", false}, {"PADMAN.IRX", "padman", false},
    {"MCMAN.IRX", "mcman", false},     {"MCSERV.IRX", "mcserv", false},
    {"LIBSD.IRX", "libsd", true},      {"SDRDRV.IRX", "sdrdrv", true},
};

// Status of the stop for a missing module: a failure, as every fatal stop.
constexpr int kMissingModuleStatus = 1;

// A module the engine cannot run without ends the program.
[[noreturn]] void Missing(const char *name) {
    std::printf("Can't load module %s\n", name);
    hw::Exit(kMissingModuleStatus);
}

} // namespace

int ZoIopLoadModules() {
    if (ps2iop.modulesLoaded)
        return ps2iop.modulesLoaded;
    ps2iop.modulesLoaded = 1;
    // Remote calls need no start-up on this console layer; the sound system
    // starts its own service when it starts.
    if (ZoIopProfiler) {
        if (ZoFileLoadIopModule("profiler.irx", 0, nullptr) < 0)
            ZoIopProfilerMissing = 1;
        else if (!hw::iop::BindService("profiler"))
            Missing("Profiler");
    }
    for (const IopModule &m : kModules) {
        if (ZoFileLoadIopModule(m.file, 0, nullptr) < 0)
            Missing(m.name);
        if (m.console)
            std::printf("Loaded module %s\n", m.name);
        else
            ZO_DEBUGMSG("Loaded module %s\n", m.name);
        if (m.file == kModules[1].file)
            ZO_DEBUGMSG("scePadInit result %d\n", hw::pad::Init());
        else if (m.file == kModules[3].file)
            ZO_DEBUGMSG("sceMcInit result %d\n", hw::mc::Init());
    }
    return hw::iop::HeapInit();
}
