// The scene manager: the level scene's instances and physics world.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "SceneMgr.h"

#include "support.h"

SceneManager *TheSceneManager;

SceneManager::SceneManager() : SoleThing(this, QF_SCENEMANAGER) {}

PhysicsLimits SceneLimits;

const NameTableRow KindNameTable[] = {
    {0x1, "Red"},
    {0x2, "Blue"},
    {0x4, "Green"},
    {0x8, "White"},
    {0x10, "Brown"},
    {0x20, "Black"},
    {0x40, "Generic"},
    {0x80, "Gold"},
    {0x100, "VorsekRed"},
    {0x200, "VorsekBlue"},
    {0x400, "VorsekGreen"},
    {0x800, "VorsekWhite"},
    {0x1000, "VorsekBrown"},
    {0x2000, "VorsekBlack"},
    {0x4000, "Vorsek7th"},
    {0x20000, "Ai"},
    {0x40000, "Player"},
    {0xA0000, "Boss"},
    {0x100000, "Kelo"},
    {0x200000, "Freeze"},
    {0x400000, "Makebounce"},
    {0x800000, "Blowback"},
    {-1, nullptr},
};
