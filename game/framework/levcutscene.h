#pragma once
// The cut-scene lists: the scenes, object files and cut-scenes that GSCENE
// and CUTSCENE lines declare, one set for the whole run and one per level.
#include <cstdint>

#include "gameapi/support/ListTemplate.h"

struct ZoFPar;

struct ZoGScn;
struct ZoHGobj;
struct ZoGCutSceneData;
struct ZoGCutSceneInst;

struct CutSceneSceneNode;
struct CutSceneObjectNode;
struct CutSceneNode;

struct CutSceneSceneNode {
    CSListLink<CutSceneSceneNode> link;
    uint32_t word;
    const char *name;
    ZoGScn *loaded; // read by the cut-scene manager
};
struct CutSceneObjectNode {
    CSListLink<CutSceneObjectNode> link;
    const char *cutSceneName; // the cut-scene that first named the file
    const char *file;
    ZoHGobj *loaded; // read by the cut-scene manager
    uint32_t word;
};
constexpr uint32_t CUTSCENE_INSTANCED = 2;
struct CutSceneNode {
    CSListLink<CutSceneNode> link;
    const char *name;
    const char *file; // data pool: the level's directory in front
    float rate;       // 30.0 once a file is given
    uint32_t flags;   // CUTSCENE_INSTANCED
    const char *search, *replace;
    CutSceneSceneNode *scene;
    CutSceneObjectNode *object;
    ZoGCutSceneData *image; // loaded by the cut-scene manager
    ZoGCutSceneInst *instance;
};
static_assert(sizeof(CutSceneNode) == 48);

// Where a set's scenes, objects, images and instances are carved: the
// cut-scene manager points it at the game pool before it reads the set.
struct CutSceneWindow {
    uint32_t *cursor; // the allocation cursor's word
    uint32_t end;
    uint32_t used, left;
};

struct CutSceneLists {
    CSListHeader<CutSceneSceneNode> scenes;
    CSListHeader<CutSceneObjectNode> objects;
    CSListHeader<CutSceneNode> cutScenes;
    CutSceneWindow window;
    uint32_t loaded; // set while the cut-scene manager holds the set read

    // Look-ups by name in this set alone (any case); null when absent.
    CutSceneNode *FindRecord(const char *name) const;
    ZoGScn *FindScene(const char *name) const;
    ZoHGobj *FindObject(const char *name) const;
    ZoGCutSceneData *FindData(const char *name) const;
    ZoGCutSceneInst *FindInstance(const char *name) const;
};
static_assert(sizeof(CutSceneLists) == 56);

struct CutSceneState {
    CutSceneLists *global; // while no LEVEL section has been read
};
extern CutSceneState CutScenes;
void CutScenesReset();

// The set GSCENE and CUTSCENE fill now (made on first use).
CutSceneLists *CutSceneCurrentLists();
void CutSceneReadGScene(ZoFPar *parser);
void CutSceneReadCutScene(ZoFPar *parser);
