/*
 * Feeds short configuration texts to the reader and checks the cut-scene lists it builds. Lists
 * read inside GLOBAL hang off CutScenes.global and a level's off its record, and each test also
 * checks that the other place stays null. CutScene picks a node by position so that its fields can
 * be compared with the words of its line.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/game/cfg_fixture.h"
#include "game/framework/levcutscene.h"

namespace {

using gametest::CfgTest;

// Index 0 is the head. Running off the end gives null, which the callers here do not check.
const CutSceneNode *CutScene(const CutSceneLists *set, int i) {
    const CutSceneNode *n = set->cutScenes.head;
    while (i-- > 0 && n)
        n = n->link.next;
    return n;
}

TEST_F(CfgTest, GlobalCutScenesShareObjectFilesAndScenes) {
    auto [traps, text] =
        Read("g.cfg", "GLOBAL\nGSCENE Intro\nGSCENE intro\n"
                      "CUTSCENE One instanced One.cu2 Shared.ghg Intro.gsc search=abc replace=xyz\n"
                      "CUTSCENE Two Two.CU2 instanced shared.GHG Other.gsc junk\nENDGLOBAL\n");
    EXPECT_EQ(traps, 0);
    const CutSceneLists *set = CutScenes.global;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->scenes.count, 3); // Intro, and the .gsc words as they stand
    EXPECT_EQ(set->objects.count, 1);
    EXPECT_EQ(set->cutScenes.count, 2);
    const CutSceneNode *one = CutScene(set, 0), *two = CutScene(set, 1);
    EXPECT_STREQ(one->file, "One.cu2");
    EXPECT_EQ(one->flags & CUTSCENE_INSTANCED, 0u); // undone by the .cu2 after it
    EXPECT_EQ(two->flags & CUTSCENE_INSTANCED, CUTSCENE_INSTANCED);
    EXPECT_EQ(one->rate, 30.0f);
    EXPECT_STREQ(one->search, "abc");
    EXPECT_STREQ(one->replace, "xyz");
    // Shared.ghg and shared.GHG differ only in case, so both cut-scenes point at one object node,
    // which keeps the first cut-scene's name.
    EXPECT_EQ(one->object, two->object);
    EXPECT_STREQ(one->object->cutSceneName, "One");
    EXPECT_STREQ(one->scene->name, "Intro.gsc");
    EXPECT_STREQ(two->scene->name, "Other.gsc");
    EXPECT_EQ(Rec().cutSceneLists, nullptr);
}

TEST_F(CfgTest, ALevelsCutScenesPlayInItsOwnScene) {
    auto [traps, text] =
        ReadLevel("PATH Levels\\W\nSCENE Water\nCUTSCENE Open Open.cu2 anything.gsc search\n");
    EXPECT_EQ(traps, 0);
    const CutSceneLists *set = Rec().cutSceneLists;
    ASSERT_NE(set, nullptr);
    const CutSceneNode *open = CutScene(set, 0);
    EXPECT_STREQ(open->file, "Levels\\W\\Open.cu2");
    // The SCENE name wins over the line's own anything.gsc.
    EXPECT_STREQ(open->scene->name, "Water");
    EXPECT_STREQ(open->search, ""); // a word shorter than its prefix leaves nothing
    EXPECT_EQ(CutScenes.global, nullptr);
}

} // namespace
