#include "platform/iop/iop.h"

#include "platform/machine.h"

namespace hw {

void Iop::Init(Machine *machine) {
    m_ = machine;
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
        iop->m_->kernel.PostFromHost(Answer, job);
        iop->m_->kernel.HostWorkEnd();
    }
}

void Iop::Answer(void *job) {
    auto *j = static_cast<Job *>(job);
    j->iop->m_->kernel.SignalSemaIntr(j->sema);
}

int Iop::Call(const Request &request) {
    Kernel &k = m_->kernel;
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

namespace iop {
int Call(const Iop::Request &request) {
    Machine *m = Current();
    return m ? m->iop.Call(request) : -1;
}
} // namespace iop

} // namespace hw
