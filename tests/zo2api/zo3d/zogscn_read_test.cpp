/*
 * Drives the scene reader with GSC files, most of them built in memory, and checks the scenes it
 * makes. A test fills a GscWriter chunk by chunk, Load hands the bytes to the reader, and the
 * scene is placed in a pool between top and end, with top moved past what was kept. Good files are
 * checked field by field and the scene is then destroyed; damaged ones must give null, a report
 * and no leftovers. Display-list, texture-animation and renderer state lives outside the scene, so
 * the fixture and the tests put it back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "case_name.h"
#include "fatal_trap.h"
#include "gscfile.h"
#include "gscsample.h"
#include "mtl_fixture.h"
#include "zoanim.h"
#include "zodlist.h"
#include "zorndr.h"
#include "pntfile.h"
#include "samplelevel.h"
#include "relocimage.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomemfile.h"
#include "zospecial.h"
#include "zotex.h"
#include "zotexanm.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A plain material record in the file's form: no texture, no link.
Bytes Material(int32_t texture = -1, uint32_t link = 0) {
    // The record is 464 bytes. The texture is an index from 0 with -1 for none, while the link
    // counts from 1 with 0 for none, so link 1 means material 0.
    Bytes r(464, 0);
    std::memcpy(&r[420], &texture, 4);
    std::memcpy(&r[360], &link, 4);
    const float one = 1.0f;
    std::memcpy(&r[416], &one, 4);
    return r;
}

Bytes Texture() {
    zotools::PntImage im;
    zotools::PntLevel l;
    l.packet = zotools::PntLevelPacket(8, 8, Bytes(256, 0x5A));
    im.levels.push_back(l);
    return zotools::PntFile(im);
}

// A geometry stream: NEXT to its second quadword, then RET.
Bytes Stream() {
    Bytes s;
    zotools::PutTag(&s, zotools::GSC_TAG_NEXT, 0, 16);
    zotools::PutTag(&s, zotools::GSC_TAG_RET, 0, 0);
    return s;
}

class GScn : public zotest::MtlSystem {
  protected:
    static constexpr int kPool = 512 * 1024;
    void SetUp() override {
        MtlSystem::SetUp();
        ZoDisplayListsInit();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        top = Addr(pool_) + 8; // not aligned: the image goes to the next 128
        end = Addr(pool_) + kPool;
    }
    void TearDown() override {
        ZO_FREE(pool_);
        ZoRndrEffectReset();
        ZoDisplayListsInit();
        MtlSystem::TearDown();
    }
    // Addresses are compared as 32-bit words, the width the file's fields have. Other tests copy
    // four bytes straight into a pointer, so these checks count on 32-bit pointers.
    static uint32_t Addr(const void *p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }
    ZoGScn *Load(const Bytes &file) {
        // top is passed by address and moves with each load, so a second load in the same test
        // goes behind the first and shares the one pool.
        return ZoGScnReadFromMem(&top, end, file.data(), int32_t(file.size()));
    }
    // A scene of two textured materials, one object, two instances, names,
    // specials, a spline, bounds and bins.
    void Typical(zotools::GscWriter *w) {
        // The names are collected before NameTable writes them, and later chunks refer to them by
        // the values returned here. Materials name textures, objects name materials, and specials
        // name instances, so each set is written after the one it points into.
        const int32_t door = w->Name("Door_1"), clip = w->Name("ClipPass_12"),
                      path = w->Name("path"), bin = w->Name("Lights");
        w->NameTable();
        w->TextureSet({{Texture()}, {Texture(), 12}});
        w->MaterialSet({Material(1), Material(-1, 1)});
        zotools::GscObject o;
        o.geoms = {{0, Stream()}, {1, Stream()}};
        o.min = {-1, -2, -3};
        o.max = {1, 2, 3};
        w->ObjectSet({o});
        zotools::GscInstance a, b;
        a.matrix[12] = 5;
        w->InstanceSet({a, b});
        w->SpecialSet({{0, door}, {1, clip}});
        w->SplineSet({{path, {{1, 2, 3}, {4, 5, 6}}}});
        w->BoundsSet({{0, 0, 0, 1}, {5, 0, 0, 1}}, {{}, {}});
        w->BinHeader({bin});
        w->Bin({1, 2, 3, 4});
    }
    uint8_t *pool_ = nullptr;
    uint32_t top = 0, end = 0;
};

TEST_F(GScn, HeaderOnlyGivesAnEmptyScene) {
    const uint32_t start = top;
    ZoGScn *s = Load(zotools::GscWriter().Bytes());
    ASSERT_NE(s, nullptr);
    // Static storage is zeroed whole, padding included, which makes the bytewise comparison fair.
    static const ZoGScn empty{};
    EXPECT_EQ(std::memcmp(s, &empty, sizeof empty), 0);
    // The image on the next 128, the record behind its 16 bytes.
    const uint32_t image = (start + 127) & ~127u;
    EXPECT_EQ(Addr(s), image + 16);
    EXPECT_EQ(top, (Addr(s + 1) + 15) & ~15u);
    ZoGScnDestroy(s);
}

TEST_F(GScn, NoFreeMemoryFileIsAFailureNotAnEmptyScene) {
    static uint8_t byte;
    std::vector<ZoFileHandle> held;
    // Opening memory files until the call returns 0 uses up the free ones. The reader then gets
    // none for its own use and must return null with a message, not a scene without contents.
    while (ZoFileHandle f = ZoMemFileOpen(&byte, 1, 0))
        held.push_back(f);
    zotest::ConsoleCapture out;
    EXPECT_EQ(Load(zotools::GscWriter().Bytes()), nullptr);
    for (ZoFileHandle f : held)
        ZoMemFileClose(f);
    EXPECT_NE(out.text().find("no free memory file"), std::string::npos);
    ZoGScn *s = Load(zotools::GscWriter().Bytes());
    EXPECT_NE(s, nullptr);
    ZoGScnDestroy(s);
}

TEST_F(GScn, UnknownChunksAndNegativeSizesAreStepped) {
    zotools::GscWriter w;
    w.Chunk("ODD1", Bytes(13, 0xEE));
    const int32_t name = w.Name("only");
    // The name table is written by hand: a byte count of 5, then "only" with its closing zero. The
    // special below gets its name from here, so this chunk must be read and not merely stepped
    // over.
    std::vector<uint8_t> table = {5, 0, 0, 0, 'o', 'n', 'l', 'y', 0};
    w.Chunk("NTBL", table, true);
    w.Chunk("MS03", Bytes(40, 0xEE));
    zotools::GscInstance i;
    w.InstanceSet({i});
    w.SpecialSet({{0, name}});
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->instanceCount, 1);
    ASSERT_EQ(s->specialCount, 1);
    EXPECT_STREQ(s->specials[0].name, "only");
    EXPECT_EQ(s->instances[0].flags & ZOGSCN_INST_VISIBLE, ZOGSCN_INST_VISIBLE);
    ZoGScnDestroy(s);
}

TEST_F(GScn, ATypicalSceneLoadsWithItsTables) {
    zotools::GscWriter w;
    Typical(&w);
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->textureCount, 2);
    // Texture ids start above 0, which leaves 0 to mean no texture, as material 1 shows below.
    EXPECT_GT(s->textureIds[0], 0);
    ASSERT_EQ(s->materialCount, 2);
    EXPECT_EQ(s->materials[0]->texture, s->textureIds[1]);
    EXPECT_EQ(s->materials[1]->texture, 0);
    EXPECT_EQ(ZoMtlLinked(s->materials[1]), s->materials[0]);
    EXPECT_EQ(ZoMtlLinked(s->materials[0]), nullptr);
    ASSERT_EQ(s->objectCount, 1);
    const ZoGobj *g = s->objects[0];
    ASSERT_NE(g->geom, nullptr);
    ASSERT_NE(g->geom->next, nullptr);
    EXPECT_EQ(g->geom->next->mtl, s->materials[1]);
    EXPECT_EQ(Addr(g->geom->packet) & 127, 0u);
    const uint32_t *tag = static_cast<const uint32_t *>(g->geom->packet);
    EXPECT_EQ(tag[1], Addr(tag) + 16); // the NEXT offset became an address
    // The bounds of 1, 2 and 3 to each side of the origin have their corners at 1 + 4 + 9 = 14
    // squared. The centre is the origin, so both radii agree.
    EXPECT_FLOAT_EQ(g->centreRadiusSq, 14);
    EXPECT_FLOAT_EQ(g->originRadiusSq, 14);
    ASSERT_EQ(s->instanceCount, 2);
    ASSERT_EQ(s->specialCount, 2);
    EXPECT_STREQ(s->specials[0].name, "Door_1");
    // Matrix word 12 of the file is row 3, column 0, the x translation.
    EXPECT_EQ(s->specials[0].base[3][0], 5.0f);
    EXPECT_EQ(reinterpret_cast<void *>(s->specials[1].instance), &s->instances[1]);
    // The number in the special's name, ClipPass_12, is stored times 16 in the instance it names.
    // Door_1 ends in a number too, but its instance stays at 0.
    EXPECT_EQ(s->instances[1].clipPass, 12 * 16); // the clip-pass fix-up ran
    EXPECT_EQ(s->instances[0].clipPass, 0);
    ASSERT_EQ(s->splineCount, 1);
    EXPECT_EQ(s->splines[0].count, 2);
    EXPECT_EQ(s->splines[0].stride, 12);
    EXPECT_STREQ(s->splines[0].name, "path");
    EXPECT_EQ(s->splines[0].points[5], 6.0f);
    EXPECT_EQ(s->boundsCount, 2);
    EXPECT_EQ(s->spheres[4], 5.0f);
    EXPECT_EQ(ZoGScnFindBin(s, "LIGHTS"), s->bins[0]);
    EXPECT_EQ(ZoGScnFindBin(s, "none"), nullptr);
    EXPECT_EQ(ZoGScnFindBin(nullptr, "Lights"), nullptr);
    EXPECT_LE(top, end);
    ZoGScnDestroy(s);
}

TEST_F(GScn, ALaterObjectSetReplacesAnEarlierOne) {
    zotools::GscWriter w;
    w.ObjectSet({zotools::GscObject{}, zotools::GscObject{}});
    // The second set is empty and the count falls from 2 to 0, so sets are not added together.
    w.ObjectSet({});
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->objectCount, 0);
    ZoGScnDestroy(s);
}

TEST_F(GScn, ASecondTexAnimSetIsIgnored) {
    zotools::GscWriter w;
    w.Chunk("TAS0", Bytes(12, 0));
    w.Chunk("TAS0", Bytes(12, 0));
    zotest::ConsoleCapture out;
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    EXPECT_NE(out.text().find("More than one texanimset - ignoring"), std::string::npos);
    ZoGScnDestroy(s);
}

TEST_F(GScn, TexAnimHoldersGetInstancesAndRunWhileTheSceneLives) {
    ZoTexAnimInit();
    alignas(4) uint8_t room[1024];
    uint8_t *cursor = room;
    zotest::WriteHostFile("GLOW.TAS", "scriptname Glow\ntex 1\nend\n");
    // The script is assembled into room, with cursor as the write position. The file is written as
    // GLOW.TAS and opened as glow.tas, so the lookup has to ignore case.
    ASSERT_NE(ZoTexAnimAssemble("glow.tas", &cursor, room + sizeof room), nullptr);
    std::filesystem::remove(zotest::HostRoot() + "/GLOW.TAS");
    zotools::GscWriter w;
    const int32_t name = w.Name("panel"), glow = w.Name("glow");
    w.NameTable();
    w.TextureSet({{Texture()}, {Texture()}});
    w.MaterialSet({Material(0)});
    Bytes tas = {1, 0, 0, 0, 0, 0, 0, 0};
    // The holder's name offset is at 24 and its script's at 28; both refer to the scene's name
    // table. The stored "glow" must match the script's own "Glow" in spite of the case.
    Bytes holder(32, 0);
    holder[12] = 2; // frames 0 and 1
    std::memcpy(&holder[24], &name, 4);
    std::memcpy(&holder[28], &glow, 4);
    tas.insert(tas.end(), holder.begin(), holder.end());
    tas.insert(tas.end(), {0, 0, 0, 0, 0, 0, 1, 0});
    w.Chunk("TAS0", tas);
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    ZoTexAnimHolder *h = ZoTexAnimFindHolder(static_cast<ZoTexAnimHolder *>(s->texAnims), "PANEL");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->instance, nullptr);
    EXPECT_EQ(ZoTexAnimActiveChains(), 1);
    // The script's "tex 1" picks frame 1, which is texture 1 of the set, so one update moves
    // material 0 off the texture 0 it was built with.
    ZoTexAnimUpdate(0.1f);
    EXPECT_EQ(s->materials[0]->texture, s->textureIds[1]);
    ZoGScnDestroy(s);
    // Destroying the scene has to stop the chain, which would otherwise go on changing a material
    // that is gone.
    EXPECT_EQ(ZoTexAnimActiveChains(), 0);
    // The assembled script lies in the local room, so the animation state is reset before the
    // buffer goes out of scope.
    ZoTexAnimInit();
}

// A relocatable image of one pointer at its start to a marked word.
Bytes PointerImage(uint32_t mark) {
    zotools::RelocImageWriter r;
    const size_t field = r.AddWord(0), target = r.AddWord(mark);
    r.Pointer(field, target);
    return r.Image();
}

// Files that a reader must refuse: each breaks one index, offset or chain.
struct Hostile {
    const char *what;
    std::function<void(zotools::GscWriter *)> write;
    const char *report = nullptr; // what the refusal names, where given
    const char *cut = nullptr;    // the first chunk of this id cut to cutTo bytes, filler and all
    size_t cutTo = 0;
};

class GScnHostile : public GScn, public testing::WithParamInterface<Hostile> {};

// Builds the file, shortens the chunk named by cut if one is given, and loads it. The refusal must
// leave things as they were: top raised by the alignment step alone, the block depth back at its
// resting value of 1 and no display scene registered.
TEST_P(GScnHostile, IsRefusedWithAReport) {
    zotools::GscWriter w;
    GetParam().write(&w);
    Bytes file = w.Bytes();
    for (const zotools::GscChunkAt &c : zotools::GscChunksOf(file))
        if (GetParam().cut && !std::memcmp(&c.id, GetParam().cut, 4)) {
            file = zotools::GscResizeChunk(file, c, GetParam().cutTo);
            // The chunk positions belong to the file before the cut, so the loop ends with the
            // first match.
            break;
        }
    const uint32_t start = top;
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    EXPECT_EQ(Load(file), nullptr);
    EXPECT_NE(out.text().find("GSC file refused"), std::string::npos) << out.text();
    if (GetParam().report) {
        EXPECT_NE(out.text().find(GetParam().report), std::string::npos) << out.text();
    }
    EXPECT_EQ(top, (start + 127) & ~127u); // nothing kept
    EXPECT_EQ(ZoFileBlockReadDepth(), 1);  // no block left open
    EXPECT_EQ(ZoDisplayListsSceneCount(), 0);
}

Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t v : words)
        for (int k = 0; k < 4; k++)
            b.push_back(uint8_t(v >> (8 * k)));
    return b;
}

// A display list whose TXTRLOAD item calls a chain of one REF (count,
// address word as stored) and a RET.
zotools::SelfRelImage UploadImage(uint32_t qwc, uint32_t address) {
    size_t items;
    zotools::SelfRelImage d = zotools::DisplaySceneImage(
        {{zotools::GscItemWord(zotools::GSC_ITEM_TXTRLOAD, zotools::GSC_TAG_CALL), 0}}, &items);
    // The chain is two quadwords, the REF and the RET. The REF's address goes in exactly as given,
    // not through Pointer, so a case can aim it outside the file.
    const size_t chain = d.Reserve(32, 16);
    d.Set(chain, zotools::GSC_TAG_REF << 28 | qwc);
    d.Set(chain + 4, address);
    d.Set(chain + 16, zotools::GSC_TAG_RET << 28);
    d.Pointer(items + 4, chain);
    return d;
}

// A display scene of instances whose external words are the given values,
// instance i placed at x = 10 i; with lod, each has one level calling item
// "item" through block 0.
zotools::SelfRelImage DisplayInstances(const std::vector<uint32_t> &externals, int item = -1,
                                       size_t *instAt = nullptr) {
    zotools::SelfRelImage d = zotools::DisplaySceneImage(
        {{zotools::GscItemWord(zotools::GSC_ITEM_GEOMCALL, zotools::GSC_TAG_CALL), 0}});
    // An instance record is 208 bytes, with the x translation at 48, a pointer to its levels at
    // 176, one to their distances at 188 and the external word at 196.
    const size_t inst = d.Reserve(208 * externals.size(), 16);
    for (size_t i = 0; i < externals.size(); i++) {
        d.SetFloat(inst + 208 * i + 48, 10.0f * float(i));
        d.Set(inst + 208 * i + 196, externals[i]);
        if (item >= 0) {
            // A level record is a count, a pointer to block numbers and one to item numbers. The
            // block entry is left at 0, thus block 0; only the item is chosen.
            const size_t lod = d.Reserve(12), blocks = d.Reserve(4), items = d.Reserve(4);
            d.Pointer(inst + 208 * i + 176, lod);
            d.Set(lod, 1);
            d.Pointer(lod + 4, blocks);
            d.Pointer(lod + 8, items);
            d.Set(items, uint32_t(item));
        }
    }
    // The fields at 108 and 112 of the display scene are the instance count and the pointer to the
    // array.
    d.Set(108, uint32_t(externals.size()));
    d.Pointer(112, inst);
    if (instAt)
        *instAt = inst;
    return d;
}

// The one-block display scene over a plain material. fault 1: the program
// item is missing; 2: the record runs past the image; 3: the block names
// another scene; 4: the block lies over the display scene's own record; 5:
// the slot names another scene; 6: the block's start item is the slot.
void BlockScene(zotools::GscWriter *w, int fault = 0) {
    zotools::DisplayBlockParts at;
    zotools::SelfRelImage d = zotools::DisplayBlockSceneImage(&at);
    // Each item is 16 bytes, so items + 4 * 16 is the fifth, the place of the material's program.
    if (fault == 1)
        d.Set(at.items + 4 * 16, zotools::GscItemWord(zotools::GSC_ITEM_DUMMY));
    if (fault == 2)
        d.Pointer(128, d.bytes().size() - 4);
    if (fault == 3)
        d.Pointer(at.block, at.record);
    if (fault == 5)
        d.Pointer(at.slot + 28, at.record);
    if (fault == 6)
        d.Pointer(at.block + 16, at.slot);
    if (fault == 4) {
        // A one-entry block table pointing at offset 60, inside the display scene's own fields, is
        // put in place of the real table at 84.
        const size_t table = d.Reserve(4);
        d.Pointer(table, 60);
        d.Pointer(84, table);
    }
    w->MaterialSet({Material()});
    w->DisplayList(d);
}

// A last chunk of head words (a count among them) and the records' bytes,
// ending a word before the records do: the count fits what follows it, the
// records do not fit what follows the words after it.
Hostile CutShort(const char *what, const char (&id)[5], std::initializer_list<uint32_t> head,
                 Bytes records, void (*before)(zotools::GscWriter *) = nullptr) {
    // With INST, the head {1, 0} and an 80-byte record make 88 bytes, cut to 84. Behind the count
    // there are 80 bytes, enough for one record, so a check made there passes; behind the second
    // head word only 76 remain. The reader has to measure from where the records really start.
    Bytes contents = Words(head);
    contents.insert(contents.end(), records.begin(), records.end());
    // The lambda runs long after this call, so it takes copies of the contents and the id. The id
    // is also kept as a pointer in the result, which holds because the callers pass string
    // literals.
    const std::string chunk = id;
    return {what,
            [=](zotools::GscWriter *w) {
                if (before)
                    before(w);
                w->Chunk(chunk, contents);
            },
            "data past the chunk's end", id, contents.size() - 4};
}

// The first string also names the test, so two cases may not share one. A case without a report
// text is only held to the general refusal message.
const Hostile hostile[] = {
    CutShort("instances cut short", "INST", {1, 0}, Bytes(80, 0)),
    CutShort("materials cut short", "MS02", {1, 0}, Material()),
    CutShort("specials cut short", "SPEC", {1, 0}, Bytes(80, 0),
             [](zotools::GscWriter *w) { w->InstanceSet({zotools::GscInstance{}}); }),
    CutShort("texture-animation holders cut short", "TAS0", {1, 0}, Bytes(32, 0)),
    CutShort("animation table cut short", "ALA3", {1, 0}, Bytes(4, 0)),
    CutShort("animation library cut short", "ALIB", {1, 0}, Bytes(4, 0)),
    CutShort("bounds boxes cut short", "BNDS", {0, 1, 0, 0}, Bytes(48, 0)),
    CutShort("prelight lights cut short", "PLGT", {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0},
             Bytes(48, 0)),
    {"animation field past the chunk",
     [](zotools::GscWriter *w) {
         w->AnimTable({zotools::Ani4Image(1, {60, 0, 0, 4096, 0, 0}, 64)});
     },
     "animation image outside its chunk"},
    {"animation presence bytes past the chunk",
     [](zotools::GscWriter *w) {
         // The presence bytes start at 60 of 64, which leaves four, too few for the 200 given as
         // first argument.
         w->AnimTable({zotools::Ani4Image(200, {0, 0, 0, 0, 60, 0}, 64)});
     },
     "animation image outside its chunk"},
    {"animation header cut short",
     [](zotools::GscWriter *w) {
         w->AnimTable({Words({ZOANIM_ANI4, 1})});
     },
     "animation image outside its chunk"},
    {"animation record outside",
     [](zotools::GscWriter *w) {
         // Ani3Image saves its addresses against base 0x1000. Byte 8 is the low byte of the
         // record's address, so 0xF0 makes it 0x10F0, 240 bytes into an image of 36.
         Bytes a = zotools::Ani3Image(0x1000, {0, 0, 0}, 36);
         a[8] = 0xF0; // the record's saved address far behind the image
         w->AnimTable({a});
     },
     "animation image outside its chunk"},
    {"animation record over its header",
     [](zotools::GscWriter *w) {
         Bytes a = zotools::Ani3Image(0x1000, {0, 0, 0}, 36);
         // 0x1004 is inside the image but within the 12 bytes of its header, so a range check
         // against the image alone does not find it.
         a[8] = 4; // base + 4
         w->AnimTable({a});
     },
     "animation image outside its chunk"},
    {"animation table past the image",
     [](zotools::GscWriter *w) {
         w->Chunk("ALA3", Words({1, 0, 0x100000}));
     },
     "offset outside the image"},
    {"animation image fixed up twice",
     [](zotools::GscWriter *w) {
         // Both words name the one image: the second fix-up would move its
         // addresses out of the chunk.
         Bytes c = Words({2, 0, 8, 4});
         const Bytes a = zotools::Ani4Image(1, {60, 0, 0, 0, 0, 0}, 64);
         c.insert(c.end(), a.begin(), a.end());
         w->Chunk("ALA3", c);
     },
     "animation image outside its chunk"},
    {"second physics image cut before its table",
     [](zotools::GscWriter *w) { w->Chunk("KVO2", PointerImage(1)); }, "bad relocatable image",
     "KVO2", 8},
    {"texture index", [](zotools::GscWriter *w) { w->MaterialSet({Material(3)}); }},
    {"link", [](zotools::GscWriter *w) { w->MaterialSet({Material(-1, 9)}); }},
    {"link loop",
     [](zotools::GscWriter *w) {
         // Links count from 1: material 0 links to material 1, which links back to 0. Following
         // the chain without a limit would not end.
         w->MaterialSet({Material(-1, 2), Material(-1, 1)});
     }},
    {"link above the set", [](zotools::GscWriter *w) { w->MaterialSet({Material(-1, 65536)}); }},
    {"link of a link above the set",
     [](zotools::GscWriter *w) {
         // The link of material 0 is good; the bad one is met a step later, on material 1.
         w->MaterialSet({Material(-1, 2), Material(-1, 0x10000000)});
     },
     "linked material outside the material set"},
    {"geometry material",
     [](zotools::GscWriter *w) {
         zotools::GscObject o;
         o.geoms = {{2, Stream()}};
         w->ObjectSet({o});
     }},
    {"NEXT out of the stream",
     [](zotools::GscWriter *w) {
         w->MaterialSet({Material()});
         Bytes s;
         zotools::PutTag(&s, zotools::GSC_TAG_NEXT, 0, 4096);
         zotools::GscObject o;
         o.geoms = {{0, s}};
         w->ObjectSet({o});
     }},
    {"NEXT loop",
     [](zotools::GscWriter *w) {
         w->MaterialSet({Material()});
         Bytes s;
         zotools::PutTag(&s, zotools::GSC_TAG_NEXT, 0, 16);
         // The second NEXT leads back to offset 0. Both targets are within the stream, so a range
         // check alone does not find the loop.
         zotools::PutTag(&s, zotools::GSC_TAG_NEXT, 0, 0);
         zotools::GscObject o;
         o.geoms = {{0, s}};
         w->ObjectSet({o});
     }},
    {"object count",
     [](zotools::GscWriter *w) {
         // Multiplied by a record size this count overflows 32 bits, so the test of the count
         // against the bytes left has to hold for it as well.
         w->Chunk("OBJ0", Words({0x7FFFFFFF, 0}));
     }},
    {"instance object",
     [](zotools::GscWriter *w) {
         w->ObjectSet({});
         zotools::GscInstance i;
         i.object = 1;
         w->InstanceSet({i});
     }},
    {"special instance",
     [](zotools::GscWriter *w) {
         w->Name("x");
         w->NameTable();
         w->SpecialSet({{0, 0}});
     }},
    {"name offset",
     [](zotools::GscWriter *w) {
         w->Name("x");
         w->NameTable();
         w->InstanceSet({zotools::GscInstance{}});
         w->SpecialSet({{0, 40}});
     }},
    {"stray external matrix",
     [](zotools::GscWriter *w) {
         zotools::GscInstance i;
         i.external = 0x100;
         w->InstanceSet({i});
     }},
    {"animated instance",
     [](zotools::GscWriter *w) {
         w->InstanceSet({zotools::GscInstance{}});
         // Mode 1 lists instance numbers, and the one instance here is number 0.
         w->InstAnimBlock(1, {3});
     }},
    {"spline points",
     [](zotools::GscWriter *w) {
         w->Chunk("SST0", Words({1, 8, 900, 0}));
     }},
    {"light sets",
     [](zotools::GscWriter *w) {
         w->Chunk("PLGT", Words({0, 0, 0, 0, 0, 5, 0, 0}));
     }},
    {"bins",
     [](zotools::GscWriter *w) {
         w->Bin({1, 2, 3, 4});
     }},
    {"colour-mix destination",
     [](zotools::GscWriter *w) {
         zotools::GscObject o;
         o.colourMix = Words({0x7FFFFF00, 1, 0, 0, 0, 0});
         w->ObjectSet({o}, true);
     }},
    {"display items off the image",
     [](zotools::GscWriter *w) {
         zotools::SelfRelImage d = zotools::DisplaySceneImage({});
         d.Set(8, 0x100000);
         w->DisplayList(d);
     }},
    {"display item material",
     [](zotools::GscWriter *w) {
         w->DisplayList(
             zotools::DisplaySceneImage({{zotools::GscItemWord(zotools::GSC_ITEM_MTL), 0}}));
     }},
    {"second texture set",
     [](zotools::GscWriter *w) {
         w->TextureSet({{Texture()}});
         w->TextureSet({{Texture()}});
     },
     "second texture set"},
    {"second material set",
     [](zotools::GscWriter *w) {
         w->MaterialSet({Material()});
         w->MaterialSet({Material()}, "MS02");
     },
     "second material set"},
    {"second display list",
     [](zotools::GscWriter *w) {
         w->DisplayList(zotools::DisplaySceneImage({}));
         w->DisplayList(zotools::DisplaySceneImage({}));
     },
     "second display list"},
    {"chunk off a word",
     [](zotools::GscWriter *w) {
         // Resized to 2 bytes of contents, this chunk makes the next one begin at a position that
         // is no multiple of 4.
         w->Chunk("ODD1", {});
         w->InstanceSet({zotools::GscInstance{}});
     },
     "chunk not word-aligned", "ODD1", 2},
    {"display blocks",
     [](zotools::GscWriter *w) {
         zotools::SelfRelImage d = zotools::DisplaySceneImage({});
         d.Set(76, 3);
         w->DisplayList(d);
     }},
    {"display chain",
     [](zotools::GscWriter *w) {
         size_t items;
         zotools::SelfRelImage d = zotools::DisplaySceneImage(
             {{zotools::GscItemWord(zotools::GSC_ITEM_DUMMY, zotools::GSC_TAG_NEXT), 0}}, &items);
         // The DUMMY's chain: a NEXT to itself, forever.
         const size_t chain = d.Reserve(16, 16);
         d.Set(chain, zotools::GSC_TAG_NEXT << 28);
         d.Set(chain + 4, 0);
         d.Pointer(items + 4, chain);
         w->DisplayList(d);
     }},
    {"texture upload before the file",
     [](zotools::GscWriter *w) { w->DisplayList(UploadImage(1, 0x80000000u)); }},
    {"texture upload past the file",
     [](zotools::GscWriter *w) { w->DisplayList(UploadImage(0xFFFF, uint32_t(-16))); }},
    {"display instance's record",
     [](zotools::GscWriter *w) {
         // The block set has one record, number 0, but the instance asks for number 1.
         w->DisplayList(DisplayInstances({1}));
         w->InstAnimBlock(0, {0});
     }},
    {"attached-block count",
     [](zotools::GscWriter *w) {
         w->InstanceSet({zotools::GscInstance{}});
         w->Chunk("IABL", Words({5, 1, 0, 0}));
     }},
    {"instance-id count",
     [](zotools::GscWriter *w) {
         // Four times this count wraps round to -4 in 32 bits, so a check on the product alone
         // could let it through.
         w->Chunk("INID", Words({0xFFFFFFFF, 0}));
     }},
    {"display instance's geometry item",
     [](zotools::GscWriter *w) { w->DisplayList(DisplayInstances({0xFFFFFFFF}, 7)); }},
    {"display instance's level distances",
     [](zotools::GscWriter *w) {
         size_t inst;
         zotools::SelfRelImage d = DisplayInstances({0xFFFFFFFF}, -1, &inst);
         const std::vector<float> endless(300, 100.0f); // never closed by a 0
         d.Pointer(inst + 188, d.Add(endless.data(), endless.size() * 4));
         w->DisplayList(d);
     }},
    {"display instance's distances off a word",
     [](zotools::GscWriter *w) {
         size_t inst;
         zotools::SelfRelImage d = DisplayInstances({0xFFFFFFFF}, -1, &inst);
         d.Pointer(inst + 188, d.Reserve(8) + 2);
         w->DisplayList(d);
     },
     "record not aligned for its type"},
    {"material packet", [](zotools::GscWriter *w) { BlockScene(w, 1); }},
    {"render-state record", [](zotools::GscWriter *w) { BlockScene(w, 2); }},
    {"block scene", [](zotools::GscWriter *w) { BlockScene(w, 3); }},
    {"block over the display scene", [](zotools::GscWriter *w) { BlockScene(w, 4); },
     "display block over the display scene"},
    {"slot of another scene", [](zotools::GscWriter *w) { BlockScene(w, 5); },
     "material slot of another scene"},
    {"block start on the slot", [](zotools::GscWriter *w) { BlockScene(w, 6); },
     "display-scene records share bytes"},
    {"portal counts",
     [](zotools::GscWriter *w) {
         w->Chunk("PORT", Words({1, 5, 0, 0}));
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, GScnHostile, testing::ValuesIn(hostile), zotest::NameByWhat());

// Outer blocks that are refused or oversized leave no block open: a good
// file read next loads whole.
// The physics images are relocated in place and kept for their readers.
TEST_F(GScn, PhysicsImagesAreRelocatedAndKept) {
    zotools::GscWriter w;
    w.Chunk("KOVO", PointerImage(0x4B4F564F));
    w.Chunk("KVO2", PointerImage(0x4B564F32));
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    const struct {
        void *image;
        uint32_t mark;
    } kept[] = {{s->physics, 0x4B4F564F}, {s->physics2, 0x4B564F32}};
    for (const auto &k : kept) {
        ASSERT_NE(k.image, nullptr);
        // The image's first word is now a pointer to its second, which holds the mark. The two
        // marks differ, which shows that neither image landed in the other's field.
        const uint32_t *target = *static_cast<uint32_t *const *>(k.image);
        EXPECT_EQ(target, static_cast<uint32_t *>(k.image) + 1);
        EXPECT_EQ(*target, k.mark);
    }
    ZoGScnDestroy(s);
}

TEST_F(GScn, AnOddOuterBlockLeavesTheNextLoadWhole) {
    struct Case {
        const char *what;
        std::function<void(Bytes *)> edit;
        bool loads;
    } cases[] = {
        {"wrong outer id", [](Bytes *f) { (*f)[0] = 'X'; }, false},
        {"outer size of 2^31",
         [](Bytes *f) {
             // Only the 16-byte outer header is left, with a size whose top bit is set: read as
             // signed it is negative.
             f->resize(16);
             const uint32_t size = 0x80000000u;
             std::memcpy(f->data() + 4, &size, 4);
         },
         false},
        {"outer end inside the first chunk's header",
         [](Bytes *f) {
             // The outer header takes 16 bytes and a chunk header 8, so an end at 20 lies halfway
             // through the first chunk's header.
             const uint32_t size = 20;
             std::memcpy(f->data() + 4, &size, 4);
         },
         false},
        {"chunk size below its header", // no contents: the next header follows it
         [](Bytes *f) {
             // A chunk's size counts its own 8-byte header, so 4 is below the least possible. The
             // first chunk's size word is at 16 + 4.
             const uint32_t size = 4;
             std::memcpy(f->data() + 16 + 4, &size, 4);
         },
         false},
        {"chunk size of 2^31",
         [](Bytes *f) {
             const uint32_t size = 0x80000000u;
             std::memcpy(f->data() + 16 + 4, &size, 4); // the names would run to the outer end
         },
         false},
    };
    zotools::GscWriter good;
    Typical(&good);
    const Bytes whole = good.Bytes();
    for (const Case &c : cases) {
        Bytes file = whole;
        c.edit(&file);
        zotest::ConsoleCapture out;
        zotest::FatalTrap trap;
        ZoGScn *odd = Load(file);
        EXPECT_EQ(odd != nullptr, c.loads) << c.what << out.text();
        // Destroy accepts the null of a refused load. Loading the good file straight after shows
        // whether the refused read left a block open or a set half taken.
        ZoGScnDestroy(odd);
        EXPECT_EQ(ZoFileBlockReadDepth(), 1) << c.what;
        ZoGScn *s = Load(whole);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->objectCount, 1) << c.what;
        EXPECT_EQ(s->instanceCount, 2) << c.what;
        ZoGScnDestroy(s);
    }
}

// Copies the word out with no demand on alignment and returns it in the form Words gives, so both
// sides of a check compare directly.
Bytes Field(const void *image, int offset) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t *>(image) + offset, 4);
    return Words({v});
}

TEST_F(GScn, AnimationImagesAreFixedUpInPlace) {
    zotools::GscWriter w;
    Bytes ani5 = Words({ZOANIM_ANI5, 0, 0, 0});
    ani5.resize(64, 0);
    ani5[40] = 60; // a V3 address field left alone
    // The empty second entry stands for an animation that is not there and must load as null, with
    // its place in the table kept.
    w.AnimTable({zotools::Ani4Image(2, {60, 0, 64, 68, 72, 76}, 80),
                 {},
                 zotools::Ani3Image(0x1000, {24, 0, 28}, 40),
                 ani5});
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->animCount, 4);
    const uint32_t v3 = Addr(s->anims[0]), a3 = Addr(s->anims[2]);
    EXPECT_EQ(s->anims[1], nullptr);
    // V3 data: every non-zero field moves by the data's address.
    EXPECT_EQ(Field(s->anims[0], 36), Words({v3 + 60}));
    // A field of 0 means no data and must stay 0; moved like the others it would point at the
    // image's start.
    EXPECT_EQ(Field(s->anims[0], 40), Words({0}));
    EXPECT_EQ(Field(s->anims[0], 56), Words({v3 + 76}));
    // "ANI3": the record and its tables by the image's address less its saved base.
    EXPECT_EQ(Field(s->anims[2], 8), Words({a3 + 12}));
    EXPECT_EQ(Field(s->anims[2], 24), Words({a3 + 24}));
    EXPECT_EQ(Field(s->anims[2], 28), Words({0}));
    EXPECT_EQ(Field(s->anims[2], 32), Words({a3 + 28}));
    EXPECT_EQ(Field(s->anims[3], 40), Words({60}));
    ZoGScnDestroy(s);
}

TEST_F(GScn, TheLaterAnimationChunkWins) {
    const Bytes lib(16, 0);
    const Bytes v3 = zotools::Ani4Image(1, {}, 60);
    for (bool libraryLast : {false, true}) {
        zotools::GscWriter w;
        if (libraryLast) {
            w.AnimTable({v3});
            w.AnimTable({lib, lib}, "ALIB");
        } else {
            w.AnimTable({lib, lib}, "ALIB");
            w.AnimTable({v3});
        }
        ZoGScn *s = Load(w.Bytes());
        ASSERT_NE(s, nullptr);
        // The count is 2 for the library and 1 for the table, so the later chunk replaced the
        // earlier one. The first word tells them apart as well: the library entries are zeros, the
        // V3 image starts with its mark.
        EXPECT_EQ(s->animCount, libraryLast ? 2 : 1);
        EXPECT_EQ(Field(s->anims[0], 0), Words({libraryLast ? 0u : ZOANIM_ANI4}));
        ZoGScnDestroy(s);
    }
}

TEST_F(GScn, StencilSplinesGoToTheRendererUpTo32) {
    zotools::GscWriter w;
    const int32_t stencil = w.Name("Stencil_door"), other = w.Name("path");
    w.NameTable();
    std::vector<zotools::GscSpline> splines(41, {stencil, {{1, 2, 3}, {4, 5, 6}}});
    // 41 splines less this one leave 40 stencils, more than the 32 the renderer takes.
    splines[3].name = other;
    w.SplineSet(splines);
    const Bytes file = w.Bytes();
    ZoGScn *s = Load(file);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(ZoRndrStencilSplineCount(), 32);
    EXPECT_EQ(ZoRndrStencilSpline(3), &s->splines[4]); // "path" is no stencil
    EXPECT_EQ(ZoRndrStencilSpline(32), nullptr);
    // A second scene loaded while the first still lives finds the table full; the count stays at
    // 32.
    ZoGScn *again = Load(file);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ZoRndrStencilSplineCount(), 32);
    ZoGScnDestroy(again);
    ZoGScnDestroy(s);
}

TEST_F(GScn, ADisplayListIsFixedUp) {
    zotools::GscWriter w(1);
    w.MaterialSet({Material()});
    size_t items;
    zotools::SelfRelImage d = zotools::DisplaySceneImage(
        {{zotools::GscItemWord(zotools::GSC_ITEM_MTL), 0},
         {zotools::GscItemWord(zotools::GSC_ITEM_GEOMCALL, zotools::GSC_TAG_CALL), 0},
         {zotools::GscItemWord(zotools::GSC_ITEM_LIGHT_STATE), 0}},
        &items);
    const size_t geom = d.Reserve(32, 128);
    d.Set(geom, zotools::GSC_TAG_RET << 28);
    // Items are 16 bytes with the address in the second word: items + 16 + 4 is the second item's,
    // items + 32 + 4 the third's. Both point at the one RET.
    d.Pointer(items + 16 + 4, geom);
    d.Pointer(items + 32 + 4, geom);
    d.Set(136, 4); // not relocated at version 1
    const size_t slot = d.Reserve(36);
    d.Set(slot, 5); // sort level
    // The fields at 96 and 100 are the number of slots and the pointer to them.
    d.Set(96, 1);
    d.Pointer(100, slot);
    w.DisplayList(d);
    zotest::ConsoleCapture out;
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr) << out.text();
    EXPECT_NE(out.text().find("GSC File out of date"), std::string::npos);
    const uint32_t *scene = reinterpret_cast<const uint32_t *>(s->displayScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene[30], Addr(s));
    ASSERT_EQ(ZoDisplayListsSceneCount(), 1);
    EXPECT_EQ(ZoDisplayListsScene(0), s->displayScene);
    EXPECT_EQ(scene[34], 4u);
    const uint32_t *item = reinterpret_cast<const uint32_t *>(uintptr_t(scene[2]));
    EXPECT_EQ(item[1], Addr(s->materials[0]));
    EXPECT_EQ(item[5], Addr(scene) + geom);
    EXPECT_EQ(item[8] >> 24, 0x50u); // the light state became a CALL
    EXPECT_EQ(uint8_t(item[12] >> 16), zotools::GSC_ITEM_END);
    const uint8_t *slots = reinterpret_cast<const uint8_t *>(uintptr_t(scene[25]));
    ASSERT_EQ(slots, reinterpret_cast<const uint8_t *>(scene) + slot);
    ZoMtl *m;
    // The word at 24 of the slot is not set in the file; after loading it points to a material
    // that carries the slot's sort level of 5.
    std::memcpy(&m, slots + 24, 4);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->sortLevel, 5);
    EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_LIGHTING), 2u);
    EXPECT_EQ(ZoMtlGet(m->attr2, ZOMTL_B_RELINK), 1u);
    ZoGScnDestroy(s);
}

// The saved render-state record starts clean whatever the file holds there.
TEST_F(GScn, TheSavedRenderStateStartsClean) {
    zotools::DisplayBlockParts at;
    zotools::SelfRelImage d = zotools::DisplayBlockSceneImage(&at);
    // Every word of the record gets the same junk value, so a field the reader fails to reset
    // shows up in the checks below.
    for (size_t k = 0; k < sizeof(ZoRndrStatRecord); k += 4)
        d.Set(at.record + k, 0x13F07); // a stray material, packets and versions
    zotools::GscWriter w;
    w.MaterialSet({Material()});
    w.DisplayList(d);
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    auto *record = static_cast<ZoRndrStatRecord *>(s->displayScene->savedState);
    ZoRndrStatState clean;
    ZoRndrStatResetState(&clean);
    EXPECT_EQ(std::memcmp(&record->state, &clean, sizeof clean), 0);
    EXPECT_EQ(record->lightPacket, nullptr);
    EXPECT_EQ(record->cameraPacket, nullptr);
    EXPECT_EQ(record->fadeInstance, nullptr);
    s->displayScene->flags |= ZODS_DRAWN | ZODS_CLIPPED;
    // With the scene marked as drawn, the fix-up has to get through without following any of the
    // junk.
    ZoDisplayListsFixUp();
    ZoGScnDestroy(s);
}

TEST_F(GScn, TheFixUpPatchesALoadedScenesMaterialPacketAndSyncsItsBlock) {
    zotools::GscWriter w;
    BlockScene(&w);
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    ZoDisplayScene *d = s->displayScene;
    ZoDisplayBlock *b = d->blocks[0];
    ASSERT_EQ(b->packet, b->entry);
    auto *record = static_cast<ZoRndrStatRecord *>(d->savedState);
    ASSERT_NE(record, nullptr);
    // What the scene's render takes: lights and a camera set this frame.
    ZoRndrStatLightsChanged();
    ZoRndrStatCameraChanged();
    ZoRndrStatSnapshot(record);
    // The snapshot has to come after both changes and before the fix-up, which takes the light and
    // camera addresses from the record and then clears them. They are therefore copied here for
    // the comparisons after it.
    const uint32_t lights = Addr(record->lightPacket), camera = Addr(record->cameraPacket);
    ASSERT_NE(lights, 0u);
    ASSERT_NE(camera, 0u);
    d->flags |= ZODS_DRAWN | ZODS_CLIPPED;
    ZoDisplayListsFixUp();
    const uint32_t *p = reinterpret_cast<const uint32_t *>(b->packet);
    // The untextured material's uploads stay as built; its program and
    // lights are called, the lights from the scene's record.
    for (int k : {1, 2})
        EXPECT_EQ(p[4 * k], zotools::GscItemWord(zotools::GSC_ITEM_DUMMY, zotools::GSC_TAG_CNT));
    // There are four words to an item: p[16] is item 4, the program, and p[20] item 5, the lights.
    EXPECT_EQ(p[16], zotools::GscItemWord(zotools::GSC_ITEM_MTL_MICROCODE, zotools::GSC_TAG_CALL));
    EXPECT_EQ(p[17], Addr(s->materials[0]->stream.program));
    EXPECT_EQ(p[20], zotools::GscItemWord(zotools::GSC_ITEM_LIGHT_STATE, zotools::GSC_TAG_CALL));
    EXPECT_EQ(p[21], lights);
    // The block's frame items, reached from its DYNAMIC GEOMETRY item.
    std::vector<std::pair<int, uint32_t>> calls;
    const ZoDmaTag *t = b->packet + 6;
    // The walk goes from item 6 to item 7 the way a DMA transfer would: a NEXT is followed, a CALL
    // is noted and stepped over, and dummy calls are left out. The limit of 64 steps ends it if
    // the chain does not come back to item 7.
    for (int steps = 0; steps < 64 && t != b->packet + 7; steps++) {
        if (t->id == ZODL_TAG_NEXT) {
            t = reinterpret_cast<const ZoDmaTag *>(uintptr_t(t->addr));
            continue;
        }
        if (t->id == ZODL_TAG_CALL && t->mark != ZODL_DUMMY) // frame mask aside
            calls.push_back({t->mark, t->addr});
        t++;
    }
    const std::vector<std::pair<int, uint32_t>> want = {{ZODL_LIGHTS, lights},
                                                        {ZODL_CAMERA, camera}};
    EXPECT_EQ(calls, want);
    // Afterwards nothing of this frame's state is referenced again.
    EXPECT_EQ(record->lightPacket, nullptr);
    EXPECT_EQ(record->cameraPacket, nullptr);
    EXPECT_EQ(ZoRndrStatCurrent()->state.serial, -1);
    ZoGScnDestroy(s);
}

TEST_F(GScn, AnimatedInstancesAreBound) {
    for (int32_t mode : {0, 1}) {
        zotools::GscWriter w;
        zotools::GscInstance plain, animated;
        animated.external = 1; // wants a record (mode 0)
        animated.matrix[13] = 7;
        w.InstanceSet({plain, animated, animated});
        // Instances 1 and 2 ask for a record. Mode 0 ignores the listed numbers and hands the
        // records out in instance order, so record 0 goes to instance 1; mode 1 follows the list
        // {2, 1}, so record 0 goes to instance 2.
        w.InstAnimBlock(mode, {2, 1});
        ZoGScn *s = Load(w.Bytes());
        ASSERT_NE(s, nullptr) << mode;
        ASSERT_EQ(s->instAnimCount, 2);
        EXPECT_EQ(s->instances[0].external, nullptr);
        // Mode 1: record k names its instance; mode 0: handed out in order.
        const int first = mode ? 2 : 1, second = mode ? 1 : 2;
        EXPECT_EQ(s->instances[first].external, &s->instAnims[0].matrix) << mode;
        EXPECT_EQ(s->instances[second].external, &s->instAnims[1].matrix) << mode;
        EXPECT_EQ(s->instAnims[0].matrix.m[3][1], 7.0f);
        EXPECT_EQ(s->instAnims[1].instance, second);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s->instAnimMatrices) & 15, 0u);
        ZoGScnDestroy(s);
    }
}

// After a display list the blocks go to its instances by the number in
// their external words; -1 becomes none.
TEST_F(GScn, AttachedBlocksOfDisplayInstances) {
    zotools::GscWriter w;
    // 0xFFFFFFFF is -1, no block. The others cross over, instance 1 taking block 1 and instance 2
    // block 0, so handing the blocks out in order would fail here.
    w.DisplayList(DisplayInstances({0xFFFFFFFF, 1, 0}));
    w.InstAnimBlock(0, {0, 0});
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    const ZoDisplayInstance *inst = s->displayScene->instances;
    EXPECT_EQ(inst[0].external, 0u);
    EXPECT_EQ(inst[1].external, Addr(&s->instAnims[1]));
    EXPECT_EQ(inst[2].external, Addr(&s->instAnims[0]));
    EXPECT_EQ(s->instAnims[1].matrix.m[3][0], 10.0f);
    EXPECT_EQ(s->instAnims[1].instance, 1);
    EXPECT_EQ(s->instAnims[0].instance, 2);
    EXPECT_NE(s->instAnimMatrices, nullptr);
    ZoGScnDestroy(s);
}

// A display instance laid over the attached block it takes: the matrix is
// copied whole all the same.
TEST_F(GScn, AnAttachedBlockOverItsDisplayInstanceTakesTheMatrix) {
    auto file = [](size_t records) {
        zotools::GscWriter w;
        zotools::SelfRelImage d = DisplayInstances({0});
        // With records at 0 the file is built only to find out where the block records land.
        // Setting the pointer changes no sizes, so the position also holds for the second build.
        if (records)
            d.FilePointer(112, records + 0x20); // over block 0's matrix
        w.DisplayList(d);
        w.InstAnimBlock(0, {0, 0, 0});
        return w.Bytes();
    };
    // The attached blocks are the last chunk; its 8-byte header and two head words, count and
    // mode, put the records 16 bytes in.
    const size_t records = zotools::GscChunksOf(file(0)).back().at + 16;
    ZoGScn *s = Load(file(records));
    ASSERT_NE(s, nullptr);
    // Source and destination of the matrix copy overlap, 0x20 bytes apart, so a plain forward copy
    // could overwrite words it has yet to read.
    EXPECT_EQ(Addr(s->displayScene->instances), Addr(&s->instAnims[0]) + 0x20);
    EXPECT_EQ(s->displayScene->instances[0].external, Addr(&s->instAnims[0]));
    ZoGScnDestroy(s);
}

TEST_F(GScn, AnEmptyAttachedBlockSetTakesNoMatrixBuffer) {
    zotools::GscWriter w;
    w.InstanceSet({zotools::GscInstance{}});
    w.InstAnimBlock(1, {});
    // A count of 3, a second word that is not one of the ids, then the ids 7, 8 and 9.
    w.Chunk("INID", Words({3, 99, 7, 8, 9}));
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->instAnimCount, 0);
    EXPECT_EQ(s->instAnimMatrices, nullptr);
    ASSERT_EQ(s->instIdCount, 3);
    EXPECT_EQ(static_cast<const uint32_t *>(s->instIds)[0], 7u);
    ZoGScnDestroy(s);
}

TEST_F(GScn, TheSampleSceneLoadsAndRegistersItsDisplayScene) {
    ZoGScn *s = Load(zotools::GscSampleScene());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->objectCount, 1);
    EXPECT_EQ(s->instances[0].clipPass, 40 * 16);
    ASSERT_EQ(ZoDisplayListsSceneCount(), 1);
    EXPECT_EQ(s->displayScene->owner, s);
    EXPECT_EQ(s->displayScene->items[3].addr, Addr(s->materials[0]));
    ZoGScnDestroy(s);
    EXPECT_EQ(ZoDisplayListsSceneCount(), 0);
}

// A second display block gets material 1, its own slot and its own chain:
// its material packet after the first block's items, its link and end, and
// behind them the item only its instances reach.
TEST_F(GScn, ASecondDisplayBlockHasItsOwnMaterialSlotAndChain) {
    const std::array<uint32_t, 4> call = {
        zotools::GscItemWord(zotools::GSC_ITEM_GEOMCALL, zotools::GSC_TAG_CALL), 0, 0, 0};
    std::vector<zotools::DisplayBlockSpec> blocks(2);
    // Block 0 gets a geometry call within its chain, block 1 one behind its end. In the second
    // chain items 9 to 14 are the six fixed ones, 15 is the link, 16 the end and 17 the call.
    blocks[0].geometry = {call};
    blocks[1].after = {call};
    blocks[1].sortKey = 3;
    std::vector<zotools::DisplayBlockParts> at;
    zotools::SelfRelImage image = zotools::DisplayBlocksSceneImage(&at, blocks);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[1].items, at[0].items + 9 * 16); // six, the geometry, the link, the end
    zotools::GscWriter w;
    w.MaterialSet({Material(), Material()});
    w.DisplayList(image);
    ZoGScn *s = Load(w.Bytes());
    ASSERT_NE(s, nullptr);
    const ZoDisplayScene *d = s->displayScene;
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->blockCount, 2);
    ASSERT_EQ(d->slotCount, 2);
    const ZoDisplayBlock *second = d->blocks[1];
    EXPECT_EQ(second->index, 1);
    EXPECT_EQ(second->entry, &d->items[9]);
    EXPECT_EQ(second->link, &d->items[15]);
    EXPECT_EQ(d->items[15].mark, ZODL_DYNAMIC_GEOMETRY);
    EXPECT_EQ(d->items[16].mark, ZODL_TERMINATE);
    EXPECT_EQ(d->items[17].mark, ZODL_GEOMCALL);
    EXPECT_EQ(d->items[9].addr, Addr(&d->items[16])); // skipped: straight to its end
    // Places within a block are the same in both: item 3 is the material and item 4 the program,
    // so for block 1 they are 9 + 3 and 9 + 4.
    EXPECT_EQ(d->items[12].addr, Addr(s->materials[1]));
    EXPECT_EQ(d->items[13].addr, Addr(s->materials[1]->stream.program));
    EXPECT_EQ(d->items[3].addr, Addr(s->materials[0]));
    EXPECT_EQ(d->materials[1], s->materials[1]);
    EXPECT_EQ(s->materials[1]->renderState[1], Addr(second));
    EXPECT_EQ(s->materials[0]->renderState[1], Addr(d->blocks[0]));
    EXPECT_EQ(d->slots[1].first, second->entry);
    EXPECT_EQ(d->slots[1].firstBlock, 1);
    EXPECT_EQ(d->slots[1].blockCount, 1);
    EXPECT_EQ(d->slots[1].key, 3);
    EXPECT_EQ(d->slots[0].firstBlock, 0);
    EXPECT_NE(d->slots[1].sortMtl, d->slots[0].sortMtl);
    ZoGScnDestroy(s);
}

// The sample level's sky dome draws through its own block and material,
// the other shapes through the ground's.
TEST_F(GScn, TheSampleLevelsSkyDomeHasAMaterialOfItsOwn) {
    ZoGScn *s = Load(zotools::SampleLevelScene());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->displayScene, nullptr);
    EXPECT_EQ(s->displayScene->blockCount, 2);
    ZoHSpecial dome{}, crate{};
    ASSERT_EQ(ZoSpecialFind(s, &dome, "skyDome", 0), 1);
    ASSERT_EQ(ZoSpecialFind(s, &crate, "SampleCrate", 0), 1);
    ASSERT_EQ(ZoSpecialGetGeomCount(&dome), 1);
    EXPECT_EQ(ZoSpecialGetGeomMtl(&dome, 0), s->materials[1]);
    EXPECT_EQ(ZoSpecialGetGeomMtl(&crate, 0), s->materials[0]);
    ZoGScnDestroy(s);
}

TEST_F(GScn, TheTexturedSampleCallsTheUploadTheBackEndBuildsForItsTexture) {
    ZoGScn *s = Load(zotools::GscSampleScene(true));
    ASSERT_NE(s, nullptr);
    const ZoDmaTag &upload = s->displayScene->items[2];
    ASSERT_EQ(upload.mark, ZODL_TXTRLOAD);
    EXPECT_EQ(s->materials[0]->texture, s->textureIds[0]);
    ZoTexGs *gs = nullptr;
    ASSERT_EQ(ZoTexGetRecords(s->textureIds[0], nullptr, &gs), 1);
    // The file's chain, its REF relocated into the texture set, is the one
    // the back end builds for the texture.
    alignas(16) uint8_t built[256]{};
    const uint8_t *end = ZoDListPS2TextureChain(built, gs, 0x4000), *start = built;
    const uint8_t *chain = reinterpret_cast<const uint8_t *>(uintptr_t(upload.addr));
    // The chains carry the REF's absolute address, so equal bytes mean that the relocation arrived
    // at the same texture memory the back end uses. The length compared is that of the built
    // chain.
    EXPECT_EQ(Bytes(chain, chain + (end - built)), Bytes(start, end));
    ZoGScnDestroy(s);
}

TEST_F(GScn, AFileOnTheHostLoads) {
    zotools::GscWriter w;
    Typical(&w);
    const Bytes file = w.Bytes();
    zotest::WriteHostFile("scene.gsc", std::string(file.begin(), file.end()));
    ZoGScn *s = ZoGScnRead(&top, end, "host0:scene.gsc");
    // The file is removed before the checks, so a failed assertion does not leave it on the host.
    std::remove((zotest::HostRoot() + "/scene.gsc").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->objectCount, 1);
    ZoGScnDestroy(s);
    EXPECT_EQ(ZoGScnRead(&top, end, "host0:missing.gsc"), nullptr);
}

TEST_F(GScn, AStaggeredReadTakesSlicesOf64K) {
    zotools::GscWriter w;
    Typical(&w);
    // 70000 bytes of filler take the file past one slice of 65536 but not past two.
    w.Chunk("FILL", Bytes(70000, 0));
    const Bytes file = w.Bytes();
    zotest::WriteHostFile("big.gsc", std::string(file.begin(), file.end()));
    // The result is the number of bytes still to come: the first call leaves the size less 65536,
    // the second 0. Parsing is a separate step, taken once the count has reached 0.
    const int32_t first = ZoGScnStaggeredRead(&top, end, "host0:big.gsc", 1);
    EXPECT_EQ(first, int32_t(file.size()) - 65536);
    EXPECT_EQ(ZoGScnStaggeredRead(&top, end, "host0:big.gsc", 1), 0);
    std::remove((zotest::HostRoot() + "/big.gsc").c_str());
    ZoGScn *s = ZoGScnStaggeredParse();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->instanceCount, 2);
    EXPECT_EQ(s->instances[1].clipPass, 0); // no clip-pass fix-up here
    ZoGScnDestroy(s);
}

TEST_F(GScn, BufferAllocationsStayBelowTheLimit) {
    uint32_t t = 64;
    zotools::GscWriter w;
    // With no file to read, the call only sets the buffer's bounds, from 64 up to 320.
    ZoGScn *s = ZoGScnReadDirect(&t, 64 + 256, nullptr, 0); // set-up only
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(ZoGScnBufferAllocAligned(192, 4), 64u);
    zotest::FatalTrap trap;
    // The first request took 64 to 256. Now 256 + 64 = 320 would reach the limit and is refused,
    // while 63 bytes end at 319 and fit. The refused request does not move the position, as the
    // last check still gets 256.
    EXPECT_EQ(ZoGScnBufferAllocAligned(64, 4), 0u); // would end at the limit
    EXPECT_EQ(trap.count(), 1);
    // Temporary room is taken from the other end: a request for 0 bytes returns the limit itself,
    // 320.
    EXPECT_EQ(ZoGScnTempAlloc(0, 4), 320u);
    EXPECT_EQ(ZoGScnBufferAllocAligned(63, 1), 256u);
}

} // namespace

namespace {

// Every chunk of the sample scene and of a typical one, cut inside its
// contents or its header, or given a size past the file: refused with a
// report, nothing kept and no block left open.
TEST_F(GScn, CutOrOversizedChunksAreRefused) {
    zotools::GscWriter typical;
    Typical(&typical);
    for (const Bytes &whole : {zotools::GscSampleScene(), typical.Bytes()}) {
        for (const zotools::GscChunkAt &c : zotools::GscChunksOf(whole)) {
            char id[5] = {};
            std::memcpy(id, &c.id, 4);
            // The four ways are a cut halfway through the contents, a cut after the chunk's id, a
            // size just under 2^31, and a size 4104 bytes larger than the true one.
            for (int how = 0; how < 4; how++) {
                Bytes file = whole;
                if (how == 0) {
                    if (c.size == 8)
                        continue;                             // no contents to cut
                    file.resize(c.at + 8 + (c.size - 8) / 2); // inside the contents
                } else if (how == 1) {
                    file.resize(c.at + 4); // inside the header
                } else {
                    const uint32_t size = how == 2 ? 0x7FFFFFF0u : uint32_t(c.size + 8 + 4096);
                    std::memcpy(file.data() + c.at + 4, &size, 4);
                }
                zotest::ConsoleCapture out;
                zotest::FatalTrap trap;
                const uint32_t start = top;
                ZoGScn *s = Load(file);
                EXPECT_EQ(s, nullptr) << id << " at " << c.at << " way " << how;
                ZoGScnDestroy(s);
                EXPECT_NE(out.text().find("refused"), std::string::npos) << id << " way " << how;
                // The reader has to refuse an overlong chunk, not shorten it and go on.
                EXPECT_EQ(out.text().find("cut to fit"), std::string::npos) << id << " way " << how;
                EXPECT_EQ(top, (start + 127) & ~127u) << id << " way " << how;
                EXPECT_EQ(ZoFileBlockReadDepth(), 1);
                EXPECT_EQ(ZoDisplayListsSceneCount(), 0);
                // A refused load still raises top to the next 128. Putting it back gives each
                // round the same start and keeps the rounds from using up the pool.
                top = start;
            }
        }
    }
}

} // namespace
