#pragma once
// The character system: definitions read from character scripts into fixed
// pools, the registries of handlers, attributes, flags and modules that the
// scripts name, and the instance pool. Every table is carved once by
// charbaseInit from the caller's buffer; its token list sets every size.
#include <cstdint>

#include "zofpar.h"
#include "zomath.h"

struct ZoHGobj;
struct ZoAnimData;
struct CHARINST;

// Tokens of charbaseInit; each is followed by one 32-bit value, the list ends with 0.
enum CharBaseToken : uint32_t {
    CB_END = 0,
    CB_MAXCHARS = 1,
    MAXCHARANIMS = 2,
    CB_MAXANIMNEXTS = 3,
    CB_MAXACTIVESEMS = 4,
    CB_MAXANIMENTRIES = 5,
    CB_MAXANIMGROUPS = 6,
    CB_MAXINSTANCES = 7,
    CB_MAXPOIDEFS = 8,
    CB_MAXJOINTCALLBACKS = 9,
    CB_MAXACTIVEPOIS = 10,
    CB_MAXJOINTDEFS = 11,
    CB_MAXJOINTOVERRIDES = 12,
    CB_STRINGALLOC = 13,
    CB_APPDATACREATE = 14,
    CB_APPCALLBACK = 15,
    CB_APPDATAPARSE = 16,
    CB_PAKREQUIRED = 17,
    CB_NOPAK = 18,
    CB_MAXACTIVELAYERS = 19,
    CB_POIDATAHANDLERS = 20,
    CB_SEMHANDLERS = 21,
    CB_MAXPLAYSFX = 22,
    CB_PLAYSFX = 23,
    CB_SFXLOOKUP = 24,
    CB_MODULE = 25,
    CB_ALLOC = 26,
    CB_CHARMAXANIMFLAGS = 27,
};

struct CHARDEF;
typedef char *(*CharStringAllocFn)(const char *string); // a copy, or null
typedef void *(*CharAllocFn)(int size, int align);      // zero-filled, or null
typedef void *(*CharAppDataCreateFn)();
typedef void (*CharAppCallbackFn)();
typedef void (*CharAppDataParseFn)(ZoFPar *parser, CHARDEF *def);
typedef void (*CharPlaySfxFn)(uint32_t sound, const ZoVec *position, float volume);
typedef int (*CharSfxLookupFn)(const char *name); // -1 when unknown

// ---- Definition records ----

struct CHARANIMGROUP {
    int16_t name; // string offset
    int16_t entryCount;
    int16_t firstEntry; // index in the definition's entries
};
static_assert(sizeof(CHARANIMGROUP) == 6);

// Entry flag bits.
constexpr uint16_t CHARANIM_RATE_X = 0x1, CHARANIM_RATE_Y = 0x2, CHARANIM_RATE_Z = 0x4;
constexpr uint16_t CHARANIM_RATE_ANIM = 0x8;
constexpr uint16_t CHARANIM_CYCLE = 0x10;
constexpr uint16_t CHARANIM_HOLD = 0x20;
constexpr uint16_t CHARANIM_DIST_CYCLE = 0x40;
constexpr uint16_t CHARANIM_TRACKROOT = 0x80;
constexpr uint16_t CHARANIM_BACKWARDS = 0x100;

struct CHARANIMENTRY {
    uint16_t name;
    int16_t animFile;  // index in animFiles (kind 0)
    int16_t animFile2; // kind 1, -1 when none
    int16_t firstNext;
    int16_t firstSem;
    int16_t firstPoi;
    int16_t firstSfx;
    int16_t firstLayer, firstLayerOn, firstLayerOff;
    int16_t firstAnimFlag;
    float blendVel[3];
    float vel[3]; // FLT_MAX: keep the current component
    float terrOffset[3];
    float tbrScale[3];
    float rate; // frames per second
    float rateScale;
    float rateMin, rateMax;
    float blend;    // seconds
    float distance; // per frame, or per cycle with CHARANIM_DIST_CYCLE
    float sinFreq, sinOffset;
    float velFrom, velTo; // phase window of vel
    float lockBefore;
    float terrA, terrB;
    float exitTime; // fraction; set by charbaseResolveEntryTimes
    float loopFrameF;
    int16_t rateControl; // input 0 to 7, -1 none
    int16_t exitFrame;
    int16_t loopFrame;
    uint16_t attrMask;
    uint16_t flags;  // CHARANIM_*
    uint8_t sinAxes; // 1 X, 2 Y, 4 Z
    int8_t nextCount;
    int8_t semCount;
    int8_t animFlagCount;
    int8_t poiCount;
    int8_t sfxCount;
    int8_t layerCount, layerOnCount, layerOffCount;
    int8_t blendPriority;
};
static_assert(sizeof(CHARANIMENTRY) == 152);
static_assert(__builtin_offsetof(CHARANIMENTRY, blendVel) == 24 &&
              __builtin_offsetof(CHARANIMENTRY, rateControl) == 132 &&
              __builtin_offsetof(CHARANIMENTRY, sinAxes) == 142);

struct CHARANIMFILE {
    uint16_t name;    // without extension
    uint8_t kind;     // 0 first file of an entry, 1 second
    ZoAnimData *data; // null until loaded
    uint32_t loadInfo;
};
static_assert(sizeof(CHARANIMFILE) == 12);

struct POIDEF {
    uint16_t name;
    uint16_t value; // the model's joint the name stands for
};
typedef POIDEF JOINTDEF;
static_assert(sizeof(POIDEF) == 4);

// Next-animation rule flag bits.
constexpr uint16_t CHARNEXT_MATCHCYCLE = 0x100;
constexpr uint16_t CHARNEXT_BLENDVEL = 0x200;
constexpr uint16_t CHARNEXT_FREEZE = 0x800;
constexpr uint16_t CHARNEXT_AUTO = 0x1000;
constexpr uint16_t CHARNEXT_ALWAYS = 0x2000;
constexpr uint16_t CHARNEXT_FRAMES = 0x4000;
constexpr uint16_t CHARNEXT_HOLD = 0x8000;

struct CHARANIMNEXT {
    int16_t target;                    // string offset of the target group's name
    int16_t entryName;                 // -1 none
    int16_t groupName;                 // -1 none
    int16_t targetGroup, group, entry; // -1 until resolved
    float windowStart, windowEnd;
    float from;
    float blend; // -1: the entry's own
    float lockBefore;
    uint16_t flags; // CHARNEXT_*
    uint8_t after;  // completed cycles
    float blendVel[3];
};
static_assert(sizeof(CHARANIMNEXT) == 48 && __builtin_offsetof(CHARANIMNEXT, blendVel) == 36);

constexpr uint8_t CHARACT_ONCE = 1;   // one-time activation
constexpr uint8_t CHARACT_FRAMES = 2; // times in frames

struct ACTIVEPOI {
    int16_t handler; // -1 none
    int16_t reserved;
    void *data; // filled by the handler's parse
    float start, end;
    int8_t poi;        // POIDEF index
    int8_t group;      // -1 global
    int8_t entryIndex; // within the group; -1 global
    uint8_t poiFlags;  // CHARACT_*
};
static_assert(sizeof(ACTIVEPOI) == 20);

struct ACTIVESEM {
    uint32_t data;
    float start, end;
    uint8_t group;
    uint8_t entryIndex;
    int8_t handler;
    uint8_t semFlags; // CHARACT_*
};
static_assert(sizeof(ACTIVESEM) == 16);

struct ACTIVEANIMFLAG {
    float start, end;
    uint32_t mask;      // bit i: animation flag i
    uint32_t flagFlags; // bit 0: times in frames
};
static_assert(sizeof(ACTIVEANIMFLAG) == 16);

struct CHARANIMSFX {
    uint32_t sound;
    float time;
};
static_assert(sizeof(CHARANIMSFX) == 8);

struct ACTIVELAYER {
    uint16_t setMask, clearMask; // layers 0 to 15
    float start, end;
};
static_assert(sizeof(ACTIVELAYER) == 12);

constexpr uint32_t CHARDEF_IN_USE = 1;

struct CHARDEF {
    uint16_t name;
    uint16_t objectName;
    uint16_t path; // 0: none
    int16_t useCount;
    uint32_t flags; // CHARDEF_IN_USE
    float friction;
    float tbrScale[3];
    ZoHGobj *model; // null until loaded
    void *appData;
    float terrA, terrB;
    float terrOffset[3];
    int16_t globalPoiCount;
    void *assetStart, *assetEnd;
    char *strings; // offset 0 reads "!"
    CHARANIMGROUP *groups;
    CHARANIMENTRY *entries;
    CHARANIMFILE *animFiles;
    POIDEF *poiDefs;
    JOINTDEF *jointDefs;
    ACTIVEPOI *activePois;
    ACTIVESEM *activeSems;
    ACTIVEANIMFLAG *animFlagSets;
    CHARANIMNEXT *nextAnims;
    CHARANIMSFX *sfxs;
    ACTIVELAYER *layers;
    int16_t stringBytes;
    int16_t groupCount, entryCount, animFileCount, poiDefCount, jointDefCount, activePoiCount,
        activeSemCount, animFlagSetCount, nextAnimCount, sfxCount, layerCount;
    void *blockStart, *blockEnd; // null while the records lie in the shared pools
    CHARDEF *prev, *next;
};
static_assert(sizeof(CHARDEF) == 156);
static_assert(__builtin_offsetof(CHARDEF, assetStart) == 60 &&
              __builtin_offsetof(CHARDEF, stringBytes) == 116 &&
              __builtin_offsetof(CHARDEF, blockStart) == 140);

// ---- Registries ----

typedef void (*CharPoiParseFn)(ZoFPar *parser, ACTIVEPOI *poi);
typedef void (*CharPoiFireFn)(CHARINST *inst, const VuMtx *poiMatrix, void *userData,
                              ACTIVEPOI *poi);
typedef void (*CharSemParseFn)(ZoFPar *parser, ACTIVESEM *sem);
typedef void (*CharSemFireFn)(CHARINST *inst, ACTIVESEM *sem, void *userData);

struct SEMHANDLER {
    const char *name; // the caller's pointer
    CharSemFireFn fire;
    CharSemParseFn parse; // may be null
};
static_assert(sizeof(SEMHANDLER) == 12);

struct POIDATAHANDLER {
    const char *name;
    CharPoiParseFn parse; // may be null
    CharPoiFireFn fire;
};
static_assert(sizeof(POIDATAHANDLER) == 12);

typedef void (*CharModuleInitFn)(int index, uint32_t *cursor, uint32_t end);
typedef void (*CharModuleInstFn)(CHARINST *inst, void *data);

struct CHARMODULE {
    const char *name;
    uint32_t size;         // per-instance bytes
    uint32_t alignMask;    // alignment less one
    CharModuleInitFn init; // each may be null
    CharModuleInstFn create;
    CharModuleInstFn destroy;
    CharModuleInstFn update;
    uint32_t offset; // set at registration
};
static_assert(sizeof(CHARMODULE) == 32);

constexpr int MaxCharModules = 32;
constexpr int CHAR_MAX_ANIMATTRS = 16;
constexpr int CHAR_MAX_ANIMFLAGS = 32;

// ---- Instances ----

struct CHARANIMSTATE {
    int32_t group; // -1 idle
    CHARANIMGROUP *groupRec;
    CHARANIMENTRY *entry;
    float time; // frames from 1
    float shownTime;
    float phase;
    float rate;
    ZoVec vel;
    float sinFreq, sinOffset;
    int32_t sinAxes;
    ZoVec blendVel;
    float blendTime;
    float lockBefore;
    int32_t flags;
    int32_t cycles;
    uint32_t onceSEM, oncePOI;
};
static_assert(sizeof(CHARANIMSTATE) == 88);

// Queued joint callback and joint override nodes; the first field chains them.
struct CHARJOINTCB {
    CHARJOINTCB *next, *prev;
    uint32_t argument;
    int32_t poi;
    void *function;
    void *userData;
};
struct CHARJOINTOVERRIDE {
    CHARJOINTOVERRIDE *next, *prev;
    int32_t joint;
    void *function;
    void *userData;
};

struct alignas(16) CHARINST {
    VuMtx matrix;
    CHARDEF *def;
    CHARANIMSTATE cur;
    CHARANIMSTATE next; // group -1: no blend running
    float blend;
    ZoVec vel;
    float rateIn[8];
    ZoVec lastPos;
    float terrA, terrB;
    float terrHeight;
    ZoVec terrOffset;
    CHARJOINTCB *jointCbHead, *jointCbTail;
    CHARJOINTOVERRIDE *overrideHead, *overrideTail;
    void (*postDraw)(CHARINST *inst, VuMtx *joints);
    ZoVec centre;
    ZoVec tbrScale;
    int32_t flat;
    int32_t tbr;
    int32_t tbrFlags;
    int32_t tbrVisible;
    ZoVec boundsMin, boundsMax;
    ZoVec tbrViewPos;
    int16_t tbrStamp, tbrRank;
    void *poiData;
    void (*rootCb)(CHARINST *inst, const VuMtx *root, void *data);
    void *rootCbData;
    float distScale;
    void *semData;
    uint16_t layersOn, layersOff;
    uint32_t animFlags, animFlagsOn, animFlagsOff;
    // the modules' data follows the record
};
static_assert(sizeof(CHARINST) % 16 == 0);

// ---- Set-up and registries ----

// Carves every table at *bufferCursor (advanced) from the token list
// {token, value}... ended by 0; bufferEnd bounds the instance pool.
void charbaseInit(uint32_t *bufferCursor, uint32_t bufferEnd, ...);
int charbaseAddModule(const CHARMODULE *descriptor); // index, or -1 when the table is full
int charbaseModuleDataSize();                        // bytes of module data per instance
void charbaseModulesCreate(CHARINST *inst);
void charbaseModulesDestroy(CHARINST *inst);
void charbaseModulesUpdate(CHARINST *inst);
int charbaseAddAnimAttr(const char *name, int id); // 1
uint16_t charbaseGetAnimAttrs(CHARINST *inst, int group);
int charbaseAddAnimFlag(const char *name);  // the flag's index
int charbaseFindAnimFlag(const char *name); // -1 when none
void charbaseAddSEMHandler(const char *name, CharSemParseFn parse, CharSemFireFn fire);
void charbaseAddPOIDataHandler(const char *name, CharPoiParseFn parse, CharPoiFireFn fire);
int charbaseSetPOIDataHandler(const char *name, CharPoiParseFn parse, CharPoiFireFn fire);

// ---- Definitions ----

// Takes a free definition and reads it from the following lines up to
// ENDCHARACTER; with a relocation buffer its records move there at the end.
CHARDEF *charbaseReadCharacter(ZoFPar *parser, const char *name, uint32_t *relocCursor,
                               uint32_t relocEnd);
void charbaseResolveEntryTimes(CHARDEF *def); // once the animations are loaded
// Indices by name (any case) in a definition; -1 when absent or no definition.
int charbaseFindAnimGroup(const CHARDEF *def, const char *name);
int charbaseFindPoiDef(const CHARDEF *def, const char *name);
int charbaseFindJointDef(const CHARDEF *def, const char *name);
const char *charbaseDefName(const CHARDEF *def); // "" for no definition

// ---- Storage ----

int charbaseRelocateCharDef(CHARDEF *def, uint32_t *cursor, uint32_t end); // 1 when moved
void charbaseReleaseCharDef(CHARDEF *def);
void charbaseRelocateAssets(CHARDEF *def, uint32_t *cursor, uint32_t end);
int charbaseReleaseAssets(CHARDEF *def);           // the remaining use count
int charbaseReleaseAssetsByName(const char *name); // -1 when no definition has the name

// ---- Assets and instances ----

typedef void (*CharJointCbFn)(CHARINST *inst, const VuMtx *joint, void *userData,
                              uint32_t argument);
typedef void (*CharJointOverrideFn)(CHARINST *inst, VuMtx *matrix, void *userData);

// Loads the model and animations at *cursor (advanced, at most end), or
// counts one more use of loaded assets; the new use count.
int16_t charbaseLoadAssets(CHARDEF *def, uint32_t *cursor, uint32_t end);
CHARINST *charbaseCreateInstance(CHARDEF *def); // null when unloaded or the pool is empty
void charbaseDestroyInstance(CHARINST *inst);
CHARINST *charbaseCreateInstanceByName(const char *name);
CHARDEF *charbaseFindCharDef(const char *name);
CHARDEF *charbaseNextCharDef(CHARDEF *def); // the first for null
// Finders: the first index of the name (any case), -1 when none.
int charbaseFindAnimGroup(const CHARDEF *def, const char *name);
int charbaseFindInstAnimGroup(const CHARINST *inst, const char *name);
int charbaseFindPOI(const CHARDEF *def, const char *name);
int charbaseFindInstPOI(const CHARINST *inst, const char *name);
int charbaseFindDefJoint(const CHARDEF *def, const char *name);
int charbaseFindJoint(const CHARINST *inst, const char *name);
// One-shot hooks run by the next draw; 0 when the index is bad or no node is free.
int charbaseAddJointCallback(CHARINST *inst, int poi, CharJointCbFn fn, void *userData,
                             uint32_t argument);
int charbaseAddJointOverride(CHARINST *inst, int joint, CharJointOverrideFn fn, void *userData);
void charbaseCallJointCallbacks(CHARINST *inst);
// The queued overrides run into the arrays (32 each); 0 when more are queued.
int charbaseCollectJointOverrides(CHARINST *inst, VuMtx *matrices, int16_t *joints);
void charbaseRedrawLast(CHARINST *inst);
void charbaseReadCharacterCmd(ZoFPar *parser);

// ---- Animation control ----

constexpr int CHARSETANIM_DIRECT = 1, CHARSETANIM_FORCE = 2, CHARSETANIM_RESTART = 4,
              CHARSETANIM_SHOWEND = 8;
// The group the current state plays after the request; -1 for a null instance.
int32_t charbaseSetAnim(CHARINST *inst, int group, int flags);
int32_t charbaseUpdate(CHARINST *inst, float dt); // the current group
// The first rule of entry for group that is open for state, or null.
CHARANIMNEXT *charbaseFindNextRule(CHARINST *inst, CHARANIMSTATE *state, CHARANIMENTRY *entry,
                                   int group);

// ---- Drawing and event channels ----

constexpr int CHAR_JOINT_BUFFER = 256; // joint matrices of the shared buffer
constexpr int CHAR_MAX_OVERRIDES = 32;
constexpr int CHAR_MAX_CHANNELS = 32; // records taken in one channel in one draw
constexpr int CHAR_MAX_LAYERS = 16;

// Draws at matrix (null: the instance's own); the render result, 0 when unloaded.
int charbaseDraw(CHARINST *inst, const VuMtx *matrix);
void charbaseFirePOIs(CHARINST *inst, const VuMtx *joints);
void charbaseFireSEMs(CHARINST *inst);
void charbaseUpdateAnimFlags(CHARINST *inst);
void charbaseFirePOIsAtCentre(CHARINST *inst);
// iterator: group, entry, record; 1 with the next matching data in *data.
int charbaseNextPOIData(const CHARDEF *def, CharPoiFireFn fire, int16_t *iterator, void **data);

// The renderer the draws hand their models to (ZoRndrHGobj unless replaced).
typedef int (*CharRenderFn)(ZoHGobj *obj, const VuMtx *matrix, int n, const int16_t *parts,
                            const VuMtx *joints, const void *const *blends, int offscreen);
void charbaseSetRenderer(CharRenderFn render); // null: ZoRndrHGobj

// The whole system back to its state before charbaseInit.
void charbaseReset();
