#pragma once
// The console model: one machine, its units, and the calls that boot it and
// run the program's main routine on the main console thread.
#include <string>

#include "platform/cdvd/cdvd.h"
#include "platform/clock/clock.h"
#include "platform/clock/scheduler.h"
#include "platform/clock/video.h"
#include "platform/core/bus.h"
#include "platform/core/console.h"
#include "platform/core/dbgchan.h"
#include "platform/display/display.h"
#include "platform/dmac/dmac.h"
#include "platform/gif/gif.h"
#include "platform/gs/gs.h"
#include "platform/iop/hostfs.h"
#include "platform/iop/iop.h"
#include "platform/kernel/kernel.h"
#include "platform/mc/mc.h"
#include "platform/mem/memory.h"
#include "platform/mem/sysheap.h"
#include "platform/timer/timer.h"
#include "platform/vif/vif.h"
#include "platform/vu1/vu1.h"

namespace hw {

// True in a build with the address checker, whose shadow memory lies at
// 0x20000000-0x3FFFFFFF on i386, where the uncached aliases would be mapped.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressChecked = true;
#else
constexpr bool kAddressChecked = false;
#endif
#else
constexpr bool kAddressChecked = false;
#endif

struct Config {
    bool virtualTime = true;             // tests: virtual time; play: real time
    bool mapAliases = !kAddressChecked;  // false in sanitizer builds
    std::string hostRoot = "build/disc"; // the host folder "host0:" names
    std::string discRoot = "build/disc"; // the folder that is the disc ("cdrom0:")
    std::string cardRoot = "build/mc";   // memory cards: <cardRoot>/mc<port><slot>
};

class Machine {
  public:
    bool Init(const Config &config);
    void Shutdown();
    const Config &config() const { return config_; }

    Memory mem;
    SysHeap sysheap;
    Console console;
    DebugChannels dbgchan;
    Clock clock;
    Scheduler sched;
    Kernel kernel;
    Timers timers;
    VideoTiming timing; // vertical blanks, once the video mode is set
    Iop iop;
    HostFileService hostfs;
    Cdvd cdvd;
    McService mc;

    // The graphics path: registers on the bus, DMA into the VIFs and the GIF,
    // the GIF into the graphics synthesiser, whose picture the display shows.
    Bus bus;
    Dmac dmac;
    Vif vif0, vif1;
    Vu0 vu0;
    Vu1 vu1;
    Gif gif;
    Gs gs;
    Display display;

    // Called instead of stopping when the program hits a breakpoint trap (as
    // a debugger resuming it); null stops the program.
    using TrapHook = void (*)(void *context);
    void SetTrapHook(TrapHook hook, void *context) {
        trapHook_ = hook;
        trapContext_ = context;
    }
    TrapHook trapHook() const { return trapHook_; }
    void *trapContext() const { return trapContext_; }

  private:
    void InitGraphicsPath();
    void InitTiming();
    Config config_;
    TrapHook trapHook_ = nullptr;
    void *trapContext_ = nullptr;
};

// The booted machine; null before Boot.
Machine *Current();
// Maps memory and starts every unit. Fatal to the host process on failure.
Machine &Boot(const Config &config = Config());
void Halt();

// Runs entry on the main console thread (thread 1, stack: the top 64 KB of
// main memory) and returns its status; the calling host thread waits.
int RunOnMainThread(int (*entry)(int, char **), int argc, char **argv);

// Status with which the process ends at a trap that no hook takes.
constexpr int kTrapExitStatus = 3;

// Kernel-side services the engine calls directly.
void ConsolePrint(const char *text);
void KernelPrint(const char *text);
void Breakpoint();                  // the trap: the hook resumes, else the program ends
[[noreturn]] void Exit(int status); // program exit with status, from any thread

} // namespace hw
