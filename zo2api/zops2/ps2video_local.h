#pragma once
// The display layer's state, shared by its source files: the interrupt
// handlers and vertical-blank lists, the display set-up and swap (ZoVideo,
// ZoVideoDraw, ZoVideoDisp and the other public globals name its fields),
// and the screenshot and capture in progress.
#include <cstdint>

#include "ps2packet.h"
#include "platform/api.h"
#include "ps2video.h"
#include "zofile.h"
#include "zomem.h"

struct Ps2VBlankList {
    ZoVBlankCallback *head;
    int installed; // handler in the interrupt chain
    int nest;      // lock nesting count
    int cause;
    int handler;
};

struct Ps2WaitCallback {
    ZoVideoWaitFn fn;
    void *user;
};

// The present packet of the frame modes.
struct alignas(16) Ps2PresentPacket {
    uint64_t q[2 * 19];
};

// A 16-byte aligned tracked buffer.
struct Ps2AlignedBuffer {
    void *block = nullptr;
    uint8_t *data = nullptr;
    bool Take(int bytes) {
        block = ZO_MALLOC(bytes + 16);
        data = block ? ZoAlignUp(static_cast<uint8_t *>(block), 16) : nullptr;
        return data != nullptr;
    }
    void Release() {
        if (block)
            ZO_FREE(block);
        block = nullptr;
        data = nullptr;
    }
};

// A tiled screenshot under way.
struct Ps2TiledShot {
    ZoFileHandle file;
    int tiles, column, row, tile = -1, delay;
    int tw, th, mx, my;
    Ps2AlignedBuffer line, row3;
};

// A frame capture under way.
struct Ps2Capture {
    ZoFileHandle file;
    int width, height, rate, scale, fields, source;
    int srcW, srcH;
    int maxFrames, frames, toggle;
    uint32_t *index;
    int stack[32], depth;
    int mainHeaderPos, streamHeaderPos, moviPos;
    Ps2AlignedBuffer stores[2];
    uint8_t *out;
    int padL, padT, cropL, cropT;
    uint32_t texAddr, texWidth;
};

// The display set-up before ZoVideoInit: hardware swap mode 2, one picture a field.
constexpr ZoVideoState Ps2VideoStart() {
    ZoVideoState v{};
    v.hwSwapMode = 2;
    v.governor = 1;
    return v;
}

struct Ps2VideoState {
    // Texture uploads on the GIF run ahead of rendering in bursts.
    static constexpr int kGifBudget = 4;

    // Interrupts.
    volatile int vblankCount = 0;
    ZoTime renderDmaStart = {}; // stamp of the render chain's start
    ZoTime renderDmaDuration = {};
    ZoDmaKindHandler kindHandlers[2] = {};
    Ps2VBlankList vblankStart = {nullptr, 0, 0, hw::kIntcVblankStart, -1};
    Ps2VBlankList vblankEnd = {nullptr, 0, 0, hw::kIntcVblankEnd, -1};
    int handlersInstalled = 0;
    int vif1Handler = -1, vif1DmaHandler = -1, gifDmaHandler = -1;
    volatile int inHandler = 0;
    volatile int swapInHandler = 0;
    Ps2WaitCallback waitCallback = {}, savedWait = {};
    volatile int vif1Waiting = 0, gifWaiting = 0;
    int gifBudget = kGifBudget;

    // Display set-up and swap.
    ZoVideoState video = Ps2VideoStart();
    ZoVideoDrawBlock *draw = nullptr; // two blocks in main memory
    uint64_t disp[2][7] = {};
    int defaultDx[2] = {}, defaultDy[2] = {}; // DISPLAY2 of records 0 and 1 as the set-up made them
    int defaultDx1 = 0;
    Ps2PresentPacket *present = nullptr; // permanent DMA memory, made once
    int presentRebuild = 0;
    uint64_t *clearPacket = nullptr; // the video-memory clear's packet, made once

    // Screenshots and capture.
    Ps2TiledShot tiled = {};
    Ps2Capture capture = {};

    void Reset() { *this = Ps2VideoState{}; }
};
extern Ps2VideoState ps2video;
