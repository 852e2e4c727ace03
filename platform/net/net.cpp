/*
 * Keeps a table that maps the stack's descriptors to host TCP sockets, next to a simulated network
 * interface that is only recorded state. Socket and Accept enter host sockets through Adopt, and
 * the calls that take a descriptor look it up through Host. Fail copies the host's errno into the
 * stack's own error number. The stack, its control and the drivers start in that order and end in
 * reverse, but the socket calls and Up do not check this. Send, Recv and Select return at once
 * instead of waiting.
 */
#include "platform/net/net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hw {

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A null set counts as empty. Descriptor 37 is bit 5 of word 1; s must lie within the set.
bool InSet(const NetSet *set, int s) {
    return set && (set->bits[s / 32] >> (s % 32)) & 1u;
}

} // namespace

Net::~Net() {
    Reset();
}

void Net::Reset() {
    // Slot 0 is left out throughout, so 0 is not a valid descriptor.
    for (int s = 1; s <= kNetMaxSockets; s++)
        if (used_[s]) {
            ::close(hosts_[s]);
            used_[s] = false;
        }
    errno_ = 0;
    eventCount_ = 0;
    state_ = 0;
    up_ = false;
    stackUp_ = ctlUp_ = false;
    for (auto &a : attached_)
        a[0] = 0;
    attachedCount_ = 0;
    dialing_ = 0;
}

int Net::StackInit(void *memory, int size) {
    // The memory is only checked for presence and size; no pointer to it is kept.
    if (stackUp_ || !memory || size < kNetStackMemory)
        return -1;
    stackUp_ = true;
    return 0;
}

int Net::StackTerm() {
    if (!stackUp_ || ctlUp_)
        return -1;
    stackUp_ = false;
    return 0;
}

int Net::CtlInit() {
    if (!stackUp_ || ctlUp_)
        return -1;
    ctlUp_ = true;
    return 0;
}

int Net::CtlTerm() {
    if (!ctlUp_ || attachedCount_)
        return -1;
    ctlUp_ = false;
    return 0;
}

int Net::Attach(const char *driver) {
    // At most 15 characters, so that strcpy has room for the terminator.
    if (!ctlUp_ || !driver || std::strlen(driver) >= sizeof attached_[0])
        return -1;
    // The whole table is searched for the name before a slot is chosen, because Detach leaves gaps
    // and a duplicate may sit behind one. A free slot holds an empty string, so an empty name
    // matches it and is refused.
    for (auto &a : attached_)
        if (std::strcmp(a, driver) == 0)
            return -1;
    for (auto &a : attached_)
        if (!a[0]) {
            std::strcpy(a, driver);
            attachedCount_++;
            return 0;
        }
    return -1;
}

int Net::Detach(const char *driver) {
    for (auto &a : attached_)
        if (driver && a[0] && std::strcmp(a, driver) == 0) {
            a[0] = 0;
            attachedCount_--;
            return 0;
        }
    return -1;
}

int Net::SetDialing(const void *data, int length) {
    if (!data || length <= 0 || length > kNetDialMax)
        return -1;
    dialing_ = length;
    return 0;
}

int Net::Up(const NetCnfEntry &config) {
    if (config.device != 1 && config.device != 3)
        return -1;
    // Overwrites the queue, so changes not yet taken from an earlier Up or Down are lost.
    events_[0] = 1, events_[1] = 3;
    eventCount_ = 2;
    up_ = true;
    return 0;
}

int Net::Down() {
    up_ = false;
    events_[0] = 11;
    eventCount_ = 1;
    return 0;
}

int Net::NextEvent(int *state) {
    if (eventCount_ > 0) {
        // The reported state moves only as events are taken: after Up, IsUp is true at once, while
        // two calls are needed to see 1 and then 3.
        state_ = events_[0];
        for (int i = 1; i < eventCount_; i++)
            events_[i - 1] = events_[i];
        eventCount_--;
        *state = state_;
        return 1;
    }
    *state = state_;
    return 0;
}

// Must directly follow the failed host call, before another call can change errno.
int Net::Fail() {
    errno_ = errno;
    return -1;
}

int Net::Host(int s) const {
    // used_ decides, since hosts_ keeps its old number after a close. errno_ is mutable so that
    // const callers such as LocalPort can come through here.
    if (s < 1 || s > kNetMaxSockets || !used_[s]) {
        errno_ = EBADF;
        return -1;
    }
    return hosts_[s];
}

// Takes ownership of fd, giving it the lowest free descriptor or closing it when the table is
// full. A negative fd is the host call's failure, with errno still fresh.
int Net::Adopt(int fd) {
    if (fd < 0)
        return Fail();
    for (int s = 1; s <= kNetMaxSockets; s++) {
        if (used_[s])
            continue;
        // SO_REUSEADDR lets a port be bound again while old connections linger in TIME_WAIT;
        // TCP_NODELAY sends small writes without delay.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        hosts_[s] = fd;
        used_[s] = true;
        return s;
    }
    ::close(fd);
    errno_ = EMFILE;
    return -1;
}

int Net::Socket() {
    return Adopt(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

int Net::Bind(int s, uint16_t port) {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    const sockaddr_in a = Loopback(port);
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0 ? 0 : Fail();
}

int Net::Listen(int s, int backlog) {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    return ::listen(fd, backlog) == 0 ? 0 : Fail();
}

int Net::Accept(int s) {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    return Adopt(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
}

int Net::Connect(int s, uint16_t port) {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    const sockaddr_in a = Loopback(port);
    return ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0 ? 0 : Fail();
}

int Net::LocalPort(int s) const {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

// A null buffer is accepted only with length 0. Ruling out negative lengths matters because the
// callers convert to size_t, where -1 would become huge.
bool Net::BufferOk(const void *buffer, int length) {
    if (length >= 0 && (buffer || !length))
        return true;
    errno_ = EINVAL;
    return false;
}

int Net::Send(int s, const void *buffer, int length, int flags) {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    if (!BufferOk(buffer, length))
        return -1;
    // A closed peer gives EPIPE instead of a SIGPIPE that would end the process, and a full send
    // buffer gives EAGAIN. The count returned may be less than length.
    const ssize_t n = ::send(fd, buffer, size_t(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    return n < 0 ? Fail() : int(n);
}

int Net::Recv(int s, void *buffer, int length, int flags) {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    if (!BufferOk(buffer, length))
        return -1;
    // With nothing to read this is -1 with EAGAIN; 0 for a nonzero length means the peer has
    // closed its side.
    const ssize_t n = ::recv(fd, buffer, size_t(length), flags | MSG_DONTWAIT);
    return n < 0 ? Fail() : int(n);
}

int Net::Shutdown(int s, int how) {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    return ::shutdown(fd, how) == 0 ? 0 : Fail();
}

int Net::Close(int s) {
    const int fd = Host(s);
    if (fd < 0)
        return -1;
    // Freed before the host close, so the descriptor is gone even when that reports an error.
    used_[s] = false;
    return ::close(fd) == 0 ? 0 : Fail();
}

int Net::Select(int count, NetSet *read, NetSet *write, NetSet *except) {
    fd_set r, w, e;
    FD_ZERO(&r);
    FD_ZERO(&w);
    FD_ZERO(&e);
    int top = -1;
    // As with the host's select, count is one past the highest descriptor to look at.
    const int last = count < kNetSetBits ? count : kNetSetBits;
    for (int s = 1; s < last && s <= kNetMaxSockets; s++) {
        // FD_SET on a host descriptor of FD_SETSIZE or more would write outside the fd_set.
        if (!used_[s] || hosts_[s] >= FD_SETSIZE)
            continue;
        const int fd = hosts_[s];
        if (InSet(read, s))
            FD_SET(fd, &r);
        if (InSet(write, s))
            FD_SET(fd, &w);
        if (InSet(except, s))
            FD_SET(fd, &e);
        if (fd > top)
            top = fd;
    }
    timeval zero{};
    const int n = ::select(top + 1, &r, &w, &e, &zero);
    if (n < 0)
        return Fail();
    NetSet *sets[3] = {read, write, except};
    fd_set *hostSets[3] = {&r, &w, &e};
    for (int k = 0; k < 3; k++) {
        if (!sets[k])
            continue;
        // Sweeps the whole set, not just the part below count, and only ever clears bits. With
        // count 6 and bits 5 and 7 set, bit 7 was not polled and is cleared, while bit 5 stays if
        // ready.
        for (int s = 0; s < kNetSetBits; s++) {
            const bool ready = s >= 1 && s <= kNetMaxSockets && used_[s] &&
                               hosts_[s] < FD_SETSIZE && FD_ISSET(hosts_[s], hostSets[k]);
            if (!ready)
                sets[k]->bits[s / 32] &= ~(1u << (s % 32));
        }
    }
    // Counted over all three sets: a socket both readable and writable adds 2 when asked for in
    // both.
    return n;
}

int Net::Open() const {
    int n = 0;
    for (int s = 1; s <= kNetMaxSockets; s++)
        n += used_[s];
    return n;
}

} // namespace hw
