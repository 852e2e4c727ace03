#pragma once
// The network stack: stream sockets backed by host sockets that only ever
// bind and connect to the loopback interface. Descriptors are the stack's
// own (1..kNetMaxSockets), never the host's. Every failure returns -1 and
// leaves the stack's error number (the host's errno value) for Errno().
#include <cstdint>

#include "platform/net/netcnf.h"

namespace hw {

constexpr int kNetMaxSockets = 64;
constexpr int kNetSetBits = 256; // descriptor sets of the stack's select

struct NetSet {
    uint32_t bits[kNetSetBits / 32];
};

class Net {
  public:
    ~Net();
    void Reset(); // closes every socket

    int Socket();                   // a TCP stream socket
    int Bind(int s, uint16_t port); // 127.0.0.1:port (0: any free port)
    int Listen(int s, int backlog);
    int Accept(int s);                 // a new descriptor, or -1
    int Connect(int s, uint16_t port); // to 127.0.0.1:port
    int LocalPort(int s) const;        // the bound port, or -1
    int Send(int s, const void *buffer, int length, int flags);
    int Recv(int s, void *buffer, int length, int flags);
    int Shutdown(int s, int how);
    int Close(int s);
    // Zero time-out select over the stack's descriptors below kNetSetBits;
    // returns the number ready, the sets narrowed to them.
    int Select(int count, NetSet *read, NetSet *write, NetSet *except);
    int Errno() const { return errno_; }
    int Open() const; // sockets open

    // Interface control. Only Ethernet devices (USB or built-in) are there:
    // a modem is refused (-1). Up reports state 1 (starting) and then 3
    // (started, at 127.0.0.1); Down reports event 11 (down).
    int Up(const NetCnfEntry &config);
    int Down();
    // The next state change (1 when one was taken), else 0; *state is the
    // interface's state.
    int NextEvent(int *state);
    bool IsUp() const { return up_; }
    const char *Address() const { return up_ ? "127.0.0.1" : ""; }

  private:
    int Host(int s) const; // host descriptor, or -1 (sets the error)
    int Fail();
    bool BufferOk(const void *buffer, int length); // else sets EINVAL
    int Adopt(int fd); // a descriptor of the stack for a host socket, or -1
    int hosts_[kNetMaxSockets + 1] = {};
    bool used_[kNetMaxSockets + 1] = {};
    mutable int errno_ = 0;
    static constexpr int kEvents = 4;
    int events_[kEvents] = {};
    int eventCount_ = 0;
    int state_ = 0;
    bool up_ = false;
};

} // namespace hw
