#pragma once
// What the level's actors ask of the level they stand in: its light set,
// shadows and model lighting, its reflection boxes and its checkpoints. The
// level manager answers; while none exists, the pointer is null and the
// checkpoint queries answer from the level record.
#include <cstdint>

#include "zomath.h"

struct RuntimeSpline;
struct RtlLightSet;
struct TerrChar;
struct EdgeSpline;
struct ElementRay;
struct Target;

// An element ray as the player reads it: where it stands and faces, the
// hero number it serves (1 Red, 2 Blue, 3 Green, 6 the climber), how a
// climber strafes on it (0 not, 1 vertically, 2 vertically down, 3 between
// its two rails), its objective (0 none) and whether it was used.
struct ElementRayView {
    VuVec point, direction;
    int32_t element;
    int32_t strafe;
    int32_t objective;
    int32_t used;
};

// A checkpoint: its area and where the player restarts.
struct alignas(16) CheckpointRecord {
    VuMtx startFrame;
    RuntimeSpline *area;    // null: the spline did not build
    int32_t startCharacter; // -1 none
    uint32_t allowedCharacters;
};

class LevelWorldInterface {
  public:
    virtual RtlLightSet *GetLightSet() const = 0; // null: none loaded
    virtual void ApplyShadowSettings() = 0;
    // The mirrored matrix or point when the position lies in a reflection box.
    virtual int MirrorInReflectionBox(const VuVec &position, const VuMtx &source,
                                      VuMtx *out) const = 0;
    virtual int MirrorPointInReflectionBox(const VuVec &position, VuVec *out) const = 0;
    // The record of that index; -1 the current one, and with none current
    // a record of which only the start frame (the level's start) is read.
    virtual CheckpointRecord *GetCheckpoint(int index) = 0;
    virtual int GetCurrentCheckpoint() const = 0;
    // The record of that index (-1 the current one), null for none.
    virtual const CheckpointRecord *FindCheckpoint(int index) const = 0;
    // Plays the cut-scene of an unplayed cut-scene area that holds the
    // position; 1 when the position lies in one.
    virtual int UpdateCutSceneAreas(const VuVec &position) = 0;
    // 1 when the position has reached the level's exit: its completion
    // area, flag or message. A level without one is never left this way.
    virtual int IsExitReached(const VuVec &) { return 0; }
    // What the AI scripts ask of the level: a context move's record by name
    // (null none) and whether it is the current, enabled one; a level flag
    // set by name; a puzzle reset by name; damage kinds ORed into the
    // vulnerability of the first shootable object whose name holds the text.
    virtual const void *FindContextMoveRecord(const char *) { return nullptr; }
    virtual int IsCurrentContextMove(const void *) const { return 0; }
    virtual void SetNamedFlag(const char *) {}
    virtual void ResetPuzzle(const char *) {}
    virtual void AddVulnerability(const char *, uint32_t) {}
    // 1 when a boss vortex the player can reach has a health above 0 and
    // below the player's whole Kelo count.
    virtual int BossVortexBreakable() { return 0; }
    // What the player's camera and movement ask: ground points along the
    // context camera path at the matrix (-1 off its ground), the camera
    // area's distance value (1.0 none), and the current context move's kind
    // (-1 none) and blend (0 to 1).
    virtual int GetContextCameraPath(const VuMtx *, VuVec *, int, float) { return 0; }
    virtual float GetContextCameraValue() const { return 1.0f; }
    virtual int GetContextMoveKind() const { return -1; }
    virtual float GetContextMoveBlend() const { return 0.0f; }
    // The terrain movement's walls: each edge that stops this mover is handed
    // to TerrCharEdgeCrossing for the move's box; an edge that stopped the
    // player is reported back.
    virtual void CrossAbilityEdges(const VuVec *, const VuVec *, const TerrChar *) {}
    virtual void AbilityEdgeStopped(const EdgeSpline *) {}
    // The current context move's steering of the player's matrix: 1 when it
    // set the out matrix.
    virtual int ApplyContextMove(const VuMtx &, VuMtx *) { return 0; }
    // The player's abilities: the last usable element ray at the position
    // (a jump ray announces its target instead), the jump ray behind an
    // action target, a ray's view (0 for none), a ray's first use (1 the
    // first time: marked used), the objective list moved past an item, and
    // the climbing frame of a ray for a strafe kind (1 when written; a
    // climber held between rails moves along the frame's side axis).
    virtual ElementRay *FindElementRayAt(const VuVec &) { return nullptr; }
    virtual ElementRay *FindElementRayByTarget(const Target *) { return nullptr; }
    virtual int GetElementRayView(const ElementRay *, ElementRayView *) const { return 0; }
    virtual int UseElementRay(ElementRay *) { return 0; }
    virtual void AdvanceObjective(const void *) {}
    virtual int GetClimbFrame(VuMtx *, const ElementRay *, int, VuMtx *) { return 0; }
    // The kind (6 climbing, 2 water, 1 fire) when the position lies in an
    // exit area named for it, else 0; 1 when it lies in a no-respawn area.
    virtual int InExitAbilityArea(const VuVec &, int) const { return 0; }
    virtual int InNoRespawnArea(const VuVec &) const { return 0; }

    // The renderer's lights for the models drawn next.
    static void SetupModelLighting(const float *colour1, const float *dir1, const float *colour2,
                                   const float *dir2, const float *colour3, const float *dir3,
                                   const float *ambient, const VuVec *specular,
                                   float specularValue);

  protected:
    LevelWorldInterface();
    ~LevelWorldInterface();
};
// The newest level world made; cleared when it goes.
extern LevelWorldInterface *TheLevelWorld;

// The start character and allowed characters of a checkpoint (-1 the
// current one); without one, the level's first start's.
int GetCheckpointStartCharacter(int index);
uint32_t GetCheckpointCharacterMask(int index);
