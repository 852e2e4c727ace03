// The game's interface actions and values: registration order, number
// texts, the counters, the level and cheat actions and the status lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "game/levels/GameGuiFuncs.h"
#include "game/levels/Help.h"
#include "game/levels/Hub.h"
#include "game/levels/LevelManager.h"
#include "game/levels/loadingstatus.h"
#include "game/player/FPSPlayer.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "tests/common/gui_fixture.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "controlsrec.h"
#include "zopad.h"
#include "zostrtab.h"

namespace {
using gametest::Trapped;

// Keeps only the low byte of each wide character, so it suits plain ASCII text. A null pointer
// yields an empty string.
std::string Narrow(const ZoWChar *text) {
    std::string s;
    for (; text && *text; text++)
        s += char(*text);
    return s;
}

// Walks the list from its head, so an index in the result is the position in the list. A null name
// becomes an empty string rather than being dropped, which keeps later indices right.
std::vector<std::string> Names(const GUINamedList &list) {
    std::vector<std::string> out;
    for (GUINamed *n = list.m_list.head; n; n = n->next)
        out.push_back(n->m_name ? n->m_name : "");
    return out;
}

// Each test gets a fresh interface with the game's actions and queries registered, plus a
// two-level list that it may edit in place. Handlers are then called directly by name through Act,
// Ask and AskText. The fixture owns the player and help objects that a test creates.
class GameGuiTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        // The flags are global, so they are cleared both here and in TearDown to keep one test's
        // toggles out of the next.
        std::memset(GenFlags, 0, sizeof GenFlags);
        gui_ = zotest::MakeGui();
        RegisterGameGuiActions(gui_);
        RegisterGameGuiQueries(gui_);
        FrameTiming.dt = 0.1f;
        list_ = LevelList{};
        list_.count = 2;
        list_.names[0] = "Water1";
        list_.names[1] = "FrontEnd_Hub";
        // Zero is a real value here, naming character zero, so a zeroed list would change what
        // QuitLevel does. -1 marks a level that unlocks nothing.
        list_.unlockBonus[0] = list_.unlockBonus[1] = -1;
        // Both globals point at the fixture's own list, so a later edit of list_ is seen by the
        // code under test. TearDown must clear them before the fixture goes away.
        Levels.list = &list_;
        GameSys.levelList = &list_;
        // -1 stands for no level to return to; the status line test starts from this state.
        LevelQuit.returnLevel = -1;
    }
    void TearDown() override {
        // Tests that never made a player or help object leave these null, and deleting null does
        // nothing.
        Trapped([&] {
            delete help_;
            delete player_;
        });
        Levels.list = nullptr;
        GameSys.levelList = nullptr;
        std::memset(GenFlags, 0, sizeof GenFlags);
        // The string table was loaded into strings_, which dies with the fixture, so it is reset
        // while that buffer still exists.
        ZoStringTableReset();
        GameFrameTest::TearDown();
    }
    void MakePlayer() {
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] { player_ = new FPSPlayer(&top_, end_); });
        // A failed ASSERT returns only from this helper. The calling test carries on, with player_
        // possibly still null.
        ASSERT_EQ(traps, 0) << text;
    }
    // Runs the handler directly with the given window and parameter, so no window event or input
    // is needed to trigger it.
    void Act(const char *name, GUIWindow *w, intptr_t param = 0) {
        GUIAction *a = gui_->FindAction(name);
        ASSERT_NE(a, nullptr);
        // A lookup that ends at the action called Dummy fails here, so a misspelt name cannot pass
        // as an action that did nothing.
        ASSERT_STRNE(a->m_name, "Dummy") << name;
        a->m_handler(w, param, a);
    }
    // The out value starts at -12345, a marker that a handler leaves in place when it declines to
    // answer. Tests compare with it to tell no answer from an answer of 0.
    intptr_t Ask(const char *name, GUIWindow *w, intptr_t start = -12345) {
        GUIQuery *q = gui_->FindQuery(name);
        EXPECT_NE(q, nullptr);
        intptr_t out = start;
        if (q)
            q->m_handler(w, &out, 0);
        return out;
    }
    // Starts from 0 instead of the marker, so an unanswered query reads as a null pointer and
    // gives an empty string. Use Ask where that difference matters.
    std::string AskText(const char *name, GUIWindow *w) {
        return Narrow(reinterpret_cast<const ZoWChar *>(Ask(name, w, 0)));
    }
    // Takes the icon from bank 0's pool and links it into the bank's list, so that it can be found
    // by name.
    GUIIcon *AddIcon(const char *name) {
        GUIDatabank *d = gui_->Bank(0);
        GUIIcon *icon = GUINew<GUIIcon>(&d->m_pools[GUIPOOL_ICON]);
        icon->SetName(name);
        d->m_icons.Append(icon);
        return icon;
    }
    // A window of rows children under a parent of that name.
    GUIWindow *Child(GUIWindow *parent, int row) {
        GUIWindow *w = nullptr;
        // Each call appends row + 1 new windows and returns the last. Rows add up over calls:
        // Child(p, 1) returns sibling 1, and a following Child(p, 0) returns sibling 2.
        for (int i = 0; i <= row; i++) {
            w = GUINew<GUIWindow>(&gui_->Bank(0)->m_pools[GUIPOOL_WINDOW]);
            w->m_parent = parent;
            parent->m_children.Append(w);
        }
        return w;
    }
    void LoadStrings(const std::string &rows) {
        // Builds a little-endian UTF-16 file: the byte order mark first, then each character
        // followed by a zero high byte, so L becomes 4C 00. Rows must therefore be ASCII.
        std::string csv = "\xFF\xFE";
        for (char c : "LABEL,ENGLISH\n" + rows)
            csv += std::string{c, '\0'};
        zotest::WriteHostFile("gamegui.csv", csv);
        // The table is built in this buffer, so it is a fixture member and not a local. The loader
        // receives a movable cursor and the buffer's end as its limit.
        strings_.assign(ZOSTRTAB_FILE_REGION + 8192, 0);
        char *cursor = strings_.data();
        ZoStringTableLoadCSV("gamegui.csv", &cursor, strings_.data() + strings_.size(), "LABEL",
                             "ENGLISH");
    }
    GUIMaker *gui_ = nullptr;
    LevelList list_{};
    CreatureDef playerDef_{};
    FPSPlayer *player_ = nullptr;
    Help *help_ = nullptr;
    std::vector<char> strings_;
};

TEST_F(GameGuiTest, RegistersTheTablesInOrderAfterTheBuiltIns) {
    const std::vector<std::string> actions = Names(gui_->m_actions);
    const std::vector<std::string> queries = Names(gui_->m_queries);
    // The 25 built-in actions and 10 built-in queries come first, so the game's own rows start at
    // indices 25 and 10. The sizes are asserted before the loops below index the vectors.
    ASSERT_EQ(actions.size(), 25u + GAMEGUI_ACTIONS);
    ASSERT_EQ(queries.size(), 10u + GAMEGUI_QUERIES);
    const struct {
        int index;
        const char *name;
    } actionRows[] = {{25, "ResumeGame"},
                      {27, "StartLevel"},
                      {28, "QuitLevel"},
                      {35, "VorticesDeathSentence"},
                      {40, "FrntEndLevelSelected"},
                      {48, "DrawHealthIcon"},
                      {59, "DrawTempNeedle"},
                      {69, "PulseFlameHands"}};
    for (const auto &r : actionRows)
        EXPECT_STREQ(actions[r.index].c_str(), r.name) << r.index;
    const struct {
        int index;
        const char *name;
    } queryRows[] = {{10, "GetTimeStamp"},  {19, "GetRequiredAmaIcon"}, {22, "GetKeloCount"},
                     {24, "GetPelzoCount"}, {43, "GetHint_Current"},    {44, "GetNumHelpLines"},
                     {50, "GetAmaStyle"},   {53, "GetDescOfBonus"}};
    for (const auto &r : queryRows)
        EXPECT_STREQ(queries[r.index].c_str(), r.name) << r.index;
}

// A script read after the registration binds the game's names.
TEST_F(GameGuiTest, ScriptsBindTheGameNames) {
    zotest::WriteHostFile("gamegui.gui", "Begin window\n Name HudHeart\n Size 24 8\n"
                                         " OnDraw DrawHealthIcon int 3\n Text ? GetKeloCount\n"
                                         "End\n");
    // One MiB of memory for the dataset, passed as a start and an end address. It must outlive the
    // loaded windows, hence the ClearDataset call before the test ends.
    std::vector<uint8_t> memory(1u << 20);
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(memory.data()));
    uint32_t end = top + uint32_t(memory.size());
    gui_->LoadDataset(0, &top, &end, "host0:gamegui.gui");
    GUIWindow *w = gui_->FindWindow("HudHeart", true);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_events, nullptr);
    ASSERT_NE(w->m_events->m_eventActions[0], nullptr);
    EXPECT_STREQ(w->m_events->m_eventActions[0]->m_name, "DrawHealthIcon");
    // The int 3 after the action's name in the script arrives as the event's parameter.
    EXPECT_EQ(w->m_events->m_eventParams[0], 3);
    GUIQuery *text = w->GetQuery(GUIQK_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->m_name, "GetKeloCount");
    gui_->ClearDataset(0);
}

TEST_F(GameGuiTest, NumberText) {
    const struct {
        int value;
        const char *text;
    } cases[] = {{-7, "-7"},       {0, "0"},          {123456, "99999"}, {-123456, "-99999"},
                 {99999, "99999"}, {100000, "99999"}, {42, "42"},        {INT32_MIN, "-99999"}};
    // Values are clamped to five digits either way: 100000 shows as 99999 and -123456 as -99999.
    // INT32_MIN is included because its negation does not fit in 32 bits.
    for (const auto &c : cases) {
        ZoWChar text[32];
        GameGuiNumberText(text, c.value);
        EXPECT_EQ(Narrow(text), c.text) << c.value;
    }
}

TEST_F(GameGuiTest, PelzoCountFallsFivePerCall) {
    MakePlayer();
    GUIWindow *w = zotest::AddGuiWindow(gui_, 0, "Pelzo");
    player_->pelzoCount = 23;
    // A rise shows at once; only a fall is animated.
    EXPECT_EQ(AskText("GetPelzoCount", w), "23");
    player_->pelzoCount = 0;
    std::vector<std::string> shown;
    for (int i = 0; i < 6; i++)
        shown.push_back(AskText("GetPelzoCount", w));
    // Starting from the shown 23, each call takes off five: 18, 13, 8, 3. The next step would be
    // -2 and stops at 0, where it stays.
    const std::vector<std::string> expected = {"18", "13", "8", "3", "0", "0"};
    EXPECT_EQ(shown, expected);
}

TEST_F(GameGuiTest, KeloRiseJumpsInSizeAndEasesBack) {
    MakePlayer();
    GUIWindow *w = zotest::AddGuiWindow(gui_, 0, "Kelo");
    GUIStyle style;
    style.m_fontSize[0] = 14;
    style.m_fontSize[1] = 12;
    w->m_styles[0] = &style;
    // The fraction is dropped, not rounded, so 1.7 shows as 1.
    player_->keloCount = 1.7f;
    EXPECT_EQ(AskText("GetKeloCount", w), "1");
    // A rise doubles both font sizes at once, 14 to 28 and 12 to 24, and sets the direction to 1.
    EXPECT_EQ(style.m_fontSize[0], 28);
    EXPECT_EQ(style.m_fontSize[1], 24);
    EXPECT_EQ(GameGui.keloDirection, 1);
    // Sixty calls at a dt of 0.1 cover six seconds, enough to ease back. The bounds below allow
    // each size to end one above where it began.
    for (int i = 0; i < 60; i++)
        AskText("GetKeloCount", w);
    EXPECT_LE(style.m_fontSize[0], 15);
    EXPECT_LE(style.m_fontSize[1], 13);
    EXPECT_EQ(GameGui.keloDirection, 0);
    // The style is a local variable, so the window must let go of it before the test returns.
    w->m_styles[0] = nullptr;
}

TEST_F(GameGuiTest, RequiredHeroIcons) {
    GUIIcon *red = AddIcon("Red_Mask"), *green = AddIcon("Green_Mask");
    GUIIcon *gold = AddIcon("CharIconGOLD"), *square = AddIcon("ButtonSquare");
    GUIIcon *triangle = AddIcon("ButtonTriangle");
    GUIWindow *w = zotest::AddGuiWindow(gui_, 0, "Ama");
    // Without a help object the query still answers, with the invisible icon.
    EXPECT_EQ(Ask("GetRequiredAmaIcon", w), reinterpret_cast<intptr_t>(gui_->m_invisIcon));
    help_ = new Help(nullptr, 0, &top_, end_);
    EXPECT_EQ(help_->requiredHero, -1);
    // A required hero of -1 gives the red mask, while 2 below gives the green one.
    EXPECT_EQ(Ask("GetRequiredAmaIcon", w), reinterpret_cast<intptr_t>(red));
    help_->requiredHero = 2;
    EXPECT_EQ(Ask("GetRequiredAmaIcon", w), reinterpret_cast<intptr_t>(green));
    help_->requiredConstructionHero = 7;
    EXPECT_EQ(Ask("GetRequiredTessivIcon", w), reinterpret_cast<intptr_t>(gold));
    EXPECT_EQ(Ask("GetRequiredTessivChangeIcon", w), reinterpret_cast<intptr_t>(square));
    help_->requiredConstructionHero = 9;
    EXPECT_EQ(Ask("GetRequiredTessivIcon", w), reinterpret_cast<intptr_t>(red));
    EXPECT_EQ(Ask("GetRequiredTessivChangeIcon", w), reinterpret_cast<intptr_t>(triangle));
}

TEST_F(GameGuiTest, CachedIconsAndTheHeroStyle) {
    GUIIcon *heart = AddIcon("heart_gold");
    GUIDatabank *d = gui_->Bank(0);
    GUIStyle *blue = GUINew<GUIStyle>(&d->m_pools[GUIPOOL_STYLE]);
    blue->SetName("TINTBLUE1");
    d->m_styles.Append(blue);
    // The cache is filled by name, so the icon and style must be in the bank before this call.
    // Names that are absent leave null entries.
    CacheHudIcons();
    EXPECT_EQ(GameGui.icons[HUDICON_HEART_GOLD], heart);
    EXPECT_EQ(GameGui.icons[HUDICON_FRAME_END], nullptr);
    EXPECT_EQ(GameGui.tints[1], blue);
    EXPECT_EQ(GameGui.tints[0], nullptr);
    EXPECT_EQ(Ask("GetAmaStyle", nullptr), -12345) << "no player";
    MakePlayer();
    player_->currentSlot = 1;
    EXPECT_EQ(Ask("GetAmaStyle", nullptr), reinterpret_cast<intptr_t>(blue));
    player_->currentSlot = 6; // past the six heroes: Red's
    // The answer is tints[0], which is null here because no such style was added. Getting 0 rather
    // than -12345 shows that the query did write its result.
    EXPECT_EQ(Ask("GetAmaStyle", nullptr), 0);
}

TEST_F(GameGuiTest, QuitLevelRaisesTheStatusFlagUnlessTheLevelUnlocksCharacterZero) {
    const struct { int unlock, flag; } cases[] = {{0, 0}, {-1, 1}, {7, 1}};
    for (const auto &c : cases) {
        // Everything the action writes is put back first, so no case can pass on the previous
        // one's result.
        GenFlags[GF_TestStatusLoad] = 0;
        list_.current = 0;
        list_.unlockBonus[0] = c.unlock;
        GameSys.levelChangeCountdown = 0;
        GameSys.quit = 0;
        Act("QuitLevel", nullptr);
        EXPECT_EQ(GenFlags[GF_TestStatusLoad], c.flag) << c.unlock;
        EXPECT_EQ(LevelQuit.returnLevel, 0);
        // The target is the hub's index in the level list, 1 in this fixture, whichever level is
        // being left.
        EXPECT_EQ(GameSys.targetLevel, 1) << "FrontEnd_Hub";
    }
}

// A played recording stands in for pad 0 to the interface as well: its
// cross press accepts the focused zone row, whose action starts the level.
TEST_F(GameGuiTest, ARecordedAcceptStartsTheLevelFromTheZoneList) {
    zotest::WriteHostFile("zone.gui", "Begin window\n Name WaterLvlSel\n Size 280 120\n"
                                      " Begin list\n  Name Water\n  Size 260 70\n"
                                      "  Begin button\n   Name Water1Row\n   Size 260 30\n"
                                      "   Action StartLevel\n  End\n End\n"
                                      " OnActivate SetFocus Water\nEnd\n");
    std::vector<uint8_t> memory(1u << 20);
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(memory.data()));
    uint32_t end = top + uint32_t(memory.size());
    gui_->LoadDataset(0, &top, &end, "host0:zone.gui");
    // Twenty still frames fill frames 0 to 19, so the single accept frame is frame 20.
    zotools::ControlsFrame still, accept;
    accept.buttons = zotools::kControlsAccept;
    const auto bytes =
        zotools::ControlsRecording(zotools::ControlsScript({{20, still}, {1, accept}}));
    zotest::WriteHostFile("TEST.REC", std::string(bytes.begin(), bytes.end()));
    // The mode and the recording file must both be in place before Init. The assertion after it
    // confirms that playback is still selected.
    GameSys.recordMode = 2;
    GameSys.Init(&top_);
    ASSERT_EQ(GameSys.recordMode, 2);
    GameSys.StartLevel();
    ZoPad pad{};
    ZoPad *pads[2] = {&pad, nullptr};
    // The pad table is global and the replacement is local, so the old pointer is kept and put
    // back at the end.
    ZoPad *const *oldPads = GuiMaker.pads;
    GuiMaker.pads = pads;
    // Activating the window runs its OnActivate line, which focuses the list so that the cross
    // press has a row to accept.
    gui_->SetWindowState("WaterLvlSel", 1);
    for (int frame = 0; frame <= 22; frame++) {
        SCOPED_TRACE(frame);
        // Cleared each frame, so a cross seen below can only have come from this frame's
        // ReadControls. Update has to follow that call to see the press.
        pad.pressed = 0;
        GameSys.levelFrameCount = frame;
        GameControls c{};
        GameSys.ReadControls(&c, pads);
        EXPECT_EQ((pad.pressed & ZOPAD_CROSS) != 0, frame == 20);
        gui_->Update(FrameTiming.dt);
        // Quit turns to 1 in the same frame as the press and stays set for the two frames after
        // it.
        EXPECT_EQ(GameSys.quit, frame >= 20 ? 1 : 0);
    }
    GuiMaker.pads = oldPads;
    gui_->ClearDataset(0);
}

TEST_F(GameGuiTest, StartCheatLevelCopiesABoundedName) {
    GUIWindow *w = zotest::AddGuiWindow(gui_, 0, "Cheat");
    GUIText text;
    // The last of the 200 characters is the terminator, leaving a name of 199 letters, longer than
    // the destination holds.
    std::vector<ZoWChar> longName(200, ZoWChar('a'));
    longName.back() = 0;
    text.m_string = longName.data();
    w->m_text = &text;
    GameSys.quit = 0;
    Act("StartCheatLevel", w);
    EXPECT_EQ(std::strlen(GameGui.cheatLevel), sizeof GameGui.cheatLevel - 1);
    // This compares pointers: the start level name refers to the interface's own buffer, not to a
    // copy.
    EXPECT_EQ(GameSys.startLevelName, GameGui.cheatLevel);
    // A name that is not in the list gives -1, yet quit is still raised.
    EXPECT_EQ(GameSys.targetLevel, -1);
    EXPECT_EQ(GameSys.quit, 1);

    const ZoWChar water[] = {'W', 'a', 't', 'e', 'r', '1', 0};
    text.m_string = water;
    GameSys.quit = 0;
    // In demo mode the name is still copied, but the action sets the attract state to 2 and does
    // not quit.
    GenFlags[GF_Demo] = 1;
    Act("StartCheatLevel", w);
    EXPECT_STREQ(GameGui.cheatLevel, "Water1");
    EXPECT_EQ(GenFlags[GF_ATTRACT_STATE], 2);
    EXPECT_EQ(GameSys.quit, 0);
    GenFlags[GF_Demo] = 0;
    Act("StartCheatLevel", w);
    EXPECT_EQ(GameSys.targetLevel, 0);
    EXPECT_EQ(GameSys.quit, 1);
    w->m_text = nullptr;
}

TEST_F(GameGuiTest, ArenaMenusReachTheHub) {
    GUIWindow *menu = zotest::AddGuiWindow(gui_, 0, "ArenaMenu");
    GUIWindow *row1 = Child(menu, 1);
    // The second child is sibling 1, the same window as row1, so team and member are both index 1
    // below.
    GUIWindow *row2 = menu->m_children.First()->Next();
    GUIWindow *row3 = Child(menu, 0);
    ASSERT_EQ(row1->GetSiblingIndex(), 1);
    ASSERT_EQ(row3->GetSiblingIndex(), 2);
    Act("HubArenaSelectedTeam", row1); // no hub: nothing
    Hub hub(nullptr, 0, nullptr, 0);
    Act("HubArenaSelectedCreature", row3); // no team or member yet: nothing
    for (const auto &team : hub.memberCreatures)
        for (int c : team)
            EXPECT_EQ(c, 0);
    Act("HubArenaSelectedTeam", row1);
    Act("HubArenaSelectedTeamMember", row2);
    Act("HubArenaSelectedCreature", row3);
    // Team 1 and member 1 come from the first two actions, and the stored creature 2 is row3's
    // sibling index.
    EXPECT_EQ(hub.memberCreatures[1][1], 2);
    const ZoWChar none[] = {'-', 0};
    hub.noCreatureText = none;
    EXPECT_EQ(AskText("GetArenaAvailableCreatureName", menu->m_children.First()), "-");
    EXPECT_EQ(AskText("GetArenaCreatureName", row3), "-"); // member 2 has none
    Act("HubArenaEntered", nullptr);
    EXPECT_EQ(hub.arenaActive, 1);
    Act("LeaveArena", row1);
    EXPECT_EQ(hub.arenaActive, 0);
}

TEST_F(GameGuiTest, TogglesAndFlash) {
    Act("ToggleGodMode", nullptr);
    EXPECT_EQ(GenFlags[GF_NoPlayerDeath], 1);
    Act("ToggleGodMode", nullptr);
    EXPECT_EQ(GenFlags[GF_NoPlayerDeath], 0);
    GUIWindow *w = zotest::AddGuiWindow(gui_, 0, "Flash");
    // Quarter steps are exact in binary, so the alphas can be compared for equality. Alpha falls
    // by dt per call, and the call after reaching 0 starts again at 1.
    FrameTiming.dt = 0.25f;
    std::vector<float> alphas;
    for (int i = 0; i < 6; i++) {
        Act("FlashWindow", w);
        alphas.push_back(w->m_alpha);
    }
    const std::vector<float> expected = {0.75f, 0.5f, 0.25f, 0.0f, 1.0f, 0.75f};
    EXPECT_EQ(alphas, expected);
}

TEST_F(GameGuiTest, GenFlagRowsPastTheTableAnswerNothing) {
    GUIWindow *parent = zotest::AddGuiWindow(gui_, 0, "Flags");
    // Row 1500 lies within this count, so checking the count alone would let it through. The
    // handlers also have to respect the size of the name table.
    GameSys.genFlagCount = 2000; // more than the table's rows
    GUIWindow *past = Child(parent, 1500);
    EXPECT_EQ(Ask("GetGenFlagText", past), -12345);
    Act("ToggleGenFlag", past);
    GUIWindow *first = parent->m_children.First();
    EXPECT_EQ(AskText("GetGenFlagText", first), std::string(GenFlagNames[0].name) + " " +
                                                    std::to_string(GenFlags[GenFlagNames[0].id]));
}

TEST_F(GameGuiTest, StatusLines) {
    GUIWindow *parent = zotest::AddGuiWindow(gui_, 0, "Status");
    GUIWindow *row0 = Child(parent, 0);
    // This call appends two more windows, so the one returned is sibling 2.
    GUIWindow *row2 = Child(parent, 1);
    EXPECT_EQ(AskText("GetStatusCharacterUnlock", row0), "No character on this level");
    LevelQuit.returnLevel = 0;
    EXPECT_EQ(AskText("GetStatusCharacterUnlock", row0), "No character on this level");
    list_.unlockBonus[0] = 7; // Threnix Blue: row 1, column 1
    // Row 2 reads parts[1] below, one less than its own index, which leaves row 0 without a part
    // to read.
    EXPECT_EQ(Ask("GetStatusCharacterUnlock", row0), -12345) << "row 0 reads no part";
    Unlock.characters[1][1].parts[1] = 1;
    EXPECT_EQ(AskText("GetStatusCharacterUnlock", row2), "1");
    Unlock.characters[1][1].parts[1] = 0;
    EXPECT_EQ(AskText("GetStatusCharacterUnlock", row2), "XXXX");
    EXPECT_EQ(AskText("GetStatusUnlockedCharacter", row0), "Unlocked Threnix Blue");
    EXPECT_EQ(AskText("GetStatusLevel", row0), "Not Known");
    LoadingStatus.lastLevel = -1;
    EXPECT_EQ(AskText("GetStatusUnlockedLevel", row0), "Unlocked Level ");
    list_.names[1] = nullptr; // a null name is an empty text
    LoadingStatus.lastLevel = 1;
    EXPECT_EQ(AskText("GetStatusUnlockedLevel", row0), "Unlocked Level ");
}

TEST_F(GameGuiTest, ZoneLevelsCutToTheSlot) {
    GUIWindow *zone = zotest::AddGuiWindow(gui_, 0, "Jungle");
    GUIWindow *row0 = Child(zone, 0);
    const std::string longName(50, 'J');
    list_.names[0] = longName.c_str();
    list_.setCount = 8;
    // The set's name is what ties it to the zone window called Jungle; a parent with another name
    // gets no answer.
    list_.sets[6] = {"Jungle", 0, 0, 1};
    // Level 0 uses id 3, so its locked state is read from Unlock.unlocked[3].
    list_.completeId[0] = 3;
    LevelManager *lm = nullptr;
    auto [traps, text] = Trapped([&] { lm = new LevelManager(&top_, end_); });
    ASSERT_EQ(traps, 0) << text;
    EXPECT_EQ(Ask("GetNumZoneLevels", zone), 1);
    Unlock.unlocked[3] = 1;
    // The 50-letter name is cut to 31 characters.
    EXPECT_EQ(AskText("GetZoneLevelText", row0), longName.substr(0, 31));
    list_.names[0] = "Jungle1";
    Unlock.unlocked[3] = 0;
    EXPECT_EQ(AskText("GetZoneLevelText", row0), "Jungle1 Locked");
    GUIWindow *other = Child(zotest::AddGuiWindow(gui_, 0, "Nowhere"), 0);
    EXPECT_EQ(Ask("GetZoneLevelText", other), -12345);
    Trapped([&] { delete lm; });
}

TEST_F(GameGuiTest, HintLinesCloseTheBoxAfterTheirReadingTime) {
    LoadStrings("HINT_TWO1,\"First line\"\nHINT_TWO2,\"Second line\"\n");
    help_ = new Help(nullptr, 0, &top_, end_);
    // The hint is a prefix: line numbers from 1 are added to it, giving HINT_TWO1 and HINT_TWO2,
    // and counting those labels gives the number of lines.
    help_->currentHint = "HINT_TWO";
    GUIWindow *box = zotest::AddGuiWindow(gui_, 0, "Tooltip_GenHint1");
    GUIWindow *list = Child(box, 0);
    GUIWindow *line1 = Child(list, 0);
    // Three more rows are appended after line1, so this is sibling 3, beyond the two lines that
    // have text.
    GUIWindow *line3 = Child(list, 2);
    EXPECT_EQ(Ask("GetNumHelpLines", list), 2);
    line1->m_timeoutTimer = 6.9f;
    EXPECT_EQ(AskText("GetHint_Current", line1), "First line");
    EXPECT_EQ(box->m_timeout, 0.0f);
    // With two lines the box is due to close at 7 seconds. At 6.9 above its timeout stayed 0; at
    // 7.0 it becomes 0.5.
    line3->m_timeoutTimer = 7.0f;
    EXPECT_EQ(AskText("GetHint_Current", line3), " ") << "a missing line is a blank";
    EXPECT_EQ(box->m_timeout, 0.5f);
    help_->currentHint = "HINT_NONE";
    EXPECT_EQ(Ask("GetNumHelpLines", list), 0);
    line1->m_timeoutTimer = 1.0f;
    AskText("GetHint_Current", line1);
    EXPECT_EQ(box->m_timeout, 0.5f) << "no lines: one second";
    // Six further rows are appended, making this sibling 9, for which the query writes nothing at
    // all.
    GUIWindow *line6 = Child(list, 5);
    EXPECT_EQ(Ask("GetHint_Current", line6), -12345);
}

TEST_F(GameGuiTest, DialogsFillTheRecord) {
    LoadStrings("CONTINUE,Continue\nSAVED,Saved\n");
    // SetUp registered the queries before any strings were loaded, so registering again after
    // LoadStrings refreshes the cached texts.
    RegisterGameGuiQueries(gui_); // the cached texts, with the table loaded
    zotest::AddGuiWindow(gui_, 0, "DialogOk");
    EXPECT_EQ(Ask("GetDialogText", nullptr), 0);
    EXPECT_EQ(Ask("GetDialogButton", nullptr), 0);
    ShowDialogOk("SAVED");
    EXPECT_EQ(GameGui.dialog.kind, 4);
    EXPECT_EQ(GameGui.dialog.open, 1);
    EXPECT_STREQ(GameGui.dialog.key[0], "SAVED");
    EXPECT_EQ(AskText("GetDialogText", nullptr), "Saved");
    EXPECT_EQ(AskText("GetDialogButton", nullptr), "Continue");
    // Closed by hand, so that the next call's failure to open a dialog can be seen. That call
    // still records its kind, 9, although its window is absent.
    GameGui.dialog.open = 0;
    ShowDialogYesNo("SAVED"); // no such window
    EXPECT_EQ(GameGui.dialog.kind, 9);
    EXPECT_EQ(GameGui.dialog.open, 0);
}

} // namespace
