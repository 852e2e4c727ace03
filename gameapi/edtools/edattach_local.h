#pragma once
// The attachment menus' one state record.
#include "gameapi/edtools/edattach.h"

struct EdattachState {
    const EdattachParticles *particles; // the editor whose particle menus opened last
    const EdattachSounds *sounds;       // the editor whose sound menus opened last
    const EdattachRules *rules;         // the editor whose switch or bounce menu opened last
};
extern EdattachState Edattach;
