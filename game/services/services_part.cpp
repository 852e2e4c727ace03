// The services' part: the effects manager and the sound manager, which
// sets the sound engine up before the permanent things, reads a level's
// music and starts a demo's music with the level.
#include "services_part.h"

#include "EffectsManager.h"
#include "SoundManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/startup.h"
#include "gameapi/gamelib/audio.h"

namespace {

const ThingMaker kThings[] = {
    {QF_SOUNDMANAGER, "Sound Manager Code", []() { return !GameSys.soundOff; },
     [](const ThingMakeArgs &) -> Thing * { return new SoundManager(); }},
    {QF_EFFECTSMANAGER, "Effects Manager Code", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new EffectsManager(); }},
    {QF_THING, nullptr, nullptr, nullptr},
};

const ZoFParCommand kLevelRows[] = {
    {"MUSIC",
     [](ZoFPar *p) {
         ZoFParGetWord(p);
         if (TheSoundManager)
             Level.record.musicTrack = TheSoundManager->FindMusicTrack(p->word);
     }},
    {nullptr, nullptr},
};

const CfgRows kConfig[] = {{"LEVEL", kLevelRows}, {nullptr, nullptr}};

void CreatePermanent(PoolRecord *poolTop, uint32_t poolEnd) {
    Audio_SetSwitches(GameSys.soundOff, Startup.musicOff);
    SoundManagerInstallEngine();
    SoundManagerInitAudio(poolTop, poolEnd);
}

void StartLevel() {
    if (GameSys.genFlags && GameSys.genFlags[GF_Demo] && TheSoundManager)
        SoundManagerPlayLevelMusic();
}

} // namespace

const GamePart ServicesPart = {
    .name = "services",
    .things = kThings,
    .config = kConfig,
    .createPermanent = CreatePermanent,
    .startLevel = StartLevel,
};
