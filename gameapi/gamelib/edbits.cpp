// The level-dressing editors' shared services. All state is one record of
// fixed buffers; nothing here owns memory. The path setters cut their texts
// to the 255 characters their buffers hold.
#include "gameapi/gamelib/edbits.h"

#include <cmath>
#include <cstdio>

#include "zoerror.h"
#include "zogscn.h"
#include "zomath.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zospecial.h"
#include "zostring.h"
#include "zotrig.h"

namespace {

struct EdbitsState {
    char paths[6][ED_PATH_SIZE];
    char objectFile[ED_PATH_SIZE];
    int32_t objectKind;
    ZoGScn *levelScene;
    void *terrain;
    ZoGScn *thingsScene;
    int32_t editMode;
    EdGameSound sounds[ED_MAX_SOUNDS];
    int32_t soundCount;
    uint32_t seed;
};
EdbitsState st;

// Four closed loops of five corners, in units of the half size: the faces z = 1, z = -1, x = -1
// and x = 1. Together they hold all twelve edges; the four along y appear twice.
constexpr float kBoxLoops[20][3] = {
    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},    {-1, 1, 1},   {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1},
    {1, 1, -1},   {-1, 1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1},   {-1, -1, 1},
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},   {1, 1, 1},    {1, -1, 1},  {1, -1, -1},
};
constexpr float kStar[4][3] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}};
constexpr float kCross[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr int kRingLines = 10;

// A full turn is 65536, and the mask wraps any angle into it, negative ones too: -16384 becomes
// 49152. The shift then gives a table index from 0 to 32767, so two neighbouring angles share one
// entry.
float Sin(int a) {
    return ZoSinTable[(a & 0xffff) >> 1];
}
// Cosine is the sine a quarter turn, 16384, further on.
float Cos(int a) {
    return Sin(a + 16384);
}
// Multiplies before dividing, so rounding does not add up: step 1 is 6553 and step 10 is exactly
// 65536, which wraps to 0 and closes the ring.
int RingAngle(int k) {
    return k * 65536 / kRingLines;
}

void Line3D(const ZoVec &a, const ZoVec &b, uint32_t colour, ZoMtl *mtl) {
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = colour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = colour;
    ZoRndrLine3D(v, mtl, nullptr);
}

void DebugLine(const ZoVec &a, const ZoVec &b, uint32_t colour) {
    ZoRndrDebugLineAdd(colour, a.x, a.y, a.z, b.x, b.y, b.z);
}

ZoVec Add(const ZoVec &a, const ZoVec &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// A ring of ten debug lines: each offset (sin rx, 0, cos rz) turned by fn.
template <typename F> void Ring(const ZoVec &c, uint32_t colour, float rx, float rz, F turn) {
    // This is the point for angle 0, where the sine is 0 and the cosine 1. The loop can then start
    // at 1 and join each point to the one before.
    ZoVec prev = Add(c, turn(ZoVec{0, 0, rz}));
    for (int k = 1; k <= kRingLines; k++) {
        const int a = RingAngle(k);
        const ZoVec next = Add(c, turn(ZoVec{Sin(a) * rx, 0, Cos(a) * rz}));
        DebugLine(prev, next, colour);
        prev = next;
    }
}

ZoVec RotZ(const ZoVec &v, int a) {
    ZoVec o;
    ZoVecRotateZ(&o, &v, ZoAngle(a));
    return o;
}
ZoVec RotY(const ZoVec &v, int a) {
    ZoVec o;
    ZoVecRotateY(&o, &v, ZoAngle(a));
    return o;
}
ZoVec RotX(const ZoVec &v, int a) {
    ZoVec o;
    ZoVecRotateX(&o, &v, ZoAngle(a));
    return o;
}

// A null source clears the text, which for the data paths brings back the defaults in
// edBuildDataFileName. dst must hold ED_PATH_SIZE characters.
void CopyPath(char *dst, const char *src) {
    if (!src) {
        dst[0] = 0;
        return;
    }
    ZoStrNCpy(dst, src, ED_PATH_SIZE);
}

} // namespace

void edbitsReset() {
    st = EdbitsState{};
    // The seed is set after the record is cleared, so edRand16 gives the same series after each
    // reset.
    st.seed = 12345;
}

// hx, hy and hz are half sizes, so 0.5 for each draws a cube of side 1. The turns are applied
// about the box's own centre in the order of the parameters, and the position is added last.
void edDrawBox(int rotZ1, int rotY1, int rotX, int rotZ2, int rotY2, uint32_t colour, ZoMtl *mtl,
               float x, float y, float z, float hx, float hy, float hz) {
    ZoVec p[20];
    for (int i = 0; i < 20; i++) {
        ZoVec v = {kBoxLoops[i][0] * hx, kBoxLoops[i][1] * hy, kBoxLoops[i][2] * hz};
        v = RotY(RotZ(RotX(RotY(RotZ(v, rotZ1), rotY1), rotX), rotZ2), rotY2);
        p[i] = {v.x + x, v.y + y, v.z + z};
    }
    // Each loop has five points and gives four lines. No line joins the last point of one loop to
    // the first of the next.
    for (int loop = 0; loop < 4; loop++)
        for (int i = 0; i < 4; i++)
            Line3D(p[5 * loop + i], p[5 * loop + i + 1], colour, mtl);
}

void edDrawBoxMinMax(const ZoVec *min, const ZoVec *max, uint32_t colour, ZoMtl *mtl) {
    // Turns corners into centre and half size: from 2 to 6 on an axis gives centre 4 and half size
    // 2.
    edDrawBox(0, 0, 0, 0, 0, colour, mtl, (min->x + max->x) / 2, (min->y + max->y) / 2,
              (min->z + max->z) / 2, (max->x - min->x) / 2, (max->y - min->y) / 2,
              (max->z - min->z) / 2);
}

// Draws the four diagonals of a cube with half size size, so the arms reach further than size from
// the centre. edDrawCross stays on the axes and reaches exactly size.
void edDrawStar(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float size) {
    for (const auto &d : kStar)
        Line3D({x + size * d[0], y + size * d[1], z + size * d[2]},
               {x - size * d[0], y - size * d[1], z - size * d[2]}, colour, mtl);
}

void edDrawCross(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float size) {
    for (const auto &d : kCross)
        Line3D({x + size * d[0], y + size * d[1], z + size * d[2]},
               {x - size * d[0], y - size * d[1], z - size * d[2]}, colour, mtl);
}

void edDrawEllipse(const ZoVec *centre, uint32_t colour, float radiusX, float radiusZ) {
    Ring(*centre, colour, radiusX, radiusZ, [](const ZoVec &v) { return v; });
}

void edDrawCircle(const ZoVec *centre, uint32_t colour, float radius) {
    edDrawEllipse(centre, colour, radius, radius);
}

void edDrawTiltedEllipse(const ZoVec *centre, uint32_t colour, ZoMtl *, int rotZ, int rotY,
                         float radiusX, float radiusZ) {
    Ring(*centre, colour, radiusX, radiusZ, [rotZ, rotY](const ZoVec &v) {
        ZoVec o = v;
        // A zero angle skips its turn, so a flat ellipse costs no rotations. Z comes before Y: the
        // ring is tilted first and then swung round.
        if (rotZ)
            o = RotZ(o, rotZ);
        if (rotY)
            o = RotY(o, rotY);
        return o;
    });
}

void edDrawTiltedCircle(const ZoVec *centre, uint32_t colour, ZoMtl *mtl, int rotZ, int rotY,
                        float radius) {
    edDrawTiltedEllipse(centre, colour, mtl, rotZ, rotY, radius, radius);
}

// R is the distance from the centre to the middle of the tube, r the tube's half width and h its
// half height. Four level circles mark the inner, outer, lowest and highest lines, and cross
// sections follow round the ring.
void edDrawTorus(const ZoVec *centre, uint32_t colour, ZoMtl *, float R, float r, float h) {
    const ZoVec &c = *centre;
    edDrawCircle(&c, colour, R - r);
    edDrawCircle(&c, colour, R + r);
    const ZoVec low = {c.x, c.y - h, c.z}, high = {c.x, c.y + h, c.z};
    edDrawCircle(&low, colour, R);
    edDrawCircle(&high, colour, R);
    for (int k = 0; k <= kRingLines; k++) {
        const int ak = RingAngle(k);
        const ZoVec ck = {c.x + Sin(ak) * R, c.y, c.z + Cos(ak) * R};
        // The outermost point of this section, which matches angle 0 in the loop below.
        ZoVec prev = Add(ck, {r * Sin(ak), 0, r * Cos(ak)});
        for (int j = 1; j <= kRingLines; j++) {
            const int aj = RingAngle(j);
            // The section is built flat, with h along x and r along z. A quarter turn about Z
            // stands it up, and the turn by ak makes it face away from the torus centre.
            const ZoVec next = Add(ck, RotY(RotZ({Sin(aj) * h, 0, Cos(aj) * r}, 16384), ak));
            DebugLine(prev, next, colour);
            prev = next;
        }
    }
}

void edDrawSphere(const ZoVec *centre, uint32_t colour, float radius) {
    edDrawCircle(centre, colour, radius);
    // 8192 is an eighth of a turn, so these rings are tilted by 45, 90 and 135 degrees. The second
    // loop stands the ring upright first and swings it about Y by the same steps.
    for (int z : {8192, 16384, 24576})
        Ring(*centre, colour, radius, radius, [z](const ZoVec &v) { return RotZ(v, z); });
    for (int y : {8192, 16384, 24576})
        Ring(*centre, colour, radius, radius,
             [y](const ZoVec &v) { return RotY(RotZ(v, 16384), y); });
}

// Entries 0 to 2 are the general directory, name and extension, and 3 to 5 the level's.
// edBuildDataFileName and edGetDataPath depend on this order.
void edSetDataPaths(const char *generalDir, const char *generalName, const char *generalExt,
                    const char *levelDir, const char *levelName, const char *levelExt) {
    const char *texts[6] = {generalDir, generalName, generalExt, levelDir, levelName, levelExt};
    for (int i = 0; i < 6; i++)
        CopyPath(st.paths[i], texts[i]);
}

void edSetObjectFile(const char *path, int kind) {
    CopyPath(st.objectFile, path);
    st.objectKind = kind;
}

const char *edGetObjectFile(int *kind) {
    if (kind)
        *kind = st.objectKind;
    return st.objectFile;
}

// Each empty part falls back on its own. With no level paths set, level 1 and the defaults "anims"
// and "anm" give ".\anims.anm". A result longer than outSize is cut.
void edBuildDataFileName(char *out, int outSize, int level, const char *defaultName,
                         const char *defaultExt) {
    const int base = level ? 3 : 0;
    const char *dir = st.paths[base][0] ? st.paths[base] : ".";
    const char *name = st.paths[base + 1][0] ? st.paths[base + 1] : defaultName;
    const char *ext = st.paths[base + 2][0] ? st.paths[base + 2] : defaultExt;
    std::snprintf(out, size_t(outSize), "%s\\%s.%s", dir, name, ext);
}

const char *edGetDataPath(int index) {
    return index >= 0 && index < 6 ? st.paths[index] : nullptr;
}

void edSetLevelScene(ZoGScn *scene) {
    st.levelScene = scene;
}
void edSetTerrain(void *terrain) {
    st.terrain = terrain;
}
void edSetThingsScene(ZoGScn *scene) {
    st.thingsScene = scene;
}
void edSetEditMode(int flag) {
    st.editMode = flag;
}
ZoGScn *edGetLevelScene() {
    return st.levelScene;
}
void *edGetTerrain() {
    return st.terrain;
}
ZoGScn *edGetThingsScene() {
    return st.thingsScene;
}
int edGetEditMode() {
    return st.editMode;
}

// Compares at most 19 characters, so names that differ only after that count as the same and the
// lowest index wins. Returns -1 when nothing matches or an argument is null.
int edFindSpecialByName(const char *name, ZoGScn *scene) {
    if (!scene || !name)
        return -1;
    const int n = ZoSpecialGetCount(scene);
    for (int i = 0; i < n; i++) {
        ZoHSpecial h;
        ZoSpecialGetByIndex(&h, scene, i);
        const char *s = ZoSpecialGetName(&h);
        if (s && ZoStrNICmp(s, name, 19) == 0)
            return i;
    }
    return -1;
}

int edSpecialInstanceIndex(ZoGScn *s, int special) {
    if (!s || !s->specials || !s->instances || special < 0 || special >= s->specialCount)
        return -1;
    const ZoSpecialInstRec *inst = s->specials[special].instance;
    // The index comes from pointer distance, which makes sense only inside the instances array. An
    // instance outside that range gives -1.
    const ZoSpecialInstRec *first = reinterpret_cast<const ZoSpecialInstRec *>(s->instances);
    if (!inst || inst < first || inst >= first + s->instanceCount)
        return -1;
    return int(inst - first);
}

void edEmitPlace(const VuMtx *emit, const ZoVec *offset, int tiltZ, int tiltY, ZoVec *pos,
                 VuMtx *dir) {
    // The position is the offset carried through emit. The direction starts as identity, is tilted
    // about Z and then Y, and is combined with emit last, so the tilt is relative to the emitter.
    ZoVecMtxTransform(pos, offset, emit);
    ZoMtxIdentity(dir);
    ZoMtxRotateZ(dir, tiltZ);
    ZoMtxRotateY(dir, tiltY);
    ZoMtxMulAffine(dir, dir, emit);
}

void edVectorToAngles(int16_t *yaw, int16_t *pitch, const ZoVec *v) {
    *yaw = int16_t(-ZoAtan2AngleInterp(v->z, v->x));
    *pitch = int16_t(ZoAtan2AngleInterp(v->y, std::sqrt(v->x * v->x + v->z * v->z)));
}

EdGameSound *edbitsAddGameSound(const char *name, int id) {
    // The table does not grow; when it is full the error is reported and null returned. Equal
    // names are not looked for, so adding one twice makes two entries and edbitsFindGameSound
    // finds the first.
    if (st.soundCount >= ED_MAX_SOUNDS) {
        ZoErrorProlog(__FILE__, __LINE__)(
            "edbitsGameSound table has overflowed - increase ED_MAX_SOUNDS in edbits (currently %d",
            ED_MAX_SOUNDS);
        return nullptr;
    }
    EdGameSound *e = &st.sounds[st.soundCount++];
    *e = EdGameSound{};
    for (int i = 0; i < 16 && name && name[i]; i++)
        e->name[i] = name[i];
    // The loop may fill all 16 characters, and this cuts the name to 15. A null name leaves it
    // empty.
    e->name[15] = 0;
    e->id = id;
    return e;
}

int edbitsFindGameSound(const char *name) {
    for (int i = 0; i < st.soundCount; i++)
        if (ZoStrNICmp(st.sounds[i].name, name, 15) == 0)
            return i;
    return -1;
}

int edbitsGameSoundCount() {
    return st.soundCount;
}

int edSoundStart(const char *) {
    return -1;
}
void edSoundSetPosition(const ZoVec *, int) {}
const char *edSoundTypeName(int) {
    return nullptr;
}
int edSoundTypeCount() {
    return 0;
}

int edRand16() {
    // The mask keeps the state and the result from 0 to 65535. The first value after edbitsReset
    // is (12345 * 9421 + 1) & 0xffff = 41382.
    st.seed = (st.seed * 9421u + 1u) & 0xffffu;
    return int(st.seed);
}
