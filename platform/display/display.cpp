// Each read circuit n shows the buffer of DISPFBn (base, width, format,
// origin DBX/DBY) in the screen area of DISPLAYn (position DX/DY in clock
// units and raster lines, size DW+1 by DH+1, magnifications MAGH+1 and
// MAGV+1). The picture spans every enabled circuit's area, sampled at the
// finest horizontal magnification among them. Where circuit 1 shows, it is
// blended over the background by the fixed alpha of PMODE (MMOD 1) or its
// own pixel's alpha (MMOD 0), 255 standing for one; the background is
// circuit 2 (SLBG 0, where it shows) or BGCOLOR.
#include "platform/display/display.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/core/log.h"
#include "platform/gs/gs.h"

namespace hw {

namespace {

constexpr LogCategory kLog{"display"};

struct Circuit {
    bool on;
    uint32_t psm, fbp, fbw, dbx, dby;
    int64_t dx, dy, dw, dh; // clocks and lines
    int magh, magv;
};

Circuit CircuitOf(Gs &gs, bool on, uint32_t fbReg, uint32_t dispReg) {
    Circuit c{};
    c.on = on;
    const uint64_t fb = gs.ReadPrivileged(fbReg), d = gs.ReadPrivileged(dispReg);
    c.psm = gsf::kDispfbPsm.Get(fb);
    c.fbp = gsf::kDispfbFbp.Get(fb) * 32;
    c.fbw = gsf::kDispfbFbw.Get(fb);
    c.dbx = gsf::kDispfbDbx.Get(fb);
    c.dby = gsf::kDispfbDby.Get(fb);
    c.dx = gsf::kDisplayDx.Get(d);
    c.dy = gsf::kDisplayDy.Get(d);
    c.magh = static_cast<int>(gsf::kDisplayMagh.Get(d)) + 1;
    c.magv = static_cast<int>(gsf::kDisplayMagv.Get(d)) + 1;
    c.dw = gsf::kDisplayDw.Get(d) + 1;
    c.dh = gsf::kDisplayDh.Get(d) + 1;
    return c;
}

// Colour and alpha of a buffer pixel.
void Fetch(const GsMemory &m, const Circuit &c, uint32_t x, uint32_t y, uint32_t *rgb,
           uint32_t *alpha) {
    uint32_t p = c.psm;
    if (p != psm::kCt32 && p != psm::kCt24 && p != psm::kCt16 && p != psm::kCt16s)
        p = psm::kCt32;
    const uint32_t v = m.ReadPixel(p, c.fbp, c.fbw, x, y);
    if (GsPsmBits(p) == 16) {
        *rgb = ((v & 31) << 3) | (((v >> 5) & 31) << 11) | (((v >> 10) & 31) << 19);
        *alpha = (v & 0x8000) ? 0x80 : 0;
    } else {
        *rgb = v & 0xFFFFFF;
        *alpha = p == psm::kCt32 ? v >> 24 : 0x80;
    }
}

void Put16(std::vector<uint8_t> &o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t> &o, uint32_t v) {
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}
uint32_t Get16(const uint8_t *p) {
    return p[0] | (p[1] << 8);
}
uint32_t Get32(const uint8_t *p) {
    return Get16(p) | (Get16(p + 2) << 16);
}

} // namespace

void Display::Init(Gs *gs) {
    gs_ = gs;
    Reset();
}

void Display::Reset() {
    width_ = height_ = 0;
    pixels_.clear();
}

void Display::Capture() {
    Gs &gs = *gs_;
    const uint64_t pmode = gs.ReadPrivileged(gspriv::kPmode);
    const uint64_t smode2 = gs.ReadPrivileged(gspriv::kSmode2);
    const uint32_t bgc = gsf::kBgcolorRgb.Get(gs.ReadPrivileged(gspriv::kBgcolor));
    const Circuit cs[2] = {
        CircuitOf(gs, gsf::kPmodeEn1.Get(pmode), gspriv::kDispfb1, gspriv::kDisplay1),
        CircuitOf(gs, gsf::kPmodeEn2.Get(pmode), gspriv::kDispfb2, gspriv::kDisplay2)};
    // In interlaced field mode one field reads every line of its area at half
    // the line count; the other modes read one buffer line per raster line.
    const int field = (gsf::kSmode2Int.Get(smode2) && gsf::kSmode2Ffmd.Get(smode2)) ? 2 : 1;
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    int mag = 16;
    for (const Circuit &c : cs) {
        if (!c.on)
            continue;
        x0 = std::min(x0, c.dx);
        y0 = std::min(y0, c.dy);
        x1 = std::max(x1, c.dx + c.dw);
        y1 = std::max(y1, c.dy + c.dh);
        mag = std::min(mag, c.magh);
    }
    if (x0 == INT64_MAX) {
        width_ = height_ = 0;
        pixels_.clear();
        return;
    }
    width_ = static_cast<int>((x1 - x0) / mag);
    height_ = static_cast<int>((y1 - y0) / field);
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    const GsMemory &m = std::as_const(gs).memory();
    const bool fixedAlpha = gsf::kPmodeMmod.As<DisplayAlpha>(pmode) == DisplayAlpha::kFixed;
    const bool overCircuit2 =
        gsf::kPmodeSlbg.As<DisplayBackground>(pmode) == DisplayBackground::kCircuit2;
    const uint32_t alp = gsf::kPmodeAlp.Get(pmode);
    for (int oy = 0; oy < height_; oy++) {
        const int64_t line = y0 + static_cast<int64_t>(oy) * field;
        for (int ox = 0; ox < width_; ox++) {
            const int64_t clk = x0 + static_cast<int64_t>(ox) * mag;
            bool has[2] = {false, false};
            uint32_t rgb[2] = {0, 0}, alpha[2] = {0, 0};
            for (int n = 0; n < 2; n++) {
                const Circuit &c = cs[n];
                if (!c.on || clk < c.dx || clk >= c.dx + c.dw || line < c.dy || line >= c.dy + c.dh)
                    continue;
                const uint32_t bx = c.dbx + static_cast<uint32_t>((clk - c.dx) / c.magh);
                const uint32_t by = c.dby + static_cast<uint32_t>((line - c.dy) / (c.magv * field));
                Fetch(m, c, bx, by, &rgb[n], &alpha[n]);
                has[n] = true;
            }
            const uint32_t bg = (overCircuit2 && has[1]) ? rgb[1] : bgc;
            uint32_t out = bg;
            if (has[0]) {
                const uint32_t a = std::min<uint32_t>(fixedAlpha ? alp : alpha[0], 255);
                out = 0;
                for (int sh = 0; sh < 24; sh += 8) {
                    const uint32_t f = (rgb[0] >> sh) & 255, b = (bg >> sh) & 255;
                    out |= ((f * a + b * (255 - a) + 127) / 255) << sh;
                }
            }
            pixels_[static_cast<size_t>(oy) * width_ + ox] = out;
        }
    }
}

std::vector<uint8_t> EncodeBmp(int width, int height, const uint32_t *pixels) {
    const uint32_t row = static_cast<uint32_t>(width) * 3, pad = (4 - row % 4) % 4;
    const uint32_t image = (row + pad) * static_cast<uint32_t>(height);
    std::vector<uint8_t> o;
    o.reserve(54 + image);
    o.push_back('B');
    o.push_back('M');
    Put32(o, 54 + image);
    Put32(o, 0);
    Put32(o, 54);
    Put32(o, 40);
    Put32(o, static_cast<uint32_t>(width));
    Put32(o, static_cast<uint32_t>(height));
    Put16(o, 1);
    Put16(o, 24);
    Put32(o, 0);
    Put32(o, image);
    Put32(o, 1);
    Put32(o, 1);
    Put32(o, 0);
    Put32(o, 0);
    for (int y = height - 1; y >= 0; y--) {
        for (int x = 0; x < width; x++) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            o.push_back(static_cast<uint8_t>(p >> 16));
            o.push_back(static_cast<uint8_t>(p >> 8));
            o.push_back(static_cast<uint8_t>(p));
        }
        for (uint32_t i = 0; i < pad; i++)
            o.push_back(0);
    }
    return o;
}

bool DecodeBmp(const uint8_t *d, size_t size, int *width, int *height,
               std::vector<uint32_t> *pixels) {
    if (size < 54 || d[0] != 'B' || d[1] != 'M')
        return false;
    const uint32_t off = Get32(d + 10);
    const int32_t w = static_cast<int32_t>(Get32(d + 18)), h = static_cast<int32_t>(Get32(d + 22));
    if (Get32(d + 14) < 40 || Get16(d + 26) != 1 || Get16(d + 28) != 24 || Get32(d + 30) != 0)
        return false;
    if (w <= 0 || w > 16384 || h == 0 || h > 16384 || h < -16384)
        return false;
    const uint32_t ah = static_cast<uint32_t>(h < 0 ? -h : h);
    const uint32_t row = static_cast<uint32_t>(w) * 3, stride = row + (4 - row % 4) % 4;
    if (off > size || (size - off) / stride < ah)
        return false;
    pixels->assign(static_cast<size_t>(w) * ah, 0);
    for (uint32_t r = 0; r < ah; r++) {
        const uint8_t *s = d + off + static_cast<size_t>(r) * stride;
        const uint32_t y = h > 0 ? ah - 1 - r : r;
        for (int32_t x = 0; x < w; x++)
            (*pixels)[static_cast<size_t>(y) * w + x] =
                s[x * 3 + 2] | (s[x * 3 + 1] << 8) | (s[x * 3] << 16);
    }
    *width = w;
    *height = static_cast<int>(ah);
    return true;
}

bool Display::WriteBmp(const std::string &path) const {
    const std::vector<uint8_t> bytes = EncodeBmp(width_, height_, pixels_.data());
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        Log(kLog, LogKind::kHost, "cannot write %s", path.c_str());
    return ok;
}

} // namespace hw
