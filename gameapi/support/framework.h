#pragma once
#include <new>
#include <type_traits>

// The game framework's one reset. Each framework library lends a table with
// its state reset and has one slot; the program's entry and the test
// programs register the tables of the libraries they link, and
// FrameworkReset goes through the slots libraries above first, the lowest
// last, so a library's reset never finds one below it already reset (an
// editor still frees its menus through the toolkit).
enum FrameworkLibrary {
    FWLIB_EDTOOLS,
    FWLIB_KOVOSDK,
    FWLIB_TERRAINV2,
    FWLIB_GAMELIB,
    FWLIB_EDLEVEL,
    FWLIB_RTL,
    FWLIB_AISYS,
    FWLIB_GUIMAKER,
    FWLIB_GAMEMENU,
    FWLIB_EFFECTS,
    FWLIB_VFX,
    FWLIB_CHARSYS,
    FWLIB_COUNT
};

struct FrameworkServices {
    int library = 0;           // its FrameworkLibrary slot
    void (*reset)() = nullptr; // every module of the library back to its start
};

// Registering a table again is harmless; a second table for a slot replaces the first.
void FrameworkServicesRegister(const FrameworkServices *services);
// Every registered library's state reset, libraries above first.
void FrameworkReset();

// A module's record back to its start state: built afresh where it lies, from
// its default member initialisers, so a record larger than a console thread's
// stack needs no temporary.
template <typename T> void FrameworkStateRenew(T &state) {
    static_assert(std::is_trivially_destructible_v<T>);
    new (&state) T{};
}
