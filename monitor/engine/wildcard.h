// Wildcard matching of configured patterns ("?" one character, "*" any run) against paths.
#pragma once

// The platform's ANSI upper-casing of one character (CharUpperA), from a table made once.
char UpperChar(char c);

// Pattern (upper case) against text (upper-cased character by character). A first "*" takes effect
// only while the text has a character left: "*" matches every non-empty text, not the empty one.
bool WildMatch(const char* pattern, const char* text);

// True when "*" followed by pattern matches text: the star may match an empty run and span "\".
bool WildMatchTail(const char* pattern, const char* text);
