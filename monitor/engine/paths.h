// The size of the monitor's path buffers.
#pragma once

constexpr int kPathBytes = 260;  // every path buffer, terminator included (the platform's path limit)
