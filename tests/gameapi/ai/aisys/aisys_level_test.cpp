// The level AI data reader over files of every version the writer makes,
// and over hostile files that break the layout.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "ai_level_fixture.h"

namespace aitest {
namespace {

using zotools::AiLevel;

// The sample level with one placed creature and a creature set.
AiLevel Sample() {
    // The fields set here return in the version test: the empty script reads back as "default",
    // and "east" and "GATE" still find their area and locator, because those names match without
    // regard to case.
    AiLevel l = zotools::AiSampleLevel();
    zotools::AiPlaced c;
    c.name = "Guard";
    c.script = "";
    c.type = "Grunt";
    c.pos = {0.0f, 0.0f, -6.0f};
    c.area = "east";
    c.locator = "GATE";
    c.respawnLocator = "Lookout";
    c.activation = 1;
    c.activationArea = "West";
    c.senses = {0.0f, 7.0f, 0.0f, 0.0f};
    c.params = {1.0f, 2.0f, 3.0f, 4.0f};
    l.creatures.push_back(c);
    return l;
}

class AILevelRead : public AILevelTest {};

// Writes one sample in each layout from 0 to 17. A record read at the wrong size would shift all
// that follows it, so the checks on later sections also cover the earlier ones.
TEST_F(AILevelRead, EveryVersionReadsItsOwnLayout) {
    const AiLevel sample = Sample();
    const auto hops = zotools::AiNextHops(sample.paths[0], std::vector<bool>(6, true));
    for (int v = 0; v <= 17; v++) {
        SCOPED_TRACE(v);
        AILevelData *l = ReadLevel(sample, v);
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->network, nullptr);
        AIPath *p = l->network->current_path;
        ASSERT_EQ(p, l->network->paths[0]);
        EXPECT_STREQ(p->name, "Main");
        ASSERT_EQ(p->num_nodes, 6);
        ASSERT_EQ(p->num_cnx, 6);
        // Node SE has three connections (padding short), SW two.
        ASSERT_EQ(p->nodes[1].num_cnx, 3);
        // A node's list holds pointers into the path's own connection array. SW, node 0, is an end
        // of connections 0 and 3, so its second entry is connection 3.
        EXPECT_EQ(p->nodes[1].cnx_list[2], &p->cnx[4]);
        EXPECT_EQ(p->nodes[0].cnx_list[1], &p->cnx[3]);
        EXPECT_STREQ(p->nodes[5].name, "FarE");
        EXPECT_EQ(p->nodes[5].cache_node[0], 255);
        for (int i = 0; i < 6; i++)
            for (int j = 0; j < 6; j++)
                EXPECT_EQ(p->next_hop[i][j], hops[i][j]);
        // Connection 4 runs from SE at (6, -6) to E at (9, 0): 3 squared plus 6 squared is 45.
        EXPECT_NEAR(p->cnx[4].length, std::sqrt(45.0f), 1e-4f);
        EXPECT_FLOAT_EQ(p->nodes[2].floor_y, v >= 8 ? -1.0f : -0.2f);
        EXPECT_EQ(p->num_routes, v >= 5 ? 1 : 0);
        EXPECT_EQ(p->nodes[1].exit_bits, v >= 5 ? 1 : 0);
        EXPECT_EQ(l->num_areas, v >= 4 ? 2 : 0);
        EXPECT_EQ(l->num_locators, v >= 6 ? 2 : 0);
        EXPECT_EQ(l->num_antinodes, v >= 13 ? 1 : 0);
        ASSERT_EQ(l->num_creatures, 1);
        const AIPlacedCreature &c = l->creatures[0];
        EXPECT_STREQ(c.name, "Guard");
        EXPECT_STREQ(c.script, "default");
        EXPECT_EQ(c.path_pos.cnx, &p->cnx[0]);
        EXPECT_EQ(c.params[3], v >= 3 ? 4.0f : 0.0f);
        // Names become pointers into the record's own arrays, and a link that a version lacks must
        // read as null. Version 7, for example, gives an area and a locator but no activation area
        // and no respawn locator.
        EXPECT_EQ(c.area, v >= 4 ? &l->areas[1] : nullptr);
        EXPECT_EQ(c.locator, v >= 6 ? &l->locators[0] : nullptr);
        EXPECT_EQ(c.respawn_locator, v >= 17 ? &l->locators[1] : nullptr);
        EXPECT_EQ(c.activation_area, v >= 8 ? &l->areas[0] : nullptr);
        EXPECT_EQ(c.activation_difficulty, 1);
        // No hooks: before version 11 every sense is 1.0; after, the file's.
        EXPECT_EQ(c.hear_distance, v >= 11 ? 7.0f : 1.0f);
        EXPECT_EQ(c.view_distance, v >= 11 ? 0.0f : 1.0f);
        if (v >= 6) {
            EXPECT_EQ(l->locators[1].path_pos.cnx, &p->cnx[5]);
        }
        if (v >= 13) {
            EXPECT_EQ(l->antinodes[0].active, 1);
        }
        EXPECT_EQ(Fatals(), 0);
        EXPECT_EQ(Reports(), "");
    }
}

TEST_F(AILevelRead, VersionZeroIsReadAsVersionTwo) {
    std::vector<uint8_t> v0 = zotools::AiLevelFile(Sample(), 0);
    std::vector<uint8_t> v2 = zotools::AiLevelFile(Sample(), 2);
    // The files for versions 0 and 2 differ in this byte alone. It is set to 2 for the comparison
    // and back to 0 before reading, or the reader would never meet version 0.
    v0[0] = 2;
    EXPECT_EQ(v0, v2);
    v0[0] = 0;
    AILevelData *l = Read(v0);
    ASSERT_NE(l->network, nullptr);
    EXPECT_EQ(l->network->paths[0]->num_cnx, 6);
    EXPECT_EQ(l->num_creatures, 1);
}

TEST_F(AILevelRead, ARouteWithoutANameHoldsOnlyItsUsers) {
    AiLevel s = Sample();
    zotools::AiRoute unnamed;
    unnamed.users = {"Everyone", "Grunt"};
    unnamed.nodes = {4, 5}; // not written: a nameless route has no tables
    // The nameless route goes first, so a reader that expected a node table for it would misread
    // "Loop" and what follows. The area and antinode counts below show that reading stayed in
    // step.
    s.paths[0].routes.insert(s.paths[0].routes.begin(), unnamed);
    // The hook maps a user name to a bit number. Grunt gives 63, the top bit of user_list;
    // Everyone gives 64, which has no bit in a 64-bit word and shows as a user_mask of all ones.
    AISysSetRouteUserFromNameHook([](const char *n) -> uint8_t {
        return std::strcmp(n, "Everyone") == 0 ? 64 : std::strcmp(n, "Grunt") == 0 ? 63 : 255;
    });
    AILevelData *l = ReadLevel(s);
    AIPath *p = l->network->paths[0];
    ASSERT_EQ(p->num_routes, 2);
    EXPECT_EQ(p->routes[0].name, nullptr);
    EXPECT_EQ(p->routes[0].num_nodes, 0);
    EXPECT_EQ(p->routes[0].user_mask, ~0ull);
    EXPECT_EQ(p->routes[0].user_list, 1ull << 63);
    EXPECT_STREQ(p->routes[1].name, "Loop");
    EXPECT_EQ(p->routes[1].num_nodes, 4);
    EXPECT_EQ(l->num_areas, 2);
    EXPECT_EQ(l->num_antinodes, 1);
}

TEST_F(AILevelRead, AFileWithoutPathsStopsAfterItsAreas) {
    AiLevel s = Sample();
    // Without a path the network stays null. The bytes added below would read as a count of 3
    // locators, so num_locators is 0 only if the reader leaves them alone.
    s.paths.clear();
    std::vector<uint8_t> bytes = zotools::AiLevelFile(s);
    // What a full file would hold next: a locator count and more.
    for (uint8_t b : {3, 0, 0, 0, int('X'), int('Y')})
        bytes.push_back(b);
    AILevelData *l = Read(bytes);
    EXPECT_EQ(l->network, nullptr);
    EXPECT_EQ(l->num_areas, 2);
    EXPECT_EQ(l->num_locators, 0);
    EXPECT_EQ(l->num_creatures, 0);
    EXPECT_EQ(l->num_antinodes, 0);
}

TEST_F(AILevelRead, NoFileLeavesTheRecordEmpty) {
    AILevelData *l = Read({});
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->network, nullptr);
    EXPECT_EQ(l->pool_size, 131072u);
    EXPECT_EQ(l->pool_end - l->pool_start, 131072);
}

// Offsets of the count bytes of the first path of the sample in version 17.
constexpr size_t kNodeCount = 4 + 4 + 16;

// Count bytes are unsigned: a count the file cannot hold runs it out.
TEST_F(AILevelRead, ANodeCountBeyondTheFileRefusesTheRest) {
    // In a signed byte 128 would be -128 and 255 would be -1, and a loop over such a count would
    // end at once instead of running out of file.
    for (uint8_t bad : {128, 200, 255}) {
        SCOPED_TRACE(int(bad));
        lines.clear();
        std::vector<uint8_t> bytes = zotools::AiLevelFile(Sample());
        bytes[kNodeCount] = bad;
        AILevelData *l = Read(bytes);
        ASSERT_NE(l->network, nullptr);
        AIPath *p = l->network->paths[0];
        // The path itself stays, but its counts are 0 and next_hop is null, so code that loops
        // over its nodes finds nothing half read.
        EXPECT_EQ(p->num_nodes, 0);
        EXPECT_EQ(p->num_cnx, 0);
        EXPECT_EQ(p->next_hop, nullptr);
        EXPECT_EQ(l->num_creatures, 0);
        EXPECT_TRUE(Saw("the rest of the file is ignored")) << Reports();
        EXPECT_EQ(Fatals(), 0);
    }
}

TEST_F(AILevelRead, IndicesBeyondTheCountsReadNameNothing) {
    struct Case {
        uint8_t path;
        uint16_t cnx;
        bool pathSet, cnxSet;
    };
    // The sample has one path and six connections, so path 1 and connection 6 are the first bad
    // indices and connection 5 is the last good one. 40000 would be negative in a signed 16-bit
    // index. A bad path leaves the connection null too, even at index 0.
    for (const Case &c :
         {Case{1, 0, false, false}, Case{200, 0, false, false}, Case{0, 6, true, false},
          Case{0, 40000, true, false}, Case{0, 5, true, true}}) {
        SCOPED_TRACE(c.cnx);
        lines.clear();
        AiLevel s = Sample();
        s.locators[0].place = {c.path, 0, c.cnx};
        s.creatures[0].place = {c.path, 1, c.cnx};
        AILevelData *l = ReadLevel(s);
        ASSERT_EQ(l->num_locators, 2);
        ASSERT_EQ(l->num_creatures, 1);
        for (const AIPathPos *pos : {&l->locators[0].path_pos, &l->creatures[0].path_pos}) {
            EXPECT_EQ(pos->path != nullptr, c.pathSet);
            EXPECT_EQ(pos->cnx != nullptr, c.cnxSet);
        }
        EXPECT_EQ(l->creatures[0].path_pos.reverse, 1);
        EXPECT_EQ(Saw("names path") || Saw("names connection"), !c.cnxSet) << Reports();
        EXPECT_EQ(l->num_antinodes, 1); // the rest of the file still reads
    }
}

TEST_F(AILevelRead, FixedNamesWithoutTerminatorAreTerminated) {
    std::vector<uint8_t> bytes = zotools::AiLevelFile(Sample());
    // The first area's name: after the path block, the area count.
    const std::string west = "West";
    size_t at = 0;
    // Five bytes are compared, so the terminator after West must match as well. The loop bound
    // leaves room for the 16 bytes overwritten below.
    for (size_t i = 0; i + 16 < bytes.size(); i++)
        if (std::memcmp(&bytes[i], west.data(), 5) == 0) {
            at = i;
            break;
        }
    ASSERT_NE(at, 0u);
    // Fills the whole field, terminator included. The reader gives up the last character for a
    // terminator, which leaves 15, and the next area's name must stay intact.
    std::memset(&bytes[at], 'Q', 16);
    AILevelData *l = Read(bytes);
    ASSERT_EQ(l->num_areas, 2);
    EXPECT_EQ(std::string(l->areas[0].name), std::string(15, 'Q'));
    EXPECT_STREQ(l->areas[1].name, "East");
}

TEST_F(AILevelRead, AtMost255PlacedCreaturesAreKept) {
    AiLevel s = Sample();
    // The 45 records beyond the first 255 are dropped but must still be read past: the antinodes
    // come after them, and their count of 1 shows it.
    s.creatures.resize(300, s.creatures[0]);
    s.creatures[299].name = "Last";
    AILevelData *l = ReadLevel(s);
    EXPECT_EQ(l->num_creatures, 255);
    EXPECT_EQ(l->num_antinodes, 1);
    EXPECT_TRUE(Saw("300 placed creatures")) << Reports();
    EXPECT_EQ(Fatals(), 0);
}

TEST_F(AILevelRead, ATruncatedFileIsRefusedWithAWarning) {
    const std::vector<uint8_t> whole = zotools::AiLevelFile(Sample());
    // The cuts range from the first few bytes to the last record. Each must give a warning and a
    // non-null level, without a fatal error.
    for (size_t cut : {size_t(6), size_t(40), whole.size() / 2, whole.size() - 3}) {
        SCOPED_TRACE(cut);
        lines.clear();
        AILevelData *l = Read({whole.begin(), whole.begin() + long(cut)});
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(Saw("ends early")) << Reports();
        EXPECT_EQ(Fatals(), 0);
    }
}

TEST_F(AILevelRead, HooksGiveTypesSensesAndRouteUsers) {
    // The type must be known before the senses: Grunt becomes type 9, and the view hook turns 9
    // into 18.0, which wins over the file's 0.0. Hearing has no hook here and keeps 7.0.
    AISysSetAITypeFromNameHook([](const char *n) { return std::strcmp(n, "Grunt") == 0 ? 9 : 0; });
    AISysSetAITypeViewDistanceHook([](int t) { return float(t) * 2.0f; });
    AILevelData *l = ReadLevel(Sample());
    EXPECT_EQ(l->creatures[0].type_id, 9);
    EXPECT_EQ(l->creatures[0].view_distance, 18.0f);
    EXPECT_EQ(l->creatures[0].hear_distance, 7.0f);
    EXPECT_EQ(l->creatures[0].min_view_height, 0.0f); // no hook: the file's 0.0
}

} // namespace
} // namespace aitest

namespace aitest {
namespace {

TEST_F(AILevelRead, TheLevelsFileComesFromItsPackOrItsFolder) {
    const std::vector<uint8_t> bytes = zotools::AiLevelFile(Sample());
    const std::vector<uint8_t> pakBytes = zotools::WritePak(2, {{"ai.ai2", bytes}});
    // The pack is used in place through a ZoFilePak pointer, so its bytes go into 32-bit words for
    // alignment. Adding 3 before the division rounds up: 10 bytes take 3 words.
    std::vector<uint32_t> words((pakBytes.size() + 3) / 4);
    std::memcpy(words.data(), pakBytes.data(), pakBytes.size());
    auto *pak = reinterpret_cast<ZoFilePak *>(words.data());
    AILevelData *l = AISysReadLevelData(pak, &cursor, end, 131072, nullptr, "W", "ai", "S");
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->network, nullptr);
    EXPECT_EQ(l->num_creatures, 1);
    // Not in the pack, reported when asked to: the folder is read instead.
    AISysSetReportMissingFiles(1);
    const std::vector<uint8_t> empty = zotools::WritePak(2, {{"other.ai2", bytes}});
    std::vector<uint32_t> emptyWords((empty.size() + 3) / 4);
    std::memcpy(emptyWords.data(), empty.data(), empty.size());
    const int before = Fatals();
    l = AISysReadLevelData(reinterpret_cast<ZoFilePak *>(emptyWords.data()), &cursor, end, 131072,
                           nullptr, "W", "ai", "S");
    EXPECT_EQ(Fatals() - before, 1);
    EXPECT_TRUE(Saw("File ai.ai2 not found in packfile")) << Reports();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->network, nullptr); // no folder file either: an empty record
    std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/W/S");
    zotest::WriteHostFile("LEVELS/W/S/AI.AI2", std::string(bytes.begin(), bytes.end()));
    l = AISysReadLevelData(nullptr, &cursor, end, 131072, nullptr, "W", "ai", "S");
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->network, nullptr);
    EXPECT_EQ(l->num_areas, 2);
    // Removed again so that a later test does not find this file in the folder.
    std::filesystem::remove_all(zotest::HostRoot() + "/LEVELS");
}

} // namespace
} // namespace aitest
