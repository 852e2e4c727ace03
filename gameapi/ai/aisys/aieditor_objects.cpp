// The areas, locators, creature placements and antinodes of the level being
// edited: taken from the level's run-time data at entry, kept on the editor
// record's lists, drawn, written to the level AI file and handed back to the
// level when editing ends. Their modes offer the shell's common options.
#include <cmath>
#include <cstring>

#include "gameapi/ai/aisys/aieditor_local.h"
#include "gameapi/edtools/edfile.h"

using namespace aiedobj;

namespace {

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
    for (int c = 0; path && c < path->num_cnx; c++) {
        const AIPathCnx &k = path->cnx[c];
        if (k.node_a == p.a->index && k.node_b == p.b->index) {
            out.cnx = c;
            out.reverse = aieditor_ReversedByte(p.yawOffset, true);
            return out;
        }
        if (k.node_a == p.b->index && k.node_b == p.a->index) {
            out.cnx = c;
            out.along = 1.0f - p.along;
            out.side = -p.side;
            out.reverse = aieditor_ReversedByte(p.yawOffset, false);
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

float SenseOut(AITypeDistanceFn hook, int type, float value) {
    return hook && hook(type) == value ? 0.0f : value;
}

void FlaggedName(const char *name) {
    edfileWriteInt(name ? 1 : 0);
    if (name)
        edfileWrite(name, AIED_NAME_SIZE);
}

const char *NameOf(const AIEdArea *a) {
    return a ? a->area.name : nullptr;
}
const char *NameOf(const AIEdLocator *l) {
    return l ? l->locator.name : nullptr;
}

} // namespace

uint8_t aieditor_ReversedByte(int32_t rel, bool forward) {
    const bool back = std::abs(rel) > 16383;
    return back == forward ? 1 : 0;
}

void aieditor_DrawObjects() {
    aieditor_DrawAreas();
    aieditor_DrawLocators();
    aieditor_DrawAntinodes();
    if (AIEditor.options & AIEDOPT_SHOW_CREATURES)
        aieditor_DrawCreatures();
}

int aieditor_HasObjects() {
    AIEditorRecord *r = R();
    return r && (r->areaUsed.head || r->locatorUsed.head || r->creatureUsed.head ||
                 r->antinodeUsed.head);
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
            out.yaw_offset = l->place.yawOffset;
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
            out.area = c->area ? AISysFindArea(level, c->area->area.name) : nullptr;
            out.locator = c->locator ? AISysFindLocator(level, c->locator->locator.name) : nullptr;
            out.respawn_locator = c->respawnLocator
                                      ? AISysFindLocator(level, c->respawnLocator->locator.name)
                                      : nullptr;
            out.activation_area = nullptr;
            if (out.activation == 1) {
                out.activation_area = c->activationArea
                                          ? AISysFindArea(level, c->activationArea->area.name)
                                          : nullptr;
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
        edfileWriteInt(l->place.yawOffset);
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
        FlaggedName(NameOf(c->area));
        FlaggedName(NameOf(c->locator));
        FlaggedName(NameOf(c->respawnLocator));
        edfileWriteUByte(x.activation_difficulty);
        edfileWriteByte(x.min_respawns);
        edfileWriteByte(x.max_respawns);
        // AREA without its area cannot be named: it is written AUTOMATIC.
        const uint8_t activation = x.activation == 1 && !c->activationArea ? 0 : x.activation;
        edfileWriteUByte(activation);
        edfileWriteFloat(x.min_respawn_time);
        edfileWriteFloat(x.max_respawn_time);
        edfileWriteFloat(x.stagger_time);
        if (activation == 1)
            edfileWrite(c->activationArea->area.name, AIED_NAME_SIZE);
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
        const char *name =
            a.special.scene && ZoSpecialExists(&a.special) ? ZoSpecialGetName(&a.special) : nullptr;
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
