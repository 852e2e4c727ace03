// One event at a time: the next blank start, then that blank's end (the start
// of the next field), from which the next start is scheduled. Field starts
// are computed from the field index, never accumulated, so half lines do not
// drift.
#include "platform/clock/video.h"

#include "platform/kernel/kernel.h"

namespace hw {

// Listeners are dropped here only; Reset and Start keep them.
void VideoTiming::Init(Clock *clock, Scheduler *sched, Kernel *kernel) {
    clock_ = clock;
    sched_ = sched;
    kernel_ = kernel;
    listeners_.clear();
    Reset();
}

void VideoTiming::Reset() {
    Stop();
    blanks_ = 0;
    field_ = 0;
    fieldIndex_ = 0;
    vsyncWaiters_ = 0;
}

void VideoTiming::Start(VideoStandard standard, bool interlaced) {
    Stop();
    const bool pal = standard == VideoStandard::kPal;
    line_ = pal ? kPalLineCycles : kNtscLineCycles;
    clock_->SetLineCycles(line_);
    interlaced_ = interlaced;
    // An interlaced NTSC field has 525 half lines, or 262.5 lines; without interlace it has 524, a
    // whole 262.
    halfLines_ = (pal ? 625 : 525) - (interlaced ? 0 : 1);
    visibleLines_ = pal ? kPalVisibleLines : kNtscVisibleLines;
    // Fields start on a horizontal blank of the line grid the timers count.
    origin_ = (clock_->Now() + line_ - 1) / line_ * line_;
    fieldIndex_ = 0;
    blanks_ = 0;
    field_ = 0;
    running_ = true;
    ScheduleStart();
}

void VideoTiming::Stop() {
    // Cancelling the pending event keeps a restart from leaving two chains of blanks running.
    if (event_ && sched_)
        sched_->Cancel(event_);
    event_ = 0;
    running_ = false;
    inBlank_ = false;
}

int VideoTiming::AddListener(Listener listener) {
    listeners_.push_back(Entry{nextListener_, std::move(listener)});
    return nextListener_++;
}

void VideoTiming::RemoveListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->id == id) {
            listeners_.erase(it);
            return;
        }
    }
}

uint64_t VideoTiming::FieldStart(uint64_t n) const {
    // Halving comes last, so rounding never adds up. Interlaced PAL has 625 * 9437 = 5898125
    // cycles in two fields: field 1 starts at 2949062, rounded down, and field 2 at exactly
    // 5898125.
    return origin_ + n * halfLines_ * line_ / 2;
}

uint64_t VideoTiming::FieldCycles() const {
    return static_cast<uint64_t>(halfLines_) * (line_ ? line_ : clock_->LineCycles()) / 2;
}

void VideoTiming::ScheduleStart() {
    event_ = sched_->ScheduleAt(FieldStart(fieldIndex_) + uint64_t{visibleLines_} * line_,
                                OnBlankStart, this);
}

void VideoTiming::OnBlankStart(void *p) {
    auto &v = *static_cast<VideoTiming *>(p);
    // This event has run, so its handle is spent.
    v.event_ = 0;
    if (!v.running_)
        return;
    v.inBlank_ = true;
    // Uses the count before it is raised: interlaced blanks give fields 0, 1, 0 and so on.
    v.field_ = v.interlaced_ ? static_cast<int>(v.blanks_ & 1) : 0;
    ++v.blanks_;
    // Scheduled before the listeners run, so one that calls Stop cancels this event too.
    v.event_ = v.sched_->ScheduleAt(v.FieldStart(v.fieldIndex_ + 1), OnBlankEnd, &v);
    for (auto &l : v.listeners_)
        l.fn(true, v.field_);
    if (v.raiseIntc)
        v.raiseIntc(kIntcVblankStart);
    // One signal for each waiter, down to zero, so no signal is left over for a later wait.
    for (; v.vsyncWaiters_ > 0; --v.vsyncWaiters_)
        v.kernel_->SignalSemaIntr(v.vsyncSema_);
}

void VideoTiming::OnBlankEnd(void *p) {
    auto &v = *static_cast<VideoTiming *>(p);
    v.event_ = 0;
    if (!v.running_)
        return;
    v.inBlank_ = false;
    // ScheduleStart reads fieldIndex_, so the index has to move on first.
    ++v.fieldIndex_;
    v.ScheduleStart();
    for (auto &l : v.listeners_)
        l.fn(false, v.field_);
    if (v.raiseIntc)
        v.raiseIntc(kIntcVblankEnd);
}

int VideoTiming::WaitVsync() {
    Kernel &k = *kernel_;
    // Without running video no blank would come to end the wait, and interrupt context must not
    // sleep.
    if (!running_ || k.InInterrupt())
        return -1;
    // The semaphore is made on first use, and again when the kernel no longer knows its id.
    if (vsyncSema_ <= 0 || k.ReferSemaStatus(vsyncSema_, nullptr) != vsyncSema_) {
        vsyncSema_ = k.CreateSema(kMaxThreads, 0);
        if (vsyncSema_ <= 0)
            return -1;
    }
    // Counted before sleeping, because OnBlankStart signals only as many times as this count says.
    ++vsyncWaiters_;
    if (k.WaitSema(vsyncSema_) != vsyncSema_)
        return -1;
    return field_;
}

} // namespace hw
