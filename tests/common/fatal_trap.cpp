/*
 * Each helper saves the current machine's hook or sink and restores it when destroyed, so nested
 * ones must end in reverse order.
 */
#include "fatal_trap.h"

#include <utility>

namespace zotest {

FatalTrap::FatalTrap() {
    hw::Machine *m = hw::Current();
    oldHook_ = m->trapHook();
    oldContext_ = m->trapContext();
    m->SetTrapHook(&FatalTrap::OnTrap, this);
}

FatalTrap::~FatalTrap() {
    hw::Current()->SetTrapHook(oldHook_, oldContext_);
}

void FatalTrap::OnTrap(void *self) {
    ++static_cast<FatalTrap *>(self)->count_;
}

ConsoleCapture::ConsoleCapture() {
    old_ = hw::Current()->console.SetSink([this](const char *t) { text_ += t; });
}

ConsoleCapture::~ConsoleCapture() {
    // The installed sink appends to text_, so it must go first.
    hw::Current()->console.SetSink(std::move(old_));
}

} // namespace zotest
