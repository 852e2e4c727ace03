#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zofiletype.h"

namespace {

class FileTypes : public testing::Test {
  protected:
    void SetUp() override { ZoFileInitExtensions(); }
};

TEST_F(FileTypes, TableRowsInOrder) {
    // Row 0 platform 6 type 0, row 8 platform 0 type 0; 56 rows, then zero.
    EXPECT_STREQ(ZoFileExtensions[0].extension, "3ac.");
    EXPECT_EQ(ZoFileExtensions[0].platform, 6);
    EXPECT_STREQ(ZoFileExtensions[11].extension, "csg.");
    EXPECT_EQ(ZoFileExtensions[11].platform, 0);
    EXPECT_EQ(ZoFileExtensions[11].type, 3);
    EXPECT_EQ(ZoFileExtensions[11].length, 4);
    EXPECT_EQ(ZoFileExtensions[55].platform, 3);
    EXPECT_EQ(ZoFileExtensions[56].length, 0);
    ZoFileExtension copy[ZOFILE_EXTENSION_ROWS];
    std::memcpy(copy, ZoFileExtensions, sizeof copy);
    ZoFileInitExtensions();
    EXPECT_EQ(std::memcmp(copy, ZoFileExtensions, sizeof copy), 0);
}

TEST_F(FileTypes, Lookups) {
    struct Case {
        const char *name;
        int type;
        const char *stripped;
        int converts;
        const char *converted;
    };
    const Case cases[] = {
        {"levels\\HALL.GSC", 3, "levels\\HALL", 1, "levels\\HALL.GSC"},
        {"hall_p6.gsc", 3, "hall", 1, "hall.gsc"},
        {"HALL_P6.GSC", 3, "HALL", 1, "HALL.gsc"},
        // Platform 5's rows come after this platform's: ".ghg" matches first.
        {"hero_p5.ghg", 2, "hero_p5", 1, "hero_p5.ghg"},
        {"hero_p6.ghg", 2, "hero", 1, "hero.ghg"},
        {"hero.ghg", 2, "hero", 1, "hero.ghg"},
        {"walk.ca3", 0, "walk", 1, "walk.an3"},
        {"boom.wavx", 6, "boom", 1, "boom.vag"},
        {"sky.dds", 4, "sky", 1, "sky.pnt"},
        {"readme.txt", -1, "readme.txt", 0, "readme.txt"},
        {"gsc", -1, "gsc", 0, "gsc"},
        {"", -1, "", 0, ""},
    };
    for (const Case &c : cases) {
        char out[64];
        EXPECT_EQ(ZoFileGetType(c.name, 0), c.type) << c.name;
        EXPECT_EQ(ZoFileStripExtension(out, c.name), c.type) << c.name;
        EXPECT_STREQ(out, c.stripped);
        EXPECT_EQ(ZoFileConvertExtension(out, c.name), c.converts) << c.name;
        EXPECT_STREQ(out, c.converted);
    }
    // The length limits the name: "a.gsc.txt" cut to 5 ends in ".gsc".
    EXPECT_EQ(ZoFileGetType("a.gsc.txt", 5), 3);
}

TEST_F(FileTypes, TypeExtension) {
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(ZoFileTypeExtension(out, 3, 4), 0);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(ZoFileTypeExtension(out, 4, 4), 1);
    EXPECT_EQ(std::string(out, 5), ".pnt#");
    EXPECT_EQ(ZoFileTypeExtension(out, 8, 9), 0);
}

} // namespace
