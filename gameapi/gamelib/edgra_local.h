#pragma once
// The grass module's state records, shared by its source files: the
// clumps' and the grass editor's.
#include "gameapi/edtools/edman.h"
#include "gameapi/gamelib/edgra.h"

struct EduiItem;
struct EduiMenu;
struct ZoMtl;

struct GrassSet {
    int active, built, samplesValid;
    ZoGScn *scene;
    KdTerrain *terrain;
    VuMtx *matrixBase;
};

struct EdgraState {
    GrassClump *clumps;
    int clumpCount;
    GrassPlacement *placements;
    int tableCount, perTable;
    int32_t *tableFlags;
    int tablesInUse;
    GrassSet sets[EDGRA_MAX_SETS];
    int clumpsInUse, registered;
    int openClump = -1;
    GrassSample *storageTop;
    int current = -1, currentPlacement = -1;
    int keepEvery = 1, divideBy = 1;
    uint32_t *editorPoolTop;
    uint32_t editorPoolEnd;
    VuMtx *editorMatrices;
    GrassSample *editorSamples;
    ZoVec cursor;
    GrassEditSettings edit{-1, 64, 0.5f, 0, 0, GRASS_MODE_WIND, -1, 0, nullptr, nullptr};
};
extern EdgraState Edgra;

struct EdgraEditorState {
    int padMode;       // 0 size, 1 tilt
    int placementMode; // 1: the placements of the current individual clump
    EduiMenu *options; // open while not null
    ZoMtl *materials[2];
    EduiItem *fadeStart, *fadeEnd;
    void *font;
    EditorDescriptor descriptor; // "Grass Editor"; unlinked by the reset
};
extern EdgraEditorState EdgraEditor; // reset by edgraEditorReset

int edgraIsIndividual(const GrassClump &c);
