#pragma once
// Member names (OEM code page): as stored, an archive may separate folders with '/' or '\'. Kept
// members keep their bytes; new members are written with '/'; names are matched ignoring case and
// which separator was used.

#include <cstdint>

#include "zip_records.h"

// Turns every '\' of name (length bytes) into '/'.
void name_to_slashes(char* name, uint32_t length);

// True when a and b are the same name for the files they describe: letters compared without regard
// to case, '/' and '\' alike.
bool same_member_name(const char* a, const char* b);

// True when the first length bytes of a and b are equal, '/' and '\' taken alike.
bool equal_but_separators(const char* a, const char* b, uint32_t length);

struct zip_entry;

// The stored form of a new member's name given in UTF-8 ('\' or '/' between folders): its OEM bytes
// when the text has an exact OEM form, else its UTF-8 bytes (utf8 set); '/' between folders. wide gets
// the text with '\' between folders. False when the name does not convert or fit a record.
bool stored_member_name(const char* utf8_name, char (&out)[kMaxNameBytes + 1], uint32_t& length, bool& utf8,
                        wchar_t (&wide)[kMaxNameBytes + 1]);

// The text of a stored name, '\' between folders: UTF-8 under flag bit 11; else the Unicode path
// extra field's when a foreign writer left one whose CRC-32 matches the stored bytes; else the OEM
// code page. False (out empty) when none converts.
bool unicode_member_name(const zip_entry& entry, wchar_t (&out)[kMaxNameBytes + 1]);

// True when a and b (texts with '\' between folders, from unicode_member_name) name the same file:
// case ignored as the file system ignores it.
bool same_unicode_name(const wchar_t* a, const wchar_t* b);
