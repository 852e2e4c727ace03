// The areas, locators, creature placements and antinodes of the level being
// edited: taken from the level's run-time data at entry, kept on the editor
// record's lists, drawn, written to the level AI file and handed back to the
// level when editing ends. Their modes offer the shell's common options.
#include <cmath>
#include <cstring>

#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edui.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zostring.h"
#include "zotrig.h"

namespace {

AIEditorRecord *R() {
    return aieditor_Record();
}

template <class T> T *Next(const ZoList *list, const T *node) {
    return static_cast<T *>(ZoListGetNext(list, node));
}

template <class T, int N> void Pool(ZoList *freeList, ZoList *used, T (&slots)[N]) {
    *freeList = *used = ZoList{};
    for (T &s : slots) {
        std::memset(static_cast<void *>(&s), 0, sizeof s);
        ZoListAddTail(freeList, &s);
    }
}

template <class T> T *Take(ZoList *freeList, ZoList *used) {
    auto *s = static_cast<T *>(ZoListGetHead(freeList));
    if (!s)
        return nullptr;
    ZoListRemove(freeList, s);
    ZoListAddTail(used, s);
    return s;
}

void Name16(char (&dst)[AIED_NAME_SIZE], const char *src) {
    std::memset(dst, 0, sizeof dst);
    if (src)
        ZoStrNCpy(dst, src, AIED_NAME_SIZE);
    dst[AIED_NAME_SIZE - 1] = 0;
}

// The editor place of a run-time path position.
AIEdPlace PlaceOf(const AIPathPos &pos, int32_t yawOffset) {
    AIEdPlace p = {};
    AIEditorRecord *r = R();
    const AIPathNetwork *net = r && r->level ? r->level->network : nullptr;
    if (!net || !pos.path || !pos.cnx)
        return p;
    int index = -1;
    for (int i = 0; i < net->num_paths; i++)
        if (net->paths[i] == pos.path)
            index = i;
    int i = 0;
    for (AIEdPathNet *e = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); e;
         e = Next(&r->netUsed, e), i++) {
        if (i != index)
            continue;
        for (AIEdPathNode *n = Next(&e->nodes, static_cast<AIEdPathNode *>(nullptr)); n;
             n = Next(&e->nodes, n)) {
            if (n->index == pos.cnx->node_a)
                p.a = n;
            if (n->index == pos.cnx->node_b)
                p.b = n;
        }
        p.net = e;
    }
    if (!p.a || !p.b)
        return AIEdPlace{};
    p.along = pos.along;
    p.side = pos.side;
    const bool back = std::abs(yawOffset) >= 16384;
    p.yawOffset = back == (pos.reverse != 0) ? yawOffset : pos.reverse ? 32768 : 0;
    return p;
}

bool OnPath(const AIEdPlace &p) {
    return p.net && p.a && p.b;
}

// The run-time connection of a place and the values that go with it.
struct Resolved {
    int path;
    int cnx; // -1 none
    uint8_t reverse;
    float along, side;
};

Resolved Resolve(const AIPathNetwork *net, const AIEdPlace &p) {
    Resolved out = {p.net ? p.net->compiled : 0, -1, 0, p.along, p.side};
    const AIPath *path = net && out.path < net->num_paths ? net->paths[out.path] : nullptr;
    const bool back = std::abs(p.yawOffset) >= 16384;
    for (int c = 0; path && c < path->num_cnx; c++) {
        const AIPathCnx &k = path->cnx[c];
        if (k.node_a == p.a->index && k.node_b == p.b->index) {
            out.cnx = c;
            out.reverse = back ? 1 : 0;
            return out;
        }
        if (k.node_a == p.b->index && k.node_b == p.a->index) {
            out.cnx = c;
            out.along = 1.0f - p.along;
            out.side = -p.side;
            out.reverse = back ? 0 : 1;
            return out;
        }
    }
    return out;
}

void FillPathPos(const AIPathNetwork *net, const AIEdPlace &p, AIPathPos *pos) {
    *pos = AIPathPos{};
    if (!OnPath(p) || !net)
        return;
    const Resolved r = Resolve(net, p);
    if (r.path >= net->num_paths)
        return;
    pos->path = net->paths[r.path];
    pos->along = r.along;
    pos->side = r.side;
    if (r.cnx >= 0) {
        pos->cnx = &pos->path->cnx[r.cnx];
        pos->reverse = r.reverse;
    }
}

void Relocate(const ZoVec &pos, AIEdPlace *p) {
    AIEdPathPos at = {};
    aieditor_LocateOnPath(&pos, &at, p->net, 0.0f);
    if (!at.found) {
        p->a = p->b = nullptr;
        return;
    }
    p->a = at.a;
    p->b = at.b;
    p->along = at.t;
    p->side = at.side;
}

EduiMenu *CommonOptions(bool platformToggles) {
    EduiMenu *m = aieditor_OptionsMenu();
    if (!m)
        return nullptr;
    aieditor_AddCommand(m, "Select Editor Mode", aieditor_SelectModeMenu);
    aieditor_AddCommand(m, "Save AI Data", aieditor_SaveAIData);
    aieditor_AddCommand(m, "Go To Player", aieditor_GoToPlayer);
    aieditor_AddCommand(m, "Move Player", aieditor_MovePlayer);
    if (platformToggles) {
        aieditor_AddToggle(m, "Stop Platforms", AIEDOPT_STOP_PLATFORMS);
        aieditor_AddToggle(m, "Snap Height", AIEDOPT_SNAP_HEIGHT);
    }
    return m;
}

void *Update(void *padWord, bool platformToggles) {
    auto *pad = static_cast<ZoPad *>(padWord);
    if (!R() || !pad)
        return nullptr;
    return (pad->pressed & ZOPAD_SQUARE) ? CommonOptions(platformToggles) : nullptr;
}

void DrawAll() {
    aieditor_DrawPaths();
    aieditor_DrawObjects();
}

float Sin(int a) {
    return ZoSinTable[(uint32_t(a) >> 1) & 0x7fff];
}

void DrawArea(const AIArea &a, uint32_t colour) {
    const float s = Sin(a.yaw), c = Sin(a.yaw + 16384);
    const float cx[4] = {-a.half_x, -a.half_x, a.half_x, a.half_x};
    const float cz[4] = {-a.half_z, a.half_z, a.half_z, -a.half_z};
    ZoVec p[4];
    for (int i = 0; i < 4; i++)
        p[i] = {a.pos.x + cx[i] * c + cz[i] * s, a.pos.y, a.pos.z + cz[i] * c - cx[i] * s};
    const float h = a.height;
    for (int i = 0; i < 4; i++) {
        const ZoVec &u = p[i], &v = p[(i + 1) & 3];
        aieditor_DrawLineClipped(colour, u.x, u.y, u.z, v.x, v.y, v.z);
        aieditor_DrawLineClipped(colour, u.x, u.y + h, u.z, v.x, v.y + h, v.z);
        aieditor_DrawLineClipped(colour, u.x, u.y, u.z, u.x, u.y + h, u.z);
    }
}

const char *TypeName(int type) {
    return AISysHooks.AITypeNameHook ? AISysHooks.AITypeNameHook(type) : nullptr;
}

float SenseOut(AITypeDistanceFn hook, int type, float value) {
    return hook && hook(type) == value ? 0.0f : value;
}

void FlaggedName(const char (&name)[AIED_NAME_SIZE]) {
    edfileWriteInt(name[0] ? 1 : 0);
    if (name[0])
        edfileWrite(name, AIED_NAME_SIZE);
}

} // namespace

// ---- Inits ----

void aieditor_AreasInit() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    Pool(&r->areaFree, &r->areaUsed, r->areas);
    const AILevelData *l = r->level;
    for (int i = 0; l && l->areas && i < l->num_areas; i++) {
        AIEdArea *a = Take<AIEdArea>(&r->areaFree, &r->areaUsed);
        if (!a)
            break;
        a->area = l->areas[i];
        a->area.occupancy = 0;
        a->area.occupants = 0;
    }
}

void aieditor_LocatorsInit() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    Pool(&r->locatorFree, &r->locatorUsed, r->locators);
    const AILevelData *l = r->level;
    for (int i = 0; l && l->locators && i < l->num_locators; i++) {
        AIEdLocator *e = Take<AIEdLocator>(&r->locatorFree, &r->locatorUsed);
        if (!e)
            break;
        e->locator = l->locators[i];
        e->place = PlaceOf(l->locators[i].path_pos, l->locators[i].yaw_offset);
        e->locator.path_pos = AIPathPos{};
    }
}

void aieditor_CreaturesInit() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    Pool(&r->creatureFree, &r->creatureUsed, r->creatures);
    const AILevelData *l = r->level;
    for (int i = 0; l && l->creatures && i < l->num_creatures; i++) {
        AIEdCreature *e = Take<AIEdCreature>(&r->creatureFree, &r->creatureUsed);
        if (!e)
            break;
        const AIPlacedCreature &c = l->creatures[i];
        e->placed = c;
        e->place = PlaceOf(c.path_pos, c.path_pos.reverse ? 32768 : 0);
        if (c.area)
            Name16(e->area, c.area->name);
        if (c.activation_area)
            Name16(e->activationArea, c.activation_area->name);
        if (c.locator)
            Name16(e->locator, c.locator->name);
        if (c.respawn_locator)
            Name16(e->respawnLocator, c.respawn_locator->name);
        e->placed.path_pos = AIPathPos{};
        e->placed.area = e->placed.activation_area = nullptr;
        e->placed.locator = e->placed.respawn_locator = nullptr;
    }
}

void aieditor_AntinodesInit() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    Pool(&r->antinodeFree, &r->antinodeUsed, r->antinodes);
    const AILevelData *l = r->level;
    for (int i = 0; l && l->antinodes && i < l->num_antinodes; i++) {
        AIEdAntinode *e = Take<AIEdAntinode>(&r->antinodeFree, &r->antinodeUsed);
        if (!e)
            break;
        e->antinode = l->antinodes[i];
        e->antinode.ignore_bits = 0;
    }
}

// ---- Modes ----

void *aieditor_AreasUpdate(void *pad) {
    return Update(pad, true);
}
void *aieditor_LocatorsUpdate(void *pad) {
    return Update(pad, true);
}
void *aieditor_CreaturesUpdate(void *pad) {
    return Update(pad, false);
}
void *aieditor_AntinodesUpdate(void *pad) {
    return Update(pad, false);
}
void aieditor_AreasDraw(int, int, float, float) {
    DrawAll();
}
void aieditor_LocatorsDraw(int, int, float, float) {
    DrawAll();
}
void aieditor_CreaturesDraw(int, int, float, float) {
    DrawAll();
}
void aieditor_AntinodesDraw(int, int, float, float) {
    DrawAll();
}

void aieditor_DrawObjects() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    for (AIEdArea *a = Next(&r->areaUsed, static_cast<AIEdArea *>(nullptr)); a;
         a = Next(&r->areaUsed, a))
        DrawArea(a->area, a == r->selectedArea ? 0x800000ffu : 0u);
    for (AIEdLocator *l = Next(&r->locatorUsed, static_cast<AIEdLocator *>(nullptr)); l;
         l = Next(&r->locatorUsed, l))
        edDrawCross(0xffffffffu, AIEditor.materials[0], l->locator.pos.x, l->locator.pos.y,
                    l->locator.pos.z, AISysLocatorSize);
    for (AIEdAntinode *e = Next(&r->antinodeUsed, static_cast<AIEdAntinode *>(nullptr)); e;
         e = Next(&r->antinodeUsed, e)) {
        const AIAntinode &a = e->antinode;
        AISysDrawRotatedCylinder(&a.pos, ZoAngle(a.yaw), 0xffffffffu, 0, 16,
                                 a.shape == AIANTINODE_CIRCLE ? a.radius : a.half_x,
                                 a.shape == AIANTINODE_CIRCLE ? a.radius : a.half_z,
                                 a.pos.y + a.floor_dy, a.pos.y + a.ceil_dy);
    }
    if (!(AIEditor.options & AIEDOPT_SHOW_CREATURES) || !AISysHooks.DrawAITypeHook)
        return;
    for (AIEdCreature *c = Next(&r->creatureUsed, static_cast<AIEdCreature *>(nullptr)); c;
         c = Next(&r->creatureUsed, c))
        AISysHooks.DrawAITypeHook(&c->placed.pos, uint16_t(c->placed.yaw), c->placed.type_id, 0, c);
}

int aieditor_HasObjects() {
    AIEditorRecord *r = R();
    return r && (r->areaUsed.head || r->locatorUsed.head || r->creatureUsed.head ||
                 r->antinodeUsed.head);
}

void aieditor_ReplaceObjects(const AIEdPathNode *node) {
    AIEditorRecord *r = R();
    if (!r || !node)
        return;
    for (AIEdLocator *l = Next(&r->locatorUsed, static_cast<AIEdLocator *>(nullptr)); l;
         l = Next(&r->locatorUsed, l))
        if (l->place.a == node || l->place.b == node)
            Relocate(l->locator.pos, &l->place);
    for (AIEdCreature *c = Next(&r->creatureUsed, static_cast<AIEdCreature *>(nullptr)); c;
         c = Next(&r->creatureUsed, c))
        if (c->place.a == node || c->place.b == node)
            Relocate(c->placed.pos, &c->place);
}

void aieditor_DropObjects(const AIEdPathNet *net) {
    AIEditorRecord *r = R();
    if (!r || !net)
        return;
    AIEdLocator *l = Next(&r->locatorUsed, static_cast<AIEdLocator *>(nullptr));
    while (l) {
        AIEdLocator *next = Next(&r->locatorUsed, l);
        if (l->place.net == net) {
            if (r->selectedLocator == l)
                r->selectedLocator = nullptr;
            ZoListRemove(&r->locatorUsed, l);
            std::memset(static_cast<void *>(l), 0, sizeof *l);
            ZoListAddTail(&r->locatorFree, l);
        }
        l = next;
    }
    for (AIEdCreature *c = Next(&r->creatureUsed, static_cast<AIEdCreature *>(nullptr)); c;
         c = Next(&r->creatureUsed, c))
        if (c->place.net == net)
            c->place = AIEdPlace{};
}

// ---- Back to the level ----

void aieditor_ApplyObjects(AILevelData *level, uint8_t **cursor, uint8_t *end) {
    AIEditorRecord *r = R();
    if (!r || !level)
        return;
    int n = 0;
    for (AIEdArea *a = Next(&r->areaUsed, static_cast<AIEdArea *>(nullptr)); a;
         a = Next(&r->areaUsed, a))
        n++;
    level->num_areas = n;
    level->areas =
        n ? static_cast<AIArea *>(AISysBufferAlloc(cursor, end, n * int(sizeof(AIArea)))) : nullptr;
    if (!level->areas)
        level->num_areas = 0;
    int i = 0;
    for (AIEdArea *a = Next(&r->areaUsed, static_cast<AIEdArea *>(nullptr)); a && level->areas;
         a = Next(&r->areaUsed, a))
        level->areas[i++] = a->area;
    const AIPathNetwork *net = level->network;
    if (net) {
        n = 0;
        for (AIEdLocator *l = Next(&r->locatorUsed, static_cast<AIEdLocator *>(nullptr)); l;
             l = Next(&r->locatorUsed, l))
            n += OnPath(l->place) ? 1 : 0;
        level->num_locators = n;
        level->locators =
            n ? static_cast<AILocator *>(AISysBufferAlloc(cursor, end, n * int(sizeof(AILocator))))
              : nullptr;
        if (!level->locators)
            level->num_locators = 0;
        i = 0;
        for (AIEdLocator *l = Next(&r->locatorUsed, static_cast<AIEdLocator *>(nullptr));
             l && level->locators; l = Next(&r->locatorUsed, l)) {
            if (!OnPath(l->place))
                continue;
            AILocator &out = level->locators[i++];
            out = l->locator;
            FillPathPos(net, l->place, &out.path_pos);
        }
        n = 0;
        for (AIEdCreature *c = Next(&r->creatureUsed, static_cast<AIEdCreature *>(nullptr)); c;
             c = Next(&r->creatureUsed, c))
            n++;
        level->num_creatures = n;
        level->creatures = n ? static_cast<AIPlacedCreature *>(
                                   AISysBufferAlloc(cursor, end, n * int(sizeof(AIPlacedCreature))))
                             : nullptr;
        if (!level->creatures)
            level->num_creatures = 0;
        i = 0;
        for (AIEdCreature *c = Next(&r->creatureUsed, static_cast<AIEdCreature *>(nullptr));
             c && level->creatures; c = Next(&r->creatureUsed, c)) {
            AIPlacedCreature &out = level->creatures[i++];
            out = c->placed;
            FillPathPos(net, c->place, &out.path_pos);
            out.area = c->area[0] ? AISysFindArea(level, c->area) : nullptr;
            out.locator = c->locator[0] ? AISysFindLocator(level, c->locator) : nullptr;
            out.respawn_locator =
                c->respawnLocator[0] ? AISysFindLocator(level, c->respawnLocator) : nullptr;
            out.activation_area = nullptr;
            if (out.activation == 1) {
                out.activation_area =
                    c->activationArea[0] ? AISysFindArea(level, c->activationArea) : nullptr;
                out.activation = out.activation_area ? 1 : 0;
            }
        }
        if (AISysHooks.EditorLevelHook)
            AISysHooks.EditorLevelHook(level, cursor, end);
    }
    n = 0;
    for (AIEdAntinode *e = Next(&r->antinodeUsed, static_cast<AIEdAntinode *>(nullptr)); e;
         e = Next(&r->antinodeUsed, e))
        n++;
    level->num_antinodes = n;
    level->antinodes =
        n ? static_cast<AIAntinode *>(AISysBufferAlloc(cursor, end, n * int(sizeof(AIAntinode))))
          : nullptr;
    if (!level->antinodes)
        level->num_antinodes = 0;
    i = 0;
    for (AIEdAntinode *e = Next(&r->antinodeUsed, static_cast<AIEdAntinode *>(nullptr));
         e && level->antinodes; e = Next(&r->antinodeUsed, e)) {
        AIAntinode &out = level->antinodes[i++];
        out = e->antinode;
        out.active = 1;
        out.has_special = out.special.scene && ZoSpecialExists(&out.special) ? 1 : 0;
        out.floor_y = out.pos.y + e->antinode.floor_dy;
        out.ceil_y = out.pos.y + e->antinode.ceil_dy;
        if (out.shape == AIANTINODE_RECTANGLE)
            out.radius = std::sqrt(out.half_x * out.half_x + out.half_z * out.half_z);
        else if (out.shape == AIANTINODE_ELLIPSE)
            out.radius = out.half_x > out.half_z ? out.half_x : out.half_z;
    }
}

// ---- Blocks of the level AI file ----

void aieditor_WriteAreas() {
    AIEditorRecord *r = R();
    int n = 0;
    for (AIEdArea *a = r ? Next(&r->areaUsed, static_cast<AIEdArea *>(nullptr)) : nullptr; a;
         a = Next(&r->areaUsed, a))
        n++;
    edfileWriteInt(n);
    for (AIEdArea *a = r ? Next(&r->areaUsed, static_cast<AIEdArea *>(nullptr)) : nullptr; a;
         a = Next(&r->areaUsed, a)) {
        const AIArea &x = a->area;
        edfileWrite(x.name, AIED_NAME_SIZE);
        edfileWriteVector(&x.pos.x);
        edfileWriteFloat(x.half_x);
        edfileWriteFloat(x.height);
        edfileWriteFloat(x.half_z);
        edfileWriteShort(x.yaw);
        edfileWriteShort(0);
    }
}

void aieditor_WriteLocators(const AIPathNetwork *net) {
    AIEditorRecord *r = R();
    int n = 0;
    for (AIEdLocator *l = r ? Next(&r->locatorUsed, static_cast<AIEdLocator *>(nullptr)) : nullptr;
         l; l = Next(&r->locatorUsed, l))
        n += OnPath(l->place) ? 1 : 0;
    edfileWriteInt(n);
    for (AIEdLocator *l = r ? Next(&r->locatorUsed, static_cast<AIEdLocator *>(nullptr)) : nullptr;
         l; l = Next(&r->locatorUsed, l)) {
        if (!OnPath(l->place))
            continue;
        const AILocator &x = l->locator;
        const Resolved p = Resolve(net, l->place);
        edfileWrite(x.name, AIED_NAME_SIZE);
        edfileWriteVector(&x.pos.x);
        edfileWriteShort(int16_t(x.yaw));
        edfileWriteUByte(uint8_t(p.path));
        edfileWriteUByte(p.reverse);
        edfileWriteShort(int16_t(p.cnx < 0 ? 0 : p.cnx));
        edfileWriteFloat(p.along);
        edfileWriteFloat(p.side);
        edfileWriteInt(x.yaw_offset);
    }
}

void aieditor_WriteCreatures(const AIPathNetwork *net) {
    AIEditorRecord *r = R();
    auto written = [](const AIEdCreature *c) {
        return OnPath(c->place) && TypeName(c->placed.type_id);
    };
    int n = 0;
    for (AIEdCreature *c = r ? Next(&r->creatureUsed, static_cast<AIEdCreature *>(nullptr))
                             : nullptr;
         c; c = Next(&r->creatureUsed, c))
        n += written(c) ? 1 : 0;
    edfileWriteInt(n);
    const AISysHookTable &h = AISysHooks;
    for (AIEdCreature *c = r ? Next(&r->creatureUsed, static_cast<AIEdCreature *>(nullptr))
                             : nullptr;
         c; c = Next(&r->creatureUsed, c)) {
        if (!written(c))
            continue;
        const AIPlacedCreature &x = c->placed;
        char type[32] = {};
        ZoStrNCpy(type, TypeName(x.type_id), sizeof type);
        type[31] = 0;
        const Resolved p = Resolve(net, c->place);
        edfileWrite(x.name, AIED_NAME_SIZE);
        edfileWrite(x.script, AIED_NAME_SIZE);
        edfileWrite(type, 32);
        edfileWriteVector(&x.pos.x);
        edfileWriteShort(int16_t(x.yaw));
        edfileWriteUByte(x.creature_set);
        edfileWriteUByte(x.group_size);
        edfileWriteUByte(x.formation_width);
        edfileWriteInt(x.formation_bits);
        edfileWriteFloat(x.spacing_x);
        edfileWriteFloat(x.spacing_z);
        edfileWriteInt(x.option_bits);
        edfileWriteUByte(uint8_t(p.path));
        edfileWriteUByte(p.reverse);
        edfileWriteShort(int16_t(p.cnx < 0 ? 0 : p.cnx));
        for (const float v : x.params)
            edfileWriteFloat(v);
        FlaggedName(c->area);
        FlaggedName(c->locator);
        FlaggedName(c->respawnLocator);
        edfileWriteUByte(x.activation_difficulty);
        edfileWriteByte(x.min_respawns);
        edfileWriteByte(x.max_respawns);
        edfileWriteUByte(x.activation);
        edfileWriteFloat(x.min_respawn_time);
        edfileWriteFloat(x.max_respawn_time);
        edfileWriteFloat(x.stagger_time);
        if (x.activation == 1)
            edfileWrite(c->activationArea, AIED_NAME_SIZE);
        edfileWriteFloat(SenseOut(h.AITypeViewDistanceHook, x.type_id, x.view_distance));
        edfileWriteFloat(SenseOut(h.AITypeHearDistanceHook, x.type_id, x.hear_distance));
        edfileWriteFloat(SenseOut(h.AITypeMaxViewHeightHook, x.type_id, x.max_view_height));
        edfileWriteFloat(SenseOut(h.AITypeMinViewHeightHook, x.type_id, x.min_view_height));
        edfileWriteInt(0);
    }
}

void aieditor_WriteAntinodes() {
    AIEditorRecord *r = R();
    int n = 0;
    for (AIEdAntinode *e = r ? Next(&r->antinodeUsed, static_cast<AIEdAntinode *>(nullptr))
                             : nullptr;
         e; e = Next(&r->antinodeUsed, e))
        n++;
    edfileWriteInt(n);
    for (AIEdAntinode *e = r ? Next(&r->antinodeUsed, static_cast<AIEdAntinode *>(nullptr))
                             : nullptr;
         e; e = Next(&r->antinodeUsed, e)) {
        const AIAntinode &a = e->antinode;
        float radius = a.radius;
        if (a.shape == AIANTINODE_RECTANGLE)
            radius = std::sqrt(a.half_x * a.half_x + a.half_z * a.half_z);
        else if (a.shape == AIANTINODE_ELLIPSE)
            radius = a.half_x > a.half_z ? a.half_x : a.half_z;
        edfileWriteVector(&a.pos.x);
        edfileWriteFloat(radius);
        edfileWriteFloat(a.pos.y + a.floor_dy);
        edfileWriteFloat(a.pos.y + a.ceil_dy);
        edfileWriteInt(a.yaw);
        edfileWriteFloat(a.half_x);
        edfileWriteFloat(a.half_z);
        edfileWriteUByte(a.shape);
        edfileWriteUByte(0);
        edfileWriteUByte(0);
        edfileWriteUByte(a.flags);
        const char *name = a.has_special ? ZoSpecialGetName(&a.special) : nullptr;
        const int len = name ? int(strnlen(name, 255)) : 0;
        if (len && len < 255) {
            edfileWriteUByte(uint8_t(len + 1));
            edfileWrite(name, len);
            edfileWriteUByte(0);
            edfileWriteVector(&a.special_offset.x);
            edfileWriteInt(a.yaw_offset);
        } else {
            edfileWriteUByte(0);
        }
    }
}
