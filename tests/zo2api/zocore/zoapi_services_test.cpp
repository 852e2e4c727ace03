/*
 * Checks the order in which the engine calls the service tables registered with it. Six made-up
 * tables each append their slot's letter and an event character to one shared string, and a test
 * compares the whole string, so a missing, extra or misplaced call shows. The fixture registers
 * them out of slot order before each test, so an ordered result has to come from the slot numbers.
 * Registering records calls too, which is why the tests of later events clear the string first.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine_services.h"
#include "ps2api.h"
#include "zoapi.h"

namespace {

std::string calls;

// One made-up table per slot, each writing its slot's letter and the entry.
template <int Slot> struct Recorder {
    // Slot 3 marking 'r' adds "dr ": the letter is 'a' plus the slot, and the space ends the
    // entry.
    static void Mark(char what) {
        calls += static_cast<char>('a' + Slot);
        calls += what;
        calls += ' ';
    }
    static void Reset() { Mark('r'); }
    static void Attach() { Mark('a'); }
    static void Begin() { Mark('b'); }
    static void Update(float) { Mark('u'); }
    static void End(ZoFrameEndFn) { Mark('e'); }
    // The stage is written as one digit, so this holds for stages 0 to 9 only.
    static void Start(int stage, ZoHwStart *) { Mark(static_cast<char>('0' + stage)); }
    static void Thread(int) { Mark('t'); }
    static constexpr ZoServices kTable = {.library = Slot,
                                          .attach = Attach,
                                          .reset = Reset,
                                          .hwStart = Start,
                                          .frameBegin = Begin,
                                          .frameUpdate = Update,
                                          .frameEnd = End,
                                          .bgThreadStarted = Thread};
};

// The made-up tables in place of the engine's for one test, registered in a
// shuffled order; the engine's own come back after it.
class Services : public testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        const ZoServices *shuffled[] = {&Recorder<3>::kTable, &Recorder<0>::kTable,
                                        &Recorder<5>::kTable, &Recorder<1>::kTable,
                                        &Recorder<4>::kTable, &Recorder<2>::kTable};
        for (const ZoServices *s : shuffled)
            ZoServicesRegister(s);
    }
    void TearDown() override { zotest::RegisterEngineServices(); }
};

TEST_F(Services, RegisteringAttachesAtOnce) {
    EXPECT_EQ(calls, "da aa fa ba ea ca ");
}

TEST_F(Services, ResetGoesFromTheLibrariesAboveDownToTheFoundation) {
    calls.clear();
    ZoEngineReset();
    EXPECT_EQ(calls, "fr er dr cr br ar ");
}

TEST_F(Services, StagesAndTheThreadGoFromTheFoundationUp) {
    calls.clear();
    ZoServicesHwStart(ZOHW_STAGE_RENDERER, nullptr);
    ZoServicesBgThreadStarted(7);
    EXPECT_EQ(calls, "a5 b5 c5 d5 e5 f5 at bt ct dt et ft ");
}

TEST_F(Services, FramesGoFromTheFoundationUp) {
    ZoApiInit();
    calls.clear();
    ZoFrameBegin();
    EXPECT_EQ(calls, "ab bb cb db eb fb ");
    calls.clear();
    ZoFrameEnd();
    // The updates of all six tables come before the first end, not update and end table by table.
    EXPECT_EQ(calls, "au bu cu du eu fu ae be ce de ee fe ");
    ZoApiInit();
}

TEST_F(Services, ATableOutsideTheSlotsIsIgnored) {
    calls.clear();
    // Its reset borrows slot 0's mark, so a call to it would show as a second "ar ".
    const ZoServices outside = {.library = ZOLIB_COUNT, .reset = Recorder<0>::Reset};
    ZoServicesRegister(&outside);
    ZoServicesRegister(nullptr);
    ZoEngineReset();
    EXPECT_EQ(calls, "fr er dr cr br ar ");
}

} // namespace
