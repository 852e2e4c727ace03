// The game's AI script actions that tie scripts to the rest of the game:
// messages, cut-scenes with their sound or music, animation requests, waits,
// the long-lived controllers other managers run (path connections,
// cut-scenes, area messages), and a creature's health, event switches and
// glass effect. Only PlayCutscene, RequestAnim, Wait and SetGlass run over
// several frames; the rest work at their first call and finish at once.
#include "CreatureManager.h"
#include "GameAI.h"
#include "creature.h"
#include "gameaiscript_local.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/services/SoundManager.h"
#include "game/world/TargetManager.h"
#include "game/world/levelworld.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gamelib/audio.h"
#include "gcutscn.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zostring.h"

GameAIScriptState GameAIScript;

void GameAIScriptReset() {
    GameAIScript = GameAIScriptState{};
}

namespace {

constexpr int MUSIC_CUTSCENE_MODE = 13;
constexpr float MUSIC_WAIT_LIMIT = 3.0f; // seconds the music may keep the start waiting
constexpr float PLAY_RATE = 30.0f;
constexpr float PLAY_FRACTION_DONE = 0.99f;
constexpr float ARMING_DELAY = 1.1920929e-7f; // the controllers arm only a non-zero delay
constexpr int NEARLY_DEAD = 25;
constexpr uint8_t NO_ANIM = 255;
constexpr int FRAME_TEXT = 64;

constexpr uint8_t PLAY_UNTIL_FINISHED = 1u << 0, PLAY_MUSIC_PENDING = 1u << 1,
                  PLAY_REVERSE = 1u << 2, PLAY_NO_HOLD = 1u << 3, PLAY_PAUSE = 1u << 4;

constexpr uint32_t EVENT_ON_RESURRECTED = 1u << 19, EVENT_ON_DEAD = 1u << 20,
                   EVENT_ON_HIT = 1u << 21;

struct PlayState {
    ZoGCutSceneInst *inst;
    uint8_t options; // PLAY_...
    float track;     // the music track index
};

struct RequestAnimState {
    uint8_t wait;
    uint8_t group; // NO_ANIM when the name was not found
};

struct WaitState {
    float startHealth;
    float healthDrop;
    float endTime; // play time
    uint8_t anim;  // NO_ANIM none
};

struct GlassState {
    float alpha;
    float rate; // alpha per second
    float timer;
    uint8_t face;
};

float Number(AICreature *ai, AIScriptInst *inst, const char *text) {
    return GameAINumber(ai, inst, text);
}

int Integer(AICreature *ai, AIScriptInst *inst, const char *text) {
    return GameAITruncate(Number(ai, inst, text));
}

// The group's index in the creature's character, as a byte; NO_ANIM when missing.
uint8_t AnimByte(const Creature *c, const char *name) {
    const CHARDEF *def = c->def ? c->def->CharDef : nullptr;
    const int g = def ? charbaseFindAnimGroup(def, name) : -1;
    return g >= 0 && g < NO_ANIM ? static_cast<uint8_t>(g) : NO_ANIM;
}

int CurrentAnim(const Creature *c) {
    return c->charInst ? c->charInst->cur.group : -1;
}

void StartPlaying(PlayState *s) {
    if (TheCutSceneManager)
        TheCutSceneManager->PlayInstance(s->inst, 0, (s->options & PLAY_REVERSE) ? 0 : 1,
                                         (s->options & PLAY_NO_HOLD) ? 0 : 1, 1);
}

// The music and the cut-scene start together once the music is ready or has
// been waited for long enough.
void StartWithMusic(PlayState *s, float frameTime) {
    GameAIScript.musicWait += frameTime;
    if (Audio_IsMusicBusy() && GameAIScript.musicWait <= MUSIC_WAIT_LIMIT)
        return;
    GameSys.RequestPause(0);
    Audio_PlayCutsceneStream(GameAITruncate(s->track), MUSIC_CUTSCENE_MODE, s->inst);
    StartPlaying(s);
    s->options &= static_cast<uint8_t>(~PLAY_MUSIC_PENDING);
}

// A frame number of an "on_frames" part: -2 and -1 stand for the last frames.
int FramePart(AICreature *ai, AIScriptInst *inst, const char *text) {
    if (ZoStrICmp(text, "lastframe-1") == 0)
        return -2;
    if (ZoStrICmp(text, "lastframe") == 0)
        return -1;
    return Integer(ai, inst, text);
}

} // namespace

void GameAIMarkFrames(AICreature *ai, AIScriptInst *inst, PathCnxController *c, const char *text) {
    char buffer[FRAME_TEXT]; // longer text is cut at 63 characters
    ZoStrNCpy(buffer, text, FRAME_TEXT);
    char *to = ZoStrIStr(buffer, "to");
    if (!to)
        return;
    *to = 0;
    const int firstFrame = FramePart(ai, inst, buffer);
    const int lastFrame = FramePart(ai, inst, to + 2);
    if (lastFrame < firstFrame && lastFrame != -1 && lastFrame != -2)
        return;
    PathCnxControllerSetFrames(c, firstFrame, lastFrame);
}

namespace {

// An on_flag or off_flag word into its state's obstacle value and type bits.
void FlagWord(const char *word, const char *value, int *obstacle, uint32_t *bits) {
    if (ZoStrIStr(word, "OBSTACLE_OPEN"))
        *obstacle = 1;
    else if (ZoStrIStr(word, "OBSTACLE_CLOSED"))
        *obstacle = 0;
    else if (ZoStrICmp(value, "BLOCK") == 0)
        *bits |= 0x80000000u;
}

} // namespace

int GameAISetMessage(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                     int first, float) {
    AIMessageBoard *board = TheGameAI ? TheGameAI->messageBoard : nullptr;
    if (!first || count < 1 || !board)
        return 1;
    enum { SET, ADD, SUBTRACT } mode = SET;
    const char *name = nullptr;
    float value = 0.0f;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (const char *n = GameAIWordAfter(w, "name", 1)) {
            name = n;
        } else if (const char *v = GameAIWordAfter(w, "value", 1)) {
            value = Number(ai, inst, v);
        } else if (const char *p = GameAIWordAfter(w, "param", 1)) {
            const AIScript *script = inst ? inst->script : nullptr;
            for (int k = 0; script && k < AINUMSCRIPTPARAMS; k++)
                if (script->params[k].name && ZoStrICmp(script->params[k].name, p) == 0) {
                    value = inst->params[k];
                    break;
                }
        } else if (const char *a = GameAIWordAfter(w, "increment", 1)) {
            value = Number(ai, inst, a);
            mode = ADD;
        } else if (const char *d = GameAIWordAfter(w, "decrement", 1)) {
            value = Number(ai, inst, d);
            mode = SUBTRACT;
        }
    }
    if (!name || !*name)
        return 1;
    AIMessage *m = AISysFindMessage(board, name, nullptr);
    if (!m)
        return 1;
    if (mode == SET)
        m->value = value;
    else if (mode == ADD)
        m->value += value;
    else
        m->value -= value;
    return 1;
}

int GameAIPlayCutscene(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                       int first, float frameTime) {
    PlayState *s = GameAIScratch<PlayState>(inst);
    if (first) {
        GameAIScript.musicWait = 0.0f;
        float rate = PLAY_RATE;
        const char *sound = nullptr, *name = nullptr;
        bool stop = false;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (const char *n = GameAIWordAfter(w, "name", 1)) {
                name = n;
                s->inst = TheCutSceneManager ? TheCutSceneManager->GetCutSceneInstance(n) : nullptr;
                if (s->inst)
                    rate = s->inst->rate;
                else
                    ZO_DEBUGMSG("Can not find cutscene %s", n);
            } else if (const char *r = GameAIWordAfter(w, "rate", 1)) {
                rate = Number(ai, inst, r);
            } else if (ZoStrIStr(w, "looped") || ZoStrIStr(w, "nohold")) {
                s->options |= PLAY_NO_HOLD;
            } else if (ZoStrIStr(w, "reverse")) {
                s->options |= PLAY_REVERSE;
            } else if (ZoStrIStr(w, "untilfinished")) {
                s->options |= PLAY_UNTIL_FINISHED;
            } else if (ZoStrIStr(w, "pause")) {
                s->options |= PLAY_PAUSE;
            } else if (const char *f = GameAIWordAfter(w, "sfx", 1)) {
                sound = f;
            } else if (ZoStrIStr(w, "stop")) {
                stop = true;
            }
        }
        if (!s->inst)
            return 1;
        if (sound) {
            const int sfx = Audio_FindSfx(sound);
            if (sfx >= 0) {
                const VuVec at{s->inst->centre.x, s->inst->centre.y, s->inst->centre.z, 1.0f};
                Audio_PlaySfx(sfx, &at);
            } else {
                const int track = TheSoundManager ? TheSoundManager->FindMusicTrack(sound) : -1;
                Audio_PrimeMusic(track);
                s->track = static_cast<float>(track);
                s->options |= PLAY_MUSIC_PENDING;
                if (TheCutSceneManager)
                    TheCutSceneManager->scriptStarted = 1;
            }
        }
        if (stop) {
            instZoGCutSceneReset(s->inst);
            instZoGCutSceneStop(s->inst);
            return 1;
        }
        s->inst->rate = rate;
        Audio_SetMusicCutscene(s->inst, MUSIC_CUTSCENE_MODE);
        if (TheLevelWorld)
            TheLevelWorld->SetNamedFlag(name);
        if (s->options & PLAY_PAUSE)
            GameSys.RequestPause(1);
        if (!(s->options & PLAY_MUSIC_PENDING))
            StartPlaying(s);
    }
    if (s->options & PLAY_MUSIC_PENDING) {
        StartWithMusic(s, frameTime);
        // Finishing now would lose the delayed start and leave the game paused.
        if (s->options & PLAY_MUSIC_PENDING)
            return 0;
    }
    if (!(s->options & PLAY_UNTIL_FINISHED) || !s->inst)
        return 1;
    return instZoGCutSceneIsFinished(s->inst) ? 1 : 0;
}

int GameAIRequestAnim(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                      int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    RequestAnimState *s = GameAIScratch<RequestAnimState>(inst);
    if (first) {
        s->wait = 0;
        const char *kind = "attack", *group = nullptr;
        float duration = 5.0f, priority = -1.0f;
        bool force = false;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (const char *t = GameAIWordAfter(w, "type="))
                kind = t;
            if (const char *a = GameAIWordAfter(w, "anim="))
                group = a;
            if (const char *e = GameAIWordAfter(w, "expires="))
                duration = Number(ai, inst, e);
            if (const char *p = GameAIWordAfter(w, "priority="))
                priority = Number(ai, inst, p);
            if (ZoStrIStr(w, "wait"))
                s->wait = 1;
            if (ZoStrIStr(w, "force"))
                force = true;
        }
        if (group) {
            if (force) {
                // The group index, the one the wait below compares with.
                const uint8_t g = AnimByte(c, group);
                if (g != NO_ANIM && c->charInst)
                    charbaseSetAnim(c->charInst, g, 3);
            } else {
                Creature::RequestAnimByName(c, group, kind, duration, priority);
            }
        }
        if (!s->wait)
            return 1;
        s->group = group ? AnimByte(c, group) : 0;
    }
    if (!s->wait || !c->charInst)
        return 1;
    const CHARANIMSTATE &cur = c->charInst->cur;
    return cur.group == s->group && cur.phase > PLAY_FRACTION_DONE ? 1 : 0;
}

int GameAICnxController(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                        int first, float) {
    if (!first || !TheGameAI || !TheGameAI->cnxControllers)
        return 1;
    AILevelData *level = TheGameAI->levelData;
    const char *nodeA = nullptr, *nodeB = nullptr, *object = nullptr, *cutScene = nullptr;
    AIPath *path = nullptr;
    bool bothWays = false, checkVisible = false;
    int openObstacle = 0, closedObstacle = 0;
    uint32_t openBits = 0, closedBits = 0;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (ZoStrIStr(w, "on_frames"))
            continue;
        if (const char *a = GameAIWordAfter(w, "from="))
            nodeA = a;
        else if (const char *b = GameAIWordAfter(w, "to="))
            nodeB = b;
        else if (const char *o = GameAIWordAfter(w, "obj="))
            object = o;
        else if (const char *s = GameAIWordAfter(w, "cutscene="))
            cutScene = s;
        else if (const char *p = GameAIWordAfter(w, "pathname="))
            path = AISysFindPath(level, p);
        else if (ZoStrIStr(w, "CheckVisible"))
            checkVisible = true;
        else if (ZoStrIStr(w, "bothways"))
            bothWays = true;
        else if (const char *on = GameAIWordAfter(w, "on_flag", 1))
            FlagWord(w, on, &openObstacle, &openBits);
        else if (const char *off = GameAIWordAfter(w, "off_flag", 1))
            FlagWord(w, off, &closedObstacle, &closedBits);
    }
    PathCnxController *c = AIPathCnxControllerCreate(TheGameAI->cnxControllers, level, path, nodeA,
                                                     nodeB, object, cutScene);
    if (!c)
        return 1;
    const uint32_t mine =
        PATHCNX_BOTH | PATHCNX_NEEDS_VISIBLE | PATHCNX_OPEN_BYTE_OPEN | PATHCNX_OPEN_BYTE_CLOSED;
    c->flags = (c->flags & ~mine) | (bothWays ? PATHCNX_BOTH : 0) |
               (checkVisible ? PATHCNX_NEEDS_VISIBLE : 0) |
               (openObstacle ? PATHCNX_OPEN_BYTE_OPEN : 0) |
               (closedObstacle ? PATHCNX_OPEN_BYTE_CLOSED : 0);
    c->openBits = openBits;
    c->closedBits = closedBits;
    for (int i = 0; i < count; i++)
        if (const char *frames = GameAIWordAfter(params[i], "on_frames", 1))
            GameAIMarkFrames(ai, inst, c, frames);
    return 1;
}

int GameAICutsceneController(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                             int count, int first, float) {
    if (!first || !TheCutSceneManager)
        return 1;
    int set = 0;
    float delay = 0.0f, value = 1.0f;
    const char *cutScene = nullptr, *waitFinish = nullptr, *message = nullptr, *unique = nullptr;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (const char *s = GameAIWordAfter(w, "set="))
            set = GameAITruncate(Number(ai, inst, s) + 0.5f);
        else if (const char *d = GameAIWordAfter(w, "delay="))
            delay = Number(ai, inst, d);
        else if (const char *c = GameAIWordAfter(w, "cutscene="))
            cutScene = c;
        else if (const char *f = GameAIWordAfter(w, "waitfinish="))
            waitFinish = f;
        else if (const char *m = GameAIWordAfter(w, "setmessage="))
            message = m;
        else if (const char *v = GameAIWordAfter(w, "messageval="))
            value = Number(ai, inst, v);
        else if (const char *u = GameAIWordAfter(w, "uniquename="))
            unique = u;
    }
    if (delay == 0.0f && (set != 0 || waitFinish))
        delay = ARMING_DELAY;
    if (!cutScene && !waitFinish)
        return 1;
    CutSceneController *c =
        unique ? TheCutSceneManager->FindController(unique) : TheCutSceneManager->FreeController();
    if (!c)
        return 1;
    if (cutScene)
        c->SetCutScene(cutScene, delay);
    if (set > 0)
        c->SetCreatureSet(set);
    if (waitFinish)
        c->SetWaitFinish(waitFinish);
    if (message)
        c->SetMessage(message, value);
    return 1;
}

int GameAIWait(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
               int first, float) {
    Creature *c = GameAICreatureOf(ai);
    WaitState *s = GameAIScratch<WaitState>(inst);
    if (first) {
        s->startHealth = c ? static_cast<float>(c->health) : 0.0f;
        s->healthDrop = 0.0f;
        s->anim = NO_ANIM;
        float time = 0.0f, lo = 0.0f, hi = 0.0f;
        int bounds = 0;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (const char *a = GameAIWordAfter(w, "mintime=")) {
                lo = Number(ai, inst, a);
                bounds++;
            } else if (const char *b = GameAIWordAfter(w, "maxtime=")) {
                hi = Number(ai, inst, b);
                bounds++;
            } else if (const char *t = GameAIWordAfter(w, "time=")) {
                time = Number(ai, inst, t);
            } else if (const char *h = GameAIWordAfter(w, "healthdrop=")) {
                if (c)
                    s->healthDrop = Number(ai, inst, h) * static_cast<float>(c->maxHealth);
            } else if (const char *n = GameAIWordAfter(w, "anim=")) {
                if (c)
                    s->anim = AnimByte(c, n);
            } else {
                time = Number(ai, inst, w);
            }
            if (bounds == 2)
                time = RandFloatRange(lo, hi);
        }
        s->endTime = GameSys.playTime + time;
    }
    if (s->anim != NO_ANIM && (!c || CurrentAnim(c) != s->anim))
        return 0;
    if (s->endTime < GameSys.playTime)
        return 1;
    if (!c)
        return 0;
    if (s->healthDrop > 0.0f)
        return static_cast<float>(c->health) < s->startHealth - s->healthDrop ? 1 : 0;
    return 0;
}

int GameAIMsgController(AILevelData *, AIScriptInst *, AICreature *, char **params, int count,
                        int first, float) {
    if (!first || !TheCreatureManager)
        return 1;
    AILevelData *level = TheGameAI ? TheGameAI->levelData : nullptr;
    AIArea *a = nullptr, *b = nullptr;
    int type = 0;
    const char *message = nullptr;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (const char *n = GameAIWordAfter(w, "area1="))
            a = AISysFindArea(level, n);
        else if (const char *m = GameAIWordAfter(w, "area2="))
            b = AISysFindArea(level, m);
        else if (const char *t = GameAIWordAfter(w, "cond=")) {
            if (ZoStrICmp(t, "and") == 0)
                type = 0;
            else if (ZoStrICmp(t, "or") == 0)
                type = 1;
            else if (ZoStrICmp(t, "then") == 0)
                type = 2;
        } else if (const char *s = GameAIWordAfter(w, "message=")) {
            message = s;
        }
    }
    CreatureMsgTrigger *t = CreatureManager::FreeMsgTrigger(TheCreatureManager);
    if (!t)
        return 1;
    t->AreaA = a;
    t->AreaB = b;
    t->Type = type;
    if (message)
        ZoStrNCpy(t->Message, message, sizeof t->Message);
    return 1;
}

int GameAISetHealth(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                    int first, float) {
    Creature *c = first ? GameAICreatureOf(ai) : nullptr;
    if (!c)
        return 1;
    const float max = static_cast<float>(c->maxHealth);
    int health = c->maxHealth;
    bool display = true;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (const char *p = GameAIWordAfter(w, "percent", 1)) {
            health = GameAITruncate(Number(ai, inst, p) * max);
        } else if (const char *v = GameAIWordAfter(w, "value", 1)) {
            health = Integer(ai, inst, v);
        } else if (ZoStrIStr(w, "nodisplay")) {
            display = false;
        } else if (ZoStrIStr(w, "NearlyDead")) {
            health = NEARLY_DEAD;
        } else if (const char *h = GameAIWordAfter(w, "if_higher", 1)) {
            const int wanted = GameAITruncate(Number(ai, inst, h) * max);
            health = wanted > c->health ? wanted : c->health;
        } else {
            health = Integer(ai, inst, w);
        }
    }
    const int before = c->health;
    c->health = health;
    if (display && TheTargetManager && c->maxHealth != 0)
        TheTargetManager->ShowHealthBar(&c->owner, 0, nullptr, static_cast<float>(before) / max,
                                        static_cast<float>(health) / max);
    return 1;
}

int GameAISetEvent(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                   int first, float) {
    Creature *c = first ? GameAICreatureOf(ai) : nullptr;
    if (!c)
        return 1;
    auto set = [c](uint32_t bit, int on) { c->flags = on & 1 ? c->flags | bit : c->flags & ~bit; };
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (const char *h = GameAIWordAfter(w, "OnHit="))
            set(EVENT_ON_HIT, Integer(ai, inst, h));
        else if (const char *d = GameAIWordAfter(w, "OnDead="))
            set(EVENT_ON_DEAD, Integer(ai, inst, d));
        else if (const char *r = GameAIWordAfter(w, "OnResurrected="))
            set(EVENT_ON_RESURRECTED, Integer(ai, inst, r));
    }
    return 1;
}

int GameAISetGlass(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                   int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    GlassState *s = GameAIScratch<GlassState>(inst);
    if (first) {
        float target = 0.0f, fade = 2.5f, hold = 1.0f;
        s->alpha = 1.0f;
        s->face = 0;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (const char *a = GameAIWordAfter(w, "srcalpha="))
                s->alpha = Number(ai, inst, a);
            else if (const char *d = GameAIWordAfter(w, "dstalpha="))
                target = Number(ai, inst, d);
            else if (const char *t = GameAIWordAfter(w, "time="))
                fade = Number(ai, inst, t);
            else if (const char *h = GameAIWordAfter(w, "wait="))
                hold = Number(ai, inst, h);
            else if (ZoStrIStr(w, "face_opponent"))
                s->face = 1;
        }
        if (!c->glassMtl && TheCreatureManager) {
            c->glassMtl = CreatureManager::TakeGlassMaterial(TheCreatureManager);
            if (c->glassMtl && c->def) {
                for (int k = 0; k < 3; k++)
                    c->glassMtl->colour[k] = c->def->GlassColour[k];
                ZoMtlUpdate(c->glassMtl);
            }
        }
        if (!(fade > 0.0f)) {
            ZO_ERROR("Bad fade time for SetGlass script command");
            return 1;
        }
        s->rate = (target - s->alpha) / fade;
        s->timer = fade + hold;
    }
    float alpha = s->alpha + s->rate * frameTime;
    alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    s->alpha = alpha;
    c->glassFade = alpha;
    if (s->face && ai->opponent)
        ai->face_target = &ai->opponent->position;
    s->timer -= frameTime;
    return s->timer <= 0.0f ? 1 : 0;
}

namespace {

void *CutSceneCreatureSet(int number) {
    if (!TheCreatureManager || number < 1 || number >= CREATURESET_COUNT)
        return nullptr;
    return &TheCreatureManager->sets[number];
}

int CutSceneSetComplete(const void *set) {
    const CreatureSet *s = static_cast<const CreatureSet *>(set);
    return CreatureSetState(s) == CREATURESET_ACTIVE && s->Alive == s->Placements ? 1 : 0;
}

void CutSceneSetMessage(const char *name, float value) {
    if (TheGameAI && TheGameAI->messageBoard)
        AISysSetMessage(TheGameAI->messageBoard, name, nullptr, value);
}

void *CutSceneFindCreature(const char *name) {
    return CreatureManager::FindCreatureByName(TheCreatureManager, name);
}

void CutScenePlaceCreature(void *creature, const VuMtx *matrix) {
    Creature::PlaceAt(static_cast<Creature *>(creature), matrix);
}

} // namespace

void GameAIInstallCutSceneLinks() {
    CutSceneControllerHooks.creatureSet = CutSceneCreatureSet;
    CutSceneControllerHooks.setComplete = CutSceneSetComplete;
    CutSceneControllerHooks.setMessage = CutSceneSetMessage;
    CutSceneControllerHooks.findCreature = CutSceneFindCreature;
    CutSceneControllerHooks.placeCreature = CutScenePlaceCreature;
}
