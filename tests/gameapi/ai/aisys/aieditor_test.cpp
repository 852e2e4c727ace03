// The AI editor driven by scripted pad input: its shell, the path and route
// modes, the compiler and the level AI file it writes, read back through
// the level reader, and the level data rebuilt when editing ends.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "aieditor_fixture.h"
#include "ai_level_fixture.h"
#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "ps2video.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zorndr2d.h"

namespace aitest {
namespace {

// The place of a module in the table is also its mode number: modes[i] holds i, and the routes
// mode chosen in other tests shows up as current_module 1. Reordering the registrations would
// therefore change what a mode number selects.
TEST_F(AIEditorTest, InitRegistersTheModesTypesAndStartFlags) {
    const char *names[] = {"AIEDITOR_PATHS",    "AIEDITOR_ROUTES",    "AIEDITOR_AREAS",
                           "AIEDITOR_LOCATORS", "AIEDITOR_CREATURES", "AIEDITOR_ANTINODES"};
    ASSERT_EQ(AIEditorModules.num_modules, 6);
    for (int i = 0; i < 6; i++) {
        // The compare is bounded at 32 characters, and i in the failure text tells which entry
        // differs.
        EXPECT_EQ(std::strncmp(AIEditorModules.modules[i].name, names[i], 32), 0) << i;
        EXPECT_EQ(AIEditor.modes[i], i);
    }
    // The routes mode is registered with a null start, so a mode change has to allow for a module
    // without one.
    EXPECT_EQ(AIEditorModules.modules[1].start, nullptr);
    ASSERT_EQ(AIEditorCnxTypes.count, 3);
    EXPECT_EQ(AIEditorCnxTypes.types[0].flag, AICNX_PERMANENT_BLOCK);
    EXPECT_EQ(AIEditorCnxTypes.types[1].flag, AICNX_TEMPORARY_BLOCK);
    EXPECT_EQ(AIEditorCnxTypes.types[2].flag, AICNX_LINK_OBSTACLE);
    // bothWays decides whether a flag set at one end of a link is copied to the far end; the path
    // options test shows it with Link Obstacle.
    EXPECT_EQ(AIEditorCnxTypes.types[2].bothWays, 1);
    // The options are compared as a whole, so a start option added by mistake fails here just as a
    // missing one does.
    EXPECT_EQ(AIEditor.options, 0x18cu);
    EXPECT_EQ(AIEditor.creatureType, -1);
    EXPECT_FLOAT_EQ(AIEditor.cursorLift, 0.01f);
}

// Press returns 1 when the editor agrees to close. Start gives 0 as long as a menu or a message
// box is open, and 1 at the end when neither is left.
TEST_F(AIEditorTest, AnOpenMenuKeepsTheEditorOpenAndEntryTurnsSnapHeightOn) {
    // The bit is cleared first so that finding it set afterwards can only come from entering the
    // editor.
    AIEditor.options &= ~AIEDOPT_SNAP_HEIGHT;
    Enter(nullptr);
    EXPECT_TRUE(AIEditor.options & AIEDOPT_SNAP_HEIGHT);
    ASSERT_NE(Net(), nullptr); // no run-time data: one empty level path
    EXPECT_STREQ(Net()->name, "LevelPath");
    EXPECT_EQ(Net()->levelPath, 1);
    Press(ZOPAD_SQUARE);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_STREQ(record->menu->title, "Options");
    EXPECT_EQ(Press(ZOPAD_START), 0);
    // Choosing this item opens a list of the modes, in which the current one carries the selected
    // flag.
    ASSERT_TRUE(Choose("Select Editor Mode"));
    ASSERT_NE(Item("AIEDITOR_AREAS"), nullptr);
    EXPECT_TRUE(Item("AIEDITOR_PATHS")->flags & EDUI_ITEM_SELECTED);
    ASSERT_TRUE(Choose("AIEDITOR_ROUTES"));
    // Picking a mode closes the whole stack of menus, not just the list it was picked from.
    EXPECT_EQ(record->menu, nullptr);
    EXPECT_EQ(AIEditorModules.current_module, 1);
    // A warning left by a mode opens as a message box, which holds the editor too.
    std::strcpy(record->message, "Too many nodes");
    EXPECT_EQ(Press(ZOPAD_START), 0);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_STREQ(record->menu->title, "Warning");
    // The text is cleared once the box has been built from it; left in place, it would raise the
    // same box again after being dismissed.
    EXPECT_EQ(record->message[0], 0);
    // The warning text is itself the label of the item that dismisses the box.
    ASSERT_TRUE(Choose("Too many nodes"));
    EXPECT_EQ(record->menu, nullptr);
    EXPECT_EQ(Press(ZOPAD_START), 1);
}

// Each button acts on the pair made by the selected node and the node under the cursor. The test
// makes two nodes, unlinks and relinks them, then deletes one and looks for traces of it on the
// other.
TEST_F(AIEditorTest, CrossCircleAndTriangleMakeLinkAndDeleteNodes) {
    Enter(nullptr);
    Target(0, 0, 0);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(Net()->count, 1);
    Target(5, 0, 0);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(Net()->count, 2);
    // A new node becomes the selected one, which is why pressing cross again and again lays a
    // chain.
    EXPECT_EQ(Net()->selected, Node(1));
    EXPECT_NE(aieditor_LinkTo(Node(0), Node(1)), nullptr); // made linked
    // Circle on a linked node asks first.
    Target(0, 0, 0);
    // The cursor is back on node 0 while node 1 is still selected, so circle works on the link
    // between the two.
    Press(ZOPAD_CIRCLE);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_STREQ(record->menu->title, "Disconnect current path node??");
    ASSERT_TRUE(Choose("Yes"));
    EXPECT_EQ(record->menu, nullptr);
    // LinkTo gives null when the first node has no link to the second.
    EXPECT_EQ(aieditor_LinkTo(Node(0), Node(1)), nullptr);
    // On an unlinked node it links, and the selection stays.
    Press(ZOPAD_CIRCLE);
    EXPECT_NE(aieditor_LinkTo(Node(0), Node(1)), nullptr);
    EXPECT_EQ(Net()->selected, Node(1));
    // Triangle deletes the selected node under the cursor after asking.
    Target(5, 0, 0);
    Press(ZOPAD_TRIANGLE);
    ASSERT_NE(record->menu, nullptr);
    EXPECT_STREQ(record->menu->title, "Delete current path node??");
    ASSERT_TRUE(Choose("No"));
    // Answering No leaves both the node and the selection alone, so the next triangle reaches the
    // same question.
    EXPECT_EQ(Net()->count, 2);
    Press(ZOPAD_TRIANGLE);
    ASSERT_TRUE(Choose("Yes"));
    EXPECT_EQ(Net()->count, 1);
    EXPECT_EQ(Net()->selected, nullptr);
    // The surviving node has to lose its end of the link as well. A slot still naming the deleted
    // node would lead later walks over the links to a node that is no longer in the network.
    for (const AIEdNodeLink &l : Node(0)->links)
        EXPECT_EQ(l.other, nullptr);
}

// The link types in the menu act on the link from the selected node a to the node b under the
// cursor, so both have to be set up before the menu opens.
TEST_F(AIEditorTest, ThePathOptionsOfferTheTypesOfTheLinkUnderTheCursor) {
    Enter(nullptr);
    AIEdPathNode *a = Add(0, 0), *b = Add(5, 0, a);
    // a and b must still belong to Net() after this call, because the pick below searches that
    // network.
    aieditor_NewPathNet("Spare");
    Net()->selected = a;
    Target(5, 0, 0);
    // An update without any button lets the editor work out which node lies under the moved
    // cursor; the menu is built from that result.
    Press(0);
    ASSERT_EQ(Net()->under, b);
    Press(ZOPAD_SQUARE);
    std::vector<std::string> labels;
    // The labels are gathered in list order, so the compare checks the order of the items as well
    // as their presence.
    for (EduiItem *i = record->menu->first; i; i = i->next)
        labels.push_back(i->label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{
                  "Select Editor Mode", "Rename Node", "Select Path Network", "Save AI Data",
                  "Go To Player", "Move Player", "Create Path Network", "Solid Path Display",
                  "Permanent Block", "Temporary Block", "Link Obstacle", "Never On A Platform",
                  "Stop Platforms", "Draw Wallsplines", "Draw All Paths", "Snap Height",
                  "Show Creatures", "Near Clip At Cursor"}));
    // The menu stays open after a link type is chosen, so the choices that follow need no further
    // square press.
    ASSERT_TRUE(Choose("Link Obstacle")); // both ways: the far end follows
    EXPECT_EQ(aieditor_LinkTo(a, b)->flags, AICNX_LINK_OBSTACLE);
    EXPECT_EQ(aieditor_LinkTo(b, a)->flags, AICNX_LINK_OBSTACLE);
    ASSERT_TRUE(Choose("Permanent Block")); // one way
    // Types add up on an end: the obstacle flag set before is still there beside the new block,
    // while b's end keeps the obstacle flag alone.
    EXPECT_EQ(aieditor_LinkTo(a, b)->flags, AICNX_LINK_OBSTACLE | AICNX_PERMANENT_BLOCK);
    EXPECT_EQ(aieditor_LinkTo(b, a)->flags, AICNX_LINK_OBSTACLE);
    ASSERT_TRUE(Choose("Solid Path Display"));
    EXPECT_TRUE(AIEditor.options & AIEDOPT_SOLID_PATHS);
}

// Cross makes a node and links it to the selected one. With no free link slot on the selected node
// the press must do nothing at all, rather than leave an unlinked node behind.
TEST_F(AIEditorTest, ANodeWithFullLinksMakesNoNewNode) {
    Enter(nullptr);
    AIEdPathNode *hub = Add(0, 0);
    for (int i = 0; i < AIED_NODE_LINKS; i++)
        Add(float(10 + i * 3), 10, hub);
    Net()->selected = hub;
    // This spot is clear of the nodes laid above, so the full hub is what stops the new node and
    // not a node already under the cursor.
    Target(-20, 0, -20);
    Press(ZOPAD_CROSS);
    // The hub and its eight neighbours; the number follows from AIED_NODE_LINKS being 8 and
    // changes with it.
    EXPECT_EQ(Net()->count, 9);
    EXPECT_EQ(Net()->selected, hub);
}

// A node's own height band decides how far above or below it can be picked, but the reach does not
// shrink below 0.2.
TEST_F(AIEditorTest, PickingReachesAtLeastAFifthEitherWay) {
    Enter(nullptr);
    AIEdPathNode *n = Add(0, 0);
    // A band of 0.01 either way is far thinner than that minimum, so the minimum decides all four
    // cases: 0.1 and 0.19 are inside it, 0.25 is outside on both sides.
    n->lower = -0.01f;
    n->upper = 0.01f;
    struct Case {
        float dy;
        bool picked;
    } cases[] = {{0.1f, true}, {-0.19f, true}, {0.25f, false}, {-0.25f, false}};
    for (const Case &c : cases) {
        // The sideways offset of 0.2 is the same in all cases, which leaves the height as the one
        // thing that differs.
        const ZoVec t = {0.2f, -c.dy, 0.0f}; // the node lies dy above the target
        EXPECT_EQ(aieditor_NodeUnder(Net(), &t) == n, c.picked) << c.dy;
    }
}

// Numbers already taken are found without regard to case. With newpath1 and NewPath3 present the
// free number is 2, although the new name is spelled NewPath2.
TEST_F(AIEditorTest, NewPathsAndRoutesTakeTheLowestFreeNumber) {
    Enter(nullptr);
    aieditor_NewPathNet("newpath1");
    aieditor_NewPathNet("NewPath3");
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Create Path Network"));
    EXPECT_STREQ(Net()->name, "NewPath2");
    EXPECT_EQ(record->menu, nullptr);
    aieditor_SetMode(AIEDMODE_ROUTES);
    // The number in a name and the slot in the array are independent. Slots 3 and 5 hold routes 1
    // and 3, so the new route is called route2 but goes into slot 1.
    Net()->routes[3] = AIEdRoute{"ROUTE1", 0, 1};
    Net()->routes[5] = AIEdRoute{"route3", 0, 1};
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Create New Route"));
    ASSERT_NE(Net()->route, nullptr);
    EXPECT_STREQ(Net()->route->name, "route2");
    EXPECT_EQ(Net()->route - Net()->routes, 1); // the first free slot after slot 0
}

// Cross starts the route at a node, and each circle then takes the route over the link to the node
// under the cursor and selects that node, ready for the next step.
TEST_F(AIEditorTest, RoutesAreLaidNodeByNodeAndDeletedClean) {
    Enter(nullptr);
    AIEdPathNode *a = Add(0, 0), *b = Add(5, 0, a), *c = Add(10, 0, b);
    aieditor_SetMode(AIEDMODE_ROUTES);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Create New Route"));
    // The slot index is also the bit number that stands for this route in the routes of a link and
    // the marks of a node.
    const int slot = int(Net()->route - Net()->routes);
    Target(0, 0, 0);
    Press(ZOPAD_CROSS, ZOPAD_CROSS);
    Target(5, 0, 0);
    Press(ZOPAD_CIRCLE);
    EXPECT_EQ(Net()->selected, b);
    Target(10, 0, 0);
    Press(ZOPAD_CIRCLE);
    EXPECT_EQ(Net()->selected, c);
    // The shift binds tighter than the and, so this reads as (routes >> slot) & 1.
    EXPECT_TRUE(aieditor_LinkTo(a, b)->routes >> slot & 1);
    // The second link was laid from b to c but is read here from c's end, so the bit has to be on
    // the far end too.
    EXPECT_TRUE(aieditor_LinkTo(c, b)->routes >> slot & 1);
    // Triangle marks the node for the current route, again with the slot's bit.
    Press(ZOPAD_TRIANGLE);
    EXPECT_TRUE(c->marks >> slot & 1);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Destroy Current Route"));
    ASSERT_TRUE(Choose("Yes"));
    EXPECT_EQ(Net()->route, nullptr);
    // Destroying a route has to take its bit off the nodes and the links. A route created later in
    // the same slot would otherwise start out with the remains of this one.
    EXPECT_EQ(c->marks, 0);
    EXPECT_EQ(aieditor_LinkTo(a, b)->routes, 0);
    EXPECT_EQ(aieditor_LinkTo(b, c)->routes, 0);
}

// Each end of an editor link has flags of its own. Compiling folds the two ends into one
// connection, with flags_ab for the way from node_a to node_b and flags_ba for the way back.
TEST_F(AIEditorTest, APermanentBlockOnOneEndStopsOnlyThatWay) {
    Enter(nullptr);
    AIEdPathNode *a = Add(0, 0), *b = Add(5, 0, a);
    // Only a's end is blocked, so a walker at b can still reach a.
    aieditor_LinkTo(a, b)->flags = AICNX_PERMANENT_BLOCK;
    AIPathNetwork *net = Compile();
    ASSERT_NE(net, nullptr);
    const AIPath *p = net->paths[0];
    ASSERT_EQ(p->num_cnx, 1);
    EXPECT_EQ(p->cnx[0].flags_ab, AICNX_PERMANENT_BLOCK);
    EXPECT_EQ(p->cnx[0].flags_ba, 0u);
    // next_hop[from][to] holds AIPATH_NO_NODE when there is no way from one node to the other.
    EXPECT_EQ(p->next_hop[0][1], AIPATH_NO_NODE);
    // The value is a slot in node 1's list of connections and not a node number; node 1 has a
    // single connection, so the slot is 0.
    EXPECT_EQ(p->next_hop[1][0], 0);
    // A node has no next hop to itself either.
    EXPECT_EQ(p->next_hop[0][0], AIPATH_NO_NODE);
    (void)b;
}

// Nodes are numbered in the order they are added, so n3 gets index 2 and n2 index 3. The direct
// side from 0 to 1 is 10 long but blocked; the way round is 5 + 10 + 5 = 20 and has to be taken
// instead.
TEST_F(AIEditorTest, NextHopsFollowTheShortestWay) {
    Enter(nullptr);
    // A square whose direct side 0-1 is blocked from 0: the way goes round.
    AIEdPathNode *n0 = Add(0, 0), *n1 = Add(10, 0, n0), *n3 = Add(0, 5, n0), *n2 = Add(10, 5);
    aieditor_Link(n2, n3);
    aieditor_Link(n2, n1);
    // The block sits on n0's end, so the side stays open from 1 to 0.
    aieditor_LinkTo(n0, n1)->flags = AICNX_PERMANENT_BLOCK;
    AIPathNetwork *net = Compile();
    const AIPath *p = net->paths[0];
    // next_hop gives a slot in the node's cnx_list, so the connection has to be fetched from there
    // before its ends can be read.
    const AIPathCnx *first = p->nodes[0].cnx_list[p->next_hop[0][1]];
    // Either end may be node 2, as the test does not depend on which way round the connection is
    // stored.
    EXPECT_EQ(first->node_a == 2 || first->node_b == 2, true); // via node 3 (index 2)
    EXPECT_EQ(p->next_hop[1][1], AIPATH_NO_NODE);
}

// The three links form a flat triangle. The point lies 0.25 from a-b and, by symmetry, equally far
// from a-c and b-c, at just under 0.25, so distance alone cannot choose between those two and the
// order of the search does.
TEST_F(AIEditorTest, LocatingTakesTheLaterOfTwoLinks) {
    Enter(nullptr);
    AIEdPathNode *a = Add(0, 0), *b = Add(10, 0, a), *c = Add(5, 0.5f, a);
    aieditor_Link(c, b);
    aieditor_RenumberNodes();
    AIEdPathPos at;
    const ZoVec p = {5.0f, 0.0f, 0.25f};
    aieditor_LocateOnPath(&p, &at, Net(), 0.0f);
    ASSERT_EQ(at.found, 1);
    EXPECT_EQ(at.a, b); // node order: a's links first, then b's link to c
    EXPECT_EQ(at.b, c);
    // This point is 40 beyond the end of the link at b, which is off the network, so found must be
    // 0.
    const ZoVec far = {50.0f, 0.0f, 0.0f};
    aieditor_LocateOnPath(&far, &at, Net(), 0.0f);
    EXPECT_EQ(at.found, 0);
}

// The link runs 10 units along z with a radius of 2 at both ends. The point at z 5 and x 1 gives 5
// / 10 = 0.5 along and 1 / 2 = 0.5 across, so across is measured in radii and not in units.
TEST_F(AIEditorTest, PlaceOnLinkMeasuresAlongAndAcross) {
    AIEdPathNode a{}, b{};
    a.pos = {0, 0, 0};
    b.pos = {0, 0, 10};
    a.radius = b.radius = 2.0f;
    float t, side;
    int32_t angle;
    const ZoVec p = {1.0f, 0.0f, 5.0f};
    aieditor_PlaceOnLink(&p, &a, &b, 0.0f, &t, &side, &angle);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // The sign of side is left open here; the mirrored point below checks that the other side of
    // the link gives the opposite sign.
    EXPECT_FLOAT_EQ(std::fabs(side), 0.5f);
    EXPECT_EQ(angle, 0);
    const ZoVec q = {-1.0f, 0.0f, 5.0f};
    float side2;
    aieditor_PlaceOnLink(&q, &a, &b, 0.0f, &t, &side2, &angle);
    EXPECT_FLOAT_EQ(side2, -side);
}

// The sample level goes through the reader into the editor, out through the compiler and the
// writer, and back through the reader. Whatever one of these steps drops or alters shows up as a
// difference from the first read.
TEST_F(AIEditorTest, TheSampleNetworkSurvivesCompileWriteAndRead) {
    // Everyone is answered with 64, one past the highest bit of a 64-bit mask, and ends up as a
    // user_mask with all bits set, as checked below.
    AISysSetRouteUserFromNameHook(
        [](const char *n) -> uint8_t { return std::strcmp(n, "Everyone") == 0 ? 64 : 255; });
    // With no names given for the creature kinds, Everyone is the one user name left to write.
    AISysSetRouteUserNameHook([](uint8_t) -> const char * { return nullptr; });
    AILevelData *sample = ReadLevel(zotools::AiSampleLevel());
    ASSERT_NE(sample->network, nullptr);
    Enter(sample);
    ASSERT_EQ(Net()->count, 6);
    const AIPath &before = *sample->network->paths[0];
    // The connections are copied out by value, so the compare below does not depend on what the
    // second read does to the memory of the first.
    std::vector<AIPathCnx> cnx(before.cnx, before.cnx + before.num_cnx);
    AILevelData *l = SaveAndRead();
    ASSERT_NE(l->network, nullptr);
    const AIPath *p = l->network->paths[0];
    EXPECT_STREQ(p->name, "Main");
    ASSERT_EQ(p->num_nodes, 6);
    ASSERT_EQ(p->num_cnx, cnx.size());
    // Connections are numbered node by node: the same pairs, in another order.
    for (const AIPathCnx &k : cnx) {
        // A written connection has its lower node as node_a. The sample's pair is sorted the same
        // way before the search, so a pair stored as 3-1 is looked for as 1-3.
        const AIPathCnx *got = nullptr;
        for (int c = 0; c < p->num_cnx; c++)
            if (p->cnx[c].node_a == std::min(k.node_a, k.node_b) &&
                p->cnx[c].node_b == std::max(k.node_a, k.node_b))
                got = &p->cnx[c];
        ASSERT_NE(got, nullptr) << int(k.node_a) << "-" << int(k.node_b);
        EXPECT_EQ(got->route_bits, k.route_bits);
        EXPECT_NEAR(got->length, k.length, 1e-4f);
        EXPECT_NEAR(got->length3d, k.length3d, 1e-4f);
    }
    // Following the next hops reaches every node from every node.
    for (int i = 0; i < p->num_nodes; i++)
        for (int j = 0; j < p->num_nodes; j++) {
            // The walk gives up after num_nodes steps. A way without repeats needs at most
            // num_nodes - 1 hops, so a table that runs in circles fails the check below instead of
            // hanging the test.
            int at = i, steps = 0;
            while (at != j && steps++ < p->num_nodes) {
                const uint8_t hop = p->next_hop[at][j];
                // This has to stop the test before the next line, since a hop outside the node's
                // list would index past the connections it has.
                ASSERT_LT(hop, p->nodes[at].num_cnx) << i << "->" << j;
                const AIPathCnx *k = p->nodes[at].cnx_list[hop];
                // Step to whichever end of the connection is not the current node.
                at = k->node_a == at ? k->node_b : k->node_a;
            }
            EXPECT_EQ(at, j) << i << "->" << j;
        }
    EXPECT_EQ(p->nodes[4].num_cnx, 2);
    EXPECT_STREQ(p->nodes[0].name, "SW");
    ASSERT_EQ(p->num_routes, 1);
    EXPECT_STREQ(p->routes[0].name, "Loop");
    EXPECT_EQ(p->routes[0].num_nodes, 4);
    EXPECT_EQ(p->routes[0].user_mask, ~0ull);
    EXPECT_EQ(l->num_areas, 2);
    EXPECT_EQ(l->num_locators, 2);
    EXPECT_EQ(l->num_antinodes, 1);
    EXPECT_EQ(Fatals(), 0) << Reports();
}

// Saving needs the level's AI folder to be there already. The first half creates it and saves
// twice; the second half enters a level without one and follows the failure to the screen.
TEST_F(AIEditorTest, SavingKeepsABackupAndAMissingFolderShowsTheFailure) {
    Enter(nullptr);
    Add(0, 0);
    std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/LEV/AI");
    ASSERT_EQ(AISysWriteLevelData(), 1);
    // The first save has no earlier file to keep; it takes a second one to show that the previous
    // file is set aside as a backup.
    ASSERT_EQ(AISysWriteLevelData(), 1);
    EXPECT_FALSE(zotest::ReadHostFile("LEVELS/LEV/AI/LEV.AI2.BAK").empty());
    const std::string file = zotest::ReadHostFile("LEVELS/LEV/AI/LEV.AI2");
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[0], 17);
    // No folder was made for this level, so the save chosen below cannot write its file.
    Enter(nullptr, "Other", "Other");
    Add(0, 0);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Save AI Data"));
    ASSERT_NE(record->menu, nullptr);
    // The failure box is looked up through Deepest(), as it can sit beneath the Options menu it
    // was opened from.
    EXPECT_STREQ(Deepest()->title, "AI Save FAILED");
    EXPECT_NE(Item("Make sure there is a folder called \"ai\" in your level directory"), nullptr);
    ASSERT_TRUE(Choose("Make sure there is a folder called \"ai\" in your level directory"));
    // Dismissing the box closes the Options menu along with it.
    EXPECT_EQ(record->menu, nullptr);
}

// The whole way from pad to file and back. Each cross links its node to the one before, so presses
// at x 0, 4 and 8 give three nodes and two connections.
TEST_F(AIEditorTest, APathLaidWithThePadIsSavedFromTheMenuAndReadBack) {
    std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/LEV/AI");
    Enter(nullptr);
    for (const float x : {0.0f, 4.0f, 8.0f}) {
        Target(x, 0, 0);
        Press(ZOPAD_CROSS);
    }
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Save AI Data"));
    EXPECT_EQ(record->menu, nullptr); // saved: the menu closes
    // Reading starts again from the front of the test's memory, over whatever was placed there
    // before.
    cursor = memory.data();
    AILevelData *l = AISysReadLevelData(nullptr, &cursor, end, 131072, nullptr, "Lev", "Lev", "ai");
    ASSERT_NE(l->network, nullptr);
    const AIPath *p = l->network->paths[0];
    EXPECT_STREQ(p->name, "LevelPath");
    ASSERT_EQ(p->num_nodes, 3);
    ASSERT_EQ(p->num_cnx, 2);
    EXPECT_NEAR(p->nodes[2].pos.x, 8.0f, 1e-5f);
    // The middle node carries both connections, the end nodes one each.
    EXPECT_EQ(p->nodes[1].num_cnx, 2);
    // Node 0 has one connection, in slot 0, and it is the first step to node 2 as well as to node
    // 1.
    EXPECT_EQ(p->next_hop[0][2], 0);
}

// A row of 200 nodes needs indices above 127, which would turn negative if they passed through a
// signed byte anywhere between the compiler, the writer and the reader.
TEST_F(AIEditorTest, NetworksOf128NodesAndMoreReadBack) {
    Enter(nullptr);
    AIEdPathNode *prev = nullptr;
    for (int i = 0; i < 200; i++)
        prev = Add(float(i) * 3.0f, 0.0f, prev);
    AILevelData *l = SaveAndRead();
    ASSERT_NE(l->network, nullptr);
    const AIPath *p = l->network->paths[0];
    ASSERT_EQ(p->num_nodes, 200);
    EXPECT_EQ(p->num_cnx, 199);
    // In a row, connection i joins nodes i and i + 1, so the last one ends at node 199.
    EXPECT_EQ(p->cnx[198].node_b, 199);
    // The longest way in the row, from the last node back to the first, must still have a first
    // step.
    EXPECT_NE(p->next_hop[199][0], AIPATH_NO_NODE);
    EXPECT_EQ(Fatals(), 0) << Reports();
}

// Areas do not depend on paths. The test empties the editor of networks and checks that the areas
// are still written, and that no empty network comes back in their place.
TEST_F(AIEditorTest, SavingAreasWithoutANetworkStillWritesThem) {
    zotools::AiLevel sample = zotools::AiSampleLevel();
    AILevelData *l = ReadLevel(sample);
    Enter(l);
    // Every network gone: the areas still go to the file.
    while (AIEdPathNet *n = static_cast<AIEdPathNet *>(ZoListGetHead(&record->netUsed))) {
        // The nodes go before their network does. The loop takes the head of the list each time
        // round, because deleting the head changes the list under it.
        while (AIEdPathNode *x = static_cast<AIEdPathNode *>(ZoListGetHead(&n->nodes)))
            aieditor_DeleteNode(x, n);
        ZoListRemove(&record->netUsed, n);
    }
    // Without this the editor would still hold a pointer to a network that has left its list.
    record->currentNet = nullptr;
    AILevelData *back = SaveAndRead();
    EXPECT_EQ(back->network, nullptr);
    ASSERT_EQ(back->num_areas, 2);
    EXPECT_STREQ(back->areas[1].name, "East");
}

// The writer turns the bits of a route's user mask into names, and the reader asks for each name
// in turn. The from-name hook notes those questions, which shows the order in the file.
TEST_F(AIEditorTest, RoutesWithEveryoneListTheirUsersThenEveryone) {
    Enter(nullptr);
    AIEdPathNode *a = Add(0, 0), *b = Add(5, 0, a);
    // Bits 0 and 2 stand for Grunt and Brute. Scout, bit 1, is left out and must not appear among
    // the names.
    Net()->routes[0] = AIEdRoute{"Walk", (1ull << 0) | (1ull << 2) | AIED_ROUTE_EVERYONE, 1};
    // The value 1 is the bit of slot 0, and it is set on a's end of the link only.
    aieditor_LinkTo(a, b)->routes = 1;
    // A lambda without captures can reach this vector because it is static. It also outlives the
    // test, so it is cleared before use in case the test is repeated in one process.
    static std::vector<std::string> seenNames;
    seenNames.clear();
    AISysSetRouteUserNameHook([](uint8_t i) -> const char * {
        static const char *names[] = {"Grunt", "Scout", "Brute"};
        return i < 3 ? names[i] : nullptr;
    });
    AISysSetRouteUserFromNameHook([](const char *n) -> uint8_t {
        seenNames.push_back(n);
        return 255;
    });
    AILevelData *l = SaveAndRead();
    ASSERT_NE(l->network, nullptr);
    EXPECT_EQ(seenNames, (std::vector<std::string>{"Grunt", "Brute", "Everyone"}));
    // The route bit on one end only still takes in the link and both nodes.
    ASSERT_EQ(l->network->paths[0]->num_routes, 1);
    EXPECT_EQ(l->network->paths[0]->routes[0].num_nodes, 2);
    EXPECT_EQ(l->network->paths[0]->cnx[0].route_bits, 1);
}

// Each kind the name hook knows becomes an item that flips its own bit in the route's users, with
// Everyone as a further item that has a bit of its own.
TEST_F(AIEditorTest, RouteUsersListTheKindsThenEveryoneAndFlipTheirBits) {
    Enter(nullptr);
    Net()->routes[0] = AIEdRoute{"Walk", 0, 1};
    Net()->route = &Net()->routes[0];
    AISysSetRouteUserNameHook([](uint8_t i) -> const char * {
        static const char *names[] = {"Grunt", "Scout"};
        return i < 2 ? names[i] : nullptr;
    });
    aieditor_SetMode(AIEDMODE_ROUTES);
    Press(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Route Users"));
    EXPECT_STREQ(Deepest()->title, "Select route users");
    ASSERT_NE(Item("Everyone"), nullptr);
    ASSERT_TRUE(Choose("Scout"));
    ASSERT_TRUE(Choose("Everyone"));
    // Scout is kind 1, hence bit 1. Both choices were made in the same open menu, so a choice does
    // not close it.
    EXPECT_EQ(Net()->routes[0].users, (1ull << 1) | AIED_ROUTE_EVERYONE);
    EXPECT_TRUE(Item("Scout")->flags & EDUI_ITEM_SELECTED);
    ASSERT_TRUE(Choose("Scout"));
    // Choosing Scout a second time takes its bit off again and leaves Everyone's alone.
    EXPECT_EQ(Net()->routes[0].users, AIED_ROUTE_EVERYONE);
}

// Entering puts the editor in the paths mode, so the first call asks for the mode it is already in
// and must change nothing; the second is a real change and drops the selection.
TEST_F(AIEditorTest, ChangingModeForgetsTheSelectedNodeButChoosingItAgainKeepsIt) {
    Enter(nullptr);
    Net()->selected = Add(0, 0);
    aieditor_SetMode(AIEDMODE_PATHS);
    EXPECT_NE(Net()->selected, nullptr);
    aieditor_SetMode(AIEDMODE_AREAS);
    EXPECT_EQ(Net()->selected, nullptr);
}

// Compiling ties the nodes of the second network to the first one. The node at x 7 lies on the
// link from 0 to 10, while the other, 20 units to the side, lies on no link.
TEST_F(AIEditorTest, NodesOfLaterNetworksFindTheirPlaceOnTheFirst) {
    Enter(nullptr);
    AIEdPathNode *a = Add(0, 0);
    Add(10, 0, a);
    AIEdPathNet *second = aieditor_NewPathNet("Side");
    // The new network is made current by hand so that the nodes added next go into it and not into
    // the first.
    record->currentNet = second;
    AIEdPathNode *on = Add(7, 0), *off = Add(7, 20, on);
    (void)off;
    AIPathNetwork *net = Compile();
    ASSERT_EQ(net->num_paths, 2);
    const AIPath *p = net->paths[1];
    EXPECT_EQ(p->path_flags & 2, 2);
    EXPECT_EQ(p->nodes[0].state_flags & 1, 1);
    EXPECT_EQ(p->nodes[0].node_value, 0);      // the first network's connection 0
    // The node sits at 7 / 10 = 0.7 of the link, past the halfway point, so the bit is set.
    EXPECT_EQ(p->nodes[0].state_flags & 4, 4); // beyond its middle
    // The node off to the side is not on a connection, so the bit that says so stays clear.
    EXPECT_EQ(p->nodes[1].state_flags & 1, 0);
    EXPECT_EQ(p->nodes[1].node_value, 0); // its nearest node on the first network
}

// Drawing is checked by counting the debug lines it adds and sorting them by colour.
TEST_F(AIEditorTest, TheSelectedNodeAndItsLinkDrawInTheSelectionColour) {
    Enter(nullptr);
    AIEdPathNode *a = Add(0, 0);
    Add(5, 0, a);
    Net()->selected = a;
    // With no node under the cursor, no highlight but the selection can alter the colours being
    // counted.
    Net()->under = nullptr;
    // A distance of 0 switches the limit off, so no line is left out of the count for being far
    // away.
    aieditor_SetDrawDistance(0.0f);
    const int before = ZoRndrDebugLineCount();
    aieditor_DrawPaths();
    int selected = 0, other = 0;
    // The count starts at the lines already present, which leaves just those added by DrawPaths.
    for (int i = before; i < ZoRndrDebugLineCount(); i++)
        (ZoRndrDebugLineAt(i)->colour == 0xff0000ffu ? selected : other)++;
    EXPECT_EQ(selected, 32 + 2); // its 32-segment circle and the two outline lines
    EXPECT_EQ(other, 8);         // the other node's circle; link ends without types draw no marker
}

// Leaving the editor compiles its lists back into the level data. A connection has a fixed
// direction there, so a locator placed from the far end has to be converted: along becomes 1 -
// along, side changes sign and reverse is set.
TEST_F(AIEditorTest, LeavingRebuildsTheLevelAndReversesBackwardLocators) {
    AILevelData *l = ReadLevel(zotools::AiSampleLevel());
    Enter(l);
    AIEdLocator *gate = static_cast<AIEdLocator *>(ZoListGetHead(&record->locatorUsed));
    ASSERT_NE(gate, nullptr);
    // Hang the gate on connection 0 from its second node to its first.
    std::swap(gate->place.a, gate->place.b);
    // A quarter of the way from the second node is three quarters from the first, hence the 0.75
    // expected below.
    gate->place.along = 0.25f;
    gate->place.side = 0.5f;
    gate->place.yawOffset = 0;
    Target(0, 0, 0);
    // The added network makes the path count differ from the sample's, which shows that the level
    // was rebuilt and not left as it was.
    aieditor_NewPathNet("Second");
    AISysEditorLeave();
    ASSERT_NE(l->network, nullptr);
    EXPECT_EQ(l->network->num_paths, 2);
    EXPECT_EQ(l->network->current_path, l->network->paths[0]);
    ASSERT_EQ(l->num_locators, 2);
    const AILocator &g = l->locators[0];
    // The locator must point into the new connection array, not at an equal connection elsewhere.
    ASSERT_EQ(g.path_pos.cnx, &l->network->paths[0]->cnx[0]);
    EXPECT_FLOAT_EQ(g.path_pos.along, 0.75f);
    EXPECT_FLOAT_EQ(g.path_pos.side, -0.5f);
    EXPECT_EQ(g.path_pos.reverse, 1);
    EXPECT_EQ(l->num_areas, 2);
    EXPECT_EQ(l->num_antinodes, 1);
    EXPECT_EQ(record->flags & AIEDFLAG_ACTIVE, 0u);
    EXPECT_STREQ(AIEditor.pathName, "Main");
}

// Whether p points at an element of base[0..count).
template <class T> bool Within(const T *p, const T *base, int count) {
    // A null pointer or a null array counts as outside, so a reference that was cleared by mistake
    // fails the check.
    return p && base && p >= base && p < base + count;
}

// The creature's pointers lead into arrays that leaving the editor rebuilds. They are captured as
// references beforehand and looked up again afterwards, and the edits in between shift the
// numbering so that going by the old indices would land on the wrong items.
TEST_F(AIEditorTest, ACreatureOnAPathIsReboundToTheRebuiltLayout) {
    AILevelData *l = ReadLevel(zotools::AiSampleLevel());
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->network, nullptr);
    AIPath *main = l->network->paths[0];
    // The counts are kept as plain numbers because the path they come from is replaced when the
    // editor is left.
    const int oldNodes = main->num_nodes, oldCnx = main->num_cnx;
    // Following the loop on its link from NE to NW, heading for NW, in the
    // east area, with the lookout as its locator and a script path of its own.
    Place(l, 0.0f, 6.0f);
    AIPathCnx *cnx = nullptr;
    for (int i = 0; i < main->num_cnx; i++)
        if (main->cnx[i].node_a == 2 && main->cnx[i].node_b == 3)
            cnx = &main->cnx[i];
    ASSERT_NE(cnx, nullptr);
    AISysSetConnection(&ai, &body.position, cnx, 1);
    ai.path_pos.along = 0.3f;
    ai.path_pos.side = 0.25f;
    ai.goal_node = &main->nodes[3];
    ai.area = AISysFindArea(l, "East");
    ai.locator = AISysFindLocator(l, "Lookout");
    ai.respawn_locator = AISysFindLocator(l, "Gate");
    ai.inst.actionPath = ai.path_pos;
    ai.wander_cnx = cnx;
    ai.node_index = 3;
    ASSERT_NE(ai.area, nullptr);
    ASSERT_NE(ai.locator, nullptr);
    AICreatureRefs refs;
    // The capture has to come before the edit, while the creature's pointers still match the
    // level's arrays.
    AISysCreatureRefsCapture(l, &ai, &refs);

    Enter(l);
    // A new node in front of the others, linked to SW, shifts every node and
    // link; the west area and the gate go.
    Target(-9.0f, 0.0f, -9.0f);
    AIEdPathNode *added = Add(-9.0f, -9.0f, Node(0));
    // Moving the node to the front of the list and renumbering raises the number of each older
    // node by one: NE goes from 2 to 3 and NW from 3 to 4.
    ZoListRemove(&Net()->nodes, added);
    ZoListAddHead(&Net()->nodes, added);
    aieditor_RenumberNodes();
    // The loop ends right after the removal, as the removed area can no longer be used to step to
    // the next one.
    for (auto *a = static_cast<AIEdArea *>(ZoListGetHead(&record->areaUsed)); a;
         a = static_cast<AIEdArea *>(ZoListGetNext(&record->areaUsed, a)))
        if (!std::strcmp(a->area.name, "West")) {
            ZoListRemove(&record->areaUsed, a);
            break;
        }
    for (auto *g = static_cast<AIEdLocator *>(ZoListGetHead(&record->locatorUsed)); g;
         g = static_cast<AIEdLocator *>(ZoListGetNext(&record->locatorUsed, g)))
        if (!std::strcmp(g->locator.name, "Gate")) {
            ZoListRemove(&record->locatorUsed, g);
            break;
        }
    AISysEditorLeave();
    // Until this call the creature still holds pointers to the old layout, so nothing may follow
    // them between leaving and restoring.
    AISysCreatureRefsRestore(l, &ai, &refs);

    ASSERT_NE(l->network, nullptr);
    main = l->network->paths[0];
    ASSERT_EQ(main->num_nodes, oldNodes + 1);
    ASSERT_EQ(main->num_cnx, oldCnx + 1);
    EXPECT_EQ(ai.path_pos.path, main);
    ASSERT_TRUE(Within<AIPathCnx>(ai.path_pos.cnx, main->cnx, main->num_cnx));
    // NE and NW are nodes 3 and 4 now; the link may run either way.
    const AIPathCnx &c = *ai.path_pos.cnx;
    const bool same = c.node_a == 3 && c.node_b == 4;
    ASSERT_TRUE(same || (c.node_a == 4 && c.node_b == 3));
    // If the rebuilt link runs the other way, the same spot is 1 - 0.3 = 0.7 along it and the side
    // changes sign.
    EXPECT_FLOAT_EQ(ai.path_pos.along, same ? 0.3f : 0.7f);
    EXPECT_FLOAT_EQ(ai.path_pos.side, same ? 0.25f : -0.25f);
    EXPECT_EQ(ai.inst.actionPath.path, main);
    EXPECT_EQ(ai.inst.actionPath.cnx, ai.path_pos.cnx);
    ASSERT_TRUE(Within<AIPathNode>(ai.goal_node, main->nodes, main->num_nodes));
    EXPECT_EQ(ai.goal_node, &main->nodes[4]); // NW
    // The wander connection is cleared even though its link still exists; it is not looked up
    // again like the path position.
    EXPECT_EQ(ai.wander_cnx, nullptr);
    ASSERT_TRUE(Within<AIArea>(ai.area, l->areas, l->num_areas));
    EXPECT_STREQ(ai.area->name, "East");
    ASSERT_TRUE(Within<AILocator>(ai.locator, l->locators, l->num_locators));
    EXPECT_STREQ(ai.locator->name, "Lookout");
    // The gate was removed in the editor, so a reference to it has to become null rather than
    // settle on another locator.
    EXPECT_EQ(ai.respawn_locator, nullptr);
    // And it keeps walking on the rebuilt path.
    Goal(AIMODE_APPROACH, main->nodes[1].pos, nullptr, 0.0f);
    for (int f = 0; f < 50; f++)
        Update(l);
    EXPECT_TRUE(ai.path_pos.path == main);
    EXPECT_TRUE(!ai.path_pos.cnx || Within<AIPathCnx>(ai.path_pos.cnx, main->cnx, main->num_cnx));
}

// A reference records what a pointer meant, so that it can be looked up after a rebuild. Pointers
// outside the level's own data are handed back unchanged, null stays null, and items that can no
// longer be found resolve to null.
TEST_F(AIEditorTest, ReferencesOutsideTheSubPoolAreKeptAndGoneOnesCleared) {
    AILevelData *l = ReadLevel(zotools::AiSampleLevel());
    ASSERT_NE(l, nullptr);
    // This locator lives on the stack, so it cannot lie in the level's data.
    AILocator own{};
    AILevelRef ref;
    AISysLevelRefCapture(l, &own, &ref);
    EXPECT_EQ(ref.kind, AIREF_OUTSIDE);
    EXPECT_EQ(AISysLevelRefResolve(l, &ref, nullptr), &own);
    AISysLevelRefCapture(l, nullptr, &ref);
    EXPECT_EQ(AISysLevelRefResolve(l, &ref, nullptr), nullptr);
    // A link resolved with its ends swapped says so.
    AIPath *main = l->network->paths[0];
    AISysLevelRefCapture(l, &main->cnx[0], &ref);
    ASSERT_EQ(ref.kind, AIREF_CNX);
    // The positions in at are swapped together with the ends, so that the reference describes the
    // same link seen from its other node.
    std::swap(ref.a, ref.b);
    std::swap(ref.at[0], ref.at[1]);
    // It starts at 0, so the 1 read afterwards must have been set by the call. The calls above
    // pass null, so this result is optional.
    int reversed = 0;
    EXPECT_EQ(AISysLevelRefResolve(l, &ref, &reversed), &main->cnx[0]);
    EXPECT_EQ(reversed, 1);
    // A path position whose path is gone is cleared.
    AIPathPos pos{};
    pos.path = main;
    pos.cnx = &main->cnx[0];
    pos.along = 0.5f;
    AIPathPosRef posRef;
    AISysPathPosCapture(l, &pos, &posRef);
    // No path has this name, so the lookup fails. The connection has to be cleared with the path,
    // since it belongs to it.
    std::strcpy(posRef.path.name, "Nowhere");
    AISysPathPosRestore(l, &pos, &posRef);
    EXPECT_EQ(pos.path, nullptr);
    EXPECT_EQ(pos.cnx, nullptr);
}

// The limit looks at the two ends of a line and not at what lies between them. A line from 101 to
// -101 is dropped although it runs through the cursor, and an end at exactly 100 still counts as
// near enough.
TEST_F(AIEditorTest, TheDrawDistanceSkipsLinesWithBothEndsBeyondIt) {
    Enter(nullptr);
    // The distance is measured from the editor's cursor, so it is put at the origin.
    record->cursor = {0, 0, 0};
    aieditor_SetDrawDistance(100.0f);
    struct Case {
        ZoVec a, b;
        bool drawn;
    } cases[] = {{{150, 0, 0}, {50, 0, 0}, true},
                 {{101, 0, 0}, {-101, 0, 0}, false},
                 {{100, 0, 0}, {200, 0, 0}, true}};
    for (const Case &c : cases) {
        const int before = ZoRndrDebugLineCount();
        aieditor_DrawLineClipped(0xffffffffu, c.a.x, c.a.y, c.a.z, c.b.x, c.b.y, c.b.z);
        EXPECT_EQ(ZoRndrDebugLineCount() - before, c.drawn ? 1 : 0) << c.a.x;
    }
    // A distance of 0 means no limit, not that everything is too far: a line from 1000 to 2000 is
    // drawn.
    aieditor_SetDrawDistance(0.0f);
    const int before = ZoRndrDebugLineCount();
    aieditor_DrawLineClipped(0xffffffffu, 1000, 0, 0, 2000, 0, 0);
    EXPECT_EQ(ZoRndrDebugLineCount() - before, 1);
}

} // namespace
} // namespace aitest
