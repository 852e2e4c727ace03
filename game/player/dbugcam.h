#pragma once
// The debug controls and the debug camera. While debugging is on, pad 1 is
// the debug controller: select toggles debug drawing, triangle the debug
// camera, square freezes the game and cross steps it one frame, circle drops
// the hero where the debug camera is. The debug camera is flown by the
// editor camera.
#include "Camera.h"
#include "zopadbuttons.h"

struct DebugOptions;
struct ZoPad;

// Pad 1 buttons of the debug controls.
constexpr uint32_t DBUGPAD_DRAW = ZOPAD_SELECT;
constexpr uint32_t DBUGPAD_CAMERA = ZOPAD_TRIANGLE;
constexpr uint32_t DBUGPAD_DROP = ZOPAD_CIRCLE;
constexpr uint32_t DBUGPAD_STEP = ZOPAD_CROSS;
constexpr uint32_t DBUGPAD_FREEZE = ZOPAD_SQUARE;
constexpr uint32_t DBUGPAD_PAGE = ZOPAD_START;
constexpr uint32_t DBUGPAD0_PAGE = ZOPAD_R2; // on pad 0

// Every frame before the thing passes; non-zero when the world halts.
int DebugControlsUpdate(DebugOptions *options, int halt, ZoPad *pad0, ZoPad *pad1);

class DbugCamera2 : public BaseCamera {
  public:
    DbugCamera2(); // a new engine camera and the default viewport
    ~DbugCamera2() override;
    void PreUpdate(GameControls *controls, ZoPad **pads) override;
    void DebugDisplay() override;
    void ApplyView(int menuOpen) override; // the editor camera's view; the flag is not read

    void TakeCurrentView(); // to the current camera's position

    float position[3]; // the editor camera's, as last read
    int32_t angleX, angleY;
};

extern DbugCamera2 *TheDebugCamera; // the last one made; null while none exists
