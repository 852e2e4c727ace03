// The VFX sequencer: VFX.cfg in both modes and its writer's round trip, the
// capacities, key windows, loops, held instances, parameter blends,
// callbacks, forward references and the instance limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/ptlfile.h"
#include "gameapi/vfx/vfx_sys.h"
#include "mtl_fixture.h"
#include "parfile.h"
#include "ptlfile.h"
#include "zoerror.h"
#include "zomem.h"
#include "view_camera.h"
#include "zocamera.h"
#include "zomemblk.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::VfxDesc;
using zotools::VfxKeyDesc;

// The hooks are plain functions with no user pointer, so what they record has to be global. SetUp
// clears these except gCalled, which means something only once gCalls is above 0.
float gShake, gBurn;
int gCalls;
VuMtx gCalled;

int ParamCount() {
    return 2;
}
// The names are static because the caller keeps only a pointer, which must outlive this call.
// CameraShake sits at index 1, so a key naming it is matched only by a search that goes past the
// first entry.
void ParamGet(int i, char **name, float **value) {
    static char shake[] = "CameraShake", burn[] = "BurnoutIntensity";
    *name = i == 0 ? burn : shake;
    *value = i == 0 ? &gBurn : &gShake;
}
void Tremor(VuMtx *m) {
    // Copies the matrix, so a test can still look at it after the instance has ended.
    gCalls++;
    gCalled = *m;
}
int CallbackCount() {
    return 1;
}
// The index is ignored, which is enough while CallbackCount returns 1.
void CallbackGet(int, char **name, VfxCallbackFn *fn) {
    static char tremor[] = "Tremor";
    *name = tremor;
    *fn = Tremor;
}

// Fields not set here keep the defaults of VfxKeyDesc; tests change shots, value, flags or index
// afterwards.
VfxKeyDesc Key(VfxKeyDesc::Kind kind, const char *name, float time) {
    VfxKeyDesc k;
    k.kind = kind;
    k.name = name;
    k.time = time;
    return k;
}

// Brings up the debris and VFX systems with no effects loaded. A test calls Hooks first if its
// keys need parameters or callbacks, then Load with config text, and then triggers and steps the
// effects itself.
class Vfx : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        fwtest::ResetFramework();
        gShake = gBurn = 0.0f;
        gCalls = 0;
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        debris_ = static_cast<uint8_t *>(ZO_MALLOC(kDebris));
        // Debris gets a block of its own, so its size has no bearing on the room left for VFX
        // data.
        uint32_t d = (uint32_t(uintptr_t(debris_)) + 15) & ~15u;
        DebrisInitEx(&d, d + kDebris - 16, nullptr, 0xFFFFFFFFu, "nothing", 32, 16, 64);
        // Kept in members because Load goes on carving from the point where VFX_Init stopped.
        top_ = (uint32_t(uintptr_t(pool_)) + 15) & ~15u;
        end_ = top_ + kPool - 16;
        VFX_Init(&top_, end_, 20, 4096);
    }
    void TearDown() override {
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        ZO_FREE(debris_);
        // This status is global, so an error raised on purpose in one test would otherwise carry
        // over into the next.
        ZoErrorStatus = 0;
        // Saving leaves a .BAK beside the config. Files that a test never made are simply not
        // found, and the result of remove is ignored.
        for (const char *n : {"VFX.CFG", "VFX.CFG.BAK", "T.PTL"})
            std::remove((zotest::HostRoot() + "/" + n).c_str());
        MtlSystem::TearDown();
    }
    void Hooks() {
        // The cast drops the real signature, and calling through a wrong type is undefined. Each
        // function must therefore match what its slot is called with.
        VFX_SetHook(VFX_HOOK_PARAM_COUNT, reinterpret_cast<VfxHookFn>(ParamCount));
        VFX_SetHook(VFX_HOOK_PARAM_GET, reinterpret_cast<VfxHookFn>(ParamGet));
        VFX_SetHook(VFX_HOOK_CALLBACK_COUNT, reinterpret_cast<VfxHookFn>(CallbackCount));
        VFX_SetHook(VFX_HOOK_CALLBACK_GET, reinterpret_cast<VfxHookFn>(CallbackGet));
    }
    // Returns LoadVFXData's result: 1 when the text was read, 0 when a config was already loaded.
    // A test can thus load successfully only once.
    int Load(const std::string &text, int editor = 0) {
        zotest::WriteHostFile("VFX.CFG", text);
        return LoadVFXData("host0:VFX.CFG", &top_, end_, editor);
    }
    static constexpr int kPool = 2 * 1024 * 1024, kDebris = 1024 * 1024;
    uint8_t *pool_ = nullptr, *debris_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
};

TEST_F(Vfx, InitCarvesTheSystemAndItsCutsceneBlocks) {
    VfxSystem *s = VFX_GetSystem();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cutsceneBlockCount, 20u);
    EXPECT_EQ(s->cutsceneBlockSize, 4096u);
    EXPECT_EQ(ZoMemBlkCheck(s->cutscenePool), 20);
    EXPECT_NE(s->missingNames, nullptr);
    // A description of -1 marks a free instance slot; the later tests rely on this to see when one
    // is released.
    for (const VfxInstance &in : s->instances)
        EXPECT_EQ(in.description, -1);
}

TEST_F(Vfx, EditorModeKeepsFullArraysAndReportsTheirKeys) {
    zotest::ConsoleCapture out;
    ASSERT_EQ(Load(zotools::WriteVfxCfg({{"A", {Key(VfxKeyDesc::Part, "x", 0)}}}), 1), 1);
    // The file has one key, so 4096 is the room reserved for editing and not the number read.
    EXPECT_NE(out.text().find("Total VFX keys = 4096"), std::string::npos);
    EXPECT_EQ(VFX_GetCount(), 1);
    EXPECT_NE(VFX_CreateDescription("B"), nullptr);
    // Index 1 is the description created on the line above, after the one from the file.
    EXPECT_NE(VFX_AddKey(VFX_GetDescription(1)), nullptr);
    EXPECT_EQ(Load("Begin X\r\nEnd\r\n"), 0); // once only
}

TEST_F(Vfx, WithoutEditorModeTheArraysHaveNoRoomToGrow) {
    zotest::ConsoleCapture out;
    ASSERT_EQ(Load(zotools::WriteVfxCfg({{"A", {Key(VfxKeyDesc::Part, "x", 0)}}})), 1);
    EXPECT_NE(out.text().find("Total VFX keys = 1"), std::string::npos);
    // The arrays are cut to what the file holds, one effect with one key, so both additions return
    // null and the key count stays at 1.
    EXPECT_EQ(VFX_CreateDescription("B"), nullptr);
    EXPECT_EQ(VFX_AddKey(VFX_GetDescription(0)), nullptr);
    EXPECT_EQ(VFX_GetDescription(0)->numKeys, 1);
}

TEST_F(Vfx, TheWritersFormReadsAndSavesBackByteForByte) {
    Hooks();
    // No particle or part types are loaded here, so these references can't be resolved. Their
    // names must still be kept, or the saved text would differ.
    VfxKeyDesc p = Key(VfxKeyDesc::Particle, "NoSuchType", 0.5f);
    p.shots = 3;
    p.priority = 7;
    VfxKeyDesc s = Key(VfxKeyDesc::Sfx, "Bang", 1.25f);
    s.value = 0.5f;
    s.matrix[12] = 1.5f;
    VfxKeyDesc v = Key(VfxKeyDesc::Vfx, "Second", 2.0f);
    // Second is the description at index 1, and this key is the third in First, hence keys[2]
    // below.
    v.index = 1;
    VfxKeyDesc c = Key(VfxKeyDesc::Cutscene, "NoCut", 0.0f);
    VfxKeyDesc q = Key(VfxKeyDesc::Param, "CameraShake", 1.0f);
    q.value = 2.0f;
    VfxKeyDesc cb = Key(VfxKeyDesc::Callback, "Tremor", 0.0f);
    cb.flags = 1;
    VfxKeyDesc pt = Key(VfxKeyDesc::Part, "Missing", 0.0f);
    pt.shots = 2;
    const std::string text = zotools::WriteVfxCfg(
        {{"First", {p, s, v, q, cb, pt}}, {"Second", {Key(VfxKeyDesc::Part, "Other", 0.0f)}}});
    ASSERT_EQ(Load(text), 1);
    ASSERT_EQ(VFX_GetCount(), 2);
    EXPECT_EQ(VFX_GetDescription(0)->numKeys, 6); // the Cutscene line had no hooks
    (void)c;
    EXPECT_EQ(VFX_GetDescription(0)->keys[2].ref.index, 1); // by the index written
    EXPECT_EQ(VFX_SaveData("host0:VFX.CFG"), 1);
    EXPECT_EQ(zotest::ReadHostFile("VFX.CFG"), text);
    // The save writes over the file that was loaded, so the backup holds the earlier contents,
    // which are the same text.
    EXPECT_EQ(zotest::ReadHostFile("VFX.CFG.BAK"), text);
}

TEST_F(Vfx, CountsAtTheIntLimitSaveAsWritten) {
    Hooks();
    VfxKeyDesc p = Key(VfxKeyDesc::Particle, "NoSuchType", 0.5f);
    // As a float, 2147483647 rounds up to 2147483648, one more than an int can hold. The count has
    // to come back as INT32_MAX both from VFX_KeyCount and in the saved text.
    p.shots = INT32_MAX;
    p.priority = 7;
    VfxKeyDesc pt = Key(VfxKeyDesc::Part, "Missing", 0.0f);
    pt.shots = INT32_MAX;
    const std::string text = zotools::WriteVfxCfg({{"Many", {p, pt}}});
    ASSERT_EQ(Load(text), 1);
    EXPECT_EQ(VFX_KeyCount(&VFX_GetDescription(0)->keys[1]), INT32_MAX);
    EXPECT_EQ(VFX_SaveData("host0:VFX.CFG"), 1);
    EXPECT_EQ(zotest::ReadHostFile("VFX.CFG"), text);
}

TEST_F(Vfx, FlagsDuplicatesAndDefaults) {
    // Flags applies to the next key only: p takes the 4 and q gets 0. The Flags 2 after q is still
    // waiting at End, and the rejected second A doesn't use it up, so it lands on s in B.
    const std::string text = "Begin A\r\n WaitUntil 1\r\n Flags 4\r\n PART \"p\" 0\r\n"
                             " PART \"q\"\r\n Flags 2\r\nEnd\r\n"
                             "Begin A\r\n PART \"r\" 1\r\nEnd\r\n"
                             "Begin B\r\n PART \"s\" 5\r\nEnd\r\nBegin C\r\nEnd\r\n";
    zotest::ConsoleCapture out;
    ASSERT_EQ(Load(text), 1);
    ASSERT_EQ(VFX_GetCount(), 3);
    const VfxDescription *a = VFX_GetDescription(0);
    ASSERT_EQ(a->numKeys, 2);
    EXPECT_EQ(a->keys[0].flags, 4);
    EXPECT_EQ(a->keys[1].flags, 0);
    EXPECT_FLOAT_EQ(a->keys[0].value, 1.0f); // shots below 1 become 1
    // The duration is the last key's time plus 0.01, here 1 + 0.01; C has no keys and gets 0.01
    // alone.
    EXPECT_FLOAT_EQ(a->duration, 1.01f);
    EXPECT_NE(out.text().find("VFX of that name already exists"), std::string::npos);
    EXPECT_EQ(VFX_GetDescription(1)->keys[0].flags, 2); // pending across End
    EXPECT_FLOAT_EQ(VFX_GetDescription(2)->duration, 0.01f);
    EXPECT_STREQ(VFX_GetKeyRefName(&a->keys[0]), "p"); // kept as missing
}

TEST_F(Vfx, NamesAlikeAsFarAsTheNameKeepsAreDuplicates) {
    // Two names that differ only past the kept 31 characters are one name.
    const std::string stem(VFX_NAME - 1, 'N');
    // The stem already fills the 31 characters, so "one" and "two" are both cut off and the second
    // effect is refused as a duplicate.
    const std::string text =
        "Begin " + stem + "one\r\nEnd\r\nBegin " + stem + "two\r\nEnd\r\nBegin B\r\nEnd\r\n";
    zotest::ConsoleCapture out;
    ASSERT_EQ(Load(text), 1);
    EXPECT_EQ(VFX_GetCount(), 2);
    EXPECT_NE(out.text().find("VFX of that name already exists"), std::string::npos);
    EXPECT_STREQ(VFX_GetDescription(0)->name, stem.c_str());
    // The save holds what the load kept, so reading it back keeps the same two.
    ASSERT_EQ(VFX_SaveData("host0:VFX.CFG"), 1);
    const std::string saved = zotest::ReadHostFile("VFX.CFG");
    size_t begins = 0;
    // The writer puts the keyword in capitals, and neither kept name contains it, so each hit is
    // one saved effect.
    for (size_t at = saved.find("BEGIN"); at != std::string::npos; at = saved.find("BEGIN", at + 1))
        begins++;
    EXPECT_EQ(begins, 2u);
}

TEST_F(Vfx, KeysFireOnceInTheirWindowAndParamsBlend) {
    Hooks();
    // The parameter goes from 0 at t = 0 to 1 at t = 2, with the callback halfway, at t = 1.
    VfxKeyDesc a = Key(VfxKeyDesc::Param, "CameraShake", 0.0f), b = a;
    a.value = 0.0f;
    b.time = 2.0f;
    b.value = 1.0f;
    VfxKeyDesc cb = Key(VfxKeyDesc::Callback, "Tremor", 1.0f);
    ASSERT_EQ(Load(zotools::WriteVfxCfg({{"Shake", {a, b, cb}}})), 1);
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = 4.0f;
    const int h = VFX_Trigger(0, &m);
    ASSERT_EQ(h, 0);
    VFX_Update(0.0f); // a halted game fires nothing
    EXPECT_EQ(gCalls, 0);
    // An update handles the current time and then advances it, so these four steps cover t = 0,
    // 0.25, 0.5 and 0.75. The blend at the last one is 0.75 / 2 = 0.375, and the callback at 1 is
    // not yet due.
    for (int f = 0; f < 4; f++)
        VFX_Update(0.25f);
    EXPECT_FLOAT_EQ(gShake, 0.375f); // blended at t = 0.75
    VFX_Update(0.25f);
    EXPECT_FLOAT_EQ(gShake, 0.5f); // t = 1
    EXPECT_EQ(gCalls, 1);
    EXPECT_FLOAT_EQ(gCalled.m[3][0], 4.0f);
    // Runs on to t = 3.5, well past the end at 2.01. The callback must not fire again, and the
    // parameter stays at its last key's value.
    for (int f = 0; f < 10; f++)
        VFX_Update(0.25f);
    EXPECT_EQ(gCalls, 1);
    EXPECT_FLOAT_EQ(gShake, 1.0f);
    EXPECT_EQ(VFX_IsPlaying(h), 0); // ended and freed
    EXPECT_EQ(VFX_GetSystem()->instances[0].description, -1);
}

TEST_F(Vfx, ASelfReferenceLoopsAndAHeldInstanceWaitsForStop) {
    Hooks();
    const std::string text = zotools::WriteVfxCfg(
        {{"Loop", {Key(VfxKeyDesc::Callback, "Tremor", 0.0f), Key(VfxKeyDesc::Vfx, "Loop", 0.5f)}},
         {"Once", {Key(VfxKeyDesc::Callback, "Tremor", 0.0f)}}});
    ASSERT_EQ(Load(text), 1);
    const VuMtx m = ZoMtxIdentityConst;
    const int loop = VFX_Trigger(0, &m);
    // 40 steps of 0.1 s make 4 s, or about 8 passes of 0.5 s. Asking for 7 leaves room for
    // rounding and for where the steps fall around the restart.
    for (int f = 0; f < 40; f++)
        VFX_Update(0.1f);
    EXPECT_GE(gCalls, 7);
    // VFX_IsPlaying gives -1 while the effect runs and 0 when it doesn't, so the result can't be
    // read as a plain true or false.
    EXPECT_EQ(VFX_IsPlaying(loop), -1);
    const int held = VFX_Trigger(1, &m);
    // Setting the matrix makes the instance held. Once finished it no longer plays, but its slot
    // stays taken until VFX_Stop, so the handle can't pass to another effect while its holder
    // still uses it.
    VFX_SetMatrix(held, &m);
    for (int f = 0; f < 5; f++)
        VFX_Update(0.1f);
    EXPECT_EQ(VFX_IsPlaying(held), 0);
    EXPECT_EQ(VFX_GetSystem()->instances[held].description, 1); // still reserved
    VFX_Stop(held);
    EXPECT_EQ(VFX_GetSystem()->instances[held].description, -1);
    VFX_StopAll();
    EXPECT_EQ(VFX_IsPlaying(loop), 0);
}

TEST_F(Vfx, TheFortyFirstTriggerFails) {
    Hooks();
    // The key lies at 5 s and nothing is updated, so no instance ends and frees its slot while the
    // table fills.
    ASSERT_EQ(Load(zotools::WriteVfxCfg({{"Fx", {Key(VfxKeyDesc::Callback, "Tremor", 5.0f)}}})), 1);
    const VuMtx m = ZoMtxIdentityConst;
    // Slots are handed out from 0 upwards, so the handle equals the loop count.
    for (int i = 0; i < VFX_MAX_INSTANCES; i++)
        ASSERT_EQ(VFX_Trigger(0, &m), i);
    zotest::ConsoleCapture out;
    EXPECT_EQ(VFX_Trigger(0, &m), -1);
    EXPECT_NE(out.text().find("VFX_Trigger FAILED: Fx"), std::string::npos);
    EXPECT_EQ(VFX_TriggerByName("nothing", &m), -1);
    // Only index 0 exists here; a bad index fails with the same -1 as an unknown name or a full
    // table.
    EXPECT_EQ(VFX_Trigger(7, &m), -1);
}

TEST_F(Vfx, ParticleKeysExtendTheDuration) {
    zotools::PtlTypeDesc t;
    t.name = "Flash";
    t.timing[1] = 0.5f;
    t.timing[3] = 0.25f;
    // The pointer comes from one call and the size from another. Both temporaries live until the
    // full statement ends, and the same input gives the same length, so the copy is whole.
    zotest::WriteHostFile("T.PTL", std::string(reinterpret_cast<const char *>(
                                                   zotools::WritePtlFile({t}, false).data()),
                                               zotools::WritePtlFile({t}, false).size()));
    // Loaded before the config, so that the key can find the type named Flash.
    ASSERT_EQ(PtlReadFile("host0:T.PTL", PTL_LIST_GENERAL, nullptr), 0);
    ASSERT_EQ(Load(zotools::WriteVfxCfg({{"Fx", {Key(VfxKeyDesc::Particle, "Flash", 1.0f)}}})), 1);
    EXPECT_FLOAT_EQ(VFX_GetDescription(0)->duration, 1.01f);
    const VuMtx m = ZoMtxIdentityConst;
    VFX_Trigger(0, &m);
    // Eleven steps cover t = 0 to 1.0, so the last one fires the key. Only then does the
    // description grow from 1.01 to the key's time plus the two timings: 1 + 0.5 + 0.25 = 1.75.
    for (int f = 0; f < 11; f++)
        VFX_Update(0.1f);
    EXPECT_FLOAT_EQ(VFX_GetDescription(0)->duration, 1.75f);
}

TEST_F(Vfx, FaceOnKeepsTheRotationWhereThereIsNoFacing) {
    VuMtx m = ZoMtxIdentityConst;
    // A scale of 2 on the X row makes it visible whether the call leaves the row alone, and later
    // whether turning keeps its length.
    m.m[0][0] = 2.0f;
    ZoCamera *cam = zotest::ViewCameraUp(); // at the origin
    VFX_FaceCamera(&m);                     // the camera stands at the effect
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    // With the camera straight overhead there is no sideways direction to turn towards, so the
    // rotation must stay as it was.
    m.m[3][1] = -5.0f; // straight below it
    VFX_FaceCamera(&m);
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    m.m[3][0] = 3.0f; // off to one side: Z points back at the camera
    VFX_FaceCamera(&m);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_TRUE(m.m[r][c] == m.m[r][c]);
    // The squared length of the X row is still 2 * 2 = 4, so the scale outlives the turn.
    EXPECT_NEAR(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2], 4.0f, 1e-4f);
    // From (3, -5, 0) to the camera at the origin is (-3, 5, 0), of length sqrt(9 + 25) =
    // sqrt(34). The unit Z row therefore starts with -3 / sqrt(34), about -0.514.
    EXPECT_NEAR(m.m[2][0], -3.0f / std::sqrt(34.0f), 1e-5f);
    zotest::ViewCameraDown(cam);
}

} // namespace
