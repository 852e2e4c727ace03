// The level's movie list: the FMV lines of a level's configuration file, a
// host file named by a one-level list. Whatever the lines say, the three
// slots keep a terminated name, a known kind and a skip switch of 0 or 1,
// and walking them for every kind stays inside them.
#include <cstdint>
#include <cstring>

#include "game/gameloop.h"
#include "game/framework/gamesys.h"
#include "harness.h"
#include "game/framework/lev.h"

namespace {

void Run() {
    GameSys = GameSystem();
    static LevelList list;
    list = LevelList{};
    list.count = 1;
    list.cfgPath[0] = "host0:FUZZLEV.CFG";
    GameSys.levelList = &list;
    GameSys.targetLevel = 0;
    GameSys.genFlags[GF_FMV] = 1;
    PrepareLevelMovies();
    for (const MovieSlot &m : GameSys.movies) {
        if (!std::memchr(m.name, 0, sizeof m.name))
            __builtin_trap();
        if (m.kind < MOVIE_INTRO || m.kind > MOVIE_OUTRO_LOST)
            __builtin_trap();
        if (m.skippable != 0 && m.skippable != 1)
            __builtin_trap();
    }
    for (int kind = MOVIE_INTRO; kind <= MOVIE_OUTRO_LOST; kind++)
        PlayLevelMovie(kind);
    GameSys = GameSystem();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 65536)
        return 0;
    zofuzz::WriteHostFile("FUZZLEV.CFG", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
