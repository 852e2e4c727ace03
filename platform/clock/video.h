#pragma once
// Video timing: the vertical blanks of the display output. Once started (the
// kernel's video-mode set-up), every field is a visible part followed by the
// vertical blank; the blank's start and end are scheduler events that raise
// the interrupt-controller causes and tell the listeners (the graphics
// synthesiser's CSR, the timers gated by the blank). Until started there
// are no blanks, so an idle console with nothing scheduled is still seen as
// a deadlock.
//
// Interlaced fields last half-line counts (262.5 or 312.5 lines): field n
// starts at n * halfLines * line / 2 cycles after the start, so the fields
// alternate between the two whole-line lengths as on the console.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock/scheduler.h"

namespace hw {

class Kernel;

enum class VideoStandard { kNtsc, kPal };

constexpr uint32_t kNtscVisibleLines = 240; // lines of a field before its blank
constexpr uint32_t kPalVisibleLines = 288;

class VideoTiming {
  public:
    // Called at each edge: start true at the blank's start; field as below.
    using Listener = std::function<void(bool start, int field)>;

    // Blanks are scheduler events on the clock's line grid; the kernel's
    // semaphores serve WaitVsync.
    void Init(Clock *clock, Scheduler *sched, Kernel *kernel);
    void Reset(); // stopped; listeners stay (the machine wires the GS and the timers)

    std::function<void(int cause)> raiseIntc; // kIntcVblankStart, kIntcVblankEnd

    // Starts the fields at the next line boundary (the line length follows
    // the standard).
    void Start(VideoStandard standard, bool interlaced);
    void Stop();
    bool Running() const { return running_; }

    int AddListener(Listener listener); // an id for RemoveListener
    void RemoveListener(int id);

    // Field of the last blank: alternates 0, 1 when interlaced, else 0.
    int Field() const { return field_; }
    uint64_t BlankCount() const { return blanks_; } // blank starts since Start
    // The cycle at which the current field's blank starts (the last blank's
    // start while in it): a listener that runs late still knows its time.
    uint64_t BlankStartCycle() const {
        return FieldStart(fieldIndex_) + uint64_t{visibleLines_} * line_;
    }
    bool InBlank() const { return inBlank_; }
    uint64_t FieldCycles() const; // average field length in cycles

    // Blocks the calling console thread until the next blank starts and
    // returns its field; -1 when the timing is stopped or the call fails.
    int WaitVsync();

  private:
    static void OnBlankStart(void *self);
    static void OnBlankEnd(void *self);
    uint64_t FieldStart(uint64_t n) const; // cycle at which field n starts
    void ScheduleStart();

    Clock *clock_ = nullptr;
    Scheduler *sched_ = nullptr;
    Kernel *kernel_ = nullptr;
    bool running_ = false;
    bool interlaced_ = true;
    uint32_t halfLines_ = 525; // lines per field x 2
    uint32_t visibleLines_ = kNtscVisibleLines;
    uint32_t line_ = 0;       // cycles per line while running
    uint64_t origin_ = 0;     // cycle at which field 0 started
    uint64_t fieldIndex_ = 0; // the field being shown
    uint64_t blanks_ = 0;
    int field_ = 0;
    bool inBlank_ = false;
    EventHandle event_ = 0;
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextListener_ = 1;
    int vsyncSema_ = 0; // lazily created
    int vsyncWaiters_ = 0;
};

} // namespace hw
