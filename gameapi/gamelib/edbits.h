#pragma once
// The services the level-dressing editors share: wire markers (boxes,
// stars, crosses through the line primitive; ellipses, circles, a torus
// and a sphere through the end-of-frame debug-line queue), the data-path
// overrides their file names are built from, the object-file setting, the
// level scene, terrain, effects scene and edit mode the game hands them,
// the game-sound name table and the sound hooks of the anim and object
// editors.
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
struct ZoMtl;

constexpr int ED_MAX_SOUNDS = 320;
constexpr int ED_PATH_SIZE = 256;

struct EdGameSound {
    char name[16]; // at most 15 characters; byte 15 always 0
    int32_t id;
};
static_assert(sizeof(EdGameSound) == 20);

void edbitsReset(); // every override empty, the tables and settings cleared, the seed 12345

// Drawing; angles are engine angles, colours 32-bit words, a null material the default.
void edDrawBox(int rotZ1, int rotY1, int rotX, int rotZ2, int rotY2, uint32_t colour, ZoMtl *mtl,
               float x, float y, float z, float hx, float hy, float hz);
void edDrawBoxMinMax(const ZoVec *min, const ZoVec *max, uint32_t colour, ZoMtl *mtl);
void edDrawStar(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float size);
void edDrawCross(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float size);
void edDrawEllipse(const ZoVec *centre, uint32_t colour, float radiusX, float radiusZ);
void edDrawCircle(const ZoVec *centre, uint32_t colour, float radius);
void edDrawTiltedEllipse(const ZoVec *centre, uint32_t colour, ZoMtl *mtl, int rotZ, int rotY,
                         float radiusX, float radiusZ);
void edDrawTiltedCircle(const ZoVec *centre, uint32_t colour, ZoMtl *mtl, int rotZ, int rotY,
                        float radius);
void edDrawTorus(const ZoVec *centre, uint32_t colour, ZoMtl *mtl, float ringRadius,
                 float tubeRadius, float tubeHeight);
void edDrawSphere(const ZoVec *centre, uint32_t colour, float radius);

// Paths and settings. Each text is cut to 255 characters; null empties it.
void edSetDataPaths(const char *generalDir, const char *generalName, const char *generalExt,
                    const char *levelDir, const char *levelName, const char *levelExt);
void edSetObjectFile(const char *path, int kind);
const char *edGetObjectFile(int *kind);
// "%s\%s.%s" from the level (or general) overrides, else "." and the defaults.
void edBuildDataFileName(char *out, int outSize, int level, const char *defaultName,
                         const char *defaultExt);
const char *edGetDataPath(int index); // 0-5: general dir, name, ext, level dir, name, ext
void edSetLevelScene(ZoGScn *scene);
void edSetTerrain(void *terrain);
void edSetThingsScene(ZoGScn *scene);
void edSetEditMode(int flag);
ZoGScn *edGetLevelScene();
void *edGetTerrain();
ZoGScn *edGetThingsScene();
int edGetEditMode();
// The lowest special of the scene whose name matches on 19 characters
// (case ignored); -1 for a null scene or none.
int edFindSpecialByName(const char *name, ZoGScn *scene);
// The index of the special's instance record in its scene; -1 without one.
int edSpecialInstanceIndex(ZoGScn *scene, int special);
// An attached emitter's place and direction: its offset through the emit
// matrix, and the matrix turned by tiltZ then tiltY.
void edEmitPlace(const VuMtx *emit, const ZoVec *offset, int tiltZ, int tiltY, ZoVec *pos,
                 VuMtx *dir);
void edVectorToAngles(int16_t *yaw, int16_t *pitch, const ZoVec *vector);

inline float edDist2(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}
// The nearest to c of n points point(0..n-1) (squared distance below limit;
// any with a negative limit), or -1; current when c lies exactly on it.
template <typename Point>
int edNearestPoint(const ZoVec &c, int n, int current, float limit, Point point) {
    if (current >= 0 && current < n && edDist2(point(current), c) == 0.0f)
        return current;
    int best = -1;
    float bestD = 0.0f;
    for (int i = 0; i < n; i++) {
        const float d = edDist2(point(i), c);
        if ((limit < 0.0f || d < limit) && (best < 0 || d < bestD))
            best = i, bestD = d;
    }
    return best;
}

// Game sounds: a 321st entry is fatal.
EdGameSound *edbitsAddGameSound(const char *name, int id);
int edbitsFindGameSound(const char *name); // first match on 15 characters, or -1
int edbitsGameSoundCount();

// Sound hooks: no sound service stands behind them yet.
int edSoundStart(const char *name); // -1: no such sound
void edSoundSetPosition(const ZoVec *position, int handle);
const char *edSoundTypeName(int index); // null
int edSoundTypeCount();                 // 0

int edRand16(); // seed' = seed x 9421 + 1 mod 65536, from 12345
