// The long form of a path.
#pragma once

// Converts a path in its 260-byte buffer to its long form; leaves it unchanged when that fails.
void MakeLongName(char* path);
