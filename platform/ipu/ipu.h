#pragma once
// The image-processing unit with the MPEG library that drives it. Bytes sent
// on the to-IPU DMA channel go to the decoder attached to the unit (the one
// last named by a library call); a real MPEG-2 video decoder turns them into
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

namespace hw {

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

class Ipu {
  public:
    Ipu();
    ~Ipu();
    void Reset(); // every decoder gone, nothing attached

    // The to-IPU channel's data: all taken by the attached decoder (dropped without one).
    uint32_t FeedQwords(const uint8_t *data, uint32_t qwc);

    int Create(uint32_t workBytes); // a decoder id above 0, 0 for a work area too small
    void Delete(int id);
    void ResetDecoder(int id);
    void SetCallback(int id, int kind, MpegCallback fn, void *user);
    void SetStream(int id, int type, int channel, MpegStreamFn fn, void *user);
    int Demux(int id, const uint8_t *data, int size);      // bytes taken
    int GetPicture(int id, uint8_t *dst, int macroblocks); // 0 a picture, negative none
    bool IsEnd(int id);
    void SetEnd(int id);
    int Pictures(int id); // delivered since creation or the last reset
    // Run while a decoder waits for data nobody sends (the machine lets time pass).
    std::function<void()> idle;

  private:
    MpegDecoder *Find(int id);
    std::map<int, std::unique_ptr<MpegDecoder>> decoders_;
    int nextId_ = 1;
    int attached_ = 0;
};

} // namespace hw
