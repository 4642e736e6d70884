#pragma once
// The text of a message box with its long paths broken into lines: a box grows to its longest line, and
// a path has no blank where the system could break it, so a long one would make the box wider than the
// screen.

#include <cstddef>
#include <string>

// text with every run of more than mostChars characters without a blank or line end broken into lines:
// after the last "\" or "/" that keeps its line (with the words before it) within mostChars, or at
// mostChars where the run has none there. A surrogate pair is never split. Text without such runs comes
// back as it is; the box breaks its words itself.
std::wstring WrapLongRuns(const std::wstring& text, size_t mostChars);

// The most characters of a line that keep a message box within the screen: two thirds of its width at
// twice the average width of the box's font (so that wide characters fit too); at least 20.
size_t BoxLineChars();

// WrapLongRuns of text at BoxLineChars.
std::wstring BoxText(const std::wstring& text);
