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
