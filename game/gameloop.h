#pragma once
// The main loop: the interface start, the level cycle for ever (intro
// movie, loading screen over the background loader, level start, frames
// until the quit flag, unload, outro), and one frame: update, every view,
// the overlay, the swap mode, screenshots and the frame time.
#include <cstdint>

#include "game/framework/gamesys.h"
#include "gameapi/rtl/rtl.h"

struct ViewRecord;
struct BackgroundRequest;
struct Creature;

// Movie kinds of the level's movie slots.
enum MovieKind : int { MOVIE_INTRO, MOVIE_OUTRO, MOVIE_OUTRO_WON, MOVIE_OUTRO_LOST };

struct GameLoopState {
    uint32_t poolMark; // pool top after the once-only set-up; 0 unset
    int32_t onceOnlyDone;
    int32_t movieSkippable;
    int32_t levelsLoaded;
    // Fog blend: the faded record, the one it fades from, the zone it fades
    // to (null: none, an all-zero record) and how far, 0 to 1.
    RtlFogZone fog, fogFrom;
    const RtlFogZone *fogTarget;
    float fogFactor;
    // A host run stops after this many frames (0: never), with a clean unload.
    int32_t frameLimit;
    // A host run's start level (the word "level=NAME"), taken over the one the
    // argument words chose; null: theirs.
    const char *startLevel;
    // Its recording (the word "rec=NAME"); null: the game's own.
    const char *recording;
    // A debug run (the word "debug") and the pad recording it replays on
    // pad 0 (the word "pad=NAME"; null: none), as its argument word.
    int32_t debugRun;
    const char *padReplay;
    char padReplayWord[64];
    const char *runWords[18];
    // The run's data on the host device (the word "root=host0:"), read and
    // written there, instead of the read-only disc.
    int32_t hostRoot;
    // The hub's map mode and node last printed.
    int32_t hubMapMode, hubNode;
    int32_t frames;
    int32_t stopping;
    float virtualTime;         // the sum of the frame times
    const int32_t *shotFrames; // frames whose picture the run writes, ended by -1
    // Movie pictures whose screen the run writes, ended by -1, and the next of them.
    const int32_t *moviePictures;
    int32_t movieShot;
    char buildString[96];
    GameControls controls;
    int32_t firstLoad; // the loading screen's first-load switch, set after every unload
    // Called after every counted frame; a benchmark takes the loop over there.
    void (*frameHook)();
};
extern GameLoopState GameLoopRun;
void GameLoopReset();
const char *GameBuildString();
// Prints each award as the pickups count it (a host run's record of them).
void GameLoopReportCollect(int category, int index);
// A creature's damage and death, printed in the host run.
void GameLoopReportCreatureHit(const Creature *c, int damage, int health);
void GameLoopReportCreatureDeath(const Creature *c);
struct ShootableInstance;
void GameLoopReportShootableDestroyed(const ShootableInstance *s);
void GameLoopReportCreatureSpawn(const Creature *c); // made by a script action

[[noreturn]] void GameLoop();
int GameLoopHost(); // the loop of a host run, which returns when the frame limit is reached
void PlayLevelCycle();
void PlayLevelMovie(int kind);
void LoadLevelBackground(BackgroundRequest *request);
void OnceOnlyInit();
void LevelLoop();
class Thing;
Thing *GameViewCamera();
void GameFrame();
void GameUpdate();
void GameReadPads();
void DrawView(const ViewRecord *view);
void DrawPostScene(int firstView = 1);
void DrawBurnout(const ZoVec *cameraPosition); // the view's glow, in a scene of its own
// The fog of each view: the zone of the level's light set that holds the
// current camera, faded to over a second, handed to the fog pass.
void GameUpdateFog();
// Fades towards the zone (null: no fog) by the frame time and hands on the
// faded start, end and colour.
void GameBlendFog(const RtlFogZone *target, float frameTime);
void DrawViewDebris();
void DrawWorldEffects();
void DrawOverlay();
int MovieSkipCheck();
void LoadTexAnimConfig(const char *fileName, uint32_t *poolTop, uint32_t poolEnd);
[[noreturn]] void CalcNumFrames();
// Every frame the loop or a screen of it draws counts towards the limit.
void GameLoopCountFrame();
struct Target;
// A host run prints where the player's shots end: on the world (hit null) or
// on a target, in the frame being run.
void GameLoopReportShot(const Target *owner, const Target *hit, const VuVec &at);
