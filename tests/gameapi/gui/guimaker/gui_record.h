#pragma once
// What the interface hands the engine's 2D drawing and its sound table,
// recorded: the drawing calls replaced for the test, and the menu sounds
// played through a small audio table of their names.
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"

namespace zotest {

struct GuiDrawn {
    std::string kind; // rect, outline, line, sprite, polygon, glyphs
    std::vector<int> ints;
    uint32_t colour;
    ZoMtl *mtl;
    std::vector<float> uvs; // or the glyphs' x, y
};

inline std::vector<GuiDrawn> &GuiDrawLog() {
    static std::vector<GuiDrawn> log;
    return log;
}

inline const GUIDrawCalls &GuiRecordingCalls() {
    static const GUIDrawCalls calls = {
        [](int x, int y, int w, int h, uint32_t c, ZoMtl *m) {
            GuiDrawLog().push_back({"rect", {x, y, w, h}, c, m, {}});
        },
        [](int x, int y, int w, int h, uint32_t c, ZoMtl *m) {
            GuiDrawLog().push_back({"outline", {x, y, w, h}, c, m, {}});
        },
        [](int x1, int y1, int x2, int y2, uint32_t c, ZoMtl *m) {
            GuiDrawLog().push_back({"line", {x1, y1, x2, y2}, c, m, {}});
        },
        [](int x, int y, int w, int h, uint32_t c, ZoMtl *m, float s0, float t0, float s1,
           float t1) {
            GuiDrawLog().push_back({"sprite", {x, y, w, h}, c, m, {s0, t0, s1, t1}});
        },
        [](const int *p, const float *uv, int n, uint32_t c, ZoMtl *m) {
            GuiDrawLog().push_back(
                {"polygon", std::vector<int>(p, p + 2 * n), c, m,
                 uv ? std::vector<float>(uv, uv + 2 * n) : std::vector<float>{}});
        },
        [](ZoQFnt *, float x, float y, uint32_t c, const uint16_t *g) {
            std::vector<int> glyphs;
            for (; *g; g++)
                glyphs.push_back(*g);
            GuiDrawLog().push_back({"glyphs", glyphs, c, nullptr, {x, y}});
        }};
    return calls;
}

// Starts recording; GUIMakerReset puts the engine's calls back.
inline void GuiRecordDrawing() {
    GuiDrawLog().clear();
    GuiMaker.drawCalls = const_cast<GUIDrawCalls *>(&GuiRecordingCalls());
}

inline std::vector<GuiDrawn> GuiDrawnOf(const std::string &kind) {
    std::vector<GuiDrawn> out;
    for (const GuiDrawn &d : GuiDrawLog())
        if (d.kind == kind)
            out.push_back(d);
    return out;
}

// The four menu sounds in the game's table, each its own sample; what plays
// is recorded by name.
class MenuSounds {
  public:
    static constexpr const char *kNames[4] = {"SFX_MENUSELECT", "SFX_MENUNOENTRY", "SFX_MENUBACK",
                                              "SFX_MENUMOVE"};
    // After the fixture's framework reset, which also puts the audio back at the end.
    void Start() {
        Played().clear();
        static AudioEngine engine;
        engine = AudioEngine{};
        engine.play2D = [](int sample, int, int, int, int, float, float, float) {
            Played().push_back(Name(sample));
        };
        Audio_SetEngine(&engine);
        std::string cfg = "Audio 1.0\n";
        for (int i = 0; i < 4; i++)
            cfg += std::string("Sample name \"") + kNames[i] + "\" fname \"sfx\\menu" +
                   std::to_string(i) + "\"\n";
        WriteHostFile("menu_audio.cfg", cfg);
        static const ZoSoundSample streams[] = {{nullptr, 0, 0, 0, 0}};
        top_ = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        Audio_SetStreamTable(streams);
        Audio_LoadConfig(&top_, top_ + sizeof pool_, "host0:menu_audio.cfg");
        for (int i = 0; i < 4; i++)
            Samples()[i] = int(Audio_GetSfx(Audio_FindSfx(kNames[i]))->flags & AUDIO_SAMPLE_MASK);
    }
    static std::vector<std::string> &Played() {
        static std::vector<std::string> played;
        return played;
    }
    // The sounds played since the last call.
    static std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Played());
        return out;
    }

  private:
    static int *Samples() {
        static int samples[4];
        return samples;
    }
    static std::string Name(int sample) {
        for (int i = 0; i < 4; i++)
            if (Samples()[i] == sample)
                return kNames[i];
        return "?";
    }
    alignas(16) char pool_[1024];
    uint32_t top_ = 0;
};

} // namespace zotest
