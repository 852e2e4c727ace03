/*
 * Runs small texture-animation scripts and checks what they do to a material. A test writes script
 * text to a host file, assembles it into the fixture's buffer, builds a holder over a table of
 * texture ids and registers it; updates then step the instance, whose index picks the table entry
 * the material shows. Named scripts and registered chains are module-wide state pointing into
 * fixture memory, so the fixture initialises the module both before and after a test. Faulty
 * scripts run under a trap that counts fatal stops, and their messages are looked for in the
 * captured console.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "zomem.h"
#include "zomtl.h"
#include "zotexanm.h"

namespace {

constexpr float kQuarter = 0.25f; // 1024 units

class TexAnim : public ::testing::Test {
  protected:
    void SetUp() override { ZoTexAnimInit(); }
    void TearDown() override {
        ZoTexAnimInit();
        for (const std::string &f : files_)
            std::filesystem::remove(zotest::HostRoot() + "/" + f);
    }
    // The host keeps names in capitals.
    static std::string Host(std::string name) {
        for (char &c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return name;
    }
    void Write(const std::string &name, const std::string &text) {
        zotest::WriteHostFile(Host(name), text);
        files_.push_back(Host(name));
    }
    ZoTexAnimScript *Assemble(const std::string &text, uint8_t *end = nullptr) {
        Write("anim.tas", text);
        // Each call starts again at the buffer's beginning and rewrites anim.tas, so a second
        // script assembled this way overwrites the first. A test that needs two at once has to
        // pass its own cursor.
        uint8_t *cursor = buffer_;
        return ZoTexAnimAssemble("anim.tas", &cursor, end ? end : buffer_ + sizeof buffer_);
    }
    // One holder running script over the table {10, 11, ...}, registered.
    ZoTexAnimHolder *Run(ZoTexAnimScript *script, ZoMtl *mtl) {
        int16_t table[8];
        // Index i shows texture 10 + i, which keeps the two numbers apart in the checks: index 5
        // must appear as texture 15.
        for (int i = 0; i < 8; i++)
            table[i] = int16_t(10 + i);
        uint8_t *cursor = holders_ + used_;
        ZoTexAnimHolder *h = ZoTexAnimHolderCreate(&cursor, script, mtl, table, 8);
        used_ = int(cursor - holders_);
        ZoTexAnimListAdd(h);
        return h;
    }
    alignas(16) uint8_t buffer_[4096];
    alignas(16) uint8_t holders_[4096];
    int used_ = 0;
    ZoMtl mtl_{};
    zotest::ConsoleCapture out_;
    std::vector<std::string> files_;
};

TEST_F(TexAnim, ScriptSwitchesTheMaterialsTextureAtItsRate) {
    // 30 frames are half a second, or two updates of 0.25 s, so each texture is seen twice before
    // the goto starts over.
    ZoTexAnimScript *s = Assemble("; two frames, 30 frames each\n"
                                  "scriptname Flicker\n"
                                  "rate 30 0\n"
                                  "top:\n"
                                  "tex 0\n"
                                  "tex 1\n"
                                  "goto top\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ZoTexAnimFindScript("FLICKER"), s);
    Run(s, &mtl_);
    std::vector<int> seen;
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(ZoTexAnimUpdate(kQuarter), 1024);
        seen.push_back(mtl_.texture);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 10, 11, 11, 10, 10}));
    EXPECT_EQ(mtl_.renderState[0], 1u); // texture changed: uploads to rebuild
}

struct Case {
    const char *what, *script;
    int updates;
    float time;
    int index; // the instance's current index at the end
};

class TexAnimCase : public TexAnim, public ::testing::WithParamInterface<Case> {};

TEST_P(TexAnimCase, EndsAtItsIndex) {
    const Case &c = GetParam();
    ZoTexAnimScript *s = Assemble(c.script);
    ASSERT_NE(s, nullptr);
    ZoTexAnimHolder *h = Run(s, &mtl_);
    for (int i = 0; i < c.updates; i++)
        ZoTexAnimUpdate(c.time);
    EXPECT_EQ(h->instance->index, c.index) << c.what;
}

// An instance's index starts at 0. Repeat 2 adds 1 in three passes and ends at 3; repeat 0 goes on
// until the index is 5, then tex 7 follows. In the wait cases the first update starts the wait, so
// after two updates of 0.5 s just half a second has passed and the index is still 0; the third
// completes the second and runs tex 1.
INSTANTIATE_TEST_SUITE_P(
    Scripts, TexAnimCase,
    ::testing::Values(
        Case{"repeat 2 runs its body three times", "repeat 2 0\ntexadj 1 0 99\nrepend\nend\n", 10,
             kQuarter, 3},
        Case{"repeat 0 runs until untiltex leaves it",
             "repeat 0 0\ntexadj 1 0 99\nuntiltex >= 5\ntex 7\nend\n", 30, kQuarter, 7},
        Case{"btex >= 3 jumps at index 3", "tex 3\nbtex >= 3 yes\ntex 1\nend\nyes:\ntex 2\nend\n",
             4, kQuarter, 2},
        Case{"btex <> 3 does not jump at index 3",
             "tex 3\nbtex <> 3 yes\ntex 1\nend\nlabel yes\ntex 2\nend\n", 4, kQuarter, 1},
        Case{"a label used before its line", "goto skip\ntex 5\nskip:\ntex 6\nend\n", 3, kQuarter,
             6},
        Case{"gosub and ret", "gosub sub\ntex 4\nend\nsub:\ntex 2\nret\n", 2, kQuarter, 4},
        Case{"texadj stays within its range", "again:\ntexadj 3 0 4\ngoto again\n", 5, kQuarter, 4},
        Case{"wait 60 is one second: not yet after 0.5 s", "wait 60 0\ntex 1\nend\n", 2, 0.5f, 0},
        Case{"wait 60 is one second: done after 1 s", "wait 60 0\ntex 1\nend\n", 3, 0.5f, 1},
        Case{"tex with rate 0 runs one instruction per update", "tex 1\ntex 2\ntex 3\nend\n", 2,
             0.0f, 2}),
    [](const ::testing::TestParamInfo<Case> &i) { return "Case" + std::to_string(i.index); });

TEST_F(TexAnim, OnEntryWinsOverOffEntry) {
    ZoTexAnimScript *s = Assemble("tex 0\nend\non 1\ntex 1\nend\noff 2\ntex 2\nend\n");
    ASSERT_NE(s, nullptr);
    ZoTexAnimHolder *h = Run(s, &mtl_);
    // Triggers are a bit mask: 4 is bit 2, 2 is bit 1. Going from 4 to 2 makes off 2 and on 1 due
    // in the same update, and index 1 rather than 2 shows that the on entry was taken.
    ZoTexAnimSetTriggers(4);
    ZoTexAnimUpdate(kQuarter);
    EXPECT_EQ(h->instance->index, 0); // bit 2 has no on entry
    ZoTexAnimSetTriggers(2);          // 2 turns off, 1 turns on
    ZoTexAnimUpdate(kQuarter);
    EXPECT_EQ(h->instance->index, 1);
    ZoTexAnimSetTriggers(0); // 1 turns off: no off entry
    ZoTexAnimUpdate(kQuarter);
    EXPECT_EQ(h->instance->index, 1);
}

TEST_F(TexAnim, StateOutsideTheMaskFreezesTheInstance) {
    ZoTexAnimScript *s = Assemble("scriptmask 2\nrate 10 0\nl:\ntexadj 1 0 7\ngoto l\n");
    ASSERT_NE(s, nullptr);
    ZoTexAnimHolder *h = Run(s, &mtl_);
    ZoTexAnimUpdateWith(2, kQuarter);
    const int timer = h->instance->timer;
    // 0x10001 has bits 0 and 16 set, neither of which is in mask 2, so index and timer both hold
    // until state 2 returns.
    ZoTexAnimUpdateWith(0x10001, kQuarter); // high bits do not count
    EXPECT_EQ(h->instance->index, 1);
    EXPECT_EQ(h->instance->timer, timer);
    ZoTexAnimUpdateWith(2, kQuarter);
    EXPECT_EQ(h->instance->index, 2);
}

TEST_F(TexAnim, XrefSendsOtherInstancesToTheExport) {
    ZoTexAnimScript *a = Assemble("tex 0\nend\nxdef Boom\ntex 5\nend\n");
    ASSERT_NE(a, nullptr);
    // The second holder gets a material of its own; otherwise both would write mtl_ and its final
    // texture would not tell which instance moved.
    ZoMtl other{};
    ZoTexAnimHolder *ha = Run(a, &mtl_);
    ZoTexAnimUpdate(kQuarter);
    // Half-way into the buffer, clear of script a, which must still be intact when b sends its
    // instance to Boom.
    uint8_t *cursor = buffer_ + 2048;
    Write("send.tas", "xref Boom\ntex 1\nend\n");
    ZoTexAnimScript *b = ZoTexAnimAssemble("send.tas", &cursor, buffer_ + sizeof buffer_);
    ASSERT_NE(b, nullptr);
    ZoTexAnimHolder *hb = Run(b, &other);
    ZoTexAnimUpdate(kQuarter); // b, the newer chain, runs first and sends a
    ZoTexAnimUpdate(kQuarter);
    EXPECT_EQ(ha->instance->index, 5);
    EXPECT_EQ(hb->instance->index, 1);
    EXPECT_EQ(mtl_.texture, 15);
}

TEST_F(TexAnim, AWrittenScriptLoadsBackAndADamagedOneIsRefused) {
    ZoTexAnimScript *s = Assemble("scriptname Saved\nrate 2 1\ntex 1\nend\n");
    ASSERT_NE(s, nullptr);
    ZoTexAnimScriptWrite("saved.tsb", s);
    files_.push_back(Host("saved.tsb"));
    alignas(4) uint8_t copy[1024];
    uint8_t *cursor = copy;
    ZoTexAnimScript *back = ZoTexAnimScriptLoad(&cursor, copy + sizeof copy, "saved.tsb");
    ASSERT_NE(back, nullptr);
    // A loaded script is a head of 444 bytes followed by its code in 16-bit words, and the cursor
    // moves by exactly that much.
    EXPECT_EQ(cursor - copy, 444 + 2 * s->length);
    EXPECT_EQ(std::memcmp(back->code, s->code, 2 * s->length), 0);
    // Two scripts now share the name and the newer one is found; removing it lets the older one be
    // found again.
    EXPECT_EQ(ZoTexAnimFindScript("saved"), back);
    ZoTexAnimScriptRemove(back);
    EXPECT_EQ(ZoTexAnimFindScript("saved"), s);

    std::string bytes = zotest::ReadHostFile(Host("saved.tsb"));
    // The length starts at byte 436. With 0xFF in its low byte it is at least 255 words, or 444 +
    // 510 = 954 bytes, far more than this short file holds.
    bytes[436] = char(0xFF); // a length beyond the file
    Write("bad.tsb", bytes);
    zotest::FatalTrap trap;
    cursor = copy;
    EXPECT_EQ(ZoTexAnimScriptLoad(&cursor, copy + sizeof copy, "bad.tsb"), nullptr);
    EXPECT_EQ(cursor, copy);
    EXPECT_NE(out_.text().find("is damaged"), std::string::npos) << out_.text();
    EXPECT_EQ(ZoTexAnimScriptLoad(nullptr, nullptr, "missing.tsb"), nullptr);
}

struct Fault {
    const char *script, *message;
};

class TexAnimFault : public TexAnim, public ::testing::WithParamInterface<Fault> {};

// Each fault is reported, stops only its instance, and the update returns.
TEST_P(TexAnimFault, IsReportedAndStopsTheInstance) {
    zotest::FatalTrap trap;
    ZoTexAnimScript *s = Assemble(GetParam().script);
    // Some faults are found while assembling, which can leave no script to run; h is then null and
    // the loop is skipped.
    ZoTexAnimHolder *h = s ? Run(s, &mtl_) : nullptr;
    for (int i = 0; i < 40 && h; i++)
        ZoTexAnimUpdate(kQuarter);
    EXPECT_NE(out_.text().find(GetParam().message), std::string::npos) << out_.text();
    EXPECT_GE(trap.count(), 1);
}

// The number in brackets is a position in the code words: tex 1 takes words 0 and 1, so the repend
// after it is at 2. Assembler messages count text lines from 1 instead.
INSTANTIATE_TEST_SUITE_P(
    Hostile, TexAnimFault,
    ::testing::Values(
        Fault{"ret\n", "TexAnim Processor Alert: Call Stack Underflow at (0)"},
        Fault{"l:\ngosub l\n", "TexAnim Processor Alert: Call Stack Overflow at (0)"},
        Fault{"l:\nrepeat 1 0\ngoto l\n",
              "TexAnim Processor Alert: Too Many Nested Repeat Loops at (0)"},
        Fault{"tex 1\nrepend\n", "TexAnim Processor Alert: REPEND without REPEAT at (2)"},
        Fault{"untiltex = 1\n", "TexAnim Processor Alert: UNTILTEX without REPEAT at (0)"},
        Fault{"goto nowhere\n", "label 'nowhere' is not defined"},
        Fault{"tex 1\nbtex ~~ 1 l\nl:\n", "unknown condition '~~' at line 2\n"},
        Fault{"tex 1\non 32\ntex 1\n", "trigger bit 32 out of range at line 2\n"}));

TEST_F(TexAnim, AnEndlessLoopWithoutATextureStillReturns) {
    ZoTexAnimScript *s = Assemble("l:\nrate 1 0\ngoto l\n");
    ASSERT_NE(s, nullptr);
    ZoTexAnimHolder *h = Run(s, &mtl_);
    // Neither rate nor goto makes the script wait, so the update has to cut the loop off itself or
    // this call would not return.
    ZoTexAnimUpdate(kQuarter);
    EXPECT_EQ(h->instance->script, s);
}

TEST_F(TexAnim, AssemblerLimitsAreFatal) {
    zotest::FatalTrap trap;
    std::string many;
    for (int i = 0; i < 65; i++)
        many += "l" + std::to_string(i) + ":\n";
    Assemble(many);
    EXPECT_NE(out_.text().find("Tex Anim Assembler Fatal Error: too many labels"),
              std::string::npos);
    // The 444 bytes of head leave room for one 16-bit word before this end, while tex 1 alone
    // needs two.
    EXPECT_EQ(Assemble("tex 1\ntex 2\n", buffer_ + 446), nullptr);
    EXPECT_NE(out_.text().find("TexAnimBuffer overflow while reading anim.tas - you're gonna "
                               "need a bigger buffer!"),
              std::string::npos);
    EXPECT_EQ(ZoTexAnimAssemble("missing.tas", nullptr, nullptr), nullptr);
}

TEST_F(TexAnim, The65thChainIsNotRegistered) {
    ZoTexAnimHolder h[65] = {};
    for (ZoTexAnimHolder &x : h)
        ZoTexAnimListAdd(&x);
    EXPECT_EQ(ZoTexAnimActiveChains(), 64);
    ZoTexAnimListRemove(&h[64]); // not registered: nothing
    ZoTexAnimListRemove(&h[3]);
    EXPECT_EQ(ZoTexAnimActiveChains(), 63);
    // The holders are locals, so they must be off the list before the test returns. Removing h[3]
    // a second time, or h[64] which never got in, does nothing.
    for (ZoTexAnimHolder &x : h)
        ZoTexAnimListRemove(&x);
    EXPECT_EQ(ZoTexAnimActiveChains(), 0);
}

} // namespace
