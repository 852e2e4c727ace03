// The engine's movement actions: following, retreating from and circling
// creatures, facing, and going to nodes, locators and the origin. Most only
// set the creature's movement goal, which its movement step steers toward.
// Words are read at the first call; later calls reuse what it stored in the
// instance's action scratch.
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/ai/aisys/aisys_rows_local.h"

#include "zoplane.h"
#include "zostring.h"

// Not a plain test: the hook is given speed_mode to fill in when it knows the word. Without a hook
// or a creature no word counts as a speed, and the caller goes on to read it as something else.
int AISpeedWord(AICreature *ai, const char *word) {
    return AISysHooks.MoveModeFromNameHook && ai &&
           AISysHooks.MoveModeFromNameHook(word, &ai->speed_mode, 0) != 0;
}

// The fallback is returned for equal or reversed bounds too: 3 and 3 give the fallback, not 3.
// Bounds 2 and 4 with a draw of 0.5 give 3.
float AIRandomTime(float minTime, float maxTime, float fallback) {
    return minTime < maxTime ? minTime + (maxTime - minTime) * ZoRandFloat() : fallback;
}

// Null is an ordinary result here, for a creature with no placed entry (index 255) or an index
// past the array, so callers have to test it. The pointer leads into the level's own array.
const AIPlacedCreature *AIPlacedOf(const AILevelData *level, const AICreature *ai) {
    if (!level || !ai || !level->creatures || ai->placed_index == 255 ||
        ai->placed_index >= level->num_creatures)
        return nullptr;
    return &level->creatures[ai->placed_index];
}

namespace {

// Option bits kept in actionFrames.
constexpr uint8_t kOffPath = 1u << 0, kIgnoreRadius = 1u << 1; // following
// The groups reuse the same low bits with different meanings; bit 0 is kOffPath when following but
// kFace here. Words only add bits, so the byte must be clear when an action starts.
constexpr uint8_t kFace = 1u << 0;                             // moving away
constexpr uint8_t kFacing = 1u << 0, kTargetOffPath = 1u << 1, // circling
    kCurrentDist = 1u << 2, kCentreHere = 1u << 3, kCentreLocator = 1u << 4,
                  kCentreOrigin = 1u << 5;
// kArrived comes from no word: ArriveAndWait sets it to remember the arrival between calls.
constexpr uint8_t kOnGround = 1u << 0, kXZCheck = 1u << 1, // going to a place
    kFaceOpponent = 1u << 2, kIgnorePath = 1u << 3, kArrived = 1u << 7;
// Kept clear of the bits in the groups above, so that it can be combined with any of them.
constexpr uint8_t kTimed = 1u << 6; // a time was given or drawn

AIBody *Player(AILevelData *level) {
    return level ? level->player_body : nullptr;
}

float Value(AICreature *ai, AIScriptInst *inst, const char *word) {
    return AIScriptParamFloat(ai, inst, word);
}

// A word that sets an option bit of actionFrames.
struct FlagWord {
    const char *word;
    uint8_t bit;
};

// For actions with no words of their own: answering 0 passes each word on to the flag words and
// the range.
int NoOwnWords(const char *) {
    return 0;
}

// A moving action's words at its first call: speed words, the words it reads
// itself (own gives 1 for one it took), its flag words and, for any other,
// the goal range.
template <class Own>
void MoveWords(AIScriptInst *inst, AICreature *ai, char **params, int count, const FlagWord *flags,
               int flagCount, Own own) {
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        // The order matters. A word known as a speed or taken by own must not reach the last step,
        // which would read it as a range.
        if (AISpeedWord(ai, w) || own(w))
            continue;
        // Ends at flagCount when no flag word fits. With a count of 0 the table is not touched, so
        // callers may pass null for it.
        int k = 0;
        while (k < flagCount && !AIWordIs(w, flags[k].word))
            k++;
        if (k < flagCount)
            inst->actionFrames |= flags[k].bit;
        else
            ai->action_range = Value(ai, inst, w);
    }
}

// ---- following and retreating ----

void FollowGoal(AICreature *a, AIBody *target, uint8_t options) {
    // The caller has checked that the target body has a creature.
    AICreature *t = target->ai;
    // The target's radius is the first range of the goal; "ignore_radius" makes it zero.
    const float rangeA = options & kIgnoreRadius ? 0.0f : t->radius;
    bool direct = false;
    if (options & kOffPath) {
        const AIPathCnx *ac = a->path_pos.cnx, *tc = t->path_pos.cnx;
        const bool tOff = !(t->path_pos.flags & AIPATHPOS_LOCATED);
        // With "can_go_off_path" the goal is a direct one when the route cannot serve: the
        // creature has no path or another one than the target, the target has left the connection
        // both share, one of them has no connection, or AIMOVE_ROUTE_PLAN is set.
        if (!a->path_pos.path || a->path_pos.path != t->path_pos.path || (tOff && ac == tc) ||
            !ac || !tc || (a->move_flags & AIMOVE_ROUTE_PLAN)) {
            direct = true;
        } else {
            const AIPath *path = a->path_pos.path;
            // Both node numbers index next_hop, so they are checked against the path's size first,
            // and the table itself may be null.
            const bool known =
                ac->node_a < path->num_nodes && tc->node_a < path->num_nodes && path->next_hop;
            // Two connections that start at the same node need no lookup. Otherwise the table has
            // to hold a hop between their first nodes; 255 stands for none.
            direct = !(ac->node_a == tc->node_a ||
                       (known && path->next_hop[ac->node_a][tc->node_a] != 255));
        }
    }
    // A direct goal aims at where the target really is, an approach at its point on the path.
    if (direct)
        AISysSetMoveGoal(a, &t->position, &t->path_pos, AIMODE_DIRECT, rangeA, a->action_range);
    else
        AISysSetMoveGoal(a, &t->path_point, &t->path_pos, AIMODE_APPROACH, rangeA, a->action_range);
}

int Follow(AIScriptInst *inst, AICreature *ai, AIBody *target, char **params, int count,
           int first) {
    if (!ai)
        return 1;
    static const FlagWord kWords[] = {{"ignore_radius", kIgnoreRadius},
                                      {"can_go_off_path", kOffPath}};
    if (first)
        MoveWords(inst, ai, params, count, kWords, 2, NoOwnWords);
    // The target is checked at each call. When it is gone no new goal is set, but the action keeps
    // running and takes up the next target. Follow itself never finishes once it has a creature.
    if (target && target->ai)
        FollowGoal(ai, target, inst->actionFrames);
    return 0;
}

// Moving away from a target; face: the "face" word is read.
int MoveAway(AIScriptInst *inst, AICreature *ai, AIBody *target, char **params, int count,
             int first, bool face, float defaultRange) {
    if (!ai)
        return 1;
    if (first) {
        static const FlagWord kWords[] = {{"face", kFace}};
        // Set before the words are read, so that a number among them can replace it. Follow has no
        // such default and keeps the range the creature already had.
        ai->action_range = defaultRange;
        // Passing a count of 0 hides the "face" word from the retreat actions, which would read it
        // as a range instead.
        MoveWords(inst, ai, params, count, kWords, face ? 1 : 0, NoOwnWords);
    }
    if (!target || !target->ai)
        return 0;
    AICreature *t = target->ai;
    AISysSetMoveGoal(ai, &t->path_point, &t->path_pos, AIMODE_RETREAT, t->radius, ai->action_range);
    // Stores the address of the target's position rather than a copy, so the creature keeps facing
    // it as it moves.
    if (face && (inst->actionFrames & kFace))
        ai->face_target = &target->position;
    return 0;
}

// ---- circling ----

// The direction words shared by the circling actions; 1 when the word was one.
int DirectionWord(AICreature *ai, const char *w) {
    // Each word changes the flag at once and in turn, so "CLOCKWISE REVERSE" ends anticlockwise.
    // "REVERSE" alone turns whatever direction is in force.
    if (AIWordIs(w, "ANTICLOCKWISE"))
        ai->move_flags &= ~AIMOVE_CLOCKWISE;
    else if (AIWordIs(w, "CLOCKWISE"))
        ai->move_flags |= AIMOVE_CLOCKWISE;
    else if (AIWordIs(w, "REVERSE"))
        ai->move_flags ^= AIMOVE_CLOCKWISE;
    else
        return 0;
    return 1;
}

int CircleTarget(AIScriptInst *inst, AICreature *ai, AIBody *target, char **params, int count,
                 int first) {
    static const FlagWord kWords[] = {
        {"facing", kFacing}, {"currentdist", kCurrentDist}, {"can_go_off_path", kTargetOffPath}};
    if (first)
        MoveWords(inst, ai, params, count, kWords, 3,
                  [ai](const char *w) { return DirectionWord(ai, w); });
    if (!target || !target->ai)
        return 0;
    AICreature *t = target->ai;
    // The centre is a pointer into the target, either its real position or its path point, so the
    // circle moves along with it.
    const ZoVec *centre = inst->actionFrames & kTargetOffPath ? &t->position : &t->path_point;
    // Measured anew at each call, so "currentdist" overrides a range given as a number and follows
    // the distance as it changes.
    if (inst->actionFrames & kCurrentDist)
        ai->action_range = ZoVecDistXZ(&ai->position, &t->path_point, nullptr);
    AISysSetMoveGoal(ai, centre, &t->path_pos, AIMODE_CIRCLE, t->radius, ai->action_range);
    // face_target takes a pointer to non-const, hence the cast; nothing is written through it
    // here.
    if (inst->actionFrames & kFacing)
        ai->face_target = const_cast<ZoVec *>(centre);
    return 0;
}

// ---- facing ----

// Reads mintime, maxtime (and faceoffset into *offset when given) and a
// time; the time is kept in actionTime.
void FacingWords(AICreature *ai, AIScriptInst *inst, char **params, int count, float *offset) {
    float minTime = 0.0f, maxTime = 0.0f;
    bool timed = false;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        // offset is null for an action that does not know "faceoffset".
        if (offset && AIWordFloat(ai, inst, w, "faceoffset", offset))
            continue;
        if (!AITimeRangeWord(ai, inst, w, &minTime, &maxTime)) {
            inst->actionTime = Value(ai, inst, w);
            timed = true;
        }
    }
    // A time given outright wins; the range is drawn only when there was none.
    if (!timed && minTime < maxTime) {
        inst->actionTime = AIRandomTime(minTime, maxTime, 0.0f);
        timed = true;
    }
    // Without this bit FacingTimeUp never reports the end, so facing with no time goes on until
    // the script leaves it.
    if (timed)
        inst->actionFrames |= kTimed;
}

// Counts the facing time down; 1 when it has run out.
int FacingTimeUp(AIScriptInst *inst, float frameTime) {
    // The first call counts too, unlike in the idle action. A time of 0.1 at 0.05 per frame ends
    // at the second call, and a time of 0 ends at once.
    if (!(inst->actionFrames & kTimed))
        return 0;
    if (inst->actionTime > 0.0f)
        inst->actionTime -= frameTime;
    return inst->actionTime <= 0.0f;
}

// ---- nodes ----

// Builds the path position of a node in the scratch and keeps the node; 1
// when the node can be gone to.
int TakeNode(AIScriptInst *inst, AIPath *path, AIPathNode *node) {
    // A path position needs a connection to lie on, so a node without one cannot be a goal. The
    // first connection is enough, since the node is at one of its ends.
    if (!node || node->num_cnx == 0 || !node->cnx_list || !node->cnx_list[0])
        return 0;
    AIPathCnx *c = node->cnx_list[0];
    const int index = static_cast<int>(node - path->nodes);
    // Cleared as a whole first, so nothing from an earlier action remains in the fields that are
    // not set below.
    inst->actionPath = AIPathPos{};
    inst->actionPath.path = path;
    inst->actionPath.cnx = c;
    // along runs from 0 at node_a to 1 at node_b. For a connection between nodes 2 and 5, node 2
    // gives 0 and node 5 gives 1.
    inst->actionPath.along = c->node_a == index ? 0.0f : 1.0f;
    inst->actionPath.flags |= AIPATHPOS_LOCATED;
    AIScratchSetObject(inst, node);
    return 1;
}

// What the node, origin and locator actions need before they read path_pos or body. It is asked at
// each call, so losing the path ends them.
bool OnPathWithBody(const AICreature *ai) {
    return ai && ai->body && ai->path_pos.path && ai->path_pos.cnx;
}

// A node action's update: 1 once inside the node's circle.
int NodeGoal(AIScriptInst *inst, AICreature *ai, int mode) {
    AIPathNode *node = AIScratchObject<AIPathNode>(inst);
    if (!node)
        return 0; // no words: wait for ever
    AISysSetMoveGoal(ai, &node->pos, &inst->actionPath, mode, 0.0f, ai->action_range);
    // Compares squares to spare the root, and ignores height. This is tested at the first call
    // too, so a creature already inside finishes at once.
    return ZoVecDistSqXZ(&ai->position, &node->pos, nullptr) < node->radius_sq;
}

int NodeAction(AIScriptInst *inst, AICreature *ai, char **params, int count, int first, int mode) {
    if (!OnPathWithBody(ai))
        return 1;
    if (first && count > 0) {
        AIPath *path = ai->path_pos.path;
        // The first word is the node's name. An unknown node, or one without connections, finishes
        // the action before any goal is set.
        if (!TakeNode(inst, path, AISysFindPathNode(nullptr, path, params[0])))
            return 1;
        // Starts after the name, which would otherwise be read as the goal range.
        MoveWords(inst, ai, params + 1, count - 1, nullptr, 0, NoOwnWords);
    }
    return NodeGoal(inst, ai, mode);
}

// ---- origin and locators ----

// The waiting time from waittime, else drawn from mintime and maxtime.
struct WaitWords {
    float wait = 0.0f, minTime = 0.0f, maxTime = 0.0f;
    bool given = false;
    int Read(AICreature *ai, AIScriptInst *inst, const char *w) {
        float v;
        if (AIWordFloat(ai, inst, w, "waittime", &v)) {
            wait = v;
            // Recorded apart from the value, so that waittime=0 counts as given and asks for no
            // wait at all.
            given = true;
        } else if (!AITimeRangeWord(ai, inst, w, &minTime, &maxTime)) {
            return 0;
        }
        return 1;
    }
    // With no usable words the wait is 0.01 rather than 0. ArriveAndWait then sets the facing once
    // before it finishes; with 0 it would finish before turning the creature.
    float Time() const { return given ? wait : AIRandomTime(minTime, maxTime, 0.01f); }
};

// Keeps a point one unit ahead of pos in the direction of yaw; a yaw of 0 gives pos plus (0, 0,
// 1). It goes into the scratch because face_target is a pointer and needs a place that outlives
// the call.
void KeepFacePoint(AIScriptInst *inst, const ZoVec *pos, ZoAngle yaw) {
    const ZoVec ahead = {0.0f, 0.0f, 1.0f};
    ZoVec face;
    ZoVecRotateY(&face, &ahead, yaw);
    ZoVecAdd(&face, &face, pos);
    AIScratchSetPoint(inst, &face);
}

bool Arrived(const AICreature *ai, const ZoVec *target, bool xz, float frameTime) {
    // The reach grows by the distance covered in this frame, so a fast creature does not step past
    // the target unnoticed: a speed of 6 at 0.05 per frame adds 0.3. The body is read without a
    // test, so callers have to check it first.
    const float reach = ai->action_range + AISysLookAhead + ai->body->speed * frameTime;
    const float d = xz ? ZoVecDistSqXZ(&ai->position, target, nullptr)
                       : ZoVecDistSq(&ai->position, target, nullptr);
    return d < reach * reach;
}

// After the goal is set: the arrival test and the wait. 1 when finished.
// keepFacing: the face target stays the opponent's.
int ArriveAndWait(AIScriptInst *inst, AICreature *ai, const ZoVec *target, float frameTime,
                  bool keepFacing) {
    // Arrival is remembered. A creature pushed out of reach while it waits goes on waiting and
    // does not have to arrive again.
    if (!(inst->actionFrames & kArrived) &&
        Arrived(ai, target, inst->actionFrames & kXZCheck, frameTime))
        inst->actionFrames |= kArrived;
    if (!(inst->actionFrames & kArrived))
        return 0;
    // Tested before counting down, so the action ends one call after the time reaches zero. A wait
    // of 0.05 at 0.02 per frame goes to 0.03, 0.01 and 0, and the next call finishes.
    if (inst->actionTime <= 0.0f)
        return 1;
    if (!keepFacing)
        ai->face_target = AIScratchPoint(inst);
    // Stops at exactly zero rather than going below it.
    inst->actionTime = inst->actionTime - frameTime > 0.0f ? inst->actionTime - frameTime : 0.0f;
    return 0;
}

} // namespace

// ---- the rows ----

int AIActFollowPlayer(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                      int count, int first, float) {
    return Follow(inst, ai, Player(level), params, count, first);
}

int AIActFollowOpponent(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                        int first, float) {
    // The opponent is read at each call, so the creature follows a new one as soon as it changes.
    return Follow(inst, ai, ai ? ai->opponent : nullptr, params, count, first);
}

int AIActMoveAwayFromOpponent(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                              int count, int first, float) {
    return MoveAway(inst, ai, ai ? ai->opponent : nullptr, params, count, first, true, 0.0f);
}

int AIActMoveAwayFromPlayer(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                            int count, int first, float) {
    return MoveAway(inst, ai, Player(level), params, count, first, true, 0.0f);
}

int AIActMoveAwayFromPlayer2(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                             int count, int first, float) {
    // The second player's body is read from the level at each call; while there is none the action
    // waits without setting a goal.
    return MoveAway(inst, ai, level ? level->player_body2 : nullptr, params, count, first, true,
                    0.0f);
}

int AIActRetreatFromOpponent(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                             int count, int first, float) {
    // Retreating starts from a range of 1.0 instead of 0 and does not know the "face" word.
    return MoveAway(inst, ai, ai ? ai->opponent : nullptr, params, count, first, false, 1.0f);
}

int AIActRetreatFromNearestOpponent(AILevelData *, AIScriptInst *inst, AICreature *ai,
                                    char **params, int count, int first, float) {
    return MoveAway(inst, ai, ai ? ai->nearest_opponent : nullptr, params, count, first, false,
                    1.0f);
}

int AIActCircle(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params, int count,
                int first, float) {
    if (!ai)
        return 1;
    const AIPlacedCreature *placed = AIPlacedOf(level, ai);
    if (first) {
        // Reads its words itself instead of through MoveWords, because a locator has to be looked
        // up and "origin" depends on the placed creature.
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (AISpeedWord(ai, w) || DirectionWord(ai, w))
                continue;
            if (AIWordIs(w, "facing")) {
                inst->actionFrames |= kFacing;
            } else if (AIWordIs(w, "currentdist")) {
                inst->actionFrames |= kCurrentDist;
            } else if (const char *eq = AIWordHas(w, "locator=") ? ZoStrChr(w, '=') : nullptr) {
                AILocator *l = AISysFindLocator(level, eq + 1);
                // An unknown locator sets no bit, so the circle falls back to the place where the
                // action began.
                if (l) {
                    AIScratchSetObject(inst, l);
                    inst->actionFrames |= kCentreLocator;
                }
            } else if (AIWordHas(w, "current_position")) {
                inst->actionFrames |= kCentreHere;
            } else if (AIWordIs(w, "origin")) {
                // Without a placed creature there is no origin, and the word is dropped rather
                // than read as a range.
                if (placed)
                    inst->actionFrames |= kCentreOrigin;
            } else {
                ai->action_range = Value(ai, inst, w);
            }
        }
        // Copies the starting position whatever the words were, since it is the centre when
        // neither a locator nor the origin applies. A pointer would move along with the creature.
        AIScratchSetPoint(inst, &ai->position);
    }
    const ZoVec *centre = AIScratchPoint(inst);
    const AIPathPos *pos = &ai->path_pos;
    // A locator wins over the origin when both were given. Centre and path position are always
    // changed together, so the goal does not mix two places.
    if (AILocator *l = AIScratchObject<AILocator>(inst);
        l && (inst->actionFrames & kCentreLocator)) {
        centre = &l->pos;
        pos = &l->path_pos;
    } else if (placed && (inst->actionFrames & kCentreOrigin)) {
        centre = &placed->pos;
        pos = &placed->path_pos;
    }
    if (inst->actionFrames & kCurrentDist)
        ai->action_range = ZoVecDistXZ(&ai->position, centre, nullptr);
    AISysSetMoveGoal(ai, centre, pos, AIMODE_CIRCLE, 0.0f, ai->action_range);
    if (inst->actionFrames & kFacing)
        ai->face_target = const_cast<ZoVec *>(centre);
    return 0;
}

int AIActCirclePlayer(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                      int count, int first, float) {
    // Finishes when there is no player, whereas circling the opponent goes on without one until
    // another appears.
    if (!ai || !Player(level))
        return 1;
    return CircleTarget(inst, ai, Player(level), params, count, first);
}

int AIActCircleOpponent(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                        int first, float) {
    if (!ai)
        return 1;
    return CircleTarget(inst, ai, ai->opponent, params, count, first);
}

int AIActSetCircleDirection(AILevelData *, AIScriptInst *, AICreature *ai, char **params, int count,
                            int, float) {
    // Does not ask whether this is the first call, which does no harm to the outcome of a single
    // run because it finishes straight away.
    if (!ai || !ai->body)
        return 1;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (DirectionWord(ai, w))
            continue;
        if (AIWordIs(w, "Random")) {
            // Sets or clears the flag outright, whatever it was before. Words still act in order,
            // so a "REVERSE" after it turns the drawn direction.
            if (ZoRandFloat() > 0.5f)
                ai->move_flags |= AIMOVE_CLOCKWISE;
            else
                ai->move_flags &= ~AIMOVE_CLOCKWISE;
        }
    }
    return 1;
}

int AIActFacePlayer(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                    int count, int first, float frameTime) {
    if (!ai)
        return 1;
    if (first)
        FacingWords(ai, inst, params, count, nullptr);
    // Without a player the earlier face target stays, and the time below still runs, so a timed
    // action ends either way.
    if (AIBody *p = Player(level))
        ai->face_target = &p->position;
    return FacingTimeUp(inst, frameTime);
}

int AIActFaceOpponent(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                      int first, float frameTime) {
    if (!ai)
        return 1;
    float offset = 0.0f;
    if (first) {
        FacingWords(ai, inst, params, count, &offset);
        // The words are read only once, so the offset is kept in the scratch for the later calls.
        // It is copied as bytes because the scratch is raw storage.
        std::memcpy(&inst->actionScratch[4], &offset, sizeof offset);
    }
    std::memcpy(&offset, &inst->actionScratch[4], sizeof offset);
    if (AIBody *o = ai->opponent) {
        // With no offset the target is the opponent's own position, which needs no update here as
        // it moves.
        if (offset == 0.0f) {
            ai->face_target = &o->position;
        } else {
            const ZoVec &from = ai->body ? ai->body->position : ai->position;
            // The line to the opponent turned by a right angle in the ground plane. With the
            // opponent 5 units off along z this is (5, 0, 0), or (1, 0, 0) once normalised, and an
            // offset of 2 aims 2 units along x beside it. A negative offset takes the other side.
            ZoVec across = {o->position.z - from.z, 0.0f, -(o->position.x - from.x)};
            ZoVecNormalise(&across, &across);
            ZoVec beside;
            ZoVecAddScaled(&beside, &o->position, &across, offset);
            // Worked out again at each call because both creatures move, and kept in the scratch
            // because a local would be gone when face_target is read.
            AIScratchSetPoint(inst, &beside);
            ai->face_target = AIScratchPoint(inst);
        }
    }
    return FacingTimeUp(inst, frameTime);
}

int AIActGoToNode(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                  int first, float) {
    return NodeAction(inst, ai, params, count, first, AIMODE_APPROACH);
}

int AIActMoveAwayFromNode(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                          int count, int first, float) {
    return NodeAction(inst, ai, params, count, first, AIMODE_RETREAT);
}

int AIActGoToNodeRandom(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                        int first, float) {
    if (!OnPathWithBody(ai))
        return 1;
    if (first && count > 0) {
        // Each word is a node name here, with no speed or range among them. Three names and a draw
        // of 0.7 give 2.1, so the third one is taken.
        int pick = static_cast<int>(static_cast<float>(count) * ZoRandFloat());
        // Guards against a draw of 1.0 or rounding, which would give an index equal to count.
        pick = pick < count ? pick : count - 1;
        AIPath *path = ai->path_pos.path;
        if (!TakeNode(inst, path, AISysFindPathNode(nullptr, path, params[pick])))
            return 1;
    }
    return NodeGoal(inst, ai, AIMODE_APPROACH);
}

int AIActGoToOrigin(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                    int count, int first, float frameTime) {
    const AIPlacedCreature *placed = AIPlacedOf(level, ai);
    // Checked at each call, so the action also ends when the creature loses its path, its body or
    // its home flag on the way.
    if (!OnPathWithBody(ai) || !(ai->body->flags & AIBODY_HAS_HOME) || !placed)
        return 1;
    if (first) {
        // Set before the words are read, so that a number among them replaces it.
        ai->action_range = 0.2f;
        static const FlagWord kWords[] = {{"xz_rangecheck", kXZCheck}};
        WaitWords wait;
        // The wait words are taken by the lambda, so MoveWords does not read them as a range.
        MoveWords(inst, ai, params, count, kWords, 1,
                  [&](const char *w) { return wait.Read(ai, inst, w); });
        inst->actionTime = wait.Time();
        KeepFacePoint(inst, &placed->pos, placed->yaw);
    }
    AISysSetMoveGoal(ai, &placed->pos, &placed->path_pos, AIMODE_APPROACH, 0.0f, ai->action_range);
    // Arrival is not tested at the first call, so a creature already at its origin still needs at
    // least one more.
    return first ? 0 : ArriveAndWait(inst, ai, &placed->pos, frameTime, false);
}

int AIActGoToLocator(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                     int count, int first, float frameTime) {
    if (!OnPathWithBody(ai) || !ai->body->owner)
        return 1;
    AIBody *body = ai->body;
    if (first) {
        // Clears the option bits itself, so none left by an earlier action can be taken for an
        // arrival or an option.
        inst->actionFrames = 0;
        // Without a name word the creature goes to the locator chosen earlier by the locator
        // action.
        AILocator *target = ai->locator;
        // Used at the moment a name is met, so "personal", "indexed" and "random" act only when
        // they stand before it.
        AILocatorName mods = {};
        WaitWords wait;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            float v;
            if (AISpeedWord(ai, w))
                continue;
            if (AIWordHas(w, "name") || AIWordHas(w, "teleport")) {
                const bool teleport = AIWordHas(w, "teleport");
                // The name is the following word, not a part of this one, and is stepped over so
                // that it is not read again. An unknown name replaces the earlier target with
                // null.
                if (i + 1 < count)
                    target = AIFindNamedLocator(level, params[++i], &mods, body);
                // Teleporting moves the body at once and finishes, so the words after it are not
                // read and there is no wait.
                if (teleport) {
                    if (target)
                        body->position = target->pos;
                    return 1;
                }
            } else if (AIWordHas(w, "personal")) {
                mods.personal = 1;
            } else if (AIWordHas(w, "indexed")) {
                mods.indexed = 1;
            } else if (AIWordFloat(ai, inst, w, "random", &v)) {
                mods.random = static_cast<int>(v);
            } else if (wait.Read(ai, inst, w)) {
            } else if (AIWordFloat(ai, inst, w, "goalrange", &v)) {
                ai->action_range = v;
            } else if (AIWordIs(w, "on_ground")) {
                inst->actionFrames |= kOnGround;
            } else if (AIWordIs(w, "xz_rangecheck")) {
                inst->actionFrames |= kXZCheck;
            } else if (AIWordIs(w, "face_opponent")) {
                inst->actionFrames |= kFaceOpponent;
            } else if (AIWordIs(w, "ignore_path")) {
                inst->actionFrames |= kIgnorePath;
            } else {
                ai->action_range = Value(ai, inst, w);
            }
        }
        // Tested only after all words, since any of them may have changed the target.
        if (!target)
            return 1;
        AIScratchSetObject(inst, target);
        inst->actionTime = wait.Time();
        // The facing for the wait is taken from the locator's yaw once, at the start.
        KeepFacePoint(inst, &target->pos, target->yaw);
    }
    AILocator *target = AIScratchObject<AILocator>(inst);
    if (!target)
        return 1;
    // "ignore_path" heads straight for the locator instead of approaching it along the path.
    const int mode = inst->actionFrames & kIgnorePath ? AIMODE_DIRECT : AIMODE_APPROACH;
    AISysSetMoveGoal(ai, &target->pos, &target->path_pos, mode, 0.0f, ai->action_range);
    if (first)
        return 0;
    // Asked at each call: if the opponent goes away during the wait, ArriveAndWait turns the
    // creature to the locator's direction instead.
    const bool faceOpponent = (inst->actionFrames & kFaceOpponent) && ai->opponent;
    if (faceOpponent)
        ai->face_target = &ai->opponent->position;
    // In the air neither the arrival nor the wait makes progress, so with "on_ground" the creature
    // has to land first. The goal and the facing above are still kept up to date.
    if ((inst->actionFrames & kOnGround) && !body->on_ground)
        return 0;
    return ArriveAndWait(inst, ai, &target->pos, frameTime, faceOpponent);
}

int AIActFollowPath(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                    int first, float frameTime) {
    if (!ai || !ai->body || !ai->body->owner)
        return 1;
    if (first) {
        // Starts without the connection stored by an earlier wandering.
        ai->wander_cnx = nullptr;
        float minTime = 0.0f, maxTime = 0.0f;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (AISpeedWord(ai, w))
                continue;
            if (!AITimeRangeWord(ai, inst, w, &minTime, &maxTime)) {
                inst->actionTime = Value(ai, inst, w);
                inst->actionFrames |= kTimed;
            }
        }
        // Here the range wins over a time given outright, the other way round than in the idle and
        // facing actions: a time of 5 with bounds 1 and 2 ends up between 1 and 2.
        if (minTime < maxTime) {
            inst->actionTime = AIRandomTime(minTime, maxTime, 0.0f);
            inst->actionFrames |= kTimed;
        }
    }
    // Off the path the action stays alive but sets no goal, and its time does not run down until
    // the creature is on a connection again.
    if (!ai->path_pos.path || !ai->path_pos.cnx)
        return 0;
    // Wandering has no target, hence the two nulls.
    AISysSetMoveGoal(ai, nullptr, nullptr, AIMODE_WANDER, 0.0f, ai->action_range);
    if (!(inst->actionFrames & kTimed))
        return 0;
    // The first call counts as well, so a time no longer than one frame ends the action at once.
    inst->actionTime -= frameTime;
    return inst->actionTime <= 0.0f;
}
