// The kernel calls of the booted machine, as the engine calls them.
#include "platform/kernel/kernel.h"

#include "platform/machine.h"

namespace hw::kernel {

namespace {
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

uint64_t SystemTime() {
    return K() ? K()->SystemTime() : 0;
}
void Poll() {
    if (Kernel *k = K())
        k->Poll();
}
void Spend(uint64_t cycles) {
    if (Kernel *k = K())
        k->Spend(cycles);
}

int SetVideoMode(bool interlaced, int mode, bool) {
    Machine *m = Current();
    if (!m)
        return kErrContext;
    Poll();
    if (mode != 2 && mode != 3) {
        m->console.KernelPrint("hw kernel: SetVideoMode: only NTSC (2) and PAL (3) are modelled\n");
        return kErrArgument;
    }
    m->timing.Start(mode == 3 ? VideoStandard::kPal : VideoStandard::kNtsc, interlaced);
    return kKernelOk;
}
int WaitVsync() {
    Machine *m = Current();
    return m ? m->timing.WaitVsync() : kErrContext;
}

EventHandle Schedule(uint64_t delay, EventFn fn, void *arg) {
    Machine *m = Current();
    return m ? m->sched.ScheduleAfter(delay, fn, arg) : 0;
}
EventHandle ScheduleAt(uint64_t cycle, EventFn fn, void *arg) {
    Machine *m = Current();
    return m ? m->sched.ScheduleAt(cycle, fn, arg) : 0;
}
EventHandle Schedule(uint64_t delay, std::function<void()> call) {
    Machine *m = Current();
    return m ? m->sched.ScheduleAfter(delay, std::move(call)) : 0;
}
bool CancelEvent(EventHandle handle) {
    Machine *m = Current();
    return m && m->sched.Cancel(handle);
}

} // namespace hw::kernel
