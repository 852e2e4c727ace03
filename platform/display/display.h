#pragma once
// The display: the two read circuits of the graphics synthesiser and their
// merge, as the privileged registers set them, producing the picture of the
// current frame. Headless: the picture is kept in memory and can be written
// as a 24-bit BMP.
#include <cstdint>
#include <string>
#include <vector>

namespace hw {

class Gs;

class Display {
  public:
    void Init(Gs *gs);
    void Reset();

    // Reads the picture from local memory as PMODE, SMODE2, DISPFB1/2,
    // DISPLAY1/2 and BGCOLOR set it now. Interlaced field mode gives the
    // lines one field reads; frame and progressive modes every line.
    void Capture();
    int width() const { return width_; }
    int height() const { return height_; }
    // Pixels row by row from the top, 0x00BBGGRR (red in the low byte).
    const std::vector<uint32_t> &pixels() const { return pixels_; }
    uint32_t Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Writes the captured picture; false (with a message) when the file fails.
    bool WriteBmp(const std::string &path) const;

  private:
    Gs *gs_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// 24-bit BMP encoding of a picture of 0x00BBGGRR pixels (rows top first).
std::vector<uint8_t> EncodeBmp(int width, int height, const uint32_t *pixels);
// Decodes what EncodeBmp writes (24-bit, uncompressed, either row order);
// false for anything else or a short buffer.
bool DecodeBmp(const uint8_t *data, size_t size, int *width, int *height,
               std::vector<uint32_t> *pixels);

} // namespace hw
