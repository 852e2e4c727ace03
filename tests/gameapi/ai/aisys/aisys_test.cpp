#include <gtest/gtest.h>

#include "gameapi/ai/aisys/aisys.h"

namespace {

TEST(AISysHooks, SettersStoreAndResetRestoresTheDefaults) {
    AISysSetUsePakFiles(0);
    AISysSetReportMissingFiles(1);
    AISysSetScriptPrint(1);
    AISysSetEditorEnabled(0);
    AISysSetNodeHeight(5.0f);
    AISysSetMoveModeFromNameHook([](const char *, uint8_t *, int) { return 1; });
    EXPECT_EQ(AISysEditorDisabled, 1); // the negation of the switch
    EXPECT_NE(MoveModeFromNameHook, nullptr);
    EXPECT_EQ(AISysNodeHeight, 5.0f);
    AISysResetHooks();
    EXPECT_EQ(MoveModeFromNameHook, nullptr);
    EXPECT_EQ(AISysUsePakFiles, 1);
    EXPECT_EQ(AISysReportMissingFiles, 0);
    EXPECT_EQ(AISysScriptPrint, 0);
    EXPECT_EQ(AISysEditorDisabled, 0);
    EXPECT_EQ(AISysNodeHeight, 0.2f);
    EXPECT_EQ(AISysPlacedFlags[0], 1);
}

} // namespace
