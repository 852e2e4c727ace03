#pragma once
// Test helpers: observe the program's breakpoint trap without ending the
// program (as a debugger that resumes it), capture console output, and find
// the folder that "host0:" names.
#include <string>

#include "platform/machine.h"

namespace zotest {

// While alive, a trap is counted and the trapping call returns.
class FatalTrap {
  public:
    FatalTrap();
    ~FatalTrap();
    int count() const { return count_; }

  private:
    static void OnTrap(void *self);
    int count_ = 0;
    hw::Machine::TrapHook oldHook_;
    void *oldContext_;
};

// While alive, console output (both prints) is collected instead of shown.
class ConsoleCapture {
  public:
    ConsoleCapture();
    ~ConsoleCapture();
    const std::string &text() const { return text_; }
    void clear() { text_.clear(); }

  private:
    std::string text_;
};

// The host folder behind "host0:" for this test program (a fresh temporary folder).
inline std::string HostRoot() { return hw::Current()->hostfs.Root(); }

} // namespace zotest
