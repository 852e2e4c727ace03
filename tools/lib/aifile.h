#pragma once
// Level AI data files (".ai2"): the version int, the path network (paths of
// connections and nodes with their next-hop tables and routes), the areas,
// locators, placed creatures and antinodes, in the layout of any version 0 to
// 17. The writer works out what the editors would: connection yaws and
// lengths, the nodes' connection lists, route membership bits and the
// next-hop tables (shortest ways by 3D length; a route's table over the
// route's own connections). Every count or length byte stays below 128.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct AiNode {
    std::string name; // empty: none
    std::array<float, 3> pos{};
    float radius = 1.0f;
    float floorY = -1.0f, ceilY = 1.0f; // relative to pos y (written absolute)
    uint8_t nodeFlags = 0, stateFlags = 0;
    int16_t nodeValue = 0;
    std::string special; // empty: none
    std::array<float, 3> specialOffset{};
};

struct AiCnx {
    uint8_t a = 0, b = 0;
    uint32_t flagsAB = 0, flagsBA = 0;
    uint16_t routeBits = 0; // the routes it belongs to
};

struct AiRoute {
    std::string name;           // empty: written with length 0 (no tables)
    std::vector<uint8_t> nodes; // path node indices
    std::vector<uint8_t> exits;
    std::vector<std::string> users;
};

struct AiPath {
    std::string name;
    uint8_t flags = 0;
    std::vector<AiNode> nodes;
    std::vector<AiCnx> cnx;
    std::vector<AiRoute> routes;
};

struct AiArea {
    std::string name;
    std::array<float, 3> pos{};
    float halfX = 1.0f, height = 2.0f, halfZ = 1.0f;
    int16_t yaw = 0;
};

struct AiPlace {
    uint8_t path = 0, reverse = 0;
    uint16_t cnx = 0;
};

struct AiLocator {
    std::string name;
    std::array<float, 3> pos{};
    int16_t yaw = 0;
    AiPlace place;
    float along = 0.5f, side = 0.0f;
    int32_t yawOffset = 0;
};

struct AiPlaced {
    std::string name, script, type;
    std::array<float, 3> pos{};
    int16_t yaw = 0;
    uint8_t creatureSet = 0, groupSize = 1, formationWidth = 1;
    int32_t formationBits = 0;
    float spacingX = 1.0f, spacingZ = 1.0f;
    int32_t optionBits = 0;
    AiPlace place;
    std::array<float, 4> params{};
    std::string area, locator, respawnLocator; // empty: none
    uint8_t difficulty = 1;
    int8_t minRespawns = 0, maxRespawns = 0;
    uint8_t activation = 0;
    std::string activationArea; // written when activation is 1
    float minRespawnTime = 0.0f, maxRespawnTime = 0.0f, staggerTime = 0.0f;
    std::array<float, 4> senses{}; // 0.0: the definition's value
};

struct AiAntinode {
    std::array<float, 3> pos{};
    float radius = 1.0f;
    float floorY = -1.0f, ceilY = 1.0f; // absolute
    int32_t yaw = 0;
    float halfX = 1.0f, halfZ = 1.0f;
    uint8_t shape = 0, flags = 0;
    std::string special;
    std::array<float, 3> specialOffset{};
    int32_t yawOffset = 0;
};

struct AiLevel {
    std::vector<AiPath> paths;
    std::vector<AiArea> areas;
    std::vector<AiLocator> locators;
    std::vector<AiPlaced> creatures;
    std::vector<AiAntinode> antinodes;
};

// The next-hop table of n nodes over the given connections (each joining
// two of the nodes; only those allowed count): [from][to] is the index into
// from's connection list (connections in order that touch it) of the first
// connection of a shortest way, 255 when to is from or cannot be reached.
std::vector<std::vector<uint8_t>> AiNextHops(const AiPath &path, const std::vector<bool> &allowed);
// The horizontal and 3D lengths and the yaw (ZoAngle) of a connection.
void AiCnxGeometry(const AiPath &path, const AiCnx &c, float *length, float *length3d,
                   int16_t *yaw);

std::vector<uint8_t> AiLevelFile(const AiLevel &level, int version = 17);

// The sample level's AI layout: a loop of four nodes with a branch of two,
// two areas, a locator on the loop and on the branch, one antinode.
AiLevel AiSampleLevel();
// The sample level as the disc carries it: with two placed "2Skarel"
// creatures running the script "patrol" from opposite corners of the loop,
// and a third standing still beyond it as a target.
AiLevel AiSampleLevelWithCreatures();

} // namespace zotools
