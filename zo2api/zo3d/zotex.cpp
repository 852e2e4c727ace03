// The texture table. Slots are searched from a cursor left on the slot last
// taken, wrapping once round the table. A slot created from a description
// owns its packets (built by the GS side in ps2txtr); a slot made from a
// ".pnt" image or in caller memory points into memory it does not own. Only
// ZoTexCreateLocked takes the lock hooks: the background loader creates
// textures while the main thread draws.
#include "zotex.h"

#include <cstring>

#include "ps2packet.h"
#include "ps2txtr.h"
#include "zo3d_state.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"
#include "zotex_local.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zothread.h"
#include "zoviewport.h"

// Keeps textures in a fixed array of slots and hands them out as ids counted from 1, so that 0 can
// mean failure. The create calls take a slot from FindFree, fill it and set the in-use flag last,
// so a failed build leaves the slot free. The table must be set up by ZoTexInit or
// ZoTexInitDefault before a create can succeed. Release looks at the ownership flag to decide
// whether memory is freed. Writing an image can move a texture into the caller's buffer, and the
// browser lays the used slots out as pages of tiles.
constinit ZoTexState ZoTexData{};

void ZoTexModuleReset() {
    Zo3dStateRenew(ZoTexData);
}

namespace {

ZoTexState &st = ZoTexData;

constexpr int kDefaultSlots = 1024;

// Ids run from 1 to slotCount, so 0 and ids out of range give null. The slot may still be free;
// InUse tests for that.
ZoTex *Slot(int id) {
    if (id < 1 || id > st.slotCount)
        return nullptr;
    return &st.slots[id - 1];
}

bool InUse(const ZoTex *t) {
    return t && (t->flags & ZOTEX_IN_USE);
}

// The first free slot from the cursor on (the cursor moves there), or -1.
int FindFree() {
    if (st.slotCount <= 0)
        return -1;
    // The cursor stays on the slot found, not one past it: if the create that follows fails, the
    // next search finds the same slot again, and if it succeeds, the search steps over it.
    int k = st.cursor;
    for (int n = 0; n < st.slotCount; n++) {
        if (!(st.slots[k].flags & ZOTEX_IN_USE)) {
            st.cursor = k;
            return k;
        }
        k = k + 1 == st.slotCount ? 0 : k + 1;
    }
    return -1;
}

// Rounds down: 256 gives 8 and 640 gives 9. Values of 1 or less give 0.
int Log2Floor(int v) {
    int n = 0;
    while (v > 1)
        v >>= 1, n++;
    return n;
}

// A checked little-endian view of a ".pnt" image.
struct Image {
    const uint8_t *base;
    uint32_t size;
    // Written as a subtraction after the first test so that at + bytes cannot overflow for large
    // values read from the image.
    bool Has(uint32_t at, uint32_t bytes) const { return at <= size && bytes <= size - at; }
    uint32_t U32(uint32_t at) const {
        // Copied bytewise because fields in the image need not be aligned for a direct load.
        uint32_t v;
        std::memcpy(&v, base + at, 4);
        return v;
    }
    uint16_t U16(uint32_t at) const {
        uint16_t v;
        std::memcpy(&v, base + at, 2);
        return v;
    }
};

// Fills gs from the image; false (nothing kept) when a count or a block
// does not fit the image.
bool ReadImage(const Image &im, ZoTexDesc *desc, ZoTexGs *gs) {
    if (!im.Has(0, 16))
        return false;
    const uint16_t version = im.U16(2);
    const uint8_t *h = im.base;
    uint32_t levels, headSize;
    // The two layouts are told apart by bytes 2 and 3. In the older one they are the upper half of
    // a 32-bit width and so 0 for widths below 65536; version 1 has a 16-bit width there and its
    // version number after it.
    if (version == 1) {
        desc->width = im.U16(0);
        desc->height = im.U16(4);
        gs->req = uint16_t(im.U32(8));
        gs->psm = h[13];
        gs->xferPsm = h[14];
        levels = h[15] & 0x7F;
        gs->tcc = h[15] >> 7;
        headSize = 20;
    } else {
        desc->width = int32_t(im.U32(0));
        desc->height = int32_t(im.U32(4));
        gs->req = im.U16(8);
        gs->psm = gs->xferPsm = h[13];
        levels = h[14];
        gs->tcc = h[15];
        headSize = 16;
    }
    desc->type = h[12];
    if (levels > uint32_t(ZOTEX_LEVELS)) {
        ZO_DEBUGMSG("ZoTexCreateFromData - %u levels, at most %d", levels, ZOTEX_LEVELS);
        return false;
    }
    gs->levels = uint8_t(levels);
    // The description counts the levels beyond the first, the GS record counts them all: 4 levels
    // are stored as 3 here.
    desc->levels = uint16_t(levels ? levels - 1 : 0);
    uint32_t at = 16;
    if (desc->type >= 4 && desc->type <= 7) {
        // The block's stored size includes its own 16-byte header, so anything below 16 is refused
        // before 16 is subtracted. A 1024-byte palette has a stored size of 1040.
        if (!im.Has(at, 16) || im.U32(at) < 16 || !im.Has(at, im.U32(at))) {
            ZO_DEBUGMSG("ZoTexCreateFromData - palette block past the image");
            return false;
        }
        gs->palettePacket = const_cast<uint8_t *>(im.base + at + 16);
        gs->paletteVram = im.U16(at + 4);
        gs->clutWidth = im.U16(at + 8);
        gs->cpsm = im.U16(at + 12);
        gs->paletteSize = uint16_t(im.U32(at) - 16);
        at += im.U32(at);
    }
    for (uint32_t n = 0; n < levels; n++) {
        if (!im.Has(at, headSize)) {
            ZO_DEBUGMSG("ZoTexCreateFromData - level %u past the image", n);
            return false;
        }
        // The last word of either level header is the padding between header and packet. The block
        // size covers header and packet but not that padding.
        const uint32_t block = im.U32(at), pad = im.U32(at + headSize - 4);
        const uint32_t packetAt = at + headSize + pad;
        // The order matters: the block size is checked before headSize is taken from it, and an
        // oversized pad is refused because it could have wrapped packetAt. The packet must also
        // start on a 16-byte address, so the image has to be loaded suitably aligned.
        if (block < headSize || pad > im.size || !im.Has(packetAt, block - headSize) ||
            (reinterpret_cast<uintptr_t>(im.base + packetAt) & 15)) {
            ZO_DEBUGMSG("ZoTexCreateFromData - level %u block past the image", n);
            return false;
        }
        gs->levelPacket[n] = const_cast<uint8_t *>(im.base + packetAt);
        gs->levelSize[n] = block - headSize;
        gs->offset[n] = im.U32(at + 4);
        gs->tbw[n] = uint16_t(im.U32(at + 8));
        gs->xferWidth[n] = version == 1 ? uint16_t(im.U32(at + 12)) : gs->tbw[n];
        at = packetAt + (block - headSize);
    }
    gs->tw = uint16_t(Log2Floor(desc->width));
    gs->th = uint16_t(Log2Floor(desc->height));
    return true;
}

uint32_t Round16(uint32_t v) {
    return (v + 15) & ~15u;
}

// Appends bytes to the image being written; false past the buffer.
struct Writer {
    uint8_t *base, *at, *end;
    bool Put(const void *src, uint32_t bytes) {
        // A write that would fill the buffer to its last byte is refused too, so a buffer must be
        // at least one byte larger than the image.
        if (uint32_t(end - at) <= bytes) {
            ZO_ERROR("Recovery buffer overflow");
            return false;
        }
        if (src)
            std::memcpy(at, src, bytes);
        else
            std::memset(at, 0, bytes);
        at += bytes;
        return true;
    }
    // bytes from src, then zeros up to a whole quadword
    bool PutPadded(const void *src, uint32_t bytes) {
        const uint32_t whole = Round16(bytes);
        // Clears the whole padded area first and then copies over its start, so src is read for
        // bytes and not for the rounded length.
        if (!Put(nullptr, whole))
            return false;
        std::memcpy(at - whole, src, bytes);
        return true;
    }
};

} // namespace

// Releases the textures of a table already set up before the slots are replaced, so the old slot
// memory must still be readable at this point.
void ZoTexInit(uint32_t *poolCursor, int count) {
    if (st.setUp)
        ZoTexReleaseAll();
    st.slots = ZoCarve<ZoTex>(poolCursor, size_t(count), 16);
    st.slotCount = count;
    if (count > 0)
        std::memset(st.slots, 0, size_t(count) * sizeof(ZoTex));
    st.cursor = 0;
    st.setUp = true;
    st.browseStarted = false;
    ZoTexVramInit();
}

void ZoTexInitDefault() {
    // The pool is allocated once and used again by later calls; if the allocation fails, the
    // present table is left as it is.
    if (!st.defaultPool)
        st.defaultPool = static_cast<ZoTex *>(ZO_MALLOC(kDefaultSlots * int(sizeof(ZoTex))));
    if (!st.defaultPool)
        return;
    uint32_t c = ZoAddr(st.defaultPool);
    ZoTexInit(&c, kDefaultSlots);
}

int ZoTexCreateLocked(const ZoTexDesc *desc, uint32_t *memCursor, uint32_t *memLimit) {
    ZoLockHook();
    const int k = FindFree();
    bool built = false;
    if (k >= 0) {
        ZoTex *t = &st.slots[k];
        std::memset(t, 0, sizeof *t);
        if (desc)
            t->desc = *desc;
        // Has to lie inside the lock: the external memory range is a module-wide setting, and it
        // is taken back below on success and failure alike before the lock is released.
        if (memCursor)
            ZoMemExternalSet(memCursor, memLimit);
        built = ZoTexBuildGs(&t->desc, &t->gs) != 0;
        if (built) {
            // The pixels belong to the caller and are needed just for the build; forgetting them
            // keeps ZoTexRelease from freeing them.
            t->desc.pixels = nullptr;
            t->flags |= ZOTEX_IN_USE;
            // Packets built in caller memory, or a slot made without a description, must not be
            // freed by ZoTexRelease.
            if (memCursor || !desc)
                t->flags |= ZOTEX_NOT_OWNED;
        }
    }
    ZoMemExternalSet(nullptr, nullptr);
    ZoUnlockHook();
    if (!built) {
        ZO_ERROR("Unable to allocate texture");
        return 0;
    }
    return k + 1;
}

int ZoTexCreateEmpty(const ZoTexDesc *desc) {
    return ZoTexCreateLocked(desc, nullptr, nullptr);
}

// Does the work of ZoTexCreateLocked without the hooks, external memory or an error message. The
// caller must see to it that no other thread creates textures meanwhile.
int ZoTexCreateUnlocked(const ZoTexDesc *desc) {
    const int k = FindFree();
    if (k < 0)
        return 0;
    ZoTex *t = &st.slots[k];
    std::memset(t, 0, sizeof *t);
    if (desc)
        t->desc = *desc;
    if (!ZoTexBuildGs(&t->desc, &t->gs))
        return 0;
    t->desc.pixels = nullptr;
    t->flags |= ZOTEX_IN_USE;
    if (!desc)
        t->flags |= ZOTEX_NOT_OWNED;
    return k + 1;
}

// Reads into local records and copies them to the slot after the whole image has passed, so a bad
// image leaves the slot unchanged. The slot points into the image, which must stay in place for as
// long as the texture is used.
int ZoTexCreateFromData(const void *image, uint32_t size) {
    const int k = FindFree();
    if (k < 0 || !image)
        return 0;
    const Image im{static_cast<const uint8_t *>(image), size};
    if (im.Has(0, 16) && im.U16(2) > 1)
        return 0;
    ZoTexDesc desc{};
    ZoTexGs gs{};
    if (!ReadImage(im, &desc, &gs))
        return 0;
    ZoTex *t = &st.slots[k];
    std::memset(t, 0, sizeof *t);
    t->desc = desc;
    t->gs = gs;
    t->flags = ZOTEX_IN_USE | ZOTEX_NOT_OWNED;
    return k + 1;
}

int ZoTexReadPnt(const char *name, uint8_t **bufCursor, uint8_t *end) {
    char path[1024 + 8];
    const char *dot = std::strrchr(name, '.');
    const char *slash = std::strrchr(name, '/');
    size_t stem = std::strlen(name);
    // A dot counts as an extension if it comes after the last slash: "dir/tex.tga" becomes
    // "dir/tex.pnt", while "a.b/tex" keeps its folder and becomes "a.b/tex.pnt".
    if (dot && (!slash || dot > slash))
        stem = size_t(dot - name);
    if (stem > 1024 - 4)
        stem = 1024 - 4;
    std::memcpy(path, name, stem);
    std::memcpy(path + stem, ".pnt", 5);
    uint8_t *at = ZoAlignUp(*bufCursor, 16);
    if (at >= end)
        return 0;
    const int bytes = ZoFileLoadBuffer(path, at, int(end - at));
    if (bytes <= 0)
        return 0;
    *bufCursor = at + bytes;
    return ZoTexCreateFromData(at, uint32_t(bytes));
}

int ZoTexLoadPntBuffer(const char *name, void *buffer, int size, int *outSize) {
    uint8_t *b = static_cast<uint8_t *>(buffer);
    uint8_t *at = ZoAlignUp(b, 16);
    // The bytes skipped for alignment count towards outSize: a buffer whose address ends in 4
    // skips 12, so a 1000-byte file reports 1012 bytes used.
    const int skipped = int(at - b);
    if (size <= skipped)
        return 0;
    const int bytes = ZoFileLoadBuffer(name, at, size - skipped);
    if (outSize)
        *outSize = bytes > 0 ? bytes + skipped : 0;
    if (bytes <= 0)
        return 0;
    return ZoTexCreateFromData(at, uint32_t(bytes));
}

// Writes the chosen parts in the version 1 layout that ReadImage takes and returns the bytes
// written, or 0 on failure. A failure returns before the relocation step, so the slot then still
// uses its old packets.
int ZoTexWriteImage(int id, void *buffer, int size, int header, int palette, int levels,
                    int relocate) {
    ZoTex *t = Slot(id);
    if (!InUse(t))
        return 0;
    ZoTexGs *gs = &t->gs;
    Writer w{static_cast<uint8_t *>(buffer), static_cast<uint8_t *>(buffer),
             static_cast<uint8_t *>(buffer) + size};
    uint8_t *newPalette = nullptr, *newLevels[ZOTEX_LEVELS] = {};
    if (header) {
        uint8_t h[16] = {};
        const uint16_t width = uint16_t(t->desc.width), height = uint16_t(t->desc.height), one = 1;
        const uint32_t req = gs->req;
        std::memcpy(h, &width, 2), std::memcpy(h + 2, &one, 2), std::memcpy(h + 4, &height, 2);
        std::memcpy(h + 8, &req, 4);
        h[12] = uint8_t(t->desc.type), h[13] = gs->psm, h[14] = gs->xferPsm;
        h[15] = uint8_t((gs->levels & 0x7F) | (gs->tcc ? 0x80 : 0));
        if (!w.Put(h, 16))
            return 0;
    }
    if (palette && t->desc.type >= 4 && t->desc.type <= 7 && gs->palettePacket) {
        const uint32_t bytes = Round16(gs->paletteSize);
        const uint32_t head[4] = {bytes + 16, gs->paletteVram, gs->clutWidth, gs->cpsm};
        if (!w.Put(head, 16))
            return 0;
        newPalette = w.at;
        if (!w.PutPadded(gs->palettePacket, gs->paletteSize))
            return 0;
    }
    if (levels) {
        for (int n = 0; n < gs->levels; n++) {
            if (!gs->levelPacket[n])
                continue;
            const uint32_t bytes = Round16(gs->levelSize[n]);
            // Pads so that the packet after the 20-byte header starts on a 128-byte address. If
            // w.at is 32 past such a boundary, the pad is 76, and 32 + 20 + 76 = 128. The result
            // depends on the buffer's address as well as on the texture.
            const uint32_t pad = uint32_t(-(uintptr_t(w.at) + 20)) & 127;
            const uint32_t head[5] = {bytes + 20, gs->offset[n], gs->tbw[n], gs->xferWidth[n], pad};
            if (!w.Put(head, 20) || !w.Put(nullptr, pad))
                return 0;
            newLevels[n] = w.at;
            if (!w.PutPadded(gs->levelPacket[n], gs->levelSize[n]))
                return 0;
        }
    }
    // Relocation moves every packet onto its copy, so it needs them all
    // written; the slot's own packets are freed first, since the slot can
    // never free memory inside the caller's buffer.
    const bool hasPalette = t->desc.type >= 4 && t->desc.type <= 7 && gs->palettePacket;
    // A palette that exists but was not written blocks the move, since its pointer would be lost.
    if (relocate && levels && (palette || !hasPalette)) {
        if (!(t->flags & ZOTEX_NOT_OWNED))
            ZoTexFreeGs(gs);
        gs->palettePacket = newPalette;
        for (int n = 0; n < ZOTEX_LEVELS; n++)
            gs->levelPacket[n] = newLevels[n];
        t->flags |= ZOTEX_NOT_OWNED;
    }
    return int(w.at - w.base);
}

int ZoTexWriteImageAll(int id, void *buffer, int size, int *out) {
    const int bytes = ZoTexWriteImage(id, buffer, size, 1, 1, 1, 1);
    if (out)
        *out = bytes;
    return bytes;
}

// Does nothing for a slot that is not in use, so a second release of the same id is harmless while
// the slot has not been taken again.
void ZoTexRelease(int id) {
    ZoTex *t = Slot(id);
    if (!InUse(t))
        return;
    if (!(t->flags & ZOTEX_NOT_OWNED)) {
        if (t->desc.pixels)
            ZO_FREE(t->desc.pixels);
        t->desc.pixels = nullptr;
        ZoTexFreeGs(&t->gs);
    }
    t->flags &= ~ZOTEX_IN_USE;
}

void ZoTexReleaseAll() {
    for (int k = 0; k < st.slotCount; k++)
        ZoTexRelease(k + 1);
    st.cursor = 0;
    st.setUp = false;
}

// Lowers the count kept in the masked bits and leaves the other flags alone. Reaching 0 does not
// release the texture; the caller gets the new count and decides.
int ZoTexDecRef(int id) {
    ZoTex *t = Slot(id);
    if (!t)
        return 0;
    const uint64_t count = ((t->flags & ZOTEX_COUNT_MASK) - 1) & ZOTEX_COUNT_MASK;
    t->flags = (t->flags & ~ZOTEX_COUNT_MASK) | count;
    return int(count);
}

int ZoTexGetWidth(int id) {
    const ZoTex *t = Slot(id);
    return t ? t->desc.width : 0;
}

int ZoTexGetHeight(int id) {
    const ZoTex *t = Slot(id);
    return t ? t->desc.height : 0;
}

// Writes null to both outputs for an id that is out of range or not in use, unlike the size
// getters, which check the range alone.
int ZoTexGetRecords(int id, ZoTex **tex, ZoTexGs **gs) {
    ZoTex *t = Slot(id);
    const bool used = InUse(t);
    if (tex)
        *tex = used ? t : nullptr;
    if (gs)
        *gs = used ? &t->gs : nullptr;
    return used ? 1 : 0;
}

int ZoTexBitsPerPixel(uint32_t type) {
    switch (type) {
    case 0:
    case 1:
        return 16;
    case 2:
        return 24;
    case 3:
        return 32;
    case 4:
        return 4;
    case 5:
    case 20:
        return 8;
    default:
        return 0;
    }
}

// A type without a listed bit depth gives 0 bytes. At 4 bits, 64 by 64 texels take 4096 * 4 / 8 =
// 2048 bytes.
int ZoTexImageBytes(uint32_t type, int width, int height) {
    if (type >= 21)
        return 0;
    return width * height * ZoTexBitsPerPixel(type) / 8;
}

namespace {

const char *const kAlphaModeNames[8] = {
    "ZOMTL_ALPHAOFF",     "ZOMTL_ALPHAMOD",    "ZOMTL_ALPHAADD",   "ZOMTL_ALPHASUB",
    "ZOMTL_ALPHALIGHTEN", "ZOMTL_ALPHADARKEN", "ZOMTL_ALPHASCALE", "ZOMTL_ALPHAMODTXT",
};

// Tiles are laid out in screen fractions inside 0.1 .. 0.9 of the view.
constexpr float kBrowseEdge = 0.1f, kBrowseLimit = 0.9f, kBrowseRowGap = 0.01f;

void BrowseTile(int tile, const ZoTex &t, int id, int alphaMode, float scale, float x, float y,
                float w, float h) {
    // Materials are made the first time a tile number is needed and then kept. Tiles on a page
    // count up from 0, so none is skipped, and one that could not be made stays null and is not
    // tried again.
    if (tile >= st.browseMade) {
        st.browseMtls[tile] = ZoMtlCreate(1);
        st.browseMade = tile + 1;
    }
    ZoMtl *m = st.browseMtls[tile];
    if (!m)
        return;
    m->texture = id;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->lodBias = 0;
    m->lodShift = 0;
    // Only types that carry alpha are blended.
    const uint32_t type = t.desc.type;
    const bool alpha = type == 1 || (type >= 3 && type <= 7);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, alpha ? uint32_t(alphaMode) : 0);
    // Texels as they are: point sampling, clamped at the edges.
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_FILTER, 0);
    m->attr = ZoMtlSet(ZoMtlSet(m->attr, ZOMTL_A_WRAPU, 1), ZOMTL_A_WRAPV, 1);
    ZoMtlUpdate(m);
    const ZoScreenRect r = {x, y, w, h, scale, 0.0f, 0.0f, 1.0f, 1.0f, m};
    ZoRndrScreenRect(&r);
}

} // namespace

void ZoTexBrowse(int page, int alphaMode, float scale) {
    if (!st.browseStarted) {
        // ZoTexInit clears browseStarted, so the first call after a new setup drops the old
        // material pointers and makes new ones.
        std::memset(st.browseMtls, 0, sizeof st.browseMtls);
        st.browseMade = 0;
        st.browseStarted = true;
    }
    if (page < 0)
        return;
    float x = kBrowseEdge, y = kBrowseEdge, rowHeight = 0.0f;
    int onPage = 0, current = 0;
    // Earlier pages are laid out without being drawn, because where a page starts depends on the
    // sizes of the textures before it. The loop ends once the wanted page is passed.
    for (int i = 0; i < st.slotCount && current <= page; i++) {
        const ZoTex &t = st.slots[i];
        if (!InUse(&t))
            continue;
        const float w = ZoViewportUnscaleX(float(t.desc.width * 16));
        const float h = ZoViewportUnscaleY(float(t.desc.height * 8));
        // With tiles 0.3 wide, the first two stand at 0.1 and 0.4; a third at 0.7 would reach 1.0,
        // so it starts a new row. A tile already at the left edge stays there even if it is too
        // wide.
        if (x + w >= kBrowseLimit && x > kBrowseEdge) {
            x = kBrowseEdge;
            y += rowHeight + kBrowseRowGap;
            rowHeight = 0.0f;
        }
        // A page takes at least one tile, however large.
        if (onPage == kZoTexBrowseTiles || (y + h >= kBrowseLimit && onPage > 0)) {
            ++current;
            onPage = 0;
            x = y = kBrowseEdge;
            rowHeight = 0.0f;
        }
        if (current == page)
            BrowseTile(onPage, t, i + 1, alphaMode, scale, x, y, w, h);
        x += w;
        rowHeight = h > rowHeight ? h : rowHeight;
        ++onPage;
    }
    if (alphaMode >= 0 && alphaMode < 8)
        ZoQFntDebugPrintf(32, 32, 0, "Alpha mode - %s", kAlphaModeNames[alphaMode]);
}
