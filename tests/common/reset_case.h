#pragma once
// One row of a table of module resets: what moves the module away from its
// start state (through its own calls where it has them), and what that
// start state is. Parameterised tests name each row after its module.
#include <gtest/gtest.h>

#include <string>

namespace zotest {

struct ResetCase {
    const char *name;
    void (*dirty)();
    void (*expectStart)();
};

// Moves the module away from its start state, runs reset and checks the start.
inline void ExpectResetRestores(const ResetCase &c, void (*reset)()) {
    c.dirty();
    reset();
    c.expectStart();
}

inline std::string ResetCaseName(const testing::TestParamInfo<ResetCase> &info) {
    return info.param.name;
}

} // namespace zotest
