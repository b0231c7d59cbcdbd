// The request through which the gallery plug-in tells its test host what its controls reported.
#pragma once

#include <cstdint>

constexpr std::int32_t galleryReport = 0x6761;
