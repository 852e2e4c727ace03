#include "platform/iop/iop.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <strings.h>

#include "platform/cdvd/cdvd.h"
#include "platform/iop/hostfs.h"
#include "platform/kernel/kernel.h"

namespace hw {

void Iop::Init(Kernel *kernel, Scheduler *sched, HostFileService *hostfs, Cdvd *cdvd) {
    kernel_ = kernel;
    sched_ = sched;
    hostfs_ = hostfs;
    cdvd_ = cdvd;
}

void Iop::Reset() {
    mainServices_.clear();
    mainCalls_.clear();
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (!running_)
            return;
        stop_ = true;
    }
    cv_.notify_all();
    pthread_join(thread_, nullptr);
    std::lock_guard<std::mutex> lock(mu_);
    running_ = false;
    stop_ = false;
}

int Iop::Serve(const Request &request) {
    std::lock_guard<std::mutex> lock(serveMu_);
    return request();
}

void *Iop::ServiceMain(void *self) {
    auto *iop = static_cast<Iop *>(self);
    for (;;) {
        Job *job;
        {
            std::unique_lock<std::mutex> lock(iop->mu_);
            iop->cv_.wait(lock, [iop] { return iop->stop_ || !iop->queue_.empty(); });
            if (iop->queue_.empty())
                return nullptr;
            job = iop->queue_.front();
            iop->queue_.pop_front();
        }
        job->result = iop->Serve(*job->request);
        iop->kernel_->HostWorkEnd(Answer, job);
    }
}

void Iop::Answer(void *job) {
    auto *j = static_cast<Job *>(job);
    j->iop->kernel_->SignalSemaIntr(j->sema);
}

int Iop::Call(const Request &request) {
    Kernel &k = *kernel_;
    if (k.InInterrupt())
        return Serve(request);
    int sema = k.CreateSema(1, 0);
    if (sema < 0)
        return Serve(request); // no console thread to wait
    Job job{&request, 0, sema, this};
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (!running_) {
            if (pthread_create(&thread_, nullptr, ServiceMain, this) != 0) {
                k.DeleteSema(sema);
                return Serve(request);
            }
            running_ = true;
        }
    }
    k.HostWorkBegin(); // time stands still until the answer is posted
    {
        std::lock_guard<std::mutex> lock(mu_);
        queue_.push_back(&job);
    }
    cv_.notify_one();
    k.WaitSema(sema);
    k.DeleteSema(sema);
    return job.result;
}

bool Iop::Reboot(const std::string &image) {
    if (refuseReboots_ > 0) {
        refuseReboots_--;
        return false;
    }
    image_ = image;
    rebootSyncs_ = kRebootSyncs;
    modules_.clear();
    records_.clear();
    {
        std::lock_guard<std::mutex> lock(serversMu_);
        servers_.clear();
    }
    heap_.clear();
    if (onReboot)
        onReboot();
    return true;
}

bool Iop::RebootDone() {
    if (rebootSyncs_ > 0) {
        rebootSyncs_--;
        return false;
    }
    return true;
}

uint32_t Iop::HeapAlloc(uint32_t size) {
    if (size == 0 || size > kHeapEnd - kHeapStart)
        return 0;
    const uint32_t rounded = (size + 255) & ~uint32_t(255);
    uint32_t at = kHeapStart;
    for (const auto &[start, length] : heap_) {
        if (start - at >= rounded)
            break;
        at = start + length;
    }
    if (kHeapEnd - at < rounded)
        return 0;
    heap_[at] = rounded;
    return at;
}

int Iop::HeapFree(uint32_t address) {
    return heap_.erase(address) ? 0 : -1;
}

uint32_t Iop::TotalFree() const {
    uint32_t used = 0;
    for (const auto &block : heap_)
        used += block.second;
    return kHeapEnd - kHeapStart - used;
}

int Iop::LoadModule(const std::string &path, int, const char *) {
    bool found = false;
    const size_t colon = path.find(':');
    const std::string device = colon == std::string::npos ? "" : path.substr(0, colon);
    if (strncasecmp(device.c_str(), "host", 4) == 0) {
        FioStat stat{};
        found = hostfs_->Getstat(path.c_str(), &stat) >= 0;
    } else if (strncasecmp(device.c_str(), "cdrom", 5) == 0) {
        CdFile file;
        found = cdvd_->Search(path.c_str() + colon + 1, &file);
    }
    if (!found)
        return kModuleNotFound;
    std::string name = path.substr(path.find_last_of("\\/:") + 1);
    if (const size_t version = name.find(';'); version != std::string::npos)
        name.resize(version);
    for (char &c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    modules_.push_back(name);
    records_.push_back(NewModule(name));
    if (records_.back().running)
        if (auto it = defined_.find(name); it != defined_.end())
            it->second();
    return int(modules_.size());
}

Iop::Module Iop::NewModule(const std::string &fileName) const {
    // The few modules whose own name is not their file's.
    static const char *const kNames[][2] = {{"NETCNF.IRX", "NET_configuration"},
                                            {"USBD.IRX", "USB_driver"},
                                            {"SPDUART.IRX", "INET_SPEED_UART_driver"}};
    Module m{fileName.substr(0, fileName.find('.')), kRemovable, true, false};
    for (char &c : m.name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto &n : kNames)
        if (fileName == n[0])
            m.name = n[1];
    for (const auto &r : residency_)
        if (strcasecmp(r.first.c_str(), fileName.c_str()) == 0)
            m.residency = r.second;
    // A second copy of a running module finds its name taken and ends at once.
    if (SearchModule(m.name) > 0)
        m.residency = kNoResident;
    m.running = m.residency != kNoResident;
    return m;
}

Iop::Module *Iop::Running(int id) {
    if (id < 1 || id > int(records_.size()) || !records_[size_t(id - 1)].running)
        return nullptr;
    return &records_[size_t(id - 1)];
}

int Iop::ModuleResidency(int id) const {
    if (id < 1 || id > int(records_.size()))
        return kModuleNotFound;
    return records_[size_t(id - 1)].residency;
}

int Iop::SearchModule(const std::string &name) const {
    for (size_t i = 0; i < records_.size(); i++)
        if (records_[i].running && records_[i].name == name)
            return int(i + 1);
    return kModuleNotFound;
}

int Iop::StopModule(int id) {
    Module *m = Running(id);
    if (!m || m->stopped)
        return kModuleNotFound;
    if (m->residency != kRemovable)
        return kModuleNotRemovable;
    m->stopped = true;
    return 0;
}

int Iop::UnloadModule(int id) {
    Module *m = Running(id);
    if (!m)
        return kModuleNotFound;
    if (!m->stopped)
        return kModuleNotStopped;
    m->running = false;
    return 0;
}

void Iop::SetResidency(const std::string &fileName, int residency) {
    for (auto &r : residency_)
        if (r.first == fileName) {
            r.second = residency;
            return;
        }
    residency_.emplace_back(fileName, residency);
}

int Iop::BindService(const std::string &name) {
    const int id = SearchModule(name);
    if (id < 0 || records_[size_t(id - 1)].stopped)
        return 0;
    if (serviceDelays_ > 0) {
        serviceDelays_--;
        return 0;
    }
    return 1;
}

void Iop::SetPowerOffCallback(void (*fn)(void *), void *arg) {
    std::lock_guard<std::mutex> lock(mu_);
    powerOff_ = fn;
    powerOffArg_ = arg;
}

void Iop::PowerOff() {
    void (*fn)(void *);
    void *arg;
    {
        std::lock_guard<std::mutex> lock(mu_);
        fn = powerOff_;
        arg = powerOffArg_;
    }
    if (fn)
        kernel_->PostFromHost(fn, arg);
}

void Iop::DefineModule(const std::string &name, std::function<void()> start) {
    defined_[name] = std::move(start);
}

void Iop::RegisterServer(uint32_t id, RpcServer server) {
    std::lock_guard<std::mutex> lock(serversMu_);
    if (server)
        servers_[id] = std::move(server);
    else
        servers_.erase(id);
}

int Iop::BindRpc(RpcClient *client, uint32_t id) {
    if (!client)
        return kRpcErrArgument;
    std::lock_guard<std::mutex> lock(serversMu_);
    client->serverId = id;
    client->server = servers_.count(id) ? id : 0;
    return 0;
}

void Iop::Complete(void *reply) {
    auto *r = static_cast<Reply *>(reply);
    if (r->receive && !r->data.empty())
        std::memcpy(r->receive, r->data.data(), r->data.size());
    r->client->busy = 0;
    if (r->end)
        r->end(r->arg);
    if (r->sema > 0)
        r->iop->kernel_->SignalSemaIntr(r->sema);
}

int Iop::CallRpc(RpcClient *client, int function, int mode, const void *send, uint32_t sendSize,
                 void *receive, uint32_t receiveSize, RpcEnd end, void *arg) {
    if (!client || (mode != kRpcWait && mode != kRpcNoWait) || (sendSize && !send) ||
        (receiveSize && !receive))
        return kRpcErrArgument;
    if (!client->server)
        return kRpcErrUnbound;
    if (client->busy)
        return kRpcErrBusy;
    auto reply = std::make_shared<Reply>(
        Reply{client, receive, std::vector<uint8_t>(receiveSize), end, arg, -1, this});
    {
        std::lock_guard<std::mutex> lock(serveMu_);
        RpcServer server;
        {
            std::lock_guard<std::mutex> table(serversMu_);
            if (auto it = servers_.find(client->serverId); it != servers_.end())
                server = it->second;
        }
        if (!server)
            return kRpcErrUnbound; // the module went with a reboot
        server(function, static_cast<const uint8_t *>(send), sendSize, reply->data.data(),
               receiveSize);
    }
    client->busy = 1;
    Kernel &k = *kernel_;
    if (mode == kRpcWait) {
        reply->sema = k.InInterrupt() ? -1 : k.CreateSema(1, 0);
        if (reply->sema < 0) { // nowhere to wait: the reply is there at once
            Complete(reply.get());
            return 0;
        }
    }
    sched_->ScheduleAfter(kRpcReplyCycles, [reply] { Complete(reply.get()); });
    if (reply->sema > 0) {
        k.WaitSema(reply->sema);
        k.DeleteSema(reply->sema);
    }
    return 0;
}

uint32_t Iop::SetDma(const SifDmaTransfer *transfers, int count) {
    if (!transfers || count <= 0)
        return 0;
    uint64_t bytes = 0;
    for (int i = 0; i < count; i++) {
        const SifDmaTransfer &t = transfers[i];
        if (!t.src || !Ram(t.dest, t.size))
            return 0;
        bytes += t.size;
    }
    for (int i = 0; i < count; i++)
        std::memcpy(Ram(transfers[i].dest, transfers[i].size), transfers[i].src, transfers[i].size);
    dmaNext_ = dmaNext_ + 1 ? dmaNext_ + 1 : 1; // 0 is the refusal
    dmaEnd_[dmaNext_ % kDmaSlots] = sched_->Now() + bytes * 1000 / kSifBytesPerKCycle;
    return dmaNext_;
}

int Iop::DmaStat(uint32_t id) {
    // Ids older than the slots kept finished long ago.
    if (id == 0 || id > dmaNext_ || dmaNext_ - id >= kDmaSlots)
        return -1;
    return sched_->Now() >= dmaEnd_[id % kDmaSlots] ? -1 : 0;
}

int Iop::SetRpcQueue(RpcQueue *queue, int thread) {
    if (!queue || thread <= 0)
        return -1;
    queue->thread = thread;
    return 0;
}

int Iop::RegisterRpc(RpcServe *serve, uint32_t id, RpcServeFn fn, void *buffer, uint32_t bufferSize,
                     RpcQueue *queue) {
    if (!serve || !fn || !queue || (bufferSize && !buffer) || serve->queue ||
        mainServices_.count(id))
        return -1;
    *serve = RpcServe{id, fn, buffer, bufferSize, queue};
    mainServices_[id] = serve;
    return 0;
}

int Iop::RemoveRpc(RpcServe *serve, RpcQueue *queue) {
    if (!serve || !queue || serve->queue != queue)
        return -1;
    auto it = mainServices_.find(serve->id);
    if (it == mainServices_.end() || it->second != serve)
        return -1;
    mainServices_.erase(it);
    serve->queue = nullptr;
    for (auto call = mainCalls_.begin(); call != mainCalls_.end();)
        call = call->serve == serve ? mainCalls_.erase(call) : call + 1;
    return 0;
}

bool Iop::ServeMain(RpcQueue *queue) {
    auto it = mainCalls_.begin();
    while (it != mainCalls_.end() && it->serve->queue != queue)
        ++it;
    if (it == mainCalls_.end())
        return false;
    MainCall call = std::move(*it);
    mainCalls_.erase(it);
    RpcServe &serve = *call.serve;
    const uint32_t size = uint32_t(call.data.size()) < serve.bufferSize ? uint32_t(call.data.size())
                                                                        : serve.bufferSize;
    if (size)
        std::memcpy(serve.buffer, call.data.data(), size);
    const void *answer = serve.fn(call.function, serve.buffer, int(size));
    std::vector<uint8_t> reply(call.replySize);
    if (answer && call.replySize)
        std::memcpy(reply.data(), answer, call.replySize);
    if (call.done)
        call.done(reply.data(), call.replySize);
    return true;
}

int Iop::RpcLoop(RpcQueue *queue) {
    if (!queue || queue->thread <= 0)
        return -1;
    for (;;)
        if (!ServeMain(queue))
            kernel_->SleepThread();
}

int Iop::CallMain(uint32_t id, int function, const void *send, uint32_t sendSize,
                  uint32_t replySize, MainReply done) {
    auto it = mainServices_.find(id);
    if (it == mainServices_.end() || (sendSize && !send))
        return -1;
    const auto *bytes = static_cast<const uint8_t *>(send);
    mainCalls_.push_back(MainCall{it->second, function,
                                  std::vector<uint8_t>(bytes, bytes + sendSize), replySize,
                                  std::move(done)});
    kernel_->WakeupThread(it->second->queue->thread);
    return 0;
}

uint8_t *Iop::Ram(uint32_t address, uint32_t size) {
    if (address > kRamSize || size > kRamSize - address)
        return nullptr;
    return ram_.data() + address;
}

} // namespace hw
