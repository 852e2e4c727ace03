// The AI editor's path networks: nodes joined by links whose two ends carry
// their own connection types and route bits, and the two modes that edit
// them, "AIEDITOR_PATHS" (nodes and links) and "AIEDITOR_ROUTES" (routes),
// with their menus. Networks and nodes live in the editor record's pools.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zostring.h"

namespace {

constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
// Radius and height limits are edited by multiplying, and a value of zero could never grow again.
// These floors keep each edited value away from zero.
constexpr float kMinRadius = 0.01f;
constexpr float kMinLimit = 0.01f;
constexpr float kPickWindow = 0.2f;

// Can be null, so nearly every function here tests the result before touching the editor's state.
AIEditorRecord *R() {
    return aieditor_Record();
}

// A null node gives the first entry, which is how the loops here start, and the null after the
// last entry ends them.
template <class T> T *Next(const ZoList *list, const T *node) {
    return static_cast<T *>(ZoListGetNext(list, node));
}
template <class T> T *Prev(const ZoList *list, const T *node) {
    return static_cast<T *>(ZoListGetPrev(list, node));
}

// Menu items created here carry a small integer in their id pointer (a list position, a slot, a
// flag or an answer), never an address. The callback that reads it must agree with the menu
// builder on which of these it is.
intptr_t IdOf(const EduiItem *item) {
    return reinterpret_cast<intptr_t>(item->id);
}

// The camera over p at the target's height.
void CameraTo(const AIEdPathNode *n) {
    AIEditorRecord *r = R();
    if (!n || !r)
        return;
    // Only x and z follow the node; the height stays the target's own. The target is written as
    // well as the camera, so any later pick that reads r->target works from the new place. A null
    // node leaves both alone, which lets callers pass a selection that may be empty.
    const float at[3] = {n->pos.x, r->target.y, n->pos.z};
    edcamSetPosition(at);
    r->target.x = n->pos.x;
    r->target.z = n->pos.z;
}

// Tests height only, as an offset from the node. The node's own limits count only where they reach
// beyond the pick window, so a very flat node can still be picked. A node at height 2 with lower
// -0.05 and upper 1.5 accepts offsets from -0.2 to 1.5, that is target heights from 1.8 to 3.5.
bool Qualifies(const AIEdPathNode *n, const ZoVec &t) {
    const float dy = t.y - n->pos.y;
    const float lo = n->lower < -kPickWindow ? n->lower : -kPickWindow;
    const float hi = n->upper > kPickWindow ? n->upper : kPickWindow;
    return dy >= lo && dy <= hi;
}

// Squared to spare the root, so compare it with a squared radius or with another result of this
// function, never with a plain distance.
float XZDistSq(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, z = a.z - b.z;
    return x * x + z * z;
}

// Case does not count, so "Door" and "door" are one name wherever names are looked up or checked
// for being taken.
bool SameName(const char *a, const char *b) {
    return ZoStrICmp(a, b) == 0;
}

// A null source gives an empty name, and the last byte is forced to zero so a source that fills
// the array is still terminated.
void CopyName(char (&dst)[AIED_NAME_SIZE], const char *src) {
    ZoStrNCpy(dst, src ? src : "", AIED_NAME_SIZE);
    dst[AIED_NAME_SIZE - 1] = 0;
}

// The matrix's inverse for an affine placement (rows X, Y, Z, translation).
bool Inverse(const VuMtx &m, VuMtx *out) {
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    // The determinant of the 3x3 part. Zero means the placement flattens space and has no inverse;
    // out is then left unwritten, so the caller must test the result.
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det == 0.0f)
        return false;
    const float k = 1.0f / det;
    VuMtx o = {};
    o.m[0][0] = (e * i - f * h) * k;
    o.m[0][1] = (c * h - b * i) * k;
    o.m[0][2] = (b * f - c * e) * k;
    o.m[1][0] = (f * g - d * i) * k;
    o.m[1][1] = (a * i - c * g) * k;
    o.m[1][2] = (c * d - a * f) * k;
    o.m[2][0] = (d * h - e * g) * k;
    o.m[2][1] = (b * g - a * h) * k;
    o.m[2][2] = (a * e - b * d) * k;
    // The translation is taken back through the inverse just built, so the 3x3 part must be
    // complete first. With a uniform scale of 2 and a translation of 4 along x, the inverse scales
    // by 0.5 and translates by -2: a point at 1 goes to 6 and comes back to 1.
    for (int j = 0; j < 3; j++)
        o.m[3][j] = -(m.m[3][0] * o.m[0][j] + m.m[3][1] * o.m[1][j] + m.m[3][2] * o.m[2][j]);
    o.m[3][3] = 1.0f;
    *out = o;
    return true;
}

// The point is a row vector multiplied from the left, with the translation in row 3. This matches
// the layout Inverse assumes, so the two must change together.
ZoVec Apply(const VuMtx &m, const ZoVec &p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// The node rides the platform under the cursor, or none.
void Attach(AIEdPathNode *n) {
    AIEditorRecord *r = R();
    const VuMtx *m = r && r->platform.scene ? ZoSpecialGetMatrix(&r->platform) : nullptr;
    VuMtx inv;
    // Three cases leave the node off any platform: nothing under the cursor, a node flagged to
    // stay off, or a matrix that cannot be inverted. The old handle is cleared in each, so a node
    // moved off a platform stops riding it.
    if (!m || (n->flags & AIEDNODE_NEVER_ON_PLATFORM) || !Inverse(*m, &inv)) {
        n->platform = ZoHSpecial{};
        return;
    }
    n->platform = r->platform;
    // The node's position in the platform's own space. It is worked out from pos, so pos must hold
    // its new value before Attach is called.
    n->local = Apply(inv, n->pos);
}

// Looks at a's side only. That is enough because aieditor_Link and aieditor_Unlink write both ends
// together. The cast is only there to reuse the lookup; nothing is changed through it.
bool Linked(const AIEdPathNode *a, const AIEdPathNode *b) {
    return aieditor_LinkTo(const_cast<AIEdPathNode *>(a), b) != nullptr;
}

// A slot is free when its other pointer is null. Null comes back when the node already has as many
// links as it can hold.
AIEdNodeLink *FreeSlot(AIEdPathNode *n) {
    for (AIEdNodeLink &l : n->links)
        if (!l.other)
            return &l;
    return nullptr;
}

void SetNodeUnder(AIEdPathNet *net) {
    AIEditorRecord *r = R();
    if (!net || !r)
        return;
    // Reads the target again instead of taking it from the caller, because CameraTo may have moved
    // it since the update began. The flag is set or cleared on every call, so it always agrees
    // with the selection and the node found here.
    const ZoVec t = r->target;
    net->under = aieditor_NodeUnder(net, &t);
    if (net->selected && net->selected == net->under)
        r->flags |= AIEDFLAG_SELECTED_UNDER;
    else
        r->flags &= ~AIEDFLAG_SELECTED_UNDER;
}

// ---- Path "Options" ----

// Whether a node or path of the list has the name.
template <class E> bool NameInList(const ZoList *list, const char *name) {
    for (E *e = Next(list, static_cast<E *>(nullptr)); e; e = Next(list, e))
        if (SameName(e->name, name))
            return true;
    return false;
}

void RenameNodeAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    AIEdPathNet *net = r ? r->currentNet : nullptr;
    AIEdPathNode *sel = net ? net->selected : nullptr;
    if (!sel)
        return;
    const char *text = static_cast<EduiTextItem *>(item)->text;
    // A node may be unnamed, so an empty text clears the name. Paths and routes differ: their
    // rename callbacks ignore an empty text and keep the old name.
    if (!text[0]) {
        sel->name[0] = 0;
        return;
    }
    // The node being renamed is in the list too, so typing its present name changes nothing. Nodes
    // only have to differ within their own network.
    if (!NameInList<AIEdPathNode>(&net->nodes, text))
        CopyName(sel->name, text);
}

void RenamePathAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    AIEdPathNet *net = r ? r->currentNet : nullptr;
    const char *text = static_cast<EduiTextItem *>(item)->text;
    if (!net || !text[0])
        return;
    // Path names are compared across all networks in use, since networks are looked up by name
    // alone.
    if (!NameInList<AIEdPathNet>(&r->netUsed, text))
        CopyName(net->name, text);
}

void RenameRouteAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    AIEdPathNet *net = r ? r->currentNet : nullptr;
    const char *text = static_cast<EduiTextItem *>(item)->text;
    if (!net || !net->route || !text[0])
        return;
    for (const AIEdRoute &rt : net->routes)
        if (SameName(rt.name, text))
            return;
    // Only the name changes. Nodes and links refer to a route by its slot number, so their bits
    // stay valid.
    CopyName(net->route->name, text);
}

// A rename menu under the options menu, beside it.
void OpenRename(EduiMenu *menu, const char *title, const char *label, const char *current,
                EduiCallback accepted) {
    EduiMenu *m = eduiMenuCreate(240, 90, 240, 250, AIEditor.font, aieditor_DestroyMenuCb, title);
    if (!m)
        return;
    EduiItem *item = eduiItemCreateText(nullptr, &kColours, accepted, label);
    if (item) {
        auto *t = static_cast<EduiTextItem *>(item);
        ZoStrNCpy(t->text, current ? current : "", sizeof t->text);
        t->text[sizeof t->text - 1] = 0;
        t->cursor = ZoStrLen(t->text);
        // One less than the name array, so whatever is typed fits with its terminator. The cursor
        // starts behind the current text, ready to extend it.
        t->maxLength = AIED_NAME_SIZE - 1;
        eduiMenuAddItem(m, item);
    }
    // A menu that could not be opened has no parent to release it, so it is destroyed here. The
    // position is set only after a successful open: 10 right of and 40 below the options menu, or
    // the created position when there is no options menu.
    if (!eduiMenuOpen(menu, m)) {
        eduiMenuDestroy(m);
        return;
    }
    EduiMenu *options = R() ? R()->menu : nullptr;
    if (options) {
        m->x = options->x + 10;
        m->y = options->y + 40;
    }
}

void RenameNode(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    if (net && net->selected)
        OpenRename(menu, "Rename Node", "Node Name", net->selected->name, RenameNodeAccepted);
}

void RenamePath(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    if (net)
        OpenRename(menu, "Rename Path", "Path Name", net->name, RenamePathAccepted);
}

void RenameRoute(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    if (net && net->route)
        OpenRename(menu, "Rename Route", "Route Name", net->route->name, RenameRouteAccepted);
}

void PickPath(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    int i = 0;
    for (AIEdPathNet *n = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); n;
         n = Next(&r->netUsed, n), i++) {
        // The id is the network's position in the used list, as SelectPath numbered it. The two
        // loops must walk the same list in the same order: id 2 is the third network in both.
        if (i != IdOf(item))
            continue;
        r->currentNet = n;
        const ZoVec t = r->target;
        AIEdPathNode *near = aieditor_NearestNode(n, &t);
        // The nearest node becomes both selected and under at once, even if the target is outside
        // its circle; CameraTo then puts the target over it. An empty network gives null for both
        // and the camera stays.
        n->selected = n->under = near;
        CameraTo(near);
        break;
    }
    aieditor_CloseMenu(nullptr, nullptr);
}

void SelectPath(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    EduiMenu *m =
        eduiMenuCreate(220, 70, 240, 250, AIEditor.font, aieditor_DestroyMenuCb, "Select Path");
    if (!m || !r)
        return;
    int i = 0;
    for (AIEdPathNet *n = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); n;
         n = Next(&r->netUsed, n), i++)
        aieditor_AddCommand(m, n->name, PickPath, i);
    eduiMenuOpenOrFree(menu, m);
}

// The first of format's names for 1, 2, ... that taken refuses (the last tried when all are).
template <class Taken> void FreshName(char (&name)[24], const char *format, Taken taken) {
    // Counts up until a name is free: with NewPath1 and NewPath2 taken, the third try gives
    // NewPath3. The largest number has five digits, so both formats used here fit the 24
    // characters.
    for (int k = 1; k < 100000; k++) {
        std::snprintf(name, sizeof name, format, k);
        if (!taken(name))
            break;
    }
}

void CreatePath(EduiMenu *, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    char name[24];
    FreshName(name, "NewPath%d",
              [r](const char *n) { return NameInList<AIEdPathNet>(&r->netUsed, n); });
    // A null result means the pool of networks is used up. The current network is then kept and
    // the menu stays open.
    AIEdPathNet *net = aieditor_NewPathNet(name);
    if (!net)
        return;
    r->currentNet = net;
    aieditor_CloseMenu(nullptr, nullptr);
}

void DeletePathAnswer(EduiMenu *menu, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    // Any answer but yes closes only this question and leaves the menu that asked for it open.
    if (IdOf(item) != 1 || !r) {
        aieditor_DestroyMenuCommand(menu, item, 0);
        return;
    }
    AIEdPathNet *net = r->currentNet;
    // The level's own path is refused here as well as being left out of the menu by PathOptions.
    if (net && !net->levelPath) {
        aieditor_DropObjects(net);
        // Each pass deletes the head node, which takes it off the list, so the loop ends when the
        // list is empty. The nodes must go back to the shared pool before the network is wiped,
        // because the wipe also clears the list that holds them.
        while (AIEdPathNode *n = static_cast<AIEdPathNode *>(ZoListGetHead(&net->nodes)))
            aieditor_DeleteNode(n, net);
        ZoListRemove(&r->netUsed, net);
        std::memset(static_cast<void *>(net), 0, sizeof *net);
        ZoListAddTail(&r->netFree, net);
        // The first remaining network becomes current, or null when none is left. The update and
        // panel code accept a null network.
        r->currentNet = static_cast<AIEdPathNet *>(ZoListGetHead(&r->netUsed));
    }
    aieditor_CloseMenu(nullptr, nullptr);
}

// The delete question of paths and routes, under the menu that asked; its
// answers are 1 (yes) and 2 (no).
void AskDelete(EduiMenu *menu, const char *title, EduiCallback answer) {
    EduiMenu *m = eduiMenuCreate(240, 90, 240, 250, AIEditor.font, aieditor_DestroyMenuCb, title);
    if (!m)
        return;
    aieditor_AddCommand(m, "No", answer, 2);
    aieditor_AddCommand(m, "Yes", answer, 1);
    eduiMenuOpenOrFree(menu, m);
}

void DeletePath(EduiMenu *menu, EduiItem *, uint32_t) {
    AskDelete(menu, "Delete current path??", DeletePathAnswer);
}

void ToggleCnxType(EduiMenu *, EduiItem *item, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    const int k = int(IdOf(item));
    if (!net || !net->selected || !net->under || k < 0 || k >= AIEditorCnxTypes.count)
        return;
    AIEdNodeLink *ab = aieditor_LinkTo(net->selected, net->under);
    AIEdNodeLink *ba = aieditor_LinkTo(net->under, net->selected);
    if (!ab)
        return;
    const AIEditorCnxType &t = AIEditorCnxTypes.types[k];
    // Flips the flag on the end that leaves the selected node. For a type that holds both ways the
    // other end receives a copy, not a flip of its own, so ends that differed agree afterwards:
    // with this end clear and the other set, one toggle leaves both set.
    ab->flags ^= t.flag;
    if (t.bothWays && ba)
        ba->flags = (ba->flags & ~t.flag) | (ab->flags & t.flag);
    // The item's mark is taken from the link itself, so the menu shows the stored state.
    item->flags = (ab->flags & t.flag) ? (item->flags | EDUI_ITEM_SELECTED)
                                       : (item->flags & ~EDUI_ITEM_SELECTED);
}

void ToggleNeverOnPlatform(EduiMenu *, EduiItem *item, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    if (!net || !net->selected)
        return;
    AIEdPathNode *n = net->selected;
    // The item's id is the flag bit itself, unlike the connection toggles, whose id is an index.
    // Turning the flag on drops the platform at once; turning it off does not bring one back,
    // which waits for the next Attach of this node.
    n->flags ^= uint8_t(IdOf(item));
    if (n->flags & AIEDNODE_NEVER_ON_PLATFORM)
        n->platform = ZoHSpecial{};
    item->flags ^= EDUI_ITEM_SELECTED;
}

EduiMenu *PathOptions() {
    AIEditorRecord *r = R();
    EduiMenu *m = aieditor_OptionsMenu();
    if (!m)
        return nullptr;
    AIEdPathNet *net = r->currentNet;
    AIEdPathNode *sel = net ? net->selected : nullptr;
    aieditor_AddCommand(m, "Select Editor Mode", aieditor_SelectModeMenu);
    if (sel)
        aieditor_AddCommand(m, "Rename Node", RenameNode);
    aieditor_AddCommand(m, "Select Path Network", SelectPath);
    aieditor_AddCommand(m, "Save AI Data", aieditor_SaveAIData);
    aieditor_AddCommand(m, "Go To Player", aieditor_GoToPlayer);
    aieditor_AddCommand(m, "Move Player", aieditor_MovePlayer);
    aieditor_AddCommand(m, "Create Path Network", CreatePath);
    // The level's own path can be neither deleted nor renamed. Its levelPath mark is set from the
    // name when the network is made and is not worked out again.
    if (net && !net->levelPath) {
        aieditor_AddCommand(m, "Delete Path Network", DeletePath);
        aieditor_AddCommand(m, "Rename Path Network", RenamePath);
    }
    aieditor_AddToggle(m, "Solid Path Display", AIEDOPT_SOLID_PATHS);
    // Connection toggles appear only when the selected node is linked to the node under the
    // target, and they show the end that leaves the selected node. With no such link end is null
    // and the loop does not run.
    AIEdNodeLink *end = sel && net->under ? aieditor_LinkTo(sel, net->under) : nullptr;
    for (int k = 0; end && k < AIEditorCnxTypes.count; k++) {
        const AIEditorCnxType &t = AIEditorCnxTypes.types[k];
        if (EduiItem *item =
                eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(k)), &kColours,
                                     (end->flags & t.flag) ? 1 : 0, 0, ToggleCnxType, t.name))
            eduiMenuAddItem(m, item);
    }
    if (sel)
        if (EduiItem *item =
                eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(AIEDNODE_NEVER_ON_PLATFORM)),
                                     &kColours, (sel->flags & AIEDNODE_NEVER_ON_PLATFORM) ? 1 : 0,
                                     0, ToggleNeverOnPlatform, "Never On A Platform"))
            eduiMenuAddItem(m, item);
    aieditor_AddToggle(m, "Stop Platforms", AIEDOPT_STOP_PLATFORMS);
    aieditor_AddToggle(m, "Draw Wallsplines", AIEDOPT_DRAW_WALLSPLINES);
    aieditor_AddToggle(m, "Draw All Paths", AIEDOPT_DRAW_ALL_PATHS);
    aieditor_AddToggle(m, "Snap Height", AIEDOPT_SNAP_HEIGHT);
    aieditor_AddToggle(m, "Show Creatures", AIEDOPT_SHOW_CREATURES);
    if (EduiItem *item = eduiItemCreateToggle(nullptr, &kColours, AIEditor.nearClip ? 1 : 0, 0,
                                              aieditor_ToggleNearClip, "Near Clip At Cursor"))
        eduiMenuAddItem(m, item);
    return m;
}

void DeleteAnswer(EduiMenu *, EduiItem *item, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    AIEdPathNode *sel = net ? net->selected : nullptr;
    // The selection must still be the node under the target, the same condition under which
    // PathPad asks the question.
    if (IdOf(item) == 1 && sel && sel == net->under) {
        aieditor_DeleteNode(sel, net);
        aieditor_ReattachObjects(sel);
        net->selected = net->under = nullptr;
    }
    aieditor_CloseMenu(nullptr, nullptr);
}

void DisconnectAnswer(EduiMenu *, EduiItem *item, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    AIEdPathNode *sel = net ? net->selected : nullptr;
    if (IdOf(item) == 1 && sel && net->under && net->under != sel) {
        // Both ends are cleared together, taking their connection types and route bits with them.
        // Linking the two nodes again starts with neither.
        aieditor_Unlink(sel, net->under);
        aieditor_ReattachObjects(sel);
    }
    aieditor_CloseMenu(nullptr, nullptr);
}

EduiMenu *Question(const char *title, EduiCallback answer) {
    EduiMenu *m = eduiMenuCreate(200, 70, 240, 270, AIEditor.font, aieditor_CloseMenu, title);
    if (!m)
        return nullptr;
    // No is 0 here but 2 in AskDelete; yes is 1 in both. An answer callback should therefore test
    // for 1 and treat everything else as no.
    aieditor_AddCommand(m, "No", answer, 0);
    aieditor_AddCommand(m, "Yes", answer, 1);
    return m;
}

// The node moves to the cursor, riding what lies under it.
void MoveNode(AIEdPathNet *net, AIEdPathNode *n, bool all) {
    AIEditorRecord *r = R();
    // The old position has to be read before pos is overwritten, since the shift of the other
    // nodes is the difference between the two.
    const ZoVec was = n->pos;
    n->pos = r->cursor;
    Attach(n);
    aieditor_FollowNode(n);
    if (!all)
        return;
    // The rest of the network follows across the ground only, and every other node keeps its own
    // height. Moving the node from x 3 to x 5 adds 2 to each x, whatever the height of the cursor.
    const float dx = n->pos.x - was.x, dz = n->pos.z - was.z;
    for (AIEdPathNode *o = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); o;
         o = Next(&net->nodes, o)) {
        if (o == n)
            continue;
        o->pos.x += dx;
        o->pos.z += dz;
        aieditor_FollowNode(o);
    }
}

// ---- Routes ----

bool RouteInUse(const AIEdRoute &rt) {
    return rt.inUse & 1;
}

// The slot number is the pointer's offset in the array, so rt must belong to this same network. It
// is also the bit number used in node marks and link routes.
int RouteSlot(const AIEdPathNet *net, const AIEdRoute *rt) {
    return rt ? int(rt - net->routes) : -1;
}

// The next (or previous) slot in use, going round once.
AIEdRoute *StepRoute(AIEdPathNet *net, int dir) {
    // Forward starts after the current slot, backward before it. From slot 2 going forward the
    // order is 3, 4 and so on, round through 0 and 1, with 2 itself last, so a lone route is
    // returned again. With no current route, forward starts at slot 1 and reaches slot 0 last.
    const int cur = RouteSlot(net, net->route);
    int start;
    if (dir > 0)
        start = cur < 0 ? 1 : cur + 1;
    else
        start = cur <= 0 ? AIED_ROUTES - 1 : cur - 1;
    for (int i = 0; i < AIED_ROUTES; i++) {
        // Going backward the sum can be negative, and C++ remainders keep that sign. Adding the
        // slot count before the second remainder brings the index into range: -1 becomes the last
        // slot.
        const int s = ((start + dir * i) % AIED_ROUTES + AIED_ROUTES) % AIED_ROUTES;
        if (RouteInUse(net->routes[s]))
            return &net->routes[s];
    }
    return nullptr;
}

// Only occupied link slots count. The shift binds tighter than the mask, so this reads the single
// bit of the slot.
bool HasRouteLink(const AIEdPathNode *n, int slot) {
    for (const AIEdNodeLink &l : n->links)
        if (l.other && (l.routes >> slot & 1))
            return true;
    return false;
}

void CreateRoute(EduiMenu *, EduiItem *, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    if (!net)
        return;
    const int cur = RouteSlot(net, net->route);
    // The search runs round from the slot after the current one, or from slot 1 when no route is
    // current. If every slot is in use nothing is created and the menu stays open.
    const int start = cur < 0 ? 1 : cur + 1;
    AIEdRoute *slot = nullptr;
    for (int i = 0; i < AIED_ROUTES && !slot; i++) {
        AIEdRoute &rt = net->routes[(start + i) % AIED_ROUTES];
        if (!RouteInUse(rt))
            slot = &rt;
    }
    if (!slot)
        return;
    char name[24];
    FreshName(name, "route%d", [net](const char *n) {
        bool taken = false;
        for (const AIEdRoute &rt : net->routes)
            taken = taken || (RouteInUse(rt) && SameName(rt.name, n));
        return taken;
    });
    *slot = AIEdRoute{};
    // Set after the slot is wiped, because the wipe would clear it. The wipe also drops the users
    // and name of a route that held the slot before.
    slot->inUse = 1;
    CopyName(slot->name, name);
    net->route = slot;
    aieditor_CloseMenu(nullptr, nullptr);
}

void DestroyRouteAnswer(EduiMenu *menu, EduiItem *item, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    if (IdOf(item) != 1 || !net || !net->route) {
        aieditor_DestroyMenuCommand(menu, item, 0);
        return;
    }
    const int slot = RouteSlot(net, net->route);
    // Released before the search below, so the destroyed route cannot be picked as the new current
    // one.
    net->route->inUse = 0;
    // Clears this route's bit in every node and link, so a route created later in the same slot
    // starts with none of the old connections. For slot 3 the mask is 0xFFF7.
    const uint16_t keep = uint16_t(~(1u << slot));
    for (AIEdPathNode *n = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); n;
         n = Next(&net->nodes, n)) {
        n->marks &= keep;
        for (AIEdNodeLink &l : n->links)
            l.routes &= keep;
    }
    net->route = nullptr;
    // The loop runs on past a match, so the last one found stays: the nearest route in use before
    // the destroyed slot, going round. With slots 1, 3 and 5 in use, destroying 3 leaves 1
    // current. With none left the route stays null.
    for (int i = 1; i <= AIED_ROUTES; i++) {
        AIEdRoute &rt = net->routes[(slot + i) % AIED_ROUTES];
        if (RouteInUse(rt))
            net->route = &rt;
    }
    aieditor_CloseMenu(nullptr, nullptr);
}

void DestroyRoute(EduiMenu *menu, EduiItem *, uint32_t) {
    AskDelete(menu, "Delete current route??", DestroyRouteAnswer);
}

void FlipRouteUser(EduiMenu *, EduiItem *item, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    const int bit = int(IdOf(item));
    if (!net || !net->route || bit < 0 || bit > 63)
        return;
    // The constant is 64 bits wide because bit can reach 63, which a plain int shift could not
    // hold. The range test above keeps the shift defined.
    net->route->users ^= 1ull << bit;
    edpickMark(item, net->route->users >> bit & 1);
}

void RouteUsers(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEdPathNet *net = R() ? R()->currentNet : nullptr;
    if (!net || !net->route || !AISysHooks.RouteUserNameHook)
        return;
    EduiMenu *m = eduiMenuCreate(220, 70, 240, 250, AIEditor.font, aieditor_DestroyMenuCb,
                                 "Select route users");
    if (!m)
        return;
    const uint64_t users = net->route->users;
    int n = 0;
    // The hook is asked for names from 0 upward, and the first null ends the list. Each id is the
    // bit that FlipRouteUser will flip.
    for (; n < 64; n++) {
        const char *name = AISysHooks.RouteUserNameHook(uint8_t(n));
        if (!name)
            break;
        if (EduiItem *item = eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(n)), &kColours,
                                                  int(users >> n & 1), n + 1, FlipRouteUser, name))
            eduiMenuAddItem(m, item);
    }
    // Bit 63 stands for everyone, unless the hook named all 64 users and so already used that bit.
    // With three names the menu holds bits 0, 1 and 2 and then 63.
    if (n < 64)
        if (EduiItem *item =
                eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(63)), &kColours,
                                     int(users >> 63 & 1), 64, FlipRouteUser, "Everyone"))
            eduiMenuAddItem(m, item);
    eduiMenuOpenOrFree(menu, m);
}

EduiMenu *RouteOptions() {
    AIEdPathNet *net = R()->currentNet;
    EduiMenu *m = aieditor_OptionsMenu();
    if (!m)
        return nullptr;
    aieditor_AddCommand(m, "Select Editor Mode", aieditor_SelectModeMenu);
    aieditor_AddCommand(m, "Save AI Data", aieditor_SaveAIData);
    aieditor_AddCommand(m, "Create New Route", CreateRoute);
    if (net && net->route) {
        aieditor_AddCommand(m, "Rename Current Route", RenameRoute);
        aieditor_AddCommand(m, "Destroy Current Route", DestroyRoute);
        if (AISysHooks.RouteUserNameHook)
            aieditor_AddCommand(m, "Route Users", RouteUsers);
    }
    return m;
}

// The panel's lines below its title: dark, at the panel's scale.
void PanelFont(float sx, float sy) {
    if (ZoQFnt *font = ZoQFntDefault) {
        ZoQFntSetColour(font, 0x80000000u);
        ZoQFntSetScale(font, sx, sy);
    }
}

// Runs even when there is no current network, because both draw functions call it outside their
// panel test.
void DrawRest() {
    aieditor_DrawPaths();
    aieditor_DrawObjects();
}

// A network mode's update: nothing without a record or a pad; Square opens
// the mode's options; the mode's pad handling runs while a network is current.
void *NetModeUpdate(void *padWord, EduiMenu *(*options)(),
                    void *(*pad)(AIEditorRecord *r, AIEdPathNet *net, uint32_t held,
                                 uint32_t pressed)) {
    AIEditorRecord *r = R();
    auto *p = static_cast<ZoPad *>(padWord);
    if (!r || !p)
        return nullptr;
    const uint32_t held = p->buttons, pressed = p->pressed;
    // Square comes before everything else, so no other button acts in the update that opens the
    // menu. The menu is handed back as the result, as is a question raised by the pad function;
    // null means there is none.
    if (pressed & ZOPAD_SQUARE)
        return options();
    AIEdPathNet *net = r->currentNet;
    return net ? pad(r, net, held, pressed) : nullptr;
}

// A network mode's panel: its title about the current network's name, in
// the panel's font; null without a network.
AIEdPathNet *NetPanel(AIEditorRecord *r, int x, int y, float sx, float sy, const char *before,
                      const char *after) {
    AIEdPathNet *net = r->currentNet;
    if (!net)
        return nullptr;
    // Printed before PanelFont changes the colour and scale, so the title keeps the look the
    // caller set and only the lines after it take the panel's.
    aieditor_Print(x, y - 5, "%s\"%s\"%s", before, net->name, after);
    PanelFont(sx, sy);
    return net;
}

} // namespace

// ---- Nodes and links ----

AIEdNodeLink *aieditor_LinkTo(AIEdPathNode *from, const AIEdPathNode *to) {
    // The test on to matters: free slots hold a null other, so a null argument would otherwise
    // match the first free slot and return it as a link.
    if (!from || !to)
        return nullptr;
    for (AIEdNodeLink &l : from->links)
        if (l.other == to)
            return &l;
    return nullptr;
}

int aieditor_Link(AIEdPathNode *a, AIEdPathNode *b) {
    if (!a || !b || a == b || Linked(a, b))
        return 0;
    // Both slots are found before either is written. If one node is full, neither changes, which
    // keeps the rule that a link exists on both nodes or on neither.
    AIEdNodeLink *la = FreeSlot(a), *lb = FreeSlot(b);
    if (!la || !lb)
        return 0;
    *la = AIEdNodeLink{b, 0, 0};
    *lb = AIEdNodeLink{a, 0, 0};
    return 1;
}

void aieditor_Unlink(AIEdPathNode *a, AIEdPathNode *b) {
    AIEdNodeLink *la = aieditor_LinkTo(a, b), *lb = aieditor_LinkTo(b, a);
    // Does nothing unless both ends exist. Clearing a slot also makes it free for FreeSlot.
    if (la && lb) {
        *la = AIEdNodeLink{};
        *lb = AIEdNodeLink{};
    }
}

AIEdPathNode *aieditor_NewNode(AIEdPathNet *net, const ZoVec *at) {
    AIEditorRecord *r = R();
    // Null means no record, no network, a full network or an empty shared pool, so callers must
    // test it. The node is not linked, selected or attached to a platform here; that is left to
    // the caller.
    if (!r || !net || net->count >= AIED_NET_NODES)
        return nullptr;
    auto *n = static_cast<AIEdPathNode *>(ZoListGetHead(&r->nodeFree));
    if (!n)
        return nullptr;
    ZoListRemove(&r->nodeFree, n);
    std::memset(static_cast<void *>(n), 0, sizeof *n);
    n->pos = at ? *at : ZoVec{0.0f, 0.0f, 0.0f};
    n->radius = AISysNodeRadius;
    // The limits are offsets from the node's height, lower negative and upper positive, not
    // heights in the world.
    n->lower = -AISysNodeHeight;
    n->upper = AISysNodeHeight;
    // Read before the count goes up, so the first node of a network gets 0.
    n->index = net->count;
    ZoListAddTail(&net->nodes, n);
    net->count++;
    return n;
}

void aieditor_DeleteNode(AIEdPathNode *node, AIEdPathNet *net) {
    AIEditorRecord *r = R();
    if (!r || !node || !net)
        return;
    // The links are cut while the node is intact, so its neighbours do not keep pointers to a
    // record about to be reused. Unlink clears entries of this array in place, which does not
    // disturb the loop because the array never shrinks.
    for (AIEdNodeLink &l : node->links)
        if (l.other)
            aieditor_Unlink(node, l.other);
    // The node leaves the list before it is wiped and joins the free list after, because a list
    // record must not be cleared while it is still chained. The network's selected and under
    // pointers are dropped for the same reason.
    ZoListRemove(&net->nodes, node);
    net->count--;
    if (net->selected == node)
        net->selected = nullptr;
    if (net->under == node)
        net->under = nullptr;
    std::memset(static_cast<void *>(node), 0, sizeof *node);
    ZoListAddTail(&r->nodeFree, node);
}

AIEdPathNet *aieditor_NewPathNet(const char *name) {
    AIEditorRecord *r = R();
    if (!r)
        return nullptr;
    auto *net = static_cast<AIEdPathNet *>(ZoListGetHead(&r->netFree));
    if (!net)
        return nullptr;
    ZoListRemove(&r->netFree, net);
    // Wiping gives a network with no nodes, routes or selection. It is not made current; callers
    // do that themselves.
    std::memset(static_cast<void *>(net), 0, sizeof *net);
    CopyName(net->name, name);
    net->levelPath = SameName(net->name, "LevelPath") ? 1 : 0;
    ZoListAddTail(&r->netUsed, net);
    return net;
}

namespace {

// The qualifying node nearest the target across XZ, the first of equals;
// with withinRadius only one whose circle holds the target.
AIEdPathNode *ClosestNode(AIEdPathNet *net, const ZoVec *target, bool withinRadius) {
    if (!net || !target)
        return nullptr;
    AIEdPathNode *best = nullptr;
    float bestD = 0.0f;
    for (AIEdPathNode *n = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); n;
         n = Next(&net->nodes, n)) {
        if (!Qualifies(n, *target))
            continue;
        const float d = XZDistSq(n->pos, *target);
        // A radius of 0.5 is compared as 0.25, so a node 0.4 away (0.16) holds the target. The
        // comparison is strict, so a target exactly on the circle is outside.
        if ((!withinRadius || d < n->radius * n->radius) && (!best || d < bestD)) {
            best = n;
            bestD = d;
        }
    }
    return best;
}

} // namespace

// Null means the target stands in no node's circle; PathPad takes that as room to create a node.
AIEdPathNode *aieditor_NodeUnder(AIEdPathNet *net, const ZoVec *target) {
    return ClosestNode(net, target, true);
}

// Ignores the radius but not the height test, so a node far above or below the target is passed
// over and the result can be null even in a network with nodes.
AIEdPathNode *aieditor_NearestNode(AIEdPathNet *net, const ZoVec *target) {
    return ClosestNode(net, target, false);
}

AIEdPathNet *aieditor_FindPathNet(const char *name) {
    AIEditorRecord *r = R();
    if (!r)
        return nullptr;
    if (name)
        for (AIEdPathNet *n = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); n;
             n = Next(&r->netUsed, n))
            if (SameName(n->name, name))
                return n;
    // A null or unknown name falls back to the current network, so a result does not prove that
    // the name was found, and it can still be null.
    return r->currentNet;
}

// Gives each node its list position again. Deleting leaves gaps: after removing the middle one of
// nodes 0, 1 and 2, the list holds 0 and 2 until this makes it 0 and 1.
void aieditor_RenumberNodes() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    for (AIEdPathNet *net = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); net;
         net = Next(&r->netUsed, net)) {
        uint16_t i = 0;
        for (AIEdPathNode *n = Next(&net->nodes, static_cast<AIEdPathNode *>(nullptr)); n;
             n = Next(&net->nodes, n))
            n->index = i++;
    }
}

// ---- Path mode ----

void aieditor_PathInit() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    // The lists are emptied before the records are wiped and chained again, so pointers into the
    // old networks and nodes are worthless after this call. Edits not yet saved are lost with
    // them.
    r->netFree = r->netUsed = r->nodeFree = ZoList{};
    for (AIEdPathNet &n : r->nets) {
        std::memset(static_cast<void *>(&n), 0, sizeof n);
        ZoListAddTail(&r->netFree, &n);
    }
    for (AIEdPathNode &n : r->nodes) {
        std::memset(static_cast<void *>(&n), 0, sizeof n);
        ZoListAddTail(&r->nodeFree, &n);
    }
    r->currentNet = nullptr;
    const AIPathNetwork *rt = r->level ? r->level->network : nullptr;
    if (rt && rt->paths) {
        for (int p = 0; p < rt->num_paths; p++) {
            const AIPath *path = rt->paths[p];
            // One byte longer than the name and zeroed, so a path name that fills all its
            // characters still ends.
            char name[AIED_NAME_SIZE + 1] = {};
            if (path)
                __builtin_memcpy(name, path->name, AIED_NAME_SIZE);
            AIEdPathNet *net = aieditor_NewPathNet(name);
            // A missing path still takes up a network with an empty name, so later paths keep
            // their positions.
            if (!net || !path)
                continue;
            // A route keeps its slot number from the level, which lets the node and connection
            // bits be copied below without renumbering.
            for (int k = 0; k < path->num_routes && k < AIED_ROUTES && path->routes; k++) {
                const AIRoute &src = path->routes[k];
                AIEdRoute &dst = net->routes[k];
                dst.inUse = 1;
                CopyName(dst.name, src.name);
                dst.users = src.user_list;
            }
            // Maps the level's node numbers to editor nodes, because connections name their ends
            // by number. Nodes that could not be made stay null, and their connections are
            // skipped.
            AIEdPathNode *made[256] = {};
            for (int i = 0; i < path->num_nodes && path->nodes; i++) {
                const AIPathNode &s = path->nodes[i];
                AIEdPathNode *n = aieditor_NewNode(net, &s.pos);
                if (!n)
                    break;
                made[i] = n;
                n->radius = s.radius;
                // The level stores floor and ceiling as world heights, the editor as offsets. A
                // node at 10 with floor 8 and ceiling 13 gets lower -2 and upper 3.
                n->lower = s.floor_y - s.pos.y;
                n->upper = s.ceil_y - s.pos.y;
                n->flags = s.state_flags & AIEDNODE_NEVER_ON_PLATFORM;
                n->platform = s.special;
                n->local = s.special_offset;
                n->marks = s.exit_bits;
                if (s.name)
                    CopyName(n->name, s.name);
            }
            for (int c = 0; c < path->num_cnx && path->cnx; c++) {
                const AIPathCnx &k = path->cnx[c];
                AIEdPathNode *a = made[k.node_a], *b = made[k.node_b];
                if (!a || !b)
                    continue;
                // The result is ignored because a pair may already be linked by an earlier
                // connection. The lookups that follow tell whether a link exists. For a repeated
                // pair the later flags replace the earlier ones while the route bits add up.
                aieditor_Link(a, b);
                AIEdNodeLink *la = aieditor_LinkTo(a, b), *lb = aieditor_LinkTo(b, a);
                if (!la || !lb)
                    continue;
                la->flags = k.saved_flags_ab & ~AICNX_NODE_HIDDEN;
                lb->flags = k.saved_flags_ba & ~AICNX_NODE_HIDDEN;
                la->routes |= k.route_bits;
                lb->routes |= k.route_bits;
            }
        }
    } else {
        aieditor_NewPathNet("LevelPath");
    }
    // A stored path name must match a network, or none is current; there is no fall back to the
    // first one. Only an empty name selects the head of the list.
    if (AIEditor.pathName[0]) {
        r->currentNet = nullptr;
        for (AIEdPathNet *n = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); n;
             n = Next(&r->netUsed, n))
            if (SameName(n->name, AIEditor.pathName)) {
                r->currentNet = n;
                break;
            }
    } else {
        r->currentNet = static_cast<AIEdPathNet *>(ZoListGetHead(&r->netUsed));
    }
    aieditor_RenumberNodes();
    // Starts on the lowest slot in use, and stays null when the network has no routes.
    if (AIEdPathNet *net = r->currentNet) {
        net->route = nullptr;
        for (AIEdRoute &rt2 : net->routes)
            if (RouteInUse(rt2)) {
                net->route = &rt2;
                break;
            }
    }
}

namespace {

void *PathPad(AIEditorRecord *r, AIEdPathNet *net, uint32_t held, uint32_t pressed) {
    const ZoVec target = r->target;
    net->under = aieditor_NodeUnder(net, &target);
    if (held & ZOPAD_CROSS) {
        // Creation and selection need a fresh press, moving only a held button. One press over
        // another node therefore selects it, and holding on then drags it.
        if (!net->under && (pressed & ZOPAD_CROSS)) {
            AIEdPathNode *old = net->selected;
            AIEdPathNode *n = aieditor_NewNode(net, &r->cursor);
            if (n) {
                if (old) {
                    n->radius = old->radius;
                    n->lower = old->lower;
                    n->upper = old->upper;
                    // The new node has free slots and no links, so this fails when the old node is
                    // full. The new node is then given back, which means that creating with a
                    // selection never leaves an unconnected node behind.
                    if (!aieditor_Link(n, old)) {
                        aieditor_DeleteNode(n, net);
                        n = nullptr;
                    }
                }
                if (n) {
                    Attach(n);
                    net->selected = n;
                }
            }
        } else if (net->under && (pressed & ZOPAD_CROSS)) {
            net->selected = net->under;
            CameraTo(net->under);
        } else if (net->under && net->under == net->selected) {
            MoveNode(net, net->selected, (held & ZOPAD_L3) != 0);
        }
    }
    if ((pressed & ZOPAD_CIRCLE) && net->selected && net->under && net->under != net->selected) {
        if (Linked(net->selected, net->under))
            return Question("Disconnect current path node??", DisconnectAnswer);
        // The camera moves to the far node but the selection stays, so several nodes can be joined
        // to the same one in turn.
        if (aieditor_Link(net->selected, net->under))
            CameraTo(net->under);
    }
    if ((pressed & ZOPAD_TRIANGLE) && net->selected && net->selected == net->under)
        return Question("Delete current path node??", DeleteAnswer);
    if (pressed & ZOPAD_SELECT) {
        if (!(AIEditor.options & AIEDOPT_DRAW_ALL_PATHS)) {
            net->selected = aieditor_NearestNode(net, &target);
            CameraTo(net->selected);
        } else {
            AIEdPathNode *best = nullptr;
            AIEdPathNet *bestNet = nullptr;
            float bestD = 0.0f;
            // With every path drawn, the nearest node is sought in all networks, and the pick may
            // change the current one. Comparing each network's nearest node is enough to find the
            // nearest of all.
            for (AIEdPathNet *n = Next(&r->netUsed, static_cast<AIEdPathNet *>(nullptr)); n;
                 n = Next(&r->netUsed, n)) {
                AIEdPathNode *c = aieditor_NearestNode(n, &target);
                if (!c)
                    continue;
                const float d = XZDistSq(c->pos, target);
                if (!best || d < bestD) {
                    best = c;
                    bestNet = n;
                    bestD = d;
                }
            }
            if (best) {
                // The network being left loses its selection. The local net is changed along with
                // the current one, so the rest of this update edits the network just picked.
                if (bestNet != net && r->currentNet)
                    r->currentNet->selected = nullptr;
                r->currentNet = net = bestNet;
                net->selected = best;
                CameraTo(best);
            }
        }
    }
    AIEdPathNode *sel = net->selected;
    if (sel && sel == net->under) {
        r->flags |= AIEDFLAG_SELECTED_UNDER;
        if (held & ZOPAD_LEFT) {
            // Applied on each update while the button is held, so the change is proportional: 1.0
            // becomes 0.99 and then 0.9801.
            sel->radius *= 0.99f;
        } else if (held & ZOPAD_RIGHT) {
            sel->radius *= 1.01f;
        }
        if (held & (ZOPAD_LEFT | ZOPAD_RIGHT)) {
            if (sel->radius < kMinRadius)
                sel->radius = kMinRadius;
            Attach(sel);
            aieditor_FollowNode(sel);
        }
        if (AIEditor.options & AIEDOPT_SOLID_PATHS) {
            if (held & ZOPAD_UP) {
                r->flags |= AIEDFLAG_HOLD_CAMERA;
                // L1 raises the limit and L2 lowers it, for the ceiling here and the floor below.
                // As the floor is negative, raising it means a factor under 1: -2.0 becomes -1.9.
                // The clamps keep the ceiling above the node and the floor under it.
                if (held & ZOPAD_L1)
                    sel->upper *= 1.05f;
                else if (held & ZOPAD_L2)
                    sel->upper *= 0.95f;
                if (sel->upper < kMinLimit)
                    sel->upper = kMinLimit;
            }
            if (held & ZOPAD_DOWN) {
                r->flags |= AIEDFLAG_HOLD_CAMERA;
                if (held & ZOPAD_L1)
                    sel->lower *= 0.95f;
                else if (held & ZOPAD_L2)
                    sel->lower *= 1.05f;
                if (sel->lower > -kMinLimit)
                    sel->lower = -kMinLimit;
            }
        }
    } else {
        r->flags &= ~AIEDFLAG_SELECTED_UNDER;
    }
    // Up and down step through the nodes only when solid display is off, as they edit the height
    // limits when it is on. Stepping past the end leaves nothing selected, and the next press
    // starts again from the head or the tail.
    if (!(AIEditor.options & AIEDOPT_SOLID_PATHS)) {
        if (pressed & ZOPAD_UP) {
            net->selected = net->selected ? Next(&net->nodes, net->selected)
                                          : static_cast<AIEdPathNode *>(ZoListGetHead(&net->nodes));
            CameraTo(net->selected);
        } else if (pressed & ZOPAD_DOWN) {
            net->selected = net->selected ? Prev(&net->nodes, net->selected)
                                          : static_cast<AIEdPathNode *>(ZoListGetTail(&net->nodes));
            CameraTo(net->selected);
        }
    }
    // The camera or the selection may have changed since the node under the target was looked up
    // at the start, so both it and the flag are brought up to date last.
    SetNodeUnder(net);
    return nullptr;
}

} // namespace

void *aieditor_PathUpdate(void *padWord) {
    return NetModeUpdate(padWord, PathOptions, PathPad);
}

void aieditor_PathDraw(int x, int y, float sx, float sy) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    // The help lines follow the same cases as PathPad: the selected node under the target, no node
    // there, or another node. A change to the buttons there needs the matching change here.
    if (AIEdPathNet *net = NetPanel(r, x, y, sx, sy, "AI Path Editor: ", "")) {
        AIEdPathNode *sel = net->selected;
        if (sel && sel->name[0])
            aieditor_Print(x, y + 15, "\"%s\" %d nodes", sel->name, net->count);
        else
            aieditor_Print(x, y + 15, "%d nodes", net->count);
        aieditor_Print(x, y + 30, "SQR - Sub menu");
        aieditor_Print(x, y + 45, "SELECT - Select nearest");
        if (sel && sel == net->under) {
            aieditor_Print(x, y + 60, "X - Move selected");
            aieditor_Print(x, y + 75, "TRI - Delete selected");
            aieditor_Print(x, y + 105, "LRIGHT - Increase radius, %.2f", double(sel->radius));
            aieditor_Print(x, y + 120, "LLEFT - Decrease radius");
        } else if (!net->under) {
            aieditor_Print(x, y + 60, "X - Create");
        } else {
            aieditor_Print(x, y + 60, "X - Select");
            aieditor_Print(x, y + 90, "O - Link/unlink to selected");
        }
    }
    DrawRest();
}

// ---- Route mode ----

namespace {

void *RoutePad(AIEditorRecord *r, AIEdPathNet *net, uint32_t held, uint32_t pressed) {
    if (pressed & ZOPAD_UP)
        net->route = StepRoute(net, 1);
    else if (pressed & ZOPAD_DOWN)
        net->route = StepRoute(net, -1);
    // Without a route there is no slot to edit, so nothing below may run. StepRoute gives null
    // only when no slot is in use.
    if (!net->route)
        return nullptr;
    const int slot = RouteSlot(net, net->route);
    const ZoVec target = r->target;
    net->under = aieditor_NodeUnder(net, &target);
    if ((held & ZOPAD_CROSS) && (pressed & ZOPAD_CROSS) && net->under) {
        net->selected = net->under;
        CameraTo(net->under);
    }
    if ((pressed & ZOPAD_CIRCLE) && net->selected && net->under && net->under != net->selected) {
        AIEdNodeLink *su = aieditor_LinkTo(net->selected, net->under);
        AIEdNodeLink *us = aieditor_LinkTo(net->under, net->selected);
        if (su && us) {
            // Flips this route's bit on both ends of an existing link; unlinked nodes are left
            // alone. The selection then moves to the far node, so a route can be laid by going
            // from node to node and pressing circle at each.
            su->routes ^= uint16_t(1u << slot);
            us->routes ^= uint16_t(1u << slot);
            net->selected = net->under;
            CameraTo(net->under);
        }
    }
    // A node can be marked only if one of its links belongs to the route. The mark is one bit for
    // each route, loaded from the level's exit_bits.
    if ((pressed & ZOPAD_TRIANGLE) && net->under && HasRouteLink(net->under, slot))
        net->under->marks ^= uint16_t(1u << slot);
    if (pressed & ZOPAD_SELECT) {
        net->selected = aieditor_NearestNode(net, &target);
        CameraTo(net->selected);
    }
    SetNodeUnder(net);
    return nullptr;
}

} // namespace

void *aieditor_RouteUpdate(void *padWord) {
    return NetModeUpdate(padWord, RouteOptions, RoutePad);
}

void aieditor_RouteDraw(int x, int y, float sx, float sy) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    if (AIEdPathNet *net = NetPanel(r, x, y, sx, sy, "Edit Routes (Path = ", ")")) {
        // The route can be null here even after a step, and its name is read only when there is
        // one.
        if (net->route)
            aieditor_Print(x, y + 15, "\"%s\"", net->route->name);
        else
            aieditor_Print(x, y + 15, "NO ROUTES AVAILABLE");
        if (net->selected) {
            aieditor_Print(x, y + 30, "SQR - Sub menu");
            aieditor_Print(x, y + 45, "SELECT - Select nearest");
            if (net->under && net->under != net->selected) {
                aieditor_Print(x, y + 60, "X - Select");
                aieditor_Print(x, y + 90, "O - Add/remove cnx to route.");
            }
        }
    }
    DrawRest();
}

void aieditor_OpenRename(EduiMenu *menu, const char *title, const char *label, const char *current,
                         EduiCallback accepted) {
    OpenRename(menu, title, label, current, accepted);
}

EduiMenu *aieditor_Question(const char *title, EduiCallback answer) {
    return Question(title, answer);
}
