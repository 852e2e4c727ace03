#pragma once
// A small level for the engine's conditions and actions: one path A - B - C
// (A at the origin, B 10 along x, C 10 further along z, radius 1), the
// locators Door, Door_2 and Spawn, the area Yard, one placed creature, and
// three bodies of the tests' own (the creature, the player and a foe), each
// with its AI record.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "zostring.h"

namespace aitest {

struct AIWorld {
    AIPathNode nodes[3]{};
    AIPathCnx cnx[2]{};
    AIPathCnx *lists[3][2]{};
    uint8_t hopRows[3][3]{};
    uint8_t *hop[3]{};
    AIPath path{};
    AIPath *paths[1]{};
    AIPathNetwork net{};
    AILocator locators[3]{};
    AIArea areas[1]{};
    AIPlacedCreature placed[1]{};
    AILevelData level{};
    AIBody self{}, player{}, foe{};
    AICreature ai{}, playerAI{}, foeAI{};
    char nodeNames[3][2] = {"A", "B", "C"};

    AIWorld() {
        ZoTrigInit(); // the sine table, as start-up fills it
        const ZoVec at[3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
        for (int i = 0; i < 3; i++) {
            AIPathNode &n = nodes[i];
            n.name = nodeNames[i];
            n.pos = at[i];
            n.radius = 1.0f;
            n.radius_sq = 1.0f;
            n.floor_y = -1.0f;
            n.ceil_y = 2.0f;
            n.cnx_list = lists[i];
            hop[i] = hopRows[i];
        }
        cnx[0].node_a = 0, cnx[0].node_b = 1, cnx[0].length = 10.0f;
        cnx[1].node_a = 1, cnx[1].node_b = 2, cnx[1].length = 10.0f, cnx[1].yaw = 0;
        cnx[0].yaw = 16384;
        lists[0][0] = &cnx[0];
        lists[1][0] = &cnx[0], lists[1][1] = &cnx[1];
        lists[2][0] = &cnx[1];
        nodes[0].num_cnx = 1, nodes[1].num_cnx = 2, nodes[2].num_cnx = 1;
        // next hop: A->B 0, A->C 0; B->A 0, B->C 1; C->B 0, C->A 0
        const uint8_t h[3][3] = {{255, 0, 0}, {0, 255, 1}, {0, 0, 255}};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                hopRows[i][j] = h[i][j];
        ZoStrCpy(path.name, "Main");
        path.num_nodes = 3;
        path.num_cnx = 2;
        path.nodes = nodes;
        path.cnx = cnx;
        path.next_hop = hop;
        paths[0] = &path;
        net.num_paths = 1;
        net.paths = paths;
        net.current_path = &path;

        const char *names[3] = {"Door", "Door_2", "Spawn"};
        const ZoVec lat[3] = {{0, 0, 5}, {3, 0, 4}, {5, 0, 0}};
        for (int i = 0; i < 3; i++) {
            ZoStrCpy(locators[i].name, names[i]);
            locators[i].pos = lat[i];
            locators[i].path_pos.path = &path;
            locators[i].path_pos.cnx = &cnx[0];
        }
        ZoStrCpy(areas[0].name, "Yard");
        ZoStrCpy(placed[0].name, "Guard1");
        placed[0].pos = {0, 0, -6};
        placed[0].path_pos.path = &path;
        placed[0].view_distance = 7.0f;

        level.network = &net;
        level.num_locators = 3;
        level.locators = locators;
        level.num_areas = 1;
        level.areas = areas;
        level.num_creatures = 1;
        level.creatures = placed;
        level.player_body = &player;

        Bind(self, ai, "Guard", 1, {0, 0, 0});
        Bind(player, playerAI, "Hero", 2, {3, 0, 4});
        Bind(foe, foeAI, "Foe", 3, {0, 3, 8});
        ai.placed_index = 255;
        ai.path_pos.path = &path;
        ai.path_pos.cnx = &cnx[0];
        ai.path_pos.flags = AIPATHPOS_LOCATED;
        self.owner = this;
    }
    static void Bind(AIBody &b, AICreature &a, const char *name, uint8_t index, ZoVec pos) {
        b.name = name;
        b.ai = &a;
        b.index = index;
        b.uid = index;
        b.position = pos;
        b.name_index = -1;
        b.radius = 0.5f;
        a.body = &b;
        a.position = pos;
        a.path_point = pos;
        a.radius = 0.5f;
        a.node_index = -1;
        a.placed_index = 255;
    }
};

// The engine rows by name.
inline const AIConditionRow *EngineCondition(const char *name) {
    for (const AIConditionRow *r = AIEngineConditions; r->name; r++)
        if (ZoStrCmp(r->name, name) == 0)
            return r;
    return nullptr;
}
inline const AIActionRow *EngineAction(const char *name) {
    for (const AIActionRow *r = AIEngineActions; r->name; r++)
        if (ZoStrCmp(r->name, name) == 0)
            return r;
    return nullptr;
}

// A test name of a case of a row table: the row's name and the case's index.
template <class Case> std::string RowCaseName(const testing::TestParamInfo<Case> &info) {
    return std::string(info.param.name) + "_" + std::to_string(info.index);
}

// An action row with its words, called as the run time calls it.
struct Words {
    explicit Words(const std::string &line) {
        std::istringstream in(line);
        for (std::string w; in >> w;)
            store.push_back(w);
        for (std::string &s : store)
            ptrs.push_back(s.data());
    }
    std::vector<std::string> store;
    std::vector<char *> ptrs;
};

} // namespace aitest
