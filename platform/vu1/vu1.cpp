// A program runs to its end inside the VIF code that starts it, so VU1 is
// never busy when the VIF looks (FLUSHE and friends never wait).
#include "platform/vu1/vu1.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/gif/gif.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"vu1"};
} // namespace

void Vu1::Context::Kick(uint32_t qwAddr) const {
    if (vu_->gif_)
        vu_->gif_->Kick(data, kVu1DataQwords, qwAddr % kVu1DataQwords);
}

void Vu1::Context::SetContinue(uint32_t address) const {
    vu_->nextPc_ = address;
}

void Vu1::Init(Gif *gif) {
    gif_ = gif;
    Reset();
}

void Vu1::Reset() {
    std::memset(data_, 0, sizeof data_);
    std::memset(micro_, 0, sizeof micro_);
    std::memset(vf_, 0, sizeof vf_);
    std::memset(vi_, 0, sizeof vi_);
    vf_[0][3] = 1.0f; // vf00 is (0, 0, 0, 1) on the unit
    pc_ = nextPc_ = 0;
    running_ = false;
}

void Vu1::RegisterProgram(uint32_t address, Program fn) {
    programs_[address] = std::move(fn);
}

void Vu1::Run(uint32_t address, uint32_t top, uint32_t itop) {
    auto it = programs_.find(address);
    if (it == programs_.end()) {
        Log(kLog, LogKind::kNotModelled, "no program registered at 0x%03x", address);
        pc_ = address;
        return;
    }
    if (running_) {
        Log(kLog, LogKind::kMisuse, "program start at 0x%03x from inside a program", address);
        return;
    }
    Context ctx;
    ctx.data = data_;
    ctx.micro = micro_;
    ctx.top = top;
    ctx.itop = itop;
    ctx.address = address;
    ctx.vu_ = this;
    nextPc_ = address;
    running_ = true;
    it->second(ctx);
    running_ = false;
    pc_ = nextPc_;
}

void Vu1::Start(uint32_t address, uint32_t top, uint32_t itop) {
    Run(address, top, itop);
}

void Vu1::Continue(uint32_t top, uint32_t itop) {
    Run(pc_, top, itop);
}

} // namespace hw
