#pragma once
// Movies: the MPEG decoding layer over the console's MPEG library and IPU
// (the "shell" calls: its memory, DMA channels, texture records and the
// decoder context), the movie sound that plays the stream's PCM through the
// sub-processor, subtitles, the full-screen movie player and the movie
// material, whose pictures are a material's texture.
#include <cstdint>

#include "zoapi.h"

struct ZoMtl;
struct ZoQFnt;

// ---- Decoding layer --------------------------------------------------------

typedef void (*ShellInitFn)(void *user);
typedef int (*ShellReadFn)(void *dst, int bytes, void *user); // bytes, 0 none yet, < 0 the end
typedef int (*ShellAudioHook)(uint8_t *ring, uint32_t size, uint32_t read, uint32_t available,
                              void *user); // bytes taken

struct ShellTextureDesc {
    uint32_t data;    // the picture's upload chain (or pixels)
    uint32_t palette; // 0: none
    uint16_t width, height;
    uint8_t format;       // the synthesiser's pixel storage format
    uint8_t sourceFormat; // 100 from the decoder, never equal to format
    uint16_t width2, height2;
    uint8_t paletteFormat;
    uint8_t mipCount; // 0 counts as 1
};

struct alignas(16) ShellTexture {
    uint32_t data;
    uint32_t palette;
    uint16_t levelOffset[6]; // block offsets of the further levels
    uint16_t blocks;         // 256-byte blocks of video memory
    uint16_t quadwords;      // transfer size
    uint8_t paletteBlocks, paletteQuadwords;
    uint16_t width, height;
    uint8_t sourceFormat, format, log2Width, log2Height, bufferWidth, paletteFormat;
    uint8_t paletteWidth, paletteHeight, levels, flag;
    uint32_t zero[2];
};

// The to-IPU channel's state while a context does not own the unit.
struct ShellIpuState {
    uint32_t madr, qwc, chcr;
};

struct ShellMpeg {
    int decoder; // the MPEG library's decoder, 0 before creation
    uint8_t *readBuffer;
    int waiting; // bytes of the last read not yet taken
    int readEnd; // where the last read ended in the read buffer
    int totalPictures, decoded;
    int width, height; // pixels, whole macroblocks
    ShellReadFn readFn;
    ShellInitFn initFn;
    void *user;
    int bufferWidth; // the destination's, in 64 pixels (set by the caller)
    ShellIpuState ipu;
    uint8_t *picture[2];
    uint8_t *raw;
    uint8_t *work;
    uint32_t *chain[2];
    ShellTexture *texture[2];
    uint8_t *videoRing;
    uint32_t videoSize, videoWrite, videoConsumed, videoIpu;
    uint8_t *audioRing;
    uint32_t audioSize, audioRead, audioAvailable;
    uint8_t audioHeader[40];
    int audioFull, headerFill;
    int programStream, outputMode, audioKind, audioChannel, outputType, doubleBuffer;
    int pixelFormat; // 0 32-bit colour, 2 16-bit
    int end;
    int made; // the first-time set-up is done
};

constexpr uint32_t SHELL_READ_BYTES = 16384;
constexpr uint32_t SHELL_VIDEO_RING = 256 * 1024;
constexpr uint32_t SHELL_FEED_BYTES = 8192;
constexpr uint32_t SHELL_PCM_RING = 102400, SHELL_KIND2_RING = 32768;

void shellMemInit(uint32_t start, uint32_t end);
uint32_t shellMemAlloc(uint32_t alignment, uint32_t size);
void shellMemGetTop(uint32_t *out);
void shellMpegResetHardware();
bool shellMpegCreate(ShellMpeg *m, bool programStream, int outputMode, int audioKind,
                     int audioChannel, ShellInitFn initFn, ShellReadFn readFn, void *user,
                     bool doubleBuffer, int bufferWidth, int outputType);
bool shellMpegRestart();
ShellMpeg *shellMpegSelect(ShellMpeg *m); // the previous one
bool shellMpegDecode(uint32_t *outChain, uint32_t destination);
bool shellMpegDecodeTexture(ShellTexture **out);
bool shellMpegIsEnd();
int shellMpegRead(bool block);
int shellMpegPoll();
void shellMpegWait();
uint32_t shellMpegAudio(ShellAudioHook hook, void *user);
void shellMpegDelete();
void shellDmaSetMode(int channel, int direction, int tagTransfer, int tagInterrupt, int interleave,
                     int skipQuadwords, int transferQuadwords);
void shellDmaSend(int channel, uint32_t address, uint32_t quadwords);
void shellDmaSendChain(int channel, uint32_t tagAddress);
ShellTexture *shellTextureCreate(const ShellTextureDesc *desc);
void shellTextureInit(ShellTexture *t, int width, int height);
ShellTexture *shellMpegDecodeIntra(const uint8_t *ipuFile, uint32_t bytes, bool columnLayout,
                                   int pixelFormat, bool dither);
// Waits for the IPU of an IPU stream (with fromIpu also for channel 3),
// feeding it: true when it is idle or channel 3 has finished, false on an
// IPU error or when the stream has ended with the unit still busy.
bool shellMpegWaitIpu(bool fromIpu);
// The upload chain of a picture buffer: its quadwords for a layout, and the build.
uint32_t shellChainQuadwords(int width, int height, bool columnLayout);
// Gives each tag of an upload chain a direct transfer of its quadwords, so
// that the chain can be called from a vector-interface chain.
bool shellChainToVif(uint32_t chain);
void shellChainBuild(uint32_t *chain, uint32_t pixels, int width, int height, bool columnLayout,
                     int pixelFormat);

// ---- Movie sound ---------------------------------------------------------

constexpr uint32_t FMV_AUDIO_RING = 24576;
void FmvAudioInit(int kind);
int FmvAudioFeed(uint8_t *ring, uint32_t size, uint32_t read, uint32_t available, void *user);
bool FmvAudioIsPrimed();
void FmvAudioStart();
void FmvAudioSetVolume(float v);
void FmvAudioEnd();

// ---- Subtitles -------------------------------------------------------------

struct SubtitleRecord {
    float start; // seconds from the movie's start
    const char *text;
};
static_assert(sizeof(SubtitleRecord) == 8);
void SubtitleLoad(const char *fileName, uint32_t *poolTop, uint32_t poolEnd, ZoQFnt *font);
void SubtitleDraw();

// ---- Movie player ----------------------------------------------------------

enum {
    ZOFMV_PLAYTOK_END = 1,
    ZOFMV_PLAYTOK_FILENAME = 2,
    ZOFMV_PLAYTOK_AUDIO = 3,
    ZOFMV_PLAYTOK_MODE = 4,
    ZOFMV_PLAYTOK_SUBTITLES = 5,
    ZOFMV_PLAYTOK_SUBTITLEFONT = 6,
    ZOFMV_PLAYTOK_ABORTFN = 7,
    ZOFMV_PLAYTOK_BUFFER = 8,
    ZOFMV_PLAYTOK_USERNDRSTREAMBUFFER = 9,
    ZOFMV_PLAYTOK_DOUBLEBUFFER = 10,
    ZOFMV_PLAYTOK_AUDIOCHANNEL = 11,
    ZOFMV_PLAYTOK_ARCHIVE = 12,
    ZOFMV_PLAYTOK_FRAMEFN = 15,
};
typedef int (*ZoFmvAbortFn)();
typedef void (*ZoFmvFrameFn)();
int ZoFmvPlayV(int token, ...);
int ZoFmvPlay(const char *name, bool audio, int mode, const char *subtitles, ZoQFnt *font,
              ZoFmvAbortFn abortFn, uint32_t *poolTop, uint32_t poolEnd);
bool StreamInit(const char *name, uint32_t *poolTop, uint32_t poolEnd);
void ZoFmvResetOnce(); // the decoder hardware's reset, once per run
// The picture rectangle of a placement mode (sixteenths of a pixel) and its
// texture coordinates, for a picture of w x h on the current screen.
struct ZoFmvPlace {
    float x, y, width, height, u0, v0, u1, v1;
};
ZoFmvPlace ZoFmvPlacement(int mode, int w, int h);
// Seen by the program: the movie pictures shown since start-up; a hook run
// after each shown picture has been drawn (the frame dumps), null for none.
int ZoFmvPicturesShown();
void ZoFmvSetShownHook(void (*hook)(int picture));

// ---- Movie material --------------------------------------------------------

struct FMVMtl {
    ZoMtl *mtl;
    int stream; // a StreamOpen handle, or an engine file handle below 0x10000
    int tex;
    int vramNumber;
    uint32_t vram;
    uint32_t descKind, descWidth, descHeight;
    int bufferWidth;
    float u1, v1;
    ShellMpeg mpeg;
    uint32_t picture;
    uint32_t poolTop, poolEnd;
    int elementary;
    int firstInit;
};
FMVMtl *ZoFmvMtlInit(const char *name, uint32_t *poolTop, uint32_t poolEnd);
int ZoFmvMtlUpdate(FMVMtl *f);
FMVMtl *ZoFmvMtlCreate(FMVMtl *f, bool elementary, uint32_t *poolTop, uint32_t poolEnd);
void ZoFmvMtlRewind(FMVMtl *f);
void ZoFmvMtlDestroy(FMVMtl *f);
void FileInitFn(void *record);
int FileLoadFn(void *dst, int size, void *record);
