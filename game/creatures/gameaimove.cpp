// The game's movement actions: jumps to path nodes, velocity changes,
// hiding from the player, taking, setting and going to locators, following
// splines, the boss's spline movement, random nodes, spinning and facing.
// Like the combat actions they only set requests (move goal, face target,
// step point, locator, jump fields) that the creature's update carries out.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "CreatureManager.h"
#include "GameAI.h"
#include "creature.h"
#include "gameaigroups.h"
#include "gameaiscript_local.h"
#include "hero.h"
#include "game/framework/gamesys.h"
#include "game/framework/spline.h"
#include "game/world/terrchar.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "zoplane.h"
#include "zostring.h"

namespace {

// The farthest a jump goal may lie from the creature's centre.
constexpr float kJumpLimit = 5.0f;
// Turn units per degree, 65536 / 360, so 90 degrees become 16384.
constexpr float kDegrees = 182.04445f;
constexpr uint64_t kFourWay = 1ull << 1, kScriptedJump = 1ull << 3;
constexpr uint32_t kAirborne = 1u << 17;
constexpr uint16_t kNodeHiddenFlag = 1u << 1;

VuVec V(const ZoVec &v) {
    return VuVec{v.x, v.y, v.z, 1.0f};
}

ZoVec Z(const VuVec &v) {
    return ZoVec{v.x, v.y, v.z};
}

// Squared, and height is left out: a creature standing directly below a raised node counts as
// being at it.
float DistSqXZ(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, z = a.z - b.z;
    return x * x + z * z;
}

float DistSq(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Guards the code that follows path_pos.cnx without a test of its own, FarNode above all. An
// action calls this before it reads the connection.
bool OnPath(const AICreature *ai) {
    return ai && ai->body && ai->path_pos.path && ai->path_pos.cnx;
}

// A match also writes the record's speed mode, so this is not a pure test. With no hook installed
// it answers false, and the word goes on to the caller's other parsing.
bool SpeedWord(AICreature *ai, const char *w) {
    return AISysHooks.MoveModeFromNameHook &&
           AISysHooks.MoveModeFromNameHook(w, &ai->speed_mode, 0) != 0;
}

Creature *PlayerRecord() {
    return TheHero ? TheHero->HeroRecord() : nullptr;
}

// Pointer subtraction, so the node must be an element of this path's own node array.
int NodeIndex(const AIPath *path, const AIPathNode *node) {
    return static_cast<int>(node - path->nodes);
}

// The far end of the record's connection.
int FarNode(const AICreature *ai) {
    // Travel is from node_a to node_b when reverse is 0, and the other way otherwise.
    const AIPathCnx *c = ai->path_pos.cnx;
    return ai->path_pos.reverse == 0 ? c->node_b : c->node_a;
}

// A path position on the node's first connection; false without one.
bool NodePathPos(AIPath *path, AIPathNode *node, AIPathPos *out) {
    // On failure *out is left as it was, so the caller decides what an unconnected node means.
    if (!node->num_cnx || !node->cnx_list || !node->cnx_list[0])
        return false;
    AIPathCnx *c = node->cnx_list[0];
    *out = AIPathPos{};
    out->path = path;
    out->cnx = c;
    // Along runs from 0 at node_a to 1 at node_b: node 7 on a connection from 3 to 7 gets 1.0.
    out->along = c->node_a != NodeIndex(path, node) ? 1.0f : 0.0f;
    out->flags |= AIPATHPOS_LOCATED;
    return true;
}

// The locator named from the base: "_<index>" or "_<name>" of the body,
// or "_<n>" for a random n below the given count.
AILocator *NamedLocator(AILevelData *level, const char *base, bool indexed, bool personal,
                        int random, const AIBody *body) {
    if (!base)
        return nullptr;
    char name[64];
    // The forms are tried in order: index, then body name, then random number, then the bare base.
    // Base "Perch" with index 4 gives "Perch_4". A body without an index or name falls through to
    // the next form, and a name too long for the buffer is cut.
    if (indexed && body && body->name_index != -1)
        std::snprintf(name, sizeof name, "%s_%d", base, body->name_index);
    else if (personal && body && body->name)
        std::snprintf(name, sizeof name, "%s_%s", base, body->name);
    else if (random != 0)
        std::snprintf(name, sizeof name, "%s_%d", base, ZoRandMinStd(nullptr) % random);
    else
        std::snprintf(name, sizeof name, "%s", base);
    return AISysFindLocator(level, name);
}

} // namespace

// ---- JumpToGoalPos ----

namespace {

struct JumpGoal {
    // Kept in the scratch because the creature's jumpTarget points at it for as long as the jump
    // lasts.
    ZoVec goal;
    // 1 from the first call until jumpState leaves 0, meaning that the jump has been asked for but
    // has not begun.
    int32_t waiting;
};

} // namespace

// Asks for a jump towards the far node of the current connection and follows it through two
// phases: waiting for it to begin, then waiting for it to end. As in the other actions here, 1
// finishes the action and 0 keeps it running.
int GameAIActJumpToGoalPos(AILevelData *, AIScriptInst *inst, AICreature *ai, char **, int,
                           int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !OnPath(ai))
        return 1;
    JumpGoal &s = *GameAIScratch<JumpGoal>(inst);
    if (first) {
        const AIPath *path = ai->path_pos.path;
        const int far = FarNode(ai);
        if (far >= path->num_nodes)
            return 1;
        const VuVec centre = c->terr.centre;
        const VuVec d = V(path->nodes[far].pos) - centre;
        const float L = std::sqrt(KovoLengthSq(d));
        // A node beyond the limit is pulled in along the line from the centre: at 20 units the
        // offset is scaled by 0.25, so the goal lies 5 units out. A nearer node is used as it
        // stands.
        s.goal = L > kJumpLimit ? Z(centre + d * (kJumpLimit / L)) : path->nodes[far].pos;
        c->jumpTarget = &s.goal;
        s.waiting = 1;
    }
    GameAIDebugCross(s.goal);
    if (s.waiting) {
        // A jumpState other than 0 shows that the request was taken up. Until then the request bit
        // is set again on each call, and the action cannot mistake "not started" for "landed".
        if (c->jumpState != 0) {
            s.waiting = 0;
        } else {
            c->contactPartner = nullptr;
            c->moveFlags |= kScriptedJump;
        }
        return 0;
    }
    // Reached only after the jump was seen to begin, so 0 now means it is over.
    return c->jumpState == 0 ? 1 : 0;
}

// ---- SetVelocity ----

int GameAIActSetVelocity(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                         int count, int first, float) {
    Creature *c = GameAICreatureOf(ai);
    // Acts on the first call only and finishes at once, so an addition is not applied again on
    // later frames.
    if (!first || !c)
        return 1;
    // These point into the live velocity, so words act in the order they are written: "x=2"
    // followed by "x+=3" leaves 5.
    float *axes[3] = {&c->terr.velocity.x, &c->terr.velocity.y, &c->terr.velocity.z};
    static const char *const kSet[3] = {"x=", "y=", "z="};
    static const char *const kAdd[3] = {"x+=", "y+=", "z+="};
    static const char *const kSub[3] = {"x-=", "y-=", "z-="};
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        for (int a = 0; a < 3; a++) {
            if (const char *v = GameAIWordAfter(w, kSet[a], 0))
                *axes[a] = GameAINumber(ai, inst, v);
            if (const char *v = GameAIWordAfter(w, kAdd[a], 0))
                *axes[a] += GameAINumber(ai, inst, v);
            if (const char *v = GameAIWordAfter(w, kSub[a], 0))
                *axes[a] -= GameAINumber(ai, inst, v);
        }
        if (GameAIWordHas(w, "jump")) {
            c->flags |= kAirborne;
            c->jumpTime = GameSys.playTime + 0.5f;
        }
    }
    return 1;
}

// ---- HideFromPlayer ----

namespace {

struct Hide {
    // The node for which inst->actionPath was last built.
    AIPathNode *node;
};

} // namespace

// Backs away from the player until the creature has a targetNode, then walks to that node. The
// node is only read here, not chosen. While the creature stays on a path the action does not
// finish by itself.
int GameAIActHideFromPlayer(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                            int count, int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !OnPath(ai))
        return 1;
    Hide &s = *GameAIScratch<Hide>(inst);
    if (first) {
        s.node = nullptr;
        // The default range. A word that is not a speed word replaces it, and the last one given
        // wins.
        ai->action_range = 50.0f;
        for (int i = 0; i < count; i++)
            if (!SpeedWord(ai, params[i]))
                ai->action_range = GameAINumber(ai, inst, params[i]);
        return 0;
    }
    // The path position is rebuilt only when the node changes. A node without a connection clears
    // it, so that the previous node's position is not used for the new one.
    if (c->targetNode != s.node) {
        s.node = c->targetNode;
        if (s.node && !NodePathPos(ai->path_pos.path, s.node, &inst->actionPath))
            inst->actionPath = AIPathPos{};
    }
    if (!s.node) {
        if (AIBody *p = level ? level->player_body : nullptr)
            if (AICreature *pa = p->ai)
                AISysSetMoveGoal(ai, &pa->path_point, &pa->path_pos, AIMODE_RETREAT, pa->radius,
                                 ai->action_range);
        return 0;
    }
    // Inside the node's radius no new goal is issued.
    if (DistSqXZ(ai->position, s.node->pos) > s.node->radius_sq)
        AISysSetMoveGoal(ai, &s.node->pos, &inst->actionPath, AIMODE_APPROACH, 0.0f, 0.0f);
    return 0;
}

// ---- GetLocatorFromGroup ----

int GameAIActGetLocatorFromGroup(AILevelData *level, AIScriptInst *inst, AICreature *ai,
                                 char **params, int count, int first, float) {
    if (!first)
        return 1;
    bool subString = false, random = false, fromPlayer = false, strict = false;
    int mode = 0;
    float minRange = 0.0f, maxRange = FLT_MAX, offscreen = 0.0f;
    const char *name = nullptr;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        const char *v;
        // This word turns off the random pick below, wherever it stands among the parameters.
        if (GameAIWordHas(w, "sub_string="))
            subString = true;
        if ((v = GameAIWordAfter(w, "min_range=", 0)))
            minRange = GameAINumber(ai, inst, v);
        if ((v = GameAIWordAfter(w, "max_range=", 0))) {
            maxRange = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "max_player_range=", 0))) {
            // One word sets two things here: the limit itself, and that ranges are measured from
            // the player.
            maxRange = GameAINumber(ai, inst, v);
            fromPlayer = true;
        } else if ((v = GameAIWordAfter(w, "off_screen_radius=", 0))) {
            offscreen = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "name=", 0))) {
            name = v;
        } else if (GameAIWordIs(w, "random")) {
            random = true;
        } else if (GameAIWordIs(w, "player_range")) {
            fromPlayer = true;
        } else if (GameAIWordIs(w, "player_hidden")) {
            mode = 1;
        } else if (GameAIWordIs(w, "player_visiable") || GameAIWordIs(w, "player_visible")) {
            mode = 2;
        } else if (GameAIWordIs(w, "nofallback")) {
            strict = true;
        }
    }
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    // Cleared before the search, so a missing group leaves the creature with no locator and not
    // with its previous one.
    ai->locator = nullptr;
    LocatorGroup *g = TheGameAI && TheGameAI->locatorGroups && name
                          ? LocatorGroupFind(TheGameAI->locatorGroups, name)
                          : nullptr;
    if (!g)
        return 1;
    // The results are not needed because the pick itself hands the locator to the creature. Only
    // the nearest pick takes strict, so "nofallback" has no effect on a random one.
    if (random && !subString)
        LocatorGroupPickRandom(g, level, c, fromPlayer, mode, minRange, maxRange, offscreen);
    else
        LocatorGroupPickNearest(g, level, c, fromPlayer, mode, strict, minRange, maxRange,
                                offscreen);
    return 1;
}

// ---- View nodes and points ----

int GameAIFindViewNode(const ZoVec *centre, const ZoVec *facing, AIPathPos *pathPos, float minRange,
                       float maxRange, int fov) {
    // The search needs the next-hop table, which tells whether a node can be reached. On a 0
    // result pathPos is unchanged.
    AIPath *path = pathPos ? pathPos->path : nullptr;
    if (!path || !pathPos->cnx || !path->next_hop)
        return 0;
    // The test is made on cosines, so fov is the angle to one side of facing, half the whole
    // opening: 16384 admits everything in front. The facing vector is taken to have length 1.
    const float cosine = GameAICos(fov);
    const int from = pathPos->cnx->node_a;
    if (from >= path->num_nodes)
        return 0;
    float best2 = maxRange * maxRange;
    AIPathNode *best = nullptr;
    for (int n = 0; n < path->num_nodes; n++) {
        AIPathNode &node = path->nodes[n];
        const float d2 = DistSq(node.pos, *centre);
        // best2 shrinks with each hit, so the nearest node wins. The strict lower bound also drops
        // a node exactly on the centre when minRange is 0, which keeps d above 0 for the division
        // below.
        if (!(minRange * minRange < d2 && d2 < best2))
            continue;
        const float d = std::sqrt(d2);
        const float dot =
            (facing->x * (node.pos.x - centre->x) + facing->y * (node.pos.y - centre->y) +
             facing->z * (node.pos.z - centre->z)) /
            d;
        if (dot <= cosine || path->next_hop[from][n] == AIPATH_NO_NODE ||
            (node.node_flags & kNodeHiddenFlag))
            continue;
        best = &node;
        best2 = d2;
    }
    if (!best)
        return 0;
    // A node was found, so the answer is 1 even though it has no connection to offer and pathPos
    // stays as it was.
    if (!best->num_cnx || !best->cnx_list)
        return 1;
    const int self = NodeIndex(path, best);
    // Starts at the chosen node's own distance, so a connection is taken only if its other end
    // lies nearer to the centre than the node does. Neither the range nor the cone is applied to
    // that other end. With no such connection pathPos keeps its old one, and the answer is still
    // 1.
    float nearest = best2;
    AIPathCnx *pick = nullptr;
    for (int k = 0; k < best->num_cnx; k++) {
        AIPathCnx *cx = best->cnx_list[k];
        const int other = cx->node_a == self ? cx->node_b : cx->node_a;
        if (other >= path->num_nodes)
            continue;
        const float d2 = DistSq(path->nodes[other].pos, *centre);
        if (d2 < nearest) {
            nearest = d2;
            pick = cx;
        }
    }
    if (pick) {
        pathPos->cnx = pick;
        pathPos->reverse = 0;
        pathPos->flags |= AIPATHPOS_LOCATED;
    }
    return 1;
}

// Finds a connection with GameAIFindViewNode, then samples points along it and picks one at random
// from those inside the cone. outPathPos is input as well as output: it must already hold a path
// and a connection.
int GameAIFindViewPoint(AILevelData *, const ZoVec *centre, const ZoVec *facing, int fov,
                        ZoVec *outPoint, AIPathPos *outPathPos, float minRange, float maxRange) {
    if (!GameAIFindViewNode(centre, facing, outPathPos, minRange, maxRange, fov))
        return 0;
    const AIPathCnx *cx = outPathPos->cnx;
    const AIPath *path = outPathPos->path;
    if (!cx || cx->node_a >= path->num_nodes || cx->node_b >= path->num_nodes)
        return 0;
    const float cosine = GameAICos(fov);
    const ZoVec &a = path->nodes[cx->node_a].pos, &b = path->nodes[cx->node_b].pos;
    // Ten samples have nine gaps between them, so both ends are included: k = 0 is node_b and k =
    // 9 is node_a.
    const ZoVec step{(a.x - b.x) / 9.0f, (a.y - b.y) / 9.0f, (a.z - b.z) / 9.0f};
    ZoVec candidates[10];
    int n = 0;
    ZoVec last{};
    bool haveLast = false;
    for (int k = 0; k < 10; k++) {
        const ZoVec p{b.x + step.x * static_cast<float>(k), b.y + step.y * static_cast<float>(k),
                      b.z + step.z * static_cast<float>(k)};
        // The cone is measured flat: the sample at the centre's height.
        ZoVec d{p.x - centre->x, 0.0f, p.z - centre->z};
        const float L = std::sqrt(d.x * d.x + d.z * d.z);
        // A sample straight above or below the centre has no flat direction and counts as exactly
        // sideways.
        const float dot = L > 0.0f ? (facing->x * d.x + facing->z * d.z) / L : 0.0f;
        if (dot > cosine)
            candidates[n++] = p;
        // The fallback when no sample lies in the cone: the last one, counted towards node_a, that
        // is not directly behind.
        if (dot > -1.0f)
            last = p, haveLast = true;
    }
    // If neither case holds, outPoint keeps the caller's value although the answer is 1, so the
    // caller should fill it beforehand, as GameAIActSetLocator does.
    if (n > 0)
        *outPoint = candidates[GameAIRandomIndex(n)];
    else if (haveLast)
        *outPoint = last;
    return 1;
}

// ---- SetLocator ----

int GameAIActSetLocator(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                        int count, int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!first || !c)
        return 1;
    // Gives back whatever group locators the creature occupies, since it is about to use one of
    // its own.
    if (TheGameAI && TheGameAI->locatorGroups)
        LocatorGroupsRelease(TheGameAI->locatorGroups, c);
    // Without a word that names a place, the locator marks where the creature itself is.
    ZoVec point = ai->path_point;
    AIPathPos pos = ai->path_pos;
    float minRange = 0.0f, maxRange = 1000.0f;
    int fov = 0;
    Creature *target = nullptr;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        const char *v;
        // "opponent" outranks "opponentlastseen": a target found here replaces the point further
        // down, whichever word came first.
        if (GameAIWordIs(w, "opponent"))
            target = GameAIOpponentOf(ai);
        if (GameAIWordIs(w, "opponentlastseen")) {
            if (ai->opponent) {
                point = c->opponentPos;
                pos = c->opponentPathPos;
            }
        } else if ((v = GameAIWordAfter(w, "fov=", 0))) {
            // Degrees become turn units: 45 gives 8192.
            fov = GameAITruncate(GameAINumber(ai, inst, v) * kDegrees);
        } else if ((v = GameAIWordAfter(w, "minrange=", 0))) {
            minRange = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "maxrange=", 0))) {
            maxRange = GameAINumber(ai, inst, v);
        }
    }
    if (target) {
        // Without a field of view the locator goes on the opponent itself. With one, it goes to a
        // path point in front of the opponent, within the two ranges.
        if (fov < 1) {
            point = target->ai.path_point;
            pos = target->ai.path_pos;
        } else {
            const ZoVec centre = Z(target->terr.centre);
            const ZoVec facing = Z(target->terr.orientRows[2]);
            AIPathPos found = target->ai.path_pos;
            ZoVec at = point;
            if (GameAIFindViewPoint(level, &centre, &facing, fov, &at, &found, minRange,
                                    maxRange)) {
                // If the search fails, the earlier point stays: the creature's own place, or where
                // it last saw the opponent.
                point = at;
                pos = found;
            }
        }
    }
    // Lives in the creature's record and not in the scratch, because ai->locator points at it
    // after this action has ended. The next SetLocator overwrites it.
    AILocator &l = c->ownLocator;
    l = AILocator{};
    ZoStrNCpy(l.name, "CreaturePos", sizeof l.name);
    l.pos = point;
    l.yaw = 0;
    l.path_pos = pos;
    l.yaw_offset = 0;
    ai->locator = &l;
    return 1;
}

// ---- MoveToLocator ----

namespace {

// The first three bits come from script words. kArrived is progress, set once the creature has
// come within reach.
constexpr uint8_t kOnGround = 1, kXZCheck = 2, kFaceOpponent = 4, kArrived = 8;

struct ToLocator {
    // A point one unit ahead of the locator along its yaw. It is held here because face_target
    // points at it from frame to frame.
    ZoVec face;
    // Fixed on the first call, so a later change of ai->locator does not redirect a move under
    // way.
    AILocator *locator;
    uint8_t flags;
};

} // namespace

int GameAIActMoveToLocator(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                           int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !OnPath(ai))
        return 1;
    ToLocator &s = *GameAIScratch<ToLocator>(inst);
    if (first) {
        // With no "name" word the target is the locator an earlier action left, such as SetLocator
        // or GetLocatorFromGroup.
        AILocator *target = ai->locator;
        bool indexed = false, personal = false, waitGiven = false;
        int random = 0;
        float wait = 0.0f, minTime = 0.0f, maxTime = 0.0f;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            const char *v;
            if (SpeedWord(ai, w))
                continue;
            if (GameAIWordHas(w, "name") || GameAIWordHas(w, "teleport")) {
                const bool teleport = GameAIWordHas(w, "teleport");
                // The next parameter is used up as the locator's name and looked up at once, with
                // only the qualifiers read so far. "indexed", "personal" and "random" therefore
                // have to stand before "name". A name that finds nothing ends the action below.
                if (i + 1 < count)
                    target = NamedLocator(level, params[++i], indexed, personal, random, ai->body);
                if (teleport) {
                    if (target) {
                        const VuVec at = V(target->pos);
                        TerrCharTeleport(&c->terr, &at);
                    }
                    // A teleport finishes the action here, and the words after it are not read.
                    return 1;
                }
            } else if (GameAIWordHas(w, "personal")) {
                personal = true;
            } else if (GameAIWordHas(w, "indexed")) {
                indexed = true;
            } else if ((v = GameAIWordAfter(w, "random", 1))) {
                random = GameAIInteger(ai, inst, v);
            } else if ((v = GameAIWordAfter(w, "waittime", 1))) {
                wait = GameAINumber(ai, inst, v), waitGiven = true;
            } else if ((v = GameAIWordAfter(w, "mintime", 1))) {
                minTime = GameAINumber(ai, inst, v);
            } else if ((v = GameAIWordAfter(w, "maxtime", 1))) {
                maxTime = GameAINumber(ai, inst, v);
            } else if (GameAIWordIs(w, "on_ground")) {
                s.flags |= kOnGround;
            } else if (GameAIWordIs(w, "xz_rangecheck")) {
                s.flags |= kXZCheck;
            } else if (GameAIWordIs(w, "face_opponent")) {
                s.flags |= kFaceOpponent;
            } else {
                // A word that matches nothing above is evaluated as a number and becomes the
                // range.
                ai->action_range = GameAINumber(ai, inst, w);
            }
        }
        if (!target)
            return 1;
        s.locator = target;
        // An explicit waittime wins, even 0, which ends the action on arrival without turning to
        // the locator's heading. Otherwise a random time is drawn if both limits are nonzero. The
        // 0.01 default is just enough for the facing step below to run once.
        inst->actionTime = waitGiven                            ? wait
                           : minTime != 0.0f && maxTime != 0.0f ? RandFloatRange(minTime, maxTime)
                                                                : 0.01f;
        const ZoVec ahead{0.0f, 0.0f, 1.0f};
        ZoVec face{};
        ZoVecRotateY(&face, &ahead, target->yaw);
        s.face = ZoVec{face.x + target->pos.x, face.y + target->pos.y, face.z + target->pos.z};
    }
    AILocator *target = s.locator;
    if (!target)
        return 1;
    AISysSetMoveGoal(ai, &target->pos, &target->path_pos, AIMODE_APPROACH, 0.0f, ai->action_range);
    // The first call only issues the goal. Arrival is tested from the second call on.
    if (first)
        return 0;
    c->moveFlags |= kFourWay;
    const bool faceOpponent = (s.flags & kFaceOpponent) && ai->opponent;
    // The opponent is faced during the walk as well as the wait, whereas the locator's heading is
    // taken up only after arrival.
    if (faceOpponent)
        ai->face_target = &ai->opponent->position;
    // Arrival and waiting are both held back while the body is off the ground.
    if ((s.flags & kOnGround) && !ai->body->on_ground)
        return 0;
    if (!(s.flags & kArrived)) {
        // The engine's look-ahead widens the range: with range 1 and look-ahead 2, the creature
        // has arrived inside 3 units.
        const float reach = ai->action_range + AISysLookAhead;
        const float d2 = s.flags & kXZCheck ? DistSqXZ(ai->position, target->pos)
                                            : DistSq(ai->position, target->pos);
        // Remembered from here on, so being pushed out of reach during the wait does not restart
        // the approach.
        if (d2 < reach * reach)
            s.flags |= kArrived;
        else
            return 0;
    }
    if (inst->actionTime <= 0.0f)
        return 1;
    if (!faceOpponent)
        ai->face_target = &s.face;
    // Held at 0, which the test above reads as finished on the next call.
    inst->actionTime = inst->actionTime - frameTime > 0.0f ? inst->actionTime - frameTime : 0.0f;
    return 0;
}

// ---- FollowSpline and FollowSpline3d ----

namespace {

struct Follow {
    ZoVec goal;
    // A pointer to the text after "name=", not a copy. It is used again when a spline runs out.
    const char *filter;
    float reach;
    float search;
    int32_t index;
};

struct Follow3d {
    ZoVec a, b;
};

} // namespace

// Walks the current spline point by point. At its end it asks for another spline, and it finishes
// when none is found.
int GameAIActFollowSpline(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                          int count, int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !c->currentSpline)
        return 1;
    Follow &s = *GameAIScratch<Follow>(inst);
    if (first) {
        s.index = 0;
        s.reach = 3.0f;
        s.search = 0.0f;
        s.filter = nullptr;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            const char *v;
            if (SpeedWord(ai, w))
                continue;
            if ((v = GameAIWordAfter(w, "name=", 0)))
                s.filter = v;
            else if ((v = GameAIWordAfter(w, "search=", 0)))
                s.search = GameAINumber(ai, inst, v);
            else if ((v = GameAIWordAfter(w, "range=", 0)))
                s.reach = GameAINumber(ai, inst, v);
        }
    }
    RuntimeSpline *sp = c->currentSpline;
    // The spline may differ from the last call's and be shorter, so the index is pulled back into
    // range. An empty spline makes it -1, and the count tests below keep that from being used.
    if (s.index >= sp->count)
        s.index = sp->count - 1;
    const ZoVec p = GameAIPosition(c);
    if (sp->count > 0 && DistSq(p, Z(sp->points[s.index])) < s.reach * s.reach) {
        s.index++;
        if (s.index >= sp->count) {
            if (!TheGameAI || !GameAIPickNearestSpline(TheGameAI, c, s.filter, s.search))
                return 1;
            sp = c->currentSpline;
            // A new spline is joined at its second point if it has one.
            s.index = sp && sp->count > 1 ? 1 : 0;
        }
    }
    if (!sp || sp->count <= 0)
        return 1;
    s.goal = Z(sp->points[s.index]);
    AISysSetMoveGoal(ai, &s.goal, &ai->path_pos, AIMODE_DIRECT, s.reach, s.reach);
    GameAIDebugCross(s.goal);
    GameAIDebugCross(p);
    return 0;
}

// Steers with step_point alone and sets no move goal. While the creature has its spawn spline the
// action keeps running.
int GameAIActFollowSpline3d(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                            int count, int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !c->spawnSpline || !c->spawnSpline->segments)
        return 1;
    if (first)
        for (int i = 0; i < count; i++)
            SpeedWord(ai, params[i]);
    Follow3d &s = *GameAIScratch<Follow3d>(inst);
    const RuntimeSpline *sp = c->spawnSpline;
    const ZoVec pos = GameAIPosition(c);
    const VuVec P = V(pos);
    const float t = SplineGetParam(sp, &P);
    VuVec a{}, b{};
    SplineGetPosAtParam(sp, &a, 0, t);
    // The point to step towards lies one parameter unit further along than the creature. Point a
    // only feeds the debug cross.
    SplineGetPosAtParam(sp, &b, 0, SplineAdvanceParam(sp, t, 1.0f));
    const VuVec up = c->terr.up;
    // Takes out the part of the offset along the creature's up axis, so the step stays in the
    // plane it stands on. With up along Y, the creature at height 2 and b at height 5, h is 3 and
    // b comes down to 2.
    const float h = KovoDot(b - P, up);
    b = VuVec{b.x - up.x * h, b.y - up.y * h, b.z - up.z * h, 1.0f};
    ai->step_point = Z(b);
    s.a = Z(a);
    s.b = Z(b);
    GameAIDebugCross(s.a);
    GameAIDebugCross(s.b);
    GameAIDebugCross(pos);
    return 0;
}

// ---- YastrelMove ----

namespace {

// If several are set, GameAIActYastrelMove tests them in the order start, end, jump, topjump,
// topdrop, and the first one wins. "hold" only alters a jump. With none of those five set, the
// creature keeps away from the player.
constexpr uint8_t kTopJump = 1, kTopDrop = 2, kJump = 4, kHold = 8, kStart = 16, kEnd = 32;

struct Yastrel {
    RuntimeSpline *spline;
    // Seconds left before the jump may steer. It counts down to 0 on each call.
    float delay;
    float delayStart;
    float time;
    // The spline parameter the jump aims at, chosen on the first call and reused on later ones.
    float param;
    ZoVec goal;
    uint8_t mode;
};

VuVec SplinePoint(const RuntimeSpline *s, float t) {
    VuVec p{};
    SplineGetPosAtParam(s, &p, 0, t);
    return p;
}

void TeleportGround(Creature *c, const VuVec &ground) {
    // Spline points are taken as ground positions, so the character's own offset is added before
    // it is placed.
    const VuVec at = ground + c->terr.localOffset;
    TerrCharTeleport(&c->terr, &at);
}

void ZeroVelocity(Creature *c) {
    c->terr.velocity = VuVec{0.0f, 0.0f, 0.0f, c->terr.velocity.w};
}

// Adds the action's scratch to the shared word state, so the rows below can write straight into
// it.
struct YastrelWords : GameAIWords {
    Yastrel *s;
};

const GameAIWordRow<YastrelWords> kYastrelWords[] = {
    {"spline=", GAMEAI_AFTER, 0,
     [](YastrelWords &w, const char *v) {
         // The search may return one spline at most. If the name finds none, the scratch keeps the
         // spline it had.
         RuntimeSpline *found = nullptr;
         if (TheGameAI && GameAIFindSplines(TheGameAI, v, &found, 1) == 1)
             w.s->spline = found;
     }},
    {"jumpdelay", GAMEAI_AFTER, 1,
     [](YastrelWords &w, const char *v) { w.s->delay = w.s->delayStart = w.Number(v); }},
    {"jumptime", GAMEAI_AFTER, 1, [](YastrelWords &w, const char *v) { w.s->time = w.Number(v); }},
    {"topjump", GAMEAI_IS, 0, [](YastrelWords &w, const char *) { w.s->mode |= kTopJump; }},
    {"topdrop", GAMEAI_IS, 0, [](YastrelWords &w, const char *) { w.s->mode |= kTopDrop; }},
    {"jump", GAMEAI_IS, 0, [](YastrelWords &w, const char *) { w.s->mode |= kJump; }},
    {"hold", GAMEAI_IS, 0, [](YastrelWords &w, const char *) { w.s->mode |= kHold; }},
    {"start", GAMEAI_IS, 0, [](YastrelWords &w, const char *) { w.s->mode |= kStart; }},
    {"end", GAMEAI_IS, 0, [](YastrelWords &w, const char *) { w.s->mode |= kEnd; }},
};

// A jump to the next spline point, timed to land in T seconds, or with hold
// an idle in place; the action ends on the way down.
int YastrelJump(Creature *c, AIScriptInst *inst, AICreature *ai, Yastrel &s, RuntimeSpline *sp,
                const VuVec &P, float T, int first) {
    const bool hold = (s.mode & kHold) != 0;
    if (first) {
        s.param = SplineGetParam(sp, &P);
        if (!hold) {
            // Rounds up to a whole point, skipping one that is almost reached or close ahead: 2.0
            // becomes 3, while 2.3 becomes 4.
            s.param = std::ceil(s.param + 0.9f);
            const VuVec d = SplinePoint(sp, s.param) - P;
            // Solves d = v * T + g * T * T / 2 for the launch speed, with gravity negative for
            // down. A rise of 2 in 1 s under -10 needs 2 + 5 = 7.
            c->terr.velocity =
                VuVec{d.x / T, d.y / T - c->gravity * T / 2.0f, d.z / T, c->terr.velocity.w};
            // True when the aim is the last point: with five points, aim 3 gives 4.1 and the jump
            // goes on, while aim 4 gives 5.1. The jump is then cancelled and the script is sent to
            // another state.
            if (std::ceil(s.param + 0.5f) + 0.1f >= static_cast<float>(sp->count)) {
                ZeroVelocity(c);
                AIScriptGotoState(inst, "GetInPosition");
                return 1;
            }
        }
    }
    if (hold)
        Creature::RequestAnimByName(c, "lighthouse_idle", "attack", 0.5f, -1.0f);
    else
        Creature::RequestAnimByName(c, "lighthouse_jump", "attack", 0.5f, 5.0f);
    // A fall faster than 0.5 counts as the way down and ends the jump. A hold does not end here.
    if (!hold && c->terr.velocity.y < -0.5f) {
        if (std::ceil(s.param + 0.5f) >= static_cast<float>(sp->count))
            AIScriptGotoState(inst, "GetInPosition");
        return 1;
    }
    // No steering until the delay has run out.
    if (s.delay <= 0.0f)
        ai->step_point = Z(SplinePoint(sp, s.param));
    return 0;
}

// A jump straight up to the spline's top point.
int YastrelTopJump(Creature *c, RuntimeSpline *sp, const VuVec &P, float T, int first) {
    // Launches straight up with the formula YastrelJump uses, towards the point at parameter 1.
    if (first) {
        const float dy = SplinePoint(sp, 1.0f).y - P.y;
        c->terr.velocity = VuVec{0.0f, dy / T - c->gravity * T / 2.0f, 0.0f, c->terr.velocity.w};
    }
    Creature::RequestAnimByName(c, "lighthouse_jump", "attack", 0.5f, 5.0f);
    // Near the top the velocity is zeroed on each call, which keeps the creature there. The action
    // does not finish by itself, so the script has to leave it.
    if (SplineGetParam(sp, &P) >= 0.9f)
        ZeroVelocity(c);
    return 0;
}

// A drop from the spline's last point to the height of its first.
int YastrelTopDrop(Creature *c, RuntimeSpline *sp, const VuVec &P, int first) {
    if (first) {
        TeleportGround(c, sp->points[sp->count - 1]);
        ZeroVelocity(c);
    }
    Creature::RequestAnimByName(c, "lighthouse_jump", "attack", 0.5f, 5.0f);
    const float floorY = SplinePoint(sp, 0.0f).y;
    // Once at or below the first point's height, the creature is set exactly on that height,
    // keeping its x and z, and the fall is stopped.
    if (P.y <= floorY) {
        Creature::RequestAnimByName(c, "topdropland", "attack", 0.5f, -1.0f);
        TeleportGround(c, VuVec{P.x, floorY, P.z, 1.0f});
        ZeroVelocity(c);
        return 1;
    }
    return 0;
}

// Keep away from the player along the spline: step to whichever nearby
// point lies farther from the player.
int YastrelKeepAway(Creature *c, AICreature *ai, Yastrel &s, RuntimeSpline *sp, const VuVec &P) {
    Creature *pl = PlayerRecord();
    if (!pl)
        return 0;
    const float last = static_cast<float>(sp->count - 1);
    const ZoVec Q = GameAIPosition(pl);
    const float p = SplineGetParam(sp, &P);
    // Both samples are kept within the spline, so at either end one of them coincides with the
    // current point and offers no gain.
    const float pb = p - 0.2f < 0.0f ? 0.0f : p - 0.2f;
    const float pc = p + 0.2f > last ? last : p + 0.2f;
    const ZoVec A = Z(SplinePoint(sp, p)), B = Z(SplinePoint(sp, pb)), C = Z(SplinePoint(sp, pc));
    GameAIDebugCross(A);
    GameAIDebugCross(B);
    GameAIDebugCross(C);
    // Positive means farther from the player than now. With squared distances of 25 here, 16 at B
    // and 36 at C, dB is -9 and dC is 11, so C is taken. Equal gains move nowhere, and the 0.01
    // threshold ignores tiny ones.
    const float dB = DistSq(Q, B) - DistSq(Q, A), dC = DistSq(Q, C) - DistSq(Q, A);
    // Dropped first and set again only when a move is chosen, so it does not linger while the
    // creature stands still.
    c->moveFlags &= ~kFourWay;
    if (dB < dC && dC > 0.01f) {
        s.goal = C;
        AISysSetMoveGoal(ai, &s.goal, nullptr, AIMODE_APPROACH, 0.0f, 0.0f);
        c->moveFlags |= kFourWay;
    } else if (dC < dB && dB > 0.01f) {
        s.goal = B;
        AISysSetMoveGoal(ai, &s.goal, nullptr, AIMODE_APPROACH, 0.0f, 0.0f);
        c->moveFlags |= kFourWay;
    }
    ai->face_target = &pl->aiBody.position;
    return 0;
}

} // namespace

int GameAIActYastrelMove(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                         int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Yastrel &s = *GameAIScratch<Yastrel>(inst);
    if (first) {
        s.mode = 0;
        YastrelWords w{};
        w.ai = ai;
        w.inst = inst;
        w.s = &s;
        GameAIReadWords(kYastrelWords, w, params, count);
    }
    RuntimeSpline *sp = s.spline;
    // Without a usable spline the action keeps running and does nothing.
    if (!sp || !sp->segments || sp->count < 1)
        return 0;
    const VuVec P = V(GameAIPosition(c));
    s.delay = s.delay - frameTime > 0.0f ? s.delay - frameTime : 0.0f;
    // The flight time is what remains of the jump time after the delay: 2 s with 0.4 s of delay
    // left gives 1.6. Zero becomes 1 because T is a divisor. Both jumps use T only on their first
    // call, to launch.
    const float T0 = s.time - s.delay;
    const float T = T0 == 0.0f ? 1.0f : T0;
    // "start" and "end" place the creature once and finish immediately.
    if (s.mode & kStart) {
        if (first) {
            const VuVec at = SplinePoint(sp, 1.0f);
            TerrCharTeleport(&c->terr, &at);
        }
        return 1;
    }
    if (s.mode & kEnd) {
        if (first)
            TeleportGround(c, sp->points[sp->count - 1]);
        return 1;
    }
    if (s.mode & kJump)
        return YastrelJump(c, inst, ai, s, sp, P, T, first);
    if (s.mode & kTopJump)
        return YastrelTopJump(c, sp, P, T, first);
    if (s.mode & kTopDrop)
        return YastrelTopDrop(c, sp, P, first);
    return YastrelKeepAway(c, ai, s, sp, P);
}

// ---- MoveToRandomNode ----

namespace {

struct RandomNode {
    AIPathNode *node;
};

} // namespace

int GameAIActMoveToRandomNode(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                              int count, int first, float) {
    if (!OnPath(ai))
        return 1;
    RandomNode &s = *GameAIScratch<RandomNode>(inst);
    if (first) {
        if (count == 0)
            return 0;
        float minRange = 0.0f, maxRange = FLT_MAX;
        bool fromPlayer = false;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            const char *v;
            if (SpeedWord(ai, w))
                continue;
            if ((v = GameAIWordAfter(w, "min_range", 1)))
                minRange = GameAINumber(ai, inst, v);
            else if ((v = GameAIWordAfter(w, "max_range", 1)))
                maxRange = GameAINumber(ai, inst, v);
            else if ((v = GameAIWordAfter(w, "max_player_range", 1)))
                maxRange = GameAINumber(ai, inst, v), fromPlayer = true;
            else
                ai->action_range = GameAINumber(ai, inst, w);
        }
        AIPath *path = ai->path_pos.path;
        // Reachability is judged from the node the creature is at or, between nodes, from the one
        // it is heading for.
        const int from = ai->node_index >= 0 ? ai->node_index : FarNode(ai);
        const AIBody *player = level ? level->player_body : nullptr;
        // Ranges are measured from the player only if "max_player_range" was given and there is a
        // player. Otherwise they start at the creature.
        const ZoVec &origin = fromPlayer && player ? player->position : ai->position;
        const bool ranged = minRange > 0.0f || maxRange < FLT_MAX;
        AIPathNode *candidates[256];
        int n = 0;
        for (int k = 0; k < path->num_nodes && path->next_hop && from < path->num_nodes; k++) {
            if (k == ai->node_index)
                continue;
            AIPathNode &node = path->nodes[k];
            const float d2 = DistSqXZ(origin, node.pos);
            if (ranged && (d2 < minRange || d2 > maxRange))
                continue;
            // Nodes that no route leads to are left out of the draw.
            if (path->next_hop[from][k] == AIPATH_NO_NODE)
                continue;
            candidates[n++] = &node;
        }
        if (n == 0)
            return 1;
        s.node = candidates[GameAIRandomIndex(n)];
        if (!NodePathPos(path, s.node, &inst->actionPath))
            return 0;
        AISysSetMoveGoal(ai, &s.node->pos, &inst->actionPath, AIMODE_APPROACH, 0.0f,
                         ai->action_range);
        return 0;
    }
    if (!s.node)
        return 1;
    AISysSetMoveGoal(ai, &s.node->pos, &inst->actionPath, AIMODE_APPROACH, 0.0f, ai->action_range);
    // Arrival is judged by the node's own radius. The action range goes only into the move goal.
    return DistSqXZ(ai->position, s.node->pos) < s.node->radius_sq ? 1 : 0;
}

// ---- SpinAround ----

namespace {

struct Spin {
    ZoVec face;
    // Degrees still to turn, not the total asked for.
    float angle;
    float time;
};

} // namespace

int GameAIActSpinAround(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                        int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Spin &s = *GameAIScratch<Spin>(inst);
    if (first) {
        s.angle = 180.0f;
        s.time = 1.0f;
        float lo = 0.0f, hi = 0.0f;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            const char *v;
            // The direction is kept in the AI record after the action ends, so "reverse" flips
            // whatever an earlier spin left.
            if (GameAIWordIs(w, "clockwise"))
                ai->move_flags |= AIMOVE_CLOCKWISE;
            else if (GameAIWordIs(w, "anticlockwise"))
                ai->move_flags &= ~AIMOVE_CLOCKWISE;
            else if (GameAIWordIs(w, "reverse"))
                ai->move_flags ^= AIMOVE_CLOCKWISE;
            else if ((v = GameAIWordAfter(w, "angle", 1)))
                s.angle = GameAINumber(ai, inst, v);
            else if ((v = GameAIWordAfter(w, "mintime", 1)))
                lo = GameAINumber(ai, inst, v);
            else if ((v = GameAIWordAfter(w, "maxtime", 1)))
                hi = GameAINumber(ai, inst, v);
            else if ((v = GameAIWordAfter(w, "time", 1)))
                s.time = GameAINumber(ai, inst, v);
        }
        // Either limit being nonzero overrides "time": limits 1 and 3 with a draw of 0.5 give 2
        // seconds.
        if (lo != 0.0f || hi != 0.0f)
            s.time = lo + ZoRandFloat() * (hi - lo);
    }
    float step;
    // The last frame takes all the angle that is left, so the turn adds up to what was asked
    // whatever the frame times were.
    if (s.time - frameTime <= 0.0f) {
        step = s.angle;
        s.time = 0.0f;
    } else {
        // Dividing what is left by the time left keeps the rate even: 180 degrees in 1 s at 0.25 s
        // a frame gives 45, then 135 * 0.25 / 0.75 = 45 again.
        step = s.angle * frameTime / s.time;
        s.time -= frameTime;
    }
    s.angle -= step;
    const int turn = GameAITruncate(step * kDegrees);
    // Unsigned arithmetic cut to 16 bits wraps the heading past a full turn: 65000 + 8192 becomes
    // 7656.
    const uint32_t yaw = c->yaw, by = static_cast<uint32_t>(turn);
    c->yaw = static_cast<uint16_t>(ai->move_flags & AIMOVE_CLOCKWISE ? yaw + by : yaw - by);
    // Yaw 0 is taken to look along -Z here. The face target is moved along with the new yaw, so
    // the two agree on where the creature looks.
    const ZoVec back{0.0f, 0.0f, -1.0f};
    ZoVec d{};
    ZoVecRotateY(&d, &back, c->yaw);
    const ZoVec p = GameAIPosition(c);
    s.face = ZoVec{p.x + d.x, p.y + d.y, p.z + d.z};
    ai->face_target = &s.face;
    return s.time == 0.0f ? 1 : 0;
}

// ---- FaceDirection ----

namespace {

struct Face {
    ZoVec face;
    // Seconds left to face that way. 0 means no time limit.
    float timer;
};

} // namespace

int GameAIActFaceDirection(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                           int count, int first, float frameTime) {
    if (!ai || !ai->body)
        return 1;
    Face &s = *GameAIScratch<Face>(inst);
    if (first) {
        float lo = 0.0f, hi = 0.0f, degrees = 0.0f;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            const char *v;
            if ((v = GameAIWordAfter(w, "mintime", 1)))
                lo = GameAINumber(ai, inst, v);
            else if ((v = GameAIWordAfter(w, "maxtime", 1)))
                hi = GameAINumber(ai, inst, v);
            else if ((v = GameAIWordAfter(w, "time", 1)))
                lo = hi = GameAINumber(ai, inst, v);
            else
                degrees = GameAINumber(ai, inst, w);
        }
        // "time" sets both limits alike, so the draw gives exactly that value. One limit alone
        // starts no timer, and a timer already running is not replaced.
        if (s.timer == 0.0f && lo != 0.0f && hi != 0.0f)
            s.timer = ZoRandFloat() * (hi - lo) + lo;
        const int a = GameAITruncate(degrees * kDegrees);
        const ZoVec &b = ai->body->position;
        // A point five units out, with 0 degrees along +Z and 90 along +X. It is fixed in the
        // world on the first call, so the heading shifts if the body moves.
        s.face = ZoVec{b.x + 5.0f * GameAISin(a), b.y, b.z + 5.0f * GameAICos(a)};
    }
    ai->face_target = &s.face;
    // Without a timer the creature goes on facing the point until the script moves on.
    if (s.timer == 0.0f)
        return 0;
    s.timer -= frameTime;
    if (s.timer <= 0.0f) {
        s.timer = 0.0f;
        return 1;
    }
    return 0;
}
