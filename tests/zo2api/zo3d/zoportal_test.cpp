#include "zoportal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "camera_fixture.h"
#include "fatal_trap.h"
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
    r.planes = {Plane{0, 0, -1, z0}, Plane{0, 0, 1, -z1}, Plane{1, 0, 0, -5},
                Plane{-1, 0, 0, -5}, Plane{0, 1, 0, -5},  Plane{0, -1, 0, -5}};
    r.objects = std::move(objects);
    r.portals = std::move(portals);
    return r;
}

// A square doorway x, y in -2..2 at depth z, from the room before to the one after.
PortalSpec Door(float z, int16_t before, int16_t after) {
    PortalSpec p;
    p.plane = {0, 0, 1, -z};
    p.vertices = {{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}};
    p.backRoom = before;
    p.frontRoom = after;
    return p;
}

class Portals : public zotest::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        ZoPortalFrameReset();
        ZoPortalEnable = 1;
    }
    void TearDown() override {
        ZoPortalSetRelease(&set);
        ZoPortalFrameReset();
        ZoPortalEnable = 1;
        CameraTest::TearDown();
    }
    // A chain of rooms 10 deep along +z, joined by doorways; objects as given.
    void Load(std::vector<PortalRoomSpec> rooms, std::vector<PortalSpec> doors) {
        auto image = zotools::WritePortalChunk(rooms, doors);
        ASSERT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size())), 1);
        scene.vis.portals = &set;
        scene.boundsCount = int32_t(spheres.size() / 4);
        scene.instanceCount = scene.boundsCount;
        scene.spheres = spheres.data();
        scene.boxes = boxes.data();
        scene.instances = instances.data();
        scene.displayScene = &display;
    }
    void Object(float x, float y, float z, float r) {
        spheres.insert(spheres.end(), {x, y, z, r});
        boxes.insert(boxes.end(), {x - r, y - r, z - r, 0, x + r, y + r, z + r, 0});
        instances.push_back({});
    }
    void Look(float x, float y, float z) {
        camera_->mtx.m[3][0] = x;
        camera_->mtx.m[3][1] = y;
        camera_->mtx.m[3][2] = z;
        MakeCurrent();
    }
    void ThreeRooms() {
        Object(0, 0, 5, 0.5f);        // 0: the camera's room
        Object(0, 0, 15, 0.5f);       // 1: through the first door
        Object(4.5f, 4.5f, 11, 0.2f); // 2: beside the first door, out of its view
        Object(0, 0, 25, 0.5f);       // 3: through both doors
        Load({BoxRoom(0, 10, {0}, {0}), BoxRoom(10, 20, {1, 2}, {0, 1}), BoxRoom(20, 30, {3}, {1})},
             {Door(10, 0, 1), Door(20, 1, 2)});
    }
    ZoPortalSet set{};
    ZoGScn scene{};
    ZoDisplayScene display{};
    std::vector<float> spheres, boxes;
    std::vector<ZoGScnInstance> instances;
};

TEST_F(Portals, ThreeRoomsMarkTheObjectsSeenThroughTheDoors) {
    ThreeRooms();
    Look(0, 0, 2);
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    EXPECT_EQ(set.cameraRoom, 0);
    EXPECT_EQ(scene.visBits, ZoPortalVisBits);
    EXPECT_EQ(ZoPortalVisBits[0] & 0x0F, 0x0B); // 0, 1 and 3; not 2
    uint8_t rooms[3] = {9, 9, 9};
    ZoPortalGetVisibleRooms(&scene, rooms);
    EXPECT_EQ(rooms[0] + rooms[1] + rooms[2], 3);
    for (int r = 0; r < 3; r++)
        EXPECT_TRUE(set.rooms[r].flags & 4) << r;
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
    instances[2].external = &external;
    Look(0, 0, 2);
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(instances[size_t(i)].flags & ZOGSCN_INST_VISIBLE) << i;
    ZoPortalSetEnable(0);
    instances[1].flags = 0;
    EXPECT_EQ(ZoPortalVisibility(&scene), 0);
    EXPECT_TRUE(instances[1].flags & ZOGSCN_INST_VISIBLE);
    EXPECT_EQ(ZoPortalSetEnable(1), 0);
}

TEST_F(Portals, ClosedDoorAndCameraOutside) {
    ThreeRooms();
    set.portals[0].flags = 0;
    Look(0, 0, 2);
    ASSERT_EQ(ZoPortalVisibility(&scene), 1);
    EXPECT_EQ(ZoPortalVisBits[0] & 0x0F, 0x01);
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
    EXPECT_EQ(root->room, -2);
    EXPECT_EQ(copy->room, 1);
    ASSERT_EQ(copy->planeCount, root->planeCount);
    EXPECT_NE(copy->planes, root->planes);
    for (int i = 0; i < 4 * root->planeCount; i++)
        EXPECT_FLOAT_EQ(copy->planes[i], root->planes[i]);
}

TEST_F(Portals, SixteenthFrustumIsFatal) {
    std::vector<PortalRoomSpec> rooms;
    std::vector<PortalSpec> doors;
    for (int i = 0; i < 17; i++) {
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
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("Portal max frustra exceeded."), std::string::npos);
    EXPECT_EQ(set.frustumCount, ZOPORTAL_MAX_FRUSTA - 1);
}

TEST_F(Portals, RoomLookupAndOverlaps) {
    PortalRoomSpec open;
    open.flags = 1; // may overlap; no planes: holds every point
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
        auto old = zotools::WritePortalChunk({r}, {Door(10, 0, 0)}, 0);
        EXPECT_EQ(ZoPortalSetFromChunk(&set, old.data(), uint32_t(old.size())), 0);
        auto young = zotools::WritePortalChunk({r}, {Door(10, 0, 0)}, 2);
        EXPECT_EQ(ZoPortalSetFromChunk(&set, young.data(), uint32_t(young.size())), 0);
        EXPECT_EQ(trap.count(), 2);
        EXPECT_NE(console.text().find("Portal data out of date, re-export with latest exporter."),
                  std::string::npos);
        EXPECT_NE(console.text().find("Portal code out of date, update code."), std::string::npos);
    }
    auto image = zotools::WritePortalChunk({r}, {Door(10, 0, 3)}); // no room 3
    EXPECT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size())), 0);
    image = zotools::WritePortalChunk({r}, {Door(10, 0, 0)});
    EXPECT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size()) - 1), 0);
    ASSERT_EQ(ZoPortalSetFromChunk(&set, image.data(), uint32_t(image.size())), 1);
    EXPECT_EQ(set.depthLimit, 256);
    EXPECT_EQ(set.rooms[0].planeCount, 6);
}

TEST(PortalTests, BoxInPlanesAndSphereInFrustum) {
    const float planes[8] = {1, 0, 0, 0, 0, 1, 0, 0}; // x >= 0, y >= 0
    const ZoVec lo = {1, 1, 1}, hi = {2, 2, 2}, across = {-1, 1, 1}, out = {-2, -1, 0};
    EXPECT_EQ(ZoPortalBoxInPlanes(&lo, &hi, planes, 2), 1);
    EXPECT_EQ(ZoPortalBoxInPlanes(&across, &hi, planes, 2), 2);
    EXPECT_EQ(ZoPortalBoxInPlanes(&out, &across, planes, 2), 0);
    EXPECT_EQ(ZoPortalBoxInPlanes(&out, &across, planes, 0), 1);
}

} // namespace
