// The program's tables. The parts follow the folders' layers; the thing
// sets fix the order things are made in, which is the order every
// broadcast reaches them.
#include "gameparts.h"
#include "cutscenelinks.h"

#include "game/editors/editors_part.h"

#include "game/creatures/creatures_part.h"
#include "game/cutscene/cutscene_part.h"
#include "game/framework/framework_part.h"
#include "game/framework/things.h"
#include "game/levels/levels_part.h"
#include "game/player/player_part.h"
#include "game/services/services_part.h"
#include "game/world/world_part.h"
#include "gameapi/gamelib/gamelib_hooks.h"
#include "gameapi/KovoSDK/kovosdk_state.h"
#include "gameapi/ai/aisys/aisys_state.h"
#include "gameapi/charsys/charsys_state.h"
#include "gameapi/edlevel/edlevel_state.h"
#include "gameapi/edtools/edtools_state.h"
#include "gameapi/effects/objects/effects_state.h"
#include "gameapi/gamelib/gamelib_state.h"
#include "gameapi/gui/gamemenu/gamemenu_state.h"
#include "gameapi/gui/guimaker/guimaker_state.h"
#include "gameapi/rtl/rtl_state.h"
#include "gameapi/vfx/vfx_state.h"
#include "gameloop.h"
#include "main.h"

namespace {

// The closing null marks the end of the list: GamePartsInstall is handed no count for the parts,
// unlike the sets, so a new part goes in before it.
const GamePart *const kParts[] = {&FrameworkPart, &WorldPart,     &ServicesPart,
                                  &CutScenePart,  &CreaturesPart, &PlayerPart,
                                  &LevelsPart,    &EditorsPart,   nullptr};

// Moving an entry within one of these lists changes when that thing is made and when a broadcast
// gets to it, so order matters here as much as membership.
constexpr int32_t kPermanent[] = {QF_GAMEMANAGER,     QF_JIGGYMANAGER,    QF_SOUNDMANAGER,
                                  QF_DOWNLOADMANAGER, QF_CUTSCENEMANAGER, QF_EFFECTSMANAGER,
                                  QF_GAMEAI,          QF_SCENEMANAGER};
constexpr int32_t kStandard[] = {
    QF_CHARACTERMANAGER, QF_TARGETMANAGER, QF_WEAPONMANAGER, QF_FPSPLAYER,
    QF_LEVELMANAGER,     QF_PICKUPMANAGER, QF_HELP,          QF_RADAR};
constexpr int32_t kHub[] = {QF_HUB};
constexpr int32_t kFrontEnd[] = {QF_FRONTEND};
constexpr int32_t kCamera[] = {QF_GAMECAMERA};

// N is deduced from the array, so a set's count follows its list without upkeep: kPermanent gives
// 8, kHub gives 1. An empty list would not compile, as an array can't have zero elements.
template <int N> constexpr ThingSet Set(const char *name, const int32_t (&types)[N]) {
    return ThingSet{name, types, N};
}
const ThingSet kSets[] = {Set(THINGSET_PERMANENT, kPermanent), Set("HubCode", kHub),
                          Set("FrontEndCode", kFrontEnd), Set("Standard", kStandard),
                          Set("Camera", kCamera)};

// The hooks are matched by position, so their order has to follow the fields of GameProgramHooks.
const GameProgramHooks kProgram = {GameLoopCountFrame, GameReadPads, GameBuildString,
                                   GameLoopReportShot};

// The framework libraries the program links, each in its slot, so the order
// here is free.
const FrameworkServices *const kFramework[] = {
    &EdToolsServices, &KovoSdkServices, &GamelibServices,  &EdLevelServices,
    &RtlServices,     &AISysServices,   &GuiMakerServices, &GameMenuServices,
    &EffectsServices, &VfxServices,     &CharSysServices};

} // namespace

void GameInstall() {
    // Registers each library in turn before the hooks, links and part tables are installed.
    for (const FrameworkServices *library : kFramework)
        FrameworkServicesRegister(library);
    GameLibFillEngineHooks();
    CutSceneLinksInstall();
    // The division yields the number of sets, 5 as the table stands, and keeps up when one is
    // added.
    GamePartsInstall(kParts, kSets, int(sizeof kSets / sizeof kSets[0]), kProgram);
}

// Installs everything again before resetting; GamePartsReset takes no tables as arguments, so the
// install that hands them over comes first.
void GameReset() {
    GameInstall();
    GamePartsReset();
    CommandFileReset();
    GameLoopReset();
}
