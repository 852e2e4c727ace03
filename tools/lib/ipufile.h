#pragma once
// IPU intra streams: a 16-byte header (bytes 0-3 "ZIPS", 4-7 the bytes that
// follow the header, 8-9 width, 10-11 height, 12-15 picture count, all
// little-endian), then per picture one settings byte, the picture as one
// whole MPEG-2 I-picture (the sequence header and its extensions, the
// picture's headers and slices, the sequence end code) and 32 bits of 0.
//
// The settings byte holds the picture's coding settings where the unit's
// control word takes them: bits 0-1 the intra DC precision, 2 the DCT-type
// decode (frame_pred_frame_dct clear), 4 alternate scan, 5 the intra VLC
// format, 6 the quantiser scale type, 7 MPEG-1 (no sequence extension).
//
// The unit gives out the macroblocks in their bit-stream order, rows of the
// coded picture outer. For the column layout the pictures are coded with
// their macroblock columns laid out as rows (MacroblockColumns), so that
// the same decode gives them column by column, each from top to bottom.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

// A YUV4MPEG stream of 4:2:0 frames (W x H, whole macroblocks) whose frames
// become H x W: macroblock (row r, column c) moves to row c, column r.
std::string MacroblockColumns(const std::string &y4m);

// The pictures of an MPEG-2 elementary stream of I-pictures, each made
// whole: the stream's sequence header and extensions, the picture (with
// its group header when it has one) and a sequence end code.
std::vector<std::vector<uint8_t>> IntraPictures(const std::vector<uint8_t> &es);

// The settings byte of a whole picture (above); 0 when it has no picture.
uint8_t IntraSettings(const std::vector<uint8_t> &picture);

// The stream of whole pictures; width and height are the header's.
std::vector<uint8_t> IpuStream(int width, int height,
                               const std::vector<std::vector<uint8_t>> &pictures);

} // namespace zotools
