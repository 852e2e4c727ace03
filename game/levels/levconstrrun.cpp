// Constructions at run time: each frame every active construction's stages
// wait for the player, are built while the action is held (their cut-scene
// plays forward), are taken apart again when it is let go (backward), or
// have just been built and pay out.
#include <cmath>

#include "LevelManager.h"
#include "RadarManager.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/creaturedata.h"
#include "game/creatures/gameaihooks.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "game/player/FPSPlayer.h"
#include "game/world/SceneMgr.h"
#include "game/world/combat.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/gamelib/audio.h"
#include "gcutscn.h"
#include "levconstruct.h"
#include "levelmgr_local.h"
#include "levshootable.h"
#include "zoerror.h"
#include "zoapi.h"
#include "zoplane.h"

namespace {
// Indexes into constructionSounds. SetupConstructions fills that table in the order of
// kConstructionSounds, so both lists must keep the same order.
constexpr int SOUND_START = 0, SOUND_LOOP = 1, SOUND_INTERRUPT = 2, SOUND_END = 3;
// A delayPickup of exactly this value is no time at all: UpdateBuildingStage does not drop on it,
// and FinishConstructionStage pays at the end of the first build. SetupConstructions writes the
// same 100 into stages that inherit gold.
constexpr float NO_DELAY = 100.0f;
// Bounds the colour before PlayerMayBuild uses it to index slotUnavailable and abilityUpgrade.
constexpr int HEROES = 6;
constexpr float STAND_RAY = 10.0f;
constexpr uint16_t STAND_RAY_GROUPS = 2;

// Null without a level, which makes a walk over the list do nothing.
Puzzle *Constructions() {
    return LevelWorld ? LevelWorld->controlLists.puzzles : nullptr;
}

// Row 3 of the hotspot matrix is its place. UpdateBuildingStage can refresh that matrix from a
// locator, so read the position anew each frame instead of keeping it.
VuVec StagePosition(const StageRun &run) {
    return {run.hotspot.m[3][0], run.hotspot.m[3][1], run.hotspot.m[3][2], 1.0f};
}

bool IsGold(const PuzzleStage *s) {
    return StageColour(s) == COLOUR_GOLD;
}

bool Playing(const ZoGCutSceneInst *inst) {
    return inst && (inst->flags & ZOGCUTF_PLAYING);
}

// Only copies are moved, because a pool's cut-scene instances are shared by copies that stand in
// different places.
void PlaceAtOffset(Puzzle *c, ZoGCutSceneInst *inst) {
    if (!(c->flags & PUZZLE_INSTANCED) || !inst)
        return;
    const VuVec p = ConstructionPlacement(c);
    const ZoVec at{p.x, p.y, p.z};
    instZoGCutSceneSetPosition(inst, &at);
}

// MESSAGE at one end of a build: set modes and add modes of that end.
void SendStageMessage(PuzzleStage *s, int setMode, int addMode) {
    // Callers pass 3 and 4 at the start of a build, 1 and 2 at its end, and 5 and 6 at both. The
    // odd mode sets the value, the even one adds to it.
    if (!s->message || (s->messageMode != setMode && s->messageMode != addMode))
        return;
    AIMessageBoard *board = GameAIMessageBoard();
    if (!board)
        return;
    StageRun &run = StageRunOf(s);
    float value = s->messageValue;
    // In add mode the board's present value goes in first: with messageValue 2 and 3 on the board,
    // 5 is written.
    if (s->messageMode == addMode)
        value += AISysGetMessage(board, s->message, run.message);
    run.message = AISysSetMessage(board, s->message, run.message, value);
}

// A shootable that a finished stage turns into stands again where its scene
// object is; a copy's shootable moves onto the copy's place, and a copy that
// was dropped onto the ground takes the shootable down with it.
void StandShootable(Puzzle *c, ShootableInstance *sh) {
    // A copy's target part is its template's: a fresh binding moves by the
    // offset; without a part it keeps the place it was given.
    const bool bound = ShootableTargetPart(sh) != nullptr;
    FindShootable(sh, nullptr);
    // A construction that is no copy is done here; what follows only shifts copies.
    if (!(c->flags & PUZZLE_INSTANCED))
        return;
    const ConstructionRun &cr = ConstructionRunOf(c);
    VuMtx &m = sh->placement;
    if (bound)
        for (int k = 0; k < 3; k++)
            m.m[3][k] += cr.offset[k];
    // A shootable without a part keeps its placement between builds, so SHOOTI_MOVED stops the
    // drop from being added a second time. A bound one has just had its offset applied and needs
    // the drop again.
    if ((c->flags & PUZZLE_DROP) && (bound || !(sh->flags & SHOOTI_MOVED))) {
        m.m[3][1] += cr.drop;
        if (KovoScene *world = Scene.world) {
            KovoRay ray{};
            ray.start = {m.m[3][0], m.m[3][1], m.m[3][2], 1};
            // The ray runs against the placement's own up axis (row 1), so a tilted shootable is
            // lowered along its tilt.
            ray.direction = {-m.m[1][0], -m.m[1][1], -m.m[1][2], 0};
            ray.maxDistance = STAND_RAY;
            KovoHit hit{};
            // With an upright placement, a drop of 3 and a hit at 4.5 leave it 1.5 below where it
            // began. Without a hit within STAND_RAY it stays at the raised height.
            if (world->RayCast(ray, hit, 0, STAND_RAY_GROUPS))
                for (int k = 0; k < 3; k++)
                    m.m[3][k] -= m.m[1][k] * hit.distance;
        }
    }
    // The box depends on the placement, so it is computed after the last move.
    ShootableComputeBox(sh);
    sh->flags |= SHOOTI_MOVED;
}

// Whether the player's hero may build a stage of that colour.
bool PlayerMayBuild(const PuzzleStage *s) {
    const FPSPlayer *p = thePlayer;
    if (!p)
        return false;
    const int colour = StageColour(s);
    // Gold depends on the gold mode alone and must be settled before the range test, as it is not
    // looked up as a hero's slot.
    if (colour == COLOUR_GOLD)
        return p->goldModeActive != 0;
    if (colour < 0 || colour >= HEROES)
        return false;
    // GF_AutoSelectAma lifts the demand that the matching hero is the current one; the slot and
    // upgrade tests below still apply.
    if (p->currentSlot != colour && !GenFlags[GF_AutoSelectAma])
        return false;
    if (p->slotUnavailable[colour] != 0.0f)
        return false;
    // Brown needs no ability upgrade; the other hero colours do.
    return colour == COLOUR_BROWN || Unlock.abilityUpgrade[colour] != 0;
}
} // namespace

// Gathers the cut-scene's existing rigid objects into a record that can be shaken, at most
// STAGE_JIGGLE_PARTS of them. The result is the number found; on 0 the caller keeps no record. A
// null instance or one without rigids gives 0.
int StageJiggleFill(StageJiggle *jg, const ZoGCutSceneInst *inst) {
    *jg = StageJiggle{};
    const ZoGCutRigidSys *rigids = inst && inst->image ? inst->image->rigids : nullptr;
    int n = 0;
    for (int i = 0; rigids && inst->rigid && i < rigids->count && n < STAGE_JIGGLE_PARTS; i++)
        if (ZoSpecialExists(&inst->rigid[i].handle))
            jg->specials[n++] = inst->rigid[i].handle; // moved in place: part flags 0
    jg->model.partCount = int16_t(n);
    // From here on the record holds pointers into itself, so it must not be copied or moved once
    // filled.
    jg->model.parts = jg->parts;
    jg->object.model = &jg->model;
    jg->object.specials = jg->specials;
    jg->object.size = 1.0f;
    jg->object.speed = 1.0f;
    return n;
}

// Shakes the pile and notes it in jiggling, which is how ReleaseStageJiggle knows there is
// something to let go. Stages without a record or without parts are passed over.
void JiggleStage(PuzzleStage *s, float strength) {
    StageRun &run = StageRunOf(s);
    if (!TheJiggyManager || !run.jiggle || run.jiggle->model.partCount <= 0)
        return;
    TheJiggyManager->Jiggle(&run.jiggle->object, strength);
    run.jiggling = 1;
}

// UpdateBuildingStage calls this every frame of a build; clearing jiggling makes the calls after
// the first do nothing.
void ReleaseStageJiggle(PuzzleStage *s) {
    StageRun &run = StageRunOf(s);
    if (run.jiggling && run.jiggle && TheJiggyManager)
        TheJiggyManager->Release(&run.jiggle->object);
    run.jiggling = 0;
}

void LevelManager::PlayConstructionSound(int which, const VuVec &at) {
    // A negative entry is a sound that was not found and stays silent. The index itself is not
    // checked, so pass only the SOUND_ constants.
    if (constructionSounds[which] >= 0)
        Audio_PlaySfx(constructionSounds[which], &at);
}

void LevelManager::SpawnStageCritters(PuzzleStage *s) {
    StageRun &run = StageRunOf(s);
    // Also keeps the modulo below from dividing by zero when the stage lists no names.
    if (s->spawnCount < 1 || s->spawnB <= 0)
        return;
    const int n = RandIntRange(s->spawnA, s->spawnB);
    for (int i = 0; i < n; i++) {
        // Each critter draws its name afresh, so one name can come up several times while another
        // does not appear.
        const char *name = s->spawnNames[ZoRandInt() % s->spawnCount];
        const int id = CreatureDefs.FindIdByName(name);
        // Scatters each critter up to half a unit from the stage's critter point on every axis.
        const ZoVec at{run.critter.x + RandFloatRange(-0.5f, 0.5f),
                       run.critter.y + RandFloatRange(-0.5f, 0.5f),
                       run.critter.z + RandFloatRange(-0.5f, 0.5f)};
        // A name without a creature definition is skipped, and the remaining draws go on.
        if (id >= 0 && TheCreatureManager)
            CreatureManager::SpawnCreature(TheCreatureManager, id, &at, 0, nullptr, nullptr,
                                           nullptr, 0, 0);
    }
    // Set even when no creature could be made, so that the start and the end of a build do not
    // both spawn.
    run.flags |= STAGERUN_SPAWNED;
}

void LevelManager::DropStageReward(PuzzleStage *s) {
    StageRun &run = StageRunOf(s);
    PickupDrop drop{};
    // The drop holds a pointer to the stage's own hotspot, not a copy of it.
    drop.source = &run.hotspot;
    drop.ringRadius = run.target.radius;
    drop.verticalScale = run.target.verticalScale;
    drop.hMin = 2.0f;
    drop.hMax = 4.0f;
    drop.vMin = 3.0f;
    drop.vMax = 5.0f;
    drop.lifetime = 8.0f;
    // The count is drawn at random between the stage's two bounds.
    drop.small = RandIntBetween(s->keloPickups[0], s->keloPickups[1]);
    for (int i = 0; i < 3; i++)
        drop.pelzo[i] = s->pelzoSpheres[i];
    // A mask of 1 becomes kind 100, while 0 stays 0 and stands for no extra.
    drop.extraKind[0] = s->spawnMask ? s->spawnMask + 99 : 0;
    // The second canister wins when both are set; only one kind can go into this entry.
    drop.extraKind[1] = s->canisters[1] ? 19 : s->canisters[0] ? 18 : 0;
    if (ThePickupDropper)
        ThePickupDropper->SpawnDrop(&drop);
    // Set even without a dropper. Callers test this flag to pay once per build, and a rebuild
    // clears it in FinishConstructionStage.
    run.flags |= STAGERUN_REWARD;
    PlayConstructionSound(SOUND_END, StagePosition(run));
    ZO_DEBUGMSG("construction %s: stage %d reward",
                s->puzzle && s->puzzle->name ? s->puzzle->name : "", StageNumber(s));
}

// Runs once a frame. Each unbuilt stage takes one of three ways: finished, playing or waiting. The
// stage's cut-scene instance holds that state, so no separate state variable has to be kept in
// step with it.
void LevelManager::UpdateConstructions(GameControls *input) {
    // The player's building flag holds for the frames the action is held.
    if (thePlayer)
        thePlayer->building = 0;
    // The walk stops at this entry, so it and whatever follows it in the list get no update. When
    // it is null the whole list is walked.
    Puzzle *first = FirstTemplateConstruction();
    for (Puzzle *c = Constructions(); c && c != first; c = c->next) {
        ConstructionRun &cr = ConstructionRunOf(c);
        // A complete construction with a repeat time must pass, since its timer is counted down
        // below.
        if ((c->flags & PUZZLE_COMPLETE) && c->repeatTime == 0.0f)
            continue;
        // Waits until the other construction's minStage has moved past its stageCount: with 3
        // stages it is held back at minStage 1 to 3 and let through at 4.
        if (cr.hiddenBy && cr.hiddenBy->minStage <= int(cr.hiddenBy->stageCount))
            continue;
        // A copy also waits for as long as the shootable it is tied to is enabled.
        if ((c->flags & PUZZLE_INSTANCED) && cr.waitFor && cr.waitFor->enabled)
            continue;
        if (cr.repeatTimer > 0.0f) {
            cr.repeatTimer -= ZoFrame.frameTime;
            if (cr.repeatTimer <= 0.0f) {
                cr.repeatTimer = 0.0f;
                // Once the time is up the construction is reset, and its stages are looked at in
                // this same frame.
                ResetConstruction(c);
            }
        }
        for (PuzzleStage *s = c->firstStage; s; s = s->next) {
            StageRun &run = StageRunOf(s);
            if (run.flags & STAGERUN_BUILT)
                continue;
            // Tested before Playing, so that a cut-scene at its end is paid and closed instead of
            // being run on as a build.
            if (run.instance && (run.instance->flags & ZOGCUTF_FINISHED)) {
                FinishConstructionStage(c, s);
                continue;
            }
            if (Playing(run.instance)) {
                UpdateBuildingStage(c, s, input);
                continue;
            }
            const int n = StageNumber(s);
            // Stages are offered one ahead of their turn unless their hotspot is hidden. With
            // minStage 2, stage 3 is already due, but with STAGE_HIDE_HOTSPOT it waits for
            // minStage 3.
            const bool due =
                (s->flags & STAGE_HIDE_HOTSPOT) ? n <= c->minStage : n <= c->minStage + 1;
            if (due && !(run.hiddenBy && run.hiddenBy->enabled))
                UpdateWaitingStage(c, s, input);
        }
    }
}

void LevelManager::UpdateWaitingStage(Puzzle *c, PuzzleStage *s, GameControls *input) {
    StageRun &run = StageRunOf(s);
    const bool instanced = (c->flags & PUZZLE_INSTANCED) != 0;
    // A copy that waits again, for instance after its build ran back to the start, returns its
    // pool slot and shows the shared resting instance 0.
    if (instanced && run.pool && run.slot >= 0) {
        run.pool->owners[run.slot] = nullptr;
        run.slot = -1;
        run.instance = run.pool->instances[0];
    }
    if (s->waitMessage) {
        AIMessageBoard *board = GameAIMessageBoard();
        if (!board)
            return;
        // The message is looked up until it is found and the result kept, which saves a search on
        // later frames.
        if (!run.waitMessage)
            run.waitMessage = AISysFindMessage(board, s->waitMessage, nullptr);
        // The value must match exactly; a larger one does not open the stage.
        if (AISysGetMessage(board, s->waitMessage, run.waitMessage) != s->waitMessageValue)
            return;
    }
    // The caller has already made sure that hiddenBy is no longer enabled, so the hidden cut-scene
    // may show itself.
    if ((s->flags & STAGE_HIDDEN_ALL) && run.hiddenBy && run.instance)
        instZoGCutSceneResume(run.instance);
    const VuVec pos = StagePosition(run);
    const bool autoStart = (s->flags & STAGE_AUTO_A) != 0;
    bool inside = true;
    // Auto-start stages skip this block and so offer no target, shaking pile or radar blob while
    // they wait.
    if (!autoStart) {
        const VuVec player = thePlayer ? thePlayer->Position() : VuVec{0, 0, 0, 1};
        // A stage without an area counts the player as inside wherever they are.
        inside = !run.area || (thePlayer && SplinePointInside(run.area, &player));
        if (instanced && run.pool)
            run.instance = run.pool->instances[0];
        if (inside && TheTargetManager)
            TheTargetManager->AddTarget(&run.target);
        if (inside && TheJiggyManager && thePlayer && StageJiggles(s)) {
            // The pile in the player's frame: x to the side, y up, z ahead.
            const ZoVec at{pos.x, pos.y, pos.z};
            ZoVec v;
            // A copy of the player's matrix, because its translation is overwritten with the
            // current position before the inverse transform.
            VuMtx frame = thePlayer->Transform();
            const VuVec &p = thePlayer->Position();
            frame.m[3][0] = p.x;
            frame.m[3][1] = p.y;
            frame.m[3][2] = p.z;
            frame.m[3][3] = 1.0f;
            ZoVecMtxInvTransform(&v, &at, &frame);
            // The lower bound also keeps the divisions by z below well away from zero.
            if (v.z > 2.0f && v.z < 50.0f) {
                // The sideways offset as a share of a view cone that widens with distance. At x
                // 3.5 and z 10 it is 3.5 / 7 = 0.5, so the pile shakes at strength 0.5; dead ahead
                // gives 1 and the cone's edge 0.
                const float side = std::fabs(v.x) / (0.7f * v.z);
                if (side < 1.0f && std::fabs(v.y / v.z) < 0.45f)
                    JiggleStage(s, 1.0f - side);
            }
        }
        if (TheRadarManager)
            TheRadarManager->AddConstructionBlob(s, pos);
    }
    const int n = StageNumber(s);
    bool start = false;
    // Stages that start by themselves or without a button must be the current one. The button way
    // below has no such test, so a stage one ahead can be begun; UpdateBuildingStage then turns it
    // back after its fail time.
    if (autoStart && n == c->minStage) {
        start = true;
    } else if ((s->flags & STAGE_NO_BUTTON) && n == c->minStage && inside) {
        start = true;
    } else if (!(s->flags & STAGE_NO_BUTTON) && thePlayer &&
               thePlayer->aim.actionTarget == &run.target) {
        // The halo is asked for as soon as the stage is the action target, even if this hero may
        // not build it.
        haloRequest = 1;
        haloSizeA = s->haloA;
        haloSizeB = s->haloB;
        ZoMtxIdentity(&haloMatrix);
        haloMatrix.m[3][0] = run.halo.x;
        haloMatrix.m[3][1] = run.halo.y;
        haloMatrix.m[3][2] = run.halo.z;
        if (input && (input->buttons & CONTROL_ACTION) && PlayerMayBuild(s)) {
            const VuVec &p = thePlayer->Position();
            const float dx = p.x - pos.x, dy = p.y - pos.y, dz = p.z - pos.z;
            // Compares squares, which spares a square root; exactly on the radius is still too
            // far.
            if (dx * dx + dy * dy + dz * dz < s->radius * s->radius) {
                start = true;
                // The press is used up, so no later stage in this pass can start on it as well.
                input->buttons &= ~CONTROL_ACTION;
            }
        }
    }
    if (!start)
        return;
    if (instanced && run.pool) {
        int slot = run.slot;
        // Takes the first slot without an owner. This comes before messages, critters and sounds,
        // so running out of slots leaves the stage waiting with nothing sent.
        for (int i = 0; slot < 0 && i < CONSTR_POOL_OWNERS; i++)
            if (!run.pool->owners[i])
                slot = i;
        if (slot < 0) {
            ZO_ERROR("Out of Play cutscenes... How? I just don't know");
            return;
        }
        run.pool->owners[slot] = s;
        run.slot = int8_t(slot);
        // Instance 0 is the one waiting copies show, so slot i plays instance i + 1: slot 2 plays
        // instance 3.
        run.instance = run.pool->instances[slot + 1];
        if (run.instance) {
            // The previous owner may have left the instance at another time and place, hence the
            // reset here and the new position below.
            instZoGCutSceneReset(run.instance);
            instZoGCutSceneResume(run.instance);
            PlaceAtOffset(c, run.instance);
        }
    }
    SendStageMessage(s, 3, 4);
    SendStageMessage(s, 5, 6);
    if (s->spawnStartStop == 0 && !(run.flags & STAGERUN_SPAWNED))
        SpawnStageCritters(s);
    // Without a cut-scene there is nothing to play, and the stage counts as finished at once.
    if (!run.instance) {
        FinishConstructionStage(c, s);
        return;
    }
    instZoGCutScenePlay(run.instance, 1);
    // Re-arms the interrupt sound for this build.
    constructionInterruptPlayed = 0;
    PlayConstructionSound(SOUND_START, pos);
    // soundEntry is the sound's index plus one, with 0 for none.
    if (run.soundEntry)
        Audio_PlaySfx(run.soundEntry - 1, &pos);
}

// Called every frame while the cut-scene plays in either direction. It keeps player and hotspot on
// their locators, pays rewards that fall due during the build, and decides from the held action
// whether the scene runs forward or back.
void LevelManager::UpdateBuildingStage(Puzzle *c, PuzzleStage *s, GameControls *input) {
    StageRun &run = StageRunOf(s);
    ZoGCutSceneInst *inst = run.instance;
    const float t = instZoGCutSceneGetTimePlayed(inst);
    const VuVec pos = StagePosition(run);
    const bool held = input && (input->buttons & CONTROL_ACTION_HELD);
    const bool pressed = input && (input->buttons & CONTROL_ACTION);
    const bool gold = IsGold(s);
    const bool noHold = (s->flags & STAGE_NO_HOLD) != 0;
    const bool autoStart = (s->flags & STAGE_AUTO_A) != 0;
    const int n = StageNumber(s);
    PlaceAtOffset(c, inst);
    // The cut-scene moves the same objects as the pile's shake, so the shake has to let go first.
    ReleaseStageJiggle(s);
    constructionBuilding = 1;
    if (TheRadarManager)
        TheRadarManager->AddConstructionBlob(s, pos);
    if (!autoStart) {
        if (run.lockLocator >= 0) {
            if (run.soundEntry && thePlayer)
                Audio_PlaySfx(run.soundEntry - 1, &thePlayer->Position());
        } else if (t < s->noHoldValue) {
            PlayConstructionSound(SOUND_LOOP, pos);
        }
    }
    const ZoGCutLocatorSys *sys = inst->image ? inst->image->locators : nullptr;
    // The player is set onto the lock locator anew each frame and so carried along by the
    // cut-scene. A stage built ahead of its turn does not hold the player.
    if (!(s->flags & STAGE_NO_MAGNET) && run.lockLocator >= 0 && n <= c->minStage) {
        if (sys && run.lockLocator < sys->count) {
            ZoGCutLocatorMatrix(&sys->locators[run.lockLocator], &run.playerLock, nullptr,
                                inst->evaluated);
            if (thePlayer)
                thePlayer->PlaceAt(&run.playerLock);
        }
        if (s->flags & STAGE_MAGNET_SHAKE)
            GameSys.cameraShake = 0.1f;
    } else if (run.hotspotLocator >= 0) {
        // A copy keeps the hotspot it was given at set-up; reading the locator would overwrite its
        // offset.
        if (!(c->flags & PUZZLE_INSTANCED) && sys && run.hotspotLocator < sys->count)
            ZoGCutLocatorMatrix(&sys->locators[run.hotspotLocator], &run.hotspot, nullptr,
                                inst->evaluated);
        // Gold turns the player's view without a held button until noHoldValue, or for the whole
        // scene when that is 0.
        const bool look = held || (gold && !(s->flags & STAGE_NO_LOCK_CAMERA) &&
                                   (t < s->noHoldValue || s->noHoldValue == 0.0f));
        if (look && thePlayer)
            thePlayer->LookAtConstruction(s);
    }
    if (held && !noHold && thePlayer)
        thePlayer->building = 1;
    float failTime = s->failTime;
    // Without a fail time of its own the stage gets 0.5, or half its length if that is less:
    // length 0.6 gives 0.3, length 4 gives 0.5.
    if (failTime == 0.0f) {
        const float half = instZoGCutSceneGetLength(inst) * 0.5f;
        failTime = half < 0.5f ? half : 0.5f;
    }
    // buildCounter is 0 or 1 until the first build is done and at least 2 after it, so a delayed
    // reward falls only in the first build.
    if ((s->flags & STAGE_DELAY_PICKUP) && !(run.flags & STAGERUN_REWARD) && run.buildCounter < 2 &&
        s->delayPickup <= t && s->delayPickup != NO_DELAY)
        DropStageReward(s);
    if (!(gold && (run.flags & STAGERUN_HOLD_FREE)) && TheTargetManager)
        TheTargetManager->AddTarget(&run.target);
    bool testInterrupt = true;
    // The point after which letting go no longer matters. STAGERUN_HOLD_FREE makes the reward and
    // the strong shake happen once per build.
    if (noHold && s->noHoldValue != 0.0f && s->noHoldValue <= t &&
        !(run.flags & STAGERUN_HOLD_FREE) && !gold) {
        if (run.buildCounter < 2 && !(run.flags & STAGERUN_REWARD) &&
            !(s->flags & STAGE_DELAY_PICKUP))
            DropStageReward(s);
        GameSys.cameraShake = 0.3f;
        run.flags |= STAGERUN_HOLD_FREE;
        testInterrupt = false;
    }
    if (testInterrupt) {
        // A stage ahead of its turn may run up to its fail time and is then sent back, even while
        // the action is held.
        const bool outOfOrder = n > c->minStage && failTime < t;
        // With a noHoldValue of 3, letting go at 2.9 turns the scene back and at 3.0 it carries
        // on.
        const bool carriesOn = (noHold && t >= s->noHoldValue) || autoStart || held || gold;
        if (outOfOrder || !carriesOn) {
            // The rate's sign is the direction; a scene already running backward is not told
            // again.
            if (inst->rate > 0.0f && TheCutSceneManager)
                TheCutSceneManager->PlayBackward(inst);
            else if (inst->rate > 0.0f)
                instZoGCutScenePlay(inst, 0);
            // The conditions above stay true on every frame of the way back, so this flag limits
            // the sound to one per interruption.
            if (!constructionInterruptPlayed) {
                PlayConstructionSound(SOUND_INTERRUPT, pos);
                constructionInterruptPlayed = 1;
                ZO_DEBUGMSG("construction %s: stage %d interrupted", c->name ? c->name : "", n);
            }
        }
    }
    // Needs a fresh press, not just a held button, to turn a scene that is running back forward
    // again from where it stands.
    if (inst->rate < 0.0f && pressed) {
        if (TheCutSceneManager)
            TheCutSceneManager->PlayInstance(inst, 0, 1, 0, 0);
        else
            instZoGCutScenePlay(inst, 1);
        constructionInterruptPlayed = 0;
        PlayConstructionSound(SOUND_START, pos);
    }
}

void LevelManager::FinishConstructionStage(Puzzle *c, PuzzleStage *s) {
    StageRun &run = StageRunOf(s);
    ConstructionRun &cr = ConstructionRunOf(c);
    const bool first = run.buildCounter < 2;
    const bool delay = (s->flags & STAGE_DELAY_PICKUP) != 0;
    // A no-hold stage is normally paid at its release point during the build, so only those that
    // had no such payment collect here: gold, a noHoldValue of 0 without a delay, or the NO_DELAY
    // value on the first build. Hold stages collect here too.
    const bool pays = !(s->flags & STAGE_NO_HOLD) ||
                      (delay && s->delayPickup == NO_DELAY && first) || IsGold(s) ||
                      (s->noHoldValue == 0.0f && !delay);
    // A stage that reaches its end out of order comes here every frame: it pays once.
    if (pays && !(run.flags & STAGERUN_REWARD))
        DropStageReward(s);
    // A stage ahead of its turn stays unbuilt and comes back each frame until minStage reaches its
    // number.
    if (StageNumber(s) != c->minStage)
        return;
    run.flags |= STAGERUN_BUILT;
    ZO_DEBUGMSG("construction %s: stage %d built", c->name ? c->name : "", StageNumber(s));
    if (!cr.shootable && run.becomes) {
        ShootableInstance *sh = run.becomes;
        // A destroyed shootable is put in place but not enabled.
        if (!sh->destroyed)
            sh->enabled = 1;
        StandShootable(c, sh);
        // The link is kept only for a shootable that loops, since such a stage can be built into
        // it again.
        if (!sh->record || !(sh->record->flags & SHOOT_S2C_LOOP))
            run.becomes = nullptr;
    }
    SendStageMessage(s, 1, 2);
    SendStageMessage(s, 5, 6);
    if (s->spawnStartStop == 1 && !(run.flags & STAGERUN_SPAWNED))
        SpawnStageCritters(s);
    bool allBuilt = true, currentDone = true;
    for (PuzzleStage *o = c->firstStage; o; o = o->next) {
        const bool built = (StageRunOf(o).flags & STAGERUN_BUILT) != 0;
        allBuilt = allBuilt && built;
        // Stages may share a number: minStage moves on only when every stage up to it is built.
        if (!built && StageNumber(o) <= c->minStage)
            currentDone = false;
    }
    if (currentDone) {
        // A non-zero counter marks a stage that can be rebuilt. It is wound back and cleared
        // instead of advancing minStage, so it stays the current one.
        if (run.buildCounter) {
            if (run.buildCounter < STAGE_BUILDS_MAX)
                run.buildCounter++;
            if (run.instance)
                instZoGCutSceneReset(run.instance);
            // A rebuild pays again; delayed rewards wait for the first build only.
            run.flags &= ~(STAGERUN_BUILT | STAGERUN_REWARD | STAGERUN_HOLD_FREE);
        } else {
            c->minStage++;
        }
    }
    // allBuilt was read before a rebuildable stage lost its built flag above, so such a stage can
    // still complete the construction.
    if (!allBuilt)
        return;
    c->flags |= PUZZLE_COMPLETE;
    ZO_DEBUGMSG("construction %s: complete", c->name ? c->name : "");
    // UpdateConstructions counts this down and then resets the construction.
    if (c->repeatTime != 0.0f)
        cr.repeatTimer = c->repeatTime;
    if (c->repeat[1]) {
        // The count is saved before the reset and written back after it, one lower: 3 becomes 2,
        // while 255 repeats without end.
        const uint8_t left = c->repeat[1];
        ResetConstruction(c);
        c->repeat[1] = left == 255 ? 255 : uint8_t(left - 1);
    }
    // The low 16 bits are the same progress value under which SetupConstructions registered the
    // objective; 0 means none.
    if (c->flags & 0xFFFF)
        AdvanceObjective(c);
    ShootableInstance *owner = cr.shootable;
    // For a looping pair the shootable comes back fresh and the construction returns to its start,
    // so that one can turn into the other again.
    if (owner && owner->record && (owner->record->flags & SHOOT_S2C_LOOP)) {
        owner->enabled = 1;
        FindShootable(owner, nullptr);
        ResetShootable(owner);
        ResetConstruction(c);
    }
    if ((c->flags & PUZZLE_INSTANCED) && run.pool) {
        // Gives the slot back so that another copy can be built.
        if (run.slot >= 0)
            run.pool->owners[run.slot] = nullptr;
        run.slot = -1;
        run.instance = run.pool->instances[1];
    }
}
