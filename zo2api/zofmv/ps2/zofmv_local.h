#pragma once
// The movie modules' state: one record, one reset (ZoFmvStateReset).
#include <cstdint>

#include "ps2video.h"
#include "zofmv.h"

struct ZoFmvStream {
    int (*init)();
    int (*read)(void *dst, int n);
    void (*close)();
    int sector; // -1: none
    int size, position;
    int file; // host and archive files
    int start;
    uint8_t *buffer[2];
    int current, inFlight;
    uint32_t ring; // the disc ring in sub-processor memory
    int ended;     // the last partial block has been given
};

struct ZoFmvState {
    // Decoding layer.
    uint32_t memTop, memEnd;
    ShellMpeg *current;
    uint32_t dmaMode[10];
    // Movie sound.
    int audioKind;
    uint32_t audioRing, audioSize;
    int audioPlaying;
    uint32_t audioSent, audioWrite;
    uint32_t audioAhead, audioPlayed; // sent and not yet played; the player's offset last seen
    // Subtitles.
    SubtitleRecord *subtitles;
    int subtitleCount;
    SubtitleRecord *subtitleCurrent;
    int subtitleCalls;
    ZoQFnt *subtitleFont;
    int fontLineHeight, fontSecondHeight; // the font layer's two words: nothing writes them
    // Player.
    float x, y, width, height, u0, v0, u1, v1;
    ZoMtl *mtl;
    uint32_t queue[2];
    volatile int queued;
    volatile int showing;
    volatile int abortFade;
    volatile int brightness;
    int pictures;
    ZoFmvStream stream;
    ZoVBlankCallback vblank;
    float volume;
    int resetOnce; // 1 until the decoder hardware has been reset
    ZoFmvFrameFn frameFn;
    int shown;
    void (*shownHook)(int picture);
};

extern ZoFmvState ZoFmv;
void ZoFmvStateReset();
