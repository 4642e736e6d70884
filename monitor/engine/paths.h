// The size of the monitor's path buffers, and the longest path the platform names.
#pragma once

#include <cstddef>

constexpr int kPathBytes = 260;  // every ANSI path buffer, terminator included (the platform's plain path limit)

// The longest path of the wide platform calls in UTF-16 units, without the terminator.
constexpr size_t kMostPathChars = 32767;
