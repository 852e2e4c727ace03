#include "gameapi/edlevel/edlevel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "gameapi/edtools/edui.h"
#include "zopadbuttons.h"

EdLevel TheEdLevel;

namespace {
struct ButtonName {
    uint32_t bit;
    const char *name;
};
constexpr ButtonName kButtons[] = {
    {ZOPAD_UP, "D-Up"},
    {ZOPAD_DOWN, "D-Down"},
    {ZOPAD_LEFT, "D-Left"},
    {ZOPAD_RIGHT, "D-Right"},
    {ZOPAD_TRIANGLE, "Triangle"},
    {ZOPAD_CROSS, "Cross"},
    {ZOPAD_SQUARE, "Square"},
    {ZOPAD_CIRCLE, "Circle"},
    {ZOPAD_L1, "L1"},
    {ZOPAD_L2, "L2"},
    {ZOPAD_R1, "R1"},
    {ZOPAD_R2, "R2"},
    {ZOPAD_L3, "L3"},
    {ZOPAD_R3, "R3"},
    {ZOPAD_START, "START"},
    {ZOPAD_SELECT, "SELECT"},
};
} // namespace

void EdLevelReset() {
    TheEdLevel.~EdLevel();
    new (&TheEdLevel) EdLevel{};
    TheEdLevel.cameraEnabled = 1;
    TheEdLevel.menuEnabled = 1;
    for (const ButtonName &b : kButtons)
        TheEdLevel.buttonNames[__builtin_ctz(b.bit)] = b.name;
}

void EdLevelBeginFrame(EdLevel *l) {
    l->textUsed = 0;
    for (int i = 0; i < EDLEVEL_LINES; i++) {
        l->infoLines[i] = nullptr;
        l->helpLines[i] = nullptr;
        l->helpPriority[i] = 0;
    }
}

const char *EdLevelAddText(EdLevel *l, const char *s) {
    const int n = int(strlen(s)) + 1;
    if (l->textUsed + n > EDLEVEL_TEXT)
        return nullptr;
    char *copy = l->text + l->textUsed;
    memcpy(copy, s, size_t(n));
    l->textUsed += n;
    return copy;
}

void EdLevelAddHelp(EdLevel *l, int priority, uint32_t mask, const char *text) {
    for (int bit = 0; bit < EDLEVEL_LINES; bit++) {
        if (!(mask & (1u << bit)) || l->helpPriority[bit] >= priority)
            continue;
        char line[128];
        snprintf(line, sizeof line, "%s %s", l->buttonNames[bit] ? l->buttonNames[bit] : "", text);
        if (const char *copy = EdLevelAddText(l, line)) {
            l->helpLines[bit] = copy;
            l->helpPriority[bit] = priority;
        }
    }
}

void EdLevelAddInfo(EdLevel *l, const char *s) {
    for (const char *&line : l->infoLines) {
        if (!line) {
            line = EdLevelAddText(l, s);
            return;
        }
    }
}

void EdLevelMenuClose(EduiMenu *menu, EduiMenu *) {
    if (TheEdLevel.rootMenu == menu)
        TheEdLevel.rootMenu = nullptr;
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}

void EdLevelMenuDone(EduiMenu *menu) {
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}
