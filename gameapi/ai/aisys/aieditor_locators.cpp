// The locator mode: named points with a facing, each hanging on a link of a
// path network. A locator keeps its place along and across its link and its
// yaw relative to the link, so it follows the link's nodes and is placed
// again (or deleted) when the link goes. Every deletion also clears the
// placements' references to the locator, so none outlives it.
#include <cmath>
#include <cstdio>

#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/ai/aisys/aieditor_local.h"
#include "zoerror.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"

using namespace aiedobj;

namespace {

// A plain function, so that both the rename and the naming of new locators can pass it as their
// test.
bool LocatorNameTaken(const char *name) {
    return NameTaken(&AIEditorRecord::locatorUsed, &AIEdLocator::locator, name);
}

// The selection is read again here, since the text arrives some time after the menu was opened.
// The taken test also walks over the selected locator itself, so changing only the letter case of
// its name is refused.
void RenameAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    if (r && r->selectedLocator)
        AcceptName(r->selectedLocator->locator.name, item, LocatorNameTaken);
}

void Rename(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    if (r && r->selectedLocator)
        aieditor_OpenRename(menu, "Rename Locator", "Locator Name",
                            r->selectedLocator->locator.name, RenameAccepted);
}

void DeleteAnswer(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    // The locator goes only on answer 1 and only while the selection is still the one under the
    // cursor. Either answer closes the menu.
    if (r && IdOf(item) == 1 && r->selectedLocator && r->selectedLocator == r->underLocator)
        aieditor_DeleteLocator(r->selectedLocator);
    aieditor_CloseMenu(nullptr, nullptr);
}

// An object on a link that moved: placed again on the current network where
// it stands, else deleted.
template <class E>
void Reattach(AIEditorRecord *r, E *e, const ZoVec &pos, int32_t yaw, void (*drop)(E *)) {
    // The search has zero width, without the widening PlaceOnPath does at load, so an object that
    // no longer stands on a link of the current network is dropped. On success its position and
    // yaw stay as they are and only its place is rewritten.
    AIEdPathPos at = {};
    aieditor_LocateOnPath(&pos, &at, r->currentNet, 0.0f);
    if (at.found)
        SetPlace(&e->place, at, yaw);
    else
        drop(e);
}

ZoVec Turned(const ZoVec &v, int yaw) {
    ZoVec out;
    ZoVecRotateY(&out, &v, yaw);
    return out;
}

// Draws a three-axis cross turned by yaw, with a narrow arrowhead towards the facing. At yaw 0 and
// s = 1 the tip is 1 along +Z, and its two strokes run back to 0.2 on either side of the centre.
// The lines go through aieditor_DrawLineVec, so the draw distance applies.
void DrawLocator(const ZoVec &pos, int yaw, uint32_t colour, float s) {
    const ZoVec m = {pos.x, pos.y + AISysPathDrawHeight, pos.z};
    const ZoVec x = Turned({s, 0.0f, 0.0f}, yaw), z = Turned({0.0f, 0.0f, s}, yaw);
    auto line = [&](const ZoVec &a, const ZoVec &b) {
        const AIEditorLineVec v = {a, colour, b, colour};
        aieditor_DrawLineVec(&v);
    };
    line({m.x - x.x, m.y, m.z - x.z}, {m.x + x.x, m.y, m.z + x.z});
    line({m.x - z.x, m.y, m.z - z.z}, {m.x + z.x, m.y, m.z + z.z});
    line({m.x, m.y - s, m.z}, {m.x, m.y + s, m.z});
    const ZoVec tip = {m.x + z.x, m.y, m.z + z.z};
    const ZoVec across = {z.z * 0.2f, 0.0f, -z.x * 0.2f};
    line(tip, {m.x + across.x, m.y, m.z + across.z});
    line(tip, {m.x - across.x, m.y, m.z - across.z});
}

} // namespace

// Refills the pool from the level's locators. The path networks must already be findable by name,
// because a locator whose network is not found is dropped.
void aieditor_LocatorsInit() {
    LoadFromLevel(&AIEditorRecord::locatorFree, &AIEditorRecord::locatorUsed,
                  &AIEditorRecord::locators, &AILevelData::locators, &AILevelData::num_locators,
                  [](AIEditorRecord *r, AIEdLocator &e, const AILocator &in) {
                      e.locator = in;
                      e.locator.name[AIED_NAME_SIZE - 1] = 0;
                      // The editor keeps the link in e.place instead; the level's own path
                      // position is read from in below.
                      e.locator.path_pos = AIPathPos{};
                      AIEdPathPos at = {};
                      if (!PlaceOnPath(in.path_pos, in.pos, &at)) {
                          ZO_DEBUGMSG("aieditor: locator %s is on no path link, dropped",
                                      e.locator.name);
                          // The slot goes back to the free list, so no locator without a link
                          // stays on the used list.
                          edpoolGive(&r->locatorFree, &r->locatorUsed, &e);
                          return;
                      }
                      SetPlace(&e.place, at, e.locator.yaw);
                  });
}

// With contain set, only locators whose turned square, AISysLocatorSize to each side, holds the
// cursor are considered. With 0 the nearest one is returned at any distance. Height plays no part
// in either case.
AIEdLocator *aieditor_PickLocator(int contain) {
    AIEditorRecord *r = R();
    if (!r)
        return nullptr;
    const float s = AISysLocatorSize;
    return edpoolNearest<AIEdLocator>(&r->locatorUsed, [&](const AIEdLocator &l, float &d) {
        d = XZDistSq(l.locator.pos, r->cursor);
        return !contain || InFootprint(l.locator.pos, l.locator.yaw, s, s, r->cursor);
    });
}

// Returns null unless the place was found on a link, and also when the pool has no free slot. The
// caller's yaw is absolute; SetPlace derives the offset from the link's angle.
AIEdLocator *aieditor_NewLocator(const AIEdPathPos *place, const ZoVec *at, int yaw,
                                 const char *base) {
    AIEditorRecord *r = R();
    if (!r || !place || !place->found || !at)
        return nullptr;
    AIEdLocator *l = edpoolTake<AIEdLocator>(&r->locatorFree, &r->locatorUsed);
    if (!l)
        return nullptr;
    l->locator.pos = *at;
    l->locator.yaw = yaw;
    char cut[AIED_NAME_SIZE] = {};
    CopyName(cut, base ? base : "Locator");
    // The base is cut at its first underscore, so that a copy of a copy does not pile up suffixes:
    // "Gate_3" gives "Gate", and "Big_Gate_3" gives "Big".
    if (char *u = std::strchr(cut, '_'))
        *u = 0;
    // The list holds the new one with an empty name, which matches nothing.
    aieditor_FreeName(l->locator.name, cut, "_", LocatorNameTaken);
    SetPlace(&l->place, *place, yaw);
    return l;
}

void aieditor_DeleteLocator(AIEdLocator *locator) {
    AIEditorRecord *r = R();
    if (!r || !locator)
        return;
    // The references are cleared before the slot is given back, because a later locator can take
    // the same slot and would otherwise inherit them. A placement may name the locator in both
    // roles, so both are tested.
    for (AIEdCreature *c = First<AIEdCreature>(&r->creatureUsed); c;
         c = Next(&r->creatureUsed, c)) {
        if (c->locator == locator)
            c->locator = nullptr;
        if (c->respawnLocator == locator)
            c->respawnLocator = nullptr;
    }
    if (r->selectedLocator == locator)
        r->selectedLocator = nullptr;
    if (r->underLocator == locator)
        r->underLocator = nullptr;
    edpoolGive(&r->locatorFree, &r->locatorUsed, locator);
}

EduiMenu *aieditor_LocatorOptions() {
    AIEditorRecord *r = R();
    return NamedObjectOptions(r && r->selectedLocator, "Rename Locator", Rename);
}

namespace {

// Handles one update of the pad. underLocator still holds the pick from the end of the previous
// update, and the branches below act on that. While Cross is held, turning, deleting and selecting
// the nearest are out of reach.
void *LocatorsPad(AIEditorRecord *r, uint32_t held, uint32_t pressed) {
    const AIEdPathPos &cp = r->cursorPos;
    AIEdLocator *under = r->underLocator;
    if (held & ZOPAD_CROSS) {
        if (under) {
            // The press itself only selects. The camera jumps to the locator, so that a drag in
            // the following updates starts from where it stands. The edited yaw is taken over too,
            // and the current network becomes the locator's own.
            if (pressed & ZOPAD_CROSS) {
                r->selectedLocator = under;
                if (under->place.net)
                    r->currentNet = under->place.net;
                AIEditor.yaw = int16_t(under->locator.yaw);
                CameraAt(under->locator.pos);
            } else if (AIEdLocator *s = r->selectedLocator) {
                // Holding Cross drags the selected locator with the cursor. Its absolute yaw is
                // kept, and the offset is worked out afresh against the link it is now on.
                if (cp.found) {
                    s->locator.pos = r->cursor;
                    SetPlace(&s->place, cp, s->locator.yaw);
                } else {
                    CameraAt(s->locator.pos); // a locator cannot leave the paths
                }
            }
        } else if ((pressed & ZOPAD_CROSS) && cp.found) {
            // Only the press creates one, so holding Cross does not leave a trail of locators. The
            // new name is built from the one selected before, and with no free slot nothing stays
            // selected.
            const AIEdLocator *was = r->selectedLocator;
            r->selectedLocator = aieditor_NewLocator(&cp, &r->cursor, AIEditor.yaw,
                                                     was ? was->locator.name : nullptr);
        }
    } else {
        // Deleting and turning need the selected locator to be the one under the cursor as well.
        const bool inReach = r->selectedLocator && r->selectedLocator == under;
        bool turned = false;
        if (pressed & ZOPAD_TRIANGLE) {
            // Returning here skips the pick at the end, so underLocator still equals the selection
            // when the question opens; DeleteAnswer tests that again.
            if (inReach)
                return aieditor_Question("Delete locator??", DeleteAnswer);
        } else if (pressed & ZOPAD_SELECT) {
            if (AIEdLocator *n = aieditor_PickLocator(0)) {
                r->selectedLocator = n;
                if (n->place.net)
                    r->currentNet = n->place.net;
                CameraAt(n->locator.pos);
            }
        } else {
            // Turning works with no locator in reach too: it then changes only AIEditor.yaw, which
            // the next new locator takes.
            turned = TurnOnPath(held, pressed, inReach,
                                inReach ? r->selectedLocator->locator.yaw : 0, cp.angle);
        }
        if (turned && inReach) {
            AIEdLocator *s = r->selectedLocator;
            s->locator.yaw = AIEditor.yaw;
            s->place.yawOffset = Relative(s->locator.yaw, cp.angle);
        }
    }
    // Picked after the edits above, so the panel and the next update see the locators where they
    // now stand.
    PickUnderCursor(r);
    return nullptr;
}

} // namespace

void *aieditor_LocatorsUpdate(void *padWord) {
    return ModeUpdate(padWord, aieditor_LocatorOptions, LocatorsPad);
}

// Moves the objects on every link that ends at this node, rebuilding position and yaw from their
// stored place. The place itself is not changed, so repeated moves of a node do not add up errors
// in it.
void aieditor_FollowNode(const AIEdPathNode *node) {
    AIEditorRecord *r = R();
    if (!r || !node)
        return;
    // On a level link from (0,0,0) with radius 2 to (10,0,0) with radius 4, along 0.5 gives a
    // width of 3. A side of 0.5 then puts the object at (5,0,-1.5), and its yaw is the link's
    // quarter turn plus yawOffset. Both ends are dereferenced here, so the callers check them
    // first.
    auto follow = [](const AIEdPlace &p, ZoVec *pos, int32_t *yaw) {
        const AIEdPathNode *a = p.a, *b = p.b;
        const ZoVec d = {b->pos.x - a->pos.x, b->pos.y - a->pos.y, b->pos.z - a->pos.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Two nodes at the same spot give no direction; +Z stands in and avoids a division by
        // zero.
        const ZoVec u = len > 0.0f ? ZoVec{d.x / len, d.y / len, d.z / len} : ZoVec{0, 0, 1};
        const float t = p.along;
        // Past either end the width is that end's radius. Carrying the blend on outside 0 to 1
        // could shrink it below zero.
        const float w = t > 1.0f   ? b->radius
                        : t < 0.0f ? a->radius
                                   : a->radius * (1.0f - t) + b->radius * t;
        const ZoVec side = {u.z * w, u.y, -u.x * w};
        *pos = {a->pos.x + d.x * t + side.x * p.side, a->pos.y + d.y * t + side.y * p.side,
                a->pos.z + d.z * t + side.z * p.side};
        *yaw = ZoAngleAdd(int32_t(std::atan2(d.x, d.z) * AIED_ANGLE_PER_RADIAN), p.yawOffset);
    };
    // Locators take the new height whatever the step, unlike the placements below.
    for (AIEdLocator *l = First<AIEdLocator>(&r->locatorUsed); l; l = Next(&r->locatorUsed, l))
        if ((l->place.a == node || l->place.b == node) && l->place.a && l->place.b)
            follow(l->place, &l->locator.pos, &l->locator.yaw);
    for (AIEdCreature *c = First<AIEdCreature>(&r->creatureUsed); c;
         c = Next(&r->creatureUsed, c)) {
        if (!(c->place.a == node || c->place.b == node) || !c->place.a || !c->place.b)
            continue;
        ZoVec pos;
        int32_t yaw;
        follow(c->place, &pos, &yaw);
        // A large step in height is a node lifted onto another floor: the
        // placement keeps to its own.
        if (std::fabs(pos.y - c->placed.pos.y) > 1.5f)
            pos.y = c->placed.pos.y;
        // When the height was held back, x, z and yaw still follow the node.
        c->placed.pos = pos;
        c->placed.yaw = yaw;
    }
}

// Objects are matched by comparing node pointers, so their places must still name the node when
// this runs. Their stored positions decide which link they land on.
void aieditor_ReattachObjects(const AIEdPathNode *node) {
    AIEditorRecord *r = R();
    if (!r || !node)
        return;
    auto onNode = [node](const AIEdPlace &p) { return p.a == node || p.b == node; };
    // Reattach may delete the locator being visited, so the walk has to fetch the next one before
    // calling it.
    EachUsedDeletable<AIEdLocator>(&r->locatorUsed, [&](AIEdLocator *l) {
        if (onNode(l->place))
            Reattach(r, l, l->locator.pos, l->locator.yaw, aieditor_DeleteLocator);
    });
    EachUsedDeletable<AIEdCreature>(&r->creatureUsed, [&](AIEdCreature *c) {
        if (onNode(c->place))
            Reattach(r, c, c->placed.pos, c->placed.yaw, aieditor_DeleteCreature);
    });
}

// Deletes whatever hangs on the network, without trying to place it elsewhere. Placements on other
// networks survive, but lose their references to the locators deleted here.
void aieditor_DropObjects(const AIEdPathNet *net) {
    AIEditorRecord *r = R();
    if (!r || !net)
        return;
    EachUsedDeletable<AIEdLocator>(&r->locatorUsed, [net](AIEdLocator *l) {
        if (l->place.net == net)
            aieditor_DeleteLocator(l);
    });
    EachUsedDeletable<AIEdCreature>(&r->creatureUsed, [net](AIEdCreature *c) {
        if (c->place.net == net)
            aieditor_DeleteCreature(c);
    });
}

void aieditor_DrawLocators() {
    DrawUsed<AIEdLocator>(
        &AIEditorRecord::locatorUsed, AIEDMODE_LOCATORS,
        [](AIEditorRecord *r, AIEdLocator *l, bool mode) {
            // The colours for selected and under the cursor show only while the locator mode is
            // open; in other modes each locator is drawn with colour 0.
            DrawLocator(l->locator.pos, l->locator.yaw,
                        mode ? PickColour(l == r->selectedLocator, l == r->underLocator) : 0u,
                        AISysLocatorSize);
        });
}

void aieditor_LocatorsDraw(int x, int y, float sx, float sy) {
    AIEditorRecord *r = PanelTitle(x, y, "Locator Editor");
    if (!r)
        return;
    if (ZoQFntDefault)
        ZoQFntSetScale(ZoQFntDefault, sx, sy);
    // The selected locator is preferred over the one under the cursor. The range shown is
    // horizontal: 3 off in x and 4 in z reads 5.00, whatever the height.
    const AIEdLocator *info = r->selectedLocator ? r->selectedLocator : r->underLocator;
    if (info)
        aieditor_Print(x, y + 15, "\"%s\", xzrng=%.2f", info->locator.name,
                       double(std::sqrt(XZDistSq(info->locator.pos, r->cursor))));
    aieditor_Print(x, y + 30, "SQR - Options");
    // The same condition as inReach in LocatorsPad, so the prompts must change along with the pad
    // handling.
    if (r->underLocator && r->underLocator == r->selectedLocator) {
        aieditor_Print(x, y + 45, "X - Move selected");
        aieditor_Print(x, y + 60, "TRI - Delete selected");
        aieditor_Print(x, y + 75, "LLEFT - Rotate left");
        aieditor_Print(x, y + 90, "LRIGHT - Rotate right");
    } else {
        aieditor_Print(x, y + 45, r->underLocator ? "X - Select locator" : "X - Create locator");
        aieditor_Print(x, y + 60, "SELECT - Select nearest");
    }
    // A blinking preview of the locator that Cross would create. It needs the cursor on a link
    // with no locator under it, as the creation itself does, and it shows the edited yaw.
    if (!r->underLocator && r->cursorPos.found && AIEditor.blink < 0.5f)
        DrawLocator(r->cursor, AIEditor.yaw, 0u, AISysLocatorSize);
    aieditor_DrawAreas();
    aieditor_DrawLocators();
    aieditor_DrawPaths();
    aieditor_DrawAntinodes();
    if (AIEditor.options & AIEDOPT_SHOW_CREATURES)
        aieditor_DrawCreatures();
}
