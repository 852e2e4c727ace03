// Linked into the test programs over the game framework: the engine's hooks
// into it are filled before the first test, as the program's start-up fills
// them, so every test finds them whatever order the tests run in.
#include "gameapi/gamelib/gamelib_hooks.h"

namespace {

[[maybe_unused]] const int filled = (GameLibFillEngineHooks(), 1);

} // namespace
