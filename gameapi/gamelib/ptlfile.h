#pragma once
// The particle file (".ptl"): the particle types of one list and, for a
// Level list, the emitters placed in the level. Read and written through
// the editor file I/O, values back to back in little-endian order.
#include <cstdint>

#include "gameapi/gamelib/debris.h"
#include "zomath.h"

struct ZoGScn;

constexpr int PTL_VERSION = 37;
constexpr int PTL_MIN_VERSION = 5;
constexpr int PTL_PAGES = 8;
constexpr int PTL_MAX_EMITTERS = 512;
constexpr int PTL_LIST_GENERAL = 0, PTL_LIST_LEVEL = 1, PTL_LIST_CHAR = 5, PTL_LIST_CLIPBOARD = 6;
constexpr int PTL_TYPE_BYTES = 989; // a version-37 record without sounds
constexpr int PTL_SOUND_BYTES = 24;
constexpr int PTL_EMITTER_BYTES = 72;
constexpr int PTL_KEY_UNSTARTED = 99999;
constexpr int PTL_KIND_CLIPBOARD = 4; // the list kind of a cut type
constexpr int PTL_GROUP_MAX = 8;      // emitters one multiple copy collects
constexpr float PTL_GROUP_BOX = 0.2f; // half-size of the box it collects in
constexpr uint32_t PTL_WIRE_COLOUR = 0xFFFF0000u;

// A placed emitter: the key of a named type it starts.
struct PtlEmitter {
    float pos[3];
    int16_t rotZ, rotY, emitRotZ, emitRotY, emitRotX;
    float timeOffset;
    char name[17]; // 16 as stored, and a terminator
    int32_t switchMode, switchId;
    float switchVar;
    int16_t reflectRot1, reflectRot2;
    float planeOffset, bounceFactor;
    int16_t groupId;
    uint16_t basePriority;
    int8_t dynamicPriority, detailMask;
    int8_t page;
    int32_t typeIndex;     // -1: an orphan kept by name
    int32_t key;           // -1 free slot; PTL_KEY_UNSTARTED placed but not started
    uint8_t duplicateMark; // 0 none, 1 a duplicate of an earlier one, 2 first of a group
};

// The angles and time offset the editor gives placed and moved emitters.
struct PtlAngles {
    int16_t rotZ, rotY, emitRotZ, emitRotY, emitRotX;
    float timeOffset;
    int16_t reflectRot1, reflectRot2;
};

void PtlReset(); // no page loaded, no emitter, the memory-card mode off

// The page used (0-7), or -1 when no page is free, the file does not open or
// its version is outside 5..37 (then nothing has changed).
int PtlReadFile(const char *name, int list, ZoGScn *scene);
// 1 when the file was written, 0 when it could not be opened.
int PtlWriteFile(const char *name, int list);
// Reads one type record of a version into the record; listKind is stored.
void PtlReadType(DebrisType *type, int version, int listKind);
// Writes one version-37 type record.
void PtlWriteType(const DebrisType *type);
// maxParticles from the timing, and the new count to every placed key of it.
void PtlTypeRecount(DebrisType *type);

void PtlSetCardMode(int on);
int PtlPageLoaded(int page);
ZoGScn *PtlPageScene(int page);
int PtlGeneralPage();
int PtlCharPage();
int PtlLevelPage();
int PtlEmittersInUse();
int PtlOrphanCount();
PtlEmitter *PtlGetEmitter(int slot); // null out of range

// ---- Particle pages and the emitter table ----
void PtlEditorSetup();       // every slot free, every page unloaded and stopped
void PtlStartList(int page); // starts its placed emitters; the page runs
void PtlStopList(int page);  // kills its keys, keeps its emitters placed
void PtlFreeList(int page);  // frees its emitters and types; the page is unloaded
void PtlStartAllEmitters();  // every emitter in use, started afresh
// Every type of the page becomes a Level type; the page is unloaded.
void PtlMergePageIntoLevel(int page);
void PtlStopAll(); // every started key killed, its emitter placed
void PtlRecountDuplicates();
int PtlDuplicateCount();
int PtlDuplicateGroups();
void PtlDeleteAllDuplicates();
void PtlDeleteOrphans();
void PtlDeleteEmitter(int slot); // kills its key and frees it
int PtlPageRunning(int page);
// The editor's cursor and its emitter operations.
void PtlSetCursor(const ZoVec *cursor);
void PtlSetCurrentType(int type);
int PtlSelectedEmitter();
int PtlPlace();                                        // the new slot, or -1
int PtlCopyEmitter(int source, const ZoVec *position); // the new slot, or -1
void PtlSelectNearest(float distance);
void PtlDeleteSelected();

// Types of the current list (0 General, 1 Level, 5 Char).
void PtlSetCurrentList(int list);
int PtlCurrentList();
int PtlCurrentType();
int PtlClipboardType();
int PtlAddType();             // a copy of the template named "New<n>": its index, or -1
int PtlCopyType();            // a copy of the current type: its index, or -1
void PtlDeleteType(int type); // its emitters and keys go to a type of its name, or go
void PtlCutType();
void PtlPasteType();
void PtlEmptyClipboard();

// The positioner's save action, a menu handler: the current list to its
// ".ptl" file after a ".bak" copy of the old one, the result in a message.
struct EduiMenu;
struct EduiItem;
void PtlSaveCurrentList(EduiMenu *menu, EduiItem *item, uint32_t held);

// The multiple copy: up to 8 started emitters around the cursor, pasted at
// the cursor turned about Y.
void PtlCollectGroup();
void PtlPasteGroup();
void PtlClearGroup();
void PtlSetGroupRotation(int16_t angle);
void PtlSetGroupBox(float half); // the half-size of the box collected from
// Where a paste puts the group's emitter n; 0 when there is none.
int PtlGroupPastePosition(int n, ZoVec *out);
int PtlGroupCount();
int PtlGroupSlot(int i); // -1 out of range

// Wire drawings of one key's collision spheres and torus.
void PtlDrawCollisionSpheres(const DebrisType *type, int key);
void PtlDrawCollisionTorus(const DebrisType *type, int key);

void PtlSetNewAngles(const PtlAngles *angles);
void PtlMoveSelected(); // the selected started emitter to the cursor, with the new angles
void PtlSelectNext();   // the next started emitter in table order, wrapping
void PtlSelectPrevious();
void PtlStopEmitter(int slot); // kills its key; it stays placed
void PtlDeleteAllEmitters();
// Around a change of a type's kind: its emitters' keys killed, then started
// again with their settings.
void PtlStopTypeKeys(int type);
void PtlStartTypeKeys(int type);
// Kills its key and starts one of the new type; the slot stays in use.
void PtlChangeEmitterType(int slot, int type);
void PtlClearAllPages();
void PtlClearAllTypes(); // every index above 0 free
// The started emitters of a page (-1 every page) whose keys carry sounds,
// from slot first, at most max: three floats of position and four sound
// indexes each. The number found.
int PtlSoundEmitters(int page, int first, int max, float *positions, int *sounds);
