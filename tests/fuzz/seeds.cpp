// fuzz_seeds <folder>: writes each target's first inputs, made by the
// format writers, into <folder>/<reader>/.
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aifile.h"
#include "animfile.h"
#include "cu2file.h"
#include "bmpfile.h"
#include "cfgcondense.h"
#include "controlsrec.h"
#include "datfile.h"
#include "ghgfile.h"
#include "grafile.h"
#include "graphfile.h"
#include "kdtfile.h"
#include "kdtree2file.h"
#include "kovofile.h"
#include "mibheader.h"
#include "mtlfile.h"
#include "gscfile.h"
#include "gscsample.h"
#include "netdb.h"
#include "packed.h"
#include "vagfile.h"
#include "charpak.h"
#include "eddatafile.h"
#include "jobfile.h"
#include "jobsample.h"
#include "pakfile.h"
#include "pntfile.h"
#include "prelitfile.h"
#include "parfile.h"
#include "anmfile.h"
#include "objfile.h"
#include "ptlfile.h"
#include "platform/display/display.h"
#include "qtimage.h"
#include "qfntfile.h"
#include "relocimage.h"
#include "rtlfile.h"
#include "samplelevel.h"
#include "scenechunks.h"
#include "zopad.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set once in main before the generators run. Seed puts it in front of each path, so a generator
// called earlier would write to folders under "/".
std::string root;
// Counts calls of Seed, not files: two seeds with the same reader and name raise it twice and
// leave one file.
int written = 0;

// Creates the reader's folder on first use; create_directories accepts one that exists. The stream
// truncates, so a second run replaces the seeds of the first. The name is joined into the path as
// it stands and must be a plain file name.
void Seed(const std::string &reader, const std::string &name, const Bytes &bytes) {
    const std::string folder = root + "/" + reader;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    written++;
}

// The bytes of the string without a closing zero, so a reader meets the end of the text as the end
// of its buffer.
Bytes Text(const std::string &s) {
    return Bytes(s.begin(), s.end());
}

// Repetitive data that stays the same from run to run: a value is held for seven bytes, then rises
// by 3 and wraps at 256. Runs(10, 3) is seven bytes of 3 and three of 6.
Bytes Runs(size_t n, uint8_t seed) {
    Bytes v(n);
    for (size_t k = 0; k < n; k++)
        v[k] = uint8_t(seed + (k / 7) * 3);
    return v;
}

// The opposite of Runs: a linear congruential generator with hardly any repeats. The state steps
// inside the assignment and wraps as a 32-bit unsigned value, and its top byte is kept. The same
// seed gives the same bytes, so the files can be reproduced.
Bytes Noise(size_t n, uint32_t seed) {
    Bytes v(n);
    for (auto &b : v)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    return v;
}

// text as UTF-16 little-endian with its mark.
Bytes Utf16(const std::string &text) {
    // Each char becomes one unit with a zero high byte, which is right for ASCII text; "A" comes
    // out as FF FE 41 00. No closing zero is added.
    Bytes out = {0xFF, 0xFE};
    for (char c : text)
        out.push_back(uint8_t(c)), out.push_back(0);
    return out;
}

// An item whose first 16 bytes are its rectangle, in the order min1, max1, max2, min2; the rest is
// filler. The copy writes 16 bytes whatever the size, so size must be at least 16. Rect(10, 20,
// 30, 20, 20) spans 10 to 20 on the first axis and 20 to 30 on the second, with four filler bytes.
Bytes Rect(float min1, float max1, float max2, float min2, size_t size) {
    Bytes item(size, 0x5A);
    const float r[4] = {min1, max1, max2, min2};
    std::memcpy(item.data(), r, sizeof r);
    return item;
}

void Archives() {
    // The names mix both separators, put two files in one folder and leave ROOT.TXT without one,
    // so that a lookup has each form of path to deal with.
    const std::vector<zotools::DatFile> files = {
        {"DATA/LEVEL1/MAP.GSC", Runs(5000, 1), true},
        {"DATA\\HERO.GHG", Runs(3000, 2), false},
        {"DATA/LEVEL1/LIGHTS.LIT", Runs(10, 3), true},
        {"ROOT.TXT", Runs(300, 4), false},
    };
    Seed("dat", "four", zotools::BuildDat(files).bytes);
    Seed("dat", "one", zotools::BuildDat({{"A", Runs(40, 9), false}}, 7).bytes);
}

void Packs() {
    const std::vector<zotools::PakItem> items = {
        {"first.bin", Runs(20, 1), 16, true},
        {"second.tex", Runs(300, 2), 128, false},
        {"third", Runs(5, 3), 4, true},
    };
    // The same items in each version, so the three files differ by their format and not by their
    // content.
    for (int version = 1; version <= 3; version++)
        Seed("pak", "v" + std::to_string(version), zotools::WritePak(version, items));
    // A pack of no items: a reader that looks at a first entry without testing the count would go
    // wrong here.
    Seed("pak", "empty", zotools::WritePak(2, {}));
}

void Packed() {
    Seed("unpack", "runs", zotools::PackedEncode(Runs(3000, 5)));
    // Data with next to no repeats, against the long runs of the seed before, so that the encoder
    // has few matches to use.
    Seed("unpack", "noise", zotools::PackedEncode(Noise(200, 7)));
    zotools::PackOptions chunks;
    // 1000 bytes are not a multiple of 256, so three full chunks leave 232 bytes over.
    chunks.chunk = 256;
    Seed("unpack", "chunks", zotools::PackedEncode(Runs(1000, 3), chunks));
    zotools::PackOptions literals;
    literals.matches = false;
    Seed("unpack", "literals",
         zotools::PackedEncode(Text("literal bytes only, no matches"), literals));
    // These bytes skip PackedEncode, so the reader gets a file that was not made by the packer.
    Seed("unpack", "plain", Runs(64, 8));
}

void Parser() {
    Seed("fpar", "words",
         Text("; a comment\nINT 12 $1F 0x20 -3.5\nEVAL 2*(3+4) 1.5/2\n"
              "WORD \"quoted words\" next\n\n  UNKNOWN a=b {c} ; tail\n"));
    // The same kind of text as two-byte units and with CR LF line ends, where the other two seeds
    // end their lines with LF.
    Seed("fpar", "wide", Utf16("INT 7\r\nWORD x\r\n"));
    // Starts with the UTF-8 byte order mark and holds a two-byte character (C3 A9), so bytes above
    // 0x7F reach the word reader.
    Seed("fpar", "utf8", Text("\xEF\xBB\xBFWORD caf\xC3\xA9\nINT 1\n"));
}

// The string-table target's first byte picks the loader.
Bytes Loader(uint8_t loader, Bytes file) {
    // The file is taken by value, so the insert shifts a copy and the caller's bytes stay as they
    // were.
    file.insert(file.begin(), loader);
    return file;
}

void StringTables() {
    Seed("strtab", "plain", Loader(0, Utf16("1 HELLO Hello\n2 BYE \"Good bye\"\n3 ONLY\n")));
    Seed("strtab", "unicode", Loader(1, Utf16("HELLO \"Hello\"\nBYE Bye ; note\n")));
    // The quoted fields hold a comma and doubled quotes: "Au ""revoir""" stands for Au "revoir"
    // with its quotes. Line ends are mixed, LF in the first lines and CR LF after the first row of
    // texts.
    Seed("strtab", "csv",
         Loader(2, Utf16("; texts\nStrings\nLABEL,ENGLISH,FRENCH\nHELLO,Hello,Bonjour\r\n"
                         "BYE,\"Good, bye\",\"Au \"\"revoir\"\"\"\n")));
}

void QuadTrees() {
    zotools::QuadTreeLayout l;
    l.max1 = l.max2 = 100;
    // 21 is 1 + 4 + 16, the nodes of a full quadtree of three levels, which goes with maxDepth 3
    // below. The root seed pairs 1 with 1 in the same way.
    l.nodeCapacity = 21;
    // Must agree with the size given to Rect below: 16 bytes of rectangle and 4 of filler. The
    // item data is then 40 * 20 = 800 bytes.
    l.itemSize = 20;
    l.dataSize = 40 * l.itemSize;
    l.splitLimit = 2;
    l.maxDepth = 3;
    Seed("qt", "empty", zotools::QuadTreeImage(l, {}));
    Seed("qt", "two",
         zotools::QuadTreeImage(l, {Rect(10, 20, 30, 20, 20), Rect(60, 70, 90, 80, 20)}));
    // With a single node and a single level there is nowhere to split to, so the item, which
    // reaches from 0 to 100 on both axes, has to stay in the root.
    l.nodeCapacity = 1;
    l.maxDepth = 1;
    Seed("qt", "root", zotools::QuadTreeImage(l, {Rect(0, 100, 100, 0, 20)}));
}

void Graphs() {
    zotools::GraphRecord g;
    // Four points with x rising from 0 to 1; x and y are matched by index and must keep the same
    // length.
    g.x = {0.0f, 0.3f, 0.7f, 1.0f};
    g.y = {0.0f, 0.8f, 0.2f, 1.0f};
    // The loop leaves g.type at 2, so the version 1 file and the table file below are written with
    // type 2 as well.
    for (int8_t type = 0; type < 3; type++) {
        g.type = type;
        Seed("graph", "v2-" + std::to_string(type), zotools::GraphFile(g, 2));
    }
    Seed("graph", "v1", zotools::GraphFile(g, 1));
    // A hundred samples from 0 to 1 with both ends included, hence the division by 99: entry 0 is
    // 0 and entry 99 is 1.
    std::vector<float> table(100);
    for (size_t k = 0; k < table.size(); k++)
        table[k] = float(k) / 99.0f;
    Seed("graph", "table", zotools::GraphTableFile(g, table));
    {
        zotools::MtlRecord r;
        r.texture = 2;
        r.effectType = 130;
        Seed("mtl", "v1", zotools::MtlFile(r, 1));
        Seed("mtl", "v2", zotools::MtlFile(r, 2));
    }
}

void Relocations() {
    zotools::RelocImageWriter w;
    // The words are added first because Pointer and Null take the offsets that AddWord and Add
    // return. The three words then cover the cases of a pointer to data, a pointer to another
    // pointer word and a null pointer.
    const size_t head = w.AddWord(0), next = w.AddWord(0), none = w.AddWord(0);
    const size_t text = w.Add("name", 5);
    w.Pointer(head, text);
    w.Pointer(next, head);
    w.Null(none);
    Bytes image = w.Image();
    image.insert(image.begin(), 0); // the memory file starts at the image
    Seed("reloc", "three", image);
    // One plain word and no pointers, so the relocation has an empty list to walk. The zero put in
    // front is the target's lead byte, which it turns into start = (0 & 3) * 4 = 0.
    zotools::RelocImageWriter empty;
    empty.AddWord(0);
    Bytes e = empty.Image();
    e.insert(e.begin(), 0);
    Seed("reloc", "none", e);
}

void Animations() {
    Seed("anim", "new", zotools::WriteNewAnimImage(zotools::NewAnimSample()));
    Seed("anim", "ani3", zotools::WriteNewAnimImage(zotools::NewAnimSample(), true));
    // This and the next seed write the same sample through two writers, so a difference in how
    // they load comes from the format.
    Seed("anim", "ani4", zotools::WriteV3Anim(zotools::V3AnimSample()));
    Seed("anim", "ani5", zotools::WriteAni5Image(zotools::V3AnimSample()));
    Seed("anim", "walk", zotools::WriteAni5Image(zotools::SampleWalkV3(3)));
    Seed("animstream", "sample", zotools::WriteOldAnimStream(zotools::OldAnimSample()));
    Seed("animold", "sample", zotools::WriteOldAnimImage(zotools::OldAnimSample()));
}

void Terrains() {
    Seed("kdt", "sample", zotools::WriteKdTerrain(zotools::KdtSampleFaces()).bytes);
    zotools::KdtOptions deep;
    // One face per leaf makes the tree as deep as the faces allow, where the first seed takes the
    // writer's default.
    deep.leafFaces = 1;
    deep.vertexWord = 0x12340000u;
    Seed("kdt", "leaf_per_face", zotools::WriteKdTerrain(zotools::KdtSampleFaces(), deep).bytes);
    std::vector<zotools::KdtFace> grid;
    // Twelve faces in four columns and three rows, 2 units apart, with quads at the odd numbers.
    // Face 7 lies at x = 6, z = 2, y = 1, is a quad and has flags 1 << 3 = 8. Since the height
    // steps by i % 3, neighbours do not join up.
    for (int i = 0; i < 12; i++) {
        zotools::KdtFace f;
        const float x = float(i % 4) * 2, z = float(i / 4) * 2, y = float(i % 3);
        f.quad = (i & 1) != 0;
        f.surface = uint8_t(i);
        f.flags = uint16_t(1 << (i % 4));
        // The corners go round the face. The kdtree2 faces below list theirs in strip order
        // instead, with the last two swapped, so the two lists cannot be exchanged.
        f.corners = {{{x, y, z}, {x + 2, y, z}, {x + 2, y + 1, z + 2}, {x, y, z + 2}}};
        grid.push_back(f);
    }
    Seed("kdt", "grid", zotools::WriteKdTerrain(grid).bytes);
    std::vector<zotools::Kd2Face> ground;
    for (int i = 0; i < 12; i++) {
        zotools::Kd2Face f;
        const float x = float(i % 4) * 2, z = float(i / 4) * 2, y = float(i % 3);
        f.quad = (i & 1) != 0;
        // Runs from -6 to 5, so the signed byte is stored with both signs.
        f.value = int8_t(i - 6);
        f.faceClass = uint8_t(i);
        f.corners = {{{x, y, z}, {x + 2, y, z}, {x, y + 1, z + 2}, {x + 2, y + 1, z + 2}}};
        // A triangle still fills four corners: it repeats its third one, which leaves the second
        // half of the strip without area.
        if (!f.quad)
            f.corners[3] = f.corners[2];
        ground.push_back(f);
    }
    Seed("kdtree2", "ground", zotools::Kd2Block(zotools::WriteKdTree2(ground)));
    zotools::Kd2Options single;
    single.leafFaces = 1;
    Seed("kdtree2", "leaf_per_face", zotools::Kd2Block(zotools::WriteKdTree2(ground, single)));
    zotools::KovoFile kovo = zotools::KovoSampleFile();
    Seed("kovo", "sample", zotools::WriteKovoFile(kovo));
    zotools::KovoFileMesh slab;
    // The two triangles use vertices 0 to 3; the fifth vertex, below the slab, is named by no
    // index.
    slab.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, -1, 0}};
    slab.indices = {0, 1, 2, 0, 2, 3};
    slab.specialIndex = 0;
    // Replaces the sample's meshes but keeps the rest of the file. The changes add up from here:
    // the joint comes on top, and the version 6 file holds both the slab and the joint.
    kovo.meshes = {slab};
    kovo.joints.push_back({3, {0, 0, 0}, {0, 1, 0}, 0, 2});
    Seed("kovo", "links", zotools::WriteKovoFile(kovo));
    kovo.version = 6;
    Seed("kovo", "v6", zotools::WriteKovoFile(kovo));
}

void Pictures() {
    std::vector<uint32_t> px(5 * 3);
    // A different colour for each pixel, so rows or channels that get swapped show up. The last,
    // 14 * 0x112233 = 0xEFDECA, still fits in 24 bits.
    for (size_t k = 0; k < px.size(); k++)
        px[k] = uint32_t(k * 0x112233);
    Seed("bmp", "5x3", hw::EncodeBmp(5, 3, px.data()));
    Seed("bmp", "1x1", hw::EncodeBmp(1, 1, px.data()));
}

void Textures() {
    zotools::PntImage plain;
    zotools::PntLevel level;
    // 256 bytes are 8 * 8 pixels of 4 bytes each.
    level.packet = zotools::PntLevelPacket(8, 8, Runs(256, 1));
    plain.levels = {level};
    Seed("pnt", "plain", zotools::PntFile(plain));
    // A copy, so that the type, formats and palette set here do not reach the plain image, from
    // which the version 0 file is made later.
    zotools::PntImage mip = plain;
    mip.type = 5, mip.psm = mip.xferPsm = 0x13;
    mip.palettePacket = zotools::PntPalettePacket(std::vector<uint32_t>(256, 0x80402010));
    zotools::PntLevel small = level;
    // The same 8 by 8 size with one byte per pixel, 64 in all, where the first level keeps its 256
    // bytes.
    small.packet = zotools::PntLevelPacket(8, 8, Runs(64, 2));
    small.offset = 16;
    mip.levels = {level, small};
    Seed("pnt", "mip", zotools::PntFile(mip));
    zotools::PntImage old = plain;
    old.version = 0;
    Seed("pnt", "version0", zotools::PntFile(old));
    // The pixel bytes are width * height * bits / 8: 256, 96, 128 and 32 for the four files. Their
    // rows are 32, 24, 16 and 4 bytes long, multiples of four already, so no row needs the padding
    // that BMP asks for. The palettes hold two entries and one, fewer than 8 or 4 bits can index.
    Seed("texbmp", "32bit", zotools::BmpFile(8, 8, 32, Runs(256, 3)));
    Seed("texbmp", "24bit", zotools::BmpFile(8, 4, 24, Runs(96, 4)));
    Seed("texbmp", "8bit", zotools::BmpFile(16, 8, 8, Runs(128, 5), {0x302010, 0x605040}));
    Seed("texbmp", "4bit", zotools::BmpFile(8, 8, 4, Runs(32, 6), {0xFF}));
}

// A 3 x 2 grid of plain 4-byte rows, cell 4 without one.
zotools::GridSpec PlainGrid() {
    // Also the content of the "OCLU" chunk in Scenes. Runs holds a value for seven bytes, so each
    // 4-byte row is the cell's own number repeated: cell 5 is 05 05 05 05.
    zotools::GridSpec g;
    g.columns = 3;
    g.rows = 2;
    g.maxX = 6;
    g.maxZ = 4;
    g.rowSize = 4;
    for (int c = 0; c < 6; c++)
        g.cells.push_back(c == 4 ? Bytes() : Runs(4, uint8_t(c)));
    return g;
}

void Visibility() {
    zotools::GridSpec g = PlainGrid();
    Seed("visgrid", "plain", zotools::WriteGridChunk(g));
    // From here the grid is the packed form of the one above. rowSize is the length of a row once
    // unpacked, so it must match the 40 bytes that each row has before PackRow.
    g.packing = 1;
    g.rowSize = 40;
    g.cells.clear();
    for (int c = 0; c < 6; c++) {
        Bytes row(40, 0);
        // Sparse bytes between zeros, starting four further on in each cell. Cell 5 sets bytes 20,
        // 27 and 34 to 100, 135 and 170.
        for (size_t k = size_t(c) * 4; k < 40; k += 7)
            row[k] = uint8_t(k * 5);
        // A run of three equal bytes that are not zero. It has to come after the loop, which also
        // writes into this range, for example at byte 30 in cell 4.
        row[30] = row[31] = row[32] = 0xFF;
        g.cells.push_back(zotools::PackRow(row));
    }
    Seed("visgrid", "packed", zotools::WriteGridChunk(g));
    zotools::GridSpec wide; // as many cells as an int holds, no table of rows
    // 65531 * 32768 is 2147319808, just below the int limit of 2147483647, so the product passes
    // an overflow test while the chunk carries no rows for it.
    wide.columns = 65531;
    wide.rows = 32768;
    wide.maxX = 65531;
    wide.maxZ = 32768;
    Bytes noTable = zotools::WriteGridChunk(wide);
    // Clears the 32-bit word at byte 44 of the finished chunk; if the writer's layout moves, this
    // offset must move with it.
    std::memset(&noTable[44], 0, 4);
    Seed("visgrid", "wide", noTable);

    zotools::TreeSpec t;
    t.objects = {0, 1, 2, 3};
    // Read as centre and half size, the boxes nest. Objects 0 and 1 span x from -1 to 3, which is
    // the second node's box, and objects 2 and 3 lie inside the third's. The root's box, x from
    // -25 to 15 and z from 5 to 95, holds them all. Moving an object means adjusting the node
    // boxes too.
    t.objectBoxes = {{{0, 0, 20}, {1, 1, 1}},
                     {{2, 0, 20}, {1, 1, 1}},
                     {{-15, 0, 20}, {1, 1, 1}},
                     {{0, 0, 90}, {2, 2, 2}}};
    t.nodes = {{0, 4, 2, 1, 0, 0}, {1, 2, 0, 0, 2, 0}, {2, 2, 0, 0, 2, 2}};
    t.nodeBoxes = {{{-5, 0, 50}, {20, 5, 45}}, {{1, 0, 20}, {2, 1, 1}}, {{-5, 0, 50}, {12, 3, 42}}};
    t.roots = {0};
    t.fars = {0.0f};
    Seed("vistree", "three", zotools::WriteTreeChunk(t));
    // The same nodes entered at the two children instead of at their parent, so the walk has two
    // trees. fars holds one value per root and must grow along with roots.
    t.roots = {1, 2};
    t.fars = {0.0f, 40.0f};
    Seed("vistree", "two", zotools::WriteTreeChunk(t));

    using Plane = std::array<float, 4>;
    // A box from z0 to z1 and 5 units to each side, with planes that face outward: a point inside
    // gives zero or less on all six. For room(-1, 10) the origin gives -1 and -10 on the z planes
    // and -5 on the other four.
    auto room = [](float z0, float z1, std::vector<uint16_t> objects, std::vector<uint16_t> doors) {
        zotools::PortalRoomSpec r;
        r.planes = {Plane{0, 0, -1, z0}, Plane{0, 0, 1, -z1}, Plane{1, 0, 0, -5},
                    Plane{-1, 0, 0, -5}, Plane{0, 1, 0, -5},  Plane{0, -1, 0, -5}};
        r.objects = std::move(objects);
        r.portals = std::move(doors);
        return r;
    };
    // A 4 by 4 opening across the z axis whose plane faces towards +z. The room with the smaller z
    // is therefore the back one: for door(10, 0, 1) a point at z = 5 gives -5 and lies in room 0.
    auto door = [](float z, int16_t before, int16_t after) {
        zotools::PortalSpec p;
        p.plane = {0, 0, 1, -z};
        p.vertices = {{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}};
        p.backRoom = before;
        p.frontRoom = after;
        return p;
    };
    // Three rooms in a row along z, with the middle one listing both doors. The object numbers fit
    // the target's scene, which puts object i at z = 2 * i: 5, 6 and 7 lie at 10, 12 and 14, and
    // 12 lies at 24. They must stay below its 16 objects to name one.
    Bytes rooms = zotools::WritePortalChunk(
        {room(-1, 10, {0, 1, 2}, {0}), room(10, 20, {5, 6, 7}, {0, 1}), room(20, 30, {12}, {1})},
        {door(10, 0, 1), door(20, 1, 2)});
    // The target takes bit 0 as the display scene and the rest times 5 as the camera's z. 0 and 1
    // look from z = 0 without and with it; 5 looks from 2 * 5 = 10, right on the plane of the
    // first door.
    for (uint8_t choice : {0, 1, 5}) {
        Bytes input = rooms;
        input.insert(input.begin(), choice);
        Seed("portal", "three" + std::to_string(choice), input);
    }
    Bytes two = zotools::WritePortalChunk({room(-1, 10, {0, 3}, {0}), room(10, 20, {8}, {0})},
                                          {door(10, 0, 1)});
    // 3 puts the camera at z = 5, in the middle of the first room, with the display scene on.
    two.insert(two.begin(), 3);
    Seed("portal", "two", two);
}

// Pad recordings: the target's two lead bytes (pads, frame jump), then the
// file: a 16-byte header and 20-byte raw pad reads.
void PadRecordings() {
    for (int n : {0, 3, 12}) {
        Bytes file = {0, 0};
        // Appends a value low byte first, so the file comes out the same whatever the byte order
        // of the machine that builds it.
        auto word = [&](uint32_t v) {
            for (int k = 0; k < 4; k++)
                file.push_back(uint8_t(v >> (8 * k)));
        };
        word(0);
        file.push_back(ZOPAD_RECORD), file.push_back(0);
        file.push_back(1), file.push_back(0);
        word(uint32_t(n));
        word(64);
        // One read more than the n in the header, so even the file with n = 0 carries a pad read.
        // For n = 3 the file has 2 + 16 + 4 * 20 = 98 bytes.
        for (int e = 0; e < n + 1; e++) {
            Bytes raw(ZOPAD_RAW_SIZE, 0x80);
            raw[0] = 0, raw[1] = 0x73;
            // 0xBF clears bit 6, which means pressed as the bits are active low. One button is
            // thus down in the odd reads and up in the even ones, and consecutive reads differ by
            // a press or a release.
            raw[2] = 0xFF, raw[3] = uint8_t(e & 1 ? 0xBF : 0xFF); // active low
            file.insert(file.end(), raw.begin(), raw.end());
        }
        Seed("padrec", "entries" + std::to_string(n), file);
    }
}

// Network configuration databases: the target's lead byte (the combination
// to take), then the database.
void NetDatabases() {
    std::vector<zotools::NetDbEntry> entries;
    for (int n = 0; n < 3; n++) {
        // An entry is added at the end of each pass, so the three files hold none, one and two.
        // The second argument is -1 while the list is empty and 0 once there is a first entry.
        Bytes file = zotools::WriteNetDb(entries, n ? 0 : -1);
        // -1 is stored as the byte 0xFF, and 6 is past the end even of the longest list. The file
        // names use pick + 1 to keep a minus sign out, so "_0" is the seed for -1.
        for (int8_t pick : {-1, 0, 1, 6}) {
            Bytes input = file;
            input.insert(input.begin(), uint8_t(pick));
            Seed("netcnf", "entries" + std::to_string(n) + "_" + std::to_string(pick + 1), input);
        }
        entries.push_back(
            {"Combination" + std::to_string(n + 1), "isp", "adaptor", "", -n, 2, uint16_t(n + 1)});
    }
}

// Command files: words on lines, a comment, quotes, a nested CMDFILE.
void CommandFiles() {
    Seed("cmdfile", "words", Text("NOSOUND NOMUSIC ; comment\nLevel \"Ice Cave\"\nDBUG@2\n"));
    Seed("cmdfile", "nested", Text("PAL CMDFILE host0:FUZZCMD.TXT ENGLISH\n"));
    // A keyword at the end of the file with nothing after it, where the first seed gives it a
    // quoted argument.
    Seed("cmdfile", "missing", Text("Level\n"));
}

// The level's movie list: its FMV lines, a full list, an overlong name and
// lines missing their words.
void MovieLists() {
    Seed("movies", "lines",
         Text("FMV OUTRO movies/last\nFMV INTRO movies/first NOSKIP\n"
              "FMV OUTRO_WON movies/won\n"));
    Seed("movies", "full", Text("FMV INTRO a\nFMV OUTRO b\nFMV OUTRO_LOST c\nFMV INTRO d\n"));
    // The name alone is 300 characters, and NOSKIP follows it, so a reader that cuts the name must
    // still find the next word.
    Seed("movies", "long", Text("FMV SOMETHING " + std::string(300, 'm') + " NOSKIP\n"));
    // These two seeds belong to another reader and go to a folder of their own; they are single
    // names and not lists.
    Seed("pickupname", "bonus", Text("KeloBonusCanister07"));
    Seed("pickupname", "mask", Text("KeloMaskGreen"));
    Seed("movies", "short", Text("FMV\nFMV INTRO\nFMV \"\"\n"));
}

// Recordings: a few frames of the 56-byte head of the controls record.
void Recordings() {
    // Each byte holds its own offset in the file: frame 3, byte 55 is 223, the highest, so nothing
    // wraps. A value read from the wrong place tells where it came from.
    Bytes file;
    for (int frame = 0; frame < 4; frame++)
        for (int b = 0; b < 56; b++)
            file.push_back(uint8_t(frame * 56 + b));
    Seed("testrec", "frames", file);
    Seed("testrec", "walk", zotools::SampleControlsRecording());
    Seed("testrec", "hub", zotools::HubControlsRecording());
}

// Sound module status blocks: 512 words, stream records first.
void StatusBlocks() {
    for (int n : {0, 2}) {
        // b is how far the nine-word stream records push the rest of the block along. With n = 0
        // the closing words start at word 1, with n = 2 they start at word 19.
        const int m = 3, p = 2, b = 9 * n;
        std::vector<uint32_t> w(512);
        w[0] = uint32_t(n);
        for (int r = 0; r < n; r++) {
            w[1 + 9 * r] = uint32_t(r + 1) << 4 | uint32_t(r + 8) << 10; // stream, SPU channel
            w[1 + 9 * r + 2] = 0x100 + uint32_t(r);                      // file id
            w[1 + 9 * r + 8] = 3600;                                     // play time
        }
        w[b + 1] = 0x4000 + uint32_t(n); // sequence
        w[b + 6] = 0x55000000;           // SPU channels 0-3 busy
        w[b + 51] = 0x40177;
        w[b + 58] = 1;
        w[b + 67] = uint32_t(m);
        // The place of this count depends on the one before it, as m words lie between. For n = 2
        // and m = 3 it is word 18 + 130 + 3 = 151, and its three-word entries start at word 152.
        w[b + 130 + m] = uint32_t(p);
        for (int k = 0; k < p; k++)
            w[b + 131 + m + 3 * k] = uint32_t(k), w[b + 132 + m + 3 * k] = 0x10000;
        Bytes bytes(2048);
        std::memcpy(bytes.data(), w.data(), bytes.size());
        Seed("status", "records" + std::to_string(n), bytes);
    }
}

// Status blocks that carry the SPU memory map after their closing words:
// used and free blocks of 128-byte units, as the module lays them.
void SoundMaps() {
    for (int n : {0, 3}) {
        const int m = 2, p = 1, b = 9 * n;
        std::vector<uint32_t> w(512);
        w[0] = uint32_t(n);
        w[b + 1] = 0x5000 + uint32_t(n);
        w[b + 67] = uint32_t(m);
        w[b + 130 + m] = uint32_t(p);
        // The first word after the p entries of three words: 0 + 135 + 2 + 3 = 140 without stream
        // records and 167 with three. The copy below counts in half-words, hence 2 * map.
        const int map = b + 135 + m + 3 * p;
        const uint16_t entries[] = {161, 0x8000 | 40, 256, 256, 0x8000 | 15000, 0};
        // Six half-words, three words in all. Without the top bit the sizes add up to 15713 units,
        // or 2011264 bytes, which fits the 2 MB of sound memory.
        std::memcpy(reinterpret_cast<uint16_t *>(w.data()) + 2 * map, entries, sizeof entries);
        Bytes bytes(2048);
        std::memcpy(bytes.data(), w.data(), bytes.size());
        Seed("soundmap", "map" + std::to_string(n), bytes);
    }
}

// Fast-load requests: seven words, one of them the report of data written.
void FastLoadRequests() {
    // Two values of the first word over the same other six, so the reader's choice by kind is what
    // sets the files apart.
    for (uint32_t kind : {1u, 999u}) {
        const uint32_t words[7] = {kind, 0x100000, 0x800, 3, 0x100000, 0, 1};
        Bytes bytes(sizeof words);
        std::memcpy(bytes.data(), words, sizeof words);
        Seed("fastload", "request" + std::to_string(kind), bytes);
    }
}

} // namespace

void Fonts() {
    zotools::QFntSource font;
    std::string error;
    // The sheet draws its glyphs in characters: each is its letter followed by nine rows of three
    // dots or hashes. The image and the record below are both built from this one parsed font.
    zotools::QFntParseSheet("sheet 64 32 height 18 baseline 13 space 4\n"
                            "A .#. #.# ### #.# #.# #.# #.# ... ...\n"
                            "? ### ..# .#. .#. ... .#. ... ... ...\n",
                            &font, &error);
    const Bytes image = zotools::QFntImage(font);
    Seed("qfnt", "two", image);
    Seed("qfnt", "cut", Bytes(image.begin(), image.begin() + long(image.size() / 2)));
    const Bytes record =
        zotools::QFntRecord(uint32_t(font.glyphs.size()), uint32_t(font.glyphs.size()), font.height,
                            font.baseline, font.spaceWidth, font.glyphs, font.map);
    Seed("qfn", "two", record);
    // The first 100 bytes of the record, which must be at least that long, so the tables end
    // before their counts say.
    Seed("qfn", "cut", Bytes(record.begin(), record.begin() + 100));
}

// The sample AI scripts, each in every load the target's first byte picks.
void AIScripts() {
    // Read from the data folder when the tool runs, so a new script there gets its eight seeds
    // without a change here. The iterator throws if the folder is missing, which ends the program.
    for (const auto &entry : std::filesystem::directory_iterator(ZO_DATA_DIR "/Scripts")) {
        if (entry.path().extension() != ".scp")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The brackets round the first argument are needed: without them the line would declare a
        // function named text instead of reading the file.
        const Bytes text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (uint8_t mode = 0; mode < 8; mode++) {
            Bytes seed = {mode};
            seed.insert(seed.end(), text.begin(), text.end());
            Seed("aiscript", entry.path().stem().string() + "-" + std::to_string(mode), seed);
        }
    }
}

// Level AI data of the sample level in every version, and of a network
// with routes of its own and a placed creature.
void AILevels() {
    zotools::AiLevel level = zotools::AiSampleLevel();
    zotools::AiPlaced c;
    c.name = "Guard";
    c.type = "Grunt";
    c.area = "West";
    c.locator = "Gate";
    c.activation = 1;
    c.activationArea = "East";
    c.place = {0, 0, 1};
    // Added before the loop, so the level given to the writer holds the creature in all 18
    // versions, whether or not a version has a place for it.
    level.creatures.push_back(c);
    for (int v = 0; v <= 17; v++)
        Seed("ai2", "sample-v" + std::to_string(v), zotools::AiLevelFile(level, v));
    zotools::AiRoute branch;
    branch.name = "Branch";
    branch.nodes = {1, 4, 5};
    branch.exits = {1};
    // The bit is added with |= so that the routes the sample already has on this connection keep
    // theirs. Connections 4 and 5 must exist in the sample's first network.
    level.paths[0].cnx[4].routeBits |= 2;
    level.paths[0].cnx[5].routeBits |= 2;
    level.paths[0].routes.push_back(branch);
    // The copy is made after the route went in, so both networks carry Branch. Passing an element
    // of the vector to its own push_back is allowed, even when the vector has to grow.
    level.paths.push_back(level.paths[0]);
    Seed("ai2", "two-paths", zotools::AiLevelFile(level));
}

// The words of the game's combat, spawning and movement rows: the row
// number (and frames) in the first byte, then the words.
void GameAIMoves() {
    // Row numbers here stay below 64, which leaves the two top bits of the byte for the frames:
    // 128 + 23 = 151 is row 23 with 2 in those bits.
    const std::pair<int, std::string> lines[] = {
        {64 + 0, "goalrange=3 shots=2 hold=1 instant circle RUN"},
        {64 + 12, ""},
        {13, "locator=Spawn1 locator=Spawn2 type=Fuzz groupsize=5 xoffset=1 script=x"},
        {15, "set=3 state=deactivate val=deactivate maxalive=4 onempty=1 obj=7"},
        {128 + 23, "name Cover1 waittime=1 mintime=1 maxtime=3 2"},
        {128 + 27, "max_range=100 WALK"},
        {128 + 28, "clockwise angle=90 time=2"},
        {128 + 29, "90 mintime=1 maxtime=3"},
    };
    // Numbers the seeds by their place in the list and not by row, so adding a line in the middle
    // renames the later files.
    int n = 0;
    for (const auto &[head, text] : lines) {
        Bytes b{static_cast<uint8_t>(head)};
        b.insert(b.end(), text.begin(), text.end());
        Seed("gameaimoves", "row-" + std::to_string(n++), b);
    }
}

// The sample character, and a fixture that uses every keyword, under each
// choice of table sizes, relocation and default handlers.
void CharScripts() {
    std::ifstream in(ZO_DATA_DIR "/Chars/Sample.cfg", std::ios::binary);
    const std::string sample((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const std::string every =
        "CHARACTER Hero\nPATH Chars\nOBJECT hero.ghg\nFRICTION 0.5\nTBRSCALE 2 3 4\n"
        "TERRINFO 0.5 2 1 3 4\nDEFINEPOI Hand 3\nDEFINEJOINT Neck 7\n"
        "ACTIVATEGLOBALPOI Hand PTL Glow\nBLEND 0.25\nRATE -30\nANIMGROUP Walk\n"
        "ANIMENTRY W walk.an3 walk.bsa\nRATE -24\nRATECONTROL 2 0.5 MIN 1 MAX 4 X ANIM\n"
        "VEL current 0 2.5 SIN Y 4 0.5 FROM 0.1 TO 0.9\nBLENDVEL 1 2 3 x\nLOOPFRAME 12\n"
        "EXITFRAME 10\nNEXTANIM Run BETWEENFRAME 2 8 GROUP Run GROUPENTRY R AFTER 3 HOLD\n"
        "NEXTANIMAUTO Walk BLENDVEL 1 2 3 ALWAYS\nACTIVATEPOI Hand 5 10 PTL Sparks\n"
        "ACTIVATEPOIONCE Hand 12\nACTIVATESEM HIT 0.5 7\nACTIVATEFUNCTION 2 4 HIT\n"
        "ACTIVATEFUNCTIONONCE 3 HIT\nSETANIMFLAG 0 0.5 JUMP\nPLAYSFX Step 3\n"
        "ACTIVELAYERS 0 1 1 2 clear 3\nACTIVELAYERSMASKON 0 1 4\nACTIVELAYERSMASKOFF 0 1 5\n"
        "ANIMATTR ATTACK\nTRACKROOT\nSPEEDRATECYCLE 2\nHOLD\nLOOP\nENDANIMENTRY\n"
        "ENDANIMGROUP\nANIMGROUP Run\nANIMENTRY R run\nENDANIMGROUP\nENDCHARACTER\n";
    for (uint8_t mode : {0, 1, 2, 6, 8, 10, 0x53}) {
        // The first element spells out its type because a braced list of bare braces has none to
        // deduce; the second one then follows it. The file names give the mode in decimal, so 0x53
        // becomes "every-83".
        for (const auto &[name, body] :
             {std::pair<std::string, std::string>{"sample", sample}, {"every", every}}) {
            Bytes seed = {mode};
            seed.insert(seed.end(), body.begin(), body.end());
            Seed("charscript", name + "-" + std::to_string(mode), seed);
        }
    }
}

// The sample configuration, plain (its INCLUDEs naming the fuzzed file
// itself) and condensed by the writer, and the sample level's file.
void Configurations() {
    // Serves twice: for reading files directly below, and as the callback through which
    // CondenseConfig fetches files by name.
    auto load = [](const std::string &name, std::string *text) {
        return zotools::ReadCfgFile(ZO_DATA_DIR, name, text);
    };
    // Puts the mode byte in front of the text, so a seed of the same text under another mode is a
    // different input.
    auto seed = [](const std::string &name, uint8_t mode, const std::string &text) {
        Bytes bytes = {mode};
        bytes.insert(bytes.end(), text.begin(), text.end());
        Seed("config", name, bytes);
    };
    std::string main, level;
    load("Tarnevox.cfg", &main);
    load("Levels/Water1/Water1.cfg", &level);
    const std::string condensed = zotools::CondenseConfig(main, load);
    seed("main", 0, main);
    seed("condensed", 1, condensed);
    // The same condensed text as the seed before, but under the mode that the plain files use.
    seed("condensed-plain", 0, condensed);
    seed("level", 0, level);
    seed("level-condensed", 1, level);
    seed("include", 1, "INCLUDE host0:FUZZ.CFG\n" + level);
    seed("self", 0, "INCLUDE host0:FUZZ.CFG\n" + level);
    std::string creatures, attributes;
    load("Creatures.cfg", &creatures);
    load("CharAttrib.cfg", &attributes);
    std::string weapons;
    load("Weapons.cfg", &weapons);
    seed("weapons", 0, weapons);
    // Blocks that break the pattern: more PARTICLE lines than one, keywords without their values,
    // a BULLET inside a BULLET and a step size of zero.
    seed("weapons-edges", 0,
         "WEAPONSTUFF\nBULLET a\nPARTICLE p\nPARTICLE q\nPARTICLE r\nPARTICLE s\n"
         "LIGHTBLEND\nLIGHTCOLOUR 1\nELECTRICSTREAMPARTICLE\nTENDRILMTL\nDAMAGETYPE\n"
         "STEPSIZE 0 0\nBULLET nested\nENDWEAPONSTUFF\nEND\nEND\n");
    seed("creatures", 0, creatures);
    // Activations with all their numbers next to others that stop after the keyword, such as
    // FOOTSTEP and CAMERASHAKE, so missing words are met within a valid block.
    seed("creature-marks", 0,
         "CREATURE\nCHARACTER Marks\nBEGINAPPDATA\nATTACHSOUND waves\nATTACHSOUND nothing\n"
         "ENDAPPDATA\nDEFINEPOI head 2\nANIMGROUP walk\nANIMENTRY walk SAMPLE.AN3\n"
         "ACTIVATEPOI head 0 1 CONTACTDAMAGE 5 3 2 0.5 0.25\nACTIVATEPOI head 0 1 TARGET head\n"
         "ACTIVATEPOI head 0 1 INCMESSAGE Alarm 2\n"
         "ACTIVATEPOI head 0 1 FOOTSTEP\nACTIVATEPOI head 0 1 CAMERASHAKE\n"
         "ENDANIMENTRY\nENDANIMGROUP\nENDCHARACTER\nENDCREATURE\n");
    seed("charattrib", 0, attributes);
    seed("charattrib-file", 0,
         "CHARACTERATTRIB\nBegin CHAR_AMA_ICE\nFACECHAR host0:FUZZ.CFG\n"
         "NEWTOYWEAPONCHARBEGIN 1\nCHARACTER Gun\nENDCHARACTER\nNEWTOYWEAPONCHAREND\nEnd\n"
         "CHARACTERATTRIBEND\n" +
             creatures);
    // DOEFFECT and DOTENDRIL each come twice, with and without their arguments, on the same point
    // and over the same time.
    seed("charattrib-weaponpois", 0,
         "CHARACTERATTRIB\nTOYBODYCHARBEGIN\nCHARACTER Hero\nDEFINEPOI Muzzle 0\n"
         "ANIMGROUP Idle\nANIMENTRY Idle SAMPLE.AN3\n"
         "ACTIVATEPOI Muzzle 0 1 DOEFFECT Flash looping disconnect\n"
         "ACTIVATEPOI Muzzle 0 1 DOEFFECT\nACTIVATEPOI Muzzle 0 1 DOTENDRIL 2\n"
         "ACTIVATEPOI Muzzle 0 1 DOTENDRIL\nACTIVATEPOI Muzzle 0 1 SNAPBEAM 1\n"
         "ACTIVATEPOI Muzzle 0 1 PLAYERFIRE 0.5\nACTIVATEPOI Muzzle 0 1 MOVEMUZZLE\n"
         "ENDANIMENTRY\nENDANIMGROUP\nENDCHARACTER\nTOYBODYCHAREND\nCHARACTERATTRIBEND\n");
}

// The sample disc's sound-effect table, and one line of every parameter
// with a group, as the table's writer lays them out.
void AudioConfigs() {
    std::ifstream in(ZO_DATA_DIR "/Audio/Audio.cfg", std::ios::binary);
    const Bytes sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Seed("audiocfg", "sample", sample);
    // The group lists its samples in another order than they are declared and includes the
    // disabled one. "b" carries the long list of parameters and "c" next to none, so a value left
    // over from "b" would show in "c".
    Seed("audiocfg", "every-parameter",
         Text("Audio 1.00\n\nSample disable name \"a\" fname \"x\" pitch 22050\n"
              "Sample comment name \"b\" fname \"x\" pitch 44100 pri 5 pan -0.5 loop "
              "pitch_rnd 0.25 volume 100 volume_rnd -0.5 near 3 far 40 group seq global "
              "fcat 2 rumble 1.5 200 2.0 3.0\n"
              "Sample name \"c\" fname \"y\"\n\nGroup \"b\" \"c\" \"a\"\n"));
}

// Stream files: the sample music's left channel written by the sample-file
// writer, and sizes around the buffer halves.
void StreamFiles() {
    std::vector<int16_t> tone(44100);
    // One second of a sawtooth from -10000 up to 9999, repeating about every 540 samples. The
    // subtraction is unsigned and wraps for the lower half; the cast to 16 bits brings it back as
    // a negative number. Sample 0 is -10000, sample 540 is 9980 and sample 541 is -9983.
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    const Bytes vag = zotools::WriteVag(tone, 44100, "water1_l.vag", true);
    for (uint8_t mode = 0; mode < 8; mode++) {
        Bytes seed = {mode, 9};
        seed.insert(seed.end(), vag.begin(), vag.end());
        Seed("streamfile", "vag-" + std::to_string(mode), seed);
    }
    // One byte below, at and above 16384, then 32768 and a length past it, and the smallest cases
    // of no data and a single byte.
    for (int n : {0, 1, 16383, 16384, 16385, 32768, 40000}) {
        Bytes seed = {0, 15};
        // The size counts the two lead bytes already in the vector, so n bytes of filler follow
        // them.
        seed.resize(static_cast<size_t>(n) + 2, 0x5A);
        Seed("streamfile", "size-" + std::to_string(n), seed);
    }
}

// Interleaved-file headers: a stereo pair's MIH with a good and a short end
// offset, and an MSH of three sample data packets.
void SoundHeaders() {
    zotools::MihHeader mih;
    mih.byte4 = 0x12;
    mih.trackSize = 0x1000;
    mih.endOffset = 0x900;
    mih.fileIds = {100, 101};
    const Bytes good = zotools::WriteMih(mih);
    // The header is reused, so the two MIH files differ in the end offset alone.
    mih.endOffset = 0x700;
    const Bytes shortEnd = zotools::WriteMih(mih);
    zotools::MshHeader msh;
    // Read as length and start, the second and third numbers join up: 0 + 0x800 is 0x800, and
    // 0x800 + 0x800 is 0x1000. The three packets lie back to back up to 0x1400.
    msh.packets = {{{1, 0x800, 0, 7}}, {{0, 0x800, 0x800, 8}}, {{1, 0x400, 0x1000, 9}}};
    const Bytes packets = zotools::WriteMsh(msh);
    // Two readers take the same headers, so each also gets the format meant for the other branch.
    for (const char *reader : {"mibheader", "soundheader"}) {
        Seed(reader, "mih", good);
        Seed(reader, "mih-short-end", shortEnd);
        Seed(reader, "msh", packets);
    }
}

// Texture-animation scripts: text in both buffer sizes, and assembled files
// laid out as the assembler leaves them.
void TexAnims() {
    const char *const kTexts[][2] = {
        {"flicker", "scriptname Flicker\nrate 30 10\ntop:\ntex 0\ntexr 4\ngoto top\n"},
        {"loops", "repeat 2 0\ntexadj 1 0 3\nrepend\nrepeat 0 2\ntexadjr -1 1 0 3\n"
                  "untiltex >= 3\nend\n"},
        {"calls", "gosub sub\nbtex <> 2 out\nlabel out\nwait 5 3\nend\nsub:\ntex 2\nret\n"},
        {"triggers", "scriptmask 3\non 1\ntex 1\nend\noff 1\ntex 0\nxdef Go\nxref Go\n"
                     "goto out\nout:\nend\n"},
    };
    for (const auto &t : kTexts)
        for (uint8_t mode : {0, 2}) {
            Bytes seed = {mode};
            seed.insert(seed.end(), t[1], t[1] + std::strlen(t[1]));
            Seed("texanim", std::string(t[0]) + "-" + std::to_string(mode), seed);
        }
    // tex 1; repeat 2 0; texadj 1 0 3; repend; gosub 13; end; tex 2; ret
    const uint16_t code[] = {0, 1, 13, 2, 0, 2, 1, 0, 3, 14, 10, 13, 16, 0, 2, 12};
    // One mode byte, then a header of 442 bytes, then the code. Jumps count in code words from 0:
    // tex 1 takes words 0 and 1, repeat 2 to 4, texadj 5 to 8, repend 9, gosub 10 and 11, end 12,
    // so gosub 13 lands on tex 2. A change in the code must adjust that target.
    Bytes file(1 + 442, 0);
    file[0] = 1;
    for (int i = 0; i < 64; i++)
        std::memset(&file[1 + 40 + 4 * i], 0xFF, 4); // no trigger entries
    // The length counts words, not bytes: 32 / 2 = 16. The mask fills the last two bytes of the
    // header, right before the code.
    const uint16_t length = sizeof code / 2, mask = 1;
    std::memcpy(&file[1 + 436], &length, 2);
    std::memcpy(&file[1 + 440], &mask, 2);
    file.insert(file.end(), reinterpret_cast<const uint8_t *>(code),
                reinterpret_cast<const uint8_t *>(code) + sizeof code);
    file.insert(file.end(), {0, 0});
    Seed("texanim", "assembled", file);
}

// A scene and the ways its blocks go wrong: each chunk cut short (by a word,
// and to half) and claiming 2^31 bytes, the outer block claiming 2^31 bytes
// and under another id, and the file cut inside its last chunk.
void Scene(const std::string &name, const Bytes &file) {
    // The intact file goes first. The broken ones are each built from a fresh copy of it, so a
    // seed holds one fault and the chunk positions found below stay valid.
    Seed("gsc", name, file);
    const std::vector<zotools::GscChunkAt> chunks = zotools::GscChunksOf(file);
    for (size_t k = 0; k < chunks.size(); k++) {
        const zotools::GscChunkAt &c = chunks[k];
        const std::string at = "-" + std::to_string(k);
        // The resize takes the length of the content, and a chunk's size includes its 8-byte
        // header: for size 40 the content is 32, cut here to 28 and below to 16. The test keeps a
        // chunk of less than one word from going below zero; such a chunk still gets its "-half"
        // seed.
        if (c.size >= 12)
            Seed("gsc", name + "-short" + at, zotools::GscResizeChunk(file, c, c.size - 12));
        Seed("gsc", name + "-half" + at, zotools::GscResizeChunk(file, c, (c.size - 8) / 2));
        Bytes big = file;
        // The size word follows the 4-byte id. It alone is changed, so the file is as long as
        // before and the claim points far past its end.
        zotools::GscSetWord(&big, c.at + 4, 0x80000000u);
        Seed("gsc", name + "-big" + at, big);
    }
    Bytes outer = file;
    zotools::GscSetWord(&outer, 4, 0x80000000u);
    Seed("gsc", name + "-outer", outer);
    Bytes other = file;
    other[0] = 'X';
    Seed("gsc", name + "-id", other);
    // A scene of no chunks has no last one to cut, and back() on an empty vector is undefined. The
    // cut takes half the last chunk's size off the end of the file.
    if (!chunks.empty())
        Seed("gsc", name + "-end", Bytes(file.begin(), file.end() - long(chunks.back().size / 2)));
}

void Scenes() {
    Scene("header", zotools::GscWriter().Bytes());
    Scene("sample", zotools::GscSampleScene());
    Scene("textured", zotools::GscSampleScene(true));
    {
        // Attached blocks on the scene's instances, and instance ids.
        zotools::GscWriter a;
        zotools::GscInstance plain, animated;
        animated.external = 1;
        a.InstanceSet({plain, animated, animated});
        // Two entries for the two instances marked external; the plain instance before them has
        // none.
        a.InstAnimBlock(0, {0, 0});
        const uint32_t ids[4] = {2, 0, 11, 12};
        a.Chunk("INID", Bytes(reinterpret_cast<const uint8_t *>(ids),
                              reinterpret_cast<const uint8_t *>(ids) + sizeof ids));
        Scene("attached", a.Bytes());
        // On display instances: the blocks by the numbers in their external words.
        zotools::GscWriter b;
        zotools::SelfRelImage d = zotools::DisplaySceneImage({});
        // Two display instances of 208 bytes each, with the external word at byte 196. The first
        // holds all ones and the second holds 0, the number given to its block.
        const size_t inst = d.Reserve(2 * 208, 16);
        d.Set(inst + 196, 0xFFFFFFFFu);
        d.Set(inst + 208 + 196, 0);
        // The scene's instance count goes to byte 108 and the pointer to the instances to byte
        // 112; the count must match the two reserved above.
        d.Set(108, 2);
        d.Pointer(112, inst);
        b.DisplayList(d);
        b.InstAnimBlock(1, {1});
        Scene("attached-display", b.Bytes());
    }
    zotools::GscWriter w(1, true);
    // The value that Name returns is written into the texture-animation holder further down, both
    // as the frame's name and as the script's.
    const int32_t name = w.Name("tex");
    w.NameTable();
    zotools::PntImage plain;
    zotools::PntLevel level;
    level.packet = zotools::PntLevelPacket(8, 8, Runs(256, 7));
    plain.levels = {level};
    w.TextureSet({{zotools::PntFile(plain)}});
    Bytes mtl(464, 0);
    std::memset(&mtl[420], 0, 4); // texture 0
    // The same bytes for both materials, so both name texture 0, the single one in the set above.
    w.MaterialSet({mtl, mtl});
    zotools::GscObject faceOn;
    faceOn.type = 1;
    faceOn.flags = 2;
    faceOn.faceOns = {{1, 3, 0.5f, Bytes(32, 1)}};
    zotools::GscObject lod = faceOn;
    w.ObjectSet({faceOn, lod}, false);
    // An 8-byte head with a count of one, the 32-byte holder and six closing zeros, 46 bytes in
    // all.
    Bytes tas = {1, 0, 0, 0, 0, 0, 0, 0};
    Bytes holder(32, 0);
    holder[12] = 1;                     // one frame
    std::memcpy(&holder[24], &name, 4); // its name
    std::memcpy(&holder[28], &name, 4); // its script's
    tas.insert(tas.end(), holder.begin(), holder.end());
    tas.insert(tas.end(), {0, 0, 0, 0, 0, 0});
    w.Chunk("TAS0", tas);
    w.Chunk("PLGT", Bytes(13 * 4, 0));
    Scene("faceon-texanim", w.Bytes());
    zotools::GscWriter anims;
    // The entry in the middle is empty, so the table has a gap between two animations of different
    // formats.
    anims.AnimTable({zotools::Ani4Image(2, {60, 64, 68, 72, 76, 0}, 80),
                     {},
                     zotools::Ani3Image(0x1000, {24, 28, 32}, 48)});
    Bytes lib(16, 0); // a library of no sets
    anims.AnimTable({lib}, "ALIB");
    Scene("animations", anims.Bytes());
    zotools::GscWriter blocks;
    blocks.MaterialSet({mtl});
    blocks.DisplayList(zotools::DisplayBlockSceneImage());
    Scene("display-block", blocks.Bytes());
    // Two blocks, each of its own material and slot, the second reached
    // only through an instance's item behind its chain, with streams for it.
    zotools::GscWriter twoBlocks;
    twoBlocks.MaterialSet({mtl, mtl});
    std::vector<zotools::DisplayBlockSpec> specs(2);
    specs[1].after = {{zotools::GscItemWord(zotools::GSC_ITEM_GEOMCALL, zotools::GSC_TAG_CALL)}};
    specs[1].sortKey = 1;
    specs[1].streamItems = 2;
    std::vector<zotools::DisplayBlockParts> parts;
    twoBlocks.DisplayList(zotools::DisplayBlocksSceneImage(&parts, specs));
    Scene("display-blocks", twoBlocks.Bytes());
    zotools::GscWriter grid;
    grid.Chunk("OCLU", zotools::WriteGridChunk(PlainGrid()));
    Scene("grid", grid.Bytes());
    // Both physics images: the level's block and a second image of pointers.
    zotools::GscWriter physics;
    physics.Chunk("KOVO", zotools::WriteKovoFile(zotools::KovoSampleFile()));
    zotools::RelocImageWriter second;
    // One word that points at the second, which holds 7, and a third that is null: the smallest
    // image with both kinds of pointer.
    const size_t field = second.AddWord(0), target = second.AddWord(7);
    second.Pointer(field, target);
    second.Null(second.AddWord(0));
    physics.Chunk("KVO2", second.Image());
    Scene("physics-images", physics.Bytes());
}

// Hierarchical objects: empty, the sample, the sample with each header word
// of a count or an offset pushed past the image, and the display-scene form.
void HierarchicalObjects() {
    Seed("ghg", "empty", zotools::GhgFile(zotools::GhgModel{}));
    const Bytes sample = zotools::GhgSampleFile();
    Seed("ghg", "sample", sample);
    zotools::GhgModel m = zotools::GhgSampleModel();
    m.texAnims = {{"anim", "script", 0, {0, 0}}};
    m.shadowCasters = {zotools::GhgSampleShadowCaster()};
    m.aux = Bytes(16, 0);
    Seed("ghg", "full", zotools::GhgFile(m));
    // Starts behind the first two words and changes one header word per file. Adding the whole
    // file size puts any offset past the end; a word that was 0 becomes exactly the size, the
    // first position outside.
    for (size_t at = 8; at < zotools::GHG_HEADER; at += 4) {
        Bytes bad = sample;
        zotools::GhgSetWord(&bad, at, zotools::GhgWord(bad, at) + uint32_t(sample.size()));
        Seed("ghg", "past-" + std::to_string(at), bad);
    }
    Seed("ghg", "cut", Bytes(sample.begin(), sample.begin() + long(sample.size() / 2)));
    // The display-scene form, and with its display scene's counts past its tables.
    const Bytes display = zotools::GhgFile(zotools::GhgSampleDisplayModel());
    Seed("ghg", "display", display);
    // The display scene's place is read from the header, and the offsets in the loop count from
    // there, not from the start of the file.
    const uint32_t scene = zotools::GhgWord(display, zotools::GHG_DISPLAY);
    for (uint32_t at : {4u, 76u, 96u, 108u}) {
        Bytes bad = display;
        zotools::GhgSetWord(&bad, scene + at, zotools::GhgWord(bad, scene + at) + 100);
        Seed("ghg", "display-count-" + std::to_string(at), bad);
    }
}

// A level's texture-animation list (first byte even, with the pool size in
// its other bits) and its scene's splines (first byte odd): the sample
// level, its sky and scenes whose splines have too few points.
void Levels() {
    // Puts the target's first byte in front. An even one, such as 0x40 or 0, selects the list and
    // gives the pool size; an odd one, such as 1 or 3, selects the splines.
    auto with = [](uint8_t first, const Bytes &rest) {
        Bytes b = {first};
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    auto text = [](const std::string &t) { return Bytes(t.begin(), t.end()); };
    Seed("level", "texanim-list", with(0x40, text("flicker\nloops calls\n\tlast\n")));
    Seed("level", "texanim-blank-line", with(0x40, text("flicker\n\n")));
    Seed("level", "texanim-small-pool", with(0, text("a\nb\nc\nd\ne\nf\ng\n")));
    Seed("level", "scene-level", with(1, zotools::SampleLevelScene()));
    Seed("level", "scene-sky", with(1, zotools::SampleSkyScene()));
    Seed("level", "scene-sample", with(1, zotools::GscSampleScene()));
    zotools::GscWriter w;
    const int32_t one = w.Name("One"), none = w.Name("None"), two = w.Name("Two");
    w.NameTable();
    // Splines of one point, of none and of two equal points: the last has a length of zero, so a
    // division by it would fail.
    w.SplineSet({{one, {{1, 2, 3}}}, {none, {}}, {two, {{0, 0, 0}, {0, 0, 0}}}});
    Seed("level", "scene-short-splines", with(3, w.Bytes()));
}

// The sample character's pack, with the fuzz character's second animation,
// without it, and with an entry the character does not name.
void CharPacks() {
    std::vector<zotools::PakItem> items = zotools::SampleCharItems();
    Seed("charpak", "sample", zotools::WritePak(2, items));
    zotools::V3Anim ten = zotools::SampleWalkV3(3);
    // Ten frames instead of the sample's own count, so the second animation differs from the first
    // in length.
    ten.frames = 10;
    items.push_back({"TEN.an3", zotools::WriteV3Anim(ten), 16, false});
    Seed("charpak", "two-anims", zotools::WritePak(2, items));
    items.push_back({"EXTRA.bin", Bytes(300, 0x5A), 16, false});
    Seed("charpak", "extra", zotools::WritePak(3, items));
}

// Prelit scenes: the sample, one with noise, specular and halved surfaces
// over two light sets, one whose indexes point outside its tables, and the
// same files as scene seeds.
void Prelights() {
    size_t at = 0;
    zotools::PrelitSet set = zotools::PrelitSampleSet();
    Seed("prelit", "sample", zotools::PrelitSampleScene(set, &at));
    zotools::PrelitSet rich = set;
    zotools::PrelitSurfaceRec noisy = rich.surfaces[0];
    // Turns on all three flag bits, so the noise and specular values set below take part together.
    noisy.flags = 1 | 2 | 4;
    noisy.shininess = 2.0f;
    noisy.colourNoise = noisy.brightnessNoise = 0.5f;
    noisy.colourNoiseScale = noisy.brightnessNoiseScale = 0.3f;
    noisy.colourOctaves = noisy.brightnessOctaves = 3;
    rich.surfaces.push_back(noisy);
    // Points a vertex at the surface just added; without this nothing would use it. The second
    // light set then holds a single light, copied from the first set's second one.
    rich.vertices[2].surface = 1;
    rich.lightSets.push_back({rich.lightSets[0][1]});
    const Bytes richFile = zotools::PrelitSampleScene(rich, &at);
    Seed("prelit", "noise-two-sets", richFile);
    Seed("gsc", "prelit-noise-two-sets", richFile);
    // Starts from the sample and not from the rich set. Its indexes miss on both sides, 99 above
    // the table and -3 and -5 below it, and the octave count and noise scale are far beyond those
    // of the noise seed.
    zotools::PrelitSet bad = set;
    bad.vertices[0].surface = 99;
    bad.vertices[1].surface = -3;
    bad.starts = {-5};
    bad.surfaces[0].flags = 4;
    bad.surfaces[0].colourOctaves = 30000;
    bad.surfaces[0].colourNoiseScale = 1e30f;
    Seed("prelit", "out-of-range", zotools::PrelitSampleScene(bad, &at));
}

// Cut-scene images: every table, animated cameras, locators, objects and
// characters, in the versions the loader reads, plain, streamed and preloadable.
zotools::Cu2Scene CutSceneSample(int version, uint32_t flags) {
    zotools::Cu2Scene s;
    s.version = version;
    s.frames = 12;
    s.flags = flags;
    // Bit 0 of the flags marks a streamed scene, which is the one that needs a chunk size and a
    // last chunk; otherwise both are 0.
    s.chunkSize = flags & 1 ? 4096 : 0;
    s.lastChunk = flags & 1 ? 1 : 0;
    s.cameraTable = true;
    s.startCamera = 0;
    // The first two entries name the two cameras below and the other nine are -1, for none.
    s.lookMap = {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    zotools::Cu2Camera a, b;
    a.flags = 1;
    a.mask = 5;
    b.rest = zotools::Cu2Translation(0, 3, -8);
    s.cameras = {a, b};
    s.cameraAnim = 0;
    s.valueAnim = 0;
    s.cuts = zotools::Cu2Steps({{1, 0}, {6, 1}});
    s.targets = zotools::Cu2Steps({{1, 1}});
    zotools::Cu2Anim cam;
    cam.frames = 12;
    // One value for each of the twelve frames, where the channel below has two values and the
    // locator's channel 6 a single one, so curves with full, few and constant keys are all
    // present.
    zotools::Cu2Set(cam, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    zotools::Cu2Set(cam, 0, 4, {0, 0.5f});
    zotools::Cu2Anim loc;
    loc.frames = 12;
    zotools::Cu2Set(loc, 0, 7, {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1});
    zotools::Cu2Set(loc, 0, 6, {3});
    // Other records refer to these by position: 0 is the camera's curve, also used by the door and
    // the hero, and 1 is the locators'. A new entry belongs at the end.
    s.anims = {cam, loc};
    s.locatorTable = true;
    s.kinds = {{"spark", 1}, {"shakeBig", 2}, {"eyes", 8}, {"sound", 4}};
    // One locator for each entry of the kinds list above, so the bound of 4 must follow that
    // list's length.
    for (uint8_t k = 0; k < 4; ++k) {
        zotools::Cu2Locator l;
        l.kind = k;
        l.anim = 1;
        l.flags = uint8_t(k == 0 ? 16 : 4);
        s.locators.push_back(l);
    }
    s.rigidTable = true;
    zotools::Cu2Rigid r;
    r.name = "Door";
    r.anim = 0;
    r.flags = 3;
    r.firstLocator = 0;
    r.locatorCount = 1;
    r.visibility = zotools::Cu2Steps({{1, 1}, {4, 0}});
    s.rigids = {r};
    s.charTable = true;
    zotools::Cu2Char c;
    c.name = "Hero";
    c.anim[0] = 0;
    c.flags = 1;
    c.locatorIndex = 2;
    s.chars = {c};
    s.triggerTable = true;
    s.triggers = {{"Gate", zotools::Cu2Steps({{1, 0}, {5, 1}})}};
    s.hasBounds = true;
    s.bounds = {-5, -5, -5, 5, 5, 5};
    return s;
}

void CutScenes() {
    for (int version : {0, 1, 2, 10})
        Seed("cu2", "v" + std::to_string(version), zotools::WriteCu2(CutSceneSample(version, 0)));
    // Bit 0 gives the streamed form and bit 3 the one that can be preloaded; the last seed pairs
    // the streamed flag with version 2.
    Seed("cu2", "streamed", zotools::WriteCu2(CutSceneSample(10, 1)));
    Seed("cu2", "preload", zotools::WriteCu2(CutSceneSample(10, 8)));
    Seed("cu2", "old", zotools::WriteCu2(CutSceneSample(2, 1)));
}

// Light sets of every version the loader converts, and burnout files.
void LightSets() {
    std::vector<zotools::RtlFileLight> lights(3);
    lights[1].type = 3; // POINT FLICKER
    lights[1].flags = 6;
    // Links the third light back to the first by index.
    lights[2].next = 0;
    zotools::RtlFileFog fog;
    fog.radius = 20;
    for (uint32_t version : {2u, 3u, 4u, 5u})
        Seed("rtl", "v" + std::to_string(version),
             zotools::RtlLightSetFile(version, lights, {fog}));
    const float defaults[3] = {0.5f, 1.0f, 0.2f}, rates[6] = {1, 4, 0.2f, 1.5f, 1.9f, 0};
    zotools::BurnFileZone zone;
    for (int32_t version : {1, 2, 4})
        Seed("burnset", "v" + std::to_string(version),
             zotools::BurnFile(version, defaults, rates, {zone, zone, zone}));
}

void ParticleFiles() {
    Seed("ptl", "general", zotools::WritePtlFile(zotools::SampleGeneralTypes(), false));
    zotools::PtlTypeDesc t;
    t.name = "Fountain";
    t.sounds = {{"a", 1, 0}, {"b", 4, 2}};
    zotools::PtlEmitterDesc e;
    // The emitter finds its type by name, so this must be the name given to t above. It is written
    // twice below, which gives the loader two equal emitters to count.
    e.type = "Fountain";
    Seed("ptl", "level", zotools::WritePtlFile({t}, true, {e, e}));
    Seed("ptl", "sample-level", zotools::WritePtlFile(zotools::SampleLevelPtlTypes(), true));
    std::vector<zotools::GraClumpDesc> grass = zotools::SampleLevelGrass();
    grass[0].model = "Tuft";
    grass[1].model = "Flower";
    // The count and the placements must agree, so both are set to three. The sample needs at least
    // three clumps for these indexes to hold.
    grass[2].mode = 3;
    grass[2].count = 3;
    grass[2].placements.resize(3);
    for (int version : {5, 7, 8})
        Seed("grass", "v" + std::to_string(version), zotools::WriteGraFile(grass, version));
    Seed("par", "general", zotools::WritePar(zotools::SampleGeneralPartTypes(), {}));
    Seed("par", "level",
         zotools::WritePar(zotools::SampleLevelPartTypes(), zotools::SampleLevelPartEmitters()));
    Seed("vfxcfg", "sample", Text(zotools::WriteVfxCfg(zotools::SampleVfx())));
    Seed("vfxcfg", "keywords",
         Text("Begin A\nFlags 4\nWait 0.5\nMove 1 2 3\nMoveTo 0 0 0\nMatrix 1 0 0 0 0 1 0 0 0 0 1 "
              "0 0 0 0 "
              "1\nParam \"Shake\" 1\nCallback \"Tremor\" 0\nVFX \"A\" 0\nWaitUntil 2\n"
              "Special \"s\" 1 0.5 0.5 1\nCutscene \"c\"\nEnd\nBegin A\nEnd\n"));
}

void EditorData() {
    Seed("eddata", "three",
         zotools::WriteEditorDataFile(
             {{"LEV1", Runs(40, 1)}, {"XXXX", Runs(3, 2)}, {"gras", Runs(100, 3)}}));
    Seed("eddata", "empty", zotools::WriteEditorDataFile({}));
}

void JobStreams() {
    zotools::JobStream s(3);
    // The order matters: the classes below name their field types by position in this list,
    // counted from 0. 3 is Float, 7 is String and 2 is Int, so a type put in the middle would
    // change the fields.
    zotools::WriteJobTypes(s, {{"Char", 1},
                               {"Short", 2},
                               {"Int", 4},
                               {"Float", 4},
                               {"VuVec", 16},
                               {"VuMtx", 64},
                               {"Enum", 4},
                               {"String", -1},
                               {"ZoHSpecial", 12}});
    zotools::WriteJobClasses(
        s,
        {{"EdRigidBody", {{3, "Mass", 1, 0, 0}, {7, "Note", 0, 32, 0}, {2, "Hibenate", 3, 0, 0}}},
         {"SpecialObject", {{7, "Name", 0, 32, 4}}}});
    // The values come in the order of the class's fields: a Float for Mass, a String for Note and
    // an Int for Hibenate. Each Begin needs its End, or the next list would be nested in this one.
    s.Begin("ObjectList").Int(1).Begin("Object").Float(5).String("note").Int(1).End().End();
    s.Begin("ObjectList").Int(2);
    s.Begin("Object").String("first").End().Begin("Object").String("second").End();
    s.End();
    Seed("job", "rigid-and-specials", s.bytes());
}

// The sample interface scripts, and token records: a display, windows begun
// inside each other, a databank and a pak file, undefined ids.
void GuiScripts() {
    for (const auto &entry : std::filesystem::directory_iterator(ZO_DATA_DIR "/GUI")) {
        if (entry.path().extension() != ".gui")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Seed("guiscript", entry.path().stem().string(),
             Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    // A record is an id, a length and that many bytes: 0, 4 is followed by 0x80, 2, 0xC0, 1, and
    // then 3, 2 by 7, 0. The lengths must be kept in step with the bytes, or the rest of the
    // stream is read out of place.
    Bytes records = {0, 4, 0x80, 2, 0xC0, 1, 3, 2, 7, 0, 3, 2, 10,
                     0, 4, 0,    3, 2,    2, 0, 9, 3, 1, 2, 3};
    Bytes bank = {25, 33, 1};
    const std::string file = "levels\\a.gui";
    bank.insert(bank.end(), file.begin(), file.end());
    // The length byte is 33, so with the id and the length itself the record is 35 bytes. The 12
    // characters of the name end at byte 15 and zeros fill the rest, which also closes the string.
    bank.resize(35, 0);
    Bytes pak = {26, 33, 0, 1};
    const std::string pakName = "GUI\\icons.pak";
    pak.insert(pak.end(), pakName.begin(), pakName.end());
    pak.resize(35, 0);
    records.insert(records.end(), bank.begin(), bank.end());
    records.insert(records.end(), pak.begin(), pak.end());
    Seed("guitoken", "records", records);
    Seed("guitoken", "language", Bytes{2, 4, 2, 2, 'F', 'R', 2, 2, 1, 0});
}

// The level editor's files, behind the byte that chooses the format and mode.
void LevelEditorFiles() {
    for (uint8_t mode : {1, 3}) {
        std::vector<uint8_t> job = zotools::SampleLevelJob();
        job.insert(job.begin(), mode);
        Seed("led", mode == 1 ? "sample-job" : "sample-job-editing", job);
    }
    // An FB_FILE block around one spline block (one spline of two knots) and
    // its points block.
    std::vector<int32_t> w = {1, 0, 0, 0, 3, 32 + 60 + 128, 0, 0, 1, -1, 1, 0};
    std::vector<int32_t> spline(15, 0);
    spline[9] = 2;  // numKnots
    spline[11] = 2; // numPnts
    w.insert(w.end(), spline.begin(), spline.end());
    w.resize(w.size() + 32, 0); // the knots
    w.resize(w.size() + 1, 0);  // 0xFE padding stands in as zeros
    w.resize((w.size() + 3) & ~size_t(3), 0);
    // 12 + 15 + 32 words and one of padding make 60, already a multiple of four, so the points
    // block starts at word 60.
    const int32_t pointsAt = int32_t(w.size());
    w.insert(w.end(), {4, 32 + 64, 0, 0, 1, 32, 2, 0});
    w.resize(w.size() + 16, 0);
    // Replaces the first sum, 220, by the measured size with its padding: (60 - 4) * 4 = 224,
    // counted from the block's header at word 4. The whole file is then 84 words, or 336 bytes.
    w[5] = (pointsAt - 4) * 4;
    w[1] = int32_t(w.size() * 4);
    std::vector<uint8_t> led(1, 0);
    const uint8_t *b = reinterpret_cast<const uint8_t *>(w.data());
    led.insert(led.end(), b, b + w.size() * 4);
    Seed("led", "old-splines", led);
}

// IPU streams: the kept inputs (a whole stream of the distribution's
// encoder, cut, with a bad header, with a count past its end) as seeds.
void IpuStreams() {
    const std::filesystem::path kept =
        std::filesystem::path(ZO_DATA_DIR).parent_path() / "tests/fuzz/regressions/ipu";
    // Without the kept streams the tool still writes its other seeds: the test comes first because
    // the iterator below would throw on a missing folder.
    if (!std::filesystem::is_directory(kept))
        return;
    for (const auto &entry : std::filesystem::directory_iterator(kept)) {
        std::ifstream in(entry.path(), std::ios::binary);
        Seed("ipu", entry.path().filename().string(),
             Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
}

static void ObjectFiles() {
    zotools::ObjDesc d;
    d.special = "Door";
    // The waypoints rise by one and turn by half a unit each; the last has a time of 0 where the
    // others have 4.
    for (int i = 0; i < 3; i++) {
        zotools::ObjWaypoint w;
        w.pos[1] = float(i);
        w.rot[1] = 0.5f * float(i);
        w.time = i < 2 ? 4 : 0;
        w.speed = 0.25f;
        d.waypoints.push_back(w);
    }
    zotools::ObjParticle p;
    p.name = "sparks";
    p.rate = -3;
    d.particles = {p};
    zotools::ObjSound s;
    s.name = "hum";
    s.number = 2.0f;
    s.repeating = 1;
    s.time = 0.0f;
    d.sounds = {s};
    d.switchType = 8;
    d.switchId = 5;
    d.switchDelay = 2.0f;
    // A copy of the finished first object, so its waypoints, particles, sounds and switch are
    // present twice and just the special differs.
    zotools::ObjDesc e = d;
    e.special = "Crate";
    e.specialIndex = 2;
    for (int v : {1, 3, 5, 7, 9, 10, 12, 13})
        Seed("obj", "v" + std::to_string(v), zotools::ObjFile({d, e}, v));
}

static void AnimFiles() {
    zotools::AnmDesc d;
    d.special = "Gate";
    d.switchType = 4;
    d.switchVar = 5.0f;
    zotools::AnmParticle p;
    p.name = "smoke";
    p.rate = -3;
    // The same particle twice, so the list is longer than one entry and a reader that takes a
    // wrong record size goes astray at the second.
    d.particles = {p, p};
    zotools::AnmSound s;
    s.name = "creak";
    s.time = 0.0f;
    d.sounds = {s};
    zotools::AnmDesc e = d;
    e.special = "Wheel";
    for (int v : {1, 2, 3, 4, 5, 6})
        Seed("anm", "v" + std::to_string(v), zotools::AnmFile({d, e}, v));
}

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // Has to come before the generators, which reach it through Seed. They share no other state
    // than this and the counter, so their order is free.
    root = argv[1];
    Archives();
    Packs();
    Packed();
    Parser();
    StringTables();
    QuadTrees();
    Graphs();
    PadRecordings();
    CommandFiles();
    MovieLists();
    IpuStreams();
    Recordings();
    Relocations();
    Animations();
    Terrains();
    Pictures();
    Textures();
    Visibility();
    NetDatabases();
    Fonts();
    StatusBlocks();
    SoundMaps();
    FastLoadRequests();
    AIScripts();
    AILevels();
    GameAIMoves();
    CharScripts();
    CharPacks();
    Scenes();
    TexAnims();
    Levels();
    Configurations();
    AudioConfigs();
    StreamFiles();
    SoundHeaders();
    HierarchicalObjects();
    Prelights();
    LightSets();
    ParticleFiles();
    EditorData();
    CutScenes();
    JobStreams();
    GuiScripts();
    LevelEditorFiles();
    ObjectFiles();
    AnimFiles();
    std::printf("fuzz_seeds: %d seeds in %s\n", written, root.c_str());
    return 0;
}
