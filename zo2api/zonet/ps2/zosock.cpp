// The socket table over the console's network stack. Indexes and lengths
// come from callers that may pass on what a peer sent, so each is checked
// against the table and the buffer before the stack sees it.
#include "zosock.h"

#include <cstring>

#include "platform/api.h"
#include "zoerror.h"

#include "zosock_local.h"

// Keeps a fixed table of sockets, each claimed by a non-zero owner, and gives callers an index in
// place of the stack's own socket number. Calls on an existing entry go through one lookup that
// refuses an index out of range or an entry with no owner. ZoSockPoll drives the callbacks: it
// asks the stack which sockets are ready and runs the read and write functions set on them.
// Opening, binding and connecting are stubs that report failure.
ZoSockState zosock;

namespace {

constexpr int kErrPipe = 32;

ZoSock *Entry(int index) {
    if (index < 0 || index >= ZOSOCK_MAX || !zosock.table[index].owner)
        return nullptr;
    return &zosock.table[index];
}

void Set(hw::NetSet *set, int s) {
    // Socket 37, for example, is bit 5 of word 1. The number must have passed Selectable first, or
    // the index leaves the array.
    set->bits[s / 32] |= 1u << (s % 32);
}

bool Has(const hw::NetSet &set, int s) {
    return (set.bits[s / 32] >> (s % 32)) & 1u;
}

bool Selectable(int s) {
    return s >= 0 && s < hw::kNetSetBits;
}

} // namespace

ZoSock *ZoSockAlloc(uint32_t owner) {
    // Zero marks a free entry, so it cannot serve as an owner.
    if (!owner)
        return nullptr;
    for (int i = 0; i < ZOSOCK_MAX; i++) {
        if (zosock.table[i].owner)
            continue;
        // Clearing the entry keeps a former owner's callbacks and user values from reaching the
        // new one.
        std::memset(&zosock.table[i], 0, sizeof zosock.table[i]);
        zosock.table[i].owner = owner;
        zosock.table[i].index = i;
        zosock.inUse++;
        return &zosock.table[i];
    }
    return nullptr;
}

void ZoSockFree(int index) {
    // A second free finds no owner and does nothing, so inUse is not lowered twice.
    if (ZoSock *e = Entry(index)) {
        e->owner = 0;
        zosock.inUse--;
    }
}

void ZoSockClose(int index) {
    ZoSock *e = Entry(index);
    if (!e)
        return;
    // Failures here are only logged: the table entry is released whatever the stack answers.
    if (hw::net::Shutdown(e->socket, 2) < 0)
        ZO_DEBUGMSG("shutdown: errno=%d", hw::net::Errno());
    if (hw::net::Close(e->socket) < 0)
        ZO_DEBUGMSG("close: errno=%d", hw::net::Errno());
    ZoSockFree(index);
}

void ZoSockSetReadCallback(int index, ZoSockFn fn) {
    if (ZoSock *e = Entry(index))
        e->readCallback = fn;
}

void ZoSockSetReadUser(int index, uint32_t user) {
    if (ZoSock *e = Entry(index))
        e->readUser = user;
}

void ZoSockSetWriteCallback(int index, ZoSockFn fn) {
    if (ZoSock *e = Entry(index))
        e->writeCallback = fn;
}

void ZoSockSetWriteUser(int index, uint32_t user) {
    if (ZoSock *e = Entry(index))
        e->writeUser = user;
}

uint32_t ZoSockGetOwner(int index) {
    ZoSock *e = Entry(index);
    return e ? e->owner : 0;
}

int ZoSockRecv(int index, void *buffer, int length) {
    ZoSock *e = Entry(index);
    if (!e || !buffer || length < 0)
        return -1;
    const int n = hw::net::Recv(e->socket, buffer, length, 0);
    if (n < 0)
        ZO_DEBUGMSG("recv: errno=%d\n", hw::net::Errno());
    // A count above the requested length becomes an error, so a result of 0 or more stays within
    // the buffer.
    return n <= length ? n : -1;
}

int ZoSockSend(int index, const void *buffer, int length) {
    ZoSock *e = Entry(index);
    if (!e || !buffer || length < 0)
        return -1;
    const int n = hw::net::Send(e->socket, buffer, length, 0);
    if (n < 0) {
        if (hw::net::Errno() == kErrPipe)
            ZO_DEBUGMSG("send: The writing side of the socket is closed\n");
        else
            ZO_DEBUGMSG("send: errno=%d\n", hw::net::Errno());
    }
    return n;
}

void ZoSockPoll() {
    if (!zosock.inUse)
        return;
    hw::NetSet read{}, write{}, except{};
    for (const ZoSock &e : zosock.table) {
        if (!e.owner || !Selectable(e.socket))
            continue;
        Set(&read, e.socket);
        Set(&write, e.socket);
        Set(&except, e.socket);
    }
    // Select leaves only the ready sockets' bits in the three sets, and the loop below tests
    // those.
    if (hw::net::Select(hw::kNetSetBits, &read, &write, &except) < 0) {
        ZO_DEBUGMSG("select: errno=%d", hw::net::Errno());
        return;
    }
    for (int i = 0; i < ZOSOCK_MAX; i++) {
        const ZoSock &e = zosock.table[i];
        if (!e.owner || !Selectable(e.socket))
            continue;
        if (Has(read, e.socket) && e.readCallback)
            e.readCallback(i, e.readUser);
        // The read callback may have closed this very entry, so the owner is looked at again
        // before each later use.
        if (zosock.table[i].owner && Has(write, e.socket) && e.writeCallback)
            e.writeCallback(i, e.writeUser);
        if (zosock.table[i].owner && Has(except, e.socket))
            ZO_DEBUGMSG("socket exception: %d", e.socket);
    }
}

int ZoSockInUse() {
    return zosock.inUse;
}

int ZoSockOpenTcp(int) {
    return -1;
}
int ZoSockOpenUdp(int) {
    return -1;
}
int ZoSockBind(int, uint16_t) {
    return -1;
}
int ZoSockListen(int, int) {
    return -1;
}
int ZoSockAccept(int) {
    return -1;
}
int ZoSockConnect(int, const char *, uint16_t) {
    return -1;
}
int ZoSockResolve(const char *) {
    return -1;
}
int ZoSockSetBlocking(int, int) {
    return 0;
}
