// The player's part: the player and its model, the cameras, weapons,
// pickups, jiggle bits and downloads; the debug controls run with every
// frame.
#include "player_part.h"

#include "Camera.h"
#include "DownloadManager.h"
#include "FPSPlayer.h"
#include "GenWeapon.h"
#include "JiggyManager.h"
#include "PickupManager.h"
#include "WeaponManager.h"
#include "dbugcam.h"
#include "game/framework/DebugSettings.h"
#include "game/framework/gamesys.h"
#include "zomemfile.h"

namespace {

// Clears the modules behind most of the table below. The jiggy manager, the weapon manager and the
// debug camera get no call of their own here.
void Reset() {
    DownloadManagerReset();
    CameraStateReset();
    PlayerReset();
    GenWeaponReset();
    PickupReset();
}

// A row holds the thing's flag, a label, an optional condition and the maker. Only the jiggy
// manager has a condition, false once GF_NoJiggy is set. The row of nulls closes the table, so new
// rows go above it.
const ThingMaker kThings[] = {
    {QF_JIGGYMANAGER, "Jiggy Manager Code", []() { return !GenFlags[GF_NoJiggy]; },
     [](const ThingMakeArgs &a) -> Thing * { return new JiggyManager(a.poolTop, a.poolEnd); }},
    {QF_DOWNLOADMANAGER, "Download Manager Code", nullptr,
     [](const ThingMakeArgs &a) -> Thing * { return new DownloadManager(a.poolTop, a.poolEnd); }},
    {QF_WEAPONMANAGER, "Weapon Manager", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new WeaponManager(); }},
    {QF_FPSPLAYER, "FPS Player", nullptr,
     [](const ThingMakeArgs &a) -> Thing * { return new FPSPlayer(a.poolTop, a.poolEnd); }},
    {QF_PICKUPMANAGER, "Pickup Manager", nullptr,
     [](const ThingMakeArgs &a) -> Thing * { return new PickupManager(a.poolTop, a.poolEnd); }},
    {QF_GAMECAMERA, "FPS Game cam", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new Camera(nullptr, nullptr); }},
    {QF_DBUGCAM2, "Deb cam2", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new DbugCamera2(); }},
    {QF_THING, nullptr, nullptr, nullptr},
};

int FrameControls(int frozen, ZoPad *pad0, ZoPad *pad1) {
    return DebugControlsUpdate(&DebugSettings, frozen, pad0, pad1);
}

// Each family's two permanent creature slots: the larger high-water mark.
void SoakLog(int32_t file) {
    // The peaks start at zero, so the log line is written with three zeros when there is no
    // download manager.
    int peaks[DOWNLOAD_FAMILIES] = {};
    if (TheDownloadManager)
        for (int s = 0; s < DOWNLOAD_SLOTS; s++) {
            const int32_t peak = TheDownloadManager->creatures.slots[s].peak;
            // Slots 0 and 1 count for family 0, 2 and 3 for family 1, and so on. Peaks of 100 and
            // 140 in slots 2 and 3 leave 140 in peaks[1].
            if (peak > peaks[s / 2])
                peaks[s / 2] = peak;
        }
    ZoFilePrintf(file, "Permcre slots (%d) (%d) (%d)\r\n", peaks[0], peaks[1], peaks[2]);
}

} // namespace

const GamePart PlayerPart = {
    .name = "player",
    .reset = Reset,
    .things = kThings,
    .frameControls = FrameControls,
    .soakLog = SoakLog,
};
