#pragma once
// A warning box on a thread of its own, so that the caller (the worker, a drain) goes on while it is
// open. The box has no owner window: it runs its own loop on that thread and never waits for another.

#include <windows.h>

#include <atomic>
#include <string>

// Shows text with an exclamation mark, brought to the front, captioned with the program's name (string
// 1 of its resources, loaded without a language offset). open is raised from the call until the box
// is closed; while it is raised a further call shows nothing. False when no box was shown. Long paths
// in the text are broken into lines (BoxText), so that the box stays within the screen.
bool ShowWarningOnItsOwnThread(std::atomic<bool>& open, std::wstring text);
bool ShowWarningOnItsOwnThread(std::atomic<bool>& open, const std::string& ansiText);
