/*
 * Drives the class editor and its cursor tool over a small test class of balls. The fixture
 * registers the class with its members and controls, and tests then either call the editor
 * directly or play single frames of pad input through Frame. Both ways end in the ball pool's
 * interface for creating, walking and deleting, so results are read from the pool and from the
 * editor's current and hover references. The editor, registry, level and cursor tool are globals,
 * which is why each test starts from a fresh setup and ends with a framework reset.
 */
#include <cstring>

#include "edlevel_fixture.h"
#include "gameapi/edlevel/edclass.h"
#include "gameapi/edlevel/edcontrol.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edtool.h"
#include "gameapi/edtools/edui.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Plain data that the editor reaches through the offsets registered in SetUp; copied and used are
// bookkeeping for the tests.
struct Ball {
    VuVec pos;
    float radius;
    int32_t count;
    char name[16];
    int copied;
    bool used;
};

// Up to eight balls, kept in creation order.
class Balls final : public EdClassInterface {
  public:
    int GetNumObjects() override {
        int n = 0;
        for (Ball &b : pool)
            n += b.used;
        return n;
    }
    // Null starts the walk at slot 0, and a ball continues at the slot after it. With slots 0 and
    // 2 in use the walk gives 0, 2, then null.
    void *GetNextObject(void *o) override {
        for (int i = o ? int(static_cast<Ball *>(o) - pool) + 1 : 0; i < 8; i++)
            if (pool[i].used)
                return &pool[i];
        return nullptr;
    }
    void *CreateObject() override {
        // Lets a test make creation fail without filling all eight slots.
        if (full)
            return nullptr;
        for (Ball &b : pool)
            if (!b.used) {
                // A slot may hold a deleted ball, so it is reset before reuse; after a load,
                // values in it must therefore have come from the file.
                b = Ball{};
                b.used = true;
                b.radius = 1.0f;
                return &b;
            }
        return nullptr;
    }
    // Only the flag is cleared, so a test may still read the ball through its old pointer after
    // deletion.
    void DeleteObject(void *o) override { static_cast<Ball *>(o)->used = false; }
    void CopyObject(void *c, void *) override { static_cast<Ball *>(c)->copied = 1; }
    Ball pool[8] = {};
    bool full = false;
};

class ClassEditing : public edtest::EdLevelTest {
  protected:
    void SetUp() override {
        EdLevelTest::SetUp();
        // Init comes before AddClass and AddMember because it fills the registry with the base
        // types and makes the tools.
        TheClassEditor.Init(&top_, &end_, 1);
        cls_ = AddClass(&TheEdRegistry, "Ball", &balls_, 0);
        // Must stay the first member. If the position's vector control were highlighted instead,
        // it could take Cross to move the object before the cursor tool saw the button.
        Member("Int", "Tag", offsetof(Ball, copied), 0, 0, &label_);
        Member("VuVec", "Pos", offsetof(Ball, pos), 0, EDATTR_POSITION, &vec_);
        Member("Float", "Radius", offsetof(Ball, radius), 0, EDATTR_RADIUS, &radius_);
        Member("Int", "Count", offsetof(Ball, count), 0, 0, &count_);
        // The size 16 matches the name array, and the null control means that this member is
        // registered without an editing control.
        Member("String", "Name", offsetof(Ball, name), 16, EDATTR_NAME, nullptr);
    }
    void TearDown() override {
        // A test may end with the question still open; answering Yes has already destroyed the
        // menu and cleared the pointer.
        if (TheClassEditor.confirmMenu)
            eduiMenuDestroy(TheClassEditor.confirmMenu);
        EdLevelTest::TearDown();
        fwtest::ResetFramework();
    }
    void Member(const char *type, const char *name, size_t off, int size, uint32_t flags,
                EdControl *c) {
        // The reference is built in memory carved from the level's arena, so it is never deleted
        // on its own.
        void *at = EdCarve(&top_, &end_, sizeof(EdRef));
        AddMember(cls_, new (at) EdRef(type, name, int(off), size, flags, c));
    }
    Ball *Add(float x, float radius = 1.0f) {
        // The cursor is set first because AddObject places the new ball there. The ball then
        // becomes the current object, which is how it is found below.
        TheEdLevel.cursor = VuVec{x, 0, 0, 1};
        EXPECT_TRUE(TheClassEditor.AddObject(cls_));
        Ball *b = static_cast<Ball *>(TheClassEditor.current.object);
        b->radius = radius;
        return b;
    }
    EdObjectRef Ref(Ball *b) { return {cls_, b}; }
    // One cursor-tool frame with these buttons pressed.
    void Frame(const VuVec &cursor, uint32_t pressed) {
        // Pressed and held are set alike, so every call counts as a fresh press and nothing
        // carries over from the frame before.
        pad_.pressed = pressed;
        pad_.buttons = pressed;
        // Clears the help lines, so those a test reads afterwards were added by this frame's
        // Update.
        EdLevelBeginFrame(&TheEdLevel);
        TheEdLevel.cursor = cursor; // as the level editor copies it each frame
        EdInput in;
        in.Build(cursor, &pad_, 0.02f);
        TheClassEditor.Update(&in);
    }
    struct Label : EdControl {};
    Label label_; // highlighted first: Cross reaches the cursor tool
    Balls balls_;
    EdClass *cls_ = nullptr;
    EdVectorControl vec_;
    EdFloatControl radius_{0, 10};
    EdIntControl count_{0, 100};
    ZoPad pad_{};
};

// The cursor tool heads the list and is also the tool in use straight after Init.
TEST_F(ClassEditing, InitRegistersTheBaseTypesAndTwoTools) {
    EXPECT_EQ(TheEdRegistry.typeCount, 9);
    EXPECT_STREQ(TheClassEditor.toolList.head->GetName(), "Cursor Tool");
    EXPECT_STREQ(TheClassEditor.toolList.tail->GetName(), "Spline Tool");
    EXPECT_EQ(TheClassEditor.currentTool, &TheCursorTool);
    EXPECT_STREQ(TheClassEditor.GetName(), "Class Editor");
}

// The number in the name is the object count with the new one included, so the third ball is
// Ball3. When creation fails, the current object stays as it was.
TEST_F(ClassEditing, NewObjectsAreNamedByTheCountAndPlacedAtTheCursor) {
    Add(1);
    Add(2);
    Ball *c = Add(7);
    EXPECT_STREQ(c->name, "Ball3");
    EXPECT_EQ(c->pos.x, 7);
    balls_.full = true;
    EXPECT_FALSE(TheClassEditor.AddObject(cls_));
    EXPECT_EQ(TheClassEditor.current.object, c);
}

// Both balls lie 2 from the cursor, so the one created first wins. With the last argument 1 the
// cursor must be inside the radius: 2 is outside radius 1, which fails and clears the result, but
// inside radius 3.
TEST_F(ClassEditing, FindPicksTheFirstOfEqualDistancesAndCanRequireTheCursorInside) {
    Ball *a = Add(-2);
    Add(2);
    EdObjectRef r;
    EXPECT_TRUE(TheClassEditor.FindObject(VuVec{0, 0, 0, 1}, &r, 0));
    EXPECT_EQ(r.object, a);
    EXPECT_FALSE(TheClassEditor.FindObject(VuVec{0, 0, 0, 1}, &r, 1));
    EXPECT_EQ(r.object, nullptr);
    a->radius = 3;
    EXPECT_TRUE(TheClassEditor.FindObject(VuVec{0, 0, 0, 1}, &r, 1));
}

// All six balls contain the origin, the farthest being 0.5 away with radius 5, yet only the first
// five take part. After the fifth, or from the sixth, which is not among them, the cycle starts
// again at the first.
TEST_F(ClassEditing, CycleRunsThroughTheFirstFiveOverlappingObjects) {
    Ball *b[6];
    for (int i = 0; i < 6; i++)
        b[i] = Add(0.1f * float(i), 5);
    const VuVec at{0, 0, 0, 1};
    EdObjectRef r{};
    EXPECT_TRUE(TheClassEditor.CycleObjects(at, &r, {}));
    EXPECT_EQ(r.object, b[0]);
    for (int i = 1; i < 5; i++) {
        EXPECT_TRUE(TheClassEditor.CycleObjects(at, &r, r));
        EXPECT_EQ(r.object, b[i]);
    }
    EXPECT_TRUE(TheClassEditor.CycleObjects(at, &r, r)); // the fifth: back to the first
    EXPECT_EQ(r.object, b[0]);
    EXPECT_TRUE(TheClassEditor.CycleObjects(at, &r, Ref(b[5])));
    EXPECT_EQ(r.object, b[0]);
    // With nothing under the cursor the result is left alone, unlike FindObject, which clears it
    // on failure.
    EdObjectRef untouched = Ref(b[3]);
    EXPECT_FALSE(TheClassEditor.CycleObjects(VuVec{50, 0, 0, 1}, &untouched, r));
    EXPECT_EQ(untouched.object, b[3]);
}

TEST_F(ClassEditing, CloneCopiesTheMembersAndCallsTheCopyHook) {
    Ball *a = Add(1);
    a->count = 9;
    // Moved away from the source at 1, so the clone's x of 4 shows that the position comes from
    // the cursor and not from the copied members.
    TheEdLevel.cursor = VuVec{4, 0, 0, 1};
    EXPECT_TRUE(TheClassEditor.CloneObject(Ref(a)));
    Ball *c = static_cast<Ball *>(TheClassEditor.current.object);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->count, 9);
    // The Tag member lies over this same field and is 0 in the source, so a member copy made after
    // the hook would have put it back to 0.
    EXPECT_EQ(c->copied, 1);
    EXPECT_STREQ(c->name, "Ball2");
    EXPECT_EQ(c->pos.x, 4);
}

TEST_F(ClassEditing, YesDestroysTheObjectAndForgetsHoverAndCurrent) {
    Ball *a = Add(1);
    // Add has already made the ball current; setting hover too lets the test see both references
    // dropped.
    TheClassEditor.hover = Ref(a);
    TheClassEditor.ConfirmDestroy(Ref(a));
    EduiMenu *q = TheClassEditor.confirmMenu;
    ASSERT_TRUE(q);
    EXPECT_STREQ(q->title, "Destroy Object : Ball1");
    auto *yes = static_cast<EduiCommandItem *>(q->first);
    // The callback destroys the menu that holds it, so q and yes must not be used after this call.
    yes->callback(q, yes, 0);
    EXPECT_EQ(TheClassEditor.confirmMenu, nullptr);
    EXPECT_FALSE(a->used);
    EXPECT_EQ(TheClassEditor.current.object, nullptr);
    EXPECT_EQ(TheClassEditor.hover.object, nullptr);
}

// One Serialise both writes and reads, depending on the stream it gets. The pool is emptied by
// hand in between, so the two balls found afterwards were created by the load, in the order they
// were saved.
TEST_F(ClassEditing, ObjectsSaveAndLoadBackThroughTheFileRegistry) {
    Add(1)->count = 5;
    Add(2)->count = 6;
    edtest::Writer w;
    TheClassEditor.Serialise(&w.out);
    for (Ball &b : balls_.pool)
        b.used = false;
    edtest::Reader r(w.bytes(), &pool_);
    TheClassEditor.Serialise(&r.in);
    ASSERT_EQ(balls_.GetNumObjects(), 2);
    EXPECT_EQ(balls_.pool[0].count, 5);
    EXPECT_EQ(balls_.pool[1].pos.x, 2);
    EXPECT_STREQ(balls_.pool[1].name, "Ball2");
}

TEST_F(ClassEditing, CrossSelectsCyclesAndCopiesAtTheCursor) {
    Ball *a = Add(0, 2);
    Ball *b = Add(0.5f, 2);
    // Add leaves the last ball current, so this is cleared to make the first Cross select rather
    // than cycle.
    TheClassEditor.current = {};
    // The point is 0.2 from one ball and 0.3 from the other, inside both radii of 2, so repeated
    // presses go a, b and back to a.
    const VuVec on{0.2f, 0, 0, 1};
    Frame(on, ZOPAD_CROSS);
    EXPECT_EQ(TheClassEditor.current.object, a);
    EXPECT_EQ(TheCursorTool.shown.object, a);
    ASSERT_TRUE(TheCursorTool.menu);
    Frame(on, ZOPAD_CROSS);
    EXPECT_EQ(TheClassEditor.current.object, b);
    EXPECT_EQ(TheCursorTool.shown.object, b); // the old menu gone, the new one built
    EXPECT_STREQ(TheCursorTool.menu->title, "Ball");
    EXPECT_FALSE(TheCursorTool.menu->first->flags & EDUI_ITEM_DISABLED);
    Frame(on, ZOPAD_CROSS);
    EXPECT_EQ(TheClassEditor.current.object, a);

    // Outside every ball, Cross copies the current object to the cursor, and the first item of the
    // object's menu is disabled while the cursor is away from it.
    const VuVec empty{20, 0, 0, 1};
    Frame(empty, 0);
    EXPECT_TRUE(TheCursorTool.menu->first->flags & EDUI_ITEM_DISABLED);
    EXPECT_STREQ(TheEdLevel.helpLines[6], "Cross New object");
    Frame(empty, ZOPAD_CROSS);
    EXPECT_EQ(balls_.GetNumObjects(), 3);
    EXPECT_EQ(static_cast<Ball *>(TheClassEditor.current.object)->pos.x, 20);
    const VuVec away{40, 0, 0, 1}; // the copy sits under the cursor at 20
    // Off the current object Triangle only drops the selection; over it, the same button asks
    // about deleting.
    Frame(away, ZOPAD_TRIANGLE);   // deselect
    EXPECT_EQ(TheClassEditor.current.object, nullptr);
    Frame(away, ZOPAD_CROSS); // nothing to copy: nothing made
    EXPECT_EQ(balls_.GetNumObjects(), 3);
    EXPECT_EQ(TheCursorTool.menu, nullptr);
}

// The press opens the question and changes nothing else: the ball stays in use and current until
// Yes is chosen. The menu left open here is destroyed in TearDown.
TEST_F(ClassEditing, TriangleOnTheCurrentObjectAsksBeforeDeleting) {
    Ball *a = Add(0, 2);
    Frame(VuVec{0, 0, 0, 1}, 0);
    EXPECT_STREQ(TheEdLevel.helpLines[4], "Triangle Delete current object");
    Frame(VuVec{0, 0, 0, 1}, ZOPAD_TRIANGLE);
    ASSERT_TRUE(TheClassEditor.confirmMenu);
    EXPECT_TRUE(a->used);
    EXPECT_EQ(TheClassEditor.current.object, a);
}

TEST_F(ClassEditing, SettingsAreEightBytesAndTheRadiusRunsFromOneToFiftyOne) {
    EditorSettings s;
    s.cursorRadius = 2.5f;
    s.snapTerrain = 0;
    edtest::Writer w(3);
    // The writer already holds bytes of its own before the settings, so the size is taken as a
    // difference: four bytes for each of the two values.
    const size_t before = w.bytes().size();
    s.Serialise(&w.out);
    std::vector<uint8_t> bytes = w.bytes();
    EXPECT_EQ(bytes.size() - before, 8u);
    EditorSettings back;
    edtest::Reader r(bytes, &pool_);
    back.Serialise(&r.in);
    EXPECT_EQ(back.cursorRadius, 2.5f);
    EXPECT_EQ(back.snapTerrain, 0);

    EduiMenu *m = eduiMenuCreate(0, 0, 10, 10, nullptr, nullptr, "Options");
    back.AddMenuItems(m);
    auto *radius = static_cast<EduiNumberItem *>(m->first);
    EXPECT_EQ(radius->min, 1.0f);
    // The item stores a lower bound and a width, so 1 and 50 allow radii from 1 to 51.
    EXPECT_EQ(radius->range, 50.0f);
    auto *snap = static_cast<EduiCommandItem *>(m->last);
    EXPECT_FALSE(snap->flags & EDUI_ITEM_SELECTED);
    // Choosing the item flips the setting and its tick together, here from 0 to 1.
    snap->callback(m, snap, 0);
    EXPECT_EQ(back.snapTerrain, 1);
    EXPECT_TRUE(snap->flags & EDUI_ITEM_SELECTED);
    eduiMenuDestroy(m);
}

// The item labelled so in the menu, or null.
EduiCommandItem *Item(EduiMenu *m, const char *label) {
    // A null menu gives null, and items without a label are skipped. The cast is valid only for
    // command items, so callers ask just for labels of those.
    for (EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        if (i->label && !strcmp(i->label, label))
            return static_cast<EduiCommandItem *>(i);
    return nullptr;
}

TEST_F(ClassEditing, TheObjectMenusListClassesAndMakeNewObjects) {
    Balls plain;
    AddClass(&TheEdRegistry, "Plain", &plain, 0);
    // With this flag the class is registered but left out of the list, as the Hidden check below
    // shows.
    AddClass(&TheEdRegistry, "Hidden", &plain, 0x20000000);
    Add(1);
    EduiMenu *root = eduiMenuCreate(160, 50, 300, 250, nullptr, EdLevelMenuClose, "Level Editor");
    // Stored as the level's root because making a new object closes the menus through it, which
    // the end of the test checks.
    TheEdLevel.rootMenu = root;
    TheClassEditor.AddMenuItems(root);
    EduiCommandItem *objects = Item(root, "Objects...");
    ASSERT_TRUE(objects);
    objects->callback(root, objects, 0);
    EduiMenu *classes = root->child;
    ASSERT_TRUE(classes);
    EXPECT_STREQ(classes->title, "Class List");
    EXPECT_TRUE(Item(classes, "Plain"));
    EXPECT_FALSE(Item(classes, "Hidden"));
    EduiCommandItem *ball = Item(classes, "Ball");
    ball->callback(classes, ball, 0);
    EduiMenu *list = classes->child;
    EXPECT_TRUE(Item(list, "Ball1"));
    EduiCommandItem *plainItem = Item(classes, "Plain");
    // The Ball list is closed before it is destroyed, so the class list has no child when the next
    // choice opens one.
    eduiMenuClose(list);
    eduiMenuDestroy(list);
    plainItem->callback(classes, plainItem, 0);
    list = classes->child;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->first, list->last); // no name attribute: only "New"
    EduiCommandItem *made = Item(list, "New");
    TheEdLevel.cursor = VuVec{3, 0, 0, 1};
    made->callback(list, made, 0);
    EXPECT_EQ(plain.GetNumObjects(), 1);
    EXPECT_EQ(TheClassEditor.current.object, &plain.pool[0]);
    EXPECT_EQ(TheEdLevel.rootMenu, nullptr); // root menu destroyed and forgotten
    // Making the object destroyed the root only; these two menus still belong to the test.
    eduiMenuDestroy(list);
    eduiMenuDestroy(classes);
}

TEST_F(ClassEditing, AFilePoolTooSmallForTheClassListsSkipsTheObjects) {
    Add(1);
    edtest::Writer w;
    TheClassEditor.Serialise(&w.out);
    balls_.pool[0].used = false;
    // The small pool works on a copy of the top pointer and ends 256 bytes on, so the fixture's
    // own file pool is not moved. The load then gives up without a fatal error and creates no
    // ball.
    uintptr_t small = fileTop_;
    EdMemPool tiny{&small, fileTop_ + 256, 0, 256};
    edtest::Reader r(w.bytes(), &tiny);
    auto rep = edtest::Trapped([&] { TheClassEditor.Serialise(&r.in); });
    EXPECT_EQ(rep.traps, 0);
    EXPECT_EQ(balls_.GetNumObjects(), 0);
}

} // namespace
