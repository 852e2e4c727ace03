// The class registry: member references, stored layout of the base types,
// and objects read back through an older class layout and a mapped name.
#include <cstring>

#include "edlevel_fixture.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/gamelib/edbits.h"
#include "jobfile.h"
#include "zodlist.h"
#include "zogscn.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using edtest::EdLevelTest;
using edtest::Reader;
using edtest::Report;
using edtest::Trapped;
using edtest::Writer;

// A plain class of test objects kept in a fixed array.
struct Thing : EditorObject {
    int16_t s = 0;
    VuVec v = {};
    // The length matches the size of 32 that AddThing gives the "Text" reference, so change both
    // together.
    char text[32] = {};
    int32_t tail = 0;
};
// Hands its things out in array order and counts upward from zero. Since deleting does nothing, a
// test can read things[i] at the index where it was created.
struct ThingClass : EdClassInterface {
    Thing things[8];
    int count = 0;
    int GetNumObjects() override { return count; }
    // Null starts the walk and the last live thing ends it with null. The pointer arrives as void,
    // so it is cast back to EditorObject first, the type CreateObject returned, and then down to
    // Thing before stepping by one.
    void *GetNextObject(void *o) override {
        if (!o)
            return count ? &things[0] : nullptr;
        Thing *t = static_cast<Thing *>(static_cast<EditorObject *>(o)) + 1;
        return t < things + count ? t : nullptr;
    }
    void *CreateObject() override {
        // The ninth request gets null, as the array holds eight.
        return count < 8 ? static_cast<EditorObject *>(&things[count++]) : nullptr;
    }
    void DeleteObject(void *) override {}
};

class Registry : public EdLevelTest {
  protected:
    // The base class sets top_ and end_, from which the registry is carved, so it has to run
    // first.
    void SetUp() override {
        EdLevelTest::SetUp();
        LiveRegistry();
    }
    // Registers "Thing" with the members named, in that order.
    EdClass *AddThing(ThingClass *iface, std::initializer_list<const char *> names,
                      const char *className = "Thing") {
        EdClass *c = AddClass(&TheEdRegistry, className, iface, 0);
        // Member offsets are measured on this real object instead of being written as numbers, so
        // they follow any change to Thing. They count from the start of Thing while the registry
        // is handed EditorObject pointers, so the two must share an address.
        static const Thing probe;
        auto off = [](const void *m) {
            return int(static_cast<const uint8_t *>(m) - reinterpret_cast<const uint8_t *>(&probe));
        };
        for (const char *n : names) {
            // The references go into the same level memory as the registry and are built in place;
            // no destructor is run for them.
            void *at = EdCarve(&top_, &end_, sizeof(EdRef));
            EdRef *r = nullptr;
            // A name other than "S", "V" or "Text" ends up as the Int member "Tail", so a new
            // member needs its own branch here.
            if (!strcmp(n, "S"))
                r = new (at) EdRef("Short", "S", off(&probe.s), 0, 0, nullptr);
            else if (!strcmp(n, "V"))
                r = new (at) EdRef("VuVec", "V", off(&probe.v), 0, 0, nullptr);
            else if (!strcmp(n, "Text"))
                r = new (at) EdRef("String", "Text", off(&probe.text), 32, EDATTR_NAME, nullptr);
            else
                r = new (at) EdRef("Int", "Tail", off(&probe.tail), 0, 0, nullptr);
            AddMember(c, r);
        }
        return c;
    }
    // Class descriptions go out before the objects, because Load reads the two parts back in this
    // order and needs the descriptions to understand the object data.
    std::vector<uint8_t> Save() {
        Writer w;
        SerialiseTypesAndClasses(&TheEdRegistry, &w.out);
        SerialiseObjects(&TheEdRegistry, &w.out, nullptr);
        return w.bytes();
    }
    // Reads bytes into the live registry through a file registry.
    void Load(const std::vector<uint8_t> &bytes) {
        Reader r(bytes, &pool_);
        // The file's class descriptions land in a registry of their own, so the live layout is not
        // altered. The objects are then created in the live registry, with this one telling how
        // their members were stored.
        EdRegistry file;
        EdRegistryInit(&file, &top_, &end_, 50, 50, 10);
        SerialiseTypesAndClasses(&file, &r.in);
        SerialiseObjects(&TheEdRegistry, &r.in, &file);
    }
};

TEST_F(Registry, ReferencesOfPointersAndClasses) {
    ThingClass iface;
    // The class is registered before the references are made, so that the type name "Rigid" can be
    // resolved to a class and not to a base type.
    AddThing(&iface, {"Tail"}, "Rigid");
    alignas(EdRef) uint8_t a[sizeof(EdRef)], b[sizeof(EdRef)];
    EdRef *p = new (a) EdRef("String*", "P", 0, 16, 0, nullptr);
    EdRef *c = new (b) EdRef("Rigid", "Body", 0, 0, 0, nullptr);
    EXPECT_EQ(p->typeId, int(EDTYPE_STRING));
    EXPECT_TRUE(p->flags & EDATTR_POINTER);
    EXPECT_TRUE(c->flags & EDATTR_CLASS);
    Report r = Trapped([] {
        alignas(EdRef) uint8_t d[sizeof(EdRef)];
        // A size of 0 is accepted above for the class reference, but a String has no fixed size to
        // fall back on, so the reference must state one.
        new (d) EdRef("String", "S", 0, 0, 0, nullptr);
    });
    EXPECT_NE(r.text.find("Type String is variable size, you must set reference SIZE>0"),
              std::string::npos);
}

TEST_F(Registry, ShortIsStoredLittleEndianAndVuVecAsTwelveBytes) {
    ThingClass iface;
    AddThing(&iface, {"S", "V"});
    Thing *t = static_cast<Thing *>(static_cast<EditorObject *>(iface.CreateObject()));
    t->s = 0x1234;
    t->v = {1, 2, 3, 4};
    // This constructor sets the handle without calling Open, so the object list begins at byte 0,
    // which the offsets below rely on.
    Writer w(nullptr);
    SerialiseObjects(&TheEdRegistry, &w.out, nullptr);
    const auto b = w.bytes();
    // ObjectList: size, name(4+11), count; Object: size, name(4+7), S, V.
    const size_t object = 4 + 15 + 4, data = object + 4 + 11;
    int32_t objectSize;
    // Copied out bytewise because offset 23 is not aligned for an int.
    memcpy(&objectSize, &b[object], 4);
    // The stored size includes its own four bytes: 4 + 11 + 2 + 12 = 29. The fourth component of
    // V, set to 4 above, adds nothing to it.
    EXPECT_EQ(objectSize, 4 + 11 + 2 + 12);
    EXPECT_EQ(b[data], 0x34);
    EXPECT_EQ(b[data + 1], 0x12);
    float v[3];
    memcpy(v, &b[data + 2], 12);
    EXPECT_EQ(v[2], 3.0f);
}

// Tail is stored last, behind a string and a vector that the new class lacks. It comes back as 99
// if both were passed over by exactly the bytes they occupy in the file; one byte off would garble
// it.
TEST_F(Registry, RemovedMembersArePassedOverByTheirStoredForm) {
    ThingClass old;
    AddThing(&old, {"S", "Text", "V", "Tail"});
    Thing *t = static_cast<Thing *>(static_cast<EditorObject *>(old.CreateObject()));
    t->s = 7;
    strcpy(t->text, "a string longer than four");
    t->v = {5, 6, 7, 0};
    t->tail = 99;
    const auto bytes = Save();

    // The saved bytes are a separate vector, so they survive this reset. Rebuilding the registry
    // lets "Thing" be registered again with another layout.
    fwtest::ResetFramework();
    LiveRegistry();
    ThingClass now;
    AddThing(&now, {"Tail", "S"}); // Text and V removed, the order changed
    Load(bytes);
    ASSERT_EQ(now.count, 1);
    EXPECT_EQ(now.things[0].tail, 99);
    EXPECT_EQ(now.things[0].s, 7);
}

TEST_F(Registry, PositionAttributeReadsTheTranslationRow) {
    alignas(EdRef) uint8_t a[sizeof(EdRef)];
    EdRef *r = new (a) EdRef("VuMtx", "Pos", 0, 0, EDATTR_POSITION, nullptr);
    VuMtx m = ZoMtxIdentityConst;
    // Row 3 holds the translation, so x = 4 and z = 6 are what the position attribute should
    // deliver as a vector.
    m.m[3][0] = 4;
    m.m[3][2] = 6;
    VuVec p = {};
    EXPECT_EQ(r->GetAttribute(&m, EDATTR_POSITION, EDTYPE_VUVEC, &p, sizeof p), 1);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.z, 6);
    // The reference was made with the position attribute alone, so asking it for a name yields 0
    // and no report. Asking for the wrong member type, as below, is reported.
    EXPECT_EQ(r->GetAttribute(&m, EDATTR_NAME, EDTYPE_VUVEC, &p, sizeof p), 0);
    Report rep = Trapped([&] { r->GetMember(&m, EDTYPE_INT, &p, sizeof p); });
    EXPECT_NE(rep.text.find("EdRef::GetMember - Requested Type (Int) doesn not match VuMtx"),
              std::string::npos);
}

TEST_F(Registry, WrongSizeForABaseTypeIsFatal) {
    Writer w(nullptr);
    int32_t v = 0;
    Report rep = Trapped([&] { TheEdRegistry.types[EDTYPE_SHORT].serialise(&w.out, &v, 4); });
    EXPECT_EQ(rep.traps, 1);
    EXPECT_NE(rep.text.find("Data size mishmatch!"), std::string::npos);
}

// --- Rigid bodies and special objects ---------------------------------------------------

struct TestScene {
    TestScene() {
        for (int i = 0; i < 2; i++) {
            inst[i] = ZoDisplayInstance{};
            inst[i].name = i ? "Barrel" : "Crate";
            // The box is deliberately uneven: it spans -2 to 2 in x, 0 to 3 in y and -1 to 1 in z,
            // so a mixed-up axis or a box measured from its middle shows in the half extents.
            float lo[4] = {-2, 0, -1, 0}, hi[4] = {2, 3, 1, 0};
            memcpy(inst[i].boxMin, lo, 16);
            memcpy(inst[i].boxMax, hi, 16);
            inst[i].radius = 2.5f;
            memcpy(inst[i].base, &ZoMtxIdentityConst, 64);
            memcpy(inst[i].drawn, &ZoMtxIdentityConst, 64);
        }
        display.instanceCount = 2;
        display.instances = inst;
        scene.displayScene = &display;
        edSetLevelScene(&scene);
    }
    ~TestScene() { edSetLevelScene(nullptr); }
    alignas(16) ZoDisplayInstance inst[2];
    ZoDisplayScene display{};
    ZoGScn scene{};
};

class Objects : public Registry {
  protected:
    // The live registry must exist before the rigid class is added to it, and the tests find
    // "Rigid" there by name.
    void SetUp() override {
        Registry::SetUp();
        RegisterRigidClass(&top_);
        EdSubSystemInitAll(&TheEdSubSystems, &top_, &end_, 1);
    }
    // Reads a member the way the editor does, by name through its reference. T must have the size
    // of the requested type, because sizeof v is passed along as the size of the buffer.
    template <class T> T Get(Rigid *r, const char *name, int type) {
        EdRef *m = FindMember(FindClass(&TheEdRegistry, "Rigid"), name, 0);
        T v{};
        m->GetMember(static_cast<EditorObject *>(r), type, &v, sizeof v);
        return v;
    }
};

TEST_F(Objects, ANewRigidHasTheDefaults) {
    Rigid *r = TheRigidHelper.Create();
    EXPECT_EQ(Get<float>(r, "Mass", EDTYPE_FLOAT), 10.0f);
    EXPECT_EQ(Get<int32_t>(r, "Hibenate", EDTYPE_INT), 0);
    EXPECT_EQ(Get<float>(r, "Radius", EDTYPE_FLOAT), 1.0f);
    // An array cannot be returned by value, so the characters are wrapped in a struct.
    struct {
        char s[32];
    } name = Get<decltype(name)>(r, "Name", EDTYPE_STRING);
    EXPECT_STREQ(name.s, "No Name");
    EXPECT_FALSE(r->body->Is(RIGIDBODY_INSCENE));
    EXPECT_EQ(TheRigidHelper.GetNumObjects(), 1);
}

TEST_F(Objects, SettingObjectSizesTheBoxFromTheSpecial) {
    TestScene s;
    Rigid *r = TheRigidHelper.Create();
    VuMtx placed = ZoMtxIdentityConst;
    placed.m[3][0] = 9;
    EdClass *c = FindClass(&TheEdRegistry, "Rigid");
    // The placement is set before the object, so the check on x = 9 below shows that rebuilding
    // the box for the special keeps the body where it was put.
    FindMember(c, "Pos", 0)->SetMember(static_cast<EditorObject *>(r), EDTYPE_VUMTX, &placed, 64);
    ZoHSpecial h;
    ZoSpecialFind(&s.scene, &h, "Crate", 0);
    FindMember(c, "Object", 0)->SetMember(static_cast<EditorObject *>(r), EDTYPE_SPECIAL, &h, 12);
    VuVec half;
    static_cast<BoxGeom *>(r->body->geom)->GetHalfExtents(&half);
    EXPECT_EQ(half.x, 2);
    // The box runs from 0 to 3 in y, so half its height would be 1.5. The expected 3 is its reach
    // from the origin, which lets a box centred there cover the whole shape.
    EXPECT_EQ(half.y, 3);
    EXPECT_EQ(half.z, 1);
    EXPECT_EQ(r->body->transform.m[3][0], 9);
    EXPECT_STREQ(r->GetName(), "Crate");
}

TEST_F(Objects, HibernateSetsTheFlagAndClearingWakes) {
    Rigid *r = TheRigidHelper.Create();
    EdRef *m = FindMember(FindClass(&TheEdRegistry, "Rigid"), "Hibenate", 0);
    int32_t on = 1, off = 0;
    m->SetMember(static_cast<EditorObject *>(r), EDTYPE_INT, &on, 4);
    EXPECT_TRUE(r->body->Is(RIGIDBODY_HIBERNATING));
    // Hibernating and asleep are separate flags; setting the member must raise the first without
    // the second.
    EXPECT_FALSE(r->body->Is(RIGIDBODY_ASLEEP));
    EXPECT_EQ(Get<int32_t>(r, "Hibenate", EDTYPE_INT), 1);
    m->SetMember(static_cast<EditorObject *>(r), EDTYPE_INT, &off, 4);
    EXPECT_FALSE(r->body->Is(RIGIDBODY_HIBERNATING));
}

TEST_F(Objects, ResetAllPutsEveryBodyAtItsPlacementInTheWorld) {
    KovoScene *world = new KovoScene(16, 16);
    RigidHelper::SetWorld(world);
    Rigid *in = TheRigidHelper.Create(), *out = TheRigidHelper.Create();
    in->placement.m[3][0] = 3;
    out->placement.m[3][0] = -3;
    // One body is already in the world and the other is not. ResetAll has to bring both to the
    // same state.
    world->AddBody(in->body);
    TheRigidHelper.ResetAll();
    for (Rigid *r : {in, out}) {
        EXPECT_TRUE(r->body->Is(RIGIDBODY_INSCENE));
        EXPECT_EQ(r->body->transform.m[3][0], r->placement.m[3][0]);
    }
    TheRigidHelper.StopBodies();
    EXPECT_FALSE(in->body->Is(RIGIDBODY_INSCENE));
    TheRigidHelper.Clear();
    EXPECT_EQ(TheRigidHelper.GetNumObjects(), 0);
    EXPECT_NE(in->body, nullptr); // left untouched
    // The world pointer is shared by the whole helper, so it is cleared here to keep it from
    // reaching the next test.
    RigidHelper::SetWorld(nullptr);
}

TEST_F(Objects, ManagerNamesInstancesAndCapsEachLevelAtAHundred) {
    SpecialObjectManager &m = TheSpecialObjectManager;
    // The second pass shows that loading a level starts both the names and the count afresh: the
    // first object is "object0" again and a full hundred fit.
    for (int level = 0; level < 2; level++) {
        EdSubSystemLevelLoadAll(&TheEdSubSystems, &top_, &end_);
        auto *first = static_cast<SpecialInstance *>(static_cast<EditorObject *>(m.CreateObject()));
        ASSERT_NE(first, nullptr) << level;
        EXPECT_STREQ(first->name, "object0");
        auto *second =
            static_cast<SpecialInstance *>(static_cast<EditorObject *>(m.CreateObject()));
        EXPECT_STREQ(second->name, "object1");
        m.DeleteObject(static_cast<EditorObject *>(first));
        // One of the two objects was deleted, so 99 more bring the count to 100. That makes 101
        // creations in all, which works because a deleted object's place can be used again.
        for (int i = 1; i < 100; i++)
            ASSERT_NE(m.CreateObject(), nullptr) << level << " " << i;
        EXPECT_EQ(m.CreateObject(), nullptr);
        EXPECT_EQ(m.GetNumObjects(), 100);
    }
}

TEST_F(Objects, RigidAndSpecialObjectRoundTrip) {
    TestScene s;
    Rigid *r = TheRigidHelper.Create();
    EdClass *rc = FindClass(&TheEdRegistry, "Rigid");
    VuMtx placed = ZoMtxIdentityConst;
    placed.m[3][1] = 4;
    FindMember(rc, "Pos", 0)->SetMember(static_cast<EditorObject *>(r), EDTYPE_VUMTX, &placed, 64);
    float mass = 25;
    FindMember(rc, "Mass", 0)->SetMember(static_cast<EditorObject *>(r), EDTYPE_FLOAT, &mass, 4);
    auto *inst = static_cast<SpecialInstance *>(
        static_cast<EditorObject *>(TheSpecialObjectManager.CreateObject()));
    ZoSpecialFind(&s.scene, &inst->special, "Barrel", 0);
    inst->matrix.m[3][2] = 7;
    const auto bytes = Save();

    TheRigidHelper.Clear();
    // Clear empties the rigid list and the level load empties the special objects, so the counts
    // of 1 below can come from the file alone.
    EdSubSystemLevelLoadAll(&TheEdSubSystems, &top_, &end_);
    Load(bytes);
    ASSERT_EQ(TheRigidHelper.GetNumObjects(), 1);
    Rigid *back = TheRigidHelper.head;
    // A different address shows that the rigid was created by the load and is not the old one
    // still in the list.
    EXPECT_NE(back, r);
    EXPECT_EQ(back->placement.m[3][1], 4);
    EXPECT_EQ(back->body->mass->GetMass(), 25);
    ASSERT_EQ(TheSpecialObjectManager.GetNumObjects(), 1);
    SpecialInstance *i = TheSpecialObjectManager.instances.head;
    EXPECT_STREQ(i->name, "object0");
    EXPECT_STREQ(ZoSpecialGetName(&i->special), "Barrel");
    EXPECT_EQ(i->matrix.m[3][2], 7);
}

TEST_F(Objects, OldClassNameIsMappedToRigid) {
    Rigid *r = TheRigidHelper.Create();
    float mass = 3;
    FindMember(FindClass(&TheEdRegistry, "Rigid"), "Mass", 0)
        ->SetMember(static_cast<EditorObject *>(r), EDTYPE_FLOAT, &mass, 4);
    // Renaming the live class for the length of the save produces a file under the old name. It is
    // renamed back before the load, so the two names can be joined by the registry's mapping and
    // nothing else.
    TheEdRegistry.classes[FindClassIndex(&TheEdRegistry, "Rigid")].name = "EdRigidBody";
    const auto bytes = Save();
    TheEdRegistry.classes[FindClassIndex(&TheEdRegistry, "EdRigidBody")].name = "Rigid";
    TheRigidHelper.Clear();
    Load(bytes);
    ASSERT_EQ(TheRigidHelper.GetNumObjects(), 1);
    EXPECT_EQ(TheRigidHelper.head->body->mass->GetMass(), 3);
}

// A file of the old class name whose class had a String member since removed.
std::vector<uint8_t> OldRigidFile(int version) {
    zotools::JobStream s(version);
    zotools::WriteJobTypes(s, {{"Char", 1},
                               {"Short", 2},
                               {"Int", 4},
                               {"Float", 4},
                               {"VuVec", 16},
                               {"VuMtx", 64},
                               {"Enum", 4},
                               {"String", -1},
                               {"ZoHSpecial", 12}});
    s.Begin("ClassList").Int(1).Begin("Class").String("EdRigidBody");
    if (version == 0)
        s.Int(0); // dropped by the reader
    const int lists = version == 1 || version == 2 ? 2 : 1;
    const zotools::JobMember members[] = {{EDTYPE_FLOAT, "Mass", 0, 0, 0},
                                          {EDTYPE_STRING, "Note", 0, 64, 0},
                                          {EDTYPE_INT, "Hibenate", 0, 0, 0}};
    for (int l = 0; l < lists; l++) {
        // The count must agree with the loop below. With two lists, list 0 announces 2 and writes
        // members 0 and 1, and list 1 announces 1 and writes member 2; a single list announces 3
        // and writes 0 to 2.
        s.Int(l ? 1 : (lists == 2 ? 2 : 3));
        for (int m = l ? 2 : 0; m < (l || lists == 1 ? 3 : 2); m++) {
            s.Int(members[m].typeId).String(members[m].name).Int(0);
            if (version != 0)
                s.Int(members[m].size);
            s.Int(0);
        }
    }
    s.End().End();
    s.Begin("ObjectList").Int(1).Begin("Object");
    // The values follow the member order above. The flag sits behind the note, so reading it as 1
    // depends on passing over the whole string.
    s.Float(42).String("a note of no interest now").Int(1);
    s.End().End();
    return s.bytes();
}

TEST_F(Objects, OldLayoutsOfTheMappedClassAreRead) {
    // One version for each layout the writer can produce; 1 is written just like 2 apart from the
    // version number.
    for (int version : {0, 2, 3}) {
        TheRigidHelper.Clear();
        edtest::Report rep = Trapped([&] {
            Reader r(OldRigidFile(version), &pool_, version);
            EdRegistry file;
            EdRegistryInit(&file, &top_, &end_, 50, 50, 10);
            SerialiseTypesAndClasses(&file, &r.in);
            SerialiseObjects(&TheEdRegistry, &r.in, &file);
        });
        EXPECT_EQ(rep.traps, 0) << version;
        ASSERT_EQ(TheRigidHelper.GetNumObjects(), 1) << version;
        EXPECT_EQ(TheRigidHelper.head->body->mass->GetMass(), 42) << version;
        EXPECT_TRUE(TheRigidHelper.head->body->Is(RIGIDBODY_HIBERNATING)) << version;
    }
}

TEST_F(Objects, SubsystemsHearBroadcastsInOrder) {
    struct Counter : EdSubSystem {
        int renders = 0;
        void Render() override { renders++; }
    } extra;
    EdSubSystemAdd(&TheEdSubSystems, &extra);
    // The manager is still at the head after the addition, so a new subsystem does not go in front
    // of those already there.
    EXPECT_EQ(TheEdSubSystems.head, &TheSpecialObjectManager);
    EdSubSystemRenderAll(&TheEdSubSystems);
    EXPECT_EQ(extra.renders, 1);
}

TEST_F(Objects, SceneHelperRepointsOneObject) {
    TestScene s;
    SceneObjectHelper &h = TheSceneObjectHelper;
    EXPECT_EQ(h.GetNumObjects(), 2);
    auto *a = static_cast<EditorObject *>(h.GetNextObject(nullptr));
    EXPECT_STREQ(a->GetName(), "Crate");
    auto *b = static_cast<EditorObject *>(h.GetNextObject(a));
    // The helper has one object that it points at each instance in turn. A step therefore changes
    // what an earlier pointer shows: a reads "Crate" before this call and "Barrel" after it, so
    // take what you need before moving on.
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a->GetName(), "Barrel");
    EXPECT_EQ(h.GetNextObject(b), nullptr);
    EXPECT_STREQ(static_cast<EditorObject *>(h.GetNextObject(nullptr))->GetName(), "Crate");
    // The search ignores case, and it returns the shared object, left pointing at the instance it
    // found.
    EXPECT_EQ(FindObjectByName(&TheEdObjectTypes, "barrel"), a);
}

} // namespace
