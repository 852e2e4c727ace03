/*
 * Checks the hook table and switches of the AI system through their public setters. A setter is
 * run, the global state is read back, and fwtest::ResetFramework must then bring back the
 * defaults. The first test treats the table as a row of pointer-sized words, so a setter that
 * stores in a neighbour's field shows up as a wrong index. The state is global, so each row starts
 * from a reset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "gameapi/ai/aisys/aisys.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Only the address of this function is used, as a value that is not null. It is cast to each
// hook's type and must not be called through it, since the signatures differ.
void Installed() {}

// One setter and the field it must fill: which words of the table are set
// after it ran alone on a reset table.
struct HookCase {
    std::function<void()> set;
    size_t field; // the word it stores in
};
// Fn is deduced from both the setter and the field, so a row that pairs a setter with a field of
// another type does not compile. The byte offset in an empty table is divided by the pointer size:
// with 8-byte pointers, offset 16 is word 2.
template <typename Fn> HookCase Case(void (*setter)(Fn), Fn AISysHookTable::*field) {
    const AISysHookTable none{};
    const size_t at = size_t(reinterpret_cast<const uint8_t *>(&(none.*field)) -
                             reinterpret_cast<const uint8_t *>(&none));
    return {[setter] { setter(reinterpret_cast<Fn>(Installed)); }, at / sizeof(void *)};
}

// Gives the indices of the words that are not null, in rising order.
std::vector<size_t> SetWords() {
    void *words[sizeof(AISysHookTable) / sizeof(void *)];
    std::memcpy(words, &AISysHooks, sizeof words);
    std::vector<size_t> set;
    for (size_t i = 0; i < std::size(words); i++)
        if (words[i])
            set.push_back(i);
    return set;
}

TEST(AISysHooks, EachSetterStoresOnlyItsOwnHookAndOneResetClearsThemAll) {
    const HookCase cases[] = {
        Case(AISysSetRouteUserFromNameHook, &AISysHookTable::RouteUserFromNameHook),
        Case(AISysSetRouteUserNameHook, &AISysHookTable::RouteUserNameHook),
        Case(AISysSetRouteUserAITypeHook, &AISysHookTable::RouteUserAITypeHook),
        Case(AISysSetAITypeFromNameHook, &AISysHookTable::AITypeFromNameHook),
        Case(AISysSetAITypeNameHook, &AISysHookTable::AITypeNameHook),
        Case(AISysSetDrawAITypeHook, &AISysHookTable::DrawAITypeHook),
        Case(AISysSetAITypeSizeHook, &AISysHookTable::AITypeSizeHook),
        Case(AISysSetMoveDistanceHook, &AISysHookTable::MoveDistanceHook),
        Case(AISysSetAITypeViewDistanceHook, &AISysHookTable::AITypeViewDistanceHook),
        Case(AISysSetAITypeHearDistanceHook, &AISysHookTable::AITypeHearDistanceHook),
        Case(AISysSetAITypeMaxViewHeightHook, &AISysHookTable::AITypeMaxViewHeightHook),
        Case(AISysSetAITypeMinViewHeightHook, &AISysHookTable::AITypeMinViewHeightHook),
        Case(AISysSetReadGameLevelDataHook, &AISysHookTable::ReadGameLevelDataHook),
        Case(AISysSetConnectionTraverseHook, &AISysHookTable::ConnectionTraverseHook),
        Case(AISysSetJumpNodeHook, &AISysHookTable::JumpNodeHook),
        Case(AISysSetMoveModeFromNameHook, &AISysHookTable::MoveModeFromNameHook),
        Case(AISysSetCreatureUpdateHook, &AISysHookTable::CreatureUpdateHook),
        Case(AISysSetHiddenObjectHook, &AISysHookTable::HiddenObjectHook),
        Case(AISysSetIAmHook, &AISysHookTable::IAmHook),
        Case(AISysSetScriptVariableHook, &AISysHookTable::ScriptVariableHook),
        Case(AISysSetWriteGameLevelDataHook, &AISysHookTable::WriteGameLevelDataHook),
        Case(AISysSetCreatureEditorChangedHook, &AISysHookTable::CreatureEditorChangedHook),
        Case(AISysSetScriptStateResetHook, &AISysHookTable::ScriptStateResetHook),
        Case(AISysSetEditorLevelHook, &AISysHookTable::EditorLevelHook),
        Case(AISysSetEditorNodeChangedHook, &AISysHookTable::EditorNodeChangedHook),
        Case(AISysSetEditorNodeDeletedHook, &AISysHookTable::EditorNodeDeletedHook),
        Case(AISysSetEditorNetworkChangedHook, &AISysHookTable::EditorNetworkChangedHook),
    };
    // A hook added to the table without a row here fails at this point, before the loops run.
    ASSERT_EQ(std::size(cases), sizeof(AISysHookTable) / sizeof(void *));
    for (const HookCase &c : cases) {
        fwtest::ResetFramework();
        c.set();
        // The braces make a list of one index, not a vector of that many zeros.
        EXPECT_EQ(SetWords(), std::vector<size_t>{c.field});
    }
    // No reset in between: as many set words as rows means that no two setters share a word.
    for (const HookCase &c : cases)
        c.set();
    EXPECT_EQ(SetWords().size(), std::size(cases));
    fwtest::ResetFramework();
    EXPECT_EQ(SetWords(), std::vector<size_t>{});
}

TEST(AISysHooks, SettersStoreAndResetRestoresTheDefaults) {
    // Each value differs from the default checked after the reset, so a switch that the reset
    // missed would be noticed.
    AISysSetUsePakFiles(0);
    AISysSetReportMissingFiles(1);
    AISysSetScriptPrint(1);
    AISysSetEditorEnabled(0);
    AISysSetNodeHeight(5.0f);
    AISysSetMoveModeFromNameHook([](const char *, uint8_t *, int) { return 1; });
    EXPECT_EQ(AISysEditorDisabled, 1); // the negation of the switch
    EXPECT_NE(AISysHooks.MoveModeFromNameHook, nullptr);
    EXPECT_EQ(AISysNodeHeight, 5.0f);
    fwtest::ResetFramework();
    EXPECT_EQ(AISysHooks.MoveModeFromNameHook, nullptr);
    EXPECT_EQ(AISysUsePakFiles, 1);
    EXPECT_EQ(AISysReportMissingFiles, 0);
    EXPECT_EQ(AISysScriptPrint, 0);
    EXPECT_EQ(AISysEditorDisabled, 0);
    EXPECT_EQ(AISysNodeHeight, 0.2f);
    // Not touched above: a default that is not zero, so clearing memory alone would not restore
    // it.
    EXPECT_EQ(AISysPlacedFlags[0], 1);
}

} // namespace
