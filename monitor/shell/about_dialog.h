// The about box: product name, version and icon, in the user's language.
#pragma once

#include <windows.h>

// Runs the about box modally with `owner` as its owner; returns when it is closed. Any result of the
// box is ignored.
void ShowAboutBox(HWND owner);
