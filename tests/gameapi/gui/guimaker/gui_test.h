#pragma once
// An interface maker with two databanks over a big buffer of the test's
// own and the material system, a script loader over host files, and an
// action "log" that records its integer parameter.
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gui_fixture.h"
#include "mtl_fixture.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace zotest {

inline std::vector<int> &GuiLog() {
    static std::vector<int> log;
    return log;
}

class GuiTest : public MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit(); // easing and rotated hit tests read the sine table
        fwtest::ResetFramework();
        GuiLog().clear();
        memory_.assign(8u << 20, 0);
        top_ = uint32_t(reinterpret_cast<uintptr_t>(memory_.data()));
        end_ = top_ + uint32_t(memory_.size());
        g_bigBufferPool = {&top_, end_, 0, end_ - top_};
        GUIMaker::Create(2);
        m = g_guiMaker;
        m->m_guiMode = 1;
        m->AddAction(&m->m_actions, "log",
                     [](GUIWindow *, intptr_t p, GUIAction *) { GuiLog().push_back(int(p)); });
    }
    void TearDown() override {
        fwtest::ResetFramework();
        MtlSystem::TearDown();
    }
    // Writes the script as a host file and loads it into the bank; the
    // bank's root windows in list order.
    std::vector<GUIWindow *> Load(const std::string &script, int bank = 0,
                                  const std::string &name = "test.gui") {
        WriteHostFile(name, script);
        m->LoadDataset(bank, &top_, &end_, ("host0:" + name).c_str());
        std::vector<GUIWindow *> roots;
        for (GUIWindow *w = m->Bank(bank)->m_windows.First(); w; w = w->Next())
            roots.push_back(w);
        return roots;
    }
    GUIMaker *m = nullptr;
    std::vector<uint8_t> memory_;
    uint32_t top_ = 0, end_ = 0;
};

} // namespace zotest
