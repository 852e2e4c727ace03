/*
 * Checks font printing and measuring, mostly by printing into the DMA streams and walking them
 * back into lines, glyphs, positions and space widths. The tests on the Fonts fixture share the
 * default font, which a null font argument stands for, and the module's current modes and space
 * width. The streams grow with each print, so results are read in print order or after skipping
 * what was there before. The other tests build fonts and textures in memory with the zotools
 * writers and check what the loaders accept, how they lay out the caller's buffer and how far they
 * move its cursor.
 */
#include "zoqfnt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <cstdio>

#include "fatal_trap.h"
#include "qfnt_fixture.h"
#include "ps2dma.h"
#include "guifile.h"
#include "qfntfile.h"
#include "zomtl.h"
#include "zotex.h"

namespace {

using zotest::Fonts;
using zotest::Handed;
using zotest::Walk;

// Turns text into the glyph string the wrapped printer takes. One element beyond the text's length
// is kept, because the printer gets no length and needs the end mark. The text must be shorter
// than the 1024 elements set aside.
std::vector<uint16_t> Glyphs(const char *text) {
    std::vector<uint16_t> g(1024);
    ZoQFntStrToGlyphs(nullptr, text, g.data(), int(g.size()));
    g.resize(std::strlen(text) + 1);
    return g;
}

TEST_F(Fonts, TheDefaultFontHasItsMetricsAndMap) {
    const ZoQFnt *f = ZoQFntDefault;
    EXPECT_EQ(f->glyphCount, 123u);
    EXPECT_EQ(f->mapCount, 123u);
    // An 80-byte header, 123 glyphs of 12 bytes (1476, rounded up to 1488) and 123 map entries of
    // 4 bytes (492, rounded up to 496): 80 + 1488 + 496 = 2064.
    EXPECT_EQ(f->size, 2064u);
    EXPECT_EQ(f->height, 18.0f);
    EXPECT_EQ(f->baseline, 13.0f);
    EXPECT_EQ(f->spaceWidth, 4.0f);
    EXPECT_EQ(f->spacing, 1.0f);
    int real = 0;
    // Code 0xFFFF marks a filler entry. The 93 real ones agree with the 95 printable ASCII codes,
    // less the four without a glyph below, plus codes 145 and 146.
    for (uint32_t i = 0; i < f->mapCount; i++)
        real += f->map[i].code != 0xFFFF;
    EXPECT_EQ(real, 93);
    for (char c : std::string("$`|~"))
        EXPECT_EQ(ZoQFntGetGlyph(nullptr, uint8_t(c)), ZOQFNT_NO_GLYPH) << c;
    // For these characters the glyph index is the code itself; 'z', 122, is the last of the 123
    // glyphs.
    for (char c : std::string(" !,.0123456789?AZaz%[]"))
        EXPECT_EQ(ZoQFntGetGlyph(nullptr, uint8_t(c)), uint8_t(c)) << c;
    // 145 and 146 are the curly single quotes of Windows code page 1252; both use the apostrophe's
    // glyph.
    EXPECT_EQ(ZoQFntGetGlyph(nullptr, 145), ZoQFntGetGlyph(nullptr, '\''));
    EXPECT_EQ(ZoQFntGetGlyph(nullptr, 146), ZoQFntGetGlyph(nullptr, '\''));
    EXPECT_EQ(ZoQFntGetGlyph(nullptr, 0x2000), ZOQFNT_NO_GLYPH);
}

TEST_F(Fonts, MeasuringFollowsSpacesDigitsAndUnknowns) {
    EXPECT_EQ(Width(""), 0.0f);
    // With a space width of zero, a space measures as its own glyph does.
    ZoQFntSetSpaceWidth(0.0f);
    EXPECT_EQ(Width(" "), Advance(' '));
    ZoQFntSetRenderState(nullptr); // the override becomes the font's space width
    // The font's space width of 4 plus its spacing of 1.
    EXPECT_EQ(Width(" "), 4.0f + 1.0f);
    // The digits differ in width without the mode, so their equality below is the mode's doing.
    EXPECT_NE(Width("1"), Width("0"));
    ZoQFntPushMode(ZOQFNT_MODE_FIXED_DIGITS);
    EXPECT_EQ(Width("1"), Width("0"));
    ZoQFntPopMode();
    EXPECT_EQ(Width("$"), Width("?")); // no glyph: measured as "?"
    // An advance already includes the spacing, and pairs of letters get no adjustment.
    EXPECT_EQ(Width("AB"), Advance('A') + Advance('B'));
}

// Mode 2 centres and mode 1 aligns right. The width of 7 is halved as an integer to 3, which gives
// 100 - 3 = 97; aligning right takes off all of it, 100 - 7 = 93.
TEST_F(Fonts, CentredPrintsMoveLeftByHalfTheTruncatedWidth) {
    ZoQFntSetSpaceWidth(6.0f); // " " measures 7 (with the spacing)
    ZoQFntPrintf(nullptr, 100, 50, 2, "%s", " ");
    ZoQFntPrintf(nullptr, 100, 50, 1, "%s", " ");
    const Handed h = Walk(ZoRndr2DStream);
    ASSERT_EQ(h.positions.size(), 2u);
    EXPECT_EQ(h.positions[0][0], 97.0f);
    EXPECT_EQ(h.positions[1][0], 93.0f);
}

// 38 glyphs fill two packets exactly and 19 fill one, with no empty packet after a full one. The
// empty string adds none, which makes three in all.
TEST_F(Fonts, GlyphPacketsHoldNineteenGlyphs) {
    const std::string text(38, 'A');
    ZoQFntPrint(nullptr, text.c_str());
    ZoQFntPrint(nullptr, text.substr(0, 19).c_str());
    ZoQFntPrint(nullptr, "");
    const Handed h = Walk(&ZoQFntDefault->mtl->stream);
    ASSERT_EQ(h.lines.size(), 3u);
    EXPECT_EQ(h.lines[0].glyphs.size(), 19u);
    EXPECT_EQ(h.lines[1].glyphs.size(), 19u);
    EXPECT_EQ(h.lines[2].glyphs.size(), 19u);
}

// Goes one push and one pop beyond the sixteen places, and must still end on mode 0.
TEST_F(Fonts, ModeStacksKeepSixteen) {
    for (uint32_t i = 0; i < 17; i++)
        ZoQFntPushMode(i + 1);
    for (int i = 0; i < 17; i++)
        ZoQFntPopMode();
    EXPECT_EQ(ZoQFntGetMode(), 0u);
    ZoQFntSetCoordMode(1);
    const float wf = ZoQFntGetWidthFactor();
    // Setting a mode returns the one it replaces, as the push further down does.
    EXPECT_EQ(ZoQFntSetCoordMode(4), 1);
    float xf, yf, xo, yo;
    ZoQFntCoordFactors(&xf, &yf, &xo, &yo);
    EXPECT_FLOAT_EQ(xf, 0.0625f / 640.0f); // mode 1's, kept
    EXPECT_EQ(ZoQFntGetHeightFactor(), -1.0f);
    EXPECT_EQ(ZoQFntPushCoordMode(1), 4);
    // Pushing mode 1 brings its own width factor back, and the pop returns to mode 4.
    EXPECT_EQ(ZoQFntGetWidthFactor(), wf);
    ZoQFntPopCoordMode();
    EXPECT_EQ(ZoQFntGetCoordMode(), 4);
}

struct WrapCase {
    const char *text;
    // The limit is in the same units as Advance, so the cases can be written as multiples of a
    // letter.
    float maxWidth;
    std::vector<std::string> lines;
};

// The reverse of Glyphs, by trying each code below 256. The lowest code wins where several share a
// glyph, so 145 comes back as an apostrophe. A glyph that no code leads to, as the end mark should
// be, is dropped.
std::string Text(const std::vector<uint16_t> &g) {
    std::string s;
    for (uint16_t c : g)
        for (int code = 0; code < 256; code++)
            if (ZoQFntGetGlyph(nullptr, uint16_t(code)) == c) {
                s += char(code);
                break;
            }
    return s;
}

TEST_F(Fonts, WrappedTextBreaksSplitsAndJustifies) {
    const float a = Advance('a'); // the letters used are all five texels wide
    // In the second case the limit is eight letters plus 8. Two words and a space of 4 + 1 leave 3
    // over, too little for a third word, so the gap is widened by the rest. In the third, a single
    // word of ten letters is cut at the limit into 4, 4 and 2.
    const WrapCase cases[] = {
        // "aa !" stays one word; the line holds two words, the last one.
        {"aa ! bb", 100.0f, {"aa ! bb"}},
        {"aaaa bbbb cccc", 2 * 4 * a + 8.0f, {"aaaa bbbb", "cccc"}},
        {"aaaaaaaaaa", 4 * a, {"aaaa", "aaaa", "aa"}},
    };
    for (const WrapCase &c : cases) {
        // The stream still holds the lines of earlier cases, so they are counted here and removed
        // after the print.
        const size_t before = Walk(&ZoQFntDefault->mtl->stream).lines.size();
        const std::vector<uint16_t> g = Glyphs(c.text);
        const float height = ZoQFntPrintWrapped(nullptr, g.data(), 0x80808080, nullptr, 0, 0, 0,
                                                1.0f, 1.0f, c.maxWidth, 1.0f);
        Handed h = Walk(&ZoQFntDefault->mtl->stream);
        h.lines.erase(h.lines.begin(), h.lines.begin() + long(before));
        ASSERT_EQ(h.lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < c.lines.size(); i++)
            EXPECT_EQ(Text(h.lines[i].glyphs), c.lines[i]) << c.text;
        // Each line adds half the font's height at scale 1: 9 for one line, 18 for two, 27 for
        // three.
        EXPECT_EQ(height, float(c.lines.size()) * 18.0f * 0.5f) << c.text;
        // Only the two-line case has a justified gap; the three-line one has no spaces at all.
        if (c.lines.size() == 2u) {
            // The first line's one gap takes the room left over; the last keeps 4.
            EXPECT_GT(h.lines[0].space, 4u);
            EXPECT_EQ(h.lines[1].space, 4u);
        }
    }
    EXPECT_EQ(ZoQFntGetSpaceWidth(), 4.0f); // put back
}

TEST(FontImages, BadImagesAreRefused) {
    zotools::QFntSource src;
    std::string error;
    ASSERT_TRUE(zotools::QFntParseSheet("sheet 64 32 height 18 baseline 13 space 4\n"
                                        "A # # # # # # # . .\n",
                                        &src, &error))
        << error;
    // Tries an image from an address on a 16-byte boundary, which a vector's storage need not
    // have. The 16 spare bytes cover the up to 15 skipped by rounding up. Only success or failure
    // is returned, as the copy is gone once the call ends.
    auto open = [](std::vector<uint8_t> image) {
        zotest::ConsoleCapture quiet;
        std::vector<uint8_t> copy(image.size() + 16);
        auto *at = reinterpret_cast<uint8_t *>((uintptr_t(copy.data()) + 15) & ~uintptr_t(15));
        std::memcpy(at, image.data(), image.size());
        const void *tex;
        int texSize;
        return ZoQFntImageOpen(at, int(image.size()), &tex, &texSize) != nullptr;
    };
    const std::vector<uint8_t> good = zotools::QFntImage(src);
    // The unchanged image has to open, or the refusals below would prove nothing.
    EXPECT_TRUE(open(good));
    // 100 bytes cannot hold even the glyph table, 66 glyphs of 12 bytes.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
    EXPECT_FALSE(open(cut));
    const std::vector<uint8_t> tex = zotools::QFntTexture(src);
    // Each image below has one thing wrong: a count of 900 glyphs over a table of 66, a height of
    // zero, and map codes that go down from 66 to 65.
    EXPECT_FALSE(open(zotools::QFntImageParts(900, 66, 18, 13, 4, src.glyphs, src.map, tex)));
    EXPECT_FALSE(open(zotools::QFntImageParts(66, 66, 0, 13, 4, src.glyphs, src.map, tex)));
    std::vector<std::pair<uint16_t, uint16_t>> unsorted = {{66, 65}, {65, 65}};
    EXPECT_FALSE(open(zotools::QFntImageParts(66, 66, 18, 13, 4, src.glyphs, unsorted, tex)));
}

// The VRAM a texture file asks for (its level's place and the cursor's
// step) holds all its upload writes: whole buffer widths, whole pages.
TEST(FontImages, TexturesTakeTheVramTheirUploadsWrite) {
    auto check = [](const std::vector<uint8_t> &pnt, uint32_t w, uint32_t h) {
        // The last field read ends at byte 28. A failed assertion here leaves only the lambda, and
        // the caller goes on to the next size.
        ASSERT_GE(pnt.size(), 32u);
        uint32_t req, offset, tbw;
        std::memcpy(&req, &pnt[8], 4);     // version 1 head
        std::memcpy(&offset, &pnt[20], 4); // the first level's head
        std::memcpy(&tbw, &pnt[24], 4);
        // Buffer widths count in units of 64 pixels, so a picture 100 wide needs at least 2.
        EXPECT_GE(tbw * 64, w) << w << "x" << h;
        // A 32-bit page is 64 by 32 pixels, 8192 bytes, so a lower picture still takes 32 rows.
        // 100 by 20 needs at least 128 * 32 * 4 = 16384 bytes. For 128 by 100 the rows come to
        // 51200, which the page rule below raises to at least 57344.
        EXPECT_GE(offset, tbw * 64 * std::max(h, 32u) * 4) << w << "x" << h;
        EXPECT_EQ(offset % 8192, 0u) << w << "x" << h;
        // The request counts 256-byte blocks: 16384 bytes are 64 of them.
        EXPECT_EQ(req * 256, offset) << w << "x" << h;
    };
    // 100 is no multiple of 64 and 20 is less than a page's height, so both roundings are
    // exercised.
    for (const auto &[w, h] : {std::pair{64u, 32u}, {128u, 100u}, {256u, 64u}, {100u, 20u}}) {
        zotools::QFntSource src;
        std::string error;
        ASSERT_TRUE(zotools::QFntParseSheet("sheet " + std::to_string(w) + " " + std::to_string(h) +
                                                " height 18 baseline 13 space 4\n"
                                                "A # # # # # # # . .\n",
                                            &src, &error))
            << error;
        // The height comes from the parsed source, which is what the texture is built from, and
        // not from the sheet's text.
        check(zotools::QFntTexture(src), w, uint32_t(src.textureHeight));
    }
    for (uint32_t size : {16u, 64u, 128u, 256u})
        check(zotools::GuiPicture(size, 0x80808080, 0x80000000), size, size);
}

TEST(FontLookup, EveryCodeOfAMapIsFound) {
    std::vector<ZoQFntCharMapEntry> map;
    // Codes 1, 4, 7 up to 199, in ascending order. The steps of 3 leave gaps, so a code plus one
    // is never in the map.
    for (uint16_t c = 1; c < 200; c += 3)
        map.push_back({c, uint16_t(c + 1)});
    // Every length from 1 to 67 is tried, so the first, last and middle entries are reached for
    // odd and even counts. The missing codes include one just past the last entry.
    for (int count = 1; count <= int(map.size()); count++)
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(ZoQFntFindGlyph(map.data(), count, map[size_t(i)].code),
                      map[size_t(i)].glyph);
            EXPECT_EQ(ZoQFntFindGlyph(map.data(), count, uint16_t(map[size_t(i)].code + 1)),
                      ZOQFNT_NO_GLYPH);
        }
}

TEST_F(Fonts, ManyGlyphsUploadInRunsAnd3DFontsDrawStrips) {
    zotools::QFntSource src;
    std::string error;
    ASSERT_TRUE(zotools::QFntParseSheet("sheet 64 32 height 18 baseline 13 space 4\n"
                                        "A # # # # # # # . .\n",
                                        &src, &error));
    // One glyph more than the 256 a single upload can carry, so a second run is needed. The added
    // ones repeat the glyph of 'A'.
    src.glyphs.resize(257, src.glyphs[65]);
    const std::vector<uint8_t> bytes =
        zotools::QFntImageParts(257, 1, 18, 13, 4, src.glyphs, src.map, zotools::QFntTexture(src));
    uint8_t *at = buffer_ + 64 * 1024;
    std::memcpy(at, bytes.data(), bytes.size());
    const void *tex;
    int texSize;
    ZoQFnt *f = ZoQFntImageOpen(at, int(bytes.size()), &tex, &texSize);
    ASSERT_NE(f, nullptr);
    const int id = ZoTexCreateFromData(tex, uint32_t(texSize));
    ASSERT_NE(id, 0);
    // Creation takes the memory for the drawing state from just behind the image, up to the end
    // given as the last argument.
    uint8_t *cursor = at + bytes.size();
    ASSERT_NE(ZoQFntCreate(f, id, 8, 0, &cursor, buffer_ + kFontBytes), 0);
    EXPECT_TRUE(f->flags & ZOQFNT_F_3D);
    // The draw-state packet: its GIF tag has twelve registers.
    const uint32_t *ds = zotest::WalkPtr(f->drawState[1]);
    // The register count is the top four bits of the tag's second word.
    EXPECT_EQ(ds[16 + 1] >> 28, 12u);
    // The upload chain after the scale and colour packets: two REF runs.
    const uint32_t *ref = ds + 20 + 8 + 8;
    EXPECT_EQ(ref[0] >> 28, uint32_t(ZODMA_REF));
    // The fourth word is a VIF unpack code: its low ten bits are the address and bits 16 to 23 the
    // count, where 256 is written as 0. The first 256 glyphs go to 15, and the one left over to 15
    // + 256 = 271.
    EXPECT_EQ(ref[3] & 0x3FF, 15u);
    EXPECT_EQ(ref[3] >> 16 & 0xFF, 0u); // 256 elements
    EXPECT_EQ(ref[4 + 3] & 0x3FF, 271u);
    EXPECT_EQ(ref[4 + 3] >> 16 & 0xFF, 1u);
    EXPECT_EQ(ref[8] >> 28, uint32_t(ZODMA_RET));
    ZoQFntDestroy(f);
}

TEST_F(Fonts, RecordFilesLoadAndCopiesShareTheTexture) {
    zotools::QFntSource src;
    std::string error;
    ASSERT_TRUE(zotools::QFntParseSheet("sheet 64 32 height 18 baseline 13 space 4\n"
                                        "A # # # # # # # . .\n",
                                        &src, &error));
    const std::vector<uint8_t> rec = zotools::QFntRecord(66, 66, 18, 13, 4, src.glyphs, src.map);
    const std::vector<uint8_t> tex = zotools::QFntTexture(src);
    zotest::WriteHostFile("font.qfn", std::string(rec.begin(), rec.end()));
    zotest::WriteHostFile("font.pnt", std::string(tex.begin(), tex.end()));
    // The cursor starts 8 bytes off a 16-byte boundary.
    uint8_t *cursor = buffer_ + 64 * 1024 + 8, *end = buffer_ + kFontBytes;
    // The name has no extension; the loader finds the record in font.qfn and its texture in
    // font.pnt.
    ZoQFnt *f = ZoQFntLoad("host0:font", 4, 0, &cursor, &end);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(f->glyphs) - reinterpret_cast<uint8_t *>(f), 80);
    // 66 glyphs of 12 bytes take 792, rounded up to 800, so the map begins at byte 880.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(f->map) - reinterpret_cast<uint8_t *>(f),
              80 + ((12 * 66 + 15) & ~15));
    EXPECT_EQ(ZoQFntGetGlyph(f, 'A'), 65);
    ZoQFnt *copy = ZoQFntCreateFromBuffer(f, 4, 0, &cursor, &end);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->flags & ZOQFNT_F_SHARED_TEXTURE);
    EXPECT_EQ(copy->mtl->texture, f->mtl->texture);
    EXPECT_EQ(ZoQFntGetGlyph(copy, 'A'), 65);
    // The copy only borrows the texture, so it goes before the font it was made from.
    ZoQFntDestroy(copy);
    ZoQFntDestroy(f);
    std::remove((zotest::HostRoot() + "/font.qfn").c_str());
    std::remove((zotest::HostRoot() + "/font.pnt").c_str());
    // A missing file: the message, the cursor put back.
    zotest::ConsoleCapture out;
    uint8_t *before = cursor;
    EXPECT_EQ(ZoQFntLoad("host0:none", 4, 0, &cursor, &end), nullptr);
    EXPECT_EQ(cursor, before);
    EXPECT_NE(out.text().find("unable to create QFont host0:none"), std::string::npos);
}

// An interface font becomes a header-only record on its glyph table, with
// its metrics from the interface's fields and a private copy of its
// material set up as a font material on the plane of the high half-word.
TEST_F(Fonts, InterfaceFontsMakeHeaderOnlyRecordsWithTheirOwnMaterial) {
    ZoQFnt *base = ZoQFntDefault;
    ZoQFntGuiFont gui{};
    gui.mtl = base->mtl;
    gui.glyphCount = base->glyphCount;
    gui.height = 18;
    gui.baseline = 13;
    gui.spacing = 2;
    gui.texLeft = 0.25f;
    gui.texRight = 0.5f;
    gui.glyphs = base->glyphs;
    const int texture = base->mtl->texture;
    // With a width of zero, the check of the space width below would compare zero with zero.
    ASSERT_GT(ZoTexGetWidth(texture), 0);
    // 4 bytes past a 16-byte boundary, so the record has to start at the next one, 12 bytes on.
    uint8_t *cursor = buffer_ + 64 * 1024 + 4;
    uint8_t *const start = cursor;
    // The high half-word, 5, is the plane; the 8 in the low one makes it a 3D font.
    ZoQFnt *f = ZoQFntCreateFromGui(&gui, 0, 5u << 16 | 8 | 2, &cursor);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(f), buffer_ + 64 * 1024 + 16);
    EXPECT_EQ(f->size, 80u);
    EXPECT_EQ(f->flags, ZOQFNT_F_SHARED_TEXTURE | ZOQFNT_F_3D);
    EXPECT_EQ(f->glyphCount, base->glyphCount);
    // The glyph table is used in place and not copied, so the interface's table must live as long
    // as the font.
    EXPECT_EQ(f->glyphs, base->glyphs);
    EXPECT_EQ(f->height, 18.0f);
    EXPECT_EQ(f->baseline, 13.0f);
    EXPECT_EQ(f->spacing, 2.0f);
    // The space is the distance between the two texture coordinates, 0.5 - 0.25, in texels.
    EXPECT_EQ(f->spaceWidth, 0.25f * float(ZoTexGetWidth(texture)));
    EXPECT_EQ(f->source, uint32_t(uintptr_t(&gui)));
    EXPECT_EQ(f->metrics[0], 2.0f);
    EXPECT_EQ(f->metrics[1], 18.0f);
    EXPECT_EQ(zotest::WalkPtr(f->drawState[1])[16 + 1] >> 28, 12u); // the 3D GIF tag
    // The material: a copy after the drawing state, in the buffer.
    ZoMtl *m = f->mtl;
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, base->mtl);
    EXPECT_GT(reinterpret_cast<uint8_t *>(m), reinterpret_cast<uint8_t *>(f->drawState));
    // The material is the last thing taken from the buffer, and the cursor stops right behind it.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(m + 1), cursor);
    EXPECT_TRUE(ZoMtlIsValid(m));
    EXPECT_EQ(ZoMtlPlane(m), 5);
    EXPECT_EQ(m->texture, texture);
    EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_ALPHA), 0u);
    EXPECT_EQ(ZoMtlGet(m->attr, ZOMTL_A_DEPTH), 3u);
    EXPECT_EQ(ZoMtlGet(m->attr2, ZOMTL_B_FST), 0u);
    // The program carries over from the interface's material, while the attributes above are set
    // for a font.
    EXPECT_EQ(m->stream.program, base->mtl->stream.program);
    EXPECT_EQ(ZoMtlPlane(base->mtl), 0); // the interface's material stays as it was
    ZoQFntDestroy(f);
    EXPECT_EQ(base->mtl->texture, texture);
    // No font or no material: nothing is made.
    cursor = start;
    EXPECT_EQ(ZoQFntCreateFromGui(nullptr, 0, 4, &cursor), nullptr);
    gui.mtl = nullptr;
    EXPECT_EQ(ZoQFntCreateFromGui(&gui, 0, 4, &cursor), nullptr);
    EXPECT_EQ(cursor, start);
}

} // namespace
