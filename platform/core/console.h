#pragma once
// The console's text outputs: the runtime's console print and the kernel's
// own print. Both go to standard output unless a sink is installed.
#include <functional>
#include <mutex>
#include <string>

namespace hw {

class Console {
  public:
    using Sink = std::function<void(const char *text)>;
    void Print(const char *text);       // runtime console print
    void KernelPrint(const char *text); // kernel console print
    // Replaces standard output (tests capture reports this way); empty restores
    // it. Returns the sink it replaces, so captures can nest.
    Sink SetSink(Sink sink);
    // The console's line input: what a test types is read one key at a time;
    // -1 when nothing is left.
    void Type(const std::string &keys);
    int ReadKey();

  private:
    void Write(const char *text);
    Sink sink_;
    std::string keys_;
    std::mutex mu_;
};

} // namespace hw
