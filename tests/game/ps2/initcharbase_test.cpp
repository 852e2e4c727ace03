// The character system's start-up from the game's token list.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/game_state.h"
#include "gameapi/charsys/charbase.h"
#include "game/main.h"
#include "game/framework/readcfg.h"
#include "zofpar.h"

namespace {

using gametest::GameTest;
using gametest::Trapped;

void CmdCharacter(ZoFPar *p) {
    ZoFParGetWord(p);
    charbaseReadCharacter(p, p->word, nullptr, 0);
}
const ZoFParCommand kSection[] = {{"CHARACTER", CmdCharacter}, {nullptr, nullptr}};

void ReadText(const std::string &text) {
    ZoFPar *p = ZoFParCreateFromMemory("chars.cfg", text.data(), int(text.size()));
    ASSERT_NE(p, nullptr);
    ZoFParPushCommands(p, kSection);
    while (ZoFParGetLine(p))
        if (ZoFParGetWord(p))
            ZoFParInterpretWord(p);
    ZoFParDestroy(p);
}

TEST_F(GameTest, TheGameTokenListCarvesEveryTableFromThePool) {
    UsePool();
    const uint32_t start = top_;
    const auto [traps, text] = Trapped([] { InitCharBase(); });
    EXPECT_EQ(traps, 0) << text;
    // Every table of the game's sizes, and the instance pool, lie in the pool.
    const uint32_t tables =
        90 * sizeof(CHARDEF) + 1400 * sizeof(CHARANIMFILE) + 400 * sizeof(CHARANIMNEXT) +
        128 * sizeof(ACTIVESEM) + 64 * sizeof(ACTIVEANIMFLAG) + 1100 * sizeof(CHARANIMENTRY) +
        1000 * sizeof(CHARANIMGROUP) + 600 * sizeof(POIDEF) + 384 * sizeof(CHARJOINTCB) +
        80 * sizeof(JOINTDEF) + 64 * sizeof(CHARJOINTOVERRIDE) + 1400 * sizeof(ACTIVEPOI) +
        800 * sizeof(ACTIVELAYER) + 32 * sizeof(POIDATAHANDLER) + 32 * sizeof(SEMHANDLER) +
        78 * sizeof(CHARINST);
    EXPECT_GE(top_ - start, tables);
    EXPECT_LE(top_, end_);
    // The attachment modules' three handlers, the player model's six attach
    // handlers, the creatures' twelve marks and the weapon's five come first:
    // 6 more POI data handlers fit beside them; the creatures' three state
    // markers and 29 more SEM handlers fit.
    EXPECT_GT(charbaseModuleDataSize(), 0);
    static char names[33][16];
    const auto [handlerTraps, handlerText] = Trapped([] {
        for (int i = 0; i < 33; i++) {
            std::snprintf(names[i], sizeof names[i], "H%d", i);
            if (i < 33 - 6 - 12 - 5)
                charbaseAddPOIDataHandler(names[i], nullptr, nullptr);
            if (i < 33 - 3)
                charbaseAddSEMHandler(names[i], nullptr, nullptr);
        }
    });
    EXPECT_EQ(handlerTraps, 4 + 1);
    // 90 characters can be defined, with their strings in the data pool; the 91st cannot.
    std::string script;
    for (int i = 0; i < 91; i++)
        script += "CHARACTER C" + std::to_string(i) + "\nENDCHARACTER\n";
    const int used = DataPoolGetUsed();
    const auto [defTraps, defText] = Trapped([&] { ReadText(script); });
    EXPECT_EQ(defTraps, 1);
    EXPECT_NE(defText.find("Too many characters defined"), std::string::npos);
    EXPECT_GT(DataPoolGetUsed(), used);
}

} // namespace
