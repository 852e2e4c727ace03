#pragma once
// The cut-scene lists: the scenes, object files and cut-scenes that GSCENE
// and CUTSCENE lines declare, one set for the whole run and one per level.
#include <cstdint>

struct ZoFPar;

struct CSListLink {
    CSListLink *next, *prev;
};
struct CSListHeader {
    CSListLink *head, *tail;
    int32_t count;
};

struct ZoGScn;
struct ZoHGobj;
struct ZoGCutSceneData;
struct ZoGCutSceneInst;

struct CutSceneSceneNode {
    CSListLink link;
    uint32_t word;
    const char *name;
    ZoGScn *loaded; // read by the cut-scene manager
};
struct CutSceneObjectNode {
    CSListLink link;
    const char *cutSceneName; // the cut-scene that first named the file
    const char *file;
    ZoHGobj *loaded; // read by the cut-scene manager
    uint32_t word;
};
constexpr uint32_t CUTSCENE_INSTANCED = 2;
struct CutSceneNode {
    CSListLink link;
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

struct CutSceneLists {
    CSListHeader scenes, objects, cutScenes;
    uint32_t loaded; // set while the cut-scene manager holds the set read
};
static_assert(sizeof(CutSceneLists) == 40);

struct CutSceneState {
    CutSceneLists *global; // while no LEVEL section has been read
};
extern CutSceneState CutScenes;
void CutScenesReset();

// The set GSCENE and CUTSCENE fill now (made on first use).
CutSceneLists *CutSceneCurrentLists();
void CutSceneReadGScene(ZoFPar *parser);
void CutSceneReadCutScene(ZoFPar *parser);
