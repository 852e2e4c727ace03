#pragma once
// The network stack: stream sockets backed by host sockets that only ever
// bind and connect to the loopback interface. Descriptors are the stack's
// own (1..kNetMaxSockets), never the host's. Every failure returns -1 and
// leaves the stack's error number (the host's errno value) for Errno().
#include <cstdint>

#include "platform/net/netcnf.h"

namespace hw {

constexpr int kNetMaxSockets = 64;
constexpr int kNetSetBits = 256;  // descriptor sets of the stack's select
constexpr int kNetDialMax = 4096; // the largest dial settings file taken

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

    // The stack runs in memory the caller gives (at least kNetStackMemory
    // bytes), its control on the running stack, interface drivers attach to
    // the running control by name. Each 0, or -1 out of order.
    static constexpr int kNetStackMemory = 300 * 1024;
    int StackInit(void *memory, int size);
    int StackTerm(); // the control and every interface must be gone first
    int CtlInit();
    int CtlTerm(); // detaches nothing: -1 while an interface is attached
    int Attach(const char *driver);
    int Detach(const char *driver);
    bool StackRunning() const { return stackUp_; }
    bool CtlRunning() const { return ctlUp_; }
    int Attached() const { return attachedCount_; }
    // A modem's dial settings handed over before the interface comes up
    // (their size is kept, at most kNetDialMax; 0 when none). -1 for no data.
    int SetDialing(const void *data, int length);
    int Dialing() const { return dialing_; }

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
    bool stackUp_ = false;
    bool ctlUp_ = false;
    static constexpr int kDrivers = 4;
    char attached_[kDrivers][16] = {};
    int attachedCount_ = 0;
    int dialing_ = 0;
};

} // namespace hw
