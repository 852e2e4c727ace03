// Every test program boots the console model and runs its tests on the main
// console thread, as the program itself runs. Each test starts on an empty
// "host0:" folder, must leave no host file open, and has its console output
// kept apart: shown only when the test fails. Every engine library is
// registered, and each test starts after the engine reset and the display-list
// pools carved again, so it finds the state the one before it found.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine_services.h"
#include "platform/machine.h"
#include "zoapi.h"
#include "zodlist.h"

namespace {

alignas(16) uint8_t displayListPool[ZODLIST_POOL_BYTES];

// The test that runs now ("" between tests): a program that ends inside a
// test has not run the rest of it, nor the tests after it. A plain array,
// so that an exit after the static objects are gone still reads it.
char runningTest[256];

int ExitInTest(int status) {
    if (!runningTest[0])
        return status;
    std::fprintf(stderr, "the program ended (status %d) in the middle of %s\n", status,
                 runningTest);
    return status != 0 ? status : 1;
}

// The display-list manager's pools as the hardware start-up carves them;
// tests empty the manager again over the same memory.
void CarveDisplayLists() {
    uint8_t *top = displayListPool;
    ZoDisplayListsInit(&top);
    ZoDisplaySortSlotsInit(&top, ZODLIST_SORT_SLOTS);
}

int RunTests(int, char **) {
    zotest::RegisterEngineServices();
    CarveDisplayLists();
    return RUN_ALL_TESTS();
}

class TestIsolation : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo &info) override {
        // Every test starts from the engine's start state, then the set-up
        // the program's start-up makes once.
        ZoEngineReset();
        CarveDisplayLists();
        hw::Machine *m = hw::Current();
        std::snprintf(runningTest, sizeof runningTest, "%s.%s", info.test_suite_name(),
                      info.name());
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(m->hostfs.Root(), ec))
            std::filesystem::remove_all(entry.path(), ec);
        openAtStart_ = m->hostfs.InUse();
        text_.clear();
        outside_ = m->console.SetSink([this](const char *t) { text_ += t; });
    }
    // Runs before the result printer's own end of test, so a failure added
    // here counts for the test.
    void OnTestEnd(const testing::TestInfo &info) override {
        runningTest[0] = 0;
        hw::Machine *m = hw::Current();
        m->console.SetSink(std::move(outside_));
        int left = m->hostfs.InUse() - openAtStart_;
        if (left > 0) {
            ADD_FAILURE() << "the test left " << left << " host file(s) open";
            m->hostfs.Reset(); // so the tests after it still have descriptors
        }
        if (info.result()->Failed() && !text_.empty()) {
            std::printf("[ CONSOLE  ] output of %s.%s:\n%s%s", info.test_suite_name(), info.name(),
                        text_.c_str(), text_.back() == '\n' ? "" : "\n");
            std::fflush(stdout);
        }
    }

  private:
    std::string text_;
    hw::Console::Sink outside_;
    int openAtStart_ = 0;
};

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the program for the one test, so the child boots its
    // own machine on a clean address space.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // "host0:", the disc and the cards are fresh folders per run, so nothing
    // touches the developer's disk. A death test's child ends without tidying
    // up, so it makes its folder inside its parent's, which the parent removes.
    const char *outer = std::getenv("ZOTEST_TMP");
    std::string pattern = std::string(outer ? outer : "/tmp") + "/zotest-XXXXXX";
    std::vector<char> folder(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    if (!mkdtemp(folder.data()))
        return 2;
    const char *dir = folder.data();
    setenv("ZOTEST_TMP", dir, 1);
    hw::Config config;
    config.hostRoot = std::string(dir) + "/host";
    config.discRoot = std::string(dir) + "/disc";
    config.cardRoot = std::string(dir) + "/mc";
    std::filesystem::create_directories(config.discRoot);
    hw::Machine &m = hw::Boot(config);
    m.SetExitHook(ExitInTest);
    // Outside a test (and in a death test's child, which sees no test events)
    // console output goes to the error stream, which a death test shows only
    // when it fails.
    m.console.SetSink([](const char *text) { std::fputs(text, stderr); });
    // The event listeners own it.
    testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
    int status = hw::RunOnMainThread(RunTests, argc, argv);
    hw::Halt();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
