#include "platform/iop/iop.h"

#include <cctype>
#include <strings.h>

#include "platform/cdvd/cdvd.h"
#include "platform/iop/hostfs.h"
#include "platform/kernel/kernel.h"

namespace hw {

void Iop::Init(Kernel *kernel, HostFileService *hostfs, Cdvd *cdvd) {
    kernel_ = kernel;
    hostfs_ = hostfs;
    cdvd_ = cdvd;
}

void Iop::Reset() {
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
    heapNext_ = kHeapStart;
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
    const uint32_t at = heapNext_;
    const uint64_t end = (uint64_t(at) + size + 255) & ~uint64_t(255);
    if (size == 0 || end > kHeapEnd)
        return 0;
    heapNext_ = uint32_t(end);
    return at;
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

} // namespace hw
