// For now a remote call is served on the caller's host thread, so it is done
// when Call returns, as a waiting call is on the console.
#include "platform/iop/iop.h"

#include "platform/machine.h"

namespace hw {

void Iop::Init(Machine *machine) {
    m_ = machine;
}

void Iop::Reset() {}

int Iop::Call(const Request &request) {
    return request();
}

namespace iop {
int Call(const Iop::Request &request) {
    Machine *m = Current();
    return m ? m->iop.Call(request) : -1;
}
} // namespace iop

} // namespace hw
