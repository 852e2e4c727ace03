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

// Resolve reads p.a and p.b without a test of its own, so callers that fill or write a path
// position check this first.
bool OnPath(const AIEdPlace &p) {
    return p.net && p.a && p.b;
}

// The run-time connection of a place and the values that go with it.
struct Resolved {
    // Index into the network's paths, 0 when the place has no net.
    int path;
    int cnx; // -1 none
    // Result of aieditor_ReversedByte; stays 0 while cnx is -1.
    uint8_t reverse;
    // Measured in the direction of the run-time connection, node_a to node_b, so they can differ
    // from the values kept by the place.
    float along, side;
};

// Looks through the path's connections for one that joins the place's two nodes, in either order,
// and takes the first. If the connection runs the other way, the position is mirrored: a place
// from node 3 to node 5 with along 0.25 and side 2, on a connection from 5 to 3, comes out as
// along 0.75 and side -2.
Resolved Resolve(const AIPathNetwork *net, const AIEdPlace &p) {
    Resolved out = {p.net ? p.net->compiled : 0, -1, 0, p.along, p.side};
    // Without a network, or with a path index past its end, path is null, the loop does not run
    // and cnx stays -1.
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
    // No connection joins the two nodes: along and side are returned as edited.
    return out;
}

// Clears *pos before anything else, so an object that is off the paths, or edited without a
// network, ends with a null path and a null connection.
void FillPathPos(const AIPathNetwork *net, const AIEdPlace &p, AIPathPos *pos) {
    *pos = AIPathPos{};
    if (!OnPath(p) || !net)
        return;
    const Resolved r = Resolve(net, p);
    // Resolve accepts an index past the network's end, but the lookup below would read outside the
    // paths array.
    if (r.path >= net->num_paths)
        return;
    pos->path = net->paths[r.path];
    pos->along = r.along;
    pos->side = r.side;
    // The path is kept even when no connection was found; only cnx stays null then.
    if (r.cnx >= 0) {
        pos->cnx = &pos->path->cnx[r.cnx];
        pos->reverse = r.reverse;
    }
}

// A value that equals the one the hook gives for the type is written as 0; another goes out as it
// is. If the hook answers 1000, then 1000 becomes 0 and 1200 stays 1200. Without a hook the value
// is not changed. The comparison is exact.
float SenseOut(AITypeDistanceFn hook, int type, float value) {
    return hook && hook(type) == value ? 0.0f : value;
}

// An int 1 and a name of fixed size, or an int 0 with nothing after it, so a reader must test the
// int before it reads on.
void FlaggedName(const char *name) {
    edfileWriteInt(name ? 1 : 0);
    if (name)
        edfileWrite(name, AIED_NAME_SIZE);
}

// Each edited object of one kind that keep takes, in list order (none
// without a record).
template <class E, class Keep, class Each>
void EachKept(AIEditorRecord *r, ZoList AIEditorRecord::*used, Keep keep, Each each) {
    if (!r)
        return;
    const ZoList *list = &(r->*used);
    // The next object is looked up from e after the callback has run, so the callback must not
    // take e off the list.
    for (E *e = Next(list, static_cast<E *>(nullptr)); e; e = Next(list, e))
        if (keep(*e))
            each(*e);
}

// Uses the same walk and filter as EachKept, so the result is the number of calls that EachKept
// will make with the same keep.
template <class E, class Keep>
int CountKept(AIEditorRecord *r, ZoList AIEditorRecord::*used, Keep keep) {
    int n = 0;
    EachKept<E>(r, used, keep, [&](E &) { n++; });
    return n;
}

// The keep argument for kinds that are taken without a condition.
template <class E> bool Every(const E &) {
    return true;
}

// A block of the level AI file: the count of the objects kept, then each one.
template <class E, class Keep, class Write>
void WriteBlock(AIEditorRecord *r, ZoList AIEditorRecord::*used, Keep keep, Write write) {
    // The list is walked twice, and keep has to give the same answers both times, or the count
    // would not match the records behind it.
    edfileWriteInt(CountKept<E>(r, used, keep));
    EachKept<E>(r, used, keep, write);
}

// The level's array of one kind: a record for each object kept, in the level
// buffer (none: a count of 0), each filled from its object.
template <class T, class E, class Keep, class Fill>
void CopyToLevel(AIEditorRecord *r, ZoList AIEditorRecord::*used, uint8_t **cursor, uint8_t *end,
                 T *&items, int32_t &count, Keep keep, Fill fill) {
    // Counts first because the array is carved from the level buffer in one piece.
    const int n = CountKept<E>(r, used, keep);
    count = n;
    items = n ? static_cast<T *>(AISysBufferAlloc(cursor, end, n * int(sizeof(T)))) : nullptr;
    // An empty list and a failed carve end alike, with a null array and a count of 0, so that
    // nobody indexes the null pointer.
    if (!items) {
        count = 0;
        return;
    }
    // i stays below n because this walk uses the filter that gave n. The fill functions start by
    // assigning the whole record, so they do not depend on what the carved memory held.
    int i = 0;
    EachKept<E>(r, used, keep, [&](E &e) { fill(items[i++], e); });
}

// An antinode's reach: a rectangle's half diagonal, an ellipse's larger half axis.
float Reach(const AIAntinode &a) {
    // Half sizes 3 and 4 give 5 for a rectangle and 4 for an ellipse; other shapes use the stored
    // radius.
    if (a.shape == AIANTINODE_RECTANGLE)
        return std::sqrt(a.half_x * a.half_x + a.half_z * a.half_z);
    if (a.shape == AIANTINODE_ELLIPSE)
        return a.half_x > a.half_z ? a.half_x : a.half_z;
    return a.radius;
}

// Passes a missing link on as a null name, which FlaggedName writes as 0.
const char *NameOf(const AIEdArea *a) {
    return a ? a->area.name : nullptr;
}
const char *NameOf(const AIEdLocator *l) {
    return l ? l->locator.name : nullptr;
}

} // namespace

// The result is 1 when the object looks from the connection's node_b towards node_a. With rel
// 20000, past the limit, a forward match gives 1 and a mirrored one 0; with rel 100 it is the
// other way round.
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
    // The order matters: areas and locators have to be in the level before the creatures, which
    // look them up there by name.
    AIEditorRecord *r = R();
    if (!r || !level)
        return;
    CopyToLevel<AIArea, AIEdArea>(r, &AIEditorRecord::areaUsed, cursor, end, level->areas,
                                  level->num_areas, Every<AIEdArea>,
                                  [](AIArea &out, const AIEdArea &a) { out = a.area; });
    const AIPathNetwork *net = level->network;
    // Without a network the level's locators and creatures stay as they were and the hook is not
    // called; areas and antinodes are replaced all the same.
    if (net) {
        CopyToLevel<AILocator, AIEdLocator>(
            r, &AIEditorRecord::locatorUsed, cursor, end, level->locators, level->num_locators,
            [](const AIEdLocator &l) { return OnPath(l.place); },
            [net](AILocator &out, const AIEdLocator &l) {
                out = l.locator;
                // The offset edited on the place replaces the one copied with the locator.
                out.yaw_offset = l.place.yawOffset;
                FillPathPos(net, l.place, &out.path_pos);
            });
        // Creatures off the paths are kept here with a cleared path position, whereas
        // aieditor_WriteCreatures leaves them out of the file.
        CopyToLevel<AIPlacedCreature, AIEdCreature>(
            r, &AIEditorRecord::creatureUsed, cursor, end, level->creatures, level->num_creatures,
            Every<AIEdCreature>, [net, level](AIPlacedCreature &out, const AIEdCreature &e) {
                const AIEdCreature *c = &e;
                out = c->placed;
                FillPathPos(net, c->place, &out.path_pos);
                // The object's links point to editor records, so the level's own area and locators
                // are found again through the names.
                out.area = c->area ? AISysFindArea(level, c->area->area.name) : nullptr;
                out.locator =
                    c->locator ? AISysFindLocator(level, c->locator->locator.name) : nullptr;
                out.respawn_locator = c->respawnLocator
                                          ? AISysFindLocator(level, c->respawnLocator->locator.name)
                                          : nullptr;
                out.activation_area = nullptr;
                // Activation 1 needs an area. If there is none, or the level does not have it,
                // activation falls back to 0; for other values the area pointer stays null.
                if (out.activation == 1) {
                    out.activation_area = c->activationArea
                                              ? AISysFindArea(level, c->activationArea->area.name)
                                              : nullptr;
                    out.activation = out.activation_area ? 1 : 0;
                }
            });
        // Runs after the creatures are in place but before the antinodes are copied. It shares the
        // cursor, so what it carves lies ahead of the antinode array.
        if (AISysHooks.EditorLevelHook)
            AISysHooks.EditorLevelHook(level, cursor, end);
    }
    CopyToLevel<AIAntinode, AIEdAntinode>(
        r, &AIEditorRecord::antinodeUsed, cursor, end, level->antinodes, level->num_antinodes,
        Every<AIEdAntinode>, [](AIAntinode &out, const AIEdAntinode &e) {
            out = e.antinode;
            out.active = 1;
            // The scene is tested first, so the existence call is not made for an empty handle.
            out.has_special = out.special.scene && ZoSpecialExists(&out.special) ? 1 : 0;
            // The editor keeps heights relative to the position: pos.y 10 with floor_dy -5 and
            // ceil_dy 20 gives a floor at 5 and a ceiling at 30.
            out.floor_y = out.pos.y + e.antinode.floor_dy;
            out.ceil_y = out.pos.y + e.antinode.ceil_dy;
            // Worked out from the half sizes, so a rectangle or ellipse gets a radius that fits
            // its present size; a circle keeps its own.
            out.radius = Reach(out);
        });
}

// ---- Blocks of the level AI file ----

void aieditor_WriteAreas() {
    WriteBlock<AIEdArea>(R(), &AIEditorRecord::areaUsed, Every<AIEdArea>, [](const AIEdArea &a) {
        const AIArea &x = a.area;
        // The order and widths of these writes are the record's file format, so a change here
        // needs the same change in the reader. The occupancy fields are not written.
        edfileWrite(x.name, AIED_NAME_SIZE);
        edfileWriteVector(&x.pos.x);
        edfileWriteFloat(x.half_x);
        edfileWriteFloat(x.height);
        edfileWriteFloat(x.half_z);
        edfileWriteShort(x.yaw);
        edfileWriteShort(0);
    });
}

void aieditor_WriteLocators(const AIPathNetwork *net) {
    // The filter used by aieditor_ApplyObjects, so the file and the level hold the same locators.
    auto onPath = [](const AIEdLocator &l) { return OnPath(l.place); };
    WriteBlock<AIEdLocator>(R(), &AIEditorRecord::locatorUsed, onPath, [net](const AIEdLocator &e) {
        const AIEdLocator *l = &e;
        const AILocator &x = l->locator;
        const Resolved p = Resolve(net, l->place);
        edfileWrite(x.name, AIED_NAME_SIZE);
        edfileWriteVector(&x.pos.x);
        edfileWriteShort(int16_t(x.yaw));
        edfileWriteUByte(uint8_t(p.path));
        edfileWriteUByte(p.reverse);
        // The -1 of an unresolved connection is not written; 0 goes out in its place.
        edfileWriteShort(int16_t(p.cnx < 0 ? 0 : p.cnx));
        edfileWriteFloat(p.along);
        edfileWriteFloat(p.side);
        edfileWriteInt(l->place.yawOffset);
    });
}

void aieditor_WriteCreatures(const AIPathNetwork *net) {
    auto written = [](const AIEdCreature &c) {
        // The type is stored by name, so a creature whose type has no name cannot be written, nor
        // can one that is off the paths.
        return OnPath(c.place) && TypeName(c.placed.type_id);
    };
    const AISysHookTable &h = AISysHooks;
    WriteBlock<AIEdCreature>(
        R(), &AIEditorRecord::creatureUsed, written, [net, &h](const AIEdCreature &e) {
            const AIEdCreature *c = &e;
            const AIPlacedCreature &x = c->placed;
            // All 32 bytes go to the file, so the array starts zeroed. The last byte is set to 0
            // below, which cuts a longer name to 31 characters.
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
            // Three optional links, each with its own flag, in the order area, locator, respawn
            // locator.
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
            // No flag stands before this name, because the activation byte already tells the
            // reader whether it follows. The pointer is not null here: activation is 1 only when
            // the area is set.
            if (activation == 1)
                edfileWrite(c->activationArea->area.name, AIED_NAME_SIZE);
            edfileWriteFloat(SenseOut(h.AITypeViewDistanceHook, x.type_id, x.view_distance));
            edfileWriteFloat(SenseOut(h.AITypeHearDistanceHook, x.type_id, x.hear_distance));
            edfileWriteFloat(SenseOut(h.AITypeMaxViewHeightHook, x.type_id, x.max_view_height));
            edfileWriteFloat(SenseOut(h.AITypeMinViewHeightHook, x.type_id, x.min_view_height));
            edfileWriteInt(0);
        });
}

void aieditor_WriteAntinodes() {
    WriteBlock<AIEdAntinode>(R(), &AIEditorRecord::antinodeUsed, Every<AIEdAntinode>,
                             [](const AIEdAntinode &e) {
                                 const AIAntinode &a = e.antinode;
                                 edfileWriteVector(&a.pos.x);
                                 edfileWriteFloat(Reach(a));
                                 // The file holds absolute heights, not the offsets that the
                                 // editor keeps.
                                 edfileWriteFloat(a.pos.y + a.floor_dy);
                                 edfileWriteFloat(a.pos.y + a.ceil_dy);
                                 edfileWriteInt(a.yaw);
                                 edfileWriteFloat(a.half_x);
                                 edfileWriteFloat(a.half_z);
                                 edfileWriteUByte(a.shape);
                                 edfileWriteUByte(0);
                                 edfileWriteUByte(0);
                                 edfileWriteUByte(a.flags);
                                 const char *name = a.special.scene && ZoSpecialExists(&a.special)
                                                        ? ZoSpecialGetName(&a.special)
                                                        : nullptr;
                                 // The length byte counts the closing zero, so "door" is written
                                 // as 5, four letters and a 0. A result of 255 means 255
                                 // characters or more, whose count would not fit the byte; such a
                                 // name is treated as missing.
                                 const int len = name ? int(strnlen(name, 255)) : 0;
                                 if (len && len < 255) {
                                     edfileWriteUByte(uint8_t(len + 1));
                                     edfileWrite(name, len);
                                     edfileWriteUByte(0);
                                     edfileWriteVector(&a.special_offset.x);
                                     edfileWriteInt(a.yaw_offset);
                                 } else {
                                     // A length of 0 ends the record: the special's offset and yaw
                                     // are written only behind a name.
                                     edfileWriteUByte(0);
                                 }
                             });
}
