/*
 * Turns an in-memory AI level into the bytes of a level file and builds two sample levels to feed
 * it. AiLevelFile drives the work: it makes one Out, which holds the growing bytes and the layout
 * version, and passes it down through the path, creature and antinode writers, each of which tests
 * that version to decide which fields exist. Fields are appended strictly in file order and never
 * patched later, so moving a write changes the format. The next-hop tables and the nodes'
 * connection lists both rest on NodeCnxIndices and must keep agreeing on its order.
 */
#include "aifile.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zotools {

namespace {

// Bytes are appended low byte first and without alignment, so the result doesn't depend on the
// host's byte order; padding appears only where a writer emits it.
struct Out {
    std::vector<uint8_t> b;
    int v; // the layout's version (0 is written as 2)

    void Byte(uint32_t x) { b.push_back(uint8_t(x)); }
    void Short(uint32_t x) {
        Byte(x);
        Byte(x >> 8);
    }
    void Int(uint32_t x) {
        Short(x);
        Short(x >> 16);
    }
    void Float(float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        Int(w);
    }
    void Vec(const std::array<float, 3> &p) {
        for (float f : p)
            Float(f);
    }
    // Writes exactly n bytes and keeps the last one zero, so with n = 16 a name is cut to 15
    // characters and a shorter one is filled up with zeros.
    void Fixed(const std::string &s, size_t n) {
        for (size_t i = 0; i < n; i++)
            Byte(i < s.size() && i + 1 < n ? uint8_t(s[i]) : 0);
    }
    // A counted name with a byte length below 128 (the terminator counted).
    void Counted(const std::string &s) {
        // An empty name is a lone 0 byte; a name of 130 characters gets the length 127, that is
        // 126 characters and the terminator.
        const size_t n = s.empty() ? 0 : (s.size() + 1 < 127 ? s.size() + 1 : 127);
        Byte(uint32_t(n));
        for (size_t i = 0; i < n; i++)
            Byte(i + 1 < n ? uint8_t(s[i]) : 0);
    }
    // The field widens with the version: one byte below 9, two bytes for 9 to 11, four from 12.
    // Higher bits are dropped in the narrow forms, so 0x1FF is written as 0xFF in version 8.
    void Flags(uint32_t f) {
        if (v < 9)
            Byte(f);
        else if (v < 12)
            Short(f);
        else
            Int(f);
    }
    // The 16 name bytes follow only a flag of 1; an absent name takes four bytes in all.
    void FlaggedName(const std::string &s) {
        Int(s.empty() ? 0 : 1);
        if (!s.empty())
            Fixed(s, 16);
    }
};

// Clamps a count for its byte. Loops over the items must use the clamped count too, or the file
// would hold more items than it announces: 200 items are written as 127.
uint8_t Small(size_t n) {
    return uint8_t(n < 127 ? n : 127);
}

// A connection's position in this list, not its index in the path, is what the next-hop tables
// store. The list is in ascending order, and a connection with both ends on the node appears once.
std::vector<uint16_t> NodeCnxIndices(const AiPath &p, size_t node) {
    std::vector<uint16_t> list;
    for (size_t c = 0; c < p.cnx.size(); c++)
        if (p.cnx[c].a == node || p.cnx[c].b == node)
            list.push_back(uint16_t(c));
    return list;
}

// The connections: their ends, flags and geometry; version 1 counts them
// in a byte and closes them with one.
void WriteConnections(Out &o, const AiPath &p, size_t numCnx) {
    if (o.v == 1)
        o.Byte(Small(p.cnx.size()));
    else
        o.Short(uint32_t(p.cnx.size()));
    for (size_t i = 0; i < numCnx; i++) {
        const AiCnx &c = p.cnx[i];
        o.Byte(c.a);
        o.Byte(c.b);
        o.Flags(c.flagsAB);
        o.Flags(c.flagsBA);
        float length, length3d;
        int16_t yaw;
        // Both ends must be valid node indices, since the geometry looks their positions up
        // unchecked.
        AiCnxGeometry(p, c, &length, &length3d, &yaw);
        o.Short(uint16_t(yaw));
        o.Short(c.routeBits);
        // The 3D length goes out before the horizontal one, the reverse of the parameter order
        // above.
        o.Float(length3d);
        o.Float(length);
    }
    if (o.v == 1)
        o.Byte(0);
}

// One node: name, place and heights, flags, special, its connections and
// (from version 5) the routes it is on and leaves by.
void WriteNode(Out &o, const AiPath &p, size_t n, size_t numCnx) {
    const AiNode &node = p.nodes[n];
    // This length is a full int that counts the terminator, and the name is not cut, unlike the
    // names written by Fixed and Counted.
    const size_t nameLength = node.name.empty() ? 0 : node.name.size() + 1;
    o.Int(uint32_t(nameLength));
    for (size_t i = 0; i < nameLength; i++)
        o.Byte(i < node.name.size() ? uint8_t(node.name[i]) : 0);
    o.Vec(node.pos);
    o.Float(node.radius);
    if (o.v >= 8) {
        // Heights are held relative to the node and written absolute: at y = 2 a floorY of -1
        // becomes 1.
        o.Float(node.pos[1] + node.floorY);
        o.Float(node.pos[1] + node.ceilY);
    }
    const std::vector<uint16_t> list = NodeCnxIndices(p, n);
    o.Byte(Small(list.size()));
    o.Byte(node.nodeFlags);
    o.Byte(0);
    o.Byte(node.stateFlags);
    o.Short(uint16_t(node.nodeValue));
    o.Byte(0);
    o.Counted(node.special);
    if (!node.special.empty())
        o.Vec(node.specialOffset);
    if (numCnx) {
        for (size_t i = 0; i < Small(list.size()); i++)
            o.Short(list[i]);
        // An odd list gets one more zero short, so its size stays a multiple of four bytes: three
        // connections take 8 bytes.
        if (Small(list.size()) & 1)
            o.Short(0);
    }
    if (o.v >= 5) {
        uint16_t routeBits = 0, exitBits = 0;
        // The masks have 16 bits, so later routes can't be marked here. A node on routes 0 and 2
        // gets routeBits 5.
        for (size_t r = 0; r < p.routes.size() && r < 16; r++) {
            for (uint8_t m : p.routes[r].nodes)
                routeBits |= m == n ? uint16_t(1u << r) : 0;
            for (uint8_t e : p.routes[r].exits)
                exitBits |= e == n ? uint16_t(1u << r) : 0;
        }
        o.Short(routeBits);
        o.Short(exitBits);
    }
}

// A route's members: each node's place on it, its nodes, the next hops
// over its own connections (on the route, both ends on it), and its exits.
void WriteRouteMembers(Out &o, const AiPath &p, size_t r, uint8_t numNodes) {
    const AiRoute &route = p.routes[r];
    const uint8_t rn = Small(route.nodes.size());
    // Maps a path node to its place on the route. 255 can't be mistaken for a place, because rn is
    // at most 127; a node listed twice keeps its later place.
    std::vector<uint8_t> member(numNodes, 255);
    for (size_t k = 0; k < rn; k++)
        if (route.nodes[k] < numNodes)
            member[route.nodes[k]] = uint8_t(k);
    for (uint8_t m : member)
        o.Byte(m);
    for (size_t k = 0; k < rn; k++)
        o.Byte(route.nodes[k]);
    std::vector<bool> allowed(p.cnx.size());
    // A connection counts only if it carries the route's bit and both its ends are members.
    // Testing r < 16 first keeps the shift in range and leaves later routes without connections,
    // so their hops are all 255. The ends index member directly and must therefore be below
    // numNodes.
    for (size_t c = 0; c < p.cnx.size(); c++)
        allowed[c] = r < 16 && (p.cnx[c].routeBits >> r & 1) && member[p.cnx[c].a] != 255 &&
                     member[p.cnx[c].b] != 255;
    const auto hops = AiNextHops(p, allowed);
    // Rows and columns follow the route's own order, but each value still indexes the node's full
    // connection list, not a list of the route's connections.
    for (size_t i = 0; i < rn; i++)
        for (size_t j = 0; j < rn; j++)
            o.Byte(hops[route.nodes[i]][route.nodes[j]]);
    for (size_t k = 0; k < Small(route.exits.size()); k++)
        o.Byte(route.exits[k]);
}

void WriteRoutes(Out &o, const AiPath &p, uint8_t numNodes) {
    o.Byte(Small(p.routes.size()));
    for (size_t r = 0; r < Small(p.routes.size()); r++) {
        const AiRoute &route = p.routes[r];
        o.Counted(route.name);
        // A nameless route is just the zero length byte followed by its users.
        if (!route.name.empty()) {
            const uint8_t rn = Small(route.nodes.size());
            o.Byte(rn);
            o.Byte(Small(route.exits.size()));
            o.Short(0);
            if (rn && numNodes)
                WriteRouteMembers(o, p, r, numNodes);
        }
        o.Byte(Small(route.users.size()));
        for (size_t u = 0; u < Small(route.users.size()); u++)
            o.Counted(route.users[u]);
    }
}

void WritePath(Out &o, const AiPath &p) {
    o.Fixed(p.name, 16);
    const uint8_t numNodes = Small(p.nodes.size());
    o.Byte(numNodes);
    o.Byte(p.flags);
    // Version 1 has a byte for the connection count, so the records are cut to the same 127; later
    // versions write them all.
    const size_t numCnx = o.v == 1 ? Small(p.cnx.size()) : p.cnx.size();
    WriteConnections(o, p, numCnx);
    for (size_t n = 0; n < numNodes; n++)
        WriteNode(o, p, n, numCnx);
    // With every connection allowed this is the table of the whole path, one byte per pair of
    // written nodes, row by starting node: 6 nodes give 36 bytes.
    const auto table = AiNextHops(p, std::vector<bool>(p.cnx.size(), true));
    for (size_t i = 0; i < numNodes; i++)
        for (size_t j = 0; j < numNodes; j++)
            o.Byte(table[i][j]);
    if (o.v >= 5)
        WriteRoutes(o, p, numNodes);
}

void WritePlace(Out &o, const AiPlace &p) {
    o.Byte(p.path);
    o.Byte(p.reverse);
    o.Short(p.cnx);
}

void WritePlaced(Out &o, const AiPlaced &c) {
    o.Fixed(c.name, 16);
    o.Fixed(c.script, 16);
    // The type name grows from 16 to 32 bytes at version 14, which shifts all that follows it.
    o.Fixed(c.type, o.v >= 14 ? 32 : 16);
    o.Vec(c.pos);
    o.Short(uint16_t(c.yaw));
    if (o.v >= 16)
        o.Byte(c.creatureSet);
    o.Byte(c.groupSize);
    o.Byte(c.formationWidth);
    o.Int(uint32_t(c.formationBits));
    o.Float(c.spacingX);
    o.Float(c.spacingZ);
    o.Int(uint32_t(c.optionBits));
    WritePlace(o, c.place);
    if (o.v >= 3)
        for (float f : c.params)
            o.Float(f);
    if (o.v >= 4)
        o.FlaggedName(c.area);
    if (o.v >= 6)
        o.FlaggedName(c.locator);
    // The version tests below don't rise in order, because later versions put fields between older
    // ones. Their sequence is the file layout and must not be sorted.
    if (o.v >= 17)
        o.FlaggedName(c.respawnLocator);
    if (o.v >= 8) {
        o.Byte(c.difficulty);
        o.Byte(uint8_t(c.minRespawns));
        o.Byte(uint8_t(c.maxRespawns));
        o.Byte(c.activation);
        o.Float(c.minRespawnTime);
        o.Float(c.maxRespawnTime);
    }
    if (o.v >= 10)
        o.Float(c.staggerTime);
    // The area name is there only for activation 1, so a record's size depends on its content as
    // well as on the version.
    if (o.v >= 8 && c.activation == 1)
        o.Fixed(c.activationArea, 16);
    if (o.v >= 11) {
        for (float f : c.senses)
            o.Float(f);
        o.Int(0);
    }
}

void WriteAntinode(Out &o, const AiAntinode &a) {
    o.Vec(a.pos);
    o.Float(a.radius);
    o.Float(a.floorY);
    o.Float(a.ceilY);
    if (o.v >= 15) {
        o.Int(uint32_t(a.yaw));
        o.Float(a.halfX);
        o.Float(a.halfZ);
        o.Byte(a.shape);
        o.Short(0);
    } else {
        // Before version 15 these three zero bytes stand where the yaw, the half sizes and the
        // shape are written later.
        o.Byte(0);
        o.Short(0);
    }
    o.Byte(a.flags);
    o.Counted(a.special);
    if (!a.special.empty()) {
        o.Vec(a.specialOffset);
        if (o.v >= 15)
            o.Int(uint32_t(a.yawOffset));
    }
}

} // namespace

// The yaw is measured from +z towards +x, and 10430.378 is 65536 / (2 * pi), so a full turn is
// 65536: a connection along +x gives 16384. Going through int32_t lets a half turn, 32768, wrap to
// -32768 instead of converting an out-of-range float.
void AiCnxGeometry(const AiPath &path, const AiCnx &c, float *length, float *length3d,
                   int16_t *yaw) {
    const auto &a = path.nodes[c.a].pos, &b = path.nodes[c.b].pos;
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    *length = std::sqrt(dx * dx + dz * dz);
    *length3d = std::sqrt(dx * dx + dy * dy + dz * dz);
    *yaw = int16_t(int32_t(std::atan2(dx, dz) * 10430.378f));
}

// Runs one shortest-way search per starting node. The allowed list needs an entry for each
// connection of the path. In the sample loop SW reaches NE by SE or by NW, 24 units either way; SE
// has the lower index and is settled first, so the entry is 0, the position of SW's connection to
// SE.
std::vector<std::vector<uint8_t>> AiNextHops(const AiPath &path, const std::vector<bool> &allowed) {
    const size_t n = path.nodes.size();
    std::vector<std::vector<uint8_t>> table(n, std::vector<uint8_t>(n, 255));
    std::vector<float> lengths(path.cnx.size());
    for (size_t c = 0; c < path.cnx.size(); c++) {
        float l, l3;
        int16_t y;
        AiCnxGeometry(path, path.cnx[c], &l, &l3, &y);
        lengths[c] = l3;
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (size_t s = 0; s < n; s++) {
        // Dijkstra from s, remembering the first hop (an index into s's list).
        std::vector<float> dist(n, inf);
        std::vector<uint8_t> first(n, 255);
        std::vector<bool> done(n, false);
        dist[s] = 0.0f;
        const std::vector<uint16_t> own = NodeCnxIndices(path, s);
        for (;;) {
            size_t u = n;
            // Picks the nearest reached node not yet settled. On a tie the lower index wins, which
            // keeps the output the same from run to run; when none is left, the unreached nodes
            // keep 255.
            for (size_t k = 0; k < n; k++)
                if (!done[k] && dist[k] < inf && (u == n || dist[k] < dist[u]))
                    u = k;
            if (u == n)
                break;
            done[u] = true;
            for (size_t c = 0; c < path.cnx.size(); c++) {
                const AiCnx &cx = path.cnx[c];
                if (!allowed[c] || (cx.a != u && cx.b != u))
                    continue;
                const size_t w = cx.a == u ? cx.b : cx.a;
                // The strict comparison keeps the way found first among equally long ones.
                if (dist[u] + lengths[c] < dist[w]) {
                    dist[w] = dist[u] + lengths[c];
                    if (u == s) {
                        first[w] = 255;
                        // WriteNode lists at most 127 connections, so a first hop further down the
                        // list can't be named and stays 255.
                        for (size_t k = 0; k < own.size() && k < 127; k++)
                            if (own[k] == c)
                                first[w] = uint8_t(k);
                    } else {
                        // Further out, the first step is whatever led to u.
                        first[w] = first[u];
                    }
                }
            }
        }
        for (size_t t = 0; t < n; t++)
            table[s][t] = t == s ? 255 : first[t];
    }
    return table;
}

std::vector<uint8_t> AiLevelFile(const AiLevel &level, int version) {
    // Version 0 uses the layout of version 2, but the file still begins with the version as given.
    Out o{{}, version == 0 ? 2 : version};
    o.Int(uint32_t(version));
    // The count and the loop use the same mask, so they agree even for 256 or more paths.
    o.Int(uint32_t(level.paths.size() & 255));
    for (size_t p = 0; p < (level.paths.size() & 255); p++)
        WritePath(o, level.paths[p]);
    if (o.v >= 4) {
        o.Int(uint32_t(level.areas.size()));
        for (const AiArea &a : level.areas) {
            o.Fixed(a.name, 16);
            o.Vec(a.pos);
            o.Float(a.halfX);
            o.Float(a.height);
            o.Float(a.halfZ);
            o.Short(uint16_t(a.yaw));
            o.Short(0);
        }
    }
    // Without paths the file ends after the areas; locators, creatures and antinodes are not
    // written.
    if (level.paths.empty())
        return o.b;
    if (o.v >= 6) {
        o.Int(uint32_t(level.locators.size()));
        for (const AiLocator &l : level.locators) {
            o.Fixed(l.name, 16);
            o.Vec(l.pos);
            o.Short(uint16_t(l.yaw));
            WritePlace(o, l.place);
            o.Float(l.along);
            o.Float(l.side);
            if (o.v >= 15)
                o.Int(uint32_t(l.yawOffset));
        }
    }
    o.Int(uint32_t(level.creatures.size()));
    for (const AiPlaced &c : level.creatures)
        WritePlaced(o, c);
    if (o.v >= 13) {
        o.Int(uint32_t(level.antinodes.size()));
        for (const AiAntinode &a : level.antinodes)
            WriteAntinode(o, a);
    }
    return o.b;
}

AiLevel AiSampleLevel() {
    AiLevel level;
    AiPath path;
    path.name = "Main";
    // A loop of four nodes around the centre of the floor and a branch of
    // two nodes leaving its east corner.
    const float at[6][2] = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}, {9, 0}, {9, 8}};
    const char *names[6] = {"SW", "SE", "NE", "NW", "E", "FarE"};
    for (int i = 0; i < 6; i++) {
        AiNode n;
        n.name = names[i];
        n.pos = {at[i][0], 0.0f, at[i][1]};
        n.radius = 1.5f;
        path.nodes.push_back(n);
    }
    path.cnx = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}, {4, 5}};
    AiRoute loop;
    loop.name = "Loop";
    loop.nodes = {0, 1, 2, 3};
    loop.exits = {1};
    loop.users = {"Everyone"};
    // Bit 0 puts the four loop connections on route 0. The two branch connections stay off it, so
    // the route's table never leads over them.
    for (int c = 0; c < 4; c++)
        path.cnx[c].routeBits = 1;
    path.routes.push_back(loop);
    level.paths.push_back(path);
    AiArea west;
    west.name = "West";
    west.pos = {-6.0f, 0.0f, 0.0f};
    west.halfX = 3.0f, west.halfZ = 5.0f;
    AiArea east = west;
    east.name = "East";
    east.pos = {8.0f, 0.0f, 4.0f};
    level.areas = {west, east};
    AiLocator gate;
    gate.name = "Gate";
    gate.pos = {0.0f, 0.0f, -6.0f};
    gate.place = {0, 0, 0};
    AiLocator lookout;
    lookout.name = "Lookout";
    lookout.pos = {9.0f, 0.0f, 4.0f};
    lookout.place = {0, 0, 5};
    level.locators = {gate, lookout};
    AiAntinode pillar;
    pillar.pos = {0.0f, 0.0f, 6.0f};
    pillar.radius = 1.0f;
    pillar.floorY = 0.0f;
    pillar.ceilY = 3.0f;
    level.antinodes = {pillar};
    return level;
}

AiLevel AiSampleLevelWithCreatures() {
    AiLevel level = AiSampleLevel();
    // Cover on the south and north edges of the loop, and the spawner's
    // place near the north-west corner, away from the sample walk's shots.
    AiLocator cover1;
    cover1.name = "Cover1";
    // The position and the place must tell the same spot: connection 0 runs from x = -6 to 6, and
    // a quarter of the way is -6 + 0.25 * 12 = -3.
    cover1.pos = {-3.0f, 0.0f, -6.0f};
    cover1.place = {0, 0, 0};
    cover1.along = 0.25f;
    AiLocator cover2 = cover1;
    cover2.name = "Cover2";
    // Connection 2 runs from x = 6 to -6, so the copied 0.25 gives 6 - 3 = 3; for the spawn place
    // below, 0.9 gives 6 - 10.8 = -4.8.
    cover2.pos = {3.0f, 0.0f, 6.0f};
    cover2.place = {0, 0, 2};
    AiLocator spawn = cover1;
    spawn.name = "Spawn1";
    spawn.pos = {-4.8f, 0.0f, 6.0f};
    spawn.place = {0, 0, 2};
    spawn.along = 0.9f;
    spawn.yaw = -16384; // the group faces the centre
    level.locators.push_back(cover1);
    level.locators.push_back(cover2);
    level.locators.push_back(spawn);
    // Sentries of the loop: they see the player with their definition's
    // senses, engage it and fall back to cover.
    for (int i = 0; i < 2; i++) {
        AiPlaced p;
        p.name = i ? "Patrol2" : "Patrol1";
        p.script = "sentry";
        p.type = "1Skarel";
        p.pos = {i ? 6.0f : -6.0f, 0.0f, i ? 6.0f : -6.0f};
        // Each sentry starts on the first end of its connection: SW for connection 0, NE for
        // connection 2.
        p.place = {0, 0, uint16_t(i ? 2 : 0)};
        level.creatures.push_back(p);
    }
    // A frail still target beyond the loop, in the line of the sample
    // walk's first shot, which kills it.
    AiPlaced target;
    target.name = "Target1";
    target.script = "default";
    target.type = "3Skarel";
    target.pos = {-8.0f, 0.0f, 0.65f};
    level.creatures.push_back(target);
    // The spawner at the end of the branch, which sends out a squad.
    AiPlaced spawner;
    spawner.name = "Spawner1";
    spawner.script = "spawner";
    spawner.type = "2Skarel";
    spawner.pos = {9.0f, 0.0f, 8.0f};
    spawner.place = {0, 0, 5};
    level.creatures.push_back(spawner);
    return level;
}

} // namespace zotools
