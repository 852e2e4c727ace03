#pragma once
// The editor toolkit's tests: the default font over the material system,
// every toolkit module at its start, a recording of what the menus draw and
// a pad record the tests fill frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "ps2video.h"
#include "qfnt_fixture.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "tests/gameapi/framework_fixture.h"

namespace edtest {

struct Drawn {
    EduiDrawKind kind;
    int x, y, w, h;
    uint32_t colour;
    std::string text;
};

inline std::vector<Drawn> &Recording() {
    static std::vector<Drawn> r;
    return r;
}

inline void Record(const EduiDrawOp &op) {
    Recording().push_back({op.kind, op.x, op.y, op.w, op.h, op.colour, op.text ? op.text : ""});
}

class Toolkit : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        // The screen the game draws on: font metrics come in 2D units of it.
        ZoVideoInit(640, 224, 0, 0, 2);
        fwtest::ResetFramework();
        Recording().clear();
        eduiSetDrawTrace(Record);
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        Release();
    }
    void TearDown() override {
        edmanClose();
        fwtest::ResetFramework();
        Fonts::TearDown();
    }
    // One frame with these buttons held (pressed: those not held last frame).
    ZoPad *Frame(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.released = pad_.buttons & ~held;
        pad_.buttons = held;
        pad_.flags |= ZOPAD_VALID;
        return &pad_;
    }
    void Release() {
        pad_.buttons = pad_.pressed = pad_.released = 0;
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128; // sticks at rest
        std::memset(pad_.raw + ZOPAD_RAW_PRESSURE, 0, ZOPAD_RAW_SIZE - ZOPAD_RAW_PRESSURE);
    }
    // The texts drawn since the recording was cleared, in order.
    static std::vector<std::string> Texts() {
        std::vector<std::string> t;
        for (const Drawn &d : Recording())
            if (d.kind == EDUI_DRAW_TEXT)
                t.push_back(d.text);
        return t;
    }
    static const Drawn *FindText(const std::string &text) {
        for (const Drawn &d : Recording())
            if (d.kind == EDUI_DRAW_TEXT && d.text == text)
                return &d;
        return nullptr;
    }
    static std::vector<std::string> Labels(const EduiMenu *m) {
        std::vector<std::string> l;
        for (const EduiItem *i = m->first; i; i = i->next)
            l.push_back(i->label ? i->label : "");
        return l;
    }
    static constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
    ZoPad pad_;
};

} // namespace edtest
