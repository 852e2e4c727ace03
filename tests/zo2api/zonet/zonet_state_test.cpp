/*
 * Checks that ZoNetStateReset returns the zonet and zosock state to its start values. Each case
 * pairs a function that disturbs one module with one that checks it, and the parameterised test
 * hands both to ExpectResetRestores.
 */
#include "zo2api/zonet/zonet_state.h"

#include <gtest/gtest.h>

#include "reset_case.h"
#include "zosock.h"
#include "zo2api/zonet/ps2/zonet_local.h"
#include "zo2api/zonet/ps2/zosock_local.h"

namespace {

using zotest::ResetCase;

const ResetCase kModules[] = {
    {"zonet",
     [] {
         zonet.ttyColumn = 12;
         zonet.started = true;
         zonet.powerSema = 3;
         zonet.current.name[0] = 'x';
     },
     [] {
         EXPECT_EQ(zonet.ttyColumn, 0);
         EXPECT_FALSE(zonet.started);
         // Semaphore and thread go back to -1, so merely zeroing the state would not pass.
         EXPECT_EQ(zonet.powerSema, -1);
         EXPECT_EQ(zonet.powerThread, -1);
         EXPECT_EQ(zonet.current.name[0], 0);
     }},
    {"zosock", [] { ASSERT_NE(ZoSockAlloc(0x77), nullptr); },
     [] {
         EXPECT_EQ(zosock.inUse, 0);
         EXPECT_EQ(ZoSockGetOwner(0), 0u);
     }},
};

class NetStateReset : public testing::TestWithParam<ResetCase> {};

TEST_P(NetStateReset, BringsTheModuleBackToItsStartState) {
    // Earlier tests in the same program may have left state behind.
    ZoNetStateReset();
    zotest::ExpectResetRestores(GetParam(), ZoNetStateReset);
}

INSTANTIATE_TEST_SUITE_P(Modules, NetStateReset, testing::ValuesIn(kModules),
                         zotest::ResetCaseName);

} // namespace
