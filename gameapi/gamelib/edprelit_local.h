#pragma once
// The prelight editor's one state record.
#include <cstdint>

#include "gameapi/edtools/edpick.h"
#include "gameapi/gamelib/edprelit.h"
#include "zomath.h"
#include "zoprelit.h"

struct EduiMenu;
struct ZoMtl;

struct PrelitState {
    ZoPrelitContext ctx;
    bool begun;
    int set;
    PrelitEntry *table;
    int count;
    int current;
    int locked;
    int16_t yaw, pitch;
    float gamma, brightness, ambient;
    float intensity;
    ZoVec cursor;
    int angleX, angleY;
    EduiMenu *options; // the root of the open chain
    EduiMenu *pendingClose;
    bool closeAll; // every menu, once the menu update has returned
    ZoMtl *materials[2];
    EditorDescriptor descriptor = edpickRow(
        "Prelight Editor", "prli",
        {edprelitInit, nullptr, edprelitEnter, edprelitLeave, edprelitUpdate, edprelitDraw});
};
extern PrelitState Prelit;
