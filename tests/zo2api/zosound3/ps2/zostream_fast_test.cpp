// The fast-load service's server, its request copy and reply setters, and
// the refusals of its set-up calls while no service thread runs.
#include <gtest/gtest.h>

#include "sound_fixture.h"
#include "zostream.h"

namespace {

using soundtest::Words;

class FastLoad : public soundtest::Sound {};

int hookCalls;
int hookResult;
int Hook() {
    hookCalls++;
    uint32_t record[11] = {};
    SOUND_GetFastLoadRequest(record);
    EXPECT_EQ(SOUND_SetFastLoadReplyA(record[0], 8, 9), 0);
    return hookResult;
}

TEST_F(FastLoad, TheServerCopiesTheRequestAndAnswers) {
    uint32_t request[7] = {1, 2, 3, 4, 5, 6, 7};
    const auto *reply = static_cast<const uint32_t *>(SOUND_FastLoadServer(0, request, 28));
    EXPECT_EQ(reply[0], 1u); // type 0: not the next type
    EXPECT_EQ(reply[1], 0u); // no hook
    uint32_t record[11] = {};
    EXPECT_EQ(SOUND_GetFastLoadRequest(record), 1);
    EXPECT_EQ(record[0], 1u);
    EXPECT_EQ(record[3], 4u);
    EXPECT_EQ(record[8], 5u);
    EXPECT_EQ(record[10], 7u);
    EXPECT_EQ(SOUND_GetFastLoadRequest(record), 0); // nothing new arrived
    // A short request leaves the rest of the words 0; a long one is cut.
    uint32_t longer[20] = {11, 12};
    SOUND_FastLoadServer(0, longer, sizeof longer);
    SOUND_FastLoadServer(0, request, 8);
    SOUND_GetFastLoadRequest(record);
    EXPECT_EQ(record[1], 2u);
    EXPECT_EQ(record[2], 0u);
    EXPECT_EQ(SOUND_SetFastLoadReplyA(1, 2, 3), -1); // only inside the hook
}

TEST_F(FastLoad, TheHookAnswersAndMaySetTheType) {
    hookCalls = 0;
    SOUND_SetFastLoadHook(Hook);
    uint32_t request[7] = {21, 0, 0, 0, 0, 0, 0};
    hookResult = 0x52; // low bits 2: the next type
    const auto *reply = static_cast<const uint32_t *>(SOUND_FastLoadServer(0, request, 28));
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(reply[0], 0u);
    EXPECT_EQ(reply[1], 0x50u);
    EXPECT_EQ((Words{uint16_t(reply[2]), uint16_t(reply[3]), uint16_t(reply[4])}),
              (Words{1, 21, 8}));
    // Data written into main memory: answered as it stands, no hook.
    request[0] = 999;
    SOUND_FastLoadServer(0, request, 28);
    EXPECT_EQ(hookCalls, 1);
    // Type 3 held on the EE becomes 2 at the next request.
    SOUND_SetFastLoadHook(nullptr);
    EXPECT_EQ(SOUND_SetINTERNALFastLoad(3), 0);
    request[0] = 1;
    reply = static_cast<const uint32_t *>(SOUND_FastLoadServer(0, request, 28));
    EXPECT_EQ(reply[0], 0u);
    uint32_t record[11];
    SOUND_GetFastLoadRequest(record);
    EXPECT_EQ(record[7], 2u);
}

TEST_F(FastLoad, WithoutTheThreadTheSetUpCallsRefuse) {
    Capture();
    EXPECT_EQ(SOUND_SetINTERNALFastLoad(6), -1);
    EXPECT_EQ(SOUND_SetINTERNALFastLoad(9), -1);
    EXPECT_EQ(SOUND_SetFastLoadNext(-1), -1);
    EXPECT_EQ(SOUND_CloseFastLoad(), -1);
    const std::string out = Release();
    EXPECT_NE(out.find("EE Thread not initialised"), std::string::npos);
    EXPECT_NE(out.find("type (0x9) not valid"), std::string::npos);
    EXPECT_NE(out.find("Stream Channel (-1) out of range"), std::string::npos);
    EXPECT_NE(out.find("Can not close FastLoad as it hasn't been started."), std::string::npos);
    SOUND_SetMaxStreamLimit(4);
    EXPECT_EQ(SOUND_SetFastLoadNext(2), -2);
    EXPECT_EQ(FlushSent(), (Words{16, 1, 4})); // no command 81
}

// The service thread: started, it registers the service before the call
// returns (it is more urgent than the test); the module's call runs the hook
// on it; closing removes the service and ends and deletes the thread.
class FastLoadThread : public soundtest::ModuleStandIn {};

TEST_F(FastLoadThread, StartsServesARequestAndCloses) {
    constexpr int kStack = 0x10000;
    void *stack = hw::Current()->sysheap.AllocAligned(kStack, 16);
    hookCalls = 0;
    hookResult = 0x34; // low bits 4: the running type
    SOUND_SetFastLoadHook(Hook);
    ASSERT_EQ(SOUND_InitINTERNALFastLoad(10, stack, kStack), 0);
    EXPECT_EQ(FlushSent(), (Words{81, 2, 0, 0}));
    std::vector<uint32_t> reply;
    const uint32_t request[7] = {33, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(hw::Current()->iop.CallMain(SOUND_FASTLOAD_SERVICE, 0, request, sizeof request, 40,
                                          [&](const uint8_t *r, uint32_t size) {
                                              reply.assign(reinterpret_cast<const uint32_t *>(r),
                                                           reinterpret_cast<const uint32_t *>(r) +
                                                               size / 4);
                                          }),
              0);
    EXPECT_EQ(hookCalls, 1);
    ASSERT_EQ(reply.size(), 10u);
    EXPECT_EQ(reply[0], 1u);    // type 4: not the next type
    EXPECT_EQ(reply[1], 0x30u); // the hook's result without its low bits
    EXPECT_EQ(reply[2], 1u);    // flag A with the request's first word
    EXPECT_EQ(reply[3], 33u);
    SOUND_SetMaxStreamLimit(1);
    EXPECT_EQ(SOUND_SetFastLoadNext(0), 0);
    EXPECT_EQ(SOUND_CloseFastLoad(), 0);
    EXPECT_EQ(Sent(), (Words{16, 1, 1, 81, 2, 5, 0, 81, 2, 1, 0}));
    EXPECT_EQ(hw::Current()->iop.CallMain(SOUND_FASTLOAD_SERVICE, 0, request, 28, 40, nullptr), -1);
    Capture();
    EXPECT_EQ(SOUND_CloseFastLoad(), -1); // closed already
    EXPECT_NE(Release().find("hasn't been started"), std::string::npos);
    SOUND_SetFastLoadHook(nullptr);
    hw::Current()->sysheap.Free(stack);
}

TEST_F(FastLoadThread, AThreadThatCannotBeMadeIsReported) {
    Capture();
    EXPECT_EQ(SOUND_InitINTERNALFastLoad(10, nullptr, 0), -1);
    const std::string out = Release();
    EXPECT_NE(out.find("SOUND_InitINTERNALFastLoad"), std::string::npos);
    EXPECT_NE(out.find("Failed to create thread"), std::string::npos);
    EXPECT_EQ(FlushSent(), Words{}); // no command 81
}

} // namespace
