/*
 * Takes script and trigger tests from source data to loaded objects, starting each from reset
 * modules. Scripts, LoadTriggers and Bind carve from one buffer in turn, moving the cursor on, so
 * what they return lasts only until that buffer is refilled. Said, Count and All then query the
 * messages gathered on the way.
 */
#pragma once
// Script and trigger tests: debug messages collected as lines, a buffer to
// load into, a bare scene, and files written to the host folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gcutscn.h"
#include "script.h"
#include "trigger.h"
#include "triggerfile.h"
#include "zoerror.h"
#include "zogscn.h"

namespace worldtest {

// The hooks are plain function pointers and cannot capture the fixture, so they reach the running
// test's list through this pointer.
inline std::vector<std::string> *lines = nullptr;

class World : public ::testing::Test {
  protected:
    void SetUp() override {
        lines = &seen;
        ZoErrorHook = ZoWarningHook = ZoDebugMsgHook = [](const char *l) { lines->push_back(l); };
        TriggerStateReset();
        ScriptStateReset();
        ZoGCutSceneStateReset();
        // The 0xCD filling makes a field that was never written stand out from one set to zero.
        memory.assign(1 << 16, 0xCD);
        cursor = memory.data();
        end = memory.data() + memory.size();
    }
    void TearDown() override {
        TriggerStateReset();
        ScriptStateReset();
        ZoGCutSceneStateReset();
        // The hooks go before the pointer they use is cleared; a message in between would write
        // through null.
        ZoErrorHook = ZoWarningHook = ZoDebugMsgHook = nullptr;
        ZoErrorStatus = 0;
        lines = nullptr;
    }
    Script *Scripts(const std::string &text, const std::string &name = "s.txt") {
        zotest::WriteHostFile(name, text);
        return ScriptFileLoad(("host0:" + name).c_str(), &cursor, end);
    }
    TriggerFile *LoadTriggers(const std::vector<uint8_t> &bytes,
                              const std::string &name = "t.trg") {
        zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
        // The end goes by address here, unlike in the script loader, so the trigger loader is able
        // to move it.
        return TriggerFileLoad(("host0:" + name).c_str(), &cursor, &end);
    }
    TriggerInstance *Bind(const zotools::TriggerFileDesc &d, Script *scripts, int32_t passive = 0) {
        TriggerFile *f = LoadTriggers(zotools::WriteTriggerFile(d));
        return f ? TriggerInstanceCreate(f, &scene, scripts, &cursor, end, passive) : nullptr;
    }
    // 1 when the lines hold the texts in this order.
    bool Said(const std::vector<std::string> &texts) const {
        size_t at = 0;
        for (const std::string &t : texts) {
            while (at < seen.size() && seen[at].find(t) == std::string::npos)
                at++;
            // Stepping past the matched line makes each text need a line of its own: two entries
            // of the same text need two such lines. Other lines may lie between.
            if (at++ >= seen.size())
                return false;
        }
        return true;
    }
    int Count(const std::string &t) const {
        int n = 0;
        for (const std::string &l : seen)
            n += l.find(t) != std::string::npos;
        return n;
    }
    std::string All() const {
        std::string s;
        for (const std::string &l : seen)
            s += l + "\n";
        return s;
    }

    std::vector<std::string> seen;
    std::vector<uint8_t> memory;
    uint8_t *cursor = nullptr, *end = nullptr;
    ZoGScn scene{};
};

} // namespace worldtest
