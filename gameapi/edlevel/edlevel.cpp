#include "gameapi/edlevel/edlevel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "gameapi/edtools/edui.h"

EdLevel TheEdLevel;

namespace {
struct ButtonName {
    uint32_t bit;
    const char *name;
};
constexpr ButtonName kButtons[] = {
    {0x1000, "D-Up"},   {0x4000, "D-Down"}, {0x8000, "D-Left"}, {0x2000, "D-Right"},
    {0x10, "Triangle"}, {0x40, "Cross"},    {0x80, "Square"},   {0x20, "Circle"},
    {0x4, "L1"},        {0x1, "L2"},        {0x8, "R1"},        {0x2, "R2"},
    {0x200, "L3"},      {0x400, "R3"},      {0x800, "START"},   {0x100, "SELECT"},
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

void EdLevelAddHelp(EdLevel *l, int priority, uint32_t buttons, const char *text) {
    for (int bit = 0; bit < EDLEVEL_LINES; bit++) {
        if (!(buttons >> bit & 1) || l->helpPriority[bit] >= priority)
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
