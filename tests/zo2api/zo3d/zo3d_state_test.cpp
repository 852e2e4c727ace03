// Each module's reset, and the library's, bring a dirtied record back to
// the start state the program has before start-up.
#include "zo2api/zo3d/zo3d_state.h"

#include <gtest/gtest.h>

#include "case_name.h"
#include "zo2api/zo3d/zoanim_local.h"
#include "zo2api/zo3d/zoanimbuf_local.h"
#include "zo2api/zo3d/zoanimv3_local.h"
#include "zo2api/zo3d/zocamera_local.h"
#include "zo2api/zo3d/zodebugdraw_local.h"
#include "zo2api/zo3d/zodlist_local.h"
#include "zo2api/zo3d/zofpatch_local.h"
#include "zo2api/zo3d/zonoise_local.h"
#include "zo2api/zo3d/zoprelit_local.h"
#include "zo2api/zo3d/zosphere_local.h"
#include "zonoise.h"
#include "zosphere.h"
#include "zo2api/zo3d/zofxmtl_local.h"
#include "zo2api/zo3d/zogobj_local.h"
#include "zo2api/zo3d/zogscn_local.h"
#include "zo2api/zo3d/zohtml_local.h"
#include "zo2api/zo3d/zomtl_local.h"
#include "zo2api/zo3d/zonormalmap_local.h"
#include "zo2api/zo3d/zoportal_local.h"
#include "zo2api/zo3d/zoqfnt_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zo2api/zo3d/zoscreencopy_local.h"
#include "zo2api/zo3d/zospecial_local.h"
#include "zo2api/zo3d/zotex_local.h"
#include "zo2api/zo3d/zotexanm_local.h"
#include "zo2api/zo3d/zotimebar_local.h"
#include "zo2api/zo3d/zoviewport_local.h"
#include "zo2api/zo3d/zovis_local.h"
#include "zoanim.h"
#include "zoanimv3.h"
#include "zofpatch.h"
#include "zofxmtl.h"
#include "zonormalmap.h"
#include "zoscreencopy.h"
#include "zortfx.h"

namespace {

// Stands for an address a module would hold; never followed.
template <typename T> T *Fake(uintptr_t a = 0x00200000) {
    // The default is nonzero, so a pointer field that a reset misses can't pass a check against
    // nullptr.
    return reinterpret_cast<T *>(a);
}

// Only its address matters: the materials row stores it and expects the hook to be null after the
// reset.
int FakeLoadHook(ZoMtl *) {
    return 1;
}

// One row per module, used in the order dirty, reset, check. The members are plain function
// pointers, so the lambdas in the table capture nothing and work on the modules' global records.
struct ModuleCase {
    const char *what;
    void (*reset)(); // the module's own reset
    // A start value isn't always 0, so dirtying a field may mean writing 0 to it.
    void (*dirty)(); // moves every kind of field away from its start value
    void (*check)(); // expects the start state
};

// A new row puts its module under all three tests below. The second and third also need
// Zo3dStateReset to reach that module.
const ModuleCase kModules[] = {
    {"display lists", ZoDlistModuleReset,
     [] {
         ZoDisplayListsManager.sceneCount = 3;
         ZoDisplayListsManager.head = Fake<ZoDisplaySlot>();
         ZoDlistDumpLevel = 7;
         ZoDlistData.dumpFile = 5;
         // The last entry of the last list, so a reset that clears only the front of the table
         // fails. Other rows dirty the final element of their arrays for the same reason.
         ZoDlistData.listStore[ZODLIST_FRAME_LISTS - 1][ZODLIST_DUMP_LIST_SLOTS - 1] =
             Fake<ZoDisplaySlot>();
     },
     [] {
         // The short name and the record's member must be one object; otherwise resetting the
         // record would leave users of the name with old values.
         EXPECT_EQ(&ZoDisplayListsManager, &ZoDlistData.manager);
         EXPECT_EQ(ZoDisplayListsSceneCount(), 0);
         EXPECT_EQ(ZoDisplayListsFirstSlot(), nullptr);
         // The dump level starts at 2, so zeroing everything is not enough for this module.
         EXPECT_EQ(ZoDlistDumpLevel, 2);
         // Not dirtied above: this only checks that the reset leaves the request at 0.
         EXPECT_EQ(ZoDlistDumpRequest, 0);
         EXPECT_EQ(ZoDlistData.manager.sortSlots, nullptr);
         EXPECT_EQ(ZoDlistData.dumpFile, 0);
         EXPECT_EQ(ZoDlistData.listStore[ZODLIST_FRAME_LISTS - 1][ZODLIST_DUMP_LIST_SLOTS - 1],
                   nullptr);
     }},
    {"specials", ZoSpecialModuleReset,
     [] {
         ZoSpecialWarnings = 1;
         // The draw state is changed through its setters and read back through ZoSpecialDrawState,
         // so this row also relies on both reaching the same state.
         ZoSpecialSetOverrideMtl(Fake<ZoMtl>());
         ZoSpecialForceClipResult(1, 2);
         ZoSpecialSetRenderParam(Fake<void>(), 3.0f);
     },
     [] {
         EXPECT_EQ(ZoSpecialWarnings, 0);
         const ZoDlistDrawState *d = ZoSpecialDrawState();
         EXPECT_EQ(d->flags, 0u);
         // The forced clip result starts at -1 and the render value at 1, while the rest of this
         // state starts at zero or null.
         EXPECT_EQ(d->forcedClip, -1);
         EXPECT_EQ(d->overrideMtl, nullptr);
         EXPECT_EQ(d->renderParam, nullptr);
         EXPECT_EQ(d->renderValue, 1.0f);
     }},
    {"camera", ZoCameraModuleReset,
     [] {
         ZoCam.depth = 3;
         ZoCam.freeze = 1;
         ZoCam.cur.camera.fov = 2.0f;
         // The deepest entry is dirtied although the depth is only set to 3: the whole stack must
         // be cleared, not just the part in use.
         ZoCam.stack[ZOCAMERA_STACK_DEPTH - 1].camera.farclip = 9.0f;
     },
     [] {
         EXPECT_EQ(ZoCam.depth, 0);
         EXPECT_EQ(ZoCam.freeze, 0);
         EXPECT_EQ(ZoCam.cur.camera.fov, 0.0f);
         EXPECT_EQ(ZoCam.stack[ZOCAMERA_STACK_DEPTH - 1].camera.farclip, 0.0f);
     }},
    {"viewport", ZoViewportModuleReset,
     [] {
         ZoViewportWindow.scaleX = 3.0f;
         ZoViewportWindow.offsetY = 4.0f;
         ZoViewportData.changed = 0;
         // The start matrix has ones on its diagonal, so an all-zero matrix counts as dirty here.
         ZoViewportData.matrix = ZoMtxZeroConst;
         ZoViewportData.current.xOffset = 5;
     },
     [] {
         EXPECT_EQ(&ZoViewportWindow, &ZoViewportData.window);
         EXPECT_EQ(ZoViewportWindow.scaleX, 1.0f);
         EXPECT_EQ(ZoViewportWindow.scaleY, 1.0f);
         EXPECT_EQ(ZoViewportWindow.offsetY, 0.0f);
         // This flag starts at 1, which is why the dirty step writes 0.
         EXPECT_EQ(ZoViewportData.changed, 1);
         EXPECT_EQ(ZoViewportData.matrix.m[0][0], 1.0f);
         EXPECT_EQ(ZoViewportData.matrix.m[3][3], 1.0f);
         EXPECT_EQ(ZoViewportData.current.xOffset, 0);
     }},
    {"visibility", ZoVisModuleReset,
     [] {
         // These four switches start on and the three on the next line start off, so each is
         // flipped to its opposite.
         ZoVisEnable = ZoVisPvsEnable = ZoVisBoxTreeDraw = ZoVisTreeEnable = 0;
         ZoVisBoxTreeEnable = ZoVisFreezeCamera = ZoVisActive = 1;
         ZoVisData.unpackedCell = 5;
         ZoVisData.unpacked[ZOVIS_UNPACK_BYTES - 1] = 0xFF;
         ZoVisData.planes.built = 1;
         ZoVisData.hasParent[1000] = 1;
     },
     [] {
         EXPECT_EQ(ZoVisEnable, 1);
         EXPECT_EQ(ZoVisPvsEnable, 1);
         EXPECT_EQ(ZoVisBoxTreeDraw, 1);
         EXPECT_EQ(ZoVisTreeEnable, 1);
         EXPECT_EQ(ZoVisBoxTreeEnable, 0);
         EXPECT_EQ(ZoVisFreezeCamera, 0);
         EXPECT_EQ(ZoVisActive, 0);
         // The cell number starts at -1 while the unpacked bytes start at 0, so the two need
         // different start values.
         EXPECT_EQ(ZoVisData.unpackedCell, -1);
         EXPECT_EQ(ZoVisData.unpacked[ZOVIS_UNPACK_BYTES - 1], 0);
         EXPECT_EQ(ZoVisData.planes.built, 0);
         EXPECT_EQ(ZoVisData.hasParent[1000], 0);
     }},
    {"portals", ZoPortalModuleReset,
     [] {
         // Static, because the module keeps pointers into this buffer after the lambda has
         // returned.
         static uint8_t other[64];
         ZoPortalEnable = 0;
         ZoPortalDebugDraw = 1;
         ZoPortalDebugPosition = Fake<ZoVec>();
         // The end pointer is one past the last byte, here 64 bytes after the start.
         ZoPortalSetFramePool(other, other + sizeof other);
         ZoPortalData.defaultPool[ZOPORTAL_POOL_BYTES - 1] = 1;
         ZoPortalData.walker.cameraRoom = 3;
     },
     [] {
         EXPECT_EQ(ZoPortalEnable, 1);
         EXPECT_EQ(ZoPortalDebugDraw, 0);
         EXPECT_EQ(ZoPortalDebugPosition, nullptr);
         // The frame pool is the default one again, empty.
         EXPECT_EQ(ZoPortalFrameCursor(), ZoPortalData.defaultPool);
         // The end must come back along with the cursor; with the 64-byte end left in place, the
         // pool's bounds would lie in two different buffers.
         EXPECT_EQ(ZoPortalFrameEnd(), ZoPortalData.defaultPool + ZOPORTAL_POOL_BYTES);
         EXPECT_EQ(ZoPortalData.defaultPool[ZOPORTAL_POOL_BYTES - 1], 0);
         EXPECT_EQ(ZoPortalData.walker.cameraRoom, 0);
     }},
    {"time bars", ZoTimeBarModuleReset,
     [] {
         ZoTimeBarDisplay = 1;
         ZoTimeBarStyle = 0;
         ZoTimeBarData.sets[ZOTIMEBAR_SETS - 1] = Fake<ZoTimeBarSet>();
         ZoTimeBarData.enabled = 1;
         // The countdown starts at 1, so 0 is the dirty value.
         ZoTimeBarData.countdown[1] = 0;
         ZoTimeBarData.scaleFrames = 9;
         ZoTimeBarData.scaleDown = 4;
     },
     [] {
         EXPECT_EQ(ZoTimeBarDisplay, 0);
         EXPECT_EQ(ZoTimeBarStyle, 1);
         EXPECT_EQ(ZoTimeBarData.sets[ZOTIMEBAR_SETS - 1], nullptr);
         EXPECT_EQ(ZoTimeBarData.enabled, 0);
         EXPECT_EQ(ZoTimeBarData.countdown[1], 1);
         // With the style and the countdown at 1 and this at 2, the module has three checked start
         // values that a plain clear would lose.
         EXPECT_EQ(ZoTimeBarData.scaleFrames, 2);
         EXPECT_EQ(ZoTimeBarData.scaleDown, 0);
     }},
    {"debug drawing", ZoDebugDrawModuleReset,
     [] {
         // One element from each array, at different indices, so clearing only the first array or
         // only the first elements is caught.
         ZoWrap.min[0] = ZoWrap.inverse[2] = 1.0f;
         ZoSwayAmplitudeScale = 2.0f;
         ZoSwayRateScale = 3.0f;
     },
     [] {
         EXPECT_EQ(ZoWrap.min[0], 0.0f);
         EXPECT_EQ(ZoWrap.inverse[2], 0.0f);
         // A scale of 1 leaves what it multiplies unchanged; a cleared record would give 0.
         EXPECT_EQ(ZoSwayAmplitudeScale, 1.0f);
         EXPECT_EQ(ZoSwayRateScale, 1.0f);
     }},
    {"fonts", ZoQFntModuleReset,
     [] {
         ZoQFntDefault = Fake<ZoQFnt>();
         ZoQFntData.mode = 3;
         ZoQFntData.modeDepth = 2;
         // The top of the mode stack is dirtied whatever modeDepth says, so entries beyond the
         // current depth must be cleared too.
         ZoQFntData.modeStack[ZOQFNT_STACK - 1] = 7;
         ZoQFntData.xf = ZoQFntData.heightFactor = 3.0f;
         ZoQFntData.defaultCreated = 1;
     },
     [] {
         EXPECT_EQ(ZoQFntDefault, nullptr);
         EXPECT_EQ(ZoQFntData.mode, 0u);
         EXPECT_EQ(ZoQFntData.modeDepth, 0);
         EXPECT_EQ(ZoQFntData.modeStack[ZOQFNT_STACK - 1], 0u);
         // Both factors start at 1, unlike the mode fields, which start at 0.
         EXPECT_EQ(ZoQFntData.xf, 1.0f);
         EXPECT_EQ(ZoQFntData.heightFactor, 1.0f);
         EXPECT_EQ(ZoQFntData.defaultCreated, 0);
     }},
    {"texture animation", ZoTexAnimModuleReset,
     [] {
         ZoTexAnimData.globalState = 0;
         ZoTexAnimData.carved = true;
         // Points into the record's own node array, so clearing the nodes is not enough: the
         // pointer itself must go back to null.
         ZoTexAnimData.freeList = &ZoTexAnimData.nodes[1];
         ZoTexAnimData.localCount = 3;
         ZoTexAnimData.global[ZOTEXANIM_GLOBAL_LABELS - 1][0] = 'x';
     },
     [] {
         // The global state starts with its low 16 bits set, so 0 is the dirty value.
         EXPECT_EQ(ZoTexAnimData.globalState, 0xFFFFu);
         EXPECT_FALSE(ZoTexAnimData.carved);
         EXPECT_EQ(ZoTexAnimData.freeList, nullptr);
         EXPECT_EQ(ZoTexAnimData.localCount, 0);
         EXPECT_EQ(ZoTexAnimData.global[ZOTEXANIM_GLOBAL_LABELS - 1][0], 0);
     }},
    {"html log", ZoHtmlModuleReset,
     [] {
         ZoHtmlData.logFile = 3;
         ZoHtmlData.buffer[0] = 'x';
         ZoHtmlData.writePos = ZoHtmlData.buffer + 100;
     },
     [] {
         EXPECT_EQ(ZoHtmlData.logFile, 0);
         EXPECT_EQ(ZoHtmlData.buffer[0], 0);
         // A reset that copies a freshly built record over this one would bring along a pointer
         // into the temporary's buffer, so the position has to be set again after such a copy.
         EXPECT_EQ(ZoHtmlData.writePos, ZoHtmlData.buffer); // its own buffer, not a copy's
     }},
    {"scenes", ZoGScnModuleReset,
     [] {
         ZoGScnBrightness = 5;
         // Fills the gamma table through the module's own call; the check then expects its last
         // entry to be 0 again.
         ZoGScnGammaSet(1.0f, 1.0f);
         ZoGScnData.bufTop = Fake<uint32_t>();
         ZoGScnData.bufLimit = 1;
         ZoGScnData.parse = Fake<ZoGScnLoad>();
         ZoGScnData.staggered.remaining = 2;
     },
     [] {
         EXPECT_EQ(ZoGScnBrightness, 0);
         EXPECT_EQ(ZoGScnData.gammaTable[255], 0);
         EXPECT_EQ(ZoGScnData.bufTop, nullptr);
         EXPECT_EQ(ZoGScnData.bufLimit, 0u);
         EXPECT_EQ(ZoGScnData.parse, nullptr);
         EXPECT_EQ(ZoGScnData.staggered.remaining, 0);
         EXPECT_EQ(ZoGScnStaggeredParse(), nullptr); // no load under way
     }},
    {"geometry objects", ZoGobjModuleReset,
     [] {
         // The list head is a made-up address, so the reset must drop it without walking the list
         // or freeing anything.
         ZoGobjData.heapHead = Fake<ZoGobj>();
         ZoGobjData.started = true;
         ZoGobjData.serialCounter = 4;
     },
     [] {
         EXPECT_EQ(ZoGobjData.heapHead, nullptr);
         EXPECT_FALSE(ZoGobjData.started);
         EXPECT_EQ(ZoGobjData.serialCounter, 0);
     }},
    {"materials", ZoMtlModuleReset,
     [] {
         ZoMtlData.setUp = true;
         ZoMtlData.currentPlane = 4;
         ZoMtlData.heads[ZOMTL_PLANES - 1] = Fake<ZoMtl>();
         ZoMtlData.position[3] = 9;
         ZoMtlData.loadHook = FakeLoadHook;
         ZoMtlData.animList[ZOMTL_ANIM_MAX - 1] = Fake<ZoMtl>();
         ZoMtlData.animCount = 2;
         ZoMtlData.planeTime[ZOMTL_PLANES - 1] = 3.0f;
         ZoMtlSetAnimPlaneMask(1);
         // The mask and the time scale go in through their setters, and the check reads the fields
         // behind them.
         ZoMtlSetAnimTimeScale(2.0f);
     },
     [] {
         EXPECT_FALSE(ZoMtlData.setUp);
         EXPECT_EQ(ZoMtlData.currentPlane, 0);
         EXPECT_EQ(ZoMtlData.heads[ZOMTL_PLANES - 1], nullptr);
         EXPECT_EQ(ZoMtlData.position[3], 0);
         EXPECT_EQ(ZoMtlData.loadHook, nullptr);
         EXPECT_EQ(ZoMtlData.animList[ZOMTL_ANIM_MAX - 1], nullptr);
         EXPECT_EQ(ZoMtlData.animCount, 0);
         EXPECT_EQ(ZoMtlData.planeTime[ZOMTL_PLANES - 1], 0.0f);
         // The mask starts with its low 24 bits set; the dirty step leaves only bit 0.
         EXPECT_EQ(ZoMtlData.animPlaneMask, 0x00FFFFFFu);
         EXPECT_EQ(ZoMtlData.animTimeScale, 1.0f);
     }},
    {"effect materials", ZoFxMtlModuleReset,
     [] {
         // The step is set first, so the frame start below runs with a step of 10. The effect time
         // and the cache switch are checked later but not written by hand here.
         ZoFxMtlSetTimeStep(10.0f);
         ZoFxMtlFrameBegin();
         ZoFxMtlData.screenTexture = 6;
         ZoFxMtlData.cacheCount = 3;
         ZoFxMtlData.cache[ZOFXMTL_CACHE_SIZE - 1].p0 = 1.0f;
     },
     [] {
         EXPECT_EQ(ZoFxMtlScreenTexture(), 0);
         // An exact comparison works because the reset stores this constant and does no arithmetic
         // on it.
         EXPECT_EQ(ZoFxMtlData.effectTime, 0.7f);
         EXPECT_EQ(ZoFxMtlData.timeStep, 0.0f);
         EXPECT_EQ(ZoFxMtlData.cacheEnabled, 0);
         EXPECT_EQ(ZoFxMtlData.cacheCount, 0);
         EXPECT_EQ(ZoFxMtlData.cache[ZOFXMTL_CACHE_SIZE - 1].p0, 0.0f);
     }},
    {"textures", ZoTexModuleReset,
     [] {
         // Both pool pointers are made-up addresses, so the reset must forget them and not release
         // them.
         ZoTexData.slots = Fake<ZoTex>();
         ZoTexData.slotCount = 4;
         ZoTexData.cursor = 2;
         ZoTexData.setUp = true;
         ZoTexData.defaultPool = Fake<ZoTex>();
     },
     [] {
         EXPECT_EQ(ZoTexData.slots, nullptr);
         EXPECT_EQ(ZoTexData.slotCount, 0);
         EXPECT_EQ(ZoTexData.cursor, 0);
         EXPECT_FALSE(ZoTexData.setUp);
         EXPECT_EQ(ZoTexData.defaultPool, nullptr);
     }},
    {"normal maps", ZoNormalMapModuleReset,
     [] {
         ZoNormalMapData.initialised = 1;
         ZoNormalMapData.paletteTexture = 3;
         ZoNormalMapData.paletteBlock = 7;
         // The source is set and read through functions, while the flag beside it is written
         // straight into the record.
         ZoNormalMapSetSource(Fake<ZoMtl>());
     },
     [] {
         EXPECT_EQ(ZoNormalMapSource(), nullptr);
         EXPECT_EQ(ZoNormalMapData.initialised, 0);
         EXPECT_EQ(ZoNormalMapPaletteTexture(), 0);
         EXPECT_EQ(ZoNormalMapPaletteBlock(), 0u);
     }},
    {"screen-copy materials", ZoScreenCopyModuleReset,
     [] {
         ZoScreenCopyData.texture = 5;
         ZoScreenCopyData.created = 1;
     },
     [] {
         EXPECT_EQ(ZoScreenCopyTexture(), 0);
         EXPECT_EQ(ZoScreenCopyData.created, 0);
     }},
    {"screen effects", ZoRtFxModuleReset,
     [] {
         ZoRtFxData.made = 1; // as the start-up leaves it
         // Address 16 is never read: the ramp is only stored here, and the check expects null.
         ZoRtFxSetColourRamp(reinterpret_cast<const uint32_t *>(16));
         // Static, so the address stays good after the lambda returns, should the module hold on
         // to it.
         static const ZoVec at{1, 2, 3};
         ZoRtFxAddLight(&at, 0xffffffffu, 0, 0, 0, 1.0f);
         ZoRtFxSetTint(0);
         ZoRtFxSetStripTexture(0, reinterpret_cast<ZoMtl *>(16), 0, 0, 1, 1);
         // Both ends are the same point, which is enough: the arc only has to be queued so that
         // the count leaves 0, and no pass draws it.
         ZoRtFxArcAdd(0, &at, &at, &at, 1, 1, 0, 0, 0, 0);
     },
     [] {
         EXPECT_EQ(ZoRtFxMade(), 0);
         EXPECT_EQ(ZoRtFxGetLightRequests()[0].inUse, 0);
         // The tint starts at a named neutral value, and the dirty step sets it to 0.
         EXPECT_EQ(ZoRtFxData.tint, ZORTFX_NEUTRAL_TINT);
         EXPECT_EQ(ZoRtFxGetStripTexture(0)->material, nullptr);
         EXPECT_EQ(ZoRtFxGetArcs()->count, 0);
         // The random state goes back to one fixed seed, so what is drawn after a reset can be
         // repeated from run to run.
         EXPECT_EQ(ZoRtFxData.random, 12345);
         EXPECT_EQ(ZoRtFxData.colourRamp, nullptr);
     }},
    {"animation", ZoAnimModuleReset,
     [] {
         // 255 has eight bits set, so 8 is what a filled bit-count table holds here; after the
         // reset the table is empty again.
         ZoAnimBitCount[255] = 8;
         ZoAnimLocal.started = 1;
         ZoAnimLocal.counted = true;
     },
     [] {
         EXPECT_EQ(ZoAnimBitCount[255], 0);
         EXPECT_EQ(ZoAnimStarted(), 0);
         EXPECT_FALSE(ZoAnimLocal.counted);
     }},
    {"animation buffer", ZoAnimBufferModuleReset,
     [] { ZoAnimDefaultBuffer = Fake<ZoAnimBuffer>(); },
     [] { EXPECT_EQ(ZoAnimDefaultBuffer, nullptr); }},
    {"V3 decoding", ZoAnimV3ModuleReset, [] { ZoAnimEndJumpFlag = 1; },
     [] { EXPECT_EQ(ZoAnimEndJumpFlag, 0); }},
    {"face patches", ZoFPatchModuleReset,
     [] {
         // This row starts the module with its real calls, so the reset has to undo genuine
         // start-up work and not just hand-set fields.
         ZoFPatchInit(1);
         ZoFPatchRandomTable();
         ZoFPatchCellsFromGrid = 0;
     },
     [] {
         EXPECT_EQ(ZoFPatchStarted(), 0);
         EXPECT_FALSE(ZoFPatchData.tableMade);
         // This switch starts on; the dirty step turned it off.
         EXPECT_EQ(ZoFPatchCellsFromGrid, 1);
         EXPECT_EQ(ZoFPatchMaterial(), nullptr);
     }},
    {"noise", ZoNoiseModuleReset, [] { FNoiseInit(0, 17); },
     [] { EXPECT_EQ(FNoiseInit(0, 17), 1); }},
    {"prelighting", ZoPrelitModuleReset, [] { ZoPrelitData.reachesMade = true; },
     [] { EXPECT_FALSE(ZoPrelitData.reachesMade); }},
    {"patch sphere", ZoSphereModuleReset,
     [] {
         ZoSphereEnable = 0;
         ZoSphereWireframe = 1;
     },
     [] {
         // The two switches have opposite start values, so neither clearing nor setting both would
         // pass.
         EXPECT_EQ(ZoSphereEnable, 1);
         EXPECT_EQ(ZoSphereWireframe, 0);
     }},
};

class ModuleReset : public testing::TestWithParam<ModuleCase> {};

// Uses the row's own reset, so a failure here lies in that module or its row and not in the
// library's reset.
TEST_P(ModuleReset, OwnResetBringsTheStartState) {
    GetParam().dirty();
    GetParam().reset();
    GetParam().check();
}

// The same row through the library's reset: if the test above passes and this one fails,
// Zo3dStateReset does not reach the module, or another module's reset disturbs it.
TEST_P(ModuleReset, LibraryResetBringsTheStartState) {
    GetParam().dirty();
    Zo3dStateReset();
    GetParam().check();
}

// The row's text becomes part of the test's name, so every row needs its own.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleReset, testing::ValuesIn(kModules), zotest::NameByWhat());

// Every module dirtied at once: one library reset brings them all back.
TEST(Zo3dStateReset, BringsEveryModuleBackAtOnce) {
    // All rows are dirtied before anything is reset, so a module reset that depends on another
    // module still being in its start state shows up here.
    for (const ModuleCase &c : kModules)
        c.dirty();
    Zo3dStateReset();
    // Checks begin only after the one reset. They are not all plain reads: the noise row calls
    // FNoiseInit again and so leaves that module initialised.
    for (const ModuleCase &c : kModules) {
        // The expectations sit in the table's lambdas, so the trace adds the name of the module
        // that failed.
        SCOPED_TRACE(c.what);
        c.check();
    }
}

} // namespace
