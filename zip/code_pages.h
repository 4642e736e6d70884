#pragma once
// Paths are ANSI and member names OEM; under a double-byte code page the second byte of a character
// can be the byte of '\' or '|'. Everything that looks for or replaces a separator walks the text by
// character with these helpers.

#include <windows.h>

#include <cstddef>
#include <cstdint>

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

// Conversions between UTF-16, UTF-8 and the ANSI code page. False when the text does not convert
// exactly or does not fit out (out_size in its units, terminator included); out is then empty.
bool wide_to_utf8(const WCHAR* wide, char* out, size_t out_bytes);
bool utf8_to_wide(const char* utf8, WCHAR* out, size_t out_chars);
bool ansi_to_wide(const char* ansi, WCHAR* out, size_t out_chars);
bool wide_to_ansi(const WCHAR* wide, char* out, size_t out_bytes);

// The OEM form of wide when it has one that reads back as the same text (no character replaced or
// fitted to a look-alike); false otherwise.
bool wide_to_exact_oem(const WCHAR* wide, char* out, size_t out_bytes);

// Text of length bytes in the code page to UTF-16; false when it does not convert or fit.
bool bytes_to_wide(UINT code_page, const char* text, uint32_t length, WCHAR* out, size_t out_chars);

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
