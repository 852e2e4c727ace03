// The cut-scene lists. Before any LEVEL section the lines fill the run's
// global set; afterwards the set of the level record, made at its first
// GSCENE or CUTSCENE. Nodes and names come from the configuration pool,
// the data files' paths from the data pool.
#include "levcutscene.h"

#include <cstdio>
#include <cstring>

#include "lev.h"
#include "readcfg.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zostring.h"

// Turns configuration lines into linked lists of scenes, object files and cut-scenes, and looks
// entries up in them by name. CutSceneCurrentLists picks the set to fill, so both line readers
// start there and give up when it yields null. Scene and object nodes are shared: a cut-scene line
// points at an existing node of the same name before a new one is made. The loaded pointers that
// the look-ups return are not filled here.
CutSceneState CutScenes;

// Forgets the global set without freeing it and leaves the level record's own set alone.
void CutScenesReset() {
    CutScenes = CutSceneState{};
}

namespace {

template <class T> T *Take() {
    T *node = static_cast<T *>(CfgPoolAlloc(sizeof(T), 16));
    if (!node)
        ZO_ERROR("OutOfMem");
    return node;
}

// Nodes go in at the tail, so a list keeps the order of its lines. An empty list has a null tail,
// and the node then becomes the head too.
template <typename T> void Append(CSListHeader<T> *list, T *node) {
    node->link.next = nullptr;
    node->link.prev = list->tail;
    if (list->tail)
        list->tail->link.next = node;
    else
        list->head = node;
    list->tail = node;
    list->count++;
}

CutSceneSceneNode *SceneNode(CutSceneLists *set, const char *name, bool add) {
    for (CutSceneSceneNode *n = set->scenes.head; n; n = n->link.next) {
        if (n->name && ZoStrICmp(n->name, name) == 0)
            return n;
    }
    if (!add)
        return nullptr;
    auto *n = Take<CutSceneSceneNode>();
    if (!n)
        return nullptr;
    n->name = CfgPoolStrDup(name);
    Append(&set->scenes, n);
    return n;
}

CutSceneObjectNode *ObjectNode(CutSceneLists *set, const char *file, const char *cutSceneName) {
    for (CutSceneObjectNode *n = set->objects.head; n; n = n->link.next) {
        if (n->file && ZoStrICmp(n->file, file) == 0)
            return n;
    }
    auto *n = Take<CutSceneObjectNode>();
    if (!n)
        return nullptr;
    // The pointer is kept, not copied; CutSceneReadCutScene passes its node's name, which is
    // already a pool copy.
    n->cutSceneName = cutSceneName;
    n->file = CfgPoolStrDup(file);
    Append(&set->objects, n);
    return n;
}

// The text after a "prefix=" word's first n characters (empty when shorter).
const char *After(const char *word, int n) {
    return ZoStrLen(word) >= n ? word + n : "";
}

} // namespace

CutSceneLists *CutSceneCurrentLists() {
    // Working through the pointer's address lets one allocation serve either owner. If the pool is
    // full the pointer stays null and the next call tries again.
    CutSceneLists **slot = Level.levelRead ? &Level.record.cutSceneLists : &CutScenes.global;
    if (!*slot)
        *slot = Take<CutSceneLists>();
    return *slot;
}

void CutSceneReadGScene(ZoFPar *parser) {
    CutSceneLists *set = CutSceneCurrentLists();
    if (!set)
        return;
    ZoFParGetWord(parser);
    SceneNode(set, parser->word, true);
}

void CutSceneReadCutScene(ZoFPar *parser) {
    CutSceneLists *set = CutSceneCurrentLists();
    if (!set)
        return;
    auto *node = Take<CutSceneNode>();
    if (!node)
        return;
    // The node joins the list before its words are read. A repeated name adds a second node, and
    // FindRecord then returns the earlier one.
    Append(&set->cutScenes, node);
    ZoFParGetWord(parser);
    node->name = CfgPoolStrDup(parser->word);
    const LevelRecord &level = Level.record;
    for (const char *word = CfgNextWord(parser); word; word = CfgNextWord(parser)) {
        if (ZoStrIStr(word, ".cu2")) {
            char file[2 * ZOFPAR_LINE_SIZE];
            if (Level.levelRead && level.path)
                std::snprintf(file, sizeof file, "%s\\%s", level.path, word);
            else
                ZoStrNCpy(file, word, sizeof file);
            node->file = DataPoolStrDup(file);
            node->rate = 30.0f;
            // A file word clears this flag, so "instanced" takes effect when it stands after the
            // .cu2 word.
            node->flags &= ~CUTSCENE_INSTANCED;
            node->image = nullptr;
            node->instance = nullptr;
        } else if (ZoStrICmp(word, "instanced") == 0) {
            node->flags |= CUTSCENE_INSTANCED;
        } else if (ZoStrIStr(word, "search")) {
            // The seven characters of "search=" are cut off: "search=abc" stores "abc".
            node->search = CfgPoolStrDup(After(word, 7));
        } else if (ZoStrIStr(word, "replace")) {
            node->replace = CfgPoolStrDup(After(word, 8));
        } else if (ZoStrIStr(word, ".ghg")) {
            node->object = ObjectNode(set, word, node->name);
        } else if (ZoStrIStr(word, ".gsc")) {
            // A level with a scene name of its own overrides the word, so its cut-scenes share one
            // scene node.
            const char *scene = Level.levelRead && level.sceneName ? level.sceneName : word;
            node->scene = SceneNode(set, scene, true);
        }
    }
}

CutSceneNode *CutSceneLists::FindRecord(const char *name) const {
    for (CutSceneNode *n = cutScenes.head; n && name; n = n->link.next)
        if (n->name && ZoStrICmp(n->name, name) == 0)
            return n;
    return nullptr;
}

// Null can also mean that the scene is listed but has no loaded data.
ZoGScn *CutSceneLists::FindScene(const char *name) const {
    for (CutSceneSceneNode *n = scenes.head; n && name; n = n->link.next)
        if (n->name && ZoStrICmp(n->name, name) == 0)
            return n->loaded;
    return nullptr;
}

ZoHGobj *CutSceneLists::FindObject(const char *name) const {
    for (CutSceneObjectNode *n = objects.head; n && name; n = n->link.next)
        if (n->file && ZoStrICmp(n->file, name) == 0)
            return n->loaded;
    return nullptr;
}

ZoGCutSceneData *CutSceneLists::FindData(const char *name) const {
    const CutSceneNode *n = FindRecord(name);
    return n ? n->image : nullptr;
}

ZoGCutSceneInst *CutSceneLists::FindInstance(const char *name) const {
    const CutSceneNode *n = FindRecord(name);
    return n ? n->instance : nullptr;
}
