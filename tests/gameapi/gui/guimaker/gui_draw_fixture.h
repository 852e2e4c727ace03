#pragma once
// An interface maker over a 640 x 224 virtual screen mapped one to one, a
// style with the engine's default font, and the drawing recorded.
#include <cmath>
#include <utility>

#include "gui_record.h"
#include "gui_test.h"
#include "zomem.h"
#include "zoqfnt.h"

namespace zotest {

class GuiDraw : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        fontBuffer_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
        uint8_t *cursor = fontBuffer_;
        ZoQFntInitDefault(&cursor, fontBuffer_ + kFontBytes);
        m->m_screenDisplay.width = 640;
        m->m_screenDisplay.height = 224;
        m->SetVirtualSize(640, 224);
        font = GUINew<GUIFont>(&m->Bank(0)->m_pools[GUIPOOL_FONT]);
        font->m_qfnt = ZoQFntDefault;
        style = GUINew<GUIStyle>(&m->Bank(0)->m_pools[GUIPOOL_STYLE]);
        style->m_font = font;
        style->m_fontSize[0] = style->m_fontSize[1] = 16;
        m->m_displayStack.Empty();
        m->m_displayStack.Push(m->m_virtualDisplay);
        zotest::GuiRecordDrawing();
    }
    void TearDown() override {
        font->m_qfnt = nullptr; // the default font is the engine's
        ZoQFntShutdown();
        ZO_FREE(fontBuffer_);
        GuiTest::TearDown();
    }
    void Push(float x, float y, float alpha, float scale, float angle) {
        GUIDisplay d = m->m_displayStack.Top();
        d.x = x, d.y = y, d.alpha = alpha, d.scale = scale, d.angle = angle;
        m->m_displayStack.Push(d);
    }
    // The text's drawn width and the x of its glyphs.
    std::pair<float, float> Text(int align, float boxWidth, const char *text = "MENU") {
        ZoWChar w[32];
        ZoAscToWStr(w, text);
        zotest::GuiDrawLog().clear();
        float width = -1;
        m->DrawText(align, 0x80808080, w, style, &width, 320, 100, boxWidth, 0);
        const auto g = GuiDrawnOf("glyphs");
        return {width, g.empty() ? NAN : g.back().uvs[0]};
    }
    static constexpr int kFontBytes = 128 * 1024;
    uint8_t *fontBuffer_ = nullptr;
    GUIFont *font = nullptr;
    GUIStyle *style = nullptr;
};

} // namespace zotest
