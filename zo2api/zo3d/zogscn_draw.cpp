// Drawing a loaded scene and the material order of its sky. A scene draws
// through its display scene; a scene without one has nothing the renderer
// can draw yet.
#include "zogscn.h"
#include "zomtl.h"

void ZoGScnDraw(ZoGScn *scene) {
    if (scene && scene->displayScene)
        ZoDisplaySceneRender(scene->displayScene);
}

// The sky first, behind the level.
void ZoGScnDrawWithSky(ZoGScn *scene, ZoGScn *sky, const uint16_t *) {
    ZoGScnDraw(sky);
    ZoGScnDraw(scene);
}

// Decreasing sort level; equal levels keep the scene's order.
int32_t ZoGScnBuildMtlSortTable(const ZoGScn *scene, uint16_t *table) {
    if (!scene || !scene->materials || scene->materialCount <= 0)
        return 0;
    const int32_t n = scene->materialCount;
    for (int32_t i = 0; i < n; i++)
        table[i] = static_cast<uint16_t>(i);
    auto level = [&](uint16_t i) {
        return scene->materials[i] ? scene->materials[i]->sortLevel : 0;
    };
    for (int32_t i = 1; i < n; i++) {
        const uint16_t v = table[i];
        int32_t j = i;
        for (; j > 0 && level(table[j - 1]) < level(v); j--)
            table[j] = table[j - 1];
        table[j] = v;
    }
    return n;
}
