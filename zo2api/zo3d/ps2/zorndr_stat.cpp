// Render-state tracking for display lists: what a block or a walk over
// material packets has loaded, the current record the renderer's setters
// renew, the state items a block is given, and the patch of a material
// packet's items. Versions are compared, never contents; every flip resets
// the current record, so nothing refers to an older frame's packets.
#include <cstring>

#include "zocamera.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zofxmtl.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"

using namespace zorndr;

// A public name for the word in the shared renderer state. It holds the areas uploaded since the
// last FLUSHA that ZoRndrStatPatchMtlPacket placed.
uint32_t &ZoRndrStatPendingUploads = rndr.stat.pendingUploads;

// Zero would be a valid version, so -1 stands for nothing loaded. Two reset states compare equal,
// and a block is given nothing until a setter moves a version on, from -1 to 0 the first time. The
// null program differs from any real one, so the first material loads its own.
void ZoRndrStatResetState(ZoRndrStatState *s) {
    std::memset(s, 0, sizeof *s);
    s->reserved0[0] = s->reserved0[1] = -1;
    s->texture = -1;
    s->reserved1 = -1;
    s->fadeVersion = -1;
    s->serial = -1;
    s->lightVersion = s->specVersion = s->fxVersion = s->cameraVersion = -1;
}

int ZoRndrStatWantedLight(const ZoMtl *m) {
    // The lighting attribute decides first and the effect type counts only for its other values:
    // lighting 1 with effect type 131 still gives 2.
    switch (ZoMtlGet(m->attr, ZOMTL_A_LIGHTING)) {
    case 0:
    case 3:
        return 1;
    case 1:
        return 2;
    default:
        return m->effectType == 131 ? 3 : 0;
    }
}

namespace {
// The version of the light state w (1 lights, 2 specular, 3 effect
// matrix), of a record read or written.
template <typename State> auto &Version(State *s, int w) {
    // Returns a reference, so the same call reads and assigns. Any w but 1 or 2 picks the effect
    // version, which is why callers leave on 0 before they get here.
    return w == 1 ? s->lightVersion : w == 2 ? s->specVersion : s->fxVersion;
}
} // namespace

void ZoRndrStatPatchMtlPacket(ZoRndrStatState *walk, ZoMtl *m, ZoDmaTag *p,
                              const ZoRndrStatRecord *scene, ZoDisplayBlock *block) {
    // The items sit at the same places for every material; untextured
    // materials keep their upload items as built.
    const int t = m->texture;
    if (t > 0) {
        // A one-time request: it is cleared as it is served, so the next walk does not rebuild the
        // uploads again.
        if (m->renderState[0]) {
            m->renderState[0] = 0;
            ZoDListPS2RefreshUploads(m);
        }
        if (walk->texture == t) {
            // The texture is already loaded by this walk. Turning CALL into CNT skips the chains
            // while the packet keeps its size and item places.
            p[1].id = p[2].id = ZODL_TAG_CNT;
        } else {
            // A DUMMY item (a texture without palette) has no chain to call:
            // it stays an empty CNT, whose VIF words still carry the FLUSHA.
            for (int k = 1; k <= 2; k++)
                p[k].id = p[k].mark == ZODL_DUMMY ? ZODL_TAG_CNT : ZODL_TAG_CALL;
            walk->texture = t;
            const uint32_t area = block ? uint32_t(block->uploadMask) : 0xFFFFFFFFu;
            // A flush is needed only when the new upload would overwrite an area that drawing may
            // still read. Pending 1 with area 1 flushes and leaves 1; pending 1 with area 2 goes
            // on without a wait and leaves 3. Without a block every area counts as touched.
            if (ZoRndrStatPendingUploads & area) {
                p[1].vif[0] = ZOVIF_CODE_FLUSHA;
                ZoRndrStatPendingUploads = 0;
            } else {
                p[1].vif[0] = 0;
            }
            ZoRndrStatPendingUploads |= area;
        }
    }
    if (p[4].mark != ZODL_MTL_MICROCODE) {
        ZO_ERROR("ucode out of sync.");
        return;
    }
    // Programs are compared by address. Loading one costs a CALL, so a run of materials with the
    // same program loads it once.
    if (walk->program != m->stream.program) {
        p[4].id = ZODL_TAG_CALL;
        walk->program = m->stream.program;
    } else {
        p[4].id = ZODL_TAG_CNT;
    }
    const int w = ZoRndrStatWantedLight(m);
    // The walk's light mode and version are left alone here: an unlit material loads no light
    // data, so a later lit one can still find its data in place.
    if (w == 0 || !scene) {
        p[5].id = ZODL_TAG_CNT;
        return;
    }
    // The version alone is not enough. Lights, specular and effect matrix all load from VU address
    // 12, so going from lights to specular and back needs a reload even when the light version has
    // not moved.
    if (walk->lightMode == w && Version(walk, w) == Version(&scene->state, w)) {
        p[5].id = ZODL_TAG_CNT;
        return;
    }
    walk->lightMode = int16_t(w);
    Version(walk, w) = Version(&scene->state, w);
    const void *packet = ZoRndrStatPacketOf(scene, w);
    // A record may hold no packet for this state; the item then stays an empty CNT, though the
    // walk counts the version as loaded.
    p[5].id = packet ? ZODL_TAG_CALL : ZODL_TAG_CNT;
    p[5].addr = ZoAddr(packet);
}

// The current record, the state packets and the block sync. Packets go at
// the display-list cursor; without a cursor (before start-up) none is made
// and the record's packet stays null, which blocks then never call. A
// record's camera and fade packets are made when a block first needs them.
namespace {
ZoRndrStatRecord &current = rndr.stat.current;
uint32_t &clipM2 = rndr.stat.clipM2;

uint8_t *Reserve(int quadwords) {
    // Only asks for room; the cursor stays put until Advance. A caller that gets null must leave
    // without advancing.
    return ZoDListPS2Room(quadwords * 16);
}
void Advance(void *end) {
    *ZoDListPS2Cursor = static_cast<uint8_t *>(end);
}

// A RET packet {tag with kind and VIF codes, data quadwords} at the cursor.
ZoDmaTag *OpenPacket(int quadwords, uint8_t kind, uint32_t vif0, uint32_t vif1) {
    uint8_t *at = Reserve(quadwords + 1);
    if (!at)
        return nullptr;
    ZoDmaTag *tag = reinterpret_cast<ZoDmaTag *>(at);
    ZoDlistItem(tag, kind, ZODL_TAG_RET, 0);
    tag->qwc = uint16_t(quadwords);
    tag->vif[0] = vif0;
    tag->vif[1] = vif1;
    // The cursor moves past the data before the data is written, so the caller has to fill exactly
    // the quadwords it asked for, starting at tag + 1.
    Advance(tag + 1 + quadwords);
    return tag;
}

// The writer moves its own pointer and the cursor follows it, so the count must cover all it
// writes, its tag included: 13 for lights is one tag and 12 of data.
const void *StatePacket(int quadwords, void (*write)(uint32_t **)) {
    uint8_t *at = Reserve(quadwords);
    if (!at)
        return nullptr;
    uint32_t *p = reinterpret_cast<uint32_t *>(at);
    write(&p);
    Advance(p);
    return at;
}

void Changed(int16_t *version) {
    // The serial moves with every version, so a block compares this one number to learn that
    // camera and fade are unchanged.
    current.state.serial++;
    (*version)++;
}

void ResetCurrent() {
    std::memset(&current, 0, sizeof current);
    ZoRndrStatResetState(&current.state);
}

ZoMtl *BlockMtl(const ZoDisplayBlock *b) {
    const ZoDisplayScene *s = b->scene;
    // A block without a scene, without materials or with an index outside the scene gets null, and
    // the sync functions then add nothing.
    if (!s || !s->materials || b->index < 0 || b->index >= s->blockCount)
        return nullptr;
    return s->materials[b->index];
}

bool ShimmerType(int type) {
    return type == 132 || type == 133 || type == 134 || type == 142;
}
} // namespace

ZoRndrStatRecord *ZoRndrStatCurrent() {
    return &current;
}

void ZoRndrStatFrameReset() {
    ResetCurrent();
}

void ZoRndrStatSnapshot(ZoRndrStatRecord *dst) {
    if (dst)
        *dst = current;
}

void ZoRndrStatSceneDone(ZoRndrStatRecord *rec) {
    ResetCurrent();
    if (!rec)
        return;
    // The versions stay for comparison while the packet addresses go. A camera packet is made anew
    // when a block next needs it.
    rec->lightPacket = rec->specPacket = rec->fxPacket = nullptr;
    rec->cameraPacket = nullptr;
}

void ZoRndrStatNoSceneHook(ZoRndrStatState *, uint32_t) {}

const void *ZoRndrStatNewLightPacket() {
    return StatePacket(13, ZoRndrLightStatePacket);
}
const void *ZoRndrStatNewSpecPacket() {
    return StatePacket(6, ZoRndrSpecStatePacket);
}
const void *ZoRndrStatNewFxPacket() {
    return StatePacket(5, ZoRndrFxStatePacket);
}

void ZoRndrStatLightsChanged() {
    // The packet is built at once from the light template, so a setter must fill the template
    // before it calls this. The specular and effect versions below follow the same order.
    current.lightPacket = ZoRndrStatNewLightPacket();
    Changed(&current.state.lightVersion);
}
void ZoRndrStatSpecChanged(int withPacket) {
    // ZoRndrSetSpecular asks for a packet; SpecScaleStep, which rescales for one stream, passes 0
    // and leaves the record with none.
    current.specPacket = withPacket ? ZoRndrStatNewSpecPacket() : nullptr;
    Changed(&current.state.specVersion);
}
void ZoRndrStatFxChanged() {
    current.fxPacket = ZoRndrStatNewFxPacket();
    Changed(&current.state.fxVersion);
}

// The world-screen matrix to VU 4 and the clip matrix to VU 8.
const void *ZoRndrStatCameraPacket(ZoRndrStatRecord *) {
    // Nine quadwords: four of matrix, one that carries the second UNPACK, four of matrix.
    ZoDmaTag *tag = OpenPacket(9, ZODL_MTXLOAD, 0, ZoVifUnpack(ZOVIF_V4_32, 4, 4));
    if (!tag)
        return nullptr;
    std::memcpy(tag + 1, ZoCameraGetWorldScreenMtx(), 64);
    // The quadword after the first matrix. Three zero words are VIF NOPs, which push the UNPACK
    // into the last word so that its data starts on a quadword boundary.
    uint32_t *w = reinterpret_cast<uint32_t *>(tag + 5);
    w[0] = w[1] = w[2] = 0;
    w[3] = ZoVifUnpack(ZOVIF_V4_32, 4, 8);
    const VuMtx *clip = clipM2 ? ZoRndrGetViewMatrix(2) : ZoCameraGetClipMtx();
    std::memcpy(tag + 6, clip, 64);
    return tag;
}

int ZoRndrStatCameraChanged() {
    current.cameraPacket = ZoRndrStatCameraPacket(&current);
    Changed(&current.state.cameraVersion);
    return 1;
}

const void *ZoRndrStatClipM2On() {
    // The flag has to be set before the packet is made, because the packet picks its clip matrix
    // by it: the guard clip when set, the camera's own otherwise.
    clipM2 = 1;
    ZoRndrStatCameraChanged();
    return current.cameraPacket;
}
const void *ZoRndrStatClipM2Off() {
    clipM2 = 0;
    ZoRndrStatCameraChanged();
    return current.cameraPacket;
}

void ZoRndrStatSetFade(uint32_t flag, uint32_t, uint32_t, const void *instance, float value) {
    // Fade off while already off changes nothing, so the version stays and no block reloads its
    // program.
    if (!current.fade && !flag)
        return;
    current.fadeInstance = instance;
    current.fade = flag;
    current.fadeValue = value;
    Changed(&current.state.fadeVersion);
    // Dropped, not rebuilt: the next block that needs it makes it from the new value.
    current.fadePacket = nullptr;
}

const void *ZoRndrStatFadePacket(ZoRndrStatRecord *rec) {
    ZoDmaTag *tag = OpenPacket(1, 165, 0, ZoVifUnpack(ZOVIF_V4_32, 1, 0x13));
    if (!tag)
        return nullptr;
    const float q[4] = {1.0f, 1.0f, 1.0f, rec->fadeValue};
    std::memcpy(tag + 1, q, 16);
    return tag;
}

void ZoRndrWriteFrameMask(uint8_t **cursor, uint32_t mask) {
    ZoDmaTag *tag = reinterpret_cast<ZoDmaTag *>(*cursor);
    void *p = ZoDmaTagOpenRetVif(tag, ZOVIF_CODE_FLUSH, ZoVifDirect(0));
    p = ZoGifTagOpen(p, 1, 1, 0, 0, 0, 1, ZOGIF_AD); // PACKED, A+D
    const uint64_t frame = ZoRndrGetFrameReg();
    uint64_t *w = static_cast<uint64_t *>(p);
    // Keeps the base, width and pixel format fields of the current FRAME register and replaces the
    // mask in the upper 32 bits.
    w[0] = (frame & 0x1FF) | (frame >> 16 & 0x3F) << 16 | (frame >> 24 & 0x3F) << 24 |
           uint64_t(mask) << 32;
    w[1] = ZOGS_FRAME_1;
    ZoGifTagClose(w + 2);
    // The DIRECT code was opened with size 0; two quadwords follow it, the GIF tag and one
    // register.
    tag->vif[1] = ZoVifDirect(2);
    *cursor = static_cast<uint8_t *>(ZoDmaTagClose(w + 2));
}

const void *ZoRndrStatFrameMaskPacket(ZoRndrStatRecord *rec) {
    // Room for the DMA tag, the GIF tag and the one register that ZoRndrWriteFrameMask writes.
    uint8_t *at = Reserve(3);
    if (!at || !rec->state.frameMaskMtl)
        return nullptr;
    uint8_t *p = at;
    ZoRndrWriteFrameMask(&p, rec->state.frameMaskMtl->frameMask);
    Advance(p);
    return at;
}

void ZoRndrStatFxMtlPacket(ZoDisplayBlock *block, ZoMtl *mtl) {
    if (mtl && ShimmerType(mtl->effectType))
        ZoFxMtlDlistPacket(mtl, block);
}

void ZoRndrStatSyncLights(ZoDisplayBlock *block, ZoRndrStatRecord *rec) {
    ZoMtl *m = BlockMtl(block);
    ZoRndrStatState *t = block->tracker;
    const int w = m && t ? ZoRndrStatWantedLight(m) : 0;
    if (w == 0)
        return;
    const void *packet = ZoRndrStatPacketOf(rec, w);
    if (Version(t, w) != Version(&rec->state, w)) {
        if (packet)
            ZoDListPS2AppendCall(block, ZODL_LIGHTS, packet);
        // The scene's saved record takes the same packet, so a later patch walk over that scene
        // finds it there.
        if (auto *own = static_cast<ZoRndrStatRecord *>(block->scene->savedState))
            ZoRndrStatPacketOf(own, w) = packet;
        Version(t, w) = Version(&rec->state, w);
    } else if (rec->state.lightMode != w) {
        rec->state.lightMode = int16_t(w);
        if (packet)
            ZoDListPS2AppendCall(block, ZODL_LIGHTS, packet);
    }
}

void ZoRndrStatSyncBlock(ZoDisplayBlock *block, ZoRndrStatRecord *rec) {
    ZoMtl *m = block ? BlockMtl(block) : nullptr;
    ZoRndrStatState *t = block ? block->tracker : nullptr;
    if (!rec || !m || !t)
        return;
    if (rec == &current)
        ZoRndrStatFxMtlPacket(block, m);
    ZoRndrStatState &r = rec->state;
    if (!r.frameMaskMtl || r.frameMaskMtl->frameMask != m->frameMask) {
        const bool first = !r.frameMaskMtl;
        // Set before the packet is made, since ZoRndrStatFrameMaskPacket reads the mask from it.
        // The first material of a record adds no packet when its mask is 0xFF000000.
        r.frameMaskMtl = m;
        if (!first || m->frameMask != 0xFF000000u)
            if (const void *p = ZoRndrStatFrameMaskPacket(rec))
                ZoDListPS2AppendCall(block, ZODL_DUMMY, p);
    }
    // Comes before the serial test because the wanted light depends on the block's material, which
    // can differ while the serial stays the same.
    ZoRndrStatSyncLights(block, rec);
    if (t->serial == r.serial)
        return;
    if (t->cameraVersion != r.cameraVersion) {
        if (!rec->cameraPacket)
            rec->cameraPacket = ZoRndrStatCameraPacket(rec);
        if (rec->cameraPacket)
            ZoDListPS2AppendCall(block, ZODL_CAMERA, rec->cameraPacket);
        t->cameraVersion = r.cameraVersion;
    }
    if (rec == &current && t->fadeVersion != r.fadeVersion) {
        if (rec->fade) {
            if (!rec->fadePacket)
                rec->fadePacket = ZoRndrStatFadePacket(rec);
            if (rec->fadePacket)
                ZoDListPS2AppendCall(block, 165, rec->fadePacket);
            ZoDListPS2AppendCall(block, ZODL_MTL_MICROCODE, ZoRndrProgramBlock(kFadeProgram));
            // The fade program has replaced the material's, so the tracker forgets its program and
            // the next comparison loads one again.
            t->program = nullptr;
        } else {
            ZoDListPS2AppendCall(block, ZODL_MTL_MICROCODE, m->stream.program);
        }
        t->fadeVersion = r.fadeVersion;
    }
    // Taken over last, after the checks it stands for; set earlier, it would let a block skip a
    // camera or fade it has not received.
    t->serial = r.serial;
}

void ZoRndrStatSyncBlockCurrent(ZoDisplayBlock *block) {
    ZoRndrStatSyncBlock(block, &current);
}
