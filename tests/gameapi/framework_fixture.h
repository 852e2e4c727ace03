#pragma once
// The framework's tests start from the framework's start state and leave it
// there: the test main has reset the engine, and the fixture puts back every
// framework library the program links with the framework's one reset.
#include <gtest/gtest.h>

#include "gameapi/support/framework.h"

namespace fwtest {

// The tables of the framework libraries this test program links, registered
// by the program's own list (framework_libraries.cpp in its folder).
void RegisterFrameworkLibraries();

inline void ResetFramework() {
    RegisterFrameworkLibraries();
    FrameworkReset();
}

class Framework : public ::testing::Test {
  protected:
    void SetUp() override { ResetFramework(); }
    void TearDown() override { ResetFramework(); }
};

} // namespace fwtest
