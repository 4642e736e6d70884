#pragma once
// Paths are ANSI and member names OEM; under a double-byte code page the second byte of a character
// can be the byte of '\' or '|'. Everything that looks for or replaces a separator walks the text by
// character with these helpers.

#include <windows.h>

#include <cstddef>

enum class text_kind { kAnsi, kOem };

// The code page text of this kind is in: the system's, unless a test forces another.
UINT code_page_of(text_kind kind);

// The character after the one p points at (two bytes for a lead byte with a byte after it); p itself
// at the terminator.
const char* next_char(text_kind kind, const char* p);
inline char* next_char(text_kind kind, char* p) {
  return const_cast<char*>(next_char(kind, static_cast<const char*>(p)));
}

// The first (last) character c of text, or null. c is a single-byte character.
char* find_char(text_kind kind, char* text, char c);
char* find_last_char(text_kind kind, char* text, char c);

// Converts an ANSI path into the OEM code page. False when it does not fit out.
bool ansi_to_oem(const char* ansi, char* out, size_t out_bytes);

// For tests: text is taken to be in these code pages while the object lives (machines here lack the
// double-byte locales).
class forced_code_pages {
 public:
  forced_code_pages(UINT ansi, UINT oem);
  ~forced_code_pages();
  forced_code_pages(const forced_code_pages&) = delete;
  forced_code_pages& operator=(const forced_code_pages&) = delete;

 private:
  UINT saved_ansi_, saved_oem_;
};
