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
#include <string>
#include <vector>

namespace hw {

class Kernel;
class HostFileService;
class Cdvd;

class Iop {
  public:
    using Request = std::function<int()>;
    // Callers wait on the kernel's semaphores; modules are found through the
    // file service and the disc.
    void Init(Kernel *kernel, HostFileService *hostfs, Cdvd *cdvd);
    void Reset(); // stops the service thread; it starts again on the next call
    int Call(const Request &request);

    // Start-up services, run inside a call. A reboot with an image is
    // accepted (unless a test refuses it) and completes after a few sync
    // queries; it forgets the loaded modules and empties the heap.
    bool Reboot(const std::string &image);
    bool RebootDone(); // the sync query
    const std::string &Image() const { return image_; }
    uint32_t HeapAlloc(uint32_t size); // a sub-processor address, 0 when the heap is full
    // A module is known by its file name: the file must exist where the path
    // says (host or disc); the module is then running. Its id, or kModuleNotFound.
    int LoadModule(const std::string &path, int argLength, const char *args);
    const std::vector<std::string> &Modules() const { return modules_; }
    void RefuseReboots(int n) { refuseReboots_ = n; } // tests

    // Loaded modules by id. A module stays as its start said: resident, not
    // resident (it ended at once) or removable resident; only a removable one
    // stops and unloads; a second copy of a running module does not stay.
    // Names are the modules' own ("dev9", "NET_configuration").
    static constexpr int kResident = 0, kNoResident = 1, kRemovable = 2;
    int ModuleResidency(int id) const;               // or kModuleNotFound
    int SearchModule(const std::string &name) const; // id of a running module, or kModuleNotFound
    int StopModule(int id);                          // 0, kModuleNotFound, or kModuleNotRemovable
    int UnloadModule(int id); // 0 once stopped, kModuleNotStopped, or kModuleNotFound
    void SetResidency(const std::string &fileName, int residency); // tests; default removable
    // A running module's remote-call service (by the module's name): 1 bound,
    // 0 while no such module runs or while its service is still starting.
    int BindService(const std::string &name);
    void DelayServices(int n) { serviceDelays_ = n; } // tests: the next n bindings find it starting
    uint32_t TotalFree() const { return kHeapEnd - heapNext_; } // one free run: also the largest
    // The power button: the callback runs at the next interrupt point, in
    // interrupt context. Null removes it.
    void SetPowerOffCallback(void (*fn)(void *), void *arg);
    void PowerOff();

    static constexpr uint32_t kHeapStart = 0x000A0000; // above the sub-processor's kernel
    static constexpr uint32_t kHeapEnd = 0x00200000;   // 2 MB of sub-processor memory
    static constexpr int kModuleNotFound = -2;
    static constexpr int kModuleNotRemovable = -213;
    static constexpr int kModuleNotStopped = -214;
    static constexpr int kRebootSyncs = 2; // sync queries until a reboot is complete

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

    Kernel *kernel_ = nullptr;
    HostFileService *hostfs_ = nullptr;
    Cdvd *cdvd_ = nullptr;
    std::mutex serveMu_; // the services run one request at a time
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job *> queue_;
    bool running_ = false;
    bool stop_ = false;
    pthread_t thread_{};

    std::string image_;
    int rebootSyncs_ = 0; // queries left until the reboot completes
    int refuseReboots_ = 0;
    uint32_t heapNext_ = kHeapStart;
    std::vector<std::string> modules_; // file names, upper case
    struct Module {
        std::string name;
        int residency;
        bool running;
        bool stopped;
    };
    int serviceDelays_ = 0;
    std::vector<Module> records_; // by id - 1, beside modules_
    std::vector<std::pair<std::string, int>> residency_;
    void (*powerOff_)(void *) = nullptr;
    void *powerOffArg_ = nullptr;
    Module NewModule(const std::string &fileName) const;
    Module *Running(int id);
};

} // namespace hw
