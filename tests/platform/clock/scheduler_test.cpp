#include <gtest/gtest.h>

#include <vector>

#include "platform/clock/scheduler.h"

namespace {

struct Fired {
    std::vector<int> order;
};
struct Tag {
    Fired *log;
    int id;
};
void Record(void *p) {
    auto *t = static_cast<Tag *>(p);
    t->log->order.push_back(t->id);
}

// Drains every event due at the clock's present time.
void RunDue(hw::Scheduler &s, hw::Clock &c) {
    hw::Scheduler::Due d;
    while (s.TakeDue(c.Now(), &d))
        d.Run();
}

TEST(Scheduler, OrdersByCycleThenByScheduleOrderAndHonoursCancel) {
    hw::Clock clock;
    clock.Init(true);
    hw::Scheduler s;
    s.Init(&clock);
    Fired log;
    Tag t[4] = {{&log, 0}, {&log, 1}, {&log, 2}, {&log, 3}};
    s.ScheduleAt(300, Record, &t[0]);
    s.ScheduleAt(100, Record, &t[1]);
    hw::EventHandle gone = s.ScheduleAt(100, Record, &t[2]);
    s.ScheduleAt(100, Record, &t[3]);
    s.ScheduleAfter(200, [&] { log.order.push_back(4); });
    EXPECT_TRUE(s.Cancel(gone));
    EXPECT_FALSE(s.Cancel(gone));
    uint64_t next = 0;
    ASSERT_TRUE(s.NextTime(&next));
    EXPECT_EQ(next, 100u);

    clock.AdvanceTo(99);
    RunDue(s, clock);
    EXPECT_TRUE(log.order.empty());
    clock.AdvanceTo(200);
    RunDue(s, clock);
    EXPECT_EQ(log.order, (std::vector<int>{1, 3, 4}));
    clock.AdvanceTo(1000);
    RunDue(s, clock);
    EXPECT_EQ(log.order, (std::vector<int>{1, 3, 4, 0}));
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_FALSE(s.NextTime(&next));
}

// Whatever changes the queue, the next due event is the earliest one left:
// an earlier event scheduled after a later one, the earliest cancelled, the
// queue reset, an event a callback schedules in the past.
TEST(Scheduler, TheEarliestEventLeftIsDueWhateverChangedTheQueue) {
    enum Op { kAt, kCancelLast, kReset, kRunTo };
    struct Step {
        Op op;
        uint64_t cycle;
        std::vector<int> fired; // for kRunTo: every id fired so far
    };
    const Step steps[] = {
        {kAt, 500, {}}, // id 0
        {kAt, 100, {}}, // id 1
        {kRunTo, 99, {}},
        {kRunTo, 150, {1}},
        {kAt, 200, {}},       // id 2
        {kCancelLast, 0, {}}, // 2 gone: 500 is the earliest again
        {kRunTo, 499, {1}},
        {kAt, 450, {}}, // id 3, already past
        {kRunTo, 499, {1, 3}},
        {kReset, 0, {}}, // 0 gone
        {kRunTo, 600, {1, 3}},
        {kAt, 610, {}}, // id 4
        {kAt, 0, {}},   // id 5: at once, and schedules id 6 in the past
        {kRunTo, 600, {1, 3, 5, 6}},
        {kRunTo, 610, {1, 3, 5, 6, 4}},
    };
    hw::Clock clock;
    clock.Init(true);
    hw::Scheduler s;
    s.Init(&clock);
    Fired log;
    std::vector<Tag> tags(8);
    int next = 0;
    hw::EventHandle last = 0;
    for (const Step &st : steps) {
        switch (st.op) {
        case kAt: {
            const int id = next++;
            tags[size_t(id)] = {&log, id};
            if (id == 5)
                last = s.ScheduleAt(st.cycle, [&] {
                    log.order.push_back(5);
                    tags[6] = {&log, 6};
                    next = 7;
                    s.ScheduleAt(1, Record, &tags[6]);
                });
            else
                last = s.ScheduleAt(st.cycle, Record, &tags[size_t(id)]);
            break;
        }
        case kCancelLast:
            EXPECT_TRUE(s.Cancel(last));
            break;
        case kReset:
            s.Reset();
            break;
        case kRunTo:
            clock.AdvanceTo(st.cycle);
            RunDue(s, clock);
            EXPECT_EQ(log.order, st.fired) << "at cycle " << st.cycle;
            break;
        }
    }
    EXPECT_EQ(s.Count(), 0u);
}

TEST(Clock, VirtualTimeMovesOnlyWhenMovedAndNeverBack) {
    hw::Clock c;
    c.Init(true);
    EXPECT_EQ(c.Now(), 0u);
    c.Tick();
    EXPECT_EQ(c.Now(), hw::kCallCycles);
    c.Advance(1000);
    c.AdvanceTo(10);
    EXPECT_EQ(c.Now(), hw::kCallCycles + 1000);
}

TEST(Clock, RealTimeFollowsTheHostClock) {
    hw::Clock c;
    c.Init(false);
    uint64_t a = c.Now();
    c.Advance(hw::kBusClockHz); // modelled durations do not move real time
    uint64_t b = c.Now();
    EXPECT_GE(b, a);
    EXPECT_LT(b - a, hw::kBusClockHz / 2);
    EXPECT_LE(c.HostTimeAt(b), std::chrono::steady_clock::now());
    EXPECT_GT(c.HostTimeAt(b + hw::kBusClockHz), std::chrono::steady_clock::now());
}

TEST(Clock, ConvertsCyclesToSecondsAndMicroseconds) {
    uint32_t s = 0, us = 0;
    hw::CyclesToTime(hw::kBusClockHz * 3 + hw::kBusClockHz / 4, &s, &us);
    EXPECT_EQ(s, 3u);
    EXPECT_EQ(us, 250000u);
    EXPECT_EQ(hw::MicrosToCycles(1000000), hw::kBusClockHz);
    EXPECT_EQ(hw::MicrosToCycles(1), 147u);
}

} // namespace
