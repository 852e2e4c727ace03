// Creature animation data: the attack-list blocks the marks keep, bad slots
// and a full pool, and the binding of a definition's sound names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "gameapi/charsys/charbase_local.h"
#include "tests/game/game_state.h"
#include "game/framework/readcfg.h"
#include "zofpar.h"

namespace {

using gametest::GameTest;
using gametest::Trapped;

// Runs the handlers that CreatureAnimDataRegister puts into the character system's tables, without
// a character file. Parse feeds a handler one line of text and returns the mark it filled in;
// blocks that marks point to lie in the fixture's pool and last until Restart resets it.
class CreatureAnimDataTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Begin();
    }
    // The pool the configuration reads into and the character system's
    // handler tables, empty.
    void Begin() {
        UsePool();
        // The configuration and the character system share the address of one pool top, so what
        // either takes moves the top for both.
        Config.pool = CfgPoolRecord{&top_, end_};
        // The argument list has no fixed length and must end with CB_END.
        charbaseInit(&top_, end_, CB_POIDATAHANDLERS, 32, CB_SEMHANDLERS, 32, CB_END);
    }
    // The next case starts from the game's state as at start.
    void Restart() {
        // Parse registers the handlers again on each call, so a test that runs several cases
        // resets first and each case starts with empty tables and a fresh pool.
        ResetGameAndPool();
        Begin();
    }
    // The handler named, given the rest of one line.
    ACTIVEPOI Parse(const char *handler, const char *line) {
        ACTIVEPOI poi{};
        ZoFPar *p = ZoFParCreateFromMemory("poi", line, static_cast<int>(std::strlen(line)));
        EXPECT_NE(p, nullptr);
        // The handler reads words from the current line, so a line has to be fetched before it's
        // called.
        ZoFParGetLine(p);
        CreatureAnimDataRegister(&CreatureDefs);
        int found = 0;
        // An entry can have the right name but no parse function, so both are tested, and the
        // first full match ends the search.
        for (int i = 0; i < CharBase.poiHandlerCount; i++)
            if (std::strcmp(CharBase.poiHandlers[i].name, handler) == 0 &&
                CharBase.poiHandlers[i].parse) {
                CharBase.poiHandlers[i].parse(p, &poi);
                found = 1;
                break;
            }
        EXPECT_TRUE(found) << handler;
        ZoFParDestroy(p);
        return poi;
    }
};

// The times are stored without a count; -1 ends them. "2 0.25 0.75" gives slot 2 with 0.25, 0.75,
// -1, and a line with just a slot gives a list that holds -1 alone.
TEST_F(CreatureAnimDataTest, AttackListsEndWithMinusOne) {
    struct Case {
        const char *handler, *line;
        int slot;
        std::vector<float> times;
    } cases[] = {{"ATTACK", "2 0.25 0.75\n", 2, {0.25f, 0.75f}},
                 {"ATTACKLINE", "7\n", 7, {}},
                 {"ATTACKSRC", "0 1.5\n", 0, {1.5f}}};
    for (const Case &k : cases) {
        Restart();
        ACTIVEPOI poi = Parse(k.handler, k.line);
        const auto *block = static_cast<const CreatureAttackPoi *>(poi.data);
        ASSERT_NE(block, nullptr) << k.line;
        EXPECT_EQ(block->slot, k.slot);
        for (size_t i = 0; i < k.times.size(); i++)
            EXPECT_FLOAT_EQ(block->times[i], k.times[i]);
        EXPECT_FLOAT_EQ(block->times[k.times.size()], -1.0f);
    }
    EXPECT_GE(CreatureDefs.jumpFlag, 0);
    EXPECT_GE(CreatureDefs.dontDrawGunFlag, 0);
}

TEST_F(CreatureAnimDataTest, BadSlotsAndAFullPoolAreReported) {
    // Slot 8 is the first one refused, since 7 passes in the test before, and -1 lies below the
    // range. Neither leaves a block on the mark.
    for (const char *line : {"8 0.5\n", "-1\n"}) {
        Restart();
        ACTIVEPOI poi{};
        auto [traps, text] = Trapped([&] { poi = Parse("ATTACK", line); });
        EXPECT_NE(text.find("Invalid slot id!"), std::string::npos) << line;
        EXPECT_EQ(poi.data, nullptr);
    }
    Restart();
    auto [traps, text] = Trapped([&] { Parse("FIREPOS", "9\n"); });
    EXPECT_NE(text.find("Invalid slot id!"), std::string::npos);
    Restart();
    // The top is read after Restart, as the reset starts the pool again and an older value would
    // no longer fit.
    uint32_t top = *Config.pool.top;
    Config.pool.end = top + 12; // the block and one value
    auto [traps2, text2] = Trapped([&] { Parse("ATTACK", "1 0.1 0.2 0.3\n"); });
    EXPECT_NE(text2.find("Buffer Full!"), std::string::npos);
    // The line carries three times and a terminator, more than the room left. The handler has to
    // stop without moving the top past the end.
    EXPECT_LE(*Config.pool.top, Config.pool.end);
}

TEST_F(CreatureAnimDataTest, FirePosKeepsItsSlotInTheDatumWord) {
    // This handler needs no block: the slot sits in bits 16 to 31 of the pointer field itself, so
    // slot 5 is stored as 0x50000. The field must not be followed as an address.
    ACTIVEPOI poi = Parse("FIREPOS", "5\n");
    EXPECT_EQ((reinterpret_cast<uintptr_t>(poi.data) >> 16) & 0xffff, 5u);
}

TEST_F(CreatureAnimDataTest, ResolvingANullDefinitionDoesNothing) {
    CreatureDefs.ResolveAssets(nullptr);
    CreatureDef def{};
    def.HitSfx = 77;
    // An attack slot without a bullet name has its number set to 0, while a sound without a name
    // keeps the number it had.
    def.AttackSlots[3].Bullet = 9;
    CreatureDefs.ResolveAssets(&def);
    EXPECT_EQ(def.AttackSlots[3].Bullet, 0);
    EXPECT_EQ(def.HitSfx, 77); // no name: untouched
}

} // namespace

// The shield markers: each sets its own invulnerability bit and the bubble's
// strength and joint from the marker's two values.
TEST_F(CreatureAnimDataTest, ShieldMarkersSetTheirBitStrengthAndJoint) {
    // These handlers work in two steps: parse packs the line's values into the marker's data word,
    // and fire later applies that word to a creature.
    CreatureAnimDataRegister(&CreatureDefs);
    struct Case {
        const char *handler;
        int bit;
    } cases[] = {{"INVULNERABLE", 1 << 0}, {"SHIELDEFFECT", 1 << 3}};
    for (const Case &k : cases) {
        const SEMHANDLER *h = nullptr;
        for (int i = 0; i < CharBase.semHandlerCount; i++)
            if (std::strcmp(CharBase.semHandlers[i].name, k.handler) == 0)
                h = &CharBase.semHandlers[i];
        ASSERT_NE(h, nullptr) << k.handler;
        ASSERT_NE(h->parse, nullptr);
        const char line[] = "0.75 3\n";
        ZoFPar *p = ZoFParCreateFromMemory("sem", line, static_cast<int>(std::strlen(line)));
        ASSERT_NE(p, nullptr);
        ZoFParGetLine(p);
        ZoFParGetWord(p); // the marker's first value is the current word
        ACTIVESEM sem{};
        h->parse(p, &sem);
        ZoFParDestroy(p);
        ASSERT_NE(sem.data, 0u);
        static Creature c;
        // The record is static and so is shared by both cases; clearing it keeps the first case's
        // bit out of the second.
        c = Creature{};
        // A bit set beforehand shows that fire adds its own and keeps the rest: 4 becomes 5 in the
        // first case and 12 in the second.
        c.invulnFlags = 1 << 2;
        h->fire(nullptr, &sem, &c);
        EXPECT_EQ(c.invulnFlags, (1 << 2) | k.bit) << k.handler;
        EXPECT_FLOAT_EQ(c.shieldFlashMax, 0.75f);
        EXPECT_EQ(c.shieldJoint, 3);
    }
}

TEST_F(CreatureAnimDataTest, AnObjectMarkKeepsItsNameAndTimesUntilBound) {
    ACTIVEPOI poi = Parse("OBJECT", "Lantern 2.5 9\n");
    const auto *o = static_cast<const CreatureObjectPoi *>(poi.data);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->name, "Lantern");
    EXPECT_FLOAT_EQ(o->start, 2.5f);
    EXPECT_FLOAT_EQ(o->end, 9.0f);
    // The handler also puts the block at the head of a global list.
    EXPECT_EQ(CreatureDefs.objectPois, o);
    EXPECT_FALSE(ZoSpecialExists(&o->object));
    // Without a scene to bind from, the definition's marks stay empty.
    ACTIVEPOI pois[1] = {poi};
    CHARDEF cd{};
    cd.activePois = pois;
    cd.activePoiCount = 1;
    CreatureDef def{};
    def.CharDef = &cd;
    CreatureDefs.ResolveAssets(&def);
    EXPECT_FALSE(ZoSpecialExists(&o->object));
    // The list's head outlives the test while the mark's block lies in the test's pool, so the
    // head is cleared before that memory is used again.
    CreatureDefs.objectPois = nullptr;
}
