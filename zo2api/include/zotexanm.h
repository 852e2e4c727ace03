#pragma once
// Texture animation: small scripts, assembled from text into 16-bit code,
// that step the texture id of materials through a table at a scripted rate
// and jump when the game sets or clears trigger bits. One instance runs per
// animated material; the scene loader registers its holder chains and the
// frame end updates them.
#include <cstdint>

struct ZoMtl;

constexpr int ZOTEXANIM_BITS = 32;
constexpr int ZOTEXANIM_EXPORTS = 32;
constexpr int ZOTEXANIM_DEPTH = 16;
constexpr int ZOTEXANIM_NODES = 64;
constexpr uint16_t ZOTEXANIM_F_HEAP = 1;

// Opcodes of the assembled code.
enum : uint16_t {
    ZOTEXANIM_TEX = 0,
    ZOTEXANIM_TEXR = 1,
    ZOTEXANIM_TEXADJ = 2,
    ZOTEXANIM_TEXADJR = 3,
    ZOTEXANIM_WAIT = 4,
    ZOTEXANIM_RATE = 7,
    ZOTEXANIM_GOTO = 9,
    ZOTEXANIM_GOSUB = 10,
    ZOTEXANIM_BTEX = 11,
    ZOTEXANIM_RET = 12,
    ZOTEXANIM_REPEAT = 13,
    ZOTEXANIM_REPEND = 14,
    ZOTEXANIM_UNTILTEX = 15,
    ZOTEXANIM_END = 16,
    ZOTEXANIM_XREF = 17,
};

// A script; the same bytes form the assembled script file.
struct ZoTexAnimScript {
    ZoTexAnimScript *next, *prev;
    char name[32];
    int32_t on[ZOTEXANIM_BITS];  // entry per trigger bit turning on; -1 none
    int32_t off[ZOTEXANIM_BITS]; // turning off
    uint32_t onMask, offMask;
    uint16_t exportLabel[ZOTEXANIM_EXPORTS]; // global-label numbers
    uint16_t exportPos[ZOTEXANIM_EXPORTS];
    uint32_t exportCount;
    uint16_t length; // code words
    uint16_t flags;  // ZOTEXANIM_F_HEAP
    uint16_t mask;   // runs while it shares a bit with the state
    uint16_t code[1];
};
static_assert(sizeof(ZoTexAnimScript) == 444);
static_assert(__builtin_offsetof(ZoTexAnimScript, on) == 40 &&
              __builtin_offsetof(ZoTexAnimScript, onMask) == 296 &&
              __builtin_offsetof(ZoTexAnimScript, exportLabel) == 304 &&
              __builtin_offsetof(ZoTexAnimScript, exportCount) == 432 &&
              __builtin_offsetof(ZoTexAnimScript, length) == 436 &&
              __builtin_offsetof(ZoTexAnimScript, code) == 442);

// One running script on one material.
struct ZoTexAnim {
    ZoTexAnimScript *script; // null: idle
    int32_t pc;
    int32_t loopCount[ZOTEXANIM_DEPTH];
    int32_t loopStart[ZOTEXANIM_DEPTH];
    int32_t loopDepth;
    int32_t calls[ZOTEXANIM_DEPTH];
    int32_t callDepth;
    int32_t rate, rateRange, timer; // 1/4096 s
    ZoMtl *mtl;
    const int16_t *table; // texture ids
    int32_t index;        // last index shown
    uint32_t flags;       // bit 0 from the heap
    int32_t tableCount;   // entries of table; indices outside leave the texture alone
};
static_assert(sizeof(ZoTexAnim) == 240);

// One animated material of a scene (the loader builds these in place).
struct ZoTexAnimHolder {
    ZoTexAnimHolder *next, *prev;
    int16_t *table;
    uint16_t count;
    uint8_t heap;
    uint8_t pad;
    ZoMtl *mtl;
    ZoTexAnim *instance;
    const char *name;
    const char *scriptName;
};
static_assert(sizeof(ZoTexAnimHolder) == 32 && __builtin_offsetof(ZoTexAnimHolder, mtl) == 16 &&
              __builtin_offsetof(ZoTexAnimHolder, scriptName) == 28);

void ZoTexAnimInit();
// Assembles a text script at *cursor (aligned to 4, below end) or, with no
// cursor, into a 1024-byte heap block; null when the file cannot be opened
// or the script is refused.
ZoTexAnimScript *ZoTexAnimAssemble(const char *name, uint8_t **cursor, uint8_t *end);
// Reads an assembled script file at *cursor (below end) or into the heap;
// null when missing, too big or damaged.
ZoTexAnimScript *ZoTexAnimScriptLoad(uint8_t **cursor, uint8_t *end, const char *name);
void ZoTexAnimScriptWrite(const char *name, const ZoTexAnimScript *script);
ZoTexAnimScript *ZoTexAnimScriptCreate(uint8_t **cursor, int codeBytes, const char *name);
void ZoTexAnimScriptRemove(ZoTexAnimScript *script);
ZoTexAnimScript *ZoTexAnimFindScript(const char *name);
void ZoTexAnimResolveLabels(ZoTexAnimScript *script);

ZoTexAnim *ZoTexAnimCreate(uint8_t **cursor, ZoMtl *mtl, const int16_t *table, int count,
                           ZoTexAnimScript *script);
ZoTexAnimHolder *ZoTexAnimHolderCreate(uint8_t **cursor, ZoTexAnimScript *script, ZoMtl *mtl,
                                       const int16_t *table, int count);
void ZoTexAnimFree(ZoTexAnim *anim);
void ZoTexAnimDestroy(ZoTexAnimHolder *holder);
ZoTexAnimHolder *ZoTexAnimFindHolder(ZoTexAnimHolder *first, const char *name);

void ZoTexAnimListAdd(ZoTexAnimHolder *first);
void ZoTexAnimListRemove(ZoTexAnimHolder *first);
int ZoTexAnimActiveChains(); // holder chains on the active list

void ZoTexAnimSetGlobalState(uint32_t state);
void ZoTexAnimSetTriggers(uint32_t bits);
// Runs every instance of every active chain for one frame; returns the step in 1/4096 s.
int ZoTexAnimUpdate(float frameTime);
int ZoTexAnimUpdateWith(uint32_t state, float frameTime);
void ZoTexAnimRunChain(ZoTexAnimHolder *first);
void ZoTexAnimProcess(ZoTexAnim *anim);

void ZoTexAnimReset(ZoTexAnim *anim);
void ZoTexAnimResetChain(ZoTexAnimHolder *first);
void ZoTexAnimResetAll();
