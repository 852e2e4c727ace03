#pragma once
// Character instances in tests: the animation system started, a character
// read from a script of the test's own whose assets come from a pack (or
// loose files) written to the host folder, a recording renderer, and
// recording POI and SEM handlers.
#include <string>
#include <vector>

#include "char_fixture.h"
#include "charpak.h"
#include "mtl_fixture.h"
#include "tests/zo2api/zo3d/anim_fixture.h"
#include "zomath.h"

namespace chartest {

struct RenderCall {
    ZoHGobj *obj;
    VuMtx matrix;
    std::vector<int16_t> parts;
    std::vector<VuMtx> joints;
    const void *const *blends;
};

struct FireCall {
    CHARINST *inst;
    VuMtx matrix;
    const void *record; // the ACTIVEPOI or ACTIVESEM
    bool sem;
};

// The material system, for the model's materials.
struct Materials : zotest::MtlSystem {
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    void TestBody() override {}
};

class InstTest : public CharTest, protected animtest::AnimPool {
  protected:
    Materials materials_;
    bool modules_ = false; // the SFX, PTL and VFX modules registered
    void SetUp() override;
    void TearDown() override;

    // The character system set up afresh over the same asset window.
    void Restart();
    // The sample's items plus TEN.an3 (the walk cut to 10 frames).
    static std::vector<zotools::PakItem> Items();
    // Writes the pack Chars/<name>_PS2.pak of items.
    void WritePack(const std::string &name, const std::vector<zotools::PakItem> &items);
    // Reads the script and loads its assets; the definition, null on failure.
    CHARDEF *Load(const std::string &script);
    // CHARACTER T with PATH Chars, the sample object, POI Hand (the arm) and JOINT Arm
    // around groups (each "ANIMGROUP ... ENDANIMGROUP").
    static std::string Character(const std::string &groups);

    uint32_t assetCursor = 0, assetEnd = 0;
    uint8_t *assets_ = nullptr;
    std::vector<std::string> hostFiles_;

  public:
    static std::vector<RenderCall> renders;
    static std::vector<FireCall> fires;
    static std::vector<std::pair<uint32_t, ZoVec>> sounds;
};

} // namespace chartest
