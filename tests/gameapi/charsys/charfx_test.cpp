// The attachment modules, seen through the calls they make into the
// particle, sound and VFX systems.
#include <cstring>
#include <string>
#include <vector>

#include "gameapi/charsys/charfx.h"
#include "inst_fixture.h"
#include "zohgobj.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// One recorded call. What a and b hold depends on the function that noted it, and m is the
// identity when no matrix was passed.
struct Call {
    std::string what;
    int a, b;
    VuMtx m;
};
std::vector<Call> calls;
// Counts up from 100 in each test, so a key is not mistaken for a type number in the records.
int nextKey;

// The matrix is copied, so a record keeps its value when the instance moves later.
void Note(const std::string &what, int a = 0, int b = 0, const VuMtx *m = nullptr) {
    calls.push_back({what, a, b, m ? *m : ZoMtxIdentityConst});
}

// Adds the number behind "Sparks" to 3: "Sparks1" is type 4 and "Sparks8" type 11. atoi gives 0
// for an empty rest, so "Sparks" and "Sparks0" are both type 3. Other names are unknown, -1.
int FindType(const char *name, uint8_t) {
    if (std::strncmp(name, "Sparks", 6) == 0)
        return 3 + std::atoi(name + 6);
    return -1;
}
void KeyStart(int *h, int type, const ZoVec *, int flag) {
    if (*h == -1)
        *h = nextKey++;
    Note("start", type, flag);
}
// A handle of -1 means no key yet and receives a new one; an existing key is kept. The call is
// noted either way, so a count of 1 proves that the module itself asked just once.
void KeyInit(int *h, int type, float, float, float) {
    if (*h == -1)
        *h = nextKey++;
    Note("init", type, *h);
}
DebrisKey *KeySetMatrix(int key, const float *m) {
    Note("matrix", key, 0, reinterpret_cast<const VuMtx *>(m));
    return nullptr;
}
void KeyRelease(int *h) {
    // Noted before the handle is reset, or the record would show -1 instead of the key.
    Note("release", *h);
    *h = -1;
}
void Burst(int type, const ZoVec *, int count, int, int) {
    Note("burst", type, count);
}
int FindSfx(const char *name) {
    return name[0] == 'L' ? 9 : name[0] == 'S' ? 5 : -1;
}
int Looped(int entry) {
    return entry == 9 ? 1 : 0;
}
ZoVec played;
const VuVec *playedAt;
// The position is copied for its value at the time of the call, while the pointer is kept to check
// where the caller stores it.
void PlaySfx(int entry, const VuVec *pos) {
    played = {pos->x, pos->y, pos->z};
    playedAt = pos;
    Note("play", entry);
}
int FindVfx(const char *name) {
    return name[0] == 'G' ? 2 : -1;
}
// The handle differs from the index, so "Glow", index 2, has to be stopped later as 42.
int Trigger(int index, const VuMtx *m) {
    Note("trigger", index, 0, m);
    return 40 + index;
}
void VfxMatrix(int h, const VuMtx *m) {
    Note("vfxmatrix", h, 0, m);
}
void VfxStop(int h) {
    Note("stop", h);
}

// The entries are matched by position, so they must stand in the order of the members of
// CharFxCalls.
const CharFxCalls kRecorder = {FindType, KeyStart,  KeyInit, KeySetMatrix, KeyRelease,
                               Burst,    FindSfx,   Looped,  PlaySfx,      FindVfx,
                               Trigger,  VfxMatrix, VfxStop};

class Fx : public chartest::InstTest {
  protected:
    void SetUp() override {
        modules_ = true;
        fwtest::ResetFramework();
        charfxSetCalls(&kRecorder);
        InstTest::SetUp();
        charfxSetCalls(&kRecorder);
        // Cleared after the base set-up, so that a test sees just its own calls.
        calls.clear();
        nextKey = 100;
    }
    void TearDown() override {
        InstTest::TearDown();
        fwtest::ResetFramework();
    }
    // Builds a character with one animation entry that carries the given activation lines, and
    // returns null if it does not load. RATE 0 leaves the time to Frame, which sets it by hand.
    CHARINST *Make(const std::string &activations) {
        WritePack("T", Items());
        if (!Load(Character("ANIMGROUP Run\nANIMENTRY R TEN\nRATE 0\n" + activations +
                            "ENDANIMENTRY\nENDANIMGROUP\n")))
            return nullptr;
        return charbaseCreateInstance(Def());
    }
    // One frame at time t (phase t / 10): update, then draw.
    void Frame(CHARINST *inst, float t) {
        inst->cur.time = t;
        charbaseUpdate(inst, 0.1f);
        charbaseDraw(inst, nullptr);
    }
    static int Count(const std::string &what) {
        int n = 0;
        for (const Call &c : calls)
            n += c.what == what;
        return n;
    }
    // The world matrix of the hand in the last draw.
    static VuMtx Hand(CHARINST *inst) {
        // Uses the joints of the last render, so it must be called before another instance is
        // drawn.
        VuMtx joint, world;
        ZoHGobjJointMatrix(inst->def->model, 1, renders.back().joints.data(), &joint);
        ZoMtxMulAffine(&world, &joint, &inst->matrix);
        return world;
    }
};

TEST_F(Fx, AnAttachedKeyFollowsTheHandUntilItsWindowCloses) {
    CHARINST *inst = Make("ACTIVATEPOI Hand 0.2 0.6 PTL Sparks ATTACHED\n");
    ASSERT_NE(inst, nullptr) << reports_;
    // A second instance of the same definition, to show that the key is held by the instance and
    // not by the shared definition.
    CHARINST *other = charbaseCreateInstance(Def());
    ASSERT_NE(other, nullptr);
    inst->matrix.m[3][0] = 4.0f;
    Frame(inst, 1.0f); // phase 0.1: closed
    EXPECT_TRUE(calls.empty());
    Frame(inst, 3.0f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "init");
    EXPECT_EQ(calls[0].a, 3);
    EXPECT_EQ(calls[1].what, "matrix");
    EXPECT_EQ(calls[1].a, 100);
    const VuMtx hand = Hand(inst);
    EXPECT_EQ(std::memcmp(&calls[1].m, &hand, 48), 0);
    // Phase 0.5 is still inside the window: the key gets a new matrix but no second init.
    Frame(inst, 5.0f);
    EXPECT_EQ(Count("init"), 1);
    EXPECT_EQ(Count("matrix"), 2);
    Frame(other, 4.0f); // its own key
    EXPECT_EQ(calls.back().what, "matrix");
    EXPECT_EQ(calls.back().a, 101);
    // The draw at phase 0.8 passes the key by without releasing it. The next update finds it
    // unused and lets it go, so a release lags one frame behind the end of the window.
    Frame(inst, 8.0f); // the first draw outside
    EXPECT_EQ(Count("release"), 0);
    charbaseUpdate(inst, 0.1f);
    ASSERT_EQ(Count("release"), 1);
    EXPECT_EQ(calls.back().a, 100);
    // Destroying an instance releases a key it still holds at once, without waiting for an update.
    charbaseDestroyInstance(other);
    EXPECT_EQ(calls.back().what, "release");
    EXPECT_EQ(calls.back().a, 101);
}

TEST_F(Fx, TypesShareSlotsByPoiAndANinthIsIgnored) {
    std::string lines;
    // Types 3 to 11, one more than the eight slots. The ninth, type 11, finds no slot and is
    // dropped, while the extra "Sparks0" line reuses the slot of type 3, so eight inits remain.
    for (int i = 0; i < 9; i++)
        lines += "ACTIVATEPOI Hand 0.0 1.0 PTL Sparks" + std::to_string(i) + " ATTACHED\n";
    lines += "ACTIVATEPOI Hand 0.0 1.0 PTL Sparks0 ATTACHED\n"; // shares type 3's slot
    CHARINST *inst = Make(lines);
    ASSERT_NE(inst, nullptr) << reports_;
    Frame(inst, 5.0f);
    EXPECT_EQ(Count("init"), 8);
    for (const Call &c : calls) {
        if (c.what == "init") {
            EXPECT_NE(c.a, 3 + 8) << "the ninth type took a slot";
        }
    }
    Frame(inst, 5.0f);
    EXPECT_EQ(Count("init"), 8);
    EXPECT_EQ(Count("release"), 0);
}

TEST_F(Fx, UnattachedFormsBurstOrStartKeysThatAreNotKept) {
    CHARINST *inst = Make("ACTIVATEPOI Hand 0.0 1.0 PTL Sparks COUNT 5\n"
                          "ACTIVATEPOI Hand 0.0 1.0 PTL Sparks1 LOOPING COUNT 3\n"
                          "ACTIVATEPOI Hand 0.0 1.0 PTL Sparks2 once\n"
                          "ACTIVATEPOI Hand 0.0 1.0 PTL Nothing ATTACHED\n");
    ASSERT_NE(inst, nullptr) << reports_;
    Frame(inst, 5.0f);
    // Three calls for four lines, since "Nothing" has no type. A plain COUNT 5 becomes a burst of
    // 5, LOOPING passes its count 3 as the flag of a started key, and "once" passes 1.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "burst");
    EXPECT_EQ(calls[0].b, 5);
    EXPECT_EQ(calls[1].what, "start");
    EXPECT_EQ(calls[1].b, 3);
    EXPECT_EQ(calls[2].what, "start");
    EXPECT_EQ(calls[2].b, 1);
    charbaseUpdate(inst, 0.1f);
    EXPECT_EQ(Count("release"), 0);
}

TEST_F(Fx, SoundsPlayAtTheFootOrHoldTheSlotWhenLooped) {
    CHARINST *inst = Make("ACTIVATEPOIONCE Hand 0.5 SFX Step\nACTIVATEPOI Hand 0.0 1.0 SFX Loop\n");
    ASSERT_NE(inst, nullptr) << reports_;
    inst->matrix.m[3][2] = 2.0f;
    // Phase 0.6 is the first frame past 0.5, so the step sounds here along with the loop.
    Frame(inst, 6.0f);
    ASSERT_EQ(Count("play"), 2);
    const VuMtx hand = Hand(inst);
    EXPECT_FLOAT_EQ(played.z, hand.m[3][2]);
    Frame(inst, 7.0f);
    EXPECT_EQ(Count("play"), 3); // the step once, the loop every frame
    EXPECT_EQ(calls.back().a, 9);
    // The looped sound's position record is the instance's slot.
    const uint8_t *data = reinterpret_cast<const uint8_t *>(inst + 1);
    const uint8_t *end = data + charbaseModuleDataSize();
    // The addresses are compared and not read. A looped sound's position has to lie in memory that
    // lasts as long as the instance, not in a local of the draw.
    EXPECT_TRUE(reinterpret_cast<const uint8_t *>(playedAt) >= data &&
                reinterpret_cast<const uint8_t *>(playedAt) < end);
}

TEST_F(Fx, AttachedEffectsAreTriggeredOnceAndStoppedAfterTheirWindow) {
    CHARINST *inst = Make("ACTIVATEPOI Hand 0.2 0.6 VFX Glow ATTACHED\n"
                          "ACTIVATEPOI Hand 0.2 0.6 VFX Glow\n");
    ASSERT_NE(inst, nullptr) << reports_;
    charvfxResolveNames();
    Frame(inst, 3.0f);
    Frame(inst, 4.0f);
    // The first draw triggers both lines and the second just the plain one, 2 + 1 = 3. The
    // attached effect gets its matrix in both draws.
    EXPECT_EQ(Count("trigger"), 3); // the attached one once, the plain one each draw
    EXPECT_EQ(Count("vfxmatrix"), 2);
    // As with keys, the stop comes in the update after the first draw outside the window. Only the
    // attached effect kept a handle, so there is a single stop.
    Frame(inst, 8.0f);
    charbaseUpdate(inst, 0.1f);
    ASSERT_EQ(Count("stop"), 1);
    EXPECT_EQ(calls.back().a, 42);
}

TEST_F(Fx, ResolversLookTheNamesUpAgain) {
    CHARINST *inst = Make("ACTIVATEPOI Hand 0.0 1.0 SFX Quiet\n");
    ASSERT_NE(inst, nullptr) << reports_;
    Frame(inst, 5.0f);
    EXPECT_EQ(Count("play"), 0); // unknown when read
    // FindSfx knows no name with Q, so the second lookup gives -1 again and the sound stays
    // silent.
    charsfxResolveNames();
    Frame(inst, 5.0f);
    EXPECT_EQ(Count("play"), 0);
}

} // namespace
