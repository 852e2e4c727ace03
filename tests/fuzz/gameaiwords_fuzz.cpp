// The game's AI script words: the input's first byte picks a row of the
// game's condition or action table, the rest is cut at spaces into at most
// 16 words of at most 63 characters, as the script loader hands them. The
// row runs on a creature record of its own (first call, then two more), and
// the connection controllers' frame text is read from the whole input.
#include <cstring>
#include <string>
#include <vector>

#include "game/creatures/creature.h"
#include "game/creatures/gameaigroups.h"
#include "game/creatures/gameaiscript.h"
#include "game/creatures/gameaiscript_local.h"
#include "game/framework/gamesys.h"
#include "harness.h"

namespace {

std::vector<std::string> words;
std::string whole;
int pick;

void Run() {
    static Creature creature;
    static CreatureDef def;
    creature = Creature{};
    def = CreatureDef{};
    for (CreatureAttackDef &a : def.AttackSlots)
        a.Bullet = -1;
    creature.def = &def;
    creature.maxHealth = creature.health = 40;
    creature.ai.body = &creature.aiBody;
    creature.aiBody.owner = &creature;
    creature.aiBody.ai = &creature.ai;
    creature.deathAnim = -1;
    std::vector<char *> ptrs;
    for (std::string &w : words)
        ptrs.push_back(w.data());
    const int count = static_cast<int>(ptrs.size());
    AICreature *ai = &creature.ai;
    int conditions = 0, actions = 0;
    while (GameAIConditions[conditions].name)
        conditions++;
    while (GameAIActions[actions].name)
        actions++;
    const int row = pick % (conditions + actions);
    if (row < conditions) {
        const AIConditionRow &r = GameAIConditions[row];
        const char *arg = count ? ptrs[0] : nullptr;
        const uint32_t parsed = r.parse ? r.parse(nullptr, arg) : 0;
        if (r.evaluate)
            r.evaluate(nullptr, &ai->inst, ai, arg, parsed);
    } else {
        const AIActionRow &r = GameAIActions[row - conditions];
        for (int call = 0; call < 3 && r.run; call++)
            if (r.run(nullptr, &ai->inst, ai, ptrs.data(), count, call == 0, 0.5f))
                break;
    }
    PathCnxController c{};
    GameAIMarkFrames(ai, &ai->inst, &c, whole.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    words.clear();
    pick = size ? data[0] : 0;
    whole.assign(reinterpret_cast<const char *>(data), size);
    whole = whole.c_str(); // up to the first terminator, as text
    std::string word;
    for (size_t i = 1; i <= size && words.size() < AISCRIPT_MAX_ACTION_PARAMS; i++) {
        const char ch = i < size ? static_cast<char>(data[i]) : ' ';
        if (ch == ' ' || ch == '\n' || ch == 0) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else if (word.size() < AISCRIPT_MAX_PARAM_LENGTH) {
            word += ch;
        }
    }
    zofuzz::OnConsole(Run);
    return 0;
}
