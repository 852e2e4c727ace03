// One AI frame of 63 creatures on a path of 255 nodes (a 15 x 17 grid of
// nodes 4 apart, joined to their neighbours): the level update, each body's
// locate, plan and step toward a goal across the grid, and the antinodes.
// "us/body" is the time of a frame over the body count. Beside it, the
// distances the planning asks for, walked along the tables (uncached) and,
// as the baseline, found by a shortest-way search at run time over the same
// network: "vs_search" = search time / table time (higher is better). A file holds at
// most 127 nodes a path, so the path is carved here with the writer's
// next-hop tables, as the reader would lay it out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <queue>
#include <vector>

#include "aifile.h"
#include "console_main.h"
#include "gameapi/ai/aisys/aisys.h"

namespace {

constexpr int kCols = 15, kRows = 17, kNodes = kCols * kRows, kBodies = 63;

struct Network {
    std::vector<AIPathNode> nodes;
    std::vector<AIPathCnx> cnx;
    std::vector<std::vector<AIPathCnx *>> lists;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t *> rowPtrs;
    AIPath path{};
    AIPath *paths[1] = {&path};
    AIPathNetwork net{};
    AILevelData level{};
};

void Build(Network *n) {
    zotools::AiPath p;
    for (int r = 0; r < kRows; r++)
        for (int c = 0; c < kCols; c++) {
            zotools::AiNode node;
            node.pos = {float(c) * 4.0f, 0.0f, float(r) * 4.0f};
            node.radius = 1.5f;
            p.nodes.push_back(node);
        }
    for (int r = 0; r < kRows; r++)
        for (int c = 0; c < kCols; c++) {
            const int i = r * kCols + c;
            if (c + 1 < kCols)
                p.cnx.push_back({uint8_t(i), uint8_t(i + 1)});
            if (r + 1 < kRows)
                p.cnx.push_back({uint8_t(i), uint8_t(i + kCols)});
        }
    n->rows = zotools::AiNextHops(p, std::vector<bool>(p.cnx.size(), true));
    n->cnx.resize(p.cnx.size());
    n->nodes.resize(kNodes);
    n->lists.resize(kNodes);
    for (size_t k = 0; k < p.cnx.size(); k++) {
        AIPathCnx &c = n->cnx[k];
        c.node_a = p.cnx[k].a;
        c.node_b = p.cnx[k].b;
        zotools::AiCnxGeometry(p, p.cnx[k], &c.length, &c.length3d, &c.yaw);
        n->lists[c.node_a].push_back(&c);
        n->lists[c.node_b].push_back(&c);
    }
    for (int i = 0; i < kNodes; i++) {
        AIPathNode &node = n->nodes[size_t(i)];
        node.pos = {p.nodes[size_t(i)].pos[0], 0.0f, p.nodes[size_t(i)].pos[2]};
        node.radius = 1.5f;
        node.radius_sq = 2.25f;
        node.floor_y = -1.0f, node.floor_dy = -1.0f;
        node.ceil_y = 1.0f, node.ceil_dy = 1.0f;
        node.num_cnx = uint8_t(n->lists[size_t(i)].size());
        node.cnx_list = n->lists[size_t(i)].data();
        node.cache_node[0] = node.cache_node[1] = 255;
        n->rowPtrs.push_back(n->rows[size_t(i)].data());
    }
    n->path.num_nodes = uint8_t(kNodes);
    n->path.num_cnx = uint16_t(n->cnx.size());
    n->path.stamp = 1;
    n->path.nodes = n->nodes.data();
    n->path.cnx = n->cnx.data();
    n->path.next_hop = n->rowPtrs.data();
    n->net.num_paths = 1;
    n->net.paths = n->paths;
    n->net.current_path = &n->path;
    n->level.network = &n->net;
}

void BM_AILevelFrame(benchmark::State &state) {
    static Network n;
    if (!n.level.network)
        Build(&n);
    std::vector<AIBody> bodies(kBodies);
    std::vector<AICreature> ais(kBodies);
    std::vector<AIBody *> list(kBodies);
    for (int b = 0; b < kBodies; b++) {
        AIBody &body = bodies[size_t(b)];
        AICreature &ai = ais[size_t(b)];
        body.ai = &ai;
        body.radius = 0.4f;
        body.attach = -1;
        body.index = uint8_t(b);
        body.extent_high.y = 1.8f;
        // Along the first row's connections, each a little apart.
        body.position = {float(b % 14) * 4.0f + 2.0f, 0.0f, float(b / 14) * 8.0f};
        ai.body = &body;
        ai.radius = 0.5f;
        ai.route = 255;
        ai.placed_index = 255;
        ai.node_index = -1;
        ai.move_flags = AIMOVE_INITIALISED;
        list[size_t(b)] = &body;
    }
    const AIPathNode &far = n.nodes[kNodes - 1];
    AIPathCnx *farCnx = far.cnx_list[0];
    for (auto _ : state) {
        AISysLevelUpdate(&n.level, &bodies[0], nullptr);
        for (int b = 0; b < kBodies; b++) {
            AICreature &ai = ais[size_t(b)];
            ai.goal_target_pos = far.pos;
            ai.goal_target = AIPathPos{};
            ai.goal_target.path = &n.path;
            ai.goal_target.cnx = farCnx;
            ai.goal_target.along = farCnx->node_b == kNodes - 1 ? 1.0f : 0.0f;
            ai.move_flags = (ai.move_flags & ~AIMOVE_MODE_MASK) | AIMODE_APPROACH;
            ai.position = bodies[size_t(b)].position;
            AISysCreatureUpdate(&n.level, &bodies[size_t(b)], &ai, 1, 0, 1, 0.04f);
        }
        AISysCreatureAntinodeInteraction(&n.level, kBodies, list.data(), nullptr);
        benchmark::DoNotOptimize(ais[0].step_point);
    }
    // time / (iterations x bodies / 1e6): microseconds per body per frame.
    state.counters["us/body"] =
        benchmark::Counter(double(kBodies) / 1e6, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_AILevelFrame)->Unit(benchmark::kMicrosecond);

// The baseline: Dijkstra from one node until the other is settled.
float SearchDistance(const Network &n, int from, int to) {
    std::vector<float> dist(kNodes, AIPATH_UNREACHABLE);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[size_t(from)] = 0.0f;
    open.push({0.0f, from});
    while (!open.empty()) {
        const auto [d, u] = open.top();
        open.pop();
        if (u == to)
            return d;
        if (d > dist[size_t(u)])
            continue;
        const AIPathNode &node = n.nodes[size_t(u)];
        for (int i = 0; i < node.num_cnx; i++) {
            const AIPathCnx *c = node.cnx_list[i];
            const int w = c->node_a == u ? c->node_b : c->node_a;
            if (d + c->length3d < dist[size_t(w)]) {
                dist[size_t(w)] = d + c->length3d;
                open.push({dist[size_t(w)], w});
            }
        }
    }
    return AIPATH_UNREACHABLE;
}

template <typename F> double Seconds(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PathDistance(benchmark::State &state) {
    static Network n;
    if (!n.level.network)
        Build(&n);
    constexpr int kPairs = 64;
    double tables = 0.0, search = 0.0;
    float sink = 0.0f;
    for (auto _ : state) {
        // An avoid mask that no connection carries: the walk without the cache.
        tables += Seconds([&] {
            for (int k = 0; k < kPairs; k++)
                sink += AIPathNodeDistanceToPathNode(&n.path, (k * 37) % kNodes,
                                                     (k * 101 + 7) % kNodes, 255, 1u << 15);
        });
        search += Seconds([&] {
            for (int k = 0; k < kPairs; k++)
                sink += SearchDistance(n, (k * 37) % kNodes, (k * 101 + 7) % kNodes);
        });
    }
    benchmark::DoNotOptimize(sink);
    state.counters["vs_search"] = tables > 0.0 ? search / tables : 0.0;
}
BENCHMARK(BM_PathDistance)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zobench::MainOnConsole(argc, argv);
}
