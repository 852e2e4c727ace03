#pragma once
// Texture animation's state: the assembled scripts, the holder chains on
// the active list, the frame's switches and the assembler's labels.
#include <cstdint>

#include "zotexanm.h"

constexpr int ZOTEXANIM_LOCAL_LABELS = 64, ZOTEXANIM_GLOBAL_LABELS = 256, ZOTEXANIM_LABEL_NAME = 21;

// One registered holder chain.
struct ZoTexAnimNode {
    ZoTexAnimHolder *first;
    ZoTexAnimNode *next, *prev;
};

struct ZoTexAnimLabel {
    char name[ZOTEXANIM_LABEL_NAME];
    int32_t pos; // -1 until defined
};

struct ZoTexAnimState {
    ZoTexAnimScript *scripts;
    ZoTexAnimNode nodes[ZOTEXANIM_NODES];
    ZoTexAnimNode *freeList, *active;
    uint32_t globalState = 0xFFFF, updateState;
    int32_t step;
    uint32_t triggers, turnedOn, turnedOff;
    ZoTexAnimLabel local[ZOTEXANIM_LOCAL_LABELS];
    int localCount;
    char global[ZOTEXANIM_GLOBAL_LABELS][ZOTEXANIM_LABEL_NAME];
    int globalCount;
    // The script being assembled.
    ZoTexAnimScript *asmScript;
    uint8_t *asmEnd;
    bool asmFailed;
    const char *asmName;
    bool carved; // the nodes are on the free list
};
extern ZoTexAnimState ZoTexAnimData;
// The start state, as before start-up: no scripts, no chains, the nodes not
// carved. ZoTexAnimInit also carves them.
void ZoTexAnimModuleReset();
