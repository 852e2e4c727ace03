#pragma once
// The sub-processor: every request of the main processor's client libraries
// (file service, disc, memory card) is one remote call. Call runs the request
// on the sub-processor's side and returns its answer; the calling console
// thread waits for it as on the console.
#include <functional>

namespace hw {

class Machine;

class Iop {
  public:
    using Request = std::function<int()>;
    void Init(Machine *machine);
    void Reset();
    int Call(const Request &request);

  private:
    Machine *m_ = nullptr;
};

namespace iop {
// A remote call on the booted machine's sub-processor; -1 without one.
int Call(const Iop::Request &request);
} // namespace iop

} // namespace hw
