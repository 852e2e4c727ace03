#pragma once
// Hardware start-up: the one call that starts every engine service from a
// token list, the sub-processor's modules and the engine heap.
#include <cstdint>

// Start-up tokens: each is followed by its argument words; 0 ends the list.
enum : uint32_t {
    ZOHW_END = 0,
    ZOHW_DEVICE_MODE = 4,           // device mode
    ZOHW_DISC_TYPE_OUT = 5,         // address of a word: 1 DVD, 0 CD (modes -1, -2 only)
    ZOHW_IOP_REBOOT = 6,            // flag
    ZOHW_DISC_WAIT = 7,             // flag
    ZOHW_PACKET_BUFFER_SIZE = 8,    // bytes of each packet buffer half
    ZOHW_TIME_BAR_SET = 9,          // address of a word, value
    ZOHW_SOUND = 10,                // settings 1 and 2, request table address and length
    ZOHW_SOUND_EX = 11,             // settings 3 and 4
    ZOHW_SOUND_OPTION = 12,         // setting 5
    ZOHW_PAD0 = 14,                 // address of a word: the pad of port 0
    ZOHW_PAD1 = 15,                 // address of a word: the pad of port 1
    ZOHW_PAD2 = 16,                 // address of a word, left unchanged
    ZOHW_PAD3 = 17,                 // address of a word, left unchanged
    ZOHW_VIDEO_MODE = 18,           // video mode
    ZOHW_MULTI_PURPOSE_BUFFER = 19, // address of a start word, size, address of an end word
    ZOHW_DISPLAY_OFFSET = 20,       // x, y
    ZOHW_FACE_PATCH = 21,           // one word
    ZOHW_DEFAULT_ARCHIVE = 22,      // archive name
    ZOHW_SOUND_ARCHIVE = 23,        // archive name
    ZOHW_TEXTURE_COUNT = 24,        // texture records
    ZOHW_TEXTURE_OPTION = 25,       // one word; -1: none
    ZOHW_NO_SOUND = 26,             // four words, skipped
    ZOHW_PROFILER = 29,             // flag
    ZOHW_RENDER_TARGETS = 30,       // flag
    ZOHW_SCREEN_SIZE = 31,          // width, height
    ZOHW_SWAP_MODE = 32,            // swap mode
    ZOHW_RESERVE_STREAM = 33,       // stream kind, address of an int
    ZOHW_SOUND_STREAMS = 34,        // standard sound streams
    ZOHW_MATERIAL_COUNT = 35,       // material records; 0: from the heap
    ZOHW_DEPTH_BITS = 36,           // 16 or 24/32
    ZOHW_STREAM_BUFFER_STEREO = 37, // bytes, set at once
    ZOHW_STREAM_BUFFER_MONO = 38,   // bytes, set at once
    ZOHW_STREAM_BUFFER_KIND3 = 39,  // bytes, set at once
};

// What the token list asks for, read before any service starts.
constexpr int ZOHW_MAX_RESERVED_STREAMS = 8;

struct ZoHwReservedStream {
    int kind;
    uint32_t out; // address of the int receiving the id
};

struct ZoHwSettings {
    int deviceMode = 0;
    uint32_t discTypeOut = 0;
    int iopReboot = 1;
    int discWait = 0;
    int packetBufferSize = 0x200000;
    uint32_t timeBarOut = 0;
    uint32_t timeBarValue = 0;
    int soundOn = 0;
    uint32_t sound[5] = {0, 0, 0, 0, 1}; // settings 1-5
    uint32_t requestTable = 0, requestLength = 0;
    uint32_t padOut[2] = {0, 0};
    int videoMode = 2;
    uint32_t mpbStart = 0, mpbSize = 0, mpbEnd = 0;
    int offsetX = 0, offsetY = 0;
    int facePatch = 1;
    int textureCount = 1024;
    int textureOption = -1;
    int renderTargets = 0;
    int width = 640, height = 224;
    int swapMode = 2;
    ZoHwReservedStream reserved[ZOHW_MAX_RESERVED_STREAMS] = {};
    int reservedCount = 0;
    int soundStreams = 3;
    int materialCount = 0;
    int depthBits = 24;
};

// The stages of the start-up that libraries above this layer serve (through
// their services' hwStart), in the order the start-up reaches them.
enum ZoHwStage {
    ZOHW_STAGE_STEREO_BUFFER, // while the tokens are read: value is the size
    ZOHW_STAGE_MONO_BUFFER,   // likewise
    ZOHW_STAGE_DATA_BUFFER,   // likewise
    ZOHW_STAGE_STATE_PACKETS, // before the file system starts
    ZOHW_STAGE_TIME_BARS,     // after the clocks
    ZOHW_STAGE_RENDERER,      // after video and the math tables: textures to animation
    ZOHW_STAGE_TIME_BAR_SET,  // after the display offset
    ZOHW_STAGE_SOUND_ARCHIVE, // the sound archive is open: soundArchive
    ZOHW_STAGE_SOUND,         // sound is on
    ZOHW_STAGE_FONT,          // after the pads
};

struct ZoDat;

struct ZoHwStart {
    const ZoHwSettings *settings;
    uint32_t *poolTop; // the pool [*poolTop, *poolEnd): a stage moves *poolTop past its tables
    uint32_t *poolEnd;
    int value;           // the stage's own value, where it has one
    ZoDat *soundArchive; // may be null
};

// The platform layer's table: lends the foundation its vertical-blank
// masking, pads and packet tag.
struct ZoServices;
extern const ZoServices ZoPs2Services;

// What the renderer lends this layer (texture uploads, captures, the swap's
// time bars), filled in when the renderer's library registers.
struct ZoRndrStream;
struct ZoScreenWindow;
struct ZoTex;
struct ZoTexGs;
struct ZoPs2RndrHooks {
    ZoRndrStream **currentStream; // the stream drawing code is filling
    void *(*packetAlloc)(int quadwords);
    uint64_t (*getFrameReg)();
    void (*setFrameReg)(uint64_t frame);
    void (*setDepthPacket)(uint32_t base, uint32_t format, uint32_t mask);
    void *(*emitZbufRegs)(void *at, int depthWrite);
    int (*texGetRecords)(int id, ZoTex **tex, ZoTexGs **gs);
    int (*texImageBytes)(uint32_t type, int width, int height);
    const uint8_t *(*gammaSet)(float gamma, float scale);
    const uint8_t *(*gammaSetCurve)(float a, float b, float c);
    void (*gammaCorrectRGB)(uint8_t *pixel);
    void (*setWindow)(const ZoScreenWindow &window);
    void (*resetWindow)();
    uint32_t (*timeBarSlotStop)(int handle, int slot);
    float (*timeBarSlotLines)(int handle, int slot);
};
extern ZoPs2RndrHooks ZoPs2Rndr;

// Starts every engine service in its fixed order, each taking its tables from
// the pool [*poolTop, *poolEnd) and moving *poolTop past them. heapReserve 0
// uses the caller's pool; otherwise the pool is carved from the engine heap,
// leaving heapReserve bytes for tracked allocations. Every token and argument
// is one 32-bit word. Returns 1; every failure is fatal.
int ZoInitHardware(uint32_t *poolTop, uint32_t *poolEnd, uint32_t heapReserve, ...);

// Creates the engine heap once, from the largest block the system heap can
// give, and installs it for tracked allocations. Returns 1 (the heap-created
// flag on later calls).
int ZoHeapInitLargest();

// Loads the sub-processor modules of pads, memory cards and sound once and
// starts the pad and card libraries; a module that cannot be loaded ends the
// program (status 0). The heap service's start result, or the loaded flag on
// later calls.
int ZoIopLoadModules();
extern int &ZoIopProfiler;        // also load and bind the profiler module
extern int &ZoIopProfilerMissing; // set when the profiler module did not load
