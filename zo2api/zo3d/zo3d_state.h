// One call that brings every module of the 3D library back to its start state, as
// the program has it before start-up; the engine reset calls it.
#pragma once

#include <new>
#include <type_traits>

void Zo3dStateReset();

// A module's record back to its start state: built afresh where it lies, from
// its default member initialisers, so a record larger than a thread's stack
// needs no temporary and one whose fields point into itself does so again.
template <typename T> void Zo3dStateRenew(T &state) {
    static_assert(std::is_trivially_destructible_v<T>);
    new (&state) T{};
}
