#pragma once
// The image-processing unit with the MPEG library that drives it. Bytes sent
// on the to-IPU DMA channel go to the decoder whose picture fetch last ran
// (until a reset or a bit-stream command of the unit's own gives the input
// back to the unit, below); a real MPEG-2 video decoder turns them into
// pictures, which the picture fetch writes in 32-bit colour (R, G, B and
// alpha 0x80), macroblock column by column, each column from top to bottom.
// The decoder's accelerated paths are switched off once at start-up, so the
// pictures are the same on every host.
//
// The program-stream demultiplexer is ours: pack headers (MPEG-1 and
// MPEG-2), system headers, padding and the end code are passed over; a video
// packet (0xE0 + channel) goes to the stream of type 0 of that channel with
// its payload; a private packet (0xBD) goes, payload whole, to the stream its
// first payload byte names: 0xA0 + channel type 2 (PCM), 0x80 + channel type
// 3, 0x90 + channel type 4, 0xF0 + channel type 1 (IPU stream). A stream
// that refuses a packet stops the walk there: the bytes from that packet on
// are not taken (offered again by the caller). Bytes of a packet cut by the
// end of a call are taken and kept (below kMpegDemuxKeep), to be walked
// first by the next call.
//
// Decoders never run past what they are given: a picture fetch writes at
// most the macroblocks asked for, a picture of another size is refused, and
// a decoder that gets no data for kMpegStallLimit tries, or input without a
// picture for kMpegBytesWithoutPicture bytes, ends its stream.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/bus.h"

namespace hw {

// The unit's registers: the command (a write starts one; a 64-bit read holds
// its result, busy in bit 63) and the control word (bit 31 busy; writing bit
// 30 resets the unit: FIFOs emptied, the command dropped), then BP and TOP.
constexpr uint32_t kIpuRegBase = 0x10002000, kIpuRegSize = 0x40;
constexpr uint32_t kIpuCmd = 0x10002000, kIpuCtrl = 0x10002010, kIpuBp = 0x10002020,
                   kIpuTop = 0x10002030;
// Commands by their top four bits: BCLR empties the input FIFO; CSC converts
// raw macroblocks (8-bit Y 16 x 16, then Cb and Cr 8 x 8: 384 bytes) from
// the input into 32-bit colour (R, G, B, alpha 0x80; 1024 bytes) or, with
// OFM (bit 27), 16-bit colour (5 bits each from bit 0, alpha bit 15 set;
// 512 bytes), dithered with DTE (bit 26); bits 0-10 the macroblock count.
constexpr uint32_t kIpuCmdBclr = 0, kIpuCmdCsc = 7;
constexpr uint32_t kIpuCscOfm = 1u << 27, kIpuCscDte = 1u << 26, kIpuCscMbc = 0x7FF;
constexpr uint32_t kIpuCtrlBusy = 1u << 31, kIpuCtrlReset = 1u << 30;
constexpr int kIpuRawMacroblock = 384;
// The unit's own bit stream (the input FIFO while no MPEG-library decoder
// is fetching a picture): BCLR also sets the bit pointer (bits 0-6) for the
// data that come next. FDEC (bits 0-5 the bit count, at most 32) leaves
// the 32 bits at the pointer in the command's result and moves the pointer
// on by the count. IDEC skips FB bits (0-5), then takes, from the next whole
// byte, one complete MPEG-2 I-picture: a sequence header, the picture and
// its slices, up to and with the sequence end code, which libmpeg2 decodes
// whole (the picture's own headers carry what it needs; QSC, DTD and the
// control word's settings are kept but not used); its macroblocks come out
// in the bit stream's order, converted like CSC's (OFM, DTE). The unit stays
// busy until the output has been taken. Input that is not such a picture,
// or a picture above kIpuIntraMaxMacroblocks, sets the control word's error
// bit (ECD) and ends the command.
constexpr uint32_t kIpuCmdIdec = 1, kIpuCmdFdec = 4;
constexpr uint32_t kIpuIdecFb = 0x3F, kIpuIdecQsc = 0x1F << 16, kIpuIdecDtd = 1u << 24;
constexpr uint32_t kIpuFdecBits = 0x3F, kIpuBclrBp = 0x7F;
constexpr uint32_t kIpuCtrlEcd = 1u << 14, kIpuCtrlSettings = 0xFF0000u;
constexpr int kIpuIntraMaxMacroblocks = 64 * 64;
constexpr size_t kIpuInputMax = 16u << 20; // the bit stream held at most; more is dropped

constexpr int kMpegWorkMin = 10240;                 // the smallest work area the library takes
constexpr uint32_t kMpegDemuxKeep = 2 * 65536 + 64; // a cut packet kept between calls
constexpr int kMpegStallLimit = 4096;
constexpr size_t kMpegBytesWithoutPicture = 8u << 20; // input that makes no picture ends it

enum MpegCallbackKind : int { kMpegCbError = 0, kMpegCbNoData = 1, kMpegCbBackground = 4 };
enum MpegStreamType : int {
    kMpegStreamM2v = 0,
    kMpegStreamIpu = 1,
    kMpegStreamPcm = 2,
    kMpegStreamType3 = 3,
    kMpegStreamType4 = 4,
    kMpegStreamTypes = 5,
};
// The callbacks: the error text for kind 0, null for the others; the result is not used.
using MpegCallback = int (*)(int kind, const char *text, void *user);
// A demultiplexed packet: 1 taken, 0 refused.
using MpegStreamFn = int (*)(const uint8_t *data, int size, void *user);

struct MpegDecoder;

class Ipu : public IoDevice {
  public:
    Ipu();
    ~Ipu() override;
    void Reset(); // every decoder gone, nothing attached, the unit idle

    // The to-IPU channel's data: the running conversion's input while one
    // runs, else all taken by the fetching decoder, else the unit's bit stream.
    uint32_t FeedQwords(const uint8_t *data, uint32_t qwc);
    // The from-IPU channel: up to qwc quadwords of output, the count moved.
    uint32_t TakeQwords(uint8_t *dst, uint32_t qwc);
    // Called when output arrives (the machine resumes the from-IPU channel).
    std::function<void()> outputReady;

    uint32_t IoRead32(uint32_t addr) override;
    void IoWrite32(uint32_t addr, uint32_t value) override;

    int Create(uint32_t workBytes); // a decoder id above 0, 0 for a work area too small
    void Delete(int id);
    void ResetDecoder(int id);
    void SetCallback(int id, int kind, MpegCallback fn, void *user);
    void SetStream(int id, int type, int channel, MpegStreamFn fn, void *user);
    int Demux(int id, const uint8_t *data, int size);      // bytes taken
    int GetPicture(int id, uint8_t *dst, int macroblocks); // 0 a picture, negative none
    // The same picture as raw macroblocks (kIpuRawMacroblock bytes each, in
    // the picture fetch's order), for the unit's colour conversion.
    int GetRawPicture(int id, uint8_t *dst, int macroblocks);
    bool IsEnd(int id);
    void SetEnd(int id);
    int Pictures(int id); // delivered since creation or the last reset
    // Run while a decoder waits for data nobody sends (the machine lets time pass).
    std::function<void()> idle;

  private:
    MpegDecoder *Find(int id);
    int Fetch(int id, uint8_t *dst, int macroblocks, bool raw);
    void Convert(); // whole macroblocks of input while a conversion runs
    void Step();    // the running bit-stream command, as far as the input goes
    bool Intra();   // true when the intra picture has ended (decoded or refused)
    void ClearInput();
    bool Busy() const;
    void Compact(); // drops the input passed over
    size_t InputBits() const { return 8 * in_.size() > inBit_ ? 8 * in_.size() - inBit_ : 0; }
    uint32_t Peek32() const;
    std::vector<uint8_t> in_, out_;
    size_t inBit_ = 0; // the bit pointer into in_
    size_t outAt_ = 0;
    uint32_t cscLeft_ = 0; // macroblocks the running conversion still takes
    bool cscRgb16_ = false, cscDither_ = false;
    uint32_t command_ = 0;   // the bit-stream command waiting for input (FDEC or IDEC), else 0
    uint32_t result_ = 0;    // the command's result word
    uint32_t ctrl_ = 0;      // the control word's settings and error bit
    size_t intraScan_ = 0;   // where the search for the picture's end goes on
    uint32_t intraSkip_ = 0; // FB bits the intra decode still skips
    bool intraOut_ = false;  // intra output not yet all taken
    int fetching_ = 0;       // the decoder whose picture fetch takes the input, else 0
    std::map<int, std::unique_ptr<MpegDecoder>> decoders_;
    int nextId_ = 1;
    int attached_ = 0;
};

} // namespace hw
