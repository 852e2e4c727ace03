#pragma once
// Device-independent bitmaps (".bmp") as texture sources: a 14-byte file
// header {"BM", u32 file size, u32 0, u32 pixel data offset}, a 40-byte
// information header {u32 40, i32 width, i32 height, u16 planes 1, u16 bit
// count, u32 0 ...}, 16 or 256 palette entries B, G, R, 0 for 4 and 8 bits,
// then the rows, bottom row first, exactly as given (no row padding).
#include <cstdint>
#include <vector>

namespace zotools {

// rows: the pixel bytes bottom row first; palette: R, G, B entries as
// 0x00BBGGRR words, written in the file's B, G, R order.
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, uint16_t bits,
                             const std::vector<uint8_t> &rows,
                             const std::vector<uint32_t> &palette = {});

} // namespace zotools
