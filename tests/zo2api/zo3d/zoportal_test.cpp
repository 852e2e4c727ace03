/*
 * Checks portal visibility: which rooms, and which objects in them, can be seen from the camera
 * through the doorways. PortalWorld builds a scene from room, door and object lists, and the tests
 * place the camera, run ZoPortalVisibility and read the visibility bits, instance flags or frusta
 * it leaves. A second fixture adds the debug drawing and compares the queued lines with geometry
 * worked out by hand. The enable and debug switches and the frame's results are globals, so the
 * fixtures reset them around each test.
 */
#include "zoportal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "camera_fixture.h"
#include "fatal_trap.h"
#include "line_fixture.h"
#include "scenechunks.h"
#include "zogscn.h"

namespace {

using zotools::PortalRoomSpec;
using zotools::PortalSpec;
using Plane = std::array<float, 4>;

// A box room x, y in -5..5 and z in z0..z1 (normals out of the room).
PortalRoomSpec BoxRoom(float z0, float z1, std::vector<uint16_t> objects,
                       std::vector<uint16_t> portals) {
    PortalRoomSpec r;
    // A point is inside where each plane gives a negative value. With z0 = 0 and z1 = 10, a point
    // at z 5 gives -5 + 0 and 5 - 10, both -5.
    r.planes = {Plane{0, 0, -1, z0}, Plane{0, 0, 1, -z1}, Plane{1, 0, 0, -5},
                Plane{-1, 0, 0, -5}, Plane{0, 1, 0, -5},  Plane{0, -1, 0, -5}};
    r.objects = std::move(objects);
    r.portals = std::move(portals);
    return r;
}

// A square doorway x, y in -2..2 at depth z, from the room before to the one after.
PortalSpec Door(float z, int16_t before, int16_t after) {
    PortalSpec p;
    // The plane's value is the point's z less the door's depth: negative on the side of the back
    // room, positive on the side of the front room. RoomLookupAndOverlaps relies on this sign.
    p.plane = {0, 0, 1, -z};
    p.vertices = {{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}};
    p.backRoom = before;
    p.frontRoom = after;
    return p;
}

// A scene with a portal set and its object bounds, and the camera placing.
class PortalWorld {
  protected:
    // A chain of rooms 10 deep along +z, joined by doorways; objects as given.
    void Load(std::vector<PortalRoomSpec> rooms, std::vector<PortalSpec> doors) {
        // The image dies when this function returns while the set lives on, so the set cannot
        // point into it; it has to be given back through ZoPortalSetRelease.
        auto image = zotools::WritePortalChunk(rooms, doors);
        ASSERT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size())), 1);
        scene.vis.portals = &set;
        // The scene points into the fixture's vectors. Objects must therefore be added before
        // Load, because a later insertion could move the storage, and the counts would no longer
        // match. A sphere takes four floats.
        scene.boundsCount = int32_t(spheres.size() / 4);
        scene.instanceCount = scene.boundsCount;
        scene.spheres = spheres.data();
        scene.boxes = boxes.data();
        scene.instances = instances.data();
        scene.displayScene = &display;
    }
    // Spheres, boxes and instances grow together, so an object has the same index in all three.
    // The rooms' object lists use that index. A box is two quadwords, its fourth floats unused.
    void Object(float x, float y, float z, float r) {
        spheres.insert(spheres.end(), {x, y, z, r});
        boxes.insert(boxes.end(), {x - r, y - r, z - r, 0, x + r, y + r, z + r, 0});
        instances.push_back({});
    }
    static void Place(ZoCamera *camera, float x, float y, float z) {
        // Just the translation row is written, so a rotation set beforehand is kept. Setting the
        // camera again makes the module take up the changed matrix.
        camera->mtx.m[3][0] = x;
        camera->mtx.m[3][1] = y;
        camera->mtx.m[3][2] = z;
        ZoCameraSet(camera);
    }
    void ThreeRooms() {
        Object(0, 0, 5, 0.5f);        // 0: the camera's room
        Object(0, 0, 15, 0.5f);       // 1: through the first door
        // From an eye at z 2, the opening of half width 2 at z 10 widens to 2 * 9 / 8 = 2.25 at z
        // 11. The sphere starts at 4.5 - 0.2 = 4.3 and so stays hidden.
        Object(4.5f, 4.5f, 11, 0.2f); // 2: beside the first door, out of its view
        Object(0, 0, 25, 0.5f);       // 3: through both doors
        Load({BoxRoom(0, 10, {0}, {0}), BoxRoom(10, 20, {1, 2}, {0, 1}), BoxRoom(20, 30, {3}, {1})},
             {Door(10, 0, 1), Door(20, 1, 2)});
    }
    void Release() {
        ZoPortalSetRelease(&set);
        ZoPortalFrameReset();
        // Tests may leave the switch off; being global, it would carry over into the next test.
        ZoPortalEnable = 1;
    }
    ZoPortalSet set{};
    ZoGScn scene{};
    ZoDisplayScene display{};
    std::vector<float> spheres, boxes;
    std::vector<ZoGScnInstance> instances;
};

class Portals : public zotest::CameraTest, protected PortalWorld {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        ZoPortalFrameReset();
        ZoPortalEnable = 1;
    }
    void TearDown() override {
        Release();
        CameraTest::TearDown();
    }
    void Look(float x, float y, float z) { Place(camera_, x, y, z); }
};

TEST_F(Portals, ThreeRoomsMarkTheObjectsSeenThroughTheDoors) {
    ThreeRooms();
    Look(0, 0, 2);
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    EXPECT_EQ(set.cameraRoom, 0);
    EXPECT_EQ(scene.visBits, ZoPortalVisBits);
    // One bit per object, the lowest for object 0: 0x0B is binary 1011.
    EXPECT_EQ(ZoPortalVisBits[0] & 0x0F, 0x0B); // 0, 1 and 3; not 2
    uint8_t rooms[3] = {9, 9, 9};
    ZoPortalGetVisibleRooms(&scene, rooms);
    EXPECT_EQ(rooms[0] + rooms[1] + rooms[2], 3);
    for (int r = 0; r < 3; r++)
        EXPECT_TRUE(set.rooms[r].flags & 4) << r;
    // At z 25 the second door limits the view to 2 * 23 / 18, about 2.6 from the axis, so a sphere
    // at 4.5 is outside. Asked about the camera's own room, the same sphere counts as visible,
    // since no door narrows that view.
    const ZoVec seen = {0, 0, 25}, hidden = {4.5f, 4.5f, 25};
    EXPECT_NE(ZoPortalSphereVisible(&scene, &seen, 2, 0.5f), 0);
    EXPECT_EQ(ZoPortalSphereVisible(&scene, &hidden, 2, 0.2f), 0);
    EXPECT_EQ(ZoPortalSphereVisible(&scene, &hidden, 0, 0.2f), 1); // the camera's room
}

TEST_F(Portals, PreparationRunsOnlyThePortalWalk) {
    ThreeRooms();
    zotools::TreeSpec t;
    t.objects = {0};
    t.objectBoxes = {{{0, 0, 5}, {1, 1, 1}}};
    t.nodes = {{0, 1, 0, 0, 0, 0}};
    t.nodeBoxes = {{{0, 0, 5}, {1, 1, 1}}};
    t.roots = {0};
    t.fars = {0.0f};
    auto tree = zotools::WriteTreeChunk(t);
    // The scene now has both a visibility tree and a portal set. The portals win: the tree's codes
    // are neither filled in nor marked valid, and the context points at the portal bits instead.
    scene.vis.tree = ZoVisTreeRelocate(tree.data(), uint32_t(tree.size()));
    ASSERT_NE(scene.vis.tree, nullptr);
    Look(0, 0, 2);
    uint8_t codes[1] = {};
    ZoVisContext *vis = ZoVisibilityPrepare(&scene, codes);
    ASSERT_NE(vis, nullptr);
    EXPECT_FALSE(vis->flags & ZOVIS_CODES_VALID);
    EXPECT_EQ(vis->codes, nullptr);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(vis->portalBits, ZoPortalVisBits);
    EXPECT_EQ(ZoPortalVisBits[0] & 0x0F, 0x0B);
}

TEST_F(Portals, InstanceFlagsWithoutADisplayScene) {
    ThreeRooms();
    scene.displayScene = nullptr;
    alignas(16) VuMtx external = ZoMtxIdentityConst;
    // Object 2 is the one the door hides. An instance with an external matrix is marked visible
    // anyway, so all four carry the flag below.
    instances[2].external = &external;
    Look(0, 0, 2);
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(instances[size_t(i)].flags & ZOGSCN_INST_VISIBLE) << i;
    // Switched off, the walk returns 0 and marks the instances visible, so nothing is culled by
    // stale results. The flag is cleared first to show that this call sets it. ZoPortalSetEnable
    // returns the previous setting.
    ZoPortalSetEnable(0);
    instances[1].flags = 0;
    EXPECT_EQ(ZoPortalVisibility(&scene), 0);
    EXPECT_TRUE(instances[1].flags & ZOGSCN_INST_VISIBLE);
    EXPECT_EQ(ZoPortalSetEnable(1), 0);
}

TEST_F(Portals, ClosedDoorAndCameraOutside) {
    ThreeRooms();
    // Zero flags close the door. The walk then ends in the camera's room, and object 0 alone
    // remains, even though the second door is still open.
    set.portals[0].flags = 0;
    Look(0, 0, 2);
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    EXPECT_EQ(ZoPortalVisBits[0] & 0x0F, 0x01);
    // Behind the first room's near wall the point is in no room, so there is nowhere to start the
    // walk: it returns 0 and leaves the room at -1.
    Look(0, 0, -3);
    EXPECT_EQ(ZoPortalVisibility(&scene), 0);
    EXPECT_EQ(set.cameraRoom, -1);
}

TEST_F(Portals, DoorPartlyBehindTheCameraPassesACopy) {
    ThreeRooms();
    // Standing by the first door, looking along +x: the door straddles the camera plane.
    camera_->mtx.m[0][0] = 0;
    camera_->mtx.m[0][2] = -1;
    camera_->mtx.m[2][0] = 1;
    camera_->mtx.m[2][2] = 0;
    Look(0, 0, 9.9f);
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    ASSERT_GE(set.frustumCount, 2);
    const ZoPortalFrustum *root = set.frusta[0], *copy = set.frusta[1];
    // The first frustum is the camera's own and carries -2 instead of a room index. The second
    // belongs to room 1, reached through the straddling door.
    EXPECT_EQ(root->room, -2);
    EXPECT_EQ(copy->room, 1);
    ASSERT_EQ(copy->planeCount, root->planeCount);
    // The door does not narrow the view, so the values are equal, but the planes must be a
    // separate array and not shared with the root. A plane takes four floats.
    EXPECT_NE(copy->planes, root->planes);
    for (int i = 0; i < 4 * root->planeCount; i++)
        EXPECT_FLOAT_EQ(copy->planes[i], root->planes[i]);
}

TEST_F(Portals, SixteenthFrustumIsFatal) {
    std::vector<PortalRoomSpec> rooms;
    std::vector<PortalSpec> doors;
    for (int i = 0; i < 17; i++) {
        // Room i lists door i - 1 behind it and door i ahead; the two end rooms have one door
        // each. Sixteen doors and the camera's own frustum would need 17 frusta.
        std::vector<uint16_t> refs;
        if (i > 0)
            refs.push_back(uint16_t(i - 1));
        if (i < 16)
            refs.push_back(uint16_t(i));
        rooms.push_back(BoxRoom(10.0f * float(i), 10.0f * float(i + 1), {0}, refs));
        if (i < 16)
            doors.push_back(Door(10.0f * float(i + 1), int16_t(i), int16_t(i + 1)));
    }
    Object(0, 0, 5, 0.5f);
    Load(rooms, doors);
    Look(0, 0, 1);
    zotest::ConsoleCapture console;
    zotest::FatalTrap trap;
    ZoPortalVisibility(&scene);
    // One report, although further doors remain: the walk gives up at the limit instead of failing
    // again for each of them. The count stays one below the maximum.
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("Portal max frustra exceeded."), std::string::npos);
    EXPECT_EQ(set.frustumCount, ZOPORTAL_MAX_FRUSTA - 1);
}

TEST_F(Portals, RoomLookupAndOverlaps) {
    PortalRoomSpec open;
    open.flags = 1; // may overlap; no planes: holds every point
    // Without planes, three rooms hold the point at once and nothing settles which is meant, so
    // the lookup is fatal.
    std::vector<PortalRoomSpec> rooms = {open, open, open};
    Object(0, 0, 0, 1);
    Load(rooms, {Door(0, 0, 1)});
    const ZoVec p = {0, 0, 0};
    {
        zotest::ConsoleCapture console;
        zotest::FatalTrap trap;
        ZoPortalFindRoom(&scene, &p);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(console.text().find("Overlapping portal rooms."), std::string::npos);
    }
    // Two rooms sharing a door: the door's plane decides.
    ZoPortalSetRelease(&set);
    PortalRoomSpec a = open, b = open;
    a.flags = b.flags = 0;
    a.portals = b.portals = {0};
    // Room 1 has the higher priority, yet the point at z -1 still belongs to room 0: the shared
    // door is asked before the priority counts.
    b.priority = 9;
    auto image = zotools::WritePortalChunk({a, b}, {Door(0, 0, 1)});
    ASSERT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size())), 1);
    const ZoVec before = {0, 0, -1}, after = {0, 0, 1};
    EXPECT_EQ(ZoPortalFindRoom(&scene, &before), 0);
    EXPECT_EQ(ZoPortalFindRoom(&scene, &after), 1);
    EXPECT_EQ(ZoPortalFindRoom(nullptr, &after), -1);
}

TEST_F(Portals, ChunkReaderChecksVersionAndIndices) {
    PortalRoomSpec r = BoxRoom(0, 10, {0}, {0});
    {
        zotest::ConsoleCapture console;
        zotest::FatalTrap trap;
        // The last argument is the version. 0 is older than the reader and blames the data, 2 is
        // newer and blames the code; the two messages tell which side to update.
        auto old = zotools::WritePortalChunk({r}, {Door(10, 0, 0)}, 0);
        EXPECT_EQ(ZoPortalSetFromChunk(&set, old.data(), uint32_t(old.size())), 0);
        auto young = zotools::WritePortalChunk({r}, {Door(10, 0, 0)}, 2);
        EXPECT_EQ(ZoPortalSetFromChunk(&set, young.data(), uint32_t(young.size())), 0);
        EXPECT_EQ(trap.count(), 2);
        EXPECT_NE(console.text().find("Portal data out of date, re-export with latest exporter."),
                  std::string::npos);
        EXPECT_NE(console.text().find("Portal code out of date, update code."), std::string::npos);
    }
    // With a single room, 3 is no valid index and would lead the walk outside the room table, so
    // the whole chunk is refused.
    auto image = zotools::WritePortalChunk({r}, {Door(10, 0, 3)}); // no room 3
    EXPECT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size())), 0);
    image = zotools::WritePortalChunk({r}, {Door(10, 0, 0)});
    // One byte short must fail as well: the reader checks the size it is given before it relies on
    // the contents.
    EXPECT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size()) - 1), 0);
    ASSERT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size())), 1);
    EXPECT_EQ(set.depthLimit, 256);
    EXPECT_EQ(set.rooms[0].planeCount, 6);
}

// The debug drawings, with the render streams the 2D lines go to.
class PortalDraw : public zotest::LineScene, protected PortalWorld {
  protected:
    void SetUp() override {
        LineScene::SetUp();
        ZoPortalFrameReset();
        ZoPortalDebugDraw = 1;
    }
    void TearDown() override {
        ZoPortalDebugDraw = 0;
        // -1 chooses no sphere. Both debug switches are global and must be off before another test
        // counts lines.
        ZoPortalDebugSphere = -1;
        Release();
        LineScene::TearDown();
    }
    static std::vector<ZoRndrDebugLine> Queued() {
        std::vector<ZoRndrDebugLine> out;
        // The queue gives null past its last line, which ends the loop. The lines are copied, so
        // they outlast a flush of the queue.
        for (int i = 0; const ZoRndrDebugLine *l = ZoRndrDebugLineAt(i); i++)
            out.push_back(*l);
        return out;
    }
    static ZoVec Ray(float x, float y) {
        ZoVec r;
        ZoCameraScreenRay(&r, x, y);
        return r;
    }
    static void ExpectLine(const ZoRndrDebugLine &l, uint32_t colour, const ZoVec &a,
                           const ZoVec &b) {
        EXPECT_EQ(l.colour, colour);
        EXPECT_NEAR(l.x1, a.x, 1e-4f);
        EXPECT_NEAR(l.y1, a.y, 1e-4f);
        EXPECT_NEAR(l.z1, a.z, 1e-4f);
        EXPECT_NEAR(l.x2, b.x, 1e-4f);
        EXPECT_NEAR(l.y2, b.y, 1e-4f);
        EXPECT_NEAR(l.z2, b.z, 1e-4f);
    }
    // The GIF data of the 2D stream's screen line lists (register list
    // RGBAQ, XYZ2), one entry per packet.
    static std::vector<const uint32_t *> LineLists() {
        std::vector<const uint32_t *> out;
        for (const ZoDmaTag *tag : zotest::StreamTags(ZoRndr2DStream)) {
            const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
            // The tests pick a CNT tag whose VIF code is DIRECT, whose GIF tag has format 1
            // (REGLIST, bits 26 and 27 of its second word) and whose registers, read from the low
            // nibble up, are 1 and 5. The entry starts at the GIF tag, one quadword after the DMA
            // tag.
            if (zotest::TagId(tag) == ZODMA_CNT && t[3] >> 24 == 0x50 && (t[5] >> 26 & 3) == 1 &&
                t[6] == 0x51)
                out.push_back(t + 4);
        }
        return out;
    }
};

TEST_F(PortalDraw, WalkDrawsTheCameraFrustumAndEachPortalPassed) {
    ThreeRooms();
    const ZoVec eye = {0, 0, 2};
    Place(camera_, eye.x, eye.y, eye.z);
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    const std::vector<ZoRndrDebugLine> lines = Queued();
    // Eight lines for the camera, four rays and four sides, and eight for each of the two doors.
    ASSERT_EQ(lines.size(), 24u);
    ZoVec corner[4];
    const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; i++) {
        const ZoVec r = Ray(cx[i], cy[i]);
        // The camera's frustum is drawn as a small pyramid whose corners lie 0.2 along the rays
        // through the screen's corners.
        ZoVecAddScaled(&corner[i], &eye, &r, 0.2f);
    }
    for (int i = 0; i < 4; i++) {
        ExpectLine(lines[size_t(i)], 0xFFFFFFFF, eye, corner[i]);
        ExpectLine(lines[size_t(4 + i)], 0xFFFF0000, corner[i], corner[(i + 1) % 4]);
    }
    // Both doors lie wholly in view: their edges, then rays from the eye
    // through each corner on to the far wall of the room behind the door.
    for (int door = 0; door < 2; door++) {
        const float z = 10.0f * float(door + 1), wall = z + 10.0f;
        const ZoVec *v = set.portals[door].vertices;
        for (int i = 0; i < 4; i++) {
            const size_t k = size_t(8 + 8 * door + i);
            ExpectLine(lines[k], 0xFFFF00FF, v[i], v[(i + 1) % 4]);
            // By similar triangles, the first door gives (20 - 2) / (10 - 2) = 2.25, which puts
            // the corner at 2 on 4.5 at the wall. The second gives 28 / 18, about 3.1. Both stay
            // within the room's half width of 5, so the rays meet the far wall before a side wall.
            const float s = (wall - eye.z) / (z - eye.z);
            const ZoVec exit = {v[i].x * s, v[i].y * s, wall};
            ExpectLine(lines[k + 4], 0xFFFF00FF, v[i], exit);
        }
    }
    // Switched off, the same walk queues nothing.
    ZoRndrDebugLinesFlush();
    ZoPortalDebugDraw = 0;
    ZoPortalFrameReset();
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    EXPECT_EQ(ZoRndrDebugLineCount(), 0);
}

TEST_F(PortalDraw, ClipDrawsItsRectangleTheCutAndTheRaysOn) {
    ThreeRooms();
    const ZoVec eye = {0, 0, 2};
    Place(camera_, eye.x, eye.y, eye.z);
    // The rectangle is in screen units from -1 to 1; its third components are not used.
    const float lo[3] = {-0.1f, -0.2f, 0}, hi[3] = {0.1f, 0.2f, 0};
    ZoPortalDrawClip(set.portals[0].plane, &set.rooms[1], lo, hi);
    const std::vector<ZoRndrDebugLine> lines = Queued();
    ASSERT_EQ(lines.size(), 8u);
    const float cx[4] = {lo[0], hi[0], hi[0], lo[0]}, cy[4] = {lo[1], lo[1], hi[1], hi[1]};
    ZoVec cut[4], exit[4];
    for (int i = 0; i < 4; i++) {
        const ZoVec r = Ray(cx[i], cy[i]);
        // The rays are scaled by depth, not by length: 8 is 10 - 2 and 18 is 20 - 2, and dividing
        // by r.z makes the point land exactly on the plane.
        ZoVecAddScaled(&cut[i], &eye, &r, 8.0f / r.z);   // the door's plane, z 10
        ZoVecAddScaled(&exit[i], &eye, &r, 18.0f / r.z); // the far wall, z 20
    }
    for (int i = 0; i < 4; i++) {
        ExpectLine(lines[size_t(i)], 0xFF0000FF, cut[i], cut[(i + 1) % 4]);
        ExpectLine(lines[size_t(4 + i)], 0xFF0000FF, cut[i], exit[i]);
    }
    // The rectangle: four sides as one list of eight screen vertices, y down.
    const std::vector<const uint32_t *> lists = LineLists();
    ASSERT_EQ(lists.size(), 1u);
    const uint32_t *g = lists[0];
    EXPECT_EQ(g[0] & 0x7FFF, 8u);
    // Screen units map to fractions of the viewport as 0.5 + x / 2 and 0.5 - y / 2: x -0.1 becomes
    // 0.45 and y -0.2 becomes 0.6.
    const float sx[4] = {0.45f, 0.55f, 0.55f, 0.45f}, sy[4] = {0.6f, 0.6f, 0.4f, 0.4f};
    for (int i = 0; i < 8; i++) {
        // Lines take two vertices each, so corners repeat: k runs 0, 1, 1, 2, 2, 3, 3, 0.
        const int k = (i / 2 + i % 2) % 4;
        // After the GIF tag, a quadword holds one vertex: two words of colour, then x and y packed
        // in one word, and z.
        const uint32_t *d = g + 4 + 4 * i;
        EXPECT_EQ(d[0], 0x00FF00u) << i;
        EXPECT_EQ(d[2] & 0xFFFF, uint32_t(int(ZoViewportMapX(sx[k]))) & 0xFFFF) << i;
        EXPECT_EQ(d[2] >> 16, uint32_t(int(ZoViewportMapY(sy[k])))) << i;
        EXPECT_EQ(d[3], 1u) << i;
    }
}

TEST_F(PortalDraw, NothingWhileSwitchedOffButTheChosenBoundingSphere) {
    ThreeRooms();
    Place(camera_, 0, 0, 2);
    ZoPortalDebugDraw = 0;
    const float lo[3] = {-0.1f, -0.1f, 0}, hi[3] = {0.1f, 0.1f, 0};
    // The four drawing functions are called directly here, so each has to look at the switch
    // itself and not count on its caller.
    ZoPortalDrawClip(set.portals[0].plane, &set.rooms[1], lo, hi);
    ZoPortalDrawRect(lo, hi, 0xFFFFFFFF);
    ZoPortalDrawPortal(&set.portals[0], &set.rooms[1]);
    ZoPortalDrawCamera();
    EXPECT_EQ(ZoRndrDebugLineCount(), 0);
    EXPECT_TRUE(LineLists().empty());
    // The scene has bounds 0 to 3, so 4 must draw nothing rather than read beyond the spheres. The
    // chosen sphere is drawn with the other debug drawing switched off.
    ZoPortalDebugSphere = 4; // past the bounds
    ZoPortalVisibility(&scene);
    EXPECT_EQ(ZoRndrDebugLineCount(), 0);
    ZoPortalDebugSphere = 3;
    ZoPortalFrameReset();
    ZoPortalVisibility(&scene);
    EXPECT_EQ(ZoRndrDebugLineCount(), 512); // an ellipsoid of eight bands
    EXPECT_EQ(ZoRndrDebugLineAt(0)->colour, 0x400000u);
}

TEST(PortalTests, BoxInPlanesAndSphereInFrustum) {
    const float planes[8] = {1, 0, 0, 0, 0, 1, 0, 0}; // x >= 0, y >= 0
    // Here the inside is the positive side, the opposite of the room planes. The box from across
    // to hi spans x -1 to 2 and gives 2, partly inside; from out to across x ends at -1 and gives
    // 0; with no planes a box counts as wholly inside, 1.
    const ZoVec lo = {1, 1, 1}, hi = {2, 2, 2}, across = {-1, 1, 1}, out = {-2, -1, 0};
    EXPECT_EQ(ZoPortalBoxInPlanes(&lo, &hi, planes, 2), 1);
    EXPECT_EQ(ZoPortalBoxInPlanes(&across, &hi, planes, 2), 2);
    EXPECT_EQ(ZoPortalBoxInPlanes(&out, &across, planes, 2), 0);
    EXPECT_EQ(ZoPortalBoxInPlanes(&out, &across, planes, 0), 1);
}

} // namespace
