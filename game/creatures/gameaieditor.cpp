// The AI editor as the game opens it: its record and scratch range from the
// game pool, entry on the running level, and the per-frame order around the
// AI system's editor shell.
#include "gameaieditor.h"

#include <cmath>
#include <initializer_list>
#include <cstring>

#include "CreatureManager.h"
#include "GameAI.h"
#include "creature.h"
#include "hero.h"
#include "game/framework/GlobalAllocator.h"
#include "game/framework/lev.h"
#include "game/framework/things.h"
#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/edtools/edman.h"
#include "zoerror.h"
#include "zopadbuttons.h"

namespace {

// State shared by all the editor callbacks. A null record means Init has not provided one, and
// Enter, Leave and Update each test for that before using it.
struct EditorGlue {
    AIEditorRecord *record;
    uint8_t *rangeStart, *rangeEnd;
};
EditorGlue glue;

// Installed as the editor's move-player hook, so a request to move the player does nothing in this
// game.
void NoMove(const ZoVec *) {}

void Init() {
    if (!GlobalAllocator.top)
        return;
    // The pool's top is itself a stored word, reached through a pointer. The pieces are placed
    // with a local copy, and the pool's word is updated after the last one.
    auto *top = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*GlobalAllocator.top));
    auto *end = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(GlobalAllocator.end));
    glue.record =
        static_cast<AIEditorRecord *>(AISysBufferAlloc(&top, end, int(sizeof(AIEditorRecord))));
    if (!glue.record)
        return;
    std::memset(static_cast<void *>(glue.record), 0, sizeof(AIEditorRecord));
    // Rounds up to a multiple of 16: 0x1009 becomes 0x1010, and an address already aligned stays
    // put.
    top = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(top) + 15) & ~uintptr_t(15));
    if (uintptr_t(end - top) < GAMEAI_EDITOR_RANGE) {
        ZO_ERROR("Insuficcient buffer space for ai editor");
        return;
    }
    glue.rangeStart = top;
    glue.rangeEnd = top + GAMEAI_EDITOR_RANGE;
    top = glue.rangeEnd;
    *GlobalAllocator.top = static_cast<PoolRecord>(reinterpret_cast<uintptr_t>(top));
    // The range's ends are passed by address, so they have to be the static fields in glue and not
    // locals of this function.
    AISysRegisterEditors(glue.record, &glue.rangeStart, &glue.rangeEnd);
    // The three link types share one drawing function, which tells them apart by the type bits it
    // receives; the values are separate bits, so they can be combined.
    aieditor_RegisterPathCnxType("Link With Jump", GAMEAI_LINK_JUMP, GameAIDrawJumpLink, 0);
    aieditor_RegisterPathCnxType("Link With JumpHigh", GAMEAI_LINK_JUMP_HIGH, GameAIDrawJumpLink,
                                 0);
    aieditor_RegisterPathCnxType("Link With JumpLong", GAMEAI_LINK_JUMP_LONG, GameAIDrawJumpLink,
                                 0);
    aieditor_SetMovePlayerHook(NoMove);
}

void Enter() {
    if (!glue.record)
        return;
    // Wipes whatever the previous session left in the record, including its level pointer, before
    // the editor starts on the current level.
    std::memset(static_cast<void *>(glue.record), 0, sizeof(AIEditorRecord));
    aieditor_SetDrawDistance(100.0f);
    ZoVec start = {};
    // Stays null without a player record, which passes "no starting point" instead of the world's
    // origin.
    const ZoVec *camera = nullptr;
    if (TheHero && TheHero->HeroRecord()) {
        const VuVec &c = TheHero->HeroRecord()->terr.centre;
        start = {c.x, c.y, c.z};
        camera = &start;
    }
    LevelRecord *level = LevelWorld;
    // The save goes where the level load reads: levels\<dir>\<level>\ai.ai2
    // (the writer's folder is the level's, its file name "ai").
    AISysEditorLevelStart(TheGameAI ? TheGameAI->levelData : nullptr, camera,
                          level ? level->scene : nullptr, nullptr,
                          GameAILevelDirectory(level ? level->path : nullptr), "ai",
                          level && level->name ? level->name : "");
}

// What the running level holds in the AI sub-pool, by identity, across the
// rebuild that leaving does: the creatures and level scripts, the creatures'
// own locators, the connection controllers, the set conditions' and message
// triggers' areas.
struct LevelHolds {
    // Each pointer array is paired with an array of references under the same index. The pointers
    // lead to the holders, which stay where they are during the rebuild; the references say which
    // piece of level data each one held.
    AICreature *ai[CREATURE_POOL_BLOCKS + GAMEAI_LEVEL_SCRIPTS];
    AICreatureRefs aiRefs[CREATURE_POOL_BLOCKS + GAMEAI_LEVEL_SCRIPTS];
    int numAI;
    AIPathPos *pos[CREATURE_POOL_BLOCKS + GAMEAI_LEVEL_SCRIPTS];
    AIPathPosRef posRefs[CREATURE_POOL_BLOCKS + GAMEAI_LEVEL_SCRIPTS];
    int numPos;
    // Room for three condition areas per creature set and two areas per message trigger, the same
    // count that Hold walks through.
    void **slot[CREATURESET_COUNT * 3 + CREATUREMGR_TRIGGERS * 2];
    AILevelRef slotRefs[CREATURESET_COUNT * 3 + CREATUREMGR_TRIGGERS * 2];
    int numSlots;
};

void HoldSlot(LevelHolds &h, const AILevelData *level, void **slot) {
    if (h.numSlots >= int(sizeof h.slot / sizeof h.slot[0]))
        return;
    h.slot[h.numSlots] = slot;
    // The slot and its reference must share one index, so the count goes up here, after both have
    // used it. HoldPos and HoldAI follow the same pattern.
    AISysLevelRefCapture(level, *slot, &h.slotRefs[h.numSlots++]);
}

void HoldPos(LevelHolds &h, const AILevelData *level, AIPathPos *pos) {
    if (h.numPos >= int(sizeof h.pos / sizeof h.pos[0]))
        return;
    h.pos[h.numPos] = pos;
    AISysPathPosCapture(level, pos, &h.posRefs[h.numPos++]);
}

void HoldAI(LevelHolds &h, const AILevelData *level, AICreature *ai) {
    if (h.numAI >= int(sizeof h.ai / sizeof h.ai[0]))
        return;
    h.ai[h.numAI] = ai;
    AISysCreatureRefsCapture(level, ai, &h.aiRefs[h.numAI++]);
}

void Hold(LevelHolds &h, const AILevelData *level) {
    // The holder is static and reused, so the counts left by the previous leave have to be cleared
    // first.
    h.numAI = h.numPos = h.numSlots = 0;
    if (TheGameAI)
        for (int k = 0; k < GAMEAI_LEVEL_SCRIPTS; k++) {
            HoldAI(h, level, &TheGameAI->levelScriptAI[k]);
            HoldPos(h, level, &TheGameAI->levelScriptInst[k].actionPath);
        }
    if (CreatureManager *m = TheCreatureManager) {
        for (Creature *c = m->creatures.head; c; c = c->link.next) {
            HoldAI(h, level, &c->ai);
            HoldPos(h, level, &c->ownLocator.path_pos);
        }
        // The player's record may or may not be on the creature list. The walk below clears this
        // pointer if it finds the record there, so the player is held exactly once either way.
        Creature *hero = TheHero ? TheHero->HeroRecord() : nullptr;
        for (Creature *c = m->creatures.head; c && hero; c = c->link.next)
            if (c == hero)
                hero = nullptr;
        if (hero) {
            HoldAI(h, level, &hero->ai);
            HoldPos(h, level, &hero->ownLocator.path_pos);
        }
        for (CreatureSet &set : m->sets)
            for (CreatureSetCondition *cond : {&set.Activate, &set.Deactivate, &set.Respawn})
                HoldSlot(h, level, reinterpret_cast<void **>(&cond->Area));
        for (CreatureMsgTrigger &t : m->msgTriggers) {
            HoldSlot(h, level, reinterpret_cast<void **>(&t.AreaA));
            HoldSlot(h, level, reinterpret_cast<void **>(&t.AreaB));
        }
    }
}

// Must run on the rebuilt level with the references Hold captured before the rebuild; it writes
// the new addresses back into the same holders.
void Rebind(LevelHolds &h, AILevelData *level, const AILevelRef *cnxRefs, int numCnx) {
    for (int i = 0; i < h.numAI; i++)
        AISysCreatureRefsRestore(level, h.ai[i], &h.aiRefs[i]);
    for (int i = 0; i < h.numPos; i++)
        AISysPathPosRestore(level, h.pos[i], &h.posRefs[i]);
    for (int i = 0; i < h.numSlots; i++)
        *h.slot[i] = AISysLevelRefResolve(level, &h.slotRefs[i], nullptr);
    GameAI *ai = TheGameAI;
    if (!ai)
        return;
    // Locator groups are built anew from the level instead of being captured and restored.
    if (ai->locatorGroups)
        LocatorGroupsBuild(ai->locatorGroups, level);
    // Controllers are matched to references by position alone, so the used list must keep its
    // order and members between the capture in Leave and this walk.
    int i = 0;
    for (PathCnxController *c = ai->cnxControllers ? ai->cnxControllers->usedList.head : nullptr;
         c && i < numCnx; c = c->next, i++) {
        int reversed = 0;
        c->cnx = static_cast<AIPathCnx *>(AISysLevelRefResolve(level, &cnxRefs[i], &reversed));
        // The rebuilt connection may have its two ends swapped. Flipping the direction bit as well
        // keeps the controller running the same way through the world.
        if (reversed)
            c->flags ^= PATHCNX_DIRECTION;
    }
}

// One leave's record of what the level holds: tens of kilobytes, too much
// for the main thread's stack under the editor manager. Each leave fills it
// afresh.
struct LeaveScratch {
    LevelHolds holds;
    AILevelRef cnxRefs[256];
};
LeaveScratch leaveScratch;

void Leave() {
    if (TheGameAI && TheGameAI->messageBoard)
        AISysResetMessageBoard(TheGameAI->messageBoard);
    // Null when there is no record or it has no level; the capture and the rebinding are then both
    // skipped.
    AILevelData *level = glue.record ? glue.record->level : nullptr;
    LevelHolds &holds = leaveScratch.holds;
    AILevelRef *cnxRefs = leaveScratch.cnxRefs;
    int numCnx = 0;
    if (level) {
        // The capture has to come before AISysEditorLeave, while the old pointers can still be
        // matched to the level's contents; afterwards they would refer to data that has been
        // rebuilt.
        Hold(holds, level);
        // Stops at the 256 references the scratch can hold; Rebind receives the same count and
        // goes no further down the list.
        if (TheGameAI && TheGameAI->cnxControllers)
            for (PathCnxController *c = TheGameAI->cnxControllers->usedList.head; c && numCnx < 256;
                 c = c->next)
                AISysLevelRefCapture(level, c->cnx, &cnxRefs[numCnx++]);
    }
    AISysEditorLeave();
    if (level)
        Rebind(holds, level, cnxRefs, numCnx);
    // Comes last, so the player's reset runs with the level's pointers already rebound.
    if (Thing *player = ThingsFind(QF_FPSPLAYER))
        player->Reset();
}

int Update(ZoPad *pad, float seconds) {
    // The shell runs first so that the steps below work on this frame's cursor and edits. Its
    // result is kept and returned after them, so they also run on the frame that ends the session.
    const int done = AISysEditorUpdate(pad, ZOPAD_START, seconds);
    if (AIEditorRecord *r = glue.record)
        aieditor_LocateOnPath(&r->cursor, &r->cursorPos, r->currentNet, 0.0f);
    aieditor_PlatformFollow();
    aieditor_AntinodesStep();
    aieditor_RenumberNodes();
    return done;
}

void Draw(int, int) {
    AISysEditorDraw(0.9f, 0.9f);
}

EditorDescriptor MakeDescriptor() {
    EditorDescriptor d{};
    d.name = "New AI Editor";
    // Exactly four bytes with no terminator, so the id must not be read as a C string.
    std::memcpy(d.id, "aipt", 4);
    d.init = Init;
    d.enter = Enter;
    d.leave = Leave;
    d.update = Update;
    d.draw = Draw;
    return d;
}

} // namespace

EditorDescriptor GameAIEditorDescriptor = MakeDescriptor();

void GameAIEditorRegister(void *font) {
    edmanRegister(&GameAIEditorDescriptor);
    aieditor_SetFont(font);
    aieditor_SetScale(0.5f);
    AIEditSetMode(0);
}

AIEditorRecord *GameAIEditorRecord() {
    return glue.record;
}

// Forgets the pool addresses without freeing anything, and clears the descriptor's list links so
// that none survive from an earlier registration. Init has to run again before Enter will do
// anything.
void GameAIEditorReset() {
    glue = EditorGlue{};
    GameAIEditorDescriptor.next = GameAIEditorDescriptor.prev = nullptr;
}

void GameAIDrawJumpLink(const ZoVec *start, const ZoVec *end, uint32_t types, uint32_t colour,
                        float width) {
    if (!start || !end)
        return;
    float dx = end->x - start->x, dz = end->z - start->z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // A purely vertical link has no horizontal direction. Skipping the division leaves dx and dz
    // at 0, so the side offsets vanish and all the lines fall on the centre one.
    if (d > 0.0f) {
        dx /= d;
        dz /= d;
    }
    auto line = [&](float k) {
        // The horizontal direction turned by a right angle, scaled by k: a link running along +x
        // is shifted by -k in z. Height is left alone, so the lines stay parallel.
        const float ox = dz * k, oz = -dx * k;
        aieditor_DrawLineClipped(colour, start->x + ox, start->y, start->z + oz, end->x + ox,
                                 end->y, end->z + oz);
    };
    line(0.0f);
    line(0.5f * width);
    line(-0.5f * width);
    // The long bit is tested first and wins when both are set. With a width of 2 the common lines
    // lie at 0, 1 and -1; a high jump adds a pair at 1.4 and a long jump a pair at 2, while a
    // plain jump adds none.
    const float extra = (types & GAMEAI_LINK_JUMP_LONG)   ? width
                        : (types & GAMEAI_LINK_JUMP_HIGH) ? 0.7f * width
                                                          : 0.0f;
    if (extra > 0.0f) {
        line(extra);
        line(-extra);
    }
}
