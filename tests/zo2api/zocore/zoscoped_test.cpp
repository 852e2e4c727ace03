#include <gtest/gtest.h>

#include <string>

#include "zoscoped.h"

namespace {

// Lock hooks that record their calls: "L" for a lock, "U" for an unlock.
std::string calls;
void Lock() {
    calls += 'L';
}
void Unlock() {
    calls += 'U';
}

class Scoped : public testing::Test {
  protected:
    void SetUp() override {
        savedLock_ = ZoLockHook;
        savedUnlock_ = ZoUnlockHook;
        ZoLockHook = Lock;
        ZoUnlockHook = Unlock;
        calls.clear();
    }
    void TearDown() override {
        ZoLockHook = savedLock_;
        ZoUnlockHook = savedUnlock_;
    }

  private:
    ZoLockFn savedLock_ = nullptr, savedUnlock_ = nullptr;
};

int setting = 7;

// A function with an exit on every path: each leaves what it entered.
int Exits(int path) {
    const ZoScopedLock lock;
    const ZoScopedCritSection section(ZoCritSectionCreate());
    const ZoScopedSetting<int> changed(setting, 99);
    if (path == 0)
        return setting;
    {
        const ZoScopedCritSection inner(ZoCritSectionCreate());
        if (path == 1)
            return setting + 1;
    }
    return path == 2 ? setting + 2 : -1;
}

TEST_F(Scoped, EveryExitEndsTheSectionsAndRestoresTheSetting) {
    struct Case {
        int path, result;
        const char *calls;
    } cases[] = {{0, 99, "LLUU"}, {1, 100, "LLLUUU"}, {2, 101, "LLLUUU"}, {3, -1, "LLLUUU"}};
    for (const Case &c : cases) {
        calls.clear();
        EXPECT_EQ(Exits(c.path), c.result) << c.path;
        EXPECT_EQ(calls, c.calls) << c.path;
        EXPECT_EQ(setting, 7) << c.path;
    }
}

TEST_F(Scoped, ASettingKeptAsItWasIsStillRestored) {
    {
        const ZoScopedSetting<int> kept(setting);
        setting = 3;
    }
    EXPECT_EQ(setting, 7);
    EXPECT_EQ(calls, "");
}

// The unlock is the hook in force when the scope ends, as a switch of the
// hooks inside a locked section expects.
TEST_F(Scoped, TheUnlockHookInForceAtTheEndIsCalled) {
    {
        const ZoScopedLock lock;
        ZoUnlockHook = [] { calls += 'u'; };
    }
    EXPECT_EQ(calls, "Lu");
}

} // namespace
