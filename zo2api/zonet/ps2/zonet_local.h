#pragma once
// The network layer's state: what is started, the interface's configuration,
// the power-off thread and the console output's column.
#include <cstdint>

#include "platform/api.h"
#include "zonet.h"

struct ZoNetState {
    bool started = false; // the interface is up
    uint32_t startFlags = 0;
    ZoNetConfig current = {}; // the configuration brought up
    void *stackMemory = nullptr;
    bool stackStarted = false, ctlStarted = false;
    int powerSema = -1, powerThread = -1;
    void *powerStack = nullptr; // from the system heap
    int ttyColumn = 0;
    hw::NetCnfList configList = {}; // the configurations a database read gave
    void Reset() { *this = ZoNetState{}; }
};
extern ZoNetState zonet;
