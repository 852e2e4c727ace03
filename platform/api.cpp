// The engine-facing calls: each finds its unit on the booted machine. Remote
// calls find the service again inside the request, on the sub-processor's
// side, as the console's client libraries name a server rather than hold it.
#include "platform/api.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <utility>

#include "platform/core/log.h"
#include "platform/machine.h"

namespace hw {
namespace {
// Shared by the two messages this unit logs itself: the refusal in SetVideoMode and the stop in
// Breakpoint.
constexpr LogCategory kKernelLog{"kernel"};
} // namespace
} // namespace hw

namespace hw::kernel {

namespace {
// Looks the kernel up again at each use, so no pointer to it is kept between calls. A null result
// becomes kErrContext in the thread, semaphore, alarm and interrupt handler calls below.
Kernel *K() {
    Machine *m = Current();
    return m ? &m->kernel : nullptr;
}
} // namespace

int CreateThread(ThreadEntry entry, void *stack, uint32_t stackSize, int priority, void *arg) {
    Kernel *k = K();
    return k ? k->CreateThread(entry, stack, stackSize, priority, arg) : kErrContext;
}
int StartThread(int id) {
    return K() ? K()->StartThread(id) : kErrContext;
}
int ExitThread() {
    return K() ? K()->ExitThread() : kErrContext;
}
int TerminateThread(int id) {
    return K() ? K()->TerminateThread(id) : kErrContext;
}
int DeleteThread(int id) {
    return K() ? K()->DeleteThread(id) : kErrContext;
}
int SuspendThread(int id) {
    return K() ? K()->SuspendThread(id) : kErrContext;
}
int ResumeThread(int id) {
    return K() ? K()->ResumeThread(id) : kErrContext;
}
int ChangeThreadPriority(int id, int priority) {
    return K() ? K()->ChangeThreadPriority(id, priority) : kErrContext;
}
int GetThreadId() {
    return K() ? K()->GetThreadId() : kErrContext;
}
int SleepThread() {
    return K() ? K()->SleepThread() : kErrContext;
}
int WakeupThread(int id) {
    return K() ? K()->WakeupThread(id) : kErrContext;
}
int RotateThreadReadyQueue(int priority) {
    return K() ? K()->RotateThreadReadyQueue(priority) : kErrContext;
}
int ReferThreadStatus(int id, ThreadInfo *info) {
    return K() ? K()->ReferThreadStatus(id, info) : kErrContext;
}

int CreateSema(int maxCount, int initCount) {
    return K() ? K()->CreateSema(maxCount, initCount) : kErrContext;
}
int DeleteSema(int id) {
    return K() ? K()->DeleteSema(id) : kErrContext;
}
int WaitSema(int id) {
    return K() ? K()->WaitSema(id) : kErrContext;
}
int SignalSema(int id) {
    return K() ? K()->SignalSema(id) : kErrContext;
}
int SignalSemaIntr(int id) {
    return K() ? K()->SignalSemaIntr(id) : kErrContext;
}
int PollSema(int id) {
    return K() ? K()->PollSema(id) : kErrContext;
}
int ReferSemaStatus(int id, SemaInfo *info) {
    return K() ? K()->ReferSemaStatus(id, info) : kErrContext;
}

int SetAlarm(uint64_t cycles, AlarmHandler handler, void *arg) {
    return K() ? K()->SetAlarm(cycles, handler, arg) : kErrContext;
}
int SetAlarmLines(uint32_t lines, AlarmHandler handler, void *arg) {
    return K() ? K()->SetAlarmLines(lines, handler, arg) : kErrContext;
}
int CancelAlarm(int id) {
    return K() ? K()->CancelAlarm(id) : kErrContext;
}

int AddIntcHandler(int cause, IntrHandler handler, void *arg, bool first) {
    return K() ? K()->AddIntcHandler(cause, handler, arg, first) : kErrContext;
}
int RemoveIntcHandler(int cause, int handlerId) {
    return K() ? K()->RemoveIntcHandler(cause, handlerId) : kErrContext;
}
int EnableIntc(int cause) {
    return K() ? K()->EnableIntc(cause) : kErrContext;
}
int DisableIntc(int cause) {
    return K() ? K()->DisableIntc(cause) : kErrContext;
}
int AddDmacHandler(int channel, IntrHandler handler, void *arg, bool first) {
    return K() ? K()->AddDmacHandler(channel, handler, arg, first) : kErrContext;
}
int RemoveDmacHandler(int channel, int handlerId) {
    return K() ? K()->RemoveDmacHandler(channel, handlerId) : kErrContext;
}
int EnableDmac(int channel) {
    return K() ? K()->EnableDmac(channel) : kErrContext;
}
int DisableDmac(int channel) {
    return K() ? K()->DisableDmac(channel) : kErrContext;
}
void Raise(int cause) {
    if (Kernel *k = K())
        k->Raise(cause);
}
void RaiseDmac(int channel) {
    if (Kernel *k = K())
        k->RaiseDmac(channel);
}
// Has a result and so can report a missing machine as kErrContext; EnableInterrupts returns
// nothing and then simply does nothing.
int DisableInterrupts() {
    return K() ? K()->DisableInterrupts() : kErrContext;
}
void EnableInterrupts() {
    if (Kernel *k = K())
        k->EnableInterrupts();
}
bool InInterrupt() {
    return K() ? K()->InInterrupt() : false;
}

// Reads 0 while no machine is booted, so a loop that waits for this clock to pass a later time
// would not end there.
uint64_t SystemTime() {
    return K() ? K()->SystemTime() : 0;
}
// The interrupt point of this layer. The register accessors, the wait loops, the pad and network
// calls and the console prints run it before they touch the model; with no machine it does
// nothing.
void Poll() {
    if (Kernel *k = K())
        k->Poll();
}
// No cache is touched and the argument is ignored. What remains of the call is its interrupt point
// and a result of 0, with or without a machine.
int FlushCache(int) {
    Poll();
    return 0;
}
void Spend(uint64_t cycles) {
    if (Kernel *k = K())
        k->Spend(cycles);
}

// The third argument is ignored. The mode is checked before the timing starts, so a refused mode
// leaves the running video timing as it was.
int SetVideoMode(bool interlaced, int mode, bool) {
    Machine *m = Current();
    if (!m)
        return kErrContext;
    Poll();
    if (mode != 2 && mode != 3) {
        Log(kKernelLog, LogKind::kNotModelled,
            "SetVideoMode: only NTSC (2) and PAL (3) are modelled");
        return kErrArgument;
    }
    // Past the check above the mode can only be 2 or 3, so testing for 3 is enough: 3 starts PAL
    // and 2 starts NTSC.
    m->timing.Start(mode == 3 ? VideoStandard::kPal : VideoStandard::kNtsc, interlaced);
    return kKernelOk;
}
int WaitVsync() {
    Machine *m = Current();
    return m ? m->timing.WaitVsync() : kErrContext;
}

// The delay counts from now, while ScheduleAt takes an absolute cycle. Handle 0 means nothing was
// scheduled because no machine is booted.
EventHandle Schedule(uint64_t delay, EventFn fn, void *arg) {
    Machine *m = Current();
    return m ? m->sched.ScheduleAfter(delay, fn, arg) : 0;
}
EventHandle ScheduleAt(uint64_t cycle, EventFn fn, void *arg) {
    Machine *m = Current();
    return m ? m->sched.ScheduleAt(cycle, fn, arg) : 0;
}
// The callable is moved into the scheduler, captured state included, so whatever it captured by
// reference must still exist when the event runs. With no machine it is destroyed without being
// called.
EventHandle Schedule(uint64_t delay, std::function<void()> call) {
    Machine *m = Current();
    return m ? m->sched.ScheduleAfter(delay, std::move(call)) : 0;
}
// False without a machine; otherwise the scheduler's own answer for the handle.
bool CancelEvent(EventHandle handle) {
    Machine *m = Current();
    return m && m->sched.Cancel(handle);
}

} // namespace hw::kernel

namespace hw::gfx {

namespace {

// The graphics library's defaults, in one place.
constexpr int kNtscDx = 636, kNtscDy = 50; // first visible clock and line
constexpr int kPalDx = 656, kPalDy = 72;
// Dividing this by the buffer width gives the clocks per pixel: 640 pixels take 4 clocks each and
// 512 take 5.
constexpr int kVisibleClocks = 2560;     // clocks across the visible line
constexpr uint64_t kPmodeDefault = 0x26; // circuit 2, CRT mode 1, fixed-alpha merge
constexpr uint64_t kPrmodecontDefault = 1;
constexpr uint64_t kColclampDefault = 1;
// Drawing coordinates have their origin far outside the picture. XYOFFSET subtracts the picture's
// corner from them, which puts (2048, 2048) in the middle of the buffer at any size.
constexpr uint32_t kCentre = 2048; // drawing coordinates of the screen centre
// Bit 9 of CSR, which resets the GS when written as 1.
constexpr uint64_t kCsrReset = 0x200;

// Builds a FRAME value. The width is stored in units of 64 pixels, rounded up, at bit 16: 640
// gives 10 and 600 also gives 10. The format goes in at bit 24, and the base pointer stays 0.
uint64_t Frame(int psm, int w) {
    return (uint64_t(uint32_t(w + 63) / 64) << 16) | (uint64_t(psm & 0x3F) << 24);
}

// Writes a GS drawing register directly, with no packet or DMA. StoreImage falls back on it, and
// the machine must not be null.
void Gif(Machine *m, uint32_t reg, uint64_t v) {
    m->gs.WriteRegister(reg, v);
}

// Bit 0x100 of CHCR starts a channel and stays set until its transfer has ended. The read goes
// through IoRead32, so a machine must be booted, and asking is itself an interrupt point.
bool ChannelBusy(int ch) {
    return IoRead32(kDmaChannelBase[ch] + kDmaChcr) & 0x100;
}

// Spins until the start bit drops. The Poll in the loop lets pending work run while this code
// waits, in addition to the one inside each register read.
void WaitChannel(int ch) {
    while (ChannelBusy(ch))
        kernel::Poll();
}

} // namespace

// Resets the GS, records the mode and restarts the video timing. DefaultDisplay takes its standard
// and field settings from the recorded mode, so call this first when the display setup has to
// match. The result is that of SetVideoMode.
int ResetGraphics(int interlace, int output, int ffmd) {
    Machine *m = Current();
    if (!m)
        return kErrContext;
    kernel::Poll();
    m->gs.WritePrivileged(gspriv::kCsr, kCsrReset);
    // SMODE2 holds the interlace switch in bit 0 and the frame or field choice in bit 1: interlace
    // 1 with ffmd 1 writes 3, and interlace 1 with ffmd 0 writes 1.
    m->gs.WritePrivileged(gspriv::kSmode2, uint64_t(interlace & 1) | (uint64_t(ffmd & 1) << 1));
    // The braces follow the order of the GraphicsMode members, which differs from the order of the
    // parameters: output, ffmd, then interlace.
    m->graphicsMode = {output, ffmd, interlace};
    return kernel::SetVideoMode(interlace != 0, output, ffmd == 0);
}

// Fills in register values for the caller to write; nothing reaches the GS here. The standard and
// the interlacing come from the last ResetGraphics, not from the arguments.
void DefaultDisplay(int psm, int w, int h, int dx, int dy, DisplaySetup *out) {
    // Without a machine, the mode before any reset.
    const Machine *m = Current();
    const GraphicsMode mode = m ? m->graphicsMode : GraphicsMode{};
    const bool pal = mode.output == 3;
    // MAGH is the clocks per pixel minus one: 2560 / 640 - 1 = 3 and 2560 / 512 - 1 = 4. The test
    // keeps a width of 0 from dividing by zero.
    const int magh = w > 0 ? kVisibleClocks / w - 1 : 0;
    // Field output shows each buffer line on one line of a field: the area
    // counts frame lines.
    const int lines = (mode.interlace && mode.ffmd) ? 2 * h : h;
    // dx counts buffer pixels, so it is scaled to clocks before it joins the left edge: on NTSC,
    // 640 wide with dx 10 gives 636 + 10 * 4 = 676.
    const uint64_t x = uint64_t((pal ? kPalDx : kNtscDx) + dx * (magh + 1));
    // dy is added unscaled, in display lines.
    const uint64_t y = uint64_t((pal ? kPalDy : kNtscDy) + dy);
    out->pmode = kPmodeDefault;
    // The same packing that ResetGraphics writes, so writing this value back keeps the current
    // scan mode.
    out->smode2 = uint64_t(mode.interlace & 1) | (uint64_t(mode.ffmd & 1) << 1);
    // DISPFB packs the width and format at other positions than FRAME does, with width / 64 at bit
    // 9 and the format at bit 15, so a value from Frame cannot be used here. The base pointer is
    // 0.
    out->dispfb = (uint64_t(uint32_t(w + 63) / 64) << 9) | (uint64_t(psm & 0x1F) << 15);
    // DISPLAY stores its width in clocks and its height in lines, both minus one. For 640 by 224
    // with interlace and ffmd set, the width field is 640 * 4 - 1 = 2559 and the height field is 2
    // * 224 - 1 = 447. MAGV stays 0, so lines are not repeated.
    out->display = x | (y << 12) | (uint64_t(magh) << 23) | (uint64_t(w * (magh + 1) - 1) << 32) |
                   (uint64_t(lines - 1) << 44);
    out->bgcolor = 0;
}

// Fills in the drawing registers for one buffer of w by h pixels. Like DefaultDisplay it writes
// nothing to the GS, and it needs no machine.
void DefaultDrawEnv(int psm, int w, int h, int ztest, int zpsm, DrawEnv *out) {
    out->frame = Frame(psm, w);
    // Only the low four bits of the depth format have a place in ZBUF, at bit 24. The base pointer
    // is left at 0, as is the frame's, and the depth write mask stays clear.
    out->zbuf = uint64_t(zpsm & 0xF) << 24;
    // The offsets are fixed point with four fraction bits, hence the shift by 4, and by 32 + 4 for
    // y. A 640 by 448 buffer gives 2048 - 320 = 1728 and 2048 - 224 = 1824 before the shift.
    out->xyoffset = (uint64_t(kCentre - w / 2) << 4) | (uint64_t(kCentre - h / 2) << 36);
    // Scissor edges are inclusive, hence the minus one: 640 by 448 allows x from 0 to 639 and y
    // from 0 to 447. The upper left corner stays at 0.
    out->scissor = (uint64_t(w - 1) << 16) | (uint64_t(h - 1) << 48);
    out->prmodecont = kPrmodecontDefault;
    out->colclamp = kColclampDefault;
    // The test looks at the low four bits of the format: 16-bit format 2 turns dithering on,
    // 32-bit format 0 leaves it off.
    out->dthe = (psm & 0xF) == 2 ? 1 : 0; // dithered 16-bit drawing
    // Bit 16 keeps the depth test enabled, and the comparison method sits at bit 17. A ztest of 2
    // gives 0x10000 | 0x40000 = 0x50000. The alpha test bits remain 0.
    out->test = 0x10000 | (uint64_t(ztest & 3) << 17);
}

// Moves the drawing offset by half a line for one of the two fields. The y offset is computed
// afresh from h, so repeated calls do not add up, but h must be the height given to
// DefaultDrawEnv. With h 224 it is 1936 * 16 = 30976, or 30984 with half set. The lower 32 bits
// keep the x offset.
void SetHalfOffset(DrawEnv *env, int h, int half) {
    const uint64_t ofy = (uint64_t(kCentre - h / 2) << 4) + (half ? 8 : 0);
    env->xyoffset = (env->xyoffset & 0xFFFFFFFFull) | (ofy << 32);
}

// Copies a rectangle of GS memory to main memory and returns its size in bytes, or -1 when the
// request is refused. It runs in three stages: drain earlier work, set the transfer registers,
// then read the picture back by DMA. It does not return until the data has arrived.
int StoreImage(void *dst, uint32_t bp, uint32_t bw, uint32_t psm, uint32_t x, uint32_t y,
               uint32_t w, uint32_t h) {
    Machine *m = Current();
    const uint32_t bits = GsPsmBits(psm);
    // Widened to 64 bits before multiplying, so that a large rectangle is not cut to a small size
    // that passes the limit below. Partial bytes round up: 5 pixels of 4 bits are 20 bits, which
    // gives 3 bytes.
    const uint64_t bytes64 = (uint64_t(w) * h * bits + 7) / 8;
    const uint32_t addr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dst));
    // DMA moves whole quadwords, so the destination must be aligned to 16 bytes. A format with no
    // bit size, an empty rectangle or a picture larger than main memory is also refused, before
    // any register has changed.
    if (!m || !bits || !w || !h || (addr & 15) || bytes64 > kMainMemSize)
        return -1;
    // The last quadword is transferred in full: 100 bytes become 7 quadwords, or 112 bytes. The
    // buffer needs room for the rounded size, and that is the size the range check below uses.
    const uint32_t qwc = static_cast<uint32_t>((bytes64 + 15) / 16);
    if (!m->mem.Translate(addr, qwc * 16))
        return -1;
    // Earlier drawing has to be finished first, or the picture could be read before it is
    // complete. VIF1 must also be idle, since its channel is reprogrammed below.
    WaitPaths();
    WaitChannel(kDmaVif1);
    // The transfer registers go in through the GIF as an A+D packet.
    alignas(16) uint64_t packet[2 * 5];
    packet[0] = 4 | (1ull << 15) | (1ull << 60); // NLOOP 4, EOP, PACKED, one A+D register
    // Descriptor 0xE selects A+D, where each quadword after the tag holds a value followed by the
    // address of the register that receives it.
    packet[1] = 0xE;
    // For a read, the source is GS memory, so the base, width and format go into the source half
    // of BITBLTBUF. The destination half is not used.
    packet[2] =
        (uint64_t(bp & 0x3FFF)) | (uint64_t(bw & 0x3F) << 16) | (uint64_t(psm & 0x3F) << 24);
    packet[3] = gsreg::kBitbltbuf;
    // The source corner sits in the low half of TRXPOS, with x at bit 0 and y at bit 16.
    packet[4] = uint64_t(x & 0x7FF) | (uint64_t(y & 0x7FF) << 16);
    packet[5] = gsreg::kTrxpos;
    packet[6] = uint64_t(w & 0xFFF) | (uint64_t(h & 0xFFF) << 32);
    packet[7] = gsreg::kTrxreg;
    // TRXDIR has to come last: writing it starts the transfer, with whatever the other three
    // registers hold at that moment.
    packet[8] = 1; // local to host
    packet[9] = gsreg::kTrxdir;
    // DMA takes 32-bit console addresses, so the packet on the stack must be checked against
    // console memory before a channel is pointed at it.
    const uint32_t pkt = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(packet));
    if (m->mem.Translate(pkt, sizeof packet)) {
        const uint32_t gif = kDmaChannelBase[kDmaGif];
        // Five quadwords: the tag and four A+D pairs, which is the 80 bytes of the packet.
        IoWrite32(gif + kDmaQwc, 5);
        IoWrite32(gif + kDmaMadr, pkt);
        // Starts the channel in normal mode, reading from memory: 0x100 is the start bit and 1 the
        // direction. Count and address must be in place before this write.
        IoWrite32(gif + kDmaChcr, 0x101);
        // The packet lives on this stack frame and its registers set up the read below, so the GIF
        // must have consumed it first.
        WaitChannel(kDmaGif);
    } else { // a packet off the console's memory: the same writes, as the GIF would make them
        // Walks the pairs in packet order, the register at 3 + 2i and its value at 2 + 2i, so
        // TRXDIR at i = 3 is still written last.
        for (int i = 0; i < 4; i++)
            Gif(m, static_cast<uint32_t>(packet[3 + 2 * i]), packet[2 + 2 * i]);
    }
    // The picture comes back through VIF1's FIFO, read towards memory.
    m->gs.WritePrivileged(gspriv::kBusdir, 1);
    const uint32_t vif1 = kDmaChannelBase[kDmaVif1];
    // Bit 0x40 is the one setting carried over. The direction bit is left clear, which makes the
    // channel write to memory.
    const uint32_t chcr = IoRead32(vif1 + kDmaChcr) & 0x40; // keep tag transfer
    IoWrite32(vif1 + kDmaQwc, qwc);
    IoWrite32(vif1 + kDmaMadr, addr);
    IoWrite32(vif1 + kDmaChcr, chcr | 0x100);
    WaitChannel(kDmaVif1);
    // Puts the channel back to idle with its tag transfer setting as it was, ready for later
    // display lists.
    IoWrite32(vif1 + kDmaChcr, chcr);
    // Turns the bus round again. Left at 1, the FIFO would stay set for reading and later uploads
    // through VIF1 could not reach the GS.
    m->gs.WritePrivileged(gspriv::kBusdir, 0);
    // The exact picture size, without the padding of the last quadword.
    return static_cast<int>(bytes64);
}

// Waits until the GIF channel and all three GIF paths are idle, which means the data has been
// handed over, not that it has been drawn. Returns at once without a machine.
void WaitPathsSent() {
    Machine *m = Current();
    if (!m)
        return;
    while (ChannelBusy(kDmaGif) || m->gif.PathBusy(Gif::kPath3) || m->gif.PathBusy(Gif::kPath2) ||
           m->gif.PathBusy(Gif::kPath1))
        kernel::Poll();
}

// The stronger wait, for code that goes on to use the pixels, as StoreImage does; WaitPathsSent is
// enough when just the source memory is to be reused.
void WaitPaths() {
    WaitPathsSent();
    if (Machine *m = Current())
        m->gs.Sync(); // and what they carried is drawn
}

// Resets both vector units and their VIFs but neither the GIF nor the DMA channels. The Poll comes
// first so that pending work runs against the old state, not the freshly reset one.
void ResetVectorUnits() {
    Machine *m = Current();
    if (!m)
        return;
    kernel::Poll();
    m->vif0.Reset();
    m->vif1.Reset();
    m->vu0.Reset();
    m->vu1.Reset();
}

// Clears the drawing route through VIF1, VU1 and the GIF and leaves VU0 and VIF0 alone, so work on
// that side survives.
void ResetPath() {
    Machine *m = Current();
    if (!m)
        return;
    kernel::Poll();
    m->vif1.Reset();
    m->vu1.Reset();
    m->gif.Reset();
}

void ResetDma() {
    Machine *m = Current();
    if (!m)
        return;
    kernel::Poll();
    m->dmac.Reset();
}

} // namespace hw::gfx

namespace hw::vu1 {

// Ties a host function to a VU1 program address. The function is moved into the unit, so anything
// it refers to must last until UnregisterProgram. With no machine the registration is dropped.
void RegisterProgram(uint32_t address, Vu1::Program fn) {
    if (Machine *m = Current())
        m->vu1.RegisterProgram(address, std::move(fn));
}

void UnregisterProgram(uint32_t address) {
    if (Machine *m = Current())
        m->vu1.UnregisterProgram(address);
}

// Copies all four floats of one register, 16 bytes. On false the output is left untouched, so
// check the result before using it.
bool ReadFloatRegister(int n, float out[4]) {
    Machine *m = Current();
    if (!m)
        return false;
    std::memcpy(out, m->vu1.FloatRegister(n), 16);
    return true;
}

bool ReadIntRegisterQword(int n, uint32_t out[4]) {
    Machine *m = Current();
    if (!m)
        return false;
    std::memcpy(out, m->vu1.IntRegisterQword(n), 16);
    return true;
}

} // namespace hw::vu1

namespace hw {

// The register accessors poll before the access, so a handler that runs there has finished by the
// time the value is read or written. They use the current machine directly and need one to be
// booted.
uint32_t IoRead32(uint32_t addr) {
    kernel::Poll();
    return Current()->bus.Read32(addr);
}
void IoWrite32(uint32_t addr, uint32_t v) {
    kernel::Poll();
    Current()->bus.Write32(addr, v);
}
uint64_t IoRead64(uint32_t addr) {
    kernel::Poll();
    return Current()->bus.Read64(addr);
}
void IoWrite64(uint32_t addr, uint64_t v) {
    kernel::Poll();
    Current()->bus.Write64(addr, v);
}
// The four words are copied after the Poll, so a change a handler makes to the source is included.
// Going through a local array also lets the source have any alignment.
void IoWrite128(uint32_t addr, const void *qword) {
    kernel::Poll();
    uint32_t w[4];
    std::memcpy(w, qword, sizeof w);
    Current()->bus.Write128(addr, w);
}

namespace iop {
// Carries a request to the sub-processor and hands back its int result. Without a machine the
// request does not run at all and the result is -1, whatever fallback value the request itself
// contains.
int Call(const Iop::Request &request) {
    Machine *m = Current();
    return m ? m->iop.Call(request) : -1;
}
// The path is copied into a string that the request uses by reference, which works because Call
// returns with the request's result. Comparing with 1 turns the -1 of a missing machine into
// false. The image name must not be null.
bool Reboot(const char *image) {
    const std::string path = image;
    return Call([&] { return Current()->iop.Reboot(path) ? 1 : 0; }) == 1;
}
bool RebootDone() {
    return Call([] { return Current()->iop.RebootDone() ? 1 : 0; }) == 1;
}
// Requests return int, so the address is passed through one and cast back with its bits unchanged.
// TotalFree does the same.
uint32_t HeapAlloc(uint32_t size) {
    return uint32_t(Call([=] { return int(Current()->iop.HeapAlloc(size)); }));
}
int HeapFree(uint32_t address) {
    return Call([=] { return Current()->iop.HeapFree(address); });
}
int LoadModule(const char *path, int argLength, const char *args) {
    const std::string p = path;
    return Call([&] { return Current()->iop.LoadModule(p, argLength, args); });
}
namespace {
// A remote call to the module manager; none without a machine.
template <typename F> int OnModules(int none, F call) {
    // Tested before Call so that the caller gets its own value, such as kModuleNotFound or 0, in
    // place of Call's -1.
    if (!Current())
        return none;
    return Call([&] { return call(Current()->iop); });
}
} // namespace
int ModuleResidency(int id) {
    return OnModules(Iop::kModuleNotFound, [=](Iop &iop) { return iop.ModuleResidency(id); });
}
// A null name is treated as an empty one, because a std::string cannot be built from null.
// BindService does the same.
int SearchModule(const char *name) {
    const std::string n = name ? name : "";
    return OnModules(Iop::kModuleNotFound, [&](Iop &iop) { return iop.SearchModule(n); });
}
int StopModule(int id) {
    return OnModules(Iop::kModuleNotFound, [=](Iop &iop) { return iop.StopModule(id); });
}
int UnloadModule(int id) {
    return OnModules(Iop::kModuleNotFound, [=](Iop &iop) { return iop.UnloadModule(id); });
}
int BindService(const char *name) {
    const std::string n = name ? name : "";
    return OnModules(0, [&](Iop &iop) { return iop.BindService(n); });
}
uint32_t TotalFree() {
    return uint32_t(OnModules(0, [](Iop &iop) { return int(iop.TotalFree()); }));
}
// Sets nothing up: the empty request just shows that calls get through, with 0 when they do and -1
// without a machine.
int HeapInit() {
    return Call([] { return 0; });
}
// Stored on the machine directly, not through a request, and dropped when there is none. The
// argument must stay valid for as long as the callback can be called.
void SetPowerOffCallback(void (*fn)(void *), void *arg) {
    if (Machine *m = Current())
        m->iop.SetPowerOffCallback(fn, arg);
}
} // namespace iop

namespace sif {
namespace {
// The common entry of the calls below: one interrupt point, then the machine, or null when none is
// booted.
Machine *Enter() {
    Machine *m = Current();
    if (m)
        m->kernel.Poll();
    return m;
}
} // namespace

int InitRpc(int) {
    return Enter() ? 0 : -1;
}
// Binding goes through a full request, while CallRpc hands its work straight to the sub-processor
// model. The last argument is ignored.
int BindRpc(RpcClient *client, uint32_t id, int) {
    if (!Current())
        return -1;
    return iop::Call([=] { return Current()->iop.BindRpc(client, id); });
}
int CallRpc(RpcClient *client, int function, int mode, const void *send, int sendSize,
            void *receive, int receiveSize, RpcEnd end, void *arg) {
    Machine *m = Enter();
    if (!m)
        return -1;
    // Checked before the casts to unsigned, where a size of -1 would become 4294967295.
    if (sendSize < 0 || receiveSize < 0)
        return kRpcErrArgument;
    return m->iop.CallRpc(client, function, mode, send, uint32_t(sendSize), receive,
                          uint32_t(receiveSize), end, arg);
}
// The result of Enter is not needed, but its Poll is: a loop on this call then passes an interrupt
// point each time, where a pending completion can run. A null client counts as not busy.
bool CheckStatRpc(const RpcClient *client) {
    Enter();
    return client && client->busy;
}
uint32_t SetDma(const SifDmaTransfer *transfers, int count) {
    Machine *m = Enter();
    return m ? m->iop.SetDma(transfers, count) : 0;
}
int DmaStat(uint32_t id) {
    Machine *m = Enter();
    return m ? m->iop.DmaStat(id) : -1;
}
int SetRpcQueue(RpcQueue *queue, int thread) {
    Machine *m = Enter();
    return m ? m->iop.SetRpcQueue(queue, thread) : -1;
}
int RegisterRpc(RpcServe *serve, uint32_t id, RpcServeFn fn, void *buffer, uint32_t bufferSize,
                RpcQueue *queue) {
    Machine *m = Enter();
    return m ? m->iop.RegisterRpc(serve, id, fn, buffer, bufferSize, queue) : -1;
}
int RemoveRpc(RpcServe *serve, RpcQueue *queue) {
    Machine *m = Enter();
    return m ? m->iop.RemoveRpc(serve, queue) : -1;
}
int RpcLoop(RpcQueue *queue) {
    Machine *m = Enter();
    return m ? m->iop.RpcLoop(queue) : -1;
}
} // namespace sif

namespace fio {
namespace {
// Called inside the requests below, so the service is looked up when the request runs. The
// requests copy pointers, not what they point to: paths and buffers must stay valid until the call
// returns.
HostFileService *Service() {
    Machine *m = Current();
    return m ? &m->hostfs : nullptr;
}
constexpr int kNoService = kFioErrNoEntry;
} // namespace

int Open(const char *path, int flags) {
    return iop::Call([=] { return Service() ? Service()->Open(path, flags) : kNoService; });
}
int Close(int fd) {
    return iop::Call([=] { return Service() ? Service()->Close(fd) : kNoService; });
}
int Read(int fd, void *dst, int count) {
    return iop::Call([=] { return Service() ? Service()->Read(fd, dst, count) : kNoService; });
}
int Write(int fd, const void *src, int count) {
    return iop::Call([=] { return Service() ? Service()->Write(fd, src, count) : kNoService; });
}
int Lseek(int fd, int offset, int whence) {
    return iop::Call([=] { return Service() ? Service()->Lseek(fd, offset, whence) : kNoService; });
}
int Ioctl(int fd, int request, void *arg) {
    return iop::Call([=] { return Service() ? Service()->Ioctl(fd, request, arg) : kNoService; });
}
int Dopen(const char *path) {
    return iop::Call([=] { return Service() ? Service()->Dopen(path) : kNoService; });
}
int Dread(int fd, FioDirent *entry) {
    return iop::Call([=] { return Service() ? Service()->Dread(fd, entry) : kNoService; });
}
int Dclose(int fd) {
    return iop::Call([=] { return Service() ? Service()->Dclose(fd) : kNoService; });
}
int Mkdir(const char *path, int access) {
    return iop::Call([=] { return Service() ? Service()->Mkdir(path, access) : kNoService; });
}
int Getstat(const char *path, FioStat *stat) {
    return iop::Call([=] { return Service() ? Service()->Getstat(path, stat) : kNoService; });
}
int Rename(const char *from, const char *to) {
    return iop::Call([=] { return Service() ? Service()->Rename(from, to) : kNoService; });
}
int Remove(const char *path) {
    return iop::Call([=] { return Service() ? Service()->Remove(path) : kNoService; });
}
int Devctl(const char *device, int command) {
    return iop::Call([=] { return Service() ? Service()->Devctl(device, command) : kNoService; });
}
} // namespace fio

namespace cd {
namespace {
Cdvd *Drive() {
    Machine *m = Current();
    return m ? &m->cdvd : nullptr;
}
} // namespace

int DiscType() {
    return iop::Call([] { return Drive() ? Drive()->DiscType() : kCdTypeNone; });
}
int SetMedium(int medium) {
    return iop::Call([=] { return Drive() ? Drive()->SetMedium(medium) : 0; });
}
// A request can return only an int, so success travels as 1. The comparison makes both 0 and the
// -1 of a missing machine false; the other bool calls of the drive work the same way.
bool Search(const char *path, CdFile *file) {
    return iop::Call([=] { return Drive() && Drive()->Search(path, file) ? 1 : 0; }) == 1;
}
bool Read(uint32_t sector, uint32_t count, void *dst, const CdReadMode &mode) {
    return iop::Call([&] { return Drive() && Drive()->Read(sector, count, dst, mode) ? 1 : 0; }) ==
           1;
}
int Sync(int mode) {
    return iop::Call([=] { return Drive() ? Drive()->Sync(mode) : 0; });
}
int Ready(int mode) {
    return iop::Call([=] { return Drive() ? Drive()->Ready(mode) : kCdNotReady; });
}
bool Stop() {
    return iop::Call([] { return Drive() && Drive()->Stop() ? 1 : 0; }) == 1;
}
int Error() {
    return iop::Call([] { return Drive() ? Drive()->Error() : kCdErrNoDisc; });
}
bool Tray(int request, uint32_t *changes) {
    return iop::Call([=] { return Drive() && Drive()->Tray(request, changes) ? 1 : 0; }) == 1;
}
bool StreamInit(uint32_t bufferSectors, uint32_t banks, uint32_t ringAddress) {
    return iop::Call([=] {
               return Drive() && Drive()->StreamInit(bufferSectors, banks, ringAddress) ? 1 : 0;
           }) == 1;
}
bool StreamStart(uint32_t sector) {
    return iop::Call([=] { return Drive() && Drive()->StreamStart(sector) ? 1 : 0; }) == 1;
}
bool StreamSeek(uint32_t sector) {
    return iop::Call([=] { return Drive() && Drive()->StreamSeek(sector) ? 1 : 0; }) == 1;
}
int StreamRead(uint32_t sectors, void *dst, int *error) {
    return iop::Call([=] {
        if (!Drive()) {
            // The error pointer is optional on this path. Zero sectors together with kCdErrNoDisc
            // tells a missing drive apart from a read that has nothing to deliver yet.
            if (error)
                *error = kCdErrNoDisc;
            return 0;
        }
        return Drive()->StreamRead(sectors, dst, error);
    });
}
bool StreamStop() {
    return iop::Call([] { return Drive() && Drive()->StreamStop() ? 1 : 0; }) == 1;
}
} // namespace cd

namespace sd {
// One entry for several sound commands, where the meaning of a to d depends on the command. A
// block transfer takes its mode from b and passes on c and d; a parameter write takes the
// parameter from a and the value from b. Any command, mode or parameter not listed returns -1.
int Remote(int command, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return iop::Call([=]() -> int {
        Machine *m = Current();
        if (!m)
            return -1;
        Spu &spu = m->spu;
        switch (command) {
        case kSdBlockTrans:
            if (b == uint32_t(kSdBlockLoop)) {
                spu.BlockLoopStart(c, d);
                return 0;
            }
            if (b == uint32_t(kSdBlockStop)) {
                spu.BlockLoopStop();
                return 0;
            }
            return -1;
        case kSdSetParam:
            if (a == uint32_t(kSdParamBlockVolL) || a == uint32_t(kSdParamBlockVolR)) {
                // The first argument is true for the right channel and false for the left. Only
                // the low 16 bits of the value are used, so 0x13FFF sets 0x3FFF.
                spu.SetBlockVolume(a == uint32_t(kSdParamBlockVolR), uint16_t(b));
                return 0;
            }
            return -1;
        case kSdBlockTransStatus:
            // Cut to 24 bits, so a position cannot come out negative and be taken for the -1 of a
            // failure: 0x01234567 reports 0x234567.
            return int(spu.BlockLoopAddress() & 0xFFFFFF);
        default:
            return -1;
        }
    });
}
} // namespace sd

namespace mpeg {
namespace {
// The movie calls go straight to the unit, with no interrupt point and no request to the
// sub-processor.
Ipu *Unit() {
    Machine *m = Current();
    return m ? &m->ipu : nullptr;
}
} // namespace
// An id of 0 stands for no decoder when there is no machine.
int Create(uint32_t workBytes) {
    return Unit() ? Unit()->Create(workBytes) : 0;
}
void Delete(int id) {
    if (Ipu *u = Unit())
        u->Delete(id);
}
void Reset(int id) {
    if (Ipu *u = Unit())
        u->ResetDecoder(id);
}
void SetCallback(int id, int kind, MpegCallback fn, void *user) {
    if (Ipu *u = Unit())
        u->SetCallback(id, kind, fn, user);
}
void SetStream(int id, int type, int channel, MpegStreamFn fn, void *user) {
    if (Ipu *u = Unit())
        u->SetStream(id, type, channel, fn, user);
}
int Demux(int id, const uint8_t *data, int size) {
    return Unit() ? Unit()->Demux(id, data, size) : 0;
}
int GetPicture(int id, uint8_t *dst, int macroblocks) {
    return Unit() ? Unit()->GetPicture(id, dst, macroblocks) : -1;
}
int GetRawPicture(int id, uint8_t *dst, int macroblocks) {
    return Unit() ? Unit()->GetRawPicture(id, dst, macroblocks) : -1;
}
// True without a machine, so that a playback loop waiting for the end stops instead of running on.
bool IsEnd(int id) {
    return Unit() ? Unit()->IsEnd(id) : true;
}
void SetEnd(int id) {
    if (Ipu *u = Unit())
        u->SetEnd(id);
}
} // namespace mpeg

namespace pad {
namespace {
// Each call is an interrupt point, then the request on the booted machine.
template <typename F> int OnPads(int refused, F call) {
    // The machine is checked before the Poll, and the caller chooses the value for a missing one:
    // 0 for plain requests, but kPadStateDisconnected and kPadReqFailed where 0 would not be the
    // answer meant.
    Machine *m = Current();
    if (!m)
        return refused;
    kernel::Poll();
    return call(m->pads);
}
} // namespace

int PortOpen(int port, int slot, void *buffer) {
    return OnPads(0, [&](Pads &p) { return p.PortOpen(port, slot, buffer); });
}
int PortClose(int port, int slot) {
    return OnPads(0, [&](Pads &p) { return p.PortClose(port, slot); });
}
int GetState(int port, int slot) {
    return OnPads(kPadStateDisconnected, [&](Pads &p) { return p.GetState(port, slot); });
}
int GetReqState(int port, int slot) {
    return OnPads(kPadReqFailed, [&](Pads &p) { return p.GetReqState(port, slot); });
}
int InfoMode(int port, int slot, int query, int index) {
    return OnPads(0, [&](Pads &p) { return p.InfoMode(port, slot, query, index); });
}
int SetMainMode(int port, int slot, int mode, int lock) {
    return OnPads(0, [&](Pads &p) { return p.SetMainMode(port, slot, mode, lock); });
}
int InfoAct(int port, int slot, int actuator, int query) {
    return OnPads(0, [&](Pads &p) { return p.InfoAct(port, slot, actuator, query); });
}
int SetActAlign(int port, int slot, const uint8_t align[6]) {
    return OnPads(0, [&](Pads &p) { return p.SetActAlign(port, slot, align); });
}
int SetActDirect(int port, int slot, const uint8_t values[6]) {
    return OnPads(0, [&](Pads &p) { return p.SetActDirect(port, slot, values); });
}
int InfoPressMode(int port, int slot) {
    return OnPads(0, [&](Pads &p) { return p.InfoPressMode(port, slot); });
}
int EnterPressMode(int port, int slot) {
    return OnPads(0, [&](Pads &p) { return p.EnterPressMode(port, slot); });
}
int Read(int port, int slot, uint8_t data[kPadReadSize]) {
    return OnPads(0, [&](Pads &p) { return p.Read(port, slot, data); });
}
// Reads a setting kept with the pads; 1 is the answer when no machine is booted.
int SystemLanguage() {
    return OnPads(1, [](Pads &p) { return p.language; });
}
// Opens no port: it succeeds when the pad module is already loaded, so load the module first. A
// found module has an id above 0. The result is 1 for success, the opposite sense of mc::Init,
// which returns 0.
int Init() {
    return iop::SearchModule("padman") > 0 ? 1 : 0;
}
} // namespace pad

namespace net {
namespace {
template <typename F> int OnNet(F call) {
    // Without a machine these calls return -1, the usual failure of a socket call. Otherwise they
    // pass an interrupt point first.
    Machine *m = Current();
    if (!m)
        return -1;
    kernel::Poll();
    return call(m->net);
}
} // namespace

int Socket() {
    return OnNet([](Net &n) { return n.Socket(); });
}
int Bind(int s, uint16_t port) {
    return OnNet([&](Net &n) { return n.Bind(s, port); });
}
int Listen(int s, int backlog) {
    return OnNet([&](Net &n) { return n.Listen(s, backlog); });
}
int Accept(int s) {
    return OnNet([&](Net &n) { return n.Accept(s); });
}
int Connect(int s, uint16_t port) {
    return OnNet([&](Net &n) { return n.Connect(s, port); });
}
int LocalPort(int s) {
    return OnNet([&](Net &n) { return n.LocalPort(s); });
}
int Send(int s, const void *buffer, int length, int flags) {
    return OnNet([&](Net &n) { return n.Send(s, buffer, length, flags); });
}
int Recv(int s, void *buffer, int length, int flags) {
    return OnNet([&](Net &n) { return n.Recv(s, buffer, length, flags); });
}
int Shutdown(int s, int how) {
    return OnNet([&](Net &n) { return n.Shutdown(s, how); });
}
int Close(int s) {
    return OnNet([&](Net &n) { return n.Close(s); });
}
int Select(int count, NetSet *read, NetSet *write, NetSet *except) {
    return OnNet([&](Net &n) { return n.Select(count, read, write, except); });
}
// Does not poll, unlike the socket calls, so reading the error is not itself a point where a
// handler could make a network call and replace it.
int Errno() {
    Machine *m = Current();
    return m ? m->net.Errno() : 0;
}
namespace {
// A stored network file on a host device, at most max bytes of it: the bytes
// read, or -1 when there is no such file.
int ReadStored(Machine *m, const char *path, uint8_t *bytes, int max) {
    // The prefix is compared without regard to case and without the colon, so "HOST0:net.cnf"
    // passes and "mc0:net.cnf" does not. A null machine or path ends here as well, so callers may
    // pass Current() unchecked.
    if (!m || !path || strncasecmp(path, "host", 4) != 0)
        return -1;
    const int fd = m->hostfs.Open(path, kFioRead);
    if (fd < 0)
        return -1;
    // The file is closed before the count is returned, so a failed read leaves no descriptor open;
    // its negative result reaches the caller.
    const int n = m->hostfs.Read(fd, bytes, max);
    m->hostfs.Close(fd);
    return n;
}
} // namespace

int LoadConfig(const char *path, NetCnfList *list) {
    // Anything past the largest database is not read.
    constexpr int kMax = kNetCnfHeaderSize + kNetCnfMax * kNetCnfEntrySize;
    uint8_t bytes[kMax];
    const int n = ReadStored(Current(), path, bytes, kMax);
    // Only a negative count means not found. An empty file goes on to NetCnfRead with 0 bytes,
    // whereas LoadDialing treats it as missing.
    if (n < 0)
        return kNetCnfNotFound;
    return NetCnfRead(bytes, size_t(n), list);
}
int Up(const NetCnfEntry &config) {
    return OnNet([&](Net &n) { return n.Up(config); });
}
int Down() {
    return OnNet([](Net &n) { return n.Down(); });
}
int NextEvent(int *state) {
    return OnNet([&](Net &n) { return n.NextEvent(state); });
}
// An empty string, not null, without a machine, so the result can be printed without a check.
const char *Address() {
    Machine *m = Current();
    return m ? m->net.Address() : "";
}
int StackInit(void *memory, int size) {
    return OnNet([=](Net &n) { return n.StackInit(memory, size); });
}
int StackTerm() {
    return OnNet([](Net &n) { return n.StackTerm(); });
}
int CtlInit() {
    return OnNet([](Net &n) { return n.CtlInit(); });
}
int CtlTerm() {
    return OnNet([](Net &n) { return n.CtlTerm(); });
}
int Attach(const char *driver) {
    return OnNet([=](Net &n) { return n.Attach(driver); });
}
int Detach(const char *driver) {
    return OnNet([=](Net &n) { return n.Detach(driver); });
}
int LoadDialing(const char *path) {
    Machine *m = Current();
    uint8_t bytes[kNetDialMax];
    const int n = ReadStored(m, path, bytes, kNetDialMax);
    // This test also guards the use of m below: ReadStored returns -1 for a null machine, so a
    // count above 0 means there is one.
    if (n <= 0)
        return kNetCnfNotFound;
    m->net.SetDialing(bytes, n);
    return n;
}
} // namespace net

namespace mc {
namespace {
// Looked up within each request, as for files. The name and buffer pointers are passed along
// uncopied and must last for the call.
McService *Service() {
    Machine *m = Current();
    return m ? &m->mc : nullptr;
}
} // namespace

int SlotMax(int port) {
    return iop::Call([=] { return Service() ? Service()->SlotMax(port) : 0; });
}
int GetInfo(int port, int slot, int *type, int *free, int *format) {
    return iop::Call([=] {
        return Service() ? Service()->GetInfo(port, slot, type, free, format) : kMcErrNoCard;
    });
}
int Open(int port, int slot, const char *name, int flags) {
    return iop::Call(
        [=] { return Service() ? Service()->Open(port, slot, name, flags) : kMcErrNoCard; });
}
int Close(int fd) {
    return iop::Call([=] { return Service() ? Service()->Close(fd) : kMcErrNoCard; });
}
int Read(int fd, void *dst, int count) {
    return iop::Call([=] { return Service() ? Service()->Read(fd, dst, count) : kMcErrNoCard; });
}
int Write(int fd, const void *src, int count) {
    return iop::Call([=] { return Service() ? Service()->Write(fd, src, count) : kMcErrNoCard; });
}
int Seek(int fd, int offset, int origin) {
    return iop::Call(
        [=] { return Service() ? Service()->Seek(fd, offset, origin) : kMcErrNoCard; });
}
int GetDir(int port, int slot, const char *pattern, int max, McDirRecord *table) {
    return iop::Call([=] {
        return Service() ? Service()->GetDir(port, slot, pattern, max, table) : kMcErrNoCard;
    });
}
int Mkdir(int port, int slot, const char *name) {
    return iop::Call([=] { return Service() ? Service()->Mkdir(port, slot, name) : kMcErrNoCard; });
}
int Delete(int port, int slot, const char *name) {
    return iop::Call(
        [=] { return Service() ? Service()->Delete(port, slot, name) : kMcErrNoCard; });
}
int Rename(int port, int slot, const char *from, const char *to) {
    return iop::Call(
        [=] { return Service() ? Service()->Rename(port, slot, from, to) : kMcErrNoCard; });
}
int Format(int port, int slot) {
    return iop::Call([=] { return Service() ? Service()->Format(port, slot) : kMcErrNoCard; });
}
int Unformat(int port, int slot) {
    return iop::Call([=] { return Service() ? Service()->Unformat(port, slot) : kMcErrNoCard; });
}
int Chdir(int port, int slot, const char *path) {
    return iop::Call([=] { return Service() ? Service()->Chdir(port, slot, path) : kMcErrNoCard; });
}
int Sync(bool noWait, int *result) {
    return iop::Call([=] { return Service() ? Service()->Sync(noWait, result) : -1; });
}
// Finds out whether the memory card module is loaded and does not load it. Returns 0 when it is
// and -1 when it is not.
int Init() {
    return iop::SearchModule("mcserv") > 0 ? 0 : -1;
}
} // namespace mc

namespace sysheap {
namespace {
// Heap calls are neither interrupt points nor requests. Without a machine the allocating calls
// return null and Free does nothing.
SysHeap *Heap() {
    Machine *m = Current();
    return m ? &m->sysheap : nullptr;
}
} // namespace

void *Alloc(size_t size) {
    SysHeap *h = Heap();
    return h ? h->Alloc(size) : nullptr;
}
void *AllocAligned(size_t size, size_t align) {
    SysHeap *h = Heap();
    return h ? h->AllocAligned(size, align) : nullptr;
}
// When no machine is booted the null result leaves the old block as it was, so keep the old
// pointer until the result has been checked.
void *Realloc(void *p, size_t size) {
    SysHeap *h = Heap();
    return h ? h->Realloc(p, size) : nullptr;
}
void Free(void *p) {
    if (SysHeap *h = Heap())
        h->Free(p);
}
uint32_t StaticDataEnd() {
    SysHeap *h = Heap();
    return h ? h->StaticDataEnd() : 0;
}
} // namespace sysheap

namespace dbgchan {
namespace {
// Without a machine the calls below return -1, and the handler passed to Open is not kept.
DebugChannels *Channels() {
    Machine *m = Current();
    return m ? &m->dbgchan : nullptr;
}
} // namespace

int Open(int protocol, DebugChannels::Handler handler, void *context) {
    DebugChannels *c = Channels();
    return c ? c->Open(protocol, handler, context) : -1;
}
int RequestSend(int socket, int node) {
    DebugChannels *c = Channels();
    return c ? c->RequestSend(socket, node) : -1;
}
int Send(int socket, const void *data, int size) {
    DebugChannels *c = Channels();
    return c ? c->Send(socket, data, size) : -1;
}
int Receive(int socket, void *data, int size) {
    DebugChannels *c = Channels();
    return c ? c->Receive(socket, data, size) : -1;
}
} // namespace dbgchan

// Prints are calls into the model, so interrupt points as well.
void ConsolePrint(const char *text) {
    kernel::Poll();
    if (Machine *m = Current()) {
        // The machine is told of the text before the console prints it. Without a machine the text
        // goes to standard output, so early messages still appear.
        m->MarkConsole(text);
        m->console.Print(text);
    } else {
        std::fputs(text, stdout);
    }
}

// Unlike the prints, this is no interrupt point, and the text is dropped when there is no machine.
void ConsoleStatus(const char *text) {
    if (Machine *m = Current())
        m->console.Status(text);
}

void KernelPrint(const char *text) {
    kernel::Poll();
    if (Machine *m = Current())
        m->console.KernelPrint(text);
    else
        std::fputs(text, stdout);
}

int ConsoleReadKey() {
    kernel::Poll();
    Machine *m = Current();
    return m ? m->console.ReadKey() : -1;
}

void Breakpoint() {
    Machine *m = Current();
    // An installed hook takes the trap with its own context, and the caller carries on once it
    // returns. With no hook or no machine, the trap is logged as a fatal stop with
    // kTrapExitStatus.
    if (m && m->trapHook()) {
        m->trapHook()(m->trapContext());
        return;
    }
    LogFatal(kKernelLog, LogKind::kStop, kTrapExitStatus, "breakpoint trap");
}

void Exit(int status) {
    // The hook can replace the exit status. It runs before the flushes, so what it prints through
    // stdio still gets out.
    if (Machine *m = Current(); m && m->exitHook())
        status = m->exitHook()(status);
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips atexit handlers, static destructors and the flushing of stdio, which is why both
    // streams are flushed by hand above.
    _exit(status);
}

} // namespace hw

namespace hw::launcher {

// Returns 1 when there is no machine to launch from.
int Start(int argc, const char *const *argv, uint16_t *const values[5]) {
    Machine *m = Current();
    return m ? m->launcher.Start(argc, argv, values) : 1;
}

void End(int reason) {
    if (Machine *m = Current())
        m->launcher.End(reason);
}

} // namespace hw::launcher
