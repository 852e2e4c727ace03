#pragma once
// The socket table's state.
#include "zosock.h"

struct ZoSockState {
    ZoSock table[ZOSOCK_MAX] = {}; // an entry with no owner is free
    int inUse = 0;                 // entries with an owner
    void Reset() { *this = ZoSockState{}; }
};
extern ZoSockState zosock;
