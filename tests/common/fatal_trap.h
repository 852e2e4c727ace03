#pragma once
// Test helpers: observe the program's breakpoint trap without ending the
// program (as a debugger that resumes it), capture console output, and find
// the folder that "host0:" names.
#include <filesystem>
#include <fstream>
#include <sstream>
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

// While alive, console output (both prints) is collected instead of going
// where it went before (the test program keeps each test's output and shows
// it only when the test fails).
class ConsoleCapture {
  public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;
    const std::string &text() const { return text_; }
    void clear() { text_.clear(); }

  private:
    std::string text_;
    hw::Console::Sink old_;
};

// The host folder behind "host0:" for this test program (a fresh temporary folder).
inline std::string HostRoot() {
    return hw::Current()->hostfs.Root();
}

// The bytes of a file in that folder ("" when it is missing).
inline std::string ReadHostFile(const std::string &name) {
    std::ifstream in(HostRoot() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a file in that folder, creating the folder when needed.
inline void WriteHostFile(const std::string &name, const std::string &bytes) {
    std::filesystem::create_directories(HostRoot());
    std::ofstream(HostRoot() + "/" + name, std::ios::binary) << bytes;
}

} // namespace zotest
