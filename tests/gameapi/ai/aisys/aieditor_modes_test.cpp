// The AI editor's object modes driven by scripted pad input: areas,
// locators, antinodes and creature placements made, picked, turned, sized,
// renamed and deleted, their menus, and the level AI file they save read
// back through the level reader.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aieditor_fixture.h"
#include "gameapi/ai/aisys/aiscript.h"
#include "zotrig.h"

namespace aitest {
namespace {

// The type number the hooks below pair with "Scout". Type 4 is the second one they know.
constexpr int kScout = 3;

struct Hooked {
    // The draw hook cannot capture the test, so it counts here. The count outlives a test, so
    // SetUp sets it back to 0.
    static int draws;
};
int Hooked::draws = 0;

class AIEditorModesTest : public AIEditorTest {
  protected:
    void SetUp() override {
        AIEditorTest::SetUp();
        ZoTrigInit(); // rotations read the sine table
        Hooked::draws = 0;
        // The name of type 4 has 25 characters, more than a placement name takes, which the test
        // of cut names relies on. Other types have no name.
        AISysSetAITypeNameHook([](int t) -> const char * {
            return t == kScout ? "Scout" : t == 4 ? "GuardDogWithAVeryLongName" : nullptr;
        });
        // Only "Scout" can be turned back into its type. Tests that read other type names from a
        // level replace this hook.
        AISysSetAITypeFromNameHook(
            [](const char *n) { return std::strcmp(n, "Scout") == 0 ? kScout : 255; });
        // Route users 0 and 1 carry a type, and 255 marks an empty slot. The test of empty hero
        // slots replaces this hook to move the types further back.
        AISysSetRouteUserAITypeHook([](uint8_t i) -> uint8_t {
            return i == 0 ? kScout : i == 1 ? 4 : 255;
        });
        AISysSetDrawAITypeHook([](const ZoVec *, uint16_t, int, int, void *) { Hooked::draws++; });
        AISysSetAITypeSizeHook([](int) -> void * { return nullptr; });
        AISysSetAITypeViewDistanceHook([](int) { return 10.0f; });
    }
    void Mode(int m) { aieditor_SetMode(AIEditor.modes[m]); }
    // A network of one link from (0, 0) to (10, 0), radius 1.
    void Line() {
        // Entry comes before the nodes because Add puts them into the network that is current
        // after entry.
        Enter(nullptr);
        a_ = Add(0, 0);
        b_ = Add(10, 0, a_);
        aieditor_RenumberNodes();
    }
    // Frames at the target: one to find what is under the cursor, then the press.
    void At(float x, float z, uint32_t buttons, uint32_t held = 0) {
        Target(x, 0, z);
        // The pressed buttons are masked out of the first frame, so they do not count as held
        // before the second frame presses them.
        Press(0, held & ~buttons);
        Press(buttons, held);
    }
    // T plays no part in the count. It only names the record type at the call for the reader.
    template <class T> int Count(const ZoList &list) {
        int n = 0;
        for (void *p = ZoListGetHead(&list); p; p = ZoListGetNext(&list, p))
            n++;
        return n;
    }
    template <class T> T *Nth(const ZoList &list, int i) {
        void *p = ZoListGetHead(&list);
        // The index starts at 0. An index past the end stops at the null after the last record, so
        // the result is null.
        while (p && i--)
            p = ZoListGetNext(&list, p);
        return static_cast<T *>(p);
    }
    EduiNumberItem *Number(const char *label) {
        // The cast is not checked, so the label has to belong to a number item. A label that is
        // not in the deepest menu gives null.
        return static_cast<EduiNumberItem *>(static_cast<void *>(Item(label)));
    }
    AIEdPathNode *a_ = nullptr, *b_ = nullptr;
};

// ---- Areas ----

TEST_F(AIEditorModesTest, AreasAreMadeNamedSizedTurnedAndDeleted) {
    Enter(nullptr);
    Mode(AIEDMODE_AREAS);
    At(0, 0, ZOPAD_CROSS);
    AIEdArea *first = record->selectedArea;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->area.name, "Area1");
    EXPECT_FLOAT_EQ(first->area.half_x, 1.0f);
    // Dragging with CROSS held sizes it: RIGHT widens x, UP widens z.
    Press(0, ZOPAD_CROSS | ZOPAD_RIGHT | ZOPAD_UP);
    EXPECT_FLOAT_EQ(first->area.half_x, 1.01f);
    EXPECT_FLOAT_EQ(first->area.half_z, 1.01f);
    // Turning speeds up by 20 a frame and starts again on a press the other way.
    for (int i = 0; i < 3; i++)
        Press(0, ZOPAD_RIGHT);
    EXPECT_EQ(first->area.yaw, 20 + 40 + 60);
    // This is the fourth turning frame in a row, so the step is 80 and the yaw falls from 120 to
    // 40.
    Press(ZOPAD_LEFT); // a new direction alone keeps the speed
    EXPECT_EQ(first->area.yaw, 120 - 80);
    // Both directions are down in this frame. RIGHT wins the turn, and the fresh LEFT press puts
    // the speed back to 20, so the yaw goes from 40 to 60.
    Press(ZOPAD_LEFT, ZOPAD_RIGHT);
    EXPECT_EQ(first->area.yaw, 40 + 20);
    EXPECT_EQ(record->turnSpeed, 20);
    // Without CROSS, UP changes the height. With CROSS held, as in the drag above, it widens z.
    Press(0, ZOPAD_UP);
    EXPECT_FLOAT_EQ(first->area.height, 1.01f);
    // A new area copies the sizes of the selected one, not its yaw.
    AIEditor.yaw = 0;
    At(5, 0, ZOPAD_CROSS);
    AIEdArea *second = record->selectedArea;
    ASSERT_NE(second, first);
    EXPECT_STREQ(second->area.name, "Area2");
    EXPECT_FLOAT_EQ(second->area.half_x, 1.01f);
    EXPECT_FLOAT_EQ(second->area.height, 1.01f);
    // The first area stands at yaw 60 by now, so a copied yaw would show here.
    EXPECT_EQ(second->area.yaw, 0);
    At(-5, 0, ZOPAD_CROSS);
    EXPECT_STREQ(record->selectedArea->area.name, "Area3");
    // TRIANGLE asks only for the selected area under the cursor.
    At(0, 0, ZOPAD_TRIANGLE);
    // Area1 is under the cursor, but Area3 is the selected one, so no question is asked.
    EXPECT_EQ(record->menu, nullptr);
    At(5, 0, ZOPAD_CROSS);
    // A frame without buttons ends the CROSS press and finds the area under the cursor again
    // before TRIANGLE asks about it.
    Press(0);
    Press(ZOPAD_TRIANGLE);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_STREQ(record->menu->title, "Delete area??");
    ASSERT_TRUE(Choose("Yes"));
    EXPECT_EQ(record->selectedArea, nullptr);
    EXPECT_EQ(Count<AIEdArea>(record->areaUsed), 2);
    // The lowest free number comes back, and another case blocks a name too.
    At(5, 0, ZOPAD_CROSS);
    // Area1 and Area3 are left after the deletion, so 2 is the lowest free number.
    EXPECT_STREQ(record->selectedArea->area.name, "Area2");
    std::strcpy(record->selectedArea->area.name, "AREA4");
    At(5, 5, ZOPAD_CROSS);
    EXPECT_STREQ(record->selectedArea->area.name, "Area2");
    At(5, 10, ZOPAD_CROSS);
    // Area1, Area3, AREA4 and Area2 are in use. AREA4 blocks 4 although its case differs, which
    // leaves 5.
    EXPECT_STREQ(record->selectedArea->area.name, "Area5");
    // SELECT takes the nearest area even when the cursor is in none.
    At(20, 20, ZOPAD_SELECT);
    // Index 4 is Area5 at (5, 10). Its squared distance from (20, 20) is 225 + 100 = 325, against
    // 225 + 225 = 450 for the area at (5, 5).
    EXPECT_EQ(record->selectedArea, Nth<AIEdArea>(record->areaUsed, 4));
}

TEST_F(AIEditorModesTest, AreasArePickedByFootprintAtAnyHeightAndTheSixtyFifthIsRefused) {
    Enter(nullptr);
    Mode(AIEDMODE_AREAS);
    At(0, 0, ZOPAD_CROSS);
    AIEdArea *a = record->selectedArea;
    // A full turn is 65536, so 16384 is a quarter. It lays the half size of 3 along world x and
    // the half size of 1 along world z.
    a->area.half_x = 1.0f, a->area.half_z = 3.0f, a->area.yaw = 16384;
    // The first point is 2.5 along the long side and inside. The second is 2.5 along the short
    // side and outside. The heights of 40 and -40 must not matter.
    const ZoVec above = {2.5f, 40.0f, 0.0f}, below = {0.0f, -40.0f, 2.5f};
    EXPECT_EQ(aieditor_AreaUnder(&above, 1), a) << "turned a quarter: long along x";
    EXPECT_EQ(aieditor_AreaUnder(&below, 1), nullptr);
    // The loop starts at 1 because one area exists already. The targets are 10 apart, further than
    // an area reaches, so each CROSS makes a new area instead of picking the last one.
    for (int i = 1; i < AIED_MAX_AREAS; i++)
        At(float(i) * 10.0f, 50, ZOPAD_CROSS);
    EXPECT_EQ(Count<AIEdArea>(record->areaUsed), 64);
    EXPECT_NE(record->selectedArea, nullptr);
    At(-50, -50, ZOPAD_CROSS);
    // A refused area also clears the selection. Among antinodes a refusal leaves the selection as
    // it was.
    EXPECT_EQ(record->selectedArea, nullptr);
    EXPECT_EQ(Count<AIEdArea>(record->areaUsed), 64);
}

TEST_F(AIEditorModesTest, FreeNamesCutTheBaseSoTheNumberAlwaysFits) {
    Enter(nullptr);
    char out[AIED_NAME_SIZE];
    struct Case {
        const char *base, *sep;
        AIEdNameTakenFn taken;
        const char *name;
    };
    // The base has 15 letters. It is cut to 12 in front of "_1", and to 11 in front of "_100", so
    // that the longer number still fits. The last case reports every number below 100 as taken,
    // which forces the search up to three digits.
    const Case cases[] = {
        {"Area", "", [](const char *) { return false; }, "Area1"},
        {"ABCDEFGHIJKLMNO", "_", [](const char *) { return false; }, "ABCDEFGHIJKL_1"},
        {"ABCDEFGHIJKLMNO", "_",
         [](const char *n) { return std::atoi(std::strrchr(n, '_') + 1) < 100; },
         "ABCDEFGHIJK_100"},
    };
    for (const Case &c : cases) {
        aieditor_FreeName(out, c.base, c.sep, c.taken);
        EXPECT_STREQ(out, c.name);
    }
}

// ---- Locators ----

TEST_F(AIEditorModesTest, LocatorsStandOnLinksTakeTheBaseOfTheSelectedNameAndSnapToQuarters) {
    Line();
    Mode(AIEDMODE_LOCATORS);
    At(5, 20, ZOPAD_CROSS); // off every link: nothing
    EXPECT_EQ(Count<AIEdLocator>(record->locatorUsed), 0);
    At(5, 0, ZOPAD_CROSS);
    AIEdLocator *l = record->selectedLocator;
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->locator.name, "Locator_1");
    EXPECT_EQ(l->place.a, a_);
    // The place is kept as a fraction of the link: 5 of 10 units from a_ is 0.5.
    EXPECT_NEAR(l->place.along, 0.5f, 1e-4f);
    std::strcpy(l->locator.name, "Gate_3");
    At(3, 0, ZOPAD_CROSS);
    // The new name keeps what stands before the underscore of "Gate_3" and takes the lowest free
    // number, so 1 comes first and 2 with the next locator.
    EXPECT_STREQ(record->selectedLocator->locator.name, "Gate_1");
    At(7, 0, ZOPAD_CROSS);
    EXPECT_STREQ(record->selectedLocator->locator.name, "Gate_2");
    // The link runs along +x: its angle is a quarter turn. DOWN snaps the
    // yaw relative to it: 8192 stays on the lower quarter, 8193 moves on.
    AIEdLocator *g2 = record->selectedLocator;
    // The angle is read from the editor, not written as 16384, because it may be off by one and
    // the cases below sit exactly on the rounding edge.
    const int angle = record->cursorPos.angle;
    EXPECT_NEAR(angle, 16384, 1);
    for (const auto &[rel, snapped] : {std::pair{8192, 0}, {8193, 16384}, {-8193, -16384}}) {
        AIEditor.yaw = int16_t(angle + rel);
        Press(0, ZOPAD_DOWN);
        // The place stores the snapped yaw relative to the link, while the locator itself stores
        // the sum with the link's angle.
        EXPECT_EQ(g2->place.yawOffset, snapped) << rel;
        // Both sides are cut to 16 bits because angles wrap: 16384 + 16384 is 32768, which reads
        // as -32768.
        EXPECT_EQ(int16_t(g2->locator.yaw), int16_t(angle + snapped)) << rel;
    }
    // Dragging moves it along the link; off the link the camera comes back.
    Press(ZOPAD_CROSS);
    // A point 0.5 beside the link is within its radius of 1, so the locator goes there and keeps
    // that distance to the side.
    Target(8, 0, 0.5f);
    Press(0, ZOPAD_CROSS);
    EXPECT_NEAR(g2->locator.pos.x, 8.0f, 1e-4f);
    EXPECT_NEAR(g2->place.along, 0.8f, 1e-4f);
    // At z = 30 the cursor is off the link, so the locator stays where the last good frame put it.
    Target(8, 0, 30);
    Press(0, ZOPAD_CROSS);
    EXPECT_NEAR(g2->locator.pos.z, 0.5f, 1e-4f);
    // Moving a node carries the locators of its links.
    b_->pos = {10, 0, 10};
    aieditor_FollowNode(b_);
    // The link now runs from (0, 0) to (10, 10), and 0.8 along it is (8, 8). The side distance of
    // 0.5 stands at right angles to a diagonal, which is 0.5 * sqrt(0.5), about 0.354, on each
    // axis: (7.646, 8.354).
    EXPECT_NEAR(g2->locator.pos.x, 8.0f - 0.5f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(g2->locator.pos.z, 8.0f + 0.5f * std::sqrt(0.5f), 1e-3f);
}

TEST_F(AIEditorModesTest, DeletedLocatorsLeaveNoPlacementPointingAtThem) {
    Line();
    AIEdPathNode *c = Add(10, 10, b_);
    aieditor_RenumberNodes();
    AIEdPathPos on = {};
    // p1 and p3 lie on the link from a_ to b_, and p2 lies on the link from b_ to c. Removing the
    // first link must therefore hit two locators and spare one.
    const ZoVec p1 = {5, 0, 0}, p2 = {10, 0, 5}, p3 = {2, 0, 0};
    aieditor_LocateOnPath(&p1, &on, Net(), 0.0f);
    AIEdLocator *only = aieditor_NewLocator(&on, &p1, 0, "Only");
    // The position is located afresh before each locator is made, since the locator takes its
    // place from it.
    aieditor_LocateOnPath(&p2, &on, Net(), 0.0f);
    AIEdLocator *other = aieditor_NewLocator(&on, &p2, 0, "Other");
    aieditor_LocateOnPath(&p3, &on, Net(), 0.0f);
    AIEdLocator *byAsking = aieditor_NewLocator(&on, &p3, 0, "Asked");
    AIEdCreature *cr = aieditor_NewCreature(kScout, &p2, 0);
    aieditor_LocateOnPath(&p2, &on, Net(), 0.0f);
    // A placement made directly is given no path position in the call, so the test fills in its
    // place. The last value is the yaw relative to the link.
    cr->place = {on.net, on.a, on.b, on.t, on.side, 0};
    cr->locator = only;
    cr->respawnLocator = byAsking;
    // Unlinking a and b deletes the locator that stood only on their link.
    aieditor_Unlink(a_, b_);
    // Unlinking alone does not settle the objects. This call looks at those of a_ again and
    // deletes the locators that no longer stand on a link.
    aieditor_ReattachObjects(a_);
    EXPECT_EQ(Count<AIEdLocator>(record->locatorUsed), 1);
    // The placement itself survives, as it stands on the link from b_ to c, but both of its
    // references pointed at deleted locators.
    EXPECT_EQ(cr->locator, nullptr);
    EXPECT_EQ(cr->respawnLocator, nullptr);
    EXPECT_EQ(Nth<AIEdLocator>(record->locatorUsed, 0), other);
    // The network's deletion takes its locators and placements with it,
    // and a placement of another network forgets its respawn locator there.
    AIEdPathNet *second = aieditor_NewPathNet("Second");
    AIEdPathNode *s0 = aieditor_NewNode(second, &p1), *s1 = aieditor_NewNode(second, &p2);
    aieditor_Link(s0, s1);
    AIEdCreature *far = aieditor_NewCreature(kScout, &p1, 0);
    far->place = {second, s0, s1, 0.5f, 0.0f, 0};
    far->respawnLocator = other;
    cr->locator = other;
    // The position was last filled for p2, so on.net is the first network, whichever one is
    // current after the second was made.
    aieditor_DropObjects(a_ ? on.net : nullptr);
    EXPECT_EQ(Count<AIEdLocator>(record->locatorUsed), 0);
    // The first placement stood on the dropped network and goes with it. The other stands on the
    // second network and loses only its reference.
    ASSERT_EQ(Count<AIEdCreature>(record->creatureUsed), 1);
    EXPECT_EQ(Nth<AIEdCreature>(record->creatureUsed, 0), far);
    EXPECT_EQ(far->respawnLocator, nullptr);
    (void)c;
}

TEST_F(AIEditorModesTest, TheDeleteQuestionClearsBothLocatorReferences) {
    Line();
    Mode(AIEDMODE_LOCATORS);
    At(5, 0, ZOPAD_CROSS);
    AIEdLocator *l = record->selectedLocator;
    const ZoVec at = {2, 0, 0};
    AIEdCreature *c = aieditor_NewCreature(kScout, &at, 0);
    // Both references name the same locator, so clearing just the first match would leave the
    // other one dangling.
    c->locator = c->respawnLocator = l;
    Press(0);
    Press(ZOPAD_TRIANGLE);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_STREQ(record->menu->title, "Delete locator??");
    ASSERT_TRUE(Choose("Yes"));
    EXPECT_EQ(Count<AIEdLocator>(record->locatorUsed), 0);
    EXPECT_EQ(c->locator, nullptr);
    EXPECT_EQ(c->respawnLocator, nullptr);
}

TEST_F(AIEditorModesTest, InitOnANetworkWithoutLinksDropsItsLocatorsAndPlacements) {
    zotools::AiLevel level;
    zotools::AiPath path;
    // A network of a single node has no link, so no position can be found for any object on it.
    path.name = "Lonely";
    zotools::AiNode n;
    n.name = "N";
    n.radius = 1.0f;
    path.nodes.push_back(n);
    level.paths.push_back(path);
    zotools::AiLocator loc;
    loc.name = "Stranded";
    loc.pos = {0.0f, 0.0f, 0.0f};
    level.locators.push_back(loc);
    AILevelData *l = ReadLevel(level);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->num_locators, 1);
    // Static, because the level keeps pointing at this record until after the test body has
    // returned.
    static AIPlacedCreature placed;
    placed = AIPlacedCreature{};
    std::strcpy(placed.name, "Lost");
    placed.type_id = kScout;
    l->creatures = &placed;
    l->num_creatures = 1;
    Enter(l); // would widen for ever without a bound
    EXPECT_EQ(Count<AIEdLocator>(record->locatorUsed), 0);
    EXPECT_EQ(Count<AIEdCreature>(record->creatureUsed), 0);
    EXPECT_EQ(Fatals(), 0) << Reports();
}

// ---- Antinodes ----

TEST_F(AIEditorModesTest, AnEllipseTurnedAQuarterIsLongAlongWorldZ) {
    AIEdAntinode e{};
    e.antinode.shape = AIANTINODE_ELLIPSE;
    e.antinode.half_x = 2.0f;
    e.antinode.half_z = 1.0f;
    e.antinode.yaw = 16384;
    struct Case {
        ZoVec p;
        int inside;
    };
    // The half size of 2 now lies along z and that of 1 along x. So z = 1.5 is inside, while x =
    // 1.5 is outside; without the turn both answers would be the other way round.
    const Case cases[] = {
        {{0, 0, 1.5f}, 1}, {{1.5f, 0, 0}, 0}, {{0, 0, -1.9f}, 1}, {{0.9f, 0, 0}, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(aieditor_AntinodeContains(&e, &c.p), c.inside) << c.p.x << " " << c.p.z;
    e.antinode.shape = AIANTINODE_RECTANGLE;
    // This corner is inside the rectangle but would be outside the ellipse, as 0.9² + (1.9 / 2)²
    // is about 1.71 and exceeds 1.
    const ZoVec corner = {0.9f, 0, 1.9f}, out = {1.1f, 0, 0};
    EXPECT_EQ(aieditor_AntinodeContains(&e, &corner), 1);
    EXPECT_EQ(aieditor_AntinodeContains(&e, &out), 0);
}

TEST_F(AIEditorModesTest, AntinodesAreMadePickedShapedAndSavedWithTheirBoundingRadius) {
    Enter(nullptr);
    Mode(AIEDMODE_ANTINODES);
    // The node height sets the vertical band of a new antinode: 5 gives a ceiling of +5 and a
    // floor of -5 around its position.
    AISysSetNodeHeight(5.0f);
    At(0, 0, ZOPAD_CROSS);
    AIEdAntinode *e = record->selectedAntinode;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->antinode.shape, AIANTINODE_CIRCLE);
    EXPECT_FLOAT_EQ(e->antinode.radius, 0.25f);
    EXPECT_FLOAT_EQ(e->antinode.ceil_dy, 5.0f);
    EXPECT_FLOAT_EQ(e->antinode.floor_dy, -5.0f);
    // A cursor 0.1 above a thin band still finds it.
    e->antinode.floor_dy = -0.05f, e->antinode.ceil_dy = 0.05f;
    const ZoVec lifted = {0.0f, 0.1f, 0.0f};
    EXPECT_EQ(aieditor_PickAntinode(&lifted, 1), e);
    // Shrinking a circle stops at 0.05.
    Press(0);
    // Many more frames than the way down from 0.25 needs, so the lower limit has to hold against
    // continued shrinking.
    for (int i = 0; i < 400; i++)
        Press(0, ZOPAD_LEFT);
    EXPECT_FLOAT_EQ(e->antinode.radius, 0.05f);
    for (int i = 0; i < 20; i++)
        Press(0, ZOPAD_RIGHT);
    e->antinode.radius = 2.0f;
    // The shape menu: a circle of 2 becomes a 2 by 2 rectangle and back.
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Select Antinode Type"));
    EXPECT_STREQ(Deepest()->title, "Select AI Type");
    // The menu marks the shape the antinode has at the moment it is opened.
    EXPECT_TRUE(Item("Circle")->flags & EDUI_ITEM_SELECTED);
    ASSERT_TRUE(Choose("Rectangle"));
    EXPECT_EQ(e->antinode.shape, AIANTINODE_RECTANGLE);
    EXPECT_FLOAT_EQ(e->antinode.half_x, 2.0f);
    EXPECT_FLOAT_EQ(e->antinode.half_z, 2.0f);
    ASSERT_TRUE(Choose("Circle")); // the menu stays open
    EXPECT_FLOAT_EQ(e->antinode.radius, 2.0f);
    // Choosing a shape leaves the menu open, so it is closed here before the pad drives the editor
    // itself again.
    aieditor_CloseMenu(nullptr, nullptr);
    // CROSS where none contains the cursor makes another even close by.
    At(3, 0, ZOPAD_CROSS);
    AIEdAntinode *f = record->selectedAntinode;
    ASSERT_NE(f, e);
    EXPECT_FLOAT_EQ(f->antinode.radius, 2.0f) << "copied from the selected one";
    // No antinode contains (20, 0). The one at x = 3 is 17 away and the one at the origin 20, so
    // SELECT takes the nearer.
    At(20, 0, ZOPAD_SELECT);
    EXPECT_EQ(record->selectedAntinode, f);
    e->antinode.shape = AIANTINODE_ELLIPSE, e->antinode.half_x = 3, e->antinode.half_z = 4;
    f->antinode.shape = AIANTINODE_RECTANGLE, f->antinode.half_x = 3, f->antinode.half_z = 4;
    AILevelData *back = SaveAndRead();
    ASSERT_EQ(back->num_antinodes, 2);
    // An ellipse of 3 by 4 fits a circle of its larger half size, 4. A rectangle reaches to its
    // corner, sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(back->antinodes[0].radius, 4.0f);
    EXPECT_FLOAT_EQ(back->antinodes[1].radius, 5.0f);
    EXPECT_EQ(back->antinodes[1].shape, AIANTINODE_RECTANGLE);
    // The selected antinode's two flags flip from the options.
    At(3, 0, ZOPAD_CROSS);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Never On A Platform"));
    EXPECT_EQ(f->antinode.flags, AIEDANTI_NEVER_ON_PLATFORM);
    EXPECT_EQ(f->antinode.special.scene, nullptr);
    ASSERT_TRUE(Choose("Disbale direction memory"));
    // The second choice adds its flag and leaves the first one set.
    EXPECT_EQ(f->antinode.flags, AIEDANTI_NEVER_ON_PLATFORM | AIEDANTI_NO_DIRECTION_MEMORY);
    aieditor_CloseMenu(nullptr, nullptr);
    // Deleting asks, then frees the slot.
    At(3, 0, ZOPAD_CROSS);
    Press(0);
    Press(ZOPAD_TRIANGLE);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_STREQ(record->menu->title, "Delete Antinode??");
    ASSERT_TRUE(Choose("Yes"));
    EXPECT_EQ(Count<AIEdAntinode>(record->antinodeUsed), 1);
}

TEST_F(AIEditorModesTest, WithEveryAntinodeSlotInUseCrossMakesNothing) {
    Enter(nullptr);
    Mode(AIEDMODE_ANTINODES);
    for (int i = 0; i < AIED_MAX_ANTINODES; i++) {
        const ZoVec at = {float(i) * 3.0f, 0.0f, 0.0f};
        // Made directly rather than with the pad, so neither picking nor copying plays a part in
        // filling the slots.
        ASSERT_NE(aieditor_NewAntinode(&at), nullptr) << i;
    }
    AIEdAntinode *last = Nth<AIEdAntinode>(record->antinodeUsed, AIED_MAX_ANTINODES - 1);
    // The selection is set by hand so that the check below can tell a kept selection from one that
    // was cleared.
    record->selectedAntinode = last;
    At(0, 50, ZOPAD_CROSS);
    EXPECT_EQ(record->selectedAntinode, last);
    EXPECT_EQ(Count<AIEdAntinode>(record->antinodeUsed), AIED_MAX_ANTINODES);
    EXPECT_EQ(ZoListGetHead(&record->antinodeFree), nullptr);
}

// ---- Creature placements ----

TEST_F(AIEditorModesTest, PlacementsTakeTheTypeNameThenTheSelectedBaseAndSet) {
    Line();
    Mode(AIEDMODE_CREATURES);
    // Route user 0 has the type Scout, so it is the first one offered.
    EXPECT_EQ(AIEditor.creatureType, kScout) << "the first type at entry";
    At(4, 0, ZOPAD_CROSS);
    AIEdCreature *c = record->selectedCreature;
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->placed.name, "Scout_1");
    EXPECT_EQ(c->placed.type_id, kScout);
    EXPECT_FLOAT_EQ(c->placed.view_distance, 10.0f);
    EXPECT_FLOAT_EQ(c->placed.hear_distance, 1.0f) << "no hook: 1.0";
    EXPECT_EQ(c->placed.group_size, 1);
    EXPECT_EQ(c->place.a, a_);
    std::strcpy(c->placed.name, "Guard_A_3");
    c->placed.creature_set = 2;
    At(6, 0, ZOPAD_CROSS);
    AIEdCreature *d = record->selectedCreature;
    ASSERT_NE(d, c);
    // The base reaches up to the last underscore, so "Guard_A_3" gives "Guard_A" and the number
    // starts again at 1.
    EXPECT_STREQ(d->placed.name, "Guard_A_1");
    EXPECT_EQ(d->placed.creature_set, 2);
    // A long type name is cut to twelve characters.
    record->selectedCreature = nullptr;
    // With nothing selected there is no base to take over, so the name is built from the type.
    AIEditor.creatureType = 4;
    At(8, 0, ZOPAD_CROSS);
    EXPECT_STREQ(record->selectedCreature->placed.name, "GuardDogWith_1");
    // UP walks the list; past the last none is selected.
    record->selectedCreature = nullptr;
    Press(ZOPAD_UP);
    EXPECT_EQ(record->selectedCreature, c);
    // Selecting a placement also makes its type the one for new placements, here back from 4 to
    // Scout.
    EXPECT_EQ(AIEditor.creatureType, kScout);
    Press(ZOPAD_UP);
    Press(ZOPAD_UP);
    Press(ZOPAD_UP);
    EXPECT_EQ(record->selectedCreature, nullptr);
    // Show Current Set hides the other sets from picking.
    At(6, 0, ZOPAD_CROSS);
    ASSERT_EQ(record->selectedCreature, d);
    // The selected placement is in set 2. The one at x = 8 was made with nothing selected, so it
    // did not take over that set and can no longer be picked.
    AIEditor.options |= AIEDOPT_CREATURE_OPTION;
    Target(8, 0, 0);
    Press(0);
    EXPECT_EQ(record->underCreature, nullptr);
    AIEditor.options &= ~AIEDOPT_CREATURE_OPTION;
    Press(0);
    EXPECT_NE(record->underCreature, nullptr);
    // TRIANGLE on the selected one under the cursor asks, then deletes.
    At(6, 0, ZOPAD_TRIANGLE);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_STREQ(record->menu->title, "Delete creature??");
    ASSERT_TRUE(Choose("Yes"));
    // Three placements were made and one is deleted.
    EXPECT_EQ(Count<AIEdCreature>(record->creatureUsed), 2);
    EXPECT_EQ(record->selectedCreature, nullptr);
    AIEditor.blink = 0.0f;
    AISysEditorDraw(1.0f, 1.0f);
    EXPECT_EQ(Hooked::draws, 2 + 1) << "the two placements and the one about to be placed";
}

TEST_F(AIEditorModesTest, TriangleAndCircleSetTheLocatorsOfTheSelectedPlacement) {
    Line();
    const ZoVec p = {2, 0, 0};
    AIEdPathPos on = {};
    aieditor_LocateOnPath(&p, &on, Net(), 0.0f);
    AIEdLocator *l = aieditor_NewLocator(&on, &p, 0, "Spot");
    Mode(AIEDMODE_CREATURES);
    // The placement stands away from the locator at x = 2. TRIANGLE over the selected placement
    // would ask to delete it instead of setting a locator.
    At(7, 0, ZOPAD_CROSS);
    AIEdCreature *c = record->selectedCreature;
    ASSERT_NE(c, nullptr);
    At(2, 0, ZOPAD_TRIANGLE);
    EXPECT_EQ(c->respawnLocator, l);
    At(2, 0, ZOPAD_CIRCLE);
    EXPECT_EQ(c->locator, l);
    // A second TRIANGLE on the same locator takes the respawn reference back and leaves the one
    // set with CIRCLE alone.
    At(2, 0, ZOPAD_TRIANGLE);
    EXPECT_EQ(c->respawnLocator, nullptr);
    EXPECT_EQ(c->locator, l);
    At(2, 20, ZOPAD_TRIANGLE); // no locator there: the selection goes
    EXPECT_EQ(record->selectedCreature, nullptr);
}

TEST_F(AIEditorModesTest, FormationSlotsFillRowsAcrossThenBackAndAWidthOfZeroIsOne) {
    AIEdCreature c{};
    c.placed.spacing_x = 1.0f;
    c.placed.spacing_z = 2.0f;
    struct Case {
        int width;
        std::vector<std::pair<float, float>> slots;
    };
    // Slot i stands in row i / width, and each row is spacing_z further back. The columns run 0,
    // -1, +1 times spacing_x. With width 3, slot 4 is in row 1 and the second column, so (-1, -2).
    const Case cases[] = {{2, {{0, 0}, {-1, 0}, {0, -2}, {-1, -2}, {0, -4}}},
                          {3, {{0, 0}, {-1, 0}, {1, 0}, {0, -2}, {-1, -2}}},
                          {0, {{0, 0}, {0, -2}, {0, -4}, {0, -6}, {0, -8}}}};
    for (const Case &k : cases) {
        c.placed.formation_width = uint8_t(k.width);
        for (int i = 0; i < 5; i++) {
            const ZoVec o = aieditor_FormationOffset(&c, i);
            EXPECT_FLOAT_EQ(o.x, k.slots[i].first) << k.width << " slot " << i;
            EXPECT_FLOAT_EQ(o.z, k.slots[i].second) << k.width << " slot " << i;
        }
    }
    // The mask marks the slots that stand on the network.
    Line();
    const ZoVec at = {5, 0, 0};
    AIEdCreature *p = aieditor_NewCreature(kScout, &at, 16384); // facing +x
    AIEdPathPos on = {};
    aieditor_LocateOnPath(&at, &on, Net(), 0.0f);
    p->place = {on.net, on.a, on.b, on.t, on.side, 0};
    p->placed.group_size = 5;
    p->placed.formation_width = 1;
    // Facing +x, the rows run back along -x: 5, 2.5, 0, -2.5 and -5. Node A at 0 has radius 1, so
    // slot 2 still stands on the network and gives the mask its third bit.
    p->placed.spacing_z = 2.5f;
    aieditor_FormationMask(p);
    EXPECT_EQ(p->placed.formation_bits, 0b00111) << "slots 3 and 4 are behind node A";
}

TEST_F(AIEditorModesTest, PlacementsFollowTheirNodesButKeepTheirFloorOnALargeRise) {
    Line();
    const ZoVec at = {5, 0, 0};
    AIEdPathPos on = {};
    aieditor_LocateOnPath(&at, &on, Net(), 0.0f);
    AIEdCreature *c = aieditor_NewCreature(kScout, &at, 0);
    c->place = {on.net, on.a, on.b, on.t, on.side, 0};
    struct Case {
        float bx, by, x, y;
    };
    // The placement is halfway along the link. In the first and third case it takes half of the
    // node's height, a step of 0.5 each time. The second would lift it from 0.5 to 2.5, so x
    // follows and the height stays.
    const Case cases[] = {{12, 1.0f, 6, 0.5f}, {12, 5.0f, 6, 0.5f}, {10, 2.0f, 5, 1.0f}};
    // All cases move the same placement, so each one starts at the height the case before left.
    // Their order matters.
    for (const Case &k : cases) {
        b_->pos = {k.bx, k.by, 0.0f};
        aieditor_FollowNode(b_);
        EXPECT_NEAR(c->placed.pos.x, k.x, 1e-4f) << k.by;
        EXPECT_NEAR(c->placed.pos.y, k.y, 1e-4f) << k.by;
    }
}

TEST_F(AIEditorModesTest, PlacementMenusKeepRespawnsOrderedVisionBoundAndReset) {
    Line();
    Mode(AIEDMODE_CREATURES);
    At(4, 0, ZOPAD_CROSS);
    AIEdCreature *c = record->selectedCreature;
    c->placed.max_respawns = 3;
    c->placed.min_respawn_time = 4.0f;
    Press(ZOPAD_SQUARE);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_EQ(record->menu->h, 330);
    EXPECT_EQ(Item("Select Script"), nullptr) << "no AI script is known";
    ASSERT_TRUE(Choose("Respawn Values"));
    // The value being edited gives way, not the other bound: 5 exceeds the maximum of 3 and
    // becomes 3. The next check shows that the item displays the corrected value too.
    eduiItemSetFloat(Item("Min Num Respawns"), 5.0f);
    EXPECT_EQ(c->placed.min_respawns, 3);
    EXPECT_FLOAT_EQ(Number("Min Num Respawns")->value, 3.0f);
    // Here the edited value is the upper bound: 2 lies below the minimum time of 4 and is raised
    // to 4.
    eduiItemSetFloat(Item("Max Respawn Time"), 2.0f);
    EXPECT_FLOAT_EQ(c->placed.max_respawn_time, 4.0f);
    EXPECT_FLOAT_EQ(Number("Max Respawn Time")->value, 4.0f);
    // TRIANGLE closes just the deepest menu, so the options menu is there for the next choice.
    Press(ZOPAD_TRIANGLE);
    ASSERT_TRUE(Choose("Vision"));
    c->placed.hear_distance = 8.0f;
    // Hearing may not exceed sight. The view distance is raised from 5 to the hearing distance of
    // 8, and below the hearing distance is lowered from 9 to the view distance of 6.
    eduiItemSetFloat(Item("View Distance"), 5.0f);
    EXPECT_FLOAT_EQ(c->placed.view_distance, 8.0f);
    c->placed.view_distance = 6.0f;
    eduiItemSetFloat(Item("Hearing Distance"), 9.0f);
    EXPECT_FLOAT_EQ(c->placed.hear_distance, 6.0f);
    // The item takes a positive number, and the placement stores it as a negative height.
    eduiItemSetFloat(Item("Min View Height -"), 3.0f);
    EXPECT_FLOAT_EQ(c->placed.min_view_height, -3.0f);
    Press(ZOPAD_TRIANGLE);
    ASSERT_TRUE(Choose("Group Values"));
    eduiItemSetFloat(Item("Group Size"), 3.0f);
    EXPECT_EQ(c->placed.group_size, 3);
    Press(ZOPAD_TRIANGLE);
    ASSERT_TRUE(Choose("Activation Conditions"));
    eduiItemSetFloat(Item("Activation Difficulty"), 10.0f);
    EXPECT_EQ(c->placed.activation_difficulty, 10);
    ASSERT_TRUE(Choose("SCRIPT"));
    EXPECT_EQ(c->placed.activation, 2);
    Press(ZOPAD_TRIANGLE);
    // One changed parameter adds "Reset Params" once; choosing it restores
    // the defaults (0.0 without any script) and closes the menu.
    ASSERT_TRUE(Choose("Script Params"));
    EXPECT_EQ(Item("Reset Params"), nullptr);
    EXPECT_EQ(Item("Locator NONE"), nullptr) << "offered only when a locator exists";
    Deepest()->current = Item("Param1");
    Press(ZOPAD_R1);
    EXPECT_NEAR(c->placed.params[1], 0.1f, 1e-5f);
    // The bits record which parameters differ from their defaults. Changing Param1 sets 0x4 within
    // the mask 0x1e, and the reset clears the whole mask.
    EXPECT_EQ(c->placed.option_bits & 0x1e, 0x4);
    Deepest()->current = Item("Param1");
    Press(ZOPAD_R1);
    EXPECT_GT(c->placed.params[1], 0.15f);
    // Two changes were made, so the loop counts the labels to show that the second one added no
    // further item.
    int resets = 0;
    for (EduiItem *i = Deepest()->first; i; i = i->next)
        resets += i->label && std::strcmp(i->label, "Reset Params") == 0;
    EXPECT_EQ(resets, 1);
    // Kept only to compare addresses. Choosing the item closes this menu, so it must not be read
    // afterwards.
    EduiMenu *params = Deepest();
    ASSERT_TRUE(Choose("Reset Params"));
    EXPECT_NE(Deepest(), params);
    EXPECT_FLOAT_EQ(c->placed.params[1], 0.0f);
    EXPECT_EQ(c->placed.option_bits & 0x1e, 0);
}

TEST_F(AIEditorModesTest, SelectAITypeChangesOnlyNewPlacementsUnlessTheSelectedOneIsUnder) {
    Line();
    Mode(AIEDMODE_CREATURES);
    At(4, 0, ZOPAD_CROSS);
    AIEdCreature *c = record->selectedCreature;
    // The cursor leaves the placement, and the frame after it notes that nothing is under the
    // cursor. The placement stays selected all the same.
    Target(8, 0, 0);
    Press(0);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Select Creature Type"));
    EXPECT_TRUE(Item("Scout")->flags & EDUI_ITEM_SELECTED);
    ASSERT_TRUE(Choose("GuardDogWithAVeryLongName"));
    EXPECT_EQ(AIEditor.creatureType, 4);
    EXPECT_EQ(c->placed.type_id, kScout);
    aieditor_CloseMenu(nullptr, nullptr);
    Target(4, 0, 0);
    Press(0);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Select Creature Type"));
    // Type 4 is already the editor's type from the first half. Going through Scout makes the next
    // choice a real change for both the editor and the placement.
    ASSERT_TRUE(Choose("Scout"));
    ASSERT_TRUE(Choose("GuardDogWithAVeryLongName"));
    EXPECT_EQ(c->placed.type_id, 4);
}

// Empty hero slots (route users 0 to 5) do not end the list of types: the
// level's own types after them are offered.
TEST_F(AIEditorModesTest, SelectAITypeListsTheLevelsTypesPastEmptyHeroSlots) {
    // Users 0 to 5 answer 255, and the types sit at 6 and 7. A list that stopped at the first
    // empty slot would offer neither.
    AISysSetRouteUserAITypeHook([](uint8_t i) -> uint8_t {
        return i == 6 ? kScout : i == 7 ? 4 : 255;
    });
    Line();
    Mode(AIEDMODE_CREATURES);
    Target(8, 0, 0);
    Press(0);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Select Creature Type"));
    EXPECT_STREQ(Deepest()->title, "Select AI Type");
    ASSERT_TRUE(Item("Scout"));
    ASSERT_TRUE(Choose("GuardDogWithAVeryLongName"));
    EXPECT_EQ(AIEditor.creatureType, 4);
}

TEST_F(AIEditorModesTest, DeletedAreasLeaveNoReferenceAndAnAreaConditionTurnsAutomatic) {
    Line();
    Mode(AIEDMODE_AREAS);
    At(0, 0, ZOPAD_CROSS);
    AIEdArea *area = record->selectedArea;
    const ZoVec at = {5, 0, 0};
    AIEdCreature *c = aieditor_NewCreature(kScout, &at, 0);
    c->area = c->activationArea = area;
    // Activation 1 waits for an area. Once that area is deleted there is nothing to wait for, so
    // the condition falls back to 0.
    c->placed.activation = 1;
    Press(0);
    Press(ZOPAD_TRIANGLE);
    ASSERT_TRUE(Choose("Yes"));
    EXPECT_EQ(c->area, nullptr);
    EXPECT_EQ(c->activationArea, nullptr);
    EXPECT_EQ(c->placed.activation, 0);
}

TEST_F(AIEditorModesTest, CrossPicksAndRightTurnsFasterInEveryPointMode) {
    Line();
    const ZoVec at = {5, 0, 0};
    AIEdPathPos on = {};
    aieditor_LocateOnPath(&at, &on, Net(), 0.0f);
    AIEdLocator *l = aieditor_NewLocator(&on, &at, 0, nullptr);
    AIEdCreature *c = aieditor_NewCreature(kScout, &at, 0);
    c->place = l->place;
    AIEdAntinode *e = aieditor_NewAntinode(&at);
    // An ellipse, because LEFT and RIGHT resize a circle instead of turning it.
    e->antinode.shape = AIANTINODE_ELLIPSE;
    e->antinode.half_x = e->antinode.half_z = 1.0f;
    // The speed starts again at 20 on a press of the other way while the
    // one that wins is held: RIGHT wins in these modes, LEFT among antinodes.
    struct Case {
        int mode;
        void **selected;
        void *object;
        const int32_t *yaw;
        uint32_t pressed, held;
        int after;
    };
    // Two frames of RIGHT turn each object by 20 + 40 = 60. The third frame restarts at 20: RIGHT
    // wins for locators and placements and gives 80, LEFT wins for antinodes and gives 40.
    const Case cases[] = {
        {AIEDMODE_LOCATORS, reinterpret_cast<void **>(&record->selectedLocator), l, &l->locator.yaw,
         ZOPAD_LEFT, ZOPAD_RIGHT, 80},
        {AIEDMODE_CREATURES, reinterpret_cast<void **>(&record->selectedCreature), c,
         &c->placed.yaw, ZOPAD_LEFT, ZOPAD_RIGHT, 80},
        {AIEDMODE_ANTINODES, reinterpret_cast<void **>(&record->selectedAntinode), e,
         &e->antinode.yaw, ZOPAD_RIGHT, ZOPAD_LEFT, 40},
    };
    for (const Case &k : cases) {
        Mode(k.mode);
        AIEditor.yaw = 0;
        // The speed carries over between modes, so it is cleared to give every case the same
        // start.
        record->turnSpeed = 0;
        At(5, 0, ZOPAD_CROSS);
        ASSERT_EQ(*k.selected, k.object) << k.mode;
        const int32_t before = *k.yaw;
        Press(0, ZOPAD_RIGHT);
        Press(0, ZOPAD_RIGHT);
        // The difference is cut to 16 bits, so a yaw that wraps during the turn still compares
        // correctly.
        EXPECT_EQ(int16_t(*k.yaw - before), 60) << k.mode;
        Press(k.pressed, k.held);
        EXPECT_EQ(int16_t(*k.yaw - before), k.after) << k.mode;
    }
    // Turning a placement has to update its yaw relative to the link as well, or the two would
    // disagree when it next follows a node.
    EXPECT_EQ(c->place.yawOffset, ZoAngleSub(c->placed.yaw, record->cursorPos.angle));
}

TEST_F(AIEditorModesTest, EntryTakesTheLevelsPlacementsByNameAndSelectsTheRememberedOne) {
    AISysSetAITypeFromNameHook([](const char *n) {
        return std::strcmp(n, "2Skarel") == 0 ? kScout : std::strcmp(n, "3Skarel") == 0 ? 4 : 255;
    });
    AISysSetAITypeNameHook([](int t) -> const char * {
        return t == kScout ? "2Skarel" : t == 4 ? "3Skarel" : nullptr;
    });
    zotools::AiLevel level = zotools::AiSampleLevelWithCreatures();
    // The references differ from the names in the level by case, and the checks below expect them
    // to be found.
    level.creatures[0].area = "east";
    level.creatures[0].locator = "GATE";
    level.creatures[0].activation = 1;
    level.creatures[0].activationArea = "West";
    level.creatures[1].respawnLocator = "Lookout";
    level.creatures[1].activation = 1;
    level.creatures[1].activationArea = "Nowhere";
    level.creatures[1].formationWidth = 0;
    AILevelData *l = ReadLevel(level);
    ASSERT_EQ(l->num_creatures, 4); // the patrols, the target and the spawner
    AIEditor.creatureName[0] = 0;
    std::strcpy(AIEditor.creatureName, "patrol2");
    // The remembered name is "patrol2" in lower case, and entry selects the second placement by
    // it.
    Enter(l);
    ASSERT_EQ(Count<AIEdCreature>(record->creatureUsed), 4);
    AIEdCreature *p1 = Nth<AIEdCreature>(record->creatureUsed, 0);
    AIEdCreature *p2 = Nth<AIEdCreature>(record->creatureUsed, 1);
    EXPECT_STREQ(p1->placed.name, "Patrol1");
    EXPECT_STREQ(p1->area->area.name, "East");
    EXPECT_STREQ(p1->locator->locator.name, "Gate");
    EXPECT_EQ(p1->placed.activation, 1);
    EXPECT_STREQ(p1->activationArea->area.name, "West");
    EXPECT_NE(p1->place.a, nullptr);
    EXPECT_EQ(p2->placed.activation, 0) << "an AREA condition naming no area";
    EXPECT_STREQ(p2->respawnLocator->locator.name, "Lookout");
    // A formation width of 0 in the file is taken over as 1.
    EXPECT_EQ(p2->placed.formation_width, 1);
    EXPECT_EQ(record->selectedCreature, p2);
    EXPECT_STREQ(AIEditor.creatureName2, "sentry");
    // Leaving remembers the selection for the next entry.
    record->selectedCreature = Nth<AIEdCreature>(record->creatureUsed, 2);
    // What carries the selection over to the next entry is the name stored here, not a pointer to
    // the record.
    AISysEditorLeave();
    EXPECT_STREQ(AIEditor.creatureName, "Target1");
    Enter(l);
    ASSERT_NE(record->selectedCreature, nullptr);
    EXPECT_STREQ(record->selectedCreature->placed.name, "Target1");
    EXPECT_EQ(Fatals(), 0) << Reports();
}

// Accepts text in the open rename menu, as the on-screen keyboard does.
void Accept(EduiMenu *m, const char *text) {
    // The menu's first item must be its text item, as the cast is not checked, and the text has to
    // fit that item's buffer.
    auto *t = static_cast<EduiTextItem *>(m->first);
    std::strcpy(t->text, text);
    t->callback(m, t, 0);
}

TEST_F(AIEditorModesTest, WithAScriptKnownRenamesAndScriptsAreOffered) {
    Write({{"patrol.scp", "PARAM 0 Speed 2.5\nPARAM 2 Range 7\nSTATE Base\n{\n}\n"},
           {"guard.scp", "STATE Base\n{\n}\n"}});
    // The scripts must be loaded before the menus are opened, because the items for renaming and
    // for choosing a script are offered once a script is known.
    LoadGlobal();
    Line();
    Mode(AIEDMODE_AREAS);
    At(0, 0, ZOPAD_CROSS);
    At(5, 0, ZOPAD_CROSS);
    AIEdArea *second = record->selectedArea;
    // An empty name is refused, and "area1" is refused because the other area is Area1 and case
    // does not count. Only "Hall" changes the name.
    for (const auto &[text, name] :
         {std::pair{"", "Area2"}, {"area1", "Area2"}, {"Hall", "Hall"}}) {
        Press(ZOPAD_SQUARE);
        EduiMenu *options = record->menu;
        ASSERT_TRUE(Choose("Rename Area"));
        EduiMenu *m = Deepest();
        ASSERT_NE(m, options);
        EXPECT_STREQ(m->title, "Rename Area");
        EXPECT_EQ(m->x, options->x + 10);
        EXPECT_EQ(m->y, options->y + 40);
        EXPECT_STREQ(static_cast<EduiTextItem *>(m->first)->text, second->area.name);
        Accept(m, text);
        EXPECT_STREQ(second->area.name, name) << text;
        aieditor_CloseMenu(nullptr, nullptr);
    }
    Mode(AIEDMODE_LOCATORS);
    At(3, 0, ZOPAD_CROSS);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Rename Locator"));
    Accept(Deepest(), "Door");
    EXPECT_STREQ(record->selectedLocator->locator.name, "Door");
    aieditor_CloseMenu(nullptr, nullptr);
    // A placement takes a chosen script with its defaults; choosing its own
    // script again keeps its parameters.
    Mode(AIEDMODE_CREATURES);
    At(5, 0, ZOPAD_CROSS);
    AIEdCreature *c = record->selectedCreature;
    ASSERT_NE(c, nullptr);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Select Script"));
    ASSERT_TRUE(Choose("patrol"));
    EXPECT_STREQ(c->placed.script, "patrol");
    EXPECT_FLOAT_EQ(c->placed.params[0], 2.5f);
    EXPECT_FLOAT_EQ(c->placed.params[2], 7.0f);
    // A value that differs from the script's default of 2.5 shows whether choosing the same script
    // again would overwrite it.
    c->placed.params[0] = 9.0f;
    ASSERT_TRUE(Choose("patrol"));
    EXPECT_FLOAT_EQ(c->placed.params[0], 9.0f);
    EXPECT_FLOAT_EQ(AIEditor.creatureFloats[0], 2.5f);
    Press(ZOPAD_TRIANGLE);
    ASSERT_TRUE(Choose("Script Params"));
    EXPECT_NE(Item("Speed"), nullptr);
    // The script names parameters 0 and 2, so parameter 1 keeps its general label.
    EXPECT_NE(Item("Param1"), nullptr);
    EXPECT_NE(Item("Range"), nullptr);
    Press(ZOPAD_TRIANGLE);
    ASSERT_TRUE(Choose("Rename Creature"));
    Accept(Deepest(), "Boss");
    EXPECT_STREQ(c->placed.name, "Boss");
}

// ---- The file ----

// The place of object at relative yaw rel on the link, written and read
// back: the reader's reversed byte.
TEST_F(AIEditorModesTest, TheReversedByteFollowsTheRelativeYawAndTheCompiledDirection) {
    Line();
    const ZoVec p = {5, 0, 0};
    AIEdPathPos on = {};
    aieditor_LocateOnPath(&p, &on, Net(), 0.0f);
    AIEdLocator *l = aieditor_NewLocator(&on, &p, 0, "Gate");
    AIEdCreature *c = aieditor_NewCreature(kScout, &p, 0);
    c->place = l->place;
    std::strcpy(c->placed.name, "Scout_1");
    struct Case {
        int rel;
        bool forward; // the link compiled from the place's node A to its node B
        int reversed;
    };
    // Along the compiled link, a relative yaw of a quarter turn or more to either side counts as
    // reversed: 16383 gives 0, 16384 gives 1. When the link is compiled the other way the answers
    // swap, so 16383 gives 1 and 16384 gives 0.
    const Case cases[] = {{16383, true, 0},   {16384, true, 1},  {-16384, true, 1},
                          {0, true, 0},       {16383, false, 1}, {16384, false, 0},
                          {-16384, false, 0}, {-16383, false, 1}};
    for (const Case &k : cases) {
        // The compiler runs each link from its lower node index.
        AIEdPlace place = l->place;
        // The node order of the place is swapped for the second kind of case, while the link
        // itself stays compiled from a_ to b_.
        place.a = k.forward ? a_ : b_;
        place.b = k.forward ? b_ : a_;
        place.yawOffset = k.rel;
        l->place = c->place = place;
        EXPECT_EQ(aieditor_ReversedByte(k.rel, k.forward), k.reversed);
        AILevelData *back = SaveAndRead();
        ASSERT_EQ(back->num_locators, 1);
        ASSERT_EQ(back->num_creatures, 1);
        EXPECT_EQ(back->locators[0].path_pos.reverse, k.reversed) << k.rel << " " << k.forward;
        EXPECT_EQ(back->creatures[0].path_pos.reverse, k.reversed) << k.rel << " " << k.forward;
        // Only the reversed byte depends on the direction. The relative yaw comes back as it was
        // written.
        EXPECT_EQ(back->locators[0].yaw_offset, k.rel);
    }
}

TEST_F(AIEditorModesTest, AVisionValueEqualToTheDefaultIsWrittenAsZero) {
    Line();
    const ZoVec p = {5, 0, 0};
    AIEdPathPos on = {};
    aieditor_LocateOnPath(&p, &on, Net(), 0.0f);
    // The second value is the next float above 10, so the default has to be recognised by exact
    // equality and not within a tolerance.
    for (const float view : {10.0f, std::nextafter(10.0f, 11.0f)}) {
        // Removes the placement of the pass before, so that the file holds exactly one.
        while (AIEdCreature *c = static_cast<AIEdCreature *>(ZoListGetHead(&record->creatureUsed)))
            aieditor_DeleteCreature(c);
        AIEdCreature *c = aieditor_NewCreature(kScout, &p, 0);
        std::strcpy(c->placed.name, "Scout_1");
        c->place = {on.net, on.a, on.b, on.t, on.side, 0};
        c->placed.view_distance = view;
        std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/LEV/AI");
        ASSERT_EQ(AISysWriteLevelData(), 1);
        // With the hook in place the reader could put the default where the file has 0. Without it
        // the stored number can be seen.
        AISysSetAITypeViewDistanceHook(nullptr); // the stored value, as it is
        cursor = memory.data();
        AILevelData *back =
            AISysReadLevelData(nullptr, &cursor, end, 131072, nullptr, "Lev", "Lev", "ai");
        // The next pass needs the default of 10 again when it writes.
        AISysSetAITypeViewDistanceHook([](int) { return 10.0f; });
        ASSERT_EQ(back->num_creatures, 1);
        EXPECT_EQ(back->creatures[0].view_distance, view == 10.0f ? 0.0f : view);
    }
}

TEST_F(AIEditorModesTest, OneOfEachMadeWithThePadIsSavedInBlockOrderAndReadBack) {
    Line();
    Mode(AIEDMODE_AREAS);
    At(5, 0, ZOPAD_CROSS);
    Mode(AIEDMODE_LOCATORS);
    At(3, 0, ZOPAD_CROSS);
    Mode(AIEDMODE_CREATURES);
    At(6, 0, ZOPAD_CROSS);
    AIEdCreature *c = record->selectedCreature;
    ASSERT_NE(c, nullptr);
    // The cursor is on the locator while the placement stays selected, so CIRCLE makes this
    // locator the placement's own.
    At(3, 0, ZOPAD_CIRCLE);
    c->area = Nth<AIEdArea>(record->areaUsed, 0);
    c->activationArea = c->area;
    c->placed.activation = 1;
    Mode(AIEDMODE_ANTINODES);
    At(-4, 4, ZOPAD_CROSS);
    std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/LEV/AI");
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Save AI Data"));
    // Saving from the menu also closes it.
    EXPECT_EQ(record->menu, nullptr);
    cursor = memory.data();
    AILevelData *l = AISysReadLevelData(nullptr, &cursor, end, 131072, nullptr, "Lev", "Lev", "ai");
    ASSERT_NE(l->network, nullptr);
    EXPECT_EQ(l->network->paths[0]->num_cnx, 1);
    ASSERT_EQ(l->num_areas, 1);
    EXPECT_STREQ(l->areas[0].name, "Area1");
    ASSERT_EQ(l->num_locators, 1);
    EXPECT_STREQ(l->locators[0].name, "Locator_1");
    EXPECT_NEAR(l->locators[0].path_pos.along, 0.3f, 1e-4f);
    ASSERT_EQ(l->num_creatures, 1);
    const AIPlacedCreature &p = l->creatures[0];
    EXPECT_STREQ(p.name, "Scout_1");
    EXPECT_EQ(p.type_id, kScout);
    EXPECT_NEAR(p.pos.x, 6.0f, 1e-4f);
    // The references come back as pointers into the arrays of the level just read, so addresses
    // are compared, not names.
    EXPECT_EQ(p.locator, &l->locators[0]);
    EXPECT_EQ(p.area, &l->areas[0]);
    EXPECT_EQ(p.activation_area, &l->areas[0]);
    EXPECT_EQ(p.activation, 1);
    EXPECT_EQ(p.path_pos.cnx, &l->network->paths[0]->cnx[0]);
    ASSERT_EQ(l->num_antinodes, 1);
    EXPECT_NEAR(l->antinodes[0].pos.z, 4.0f, 1e-4f);
    EXPECT_EQ(Fatals(), 0) << Reports();
}

} // namespace
} // namespace aitest
