#pragma once
// The sub-processor: every request of the main processor's client libraries
// (file service, disc, memory card) is one remote call. A console thread that
// calls waits on a kernel semaphore while the sub-processor's service thread
// (a host thread outside the baton) runs the request; the answer is posted
// back and signals the semaphore, as the console's remote-call completion
// does. Calls made where a console thread cannot wait (interrupt context, or
// before the kernel runs a thread) are served at once on the caller.
//
// The SIF remote calls of the main processor's own clients (the sound
// library's command channel) take another path: a module's server answers at
// the moment of the call, on the caller, and the reply reaches the receive
// buffer, with the client's completion callback, kRpcReplyCycles later as a
// timed event (interrupt context at an interrupt point), so runs with
// non-blocking calls stay deterministic. SIF DMA copies main memory into the
// sub-processor's 2 MB memory at the start and reports the transfer finished
// once its modelled duration has passed.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

#include "platform/clock/scheduler.h"

namespace hw {

class Kernel;
class HostFileService;
class Cdvd;

// A main-processor client of a sub-processor server, the caller's record.
struct RpcClient {
    uint32_t server = 0;   // non-zero once bound to a running server
    uint32_t serverId = 0; // the number asked for at the bind
    volatile int busy = 0; // 1 from a call until its reply has arrived
};
using RpcEnd = void (*)(void *arg); // completion callback, interrupt context
constexpr int kRpcWait = 0;         // call modes
constexpr int kRpcNoWait = 1;
constexpr int kRpcErrUnbound = -1; // call results
constexpr int kRpcErrBusy = -2;
constexpr int kRpcErrArgument = -3;

// Services on the main processor that the sub-processor's modules call. A
// console thread serves a queue: its services are registered there and it
// loops, sleeping until a call arrives. Each call copies the module's data
// into the service's buffer (cut at its size), runs the service's function
// on that thread and hands the bytes at the address it returns back to the
// module. Calls are made on the console side (a module acting on a command,
// or a timed event), so the serving thread's turn follows the kernel's rules
// and runs stay deterministic.
using RpcServeFn = void *(*)(int function, void *data, int size);
struct RpcServe;
struct RpcQueue {
    int thread = 0; // the serving thread
};
struct RpcServe {
    uint32_t id = 0;
    RpcServeFn fn = nullptr;
    void *buffer = nullptr;
    uint32_t bufferSize = 0;
    RpcQueue *queue = nullptr; // null while not registered
};

// One SIF DMA transfer from main memory into sub-processor memory.
struct SifDmaTransfer {
    const void *src; // main memory
    uint32_t dest;   // sub-processor address
    uint32_t size;   // bytes
    int attr;        // 0: plain transfer (the only mode modelled)
};

class Iop {
  public:
    using Request = std::function<int()>;
    // Callers wait on the kernel's semaphores; modules are found through the
    // file service and the disc.
    void Init(Kernel *kernel, Scheduler *sched, HostFileService *hostfs, Cdvd *cdvd);
    void Reset(); // stops the service thread; it starts again on the next call
    int Call(const Request &request);

    // Start-up services, run inside a call. A reboot with an image is
    // accepted (unless a test refuses it) and completes after a few sync
    // queries; it forgets the loaded modules and empties the heap.
    bool Reboot(const std::string &image);
    bool RebootDone(); // the sync query
    const std::string &Image() const { return image_; }
    // The heap: 256-byte aligned blocks, first fit. A sub-processor
    // address, 0 when no gap fits; Free gives 0, or -1 for an address that
    // starts no block.
    uint32_t HeapAlloc(uint32_t size);
    int HeapFree(uint32_t address);
    // A module is known by its file name: the file must exist where the path
    // says (host or disc); the module is then running, and a module defined
    // by the machine starts its services. Its id, or kModuleNotFound.
    int LoadModule(const std::string &path, int argLength, const char *args);
    void DefineModule(const std::string &name, std::function<void()> start); // name upper case

    // Remote-call servers of the running modules, by server number. A server
    // reads the call's data and writes its reply (replySize bytes, cleared).
    using RpcServer = std::function<void(int function, const uint8_t *send, uint32_t sendSize,
                                         uint8_t *reply, uint32_t replySize)>;
    void RegisterServer(uint32_t id, RpcServer server); // null removes it
    // The main processor's SIF calls (the contracts of api.h's sif calls).
    int BindRpc(RpcClient *client, uint32_t id);
    int CallRpc(RpcClient *client, int function, int mode, const void *send, uint32_t sendSize,
                void *receive, uint32_t receiveSize, RpcEnd end, void *arg);
    uint32_t SetDma(const SifDmaTransfer *transfers, int count);
    int DmaStat(uint32_t id);

    // The main processor's services (the contracts of api.h's sif calls).
    int SetRpcQueue(RpcQueue *queue, int thread);
    int RegisterRpc(RpcServe *serve, uint32_t id, RpcServeFn fn, void *buffer, uint32_t bufferSize,
                    RpcQueue *queue);
    int RemoveRpc(RpcServe *serve, RpcQueue *queue);
    int RpcLoop(RpcQueue *queue);
    // A module's call of main-processor service id: queued for its thread,
    // which is woken; done gets the reply (replySize bytes) once served.
    // 0, or -1 when no such service is registered.
    using MainReply = std::function<void(const uint8_t *reply, uint32_t size)>;
    int CallMain(uint32_t id, int function, const void *send, uint32_t sendSize, uint32_t replySize,
                 MainReply done);

    // Sub-processor memory: [address, address + size) or null outside it.
    uint8_t *Ram(uint32_t address, uint32_t size);
    const std::vector<std::string> &Modules() const { return modules_; }
    void RefuseReboots(int n) { refuseReboots_ = n; } // tests
    std::function<void()> onReboot;                   // the modules' own state goes with a reboot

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
    uint32_t TotalFree() const;                       // bytes in all the heap's gaps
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
    static constexpr uint32_t kRamSize = 0x00200000;
    static constexpr uint64_t kRpcReplyCycles = 20000; // call to completion, about 136 us
    static constexpr uint32_t kSifBytesPerKCycle = 64; // SIF DMA: about 9.4 MB/s
    static constexpr int kDmaSlots = 32;               // transfers whose status is kept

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

    struct Reply {
        RpcClient *client;
        void *receive;
        std::vector<uint8_t> data;
        RpcEnd end;
        void *arg;
        int sema; // the waiting caller's, or -1
        Iop *iop;
    };
    static void Complete(void *reply);
    struct MainCall {
        RpcServe *serve;
        int function;
        std::vector<uint8_t> data;
        uint32_t replySize;
        MainReply done;
    };
    bool ServeMain(RpcQueue *queue); // one pending call of the queue's, false when none
    std::map<uint32_t, RpcServe *> mainServices_;
    std::deque<MainCall> mainCalls_;

    Kernel *kernel_ = nullptr;
    Scheduler *sched_ = nullptr;
    HostFileService *hostfs_ = nullptr;
    Cdvd *cdvd_ = nullptr;
    std::mutex serveMu_;   // the services run one request at a time
    std::mutex serversMu_; // the server table (a module starts inside a request)
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job *> queue_;
    bool running_ = false;
    bool stop_ = false;
    pthread_t thread_{};

    std::string image_;
    int rebootSyncs_ = 0; // queries left until the reboot completes
    int refuseReboots_ = 0;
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
    std::map<uint32_t, uint32_t> heap_; // block start -> size
    std::vector<std::string> modules_;  // file names, upper case
    std::map<std::string, std::function<void()>> defined_;
    std::map<uint32_t, RpcServer> servers_;
    std::vector<uint8_t> ram_ = std::vector<uint8_t>(kRamSize);
    uint32_t dmaNext_ = 0;
    uint64_t dmaEnd_[kDmaSlots] = {}; // end cycle of transfer id, at id % kDmaSlots
};

} // namespace hw
