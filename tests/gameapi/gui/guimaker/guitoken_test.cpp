// Token records written while a script is read, their replay, and the
// source dump of the top-level windows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gui_test.h"

namespace {

using zotest::GuiTest;

// Recording is off until a test calls Record(). The buffer starts filled with 0xEE, so a byte that
// was never written can be told from a written 0.
class GuiTokens : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        buffer_.assign(GUI_TOKEN_BUFFER, 0xEE);
    }
    // The cursor starts at the base and moves on with each record, so this has to run before the
    // Load whose records are wanted. The maker holds raw pointers into buffer_, which must not be
    // resized afterwards.
    void Record() { m->m_tokenBuffer = m->m_tokenCursor = buffer_.data(); }
    // Takes the bytes from the base up to the cursor. Without Record() the cursor is null and the
    // range is invalid.
    std::vector<uint8_t> Recorded() const {
        return std::vector<uint8_t>(buffer_.data(), static_cast<const uint8_t *>(m->m_tokenCursor));
    }
    std::vector<uint8_t> buffer_;
};

TEST_F(GuiTokens, WithoutABufferNothingIsRecorded) {
    zotest::ConsoleCapture capture;
    Load("Display 320 240\nBegin window\nEnd\n");
    EXPECT_EQ(m->m_tokenCursor, nullptr);
    EXPECT_EQ(capture.text().find("Token buffer full!"), std::string::npos);
    EXPECT_EQ(buffer_[0], 0xEE);
}

TEST_F(GuiTokens, AScriptRecordsItsDisplayBlocksAndFiles) {
    Record();
    Load("Display 320 240\nDatabank 1 levels\\a.gui\nBegin window\n Begin window\n End\nEnd\n"
         "Begin window PLAT_E\nEnd\n");
    // A databank record is 35 bytes: id, size 33, the index, then the name in a field of 32 bytes
    // padded with zeros.
    std::vector<uint8_t> databank(35, 0);
    databank[0] = GUITOK_DATABANK, databank[1] = 33, databank[2] = 1;
    const std::string file = "levels\\a.gui";
    std::copy(file.begin(), file.end(), databank.begin() + 3);
    // A record is an id byte, a size byte and the payload. Numbers are 16 bits, low byte first:
    // 320 is 0x0140, stored as 0x40, 1, and 240 is stored as 0xF0, 0.
    std::vector<uint8_t> expected = {GUITOK_DISPLAY, 4, 0x40, 1, 0xF0, 0};
    expected.insert(expected.end(), databank.begin(), databank.end());
    // A begin carries a two-byte type, 7 for a window, and an end has size 0. The records follow
    // the reading order, so the nested pair sits inside the outer one.
    for (int b : {int(GUITOK_BEGIN), 2, 7, 0, int(GUITOK_BEGIN), 2, 7, 0, int(GUITOK_END), 0,
                  int(GUITOK_END), 0})
        expected.push_back(uint8_t(b));
    EXPECT_EQ(Recorded(), expected); // the skipped platform block records nothing
}

TEST_F(GuiTokens, ALanguageRecordsItsAlternativeColumn) {
    Record();
    Load("Language french strings.csv FRENCH FR\n");
    EXPECT_EQ(Recorded(), (std::vector<uint8_t>{GUITOK_LANGUAGE, 4, 2, 2, 'F', 'R'}));
}

TEST_F(GuiTokens, ARecordEndingAtTheBuffersEndFits) {
    Record();
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Two bytes of header and ten of data need 12 bytes, so the record fills the buffer to its
    // last byte and the returned cursor equals its end.
    m->m_tokenCursor = buffer_.data() + GUI_TOKEN_BUFFER - 12;
    EXPECT_EQ(m->AddToken(GUITOK_RESERVED, 10, data), buffer_.data() + GUI_TOKEN_BUFFER);
    EXPECT_EQ(buffer_[GUI_TOKEN_BUFFER - 1], 10);
    // One byte short: the call reports, returns null and leaves the cursor where it was, so no
    // half record counts as written.
    m->m_tokenCursor = buffer_.data() + GUI_TOKEN_BUFFER - 11;
    zotest::ConsoleCapture capture;
    EXPECT_EQ(m->AddToken(GUITOK_RESERVED, 10, data), nullptr);
    EXPECT_NE(capture.text().find("Token buffer full!"), std::string::npos);
    EXPECT_EQ(m->m_tokenCursor, buffer_.data() + GUI_TOKEN_BUFFER - 11);
    m->m_tokenReplaying = 1;
    // Back at the start there is plenty of room, so the null that follows can come only from the
    // replay flag.
    m->m_tokenCursor = buffer_.data();
    EXPECT_EQ(m->AddToken(GUITOK_END, 0, nullptr), nullptr); // replaying records nothing
}

TEST_F(GuiTokens, ReplayedRecordsDriveTheMaker) {
    const uint8_t display[4] = {0x80, 2, 0xE0, 1};
    m->ReplayToken(GUITOK_DISPLAY, 4, display);
    EXPECT_EQ(m->m_virtualDisplay.width, 640);
    EXPECT_EQ(m->m_virtualDisplay.height, 480);
    const int before = zotest::GuiWindowsInUse(m);
    const uint8_t window[2] = {7, 0};
    m->ReplayToken(GUITOK_BEGIN, 2, window);
    EXPECT_EQ(zotest::GuiWindowsInUse(m), before + 1);
    EXPECT_EQ(m->Bank(0)->m_windows.m_list.count, 1);
    // The largest size passed is 24, so 40 zero bytes cover it. These ids come between a begin and
    // its end and must neither make nor drop a window.
    const uint8_t junk[40] = {};
    for (int id = 5; id <= 24; id++)
        m->ReplayToken(id, id, junk);
    m->ReplayToken(GUITOK_END, 0, nullptr);
    EXPECT_EQ(zotest::GuiWindowsInUse(m), before + 1);
    uint8_t bank[33] = {1};
    std::memcpy(bank + 1, "levels\\b.gui", 12);
    m->ReplayToken(GUITOK_DATABANK, 33, bank);
    EXPECT_STREQ(m->Bank(1)->m_fileName, "levels\\b.gui");
}

TEST_F(GuiTokens, BadRecordsStop) {
    // 0xFF is the index that the databank and pak file cases of size 33 fail on; the other cases
    // already fail on their size.
    const uint8_t data[40] = {0xFF, 3};
    const struct {
        int id, size;
        const char *message;
    } cases[] = {
        {GUITOK_DISPLAY, 3, "Bad token datasize!"},  {GUITOK_RESERVED, 5, "Bad token datasize!"},
        {GUITOK_LANGUAGE, 4, "Bad token datasize!"}, {GUITOK_LANGUAGE, 1, "Bad token datasize!"},
        {GUITOK_BEGIN, 1, "Bad token datasize!"},    {GUITOK_DATABANK, 32, "Bad token datasize!"},
        {GUITOK_DATABANK, 33, "Bad databank index"}, {GUITOK_PAKFILE, 34, "Bad token pakfile!"},
        {GUITOK_PAKFILE, 33, "Bad PakFile index"}};
    for (const auto &c : cases) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture capture;
        m->ReplayToken(c.id, c.size, data);
        EXPECT_EQ(trap.count(), 1) << c.id << " " << c.size;
        EXPECT_NE(capture.text().find(c.message), std::string::npos) << c.id << " " << c.size;
    }
    zotest::ConsoleCapture capture;
    m->ReplayToken(27, 0, nullptr);
    EXPECT_NE(capture.text().find("Unhandled token"), std::string::npos);
}

class GuiSources : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        dir_ = zotest::HostRoot() + "/dump";
        // Files left by an interrupted run could satisfy the checks, so the folder starts empty.
        // The sources are expected in its test subfolder, which is made here.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ + "/test");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        GuiTest::TearDown();
    }
    std::string dir_;
};

TEST_F(GuiSources, EveryRootWindowGetsAFileBesideThePath) {
    zotest::AddGuiWindow(m, 0, "Alpha");
    zotest::AddGuiWindow(m, 1, "Beta");
    m->WriteSources("host0:dump\\game.gui"); // the host keeps names in capitals
    EXPECT_EQ(zotest::ReadHostFile("dump/test/ALPHA.GUI"), "Alpha\r\n");
    EXPECT_EQ(zotest::ReadHostFile("dump/test/BETA.GUI"), "Beta\r\n");
    m->WriteSources(nullptr); // nothing
}

TEST_F(GuiSources, AWindowNameCannotLeaveTheDumpFolder) {
    zotest::AddGuiWindow(m, 0, "..\\..\\up");
    zotest::AddGuiWindow(m, 0, "../side/way");
    zotest::AddGuiWindow(m, 0, std::string(300, 'n').c_str());
    m->WriteSources("host0:dump\\game.gui");
    EXPECT_EQ(zotest::ReadHostFile("dump/test/UP.GUI"), "up\r\n");
    EXPECT_EQ(zotest::ReadHostFile("dump/test/SIDEWAY.GUI"), "sideway\r\n");
    EXPECT_EQ(zotest::ReadHostFile("dump/test/" + std::string(64, 'N') + ".GUI"),
              std::string(64, 'n') + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(zotest::HostRoot() + "/UP.GUI"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/UP.GUI"));
}

TEST_F(GuiSources, TheScratchTextKeepsWithinItsMegabyte) {
    const std::string big(GUI_SOURCE_SCRATCH / 2 - 2, 'x'); // with its line end: half
    m->AppendSourceLine(big.c_str());
    m->AppendSourceLine(big.c_str());
    EXPECT_EQ(GuiMaker.sourceUsed, uint32_t(GUI_SOURCE_SCRATCH));
    zotest::ConsoleCapture capture;
    // Even an empty line needs its two-byte line end, and the two lines before took the space to
    // the last byte.
    m->AppendSourceLine("");
    EXPECT_EQ(GuiMaker.sourceUsed, uint32_t(GUI_SOURCE_SCRATCH));
    EXPECT_NE(capture.text().find("line dropped"), std::string::npos);
    // The scratch is reached through the global GuiMaker, not the fixture, so it is given back
    // here.
    GUIMakerFreeSourceScratch();
}

} // namespace
