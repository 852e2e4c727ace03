#pragma once
// The console model: one machine, its units, and the calls that boot it and
// run the program's main routine on the main console thread.
//
// How the model is wired (every unit follows it):
// - A unit is a folder below platform/ (kernel/, timer/, dmac/ ...). Its files
//   include its own headers, platform/core/ and the headers of the peer units
//   it is given, nothing else of platform/: never this file nor platform/api.h,
//   and no unit calls hw::Current(). platform/core/ (bus, log, console, debug
//   channels, register fields) includes nothing of platform/ outside core/.
// - A unit is given at Init exactly what it talks to: pointers to its peer
//   units, the clock and the scheduler when it keeps time or timed events, and
//   the kernel when it waits on the kernel's semaphores or is itself an
//   interrupt point. Only the DMAC takes its scheduler as a callable
//   (`schedule`), so a test rig can complete transfers at once.
// - A unit's interrupt lines are callables it owns (raiseIntc, raiseDmac,
//   onInterrupt, onResume ...), connected by the assembly right after Init;
//   a unit never raises a kernel cause itself nor connects another unit's
//   line. An unconnected line drops. A peer that tests swap has a setter
//   (the GIF's sink, the GS's raster back end).
// - Every report goes through the log (platform/core/log.h) with its kind;
//   no unit prints its own lines.
// - The machine's own layer is the files directly in platform/: this file
//   and machine.cpp assemble the units (Machine::Init, AssembleGraphicsPath,
//   which test rigs call too); api.h and api.cpp are the engine-facing calls
//   that find the booted machine; main.cpp is the host program's entry (the
//   platform_main library), which boots the machine and runs the program's
//   BootstrapMain on the main console thread. Nothing else assembles units.
// - Above the model only the engine's console-specific files include
//   platform/ (zo2api's ps2 folders, zo2api/zops2, the reporters' console
//   print), and they reach the machine only through api.h, never through
//   hw::Current(). scripts/check_layers, run with the tests, holds these
//   rules.
//
// A new unit: a folder with its class (Init taking its peers, Reset, its
// registers or requests, its own log category) and its tests in the same
// place below tests/platform/; a member of Machine made and wired in
// Machine::Init (peers, lines to the kernel, bus ranges); engine-facing
// calls, if the engine calls it, in api.h and api.cpp.
#include <string>

#include "platform/api.h"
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
#include "platform/ipu/ipu.h"
#include "platform/kernel/kernel.h"
#include "platform/launcher/launcher.h"
#include "platform/mc/mc.h"
#include "platform/net/net.h"
#include "platform/pad/pad.h"
#include "platform/sndmod/sndmod.h"
#include "platform/spu/spu.h"
#include "platform/mem/memory.h"
#include "platform/mem/sysheap.h"
#include "platform/timer/timer.h"
#include "platform/vif/vif.h"
#include "platform/vu0/vu0.h"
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
    std::string soundWav;                // the mix of the whole run, written at shutdown
    std::string soundMarks; // the console's lines, each after the mix's frame it was printed at
    int gsThreads = 0;      // the GS model's rasterising threads; 0: GsDefaultThreads()
    std::string debugLog;   // the file the engine's debug messages go to; empty: the terminal
};

// The video mode the graphics library's last reset chose, which its default
// display set-up reads.
struct GraphicsMode {
    int output = 2;    // the output standard: 2 NTSC, 3 PAL
    int ffmd = 1;      // SMODE2's field/frame bit
    int interlace = 1; // SMODE2's interlace bit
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
    Pads pads;          // controller ports; input from a test script or none
    Net net;            // the network stack on the host's loopback interface; started by nothing
    Spu spu;            // the sound processor, mixed as time passes
    SoundModule sndmod; // the sound module's server, started by loading its module
    Launcher launcher;  // the demo-disc launcher's interface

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
    Ipu ipu;                   // fed by the to-IPU channel; decodes with the MPEG library's calls
    GraphicsMode graphicsMode; // set by the graphics reset

    // Called instead of stopping when the program hits a breakpoint trap (as
    // a debugger resuming it); null stops the program.
    using TrapHook = void (*)(void *context);
    void SetTrapHook(TrapHook hook, void *context) {
        trapHook_ = hook;
        trapContext_ = context;
    }
    TrapHook trapHook() const { return trapHook_; }
    void *trapContext() const { return trapContext_; }

    // Called by the program's exit with its status, which the hook may
    // change (a test program fails an exit in the middle of a test).
    using ExitHook = int (*)(int status);
    void SetExitHook(ExitHook hook) { exitHook_ = hook; }
    ExitHook exitHook() const { return exitHook_; }

    // A console line, noted with the mix's frame when the run asks for marks.
    void MarkConsole(const char *text);

  private:
    void InitGraphicsPath();
    void MapRegisters();
    void InitInterrupts();
    Config config_;
    TrapHook trapHook_ = nullptr;
    void *trapContext_ = nullptr;
    ExitHook exitHook_ = nullptr;
    std::string marks_; // written beside the mix at shutdown
};

// The booted machine; null before Boot.
Machine *Current();
// Maps memory and starts every unit. Fatal to the host process on failure.
Machine &Boot(const Config &config = Config());
void Halt();

// Runs entry on the main console thread (thread 1, stack: the top 64 KB of
// main memory) and returns its status; the calling host thread waits.
int RunOnMainThread(int (*entry)(int, char **), int argc, char **argv);

// The graphics path from DMA to the GIF, the part of a machine a test rig
// builds on its own.
struct GraphicsPath {
    Dmac *dmac;
    Vif *vif0, *vif1;
    Vu0 *vu0;
    Vu1 *vu1;
    Gif *gif;
};
// Inits the path's units and wires them to each other: the DMAC reads mem and
// feeds both VIFs and the GIF, VIF1 and VU1 feed the GIF too, the GIF feeds
// sink, the VIFs' interrupt lines pass through the DMAC's, and a consumer that
// takes data again (a VIF, the GIF's path 3) resumes its channel. The DMAC's
// own lines (schedule, raiseDmac, raiseIntc) are the caller's to connect.
void AssembleGraphicsPath(const GraphicsPath &path, Memory *mem, GsSink *sink);

} // namespace hw
