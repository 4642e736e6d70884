// The writing side of the configuration file: templates, sections rewritten whole, list keys,
// upper-casing and the window placement value. All access goes through the profile functions.
#pragma once

#include <windows.h>

#include <string>

#include "config_file.h"  // the sections, keys and defaults both programs use

// Read buffers: single values and folders, type and file entries, the drive letters, the placement.
constexpr DWORD kValueBytes = 256;
constexpr DWORD kListValueBytes = 512;
constexpr DWORD kDisksBytes = 32;
constexpr DWORD kPosBytes = 128;
// The longest value read in UTF-16: a path as long as the platform's wide calls take.
constexpr DWORD kMostWideValueChars = 32768;

// Writes the default file of the family (110 on NT, 100 on 9x) byte for byte over PATH, after the
// system's cached copy of profile files is flushed. False when the template is missing.
bool WriteTemplate(const char* path, bool is_nt, HMODULE module = nullptr);
// The template's bytes as carried in the program's resources; empty when missing.
std::string TemplateBytes(bool is_nt, HMODULE module = nullptr);

std::string ReadValue(const char* section, const char* key, const char* def, DWORD size);
// A value of plain text (numbers, flags, the placement), in the code page.
void WriteValue(const char* section, const char* key, const std::string& value);
void DeleteSection(const char* section);

// Values in UTF-16: the pages' folders and names. A value longer than size is read whole, up to
// kMostWideValueChars. One that the code page holds is written as WriteValue writes it, so a file of
// ANSI values stays ANSI, byte for byte what earlier versions read. One that it cannot hold first turns
// the file into the profile functions' Unicode form (UTF-16LE behind its mark, every value kept),
// which both programs read.
std::wstring ReadWideValue(const char* section, const char* key, const wchar_t* def, DWORD size);
void WriteWideValue(const char* section, const char* key, const std::wstring& value);

// True when the file at path is in the Unicode form.
bool IsUnicodeConfigFile(const char* path);
// Rewrites the file at path (ANSI, as earlier versions wrote it, or missing) in the Unicode form,
// through a file of its own so that a failure leaves the old one; true when it is in that form now.
bool MakeUnicodeConfigFile(const char* path);

// "F%d": the key of list entry n.
std::string ListKey(int n);
// A section's list F0, F1, ... up to the first missing or empty value.
template <typename Fn>
void ReadList(const char* section, DWORD size, Fn each) {
  for (int n = 0;; ++n) {
    std::wstring v = ReadWideValue(section, ListKey(n).c_str(), L"", size);
    if (v.empty()) return;
    each(v);
  }
}

// Upper case by the platform's Unicode rules (one UTF-16 unit for another, as the file system folds
// names), not by a table of the code page: "Ωmega" is "ΩMEGA", "Omega" is "OMEGA".
std::wstring UpperCase(std::wstring s);

// Window placement as the file holds it: four numbers, signed values written as unsigned 32-bit.
std::string FormatPos(int left, int top, int width, int height);
// False (and nothing set) unless the text has four numbers.
bool ParsePos(const std::string& text, int out[4]);
