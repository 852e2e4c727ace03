#include "pntfile.h"

#include <algorithm>
#include <cstring>

#include "zo2api/include/ps2packet.h"

namespace zotools {

namespace {

void Put(std::vector<uint8_t> &f, const void *v, size_t n) {
    const uint8_t *b = static_cast<const uint8_t *>(v);
    f.insert(f.end(), b, b + n);
}
void U32(std::vector<uint8_t> &f, uint32_t v) {
    Put(f, &v, 4);
}
void U16(std::vector<uint8_t> &f, uint16_t v) {
    Put(f, &v, 2);
}
void Q(std::vector<uint8_t> &f, uint64_t lo, uint64_t hi) {
    Put(f, &lo, 8), Put(f, &hi, 8);
}

constexpr uint64_t kAdTag = ZoGifTag(0, ZOGIF_EOP, 0, 0, ZOGIF_PACKED, 1),
                   kImageTag = ZoGifTag(0, ZOGIF_EOP, 0, 0, ZOGIF_IMAGE, 0);

// The packet head both packet kinds share: DMA RET tag (NOP, DIRECT count)
// and the transfer set-up; the IMAGE tag is the last quadword.
std::vector<uint8_t> Head(uint32_t w, uint32_t h, uint32_t dataBytes) {
    std::vector<uint8_t> f;
    const uint32_t qwc = (80 + dataBytes + 15) / 16;
    U32(f, ZoDmaTag0(qwc, 0, ZODMA_RET)), U32(f, 0), U32(f, 0), U32(f, ZoVifDirect(qwc));
    Q(f, 3 | kAdTag, ZOGIF_AD);
    Q(f, 0, ZOGS_TRXPOS);
    Q(f, uint64_t(w) | uint64_t(h) << 32, ZOGS_TRXREG);
    Q(f, 0, ZOGS_TRXDIR);
    Q(f, ((dataBytes + 15) / 16) | kImageTag, 0);
    return f;
}

} // namespace

std::vector<uint8_t> PntLevelPacket(uint32_t w, uint32_t h, const std::vector<uint8_t> &texels) {
    std::vector<uint8_t> f = Head(w, h, uint32_t(texels.size()));
    f.insert(f.end(), texels.begin(), texels.end());
    f.resize((f.size() + 15) / 16 * 16, 0);
    return f;
}

void PntPlaceLevel32(PntImage *image, PntLevel *level, uint32_t width, uint32_t height) {
    level->tbw = level->xferWidth = std::max(1u, (width + 63) / 64);
    const uint32_t bytes = level->tbw * 64 * std::max(height, 32u) * 4;
    level->offset = (bytes + 8191) / 8192 * 8192;
    image->req = level->offset / 256;
}

std::vector<uint8_t> PntPalettePacket(const std::vector<uint32_t> &entries) {
    const uint32_t bytes = uint32_t(entries.size()) * 4;
    std::vector<uint8_t> f = entries.size() == 16 ? Head(8, 2, bytes) : Head(16, 16, bytes);
    Put(f, entries.data(), bytes);
    f.resize(bytes + 128, 0);
    return f;
}

std::vector<uint8_t> PntFile(const PntImage &im, std::vector<size_t> *levelAt) {
    std::vector<uint8_t> f;
    const uint32_t count =
        im.levelCount >= 0 ? uint32_t(im.levelCount) : uint32_t(im.levels.size());
    if (im.version == 0) {
        U32(f, im.width), U32(f, im.height), U16(f, uint16_t(im.req)), U16(f, 0);
        const uint8_t tail[4] = {im.type, im.psm, uint8_t(count), im.tcc};
        Put(f, tail, 4);
    } else {
        U16(f, uint16_t(im.width)), U16(f, im.version), U16(f, uint16_t(im.height)), U16(f, 0);
        U32(f, im.req);
        const uint8_t tail[4] = {im.type, im.psm, im.xferPsm,
                                 uint8_t((count & 0x7F) | (im.tcc ? 0x80 : 0))};
        Put(f, tail, 4);
    }
    if (im.type >= 4 && im.type <= 7) {
        const uint32_t bytes = uint32_t(im.palettePacket.size() + 15) / 16 * 16;
        U32(f, bytes + 16), U16(f, im.paletteVram), U16(f, 0), U16(f, im.clutWidth), U16(f, 0);
        U16(f, im.cpsm), U16(f, 0);
        Put(f, im.palettePacket.data(), im.palettePacket.size());
        f.resize(f.size() + (bytes - im.palettePacket.size()), 0);
    }
    const uint32_t headSize = im.version == 0 ? 16 : 20;
    for (const PntLevel &l : im.levels) {
        const uint32_t bytes = uint32_t(l.packet.size() + 15) / 16 * 16;
        const uint32_t pad = l.pad >= 0 ? uint32_t(l.pad) : uint32_t(-(f.size() + headSize)) & 127;
        U32(f, l.blockSize >= 0 ? uint32_t(l.blockSize) : bytes + headSize);
        U32(f, l.offset), U32(f, l.tbw);
        if (im.version != 0)
            U32(f, l.xferWidth);
        U32(f, pad);
        f.resize(f.size() + pad, 0);
        if (levelAt)
            levelAt->push_back(f.size());
        Put(f, l.packet.data(), l.packet.size());
        f.resize(f.size() + (bytes - l.packet.size()), 0);
    }
    return f;
}

} // namespace zotools
