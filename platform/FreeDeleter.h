// Releases memory that a C library hands over to be freed with free(), such as the server's
// replies and events from XCB, when its unique_ptr goes: std::unique_ptr<T, FreeDeleter>.
// It depends on nothing, so every part of the project may include it.
#pragma once

#include <cstdlib>

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
