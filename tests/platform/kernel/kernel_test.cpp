/*
 * Drives the emulated kernel from its main thread and checks scheduling, semaphores, alarms,
 * interrupts and host-thread callbacks mainly by the order in which things happen. Small thread
 * bodies append to a shared record that lives on the test's own stack, and the test compares the
 * record with the expected sequence. Lower numbers are more urgent: a thread at 10 runs inside the
 * call that readies it, while one at 100 waits until the main thread blocks or lowers its own
 * priority. Tests built on the fixture create threads through it, so that teardown can finish and
 * delete them; interrupt handlers and semaphores are removed by the tests themselves.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fatal_trap.h"
#include "platform/machine.h"

namespace {

namespace k = hw::kernel;

constexpr uint32_t kStack = 0x10000;

// Everything the threads of one test write; only one console thread runs at
// a time, so plain members will do.
struct Log {
    std::vector<std::string> lines;
    // WaitThenLog blocks on this semaphore, so a test sets it before starting that thread.
    int sema = 0;
    void Add(const std::string &s) { lines.push_back(s); }
};

// Owns the threads and stacks of one test. The machine and its main thread carry over between
// tests, so what a test changes there has to be put back.
class KernelTest : public testing::Test {
  protected:
    // Creates a thread on a fresh stack but leaves it dormant; the caller starts it. The stack and
    // the id are recorded even when creation fails, which keeps both lists in step for TearDown.
    int Spawn(hw::ThreadEntry entry, int priority, void *arg) {
        void *stack = hw::Current()->sysheap.AllocAligned(kStack, 16);
        stacks_.push_back(stack);
        int id = k::CreateThread(entry, stack, kStack, priority, arg);
        EXPECT_GT(id, 0);
        ids_.push_back(id);
        return id;
    }
    // Lets every ready thread run to its end, then removes them.
    void TearDown() override {
        // At the lowest priority the main thread yields to all that is ready and gets control back
        // once those threads have ended or blocked. The second call restores the priority that the
        // next test expects to find.
        k::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
        k::ChangeThreadPriority(hw::kThreadSelf, hw::kMainThreadPriority);
        for (size_t i = 0; i < ids_.size(); ++i) {
            const int deleted = k::DeleteThread(ids_[i]);
            // A thread left waiting or suspended cannot be deleted, so a test that forgets to
            // release one is reported here.
            EXPECT_EQ(deleted, ids_[i]) << "thread " << ids_[i] << " did not end";
            // A thread that did not end still lives on its stack.
            if (deleted == ids_[i] || ids_[i] <= 0)
                hw::Current()->sysheap.Free(stacks_[i]);
        }
    }
    int State(int id) {
        hw::ThreadInfo info{};
        EXPECT_EQ(k::ReferThreadStatus(id, &info), id);
        return info.state;
    }
    // Parallel to stacks_: entry i of both belongs to the same Spawn call.
    std::vector<int> ids_;
    std::vector<void *> stacks_;
};

// Argument of LogName and YieldOnce. It is passed by pointer, so it has to stay at the same
// address until the thread has run.
struct Named {
    Log *log;
    std::string name;
};
void LogName(void *p) {
    auto *n = static_cast<Named *>(p);
    n->log->Add(n->name);
}

struct PriorityCase {
    std::vector<int> priorities; // started in this order
    std::string expected;        // order in which they run
};
void PrintTo(const PriorityCase &c, std::ostream *os) {
    *os << "runs " << c.expected;
}

class KernelPriority : public KernelTest, public testing::WithParamInterface<PriorityCase> {};

// Threads are named a, b, c in start order. With priorities {5, 3, 4}, a has 5, b has 3 and c has
// 4, so they run as "bca".
TEST_P(KernelPriority, ReadyThreadsRunByPriorityThenFirstCome) {
    const PriorityCase &c = GetParam();
    Log log;
    std::vector<Named> names;
    // The threads keep pointers to the elements, and a reallocation in push_back would leave the
    // earlier ones dangling.
    names.reserve(c.priorities.size());
    // The call returns the previous priority, so this also checks that the test before it left the
    // main thread as it should be. At 0 the main thread outranks the threads of all the cases, and
    // starting them merely queues them.
    ASSERT_EQ(k::ChangeThreadPriority(hw::kThreadSelf, 0), hw::kMainThreadPriority);
    for (size_t i = 0; i < c.priorities.size(); ++i) {
        names.push_back({&log, std::string(1, static_cast<char>('a' + i))});
        int id = Spawn(LogName, c.priorities[i], &names.back());
        ASSERT_EQ(k::StartThread(id), id);
    }
    EXPECT_TRUE(log.lines.empty()); // the main thread is the most urgent
    // All the started threads run to their end before this call returns, so the log is complete
    // afterwards.
    k::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
    std::string order;
    for (auto &l : log.lines)
        order += l;
    EXPECT_EQ(order, c.expected);
}

// Equal priorities keep start order: in {2, 1, 2, 1} b and d share 1 and go first, then a and c,
// giving "bdac". The case with 126 and 64 shows that the order is numeric across a wide range.
INSTANTIATE_TEST_SUITE_P(Cases, KernelPriority,
                         testing::Values(PriorityCase{{5, 3, 4}, "bca"},
                                         PriorityCase{{7, 7, 7}, "abc"},
                                         PriorityCase{{2, 1, 2, 1}, "bdac"},
                                         PriorityCase{{126, 1, 64}, "bca"}));

TEST_F(KernelTest, StartingAMoreUrgentThreadPreemptsAtOnce) {
    Log log;
    Named n{&log, "thread"};
    int id = Spawn(LogName, 10, &n);
    log.Add("before");
    // At 10 the new thread outranks the main thread, so it runs to its end inside this call and
    // logs between the two lines.
    k::StartThread(id);
    log.Add("after");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"before", "thread", "after"}));
    // Returning from the entry function leaves the thread dormant, not deleted, so its id can
    // still be queried.
    EXPECT_EQ(State(id), hw::kThreadDormant);
}

TEST_F(KernelTest, SuspendedThreadDoesNotRunUntilResumed) {
    Log log;
    Named n{&log, "ran"};
    // 100 is less urgent than the main thread, so starting it makes it ready without running it,
    // and it can be suspended before its first instruction.
    int id = Spawn(LogName, 100, &n);
    k::StartThread(id);
    EXPECT_EQ(k::SuspendThread(id), id);
    EXPECT_EQ(k::SuspendThread(id), hw::kErrState); // not nested
    EXPECT_EQ(State(id), hw::kThreadSuspended);
    k::ChangeThreadPriority(hw::kThreadSelf, 120); // would let it run
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(k::ResumeThread(id), id); // more urgent now: runs inside the call
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ran"}));
    // The thread has ended by now and is no longer suspended, so there is nothing to resume.
    EXPECT_EQ(k::ResumeThread(id), hw::kErrState);
}

// Logs how the wait ended: WaitSema returns the semaphore's id after a signal, and something else
// when the semaphore was deleted under the waiter.
void WaitThenLog(void *p) {
    auto *log = static_cast<Log *>(p);
    log->Add("wait");
    int r = k::WaitSema(log->sema);
    log->Add(r == log->sema ? "woke" : "failed");
}

TEST_F(KernelTest, WaitBlocksUntilSignal) {
    Log log;
    log.sema = k::CreateSema(1, 0);
    ASSERT_GT(log.sema, 0);
    int id = Spawn(WaitThenLog, 10, &log);
    // The thread runs at once, logs "wait" and blocks on the empty semaphore; only then does the
    // main thread continue.
    k::StartThread(id);
    hw::ThreadInfo info{};
    k::ReferThreadStatus(id, &info);
    EXPECT_EQ(info.state, hw::kThreadWaiting);
    EXPECT_EQ(info.waitKind, hw::kWaitSema);
    EXPECT_EQ(info.waitId, log.sema);
    hw::SemaInfo si{};
    k::ReferSemaStatus(log.sema, &si);
    EXPECT_EQ(si.count, 0);
    EXPECT_EQ(si.maxCount, 1);
    EXPECT_EQ(si.waiters, 1);
    // An interrupt point alone must not release the waiter. If it did, "woke" would come before
    // "signal" in the log.
    k::Poll();
    log.Add("signal");
    // The waiter is more urgent, so it logs "woke" before this call returns.
    EXPECT_EQ(k::SignalSema(log.sema), log.sema);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"wait", "signal", "woke"}));
    k::ReferSemaStatus(log.sema, &si);
    EXPECT_EQ(si.count, 0); // the count went to the waiter
    EXPECT_EQ(k::DeleteSema(log.sema), log.sema);
}

// A token passed round a ring of threads through their semaphores: the
// baton hand-over in bulk, with one shared, unguarded record.
struct Ring {
    // Seat i waits on semas[i] and signals semas[i + 1]. Four seats use 0 to 3 as their own, and
    // the fifth brings the token back to the main thread.
    int semas[5];
    // Both sides loop this many times. If the main thread sent fewer tokens, the seats would still
    // be waiting at teardown.
    int rounds;
    std::string trace;
    int inside = 0; // threads between two kernel calls: never more than one
    int overlaps = 0;
};
struct RingSeat {
    Ring *ring;
    int index;
};
void RingMember(void *p) {
    auto *seat = static_cast<RingSeat *>(p);
    Ring &r = *seat->ring;
    for (int i = 0; i < r.rounds; ++i) {
        k::WaitSema(r.semas[seat->index]);
        // The old value of inside is tested before the increment, so overlaps grows when another
        // thread is already between its two kernel calls.
        r.overlaps += r.inside++ != 0;
        r.trace += static_cast<char>('0' + seat->index);
        r.inside--;
        // The highest index is 3, which gives 4, the main thread's semaphore. The main thread
        // closes the ring itself by signalling semas[0].
        k::SignalSema(r.semas[(seat->index + 1) % 5]);
    }
}

TEST_F(KernelTest, TokenRingPassesInOrder) {
    Ring r;
    r.rounds = 200;
    RingSeat seats[4];
    for (int &s : r.semas)
        s = k::CreateSema(1, 0);
    for (int i = 0; i < 4; ++i) {
        seats[i] = {&r, i};
        // The seat is filled in first, because the thread may run and read it before StartThread
        // returns.
        k::StartThread(Spawn(RingMember, 10 + 10 * i, &seats[i]));
    }
    std::string expected;
    for (int i = 0; i < r.rounds; ++i) {
        k::SignalSema(r.semas[0]);
        // Waiting here lets the seats run and holds back the next token until this one has passed
        // all four, so each round adds exactly "0123" to the trace.
        EXPECT_EQ(k::WaitSema(r.semas[4]), r.semas[4]);
        expected += "0123";
    }
    EXPECT_EQ(r.trace, expected);
    EXPECT_EQ(r.overlaps, 0);
    for (int s : r.semas)
        k::DeleteSema(s);
}

TEST_F(KernelTest, DeletingASemaphoreReleasesItsWaiters) {
    Log log;
    log.sema = k::CreateSema(1, 0);
    int id = Spawn(WaitThenLog, 10, &log);
    k::StartThread(id);
    // Deleting wakes the waiter with a result that is not the semaphore's id, and as it is more
    // urgent it logs "failed" inside this call.
    EXPECT_EQ(k::DeleteSema(log.sema), log.sema);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"wait", "failed"}));
    // Waiting on a deleted id has to fail at once; blocking here would leave no one to wake the
    // main thread.
    EXPECT_EQ(k::WaitSema(log.sema), hw::kErrUnknownId);
}

struct PollCase {
    int maxCount, initCount;
    // One operation per entry, matched by position with succeeded.
    std::vector<int> signalsThenPolls; // +1 signal, -1 poll; expected results below
    std::vector<bool> succeeded;
};
void PrintTo(const PollCase &c, std::ostream *os) {
    *os << "max " << c.maxCount << " init " << c.initCount << " ops " << c.signalsThenPolls.size();
}

class KernelPoll : public KernelTest, public testing::WithParamInterface<PollCase> {};

// Signal and poll both return the semaphore's id on success. For max 3 and init 2, the first
// signal raises the count to 3 and the second is refused as full; three polls then take it to 0
// and the fourth fails.
TEST_P(KernelPoll, PollTakesACountOrFails) {
    const PollCase &c = GetParam();
    int s = k::CreateSema(c.maxCount, c.initCount);
    ASSERT_GT(s, 0);
    std::vector<bool> got;
    for (int op : c.signalsThenPolls)
        got.push_back((op > 0 ? k::SignalSema(s) : k::PollSema(s)) == s);
    EXPECT_EQ(got, c.succeeded);
    k::DeleteSema(s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KernelPoll,
    testing::Values(PollCase{1, 0, {-1}, {false}}, PollCase{1, 1, {-1, -1}, {true, false}},
                    PollCase{1, 0, {1, 1, -1, -1}, {true, false, true, false}},
                    PollCase{
                        3, 2, {1, 1, -1, -1, -1, -1}, {true, false, true, true, true, false}}));

// Also checks the creation limits: a maximum of 0 is refused, and so is an initial count of 2
// above a maximum of 1.
TEST_F(KernelTest, PollOfAnEmptySemaphoreReportsBusy) {
    int s = k::CreateSema(1, 0);
    EXPECT_EQ(k::PollSema(s), hw::kErrBusy);
    EXPECT_EQ(k::CreateSema(0, 0), hw::kErrArgument);
    EXPECT_EQ(k::CreateSema(1, 2), hw::kErrArgument);
    k::DeleteSema(s);
}

struct AlarmRun {
    Log log;
    uint64_t firedAt = 0;
    bool inInterrupt = false;
};
// Runs as an interrupt handler, hence the Intr form of the signal. It signals before it logs, so a
// switch made inside the handler would put "woke" ahead of "handler end".
void SignalFromAlarm(int, void *p) {
    auto *r = static_cast<AlarmRun *>(p);
    r->firedAt = k::SystemTime();
    r->inInterrupt = k::InInterrupt();
    EXPECT_EQ(k::SignalSemaIntr(r->log.sema), r->log.sema);
    r->log.Add("handler end"); // the woken thread waits for the handler's end
}

TEST_F(KernelTest, AlarmHandlerSignalWakesAWaiterAfterTheHandler) {
    AlarmRun run;
    run.log.sema = k::CreateSema(1, 0);
    int id = Spawn(WaitThenLog, 10, &run.log);
    k::StartThread(id);
    // Taken before the alarm is set, so the alarm cannot fire earlier than t0 + 50000.
    uint64_t t0 = k::SystemTime();
    ASSERT_GT(k::SetAlarm(50000, SignalFromAlarm, &run), 0);
    // The main thread waits too: virtual time jumps to the alarm.
    int idle = k::CreateSema(1, 0);
    // Due 10000 cycles after the first alarm, so the main thread returns when the handler and the
    // woken thread are both done. The lambda captures nothing, as a plain function pointer is
    // needed; the semaphore id travels through the argument.
    k::SetAlarm(
        60000, [](int, void *s) { k::SignalSemaIntr(*static_cast<int *>(s)); }, &idle);
    EXPECT_EQ(k::WaitSema(idle), idle);
    EXPECT_TRUE(run.inInterrupt);
    EXPECT_GE(run.firedAt, t0 + 50000);
    EXPECT_LT(run.firedAt, t0 + 50000 + 1000);
    EXPECT_EQ(run.log.lines, (std::vector<std::string>{"wait", "handler end", "woke"}));
    k::DeleteSema(idle);
    k::DeleteSema(run.log.sema);
}

TEST_F(KernelTest, CancelledAlarmNeverRuns) {
    int fired = 0;
    int a = k::SetAlarm(
        1000, [](int, void *p) { ++*static_cast<int *>(p); }, &fired);
    EXPECT_EQ(k::CancelAlarm(a), a);
    EXPECT_EQ(k::CancelAlarm(a), hw::kErrUnknownId);
    // Moves the clock well past the alarm's 1000 cycles, so an alarm that was still set would have
    // fired.
    k::Spend(5000);
    EXPECT_EQ(fired, 0);
}

// One scenario of alarms at given delays (in cycles and in lines); each wakes
// the main thread, which notes the time relative to the start.
std::vector<uint64_t> RunAlarmScenario() {
    std::vector<uint64_t> times;
    // The maximum of 8 leaves room for all three signals, so none is lost if they come before the
    // main thread waits.
    int s = k::CreateSema(8, 0);
    uint64_t t0 = k::SystemTime();
    auto wake = [](int, void *p) { k::SignalSemaIntr(*static_cast<int *>(p)); };
    // The alarms are deliberately set out of order: the 10000-cycle one is set last but has to
    // wake the main thread first.
    k::SetAlarm(30000, wake, &s);
    k::SetAlarmLines(2, wake, &s);
    k::SetAlarm(10000, wake, &s);
    for (int i = 0; i < 3; ++i) {
        k::WaitSema(s);
        times.push_back(k::SystemTime() - t0);
    }
    k::DeleteSema(s);
    return times;
}

TEST_F(KernelTest, VirtualTimeJumpsToTheNextEventAndIsDeterministic) {
    ASSERT_TRUE(hw::Current()->clock.IsVirtual());
    std::vector<uint64_t> a = RunAlarmScenario();
    std::vector<uint64_t> b = RunAlarmScenario();
    // The two runs start at different absolute times, so they agree only because the times are
    // relative and the virtual clock has no outside influence.
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 3u);
    const uint64_t due[3] = {10000, 2 * hw::kNtscLineCycles, 30000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(a[i], due[i]);
        EXPECT_LT(a[i], due[i] + 16 * hw::kCallCycles); // a jump, not a crawl
    }
}

// A time slice as the background loader takes it: the main thread resumes
// a spinning low-priority thread, arms a line alarm and waits; the alarm's
// signal brings the main thread back, which suspends the spinner. The spinner
// masks interrupts around its "locked" sections, so the slice ends outside them.
struct Slice {
    int sema = 0;
    int ended = 0; // signalled by the spinner as it returns
    // Changed to true and back while interrupts are masked, so an alarm handler that sees it true
    // was delivered inside the section.
    bool locked = false;
    bool endedInLock = false;
    int rounds = 0;
    bool stop = false;
};
// The 50 polls are interrupt points that must deliver nothing while interrupts are masked. An
// alarm that comes due there is taken in EnableInterrupts, and by then locked is already false.
void Spin(void *p) {
    auto *s = static_cast<Slice *>(p);
    while (!s->stop) {
        k::DisableInterrupts();
        s->locked = true;
        for (int i = 0; i < 50; ++i)
            k::Poll();
        s->locked = false;
        k::EnableInterrupts();
        ++s->rounds;
    }
    // The last use of s in this thread. The more urgent main thread takes over inside the call,
    // and the spinner returns from its entry during teardown, when s is gone.
    k::SignalSema(s->ended);
}

TEST_F(KernelTest, AlarmEndsASliceOfASpinningThreadOutsideItsLockedSections) {
    Slice s;
    s.sema = k::CreateSema(1, 0);
    s.ended = k::CreateSema(1, 0);
    // The main thread at 1 and the spinner at 2 mean that the spinner runs just while the main
    // thread waits, and loses control as soon as it is signalled.
    k::ChangeThreadPriority(hw::kThreadSelf, 1);
    int bg = Spawn(Spin, 2, &s);
    k::StartThread(bg);
    // Suspended before it has run at all, so that all the slices begin the same way, with a
    // resume.
    k::SuspendThread(bg);
    for (int slice = 0; slice < 3; ++slice) {
        int before = s.rounds;
        uint64_t t0 = k::SystemTime();
        // Only makes the spinner ready; it gets the processor when the main thread waits below.
        // That leaves time to arm the alarm first.
        k::ResumeThread(bg);
        k::SetAlarmLines(
            20,
            [](int, void *p) {
                auto *sl = static_cast<Slice *>(p);
                // Accumulates over the slices, so one bad delivery is still visible at the end.
                sl->endedInLock |= sl->locked;
                k::SignalSemaIntr(sl->sema);
            },
            &s);
        k::WaitSema(s.sema);
        k::SuspendThread(bg);
        uint64_t spent = k::SystemTime() - t0;
        EXPECT_GT(s.rounds, before);
        EXPECT_GE(spent, 20u * hw::kNtscLineCycles);
        // An alarm may come due at the start of a locked section and then wait for its 50 polls;
        // the bound of 60 calls allows for that and a few more.
        EXPECT_LT(spent, 20u * hw::kNtscLineCycles + 60 * hw::kCallCycles);
    }
    EXPECT_FALSE(s.endedInLock);
    // The spinner reads s, so it must be gone before s is.
    s.stop = true;
    k::ResumeThread(bg);
    // Lets the spinner run on from where it was preempted, see stop and signal that it has
    // finished.
    k::WaitSema(s.ended);
    k::DeleteSema(s.ended);
    k::DeleteSema(s.sema);
}

struct Chain {
    std::string calls;
    // -1 matches no handler number, so by default the whole chain runs.
    int stopAt = -1;
};
// Each N gives a separate function that adds its own digit, which makes the call order readable
// from one string. Returning 1 ends the chain at handler N.
template <int N> int ChainHandler(int, void *p) {
    auto *c = static_cast<Chain *>(p);
    c->calls += static_cast<char>('0' + N);
    return c->stopAt == N ? 1 : 0;
}

TEST_F(KernelTest, MaskedInterruptStaysPendingUntilUnmasked) {
    Chain c;
    int h = k::AddIntcHandler(hw::kIntcVblankStart, ChainHandler<1>, &c, false);
    ASSERT_GT(h, 0);
    // The result tells whether the mask changed: 0 here because the line was already masked, 1 at
    // the later disable.
    EXPECT_EQ(k::DisableIntc(hw::kIntcVblankStart), 0); // masked from boot
    k::Raise(hw::kIntcVblankStart);
    k::Raise(hw::kIntcVblankStart);
    k::Poll();
    EXPECT_EQ(c.calls, "");
    EXPECT_TRUE(hw::Current()->kernel.IsPending(hw::kIntcVblankStart));
    EXPECT_EQ(k::EnableIntc(hw::kIntcVblankStart), 1); // delivered inside the call
    EXPECT_EQ(c.calls, "1");                           // once: pending is one bit
    EXPECT_FALSE(hw::Current()->kernel.IsPending(hw::kIntcVblankStart));
    k::Raise(hw::kIntcVblankStart);
    EXPECT_EQ(c.calls, "1"); // not inside the raise
    k::Poll();
    EXPECT_EQ(c.calls, "11");
    EXPECT_EQ(k::DisableIntc(hw::kIntcVblankStart), 1);
    EXPECT_EQ(k::RemoveIntcHandler(hw::kIntcVblankStart, h), h);
    EXPECT_EQ(k::RemoveIntcHandler(hw::kIntcVblankStart, h), hw::kErrUnknownId);
}

TEST_F(KernelTest, DisabledInterruptsDeferDeliveryOfDmaCompletion) {
    Chain c;
    int h = k::AddDmacHandler(1, ChainHandler<1>, &c, false);
    k::EnableDmac(1);
    // EnableDmac delivers a pending completion at once, so the record is cleared after it and not
    // before.
    c.calls.clear(); // a completion other tests left pending
    EXPECT_EQ(k::DisableInterrupts(), 1);
    k::RaiseDmac(1);
    // A poll would normally deliver the completion; with interrupts disabled it has to stay
    // pending until EnableInterrupts, which runs the handler inside the call.
    k::Poll();
    EXPECT_EQ(c.calls, "");
    k::EnableInterrupts();
    EXPECT_EQ(c.calls, "1");
    k::DisableDmac(1);
    k::RemoveDmacHandler(1, h);
}

struct ChainCase {
    std::vector<bool> first; // handlers 1, 2, 3 added in order, at the head or the tail
    int stopAt;
    std::string expected;
};
void PrintTo(const ChainCase &c, std::ostream *os) {
    *os << "calls " << c.expected;
}

class KernelChain : public KernelTest, public testing::WithParamInterface<ChainCase> {};

// For {false, true, false}, handler 1 is added, 2 goes in front of it and 3 goes to the tail, so
// the chain is "213". With stopAt 2 the same chain ends after its first handler and gives "2".
TEST_P(KernelChain, HandlersRunInChainOrderUntilOneReturnsNonZero) {
    const ChainCase &p = GetParam();
    Chain c;
    c.stopAt = p.stopAt;
    hw::IntrHandler fns[3] = {ChainHandler<1>, ChainHandler<2>, ChainHandler<3>};
    int ids[3];
    for (int i = 0; i < 3; ++i)
        ids[i] = k::AddIntcHandler(hw::kIntcTimer1, fns[i], &c, p.first[i]);
    k::EnableIntc(hw::kIntcTimer1);
    c.calls.clear(); // a timer interrupt other tests left pending
    k::Raise(hw::kIntcTimer1);
    k::Poll();
    EXPECT_EQ(c.calls, p.expected);
    k::DisableIntc(hw::kIntcTimer1);
    for (int id : ids)
        k::RemoveIntcHandler(hw::kIntcTimer1, id);
}

INSTANTIATE_TEST_SUITE_P(Cases, KernelChain,
                         testing::Values(ChainCase{{false, false, false}, -1, "123"},
                                         ChainCase{{false, true, false}, -1, "213"},
                                         ChainCase{{true, true, true}, -1, "321"},
                                         ChainCase{{false, false, false}, 2, "12"},
                                         ChainCase{{false, true, false}, 2, "2"}));

void SleepTwice(void *p) {
    auto *log = static_cast<Log *>(p);
    k::SleepThread();
    log->Add("first");
    k::SleepThread();
    log->Add("second");
}

// Waiting and suspended are independent states. A wake-up clears just the first, so a suspended
// sleeper still needs a resume, and a resume of a sleeper that was not woken leaves it asleep.
TEST_F(KernelTest, WakeUpWakesASleeperOrIsBanked) {
    Log log;
    int id = Spawn(SleepTwice, 10, &log);
    k::StartThread(id);
    EXPECT_EQ(State(id), hw::kThreadWaiting);
    k::SuspendThread(id);
    k::WakeupThread(id); // wakes it, but it stays suspended
    EXPECT_EQ(State(id), hw::kThreadSuspended);
    EXPECT_TRUE(log.lines.empty());
    k::ResumeThread(id);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"first"}));
    k::SuspendThread(id); // waiting and suspended
    EXPECT_EQ(State(id), hw::kThreadWaiting | hw::kThreadSuspended);
    k::ResumeThread(id);
    k::WakeupThread(id);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(State(id), hw::kThreadDormant);
}

// The 50 has to match the priority the threads are created with, since the call rotates the queue
// of that priority.
void YieldOnce(void *p) {
    auto *n = static_cast<Named *>(p);
    n->log->Add(n->name + "1");
    k::RotateThreadReadyQueue(50);
    n->log->Add(n->name + "2");
}

TEST_F(KernelTest, RotatingTheReadyQueueYieldsToTheNextThreadOfThatPriority) {
    Log log;
    Named a{&log, "a"}, b{&log, "b"};
    k::ChangeThreadPriority(hw::kThreadSelf, 0);
    k::StartThread(Spawn(YieldOnce, 50, &a));
    k::StartThread(Spawn(YieldOnce, 50, &b));
    // a logs "a1" and moves behind b, b logs "b1" and moves behind a, and then both finish in that
    // order.
    k::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

// "after" would show up in the log if ExitThread ever returned.
void ExitEarly(void *p) {
    static_cast<Log *>(p)->Add("before");
    k::ExitThread();
    static_cast<Log *>(p)->Add("after");
}

TEST_F(KernelTest, ExitedThreadIsDormantAndStartsAgain) {
    Log log;
    int id = Spawn(ExitEarly, 10, &log);
    EXPECT_EQ(k::StartThread(id), id);
    EXPECT_EQ(State(id), hw::kThreadDormant);
    // The second start enters the function from the top and does not continue after the exit,
    // hence "before" twice.
    EXPECT_EQ(k::StartThread(id), id);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"before", "before"}));
}

void RaiseThenExit(void *) {
    k::Raise(hw::kIntcGs); // taken at the exit's own interrupt point
    k::ExitThread();
}

// The exit is a kernel call like any other: an interrupt taken at its entry
// that readies a more urgent thread hands the baton over before the thread
// has ended, and it ends only once it runs again.
TEST_F(KernelTest, ThreadPreemptedAtItsExitEndsOnlyWhenItRunsAgain) {
    int handler = k::AddIntcHandler(
        hw::kIntcGs,
        [](int, void *) {
            k::WakeupThread(hw::kMainThreadId);
            return 0;
        },
        nullptr, false);
    k::EnableIntc(hw::kIntcGs);
    // One step less urgent than the main thread, so waking the main thread is enough to preempt
    // it.
    int id = Spawn(RaiseThenExit, hw::kMainThreadPriority + 1, nullptr);
    EXPECT_EQ(k::StartThread(id), id); // less urgent: waits for the main thread
    // Gives way to the new thread, which raises the interrupt and enters ExitThread. The handler
    // wakes the main thread there, and the sleep returns with the thread not yet ended.
    EXPECT_EQ(k::SleepThread(), hw::kMainThreadId);
    EXPECT_EQ(State(id), hw::kThreadReady);
    EXPECT_EQ(k::DeleteThread(id), hw::kErrState);
    // Lets the preempted thread run again and complete its exit, after which it is dormant.
    k::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
    k::ChangeThreadPriority(hw::kThreadSelf, hw::kMainThreadPriority);
    EXPECT_EQ(State(id), hw::kThreadDormant);
    k::DisableIntc(hw::kIntcGs);
    k::RemoveIntcHandler(hw::kIntcGs, handler);
}

TEST_F(KernelTest, ChangedPriorityOfAReadyThreadJoinsTheTailOfItsQueue) {
    Log log;
    Named a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    k::ChangeThreadPriority(hw::kThreadSelf, 0);
    int ia = Spawn(LogName, 20, &a);
    k::StartThread(ia);
    k::StartThread(Spawn(LogName, 30, &b));
    k::StartThread(Spawn(LogName, 30, &c));
    // Returns the old priority, 20. At 20 a would have run first; moved to 30 it queues behind b
    // and c, which were there before it.
    EXPECT_EQ(k::ChangeThreadPriority(ia, 30), 20);
    EXPECT_EQ(k::DeleteThread(ia), hw::kErrState); // ready, not dormant
    k::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"b", "c", "a"}));
}

struct HandlerCalls {
    int sema;
    int waitResult = 0;
    int sleepResult = 0;
    int suspendResult = 0;
};

// A handler that spends time waiting for a device (a transfer it has
// started) sees the device finish: the device's events run in the handler,
// while the interrupts they raise wait until the handler is done; a bare
// poll there moves no time.
struct DeviceWait {
    // done is set by the device event and later by the timer handler. The other two are snapshots
    // taken inside the first handler, before it returns.
    bool done = false, later = false, laterInHandler = false, pollsSawIt = false;
    int polls = 0;
};

TEST_F(KernelTest, AHandlerSpendingTimeOnADeviceSeesItFinish) {
    DeviceWait w;
    int gs = k::AddIntcHandler(
        hw::kIntcGs,
        [](int, void *p) {
            auto *dw = static_cast<DeviceWait *>(p);
            k::Schedule(
                5000, [](void *q) { static_cast<DeviceWait *>(q)->done = true; }, dw);
            k::Raise(hw::kIntcTimer1); // held until this handler returns
            // Polling a thousand times must not bring the event due, since polls in a handler do
            // not advance the clock.
            for (int i = 0; i < 1000; i++)
                k::Poll();
            dw->pollsSawIt = dw->done;
            // The event lies 5000 cycles ahead, so at 64 a step it takes about 79 steps. The cap
            // turns an event that never comes into a failed check instead of a hang.
            while (!dw->done && dw->polls < 100000) {
                k::Spend(64);
                dw->polls++;
            }
            dw->laterInHandler = dw->later;
            return 0;
        },
        &w, false);
    int timer = k::AddIntcHandler(
        hw::kIntcTimer1,
        [](int, void *p) {
            static_cast<DeviceWait *>(p)->later = true;
            return 0;
        },
        &w, false);
    k::EnableIntc(hw::kIntcGs);
    k::EnableIntc(hw::kIntcTimer1);
    k::Raise(hw::kIntcGs);
    k::Poll();
    EXPECT_FALSE(w.pollsSawIt);
    EXPECT_TRUE(w.done);
    EXPECT_LT(w.polls, 100000);
    EXPECT_FALSE(w.laterInHandler);
    EXPECT_TRUE(w.later);
    k::DisableIntc(hw::kIntcGs);
    k::DisableIntc(hw::kIntcTimer1);
    k::RemoveIntcHandler(hw::kIntcGs, gs);
    k::RemoveIntcHandler(hw::kIntcTimer1, timer);
}

TEST_F(KernelTest, HandlersCannotBlock) {
    zotest::ConsoleCapture capture; // the misuse reports
    // The count is 0, so a wait would really have to block, which a handler cannot do.
    HandlerCalls h{k::CreateSema(1, 0)};
    int id = k::AddIntcHandler(
        hw::kIntcGs,
        [](int, void *p) {
            auto *hc = static_cast<HandlerCalls *>(p);
            hc->waitResult = k::WaitSema(hc->sema);
            hc->sleepResult = k::SleepThread();
            hc->suspendResult = k::SuspendThread(hw::kThreadSelf);
            return 0;
        },
        &h, false);
    k::EnableIntc(hw::kIntcGs);
    k::Raise(hw::kIntcGs);
    k::Poll();
    EXPECT_EQ(h.waitResult, hw::kErrContext);
    EXPECT_EQ(h.sleepResult, hw::kErrContext);
    EXPECT_EQ(h.suspendResult, hw::kErrContext);
    k::DisableIntc(hw::kIntcGs);
    k::RemoveIntcHandler(hw::kIntcGs, id);
    k::DeleteSema(h.sema);
}

// Each call breaks one rule while the other arguments stay valid. The host array is aligned and
// large enough, so its being outside the machine's memory is what gets it refused.
TEST_F(KernelTest, CreateRefusesBadArguments) {
    zotest::ConsoleCapture capture; // the misuse reports
    void *stack = hw::Current()->sysheap.AllocAligned(kStack, 16);
    alignas(16) static char hostStack[kStack];
    EXPECT_EQ(k::CreateThread(LogName, hostStack, kStack, 10, nullptr), hw::kErrArgument);
    EXPECT_EQ(k::CreateThread(LogName, stack, 0x1000, 10, nullptr), hw::kErrArgument);
    EXPECT_EQ(k::CreateThread(LogName, stack, kStack, 128, nullptr), hw::kErrArgument);
    EXPECT_EQ(k::CreateThread(nullptr, stack, kStack, 10, nullptr), hw::kErrArgument);
    EXPECT_EQ(k::StartThread(200), hw::kErrUnknownId);
    // The refused calls did not take over the stack, so the test frees it itself.
    hw::Current()->sysheap.Free(stack);
}

TEST_F(KernelTest, MainThreadIsThreadOne) {
    EXPECT_EQ(k::GetThreadId(), hw::kMainThreadId);
    EXPECT_EQ(State(hw::kMainThreadId), hw::kThreadRunning);
}

struct HostPost {
    int sema;
    bool inInterrupt = false;
};

// Posted and then ended, or both in one call: the same wake-up.
TEST_F(KernelTest, HostThreadPostWakesAWaiterWithoutMovingVirtualTime) {
    for (const bool together : {false, true}) {
        HostPost p{k::CreateSema(1, 0)};
        hw::Kernel &kern = hw::Current()->kernel;
        // Announces the work before the service thread exists. While it is outstanding, a wait
        // with nothing else to run holds the clock still and does not jump to the next event.
        kern.HostWorkBegin();
        std::thread service([&] {
            const hw::HostCallback answer = [](void *a) {
                auto *hp = static_cast<HostPost *>(a);
                hp->inInterrupt = k::InInterrupt();
                k::SignalSemaIntr(hp->sema);
            };
            if (together) {
                kern.HostWorkEnd(answer, &p);
            } else {
                // Posting comes before ending: the other way round there would be a moment with no
                // work outstanding and no callback queued, and the clock could jump to the later
                // event.
                kern.PostFromHost(answer, &p);
                kern.HostWorkEnd();
            }
        });
        // A later event must not be jumped to while the service works.
        hw::EventHandle later = k::Schedule(
            1000000, [](void *) {}, nullptr);
        uint64_t t0 = k::SystemTime();
        EXPECT_EQ(k::WaitSema(p.sema), p.sema) << together;
        EXPECT_LT(k::SystemTime() - t0, 1000000u) << together;
        EXPECT_TRUE(p.inInterrupt) << together;
        // The service thread uses p and kern by reference, so it has to finish before this round's
        // p goes out of scope.
        service.join();
        // Succeeds because the event is still pending, which confirms that time never reached it.
        EXPECT_TRUE(k::CancelEvent(later));
        k::DeleteSema(p.sema);
    }
}

TEST_F(KernelTest, HostThreadCannotCallTheKernel) {
    zotest::ConsoleCapture capture;
    int r = 0;
    // A plain host thread is not a console thread, so the call is refused with an error and a
    // report, and creates nothing.
    std::thread outsider([&] { r = k::CreateSema(1, 0); });
    outsider.join();
    EXPECT_EQ(r, hw::kErrContext);
    EXPECT_NE(capture.text().find("host thread"), std::string::npos);
}

void ExitSeven(void *) {
    hw::Exit(7);
}

// The statement runs in a child process, so the exit does not end the test run. The thread at 10
// starts inside StartThread, and its status 7 becomes that of the process.
TEST(KernelDeathTest, ExitStatusOfAnyThreadEndsTheProgram) {
    EXPECT_EXIT(
        {
            void *stack = hw::Current()->sysheap.AllocAligned(kStack, 16);
            k::StartThread(k::CreateThread(ExitSeven, stack, kStack, 10, nullptr));
        },
        testing::ExitedWithCode(7), "");
}

// The main thread is the sole thread and no alarm, event or host work could signal it, so the
// kernel ends the program with its own status instead of waiting forever.
TEST(KernelDeathTest, EveryThreadWaitingWithNothingScheduledIsADeadlock) {
    EXPECT_EXIT(k::WaitSema(k::CreateSema(1, 0)), testing::ExitedWithCode(hw::kDeadlockExitStatus),
                "deadlock");
}

} // namespace

namespace {

// Its "woke" line must stay absent when the thread is terminated in its sleep.
void SleepThenLog(void *p) {
    auto *log = static_cast<Log *>(p);
    log->Add("sleep");
    k::SleepThread();
    log->Add("woke");
}

TEST_F(KernelTest, TerminateEndsASleeperAndAWaiterWhereTheyStand) {
    Log sleeper, waiter;
    waiter.sema = k::CreateSema(1, 0);
    const int a = Spawn(SleepThenLog, 10, &sleeper);
    const int b = Spawn(WaitThenLog, 10, &waiter);
    k::StartThread(a);
    k::StartThread(b);
    EXPECT_EQ(k::TerminateThread(a), a);
    EXPECT_EQ(k::TerminateThread(b), b);
    EXPECT_EQ(State(a), hw::kThreadDormant);
    EXPECT_EQ(State(b), hw::kThreadDormant);
    hw::SemaInfo info{};
    k::ReferSemaStatus(waiter.sema, &info);
    EXPECT_EQ(info.waiters, 0); // it left the queue
    // A terminated thread is dormant, not asleep, so a wake-up is refused.
    EXPECT_EQ(k::WakeupThread(a), hw::kErrState);
    EXPECT_EQ(k::SignalSema(waiter.sema), waiter.sema); // no one to wake: counted
    EXPECT_EQ(sleeper.lines, (std::vector<std::string>{"sleep"}));
    EXPECT_EQ(waiter.lines, (std::vector<std::string>{"wait"}));
    // A terminated thread starts again from its entry.
    EXPECT_EQ(k::StartThread(b), b);
    // The restarted thread logs "wait" again, takes the count left by the signal above without
    // blocking, and logs "woke".
    EXPECT_EQ(waiter.lines, (std::vector<std::string>{"wait", "wait", "woke"}));
    k::DeleteSema(waiter.sema);
}

TEST_F(KernelTest, TerminateEndsAThreadThatNeverRanAndRefusesTheRest) {
    Log log;
    Named n{&log, "ran"};
    const int id = Spawn(LogName, 100, &n);
    EXPECT_EQ(k::TerminateThread(id), hw::kErrState); // dormant
    k::StartThread(id);
    // The thread is ready but has not run yet, and terminating it has to take it out of the ready
    // queue as well.
    EXPECT_EQ(k::TerminateThread(id), id);
    k::ChangeThreadPriority(hw::kThreadSelf, 120); // would let it run
    k::ChangeThreadPriority(hw::kThreadSelf, hw::kMainThreadPriority);
    EXPECT_TRUE(log.lines.empty());
    // The calling thread and the main thread cannot be terminated this way; both give the same
    // error as an id that does not exist.
    EXPECT_EQ(k::TerminateThread(hw::kThreadSelf), hw::kErrUnknownId);
    EXPECT_EQ(k::TerminateThread(hw::kMainThreadId), hw::kErrUnknownId);
    EXPECT_EQ(k::TerminateThread(200), hw::kErrUnknownId);
}

} // namespace
