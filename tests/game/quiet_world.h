#pragma once
// A level world that answers every required question with "none": no
// reflection boxes, checkpoints or cut-scene areas, and the light set the
// test gives it. Tests override only what they look at.
#include "game/world/levelworld.h"

namespace gametest {

class QuietWorld : public LevelWorldInterface {
  public:
    explicit QuietWorld(RtlLightSet *set = nullptr) : lightSet_(set) {}
    RtlLightSet *GetLightSet() const override { return lightSet_; }
    void ApplyShadowSettings() override {}
    int MirrorInReflectionBox(const VuVec &, const VuMtx &, VuMtx *) const override { return 0; }
    int MirrorPointInReflectionBox(const VuVec &, VuVec *) const override { return 0; }
    CheckpointRecord *GetCheckpoint(int) override { return nullptr; }
    int GetCurrentCheckpoint() const override { return -1; }
    const CheckpointRecord *FindCheckpoint(int) const override { return nullptr; }
    int UpdateCutSceneAreas(const VuVec &) override { return 0; }

  private:
    RtlLightSet *lightSet_;
};

} // namespace gametest
