#pragma once
// The socket table: up to 32 entries polled once per frame, each with a read
// and a write callback. An entry's socket is the network stack's descriptor.
#include <cstdint>

typedef void (*ZoSockFn)(int index, uint32_t user);

struct ZoSock {
    uint32_t owner; // nonzero while in use
    int32_t index;
    int32_t socket;
    uint32_t unused[2];
    ZoSockFn readCallback;
    uint32_t readUser;
    ZoSockFn writeCallback;
    uint32_t writeUser;
};
static_assert(sizeof(ZoSock) == 36, "socket entry layout");

constexpr int ZOSOCK_MAX = 32;

ZoSock *ZoSockAlloc(uint32_t owner);
void ZoSockFree(int index);
void ZoSockClose(int index);
void ZoSockSetReadCallback(int index, ZoSockFn fn);
void ZoSockSetReadUser(int index, uint32_t user);
void ZoSockSetWriteCallback(int index, ZoSockFn fn);
void ZoSockSetWriteUser(int index, uint32_t user);
uint32_t ZoSockGetOwner(int index);
int ZoSockRecv(int index, void *buffer, int length);
int ZoSockSend(int index, const void *buffer, int length);
void ZoSockPoll();
int ZoSockInUse();

// Opening and addressing have nothing behind them on this console: no entry
// point stores a descriptor, so no socket is opened through the table.
int ZoSockOpenTcp(int index);
int ZoSockOpenUdp(int index);
int ZoSockBind(int index, uint16_t port);
int ZoSockListen(int index, int backlog);
int ZoSockAccept(int index);
int ZoSockConnect(int index, const char *host, uint16_t port);
int ZoSockResolve(const char *host);
int ZoSockSetBlocking(int index, int blocking); // 0
