// The display-list back end: material packet items, per-frame item regions
// in the frame packet buffer, and the frame lists linked into the render
// streams of the slots' materials.
#include <cstring>

#include "ps2dma.h"
#include "ps2txtr.h"
#include "zotex.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr.h"

#include "../zodlist_local.h"
#include "zodlist_ps2_local.h"

DListPs2State dlistPs2;
uint8_t **&ZoDListPS2Cursor = dlistPs2.cursor;
uint8_t *&ZoDListPS2CursorEnd = dlistPs2.cursorEnd;

namespace {
ZoDmaTag *TagAt(uint32_t addr) {
    return ZoPtr<ZoDmaTag>(addr);
}
// A DMA tag's ID (ZoDmaId), read and replaced.
int TagId(const ZoDmaTag *t) {
    return int(ZoDmaIdOfByte(t->id));
}
void SetTagId(ZoDmaTag *t, uint32_t id) {
    t->id = uint8_t((t->id & ~ZoDmaIdByte(7)) | ZoDmaIdByte(id));
}
void Item(ZoDmaTag *item, uint8_t code, uint8_t id, uint32_t addr) {
    ZoDlistItem(item, code, id, addr);
}
// Whether bytes fit at at: checked (with the overflow report) only when the
// cursor is the frame packet buffer's; other buffers are their owners' to size.
bool Room(uint8_t **cursor, const void *at, int bytes) {
    return cursor != &ZoRndrPacketCursor || ZoRndrPacketRoom(at, bytes);
}
// The packet cursor, aligned, with room for bytes; null after the overflow report.
ZoDmaTag *Reserve(uint8_t **cursor, int bytes) {
    uint8_t *at = ZoAlignUp(*cursor, 16);
    if (!Room(cursor, at, bytes))
        return nullptr;
    *cursor = at;
    return reinterpret_cast<ZoDmaTag *>(at);
}
} // namespace

ZoMtl *ZoDListPS2DefaultMtl() {
    return ZoDisplayListsManager.defaultMtl;
}

void ZoDListPS2Init(uint8_t **poolTop, uint8_t *poolEnd) {
    ZoDisplayListManager &m = ZoDisplayListsManager;
    m.sceneCount = 0;
    m.head = nullptr;
    m.extraHead = nullptr;
    ZoDListPS2Cursor = &ZoRndrPacketCursor;
    if (poolTop && *poolTop) {
        if (ZoAlignUp(*poolTop, 16) + sizeof(ZoMtl) + ZODLIST_POOL_BYTES > poolEnd) {
            ZO_ERROR("Material upload overflow.");
            return;
        }
        m.defaultMtl = ZoMtlCreateInBuffer(0, poolTop);
        ZoMtlUpdate(m.defaultMtl);
        ZoDisplayListsInit(poolTop);
        ZoDisplaySortSlotsInit(poolTop, ZODLIST_SORT_SLOTS);
    }
    ZoDisplayListsFixUp();
    ZoDisplayListsFlipBuffers();
}

void ZoDListPS2DummyTag(ZoDmaTag *item) {
    Item(item, ZODL_DUMMY, ZODL_TAG_CNT, 0);
}

// ---- Texture uploads ----
// A textured material's packet calls two chains built once beside it: the
// palette into the window below block 0x3000 and the levels downward from
// the top of video memory, each level's prebuilt transfer packet referenced
// rather than copied. The texture's TEX0 group closes the level chain.

namespace {
constexpr uint32_t kClutWindow = 0x3000, kTextureWindow = 0x4000;
constexpr int kClutChainBytes = 6 * 16;
constexpr int kChainLimit = 64 * 1024; // walks of built chains stop here

bool HasLevels(const ZoTexGs *gs) {
    for (int n = 0; n < gs->levels && n < ZOTEX_LEVELS; n++)
        if (gs->levelPacket[n])
            return true;
    return false;
}

// The tags of level n's packet: its CNT chunks and the first other tag.
template <typename Fn> void EachLevelTag(const ZoTexGs *gs, int n, Fn fn) {
    const uint8_t *p = gs->levelPacket[n];
    for (uint32_t at = 0; at + 16 <= gs->levelSize[n];) {
        const ZoDmaTag *t = reinterpret_cast<const ZoDmaTag *>(p + at);
        fn(t);
        if (TagId(t) != ZODMA_CNT)
            return;
        at += 16 + 16u * t->qwc;
    }
}

// Whether the prebuilt packets the chains reference lie within their memory
// (a texture image read from a file may claim more).
bool PacketsFit(const ZoTexGs *gs) {
    if (gs->palettePacket &&
        16u + 16u * reinterpret_cast<const ZoDmaTag *>(gs->palettePacket)->qwc > gs->paletteSize)
        return false;
    bool fit = true;
    for (int n = 0; n < gs->levels && n < ZOTEX_LEVELS; n++)
        if (gs->levelPacket[n]) {
            uint32_t end = 0;
            bool closed = false;
            EachLevelTag(gs, n, [&](const ZoDmaTag *t) {
                end = uint32_t(reinterpret_cast<const uint8_t *>(t) - gs->levelPacket[n]) + 16 +
                      16u * t->qwc;
                closed = TagId(t) != ZODMA_CNT;
            });
            fit = fit && closed && end <= gs->levelSize[n];
        }
    return fit;
}

// The texture's records when its uploads can be built; a report for packets
// that do not fit.
ZoTexGs *UploadableGs(int texture) {
    ZoTexGs *gs = nullptr;
    if (texture > 0)
        ZoTexGetRecords(texture, nullptr, &gs);
    if (gs && !PacketsFit(gs)) {
        ZO_WARNING("Texture %d has upload packets past their memory.", texture);
        return nullptr;
    }
    return gs;
}

int TextureChainBytes(const ZoTexGs *gs) {
    // The closing tag, its GIF tag and the registers of ZoTexWriteTex0Regs.
    const int regs = 2 + (gs->clutWidth != 0) + (gs->alphaExp == 1 || gs->alphaExp == 2) +
                     (gs->levels >= 2) + (gs->levels >= 5);
    int bytes = (2 + regs) * 16;
    for (int n = 0; n < gs->levels && n < ZOTEX_LEVELS; n++)
        if (gs->levelPacket[n]) {
            bytes += 4 * 16;
            EachLevelTag(gs, n, [&](const ZoDmaTag *) { bytes += 16; });
        }
    return bytes;
}

// Bytes of a built chain up to its RET, or -1 for anything else.
int BuiltChainBytes(const ZoDmaTag *t) {
    for (int bytes = 0; bytes < kChainLimit; t++) {
        switch (TagId(t)) {
        case ZODMA_CNT:
            bytes += 16 * t->qwc;
            t += t->qwc;
            break;
        case ZODMA_REF:
            break;
        case ZODMA_RET:
            return bytes + 16 * (1 + t->qwc);
        default:
            return -1;
        }
        bytes += 16;
    }
    return -1;
}

// Room for a chain at the display-list cursor; null after the report.
ZoDmaTag *ReserveChain(int bytes) {
    uint8_t *at = ZoAlignUp(*ZoDListPS2Cursor, 16);
    if (ZoDListPS2CursorEnd && (at > ZoDListPS2CursorEnd || ZoDListPS2CursorEnd - at < bytes)) {
        ZO_ERROR("Material upload overflow.");
        return nullptr;
    }
    return Reserve(ZoDListPS2Cursor, bytes);
}

// A copy of tag as a REF to the data behind it.
ZoDmaTag *RefTo(ZoDmaTag *at, const ZoDmaTag *tag) {
    *at = *tag;
    SetTagId(at, ZODMA_REF);
    at->addr = ZoAddr(tag + 1);
    return at + 1;
}
} // namespace

uint8_t *ZoDListPS2ClutChain(uint8_t *at, ZoTexGs *gs, uint32_t top) {
    gs->highaddr = uint16_t(top);
    gs->cbp = uint16_t(top - gs->paletteVram / 256);
    ZoDmaTag *t = static_cast<ZoDmaTag *>(ZoTexWritePaletteBlit(at, gs, ZODMA_TXTRLOAD));
    t = RefTo(t, reinterpret_cast<const ZoDmaTag *>(gs->palettePacket));
    Item(t, 0, ZoDmaIdByte(ZODMA_RET), 0);
    return reinterpret_cast<uint8_t *>(t + 1);
}

uint8_t *ZoDListPS2TextureChain(uint8_t *at, ZoTexGs *gs, uint32_t top) {
    if (!gs->palettePacket)
        gs->highaddr = uint16_t(top);
    int placed = 0;
    for (int n = 0; n < gs->levels && n < ZOTEX_LEVELS; n++) {
        if (!gs->levelPacket[n])
            continue;
        ZoTexPlaceLevel(gs, n, &top, &placed);
        ZoDmaTag *t = static_cast<ZoDmaTag *>(ZoTexWriteLevelBlit(at, gs, n));
        EachLevelTag(gs, n, [&](const ZoDmaTag *src) { t = RefTo(t, src); });
        at = reinterpret_cast<uint8_t *>(t);
    }
    gs->lowaddr = uint16_t(top);
    return static_cast<uint8_t *>(ZoTexWriteSelectBlock(at, gs, nullptr, 0, ZODMA_RET));
}

void ZoDListPS2ClutUploadTag(ZoDmaTag *item, int texture) {
    ZoTexGs *gs = UploadableGs(texture);
    ZoDmaTag *at = gs && gs->palettePacket ? ReserveChain(kClutChainBytes) : nullptr;
    if (!at) {
        ZoDListPS2DummyTag(item);
        return;
    }
    *ZoDListPS2Cursor = ZoDListPS2ClutChain(reinterpret_cast<uint8_t *>(at), gs,
                                            kClutWindow + gs->paletteVram / 256);
    Item(item, ZODL_CLUT, ZODL_TAG_CALL, ZoAddr(at));
}

void ZoDListPS2TxtrLoadTag(ZoDmaTag *item, int texture) {
    ZoTexGs *gs = UploadableGs(texture);
    ZoDmaTag *at = gs && HasLevels(gs) ? ReserveChain(TextureChainBytes(gs)) : nullptr;
    if (!at) {
        ZoDListPS2DummyTag(item);
        return;
    }
    *ZoDListPS2Cursor = ZoDListPS2TextureChain(reinterpret_cast<uint8_t *>(at), gs, kTextureWindow);
    Item(item, ZODL_TXTRLOAD, ZODL_TAG_CALL, ZoAddr(at));
}

void ZoDListPS2RefreshUploads(ZoMtl *mtl) {
    ZoTexGs *gs = UploadableGs(mtl->texture);
    ZoDisplayBlock *b = ZoPtr<ZoDisplayBlock>(mtl->renderState[1]);
    if (!gs || !b || !b->scene)
        return;
    b->uploadMask = -1;
    if (!b->packet)
        return;
    // In place: a chain is rebuilt only where the one built before leaves room.
    ZoDmaTag *clut = TagAt(b->packet[1].addr), *levels = TagAt(b->packet[2].addr);
    if (b->packet[1].mark == ZODL_CLUT && clut && gs->palettePacket) {
        if (BuiltChainBytes(clut) >= kClutChainBytes)
            ZoDListPS2ClutChain(reinterpret_cast<uint8_t *>(clut), gs,
                                kClutWindow + gs->paletteVram / 256);
        else
            ZO_WARNING("Palette upload no longer fits its chain.");
    }
    if (b->packet[2].mark == ZODL_TXTRLOAD && levels && HasLevels(gs)) {
        if (BuiltChainBytes(levels) >= TextureChainBytes(gs))
            ZoDListPS2TextureChain(reinterpret_cast<uint8_t *>(levels), gs, kTextureWindow);
        else
            ZO_WARNING("Texture upload no longer fits its chain.");
    }
}

void *ZoDListPS2PassThrough(const void *, void *value) {
    return value;
}

void ZoDListPS2MtlTag(ZoDmaTag *item, ZoMtl *mtl) {
    Item(item, ZODL_MTL, ZODL_TAG_CALL, ZoAddr(mtl));
    // The material's second render-state word holds its block.
    if (ZoDisplayBlock *b = ZoPtr<ZoDisplayBlock>(mtl->renderState[1]))
        b->uploadMask = -1;
}

void ZoDListPS2MicrocodeTag(ZoDmaTag *item, ZoMtl *mtl) {
    Item(item, ZODL_MTL_MICROCODE, ZODL_TAG_CALL, ZoAddr(mtl->stream.program));
}

int ZoDListPS2LightingMode(const ZoMtl *mtl) {
    static const int modes[4] = {0, 1, 4, 4};
    const int w = ZoRndrStatWantedLight(mtl);
    return w == 0 ? 0 : modes[w];
}

void ZoDListPS2LightStateTag(ZoDmaTag *item, ZoMtl *mtl) {
    // The current record's packet for the light state the material wants;
    // none wanted, or none made yet, leaves an empty CNT of the same code.
    const ZoRndrStatRecord *r = ZoRndrStatCurrent();
    const int w = ZoRndrStatWantedLight(mtl);
    const void *packet = r && w ? ZoRndrStatPacketOf(r, w) : nullptr;
    Item(item, ZODL_LIGHT_STATE, packet ? ZODL_TAG_CALL : ZODL_TAG_CNT, ZoAddr(packet));
}

uint8_t **ZoDListPS2OpenBlock(ZoDisplayBlock *block, int n) {
    ZoDmaTag *at = Reserve(ZoDListPS2Cursor, (n + 1) * 16);
    if (!at)
        return ZoDListPS2Cursor;
    block->current->addr = ZoAddr(at);
    block->regionPos = at;
    ZoDmaTag *close = at + n;
    // Back behind the link item (a dynamic block's material packet ends
    // there; a loaded block has no packet of its own).
    const ZoDmaTag *back = block->link     ? block->link + 1
                           : block->packet ? block->packet + 7
                                           : nullptr;
    Item(close, ZODL_NEXT, ZODL_TAG_NEXT, ZoAddr(back));
    block->current = close;
    *ZoDListPS2Cursor = reinterpret_cast<uint8_t *>(close + 1);
    return ZoDListPS2Cursor;
}

ZoDmaTag *ZoDListPS2AddCallTag(ZoDisplayBlock *block, int code, const void *address) {
    ZoDmaTag *item = block->regionPos;
    Item(item, uint8_t(code), ZODL_TAG_CALL, ZoAddr(address));
    block->regionPos = item + 1;
    return item;
}

uint8_t **ZoDListPS2AppendCall(ZoDisplayBlock *block, int code, const void *address) {
    const ZoDmaTag *before = block->current;
    ZoDListPS2OpenBlock(block, 1);
    if (block->current == before)
        return nullptr; // no room for the region: reported, nothing written
    ZoDmaTag *item = block->regionPos;
    ZoDListPS2AddCallTag(block, code, address ? address : block->current + 1);
    if (!address && item == block->current - 1)
        return ZoDListPS2Cursor;
    return nullptr;
}

void *ZoDListPS2AddMatrix(uint8_t **cursor, const VuMtx *matrix, const ZoMtl *mtl) {
    ZoDmaTag *tag = Reserve(cursor, 7 * 16);
    if (!tag)
        return nullptr;
    ZoDlistItem(tag, ZODL_MTXLOAD, ZODL_TAG_RET, 0);
    tag->qwc = 6;
    tag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 4, 0);
    std::memcpy(tag + 1, matrix, 64);
    uint32_t *w = reinterpret_cast<uint32_t *>(tag + 5);
    w[0] = ZoVifUnpack(ZOVIF_V4_16, 1, 23);
    w[1] = uint32_t(ZoDListPS2LightingMode(mtl));
    w[2] = 0;
    w[3] = ZoVifMscal(0);
    w[4] = ZOVIF_CODE_MSCNT;
    w[5] = w[6] = w[7] = 0;
    *cursor = reinterpret_cast<uint8_t *>(tag + 7);
    return tag;
}

// The face-on and spare matrix packets are the same matrix load.
void *ZoDListPS2AddMatrix2(uint8_t **cursor, const VuMtx *matrix, const ZoMtl *mtl) {
    return ZoDListPS2AddMatrix(cursor, matrix, mtl);
}
void *ZoDListPS2AddMatrix3(uint8_t **cursor, const VuMtx *matrix, const ZoMtl *mtl) {
    return ZoDListPS2AddMatrix(cursor, matrix, mtl);
}

ZoDmaTag *ZoDListPS2BuildFrameList(ZoDisplaySlot *slot, uint8_t **cursor) {
    ZoDmaTag *head = Reserve(cursor, 4 * 16);
    if (!head)
        return nullptr;
    std::memset(head, 0, 3 * 16);
    uint32_t *hw = reinterpret_cast<uint32_t *>(head);
    ZoDmaTag *out = head + 3;
    hw[0] = uint32_t(slot->key);
    hw[1] = ZoAddr(out);
    hw[5] = 2;
    hw[6] = ZoAddr(slot->sortMtl);
    hw[7] = ZoAddr(slot->scene);
    ZoDisplayScene *scene = slot->scene;
    int copied = 0;
    auto put = [&](const ZoDmaTag &t) -> bool {
        if (!Room(cursor, out, 32))
            return false;
        *out++ = t;
        copied++;
        return true;
    };
    for (int k = 0; scene && scene->blocks && k < slot->blockCount; k++) {
        const int bi = slot->firstBlock + k;
        if (bi >= scene->blockCount)
            break;
        ZoDisplayBlock *b = scene->blocks[bi];
        if (!b || b->start == b->current || !b->packet)
            continue;
        for (int i = 0; i < 6; i++) {
            ZoDmaTag t = b->packet[i];
            if ((t.mark == ZODL_MTL_CLIP && t.id == ZODL_TAG_NEXT) || t.mark == ZODL_LIGHT_STATE)
                t.id = ZODL_TAG_CNT;
            put(t);
        }
        // The regions were written by this frame; a walk longer than the
        // packet buffer can hold means a broken chain and stops.
        const ZoDmaTag *t = b->start;
        for (int steps = 0; t && t != b->current && steps < (1 << 20); steps++) {
            if (t->id == ZODL_TAG_NEXT)
                t = TagAt(t->addr);
            else if (t->id == ZODL_TAG_CALL) {
                if (!put(*t))
                    break;
                t++;
            } else
                t++;
        }
        ZoDisplayBlockReset(b);
    }
    Item(out, ZODL_TERMINATE, ZODL_TAG_RET, 0);
    *cursor = reinterpret_cast<uint8_t *>(out + 1);
    return copied ? head : nullptr;
}

namespace {
void LinkList(ZoDisplaySlot *slot, const void *list) {
    ZoMtl *m = slot->sortMtl;
    if (!m)
        return;
    ZoRndrSetModelMatrix(&ZoMtxIdentityConst, 0);
    ZoRndrStream *s = &m->stream;
    ZoRndrCurrentStream = s;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamLinkView(s);
    ZoRndrStreamLinkMatrix(s, 0);
    // The call follows the view and matrix packets just appended at the
    // stream's tail (the packet cursor has not moved past them yet).
    if (!ZoRndrPacketRoom(s->tail, 32))
        return;
    ZoDmaTag *call = reinterpret_cast<ZoDmaTag *>(s->tail);
    Item(call, ZODL_DLIST, ZODL_TAG_CALL, ZoAddr(list));
    s->tail = reinterpret_cast<uint32_t *>(call + 1);
    ZoRndrStreamClose(s);
}
} // namespace

void ZoDListPS2RenderBlocks(ZoDisplayScene *scene) {
    if ((scene->flags & ZODS_DRAWN) && (scene->flags & ZODS_INSTANCED)) {
        for (int i = 0; i < scene->slotCount; i++) {
            ZoDmaTag *list = ZoDListPS2BuildFrameList(&scene->slots[i], &ZoRndrPacketCursor);
            if (list)
                LinkList(&scene->slots[i], list + 3);
        }
    }
    if (!(scene->flags & ZODS_BUILT) && (scene->flags & (ZODS_DRAWN | ZODS_CLIPPED)))
        for (int i = 0; i < scene->slotCount; i++)
            if (scene->slots[i].first)
                LinkList(&scene->slots[i], scene->slots[i].first);
}

int ZoDListPS2ItemName(const ZoDmaTag *item, char *text) {
    if (item->mark == ZODL_MTL_MICROCODE) {
        std::strcpy(text, item->id == ZODL_TAG_CNT ? "MTL_MICROCODE(CLIPPED)" : "MTL_MICROCODE");
        return 0;
    }
    if (item->mark == ZODL_LIGHT_STATE) {
        std::strcpy(text, "LIGHT_STATE      ");
        return 0;
    }
    return 1;
}

void ZoDListPS2WaitDma() {
    while (ZoDmaVif1Poll()) {
    }
}

uint8_t *ZoDListPS2Room(int bytes) {
    if (!ZoDListPS2Cursor || !*ZoDListPS2Cursor)
        return nullptr;
    return reinterpret_cast<uint8_t *>(Reserve(ZoDListPS2Cursor, bytes));
}

// Scene copies and per-draw geometry copies.

void ZoDListPS2CopyExtra(const ZoDisplayScene *from, ZoDisplayScene *to, uint8_t **cursor) {
    if (!from->backEnd) {
        to->backEnd = nullptr;
        return;
    }
    uint8_t *at = ZoAlignUp(*cursor, 4);
    std::memcpy(at, from->backEnd, 24);
    *cursor = at + 24;
    to->backEnd = at;
}

namespace {
// Copies a tag and its data quadwords to *out; false when the packet memory is full.
bool CopyPacket(uint8_t **cursor, ZoDmaTag **out, const ZoDmaTag *t, int quads) {
    if (!Room(cursor, *out, (quads + 1) * 16))
        return false;
    std::memcpy(*out, t, size_t(quads + 1) * 16);
    *out += quads + 1;
    return true;
}
} // namespace

ZoDmaTag *ZoDListPS2CopyGeomChain(uint8_t **cursor, uint32_t base, const ZoDmaTag *prebuilt,
                                  ZoDmaTag *source, ZoDmaTag **sourceEnd) {
    ZoDmaTag *start = Reserve(cursor, 32);
    if (!start)
        return nullptr;
    ZoDmaTag *out = start;
    if (prebuilt) {
        if (!CopyPacket(cursor, &out, prebuilt, prebuilt->qwc))
            return nullptr;
        start->id = ZoDmaIdByte(ZODMA_CNT);
        start->mark = ZODMA_GEOMCALL;
    } else {
        // No blend weights: VU1 99 gets a count of 0.
        ZoDmaTagWrite(out, 1, ZODMA_CNT, 0);
        out->vif[0] = ZOVIF_CODE_FLUSHA;
        out->vif[1] = ZoVifStcycl(1, 1);
        uint32_t *w = reinterpret_cast<uint32_t *>(out + 1);
        w[0] = ZoVifUnpack(ZOVIF_S_32, 1, 99);
        w[1] = w[2] = w[3] = 0;
        out += 2;
    }
    // A chain that runs on past what any geometry holds is broken.
    constexpr int kMaxSteps = 1 << 20;
    ZoDmaTag *t = source;
    for (int steps = 0; t && TagId(t) != ZODMA_RET; steps++) {
        if (steps >= kMaxSteps)
            return nullptr;
        switch (TagId(t)) {
        case ZODMA_CNT:
            if (!CopyPacket(cursor, &out, t, t->qwc))
                return nullptr;
            t += t->qwc + 1;
            break;
        case ZODMA_REF:
            if (!CopyPacket(cursor, &out, t, 0))
                return nullptr;
            out[-1].addr += base;
            t++;
            break;
        case ZODMA_CALL:
            if (TagId(t + 1) == ZODMA_CALL && t->addr) {
                ZoDmaTag *called = TagAt(t->addr);
                SetTagId(called, ZODMA_CNT);
            }
            t++;
            break;
        default:
            if (!CopyPacket(cursor, &out, t, 0))
                return nullptr;
            t++;
            break;
        }
    }
    if (!t || !CopyPacket(cursor, &out, t, 0))
        return nullptr;
    if (sourceEnd)
        *sourceEnd = t + 1;
    *cursor = reinterpret_cast<uint8_t *>(out);
    return start;
}
