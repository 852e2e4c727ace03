// The creatures' debug text: above each visible creature its script, state,
// action and animation; the creature sets' lines of the manager; and the
// small text box the game's debug displays share.
#include <cstdarg>
#include <cstdio>

#include "CreatureManager.h"
#include "creature.h"
#include "game/framework/debugdraw.h"
#include "game/framework/gamesys.h"
#include "zocamera.h"
#include "zoqfnt.h"
#include "zorndr2d.h"

namespace {

// All four bytes are equal, so the value reads the same in either channel order.
constexpr uint32_t kGrey = 0x80808080u;
constexpr float kDebugScale = 0.75f;

// The group record holds its name as an offset into the definition's string block. A missing
// record, definition or block gives an empty string instead of null, so the result can go straight
// to a %s.
const char *GroupName(const CHARINST *inst, const CHARANIMSTATE &layer) {
    if (!layer.groupRec || !inst->def || !inst->def->strings)
        return "";
    return inst->def->strings + layer.groupRec->name;
}

// Quick-font modes for the creature text; restored when it goes.
struct DebugFontScope {
    // The pushes here and the pops in the destructor are in opposite order and must stay paired,
    // or the modes would leak into text printed later.
    DebugFontScope() {
        ZoQFntPushMode(2);
        ZoQFntPushCoordMode(1);
        ZoQFntSetRenderState(ZoQFntDefault);
        ZoQFntSetScale(ZoQFntDefault, kDebugScale, kDebugScale);
        ZoQFntSetColour(ZoQFntDefault, kGrey);
    }
    ~DebugFontScope() {
        ZoQFntPopCoordMode();
        ZoQFntPopMode();
    }
    // A copy would pop both modes a second time.
    DebugFontScope(const DebugFontScope &) = delete;
    DebugFontScope &operator=(const DebugFontScope &) = delete;
};

} // namespace

// Writes three lines, plus a fourth when an animation group is playing, and returns the count. The
// caller's array needs room for four rows; longer text is cut to CREATURE_DEBUG_LINE. Every
// pointer on the way to a name is tested, so a creature without a script still gets its lines.
int CreatureDebugLines(const Creature *rec, char lines[][CREATURE_DEBUG_LINE]) {
    const AIScriptInst &inst = rec->ai.inst;
    int n = 0;
    std::snprintf(lines[n++], CREATURE_DEBUG_LINE, "script %s",
                  inst.script && inst.script->name ? inst.script->name : "");
    std::snprintf(lines[n++], CREATURE_DEBUG_LINE, "state %s",
                  inst.state && inst.state->name ? inst.state->name : "");
    std::snprintf(lines[n++], CREATURE_DEBUG_LINE, "action %s",
                  inst.action && inst.action->row && inst.action->row->name ? inst.action->row->name
                                                                            : "None");
    const CHARINST *ci = rec->charInst;
    // A negative group means nothing plays on the current layer, so the line is left out. With the
    // groups walk and run, time 0.25 and lockBefore 0.5 it reads "walk (run) LOCKED t:0.25"; from
    // 0.5 on, LOCKED goes.
    if (ci && ci->cur.group >= 0)
        std::snprintf(lines[n++], CREATURE_DEBUG_LINE, "%s (%s)%s t:%.2f", GroupName(ci, ci->cur),
                      GroupName(ci, ci->next), ci->cur.time < ci->cur.lockBefore ? " LOCKED" : "",
                      static_cast<double>(ci->cur.time));
    return n;
}

// On false, x and y are left unset. The results are in the units the quick font prints in: a
// projected point of 32768, 32768 is the middle, x = 320 * 16 = 5120 and y = 240 * 8 = 1920.
bool CreatureDebugAnchor(const Creature *rec, float *x, float *y) {
    const VuVec &c = rec->terr.centre;
    const VuVec at{c.x, c.y - rec->terr.localOffset.y, c.z, 1.0f};
    VuVec s;
    ZoCameraPoints4ToScreen(&s, &at, 1, nullptr);
    // The negated test also turns away a w that is not a number.
    if (!(s.w > 0.3f))
        return false;
    *x = ((s.x - 32768.0f) * 0.078125f + 320.0f) * 16.0f;
    *y = ((s.y - 32768.0f) * 0.0585937f + 240.0f) * 8.0f;
    return true;
}

void Creature::DebugDisplay(Creature *rec) {
    // Comes before the visibility tests, so a hidden creature refreshes the switch as well.
    // Turning it on also turns on the general debug display; turning it off leaves that one as it
    // is.
    GameSys.creatureDebug = GenFlags[GF_CreatureDebug1];
    if (GameSys.creatureDebug)
        GameSys.debugDisplay = 1;
    if (!GameSys.creatureDebug || !rec->onScreen || !(rec->aiBody.flags & CREATURE_AI_ACTIVE) ||
        rec->aiBody.dead)
        return;
    float x, y;
    if (!CreatureDebugAnchor(rec, &x, &y))
        return;
    DebugFontScope font; // only around text that is printed
    char lines[CREATURE_DEBUG_LINES][CREATURE_DEBUG_LINE];
    const int n = CreatureDebugLines(rec, lines);
    // y stays a float and is cut to an integer just for printing, so the fractions of the line
    // height are not lost from line to line.
    const float step = ZoQFntGetHeight(ZoQFntDefault);
    for (int i = 0; i < n; i++, y += step)
        ZoQFntPrintf(ZoQFntDefault, static_cast<int>(x), static_cast<int>(y), 2, "%s", lines[i]);
}

void CreatureListDebugDisplay(Creature *first) {
    for (Creature *c = first; c; c = c->link.next)
        Creature::DebugDisplay(c);
}

// Returns 1 when a line was written. For a set that is not active, or a number outside 1 to
// CREATURESET_COUNT - 1, it returns 0 and leaves out untouched.
int CreatureSetDebugLine(const CreatureManager *mgr, int set, char *out, int size) {
    if (set < 1 || set >= CREATURESET_COUNT)
        return 0;
    const CreatureSet &s = mgr->sets[set];
    if (CreatureSetState(&s) != CREATURESET_ACTIVE)
        return 0;
    // One buffer per condition, because all three texts are needed at once by the single print
    // below.
    char a[40], d[40], r[40];
    std::snprintf(out, size, "Set %d - a(%s), d(%s), r(%s)=%d", set,
                  CreatureSetConditionText(&s.Activate, a),
                  CreatureSetConditionText(&s.Deactivate, d),
                  CreatureSetConditionText(&s.Respawn, r), (s.Flags & CREATURESET_RESPAWN) ? 1 : 0);
    return 1;
}

// The text switch comes first, so with text off the creature list is not walked and
// GameSys.creatureDebug keeps its last value.
void CreatureManager::DebugDisplay() {
    if (GameSys.debugTextOff)
        return;
    CreatureListDebugDisplay(creatures.head);
    if (!GenFlags[GF_CreatureSet])
        return;
    ZoQFntSetScale(ZoQFntDefault, kDebugScale, kDebugScale);
    ZoQFntSetColour(ZoQFntDefault, kGrey);
    // y moves on just after a printed line, so the active sets stack without gaps for the others.
    float y = 50.0f;
    for (int set = 1; set < CREATURESET_COUNT; set++) {
        char line[160];
        if (!CreatureSetDebugLine(this, set, line, sizeof line))
            continue;
        ZoQFntSetPos(ZoQFntDefault, 350.0f, y, 0.0f);
        ZoQFntPrint(ZoQFntDefault, line);
        y += ZoQFntGetHeight(ZoQFntDefault);
    }
}

// With x 300 and width 100, alignment 1 gives 200 (text ends at x), 2 gives 250 (centred) and
// other values give 300.
int DebugTextBoxLeft(int x, int width, int alignment) {
    return alignment == 1 ? x - width : alignment == 2 ? x - width / 2 : x;
}

// Takes printf arguments; text beyond 255 characters is cut.
void DebugTextBox(int x, int y, int alignment, uint32_t colour, const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ZoQFnt *font = ZoQFntDefault;
    if (!font)
        return;
    const int width = static_cast<int>(ZoQFntStrWidth(font, text));
    x = DebugTextBoxLeft(x, width, alignment);
    // The box goes first so the text lands on top of it. It is 64 wider than the text, and as the
    // alignment counts the text alone, the extra lies on the right.
    ZoRndr2DRect(x, y, width + 64, static_cast<int>(ZoQFntGetHeight(font)), colour, nullptr);
    ZoQFntSetRenderState(font);
    // The font places text by its baseline, so the baseline's distance is added to the box's top
    // edge.
    ZoQFntSetPos(font, static_cast<float>(x), static_cast<float>(y) + ZoQFntGetBaseline(font),
                 0.0f);
    ZoQFntPrint(font, text);
}
