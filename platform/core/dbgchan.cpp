#include "platform/core/dbgchan.h"

namespace hw {

void DebugChannels::AttachHost(HostReceiver receiver) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    host_ = std::move(receiver);
}

void DebugChannels::Reset() {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    host_ = nullptr;
    channels_.clear();
}

int DebugChannels::Open(int protocol, Handler handler, void *context) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (!host_ || !handler)
        return -1;
    channels_.push_back({protocol, handler, context});
    return static_cast<int>(channels_.size()) - 1;
}

int DebugChannels::RequestSend(int socket, int /*node*/) {
    Channel ch;
    {
        std::lock_guard<std::recursive_mutex> lock(mu_);
        if (socket < 0 || socket >= static_cast<int>(channels_.size()))
            return -1;
        ch = channels_[socket];
    }
    ch.handler(kReadyToSend, 0, ch.context);
    ch.handler(kSendDone, 0, ch.context);
    return 0;
}

int DebugChannels::Send(int socket, const void *data, int size) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (socket < 0 || socket >= static_cast<int>(channels_.size()) || size < 0 || !host_)
        return -1;
    host_(channels_[socket].protocol, static_cast<const uint8_t *>(data), size);
    return size;
}

int DebugChannels::Receive(int socket, void *, int) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (socket < 0 || socket >= static_cast<int>(channels_.size()))
        return -1;
    return 0;
}

} // namespace hw
