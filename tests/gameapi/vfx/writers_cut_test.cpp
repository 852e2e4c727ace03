// Every writer of a user's work, cut short at several points on the host (and
// the particle list on the card too): the old file stays whole and loads,
// and a save that reports success leaves the new one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "anmfile.h"
#include "fatal_trap.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edanim.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra.h"
#include "gameapi/gamelib/edobjt.h"
#include "gameapi/gamelib/ptlfile.h"
#include "gameapi/rtl/rtl.h"
#include "gameapi/vfx/vfx_sys.h"
#include "grafile.h"
#include "mtl_fixture.h"
#include "objfile.h"
#include "parfile.h"
#include "platform/machine.h"
#include "ps2mc.h"
#include "ptlfile.h"
#include "zoanim.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zomem.h"
#include "zoobject.h"
#include "zospecial.h"
#include "zotrig.h"
#include "zowind.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSpecials = 3;
const char *const kNames[kSpecials] = {"Door", "Crate", "Tuft"};

class Writers : public zotest::MtlSystem {
  public:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit();
        fwtest::ResetFramework();
        ZoWindStateReset();
        ZoObjectStateReset();
        raw_ = static_cast<uint8_t *>(ZO_MALLOC(kPool + 64));
        top_ = (uint32_t(uintptr_t(raw_)) + 63) & ~63u;
        end_ = top_ + kPool;
        ZoAnimInit(1, &top_, end_);
        DebrisInitEx(&top_, end_ - kRest, nullptr, 0xFFFFFFFFu, "nothing", 32, 16, 64);
        edgraSetup(&top_, end_ - kRest, 512, 32, 64);
        VFX_Init(&top_, end_ - kRest, 4, 1024);
        buffer_.assign(200 * sizeof(PartInstance) + 32, 0);
        uint32_t parts = (uint32_t(uintptr_t(buffer_.data())) + 15) & ~15u;
        InitParts(110, &parts, parts + 150 * sizeof(PartInstance));
        for (int i = 0; i < kSpecials; i++) {
            specials_[i] = ZoSpecialRec{};
            specials_[i].name = kNames[i];
            for (int k = 0; k < 4; k++)
                specials_[i].base[k][k] = 1.0f;
            instances_[i] = ZoGScnInstance{};
            instances_[i].objectIndex = int16_t(i);
            for (int k = 0; k < 4; k++)
                instances_[i].matrix.m[k][k] = 1.0f;
            instances_[i].flags = 1;
            states_[i] = ObjtAnimState{};
            instances_[i].external = reinterpret_cast<VuMtx *>(&states_[i]);
            specials_[i].instance = reinterpret_cast<ZoSpecialInstRec *>(&instances_[i]);
        }
        scene_ = ZoGScn{};
        scene_.specials = specials_;
        scene_.specialCount = kSpecials;
        scene_.instances = instances_;
        scene_.instanceCount = kSpecials;
        edobjtSetScene(&scene_);
        edSetLevelScene(&scene_);
        ZoMcFormat(0, 0);
    }
    void TearDown() override {
        hw::Current()->hostfs.CutWrite(0, 0);
        hw::Current()->mc.ClearFaults();
        hw::Current()->mc.SetPresent(0, 0, true);
        PtlSetCardMode(0);
        edobjtDeleteAll();
        fwtest::ResetFramework();
        ZoWindStateReset();
        ZoObjectStateReset();
        ZO_FREE(raw_);
        ZoErrorStatus = 0;
        MtlSystem::TearDown();
    }

  public:
    void Put(const std::string &name, const std::vector<uint8_t> &bytes) {
        zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // The rest of the pool: what light sets are loaded into, from the start each time.
    uint32_t Rest() const { return end_ - kRest; }
    static constexpr uint32_t kPool = 6 * 1024 * 1024, kRest = 256 * 1024;
    uint8_t *raw_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
    std::vector<uint8_t> buffer_;
    ZoSpecialRec specials_[kSpecials];
    ZoGScnInstance instances_[kSpecials];
    ObjtAnimState states_[kSpecials];
    ZoGScn scene_;
    Burnset burnset_{};
    RtlLightSet *lights_ = nullptr;
};

struct Writer {
    const char *what;
    const char *file;                    // the host's (upper-case) or the card's name
    bool card;                           // saved on the card
    std::function<void(Writers &)> make; // the state a save writes
    std::function<int(Writers &)> save;
    std::function<bool(Writers &)> load; // the saved file loads (after every save)
    // The saved file loads, once at the end (a load that adds to what the
    // next save would write).
    std::function<bool(Writers &)> loadAtEnd = nullptr;
};

zotools::ObjDesc Object(const char *special) {
    zotools::ObjDesc d;
    d.special = special;
    for (int i = 0; i < 2; i++) {
        zotools::ObjWaypoint w;
        w.pos[0] = float(i);
        w.time = i == 0 ? 3 : 0;
        d.waypoints.push_back(w);
    }
    return d;
}

zotools::PtlTypeDesc Type(const char *name) {
    zotools::PtlTypeDesc t;
    t.name = name;
    return t;
}

zotools::GraClumpDesc Clump() {
    zotools::GraClumpDesc c;
    c.model = "Tuft";
    c.count = 3;
    c.areaType = 2;
    return c;
}

const char *const kAudioCfg = "Audio 1.00\n"
                              "Sample name \"Bang\" fname \"bang\" pitch 22050 volume 100\n"
                              "Sample name \"Big Hum\" fname \"hum\" pitch 44100 loop\n";

std::string Text(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

const Writer kWriters[] = {
    {"objects", "CUT.DAT", false,
     [](Writers &w) {
         w.Put("SRC.DAT", zotools::ObjFile({Object("Door"), Object("Crate")}, 13));
         ASSERT_EQ(edobjtReadFile("host0:SRC.DAT"), 1);
     },
     [](Writers &) { return edobjtWriteFile("host0:CUT.DAT"); },
     [](Writers &) {
         return edobjtReadFile("host0:CUT.DAT") == 1 && edobjtInUse(0) && edobjtInUse(1);
     }},
    {"anims", "CUT.ANM", false,
     [](Writers &w) {
         zotools::AnmDesc a, b;
         a.special = "Door";
         b.special = "Crate";
         w.Put("SRC.ANM", zotools::AnmFile({a, b}, 6));
         ASSERT_GE(edanimReadFile("host0:SRC.ANM", &w.scene_), 0);
     },
     [](Writers &) { return edanimWriteFile("host0:CUT.ANM"); }, nullptr,
     [](Writers &w) { return edanimReadFile("host0:CUT.ANM", &w.scene_) >= 0; }},
    {"grass", "CUT.GRA", false,
     [](Writers &w) {
         w.Put("SRC.GRA", zotools::WriteGraFile({Clump(), Clump()}));
         uint32_t end = w.Rest();
         ASSERT_GE(edgraReadFile("host0:SRC.GRA", &w.scene_, nullptr, &w.top_, &end), 0);
     },
     [](Writers &) { return edgraWriteFile("host0:CUT.GRA"); }, nullptr,
     [](Writers &w) {
         uint32_t end = w.Rest();
         return edgraReadFile("host0:CUT.GRA", &w.scene_, nullptr, &w.top_, &end) >= 0;
     }},
    {"particle list", "CUT.PTL", false,
     [](Writers &w) {
         w.Put("SRC.PTL", zotools::WritePtlFile({Type("One"), Type("Two"), Type("Three")}, false));
         ASSERT_EQ(PtlReadFile("host0:SRC.PTL", PTL_LIST_GENERAL, nullptr), 0);
     },
     [](Writers &) { return PtlWriteFile("host0:CUT.PTL", PTL_LIST_GENERAL); },
     [](Writers &) {
         const int page = PtlReadFile("host0:CUT.PTL", PTL_LIST_CHAR, nullptr);
         if (page >= 0)
             PtlFreeList(page);
         return page == 1;
     }},
    {"particle list on the card", "cut.ptl", true,
     [](Writers &w) {
         w.Put("SRC.PTL", zotools::WritePtlFile({Type("One"), Type("Two"), Type("Three")}, false));
         ASSERT_EQ(PtlReadFile("host0:SRC.PTL", PTL_LIST_GENERAL, nullptr), 0);
     },
     [](Writers &) {
         PtlSetCardMode(1);
         const int r = PtlWriteFile("cut.ptl", PTL_LIST_GENERAL);
         PtlSetCardMode(0);
         return r;
     },
     [](Writers &) {
         PtlSetCardMode(1);
         const int page = PtlReadFile("cut.ptl", PTL_LIST_CHAR, nullptr);
         PtlSetCardMode(0);
         if (page >= 0)
             PtlFreeList(page);
         return page == 1;
     }},
    {"PART list", "CUT.PAR", false,
     [](Writers &w) {
         zotools::ParTypeDesc a, b;
         a.name = "Spark";
         b.name = "Smoke";
         w.Put("SRC.PAR", zotools::WritePar({a, b}, {}));
         ASSERT_EQ(PartLoadList("host0:SRC.PAR", PART_LIST_GENERAL, &w.scene_), 0);
     },
     [](Writers &) { return PartSaveList("host0:CUT.PAR", PART_LIST_GENERAL); }, nullptr,
     [](Writers &w) { return PartLoadList("host0:CUT.PAR", PART_LIST_LEVEL, &w.scene_) >= 1; }},
    {"VFX", "CUT.CFG", false,
     [](Writers &w) {
         zotools::VfxKeyDesc k;
         k.kind = zotools::VfxKeyDesc::Part;
         k.name = "Spark";
         zotest::WriteHostFile("SRC.CFG", zotools::WriteVfxCfg({{"Big Bang", {k}}, {"Pop", {k}}}));
         uint32_t top = w.top_;
         ASSERT_EQ(LoadVFXData("host0:SRC.CFG", &top, w.Rest(), 1), 1);
         w.top_ = top;
     },
     [](Writers &) { return VFX_SaveData("host0:CUT.CFG"); }, nullptr},
    {"configuration", "CUT.CFG", false,
     [](Writers &w) {
         zotest::WriteHostFile("SRC.CFG", kAudioCfg);
         uint32_t top = w.top_;
         Audio_LoadConfig(&top, w.Rest(), "host0:SRC.CFG");
         w.top_ = top;
         ASSERT_EQ(Audio_GetNumSfx(), 2);
     },
     [](Writers &) { return Audio_SaveConfigAs("host0:CUT.CFG"); }, nullptr},
    {"light set", "CUT.RTL", false,
     [](Writers &w) {
         uint32_t top = w.Rest();
         w.lights_ = rtlLoadLightSet("host0:NONE.RTL", &top, w.end_);
         ASSERT_NE(w.lights_, nullptr);
         w.lights_->lights[3].multiplier = 2.5f;
     },
     [](Writers &w) { return rtlSaveLightSet("host0:CUT.RTL", w.lights_); },
     [](Writers &w) {
         uint32_t top = w.Rest() + 64 * 1024; // beside the set being saved
         RtlLightSet *set = rtlLoadLightSet("host0:CUT.RTL", &top, w.end_);
         return set && set->lights[3].multiplier == 2.5f;
     }},
    {"burnset", "CUT.BUR", false,
     [](Writers &w) {
         uint32_t top = w.Rest();
         Burnset *b = rtlLoadBurnouts("host0:NONE.BUR", &top, w.end_);
         ASSERT_NE(b, nullptr);
         w.burnset_ = *b;
         w.burnset_.defaults[0] = 0.75f;
     },
     [](Writers &w) { return rtlWriteBurnset("host0:CUT.BUR", &w.burnset_); },
     [](Writers &w) {
         Burnset back = w.burnset_;
         back.defaults[0] = 0.0f;
         return rtlReadBurnset("host0:CUT.BUR", &back) == 1 && back.defaults[0] == 0.75f;
     }},
};

// The nth write of a save keeps only its first bytes (on the card, the card
// then leaves).
struct CutAt {
    int nth, bytes;
};
const CutAt kCuts[] = {{1, 0}, {1, 3}, {2, 1}, {3, 200}, {9, 7}};

TEST_F(Writers, ACutSaveLeavesTheOldFileWholeAndLoadable) {
    for (const Writer &wr : kWriters) {
        SCOPED_TRACE(wr.what);
        const fs::path path = wr.card ? fs::path(hw::Current()->mc.CardFolder(0, 0)) / wr.file
                                      : fs::path(zotest::HostRoot()) / wr.file;
        fs::remove(path);
        wr.make(*this);
        ASSERT_EQ(wr.save(*this), 1);
        const std::string old = Text(path);
        ASSERT_GT(old.size(), 0u);
        if (wr.load) {
            EXPECT_TRUE(wr.load(*this));
        }
        int failed = 0;
        for (const CutAt &c : kCuts) {
            SCOPED_TRACE(testing::Message() << "cut " << c.nth << " " << c.bytes);
            if (wr.card)
                hw::Current()->mc.CutWrite(c.nth, c.bytes);
            else
                hw::Current()->hostfs.CutWrite(c.nth, c.bytes);
            const int saved = wr.save(*this);
            hw::Current()->hostfs.CutWrite(0, 0);
            hw::Current()->mc.ClearFaults();
            hw::Current()->mc.SetPresent(0, 0, true);
            failed += saved == 0;
            // Cut or not, the file is the whole of one save (the state is the same).
            EXPECT_EQ(Text(path), old);
            if (wr.load) {
                EXPECT_TRUE(wr.load(*this));
            }
        }
        EXPECT_GE(failed, 2); // the cuts reach the save (some take its backup copy)
        if (wr.loadAtEnd) {
            EXPECT_TRUE(wr.loadAtEnd(*this));
        }
        fs::path beside = path;
        beside += ZOFILE_SAVE_SUFFIX;
        EXPECT_FALSE(fs::exists(beside));
        fs::remove(path);
    }
}

// What a VFX description is called survives a save: a name holding a space
// is written so that its reader takes it as one word.
TEST_F(Writers, AVfxNameWithASpaceSurvivesASave) {
    zotools::VfxKeyDesc k;
    k.kind = zotools::VfxKeyDesc::Part;
    k.name = "Spark";
    zotest::WriteHostFile("SRC.CFG", zotools::WriteVfxCfg({{"Pop", {k}}}));
    uint32_t top = top_;
    ASSERT_EQ(LoadVFXData("host0:SRC.CFG", &top, Rest(), 1), 1);
    ASSERT_NE(VFX_CreateDescription("Big Bang"), nullptr);
    ASSERT_EQ(VFX_SaveData("host0:OUT.CFG"), 1);
    const std::string saved = zotest::ReadHostFile("OUT.CFG");
    // Read back by a fresh system.
    fwtest::ResetFramework();
    uint32_t again = (uint32_t(uintptr_t(raw_)) + 63) & ~63u;
    VFX_Init(&again, end_, 4, 1024);
    zotest::WriteHostFile("SRC.CFG", saved);
    ASSERT_EQ(LoadVFXData("host0:SRC.CFG", &again, end_, 1), 1);
    ASSERT_EQ(VFX_GetCount(), 2);
    EXPECT_STREQ(VFX_GetDescription(1)->name, "Big Bang");
}

} // namespace
