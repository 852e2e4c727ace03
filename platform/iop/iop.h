#pragma once
// The sub-processor: every request of the main processor's client libraries
// (file service, disc, memory card) is one remote call. A console thread that
// calls waits on a kernel semaphore while the sub-processor's service thread
// (a host thread outside the baton) runs the request; the answer is posted
// back and signals the semaphore, as the console's remote-call completion
// does. Calls made where a console thread cannot wait (interrupt context, or
// before the kernel runs a thread) are served at once on the caller.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <pthread.h>

namespace hw {

class Machine;

class Iop {
  public:
    using Request = std::function<int()>;
    void Init(Machine *machine);
    void Reset(); // stops the service thread; it starts again on the next call
    int Call(const Request &request);

  private:
    struct Job {
        const Request *request;
        int result;
        int sema;
        Iop *iop;
    };
    static void *ServiceMain(void *self);
    static void Answer(void *job);
    int Serve(const Request &request); // one request at a time, whichever thread runs it

    Machine *m_ = nullptr;
    std::mutex serveMu_; // the services run one request at a time
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job *> queue_;
    bool running_ = false;
    bool stop_ = false;
    pthread_t thread_{};
};

namespace iop {
// A remote call on the booted machine's sub-processor; -1 without one.
int Call(const Iop::Request &request);
} // namespace iop

} // namespace hw
