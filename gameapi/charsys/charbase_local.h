#pragma once
// Shared by the set-up, the script reader and the storage of the character
// system: its one state record.
#include <cstdint>

#include "gameapi/charsys/charbase.h"

struct ZoListMan;

// One shared record pool: capacity from the token list, count of records in use.
template <class T> struct CharPool {
    T *records;
    int capacity;
    int count;
    T *FirstFree() const { return records + count; }
    bool Full() const { return count >= capacity; }
};

struct CharBaseState {
    // Callbacks of the token list.
    CharStringAllocFn stringAlloc;
    CharAllocFn alloc;
    CharAppDataCreateFn appDataCreate;
    CharAppCallbackFn appCallback; // stored, never called
    CharAppDataParseFn appDataParse;
    CharPlaySfxFn playSfx;
    CharSfxLookupFn sfxLookup;
    int pakEnabled;
    int pakRequired;
    char extModel[16], extAnim[16], extAnim2[16]; // file types 2, 0 and 1

    // Counts of the token list.
    int maxChars, maxInstances, maxJointCallbacks, maxJointOverrides, maxPoiHandlers,
        maxSemHandlers;

    // The definition pool and its lists.
    CHARDEF *defs;
    CHARDEF *freeDefs;
    CHARDEF *usedDefs; // newest first

    CharPool<CHARANIMFILE> animFiles;
    CharPool<CHARANIMNEXT> nexts;
    CharPool<ACTIVESEM> sems;
    CharPool<ACTIVEANIMFLAG> animFlags;
    CharPool<CHARANIMENTRY> entries;
    CharPool<CHARANIMGROUP> groups;
    CharPool<POIDEF> poiDefs;
    CharPool<JOINTDEF> jointDefs;
    CharPool<ACTIVEPOI> pois;
    CharPool<CHARANIMSFX> sfxs;
    CharPool<ACTIVELAYER> layers;

    CHARJOINTCB *jointCbFree;
    CHARJOINTOVERRIDE *overrideFree;
    ZoListMan *instances;

    CHARMODULE modules[MaxCharModules];
    int moduleCount;

    const char *animAttrs[CHAR_MAX_ANIMATTRS];
    const char *animFlagNames[CHAR_MAX_ANIMFLAGS];
    int animFlagCount;
    POIDATAHANDLER *poiHandlers;
    int poiHandlerCount;
    SEMHANDLER *semHandlers;
    int semHandlerCount;

    // The script reader: the open definition and what is open inside it.
    CHARDEF *def;
    ZoFPar *parser;
    CHARANIMGROUP *group;
    CHARANIMENTRY *entry;
    CHARANIMNEXT *next;
    uint32_t *relocCursor;
    uint32_t relocEnd;
    float defaultRate;       // frames per second
    float defaultBlend;      // seconds
    char noStrings[2] = "!"; // the strings of a definition whose copy failed

    // What the most recent draw left for the event channels and a redraw.
    VuMtx joints[CHAR_JOINT_BUFFER];
    VuMtx lastMatrix;
    int16_t layerList[CHAR_MAX_LAYERS];
    int layerCount;
    void **lastWeights;  // null when the draw had no channel animation
    CharRenderFn render; // null: ZoRndrHGobj
};
extern CharBaseState CharBase;

// Sets every shared pool's count of used records back to 0.
void CharBaseClearPoolCounts();
// No definition, parser, group, entry, rule or relocation buffer open.
void CharBaseCloseReader();
// A taken definition moved from the free list to the head of the used list; null when none is free.
CHARDEF *CharBaseTakeDef();
// Handler index by name, falling back to "default"; -1 when neither is registered.
int CharBaseFindPoiHandler(const char *name);
int CharBaseFindSemHandler(const char *name);
// The definition's string at an offset.
inline const char *CharString(const CHARDEF *def, int offset) {
    return def->strings + offset;
}
// The animation data of an entry's file (kind 0 or its second file), or null.
const void *CharEntryAnim(const CHARDEF *def, int file);
// The end time of a state's animation, 0 when it has none.
float CharStateEndTime(const CHARDEF *def, const CHARANIMSTATE *state);
// The world matrix of a POIDEF's joint from the joint buffer; 0 when it maps to none.
int CharPoiJointMatrix(const CHARINST *inst, int poi, const VuMtx *joints, VuMtx *out);
// The module data area of module i of an instance.
void *CharModuleData(CHARINST *inst, int i);
// Every queued override back to its free list.
void CharBaseFreeOverrides(CHARINST *inst);
// Every queued joint callback run at its joint's world matrix, then freed.
void CharBaseRunJointCallbacks(CHARINST *inst, const VuMtx *joints);
