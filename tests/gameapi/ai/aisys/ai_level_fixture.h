#pragma once
// Level AI data for the path, movement and antinode tests: files made by the
// writer, read from memory into the fixture's buffer, and creature records
// set up as the creature code sets them.
#include "ai_fixture.h"
#include "aifile.h"
#include "gameapi/ai/aisys/aisys.h"
#include "zomemfile.h"

namespace aitest {

class AILevelTest : public AIScriptTest {
  protected:
    AILevelData *Read(std::vector<uint8_t> bytes) {
        file = std::move(bytes);
        cursor = memory.data(); // each read starts a fresh level buffer
        const ZoFileHandle h = ZoMemFileOpen(file.data(), int(file.size()), 0);
        AILevelData *l = AISysReadLevelDataFile(h, &cursor, end, 131072, nullptr);
        if (h)
            ZoMemFileClose(h);
        return l;
    }
    AILevelData *ReadLevel(const zotools::AiLevel &l, int version = 17) {
        return Read(zotools::AiLevelFile(l, version));
    }
    // A creature standing at p on the level's current path.
    void Place(AILevelData *l, float x, float z) {
        body = AIBody{};
        ai = AICreature{};
        body.ai = &ai;
        body.radius = 0.5f;
        body.attach = -1;
        body.position = {x, 0.0f, z};
        body.extent_low = {x, -0.5f, z};
        body.extent_high = {x, 1.5f, z};
        ai.body = &body;
        ai.radius = 1.0f;
        ai.route = 255;
        ai.placed_index = 255;
        ai.node_index = -1;
        ai.position = body.position;
        ai.move_flags = AIMOVE_INITIALISED;
        if (l && l->network)
            AISysSetPath(&ai, l->network->current_path);
    }
    void Goal(int mode, ZoVec at, AIPathCnx *cnx, float along, float rangeA = 0.0f,
              float rangeB = 0.0f) {
        ai.goal_target_pos = at;
        ai.goal_target = AIPathPos{};
        ai.goal_target.path = ai.path_pos.path;
        ai.goal_target.cnx = cnx;
        ai.goal_target.along = along;
        ai.goal_range_a = rangeA;
        ai.goal_range_b = rangeB;
        ai.move_flags = (ai.move_flags & ~AIMOVE_MODE_MASK) | uint64_t(mode);
    }
    void Update(AILevelData *l) {
        ai.position = body.position;
        AISysCreatureUpdate(l, &body, &ai, 1, 0, 1, 0.04f);
    }
    std::vector<uint8_t> file;
    AIBody body{};
    AICreature ai{};
};

} // namespace aitest
