// Wildcard matching of configured patterns ("?" one character, "*" any run) against paths, and the
// upper-casing of paths that the filters and the pending list compare by.
#pragma once

#include <string>

// The platform's ANSI upper-casing of one character (CharUpperA), from a table made once; for the
// parts of the monitor that still walk ANSI paths.
char UpperChar(char c);

// One UTF-16 unit upper-cased as the file system compares names (the invariant upper-case mapping,
// which CompareStringOrdinal ignoring case also uses), from a table made once. Surrogates stay as they
// are: no name differs from another only in the case of a character outside the basic plane.
wchar_t UpperChar(wchar_t c);
// text upper-cased unit by unit, in place.
void UpperPath(std::wstring& text);
std::wstring UpperPathOf(std::wstring text);

// Pattern (upper case) against text (upper-cased character by character). A first "*" takes effect
// only while the text has a character left: "*" matches every non-empty text, not the empty one.
// "?" takes one character: both halves of a surrogate pair.
bool WildMatch(const wchar_t* pattern, const wchar_t* text);

// True when "*" followed by pattern matches text: the star may match an empty run and span "\".
bool WildMatchTail(const wchar_t* pattern, const wchar_t* text);
