// The game's "Shootable" class of the level editor: making, deleting and
// copying objects, their texts with the editing flags on and off, and the
// game controls' choice menus.
#include <cstring>
#include <string>
#include <vector>

#include "game/editors/edshootable.h"
#include "game/framework/gamesys.h"
#include "game/framework/levcontrol.h"
#include "game/framework/spline.h"
#include "game/framework/startup.h"
#include "tests/game/game_state.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/edlevel/edclass.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "jobsample.h"
#include "samplelevel.h"
#include "ps2video.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zomemfile.h"

namespace {

// Puts the editor's global state in a known condition for each test: memory for the Kovo
// allocator, the big buffer over the base fixture's pool, a started level and the registered
// class. All of it outlives a single test, so TearDown has to undo it before the fixture's memory
// goes.
class Shootables : public gametest::GameTest {
  protected:
    static constexpr uint32_t kKovo = 256 * 1024;
    void SetUp() override {
        GameTest::SetUp();
        // The 16 spare bytes pay for rounding the start up to a 16-byte boundary. Rounding skips
        // at most 15, so kKovo bytes still fit behind kovoTop_. The vector must not be resized
        // after this, because the allocator works with addresses inside it.
        kovo_.assign(kKovo + 16, 0);
        kovoTop_ = (Address(kovo_.data()) + 15) & ~15u;
        KovoMemInit(&kovoTop_, kovoTop_ + kKovo);
        // GameSys reaches the flags through this pointer, so a test that writes
        // GenFlags[GF_Editors] directly also changes what is read by way of GameSys.
        GameSys.genFlags = GenFlags;
        GameSys.genFlagCount = 114;
        BigBufferTop = top_;
        BigBufferEnd = end_;
        TheSplineEditor.SetLimits(4, 4, 16);
        // The end is passed by address, so a local copy goes in and end_ stays as it was.
        // BigBufferTop is passed itself, so any memory the level takes is also gone for later
        // users of the big buffer.
        uintptr_t end = end_;
        EdLevelInit(&TheEdLevel, &BigBufferTop, &end, 0);
        RegisterShootableClass();
        // The lookup has to follow the registration. cls_ stays null if the class is not found,
        // and Member() depends on it.
        cls_ = FindClass(&TheEdRegistry, "Shootable");
    }
    void TearDown() override {
        KovoMemInit(nullptr, 0);
        BigBufferTop = 0;
        BigBufferEnd = 0;
        // Both editing flags go back to 0, so a test that turned editing on does not change what
        // the next one sees.
        GenFlags[GF_Editors] = GenFlags[GF_LevEdit] = 0;
        GameTest::TearDown();
    }
    EdShootable *Make() { return static_cast<EdShootable *>(helper_.CreateObject()); }
    EdRef *Member(const char *name) { return FindMember(cls_, name, 0); }

    // Refers to the one global helper, so objects made in a test stay on its list until they are
    // deleted or forgotten.
    EdShootableHelper &helper_ = TheEdShootableHelper;
    EdClass *cls_ = nullptr;
    std::vector<uint8_t> kovo_;
    uint32_t kovoTop_ = 0;
};

TEST_F(Shootables, TheClassComesWithTheRigidClassAndItsMembersInOrder) {
    ASSERT_NE(cls_, nullptr);
    EXPECT_NE(FindClass(&TheEdRegistry, "Rigid"), nullptr);
    EXPECT_EQ(cls_->flags & 8u, 8u);
    // The count and the two end names pin the member list: adding or removing a member changes 35,
    // and a new first or last member changes a name below.
    EXPECT_EQ(cls_->members.count, 35);
    EXPECT_STREQ(cls_->members.head->name, "Pos");
    EXPECT_STREQ(cls_->members.tail->name, "Vulnerability");
    EXPECT_EQ(Member("Name")->flags & EDATTR_NAME, EDATTR_NAME);
    EXPECT_EQ(Member("Collision Radius")->flags & EDATTR_RADIUS, EDATTR_RADIUS);
    EXPECT_EQ(Member("SpecialObject3")->size, 32);
    EXPECT_EQ(helper_.GetNumObjects(), 0);
    EXPECT_EQ(helper_.GetNextObject(nullptr), nullptr);
}

TEST_F(Shootables, MadeWhileEditingItHasEmptyTextsAndUnitRadii) {
    GenFlags[GF_Editors] = 1;
    EdShootable *s = Make();
    ASSERT_NE(s, nullptr);
    for (char *t :
         {s->name, s->special[0].name, s->special[7].spare, s->action, s->forceField, s->message}) {
        // Checked for null before the comparison, since an object made with the flags off has no
        // text buffers at all.
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t, "");
    }
    EXPECT_EQ(s->collisionRadius, 1.0f);
    EXPECT_EQ(s->collisionYScale, 1.0f);
    EXPECT_EQ(s->initialHits, 0);
    EXPECT_EQ(s->wobbleScale, 0.0f);
    // The only object deleted: the list is empty and its block comes back.
    helper_.DeleteObject(s);
    EXPECT_EQ(helper_.GetNumObjects(), 0);
    EXPECT_EQ(Make(), s);
}

// The level's set-up reads an object as a SHOOTABLE record: its non-empty
// specials as OBJ pairs, its attribute bits moved onto the record's flags.
TEST_F(Shootables, AnObjectReadsAsARecordWithTheRecordsBits) {
    // Needed before Make(): only with the flag on does the object get the buffers that the strcpy
    // calls below write into.
    GenFlags[GF_Editors] = 1;
    EdShootable *s = Make();
    ASSERT_NE(s, nullptr);
    std::strcpy(s->name, "Barrel*");
    std::strcpy(s->special[1].name, "Barrel*");
    std::strcpy(s->special[1].spare, "BarrelBroken*");
    std::strcpy(s->special[3].name, "Lid*");
    std::strcpy(s->detonate, "GenericEffectA");
    s->initialHits = 7;
    s->vulnerability = 0x1 | 0x8 | (1 << 9) | (1 << 11); // red, white, not the player, Kelo
    ASSERT_EQ(EdShootableCount(), 1);
    Shootable r{};
    EdShootableToRecord(0, &r);
    EXPECT_STREQ(r.name, "Barrel*");
    // Specials 1 and 3 are filled while 0 and 2 stay empty, and the record closes the gaps:
    // special 1 becomes pair 0 and special 3 becomes pair 1.
    ASSERT_EQ(r.objectCount, 2);
    EXPECT_STREQ(r.objects[0][0], "Barrel*");
    EXPECT_STREQ(r.objects[0][1], "BarrelBroken*");
    EXPECT_STREQ(r.objects[1][0], "Lid*");
    // The lid was given no spare. Its empty text arrives as a null pointer, not as an empty
    // string, and so does the unset effect below.
    EXPECT_EQ(r.objects[1][1], nullptr);
    EXPECT_STREQ(r.detonatePart, "GenericEffectA");
    EXPECT_EQ(r.effect, nullptr);
    EXPECT_EQ(r.hits, 7);
    // Bit 3 keeps its value 0x8 in the record, while bit 9, set in the editor for "not the
    // player", is expected as KIND_AI.
    EXPECT_EQ(r.vulnerable, KIND_RED | 0x8u | KIND_AI | KIND_KELO);
    const struct {
        int bit;
        uint64_t flag;
    } cases[] = {{8, SHOOT_DEFAULT},
                 {9, SHOOT_TARGETABLE},
                 {10, SHOOT_NOT_LOCKABLE},
                 {11, SHOOT_VORTEX},
                 {12, SHOOT_BOMB},
                 {13, SHOOT_COLLRADIUSVEC},
                 {14, 0}};
    for (const auto &c : cases) {
        // One bit at a time, into the same record. A flag left over from the previous pass would
        // show: bit 14 must give 0 right after bit 13 gave SHOOT_COLLRADIUSVEC.
        s->shootAttribs = 1 << c.bit;
        EdShootableToRecord(0, &r);
        EXPECT_EQ(r.flags, c.flag) << c.bit;
    }
    // Past the list: an empty record.
    EdShootableToRecord(1, &r);
    // The record still held the barrel from the loop, so a null name shows that it was cleared and
    // not just left alone.
    EXPECT_EQ(r.name, nullptr);
    EXPECT_EQ(r.objectCount, 0);
}

TEST_F(Shootables, ReadWithTheFlagsOffAnObjectKeepsItsTexts) {
    GenFlags[GF_Editors] = 1;
    EdShootable *s = Make();
    ASSERT_NE(s, nullptr);
    std::strcpy(s->name, "Barrel");
    std::strcpy(s->special[2].name, "Lid");
    s->initialHits = 4;
    std::vector<uint8_t> image(1 << 16);
    ZoFileHandle h = ZoMemFileOpen(image.data(), int(image.size()), 1);
    EdFileOutputStream out;
    out.Open(h, 3);
    TheClassEditor.Serialise(&out);
    ZoMemFileClose(h);

    GenFlags[GF_Editors] = 0;
    // The saved object is dropped here and the plain one deleted below, so the read starts from an
    // empty list and the single object counted afterwards came from the file.
    helper_.Forget();
    EdShootable *plain = Make();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name, nullptr); // no buffers without the flags
    EXPECT_EQ(plain->collisionRadius, 0.0f);
    helper_.DeleteObject(plain);

    std::vector<uint8_t> pool(1 << 16);
    uintptr_t fileTop = (uintptr_t(pool.data()) + 15) & ~uintptr_t(15);
    // The pool keeps the address of fileTop, not its value, so both fileTop and the vector have to
    // outlive the reading stream.
    EdMemPool files = {&fileTop, uintptr_t(pool.data()) + pool.size(), 0, 1 << 15};
    h = ZoMemFileOpen(image.data(), int(image.size()), 0);
    EdFileInputStream in(&files, &files);
    in.Open(h, 3);
    TheClassEditor.Serialise(&in);
    ZoMemFileClose(h);
    ASSERT_EQ(helper_.GetNumObjects(), 1);
    EdShootable *back = static_cast<EdShootable *>(helper_.GetNextObject(nullptr));
    // An object merely made with the flags off has a null name, so a text here means that the read
    // itself supplied the storage.
    ASSERT_NE(back->name, nullptr);
    EXPECT_STREQ(back->name, "Barrel");
    ASSERT_NE(back->special[2].name, nullptr);
    EXPECT_STREQ(back->special[2].name, "Lid");
    EXPECT_EQ(back->initialHits, 4);
}

TEST_F(Shootables, CopyingDuplicatesTheNamedEditorSpecials) {
    GenFlags[GF_Editors] = 1;
    SpecialObjectManager &m = TheSpecialObjectManager;
    SpecialInstance *named = nullptr;
    for (int i = 0; i < 12; i++) {
        auto *inst = static_cast<SpecialInstance *>(static_cast<EditorObject *>(m.CreateObject()));
        ASSERT_NE(inst, nullptr);
        if (i == 5) {
            named = inst;
            // Spelled with capitals here and in lower case in the Shootable below: the special is
            // found whatever the case.
            std::strcpy(inst->name, "Crate_Lid");
            inst->matrix.m[3][0] = 10;
            inst->visible = 0;
        }
    }
    EdShootable *src = Make();
    EdShootable *copy = Make();
    ASSERT_NE(copy, nullptr);
    src->pos = VuVec{1, 0, 0, 1};
    std::strcpy(src->special[2].name, "crate_lid");
    // CopyMembers runs first, so the copy starts out naming the same special as its source.
    // CopyObject then moves it to the cursor and replaces that name with the duplicate's.
    CopyMembers(cls_, copy, src);
    TheEdLevel.cursor = VuVec{4, 0, 2, 1};
    helper_.CopyObject(copy, src);
    EXPECT_EQ(copy->pos.x, 4);
    EXPECT_EQ(m.instances.count, 13);
    SpecialInstance *made = m.instances.tail;
    // Twelve instances existed, so the duplicate is the thirteenth and takes its number from that.
    // The source goes on naming the original.
    EXPECT_STREQ(made->name, "SpecialObject13");
    EXPECT_STREQ(copy->special[2].name, "SpecialObject13");
    EXPECT_STREQ(src->special[2].name, "crate_lid");
    // The cursor at (4, 0, 2) less the source's (1, 0, 0) gives the offset, and the crate's x of
    // 10 becomes 10 + 3 = 13.
    EXPECT_EQ(made->matrix.m[3][0], 13); // moved by the offset (3, 0, 2)
    EXPECT_EQ(made->matrix.m[3][2], 2);
    EXPECT_EQ(made->visible, named->visible);
}

TEST_F(Shootables, TheGameControlsOpenTheirChoiceMenus) {
    GenFlags[GF_Editors] = 1;
    EdShootable *s = Make();
    EduiMenu *menu = eduiMenuCreate(10, 10, 200, 200, nullptr, nullptr, "Props");
    ASSERT_NE(menu, nullptr);
    EdRef *detonate = Member("Detonate");
    detonate->control->AddMenuItem(menu, detonate, s);
    EduiItem *item = menu->last;
    ASSERT_NE(item, nullptr);
    // Calls the item's callback directly, as choosing it would. The choice menu is then found as
    // the child of the menu it was added to.
    static_cast<EduiCommandItem *>(item)->callback(menu, item, 0);
    ASSERT_NE(menu->child, nullptr);
    EXPECT_STREQ(menu->child->title, "Part Control");
    EXPECT_EQ(menu->child->first, nullptr); // no PART type loaded: empty
    // A control given a member that is not a text.
    EdRef *hits = Member("InitialHits");
    auto rep = gametest::Trapped([&] { detonate->control->AddMenuItem(menu, hits, s); });
    EXPECT_EQ(rep.first, 1);
    EXPECT_NE(rep.second.find("Control Type Mismatch"), std::string::npos);
    eduiMenuDestroy(menu);
}

// The sample level's editor file as the level load reads it, editing off:
// the placed door, the Shootable made of it, and the spline the game finds.
TEST_F(Shootables, TheSampleLevelsEditorFileLoadsWithTheFlagsOff) {
    ZoVideoInit(640, 224, 0, 0, 2);
    ZoDisplayListsInit();
    std::vector<uint8_t> sceneMemory(1 << 20);
    uint32_t sceneTop = (uint32_t(uintptr_t(sceneMemory.data())) + 15) & ~15u;
    const std::vector<uint8_t> sceneFile = zotools::SampleLevelScene();
    // The limit stays 16 short of the full size because sceneTop may have been rounded up by as
    // much as 15, which keeps it inside the vector.
    ZoGScn *scene = ZoGScnReadFromMem(&sceneTop, sceneTop + (1 << 20) - 16, sceneFile.data(),
                                      int32_t(sceneFile.size()));
    ASSERT_NE(scene, nullptr);
    edSetLevelScene(scene);
    const std::vector<uint8_t> job = zotools::SampleLevelJob();
    zotest::WriteHostFile("SAMPLE.JOB", std::string(job.begin(), job.end()));
    std::vector<uint8_t> level(1 << 18);
    uintptr_t top = (uintptr_t(level.data()) + 15) & ~uintptr_t(15);
    uintptr_t end = uintptr_t(level.data()) + level.size();
    // The name asked for is SAMPLE.led, though the file written above is SAMPLE.JOB.
    EXPECT_EQ(EdLevelReadData(&TheEdLevel, "SAMPLE.led", &top, &end), 1);
    std::remove((zotest::HostRoot() + "/SAMPLE.JOB").c_str());
    ASSERT_EQ(TheSpecialObjectManager.instances.count, 1);
    EXPECT_STREQ(TheSpecialObjectManager.instances.head->name, "ShootPart");
    EXPECT_EQ(TheSpecialObjectManager.instances.head->matrix.m[3][0], -2.0f);
    ASSERT_EQ(helper_.GetNumObjects(), 1);
    auto *s = static_cast<EdShootable *>(helper_.GetNextObject(nullptr));
    ASSERT_NE(s->name, nullptr);
    EXPECT_STREQ(s->name, "SampleTarget");
    EXPECT_STREQ(s->special[0].name, "ShootPart");
    EXPECT_EQ(s->special[1].name, nullptr); // nothing arrived for it
    EXPECT_EQ(s->initialHits, 3);
    EXPECT_EQ(s->collisionRadius, 1.5f);
    EXPECT_EQ(s->pos.z, 4.0f);
    SplineRef ref{};
    ASSERT_NE(SplineFind(nullptr, "keloeditorrail", &ref), nullptr);
    EXPECT_EQ(ref.kind, SPLINE_EDITOR);
    EXPECT_EQ(SplineRefGetCount(&ref, 0), 2);
    EXPECT_EQ(SplineRefGetCount(&ref, 1), 2);
    // The next level's load forgets the objects, which went with its pool.
    std::fill(level.begin(), level.end(), 0);
    // The second load gets the same memory, now zeroed, so walking the old list would meet wiped
    // objects.
    top = (uintptr_t(level.data()) + 15) & ~uintptr_t(15);
    // The file is not found and the load returns 0, yet both lists must come out empty: forgetting
    // does not depend on a successful read.
    EXPECT_EQ(EdLevelReadData(&TheEdLevel, "NOTHING.led", &top, &end), 0);
    EXPECT_EQ(helper_.GetNumObjects(), 0);
    EXPECT_EQ(TheSpecialObjectManager.instances.count, 0);
    // The editor lets go of the scene before it is destroyed, so it holds no pointer to a dead
    // one.
    edSetLevelScene(nullptr);
    ZoGScnDestroy(scene);
}

} // namespace
