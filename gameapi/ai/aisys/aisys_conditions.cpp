// The engine's script conditions. Each reads the instance, the creature's AI
// record and the level AI data and never writes them; a distance whose object
// is missing is the largest float, so that "less than" tests fail. Arguments
// naming locators, areas and nodes are looked up once at binding.
#include <cmath>
#include <initializer_list>

#include "gameapi/ai/aisys/aiscript.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/ai/aisys/aisys_rows_local.h"

#include "zoplane.h"
#include "zostring.h"

namespace {

// Undoes Word: bound arguments travel as 32-bit words, with zero for null. Nothing checks the
// type, so a condition must ask for the one its parse function stored.
template <class T> T *Parsed(uint32_t word) {
    return reinterpret_cast<T *>(static_cast<uintptr_t>(word));
}
uint32_t Word(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// A body that is not null also proves that ai is not null, so conditions that test it may read ai
// directly.
AIBody *Body(AICreature *ai) {
    return ai ? ai->body : nullptr;
}
AIBody *Player(AILevelData *level) {
    return level ? level->player_body : nullptr;
}
AIBody *Player2(AILevelData *level) {
    return level ? level->player_body2 : nullptr;
}
AIBody *Opponent(AICreature *ai) {
    return ai ? ai->opponent : nullptr;
}

float Dist(const ZoVec *a, const ZoVec *b) {
    return ZoVecDist(a, b, nullptr);
}
float DistXZ(const ZoVec *a, const ZoVec *b) {
    return ZoVecDistXZ(a, b, nullptr);
}
// Both arguments are evaluated before the choice is made, so a caller must guard its own pointer
// reads inside value.
float FarUnless(bool have, float value) {
    return have ? value : AI_FAR;
}
// Conditions return floats; yes-or-no answers become 1 and 0.
float Truth(bool b) {
    return b ? 1.0f : 0.0f;
}

// ---- parses ----

uint32_t ParseNumber(AILevelData *, const char *arg) {
    // A missing or empty argument counts as 1.
    const float v = arg && *arg ? ZoAToF(arg) : 1.0f;
    uint32_t w;
    // Stores the float's bits, not its integer value, so fractions such as 0.5 survive. AlwaysTrue
    // reads them back the same way.
    std::memcpy(&w, &v, sizeof w);
    return w;
}
// A null result becomes word 0, which LocatorOf takes to mean the creature's own locator.
uint32_t ParseLocator(AILevelData *level, const char *arg) {
    return Word(AISysFindLocator(level, arg));
}
// Word 0 likewise falls back to the creature's own area in AreaOf.
uint32_t ParseArea(AILevelData *level, const char *arg) {
    return Word(AISysFindArea(level, arg));
}
uint32_t ParseNode(AILevelData *level, const char *arg) {
    // Without a network or paths the word is 0. There is no fallback for nodes: the node tests
    // then fail and NodeRange reads as far.
    if (!level || !level->network || level->network->num_paths < 1)
        return 0;
    return Word(AISysFindPathNode(level, nullptr, arg));
}
uint32_t ParseIAm(AILevelData *level, const char *arg) {
    // Word 0 leaves IAm to decide by name alone.
    if (!AISysHooks.IAmHook || !arg)
        return 0;
    return Word(AISysHooks.IAmHook(level, arg, 0));
}

// The locator bound from the script wins over the creature's current one; null when there is
// neither.
AILocator *LocatorOf(AICreature *ai, uint32_t parsed) {
    AILocator *l = Parsed<AILocator>(parsed);
    return l ? l : ai ? ai->locator : nullptr;
}
AIArea *AreaOf(AICreature *ai, uint32_t parsed) {
    AIArea *a = Parsed<AIArea>(parsed);
    return a ? a : ai ? ai->area : nullptr;
}
// Occupants hold one bit per body index. The bound keeps the shift within 64 bits, and a body with
// a higher index is never reported as inside.
bool InArea(const AIArea *area, const AIBody *body) {
    return area && body && body->index < 64 && ((area->occupants >> body->index) & 1);
}
// The node's index in the level's current path; -1 when it is not one of its nodes.
int NodeIndex(AILevelData *level, const AIPathNode *node) {
    if (!node || !level || !level->network || !level->network->current_path)
        return -1;
    const AIPath *path = level->network->current_path;
    const AIPathNode *first = &path->nodes[0];
    // The nodes lie in one array, so an address range test tells whether the node belongs to the
    // current path. A node of another path gives -1.
    if (node < first || node >= first + path->num_nodes)
        return -1;
    return static_cast<int>(node - first);
}
// A body's node_index is compared with the position in the current path, so a node outside that
// path matches nobody.
bool AtNode(AILevelData *level, const AIBody *body, uint32_t parsed) {
    const int index = NodeIndex(level, Parsed<AIPathNode>(parsed));
    return index >= 0 && body && body->ai && body->ai->node_index == index;
}
// Bit 0 of the path position's flags is the located mark that OnPath tests too.
bool Located(const AIBody *body) {
    return body && body->ai && (body->ai->path_pos.flags & 1);
}

// ---- basic ----

float AlwaysTrue(AILevelData *, AIScriptInst *, AICreature *, const char *, uint32_t parsed) {
    // Gives back the bound number rather than a fixed 1, so an argument of 0 yields 0.
    float v;
    std::memcpy(&v, &parsed, sizeof v);
    return v;
}
float Timer(AILevelData *, AIScriptInst *inst, AICreature *, const char *, uint32_t) {
    return inst ? inst->timer : 0.0f;
}
float Random(AILevelData *, AIScriptInst *, AICreature *, const char *, uint32_t) {
    // Drawn again at each evaluation, so two tests in a row see different numbers.
    return ZoRandFloat();
}
// The name is looked up at each evaluation, which is why its row has no parse function.
float Param(AILevelData *, AIScriptInst *inst, AICreature *ai, const char *arg, uint32_t) {
    return AIScriptParamFloat(ai, inst, arg);
}
float InterruptID(AILevelData *, AIScriptInst *inst, AICreature *, const char *, uint32_t) {
    // Without an instance the result is -1.
    return inst ? static_cast<float>(inst->interruptId) : -1.0f;
}

// ---- locators ----

float LocatorRange(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AILocator *l = LocatorOf(ai, p);
    // The locator and ai are tested again inside the value because FarUnless does not delay its
    // evaluation.
    return FarUnless(Body(ai) && l, l && ai ? Dist(&ai->position, &l->pos) : 0.0f);
}
float LocatorRangeXZ(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AILocator *l = LocatorOf(ai, p);
    return FarUnless(Body(ai) && l, l && ai ? DistXZ(&ai->position, &l->pos) : 0.0f);
}
// A signed height, positive when the creature is above the locator. Missing parts give 0 here, not
// the far value, and so read as level with it.
float LocatorRangeY(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AILocator *l = LocatorOf(ai, p);
    return Body(ai) && l ? Body(ai)->position.y - l->pos.y : 0.0f;
}
float GotLocator(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return Truth(ai && ai->locator);
}
float CurrentLocatorIs(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    // The word must be nonzero, or a name that was not found would match a creature without a
    // locator.
    return Truth(ai && p && ai->locator == Parsed<AILocator>(p));
}
float OpponentToLocator(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AILocator *l = LocatorOf(ai, p);
    const AIBody *o = Opponent(ai);
    return o && l ? Dist(&o->position, &l->pos) : AI_FAR;
}
float OpponentToLocatorXZ(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AILocator *l = LocatorOf(ai, p);
    const AIBody *o = Opponent(ai);
    return o && l ? DistXZ(&o->position, &l->pos) : AI_FAR;
}
float OpponentToLocatorY(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AILocator *l = LocatorOf(ai, p);
    const AIBody *o = Opponent(ai);
    // Signed like LocatorRangeY, but a missing opponent or locator gives the far value.
    return o && l ? o->position.y - l->pos.y : AI_FAR;
}
// The creature is needed only for its own locator; with a bound one this works without it.
float PlayerToLocator(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                      uint32_t p) {
    const AILocator *l = LocatorOf(ai, p);
    const AIBody *pl = Player(level);
    return pl && l ? Dist(&pl->position, &l->pos) : AI_FAR;
}

// The nearer of the two players to a point, compared squared; far when neither.
float NearestPlayer(AILevelData *level, const ZoVec *to, bool xz) {
    // Squared distances are enough to pick the nearer player, so the root is taken once at the
    // end: 9 and 16 give 3. The found flag lets the first player in whatever the distance, and
    // keeps the far value from being put through the root.
    float best = AI_FAR;
    bool found = false;
    for (const AIBody *pl : {Player(level), Player2(level)}) {
        if (!pl)
            continue;
        const float d = xz ? ZoVecDistSqXZ(&pl->position, to, nullptr)
                           : ZoVecDistSq(&pl->position, to, nullptr);
        if (!found || d < best)
            best = d;
        found = true;
    }
    return found ? std::sqrt(best) : AI_FAR;
}
float NearestPlayerToLocator(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                             uint32_t p) {
    const AILocator *l = LocatorOf(ai, p);
    return l ? NearestPlayer(level, &l->pos, false) : AI_FAR;
}

// ---- players and origin ----

float PlayerRange(AILevelData *level, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    const AIBody *b = Body(ai), *pl = Player(level);
    return b && pl ? Dist(&pl->position, &b->position) : AI_FAR;
}
float NearestPlayerRange(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                         uint32_t) {
    // Measured from the body's position, as in PlayerRange, where LocatorRange reads the position
    // in the AI record.
    return Body(ai) ? NearestPlayer(level, &Body(ai)->position, false) : AI_FAR;
}
float NearestPlayerXZRange(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                           uint32_t) {
    return Body(ai) ? NearestPlayer(level, &Body(ai)->position, true) : AI_FAR;
}
// The origin is where the creature was placed in the level. A missing body or placement gives 0,
// so the creature reads as being at home and "greater than" tests fail.
float OriginRange(AILevelData *level, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    const AIPlacedCreature *pc = AIPlacedOf(level, ai);
    return Body(ai) && pc ? Dist(&ai->position, &pc->pos) : 0.0f;
}
float OpponentToOrigin(AILevelData *level, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    const AIPlacedCreature *pc = AIPlacedOf(level, ai);
    const AIBody *o = Opponent(ai);
    // Here a missing part gives the far value, unlike OriginRange.
    return o && pc ? Dist(&o->position, &pc->pos) : AI_FAR;
}
float PlayerToOrigin(AILevelData *level, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    const AIPlacedCreature *pc = AIPlacedOf(level, ai);
    const AIBody *pl = Player(level);
    return pl && pc ? Dist(&pl->position, &pc->pos) : AI_FAR;
}

// ---- opponents ----

float GotOpponent(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return Truth(Opponent(ai));
}
float OpponentIsAThreat(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    // Bit 11 of move_flags counts only while there is an opponent, so a mark left over from an
    // earlier one is not reported.
    return Truth(Opponent(ai) && (ai->move_flags >> 11 & 1));
}
float OpponentOnSamePath(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    const AIBody *o = Opponent(ai);
    // The creature's path is tested for null first; otherwise two creatures without a path would
    // count as sharing one.
    return Truth(ai && ai->path_pos.path && o && o->ai &&
                 o->ai->path_pos.path == ai->path_pos.path);
}
float OpponentRange(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    // Reads the range stored in the AI record instead of measuring it, so it is as recent as the
    // last update of that record.
    return Opponent(ai) ? ai->opponent_range : AI_FAR;
}
float NearestOpponentRange(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    // The nearest opponent is kept apart from the current one, so this can give a range while
    // GotOpponent is false.
    return ai && ai->nearest_opponent ? ai->nearest_opponent_range : AI_FAR;
}
float YawToOpponent(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    const AIBody *o = Opponent(ai), *b = Body(ai);
    // Without both bodies the answer is -180, which reads as directly behind.
    if (!o || !b)
        return -180.0f;
    // Height is left out, so an opponent above or below does not alter the angle.
    const ZoVec offset = {o->position.x - b->position.x, 0.0f, o->position.z - b->position.z};
    ZoVec seen;
    // Turning the offset back by the body's yaw gives it as seen from the body, with straight
    // ahead at 0. The last line turns angle units into degrees: 16384 becomes 90.
    ZoVecRotateY(&seen, &offset, -static_cast<ZoAngle>(b->yaw));
    return static_cast<float>(ZoAtan2Angle(seen.x, seen.z)) * (360.0f / 65536.0f);
}
float OpponentBelow(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    const AIBody *o = Opponent(ai), *b = Body(ai);
    // The margin keeps small height differences from counting: with the body at 2.0 the opponent
    // must be under 1.9.
    return Truth(o && b && o->position.y < b->position.y - 0.1f);
}

// ---- trigger areas ----

float InTriggerArea(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    return Truth(InArea(AreaOf(ai, p), Body(ai)));
}
float GotTriggerArea(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return Truth(ai && ai->area);
}
float PlayerInTriggerArea(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                          uint32_t p) {
    // With no area bound, the player is tested against the asking creature's area, not one of the
    // player's own.
    return Truth(InArea(AreaOf(ai, p), Player(level)));
}
float Player2InTriggerArea(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                           uint32_t p) {
    return Truth(InArea(AreaOf(ai, p), Player2(level)));
}
float EitherPlayerInTriggerArea(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                                uint32_t p) {
    const AIArea *a = AreaOf(ai, p);
    return Truth(InArea(a, Player(level)) || InArea(a, Player2(level)));
}
float BaddyInTriggerArea(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AIArea *a = AreaOf(ai, p);
    // Reads a summary bit of the area, 4 here and 2 for GoodyInTriggerArea, instead of looking up
    // a body in the occupant bits.
    return Truth(a && (a->occupancy & 4));
}
float GoodyInTriggerArea(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AIArea *a = AreaOf(ai, p);
    return Truth(a && (a->occupancy & 2));
}
float OpponentInTriggerArea(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                            uint32_t p) {
    // Also needs the asking creature to have a body, even when the area is bound by name.
    return Truth(Body(ai) && InArea(AreaOf(ai, p), Opponent(ai)));
}

// ---- paths and nodes ----

float InLevelNode(AILevelData *level, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const int index = NodeIndex(level, Parsed<AIPathNode>(p));
    // A negative index must be ruled out first, or a node that was not found could match a
    // creature whose own index is -1.
    return Truth(ai && index >= 0 && ai->node_index == index);
}
float PlayerInLevelNode(AILevelData *level, AIScriptInst *, AICreature *, const char *,
                        uint32_t p) {
    return Truth(AtNode(level, Player(level), p));
}
float EitherPlayerInLevelNode(AILevelData *level, AIScriptInst *, AICreature *, const char *,
                              uint32_t p) {
    return Truth(AtNode(level, Player(level), p) || AtNode(level, Player2(level), p));
}
float NodeRange(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t p) {
    const AIPathNode *n = Parsed<AIPathNode>(p);
    // Does not go through NodeIndex, so it also works for nodes outside the current path.
    return Body(ai) && n ? Dist(&Body(ai)->position, &n->pos) : AI_FAR;
}
float OnPath(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return Truth(ai && (ai->path_pos.flags & 1));
}
float PlayerOnPath(AILevelData *level, AIScriptInst *, AICreature *, const char *, uint32_t) {
    return Truth(Located(Player(level)));
}
float OpponentOnPath(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return Truth(Located(Opponent(ai)));
}
float TimeOffPath(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    // Without a creature the time is 0, so "longer than" tests fail.
    return ai ? ai->time_off_path : 0.0f;
}
float PathBlocked(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    // Bit 22 of move_flags carries the blocked mark.
    return Truth(ai && (ai->move_flags >> 22 & 1));
}

// ---- identity ----

float IAm(AILevelData *, AIScriptInst *, AICreature *ai, const char *arg, uint32_t p) {
    const AIBody *b = Body(ai);
    if (!b)
        return 0.0f;
    // The bound body settles it at once. If it is another body the name is still compared, so
    // several bodies with the same name can all answer yes.
    if (p && Parsed<AIBody>(p) == b)
        return 1.0f;
    return Truth(arg && b->name && ZoStrICmp(b->name, arg) == 0);
}
float StuckTime(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return Body(ai) ? Body(ai)->stuck_time : 0.0f;
}

} // namespace

// Each row gives the script name, the evaluating function and the parse function run at binding. A
// null parse means that no word is prepared. PreviousResult has no function either, so code
// walking the table must handle that row before calling. The null name ends the table.
const AIConditionRow AIEngineConditions[] = {
    {"PreviousResult", nullptr, nullptr},
    {"AlwaysTrue", AlwaysTrue, ParseNumber},
    {"LocatorRange", LocatorRange, ParseLocator},
    {"LocatorRangeXZ", LocatorRangeXZ, ParseLocator},
    {"LocatorRangeY", LocatorRangeY, ParseLocator},
    {"Timer", Timer, nullptr},
    {"Random", Random, nullptr},
    {"GotLocator", GotLocator, nullptr},
    {"CurrentLocatorIs", CurrentLocatorIs, ParseLocator},
    {"InTriggerArea", InTriggerArea, ParseArea},
    {"PlayerRange", PlayerRange, nullptr},
    {"NearestPlayerRange", NearestPlayerRange, nullptr},
    {"NearestPlayerXZRange", NearestPlayerXZRange, nullptr},
    {"InLevelNode", InLevelNode, ParseNode},
    {"PlayerInLevelNode", PlayerInLevelNode, ParseNode},
    {"EitherPlayerInLevelNode", EitherPlayerInLevelNode, ParseNode},
    {"NodeRange", NodeRange, ParseNode},
    {"GotTriggerArea", GotTriggerArea, nullptr},
    {"PlayerInTriggerArea", PlayerInTriggerArea, ParseArea},
    {"Player2InTriggerArea", Player2InTriggerArea, ParseArea},
    {"EitherPlayerInTriggerArea", EitherPlayerInTriggerArea, ParseArea},
    {"BaddyInTriggerArea", BaddyInTriggerArea, ParseArea},
    {"GoodyInTriggerArea", GoodyInTriggerArea, ParseArea},
    {"OpponentInTriggerArea", OpponentInTriggerArea, ParseArea},
    {"GotOpponent", GotOpponent, nullptr},
    {"OpponentIsAThreat", OpponentIsAThreat, nullptr},
    {"OpponentOnSamePath", OpponentOnSamePath, nullptr},
    {"OpponentRange", OpponentRange, nullptr},
    {"NearestOpponentRange", NearestOpponentRange, nullptr},
    {"YawToOpponent", YawToOpponent, nullptr},
    {"OpponentBelow", OpponentBelow, nullptr},
    {"OriginRange", OriginRange, nullptr},
    {"OpponentToOrigin", OpponentToOrigin, nullptr},
    {"PlayerToOrigin", PlayerToOrigin, nullptr},
    {"OpponentToLocator", OpponentToLocator, ParseLocator},
    {"OpponentToLocatorXZ", OpponentToLocatorXZ, ParseLocator},
    {"OpponentToLocatorY", OpponentToLocatorY, ParseLocator},
    {"PlayerToLocator", PlayerToLocator, ParseLocator},
    {"NearestPlayerToLocator", NearestPlayerToLocator, ParseLocator},
    {"OnPath", OnPath, nullptr},
    {"PlayerOnPath", PlayerOnPath, nullptr},
    {"OpponentOnPath", OpponentOnPath, nullptr},
    {"TimeOffPath", TimeOffPath, nullptr},
    {"PathBlocked", PathBlocked, nullptr},
    {"InterruptID", InterruptID, nullptr},
    {"IAm", IAm, ParseIAm},
    {"StuckTime", StuckTime, nullptr},
    {"Param", Param, nullptr},
    {nullptr, nullptr, nullptr},
};
// A new condition must raise this number as well, along with the count in the message.
static_assert(sizeof(AIEngineConditions) / sizeof(AIEngineConditions[0]) == 49,
              "48 conditions and the end row");
