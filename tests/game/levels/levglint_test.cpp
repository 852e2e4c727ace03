// Sky domes, glints, the light shaft's target, halo instances, the display
// fade and the sort by room's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/levels/LevelManager.h"
#include "game/levels/levelmgr_local.h"
#include "game/player/FPSPlayer.h"
#include "golden.h"
#include "platform/display/display.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "gscfile.h"
#include "gscsample.h"
#include "samplelevel.h"
#include "thingsscene.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogobj.h"
#include "zomem.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial.h"

namespace {

using gametest::GameFrameTest;
using gametest::Trapped;

// A level scene of named static specials, each on its own instance of one object.
struct SpecialScene {
    std::vector<std::string> names;
    std::vector<ZoSpecialRec> specials;
    std::vector<ZoGScnInstance> instances;
    ZoGobj object{};
    ZoGeom geom{};
    ZoGobj *objects[1] = {&object};
    ZoGScn scene{};
    ZoGScn *Build(ZoMtl *mtl) {
        specials.assign(names.size(), ZoSpecialRec{});
        instances.assign(names.size(), ZoGScnInstance{});
        geom.mtl = mtl;
        geom.packet = &geom;
        object.geom = &geom;
        for (int k = 0; k < 3; k++)
            object.min[k] = -1, object.max[k] = 1;
        for (size_t i = 0; i < names.size(); i++) {
            ZoMtxIdentity(&instances[i].matrix);
            instances[i].flags = 1;
            specials[i].name = names[i].c_str();
            specials[i].instance = reinterpret_cast<ZoSpecialInstRec *>(&instances[i]);
        }
        scene.objectCount = 1;
        scene.objects = objects;
        scene.instanceCount = int32_t(instances.size());
        scene.instances = instances.data();
        scene.specialCount = int32_t(specials.size());
        scene.specials = specials.data();
        return &scene;
    }
};

class LevelVisuals : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        mtl_ = ZoMtlCreate(1);
        mtl_->texture = 0;
        ZoMtlUpdate(mtl_);
    }
    void TearDown() override {
        Trapped([&] { delete manager_; });
        LevelWorld = nullptr;
        GameFrameTest::TearDown();
    }
    LevelManager *Make() {
        auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
        return manager_;
    }
    void UseScene(SpecialScene *s) {
        level_.scene = s->Build(mtl_);
        LevelWorld = &level_;
    }
    // The domes drawn from a camera at (0, y) twice and then at (x, y): the
    // dither alternates from frame to frame, so frames 1 and 3 are kept and
    // must be the same wherever the camera stands.
    std::vector<uint32_t> DomesFromTwoPlaces(LevelManager *m, float x, float y, bool fieldOffset) {
        std::vector<uint32_t> pictures;
        int frames = 0;
        for (float at : {0.0f, 0.0f, x}) {
            ZoCamera moved = *ZoCameraGetCurrent();
            moved.mtx.m[3][0] = at;
            if (y != 0)
                moved.mtx.m[3][1] = y;
            ZoCameraSet(&moved);
            uint64_t draw = 0;
            ZoVideoGetDrawFrameReg(&draw);
            if (fieldOffset)
                ZoRndrBeginSceneTarget(-1);
            else
                ZoRndrBeginScene(-1, -2, 0); // no field offset: the same rows every frame
            ZoRndrClear(0xB00, 0x80000000, 1.0f);
            m->DrawSkyDomes();
            ZoRndrEndScene();
            ZoRndrFrameEnd(-1, nullptr);
            const std::vector<uint32_t> px = FinishedPicture(draw);
            if (frames++ != 1)
                pictures.insert(pictures.end(), px.begin(), px.end());
        }
        EXPECT_EQ(pictures.size(), 2u * 64 * 32);
        if (pictures.size() == 2u * 64 * 32) {
            EXPECT_TRUE(std::equal(pictures.begin(), pictures.begin() + 64 * 32,
                                   pictures.begin() + 64 * 32));
        }
        return pictures;
    }
    LevelManager *manager_ = nullptr;
    CreatureDef playerDef_{};
    LevelRecord level_{};
    ZoMtl *mtl_ = nullptr;
};

TEST_F(LevelVisuals, ThirtyOneRaindomesKeepThirtyAndNoOtherDome) {
    SpecialScene s;
    for (int i = 0; i < 31; i++)
        s.names.push_back("raindome" + std::to_string(i));
    s.names.push_back("skyDome");
    s.names.push_back("Specular");
    s.names.push_back("horizon");
    UseScene(&s);
    LevelManager *m = Make();
    m->SetupSkyDomes();
    EXPECT_EQ(m->skyDomeCount, 30);
    EXPECT_EQ(m->skyDomesDrawn, 30);
    EXPECT_EQ(m->skyDomesScaled, 30);
    for (int i = 0; i < 30; i++) {
        EXPECT_EQ(std::string(ZoSpecialGetName(&m->skyDomes[i])), "raindome" + std::to_string(i));
        EXPECT_EQ(ZoSpecialGetVisible(&m->skyDomes[i]), 0u);
    }
    EXPECT_NE(s.instances[31].flags & 1, 0u); // the skyDome was not found, so not hidden
    EXPECT_EQ(ZoMtlGet(mtl_->attr, ZOMTL_A_DEPTH), 1u);
}

TEST_F(LevelVisuals, DomesOfEachKindAndTheSpecularDepth) {
    SpecialScene s;
    s.names = {"horizon", "specular_a", "skyDome1", "raindome"};
    UseScene(&s);
    LevelManager *m = Make();
    m->SetupSkyDomes();
    ASSERT_EQ(m->skyDomeCount, 4);
    // Found by name in the name order: raindome, skyDome, specular, horizon.
    EXPECT_STREQ(ZoSpecialGetName(&m->skyDomes[0]), "raindome");
    EXPECT_STREQ(ZoSpecialGetName(&m->skyDomes[1]), "skyDome1");
    EXPECT_STREQ(ZoSpecialGetName(&m->skyDomes[2]), "specular_a");
    EXPECT_STREQ(ZoSpecialGetName(&m->skyDomes[3]), "horizon");
}

// Bucket 0 (no room) turns every frame; a room's glints only while it is visible.
TEST_F(LevelVisuals, AGlintInAHiddenRoomKeepsItsOrientation) {
    SpecialScene s;
    s.names = {"FaceOn_none", "FaceOn_room"};
    UseScene(&s);
    LevelManager *m = Make();
    gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
    FPSPlayer *player = nullptr;
    Trapped([&] { player = new FPSPlayer(&top_, end_); });
    ASSERT_NE(player, nullptr);
    ZoMtxIdentity(&player->cameraMatrix);
    player->cameraMatrix.m[3][0] = 5.0f; // the camera off to the side
    s.instances[0].matrix.m[3][2] = 4.0f;
    s.instances[1].matrix.m[3][2] = 4.0f;
    GlintRecord glints[2] = {{{&s.scene, &s.specials[0], nullptr}, 0, 0, 0xff},
                             {{&s.scene, &s.specials[1], nullptr}, 0, 0, 0}};
    uint16_t ends[2] = {1, 2};
    uint8_t visible[1] = {0};
    GameSys.roomCount = 1;
    GameSys.roomVis = visible;
    m->glints = glints;
    m->glintRooms = ends;
    m->glintCount = 2;
    m->UpdateGlints();
    // Turned about the vertical to face the camera: Z points from it.
    EXPECT_NE(s.instances[0].matrix.m[2][0], 0.0f);
    EXPECT_EQ(s.instances[1].matrix.m[2][0], 0.0f);
    EXPECT_EQ(s.instances[1].matrix.m[2][2], 1.0f);
    visible[0] = 1;
    m->UpdateGlints();
    EXPECT_NE(s.instances[1].matrix.m[2][0], 0.0f);
    m->glints = nullptr;
    m->glintRooms = nullptr;
    m->glintCount = 0;
    GameSys.roomVis = nullptr;
    GameSys.roomCount = 0;
    Trapped([&] { delete player; });
}

TEST_F(LevelVisuals, TheFirstShaftTargetOfAFrameHolds) {
    LevelManager *m = Make();
    m->SetupHaloShaft();
    const VuVec a = {1, 2, 3, 1}, b = {4, 5, 6, 1};
    m->SetShaftTarget(&a);
    m->SetShaftTarget(&b);
    EXPECT_EQ(m->shaftTarget.x, 1.0f);
    EXPECT_EQ(m->shaftFade, 1.0f);
    m->SetShaftTarget(nullptr);
    EXPECT_EQ(m->shaftTarget.z, 3.0f);
    // Without an effects manager the halo and shaft handles stay empty.
    EXPECT_EQ(m->halo1.scene, nullptr);
    EXPECT_EQ(m->lightShaft.scene, nullptr);
    m->FindHaloSpecials();
    EXPECT_EQ(m->haloSpecials[0].scene, nullptr);
}

TEST_F(LevelVisuals, AHaloInstanceAtOneAndAQuarterSecondsDrawsHalfSize) {
    SpecialScene s;
    s.names = {"Halo1"};
    UseScene(&s);
    LevelManager *m = Make();
    for (ZoHSpecial &h : m->haloSpecials)
        ASSERT_EQ(ZoSpecialFind(&s.scene, &h, "Halo1", 0), 1);
    VuMtx at;
    ZoMtxIdentity(&at);
    at.m[3][2] = 5.0f;
    m->ClearHalos();
    m->AddHalo(at);
    m->AddHalo(at);
    ASSERT_EQ(m->halos[0].timer, 5.0f);
    m->halos[0].timer = 1.25f;
    ZoRndrBeginSceneTarget(-1);
    m->DrawHalos(); // the stand-in packets are never sent
    ZoRndrEndScene();
    // The draw's fade byte: scale x 127.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&m->halos[0].matrix)[44], 63);
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&m->halos[1].matrix)[44], 127);
    m->ClearHalos();
}

TEST_F(LevelVisuals, TheSortStopsBeyondItsRoomsAndItsRoomSize) {
    std::vector<uint8_t> scratch(200000);
    const uint32_t end = uint32_t(uintptr_t(scratch.data() + scratch.size()));
    struct Case {
        int count;
        int16_t key;
        const char *message; // null: sorts
    } const cases[] = {{600, 0, nullptr},
                       {601, 0, "SortByRoom : room 0 has more than 600 records"},
                       {1, 59, nullptr},
                       {1, 60, "SortByRoom : room 60 beyond the 60 rooms sorted"},
                       {1, -2, "SortByRoom : room -2 beyond the 60 rooms sorted"}};
    GameSys.roomCount = 60;
    for (const Case &c : cases) {
        std::vector<int32_t> records(size_t(c.count), 7);
        std::vector<int16_t> keys(size_t(c.count), c.key);
        std::vector<uint16_t> ends(61);
        auto [traps, text] = Trapped([&] {
            SortByRoom(records.data(), 4, keys.data(), c.count, ends.data(), scratch.data(), end);
        });
        if (!c.message) {
            EXPECT_EQ(traps, 0) << text;
            EXPECT_EQ(ends[60], c.count);
        } else {
            EXPECT_EQ(traps, 1) << c.message;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
    }
    GameSys.roomCount = 0;
}

TEST_F(LevelVisuals, TheDisplayFadeRisesWhileTheSlotHoldsACharacter) {
    LevelManager *m = Make();
    gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
    FPSPlayer *player = nullptr;
    Trapped([&] { player = new FPSPlayer(&top_, end_); });
    ASSERT_NE(player, nullptr);
    FrameTiming.dt = 0.1f;
    player->slotCharacters[player->currentSlot] = PLAYER_NO_CHARACTER;
    m->UpdateHudAngles();
    EXPECT_EQ(m->hudValues[3], 0.0f);
    player->slotCharacters[player->currentSlot] = 0;
    ASSERT_NE(player->GetCharAttrib(-1), nullptr);
    m->UpdateHudAngles();
    EXPECT_NEAR(m->hudValues[3], 0.33333333f, 1e-5f);
    for (int i = 0; i < 5; i++)
        m->UpdateHudAngles();
    EXPECT_EQ(m->hudValues[3], 1.0f);
    player->slotCharacters[player->currentSlot] = PLAYER_NO_CHARACTER;
    m->UpdateHudAngles();
    EXPECT_EQ(m->hudValues[3], 0.0f);
    Trapped([&] { delete player; });
}

// Groups by the digit after "LightFade_": 7 is hidden and never drawn, a
// name without a digit there belongs to none and stays visible.
TEST_F(LevelVisuals, LightFadeGroupsByTheirDigit) {
    SpecialScene s;
    s.names = {"LightFade_0a", "LightFade_7Sky", "LightFade_X2", "lightfade_3", "LightFade_"};
    UseScene(&s);
    LevelManager *m = Make();
    Trapped([&] { m->SetupLightFades(&m->fades, &top_, end_); });
    EXPECT_EQ(m->fades.groupCount[0], 1);
    EXPECT_EQ(m->fades.groupCount[3], 1);
    EXPECT_EQ(m->fades.groupCount[7], 1);
    int total = 0;
    for (int32_t c : m->fades.groupCount)
        total += c;
    EXPECT_EQ(total, 3);
    EXPECT_EQ(s.instances[0].flags & 1, 0u);
    EXPECT_EQ(s.instances[1].flags & 1, 0u); // 7Sky: hidden
    EXPECT_NE(s.instances[2].flags & 1, 0u); // X2: no group, still shown
    EXPECT_NE(s.instances[4].flags & 1, 0u);
    ZoRndrBeginSceneTarget(-1);
    m->DrawLightFades(&m->fades); // the stand-in packets are never sent
    ZoRndrEndScene();
    EXPECT_EQ(m->fades.groupWeight[7], 0.0f);
    EXPECT_EQ(m->fades.groupWeight[0], 1.0f);
}

// A cross-fade state of duration 0 lasts one frame with the fade complete:
// the next group in full, never 0 / 0.
TEST_F(LevelVisuals, AZeroLengthFadeIsComplete) {
    LevelManager *m = Make();
    level_.dayNight[0] = 2.0f; // the cycle runs; state 1 has no length
    LevelWorld = &level_;
    m->fades.state = 1;
    m->fades.timers[1] = 0.0f;
    m->DrawLightFades(&m->fades);
    EXPECT_EQ(m->fades.groupWeight[0], 0.0f);
    EXPECT_EQ(m->fades.groupWeight[1], 1.0f);
    for (int g = 0; g < LIGHTFADE_GROUPS; g++)
        EXPECT_EQ(m->fades.groupWeight[g], m->fades.groupWeight[g]) << g; // no NaN
}

// The base tint over a grey screen: full weight draws at 95 % of the
// colour's alpha, a trace of weight at 5 %, half weight between.
TEST_F(LevelVisuals, TheTintOverlayStaysWithinItsAlphaBand) {
    LevelManager *m = Make();
    Trapped([&] { m->SetupLightFades(&m->fades, &top_, end_); });
    TintColour red{"Red", 0x80FF2000u, 1, 0.5f};
    level_.tintSplines[0].splineName = "Base";
    level_.tintSplines[0].colours[0] = &red;
    LevelWorld = &level_;
    std::vector<uint32_t> centres;
    std::vector<uint32_t> strip; // the three screens one above the other
    for (float w : {1.0f, 0.5f, 0.01f}) {
        level_.tintSplines[0].run[0] = w;
        m->fades.tintBlend = 0;
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80404040, 1.0f);
        m->DrawTintOverlay(&m->fades);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        centres.push_back(px[px.size() / 2 + 32]);
        strip.insert(strip.end(), px.begin(), px.end());
    }
    auto blue8 = [](uint32_t p) { return int((p >> 16) & 0xFF); }; // the tint is blue
    EXPECT_GT(blue8(centres[0]), blue8(centres[1]));
    EXPECT_GT(blue8(centres[1]), blue8(centres[2]));
    EXPECT_GT(blue8(centres[2]), 0x40); // 5 % still shows
    EXPECT_LT(blue8(centres[0]), 0xFF); // 95 % never covers
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 96, strip.data());
    EXPECT_GOLDEN("tint_overlay.bmp", std::string(bmp.begin(), bmp.end()));
}

// A dome of one coloured square far ahead, drawn at a fifth of its size
// around the camera wherever the camera stands.
TEST_F(LevelVisuals, TheSkyDomeIsDrawnSmallAroundTheCamera) {
    std::vector<uint8_t> bytes;
    const std::vector<zotools::GscStripVertex> square = {{-10, -6, 20, 0, 0, 0x20, 0x40, 0x80},
                                                         {10, -6, 20, 0, 0, 0x20, 0x40, 0x80},
                                                         {-10, 6, 20, 0, 0, 0x60, 0x90, 0xC0},
                                                         {10, 6, 20, 0, 0, 0x60, 0x90, 0xC0}};
    zotools::GscStripBatch(&bytes, square, false);
    zotools::PutTag(&bytes, zotools::GSC_TAG_RET, 0, 0);
    void *packet = ZO_MALLOC(int(bytes.size()));
    std::memcpy(packet, bytes.data(), bytes.size());
    mtl_->colour[0] = mtl_->colour[1] = mtl_->colour[2] = 1.0f;
    mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_LIGHTING, 2);
    ZoMtlUpdate(mtl_);
    SpecialScene s;
    s.names = {"skyDome"};
    UseScene(&s);
    s.geom.packet = packet;
    for (int k = 0; k < 3; k++)
        s.object.min[k] = -10, s.object.max[k] = 20;
    LevelManager *m = Make();
    m->SetupSkyDomes();
    ASSERT_EQ(m->skyDomeCount, 1);
    const std::vector<uint32_t> pictures = DomesFromTwoPlaces(m, 30.0f, 0, true); // it follows
    ASSERT_EQ(pictures.size(), 2u * 64 * 32);
    int drawn = 0;
    for (int i = 0; i < 64 * 32; i++)
        drawn += pictures[size_t(i)] != pictures[0];
    EXPECT_GT(drawn, 100);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 32, pictures.data());
    EXPECT_GOLDEN("skydome.bmp", std::string(bmp.begin(), bmp.end()));
    ZO_FREE(packet);
}

// The sample level's dome: its own block's material takes the sky's depth
// mode while the ground's stays as it was; drawn round the camera, the sky
// fills the picture above and below the horizon the same wherever the
// camera stands.
TEST_F(LevelVisuals, TheSampleLevelsDomeKeepsTheGroundsMaterial) {
    const std::vector<uint8_t> file = zotools::SampleLevelScene();
    constexpr int kSceneBytes = 1 << 20;
    auto *memory = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
    uint32_t sceneTop = uint32_t(uintptr_t(memory));
    ZoGScn *scene =
        ZoGScnReadFromMem(&sceneTop, sceneTop + kSceneBytes, file.data(), int32_t(file.size()));
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->displayScene, nullptr);
    level_.scene = scene;
    LevelWorld = &level_;
    const ZoDisplayScene *d = scene->displayScene;
    ASSERT_EQ(d->blockCount, 2);
    const uint64_t groundAttr = d->materials[0]->attr, groundAttr2 = d->materials[0]->attr2;
    LevelManager *m = Make();
    m->SetupSkyDomes();
    ASSERT_EQ(m->skyDomeCount, 1);
    EXPECT_STREQ(ZoSpecialGetName(&m->skyDomes[0]), "skyDome");
    EXPECT_EQ(ZoSpecialGetVisible(&m->skyDomes[0]), 0u);
    ASSERT_EQ(ZoSpecialGetGeomMtl(&m->skyDomes[0], 0), d->materials[1]);
    EXPECT_EQ(ZoMtlGet(d->materials[1]->attr, ZOMTL_A_DEPTH), 1u);
    EXPECT_EQ(d->materials[0]->attr, groundAttr);
    EXPECT_EQ(d->materials[0]->attr2, groundAttr2);
    const std::vector<uint32_t> pictures = DomesFromTwoPlaces(m, 15.0f, 1.5f, false);
    ASSERT_EQ(pictures.size(), 2u * 64 * 32);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 32, pictures.data());
    EXPECT_GOLDEN("sample_skydome.bmp", std::string(bmp.begin(), bmp.end()));
    ZoGScnDestroy(scene);
    LevelWorld = nullptr;
    ZO_FREE(memory);
}

// A fifth of the dome's size, told by depth: the dome's square 20 ahead is
// drawn 4 ahead, in front of a wall 4.1 ahead (right) and behind one 3.9
// ahead (left). The walls draw first, on an earlier plane.
TEST_F(LevelVisuals, TheDomeIsDrawnAtAFifthOfItsSize) {
    auto packet = [](const std::vector<std::vector<zotools::GscStripVertex>> &strips) {
        std::vector<uint8_t> bytes;
        for (const auto &strip : strips)
            zotools::GscStripBatch(&bytes, strip, false);
        zotools::PutTag(&bytes, zotools::GSC_TAG_RET, 0, 0);
        void *p = ZO_MALLOC(int(bytes.size()));
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    };
    auto square = [](float x0, float x1, float y, float z, uint32_t r, uint32_t g, uint32_t b) {
        return std::vector<zotools::GscStripVertex>{{x0, -y, z, 0, 0, r, g, b},
                                                    {x1, -y, z, 0, 0, r, g, b},
                                                    {x0, y, z, 0, 0, r, g, b},
                                                    {x1, y, z, 0, 0, r, g, b}};
    };
    void *walls = packet({square(-2, 0, 1, 3.9f, 0x80, 0, 0), square(0, 2, 1, 4.1f, 0, 0x80, 0)});
    void *sky = packet({square(-20, 20, 10, 20, 0, 0, 0x80)});
    mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_LIGHTING, 2);
    ZoMtlUpdate(mtl_);
    const int plane = ZoMtlSetCurrentRenderPlane(1);
    ZoMtl *domeMtl = ZoMtlCreate(1);
    ZoMtlSetCurrentRenderPlane(plane);
    domeMtl->texture = 0;
    domeMtl->attr = ZoMtlSet(domeMtl->attr, ZOMTL_A_LIGHTING, 2);
    ZoMtlUpdate(domeMtl);
    SpecialScene wall;
    wall.names = {"wall"};
    wall.Build(mtl_);
    wall.geom.packet = walls;
    SpecialScene dome;
    dome.names = {"skyDome"};
    UseScene(&dome);
    dome.geom.mtl = domeMtl;
    dome.geom.packet = sky;
    for (int k = 0; k < 3; k++)
        dome.object.min[k] = -20, dome.object.max[k] = 20, wall.object.min[k] = -5,
        wall.object.max[k] = 5;
    LevelManager *m = Make();
    m->SetupSkyDomes();
    ASSERT_EQ(m->skyDomeCount, 1);
    EXPECT_EQ(ZoMtlGet(domeMtl->attr, ZOMTL_A_DEPTH), 1u);
    const ZoHSpecial w = {&wall.scene, &wall.specials[0], nullptr};
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginScene(-1, -2, 0); // no field offset: the same rows every frame
    ZoRndrClear(0xB00, 0x80000000, 1.0f);
    ZoSpecialDrawAt(&w, &ZoMtxIdentityConst);
    m->DrawSkyDomes();
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    auto blue = [](uint32_t p) { return (p >> 16) & 0xFF; }; // red in the lowest byte
    EXPECT_EQ(blue(px[16 * 64 + 16]), 0u);                   // the near wall stays in front
    EXPECT_GT(blue(px[16 * 64 + 48]), 0x40u);                // the far wall is drawn over
    EXPECT_EQ(px[16 * 64 + 48] & 0xFF00, 0u);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 32, px.data());
    EXPECT_GOLDEN("skydome_scale.bmp", std::string(bmp.begin(), bmp.end()));
    ZO_FREE(walls);
    ZO_FREE(sky);
}

// Two glints edge-on to the camera, a face-on one (left) and a spinning
// "Glint" (right): once turned they face it, drawn as squares.
TEST_F(LevelVisuals, GlintsTurnToFaceTheCamera) {
    std::vector<uint8_t> bytes;
    const std::vector<zotools::GscStripVertex> square = {{-0.8f, -0.8f, 0, 0, 0, 0xF0, 0xE0, 0x80},
                                                         {0.8f, -0.8f, 0, 0, 0, 0xF0, 0xE0, 0x80},
                                                         {-0.8f, 0.8f, 0, 0, 0, 0xFF, 0xFF, 0xC0},
                                                         {0.8f, 0.8f, 0, 0, 0, 0xFF, 0xFF, 0xC0}};
    zotools::GscStripBatch(&bytes, square, false);
    zotools::PutTag(&bytes, zotools::GSC_TAG_RET, 0, 0);
    void *packet = ZO_MALLOC(int(bytes.size()));
    std::memcpy(packet, bytes.data(), bytes.size());
    mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_LIGHTING, 2);
    ZoMtlUpdate(mtl_);
    SpecialScene s;
    s.names = {"FaceOn_a", "FaceOnGlint"};
    UseScene(&s);
    s.geom.packet = packet;
    for (size_t i = 0; i < 2; i++) {
        VuMtx &at = s.instances[i].matrix;
        ZoMtxIdentity(&at);
        ZoMtxPreRotateY(&at, 16384); // the square edge-on
        at.m[3][0] = i ? 1.6f : -1.6f;
        at.m[3][2] = 8.0f;
    }
    LevelManager *m = Make();
    gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
    FPSPlayer *player = nullptr;
    Trapped([&] { player = new FPSPlayer(&top_, end_); });
    ASSERT_NE(player, nullptr);
    ZoMtxIdentity(&player->cameraMatrix); // where the view's camera stands
    m->SetupGlints(&top_, end_);
    ASSERT_EQ(m->glintCount, 2);
    auto drawn = [&]() {
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginScene(-1, -2, 0); // no field offset: the same rows every frame
        ZoRndrClear(0xB00, 0x80302010, 1.0f);
        for (size_t i = 0; i < 2; i++) {
            const ZoHSpecial h = {&s.scene, &s.specials[i], nullptr};
            ZoSpecialDrawAt(&h, ZoSpecialGetMatrix(&h));
        }
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        return FinishedPicture(draw);
    };
    auto lit = [](const std::vector<uint32_t> &px) {
        int n = 0;
        for (uint32_t p : px)
            n += p != px[0];
        return n;
    };
    const int edgeOn = lit(drawn());
    m->UpdateGlints();
    EXPECT_NE(s.instances[1].matrix.m[2][0], 0.0f);
    const std::vector<uint32_t> px = drawn();
    EXPECT_GT(lit(px), 3 * edgeOn);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 32, px.data());
    EXPECT_GOLDEN("glints.bmp", std::string(bmp.begin(), bmp.end()));
    m->glints = nullptr;
    m->glintCount = 0;
    Trapped([&] { delete player; });
    ZO_FREE(packet);
}

// The sample level's glint before the wall: a spinning "Glint" that the
// level turns to face the player's camera and the scene itself draws, where
// it now faces, through its block's stream.
TEST_F(LevelVisuals, TheSampleLevelsGlintTurnsAndTheSceneDrawsIt) {
    const std::vector<uint8_t> file = zotools::SampleLevelScene();
    constexpr int kSceneBytes = 1 << 20;
    auto *memory = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
    uint32_t sceneTop = uint32_t(uintptr_t(memory));
    ZoGScn *scene =
        ZoGScnReadFromMem(&sceneTop, sceneTop + kSceneBytes, file.data(), int32_t(file.size()));
    ASSERT_NE(scene, nullptr);
    ZoDisplayScene *d = scene->displayScene;
    ASSERT_NE(d, nullptr);
    level_.scene = scene;
    LevelWorld = &level_;
    LevelManager *m = Make();
    gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
    FPSPlayer *player = nullptr;
    Trapped([&] { player = new FPSPlayer(&top_, end_); });
    ASSERT_NE(player, nullptr);
    // The camera a few units before the wall, off to the side of the glint.
    VuMtx cam;
    ZoMtxIdentity(&cam);
    cam.m[0][0] = 0, cam.m[0][2] = -1;
    cam.m[2][0] = 1, cam.m[2][2] = 0;
    cam.m[3][0] = 6.0f, cam.m[3][1] = 2.6f, cam.m[3][2] = 0.2f;
    player->cameraMatrix = cam;
    ZoCamera view = *ZoCameraGetCurrent();
    view.mtx = cam;
    ZoCameraSet(&view);
    m->SetupGlints(&top_, end_);
    ASSERT_EQ(m->glintCount, 1);
    EXPECT_STREQ(ZoSpecialGetName(&m->glints[0].special), "FaceOnGlint01");
    EXPECT_EQ(m->glints[0].kind, 1);
    const ZoHSpecial h = m->glints[0].special;
    EXPECT_EQ(ZoSpecialGetVisible(&h), 1);
    m->UpdateGlints();
    VuMtx at;
    std::memcpy(&at, ZoSpecialGetMatrix(&h), sizeof at);
    const float dx = 9.6f - 6.0f, dz = 2.2f - 0.2f, len = std::sqrt(dx * dx + dz * dz);
    EXPECT_NEAR(at.m[2][0], dx / len, 1e-5f); // its Z axis points away from the camera
    EXPECT_NEAR(at.m[2][2], dz / len, 1e-5f);
    EXPECT_EQ(at.m[3][0], 9.6f);
    ZoDisplayBlock *b = d->blocks[0];
    ASSERT_NE(b->stream[b->buffer], nullptr);
    const ZoDmaTag *first = b->writePos;
    ZoDisplaySceneRender(d);
    ASSERT_EQ(b->writePos, first + 2); // the glint alone: nothing else is shown by the scene
    EXPECT_EQ(first[1].mark, ZODL_GEOMCALL);
    EXPECT_EQ(first[1].addr, d->items[h.instance->lods[0].items[0]].addr);
    m->glints = nullptr;
    m->glintCount = 0;
    Trapped([&] { delete player; });
    ZoGScnDestroy(scene);
    LevelWorld = nullptr;
    ZO_FREE(memory);
}

// Domes of their own blocks: a "specular" dome neither tests nor writes
// depth, the others test it without writing; the ground's material and a
// shape drawn through it stay as they were.
TEST_F(LevelVisuals, ASpecularDomeTakesNoDepthAndTheOthersTestIt) {
    std::vector<zotools::SampleShape> shapes = {{"Crate", {2, 0.5f, 2}}};
    for (const char *name : {"horizon", "specular_a", "raindome1"}) {
        zotools::SampleShape dome{name, {0, 0, 0}, {50, 50, 50}};
        dome.ownBlock = true;
        dome.strips =
            zotools::GscSkyHemisphere(50.0f, 5.0f, {0x20, 0x40, 0x80}, {0x70, 0x80, 0x90}, 6, 2);
        shapes.push_back(dome);
    }
    const std::vector<uint8_t> file = zotools::SampleLevelSceneWith({}, shapes);
    constexpr int kSceneBytes = 1 << 20;
    auto *memory = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
    uint32_t sceneTop = uint32_t(uintptr_t(memory));
    ZoGScn *scene =
        ZoGScnReadFromMem(&sceneTop, sceneTop + kSceneBytes, file.data(), int32_t(file.size()));
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->displayScene, nullptr);
    ASSERT_EQ(scene->displayScene->blockCount, 4);
    level_.scene = scene;
    LevelWorld = &level_;
    const uint64_t ground = scene->materials[0]->attr;
    LevelManager *m = Make();
    m->SetupSkyDomes();
    ASSERT_EQ(m->skyDomeCount, 3);
    struct Want {
        const char *name;
        uint32_t depth;
    } const wants[] = {{"raindome1", 1}, {"specular_a", 3}, {"horizon", 1}};
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(ZoSpecialGetName(&m->skyDomes[i]), wants[i].name);
        const ZoMtl *mtl = ZoSpecialGetGeomMtl(&m->skyDomes[i], 0);
        ASSERT_NE(mtl, nullptr);
        EXPECT_NE(mtl, scene->materials[0]);
        EXPECT_EQ(ZoMtlGet(mtl->attr, ZOMTL_A_DEPTH), wants[i].depth) << wants[i].name;
        EXPECT_EQ(mtl->attr2 & 8, 0u);
        EXPECT_EQ(mtl->flags & ZOMTL_F_DEPTH_WRITE, 0u) << wants[i].name;
    }
    ZoHSpecial crate{};
    ASSERT_EQ(ZoSpecialFind(scene, &crate, "Crate", 0), 1);
    EXPECT_EQ(ZoSpecialGetGeomMtl(&crate, 0), scene->materials[0]);
    EXPECT_EQ(scene->materials[0]->attr, ground);
    ZoGScnDestroy(scene);
    LevelWorld = nullptr;
    ZO_FREE(memory);
}

// The light shaft's beam mid-way through a cross-fade: the new target's beam
// on the right coming in, the old one's on the left going out, both added
// to what lies behind.
TEST_F(LevelVisuals, TheLightShaftCrossFadesFromTheOldTarget) {
    // The things scene's beam under vertex colours, added to the picture so
    // that each draw's alpha shows.
    const std::vector<uint8_t> beam = zotools::LightShaftStream();
    void *packet = ZO_MALLOC(int(beam.size()));
    std::memcpy(packet, beam.data(), beam.size());
    mtl_->colour[0] = mtl_->colour[1] = mtl_->colour[2] = 1.0f;
    mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_LIGHTING, 2);
    mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAADD);
    ZoMtlUpdate(mtl_);
    SpecialScene s;
    s.names = {"LightShaft"};
    UseScene(&s);
    s.geom.packet = packet;
    s.object.min[0] = s.object.min[2] = -zotools::kShaftHalfWidth;
    s.object.max[0] = s.object.max[2] = zotools::kShaftHalfWidth;
    s.object.min[1] = 0;
    s.object.max[1] = zotools::kShaftHeight;
    LevelManager *m = Make();
    ASSERT_TRUE(ZoSpecialFind(&s.scene, &m->lightShaft, "LightShaft", 0));
    m->shaftOldTarget = {-4, -6, 20, 1};
    m->shaftTarget = {4, -6, 20, 1};
    m->shaftFade = m->shaftOldFade = 1.0f;
    m->shaftWidth = m->shaftOldWidth = 1.0f;
    m->shaftTimer = 0.25f; // a quarter of a second of the old beam left
    m->sin2 = 0;           // flicker factor 0.6: the new beam at 0.45, the old at 0.15
    std::vector<uint32_t> px;
    // The dither alternates from frame to frame and the first frames still
    // show the buffers they swap in: the fourth frame is kept.
    for (int frame = 0; frame < 4; frame++) {
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80402010, 1.0f);
        m->DrawLightShaft();
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        px = FinishedPicture(draw);
    }
    ASSERT_EQ(px.size(), 64u * 32);
    // Along the middle row: the background, the faint old beam left of the
    // centre, the brighter new one right of it.
    const uint32_t *row = &px[16 * 64];
    auto red = [](uint32_t p) { return int(p & 0xFF); };
    int oldPeak = 0, newPeak = 0;
    for (int x = 0; x < 32; x++)
        oldPeak = std::max(oldPeak, red(row[x]));
    for (int x = 32; x < 64; x++)
        newPeak = std::max(newPeak, red(row[x]));
    EXPECT_GT(oldPeak, red(row[0]));
    EXPECT_GT(newPeak, oldPeak);
    EXPECT_EQ(row[0], row[63]); // the background at both edges
    const std::vector<uint8_t> bmp = hw::EncodeBmp(64, 32, px.data());
    EXPECT_GOLDEN("light_shaft_crossfade.bmp", std::string(bmp.begin(), bmp.end()));
    ZO_FREE(packet);
}

} // namespace
