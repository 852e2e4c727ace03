// Hierarchical objects: reading ".ghg" images made by the writer, copies,
// release, attachment points and proximity tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "ghgfile.h"
#include "gscfile.h"
#include "mtl_fixture.h"
#include "zodlist.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zohgobj.h"
#include "zomem.h"
#include "zomtl.h"
#include "zospecial.h"
#include "zotex.h"
#include "zotexanm.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the low 32 bits of a pointer, the form in which the loader takes top and end and the
// object keeps imageEnd.
uint32_t Addr(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// The translation sits in row 3, which is why the checks below read m[3][0], m[3][1] and m[3][2]
// as x, y and z.
VuMtx Translation(float x, float y, float z) {
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Gives each test a pool to load images into. Load hands top to the reader by address, so a
// successful load moves it past the new image and a second one would follow the first.
class HGobj : public zotest::MtlSystem {
  protected:
    static constexpr int kPool = 256 * 1024;
    void SetUp() override {
        MtlSystem::SetUp();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        // With a pool at 0x1000, top is 0x1008 and the image starts at 0x1080.
        top = Addr(pool_) + 8; // not aligned: the image goes to the next 128
        end = Addr(pool_) + kPool;
    }
    // The pool goes before the material system does. Objects lie inside the pool, so a test has to
    // destroy its own before this runs.
    void TearDown() override {
        ZO_FREE(pool_);
        MtlSystem::TearDown();
    }
    // Takes the bytes through a real file: writes it to the host directory, reads it back by its
    // host0: name and deletes it. The object has to live from its image alone, as the file is gone
    // when the caller gets it.
    ZoHGobj *Load(const Bytes &file, const char *name = "obj.ghg") {
        zotest::WriteHostFile(name, std::string(file.begin(), file.end()));
        ZoHGobj *o = ZoGHGRead(("host0:" + std::string(name)).c_str(), &top, end);
        std::remove((zotest::HostRoot() + "/" + name).c_str());
        return o;
    }
    // Refused with a report naming the file, nothing fatal.
    void ExpectRefused(const Bytes &file) {
        // Both guards must exist before Load runs, or its report and any fatal stop would go
        // unrecorded.
        zotest::ConsoleCapture out;
        zotest::FatalTrap trap;
        EXPECT_EQ(Load(file, "bad.ghg"), nullptr);
        EXPECT_EQ(trap.count(), 0);
        EXPECT_NE(out.text().find("GHG file refused"), std::string::npos) << out.text();
        EXPECT_NE(out.text().find("bad.ghg"), std::string::npos) << out.text();
    }
    uint8_t *pool_ = nullptr;
    uint32_t top = 0, end = 0;
};

TEST_F(HGobj, AnEmptyFileGivesNullTablesAndZeroCounts) {
    const uint32_t start = top;
    zotools::GhgModel m;
    ZoHGobj *o = Load(zotools::GhgFile(m));
    ASSERT_NE(o, nullptr);
    // Rounds up to a multiple of 128 from the top saved before loading; top itself has moved by
    // now.
    const uint32_t image = (start + 127) & ~127u;
    EXPECT_EQ(Addr(o->imageStart), image);
    EXPECT_EQ(o->type, ZOHGOBJ_TYPE_BUFFER);
    EXPECT_EQ(o->textureIds, nullptr);
    EXPECT_EQ(o->materials, nullptr);
    EXPECT_EQ(o->points, nullptr);
    EXPECT_EQ(o->pointMap, nullptr);
    EXPECT_EQ(o->shadowCasters, nullptr);
    EXPECT_EQ(o->texAnims, nullptr);
    EXPECT_EQ(o->collision, nullptr);
    EXPECT_EQ(o->textureCount + o->materialCount + o->jointCount + o->partCount, 0);
    // Unlike the tables above, joints is not null in an empty object, so a null test on it does
    // not tell whether there are joints; jointCount does.
    EXPECT_GE(Addr(o->joints), image); // addressed in the image
    EXPECT_EQ(top % 16, 0u);
    EXPECT_EQ(top, o->imageEnd);
    ZoHGobjDestroy(o);
}

TEST_F(HGobj, TheSampleLoadsWithItsJointsPartsAndMaterials) {
    ZoHGobj *o = Load(zotools::GhgSampleFile());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->jointCount, 3);
    EXPECT_STREQ(o->joints[1].name, "arm");
    EXPECT_EQ(o->joints[1].parent, 0);
    EXPECT_EQ(o->joints[1].flags, ZOHGOBJ_JOINT_PIVOT);
    EXPECT_FLOAT_EQ(o->joints[1].pivot[0], 0.25f);
    EXPECT_FLOAT_EQ(o->restLocal[1].m[3][0], 1.5f);
    // The inverse bind undoes the rest position: 1.5 along x there, -1.5 here.
    EXPECT_FLOAT_EQ(o->invBind[1].m[3][0], -1.5f);
    ASSERT_EQ(o->partCount, 2);
    EXPECT_STREQ(o->parts[0].name, "body");
    ASSERT_NE(o->parts[0].rigid, nullptr);
    // The rigid table has one entry per joint, and a joint without geometry in this part has null,
    // so users must test each entry.
    EXPECT_EQ(o->parts[0].rigid[2], nullptr);
    const ZoGobj *arm = o->parts[0].rigid[1];
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->geom->mtl, o->materials[1]);
    ASSERT_NE(o->parts[1].skinned, nullptr);
    EXPECT_EQ(o->parts[1].skinned->geom->mtl, o->materials[2]);
    EXPECT_NE(o->parts[1].skinned->geom->skinPacket, nullptr);
    ASSERT_EQ(o->textureCount, 1);
    EXPECT_EQ(ZoTexGetRecords(o->textureIds[0], nullptr, nullptr), 1);
    // The file counts textures from 1 and keeps 0 for none, as material 1 shows on the next line.
    EXPECT_EQ(o->materials[0]->texture, o->textureIds[0]); // texture field 1: the first
    EXPECT_EQ(o->materials[1]->texture, 0);
    EXPECT_EQ(o->pointCount, 2);
    EXPECT_STREQ(o->points[0].name, "hand");
    EXPECT_EQ(o->pointMapCount, 3);
    ASSERT_NE(o->collision, nullptr);
    EXPECT_EQ(o->collision->count, 2);
    EXPECT_FLOAT_EQ(o->radius, 2.5f);
    EXPECT_FLOAT_EQ(o->max.x, 2.5f);
    // The id is copied out first because the object may not be read once it is destroyed.
    const int id = o->textureIds[0];
    ZoHGobjDestroy(o);
    EXPECT_EQ(ZoTexGetRecords(id, nullptr, nullptr), 0); // released
}

TEST_F(HGobj, AFileOfANewerVersionIsFatal) {
    zotools::GhgModel m;
    m.version = 1;
    zotest::ConsoleCapture out;
    // A newer version takes the fatal path, unlike damaged files, which are refused with a plain
    // report. The trap lets the call return, so the null result can be checked as well.
    zotest::FatalTrap trap;
    EXPECT_EQ(Load(zotools::GhgFile(m)), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(
        out.text().find("GHG loader is out of date - need newer 3d system (FILE VER:1 SYS VER:0)"),
        std::string::npos)
        << out.text();
}

TEST_F(HGobj, AMissingFileGivesNull) {
    const uint32_t start = top;
    EXPECT_EQ(ZoGHGRead("host0:missing.ghg", &top, end), nullptr);
    // A failed read must leave top alone, or the caller would lose pool space to an object it does
    // not have.
    EXPECT_EQ(top, start);
}

TEST_F(HGobj, ACopyHasItsOwnTexturesAndMaterials) {
    ZoHGobj *o = Load(zotools::GhgSampleFile());
    ASSERT_NE(o, nullptr);
    ZoMtlSetRenderPlanePosition(0, 0);
    // Read before the copy is made, so the later check on the copy's material compares with a
    // plane from before relocation.
    const int plane = ZoMtlPlane(o->materials[2]);
    // Puts the target off alignment on purpose. Loading leaves top on a multiple of 16, so if it
    // is 0x2000, at is 0x2004 and the copy starts at 0x2010.
    uint32_t at = top + 4;
    ZoHGobj *c = ZoHGobjRelocate(o, &at);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Addr(c->imageStart), (top + 4 + 15) & ~15u);
    EXPECT_EQ(at, c->imageEnd);
    EXPECT_NE(c->textureIds[0], o->textureIds[0]);
    EXPECT_EQ(c->materials[0]->texture, c->textureIds[0]);
    const uint32_t lo = Addr(c->imageStart), hi = c->imageEnd;
    // Every material pointer must land inside the copy's own image; one left unadjusted would
    // still point into the original and fail the range check.
    for (int i = 0; i < c->materialCount; i++) {
        EXPECT_GE(Addr(c->materials[i]), lo);
        EXPECT_LT(Addr(c->materials[i]), hi);
        EXPECT_EQ(ZoMtlPlane(c->materials[i]), ZoMtlPlane(o->materials[i]));
    }
    EXPECT_EQ(ZoMtlPlane(c->materials[2]), plane);
    EXPECT_STREQ(c->joints[2].name, "tail");
    // Equal text alone proves little, since a pointer into the original would read the same name.
    // The address shows that the pointer was moved too.
    EXPECT_GE(Addr(c->joints[2].name), lo);
    const ZoGobj *arm = c->parts[0].rigid[1];
    EXPECT_GE(Addr(arm), lo);
    EXPECT_EQ(arm->geom->mtl, c->materials[1]);
    EXPECT_GE(Addr(arm->geom->packet), lo);
    EXPECT_GE(Addr(c->collision->shapes[1].shape), lo);
    // The original goes; the copy stands alone.
    ZoHGobjDestroy(o);
    // Destroying the original released its textures, so a record found here belongs to the copy.
    EXPECT_EQ(ZoTexGetRecords(c->textureIds[0], nullptr, nullptr), 1);
    EXPECT_STREQ(c->parts[1].name, "tail");
    ZoHGobjDestroy(c);
}

TEST_F(HGobj, ACopyKeepsMaterialLinksInsideIt) {
    zotools::GhgModel m = zotools::GhgSampleModel();
    // The link word counts from 1, as the texture field does, so 2 means index 1.
    const uint32_t link = 2; // material 0 links to material 1
    std::memcpy(&m.materials[0][360], &link, 4);
    ZoHGobj *o = Load(zotools::GhgFile(m));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(ZoMtlLinked(o->materials[0]), o->materials[1]);
    uint32_t at = top;
    ZoHGobj *c = ZoHGobjRelocate(o, &at);
    ASSERT_NE(c, nullptr);
    // The copy's material 0 must link to the copy's material 1. A link to the original's would
    // dangle once the original is destroyed.
    EXPECT_EQ(ZoMtlLinked(c->materials[0]), c->materials[1]);
    // Here the copy goes first; the test above destroys the original first. Neither order may
    // disturb the object that is left.
    ZoHGobjDestroy(c);
    ZoHGobjDestroy(o);
}

TEST_F(HGobj, TextureAnimationsAndShadowCastersFollowTheCopy) {
    zotools::GhgModel m = zotools::GhgSampleModel();
    m.texAnims = {{"flicker", "noscript", 1, {0, 0}}};
    m.shadowCasters = {zotools::GhgSampleShadowCaster()};
    // Chains are counted against this starting value, so the test does not rely on none being
    // active beforehand.
    const int chains = ZoTexAnimActiveChains();
    ZoHGobj *o = Load(zotools::GhgFile(m));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->texAnimCount, 1);
    // The model's table holds texture index 0; loading replaces it by the texture's id, cut to 16
    // bits. The material number 1 becomes a pointer in the same way.
    EXPECT_EQ(o->texAnims[0].table[1], int16_t(o->textureIds[0]));
    EXPECT_EQ(o->texAnims[0].mtl, o->materials[1]);
    EXPECT_STREQ(o->texAnims[0].name, "flicker");
    EXPECT_EQ(ZoTexAnimActiveChains(), chains + 1);
    ASSERT_NE(o->shadowCasters, nullptr);
    // Reading sample bytes through the pointer shows that it reaches the right data, not merely
    // some address in the image.
    EXPECT_EQ(static_cast<const uint8_t *>(o->shadowCasters->shapesA)[2], 3);
    EXPECT_EQ(*static_cast<const uint32_t *>(o->shadowCasters->entries[1]), 1u); // the count
    // The list carries no count: a record with this joint value closes it, here right after the
    // single caster.
    EXPECT_EQ(o->shadowCasters[1].joint, ZOHGOBJ_NONE);
    uint32_t at = top;
    ZoHGobj *c = ZoHGobjRelocate(o, &at);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->texAnims[0].table[0], int16_t(c->textureIds[0]));
    EXPECT_EQ(c->texAnims[0].mtl, c->materials[1]);
    EXPECT_GE(Addr(c->shadowCasters->shapesA), Addr(c->imageStart));
    EXPECT_EQ(static_cast<const uint8_t *>(c->shadowCasters->entries[0])[3], 8);
    // The copy runs a chain of its own, so two are active until each object's destruction takes
    // its own away.
    EXPECT_EQ(ZoTexAnimActiveChains(), chains + 2);
    ZoHGobjDestroy(o);
    ZoHGobjDestroy(c);
    EXPECT_EQ(ZoTexAnimActiveChains(), chains);
}

TEST_F(HGobj, RelocatingAHeapObjectIsFatal) {
    ZoHGobj heap{};
    // Loaded objects have ZOHGOBJ_TYPE_BUFFER here. Type 0 makes the relocation stop before it
    // writes anything, which the unchanged address at the end confirms.
    heap.type = 0;
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    uint32_t at = top;
    EXPECT_EQ(ZoHGobjRelocate(&heap, &at), nullptr);
    EXPECT_NE(out.text().find("Attempted to relocate a dynamically allocated HGO"),
              std::string::npos);
    EXPECT_EQ(at, top);
}

// Damaged files are refused with a report naming them.
struct Damage {
    const char *what;
    // Byte offset of the 32-bit word to overwrite. The rest of the sample stays valid, so the
    // refusal must come from this one field.
    size_t at;
    uint32_t value;
};
class HGobjDamaged : public HGobj, public testing::WithParamInterface<Damage> {};

TEST_P(HGobjDamaged, IsRefusedWithAReport) {
    Bytes file = zotools::GhgSampleFile();
    zotools::GhgSetWord(&file, GetParam().at, GetParam().value);
    ExpectRefused(file);
}

// Several values aim at 32-bit wrap-around: 0x40000000 entries of 4 bytes make 2^32, which wraps
// to 0, and an offset of 0xFFFFFFF0 passes zero once 16 is added. The names become test names, for
// which googletest takes letters, digits and underscores, so they hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Fields, HGobjDamaged,
    testing::Values(Damage{"Length", zotools::GHG_LENGTH, 0x100000},
                    Damage{"ShortLength", zotools::GHG_LENGTH, 16},
                    Damage{"TextureCount", zotools::GHG_TEXTURE_COUNT, 0x40000000},
                    Damage{"Textures", zotools::GHG_TEXTURES, 0xFFFFFFF0u},
                    Damage{"MaterialCount", zotools::GHG_MATERIAL_COUNT, 1000},
                    Damage{"Materials", zotools::GHG_MATERIALS, 4},
                    Damage{"JointCount", zotools::GHG_JOINT_COUNT, 200},
                    Damage{"Joints", zotools::GHG_JOINTS, 0x7FFFFFF0},
                    Damage{"JointMapCount", zotools::GHG_JOINT_MAP_COUNT, 255},
                    Damage{"PointCount", zotools::GHG_POINT_COUNT, 90},
                    Damage{"PointMap", zotools::GHG_POINT_MAP, 0x80000000u},
                    Damage{"PartCount", zotools::GHG_PART_COUNT, 250},
                    Damage{"Parts", zotools::GHG_PARTS, 0xFFFFFFFFu},
                    Damage{"Collision", zotools::GHG_COLLISION, 0x10000},
                    Damage{"TexAnimCount", zotools::GHG_TEXANIM_COUNT, 5},
                    Damage{"Shadows", zotools::GHG_SHADOWS, 0x12345670}),
    [](const testing::TestParamInfo<Damage> &i) { return std::string(i.param.what); });

TEST_F(HGobj, AJointNameOrMapEntryOutsideTheImageIsRefused) {
    zotools::GhgModel m = zotools::GhgSampleModel();
    // The sample has joints 0 to 2, and 255 marks an unused map slot; 7 is neither.
    m.jointMap[0] = 7; // no joint 7
    zotest::ConsoleCapture out;
    EXPECT_EQ(Load(zotools::GhgFile(m)), nullptr);
    Bytes file = zotools::GhgSampleFile();
    const uint32_t joints = zotools::GhgWord(file, zotools::GHG_JOINTS);
    // Word 76 of the first joint record is its name offset. The file size is the first offset
    // outside the image, so this tests the exact limit.
    zotools::GhgSetWord(&file, joints + 76, uint32_t(file.size())); // a name past the end
    EXPECT_EQ(Load(file), nullptr);
    EXPECT_NE(out.text().find("joint map"), std::string::npos);
    EXPECT_NE(out.text().find("joint name"), std::string::npos);
}

// The shadow pass reads whole shapes and triangles: counts reaching past
// the image are refused.
TEST_F(HGobj, ShadowCountsBeyondTheirShapesAreRefused) {
    for (int which = 0; which < 2; which++) {
        zotools::GhgModel m = zotools::GhgSampleModel();
        // Model and caster are built afresh in each round, so a round has one damaged count. The
        // second writes the bytes FF FF 00 00, a little-endian 65535, where the triangle count
        // belongs.
        zotools::GhgShadowCaster c = zotools::GhgSampleShadowCaster();
        if (which == 0)
            c.countA = 255;
        else
            c.entries[0].second = {0xFF, 0xFF, 0, 0};
        m.shadowCasters = {c};
        ExpectRefused(zotools::GhgFile(m));
    }
}

TEST_F(HGobj, AShadowListEndingAtOnceIsLeftAlone) {
    zotools::GhgModel m;
    m.shadowCasters = {};
    Bytes file = zotools::GhgFile(m);
    // A list of one closing record whose address words hold offsets.
    const size_t at = file.size();
    // Adds one zero-filled 16-byte record at the end of the file. Byte 15 is then set to 255, the
    // mark that closes a list.
    file.resize(at + 16, 0);
    file[at + 15] = 255;
    file[at + 12] = 1;
    zotools::GhgSetWord(&file, at, 4);
    // The header must point at the new record and the length must grow by its 16 bytes, otherwise
    // the list would lie outside the image.
    zotools::GhgSetWord(&file, zotools::GHG_SHADOWS, uint32_t(at));
    zotools::GhgSetWord(&file, zotools::GHG_LENGTH, uint32_t(file.size()));
    ZoHGobj *o = Load(file);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->shadowCasters, nullptr);
    // The word is still the 4 from the file. Had the closing record been treated as a caster, it
    // would now be the image start plus 4.
    EXPECT_EQ(Addr(o->shadowCasters->shapesA), 4u);
    ZoHGobjDestroy(o);
}

// Queries over the sample: joint 0 at the origin, joint 1 moved along x.
class HGobjQuery : public HGobj {
  protected:
    // The base set-up has to come first, since Load needs the pool. If the load fails, the
    // assertion ends the set-up and googletest skips the test body.
    void SetUp() override {
        HGobj::SetUp();
        o = Load(zotools::GhgSampleFile());
        ASSERT_NE(o, nullptr);
        joints[0] = ZoMtxIdentityConst;
        joints[1] = Translation(1.5f, 0.5f, 0);
        joints[2] = Translation(0, -1.5f, 0);
    }
    void TearDown() override {
        ZoHGobjDestroy(o);
        HGobj::TearDown();
    }
    ZoHGobj *o = nullptr;
    // The current pose, one matrix per joint in object space. Tests change it freely, since the
    // queries take it as an argument and do not keep it in the object.
    VuMtx joints[3];
};

TEST_F(HGobjQuery, AJointMatrixFollowsItsParent) {
    VuMtx out;
    ZoHGobjJointMatrix(o, 0, joints, &out);
    EXPECT_EQ(std::memcmp(&out, &o->joints[0].matrix, 64), 0); // a root: its own
    // Moves the parent alone. Its 10 along y adds to the 0.5 of joint 1 and gives 10.5, while x
    // stays 1.5.
    joints[0] = Translation(0, 10, 0);
    ZoHGobjJointMatrix(o, 1, joints, &out);
    EXPECT_FLOAT_EQ(out.m[3][0], 1.5f);
    EXPECT_FLOAT_EQ(out.m[3][1], 10.5f);
}

TEST_F(HGobjQuery, PointsFollowTheirJointsAndTheObject) {
    const VuMtx m = Translation(0, 0, 100);
    VuMtx out;
    ZoHGobjPointMatrix(o, 0, &m, joints, &out); // "hand" on joint 1
    // Joint 1 contributes 1.5 and the point's own offset the other 1; the object matrix adds the
    // 100 along z.
    EXPECT_FLOAT_EQ(out.m[3][0], 2.5f);
    EXPECT_FLOAT_EQ(out.m[3][1], 0.5f);
    EXPECT_FLOAT_EQ(out.m[3][2], 100.0f);
    VuMtx junk[3];
    // Fills the pose with floats of about 3.4e38. If a point without a joint used any of them, the
    // result could not come out as 1.2.
    std::memset(junk, 0x7F, sizeof junk);
    ZoHGobjPointMatrix(o, 1, &m, junk, &out); // "top": no joint
    EXPECT_FLOAT_EQ(out.m[3][1], 1.2f);
    EXPECT_EQ(ZoHGobjMappedPointMatrixChecked(o, 1, &m, joints, &out), 1);
    EXPECT_FLOAT_EQ(out.m[3][1], 1.2f);
    EXPECT_EQ(ZoHGobjMappedPointMatrixChecked(o, 2, &m, joints, &out), 0); // 255
    EXPECT_EQ(ZoHGobjMappedPointMatrixChecked(o, 3, &m, joints, &out), 0); // past the map
}

TEST_F(HGobjQuery, MappedJointsAreCheckedAgainstTheMap) {
    const VuMtx m = Translation(0, 0, 100);
    // Starts from values no query here would produce, so the comparison below shows that a refused
    // lookup leaves the output untouched.
    VuMtx out = Translation(7, 7, 7);
    const VuMtx before = out;
    // The count itself is the first index past the map.
    EXPECT_EQ(ZoHGobjMappedJointMatrixChecked(o, o->jointMapCount, &m, joints, &out), 0);
    EXPECT_EQ(ZoHGobjMappedJointMatrixChecked(o, 2, &m, joints, &out), 0); // 255
    EXPECT_EQ(std::memcmp(&out, &before, 64), 0);
    EXPECT_EQ(ZoHGobjMappedJointMatrixChecked(o, 3, &m, joints, &out), 1); // joint 2
    EXPECT_FLOAT_EQ(out.m[3][1], -1.5f);
    EXPECT_FLOAT_EQ(out.m[3][2], 100.0f);
}

struct Probe {
    const char *what;
    // The sphere, box and cylinder tests share this signature, so one table can drive all three.
    int (*test)(const ZoHGobj *, const VuMtx *, const float *, float);
    // The point is in world space and r widens the shape. Touching counts as a hit: from the
    // centre (10, 0.5, 0) to y = 3.5 is 3, exactly 2.5 + 0.5, while y = 3.6 is 3.1 away and
    // misses.
    float p[3], r;
    int expected;
};
class HGobjProbe : public HGobjQuery, public testing::WithParamInterface<Probe> {};

TEST_P(HGobjProbe, Answers) {
    // Box and cylinder limits move with the object: x = 12.75 is 2.75 in its space, inside 2.5 +
    // 0.25 but not 2.5 + 0.2. CylinderCorner is 1.2 off in both x and z, about 1.70 from the axis,
    // so it misses the radius of 1.5 although the box would contain it.
    const VuMtx m = Translation(10, 0, 0);
    EXPECT_EQ(GetParam().test(o, &m, GetParam().p, GetParam().r), GetParam().expected);
}

// Sphere radius 2.5 centred 0.5 up; box (-1,-2,-1)-(2.5,1.5,1); cylinder
// radius 1.5 from y = -2 to 1.5; the object at x = 10.
INSTANTIATE_TEST_SUITE_P(
    Shapes, HGobjProbe,
    testing::Values(Probe{"SphereTouching", ZoHGobjSphereTest, {10, 3.5f, 0}, 0.5f, 1},
                    Probe{"SphereOutside", ZoHGobjSphereTest, {10, 3.6f, 0}, 0.5f, 0},
                    Probe{"BoxEdgeGrown", ZoHGobjBoxTest, {12.75f, 0, 0}, 0.25f, 1},
                    Probe{"BoxOutside", ZoHGobjBoxTest, {12.75f, 0, 0}, 0.2f, 0},
                    Probe{"BoxBelow", ZoHGobjBoxTest, {10, -2.5f, 0}, 0.25f, 0},
                    Probe{"CylinderSide", ZoHGobjCylinderTest, {11.5f, 0, 0}, 0, 1},
                    Probe{"CylinderCorner", ZoHGobjCylinderTest, {11.2f, 0, 1.2f}, 0, 0},
                    Probe{"CylinderTop", ZoHGobjCylinderTest, {10, 1.9f, 0}, 0.5f, 1},
                    Probe{"CylinderAbove", ZoHGobjCylinderTest, {10, 2.1f, 0}, 0.5f, 0}),
    [](const testing::TestParamInfo<Probe> &i) { return std::string(i.param.what); });

TEST_F(HGobjQuery, SegmentsAgainstTheSphereAndTheBox) {
    const VuMtx m = Translation(10, 0, 0);
    const float a[3] = {0, 0.5f, 5}, b[3] = {20, 0.5f, 5}, c[3] = {0, 0.5f, 2},
                d[3] = {20, 0.5f, 2};
    EXPECT_EQ(ZoHGobjSegmentSphereTest(o, &m, a, b, 0), 0); // 5 from the centre
    // The line passes 5 from the centre, and 2.5 + 2.6 = 5.1 reaches it.
    EXPECT_EQ(ZoHGobjSegmentSphereTest(o, &m, a, b, 2.6f), 1);
    EXPECT_EQ(ZoHGobjSegmentBoxTest(o, &m, c, d, 0), 0); // passes beside the box
    // The line runs at z = 2 and the box ends at z = 1, so a gap of 1 has to be covered; 1.01 just
    // does.
    EXPECT_EQ(ZoHGobjSegmentBoxTest(o, &m, c, d, 1.01f), 1);
    const float inside[3] = {10, 0, 0}, far[3] = {100, 100, 100};
    EXPECT_EQ(ZoHGobjSegmentBoxTest(o, &m, inside, far, 0), 1);
    // Both ends are outside, one on each side along x, so looking at the ends is not enough and
    // the crossing itself must be found.
    const float e[3] = {0, 0, 0}, f[3] = {20, 0, 0}; // through it along x
    EXPECT_EQ(ZoHGobjSegmentBoxTest(o, &m, e, f, 0), 1);
    // Both ends lie above the box top at y = 1.5. Sharing one outer side rules out a hit without
    // any crossing being worked out.
    const float g[3] = {0, 5, 0}, h[3] = {5, 5, 0}; // both above: a shared bit
    EXPECT_EQ(ZoHGobjSegmentBoxTest(o, &m, g, h, 0), 0);
}

TEST_F(HGobjQuery, CollisionSpheresAreTestedAfterTheBoundingSphere) {
    const VuMtx m = Translation(10, 0, 0);
    float centre[3] = {};
    const float onArm[3] = {12.0f, 0.5f, 0}; // sphere 1: joint 1 + 0.5 along x
    EXPECT_EQ(ZoHGobjCollisionSphereTest(o, &m, joints, onArm, centre, 0.1f), 1);
    // The centre handed back is that of the bounding sphere, not of the collision sphere that was
    // hit. The calls below pass null for it, so it is optional.
    EXPECT_FLOAT_EQ(centre[0], 10.0f);
    EXPECT_FLOAT_EQ(centre[1], 0.5f);
    // The point is 1 from the bounding centre, but 1.5 from sphere 0, which reaches 0.8 + 0.1, and
    // over 2 from sphere 1, which reaches 0.4 + 0.1.
    const float between[3] = {10.0f, 1.5f, 0}; // inside the bounding sphere only
    EXPECT_EQ(ZoHGobjCollisionSphereTest(o, &m, joints, between, nullptr, 0.1f), 0);
    const float away[3] = {20, 0, 0};
    EXPECT_EQ(ZoHGobjCollisionSphereTest(o, &m, joints, away, nullptr, 0.1f), 0);
}

TEST_F(HGobjQuery, CollisionSpheresInWorldSpace) {
    const VuMtx m = Translation(10, 0, 0);
    // Each sphere takes four floats, x, y, z and radius. The bounding sphere comes first, so two
    // listed spheres need room for three; with less the call gives -1.
    float out[12] = {};
    EXPECT_EQ(ZoHGobjGetCollisionSpheres(o, &m, joints, out, 1), -1); // two spheres listed
    ASSERT_EQ(ZoHGobjGetCollisionSpheres(o, &m, joints, out, 3), 3);
    const float expected[12] = {10, 0.5f, 0, 2.5f, 10, 0, 0, 0.8f, 12, 0.5f, 0, 0.4f};
    for (int k = 0; k < 12; k++)
        EXPECT_FLOAT_EQ(out[k], expected[k]) << k;
}

TEST_F(HGobj, WithoutACollisionListOneSphereIsWritten) {
    ZoHGobj *o = Load(zotools::GhgFile(zotools::GhgModel{}));
    ASSERT_NE(o, nullptr);
    const VuMtx m = ZoMtxIdentityConst;
    float out[4];
    // With no list the bounding sphere stands alone, so the pose is not needed and may be null.
    EXPECT_EQ(ZoHGobjGetCollisionSpheres(o, &m, nullptr, out, 1), 1);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(ZoHGobjCollisionSphereTest(o, &m, nullptr, p, nullptr, 0), 1);
    ZoHGobjDestroy(o);
}

// The display-scene form: parts address special handles of the display
// scene's instances, registered with the display lists.
class HGobjDisplay : public HGobj {
  protected:
    void SetUp() override {
        HGobj::SetUp();
        ZoDisplayListsInit();
    }
    // Initialises the lists again while the pool still exists, since a registered scene lies in
    // the pool about to be freed.
    void TearDown() override {
        ZoDisplayListsInit();
        HGobj::TearDown();
    }
    // In this form the words declared as geometry pointers hold addresses of handles instead.
    // Following one as geometry would misread it, so each is cast here first.
    static const ZoHSpecial *Handle(const void *word) {
        return static_cast<const ZoHSpecial *>(word);
    }
};

TEST_F(HGobjDisplay, PartsAddressTheDisplaySceneInstances) {
    // The writer reserves room for the scene record inside the image, so its size must match the
    // structure used at run time.
    static_assert(sizeof(ZoGScn) == zotools::GHG_SCENE_RECORD);
    const Bytes file = zotools::GhgFile(zotools::GhgSampleDisplayModel());
    const int scenes = ZoDisplayListsSceneCount();
    const uint32_t start = top;
    ZoHGobj *o = Load(file);
    ASSERT_NE(o, nullptr);
    const ZoDisplayScene *d = o->displayScene;
    ASSERT_NE(d, nullptr);
    // The display scene is used in place: its address is the image start plus the file's offset,
    // with no separate allocation.
    EXPECT_EQ(Addr(d), Addr(o->imageStart) + zotools::GhgWord(file, zotools::GHG_DISPLAY));
    EXPECT_EQ(ZoDisplayListsSceneCount(), scenes + 1);
    EXPECT_EQ(top, o->imageEnd);
    EXPECT_GT(top, start);
    ASSERT_EQ(d->instanceCount, 3);
    EXPECT_STREQ(d->instances[1].name, "arm");
    // Rigid entries 0 and 1 and the tail's skinned word; all share one scene record.
    const ZoHSpecial *body = Handle(o->parts[0].rigid[0]), *arm = Handle(o->parts[0].rigid[1]),
                     *tail = Handle(o->parts[1].skinned);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(o->parts[0].rigid[2], nullptr);
    EXPECT_EQ(body->instance, &d->instances[0]);
    EXPECT_EQ(arm->instance, &d->instances[1]);
    EXPECT_EQ(tail->instance, &d->instances[2]);
    // The handles have no special of their own, so the name read below has to come from the
    // instance.
    for (const ZoHSpecial *h : {body, arm, tail}) {
        EXPECT_EQ(h->scene, body->scene);
        EXPECT_EQ(h->special, nullptr);
    }
    EXPECT_EQ(body->scene->displayScene, d);
    EXPECT_STREQ(ZoSpecialGetName(arm), "arm");
    // The object's materials, with no bounds and no owning scene.
    EXPECT_EQ(d->materials, o->materials);
    EXPECT_EQ(o->materials[0]->renderState[1], Addr(d->blocks[0]));
    EXPECT_EQ(d->owner, nullptr);
    EXPECT_EQ(d->objectBounds, nullptr);
    EXPECT_EQ(o->materials[1]->texture, o->textureIds[0]);
    for (int i = 0; i < o->materialCount; i++)
        EXPECT_EQ(o->materials[i]->flags & ZOMTL_F_NOT_ANIMATED, 0u) << i;
    ASSERT_EQ(d->slotCount, 1);
    EXPECT_NE(d->slots[0].sortMtl, nullptr);
    // A copy would take the handles for object chains: refused.
    uint32_t at = top;
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoHGobjRelocate(o, &at), nullptr);
    EXPECT_EQ(at, top);
    ZoHGobjDestroy(o);
    // Destroying the object must also take its scene off the lists, or they would keep an address
    // in reusable pool memory.
    EXPECT_EQ(ZoDisplayListsSceneCount(), scenes);
}

// Damaged display-form files: refused with a report naming them, nothing
// left registered, the caller's top where it was.
struct DisplayDamage {
    const char *what;
    // Edits the whole file instead of one fixed word, because these places are found by following
    // offsets from the header.
    void (*damage)(Bytes *file);
};
uint32_t W(const Bytes &f, size_t at) {
    return zotools::GhgWord(f, at);
}
// The first rigid handle of part 0, and the display scene.
size_t FirstHandle(const Bytes &f) {
    // Reads from the inside out: the header gives the part table, the word 4 bytes into the first
    // part gives its rigid table, and that table's first word gives the handle.
    return W(f, W(f, W(f, zotools::GHG_PARTS) + 4));
}
size_t Display(const Bytes &f) {
    return W(f, zotools::GHG_DISPLAY);
}
class HGobjDisplayDamaged : public HGobjDisplay,
                            public testing::WithParamInterface<DisplayDamage> {};

TEST_P(HGobjDisplayDamaged, IsRefusedWithAReport) {
    Bytes file = zotools::GhgFile(zotools::GhgSampleDisplayModel());
    GetParam().damage(&file);
    // Saved before the load, so the checks can show that a refusal leaves neither a registration
    // nor a moved top behind.
    const int scenes = ZoDisplayListsSceneCount();
    const uint32_t start = top;
    ExpectRefused(file);
    EXPECT_EQ(ZoDisplayListsSceneCount(), scenes);
    EXPECT_EQ(top, start);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, HGobjDisplayDamaged,
    testing::Values(
        DisplayDamage{"DisplayPastTheEnd",
                      [](Bytes *f) {
                          // The image length is the first offset past its end.
                          zotools::GhgSetWord(f, zotools::GHG_DISPLAY, W(*f, zotools::GHG_LENGTH));
                      }},
        DisplayDamage{"DisplayOverTheJoints",
                      [](Bytes *f) {
                          // Without parts no handle gets checked, so the overlap with the joints
                          // has to cause the refusal by itself.
                          zotools::GhgSetWord(f, zotools::GHG_PART_COUNT, 0); // no handles
                          zotools::GhgSetWord(f, zotools::GHG_DISPLAY, W(*f, zotools::GHG_JOINTS));
                      }},
        DisplayDamage{"HandleSceneNone",
                      [](Bytes *f) { zotools::GhgSetWord(f, FirstHandle(*f), 0); }},
        DisplayDamage{"HandleSceneOutside",
                      [](Bytes *f) { zotools::GhgSetWord(f, FirstHandle(*f), 0x7FFFFFF0); }},
        DisplayDamage{"HandleSceneOverTheHeader",
                      [](Bytes *f) { zotools::GhgSetWord(f, FirstHandle(*f), 16); }},
        DisplayDamage{"HandleInstanceBetween",
                      [](Bytes *f) {
                          const size_t h = FirstHandle(*f);
                          // Instance records are 208 bytes long, so 4 bytes further is inside the
                          // table but at no record's start. A range check alone would let it
                          // through.
                          zotools::GhgSetWord(f, h + 8, W(*f, h + 8) + 4);
                      }},
        DisplayDamage{"HandleInstancePastTheTable",
                      [](Bytes *f) {
                          const size_t h = FirstHandle(*f);
                          // The handle refers to instance 0 of 3, so 3 * 208 = 624 bytes further
                          // is just past the last record.
                          zotools::GhgSetWord(f, h + 8, W(*f, h + 8) + 3 * 208);
                      }},
        DisplayDamage{"HandleShared",
                      [](Bytes *f) {
                          const size_t table = W(*f, W(*f, zotools::GHG_PARTS) + 4);
                          // Makes joints 0 and 1 of the part name the same handle.
                          zotools::GhgSetWord(f, table + 4, W(*f, table));
                      }},
        DisplayDamage{"InstanceCount",
                      [](Bytes *f) { zotools::GhgSetWord(f, Display(*f) + 108, 0x40000000); }},
        DisplayDamage{"InstanceTable",
                      [](Bytes *f) { zotools::GhgSetWord(f, Display(*f) + 112, 0x10000); }},
        DisplayDamage{"BlockCount", [](Bytes *f) { zotools::GhgSetWord(f, Display(*f) + 76, 9); }},
        DisplayDamage{"ItemList",
                      [](Bytes *f) { zotools::GhgSetWord(f, Display(*f) + 8, 0xFFFF0000u); }},
        DisplayDamage{"ExternalMatrix",
                      [](Bytes *f) {
                          // The table offset counts from the word that holds it, not from the
                          // image start: with d = 0x400 and a word of 0x90, the instances begin at
                          // 0x470 + 0x90 = 0x500.
                          const size_t d = Display(*f), inst = d + 112 + W(*f, d + 112);
                          zotools::GhgSetWord(f, inst + 196, 0x1000);
                      }}),
    [](const testing::TestParamInfo<DisplayDamage> &i) { return std::string(i.param.what); });

} // namespace
