// What creatures do beside moving: the marks their animations carry, the
// message triggers, the sounds kept loaded near the player, the mutter and
// the player's own record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreatureSounds.h"
#include "game/player/FPSPlayer.h"
#include "game/world/TargetManager.h"
#include "game/creatures/creature.h"
#include "tests/game/cfg_fixture.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/creatures/creature_combat.h"
#include "game/main.h"
#include "game/creatures/gameaihooks.h"
#include "gameapi/charsys/charbase_local.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/readcfg.h"
#include "zofpar.h"

namespace {

using gametest::Trapped;

// Drives the work creatures do around their movement and checks the records it ends in. Animation
// marks are parsed from a line of text into a block from the config pool, then fired at a creature
// to fill its aim points, its contact data, the camera shake or the message board. Other tests
// step the mutter timer, the player's record, aim times and message triggers by setting play time
// or area occupants by hand. The sound tests read a written audio list first and a creature
// definition after it, because attached sounds are looked up by name.
class CreatureMarksTest : public gametest::CreatureMgrFixture {
  protected:
    void SetUp() override {
        CreatureMgrFixture::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        // The record holds a pointer to top_, so blocks made by parsed marks come out of the
        // fixture's pool and move its cursor.
        Config.pool = CfgPoolRecord{&top_, end_};
        // The handler tables must exist before CreatureAnimDataRegister runs, since Poi later
        // searches them for the registered names.
        charbaseInit(&top_, end_, CB_POIDATAHANDLERS, 32, CB_SEMHANDLERS, 32, CB_END);
        CreatureAnimDataRegister(&CreatureDefs);
    }
    // Looks a handler up by its exact name. An unknown name is recorded as a failure, but the test
    // goes on with the first handler, because a reference has to be returned.
    const POIDATAHANDLER &Poi(const char *name) {
        for (int i = 0; i < CharBase.poiHandlerCount; i++)
            if (std::strcmp(CharBase.poiHandlers[i].name, name) == 0)
                return CharBase.poiHandlers[i];
        ADD_FAILURE() << name;
        return CharBase.poiHandlers[0];
    }
    // The handler's parse over one line.
    ACTIVEPOI Parsed(CharPoiParseFn parse, const char *line) {
        ACTIVEPOI r{};
        ZoFPar *p = ZoFParCreateFromMemory("mark", line, static_cast<int>(std::strlen(line)));
        EXPECT_NE(p, nullptr);
        ZoFParGetLine(p);
        if (parse)
            parse(p, &r);
        ZoFParDestroy(p);
        return r;
    }
    Creature *Spawn() {
        const ZoVec at{1, 0, 2};
        return CreatureManager::SpawnCreature(mgr_, 0, &at, 0, "none", nullptr, nullptr, 0, 0);
    }
    // The translation sits in row 3, the layout used for row vectors.
    static VuMtx At(float x, float y, float z) {
        VuMtx m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
        m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
        return m;
    }
};

TEST_F(CreatureMarksTest, MarksReadTheirValues) {
    const auto contact = Parsed(Poi("CONTACTDAMAGE").parse, "5 3 2 0.5 0.25\n");
    const auto *c = static_cast<const CreatureContactPoi *>(contact.data);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->damage, 5);
    EXPECT_EQ(c->kindMask, 3);
    EXPECT_EQ(c->mostHits, 2);
    EXPECT_FLOAT_EQ(c->interval, 0.5f);
    EXPECT_FLOAT_EQ(c->cameraShake, 0.25f);
    const auto msg = Parsed(Poi("INCMESSAGE").parse, "Alarm 2.5\n");
    const auto *m = static_cast<const CreatureMessagePoi *>(msg.data);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "Alarm");
    EXPECT_FLOAT_EQ(m->amount, 2.5f);
    // A pool too small for a block is reported, and the mark keeps no data.
    Config.pool.end = *Config.pool.top;
    auto [traps, text] = Trapped([&] { Parsed(Poi("TARGET").parse, "head\n"); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Buffer Full!"), std::string::npos);
}

TEST_F(CreatureMarksTest, TargetMarksFillAtMostFourAimPoints) {
    def_.SubTargets[0] = CreatureSubTarget{"body", 0.8f, 1.0f, -1, -1};
    def_.SubTargets[1] = CreatureSubTarget{"head", 0.3f, 2.0f, -1, -1};
    def_.NumSubTargets = 2;
    Creature *c = Spawn();
    ASSERT_NE(c, nullptr);
    // A mark's position is relative to the creature: its (0, 1.5, 0) carried through this matrix
    // gives (10, 1.5, 0).
    c->drawMtx = At(10, 0, 0);
    const auto poi = Parsed(Poi("TARGET").parse, "head\n");
    // The definition has no sub-target called tail. The mark still uses up an aim point, with -1
    // as its sub-target.
    const auto ghost = Parsed(Poi("TARGET").parse, "tail\n");
    const VuMtx mark = At(0, 1.5f, 0);
    Poi("TARGET").fire(nullptr, &mark, c, const_cast<ACTIVEPOI *>(&poi));
    Poi("TARGET").fire(nullptr, &mark, c, const_cast<ACTIVEPOI *>(&ghost));
    EXPECT_EQ(c->owner.aimCount, 2);
    EXPECT_EQ(c->owner.aim[0].subTarget, 1);
    EXPECT_FLOAT_EQ(c->owner.aim[0].radius, 0.3f);
    EXPECT_FLOAT_EQ(c->owner.aim[0].position.x, 10.0f);
    EXPECT_FLOAT_EQ(c->owner.aim[0].position.y, 1.5f);
    EXPECT_EQ(c->owner.aim[1].subTarget, -1); // no sub-target of that name
    // Two points are taken already, so four more would make six; the last two are dropped.
    for (int i = 0; i < 4; i++)
        Poi("TARGET").fire(nullptr, &mark, c, const_cast<ACTIVEPOI *>(&poi));
    EXPECT_EQ(c->owner.aimCount, 4);
}

TEST_F(CreatureMarksTest, ShakeContactAndMessageMarksReachTheirRecords) {
    Creature *c = Spawn();
    ASSERT_NE(c, nullptr);
    const VuMtx mark = At(0, 0, 0);
    // The mark raises the shake to at least 0.1: from 0 it becomes 0.1, while a stronger 0.3 is
    // left alone.
    for (float before : {0.0f, 0.3f}) {
        GameSys.cameraShake = before;
        Poi("CAMERASHAKE").fire(nullptr, &mark, c, nullptr);
        EXPECT_FLOAT_EQ(GameSys.cameraShake, before > 0.1f ? before : 0.1f);
    }
    auto contact = Parsed(Poi("CONTACTDAMAGE").parse, "5 3 2 0.5 0.25\n");
    Poi("CONTACTDAMAGE").fire(nullptr, &mark, c, &contact);
    // The creature keeps the pointer to the parsed block itself, so the block must live as long as
    // the creature may use it.
    EXPECT_EQ(c->contactData, contact.data);
    // The board is built inside these bytes. They are static because the test does not take the
    // board back from the game AI before it returns.
    alignas(16) static uint8_t boardBytes[4096];
    uint8_t *cursor = boardBytes;
    // There is room for one message only, so Alarm fills the board and Other finds no entry.
    AIMessageBoard *board = AISysCreateMessageBoard(&cursor, boardBytes + sizeof boardBytes, 1);
    ASSERT_NE(board, nullptr);
    GameAISetMessageBoard(board);
    auto alarm = Parsed(Poi("INCMESSAGE").parse, "Alarm 2.5\n");
    auto other = Parsed(Poi("INCMESSAGE").parse, "Other 1\n");
    Poi("INCMESSAGE").fire(nullptr, &mark, c, &alarm);
    Poi("INCMESSAGE").fire(nullptr, &mark, c, &alarm);
    Poi("INCMESSAGE").fire(nullptr, &mark, c, &other); // the board is full: nothing
    // Each firing adds its amount: 2.5 + 2.5 = 5.
    EXPECT_FLOAT_EQ(AISysGetMessage(board, "Alarm", nullptr), 5.0f);
    EXPECT_EQ(AISysFindMessage(board, "Other", nullptr), nullptr);
}

TEST_F(CreatureMarksTest, TheMutterComesEveryFiveSecondsOrThreeWithAnOpponent) {
    Creature *c = Spawn();
    ASSERT_NE(c, nullptr);
    c->nextMutterTime = 0.0f;
    GameSys.playTime = 10.0f;
    Creature::Mutter(c);
    const float next = c->nextMutterTime;
    // Without an opponent the wait is 5 seconds plus a varying part below 5, so from time 10 the
    // next mutter falls in 15 to 20.
    EXPECT_GE(next, 15.0f);
    EXPECT_LT(next, 20.0f);
    // The time must be passed and not just reached, so a call at exactly the due time changes
    // nothing.
    GameSys.playTime = next; // not yet passed
    Creature::Mutter(c);
    EXPECT_EQ(c->nextMutterTime, next);
    // Any opponent shortens the wait, so the creature itself will do. The wait is now 3 to 6
    // seconds, counted from next + 0.01.
    c->opponent = c;
    GameSys.playTime = next + 0.01f;
    Creature::Mutter(c);
    EXPECT_GE(c->nextMutterTime, next + 3.01f);
    EXPECT_LT(c->nextMutterTime, next + 6.01f);
}

TEST_F(CreatureMarksTest, ThePlayersRecordTakesItsPositionAndYaw) {
    Creature *p = CreaturePoolAlloc();
    ASSERT_NE(p, nullptr);
    // The final 1 makes this the player's own record, which gets the reserved PLAYERID instead of
    // an ordinary creature id.
    Creature::Create(p, 0, 1);
    ASSERT_EQ(p->id, PLAYERID);
    p->terr.centre = VuVec{3, 2, 1, 1};
    p->terr.localOffset = VuVec{0, 0.5f, 0, 0};
    p->yaw = 16384;
    Creature::SyncPlayerRecord(p);
    EXPECT_FLOAT_EQ(p->aiBody.position.x, 3.0f);
    // Height 2 less the local offset of 0.5 gives 1.5.
    EXPECT_FLOAT_EQ(p->aiBody.position.y, 1.5f); // the ground point under the centre
    EXPECT_FLOAT_EQ(p->ai.position.z, 1.0f);
    EXPECT_EQ(p->aiBody.yaw, 16384);
    // The record was taken straight from the pool and not spawned through the manager, so the test
    // destroys it itself.
    Creature::Destroy(p, 1);
}

TEST_F(CreatureMarksTest, SoundsLoadForTheDistinctKindsNearThePlayer) {
    static CHARDEF skarel{}, far{};
    static CreatureDef farDef{};
    // The definition is static and keeps its contents if the test is repeated in one process, so
    // it is cleared before use.
    farDef = CreatureDef{};
    farDef.Name = "Far";
    farDef.Health = 1;
    farDef.CharDef = &far;
    CreatureDefs.Add(&farDef);
    def_.CharDef = &skarel;
    // Both share one character definition, so they count as a single kind.
    Creature *a = Spawn(), *b = Spawn();
    const ZoVec away{100.0f, 0.0f, 0.0f};
    Creature *c = CreatureManager::SpawnCreature(mgr_, 1, &away, 0, "none", nullptr, nullptr, 0, 0);
    ASSERT_TRUE(a && b && c);
    CHARDEF *out[CREATUREMGR_SOUND_KINDS];
    const int n = mgr_->NearbyCharacters(nullptr, ZoVec{0, 0, 0}, out, CREATUREMGR_SOUND_KINDS);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out[0], &skarel);
    // From the origin the far creature is 100 away and left out. From x = 30 it is 70 away and the
    // near pair about 29, so both kinds are in reach.
    EXPECT_EQ(mgr_->NearbyCharacters(nullptr, ZoVec{30, 0, 0}, out, CREATUREMGR_SOUND_KINDS), 2);
    // The last argument caps the result, even with two kinds in range.
    EXPECT_EQ(mgr_->NearbyCharacters(nullptr, ZoVec{30, 0, 0}, out, 1), 1);
    def_.CharDef = nullptr;
}

TEST_F(CreatureMarksTest, TheCreatureThePlayerHoldsKnowsWhenItIsAimedAndFiredAt) {
    ThingsAdd(new FPSPlayer(&top_, end_));
    ASSERT_NE(thePlayer, nullptr);
    Creature *c = Spawn(), *other = Spawn();
    ASSERT_TRUE(c && other);
    // The lock points at the creature's owner record, not at the creature. The second creature
    // shows that nobody else is stamped.
    thePlayer->lockTarget = &c->owner;
    GameSys.playTime = 4.0f;
    Creature::UpdateAI(c);
    Creature::UpdateAI(other);
    EXPECT_EQ(c->timeAimed, 4.0f);
    EXPECT_EQ(c->timeTargeted, 0.0f);
    EXPECT_EQ(other->timeAimed, 0.0f);
    // Being locked only stamps timeAimed; timeTargeted needs a fire request as well.
    thePlayer->fireRequest = 1;
    GameSys.playTime = 5.0f;
    Creature::UpdateAI(c);
    EXPECT_EQ(c->timeTargeted, 5.0f);
    thePlayer->lockTarget = nullptr;
}

TEST(CreatureMsgTrigger, FiresByItsType) {
    struct Step {
        bool a, b, fires;
    };
    // Type 1 fires in each frame where A or B is set. Type 2 fires on B only when A was set in an
    // earlier frame, so both in the first frame give nothing and B in the next one fires. Type 0
    // remembers both and keeps firing once each has been seen, even when neither is set any more.
    struct Case {
        int type;
        std::vector<Step> steps;
    } cases[] = {
        {1, {{false, false, false}, {true, false, true}, {false, true, true}}},
        // A then B: B first does not count; A before this frame, B now does.
        {2,
         {{false, true, false}, {true, false, false}, {false, true, true}, {false, false, false}}},
        {2, {{true, true, false}, {false, true, true}}},
        // Both, at once or one after the other, and then every frame.
        {0, {{false, true, false}, {true, false, true}, {false, false, true}}},
    };
    for (const Case &k : cases) {
        // The trigger remembers earlier frames, so each case starts with a fresh one and runs all
        // its steps on it.
        CreatureMsgTrigger t{};
        t.Type = k.type;
        int frame = 0;
        for (const Step &s : k.steps)
            EXPECT_EQ(CreatureMsgTriggerStep(&t, s.a, s.b), s.fires)
                << "type " << k.type << " frame " << frame++;
    }
}

TEST_F(CreatureMarksTest, ATriggeredMessageIsSetEachFrame) {
    alignas(16) static uint8_t boardBytes[4096];
    uint8_t *cursor = boardBytes;
    AIMessageBoard *board = AISysCreateMessageBoard(&cursor, boardBytes + sizeof boardBytes, 4);
    ASSERT_NE(board, nullptr);
    GameAISetMessageBoard(board);
    AIArea a{}, b{};
    CreatureMsgTrigger *t = CreatureManager::FreeMsgTrigger(mgr_);
    ASSERT_NE(t, nullptr);
    t->AreaA = &a;
    t->AreaB = &b;
    t->Type = 1;
    std::memcpy(t->Message, "SixteenCharsLong", 16); // no terminator
    mgr_->UpdateMsgTriggers();
    // The message is already on the board with value 0 before anyone enters an area; the lookup
    // would otherwise return null here.
    EXPECT_EQ(AISysFindMessage(board, "SixteenCharsLong", nullptr)->value, 0.0f);
    // Occupants are one bit per creature id, and the player's id is high enough to need the 64-bit
    // constant.
    b.occupants = 1ull << PLAYERID;
    mgr_->UpdateMsgTriggers();
    EXPECT_EQ(AISysGetMessage(board, "SixteenCharsLong", nullptr), 1.0f);
    // One bit tells that the player is in B now, the other that it has been there. Nothing is set
    // for A.
    EXPECT_EQ(t->Flags, CREATUREMSG_IN_B | CREATUREMSG_BEEN_B);
}

class CreatureSoundsTest : public gametest::CharBaseCfgTest {
  protected:
    void SetUp() override {
        CharBaseCfgTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string cfg;
        // Forty samples are more than the 32 sounds a creature's block can hold.
        for (int i = 0; i < 40; i++)
            cfg += "Sample name \"s" + std::to_string(i) + "\" fname \"sfx\\s" + std::to_string(i) +
                   "\" volume 100\n"; // a sample each
        zotest::WriteHostFile("audio.cfg", cfg);
        Audio_LoadConfig(&top_, end_, "host0:audio.cfg");
    }
    // A creature whose character carries the application-data lines.
    const CreatureAppData *Read(const std::string &lines) {
        auto [traps, text] = CfgTest::Read(
            "creature.cfg", "CREATURE\nCHARACTER Skarel\nBEGINAPPDATA\n" + lines +
                                "ANIMGROUP walk\nENDANIMGROUP\nENDCHARACTER\nENDCREATURE\n");
        EXPECT_EQ(traps, 0) << text;
        const CreatureDef *def = CreatureDefs.Get(0);
        return def && def->CharDef ? static_cast<const CreatureAppData *>(def->CharDef->appData)
                                   : nullptr;
    }
};

TEST_F(CreatureSoundsTest, OutsideACreatureDefinitionNoBlockIsMade) {
    EXPECT_EQ(CreatureAppDataAlloc(), nullptr);
    const CreatureAppData *none = Read("ENDAPPDATA\n");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->NumSounds, 0);
    // A block without sounds must be accepted; this only has to return.
    CreatureSoundsMarkNeeded(none);
}

TEST_F(CreatureSoundsTest, KnownSoundsAreKeptUpToThirtyTwo) {
    ASSERT_GE(Audio_FindSfx("s39"), 0);
    std::string lines = "ATTACHSOUND nothing\nATTACHSOUND s3\n";
    for (int i = 0; i < 40; i++)
        lines += "ATTACHSOUND s" + std::to_string(i) + "\n";
    lines += "ENDAPPDATA\n";
    const CreatureAppData *block = Read(lines);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->NumSounds, 32);
    EXPECT_EQ(block->Sounds[0], Audio_FindSfx("s3"));
    // The unknown name takes no slot and s3 comes first. The loop then fills slot 1 with s0, slot
    // 2 with s1 and so on, its own s3 included, so slot 31 holds s30. Were repeats dropped, s31
    // would be there.
    EXPECT_EQ(block->Sounds[31], Audio_FindSfx("s30"));
    EXPECT_NE(Audio_IsSfxNeeded(Audio_FindSfx("s3")), 1);
    CreatureSoundsMarkNeeded(block);
    EXPECT_EQ(Audio_IsSfxNeeded(Audio_FindSfx("s3")), 1);
    EXPECT_NE(Audio_IsSfxNeeded(Audio_FindSfx("s39")), 1);
}

TEST_F(CreatureSoundsTest, ACreaturesSoundsAreNeededWhileItIsNearThePlayer) {
    const CreatureAppData *block = Read("ATTACHSOUND s5\nATTACHSOUND s6\nENDAPPDATA\n");
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->NumSounds, 2);
    auto [traps, text] = Trapped([&] { CreatureOnceInit(&top_, end_); });
    ASSERT_EQ(traps, 0) << text;
    auto *mgr = new CreatureManager();
    gametest::TestHero hero;
    const ZoVec at{2.0f, 0.0f, 0.0f};
    Creature *c = CreatureManager::SpawnCreature(mgr, 0, &at, 0, "none", nullptr, nullptr, 0, 0);
    ASSERT_NE(c, nullptr);
    // The far position is tried first, while neither sound has been marked yet, so a mark could
    // only come from this update.
    hero.record.terr.centre = VuVec{500, 0, 0, 1}; // far away: not needed
    mgr->PreUpdate(nullptr, nullptr);
    EXPECT_NE(Audio_IsSfxNeeded(Audio_FindSfx("s5")), 1);
    hero.record.terr.centre = VuVec{0, 0, 0, 1};
    mgr->PreUpdate(nullptr, nullptr);
    EXPECT_EQ(Audio_IsSfxNeeded(Audio_FindSfx("s5")), 1);
    EXPECT_EQ(Audio_IsSfxNeeded(Audio_FindSfx("s6")), 1);
    delete mgr;
}

TEST_F(CreatureSoundsTest, EachCreatureDefinitionCollectsItsOwnSounds) {
    // With the old count kept, the single sound would make six; the expected 1 shows that reading
    // a creature starts from zero.
    CreatureSoundsRead.count = 5; // left by an earlier character
    const CreatureAppData *block = Read("ATTACHSOUND s1\nENDAPPDATA\n");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->NumSounds, 1);
}

} // namespace
