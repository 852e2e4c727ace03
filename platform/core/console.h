#pragma once
// The console's text outputs: the runtime's console print and the kernel's
// own print. Both go to standard output unless a sink is installed. On the
// host the terminal can keep the engine's debug messages in a log file of
// their own, and show a progress line in place.
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace hw {

class Console {
  public:
    Console();
    ~Console();
    using Sink = std::function<void(const char *text)>;
    void Print(const char *text);       // runtime console print
    void KernelPrint(const char *text); // kernel console print
    // Replaces standard output (tests capture reports this way); empty restores
    // it. Returns the sink it replaces, so captures can nest.
    Sink SetSink(Sink sink);
    // The engine's debug reporter's lines (a count, then "ZoDebugMsg") go to
    // the file at path instead of standard output, the file made afresh at the
    // first of them; empty: standard output. A file that cannot be made is
    // reported once and the lines stay on standard output. A sink takes them
    // all the same.
    void SetDebugLog(const std::string &path);
    // One line shown in place at the foot of a terminal (a progress line):
    // each call redraws it, any other print to the terminal clears it first.
    // Nothing when standard output is no terminal, a sink is installed or a
    // print has left a line unfinished.
    void Status(const char *text);
    void ClearStatus();
    // The console's line input: what a test types is read one key at a time;
    // -1 when nothing is left.
    void Type(const std::string &keys);
    int ReadKey();

  private:
    void Write(const char *text);
    void ClearStatusLocked();
    Sink sink_;
    std::string keys_;
    std::string logPath_;
    std::FILE *log_ = nullptr;
    bool logFailed_ = false;
    bool terminal_ = false; // standard output is a terminal
    bool statusShown_ = false;
    bool lineStart_ = true; // the last text written to standard output ended a line
    std::mutex mu_;
};

} // namespace hw
