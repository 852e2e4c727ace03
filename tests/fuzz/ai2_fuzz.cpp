// Level AI data files: the input is the ".ai2" file, read from memory; a
// creature then walks the network it gave for a few frames toward each
// locator and placed creature in turn, with the level update, the antinodes
// and a table of distances, so that hostile tables reach the run time too.
#include <vector>

#include "gameapi/ai/aisys/aisys.h"
#include "harness.h"
#include "zomemfile.h"

namespace {

std::vector<uint32_t> file;
int fileSize = 0;
alignas(16) uint8_t buffer[1 << 18];

void Walk(AILevelData *level, const AIPathPos &goal, const ZoVec &at, int mode) {
    AIBody body{};
    AICreature ai{};
    body.ai = &ai;
    body.radius = 0.5f;
    body.attach = -1;
    body.extent_high.y = 2.0f;
    ai.body = &body;
    ai.radius = 1.0f;
    ai.route = 255;
    ai.placed_index = 0;
    ai.node_index = -1;
    ai.type_bits = ~0ull;
    ai.locator = level->num_locators ? &level->locators[0] : nullptr;
    ai.leash = 3.0f;
    ai.move_flags = AIMOVE_INITIALISED | uint64_t(1 + mode % 2) << AIMOVE_HOME_SHIFT;
    body.flags = AIBODY_HAS_HOME;
    AIBody *bodies[] = {&body};
    for (int frame = 0; frame < 8; frame++) {
        AISysLevelUpdate(level, &body, nullptr);
        ai.goal_target_pos = at;
        ai.goal_target = goal;
        ai.goal_range_a = 0.5f;
        ai.goal_range_b = float(frame % 3);
        ai.move_flags = (ai.move_flags & ~AIMOVE_MODE_MASK) | uint64_t((mode + frame) % 8);
        ai.position = body.position;
        AISysCreatureUpdate(level, &body, &ai, 1, frame & 1, 1, 0.04f);
        AISysCreatureAntinodeInteraction(level, 1, bodies, nullptr);
        body.position = ai.step_point;
    }
}

void Run() {
    uint8_t *top = buffer;
    const ZoFileHandle h = ZoMemFileOpen(file.data(), fileSize, 0);
    AILevelData *level = AISysReadLevelDataFile(h, &top, buffer + sizeof buffer, 131072, nullptr);
    if (h)
        ZoMemFileClose(h);
    if (!level || !level->network)
        return;
    int mode = 0;
    for (int i = 0; i < level->num_locators && i < 8; i++)
        Walk(level, level->locators[i].path_pos, level->locators[i].pos, mode++);
    for (int i = 0; i < level->num_creatures && i < 8; i++)
        Walk(level, level->creatures[i].path_pos, level->creatures[i].pos, mode++);
    AIPathNetwork *net = level->network;
    for (int p = 0; p < net->num_paths; p++) {
        AIPath *path = net->paths[p];
        const int n = path->num_nodes < 16 ? path->num_nodes : 16;
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++)
                for (uint8_t r : {uint8_t(255), uint8_t(0), uint8_t(1)})
                    AIPathNodeDistanceToPathNode(path, a, b, r, r == 1 ? 1u : 0u);
        if (path->num_nodes && path->nodes[0].name)
            AISysFindPathConnection(level, path, path->nodes[0].name,
                                    path->nodes[path->num_nodes - 1].name, nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 65536)
        return 0;
    zofuzz::CopyAligned(data, size, &file);
    fileSize = int(size);
    zofuzz::OnConsole(Run);
    return 0;
}
