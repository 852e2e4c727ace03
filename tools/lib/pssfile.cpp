/*
 * Builds test movies in memory and keeps no state between calls. MovieFrames draws raw pictures
 * for an outside MPEG-2 encoder, and the encoded video comes back in through MuxPss. The sound is
 * PcmHeaderBytes followed by PcmTone's data, so the tone is made first because the header holds
 * its size. MuxPss cuts both streams into pieces, and AppendPack wraps each piece in its own pack.
 */
#include "pssfile.h"

#include <cmath>
#include <cstring>

namespace zotools {

namespace {
// 3 x 5 digits, a bit per pixel, rows top to bottom.
constexpr uint16_t kDigits[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9,
                                  0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

// Low byte first, whatever the host's byte order.
void Put(std::vector<uint8_t> &v, uint32_t x) {
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}
} // namespace

// Expects even sizes, as the chroma planes are half of each rounded down. The width must be above
// 32 and the height at least 42, so that the moduli stay positive and the 32-pixel square, which
// starts at height / 4, ends inside the picture.
std::string MovieFrames(int width, int height, int frames, int rate) {
    std::string out = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                      std::to_string(rate) + ":1 Ip A1:1 C420jpeg\n";
    const int cw = width / 2, ch = height / 2;
    std::vector<uint8_t> y(size_t(width) * height), u(size_t(cw) * ch), v(size_t(cw) * ch);
    for (int f = 0; f < frames; f++) {
        // Redrawing the whole background, diagonal bands of 40 and 60, wipes the previous frame's
        // shapes from the reused planes.
        for (int j = 0; j < height; j++)
            for (int i = 0; i < width; i++)
                y[size_t(j) * width + i] = uint8_t(40 + (i + j) / 8 % 2 * 20);
        std::memset(u.data(), 128, u.size());
        std::memset(v.data(), 128, v.size());
        // A square crossing the picture and a bar going down.
        const int sx = (f * 8) % (width - 32), sy = height / 4;
        for (int j = 0; j < 32; j++)
            for (int i = 0; i < 32; i++) {
                y[size_t(sy + j) * width + sx + i] = 200;
                u[size_t((sy + j) / 2) * cw + (sx + i) / 2] = 60;
                v[size_t((sy + j) / 2) * cw + (sx + i) / 2] = 200;
            }
        // The modulus keeps all 8 rows inside: at height 240 the bar wraps to the top at frame 58
        // (58 * 4 = 232).
        const int by = (f * 4) % (height - 8);
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < width / 4; i++) {
                // Drawn after the square, so the bar covers it where they meet.
                y[size_t(by + j) * width + width - width / 4 + i] = 120;
                u[size_t((by + j) / 2) * cw + (width - width / 4 + i) / 2] = 220;
            }
        // The frame number, three digits of 3 x 5 cells of 6 pixels.
        const int digits[3] = {f / 100 % 10, f / 10 % 10, f % 10};
        for (int d = 0; d < 3; d++)
            for (int r = 0; r < 5; r++)
                for (int c = 0; c < 3; c++) {
                    // Bit 14 is the top left cell and bit 0 the bottom right. Digit 1, 0x2492, is
                    // 010 in each of its five rows, a middle stroke.
                    if (!(kDigits[digits[d]] >> (14 - (r * 3 + c)) & 1))
                        continue;
                    for (int j = 0; j < 6; j++)
                        for (int i = 0; i < 6; i++) {
                            const int px = 8 + d * 24 + c * 6 + i, py = 8 + r * 6 + j;
                            if (px < width && py < height)
                                y[size_t(py) * width + px] = 235;
                        }
                }
        out += "FRAME\n";
        out.append(reinterpret_cast<const char *>(y.data()), y.size());
        out.append(reinterpret_cast<const char *>(u.data()), u.size());
        out.append(reinterpret_cast<const char *>(v.data()), v.size());
    }
    return out;
}

// The 24 counts the six words after it, up to "SSbd"; dataBytes is the sound alone, without these
// 40 bytes.
std::vector<uint8_t> PcmHeaderBytes(const PcmHeader &h, uint32_t dataBytes) {
    std::vector<uint8_t> v = {'S', 'S', 'h', 'd'};
    Put(v, 24);
    Put(v, 1);
    Put(v, h.rate);
    Put(v, h.channels);
    Put(v, h.interleave);
    Put(v, 0xFFFFFFFF);
    Put(v, 0xFFFFFFFF);
    v.insert(v.end(), {'S', 'S', 'b', 'd'});
    Put(v, dataBytes);
    return v;
}

// Only whole blocks are made, so the tone may fall short: one second at 48000 with interleave 512
// is 187.5 blocks, cut to 187. Channel c sounds at (c + 1) * hz, which tells the channels apart by
// ear. The interleave must be at least 2.
std::vector<uint8_t> PcmTone(const PcmHeader &h, double seconds, double hz) {
    const uint32_t perChannel = h.interleave / 2; // samples of one channel in a block
    const uint32_t blocks = uint32_t(seconds * h.rate / perChannel);
    std::vector<uint8_t> v;
    uint32_t n = 0;
    for (uint32_t b = 0; b < blocks; b++) {
        for (uint32_t c = 0; c < h.channels; c++)
            for (uint32_t i = 0; i < perChannel; i++) {
                const double t = double(n + i) / h.rate;
                const int16_t s =
                    int16_t(std::lround(8000.0 * std::sin(2 * M_PI * hz * (c + 1) * t)));
                v.push_back(uint8_t(s));
                v.push_back(uint8_t(uint16_t(s) >> 8));
            }
        // Advanced once all channels are written, so they cover the same time and the wave runs on
        // unbroken into the next block.
        n += perChannel;
    }
    return v;
}

void AppendPack(std::vector<uint8_t> &out, uint8_t streamId, const uint8_t *payload,
                uint32_t bytes) {
    // MPEG-2 pack header: SCR 0, mux rate 0x3FFFF, no stuffing.
    static const uint8_t kPack[14] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0xFF, 0xFF, 0xFB, 0xF8};
    out.insert(out.end(), kPack, kPack + 14);
    const bool pes = streamId != 0xBE;
    // The length counts the three flag bytes too: 2016 bytes of video give 2019, stored as 07 E3.
    // The field has 16 bits, so a payload may have at most 65532 bytes, or 65535 for padding.
    const uint32_t len = bytes + (pes ? 3 : 0);
    out.insert(out.end(), {0, 0, 1, streamId, uint8_t(len >> 8), uint8_t(len)});
    if (pes)
        out.insert(out.end(), {0x81, 0, 0}); // MPEG-2 flags, no time stamps
    out.insert(out.end(), payload, payload + bytes);
}

// The packet sizes must not be 0, or the loop would make no progress; audioEvery must not be 0
// when there is sound.
std::vector<uint8_t> MuxPss(const std::vector<uint8_t> &video,
                            const std::vector<uint8_t> &audioStream, const PssOptions &o) {
    std::vector<uint8_t> out;
    size_t v = 0, a = 0;
    uint32_t count = 0;
    std::vector<uint8_t> piece;
    while (v < video.size() || a < audioStream.size()) {
        if (v < video.size()) {
            const uint32_t n = uint32_t(std::min<size_t>(o.videoPacket, video.size() - v));
            AppendPack(out, uint8_t(0xE0 + o.videoChannel), &video[v], n);
            v += n;
            count++;
        }
        // Once the video has run out, sound goes out on every pass, whatever the count.
        if (a < audioStream.size() && (count % o.audioEvery == 0 || v >= video.size())) {
            const uint32_t n = uint32_t(std::min<size_t>(o.audioPacket, audioStream.size() - a));
            piece.assign({uint8_t(0xA0 + o.audioChannel), 0, 0, 0});
            piece.insert(piece.end(), audioStream.begin() + long(a),
                         audioStream.begin() + long(a + n));
            AppendPack(out, 0xBD, piece.data(), uint32_t(piece.size()));
            a += n;
        }
    }
    if (o.padUnit) {
        // Padding packets up to the unit, leaving room for the end code.
        while ((out.size() + 4) % o.padUnit) {
            // A room of 5000 takes packs of 2020, 2020 and 960 bytes, each 20 of header and the
            // rest payload.
            const size_t room = o.padUnit - (out.size() + 4) % o.padUnit;
            if (room < 20 + 1) { // too small for a pack: fill with stuffing zeros
                out.insert(out.end(), room, 0);
                break;
            }
            const uint32_t n = uint32_t(std::min<size_t>(room - 20, 2000));
            piece.assign(n, 0xFF);
            AppendPack(out, 0xBE, piece.data(), n);
        }
    }
    out.insert(out.end(), {0, 0, 1, 0xB9});
    return out;
}

} // namespace zotools
