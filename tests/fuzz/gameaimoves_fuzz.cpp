// The words of the game's combat, spawning and movement script actions: the
// input's first byte picks the row and the frames it runs, the rest is
// split at blanks into at most 16 words of fewer than 64 characters, as the
// script loader hands them over. A creature on a small path network with an
// opponent, a locator and a level of three locators runs the row, so that
// hostile numbers, names and counts reach every handler's parsing and steps.
#include <cstring>
#include <string>
#include <vector>

#include "game/creatures/creature.h"
#include "game/creatures/gameaiscript.h"
#include "game/creatures/gameaiscript_local.h"
#include "harness.h"

namespace {

std::vector<std::string> words;
int rowIndex, frames;

struct World {
    CreatureDef def{};
    Creature self{}, foe{};
    AIPathNode nodes[3]{};
    AIPathCnx cnx[2]{};
    AIPathCnx *lists[3][2]{};
    uint8_t hops[3][3]{};
    uint8_t *rows[3]{};
    AIPath path{};
    AILocator locators[3]{};
    AILevelData level{};
};

void Bind(World &w, Creature &c, float x) {
    c.def = &w.def;
    c.aiBody.owner = &c;
    c.aiBody.ai = &c.ai;
    c.ai.body = &c.aiBody;
    c.ai.radius = 1.0f;
    c.ai.node_index = -1;
    c.terr.orient.m[0][0] = c.terr.orient.m[1][1] = c.terr.orient.m[2][2] = 1.0f;
    c.terr.centre = VuVec{x, 0.0f, 0.0f, 1.0f};
    c.aiBody.position = c.ai.position = ZoVec{x, 0.0f, 0.0f};
    c.ai.path_pos.path = &w.path;
    c.ai.path_pos.cnx = &w.cnx[0];
    c.health = c.maxHealth = 40;
}

void Build(World &w) {
    for (int i = 0; i < 3; i++) {
        AIPathNode &n = w.nodes[i];
        n.pos = ZoVec{static_cast<float>(6 * i), 0.0f, static_cast<float>(2 * i)};
        n.radius = 1.0f;
        n.radius_sq = 1.0f;
        n.num_cnx = i == 1 ? 2 : 1;
        n.cnx_list = w.lists[i];
        for (int j = 0; j < 3; j++)
            w.hops[i][j] = i == j ? AIPATH_NO_NODE : 0;
        w.rows[i] = w.hops[i];
    }
    w.cnx[0].node_a = 0, w.cnx[0].node_b = 1;
    w.cnx[1].node_a = 1, w.cnx[1].node_b = 2;
    w.lists[0][0] = &w.cnx[0];
    w.lists[1][0] = &w.cnx[0], w.lists[1][1] = &w.cnx[1];
    w.lists[2][0] = &w.cnx[1];
    w.path.num_nodes = 3;
    w.path.nodes = w.nodes;
    w.path.cnx = w.cnx;
    w.path.next_hop = w.rows;
    for (int i = 0; i < 3; i++) {
        AILocator &l = w.locators[i];
        std::strcpy(l.name, i == 0 ? "Cover1" : i == 1 ? "Spawn1" : "Spawn2");
        l.pos = w.nodes[i].pos;
        l.yaw = 16384 * i;
        l.path_pos.path = &w.path;
        l.path_pos.cnx = &w.cnx[i == 2 ? 1 : 0];
    }
    w.level.locators = w.locators;
    w.level.num_locators = 3;
    for (CreatureAttackDef &a : w.def.AttackSlots)
        a.Anim = a.AnimSet = a.Bullet = -1;
    w.def.AttackSlots[0].Anim = 0;
    w.def.Name = "Fuzz";
    Bind(w, w.self, 0.0f);
    Bind(w, w.foe, 4.0f);
    w.self.ai.opponent = &w.foe.aiBody;
    w.self.opponent = w.foe.lastAttacker = &w.foe;
    w.self.ai.locator = &w.locators[0];
}

// The rows by name, in the order the first byte numbers them; the table
// keeps them among the small rows.
#define GAMEAI_MOVE_NAME(name) #name,
const char *const kRowNames[] = {GAMEAI_COMBAT_SPAWN_MOVE_ACTIONS(GAMEAI_MOVE_NAME)};
#undef GAMEAI_MOVE_NAME

const AIActionRow *Row(int index) {
    const int count = static_cast<int>(sizeof kRowNames / sizeof kRowNames[0]);
    const char *name = kRowNames[index % count];
    for (const AIActionRow *r = GameAIActions; r->name; r++)
        if (std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

void Run() {
    const AIActionRow *found = Row(rowIndex);
    if (!found || !found->run)
        return;
    const AIActionRow &row = *found;
    auto *w = new World();
    Build(*w);
    std::vector<std::string> own = words;
    std::vector<char *> params;
    for (std::string &s : own)
        params.push_back(s.data());
    AIScriptInst &inst = w->self.ai.inst;
    for (int f = 0; f < frames; f++)
        if (row.run(&w->level, &inst, &w->self.ai, params.data(), static_cast<int>(params.size()),
                    f == 0, 0.05f * static_cast<float>(1 + f % 3)) &&
            f > 0)
            break;
    delete w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    rowIndex = data[0] & 63;
    frames = 1 + (data[0] >> 6) * 8;
    words.clear();
    std::string cur;
    for (size_t i = 1; i < size && words.size() < 16; i++) {
        const char ch = static_cast<char>(data[i]);
        if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\0') {
            if (!cur.empty())
                words.push_back(cur);
            cur.clear();
        } else if (cur.size() < 63) {
            cur += ch;
        }
    }
    if (!cur.empty() && words.size() < 16)
        words.push_back(cur);
    zofuzz::OnConsole(Run);
    return 0;
}
