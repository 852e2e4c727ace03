// Word reading shared by the engine's script conditions and actions.
#include <cstdio>

#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/ai/aisys/aisys_rows_local.h"

#include "zoplane.h"
#include "zostring.h"

// The name may match anywhere in the word and the separator is not checked. For "speed=2.5" and
// "speed" the pointer skips five characters to "=" and returns "2.5"; "speed=" returns an empty
// string, not null.
const char *AIWordValue(const char *word, const char *name) {
    const char *at = word && name ? ZoStrIStr(word, name) : nullptr;
    if (!at)
        return nullptr;
    at += ZoStrLen(name);
    return *at ? at + 1 : nullptr; // one separator, then the value
}

int AIWordIs(const char *word, const char *keyword) {
    return word && keyword && ZoStrICmp(word, keyword) == 0;
}

int AIWordHas(const char *word, const char *keyword) {
    return word && keyword && ZoStrIStr(word, keyword) != nullptr;
}

// When the name is missing, value is left as it was, so callers can preset a default.
int AIWordFloat(AICreature *ai, AIScriptInst *inst, const char *word, const char *name,
                float *value) {
    const char *text = AIWordValue(word, name);
    if (!text)
        return 0;
    *value = AIScriptParamFloat(ai, inst, text);
    return 1;
}

int AITimeRangeWord(AICreature *ai, AIScriptInst *inst, const char *word, float *minTime,
                    float *maxTime) {
    return AIWordFloat(ai, inst, word, "mintime", minTime) ||
           AIWordFloat(ai, inst, word, "maxtime", maxTime);
}

AILocator *AIFindNamedLocator(AILevelData *level, const char *base, const AILocatorName *mods,
                              const AIBody *body) {
    if (!base)
        return nullptr;
    // Longer names than a locator's 16 characters cannot match; the buffer
    // only has to hold them truncated.
    char name[64];
    // The first modifier that can be met wins, and one the body cannot satisfy falls through to
    // the next. With base "door", a name_index of 3 gives "door_3"; indexed without a body but
    // with random 4 gives one of four numbered names; with nothing usable the base stands alone.
    if (mods->indexed && body && body->name_index != -1)
        std::snprintf(name, sizeof name, "%s_%d", base, body->name_index);
    else if (mods->personal && body && body->name)
        std::snprintf(name, sizeof name, "%s_%s", base, body->name);
    else if (mods->random != 0)
        std::snprintf(name, sizeof name, "%s_%d", base, ZoRandMinStd(nullptr) % mods->random);
    else
        std::snprintf(name, sizeof name, "%s", base);
    return AISysFindLocator(level, name);
}
