// Stream attributes and the shared state packets the VU1 programs read.
//
// One template packet per input lives here; a stream receives a copy only
// when its id for that input is stale. Light, specular, effect and tracking
// data are copied into the frame packet memory once per flush and referenced
// by a one-quadword REF from every other stream. VU1 data addresses below are
// in quadwords: model matrix 0-3, view matrix 4-7, clip matrix 8-11, lights
// (or the specular or effect matrix) 12-18, heading 22, light mode 23,
// tracking block 109, effect matrix 166-169.
#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zomath.h"
#include "zomtl.h"
#include "ps2txtr.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"
#include "zoviewport.h"

using namespace zorndr;

namespace {

using Qw = RenderStateState::Qw;

// Copies in the frame packet memory since the last flush.
using Copy = RenderStateState::Copy;
constexpr Copy kLight = RenderStateState::kLight, kSpec = RenderStateState::kSpec,
               kFx = RenderStateState::kFx, kTrack = RenderStateState::kTrack,
               kTrackShort = RenderStateState::kTrackShort, kCopies = RenderStateState::kCopies;

using Packets = RenderStateState::Packets;
// All of this file's state lives in the shared renderer object; these references only shorten the
// names.
RenderStateState &rs = rndr.state;
Packets &pk = rs.pk;
// A null entry means the data has changed or has no copy in this frame's packet memory. Setters
// clear the entry to make the next stream write a new copy.
const uint32_t *(&copies)[kCopies] = rs.copies;

// Model matrix.
int &mtxBuilt = rs.mtxBuilt, &mtxId = rs.mtxId, &mtxCounter = rs.mtxCounter;
// View.
int &viewBuilt = rs.viewBuilt, &viewId = rs.viewId, &viewCounter = rs.viewCounter;
VuMtx (&viewMatrices)[3] = rs.viewMatrices; // world-screen (the view source), clip, guard clip
VuMtx &postView = rs.postView;
float &depthOffset = rs.depthOffset;
int &viewHeading = rs.viewHeading;
// Registers.
uint64_t &frameReg = rs.frameReg;
// The ids mark which value a stream has: setters take a new one, and a stream whose own id differs
// gets the packet again. They stay within 0 to 0x7FFF, so a negative id in a stream never matches.
int16_t &frameId = rs.frameId;
int &maskOverride = rs.maskOverride; // 1: each material's own frame mask applies
uint64_t &scissorReg = rs.scissorReg, &offsetReg = rs.offsetReg;
int16_t &scissorId = rs.scissorId;
int &depthActive = rs.depthActive;
// Specular source.
ZoVec &specDir = rs.specDir;
float (&specColour)[4] = rs.specColour;
VuMtx &specUnscaled = rs.specUnscaled;
float &specScale = rs.specScale;
// Lights to camera.
float (&savedDirs)[3][3] = rs.savedDirs;
int &dirsSaved = rs.dirsSaved;

uint32_t *Pair(Qw q, uint64_t value, uint32_t reg) {
    // The GIF's A+D form: the 64-bit value in the low half, the register's address above it.
    return ZoQwPut(q, uint32_t(value), uint32_t(value >> 32), reg, 0);
}
void RegListHead(Qw *p, uint32_t kind, int pairs, uint32_t flush) {
    // The count has one more for the GIF tag. Four registers give a DIRECT of 5 and a packet of 6
    // quadwords with the DMA tag, the length the scissor packet is appended with.
    ZoQwPut(p[0], ZoDmaTag0(uint32_t(pairs + 1), kind, ZODMA_CNT), 0, flush,
            ZoVifDirect(uint32_t(pairs + 1)));
    ZoGifTagOpen(p[1], pairs, 1, 0, 0, 0, 1, ZOGIF_AD);
}
// The DMA length and the UNPACK count are separate because a packet may hold more than the first
// UNPACK takes: the light packet moves 12 quadwords but unpacks 7 at first.
void UnpackHead(Qw q, uint32_t qwc, uint32_t kind, uint32_t id, uint32_t count, uint32_t vu) {
    ZoQwPut(q, ZoDmaTag0(qwc, kind, id), 0, ZOVIF_CODE_NOP, ZoVifUnpack(ZOVIF_V4_32, count, vu));
}
void PutRow(Qw q, const float *v, float w) {
    // Just three floats are read from v, so callers can pass three-component vectors; the fourth
    // word comes from w.
    std::memcpy(q, v, 12);
    std::memcpy(&q[3], &w, 4);
}
void PutMtx(Qw *q, const VuMtx *m) {
    std::memcpy(q, m, 64);
}

void FillScissor() {
    // Both GS drawing contexts get the same offset and scissor, so a switch of context keeps the
    // clipping.
    Pair(pk.scissor[2], offsetReg, ZOGS_XYOFFSET_1);
    Pair(pk.scissor[3], scissorReg, ZOGS_SCISSOR_1);
    Pair(pk.scissor[4], offsetReg, ZOGS_XYOFFSET_2);
    Pair(pk.scissor[5], scissorReg, ZOGS_SCISSOR_2);
}

int Room(ZoRndrStream *s, int qwc) {
    return ZoRndrPacketRoom(s->tail, qwc * 16);
}
void Append(ZoRndrStream *s, const Qw *packet, int qwc) {
    // Does not check for room: callers ask Room for the same count first.
    s->tail = ZoQwCopy(s->tail, packet[0], qwc);
}

// Copies the packet once per flush; later streams get its REF form.
void LinkState(ZoRndrStream *s, Copy which, const Qw *packet, int qwc, Qw *ref) {
    const uint32_t *&copy = copies[which];
    // The first stream after a change carries the data itself; any other stream gets one REF
    // quadword to it, and a stream that already uses this copy gets nothing. Without room the
    // stream keeps its old stateData, so its next update tries again.
    if (!copy) {
        if (!Room(s, qwc))
            return;
        // Four words past the tail skips the DMA tag, as a REF must point at bare data. It has to
        // be taken before Append moves the tail.
        copy = s->tail + 4;
        (*ref)[1] = ZoAddr(copy);
        Append(s, packet, qwc);
    } else if (s->stateData != copy) {
        if (!Room(s, 1))
            return;
        Append(s, ref, 1);
    }
    s->stateData = copy;
}

void SpecScaleStep(ZoRndrStream *st) {
    // The scale comes from the stream's material; 0 (and no material) is 1.0.
    float s = 0.0f;
    if (st->mtl)
        std::memcpy(&s, &st->mtl->p[0], 4);
    if (s == 0.0f)
        s = 1.0f;
    if (s == specScale)
        return;
    specScale = s;
    // Starts from the unscaled matrix each time, so scales do not pile up: 2 followed by 3 gives
    // 3, not 6. Row 3, with its offset of 0.5, is left unscaled.
    VuMtx m = specUnscaled;
    if (s != 1.0f)
        for (int r = 0; r < 3; r++)
            for (float &f : m.m[r])
                f *= s;
    PutMtx(&pk.spec[1], &m);
    // The old copy holds the old scale. UpdateAttributes runs this step before LinkState, which
    // then writes the new data.
    copies[kSpec] = nullptr;
    ZoRndrStatSpecChanged(0);
}

void NewFrameId() {
    frameId = int16_t((frameId + 1) & 0x7FFF);
}

int LightMode(uint32_t attributes) {
    // The mask keeps the bits that choose the state packet. The result goes to the VU with the
    // model matrix, so the program knows which data lies at address 12; tracking and unlit streams
    // get 0.
    switch (attributes & 0x1C3) {
    case 0x001:
        return 1;
    case 0x002:
    case 0x040:
        return 4;
    default:
        return 0;
    }
}

void FillViewFirst() {
    // The offset is applied to a copy, so viewMatrices[0] stays as set and a changed offset
    // replaces the last one. Both view packets share this first matrix and differ in the clip
    // matrix.
    VuMtx first = viewMatrices[0];
    if (depthOffset != 0.0f)
        ZoMtxMul4x4(&first, &viewMatrices[0], &postView);
    PutMtx(&pk.view1[1], &first);
    PutMtx(&pk.view2[1], &first);
}

float WithLowByte(float f, int byte) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    // Carries an integer in the lowest mantissa bits of a float: one VU word then holds both, at
    // the cost of a tiny change in the float's value.
    u = (u & ~0xFFu) | (uint32_t(byte) & 0xFF);
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

void zorndr::StateFrameStart() {
    // The copies lie in the last frame's packet memory, which the new frame writes over; a REF to
    // one would read other data.
    ZoRndrStateForgetCopies();
    postView = ZoMtxIdentityConst;
    depthOffset = 0.0f;
}

void ZoRndrStateForgetCopies() {
    for (const uint32_t *&c : copies)
        c = nullptr;
}

void ZoRndrBuildStatePackets() {
    // Clears the matrix, view and heading packets too. mtxBuilt and viewBuilt go back to 0 below,
    // so their setters write the headers again and no stream links an empty packet.
    pk = Packets{};
    RegListHead(pk.scissor, 0, 4, ZOVIF_CODE_FLUSHA);
    FillScissor();
    RegListHead(pk.frame, 0, 2, ZOVIF_CODE_FLUSHA);
    Pair(pk.frame[2], frameReg, ZOGS_FRAME_1);
    Pair(pk.frame[3], frameReg, ZOGS_FRAME_2);
    ZoQwPut(pk.flush[0], ZoDmaTag0(0, 0, ZODMA_CNT), 0, ZOVIF_CODE_FLUSHA, ZOVIF_CODE_NOP);
    // Twelve quadwords follow the tag: seven for VU 12 to 18, one that holds the second UNPACK,
    // and four of effect matrix for VU 166 to 169.
    UnpackHead(pk.light[0], 12, ZODMA_LIGHTLOAD, ZODMA_CNT, 7, 12);
    ZoQwPut(pk.light[8], ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP,
            ZoVifUnpack(ZOVIF_V4_32, 4, 166));
    UnpackHead(pk.lightRef[0], 12, ZODMA_LIGHTLOAD, ZODMA_REF, 7, 12);
    UnpackHead(pk.spec[0], 5, ZODMA_SPECLOAD, ZODMA_CNT, 5, 12);
    PutMtx(&pk.spec[1], &specUnscaled);
    PutRow(pk.spec[5], specColour, 1.0f);
    UnpackHead(pk.specRef[0], 5, ZODMA_SPECLOAD, ZODMA_REF, 5, 12);
    // Loads the effect matrix at VU 12, over lights or specular, so a stream can use just one of
    // the three at a time.
    UnpackHead(pk.fx[0], 4, ZODMA_SPECLOAD, ZODMA_CNT, 4, 12);
    UnpackHead(pk.fxRef[0], 4, ZODMA_SPECLOAD, ZODMA_REF, 4, 12);
    UnpackHead(pk.track[0], 7, ZODMA_LIGHTLOAD, ZODMA_CNT, 7, 109);
    UnpackHead(pk.trackRef[0], 7, ZODMA_LIGHTLOAD, ZODMA_REF, 7, 109);
    UnpackHead(pk.trackShort[0], 2, ZODMA_LIGHTLOAD, ZODMA_CNT, 2, 109);
    UnpackHead(pk.trackShortRef[0], 2, ZODMA_LIGHTLOAD, ZODMA_REF, 2, 109);
    RegListHead(pk.depth, ZODMA_BEGINSCENE_ZBS, 2, ZOVIF_CODE_FLUSH);
    // Only the register numbers are set here; the values come from ZoRndrSetDepthPacket, and until
    // then depthActive keeps the packet from being sent.
    pk.depth[2][2] = ZOGS_ZBUF_1;
    pk.depth[3][2] = ZOGS_ZBUF_2;
    mtxBuilt = viewBuilt = 0;
    ZoRndrStateForgetCopies();
}

void ZoRndrStreamUpdateAttributes(ZoRndrStream *s) {
    // The frame mask is the upper half of the FRAME register. A material with another mask changes
    // the shared register and its id, so other streams renew theirs as well.
    if (s->mtl && maskOverride && s->mtl->frameMask != uint32_t(frameReg >> 32)) {
        frameReg = (frameReg & 0xFFFFFFFFu) | uint64_t(s->mtl->frameMask) << 32;
        NewFrameId();
    }
    if (s->frameId != frameId) {
        if (!Room(s, 4))
            return;
        // ZoRndrSetFrameReg changes only the register and the id; the packet is brought up to date
        // here, just before it is copied.
        Pair(pk.frame[2], frameReg, ZOGS_FRAME_1);
        Pair(pk.frame[3], frameReg, ZOGS_FRAME_2);
        Append(s, pk.frame, 4);
        s->frameId = frameId;
    } else {
        if (!Room(s, 1))
            return;
        // The frame packet begins with a FLUSHA of its own. When it is not needed this quadword
        // takes its place, so running programs end before their data is replaced.
        Append(s, pk.flush, 1);
    }
    if (s->scissorId != scissorId) {
        if (!Room(s, 6))
            return;
        Append(s, pk.scissor, 6);
        s->scissorId = scissorId;
    }
    // These bits choose one state packet. Only the listed values are valid: 0x003, for example,
    // asks for lights and specular together and ends in the error below.
    const uint32_t state = s->attributes & 0x1C3;
    switch (state) {
    case 0:
        break;
    case 0x001:
        LinkState(s, kLight, pk.light, 13, pk.lightRef);
        break;
    case 0x002:
        SpecScaleStep(s);
        LinkState(s, kSpec, pk.spec, 6, pk.specRef);
        break;
    case 0x040:
        LinkState(s, kFx, pk.fx, 5, pk.fxRef);
        break;
    case 0x080:
    case 0x081:
        LinkState(s, kTrack, pk.track, 8, pk.trackRef);
        break;
    case 0x100:
    case 0x101:
        LinkState(s, kTrackShort, pk.trackShort, 3, pk.trackShortRef);
        break;
    default: {
        ZO_DEBUGMSG("Invalid attribute combination in stream");
        static const struct {
            uint32_t bit;
            const char *name;
        } kNames[] = {{ZORNDRSTREAM_ATTR_TRACK_MTX, "ZORNDRSTREAM_ATTR_TRACK_MTX"},
                      {ZORNDRSTREAM_ATTR_RT_LIGHTS, "ZORNDRSTREAM_ATTR_RT_LIGHTS"},
                      {ZORNDRSTREAM_ATTR_SPEC_LIGHTS, "ZORNDRSTREAM_ATTR_SPEC_LIGHTS"},
                      {ZORNDRSTREAM_ATTR_FX_MTX, "ZORNDRSTREAM_ATTR_FX_MTX"}};
        for (const auto &n : kNames)
            if (state & n.bit)
                ZO_DEBUGMSG("%s", n.name);
        ZO_ERROR("Invalid attribute combination in stream");
    }
    }
}

int ZoRndrSetModelMatrix(const VuMtx *m, int mode) {
    if (!mtxBuilt) {
        // Six quadwords: four of matrix, then two of VIF codes. The 16-bit UNPACK takes the two
        // words after it as data, so [5][3] is again a code, the program start, and MSCNT follows
        // in [6][0].
        UnpackHead(pk.mtxload[0], 6, ZODMA_MTXLOAD, ZODMA_CNT, 4, 0);
        pk.mtxload[5][0] = ZoVifUnpack(ZOVIF_V4_16, 1, 23);
        pk.mtxload[6][0] = ZOVIF_CODE_MSCNT;
        mtxBuilt = 1;
    }
    PutMtx(&pk.mtxload[1], m);
    pk.mtxload[5][3] = ZoVifMscal(mode == 1 ? 0 : 2);
    // A new id for each call, even with an equal matrix, makes the streams' copies stale. The
    // counter wraps from 0x7FFF to 0.
    mtxId = mtxCounter;
    mtxCounter = (mtxCounter + 1) & 0x7FFF;
    return 1;
}

int ZoRndrSetModelMatrixOffset(const VuMtx *m, int mode, float distance) {
    // Must come first: it fills the template whose translation is moved below. The caller's matrix
    // is not touched.
    ZoRndrSetModelMatrix(m, mode);
    const ZoCamera *cam = ZoCameraGetCurrent();
    float *t = reinterpret_cast<float *>(pk.mtxload[4]);
    const ZoVec d = {t[0] - cam->mtx.m[3][0], t[1] - cam->mtx.m[3][1], t[2] - cam->mtx.m[3][2]};
    const float l = ZoVecLength(&d);
    // Moves the object along the line from the camera: at 10 units away, a distance of 2 puts it
    // at 12 and -2 at 8. An object at the camera has no direction and stays, which also avoids a
    // division by zero.
    if (l > 0.0f)
        for (int i = 0; i < 3; i++)
            t[i] += (&d.x)[i] * distance / l;
    return 1;
}

int ZoRndrStreamLinkMatrix(ZoRndrStream *s, int start) {
    // The 0 returned here and for lack of room means nothing was appended, which includes a stream
    // that already has this matrix.
    if (s->matrixId == mtxId || !(s->attributes & ZORNDRSTREAM_ATTR_MATRIX) || !mtxBuilt)
        return 0;
    if (!Room(s, start ? 8 : 7))
        return 0;
    // Written just before the copy because it depends on the stream, while the rest of the
    // template is shared by all.
    pk.mtxload[5][1] = uint32_t(LightMode(s->attributes));
    Append(s, pk.mtxload, 7);
    s->matrixId = mtxId;
    if (start)
        s->tail = ZoQwPut(s->tail, ZoDmaTag0(0, 0, ZODMA_CNT), 0, ZoVifMscal(10), ZOVIF_CODE_MSCNT);
    return 1;
}
int ZoRndrStreamLinkMatrixOnly(ZoRndrStream *s) {
    return ZoRndrStreamLinkMatrix(s, 0);
}

int ZoRndrSetViewMatrices(const VuMtx *worldScreen, const VuMtx *clip, const VuMtx *guard) {
    std::memcpy(&viewMatrices[0], worldScreen, 64);
    std::memcpy(&viewMatrices[1], clip, 64);
    std::memcpy(&viewMatrices[2], guard, 64);
    if (!viewBuilt) {
        UnpackHead(pk.view1[0], 9, 0, ZODMA_CNT, 4, 4);
        // The NOPs put the second UNPACK in the last word, so the clip matrix after it starts on a
        // quadword boundary.
        ZoQwPut(pk.view1[5], ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP,
                ZoVifUnpack(ZOVIF_V4_32, 4, 8));
        // Only the headers matter at this point; the matrices of both packets are filled below on
        // every call.
        std::memcpy(pk.view2, pk.view1, sizeof pk.view1);
        viewBuilt = 1;
    }
    FillViewFirst();
    PutMtx(&pk.view1[6], &viewMatrices[1]);
    PutMtx(&pk.view2[6], &viewMatrices[2]);
    viewId = viewCounter;
    viewCounter = (viewCounter + 1) & 0x7FFF;
    return 1;
}
const VuMtx *ZoRndrGetViewMatrix(int which) {
    return &viewMatrices[which];
}

int ZoRndrSetDepthOffset(int offset) {
    if (float(offset) == depthOffset)
        return 1;
    depthOffset = float(offset);
    postView.m[3][2] = depthOffset;
    // Before the first view there is no packet to refill; ZoRndrSetViewMatrices takes the offset
    // up when it builds one.
    if (viewBuilt) {
        FillViewFirst();
        viewId = viewCounter;
        viewCounter = (viewCounter + 1) & 0x7FFF;
    }
    return 1;
}

void ZoRndrSetViewHeading(int a) {
    viewHeading = a;
    const ZoCamera *cam = ZoCameraGetCurrent();
    const ZoViewport *vp = ZoViewportGet();
    const float fov = cam->fov;
    const float s1 = Sin(a + 0x2000), s3 = Sin(a + 0x6000);
    float *q = reinterpret_cast<float *>(pk.heading[1]);
    ZoQwPut(pk.heading[0], ZoDmaTag0(1, 0, ZODMA_CNT), 0, ZOVIF_CODE_NOP,
            ZoVifUnpack(ZOVIF_V4_32, 1, 22));
    // The byte lies between 32 and 160 for any sine, so the mask in WithLowByte cuts nothing off:
    // a sine of 0.5 gives 128.
    q[0] = WithLowByte(Sin(a + 0x4000), int(64.0f * s1 + 96.0f));
    q[1] = float(vp->xScale) * 0.75f / (10240.0f * fov);
    q[2] = WithLowByte(-s1, int(64.0f * s3 + 96.0f));
    q[3] = float(vp->yScale) * 0.75f / (3584.0f * fov);
}
int ZoRndrGetViewHeading() {
    return viewHeading;
}

int ZoRndrStreamLinkView(ZoRndrStream *s) {
    if (s->viewId == viewId || !(s->attributes & ZORNDRSTREAM_ATTR_VIEW) || !viewBuilt)
        return 0;
    // Ten quadwords of view and two of heading. The heading has no id of its own and travels with
    // the view.
    if (!Room(s, 12))
        return 0;
    Append(s, pk.view1, 10);
    Append(s, pk.heading, 2);
    s->viewId = int16_t(viewId);
    return 1;
}
int ZoRndrStreamLinkView2(ZoRndrStream *s) {
    if (!(s->attributes & ZORNDRSTREAM_ATTR_VIEW) || !viewBuilt || !Room(s, 10))
        return 0;
    Append(s, pk.view2, 10);
    // No id ever equals -2, so the next ZoRndrStreamLinkView sends the first view packet again and
    // replaces the guard clip. This function itself makes no id check and appends on each call.
    s->viewId = -2;
    return 1;
}

int ZoRndrSetDirLights(const float *d0, const float *c0, const float *d1, const float *c1,
                       const float *d2, const float *c2) {
    const float *d[3] = {d0, d1, d2};
    for (int r = 0; r < 3; r++) {
        // The directions are stored as columns: row 0 holds the x of all three lights. One matrix
        // multiply on the VU then gives the three dot products with a normal.
        const float row[3] = {d[0][r], d[1][r], d[2][r]};
        PutRow(pk.light[1 + r], row, 0.0f);
    }
    PutRow(pk.light[4], c0, 0.0f);
    PutRow(pk.light[5], c1, 0.0f);
    PutRow(pk.light[6], c2, 1.0f);
    // The saved directions belong to the lights just replaced; clearing the flag makes
    // ZoRndrLightsToCamera save the new ones.
    dirsSaved = 0;
    copies[kLight] = nullptr;
    ZoRndrStatLightsChanged();
    return 1;
}
int ZoRndrSetAmbient(const float *colour) {
    PutRow(pk.light[7], colour, 0.0f);
    copies[kLight] = nullptr;
    ZoRndrStatLightsChanged();
    return 1;
}
int ZoRndrSetAmbientRGBA(const float *colour) {
    // Differs from ZoRndrSetAmbient only in the fourth word, which is the caller's here and 0
    // there, so colour must have four floats.
    PutRow(pk.light[7], colour, colour[3]);
    copies[kLight] = nullptr;
    ZoRndrStatLightsChanged();
    return 1;
}
int ZoRndrSetFxMatrix(const VuMtx *m) {
    // The matrix is kept twice, at VU 166 behind the lights and at VU 12 in the effect packet, so
    // both copies have to be dropped.
    std::memcpy(pk.light[9], m, 64);
    std::memcpy(pk.fx[1], m, 64);
    copies[kLight] = copies[kFx] = nullptr;
    ZoRndrStatFxChanged();
    return 1;
}

void ZoRndrLightsToCamera() {
    float(*rows)[4] = reinterpret_cast<float(*)[4]>(pk.light[1]);
    // Saved once for each set of lights. Later calls, as when the camera moves, start from the
    // original directions instead of turning the result of the last call again.
    if (!dirsSaved) {
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                savedDirs[r][c] = rows[r][c];
        dirsSaved = 1;
    }
    const VuMtx &m = ZoCameraGetCurrentRecord()->mtx;
    const ZoVec X = {m.m[0][0], m.m[0][1], m.m[0][2]}, Y = {m.m[1][0], m.m[1][1], m.m[1][2]},
                Z = {m.m[2][0], m.m[2][1], m.m[2][2]};
    ZoVec xy;
    ZoVecCross(&xy, &X, &Y);
    for (int c = 0; c < 3; c++) {
        const ZoVec d = {savedDirs[0][c], savedDirs[1][c], savedDirs[2][c]};
        ZoVec out, cross;
        // With orthonormal camera axes this is a quarter turn about Z that keeps the part along Z:
        // for X, Y and Z on the world axes, (1, 0, 0) becomes (0, -1, 0) and (0, 0, 1) stays.
        ZoVecCross(&cross, &d, &xy);
        ZoVecAddScaled(&out, &cross, &Z, ZoVecDot(&Z, &d));
        rows[0][c] = out.x, rows[1][c] = out.y, rows[2][c] = out.z;
    }
    copies[kLight] = nullptr;
    ZoRndrStatLightsChanged(); // display lists load the turned directions too
}

int ZoRndrSetSpecular(const ZoVec *direction, const float *colour) {
    // A null direction or colour keeps the last one, so a caller can change one alone or pass two
    // nulls to follow a moved camera.
    if (direction)
        specDir = *direction;
    if (colour)
        std::memcpy(specColour, colour, 16);
    PutRow(pk.spec[5], specColour, 1.0f);
    const VuMtx &cm = ZoCameraGetCurrent()->mtx;
    const ZoVec X = {cm.m[0][0], cm.m[0][1], cm.m[0][2]}, Y = {cm.m[1][0], cm.m[1][1], cm.m[1][2]},
                Z = {cm.m[2][0], cm.m[2][1], cm.m[2][2]};
    // Half vector between the light and the view direction, in world space.
    const ZoVec inCam = {ZoVecDot(&specDir, &X), ZoVecDot(&specDir, &Y),
                         (ZoVecDot(&specDir, &Z) - 1.0f)};
    ZoVec h = {0, 0, 0};
    ZoVecAddScaledInPlace(&h, &X, inCam.x * 0.5f);
    ZoVecAddScaledInPlace(&h, &Y, inCam.y * 0.5f);
    ZoVecAddScaledInPlace(&h, &Z, inCam.z * 0.5f);
    ZoVecNormalise(&h, &h);
    ZoVec n;
    ZoVecNormalise(&n, &specDir);
    const float d = -ZoVecDot(&n, &Z);
    VuMtx M = ZoMtxIdentityConst;
    const float r = std::sqrt(h.x * h.x + h.z * h.z);
    // The rows divide by r, the horizontal length of h. When h points straight up or down r
    // vanishes, and the other branch uses fixed rows, with row 0 left from the identity.
    if (r > 1.17549435e-38f) {
        const float row0[4] = {h.z / r, 0, h.x / r, 0};
        const float row1[4] = {h.x * h.y / r, r, -h.y * h.z / r, 0};
        const float row2[4] = {-h.x, h.y, h.z, 0};
        std::memcpy(M.m[0], row0, 16);
        std::memcpy(M.m[1], row1, 16);
        std::memcpy(M.m[2], row2, 16);
    } else {
        const float row1[4] = {0, 0, -h.y, 0};
        const float row2[4] = {0, h.y, 0, 0};
        std::memcpy(M.m[1], row1, 16);
        std::memcpy(M.m[2], row2, 16);
    }
    const float row3[4] = {0.5f, 0.5f, 0, 1};
    std::memcpy(M.m[3], row3, 16);
    if (d < 0.0f) {
        // Blends the first two columns towards the light direction only when it is nearly parallel
        // to Z. The even power makes t positive: d = -1 gives 1, d = -0.9 about 0.03.
        const float t = std::pow(d, 32.0f), s = 1.0f - t;
        for (int c = 0; c < 2; c++) {
            const ZoVec col = {M.m[0][c], M.m[1][c], M.m[2][c]};
            // Takes n or -n, whichever lies on the column's side, so the blend does not pass
            // through zero on its way.
            const float sign = ZoVecDot(&col, &n) >= 0.0f ? 1.0f : -1.0f;
            M.m[0][c] = col.x * s + sign * n.x * t;
            M.m[1][c] = col.y * s + sign * n.y * t;
            M.m[2][c] = col.z * s + sign * n.z * t;
        }
    }
    specUnscaled = M;
    PutMtx(&pk.spec[1], &M);
    // The packet now holds the unscaled matrix. Resetting the scale makes SpecScaleStep apply a
    // material's scale again, even if it is the same as before.
    specScale = 1.0f;
    copies[kSpec] = nullptr;
    ZoRndrStatSpecChanged(1);
    return 1;
}

void ZoRndrSetScissorOffset(uint32_t x, uint32_t y) {
    offsetReg = uint64_t(x) | uint64_t(y) << 32;
    FillScissor();
    scissorId = int16_t((scissorId + 1) & 0x7FFF);
}
void ZoRndrSetScissor(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    // The order is that of the GS register: both x bounds in the low half, both y bounds in the
    // high half. The bounds are inclusive, so a width of 640 from 0 has x1 = 639.
    scissorReg = uint64_t(x0) | uint64_t(x1) << 16 | uint64_t(y0) << 32 | uint64_t(y1) << 48;
    FillScissor();
    scissorId = int16_t((scissorId + 1) & 0x7FFF);
}
const uint64_t *ZoRndrGetScissorReg() {
    return &scissorReg;
}
const uint64_t *ZoRndrGetOffsetReg() {
    return &offsetReg;
}
void ZoRndrSetFrameReg(uint64_t frame) {
    frameReg = frame;
    NewFrameId();
}
uint64_t ZoRndrGetFrameReg() {
    return frameReg;
}
void ZoRndrSetFrameMask(uint32_t mask, int override) {
    frameReg = (frameReg & 0xFFFFFFFFu) | uint64_t(mask) << 32;
    maskOverride = override;
}
int ZoRndrGetFrameMaskOverride() {
    return maskOverride;
}

void ZoRndrSetDepthPacket(uint32_t base, uint32_t format, uint32_t mask) {
    // The ZBUF register counts in pages of 32 blocks, so base is in blocks: 4480 becomes page 140,
    // and a remainder is lost.
    const uint64_t v = uint64_t(base / 32) | uint64_t(format) << 24 | uint64_t(mask) << 32;
    pk.depth[2][0] = pk.depth[3][0] = uint32_t(v);
    pk.depth[2][1] = pk.depth[3][1] = uint32_t(v >> 32);
    depthActive = 1;
}
void ZoRndrDepthPacketOff() {
    depthActive = 0;
}
namespace {
void *EmitZbuf(void *at, int depthWrite, int from, int qwc) {
    // The caller owns the space (a stream tail it checked, or an open packet).
    if (!depthActive)
        return at;
    // Index 0: depth writes off; -1 or 1: on.
    const uint32_t high = depthWrite == 0 ? 0xFFFFFFFFu : 0u;
    // Replaces the upper word, which holds the depth mask, in the shared template. The mask given
    // to ZoRndrSetDepthPacket therefore lasts only until the first emit.
    pk.depth[2][1] = pk.depth[3][1] = high;
    return ZoQwCopy(static_cast<uint32_t *>(at), pk.depth[from], qwc);
}
} // namespace
void *ZoRndrEmitZbufRegs(void *at, int depthWrite) {
    // The complete packet: DMA tag, GIF tag and the two registers.
    return EmitZbuf(at, depthWrite, 0, 4);
}
void *ZoRndrEmitZbufRegsGif(void *at, int depthWrite) {
    // Leaves the DMA tag out, for a caller that is already inside an open packet with a DIRECT of
    // its own.
    return EmitZbuf(at, depthWrite, 1, 3);
}

namespace {
// Upload, selection, packet call and depth registers of one switch.
constexpr int kSwitchBytes = 1024;
} // namespace

void ZoRndrStreamSetTexture(ZoRndrStream *s, int id, int context) {
    if (!ZoRndrPacketRoom(s->tail, kSwitchBytes))
        return;
    ZoTexStreamAccommodate(s, id, 0);
    s->tail = static_cast<uint32_t *>(ZoTexSet(s->tail, id, context));
}

int ZoRndrStreamSetMaterial(ZoRndrStream *s, ZoMtl *m) {
    if (!ZoMtlIsValid(m))
        return 0;
    // The material is already loaded, or the stream does not send materials; in the second case it
    // is still remembered, since the specular scale and the frame mask are read from it.
    if (m == s->mtl || !(s->attributes & ZORNDRSTREAM_ATTR_MATERIAL)) {
        s->mtl = m;
        return 1;
    }
    // Checked before anything is changed: on failure the stream keeps its old material, so the
    // next call with the same one tries again.
    if (!ZoRndrPacketRoom(s->tail, kSwitchBytes))
        return 0;
    if (m->texture != s->texture) {
        s->texture = m->texture;
        ZoRndrStreamSetTexture(s, m->texture, m->context);
    }
    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, ZoMtlGetPacket(m)));
    // Sent after the material's packet, as the depth write flag changes with each material and the
    // registers are shared.
    s->tail = static_cast<uint32_t *>(ZoRndrEmitZbufRegs(s->tail, ZoMtlGetDepthWriteFlag(m)));
    s->mtl = m;
    return 1;
}

const uint32_t *ZoRndrMicrocodeBlock(int kind) {
    static const int kBlocks[8] = {10, 12, 15, 6, 5, 20, 3, 23};
    // A kind outside the table falls back to block 10, the same as kind 0.
    return ZoRndrProgramBlock(kind >= 0 && kind < 8 ? kBlocks[kind] : 10);
}
void ZoRndrStreamSetMicrocode(int kind, ZoRndrStream *s) {
    const uint32_t *block = ZoRndrMicrocodeBlock(kind);
    // The loaded program is recorded once for all streams, not per stream. Without room the record
    // stays as it was, so a later call loads the program.
    if (block == ZoRndrLoadedProgram || !Room(s, 1))
        return;
    s->tail = ZoQwPut(s->tail, ZoDmaTag0(0, 0, ZODMA_CALL), ZoAddr(block), 0, 0);
    ZoRndrLoadedProgram = block;
}
void ZoRndrSetMicrocode(int kind) {
    ZoRndrStreamSetMicrocode(kind, ZoRndrMainStream);
}

namespace {
void StateCopy(void *buffer, int size, const Qw *packet, int qwc, const char *tooSmall) {
    // One quadword more than the packet, for the RET tag that lets a chain CALL the buffer. A
    // buffer that is too small is left untouched.
    if (size < (qwc + 1) * 16) {
        ZO_ERROR("%s", tooSmall);
        return;
    }
    uint32_t *p = ZoQwCopy(static_cast<uint32_t *>(buffer), packet[0], qwc);
    ZoQwPut(p, ZoDmaTag0(0, 0, ZODMA_RET), 0, 0, 0);
}
void StatePacket(uint32_t **cursor, const Qw *data, int qwc) {
    uint32_t *p = *cursor;
    // The tag is itself the RET: it moves the data and then returns. Of the 12 light quadwords the
    // first UNPACK takes 7, as the eighth holds the code for the effect matrix; specular and
    // effect data go in one piece.
    UnpackHead(p, uint32_t(qwc), ZODMA_LIGHTLOAD, ZODMA_RET, uint32_t(qwc == 12 ? 7 : qwc), 12);
    *cursor = ZoQwCopy(p + 4, data[0], qwc);
}
} // namespace
void ZoRndrSpecStateCopy(void *buffer, int size) {
    StateCopy(buffer, size, pk.spec, 6, "Specular state buffer too small.");
}
void ZoRndrLightStateCopy(void *buffer, int size) {
    StateCopy(buffer, size, pk.light, 13, "Light state buffer too small.");
}
void ZoRndrFxStateCopy(void *buffer, int size) {
    StateCopy(buffer, size, pk.fx, 5, "FX state buffer too small.");
}
void ZoRndrLightStatePacket(uint32_t **cursor) {
    // Starts at index 1 because StatePacket writes its own tag in place of the template's.
    StatePacket(cursor, &pk.light[1], 12);
}
void ZoRndrSpecStatePacket(uint32_t **cursor) {
    StatePacket(cursor, &pk.spec[1], 5);
}
void ZoRndrFxStatePacket(uint32_t **cursor) {
    StatePacket(cursor, &pk.fx[1], 4);
}
