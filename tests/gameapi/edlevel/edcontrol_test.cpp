/*
 * Checks the editor's property controls by binding each to a member of a plain record and then
 * acting as the user would. AddMenuItem ties a control to a member reference and an object, Choose
 * runs the callback an item would get from Cross, and Update feeds pad input for controls that
 * pick or move things in the level. Results are read back from the record, the submenus and the
 * level's help and info lines. Submenus hang from one root menu, so a test must close one before
 * another opens in its place.
 */
#include <cstring>
#include <vector>

#include "edlevel_fixture.h"
#include "gameapi/edlevel/edcontrol.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edtools/edui.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zopadbuttons.h"
#include "tests/gameapi/framework_fixture.h"

using edtest::Trapped;

namespace {

// Has a member for each type the controls edit. They get its address as the object and find the
// member by the offset in the reference, so field order is free.
struct Probe {
    int32_t bits;
    float f;
    VuVec v;
    VuMtx m;
    int32_t e;
    char s[16];
    ZoHSpecial h;
    char name[32];
};

class Controls : public edtest::EdLevelTest {
  protected:
    void SetUp() override {
        EdLevelTest::SetUp();
        LiveRegistry();
        menu_ = eduiMenuCreate(10, 5, 20, 30, nullptr, nullptr, "Props");
    }
    void TearDown() override {
        // Submenus go deepest first, so none is destroyed while it still has a child. Closing is
        // what detaches a menu from its parent and lets the loop end.
        while (menu_->child) {
            EduiMenu *d = eduiMenuDeepest(menu_);
            eduiMenuClose(d);
            eduiMenuDestroy(d);
        }
        eduiMenuDestroy(menu_);
        fwtest::ResetFramework();
        EdLevelTest::TearDown();
    }
    EdRef *Ref(const char *type, const char *name, size_t off, int size = 0) {
        // Carved from the level's arena like other editor data, so the tests never delete a
        // reference.
        void *at = EdCarve(&top_, &end_, sizeof(EdRef));
        return new (at) EdRef(type, name, int(off), size, 0, nullptr);
    }
    // The item's choose-callback, as Cross on it would call it.
    void Choose(EduiMenu *m, EduiItem *item) {
        static_cast<EduiCommandItem *>(item)->callback(m, item, 0);
    }
    std::string Text(EdControl *c) {
        char b[128];
        // A format that reports failure becomes an empty string, so the unfinished buffer is never
        // read.
        return c->Format(b, sizeof b) ? b : "";
    }
    EduiMenu *menu_ = nullptr;
    Probe p_{};
};

TEST_F(Controls, BitToggleFlipsOneBitAndItsTick) {
    // The table ends at bit -1; the numbers are bit positions, so 0x21 has both Zero and Five set.
    static const EdBitEntry bits[] = {{0, "Zero"}, {5, "Five"}, {-1, nullptr}};
    EdBitToggleControl c(bits);
    p_.bits = 0x21;
    c.AddMenuItem(menu_, Ref("Int", "Flags", offsetof(Probe, bits)), &p_);
    EXPECT_EQ(Text(&c), "Flags Bits:");
    Choose(menu_, menu_->first);
    EduiMenu *sub = menu_->child;
    ASSERT_TRUE(sub);
    EXPECT_STREQ(sub->title, "Bit Control");
    EXPECT_EQ(sub->flags & EDUI_MENU_FIXED, EDUI_MENU_FIXED);
    EXPECT_EQ(sub->x, 20);
    EduiItem *five = sub->first->next;
    EXPECT_TRUE(five->flags & EDUI_ITEM_SELECTED);
    Choose(sub, five);
    // Flipping bit 5 takes 0x21 to 0x01 and leaves bit 0 alone; the second choice brings 0x21
    // back, and the tick follows each time.
    EXPECT_EQ(p_.bits, 0x01);
    EXPECT_FALSE(five->flags & EDUI_ITEM_SELECTED);
    Choose(sub, five);
    EXPECT_EQ(p_.bits, 0x21);
    EXPECT_TRUE(five->flags & EDUI_ITEM_SELECTED);
}

// The end marker comes first, so the submenu opens but has no items.
TEST_F(Controls, AnEmptyBitTableGivesAnEmptyMenu) {
    static const EdBitEntry none[] = {{-1, nullptr}};
    EdBitToggleControl c(none);
    c.AddMenuItem(menu_, Ref("Int", "Flags", offsetof(Probe, bits)), &p_);
    Choose(menu_, menu_->first);
    ASSERT_TRUE(menu_->child);
    EXPECT_EQ(menu_->child->first, nullptr);
}

TEST_F(Controls, NumberItemsRunFromTheLowerToTheUpperBound) {
    struct Case {
        int lo, hi;
    };
    // The second case has a lower bound other than zero, which tells width from upper bound: 10 to
    // 100 must give min 10 and range 90.
    for (Case k : {Case{0, 100}, Case{10, 100}}) {
        EdIntControl c(k.lo, k.hi);
        p_.bits = 42;
        c.AddMenuItem(menu_, Ref("Int", "Count", offsetof(Probe, bits)), &p_);
        EXPECT_EQ(Text(&c), "Count 42");
        // Each pass adds its item to the same menu, so the new one is the last.
        Choose(menu_, menu_->last);
        EduiMenu *sub = menu_->child;
        ASSERT_TRUE(sub);
        EXPECT_STREQ(sub->title, "Integer Control");
        auto *n = static_cast<EduiNumberItem *>(sub->first);
        EXPECT_EQ(n->min, float(k.lo));
        EXPECT_EQ(n->range, float(k.hi - k.lo));
        n->value = 57.8f;
        n->callback(sub, n, 0);
        // The slider works in floats and the integer member drops the fraction, so 57.8 is stored
        // as 57.
        EXPECT_EQ(p_.bits, 57);
        // Closes and destroys the submenu, so the next pass can open its own.
        EdLevelMenuDone(sub);
        EXPECT_EQ(menu_->child, nullptr);
    }
    EdFloatControl f(-1, 3);
    p_.f = 0.5f;
    f.AddMenuItem(menu_, Ref("Float", "Mass", offsetof(Probe, f)), &p_);
    EXPECT_EQ(Text(&f), "Mass 0.50");
    Choose(menu_, menu_->last);
    auto *n = static_cast<EduiNumberItem *>(menu_->child->first);
    EXPECT_EQ(n->min, -1.0f);
    // The width from -1 to 3 is 4.
    EXPECT_EQ(n->range, 4.0f);
    EXPECT_FLOAT_EQ(n->step, 0.001f);
    n->value = 2.25f;
    n->callback(menu_->child, n, 0);
    EXPECT_EQ(p_.f, 2.25f);
}

TEST_F(Controls, EnumerationPicksTheMatchingEntryAndWritesTheChosenOne) {
    static const EdEnumEntry kinds[] = {{"Small", 1}, {"Large", 7}, {nullptr, 0}};
    EdEnumControl c(kinds);
    // No entry has the value 3, so the control stops on the end entry, leaves the member unchanged
    // and shows the bare number in brackets.
    p_.e = 3;
    c.AddMenuItem(menu_, Ref("Enum", "Kind", offsetof(Probe, e)), &p_);
    EXPECT_EQ(c.current, &kinds[2]);
    EXPECT_EQ(p_.e, 3);
    EXPECT_EQ(Text(&c), "Kind (3)");
    Choose(menu_, menu_->first);
    EduiMenu *sub = menu_->child;
    ASSERT_TRUE(sub);
    // The second entry is Large, so 7 is written to the member. The choice also closes and
    // destroys the submenu, after which sub must not be used.
    Choose(sub, sub->first->next);
    EXPECT_EQ(p_.e, 7);
    EXPECT_EQ(c.current, &kinds[1]);
    EXPECT_EQ(menu_->child, nullptr); // closed and destroyed
    EXPECT_EQ(Text(&c), "Kind Large");
}

// The control checks the member's type when it is added to the menu, before any value is read or
// written as an int.
TEST_F(Controls, AMemberOfTheWrongTypeIsFatal) {
    EdIntControl c(0, 1);
    EdRef *r = Ref("Float", "Mass", offsetof(Probe, f));
    auto rep = Trapped([&] { c.AddMenuItem(menu_, r, &p_); });
    EXPECT_EQ(rep.traps, 1);
    EXPECT_NE(rep.text.find("Control Type Mismatch"), std::string::npos);
}

TEST_F(Controls, StringEntryStopsOneShortOfTheMemberSize) {
    EdStringControl c;
    strcpy(p_.s, "abc");
    c.AddMenuItem(menu_, Ref("String", "Label", offsetof(Probe, s), 16), &p_);
    auto *t = static_cast<EduiTextItem *>(menu_->first);
    EXPECT_EQ(t->type, EDUI_TEXT);
    EXPECT_STREQ(t->text, "abc");
    // One byte of the 16 is kept for the terminator, so the item accepts 15 characters, exactly
    // the length copied in below.
    EXPECT_EQ(t->maxLength, 15);
    strcpy(t->text, "0123456789abcde");
    t->callback(menu_, t, 0);
    EXPECT_STREQ(p_.s, "0123456789abcde");
    // Setting a value directly keeps to the same limit: the long text is cut to 15 characters.
    c.SetValue("a text far longer than the member");
    EXPECT_EQ(strlen(p_.s), 15u);
}

TEST_F(Controls, CrossHeldOnTheShownObjectMovesVectorsAndTranslations) {
    EdVectorControl v;
    EdMatrixControl m;
    p_.m = ZoMtxIdentityConst;
    // A value outside the translation row, used later to show that moving the matrix leaves the
    // rest of it alone.
    p_.m.m[0][1] = 0.5f;
    v.AddMenuItem(menu_, Ref("VuVec", "Aim", offsetof(Probe, v)), &p_);
    m.AddMenuItem(menu_, Ref("VuMtx", "Pos", offsetof(Probe, m)), &p_);
    EXPECT_STREQ(menu_->first->label, "Aim (%.2f,%.2f,%.2f)");
    TheEdLevel.cursor = VuVec{1, 2, 3, 4};
    EdLevelBeginFrame(&TheEdLevel);
    EdInput in;
    in.held = ZOPAD_CROSS;
    // Held Cross alone does nothing: the member stays 0 and the button is left for others until
    // the shown object is under the cursor.
    v.Update(&in); // not the object under the cursor
    EXPECT_EQ(p_.v.x, 0);
    EXPECT_EQ(in.held, ZOPAD_CROSS);
    in.objectUnderCursor = 1;
    v.Update(&in);
    EXPECT_EQ(p_.v.w, 4);
    EXPECT_EQ(in.held, 0u); // consumed
    EXPECT_STREQ(TheEdLevel.helpLines[6], "Cross Move current object");
    // Set again because the vector control consumed the button; without this the matrix control
    // would see nothing held.
    in.held = ZOPAD_CROSS;
    m.Update(&in);
    EXPECT_EQ(p_.m.m[3][0], 1);
    EXPECT_EQ(p_.m.m[3][2], 3);
    // Only x, y and z are taken from the cursor, so this stays 1 although the cursor's w is 4; the
    // vector member above took w as well.
    EXPECT_EQ(p_.m.m[3][3], 1);
    EXPECT_EQ(p_.m.m[0][1], 0.5f);
    EXPECT_EQ(Text(&m), "Pos (1.00,2.00,3.00)");
}

// A scene of two named instances, both at the origin with radius 2.5, so distance never tells them
// apart and their order decides. The level points into this object, so it has to live as long as
// the scene is used.
struct TwoSpecials {
    TwoSpecials() {
        for (int i = 0; i < 2; i++) {
            inst[i] = ZoDisplayInstance{};
            inst[i].name = i ? "Barrel" : "Crate";
            inst[i].radius = 2.5f;
            memcpy(inst[i].base, &ZoMtxIdentityConst, 64);
            memcpy(inst[i].drawn, &ZoMtxIdentityConst, 64);
        }
        display.instanceCount = 2;
        display.instances = inst;
        scene.displayScene = &display;
        TheEdLevel.scene = &scene;
    }
    alignas(16) ZoDisplayInstance inst[2];
    ZoDisplayScene display{};
    ZoGScn scene{};
};

TEST_F(Controls, CrossTakesTheSpecialAroundTheCursorAndSelectTheNearest) {
    TwoSpecials s;
    EdSpecialObjectControl c;
    c.AddMenuItem(menu_, Ref("ZoHSpecial", "Object", offsetof(Probe, h)), &p_);
    EdInput in;
    // At 10 from both instances and outside their radius of 2.5, Cross finds nothing, while SELECT
    // takes the nearest at any distance and moves the level's cursor to it.
    in.cursor = VuVec{10, 0, 0, 1};
    in.pressed = ZOPAD_CROSS;
    c.Update(&in);
    EXPECT_FALSE(ZoSpecialExists(&c.highlighted));
    EXPECT_FALSE(ZoSpecialExists(&p_.h));
    in.pressed = ZOPAD_SELECT;
    c.Update(&in);
    EXPECT_STREQ(ZoSpecialGetName(&p_.h), "Crate"); // equal distances: the first
    EXPECT_EQ(TheEdLevel.cursor.x, 0);
    EXPECT_EQ(in.pressed, 0u);
    EXPECT_EQ(Text(&c), "Object \"Crate\"");

    in.cursor = VuVec{0.5f, 0, 0, 1}; // inside both: Cross takes the first
    in.pressed = ZOPAD_CROSS;
    // Emptied so that the name checked next can only come from this press.
    p_.h = ZoHSpecial{};
    c.Update(&in);
    EXPECT_STREQ(ZoSpecialGetName(&p_.h), "Crate");
    EXPECT_STREQ(TheEdLevel.infoLines[0], "special : Crate");
    // Set to the second special, so the menu must open on Barrel rather than on its first item.
    ZoSpecialGetByIndex(&p_.h, &s.scene, 1);
    Choose(menu_, menu_->first);
    EduiMenu *specials = menu_->child;
    ASSERT_TRUE(specials);
    EXPECT_STREQ(specials->current->label, "Barrel"); // the member's present special
    Choose(specials, specials->first);
    EXPECT_STREQ(ZoSpecialGetName(&p_.h), "Crate");
    // The special list stays open after a choice, unlike the enumeration's, so it is closed here
    // before the root opens the next submenu.
    eduiMenuClose(specials);
    eduiMenuDestroy(specials);

    // This control stores the special's name as text instead of a handle, and its None entry
    // writes an empty string.
    EdSpecialObjectNameControl n;
    n.AddMenuItem(menu_, Ref("String", "Target", offsetof(Probe, name), 32), &p_);
    Choose(menu_, menu_->last);
    EduiMenu *lists = menu_->child;
    ASSERT_TRUE(lists);
    Choose(lists, lists->first);
    EduiMenu *scene = lists->child;
    ASSERT_TRUE(scene);
    EXPECT_STREQ(scene->first->label, "None");
    Choose(scene, scene->last);
    EXPECT_STREQ(p_.name, "Barrel");
    Choose(scene, scene->first);
    EXPECT_STREQ(p_.name, "");
    eduiMenuClose(scene);
    eduiMenuDestroy(scene);
    EdLevelMenuDone(lists);
}

// Each button has one help line. Priority 0 shows nothing, an equal priority keeps the earlier
// text and a higher one replaces it; a mask with two buttons fills both lines.
TEST_F(Controls, HelpKeepsTheHigherPriorityAndInfoHoldsThirtyTwoLines) {
    EdLevel *l = &TheEdLevel;
    EdLevelBeginFrame(l);
    EdLevelAddHelp(l, 0, ZOPAD_CROSS, "nothing");
    EXPECT_EQ(l->helpLines[6], nullptr);
    EdLevelAddHelp(l, 2, ZOPAD_CROSS, "first");
    EdLevelAddHelp(l, 2, ZOPAD_CROSS, "second");
    EXPECT_STREQ(l->helpLines[6], "Cross first");
    EdLevelAddHelp(l, 3, ZOPAD_CROSS | ZOPAD_L1, "third");
    EXPECT_STREQ(l->helpLines[6], "Cross third");
    EXPECT_STREQ(l->helpLines[2], "L1 third");
    for (int i = 0; i < 33; i++)
        EdLevelAddInfo(l, std::to_string(i).c_str());
    EXPECT_STREQ(l->infoLines[31], "31");
    EdLevelBeginFrame(l);
    EXPECT_EQ(l->infoLines[0], nullptr);
    // Priorities are reset with the lines; otherwise the 3 from this frame would block weaker help
    // in the next.
    EXPECT_EQ(l->helpPriority[6], 0);
}

} // namespace

namespace {

// Objects at given places, a source of the object type list.
struct Marker final : EditorObject {
    Marker(const char *n, float x, float r) : name(n), at{x, 0, 0, 1}, radius(r) {}
    const char *GetName() override { return name; }
    const VuVec *GetPosition() override { return &at; }
    float GetRadius() override { return radius; }
    const char *name;
    VuVec at;
    float radius;
};
// Hands out pointers into the vector, so it must be filled before use and not grown while a
// control still holds one of them.
struct Markers final : EdClassInterface {
    std::vector<Marker> all;
    int GetNumObjects() override { return int(all.size()); }
    void *GetNextObject(void *o) override {
        // The void pointer carries an EditorObject, so a Marker is converted to that base before
        // it is returned, and the way back below passes through the base too.
        if (!o)
            return all.empty() ? nullptr : static_cast<EditorObject *>(&all[0]);
        // The index is the distance from the first element, so o must be a pointer this list
        // handed out.
        const size_t i = size_t(static_cast<Marker *>(static_cast<EditorObject *>(o)) - &all[0]);
        return i + 1 < all.size() ? static_cast<EditorObject *>(&all[i + 1]) : nullptr;
    }
    void *CreateObject() override { return nullptr; }
    void DeleteObject(void *) override {}
};

TEST_F(Controls, TheObjectNameControlPicksByCursorAndFromItsMenus) {
    Markers near, far;
    near.all = {{"Gate", 2, 1}, {"Tower", 10, 1}};
    far.all = {{"gate", 2, 1}, {"Well", 40, 1}};
    AddObjectType(&TheEdObjectTypes, "Near", &near);
    AddObjectType(&TheEdObjectTypes, "Far", &far);
    // A name two types share: the earlier type's object.
    EXPECT_EQ(FindObjectByName(&TheEdObjectTypes, "GATE"), &near.all[0]);
    EdObjectNameControl c;
    c.AddMenuItem(menu_, Ref("String", "Target", offsetof(Probe, name), 32), &p_);
    EXPECT_STREQ(menu_->last->label, "Target \"%s\"");
    EdLevelBeginFrame(&TheEdLevel);
    EdInput in;
    // Gate at 2 and Tower at 10 are both 4 away, beyond their radius of 1, so Cross picks nothing
    // and SELECT takes the first of the equals.
    in.cursor = VuVec{6, 0, 0, 1};
    in.pressed = ZOPAD_CROSS;
    c.Update(&in); // the nearest lies outside its radius
    EXPECT_EQ(c.highlight, nullptr);
    EXPECT_STREQ(p_.name, "");
    in.pressed = ZOPAD_SELECT; // with SELECT however far it is
    c.Update(&in);
    EXPECT_EQ(c.highlight, &near.all[0]);
    EXPECT_STREQ(p_.name, "Gate");
    // Picking with SELECT also moves the level's cursor to the object, here from 6 to 2.
    EXPECT_EQ(TheEdLevel.cursor.x, 2);
    EXPECT_STREQ(TheEdLevel.infoLines[0], "rigid : Gate");
    EXPECT_EQ(Text(&c), "Target \"Gate\"");
    // The menus: the type list, then a type's objects; "None" writes nothing.
    Choose(menu_, menu_->last);
    ASSERT_NE(menu_->child, nullptr);
    EduiMenu *types = menu_->child;
    EXPECT_STREQ(types->title, "Object Type List");
    EXPECT_STREQ(types->first->label, "None");
    Choose(types, types->last); // "Far"
    ASSERT_NE(types->child, nullptr);
    EXPECT_STREQ(types->child->title, "Far");
    Choose(types->child, types->child->last); // "Well"
    EXPECT_STREQ(p_.name, "Well");
    // The list is still open after Well was chosen, and its first entry empties the name.
    Choose(types->child, types->child->first);
    EXPECT_STREQ(p_.name, "");
}

} // namespace
