#pragma once
// The calls the engine makes into the booted machine (hw::Current()). They
// belong to the machine's own layer, not to a unit: each finds the unit it
// serves on the booted machine, and every one of them but the system heap's
// and the debug channels' is a call into the model, so an interrupt point.
// Without a booted machine each fails as its contract says (kernel calls with
// kErrContext, remote calls with -1 or the service's "no device" answer).
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/cdvd/cdvd.h"
#include "platform/clock/scheduler.h"
#include "platform/core/dbgchan.h"
#include "platform/iop/hostfs.h"
#include "platform/iop/iop.h"
#include "platform/ipu/ipu.h"
#include "platform/kernel/kernel.h"
#include "platform/mc/mc.h"
#include "platform/net/net.h"
#include "platform/pad/pad.h"
#include "platform/vu1/vu1.h"

namespace hw {

// The kernel. The same contracts as the Kernel's own calls.
namespace kernel {
int CreateThread(ThreadEntry entry, void *stack, uint32_t stackSize, int priority, void *arg);
int StartThread(int id);
int ExitThread();
int TerminateThread(int id);
int DeleteThread(int id);
int SuspendThread(int id);
int ResumeThread(int id);
int ChangeThreadPriority(int id, int priority);
int GetThreadId();
int SleepThread();
int WakeupThread(int id);
int RotateThreadReadyQueue(int priority);
int ReferThreadStatus(int id, ThreadInfo *info);

int CreateSema(int maxCount, int initCount);
int DeleteSema(int id);
int WaitSema(int id);
int SignalSema(int id);
int SignalSemaIntr(int id);
int PollSema(int id);
int ReferSemaStatus(int id, SemaInfo *info);

int SetAlarm(uint64_t cycles, AlarmHandler handler, void *arg);
int SetAlarmLines(uint32_t lines, AlarmHandler handler, void *arg);
int CancelAlarm(int id);

int AddIntcHandler(int cause, IntrHandler handler, void *arg, bool first);
int RemoveIntcHandler(int cause, int handlerId);
int EnableIntc(int cause);
int DisableIntc(int cause);
int AddDmacHandler(int channel, IntrHandler handler, void *arg, bool first);
int RemoveDmacHandler(int channel, int handlerId);
int EnableDmac(int channel);
int DisableDmac(int channel);
void Raise(int cause);
void RaiseDmac(int channel);
int DisableInterrupts();
void EnableInterrupts();
bool InInterrupt();

uint64_t SystemTime();
void Poll();
// The cache calls (write back, invalidate): the model keeps no cache, so
// memory is always coherent and each is only an interrupt point; 0.
int FlushCache(int mode);
void Spend(uint64_t cycles);

// The video output's timing (the vertical blanks start with it): mode 2 is
// NTSC, 3 PAL (the console's numbers); others are not modelled and fail with
// kErrArgument. Frame or field output does not change the blanks' timing.
int SetVideoMode(bool interlaced, int mode, bool frame);
int WaitVsync(); // the field of the next blank start, or negative

// Timed events on the machine's scheduler (console side).
EventHandle Schedule(uint64_t delay, EventFn fn, void *arg);
EventHandle ScheduleAt(uint64_t cycle, EventFn fn, void *arg);
EventHandle Schedule(uint64_t delay, std::function<void()> call);
bool CancelEvent(EventHandle handle);
} // namespace kernel

// The register bus.
uint32_t IoRead32(uint32_t addr);
void IoWrite32(uint32_t addr, uint32_t v);
uint64_t IoRead64(uint32_t addr);
void IoWrite64(uint32_t addr, uint64_t v);
void IoWrite128(uint32_t addr, const void *qword); // 16 bytes, any alignment

// The sub-processor: a remote call, -1 without a machine.
namespace iop {
int Call(const Iop::Request &request);
bool Reboot(const char *image); // accepted
bool RebootDone();
uint32_t HeapAlloc(uint32_t size); // a sub-processor address, 0 when nothing fits
int HeapFree(uint32_t address);    // 0, or -1 for an address that starts no block
int LoadModule(const char *path, int argLength, const char *args);
// Modules by id or name (the contracts of Iop); kModuleNotFound without a machine.
int ModuleResidency(int id);
int SearchModule(const char *name);
int StopModule(int id);
int UnloadModule(int id);
int BindService(const char *name); // 1 bound, 0 not answering
uint32_t TotalFree();
int HeapInit(); // the heap service's start: 0
// The console's power-off callback, run in interrupt context; null removes it.
void SetPowerOffCallback(void (*fn)(void *), void *arg);
} // namespace iop

// The main processor's SIF library: remote calls to the servers of the
// sub-processor's modules and DMA into its memory. The buffers may be any
// memory of the program's; without a machine every call fails (-1, 0 for
// SetDma).
namespace sif {
int InitRpc(int mode); // 0; the service needs no start-up of its own
// Asks for server id: 0 once asked (client->server is then non-zero when
// the server runs; binding again later finds a server started since).
int BindRpc(RpcClient *client, uint32_t id, int mode);
// Sends sendSize bytes to function of the bound server; the reply fills
// receiveSize bytes of receive and then end(arg) runs in interrupt context.
// kRpcWait returns after that, kRpcNoWait at once. 0, or a kRpcErr... code
// (unbound, a call still busy, a bad argument) with nothing sent.
int CallRpc(RpcClient *client, int function, int mode, const void *send, int sendSize,
            void *receive, int receiveSize, RpcEnd end, void *arg);
bool CheckStatRpc(const RpcClient *client); // true while its call is in progress
// Starts count transfers: the transfer id, 0 when refused (no source, a
// destination outside the sub-processor's 2 MB).
uint32_t SetDma(const SifDmaTransfer *transfers, int count);
int DmaStat(uint32_t id); // >= 0 while the transfer runs, negative once finished
// Services on the main processor (see Iop): the calling thread's queue; a
// service registered on it (-1 when its number is taken or the record is
// registered already); its removal (0, -1 when it is not on that queue);
// and the loop that serves the queue, returning only for a queue without a
// thread (-1).
int SetRpcQueue(RpcQueue *queue, int thread);
int RegisterRpc(RpcServe *serve, uint32_t id, RpcServeFn fn, void *buffer, uint32_t bufferSize,
                RpcQueue *queue);
int RemoveRpc(RpcServe *serve, RpcQueue *queue);
int RpcLoop(RpcQueue *queue);
} // namespace sif

// The file service, each request one remote call.
namespace fio {
int Open(const char *path, int flags);
int Close(int fd);
int Read(int fd, void *dst, int count);
int Write(int fd, const void *src, int count);
int Lseek(int fd, int offset, int whence);
int Ioctl(int fd, int request, void *arg);
int Dopen(const char *path);
int Dread(int fd, FioDirent *entry);
int Dclose(int fd);
int Mkdir(const char *path, int access);
int Getstat(const char *path, FioStat *stat);
int Rename(const char *from, const char *to);
int Remove(const char *path);
int Devctl(const char *device, int command);
} // namespace fio

// The disc service, each request one remote call.
namespace cd {
int DiscType();
int SetMedium(int medium);
bool Search(const char *path, CdFile *file);
bool Read(uint32_t sector, uint32_t count, void *dst, const CdReadMode &mode);
int Sync(int mode);
int Ready(int mode);
bool Stop();
int Error();
bool Tray(int request, uint32_t *changes);
// Disc streaming (the contracts of Cdvd's stream calls).
bool StreamInit(uint32_t bufferSectors, uint32_t banks, uint32_t ringAddress);
bool StreamStart(uint32_t sector);
bool StreamSeek(uint32_t sector);
int StreamRead(uint32_t sectors, void *dst, int *error);
bool StreamStop();
} // namespace cd

// The sound library's remote calls of the movie sound, each one remote call;
// -1 without a machine. kSdBlockTrans (channel, mode, address, size): mode
// kSdBlockLoop starts the looping block transfer of the sub-processor ring
// (Spu::BlockLoopStart), kSdBlockStop stops it; kSdSetParam (parameter,
// value) sets the block volume, left (kSdParamBlockVolL) or right
// (kSdParamBlockVolR); kSdBlockTransStatus (channel) answers the address
// being played (24 bits).
namespace sd {
constexpr int kSdBlockTrans = 0x80E0, kSdSetParam = 0x8010, kSdBlockTransStatus = 0x8100;
constexpr int kSdBlockLoop = 19, kSdBlockStop = 2;
constexpr int kSdParamBlockVolL = 0x0F80, kSdParamBlockVolR = 0x1080;
int Remote(int command, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
} // namespace sd

// The MPEG library and the IPU (the contracts of Ipu's calls, on the
// booted machine's IPU); every call fails (0, negative or true for the end)
// without a machine.
namespace mpeg {
int Create(uint32_t workBytes);
void Delete(int id);
void Reset(int id);
void SetCallback(int id, int kind, MpegCallback fn, void *user);
void SetStream(int id, int type, int channel, MpegStreamFn fn, void *user);
int Demux(int id, const uint8_t *data, int size);
int GetPicture(int id, uint8_t *dst, int macroblocks);
int GetRawPicture(int id, uint8_t *dst, int macroblocks); // 8-bit raw macroblocks
bool IsEnd(int id);
void SetEnd(int id);
} // namespace mpeg

// The card service, each request one remote call.
namespace mc {
int SlotMax(int port);
int GetInfo(int port, int slot, int *type, int *free, int *format);
int Open(int port, int slot, const char *name, int flags);
int Close(int fd);
int Read(int fd, void *dst, int count);
int Write(int fd, const void *src, int count);
int Seek(int fd, int offset, int origin);
int GetDir(int port, int slot, const char *pattern, int max, McDirRecord *table);
int Mkdir(int port, int slot, const char *name);
int Delete(int port, int slot, const char *name);
int Rename(int port, int slot, const char *from, const char *to);
int Format(int port, int slot);
int Unformat(int port, int slot);
int Chdir(int port, int slot, const char *path);
int Sync(bool noWait, int *result);
int Init(); // the library's start: 0 once the card server runs, else -1
} // namespace mc

// The pad library (the contracts of Pads); without a machine every port
// reads disconnected and every call is refused.
namespace pad {
int PortOpen(int port, int slot, void *buffer);
int PortClose(int port, int slot);
int GetState(int port, int slot);
int GetReqState(int port, int slot);
int InfoMode(int port, int slot, int query, int index);
int SetMainMode(int port, int slot, int mode, int lock);
int InfoAct(int port, int slot, int actuator, int query);
int SetActAlign(int port, int slot, const uint8_t align[6]);
int SetActDirect(int port, int slot, const uint8_t values[6]);
int InfoPressMode(int port, int slot);
int EnterPressMode(int port, int slot);
int Read(int port, int slot, uint8_t data[kPadReadSize]);
int SystemLanguage();
int Init(); // the library's start: 1 once the pad module runs, else 0
} // namespace pad

// The network stack (the contracts of Net); without a machine every call
// fails with -1.
namespace net {
int Socket();
int Bind(int s, uint16_t port);
int Listen(int s, int backlog);
int Accept(int s);
int Connect(int s, uint16_t port);
int LocalPort(int s);
int Send(int s, const void *buffer, int length, int flags);
int Recv(int s, void *buffer, int length, int flags);
int Shutdown(int s, int how);
int Close(int s);
int Select(int count, NetSet *read, NetSet *write, NetSet *except);
int Errno();
// The stored configurations at a database path (only "host" devices hold
// one in this model): the entry count or a negative result (NetCnfRead's,
// kNetCnfNotFound when the file cannot be read).
int LoadConfig(const char *path, NetCnfList *list);
int Up(const NetCnfEntry &config);
int Down();
int NextEvent(int *state);
const char *Address(); // "" while down
int StackInit(void *memory, int size);
int StackTerm();
int CtlInit();
int CtlTerm();
int Attach(const char *driver);
int Detach(const char *driver);
// Hands a modem's dial settings file (a "host" device path) to the interface
// control: the bytes handed over, or kNetCnfNotFound when it cannot be read.
int LoadDialing(const char *path);
} // namespace net

// The runtime's standard allocator, served from main memory (the contracts of
// SysHeap); without a machine nothing is allocated and StaticDataEnd is 0.
namespace sysheap {
void *Alloc(size_t size);
void *AllocAligned(size_t size, size_t align);
void *Realloc(void *p, size_t size);
void Free(void *p);
uint32_t StaticDataEnd();
} // namespace sysheap

// The development host's debug channels (the contracts of DebugChannels);
// without a machine every call fails with -1.
namespace dbgchan {
int Open(int protocol, DebugChannels::Handler handler, void *context);
int RequestSend(int socket, int node);
int Send(int socket, const void *data, int size);
int Receive(int socket, void *data, int size);
} // namespace dbgchan

// The graphics library: thin calls over the graphics synthesiser's registers
// and the DMA transfers, with the library's default register values kept in
// api.cpp alone. Each is a call into the model.
namespace gfx {
// Resets the synthesiser (CSR reset, SMODE2 = interlace | frame-or-field << 1)
// and starts the vertical blanks: output 2 NTSC, 3 PAL; ffmd 1 field, 0 frame.
int ResetGraphics(int interlace, int output, int ffmd);
// The default display set-up for a buffer of psm, w x h at (dx, dy): PMODE,
// SMODE2, DISPFB2, DISPLAY2, BGCOLOR (read circuit 2, buffer at page 0).
struct DisplaySetup {
    uint64_t pmode, smode2, dispfb, display, bgcolor;
};
void DefaultDisplay(int psm, int w, int h, int dx, int dy, DisplaySetup *out);
// The default drawing environment of one context (register values in the
// order FRAME, ZBUF, XYOFFSET, SCISSOR, PRMODECONT, COLCLAMP, DTHE, TEST),
// centred at (2048, 2048); frame and depth buffers at page 0.
struct DrawEnv {
    uint64_t frame, zbuf, xyoffset, scissor, prmodecont, colclamp, dthe, test;
};
void DefaultDrawEnv(int psm, int w, int h, int ztest, int zpsm, DrawEnv *out);
// The interlace half-pixel offset: the environment's vertical offset for
// height h around the centre, half a line lower when half is 1.
void SetHalfOffset(DrawEnv *env, int h, int half);
// Image store: w x h pixels of psm at (x, y) of the buffer at block bp, width
// bw x 64, into dst (main memory, 16-byte aligned, a whole number of
// quadwords), through the GIF and VIF1 channels. Waits for both; returns the
// bytes stored, or -1 without a machine or for a bad buffer.
int StoreImage(void *dst, uint32_t bp, uint32_t bw, uint32_t psm, uint32_t x, uint32_t y,
               uint32_t w, uint32_t h);
// Waits until no GIF path is inside a packet and the GIF channel is idle,
// and what they carried is drawn.
void WaitPaths();
// The same but for the drawing, which the synthesiser's threads may still
// be doing (whatever reads its memory waits for them): enough to hand the
// next frame's packets over behind this one's.
void WaitPathsSent();
// Device resets: VIF0, VIF1, VU0, VU1 (the vector units' side); the path to
// the synthesiser (VIF1, VU1, GIF); the DMA controller.
void ResetVectorUnits();
void ResetPath();
void ResetDma();
} // namespace gfx

// VU1's microprograms: the engine's routines run on MSCAL at the micro-memory
// address (instructions) they are registered at. Nothing without a machine.
namespace vu1 {
void RegisterProgram(uint32_t address, Vu1::Program fn);
void UnregisterProgram(uint32_t address);
// The registers as VU0's window reads them: float register n (0-31) and
// integer-register quadword n (0-15). False, out untouched, without a machine.
bool ReadFloatRegister(int n, float out[4]);
bool ReadIntRegisterQword(int n, uint32_t out[4]);
} // namespace vu1

// The demo-disc launcher's interface (the contracts of Launcher).
namespace launcher {
int Start(int argc, const char *const *argv, uint16_t *const values[5]);
void End(int reason);
} // namespace launcher

// Status with which the process ends at a trap that no hook takes.
constexpr int kTrapExitStatus = 3;

// Kernel-side services the engine calls directly.
void ConsolePrint(const char *text);
// A progress line shown in place on the host's terminal; nothing where the
// output is a file or a pipe. No interrupt point, so a run is the same with
// or without it.
void ConsoleStatus(const char *text);
void KernelPrint(const char *text);
int ConsoleReadKey();               // the console's next typed key, -1 when none
void Breakpoint();                  // the trap: the hook resumes, else the program ends
[[noreturn]] void Exit(int status); // program exit with status, from any thread

} // namespace hw
