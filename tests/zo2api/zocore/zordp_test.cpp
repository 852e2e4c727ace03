#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fatal_trap.h"
#include "zoerror.h"
#include "zordpf.h"
#include "zordpi.h"

namespace {

int KnowsSpeed(const char *name, float *f, int *i) {
    if (std::strcmp(name, "speed") != 0)
        return 1;
    if (f)
        *f = 1.5f;
    if (i)
        *i = 40;
    return 0;
}

int KnowsNothing(const char *, float *, int *) {
    return 1;
}

TEST(ZoRdpf, Evaluates) {
    struct Case {
        const char *text;
        float value;
    } cases[] = {
        {"1+2*3", 7.0f}, {"(1+2)*3", 9.0f}, {"-2*-3", 6.0f}, {".5", 0.5f},  {"", 1.0f},
        {"2 + 3", 5.0f}, {"2*", 2.0f},      {"2+", 3.0f},    {"7/2", 3.5f}, {"1.25", 1.25f},
        {"8-2-1", 5.0f}, {"4 ; 6", 4.0f},   {"3)", 3.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(ZoRdpfEval(c.text), c.value) << c.text;
    EXPECT_FLOAT_EQ(ZoRdpfEvalVar("speed*2", KnowsSpeed), 3.0f);
}

TEST(ZoRdpi, Evaluates) {
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"$1F", 31},
        {"7%3", 1},
        {"1+2==3", 1},
        {"(1+2)==3", 1},
        {"6&3|8", 10},
        {"!0", 1},
        {"~0", -1},
        {"3>=4", 0},
        {"5 ; 6", 5},
        {"2*", 2},
        {"2+", 3},
        {"", 1},
        {"1||0", 1},
        {"2&&0", 0},
        {"5^1", 4},
        {"3!=3", 0},
        {"2=2", 1},
        {"2<3", 1},
        {"3<=3", 1},
        {"4>3", 1},
        {"-7/2", -3},
        {"-7%2", -1},
        {"$fF", 255},
        {"10-2-3", 5},
        {"-2147483647-1", INT32_MIN},
        {"(-2147483647-1)/-1", INT32_MIN},
        {"5%-1", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZoRdpiEval(c.text), c.value) << c.text;
    EXPECT_EQ(ZoRdpiEvalVar("speed+2", KnowsSpeed), 42);
}

// Each case is one fatal report with the given text; the reader then goes on.
TEST(ZoRdp, FatalCasesReport) {
    struct Case {
        bool integer;
        const char *text;
        ZoRdpVarFunc getVar;
        const char *message;
        float value;
    } cases[] = {
        {false, "speed*2", KnowsNothing, "Unknown variable - 'speed'", 0.0f},
        {false, "speed", nullptr, "unexpected variable 'speed' - GetVar Not Set", 0.0f},
        {false, "1.2.3", nullptr, "Unexpected decimal point!", 1.2f},
        {false, "(1+2", nullptr, "Missing \")\"", 3.0f},
        {false, "*3", nullptr, "Prim expected", 0.0f},
        {false, "2*@", nullptr, "Prim expected", 0.0f},
        {false, "-@", nullptr, "Prim expected", 0.0f},
        {false, "+3", nullptr, "Prim expected", 3.0f},     // 0 + 3
        {false, "(2*)+1", nullptr, "Prim expected", 1.0f}, // (2 * 0) + 1
        {true, "0x1F", nullptr, "unexpected variable 'x1F' - GetVar Not Set", 0.0f},
        {true, "x", KnowsNothing, "Unknown variable - 'x'", 0.0f},
        {true, "(3", nullptr, "Missing \")\"", 3.0f},
        {true, "-@", nullptr, "Prim expected", 0.0f},
        {true, "+3", nullptr, "Prim expected", 3.0f},
        {true, "(2*)+1", nullptr, "Prim expected", 1.0f},
        {true, "4/0", nullptr, "Division by zero", 0.0f},
        {true, "4%0", nullptr, "Remainder by zero", 0.0f},
    };
    for (const Case &c : cases) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        const float value = c.integer ? static_cast<float>(ZoRdpiEvalVar(c.text, c.getVar))
                                      : ZoRdpfEvalVar(c.text, c.getVar);
        EXPECT_EQ(trap.count(), 1) << c.text;
        EXPECT_NE(out.text().find(c.message), std::string::npos) << c.text << ": " << out.text();
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
        ZoErrorStatus = 0;
    }
}

} // namespace
