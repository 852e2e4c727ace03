#pragma once
// Time-based rendering's one state record.
#include <cstdint>

struct TbrObject;

struct TbrSlot {
    TbrObject *owner; // null when free
    uint32_t link;    // cleared when the slot is freed
};

struct TbrObject {
    int32_t inUse;
    TbrSlot *slot; // null none
    void *record;  // the owning instance's record
};

struct TbrState {
    TbrObject *objects;
    int objectCount;
};
extern TbrState Tbr;
