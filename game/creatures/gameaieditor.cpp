// The AI editor as the game opens it: its record and scratch range from the
// game pool, entry on the running level, and the per-frame order around the
// AI system's editor shell.
#include "gameaieditor.h"

#include <cmath>
#include <cstring>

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

struct EditorGlue {
    AIEditorRecord *record;
    uint8_t *rangeStart, *rangeEnd;
};
EditorGlue glue;

void NoMove(const ZoVec *) {}

void Init() {
    if (!GlobalAllocator.top)
        return;
    auto *top = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*GlobalAllocator.top));
    auto *end = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(GlobalAllocator.end));
    glue.record =
        static_cast<AIEditorRecord *>(AISysBufferAlloc(&top, end, int(sizeof(AIEditorRecord))));
    if (!glue.record)
        return;
    std::memset(static_cast<void *>(glue.record), 0, sizeof(AIEditorRecord));
    top = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(top) + 15) & ~uintptr_t(15));
    if (uintptr_t(end - top) < GAMEAI_EDITOR_RANGE) {
        ZO_ERROR("Insuficcient buffer space for ai editor");
        return;
    }
    glue.rangeStart = top;
    glue.rangeEnd = top + GAMEAI_EDITOR_RANGE;
    top = glue.rangeEnd;
    *GlobalAllocator.top = static_cast<PoolRecord>(reinterpret_cast<uintptr_t>(top));
    AISysRegisterEditors(glue.record, &glue.rangeStart, &glue.rangeEnd);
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
    std::memset(static_cast<void *>(glue.record), 0, sizeof(AIEditorRecord));
    aieditor_SetDrawDistance(100.0f);
    ZoVec start = {};
    const ZoVec *camera = nullptr;
    if (TheHero && TheHero->HeroRecord()) {
        const VuVec &c = TheHero->HeroRecord()->terr.centre;
        start = {c.x, c.y, c.z};
        camera = &start;
    }
    LevelRecord *level = LevelWorld;
    AISysEditorLevelStart(TheGameAI ? TheGameAI->levelData : nullptr, camera,
                          level ? level->scene : nullptr, nullptr,
                          GameAILevelDirectory(level ? level->path : nullptr),
                          level && level->name ? level->name : "", "ai");
}

void Leave() {
    if (TheGameAI && TheGameAI->messageBoard)
        AISysResetMessageBoard(TheGameAI->messageBoard);
    AISysEditorLeave();
    if (Thing *player = ThingsFind(QF_FPSPLAYER))
        player->Reset();
}

int Update(ZoPad *pad, float seconds) {
    const int done = AISysEditorUpdate(pad, ZOPAD_START, seconds);
    if (AIEditorRecord *r = glue.record)
        aieditor_LocateOnPath(&r->cursor, &r->cursorPos, r->currentNet, 0.0f);
    aieditor_PlatformFollow();
    aieditor_RenumberNodes();
    return done;
}

void Draw(int, int) {
    AISysEditorDraw(0.9f, 0.9f);
}

EditorDescriptor MakeDescriptor() {
    EditorDescriptor d{};
    d.name = "New AI Editor";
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
    if (d > 0.0f) {
        dx /= d;
        dz /= d;
    }
    auto line = [&](float k) {
        const float ox = dz * k, oz = -dx * k;
        aieditor_DrawLineClipped(colour, start->x + ox, start->y, start->z + oz, end->x + ox,
                                 end->y, end->z + oz);
    };
    line(0.0f);
    line(0.5f * width);
    line(-0.5f * width);
    const float extra = (types & GAMEAI_LINK_JUMP_LONG)   ? width
                        : (types & GAMEAI_LINK_JUMP_HIGH) ? 0.7f * width
                                                          : 0.0f;
    if (extra > 0.0f) {
        line(extra);
        line(-extra);
    }
}
