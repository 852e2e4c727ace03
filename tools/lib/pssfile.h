#pragma once
// Movie files of the player: generated test pictures (YUV4MPEG, for the
// distribution's MPEG-2 encoder), the PCM sound header, and the program
// stream that carries the encoded video with interleaved PCM sound.
//
// The program stream: MPEG-2 pack headers, then per pack one packet: video
// (0xE0 + channel, the elementary stream in pieces) or private stream 1
// (0xBD) whose payload begins with four bytes {0xA0 + channel, 0, 0, 0}
// followed by the sound; the sound begins with its 40-byte header. The file
// ends with the end code and is padded with padding packets to a whole
// number of pad units (the player's readers take whole 16 KB blocks).
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

// Frames of moving shapes with the frame number drawn in, 4:2:0.
std::string MovieFrames(int width, int height, int frames, int rate);

struct PcmHeader {
    uint32_t rate = 48000;
    uint32_t channels = 2;
    uint32_t interleave = 512; // bytes of one channel before the other's
};
// The 40-byte header: "SShd", 24, format 1 (16-bit), rate, channels (byte
// 16), interleave (byte 20), two loop words -1, "SSbd", the data's size.
std::vector<uint8_t> PcmHeaderBytes(const PcmHeader &h, uint32_t dataBytes);
// A tone in the header's interleaved layout, whole 1024-byte units.
std::vector<uint8_t> PcmTone(const PcmHeader &h, double seconds, double hz);

struct PssOptions {
    int videoChannel = 0;
    int audioChannel = 0;
    uint32_t videoPacket = 2016; // payload bytes per video packet
    uint32_t audioPacket = 2016; // per sound packet
    uint32_t audioEvery = 1;     // a sound packet after every n video packets
    uint32_t padUnit = 16384;    // 0: no padding
};
// audio may be empty (video only); audioStream is the header and the data.
std::vector<uint8_t> MuxPss(const std::vector<uint8_t> &video,
                            const std::vector<uint8_t> &audioStream, const PssOptions &o);

// One pack header and packet of any stream id with the payload given.
void AppendPack(std::vector<uint8_t> &out, uint8_t streamId, const uint8_t *payload,
                uint32_t bytes);

} // namespace zotools
