#pragma once
// The development host's debug channels: a channel is opened for a protocol
// number with a handler, and text packets are sent to a node. With no host
// attached every open fails, as on a console with no host connected.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace hw {

class DebugChannels {
  public:
    // Handler events, as the host-channel service calls them.
    enum Event { kDataArrived = 1, kReceiveDone = 2, kReadyToSend = 3, kSendDone = 4 };
    using Handler = void (*)(int event, int param, void *context);
    // What the attached host receives: the protocol and the bytes of one send.
    using HostReceiver = std::function<void(int protocol, const uint8_t *data, int size)>;

    // A host that accepts channels; null detaches it (opens fail again).
    void AttachHost(HostReceiver receiver);
    void Reset();

    int Open(int protocol, Handler handler, void *context); // socket >= 0, or -1
    // Asks to send to a node; the handler is called at once with ReadyToSend
    // and then SendDone. Returns 0, or -1 for a bad socket.
    int RequestSend(int socket, int node);
    int Send(int socket, const void *data, int size); // from the handler: bytes taken, or -1
    int Receive(int socket, void *data, int size);    // bytes read (the host sends nothing)

  private:
    struct Channel {
        int protocol;
        Handler handler;
        void *context;
    };
    HostReceiver host_;
    std::vector<Channel> channels_;
    std::recursive_mutex mu_;
};

} // namespace hw
