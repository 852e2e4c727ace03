#pragma once
// Inside the save module.
#include "zosave.h"

constexpr int ZOSAVE_CHUNK = 256; // read-back step of the card machine

struct ZoSaveState {
    ZoSaveStatusRec status;
    ZoSaveSlotInfo slots[ZOSAVE_SLOTS];
    ZoSaveIconSys icon;
    char dirName[32];
    char dirPath[32];
    int32_t stored;     // the result of the last finished card call
    int32_t markerWord; // the word the marker file holds
    // The save under way.
    uint32_t value;
    int32_t generation;
    char oldName[32]; // the slot's older file, removed once the new one checks
    uint32_t trailer[2];
    int32_t pos;  // read-back position
    int32_t step; // bytes the read-back step asked for
    uint32_t sum; // read-back word sum so far
    uint8_t chunk[ZOSAVE_CHUNK];
    uint8_t readTrailer[ZOSAVE_TRAILER_SIZE];
    // The load under way: its candidate files, newest first.
    char loadNames[2][32];
    int32_t loadTry;
    int32_t loadReason; // the result when no candidate checks
    // Blocking operations.
    int32_t waited;
    int32_t closeTries; // closes of the open file issued again after failing
};

extern ZoSaveState ZoSaveS;
